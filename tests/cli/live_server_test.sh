#!/usr/bin/env bash
# Runs dmflags against a real dedicated game server: Debian's openarena-server, started on
# 127.0.0.1 with a private HOME in a temporary folder, a free port, dmflags 4095 and an rcon
# password, and Debian's qstat (quakestat) as a second, independent reader of the server's
# rules. After every change both readers must agree. Nothing leaves the loopback address: the
# server runs as a LAN server (dedicated 1), which never announces itself to a master server.
# Every wait is bounded; the server is ended by its PID, and the folder removed, on every exit.
#   tests/cli/live_server_test.sh DMFLAGS_EXECUTABLE
set -euo pipefail

dmflags=${1:?usage: live_server_test.sh DMFLAGS_EXECUTABLE}
server_program=/usr/games/openarena-server
if [[ ! -x $server_program ]]; then
  echo "live_server_test: $server_program not found (Debian package openarena-server;" \
    "scripts/deps.sh test installs it)" >&2
  exit 1
fi
if ! command -v quakestat >/dev/null; then
  echo "live_server_test: quakestat not found (Debian package qstat; scripts/deps.sh test installs it)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dmflags-live.XXXXXX")
server_pid=

stop_server() {
  [[ -n $server_pid ]] || return 0
  kill "$server_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "live_server_test: $*" >&2
  if [[ -f $work/server.log ]]; then
    echo "--- last lines of the server's log:" >&2
    tail -n 30 "$work/server.log" >&2
  fi
  exit 1
}

# The test's own password: random, and only ever on this machine's loopback address.
password="live-$RANDOM$RANDOM$RANDOM"
(umask 077 && printf '%s\n' "$password" >"$work/rcon")

# The engine moves on to the next free port by itself when the one asked for is busy, so the
# port it really opened is read from its log.
asked_port=$((20000 + RANDOM % 30000))
# The wrapper starts the engine with exec, so $! is the server itself.
HOME=$work "$server_program" \
  +set dedicated 1 +set net_enabled 1 +set net_ip 127.0.0.1 +set net_port "$asked_port" \
  +set sv_master1 127.0.0.1 +set sv_master2 127.0.0.1 +set sv_master3 127.0.0.1 \
  +set dmflags 4095 +set rconpassword "$password" +map oa_dm1 \
  </dev/null >"$work/server.log" 2>&1 &
server_pid=$!

port=
for _ in $(seq 200); do
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended during start-up"
  port=$(sed -n 's/^Opening IP socket: 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || fail "the server opened no socket within 20 s"
server=127.0.0.1:$port

answered=0
for _ in $(seq 30); do
  if "$dmflags" --query "$server" --timeout 0.5 -q >/dev/null 2>&1; then
    answered=1
    break
  fi
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended before it answered"
done
((answered)) || fail "the server at $server did not answer within 30 queries"
echo "server answers at $server"

# run NAME EXPECTED_STATUS COMMAND...: runs a command, keeps its output in $out and $err, and
# checks its exit status and that the password shows in neither.
run() {
  local name=$1 expected=$2
  shift 2
  local status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  if [[ $status != "$expected" ]]; then
    fail "$name: exit status $status, expected $expected; output: $out; errors: $err"
  fi
  if [[ $out == *"$password"* || $err == *"$password"* ]]; then
    fail "$name: the password shows in the output"
  fi
  echo "ok: $name"
}

has() {
  local name=$1 text=$2 piece=$3
  [[ $text == *"$piece"* ]] || fail "$name: no '$piece' in: $text"
}

# dmflags as both programs read it now: the line "dmflags: N" of a query, and the rule
# "dmflags=N" that quakestat prints.
same_reading() {
  local name=$1 expected=$2 ours theirs
  ours=$("$dmflags" --query "$server" | sed -n 's/^dmflags: //p') || true
  # The engine answers each address only so many status requests a second, and --apply asks
  # three times; quakestat is given a few bounded tries, a second apart.
  theirs=
  for _ in 1 2 3 4 5; do
    theirs=$(quakestat -q3s "$server" -R | grep -oE '(^|[,[:space:]])dmflags=[^,[:space:]]*' | head -n 1 |
      sed 's/.*dmflags=//') || true
    [[ -n $theirs ]] && break
    sleep 1
  done
  [[ $ours == "$expected" ]] || fail "$name: dmflags --query reads '$ours', expected $expected"
  [[ $theirs == "$expected" ]] || fail "$name: quakestat reads '$theirs', expected $expected"
  echo "ok: $name: dmflags and quakestat both read $expected"
}

run "query" 0 "$dmflags" --query "$server"
has "query" "$out" "dmflags: 4095"
has "query" "$out" "set dmflags 2111"
has "query" "$out" "dropped: 1984 (bits 6, 7, 8, 9, 10 belong to no flag)"
typed=$("$dmflags" 4095)
[[ $(sed -n '/^dmflags: /,$p' <<<"$out" | tail -n +2) == "$typed" ]] ||
  fail "query: the report differs from the report of a typed 4095: $out"
same_reading "start" 4095

run "apply --on" 0 env DMFLAGS_RCON_PASSWORD="$password" "$dmflags" --apply "$server" --on "Infinite Ammo"
has "apply --on" "$out" "set dmflags 20479"
has "apply --on" "$out" "kept: 1984 (bits 6, 7, 8, 9, 10 belong to no flag; the server has them)"
has "apply --on" "$out" "the server now holds 20479"
same_reading "after apply --on" 20479

run "apply VALUE from a password file" 0 env -u DMFLAGS_RCON_PASSWORD \
  "$dmflags" --apply "$server" 1 --password-file "$work/rcon"
has "apply VALUE" "$out" "the server now holds 1985"
same_reading "after apply VALUE" 1985

run "apply --drop-unknown" 0 "$dmflags" --apply "$server" --drop-unknown --on no-armor --password-file "$work/rcon"
has "apply --drop-unknown" "$out" "dropped: 1984 (bits 6, 7, 8, 9, 10 belong to no flag)"
has "apply --drop-unknown" "$out" "the server now holds 2049"
same_reading "after apply --drop-unknown" 2049

run "wrong password" 5 env DMFLAGS_RCON_PASSWORD="not-$password" "$dmflags" --apply "$server" --on "Infinite Ammo"
has "wrong password" "$err" "refused the password: 'Bad rconpassword.'; the server holds 2049"
same_reading "after the wrong password" 2049

chmod 644 "$work/rcon"
run "password file readable by others" 2 "$dmflags" --apply "$server" --on "Infinite Ammo" --password-file "$work/rcon"
has "password file readable by others" "$err" "(mode 0644)"
same_reading "after the refused password file" 2049

# Once the server has ended, nothing listens on its port: three tries of 0.5 s, then exit 3.
stop_server
start=$(date +%s%N)
run "closed port" 3 "$dmflags" --query "$server" --timeout 0.5
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
has "closed port" "$err" "no answer from $server after 3 tries of 0.5 s each"
((elapsed_ms >= 1450 && elapsed_ms <= 4000)) || fail "closed port: took $elapsed_ms ms, expected about 1500"
echo "ok: closed port answered with exit 3 after $elapsed_ms ms"
echo "live server test passed"
