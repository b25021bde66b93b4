#!/usr/bin/env bash
# Tests the archives that scripts/release.sh made of a production (this
# repository's own unless --production names another's root), as a party's
# organisers would use them: each is unpacked into an empty folder whose path
# has a space, an apostrophe and non-ASCII letters, and its player is started
# from there with nothing else set up: natively for Linux, under wine in a
# fresh prefix for Windows. It must show the demo, and Escape must end it
# with status 0. Also: each archive holds exactly its one folder with what it
# must ship (the production's res/, its tracks as compiled from their text
# now, nothing else), the zip is under 64 MB, and the programs need no
# library a default desktop (or Windows) lacks.
#
#   bash scripts/release.sh [--production DIR] [--only linux|windows] &&
#     bash scripts/test-release.sh [--production DIR] [--only linux|windows]
#
# The archives' names come from `scripts/release.sh --names` with the same
# options. Needs a display: without one it runs itself under
# scripts/lib/with-display.sh. Waits are generous (a software renderer takes a
# second a frame) and end as soon as what they wait for is seen; nothing is
# timed.
set -uo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "${BASH_SOURCE[0]}")/lib/with-display.sh" bash "$0" "$@"
fi
options=("$@")
production=
while [ $# -gt 0 ]; do
  case $1 in
    --production) production=${2:-}; shift 2 || shift ;;
    --only) shift 2 || shift ;;
    *) echo "usage: bash scripts/test-release.sh [--production DIR] [--only linux|windows]" >&2; exit 2 ;;
  esac
done
[ -z "$production" ] || production=$(cd "$production" && pwd) || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$lib/wine-server.sh"
cd "$root"
[ -n "$production" ] || production=$root
export SDL_AUDIODRIVER=dummy

linux_archive=
windows_archive=
names=$(bash scripts/release.sh --names "${options[@]}" 2>/dev/null) || {
  echo "FAIL: scripts/release.sh --names ${options[*]} gave no names"
  exit 1
}
for archive in $names; do
  case $archive in
    *-linux-x86_64.tar.gz) linux_archive=$root/$archive ;;
    *-windows-x64.zip) windows_archive=$root/$archive ;;
  esac
done
linux_name=$(basename "${linux_archive:-x}" .tar.gz)
windows_name=$(basename "${windows_archive:-x}" .zip)
max_zip_bytes=$((64 * 1024 * 1024))
# The production as the programs read it: its name titles the player's window.
settings=$(cd "$production" && "$root/build/tools/quillmoth_production") || exit 1
setting() { sed -n "s/^$1 //p" <<<"$settings" | head -n 1; }
title_pattern="^$(setting name | sed 's/[][\\.*^$+?(){}|]/\\&/g')\$"
music=$(setting music)

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok: $*"; }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

work=$(mktemp -d /tmp/quillmoth-release-test.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -z "${WINEPREFIX:-}" ] || wine_server_stop
  rm -rf "$work"
}
trap cleanup EXIT
entry_folder="Jörg's party entry"

# The production's tracks compiled from their text now, to hold the
# archives' against.
mkdir -p "$work/tracks"
"$root/build/tools/quillmoth_track" build-all "$production/res/rocket/demo.tracks" "$work/tracks" sync >/dev/null ||
  bad "res/rocket/demo.tracks does not compile"

# What every archive must hold, relative to its folder, besides the programs:
# the production's shaders, its tracks' text and its tracks compiled from
# it, its music and production.conf when it has one.
expected_res() {
  (cd "$production" && find -L res/shader -type f && echo res/rocket/demo.tracks && echo "$music" &&
    { [ ! -f res/production.conf ] || echo res/production.conf; })
  (cd "$work/tracks" && ls | sed 's|^|res/rocket/|')
}

# $1: list of the archive's paths (files only, folder prefix included), $2:
# folder name, $3...: the programs.
check_contents() {
  local list=$1 name=$2; shift 2
  local tops
  tops=$(cut -d/ -f1 <"$list" | sort -u)
  if [ "$tops" = "$name" ]; then ok "$name: one top folder"; else bad "$name: top folders are: $(echo $tops)"; fi
  local want have missing extra
  want=$( (expected_res; echo README.txt; printf '%s\n' "$@") | sort)
  have=$(sed -n "s|^$name/||p" <"$list" | grep -v '/$' | sort)
  missing=$(comm -23 <(echo "$want") <(echo "$have"))
  extra=$(comm -13 <(echo "$want") <(echo "$have"))
  if [ -z "$missing" ]; then ok "$name: programs, README.txt, every shader, track and the music"
  else bad "$name: missing $(echo $missing)"; fi
  if [ -z "$extra" ]; then ok "$name: nothing else"
  else bad "$name: also holds $(echo $extra)"; fi
  if grep -q "^$name/res/shader/lib/." "$list"; then
    ok "$name: res/shader/lib/"
  else
    bad "$name: no res/shader/lib/"
  fi
}

# The unpacked archive's compiled tracks hold what the text compiles to now.
# $1: the unpacked folder.
check_tracks() {
  local track differ=()
  for track in "$work"/tracks/*; do
    cmp -s "$track" "$1/res/rocket/$(basename "$track")" || differ+=("$(basename "$track")")
  done
  if [ ${#differ[@]} = 0 ]; then ok "$(basename "$1"): every track as res/rocket/demo.tracks compiles now"
  else bad "$(basename "$1"): tracks not as the text compiles: ${differ[*]}"; fi
}

# The screen's brightest grey level, 0 to 255.
screen_max() {
  xwd -root -silent 2>/dev/null | convert xwd:- -colorspace gray -format '%[fx:int(255*maxima)]' info: 2>/dev/null || echo 0
}

# Runs a player (command words after the folder) from `folder` until the
# screen shows something, then presses `key` (xdotool's name) in its window
# and waits for it to end. $1: label, $2: folder, $3: key, rest: the command.
# Sets run_status and leaves the log in $work/<label>.log.
play_and_press() {
  local label=$1 folder=$2 key=$3; shift 3
  local log=$work/$label.log
  xsetroot -solid black
  (cd "$folder" && exec "$@") >"$log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local shown=0
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    if [ "$(screen_max)" -gt 24 ]; then shown=1; break; fi
    sleep 1
  done
  if [ "$shown" = 1 ]; then ok "$label: the demo is on screen"; else bad "$label: the screen stayed black"; fi
  # QUILLMOTH_RELEASE_SHOTS=DIR keeps what the screen showed, to look at.
  if [ "$shown" = 1 ] && [ -n "${QUILLMOTH_RELEASE_SHOTS:-}" ]; then
    mkdir -p "$QUILLMOTH_RELEASE_SHOTS"
    xwd -root -silent | convert xwd:- "$QUILLMOTH_RELEASE_SHOTS/$label.png"
  fi
  # The key in the player's window until it has ended (the first press may
  # come before the window takes keys).
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    timeout 20 xdotool search --sync --name "$title_pattern" windowfocus --sync key "$key" >/dev/null 2>&1
    for _ in 1 2 3 4 5; do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
  done
  if kill -0 "$pid" 2>/dev/null; then
    bad "$label: still running after $key"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid"
  run_status=$?
  if [ "$run_status" = 0 ]; then ok "$label: $key ends it with status 0"
  else bad "$label: status $run_status"; sed 's/^/    /' "$log" | tail -20; fi
}

# --- Linux ---------------------------------------------------------------
if [ -z "$linux_archive" ]; then
  echo "(no Linux archive asked for)"
elif [ ! -f "$linux_archive" ]; then
  bad "no $linux_archive: run scripts/release.sh first"
else
  echo "$linux_archive: $(stat -c %s "$linux_archive") bytes"
  tar -tzf "$linux_archive" >"$work/linux.list"
  check_contents "$work/linux.list" "$linux_name" quillmoth quillmoth_studio
  dest=$work/linux/$entry_folder
  mkdir -p "$dest"
  tar -C "$dest" -xzf "$linux_archive"
  here=$dest/$linux_name
  check_tracks "$here"
  # Libraries from the system: only those of every desktop. Nothing else
  # (SDL2, SDL2_mixer, ImGui, codecs) may be needed.
  allowed='^(linux-vdso\.so|ld-linux-x86-64\.so|libc\.so|libm\.so|libdl\.so|libpthread\.so|librt\.so|libstdc\+\+\.so|libgcc_s\.so|libGL\.so|libEGL\.so|libGLX\.so|libGLdispatch\.so|libOpenGL\.so|libX[A-Za-z0-9_-]*\.so|libxcb[a-z0-9_-]*\.so|libxkbcommon\.so|libwayland-[a-z]+\.so|libasound\.so|libpulse[a-z-]*\.so|libpipewire-[0-9.]+\.so)'
  for program in quillmoth quillmoth_studio; do
    needed=$(readelf -d "$here/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    strangers=$(echo "$needed" | grep -Ev "$allowed")
    if [ -z "$strangers" ]; then ok "$program needs only base system libraries: $(echo $needed)"
    else bad "$program needs $(echo $strangers)"; fi
    if ldd "$here/$program" | grep -q "not found"; then bad "$program: ldd finds a library missing"
    else ok "$program: ldd resolves everything"; fi
  done
  if grep -q $'\r' "$here/README.txt"; then bad "Linux README.txt has CR"; else ok "Linux README.txt"; fi
  SDL_VIDEO_X11_FORCE_EGL=1 play_and_press linux "$here" Escape ./quillmoth
fi

# --- Windows -------------------------------------------------------------
if [ -z "$windows_archive" ]; then
  echo "(no Windows archive asked for)"
elif [ ! -f "$windows_archive" ]; then
  bad "no $windows_archive: run scripts/release.sh first"
else
  size=$(stat -c %s "$windows_archive")
  echo "$windows_archive: $size bytes"
  if [ "$size" -lt "$max_zip_bytes" ]; then ok "the zip is under 64 MB ($size bytes)"
  else bad "the zip is $size bytes, not under 64 MB"; fi
  unzip -Z1 "$windows_archive" >"$work/windows.list"
  check_contents "$work/windows.list" "$windows_name" quillmoth.exe quillmoth_studio.exe
  dest=$work/windows/$entry_folder
  mkdir -p "$dest"
  unzip -q "$windows_archive" -d "$dest"
  here=$dest/$windows_name
  check_tracks "$here"
  if [ "$(tr -cd '\r' <"$here/README.txt" | wc -c)" = "$(wc -l <"$here/README.txt")" ]; then
    ok "Windows README.txt ends every line with CRLF"
  else
    bad "Windows README.txt has lines without CRLF"
  fi
  # Only Windows' own DLLs (tests/windows/allowed_dlls.txt): none are shipped.
  for program in quillmoth.exe quillmoth_studio.exe; do
    if imports=$(cd "$here" && bash "$root/tests/windows/check_imports.sh" "$program" 2>&1); then ok "$imports"
    else bad "$imports"; fi
  done
  if command -v wine >/dev/null 2>&1; then
    export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine_server_start "$work/wine-start.log"
    play_and_press windows "$here" Escape wine ./quillmoth.exe
    # Alt+F4 is Windows' own close (wine's, here). On Linux it is the window
    # manager's close, which Xvfb has none of.
    play_and_press windows-alt-f4 "$here" alt+F4 wine ./quillmoth.exe
    wine_server_stop
    unset WINEPREFIX
  else
    bad "wine is not installed: run scripts/install-deps.sh"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
