# The libraries behind some music and sound services live in host modules of their own (see
# common/host-module.h); no engine sees their headers. A library that is not found leaves its
# module out and the service reports itself unavailable.
pkg_check_modules(TAVRINO_FLUIDSYNTH IMPORTED_TARGET fluidsynth)
pkg_check_modules(TAVRINO_ADPLUG IMPORTED_TARGET adplug)
pkg_check_modules(TAVRINO_MPG123 IMPORTED_TARGET libmpg123)
pkg_check_modules(TAVRINO_ESPEAK IMPORTED_TARGET espeak-ng)
pkg_check_modules(TAVRINO_FLAC IMPORTED_TARGET flac)
set(_audio ${CMAKE_CURRENT_SOURCE_DIR}/audio)
tavrino_host_module(fluidsynth SOURCES ${_audio}/softsynth/fluidsynth.cpp LIBS PkgConfig::TAVRINO_FLUIDSYNTH)
tavrino_host_module(adplug SOURCES ${_audio}/softsynth/opl/emulators.cpp LIBS PkgConfig::TAVRINO_ADPLUG)
tavrino_host_module(mpg123 SOURCES ${_audio}/decoders/mp3.cpp LIBS PkgConfig::TAVRINO_MPG123)
tavrino_host_module(espeak SOURCES ${_audio}/tts-espeak.cpp LIBS PkgConfig::TAVRINO_ESPEAK)
tavrino_host_module(flac SOURCES ${_audio}/decoders/flac.cpp LIBS PkgConfig::TAVRINO_FLAC)
