target_link_libraries(host_graphics PUBLIC Freetype::Freetype)
