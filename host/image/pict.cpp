#include "image/pict.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/textconsole.h"

namespace Image {

namespace {

const uint32 kFileHeaderSize = 512;

// Big-endian reads over the picture's bytes that never pass its end: a read that would only
// marks the reader bad (and returns zeros).
class Reader {
public:
	Reader(const byte *data, uint32 size) : _data(data), _size(size) {}

	bool bad() const { return _bad; }
	uint32 pos() const { return _pos; }
	void setPos(uint32 p) {
		if (p > _size)
			_bad = true;
		else
			_pos = p;
	}
	uint32 left() const { return _bad ? 0 : _size - _pos; }

	const byte *take(uint32 n) {
		if (_bad || n > _size - _pos) {
			_bad = true;
			return nullptr;
		}
		const byte *p = _data + _pos;
		_pos += n;
		return p;
	}
	void skip(uint32 n) { take(n); }
	byte u8() {
		const byte *p = take(1);
		return p ? p[0] : 0;
	}
	uint16 u16() {
		const byte *p = take(2);
		return p ? READ_BE_UINT16(p) : 0;
	}
	uint32 u32() {
		const byte *p = take(4);
		return p ? READ_BE_UINT32(p) : 0;
	}
	int16 s16() { return (int16)u16(); }

private:
	const byte *_data;
	uint32 _size;
	uint32 _pos = 0;
	bool _bad = false;
};

struct Rect16 {
	int top = 0, left = 0, bottom = 0, right = 0;

	void read(Reader &r) {
		top = r.s16();
		left = r.s16();
		bottom = r.s16();
		right = r.s16();
	}
	int width() const { return right - left; }
	int height() const { return bottom - top; }
};

// How a block's rows are stored and read into pixels.
enum RowLayout { kIndexed, kWords, kPlanes, kXRGB, kRGB };

// One pixel block: where its rows and its colour table lie in the file and how the rows are
// stored, the part of it that the picture shows and where that part goes. Its colours and
// pixels are read from the file straight into the picture once all blocks are known, so that a
// block keeps no more than a few times the bytes of its header.
struct Block {
	bool direct = false;
	uint32 tablePos = 0;    // the colour table's flags word; 0: a bitmap's white and black
	uint16 paletteCount = 0;
	int width = 0;          // pixels of a row
	uint32 rowBytes = 0;    // stored row size before packing
	uint32 rowLen = 0;      // row size once unpacked
	uint32 pixelSize = 1, cmpCount = 1, unit = 1;
	bool packed = false;
	RowLayout layout = kIndexed;
	uint32 dataPos = 0;     // the first row in the file
	int srcX = 0, srcY = 0, w = 0, h = 0;
	int dstX = 0, dstY = 0;
};

// Reads a colour table (flags, entry count less one, then value and red, green, blue words for
// each entry) into palette when given, zeros where no entry sets a colour; paletteCount is one
// more than the highest index set. Null or the reason it failed.
const char *readColourTable(Reader &r, byte *palette, uint16 &paletteCount) {
	const uint16 flags = r.u16();
	const uint32 count = (uint32)r.u16() + 1;
	if (count > 256)
		return "colour table larger than 256 entries";
	paletteCount = 0;
	if (palette)
		memset(palette, 0, 256 * 3);
	for (uint32 i = 0; i < count; i++) {
		const uint32 value = r.u16();
		const byte red = (byte)(r.u16() >> 8), green = (byte)(r.u16() >> 8), blue = (byte)(r.u16() >> 8);
		const uint32 index = (flags & 0x8000) ? i : value;
		if (index > 255)
			return "colour table index above 255";
		if (palette) {
			palette[index * 3] = red;
			palette[index * 3 + 1] = green;
			palette[index * 3 + 2] = blue;
		}
		paletteCount = (uint16)MAX<uint32>(paletteCount, index + 1);
	}
	return r.bad() ? "colour table truncated" : nullptr;
}

// The colours of an indexed block, from its table in the file f of size bytes.
void blockPalette(const byte *f, uint32 size, const Block &b, byte palette[256 * 3]) {
	uint16 count;
	if (b.tablePos) {
		Reader r(f, size);
		r.setPos(b.tablePos);
		readColourTable(r, palette, count);
	} else {
		memset(palette, 0, 256 * 3);
		memset(palette, 0xFF, 3); // bitmaps: 0 white, 1 black
	}
}

// Unpacks PackBits data (flag byte n: n + 1 literal units, or 1 - n repeats of one unit; -128
// does nothing) into len bytes. Units are bytes or, for 16-bit pixels, words. Output beyond len
// is dropped and output missing at the end stays 0; with no dst only the bytes it would give
// are counted. False when a unit reaches past the data; produced receives the bytes given.
bool unpackBits(const byte *src, uint32 size, byte *dst, uint32 len, uint32 unit, uint32 &produced) {
	uint32 s = 0, d = 0;
	while (s < size && d < len) {
		int8 n = (int8)src[s++];
		if (n == -128)
			continue;
		if (n >= 0) {
			uint32 count = ((uint32)n + 1) * unit;
			if (count > size - s)
				return false;
			uint32 c = MIN(count, len - d);
			if (dst)
				memcpy(dst + d, src + s, c);
			s += count;
			d += c;
		} else {
			if (unit > size - s)
				return false;
			const uint32 c = MIN<uint32>((uint32)(1 - n) * unit, len - d);
			for (uint32 i = 0; dst && i < c; i++)
				dst[d + i] = src[s + i % unit];
			d += c;
			s += unit;
		}
	}
	produced = d;
	return true;
}

// Reads one stored row of the block at r into row (rowLen bytes); null or the reason it failed.
const char *readRow(Reader &r, const Block &b, byte *row) {
	if (!b.packed) {
		const byte *data = r.take(b.rowLen);
		if (!data)
			return "pixel data truncated";
		memcpy(row, data, b.rowLen);
		return nullptr;
	}
	const uint32 count = b.rowBytes > 250 ? r.u16() : r.u8();
	const byte *data = r.take(count);
	if (!data)
		return "pixel data truncated";
	memset(row, 0, b.rowLen);
	uint32 produced;
	return unpackBits(data, count, row, b.rowLen, b.unit, produced) ? nullptr : "bad packed row";
}

// Pixel x of an unpacked row: a palette index, or an RGBA32 colour for direct pixels.
uint32 pixelOf(const Block &b, const byte *l, int x, const Graphics::PixelFormat &f) {
	switch (b.layout) {
	case kIndexed: {
		const uint32 bit = (uint32)x * b.pixelSize;
		return (l[bit / 8] >> (8 - b.pixelSize - bit % 8)) & ((1u << b.pixelSize) - 1);
	}
	case kWords: {
		const uint32 v = READ_BE_UINT16(l + x * 2);
		const uint32 r5 = (v >> 10) & 0x1F, g5 = (v >> 5) & 0x1F, b5 = v & 0x1F;
		return f.ARGBToColor(0xFF, (byte)(r5 << 3 | r5 >> 2), (byte)(g5 << 3 | g5 >> 2), (byte)(b5 << 3 | b5 >> 2));
	}
	case kPlanes: {
		const int w = b.width;
		const byte *p = l + (b.cmpCount == 4 ? w : 0);
		const byte a = b.cmpCount == 4 ? l[x] : 0xFF;
		return f.ARGBToColor(a, p[x], p[w + x], p[2 * w + x]);
	}
	case kXRGB: {
		const byte *p = l + x * 4;
		return f.ARGBToColor(b.cmpCount == 4 ? p[0] : 0xFF, p[1], p[2], p[3]);
	}
	case kRGB: {
		const byte *p = l + x * 3;
		return f.ARGBToColor(0xFF, p[0], p[1], p[2]);
	}
	}
	return 0;
}

enum BlockForm {
	kIndexedBlock,    // 0x90, 0x91, 0x98, 0x99: optional pixel map with a colour table
	kDirectBlock,     // 0x9A, 0x9B: base address, then a pixel map without colour table
	kPatternBlock     // inside a pixel pattern: no rectangles or mode
};

// Reads a pixel map (or bitmap) with its pixels from r. For picture blocks the rectangles, the
// mode and (withRegion) the mask region are read as well. Returns null or the reason it failed.
const char *readBlock(Reader &r, BlockForm form, bool packedOp, bool withRegion, Block &b) {
	bool direct = form == kDirectBlock;
	if (direct)
		r.skip(4); // base address
	uint16 rowField = r.u16();
	bool pixMap = (rowField & 0x8000) != 0;
	uint32 rowBytes = rowField & 0x3FFF;
	Rect16 bounds;
	bounds.read(r);
	uint32 packType = 0, pixelSize = 1, cmpCount = 1;
	if (pixMap) {
		r.skip(2); // version
		packType = r.u16();
		r.skip(4 + 4 + 4 + 2); // pack size, resolutions, pixel type
		pixelSize = r.u16();
		cmpCount = r.u16();
		r.skip(2 + 4 + 4 + 4); // component size, plane bytes, table handle, reserved
	} else if (direct) {
		return "direct pixels without a pixel map";
	}
	if (r.bad())
		return "pixel map truncated";

	if (!direct) {
		if (pixMap) {
			r.skip(4); // seed
			b.tablePos = r.pos();
			if (const char *problem = readColourTable(r, nullptr, b.paletteCount))
				return problem;
		} else {
			b.paletteCount = 2;
		}
	}

	Rect16 src = bounds, dst = bounds;
	if (form != kPatternBlock) {
		src.read(r);
		dst.read(r);
		r.skip(2); // transfer mode
		if (withRegion) {
			uint32 regionSize = r.u16();
			if (regionSize < 10)
				return "bad mask region size";
			r.skip(regionSize - 2);
		}
		if (r.bad())
			return "pixel block header truncated";
	}

	int w = bounds.width(), h = bounds.height();
	if (w <= 0 || h <= 0)
		return "empty pixel map bounds";
	if (w > kMaxImageDimension || h > kMaxImageDimension)
		return "pixel map too large";
	if (direct ? (pixelSize != 16 && pixelSize != 32) : (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8))
		return "unsupported pixel size";
	if (direct && pixelSize == 32 && cmpCount != 3 && cmpCount != 4)
		return "unsupported component count";
	if (rowBytes == 0 || (uint64)rowBytes * 8 < (uint64)w * pixelSize)
		return "row bytes too small for the width";

	// How each row is stored: packed or not, how long it is once unpacked, how long stored.
	b.direct = direct;
	b.width = w;
	b.rowBytes = rowBytes;
	b.pixelSize = pixelSize;
	b.cmpCount = cmpCount;
	b.packed = packedOp && rowBytes >= 8;
	b.rowLen = rowBytes;
	if (direct && pixelSize == 16) {
		b.layout = kWords;
		if (packType == 1)
			b.packed = false;
		else if (packType != 0 && packType != 3)
			return "unsupported packing for 16-bit pixels";
		b.unit = 2;
	} else if (direct) {
		if (packType == 1 || !b.packed) {
			b.layout = kXRGB;
			b.packed = false;
		} else if (packType == 2) {
			b.layout = kRGB;
			b.packed = false;
			b.rowLen = (uint32)w * 3;
		} else if (packType == 0 || packType == 4) {
			b.layout = kPlanes;
			b.rowLen = (uint32)w * cmpCount;
		} else {
			return "unsupported packing for 32-bit pixels";
		}
	}

	// The rows are passed over here and read into the picture later. Packed rows must be able
	// to give at least half of the block's pixels: a block is no larger than its own data can
	// cover.
	b.dataPos = r.pos();
	if (!b.packed) {
		if ((uint64)b.rowLen * h > r.left())
			return "pixel data truncated";
		r.skip(b.rowLen * (uint32)h);
	} else {
		uint64 covered = 0;
		for (int y = 0; y < h; y++) {
			const uint32 count = rowBytes > 250 ? r.u16() : r.u8();
			const byte *data = r.take(count);
			if (!data)
				return "pixel data truncated";
			uint32 produced;
			if (!unpackBits(data, count, nullptr, b.rowLen, b.unit, produced))
				return "bad packed row";
			covered += produced;
		}
		if (covered * 2 < (uint64)b.rowLen * h)
			return "packed rows too short for the pixel map";
	}

	// The shown part: the source rectangle within the bounds.
	int x0 = MAX(src.left, bounds.left), y0 = MAX(src.top, bounds.top);
	int x1 = MIN(src.right, bounds.right), y1 = MIN(src.bottom, bounds.bottom);
	if (x1 <= x0 || y1 <= y0)
		return "source rectangle outside the pixel map";
	b.srcX = x0 - bounds.left;
	b.srcY = y0 - bounds.top;
	b.w = x1 - x0;
	b.h = y1 - y0;
	b.dstX = dst.left + (x0 - src.left);
	b.dstY = dst.top + (y0 - src.top);
	return nullptr;
}

// Skips a region or polygon: a size word that counts itself, then the rest.
const char *skipSized(Reader &r) {
	uint32 size = r.u16();
	if (size < 2)
		return "bad region size";
	r.skip(size - 2);
	return nullptr;
}

// Skips the data of an opcode that carries no pixels; false for a malformed one.
const char *skipOpcode(Reader &r, uint16 op) {
	static const byte fixedSizes[0x30] = {
		0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4, // 0x00 - 0x0F (0x01 is sized)
		8, 2, 0, 0, 0, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6, // 0x10 - 0x1F (0x12 - 0x14 patterns)
		8, 4, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0  // 0x20 - 0x2F (0x24 and up variable)
	};
	if (op == 0x0001)
		return skipSized(r);
	if (op == 0x0012 || op == 0x0013 || op == 0x0014) {
		uint16 patType = r.u16();
		r.skip(8);
		if (patType == 1) {
			Block pattern;
			return readBlock(r, kPatternBlock, true, false, pattern);
		}
		if (patType == 2) {
			r.skip(6);
			return nullptr;
		}
		return "unknown pattern type";
	}
	if (op < 0x0024) {
		r.skip(fixedSizes[op]);
		return nullptr;
	}
	if (op <= 0x0027 || (op >= 0x002C && op <= 0x002F) || (op >= 0x0092 && op <= 0x0097) ||
	    (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF)) {
		r.skip(r.u16());
		return nullptr;
	}
	switch (op) {
	case 0x0028: // long text: position, then a counted string
		r.skip(4);
		r.skip(r.u8());
		return nullptr;
	case 0x0029: // horizontal / vertical offset text
	case 0x002A:
		r.skip(1);
		r.skip(r.u8());
		return nullptr;
	case 0x002B:
		r.skip(2);
		r.skip(r.u8());
		return nullptr;
	case 0x00A0: // short comment
		r.skip(2);
		return nullptr;
	case 0x00A1: { // long comment: kind, size, data
		r.skip(2);
		r.skip(r.u16());
		return nullptr;
	}
	default:
		break;
	}
	if (op <= 0x008F) {
		// Shapes: rectangles, rounded rectangles, ovals (8 bytes), arcs (12), each also in a
		// "same shape" form (0, or 4 for arcs); polygons and regions carry their size.
		bool same = (op & 0x08) != 0;
		if (op < 0x0060)
			r.skip(same ? 0 : 8);
		else if (op < 0x0070)
			r.skip(same ? 4 : 12);
		else if (!same)
			return skipSized(r);
		return nullptr;
	}
	if (op >= 0x00B0 && op <= 0x00CF)
		return nullptr;
	if (op >= 0x00D0 && op <= 0x00FE) {
		r.skip(r.u32());
		return nullptr;
	}
	if (op >= 0x0100 && op <= 0x7FFF) {
		r.skip((uint32)(op >> 8) * 2);
		return nullptr;
	}
	if (op >= 0x8000 && op <= 0x80FF)
		return nullptr;
	// 0x8100 - 0xFFFF, QuickTime blocks among them: a 32-bit length.
	r.skip(r.u32());
	return nullptr;
}

} // End of anonymous namespace

PICTDecoder::PICTDecoder() : PictureDecoder("PICT") {
}

bool PICTDecoder::loadStream(Common::SeekableReadStream &stream) {
	Common::Array<byte> file;
	if (!readWholeFile(stream, 14, "file shorter than its header", file))
		return false;
	const uint32 total = file.size();
	const byte *f = file.data();
	uint32 size = (uint32)total;

	// The picture starts with its size and frame (10 bytes), then the version opcode: 0x0011
	// 0x02FF for version 2, 0x11 0x01 for version 1. Files put 512 bytes before it.
	uint32 base = 0;
	int version = 0;
	for (uint32 candidate : {0u, kFileHeaderSize}) {
		if (candidate + 14 > size)
			break;
		const byte *v = f + candidate + 10;
		if (READ_BE_UINT16(v) == 0x0011 && READ_BE_UINT16(v + 2) == 0x02FF)
			version = 2;
		else if (v[0] == 0x11 && v[1] == 0x01)
			version = 1;
		if (version) {
			base = candidate;
			break;
		}
	}
	if (!version)
		return fail("not a version 1 or 2 picture (no version opcode)");

	Reader r(f, size);
	r.setPos(base + (version == 2 ? 14 : 12));
	Common::Array<Common::ScopedPtr<Block> > blocks;

	bool ended = false;
	while (!ended) {
		// Version 2 opcodes are words at even offsets, version 1 opcodes single bytes.
		if (version == 2 && ((r.pos() - base) & 1))
			r.skip(1);
		if (r.left() < (version == 2 ? 2u : 1u))
			return fail("picture truncated (no end opcode)");
		uint16 op = version == 2 ? r.u16() : r.u8();
		const char *problem = nullptr;
		switch (op) {
		case 0x00FF:
			ended = true;
			break;
		case 0x0090:
		case 0x0091:
		case 0x0098:
		case 0x0099:
		case 0x009A:
		case 0x009B: {
			blocks.push_back(Common::ScopedPtr<Block>(new Block()));
			problem = readBlock(r, op >= 0x009A ? kDirectBlock : kIndexedBlock, op >= 0x0098, (op & 1) != 0, *blocks.back());
			break;
		}
		default:
			if (op == 0x8200 || op == 0x8201)
				warn("QuickTime picture block skipped");
			problem = skipOpcode(r, op);
			break;
		}
		if (problem)
			return fail(problem);
		if (r.bad())
			return fail("picture truncated");
	}
	if (blocks.empty())
		return fail("no pixel data in the picture");

	// Lay the blocks out on the union of their places.
	int64 left = blocks[0]->dstX, top = blocks[0]->dstY, right = left + blocks[0]->w, bottom = top + blocks[0]->h;
	uint64 area = 0;
	for (const Common::ScopedPtr<Block> &b : blocks) {
		left = MIN<int64>(left, b->dstX);
		top = MIN<int64>(top, b->dstY);
		right = MAX<int64>(right, b->dstX + b->w);
		bottom = MAX<int64>(bottom, b->dstY + b->h);
		area += (uint64)b->w * b->h;
	}
	if (!fitsMaxSize(right - left, bottom - top))
		return fail("picture too large");
	if ((uint64)(right - left) * (uint64)(bottom - top) > area * 2 + 65536)
		return fail("pixel blocks scattered over too large an area");
	// A direct first block makes the whole picture 32-bit, whatever its other blocks hold.
	const Block &first = *blocks[0];
	if (!dataCanFill((uint64)(right - left) * (uint64)(bottom - top) * (first.direct ? 4 : 1), size, kRunLengthFill))
		return fail("pixel data too short for the picture size");

	_surface.create((int16)(right - left), (int16)(bottom - top),
	                first.direct ? Graphics::PixelFormat::createFormatRGBA32() : Graphics::PixelFormat::createFormatCLUT8());
	if (!first.direct) {
		blockPalette(f, size, first, _palette);
		_paletteCount = first.paletteCount;
	}
	const Graphics::PixelFormat rgba = Graphics::PixelFormat::createFormatRGBA32();
	Common::Array<byte> row;
	byte palette[256 * 3];
	for (const Common::ScopedPtr<Block> &b : blocks) {
		if (b->direct && !first.direct) {
			warn("direct pixels on an indexed picture dropped");
			continue;
		}
		if (!b->direct && first.direct)
			blockPalette(f, size, *b, palette);
		row.resize(b->rowLen);
		Reader rows(f, size);
		rows.setPos(b->dataPos);
		for (int y = 0; y < b->srcY + b->h; y++) {
			if (const char *problem = readRow(rows, *b, row.data()))
				return fail(problem);
			if (y < b->srcY)
				continue;
			const int outY = (int)(b->dstY - top) + y - b->srcY;
			for (int x = 0; x < b->w; x++) {
				uint32 v = pixelOf(*b, row.data(), b->srcX + x, rgba);
				if (!b->direct && first.direct) {
					const byte *c = v < b->paletteCount ? palette + v * 3 : nullptr;
					v = rgba.RGBToColor(c ? c[0] : 0, c ? c[1] : 0, c ? c[2] : 0);
				}
				_surface.setPixel((int)(b->dstX - left) + x, outY, v);
			}
		}
	}
	return true;
}

} // End of namespace Image
