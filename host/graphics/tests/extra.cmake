# The Toolbox's tests build their resource files, fonts and pictures with its fixture writers,
# on the host's resource-fork writer.
foreach(t mactoolbox_resources mactoolbox_quickdraw mactoolbox_pictures mactoolbox_text mactoolbox_menus)
  if(TARGET host_graphics_${t})
    target_sources(host_graphics_${t} PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/graphics/tests/mactoolbox/toolbox_writers.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/common/tests/format_writers.cpp)
  endif()
endforeach()
