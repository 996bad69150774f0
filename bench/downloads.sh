#!/usr/bin/env bash
# Download throughput and peak memory, in one run: the same files from the same local nginx
# (tools/serve-folder), fetched by the launcher's DownloadManager (tools/fetch-files, paced
# like the launcher's worker), by curl (one process, one connection, files in turn) and by
# aria2c -x5 -s5. Every fetched file is checked by MD5. Targets: the DownloadManager is at
# least as fast as aria2c on the large files and as curl on the small ones, and its peak
# memory does not grow with the file size.
#
#   bench/downloads.sh [BUILD_DIR]
#
# Sizes can be changed: LARGE_COUNT (3) files of LARGE_MIB (256) MiB, SMALL_COUNT (400)
# files of 4 to 256 KiB; each contender fetches each set REPEAT (5) times, and the median time
# counts. Everything lives in a temporary folder under /tmp, removed at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fetch_files=$build/bin/fetch-files
serve_folder=$root/tools/serve-folder
large_count=${LARGE_COUNT:-3}
large_mib=${LARGE_MIB:-256}
small_count=${SMALL_COUNT:-400}
repeat=${REPEAT:-5}

for tool in "$fetch_files" /usr/bin/time curl aria2c md5sum; do
  command -v "$tool" >/dev/null || { echo "downloads.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/corvanth-downloads-XXXXXX)
cleanup() {
  "$serve_folder" stop "$work/nginx" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The files, their digests, and one list per set for each contender.
mkdir -p "$work/files/large" "$work/files/small" "$work/files/memory"
for ((i = 0; i < large_count; i++)); do
  head -c $((large_mib << 20)) /dev/urandom >"$work/files/large/l$i.bin"
done
for ((i = 0; i < small_count; i++)); do
  head -c $(((RANDOM % 64 + 1) * 4096)) /dev/urandom >"$work/files/small/s$i.bin"
done
head -c $((64 << 20)) /dev/urandom >"$work/files/memory/m64.bin"
head -c $((512 << 20)) /dev/urandom >"$work/files/memory/m512.bin"
cat "$work"/files/*/* >/dev/null  # every contender reads from the page cache

url=$("$serve_folder" start "$work/files" "$work/nginx")

# One line per file of a set: "<size> <md5> <relative path>".
describe() {
  local set=$1 file
  for file in "$work/files/$set"/*; do
    echo "$(stat -c %s "$file") $(md5sum <"$file" | cut -d' ' -f1) $set/$(basename "$file")"
  done
}

# run CONTENDER SET: fetches the set into a fresh folder; prints "<seconds> <peak KiB>".
run() {
  local contender=$1 set=$2 out=$work/out
  rm -rf "$out"
  mkdir -p "$out/$set"
  describe "$set" >"$work/$set.files"
  case $contender in
    DownloadManager)
      awk '{ print $1, $2, $3, $3 }' "$work/$set.files" >"$out/list"
      command=(env -C "$out" "$fetch_files" --mirror "$url" list) ;;
    curl)
      awk -v url="$url" '{ print "url = \"" url "/" $3 "\"\noutput = \"" $3 "\"" }' "$work/$set.files" >"$out/list"
      command=(env -C "$out" curl -s -f -K list) ;;
    aria2c)
      awk -v url="$url" -v dir="$out" '{ print url "/" $3 "\n  out=" $3 }' "$work/$set.files" >"$out/list"
      command=(aria2c -q -x5 -s5 -d "$out" -i "$out/list" --file-allocation=none --allow-overwrite=true
        --auto-file-renaming=false) ;;
  esac
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/time" "${command[@]}" >/dev/null 2>"$work/stderr" ||
    { echo "downloads.sh: $contender failed on $set: $(cat "$work/stderr")" >&2; exit 1; }
  end=$(date +%s.%N)
  awk '{ print $2 "  " $3 }' "$work/$set.files" | (cd "$out" && md5sum -c --quiet) ||
    { echo "downloads.sh: $contender fetched wrong bytes in $set" >&2; exit 1; }
  echo "$(calc "$end - $start") $(cat "$work/time")"
}

calc() { awk "BEGIN { print $1 }"; }
bytes_of() { awk '{ sum += $1 } END { print sum }' "$work/$1.files"; }

declare -A seconds
echo "Files: $large_count x $large_mib MiB (large), $small_count x 4-256 KiB (small), served by nginx at $url;" \
  "median of $repeat runs"
printf "%-16s %-6s %10s %12s %14s\n" contender set seconds "MB/s" "peak RSS MiB"
for set in large small; do
  for contender in DownloadManager curl aria2c; do
    : >"$work/runs"
    for ((i = 0; i < repeat; i++)); do run "$contender" "$set" >>"$work/runs"; done
    secs=$(sort -n "$work/runs" | awk '{ times[NR] = $1 } END { print times[int((NR + 1) / 2)] }')
    kib=$(sort -n -k2 "$work/runs" | tail -n 1 | cut -d' ' -f2)
    seconds[$contender.$set]=$secs
    printf "%-16s %-6s %10.3f %12.1f %14.1f\n" "$contender" "$set" "$secs" \
      "$(calc "$(bytes_of "$set") / $secs / 1000000")" "$(calc "$kib / 1024")"
  done
done

# Peak memory of the DownloadManager for one file of 64 MiB and one of 512 MiB.
describe_one() { echo "$(stat -c %s "$1") $(md5sum <"$1" | cut -d' ' -f1) memory/$(basename "$1")"; }
memory_peak() {
  local file=$1 out=$work/out
  rm -rf "$out"
  mkdir -p "$out/memory"
  describe_one "$file" | awk '{ print $1, $2, $3, $3 }' >"$out/list"
  /usr/bin/time -f "%M" -o "$work/time" env -C "$out" "$fetch_files" --mirror "$url" list >/dev/null 2>&1
  cat "$work/time"
}
peak64=$(memory_peak "$work/files/memory/m64.bin")
peak512=$(memory_peak "$work/files/memory/m512.bin")
printf "DownloadManager peak RSS: %.1f MiB for 64 MiB, %.1f MiB for 512 MiB\n" \
  "$(calc "$peak64 / 1024")" "$(calc "$peak512 / 1024")"

verdict() { if [ "$1" -eq 1 ]; then echo "met"; else echo "MISSED"; fi; }
echo "Target large (DownloadManager >= aria2c): $(verdict "$(calc "${seconds[DownloadManager.large]} <= ${seconds[aria2c.large]}")")"
echo "Target small (DownloadManager >= curl): $(verdict "$(calc "${seconds[DownloadManager.small]} <= ${seconds[curl.small]}")")"
echo "Target memory (512 MiB within 10% + 2 MiB of 64 MiB): $(verdict "$(calc "$peak512 <= $peak64 * 1.1 + 2048")")"
