#!/usr/bin/env bash
# Builds the libraries of the Windows x64 build (SDL2, SDL2_mixer with the
# decoders it carries) from Debian's own source packages, at the versions the
# Linux build uses, and keeps Dear ImGui's sources beside them (CMake builds
# its core with the programs), into a cache outside the source tree:
#   ${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}/<sdl2>_<mixer>_<imgui>_<recipe>/
# A second run finds the prefix and returns at once. The prefix is the last
# line of stdout:  prefix=$(bash scripts/deps/cross-deps.sh | tail -1)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
host=x86_64-w64-mingw32
need_tools $host-gcc-posix $host-g++-posix cmake dpkg-source apt-get
source "$root/scripts/deps/source-build.sh"

# The source package and version behind each library the Linux build links.
read -r sdl_src sdl_ver <<<"$(source_of libsdl2-dev)"
read -r mixer_src mixer_ver <<<"$(source_of libsdl2-mixer-dev)"
read -r imgui_src imgui_ver <<<"$(source_of libimgui-dev)"

cache=${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}
recipe=$(recipe_of "${BASH_SOURCE[0]}" "$root/scripts/deps/source-build.sh" "$root/cmake/mingw-w64.cmake")
prefix=$cache/${sdl_ver}_${mixer_ver}_${imgui_ver}_$recipe
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

open_stage
toolchain_flags=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake")
build_sdl_and_mixer "$sdl_src" "$sdl_ver" "$mixer_src" "$mixer_ver" -DSDL2_DISABLE_INSTALL=OFF

say "Dear ImGui $imgui_ver (sources)"
ensure_source "$imgui_src" "$imgui_ver"
imgui_dir=$(fetch "$imgui_src" "$imgui_ver")
# The core and the SDL2 and OpenGL3 backends as sources: cmake/dependencies.cmake
# compiles the core, the platform layer the backends (the OpenGL3 one against
# its own GL table), as the Linux build does with the package's backend sources.
src=$stage/share/imgui/src
mkdir -p "$src/misc/cpp" "$src/backends"
cp "$imgui_dir"/imgui.cpp "$imgui_dir"/imgui_draw.cpp "$imgui_dir"/imgui_tables.cpp "$imgui_dir"/imgui_widgets.cpp \
   "$imgui_dir"/imgui_demo.cpp "$imgui_dir"/imgui.h "$imgui_dir"/imconfig.h "$imgui_dir"/imgui_internal.h \
   "$imgui_dir"/imstb_*.h "$imgui_dir"/LICENSE.txt "$src/"
cp "$imgui_dir"/misc/cpp/imgui_stdlib.cpp "$imgui_dir"/misc/cpp/imgui_stdlib.h "$src/misc/cpp/"
cp "$imgui_dir"/backends/imgui_impl_sdl.* "$imgui_dir"/backends/imgui_impl_opengl3.* \
   "$imgui_dir"/backends/imgui_impl_opengl3_loader.h "$src/backends/"

close_stage <<EOF2
$sdl_src $sdl_ver
$mixer_src $mixer_ver
$imgui_src $imgui_ver
EOF2
