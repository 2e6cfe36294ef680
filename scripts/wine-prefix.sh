# shellcheck shell=bash
# Wine prefixes of the Windows tests, sourced by scripts/wine-run.sh and scripts/windows.sh.
# A prefix lives in a temporary folder of its own, so that what Wine leaves beside it while it
# sets the prefix up goes when the folder is removed.
#   root=$(wine_prefix_make)    makes a folder with a ready prefix in $root/prefix
#   wine_prefix_end "$root"     ends that prefix's wineserver (only its own) and removes the folder
VARNOK_WINE=${VARNOK_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=${WINEDEBUG:--all}
# No prompt for the .NET and HTML runtimes that a new prefix would otherwise offer to install,
# and no copies of Start-menu entries in the Linux desktop's menus of the user's home folder.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

wine_prefix_make() {
  local root
  root=$(mktemp -d "${TMPDIR:-/tmp}/varnok-wine.XXXXXX") || return 1
  mkdir -p "$root/prefix" "$root/tmp"
  # The first start sets the prefix up and says so on standard error; it is done here, so that
  # the programs' own output is all that a test sees.
  if ! TMPDIR=$root/tmp WINEPREFIX=$root/prefix "$VARNOK_WINE" wineboot --init >"$root/wineboot.log" 2>&1; then
    cat "$root/wineboot.log" >&2
    wine_prefix_end "$root"
    return 1
  fi
  TMPDIR=$root/tmp WINEPREFIX=$root/prefix wineserver -w
  # Debian's Wine does not look into its own font folder; the window's "MS Sans Serif" is one
  # of the bitmap fonts there (package fonts-wine).
  if compgen -G "/usr/share/wine/fonts/*.fon" >/dev/null; then
    cp /usr/share/wine/fonts/*.fon "$root/prefix/drive_c/windows/Fonts/"
  fi
  echo "$root"
}

wine_prefix_end() {
  local root=$1
  [[ -n $root && -d $root/prefix ]] || return 0
  TMPDIR=$root/tmp WINEPREFIX=$root/prefix wineserver -k 2>/dev/null || true
  TMPDIR=$root/tmp WINEPREFIX=$root/prefix wineserver -w 2>/dev/null || true
  rm -rf "$root"
}
