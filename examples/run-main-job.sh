#!/usr/bin/env bash
# The main job: runs the built programs on the bundled sample CD.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ran=0

if [ -x "$build/filter/hashfix" ] && [ -d "$here/reports" ]; then
    out=$(mktemp -d)
    logs=$(mktemp -d)
    echo "== hashfix: filtering the sample report sources into $out"
    status=0
    (cd "$here/reports" && TEMP="$logs" "$build/filter/hashfix" '*.sq?' "$out") || status=$?
    echo  # the summary has no line end of its own when nothing changed
    if [ -f "$logs/hashfix.log" ]; then
        echo "== hashfix log $logs/hashfix.log:"
        tr -d '\r' < "$logs/hashfix.log"
    fi
    echo "== output files:"
    ls -l "$out"
    if [ "$status" -ne 0 ]; then
        echo "hashfix failed with exit status $status" >&2
        exit "$status"
    fi
    ran=1
fi

if [ "$ran" -eq 0 ]; then
    echo "No program of the project is built yet: the build and the tests are all there is to run."
fi
