// The sequences the engine runs by itself: the extras of a room just entered, the scene after
// the intro film, the dog of room 19, the gods' fights in rooms 51 to 54 and the journey across
// the map.

#include "zandori/sequences.h"
#include "zandori/zandori.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"

namespace Zandori {

namespace {

const int kChangeBoth = kChangeNow | kChangeRecord;
const int kScreenW = 640, kScreenH = 400;

// The dog of room 19 rests on its first frames and lifts its leg over all of them.
const int kDogSprite = 2;
const int kDogRestFrames = 9;
const int kDogPeeFrames = 24;
const int kDogLeftOfX = 145;

// Counted in frames that handleFightRoomFrame() lets through and compared with ">": the god
// appears on the 64th, the attack arms on the 104th, which is also its first attack tick, and the
// blow falls on the 143rd (104 + 39).
const int kGodShowsAfter = 63;
const int kAttackArmsAfter = 103;
const int kAttackAfter = 39;

// The route on the map turns red one palette entry at a time.
const int kRouteFirstColour = 160;
const int kRouteColours = 96;

} // End of anonymous namespace

// Indexed by room - kFirstGodRoom, so the order of the rows matters: room 52 takes row 1, with
// sprite 0, 13 attack frames and spell 4.
const GodFight kGodFights[4] = {
	{ 1, 17, 8 },
	{ 0, 13, 4 },
	{ 1, 13, 0 },
	{ 1, 11, 2 }
};

// Runs one pass of drawing for a sequence that holds control. The result tells whether
// renderScene() drew, so renderDrawnFrames() can count drawings rather than passes.
bool ZandoriEngine::sequenceFrame() {
	_events->pollEvent();
	const bool drawn = renderScene(0);
	_screen->update();
	_system->delayMillis(10);
	return drawn;
}

void ZandoriEngine::renderDrawnFrames(int frames) {
	int drawn = 0;
	while (!shouldQuit() && drawn < frames)
		if (sequenceFrame())
			drawn++;
}

void ZandoriEngine::doExtraActions(int room) {
	GameStateData &s = *_gameState;
	DialogManager &dialog = *_dialogManager;
	// Cleared whatever room is entered, so that a value set for one room does not follow the
	// player into the next.
	dialog._noGoodbyeOption = false;
	// Kept before any case moves him: rooms 27, 32 and 38 play an entrance animation and then put
	// him back at this spot.
	const uint16 savedX = _ormund._x, savedY = _ormund._y;
	switch (room) {
	case 0:
	case 4:
		if (s.getBoolFlag(2) && !s.getBoolFlag(1)) {
			// Flag 1 is shared by rooms 0 and 4, so the extra screen is shown in whichever of them
			// comes first and not again while the flag stays set.
			s.setFlag(1, 1);
			_roomManager->disableSprite(13, 0, kChangeBoth);
			loadExtraScreenAndPresent(4);
		}
		break;
	case 7:
	case 39:
	case 40:
		dialog._noGoodbyeOption = true;
		break;
	case 15:
		if (s.getBoolFlag(4)) {
			s.setFlag(4, 0);
			sayText(179);
			sayText(180);
			sayText(181);
		}
		break;
	case 19:
		if (Sprite *dog = _roomManager->findSpriteByIndex(kDogSprite))
			if (!dog->_anims.empty())
				dog->_anims[0]._numFrames = kDogRestFrames;
		break;
	case 24: {
		Sprite *sprite = _roomManager->findSpriteByIndex(1);
		if (sprite)
			sprite->_numAnims = 1;
		if (!s.hasInventoryItem(88) || s.getBoolFlag(61))
			break;
		sayText(137);
		playOrmundSpecialAnim(0, false);
		sprite = _roomManager->findSpriteByIndex(1);
		if (sprite && !sprite->_anims.empty()) {
			sprite->_numAnims = MIN<int32>(4, (int32)sprite->_anims.size());
			sprite->_curAnim = 0;
			sprite->_hideAfterLastAnim = 1;
			sprite->_anims[0]._curFrame = 0;
			// The scene waits until the sprite is gone or hidden (z-order 255), which is why
			// _hideAfterLastAnim is set above.
			while (!shouldQuit()) {
				sprite = _roomManager->findSpriteByIndex(1);
				if (!sprite || sprite->_zOrder == 255)
					break;
				sequenceFrame();
			}
		}
		sayText(138);
		s.setFlag(61, 1);
		break;
	}
	case 26:
		if (!s.getBoolFlag(18))
			break;
		dialog._noGoodbyeOption = true;
		if (s.getBoolFlag(20)) {
			s.setCurrentRoot(26, 2, 1);
			break;
		}
		sayText(73, 1);
		sayText(74);
		sayText(75, 1);
		s.setCurrentRoot(26, 1, 1);
		walkAndAction(_roomManager->findHotspotByExtra(421), kVerbTalk);
		break;
	case 27:
		if (_roomManager->_previousRoom == 33) {
			_ormund._x = 12;
			_ormund._y = (uint16)(_ormund._y + 10);
			playOrmundSpecialAnim(9, false);
			_ormund._x = savedX;
			_ormund._y = savedY;
		}
		break;
	case 28:
		if (s.getBoolFlag(14)) {
			byte palette[kPaletteBytes];
			memcpy(palette, _roomManager->_roomPalette, sizeof(palette));
			_resourceManager->getPaletteForRoom28(palette);
			_screen->setPalette(palette, 0, 256);
			memcpy(_roomManager->_roomPalette, palette, sizeof(palette));
		}
		break;
	case 30:
		if (!s.getBoolFlag(17))
			break;
		dialog._noGoodbyeOption = true;
		s.setFlag(17, 0);
		_roomManager->enableSprite(0, 200, kChangeNow);
		sayText(73);
		walkAndAction(_roomManager->findHotspotByExtra(0), kVerbTalk);
		break;
	case 32:
		if (_roomManager->_previousRoom == 31) {
			playOrmundSpecialAnim(7, false);
			_ormund._x = savedX;
			_ormund._y = savedY;
		}
		break;
	case 36:
		if (_shake._enabled)
			_shake.disable();
		if (s.getBoolFlag(23) && s.getBoolFlag(22) && !s.getBoolFlag(24)) {
			// Both flags change before the collapse starts, so the test above fails from then on
			// and the scene is not begun twice.
			s.setFlag(22, 0);
			s.setFlag(24, 1);
			pyramidCollapse();
		}
		break;
	case 38:
		if (_roomManager->_previousRoom == 30) {
			_ormund._x = (uint16)(_ormund._x - 57);
			_ormund._y = (uint16)(_ormund._y + 2);
			playOrmundSpecialAnim(6, false);
			_roomManager->addStickerToRoom(38, 123, kChangeNow);
			_ormund._x = savedX;
			_ormund._y = savedY;
		}
		break;
	case 48:
		// Three ways on from room 48: flag 42 leads to the ending, failing that flag 59 leads to
		// room 49, and with neither the game starts over in room 0.
		dialog._noGoodbyeOption = true;
		sayText(95);
		sayText(96);
		if (s.getBoolFlag(42)) {
			s.setCurrentRoot(48, 1, 0);
			walkAndAction(_roomManager->findHotspotByExtra(634), kVerbTalk);
			endingScene();
		} else if (s.getBoolFlag(59)) {
			s.setFlag(36, 1);
			walkAndAction(_roomManager->findHotspotByExtra(634), kVerbTalk);
			_roomManager->addSticker(134, kChangeBoth);
			renderDrawnFrames(10);
			_ormund._x = 294;
			_ormund._y = 387;
			_roomManager->addSticker(136, kChangeBoth);
			s.setFlag(40, 1);
			setScreenAndPrepare(49, kDirUp);
		} else {
			// The wrong door: the game starts over in the first room.
			int32 target = -1;
			// The position in the array is kept rather than a pointer, and the address is taken
			// afresh after the smoke animations. With no such hotspot both walks get null.
			const Common::Array<HotSpot> &spots = _roomManager->_currentRoomHotspots;
			for (uint i = 0; i < spots.size(); i++)
				if (spots[i]._isSprite && spots[i]._index == 1)
					target = (int32)i;
			HotSpot *h = target >= 0 ? &_roomManager->_currentRoomHotspots[target] : nullptr;
			walkAndAction(h, kVerbNoAction);
			smokeAnimation(0, true);
			smokeAnimation(1, false);
			walkAndAction(target >= 0 ? &_roomManager->_currentRoomHotspots[target] : nullptr, kVerbTalk);
			// He starts over carrying nothing, so with nothing in hand (the state's reset keeps
			// the item in hand, which he would use, and save, without carrying it).
			s.clear();
			s._selectedItem = -1;
			// Set after clear(), so that the reset cannot wipe it; the same holds for flag 43, the
			// one maybePlayPostIntro() tests. The position is the one where that scene leaves him.
			s.setFlag(39, 1);
			_ormund._x = 235;
			_ormund._y = 279;
			_graphicsManager->fadeToBlack(20);
			s.setFlag(43, 1);
			setScreenAndPrepare(0, kDirLeft);
		}
		break;
	case 51:
	case 52:
	case 53:
	case 54:
		initGodsSequences(room);
		if (room == 52)
			_roomManager->addStickerToRoom(52, 105, kChangeBoth);
		break;
	default:
		break;
	}
}

// Plays only while flag 43 is set and clears it near the end, so the scene runs once for each time
// the flag is raised.
void ZandoriEngine::maybePlayPostIntro() {
	GameStateData &s = *_gameState;
	if (!s.getBoolFlag(43))
		return;
	setScreenAndPrepare(0, kDirLeft);
	_ormund._x = 396;
	_ormund._y = 267;
	_resourceManager->loadOrmundSpecialAnim(16, false);
	_ormund._animState = kOrmundSpecial;
	_dialogManager->_clicksDoNotSkip = true;
	sayText(153);
	_dialogManager->_clicksDoNotSkip = false;
	waitForSpecialAnimation();
	_graphicsManager->fadeToBlack(20);
	_screen->setPalette(_roomManager->_roomPalette, 0, 256);
	s.setFlag(43, 0);
	_ormund._direction = kDirDown;
	_ormund._x = 235;
	_ormund._y = 279;
	sayText(171);
}

// The latch stays set through the frames, the speech and the walk, so a call made meanwhile
// returns at once. The closing walk goes to x 152 because that is past the limit of 145; a target
// at or below it would let the scene start again.
void ZandoriEngine::maybeHaveDogPee() {
	if (_roomManager->_currentRoom != 19 || _ormund._x > kDogLeftOfX || _sequenceLatch)
		return;
	Sprite *dog = _roomManager->findSpriteByIndex(kDogSprite);
	if (!dog || dog->_anims.empty())
		return;
	_sequenceLatch = true;
	// A room whose dog has fewer frames still ends on its last one.
	const int32 frames = MIN<int32>(kDogPeeFrames, (int32)dog->_anims[0]._frames.size());
	dog->_anims[0]._numFrames = frames;
	while (!shouldQuit()) {
		dog = _roomManager->findSpriteByIndex(kDogSprite);
		// A hidden dog does not move on, so it is not waited for.
		if (!dog || dog->_anims.empty() || dog->_zOrder == 255 || dog->_anims[0]._curFrame >= frames - 1)
			break;
		sequenceFrame();
	}
	if (dog && !dog->_anims.empty()) {
		// Both values are put back: a current frame of 23 would lie outside the 9 resting frames.
		dog->_anims[0]._numFrames = kDogRestFrames;
		dog->_anims[0]._curFrame = 0;
	}
	sayText(111);
	_currentHotspot = -1;
	walkTo(152, _ormund._y);
	_sequenceLatch = false;
}

void ZandoriEngine::initGodsSequences(int room) {
	if (!isGodRoom(room))
		return;
	_fightTicks = 0;
	_godSprite = kGodFights[room - kFirstGodRoom].godSprite;
	_godAppeared = false;
	_attackArmed = false;
	_fightBusy = false;
	_attackTicks = 0;
	_roomManager->disableSprite(_godSprite, kChangeBoth);
}

// Advances the fight by one tick per call. Time stands still while he is not idle, the action
// popup is open, a scene of the fight is running or the god's bit in flag 41 is set: bit 0 for
// room 51 up to bit 3 (value 8) for room 54.
void ZandoriEngine::handleFightRoomFrame() {
	const int room = _roomManager->_currentRoom;
	if (!isGodRoom(room))
		return;
	const int d = room - kFirstGodRoom;
	GameStateData &s = *_gameState;
	if ((s.getFlag(41) & (1 << d)) || _fightBusy || _ormund._animState != kOrmundIdle || _actionPopup._isActive)
		return;
	_fightTicks++;
	if (!_godAppeared && _fightTicks > kGodShowsAfter) {
		playRoomSound(0, -1);
		_godAppeared = true;
		// Raised around the smoke, so that a call made while it is drawn neither counts a tick nor
		// starts anything.
		_fightBusy = true;
		if (Sprite *god = _roomManager->findSpriteByIndex((uint8)_godSprite))
			if (!god->_anims.empty())
				god->_anims[0]._numFrames = 1;
		smokeAnimation(_godSprite, false);
		_fightBusy = false;
		return;
	}
	if (_godAppeared && !_attackArmed && _fightTicks > kAttackArmsAfter) {
		_attackArmed = true;
		_attackTicks = 0;
	}
	if (!_attackArmed)
		return;
	_attackTicks++;
	if (_attackTicks <= kAttackAfter || (s.getFlag(41) & (1 << d)))
		return;
	// The god strikes and the protagonist is thrown out of the room.
	_fightBusy = true;
	const int frames = kGodFights[d].attackFrames;
	if (Sprite *god = _roomManager->findSpriteByIndex((uint8)_godSprite)) {
		if (!god->_anims.empty()) {
			// Limited to the frames loaded, so the animation cannot run past its array; the wait
			// below still lasts for the full number in the table.
			god->_anims[0]._numFrames = MIN<int32>(frames, (int32)god->_anims[0]._frames.size());
			god->_anims[0]._frameDelay = 1;
		}
	}
	playRoomSound(1, -1);
	renderDrawnFrames(frames);
	if (Sprite *god = _roomManager->findSpriteByIndex((uint8)_godSprite))
		if (!god->_anims.empty())
			god->_anims[0]._numFrames = 1;
	smokeAnimation(-1, true);
	_fightBusy = false;
	_ormund._x = 294;
	_ormund._y = 387;
	_ormund._direction = kDirUp;
	setScreenAndPrepare(49, kDirUp);
}

void ZandoriEngine::travelToEgypt() {
	GameStateData &s = *_gameState;
	s.setFlag(12, 1);
	_graphicsManager->fadeToBlack(10);
	_soundManager->playMusicTrack(26, false);

	byte palette[kPaletteBytes];
	memset(palette, 0, sizeof(palette));
	if (!_extraScreen.getPixels())
		_extraScreen.create(kScreenW, kScreenH);
	ByteBuffer pixels;
	_resourceManager->getExtraScreen(6, pixels, palette);
	if (pixels.size() >= kScreenBytes)
		memcpy(_extraScreen.getPixels(), pixels.data(), kScreenBytes);
	CursorMan.showMouse(false);
	_screen->setPalette(palette, 0, 256);
	_screen->blitFrom(_extraScreen);

	// One entry turns red on a ready tick with an even frame count. Entry i sits at byte (160 + i)
	// * 3: the first at 480, the last at 765, which is palette entry 255, so neither constant can
	// grow alone.
	int i = 0;
	while (!shouldQuit() && i < kRouteColours) {
		_events->pollEvent();
		_chrono->updateChrono();
		if (_chrono->_tickReady && _chrono->getFrameCount() % 2 == 0) {
			byte *entry = palette + (kRouteFirstColour + i) * 3;
			entry[0] = 255;
			entry[1] = 0;
			entry[2] = 0;
			_screen->setPalette(palette, 0, 256);
			i++;
		}
		_screen->makeAllDirty();
		_screen->update();
		_system->delayMillis(10);
	}

	_graphicsManager->clearScreen();
	_screen->setPalette(_roomManager->_roomPalette, 0, 256);
	_extraScreen.free();
	CursorMan.showMouse(true);
	_screen->makeAllDirty();
	_screen->update();

	_ormund._x = 575;
	_ormund._y = 210;
	setScreenAndPrepare(21, kDirDown);
	s.clearInventory();
	// Dropped separately from the inventory, so that he does not arrive with an item in hand that
	// he no longer carries.
	s._selectedItem = -1;
	static const byte kJourneyItems[] = { 17, 64, 24, 59 };
	for (byte item : kJourneyItems)
		s.addInventoryItem(item);
}

} // End of namespace Zandori
