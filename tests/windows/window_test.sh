#!/usr/bin/env bash
# The Windows program as a user runs it under Wine, on a private X server with openbox (run it
# through tests/support/session.sh x11 --wm openbox --screen 1280x800), in a private Wine prefix
# of this test. Values are read back from the running window the way a user copies them (Tab,
# Ctrl+C) through the clipboard that Wine shares with X.
#   window_test.sh PROGRAM.exe MAIL_HANDLER.exe BOX_TEXT.exe CONTACT_ADDRESS [SCREENSHOT_FOLDER]
set -u
program=$1 handler=$2 box_text=$3 address=$4 shots=${5:-$SESSION_WORK}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"
work=$SESSION_WORK
mkdir -p "$shots"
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

# ---- Placement, typing and the context menu in one window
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
  echo "typing: x12y gives 12"

  # The list's context menu from the keyboard: S chooses Select All; Esc closes it unchosen.
  # From the command field, Tab goes back to the list.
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
  xdotool key --clearmodifiers Tab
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

# ---- Pastes into the value field, each in a window of its own: Tab selects the field's text,
# which a paste replaces; one that the limit of 10 would cut is refused whole.
check_paste() {
  local label=$1 text=$2 command=$3
  if ! start 5; then
    fail "$label: the window did not appear"
    return
  fi
  xdotool key --clearmodifiers Tab
  offer "$text"
  xdotool key --clearmodifiers ctrl+v
  sleep 0.3
  end_offer
  local shown
  shown=$(next_field)
  [[ $shown == "$command" ]] || fail "$label: command field '$shown', not '$command'"
  echo "$label: command field '$shown'"
  close_and_check "$label"
}
check_paste "a paste of 2111" 2111 "set dmflags 2111"
check_paste "a paste of 11 digits" 12345678901 "set dmflags 5"
check_paste "a paste of 10 digits" 1234567890 "set dmflags 1441810"

# ---- The mail link through Wine's shell
click_link() { # clicks Label1, at 88,23 in the top strip
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}')"
  xdotool mousemove --sync $((X + 110)) $((Y + 29)) click 1
}
log=$work/mail.log
export VARNOK_MAIL_LOG
VARNOK_MAIL_LOG=$(winpath "$log")
# Wine's classes are those of HKLM\Software\Classes; a new prefix opens mailto: links with
# winebrowser there, which the test's mail program replaces.
reg add 'HKLM\Software\Classes\mailto\shell\open\command' /ve /d "\"$(winpath "$handler")\" \"%1\"" /f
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

reg delete 'HKLM\Software\Classes\mailto' /f
rm -f "$log"
if start 5; then
  click_link
  box=
  for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Varnok dmflags$' 2>/dev/null | grep -vx "$id" | head -n 1)
    [[ -n $box ]] && break
    # The only box is the program's own: the shell must not add one of its own.
    if [[ -n $(xdotool search --onlyvisible --name '^Error$' 2>/dev/null) ]]; then
      fail "the shell showed a box of its own for the failed mail link"
      xdotool key --clearmodifiers Return
    fi
    sleep 0.1
  done
  if [[ -n $box ]]; then
    text=$("$wine" "$box_text" "Varnok dmflags" 2>/dev/null | tr -d '\r')
    import -window root "$shots/mail-failure.png"
    [[ $text == $'OK\nError: Can\'t open mail program' || $text == $'Error: Can\'t open mail program\nOK' ]] ||
      fail "the failure box holds '$text'"
    echo "mail link without a handler: the box captioned Varnok dmflags holds: ${text//$'\n'/ | }"
    xdotool windowactivate --sync "$box" 2>/dev/null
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

# ---- Screenshots at 96 and 144 dpi. At 144 dpi the form font's line height is 20, so every
# size, the client area's among them, is scaled by 20/13: 197x248 becomes 303x382.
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
      144) [[ "${W}x${H}" == 303x382 ]] || fail "at 144 dpi the client area is ${W}x${H}, not 303x382" ;;
    esac
    close_and_check "screenshot at $dpi dpi"
  else
    fail "screenshot at $dpi dpi: the window did not appear"
  fi
done

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all window checks under Wine passed"
