// The animation file's frames and the sound stored with them.

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

uint32 NibraEngine::animFrameSoundLength() const {
	return 0;
}

void NibraEngine::animFileRestoreSoundStorage(uint32 position) {
	(void)position;
	_soundStreamer->setFault(true);
}

} // End of namespace Nibra
