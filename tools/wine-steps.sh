# Sourced by build.sh for the Windows build's tests:
#
#   wine_start PREFIX   makes the Wine prefix PREFIX when it is missing (quietly,
#                       without the Mono and Gecko installers) and starts its
#                       wineserver, which stays up until wine_stop
#   wine_stop           ends that wineserver
#
# One wineserver for the whole test run: without it every test program would
# start and end a server of its own, seconds each.
wine_loader() {
    local loader
    for loader in /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
        [ -x "$loader" ] && { echo "$loader"; return; }
    done
    command -v wine64 || command -v wine
}

wine_start() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making the Wine prefix $WINEPREFIX ..."
        mkdir -p "$WINEPREFIX"
        "$(wine_loader)" wineboot --init >"$WINEPREFIX.log" 2>&1
        wineserver -w
    fi
    # Windows without a display: Wine's null graphics driver, so that the
    # tests' hidden windows (and the automation's own) can be made headless.
    if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        "$(wine_loader)" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
    fi
    # Already running (from an earlier run that was cut short) is fine too.
    wineserver -p 2>/dev/null || true
    trap wine_stop EXIT
    # The first program of a session starts Wine's own services, which stay
    # with the server: started here, they hold none of a test's output pipes
    # open (a test runner would wait on those until the server ends).
    "$(wine_loader)" cmd /c exit </dev/null >/dev/null 2>&1
}

wine_stop() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
