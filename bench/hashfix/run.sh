#!/usr/bin/env bash
# Throughput and peak memory of hashfix beside cp on the same files:
# a corpus of 2,000 report sources (about 400 MB) and one 200 MB file,
# generated the same way on every run into a temporary folder that is
# removed afterwards. Each is copied into a fresh output folder and over the
# outputs of an earlier run; every figure is min / median / max of the rounds.
# Where strace is installed, the stat-family system calls per file are
# counted too.
#
#   bench/hashfix/run.sh [build folder]     (default: build; ROUNDS=5 by default)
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
rounds=${ROUNDS:-5}

echo "Generating the files in $work ..."
mkdir -p "$work/corpus" "$work/single"
"$corpus" "$work/corpus" 2000 200000 RPT
"$corpus" "$work/single" 1 200000000 BIG
# Both programs read from the page cache, not from the disk.
cat "$work"/corpus/* "$work"/single/* >/dev/null

now() { date +%s%N; }

# timings <mode> <label> <command...>: the nanoseconds of $rounds runs, one a
# line. mode fresh: into an empty output folder; existing: over the outputs
# that an untimed run of the same command left there.
timings() {
    local mode=$1 label=$2 start end
    shift 2
    for _ in $(seq "$rounds"); do
        rm -rf "$work/out" && mkdir "$work/out"
        if [ "$mode" = existing ] && ! "$@" >/dev/null; then
            echo "$label failed" >&2
            exit 1
        fi
        sync
        start=$(now)
        if ! "$@" >/dev/null; then
            echo "$label failed" >&2
            exit 1
        fi
        end=$(now)
        echo $((end - start))
    done
}

# min median max of the numbers on standard input, in seconds
spread() {
    sort -n | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f %.3f %.3f", v[1] / 1e9, m / 1e9, v[NR] / 1e9
    }'
}

report() {
    local name=$1 folder=$2 pattern=$3 mode=$4
    local bytes cp_s hf_s
    bytes=$(cat "$folder"/* | wc -c)
    cp_s=$(timings "$mode" cp sh -c "cp '$folder'/* '$work/out/'" | spread)
    hf_s=$(timings "$mode" hashfix env TEMP="$work" "$hashfix" "$folder/$pattern" "$work/out" | spread)
    awk -v name="$name ($mode)" -v bytes="$bytes" -v cp="$cp_s" -v hf="$hf_s" 'BEGIN {
        split(cp, c, " "); split(hf, h, " ")
        mb = bytes / 1e6
        printf "%-34s %6.1f MB  cp s %.3f/%.3f/%.3f  hashfix s %.3f/%.3f/%.3f  " \
               "hashfix MB/s %.0f/%.0f/%.0f  ratio of medians %.2f\n",
               name, mb, c[1], c[2], c[3], h[1], h[2], h[3], mb / h[3], mb / h[2], mb / h[1], c[2] / h[2]
    }'
}

echo "Figures min/median/max of $rounds rounds; ratio: cp's median time over hashfix's (above 1: hashfix faster)."
for mode in fresh existing; do
    report "2,000 files" "$work/corpus" '*.SQ?' "$mode"
    report "one 200 MB file" "$work/single" 'BIG*.SQR' "$mode"
done

echo
if command -v strace >/dev/null 2>&1; then
    for mode in fresh existing; do
        rm -rf "$work/out" && mkdir "$work/out"
        if [ "$mode" = existing ]; then TEMP="$work" "$hashfix" "$work/corpus/*.SQ?" "$work/out" >/dev/null; fi
        TEMP="$work" strace -f -e trace=%%stat -o "$work/strace.txt" \
            "$hashfix" "$work/corpus/*.SQ?" "$work/out" >/dev/null
        calls=$(grep -cE '^[0-9]+ +[a-z0-9_]+\(' "$work/strace.txt" || true)
        awk -v mode="$mode" -v calls="${calls:-0}" 'BEGIN {
            printf "stat-family system calls on 2,000 files (%s): %d, %.2f per file\n", mode, calls, calls / 2000
        }'
    done
else
    echo "strace is not installed: the stat-family system calls were not counted."
fi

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
