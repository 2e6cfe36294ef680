#!/usr/bin/env bash
# The Windows build on Debian: both programs cross-built with mingw-w64, their tests run under
# Wine, a portable zip and an installer made with NSIS. Installs mingw-w64, Wine and NSIS
# first when they are missing (scripts/deps.sh windows).
#   scripts/windows.sh [all]          build the programs, the zip and the installer
#   scripts/windows.sh build          that, and the tests
#   scripts/windows.sh ctest [ARG...] run the built tests under Wine (ARG... go to ctest)
#   scripts/windows.sh test [ARG...]  build with the tests and run them, the packages' test too
# The build folder is build/windows (VARNOK_WINDOWS_BUILD). A test run gets one private Wine
# prefix in a temporary folder, shared by its tests through VARNOK_WINEROOT and removed, its
# wineserver ended, when the run ends.
# Environment: VARNOK_JOBS (parallel build and test jobs, default the number of processors).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNOK_WINDOWS_BUILD:-$repo/build/windows}
jobs=${VARNOK_JOBS:-$(nproc)}
step=${1:-all}
(($#)) && shift

configure() {
  "$repo/scripts/deps.sh" windows
  local host=()
  if [[ $1 == ON ]]; then
    # The Linux dmflags, which the Windows one is compared with.
    (cd "$repo" && cmake --preset release -B "$build-host" -DVARNOK_BUILD_GUI=OFF) >/dev/null
    cmake --build "$build-host" --parallel "$jobs" --target dmflags
    host=(-DVARNOK_HOST_DMFLAGS="$build-host/src/cli/dmflags")
  fi
  (cd "$repo" && cmake --preset windows -B "$build" -DBUILD_TESTING="$1" "${host[@]}")
}

build() {
  configure "$1"
  cmake --build "$build" --parallel "$jobs"
}

run_ctest() {
  # shellcheck source=scripts/wine-prefix.sh
  source "$repo/scripts/wine-prefix.sh"
  local root status=0
  root=$(wine_prefix_make)
  # shellcheck disable=SC2064 # the folder is known now and must be removed whatever happens
  trap "wine_prefix_end '$root'" EXIT
  VARNOK_WINEROOT=$root ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600 "$@" ||
    status=$?
  wine_prefix_end "$root"
  trap - EXIT
  return "$status"
}

case $step in
  all)
    build OFF
    echo "packages: $(find "$build/packages" -maxdepth 1 -type f -printf '%p ' 2>/dev/null)"
    ;;
  build) build ON ;;
  ctest) run_ctest "$@" ;;
  test)
    build ON
    run_ctest "$@"
    ;;
  *)
    echo "usage: scripts/windows.sh [all|build|ctest [CTEST_ARGUMENTS...]|test [CTEST_ARGUMENTS...]]" >&2
    exit 2
    ;;
esac
