#!/usr/bin/env bash
# The built program as a user runs it inside a private X session (tests/support/session.sh),
# with or without a window manager. The outer top-left corner of the window's frame is where
# the centring rule puts the stored 205x282 outer rectangle on the desktop, and the box that
# says the mail program could not be opened, after a real click on the author's link, is
# centred on the screen by the frame it really has. A frame is what the window manager says it
# drew around the window (_NET_FRAME_EXTENTS); without a window manager there is none, and the
# window itself is measured.
#   frame_test.sh PROGRAM XCLOSE OUTPUT_FOLDER
set -euo pipefail
program=$1 xclose=$2 out=$3
fail() {
  echo "FAIL: $*"
  exit 1
}
[[ -n ${DISPLAY:-} && -n ${SESSION_WORK:-} ]] || fail "run this inside tests/support/session.sh"
mkdir -p "$out"

# No program is registered for mail links in this session's desktop, so the click fails.
export XDG_DATA_HOME=$SESSION_WORK/data XDG_CONFIG_HOME=$SESSION_WORK/config
export XDG_DATA_DIRS=$SESSION_WORK/share XDG_CONFIG_DIRS=$SESSION_WORK/xdg
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS"

wm=none
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && wm=running
read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}')

# The window's own rectangle on the screen: x y width height.
client() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}
# The frame the window manager drew: left right top bottom.
extents() {
  local values
  values=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ,) || true
  echo "${values:-0 0 0 0}"
}
# The outer rectangle of the frame: x y width height.
frame() {
  local x y w h l r t b
  read -r x y w h < <(client "$1")
  read -r l r t b < <(extents "$1")
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
# Waits until the window manager has framed and mapped the window and the frame stays put.
settled() {
  local id=$1 last='' now
  for _ in $(seq 100); do
    if [[ $wm == none ]] || { xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Normal' &&
      xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }; then
      now=$(frame "$id")
      [[ $now == "$last" ]] && return 0
      last=$now
    fi
    sleep 0.1
  done
  return 1
}
# Where the centring rule puts an outer rectangle of width x height in an area: the remainder of
# each division dropped, never left of or above the area.
centred() {
  local left=$((($3 - $1) / 2)) top=$((($4 - $2) / 2))
  echo "$((left < 0 ? 0 : left)) $((top < 0 ? 0 : top))"
}
windows() { xdotool search --onlyvisible --name '^Varnok dmflags$' 2>/dev/null || true; }

"$program" 4095 >"$out/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
"$xclose" --wait "Varnok dmflags" || fail "the window did not appear"
id=$(windows | head -n 1)
[[ -n $id ]] || fail "no visible window"
settled "$id" || fail "the window manager did not settle the window's frame"
read -r fx fy fw fh < <(frame "$id")
read -r ex ey < <(centred 205 282 "$screen_w" "$screen_h")
echo "window manager: $wm; screen ${screen_w}x$screen_h; window $(client "$id"); frame extents $(extents "$id")"
echo "frame ${fw}x$fh at $fx,$fy; the rule's point $ex,$ey"
[[ $fx -eq $ex && $fy -eq $ey ]] || fail "the frame's top-left is $fx,$fy, not $ex,$ey"
read -r _ _ cw ch < <(client "$id")
[[ ${cw}x$ch == 197x248 ]] || fail "the client area is ${cw}x$ch, not 197x248"

# A real click on the author's link, through the X server's test extension.
read -r cx cy _ _ < <(client "$id")
xdotool mousemove $((cx + 110)) $((cy + 29)) click 1
box=''
for _ in $(seq 100); do
  box=$(windows | grep -vx "$id" | head -n 1) || true
  [[ -n $box ]] && break
  sleep 0.1
done
[[ -n $box ]] || fail "no message box after the click on the link; log: $(cat "$out/program.log")"
settled "$box" || fail "the window manager did not settle the box's frame"
read -r bx by bw bh < <(frame "$box")
read -r ex ey < <(centred "$bw" "$bh" "$screen_w" "$screen_h")
echo "box $(client "$box"); frame extents $(extents "$box"); frame ${bw}x$bh at $bx,$by; centred at $ex,$ey"
import -window root "$out/shot.png" || fail "no screenshot"
[[ $bx -eq $ex && $by -eq $ey ]] || fail "the box's frame is at $bx,$by, not centred at $ex,$ey"

# Enter closes the box, which has the keyboard.
xdotool key Return
for _ in $(seq 50); do
  windows | grep -qx "$box" || break
  sleep 0.1
done
windows | grep -qx "$box" && fail "Enter did not close the box"

"$xclose" "Varnok dmflags" || fail "could not ask the window to close"
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the program did not end after its window was closed"
rc=0
wait $pid || rc=$?
trap - EXIT
[[ $rc -eq 0 ]] || fail "exit code $rc after closing; log: $(cat "$out/program.log")"
echo "closed: exit 0"
