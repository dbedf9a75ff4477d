#!/usr/bin/env bash
# Runs a test program on an X server of its own under the openbox window manager, for the tests
# whose point is what a real window manager does with the program's windows.
# WM_SCREEN sets the screen ("1280x1024x24" unless given).
# The X server picks a free display itself and says which (-displayfd): copies started at once (the
# two runs of ctest -j, another build's tests) never pick the same one. Its clients need the cookie
# of a private authority file.
set -euo pipefail

dir=$(mktemp -d)
xserver=
wm=
program=
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    if [ -n "$xserver" ]; then
        kill "$xserver" 2>/dev/null || true
        wait "$xserver" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cookie=$(mcookie)
touch "$dir/server"
# The server takes the cookie whatever display the entry names.
xauth -q -f "$dir/server" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -auth "$dir/server" -screen 0 "${WM_SCREEN:-1280x1024x24}" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xserver=$!
# The number comes once the server takes connections; nothing comes when it fails to start.
display=$(timeout 60 head -n 1 "$dir/display" || true)
if [ -z "$display" ]; then
    echo "the X server did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display" XAUTHORITY="$dir/client"
touch "$XAUTHORITY"
xauth -q add "$DISPLAY" . "$cookie"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager is ready once it has named its check window on the root.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.05
done
# In the background, so that a TERM (ctest's time-out) ends it and the servers at once. A test may
# stop the window manager for a moment, as a loaded machine holds it up: WM_PID names it.
WM_PID=$wm QT_QPA_PLATFORM=xcb "$@" &
program=$!
wait "$program"
