/*
 * Draws shapes, text, animation cels and background copies into an 8-bit frame and hands the
 * display the columns that changed. Drawing reports its area to touch, which widens two sets of
 * per-row ranges: the changed ones, which update sends and empties, and the covered ones, which
 * copyBackground repairs from the picture and empties. Texts and cels kept unpacked also pass
 * through drawAgain, which can put remembered pixels back in place of a new drawing. Animation
 * elements recurse through their commands down to cels, under a depth limit and one budget shared
 * by the whole drawing. Blending wants initPaletteTransTable, then buildPaletteTransTable, before
 * drawTransparentRect.
 */
#include "tormvale/screen.h"

#include <string.h>

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/pixelformat.h"

#include "tormvale/animation.h"
#include "tormvale/cel.h"
#include "tormvale/font.h"

namespace Tormvale {

namespace {

// Elements may draw elements; data whose elements draw each other in a ring stops here.
const int kMaxElementDepth = 16;

} // End of anonymous namespace

// The most pixels a cel keeps unpacked: the screen's.
const uint32 kMaxKeptCelPixels = (uint32)Screen::kWidth * Screen::kHeight;

namespace {

// The widths of the rows that are copied and compared sixteen bytes at a time, the last sixteen
// overlapping those before them: a call costs more than such a row.
const size_t kShortRow = 64;

// A row of n bytes copied; a longer row by the library's copy (knowing the rows' widths bounded,
// the compiler would make a string instruction of it, whose start costs more than the row).
inline void copyRow(byte *dst, const byte *src, size_t n) {
	// Below 16 bytes, n - 16 would wrap around, so such rows take the library's copy too.
	if (n >= 16 && n <= kShortRow) {
		// For n = 40 the loop copies from 0 and 16, and the last copy runs from 24 to 39. For n =
		// 16 the loop does nothing and the last copy is the whole row.
		for (size_t i = 0; i + 16 < n; i += 16)
			memcpy(dst + i, src + i, 16);
		memcpy(dst + n - 16, src + n - 16, 16);
		return;
	}
	// Emits no instruction, but by naming n as read and written it makes the compiler treat its
	// value as unknown from here on.
	__asm__("" : "+r"(n));
	memcpy(dst, src, n);
}

// Whether two rows of n bytes are the same.
inline bool sameRow(const byte *a, const byte *b, size_t n) {
	if (n < 16 || n > kShortRow)
		return memcmp(a, b, n) == 0;
	// Differences are gathered over the whole row and tested once at its end, with no branch on
	// the pixels.
	uint64 differ = 0;
	for (size_t i = 0;; i += 16) {
		// The last block is pulled back to end exactly at n: for n = 40 the blocks start at 0, 16
		// and 24. That start, n - 16, is also what ends the loop.
		const size_t at = i + 16 < n ? i : n - 16;
		uint64 x[2], y[2];
		memcpy(x, a + at, 16);
		memcpy(y, b + at, 16);
		differ |= (x[0] ^ y[0]) | (x[1] ^ y[1]);
		if (at == n - 16)
			return differ == 0;
	}
}

} // End of anonymous namespace

Screen::Screen(OSystem *system)
	: _system(system), _clipX1(0), _clipY1(0), _clipX2(kWidth - 1), _clipY2(kHeight - 1), _fontInterletter(1),
	  _transPercent(0), _nextDrawnText(0), _nextDrawnCel(0) {
	_screenSurface.create(kWidth, kHeight, Graphics::PixelFormat::createFormatCLUT8());
	_background.source = nullptr;
	// Empty ranges are written as first = kWidth, end = 0, so that the MIN and MAX in touch turn
	// them into the first area drawn.
	for (int y = 0; y < kHeight; y++) {
		_coveredFirst[y] = kWidth;
		_coveredEnd[y] = 0;
	}
	_coveredTop = kHeight;
	_coveredBottom = 0;
	_writes = 0;
	_workDone = 0;
	for (int y = 0; y < kHeight; y++)
		_rowWrites[y] = 0;
	// Has to come before clear: touch widens the changed ranges already there, so they need values
	// first.
	forgetShownFrame();
	clear();
	// Both colour tables start as the identity: glyph values are drawn as they are, with 0
	// transparent, and drawTransparentRect changes nothing until a table is built.
	for (int i = 0; i < 256; i++) {
		_fontColorTable[i] = (byte)i;
		_blendPart[i] = _keepPart[i] = 0;
		_paletteTransTable[i] = (byte)i;
	}
}

Screen::~Screen() {
	_screenSurface.free();
}

// The whole frame is marked at the call, not when the caller writes. Pixels written through a
// pointer kept past the next update are not marked, so ask again for each round of writing.
Graphics::Surface *Screen::getScreen() {
	forgetBackground();
	touch(0, 0, kWidth, kHeight);
	return &_screenSurface;
}

void Screen::update() {
	// Each band of changed rows goes as one rectangle, from its leftmost to its rightmost
	// changed column.
	for (int32 y = _changedTop; y < _changedBottom;) {
		if (_changedFirst[y] >= _changedEnd[y]) {
			y++;
			continue;
		}
		int32 first = _changedFirst[y], end = _changedEnd[y];
		int32 bandEnd = y + 1;
		// A band is a run of consecutive changed rows, and its rectangle is the union of their
		// columns. Row 10 changed in [0, 10) and row 11 in [600, 640) go as one rectangle of 640 x
		// 2; the unchanged pixels between are sent again with the values they already have.
		while (bandEnd < _changedBottom && _changedFirst[bandEnd] < _changedEnd[bandEnd]) {
			first = MIN<int32>(first, _changedFirst[bandEnd]);
			end = MAX<int32>(end, _changedEnd[bandEnd]);
			bandEnd++;
		}
		_system->copyRectToScreen(_screenSurface.getBasePtr(first, y), _screenSurface.pitch, first, y, end - first,
		                          bandEnd - y);
		for (int32 row = y; row < bandEnd; row++) {
			_changedFirst[row] = kWidth;
			_changedEnd[row] = 0;
		}
		y = bandEnd;
	}
	// The rows in between were emptied band by band above, so resetting the bounds leaves no range
	// behind.
	_changedTop = kHeight;
	_changedBottom = 0;
	_system->updateScreen();
}

// Only the changed ranges are widened. The covered ranges and the row counts stay, because the
// frame's own pixels have not changed.
void Screen::forgetShownFrame() {
	for (int y = 0; y < kHeight; y++) {
		_changedFirst[y] = 0;
		_changedEnd[y] = kWidth;
	}
	_changedTop = 0;
	_changedBottom = kHeight;
}

// The bookkeeping for pixels written, with exclusive right and bottom edges. An area that is empty
// once cut to the screen is not counted as a drawing. The cut also keeps the values within 0 to
// 640, so the int16 casts lose nothing.
inline void Screen::touch(int32 x1, int32 y1, int32 x2, int32 y2) {
	x1 = MAX<int32>(x1, 0);
	y1 = MAX<int32>(y1, 0);
	x2 = MIN<int32>(x2, kWidth);
	y2 = MIN<int32>(y2, kHeight);
	if (x1 >= x2 || y1 >= y2)
		return;
	_changedTop = (int16)MIN<int32>(_changedTop, y1);
	_changedBottom = (int16)MAX<int32>(_changedBottom, y2);
	_coveredTop = (int16)MIN<int32>(_coveredTop, y1);
	_coveredBottom = (int16)MAX<int32>(_coveredBottom, y2);
	// One count for the whole area, raised before the rows are stamped: a caller that noted
	// writeCount earlier finds these rows above its number.
	const uint32 write = ++_writes;
	_workDone += (uint64)(x2 - x1) * (uint64)(y2 - y1);
	for (int32 y = y1; y < y2; y++) {
		_rowWrites[y] = write;
		_changedFirst[y] = (int16)MIN<int32>(_changedFirst[y], x1);
		_changedEnd[y] = (int16)MAX<int32>(_changedEnd[y], x2);
		_coveredFirst[y] = (int16)MIN<int32>(_coveredFirst[y], x1);
		_coveredEnd[y] = (int16)MAX<int32>(_coveredEnd[y], x2);
	}
}

// The palette is indexed from colour 0 even for a partial change, so its entry for first is read
// at 3 * first. A range reaching outside the 256 colours is ignored whole, not cut.
void Screen::setPartialPalette(const byte *palette, int first, int count) {
	if (first < 0 || count <= 0 || first + count > 256)
		return;
	_system->getPaletteManager()->setPalette(palette + 3 * first, first, count);
}

void Screen::clear() {
	_screenSurface.fillRect(Common::Rect(kWidth, kHeight), 0);
	touch(0, 0, kWidth, kHeight);
}

void Screen::hLine(int16 x1, int16 y, int16 x2, byte color) {
	_screenSurface.hLine(x1, y, x2, color);
	// Both ends are drawn and may come in either order, while touch wants them sorted with an
	// exclusive end: ends 5 and 3 mark columns [3, 6).
	touch(MIN(x1, x2), y, MAX(x1, x2) + 1, y + 1);
}

void Screen::vLine(int16 x, int16 y1, int16 y2, byte color) {
	_screenSurface.vLine(x, y1, y2, color);
	touch(x, MIN(y1, y2), x + 1, MAX(y1, y2) + 1);
}

void Screen::drawLine(int16 x1, int16 y1, int16 x2, int16 y2, byte color) {
	_screenSurface.drawLine(x1, y1, x2, y2, color);
	// The line's whole bounding box is marked, not just its pixels: a diagonal from (0, 0) to (99,
	// 99) counts as 10000 pixels of work and sends all of that square.
	touch(MIN(x1, x2), MIN(y1, y2), MAX(x1, x2) + 1, MAX(y1, y2) + 1);
}

void Screen::fillRect(int16 x1, int16 y1, int16 x2, int16 y2, byte color) {
	if (x2 < x1 || y2 < y1)
		return;
	_screenSurface.fillRect(hostRect(x1, y1, x2, y2), color);
	touch(x1, y1, x2 + 1, y2 + 1);
}

void Screen::frameRect(int16 x1, int16 y1, int16 x2, int16 y2, byte color) {
	if (x2 < x1 || y2 < y1)
		return;
	_screenSurface.frameRect(hostRect(x1, y1, x2, y2), color);
	touch(x1, y1, x2 + 1, y2 + 1);
}

void Screen::copyRectFrom(const Graphics::Surface &source, int16 sourceX, int16 sourceY, int16 destX, int16 destY,
                          int16 width, int16 height) {
	if (source.format.bytesPerPixel != 1 || !source.getPixels())
		return;
	// The columns and rows that lie inside both the source and the screen, found once.
	const int32 firstCol = MAX<int32>(MAX<int32>(0, -sourceX), -destX);
	// Columns are counted from the left of the requested part. With destX = -10, sourceX = 0,
	// width 100 and a source 640 wide, firstCol is 10 and endCol 100, so source columns 10 to 99
	// land on screen columns 0 to 89.
	const int32 endCol = MIN<int32>(MIN<int32>(width, (int32)source.w - sourceX), (int32)kWidth - destX);
	const int32 firstRow = MAX<int32>(MAX<int32>(0, -sourceY), -destY);
	const int32 endRow = MIN<int32>(MIN<int32>(height, (int32)source.h - sourceY), (int32)kHeight - destY);
	// A negative width would become a huge size in memcpy. Rows need no such test, since the loop
	// then runs zero times and touch drops the empty area.
	if (firstCol >= endCol)
		return;
	for (int32 row = firstRow; row < endRow; row++) {
		memcpy(_screenSurface.getBasePtr(destX + firstCol, destY + row),
		       source.getBasePtr(sourceX + firstCol, sourceY + row), endCol - firstCol);
	}
	touch(destX + firstCol, destY + firstRow, destX + endCol, destY + endRow);
}

void Screen::copyBackground(const Graphics::Surface &source, int16 sourceX, int16 sourceY, int16 destX, int16 destY,
                            int16 width, int16 height) {
	const BackgroundCopy copy = { &source, source.getPixels(), sourceX, sourceY, destX, destY, width, height };
	// The pixel pointer is compared as well as the surface, so a surface given another buffer
	// counts as another picture. The contents are not compared.
	const bool same = _background.source == copy.source && _background.pixels == copy.pixels &&
	                  _background.sourceX == sourceX && _background.sourceY == sourceY &&
	                  _background.destX == destX && _background.destY == destY && _background.width == width &&
	                  _background.height == height;
	// The format and pixels are tested again because a source that copyRectFrom turned down is
	// still remembered below.
	if (!same || source.format.bytesPerPixel != 1 || !source.getPixels()) {
		copyRectFrom(source, sourceX, sourceY, destX, destY, width, height);
	} else {
		// Everything else inside the copied part still shows the picture.
		const int32 firstCol = MAX<int32>(MAX<int32>(0, -sourceX), -destX);
		const int32 endCol = MIN<int32>(MIN<int32>(width, (int32)source.w - sourceX), (int32)kWidth - destX);
		const int32 firstRow = MAX<int32>(MAX<int32>(0, -sourceY), -destY);
		const int32 endRow = MIN<int32>(MIN<int32>(height, (int32)source.h - sourceY), (int32)kHeight - destY);
		// All the rows put back share this count, and only they are stamped, so rowsWrittenSince
		// does not report rows where nothing had been drawn over.
		const uint32 write = ++_writes;
		// Only the rows drawn over since can hold anything else.
		const int32 fromRow = MAX<int32>(firstRow, _coveredTop - destY);
		// The covered bounds are screen rows, so destY is taken off to get rows of the copy: with
		// destY = 20, covered rows [50, 60) become [30, 40).
		const int32 toRow = MIN<int32>(endRow, _coveredBottom - destY);
		for (int32 row = fromRow; row < toRow; row++) {
			const int32 y = destY + row;
			const int32 first = MAX<int32>(_coveredFirst[y], destX + firstCol);
			const int32 end = MIN<int32>(_coveredEnd[y], destX + endCol);
			if (first >= end)
				continue;
			memcpy(_screenSurface.getBasePtr(first, y), source.getBasePtr(sourceX + (first - destX), sourceY + row),
			       end - first);
			// The changed ranges are kept by hand rather than through touch, which would count a
			// drawing for each row and widen the covered ranges that are being used up here.
			_workDone += (uint64)(end - first);
			_changedFirst[y] = (int16)MIN<int32>(_changedFirst[y], first);
			_changedEnd[y] = (int16)MAX<int32>(_changedEnd[y], end);
			_changedTop = (int16)MIN<int32>(_changedTop, y);
			_changedBottom = (int16)MAX<int32>(_changedBottom, y + 1);
			_rowWrites[y] = write;
		}
	}
	_background = copy;
	// The picture now lies under all of its part; what lies outside it is no concern of the
	// next copy.
	for (int y = _coveredTop; y < _coveredBottom; y++) {
		_coveredFirst[y] = kWidth;
		_coveredEnd[y] = 0;
	}
	_coveredTop = kHeight;
	_coveredBottom = 0;
}

// Rows outside the screen are left out, and a range wholly outside answers false. The comparison
// is strict, so the drawing that brought the count to count is not itself reported.
bool Screen::rowsWrittenSince(int16 y1, int16 y2, uint32 count) const {
	for (int32 y = MAX<int32>(y1, 0); y <= MIN<int32>(y2, kHeight - 1); y++)
		if (_rowWrites[y] > count)
			return true;
	return false;
}

// The edges are stored as given, neither sorted nor cut to the screen; the drawing methods do
// that. Cels and transparent rectangles include the right and bottom edges, while glyphs stop one
// short: with clipX2 = 639 the last glyph column is 638.
void Screen::setClipRect(int32 x1, int32 y1, int32 x2, int32 y2) {
	_clipX1 = x1;
	_clipY1 = y1;
	_clipX2 = x2;
	_clipY2 = y2;
}

int16 Screen::getTextWidth(const FontResource *font, const Common::String &text) const {
	int32 width = 0;
	for (uint i = 0; i < text.size(); i++) {
		const byte c = (byte)text[i];
		if (font->isValidChar(c))
			width += _fontInterletter + font->getFontChar(c).advance;
	}
	// The loop adds spacing after each glyph, and the one after the last is taken off: two glyphs
	// of advance 8 with spacing 1 give 18 - 1 = 17. Text without valid characters stays at 0.
	if (width != 0)
		width -= _fontInterletter;
	return (int16)width;
}

// Walks the text as drawText does and joins the clipped boxes of its glyphs. The skipping,
// clipping and advance must stay in step with drawText and drawGlyph: the box decides what is
// marked, compared and saved, so a pixel drawn outside it would be missed by all three.
void Screen::textBox(const FontResource *font, const Common::String &text, int16 x, int16 y,
                     Common::Rect &box) const {
	int32 boxX1 = kWidth, boxY1 = kHeight, boxX2 = 0, boxY2 = 0;
	for (uint i = 0; i < text.size(); i++) {
		const byte c = (byte)text[i];
		if (!font->isValidChar(c))
			continue;
		const FontChar &glyph = font->getFontChar(c);
		if (glyph.dataOffset != 0 && font->getFontCharData(c)) {
			// As drawGlyph clips it.
			const int32 left = x - glyph.xOffset, top = y - glyph.yOffset;
			const int32 x1 = MAX<int32>(MAX<int32>(left, _clipX1), 0);
			const int32 y1 = MAX<int32>(MAX<int32>(top, _clipY1), 0);
			const int32 x2 = MIN<int32>(MIN<int32>(left + glyph.width, _clipX2), kWidth);
			const int32 y2 = MIN<int32>(MIN<int32>(top + glyph.height, _clipY2), kHeight);
			if (x1 < x2 && y1 < y2) {
				boxX1 = MIN(boxX1, x1);
				boxY1 = MIN(boxY1, y1);
				boxX2 = MAX(boxX2, x2);
				boxY2 = MAX(boxY2, y2);
			}
		}
		// Glyphs without pixels still move the position, so what follows them lands where drawText
		// puts it.
		x += _fontInterletter + glyph.advance;
	}
	if (boxX1 >= boxX2 || boxY1 >= boxY2)
		box = Common::Rect();
	else
		box = Common::Rect((int16)boxX1, (int16)boxY1, (int16)boxX2, (int16)boxY2);
}

// Packs the rows without gaps, row y of the box starting at (y - top) * width; restoreBox and
// boxHolds rely on that layout. The box must already lie inside the screen, as nothing is cut
// here.
inline void Screen::saveBox(const Common::Rect &box, Common::Array<byte> &pixels) const {
	const int w = box.width();
	pixels.resize((uint32)w * box.height());
	for (int y = box.top; y < box.bottom; y++)
		copyRow(pixels.data() + (uint32)(y - box.top) * w, (const byte *)_screenSurface.getBasePtr(box.left, y), w);
}

// Puts the pixels saveBox kept back into the box.
inline void Screen::restoreBox(const Common::Rect &box, const Common::Array<byte> &pixels) {
	const int w = box.width();
	for (int row = box.top; row < box.bottom; row++)
		copyRow((byte *)_screenSurface.getBasePtr(box.left, row), pixels.data() + (uint32)(row - box.top) * w, w);
}

inline bool Screen::boxHolds(const Common::Rect &box, const Common::Array<byte> &pixels) const {
	const int w = box.width();
	// Checked before any row is read, so that the comparison cannot run past the kept pixels.
	if (pixels.size() != (uint32)w * box.height())
		return false;
	for (int y = box.top; y < box.bottom; y++)
		if (!sameRow(pixels.data() + (uint32)(y - box.top) * w, (const byte *)_screenSurface.getBasePtr(box.left, y), w))
			return false;
	return true;
}

// The box must hold every pixel the drawing can change, and matches must compare everything else
// the result depends on; the clip and box are compared here. After a non-null answer the caller
// has to fill in its own fields and the after pixels, or a later match would put back stale ones.
template<class Drawn, int N, class Match>
Drawn *Screen::drawAgain(Drawn (&slots)[N], int &next, const Common::Rect &box, Match matches) {
	Drawn *slot = nullptr;
	for (Drawn &d : slots) {
		if (d.used && d.box == box && d.clipX1 == _clipX1 && d.clipY1 == _clipY1 && d.clipX2 == _clipX2 &&
		    d.clipY2 == _clipY2 && matches(d)) {
			slot = &d;
			break;
		}
	}
	// Transparent parts show what lies beneath, so the remembered result holds only over exactly
	// the same pixels.
	if (slot && boxHolds(box, slot->before)) {
		restoreBox(box, slot->after);
		return nullptr;
	}
	// A match over different pixels is refilled in its own slot, so next moves on only for a
	// drawing not yet remembered.
	if (!slot) {
		slot = &slots[next];
		next = (next + 1) % N;
	}
	slot->used = true;
	slot->clipX1 = _clipX1;
	slot->clipY1 = _clipY1;
	slot->clipX2 = _clipX2;
	slot->clipY2 = _clipY2;
	slot->box = box;
	saveBox(box, slot->before);
	return slot;
}

void Screen::drawText(const FontResource *font, const Common::String &text, int16 x, int16 y) {
	Common::Rect box;
	textBox(font, text, x, y, box);
	if (box.isEmpty())
		return;
	// Done before the lookup, because putting remembered pixels back writes on the frame just as
	// drawing does.
	touch(box.left, box.top, box.right, box.bottom);
	// The colour table and spacing can be changed between two calls, so they are part of what must
	// match.
	DrawnText *slot = drawAgain(_drawnTexts, _nextDrawnText, box, [&](const DrawnText &t) {
		return t.fontSerial == font->getSerial() && t.x == x && t.y == y && t.interletter == _fontInterletter &&
		       t.text == text && memcmp(t.colours, _fontColorTable, sizeof(t.colours)) == 0;
	});
	if (!slot)
		return;
	slot->fontSerial = font->getSerial();
	slot->text = text;
	// Has to be stored before the loop below, which moves x along from glyph to glyph.
	slot->x = x;
	slot->y = y;
	slot->interletter = _fontInterletter;
	memcpy(slot->colours, _fontColorTable, sizeof(slot->colours));
	for (uint i = 0; i < text.size(); i++) {
		const byte c = (byte)text[i];
		if (!font->isValidChar(c))
			continue;
		const FontChar &glyph = font->getFontChar(c);
		drawGlyph(glyph, font->getFontCharData(c), x, y, font->getFontCharInk(c));
		x += _fontInterletter + glyph.advance;
	}
	saveBox(box, slot->after);
}

// A single glyph is drawn each time, without being remembered. Without ink, each row is looked at
// over its full clipped width.
void Screen::drawChar(const FontChar &glyph, const byte *glyphData, int16 x, int16 y, const byte *ink) {
	if (glyph.dataOffset == 0 || !glyphData)
		return;
	const int32 left = x - glyph.xOffset, top = y - glyph.yOffset;
	touch(MAX<int32>(left, _clipX1), MAX<int32>(top, _clipY1), MIN<int32>(left + glyph.width, _clipX2),
	      MIN<int32>(top + glyph.height, _clipY2));
	drawGlyph(glyph, glyphData, x, y, ink);
}

// Marks nothing itself: the caller must already have passed the area to touch.
void Screen::drawGlyph(const FontChar &glyph, const byte *glyphData, int16 x, int16 y, const byte *ink) {
	if (glyph.dataOffset == 0 || !glyphData)
		return;
	const int32 left = x - glyph.xOffset, top = y - glyph.yOffset;
	// For glyphs the right and bottom clip edges are exclusive; the screen bounds hold too.
	const int32 x1 = MAX<int32>(MAX<int32>(left, _clipX1), 0);
	const int32 y1 = MAX<int32>(MAX<int32>(top, _clipY1), 0);
	const int32 x2 = MIN<int32>(MIN<int32>(left + glyph.width, _clipX2), kWidth);
	const int32 y2 = MIN<int32>(MIN<int32>(top + glyph.height, _clipY2), kHeight);
	// Where the table leaves the glyph's 0s transparent, only the columns from a row's first to
	// its last other pixel are looked at.
	if (_fontColorTable[0] != 0)
		ink = nullptr;
	for (int32 py = y1; py < y2; py++) {
		int32 from = x1, to = x2;
		if (ink) {
			// Ink holds two bytes a row, the first column and the one past the last. With left =
			// 100, a pair of 3 and 7 limits the row to columns 103 to 106.
			from = MAX<int32>(from, left + ink[2 * (py - top)]);
			to = MIN<int32>(to, left + ink[2 * (py - top) + 1]);
		}
		// Glyph rows are width bytes each with no padding; from - left skips the columns cut off
		// by the clip or the ink.
		const byte *src = glyphData + (py - top) * glyph.width + (from - left);
		byte *dst = (byte *)_screenSurface.getBasePtr(0, py);
		for (int32 px = from; px < to; px++) {
			const byte color = _fontColorTable[*src++];
			// A table result of 0 is transparent: the pixel is written back with its own value.
			dst[px] = color ? color : dst[px];
		}
	}
}

namespace {

// The cels unpacked so far (by every kind of source).
uint32 celUnpackings = 0;

// Every row a reader or filter makes, into the cel's kept pixels.
template<class T>
void unpackRows(T &source, const AnimationCel &cel, int16 scale) {
	// The size comes from the source, so a scaling filter gives the shrunk size here. Without
	// width or height the kept pixels are empty.
	const int16 w = source.getWidth(), h = source.getHeight();
	cel.unpacked.resize(w > 0 && h > 0 ? (uint32)w * (uint32)h : 0);
	for (int row = 0; row < h && w > 0; row++)
		source.readRow(cel.unpacked.data() + (uint32)row * (uint32)w);
	cel.unpackedWidth = w;
	cel.unpackedHeight = h;
	cel.unpackedScale = scale;
	// A fresh number for each unpacking, so drawings remembered from a cel's earlier pixels no
	// longer match once it has been unpacked at another scale.
	cel.unpackedSerial = ++celUnpackings;
}

} // End of anonymous namespace

// Marks the area first, then takes one of two ways: a cel over the limit is read and drawn
// directly, and any other is drawn from its kept pixels through drawAgain. Cels are shrunk but not
// enlarged, so a scale above 100 draws at 100.
void Screen::drawAnimationCelSprite(const AnimationCel &cel, int16 x, int16 y, uint16 flags) {
	const bool mirror = (flags & 0x8000) != 0;
	// At most the cel's own size, with (x, y) its bottom-left pixel, one column to the right
	// when mirrored.
	// The drawer takes the clip rectangle as 16-bit values.
	if (!cel.drawable)
		return;
	if (cel.scale <= 0)
		return;
	// The columns and rows the drawing may write, inside the clip rectangle and the screen.
	const int32 boxX1 = MAX<int32>(MAX<int32>(x, (int16)_clipX1), 0);
	const int32 boxY1 = MAX<int32>(MAX<int32>(y - cel.height + 1, (int16)_clipY1), 0);
	// The extra column leaves room for the mirrored drawing's shift. A cel of 20 x 30 at (100,
	// 200) gets columns [100, 121) and rows [171, 201) before clipping.
	const int32 boxX2 = MIN<int32>(MIN<int32>(x + cel.width + 1, (int16)_clipX2 + 1), kWidth);
	const int32 boxY2 = MIN<int32>(MIN<int32>(y + 1, (int16)_clipY2 + 1), kHeight);
	touch(boxX1, boxY1, boxX2, boxY2);
	// The cel is unpacked (and shrunk) whole the first time it is drawn at a scale; the drawer
	// then takes the same rows from what was kept.
	const int16 scale = MIN<int16>(cel.scale, 100);
	if ((uint32)cel.width * cel.height > kMaxKeptCelPixels) {
		// A cel larger than the screen is not kept unpacked: its runs are read again at each
		// drawing, so that what it costs stays with its packed bytes.
		cel.unpacked.clear();
		// Drawing scales here run from 1 to 100, so 0 marks the cel as having nothing unpacked.
		cel.unpackedScale = 0;
		AnimationCelReader reader(cel);
		if (scale == 100) {
			AnimationCelDrawer<AnimationCelReader> drawer;
			drawer.draw(reader, _screenSurface, x, y, _clipX1, _clipY1, _clipX2, _clipY2, mirror);
		} else {
			AnimationCelScalingFilter filter(reader, scale);
			AnimationCelDrawer<AnimationCelScalingFilter> drawer;
			drawer.draw(filter, _screenSurface, x, y, _clipX1, _clipY1, _clipX2, _clipY2, mirror);
		}
		return;
	}
	// A cel keeps one scale at a time; drawing it by turns at 50 and 60 unpacks it each time.
	if (cel.unpackedScale != scale) {
		AnimationCelReader reader(cel);
		if (scale == 100) {
			unpackRows(reader, cel, scale);
		} else {
			AnimationCelScalingFilter filter(reader, scale);
			unpackRows(filter, cel, scale);
		}
	}
	if (boxX1 >= boxX2 || boxY1 >= boxY2)
		return;
	const Common::Rect box((int16)boxX1, (int16)boxY1, (int16)boxX2, (int16)boxY2);
	// The serial stands for both the cel and its scale, so neither needs comparing.
	DrawnCel *slot = drawAgain(_drawnCels, _nextDrawnCel, box, [&](const DrawnCel &c) {
		return c.serial == cel.unpackedSerial && c.x == x && c.y == y && c.mirror == mirror;
	});
	if (!slot)
		return;
	slot->serial = cel.unpackedSerial;
	slot->x = x;
	slot->y = y;
	slot->mirror = mirror;
	UnpackedCelSource source(cel.unpacked.data(), cel.unpackedWidth, cel.unpackedHeight);
	_celDrawer.draw(source, _screenSurface, x, y, _clipX1, _clipY1, _clipX2, _clipY2, mirror);
	saveBox(box, slot->after);
}

void Screen::drawAnimationElement(const AnimationResource *animation, int16 elementIndex, int16 x, int16 y,
                                  uint16 flags) {
	uint32 budget = animation->getDrawBudget();
	drawAnimationElementAt(animation, elementIndex, x, y, flags, 0, budget);
	warnIfBudgetSpent(animation);
}

void Screen::warnIfBudgetSpent(const AnimationResource *animation) {
	if (!_drawBudgetSpent)
		return;
	// Cleared for the next drawing; left set, it would stop each later element before its first
	// command.
	_drawBudgetSpent = false;
	Common::fileWarning(animation->getOrigin(),
	                    "Screen::drawAnimationElement() Its elements draw more than the animation's %u bytes allow",
	                    animation->getDrawBudget());
}

void Screen::drawAnimationCommand(const AnimationResource *animation, const AnimationCommand &command, int16 x,
                                  int16 y, uint16 flags) {
	uint32 budget = animation->getDrawBudget();
	drawAnimationCommandAt(animation, command, x, y, flags, 0, budget);
	warnIfBudgetSpent(animation);
}

// Runs the element's commands in order, each of which may come back here one level deeper. The
// budget is passed by reference, so sibling and nested elements all draw on the same amount.
void Screen::drawAnimationElementAt(const AnimationResource *animation, int16 elementIndex, int16 x, int16 y,
                                    uint16 flags, int depth, uint32 &budget) {
	if (depth >= kMaxElementDepth) {
		Common::fileWarning(animation->getOrigin(), "Screen::drawAnimationElement() Elements nested too deep at element %d",
		                    elementIndex);
		return;
	}
	const AnimationElement *element = animation->getElement(elementIndex);
	// Only the 0x00A0 bits come down from the caller; the 0x8000 and 0x2000 bits are the element's
	// own. Flags of 0x80A0 over element flags of 0x0001 give 0x00A1.
	const uint16 elementFlags = element->flags | (flags & 0x00A0);
	for (uint i = 0; i < element->commands.size() && !_drawBudgetSpent; i++)
		drawAnimationCommandAt(animation, *element->commands[i], x, y, elementFlags, depth, budget);
}

void Screen::drawAnimationCommandAt(const AnimationResource *animation, const AnimationCommand &command, int16 x,
                                    int16 y, uint16 flags, int depth, uint32 &budget) {
	// The flag is raised only when a command asks with nothing left, so a drawing that uses
	// exactly its budget gives no warning. Unknown commands and those without points cost one as
	// well.
	if (budget == 0) {
		_drawBudgetSpent = true;
		return;
	}
	budget--;
	if (command.cmd != 0 && command.cmd != 1) {
		Common::fileWarning(animation->getOrigin(), "Screen::drawAnimationCommand() Unknown command %d", command.cmd);
		return;
	}
	if (command.points.empty())
		return;
	int16 dx = command.points[0].x, dy = command.points[0].y;
	if (flags & 0x8000)
		dx = -dx;
	if (flags & 0x2000)
		dy = -dy;
	const int16 px = x + dx, py = y + dy;
	// The command can add only the 0x00A0 bits. The 0x8000 bit stays in for a cel, which is
	// mirrored by it, while a nested element drops it.
	const uint16 subFlags = (command.arg2 & 0x00A0) | flags;
	const int16 index = command.argAsInt16() & 0x0FFF;
	if (command.cmd == 0) {
		drawAnimationElementAt(animation, index, px, py, subFlags, depth + 1, budget);
	} else {
		const AnimationCel *cel = animation->getCel(index);
		// The cel is placed by its left edge, so mirroring moves it back by its width. At x = 200,
		// offset 30 and width 20, it covers columns 230 to 249; mirrored, px is 170 and cx 150,
		// and with the mirrored drawing's one-column shift it covers 151 to 170.
		int16 cx = px, cy = py;
		if (flags & 0x8000)
			cx -= cel->width;
		if (flags & 0x2000)
			cy += cel->height;
		drawAnimationCelSprite(*cel, cx, cy, subFlags);
	}
}

// Prepares how much of a channel value comes from the blend colour and how much stays. At 30
// percent, 200 splits into 201 * 30 / 100 = 60 and 140. A repeated percentage keeps the tables as
// they are.
void Screen::initPaletteTransTable(int percentage) {
	if (percentage == _transPercent)
		return;
	_transPercent = percentage;
	for (int i = 0; i < 256; i++) {
		const byte blend = (byte)(((i + 1) * percentage) / 100);
		_blendPart[i] = blend;
		_keepPart[i] = (byte)(i - blend);
	}
}

// For each palette colour, finds the entry nearest to its mix with blendColor, using the shares
// initPaletteTransTable set last. The table goes stale when the palette, the percentage or the
// blend colour changes, and must then be built again.
void Screen::buildPaletteTransTable(const byte *palette, byte blendColor) {
	const byte *b = palette + 3 * blendColor;
	for (int j = 0; j < 256; j++) {
		const byte *c = palette + 3 * j;
		// At 30 percent, a blend channel of 200 over a channel of 100 aims at 60 + 70 = 130.
		int target[3];
		for (int k = 0; k < 3; k++)
			target[k] = _blendPart[b[k]] + _keepPart[c[k]];
		int best = 0, bestDistance = 0x7FFFFFFF;
		for (int i = 0; i < 256; i++) {
			const byte *p = palette + 3 * i;
			const int distance = ABS(p[0] - target[0]) + ABS(p[1] - target[1]) + ABS(p[2] - target[2]);
			// The distance is the sum of the three channel differences. Being strict, the test
			// keeps the lowest index among equals.
			if (distance < bestDistance) {
				bestDistance = distance;
				best = i;
			}
		}
		_paletteTransTable[j] = (byte)best;
	}
	// Counted as 65536 pixels, about a fifth of a full-screen fill.
	_workDone += 256 * 256;
}

// Replaces each pixel by its table entry, reading the frame itself, so a second call over the same
// area blends it again. All four edges are inclusive, the clip's too, hence the + 1 for touch.
void Screen::drawTransparentRect(int16 x1, int16 y1, int16 x2, int16 y2) {
	const int32 left = MAX<int32>(MAX<int32>(x1, _clipX1), 0);
	const int32 top = MAX<int32>(MAX<int32>(y1, _clipY1), 0);
	const int32 right = MIN<int32>(MIN<int32>(x2, _clipX2), kWidth - 1);
	const int32 bottom = MIN<int32>(MIN<int32>(y2, _clipY2), kHeight - 1);
	if (left > right || top > bottom)
		return;
	touch(left, top, right + 1, bottom + 1);
	for (int32 y = top; y <= bottom; y++) {
		byte *row = (byte *)_screenSurface.getBasePtr(0, y);
		for (int32 x = left; x <= right; x++)
			row[x] = _paletteTransTable[row[x]];
	}
}

} // End of namespace Tormvale
