# Sourced by scripts/deps/cross-deps.sh and scripts/deps/linux-deps.sh: building libraries
# from Debian's own source packages into a prefix in a cache, keyed by their
# versions. The caller sources lib/common.sh (say, die) and sets cache and prefix before
# open_stage; cmake_build is its own (each passes its own toolchain).

source_of() {  # binary package -> "srcpkg version"
  local out
  if out=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null) && [ -n "${out#* }" ]; then
    echo "$out"
  else
    die "$1 is not installed, so the version the Linux build uses is unknown: run 'bash scripts/install-deps.sh'"
  fi
}

# apt-get source needs deb-src entries; scripts/deps/deb-src.sh adds them for the
# machine's own suites when there are none.
ensure_source() {  # srcpkg version
  has_source() { apt-cache showsrc "$1" 2>/dev/null | grep -q "^Version: $2\$"; }
  has_source "$1" "$2" && return 0
  bash "$(dirname "${BASH_SOURCE[0]}")/deb-src.sh" >&2 || die "could not add deb-src entries"
  has_source "$1" "$2" || die "no source package $1 $2 in the archive"
}

# A work folder in the cache, removed on exit; the prefix is staged in it.
open_stage() {
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  stage=$work/prefix
  mkdir -p "$stage"
}

fetch() {  # srcpkg version -> prints the unpacked directory
  local dir=$work/src/$1
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq "$1=$2" >&2) || die "apt-get source $1=$2 failed"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

# Moves the staged prefix into place, its versions (standard input) beside it,
# and prints the prefix.
close_stage() {
  # CMake and pkg-config files name the staging folder; point them at the
  # final place before the rename.
  { grep -rlIF "$stage" "$stage" 2>/dev/null || true; } | while read -r f; do
    sed -i "s|$stage|$prefix|g" "$f"
  done
  cat >"$stage/versions.txt"
  touch "$stage/.complete"
  # A leftover without the mark is not ours to trust; a complete one from a
  # run that finished first is as good as this one.
  [ -f "$prefix/.complete" ] || rm -rf "$prefix"
  mv -T "$stage" "$prefix" 2>/dev/null || [ -f "$prefix/.complete" ] || die "could not move the build into $prefix"
  say "done: $prefix"
  echo "$prefix"
}
