#!/usr/bin/env bash
# Builds the libraries the Linux release links statically, so its player and
# studio run on a desktop without SDL2 or SDL2_mixer installed: SDL2 (which
# then loads X11, Wayland, GL and the sound servers itself, when it finds
# them) and SDL2_mixer with WAV only (the music is a WAV; Debian's own
# library pulls in every codec). Both from Debian's own source packages, at
# the versions the development build uses, into a cache outside the tree:
#   ${QUILLMOTH_LINUX_CACHE:-$HOME/.cache/quillmoth-linux}/<sdl2>_<mixer>/
# A second run finds the prefix and returns at once. The prefix is the last
# line of stdout:  prefix=$(bash scripts/deps/linux-deps.sh | tail -1)
# Dear ImGui needs nothing: Debian ships it as a static library only.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
need_tools cc cmake dpkg-source apt-get
source "$root/scripts/deps/source-build.sh"
read -r sdl_src sdl_ver <<<"$(source_of libsdl2-dev)"
read -r mixer_src mixer_ver <<<"$(source_of libsdl2-mixer-dev)"

cache=${QUILLMOTH_LINUX_CACHE:-$HOME/.cache/quillmoth-linux}
prefix=$cache/${sdl_ver}_${mixer_ver}
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

ensure_source "$sdl_src" "$sdl_ver"

open_stage

cmake_build() {  # source dir, build dir, extra args...
  local src=$1 bld=$2; shift 2
  cmake -S "$src" -B "$bld" -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-}" "$@" >&2
  cmake --build "$bld" -j"$jobs" >&2
  cmake --install "$bld" >&2
}

say "SDL2 $sdl_ver (static, loading its system libraries at run time)"
sdl_dir=$(fetch "$sdl_src" "$sdl_ver")
# SDL's defaults load X11, Wayland, libdecor, ALSA, PulseAudio, PipeWire and
# libsamplerate with dlopen: none of them is needed to start.
cmake_build "$sdl_dir" "$work/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

say "SDL2_mixer $mixer_ver (static, WAV only)"
mixer_dir=$(fetch "$mixer_src" "$mixer_ver")
cmake_build "$mixer_dir" "$work/build-mixer" \
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_GME=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_INSTALL=ON

printf '%s %s\n%s %s\n' "$sdl_src" "$sdl_ver" "$mixer_src" "$mixer_ver" | close_stage
