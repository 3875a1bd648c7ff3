#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time.
#
#   fuzz/run.sh [seconds per target, default 60] [target ...]
#
# The seeds in fuzz/corpus/<target> are copied into build-fuzz/corpus/<target>,
# which grows as the fuzzer finds new inputs; the repository's seeds stay as
# they are. Findings (crash-*, timeout-*, oom-*) land in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(clang libclang-rt-14-dev cmake make)
# shellcheck source=tools/install-packages.sh
. tools/install-packages.sh
install_missing_packages "${PACKAGES[@]}"

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(filter_line product_code_file input_script registry_file response_file command_line response_path)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCHEMAGEN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
    # Absolute paths: a target may work in a folder of its own.
    corpus=$PWD/build-fuzz/corpus/$target
    mkdir -p "$corpus"
    cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
    echo "== $target: $seconds s"
    ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" \
        -artifact_prefix="$PWD/build-fuzz/findings/$target-" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        2>&1 | grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)|ERROR|SUMMARY' || true
done
echo "findings: $(ls build-fuzz/findings | wc -l) (in build-fuzz/findings)"
