#!/bin/sh
# Builds the Debian package from a build folder, unpacks it, and checks that what a user gets
# works: every file is where the desktop looks for it, the executables find their libraries,
# the command-line program answers, and the window opens under a private X server with a
# starting value and exits with 0 when it is closed as a user closes it.
#
#   package_test.sh BUILD_DIR XCLOSE VERSION WITH_WINDOW WITH_CLI WITH_CLI_MAN
#
# XCLOSE is the xclose helper (empty when it was not built); the WITH_* arguments are 1 when
# the build defines the window program, the command-line program and its manual page.

set -eu

BuildDir=$1
XClose=$2
Version=$3
WithWindow=$4
WithCli=$5
WithCliMan=$6

AppId=org.varnok.Dmflags
Title="Varnok dmflags"

Scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-package.XXXXXX")
XvfbPid=
AppPid=
CleanUp() {
    if [ -n "$AppPid" ]; then kill "$AppPid" 2>/dev/null || true; fi
    if [ -n "$XvfbPid" ]; then kill "$XvfbPid" 2>/dev/null || true; fi
    rm -rf "$Scratch"
}
trap CleanUp EXIT

Failures=0
Fail() {
    echo "FAIL: $*"
    Failures=$((Failures + 1))
}

echo "== building the package"
cpack -G DEB --config "$BuildDir/CPackConfig.cmake" -B "$Scratch/out" >"$Scratch/cpack.log" 2>&1 || {
    cat "$Scratch/cpack.log"
    echo "FAIL: cpack -G DEB did not build a package"
    exit 1
}
set -- "$Scratch"/out/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    cat "$Scratch/cpack.log"
    echo "FAIL: expected one .deb in $Scratch/out"
    exit 1
fi
Deb=$1
echo "package: $(basename "$Deb")"

Field() { dpkg-deb -f "$Deb" "$1"; }
[ "$(Field Package)" = varnok-dmflags ] || Fail "package name is '$(Field Package)'"
[ "$(Field Version)" = "$Version" ] || Fail "package version is '$(Field Version)', expected $Version"
[ "$(Field Section)" = games ] || Fail "section is '$(Field Section)', expected games"
[ "$(Field Maintainer)" = "Varnok developers <packages@varnok.example.org>" ] ||
    Fail "maintainer is '$(Field Maintainer)'"
Depends=$(Field Depends)
echo "depends: $Depends"
if [ "$WithWindow" = 1 ] || [ "$WithCli" = 1 ]; then
    # Computed from the executables, so a package with programs depends at least on the C library.
    case "$Depends" in
        *libc6*) ;;
        *) Fail "Depends lacks libc6: the library dependencies were not computed" ;;
    esac
fi
if [ "$WithWindow" = 1 ]; then
    case "$Depends" in
        *libqt6widgets6*) ;;
        *) Fail "Depends lacks libqt6widgets6, which the window links" ;;
    esac
fi

Root=$Scratch/root
dpkg-deb -x "$Deb" "$Root"

echo "== files"
Expect() {
    if [ -f "$Root/$1" ]; then echo "ok   $1"; else Fail "missing /$1"; fi
}
[ "$WithWindow" = 1 ] && Expect usr/bin/varnok-dmflags
[ "$WithCli" = 1 ] && Expect usr/bin/dmflags
Expect usr/share/applications/$AppId.desktop
Expect usr/share/metainfo/$AppId.metainfo.xml
for Size in 32 64 128 256; do
    Expect usr/share/icons/hicolor/${Size}x${Size}/apps/$AppId.png
done
Expect usr/share/man/man1/varnok-dmflags.1
[ "$WithCliMan" = 1 ] && Expect usr/share/man/man1/dmflags.1

Desktop=$Root/usr/share/applications/$AppId.desktop
if [ -f "$Desktop" ]; then
    # The menu starts the program by this name from PATH, so it must be the installed one.
    Exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$Desktop")
    [ -f "$Root/usr/bin/$Exec" ] || [ "$WithWindow" != 1 ] ||
        Fail "the desktop entry starts '$Exec', which the package does not install in /usr/bin"
fi

for Program in varnok-dmflags dmflags; do
    Binary=$Root/usr/bin/$Program
    [ -f "$Binary" ] || continue
    Missing=$(ldd "$Binary" 2>&1 | grep 'not found' || true)
    [ -z "$Missing" ] || Fail "$Program needs libraries the system does not have: $Missing"
done

if [ "$WithCli" = 1 ] && [ -f "$Root/usr/bin/dmflags" ]; then
    echo "== dmflags --version"
    if Out=$("$Root/usr/bin/dmflags" --version 2>&1); then
        echo "$Out"
        case "$Out" in
            *"$Version"*) ;;
            *) Fail "dmflags --version does not print the version $Version" ;;
        esac
    else
        Fail "dmflags --version exited with $?"
    fi
fi

echo "== the window"
if [ ! -f "$Root/usr/bin/varnok-dmflags" ]; then
    echo "SKIP: the package holds no varnok-dmflags (the window is not built yet), so the window is not run"
elif [ -z "$XClose" ] || [ ! -x "$XClose" ]; then
    Fail "the xclose helper is missing, so the window cannot be closed as a user closes it"
else
    # Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
    mkfifo "$Scratch/displayfd"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
        3>"$Scratch/displayfd" >"$Scratch/xvfb.log" 2>&1 &
    XvfbPid=$!
    read -r DisplayNumber <"$Scratch/displayfd" || true
    if [ -z "${DisplayNumber:-}" ]; then
        cat "$Scratch/xvfb.log"
        Fail "Xvfb did not start"
    else
        export DISPLAY=:$DisplayNumber
        # The platform must be the real X server, whatever the caller's environment says.
        QT_QPA_PLATFORM=xcb "$Root/usr/bin/varnok-dmflags" 5 >"$Scratch/app.log" 2>&1 &
        AppPid=$!
        if "$XClose" --wait "$Title"; then
            if command -v xdotool >/dev/null && command -v xprop >/dev/null; then
                Window=$(xdotool search --onlyvisible --name "^$Title\$" | head -n 1)
                WmClass=$(xprop -id "$Window" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
                WantClass=$(sed -n 's/^StartupWMClass=//p' "$Desktop")
                # The desktop matches the running window to its menu entry by this class.
                [ -z "$WantClass" ] || [ "$WmClass" = "$WantClass" ] ||
                    Fail "the window's WM_CLASS class is '$WmClass'; the desktop entry says StartupWMClass=$WantClass"
                xprop -id "$Window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' ||
                    Fail "the window shows no 32x32 icon (MAINICON)"
            fi
            "$XClose" "$Title" || Fail "could not send the close request"
            # Give the program up to 10 s to leave its event loop and end.
            Waited=0
            while kill -0 "$AppPid" 2>/dev/null && [ $Waited -lt 100 ]; do
                sleep 0.1
                Waited=$((Waited + 1))
            done
            if kill -0 "$AppPid" 2>/dev/null; then
                Fail "varnok-dmflags still runs 10 s after its window was closed"
            else
                Status=0
                wait "$AppPid" || Status=$?
                [ $Status -eq 0 ] || Fail "varnok-dmflags exited with $Status after its window was closed, expected 0"
            fi
            AppPid=
        else
            Fail "no window titled '$Title' appeared"
        fi
        if [ -s "$Scratch/app.log" ]; then
            echo "-- output of varnok-dmflags:"
            cat "$Scratch/app.log"
        fi
    fi
fi

if [ $Failures -ne 0 ]; then
    echo "$Failures check(s) failed"
    exit 1
fi
echo "all checks passed"
