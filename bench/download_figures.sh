#!/usr/bin/env bash
# How true the speed and time-left figures are on a real run: one file in five segments fetched
# by the launcher's DownloadManager (tools/fetch-files --figures, paced like the launcher's worker)
# from a local nginx (tools/serve-folder), held to a rate by the user's speed limit. Every
# speed notice after the first second is compared with the rate the bytes really arrived at,
# and every time left with the time the transfer really still took; target: each speed within
# 10% of the real rate (the real rate counts the tool's own start and end too, so it reads a
# little low). The machine's load is printed with the figures: on a busy machine the
# worker's steps come late and the figures wander.
#
#   bench/download_figures.sh [BUILD_DIR]
#
# LIMIT_KB (1000) is the setting; the file lasts SECONDS_AT_RATE (5) at that rate.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fetch_files=$build/bin/fetch-files
serve_folder=$root/tools/serve-folder
limit_kb=${LIMIT_KB:-1000}
seconds=${SECONDS_AT_RATE:-5}

work=$(mktemp -d /tmp/corvanth-download-figures-XXXXXX)
cleanup() {
  "$serve_folder" stop "$work/nginx" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

expected=$((5 * 204 * limit_kb))
size=$((expected * seconds))
mkdir -p "$work/files" "$work/out"
head -c "$size" /dev/urandom >"$work/files/figures.bin"
url=$("$serve_folder" start "$work/files" "$work/nginx")
echo "$size $(md5sum <"$work/files/figures.bin" | cut -d' ' -f1) figures.bin figures.bin" >"$work/out/list"

# Each figure line gets the time it was read at.
start=$(date +%s.%N)
env -C "$work/out" "$fetch_files" --figures --speed-limit "$limit_kb" --segment-size $((size / 5)) --mirror "$url" list 2>&1 >/dev/null |
  while IFS= read -r line; do echo "$(date +%s.%N) $line"; done >"$work/figures"
end=$(date +%s.%N)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
awk -v size="$size" -v start="$start" -v end="$end" '
  $2 == "figure" { time[n] = $1; speed[n] = $3; left[n] = $4; n++ }
  END {
    rate = size / (end - start)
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
    printf "real rate %.0f bytes/s over %.2f s; %d figures, the worst %.1f%% off: %s\n", rate, end - start, checked,
           worst, (checked > 0 && worst < 10) ? "met" : "MISSED"
  }' "$work/figures"
