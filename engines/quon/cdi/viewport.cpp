// CD-i pictures and view ports: drawing bitmap and run-length pictures with clipping, colour
// mapping and save rectangles, the three restore modes of a view port and their hooks, page
// flipping, and the load callback of the view-port group that programs the display tables.

#include <stdarg.h>
#include <string.h>

#include "common/array.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// Picture flags.
const uint16 kPicClip = 0x0001;
const uint16 kPicTransparent = 0x0002;
const uint16 kPicRunLength = 0x0100;
const uint16 kPicNoSaveRect = 0x0800;

// View-port fields and flags.
const int kVpFlags = 0;
const int kVpPageCount = 6;
const int kVpCurrentPage = 8;
const int kVpDisplayedPage = 10;
const int kVpX = 12;
const int kVpY = 14;
const int kVpWidth = 16;
const int kVpHeight = 18;
const int kVpCleared = 24;
const int kVpFillColour = 26;
const int kVpPage = 32;
const int kVpBack = 36;
// The per-page arrays lie back to back: page handles at 40, 44 and 48, list handles at 52, 56 and
// 60, 16-bit counts at 64, 66 and 68, then the clip rectangle at 70. They hold exactly kMaxPages
// entries, so raising that constant alone would make them overlap.
const int kVpPages = 40;
const int kVpSaveLists = 52;
const int kVpSaveCounts = 64;
const int kVpClip = 70;
const int kVpStart = 82;
const int kVpSetUpHook = 130;
const int kVpAddHook = 134;
const int kVpRestoreHook = 138;

const uint16 kVpFlipped = 0x0001;
const uint16 kVpPlaneB = 0x0002;
const uint16 kVpFlip = 0x0008;
const uint16 kVpOldStart = 0x0010;
const uint16 kVpShown = 0x0020;
const uint16 kVpRestore = 0x0040;
const uint16 kVpSwapLct = 0x0080;

const int kMaxSaveRects = 32;
const int kMaxPages = 3;
const int kMaxViewPorts = 8;
// The two field tables follow the group's view-port handles: 8 handles of 4 bytes from offset 8
// end at 40, and 16 instructions of 4 bytes from there end at 104.
const int kGroupFctA = 40;
const int kGroupFctB = 104;
const uint32 kStartInstruction = 0x40000000;
const uint32 kInterruptInstruction = 0x60000000;
const int kPlaneLine = 384;

// Negative values are kept as two's complement, so a save count of -1 is stored as 0xFFFF, the
// value restoreBack() and replaceBack() test for.
void putShort(byte *p, int offset, int32 value) {
	WRITE_BE_UINT16(p + offset, (uint16)value);
}

struct Rect {
	int32 x, y, w, h;
};

// Sizes are read as signed here, while pictureRect() takes them from a picture header as unsigned
// words.
Rect readRect(const byte *p) {
	return { READ_BE_INT16(p + 0), READ_BE_INT16(p + 2), READ_BE_INT16(p + 4), READ_BE_INT16(p + 6) };
}

Rect pictureRect(const byte *picture) {
	return { QuonEngine::pictureShort(picture, QuonEngine::kPictureX), QuonEngine::pictureShort(picture, QuonEngine::kPictureY),
	         QuonEngine::pictureWord(picture, QuonEngine::kPictureWidth), QuonEngine::pictureWord(picture, QuonEngine::kPictureHeight) };
}

// Moves the left and top edges of r in to those of window and cuts it at the far edges; sizes
// never drop below 0.
void narrow(Rect &r, const Rect &window) {
	// With r.x 10 and r.w 100 against a window at 30 that is 50 wide, the left cut gives x 30 and
	// w 80, then the far edge cuts w to 50.
	if (r.x < window.x) {
		r.w = MAX<int32>(0, r.w - (window.x - r.x));
		r.x = window.x;
	}
	if (r.y < window.y) {
		r.h = MAX<int32>(0, r.h - (window.y - r.y));
		r.y = window.y;
	}
	r.w = MAX<int32>(0, MIN<int32>(r.w, window.x + window.w - r.x));
	r.h = MAX<int32>(0, MIN<int32>(r.h, window.y + window.h - r.y));
}

// Reads run-length rows, up to the end of their data when it is known (end not null).
struct RowReader {
	// A byte below 0x80 is one pixel. A byte with the top bit set is a run of the colour in its
	// low 7 bits, with the length in the next byte; length 0 fills the rest of the row and ends
	// it. Rows therefore vary in size and can only be found by reading those before them.
	const byte *p, *end;
	bool exhausted() const { return end && p >= end; }
	byte next() { return exhausted() ? 0 : *p++; }
	// Skips to the length-0 run that ends the row.
	void skipRow() {
		while (!exhausted()) {
			byte b = next();
			// The length byte is read only after a run byte, so a plain pixel of colour 0 is not
			// taken for the end of the row.
			if ((b & 0x80) && next() == 0)
				return;
		}
	}
	void skipRows(int32 rows) {
		for (int32 r = 0; r < rows && !exhausted(); r++)
			skipRow();
	}
};

// Writes pixels through the colour map and the transparency rule of a source picture.
struct PixelWriter {
	// Transparency is tested on the source colour, before mapping. With mask 0x0F and xorValue
	// 0x10, colour 0x23 is written as 0x13, while colour 0 is left out of a transparent picture
	// although it would map to 0x10.
	bool mapped, transparent;
	byte mask, xorValue;
	void put(byte *out, byte colour) const {
		if (transparent && colour == 0)
			return;
		*out = mapped ? (byte)((colour & mask) ^ xorValue) : colour;
	}
	void fill(byte *out, byte colour, int32 count) const {
		for (int32 i = 0; i < count; i++)
			put(out + i, colour);
	}
};

} // End of anonymous namespace

// This and the five functions below have the form setUpViewPort() takes as hooks, and pass the
// view port on to the engine in g_engine.
void QuonEngine::setUpNoSaveBackCb(byte *viewPort) {
	g_engine->setUpNoSaveBack(viewPort);
}
void QuonEngine::setUpSaveRectCb(byte *viewPort) {
	g_engine->setUpSaveRect(viewPort);
}
void QuonEngine::setUpFillRectCb(byte *viewPort) {
	g_engine->setUpFillRect(viewPort);
}
void QuonEngine::restoreNoSaveBackCb(byte *viewPort) {
	g_engine->restoreNoSaveBack(viewPort);
}
void QuonEngine::restoreSaveRectCb(byte *viewPort) {
	g_engine->restoreSaveRect(viewPort);
}
void QuonEngine::restoreFillRectCb(byte *viewPort) {
	g_engine->restoreFillRect(viewPort);
}

// Each fault is told once for the same record, destination and format. The format is compared by
// its address and the arguments are not compared, so a second bad position in the same picture
// stays quiet.
void QuonEngine::displayFault(const byte *record, const byte *destination, const char *format, ...) {
	for (const ToldDisplayFault &t : _toldDisplayFaults) {
		if (t.record == record && t.destination == destination && t.what == format)
			return;
	}
	_toldDisplayFaults.push_back(ToldDisplayFault{ record, destination, format });
	va_list va;
	va_start(va, format);
	const Common::String message = Common::String::vformat(format, va);
	va_end(va);
	// The warning names the library that holds the record, or failing that the destination; if
	// neither lies in a loaded member it is a plain warning.
	const QUONLib *holder = nullptr;
	if (!loadedMemberAt(record, &holder) && destination)
		loadedMemberAt(destination, &holder);
	if (holder)
		Common::fileWarning(libName(holder), "%s", message.c_str());
	else
		warning("%s", message.c_str());
}

const byte *QuonEngine::pictureDataEnd(const byte *pixels) const {
	// Pixels inside a loaded member end with it; of others the end is not known.
	uint32 left = 0;
	return inLoadedMember(pixels, left) ? pixels + left : nullptr;
}

uint32 QuonEngine::heldPixelBytes(const byte *picture, const byte *pixels) const {
	// The product is formed in 64 bits and capped at 0x7FFFFFFF, as two 16-bit sizes can exceed
	// 32-bit signed range and callers cast the result to int32.
	const uint64 size = (uint64)pictureWord(picture, kPictureWidth) * pictureWord(picture, kPictureHeight);
	uint32 bytes = (uint32)MIN<uint64>(size, 0x7FFFFFFF);
	// A picture sharing the pixels of one in a member, or whose run-length rows are read as a
	// bitmap, has only those the member holds.
	uint32 held = 0;
	if (inLoadedMember(pixels, held))
		bytes = MIN(bytes, held);
	return bytes;
}

// Lets callers pass a view port or a plain picture alike: a view port stands for the page now
// being drawn. The result is null when the header cannot be read, so it has to be checked.
byte *QuonEngine::currentPage(byte *p) const {
	byte *page = isViewPort(p) ? getResolvedPtr(p, kVpPage) : p;
	return readable(page, kPictureHeaderSize) ? page : nullptr;
}

// Draws source at (x, y) plus its own position. The order matters: the rectangle is clipped first,
// then recorded for the later restore, and only then are the pixels written, either as a bitmap or
// from run-length rows.
void QuonEngine::drawPic(byte *source, byte *destination, int16 x, int16 y) {
	byte *src = currentPage(source), *dst = currentPage(destination);
	if (!src || !dst) {
		displayFault(source, destination, "QuonEngine::drawPic(): The picture or the view port has no page");
		return;
	}
	const byte *srcPixels = getResolvedPtr(src, kPicturePixels);
	byte *dstPixels = getResolvedPtr(dst, kPicturePixels);
	if (!srcPixels || !dstPixels) {
		displayFault(src, dst, "QuonEngine::drawPic(): The picture has no pixels");
		return;
	}
	const uint16 flags = pictureWord(src, 0);
	const Rect s = pictureRect(src), d = pictureRect(dst);
	// From here on positions are relative to the destination's top left pixel: x 10 with a source
	// position of 5 and a destination position of 3 gives px 12.
	int32 px = x + s.x - d.x, py = y + s.y - d.y, w = s.w, h = s.h;
	// A mask of 255 turns mapping off altogether, and the XOR value is then not applied either.
	PixelWriter writer = { src[3] != 255, (flags & kPicTransparent) != 0, src[3], src[4] };

	int32 skipX = 0, skipY = 0;
	bool clipped = false;
	// Without kPicClip neither _clipRect nor the view port's rectangle has any effect, and a
	// picture that leaves the destination's pixels is stopped by destRow().
	if (flags & kPicClip) {
		Rect window = { 0, 0, d.w, d.h };
		// _clipRect goes before the view port's own rectangle, and the size of the page serves
		// only when there is neither. Both rectangles share the page's coordinates, so its
		// position is taken off.
		if (_clipRect || isViewPort(destination)) {
			window = readRect(_clipRect ? _clipRect : destination + kVpClip);
			window.x -= d.x;
			window.y -= d.y;
		}
		// With px -5, a window starting at 0 and w 20, 5 source columns are skipped, 15 remain and
		// drawing starts at column 0.
		if (px < window.x) {
			skipX = window.x - px;
			w -= skipX;
			px = window.x;
			clipped = true;
		}
		if (py < window.y) {
			skipY = window.y - py;
			h -= skipY;
			py = window.y;
			clipped = true;
		}
		if (px + w > window.x + window.w) {
			w = window.x + window.w - px;
			clipped = true;
		}
		// Rows cut at the bottom do not set clipped: the reader simply stops early, so the plain
		// run-length loop still fits.
		if (py + h > window.y + window.h)
			h = window.y + window.h - py;
		if (w < 1 || h < 1)
			return;
	}

	// The rectangle is recorded after clipping and in page coordinates again, so that it can serve
	// as _clipRect when restoreBack() redraws the background.
	if (!(flags & kPicNoSaveRect) && _recordRects && isViewPort(destination)) {
		byte rect[8];
		putShort(rect, 0, px + d.x);
		putShort(rect, 2, py + d.y);
		putShort(rect, 4, w);
		putShort(rect, 6, h);
		uint16 page = READ_BE_UINT16(destination + kVpCurrentPage);
		AddRectHook hook = getViewPortAddHook(destination, kVpAddHook);
		// A hook of the view port takes the place of the built-in list, which is then not touched.
		if (hook) {
			hook(destination, page, rect);
		} else if (page >= kMaxPages) {
			displayFault(src, destination, "QuonEngine::drawPic(): The save rectangle list of page %u is full or missing", page);
		} else {
			int16 count = READ_BE_INT16(destination + kVpSaveCounts + 2 * page);
			// A count of -1 means the whole page will be restored, so single rectangles need no
			// recording.
			if (count != -1) {
				byte *list = getResolvedPtr(destination, kVpSaveLists + 4 * page);
				// The list takes 32 rectangles of 8 bytes. The 33rd does not fit; the count then
				// becomes -1 and the whole page is restored instead of losing a rectangle.
				if (!list || count < 0 || count >= kMaxSaveRects || !readable(list, 8 * (uint32)(count + 1))) {
					displayFault(src, destination, "QuonEngine::drawPic(): The save rectangle list of page %u is full or missing",
					             page);
					putShort(destination, kVpSaveCounts + 2 * page, -1);
				} else {
					memcpy(list + 8 * count, rect, 8);
					putShort(destination, kVpSaveCounts + 2 * page, count + 1);
				}
			}
		}
	}

	const int32 destSize = (int32)heldPixelBytes(dst, dstPixels);
	// The destination row r starts here, or null (with the warning) when it leaves the picture.
	auto destRow = [&](int32 r) -> byte * {
		// The test uses the clipped width w and the bytes really held, so a row may end exactly at
		// destSize. For a page 384 wide, px 10 and py 2 put row 0 at offset 778.
		int32 offset = (py + r) * d.w + px;
		if (offset < 0 || offset + w > destSize) {
			displayFault(src, dst, "QuonEngine::drawPic(): The picture is drawn outside of its destination");
			return nullptr;
		}
		return dstPixels + offset;
	};

	// A source kept in the destination's own pixels (a held picture of an animation lies in the
	// page it is drawn into at the end) would be overwritten while it is read: it is read from a
	// copy, which ends where the destination's pixels do when its own end is not known.
	const byte *srcEnd = pictureDataEnd(srcPixels);
	const byte *dstEnd = dstPixels + destSize;
	Common::Array<byte> copy;
	if (srcPixels < dstEnd && (srcPixels >= dstPixels || (srcEnd && srcEnd > dstPixels))) {
		const byte *end = srcEnd ? srcEnd : dstEnd;
		// A bitmap needs just width times height bytes, so no more than that is copied; the length
		// of run-length data is not known beforehand and everything up to the end is taken.
		if (!(flags & kPicRunLength) && (uint64)s.w * s.h < (uint64)(end - srcPixels))
			end = srcPixels + (uint32)s.w * s.h;
		if (end <= srcPixels || (!(flags & kPicRunLength) && (uint64)(end - srcPixels) < (uint64)s.w * s.h)) {
			displayFault(src, dst, "QuonEngine::drawPic(): The picture runs past the end of its pixels");
			return;
		}
		copy.resize(end - srcPixels);
		memcpy(copy.data(), srcPixels, copy.size());
		srcPixels = copy.data();
		srcEnd = srcPixels + copy.size();
	}

	if (!(flags & kPicRunLength)) {
		if (h < 1) {
			displayFault(src, dst, "QuonEngine::drawPic(): The picture has no rows");
			return;
		}
		for (int32 r = 0; r < h; r++) {
			byte *out = destRow(r);
			if (!out)
				return;
			// Rows past the member the pixels lie in are not drawn.
			const int64 from = (int64)(skipY + r) * s.w + skipX;
			// from counts whole source rows, including the columns cut away: with s.w 20, skipY 2
			// and skipX 5 the first row starts at byte 45.
			if (srcEnd && from + w > srcEnd - srcPixels) {
				displayFault(src, dst, "QuonEngine::drawPic(): The picture runs past the end of its pixels");
				return;
			}
			const byte *in = srcPixels + from;
			// Rows that need neither mapping nor transparency are copied in one go; the others go
			// through the writer pixel by pixel.
			if (!writer.mapped && !writer.transparent)
				memcpy(out, in, w);
			else
				for (int32 i = 0; i < w; i++)
					writer.put(out + i, in[i]);
		}
		return;
	}

	RowReader in = { srcPixels, srcEnd };
	// Nothing was cut at the left, top or right, so each row has to fit w exactly; a pixel or run
	// beyond it is reported and ends the drawing.
	if (!clipped) {
		for (int32 r = 0; r < h && !in.exhausted(); r++) {
			byte *out = destRow(r);
			if (!out)
				return;
			for (int32 col = 0;;) {
				if (in.exhausted())
					return;
				byte b = in.next();
				if (!(b & 0x80)) {
					if (col >= w) {
						displayFault(src, dst, "QuonEngine::drawPic(): The row has more pixels than the picture width");
						return;
					}
					writer.put(out + col++, b);
					continue;
				}
				// The bytes 0x85 0x03 are three pixels of colour 5, and 0x85 0x00 fills what is
				// left of the row with it.
				byte n = in.next(), colour = b & 0x7F;
				if (n == 0) {
					writer.fill(out + col, colour, w - col);
					break;
				}
				if (n > w - col) {
					displayFault(src, dst, "QuonEngine::drawPic(): The run is longer than the rest of the row");
					return;
				}
				writer.fill(out + col, colour, n);
				col += n;
			}
		}
		return;
	}

	// The rows above the window are read through rather than jumped over, because their lengths
	// are not stored.
	in.skipRows(skipY);
	for (int32 r = 0; r < h && !in.exhausted(); r++) {
		byte *out = destRow(r);
		if (!out)
			return;
		// The part of a run that reaches from the cut columns into the visible ones.
		int32 carried = 0;
		byte carriedColour = 0;
		bool rowDone = false;
		// Uses up the cut columns without drawing. With 5 columns to skip, a run of 8 covers them
		// all and leaves 3 pixels in carried for the start of the visible part.
		for (int32 left = skipX; left > 0 && !in.exhausted();) {
			byte b = in.next();
			if (!(b & 0x80)) {
				left--;
				continue;
			}
			byte n = in.next();
			if (n == 0) {
				// A run to the end of the row that starts in the cut columns covers every visible
				// column, and its two bytes also end the row.
				writer.fill(out, b & 0x7F, w);
				rowDone = true;
				break;
			}
			if (n <= left) {
				left -= n;
			} else {
				carried = n - left;
				carriedColour = b & 0x7F;
				left = 0;
			}
		}
		if (rowDone)
			continue;
		// The carried part may be wider than the window, so it is cut to w.
		int32 col = MIN(carried, w);
		writer.fill(out, carriedColour, col);
		while (col < w && !in.exhausted()) {
			byte b = in.next();
			if (!(b & 0x80)) {
				writer.put(out + col++, b);
				continue;
			}
			byte n = in.next();
			int32 count = n == 0 ? w - col : MIN<int32>(n, w - col);
			writer.fill(out + col, b & 0x7F, count);
			col += count;
			if (n == 0) {
				rowDone = true;
				break;
			}
		}
		// The row ended at the right edge of the window, but its closing run has not been read
		// yet. Without skipping to it the next row would start in the middle of this one.
		if (!rowDone)
			in.skipRow();
	}
}

// Fills the whole picture or the current page of a view port, with no regard to clip rectangles,
// colour mapping or the save rectangle lists.
void QuonEngine::fillPic(byte *picture, byte colour) {
	byte *page = currentPage(picture);
	byte *pixels = page ? getResolvedPtr(page, kPicturePixels) : nullptr;
	if (!pixels) {
		displayFault(page ? page : picture, nullptr, "QuonEngine::fillPic(): The picture has no pixels");
		return;
	}
	const Rect r = pictureRect(page);
	uint32 held = 0;
	const bool inMember = inLoadedMember(pixels, held);
	if (pictureWord(page, 0) & kPicRunLength) {
		if (r.h == 0) {
			displayFault(page, nullptr, "QuonEngine::fillPic(): The picture has no rows");
			return;
		}
		// A row filled is a run of two bytes.
		int32 rows = r.h;
		// Two bytes per row are needed: 100 rows take 200 bytes, and if the member holds only 150
		// the first 75 rows are filled.
		if (inMember && held / 2 < (uint32)rows) {
			displayFault(page, nullptr, "QuonEngine::fillPic(): The picture's pixels end before its rows do");
			rows = (int32)(held / 2);
		}
		for (int32 row = 0; row < rows; row++) {
			pixels[2 * row] = colour | 0x80;
			pixels[2 * row + 1] = 0;
		}
		return;
	}
	const uint32 bytes = heldPixelBytes(page, pixels);
	if (r.w * r.h == 0 || bytes == 0) {
		displayFault(page, nullptr, "QuonEngine::fillPic(): The picture is empty");
		return;
	}
	// A picture with too few pixels is reported but still filled as far as they go.
	if (bytes < (uint64)r.w * r.h)
		displayFault(page, nullptr, "QuonEngine::fillPic(): The picture's pixels end before its rows do");
	memset(pixels, colour, bytes);
}

// The result depends on the kind of picture: a bitmap gives the plain colour, or 0 when nothing
// can be read, while a run-length picture gives the colour with 0xFF in the high byte, or 0xFFFF
// outside of it.
uint16 QuonEngine::readPix(byte *picture, int16 x, int16 y) {
	byte *page = currentPage(picture);
	const byte *pixels = page ? getResolvedPtr(page, kPicturePixels) : nullptr;
	if (!pixels)
		return 0;
	const Rect r = pictureRect(page);
	int32 dx = x - r.x, dy = y - r.y;
	if (!(pictureWord(page, 0) & kPicRunLength)) {
		int32 index = dy * r.w + dx;
		if (index < 0 || index >= (int32)heldPixelBytes(page, pixels)) {
			displayFault(page, nullptr, "QuonEngine::readPix(): The position (%d, %d) is outside of the picture", x, y);
			return 0;
		}
		return pixels[index];
	}
	// Rows at or below the picture's height are outside it: the walk stops at its last row.
	if (dx < 0 || dy < 0 || dy >= r.h)
		return 0xFFFF;
	RowReader in = { pixels, pictureDataEnd(pixels) };
	in.skipRows(dy);
	// col is the column of the next pixel. For dx 6 and the bytes 03 85 04 87 00, the pixel moves
	// col to 1, the run of 4 to 5, and the closing run answers with 0xFF07.
	for (int32 col = 0; !in.exhausted();) {
		byte b = in.next();
		if (!(b & 0x80)) {
			if (col == dx)
				return 0xFF00 | b;
			col++;
			continue;
		}
		byte n = in.next();
		if (n == 0 || dx < col + n)
			return 0xFF00 | (b & 0x7F);
		col += n;
	}
	return 0xFFFF;
}

// Cuts rect, held as x, y, width and height, in place. When nothing is left it returns false and
// rect keeps its old values. A 50 by 50 box at (10, 10) in a 40 by 40 window at (0, 0) becomes 30
// by 30.
bool QuonEngine::clipRectCDi(byte *picture, int16 *rect) {
	Rect window;
	if (_clipRect || isViewPort(picture))
		window = readRect(_clipRect ? _clipRect : picture + kVpClip);
	else
		window = pictureRect(picture);
	int32 x1 = MAX<int32>(rect[0], window.x), y1 = MAX<int32>(rect[1], window.y);
	int32 x2 = MIN<int32>(rect[0] + rect[2], window.x + window.w);
	int32 y2 = MIN<int32>(rect[1] + rect[3], window.y + window.h);
	if (x2 <= x1 || y2 <= y1)
		return false;
	rect[0] = (int16)x1;
	rect[1] = (int16)y1;
	rect[2] = (int16)(x2 - x1);
	rect[3] = (int16)(y2 - y1);
	return true;
}

// Fills a box at _drawInfo.x and y with _drawInfo.color after clipping. The box is widened to
// whole groups of 4 bytes, so up to 3 pixels on either side of it are filled too.
void QuonEngine::quickBox(byte *picture, int16 width, int16 height) {
	int16 box[4] = { _drawInfo.x, _drawInfo.y, width, height };
	if (!clipRectCDi(picture, box))
		return;
	byte *page = currentPage(picture);
	byte *pixels = page ? getResolvedPtr(page, kPicturePixels) : nullptr;
	if (!pixels)
		return;
	const Rect r = pictureRect(page);
	int32 offset = (box[1] - r.y) * r.w + (box[0] - r.x);
	int32 w = box[2];
	// With offset 10 and width 5, misalign is 2, the start moves to 8 and the width grows to 7,
	// then 8: bytes 8 to 15 cover the wanted 10 to 14.
	int32 misalign = offset & 3;
	offset -= misalign;
	w += misalign;
	// kPlaneLine is a multiple of 4, so a width that passes here cannot exceed it when rounded up
	// below.
	if (w > kPlaneLine) {
		displayFault(page, nullptr, "QuonEngine::quickBox(): The box is wider than a plane line");
		return;
	}
	w = (w + 3) & ~3;
	const int32 size = (int32)heldPixelBytes(page, pixels);
	for (int32 row = 0; row < box[3]; row++) {
		int32 start = offset + row * r.w;
		if (start < 0 || start + w > size) {
			displayFault(page, nullptr, "QuonEngine::quickBox(): The box is outside of the picture");
			return;
		}
		memset(pixels + start, (byte)_drawInfo.color, w);
	}
}

// Redraws the background inside each rectangle, or everywhere for count 0xFFFF. back needs
// kPicClip set, which setUpPage() does, or each call would draw all of it. _clipRect is left
// changed, so the caller has to save it, as waitFlip() does.
void QuonEngine::restoreBack(byte *rects, uint16 count, byte *back, byte *page) {
	int16 recording = _recordRects;
	// Recording is off meanwhile, so that the restored areas are not themselves added to a save
	// list.
	_recordRects = 0;
	if (count == 0xFFFF) {
		_clipRect = nullptr;
		drawPic(back, page, 0, 0);
	} else if (rects) {
		for (int32 i = count - 1; i >= 0; i--) {
			_clipRect = rects + 8 * i;
			drawPic(back, page, 0, 0);
		}
	}
	_recordRects = recording;
}

// The counterpart of restoreBack() for a plain colour. _drawInfo.color is put back at the end, but
// _drawInfo.x and y keep the last box's position.
void QuonEngine::replaceBack(byte *rects, uint16 count, uint16 colour, byte *page) {
	int16 saved = _drawInfo.color;
	_drawInfo.color = (int16)colour;
	if (count == 0xFFFF) {
		_drawInfo.x = _drawInfo.y = 0;
		byte *p = currentPage(page);
		if (p)
			quickBox(page, pictureShort(p, kPictureWidth), pictureShort(p, kPictureHeight));
	} else if (rects) {
		for (int32 i = count - 1; i >= 0; i--) {
			const Rect r = readRect(rects + 8 * i);
			_drawInfo.x = (int16)r.x;
			_drawInfo.y = (int16)r.y;
			quickBox(page, (int16)r.w, (int16)r.h);
		}
	}
	_drawInfo.color = saved;
}

void QuonEngine::setUpViewPort(byte *viewPort, byte *back, const byte *clip, ViewPortHook setUpHook,
                               AddRectHook addHook, ViewPortHook restoreHook) {
	const byte *page = getResolvedPtr(viewPort, kVpPage);
	if (!readable(page, kPictureHeaderSize)) {
		displayFault(viewPort, nullptr, "QuonEngine::setUpViewPort(): The view port has no page");
		return;
	}
	if (back && !readable(back, kPictureHeaderSize))
		back = nullptr;
	// The visible window starts as the view port's area moved by the position of its page, and is
	// then narrowed by the background and by the caller's rectangle, where given.
	Rect window = { READ_BE_INT16(viewPort + kVpX) + pictureShort(page, kPictureX), READ_BE_INT16(viewPort + kVpY) + pictureShort(page, kPictureY),
	                READ_BE_UINT16(viewPort + kVpWidth), READ_BE_UINT16(viewPort + kVpHeight) };
	if (back)
		narrow(window, pictureRect(back));
	if (clip)
		narrow(window, readRect(clip));
	setResolvedPtr(viewPort, kVpBack, back);
	putShort(viewPort, kVpCleared, 0);
	putShort(viewPort, kVpClip, window.x);
	putShort(viewPort, kVpClip + 2, window.y);
	putShort(viewPort, kVpClip + 4, window.w);
	putShort(viewPort, kVpClip + 6, window.h);
	setViewPortHook(viewPort, kVpSetUpHook, setUpHook);
	setViewPortAddHook(viewPort, kVpAddHook, addHook);
	setViewPortHook(viewPort, kVpRestoreHook, restoreHook);
	// The hook runs last because it reads the background and the clip rectangle stored above.
	if (setUpHook)
		setUpHook(viewPort);
}

void QuonEngine::setUpPage(byte *viewPort, bool fill) {
	byte *page = getResolvedPtr(viewPort, kVpPage);
	byte *back = getResolvedPtr(viewPort, kVpBack);
	if (back && page) {
		// drawPic() heeds a clip rectangle only for pictures with this flag, and the later
		// restores rely on it as well.
		setPictureWord(back, 0, pictureWord(back, 0) | kPicClip);
		const byte *saved = _clipRect;
		_clipRect = viewPort + kVpClip;
		drawPic(back, page, 0, 0);
		_clipRect = saved;
	} else if (fill && page) {
		replaceBack(nullptr, 0xFFFF, READ_BE_UINT16(viewPort + kVpFillColour), page);
	}
	uint16 current = READ_BE_UINT16(viewPort + kVpCurrentPage);
	// Only the current page has just been prepared. The others get -1, so that they are restored
	// as a whole when their turn comes: with page 0 current the counts become 0, -1 and -1.
	for (int p = 0; p < kMaxPages; p++)
		putShort(viewPort, kVpSaveCounts + 2 * p, p == current ? 0 : -1);
}

void QuonEngine::setUpNoSaveBack(byte *viewPort) {
	setUpPage(viewPort, false);
}

// The setup is the same as for setUpNoSaveBack(); the two modes differ in what their restore
// functions do.
void QuonEngine::setUpSaveRect(byte *viewPort) {
	setUpPage(viewPort, false);
}

void QuonEngine::setUpFillRect(byte *viewPort) {
	setUpPage(viewPort, true);
}

// Leaves the page as it was drawn. waitFlip() still clears the save count and the restore flag
// after this hook.
void QuonEngine::restoreNoSaveBack(byte *viewPort) {
	(void)viewPort;
}

void QuonEngine::restoreSaveRect(byte *viewPort) {
	byte *back = getResolvedPtr(viewPort, kVpBack);
	uint16 current = READ_BE_UINT16(viewPort + kVpCurrentPage);
	if (!back || current >= kMaxPages)
		return;
	// The count is read unsigned, so a stored -1 arrives as 0xFFFF and restores the whole page.
	restoreBack(getResolvedPtr(viewPort, kVpSaveLists + 4 * current), READ_BE_UINT16(viewPort + kVpSaveCounts + 2 * current),
	            back, getResolvedPtr(viewPort, kVpPage));
}

void QuonEngine::restoreFillRect(byte *viewPort) {
	byte *back = getResolvedPtr(viewPort, kVpBack);
	uint16 current = READ_BE_UINT16(viewPort + kVpCurrentPage);
	if (current >= kMaxPages)
		return;
	uint16 count = READ_BE_UINT16(viewPort + kVpSaveCounts + 2 * current);
	byte *page = getResolvedPtr(viewPort, kVpPage);
	// A background is used only when the whole page is due; single rectangles are filled with the
	// colour even if there is one.
	if (count == 0xFFFF && back)
		restoreBack(nullptr, count, back, page);
	else
		replaceBack(getResolvedPtr(viewPort, kVpSaveLists + 4 * current), count, READ_BE_UINT16(viewPort + kVpFillColour), page);
}

namespace {

// Index of a hook in its registry, appended when absent, as a slot value.
template<typename Hook>
uint32 registerHook(Common::Array<Hook> &registry, Hook hook) {
	// A slot has 4 bytes, too few for a pointer on 64-bit systems, so it holds an index. The top
	// bit tells index 0, stored as 0x80000000, from an empty slot, stored as 0.
	if (!hook)
		return 0;
	uint index = 0;
	while (index < registry.size() && registry[index] != hook)
		index++;
	if (index == registry.size())
		registry.push_back(hook);
	return 0x80000000 | index;
}

template<typename Hook>
Hook lookUpHook(const Common::Array<Hook> &registry, uint32 slot, bool *bad) {
	*bad = false;
	if (slot == 0)
		return nullptr;
	// The range test keeps a slot with other data in it from being called as a function.
	if ((slot & 0x80000000) && (slot & 0x7FFFFFFF) < registry.size())
		return registry[slot & 0x7FFFFFFF];
	*bad = true;
	return nullptr;
}

} // End of anonymous namespace

void QuonEngine::setViewPortHook(byte *viewPort, int offset, ViewPortHook hook) {
	// Hook slots are written and read in native byte order, unlike the big-endian fields around
	// them.
	WRITE_UINT32(viewPort + offset, registerHook(_viewPortHooks, hook));
}

void QuonEngine::setViewPortAddHook(byte *viewPort, int offset, AddRectHook hook) {
	WRITE_UINT32(viewPort + offset, registerHook(_addRectHooks, hook));
}

QuonEngine::ViewPortHook QuonEngine::getViewPortHook(byte *viewPort, int offset) {
	bool bad;
	ViewPortHook hook = lookUpHook(_viewPortHooks, READ_UINT32(viewPort + offset), &bad);
	if (bad)
		displayFault(viewPort, nullptr,
		             "QuonEngine::getViewPortHook(): The hook slot at offset 0x%X does not hold a registered hook", offset);
	return hook;
}

QuonEngine::AddRectHook QuonEngine::getViewPortAddHook(byte *viewPort, int offset) {
	bool bad;
	AddRectHook hook = lookUpHook(_addRectHooks, READ_UINT32(viewPort + offset), &bad);
	if (bad)
		displayFault(viewPort, nullptr,
		             "QuonEngine::getViewPortAddHook(): The hook slot at offset 0x%X does not hold a registered hook", offset);
	return hook;
}

void QuonEngine::setFlip(byte *viewPort) {
	if (!viewPort)
		return;
	putShort(viewPort, kVpFlags, READ_BE_UINT16(viewPort) | kVpFlip);
}

// Handles start at offset 8, so entry 3 lies at 20. Null stands for an entry past the count or
// without a readable record, and callers skip it.
byte *QuonEngine::viewPortAt(int i) const {
	if (!readable(_viewPortList, 2) || i >= MIN<int>(READ_BE_UINT16(_viewPortList), kMaxViewPorts))
		return nullptr;
	// A view port record ends with its restore hook.
	byte *vp = getResolvedPtr(_viewPortList, 8 + 4 * i);
	return readable(vp, kVpRestoreHook + 4) ? vp : nullptr;
}

// The page just drawn becomes the displayed one and the next becomes current: with 2 pages and
// page 1 current, page 1 is displayed and page 0 is drawn next.
void QuonEngine::advancePage(byte *viewPort) {
	// A page count of 0 is taken as 1, rather than divide by it.
	uint16 pages = MAX<uint16>(1, READ_BE_UINT16(viewPort + kVpPageCount));
	uint16 current = READ_BE_UINT16(viewPort + kVpCurrentPage);
	putShort(viewPort, kVpDisplayedPage, current);
	current = (uint16)((current + 1) % pages);
	putShort(viewPort, kVpCurrentPage, current);
	// The handle is copied, so flipping adds no entries to the handle table.
	WRITE_UINT32(viewPort + kVpPage, current < kMaxPages ? READ_UINT32(viewPort + kVpPages + 4 * current) : 0);
}

void QuonEngine::writeStartInstruction(byte *viewPort) {
	int plane = (READ_BE_UINT16(viewPort) & kVpPlaneB) ? 1 : 0;
	_cdiCompositor->dcWrli(_videoPath, _hiddenLct[plane], READ_BE_INT16(viewPort + kVpY) * 2, 0, READ_BE_UINT32(viewPort + kVpStart));
}

uint32 QuonEngine::displayedStart(byte *viewPort) const {
	uint16 displayed = READ_BE_UINT16(viewPort + kVpDisplayedPage);
	const byte *page = displayed < kMaxPages ? getResolvedPtr(viewPort, kVpPages + 4 * displayed) : nullptr;
	const byte *pixels = page ? getResolvedPtr(page, kPicturePixels) : nullptr;
	return kStartInstruction | (pixels ? _cdiCompositor->busAddress(pixels) : 0);
}

// Finishes the drawn pages: the cursor is drawn in, view ports marked by setFlip() change pages,
// and setLCT() is given the planes concerned. Call waitFlip() before drawing again, as it cleans
// the new current page.
void QuonEngine::flipPage() {
	// An earlier flip has to be over before the hidden tables are written again.
	while (_flipPending && !shouldQuit())
		pumpSignals();

	if (_cursorMode == 2 && _cursorViewPort && (READ_BE_UINT16(_cursorViewPort) & kVpFlip)) {
		uint16 current = READ_BE_UINT16(_cursorViewPort + kVpCurrentPage);
		byte *save = current < kMaxPages ? _cursorSave[current] : nullptr;
		if (!_cursorVisible) {
			if (current < kMaxPages)
				_cursorSavedX[current] = kNoSavedCursor;
		} else if (save) {
			int16 recording = _recordRects;
			_recordRects = 0;
			// The save picture takes over the cursor's position and size, so drawing the view port
			// at the negated cursor position keeps just the pixels the cursor will cover.
			for (int field = kPictureX; field <= kPictureHeight; field += 2)
				setPictureWord(save, field, pictureWord(_cursorPicture, field));
			drawPic(_cursorViewPort, save, (int16)-_cursorX, (int16)-_cursorY);
			_cursorSavedX[current] = _cursorX;
			_cursorSavedY[current] = _cursorY;
			drawPic(_cursorPicture, _cursorViewPort, _cursorX, _cursorY);
			_recordRects = recording;
		}
	}

	int16 lctBits = 0;
	bool flipped = false;
	for (int i = 0; i < kMaxViewPorts; i++) {
		byte *vp = viewPortAt(i);
		if (!vp)
			continue;
		uint16 flags = READ_BE_UINT16(vp);
		int16 planeBit = (flags & kVpPlaneB) ? 2 : 1;
		if (!(flags & kVpFlipped)) {
			if (flags & kVpSwapLct) {
				lctBits |= planeBit;
				flags &= ~kVpSwapLct;
			}
		} else if (!(flags & kVpShown)) {
			// A view port that is not shown moves on only if one earlier in the list has flipped
			// in this call, so the order of the list counts.
			if (flipped) {
				advancePage(vp);
				flags = (flags & ~kVpFlip) | kVpRestore;
			}
		} else if (!(flags & kVpFlip)) {
			// With no new flip asked for, the start set by the last flip is written once more and
			// the flag cleared, so this happens once per flip.
			if (flags & kVpOldStart) {
				writeStartInstruction(vp);
				flags = (flags & ~kVpOldStart) | kVpRestore;
				flipped = true;
			}
		} else {
			lctBits |= planeBit;
			advancePage(vp);
			// advancePage() has to come first, since displayedStart() reads the displayed page it
			// sets.
			WRITE_BE_UINT32(vp + kVpStart, displayedStart(vp));
			flags = (flags & ~(kVpFlip | kVpRestore)) | kVpOldStart | kVpRestore;
			writeStartInstruction(vp);
			flipped = true;
		}
		putShort(vp, kVpFlags, flags);
	}

	// A deferred flip only notes its planes; waitFlip() goes on waiting until _deferredLct is 0
	// again.
	if (_deferNextFlip) {
		_deferredLct = (byte)lctBits;
		_deferNextFlip = 0;
	} else {
		setLCT(lctBits);
		if (_fadeState & 1)
			_fadeState &= ~2;
	}
}

void QuonEngine::waitFlip() {
	bool waited = false;
	while ((_flipPending || _deferredLct != 0) && !shouldQuit()) {
		if (waited)
			quietHeartbeat();
		else
			pumpSignals();
		waited = true;
	}

	// The pixels under the cursor go back before the restore hooks run. kNoSavedCursor then marks
	// them as used, so they are not drawn a second time.
	if (_cursorViewPort && (READ_BE_UINT16(_cursorViewPort) & kVpRestore)) {
		uint16 current = READ_BE_UINT16(_cursorViewPort + kVpCurrentPage);
		if (current < kMaxPages && _cursorSavedX[current] > kNoSavedCursor && _cursorSave[current]) {
			int16 recording = _recordRects;
			_recordRects = 0;
			drawPic(_cursorSave[current], _cursorViewPort, _cursorSavedX[current], _cursorSavedY[current]);
			_recordRects = recording;
			_cursorSavedX[current] = kNoSavedCursor;
		}
	}

	if (!_recordRects)
		return;
	for (int i = 0; i < kMaxViewPorts; i++) {
		byte *vp = viewPortAt(i);
		if (!vp || !(READ_BE_UINT16(vp) & kVpRestore))
			continue;
		// The hooks draw within the view port's rectangle. The old one is kept here because
		// restoreBack() changes _clipRect.
		const byte *saved = _clipRect;
		_clipRect = vp + kVpClip;
		ViewPortHook hook = getViewPortHook(vp, kVpRestoreHook);
		if (hook)
			hook(vp);
		uint16 current = READ_BE_UINT16(vp + kVpCurrentPage);
		// The page is clean now, so its list starts empty; this also ends a -1 and lets rectangles
		// be recorded again.
		if (current < kMaxPages)
			putShort(vp, kVpSaveCounts + 2 * current, 0);
		putShort(vp, kVpFlags, READ_BE_UINT16(vp) & ~kVpRestore);
		_clipRect = saved;
	}
}

void QuonEngine::initVPGroup() {
	if (!_viewPortList)
		return;
	// The group's record ends with the 16 instructions of its second field table.
	if (!readable(_viewPortList, kGroupFctB + 16 * 4))
		return;
	CdiCompositor &c = *_cdiCompositor;
	for (int i = 0; i < kMaxViewPorts; i++) {
		byte *vp = viewPortAt(i);
		if (!vp || !(READ_BE_UINT16(vp) & kVpShown))
			continue;
		WRITE_BE_UINT32(vp + kVpStart, displayedStart(vp));
		int plane = (READ_BE_UINT16(vp) & kVpPlaneB) ? 1 : 0;
		// Both tables of the plane get the start address, so the picture is right whichever of
		// them is displayed.
		for (int l = 0; l < 2; l++)
			c.dcPwrlct(_videoPath, _displayLct[plane][l], READ_BE_INT16(vp + kVpY), 0, 1, 8, vp + kVpStart);
	}
	c.dcWrfct(_videoPath, _fctA, 0, 16, _viewPortList + kGroupFctA);
	c.dcWrfct(_videoPath, _fctB, 0, 16, _viewPortList + kGroupFctB);
	for (int l = 0; l < 2; l++)
		c.dcWrli(_videoPath, _displayLct[0][l], 0, 6, kInterruptInstruction);
	c.dcSsig(_videoPath, _videoSignal, 0);
}

// Header and pixels share one block, with the pixels right behind the header. A width or height
// below 1 gives a block with the header alone.
byte *QuonEngine::allocPic(int16 width, int16 height, int16 flags) {
	uint32 count = width > 0 && height > 0 ? (uint32)width * (uint32)height : 0;
	byte *picture = _xp->allocMem(count + kPictureHeaderSize);
	setPictureWord(picture, 0, (uint16)flags);
	picture[2] = 255;
	// A mask of 255 makes drawPic() copy the colours unmapped.
	picture[3] = 255;
	picture[4] = 0;
	picture[5] = 8;
	setPictureWord(picture, kPictureWidth, (uint16)width);
	setPictureWord(picture, kPictureHeight, (uint16)height);
	setResolvedPtr(picture, kPicturePixels, picture + kPictureHeaderSize);
	return picture;
}

void QuonEngine::freePic(byte *picture) {
	if (!picture)
		return;
	// The size comes from the header and the pointers into the block must be forgotten while it
	// still exists, so this goes before freeMem().
	forgetResolvedPtrs(picture, kPictureHeaderSize + (uint32)pictureWord(picture, kPictureWidth) * pictureWord(picture, kPictureHeight));
	_xp->freeMem(picture);
}

} // End of namespace Quon
