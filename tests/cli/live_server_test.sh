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
if ! command -v python3 >/dev/null; then
  echo "live_server_test: python3 not found (scripts/deps.sh test installs it)" >&2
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
  if [[ -n ${proxy_pid:-} ]]; then
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
  fi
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

# A password the server can never match is refused before anything is sent.
before_log=$(grep -c '^Rcon from' "$work/server.log" || true)
run "password with a percent sign" 2 env DMFLAGS_RCON_PASSWORD="100%$password" "$dmflags" --apply "$server" \
  --on "Infinite Ammo"
has "password with a percent sign" "$err" "it holds '%', which the server reads as '.'"
run "password with a comment" 2 env DMFLAGS_RCON_PASSWORD="$password//x" "$dmflags" --apply "$server" --on "Infinite Ammo"
has "password with a comment" "$err" "it holds '//', where the server's console parser ends the word"
[[ $(grep -c '^Rcon from' "$work/server.log" || true) == "$before_log" ]] || fail "a refused password reached the server"
same_reading "after the refused passwords" 2049

# A proxy on 127.0.0.1 between dmflags and the server, for what the server itself will not do:
# "junk" answers every getstatus first with a status reply of its own without the challenge, as
# a spoofed datagram would; "race" plays another admin who sets dmflags 1 with the server's
# password just after the server answered the first status request. It ends by itself after
# 30 s and is ended by its PID before that.
cat >"$work/proxy.py" <<'PY'
import os, select, socket, sys, time
mode, port_file, server_port, password = sys.argv[1:5]
server = ("127.0.0.1", int(server_port))
oob = b"\xff\xff\xff\xff"
front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
front.bind(("127.0.0.1", 0))
back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
back.connect(server)
admin = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
admin.connect(server)
admin.settimeout(2)
with open(port_file + ".new", "w") as f:
    f.write(str(front.getsockname()[1]))
os.rename(port_file + ".new", port_file)
client = None
answers = 0
end = time.monotonic() + 30
while time.monotonic() < end:
    ready, _, _ = select.select([front, back], [], [], 0.2)
    if front in ready:
        data, client = front.recvfrom(65536)
        if mode == "junk" and data.startswith(oob + b"getstatus"):
            front.sendto(oob + b"statusResponse\n\\dmflags\\7\n", client)
        back.send(data)
    if back in ready:
        data = back.recv(65536)
        if data.startswith(oob + b"statusResponse"):
            answers += 1
            if mode == "race" and answers == 1:
                # The engine drops requests beyond a few a second from one address without a
                # word, so the admin's command is sent until the server answers it.
                for _ in range(5):
                    time.sleep(0.5)
                    admin.send(oob + b"rcon " + password.encode() + b" set dmflags 1")
                    try:
                        if admin.recv(65536).startswith(oob + b"print"):
                            break
                    except socket.timeout:
                        pass
        if client is not None:
            front.sendto(data, client)
PY
proxy_pid=
start_proxy() {
  rm -f "$work/proxy.port"
  python3 "$work/proxy.py" "$1" "$work/proxy.port" "$port" "$password" &
  proxy_pid=$!
  for _ in $(seq 50); do
    [[ -s $work/proxy.port ]] && break
    sleep 0.1
  done
  [[ -s $work/proxy.port ]] || fail "the proxy did not start"
  proxy=127.0.0.1:$(cat "$work/proxy.port")
}
stop_proxy() {
  kill "$proxy_pid" 2>/dev/null || true
  wait "$proxy_pid" 2>/dev/null || true
  proxy_pid=
}

start_proxy junk
run "spoofed reply passed over" 0 "$dmflags" --query "$proxy" --protocol getstatus
has "spoofed reply passed over" "$out" "dmflags: 2049"
stop_proxy

start_proxy race
# The proxy holds the first answer back until the admin's change is in; the longer timeout
# gives dmflags the time to wait for it.
run "value changed while applying" 6 env DMFLAGS_RCON_PASSWORD="$password" "$dmflags" --apply "$proxy" \
  --on "Infinite Ammo" --timeout 4
has "value changed while applying" "$err" "the server's value changed from 2049 to 1 while applying; nothing was sent"
stop_proxy
same_reading "after the change by another admin" 1

# Once the server has ended, nothing listens on its port, and the system says so at once.
stop_server
start=$(date +%s%N)
run "closed port" 3 "$dmflags" --query "$server"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
has "closed port" "$err" "no answer from $server: port unreachable: nothing listens there"
((elapsed_ms < 2000)) || fail "closed port: took $elapsed_ms ms, expected well under 2000"
echo "ok: closed port answered with exit 3 after $elapsed_ms ms"
echo "live server test passed"
