#!/bin/sh
# Builds the Debian packages from a build folder, unpacks them, and checks that what a user gets
# works: dmflags comes alone, needing only the C and C++ runtime, so a server without a desktop
# can install it; varnok-dmflags depends on it and holds the window with every file where the
# desktop looks for it; lintian, when it is installed, finds nothing to warn about; the
# executables find their libraries; the command-line program answers; and the window opens
# under a private X server with a starting value and exits with 0 when it is closed as a user
# closes it.
#
#   package_test.sh BUILD_DIR XCLOSE VERSION WITH_WINDOW WITH_CLI WITH_CLI_MAN
#
# XCLOSE is the xclose helper (empty when it was not built); the WITH_* arguments are 1 when
# the build defines the window program, the command-line program and its manual page.
# The X server picks a free display itself (-displayfd); VARNOK_TEST_DISPLAYS=FIRST-LAST
# makes it take the first free display number of that range instead.

set -eu

BuildDir=$1
XClose=$2
Version=$3
WithWindow=$4
WithCli=$5
WithCliMan=$6

AppId=org.varnok.dmflags
Title="Varnok dmflags"
Maintainer="Varnok developers <packages@varnok.example.org>"

Scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-package.XXXXXX")
XvfbPid=
AppPid=
CleanUp() {
    if [ -n "$AppPid" ]; then kill "$AppPid" 2>/dev/null || true; fi
    if [ -n "$XvfbPid" ]; then
        kill "$XvfbPid" 2>/dev/null || true
        wait "$XvfbPid" 2>/dev/null || true
    fi
    rm -rf "$Scratch"
}
trap CleanUp EXIT
trap 'exit 1' INT TERM

Failures=0
Fail() {
    echo "FAIL: $*"
    Failures=$((Failures + 1))
}

echo "== building the packages"
cpack -G DEB --config "$BuildDir/CPackConfig.cmake" -B "$Scratch/out" >"$Scratch/cpack.log" 2>&1 || {
    cat "$Scratch/cpack.log"
    echo "FAIL: cpack -G DEB did not build the packages"
    exit 1
}
Arch=$(dpkg --print-architecture)
CliDeb=
WindowDeb=
Expected=0
if [ "$WithCli" = 1 ]; then
    CliDeb=$Scratch/out/dmflags_${Version}_$Arch.deb
    Expected=$((Expected + 1))
fi
if [ "$WithWindow" = 1 ]; then
    WindowDeb=$Scratch/out/varnok-dmflags_${Version}_$Arch.deb
    Expected=$((Expected + 1))
fi
Built=$(find "$Scratch/out" -maxdepth 1 -name '*.deb' | wc -l)
for Deb in $CliDeb $WindowDeb; do
    [ -f "$Deb" ] || Fail "cpack did not write $(basename "$Deb")"
done
if [ "$Built" -ne "$Expected" ]; then
    Fail "cpack wrote $Built packages, expected $Expected: $(cd "$Scratch/out" && echo ./*.deb)"
fi
if [ $Failures -ne 0 ]; then
    cat "$Scratch/cpack.log"
    exit 1
fi

Field() { dpkg-deb -f "$1" "$2"; }
# The package names in a Depends field, without versions or alternatives' bars.
DependedNames() { Field "$1" Depends | sed 's/[,|]/\n/g' | sed 's/^ *//; s/[ (].*//' | sed '/^$/d'; }

# The synopsis is the first line of the Description field, and the long text (the lines after
# it) must not say it again.
Synopsis() { Field "$1" Description | head -n 1; }
CheckDescription() {
    Deb=$1
    Name=$2
    Want=$3
    [ "$(Synopsis "$Deb")" = "$Want" ] || Fail "$Name: synopsis is '$(Synopsis "$Deb")', expected '$Want'"
    if Field "$Deb" Description | tail -n +2 | grep -qiF "$Want"; then
        Fail "$Name: the long description repeats the synopsis '$Want'"
    fi
    [ "$(Field "$Deb" Description | tail -n +2 | wc -l)" -ge 3 ] || Fail "$Name: the long description is missing"
}

CheckCommonFields() {
    Deb=$1
    Name=$2
    echo "package: $(basename "$Deb")"
    [ "$(Field "$Deb" Package)" = "$Name" ] || Fail "$Name: package name is '$(Field "$Deb" Package)'"
    [ "$(Field "$Deb" Version)" = "$Version" ] || Fail "$Name: version is '$(Field "$Deb" Version)', expected $Version"
    [ "$(Field "$Deb" Section)" = utils ] || Fail "$Name: section is '$(Field "$Deb" Section)', expected utils"
    [ "$(Field "$Deb" Source)" = varnok-dmflags ] || Fail "$Name: source is '$(Field "$Deb" Source)'"
    [ "$(Field "$Deb" Maintainer)" = "$Maintainer" ] || Fail "$Name: maintainer is '$(Field "$Deb" Maintainer)'"
    echo "depends: $(Field "$Deb" Depends)"
    # Computed from the executables, so a package with a program depends at least on the C library.
    DependedNames "$Deb" | grep -qx libc6 || Fail "$Name: Depends lacks libc6: the library dependencies were not computed"
}

# The files of a package, one path a line without the leading "./".
FilesOf() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort; }

# Every file that the package must hold, and nothing else.
ExpectExactly() {
    Deb=$1
    shift
    for Path in "$@"; do echo "$Path"; done | sort >"$Scratch/want"
    FilesOf "$Deb" >"$Scratch/have"
    for Path in $(comm -23 "$Scratch/want" "$Scratch/have"); do Fail "$(basename "$Deb") lacks /$Path"; done
    for Path in $(comm -13 "$Scratch/want" "$Scratch/have"); do Fail "$(basename "$Deb") holds /$Path, which belongs elsewhere"; done
}

Root=$Scratch/root
if [ -n "$CliDeb" ]; then
    echo "== dmflags package"
    CheckCommonFields "$CliDeb" dmflags
    CheckDescription "$CliDeb" dmflags "print the dmflags console command for named game rules"
    # A server without a desktop installs this package alone, so it may ask for nothing but
    # the C and C++ runtime (libgcc-s1 is the C++ runtime's unwinder).
    for Name in $(DependedNames "$CliDeb"); do
        case $Name in
            libc6 | libstdc++6 | libgcc-s1) ;;
            *) Fail "dmflags depends on $Name; it may need only the C and C++ runtime" ;;
        esac
    done
    CliFiles="usr/bin/dmflags usr/share/doc/dmflags/copyright usr/share/doc/dmflags/changelog.gz"
    [ "$WithCliMan" = 1 ] && CliFiles="$CliFiles usr/share/man/man1/dmflags.1.gz"
    # shellcheck disable=SC2086 # the list is split on purpose
    ExpectExactly "$CliDeb" $CliFiles
    dpkg-deb -x "$CliDeb" "$Root"
fi

if [ -n "$WindowDeb" ]; then
    echo "== varnok-dmflags package"
    CheckCommonFields "$WindowDeb" varnok-dmflags
    CheckDescription "$WindowDeb" varnok-dmflags "build the dmflags value of a game server from named rules"
    Names=$(DependedNames "$WindowDeb")
    for Name in libqt6widgets6 fonts-dejavu-extra; do
        echo "$Names" | grep -qx "$Name" || Fail "varnok-dmflags does not depend on $Name"
    done
    if [ -n "$CliDeb" ]; then
        Field "$WindowDeb" Depends | tr ',' '\n' | grep -qx " *dmflags (= $Version)" ||
            Fail "varnok-dmflags does not depend on dmflags (= $Version)"
    fi
    ExpectExactly "$WindowDeb" usr/bin/varnok-dmflags \
        usr/share/applications/$AppId.desktop usr/share/metainfo/$AppId.metainfo.xml \
        usr/share/icons/hicolor/32x32/apps/$AppId.png usr/share/icons/hicolor/64x64/apps/$AppId.png \
        usr/share/icons/hicolor/128x128/apps/$AppId.png usr/share/icons/hicolor/256x256/apps/$AppId.png \
        usr/share/man/man1/varnok-dmflags.1.gz \
        usr/share/doc/varnok-dmflags/copyright usr/share/doc/varnok-dmflags/changelog.gz
    dpkg-deb -x "$WindowDeb" "$Root"
fi

echo "== documents"
for Doc in "$Root"/usr/share/doc/*/copyright; do
    [ -f "$Doc" ] || continue
    head -n 1 "$Doc" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        Fail "${Doc#"$Root"} is not in the machine-readable copyright format"
done
for Gz in "$Root"/usr/share/man/man1/*.gz "$Root"/usr/share/doc/*/changelog.gz; do
    [ -f "$Gz" ] || continue
    gzip -t "$Gz" || Fail "${Gz#"$Root"} is not a sound gzip file"
done
for Page in "$Root"/usr/share/man/man1/*.1.gz; do
    [ -f "$Page" ] || continue
    Name=$(basename "$Page" .1.gz)
    Upper=$(echo "$Name" | tr '[:lower:]' '[:upper:]')
    gzip -dc "$Page" | grep -q "^\.TH $Upper 1 " || Fail "${Page#"$Root"} has no .TH line for $Name(1)"
    # The pages are revised together, so they carry one date.
    gzip -dc "$Page" | sed -n 's/^\.TH [^ ]* [0-9] "\([^"]*\)".*/\1/p' >>"$Scratch/page-dates"
done
if [ -s "$Scratch/page-dates" ] && [ "$(sort -u "$Scratch/page-dates" | wc -l)" -ne 1 ]; then
    Fail "the manual pages carry different dates: $(sort -u "$Scratch/page-dates" | tr '\n' ' ')"
fi

if command -v lintian >/dev/null; then
    echo "== lintian"
    # Informational notes fail the test as well as errors and warnings: in this lintian a
    # program built without bind-now or checked buffer functions is only such a note.
    # Pedantic remarks are shown but allowed.
    # lintian leaves index files in its temporary folder, so it gets one that is cleaned up.
    mkdir "$Scratch/lintian"
    # shellcheck disable=SC2086 # empty names drop out on purpose
    if ! TMPDIR=$Scratch/lintian lintian --fail-on error,warning,info --display-level '>=pedantic' \
        $CliDeb $WindowDeb >"$Scratch/lintian.log" 2>&1; then
        Fail "lintian reports errors, warnings or notes"
    fi
    grep -v 'running with root privileges' "$Scratch/lintian.log" || true
else
    echo "SKIP: lintian is not installed (package lintian), so the packages are not linted"
fi

for Program in varnok-dmflags dmflags; do
    Binary=$Root/usr/bin/$Program
    [ -f "$Binary" ] || continue
    Missing=$(ldd "$Binary" 2>&1 | grep 'not found' || true)
    [ -z "$Missing" ] || Fail "$Program needs libraries the system does not have: $Missing"
done

if [ -n "$CliDeb" ]; then
    echo "== dmflags from the package"
    Dmflags=$Root/usr/bin/dmflags
    if Out=$("$Dmflags" --version 2>&1); then
        echo "$Out"
        case "$Out" in
            *"$Version"*) ;;
            *) Fail "dmflags --version does not print the version $Version" ;;
        esac
    else
        Fail "dmflags --version exited with $?"
    fi
    # shellcheck disable=SC2016 # the dollar is the value's hexadecimal prefix
    Out=$(printf '4095\n$1F\n' | "$Dmflags" -q - 2>&1) || Fail "dmflags -q - exited with $?"
    [ "$Out" = "set dmflags 2111
set dmflags 31" ] || Fail "dmflags -q - printed '$Out'"
fi

echo "== the window"
Desktop=$Root/usr/share/applications/$AppId.desktop
if [ -z "$WindowDeb" ]; then
    echo "SKIP: the window is not built, so there is no varnok-dmflags package to run"
elif [ -z "$XClose" ] || [ ! -x "$XClose" ]; then
    Fail "the xclose helper is missing, so the window cannot be closed as a user closes it"
else
    # The menu starts the program by this name from PATH, so it must be the installed one.
    Exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$Desktop")
    [ -f "$Root/usr/bin/$Exec" ] ||
        Fail "the desktop entry starts '$Exec', which the package does not install in /usr/bin"

    # Xvfb writes its display number to the pipe once it accepts clients.
    mkfifo "$Scratch/displayfd"
    StartXvfb() {
        Xvfb "$@" -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
            3>"$Scratch/displayfd" >"$Scratch/xvfb.log" 2>&1 &
        XvfbPid=$!
        DisplayNumber=
        read -r DisplayNumber <"$Scratch/displayfd" || true
        if [ -z "$DisplayNumber" ]; then
            wait "$XvfbPid" 2>/dev/null || true
            XvfbPid=
            return 1
        fi
    }
    DisplayNumber=
    if [ -n "${VARNOK_TEST_DISPLAYS:-}" ]; then
        First=${VARNOK_TEST_DISPLAYS%-*}
        Last=${VARNOK_TEST_DISPLAYS#*-}
        for Number in $(seq "$First" "$Last"); do
            [ -e "/tmp/.X$Number-lock" ] && continue
            StartXvfb ":$Number" && break
        done
    else
        StartXvfb || true
    fi
    if [ -z "$DisplayNumber" ]; then
        cat "$Scratch/xvfb.log"
        Fail "Xvfb did not start"
    else
        export DISPLAY=":$DisplayNumber"
        echo "X server on $DISPLAY"
        # The platform must be the real X server, whatever the caller's environment says, and
        # the runtime folder one of the test's own, so the program leaves nothing behind.
        mkdir -m 700 "$Scratch/runtime"
        XDG_RUNTIME_DIR=$Scratch/runtime QT_QPA_PLATFORM=xcb "$Root/usr/bin/varnok-dmflags" 5 >"$Scratch/app.log" 2>&1 &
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
