#!/usr/bin/env bash
# The Windows program as a user runs it under Wine, on a private X server with openbox (run it
# through tests/support/session.sh x11 --wm openbox --screen 1280x800), in a private Wine prefix
# of this test. Values are read back from the running window the way a user copies them (Tab,
# Ctrl+C) through the clipboard that Wine shares with X.
#   window_test.sh PROGRAM.exe MAIL_HANDLER.exe CONTACT_ADDRESS [SCREENSHOT_FOLDER]
set -u
program=$1 handler=$2 address=$3 shots=${4:-$SESSION_WORK}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"
work=$SESSION_WORK
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root=$(wine_prefix_make) || exit 1
trap 'wine_prefix_end "$root"' EXIT
export WINEPREFIX=$root/prefix TMPDIR=$root/tmp
wine=$VARNOK_WINE
reg() { "$wine" reg "$@" >/dev/null 2>&1; }
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Starts the program with the given arguments and waits for its window: sets $pid and $id.
start() {
  "$wine" "$program" "$@" >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  id=
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name '^Varnok dmflags$' 2>/dev/null | head -n 1)
    [[ -n $id ]] && break
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [[ -n $id ]] || return 1
  xdotool windowactivate --sync "$id" 2>/dev/null
  sleep 0.3
}

# The text of the next field in the tab order, copied with Ctrl+C; a field whose text is empty
# copies nothing and leaves the marker on the clipboard.
next_field() {
  printf '%s' '<nothing copied>' | xclip -selection clipboard -loops 1 -i 2>/dev/null &
  local keeper=$!
  sleep 0.2
  xdotool key --clearmodifiers Tab ctrl+c
  sleep 0.4
  timeout 5 xclip -selection clipboard -o 2>/dev/null | tr -d '\r'
  kill "$keeper" 2>/dev/null
  wait "$keeper" 2>/dev/null
}

# Puts text on the clipboard for a paste; the keeper serves it until it is ended.
offer() {
  printf '%s' "$1" | xclip -selection clipboard -i 2>/dev/null &
  offer_pid=$!
  sleep 0.3
}
end_offer() { kill "$offer_pid" 2>/dev/null; wait "$offer_pid" 2>/dev/null; }

# Closes the window with Alt+F4 and checks that the program ends with exit code 0.
close_and_check() {
  local what=$1
  xdotool windowactivate --sync "$id" 2>/dev/null
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "$what: the program did not end after Alt+F4"
  fi
  wait "$pid"
  local rc=$?
  [[ $rc -eq 0 ]] || fail "$what: exit code $rc after Alt+F4; stderr: $(cat "$work/err.log")"
}

none='<nothing copied>'

# ---- The start value, read back; Alt+F4 ends with 0
check_start() {
  local label=$1 value=$2 command=$3
  shift 3
  if ! start "$@"; then
    fail "$label: the window did not appear; stderr: $(cat "$work/err.log")"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  local shownValue shownCommand
  shownValue=$(next_field)
  shownCommand=$(next_field)
  [[ $shownValue == "$value" ]] || fail "$label: value field '$shownValue', not '$value'"
  [[ $shownCommand == "$command" ]] || fail "$label: command field '$shownCommand', not '$command'"
  echo "$label: value '$shownValue', command '$shownCommand'"
  close_and_check "$label"
}
check_start "starting value" 4095 "set dmflags 2111" 4095
check_start "no argument" 0 "$none"
check_start "quotes around a value" 7 "set dmflags 7" '"7"'

# ---- Placement, typing, paste refusal and the context menu in one window
if start 4095; then
  # Wine's frame for WS_OVERLAPPEDWINDOW at 96 dpi is 8 pixels at the sides and the bottom and
  # 27 at the top, so the outer window is 213 by 283; centred on the 1280x800 desktop it is at
  # 533,258, and its client area at 541,285.
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
    /^ *Width:/ {print "W=" $2} /^ *Height:/ {print "H=" $2}')"
  [[ "${W}x${H}" == 197x248 ]] || fail "client area is ${W}x${H}, not 197x248"
  [[ "$X,$Y" == 541,285 ]] || fail "client area at $X,$Y, not 541,285"
  echo "placement: client area ${W}x${H} at $X,$Y"

  # Focus is in the list; Tab goes to the value field with its text selected.
  xdotool key --clearmodifiers Tab
  xdotool type --delay 60 "x12y"
  sleep 0.2
  command=$(next_field)
  [[ $command == "set dmflags 12" ]] || fail "typing x12y: command field '$command', not 'set dmflags 12'"
  xdotool key --clearmodifiers shift+Tab shift+Tab
  xdotool key --clearmodifiers ctrl+a
  offer 12345678901
  xdotool key --clearmodifiers ctrl+v
  end_offer
  sleep 0.2
  command=$(next_field)
  [[ $command == "set dmflags 12" ]] || fail "a paste of 11 digits was not refused whole: '$command'"
  xdotool key --clearmodifiers shift+Tab shift+Tab ctrl+a
  offer 4096
  xdotool key --clearmodifiers shift+Insert
  end_offer
  sleep 0.2
  command=$(next_field)
  [[ $command == "set dmflags 4096" ]] || fail "a paste of 4096 (Shift+Insert) gave '$command'"
  echo "typing and paste: x12y gives 12, 11 digits refused, 4096 pasted"

  # The list's context menu from the keyboard: S chooses Select All; Esc closes it unchosen.
  xdotool key --clearmodifiers Tab
  sleep 0.2
  xdotool key --clearmodifiers shift+F10
  sleep 0.5
  import -window root "$work/menu.png"
  xdotool key --clearmodifiers s
  sleep 0.3
  xdotool key --clearmodifiers Tab
  value=$(next_field)
  [[ $value == "set dmflags 1984575" ]] || fail "Select All from the menu: command field '$value'"
  xdotool key --clearmodifiers Tab Tab
  xdotool key --clearmodifiers shift+F10
  sleep 0.4
  xdotool key --clearmodifiers Escape
  sleep 0.2
  xdotool key --clearmodifiers Tab
  value=$(next_field)
  [[ $value == "set dmflags 1984575" ]] || fail "Esc on the menu changed the command field: '$value'"
  echo "context menu: Select All gives 1984575, Esc changes nothing"
  close_and_check "the one window"
else
  fail "placement: the window did not appear; stderr: $(cat "$work/err.log")"
fi

# ---- The mail link through Wine's shell
click_link() { # clicks Label1, at 88,23 in the top strip
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}')"
  xdotool mousemove --sync $((X + 110)) $((Y + 29)) click 1
}
log=$work/mail.log
export VARNOK_MAIL_LOG
VARNOK_MAIL_LOG=$(winpath "$log")
reg add 'HKCU\Software\Classes\mailto\shell\open\command' /ve /d "\"$(winpath "$handler")\" \"%1\"" /f
if start 5; then
  click_link
  for _ in $(seq 50); do [[ -s $log ]] && break; sleep 0.1; done
  mail=$(tr -d '\r' <"$log" 2>/dev/null)
  [[ $mail == *"\"mailto:$address\""* ]] || fail "the mail program got '$mail', not mailto:$address"
  echo "mail link: the registered handler got $mail"
  close_and_check "mail link"
else
  fail "mail link: the window did not appear"
fi

reg delete 'HKCU\Software\Classes\mailto' /f
reg delete 'HKLM\Software\Classes\mailto' /f
rm -f "$log"
if start 5; then
  click_link
  box=
  for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Varnok dmflags$' 2>/dev/null | grep -vx "$id" | head -n 1)
    [[ -n $box ]] && break
    sleep 0.1
  done
  if [[ -n $box ]]; then
    # A message box copies its caption and text with Ctrl+C.
    printf '%s' '<nothing copied>' | xclip -selection clipboard -loops 1 -i 2>/dev/null &
    keeper=$!
    sleep 0.2
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --clearmodifiers ctrl+c
    sleep 0.4
    text=$(timeout 5 xclip -selection clipboard -o 2>/dev/null | tr -d '\r')
    kill "$keeper" 2>/dev/null
    wait "$keeper" 2>/dev/null
    import -window root "$work/mail-failure.png"
    [[ $text == *"Error: Can't open mail program"* ]] || fail "the failure box says '$text'"
    echo "mail link without a handler: the box says $(grep -F "Error" <<<"$text")"
    xdotool key --clearmodifiers Return
    sleep 0.3
  else
    fail "no failure box appeared without a mail program"
  fi
  [[ ! -s $log ]] || fail "a mail program ran although none was registered"
  close_and_check "mail failure"
else
  fail "mail failure: the window did not appear"
fi

# ---- A failed start ends with 1: no display to open the window on
DISPLAY='' "$wine" "$program" 5 >/dev/null 2>&1
rc=$?
[[ $rc -eq 1 ]] || fail "a start without a display ended with $rc, not 1"
echo "failed start: exit code $rc"

# ---- Screenshots at 96 and 144 dpi
for dpi in 96 144; do
  reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
  wineserver -w
  if start 4095; then
    sleep 0.5
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
      /^ *Width:/ {print "W=" $2} /^ *Height:/ {print "H=" $2}')"
    import -window root -crop "${W}x${H}+$X+$Y" +repage "$shots/window-${dpi}dpi.png"
    echo "screenshot at $dpi dpi: client area ${W}x${H} at $X,$Y, $shots/window-${dpi}dpi.png"
    case $dpi in
      96) [[ "${W}x${H}" == 197x248 ]] || fail "at 96 dpi the client area is ${W}x${H}" ;;
      144) [[ "${W}x${H}" == 296x372 ]] || fail "at 144 dpi the client area is ${W}x${H}, not 296x372" ;;
    esac
    close_and_check "screenshot at $dpi dpi"
  else
    fail "screenshot at $dpi dpi: the window did not appear"
  fi
done

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all window checks under Wine passed"
