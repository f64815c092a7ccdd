# The SDL back end's test drives the back end's classes and SDL directly (to push window-system
# events).
if(TARGET host_backends_sdl AND TARGET tavrino_sdl_objects)
  target_link_libraries(host_backends_sdl PRIVATE tavrino_sdl_objects SDL2::SDL2)
  target_compile_definitions(host_backends_sdl PRIVATE TAVRINO_HAVE_SDL=1)
endif()
# With the tool-window layer, its windows are tried in the OpenGL window too.
if(TARGET host_backends_sdl AND TARGET tavrino_sdl_objects AND TARGET tavrino_imgui)
  target_link_libraries(host_backends_sdl PRIVATE tavrino_imgui)
  target_compile_definitions(host_backends_sdl PRIVATE TAVRINO_HAVE_IMGUI=1)
endif()
