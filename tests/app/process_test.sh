#!/usr/bin/env bash
# The built program as a user runs it: under a private X server, with a starting value; the
# window is drawn at its size, and closing it as a user does ends the program with exit code 0.
# Without any display the program says so in one line and ends with exit code 1.
set -u
program=$1 xclose=$2 work=$3
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

# No display at all.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" 5 2>&1 >/dev/null); rc=$?
[[ $rc -eq 1 ]] || fail "without a display the exit code is $rc, not 1"
[[ $(printf '%s\n' "$out" | grep -c .) -eq 1 ]] || fail "without a display stderr is not one line: $out"
printf '%s\n' "$out" | grep -q "cannot open a window" || fail "unclear message: $out"
echo "no display: exit 1, '$out'"

for n in $(seq 90 140); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break; done
display=:$n
Xvfb "$display" -screen 0 1280x1024x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

"$program" 4095 >"$work/out.log" 2>&1 &
pid=$!
"$xclose" --wait "Varnok dmflags" || fail "the window did not appear"
sleep 0.5
id=$(xdotool search --onlyvisible --name '^Varnok dmflags$' | head -n 1)
[[ -n $id ]] || fail "no visible window"
eval "$(xdotool getwindowgeometry --shell "$id")"
[[ "$WIDTH"x"$HEIGHT" == 197x248 ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 197x248"
# Centred on the 1280x1024 desktop from the outer size 205x282 (no window manager draws a frame).
[[ $X -eq 537 && $Y -eq 371 ]] || fail "placed at $X,$Y, not 537,371"
import -display "$display" -window root "$work/shot.png" || fail "no screenshot"
# A few regions, not a whole picture: the list is light, the link is blue, and the window is
# not one flat colour.
colors=$(convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format %k info:)
[[ $colors -gt 8 ]] || fail "the window is blank ($colors colours)"
list=$(convert "$work/shot.png" -crop "150x100+$((X + 30))+$((Y + 60))" +repage -colorspace gray -format '%[fx:mean]' info:)
awk -v m="$list" 'BEGIN { exit !(m > 0.6) }' || fail "the list area is not light (mean $list)"
blue=$(convert "$work/shot.png" -crop "90x13+$((X + 90))+$((Y + 23))" +repage -fx 'b>0.7 && r<0.3 && g<0.3 ? 1 : 0' -format '%[fx:mean*w*h]' info:)
awk -v n="$blue" 'BEGIN { exit !(n > 20) }' || fail "the link is not blue ($blue blue pixels)"
echo "window ${WIDTH}x${HEIGHT} at $X,$Y; $colors colours; list mean $list; $blue blue link pixels"

"$xclose" "Varnok dmflags" || fail "could not ask the window to close"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; fail "the program did not end after closing"; }
wait $pid; rc=$?
[[ $rc -eq 0 ]] || fail "exit code $rc after closing; log: $(cat "$work/out.log")"
echo "closed: exit 0"
