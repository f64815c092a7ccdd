# The test plug-in "testrect" and the checks that run it end to end. The plug-in is set up at
# the end of the top-level configuration, when the program and the plug-in group exist.
set(TESTRECT_DIR ${CMAKE_CURRENT_SOURCE_DIR}/engines/tests/testplugin CACHE INTERNAL "")

function(testrect_setup)
  tavrino_add_engine(testrect
    SOURCES ${TESTRECT_DIR}/testrect.cpp ${TESTRECT_DIR}/metaengine.cpp
    PLUGIN_SOURCES ${TESTRECT_DIR}/plugin.cpp)
  target_include_directories(testrect_engine PUBLIC ${TESTRECT_DIR})
  # A module with a wrong plug-in version, in a folder of its own.
  add_library(badversion MODULE ${TESTRECT_DIR}/badversion.cpp)
  target_link_libraries(badversion PRIVATE tavrino_host)
  set_target_properties(badversion PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-plugins/badversion)
  foreach(t host_engines_plugin host_engines_tavrino host_engines_saves host_engines_main_menu)
    if(TARGET ${t})
      target_link_libraries(${t} PRIVATE testrect_engine)
      add_dependencies(${t} testrect badversion)
      if(TARGET tavrino)
        add_dependencies(${t} tavrino)
      endif()
      target_compile_definitions(${t} PRIVATE TAVRINO_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        TAVRINO_BAD_PLUGIN_DIR="${CMAKE_BINARY_DIR}/test-plugins/badversion")
    endif()
  endforeach()
  add_test(NAME engines_xvfb_check
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-check ${CMAKE_BINARY_DIR}/bin/tavrino ${TAVRINO_PLUGIN_DIR}
      ${CMAKE_BINARY_DIR}/bin/tavrino-make-demo)
  # A real window needs the machine to itself: beside a full parallel run it can be too slow to show.
  # Every demo form plays for a few seconds in a window, so the check grows with their number: it
  # takes about seven minutes alone; the limit only catches a hang.
  set_tests_properties(engines_xvfb_check PROPERTIES TIMEOUT 2700 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL testrect_setup)
