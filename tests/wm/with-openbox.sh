#!/usr/bin/env bash
# Runs a test program on an X server of its own under the openbox window manager, for the tests
# whose point is what a real window manager does with the program's windows.
# WM_SCREEN sets the screen ("1280x1024x24" unless given).
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 ${WM_SCREEN:-1280x1024x24}" "$0" --inside "$@"
fi
shift

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
# The window manager is ready once it has named its check window on the root.
for _ in $(seq 1 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        break
    fi
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.05
done
QT_QPA_PLATFORM=xcb "$@"
