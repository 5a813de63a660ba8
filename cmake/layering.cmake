# Which headers a layer's code may include. Read both at configure time (to tell
# engine tests from screen tests) and by check_engine_includes.cmake at build time.
#
# Code checked here uses the standard library and the headers of the folders it
# is given: an engine its own folder, numeric/ and the folders of the engines it
# links; the batch front end and the figure writers the engines and themselves.
# Within those folders, headers named *_analyses.h, *_screen.h or *_screens.h
# belong to the screens, and of plot/ only the pattern file is not drawing, so
# none of them pass; platform/, screen/ and shell/ are never given.

# Headers outside the given folders that every checked layer may still share (none yet).
set(MIRAN_ENGINE_SHARED_HEADERS "")
# System headers of the window and display, refused everywhere checked; engines
# also stay clear of the font and image libraries, which the figure writers use.
set(MIRAN_DISPLAY_SYSTEM_HEADERS "^(SDL|SDL2/|X11/)")
set(MIRAN_ENGINE_SYSTEM_HEADERS "^(SDL|SDL2/|X11/|ft2build\\.h|freetype/|png\\.h|pngconf\\.h|cairo)")

# miran_engine_header(header folders out): header is a path below src/
# ("lines/full_wave.h"); folders are the folders the includer may use.
function(miran_engine_header header folders out)
  set(ok FALSE)
  string(REGEX MATCH "^[^/]+" folder "${header}")
  get_filename_component(name "${header}" NAME)
  if(header IN_LIST MIRAN_ENGINE_SHARED_HEADERS)
    set(ok TRUE)
  elseif(NOT header MATCHES "/" OR NOT folder IN_LIST folders)
    set(ok FALSE)
  elseif(folder STREQUAL "plot" AND NOT name STREQUAL "pattern_file.h")
    set(ok FALSE)
  elseif(name MATCHES "_(analyses|screens?)\\.h$")
    set(ok FALSE)
  else()
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()
