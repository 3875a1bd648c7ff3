#!/usr/bin/env bash
# Pictures of the windows (main window for Oracle, Sybase and DB2/MVS, the
# platform choice dialog, the about box, the directory picker and the
# create-folder dialog), taken on Qt's offscreen platform.
#
#   tools/screenshots.sh [OUTPUT_FOLDER]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
cmake -S . -B build -DSCHEMAGEN_WERROR=ON >/dev/null
cmake --build build --target ui_screenshots picker_screenshots -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
QT_QPA_PLATFORM=offscreen build/tests/ui/qt/ui_screenshots "$out"
QT_QPA_PLATFORM=offscreen build/tests/picker/qt/picker_screenshots "$out"
