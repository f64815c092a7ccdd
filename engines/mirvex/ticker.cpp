// The news ticker of the intro and the endings: one line slides into a band across the middle of
// a black screen, the band flashes with a beep, and the line slides out to the left.

#include "common/system.h"

#include "mirvex/intro_timing.h"
#include "mirvex/mirvex.h"

namespace Mirvex {

namespace {

const byte kTextColour = 176;
const byte kFrameColour = 160;
const uint32 kOpaqueBlack = 0xFF000000;
const uint32 kOpaqueWhite = 0xFFFFFFFF;
const int kAlignLeft = 0;

void setEntry(Renderer &r, int entry, byte red, byte green, byte blue) {
	const byte rgb[3] = { red, green, blue };
	r.setPalette(rgb, entry, 1);
}

void fillRows(Renderer &r, int w, int top, int bottom, uint32 colour) {
	r.fillRect(Common::Rect(0, (int16)top, (int16)w, (int16)(bottom + 1)), colour);
}

} // End of anonymous namespace

bool MirvexEngine::waitWhileSoundPlays() {
	while (_sound->isPlaying() && !shouldQuit()) {
		if (checkSkipRequested())
			return false;
		_system->delayMillis(10);
	}
	return true;
}

int MirvexEngine::timeSquare(const Common::String &text, const Graphics::Font *font, bool slow) {
	noteCall(Common::String::format("timeSquare %s %d %d", text.c_str(), font ? 1 : 0, slow ? 1 : 0));
	Renderer &r = *_renderer;
	const bool mac = isMacRenderMode();
	const bool mono = mac && !isMacColorMode();
	const int32 w = _canvasWidth, h = _canvasHeight;

	r.clear(Renderer::black());
	if (!mac)
		font = nullptr;
	else if (!font)
		font = macSystemFont();
	if (!font)
		font = dosFont();
	const int32 textWidth = font->getStringWidth(text);

	const int32 b = h / 2 - 10;
	const Common::Rect band(0, (int16)(b + 1), (int16)w, (int16)(b + 16));
	const int32 textY = b + 2;
	const int32 x0 = (w - textWidth) / 2;
	const int32 startX = mac ? w : w + 16;
	const int32 endX = mac ? -textWidth : -(textWidth + 16);
	const int32 speed = (mac ? 1 : 16) * (slow ? 1 : 2);
	const uint32 stepDuration = mac ? 8 : 16;
	const int flashes = mac ? 6 : 4;

	if (mac && !mono) {
		// A blue that fades outward in stripes of two rows above and below the band.
		for (int j = 0; j < 16; j++)
			setEntry(r, kFrameColour + j, 0, 0, (byte)MAX(0, 255 - 16 * j));
		setEntry(r, kTextColour, 255, 0, 0);
		for (int j = 0; j < 16; j++) {
			fillRows(r, w, b - 2 * j - 3, b - 2 * j - 2, kFrameColour + j);
			fillRows(r, w, b + 2 * j + 16, b + 2 * j + 17, kFrameColour + j);
		}
	} else if (mono) {
		// A white bar on each side with a dotted black line through its middle.
		setEntry(r, kTextColour, 255, 255, 255);
		fillRows(r, w, b - 3, b - 1, kTextColour);
		fillRows(r, w, b + 17, b + 19, kTextColour);
		for (int32 x = b & 1; x < w; x += 2) {
			r.setPixel(x, b - 2, kOpaqueBlack);
			r.setPixel(x, b + 18, kOpaqueBlack);
		}
	} else {
		setEntry(r, kFrameColour, 0xAA, 0xAA, 0xAA);
		setEntry(r, kTextColour, 255, 255, 255);
		const int32 rows[6] = { b - 3, b - 2, b - 1, b + 17, b + 18, b + 19 };
		for (int i = 0; i < 6; i++)
			r.drawLine(0, rows[i], w - 1, rows[i], i % 3 == 1 ? kFrameColour : kTextColour);
	}
	r.copyToScreen();

	{
		IntroAnimation anim(_system, &r, stepDuration, this);
		for (int32 x = startX; x0 < x;) {
			if (checkSkipRequested())
				return 1;
			anim.nextStep();
			x = MAX(x0, x - speed);
			r.fillRect(band, Renderer::black());
			r.drawString(font, text, x, textY, kTextColour, kAlignLeft);
		}
		anim.finish();
	}

	// The flashes: under XOR the white fill inverts the band, text and all; an even count leaves
	// it as it was.
	_sound->stop();
	r.setXorMode(true);
	for (int i = 0; i < flashes; i++) {
		if (!waitWhileSoundPlays()) {
			r.setXorMode(false);
			return 1;
		}
		_sound->stop();
		_sound->play(mac && slow ? 3 : 0, false);
		r.fillRect(band, kOpaqueWhite);
		r.copyToScreen();
		if (!_sound->isPlaying())
			_system->delayMillis(100);
	}
	const bool skipped = !waitWhileSoundPlays();
	r.setXorMode(false);
	if (skipped)
		return 1;
	_sound->stop();
	if (mac)
		_sound->play(32, true);

	IntroAnimation anim(_system, &r, stepDuration, this);
	for (int32 x = x0; endX < x; x -= speed) {
		if (checkSkipRequested())
			return 1;
		anim.nextStep();
		r.fillRect(band, Renderer::black());
		r.drawString(font, text, x, textY, kTextColour, kAlignLeft);
	}
	anim.finish();
	return 0;
}

} // End of namespace Mirvex
