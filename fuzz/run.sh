#!/usr/bin/env bash
# Builds the fuzz targets and runs each of them: first once over every file of its committed
# corpus, as a regression test, then for the given number of seconds on a scratch copy of that
# corpus, so that what the fuzzer finds never changes the committed seeds. Prints the
# executions of every target and exits non-zero when any target crashed, leaked, timed out or
# ran out of memory.
#   fuzz/run.sh [SECONDS_PER_TARGET] [--corpus-only] [--jobs N] [--fork N]
#     SECONDS_PER_TARGET  time of the fuzzing phase of each target (default 20)
#     --corpus-only       run the committed corpus only, no fuzzing phase
#     --jobs N            run N targets at the same time (default: VARNOK_JOBS, or else all
#                         of them)
#     --fork N            fuzz each target in N processes at once (libFuzzer's fork mode), for
#                         long runs on a machine with cores to spare
# Environment: VARNOK_JOBS (the default of --jobs, and the build's parallel jobs), FUZZ_BUILD
# (the build folder, default build/fuzz), FUZZ_TARGETS (names to run, default every target
# that was built), FUZZ_WORK (scratch folder, default a fresh temporary one, which a passing
# run removes), FUZZ_RUNS (stop each fuzzing phase after this many executions as well).
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=20
corpus_only=0
jobs=${VARNOK_JOBS:-0}
fork=0
while (($#)); do
  case $1 in
    --corpus-only) corpus_only=1 ;;
    --jobs) jobs=$2; shift ;;
    --fork) fork=$2; shift ;;
    ''|*[!0-9]*) echo "usage: fuzz/run.sh [SECONDS_PER_TARGET] [--corpus-only] [--jobs N] [--fork N]" >&2; exit 2 ;;
    *) seconds=$1 ;;
  esac
  shift
done

build=${FUZZ_BUILD:-$repo/build/fuzz}
"$repo/fuzz/build.sh" "$build" || exit 1

targets=${FUZZ_TARGETS:-}
if [[ -z $targets ]]; then
  for exe in "$build"/*_fuzz; do
    [[ -x $exe ]] && targets+=" $(basename "$exe" _fuzz)"
  done
fi

work=${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/varnok-fuzz.XXXXXX")}
mkdir -p "$work"
echo "fuzz work folder: $work"

# What each target may take: a single input that runs longer than timeout seconds or a process
# above rss_limit_mb counts as a failure. The command line needs inputs past the 4096-character
# limit of an argument; the form reader's own size limit is far beyond what the fuzzer needs.
max_len() {
  case $1 in
    cmdline) echo 9000 ;;
    formreader) echo 8192 ;;
    statusreply) echo 2048 ;;
    *) echo 256 ;;
  esac
}
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)

# Executions of one log: the "Done N runs" line of a single process, or in fork mode the last
# "#N:" status line, which counts the executions of all its processes.
runs_in() {
  local count
  count=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$1" | tail -n 1)
  [[ -n $count ]] || count=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$1" | tail -n 1)
  echo "${count:-0}"
}

# Runs one target, both phases; its result goes to $work/<name>.result.
run_target() {
  local name=$1
  local exe=$build/${name}_fuzz
  local seeds=$repo/fuzz/corpus/$name
  local scratch=$work/corpus-$name
  local artifacts=$work/artifacts-$name/
  local status=ok corpus_runs=0 fuzz_runs=0
  mkdir -p "$scratch" "$artifacts"
  [[ -d $seeds ]] && cp -R "$seeds/." "$scratch/"

  # Regression: every committed seed once, and nothing else.
  local files=()
  [[ -d $seeds ]] && mapfile -t files < <(find "$seeds" -type f | sort)
  if ((${#files[@]})); then
    if ! "$exe" "${common[@]}" -runs=0 -artifact_prefix="$artifacts" "${files[@]}" >"$work/$name.corpus.log" 2>&1; then
      status=crash
    fi
    corpus_runs=$(grep -c '^Running: ' "$work/$name.corpus.log" || true)
  fi

  if ((corpus_only == 0)) && [[ $status == ok ]]; then
    local limit=()
    [[ -n ${FUZZ_RUNS:-} ]] && limit=(-runs="$FUZZ_RUNS")
    ((fork > 0)) && limit+=(-fork="$fork")
    if ! "$exe" "${common[@]}" -max_len="$(max_len "$name")" -max_total_time="$seconds" "${limit[@]}" \
        -artifact_prefix="$artifacts" "$scratch" >"$work/$name.fuzz.log" 2>&1; then
      status=crash
    fi
    fuzz_runs=$(runs_in "$work/$name.fuzz.log")
  fi
  echo "$name $status ${corpus_runs:-0} ${fuzz_runs:-0}" >"$work/$name.result"
}

pids=()
for name in $targets; do
  if ((jobs > 0)); then
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  fi
  run_target "$name" &
  pids+=($!)
done
wait "${pids[@]}"

failed=0
printf '%-12s %-7s %12s %14s\n' target result seeds executions
for name in $targets; do
  read -r _ status corpus_runs fuzz_runs <"$work/$name.result"
  printf '%-12s %-7s %12s %14s\n' "$name" "$status" "$corpus_runs" "$fuzz_runs"
  if [[ $status != ok ]]; then
    failed=1
    for log in "$work/$name.corpus.log" "$work/$name.fuzz.log"; do
      [[ -f $log ]] && { echo "--- $log (last lines)"; tail -n 40 "$log"; }
    done
    echo "--- reproducers in $work/artifacts-$name/:"
    ls "$work/artifacts-$name/"
  fi
done
# A passing run leaves nothing behind; after a failure the logs and reproducers stay. A folder
# that the caller named in FUZZ_WORK is the caller's to keep or remove.
if ((failed == 0)) && [[ -z ${FUZZ_WORK:-} ]]; then
  rm -rf "$work"
else
  echo "fuzz work folder kept: $work"
fi
exit "$failed"
