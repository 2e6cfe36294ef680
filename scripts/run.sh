#!/usr/bin/env bash
# Builds the window if needed and starts it; the arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" run
build="$here/build/release"
(cd "$here" && cmake --preset release -B "$build") >/dev/null
cmake --build "$build" --target varnok-dmflags dmflags
exec "$build/src/app/varnok-dmflags" "$@"
