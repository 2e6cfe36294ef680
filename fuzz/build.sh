#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into
# the folder given as the first argument (build/fuzz by default). The targets need only the
# standard library, so the few sources they exercise are compiled directly and no Qt, CMake
# configuration or display is involved.
#   fuzz/build.sh [OUTPUT_FOLDER]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$repo/build/fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cxx=${CXX_FUZZ:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz/build.sh: $cxx not found (Debian packages clang-14 and libclang-rt-14-dev)" >&2
  exit 2
fi

# A failed check must stop the run at once, so undefined behaviour is fatal rather than a
# message that the fuzzer would never notice.
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer
       "-fsanitize=fuzzer,address,undefined" -fno-sanitize-recover=undefined
       -Wall -Wextra)

src=$repo/src
controls=$src/controls

# target name, then its sources
build() {
  local name=$1
  shift
  echo "building $name"
  "$cxx" "${flags[@]}" -I"$src/flags" -I"$controls" -I"$repo/tests/support" "$@" -o "$out/$name"
}

build parseflag_fuzz "$repo/fuzz/parseflag_fuzz.cpp" "$src/flags/Flags.cpp" &
build cmdline_fuzz "$repo/fuzz/cmdline_fuzz.cpp" "$controls/CommandLine.cpp" &
build statusreply_fuzz "$repo/fuzz/statusreply_fuzz.cpp" "$src/cli/StatusReply.cpp" "$src/flags/Flags.cpp" \
  -I"$src/cli" &
if [[ -f $repo/fuzz/formreader_fuzz.cpp ]]; then
  build formreader_fuzz "$repo/fuzz/formreader_fuzz.cpp" \
    "$controls/Classes.cpp" "$controls/TypInfo.cpp" "$controls/FormReader.cpp" \
    "$repo/tests/support/TestRegistry.cpp" &
fi

status=0
for job in $(jobs -p); do
  wait "$job" || status=1
done
if ((status != 0)); then
  echo "fuzz/build.sh: a target failed to build" >&2
  exit 1
fi
echo "fuzz targets in $out"
