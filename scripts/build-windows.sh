#!/usr/bin/env bash
# Cross-builds quillmoth for Windows x64:
#   tools/build-windows.sh [BUILD_DIR=build-windows] [extra cmake args...]
# gives BUILD_DIR/quillmoth.exe and BUILD_DIR/quillmoth_studio.exe, linked
# statically (SDL2, SDL2_mixer, ImGui, the C++ runtime, winpthread). The
# libraries come from tools/cross-deps.sh (built once, then cached).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build-windows}
[ $# -gt 0 ] && shift
source "$root/tools/compiler-cache.sh"

missing=()
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump cmake; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-windows.sh: missing ${missing[*]}; install the cross toolchain with 'bash tools/install-deps.sh'" \
       "(Debian packages g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64, cmake)" >&2
  exit 1
fi

prefix=$(bash "$root/tools/cross-deps.sh" | tail -1)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQUILLMOTH_CROSS_PREFIX="$prefix" "$@"
# QUILLMOTH_TARGETS="a b" builds only those (tools/release.sh: the programs).
targets=()
for target in ${QUILLMOTH_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"${QUILLMOTH_JOBS:-2}" "${targets[@]}"
