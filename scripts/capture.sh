#!/usr/bin/env bash
# Builds quillmoth's capture and renders the production to a video, from the
# repository root: out/quillmoth.mp4 unless --out says otherwise. Needs no
# display. Arguments go to quillmoth_capture (see --help).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
source "$lib/compiler-cache.sh"
# In Release, in the demo's folder (build-demo/): the tests' build/ stays as it is.
cmake --preset demo >/dev/null
cmake --build build-demo -j "$jobs" --target quillmoth_capture quillmoth_music_file quillmoth_tracks
exec build-demo/tools/quillmoth_capture "$@"
