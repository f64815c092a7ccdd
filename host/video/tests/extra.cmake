# The program-stream test encodes its own clip with the codec library's MPEG-1 encoder.
if(TARGET host_video_mpegps)
  target_link_libraries(host_video_mpegps PRIVATE PkgConfig::TAVRINO_AVCODEC)
endif()
