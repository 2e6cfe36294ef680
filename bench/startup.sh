#!/usr/bin/env bash
# Start-up of the program against two Qt windows of the same size, measured from outside: the
# time from exec to the first frame painted into the new window, and the peak memory of the
# process. The yardstick is a window that shows one label in the form's font, the floor of any
# Qt window that draws text; a blank window is measured beside it. The programs run
# interleaved, A B C A B C, under one private Xvfb, so that a drift of the machine's load
# reaches all alike.
#
#   bench/startup.sh [pairs] [build-dir]      pairs defaults to 30, build-dir to build
#
# The build folder must have been configured with -DVARNOK_BUILD_BENCH=ON and built.
set -euo pipefail

pairs=${1:-30}
build=${2:-build}
program=$build/src/app/varnok-dmflags
blank=$build/bench/blank_window
label=$build/bench/label_window
helper=$build/bench/first_frame
for f in "$program" "$label" "$blank" "$helper"; do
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

# One round first, not counted: the disk cache and the font cache warm up for all.
for p in "$program" "$label" "$blank"; do measure "$p" >/dev/null; done

: >"$work/a" ; : >"$work/l" ; : >"$work/b"
for _ in $(seq "$pairs"); do
  measure "$program" >>"$work/a"
  measure "$label" >>"$work/l"
  measure "$blank" >>"$work/b"
done
for f in a l b; do
  if [[ $(wc -l <"$work/$f") -ne $pairs ]]; then
    echo "startup.sh: some runs failed:" >&2; cat "$work/errors.log" >&2; exit 1
  fi
done

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
ms() { cut -d' ' -f1 "$work/$1" | median; }
kb() { cut -d' ' -f2 "$work/$1" | median; }
a_ms=$(ms a) a_kb=$(kb a) l_ms=$(ms l) l_kb=$(kb l) b_ms=$(ms b) b_kb=$(kb b)
label_ratio=$(paste -d' ' "$work/a" "$work/l" | awk '{print $1 / $3}' | median)
blank_ratio=$(paste -d' ' "$work/a" "$work/b" | awk '{print $1 / $3}' | median)

printf 'rounds                     %d (display :%d)\n' "$pairs" "$display"
printf 'program first frame        %.2f ms median   peak memory %d KiB median\n' "$a_ms" "$a_kb"
printf 'label window first frame   %.2f ms median   peak memory %d KiB median\n' "$l_ms" "$l_kb"
printf 'blank window first frame   %.2f ms median   peak memory %d KiB median\n' "$b_ms" "$b_kb"
awk -v r="$label_ratio" -v ak="$a_kb" -v lk="$l_kb" -v br="$blank_ratio" -v bk="$b_kb" 'BEGIN {
  printf "against the label window   start-up %.3f, peak memory %.3f (medians of the rounds)\n", r, ak / lk
  printf "against the blank window   start-up %.3f, peak memory %.3f\n", br, ak / bk
}'
