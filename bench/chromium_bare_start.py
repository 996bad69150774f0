#!/usr/bin/env python3
# The bare engine's start, to compare with bench_browser_engine's BM_EngineStartToFirstPaint:
# chromium-headless-shell on --remote-debugging-pipe, driven step by step with nothing of the
# launcher around it, printing the milliseconds from the spawn at which each step ended and the
# processor time the browser's processes took until they ended.
#   bench/chromium_bare_start.py [chromium switches...]          (N=runs, default 5)
#   bench/chromium_bare_start.py --sets "SWITCHES" "SWITCHES"...  compares sets of switches
#       ("-" for none), run in turn so that the machine's load falls on each alike, and prints
#       the median of each step per set.
# ENGINE=1 sends what the launcher's engine sends to a new page before its first navigation
# (domains, request interception, the view's size), so that its own cost shows beside the
# browser's.
import fcntl
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

EXECUTABLE = "/usr/lib/chromium/chromium-headless-shell"
PAGE = "data:text/html,<body style='margin:0;background:rgb(0,0,200)'>first"
WIDTH, HEIGHT = 800, 450
# The switches the engine itself does not depend on, as it starts the browser.
BASE = ["--disable-gpu"]
AS_ENGINE = os.environ.get("ENGINE") == "1"


def run(switches):
    to_child_read, to_child_write = os.pipe()
    from_child_read, from_child_write = os.pipe()
    # Above 3 and 4, which the child gets them as.
    child_read = fcntl.fcntl(to_child_read, fcntl.F_DUPFD_CLOEXEC, 20)
    child_write = fcntl.fcntl(from_child_write, fcntl.F_DUPFD_CLOEXEC, 20)
    profile = tempfile.mkdtemp(prefix="chromium-bare-")
    arguments = [EXECUTABLE, "--remote-debugging-pipe", "--user-data-dir=" + profile] + BASE + switches
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")

    def descriptors():
        os.dup2(child_read, 3)
        os.dup2(child_write, 4)

    used_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    process = subprocess.Popen(arguments, preexec_fn=descriptors, close_fds=False, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for fd in (to_child_read, from_child_write, child_read, child_write):
        os.close(fd)
    pending = b""
    last_id = 0
    marks = {}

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
        marks[name] = (time.monotonic() - start) * 1000

    call("Browser.getVersion"); mark("browser")
    target = call("Target.createTarget", {"url": "about:blank"}); mark("target")
    session = call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})["sessionId"]
    mark("attached")
    screencast = {"format": "jpeg", "quality": 90}
    if AS_ENGINE:
        for domain in ("Runtime.enable", "Network.enable", "Inspector.enable"):
            send(domain, session=session)
        send("Fetch.enable", {"patterns": [{"urlPattern": "*", "requestStage": "Request"}]}, session)
        send("Emulation.setDeviceMetricsOverride",
             {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False}, session)
        screencast.update({"everyNthFrame": 1, "maxWidth": WIDTH, "maxHeight": HEIGHT})
    call("Page.enable", session=session); mark("renderer")  # answered once the page's renderer runs
    send("Page.startScreencast", screencast, session)
    send("Page.navigate", {"url": PAGE}, session)
    read_until(lambda message: message.get("method") == "Page.loadEventFired"); mark("loaded")
    while True:
        # The engine shows only frames of the view's size.
        frame = read_until(lambda message: message.get("method") == "Page.screencastFrame")["params"]
        send("Page.screencastFrameAck", {"sessionId": frame["sessionId"]}, session)
        if not AS_ENGINE or frame["metadata"].get("deviceHeight", HEIGHT) <= HEIGHT + 1:
            break
    mark("frame")
    os.close(to_child_write)
    process.wait()
    used_after = resource.getrusage(resource.RUSAGE_CHILDREN)
    marks["cpu"] = (used_after.ru_utime + used_after.ru_stime - used_before.ru_utime - used_before.ru_stime) * 1000
    os.close(from_child_read)
    shutil.rmtree(profile, ignore_errors=True)
    return marks


def text(marks):
    return " ".join("%s=%.0f" % (name, value) for name, value in marks.items())


runs = int(os.environ.get("N", "5"))
if sys.argv[1:2] == ["--sets"]:
    sets = sys.argv[2:]
    results = {name: [] for name in sets}
    for _ in range(runs):
        for name in sets:
            results[name].append(run([] if name == "-" else name.split()))
    for name in sets:
        medians = {key: statistics.median(marks[key] for marks in results[name]) for key in results[name][0]}
        print("%-50s %s (median of %d)" % (name, text(medians), runs), flush=True)
else:
    for _ in range(runs):
        print(text(run(sys.argv[1:])), flush=True)
