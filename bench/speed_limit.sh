#!/usr/bin/env bash
# The user's speed limit on a real run: one file cut into five segments, fetched by the
# launcher's DownloadManager (tools/fetch-files) from a local nginx (tools/serve-folder) with
# the limit set. The five transfers share the limit, each holding to 204 bytes per second for
# every kilobyte of the setting; target: the whole file arrives within 10% of that rate.
#
#   bench/speed_limit.sh [BUILD_DIR]
#
# LIMIT_KB (2000) is the setting; the file lasts SECONDS (4) at the expected rate.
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

start=$(date +%s.%N)
env -C "$work/out" "$fetch_files" --speed-limit "$limit_kb" --segment-size $((size / 5)) --mirror "$url" list \
  >/dev/null 2>"$work/stderr" || { echo "speed_limit.sh: fetch-files failed: $(cat "$work/stderr")" >&2; exit 1; }
end=$(date +%s.%N)

awk -v size="$size" -v start="$start" -v end="$end" -v expected="$expected" 'BEGIN {
  rate = size / (end - start)
  off = (rate - expected) / expected * 100
  printf "limit %d KB: %.0f bytes/s against %d expected (%+.1f%%): %s\n", '"$limit_kb"', rate, expected, off,
         (off < 10 && off > -10) ? "met" : "MISSED"
}'
