#!/usr/bin/env bash
# Builds the Windows programs with their tests and runs them under wine:
#   scripts/run-windows-tests.sh [BUILD_DIR=build-windows] [HOST_BUILD_DIR=build-windows-host]
# 1. the unit tests, cross-built, through CTest's emulator (scripts/lib/wine-run.sh),
#    and the check of what the programs import;
# 2. the end-to-end cases that a Windows user meets, from the Linux test
#    binary (HOST_BUILD_DIR, a Linux build of its own: the windows-host preset),
#    against the Windows player and studio.
# One wine prefix lives in BUILD_DIR, and one wine server serves the run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
build=$(realpath -m "${1:-build-windows}")
host=$(realpath -m "${2:-build-windows-host}")

source "$lib/compiler-cache.sh"
bash scripts/build-windows.sh --preset windows "$build" >/dev/null
cmake --preset windows-host -B "$host" -DQUILLMOTH_WINDOWS_BUILD="$build" >/dev/null
cmake --build "$host" -j"$jobs" --target quillmoth_e2e_tests

export WINEPREFIX=$build/wineprefix WINEDEBUG=${WINEDEBUG:--all,err+module}
export SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=1
run() {
  source "$lib/wine-server.sh"
  trap wine_server_stop EXIT
  wine_server_start "$build/wine-start.log"
  status=0
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j 2 || status=1
  ctest --test-dir "$host" --output-on-failure --no-tests=error -L windows || status=1
  return $status
}
export -f run
export build host lib
bash "$lib/with-display.sh" bash -c run
