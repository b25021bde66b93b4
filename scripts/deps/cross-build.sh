# Sourced by the scripts that build the Windows x64 build's libraries
# (cross-deps.sh, cross-glslang.sh), after lib/common.sh: the mingw-w64
# compilers, Debian's source packages (source-build.sh), and one prefix per
# script in a cache outside the source tree:
#   ${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}/<what it holds>_<recipe>/
host=x86_64-w64-mingw32
need_tools $host-gcc-posix $host-g++-posix cmake dpkg-source apt-get
source "$root/scripts/deps/source-build.sh"
cache=${QUILLMOTH_CROSS_CACHE:-$HOME/.cache/quillmoth-cross}
toolchain_flags=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake")

# Sets `prefix` for the calling script's libraries, named by `label` (their
# versions) and the recipe: that script and the files every cross build
# shares. A prefix already complete is printed, and the script ends there.
cross_prefix() {  # script label
  local recipe
  recipe=$(recipe_of "$1" "$root/scripts/deps/cross-build.sh" "$root/scripts/deps/source-build.sh" \
    "$root/cmake/mingw-w64.cmake")
  prefix=$cache/$2_$recipe
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
}
