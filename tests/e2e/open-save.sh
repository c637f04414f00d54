#!/usr/bin/env bash
# As a person would, on an X server: open a picture through the open-file dialog, save it
# through the bmp button's save-as dialog, check the file, and end the program with Ctrl+F4.
# Usage: open-save.sh PROGRAM PICTURE (run under xvfb-run).
set -euo pipefail
program=$1
picture=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

fc-list :lang=zh | grep -q . || fail "no Chinese font installed (fonts-wqy-microhei)"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$picture" "$work/in.bmp"

"$program" &
pid=$!

# The first visible window whose title is exactly $1, waiting up to $2 seconds (20).
window_named() {
    timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

# Waits until no visible window is titled $1 any more.
window_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Clicks the middle of a control placed at x, y (size w × h) in the client area, which lies
# below the menu bar and is 275 pixels high.
click_control() {
    local x=$1 y=$2 w=$3 h=$4 HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$main" | grep '^HEIGHT=')"
    xdotool mousemove --window "$main" $((x + w / 2)) $((HEIGHT - 275 + y + h / 2)) click 1
}

# Clicks a button until the dialog titled $5 shows. A click can land on a popup that still
# holds the pointer (the file name completions of the dialog before), which swallows it; a
# click that lands while the dialog is already up is refused by the modal window, so
# clicking again is safe.
open_dialog() {
    local title=$5
    for _ in 1 2 3; do
        click_control "$1" "$2" "$3" "$4"
        dialog=$(window_named "$title" 10) && return 0
    done
    fail "no dialog titled $title"
}

# Types a path into the dialog's file name field and presses Enter; a list of completions
# that has opened under the field takes a first Enter, so press again while the dialog stays.
answer_dialog() {
    local title=$1 path=$2
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 15 "$path"
    echo "typed $path into $title"
    for _ in 1 2 3; do
        xdotool key Return
        window_gone "$title" && return 0
    done
    fail "the dialog $title did not take $path"
}

main=$(window_named Telvanor) || fail "the window did not appear"
xdotool windowfocus --sync "$main"

dialog=
open_dialog 8 16 89 33 打开文件            # Command1
answer_dialog 打开文件 "$work/in.bmp"

open_dialog 320 64 89 33 保存为BMP文件     # Command2, bmp保存路径
answer_dialog 保存为BMP文件 "$work/out.bmp"

for _ in $(seq 100); do [ -s "$work/out.bmp" ] && break; sleep 0.1; done
[ -s "$work/out.bmp" ] || fail "nothing was written"
[ "$(head -c 2 "$work/out.bmp")" = BM ] || fail "what was written is not a BMP"
want=$(identify -format '%w×%h' "$picture")
got=$(identify -format '%w×%h' "$work/out.bmp")
[ "$got" = "$want" ] || fail "the saved picture is $got, the opened one $want"

xdotool windowfocus --sync "$main"
xdotool key ctrl+F4
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "opened, saved as $got BMP, ended with status 0"
