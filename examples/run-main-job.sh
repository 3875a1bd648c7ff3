#!/usr/bin/env bash
# The main job: runs the built programs on the bundled samples.
#
#   examples/run-main-job.sh [<build folder>]     (default: build)
#
# schemagen runs on the build's copy of the sample CD (<build>/sample-cd, with
# the stand-in merge program in place), so nothing is written into the source
# tree: with a display it opens the window, without one it answers the window
# from the sample's response file. Either way it says where the setup script went.
#
# Its temporary folders live under one scratch folder, removed when it ends.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ran=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -x "$build/filter/hashfix" ] && [ -d "$here/reports" ]; then
    # The filtered copies stay in the build folder to be looked at; the log
    # folder goes with the scratch folder.
    out=$build/sample-reports
    logs=$work/hashfix-temp
    mkdir -p "$out" "$logs"
    echo "== hashfix: filtering the sample report sources into $out"
    status=0
    (cd "$here/reports" && TEMP="$logs" "$build/filter/hashfix" '*.sq?' "$out") || status=$?
    echo  # the summary has no line end of its own when nothing changed
    if [ -f "$logs/hashfix.log" ]; then
        echo "== hashfix log:"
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

schemagen="$build/app/schemagen/schemagen"
cd_root="$build/sample-cd"
if [ -x "$schemagen" ] && [ -d "$cd_root/setup" ]; then
    echo
    # Start-up needs a temporary folder (the setup script sends Loadwright's
    # logs there, and a merge its parameter file), and the merge program
    # registers itself below XDG_DATA_HOME: both in a fresh folder, out of the
    # real home.
    scratch=$work/schemagen
    mkdir -p "$scratch"
    export TEMP="$scratch/temp" XDG_DATA_HOME="$scratch/data"
    mkdir -p "$TEMP" "$XDG_DATA_HOME"
    touch "$scratch/started"
    sleep 1  # file times have a second's grain on some file systems
    status=0
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        echo "== schemagen: the Database Setup window on the sample CD $cd_root"
        echo "   (choose applications, click Create Scripts, then close the window)"
        "$schemagen" "$cd_root/setup/setup.inf" /S || status=$?
    else
        rsp="$cd_root/setup/oracle-demo.rsp"
        echo "== schemagen: no display, so the response-file mode with $rsp"
        # No tool set is installed here: the registry names no platform and the
        # response file answers the platform choice dialog. The access password
        # comes on standard input, never on the command line.
        printf '%s\n' 'demo-password' |
            SCHEMAGEN_REGISTRY="$scratch/no-tool-set.reg" \
                "$schemagen" "$cd_root/setup/setup.inf" /S --response "$rsp" --password-stdin || status=$?
    fi
    written=$(find "$cd_root/scripts" -maxdepth 1 -type f -name '*.LWS' -newer "$scratch/started" | sort)
    for script in $written; do
        echo "== setup script written: $script ($(wc -l < "$script") lines); its sections:"
        tr -d '\r' < "$script" | grep -E '^(REM - |set input )' | sed 's/^/   /'
    done
    if [ "$status" -ne 0 ]; then
        echo "schemagen ended with exit status $status" >&2
        exit "$status"
    fi
    if [ -n "$written" ]; then
        echo "The setup script is at $(echo $written | sed 's/ /, /g')"
    else
        echo "No setup script was written in $cd_root/scripts"
    fi
    ran=1
fi

if [ "$ran" -eq 0 ]; then
    echo "No program of the project is built yet: the build and the tests are all there is to run."
fi
