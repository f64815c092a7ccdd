# The program-stream test encodes its own clip with the codec library's MPEG-1 encoder.
if(TARGET host_video_mpegps AND TARGET PkgConfig::TAVRINO_AVCODEC)
  target_link_libraries(host_video_mpegps PRIVATE PkgConfig::TAVRINO_AVCODEC)
  target_compile_definitions(host_video_mpegps PRIVATE TAVRINO_TEST_HAS_CODEC_LIBRARY)
endif()
# The AVI test encodes its clips of delaying codecs with the same library's encoders.
if(TARGET host_video_avi AND TARGET PkgConfig::TAVRINO_AVCODEC)
  target_link_libraries(host_video_avi PRIVATE PkgConfig::TAVRINO_AVCODEC)
  target_compile_definitions(host_video_avi PRIVATE TAVRINO_TEST_HAS_CODEC_LIBRARY)
endif()
