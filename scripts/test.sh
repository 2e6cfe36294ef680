#!/usr/bin/env bash
# Builds and runs every test: the normal build's suite, the same suite built with
# AddressSanitizer, UndefinedBehaviorSanitizer and leak checking, the fuzz targets over
# their corpora and for a bounded time, and the Windows build with its tests under Wine.
# Installs the Debian packages it needs first.
# Environment: VARNOK_JOBS (parallel build and test jobs, default the number of processors),
# FUZZ_SECONDS (fuzzing time of each target, default 20).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
jobs=${VARNOK_JOBS:-$(nproc)}
export VARNOK_JOBS=$jobs

echo "== normal build"
build="$here/build/test"
(cd "$here" && cmake --preset dev -B "$build")
cmake --build "$build" --parallel "$jobs"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 900)

echo "== sanitizer build"
"$here/scripts/sanitize.sh" "$here/build/asan"

echo "== fuzzing"
"$here/fuzz/run.sh" "${FUZZ_SECONDS:-20}"
echo "== windows"
"$here/scripts/windows.sh" test
echo "== all tests passed"
