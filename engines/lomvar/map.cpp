// The map screen: the map picture with the clock and day chip, a 16x16 marker with a name for
// every open place, and the map music (the sound track of an AVI whose pictures are never
// shown). A click on an open place writes the place's value (7 to 24) into state word 9, goes
// back to the main scene screen and runs the script on.

#include "common/system.h"
#include "graphics/font.h"
#include "graphics/fonts/sjis.h"
#include "graphics/screen.h"

#include "lomvar/lomvar.h"
#include "lomvar/rects.h"

namespace Lomvar {

// Each row is id, x, y, width and height. Row 0 is an empty filler, so rows 1 to 18 can be indexed
// by place number. The ids matter as well: handleMapControlClick subtracts 194 from them, so 201
// gives 7 and 218 gives 24.
const ButtonControlRecord kMapButtonTable[19] = {
	{ 200, 0, 0, 0, 0 },
	{ 201, 371, 359, 16, 16 },
	{ 202, 285, 35, 16, 16 },
	{ 203, 395, 187, 16, 16 },
	{ 204, 412, 210, 16, 16 },
	{ 205, 283, 245, 16, 16 },
	{ 206, 401, 228, 16, 16 },
	{ 207, 438, 254, 16, 16 },
	{ 208, 344, 278, 16, 16 },
	{ 209, 371, 301, 16, 16 },
	{ 210, 285, 52, 16, 16 },
	{ 211, 495, 408, 16, 16 },
	{ 212, 197, 19, 16, 16 },
	{ 213, 308, 164, 16, 16 },
	{ 214, 302, 335, 16, 16 },
	{ 215, 234, 115, 16, 16 },
	{ 216, 270, 225, 16, 16 },
	{ 217, 317, 392, 16, 16 },
	{ 218, 393, 375, 16, 16 }
};

// Indexed by place number like kMapButtonTable. Zero means the place is always open; another value
// is the state word that must be non-zero to open it. Places 4 and 6 share word 42, so they open
// together.
const int32 kMapButtonSecondaryStateIndexTable[19] = {
	0, 0, 0, 41, 42, 0, 42, 44, 0, 0, 40, 0, 0, 39, 45, 46, 43, 47, 48
};

namespace {

const uint kMapPlaceCount = 18;
// Both marker pictures are in the map bitmap at row kMarkerY, the pressed one directly left of the
// normal one (456 + 16 = 472).
const int kMarkerX = 472;
const int kPressedMarkerX = 456;
const int kMarkerY = 480;

bool isShiftJisLeadByte(byte b) {
	return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

// Draws Shift-JIS bytes character by character from (x, y).
void drawShiftJisText(const Graphics::FontSJIS &font, Graphics::Surface &target, const Common::String &raw, int x, int y,
                      uint32 colour) {
	const uint32 length = raw.size();
	for (uint32 i = 0; i < length && x < target.w;) {
		const byte first = (byte)raw[i];
		uint16 code = first;
		// A lead byte that ends the string or precedes a zero is drawn as a single byte, so the
		// loop never reads past the end.
		if (isShiftJisLeadByte(first) && i + 1 < length && raw[i + 1] != 0) {
			// FontSJIS wants the lead byte in the low half: bytes 0x82 0xA0 become 0xA082.
			code = (uint16)(((byte)raw[i + 1] << 8) | first);
			i += 2;
		} else {
			i++;
		}
		font.drawChar(&target, code, x, y, colour, 0);
		x += font.getCharWidth(code);
	}
}

} // End of anonymous namespace

bool QEXEngine::dispatchMapMoveControls() {
	freeSceneChoiceBacking();
	sceneChoiceActive = false;
	stopSceneIdleMovie();
	openMapMoveMovie();
	// Must be set before showMapScreen, which draws the markers only while this flag is on.
	mapControlsActive = true;
	// Taken before showMapScreen, which itself changes screenMode.
	const bool alreadyShown = screenMode == kScreenModeMap || screenMode == kScreenModeMapMovieReplay;
	if (!alreadyShown)
		showMapScreen();
	// Also turns the replay mode into the plain map mode, the only one in which
	// handleMapControlClick accepts clicks.
	screenMode = kScreenModeMap;
	writeContinueState();
	if (alreadyShown)
		drawMapControls(true);
	startMapMoveMovie();
	return true;
}

// Returns false only when the picture can't be loaded. If the line reveal returns false, the
// result is still true, but screenMode and lastTickTime stay as they were.
bool QEXEngine::showMapScreen() {
	SurfacePtr picture(loadBitmap("16mmap.bmp"));
	if (!picture)
		return false;
	applyPendingClockTickDelta();
	renderClockAndChipToSurface(*picture, 0, (int32)stateDword(kStateClock));
	// Clock and markers go into the picture before the reveal, so they appear together with it.
	if (mapControlsActive)
		composeMapControlsToSurface(*picture, *picture);
	if (!blitScreenWithLineReveal(*picture, false))
		return true;
	picture.reset();
	screenMode = kScreenModeMap;
	lastTickTime = getUnpausedMillis();
	if (screen)
		screen->update();
	return true;
}

void QEXEngine::drawMapControls(bool update) {
	if (!screen)
		return;
	const Graphics::Surface *map = getUiBitmap("16mmap.bmp");
	if (!map)
		return;
	composeMapControlsToSurface(screen->rawSurface(), *map);
	// Writing through rawSurface bypasses the screen's dirty tracking, so without this update()
	// would not show the new pixels.
	screen->makeAllDirty();
	if (update)
		screen->update();
}

// Drawing and clicking both ask this, so a closed place is neither shown nor clickable.
bool QEXEngine::isMapButtonEnabled(uint index) const {
	if (index == 0 || index > kMapPlaceCount)
		return false;
	const int32 secondaryWord = kMapButtonSecondaryStateIndexTable[index];
	// State words are four bytes apart: word 41 lies 164 bytes past the base.
	return secondaryWord == 0 || stateDword(kStateSecondaryBase + 4 * (uint32)secondaryWord) != 0;
}

void QEXEngine::composeMapControlsToSurface(Graphics::Surface &target, const Graphics::Surface &source) {
	for (uint i = 1; i <= kMapPlaceCount; i++) {
		const ButtonControlRecord &place = kMapButtonTable[i];
		if (!isMapButtonEnabled(i) || !pieceFitsInside(source, kMarkerX, kMarkerY, place.width, place.height))
			continue;
		Common::Rect dest = place.rect();
		dest.clip(Common::Rect(0, 0, target.w, target.h));
		if (dest.isEmpty() || source.format != target.format)
			continue;
		// Shifts the source by whatever clipping removed. On a target 380 wide, a place at x 371
		// keeps columns 371 to 380 and reads 472 to 481.
		const Common::Rect from(kMarkerX + dest.left - place.x, kMarkerY + dest.top - place.y,
		                        kMarkerX + dest.right - place.x, kMarkerY + dest.bottom - place.y);
		if (&source == &target) {
			// Composing a picture onto itself: the marker lies outside every place.
			Graphics::Surface marker;
			marker.copyFrom(source.getSubArea(from));
			target.copyRectToSurface(marker, dest.left, dest.top, Common::Rect(0, 0, marker.w, marker.h));
			// A Graphics::Surface does not release its pixels by itself.
			marker.free();
		} else {
			target.copyRectToSurface(source, dest.left, dest.top, from);
		}
	}

	const uint32 black = target.format.RGBToColor(0, 0, 0);
	const uint32 white = target.format.RGBToColor(255, 255, 255);
	const bool korean = gameDescription && gameDescription->desc.language == Common::KO_KOR;
	const bool japanese = !gameDescription || gameDescription->desc.language == Common::JA_JPN;
	// Names get a second pass, so no marker can cover a name already drawn.
	for (uint i = 1; i <= kMapPlaceCount; i++) {
		// An empty raw name suppresses the label even if a translation exists.
		if (!isMapButtonEnabled(i) || i >= mapPlaceNamesRaw.size() || mapPlaceNamesRaw[i].empty())
			continue;
		const ButtonControlRecord &place = kMapButtonTable[i];
		// Leaves a 4 pixel gap after the 16 pixel marker.
		const int x = place.x + 20;
		const int y = place.y - (korean ? 5 : 4);
		const int width = MAX<int>(0, target.w - x - 2);
		const Common::U32String fallback = i < mapPlaceNames.size() ? mapPlaceNames[i] : Common::U32String();
		bool translated = false;
		const Common::U32String text = translateTextForDisplay(kTextTranslationMap, (int32)i, 0, fallback, &translated);
		// A translation wins, then the raw Shift-JIS bytes for Japanese, then the decoded name.
		// Each is drawn in black one pixel right and down, then in white on top, as a shadow.
		if (translated && uiFont) {
			uiFont->drawString(&target, text, x + 1, y + 1, width, black, Graphics::kTextAlignLeft, 0, false);
			uiFont->drawString(&target, text, x, y, width, white, Graphics::kTextAlignLeft, 0, false);
		} else if (japanese && sjisFont) {
			drawShiftJisText(*sjisFont, target, mapPlaceNamesRaw[i], x + 1, y + 1, black);
			drawShiftJisText(*sjisFont, target, mapPlaceNamesRaw[i], x, y, white);
		} else if (uiFont && i < mapPlaceNames.size()) {
			uiFont->drawString(&target, mapPlaceNames[i], x + 1, y + 1, width, black, Graphics::kTextAlignLeft, 0, false);
			uiFont->drawString(&target, mapPlaceNames[i], x, y, width, white, Graphics::kTextAlignLeft, 0, false);
		}
	}
}

void QEXEngine::drawMapButtonPressed(uint index, bool update) {
	if (index == 0 || index > kMapPlaceCount || !screen)
		return;
	const Graphics::Surface *map = getUiBitmap("16mmap.bmp");
	if (!map)
		return;
	const ButtonControlRecord &place = kMapButtonTable[index];
	if (pieceFitsInside(*map, kPressedMarkerX, kMarkerY, place.width, place.height))
		screen->blitFrom(*map, Common::Rect(kPressedMarkerX, kMarkerY, kPressedMarkerX + place.width, kMarkerY + place.height),
		                 Common::Point(place.x, place.y));
	if (update)
		screen->update();
}

bool QEXEngine::handleMapControlClick(const Common::Point &point) {
	if (screenMode != kScreenModeMap || !mapControlsActive)
		return false;
	for (uint i = 1; i <= kMapPlaceCount; i++) {
		if (!isMapButtonEnabled(i) || !kMapButtonTable[i].rect().contains(point))
			continue;
		drawMapButtonPressed(i, true);
		stateDword(kStateSelectedChoice) = (uint32)(kMapButtonTable[i].id - 194) & 0xFF;
		mapControlsActive = false;
		stateDword(kStateMovieHistoryCount) = 0;
		stopMapMoveMovie();
		playUiSound();
		showMainSceneScreen();
		// Runs last, so nothing the script sets up is undone by the map's own clearing above.
		processGameStateDispatcher(true);
		return true;
	}
	return false;
}

bool QEXEngine::openMapMoveMovie() {
	// An open decoder is kept, so repeated calls do not reload the file.
	if (mapMoveMusic)
		return true;
	Common::SeekableReadStream *stream = createActiveDiscReadStream("bgm/move.avi");
	if (!stream)
		return false;
	mapMoveMusic.reset(openAviDecoder(stream, Audio::Mixer::kMusicSoundType));
	if (!mapMoveMusic)
		return false;
	mapMoveMusic->setOutputPixelFormat(_system->getScreenFormat());
	return true;
}

void QEXEngine::startMapMoveMovie() {
	if (!mapMoveMusic && !openMapMoveMovie())
		return;
	mapMoveMusic->start();
}

void QEXEngine::stopMapMoveMovie() {
	if (mapMoveMusic)
		mapMoveMusic->stop();
	// Dropping the decoder makes the next openMapMoveMovie open the file afresh, so the music
	// begins from the start.
	mapMoveMusic.reset();
}

} // End of namespace Lomvar
