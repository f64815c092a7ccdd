// The screens and services the engine does not have yet: the scene choice screen, the map,
// the computer, the system menu and the captions. Each does the least its callers need: the
// main scene mode is entered for a choice set, the others take no input and draw nothing.

#include "common/system.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

bool QEXEngine::showActiveSceneChoiceControls() {
	screenMode = kScreenModeMainScene;
	idleTicks = 0;
	lastTickTime = _system->getMillis();
	return stateDword(kStateChoiceSet) != 0;
}

void QEXEngine::drawMainSceneScreen(bool update) {
	(void)update;
	screenMode = kScreenModeMainScene;
}

void QEXEngine::drawClockAndChipIndicator(bool update) {
	(void)update;
	applyPendingClockTickDelta();
}

void QEXEngine::notifyGameClockTicksChanged() {
}

void QEXEngine::applyPendingClockTickDelta() {
	stateDword(kStateClock) += (uint32)pendingClockTickDelta;
	pendingClockTickDelta = 0;
	notifyGameClockTicksChanged();
}

void QEXEngine::handleSceneChoiceClick(const Common::Point &point) {
	(void)point;
}

void QEXEngine::handleSceneChoiceKeyboardSelection(int choice) {
	(void)choice;
}

void QEXEngine::freeSceneChoiceBacking() {
}

bool QEXEngine::dispatchMapMoveControls() {
	return false;
}

void QEXEngine::stopMapMoveMovie() {
	mapMoveMusic.reset();
}

bool QEXEngine::handleMapControlClick(const Common::Point &point) {
	(void)point;
	return false;
}

bool QEXEngine::dispatchComputerMainControls() {
	return false;
}

bool QEXEngine::dispatchComputerDetailControls() {
	return false;
}

bool QEXEngine::handleComputerClick(const Common::Point &point) {
	(void)point;
	return false;
}

bool QEXEngine::handleComputerKey(const Common::KeyState &key) {
	(void)key;
	return false;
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
