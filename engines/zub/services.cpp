// Services the closing screens share with the other investigation screens: slot and rectangle
// helpers, dialog records, the PDA palette, the restored-content helpers, the Mac keyboard
// navigation, and the engine's own forms of the text, balloon, evidence, clue, ending and partner
// services.

#include "zub/zub.h"

#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/palette.h"

namespace Zub {

// Looks for the next non-empty rectangle from `from` in steps of `step`, wrapping at both ends.
// `from` itself is tried last for a step of 1 or -1, and is also the answer when all are empty, so
// the caller has to check the result. An empty list gives 0, which is then no valid index.
int nextLiveSlot(const Common::Array<Common::Rect> &rects, int from, int step) {
	const int n = (int)rects.size();
	if (n == 0)
		return 0;
	for (int k = 1; k <= n; k++) {
		// The second % is for negative steps: from 0 by -1 among 3, -1 % 3 is -1 in C++, and (-1 +
		// 3) % 3 gives 2.
		const int i = (((from + step * k) % n) + n) % n;
		if (!rects[i].isEmpty())
			return i;
	}
	return from;
}

bool rectListContains(const Common::Array<Common::Rect> &rects, int x, int y) {
	for (const Common::Rect &r : rects) {
		if (r.contains((int16)x, (int16)y))
			return true;
	}
	return false;
}

// Returns the index in the lists, not the slot number. A slot of -1 takes its entry out of play
// whatever its rectangle holds, and where rectangles overlap the lowest index wins.
int suspectAt(const Common::Array<Common::Rect> &rects, const Common::Array<int> &slots, const Common::Point &p) {
	for (uint i = 0; i < rects.size() && i < slots.size(); i++) {
		if (slots[i] != -1 && rects[i].contains(p))
			return (int)i;
	}
	return -1;
}

void copyToScreen(const Graphics::ManagedSurface &surface) {
	g_system->copyRectToScreen(surface.getPixels(), surface.pitch, 0, 0, surface.w, surface.h);
	g_system->updateScreen();
}

// Steps over count records, each a fixed part and a text closed by a zero byte: with 11 fixed
// bytes and the text "Hi" a record takes 14. Returns nullptr when a record or its zero byte would
// lie past end. The result may equal end, so it has to be compared with end before it is read.
const byte *advanceFloppyDialogRecords(const byte *records, uint count, const byte *end, bool macForm) {
	const uint fixed = macForm ? 14 : 11;
	const byte *p = records;
	for (uint i = 0; i < count; i++) {
		if (!p || end - p < (ptrdiff_t)fixed)
			return nullptr;
		p += fixed;
		while (p < end && *p)
			p++;
		if (p >= end)
			return nullptr;
		p++;
	}
	return p;
}

// Turns the five palette entries 239 to 243 by one place: the colour of 243 goes to 239 and the
// others move up one. Five calls bring the first state back.
void cycleLennoPalette(bool pda) {
	if (!pda)
		return;
	byte colours[15];
	g_system->getPaletteManager()->grabPalette(colours, 239, 5);
	byte rotated[15];
	memcpy(rotated, colours + 12, 3);
	memcpy(rotated + 3, colours, 12);
	g_system->getPaletteManager()->setPalette(rotated, 239, 5);
}

Common::Point scrapbookExtraPosition(int x, int y, bool mac) {
	if (!mac)
		return Common::Point((int16)x, (int16)y);
	// Fixed-point factors a little under 1.6 and 1.92, rounded down, so (100, 100) becomes (159,
	// 191). The 64-bit product is needed because a 16-bit x such as 65535 times 104857 does not
	// fit in 32 bits.
	return Common::Point((int16)(((int64)x * 104857) >> 16), (int16)(((int64)y * 125829) >> 16));
}

// Takes exactly length bytes from the stream, even when a zero byte ends the text earlier, so that
// the next field is read from its right place: 6 bytes that begin with "Hi" and a zero give "Hi"
// and move on by 6. False means the file ended first; a length of 0 is a valid empty text.
bool readScrapbookExtraText(Common::SeekableReadStream &file, uint length, Common::String &text) {
	text.clear();
	if (length == 0)
		return true;
	Common::Array<char> bytes(length);
	if (file.read(bytes.data(), length) != length)
		return false;
	uint n = 0;
	while (n < length && bytes[n])
		n++;
	text = Common::String(bytes.data(), n);
	return true;
}

bool restoredContentVoiceAppliesTo(uint number) {
	return number >= 1 && number <= 24;
}

bool usesLennoScrollBar(const ZUBEngine &engine) {
	return engine.isMacTalkie();
}

// True means the key is used up. False means the caller goes on with `event`, which may have been
// rewritten: Tab becomes a mouse move to the next area, and Return a left press at the pointer, so
// keys run through the same code as the mouse.
bool handleMacLennoKey(ZUBEngine &engine, Common::Event &event, const Common::Array<Common::Rect> &rects,
                       bool withPdaControls) {
	(void)withPdaControls; // the PDA controls have no fixed areas on the screens that close a case
	if (event.type != Common::EVENT_KEYDOWN)
		return false;
	const Common::Point mouse = engine.getEventManager()->getMousePos();
	if (event.kbd.keycode == Common::KEYCODE_TAB) {
		const int n = (int)rects.size();
		// Without areas nextLiveSlot() would answer 0, which must not be used as an index here.
		if (n == 0)
			return true;
		const int step = (event.kbd.flags & Common::KBD_SHIFT) ? -1 : 1;
		int current = -1;
		for (int i = 0; i < n && current < 0; i++) {
			if (rects[i].contains(mouse))
				current = i;
		}
		// With the pointer on no area, the start is chosen so that one step lands on an end of the
		// list: among 3, Tab goes from 2 to 0 and Shift+Tab from 0 to 2.
		const int from = current >= 0 ? current : (step > 0 ? n - 1 : 0);
		const int target = nextLiveSlot(rects, from, step);
		if (rects[target].isEmpty())
			return true;
		const Common::Point centre((int16)((rects[target].left + rects[target].right) / 2),
		                           (int16)((rects[target].top + rects[target].bottom) / 2));
		g_system->warpMouse(centre.x, centre.y);
		event = Common::Event(Common::EVENT_MOUSEMOVE);
		event.mouse = centre;
		return false;
	}
	if (event.kbd.keycode == Common::KEYCODE_RETURN || event.kbd.keycode == Common::KEYCODE_KP_ENTER) {
		event = Common::Event(Common::EVENT_LBUTTONDOWN);
		event.mouse = mouse;
		return false;
	}
	return false;
}

// On false, digit keeps the value it had.
bool leadingDigit(const Common::String &text, int &digit) {
	if (text.empty() || text[0] < '0' || text[0] > '9')
		return false;
	digit = text[0] - '0';
	return true;
}

// Takes off one digit at most: "2ready" becomes "ready", "12" becomes "2".
Common::String withoutLeadingDigit(const Common::String &text) {
	int d;
	return leadingDigit(text, d) ? Common::String(text.c_str() + 1) : text;
}

// --- The engine's own forms of the services of the other screens ---

Common::String ZUBEngine::parseString(const Common::String &text, const Common::String &name, uint partnerIndex,
                                      const Common::String &source) {
	// The placeholder '@' stands for the player's name.
	(void)partnerIndex;
	Common::String out;
	// Counts every placeholder, also those past the limit, for the warning below. Those are
	// dropped, not copied as '@', which bounds the length of the result. The name is not searched
	// in turn, so an '@' inside it stays.
	uint names = 0;
	for (uint i = 0; i < text.size(); i++) {
		if (text[i] != '@')
			out += text[i];
		else if (names++ < kMaxNamesInText)
			out += name;
	}
	if (names > kMaxNamesInText)
		Common::fileWarning(source.empty() ? Common::String("the game's text") : source,
		                    "a text of %u characters names the player %u times; past the first %u the name is left out",
		                    text.size(), names, kMaxNamesInText);
	return out;
}

// Maps the digit that leads a text to its balloon, '3' to 24 for instance. A table is needed
// because the numbers do not run on evenly. A character that is no digit gets the same balloon as
// '2'.
uint ZUBEngine::getKDTextBalloon(char c) {
	if (c < '0' || c > '9')
		return 23;
	static const byte kBalloons[10] = { 21, 22, 23, 24, 25, 26, 28, 29, 30, 10 };
	return kBalloons[c - '0'];
}

// The number comes back unchanged, bit 7 included, so callers have to mask it with 127 before they
// use it as an archive entry.
uint ZUBEngine::fitBalloonToText(uint balloon, const Common::String &text) {
	(void)text;
	return balloon;
}

// On false the three outputs are untouched; displayScrapbookExtra() relies on this to keep its own
// defaults. Bit 7 of the number is ignored.
bool ZUBEngine::getBalloonInsets(uint balloon, int &left, int &top, int &width) {
	const uint e = balloon & 127;
	if (e > 51)
		return false;
	const Picture *p = balloons.entry(e);
	if (!p)
		return false;
	left = scaleX(6);
	top = scaleY(5);
	// The margin of 6 on the left is matched on the right, hence 12, and a very narrow balloon
	// still leaves 8 pixels for the text.
	width = MAX<int>(8, p->width() - scaleX(12));
	return true;
}

bool ZUBEngine::doAccuseNotes() {
	// The evidence screen of this engine takes every note found so far.
	for (uint i = 0; i < kMaxNotes; i++)
		mystery.chosenNotes[i] = mystery.foundNotes[i];
	return !shouldQuit();
}

void ZUBEngine::displayClue(const byte *block, uint maxCount) {
	(void)block;
	(void)maxCount;
}

void ZUBEngine::displayFloppyDialogRecords(const byte *records, uint count, int mode) {
	(void)records;
	(void)count;
	(void)mode;
}

// Returns true when the caller should leave its sequence (Escape or a quit) and false when it
// should go on to the next step. There is no time limit.
bool ZUBEngine::floppyDialogWaitForClick() {
	Common::Event e;
	// Empties the queue first, so that input made before the wait does not answer it.
	while (_eventMan->pollEvent(e)) {
	}
	const uint32 start = gameMillis();
	for (;;) {
		while (_eventMan->pollEvent(e)) {
			if (e.type == Common::EVENT_QUIT || e.type == Common::EVENT_RETURN_TO_LAUNCHER)
				return true;
			// Keys and clicks of the first 250 ms are ignored, so a quick second click does not
			// skip what has just appeared. The quit test stands above this line and works from the
			// start.
			if (gameMillis() - start < 250)
				continue;
			// A key still held from the step before must not answer this one.
			if (e.type == Common::EVENT_KEYDOWN && e.kbdRepeat)
				continue;
			if (e.type == Common::EVENT_KEYDOWN && e.kbd.keycode == Common::KEYCODE_ESCAPE) {
				if (audio)
					audio->stopVoice();
				return true;
			}
			if (e.type == Common::EVENT_KEYDOWN || e.type == Common::EVENT_LBUTTONDOWN)
				return false;
		}
		if (shouldQuit())
			return true;
		idle();
	}
}

void ZUBEngine::doShowEnding(uint number, bool afterSolve) {
	(void)number;
	(void)afterSolve;
}

// Keeps its own copy of the surface, and only one of exactly the screen's size; null or another
// size drops the copy held so far.
void ZUBEngine::setPartnerEraseBg(const Graphics::ManagedSurface *surface) {
	if (surface && surface->w == screenWidth() && surface->h == screenHeight())
		partnerEraseBg.copyFrom(*surface);
	else
		partnerEraseBg.free();
}

void ZUBEngine::setPartnerIdleAnim(bool on, uint animation, int x, int y) {
	partnerIdleOn = on;
	partnerIdleAnim = animation;
	partnerIdleAt = Common::Point((int16)x, (int16)y);
}

void ZUBEngine::blitPdaPartner(Graphics::ManagedSurface &surface, PdaPlacement placement, uint32 timeMs, bool mac,
                               bool macVoiceStyle, bool secondTitle) {
	(void)timeMs;
	(void)macVoiceStyle;
	(void)secondTitle;
	// The portrait is the partner's entry of the animation archive, in the lower left corner.
	const Picture *p = animations.entry(partner);
	if (!p)
		return;
	const int x = placement == kPdaMacVoice ? 7 : scaleX(4);
	// Measured up from the lower edge: a portrait 60 high on a surface of 200 with a margin of 4
	// starts at 136. The margin follows the placement, while `mac` only chooses the blit.
	const int y = surface.h - p->height() - (placement == kPdaMacVoice ? 7 : scaleY(4));
	if (mac)
		blitMacMaskedSurface(surface, *p, x, y, false);
	else
		blitKeyed(surface, *p, x, y);
}

void ZUBEngine::blitLennoBackground(Graphics::ManagedSurface &surface, const Picture &picture, bool remap) {
	// The remapping is done on a local Picture, as the one passed in is const and may be drawn
	// again without it.
	if (remap) {
		Picture mapped = picture;
		remapMacSurfaceEndpoints(mapped.surface, getMacSpritePaletteMap());
		surface.blitFrom(mapped.surface, Common::Point(0, 0));
	} else {
		surface.blitFrom(picture.surface, Common::Point(0, 0));
	}
}

void ZUBEngine::playMacScrapbookPartnerAnimation(Graphics::ManagedSurface &surface) {
	(void)surface;
}

} // End of namespace Zub
