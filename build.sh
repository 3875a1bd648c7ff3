#!/usr/bin/env bash
# Sets up a machine for the project, builds it, and runs the main job or the tests.
#
#   ./build.sh run     build, then run the main job on the bundled sample CD
#   ./build.sh test    build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
#   ./build.sh build   build only (into build/)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-qpa-plugins fonts-liberation2 fonts-dejavu-core)

install_missing_packages() {
    local missing=()
    for pkg in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root, then run this script again:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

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
        install_missing_packages
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        run_main_job
        ;;
    test)
        install_missing_packages
        configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DSCHEMAGEN_SANITIZE=ON -DSCHEMAGEN_BUILD_BENCHMARKS=OFF
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            ctest --test-dir build-asan --output-on-failure -j "$(jobs)"
        ;;
    build)
        install_missing_packages
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ;;
    *)
        echo "usage: $0 run|test|build" >&2
        exit 2
        ;;
esac
