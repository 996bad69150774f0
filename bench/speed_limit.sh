#!/usr/bin/env bash
# The user's speed limit on a real run: one file cut into five segments, fetched by the
# launcher's DownloadManager (tools/fetch-files, paced like the launcher's worker) from a local
# nginx (tools/serve-folder) with the limit set. The five transfers share the limit, each
# holding to 204 bytes per second for every kilobyte of the setting; target: the whole file
# arrives within 10% of that rate.
#
# The same run shows how true the speed and time-left figures are (fetch-files --figures):
# every speed notice after the first second is compared with the rate the bytes really arrived
# at, and every time left with the time the transfer really still took; target: each speed
# within 10% of the real rate (timed by the tool from its first request to its last byte). The
# machine's load is printed with the figures: on a busy machine the worker's
# steps come late and the figures wander.
#
#   bench/speed_limit.sh [BUILD_DIR]
#
# LIMIT_KB (2000) is the setting; the file lasts SECONDS_AT_RATE (4) at the expected rate.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fetch_files=$build/bin/fetch-files
serve_folder=$root/tools/serve-folder
limit_kb=${LIMIT_KB:-2000}
seconds=${SECONDS_AT_RATE:-4}

work=$(mktemp -d /tmp/corvanth-speed-limit-XXXXXX)
cleanup() {
  "$serve_folder" stop "$work/nginx" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

expected=$((5 * 204 * limit_kb))
size=$((expected * seconds))
mkdir -p "$work/files" "$work/out"
head -c "$size" /dev/urandom >"$work/files/limited.bin"
url=$("$serve_folder" start "$work/files" "$work/nginx")
echo "$size $(md5sum <"$work/files/limited.bin" | cut -d' ' -f1) limited.bin limited.bin" >"$work/out/list"

# Each line the tool writes to stderr gets the time it was read at.
start=$(date +%s.%N)
env -C "$work/out" "$fetch_files" --figures --speed-limit "$limit_kb" --segment-size $((size / 5)) --mirror "$url" list \
  2>&1 >/dev/null | while IFS= read -r line; do echo "$(date +%s.%N) $line"; done >"$work/stderr"
status=${PIPESTATUS[0]}
end=$(date +%s.%N)
[ "$status" -eq 0 ] || { echo "speed_limit.sh: fetch-files failed: $(cat "$work/stderr")" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
awk -v size="$size" -v start="$start" -v end="$end" -v expected="$expected" -v limit="$limit_kb" '
  $2 == "figure" { time[n] = $1; speed[n] = $3; left[n] = $4; n++ }
  # The tool times its own downloads; they began that long before its summary line was read.
  $2 == "fetch-files:" && $7 == "in" { took = $8; finished = $1 }
  END {
    if (took > 0) { end = finished; start = finished - took }
    rate = size / (end - start)
    off = (rate - expected) / expected * 100
    printf "limit %d KB: %.0f bytes/s against %d expected (%+.1f%%): %s\n", limit, rate, expected, off,
           (off < 10 && off > -10) ? "met" : "MISSED"
    worst = 0; checked = 0
    for (i = 0; i < n; i++) {
      if (time[i] - start < 1) continue
      off = (speed[i] - rate) / rate * 100
      away = off < 0 ? -off : off
      if (away > worst) worst = away
      printf "  at %.1f s: %d bytes/s (%+.1f%%), %d s left of %.1f\n", time[i] - start, speed[i], off, left[i],
             end - time[i]
      checked++
    }
    printf "figures: %d after the first second, the worst %.1f%% off the real rate: %s\n", checked, worst,
           (checked > 0 && worst < 10) ? "met" : "MISSED"
  }' "$work/stderr"
