#!/usr/bin/env bash
# Builds the whole program and its test suite a second time with AddressSanitizer,
# UndefinedBehaviorSanitizer and leak checking, and runs the suite there. Any report fails the
# test that caused it. The only leaks tolerated are the one-time allocations of the toolkit and
# the libraries under it, listed with their reasons in tests/lsan.supp.
#   scripts/sanitize.sh [BUILD_FOLDER] [-- CTEST_ARGUMENTS...]
#     BUILD_FOLDER  default build/asan
# Environment: VARNOK_JOBS (parallel build and test jobs, default the number of processors).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build/asan
if (($#)) && [[ $1 != -- ]]; then
  build=$1
  shift
fi
[[ ${1:-} == -- ]] && shift

(cd "$repo" && cmake --preset asan -B "$build")
jobs=${VARNOK_JOBS:-$(nproc)}
cmake --build "$build" --parallel "$jobs"

# halt_on_error stops at the first report, so a test cannot pass with a report in its output.
# The init-order and stack-use-after-return checks are off by default and cost little here.
# strict_string_checks stays off: it makes strndup read its source up to a byte 0 even when the
# length given stops earlier, and libxkbcommon rightly passes such unterminated names from the
# X server, so every start under X would report a read that never happens.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$repo/tests/lsan.supp:print_suppressions=1

cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
