#!/usr/bin/env bash
# Installs what quillmoth needs to build, run and test on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-mixer-dev libimgui-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0 libegl1
  xvfb xauth xdotool x11-apps x11-xserver-utils imagemagick
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libswresample-dev libpng-dev
  libstb-dev libcli11-dev
  # the reference compiler the studio checks every program with (static libraries)
  glslang-dev
  clang clang-format libclang-rt-14-dev ffmpeg parallel ccache
  # the Windows build: cross compiler, wine for its tests, source packages
  # (also the Linux release's SDL, scripts/deps/linux-deps.sh), release archives
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 dpkg-dev zip unzip
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
