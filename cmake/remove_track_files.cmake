# Removes the compiled track files in DIR before they are compiled again, so
# that a track taken out of the text form stops driving its uniform.
# Usage: cmake -DDIR=<folder> -DPREFIX=<prefix> -P cmake/remove_track_files.cmake
file(GLOB old_tracks "${DIR}/${PREFIX}_*.track")
if(old_tracks)
  file(REMOVE ${old_tracks})
endif()
