#!/usr/bin/env bash
# Builds quillmoth and runs the demo from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# The player, its music and its tracks; the tests share the build folder.
cmake --build build -j "$(nproc)" --target quillmoth quillmoth_music_file quillmoth_tracks
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running under a virtual X server (Xvfb) with the dummy audio driver; for a video instead: bash tools/capture.sh (writes out/quillmoth.mp4)."
fi
exec bash tools/with-display.sh build/quillmoth "$@"
