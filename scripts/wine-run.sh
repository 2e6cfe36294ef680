#!/usr/bin/env bash
# Runs a Windows program under Wine; the Windows build's cross-compiling emulator.
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENT...]
# The program runs in the Wine prefix of the folder named by VARNOK_WINEROOT (made by
# wine_prefix_make in scripts/wine-prefix.sh), which scripts/windows.sh makes once for a test
# run and removes after it. Without it, the run gets a private prefix in a temporary folder of
# its own, whose wineserver is ended and which is removed when the program has ended. Wine's
# own temporary files go to that folder too. The program's exit status is this script's.
set -uo pipefail
# shellcheck source=scripts/wine-prefix.sh
source "$(dirname "$0")/wine-prefix.sh"
if [[ $# -eq 0 ]]; then
  echo "usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENT...]" >&2
  exit 2
fi

if [[ -n ${VARNOK_WINEROOT:-} ]]; then
  WINEPREFIX=$VARNOK_WINEROOT/prefix TMPDIR=$VARNOK_WINEROOT/tmp exec "$VARNOK_WINE" "$@"
fi

root=$(wine_prefix_make) || exit 1
trap 'wine_prefix_end "$root"' EXIT
status=0
WINEPREFIX=$root/prefix TMPDIR=$root/tmp "$VARNOK_WINE" "$@" || status=$?
exit "$status"
