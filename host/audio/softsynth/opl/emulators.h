#ifndef AUDIO_SOFTSYNTH_OPL_EMULATORS_H
#define AUDIO_SOFTSYNTH_OPL_EMULATORS_H

#include "audio/fmopl.h"

namespace OPL {

// An emulated chip of the type on one of the system's OPL3 emulation library's cores (the
// driver: Config::kNukedDriver or Config::kFastDriver), or null.
OPL *createLibraryOPL(Config::DriverId driver, Config::OplType type);
// Whether that library is there.
bool isLibraryOPLAvailable();

} // End of namespace OPL

#endif
