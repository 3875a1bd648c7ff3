#!/usr/bin/env bash
# Runs the Windows program's window (schemagen.exe) under Wine on a virtual X
# server, in a Wine virtual desktop of 1024 x 768, works it with real key
# presses and mouse clicks as a person would, saves a screenshot after each
# step, and checks what the screenshots and the files show:
#
#   01-platform.png        the platform choice dialog (no platform in the registry)
#   02-start.png           the main window for Oracle, after choosing it
#   03..05-tab-N.png       after Tab presses: the focus rectangle moves on
#   06-help.png            after F1: the help window beside the main window
#   07-add-all.png         after Esc (the help window closed) and a click on
#                          Add All: the scripts list filled
#   08-remove.png          after a click on the first script and on Remove
#   09-picker.png          after a click on the output folder's "...": the picker
#   10-create-dir.png      after Alt+C: the create-folder dialog, a name typed
#   11-picker-after.png    after Enter: the new folder in the picker
#   12-save-answers.png    after Alt+F, A: the save dialog
#   13-after-save.png      after a file name and Enter: the main window again
#   14-filled.png          a new start for Oracle Demo: PY-ENG added (Merge DB
#                          Files checked), the parameters typed
#   15-still-active.png    after Create Scripts, Esc while the merge program
#                          (the CD's ztdfm.exe) merges: the still-active question
#   16-summary.png         after Enter (No): the summary box, once the merge
#                          program has clicked btnDAT
#
#   tools/screen-check-windows.sh [OUTPUT_FOLDER]   (default: build-windows/screen-check)
#
# The program and the stand-in merge program are built in build-windows
# (./build.sh windows) when missing. It runs on a copy of the sample CD in a
# scratch folder, with a prefix of its own.
# Needs Xvfb, xdotool, ImageMagick and Wine with its fonts: installed when
# missing (as root; otherwise the apt-get line to run is printed).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(xvfb xdotool imagemagick wine wine64 fonts-wine)

# shellcheck source=tools/install-packages.sh
. tools/install-packages.sh
# shellcheck source=tools/cmake-steps.sh
. tools/cmake-steps.sh
# shellcheck source=tools/wine-steps.sh
. tools/wine-steps.sh
# shellcheck source=tools/display-steps.sh
. tools/display-steps.sh

install_missing_packages "${PACKAGES[@]}"

build=build-windows
out=${1:-$build/screen-check}
program="$PWD/$build/app/schemagen/schemagen.exe"
merge_program="$PWD/$build/tools/ztdfm/ztdfm.exe"
if [ ! -f "$program" ] || [ ! -f "$merge_program" ]; then
    cmake --preset windows >/dev/null
    cmake --build "$build" -j "$(jobs)" --target schemagen ztdfm >/dev/null
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png

scratch=$(mktemp -d)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    wine_stop
    display_stop
    rm -rf "$scratch"
}
trap cleanup EXIT

# wait_until TRIES COMMAND...: runs the command every tenth of a second until
# it succeeds, TRIES tenths at most; its status the last time.
wait_until() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# A display of our own (DISPLAY is the caller's otherwise; the desktop is a
# window of 1024 x 768 at its top-left corner either way).
unset DISPLAY
display_start "$scratch"
wine_start "$PWD/$build/wineprefix-screen"
wine_fonts
wine_virtual_desktop 1024 768
wine_start "$PWD/$build/wineprefix-screen"
trap cleanup EXIT

cp -r examples/cd "$scratch/cd"
mkdir -p "$scratch/out"
cd_setup="Z:${scratch//\//\\}\\cd\\setup\\setup.inf"
tool_key='HKCU\Software\Zentrik\Framekit\Release7\ZTTOOLS'
display_wine reg delete "$tool_key" /f >/dev/null 2>&1 || true

shots=0
shot() {
    sleep 0.6 # let the windows repaint
    shots=$((shots + 1))
    last=$(printf '%s/%02d-%s.png' "$out" "$shots" "$1")
    import -window root "$last"
    echo "$last"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# A click at a point of the desktop (the main window's frame is at 0, 0).
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.4; }
# The main window's client area starts past its frame, caption and menu bar;
# places are in twips, 15 to a pixel at 96 dpi.
client_x=4
client_y=43
at() { echo $((client_x + $1 / 15 + $3 / 30)) $((client_y + $2 / 15 + $4 / 30)); }
click_place() { read -r x y < <(at "$@"); click "$x" "$y"; }

# How much of a part of the last screenshot is dark (text): 0..1.
ink() { convert "$last" -crop "$1" -colorspace Gray -threshold 50% -negate -format '%[fx:mean]' info:; }
# How bright a part of the last screenshot is on the whole: 0..1 (the
# desktop's blue is dark, a window's face and text box light).
light() { convert "$last" -crop "$1" -colorspace Gray -format '%[fx:mean]' info:; }
# Whether two screenshots differ in a part of the screen (a focus rectangle came or went).
differs() {
    local a b
    a=$(convert "$1" -crop "$3" +repage -format '%#' info:)
    b=$(convert "$2" -crop "$3" +repage -format '%#' info:)
    [ "$a" != "$b" ]
}
fail() { echo "screen check: $*" >&2; exit 1; }
# A check that failed, told at the end: the later steps still run and leave
# their screenshots.
problems=()
note() { echo "screen check: $*" >&2; problems+=("$*"); }
# The part of the screen a control of the main window takes (WxH+X+Y).
part() { echo "$(($3 / 15))x$(($4 / 15))+$((client_x + $1 / 15))+$((client_y + $2 / 15))"; }

# --- The platform choice dialog: no platform in the tool set's key.
(cd "$scratch" && exec "$(wine_loader)" "$program" "$cd_setup" /S >"$scratch/schemagen.log" 2>&1) &
app_pid=$!
sleep 4
shot platform
# The dialog stands where its place puts it; its list is the only one.
[ "$(ink 280x200+170+170)" != "0" ] || fail "no platform dialog"
key o # the list finds Oracle by its letter
key Return
sleep 2
shot start
# The caption of the active main window is drawn across the top.
[ "$(ink 300x16+20+4)" != "0" ] || fail "no main window"
products=$(ink "$(part 195 930 1245 2595)")

# --- A Tab round: the focus rectangle moves from the list to Add, Add All, ...
before=$last
key Tab
shot tab-1
differs "$before" "$last" "$(part 1770 945 975 420)" || fail "Tab showed no focus on Add"
before=$last
key Tab
shot tab-2
differs "$before" "$last" "$(part 1770 1500 975 405)" || fail "Tab showed no focus on Add All"
key shift+Tab
shot tab-3

# --- F1: the help window comes up beside the main window (to its right,
# where the desktop has room), not over it; Esc closes it.
before=$last
key F1
sleep 1
shot help
main_right=$((client_x + 9570 / 15 + client_x))
awk "BEGIN { exit !($(light "$((1024 - main_right - 20))x360+$((main_right + 10))+40") > 0.7) }" ||
    note "no help window beside the main window"
differs "$before" "$last" "$(part 195 405 1215 450)" && note "the help window covers the main window"
key Escape

# --- Add All, then Remove of the first script.
click_place 1770 1500 975 405
shot add-all
scripts=$(ink "$(part 3075 960 1245 2595)")
awk "BEGIN { exit !($scripts > 0.01) }" || fail "Add All filled no scripts list ($scripts)"
awk "BEGIN { exit !($(ink "$(part 195 930 1245 2595)") < $products) }" || fail "Add All left the applications list as it was"
click_place 3075 960 1245 200
click_place 1770 2550 975 435
shot remove
awk "BEGIN { exit !($(ink "$(part 3075 960 1245 2595)") < $scripts) }" || fail "Remove took nothing out"

# --- The picker for the output folder, and a folder made in it.
click_place 4725 5145 345 315
sleep 1
shot picker
key alt+c
sleep 1
xdotool type --delay 30 "MADEBYCHECK"
shot create-dir
key Return
sleep 1
shot picker-after
found=$(find "$scratch/cd" -maxdepth 3 -type d -iname MADEBYCHECK | head -n 1)
if [ -n "$found" ]; then
    echo "the picker made $found"
else
    note "Create Directory made no folder in the output folder"
    # An error box, then the create-folder dialog, stand over the picker.
    key Return
    key Escape
fi
key Escape
sleep 1

# --- Save Answers, by the menu's access keys.
key alt+f
key a
sleep 2
shot save-answers
xdotool type --delay 20 "Z:${scratch//\//\\}\\answers.rsp"
key Return
wait_until 50 test -s "$scratch/answers.rsp" || true
shot after-save
grep -q '^\[Setup\]' "$scratch/answers.rsp" 2>/dev/null || fail "Save Answers wrote no response file"
echo "Save Answers wrote $(grep -c '=' "$scratch/answers.rsp") keys"

key Escape
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 50 app_ended || fail "the window did not close on Esc"
app_pid=

# --- Oracle Demo from the start to the summary, the platform in the
# registry: PY-ENG added, the parameters typed, Create Scripts with a merge
# through the CD's merge program, which the run registers and which merges
# for a few seconds before it clicks btnDAT.
display_wine reg add "$tool_key" /v DBType /d ORACLE /f >/dev/null 2>&1
display_wine reg delete 'HKLM\Software\Classes\ZTDFM.Document' /f >/dev/null 2>&1 || true
mkdir -p "$scratch/cd/bin/client/winx86"
cp "$merge_program" "$scratch/cd/bin/client/winx86/"
touch "$scratch/second-start"
(cd "$scratch" && ZTDFM_DELAY_MS=5000 exec "$(wine_loader)" "$program" "$cd_setup" /S >"$scratch/schemagen.log" 2>&1) &
app_pid=$!
sleep 4
key p # the applications list finds PY-ENG by its letter
click_place 1770 945 975 420
key alt+n
xdotool type --delay 30 "ztdemo"
key alt+i
xdotool type --delay 30 "sysadm"
key alt+p
xdotool type --delay 30 "secret"
shot filled
click_place 2040 5700 1600 375
sleep 2
before="$scratch/before-question.png"
import -window root "$before"
key Escape
shot still-active
# The question stands in the middle of the screen.
differs "$before" "$last" 200x50+410+350 || fail "Esc during the merge asked nothing"
[ ! -f "$scratch/cd/data/HRENGD.DB" ] || note "the merge was over before the question"
key Return # No, the default: the window stays
wait_until 100 test -f "$scratch/cd/data/HRENGD.DB" || fail "the merge made no HRENGD.DB"
sleep 2
shot summary
script=$(find "$scratch/cd/scripts" -maxdepth 1 -iname '*.LWS' -newer "$scratch/second-start" | head -n 1)
[ -n "$script" ] || fail "Create Scripts wrote no setup script"
echo "Create Scripts wrote $script, the merge $scratch/cd/data/HRENGD.DB"
key Return
key Escape
wait_until 50 app_ended || fail "the window did not close on Esc"
app_pid=
[ "${#problems[@]}" -eq 0 ] || fail "${#problems[@]} check(s) failed; the screenshots are in $out"
echo "screen check passed: $shots screenshots in $out"
