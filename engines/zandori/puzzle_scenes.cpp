// The puzzle steps that play scenes of their own: the brick through the shop window, the amulet
// that wakes the statue, the river that carries the protagonist away, the matches that light the
// room and the swimming pool.

#include "zandori/zandori.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/textconsole.h"

namespace Zandori {

namespace {

const int kChangeBoth = kChangeNow | kChangeRecord;

// The statue's colours in the program file: four unused words, 16 palette indices, then the
// colours it fades from and to, 6-bit components.
const uint32 kStatuePaletteOffset = 313088;
// Offsets within the block, which follow from each other: the indices start after four 2-byte
// words at 8, the first colours at 8 + 16 = 24, the second at 24 + 16 * 3 = 72, and the block ends
// at 72 + 48 = 120.
const uint32 kStatueIndices = 8;
const uint32 kStatueColoursA = 24;
const uint32 kStatueColoursB = 72;
const uint32 kStatueBlockSize = 120;
const int kStatueColours = 16;
const int kStatueSteps = 7;

// How one sprite is refitted for the pool scene: a shift of its position, then the size, number
// and movement flags of its new pictures. The order of the records is also the order of the
// pictures in the strip.
struct PoolRecord {
	int sprite;
	int dx, dy;
	int w, h;
	int frames;
	uint16 movement;
};

const uint32 kPoolStripOffset = 1446862;
const PoolRecord kPoolRecords[] = {
	{ 3, 3, -17, 93, 88, 9, 767 },
	{ 4, 1, 0, 68, 31, 7, 0 },
	{ 5, -14, -18, 79, 95, 9, 0 },
	{ 6, -1, -8, 54, 42, 8, 0 }
};

} // End of anonymous namespace

// Throws the brick, breaks the window, lets the shopkeeper shout and then sends the protagonist
// off to the right. Without a brick sprite the flight is skipped and the rest still happens.
void ZandoriEngine::useBrickWithWindow(int item, HotSpot &h) {
	(void)h;
	playOrmundSpecialAnim(4, false);
	Sprite *brick = _roomManager->findSpriteByIndex(7);
	if (brick) {
		brick->_x = 420;
		brick->_y = 241;
		brick->_zOrder = 10;
	}
	while (brick && !shouldQuit()) {
		_events->pollEvent();
		renderScene(0);
		// Looked up again after each render, because the sprite may be gone by then.
		brick = _roomManager->findSpriteByIndex(7);
		if (!brick)
			break;
		// Ten pixels up each turn from 241: after 17 turns the brick is at 71, which still passes,
		// and the 18th takes it to 61 and ends the flight.
		brick->_y = (int16)(brick->_y - 10);
		if (brick->_y < 71) {
			brick->_zOrder = 255;
			break;
		}
		_screen->update();
		_system->delayMillis(10);
	}
	debug("Brick hit the window");
	_roomManager->addSticker(11, kChangeBoth);
	playRoomSound(2);
	_gameState->removeInventoryItem((byte)item);

	// The shopkeeper shouts from behind the window, at the screen's right edge.
	const HotSpot *window = _roomManager->findHotspotByExtra(294);
	// Without the window hotspot the shout starts at height 22. The second text goes one font
	// height plus 10 pixels below the first, so the two do not overlap.
	const int16 y0 = (int16)((window ? window->_y : 0) + 22);
	const int lineGap = (_largeFont ? _largeFont->getFontHeight() : 0) + 10;
	const TextLines *first = gameText(13), *second = gameText(14);
	if (first && second) {
		_dialogManager->say(*first, 639, y0);
		_dialogManager->say(*second, 639, (int16)(y0 + lineGap));
	}
	sayText(15);

	GameStateData &s = *_gameState;
	s.setFlag(44, 1);
	s.setFlag(46, 1);
	const int room = _roomManager->_currentRoom;
	// These two stickers, and sprite 5 below, go into the room's record alone, while the changes
	// to the hotspots are made at once as well.
	_roomManager->addStickerToRoom(room, 9, kChangeRecord);
	_roomManager->addStickerToRoom(room, 10, kChangeRecord);
	_roomManager->disableHotspot(_roomManager->findHotspotByExtra(295), kChangeBoth);
	_roomManager->disableHotspot(_roomManager->findHotspotByExtra(294), kChangeBoth);
	_roomManager->enableSprite(5, 100, kChangeRecord);
	// Locked before the walk starts, so that a click cannot turn him back on the way. The lock is
	// still on when this method starts the walk.
	_inputLocked = true;
	walkTo(630, _ormund._y);
}

void ZandoriEngine::useAmuletWithStatue(int item, HotSpot &h) {
	(void)h;
	// Sticker 24 doubles as the mark that the amulet has been used: a second use ends here and
	// keeps the item.
	if (_roomManager->hasSticker(24))
		return;
	_roomManager->addSticker(24, kChangeBoth);
	_gameState->removeInventoryItem((byte)item);
	setRoot(7, 1);
	_ormund._direction = kDirRight;
	HotSpot *statue = _roomManager->findHotspotByExtra(347);
	if (statue) {
		// The current hotspot is kept as an index, worked out from the distance to the start of
		// the room's array. This holds only for a pointer into that same array. The walk then aims
		// at the middle of the statue's lower edge.
		_currentHotspot = (int32)(statue - _roomManager->_currentRoomHotspots.data());
		walkTo(statue->_x + statue->_w / 2, statue->_y + statue->_h);
	}
	playRoomSound(0);
	animateStatuePaletteFade(false);
	sayText(40);
	walkAndAction(_roomManager->findHotspotByExtra(347), kVerbTalk);
	// The conversation has to be over before the caller goes on.
	waitForActionEnd();
}

// Fades the statue's 16 colours from one set to the other, or back when reverse is set. When the
// file cannot be opened or read, it warns and returns without a fade, and the scene goes on. The
// work is done on a copy of the room's palette, so _roomPalette keeps the old colours.
void ZandoriEngine::animateStatuePaletteFade(bool reverse) {
	Common::File file;
	if (!file.open("JUEGO.EXE")) {
		warning("Could not open JUEGO.EXE for statue palette animation");
		return;
	}
	byte block[kStatueBlockSize];
	if (!file.seek(kStatuePaletteOffset) || file.read(block, sizeof(block)) != sizeof(block)) {
		Common::fileWarning(file, "the statue's colours cannot be read");
		return;
	}
	const byte *from = block + (reverse ? kStatueColoursB : kStatueColoursA);
	const byte *to = block + (reverse ? kStatueColoursA : kStatueColoursB);
	byte palette[kPaletteBytes];
	memcpy(palette, _roomManager->_roomPalette, sizeof(palette));
	int step = 0;
	while (step <= kStatueSteps && !shouldQuit()) {
		_events->pollEvent();
		if (renderScene(0)) {
			for (int i = 0; i < kStatueColours; i++) {
				byte *entry = palette + block[kStatueIndices + i] * 3;
				for (int c = 0; c < 3; c++) {
					const int a = from[i * 3 + c], b = to[i * 3 + c];
					// Multiplying before dividing keeps the small differences in whole numbers,
					// and the factor 4 brings 6-bit values to 8 bits. From 10 to 40 at step 3: 30
					// * 3 / 7 = 12, so 22, stored as 88. Step 0 gives the first colour and step 7
					// exactly the last.
					entry[c] = (byte)((a + (b - a) * step / kStatueSteps) * 4);
				}
			}
			_screen->setPalette(palette, 0, 256);
			// Counted only when a frame was drawn, so the fade keeps the pace of the scene rather
			// than of this loop.
			step++;
		}
		_screen->update();
		_system->delayMillis(10);
	}
}

void ZandoriEngine::usePumpkinWithRiver(int item, HotSpot &h) {
	(void)h;
	GameStateData &s = *_gameState;
	s.removeInventoryItem((byte)item);
	addInventoryItem(86);
	// pickUpMatches sets flag 14. After that the river just exchanges the item, and the journey to
	// room 28 is not repeated.
	if (s.getBoolFlag(14))
		return;
	_soundManager->playMusicTrack(27, true);
	checkIngredients();
	sayText(76);
	_ormund._x = (uint16)(_ormund._x - 10);
	_ormund._y = (uint16)(_ormund._y + 20);
	playOrmundSpecialAnim(5, false);
	// The last picture of the river stays in the room's picture.
	const Common::Rect splash(189, 260, 316, 340);
	// Copied from the composed frame to the same place in the background, so the splash is still
	// there when the scene is rendered without him.
	_background.copyRectToSurface(_compositeBuffer, splash.left, splash.top, splash);
	_ormund.setState(kOrmundHidden);
	playRoomSound(0, 0);
	waitForSoundEnd(0);
	// The picture goes black before he is moved and shown again, so the jump to his place in room
	// 28 is not seen.
	_graphicsManager->fadeToBlack(20);
	_graphicsManager->clearScreen();
	_ormund._x = 300;
	_ormund._y = 238;
	_ormund.setState(kOrmundIdle);
	setScreenAndPrepare(28, kDirDown);
	sayText(77);
}

void ZandoriEngine::pickUpMatches(HotSpot &h) {
	byte palette[kPaletteBytes];
	memcpy(palette, _roomManager->_roomPalette, sizeof(palette));
	// Starts from the present palette and lets the resource manager write the lit room's colours
	// into it.
	_resourceManager->getPaletteForRoom28(palette);
	_graphicsManager->fadePaletteToTarget(palette, 25);
	debug("Finished palette fade for room 28 object pickup");
	_roomManager->disableHotspot(&h, kChangeBoth);
	// The room's own palette has to take the new colours too, or the next time it is set the room
	// would go dark again.
	memcpy(_roomManager->_roomPalette, palette, sizeof(palette));
	_gameState->setFlag(14, 1);
	struct Move {
		int extra;
		int16 x, y;
	};
	// Each entry moves the hotspot with that extra value to a new corner: 87 goes to 415, 171. The
	// moves are recorded as well as made at once.
	static const Move kMoves[] = { { 87, 415, 171 }, { 88, 305, 217 }, { 89, 201, 239 }, { 112, 261, 259 } };
	for (const Move &m : kMoves)
		_roomManager->moveHotspot(_roomManager->findHotspotByExtra(m.extra), m.x, m.y, kChangeBoth);
}

// Plays the dive, brings the swimmer to the protagonist, and goes on through room 40 to room 41
// with a conversation before each change. Flags 28, 29 and 30 mark the stages reached.
void ZandoriEngine::swimmingPoolCutscene(HotSpot &h) {
	(void)h;
	ByteBuffer strip;
	uint32 size = 0;
	for (const PoolRecord &r : kPoolRecords)
		size += (uint32)(r.w * r.h * r.frames);
	// All four sets of pictures lie in one strip of 73656 + 14756 + 67545 + 18144 = 174101 bytes.
	_resourceManager->loadOtherSpecialAnim(kPoolStripOffset, true, strip, size);
	uint32 at = 0;
	for (const PoolRecord &r : kPoolRecords) {
		const uint32 pictureSize = (uint32)(r.w * r.h), bytes = pictureSize * (uint32)r.frames;
		Sprite *s = _roomManager->findSpriteByIndex((uint8)r.sprite);
		if (s && !s->_anims.empty()) {
			s->_x = (int16)(s->_x + r.dx);
			s->_y = (int16)(s->_y + r.dy);
			// The size must match the new pictures, which are cut out as w * h bytes each.
			s->_w = r.w;
			s->_h = r.h;
			Anim &a = s->_anims[0];
			a._numFrames = r.frames;
			a._movementFlags = r.movement;
			a._curFrame = 0;
			a._curLoop = 0;
			a._loopCount = 0;
			a._frameDelay = 0;
			a._tick = 0;
			s->_curAnim = 0;
			s->_numAnims = 1;
			// This lets the loop below end: it waits for sprite 3 to stop moving on.
			s->_hideAfterLastAnim = 1;
			a._frames.clear();
			for (int f = 0; f < r.frames; f++) {
				ByteBuffer picture;
				// A strip too short leaves the picture empty: it is not drawn.
				if (strip.size() >= at + bytes)
					extractSingleFrame(strip.data() + at, bytes, picture, (uint32)f, (uint32)r.w, (uint32)r.h);
				a._frames.push_back(picture);
			}
		}
		// Moves on even when the sprite is missing, or the later sprites would get the wrong
		// pictures.
		at += bytes;
	}
	_soundManager->stopMusic();
	_soundManager->playMusicTrack(28, true);
	while (!shouldQuit()) {
		_events->pollEvent();
		if (renderScene(0)) {
			// The diver hides at the end of his dive; one without animations never does.
			if (!spriteMovesOn(_roomManager->findSpriteByIndex(3)))
				break;
		}
		_screen->update();
		_system->delayMillis(10);
	}
	_gameState->setFlag(28, 1);

	// The swimmer comes to the edge of the pool.
	Sprite *swimmer = _roomManager->findSpriteByIndex(0);
	if (swimmer && !swimmer->_anims.empty()) {
		// The same flags as the guard's walk to the left in guardMovement. The swimmer stops once
		// he is within 70 pixels: with the protagonist at 300, at 370 or less.
		swimmer->_anims[0]._movementFlags = 20;
		while (!shouldQuit()) {
			swimmer = _roomManager->findSpriteByIndex(0);
			if (!spriteMovesOn(swimmer) || _ormund._x + 70 >= swimmer->_x)
				break;
			sequenceFrame();
		}
	}
	swimmer = _roomManager->findSpriteByIndex(0);
	// Stays -1 when there is no swimmer with an animation, and the walk and conversation are then
	// left out.
	int16 swimmerExtra = -1;
	if (swimmer && !swimmer->_anims.empty()) {
		Anim &a = swimmer->_anims[0];
		a._movementFlags = 0;
		a._curFrame = 0;
		a._numFrames = 1;
		swimmerExtra = swimmer->_extra;
	}
	_ormund._direction = kDirRight;
	if (swimmerExtra >= 0)
		walkAndAction(_roomManager->findHotspotByExtra(swimmerExtra), kVerbTalk);
	// The loops and walks above also end when the game is quitting, so the next room must not be
	// started then.
	if (shouldQuit())
		return;

	_graphicsManager->fadeToBlack(10);
	_ormund._x = 271;
	_ormund._y = 385;
	setScreenAndPrepare(40, kDirUp);
	_gameState->setFlag(29, 1);
	walkAndAction(_roomManager->findHotspotByExtra(640), kVerbTalk);
	if (shouldQuit())
		return;

	_graphicsManager->fadeToBlack(10);
	_ormund._x = 271;
	_ormund._y = 385;
	// Raised before room 41 is prepared, while flag 29 was raised after room 40 was: the
	// preparation of this room already finds its flag set.
	_gameState->setFlag(30, 1);
	setScreenAndPrepare(41, kDirUp);
}

} // End of namespace Zandori
