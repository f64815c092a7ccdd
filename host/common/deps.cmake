# zlib behind the host's deflate, gzip and ZIP readers (no engine sees its header).
target_link_libraries(host_common PUBLIC ZLIB::ZLIB)

# The tables of the multi-byte code pages are generated from the build machine's converter by
# tools/codepage_tables, compiled and run with the build machine's own compiler (in a cross build
# too, so that every build gets the same tables); see common/codepage-tables.h.
if(CMAKE_CROSSCOMPILING)
  find_program(TAVRINO_BUILD_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
else()
  set(TAVRINO_BUILD_CXX ${CMAKE_CXX_COMPILER})
endif()
set(_cp_source ${CMAKE_SOURCE_DIR}/tools/codepage_tables/codepage_tables.cpp)
set(_cp_tool ${CMAKE_BINARY_DIR}/build-machine/tavrino-codepage-tables)
set(_cp_tables ${CMAKE_BINARY_DIR}/generated/codepage-tables.cpp)
add_custom_command(OUTPUT ${_cp_tool}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-machine
  COMMAND ${TAVRINO_BUILD_CXX} -std=c++17 -O2 -Wall -o ${_cp_tool} ${_cp_source}
  DEPENDS ${_cp_source}
  COMMENT "Building the code page table generator for the build machine")
add_custom_command(OUTPUT ${_cp_tables}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${_cp_tool} ${_cp_tables}
  DEPENDS ${_cp_tool}
  COMMENT "Generating the multi-byte code page tables")
target_sources(host_common PRIVATE ${_cp_tables})
