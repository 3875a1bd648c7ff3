#!/usr/bin/env bash
# Sets up a machine for the project, builds it, and runs the main job or the tests.
#
#   ./build.sh run     build, then run the main job on the bundled sample CD
#   ./build.sh test    build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
#   ./build.sh build   build only (into build/)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-qpa-plugins fonts-liberation2 fonts-dejavu-core)

# shellcheck source=tools/install-packages.sh
. tools/install-packages.sh

jobs() { nproc 2>/dev/null || echo 2; }

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DSCHEMAGEN_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
}

run_main_job() {
    examples/run-main-job.sh build
}

mode=${1:-}
case "$mode" in
    run)
        install_missing_packages "${PACKAGES[@]}"
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        run_main_job
        ;;
    test)
        install_missing_packages "${PACKAGES[@]}"
        configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DSCHEMAGEN_SANITIZE=ON -DSCHEMAGEN_BUILD_BENCHMARKS=OFF
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            ctest --test-dir build-asan --output-on-failure -j "$(jobs)"
        ;;
    build)
        install_missing_packages "${PACKAGES[@]}"
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ;;
    *)
        echo "usage: $0 run|test|build" >&2
        exit 2
        ;;
esac
