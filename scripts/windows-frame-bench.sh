#!/usr/bin/env bash
# The Windows player's frame cost under wine against the Linux player's, on
# one machine in one run: quillmoth_frame_bench of both builds, alternated.
#   tools/windows-frame-bench.sh [WINDOWS_BUILD=build-windows] [LINUX_BUILD=build] [FRAMES=120] [ROUNDS=3]
# Both builds need their tests on (the bench stands on the test fixture).
set -euo pipefail
cd "$(dirname "$0")/.."
windows=$(realpath -m "${1:-build-windows}")
linux=$(realpath -m "${2:-build}")
frames=${3:-120}
rounds=${4:-3}
export SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=1
export WINEPREFIX=$windows/wineprefix WINEDEBUG=${WINEDEBUG:--all,err+module}
bench() {
  mkdir -p "$WINEPREFIX"
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  bash tools/wine-run.sh cmd /c exit >"$windows/wine-start.log" 2>&1
  for round in $(seq "$rounds"); do
    l=$("$linux/bench/quillmoth_frame_bench" "$frames" | sed -n 's/^frame_ms \([0-9.]*\).*/\1/p')
    w=$(bash tools/wine-run.sh "$windows/bench/quillmoth_frame_bench.exe" "$frames" | tr -d '\r' |
        sed -n 's/^frame_ms \([0-9.]*\).*/\1/p')
    echo "round $round: linux $l ms/frame, windows under wine $w ms/frame, ratio $(awk -v w="$w" -v l="$l" 'BEGIN { printf "%.2f", w / l }')"
  done
}
export -f bench
export windows linux frames rounds
bash tools/with-display.sh bash -c bench
