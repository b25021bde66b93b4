# SDL2, SDL2_mixer and Dear ImGui, under one set of target names for every
# build: PkgConfig::SDL2, PkgConfig::SDL2_MIXER and PkgConfig::IMGUI, with the
# ImGui backends' sources in QUILLMOTH_IMGUI_BACKENDS and its headers in
# QUILLMOTH_IMGUI_INCLUDE; CLI11 as quillmoth_cli11.
#
# - Without QUILLMOTH_DEPS_PREFIX (the development build): the system's.
# - With it: SDL2 and SDL2_mixer (WAV, FLAC, Ogg Vorbis, MP3) from that
#   prefix, linked statically, so the programs need nothing a desktop lacks.
#   The Windows build (cmake/mingw-w64.cmake) needs it: scripts/deps/cross-deps.sh
#   builds the prefix and keeps ImGui's sources in it (its core is built
#   here), and the C++ runtime and winpthread are linked in too, so no DLL
#   goes beside the programs. The Linux release gets it from
#   scripts/deps/linux-deps.sh and takes ImGui, and its stb, from the system's
#   static libraries; SDL loads X11, Wayland, GL and the sound server itself.
set(QUILLMOTH_DEPS_PREFIX "" CACHE PATH
  "Prefix of the statically linked SDL2 and SDL2_mixer (the Windows build and the Linux release)")

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# CLI11, the programs' option parser: Debian's header-only package. Its
# headers are copied alone into the build folder and included from there, so
# that a cross build, which must never see the build machine's /usr/include
# (the Windows build: glibc's headers), finds them too.
set(QUILLMOTH_CLI11_DIR /usr/include/CLI CACHE PATH "Folder of CLI11's headers (CLI.hpp), from libcli11-dev")
if(NOT EXISTS ${QUILLMOTH_CLI11_DIR}/CLI.hpp)
  message(FATAL_ERROR "CLI11 is not in ${QUILLMOTH_CLI11_DIR}; run 'bash scripts/install-deps.sh' (libcli11-dev)")
endif()
file(COPY ${QUILLMOTH_CLI11_DIR}/ DESTINATION ${CMAKE_BINARY_DIR}/cli11/include/CLI)
add_library(quillmoth_cli11 INTERFACE)
target_include_directories(quillmoth_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11/include)

# The audio decoders SDL2_mixer carries (dr_flac, dr_mp3, stb_vorbis), as
# headers taken from Debian's source package of the mixer the build links.
set(QUILLMOTH_DECODERS_DIR "" CACHE PATH
  "Folder of dr_flac.h, dr_mp3.h and stb_vorbis.h (default: scripts/deps/decoders.sh fetches them)")
if(NOT QUILLMOTH_DECODERS_DIR)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/deps/decoders.sh
    OUTPUT_VARIABLE _decoders_out RESULT_VARIABLE _decoders_status OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ".*\n" "" _decoders_prefix "${_decoders_out}")
  if(NOT _decoders_status EQUAL 0 OR NOT EXISTS "${_decoders_prefix}/include/dr_flac.h")
    message(FATAL_ERROR "scripts/deps/decoders.sh could not provide the audio decoders; run 'bash scripts/install-deps.sh' first")
  endif()
  set(QUILLMOTH_DECODERS_DIR "${_decoders_prefix}/include" CACHE PATH "" FORCE)
endif()

if(WIN32 AND NOT QUILLMOTH_DEPS_PREFIX)
  message(FATAL_ERROR "The Windows build needs -DQUILLMOTH_DEPS_PREFIX=$(bash scripts/deps/cross-deps.sh | tail -1); scripts/build-windows.sh passes it")
endif()

if(NOT QUILLMOTH_DEPS_PREFIX)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  set(QUILLMOTH_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
  set(QUILLMOTH_IMGUI_INCLUDE /usr/include/imgui)
  return()
endif()

# The toolchain file already roots the Windows build's searches in the prefix.
if(NOT WIN32)
  list(APPEND CMAKE_PREFIX_PATH ${QUILLMOTH_DEPS_PREFIX})
endif()
# Searched afresh each time: a folder found in an earlier prefix stays in the
# cache otherwise, and a new prefix would link the old libraries.
unset(SDL2_DIR CACHE)
unset(SDL2_mixer_DIR CACHE)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# Under the names the development build's pkg-config gives, so every target
# links the same way in every build.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer-static)

if(WIN32)
  # libpng, static, with the zlib it needs (FindPNG links both), for the
  # image library; GLOBAL, as the pkg-config target of the other builds is.
  find_package(PNG REQUIRED)
  add_library(PkgConfig::PNG INTERFACE IMPORTED GLOBAL)
  target_link_libraries(PkgConfig::PNG INTERFACE PNG::PNG)

  # ImGui's core from the sources the prefix keeps, beside its backends.
  set(QUILLMOTH_IMGUI_INCLUDE ${QUILLMOTH_DEPS_PREFIX}/share/imgui/src)
  set(QUILLMOTH_IMGUI_BACKENDS ${QUILLMOTH_IMGUI_INCLUDE}/backends)
  add_library(quillmoth_imgui_core STATIC
    ${QUILLMOTH_IMGUI_INCLUDE}/imgui.cpp ${QUILLMOTH_IMGUI_INCLUDE}/imgui_draw.cpp
    ${QUILLMOTH_IMGUI_INCLUDE}/imgui_tables.cpp ${QUILLMOTH_IMGUI_INCLUDE}/imgui_widgets.cpp
    ${QUILLMOTH_IMGUI_INCLUDE}/imgui_demo.cpp ${QUILLMOTH_IMGUI_INCLUDE}/misc/cpp/imgui_stdlib.cpp)
  target_include_directories(quillmoth_imgui_core SYSTEM PUBLIC ${QUILLMOTH_IMGUI_INCLUDE}
                             ${QUILLMOTH_IMGUI_INCLUDE}/misc/cpp)
  target_compile_options(quillmoth_imgui_core PRIVATE -w)
  add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::IMGUI INTERFACE quillmoth_imgui_core)
  add_link_options(-static)
else()
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  find_library(QUILLMOTH_STB_STATIC libstb.a REQUIRED)
  list(TRANSFORM IMGUI_LINK_LIBRARIES REPLACE ".*/libstb\\.so$" ${QUILLMOTH_STB_STATIC})
  set_target_properties(PkgConfig::IMGUI PROPERTIES INTERFACE_LINK_LIBRARIES "${IMGUI_LINK_LIBRARIES}")
  set(QUILLMOTH_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
  set(QUILLMOTH_IMGUI_INCLUDE /usr/include/imgui)
endif()
