#!/usr/bin/env bash
# Takes the audio decoders SDL2_mixer carries inside it (dr_flac, dr_mp3 and
# its stb_vorbis) out of Debian's source package of the mixer the build links,
# so that the programs decode music with the same code, at the same version,
# as the release builds' mixer plays it. Into a cache outside the tree:
#   ${QUILLMOTH_DECODERS_CACHE:-$HOME/.cache/quillmoth-decoders}/<mixer>/include/
# A second run finds the prefix and returns at once. The prefix is the last
# line of stdout; CMake runs this when it configures.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
need_tools dpkg-source apt-get
source "$root/scripts/deps/source-build.sh"
read -r mixer_src mixer_ver <<<"$(source_of libsdl2-mixer-dev)"

cache=${QUILLMOTH_DECODERS_CACHE:-$HOME/.cache/quillmoth-decoders}
prefix=$cache/$mixer_ver
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

open_stage
say "decoders from $mixer_src $mixer_ver"
mixer_dir=$(fetch "$mixer_src" "$mixer_ver")
codecs=$mixer_dir/src/codecs
mkdir -p "$stage/include" "$stage/share/licenses"
cp "$codecs/dr_libs/dr_flac.h" "$codecs/dr_libs/dr_mp3.h" "$codecs/stb_vorbis/stb_vorbis.h" "$stage/include/"
cp "$codecs/dr_libs/LICENSE" "$stage/share/licenses/dr_libs.txt"
cp "$mixer_dir/debian/copyright" "$stage/share/licenses/sdl2-mixer-copyright.txt"
printf '%s %s\n' "$mixer_src" "$mixer_ver" | close_stage
