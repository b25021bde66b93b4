#!/usr/bin/env bash
# Builds quillmoth's capture and renders the production to a video, from the
# repository root: out/quillmoth.mp4 unless --out says otherwise. Needs no
# display. Arguments go to quillmoth_capture (see --help).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target quillmoth_capture quillmoth_music_file quillmoth_tracks
exec build/tools/quillmoth_capture "$@"
