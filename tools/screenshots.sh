#!/usr/bin/env bash
# Pictures of the windows (main window for Oracle, Sybase and DB2/MVS, the
# keyboard focus on a button and on an option button, the lists after Add All,
# the platform choice dialog, the about box, the directory picker with the
# focus on OK, and the create-folder dialog), taken on Qt's offscreen platform.
#
#   tools/screenshots.sh [OUTPUT_FOLDER]     (default: <build folder>/screenshots)
#
# The build folder is build, or the one named by SCHEMAGEN_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/cmake-steps.sh
. tools/cmake-steps.sh

build=${SCHEMAGEN_BUILD_DIR:-build}
out=${1:-$build/screenshots}
configure "$build"
cmake --build "$build" --target ui_screenshots picker_screenshots -j "$(jobs)" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tests/ui/qt/ui_screenshots" "$out"
QT_QPA_PLATFORM=offscreen "$build/tests/picker/qt/picker_screenshots" "$out"
