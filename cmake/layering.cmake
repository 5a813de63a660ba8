# Which headers engine code may include. Read both at configure time (to tell
# engine tests from screen tests) and by check_engine_includes.cmake at build time.
#
# An engine uses the standard library, numeric/ and the engine headers of its
# own folder and of the engines it links. In a subsystem folder, headers named
# *_analyses.h, *_screen.h or *_screens.h belong to the screens; so do all of
# platform/, screen/, shell/, batch/ and the plot drawing (all of plot/ but the
# pattern file).

set(MIRAN_FRONT_END_FOLDERS platform screen shell batch)
# Headers outside the engine folders that engines may still share (none yet).
set(MIRAN_ENGINE_SHARED_HEADERS "")
# Libraries that only the display, fonts and images use.
set(MIRAN_FRONT_END_SYSTEM_HEADERS "^(SDL|SDL2/|ft2build\\.h|freetype/|png\\.h|pngconf\\.h|X11/)")

# miran_engine_header(header folders out): header is a path below src/
# ("lines/full_wave.h"); folders are the folders the includer may use.
function(miran_engine_header header folders out)
  set(ok FALSE)
  string(REGEX MATCH "^[^/]+" folder "${header}")
  get_filename_component(name "${header}" NAME)
  if(header IN_LIST MIRAN_ENGINE_SHARED_HEADERS)
    set(ok TRUE)
  elseif(NOT header MATCHES "/" OR folder IN_LIST MIRAN_FRONT_END_FOLDERS)
    set(ok FALSE)
  elseif(folder STREQUAL "plot" AND NOT name STREQUAL "pattern_file.h")
    set(ok FALSE)
  elseif(name MATCHES "_(analyses|screens?)\\.h$")
    set(ok FALSE)
  elseif(folder IN_LIST folders)
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()
