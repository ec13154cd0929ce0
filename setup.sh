#!/usr/bin/env bash
# Set-up for ほたるびカルタ on Debian 12: installs what is missing, builds, then plays or tests.
#   ./setup.sh play   build and start the game
#   ./setup.sh test   build and run the whole test suite (also under AddressSanitizer + UBSan)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config git
  libsdl2-dev libopenal-dev libfreetype-dev libfontconfig-dev libmp3lame-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-klee
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev fonts-noto-color-emoji libimagequant-dev espeak-ng libespeak-ng-dev
  xvfb xdotool imagemagick lame sox alsa-utils
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

case "${1:-}" in
  play)
    install_missing
    build build
    exec ./build/hotarubi
    ;;
  test)
    install_missing
    build build
    (cd build && ctest --output-on-failure -j "$(nproc)")
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DHOTARUBI_SANITIZE=address
    (cd build-asan && ctest --output-on-failure -j "$(nproc)")
    ;;
  *)
    echo "usage: $0 play | test" >&2
    exit 2
    ;;
esac
