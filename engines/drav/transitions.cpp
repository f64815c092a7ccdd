// The page transitions of the prologue and the finale.

#include "drav/basic.h"
#include "drav/prologue.h"

namespace Drav {

using namespace Graphics::MacToolbox;

// Draws the rows without repetition, filling scanlineOrder from its end: each round takes one of
// the k + 1 rows still left, so every row appears once as long as rndInt(n) gives 1 to n.
void DravPrologue::shuffleScanlines() {
	int16 rows[kPageHeight], scratch[kPageHeight];
	for (int i = 0; i < kPageHeight; i++)
		rows[i] = (int16)i;
	for (int k = kPageHeight - 1; k >= 0; k--) {
		const int i = basic->rndInt((int16)(k + 1)) - 1;
		scanlineOrder[k] = rows[i];
		// Closes the gap left by the drawn row. With k = 4 and i = 1, entries 2 to 4 (6 bytes)
		// move to 1 to 3; scratch keeps the two overlapping ranges apart. Drawing the last entry
		// moves 0 bytes.
		const uint16 tail = (uint16)((k - i) * sizeof(int16));
		basic->blockMove(rows + i + 1, scratch, tail);
		basic->blockMove(scratch, rows + i, tail);
	}
}

// Copies the page row by row in the order shuffleScanlines left in scanlineOrder, which must be
// filled first.
void DravPrologue::scanlineBlitPageToScreen(int16 page, int16 left, int16 right, int16 speed) {
	currentPage = pages[page];
	static const int16 kRowsPerTick[] = { 20, 8, 6, 5 };
	// Speeds 0 to 3 pick a table entry, other values are the row count between pauses themselves.
	// Mapping 0 to 20 also keeps the modulo below from dividing by zero.
	if (speed >= 0 && speed <= 3)
		speed = kRowsPerTick[speed];
	const BitMap from(currentPage.get());
	for (int i = 0; i < kPageHeight; i++) {
		tickMarker = toolbox->TickCount();
		const int16 r = scanlineOrder[i];
		copyRect(from, screenBits, Common::Rect(left, r, right, (int16)(r + 1)));
		if (i % speed == 0)
			delayFromMarker(0);
	}
}

void DravPrologue::scanlineTransition(int16 pattern) {
	toolbox->PenNormal();
	toolbox->PenPat(patterns[pattern]);
	for (int i = 0; i < kPageHeight; i++) {
		tickMarker = toolbox->TickCount();
		const int16 r = scanlineOrder[i];
		toolbox->MoveTo(0, r);
		toolbox->LineTo(kPageWidth, r);
		if (i % 5 == 0)
			delayFromMarker(0);
	}
	toolbox->PenNormal();
}

void DravPrologue::zoomTransition(int16 page) {
	currentPage = pages[page];
	const BitMap from(currentPage.get());
	// Half the width grows by 5 and half the height by 3.33 a step, cut to whole pixels: step 1
	// covers (251, 168)-(261, 174), step 54 reaches 270 and 179 from the centre.
	for (int i = 1; i <= 54; i++) {
		tickMarker = toolbox->TickCount();
		const int d = (int)(i * 3.33);
		copyRect(from, screenBits, Common::Rect((int16)(256 - 5 * i), (int16)(171 - d), (int16)(256 + 5 * i), (int16)(171 + d)));
		toolbox->Delay(0);
	}
	copyRect(from, screenBits, screenRect);
	toolbox->Delay(0);
}

void DravPrologue::zoomClose(int16 pattern, PatternMode penMode) {
	Common::Rect r(0, 0, kPageWidth, kPageHeight);
	toolbox->PenPat(patterns[pattern]);
	toolbox->PenMode(penMode);
	toolbox->PenSize(6, 4);
	// The counter only sets the number of frames, 44. Each inset equals the pen size, so
	// neighbouring frames touch without overlapping.
	for (int i = 0; i <= 129; i += 3) {
		toolbox->FrameRect(r);
		r.left += 6;
		r.right -= 6;
		r.top += 4;
		r.bottom -= 4;
		delay(0);
	}
	toolbox->PenNormal();
}

void DravPrologue::zoomFlash(int16 top1, int16 left1, int16 bottom1, int16 right1,
                             int16 top2, int16 left2, int16 bottom2, int16 right2, int16 steps) {
	toolbox->PenNormal();
	toolbox->PenMode(patXor);
	double c[4] = { (double)top1, (double)left1, (double)bottom1, (double)right1 };
	const double to[4] = { (double)top2, (double)left2, (double)bottom2, (double)right2 };
	// The corners are kept as doubles so that truncation does not add up: from 0 to 10 in 4 steps
	// gives 2, 5 and 7, and the end rectangle is then painted from its exact coordinates. In XOR
	// mode a pixel painted an even number of times has its old colour back.
	double step[4];
	for (int k = 0; k < 4; k++)
		step[k] = steps != 0 ? (to[k] - c[k]) / steps : 0.0;
	toolbox->PaintRect(Common::Rect(left1, top1, right1, bottom1));
	for (int i = 1; i <= steps - 1; i++) {
		tickMarker = toolbox->TickCount();
		for (int k = 0; k < 4; k++)
			c[k] += step[k];
		toolbox->PaintRect(Common::Rect((int16)c[1], (int16)c[0], (int16)c[3], (int16)c[2]));
		delayFromMarker(0);
	}
	toolbox->PaintRect(Common::Rect(left2, top2, right2, bottom2));
	toolbox->PenNormal();
}

int16 DravPrologue::treasurePace(int16 count) {
	return count <= 40 ? 5 : count <= 80 ? 8 : count <= 100 ? 11 : 14;
}

void DravPrologue::drawTreasurePhaseIn(int16 offset, int16 count) {
	const int16 pace = treasurePace(count);
	// Spans are read from index 1, and kRecords bounds the loop whatever the count.
	for (int i = 1; i <= count && i < kRecords; i++) {
		tickMarker = toolbox->TickCount();
		const Span &s = spans[i];
		toolbox->MoveTo((int16)(s.x1 - offset), (int16)(s.y - offset));
		toolbox->LineTo((int16)(s.x2 + offset), (int16)(s.y - offset));
		if (i % pace == 0)
			delayFromMarker(0);
	}
}

} // End of namespace Drav
