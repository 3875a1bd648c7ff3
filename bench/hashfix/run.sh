#!/usr/bin/env bash
# hashfix against the limit of what it does with each file: the safe-replace
# loop (hashfix_safe_replace: a temporary file beside the output, a
# read/write loop with a 1 MiB buffer, a rename; no fsync, as hashfix has
# none), the same loop with the copy's room set aside first (--reserve, as
# hashfix does), and cp --reflink=never (plain cp hands the copy to the
# kernel, with copy_file_range here, which no filter can do). The files: a
# corpus of 2,000 report sources of 200 KB and one 200 MB file, generated the
# same way on every run into a temporary folder that is removed afterwards.
# Each is copied into a fresh output folder and over the outputs of an
# earlier run, with and without a sync inside the timed window (a sync
# before it always). The programs take turns in every round, so that a drift
# of the machine's speed meets them alike; each ratio is hashfix's time over
# the other program's in the same round, given as min / median / max of the
# rounds. The load average is shown before and after: the machine may be
# shared. Then the peak memory of hashfix and, where strace is installed, its
# stat-family system calls per file.
#
#   bench/hashfix/run.sh [build folder]     (default: build-release, the Release
#                                            build; ROUNDS=11 by default)
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
hashfix=$build/filter/hashfix
corpus=$build/bench/hashfix/hashfix_corpus
peakmem=$build/bench/hashfix/hashfix_peakmem
loop=$build/bench/hashfix/hashfix_safe_replace
for tool in "$hashfix" "$corpus" "$peakmem" "$loop"; do
    if [ ! -x "$tool" ]; then
        echo "Missing $tool: build the project first (cmake --build $build)." >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/hashfix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-11}

echo "Generating the files in $work ..."
mkdir -p "$work/corpus" "$work/single"
"$corpus" "$work/corpus" 2000 200000 RPT
"$corpus" "$work/single" 1 200000000 BIG
# Every program reads from the page cache, not from the disk.
cat "$work"/corpus/* "$work"/single/* >/dev/null

# The microseconds of the shell's clock.
now() { echo "${EPOCHREALTIME/./}"; }

# timed <mode> <sync> <program> <folder> <pattern>: the microseconds of one
# run into $work/out. mode fresh: into an empty output folder; existing: over
# the outputs that an untimed run of the same program left there. sync yes:
# the sync that writes the copies to the disk is inside the timed window.
timed() {
    local mode=$1 with_sync=$2 program=$3 folder=$4 pattern=$5 start end
    local -a cmd
    case $program in
        hashfix) cmd=(env TEMP="$work" "$hashfix" "$folder/$pattern" "$work/out") ;;
        loop) cmd=("$loop" "$folder" "$work/out") ;;
        reserving) cmd=("$loop" --reserve "$folder" "$work/out") ;;
        cp) cmd=(sh -c "cp --reflink=never '$folder'/* '$work/out/'") ;;
    esac
    rm -rf "$work/out" && mkdir "$work/out"
    if [ "$mode" = existing ] && ! "${cmd[@]}" >/dev/null; then
        echo "$program failed" >&2
        exit 1
    fi
    sync
    start=$(now)
    if ! "${cmd[@]}" >/dev/null; then
        echo "$program failed" >&2
        exit 1
    fi
    if [ "$with_sync" = yes ]; then sync; fi
    end=$(now)
    echo $((end - start))
}

# min median max of the numbers on standard input
spread() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.6g %.6g %.6g", v[1], m, v[NR]
    }'
}

programs=(hashfix loop reserving cp)
cases=("2,000 files|$work/corpus|*.SQ?" "one 200 MB file|$work/single|BIG*.SQR")

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "Figures: min / median / max of $rounds rounds. Ratios: hashfix's time over the other's in the same round"
echo "(below 1: hashfix faster). loop: the safe-replace loop; reserving: the loop with the room set aside;"
echo "cp: cp --reflink=never."
for with_sync in no yes; do
    echo
    if [ "$with_sync" = yes ]; then echo "With a sync inside the timed window:"; else echo "Without a sync:"; fi
    for entry in "${cases[@]}"; do
        IFS='|' read -r name folder pattern <<<"$entry"
        bytes=$(cat "$folder"/* | wc -c)
        for mode in fresh existing; do
            declare -A times=()
            for program in "${programs[@]}"; do times[$program]=""; done
            for round in $(seq "$rounds"); do
                # A different program goes first in each round.
                for k in "${!programs[@]}"; do
                    program=${programs[$(((k + round) % ${#programs[@]}))]}
                    times[$program]+="$(timed "$mode" "$with_sync" "$program" "$folder" "$pattern") "
                done
            done
            ratio_of() {
                paste <(tr ' ' '\n' <<<"${times[hashfix]}" | sed '/^$/d') \
                    <(tr ' ' '\n' <<<"${times[$1]}" | sed '/^$/d') | awk '{ print $1 / $2 }' | spread
            }
            seconds_of() { tr ' ' '\n' <<<"${times[$1]}" | sed '/^$/d' | awk '{ print $1 / 1e6 }' | spread; }
            awk -v name="$name ($mode)" -v bytes="$bytes" -v hf="$(seconds_of hashfix)" \
                -v loop="$(seconds_of loop)" -v reserving="$(seconds_of reserving)" -v cp="$(seconds_of cp)" \
                -v rl="$(ratio_of loop)" -v rr="$(ratio_of reserving)" -v rc="$(ratio_of cp)" '
                function spread(text, digits,    v) {
                    split(text, v, " ")
                    return sprintf("%." digits "f/%." digits "f/%." digits "f", v[1], v[2], v[3])
                }
                BEGIN {
                    split(hf, h, " ")
                    printf "  %-27s %3.0f MB  seconds: hashfix %s  loop %s  reserving %s  cp %s  (hashfix %.0f MB/s)\n",
                           name, bytes / 1e6, spread(hf, 3), spread(loop, 3), spread(reserving, 3), spread(cp, 3),
                           bytes / 1e6 / h[2]
                    printf "  %-27s         ratios: hashfix / loop %s  / reserving %s  / cp %s\n",
                           "", spread(rl, 2), spread(rr, 2), spread(rc, 2)
                }'
            unset times
        done
    done
done
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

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
peak_of() {
    rm -rf "$work/out" && mkdir "$work/out"
    if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
        TEMP="$work" /usr/bin/time -v "$hashfix" "$1" "$work/out" 2>&1 >/dev/null
    else
        TEMP="$work" "$peakmem" "$hashfix" "$1" "$work/out" 2>&1 >/dev/null
    fi | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
echo "hashfix peak memory: $(peak_of "$work/single/BIG*.SQR") KB on the 200 MB file," \
    "$(peak_of "$work/corpus/*.SQ?") KB on the 2,000 files"
