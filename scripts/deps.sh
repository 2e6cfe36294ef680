#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing needs, when they are missing.
#   scripts/deps.sh run    what building and running the window needs, and making its packages
#   scripts/deps.sh cli    what building the command-line program alone needs (no Qt)
#   scripts/deps.sh test   that, and what the tests, the sanitizer build and the fuzzers need
#   scripts/deps.sh lint   what the lint step needs
#   scripts/deps.sh windows  what the Windows build, its tests under Wine and its packages need
# A normal user installs through sudo; without sudo the script says what root has to run.
# apt-get's own output is kept in a log and shown only when the installation fails.
set -euo pipefail

cli_packages=(build-essential cmake ninja-build)
# cpack -G DEB reads the programs' library dependencies with dpkg-shlibdeps (dpkg-dev) and
# checks the files it packs with file.
run_packages=(
  "${cli_packages[@]}" pkg-config
  qt6-base-dev libgl-dev libglib2.0-dev libxcb1-dev
  fonts-dejavu-core fonts-dejavu-extra
  dpkg-dev file
)
test_packages=(
  libgtest-dev libbenchmark-dev qt6-base-private-dev nlohmann-json3-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool libx11-dev libxdamage-dev libxfixes-dev imagemagick
  openbox metacity
  desktop-file-utils appstream lintian
  xclip dbus-x11 weston qt6-wayland
  mawk time
  openarena-server qstat
  dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0 procps
)
# mingw-w64 with the posix threads variant of its compilers; GoogleTest's sources and the JSON
# headers are compiled for Windows; Wine runs the tests, Xvfb, openbox and the X tools give the
# window a desktop there, with its font from fonts-wine; NSIS makes the installer.
windows_packages=(
  cmake ninja-build
  mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libgtest-dev nlohmann-json3-dev
  wine wine64 fonts-wine nsis
  xvfb xauth xdotool xclip x11-utils imagemagick openbox
  openarena-server procps
)

case ${1:-run} in
  run) packages=("${run_packages[@]}") ;;
  cli) packages=("${cli_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  lint) packages=(clang-format shellcheck git) ;;
  windows) packages=("${windows_packages[@]}") ;;
  *)
    echo "usage: scripts/deps.sh [run|cli|test|lint|windows]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "deps.sh: missing packages; as root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "Installing ${#missing[@]} package(s): ${missing[*]}"
log=$(mktemp "${TMPDIR:-/tmp}/varnok-deps.XXXXXX")
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "deps.sh: installing the packages failed (apt-get's output above)" >&2
  exit 1
fi
echo "Installed."
