#!/usr/bin/env bash
# Throughput and peak memory of hashfix beside cp on the same files:
# a corpus of 2,000 report sources (about 400 MB) and one 200 MB file,
# generated the same way on every run into a temporary folder that is
# removed afterwards.
#
#   bench/hashfix/run.sh [build folder]     (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
hashfix=$build/filter/hashfix
corpus=$build/bench/hashfix/hashfix_corpus
peakmem=$build/bench/hashfix/hashfix_peakmem
for tool in "$hashfix" "$corpus" "$peakmem"; do
    if [ ! -x "$tool" ]; then
        echo "Missing $tool: build the project first (cmake --build $build)." >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/hashfix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rounds=3

echo "Generating the files in $work ..."
mkdir -p "$work/corpus" "$work/single"
"$corpus" "$work/corpus" 2000 200000 RPT
"$corpus" "$work/single" 1 200000000 BIG
# Both programs read from the page cache, not from the disk.
cat "$work"/corpus/* "$work"/single/* >/dev/null

now() { date +%s%N; }

# best_seconds <label> <command...>: the fastest of $rounds runs into a fresh output folder.
best_seconds() {
    local label=$1 best="" start end took
    shift
    for _ in $(seq "$rounds"); do
        rm -rf "$work/out" && mkdir "$work/out"
        sync
        start=$(now)
        if ! "$@" >/dev/null; then
            echo "$label failed" >&2
            exit 1
        fi
        end=$(now)
        took=$((end - start))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

report() {
    local name=$1 folder=$2 pattern=$3
    local bytes cp_s hf_s
    bytes=$(cat "$folder"/* | wc -c)
    cp_s=$(best_seconds cp sh -c "cp '$folder'/* '$work/out/'")
    hf_s=$(best_seconds hashfix env TEMP="$work" "$hashfix" "$folder/$pattern" "$work/out")
    awk -v name="$name" -v bytes="$bytes" -v cp="$cp_s" -v hf="$hf_s" 'BEGIN {
        mb = bytes / 1e6
        printf "%-28s %8.1f MB   cp %7.1f MB/s   hashfix %7.1f MB/s   ratio %.2f\n",
               name, mb, mb / cp, mb / hf, cp / hf
    }'
}

echo
report "2,000 files" "$work/corpus" '*.SQ?'
report "one 200 MB file" "$work/single" 'BIG*.SQR'

echo
rm -rf "$work/out" && mkdir "$work/out"
if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
    peak=$(TEMP="$work" /usr/bin/time -v "$hashfix" "$work/single/BIG*.SQR" "$work/out" 2>&1 >/dev/null |
           awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
else
    peak=$(TEMP="$work" "$peakmem" "$hashfix" "$work/single/BIG*.SQR" "$work/out" 2>&1 >/dev/null |
           awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
fi
echo "hashfix peak memory on the 200 MB file: ${peak} KB"
