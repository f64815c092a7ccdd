// The end of the game: the collapse inside the pyramid, the closing picture with its animated
// figures and title lines, and the credits shown over a tour of the rooms until a key.

#include "zandori/text.h"
#include "zandori/zandori.h"

#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/font.h"

namespace Zandori {

namespace {

const int kChangeBoth = kChangeNow | kChangeRecord;
const int kScreenW = 640, kScreenH = 400;

// The figures of the closing picture; their pictures lie one after another in one block.
struct EndingSpriteRow {
	int16 x, y;
	int w, h;
	// A delay above 0 puts a one-picture animation in front of the full one; speed and loops
	// belong to the full one.
	int frames, speed, loops, delay;
};

// The rows stand in the order of the pictures in the block, because endingScene finds each figure
// by adding up the sizes before it: 0, 43092, 46368 and 66177 bytes. They are also drawn in this
// order.
const EndingSpriteRow kEndingSprites[] = {
	{ 426, 211, 114, 189, 2, 2, 0, 0 },
	{ 287, 68, 42, 26, 3, 1, 1, 15 },
	{ 172, 173, 93, 71, 3, 1, 3, 17 },
	{ 241, 334, 55, 66, 2, 2, 0, 0 }
};

const uint32 kEndingBlockOffset = 3222250;
const int kEndingScreen = 14;
const int kEndingTrack = 3;
const char *const kTitleLine = "Ormund and the Pyramid";
const char *const kSubtitleLine = "The journey's end";
// The title lines show on these drawn frames of the closing picture.
const uint32 kTitleFirstTick = 21, kTitleLastTick = 149;

// Entry j is shown with credits page j. A room past the last page is shown without text, and a
// page past the 25 rooms is not shown.
const int kCreditsRooms[] = { 22, 27, 36, 23, 24, 37, 25, 26, 49, 43, 35, 52, 29,
                              39, 40, 41, 45, 47, 21, 50, 46, 42, 34, 30, 14 };
const int kNumCreditsPages = ARRAYSIZE(kCreditsRooms);
const int kCreditsLineHeight = 25;
const int kCreditsPageFrames = 45;

} // End of anonymous namespace

// Plays the whole scene before it returns: the loops call sequenceFrame until a sprite reaches a
// picture or a position, with spoken texts in between. Each loop also ends when the game quits.
void ZandoriEngine::pyramidCollapse() {
	if (Sprite *s = _roomManager->findSpriteByIndex(0))
		s->_zOrder = 255;
	if (Sprite *s = _roomManager->findSpriteByIndex(2))
		s->_zOrder = 254;
	_soundManager->playSound("QUAKE1ZZ.SMP", 0, 1);
	while (!shouldQuit()) {
		const Sprite *s = _roomManager->findSpriteByIndex(2);
		// A ceiling whose animation never reaches its sixth picture is not waited for.
		if (!s || s->_anims.empty() || s->_curAnim < 0 || s->_curAnim >= (int)s->_anims.size() ||
		    s->_anims[s->_curAnim]._curFrame > 4 || s->_anims[s->_curAnim]._numFrames <= 5)
			break;
		sequenceFrame();
	}
	if (Sprite *s = _roomManager->findSpriteByIndex(2))
		s->_zOrder = 255;
	// The fallen stones stay in the room's picture.
	const Common::Rect rubble(240, 145, 339, 190);
	// This has to follow the wait above, so that the composed frame is the one with the stones
	// down. Only these 99 by 45 pixels go into the background, at the same position.
	_background.copyRectToSurface(_compositeBuffer, rubble.left, rubble.top, rubble);
	sayText(80);

	Sprite *guard = _roomManager->findSpriteByIndex(0);
	if (guard && !guard->_anims.empty()) {
		guard->_zOrder = 254;
		guard->_anims[0]._numFrames = MIN<int32>(5, (int32)guard->_anims[0]._frames.size());
		if (guard->_curAnim < 0 || guard->_curAnim >= (int)guard->_anims.size())
			guard->_curAnim = 0;
		guard->_anims[guard->_curAnim]._movementFlags = 28;
		guard->_y = (int16)(guard->_y - 25);
		struct Leg {
			uint16 movement;
			int axis; // 0: until x > limit, 1: until y > limit, 2: until x <= limit
			int limit;
		};
		// The guard goes until x passes 338, then until y passes 205, then back until x is 307 or
		// less. The movement is set before the limit is tested, so a leg already at its end
		// changes the direction but runs no frame.
		static const Leg kLegs[] = { { 28, 0, 338 }, { 832, 1, 205 }, { 20, 2, 307 } };
		for (const Leg &leg : kLegs) {
			while (!shouldQuit()) {
				Sprite *s = _roomManager->findSpriteByIndex(0);
				if (!spriteMovesOn(s))
					break;
				s->_anims[s->_curAnim]._movementFlags = leg.movement;
				if ((leg.axis == 0 && s->_x > leg.limit) || (leg.axis == 1 && s->_y > leg.limit) ||
				    (leg.axis == 2 && s->_x <= leg.limit))
					break;
				sequenceFrame();
			}
		}
		// Without clearing the flags the sprite would keep the movement of its last leg in the
		// frames still to come.
		if (Sprite *s = _roomManager->findSpriteByIndex(0)) {
			if (!s->_anims.empty()) {
				s->_anims[0]._numFrames = 1;
				s->_anims[s->_curAnim]._movementFlags = 0;
			}
		}
	}
	sayText(104);

	// The map room shows the fallen pyramid from the next visit on.
	_roomManager->addStickerToRoom(21, 79, kChangeBoth);
	_roomManager->disableExit(21, 2, kChangeBoth);
	HotSpot fallen;
	fallen._index = 7;
	fallen._innerIndex = 2;
	fallen._x = 510;
	fallen._y = 33;
	fallen._w = 99;
	fallen._h = 45;
	fallen._actionMask = 0;
	fallen._extra = 411;
	_roomManager->disableHotspot(21, &fallen, kChangeBoth);
	sayText(105);
	walkLoop(603, 212, kDirRight);
}

// Sets up the picture and its figures, loops until a key is pressed or the game quits, then frees
// the picture, restores the room's palette and the mouse and goes on to the credits. Quitting
// skips the credits.
void ZandoriEngine::endingScene() {
	byte palette[kPaletteBytes];
	memset(palette, 0, sizeof(palette));
	if (!_extraScreen.getPixels())
		_extraScreen.create(kScreenW, kScreenH);
	ByteBuffer pixels;
	_resourceManager->getExtraScreen(kEndingScreen, pixels, palette);
	if (pixels.size() >= kScreenBytes)
		memcpy(_extraScreen.getPixels(), pixels.data(), kScreenBytes);
	CursorMan.showMouse(false);
	_graphicsManager->clearScreen();
	_screen->setPalette(palette, 0, 256);

	Common::File file;
	if (!file.open("ORMUND.7"))
		error("ZandoriEngine::endingScene(): Could not open ORMUND.7");
	ByteBuffer block;
	uint32 figureBytes = 0;
	for (const EndingSpriteRow &row : kEndingSprites)
		figureBytes += (uint32)(row.w * row.h * row.frames);
	rleDecompressSingleBuda(file, kEndingBlockOffset, block, figureBytes);
	file.close();

	Common::Array<Sprite> figures;
	uint32 start = 0; // of this figure's pictures in the block
	for (const EndingSpriteRow &row : kEndingSprites) {
		Sprite s;
		s._x = row.x;
		s._y = row.y;
		s._w = row.w;
		s._h = row.h;
		const uint32 pictureSize = (uint32)(row.w * row.h);
		Anim full;
		full._numFrames = row.frames;
		full._frameDelay = (uint8)row.speed;
		full._loopCount = (uint8)row.loops;
		const uint32 bytes = pictureSize * (uint32)row.frames;
		// A picture is added for each frame even when it is empty, so _frames has as many entries
		// as _numFrames says.
		for (int f = 0; f < row.frames; f++) {
			ByteBuffer picture;
			// A block too short for the pictures leaves them empty: they are not drawn.
			if (block.size() >= start + bytes)
				extractSingleFrame(block.data() + start, bytes, picture, (uint32)f, (uint32)row.w, (uint32)row.h);
			full._frames.push_back(picture);
		}
		start += bytes;
		// The hold has to be added before the full animation, whose first picture it repeats.
		// _frames[0] exists because no row has 0 frames.
		if (row.delay > 0) {
			Anim hold;
			hold._numFrames = 1;
			hold._loopCount = 1;
			hold._frameDelay = (uint8)row.delay;
			hold._frames.push_back(full._frames[0]);
			s._anims.push_back(hold);
		}
		s._anims.push_back(full);
		s._numAnims = (int32)s._anims.size();
		figures.push_back(s);
	}

	const int h = _largeFont ? _largeFont->getFontHeight() : 0;
	// The title is centred on row 200 and the subtitle starts where it ends: a font 20 high gives
	// 190 and 210.
	const int titleY = 200 - h / 2, subtitleY = 200 + h / 2;
	uint32 tick = 0;
	_soundManager->playMusicTrack(kEndingTrack, true);
	_events->_lastKeyCode = 0;
	while (!shouldQuit()) {
		_events->pollEvent();
		_chrono->updateChrono();
		// Drawing waits for a tick, while keys are tested on each pass. The clean picture is
		// copied first, otherwise the figures' earlier pictures would stay visible under the new
		// ones.
		if (_chrono->_tickReady) {
			_compositeBuffer.blitFrom(_extraScreen);
			for (Sprite &s : figures)
				drawNextFrame(s);
			_screen->blitFrom(_compositeBuffer);
			if (tick >= kTitleFirstTick && tick <= kTitleLastTick && _largeFont) {
				drawTextOnScreen(*_screen, *_largeFont, kTitleLine, 0, titleY, 640, 255);
				drawTextOnScreen(*_screen, *_largeFont, kSubtitleLine, 0, subtitleY, 640, 255);
			}
			tick++;
		}
		if (_events->takeKeyPress())
			break;
		_system->delayMillis(10);
		_screen->makeAllDirty();
		_screen->update();
	}

	_screen->clear(0);
	_screen->setPalette(_roomManager->_roomPalette, 0, 256);
	_extraScreen.free();
	CursorMan.showMouse(true);
	_screen->makeAllDirty();
	_screen->update();
	if (!shouldQuit())
		credits();
}

// Prepares the page texts once, then shows them over the rooms, starting again after the last
// room, until a key is pressed. The hidden Ormund, the muted sounds and the locked input are not
// put back, since quitGame follows.
void ZandoriEngine::credits() {
	_soundManager->playMusicTrack(kEndingTrack, true);
	TextGroups pages = _resourceManager->getCredits();
	Common::Array<byte> colours;
	for (TextLines &page : pages) {
		byte colour = 255;
		processColorAndTrim(page, colour);
		colours.push_back(colour);
		TextPages wrapped = wordWrap(page);
		// Only the first wrapped page is kept, at most five lines. A page with nothing left stays
		// as an empty entry, so the later pages keep their rooms.
		page = wrapped.empty() ? TextLines() : wrapped[0];
		if (!page.empty() && !page[0].empty())
			page[0].deleteChar(0);
	}
	CursorMan.showMouse(false);
	_ormund.setState(kOrmundHidden);
	_ambientSoundsMuted = true;
	_inputLocked = true;

	bool stop = false;
	while (!shouldQuit() && !stop) {
		for (int j = 0; j < kNumCreditsPages && !shouldQuit(); j++) {
			setScreen(kCreditsRooms[j]);
			if (kCreditsRooms[j] == 24)
				if (Sprite *s = _roomManager->findSpriteByIndex(1))
					s->_hideAfterLastAnim = 1;
			const TextLines empty;
			const TextLines &page = (uint32)j < pages.size() ? pages[j] : empty;
			const byte colour = (uint32)j < colours.size() ? colours[j] : 255;
			// The extra row keeps the height above 0 on an empty page. Five lines give 126 rows,
			// and y becomes 127.
			Graphics::ManagedSurface text(640, (int)page.size() * kCreditsLineHeight + 1);
			text.clear(255);
			int widest = 0;
			if (_largeFont)
				for (const Common::String &line : page)
					widest = MAX(widest, _largeFont->getStringWidth(line));
			// The lines share a left edge that centres the widest one: 200 pixels give x = 220.
			// The last line starts 10 pixels further left.
			const int x = 320 - widest / 2;
			const int y = (400 - text.h) / 2 - 10;
			for (uint l = 0; l < page.size() && _largeFont; l++) {
				const int lx = l + 1 == page.size() ? x - 10 : x;
				drawText(text, *_largeFont, page[l], lx, (int)l * kCreditsLineHeight, 640, colour,
				         Graphics::kTextAlignLeft);
			}
			int shown = 0;
			_events->_lastKeyCode = 0;
			while (!shouldQuit() && shown < kCreditsPageFrames) {
				_events->pollEvent();
				// The text goes on top of each newly drawn scene, and only those passes count
				// towards the 45 frames, so passes without a drawn frame do not shorten the page.
				if (renderScene(0)) {
					_screen->transBlitFrom(text, Common::Point(0, y), 255);
					shown++;
				}
				_screen->makeAllDirty();
				_screen->update();
				_system->delayMillis(10);
				if (_events->takeKeyPress()) {
					stop = true;
					break;
				}
			}
			if (stop)
				break;
		}
	}
	quitGame();
}

} // End of namespace Zandori
