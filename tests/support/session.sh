#!/usr/bin/env bash
# Runs one command inside a private desktop session and ends the session by the PIDs it
# started, whatever the command did. Nothing is left behind: the session's scratch folder,
# its runtime folder and its home are removed afterwards.
#
#   tests/support/session.sh x11 [--wm none|openbox|metacity] [--screen WxH] -- COMMAND...
#   tests/support/session.sh wayland [--screen WxH] -- COMMAND...
#
# x11      a private Xvfb that picks a free display number itself (-displayfd), optionally
#          with a window manager that is running before COMMAND starts
# wayland  weston on its headless backend, drawing with pixman so screenshots work
#
# COMMAND sees DISPLAY (x11) or WAYLAND_DISPLAY (wayland), a private XDG_RUNTIME_DIR, a
# private HOME, SESSION_WORK (a scratch folder for its own files) and SESSION_LOG (the
# server's and the window manager's output). QT_QPA_PLATFORM is unset, so Qt picks the
# platform of the session. The exit status is COMMAND's, or 125 when the session could not
# be started.
set -euo pipefail

kind=${1:-}
shift || true
wm=none
screen=1280x800
while (($#)); do
  case $1 in
    --wm) wm=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "session.sh: unknown option $1" >&2; exit 125 ;;
  esac
done
(($#)) || { echo "session.sh: no command given" >&2; exit 125; }

root=$(mktemp -d "${TMPDIR:-/tmp}/varnok-session.XXXXXX") || exit 125
mkdir -m 700 "$root/runtime" "$root/home" "$root/work"
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

give_up() {
  echo "session.sh: $*" >&2
  [[ -s $root/server.log ]] && sed 's/^/  | /' "$root/server.log" >&2
  exit 125
}

export XDG_RUNTIME_DIR=$root/runtime HOME=$root/home SESSION_WORK=$root/work SESSION_LOG=$root/server.log
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS

case $kind in
  x11)
    command -v Xvfb >/dev/null || give_up "Xvfb is not installed"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${screen}x24" 3>"$root/display" >"$root/server.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
      [[ -s $root/display ]] && break
      kill -0 "${pids[0]}" 2>/dev/null || give_up "Xvfb ended at start"
      sleep 0.05
    done
    [[ -s $root/display ]] || give_up "Xvfb did not start within 10 s"
    DISPLAY=:$(tr -dc 0-9 <"$root/display")
    export DISPLAY
    case $wm in
      none) ;;
      openbox | metacity)
        command -v "$wm" >/dev/null || give_up "$wm is not installed"
        if [[ $wm == openbox ]]; then
          openbox --sm-disable >>"$root/server.log" 2>&1 &
        else
          metacity --replace >>"$root/server.log" 2>&1 &
        fi
        pids+=($!)
        # The window manager is up once it has set its check window on the root window.
        for _ in $(seq 200); do
          xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
          kill -0 "${pids[1]}" 2>/dev/null || give_up "$wm ended at start"
          sleep 0.05
        done
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || give_up "$wm did not start"
        ;;
      *) give_up "unknown window manager $wm" ;;
    esac
    ;;
  wayland)
    command -v weston >/dev/null || give_up "weston is not installed"
    width=${screen%x*} height=${screen#*x}
    weston --backend=headless-backend.so --use-pixman --no-config --idle-time=0 --debug \
      --socket=wayland-test --width="$width" --height="$height" >"$root/server.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
      [[ -S $XDG_RUNTIME_DIR/wayland-test ]] && grep -q 'weston-desktop-shell' "$root/server.log" && break
      kill -0 "${pids[0]}" 2>/dev/null || give_up "weston ended at start"
      sleep 0.05
    done
    [[ -S $XDG_RUNTIME_DIR/wayland-test ]] || give_up "weston did not start within 10 s"
    export WAYLAND_DISPLAY=wayland-test
    ;;
  *) give_up "the first argument is x11 or wayland, not '$kind'" ;;
esac

"$@"
