#!/usr/bin/env bash
# Verified downloads against curl, in one run, from the same local nginx (tools/serve-folder):
#
#   small2000, small8000  2000 and 8000 files of 4 to 256 KiB: the launcher's DownloadManager
#                         (tools/fetch-files, paced like the launcher's worker, every file
#                         checked by its MD5) against curl --parallel --parallel-max 5, which
#                         checks nothing;
#   large                 4 files of 256 MiB: the DownloadManager against curl --parallel
#                         --parallel-max 5 followed by md5sum of the four files side by side.
#
# Every contender's files are compared with the served ones afterwards. Then the peak memory of
# the DownloadManager for one file of 64 MiB and one of 512 MiB, and the worker's ticks during a
# first install of a 2 GiB game (bench_install_ticks: the game check as the launcher runs it).
#
# Targets: the DownloadManager reaches at least 0.9x curl's speed on each set; 8000 files cost
# it at most 4.4x what 2000 cost; its peak memory does not grow with the file size; no worker
# tick of the install lasts 50 ms or more.
#
#   bench/downloads.sh [BUILD_DIR]
#
# Each contender fetches each set REPEAT (5) times, alternating, and the median time counts.
# Everything lives in a temporary folder under /tmp, removed at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fetch_files=$build/bin/fetch-files
install_ticks=$build/bin/bench_install_ticks
serve_folder=$root/tools/serve-folder
repeat=${REPEAT:-5}

for tool in "$fetch_files" "$install_ticks" /usr/bin/time curl md5sum python3; do
  command -v "$tool" >/dev/null || { echo "downloads.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/corvanth-downloads-XXXXXX)
cleanup() {
  "$serve_folder" stop "$work/nginx" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The files: the large ones, 8000 small ones of which the first 2000 are the smaller set, two
# for the memory figures, and a 2 GiB game of the large files and 2048 files of 512 KiB.
files=$work/files
python3 - "$files" <<'PYTHON'
import os, random, sys
root = sys.argv[1]
rng = random.Random(7)
def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(os.urandom(size))
for i in range(4):
    write(f"{root}/large/l{i}.bin", 256 << 20)
    os.makedirs(f"{root}/game", exist_ok=True)
    os.link(f"{root}/large/l{i}.bin", f"{root}/game/l{i}.bin")
for i in range(8000):
    write(f"{root}/small8000/s{i}.bin", rng.randint(1, 64) * 4096)
    if i < 2000:
        os.makedirs(f"{root}/small2000", exist_ok=True)
        os.link(f"{root}/small8000/s{i}.bin", f"{root}/small2000/s{i}.bin")
for i in range(2048):
    write(f"{root}/game/data/d{i}.bin", 512 << 10)
write(f"{root}/memory/m64.bin", 64 << 20)
write(f"{root}/memory/m512.bin", 512 << 20)
PYTHON

# One line per file of a set: "<size> <md5> <relative path>".
describe() {
  local set=$1
  (cd "$files" && find "$set" -type f | sort >"$work/$set.names" &&
    xargs -a "$work/$set.names" -d '\n' stat -c '%s' >"$work/$set.sizes" &&
    xargs -a "$work/$set.names" -d '\n' md5sum | cut -d' ' -f1 >"$work/$set.md5s")
  paste -d' ' "$work/$set.sizes" "$work/$set.md5s" "$work/$set.names"
}
for set in large small2000 small8000 memory game; do describe "$set" >"$work/$set.files"; done

url=$("$serve_folder" start "$files" "$work/nginx")

# The game's version map and the directory answer that offers it (with patches off).
awk 'BEGIN { printf "{\"list\": {" }
     { sub(/^game\//, "", $3); printf "%s\"%s\": {\"md5\": \"%s\", \"size\": %s}", (NR > 1 ? ", " : ""), $3, $2, $1 }
     END { printf "}, \"version\": \"1_0_0\"}" }' "$work/game.files" >"$files/game/version_map.txt"
mkdir -p "$files/gate/get"
printf '{"DlcAddr": "%s/game/", "Others": "{\\"PatchOption\\": 0}"}' "$url" >"$files/gate/get/urls"
find "$files" -type f -exec cat {} + >/dev/null  # every contender reads from the page cache

# run CONTENDER SET: fetches the set into a fresh folder; prints "<seconds> <peak KiB>".
run() {
  local contender=$1 set=$2 out=$work/out
  rm -rf "$out"
  mkdir -p "$out/$set"
  local command
  case $contender in
    DownloadManager)
      awk '{ print $1, $2, $3, $3 }' "$work/$set.files" >"$out/list"
      command=(env -C "$out" "$fetch_files" --mirror "$url" list) ;;
    curl)
      awk -v url="$url" '{ print "url = \"" url "/" $3 "\"\noutput = \"" $3 "\"" }' "$work/$set.files" >"$out/list"
      command=(env -C "$out" curl -s -f --parallel --parallel-max 5 -K list)
      # The large files are checked too: md5sum of the four side by side, once they are in.
      if [ "$set" = large ]; then
        command=(bash -c 'cd "$1" && curl -s -f --parallel --parallel-max 5 -K list &&
          for f in large/*; do md5sum "$f" >"$f.md5" & done; wait' _ "$out")
      fi ;;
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
median() { sort -n | awk '{ times[NR] = $1 } END { print times[int((NR + 1) / 2)] }'; }

declare -A seconds
echo "Served by nginx at $url; median of $repeat runs, the contenders taking turns"
printf "%-16s %-10s %10s %12s %14s\n" contender set seconds "MB/s" "peak RSS MiB"
for set in small2000 small8000 large; do
  : >"$work/runs.DownloadManager"
  : >"$work/runs.curl"
  for ((i = 0; i < repeat; i++)); do
    for contender in DownloadManager curl; do run "$contender" "$set" >>"$work/runs.$contender"; done
  done
  for contender in DownloadManager curl; do
    secs=$(median <"$work/runs.$contender")
    kib=$(sort -n -k2 "$work/runs.$contender" | tail -n 1 | cut -d' ' -f2)
    seconds[$contender.$set]=$secs
    printf "%-16s %-10s %10.3f %12.1f %14.1f\n" "$contender" "$set" "$secs" \
      "$(calc "$(bytes_of "$set") / $secs / 1000000")" "$(calc "$kib / 1024")"
  done
done

# Peak memory of the DownloadManager for one file of 64 MiB and one of 512 MiB.
memory_peak() {
  local name=$1 out=$work/out
  rm -rf "$out"
  mkdir -p "$out/memory"
  grep " memory/$name\$" "$work/memory.files" | awk '{ print $1, $2, $3, $3 }' >"$out/list"
  /usr/bin/time -f "%M" -o "$work/time" env -C "$out" "$fetch_files" --mirror "$url" list >/dev/null 2>&1
  cat "$work/time"
}
peak64=$(memory_peak m64.bin)
peak512=$(memory_peak m512.bin)
printf "DownloadManager peak RSS: %.1f MiB for 64 MiB, %.1f MiB for 512 MiB\n" \
  "$(calc "$peak64 / 1024")" "$(calc "$peak512 / 1024")"

# The worker's ticks during a first install of the 2 GiB game. The sets above wrote many
# gigabytes: their write-back is let finish first, so that the kernel's throttling of writers
# measures this install's own writes, not what the earlier contenders left dirty.
rm -rf "$work/out"
mkdir -p "$work/out"
sync
CORVANTH_ENDPOINT_HOST=$url CORVANTH_SESSION_DIR=$work/session \
  env -C "$work/out" "$install_ticks" "$url/gate/" | tee "$work/ticks" ||
  { echo "downloads.sh: the install failed" >&2; exit 1; }
awk '{ sub(/^game\//, "", $3); print $2 "  " $3 }' "$work/game.files" | (cd "$work/out/game" && md5sum --quiet -c) ||
  { echo "downloads.sh: the install put wrong bytes in place" >&2; exit 1; }
longest=$(awk '/^longest tick:/ { print $3 }' "$work/ticks")

verdict() { if [ "$1" -eq 1 ]; then echo "met"; else echo "MISSED"; fi; }
for set in small2000 small8000 large; do
  ratio=$(calc "${seconds[curl.$set]} / ${seconds[DownloadManager.$set]}")
  printf "Target %s (DownloadManager >= 0.9x curl): %.2fx, %s\n" "$set" "$ratio" "$(verdict "$(calc "($ratio >= 0.9)")")"
done
scale=$(calc "${seconds[DownloadManager.small8000]} / ${seconds[DownloadManager.small2000]}")
printf "Target scaling (8000 files <= 4.4x 2000 files): %.2fx, %s\n" "$scale" "$(verdict "$(calc "($scale <= 4.4)")")"
echo "Target memory (512 MiB within 10% + 2 MiB of 64 MiB): $(verdict "$(calc "($peak512 <= $peak64 * 1.1 + 2048)")")"
printf "Target ticks (longest tick of the install < 50 ms): %s ms, %s\n" "$longest" "$(verdict "$(calc "($longest < 50)")")"
