#!/usr/bin/env bash
# Runs dmflags.exe under Wine as a Windows user meets it, and compares its bytes, messages and
# exit statuses with literal expectations: the batch mode's line ends (LF or CR LF in, CR LF out)
# and binary streams, arguments beyond ASCII arriving through UTF-16, the Windows paragraph of
# --help, the password file's access list, DMFLAGS_RCON_PASSWORD, and --query and --apply
# against Debian's real game server on 127.0.0.1 (game_server.sh), then its closed port.
# Wine keeps a file's access list as the file's mode (owner and Everyone), so chmod 644 is a
# file that Everyone may read and chmod 600 a private one.
#   tests/cli/windows_exe_test.sh DMFLAGS_EXE
# The program runs in the prefix of VARNOK_WINEROOT when it is set (scripts/windows.sh makes
# one per test run), else in a private prefix made here and removed at the end.
set -uo pipefail

exe=${1:?usage: windows_exe_test.sh DMFLAGS_EXE}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$repo/scripts/wine-prefix.sh"
# shellcheck source=tests/cli/game_server.sh
source "$here/game_server.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/dmflags-exe.XXXXXX")
own_root=
cleanup() {
  stop_server
  [[ -n $own_root ]] && wine_prefix_end "$own_root"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "windows_exe_test: $*" >&2
  if [[ -f $work/server.log ]]; then
    echo "--- last lines of the server's log:" >&2
    tail -n 30 "$work/server.log" >&2
  fi
  exit 1
}

if [[ -z ${VARNOK_WINEROOT:-} ]]; then
  own_root=$(wine_prefix_make) || fail "cannot make a Wine prefix"
  export VARNOK_WINEROOT=$own_root
fi
# One wineserver for all the runs below, kept a while after the last one.
WINEPREFIX=$VARNOK_WINEROOT/prefix TMPDIR=$VARNOK_WINEROOT/tmp wineserver -p 30

dmflags() { "$repo/scripts/wine-run.sh" "$exe" "$@"; }

# expect NAME STATUS STDOUT STDERR COMMAND...: runs the command with standard input from
# $work/in and compares its exit status and both outputs byte for byte.
expect() {
  local name=$1 status=$2 out=$3 err=$4 got=0
  shift 4
  "$@" <"$work/in" >"$work/out" 2>"$work/err" || got=$?
  printf '%s' "$out" >"$work/out.expected"
  printf '%s' "$err" >"$work/err.expected"
  [[ $got == "$status" ]] || fail "$name: exit status $got, expected $status; errors: $(od -c "$work/err" | head)"
  cmp -s "$work/out" "$work/out.expected" ||
    fail "$name: standard output differs:"$'\n'"$(od -c "$work/out" | head -20)"$'\n'"expected:"$'\n'"$(od -c "$work/out.expected" | head -20)"
  cmp -s "$work/err" "$work/err.expected" ||
    fail "$name: standard error differs:"$'\n'"$(od -c "$work/err" | head -20)"$'\n'"expected:"$'\n'"$(od -c "$work/err.expected" | head -20)"
  echo "ok: $name"
}

# has NAME FILE PIECE: the file holds the bytes of PIECE, line ends and all.
has() {
  local content
  content=$(
    cat "$2"
    printf x
  )
  [[ ${content%x} == *"$3"* ]] || fail "$1: no '$3' in: $(od -c "$2" | head -40)"
}

: >"$work/in"

# ---- The batch mode: LF or CR LF in, CR LF out; a byte 26 is a byte like any other (in a
# text stream the C runtime would end the input there), and a last line without a line end
# is a line.
# shellcheck disable=SC2016 # "$1F" is a hexadecimal value, not a parameter.
printf '4095\r\n2111\n\x1a7\n$1F' >"$work/in"
expect "batch lines end in CR LF" 0 $'set dmflags 2111\r\nset dmflags 2111\r\nset dmflags 7\r\nset dmflags 31\r\n' "" \
  dmflags -q -
printf '1\r\n12a\r\n' >"$work/in"
expect "batch report and message end in CR LF" 2 $'set dmflags 1\t0\tNo Health\r\n\r\n' \
  $'dmflags: line 2: invalid value \'12a\': not a number\r\n' dmflags -
: >"$work/in"

expect "one value" 0 $'set dmflags 4\r\nflags on:\r\n        4  bit  2  Weapons Stay\r\n' "" dmflags 4
expect "json" 0 $'{"input":"4","valid":true,"value":4,"result":4,"command":"set dmflags 4","flags":[{"name":"Weapons Stay","bit":2,"value":4}],"dropped":0,"droppedBits":[]}\r\n' \
  "" dmflags --json 4

# ---- Arguments: UTF-16 from Windows, UTF-8 inside; what a console would not show is escaped.
expect "argument beyond ASCII" 2 "" $'dmflags: invalid value \'4095\\u{A0}\u00e9\': not a number\r\n' \
  dmflags $'4095\u00a0\u00e9'
expect "invisible character escaped" 2 "" $'dmflags: invalid value \'40\\u{200B}95\': not a number\r\n' \
  dmflags $'40\u200b95'

# ---- Where Windows differs, --help says so.
dmflags --help >"$work/help" 2>&1 || fail "--help failed"
has "--help" "$work/help" $'On Windows, output lines end in CR LF; input lines may end in LF or CR LF.\r\n'
has "--help" "$work/help" $'file private with:  icacls FILE /inheritance:r /grant:r %USERNAME%:R\r\n'
echo "ok: --help"

# ---- The password and the real server.
password="exe-$RANDOM$RANDOM$RANDOM"
(umask 077 && printf '%s\r\n' "$password" >"$work/rcon")

expect "password that the server can never match" 2 "" \
  $'dmflags: cannot take the password from DMFLAGS_RCON_PASSWORD: the password in it cannot be used: it holds \'%\', which the server reads as \'.\', so the server can never match it\r\n' \
  env DMFLAGS_RCON_PASSWORD="100%" "$repo/scripts/wine-run.sh" "$exe" --apply 127.0.0.1:1 --on no-armor
expect "no password at all" 2 "" \
  $'dmflags: --apply needs the server\'s rcon password: give --password-file FILE or set DMFLAGS_RCON_PASSWORD\r\n' \
  env -u DMFLAGS_RCON_PASSWORD "$repo/scripts/wine-run.sh" "$exe" --apply 127.0.0.1:1 --on no-armor
chmod 644 "$work/rcon"
expect "password file that Everyone may read" 2 "" \
  "dmflags: cannot take the password from '$work/rcon': its access control list lets Everyone read it; make it private with icacls FILE /inheritance:r /grant:r %USERNAME%:R"$'\r\n' \
  dmflags --apply 127.0.0.1:1 --on no-armor --password-file "$work/rcon"
chmod 600 "$work/rcon"

start_server "$work" "$password"
server=127.0.0.1:$port
answered=0
for _ in $(seq 30); do
  if dmflags --query "$server" --timeout 0.5 -q >/dev/null 2>&1; then
    answered=1
    break
  fi
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended before it answered"
done
((answered)) || fail "the server at $server did not answer within 30 queries"

dmflags --query "$server" -q >"$work/out" 2>"$work/err" || fail "query: $(cat "$work/err")"
cmp -s "$work/out" <(printf 'set dmflags 2111\r\n') || fail "query: $(od -c "$work/out")"
echo "ok: query"

dmflags --query "$server" >"$work/out" 2>"$work/err" || fail "query report: $(cat "$work/err")"
has "query report" "$work/out" $'dmflags: 4095\r\n'
has "query report" "$work/out" $'dropped: 1984 (bits 6, 7, 8, 9, 10 belong to no flag)\r\n'
echo "ok: query report"

env DMFLAGS_RCON_PASSWORD="$password" "$repo/scripts/wine-run.sh" "$exe" --apply "$server" --on "Infinite Ammo" \
  >"$work/out" 2>"$work/err" || fail "apply with DMFLAGS_RCON_PASSWORD: $(cat "$work/out" "$work/err")"
has "apply with DMFLAGS_RCON_PASSWORD" "$work/out" $'set dmflags 20479\r\n'
has "apply with DMFLAGS_RCON_PASSWORD" "$work/out" $'the server now holds 20479\r\n'
echo "ok: apply with DMFLAGS_RCON_PASSWORD"

env -u DMFLAGS_RCON_PASSWORD "$repo/scripts/wine-run.sh" "$exe" --apply "$server" 1 --password-file "$work/rcon" \
  >"$work/out" 2>"$work/err" || fail "apply with a private password file: $(cat "$work/out" "$work/err")"
has "apply with a private password file" "$work/out" $'the server now holds 1985\r\n'
echo "ok: apply with a private password file (CR LF after the password)"

env DMFLAGS_RCON_PASSWORD="not-$password" "$repo/scripts/wine-run.sh" "$exe" --apply "$server" --on no-armor \
  >"$work/out" 2>"$work/err"
status=$?
[[ $status == 5 ]] || fail "wrong password: exit status $status, expected 5"
has "wrong password" "$work/err" $'refused the password: \'Bad rconpassword.\'; the server holds 1985\r\n'
echo "ok: wrong password"

# Once the server has ended, nothing listens on its port and the system says so at once: well
# before the first of three waits of 5 s would end.
stop_server
start=$(date +%s%N)
expect "closed port" 3 "" "dmflags: no answer from $server: port unreachable: nothing listens there"$'\r\n' \
  dmflags --query "$server" --timeout 5 --protocol getstatus
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
((elapsed_ms < 5000)) || fail "closed port: took $elapsed_ms ms, longer than one wait for an answer"
echo "ok: closed port answered after $elapsed_ms ms (Wine's start included)"
expect "closed port over IPv6" 3 "" "dmflags: no answer from [::1]:$port: port unreachable: nothing listens there"$'\r\n' \
  dmflags --query "[::1]:$port" --timeout 5 --protocol getstatus
echo "dmflags.exe test passed"
