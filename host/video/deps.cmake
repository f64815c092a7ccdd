# The compressed video codecs of the AVI decoder come from libavcodec (no engine sees its headers).
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVRINO_AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(host_video PUBLIC PkgConfig::TAVRINO_AVCODEC)
