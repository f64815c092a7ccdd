// The screens the engine does not have yet: the system menu and the captions. Each does the
// least its callers need: they take no input and draw nothing.

#include "common/system.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

bool QEXEngine::handleSystemClick(const Common::Point &point) {
	(void)point;
	return false;
}

void QEXEngine::enterSystemMenu() {
}

void QEXEngine::activateSystemExitButton() {
}

void QEXEngine::drawSystemSaveLoadSlots(bool update) {
	(void)update;
}

bool QEXEngine::showSystemConfirmationDialog(const Common::U32String &text) {
	(void)text;
	return true;
}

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
