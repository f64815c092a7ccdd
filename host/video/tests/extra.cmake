# The program-stream test encodes its own clip with the codec library's MPEG-1 encoder.
if(TARGET host_video_mpegps AND TARGET PkgConfig::TAVRINO_AVCODEC)
  target_link_libraries(host_video_mpegps PRIVATE PkgConfig::TAVRINO_AVCODEC)
  target_compile_definitions(host_video_mpegps PRIVATE TAVRINO_TEST_HAS_CODEC_LIBRARY)
endif()
