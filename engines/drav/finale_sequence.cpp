// The finale: a fixed script of some forty scenes (pictures, quoted speech, text pages and
// hand-made animations) and the credits. The player clicks to go on at nine points; a quit
// request at any of them ends it.

#include "drav/basic.h"
#include "drav/prologue.h"

#include "common/clock.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kTreasureGroups = 14;
const int16 kLetters = 14;
const int16 kWindStreaks = 65;
const int16 kDots = 250;
const int16 kStrips = 15;
const int16 kCreditPages = 6;

// A rectangle given top, left, bottom, right.
Common::Rect tlbr(int top, int left, int bottom, int right) {
	// The argument order differs from that of Common::Rect, which takes left and top first; mixing
	// the two up still compiles.
	return Common::Rect((int16)left, (int16)top, (int16)right, (int16)bottom);
}

} // End of anonymous namespace

// Spans are numbered from 1, so kRecords - 1 is the most that fit. A negative count becomes 0.
int16 DravPrologue::treasureGroupSize(int16 count) {
	return (int16)CLIP<int>(count, 0, kRecords - 1);
}

Common::U32String DravPrologue::finaleString(int16 n) const {
	return basic->str((unsigned int)(constants[16] + n));
}

// A speech of several lines is made of several calls: open goes with the first line, close with
// the last and neither with those between. With right set, the text ends at x instead of starting
// there.
void DravPrologue::drawQuote(int16 n, int16 x, int16 y, bool open, bool close, bool right) {
	Common::U32String text;
	if (open)
		text += (uint32)'"';
	text += finaleString(n);
	if (close)
		text += (uint32)'"';
	if (right)
		drawTextRight(text, x, y);
	else
		drawText(text, x, y);
}

void DravPrologue::finaleDrawLoadingMsg() {
}

// Drawn in xor, so that a second call over the same text takes it away. finaleRun relies on this:
// the first call prepares the opening page and the second comes after the player's click.
void DravPrologue::finaleStartText() {
	textStyle(240, 12, srcXor);
	static const int16 kAt[5][2] = { { 150, 160 }, { 160, 175 }, { 170, 190 }, { 200, 205 }, { 230, 220 } };
	for (int i = 0; i < 5; i++)
		drawText(finaleString((int16)(59 + i)), kAt[i][0], kAt[i][1]);
	drawClickMessage();
}

// Or mode only adds to what is there, so the callers clear rows 170 to 185 on the right before and
// after this text.
void DravPrologue::finaleDrawDravUhOh() {
	textStyle(240, 12, srcOr);
	drawQuote(58, 430, 180, true, true, false);
}

// The caller keeps the pen in xor mode: one call draws the streak and a second with the same
// values removes it. The values must therefore not change between the two.
void DravPrologue::finaleDrawWind(int16 i) {
	const RainDrop &s = rainDrops[i];
	toolbox->MoveTo(s.x, s.y);
	toolbox->LineTo((int16)(s.x + s.length), s.y);
}

// Moves an outline from cardFrom to cardTo in 33 steps, all four corners at once. The outlines are
// left standing in xor, so one run draws the trail and an identical second run clears it. Both
// corner arrays must be filled before the call and stay the same for both runs.
void DravPrologue::finaleCardRotate() {
	toolbox->PenNormal();
	toolbox->PenPat(patterns[1]);
	toolbox->PenMode(patXor);
	const int kSteps = 33;
	float now[8], step[8];
	for (int k = 0; k < 4; k++) {
		now[2 * k] = (float)cardFrom[k].x;
		now[2 * k + 1] = (float)cardFrom[k].y;
		step[2 * k] = (float)(cardTo[k].x - cardFrom[k].x) / kSteps;
		step[2 * k + 1] = (float)(cardTo[k].y - cardFrom[k].y) / kSteps;
	}
	auto outline = [this](const Common::Point *p) {
		toolbox->MoveTo(p[0].x, p[0].y);
		// The remainder brings the fifth point back to corner 0, which closes the outline.
		for (int k = 1; k <= 4; k++)
			toolbox->LineTo(p[k % 4].x, p[k % 4].y);
	};
	outline(cardFrom);
	for (int j = 1; j < kSteps; j++) {
		marker();
		for (int k = 0; k < 8; k++)
			now[k] += step[k];
		for (int k = 0; k < 4; k++)
			cardNow[k] = Common::Point((int16)now[2 * k], (int16)now[2 * k + 1]);
		outline(cardNow);
		delayFromMarker(1);
	}
	// Uses the target corners themselves, since the running float sums may fall a pixel short
	// after truncation.
	outline(cardTo);
}

// One group of the treasure figure from the DATA: its count and its spans. A group longer than
// spans holds keeps its first spans; the rest are read past, so that the DATA after it stays in
// step. Answers the spans kept.
int16 DravPrologue::finaleReadTreasureGroup() {
	const int16 n = basic->readDataInt();
	const int16 kept = treasureGroupSize(n);
	for (int i = 1; i <= n; i++) {
		Span s;
		s.x1 = basic->readDataInt();
		s.x2 = basic->readDataInt();
		s.y = basic->readDataInt();
		if (i <= kept)
			spans[i] = s;
	}
	return kept;
}

// The treasure figure: fourteen groups of spans, each drawn with shrinking ghost copies in xor
// and then settled in place.
void DravPrologue::finaleTreasure() {
	// Sets where reading of the DATA begins. The treasure groups, the letter places and the
	// credits are then read one after another with no further restore, so one value read too many
	// or too few here shifts all that follows.
	basic->restore(76);
	for (int16 g = 0; g < kTreasureGroups; g++) {
		const int16 kept = finaleReadTreasureGroup();
		toolbox->PenMode(patXor);
		// The offsets 20, 10 and 5 each occur twice, so in xor the second drawing of a ghost
		// removes the first. What remains is the copy at offset 0, drawn with the normal pen.
		for (const int16 offset : { 20, 10, 20, 5, 10, 5 })
			drawTreasurePhaseIn(offset, kept);
		toolbox->PenNormal();
		drawTreasurePhaseIn(0, kept);
	}
}

// Streaks join one a frame up to 65 and move right, and the range of rows they can start in grows
// from the top, so the wind spreads down the screen. The streaks of the last frame are left
// standing; the finale goes on to cover the whole screen.
void DravPrologue::finaleWind() {
	toolbox->PenNormal();
	toolbox->PenMode(patXor);
	basic->unk_20();
	int16 width = 0, count = 0;
	auto newShape = [this](RainDrop &s) {
		s.length = (int16)(basic->rndInt(10) + 10);
		s.speed = (int16)(2 * s.length);
	};
	for (int frame = 0; frame < 99; frame++) {
		// The range grows by 4 or 5 rows a frame until it passes 341, which takes between 69 and
		// 86 of the 99 frames.
		if (width <= 341)
			width = (int16)(width + (basic->maybe() ? 4 : 5));
		if (count < kWindStreaks) {
			count++;
			RainDrop &s = rainDrops[count];
			s.x = basic->rndInt(32);
			s.y = basic->rndInt(width);
			newShape(s);
			finaleDrawWind(count);
		}
		for (int i = 1; i <= count; i++) {
			finaleDrawWind(i);
			RainDrop &s = rainDrops[i];
			s.x = (int16)(s.x + s.speed);
			// A streak past the right edge comes back at the left with a new row, length and
			// speed. This lies between the two drawings, so the old streak has gone before its
			// values change.
			if (s.x > kPageWidth) {
				s.x = 1;
				s.y = basic->rndInt(width);
				newShape(s);
			}
			finaleDrawWind(i);
		}
		toolbox->Delay(0);
	}
}

void DravPrologue::finaleCardFlurry() {
	for (int i = 1; i <= 99; i++) {
		marker();
		// The bitmap is 54 by 90, and 512 - 54 = 458 and 342 - 90 = 252, so these ranges keep the
		// card on the screen. finaleRun must have filled bitmap 16 before.
		const int16 x = basic->rndInt(458), y = basic->rndInt(252);
		basic->put(x, y, bitmaps[16], (i % 2) ? srcCopy : notSrcCopy);
		if (i % 10 == 0)
			invertWindow();
		delayFromMarker(0);
	}
	marker();
	const uint32 end = tickMarker + 120;
	while (!Common::timeReached(toolbox->TickCount(), end)) {
		const int16 x = basic->rndInt(458), y = basic->rndInt(252);
		// For the last two seconds bitmap 16 is filled again from random places of the screen, so
		// the card it held is gone afterwards.
		basic->get(x, y, (int16)(x + 54), (int16)(y + 90), bitmaps[16], false);
		const int16 tx = basic->rndInt(458), ty = basic->rndInt(252);
		basic->put(tx, ty, bitmaps[16], srcCopy);
		toolbox->Delay(0);
	}
}

// Makes a figure rise behind the line at row 223. Each frame is put together on workPage from a
// fresh copy of the base, the mask cutting the hole and the image filling it, so no trace of the
// frame before is left. Mask and image must have the figure at the same place between left and
// right.
void DravPrologue::finaleRise(int16 left, int16 right, int16 base, int16 mask, int16 image) {
	for (int16 v = 220; v > 24; v = (int16)(v - 5)) {
		marker();
		workPage->copyFrom(*pages[base]);
		// Source and destination are both 223 - v rows high, so nothing is scaled: at v = 220 the
		// top 3 rows show and at v = 25 all 198. At that last step both rectangles are the same,
		// and the figure stands where the pages have it.
		const Common::Rect src(left, 25, right, (int16)(248 - v));
		const Common::Rect dst(left, v, right, 223);
		const BitMap work(workPage.get());
		toolbox->CopyBits(BitMap(pages[mask].get()), work, src, dst, srcBic, nullptr);
		toolbox->CopyBits(BitMap(pages[image].get()), work, src, dst, srcOr, nullptr);
		delayFromMarker(2);
		copyRect(work, screenBits, dst);
	}
}

// Uncovers the page through a growing window: each copy uses one rectangle for source and
// destination, so the picture stays in place and is not stretched. The whole page is copied at the
// end, which makes up for the truncated corners.
void DravPrologue::finaleRectZoom(int16 page, const Common::Rect &from, int16 steps) {
	const BitMap src(pages[page].get());
	copyRect(src, screenBits, from);
	float c[4] = { (float)from.top, (float)from.left, (float)from.bottom, (float)from.right };
	const float to[4] = { 0.0f, 0.0f, (float)kPageHeight, (float)kPageWidth };
	float step[4];
	for (int k = 0; k < 4; k++)
		step[k] = (to[k] - c[k]) / steps;
	for (int s = 1; s < steps; s++) {
		marker();
		for (int k = 0; k < 4; k++)
			c[k] += step[k];
		copyRect(src, screenBits, tlbr((int)c[0], (int)c[1], (int)c[2], (int)c[3]));
		delayFromMarker(0);
	}
	copyRect(src, screenBits, screenRect);
}

// Shows eight frames of concentric rings round p, growing from 1 ring to 8, or shrinking from 8 to
// 1 when down is set. Successive inverted ovals, each a pixel larger on all sides, give the rings.
void DravPrologue::finalePulse(const Common::Point &p, bool down) {
	Common::Rect r(p.x, p.y, p.x, p.y);
	for (int16 k = 1; k <= 8; k++) {
		const int16 n = down ? (int16)(9 - k) : k;
		marker();
		if (!down)
			r = Common::Rect(p.x, p.y, p.x, p.y);
		for (int j = 0; j < n; j++) {
			Toolbox::InsetRect(r, -1, -1);
			toolbox->InvertOval(r);
		}
		// The same rings again, from the outside in, so that the frame leaves the screen as it was.
		for (int j = 0; j < n; j++) {
			toolbox->InvertOval(r);
			Toolbox::InsetRect(r, 1, 1);
		}
		delayFromMarker(1);
	}
}

// Each page takes from the DATA a line count, a height and then a size and a text for each line.
// The page is put together out of sight and shown whole. The count must match the lines that
// follow, or the next page starts reading in the wrong place.
void DravPrologue::finaleCredits() {
	for (int16 pic = 64; pic <= 69; pic++) {
		marker();
		fillPage(0, 2);
		drawPicture(pic, 120, 90);
		const int16 n = basic->readDataInt();
		const int16 h = basic->readDataInt();
		// Half the height is taken off so that the block is centred. With a height of 50, y starts
		// at 40, and a first line of size 12 goes to 65 and is drawn at row 155.
		int16 y = (int16)(65 - h / 2);
		for (int i = 0; i < n; i++) {
			const int16 size = basic->readDataInt();
			const Common::U32String text = basic->readDataStr();
			textStyle(240, size, srcBic);
			y = (int16)(y + (size == 12 ? 25 : 32));
			drawText(text, 230, (int16)(y + 90));
		}
		delayFromMarker(20);
		backToScreen();
		blitPageToScreen(0);
		delay(pic == 64 ? 210 : 180);
		fillRect(0, 0, kPageHeight, kPageWidth, 2);
	}
}

void DravPrologue::finaleRun() {
	// Pictures and pages of the opening.
	PolyHandle poly = toolbox->OpenPoly();
	// Between OpenPoly and ClosePoly the lines are recorded instead of drawn. The shape is painted
	// after the wind and freed once the figures begin to rise.
	toolbox->MoveTo(200, 141);
	toolbox->LineTo(479, 200);
	toolbox->LineTo(466, 283);
	toolbox->LineTo(205, 147);
	toolbox->LineTo(200, 141);
	toolbox->ClosePoly();

	loadPicture(31);
	pictureOnPage(4, 31, 0, 0);
	releasePicture(31);
	for (int16 n = 20; n <= 30; n++)
		loadPicture(n);
	for (int16 page = 6; page <= 9; page++)
		fillPage(page, 0);
	pictureOnPage(6, 25, 0, 3);
	pictureOnPage(7, 25, 0, 3);
	pictureOnPage(8, 26, 0, 0);
	pictureOnPage(9, 27, 96, 76);
	for (int16 n = 25; n <= 27; n++)
		releasePicture(n);
	loadPicture(19);
	// Page 5 takes picture 19, picture 24 and the opening text before backToScreen, so the zoom
	// further down shows the finished page at once.
	pictureOnPage(5, 19, 0, 180);
	drawPicture(24, 0, 0);
	releasePicture(19);
	releasePicture(24);
	finaleStartText();
	for (int16 n = 32; n <= 47; n++)
		loadPicture(n);
	shuffleScanlines();
	backToScreen();

	// The menu strip, the reverse of the prologue's test.
	if (screenWidth == kPageWidth && screenHeight == kPageHeight)
		menuStripOnHostScreen();
	else
		fillRect(0, 0, 20, kPageWidth, 1);

	delay(60);
	zoomTransition(5);
	waitForClick();
	if (aborted)
		return;

	// The treasure and the card.
	finaleStartText();
	finaleTreasure();
	delay(30);
	textStyle(240, 12, srcOr);
	drawQuote(0, 380, 180, true, true, false);
	delay(30);
	drawPicture(20, 461, 189);
	delay(2);
	drawPicture(21, 461, 191);
	delay(60);
	drawPicture(20, 461, 189);
	delay(6);
	drawPicture(22, 422, 191);
	delay(6);
	drawPicture(23, 435, 197);
	delay(0);
	for (int16 n = 20; n <= 23; n++)
		releasePicture(n);

	// The work up to delayFromMarker counts as part of the 60 ticks, so preparing the pages is
	// hidden in a pause the player sees anyway. The same pairing of marker and delayFromMarker is
	// used throughout the finale.
	marker();
	copyScreenToPage(5);
	intoPage(5);
	fillRect(170, 375, 185, 512, 0);
	finaleDrawDravUhOh();
	copyScreenToPage(11);
	intoPage(11);
	// Takes the figure and the speech out of the screen copy. What is left is added in or mode to
	// pages 6 to 9, so that it stays in place while those pages follow each other.
	fillRect(0, 0, 160, 350, 0);
	fillRect(160, 90, 210, 170, 0);
	fillRect(170, 375, 185, 512, 0);
	for (int16 page = 6; page <= 9; page++) {
		const Common::Rect all(0, 0, kPageWidth, kPageHeight);
		toolbox->CopyBits(BitMap(workPage.get()), BitMap(pages[page].get()), all, all, srcOr, nullptr);
	}
	backToScreen();
	// Keeps the card, 54 by 90 pixels, for the flurry. It must be read before the pages below
	// replace the screen.
	basic->get(444, 193, 498, 283, bitmaps[16], false);
	delayFromMarker(60);
	fillRect(170, 375, 185, 512, 0);
	scanlineBlitPageToScreen(6, 0, kPageWidth, 3);
	finaleDrawDravUhOh();
	scanlineBlitPageToScreen(5, 0, kPageWidth, 2);
	scanlineBlitPageToScreen(7, 0, kPageWidth, 2);
	scanlineBlitPageToScreen(8, 0, kPageWidth, 1);
	fillRect(170, 375, 185, 512, 0);
	scanlineBlitPageToScreen(9, 0, kPageWidth, 1);

	finaleWind();

	toolbox->PenPat(patterns[3]);
	drawPicture(28, 109, 73);
	drawPicture(29, 101, 72);
	drawPicture(30, 100, 84);
	toolbox->PaintPoly(poly);
	// The window is inverted at 0, 10, 20 and 30, an even number of times, so it ends as it began.
	for (int i = 0; i <= 33; i++) {
		marker();
		if (i % 10 == 0)
			invertWindow();
		delayFromMarker(0);
	}
	// The first flash starts from the rectangle the card was read from, the other three from the
	// bottom left, top left and top right corners.
	zoomFlash(193, 444, 283, 498, 0, 0, kPageHeight, kPageWidth, 33);
	zoomFlash(342, 0, 342, 0, 0, 0, kPageHeight, kPageWidth, 33);
	zoomFlash(0, 0, 0, 0, 0, 0, kPageHeight, kPageWidth, 33);
	zoomFlash(0, 512, 0, 512, 0, 0, kPageHeight, kPageWidth, 33);

	finaleCardFlurry();

	// The figures rise.
	scanlineBlitPageToScreen(4, 0, kPageWidth, 3);
	// The screen with picture 37 added becomes the common ground of pages 6 to 10, so the figure
	// is the only thing that changes when they are shown in turn.
	copyScreenToPage(5);
	pictureOnPage(5, 37, 408, 258);
	backToScreen();
	delay(60);
	scanlineBlitPageToScreen(5, 0, kPageWidth, 0);
	drawPicture(38, 407, 257);
	marker();
	toolbox->KillPoly(poly);
	releasePicture(28);
	releasePicture(29);
	for (int16 page = 6; page <= 10; page++)
		copyPage(page, 5);
	static const int16 kFigures[5][2] = { { 6, 143 }, { 26, 126 }, { 46, 106 }, { 69, 78 }, { 115, 40 } };
	// Page 6 + k takes picture 32 + k, each placed further right and higher. Picture 36 is not
	// released with the others, because page 5 needs it again below.
	for (int16 k = 0; k < 5; k++) {
		pictureOnPage((int16)(6 + k), (int16)(32 + k), kFigures[k][0], kFigures[k][1]);
	}
	for (int16 n = 32; n <= 35; n++)
		releasePicture(n);
	backToScreen();
	delayFromMarker(100);
	drawPicture(37, 408, 258);
	for (int16 page = 6; page <= 10; page++) {
		delay(15);
		scanlineBlitPageToScreen(page, 0, kPageWidth, 1);
	}
	drawPicture(39, 401, 258);
	delay(60);

	textStyle(240, 12, srcBic);
	drawQuote(1, 500, 210, true, true, true);
	marker();
	// The speech on the screen covers this preparation. Pages 5, 6 and 7 become base, mask and
	// image for finaleRise, and pages 8 to 10 wait for the end of the beam.
	copyPage(5, 4);
	pictureOnPage(5, 36, 115, 40);
	drawPicture(39, 401, 258);
	drawPicture(40, 138, 36);
	fillPage(6, 0);
	drawPicture(41, 280, 25);
	fillPage(7, 0);
	drawPicture(42, 280, 25);
	copyPage(8, 5);
	pictureOnPage(8, 43, 399, 192);
	copyPage(9, 4);
	pictureOnPage(9, 43, 399, 192);
	fillPage(10, 2);
	drawPicture(43, 399, 192);
	releasePicture(36);
	backToScreen();
	delayFromMarker(120);
	fillRect(200, 325, 215, 512, 2);
	scanlineBlitPageToScreen(5, 100, 412, 0);
	delay(40);

	finaleRise(280, 465, 5, 6, 7);
	toolbox->Delay(0);
	// The screen after the rise is kept as the new page 5, less the speech and with picture 43 on
	// it, to wipe the right side after the beam.
	copyScreenToPage(5);
	intoPage(5);
	fillRect(200, 325, 215, 512, 2);
	drawPicture(43, 399, 192);
	backToScreen();

	// The beam.
	toolbox->PenNormal();
	toolbox->PenMode(patXor);
	toolbox->PenSize(5, 5);
	// Each line is drawn and drawn again in xor, so only one is seen at a time as its foot moves
	// from column 0 to 438. The speech comes at 78, which the loop meets because it is a multiple
	// of the step 6.
	for (int16 x = 0; x <= 438; x = (int16)(x + 6)) {
		marker();
		toolbox->MoveTo(370, 51);
		toolbox->LineTo(x, 330);
		if (x == 78) {
			textStyle(240, 12, srcBic);
			drawQuote(2, 500, 210, true, true, true);
			drawPicture(37, 408, 258);
		}
		delayFromMarker(2);
		toolbox->MoveTo(370, 51);
		toolbox->LineTo(x, 330);
	}

	// The flash starts at the foot of the beam, near column 440 on row 330.
	zoomFlash(330, 440, 330, 440, 192, 399, 342, 486, 16);
	scanlineBlitPageToScreen(5, 300, 512, 1);
	delay(236);
	for (int16 page = 8; page <= 10; page++)
		scanlineBlitPageToScreen(page, 0, kPageWidth, 1);
	marker();
	fillPage(5, 0);
	drawPicture(47, 0, 0);
	backToScreen();
	delayFromMarker(10);

	// The scroll up the right-hand column.
	for (int16 y = 192; y >= 21; y--) {
		marker();
		toolbox->CopyBits(screenBits, screenBits, tlbr(y, 395, y + 150, 495), tlbr(y - 1, 395, y + 149, 495), srcCopy, nullptr);
		delayFromMarker(0);
	}
	drawPicture(44, 403, 45);
	delay(1);
	drawPicture(45, 403, 45);
	delay(1);
	drawPicture(46, 403, 45);
	copyScreenToPage(6);

	toolbox->PenNormal();
	toolbox->PenMode(patXor);
	toolbox->PenSize(3, 3);
	int16 y = 100;
	intoPage(11);
	for (int16 i = 1; i <= 15; i++) {
		marker();
		// Starting again from page 6 each time removes the piece and the line of the frame before.
		// Only the part from row 80 and column 400 is copied to the screen, so what is drawn
		// outside it does not show.
		workPage->copyFrom(*pages[6]);
		// The fall gets faster: the first step is 7 rows and the fifteenth 35. From 100 the piece
		// reaches row 415, below the screen, so it is out of sight at the end.
		y = (int16)(y + 2 * i + 5);
		toolbox->CopyBits(BitMap(pages[5].get()), BitMap(workPage.get()), tlbr(0, 0, 50, 50), tlbr(y, 480, y + 50, 530), srcXor, nullptr);
		toolbox->MoveTo((int16)(400 - i), (int16)(y + 3 * i - 30));
		toolbox->LineTo(500, (int16)(y - i + 10));
		copyRect(BitMap(workPage.get()), screenBits, tlbr(80, 400, 342, 512));
		delayFromMarker(1);
	}
	backToScreen();

	// Dots, drawn and then taken away again.
	toolbox->PenNormal();
	toolbox->PenMode(patXor);
	Common::Point dots[kDots + 1];
	// The first pass chooses and draws the dots; the second draws the same ones in xor and so
	// removes them in the same order. The range grows with k, so the cloud spreads up and left
	// from the bottom right corner.
	for (int pass = 0; pass < 2; pass++) {
		for (int16 k = 1; k <= kDots; k++) {
			marker();
			if (pass == 0)
				dots[k] = Common::Point((int16)(500 + basic->rndInt(k) - k), (int16)(342 - basic->rndInt(k)));
			toolbox->MoveTo(dots[k].x, dots[k].y);
			toolbox->LineTo(dots[k].x, dots[k].y);
			if (k % 25 == 0)
				delayFromMarker(1);
		}
	}
	marker();
	for (int16 n = 37; n <= 47; n++)
		releasePicture(n);
	delayFromMarker(60);

	// False means that the player quit at one of the clicks, and then the second half must not
	// run.
	if (!finaleScenesToLetters())
		return;
	finaleScenesToEnd();
}

// The talks on the right, the ovals, the strips, the growing text, the eyes and the arc, up to
// the letters put on their places.
bool DravPrologue::finaleScenesToLetters() {
	const Common::Rect textArea = tlbr(0, 0, 150, 395);
	// Draws consecutive strings 17 rows apart as one speech, with quotation marks at its two ends
	// only: lines(4, 3, 60) puts strings 4, 5 and 6 at rows 60, 77 and 94.
	auto lines = [this](int16 first, int16 count, int16 top) {
		textStyle(240, 12, srcBic);
		for (int k = 0; k < count; k++)
			drawQuote((int16)(first + k), 385, (int16)(top + 17 * k), k == 0, k == count - 1, true);
	};

	textStyle(240, 12, srcBic);
	drawQuote(3, 385, 60, true, true, true);
	marker();
	loadPicture(48);
	loadPicture(49);
	for (int16 n = 75; n <= 82; n++)
		loadPicture(n);
	delayFromMarker(210);
	fillRect(textArea.top, textArea.left, textArea.bottom, textArea.right, 2);
	drawPicture(48, 403, 45);
	delay(1);
	drawPicture(49, 403, 45);
	lines(4, 3, 60);
	releasePicture(48);
	releasePicture(49);

	for (int16 n = 50; n <= 56; n++) {
		loadPicture(n);
		// Picture 55 is needed once, as the ground of page 5, and goes at once. The others of this
		// run are drawn directly in the scenes that follow.
		if (n == 55) {
			pictureOnPage(5, 55, 0, 0);
			releasePicture(55);
			backToScreen();
		}
	}
	drawClickMessageRightAlign();
	waitForClick();
	if (aborted)
		return false;
	drawClickMessageRightAlign();

	fillRect(textArea.top, textArea.left, textArea.bottom, textArea.right, 2);
	drawPicture(50, 403, 45);
	lines(7, 4, 60);

	// Ovals growing from the head to the frame, one group a page.
	{
		// The way is cut into 13 parts: three ovals on each of pages 6 to 9 make twelve, and page
		// 10 gets the thirteenth at the exact end. Each page starts as a copy of the one before,
		// so the ovals pile up and xor turns them into rings.
		const float from[4] = { 6, 208, 108, 307 }, to[4] = { 10, 180, 332, 502 };
		float c[4], step[4];
		for (int k = 0; k < 4; k++) {
			c[k] = from[k];
			step[k] = (to[k] - from[k]) / 13;
		}
		toolbox->PenPat(patterns[1]);
		toolbox->PenMode(patXor);
		for (int16 page = 6; page <= 9; page++) {
			copyPage(page, (int16)(page - 1));
			intoPage(page);
			if (page == 6)
				toolbox->PaintOval(tlbr(6, 208, 108, 307));
			for (int j = 0; j < 3; j++) {
				for (int k = 0; k < 4; k++)
					c[k] += step[k];
				toolbox->PaintOval(tlbr((int)c[0], (int)c[1], (int)c[2], (int)c[3]));
			}
		}
		copyPage(10, 9);
		intoPage(10);
		toolbox->PaintOval(tlbr(10, 180, 332, 502));
		// The two small ovals are put on page 5 last, after page 6 has been copied from it, so
		// they do not appear on pages 6 to 10.
		intoPage(5);
		toolbox->InvertOval(tlbr(140, 174, 148, 182));
		toolbox->InvertOval(tlbr(134, 337, 142, 345));
		backToScreen();
	}
	drawClickMessageRightAlign();
	waitForClick();
	if (aborted)
		return false;

	// Strips slide away to the left.
	fillRect(textArea.top, textArea.left, textArea.bottom, textArea.right, 2);
	fillRect(300, 350, 342, 512, 2);
	{
		struct Strip {
			int16 x, speed;
		} strips[kStrips + 1];
		for (int16 k = 1; k <= kStrips; k++) {
			// Strip k covers rows 10k + 10 to 10k + 20, so the fifteen cover rows 20 to 170. Their
			// speeds repeat 1, 2, 3, 4, which pulls the picture apart.
			basic->get(400, (int16)(10 * k + 10), 490, (int16)(10 * k + 20), bitmaps[k], false);
			strips[k].x = 400;
			strips[k].speed = (int16)((k - 1) % 4 + 1);
		}
		for (int run = 0; run < 2; run++) {
			for (int16 f = 1; f <= 15; f++) {
				marker();
				// Eight inversions, an even number, so the window is back to normal for the second
				// run.
				if (run == 0 && f <= 8)
					invertWindow();
				for (int16 k = 1; k <= kStrips; k++) {
					const int16 top = (int16)(10 * k + 10);
					// Putting a strip over its own image in notSrcXor leaves a plain area, which
					// wipes the old place before the strip is copied to the new one.
					basic->put(strips[k].x, top, bitmaps[k], notSrcXor);
					strips[k].x = (int16)(strips[k].x - strips[k].speed * f);
					basic->put(strips[k].x, top, bitmaps[k], srcCopy);
				}
				delayFromMarker(2);
			}
		}
	}

	// A line of text growing.
	drawPicture(51, 403, 45);
	{
		int16 y = 20;
		// The sizes add up to 300, so the baseline goes from row 20 to 320 while the start moves
		// right by 2 columns a size. Each size is left standing under the last.
		for (int16 size = 1; size <= 24; size++) {
			marker();
			textStyle(240, size, srcXor);
			y = (int16)(y + size);
			drawText(finaleString(11), (int16)(2 * size + 5), y);
			delayFromMarker(3);
		}
	}

	drawPicture(52, 403, 45);
	marker();
	// Page 4 stays changed after this: its upper 223 rows are inverted and the rest is solid. The
	// second half inverts the same rows again to bring them back.
	intoPage(4);
	toolbox->InvertRect(Common::Rect(0, 0, 512, 223));
	toolbox->PenMode(patOr);
	toolbox->PenPat(patterns[1]);
	toolbox->PaintRect(Common::Rect(0, 223, 512, 342));
	copyPage(11, 4);
	pictureOnPage(11, 56, 181, 10);
	backToScreen();
	delayFromMarker(30);
	toolbox->PenNormal();
	for (int16 y = 0; y <= 330; y++) {
		marker();
		// Down to row 180 the lines stop at column 380, which leaves the picture at column 403
		// alone; below it they cross the whole width.
		const int16 x2 = y > 180 ? 512 : 380;
		for (const int16 r : { 10, 15, 20 }) {
			const int16 y1 = (int16)(y + basic->rndInt(r));
			const int16 y2 = (int16)(y + basic->rndInt(r));
			toolbox->MoveTo(0, y1);
			toolbox->LineTo(x2, y2);
		}
		// The straight line fills its row completely, so the uneven lines above may leave gaps
		// without any remaining at the end.
		toolbox->MoveTo(0, y);
		toolbox->LineTo(x2, y);
		if (y % 4 == 3)
			delayFromMarker(0);
	}

	drawPicture(53, 403, 45);
	delay(30);
	textStyle(240, 12, srcBic);
	lines(12, 2, 60);
	drawClickMessageRightAlign();
	waitForClick();
	if (aborted)
		return false;

	drawPicture(54, 403, 45);
	fillRect(textArea.top, textArea.left, textArea.bottom, textArea.right, 2);
	lines(14, 3, 60);
	waitForClick();
	if (aborted)
		return false;

	// The face opens from the centre; the eyes light up.
	{
		const BitMap face(pages[5].get());
		// At i = 26 the window runs from row -2 to 344 and column -4 to 516, past all four edges.
		for (int i = 1; i <= 26; i++) {
			const int d = (int)(i * 6.66f);
			copyRect(face, screenBits, tlbr(171 - d, 256 - 10 * i, 171 + d, 256 + 10 * i));
			toolbox->Delay(0);
		}
		copyRect(face, screenBits, screenRect);
		Common::Rect eyes[2] = { tlbr(140, 174, 148, 182), tlbr(134, 337, 142, 345) };
		for (auto &e : eyes) {
			// The ovals are 8 pixels across, so an inset of 3 leaves 2, and three steps of one
			// pixel bring them back to 8.
			Toolbox::InsetRect(e, 3, 3);
			toolbox->FillOval(e, patterns[0]);
		}
		toolbox->Delay(0);
		for (int j = 0; j < 3; j++) {
			marker();
			for (auto &e : eyes) {
				Toolbox::InsetRect(e, -1, -1);
				toolbox->FillOval(e, patterns[0]);
			}
			delayFromMarker(1);
		}
		// Keeps the lit eyes on page 5, which comes first when pages 5 to 10 are shown below.
		copyScreenToPage(5);
	}

	// The arc round the head, the ovals shown, the flashes.
	{
		const Common::Rect r = tlbr(6, 208, 108, 307);
		toolbox->PenMode(patXor);
		toolbox->PenSize(3, 3);
		int16 start = 355, arc = 10;
		// The start goes back 5 degrees while the arc grows by 10, so it opens evenly to both
		// sides of the top. After 36 steps it starts at 180 and covers all 360 degrees.
		while (start > 179) {
			marker();
			toolbox->FrameArc(r, start, arc);
			arc = (int16)(arc + 10);
			delayFromMarker(1);
			start = (int16)(start - 5);
		}
		for (int j = 0; j < 7; j++) {
			marker();
			toolbox->FrameOval(r);
			delayFromMarker(1);
		}
	}
	for (int16 page = 5; page <= 10; page++) {
		marker();
		blitPageToScreen(page);
		delayFromMarker(1);
	}
	// Five inversions leave the window inverted; page 11 then covers it.
	for (int i = 0; i <= 32; i++) {
		marker();
		if (i % 8 == 0)
			invertWindow();
		delayFromMarker(1);
	}
	scanlineBlitPageToScreen(11, 0, kPageWidth, 1);

	// Page 5 is finished first because it is the ground of pages 6 and 7, and afterwards of the
	// five pages with the small pictures.
	copyPage(5, 11);
	pictureOnPage(5, 75, 22, 222);
	copyPage(6, 5);
	copyPage(7, 5);
	pictureOnPage(6, 76, 16, 84);
	pictureOnPage(7, 76, 16, 84);
	drawPicture(82, 2, 80);
	backToScreen();
	delay(30);
	scanlineBlitPageToScreen(6, 0, kPageWidth, 1);
	delay(30);
	blitPageToScreen(7);
	delay(72);
	blitPageToScreen(6);
	delay(30);
	textStyle(240, 12, srcOr);
	drawQuote(17, 60, 45, true, false, false);
	drawQuote(18, 70, 62, false, true, false);

	// The letters on their places.
	marker();
	static const int16 kLids[5][3] = { { 77, 21, 85 }, { 78, 28, 87 }, { 79, 28, 87 }, { 80, 29, 88 }, { 81, 29, 88 } };
	for (int16 k = 0; k < 5; k++) {
		copyPage((int16)(6 + k), 5);
		pictureOnPage((int16)(6 + k), kLids[k][0], kLids[k][1], kLids[k][2]);
	}
	// These values follow the treasure groups in the DATA, four for each letter, so the groups
	// must have been read to their end first. The points are used again when the letters fly.
	for (int16 i = 1; i <= kLetters; i++) {
		LetterPoint &l = letterPoints[i];
		l.x = basic->readDataInt();
		l.y = basic->readDataInt();
		l.targetX = basic->readDataInt();
		l.targetY = basic->readDataInt();
	}
	const Common::U32String placed = finaleString(19);
	textStyle(241, 9, srcOr);
	for (int16 i = 1; i <= kLetters; i++)
		drawText(basic->midStr(placed, i, 1), letterPoints[i].x, letterPoints[i].y);
	textStyle(240, 12, srcOr);
	drawQuote(20, 50, 45, true, false, false);
	drawQuote(21, 60, 62, false, true, false);
	backToScreen();
	delayFromMarker(210);
	drawClickMessageRightAlign();
	waitForClick();
	if (aborted)
		return false;
	drawClickMessageRightAlign();
	return true;
}

// The flying letters, the flicker, the rising pictures, the pulse, the sweeps, the card, the
// closing pages, the curtain and the credits.
void DravPrologue::finaleScenesToEnd() {
	blitPageToScreen(6);
	delay(3);
	blitPageToScreen(7);
	delay(3);
	blitPageToScreen(8);
	marker();
	for (int16 n = 48; n <= 54; n++)
		releasePicture(n);
	releasePicture(56);
	for (int16 n = 75; n <= 82; n++)
		releasePicture(n);
	loadPicture(41);
	loadPicture(42);
	for (int16 n = 83; n <= 91; n++)
		loadPicture(n);
	delayFromMarker(150);
	textStyle(240, 12, srcOr);
	drawQuote(22, 70, 62, true, true, false);
	delay(150);
	blitPageToScreen(9);

	// The letters fly to their places.
	const Common::U32String flying = finaleString(23);
	for (int16 i = 1; i <= kLetters; i++) {
		const Common::U32String c = basic->midStr(flying, i, 1);
		const LetterPoint &l = letterPoints[i];
		const float dx = (float)(l.targetX - l.x) / 33, dy = (float)(l.targetY - l.y) / 33;
		// The first pass leaves a trail of the letter in xor, and the second repeats the same
		// float steps and so removes it. The letter at the target is drawn in or mode, so the
		// second drawing does not harm it.
		for (int pass = 0; pass < 2; pass++) {
			if (pass == 0) {
				textStyle(241, 9, srcOr);
				drawText(c, l.x, l.y);
			}
			textStyle(241, 9, srcXor);
			float x = l.x, y = l.y;
			for (int s = 1; s <= 32; s++) {
				x += dx;
				y += dy;
				drawText(c, (int16)x, (int16)y);
				if (s % 4 == 1)
					toolbox->Delay(0);
			}
			textStyle(240, 12, srcOr);
			drawText(c, l.targetX, l.targetY);
			delay(1);
		}
	}

	delay(30);
	blitPageToScreen(10);
	marker();
	copyScreenToPage(10);
	intoPage(10);
	textStyle(240, 12, srcBic);
	drawQuote(24, 50, 45, true, false, false);
	drawQuote(25, 60, 62, false, true, false);
	copyPage(11, 10);
	intoPage(11);
	toolbox->InvertOval(tlbr(10, 180, 332, 502));
	// The copies are made while the upper part of page 4 is still inverted. Page 4 itself is
	// turned back only afterwards, so the order matters.
	for (int16 page = 5; page <= 9; page++)
		copyPage(page, 4);
	intoPage(4);
	toolbox->InvertRect(Common::Rect(0, 0, 512, 223));
	drawPicture(88, 13, 240);
	drawPicture(89, 390, 12);
	static const int16 kPlaces[5][3] = { { 83, 15, 104 }, { 84, 17, 138 }, { 85, 19, 169 }, { 86, 17, 205 }, { 87, 15, 243 } };
	for (int16 k = 0; k < 5; k++) {
		pictureOnPage((int16)(5 + k), kPlaces[k][0], kPlaces[k][1], kPlaces[k][2]);
	}
	backToScreen();
	delayFromMarker(150);

	textStyle(240, 12, srcBic);
	drawQuote(26, 50, 45, true, false, false);
	drawQuote(27, 60, 62, false, true, false);
	scanlineBlitPageToScreen(11, 176, 502, 0);
	scanlineBlitPageToScreen(5, 176, 502, 0);
	delay(10);
	for (int16 page = 5; page <= 9; page++) {
		blitPageToScreen(page);
		delay(3);
	}
	drawPicture(88, 13, 240);
	// Twenty-eight inversions leave the picture as it was. The pause falls from 6 ticks to 0, so
	// the flicker speeds up.
	for (int16 k = 27; k >= 0; k--) {
		toolbox->InvertRect(Common::Rect(0, 0, 512, 223));
		toolbox->Delay((uint32)(k / 4));
	}
	blitPageToScreen(4);

	// The speech over the masked pictures.
	marker();
	fillPage(9, 0);
	drawPicture(41, 140, 60);
	fillPage(10, 0);
	drawPicture(42, 140, 60);
	backToScreen();
	textStyle(240, 12, srcXor);
	drawQuote(28, 420, 45, true, true, true);
	marker();
	copyPage(5, 4);
	pictureOnPage(5, 91, 369, 11);
	textStyle(240, 12, srcXor);
	drawQuote(29, 420, 45, true, false, true);
	// Cuts the figure into a copy of page 4 with mask page 9 and image page 10. Both pages must
	// stay as they are until finaleRise has used them below; page 10 is given new content only
	// after that.
	workPage->copyFrom(*pages[4]);
	{
		const Common::Rect r = tlbr(60, 140, 160, 340);
		toolbox->CopyBits(BitMap(pages[9].get()), BitMap(workPage.get()), r, r, srcBic, nullptr);
		toolbox->CopyBits(BitMap(pages[10].get()), BitMap(workPage.get()), r, r, srcOr, nullptr);
	}
	for (int16 page = 6; page <= 8; page++)
		pages[page]->copyFrom(*workPage);
	pictureOnPage(6, 91, 369, 11);
	textStyle(240, 12, srcXor);
	drawQuote(30, 420, 45, true, false, true);
	pictureOnPage(7, 90, 385, 15);
	textStyle(240, 12, srcXor);
	drawQuote(31, 420, 45, false, true, true);
	intoPage(8);
	textStyle(240, 12, srcXor);
	drawQuote(32, 420, 45, true, true, true);
	backToScreen();
	delayFromMarker(180);

	textStyle(240, 12, srcXor);
	drawQuote(33, 420, 45, true, true, true);
	delay(15);
	blitPageToScreen(5);
	finaleRise(140, 340, 5, 9, 10);
	marker();
	releasePicture(41);
	releasePicture(42);
	for (int16 n = 83; n <= 89; n++)
		releasePicture(n);
	releasePicture(91);
	copyPage(10, 8);
	delayFromMarker(60);
	textStyle(240, 12, srcXor);
	drawQuote(34, 420, 45, true, false, true);
	delay(15);
	blitPageToScreen(7);
	marker();
	for (int16 n = 57; n <= 69; n++)
		loadPicture(n);
	loadPicture(71);
	delayFromMarker(200);
	textStyle(240, 12, srcXor);
	drawQuote(35, 420, 45, false, true, true);
	delay(15);
	blitPageToScreen(10);

	// The card on the table.
	marker();
	fillPage(7, 0);
	drawPicture(57, 0, 170);
	fillRect(292, 0, 342, 512, 2);
	copyPage(8, 7);
	copyPage(9, 8);
	invertWindow();
	pictureOnPage(9, 58, 93, 34);
	drawPicture(59, 435, 181);
	backToScreen();
	delayFromMarker(90);

	const Common::Point centre(233, 88);
	// Nine pulses outward and eight inward: the last cycle stops after the outward one.
	for (int cycle = 0; cycle <= 8; cycle++) {
		finalePulse(centre, false);
		if (cycle == 7) {
			textStyle(240, 12, srcXor);
			drawQuote(36, 420, 45, true, true, true);
			drawPicture(90, 385, 15);
			drawQuote(37, 420, 45, true, true, true);
		}
		if (cycle < 8)
			finalePulse(centre, true);
	}

	// The sweeps.
	toolbox->PenPat(patterns[2]);
	toolbox->PenSize(5, 5);
	toolbox->PenMode(patXor);
	// The pen is in xor mode, so a second call with the same ends takes the line away. Each sweep
	// thus shows one moving line, and a last single call leaves a line standing.
	auto sweepLine = [this](int16 x0, int16 y0, int16 x1, int16 y1) {
		toolbox->MoveTo(x0, y0);
		toolbox->LineTo(x1, y1);
	};
	int16 x = 229, y = 88;
	for (int16 i = 1; i <= 19; i++) {
		marker();
		x = (int16)(x - i);
		y = (int16)(y + (int16)(i * 0.9f));
		sweepLine(229, 88, x, y);
		delayFromMarker(0);
		sweepLine(229, 88, x, y);
	}
	sweepLine(229, 88, 52, 242);
	x = 52;
	y = 242;
	// The steps from 5 to 28 add up to 396 columns and 192 rows, so the line ends at column 448,
	// row 50. The flashes and both zooms below start from there.
	for (int16 d = 5; d <= 28; d++) {
		marker();
		x = (int16)(x + d);
		y = (int16)(y - (int16)(d * 0.5f));
		sweepLine(52, 242, x, y);
		delayFromMarker(0);
		sweepLine(52, 242, x, y);
	}
	sweepLine(52, 242, x, y);

	// Fewer steps each time make each flash quicker than the one before.
	for (const int16 steps : { 30, 25, 20, 15, 10 })
		zoomFlash((int16)(y - 3), (int16)(x - 3), (int16)(y + 3), (int16)(x + 3), 0, 0, kPageHeight, kPageWidth, steps);
	const Common::Rect square = tlbr(y - 3, x - 3, y + 3, x + 3);
	finaleRectZoom(7, square, 25);
	finaleRectZoom(8, square, 35);

	drawPicture(59, 435, 181);
	// The screen's corners go to the corners of the card shifted by one place, so the outline
	// makes a quarter turn while it shrinks. It ends with its top left at column 93, row 34, where
	// page 9 has picture 58.
	static const int16 kFrom[4][2] = { { 0, 0 }, { 512, 0 }, { 512, 342 }, { 0, 342 } };
	static const int16 kTo[4][2] = { { 181, 34 }, { 181, 181 }, { 93, 181 }, { 93, 34 } };
	for (int k = 0; k < 4; k++) {
		cardFrom[k] = Common::Point(kFrom[k][0], kFrom[k][1]);
		cardTo[k] = Common::Point(kTo[k][0], kTo[k][1]);
	}
	finaleCardRotate();
	finaleCardRotate();
	scanlineBlitPageToScreen(9, 0, kPageWidth, 0);

	// The closing pages.
	copyScreenToPage(0);
	pictureOnPage(0, 60, 437, 186);
	textStyle(240, 12, srcOr);
	drawText(finaleString(38), 210, 97);
	drawText(finaleString(39), 210, 114);
	drawClickMessageRightAlign();
	backToScreen();
	blitPageToScreen(0);
	// The next page is made ready while the first is on the screen, and shows only after the
	// click.
	pictureOnPage(0, 61, 440, 179);
	fillRect(0, 200, 165, 512, 0);
	textStyle(240, 12, srcOr);
	drawText(finaleString(40), 210, 63);
	drawText(finaleString(41), 210, 80);
	drawQuote(42, 215, 109, true, false, false);
	drawText(finaleString(43), 222, 126);
	drawText(finaleString(44), 222, 143);
	drawQuote(45, 222, 160, false, true, false);
	backToScreen();
	waitForClick();
	if (aborted)
		return;

	// The next closing page is drawn over the one shown.
	auto nextPage = [this](int16 pic, int16 x, int16 y, int16 whiteBottom) {
		blitPageToScreen(0);
		copyScreenToPage(0);
		pictureOnPage(0, pic, x, y);
		fillRect(0, 200, whiteBottom, 512, 0);
		textStyle(240, 12, srcOr);
	};
	nextPage(62, 452, 179, 165);
	drawText(finaleString(46), 210, 92);
	drawText(finaleString(47), 210, 109);
	drawText(finaleString(48), 210, 126);
	backToScreen();
	waitForClick();
	if (aborted)
		return;

	nextPage(63, 446, 180, 150);
	fillRect(300, 300, 342, 512, 2);
	drawQuote(49, 388, 177, true, true, false);
	backToScreen();
	waitForClick();
	if (aborted)
		return;

	// The curtain.
	blitPageToScreen(0);
	marker();
	fillPage(0, 2);
	backToScreen();
	delayFromMarker(120);
	toolbox->PenNormal();
	toolbox->PenPat(patterns[1]);
	toolbox->PenSize(4, 3);
	{
		// The left edge moves 2 columns at a time under a pen 4 wide, so the frames leave no gap,
		// while the top and bottom close more slowly and the right edge moves only from i = 446.
		// The fill after the loop covers what is left.
		int16 top = 0, left = 0, bottom = kPageHeight, right = 513;
		for (int16 i = 0; i <= 512; i++) {
			if (i % 4 == 0)
				marker();
			if (i % 2 == 0) {
				top = (int16)(i / 2.5);
				left = i;
			}
			if (i % 10 == 0)
				bottom = (int16)(kPageHeight - i / 10);
			if (i > 445)
				right--;
			toolbox->FrameRect(Common::Rect(left, top, right, bottom));
			if (i % 4 == 3)
				delayFromMarker(0);
		}
	}
	toolbox->FillRect(Common::Rect(0, 0, 1000, 1000), patterns[1]);
	scanlineBlitPageToScreen(0, 0, kPageWidth, 2);
	delay(40);

	// Reads on in the DATA from where the letter places ended.
	finaleCredits();

	marker();
	fillPage(0, 2);
	textStyle(241, 9, srcBic);
	for (int16 k = 0; k < 4; k++)
		drawTextCenter(finaleString((int16)(50 + k)), 256, (int16)(140 + 25 * k));
	delayFromMarker(20);
	backToScreen();
	blitPageToScreen(0);
	delay(180);
	fillRect(0, 0, kPageHeight, kPageWidth, 2);
	marker();
	fillPage(0, 2);
	textStyle(240, 12, srcBic);
	drawTextCenter(finaleString(54), 256, 160);
	textStyle(240, 24, srcBic);
	drawTextCenter(finaleString(55), 256, 200);
	delayFromMarker(20);
	backToScreen();
	blitPageToScreen(0);
	delay(210);
	for (int16 n = 64; n <= 71; n++)
		releasePicture(n);
}

} // End of namespace Drav
