#!/usr/bin/env bash
# Makes the archives a demo party takes, from the repository root:
#   dist/quillmoth-<version>-windows-x64.zip
#   dist/quillmoth-<version>-linux-x86_64.tar.gz
# <version> is `git describe --tags --always --dirty`. Each unpacks to one
# folder of that name: the player at its top, the studio, res/ and README.txt.
# Builds only what it ships, in build-release-linux and build-release-windows
# (reused when present). The Linux programs link SDL2 and SDL2_mixer
# statically (tools/linux-deps.sh), the Windows ones everything
# (tools/build-windows.sh), so neither needs a library beside it.
# An archive appears under its name only when complete.
#
#   bash tools/release.sh [--only linux|windows]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
source tools/compiler-cache.sh
jobs=${QUILLMOTH_JOBS:-2}
say() { echo "release: $*" >&2; }
die() { say "$*"; exit 1; }

only=both
case "${1:-}" in
  "") ;;
  --only) case "${2:-}" in linux|windows) only=$2 ;; *) die "--only takes linux or windows" ;; esac ;;
  *) die "usage: bash tools/release.sh [--only linux|windows]" ;;
esac
want() { [ "$only" = both ] || [ "$only" = "$1" ]; }

# Everything this needs, checked before anything is built.
need=()
have() { command -v "$1" >/dev/null 2>&1; }
have git || need+=(git)
have cmake || need+=(cmake)
have g++ || need+=(build-essential)
have pkg-config || need+=(pkg-config)
have dpkg-source || need+=(dpkg-dev)
if want windows; then
  have zip || need+=(zip)
  have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
fi
if [ ${#need[@]} -gt 0 ]; then
  die "missing tools; install them with: sudo apt-get install -y ${need[*]}  (or: bash tools/install-deps.sh)"
fi
! want windows || [ -f tools/build-windows.sh ] || die "tools/build-windows.sh is missing"

version=$(git describe --tags --always --dirty)
case $version in
  *[!A-Za-z0-9._+-]*) die "unusable version '$version' from git describe" ;;
esac
linux_name=quillmoth-$version-linux-x86_64
windows_name=quillmoth-$version-windows-x64
mkdir -p dist
stage=$(mktemp -d "$root/dist/.stage.XXXXXX")
trap 'rm -rf "$stage" dist/.*.part-$$' EXIT

# --- Linux ---------------------------------------------------------------
# Built for either archive: it generates the music both ship.
say "Linux: SDL2 and SDL2_mixer (static)"
prefix=$(bash tools/linux-deps.sh | tail -1)
[ -f "$prefix/.complete" ] || die "tools/linux-deps.sh gave no prefix"
say "Linux: build-release-linux"
cmake -S . -B build-release-linux -DCMAKE_BUILD_TYPE=Release -DQUILLMOTH_LINUX_DEPS_PREFIX="$prefix" \
  -DQUILLMOTH_TESTS=OFF -DQUILLMOTH_BENCH=OFF >/dev/null
# The music and the compiled tracks are written into res/ by the build.
cmake --build build-release-linux -j"$jobs" \
  --target quillmoth quillmoth_studio quillmoth_music_file quillmoth_tracks >&2

# --- Windows -------------------------------------------------------------
if want windows; then
  say "Windows: build-release-windows"
  QUILLMOTH_TARGETS="quillmoth quillmoth_studio" bash tools/build-windows.sh build-release-windows -DCMAKE_BUILD_TYPE=Release \
    -DQUILLMOTH_TESTS=OFF -DQUILLMOTH_BENCH=OFF >&2
  for exe in quillmoth.exe quillmoth_studio.exe; do
    [ -f "build-release-windows/$exe" ] || die "build-release-windows/$exe was not built"
  done
fi

# --- The folders and archives ----------------------------------------------
# res/ as the programs read it: every shader (lib/ too), every compiled track,
# the tracks' text and the music.
copy_res() {  # destination folder
  local to=$1/res
  mkdir -p "$to/rocket"
  cp -R res/shader "$to/shader"
  [ -f res/vexel_aineet.wav ] || die "res/vexel_aineet.wav was not generated"
  cp res/vexel_aineet.wav "$to/"
  cp res/rocket/demo.tracks "$to/rocket/"
  local tracks=(res/rocket/sync_*.track)
  [ -f "${tracks[0]}" ] || die "no compiled tracks in res/rocket"
  cp "${tracks[@]}" "$to/rocket/"
}

readme() {  # player file name, how to start it
  cat <<EOF
quillmoth $version
==================

A real-time audiovisual demo: a full-screen OpenGL window, one piece of
music and thirty scenes driven by keyframed sync tracks. It runs to the end
of the music (2 minutes 16 seconds) by itself; no set-up is needed.

Start
-----
$2

Keep the folder as it is: the player reads res/ beside it.

Display: the first one. To pick another, give its number:
    $1 1    the second display
    $1 2    the third display

Keys
----
Escape or Alt+F4    quit at once

Needs
-----
A graphics driver with OpenGL 4.1 and a sound device. It shows 1920x1080,
full screen, in step with the display's refresh.

Also here
---------
quillmoth_studio: the authoring tool (a window with transport, live reload of
shaders and tracks, and a track editor). Space pauses, Escape quits.

res/: the shaders (res/shader), the sync tracks (res/rocket/demo.tracks and
its compiled res/rocket/sync_*.track files) and the music (res/vexel_aineet.wav).
EOF
}

archives=()
# Written under a temporary name in dist/ and renamed, so a name in dist/ is
# always a whole archive.
if want linux; then
  linux_dir=$stage/$linux_name
  mkdir -p "$linux_dir"
  install -m 755 build-release-linux/quillmoth build-release-linux/quillmoth_studio "$linux_dir/"
  strip "$linux_dir/quillmoth" "$linux_dir/quillmoth_studio"
  copy_res "$linux_dir"
  readme ./quillmoth "Open a terminal in this folder and run ./quillmoth
(or double-click quillmoth in a file manager that runs programs)." >"$linux_dir/README.txt"
  tmp=dist/.$linux_name.tar.gz.part-$$
  tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$tmp" "$linux_name"
  mv -f "$tmp" "dist/$linux_name.tar.gz"
  archives+=("dist/$linux_name.tar.gz")
fi

if want windows; then
  windows_dir=$stage/$windows_name
  mkdir -p "$windows_dir"
  install -m 755 build-release-windows/quillmoth.exe build-release-windows/quillmoth_studio.exe "$windows_dir/"
  x86_64-w64-mingw32-strip "$windows_dir/quillmoth.exe" "$windows_dir/quillmoth_studio.exe"
  copy_res "$windows_dir"
  readme quillmoth.exe "Double-click quillmoth.exe." | sed 's/$/\r/' >"$windows_dir/README.txt"
  tmp=dist/.$windows_name.zip.part-$$
  rm -f "$tmp"
  (cd "$stage" && zip -q -r -X "$root/$tmp" "$windows_name")
  mv -f "$tmp" "dist/$windows_name.zip"
  archives+=("dist/$windows_name.zip")
fi

for archive in "${archives[@]}"; do
  say "$archive: $(stat -c %s "$archive") bytes"
  echo "$archive"
done
