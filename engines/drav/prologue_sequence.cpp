// The prologue: a title card, a downpour with lightning over night scenes, four text pages over
// pictures, a ring picture that waits for the player, and the closing frames. Also the small
// drawing helpers the prologue and the finale share.

#include "drav/basic.h"
#include "drav/drav.h"
#include "drav/prologue.h"

#include "common/clock.h"
#include "graphics/macgui/macmenu.h"
#include "graphics/macgui/macwindowmanager.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Drops are numbered 1 to 181 and entry 0 goes unused, so rainDrops needs at least 182 entries.
const int16 kRainDrops = 181;

} // End of anonymous namespace

// --- Helpers of the sequences ---

void DravPrologue::marker() {
	tickMarker = toolbox->TickCount();
}

void DravPrologue::loadPicture(int16 n) {
	pictures[n] = toolbox->GetPicture(n);
}

void DravPrologue::releasePicture(int16 n) {
	if (pictures[n])
		toolbox->ReleaseResource(pictures[n]);
	pictures[n].reset();
}

void DravPrologue::drawPicture(int16 n, int16 x, int16 y) {
	basic->picture(x, y, pictures[n]);
}

// Drawing stays aimed at the page until another page is chosen or backToScreen is called. Callers
// rely on this to add pictures and text after fillPage or pictureOnPage.
void DravPrologue::intoPage(int16 page) {
	setPortBitsToPage(page);
}

void DravPrologue::pictureOnPage(int16 page, int16 n, int16 x, int16 y) {
	intoPage(page);
	drawPicture(n, x, y);
}

void DravPrologue::backToScreen() {
	toolbox->SetPortBits(screenBits);
}

void DravPrologue::copyPage(int16 to, int16 from) {
	pages[to]->copyFrom(*pages[from]);
}

void DravPrologue::fillPage(int16 page, int16 pattern) {
	intoPage(page);
	// fillRect takes top, left, bottom, right, while Common::Rect takes left, top, right, bottom.
	fillRect(0, 0, kPageHeight, kPageWidth, pattern);
}

void DravPrologue::copyPageRect(int16 page, const Common::Rect &r) {
	currentPage = pages[page];
	copyRect(BitMap(currentPage.get()), screenBits, r);
}

void DravPrologue::invertWindow() {
	toolbox->InvertRect(Common::Rect(0, 0, kPageWidth, kPageHeight));
}

void DravPrologue::textStyle(int16 font, int16 size, int16 textMode) {
	basic->text((uint16)font, (uint16)size, 0, (SourceMode)textMode);
}

void DravPrologue::markMenuBarDirty() {
	Graphics::MacWindowManager *wm = g_engine ? g_engine->getWindowManager() : nullptr;
	if (wm && wm->getMenu())
		wm->getMenu()->setOverlayDirty(true);
}

void DravPrologue::menuStripOnHostScreen() {
	toolbox->SetPort(screenPort);
	toolbox->FillRect(Common::Rect(0, 0, screenWidth, 20), patterns[2]);
	markMenuBarDirty();
	toolbox->SetPort(windowPort);
}

// --- The prologue ---

void DravPrologue::prologueDrawLoadingMsg() {
}

void DravPrologue::prologueBufferNextPicture() {
	// nextPicture is the number of the last picture loaded, so starting from 0 the first call
	// loads picture 1.
	nextPicture++;
	loadPicture(nextPicture);
	prologueDrawLoadingMsg();
}

// In exclusive-or mode a second call with unchanged values erases the stroke, so a drop must be
// redrawn at its old place before its position or length changes.
void DravPrologue::drawRainDrop() {
	const RainDrop &d = rainDrops[rainIndex];
	toolbox->MoveTo(d.x, d.y);
	toolbox->LineTo((int16)(d.x + d.length), (int16)(d.y + d.length));
}

void DravPrologue::drawRain() {
	basic->unk_20();
	toolbox->PenMode(patXor);
	for (rainIndex = 1; rainIndex <= kRainDrops; rainIndex++) {
		RainDrop &d = rainDrops[rainIndex];
		d.x = (int16)(basic->rndInt(612) - 100);
		d.y = (int16)(basic->rndInt(442) - 100);
		d.length = (int16)(basic->rndInt(5) + 1);
		d.speed = (int16)(basic->rndInt(10) + 25);
		drawRainDrop();
	}
	rainIndex = 1;
	toolbox->Delay(0);
}

// Moves one drop at a time until ticks have passed since the last marker(), so work done after
// marker() counts towards the time. The test comes last: at least one drop moves even when the
// time is already up. rainIndex survives the call, and the next one goes on with the following
// drop.
void DravPrologue::drawRainRecycle(int16 ticks) {
	toolbox->PenMode(patXor);
	const uint32 end = tickMarker + (uint32)(int32)ticks;
	for (;;) {
		drawRainDrop();
		RainDrop &d = rainDrops[rainIndex];
		d.x = (int16)(d.x + d.speed);
		d.y = (int16)(d.y + d.speed);
		if (d.x > 500 || d.y > 320) {
			// Drops travel down and to the right, so a spent one restarts up to 199 pixels left of
			// or above the window. A drop at x 480 with speed 30 reaches 510, passes 500 and is
			// placed anew.
			d.x = (int16)(basic->rndInt(612) - 200);
			d.y = (int16)(basic->rndInt(442) - 200);
			d.length = (int16)(basic->rndInt(5) + 1);
			d.speed = (int16)(basic->rndInt(10) + 25);
		}
		drawRainDrop();
		if (++rainIndex > kRainDrops) {
			rainIndex = 1;
			toolbox->Delay(0);
		}
		if (Common::timeReached(toolbox->TickCount(), end))
			break;
	}
	toolbox->Delay(0);
}

// Reads a count, then x, y and a string for each line from the running data. The calls must
// therefore come in the order of the data; a caret in a string is drawn as a double quote.
void DravPrologue::prologueRenderNextText() {
	const int16 n = basic->readDataInt();
	for (int i = 0; i < n; i++) {
		const int16 x = basic->readDataInt();
		const int16 y = basic->readDataInt();
		const Common::U32String raw = basic->readDataStr();
		Common::U32String text;
		for (const char32_t ch : raw)
			text += (uint32)(ch == '^' ? '"' : ch);
		textStyle(240, 12, srcOr);
		drawText(text, x, y);
	}
}

// Builds the pages first, then plays from them. Page numbers are reused: 3 to 5 first hold both
// flicker bands and later ring frames, so the ring pages may be drawn only after the fourth scene
// has ended.
void DravPrologue::prologueRun() {
	const bool v3 = version == kDravV30;

	// The title card and the pictures of the night scenes, made ahead on the pages.
	nextPicture = 0;
	shuffleScanlines();
	loadPicture(71);

	fillPage(11, 2);
	drawPicture(71, v3 ? 76 : 116, v3 ? 200 : 170);
	releasePicture(71);
	textStyle(241, 9, srcBic);
	drawTextCenter(basic->str((unsigned int)constants[15]), 259, v3 ? 274 : 269);
	backToScreen();

	for (int i = 0; i < 5; i++)
		prologueBufferNextPicture();
	fillPage(7, 2);
	drawPicture(1, 0, 150);
	releasePicture(1);
	fillPage(8, 2);
	drawPicture(2, 0, 150);
	releasePicture(2);
	for (int16 page = 3; page <= 5; page++)
		copyPage(page, 7);

	prologueBufferNextPicture();
	pictureOnPage(0, 6, 0, 0);
	releasePicture(6);
	prologueBufferNextPicture();
	copyPage(1, 0);
	pictureOnPage(1, 7, 162, 60);
	releasePicture(7);
	prologueBufferNextPicture();
	fillPage(2, 2);
	drawPicture(8, 90, 46);
	releasePicture(8);

	// k - 6 is both the page and the number of a second picture: page 3 gets picture 9 at the top
	// and picture 3 from y 150 down. The upper part serves bandB and the lower part bandA.
	for (int16 k = 9; k <= 11; k++) {
		prologueBufferNextPicture();
		pictureOnPage((int16)(k - 6), k, 0, 0);
		drawPicture((int16)(k - 6), k == 9 ? 0 : 129, 150);
		releasePicture(k);
		releasePicture((int16)(k - 6));
	}
	prologueBufferNextPicture();
	pictureOnPage(6, 12, 0, 0);
	releasePicture(12);
	for (int16 k = 13; k <= 18; k++)
		prologueBufferNextPicture();
	loadPicture(72);
	backToScreen();

	// The menu strip.
	if (screenWidth == kPageWidth && screenHeight == kPageHeight)
		fillRect(0, 0, 20, kPageWidth, 1);
	else
		menuStripOnHostScreen();

	// The caller's screen goes under black, then the title.
	delay(60);
	scanlineTransition(2);
	delay(30);
	blitPageToScreen(11);
	delay(90);

	// Rain and lightning over the first scene.
	drawRain();
	const Common::Rect bandA(0, 150, kPageWidth, 280);
	// Each pass is 180 ticks of rain, a one-tick inversion, page 8 for 4 ticks, then twelve steps
	// of 5 ticks through pages 3 to 5. Page 7 brings the unlit band back.
	for (int pass = 0; pass < 2; pass++) {
		marker();
		drawRainRecycle(180);
		marker();
		invertWindow();
		delayFromMarker(1);
		invertWindow();
		marker();
		copyPageRect(8, bandA);
		drawRainRecycle(4);
		for (int i = 0; i < 4; i++) {
			for (int16 page = 3; page <= 5; page++) {
				marker();
				copyPageRect(page, bandA);
				drawRainRecycle(5);
			}
		}
		copyPageRect(7, bandA);
	}

	// The second scene dissolves into the third under the rain.
	blitPageToScreen(0);
	drawRain();
	marker();
	drawRainRecycle(180);
	// Each step copies up to six single scan lines of page 1 in the order of scanlineOrder and
	// then rains for one tick. The test of j against kPageHeight covers a height that is no
	// multiple of 6.
	for (int i = 0; i < kPageHeight; i += 6) {
		marker();
		for (int j = i; j < i + 6 && j < kPageHeight; j++) {
			const int16 r = scanlineOrder[j];
			copyPageRect(1, Common::Rect(0, r, kPageWidth, (int16)(r + 1)));
		}
		drawRainRecycle(1);
	}

	marker();
	drawRainRecycle(10);
	blitPageToScreen(1);
	// Four inversions cancel out, so the window is normal again before the longer flash of 15
	// ticks that follows.
	for (int i = 0; i < 4; i++) {
		marker();
		invertWindow();
		drawRainRecycle(2);
	}
	marker();
	invertWindow();
	drawRainRecycle(15);
	marker();
	invertWindow();
	drawRainRecycle(120);

	// The fourth scene, its band flickering.
	blitPageToScreen(2);
	drawRain();
	marker();
	drawRainRecycle(180);
	const Common::Rect bandB(0, 0, 336, 150);
	for (int i = 0; i < 9; i++) {
		for (int16 page = 3; page <= 5; page++) {
			marker();
			copyPageRect(page, bandB);
			drawRainRecycle(3);
		}
	}

	blitPageToScreen(6);
	for (int i = 0; i <= 41; i++) {
		marker();
		// Inverting at 0 and again at 2 gives a flash of two ticks, repeated every ten; the one
		// begun at 40 is still on when picture 13 is drawn.
		if (i % 10 == 0 || i % 10 == 2)
			invertWindow();
		delayFromMarker(1);
	}

	drawPicture(13, 0, 0);
	if (pictures[14])
		pictures[14]->mode = 32;
	drawPicture(14, 5, 0);
	releasePicture(13);
	releasePicture(14);

	// The text pages and the ring pictures.
	marker();
	// Rewinds the data for the four text calls below, which fill pages 0, 1, 6 and 7 in that
	// order.
	basic->restore(0);
	fillPage(0, 0);
	drawPicture(15, 0, 23);
	releasePicture(15);
	prologueRenderNextText();
	drawClickMessage();
	fillPage(1, 0);
	drawPicture(16, 240, 186);
	releasePicture(16);
	prologueRenderNextText();
	drawClickMessage();
	for (int16 page = 2; page <= 5; page++)
		copyPage(page, 1);

	toolbox->PenMode(patXor);
	// Page p carries the same rings p pixels further out, so showing pages 1 to 5 in turn makes
	// them spread. On page 1 the square of 60 to 140 grows to 59 to 141, then 57 to 143, then 54
	// to 146; negative insets enlarge it.
	for (int16 p = 1; p <= 5; p++) {
		intoPage(p);
		Common::Rect r(60, 60, 140, 140);
		toolbox->PenPat(patterns[1]);
		toolbox->FrameOval(r);
		toolbox->PenPat(patterns[4]);
		Toolbox::InsetRect(r, (int16)-p, (int16)-p);
		for (int16 n = 2; n <= 13; n++) {
			Toolbox::InsetRect(r, (int16)-n, (int16)-n);
			toolbox->FrameOval(r);
		}
	}

	fillPage(6, 0);
	drawPicture(17, 358, 119);
	drawClickMessage();
	// Copied before the text goes onto page 6, so that page 7 gets the background without it.
	copyPage(7, 6);
	intoPage(6);
	prologueRenderNextText();
	releasePicture(17);
	pictureOnPage(7, 18, -20, -30);
	prologueRenderNextText();
	releasePicture(18);
	copyPage(8, 7);
	intoPage(8);
	fillRect(115, 355, 250, 480, 0);
	drawPicture(72, 365, 128);
	releasePicture(72);
	backToScreen();
	delayFromMarker(210);

	waitForMouseUp();
	if (aborted)
		return;
	scanlineTransition(1);
	delay(20);
	zoomTransition(0);
	waitForClick();
	if (aborted)
		return;

	// The rings spread and close until the player presses the button and lets it go.
	int16 c = 0, d = 1;
	auto ringFrame = [&]() {
		marker();
		c = (int16)(c + d);
		if (c == 5)
			d = -1;
		else if (c == 1)
			d = 1;
		blitPageToScreen(c);
		delayFromMarker(10);
	};
	// A quit request is taken while the rings wait for the press as well, so that it ends them.
	const int32 pressOrQuit = (1 << mouseDown) | (1 << kHostQuitEvt) | (1 << kHostReturnToLauncherEvt);
	do {
		ringFrame();
	} while (!toolbox->GetNextEvent(pressOrQuit, event));
	if (event.what != mouseDown) {
		aborted = true;
		return;
	}
	for (;;) {
		ringFrame();
		toolbox->GetNextEvent(everyEvent, event);
		if (event.what == updateEvt) {
			onUpdateEvent();
		} else if (event.what == diskEvt) {
			onDiskEvent();
		} else if (event.what == kHostQuitEvt || event.what == kHostReturnToLauncherEvt) {
			aborted = true;
			// btnState is set while the button is up, so a null event with it set means the
			// release has happened. Testing for this state does not depend on catching the mouseUp
			// event itself.
			return;
		} else if (event.what == nullEvent && (event.modifiers & btnState)) {
			break;
		}
	}

	blitPageToScreen(6);
	waitForClick();
	if (aborted)
		return;
	scanlineBlitPageToScreen(7, 0, kPageWidth, 0);
	delay(10);
	blitPageToScreen(8);
	waitForClick();
	if (aborted)
		return;

	zoomClose(1, patCopy);
}

} // End of namespace Drav
