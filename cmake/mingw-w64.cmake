# Cross toolchain for Windows x64 with Debian's mingw-w64.
# The -posix compilers are pinned: the win32-threads variant (the default
# alternative) has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLMOTH_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLMOTH_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMOTH_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLMOTH_MINGW_HOST}-windres)

# The libraries built by scripts/deps/cross-deps.sh live in their own prefix, given
# as -DQUILLMOTH_DEPS_PREFIX=... (try_compile projects get it passed on).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMOTH_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMOTH_MINGW_HOST} ${QUILLMOTH_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(QUILLMOTH_DEPS_PREFIX)
  # pkg-config must never hand out the build machine's libraries.
  set(ENV{PKG_CONFIG_LIBDIR} ${QUILLMOTH_DEPS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Test programs built here run under wine (ctest, add_custom_command).
# One wine prefix per build folder, made on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run.sh --prefix ${CMAKE_BINARY_DIR}/wineprefix)
