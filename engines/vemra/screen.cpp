// The screen: bringing changed areas to the display (at once or dissolving in 16 x 16 pieces
// of every 64 x 64 block), flushing the frame's dirty rectangles, and palettes with their
// line-grid transition.

#include "vemra/vemra.h"

#include "common/events.h"
#include "common/system.h"
#include "graphics/palette.h"
#include "graphics/screen.h"

namespace Vemra {

namespace {

// The 16 offsets name each 16 x 16 square of a 64 x 64 block exactly once, so one pass over the
// table refreshes the whole screen; a repeated entry would leave another square showing the old
// picture.
const Common::Point kDissolveOffsets[16] = {
	Common::Point(0, 0), Common::Point(16, 32), Common::Point(48, 16), Common::Point(16, 48),
	Common::Point(0, 32), Common::Point(32, 48), Common::Point(16, 16), Common::Point(48, 0),
	Common::Point(32, 32), Common::Point(0, 48), Common::Point(32, 16), Common::Point(16, 0),
	Common::Point(48, 32), Common::Point(32, 0), Common::Point(0, 16), Common::Point(48, 48)
};

// The waits run while the elapsed time is at or below these values, so a dissolve step takes at
// least 24 ms (16 steps, about 0.4 s) and a grid step at least 49 ms (8 steps, also about 0.4 s).
const uint32 kDissolveStepMs = 23;
const uint32 kGridStepMs = 48;

// Entries 0..9 and 246..255 of a palette with system colours.
const byte kSystemColoursLow[10][3] = {
	{ 0, 0, 0 }, { 128, 0, 0 }, { 0, 128, 0 }, { 128, 128, 0 }, { 0, 0, 128 },
	{ 128, 0, 128 }, { 0, 128, 128 }, { 192, 192, 192 }, { 192, 220, 192 }, { 166, 202, 240 }
};
const byte kSystemColoursHigh[10][3] = {
	{ 255, 251, 240 }, { 160, 160, 164 }, { 128, 128, 128 }, { 255, 0, 0 }, { 0, 255, 0 },
	{ 255, 255, 0 }, { 0, 0, 255 }, { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 }
};

// The colour a transition mode covers the screen with: black, grey, light grey, white; black
// for any other mode.
void transitionColour(int mode, byte rgb[3]) {
	static const byte kGreys[5] = { 0, 0, 128, 192, 255 };
	const byte v = mode >= 1 && mode <= 4 ? kGreys[mode] : 0;
	rgb[0] = rgb[1] = rgb[2] = v;
}

} // End of anonymous namespace

// Empties the event queue, so events waiting here are lost to later polls. Polling is also what
// lets shouldQuit() notice a quit during the waits.
bool VemraEngine::eventsSkip(bool skippable) {
	Common::EventManager *events = _system->getEventManager();
	Common::Event event;
	bool skip = false;
	while (events->pollEvent(event)) {
		if (skippable && (event.type == Common::EVENT_KEYUP || event.type == Common::EVENT_LBUTTONUP ||
		                  event.type == Common::EVENT_RBUTTONUP || event.type == Common::EVENT_QUIT))
			skip = true;
	}
	return shouldQuit() || skip;
}

// Without a dissolve the area is only marked, and shows at the next screen->update(). A dissolve
// blocks until done and covers the whole screen; rect then matters only when a quit cuts it short.
void VemraEngine::updateScreen(bool dissolve, const Common::Rect &rect) {
	if (!screen || screenWidth == 0 || screenHeight == 0)
		return;
	if (!dissolve || shouldQuit()) {
		screen->addDirtyRect(rect);
		return;
	}
	// Areas marked earlier would otherwise appear whole in the first step; the 16 steps reach them
	// anyway.
	screen->clearDirtyRects();
	// Each step is timed on the game's clock: the host's menu opened in a step takes none of it.
	for (const Common::Point &offset : kDissolveOffsets) {
		const uint32 t0 = getUnpausedMillis();
		// Offset (48, 16) gives x = 48, 112, 176 and y = 16, 80, 144, up to the screen's edges.
		for (uint32 x = offset.x; x < screenWidth; x += 64)
			for (uint32 y = offset.y; y < screenHeight; y += 64)
				screen->addDirtyRect(Common::Rect((int16)x, (int16)y, (int16)(x + 16), (int16)(y + 16)));
		screen->update();
		while (getUnpausedMillis() - t0 <= kDissolveStepMs) {
			_system->delayMillis(1);
			eventsSkip(false);
			if (shouldQuit()) {
				screen->addDirtyRect(rect);
				screen->update();
				return;
			}
			_system->updateScreen();
		}
	}
}

// With update false the collected rectangles are dropped unmarked, but areas already marked on the
// screen are still shown. The click, type filter and input focus are reset either way.
void VemraEngine::flushDirtyRects(bool update) {
	if (update)
		for (const Common::Rect &r : dirtyRects)
			updateScreen(false, r);
	dirtyRects.clear();
	if (screen)
		screen->update();
	systemProc.lastClickType = 255;
	systemProc.lastClickEvent = kNoInput;
	typeFilter = nullptr;
	rndSeed(random.getRandomNumber(0xFFFFFFFF));
	inputFocusObject = nullptr;
	cycleNextInputObj(nullptr);
}

// The old picture is covered while the old palette is still active, so the new colours never
// appear on it; the caller must have the picture drawn again.
bool VemraEngine::usePalette(const byte *palette, int count, int transition, bool systemColours) {
	if (!palette || !screen)
		return false;
	count = CLIP(count, 0, 256);
	if (screenWidth && screenHeight) {
		byte current[768];
		screen->getPalette(current);
		if (transition == 0 || shouldQuit()) {
			screen->clear(Graphics::findBestColor(current, 256, 0, 0, 0, Graphics::kColorDistanceEuclidean));
			screen->addDirtyRect(screen->getBounds());
			screen->update();
		} else {
			byte rgb[3];
			transitionColour(transition, rgb);
			const byte colour = Graphics::findBestColor(current, 256, rgb[0], rgb[1], rgb[2], Graphics::kColorDistanceEuclidean);
			const int w = screen->w, h = screen->h;
			// Pass i draws columns and rows i, i + 8, i + 16 and so on, so the eighth pass leaves
			// no pixel uncovered.
			for (int i = 0; i < 8; i++) {
				// On the game's clock, as the dissolve's steps are.
				const uint32 t0 = getUnpausedMillis();
				for (int x = i; x < w; x += 8)
					screen->drawLine(x, 0, x, h - 1, colour);
				for (int y = i; y < h; y += 8)
					screen->drawLine(0, y, w - 1, y, colour);
				screen->addDirtyRect(screen->getBounds());
				screen->update();
				bool quit = false;
				while (getUnpausedMillis() - t0 <= kGridStepMs) {
					_system->delayMillis(1);
					eventsSkip(false);
					if (shouldQuit()) {
						screen->clear(Graphics::findBestColor(current, 256, 0, 0, 0, Graphics::kColorDistanceEuclidean));
						screen->addDirtyRect(screen->getBounds());
						screen->update();
						// The break leaves only the wait; this flag ends the passes too, and the
						// new palette is still set below.
						quit = true;
						break;
					}
					_system->updateScreen();
				}
				if (quit)
					break;
			}
		}
	}
	byte colours[768];
	memset(colours, 0, sizeof(colours));
	memcpy(colours, palette, count * 3);
	if (systemColours) {
		memcpy(colours, kSystemColoursLow, sizeof(kSystemColoursLow));
		memcpy(colours + 246 * 3, kSystemColoursHigh, sizeof(kSystemColoursHigh));
	}
	// Only the first count entries are set: with a count of 100 the low system colours take effect
	// and the high ones, from 246, do not.
	if (count > 0)
		screen->setPalette(colours, 0, count);
	return true;
}

bool VemraEngine::setPaletteCurrentGS() {
	pendingTransition = transitionMode;
	// Before any screen is current, screen 0 supplies the palette.
	const int32 s = currentScreen == -1 ? 0 : currentScreen;
	const byte *palette = (uint32)s < gameScreens.size() ? gameScreens[s].palette() : nullptr;
	if (!usePalette(palette, 256, pendingTransition, true))
		return false;
	addDirtyRect(Common::Rect(0, 0, fieldSize.x, fieldSize.y));
	return true;
}

} // End of namespace Vemra
