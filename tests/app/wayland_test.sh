#!/usr/bin/env bash
# The program on a Wayland compositor (run it through tests/support/session.sh wayland): its
# window carries the app id of the desktop entry, so that docks find its icon, and the title;
# and every run ends after its window is closed, with exit code 0, within a few seconds.
#   wayland_test.sh PROGRAM CLOSE_HARNESS DESKTOP_ENTRY
# -e is off on purpose: every row runs and its failure is counted, and the script reads the
# statuses of the commands it checks itself.
set -uo pipefail
program=$1 harness=$2 entry=$3
expected_id=$(basename "$entry" .desktop)
work=$SESSION_WORK
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export QT_QPA_PLATFORM=wayland

# The protocol log of the client shows what the window told the compositor.
WAYLAND_DEBUG=1 "$program" 4095 >"$work/out.log" 2>"$work/protocol.log" &
pid=$!
for _ in $(seq 200); do
  grep -q 'xdg_toplevel@[0-9]*\.set_app_id' "$work/protocol.log" && grep -q 'wl_surface@[0-9]*\.commit' "$work/protocol.log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
app_id=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$work/protocol.log" | head -n 1 | sed 's/.*("\(.*\)")/\1/')
title=$(grep -o 'xdg_toplevel@[0-9]*\.set_title("[^"]*")' "$work/protocol.log" | head -n 1 | sed 's/.*("\(.*\)")/\1/')
[[ $app_id == "$expected_id" ]] || fail "app id '$app_id', not the desktop entry's name $expected_id"
[[ $title == "Varnok dmflags" ]] || fail "title '$title'"
echo "toplevel: app id '$app_id', title '$title'"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# Closing ends the process every time; a teardown that hangs is cut off after a second.
runs=10
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  timeout 20 "$harness" 4095 >"$work/close.log" 2>&1
  rc=$?
  took=$((($(date +%s%N) - start) / 1000000))
  [[ $rc -eq 0 ]] || fail "run $i: exit code $rc after the close (124: still running after 20 s); $(cat "$work/close.log")"
  ((took < 8000)) || fail "run $i: took $took ms to end after the close"
  [[ -s $work/close.log ]] && fail "run $i printed: $(cat "$work/close.log")"
done
((failures == 0)) && echo "$runs closes on the compositor, each ended with exit code 0"

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all Wayland checks passed"
