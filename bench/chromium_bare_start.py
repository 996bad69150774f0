#!/usr/bin/env python3
# The bare engine's start, to compare with bench_browser_engine's BM_EngineStartToFirstPaint:
# chromium-headless-shell on --remote-debugging-pipe, driven step by step with nothing of the
# launcher around it, printing the milliseconds from the spawn at which each step ended.
#   bench/chromium_bare_start.py [chromium switches...]   (N=runs, default 5)
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

EXECUTABLE = "/usr/lib/chromium/chromium-headless-shell"
PAGE = "data:text/html,<body style='margin:0;background:rgb(0,0,200)'>first"


def run(switches):
    to_child_read, to_child_write = os.pipe()
    from_child_read, from_child_write = os.pipe()
    # Above 3 and 4, which the child gets them as.
    child_read = fcntl.fcntl(to_child_read, fcntl.F_DUPFD_CLOEXEC, 20)
    child_write = fcntl.fcntl(from_child_write, fcntl.F_DUPFD_CLOEXEC, 20)
    profile = tempfile.mkdtemp(prefix="chromium-bare-")
    arguments = [EXECUTABLE, "--remote-debugging-pipe", "--user-data-dir=" + profile] + switches
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")

    def descriptors():
        os.dup2(child_read, 3)
        os.dup2(child_write, 4)

    start = time.monotonic()
    process = subprocess.Popen(arguments, preexec_fn=descriptors, close_fds=False, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for fd in (to_child_read, from_child_write, child_read, child_write):
        os.close(fd)
    pending = b""
    last_id = 0
    marks = []

    def send(method, params=None, session=None):
        nonlocal last_id
        last_id += 1
        message = {"id": last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(to_child_write, json.dumps(message).encode() + b"\0")
        return last_id

    def read_until(wanted):
        nonlocal pending
        while True:
            while b"\0" in pending:
                text, pending = pending.split(b"\0", 1)
                message = json.loads(text)
                if wanted(message):
                    return message
            chunk = os.read(from_child_read, 1 << 20)
            if not chunk:
                raise SystemExit("the browser ended")
            pending += chunk

    def call(method, params=None, session=None):
        sent = send(method, params, session)
        return read_until(lambda message: message.get("id") == sent)["result"]

    def mark(name):
        marks.append("%s=%.0f" % (name, (time.monotonic() - start) * 1000))

    call("Browser.getVersion"); mark("browser")
    target = call("Target.createTarget", {"url": "about:blank"}); mark("target")
    session = call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})["sessionId"]
    mark("attached")
    call("Page.enable", session=session); mark("renderer")  # answered once the page's renderer runs
    send("Page.startScreencast", {"format": "jpeg", "quality": 90}, session)
    send("Page.navigate", {"url": PAGE}, session)
    read_until(lambda message: message.get("method") == "Page.loadEventFired"); mark("loaded")
    read_until(lambda message: message.get("method") == "Page.screencastFrame"); mark("frame")
    os.close(to_child_write)
    process.wait()
    os.close(from_child_read)
    shutil.rmtree(profile, ignore_errors=True)
    return marks


for _ in range(int(os.environ.get("N", "5"))):
    print(" ".join(run(sys.argv[1:])), flush=True)
