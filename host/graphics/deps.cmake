# FreeType, behind the outline fonts, lives in the host module "freetype" (see
# fonts/freetype-module.h); without it the host has no outline fonts.
set(_fonts ${CMAKE_CURRENT_SOURCE_DIR}/graphics/fonts)
tavrino_host_module(freetype SOURCES ${_fonts}/freetype.cpp ${_fonts}/ttf-freetype.cpp LIBS Freetype::Freetype)
