// Recorded pictures and 'PICT' playback of the Toolbox.
//
// A picture is a list of QuickDraw opcodes: version 1 pictures have one-byte opcodes, version 2
// pictures two-byte ones with every opcode's data padded to an even length. Recording writes
// version 2. Playback draws into the current port, the picture's frame mapped onto the target
// rectangle; the port's pen, text settings and clip are left as they were.

#include "graphics/mactoolbox/quickdraw_internal.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"

namespace Graphics {
namespace MacToolbox {

namespace {

// Limit on the pixels of one bit image, tested before the image is allocated: 2048 x 2048 just
// passes.
const int32 kMaxBitsPixels = 4 * 1024 * 1024;

} // End of anonymous namespace

// Reads the opcodes' data, refusing to go past its end.
class Toolbox::PictReader {
public:
	// Keeps a pointer to the data without copying it, so the data must stay unchanged while the
	// reader is in use.
	PictReader(const byte *data, uint32 size, uint32 pos) : _data(data), _size(size), _pos(pos) {}
	bool ok() const { return _ok; }
	bool atEnd() const { return _pos >= _size; }
	uint32 pos() const { return _pos; }
	// The subtraction is unsigned and would wrap to a huge number for a position past the end; the
	// last test rules that case out.
	bool has(uint32 n) const { return _ok && _size - _pos >= n && _pos <= _size; }
	uint32 left() const { return _ok && _pos <= _size ? _size - _pos : 0; }
	// A failed read clears _ok for good, and later reads yield 0 or null. Callers can therefore
	// read several fields in a row and test ok once, before they use them.
	void skip(uint32 n) {
		if (!has(n)) {
			_ok = false;
			_pos = _size;
			return;
		}
		_pos += n;
	}
	byte u8() {
		if (!has(1)) {
			_ok = false;
			return 0;
		}
		return _data[_pos++];
	}
	uint16 u16() {
		if (!has(2)) {
			_ok = false;
			_pos = _size;
			return 0;
		}
		uint16 v = READ_BE_UINT16(_data + _pos);
		_pos += 2;
		return v;
	}
	int16 s16() { return (int16)u16(); }
	uint32 u32() {
		// The high half is read in its own statement, since the order in which the two sides of an
		// expression are evaluated is not fixed.
		uint32 hi = u16();
		return (hi << 16) | u16();
	}
	Common::Point point() { // vertical first
		int16 v = s16();
		int16 h = s16();
		return Common::Point(h, v);
	}
	Common::Rect rect() {
		Common::Rect r;
		r.top = s16();
		r.left = s16();
		r.bottom = s16();
		r.right = s16();
		return r;
	}
	// Returns a pointer into the picture itself, or null when fewer than n bytes are left. A count
	// of 0 still gives a non-null pointer, so an empty string does not look like a failure.
	const byte *bytes(uint32 n) {
		if (!has(n)) {
			_ok = false;
			_pos = _size;
			return nullptr;
		}
		const byte *p = _data + _pos;
		_pos += n;
		return p;
	}
	void align() {
		if (_pos & 1)
			skip(1);
	}

private:
	const byte *_data;
	uint32 _size;
	uint32 _pos;
	bool _ok = true;
};

// Maps the picture's frame onto the target rectangle.
struct Toolbox::FrameMap {
	Common::Rect frame, dst;
	int16 x(int v) const {
		// A frame without width cannot be scaled, so it is only shifted, which also avoids a
		// division by zero.
		if (spanX(frame) <= 0)
			return (int16)(v - frame.left + dst.left);
		// Multiplies before dividing, in 64 bits, to keep precision without overflow. With a frame
		// from 0 to 100 and a target from 50 to 250, 25 becomes 50 + 25 * 200 / 100 = 100.
		return (int16)(dst.left + (int64)(v - frame.left) * spanX(dst) / spanX(frame));
	}
	int16 y(int v) const {
		if (spanY(frame) <= 0)
			return (int16)(v - frame.top + dst.top);
		return (int16)(dst.top + (int64)(v - frame.top) * spanY(dst) / spanY(frame));
	}
	Common::Point point(const Common::Point &p) const { return Common::Point(x(p.x), y(p.y)); }
	// Maps edges and not sizes, so rectangles that share an edge in the picture still share it
	// after scaling.
	Common::Rect rect(const Common::Rect &r) const {
		Common::Rect m;
		m.left = x(r.left);
		m.top = y(r.top);
		m.right = x(r.right);
		m.bottom = y(r.bottom);
		return m;
	}
};

namespace {

// One row of PackBits data into out (exactly out.size() bytes); false when it runs short.
bool unpackBitsRow(const byte *in, uint32 inSize, Common::Array<byte> &out) {
	uint32 i = 0, o = 0;
	while (o < out.size()) {
		if (i >= inSize)
			return false;
		// A count n from 0 to 127 is followed by n + 1 literal bytes; a negative one repeats the
		// next byte 1 - n times, so 0xFE (-2) gives three copies. -128 does nothing.
		const int8 n = (int8)in[i++];
		if (n >= 0) {
			for (int k = 0; k <= n; k++) {
				if (i >= inSize)
					return false;
				// A literal run longer than the row is still read to its end, but the surplus is
				// dropped.
				if (o < out.size())
					out[o++] = in[i];
				i++;
			}
		} else if (n != -128) {
			if (i >= inSize)
				return false;
			const byte v = in[i++];
			for (int k = 0; k < 1 - n && o < out.size(); k++)
				out[o++] = v;
		}
	}
	return true;
}

} // End of anonymous namespace

// --- Recording ---

PicHandle Toolbox::OpenPicture(const Common::Rect &frame) {
	// The caller's handle and _picture share one picture, so the data behind the returned handle
	// grows until ClosePicture.
	_picture = PicHandle(new Picture());
	_picture->picFrame = frame;
	Common::Array<byte> &d = _picture->data;
	// Two bytes for the size, filled in by ClosePicture, then eight for the frame. The version
	// opcode therefore lands at offset 10, where playPicture looks for it.
	d.resize(10);
	writePictRect(d.data() + 2, frame);
	const byte version[2] = { 0x02, 0xFF };
	recordOp(kOpVersion, version, 2);
	byte header[24] = {};
	WRITE_BE_UINT16(header, 0xFFFE);
	WRITE_BE_UINT32(header + 4, 0x00480000);
	WRITE_BE_UINT32(header + 8, 0x00480000);
	writePictRect(header + 12, frame);
	recordOp(kOpHeader, header, sizeof(header));
	return _picture;
}

void Toolbox::ClosePicture() {
	if (!_picture)
		return;
	// Comes before the size is written, so that the size counts the end opcode too.
	recordOp(kOpEndPic, nullptr, 0);
	// The size word keeps the low 16 bits, as in every picture larger than 32 KB.
	WRITE_BE_UINT16(_picture->data.data(), (uint16)_picture->data.size());
	// Ends the recording only; handles held by callers keep the picture alive.
	_picture.reset();
}

// Needs an open picture. One byte of data grows the picture by four: two for the opcode, the byte
// and a zero that keeps the length even. args must not point into the picture's own data, which
// resize may move.
void Toolbox::recordOp(uint16 op, const byte *args, uint32 size) {
	Common::Array<byte> &d = _picture->data;
	const uint32 at = d.size();
	d.resize(at + 2 + size + (size & 1), 0);
	WRITE_BE_UINT16(d.data() + at, op);
	if (size)
		memcpy(d.data() + at + 2, args, size);
}

void Toolbox::recordRect(uint16 op, const Common::Rect &r) {
	byte args[8];
	writePictRect(args, r);
	recordOp(op, args, sizeof(args));
}

// Writes size, mode and pattern as they are in the port now, the vertical size first, as
// PictReader::point expects.
void Toolbox::recordPenState() {
	byte args[4];
	WRITE_BE_UINT16(args, (uint16)_port->pnSize.y);
	WRITE_BE_UINT16(args + 2, (uint16)_port->pnSize.x);
	recordOp(kOpPnSize, args, 4);
	WRITE_BE_UINT16(args, (uint16)_port->pnMode);
	recordOp(kOpPnMode, args, 2);
	recordOp(kOpPnPat, _port->pnPat.pat, 8);
}

void Toolbox::recordTextState() {
	byte args[2];
	WRITE_BE_UINT16(args, (uint16)_port->txFont);
	recordOp(kOpTxFont, args, 2);
	args[0] = (byte)_port->txFace;
	recordOp(kOpTxFace, args, 1);
	WRITE_BE_UINT16(args, (uint16)_port->txMode);
	recordOp(kOpTxMode, args, 2);
	WRITE_BE_UINT16(args, (uint16)_port->txSize);
	recordOp(kOpTxSize, args, 2);
}

// A copy into the port as an unpacked 8-bit pixel map.
void Toolbox::recordBits(const BitMap &src, const Common::Rect &srcRect, const Common::Rect &dstRect, int mode) {
	const Common::Rect in = srcRect.findIntersectingRect(src.bounds);
	if (in.isEmpty())
		return;
	// Rounded up to even: a width of 5 is stored in 6 bytes.
	const uint32 rowBytes = ((uint32)in.width() + 1) & ~1u;
	// Only 14 bits carry the row length; the top bit marks a pixel map, and playBits masks both
	// upper bits off.
	if (rowBytes > 0x3FFF)
		return;
	Common::Array<byte> a;
	auto put16 = [&a](uint16 v) {
		a.push_back((byte)(v >> 8));
		a.push_back((byte)v);
	};
	auto putRect = [&put16](const Common::Rect &r) {
		put16((uint16)r.top);
		put16((uint16)r.left);
		put16((uint16)r.bottom);
		put16((uint16)r.right);
	};
	put16((uint16)(0x8000 | rowBytes));
	putRect(in);
	// These words have to match what playBits reads after the bounds: nine it skips, the pixel
	// size (8), then eight more it skips.
	const uint16 pixMap[18] = { 0, 0, 0, 0, 0x48, 0, 0x48, 0, 0, 8, 1, 8, 0, 0, 0, 0, 0, 0 };
	for (uint16 w : pixMap)
		put16(w);
	put16(0); // colour table: seed, flags, 256 entries
	put16(0);
	put16(0);
	// The table stores its entry count less one; playBits adds the one back.
	put16(255);
	for (int i = 0; i < 256; i++) {
		const RGBColor c = standardColor((byte)i);
		put16((uint16)i);
		put16(c.red);
		put16(c.green);
		put16(c.blue);
	}
	putRect(in);
	Common::Rect target = dstRect;
	// Without this the remaining pixels would be stretched over the whole target. If the source
	// runs from 0 to 20 but has pixels only up to 10, a target from 100 to 140 shrinks to 100 to
	// 120.
	if (in != srcRect) {
		// The part of the target that the source's pixels cover.
		FrameMap m;
		m.frame = srcRect;
		m.dst = dstRect;
		target = m.rect(in);
	}
	putRect(target);
	put16((uint16)mode);
	for (int y = in.top; y < in.bottom; y++) {
		const byte *row = (const byte *)src.surface->getBasePtr(in.left - src.bounds.left, y - src.bounds.top);
		a.insert(a.end(), row, row + in.width());
		// An odd width needs one filler byte to reach rowBytes.
		if (rowBytes != (uint32)in.width())
			a.push_back(kQDWhite);
	}
	recordOp(kOpBitsRect, a.data(), a.size());
}

// --- Playback ---

void Toolbox::DrawPicture(const PicHandle &pic, const Common::Rect &dstRect) {
	if (!pic || !_port)
		return;
	const GrafPort saved = *_port;
	// Playback starts from these defaults, so the picture looks the same whatever pen and text
	// settings the caller had.
	PenNormal();
	_port->txFont = 0;
	_port->txFace = 0;
	_port->txMode = srcOr;
	_port->txSize = 0;
	playPicture(*pic, dstRect);
	const BitMap bits = _port->portBits; // playback never changes the bitmap
	*_port = saved;
	_port->portBits = bits;
}

void Toolbox::playPicture(const Picture &pic, const Common::Rect &dstRect) {
	const Common::Array<byte> &d = pic.data;
	if (d.size() < 12)
		return;
	bool v2;
	uint32 start;
	if (d[10] == 0x11 && d[11] == 0x01) {
		v2 = false;
		start = 12;
	} else if (d.size() >= 14 && READ_BE_UINT16(d.data() + 10) == kOpVersion && READ_BE_UINT16(d.data() + 12) == 0x02FF) {
		v2 = true;
		start = 14;
	} else {
		warning("Toolbox::DrawPicture: unknown picture version");
		return;
	}
	FrameMap map;
	map.frame = pic.picFrame;
	map.dst = dstRect;
	// Every clip opcode is cut against this starting clip and not against the previous one: a
	// later clip may be wider again, but not wider than the port's own.
	const Common::Rect portClipRect = _port->clipRect;
	// Kept in picture coordinates for the opcodes that repeat the last rectangle, and mapped each
	// time they are drawn.
	Common::Rect lastRect, lastOval, lastArcRect;
	Common::Point ovalSize, textLoc;
	Pattern fillPat;
	PictReader r(d.data(), d.size(), start);

	while (!r.atEnd()) {
		// Skips the padding byte after odd-sized data, so the cases below need to read only the
		// real length.
		if (v2)
			r.align();
		const uint16 op = v2 ? r.u16() : r.u8();
		if (!r.ok())
			break;
		if (op == kOpEndPic)
			return;
		switch (op) {
		case kOpNop:
		case 0x0017: case 0x0018: case 0x0019: // reserved
		case 0x001C: // HiliteMode
		case 0x001E: // DefHilite
			break;
		case kOpClip: {
			const uint16 size = r.u16();
			const Common::Rect box = r.rect();
			if (size < 10) {
				// Longer than the data can be, so the reader fails and the loop ends.
				r.skip(0xFFFFFFFF);
				break;
			}
			// The size counts itself and the box, 10 bytes together. The rest, the region's
			// outline, is passed over and the box alone serves as the clip.
			r.skip(size - 10u);
			_port->clipRect = map.rect(box).findIntersectingRect(portClipRect);
			break;
		}
		case kOpBkPat:
		case 0x0010: // TxRatio
			r.skip(8);
			break;
		case kOpTxFont:
			_port->txFont = r.s16();
			break;
		case kOpTxFace:
			_port->txFace = r.u8();
			break;
		case kOpTxMode:
			_port->txMode = r.s16();
			break;
		case kOpSpExtra:
		case kOpOrigin:
		case kOpFgColor:
		case kOpBkColor:
			r.skip(4);
			break;
		case kOpPnSize: {
			const Common::Point p = r.point();
			_port->pnSize = p;
			break;
		}
		case kOpPnMode:
			_port->pnMode = r.s16();
			break;
		case kOpPnPat:
		case kOpFillPat: {
			const byte *p = r.bytes(8);
			if (p)
				memcpy(op == kOpPnPat ? _port->pnPat.pat : fillPat.pat, p, 8);
			break;
		}
		case kOpOvSize:
			ovalSize = r.point();
			break;
		case kOpTxSize:
			_port->txSize = r.s16();
			break;
		case kOpVersion:
			r.skip(v2 ? 2 : 1);
			break;
		case 0x0015: // PnLocHFrac
		case 0x0016: // ChExtra
		case kOpShortComment:
			r.skip(2);
			break;
		case 0x001A: case 0x001B: case 0x001D: case 0x001F: // colours
			r.skip(6);
			break;
		case kOpLine:
		case kOpLineFrom:
		case kOpShortLine:
		case kOpShortLineFrom: {
			// The pen is already in port coordinates and is not mapped again; points read from the
			// picture are.
			Common::Point from = _port->pnLoc, to;
			if (op == kOpLine || op == kOpShortLine)
				from = map.point(r.point());
			if (op == kOpLine || op == kOpLineFrom) {
				to = map.point(r.point());
			} else {
				const int8 dh = (int8)r.u8(), dv = (int8)r.u8();
				to = Common::Point(from.x + dh, from.y + dv);
			}
			// Missing data reads as 0 and would otherwise draw a stray line.
			if (!r.ok())
				break;
			MoveTo(from.x, from.y);
			LineTo(to.x, to.y);
			break;
		}
		case kOpLongText:
		case kOpDHText:
		case kOpDVText:
		case kOpDHDVText: {
			if (op == kOpLongText) {
				textLoc = r.point();
			} else {
				// The offsets add up in picture coordinates, relative to the previous text's
				// start; only the sum is mapped, so rounding errors do not build up from one
				// string to the next.
				if (op != kOpDVText)
					textLoc.x += r.u8();
				if (op != kOpDHText)
					textLoc.y += r.u8();
			}
			const byte n = r.u8();
			const byte *text = r.bytes(n);
			if (!text)
				break;
			const Common::Point at = map.point(textLoc);
			MoveTo(at.x, at.y);
			DrawString(Common::String((const char *)text, n));
			break;
		}
		case kOpHeader:
			r.skip(24);
			break;
		case kOpBitsRect:
		case kOpBitsRgn:
		case kOpPackBitsRect:
		case kOpPackBitsRgn:
			// playBits may stop in the middle of its data, where no next opcode can be found, so
			// playback ends here.
			if (!playBits(r, op, map, pic.mode))
				return;
			break;
		case kOpDirectBitsRect:
		case kOpDirectBitsRgn:
			warning("Toolbox::DrawPicture: direct-colour pixel maps are not drawn");
			return;
		case kOpLongComment: {
			r.skip(2);
			r.skip(r.u16());
			break;
		}
		default:
			if (op >= 0x0030 && op < 0x0090) {
				// The opcode packs three fields: 0x0059 gives shape 2, same (bit 3 set) and verb
				// 1.
				const int shape = (op - 0x0030) >> 4;
				const bool same = (op & 0x08) != 0;
				const int verb = op & 0x07;
				if (shape == kShapeArc) {
					Common::Rect rc = same ? lastArcRect : r.rect();
					const int16 startAngle = r.s16(), arcAngle = r.s16();
					if (!r.ok())
						return;
					// Remembered only once the whole opcode has been read.
					lastArcRect = rc;
					if (verb == kVerbFrame)
						FrameArc(map.rect(rc), startAngle, arcAngle);
				} else if (shape == kShapePoly) {
					if (same)
						break;
					const uint16 size = r.u16();
					if (size < 10) {
						warning("Toolbox::DrawPicture: bad polygon");
						return;
					}
					const Common::Rect box = r.rect();
					PolyHandle poly(new Polygon());
					poly->polyBBox = map.rect(box);
					// The size counts itself and the box, and each point takes 4 bytes: a size of
					// 22 holds (22 - 10) / 4 = 3 points.
					for (uint32 i = 0; i < (size - 10u) / 4; i++)
						poly->points.push_back(map.point(r.point()));
					r.skip((size - 10u) % 4);
					if (!r.ok())
						return;
					if (verb <= kVerbFill)
						polyOp(verb, poly, &fillPat);
				} else if (shape == 5) { // regions: read, not drawn
					if (!same) {
						const uint16 size = r.u16();
						if (size < 2)
							return;
						r.skip(size - 2u);
					}
				} else {
					// A reference, so that a rectangle read here is there for the next "same"
					// opcode. Ovals have their own; the other shapes that get here share one.
					Common::Rect &last = shape == kShapeOval ? lastOval : lastRect;
					if (!same)
						last = r.rect();
					if (!r.ok())
						return;
					if (verb <= kVerbFill)
						shapeOp(verb, shape, map.rect(last), ovalSize.x, ovalSize.y, &fillPat);
				}
			} else if (op == 0x0012 || op == 0x0013 || op == 0x0014) {
				warning("Toolbox::DrawPicture: pixel patterns are not drawn");
				return;
			} else if ((op >= 0x002C && op <= 0x002F) || (op >= 0x0092 && op <= 0x0097) ||
			           (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF)) {
				r.skip(r.u16());
			} else if (op >= 0x0024 && op <= 0x0027) {
				r.skip(r.u16());
			} else if (op >= 0x00B0 && op <= 0x00CF) {
				// no data
			} else if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100) {
				r.skip(r.u32());
			} else if (op >= 0x0100 && op <= 0x7FFF) {
				// The high byte gives the number of data words: opcode 0x0301 has 3 * 2 = 6 bytes.
				// Skips have to be exact, as nothing else in the data marks where the next opcode
				// starts.
				r.skip((uint32)(op >> 8) * 2);
			} else if (op >= 0x8000 && op <= 0x80FF) {
				// no data
			} else {
				warning("Toolbox::DrawPicture: unknown opcode 0x%04x", op);
				return;
			}
			break;
		}
		if (!r.ok())
			break;
	}
	// Reached when the data runs out or a read fails, as kOpEndPic returns from inside the loop.
	warning("Toolbox::DrawPicture: picture ends without its end opcode");
}

// A bit image or pixel map: unpacked or packed rows, drawn through CopyBits.
bool Toolbox::playBits(PictReader &r, uint16 op, const FrameMap &map, int16 picMode) {
	uint16 rowBytes = r.u16();
	const bool isPixMap = (rowBytes & 0x8000) != 0;
	rowBytes &= 0x3FFF;
	const Common::Rect bounds = r.rect();
	int pixelSize = 1;
	Common::Array<byte> lut; // pixel value -> colour index
	if (isPixMap) {
		r.skip(2 + 2 + 4 + 4 + 4 + 2); // version, pack type and size, resolutions, pixel type
		pixelSize = r.u16();
		r.skip(2 + 2 + 4 + 4 + 4);
		r.skip(4);
		const uint16 flags = r.u16();
		const int entries = r.s16() + 1;
		if (!r.ok() || entries < 0 || entries > 256) {
			warning("Toolbox::DrawPicture: bad colour table");
			return false;
		}
		if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) {
			warning("Toolbox::DrawPicture: %d-bit pixel maps are not drawn", pixelSize);
			return false;
		}
		lut.resize(1u << pixelSize);
		// Start values for pixels the colour table does not list: below 8 bits, 0 is white and the
		// rest black.
		for (uint32 i = 0; i < lut.size(); i++)
			lut[i] = pixelSize == 8 ? (byte)i : (byte)(i ? kQDBlack : kQDWhite);
		for (int i = 0; i < entries; i++) {
			const uint16 value = r.u16();
			RGBColor c;
			c.red = r.u16();
			c.green = r.u16();
			c.blue = r.u16();
			// With the top flag bit set, an entry's place in the table is its pixel value and the
			// stored value is ignored.
			const uint32 index = (flags & 0x8000) ? (uint32)i : value;
			// Eight-bit pixels are colour-table indices as they stand.
			if (pixelSize < 8 && index < lut.size())
				lut[index] = nearestStandardIndex(c);
		}
	} else {
		lut.resize(2);
		lut[0] = kQDWhite;
		lut[1] = kQDBlack;
	}
	const Common::Rect srcRect = r.rect(), dstRect = r.rect();
	const int16 mode = r.s16();
	Common::Rect clipBox;
	const bool hasRgn = op == kOpBitsRgn || op == kOpPackBitsRgn;
	if (hasRgn) {
		const uint16 size = r.u16();
		clipBox = r.rect();
		if (size < 10) {
			warning("Toolbox::DrawPicture: bad mask region");
			return false;
		}
		r.skip(size - 10u);
	}
	// The test below also makes sure that a row holds all its pixels, which the unpacking loop
	// relies on: 20 pixels of 4 bits need at least 10 row bytes.
	const int w = spanX(bounds), h = spanY(bounds);
	// A surface's sides are 16-bit: a wider or taller image cannot be held (nor drawn).
	if (!r.ok() || w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF || (int64)w * pixelSize > (int64)rowBytes * 8 ||
	    (int64)w * h > kMaxBitsPixels) {
		warning("Toolbox::DrawPicture: bad bit image");
		return false;
	}
	// Rows shorter than 8 bytes are stored unpacked even under the packed opcodes.
	const bool packed = (op == kOpPackBitsRect || op == kOpPackBitsRgn) && rowBytes >= 8;
	// The image is made only when the picture can hold its rows: a stored row takes its row
	// bytes, a packed one its count and two bytes for every 128 it unpacks to at most.
	const uint64 leastRow = packed ? (rowBytes > 250 ? 2u : 1u) + 2u * ((rowBytes + 127u) / 128u) : rowBytes;
	// A packed row of 300 bytes needs at least 2 + 2 * 3 = 8 bytes, so 100 such rows need 800.
	// left is 0 after a failed read.
	if (leastRow * (uint64)h > r.left()) {
		warning(packed ? "Toolbox::DrawPicture: bad packed row" : "Toolbox::DrawPicture: bit image runs past the picture");
		return false;
	}
	ManagedSurface image(w, h);
	Common::Array<byte> row(rowBytes);
	for (int y = 0; y < h; y++) {
		if (packed) {
			// The packed length itself takes two bytes when the unpacked row is longer than 250,
			// otherwise one.
			const uint32 count = rowBytes > 250 ? r.u16() : r.u8();
			const byte *in = r.bytes(count);
			if (!in || !unpackBitsRow(in, count, row)) {
				warning("Toolbox::DrawPicture: bad packed row");
				return false;
			}
		} else {
			const byte *in = r.bytes(rowBytes);
			if (!in) {
				warning("Toolbox::DrawPicture: bit image runs past the picture");
				return false;
			}
			memcpy(row.data(), in, rowBytes);
		}
		byte *out = (byte *)image.getBasePtr(0, y);
		const int perByte = 8 / pixelSize;
		const int maskBits = (1 << pixelSize) - 1;
		for (int x = 0; x < w; x++) {
			// The leftmost pixel sits in the highest bits. With 4-bit pixels x 0 shifts by 4 and x
			// 1 by 0; with 1-bit pixels x 10 is in byte 1, shifted by 5.
			const int shift = 8 - pixelSize * (x % perByte + 1);
			out[x] = lut[(row[(uint32)(x / perByte)] >> shift) & maskBits];
		}
	}
	BitMap bits(&image);
	// Gives the image the bounds stored in the picture, because srcRect is expressed in those
	// coordinates.
	bits.bounds.moveTo(bounds.left, bounds.top);
	Common::Rect target = map.rect(dstRect);
	// The mask region narrows the clip for this one copy only, and just by its bounding box.
	const Common::Rect savedClip = _port->clipRect;
	if (hasRgn)
		_port->clipRect = map.rect(clipBox).findIntersectingRect(savedClip);
	copyBitsImpl(bits, _port->portBits, srcRect, target, picMode >= 32 ? (int)srcCopy : (int)mode, picMode >= 32);
	_port->clipRect = savedClip;
	return true;
}

} // End of namespace MacToolbox
} // End of namespace Graphics
