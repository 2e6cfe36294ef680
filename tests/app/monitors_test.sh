#!/usr/bin/env bash
# The built program on desktops of several monitors, under a private X server without a window
# manager (run it through tests/support/session.sh x11 with a screen of at least 3200x1200). The
# monitors are set with xrandr as RandR monitors of the one X screen, the way a desktop of
# several monitors shows itself to programs; each row checks where the window's first showing
# puts it, in the display's pixels, and where it goes when its monitor is removed.
#   monitors_test.sh PROGRAM XCLOSE
set -u
program=$1 xclose=$2
work=$SESSION_WORK
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Sets the monitors, given as NAME=WxH+X+Y; the first one stands for the X screen's output.
set_monitors() {
  local m name geometry w h x y output=screen
  for m in $(xrandr --listmonitors | awk 'NR > 1 { print $2 }' | tr -d '+*'); do
    xrandr --delmonitor "$m" >/dev/null 2>&1
  done
  for m in "$@"; do
    name=${m%%=*} geometry=${m#*=}
    IFS='x+' read -r w h x y <<<"$geometry"
    # The millimetres only give the monitor a resolution of 96 dots per inch.
    xrandr --setmonitor "$name" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" "$output" >/dev/null ||
      fail "xrandr could not set monitor $m"
    output=none
  done
}

# The window's own rectangle on the screen: x y width height.
client() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}

# Waits until the window stands at the point given, or gives up after five seconds.
wait_at() {
  local id=$1 want=$2 x y
  for _ in $(seq 100); do
    read -r x y _ _ < <(client "$id")
    [[ "$x,$y" == "$want" ]] && return 0
    sleep 0.05
  done
  return 1
}

# What the program is started through: env with settings for the row, or nothing.
program_prefix=()
start() {
  "${program_prefix[@]}" "$program" 4095 >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  id=
  "$xclose" --wait --timeout 10 "Varnok dmflags" >/dev/null || return 1
  id=$(xdotool search --onlyvisible --name '^Varnok dmflags$' | head -n 1)
  [[ -n $id ]]
}

stop() {
  "$xclose" "Varnok dmflags" >/dev/null || fail "$1: could not ask the window to close"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "$1: the program did not end"; }
  wait "$pid"
  local rc=$?
  [[ $rc -eq 0 ]] || fail "$1: exit code $rc; stderr: $(cat "$work/err.log")"
}

# Rows: a label, the point where the window must first stand and its size there, settings of
# the environment for the run (NAME=value, or - for none), then the monitors.
check_first_showing() {
  local label=$1 want=$2 size=$3 settings=$4
  shift 4
  set_monitors "$@"
  local run=(env)
  [[ $settings == - ]] || run+=("$settings")
  program_prefix=("${run[@]}")
  if ! start; then
    fail "$label: the window did not appear; stderr: $(cat "$work/err.log")"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  local x y w h
  wait_at "$id" "$want"
  read -r x y w h < <(client "$id")
  [[ "$x,$y" == "$want" ]] || fail "$label: the window stands at $x,$y, not $want"
  [[ "${w}x$h" == "$size" ]] || fail "$label: the window is ${w}x$h, not $size"
  echo "$label: window ${w}x$h at $x,$y"
  stop "$label"
}

# The real desktop of a 1280 and a 1920 monitor is 3200x1080; the second at scale 2 puts the
# window's corner on every second pixel, so the centring point 1497,399 becomes 1496,398.
check_first_showing "monitors of two scales" 1496,398 394x496 "QT_SCREEN_SCALE_FACTORS=M1=1;M2=2" \
  M1=1280x1024+0+0 M2=1920x1080+1280+0
check_first_showing "monitors of one scale" 1497,399 197x248 - M1=1280x1024+0+0 M2=1920x1080+1280+0
# The desktop's centre lies between the two monitors: into the first one's work area.
check_first_showing "centre on no monitor" 595,318 197x248 - M1=800x600+0+0 M2=800x600+1600+600
# At 192 dots per inch the window is larger than a 320x240 desktop: cut down to it, whether the
# program scales itself (its client area grows to 379x477) or the toolkit does (by 2).
echo "Xft.dpi: 192" | xrdb -merge
check_first_showing "192 dpi on a small desktop, own scaling" 0,0 320x240 QT_ENABLE_HIGHDPI_SCALING=0 M1=320x240+0+0
check_first_showing "192 dpi on a small desktop, toolkit scaling" 0,0 320x240 - M1=320x240+0+0
xrdb -remove
program_prefix=()

# The window stands on the second monitor, which is then removed: it moves into the first, by
# its real outer size of 197x248 (no window manager draws a frame here).
set_monitors M1=800x600+0+0 M2=1920x1080+1280+0
if start; then
  wait_at "$id" 1497,399 || fail "monitor removed: the window did not first stand at 1497,399"
  xrandr --delmonitor M2 >/dev/null || fail "monitor removed: xrandr could not remove M2"
  if wait_at "$id" 603,352; then
    echo "monitor removed: the window moved to 603,352"
  else
    read -r x y _ _ < <(client "$id")
    fail "monitor removed: the window stands at $x,$y, not 603,352"
  fi
  [[ -n ${MONITORS_SHOT:-} ]] && import -window root -crop 800x600+0+0 "$MONITORS_SHOT"
  stop "monitor removed"
else
  fail "monitor removed: the window did not appear"
fi

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all monitor checks passed"
