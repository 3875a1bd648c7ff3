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
#   13-alt-in-name.png      after Alt+N and, in Database Name, Alt with
#                           letters no shown control has (on Oracle C, X, T,
#                           whose labels it hides, and Q, Z): the name as it was
#   14-alt-in-access-id.png after Alt+I and Alt+E, Alt+B: the access ID as it was
#   15-save-answers.png     after Alt+F, A: the Save Answers dialog
#   16-after-save.png       after a file name and Enter: the main window alone,
#                           the response file written (with the name and ID untouched)
#   17-about.png            after Alt+H, Down, Down, Enter: the about box
#   18-about-help.png       after F1 in it: the help window, below the box
#   19-about-help-closed.png after a click on the help window's Close button:
#                           the about box, still open
#   20-about-help-again.png after F1 again
#   21-after-about.png      after Esc in the help window and Enter in the box
#   22-picker.png           after a click on the output folder's "..." button
#   23-picker-help.png      after F1 in the picker: help beside it, its buttons clear
#   24-picker-help-scrolled.png after Page Down in the help window
#   25-picker-help-closed.png after a click on the help window's Close button
#   26-create-dir.png       after Alt+C in the picker: the create-folder dialog
#   27-create-dir-help.png  after F1 in it
#   28-create-dir-help-closed.png after Esc in the help window: the dialog, still open
#   29-after-picker.png     after Esc in the dialog and in the picker
#   30-db2-start.png        the window again, started for DB2/MVS
#   31-db2-storage-groups.png after Add All, Alt+X, "sgidx", Alt+T, "sgtbl": the
#                           storage groups typed into their own fields
#   32-db2-save-answers.png, 33-db2-after-save.png  Save Answers again, which
#                           must hold the two storage groups
#
#   tools/screen-check.sh [OUTPUT_FOLDER]     (default: <build folder>/screen-check)
#
# The build folder is build, or the one named by SCHEMAGEN_BUILD_DIR; the
# program and the sample CD are built there when missing. The platform is
# Oracle unless SCHEMAGEN_DB_TYPE names another DBType value (SYBASE, DB2,
# DB2400, ...) for the first run; the second is always DB2/MVS.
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
# it succeeds, TRIES tenths at most; its status the last time. Its arguments
# are expanded once: a count to take again at each try goes in a function.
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

# A fresh temporary folder and data home for the runs.
export TEMP="$scratch/temp" XDG_DATA_HOME="$scratch/data"
mkdir -p "$TEMP" "$XDG_DATA_HOME"
export SCHEMAGEN_REGISTRY="$scratch/user.reg"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

fail() { echo "$*" >&2; exit 1; }

# The number of windows shown with a title matching the pattern. A search
# while a window goes away may meet it gone (BadWindow): that counts none.
shown() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | wc -l; }
# Every window of the program shown, menus' popups among them.
program_windows() { { xdotool search --onlyvisible --class schemagen 2>/dev/null || true; } | wc -l; }
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
is_shown() { [ "$(shown "$1")" -gt 0 ]; }
is_gone() { [ "$(shown "$1")" -eq 0 ]; }
wait_shown() { wait_until 100 is_shown "$1"; }
wait_gone() { wait_until 50 is_gone "$1"; }
more_windows_than() { [ "$(program_windows)" -gt "$1" ]; }

# start DBTYPE: the window for that platform's tool-set key, with the focus.
start() {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n"DBType"="%s"\n' \
        "$1" >"$scratch/user.reg"
    "$schemagen" "$build/sample-cd/setup/setup.inf" /S >"$scratch/schemagen.log" 2>&1 &
    app_pid=$!
    window=$(xdotool search --sync --onlyvisible --name '^Database Setup' | head -n 1)
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
}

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
# focus TITLE_PATTERN: the keys go to that window.
focus() { xdotool windowfocus --sync "$(window_named "$1")" 2>/dev/null || true; }

# menu LETTER: opens the main window's menu by its access key and waits for its popup.
menu() {
    local before
    focus '^Database Setup - '
    before=$(program_windows)
    key "alt+$1"
    wait_until 50 more_windows_than "$before" || fail "Alt+$1 opened no menu"
}

# save_answers FILE NAME: File, Save Answers... by its access keys; the
# dialog offers the name in the output folder, which is replaced by FILE.
save_answers() {
    menu f
    key a
    wait_shown '^Save Answers$' || fail "the Save Answers dialog did not open"
    shot "$2"
    key ctrl+a
    xdotool type --delay 20 "$1"
    key Return
    wait_until 50 test -s "$1" || true
    grep -q '^\[Setup\]' "$1" 2>/dev/null || fail "Save Answers wrote no response file (see why in $out/$(printf %02d "$shots")-$2.png)"
    echo "Save Answers wrote $(grep -c '=' "$1") keys"
}

# help_close_click: a click on the help window's Close button, at the
# bottom right corner of the window.
help_close_click() {
    eval "$(xdotool getwindowgeometry --shell "$(window_named '^Database Setup Help$')")"
    xdotool mousemove --sync $((X + WIDTH - 51)) $((Y + HEIGHT - 21)) click 1
}

# help_beside TITLE_PATTERN: whether the help window covers no part of that window.
help_beside() {
    local hx hy hw hh
    eval "$(xdotool getwindowgeometry --shell "$(window_named '^Database Setup Help$')")"
    hx=$X hy=$Y hw=$WIDTH hh=$HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$(window_named "$1")")"
    [ $((hx + hw)) -le "$X" ] || [ $((X + WIDTH)) -le "$hx" ] || [ $((hy + hh)) -le "$Y" ] || [ $((Y + HEIGHT)) -le "$hy" ]
}

# stop: Cancel (Esc) ends the program, with status 0.
stop() {
    focus '^Database Setup - '
    key Escape
    app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
    wait_until 50 app_ended || fail "the window did not close on Esc"
    wait "$app_pid" || { echo "schemagen ended with status $?:" >&2; cat "$scratch/schemagen.log" >&2; exit 1; }
    app_pid=
}

db_type=${SCHEMAGEN_DB_TYPE:-ORACLE}
start "$db_type"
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
picker_windows=$(shown '^Directory for Input Scripts and Data$')
key Escape
sleep 1
shot after-cancel
again=$(shown '^Directory for Input Scripts and Data$')
echo "picker windows after the click: $picker_windows; after Esc: $again"

# Alt with letters no shown control has, in Database Name and in Access ID:
# nothing is typed. The platforms without a connect ID hide the labels of
# C, X and T as well.
case $db_type in
    ORACLE | SYBASE | MICROSFT | SQLBASE) in_name="c x t q z" ;;
    *) in_name="q z" ;;
esac
focus '^Database Setup - '
key alt+n
for letter in $in_name; do key "alt+$letter"; done
shot alt-in-name
key alt+i alt+e alt+b
shot alt-in-access-id
save_answers "$scratch/answers.rsp" save-answers
shot after-save
for line in "DatabaseName:$in_name" "AccessId:e b"; do
    name=${line%%:*}
    letters=$(echo "${line#*:}" | tr -d ' ')
    value=$(sed -n "s/^$name=//p" "$scratch/answers.rsp" | tr -d '\r')
    [ -n "$value" ] || fail "Save Answers wrote no $name"
    if echo "$value" | grep -qi "[$letters]"; then
        fail "an Alt letter was typed into the field: $name=$value"
    fi
    echo "$name=$value: no Alt letter typed"
done

# Help from the modal dialogs: the help window must take clicks and keys
# while the dialog that opened it is still open.
menu h
key Down Down Return
wait_shown '^About Zentrik Database Setup$' || fail "the about box did not open"
shot about
focus '^About Zentrik Database Setup$'
key F1
wait_shown '^Database Setup Help$' || fail "F1 in the about box opened no help"
shot about-help
help_close_click
wait_gone '^Database Setup Help$' || fail "the help window's Close button did nothing while the about box was open"
[ "$(shown '^About Zentrik Database Setup$')" -gt 0 ] || fail "the about box closed with the help window"
shot about-help-closed
focus '^About Zentrik Database Setup$'
key F1
wait_shown '^Database Setup Help$' || fail "F1 in the about box opened no help the second time"
shot about-help-again
focus '^Database Setup Help$'
key Escape
wait_gone '^Database Setup Help$' || fail "Esc in the help window did nothing while the about box was open"
focus '^About Zentrik Database Setup$'
key Return
wait_gone '^About Zentrik Database Setup$' || fail "Enter did not close the about box"
shot after-about
echo "help over the about box: closed by its button and by Esc, the box still open"

# The output folder's "..." button (place 4725, 5145, 345, 315 in twips).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + (4725 + 345 / 2) / 15)) $((Y + 20 + (5145 + 315 / 2) / 15)) click 1
picker='^Directory for Output Scripts$'
wait_shown "$picker" || fail "the output folder's button opened no picker"
shot picker
focus "$picker"
key F1
wait_shown '^Database Setup Help$' || fail "F1 in the picker opened no help"
shot picker-help
help_beside "$picker" || fail "the help window lies over the picker"
focus '^Database Setup Help$'
key Next
sleep 0.3
shot picker-help-scrolled
# shot echoes the file it wrote: the last two must differ.
cmp -s "$out/$(printf %02d $((shots - 1)))-picker-help.png" "$out/$(printf %02d "$shots")-picker-help-scrolled.png" &&
    fail "Page Down in the help window did not scroll it"
help_close_click
wait_gone '^Database Setup Help$' || fail "the help window's Close button did nothing while the picker was open"
shot picker-help-closed
focus "$picker"
key alt+c
wait_shown '^Create Directory$' || fail "Alt+C in the picker opened no create-folder dialog"
shot create-dir
focus '^Create Directory$'
key F1
wait_shown '^Database Setup Help$' || fail "F1 in the create-folder dialog opened no help"
shot create-dir-help
focus '^Database Setup Help$'
key Escape
wait_gone '^Database Setup Help$' || fail "Esc in the help window did nothing while the create-folder dialog was open"
[ "$(shown '^Create Directory$')" -gt 0 ] || fail "the create-folder dialog closed with the help window"
shot create-dir-help-closed
focus '^Create Directory$'
key Escape
wait_gone '^Create Directory$' || fail "Esc did not close the create-folder dialog"
focus "$picker"
key Escape
wait_gone "$picker" || fail "Esc did not close the picker"
shot after-picker
echo "help over the picker and the create-folder dialog: beside the picker, closed by its button and by Esc"

stop
[ "$again" -eq 0 ] || fail "the picker came back after Esc"

# DB2/MVS: the storage groups' labels follow their text boxes in tab order;
# their access keys must reach the boxes all the same.
start DB2
shot db2-start
key Tab Tab space
key alt+x
xdotool type --delay 20 sgidx
key alt+t
xdotool type --delay 20 sgtbl
shot db2-storage-groups
save_answers "$scratch/db2.rsp" db2-save-answers
shot db2-after-save
answers=$(tr -d '\r' <"$scratch/db2.rsp")
for line in IndexStorageGroup=SGIDX TablespaceStorageGroup=SGTBL; do
    grep -qix "$line" <<<"$answers" ||
        fail "Alt+X and Alt+T did not reach the storage groups: $(grep StorageGroup <<<"$answers" | tr '\n' ' ')"
done
echo "DB2/MVS: Alt+X and Alt+T typed into the storage groups"
stop
