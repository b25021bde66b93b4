#!/usr/bin/env bash
# Builds the libraries of the Windows x64 build (SDL2, SDL2_mixer with the
# decoders it carries, and libpng with its zlib for the image library) from
# Debian's own source packages, at the versions the Linux build uses, and
# keeps Dear ImGui's sources beside them (CMake builds its core with the
# programs), into a cache outside the source tree:
#   ${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}/<sdl2>_<mixer>_<imgui>_<libpng>_<recipe>/
# A second run finds the prefix and returns at once. The prefix is the last
# line of stdout:  prefix=$(bash scripts/deps/cross-deps.sh | tail -1)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
source "$root/scripts/deps/cross-build.sh"

# The source package and version behind each library the Linux build links.
read -r sdl_src sdl_ver <<<"$(source_of libsdl2-dev)"
read -r mixer_src mixer_ver <<<"$(source_of libsdl2-mixer-dev)"
read -r imgui_src imgui_ver <<<"$(source_of libimgui-dev)"
read -r png_src png_ver <<<"$(source_of libpng-dev)"
read -r zlib_src zlib_ver <<<"$(source_of zlib1g-dev)"
# zlib's version has an epoch ("1:"), which a folder name can do without.
cross_prefix "${BASH_SOURCE[0]}" "${sdl_ver}_${mixer_ver}_${imgui_ver}_${png_ver}_${zlib_ver#*:}"

open_stage
build_sdl_and_mixer "$sdl_src" "$sdl_ver" "$mixer_src" "$mixer_ver" -DSDL2_DISABLE_INSTALL=OFF

say "Dear ImGui $imgui_ver (sources)"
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

say "zlib $zlib_ver (static)"
# The static library alone: Debian's source leaves out the resource file its
# DLL needs. Installed as libz, the name libpng looks for.
zlib_dir=$(fetch "$zlib_src" "$zlib_ver")
cmake -S "$zlib_dir" -B "$work/build-zlib" "${toolchain_flags[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-}" >&2
cmake --build "$work/build-zlib" --target zlibstatic -j"$jobs" >&2
mkdir -p "$stage/lib" "$stage/include"
cp "$work/build-zlib/libzlibstatic.a" "$stage/lib/libz.a"
cp "$zlib_dir/zlib.h" "$work/build-zlib/zconf.h" "$stage/include/"

say "libpng $png_ver (static)"
png_dir=$(fetch "$png_src" "$png_ver")
cmake_build "$png_dir" "$work/build-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
# Its CMake export names zlib where it was staged; the build finds both
# libraries by name (FindPNG) and has no use for it.
rm -rf "$stage/lib/libpng"

close_stage <<EOF2
$sdl_src $sdl_ver
$mixer_src $mixer_ver
$imgui_src $imgui_ver
$zlib_src $zlib_ver
$png_src $png_ver
EOF2
