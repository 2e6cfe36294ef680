#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into the
# folder given as the first argument (build/fuzz by default): a CMake build with VARNOK_FUZZ on,
# compiled by clang, without the window, so that no Qt and no display is involved.
#   fuzz/build.sh [OUTPUT_FOLDER]
# Environment: VARNOK_JOBS (parallel build jobs, default the number of processors), CXX_FUZZ
# (the compiler, default clang++-14).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$repo/build/fuzz}

cxx=${CXX_FUZZ:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz/build.sh: $cxx not found (Debian packages clang-14 and libclang-rt-14-dev)" >&2
  exit 2
fi

(cd "$repo" && cmake --preset fuzz -B "$out" -DCMAKE_CXX_COMPILER="$cxx") >"$out.configure.log" 2>&1 ||
  { cat "$out.configure.log" >&2; exit 1; }
rm -f "$out.configure.log"
targets=$(sed -n 's/^varnok_add_fuzz_target(\([a-z]*\) .*/\1_fuzz/p' "$repo/fuzz/CMakeLists.txt")
# shellcheck disable=SC2086 # one word per target
cmake --build "$out" --parallel "${VARNOK_JOBS:-$(nproc)}" --target $targets
# The targets where run.sh looks for them: directly in the output folder.
for target in $targets; do ln -sf "fuzz/$target" "$out/$target"; done
echo "fuzz targets in $out"
