// Items used on the protagonist himself, his special animations, free-standing animation strips,
// the smoke puff and the loops that wait for a sound or a queued action to end.

#include "zandori/zandori.h"
#include "zandori/background_book.h"
#include "zandori/cd_player.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Zandori {

namespace {

const int kChangeBoth = kChangeNow | kChangeRecord;

const uint32 kSmokeOffset = 1526432;
const int kSmokeW = 98;
const int kSmokeH = 138;
const int kSmokeFrames = 11;

} // End of anonymous namespace

// Blocks until the animation is over, so callers can put texts and state changes after it in story
// order. The pictures are loaded before the state switches to them.
void ZandoriEngine::playOrmundSpecialAnim(int index, bool reverse) {
	_resourceManager->loadOrmundSpecialAnim(index, reverse);
	_ormund.setState(kOrmundSpecial);
	waitForSpecialAnimation();
}

// Plays a strip of equal pictures over the live scene at a fixed place and returns after the last
// one. The strip holds numFrames * w * h bytes, one per pixel: seven pictures of 208x102 take
// 148512.
void ZandoriEngine::playSpecialAnim(uint32 offset, bool compressed, int x, int y, int w, int h, int numFrames) {
	ByteBuffer strip;
	uint32 size = (uint32)(numFrames * w * h);
	_resourceManager->loadOtherSpecialAnim(offset, compressed, strip, size);
	int index = 0;
	ByteBuffer frame;
	while (!shouldQuit()) {
		_events->pollEvent();
		if (renderScene(0)) {
			if (extractSingleFrame(strip, frame, (uint32)index, (uint32)w, (uint32)h))
				drawSpriteToBuffer(*_screen, frame.data(), x, y, w, h, 255);
			// The index moves on at even frame counts alone, which slows the strip against the
			// scene. The test comes after the drawing, so the last picture is still presented
			// before the loop ends.
			if (_chrono->getFrameCount() % 2 == 0 && ++index >= numFrames) {
				_screen->makeAllDirty();
				_screen->update();
				break;
			}
		}
		_screen->makeAllDirty();
		_screen->update();
		_system->delayMillis(10);
	}
}

// A spriteIndex of -1 puts the puff on the protagonist and hides him whatever hide says; the
// caller has to give him a visible state again, as magicFormula does. Otherwise the puff stands at
// the sprite's corner and hide chooses between removing and showing it. An index with no sprite
// leaves the puff at the protagonist's place.
void ZandoriEngine::smokeAnimation(int spriteIndex, bool hide) {
	ByteBuffer strip;
	uint32 size = (uint32)(kSmokeFrames * kSmokeW * kSmokeH);
	_resourceManager->loadOtherSpecialAnim(kSmokeOffset, true, strip, size);
	int x = _ormund._x, y = _ormund._y - _ormund._h;
	if (spriteIndex >= 0) {
		if (const Sprite *s = _roomManager->findSpriteByIndex((uint8)spriteIndex)) {
			x = s->_x;
			y = s->_y;
		}
	}
	int index = 0;
	ByteBuffer frame;
	while (!shouldQuit()) {
		_events->pollEvent();
		const bool drawn = renderScene(0);
		if (extractSingleFrame(strip, frame, (uint32)index, kSmokeW, kSmokeH))
			drawSpriteToBuffer(*_screen, frame.data(), x, y, kSmokeW, kSmokeH, 255);
		if (index == 5) {
			// Behind the thickest smoke the protagonist or the sprite goes or comes.
			if (spriteIndex == -1)
				_ormund.setState(kOrmundHidden);
			else if (hide)
				_roomManager->disableSprite(spriteIndex, kChangeBoth);
			else
				_roomManager->enableSprite(spriteIndex, 200, kChangeBoth);
		}
		// One picture for each drawn frame, without the even-count wait of playSpecialAnim.
		if (drawn && _chrono->getFrameCount() != 0 && ++index >= kSmokeFrames)
			break;
		_screen->makeAllDirty();
		_screen->update();
		_system->delayMillis(10);
	}
}

// Keeps the scene moving while the channel plays. A sound that repeats without end would hold the
// game here until it quits.
void ZandoriEngine::waitForSoundEnd(int channel) {
	while (!shouldQuit() && _soundManager->isPlaying(channel)) {
		_events->pollEvent();
		renderScene(0);
		_screen->update();
		_system->delayMillis(10);
	}
}

// Nothing in this loop clears the pending mark itself: the action has to finish through the
// polling and rendering done here.
void ZandoriEngine::waitForActionEnd() {
	while (!shouldQuit() && _queuedAction.pending) {
		_events->pollEvent();
		renderScene(0);
		_screen->update();
	}
}

// Picks the reaction by item number. Several cases set flags or roots that other puzzles read
// later, so the numbers must agree with those places.
void ZandoriEngine::useOnOrmund(int item) {
	GameStateData &s = *_gameState;
	switch (item) {
	case 0:
		playOrmundSpecialAnim(0, false);
		sayText(57);
		break;
	case 9:
		sayText(39);
		break;
	case 17:
		playOrmundSpecialAnim(0, false);
		sayText(66);
		s.setFlag(10, 1);
		break;
	// Flag 56 is set when pickupSunflower turns the player away for the first time. From then on
	// this item changes the root of 25 instead of setting flag 9 and the root of 14.
	case 24:
		if (s.getBoolFlag(56)) {
			sayText(86);
			s.setCurrentRoot(25, 44, 0);
		} else {
			playOrmundSpecialAnim(0, false);
			sayText(58);
			s.setFlag(9, 1);
			s.setCurrentRoot(14, 2, 0);
		}
		break;
	case 34:
		sayText(59, 1);
		break;
	// Item 59 comes from giveSecretCodeToLibrarian and is kept. It yields item 64 once; while 64
	// is held, only the text differs.
	case 59:
		playOrmundSpecialAnim(0, false);
		if (!s.hasInventoryItem(64)) {
			sayText(60);
			addInventoryItem(64);
		} else {
			sayText(61);
		}
		break;
	case 63:
		playOrmundSpecialAnim(1, false);
		loadExtraScreenAndPresent(3);
		s.setCurrentRoot(17, 1, 0);
		s.setCurrentRoot(18, 4, 0);
		debug("After extra screen");
		sayText(53);
		break;
	case 64:
		playOrmundSpecialAnim(0, false);
		loadExtraScreenAndPresent(5);
		// Flag 10 is set by using item 17 above.
		sayText(s.getBoolFlag(10) ? 68 : 67);
		break;
	case 84:
		playOrmundSpecialAnim(1, false);
		loadExtraScreenAndPresent(7);
		break;
	case 87:
		sayText(79);
		break;
	case 88:
		useSpellBook();
		break;
	case 95: {
		CDPlayer player(_events.get(), _resourceManager.get(), _soundManager.get());
		player.run();
		break;
	}
	case 96: {
		BackgroundBook book(_events.get(), _resourceManager.get(), _roomManager.get());
		book.run();
		break;
	}
	case 97:
		playOrmundSpecialAnim(1, false);
		loadExtraScreenAndPresent(11);
		sayText(113);
		s.setCurrentRoot(43, 1, 0);
		break;
	case 98:
		chooseCorrectDoor();
		break;
	case 101:
		playOrmundSpecialAnim(1, false);
		sayText(107);
		// openSafe refuses until this flag is set.
		s.setFlag(19, 1);
		break;
	// Either part starts the same check, so the order of use does not matter. With 108, 109 and
	// 110 all held, the three are exchanged for item 83; with 110 and just one of the others, the
	// text depends on which one is there.
	case 108:
	case 109:
		if (!s.hasInventoryItem(110)) {
			sayRandomIncorrectResponse();
		} else if (s.hasInventoryItem(109) && s.hasInventoryItem(108)) {
			s.removeInventoryItem(110);
			s.removeInventoryItem(109);
			s.removeInventoryItem(108);
			addInventoryItem(83);
			sayText(135);
		} else if (s.hasInventoryItem(109)) {
			sayText(133);
		} else if (s.hasInventoryItem(108)) {
			sayText(134);
		}
		break;
	default:
		if (isBookItem(item)) {
			playOrmundSpecialAnim(0, false);
			sayText(177);
		} else {
			sayRandomIncorrectResponse();
		}
		break;
	}
}

void ZandoriEngine::chooseCorrectDoor() {
	playOrmundSpecialAnim(1, false);
	GameStateData &s = *_gameState;
	// The riddle's answer is drawn once and kept for the rest of the game.
	if (s.getFlag(35) == 0)
		s.setFlag(35, (byte)(1 + getRandomNumber(1)));
	// Flag 35 is 0 until the draw, then 1 or 2: a draw of 0 stores 1 and gives _doorNames[0], a
	// draw of 1 stores 2 and gives _doorNames[1].
	const TextLines *riddle = gameText(94);
	if (!riddle || riddle->empty())
		return;
	TextLines text = *riddle;
	// Keeps the first 45 bytes of the line and puts the drawn door's name after them, in a copy of
	// the text. If text 94 changes length before the name, the 45 must change with it.
	text[0] = Common::String(text[0].c_str()).substr(0, 45) + _resourceManager->_doorNames[s.getFlag(35) == 2 ? 1 : 0];
	_dialogManager->say(text, 0);
}

void ZandoriEngine::magicFormula(int item, HotSpot &h) {
	(void)h;
	GameStateData &s = *_gameState;
	s.removeInventoryItem((byte)item);
	if (item == 86)
		addInventoryItem(76);
	// Each use adds one to flag 26. The first three end here; the fourth goes on to the change of
	// room.
	if (s.countFlag(26) != 4)
		return;
	smokeAnimation(-1, true);
	s.setFlag(27, 1);
	// The smoke left him hidden, so he is made visible before the next room is prepared.
	_ormund.setState(kOrmundIdle);
	// Clearing comes first: the three items added next are all that he carries into room 39.
	s.clearInventory();
	s.addInventoryItem(88);
	s.addInventoryItem(76);
	s.addInventoryItem(82);
	setScreenAndPrepare(39, kDirUp);
}

} // End of namespace Zandori
