#!/usr/bin/env bash
# Cross-builds quillmoth for Windows x64:
#   scripts/build-windows.sh [BUILD_DIR=build-windows] [extra cmake args...]
# gives BUILD_DIR/quillmoth.exe and BUILD_DIR/quillmoth_studio.exe, linked
# statically (SDL2, SDL2_mixer, ImGui, the C++ runtime, winpthread). The
# libraries come from scripts/deps/cross-deps.sh (built once, then cached).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
build=${1:-build-windows}
[ $# -gt 0 ] && shift
source "$lib/compiler-cache.sh"
need_tools x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump cmake

prefix=$(bash "$root/scripts/deps/cross-deps.sh" | tail -1)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQUILLMOTH_CROSS_PREFIX="$prefix" "$@"
# QUILLMOTH_TARGETS="a b" builds only those (scripts/release.sh: the programs).
targets=()
for target in ${QUILLMOTH_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"$jobs" "${targets[@]}"
