#!/usr/bin/env bash
# The Windows player's frame cost under wine against the Linux player's, on
# one machine in one run: quillmoth_frame_bench of both builds, alternated.
#   scripts/windows-frame-bench.sh [WINDOWS_BUILD=build-windows] [LINUX_BUILD=build] [FRAMES=120] [ROUNDS=3]
# Both builds need their tests on (the bench stands on the test fixture).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
windows=$(realpath -m "${1:-build-windows}")
linux=$(realpath -m "${2:-build}")
frames=${3:-120}
rounds=${4:-3}
export SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=1
export WINEPREFIX=$windows/wineprefix WINEDEBUG=${WINEDEBUG:--all,err+module}
bench() {
  source "$lib/wine-server.sh"
  trap wine_server_stop EXIT
  wine_server_start "$windows/wine-start.log"
  for round in $(seq "$rounds"); do
    l=$("$linux/bench/quillmoth_frame_bench" "$frames" | sed -n 's/^frame_ms \([0-9.]*\).*/\1/p')
    w=$(bash "$lib/wine-run.sh" "$windows/bench/quillmoth_frame_bench.exe" "$frames" | tr -d '\r' |
        sed -n 's/^frame_ms \([0-9.]*\).*/\1/p')
    echo "round $round: linux $l ms/frame, windows under wine $w ms/frame, ratio $(awk -v w="$w" -v l="$l" 'BEGIN { printf "%.2f", w / l }')"
  done
}
export -f bench
export windows linux frames rounds lib
bash "$lib/with-display.sh" bash -c bench
