# Writes the programs' version into OUT, from TEMPLATE (cli/version.cpp.in),
# at every build: GIVEN when the build was given one (QUILLMOTH_VERSION), else
# `git describe --always --dirty` of SOURCE_DIR when it is a git work tree of
# its own (GIT: the git program), else "unknown" (a source archive unpacked).
# OUT changes only when the version does, so an unchanged one rebuilds nothing.
#   cmake -DGIVEN=... -DGIT=... -DSOURCE_DIR=... -DTEMPLATE=... -DOUT=... -P version_text.cmake
set(version "${GIVEN}")
if(version STREQUAL "" AND GIT)
  # Only the tree's own history: a source archive unpacked inside another
  # work tree must not take that one's.
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty
      OUTPUT_VARIABLE version RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(version "")
    endif()
  endif()
endif()
if(version STREQUAL "")
  set(version unknown)
endif()
if(NOT version MATCHES "^[A-Za-z0-9._+-]+$")
  message(FATAL_ERROR "unusable version '${version}' (letters, digits, dots, underscores, pluses and hyphens only)")
endif()
set(QUILLMOTH_VERSION_TEXT "${version}")
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
message(STATUS "quillmoth version ${version}")
