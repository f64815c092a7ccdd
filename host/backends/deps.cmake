# The SDL2 back end is built only when TAVRINO_SDL is on; otherwise its sources are dropped and
# createSdlSystem answers null.
if(TAVRINO_SDL)
  target_link_libraries(host_backends PUBLIC SDL2::SDL2)
  target_compile_definitions(host_backends PRIVATE TAVRINO_HAVE_SDL=1)
else()
  get_target_property(_backend_sources host_backends SOURCES)
  list(FILTER _backend_sources EXCLUDE REGEX "/backends/sdl/")
  set_property(TARGET host_backends PROPERTY SOURCES ${_backend_sources})
endif()
