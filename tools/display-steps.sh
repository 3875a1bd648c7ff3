# Sourced by build.sh and the Windows screen check: a virtual X server for
# the windows of the Windows programs under Wine, and the Wine settings that
# make those windows behave as on Windows.
#
#   display_start SCRATCH     starts Xvfb on a free display (1024x768) and
#                             exports DISPLAY, unless DISPLAY is set already
#   display_stop              ends that Xvfb
#   wine_virtual_desktop W H  makes every program of the prefix in WINEPREFIX
#                             run in a Wine virtual desktop of W x H: windows
#                             get title bars and the focus does not follow
#                             the pointer, without a window manager; ends the
#                             prefix's wineserver when it changed the setting
#                             (wine_start starts it again)
#   wine_desktop_hold W H     starts that virtual desktop now and keeps it up
#                             until the prefix's wineserver ends: a desktop
#                             that a program of a test had to start would be
#                             handed that program's output pipes and hold
#                             them open, so the test would wait for their end
#                             as long as the desktop stays
#   wine_fonts                copies the fonts Wine ships into the prefix, so
#                             that text is drawn in the dialog font's metrics

display_xvfb_pid=

display_start() {
    [ -n "${DISPLAY:-}" ] && return 0
    local scratch=$1
    mkdir -p "$scratch"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    display_xvfb_pid=$!
    local _
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$scratch/display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; return 1; }
    DISPLAY=":$(head -n 1 "$scratch/display")"
    export DISPLAY
}

display_stop() {
    [ -n "$display_xvfb_pid" ] && kill "$display_xvfb_pid" 2>/dev/null || true
    display_xvfb_pid=
}

# The loader, as wine-steps.sh finds it.
display_wine() {
    local loader
    for loader in /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
        [ -x "$loader" ] && { "$loader" "$@"; return; }
    done
    wine "$@"
}

wine_virtual_desktop() {
    local size="$1x$2"
    grep -q "\"Default\"=\"$size\"" "$WINEPREFIX/user.reg" 2>/dev/null && return 0
    display_wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    display_wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f >/dev/null 2>&1
    # The desktop is chosen when the server starts it: start afresh.
    wineserver -k 2>/dev/null || true
    wineserver -w
}

# The processes of the prefix in WINEPREFIX whose command line matches.
display_wine_processes() {  # <pattern>
    local pid
    for pid in $(pgrep -f "$1" 2>/dev/null); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
        fi
    done
}

wine_desktop_hold() {
    local _
    # A desktop that a program started itself (wine_start's) ends a few
    # seconds after it; one started before that would end at once.
    for _ in $(seq 150); do
        [ -z "$(display_wine_processes 'explorer\.exe /desktop')" ] && break
        sleep 0.1
    done
    display_wine explorer "/desktop=Default,$1x$2" </dev/null >/dev/null 2>&1 &
    for _ in $(seq 100); do
        if [ -n "$(display_wine_processes 'explorer\.exe /desktop=Default')" ]; then
            sleep 1
            [ -n "$(display_wine_processes 'explorer\.exe /desktop=Default')" ] && return 0
        fi
        sleep 0.1
    done
    echo "The Wine virtual desktop did not start" >&2
    return 1
}

wine_fonts() {
    local fonts=/usr/share/wine/fonts target="$WINEPREFIX/drive_c/windows/Fonts"
    [ -d "$fonts" ] || return 0
    mkdir -p "$target"
    local font
    for font in "$fonts"/*; do
        [ -e "$target/$(basename "$font")" ] || cp "$font" "$target/"
    done
}
