#!/usr/bin/env bash
# Cross-builds quillmoth for Windows x64:
#   scripts/build-windows.sh [--preset windows|release-windows] [BUILD_DIR] [extra cmake args...]
# The preset (CMakePresets.json; windows by default: with the tests) names the
# build folder too, build-<preset>, unless BUILD_DIR says another. It gives
# BUILD_DIR/quillmoth.exe and BUILD_DIR/quillmoth_studio.exe, linked
# statically (SDL2, SDL2_mixer, ImGui, the C++ runtime, winpthread; the
# studio's reference compiler, glslang). The libraries come from
# scripts/deps/cross-deps.sh and scripts/deps/cross-glslang.sh (built once,
# then cached).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
preset=windows
if [ "${1:-}" = "--preset" ]; then
  case "${2:-}" in windows|release-windows) preset=$2 ;; *) die "--preset takes windows or release-windows" ;; esac
  shift 2
fi
build=$(realpath -m "${1:-$root/build-$preset}")
[ $# -gt 0 ] && shift
source "$lib/compiler-cache.sh"
need_tools x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump cmake

prefix=$(bash "$root/scripts/deps/cross-deps.sh" | tail -1)
glslang_prefix=$(bash "$root/scripts/deps/cross-glslang.sh" | tail -1)
cd "$root"
cmake --preset "$preset" -B "$build" -DQUILLMOTH_DEPS_PREFIX="$prefix" -DQUILLMOTH_GLSLANG_PREFIX="$glslang_prefix" "$@"
# QUILLMOTH_TARGETS="a b" builds only those (scripts/release.sh: the programs).
targets=()
for target in ${QUILLMOTH_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"$jobs" "${targets[@]}"
