# A program's executable target, made a program of its system: on Windows a
# GUI program (no console window of its own), entered through SDL2main's
# WinMain, which hands main UTF-8 arguments.
function(quillmoth_program target)
  if(WIN32)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    target_link_libraries(${target} PRIVATE SDL2::SDL2main)
  endif()
endfunction()
