# Shared build rules: one strict warning set for every target, the sanitizer
# switch, the engine/analysis split of each subsystem folder and the checks
# that keep engines free of the front end.
include(${CMAKE_CURRENT_LIST_DIR}/layering.cmake)

function(miran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports overlaps in inlined std::string copies that cannot happen (its bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(MIRAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(MIRAN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(MIRAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# miran_subsystem(name [ENGINE_DEPS lib...] [DEPS lib...])
# Files ending in _analysis.cpp are the interactive screens (library miran_<name>);
# every other .cpp is engine code (library miran_<name>_engine), which links
# numeric and the engines named in ENGINE_DEPS only, so a screen include fails to build.
function(miran_subsystem name)
  cmake_parse_arguments(ARG "" "" "ENGINE_DEPS;DEPS" ${ARGN})
  file(GLOB all_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(engine_src "")
  set(analysis_src "")
  foreach(f ${all_src})
    if(f MATCHES "_analysis\\.cpp$")
      list(APPEND analysis_src ${f})
    else()
      list(APPEND engine_src ${f})
    endif()
  endforeach()
  if(engine_src)
    add_library(miran_${name}_engine STATIC ${engine_src})
    target_include_directories(miran_${name}_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(miran_${name}_engine PUBLIC miran_numeric ${ARG_ENGINE_DEPS})
    target_compile_options(miran_${name}_engine PRIVATE -Wfloat-conversion)
    miran_warnings(miran_${name}_engine)
    set_property(GLOBAL APPEND PROPERTY MIRAN_ENGINES miran_${name}_engine)
  else()
    add_library(miran_${name}_engine INTERFACE)
    target_include_directories(miran_${name}_engine INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(miran_${name}_engine INTERFACE miran_numeric ${ARG_ENGINE_DEPS})
  endif()
  if(analysis_src)
    add_library(miran_${name} STATIC ${analysis_src})
    target_link_libraries(miran_${name} PUBLIC miran_${name}_engine miran_screen miran_plot ${ARG_DEPS})
    miran_warnings(miran_${name})
  else()
    add_library(miran_${name} INTERFACE)
    target_link_libraries(miran_${name} INTERFACE miran_${name}_engine ${ARG_DEPS})
  endif()
endfunction()

# The folder below src/ an engine target is built from.
function(miran_engine_folder target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_filename_component(folder "${dir}" NAME)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# The folders an engine target may include from: its own, numeric, and those
# of the engines it links, transitively.
function(miran_engine_folders target out)
  get_property(engines GLOBAL PROPERTY MIRAN_ENGINES)
  miran_engine_folder(${target} folder)
  set(folders ${folder} numeric)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib IN_LIST engines)
      miran_engine_folders(${lib} more)
      list(APPEND folders ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# miran_check_layer(target folders system_regex): two checks that fail the
# build. The target's sources may reach only the headers of the given folders
# and no system header matching system_regex (check_engine_includes.cmake), and
# the whole archive links with nothing but the libraries it names, so a call into
# a screen, plot or platform function is an undefined reference.
function(miran_check_layer target folders system_regex)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
  miran_engine_folder(${target} folder)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  set(files "")
  foreach(f IN LISTS srcs)
    get_filename_component(f "${f}" ABSOLUTE BASE_DIR "${dir}")
    list(APPEND files "${f}")
  endforeach()
  list(JOIN files "," files_arg)
  list(JOIN folders "," folders_arg)
  set(stamp ${CMAKE_BINARY_DIR}/layering/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSRC_ROOT=${CMAKE_SOURCE_DIR}/src -DFOLDERS=${folders_arg}
      -DFILES=${files_arg} -DSYSTEM=${system_regex} -DLAYER=${target} -DSTAMP=${stamp}
      -P ${CMAKE_SOURCE_DIR}/cmake/check_engine_includes.cmake
    DEPENDS ${files} ${headers} ${CMAKE_SOURCE_DIR}/cmake/check_engine_includes.cmake
      ${CMAKE_SOURCE_DIR}/cmake/layering.cmake
    COMMENT "Checking the includes of ${target}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)

  add_executable(${target}_alone ${CMAKE_SOURCE_DIR}/cmake/engine_alone.cpp)
  target_link_libraries(${target}_alone PRIVATE -Wl,--whole-archive ${target} -Wl,--no-whole-archive)
  set_target_properties(${target}_alone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layering)
endfunction()

# Every engine library, once all are defined, held to its folders; then the
# front ends that must work without a display (the batch mode, the figure
# writers), held to the engines, the file layer and themselves.
function(miran_check_engines)
  get_property(engines GLOBAL PROPERTY MIRAN_ENGINES)
  set(all_engine_folders "")
  foreach(target IN LISTS engines)
    miran_engine_folders(${target} folders)
    miran_check_layer(${target} "${folders}" "${MIRAN_ENGINE_SYSTEM_HEADERS}")
    list(APPEND all_engine_folders ${folders})
  endforeach()
  list(REMOVE_DUPLICATES all_engine_folders)
  foreach(front_end IN ITEMS figures batch)
    if(TARGET miran_${front_end})
      miran_check_layer(miran_${front_end} "${front_end};figures;files;${all_engine_folders}"
        "${MIRAN_DISPLAY_SYSTEM_HEADERS}")
    endif()
  endforeach()
  # The Python module's own code sits on the batch front end.
  if(TARGET miran_python)
    miran_check_layer(miran_python "python;batch;figures;${all_engine_folders}" "${MIRAN_DISPLAY_SYSTEM_HEADERS}")
  endif()
endfunction()

# miran_links_to(libs wanted out): whether any of libs is, or links, the target wanted.
function(miran_links_to libs wanted out)
  set(found FALSE)
  foreach(lib IN LISTS libs)
    if(lib STREQUAL wanted)
      set(found TRUE)
    elseif(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(deps ${lib} LINK_LIBRARIES)
      endif()
      if(deps)
        miran_links_to("${deps}" ${wanted} found)
      endif()
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# miran_test_program(target LIBS lib... SOURCES file...): one gtest program.
function(miran_test_program target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    MIRAN_DATA_DIR="${MIRAN_DATA_DIR}" MIRAN_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    MIRAN_BINARY="$<TARGET_FILE:miran>")
  miran_warnings(${target})
  add_dependencies(${target} miran)
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# miran_tests(name LIBS lib...): the *_test.cpp files of the folder. Those that
# include nothing but the folder's engine headers and numeric/ form
# miran_<name>_tests, linked with the engine library alone; the rest form
# miran_<name>_screen_tests, linked with LIBS. (Editing a test re-runs CMake,
# so a test that gains a screen include moves to the screen program.)
function(miran_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT test_src)
    return()
  endif()
  get_property(engines GLOBAL PROPERTY MIRAN_ENGINES)
  set(engine_lib "")
  if(name STREQUAL "numeric")
    set(engine_lib miran_numeric)
  elseif("miran_${name}_engine" IN_LIST engines)
    set(engine_lib miran_${name}_engine)
  endif()
  set(engine_tests "")
  set(screen_tests "")
  foreach(f IN LISTS test_src)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    set(engine_only FALSE)
    if(engine_lib)
      set(engine_only TRUE)
      file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
        miran_engine_header("${CMAKE_MATCH_1}" "${name};numeric" ok)
        if(NOT ok)
          set(engine_only FALSE)
        endif()
      endforeach()
    endif()
    if(engine_only)
      list(APPEND engine_tests ${f})
    else()
      list(APPEND screen_tests ${f})
    endif()
  endforeach()
  if(engine_tests)
    miran_test_program(miran_${name}_tests LIBS ${engine_lib} SOURCES ${engine_tests})
  endif()
  if(screen_tests)
    set(target miran_${name}_tests)
    if(engine_tests)
      set(target miran_${name}_screen_tests)
    endif()
    miran_links_to("${ARG_LIBS}" miran_platform with_platform)
    if(with_platform)
      list(APPEND screen_tests ${CMAKE_SOURCE_DIR}/tests/data_dir.cpp)
    endif()
    miran_test_program(${target} LIBS ${ARG_LIBS} SOURCES ${screen_tests})
  endif()
endfunction()
