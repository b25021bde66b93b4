# Sourced by scripts/deps/linux-deps.sh, scripts/deps/cross-deps.sh and
# scripts/deps/decoders.sh: libraries built from Debian's own source packages,
# at the versions the development build links, into a prefix in a cache
# (keyed by those versions and this recipe). The caller sources lib/common.sh
# (say, die) and sets `cache` and `prefix` before open_stage.

source_of() {  # binary package -> "srcpkg version"
  local out
  if out=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null) && [ -n "${out#* }" ]; then
    echo "$out"
  else
    die "$1 is not installed, so the version the Linux build uses is unknown: run 'bash scripts/install-deps.sh'"
  fi
}

# A short hash of the files that say how the libraries are built: a change
# to them makes a new prefix rather than reusing one built another way.
recipe_of() {  # files...
  cat "$@" | sha256sum | cut -c1-8
}

# apt-get source needs deb-src entries; scripts/deps/deb-src.sh adds them for the
# machine's own suites when there are none. The versions to try, in order:
# the one installed, while the archive has its source, then the archive's
# later Debian revisions of the same upstream version, newest first (the same
# library with the distribution's later fixes: an archive moves on after a
# machine is set up, and a mirror may lack the newest).
source_versions() {  # srcpkg version -> prints versions, one a line
  # Read whole, then searched: a grep that stops at the first match would
  # cut apt-cache off, and pipefail would call that a miss.
  versions_of() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p'; }
  local versions
  versions=$(versions_of "$1")
  if ! grep -qxF "$2" <<<"$versions"; then
    bash "$(dirname "${BASH_SOURCE[0]}")/deb-src.sh" >&2 || die "could not add deb-src entries"
    versions=$(versions_of "$1")
  fi
  if grep -qxF "$2" <<<"$versions"; then echo "$2"; fi
  awk -v up="${2%-*}-" -v own="$2" 'index($0, up) == 1 && $0 != own' <<<"$versions" | sort -Vr -u |
    while read -r later; do
      if dpkg --compare-versions "$later" gt "$2"; then echo "$later"; fi
    done
}

# A work folder in the cache, removed on exit. Libraries are configured for
# their final prefix and installed under `stage`, the same prefix below a
# DESTDIR, so nothing in them names the work folder.
open_stage() {
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  destdir=$work/dest
  stage=$destdir$prefix
  mkdir -p "$stage"
}

fetch() {  # srcpkg version -> prints the unpacked directory
  local version dir
  for version in $(source_versions "$1" "$2"); do
    dir=$work/src/$1/${version//:/_}
    mkdir -p "$dir"
    if (cd "$dir" && apt-get source -qq "$1=$version" >&2); then
      [ "$version" = "$2" ] || say "$1 $2 can't be fetched from the archive: building $version, the same upstream version with later fixes"
      find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
      return 0
    fi
  done
  die "could not fetch the source of $1 $2 (nor of a later revision of it) from the archive"
}

# SDL2_mixer as the release programs need it: WAV, and the FLAC, Ogg Vorbis
# and MP3 decoders it carries inside it (dr_flac, stb_vorbis, dr_mp3), so a
# musician's file plays with no codec library beside the programs.
mixer_flags=(
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON
  -DSDL2MIXER_WAVE=ON
  -DSDL2MIXER_FLAC=ON -DSDL2MIXER_FLAC_DRFLAC=ON -DSDL2MIXER_FLAC_LIBFLAC=OFF
  -DSDL2MIXER_VORBIS=STB
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_CMD=OFF
  -DSDL2MIXER_GME=OFF -DSDL2MIXER_WAVPACK=OFF
)

# Configures, builds and installs one CMake project for the final prefix,
# into the stage. `toolchain_flags` (set by the caller) picks the compilers;
# the stage is where later projects find the earlier ones.
cmake_build() {  # source dir, build dir, extra args...
  local src=$1 bld=$2; shift 2
  cmake -S "$src" -B "$bld" "${toolchain_flags[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$stage" -DQUILLMOTH_DEPS_PREFIX="$stage" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-}" "$@" >&2
  cmake --build "$bld" -j"$jobs" >&2
  DESTDIR=$destdir cmake --install "$bld" >&2
}

# SDL2 and SDL2_mixer, static, for the toolchain in `toolchain_flags`.
build_sdl_and_mixer() {  # sdl_src sdl_ver mixer_src mixer_ver [extra SDL flags...]
  local sdl_src=$1 sdl_ver=$2 mixer_src=$3 mixer_ver=$4 dir; shift 4
  say "SDL2 $sdl_ver (static)"
  dir=$(fetch "$sdl_src" "$sdl_ver")
  cmake_build "$dir" "$work/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "$@"
  say "SDL2_mixer $mixer_ver (static: WAV, FLAC, Ogg Vorbis, MP3)"
  dir=$(fetch "$mixer_src" "$mixer_ver")
  cmake_build "$dir" "$work/build-mixer" "${mixer_flags[@]}"
}

# Moves the staged prefix into place, its versions (standard input) beside it,
# and prints the prefix.
close_stage() {
  if grep -rlIF "$work" "$stage" >&2; then
    die "the files above name the build's work folder"
  fi
  cat >"$stage/versions.txt"
  touch "$stage/.complete"
  # A leftover without the mark is not ours to trust; a complete one from a
  # run that finished first is as good as this one.
  [ -f "$prefix/.complete" ] || rm -rf "$prefix"
  mv -T "$stage" "$prefix" 2>/dev/null || [ -f "$prefix/.complete" ] || die "could not move the build into $prefix"
  say "done: $prefix"
  echo "$prefix"
}
