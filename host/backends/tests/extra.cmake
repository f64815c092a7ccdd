# The SDL back end's test talks to SDL directly (to push window-system events).
if(TARGET host_backends_sdl AND TAVRINO_SDL)
  target_link_libraries(host_backends_sdl PRIVATE SDL2::SDL2)
  target_compile_definitions(host_backends_sdl PRIVATE TAVRINO_HAVE_SDL=1)
endif()
