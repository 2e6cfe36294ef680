#!/usr/bin/env bash
# The Windows packages as a user meets them, under Wine in a private prefix of this test, in a
# desktop session with a window manager (tests/support/session.sh x11 --wm openbox):
#   package_test.sh ZIP SETUP VERSION PROGRAM...
# PROGRAM... are the programs the packages must hold (varnok-dmflags.exe, dmflags.exe).
# Checks the zip's entries, that each program is under 2 MB and imports only Windows' own DLLs,
# that the README and the licence have Windows' line ends, and that the programs run from the
# unzipped folder; then installs silently as a user without administrator rights, checks the
# installed files, the Start-menu entry and the entry under the installed apps, runs the
# installed programs, uninstalls the way Windows does (the uninstall command from the
# registry) and checks that the prefix holds exactly what it held before the install.
set -uo pipefail
zip=$1 setup=$2 version=$3
shift 3
programs=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
has() {
  local p
  for p in "${programs[@]}"; do [[ $p == "$1" ]] && return 0; done
  return 1
}

[[ -f $zip ]] || { echo "FAIL: $zip is missing" >&2; exit 1; }
[[ -f $setup ]] || { echo "FAIL: $setup is missing" >&2; exit 1; }
root=$(wine_prefix_make) || exit 1
trap 'wine_prefix_end "$root"' EXIT
prefix=$root/prefix
run() { WINEPREFIX=$prefix TMPDIR=$root/tmp "$VARNOK_WINE" "$@"; }

# ---- The zip
folder=varnok-dmflags-$version-win64
expected=("$folder/" "$folder/LICENSE.txt" "$folder/README.txt")
for p in "${programs[@]}"; do expected+=("$folder/$p"); done
mapfile -t entries < <(cmake -E tar tf "$zip" | sort)
mapfile -t expected < <(printf '%s\n' "${expected[@]}" | sort)
[[ "${entries[*]}" == "${expected[*]}" ]] || fail "zip entries are [${entries[*]}], expected [${expected[*]}]"
mkdir "$root/unzipped"
(cd "$root/unzipped" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
unzipped=$root/unzipped/$folder

windows_dll='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|UXTHEME|ADVAPI32|WS2_32|msvcrt|OLE32|OLEAUT32|IMM32|COMDLG32|SHLWAPI|bcrypt)\.dll$'
for p in "${programs[@]}"; do
  exe=$unzipped/$p
  size=$(stat -c %s "$exe")
  ((size < 2 * 1024 * 1024)) || fail "$p is $size bytes, not under 2 MB"
  mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p')
  ((${#dlls[@]} > 0)) || fail "$p imports nothing: not read as a program"
  for dll in "${dlls[@]}"; do
    grep -qiE "$windows_dll" <<<"$dll" || fail "$p imports $dll, which Windows does not have"
  done
done
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$unzipped/$text")
  crlf=$(grep -c $'\r$' "$unzipped/$text")
  ((lines > 10 && lines == crlf)) || fail "$text: $crlf of $lines lines end in CRLF"
done
grep -q "^## Windows" "$unzipped/README.txt" || fail "README.txt has no Windows section"

# The installer asks for no administrator rights: its manifest says asInvoker.
grep -aq 'level="asInvoker"' "$setup" || fail "the installer's manifest does not run it as the invoking user"

check_programs() { # FOLDER WHERE: the programs in FOLDER answer
  local folder=$1 where=$2 out
  if has dmflags.exe; then
    out=$(run "$folder/dmflags.exe" --version 2>&1 | head -1)
    [[ $out == "dmflags (Varnok dmflags) $version"$'\r' ]] || fail "$where: dmflags.exe --version said '$out'"
    out=$(printf '4095\r\n2111\n' | run "$folder/dmflags.exe" -q - 2>&1)
    [[ $out == $'set dmflags 2111\r\nset dmflags 2111\r' ]] || fail "$where: dmflags.exe -q - wrote '$out'"
  fi
  if has varnok-dmflags.exe; then
    # The window opens on the session's display (session.sh) and Alt+F4 ends it with 0.
    run "$folder/varnok-dmflags.exe" 4095 >/dev/null 2>&1 &
    local pid=$! id=
    for _ in $(seq 150); do
      id=$(xdotool search --onlyvisible --name '^Varnok dmflags$' 2>/dev/null | head -n 1)
      [[ -n $id ]] && break
      sleep 0.1
    done
    if [[ -n $id ]]; then
      xdotool windowactivate --sync "$id" 2>/dev/null
      # The window takes keys once it is shown and active; a key before that is lost.
      sleep 0.5
      xdotool key --clearmodifiers alt+F4
    else
      fail "$where: varnok-dmflags.exe showed no window"
    fi
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "$where: varnok-dmflags.exe did not end"; }
    wait "$pid"
    local status=$?
    [[ $status == 0 ]] || fail "$where: varnok-dmflags.exe ended with $status after Alt+F4"
  fi
}
check_programs "$unzipped" "unzipped"

# ---- Install, run, uninstall
# Wine writes its registry to disk when it wants; what the test compares is read after the
# prefix's wineserver has ended.
settle() { WINEPREFIX=$prefix TMPDIR=$root/tmp timeout 120 wineserver -w; }
snapshot() { (cd "$prefix" && find . -path ./dosdevices -prune -o -print | sort); }
settle
snapshot >"$root/before.txt"
cp "$prefix/user.reg" "$root/user-before.reg"

run "$setup" /S
status=$?
[[ $status == 0 ]] || fail "the silent install ended with $status"
settle
user=$(basename "$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)")
installed="$prefix/drive_c/users/$user/AppData/Local/Programs/Varnok dmflags"
want=(LICENSE.txt README.txt uninstall.exe "${programs[@]}")
mapfile -t want < <(printf '%s\n' "${want[@]}" | sort)
mapfile -t got < <(find "$installed" -mindepth 1 -maxdepth 1 -printf "%f\n" 2>/dev/null | sort)
[[ "${got[*]}" == "${want[*]}" ]] || fail "installed files are [${got[*]}], expected [${want[*]}]"
for p in "${programs[@]}"; do cmp -s "$installed/$p" "$unzipped/$p" || fail "installed $p differs from the zip's"; done
shortcut="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Varnok dmflags.lnk"
if has varnok-dmflags.exe; then
  [[ -f $shortcut ]] || fail "no Start-menu entry"
else
  [[ ! -e $shortcut ]] || fail "a Start-menu entry without the window"
fi
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VarnokDmflags'
entry=$(run reg query "$key" 2>/dev/null | tr -d '\r')
grep -qE "DisplayName +REG_SZ +Varnok dmflags$" <<<"$entry" || fail "installed apps: no DisplayName in [$entry]"
grep -qE "DisplayVersion +REG_SZ +$version$" <<<"$entry" || fail "installed apps: no DisplayVersion $version"
uninstall=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' <<<"$entry")
[[ $uninstall == "\"C:\\users\\$user\\AppData\\Local\\Programs\\Varnok dmflags\\uninstall.exe\" /S" ]] ||
  fail "QuietUninstallString is '$uninstall'"
check_programs "$installed" "installed"
settle

# The uninstall command as Windows runs it: the quoted program and its argument.
run "$(sed -n 's/^"\(.*\)" \/S$/\1/p' <<<"$uninstall")" /S
status=$?
[[ $status == 0 ]] || fail "the uninstall ended with $status"
settle
snapshot >"$root/after.txt"
if ! diff "$root/before.txt" "$root/after.txt" >"$root/left.txt"; then
  fail "the uninstall left files behind or took some away:"
  sed 's/^/  /' "$root/left.txt" >&2
fi
run reg query "$key" >/dev/null 2>&1 && fail "the installed apps still list the program"
if grep -qi 'VarnokDmflags\|Varnok dmflags' "$prefix/user.reg"; then
  fail "user.reg still names the program: $(grep -i -B3 'VarnokDmflags\|Varnok dmflags' "$prefix/user.reg" | head -20)"
fi

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "packages: zip, install, run and uninstall as expected"
