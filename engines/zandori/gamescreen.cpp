// The game screen: the pointer over hot spots and exits, a click that walks, a long press that
// opens the verb balloon, and the verb performed through the handler tables when the walk to
// the hot spot ends. Also the inventory strip the balloon opens.

#include "zandori/zandori.h"

#include "common/system.h"
#include "common/textconsole.h"

namespace Zandori {

namespace {

// An arrow of 20, ten slots of 60 and a second arrow of 20 fill the 640-pixel width, which is why
// the right arrow starts at 620.
const int kSlotSize = 60;
const int kStripSlots = 10;
const int kArrowW = 20;

} // End of anonymous namespace

Common::Point getPositionInOverlayForIndex(int slot) {
	return Common::Point((int16)(slot * kSlotSize + kArrowW), 340);
}

// Gives null for an index outside the list, so -1 can stand for no hot spot and callers need only
// test the pointer.
HotSpot *ZandoriEngine::roomHotspot(int index) {
	Common::Array<HotSpot> &list = _roomManager->_currentRoomHotspots;
	return index >= 0 && (uint32)index < list.size() ? &list[index] : nullptr;
}

HotSpot *ZandoriEngine::currentHotspot() {
	return roomHotspot(_currentHotspot);
}

void ZandoriEngine::gameLoop() {
	_events->pollEvent();
	_gameStepRunning = true;
	checkMouse();
	renderScene(0);
	_screen->update();
	_gameStepRunning = false;
	// The host's clock moves on while the loop waits, so frames fall due.
	_system->delayMillis(10);
}

// Handles at most one of release, click, long press and right click per call, in that order of
// precedence. Hovering is updated first, even while input is locked.
void ZandoriEngine::checkMouse() {
	ZandoriEventManager &ev = *_events;
	checkMouseHover();
	if (_inputLocked)
		return;
	// The click is thrown away here, or it would start a new walk as soon as this one ended.
	if (_ormund._animState == kOrmundWalking && !_ormund._walkInterruptible) {
		ev._leftClicked = false;
		return;
	}
	// Pressing the button stops Ormund where he stands; the walk to the new place starts only with
	// the click.
	if (ev._leftButtonDown) {
		_ormund._curFrame = 0;
		_ormund.setState(kOrmundIdle);
	}
	// The button has been let go after a long press, and the place of release decides: a verb of
	// the hot spot, the selected item on Ormund, an item in the strip, or nothing. The balloon's
	// position outlives its closing, so isActionUnder can still use it.
	if (ev._longPressPending && !ev._leftButtonDown) {
		ev._leftButtonDown = false;
		ev._leftClicked = false;
		ev._longPressPending = false;
		_actionPopup._isActive = 0;
		const VerbIcon verb = isActionUnder(ev._releaseX, ev._releaseY);
		if (verb != kVerbNoAction && currentHotspot()) {
			// walkAndAction reads this and clears it at once, so it has to be set again before
			// each call that comes from the player.
			_walkToActFromClick = true;
			walkAndAction(currentHotspot(), verb);
		} else if (_actionPopup._isOrmundUnder && verb != kVerbNoAction) {
			// Without a hot spot the balloon has no verbs, only the slot of the selected item, so
			// the verb found here is kVerbItem.
			useOnOrmund(_gameState->_selectedItem);
		} else if (_inventoryOverlay._isActive &&
		           _inventoryOverlay.posInInventorySelectionArea(ev._releaseX, ev._releaseY)) {
			const int item = checkMouseClickInventoryOverlay(ev._releaseX);
			_gameState->_selectedItem = (int16)item;
			if (_actionPopup._isOrmundUnder)
				useOnOrmund(item);
			else if (currentHotspot()) {
				_walkToActFromClick = true;
				walkAndAction(currentHotspot(), kVerbItem);
			}
		} else {
			// Releasing over nothing cancels: no action stays queued and no hot spot stays chosen.
			_queuedAction = QueuedAction();
			_currentHotspot = -1;
		}
		_inventoryOverlay._isActive = 0;
	} else if (ev._leftClicked) {
		checkMouseClick(ev._mouseX, ev._mouseY);
		ev._leftClicked = false;
		_actionPopup._isActive = 0;
	} else if (ev._longClicked && _roomManager->_currentRoom != 21) {
		checkLongMouseClick(ev._mouseDownX, ev._mouseDownY);
		ev._longClicked = false;
	} else if (ev._rightClicked) {
		ev._rightClicked = false;
		_gameState->_gameState = kStateMenu;
	}
}

void ZandoriEngine::checkMouseClick(int x, int y) {
	(void)x;
	(void)y;
	// An action queued earlier must not be carried out at the end of the walk this click starts.
	_queuedAction = QueuedAction();
	_actionPopup._isActive = 0;
	_currentHotspot = -1;
	_ormund.resetIdles();
	// The hot spot has to be known first, because calculateWalkTarget takes it into account.
	_currentHotspot = isHotspotUnder(_events->_mouseX, _events->_mouseY);
	_walkTarget = calculateWalkTarget(_roomManager->_currentRoomWalkboxes, _events->_mouseX, _events->_mouseY,
	                                  currentHotspot());
	walkTo(_walkTarget.x, _walkTarget.y);
}

void ZandoriEngine::checkLongMouseClick(int x, int y) {
	_ormund.resetIdles();
	const int hotspot = isHotspotUnder(x, y);
	const bool onOrmund = isOrmundUnder(x, y);
	if ((hotspot < 0 && !onOrmund) || _actionPopup._isActive)
		return;
	// Places the balloon above and to the left of Ormund but within limits. At x 300 and y 350 it
	// goes to 230, 146; at x 40 and y 200 the limits give 1, 10.
	_actionPopup._x = CLIP(_ormund._x - 70, 1, 390);
	_actionPopup._y = MAX(10, _ormund._y - 204);
	_actionPopup._isActive = 1;
	// -1 asks for a scroll position to be worked out when the strip is first drawn.
	_inventoryOverlay._scrollPos = -1;
	_actionPopup._curFrame = 0;
	_actionPopup._isOrmundUnder = onOrmund ? 1 : 0;
	_currentHotspot = hotspot;
}

// Does nothing while the balloon is open, so the hover text and the cursor keep the state they had
// when it appeared.
void ZandoriEngine::checkMouseHover() {
	if (_actionPopup._isActive)
		return;
	const int mx = _events->_mouseX, my = _events->_mouseY;
	const int hotspot = isHotspotUnder(mx, my);
	const bool onOrmund = isOrmundUnder(mx, my);
	if (onOrmund)
		_hoverText = "Ormund";
	else if (hotspot < 0)
		_hoverText.clear();
	const HotSpot *h = roomHotspot(hotspot);
	if (h && h->_index < _roomManager->_currentRoomDescriptions.size())
		_hoverText = _roomManager->_currentRoomDescriptions[h->_index]._text;
	if (_roomManager->_currentRoom == 21)
		return;
	// The exit is looked for at the point a click would walk to, not under the pointer itself, so
	// the cursor tells where the click would lead.
	const Common::Point target = calculateWalkTarget(_roomManager->_currentRoomWalkboxes, mx, my, h);
	const bool exit = isExitUnder(target.x, target.y) != nullptr;
	int cursor = kCursorDefault;
	if (h && exit)
		cursor = kCursorHotspotExit;
	else if (h)
		cursor = kCursorHotspot;
	else if (exit)
		cursor = kCursorExit;
	else if (onOrmund)
		cursor = kCursorOrmund;
	changeCursor(cursor);
}

int ZandoriEngine::isHotspotUnder(int x, int y) {
	const Common::Array<HotSpot> &list = _roomManager->_currentRoomHotspots;
	for (uint32 i = 0; i < list.size(); i++) {
		const HotSpot &h = list[i];
		// Both edges of the rectangle count as inside. The first enabled hot spot that matches
		// wins, so the order of the list settles overlaps.
		if (!h._isEnabled || x < h._x || x > h._x + h._w || y < h._y || y > h._y + h._h)
			continue;
		if (h._isSprite != 1)
			return h._index;
		// A sprite's hot spot counts only where its current picture is opaque; through a
		// transparent pixel the search goes on to later hot spots.
		if (isSpriteUnder(_roomManager->findSpriteByIndex(h._index), x, y))
			return (int)i;
	}
	return -1;
}

bool ZandoriEngine::isSpriteUnder(const Sprite *sprite, int x, int y) const {
	if (!sprite || sprite->_anims.empty())
		return false;
	// Turns the point into a pixel of the frame. For a sprite at 100, 50 that is 40 wide, the
	// point 110, 53 is column 10 of row 3, byte 130. The value 255 is transparent.
	const int lx = x - sprite->_x, ly = y - sprite->_y;
	if (lx < 0 || ly < 0 || lx >= sprite->_w || ly >= sprite->_h)
		return false;
	const int anim = CLIP<int>(sprite->_curAnim, 0, (int)sprite->_anims.size() - 1);
	const Anim &a = sprite->_anims[anim];
	if (a._curFrame < 0 || (uint32)a._curFrame >= a._frames.size())
		return false;
	const ByteBuffer &f = a._frames[a._curFrame];
	const uint32 at = (uint32)(ly * sprite->_w + lx);
	return at < f.size() && f[at] != 255;
}

bool ZandoriEngine::isOrmundUnder(int x, int y) const {
	if (_ormundFrame.empty())
		return false;
	const int lx = x - _ormund._x;
	// Ormund's y is the line just below his picture, so the picture covers the rows from y - h to
	// y - 1. With y 350 and h 100, a pointer at 300 is on row 50.
	const int ly = y + _ormund._h - _ormund._y;
	if (lx < 0 || lx >= _ormund._w || ly < 0 || ly >= _ormund._h)
		return false;
	const uint32 at = (uint32)(ly * _ormund._w + lx);
	return at < _ormundFrame.size() && _ormundFrame[at] != 255;
}

Exit *ZandoriEngine::isExitUnder(int x, int y) {
	for (Exit &e : _roomManager->_currentRoomExits)
		if (e._isEnabled && x >= e._x && x <= e._x + e._w - 1 && y >= e._y && y <= e._y + e._h - 1)
			return &e;
	return nullptr;
}

Common::Array<VerbIcon> ZandoriEngine::availableActions(const HotSpot *hotspot) const {
	Common::Array<VerbIcon> verbs;
	if (!hotspot)
		return verbs;
	// Looking is offered for any hot spot; the low six bits of the mask add the others in table
	// order. A mask of 9 has bits 0 and 3 and gives look, open and pick up.
	verbs.push_back(kVerbLook);
	static const VerbIcon kByBit[6] = { kVerbOpen, kVerbClose, kVerbNinth, kVerbPickup, kVerbTalk, kVerbPush };
	for (int bit = 0; bit < 6; bit++)
		if (hotspot->_actionMask & (1 << bit))
			verbs.push_back(kByBit[bit]);
	return verbs;
}

Common::Point ZandoriEngine::getPositionInBalloonForIndex(int index, int balloonX, int balloonY) {
	return Common::Point((int16)(balloonX + index * kSlotSize + 4), (int16)(balloonY + 18));
}

// Covers five slots of 60 by 60, starting at the same corner as slot 0 in
// getPositionInBalloonForIndex.
Common::Rect ZandoriEngine::getActionArea(int balloonX, int balloonY) {
	return Common::Rect((int16)(balloonX + 4), (int16)(balloonY + 18), (int16)(balloonX + 304), (int16)(balloonY + 78));
}

VerbIcon ZandoriEngine::isActionUnder(int x, int y) {
	const Common::Array<VerbIcon> verbs = availableActions(currentHotspot());
	// The selected item takes the slot right after the last verb. With three verbs it is slot 3,
	// and a hit there returns kVerbItem.
	const uint32 slots = verbs.size() + (_gameState->_selectedItem != -1 ? 1 : 0);
	for (uint32 i = 0; i < slots; i++) {
		const Common::Point p = getPositionInBalloonForIndex(i, _actionPopup._x, _actionPopup._y);
		if (Common::Rect(p.x, p.y, p.x + kSlotSize, p.y + kSlotSize).contains(x, y))
			return i == verbs.size() ? kVerbItem : verbs[i];
	}
	return kVerbNoAction;
}

void ZandoriEngine::showActionBalloon(int bx, int by, int frame) {
	ResourceManager &res = *_resourceManager;
	const int f = CLIP(frame, 0, 3);
	if (!res._popupBalloon[f].empty())
		drawSpriteToBuffer(_compositeBuffer, res._popupBalloon[f].data(), bx, by, kPopupW, kPopupH, 255);
	const Common::Array<VerbIcon> verbs = availableActions(currentHotspot());
	const int mx = _events->_mouseX, my = _events->_mouseY;
	const VerbIcon hovered = isActionUnder(mx, my);
	// The hovered icon is left out on one frame in four, which makes it blink.
	const bool blink = _chrono->getFrameCount() % 4 == 0;
	for (uint32 i = 0; i < verbs.size(); i++) {
		if (verbs[i] == hovered && blink)
			continue;
		if (verbs[i] < kNumVerbIcons && !res._verbIcons[verbs[i]].empty()) {
			const Common::Point p = getPositionInBalloonForIndex(i, bx, by);
			drawSpriteToBuffer(_compositeBuffer, res._verbIcons[verbs[i]].data(), p.x, p.y, kIconSize, kIconSize, 1);
		}
	}
	// Over the slots, the strip opens on the item and closes on a verb or an empty slot. Outside
	// them its state is left alone, so the pointer can travel from the balloon down to the strip
	// without closing it.
	if (getActionArea(bx, by).contains(mx, my)) {
		_inventoryOverlay._isActive = hovered == kVerbItem ? 1 : 0;
		_inventoryOverlay._hoveredItem = -1;
	}
	if (_inventoryOverlay._isActive) {
		// getScrollPositionForItem also gives -1 when the item is absent or already fits the first
		// ten, and MAX turns that into 0. An item at position 12 gives 3 and appears in the last
		// slot.
		if (_inventoryOverlay._scrollPos == -1)
			_inventoryOverlay._scrollPos = MAX(0, getScrollPositionForItem(_gameState->_selectedItem));
		showInventoryOverlay();
		if (_inventoryOverlay.posInInventorySelectionArea(mx, my)) {
			_inventoryOverlay._hoveredItem = -1;
			// Called once per drawn balloon, so holding the pointer over an arrow scrolls one item
			// each time.
			checkMouseOverInventoryOverlay(mx);
		}
	}
	if (_gameState->_selectedItem >= 0 && !_gameState->_inventory.empty() && !(hovered == kVerbItem && blink)) {
		const InventoryObject o = res.getIconForObject((uint8)_gameState->_selectedItem);
		if (!o._icon.empty()) {
			const Common::Point p = getPositionInBalloonForIndex(verbs.size(), bx, by);
			drawSpriteToBuffer(_compositeBuffer, o._icon.data(), p.x, p.y, kIconSize, kIconSize, 1);
		}
	}
	_actionPopup._curFrame = _actionPopup._curFrame >= 3 ? 0 : _actionPopup._curFrame + 1;
}

// Walks to the hot spot and does not return until the queued action is no longer pending or the
// game quits, drawing frames of its own meanwhile.
void ZandoriEngine::walkAndAction(HotSpot *hotspot, VerbIcon verb) {
	// Only the walk the player's click starts has nothing after it; a scene's goes on once the
	// action is done, which a save cannot hold.
	const bool fromClick = _walkToActFromClick;
	_walkToActFromClick = false;
	if (!hotspot)
		return;
	// Keeps checkMouse from letting a click replace this walk and its action.
	_inputLocked = true;
	// The goal is the middle of the lower edge: a hot spot at 200, 150 of 60 by 100 gives 230,
	// 250.
	walkTo(hotspot->_x + hotspot->_w / 2, hotspot->_y + hotspot->_h);
	_queuedAction.verb = verb;
	_queuedAction.hotspotIndex = hotspot->_index;
	_queuedAction.pending = true;
	_queuedAction.ready = false;
	while (!shouldQuit() && _queuedAction.pending) {
		// A game saved now holds the walk and its action; one loaded now puts its own in place,
		// or ends the walk when it has none.
		_pollingInWalkToAct = fromClick;
		_events->pollEvent();
		_pollingInWalkToAct = false;
		renderScene(0);
		_screen->update();
		_system->delayMillis(10);
	}
}

void ZandoriEngine::doAction(VerbIcon verb, HotSpot *hotspot) {
	if (!hotspot)
		return;
	switch (verb) {
	case kVerbPickup:
		// Hot spots of this kind are picked up before their handler runs. The handler is called
		// for the others too, so it decides what else a pickup does.
		if (RoomManager::isPickableByExtra((uint16)hotspot->_extra))
			pickUpAndDisable(*hotspot);
		executeAction(kVerbPickup, hotspot);
		break;
	case kVerbTalk:
		talkTo(hotspot);
		break;
	case kVerbLook:
		lookAt(hotspot);
		break;
	case kVerbNoAction:
		break;
	default:
		executeAction(verb, hotspot);
		break;
	}
}

void ZandoriEngine::executeAction(VerbIcon verb, HotSpot *hotspot) {
	if (verb == kVerbItem) {
		// Both tables end with a row that has no handler, and the loops depend on it. For an item,
		// only a row matching both item and hot spot counts; otherwise noOpItem answers.
		for (const CombinationRow *r = combinationTable; r->handler; r++) {
			if (r->item == _gameState->_selectedItem && r->extra == hotspot->_extra) {
				(this->*r->handler)(_gameState->_selectedItem, *hotspot);
				return;
			}
		}
		noOpItem(_gameState->_selectedItem, *hotspot);
		return;
	}
	// Rows for this very hot spot are tried in a pass of their own, so they win over a general row
	// wherever the two stand in the table.
	for (const ActionRow *r = actionTable; r->handler; r++) {
		if (r->verb == verb && r->extra == hotspot->_extra) {
			(this->*r->handler)(*hotspot);
			return;
		}
	}
	// An extra of -1 marks the general row for a verb, used when the first pass found nothing.
	for (const ActionRow *r = actionTable; r->handler; r++) {
		if (r->verb == verb && r->extra == -1) {
			(this->*r->handler)(*hotspot);
			return;
		}
	}
	warning("No handler for hotspot %d with action %d", hotspot->_extra, verb);
}

void ZandoriEngine::talkTo(HotSpot *hotspot) {
	Sprite *s = _roomManager->findSpriteByIndex(hotspot->_index);
	if (!s) {
		warning("ZandoriEngine::talkTo(): no sprite %d to talk to", hotspot->_index);
		return;
	}
	s->_isTalking = 1;
	changeCursor(kCursorDefault);
	const TalkingAnims &t = _roomManager->_talkingAnims;
	// The skip setting depends on which talker the sprite is. It is needed only during the
	// conversation and goes back to 0 after startConversation returns.
	_talkSkipFrames = s->_talkerIndex != 0 ? t._talkSkipFramesB : t._talkSkipFramesA;
	_dialogManager->startConversation(_roomManager->_conversationData.data(), _roomManager->_conversationDataSize,
	                                  s->_talkerIndex, s->_index);
	_talkSkipFrames = 0;
	_skipCounter = 0;
}

void ZandoriEngine::lookAt(HotSpot *hotspot) {
	const Common::Array<Description> &d = _roomManager->_currentRoomDescriptions;
	if (hotspot->_index < d.size())
		_dialogManager->sayOrmund(d[hotspot->_index]);
	_actionPopup._isActive = 0;
}

void ZandoriEngine::exitTriggers(const Exit &exit) {
	const int from = _roomManager->_currentRoom;
	if (exit._targetRoom == 31 && from == 32) {
		_resourceManager->loadOrmundSpecialAnim(8, false);
		_ormund.setState(kOrmundSpecial);
		waitForSpecialAnimation();
	} else if (exit._targetRoom == 55 && from == 44) {
		// The special animation is shown 20 pixels to the left and 5 lower; the saved position is
		// put back afterwards.
		const uint16 x = _ormund._x, y = _ormund._y;
		_ormund._x = (uint16)(x - 20);
		_ormund._y = (uint16)(y + 5);
		_resourceManager->loadOrmundSpecialAnim(15, false);
		_ormund.setState(kOrmundSpecial);
		waitForSpecialAnimation();
		_ormund._x = x;
		_ormund._y = y;
	} else if (exit._targetRoom == 48 && from == 46) {
		// The door riddle: flag 35 names the door that leads on, 1 the left one, 2 the right.
		smokeAnimation(-1, true);
		// The side Ormund stands on is his answer, divided at x 281. With flag 35 at 2, x 300 sets
		// flag 59, while x 200 leaves it as it was.
		const byte door = _gameState->getFlag(35);
		if ((door == 1 && _ormund._x <= 281) || (door == 2 && _ormund._x > 281))
			_gameState->setFlag(59, 1);
	}
}

void ZandoriEngine::playSoundIfNeeded() {
	if (_ambientSoundsMuted)
		return;
	const int slot = _soundManager->tickAmbientSound(_chrono->getFrameCount());
	if (slot < 0)
		return;
	// Slots map to the sound list from entry 4 on, so slot 2 reads entry 6. An entry of 0 means no
	// sound, and a sound still playing is not started again.
	const uint32 entry = (uint32)slot + 4;
	if (entry >= _roomManager->_roomSfx.size())
		return;
	const byte sound = _roomManager->_roomSfx[entry];
	if (sound != 0 && !_soundManager->isSoundIndexPlaying(sound))
		_soundManager->playSound(sound, -1, 0);
}

void ZandoriEngine::walkTo(int x, int y) {
	// The path is rebuilt below, so the step must return to its beginning.
	_pathStep = 0;
	findPath(_ormund._x, _ormund._y, x, y, _roomManager->_currentRoomWalkboxes, _path);
	_ormund.setState(kOrmundWalking);
}

// Blocks until Ormund leaves the walking state or the game quits. The loop polls events but does
// not call checkMouse itself.
void ZandoriEngine::walkLoop(int x, int y, int direction) {
	_ormund._direction = direction;
	walkTo(x, y);
	while (!shouldQuit() && _ormund._animState == kOrmundWalking) {
		_events->pollEvent();
		renderScene(0);
		_screen->update();
		_system->delayMillis(10);
	}
}

int ZandoriEngine::calculateOrmundsDirection(const HotSpot &h) const {
	const OrmundState &o = _ormund;
	// Sideways separation is tested before vertical: with Ormund at x 200, a hot spot ending at
	// 150 makes him face left whatever its height.
	if (h._x + h._w < o._x)
		return kDirLeft;
	if (o._x + o._w < h._x)
		return kDirRight;
	if (o._y + o._h < h._y)
		return kDirDown;
	if (o._y > h._y + h._h)
		return kDirUp;
	// Reached only when the two overlap on both axes. Depth then decides for a sprite, and bit
	// 0x80 of the mask for other hot spots.
	if (h._isSprite)
		return h._zOrder > depthForY(o._y) ? kDirUp : kDirDown;
	return (h._actionMask & 0x80) ? kDirDown : kDirUp;
}

// Scrolls no further than needed to show the item. From position 0, item 12 gives 3, so 3 to 12
// are visible; from 3, item 1 gives 1. An item not carried gives -1.
int ZandoriEngine::getScrollPositionForItem(int item) {
	const Common::Array<byte> &inv = _gameState->_inventory;
	int i = -1;
	for (uint32 k = 0; k < inv.size(); k++) {
		if (inv[k] == item) {
			i = (int)k;
			break;
		}
	}
	if (i < 0)
		return -1;
	const int first = _inventoryOverlay._scrollPos;
	if (i < first)
		return i;
	if (i > first + kStripSlots - 1)
		return i - (kStripSlots - 1);
	return first;
}

void ZandoriEngine::showInventoryOverlay() {
	_graphicsManager->showOverlay(kSlotSize, _compositeBuffer);
	InventoryOverlayState &s = _inventoryOverlay;
	if (s._scrollPos == -1)
		s._scrollPos = MAX(0, getScrollPositionForItem(_gameState->_selectedItem));
	const Common::Array<byte> &inv = _gameState->_inventory;
	for (int i = s._scrollPos; i < (int)inv.size() && i <= s._scrollPos + kStripSlots - 1; i++) {
		if (i == s._hoveredItem && _chrono->getFrameCount() % 4 == 0)
			continue;
		const InventoryObject o = _resourceManager->getIconForObject(inv[i]);
		if (o._icon.empty())
			continue;
		const Common::Point p = getPositionInOverlayForIndex(i - s._scrollPos);
		drawSpriteToBuffer(_compositeBuffer, o._icon.data(), p.x, p.y, kIconSize, kIconSize, 1);
	}
	if (s._scrollPos > 0 && !s._leftArrow.empty())
		drawSpriteToBuffer(_compositeBuffer, s._leftArrow.data(), 0, 340, kArrowW, kSlotSize, 255);
	// The arrow appears only while items remain beyond the tenth slot: with 12 items it shows at
	// scroll 1 but not at 2.
	if (s._scrollPos + kStripSlots < (int)inv.size() && !s._rightArrow.empty())
		drawSpriteToBuffer(_compositeBuffer, s._rightArrow.data(), 620, 340, kArrowW, kSlotSize, 255);
}

void ZandoriEngine::checkMouseOverInventoryOverlay(int x) {
	InventoryOverlayState &s = _inventoryOverlay;
	const int size = (int)_gameState->_inventory.size();
	if (x < kArrowW) {
		if (s._scrollPos > 0)
			s._scrollPos--;
	} else if (x >= 620) {
		if (s._scrollPos + kStripSlots < size)
			s._scrollPos++;
	} else {
		// At x 145 the slot is (145 - 20) / 60 = 2, which with a scroll of 3 means position 5.
		// Slots past the end of the inventory give -1.
		const int p = s._scrollPos + (x - kArrowW) / kSlotSize;
		s._hoveredItem = p < size ? p : -1;
	}
}

// Returns the item's number, not its place in the inventory, and -1 for an arrow or an empty slot.
int ZandoriEngine::checkMouseClickInventoryOverlay(int x) {
	if (x < kArrowW || x >= 620)
		return -1;
	const int p = _inventoryOverlay._scrollPos + (x - kArrowW) / kSlotSize;
	return p >= 0 && p < (int)_gameState->_inventory.size() ? _gameState->_inventory[p] : -1;
}

void ZandoriEngine::pickupIconFlash() {
	const Common::Array<byte> &inv = _gameState->_inventory;
	if (inv.empty())
		return;
	_inventoryOverlay._scrollPos = getScrollPositionForItem(inv[inv.size() - 1]);
	// Marking the newest item, the last in the list, as hovered makes showInventoryOverlay leave
	// it out one frame in four, which is the flash.
	_inventoryOverlay._hoveredItem = (int)inv.size() - 1;
	showInventoryOverlay();
}

} // End of namespace Zandori
