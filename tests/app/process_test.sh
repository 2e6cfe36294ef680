#!/usr/bin/env bash
# The built program as a user runs it, under a private X server without a window manager
# (run it through tests/support/session.sh x11). Each start reads the value field and the
# command field back from the running window the way a user copies them (Tab, Ctrl+C), so the
# start value is seen as the program shows it; closing the window as a user does ends the
# program with exit code 0. Toolkit options, odd program names and quoted arguments are
# ordinary arguments; an ordinary start prints nothing, keeps no files and starts no lasting
# process; without a usable display the program says what failed in one line and ends with 1.
#   process_test.sh PROGRAM XCLOSE
set -u
program=$1 xclose=$2
work=$SESSION_WORK
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the program with the given arguments, after an optional "--name NAME" for argv[0],
# in the environment changed by the arrays unset_env (names) and set_env (NAME=value); waits for
# its window and sets $pid and $id.
unset_env=() set_env=()
start() {
  local named=0 name=
  if [[ ${1:-} == --name ]]; then named=1 name=$2; shift 2; fi
  (
    for v in "${unset_env[@]}"; do unset "$v"; done
    for kv in "${set_env[@]}"; do export "${kv?}"; done
    if ((named)); then exec -a "$name" "$program" "$@"; else exec "$program" "$@"; fi
  ) >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  id=
  "$xclose" --wait --timeout 10 "Varnok dmflags" >/dev/null || return 1
  id=$(xdotool search --onlyvisible --name '^Varnok dmflags$' | head -n 1)
  [[ -n $id ]] && xdotool windowfocus --sync "$id" 2>/dev/null
}

# The text of the next field in the tab order, copied to the clipboard with Ctrl+C; a field
# whose text is empty copies nothing and leaves the marker there.
next_field() {
  printf '%s' '<nothing copied>' | xclip -selection clipboard -loops 1 -i 2>/dev/null &
  local keeper=$!
  sleep 0.1
  xdotool key Tab ctrl+c
  sleep 0.2
  timeout 5 xclip -selection clipboard -o 2>/dev/null
  kill "$keeper" 2>/dev/null
  wait "$keeper" 2>/dev/null
}

# Closes the window as a user does and checks that the program ends with exit code 0.
close_and_check() {
  local what=$1
  "$xclose" "Varnok dmflags" >/dev/null || fail "$what: could not ask the window to close"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "$what: the program did not end after its window was closed"
  fi
  wait "$pid"
  local rc=$?
  [[ $rc -eq 0 ]] || fail "$what: exit code $rc after closing; stderr: $(cat "$work/err.log")"
}

# Rows: a label, the value field and the command field the window must show, then the
# arguments (optionally "--name NAME" first for argv[0]).
check_start() {
  local label=$1 value=$2 command=$3
  shift 3
  if ! start "$@"; then
    fail "$label: the window did not appear; stderr: $(cat "$work/err.log")"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  local title shownValue shownCommand
  title=$(xdotool getwindowname "$id")
  shownValue=$(next_field)
  shownCommand=$(next_field)
  [[ $title == "Varnok dmflags" ]] || fail "$label: title '$title'"
  [[ $shownValue == "$value" ]] || fail "$label: value field '$shownValue', not '$value'"
  [[ $shownCommand == "$command" ]] || fail "$label: command field '$shownCommand', not '$command'"
  echo "$label: title '$title', value '$shownValue', command '$shownCommand'"
  close_and_check "$label"
}

none='<nothing copied>'
printf '* { background: rgb(255, 0, 255); color: rgb(255, 0, 255); }\n' >"$work/magenta.qss"

check_start "starting value" 4095 "set dmflags 2111" 4095
check_start "no argument" 0 "$none"
check_start "second argument ignored" 12 "set dmflags 12" 12 34
check_start "toolkit title and mirroring options" 5 "set dmflags 5" 5 -qwindowtitle Hacked -reverse
check_start "toolkit platform option" 0 "$none" -platform bogus 7
check_start "toolkit display option" 0 "$none" -display :199 7
check_start "empty program name" 5 "set dmflags 5" --name '' 5 7
check_start "program name with a quote and a blank" 5 "set dmflags 5" --name 'a"b c' 5
check_start "quoted blank stays one argument" 0 "$none" '"4 2"'
check_start "quotes around a value" 7 "set dmflags 7" '"7"'

# A style sheet named on the command line is not read: nothing turns magenta, and the link
# stays at the right of the top strip (a mirrored window would put it at the left).
if start 12 -stylesheet "$work/magenta.qss" -reverse; then
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root "$work/shot.png" || fail "no screenshot"
  magenta=$(convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage \
    -fx 'r>0.9 && g<0.1 && b>0.9 ? 1 : 0' -format '%[fx:mean*w*h]' info:)
  blue=$(convert "$work/shot.png" -crop "90x13+$((X + 90))+$((Y + 23))" +repage \
    -fx 'b>0.7 && r<0.3 && g<0.3 ? 1 : 0' -format '%[fx:mean*w*h]' info:)
  awk -v n="$magenta" 'BEGIN { exit !(n == 0) }' || fail "a style sheet from the command line was applied ($magenta magenta pixels)"
  awk -v n="$blue" 'BEGIN { exit !(n > 20) }' || fail "the link is not at the right of the strip ($blue blue pixels there)"
  echo "style sheet and mirroring options: $magenta magenta pixels, $blue blue link pixels in place"
  close_and_check "style sheet option"
else
  fail "style sheet option: the window did not appear"
fi

# The read-only command field takes no composed text: a compose sequence and a dead key typed
# at its end, with the toolkit's own composing, leave it as the form wrote it.
if start 5; then
  xdotool key Tab Tab End Multi_key plus plus End dead_acute e
  sleep 0.2
  printf '%s' '<nothing copied>' | xclip -selection clipboard -loops 1 -i 2>/dev/null &
  keeper=$!
  sleep 0.1
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  composed=$(timeout 5 xclip -selection clipboard -o 2>/dev/null)
  kill "$keeper" 2>/dev/null
  wait "$keeper" 2>/dev/null
  [[ $composed == "set dmflags 5" ]] || fail "the command field after composing in it: '$composed'"
  echo "command field after a compose sequence and a dead key: '$composed'"
  close_and_check "composing"
else
  fail "composing: the window did not appear"
fi

# The window at its size, centred on the 1280x800 desktop from its outer size 205x282 (no
# window manager draws a frame here), and drawn.
if start 4095; then
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [[ "$WIDTH"x"$HEIGHT" == 197x248 ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 197x248"
  [[ $X -eq 537 && $Y -eq 259 ]] || fail "placed at $X,$Y, not 537,259"
  import -window root "$work/shot.png" || fail "no screenshot"
  colors=$(convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format %k info:)
  list=$(convert "$work/shot.png" -crop "150x100+$((X + 30))+$((Y + 60))" +repage -colorspace gray -format '%[fx:mean]' info:)
  [[ $colors -gt 8 ]] || fail "the window is blank ($colors colours)"
  awk -v m="$list" 'BEGIN { exit !(m > 0.6) }' || fail "the list area is not light (mean $list)"
  echo "window ${WIDTH}x${HEIGHT} at $X,$Y; $colors colours; list mean $list"
  close_and_check "geometry"
else
  fail "geometry: the window did not appear"
fi

# An ordinary start without a runtime folder and without a session bus (su, ssh -X): nothing on
# standard error, no folder made under the temporary folder or the home folder, and no bus
# daemon left running.
mkdir -p "$work/tmp"
failed_before=$failures
before=$(find "$HOME" -mindepth 1 | sort)
unset_env=(XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS) set_env=("TMPDIR=$work/tmp")
if start 4095; then
  sleep 0.5
  close_and_check "bare environment"
else
  fail "bare environment: the window did not appear; stderr: $(cat "$work/err.log")"
fi
unset_env=() set_env=()
[[ ! -s $work/err.log ]] || fail "bare environment: the program printed: $(cat "$work/err.log")"
leftovers=$(find "$work/tmp" -mindepth 1)
[[ -z $leftovers ]] || fail "bare environment: left in the temporary folder: $leftovers"
after=$(find "$HOME" -mindepth 1 | sort)
[[ $before == "$after" ]] || fail "bare environment: new in the home folder: $(comm -13 <(echo "$before") <(echo "$after"))"
# A bus launched for the program carries this session's private home in its environment.
for proc in /proc/[0-9]*; do
  [[ $(tr -d '\0' <"$proc/comm" 2>/dev/null) == dbus-* ]] || continue
  if tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "HOME=$HOME"; then
    fail "bare environment: a session bus was launched and outlived the program: $(tr '\0' ' ' <"$proc/cmdline")"
    kill "${proc#/proc/}" 2>/dev/null
  fi
done
((failures == failed_before)) && echo "bare environment: quiet, nothing kept, no bus launched"

# Without any display, or with a display the toolkit cannot use, the program says what it
# tried and what the toolkit answered, in one line, and ends with exit code 1. Each start runs
# without a runtime folder, as under su or ssh -X, and with a temporary folder of its own, which
# a failed start leaves as empty as it found it.
check_failed_start() {
  local label=$1 pattern=$2
  shift 2
  local out rc tmp=$work/failed-start-tmp
  rm -rf "$tmp"
  mkdir "$tmp"
  out=$(env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$@" 2>&1 >/dev/null)
  rc=$?
  [[ $rc -eq 1 ]] || fail "$label: exit code $rc, not 1"
  [[ $(printf '%s\n' "$out" | grep -c .) -eq 1 ]] || fail "$label: stderr is not one line: $out"
  [[ $out == *"cannot open a window"* && $out == *$pattern* ]] || fail "$label: unclear message: $out"
  local leftovers
  leftovers=$(find "$tmp" -mindepth 1)
  [[ -z $leftovers ]] || fail "$label: left in the temporary folder: $leftovers"
  echo "$label: exit $rc, '$out', nothing left in the temporary folder"
}
check_failed_start "no display" "neither DISPLAY nor WAYLAND_DISPLAY is set" \
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" 5
check_failed_start "unknown platform" "DISPLAY=$DISPLAY with QT_QPA_PLATFORM=bogus: Could not find the Qt platform plugin \"bogus\"" \
  env QT_QPA_PLATFORM=bogus "$program" 5
check_failed_start "display that is not there" "DISPLAY=:199: could not connect to display :199" \
  env DISPLAY=:199 "$program" 5

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all process checks passed"
