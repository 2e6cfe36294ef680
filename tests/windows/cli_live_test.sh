#!/usr/bin/env bash
# dmflags.exe under Wine against a real dedicated game server: Debian's openarena-server on
# 127.0.0.1 (a LAN server, which never announces itself), a free port, dmflags 4095 and an rcon
# password; Debian's qstat (quakestat) reads the server's rules as a second reader. The query
# and the apply modes go through Winsock, the password comes from the environment or from a
# file whose access list Wine takes from its mode. Every wait is bounded; the server is ended by
# its PID and the Wine prefix and the folder are removed on every exit.
#   cli_live_test.sh DMFLAGS.exe
set -euo pipefail
exe=${1:?usage: cli_live_test.sh DMFLAGS.exe}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/cli/game_server.sh
source "$here/../cli/game_server.sh"
skip() {
  echo "SKIP: cli_live_test: $1 not found (Debian package $2; scripts/deps.sh test installs it)"
  exit 77
}
[[ -x $server_program ]] || skip "$server_program" openarena-server
command -v quakestat >/dev/null || skip quakestat qstat
# shellcheck source=scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/dmflags-wine-live.XXXXXX")
root=
cleanup() {
  stop_server
  [[ -n $root ]] && wine_prefix_end "$root"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "cli_live_test: $*" >&2
  [[ -f $work/server.log ]] && tail -n 20 "$work/server.log" >&2
  exit 1
}

root=$(wine_prefix_make)
# dmflags.exe with the environment of run_env (NAME=value...) added.
run_env=()
dm() { env "${run_env[@]}" WINEPREFIX="$root/prefix" TMPDIR="$root/tmp" "$VARNOK_WINE" "$exe" "$@"; }

password="live-$RANDOM$RANDOM$RANDOM"
(umask 077 && printf '%s\r\n' "$password" >"$work/rcon")
rcon=$(WINEPREFIX=$root/prefix TMPDIR=$root/tmp "$VARNOK_WINE" winepath -w "$work/rcon" | tr -d '\r')

start_server "$work" "$password"
server=127.0.0.1:$port
for _ in $(seq 30); do
  dm --query "$server" --timeout 0.5 -q >/dev/null 2>&1 && break
  sleep 0.5
done

# run NAME EXPECTED_STATUS ARGUMENT...: dmflags.exe with the arguments; keeps its output with
# the CRLF line ends checked and taken away in $out and $err.
run() {
  local name=$1 expected=$2
  shift 2
  local status=0
  dm "$@" >"$work/out" 2>"$work/err" || status=$?
  for stream in out err; do
    perl -ne 'exit 1 if /\n\z/ && !/\r\n\z/' "$work/$stream" || fail "$name: a line of standard $stream does not end in CRLF"
  done
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  [[ $status == "$expected" ]] || fail "$name: exit status $status, expected $expected; output: $out; errors: $err"
  [[ $out != *"$password"* && $err != *"$password"* ]] || fail "$name: the password shows in the output"
  echo "ok: $name"
}
has() { [[ $2 == *"$3"* ]] || fail "$1: no '$3' in: $2"; }
same_reading() {
  local name=$1 expected=$2 ours theirs=
  ours=$(dm --query "$server" | tr -d '\r' | sed -n 's/^dmflags: //p') || true
  for _ in 1 2 3 4 5; do
    theirs=$(quakestat -q3s "$server" -R | grep -oE '(^|[,[:space:]])dmflags=[^,[:space:]]*' | head -n 1 |
      sed 's/.*dmflags=//') || true
    [[ -n $theirs ]] && break
    sleep 1
  done
  [[ $ours == "$expected" ]] || fail "$name: dmflags.exe --query reads '$ours', expected $expected"
  [[ $theirs == "$expected" ]] || fail "$name: quakestat reads '$theirs', expected $expected"
  echo "ok: $name: dmflags.exe and quakestat both read $expected"
}

run "query over IPv4" 0 --query "$server"
has "query" "$out" "dmflags: 4095"
has "query" "$out" "set dmflags 2111"
same_reading "start" 4095

run_env=(DMFLAGS_RCON_PASSWORD="$password")
run "apply, the password from the environment" 0 --apply "$server" --on "Infinite Ammo"
has "apply --on" "$out" "set dmflags 20479"
has "apply --on" "$out" "the server now holds 20479"
run_env=()
same_reading "after apply --on" 20479

run "apply, the password from a private file" 0 --apply "$server" 1 --password-file "$rcon"
has "apply VALUE" "$out" "the server now holds 1985"
same_reading "after apply VALUE" 1985

run_env=(DMFLAGS_RCON_PASSWORD="not-$password")
run "wrong password" 5 --apply "$server" --on "Infinite Ammo"
has "wrong password" "$err" "refused the password"
run_env=()
same_reading "after the wrong password" 1985

# Wine gives a file that others may read (mode 644) an access list that lets Everyone read it.
chmod 644 "$work/rcon"
run "password file that Everyone may read" 2 --apply "$server" --on "Infinite Ammo" --password-file "$rcon"
has "password file that Everyone may read" "$err" "Everyone"
same_reading "after the refused password file" 1985

# The server listens on IPv4 only: over IPv6 the port is closed, which Winsock reports at once.
run "query over IPv6, nothing listening" 3 --query "[::1]:$port" --timeout 0.5
has "query over IPv6" "$err" "no answer from [::1]:$port"
has "query over IPv6" "$err" "nothing listens there"
echo "dmflags.exe talks to the real server as dmflags does"
