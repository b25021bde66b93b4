#!/usr/bin/env bash
# Builds the libraries the Linux release links statically, so its player and
# studio run on a desktop without SDL2 or SDL2_mixer installed: SDL2 (which
# then loads X11, Wayland, GL and the sound servers itself, when it finds
# them) and SDL2_mixer with the decoders it carries (Debian's own library
# pulls in a codec library for each format). Both from Debian's own source
# packages, at the versions the development build uses, into a cache outside
# the tree:
#   ${QUILLMOTH_LINUX_CACHE:-$HOME/.cache/quillmoth-linux}/<sdl2>_<mixer>_<recipe>/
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
prefix=$cache/${sdl_ver}_${mixer_ver}_$(recipe_of "${BASH_SOURCE[0]}" "$root/scripts/deps/source-build.sh")
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

open_stage
toolchain_flags=(-DCMAKE_POSITION_INDEPENDENT_CODE=ON)
# SDL's defaults load X11, Wayland, libdecor, ALSA, PulseAudio, PipeWire and
# libsamplerate with dlopen: none of them is needed to start.
build_sdl_and_mixer "$sdl_src" "$sdl_ver" "$mixer_src" "$mixer_ver"
printf '%s %s\n%s %s\n' "$sdl_src" "$sdl_ver" "$mixer_src" "$mixer_ver" | close_stage
