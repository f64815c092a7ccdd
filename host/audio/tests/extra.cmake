# The MP3 test encodes its own fixture when the encoder library is installed.
find_library(TAVRINO_MP3LAME_LIBRARY mp3lame)
find_path(TAVRINO_MP3LAME_INCLUDE lame/lame.h)
if(TARGET host_audio_mp3 AND TAVRINO_MP3LAME_LIBRARY AND TAVRINO_MP3LAME_INCLUDE)
  target_link_libraries(host_audio_mp3 PRIVATE ${TAVRINO_MP3LAME_LIBRARY})
  target_compile_definitions(host_audio_mp3 PRIVATE TAVRINO_TEST_HAS_MP3_ENCODER)
endif()
# The CD-audio test writes a FLAC track with the encoder of the same library.
if(TARGET host_audio_audiocd AND TARGET PkgConfig::TAVRINO_FLAC)
  target_link_libraries(host_audio_audiocd PRIVATE PkgConfig::TAVRINO_FLAC)
  target_compile_definitions(host_audio_audiocd PRIVATE TAVRINO_TEST_HAS_FLAC_ENCODER)
endif()
# The FLAC test writes its files with the encoder of the same library.
if(TARGET host_audio_flac AND TARGET PkgConfig::TAVRINO_FLAC)
  target_link_libraries(host_audio_flac PRIVATE PkgConfig::TAVRINO_FLAC)
  target_compile_definitions(host_audio_flac PRIVATE TAVRINO_TEST_HAS_FLAC_ENCODER)
endif()
