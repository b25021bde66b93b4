#!/usr/bin/env bash
# Builds the reference compiler's libraries for the Windows x64 build:
# glslang from Debian's own source package, at the version the Linux build
# links (glslang-dev), static, into a cache outside the source tree:
#   ${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}/glslang_<version>_<recipe>/
# A prefix of its own beside scripts/deps/cross-deps.sh's, so that a change
# to either recipe rebuilds only its own libraries. A second run finds the
# prefix and returns at once. The prefix is the last line of stdout:
#   prefix=$(bash scripts/deps/cross-glslang.sh | tail -1)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
host=x86_64-w64-mingw32
need_tools $host-gcc-posix $host-g++-posix cmake dpkg-source apt-get
source "$root/scripts/deps/source-build.sh"

read -r glslang_src glslang_ver <<<"$(source_of glslang-dev)"

cache=${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}
recipe=$(recipe_of "${BASH_SOURCE[0]}" "$root/scripts/deps/source-build.sh" "$root/cmake/mingw-w64.cmake")
prefix=$cache/glslang_${glslang_ver}_$recipe
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

open_stage
toolchain_flags=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake")
ensure_source "$glslang_src" "$glslang_ver"
# The GLSL front end alone: no HLSL, no SPIR-V optimiser (it would want
# SPIRV-Tools built too), none of its own programs or tests.
say "glslang $glslang_ver (static: the GLSL front end)"
cmake_build "$(fetch "$glslang_src" "$glslang_ver")" "$work/build-glslang" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_EXTERNAL=OFF -DENABLE_OPT=OFF -DENABLE_HLSL=OFF -DENABLE_GLSLANG_BINARIES=OFF -DENABLE_SPVREMAPPER=OFF \
  -DENABLE_CTEST=OFF -DENABLE_PCH=OFF

close_stage <<EOF2
$glslang_src $glslang_ver
EOF2
