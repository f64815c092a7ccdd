// The intro before a new game: the story text, the title pictures over flights through the stars,
// the ticker messages with the black hole between them, the approach to the planet and the crash
// flash. A skip anywhere jumps to the crash flash.

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/fonts/macfont.h"
#include "graphics/framelimiter.h"
#include "image/pict.h"

#include "mirvex/intro_timing.h"
#include "mirvex/mirvex.h"
#include "mirvex/planet.h"

namespace Mirvex {

namespace {

// Each string takes one row and one palette entry, so adding a line moves the whole block up by
// half a row and uses one more colour.
const char *const kDosStory[] = {
	"Mankind has left the", "cradle of earth and", "is beginning to eye", "the galaxy. He has", "begun to colonize",
	"distant planets but has", "yet to meet any alien", "life forms.", "****", "Until now...", "****",
	"Press any key to begin", "the Adventure..."
};

// The empty strings are blank rows. They are never drawn, but they still count towards the height
// and take a step of the colour ramp.
const char *const kMacStory[] = {
	"", "Mankind has left the", "cradle of earth and", "is beginning to eye", "the galaxy. He has", "begun to colonize",
	"distant planets but has", "yet to meet any alien", "life forms.", "", "Until now...", "", "Click to begin",
	"the Adventure..."
};

// First palette entry of the story. Line i is drawn in entry 200 + i, so 13 lines use 200 to 212
// and 14 lines use 200 to 213.
const int kStoryColour = 200;
const int kStoryFontId = 24332;
const uint32 kOpaqueWhite = 0xFFFFFFFF;
const uint32 kOpaqueBlack = 0xFF000000;

const char *const kBlackHoleText = "...BLACK HOLE COLLISION...";
const char *const kFuelText = "...FUEL HAS BEEN DEPLETED...";
const char *const kCrashText = "...PREPARE FOR CRASH LANDING...";

} // End of anonymous namespace

// Shows the story and returns 1 if it was cut short, else 0. A null font selects the DOS story,
// which appears at once. With a font, the Macintosh story scrolls in from below. Both then wait
// for input and scroll out upward.
int MirvexEngine::scrollInfo(const Graphics::Font *font) {
	int result = checkSkipRequested() ? 1 : 0;
	if (!result)
		_sound->play(33, false);
	showBlack();

	const bool mac = font != nullptr;
	const char *const *lines = mac ? kMacStory : kDosStory;
	const int count = mac ? ARRAYSIZE(kMacStory) : ARRAYSIZE(kDosStory);
	const int pitch = mac ? 19 : 15, speed = mac ? 4 : 8;
	const Graphics::Font *drawFont = mac ? font : dosFont();
	const int32 w = _canvasWidth, h = _canvasHeight;
	// Centres the block by its row count: 14 rows of 19 on a canvas 342 high give (342 - 266) / 2
	// = 38.
	const int32 top = (h - pitch * count) / 2;

	// A blue that darkens down the text; white in black and white.
	for (int i = 0; i < count; i++) {
		const byte v = (byte)MAX(0, 255 - 16 * i);
		const bool mono = _renderMode == Common::kRenderMacintoshBW;
		const byte rgb[3] = { mono ? (byte)255 : (byte)0, mono ? (byte)255 : (byte)0, mono ? (byte)255 : v };
		_renderer->setPalette(rgb, kStoryColour + i, 1);
	}
	// The lines at `offset` whose top lies in [minY, h).
	const auto draw = [&](int32 offset, int32 minY) {
		for (int i = 0; i < count; i++) {
			const int32 y = top + pitch * i + offset;
			if (*lines[i] && y >= minY && y < h)
				_renderer->drawString(drawFont, lines[i], w / 2, y, kStoryColour + i, kAlignCentre);
		}
	};
	// One step of a scroll; false when the player skipped (the sound stops).
	const auto scrollStep = [&](IntroAnimation &anim, int32 offset, int32 minY) {
		// The skip is tested before the step is drawn. The captured result carries it out of the
		// lambda, so the input wait and the scroll out are passed over too.
		if (checkSkipRequested()) {
			result = 1;
			_sound->stop();
			return false;
		}
		// Must come before the clear: nextStep may still have to show the previous step's drawing.
		anim.nextStep();
		_renderer->clear(Renderer::black());
		draw(offset, minY);
		return true;
	};

	if (!mac) {
		draw(0, 0);
		_renderer->copyToScreen();
	} else {
		// In from below.
		IntroAnimation anim(_system, _renderer.get(), 16, this);
		bool going = true;
		// The offset is lowered before it is drawn and may end below zero: from 342 in steps of 4,
		// the 86th step draws at -2. The draw at offset 0 below then puts the text in its exact
		// resting place.
		for (int32 offset = h; going && offset > 0;) {
			offset -= speed;
			going = scrollStep(anim, offset, 0);
		}
		if (going) {
			// Shows the last step and lets its time run out before the resting frame replaces it.
			anim.finish();
			_renderer->clear(Renderer::black());
			draw(0, 0);
			_renderer->copyToScreen();
		}
	}

	if (!result)
		result = waitForInput() ? 1 : 0;
	if (!result) {
		// A new timer is needed because its schedule starts when it is built. One built before the
		// wait for input would count the wait as late steps and rush through the first of them.
		IntroAnimation anim(_system, _renderer.get(), 16, this);
		// Out upward.
		bool going = true;
		for (int32 offset = 0; going && offset > -h;) {
			offset -= speed;
			// With -pitch as the limit, a line is still drawn while it slides over the top edge
			// instead of vanishing when its top passes 0.
			going = scrollStep(anim, offset, -pitch);
		}
		if (going)
			anim.finish();
	}
	// The Macintosh story leaves its sound running, because playMacIntro waits for it to end.
	if (!result && !mac)
		_sound->stop();
	showBlack();
	return result;
}

// Draws a PICT resource in the middle of the canvas and shows it. It returns false, with nothing
// drawn, when the resource is missing or cannot be decoded, which lets the caller try another id.
bool MirvexEngine::drawPict(int id) {
	Common::ScopedPtr<Common::SeekableReadStream> res(findMacResource(MKTAG('P', 'I', 'C', 'T'), id));
	if (!res) {
		debugC(1, kDebugSequences, "drawPict: PICT %d not found", id);
		return false;
	}
	::Image::PICTDecoder decoder;
	if (!decoder.loadStream(*res)) {
		Common::fileWarning(*res, "the picture %d cannot be decoded", id);
		return false;
	}
	// The surface belongs to the decoder, so it is used only while the decoder is in scope.
	const Graphics::Surface *src = decoder.getSurface();
	if (!src)
		return false;
	const int32 x0 = (_canvasWidth - src->w) / 2, y0 = (_canvasHeight - src->h) / 2;
	const byte *palette = decoder.getPalette();
	const int paletteCount = palette ? decoder.getPaletteColorCount() : 0;
	debugC(1, kDebugSequences, "drawPict(%d): %dx%d at (%d,%d), format=%dbpp, palette=%d entries", id, src->w, src->h, x0,
	       y0, src->format.bytesPerPixel * 8, paletteCount);
	// The picture's outermost rows and columns stay out.
	for (int row = 1; row < src->h - 1; row++) {
		for (int col = 1; col < src->w - 1; col++) {
			byte r, g, b;
			if (src->format.bytesPerPixel == 1) {
				const byte v = *(const byte *)src->getBasePtr(col, row);
				// Without a palette paletteCount is 0, so every 8-bit pixel takes the other
				// branch: 0 becomes white and the rest black.
				if (v < paletteCount) {
					r = palette[v * 3];
					g = palette[v * 3 + 1];
					b = palette[v * 3 + 2];
				} else {
					r = g = b = v == 0 ? 255 : 0;
				}
			} else {
				src->format.colorToRGB(src->getPixel(col, row), r, g, b);
			}
			_renderer->setPixel(x0 + col, y0 + row, packRGB(r, g, b));
		}
	}
	_renderer->copyToScreen();
	return true;
}

// Returns an empty pointer when the resource file is not open or the font is missing or fails to
// load. scrollInfo then gets a null font and shows the DOS story.
Common::ScopedPtr<Graphics::Font> MirvexEngine::loadStoryFont() {
	Common::ScopedPtr<Graphics::Font> font;
	if (!_mainResources.isOpen())
		return font;
	Common::ScopedPtr<Common::SeekableReadStream> res(_mainResources.getResource(MKTAG('N', 'F', 'N', 'T'), kStoryFontId));
	if (!res)
		res.reset(_mainResources.getResource(MKTAG('F', 'O', 'N', 'T'), kStoryFontId));
	if (!res) {
		const auto nfnt = _mainResources.getResIDArray(MKTAG('N', 'F', 'N', 'T'));
		const auto fonts = _mainResources.getResIDArray(MKTAG('F', 'O', 'N', 'T'));
		debugC(1, kDebugSequences, "playIntro: FONT/NFNT %d not found. Available NFNT IDs: %d, FONT IDs: %d", kStoryFontId,
		       (int)nfnt.size(), (int)fonts.size());
		for (const uint16 id : nfnt)
			debugC(1, kDebugSequences, "  NFNT %d", (int16)id);
		for (const uint16 id : fonts)
			debugC(1, kDebugSequences, "  FONT %d", (int16)id);
		return font;
	}
	Graphics::MacFONTFont *mac = new Graphics::MacFONTFont();
	// The scoped pointer owns the font before loading starts, so the reset after a failed load
	// also deletes it.
	font.reset(mac);
	if (!mac->loadFont(*res, 12, 0)) {
		Common::fileWarning(*res, "the Commando 12pt font cannot be loaded");
		font.reset();
	}
	return font;
}

// Alternates white and black until going returns false or the player quits. The callback is a
// plain function pointer, so a lambda passed here can capture nothing and gets the engine as an
// argument.
void MirvexEngine::crashFlash(uint32 phase, bool (*going)(MirvexEngine &e, uint32 elapsed)) {
	Graphics::FrameLimiter limiter(_system, 60, false);
	// The host's menu, open during the flash, does not shorten it.
	const uint32 start = getUnpausedMillis();
	for (;;) {
		limiter.startFrame();
		const uint32 elapsed = getUnpausedMillis() - start;
		// The flash takes no input, yet a quit ends it at once.
		if (checkQuitRequested() || !going(*this, elapsed))
			break;
		// Even phases are white: with a phase of 125, an elapsed time of 130 gives 1, black, and
		// 260 gives 2, white.
		_renderer->clear((elapsed / phase) % 2 == 0 ? kOpaqueWhite : kOpaqueBlack);
		limiter.delayBeforeSwap();
		_renderer->copyToScreen();
	}
}

int MirvexEngine::playIntro() {
	noteCall("playIntro");
	if (getPlatform() == Common::kPlatformMacintosh) {
		playMacIntro();
		return 0;
	}

	// The intro runs on the whole canvas, so the view is saved here and put back at the end. A
	// skip only sets result and falls through to that end; an early return would leave the game
	// with the wrong view.
	const Common::Rect view = _viewRect;
	_viewRect = Common::Rect((int16)_canvasWidth, (int16)_canvasHeight);
	_viewCenter = Common::Point((int16)(_canvasWidth / 2), (int16)(_canvasHeight / 2));

	int result = scrollInfo(nullptr);
	// The four flights, the first two under the title panels.
	const struct {
		int sound;
		// Animation drawn before the flight; null starts the flight from a black canvas.
		const char *panel;
	} flights[] = { { 26, "logo2" }, { 27, "logo1" }, { 28, nullptr }, { 29, nullptr } };
	for (const auto &f : flights) {
		if (result)
			break;
		_sound->stop();
		_sound->play(f.sound, false);
		if (f.panel) {
			_renderer->clear(Renderer::black());
			if (loadAnimation(f.panel)) {
				// The square-pixel viewport covers just the panel and its copy to the screen, and
				// is off again before the stars are drawn.
				_renderer->setSquarePixelViewport(true);
				drawAnimation();
				_renderer->copyToScreen();
				_renderer->setSquarePixelViewport(false);
			}
		} else {
			// The canvas was already cleared at the end of the previous flight.
			_renderer->copyToScreen();
		}
		result = makeStars(_viewRect, 0);
		_renderer->clear(Renderer::black());
	}
	if (!result)
		result = timeSquare(kBlackHoleText, nullptr, false);
	if (!result) {
		showBlack();
		result = makeBlackHole();
		_renderer->clear(Renderer::black());
	}
	if (!result)
		result = timeSquare(kFuelText, nullptr, false);
	if (!result)
		result = timeSquare(kCrashText, nullptr, false);
	if (!result) {
		_sound->stop();
		_sound->play(29, false);
		showBlack();
		result = makePlanet();
		_renderer->clear(Renderer::black());
	}

	// White, black, white, black for 200, 200, 200 and 100 ms.
	_sound->stop();
	_sound->play(9, false);
	crashFlash(200, [](MirvexEngine &, uint32 elapsed) { return elapsed <= 699; });
	_sound->stop();
	showBlack();
	_viewRect = view;
	_viewCenter = Common::Point((int16)((view.left + view.right) / 2), (int16)((view.top + view.bottom) / 2));
	return 0;
}

void MirvexEngine::playMacIntro() {
	Common::ScopedPtr<Graphics::Font> font(loadStoryFont());
	int result = scrollInfo(font.get());
	if (!result) {
		// Lets the story's sound finish before the first title picture; a quit ends the wait.
		while (_sound->isPlaying() && !checkQuitRequested())
			_system->delayMillis(10);
		result = checkSkipRequested() ? 1 : 0;
	}
	// The title pictures, each with a fallback.
	const int titles[2][2] = { { -32565, -32748 }, { -32564, -32750 } };
	for (int i = 0; i < 3 && !result; i++) {
		_renderer->clear(Renderer::black());
		if (i < 2) {
			if (!drawPict(titles[i][0]))
				drawPict(titles[i][1]);
		} else {
			// The third flight has no picture, so the cleared canvas is shown.
			_renderer->copyToScreen();
		}
		if (i == 0)
			_sound->play(32, true);
		result = makeStars(_viewRect, 0);
	}
	if (!result)
		result = timeSquare(kBlackHoleText, font.get(), false);
	if (!result) {
		showBlack();
		result = makeBlackHole();
	}
	if (!result)
		result = timeSquare(kFuelText, font.get(), false);
	if (!result)
		result = timeSquare(kCrashText, font.get(), false);
	if (!result) {
		showBlack();
		result = makePlanet();
		_sound->stop();
	}
	showBlack();

	// As long as the crash sounds, or 2 s without sound, in 125 ms halves.
	const bool sound = isSoundEnabled();
	if (sound)
		_sound->play(9, false);
	crashFlash(125, [](MirvexEngine &e, uint32 elapsed) {
		// Sound is looked up on each frame, so switching it off during the flash moves to the time
		// limit, still counted from the flash's start.
		return e.isSoundEnabled() ? e.sound()->isPlaying() : elapsed <= 1999;
	});
	if (sound)
		_sound->stop();
	showBlack();
	font.reset();
	// Fills entries 128 to 255 with greys equal to their index. This also replaces the story's
	// colours: entry 200 becomes (200, 200, 200).
	byte grey[128 * 3];
	for (int k = 128; k < 256; k++)
		grey[(k - 128) * 3] = grey[(k - 128) * 3 + 1] = grey[(k - 128) * 3 + 2] = (byte)k;
	_renderer->setPalette(grey, 128, 128);
}

} // End of namespace Mirvex
