# shellcheck shell=bash
# Debian's openarena-server for the tests that talk to a real game server, sourced by
# live_server_test.sh and windows_exe_test.sh. The server runs on 127.0.0.1 only, as a LAN
# server (dedicated 1) that never announces itself to a master server, with HOME in the test's
# own folder. Every wait is bounded, and the server is ended by its PID.
#   start_server WORK PASSWORD   starts it with dmflags 4095 and the rcon password; sets
#                                server_pid and port, or calls the test's fail
#   stop_server                  ends it (nothing when it is not running)
server_program=/usr/games/openarena-server
server_pid=

start_server() {
  local work=$1 password=$2 asked_port
  if [[ ! -x $server_program ]]; then
    fail "$server_program not found (Debian package openarena-server; scripts/deps.sh test installs it)"
  fi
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
}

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
