#!/usr/bin/env bash
# The built program as a screen reader meets it: through the accessibility bus, in a private X
# session, with a session bus and an accessibility bus of the test's own. A pyatspi script then
# reads the window and writes into its fields the way assistive technology does.
#
#   accessibility_test.sh PROGRAM XCLOSE BUS_LAUNCHER PYTHON CHECK_SCRIPT SESSION_SCRIPT
#
# BUS_LAUNCHER is at-spi2-core's at-spi-bus-launcher; PYTHON is an interpreter that has pyatspi.
#
# The program never starts a session bus itself, so the bus address is handed to it. Every
# process the test starts, and every process those started in turn (the accessibility bus, its
# registry, services the session bus activated), is ended by its PID; session.sh removes the
# folders that the buses kept their sockets in.
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
  (($# == 6)) || { echo "usage: $0 PROGRAM XCLOSE BUS_LAUNCHER PYTHON CHECK_SCRIPT SESSION_SCRIPT" >&2; exit 2; }
  exec "$6" x11 -- "$0" --inside "$1" "$2" "$3" "$4" "$5"
fi
program=$2 xclose=$3 launcher=$4 python=$5 check=$6

fail() {
  echo "FAIL: $*"
  exit 1
}

started=()
a11y=
# The processes below pid, deepest first.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    descendants "$child"
    echo "$child"
  done
}
# Ends a process and waits until it has ended; a child of this script is reaped here, any
# other by its own parent, which is ended after it.
stop() {
  local pid=$1 state
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    state=$(ps -o stat= -p "$pid") || break
    [[ $state == Z* ]] && break
    sleep 0.05
  done
  [[ ${state:-Z} == Z* ]] || kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Everything started, and everything that started in turn, deepest first. The registry of the
# accessibility bus is started by that bus but leaves its process tree, so the bus is asked for
# its process.
stop_all() {
  local pid registry victims=()
  if [[ -n $a11y ]]; then
    registry=$(dbus-send --bus="$a11y" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{ print $2 }') || true
    [[ -n $registry ]] && victims+=("$registry")
  fi
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    mapfile -t -O "${#victims[@]}" victims < <(descendants "${started[i]}")
    victims+=("${started[i]}")
  done
  for pid in "${victims[@]}"; do stop "$pid"; done
}
trap stop_all EXIT

# A session bus of the test's own, its socket in the session's scratch folder.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$SESSION_WORK/session-bus" \
  --print-address=3 3>"$SESSION_WORK/bus-address" >"$SESSION_WORK/bus.log" 2>&1 &
started+=($!)
for _ in $(seq 200); do
  [[ -s $SESSION_WORK/bus-address ]] && break
  kill -0 "${started[0]}" 2>/dev/null || fail "the session bus ended at start: $(cat "$SESSION_WORK/bus.log")"
  sleep 0.05
done
[[ -s $SESSION_WORK/bus-address ]] || fail "the session bus did not start within 10 s"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SESSION_WORK/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# The accessibility bus, launched at once rather than on a screen reader's first request.
"$launcher" --launch-immediately --a11y=1 >"$SESSION_WORK/launcher.log" 2>&1 &
started+=($!)
for _ in $(seq 200); do
  a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null) || true
  a11y=${a11y//[[:space:]]/}
  [[ $a11y == unix:* ]] && break
  kill -0 "${started[1]}" 2>/dev/null || fail "the accessibility bus launcher ended: $(cat "$SESSION_WORK/launcher.log")"
  sleep 0.05
done
[[ $a11y == unix:* ]] || fail "the accessibility bus did not come up within 10 s"
echo "session bus $DBUS_SESSION_BUS_ADDRESS, accessibility bus $a11y"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$SESSION_WORK/program.log" 2>&1 &
program_pid=$!
started+=("$program_pid")
"$xclose" --wait "Varnok dmflags" || fail "the window did not appear; log: $(cat "$SESSION_WORK/program.log")"

"$python" -B "$check" "$program_pid" || fail "the checks through the accessibility bus failed; program log: $(cat "$SESSION_WORK/program.log")"

"$xclose" "Varnok dmflags" || fail "could not ask the window to close"
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after its window closed"
rc=0
wait "$program_pid" || rc=$?
[[ $rc -eq 0 ]] || fail "exit code $rc after closing; log: $(cat "$SESSION_WORK/program.log")"
echo "closed: exit 0"
