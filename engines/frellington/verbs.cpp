// The verb bar and verb line, the engine's side of every verb (the room logic decides and
// returns a message number; the engine shows it and plays its sound), the two-object verbs, the
// inventory panel, the dialog choices and the close-ups.

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"

#include "frellington/font.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

const char *const kVerbNames[] = { "", "pick up", "look at", "use", "talk to", "push", "pull", "extreme closeup of", "give", "open", "close" };

bool isInventoryObject(int objectId) {
	return objectId >= kInventoryObjectFirst && objectId < kInventoryObjectFirst + kInventoryObjectCount;
}

// A sound for a verb's result, or null.
struct ResultSound {
	int result;
	const char *sound;
};

const char *soundFor(const ResultSound *table, int result) {
	for (; table->sound; table++)
		if (table->result == result)
			return table->sound;
	return nullptr;
}

const ResultSound kPickUpSounds[] = { { 0, "sv32.snd" }, { 10, "sv32.snd" }, { 44, "sv32.snd" }, { 54, "sv32.snd" }, { 13, "sv19.snd" },
                                      { 50, "sv33.snd" }, { 51, "sv31.snd" }, { 59, "sv31.snd" }, { 53, "ss07.snd" }, { 55, "sv29.snd" },
                                      { 56, "sv38.snd" }, { 0, nullptr } };
const ResultSound kUseSounds[] = { { 0, "sv18.snd" }, { 67, "ss07.snd" }, { 68, "sv32.snd" }, { 69, "sv47.snd" }, { 70, "sv39.snd" },
                                   { 71, "sv38.snd" }, { 0, nullptr } };
const ResultSound kPushSounds[] = { { 0, "sv02.snd" }, { 4, "sv47.snd" }, { 0, nullptr } };
const ResultSound kPullSounds[] = { { 0, "sv31.snd" }, { 0, nullptr } };
const ResultSound kOpenSounds[] = { { 0, "sv28.snd" }, { 10, "sv28.snd" }, { 1, "sv38.snd" }, { 5, "sv31.snd" }, { 7, "ss07.snd" },
                                    { 8, "sv47.snd" }, { 11, "sv21.snd" }, { 0, nullptr } };
const ResultSound kCloseSounds[] = { { 0, "sv47.snd" }, { 1, "sv21.snd" }, { 0, nullptr } };

// Objects that become the first object of "use" when picked with none.
const int kUseFirstObjects[] = { 31, 32, 33, 38, 42, 45, 49, 50, 52, 54, 60, 62, 65, 70, 74, 77, 135, 193 };

} // End of anonymous namespace

// --- The verb bar ---

void FrellingtonEngine::drawInterface(int verbNumber) {
	if (_m00Gxl && _screen)
		drawImageToScreen(_m00Gxl.get(), isActorBexel() ? "winter.pcx" : "ginter.pcx", 0, 151);
	selectVerbNumber2(_verbNumber2 * 24 + 3);
	_verbNumber = verbNumber;
	selectVerbNumber(verbNumber * 24 + 3);
}

// After a load, the bar of the game loaded rather than of the game left: the dialog lines in a
// dialog, else the verb bar of its actor with its right-button frame and its verb line, the
// first object of a "use" or "give" chosen named again. Nothing of the game changes: no verb is
// chosen again (which would drop the first object, or open the inventory for "give").
void FrellingtonEngine::drawLoadedInterface(int state) {
	// Shown whole, in one update.
	if (_screen)
		_screen->beginUpdate();
	if (state == kStateDialog) {
		drawDialogChoices(-9);
	} else {
		if (_m00Gxl && _screen)
			drawImageToScreen(_m00Gxl.get(), isActorBexel() ? "winter.pcx" : "ginter.pcx", 0, 151);
		selectVerbNumber2(_verbNumber2 * 24 + 3);
		if (_firstObjectNumber != -1)
			rememberFirstObjectName(_firstObjectNumber);
		_hoverObjectNumber = kObjectNone;
		drawVerbLine(_verbNumber, -4, nullptr);
	}
	if (_screen)
		_screen->endUpdate();
}

void FrellingtonEngine::selectVerbNumber2(int x) {
	if (_screen)
		_screen->frameRect(3 + 24 * _verbNumber2, 165, 27 + 24 * _verbNumber2, 199, 0);
	_verbNumber2 = (x - 3) / 24;
	if (_screen)
		_screen->frameRect(3 + 24 * _verbNumber2, 165, 27 + 24 * _verbNumber2, 199, 10);
}

void FrellingtonEngine::selectVerbNumber(int x) {
	_firstObjectNumber = -1;
	const int k = (x - 3) / 24;
	if (k > 10) {
		if (_mouseClickY >= 183) {
			if (x <= 289) {
				drawInventory();
				refreshActors();
			} else if (_logic) {
				_logic->r0_handleRoomEvent1();
			}
		}
		return;
	}
	if (k <= 0) {
		changeActor();
		return;
	}
	_verbNumber = k;
	drawVerbLine(k, -4, nullptr);
	if (k == 8 && _inventoryItemsCount == 0) {
		drawInventory();
		refreshActors();
	}
}

void FrellingtonEngine::changeActor() {
	if (_currentRoomNumber == 31)
		return;
	toggleActor();
	drawInterface(_verbNumber);
	_isTextVisible = false;
	refreshInventory(true);
}

void FrellingtonEngine::drawVerbLine(int verbNumber, int objectId, const char *objectName) {
	if (objectId == _hoverObjectNumber || verbNumber < 0 || verbNumber > 10)
		return;
	_hoverObjectNumber = objectId;
	const bool withFirst = _firstObjectNumber != -1;
	const char *verb = kVerbNames[verbNumber];
	Common::String text;
	if (objectName) {
		if (verbNumber == 8)
			text = withFirst ? Common::String::format("give %s to %s", _firstObjectName.c_str(), objectName)
			                 : Common::String::format("give %s to", objectName);
		else if (verbNumber == 3)
			text = withFirst ? Common::String::format("use %s on %s", _firstObjectName.c_str(), objectName)
			                 : Common::String::format("use %s", objectName);
		else
			text = Common::String::format("%s %s", verb, objectName);
	} else if (!withFirst) {
		text = verb;
	} else if (verbNumber == 8) {
		text = Common::String::format("give %s to", _firstObjectName.c_str());
	} else if (verbNumber == 3) {
		text = Common::String::format("use %s", _firstObjectName.c_str());
	}
	if (!_screen)
		return;
	_screen->fillRect(0, 153, 316, 162, 0);
	_screen->drawText(_fontBit5x7.get(), text, 5, 154, 6);
}

void FrellingtonEngine::rememberFirstObjectName(int objectId) {
	if (objectId == kObjectBexel) {
		_firstObjectName = "Bexel";
		return;
	}
	if (objectId == kObjectFennick) {
		_firstObjectName = "Fennick";
		return;
	}
	const int quantity = isActorBexel() ? getBexelInventoryItemQuantity(objectId) : getFennickInventoryItemQuantity(objectId);
	if (objectId <= 77 && quantity != 1)
		_firstObjectName = Common::String::format("%d %s", quantity, getRoomObjectName(objectId).c_str());
	else
		_firstObjectName = getRoomObjectName(objectId);
}

void FrellingtonEngine::walkToObject() {
	loadScrollSprite();
	if (_hoverObjectNumber == kObjectBexel) {
		walkTo(_fennickX, _fennickY, _actorDirection, -1, -1);
	} else if (_hoverObjectNumber == kObjectFennick) {
		walkTo(_bexelX, _bexelY, _actorDirection, -1, -1);
	} else if (_hoverObjectNumber > 77) {
		const RoomObject *o = getRoomObject(_hoverObjectNumber);
		if (o)
			walkTo(o->_walkX, o->_walkY, o->_direction, -1, -1);
	} else {
		refreshActors();
	}
}

void FrellingtonEngine::handleVerb(int button) {
	typedef void (FrellingtonEngine::*VerbHandler)();
	static const VerbHandler kHandlers[] = {
		nullptr, &FrellingtonEngine::handleVerbPickUp, &FrellingtonEngine::handleVerbLookAt, &FrellingtonEngine::handleVerbUse,
		&FrellingtonEngine::handleVerbTalkTo, &FrellingtonEngine::handleVerbPush, &FrellingtonEngine::handleVerbPull,
		&FrellingtonEngine::handleVerbExtremeCloseupOf, &FrellingtonEngine::handleVerbGive, &FrellingtonEngine::handleVerbOpen,
		&FrellingtonEngine::handleVerbClose
	};
	const int verb = button == 1 ? _verbNumber : _verbNumber2;
	if (verb > 0 && verb < (int)ARRAYSIZE(kHandlers))
		(this->*kHandlers[verb])();
	if (_scrollWidth != 0)
		changeRoomScrolling();
}

// --- Verbs ---

namespace {

// The shared first steps of most verbs: the old text goes.
void clearOldText(FrellingtonEngine *vm) {
	vm->_isTextVisible = false;
	if (vm->_objectNumber <= 77)
		vm->refreshActors();
}

} // End of anonymous namespace

static void showResult(FrellingtonEngine *vm, const char *file, int result, const ResultSound *sounds) {
	if (result == -1)
		return;
	vm->displayText(file, result, 0, -1, -1, 0);
	if (sounds) {
		const char *sound = soundFor(sounds, result);
		if (sound)
			vm->playSound(sound, 1);
	}
}

void FrellingtonEngine::handleVerbPickUp() {
	clearOldText(this);
	int result = _logic ? _logic->handleVerbPickUp() : 0;
	if (_objectNumber == kObjectFennick)
		result = 29;
	else if (_objectNumber == kObjectBexel)
		result = 30;
	showResult(this, "c01", result, kPickUpSounds);
	if (result == 7) {
		playSound("sv18.snd", 1);
		playSound("sv28.snd", 1);
	}
}

void FrellingtonEngine::handleVerbLookAt() {
	clearOldText(this);
	if (_objectNumber == 350)
		moveObjectToRoom(13, 103);
	if (_objectNumber == 29) {
		lookAtUnusedTicket();
		return;
	}
	const int line = (_objectNumber == kObjectBexel || _objectNumber == kObjectFennick) ? 0 : _objectNumber - 27;
	displayText(isActorBexel() ? "c02w" : "c02g", line, 1, -1, -1, 1);
}

void FrellingtonEngine::handleVerbUse() {
	clearOldText(this);
	if (_firstObjectNumber == -1) {
		for (int id : kUseFirstObjects) {
			if (id == _objectNumber) {
				_firstObjectNumber = _objectNumber;
				rememberFirstObjectName(_objectNumber);
				return;
			}
		}
	}
	if (_firstObjectNumber == 50 && _objectNumber == 52) {
		if (_logic)
			_logic->_r39_flags |= 0x01;
		moveObjectToNowhere(50);
		refreshInventory(true);
		_firstObjectNumber = -1;
		return;
	}
	int result = _logic ? _logic->handleVerbUse() : 0;
	if (_firstObjectNumber == 45 && _objectNumber != 196)
		result = 44;
	else if (_firstObjectNumber == 70 && _objectNumber != 195)
		result = 45;
	else if ((_firstObjectNumber == 62 && _objectNumber != 192) ||
	         (_firstObjectNumber == 193 && _objectNumber != 202 && _objectNumber != 203))
		result = 48;
	if (_objectNumber == kObjectFennick) {
		result = 31;
	} else if (_objectNumber == kObjectBexel) {
		if (_currentRoomNumber == 38 && _logic && (_logic->_r35_flags & 0x01)) {
			_logic->r38_atrap();
			result = -1;
		} else {
			result = 32;
		}
	}
	_firstObjectNumber = -1;
	showResult(this, "c03", result, kUseSounds);
}

void FrellingtonEngine::handleVerbTalkTo() {
	_dialogChoices[0] = -1;
	if (_objectNumber == kObjectBexel || _objectNumber == kObjectFennick) {
		const bool special = _logic && !(_logic->_r1_flags1 & 0x10) && isActorBexel() && _currentRoomNumber == 1 &&
		                     (_logic->_r1_flags2 & 0x01);
		const int line = special ? 14 : getRandom(5) + (_objectNumber == kObjectBexel ? 21 : 16);
		displayText("c11", line, 0, -1, -1, 0);
		waitSeconds(2);
		_isTextVisible = false;
		toggleActor();
		loadRoomBackground();
		displayText("c11", special ? 15 : line + 10, 0, -1, -1, 0);
		toggleActor();
		waitSeconds(2);
		_isTextVisible = false;
		loadRoomBackground();
		if (special)
			_logic->r1_handleRoomEvent(true);
		return;
	}
	if (_logic)
		_logic->handleVerbTalkTo();
	if (_dialogChoices[0] != -1)
		startDialog();
}

void FrellingtonEngine::handleVerbPush() {
	clearOldText(this);
	showResult(this, "c05", _logic ? _logic->handleVerbPush() : 0, kPushSounds);
}

void FrellingtonEngine::handleVerbPull() {
	clearOldText(this);
	showResult(this, "c06", _logic ? _logic->handleVerbPull() : 0, kPullSounds);
}

void FrellingtonEngine::handleVerbExtremeCloseupOf() {
	if (_logic)
		_logic->handleVerbExtremeCloseupOf();
}

void FrellingtonEngine::handleVerbGive() {
	if (_firstObjectNumber == -1) {
		_firstObjectNumber = _objectNumber;
		rememberFirstObjectName(_objectNumber);
		return;
	}
	if (isInventoryObject(_firstObjectNumber) && (_objectNumber == kObjectBexel || _objectNumber == kObjectFennick)) {
		if (_firstObjectNumber == 38 || _firstObjectNumber == 46) {
			displayText("c08", 2, 0, -1, -1, 0);
		} else {
			const int object = _firstObjectNumber;
			if (_objectNumber == kObjectFennick) {
				setFennickInventoryItemQuantity(object, getFennickInventoryItemQuantity(object) + getBexelInventoryItemQuantity(object));
				setBexelInventoryItemQuantity(object, 0);
			} else {
				setBexelInventoryItemQuantity(object, getBexelInventoryItemQuantity(object) + getFennickInventoryItemQuantity(object));
				setFennickInventoryItemQuantity(object, 0);
			}
			refreshInventory(true);
			displayText("c08", 1, 0, -1, -1, 0);
		}
		_firstObjectNumber = -1;
		return;
	}
	const int result = _logic ? _logic->handleVerbGive() : 0;
	_firstObjectNumber = -1;
	showResult(this, "c08", result, nullptr);
}

void FrellingtonEngine::handleVerbOpen() {
	clearOldText(this);
	showResult(this, "c09", _logic ? _logic->handleVerbOpen() : 0, kOpenSounds);
}

void FrellingtonEngine::handleVerbClose() {
	clearOldText(this);
	showResult(this, "c10", _logic ? _logic->handleVerbClose() : 0, kCloseSounds);
}

// --- The inventory panel ---

void FrellingtonEngine::setBexelInventoryItemQuantity(int objectId, int quantity) {
	if (isInventoryObject(objectId))
		_bexelInventory[objectId - kInventoryObjectFirst] = quantity;
}

void FrellingtonEngine::setFennickInventoryItemQuantity(int objectId, int quantity) {
	if (isInventoryObject(objectId))
		_fennickInventory[objectId - kInventoryObjectFirst] = quantity;
}

int FrellingtonEngine::getBexelInventoryItemQuantity(int objectId) const {
	return isInventoryObject(objectId) ? _bexelInventory[objectId - kInventoryObjectFirst] : 0;
}

int FrellingtonEngine::getFennickInventoryItemQuantity(int objectId) const {
	return isInventoryObject(objectId) ? _fennickInventory[objectId - kInventoryObjectFirst] : 0;
}

void FrellingtonEngine::drawInventory() {
	if (_inventoryItemsCount != 0) {
		_inventoryItemsCount = 0;
		return;
	}
	if (_inventorySurface)
		_inventorySurface->clear(0);
	int x = 0, y = 0;
	for (int id = kInventoryObjectFirst; id < kInventoryObjectFirst + kInventoryObjectCount; id++) {
		const int quantity = isActorBexel() ? getBexelInventoryItemQuantity(id) : getFennickInventoryItemQuantity(id);
		if (getObjectRoom(id) != kRoomInventory || quantity <= 0)
			continue;
		const Common::String icon = Common::String::format("icon%02d.pcx", id - 27);
		debug(1, "filename: [%s]", icon.c_str());
		if (_m03Gxl && _inventorySurface)
			drawImageToSurface(_m03Gxl.get(), icon.c_str(), _inventorySurface.get(), x, y);
		x += 26;
		if (x > 300) {
			x = 0;
			y += 20;
		}
		_inventoryItems[_inventoryItemsCount++] = id;
	}
}

void FrellingtonEngine::refreshInventory(bool redrawActors) {
	if (_inventoryItemsCount > 0) {
		drawInventory();
		drawInventory();
	}
	if (redrawActors)
		refreshActors();
}

void FrellingtonEngine::redrawInventory() {
	_inventoryItemsCount = 1;
	drawInventory();
	refreshActors();
}

// --- Dialog choices ---

void FrellingtonEngine::setDialogChoices(int choice0, int choice1, int choice2, int choice3, int choice4) {
	_dialogChoices[0] = choice0;
	_dialogChoices[1] = choice1;
	_dialogChoices[2] = choice2;
	_dialogChoices[3] = choice3;
	_dialogChoices[4] = choice4;
}

void FrellingtonEngine::startDialog() {
	redrawInventory();
	_gameState = kStateDialog;
	drawDialogChoices(-9);
}

void FrellingtonEngine::drawDialogChoices(int highlightCode) {
	if (_screen) {
		if (highlightCode == -9)
			_screen->fillRect(0, 151, 320, 200, 0);
		const byte normal = isActorBexel() ? 11 : 10;
		for (int i = 0; i < 5 && _dialogChoices[i] != -1; i++) {
			const Common::String text = loadString("c04", _dialogChoices[i]);
			_screen->drawText(_fontBit5x7.get(), text, 3, 152 + 9 * i, highlightCode == -11 - i ? 13 : normal);
		}
	}
	_selectedDialogChoice = highlightCode;
}

void FrellingtonEngine::handleDialogMouseClick() {
	if (_selectedDialogChoice == -10 || _selectedDialogChoice == -9 || _selectedDialogChoice > -11 || _selectedDialogChoice < -15)
		return;
	const int line = -11 - _selectedDialogChoice;
	// The lines after the end of the list are empty.
	int choice = -1;
	for (int i = 0; i <= line; i++) {
		if (_dialogChoices[i] == -1)
			break;
		if (i == line)
			choice = _dialogChoices[i];
	}
	_selectedDialogChoice = choice;
	if (choice == -1)
		return;
	_isTextVisible = false;
	refreshActors();
	int textX = -1, textY = -1, reply1 = -1, reply2 = -1, reply3 = -1;
	const bool keepGoing = _logic && _logic->handleDialogSelect(textX, textY, reply1, reply2, reply3);
	const int replies[3] = { reply1, reply2, reply3 };
	for (int reply : replies) {
		if (reply == -1)
			break;
		_logic->handleDialogReply(reply, textX, textY);
	}
	if (_gameState == kStateRoom)
		drawInterface(_verbNumber);
	else if (keepGoing || reply1 != -1)
		drawDialogChoices(-9);
}

// --- Close-ups and the mouse area ---

void FrellingtonEngine::lookAtUnusedTicket() {
	_mouseX = _mouseY = 10;
	_system->warpMouse(10, 10);
	_gameState = kStateUnusedTicket;
	if (_logic)
		_logic->_isTicketScratched = false;
	stopRoomAnimations();
	const bool lost = _logic && (_logic->_r10_flags & 0x80);
	if (_r10Gxl)
		_animationSprites[19] = _r10Gxl->loadSurface(lost ? "nowin.pcx" : "win.pcx");
	paletteFadeOut(0, 256, 64);
	_screen->clear(0);
	playSound("sv14.snd", 0);
	if (_r10Gxl)
		drawImageToScreen(_r10Gxl.get(), "ticket.pcx", 0, 13);
	paletteFadeIn(0, 256, 64);
}

void FrellingtonEngine::unusedTicketHandleMouseMove() {
	if (_mouseX < 158 || _mouseX > 296 || _mouseY < 39 || _mouseY > 128)
		return;
	if (_logic)
		_logic->_isTicketScratched = true;
	const QJSurface *hidden = _animationSprites[19].get();
	if (!hidden)
		return;
	const int sx = _mouseX - 158, sy = _mouseY - 39;
	if (sx >= hidden->w || sy >= hidden->h)
		return;
	const Graphics::Surface block =
		hidden->getSubArea(Common::Rect(sx, sy, MIN<int>(sx + 4, hidden->w), MIN<int>(sy + 4, hidden->h)));
	_screen->drawSurface(&block, _mouseX - 2, _mouseY - 2);
}

void FrellingtonEngine::unusedTicketHandleMouseClick() {
	_gameState = kStateRoom;
	_animationSprites[19].reset();
	int message = 2;
	if (_logic && _logic->_isTicketScratched) {
		if (!(_logic->_r10_flags & 0x80)) {
			moveObjectToRoom(53, kRoomInventory);
			message = 0;
		} else {
			moveObjectToRoom(30, kRoomInventory);
			message = 1;
		}
		moveObjectToNowhere(29);
		refreshInventory(false);
		_logic->_r10_flags |= 0x80;
	}
	changeRoom(_currentRoomNumber);
	drawInterface(_verbNumber);
	displayText("c00", message, 0, -1, -1, 0);
}

void FrellingtonEngine::extremeCloseUpHandleMouseClick() {
	_gameState = kStateRoom;
	paletteFadeOut(0, 256, 16);
	_screen->clear(0);
	paletteFadeIn(0, 256, 16);
	drawInterface(_verbNumber);
	loadRoomBackground();
}

void FrellingtonEngine::setMouseBounds(int x1, int x2, int y1, int y2) {
	_mouseBounds = Common::Rect(x1, y1, x2 + 1, y2 + 1);
}

} // End of namespace Frellington
