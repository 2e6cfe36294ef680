#!/usr/bin/env bash
# Speed of dmflags' batch mode against the awk line that does the least a converter can do,
# mawk '{print "set dmflags " ($1+0)}', which reads no hexadecimal, checks no range and drops no
# bits. Both read the same generated input in one run, interleaved A B A B so that a drift of
# the machine's load reaches both alike, once writing to /dev/null and once into a pipe. The
# script prints the median time of each and the ratio mawk / dmflags (above 1: dmflags is
# faster). It times --json - against -q - the same way and prints the median of their ratios
# (the goal: at most 3), then the peak memory of dmflags on that input and on one very long line.
#
#   bench/batch.sh [lines] [build-dir]      lines defaults to 4000000, build-dir to build
# Environment: BATCH_RUNS (timed runs of each program and output, default 5), BATCH_VALUE (the
# value on every line, default 4095), BATCH_LONG_LINE_MB (length of the long line, default 500).
# Needs mawk and GNU time (/usr/bin/time); the build needs no special option.
set -euo pipefail

lines=${1:-4000000}
build=${2:-build}
runs=${BATCH_RUNS:-5}
value=${BATCH_VALUE:-4095}
long_mb=${BATCH_LONG_LINE_MB:-500}
dmflags=$build/src/cli/dmflags
[[ -x $dmflags ]] || { echo "batch.sh: $dmflags is missing; build the project first" >&2; exit 2; }
command -v mawk >/dev/null || { echo "batch.sh: mawk is not installed (package mawk)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "batch.sh: /usr/bin/time is not installed (package time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varnok-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
input=$work/input
# yes ends by SIGPIPE when head has enough, which is no failure.
{ yes -- "$value" || true; } | head -n "$lines" >"$input"
echo "input: $lines lines of '$value' ($(stat -c %s "$input") bytes)"

# The program and its sink; prints the wall-clock seconds of one run.
seconds() {
  local program=$1 sink=$2 start end
  start=$(date +%s%N)
  case $program/$sink in
    dmflags/null) "$dmflags" -q - <"$input" >/dev/null ;;
    dmflags/pipe) "$dmflags" -q - <"$input" | cat >/dev/null ;;
    dmflags-full/null) "$dmflags" - <"$input" >/dev/null ;;
    dmflags-json/null) "$dmflags" --json - <"$input" >/dev/null ;;
    mawk/null) mawk '{print "set dmflags " ($1+0)}' <"$input" >/dev/null ;;
    mawk/pipe) mawk '{print "set dmflags " ($1+0)}' <"$input" | cat >/dev/null ;;
  esac
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One uncounted round first, so that the input file and both programs are in the page cache.
seconds dmflags null >/dev/null
seconds mawk null >/dev/null

printf '\n%-28s %10s %10s %8s\n' output "dmflags s" "mawk s" ratio
for sink in null pipe; do
  : >"$work/d" && : >"$work/m"
  for _ in $(seq "$runs"); do
    seconds dmflags "$sink" >>"$work/d"
    seconds mawk "$sink" >>"$work/m"
  done
  d=$(median <"$work/d")
  m=$(median <"$work/m")
  label="-q, to /dev/null"
  [[ $sink == pipe ]] && label="-q, into a pipe"
  printf '%-28s %10.3f %10.3f %8.2f\n' "$label" "$d" "$m" "$(awk -v d="$d" -v m="$m" 'BEGIN { print m / d }')"
done
: >"$work/f"
for _ in $(seq "$runs"); do seconds dmflags-full null >>"$work/f"; done
printf '%-28s %10.3f %10s %8s\n' "all three fields, /dev/null" "$(median <"$work/f")" "" ""
# JSON against -q, interleaved the same way: the ratio of the medians of the rounds' ratios.
: >"$work/r"
for _ in $(seq "$runs"); do
  q=$(seconds dmflags null)
  j=$(seconds dmflags-json null)
  echo "$q $j" >>"$work/r"
done
printf '%-28s %10.3f %10s %8s\n' "--json, /dev/null" "$(awk '{ print $2 }' "$work/r" | median)" "" ""
printf '%-28s %10s %10s %8.2f\n' "--json / -q (goal <= 3)" "" "" "$(awk '{ print $2 / $1 }' "$work/r" | median)"

echo
rss() { /usr/bin/time -q -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; cat "$work/rss"; }
echo "peak memory of dmflags -q - on the input: $(rss "$dmflags" -q - <"$input") kB"
# The long line comes through a pipe, so it never has to fit on the disk or in memory here.
long_bytes=$((long_mb * 1000000))
long_rss=$(head -c "$long_bytes" /dev/zero | tr '\0' '0' | rss "$dmflags" -q -)
echo "peak memory of dmflags -q - on one line of $long_mb MB: $long_rss kB"
