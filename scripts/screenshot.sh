#!/usr/bin/env bash
# Photographs Telvanor's window under a virtual X server with a CJK font, into
# docs/screenshot.png (or the path given second). Needs xvfb, xdotool, imagemagick and
# fonts-wqy-microhei (scripts/setup.sh installs them). Ends the program with Ctrl+F4.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/telvanor}")
out=$(realpath -m "${2:-docs/screenshot.png}")
mkdir -p "$(dirname "$out")"

export program out LANG=C.UTF-8
xvfb-run -a -s "-screen 0 1024x600x24" bash -euo pipefail -c '
    "$program" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Telvanor$" | head -n 1)
    # With no window manager to give it, the window takes the keyboard focus from xdotool.
    xdotool windowfocus --sync "$window"
    # Let the paint that follows reach the screen before the picture is taken.
    sleep 1
    import -window "$window" "$out"
    xdotool key ctrl+F4
    wait "$pid"
'
echo "wrote $out"
