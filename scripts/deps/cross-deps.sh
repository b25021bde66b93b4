#!/usr/bin/env bash
# Builds the libraries of the Windows x64 build (SDL2, SDL2_mixer with WAV
# only, Dear ImGui) from Debian's own source packages, at the versions the
# Linux build uses, into a cache outside the source tree:
#   ${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}/<sdl2>_<mixer>_<imgui>/
# A second run finds the prefix and returns at once. The prefix is the last
# line of stdout:  prefix=$(bash scripts/deps/cross-deps.sh | tail -1)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
toolchain=$root/cmake/mingw-w64.cmake
host=x86_64-w64-mingw32
need_tools $host-gcc-posix $host-g++-posix $host-ar cmake dpkg-source apt-get
source "$root/scripts/deps/source-build.sh"

# The source package and version behind each library the Linux build links.
read -r sdl_src sdl_ver <<<"$(source_of libsdl2-dev)"
read -r mixer_src mixer_ver <<<"$(source_of libsdl2-mixer-dev)"
read -r imgui_src imgui_ver <<<"$(source_of libimgui-dev)"

cache=${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}
key="${sdl_ver}_${mixer_ver}_${imgui_ver}"
prefix=$cache/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

ensure_source "$sdl_src" "$sdl_ver"

open_stage

cmake_build() {  # source dir, build dir, extra args...
  local src=$1 bld=$2; shift 2
  cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQUILLMOTH_DEPS_PREFIX="$stage" -DCMAKE_INSTALL_PREFIX="$stage" \
    -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-}" "$@" >&2
  cmake --build "$bld" -j"$jobs" >&2
  cmake --install "$bld" >&2
}

say "SDL2 $sdl_ver"
sdl_dir=$(fetch "$sdl_src" "$sdl_ver")
cmake_build "$sdl_dir" "$work/build-sdl2" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_INSTALL=OFF

say "SDL2_mixer $mixer_ver (WAV only)"
mixer_dir=$(fetch "$mixer_src" "$mixer_ver")
cmake_build "$mixer_dir" "$work/build-mixer" \
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_GME=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_INSTALL=ON

say "Dear ImGui $imgui_ver"
imgui_dir=$(fetch "$imgui_src" "$imgui_ver")
# The core as a static library; the SDL2 and OpenGL3 backends as sources, since
# the project compiles them itself (the OpenGL3 one against its own GL table),
# as it does with the Linux package's backend sources.
mkdir -p "$work/build-imgui" "$stage/include/imgui/backends" "$stage/lib/pkgconfig" "$stage/share/imgui/backends"
objs=()
for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp misc/cpp/imgui_stdlib.cpp; do
  o=$work/build-imgui/$(basename "${f%.cpp}").o
  $host-g++-posix -O2 -std=c++17 -I"$imgui_dir" -c "$imgui_dir/$f" -o "$o"
  objs+=("$o")
done
$host-ar rcs "$stage/lib/libimgui.a" "${objs[@]}"
cp "$imgui_dir"/imgui.h "$imgui_dir"/imconfig.h "$imgui_dir"/imgui_internal.h \
   "$imgui_dir"/imstb_*.h "$imgui_dir"/misc/cpp/imgui_stdlib.h "$stage/include/imgui/"
cp "$imgui_dir"/backends/imgui_impl_sdl.h "$imgui_dir"/backends/imgui_impl_opengl3.h \
   "$imgui_dir"/backends/imgui_impl_opengl3_loader.h "$stage/include/imgui/backends/"
cp "$imgui_dir"/backends/imgui_impl_sdl.cpp "$imgui_dir"/backends/imgui_impl_opengl3.cpp \
   "$stage/share/imgui/backends/"
cat >"$stage/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui core, built for Windows x64 from Debian's $imgui_src $imgui_ver
Version: ${imgui_ver%%+*}
Libs: -L\${libdir} -limgui
Cflags: -I\${includedir}
EOF

close_stage <<EOF
$sdl_src $sdl_ver
$mixer_src $mixer_ver
$imgui_src $imgui_ver
EOF
