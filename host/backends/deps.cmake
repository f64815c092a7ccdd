# The SDL2 back end lives in the host module "sdl", built when TAVRINO_SDL is on and SDL2 is
# found; otherwise createSdlSystem answers null.
set(_sdl_sources ${CMAKE_CURRENT_SOURCE_DIR}/backends/sdl/sdl-system.cpp)
if(TAVRINO_SDL)
  tavrino_host_module(sdl SOURCES ${_sdl_sources} LIBS SDL2::SDL2)
else()
  tavrino_host_module(sdl SOURCES ${_sdl_sources} LIBS TAVRINO_SDL_OFF)
endif()
