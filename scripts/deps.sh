#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing needs, when they are missing.
#   scripts/deps.sh run    what building and running the window needs
#   scripts/deps.sh test   that, and what the tests, the sanitizer build and the fuzzers need
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libglib2.0-dev nlohmann-json3-dev
  fonts-dejavu-core fonts-dejavu-extra
)
test_packages=(
  libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils xdotool libx11-dev libxdamage-dev libxfixes-dev imagemagick
  desktop-file-utils appstream dpkg-dev file
  openarena-server
  qstat
)

packages=("${run_packages[@]}")
[[ "${1:-run}" == "test" ]] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
