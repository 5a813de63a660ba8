# cmake -DCHECK=cmake/check_engine_includes.cmake -DWORK=dir -P engine_includes_test.cmake
# The include check on a small tree: each case is one engine source of
# lines/ (which links the arrays engine) and whether the check must refuse it.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
set(src "${WORK}/src")
file(WRITE "${src}/numeric/format.h" "#pragma once\n#include <string>\n")
file(WRITE "${src}/screen/screen.h" "#pragma once\n")
file(WRITE "${src}/plot/pattern_file.h" "#pragma once\n")
file(WRITE "${src}/plot/pattern_plot.h" "#pragma once\n")
file(WRITE "${src}/arrays/synthesis.h" "#pragma once\n#include \"numeric/format.h\"\n")
file(WRITE "${src}/wire/pws_kernel.h" "#pragma once\n")
file(WRITE "${src}/lines/lines_analyses.h" "#pragma once\n")
file(WRITE "${src}/lines/line_calculators.h" "#pragma once\n#include <vector>\n")
file(WRITE "${src}/lines/tainted.h" "#pragma once\n  #  include \"screen/screen.h\"\n")

# name | include line | refused
set(cases
  "own engine header|#include \"lines/line_calculators.h\"|0"
  "own header named short|#include \"line_calculators.h\"|0"
  "numeric and the standard library|#include \"numeric/format.h\"\n#include <cmath>|0"
  "a linked engine's header|#include \"arrays/synthesis.h\"|0"
  "a screen header|#include \"screen/screen.h\"|1"
  "the folder's analyses header|#include \"lines/lines_analyses.h\"|1"
  "the analyses header named short|#include \"lines_analyses.h\"|1"
  "a screen header by a relative path|#include \"../screen/screen.h\"|1"
  "a screen header through an engine header|#include \"lines/tainted.h\"|1"
  "plot drawing|#include \"plot/pattern_plot.h\"|1"
  "an engine that is not linked|#include \"wire/pws_kernel.h\"|1"
  "SDL|#include <SDL2/SDL.h>|1")

set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  list(GET parts 2 refused)
  file(WRITE "${src}/lines/case.cpp" "${text}\nint f() { return 0; }\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC_ROOT=${src} -DFOLDERS=lines,numeric,arrays
    -DFILES=${src}/lines/case.cpp -P ${CHECK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got 0)
  else()
    set(got 1)
  endif()
  if(NOT got EQUAL refused)
    list(APPEND failed "${name}: refused=${got}, expected ${refused}\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
