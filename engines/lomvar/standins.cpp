// The screens and services the engine does not have yet: translation packages, the system
// menu and the captions. Each does the least its callers need: the game's own texts are shown,
// the screens take no input and draw nothing.

#include "common/system.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

Common::U32String QEXEngine::translateTextForDisplay(TextTranslationType type, int32 index1, int32 index2,
                                                   const Common::U32String &fallback, bool *translated) const {
	(void)type;
	(void)index1;
	(void)index2;
	if (translated)
		*translated = false;
	return fallback;
}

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
