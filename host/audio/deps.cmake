# Libraries behind the host's music and sound services (no engine sees their headers).
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVRINO_FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(TAVRINO_ADPLUG REQUIRED IMPORTED_TARGET adplug)
pkg_check_modules(TAVRINO_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(TAVRINO_ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(TAVRINO_FLAC REQUIRED IMPORTED_TARGET flac)
target_link_libraries(host_audio PUBLIC PkgConfig::TAVRINO_FLUIDSYNTH PkgConfig::TAVRINO_ADPLUG
                      PkgConfig::TAVRINO_MPG123 PkgConfig::TAVRINO_ESPEAK PkgConfig::TAVRINO_FLAC)
