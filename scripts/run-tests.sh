#!/usr/bin/env bash
# Builds quillmoth with its tests and runs them all (unit, GL, end to end).
# Usage: tools/run-tests.sh [build directory] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
source tools/compiler-cache.sh
cmake -S . -B "$build" -DQUILLMOTH_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
export SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=1
bash tools/with-display.sh ctest --test-dir "$build" --output-on-failure --no-tests=error -j 2
