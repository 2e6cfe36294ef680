#!/usr/bin/env bash
# The process's exit code through the real Windows host under Wine, which the launcher sees:
# 0 once the window has been closed, and 1 when the start failed because the main form could
# not be loaded, after the error box with the form reader's message has been answered; also 1,
# with one line on standard error, when there is no display to open a window on. The rows share
# one private Wine prefix, whose wineserver is ended and which is removed at the end.
#   exit_code_test.sh HARNESS.exe       (on a display, as tests/support/session.sh gives)
set -uo pipefail
harness=$1
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$repo/scripts/wine-prefix.sh"
root=$(wine_prefix_make) || exit 1
trap 'wine_prefix_end "$root"' EXIT
failures=0

# Rows: a label, the exit code expected, the start of a line expected in the output (standard output for
# the box, standard error for the host's own line), then the harness's argument and NAME=value
# settings for the run.
check() {
  local label=$1 expected=$2 start=$3 argument=$4
  shift 4
  local rc=0
  timeout 60 env "$@" WINEPREFIX="$root/prefix" TMPDIR="$root/tmp" "$VARNOK_WINE" "$harness" "$argument" \
    >"$root/out" 2>"$root/err" || rc=$?
  if [[ $rc -ne $expected ]]; then
    echo "FAIL: $label: exit code $rc, not $expected"
    sed 's/^/  stderr: /' "$root/err"
    failures=$((failures + 1))
  elif [[ -n $start ]] && ! cat "$root/out" "$root/err" | tr -d '\r' | awk -v s="$start" 'index($0, s) == 1 {f = 1} END {exit !f}'; then
    echo "FAIL: $label: no line starting \"$start\"; output:"
    sed 's/^/  /' "$root/out" "$root/err"
    failures=$((failures + 1))
  else
    echo "$label: exit $rc"
  fi
}

check "closed once shown" 0 "" closed
check "main form fails to load" 1 "box: Varnok dmflags: broken.form:3:3: unknown property 'Bogus' of TBrokenForm; valid" broken
check "no display" 1 "varnok-dmflags: no window can be opened on this desktop" closed -u DISPLAY

((failures == 0)) || exit 1
