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
source "$root/scripts/deps/cross-build.sh"

read -r glslang_src glslang_ver <<<"$(source_of glslang-dev)"
cross_prefix "${BASH_SOURCE[0]}" "glslang_${glslang_ver}"

open_stage
# The GLSL front end alone: no HLSL, no SPIR-V optimiser (it would want
# SPIRV-Tools built too), none of its own programs or tests.
say "glslang $glslang_ver (static: the GLSL front end)"
glslang_dir=$(fetch "$glslang_src" "$glslang_ver")
cmake_build "$glslang_dir" "$work/build-glslang" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_EXTERNAL=OFF -DENABLE_OPT=OFF -DENABLE_HLSL=OFF -DENABLE_GLSLANG_BINARIES=OFF -DENABLE_SPVREMAPPER=OFF \
  -DENABLE_CTEST=OFF -DENABLE_PCH=OFF

close_stage <<EOF2
$glslang_src $glslang_ver
EOF2
