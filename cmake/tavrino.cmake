# Helpers shared by the host, the engines and the tools.

# tavrino_add_test(NAME SOURCES... [LIBS libs...])
# A GoogleTest executable linked to the host library and the test harness.
function(tavrino_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tavrino_testing tavrino_host GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "TAVRINO_PLUGIN_DIR=${TAVRINO_PLUGIN_DIR};TAVRINO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tavrino_add_engine(NAME SOURCES...)
# Builds the engine's code as a static library NAME_engine (linked by its tests) and the loadable
# plug-in NAME in build/<config>/plugins/, which exports only the four PLUGIN_* functions.
function(tavrino_add_engine name)
  cmake_parse_arguments(E "" "" "SOURCES;PLUGIN_SOURCES;LIBS" ${ARGN})
  add_library(${name}_engine STATIC ${E_SOURCES} ${E_UNPARSED_ARGUMENTS})
  target_include_directories(${name}_engine PUBLIC ${CMAKE_SOURCE_DIR}/engines)
  target_link_libraries(${name}_engine PUBLIC tavrino_host ${E_LIBS})
  set_target_properties(${name}_engine PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  add_library(${name} MODULE ${E_PLUGIN_SOURCES})
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${name}_engine -Wl,--no-whole-archive tavrino_host)
  set_target_properties(${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${TAVRINO_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  add_dependencies(tavrino_plugins ${name})
endfunction()
