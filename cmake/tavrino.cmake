# Helpers shared by the host, the engines and the tools.

# tavrino_add_test(NAME SOURCES... [LIBS libs...])
# A GoogleTest executable linked to the host library and the test harness.
function(tavrino_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tavrino_testing tavrino_host GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} tavrino_modules)
  # Test discovery passes one ENVIRONMENT entry intact; the source tree is compiled into the harness.
  # The time limits only catch a hang: the longest tests (a demo played through, twice) take a
  # minute or two alone, several times that on a loaded machine or under the emulator, and a
  # verdict must not depend on the machine's speed.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 PROPERTIES TIMEOUT 1500
    ENVIRONMENT "TAVRINO_PLUGIN_DIR=${TAVRINO_PLUGIN_DIR}")
endfunction()

# tavrino_add_engine(NAME SOURCES...)
# Compiles the engine's code once (object library NAME_engine_objects) into two products: the loadable
# plug-in NAME in build/<config>/plugins/, which exports only the four PLUGIN_* functions, and the
# shared library NAME_engine that the engine's tests, benchmarks and tools link, so that each test
# program holds only its own code.
function(tavrino_add_engine name)
  cmake_parse_arguments(E "" "" "SOURCES;PLUGIN_SOURCES;LIBS" ${ARGN})
  add_library(${name}_engine_objects OBJECT ${E_SOURCES} ${E_UNPARSED_ARGUMENTS})
  target_include_directories(${name}_engine_objects PUBLIC ${CMAKE_SOURCE_DIR}/engines)
  target_link_libraries(${name}_engine_objects PUBLIC tavrino_host ${E_LIBS})
  add_library(${name}_engine SHARED)
  target_link_libraries(${name}_engine PUBLIC ${name}_engine_objects tavrino_host)
  add_library(${name} MODULE ${E_PLUGIN_SOURCES})
  target_link_libraries(${name} PRIVATE ${name}_engine_objects tavrino_host)
  target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin-exports.map)
  set_target_properties(${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${TAVRINO_PLUGIN_DIR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/plugin-exports.map)
  add_dependencies(tavrino_plugins ${name})
endfunction()

# tavrino_engine_from_folder(NAME [LIBS libs...] [EXCLUDE regexes...])
# The usual layout of an engine folder: every .cpp below it except tests/ is engine code; every
# tests/test_*.cpp is one test program <NAME>_<file>; every other .cpp below tests/ (fixture
# writers and helpers) goes into the static library <NAME>_testsupport, linked into each test
# program and usable by tools that build demo games. Files matching an EXCLUDE pattern are left
# out (code for a library this build does not have, with its tests).
function(tavrino_engine_from_folder name)
  cmake_parse_arguments(F "" "" "LIBS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  foreach(x ${F_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${x}")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_module.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// The plug-in module: its code comes from the engine library.\n")
  endif()
  tavrino_add_engine(${name} SOURCES ${srcs} PLUGIN_SOURCES ${stub} LIBS ${F_LIBS})
  if(NOT TAVRINO_TESTS)
    return()
  endif()

  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  list(FILTER support EXCLUDE REGEX "/tests/test_[^/]*\\.cpp$")
  if(support)
    add_library(${name}_testsupport STATIC ${support})
    target_include_directories(${name}_testsupport PUBLIC ${dir}/tests ${CMAKE_SOURCE_DIR}/engines)
    target_link_libraries(${name}_testsupport PUBLIC ${name}_engine tavrino_testing tavrino_host GTest::gtest GTest::gmock)
    set(support_lib ${name}_testsupport)
  else()
    set(support_lib "")
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/test_*.cpp)
  foreach(x ${F_EXCLUDE})
    list(FILTER tests EXCLUDE REGEX "${x}")
  endforeach()
  foreach(t ${tests})
    get_filename_component(tname ${t} NAME_WE)
    string(REGEX REPLACE "^test_" "" tname ${tname})
    tavrino_add_test(${name}_${tname} SOURCES ${t} LIBS ${support_lib} ${name}_engine)
    target_include_directories(${name}_${tname} PRIVATE ${dir}/tests)
  endforeach()
endfunction()
