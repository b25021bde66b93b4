#!/usr/bin/env bash
# Builds the Windows programs with their tests and runs them under wine:
#   tools/run-windows-tests.sh [BUILD_DIR=build-windows] [HOST_BUILD_DIR=build]
# 1. the unit tests, cross-built, through CTest's emulator (tools/wine-run.sh),
#    and the check of what the programs import;
# 2. the end-to-end cases that a Windows user meets, from the Linux test
#    binary (HOST_BUILD_DIR), against the Windows player and studio.
# One wine prefix lives in BUILD_DIR, and one wine server serves the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-windows}")
host=$(realpath -m "${2:-build}")

bash tools/build-windows.sh "$build" -DQUILLMOTH_TESTS=ON >/dev/null
cmake -S . -B "$host" -DQUILLMOTH_TESTS=ON -DQUILLMOTH_WINDOWS_BUILD="$build" >/dev/null
cmake --build "$host" -j"${QUILLMOTH_JOBS:-2}" --target quillmoth_e2e_tests

export WINEPREFIX=$build/wineprefix WINEDEBUG=${WINEDEBUG:--all,err+module}
export SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=1
run() {
  # A persistent wine server: each program then starts in a fraction of a
  # second instead of seconds. The first start's output goes to a file, not a
  # pipe: wine's services inherit it and would hold the pipe open.
  mkdir -p "$WINEPREFIX"
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  bash tools/wine-run.sh cmd /c exit >"$build/wine-start.log" 2>&1
  status=0
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j 2 || status=1
  ctest --test-dir "$host" --output-on-failure --no-tests=error -L windows || status=1
  return $status
}
export -f run
export build host
bash tools/with-display.sh bash -c run
