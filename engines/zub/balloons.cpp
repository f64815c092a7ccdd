// The partner's balloons over the current screen.

#include "zub/zub.h"

#include "common/system.h"

namespace Zub {

namespace {

// Balloon entries by the leading digit of a floppy hint: 6 gives 28 and 9 gives 10, so adding 21
// to the digit would not do instead.
const byte kFloppyDigitBalloons[10] = { 21, 22, 23, 24, 25, 26, 28, 29, 30, 10 };

} // End of anonymous namespace

// The balloon and its text are composed on a copy of the screen and shown in one step; when the
// balloon fails to load, the text is still drawn.
void ZUBEngine::drawKDBalloonOverCurrentScreen(Common::String text) {
	Graphics::ManagedSurface surface;
	grabScreen(surface);

	// The balloon is chosen before the digit is stripped, as the first character decides it.
	const uint chosen = getKDTextBalloon(text.empty() ? '\0' : text[0]);
	text = withoutLeadingDigit(text);
	const uint fitted = fitBalloonToText(chosen, text);

	Picture balloon;
	// The low seven bits name the entry, while getBalloonInsets gets the whole number: 130 would
	// load entry 2.
	const bool loaded = balloons.loadEntry(fitted & 127, balloon);

	int x, areaHeight, greatest, y;
	if (isMacTalkie()) {
		x = 100;
		areaHeight = 155;
		greatest = 155;
		y = 1;
	} else {
		x = scaleX(33);
		areaHeight = scaleY(80);
		greatest = scaleY(78);
		y = scaleY(1);
	}
	// A balloon below the limit is centred: in the Mac talkie, height 101 gives y = (155 - 101) /
	// 2 = 27; one of 155 or more keeps y = 1.
	if (loaded && balloon.height() < greatest)
		y = (areaHeight - balloon.height()) / 2;

	const MacColourMap map = isMacintosh() ? getMacSpritePaletteMap() : MacColourMap();
	if (loaded) {
		if (isMacintosh())
			blitMacMaskedSurface(surface, balloon, x, y, false, map);
		else
			blitKeyed(surface, balloon, x, y);
	}

	int left = 5, top = 4, width = 155;
	getBalloonInsets(fitted, left, top, width);
	const ZUBFont &font = isMacintosh() && macFont.isLoaded() ? macFont : mainFont;
	if (font.isLoaded()) {
		const byte colour = isMacintosh() ? map.black : (loaded ? 0 : 15);
		if (isMacTalkie())
			font.drawMacWordWrapped(surface, x + left, y + top, width, text, colour, 16);
		else
			font.drawWordWrapped(surface, x + left, y + top, width, text, colour);
	}
	copyToScreen(surface);
}

void ZUBEngine::floppyKDHint(uint index, const byte *kdIndex, const byte *data, uint32 size) {
	if (!kdIndex || !data || kdIndex < data || kdIndex > data + size)
		return;
	// The index word must lie wholly inside the data: index 3 needs 8 bytes from kdIndex on. The
	// 64-bit sum keeps a huge index from wrapping.
	if ((uint64)(data + size - kdIndex) < 2 * ((uint64)index + 1))
		return;
	const uint16 offset = READ_LE_UINT16(kdIndex + 2 * index);
	if (offset == 0 || offset >= size)
		return;
	Common::String text;
	for (uint32 i = offset; i < size && data[i]; i++)
		text += (char)data[i];
	if (text.empty())
		return;

	int digit;
	uint chosen = 23;
	if (leadingDigit(text, digit)) {
		chosen = kFloppyDigitBalloons[digit];
		text = withoutLeadingDigit(text);
	}
	// Fitting comes after parseString so that the balloon suits the text as drawn.
	text = parseString(text, playerName, partner, mystery.fileName());
	const uint entry = fitBalloonToText(chosen, text) & 127;

	Graphics::ManagedSurface surface;
	grabScreen(surface);
	Picture balloon;
	int y = 1;
	if (balloons.loadEntry(entry, balloon)) {
		if (balloon.height() <= 77)
			y = (80 - balloon.height()) / 2;
		blitKeyed(surface, balloon, 33, y);
	}
	int left = 5, top = 4, width = 142;
	getBalloonInsets(entry, left, top, width);
	mainFont.drawWordWrapped(surface, 33 + left, y + top, MAX(8, width), text, 0);
	copyToScreen(surface);

	waitForClickOrKey();
}

// True means a click or a fresh key press, false a request to quit; idle runs between polls.
bool ZUBEngine::waitForClickOrKey() {
	for (;;) {
		Common::Event e;
		while (_eventMan->pollEvent(e)) {
			if (e.type == Common::EVENT_QUIT || e.type == Common::EVENT_RETURN_TO_LAUNCHER)
				return false;
			// The window's repeats of a key held from the balloon before close no more balloons.
			if (e.type == Common::EVENT_LBUTTONDOWN || (e.type == Common::EVENT_KEYDOWN && !e.kbdRepeat))
				return true;
		}
		if (shouldQuit())
			return false;
		idle();
	}
}

} // End of namespace Zub
