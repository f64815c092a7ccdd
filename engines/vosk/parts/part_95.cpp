// STAND-IN: one screen of the end sequence, a blank page per room code 950 to 956.

#include "vosk/vosk.h"

namespace Vosk {

void VoskEngine::part95() {
	showStandInPage(291);
}

} // End of namespace Vosk
