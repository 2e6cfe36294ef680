#!/usr/bin/env bash
# Start-up of the program against a blank Qt window of the same size, measured from outside:
# the time from exec to the first frame painted into the new window, and the peak memory of
# the process. The two programs run interleaved, A B A B, under one private Xvfb, so that a
# drift of the machine's load reaches both alike.
#
#   bench/startup.sh [pairs] [build-dir]      pairs defaults to 30, build-dir to build
#
# The build folder must have been configured with -DVARNOK_BUILD_BENCH=ON and built.
set -euo pipefail

pairs=${1:-30}
build=${2:-build}
program=$build/src/app/varnok-dmflags
blank=$build/bench/blank_window
helper=$build/bench/first_frame
for f in "$program" "$blank" "$helper"; do
  [[ -x $f ]] || { echo "startup.sh: $f is missing; build with -DVARNOK_BUILD_BENCH=ON" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it out once it accepts clients.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "startup.sh: Xvfb failed:" >&2; cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.05
done
[[ -s $work/display ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 2; }
display=$(tr -dc 0-9 <"$work/display")

export DISPLAY=:$display QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 XDG_RUNTIME_DIR=$work
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI

measure() {  # program -> "milliseconds kilobytes"
  "$helper" -t 20 "$1" 2>>"$work/errors.log" | awk '{print $2, $4}'
}

# One pair first, not counted: the disk cache and the font cache warm up for both.
measure "$program" >/dev/null
measure "$blank" >/dev/null

: >"$work/a" ; : >"$work/b"
for _ in $(seq "$pairs"); do
  measure "$program" >>"$work/a"
  measure "$blank" >>"$work/b"
done
if [[ $(wc -l <"$work/a") -ne $pairs || $(wc -l <"$work/b") -ne $pairs ]]; then
  echo "startup.sh: some runs failed:" >&2; cat "$work/errors.log" >&2; exit 1
fi

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
a_ms=$(cut -d' ' -f1 "$work/a" | median)
b_ms=$(cut -d' ' -f1 "$work/b" | median)
a_kb=$(cut -d' ' -f2 "$work/a" | median)
b_kb=$(cut -d' ' -f2 "$work/b" | median)
pair_ratio=$(paste -d' ' "$work/a" "$work/b" | awk '{print $1 / $3}' | median)

printf 'pairs                      %d (display :%d)\n' "$pairs" "$display"
printf 'program first frame        %.2f ms median   peak memory %d KiB median\n' "$a_ms" "$a_kb"
printf 'blank window first frame   %.2f ms median   peak memory %d KiB median\n' "$b_ms" "$b_kb"
awk -v a="$a_ms" -v b="$b_ms" -v r="$pair_ratio" -v ak="$a_kb" -v bk="$b_kb" 'BEGIN {
  printf "start-up ratio             %.3f (median of the pairs'"'"' ratios; ratio of the medians %.3f)\n", r, a / b
  printf "peak memory ratio          %.3f\n", ak / bk
}'
