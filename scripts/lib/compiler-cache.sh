# Sourced by the build scripts: compile through ccache when it is installed,
# so a second build of the same sources (another build folder, a fresh clone
# on the same machine) takes seconds. Paths under the repository are hashed
# relative to it, so clones in other folders share the cache.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
fi
