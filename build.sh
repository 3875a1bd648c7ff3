#!/usr/bin/env bash
# Sets up a machine for the project, builds it, and runs the main job or the tests.
#
#   ./build.sh run       build what the main job runs, then run it on the bundled sample CD
#   ./build.sh test      build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
#   ./build.sh build     build everything (into build/)
#   ./build.sh package   build the Release configuration (into build-release/) and its Debian package
#   ./build.sh windows   cross-build the Windows programs (into build-windows/), run their tests under Wine
#   ./build.sh windows-package   the Windows installer of those programs (build-windows/schemagen-*-x64.msi)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-qpa-plugins fonts-liberation2 fonts-dejavu-core groff-base)
# What making and checking the package takes besides: dpkg-shlibdeps and the
# hardening flags (dpkg-dev), the file type test of CPack, lintian.
PACKAGE_TOOLS=(dpkg-dev file lintian)
# The Windows build: mingw-w64 with the -posix thread model, Wine to run the
# tests, GoogleTest's sources to build it for mingw, the locales' sources for
# the test in a double-byte code page; a virtual X server and the fonts Wine
# ships for the tests of the windows.
WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest locales xvfb fonts-wine)
# The Windows installer: wixl makes it, msitools' msiinfo reads it for the
# check, groff renders the manual pages as text for it.
WINDOWS_PACKAGE_TOOLS=(wixl msitools groff-base)
# The programs of the main job and the build's copy of the sample CD with the
# stand-in merge program in place; no tests, fuzz replays or benchmarks.
MAIN_JOB_TARGETS=(schemagen hashfix ztdfm ztdfm_sample_cd)

# shellcheck source=tools/install-packages.sh
. tools/install-packages.sh
# shellcheck source=tools/cmake-steps.sh
. tools/cmake-steps.sh
# shellcheck source=tools/wine-steps.sh
. tools/wine-steps.sh
# shellcheck source=tools/display-steps.sh
. tools/display-steps.sh

configure_and_build() {
    configure "$@"
    cmake --build "$1" -j "$(jobs)"
}

run_main_job() {
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$(jobs)" --target "${MAIN_JOB_TARGETS[@]}"
    examples/run-main-job.sh build
}

# Debian's hardening flags (stack protector, checked string functions,
# read-only relocations bound at start) without its -O2 -g, so that the
# Release configuration's -O3 stands.
hardening_flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP='-g -O2' DEB_CXXFLAGS_MAINT_STRIP='-g -O2' \
        dpkg-buildflags --get "$1"
}

build_package() {
    configure_and_build build-release -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="$(hardening_flags CPPFLAGS) $(hardening_flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(hardening_flags LDFLAGS)"
    rm -f build-release/schemagen_*.deb
    (cd build-release && cpack -G DEB >/dev/null)
    echo "The Debian package: $(ls "$PWD"/build-release/schemagen_*.deb)"
}

# Wine itself now and then fails to start a program under load (CreateProcess
# gives an internal error, or the loader ends at once with no output, or
# never returns): the tests that failed run once more, one at a time, and are
# named, so that a fault of ours still fails the second time and none is
# hidden. No test of this build takes more than seconds; one that waits for
# minutes waits on Wine, and is ended and counted as failed rather than
# holding up the run for good.
WINDOWS_TEST_TIMEOUT=300

windows_tests() {
    if ctest --test-dir build-windows --output-on-failure -j "$(jobs)" --timeout "$WINDOWS_TEST_TIMEOUT"; then
        return 0
    fi
    local failed=build-windows/Testing/Temporary/LastTestsFailed.log
    [ -s "$failed" ] || return 1
    echo "These tests failed under Wine; running them once more, one at a time:"
    sed 's/^[0-9]*:/  /' "$failed"
    ctest --test-dir build-windows --output-on-failure --rerun-failed --timeout "$WINDOWS_TEST_TIMEOUT"
}

build_windows() {
    cmake --preset windows >/dev/null
    cmake --build build-windows -j "$(jobs)"
    # The windows' tests need a display (one of our own unless DISPLAY is
    # set), the fonts Wine ships and a Wine virtual desktop.
    display_start "$PWD/build-windows/display"
    wine_start "$PWD/build-windows/wineprefix"
    wine_fonts
    wine_virtual_desktop 1024 768
    wine_start "$PWD/build-windows/wineprefix"
    trap 'wine_stop; display_stop' EXIT
    wine_desktop_hold 1024 768
    windows_tests
    echo "The Windows programs:"
    for program in build-windows/filter/hashfix.exe build-windows/app/schemagen/schemagen.exe; do
        if [ -f "$program" ]; then echo "  $PWD/$program"; fi
    done
}

build_windows_package() {
    cmake --preset windows >/dev/null
    rm -f build-windows/schemagen-*-x64.msi
    cmake --build build-windows -j "$(jobs)" --target windows_installer >/dev/null
    echo "The Windows installer: $(ls "$PWD"/build-windows/schemagen-*-x64.msi)"
}

mode=${1:-}
case "$mode" in
    run)
        install_missing_packages "${PACKAGES[@]}"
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
    package)
        install_missing_packages "${PACKAGES[@]}" "${PACKAGE_TOOLS[@]}"
        build_package
        ;;
    windows)
        install_missing_packages "${WINDOWS_PACKAGES[@]}"
        build_windows
        ;;
    windows-package)
        install_missing_packages "${WINDOWS_PACKAGES[@]}" "${WINDOWS_PACKAGE_TOOLS[@]}"
        build_windows_package
        ;;
    *)
        echo "usage: $0 run|test|build|package|windows|windows-package" >&2
        exit 2
        ;;
esac
