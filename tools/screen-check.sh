#!/usr/bin/env bash
# Runs the real Database Setup window on the sample CD under a virtual X
# server, works it with real key presses and mouse clicks as a person would,
# and saves a screenshot after each step, to look at:
#
#   01-start.png            the window as it opens (focus in the applications list)
#   02..07-tab-N.png        after each of six Tab presses (Add, Add All, the
#                           scripts list, the Demo option, Merge DB Files, ...)
#   08-backtab.png          after Shift+Tab
#   09-focus-add-all.png    after three more Shift+Tab: the focus on Add All
#   10-add-all.png          after Space: every application added, the first selected
#   11-override.png         after one Ctrl + right-button click on the
#                           applications heading: the picker, once
#   12-after-cancel.png     after Esc in the picker: the main window alone
#   13-save-answers.png     after Alt+F, A: the Save Answers dialog
#   14-after-save.png       after a file name and Enter: the main window alone,
#                           the response file written
#
#   tools/screen-check.sh [OUTPUT_FOLDER]     (default: <build folder>/screen-check)
#
# The build folder is build, or the one named by SCHEMAGEN_BUILD_DIR; the
# program and the sample CD are built there when missing. The platform is
# Oracle unless SCHEMAGEN_DB_TYPE names another DBType value (SYBASE, DB2,
# DB2400, ...).
# Needs Xvfb, xdotool and ImageMagick's import: installed when missing (as
# root; otherwise the apt-get line to run is printed).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(xvfb xdotool imagemagick qt6-qpa-plugins fonts-liberation2)

# shellcheck source=tools/install-packages.sh
. tools/install-packages.sh
# shellcheck source=tools/cmake-steps.sh
. tools/cmake-steps.sh

install_missing_packages "${PACKAGES[@]}"

build=${SCHEMAGEN_BUILD_DIR:-build}
out=${1:-$build/screen-check}
schemagen="$build/app/schemagen/schemagen"
if [ ! -x "$schemagen" ] || [ ! -d "$build/sample-cd/setup" ]; then
    configure "$build"
    cmake --build "$build" -j "$(jobs)" --target schemagen ztdfm_sample_cd >/dev/null
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

scratch=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# wait_until TRIES COMMAND...: runs the command every tenth of a second until
# it succeeds, TRIES tenths at most; its status the last time.
wait_until() {
    local tries=$1; shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# A display of our own: Xvfb picks a free number and writes it down.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 100 test -s "$scratch/display" || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

# A fresh temporary folder, data home and tool-set key for the run.
export TEMP="$scratch/temp" XDG_DATA_HOME="$scratch/data"
mkdir -p "$TEMP" "$XDG_DATA_HOME"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n"DBType"="%s"\n' \
    "${SCHEMAGEN_DB_TYPE:-ORACLE}" >"$scratch/user.reg"
export SCHEMAGEN_REGISTRY="$scratch/user.reg"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$schemagen" "$build/sample-cd/setup/setup.inf" /S >"$scratch/schemagen.log" 2>&1 &
app_pid=$!

window=$(xdotool search --sync --onlyvisible --name '^Database Setup' | head -n 1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5

shots=0
shot() {
    sleep 0.4  # let the window repaint
    shots=$((shots + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$out" "$shots" "$1")
    import -window root "$file"
    echo "$file"
}
key() { xdotool key --clearmodifiers "$@"; }

shot start
for n in 1 2 3 4 5 6; do
    key Tab
    shot "tab-$n"
done
key shift+Tab
shot backtab

# Back to Add All (Merge DB Files, Demo, the scripts list, Add All), and
# Space clicks it.
key shift+Tab shift+Tab shift+Tab
shot focus-add-all
key space
shot add-all

# One Ctrl + right-button click on the heading "Zentrik Application" (place
# 195, 405, 1215, 450 in twips, 15 to a pixel, under a menu bar of about 20
# pixels), in a window at the screen's top-left corner.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + (195 + 1215 / 2) / 15)) $((Y + 20 + (405 + 450 / 2) / 15))
xdotool keydown Control_L click 3 keyup Control_L
sleep 1
shot override
pickers() { { xdotool search --onlyvisible --name '^Directory for Input Scripts and Data$' 2>/dev/null || true; } | wc -l; }
picker_windows=$(pickers)
key Escape
sleep 1
shot after-cancel
again=$(pickers)
echo "picker windows after the click: $picker_windows; after Esc: $again"

# File, Save Answers... by its access keys; the dialog offers the name in the
# output folder, which is replaced by one in the scratch folder.
key alt+f
sleep 0.3
key a
# A search while the menu's popup goes away may meet a window that is gone
# (BadWindow): asked again until the dialog is there.
save_dialogs() { { xdotool search --onlyvisible --name '^Save Answers$' 2>/dev/null || true; } | wc -l; }
wait_until 100 test "$(save_dialogs)" -gt 0 || { echo "the Save Answers dialog did not open" >&2; exit 1; }
shot save-answers
key ctrl+a
xdotool type --delay 20 "$scratch/answers.rsp"
key Return
wait_until 50 test -s "$scratch/answers.rsp" || true
shot after-save
if grep -q '^\[Setup\]' "$scratch/answers.rsp" 2>/dev/null; then
    echo "Save Answers wrote $(grep -c '=' "$scratch/answers.rsp") keys"
else
    echo "Save Answers wrote no response file" >&2
    exit 1
fi

# Cancel ends the program.
key Escape
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 50 app_ended || { echo "the window did not close on Esc" >&2; exit 1; }
wait "$app_pid" || { echo "schemagen ended with status $?:" >&2; cat "$scratch/schemagen.log" >&2; exit 1; }
app_pid=
[ "$again" -eq 0 ] || { echo "the picker came back after Esc" >&2; exit 1; }
