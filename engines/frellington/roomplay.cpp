// The services of room play that the main loop and the rooms call: room objects, the two
// actors, walking, the verb bar, inventory, dialogs, close-ups and the town map. So far they
// keep only the state the engine itself reads (inventory quantities, the object on the verb
// line); the actors do not walk, and no inventory panel is drawn.

#include "frellington/frellington.h"
#include "frellington/screen.h"

namespace Frellington {

void FrellingtonEngine::walkToObject() {
}

void FrellingtonEngine::drawInterface(int verbNum) {
	_verbNumber = verbNum;
}

void FrellingtonEngine::drawVerbLine(int verbNum, int objectNum, const char *objectName) {
	(void)objectName;
	if (objectNum == _hoverObjectNumber || verbNum == -1)
		return;
	_hoverObjectNumber = objectNum;
}

void FrellingtonEngine::selectVerbNumber(int x) {
	(void)x;
}

void FrellingtonEngine::selectVerbNumber2(int x) {
	(void)x;
}

void FrellingtonEngine::handleVerb(int verbFlag) {
	(void)verbFlag;
}

void FrellingtonEngine::drawDialogChoices(int choice) {
	_selectedDialogChoice = choice;
}

void FrellingtonEngine::handleDialogMouseClick() {
}

void FrellingtonEngine::unusedTicketHandleMouseMove() {
}

void FrellingtonEngine::unusedTicketHandleMouseClick() {
}

void FrellingtonEngine::extremeCloseUpHandleMouseClick() {
}

void FrellingtonEngine::setBexelInventoryItemQuantity(int objectId, int quantity) {
	const int i = objectId - kInventoryObjectFirst;
	if (i >= 0 && i < kInventoryObjectCount)
		_bexelInventory[i] = quantity;
}

void FrellingtonEngine::setFennickInventoryItemQuantity(int objectId, int quantity) {
	const int i = objectId - kInventoryObjectFirst;
	if (i >= 0 && i < kInventoryObjectCount)
		_fennickInventory[i] = quantity;
}

int FrellingtonEngine::getBexelInventoryItemQuantity(int objectId) const {
	const int i = objectId - kInventoryObjectFirst;
	return i >= 0 && i < kInventoryObjectCount ? _bexelInventory[i] : 0;
}

int FrellingtonEngine::getFennickInventoryItemQuantity(int objectId) const {
	const int i = objectId - kInventoryObjectFirst;
	return i >= 0 && i < kInventoryObjectCount ? _fennickInventory[i] : 0;
}

void FrellingtonEngine::refreshInventory(bool redrawActors) {
	if (redrawActors)
		refreshActors();
}

void FrellingtonEngine::gameMapOpen() {
	_gameState = kStateRoom;
}

void FrellingtonEngine::gameMapHandleMouseMove(int objectId) {
	(void)objectId;
}

void FrellingtonEngine::gameMapHandleMouseClick() {
}

} // End of namespace Frellington
