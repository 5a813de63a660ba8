# Shared build rules: one strict warning set for every target, the sanitizer
# switch, and the engine/analysis split of each subsystem folder.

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

# miran_tests(name LIBS lib...): every *_test.cpp of the folder in one test program.
function(miran_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT test_src)
    return()
  endif()
  add_executable(miran_${name}_tests ${test_src})
  target_include_directories(miran_${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(miran_${name}_tests PRIVATE ${ARG_LIBS} GTest::gtest_main Threads::Threads)
  target_compile_definitions(miran_${name}_tests PRIVATE
    MIRAN_DATA_DIR="${MIRAN_DATA_DIR}" MIRAN_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    MIRAN_BINARY="$<TARGET_FILE:miran>")
  miran_warnings(miran_${name}_tests)
  add_dependencies(miran_${name}_tests miran)
  gtest_discover_tests(miran_${name}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
