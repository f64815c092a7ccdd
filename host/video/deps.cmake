# The compressed video codecs come from the system's codec library, which the host opens only when
# a film needs it: codec-library.cpp reaches it through the host module "avcodec" (see
# common/host-module.h), so the host library itself does not link it. A host built without the
# library has the uncompressed and run-length AVI codecs only, and no 4X or MPEG film decoder.
pkg_check_modules(TAVRINO_AVCODEC IMPORTED_TARGET libavcodec libavutil)
set(_video ${CMAKE_CURRENT_SOURCE_DIR}/video)
tavrino_host_module(avcodec SOURCES ${_video}/codec-library-module.cpp LIBS PkgConfig::TAVRINO_AVCODEC)
# From a static build of the library (the cross build's) a module would take only the objects
# its own code calls, while the host finds every other function in it by name: it takes the whole
# archives, placed before the libraries so that nothing of them is linked twice.
set(_codec_archives ${TAVRINO_AVCODEC_LINK_LIBRARIES})
list(FILTER _codec_archives INCLUDE REGEX "\\.a$")
if(TARGET tavrino_avcodec AND _codec_archives)
  target_link_options(tavrino_avcodec PRIVATE LINKER:--whole-archive ${_codec_archives} LINKER:--no-whole-archive)
endif()
get_target_property(_video_sources host_video SOURCES)
if(TARGET PkgConfig::TAVRINO_AVCODEC)
  list(REMOVE_ITEM _video_sources ${_video}/codec-library-absent.cpp)
  # As system headers, as the imported target gives them: the library's own macros (its MKTAG
  # among them) are its business.
  target_include_directories(host_video SYSTEM PRIVATE
    $<TARGET_PROPERTY:PkgConfig::TAVRINO_AVCODEC,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(host_video PRIVATE TAVRINO_HAVE_CODEC_LIBRARY=1)
else()
  list(REMOVE_ITEM _video_sources ${_video}/codec-library.cpp ${_video}/4xm_decoder.cpp ${_video}/mpegps_decoder.cpp)
endif()
set_property(TARGET host_video PROPERTY SOURCES ${_video_sources})
