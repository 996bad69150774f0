#!/usr/bin/env bash
# The UI thread's longest stall while an update downloads at full speed (bench_ui_stall): a game
# of 4 files of 256 MiB and 1024 of 512 KiB served by a local nginx (tools/serve-folder), installed
# by launcher.exe while the benchmark pings its main window every 4 ms. Target: every ping sent
# while files download is answered within 16 ms.
#
#   bench/ui_stall.sh [BUILD_DIR]
#
# Runs RUNS (3) installs, each into a fresh folder; everything lives in a temporary folder under
# /tmp, removed at the end. With UI_WATCH_KEEP=DIR the launcher's record of its UI thread
# (ui_watch-N.txt, see platform/user/ui_watch.h) is kept there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
ui_stall=$build/bin/bench_ui_stall
serve_folder=$root/tools/serve-folder
runs=${RUNS:-3}

for tool in "$ui_stall" "$build/bin/launcher.exe" md5sum python3; do
  command -v "$tool" >/dev/null || { echo "ui_stall.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/corvanth-ui-stall-XXXXXX)
cleanup() {
  "$serve_folder" stop "$work/nginx" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

files=$work/files
python3 - "$files/game" <<'PYTHON'
import os, sys
root = sys.argv[1]
def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(os.urandom(size))
for i in range(4):
    write(f"{root}/l{i}.bin", 256 << 20)
for i in range(1024):
    write(f"{root}/data/d{i}.bin", 512 << 10)
PYTHON

url=$("$serve_folder" start "$files" "$work/nginx")
(cd "$files/game" && find . -type f -printf '%P\n' | sort | while read -r name; do
  printf '%s %s %s\n' "$(stat -c %s "$name")" "$(md5sum "$name" | cut -d' ' -f1)" "$name"
done) | awk 'BEGIN { printf "{\"list\": {" }
     { printf "%s\"%s\": {\"md5\": \"%s\", \"size\": %s}", (NR > 1 ? ", " : ""), $3, $2, $1 }
     END { printf "}, \"version\": \"1_0_0\"}" }' >"$work/version_map.txt"
mv "$work/version_map.txt" "$files/game/version_map.txt"
mkdir -p "$files/gate/get"
printf '{"DlcAddr": "%s/game/", "Others": "{\\"PatchOption\\": 0}"}' "$url" >"$files/gate/get/urls"
find "$files" -type f -exec cat {} + >/dev/null  # served from the page cache

echo "Served by nginx at $url; $runs installs of $(du -sh "$files/game" | cut -f1)"
longest=()
for ((i = 0; i < runs; i++)); do
  run=$work/run$i
  mkdir -p "$run/session"
  sync
  CORVANTH_SESSION_DIR=$run/session env -C "$run" "$ui_stall" "$url/gate/" | tee "$work/out" ||
    { echo "ui_stall.sh: the install did not finish" >&2; exit 1; }
  longest+=("$(awk '/^longest stall:/ { print $3 }' "$work/out")")
  if [[ -n ${UI_WATCH_KEEP:-} ]]; then mkdir -p "$UI_WATCH_KEEP" && cp "$run/ui_watch.txt" "$UI_WATCH_KEEP/ui_watch-$i.txt"; fi
  rm -rf "$run"
done
echo "Longest stall of each run (ms): ${longest[*]}"
