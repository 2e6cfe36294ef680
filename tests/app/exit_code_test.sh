#!/usr/bin/env bash
# The process's exit code through the real host, which the launcher sees: 0 once the window has
# been closed, also when the toolkit's teardown never finishes, and 1 when the start failed
# after the toolkit was up (the main form could not be loaded). Each row runs the harness,
# which closes the window once it is shown or answers the error box, under timeout(1).
#   exit_code_test.sh HARNESS
set -u
harness=$1
failures=0

# Rows: a label, the exit code expected, then NAME=value settings for the run.
check() {
  local label=$1 expected=$2
  shift 2
  timeout 20 env "$@" "$harness" 4095 >/dev/null 2>&1
  local rc=$?
  if [[ $rc -eq $expected ]]; then
    echo "$label: exit $rc"
  else
    echo "FAIL: $label: exit code $rc, not $expected"
    failures=$((failures + 1))
  fi
}

check "closed once shown" 0 HARNESS=closed
check "closed, teardown never finishes" 0 HARNESS_HANG_TEARDOWN=1
check "main form fails to load" 1 HARNESS_BROKEN_FORM=1

((failures == 0)) || exit 1
