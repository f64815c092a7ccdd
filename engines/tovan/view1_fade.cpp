/*
 * Fades the game picture in from black and out to black by applying the scene palette at changing
 * levels, and builds the mouse cursor from an interface picture. The picture goes to the display
 * once per fade; after that each step only changes colours and is padded to 16 ms. The fades block
 * their caller: they poll events themselves, stop early on a quit request and still set their
 * final palette. The cursor is hidden during a fade and afterwards made anew in the colours then
 * in force.
 */
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/pixelformat.h"
#include "graphics/screen.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"
#include "tovan/view1_rules.h"

namespace Tovan {

namespace {

bool quitRequested() {
	return Engine::shouldQuit();
}

Graphics::Palette blackPalette() {
	return Graphics::Palette(256);
}

// Marks a fade's loop as running for as long as it lives (fades do not nest).
class FadeRunning {
public:
	explicit FadeRunning(byte &flag) : _flag(flag) { _flag = 1; }
	~FadeRunning() { _flag = 0; }

private:
	byte &_flag;
};

} // End of anonymous namespace

// Marks the whole screen dirty so that all of it goes out; presentNewColours leaves that out, as
// its callers changed only the palette.
void View1::copyScreenToDisplay() {
	Graphics::Screen *screen = g_events ? g_events->getScreen() : nullptr;
	if (screen) {
		screen->makeAllDirty();
		screen->update();
	} else {
		DrawMemo::settleHeld();
		g_system->updateScreen();
	}
}

void View1::presentNewColours() {
	Graphics::Screen *screen = g_events ? g_events->getScreen() : nullptr;
	if (screen) {
		screen->update();
	} else {
		DrawMemo::settleHeld();
		g_system->updateScreen();
	}
}

// Pads a step to 16 ms: one that took 5 ms waits 11 more, one that took 16 or more does not wait.
// The unsigned subtraction holds when the counter wraps.
void View1::fadeStepPacing(uint32 stepStart) {
	Common::Event event;
	Common::EventManager *events = g_system->getEventManager();
	while (events->pollEvent(event)) {
		if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER)
			break;
	}
	const uint32 taken = g_system->getMillis() - stepStart;
	if (taken <= 15)
		g_system->delayMillis(16 - taken);
}

void View1::startFading(uint16 speed) {
	startFadingWithSpeed(speed);
}

void View1::startFadingWithSpeed(uint16 speed) {
	// A step of 0 would leave the level unchanged and the loop below without an end.
	if (speed == 0)
		speed = 4;
	const FadeRunning running(_fadeRunning);
	beginFadeCursorSuppression();
	const Graphics::Palette black = blackPalette();
	byte zero[768];
	memset(zero, 0, sizeof(zero));
	// Black goes in before the new picture is drawn, so it is not seen in the old colours.
	pushPalette(zero);

	Graphics::ManagedSurface surface = getSurface();
	DrawMemo::otherDrawing();
	surface.blitFrom(_background, Common::Point(0, 0));
	if (_mapModeActive != 1)
		drawAllCharacters(&surface, false);
	copyScreenToDisplay();

	// Components are at most 63, so levels from 64 up are black. Speed 4 shows 68, 64 down to 4
	// and ends at 0; speed 5 shows 69, 64 down to 4 and ends because 4 < 5. The level thus never
	// goes negative.
	int level = speed + 64;
	for (;;) {
		if (quitRequested())
			break;
		const uint32 start = g_system->getMillis();
		applyPaletteWithFade(g_engine->_scenePalette, level);
		presentNewColours();
		fadeStepPacing(start);
		if (level < speed)
			break;
		level -= speed;
		if (level == 0)
			break;
	}

	setViewPaletteSafely(g_engine->_palette);
	presentNewColours();
	_fadeLevel = -1;
	_palettePending = 0;
	endFadeCursorSuppression(g_engine->_palette);
	redraw();
}

void View1::fadePaletteToBlack(uint16 speed, const Graphics::Palette &palette) {
	if (speed == 0)
		speed = 4;
	const FadeRunning running(_fadeRunning);
	beginFadeCursorSuppression();
	copyScreenToDisplay();
	for (int level = 0; level <= 64 && !quitRequested(); level += speed) {
		const uint32 start = g_system->getMillis();
		applyPaletteWithFade(palette, level);
		presentNewColours();
		fadeStepPacing(start);
	}
	const Graphics::Palette black = blackPalette();
	// Speeds that do not divide 64 stop short of it (speed 5 ends at 60), so full black is set
	// here.
	setViewPaletteSafely(black);
	presentNewColours();
	_fadeLevel = 64;
	endFadeCursorSuppression(black);
}

void View1::startFadeToBlack(uint16 speed) {
	fadePaletteToBlack(speed, g_engine->_scenePalette);
}

void View1::instantSceneCut() {
	setViewPaletteSafely(blackPalette());
	Graphics::ManagedSurface surface = getSurface();
	DrawMemo::otherDrawing();
	surface.clear(0);
	copyScreenToDisplay();
	setViewPaletteSafely(g_engine->_palette);
	_palettePending = 0;
	DrawMemo::settleHeld();
	g_system->updateScreen();
}

void View1::beginFadeCursorSuppression() {
	// A second call must not overwrite the remembered visibility with that of the already hidden
	// cursor.
	if (_fadeCursorSuppressed)
		return;
	_cursorVisibleBeforeFade = CursorMan.isVisible() ? 1 : 0;
	if (_cursorVisibleBeforeFade)
		CursorMan.showMouse(false);
	_fadeCursorSuppressed = 1;
}

void View1::endFadeCursorSuppression(const Graphics::Palette &palette) {
	if (!_fadeCursorSuppressed)
		return;
	_fadeCursorSuppressed = 0;
	updateCursor(&palette);
	if (_cursorVisibleBeforeFade)
		CursorMan.showMouse(true);
	_cursorVisibleBeforeFade = 0;
}

void View1::updateCursor(const Graphics::Palette *palette) {
	TovanEngine *engine = g_engine;
	CursorMan.showMouse(true);
	const int mode = engine->_scriptExecutor ? (int)engine->_scriptExecutor->_mouseMode : (int)Script::Walk;
	// Modes count from 1, pictures from 0.
	int i = mode - 1;
	if (engine->enhancementEnabled(256) && !engine->hasNativeHudAssets() && mode >= Script::Talk && mode <= Script::Walk)
		i = Script::Walk - 1;
	// Each fault is told once: the cursor is made anew at every change of mode and every fade.
	auto firstTell = [this](uint bit) {
		// Bits 0 to 32 stand for pictures, bit 33 for an invalid mode.
		const uint64 mask = (uint64)1 << bit;
		const bool first = !(_cursorFaultsTold & mask);
		_cursorFaultsTold |= mask;
		return first;
	};
	if (i < 0 || i > 32) {
		if (firstTell(33))
			warning("Invalid cursor mode %d, falling back to Walk cursor", i);
		i = Script::Walk - 1;
	}
	const Common::Array<AnimFrame> &images = engine->_uiImages;
	if ((uint)i >= images.size() || images[i].sprite.pixels.empty() || images[i].sprite.width == 0 ||
	    images[i].sprite.pixels.size() < (uint32)images[i].sprite.width * images[i].sprite.height) {
		if (firstTell((uint)i))
			warning("Cursor data for mode %d is invalid", i);
		return;
	}
	const Sprite &s = images[i].sprite;
	const Graphics::Palette &pal = palette ? *palette : engine->_palette;
	Common::Array<uint32> pixels;
	buildCursorImage(PixelView(s.width, s.height, s.pixels.data()), pal.data(), pal.size(), pixels);
	const Common::Point hot = cursorHotspot(engine->_uiImagePositions[i], s.width, s.height);
	const Graphics::PixelFormat format(4, 8, 8, 8, 8, 24, 16, 8, 0);
	CursorMan.replaceCursor(pixels.data(), s.width, s.height, hot.x, hot.y, 0, false, &format, nullptr, 0x10000,
	                        0x10000);
	byte black[768];
	memset(black, 0, sizeof(black));
	CursorMan.replaceCursorPalette(black, 0, 256);
}

} // End of namespace Tovan
