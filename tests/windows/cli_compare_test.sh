#!/usr/bin/env bash
# dmflags.exe answers as dmflags does: each row of the table runs the Linux program and the
# Windows program (under Wine, in a private prefix of this test) with the same arguments and
# the same standard input, and compares their exit status, their standard output and their
# standard error. The Windows program ends every line it writes with CRLF, which is checked and
# then taken away for the comparison; everything else must be the same bytes.
#   cli_compare_test.sh LINUX_DMFLAGS DMFLAGS.exe
set -uo pipefail
linux=$1 windows=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"
root=$(wine_prefix_make) || exit 1
trap 'wine_prefix_end "$root"' EXIT
work=$root/work
mkdir "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Every line of the file that ends ends with CRLF.
crlf_only() { perl -ne 'exit 1 if /\n\z/ && !/\r\n\z/' "$1"; }

# row NAME INPUT ARGUMENT...: INPUT is the standard input's bytes (printf format).
row() {
  local name=$1 input=$2
  shift 2
  local ls ws
  # shellcheck disable=SC2059 # the input is a printf format by design
  printf "$input" >"$work/in"
  "$linux" "$@" <"$work/in" >"$work/l.out" 2>"$work/l.err"
  ls=$?
  WINEPREFIX=$root/prefix TMPDIR=$root/tmp "$VARNOK_WINE" "$windows" "$@" <"$work/in" >"$work/w.out" 2>"$work/w.err"
  ws=$?
  local ok=1
  [[ $ls == "$ws" ]] || { fail "$name: exit status $ws on Windows, $ls on Linux"; ok=0; }
  for stream in out err; do
    if [[ -s $work/w.$stream ]] && ! crlf_only "$work/w.$stream"; then
      fail "$name: standard $stream has a line that does not end in CRLF: $(od -c "$work/w.$stream" | head -5)"
      ok=0
    fi
    sed 's/\r$//' "$work/w.$stream" >"$work/w.$stream.lf"
    if ! cmp -s "$work/l.$stream" "$work/w.$stream.lf"; then
      fail "$name: standard $stream differs:"
      diff <(od -c "$work/l.$stream") <(od -c "$work/w.$stream.lf") | head -10
      ok=0
    fi
  done
  ((ok)) && echo "ok: $name (exit $ws)"
}

row "a typed value" "" 4095
row "hexadecimal" "" 0x7FF
row "no argument" ""
row "too large" "" 99999999999
row "not a number" "" 12ab
row "control byte escaped" "" $'1\x01'
row "text outside ASCII" "" $'\xc3\xbc'
row "switches" "" --on "No Armor" --off no-health 5
row "unknown flag" "" --on "No Such Flag" 5
row "unknown option" "" --frobnicate
row "list" "" --list
row "list as JSON" "" --list --json
row "value as JSON" "" --json 4095
row "version" "" --version
row "batch, LF and CRLF lines" '4095\n1\r\n\r\nabc\n0x10' -
row "batch quiet" '4095\r\n2111\n7' -q -
row "batch JSON" '4095\r\nx\n' --json -
row "batch with an escaped line" '1\x7f\r\n\x1b[2J\n' -
row "batch, a long line" "$(printf '%0300d\\n' 0)5\n" -
row "query without a server" "" --query
row "password on the command line" "" --apply 127.0.0.1:1 --password=x 5

((failures == 0)) || { echo "$failures difference(s)"; exit 1; }
echo "dmflags.exe answers as dmflags does"
