#ifndef AUDIO_SOFTSYNTH_OPL_NUKED_H
#define AUDIO_SOFTSYNTH_OPL_NUKED_H

#include "audio/fmopl.h"

namespace OPL {

// An emulated chip of the type on the system's OPL3 emulation library.
OPL *createNukedOPL(Config::OplType type);
// Whether that library is there.
bool isNukedOPLAvailable();

} // End of namespace OPL

#endif
