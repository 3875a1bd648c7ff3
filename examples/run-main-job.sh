#!/usr/bin/env bash
# The main job: runs the built programs on the bundled sample CD.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ran=0

if [ -x "$build/filter/hashfix" ] && [ -d "$here/reports" ]; then
    out=$(mktemp -d)
    echo "== hashfix: filtering the sample report sources into $out"
    (cd "$here/reports" && TEMP="$out" "$build/filter/hashfix" '*.sq?' "$out") || true
    ran=1
fi

if [ "$ran" -eq 0 ]; then
    echo "No program of the project is built yet: the build and the tests are all there is to run."
fi
