#!/usr/bin/env bash
# Start-up of the window under Wine against a minimal Win32 window of the same size
# (bench/windows/minimal_window.c), measured from outside as bench/startup.sh does on Linux:
# the time from exec to the first frame painted into the new window, and the peak memory of
# the process. Both run interleaved, A B A B, in one private Wine prefix under one private
# Xvfb, after a round that is not counted (Wine's own processes and the disk cache warm up).
# Also prints the size of each program.
#
#   bench/windows_startup.sh [rounds] [windows-build-dir]   rounds 20, folder build/windows
# VARNOK_BENCH_PROGRAM names another program to measure in place of the window.
#
# The folder is a Windows build (scripts/windows.sh). first_frame is built for this machine
# from bench/first_frame.c (needs libx11-dev, libxdamage-dev and libxfixes-dev).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-20}
build=${2:-$repo/build/windows}
program=${VARNOK_BENCH_PROGRAM:-$build/src/app/varnok-dmflags.exe}
minimal=$build/bench/windows/minimal_window.exe
for f in "$program" "$minimal"; do
  [[ -f $f ]] || { echo "windows_startup.sh: $f is missing; build with scripts/windows.sh" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "windows_startup.sh: Xvfb is not installed" >&2; exit 2; }

# shellcheck source=scripts/wine-prefix.sh
source "$repo/scripts/wine-prefix.sh"
work=$(mktemp -d)
root=
xvfb_pid=
cleanup() {
  [[ -n $root ]] && wine_prefix_end "$root"
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/first_frame" "$repo/bench/first_frame.c" -lXdamage -lXfixes -lX11

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "windows_startup.sh: Xvfb failed:" >&2; cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.05
done
[[ -s $work/display ]] || { echo "windows_startup.sh: Xvfb did not start" >&2; exit 2; }
display=$(tr -dc 0-9 <"$work/display")
export DISPLAY=:$display

root=$(wine_prefix_make)
export WINEPREFIX=$root/prefix TMPDIR=$root/tmp
# The prefix's server and Wine's desktop process stay up between the runs, as on a desktop
# where the system is already running.
wineserver -p

measure() { # program.exe -> "milliseconds kilobytes"
  "$work/first_frame" -t 30 "$VARNOK_WINE" "$1" 2>>"$work/errors.log" | awk '{print $2, $4}'
}
measure "$program" >/dev/null
measure "$minimal" >/dev/null

: >"$work/a"
: >"$work/m"
for _ in $(seq "$rounds"); do
  measure "$program" >>"$work/a"
  measure "$minimal" >>"$work/m"
done
for f in a m; do
  if [[ $(wc -l <"$work/$f") -ne $rounds ]]; then
    echo "windows_startup.sh: some runs failed:" >&2
    cat "$work/errors.log" >&2
    exit 1
  fi
done

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
a_ms=$(cut -d' ' -f1 "$work/a" | median) a_kb=$(cut -d' ' -f2 "$work/a" | median)
m_ms=$(cut -d' ' -f1 "$work/m" | median) m_kb=$(cut -d' ' -f2 "$work/m" | median)
ratio=$(paste -d' ' "$work/a" "$work/m" | awk '{print $1 / $3}' | median)

printf 'rounds                      %d under Wine %s (display :%d)\n' "$rounds" "$("$VARNOK_WINE" --version)" "$display"
printf 'program first frame         %.2f ms median   peak memory %d KiB median\n' "$a_ms" "$a_kb"
printf 'minimal window first frame  %.2f ms median   peak memory %d KiB median\n' "$m_ms" "$m_kb"
awk -v r="$ratio" -v ak="$a_kb" -v mk="$m_kb" 'BEGIN {
  printf "against the minimal window  start-up %.3f, peak memory %.3f (medians of the rounds; aim <= 1.10)\n", r, ak / mk
}'
for exe in "$build/src/app/varnok-dmflags.exe" "$build/src/cli/dmflags.exe"; do
  [[ -f $exe ]] && printf 'size %-22s %d bytes (%.2f MB; must be under 2 MB)\n' "$(basename "$exe")" \
    "$(stat -c %s "$exe")" "$(awk -v s="$(stat -c %s "$exe")" 'BEGIN { print s / 1048576 }')"
done
