#!/usr/bin/env bash
# Builds quillmoth with its tests and runs them all (unit, GL, end to end).
# Usage: scripts/run-tests.sh [build directory] [extra cmake arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
build="${1:-build}"
shift || true
source "$lib/compiler-cache.sh"
cmake --preset dev -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
export SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=1
bash "$lib/with-display.sh" ctest --test-dir "$build" --output-on-failure --no-tests=error -j 2
