# The SDL2 back end lives in the host module "sdl", built when TAVRINO_SDL is on and SDL2 is
# found; otherwise createSdlSystem answers null.
set(_sdl_sources ${CMAKE_CURRENT_SOURCE_DIR}/backends/sdl/sdl-system.cpp)
if(TAVRINO_SDL)
  tavrino_host_module(sdl SOURCES ${_sdl_sources} LIBS SDL2::SDL2)
else()
  tavrino_host_module(sdl SOURCES ${_sdl_sources} LIBS TAVRINO_SDL_OFF)
endif()
# The 16-bit row conversion passes GCC vectors between its own local functions; on a PowerPC
# without a vector unit GCC notes that such code has no stable calling convention, which does not
# concern code that never crosses a library boundary.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "powerpc")
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/backends/base/base-system.cpp PROPERTIES COMPILE_OPTIONS -Wno-psabi)
endif()
