// What the engine does not have yet: the captions over the movies. They do the least their
// callers need: nothing is drawn.

#include "common/system.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

void QEXEngine::restoreActiveCaptionBackingRect() {
}

bool QEXEngine::drawTimedVideoTextOverlay() {
	return false;
}

void QEXEngine::loadTimedCaptionRecord(uint32 movie) {
	(void)movie;
	captionBytes.clear();
	captionReadPos = 0;
	nextCaptionFrame = 99999;
}

} // End of namespace Lomvar
