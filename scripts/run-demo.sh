#!/usr/bin/env bash
# Builds quillmoth and runs the demo from the repository root.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
source "$lib/compiler-cache.sh"
# In Release, in its own folder (build-demo/): the tests' build/ stays as it is.
cmake --preset demo >/dev/null
# The player, its music and its tracks.
cmake --build build-demo -j "$jobs" --target quillmoth quillmoth_music_file quillmoth_tracks
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running under a virtual X server (Xvfb) with the dummy audio driver; for a video instead: bash scripts/capture.sh (writes out/quillmoth.mp4)."
fi
exec bash "$lib/with-display.sh" build-demo/quillmoth "$@"
