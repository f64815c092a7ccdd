/*
 * Builds small test pictures and serialises them as PCX, BMP, TGA, GIF, PICT and PNG byte arrays,
 * without using the decoders. A Picture holds palette indices or ARGB values row by row from the
 * top; each writer reorders those pixels as its format wants, packs them and appends everything
 * through the put helpers, which fix the byte order. Run-length, LZW and filter helpers are kept
 * per format because their packet rules differ. Options choose variants such as row order,
 * interlacing or packing, and the caller must pass a combination that the picture suits.
 */
#include "image_writers.h"

namespace ImageTest {

namespace {

// The cast keeps the low eight bits, so the wider helpers and most callers can pass values without
// masking them.
inline void put8(Bytes &b, uint32 v) { b.push_back((byte)v); }
inline void put16LE(Bytes &b, uint32 v) { put8(b, v); put8(b, v >> 8); }
inline void put32LE(Bytes &b, uint32 v) { put16LE(b, v); put16LE(b, v >> 16); }
inline void put16BE(Bytes &b, uint32 v) { put8(b, v >> 8); put8(b, v); }
inline void put32BE(Bytes &b, uint32 v) { put16BE(b, v >> 16); put16BE(b, v); }

byte chan(uint32 argb, int shift) { return (byte)(argb >> shift); }

// PCX runs: up to 63 equal bytes; a single byte with both top bits set needs a run of one.
void pcxPackLine(Bytes &out, const byte *line, uint32 len) {
	uint32 i = 0;
	while (i < len) {
		uint32 n = 1;
		// The count shares its byte with the two marker bits, which leaves six bits and a limit of
		// 63. A lone 0xC5 becomes C1 C5, while a lone 0x25 is written as itself.
		while (i + n < len && n < 63 && line[i + n] == line[i])
			n++;
		if (n > 1 || (line[i] & 0xC0) == 0xC0)
			put8(out, 0xC0 | n);
		put8(out, line[i]);
		i += n;
	}
}

} // End of anonymous namespace

Picture makeIndexed(int w, int h, int colors) {
	Picture p;
	p.w = w;
	p.h = h;
	p.indexed = true;
	// The modulus keeps each index below colors, which must be positive; the x / 4 term breaks the
	// regular step every four pixels.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p.pixels.push_back((uint32)((x * 3 + y * 5 + (x / 4) * 7) % colors));
	for (int i = 0; i < colors; i++) {
		p.palette.push_back((byte)(i * 37 + 11));
		p.palette.push_back((byte)(255 - i * 13));
		p.palette.push_back((byte)(i * 101 + 7));
	}
	return p;
}

Picture makeTrueColor(int w, int h, bool withAlpha) {
	Picture p;
	p.w = w;
	p.h = h;
	p.indexed = false;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			uint32 a = withAlpha ? (uint32)((x * 40 + y * 90) & 0xFF) : 0xFF;
			// Red depends on the column, green on the row and blue on both, so exchanged channels
			// or axes change the picture.
			uint32 r = (uint32)(x * 29 + 3) & 0xFF, g = (uint32)(y * 61 + 100) & 0xFF, b = (uint32)(x * y * 17 + 200) & 0xFF;
			p.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
		}
	return p;
}

Picture withRuns(Picture p) {
	for (int y = 0; y < p.h; y++)
		for (int x = p.w / 2; x < p.w; x++)
			p.pixels[(size_t)y * p.w + x] = p.pixels[(size_t)y * p.w + MAX(p.w / 2, x / 5 * 5)];
	return p;
}

Bytes writePCX(const Picture &p, int bits, int planes, bool rle) {
	uint32 bytesPerLine = (uint32)((p.w * bits + 7) / 8);
	// PCX lines have an even length: 17 one-bit pixels need 3 bytes and take 4.
	bytesPerLine += bytesPerLine & 1;
	Bytes out;
	put8(out, 0x0A);
	put8(out, 5);
	put8(out, rle ? 1 : 0);
	put8(out, bits);
	put16LE(out, 0);
	put16LE(out, 0);
	put16LE(out, p.w - 1);
	put16LE(out, p.h - 1);
	put16LE(out, 72);
	put16LE(out, 72);
	// The header has room for 16 colours; a 256-colour palette goes behind the pixels instead.
	for (int i = 0; i < 48; i++)
		put8(out, p.indexed && bits * planes <= 4 && (size_t)i < p.palette.size() ? p.palette[i] : 0);
	put8(out, 0);
	put8(out, planes);
	put16LE(out, bytesPerLine);
	put16LE(out, 1);
	put16LE(out, 0);
	put16LE(out, 0);
	out.resize(128, 0);

	std::vector<byte> line(bytesPerLine * planes);
	for (int y = 0; y < p.h; y++) {
		std::fill(line.begin(), line.end(), 0);
		for (int x = 0; x < p.w; x++) {
			uint32 v = p.at(x, y);
			for (int pl = 0; pl < planes; pl++) {
				byte *plane = &line[pl * bytesPerLine];
				// True colour stores one whole byte per channel and plane, in the order red,
				// green, blue, alpha, so it expects 8 bits and at most four planes.
				if (!p.indexed) {
					static const int shifts[4] = {16, 8, 0, 24};
					plane[x] = chan(v, shifts[pl]);
				} else {
					// Each plane takes the next group of index bits, lowest first. With four 1-bit
					// planes, index 5 sets its bit in planes 0 and 2; pixel 10 lands in byte 1,
					// shifted left by 5.
					uint32 part = (v >> (pl * bits)) & ((1u << bits) - 1);
					int bitPos = x * bits;
					plane[bitPos / 8] |= (byte)(part << (8 - bits - bitPos % 8));
				}
			}
		}
		if (rle) {
			// Packing each plane by itself keeps runs from crossing a plane or line boundary.
			for (int pl = 0; pl < planes; pl++)
				pcxPackLine(out, &line[pl * bytesPerLine], bytesPerLine);
		} else {
			out.insert(out.end(), line.begin(), line.end());
		}
	}
	// The byte 0x0C announces the trailing palette, which is padded with zeros to 256 entries.
	if (p.indexed && bits * planes == 8) {
		put8(out, 0x0C);
		for (int i = 0; i < 768; i++)
			put8(out, (size_t)i < p.palette.size() ? p.palette[i] : 0);
	}
	return out;
}

namespace {

// One line of RLE8 / RLE4 codes: runs of equal pixels, literal stretches of three or more
// (padded to 16 bits), single pixels as runs of one; then the end-of-line code.
void bmpPackLine(Bytes &out, const std::vector<uint32> &line, int bits) {
	size_t i = 0, n = line.size();
	while (i < n) {
		size_t run = 1;
		while (i + run < n && run < 255 && line[i + run] == line[i])
			run++;
		if (run >= 2) {
			put8(out, (uint32)run);
			// An RLE4 run alternates between the two nibbles of its byte, so equal pixels need the
			// index in both.
			put8(out, bits == 8 ? line[i] : line[i] << 4 | line[i]);
			i += run;
			continue;
		}
		size_t lit = 1;
		// The stretch stops in front of a pair of equal pixels, leaving them to the next run
		// packet.
		while (i + lit < n && lit < 255 && !(i + lit + 1 < n && line[i + lit] == line[i + lit + 1]))
			lit++;
		// After a zero byte, 0, 1 and 2 mean end of line, end of bitmap and a position jump, so
		// stretches this short cannot be stored as literals.
		if (lit < 3) {
			for (size_t k = 0; k < lit; k++) {
				put8(out, 1);
				put8(out, bits == 8 ? line[i + k] : line[i + k] << 4);
			}
		} else {
			put8(out, 0);
			put8(out, (uint32)lit);
			// Two 4-bit pixels share a byte: 5 literals take 3 bytes, then one zero to reach an
			// even length.
			size_t bytes = bits == 8 ? lit : (lit + 1) / 2;
			for (size_t k = 0; k < bytes; k++) {
				if (bits == 8)
					put8(out, line[i + k]);
				else
					put8(out, line[i + 2 * k] << 4 | (i + 2 * k + 1 < i + lit ? line[i + 2 * k + 1] : 0));
			}
			if (bytes & 1)
				put8(out, 0);
		}
		i += lit;
	}
	put8(out, 0);
	put8(out, 0);
}

} // End of anonymous namespace

Bytes writeBMP(const Picture &p, int bits, bool rle, bool topDown) {
	uint32 colors = p.indexed ? (uint32)p.palette.size() / 3 : 0;
	// Rows are padded to four bytes: 5 pixels of 24 bits make 120 bits, rounded up to 16 bytes.
	uint32 stride = (uint32)((p.w * bits + 31) / 32 * 4);
	Bytes pixels;
	for (int i = 0; i < p.h; i++) {
		// BMP rows run from the bottom up unless the header gives a negative height, so this
		// choice must match the height written below.
		int y = topDown ? i : p.h - 1 - i;
		if (rle) {
			std::vector<uint32> line(p.pixels.begin() + (size_t)y * p.w, p.pixels.begin() + (size_t)(y + 1) * p.w);
			bmpPackLine(pixels, line, bits);
			continue;
		}
		Bytes row(stride, 0);
		for (int x = 0; x < p.w; x++) {
			uint32 v = p.at(x, y);
			if (bits <= 8) {
				int bitPos = x * bits;
				row[bitPos / 8] |= (byte)(v << (8 - bits - bitPos % 8));
			} else if (bits == 16) {
				// Each channel keeps its top five bits, with red highest: 0xFF8040 gives 31, 16
				// and 8, or 0x7E08.
				uint32 c = (uint32)(chan(v, 16) >> 3) << 10 | (uint32)(chan(v, 8) >> 3) << 5 | chan(v, 0) >> 3;
				row[x * 2] = (byte)c;
				row[x * 2 + 1] = (byte)(c >> 8);
			} else {
				byte *d = &row[x * (bits / 8)];
				d[0] = chan(v, 0);
				d[1] = chan(v, 8);
				d[2] = chan(v, 16);
				if (bits == 32)
					d[3] = chan(v, 24);
			}
		}
		pixels.insert(pixels.end(), row.begin(), row.end());
	}
	// The end-of-bitmap code follows the last line's own end-of-line code.
	if (rle) {
		put8(pixels, 0);
		put8(pixels, 1);
	}

	// The pixels start behind the 14-byte file header, the 40-byte info header and four bytes per
	// palette entry.
	uint32 dataOffset = 14 + 40 + colors * 4;
	Bytes out;
	put8(out, 'B');
	put8(out, 'M');
	put32LE(out, dataOffset + (uint32)pixels.size());
	put32LE(out, 0);
	put32LE(out, dataOffset);
	put32LE(out, 40);
	put32LE(out, (uint32)p.w);
	put32LE(out, topDown ? (uint32)-p.h : (uint32)p.h);
	put16LE(out, 1);
	put16LE(out, (uint32)bits);
	put32LE(out, rle ? (bits == 8 ? 1 : 2) : 0);
	put32LE(out, (uint32)pixels.size());
	put32LE(out, 2835);
	put32LE(out, 2835);
	put32LE(out, colors);
	put32LE(out, 0);
	for (uint32 i = 0; i < colors; i++) {
		put8(out, p.palette[i * 3 + 2]);
		put8(out, p.palette[i * 3 + 1]);
		put8(out, p.palette[i * 3]);
		put8(out, 0);
	}
	out.insert(out.end(), pixels.begin(), pixels.end());
	return out;
}

Bytes writeTGA(const Picture &p, int type, int bits, bool topDown) {
	// Types 9 and up are the run-length forms of types 1 to 3, so subtracting 8 leaves the pixel
	// kind.
	int kind = type >= 9 ? type - 8 : type;
	bool rle = type >= 9;
	// True-colour pictures also get a two-entry colour map they do not use; a reader has to skip
	// its bytes to find the pixels.
	uint32 mapLength = kind == 1 ? (uint32)p.palette.size() / 3 : (kind == 2 ? 2 : 0);
	int alphaBits = kind == 2 && bits == 32 ? 8 : (kind == 2 && bits == 16 ? 1 : 0);
	Bytes out;
	// The first byte is the length of the identification text, the three bytes inserted after the
	// header; the two must change together.
	put8(out, 3);
	put8(out, mapLength ? 1 : 0);
	put8(out, (uint32)type);
	put16LE(out, 0);
	put16LE(out, mapLength);
	put8(out, mapLength ? 24 : 0);
	put16LE(out, 0);
	put16LE(out, 0);
	put16LE(out, (uint32)p.w);
	put16LE(out, (uint32)p.h);
	put8(out, (uint32)bits);
	// The low bits hold the number of alpha bits, and 0x20 marks the top row as coming first.
	put8(out, (uint32)alphaBits | (topDown ? 0x20 : 0));
	out.insert(out.end(), {'i', 'd', '!'});
	for (uint32 i = 0; i < mapLength; i++) {
		if (kind == 1) {
			put8(out, p.palette[i * 3 + 2]);
			put8(out, p.palette[i * 3 + 1]);
			put8(out, p.palette[i * 3]);
		} else {
			out.insert(out.end(), {0x12, 0x34, 0x56});
		}
	}

	// Every pixel in file order, as its bytes.
	std::vector<Bytes> pix;
	for (int i = 0; i < p.h; i++) {
		int y = topDown ? i : p.h - 1 - i;
		for (int x = 0; x < p.w; x++) {
			uint32 v = p.at(x, y);
			Bytes b;
			if (kind != 2) {
				put8(b, v);
			} else if (bits <= 16) {
				uint32 c = (uint32)(chan(v, 16) >> 3) << 10 | (uint32)(chan(v, 8) >> 3) << 5 | chan(v, 0) >> 3;
				if (bits == 16 && chan(v, 24) >= 128)
					c |= 0x8000;
				put16LE(b, c);
			} else {
				b = {chan(v, 0), chan(v, 8), chan(v, 16)};
				if (bits == 32)
					put8(b, chan(v, 24));
			}
			pix.push_back(b);
		}
	}
	size_t i = 0;
	while (i < pix.size()) {
		if (!rle) {
			out.insert(out.end(), pix[i].begin(), pix[i].end());
			i++;
			continue;
		}
		size_t run = 1;
		// The list covers the whole picture, so a packet may continue from one row into the next.
		while (i + run < pix.size() && run < 128 && pix[i + run] == pix[i])
			run++;
		if (run >= 2) {
			// The top bit marks a run and the other seven hold the count less one: five equal
			// pixels give 0x84, and 128 is the most that fits.
			put8(out, 0x80 | (uint32)(run - 1));
			out.insert(out.end(), pix[i].begin(), pix[i].end());
			i += run;
			continue;
		}
		size_t raw = 1;
		while (i + raw < pix.size() && raw < 128 && !(i + raw + 1 < pix.size() && pix[i + raw] == pix[i + raw + 1]))
			raw++;
		put8(out, (uint32)(raw - 1));
		for (size_t k = 0; k < raw; k++)
			out.insert(out.end(), pix[i + k].begin(), pix[i + k].end());
		i += raw;
	}
	return out;
}

namespace {

// Packs codes of varying width from the lowest bit up.
struct BitPacker {
	Bytes bytes;
	uint32 acc = 0;
	int bits = 0;
	void put(uint32 code, int width) {
		// Fewer than eight bits are pending on entry, so codes of up to 12 bits fit the
		// accumulator easily. Codes 4 and 5 at width 3 combine to 4 | 5 << 3 = 0x2C.
		acc |= code << bits;
		bits += width;
		while (bits >= 8) {
			bytes.push_back((byte)acc);
			acc >>= 8;
			bits -= 8;
		}
	}
	void flush() {
		if (bits > 0)
			bytes.push_back((byte)acc);
		acc = 0;
		bits = 0;
	}
};

// Writes either plain pixel codes or real LZW, both starting with a clear code and ending with the
// end code. Pixels must be below the clear code. With a minimum size of 2, four pixels of value 1
// compress to the codes 4, 1, 6, 1, 5.
Bytes gifLZW(const std::vector<byte> &pixels, int minCodeSize, bool compress) {
	const uint32 clearCode = 1u << minCodeSize, endCode = clearCode + 1;
	BitPacker out;
	int width = minCodeSize + 1;
	out.put(clearCode, width);
	if (!compress) {
		uint32 sinceClear = 0;
		for (byte px : pixels) {
			// The reader adds table entries even when none are used. Clearing after clearCode - 2
			// pixels, 254 for 8-bit data, comes before its codes would grow a bit wider than the
			// fixed width used here.
			if (sinceClear == clearCode - 2) {
				out.put(clearCode, width);
				sinceClear = 0;
			}
			out.put(px, width);
			sinceClear++;
		}
		out.put(endCode, width);
		out.flush();
		return out.bytes;
	}
	// Dictionary of (prefix code, next byte) -> code.
	std::vector<int> table((size_t)4096 * 256, -1);
	uint32 next = clearCode + 2;
	// A negative value means that no string has been started; otherwise this is the code of the
	// longest match so far.
	int cur = -1;
	for (byte px : pixels) {
		if (cur < 0) {
			cur = px;
			continue;
		}
		int &entry = table[(size_t)cur * 256 + px];
		if (entry >= 0) {
			cur = entry;
			continue;
		}
		out.put((uint32)cur, width);
		if (next < 4096) {
			entry = (int)next++;
			// The reader adds its entry one code later, so the width grows once it has to hold
			// the code just added.
			if (next > (1u << width) && width < 12)
				width++;
		} else {
			// All 4096 codes are taken, so the reader is told to start over, with the clear code
			// still at the old width. Table, next code and width must be reset together to stay in
			// step with it.
			out.put(clearCode, width);
			std::fill(table.begin(), table.end(), -1);
			next = clearCode + 2;
			width = minCodeSize + 1;
		}
		cur = px;
	}
	// The last match is still unwritten when the pixels run out; an empty picture has none.
	if (cur >= 0)
		out.put((uint32)cur, width);
	out.put(endCode, width);
	out.flush();
	return out.bytes;
}

} // End of anonymous namespace

Bytes writeGIF(const Picture &p, int transparent, bool interlaced, bool compress) {
	// The GIF table size is a power of two, here at least 4 entries: a palette of 16 colours is 48
	// bytes and stops at 4 bits.
	int tableBits = 2;
	while ((1u << tableBits) * 3 < p.palette.size())
		tableBits++;
	Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
	put16LE(out, (uint32)p.w);
	put16LE(out, (uint32)p.h);
	put8(out, 0x80 | 0x70 | (uint32)(tableBits - 1));
	put8(out, 0);
	put8(out, 0);
	for (uint32 i = 0; i < (3u << tableBits); i++)
		put8(out, i < p.palette.size() ? p.palette[i] : 0);
	// An application extension any reader must skip.
	out.insert(out.end(), {0x21, 0xFF, 11, 'T', 'E', 'S', 'T', 'A', 'P', 'P', 'L', '1', '.', '0', 3, 1, 0, 0, 0});
	// The graphic control block must precede the image it applies to; its packed byte of 1 says
	// that the transparent index is valid.
	if (transparent >= 0)
		out.insert(out.end(), {0x21, 0xF9, 4, 1, 10, 0, (byte)transparent, 0});
	put8(out, 0x2C);
	put16LE(out, 0);
	put16LE(out, 0);
	put16LE(out, (uint32)p.w);
	put16LE(out, (uint32)p.h);
	put8(out, interlaced ? 0x40 : 0);

	std::vector<byte> pixels;
	std::vector<int> rows;
	if (interlaced) {
		// Four passes visit the rows: a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5,
		// 7, 9.
		const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
		for (int pass = 0; pass < 4; pass++)
			for (int y = start[pass]; y < p.h; y += step[pass])
				rows.push_back(y);
	} else {
		for (int y = 0; y < p.h; y++)
			rows.push_back(y);
	}
	for (int y : rows)
		for (int x = 0; x < p.w; x++)
			pixels.push_back((byte)p.at(x, y));
	int minCodeSize = MAX(2, tableBits);
	put8(out, (uint32)minCodeSize);
	Bytes lzw = gifLZW(pixels, minCodeSize, compress);
	// The code stream is cut into blocks of at most 255 bytes, each led by its length; a zero
	// length ends them, so no block may be empty.
	for (size_t i = 0; i < lzw.size(); i += 255) {
		size_t n = MIN((size_t)255, lzw.size() - i);
		put8(out, (uint32)n);
		out.insert(out.end(), lzw.begin() + i, lzw.begin() + i + n);
	}
	put8(out, 0);
	put8(out, 0x3B);
	return out;
}

namespace {

// PackBits over units of 1 or 2 bytes: runs of two or more equal units as (1 - n, unit),
// everything else as literal stretches (n - 1, units...), at most 128 units a packet.
Bytes packBits(const Bytes &row, size_t unit) {
	Bytes out;
	size_t n = row.size() / unit, i = 0;
	auto same = [&](size_t a, size_t b) { return memcmp(&row[a * unit], &row[b * unit], unit) == 0; };
	while (i < n) {
		size_t run = 1;
		while (i + run < n && run < 128 && same(i, i + run))
			run++;
		if (run >= 2) {
			// A run of n is stored as 1 - n in one signed byte: three equal units give -2, or
			// 0xFE.
			put8(out, (uint32)(1 - (int)run) & 0xFF);
			out.insert(out.end(), row.begin() + i * unit, row.begin() + (i + 1) * unit);
			i += run;
			continue;
		}
		size_t lit = 1;
		while (i + lit < n && lit < 128 && !(i + lit + 1 < n && same(i + lit, i + lit + 1)))
			lit++;
		put8(out, (uint32)(lit - 1));
		out.insert(out.end(), row.begin() + i * unit, row.begin() + (i + lit) * unit);
		i += lit;
	}
	return out;
}

void putRect(Bytes &b, int top, int left, int bottom, int right) {
	put16BE(b, (uint32)top);
	put16BE(b, (uint32)left);
	put16BE(b, (uint32)bottom);
	put16BE(b, (uint32)right);
}

} // End of anonymous namespace

Bytes writePICT(const Picture &p, int bits, const PICTOptions &o) {
	bool direct = !p.indexed;
	// A negative option picks the usual packing: channel by channel for 32 bits, by 16-bit units
	// for 16 bits, and type 0 for indexed pixels.
	int packType = o.packType >= 0 ? o.packType : (direct ? (bits == 32 ? 4 : 3) : 0);
	Bytes out;
	put16BE(out, 0); // size, filled in below
	putRect(out, 0, 0, p.h, p.w);
	if (o.version1) {
		out.insert(out.end(), {0x11, 0x01, 0xA0, 0x00, 0x82, 0x01, 0x00, 0x0A});
		putRect(out, 0, 0, p.h, p.w);
	} else {
		put16BE(out, 0x0011);
		put16BE(out, 0x02FF);
		put16BE(out, 0x0C00); // extended header: version -2, resolution, source rectangle
		put16BE(out, 0xFFFE);
		put16BE(out, 0);
		put32BE(out, 0x00480000);
		put32BE(out, 0x00480000);
		putRect(out, 0, 0, p.h, p.w);
		put32BE(out, 0);
		put16BE(out, 0x001E);
		put16BE(out, 0x0001);
		// A region's size counts its own two bytes and the eight of its rectangle.
		put16BE(out, 10);
		putRect(out, 0, 0, p.h, p.w);
		put16BE(out, 0x0000);
		put16BE(out, 0x00A1); // long comment of 3 bytes: the next opcode is padded to a word
		put16BE(out, 100);
		put16BE(out, 3);
		out.insert(out.end(), {1, 2, 3});
		put8(out, 0);
		put16BE(out, 0x001A);
		out.insert(out.end(), {0xFF, 0xFF, 0, 0, 0, 0});
	}

	for (int band = 0; band < o.bands; band++) {
		// Each band starts where the one before ended, whatever the rounding: 10 rows in 3 bands
		// split at 0, 3, 6 and 10.
		int top = p.h * band / o.bands, bottom = p.h * (band + 1) / o.bands;
		uint32 rowBytes;
		if (!direct)
			rowBytes = (uint32)((p.w * bits + 15) / 16 * 2);
		else
			rowBytes = (uint32)(p.w * bits / 8);
		// Rows under 8 bytes are stored plain even under the packed opcodes, so a reader has to
		// look at the row size as well as the packing type.
		bool packed = rowBytes >= 8 && packType != 1 && packType != 2;
		uint32 op = direct ? (o.region ? 0x9B : 0x9A) : (o.region ? 0x99 : 0x98);
		if (o.version1)
			put8(out, op);
		else
			put16BE(out, op);
		if (direct)
			put32BE(out, 0x000000FF);
		// The top bit of the row size tells a pixel map from a plain bitmap, which has neither the
		// longer header nor a colour table.
		put16BE(out, rowBytes | (o.bitmap ? 0 : 0x8000));
		putRect(out, top, 0, bottom, p.w);
		if (!o.bitmap) {
			put16BE(out, 0);
			put16BE(out, (uint32)packType);
			put32BE(out, 0);
			put32BE(out, 0x00480000);
			put32BE(out, 0x00480000);
			put16BE(out, direct ? 16 : 0);
			put16BE(out, (uint32)bits);
			put16BE(out, direct ? (uint32)o.components : 1);
			put16BE(out, direct ? (bits == 32 ? 8 : 5) : (uint32)bits);
			put32BE(out, 0);
			put32BE(out, 0);
			put32BE(out, 0);
		}
		if (!direct && !o.bitmap) {
			uint32 colors = (uint32)p.palette.size() / 3;
			put32BE(out, 0);
			put16BE(out, 0);
			// The table stores its highest index, not its count, so the palette must not be empty.
			put16BE(out, colors - 1);
			for (uint32 i = 0; i < colors; i++) {
				put16BE(out, i);
				for (int c = 0; c < 3; c++)
					put16BE(out, p.palette[i * 3 + c] * 0x101u);
			}
		}
		putRect(out, top, 0, bottom, p.w);
		putRect(out, top, 0, bottom, p.w);
		put16BE(out, 0);
		if (o.region) {
			put16BE(out, 10);
			putRect(out, top, 0, bottom, p.w);
		}
		for (int y = top; y < bottom; y++) {
			Bytes row;
			size_t unit = 1;
			if (!direct) {
				row.assign(rowBytes, 0);
				for (int x = 0; x < p.w; x++)
					row[x * bits / 8] |= (byte)(p.at(x, y) << (8 - bits - x * bits % 8));
			} else if (bits == 16) {
				// Packing 16-bit pixels by whole units keeps a run from splitting a pixel between
				// its two bytes.
				unit = 2;
				for (int x = 0; x < p.w; x++) {
					uint32 v = p.at(x, y);
					put16BE(row, (uint32)(chan(v, 16) >> 3) << 10 | (uint32)(chan(v, 8) >> 3) << 5 | chan(v, 0) >> 3);
				}
			} else if (packType == 2) {
				for (int x = 0; x < p.w; x++)
					row.insert(row.end(), {chan(p.at(x, y), 16), chan(p.at(x, y), 8), chan(p.at(x, y), 0)});
			} else if (!packed) {
				for (int x = 0; x < p.w; x++)
					put32BE(row, p.at(x, y) | (o.components == 4 ? 0 : 0xFF000000));
			} else {
				static const int shifts[4] = {24, 16, 8, 0};
				// All values of one channel come before the next channel's, which lines up equal
				// bytes for the packer; alpha leads when there are four components.
				for (int c = o.components == 4 ? 0 : 1; c < 4; c++)
					for (int x = 0; x < p.w; x++)
						put8(row, chan(p.at(x, y), shifts[c]));
			}
			if (!packed) {
				out.insert(out.end(), row.begin(), row.end());
				continue;
			}
			Bytes pk = packBits(row, unit);
			// The packed length takes two bytes once the unpacked row size exceeds 250; the test
			// uses rowBytes, not the packed length, because that is what the reader knows
			// beforehand.
			if (rowBytes > 250)
				put16BE(out, (uint32)pk.size());
			else
				put8(out, (uint32)pk.size());
			out.insert(out.end(), pk.begin(), pk.end());
		}
		// Version 2 opcodes start on even offsets, while packed rows can end on an odd one;
		// version 1 opcodes are single bytes and need no padding.
		if ((out.size() & 1) && !o.version1)
			put8(out, 0);
	}
	if (o.version1)
		put8(out, 0xFF);
	else
		put16BE(out, 0x00FF);
	// The size field holds the low 16 bits of the length. It has to be filled in before the
	// 512-byte file header moves the picture away from offset 0.
	out[0] = (byte)(out.size() >> 8);
	out[1] = (byte)out.size();
	if (o.fileHeader)
		out.insert(out.begin(), 512, 0);
	return out;
}

} // End of namespace ImageTest

namespace ImageTest {

namespace {

uint32 crc32Of(const byte *data, size_t n, uint32 crc = 0) {
	// Inverting on entry and exit lets an earlier result be passed in as crc to continue over more
	// data.
	crc = ~crc;
	for (size_t i = 0; i < n; i++) {
		crc ^= data[i];
		for (int k = 0; k < 8; k++)
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
	}
	return ~crc;
}

} // End of anonymous namespace

void pngChunk(Bytes &out, const char *type, const Bytes &data) {
	put32BE(out, (uint32)data.size());
	const size_t start = out.size();
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), data.begin(), data.end());
	// The checksum covers the type and the data but not the length field, hence the start taken
	// after the length.
	put32BE(out, crc32Of(&out[start], out.size() - start));
}

namespace {

int paeth(int a, int b, int c) {
	const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
	// Picks the neighbour nearest to a + b - c, with ties going to left, then above. For 10, 20
	// and 15 the estimate is 15, so c wins.
	return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The samples of pixel (x, y) as the file stores them (before packing into `bits`).
std::vector<uint32> pngSamples(const Picture &p, int colorType, int x, int y) {
	const uint32 v = p.at(x, y);
	switch (colorType) {
	case 0:
	case 3:
		return {v};
	case 2:
		return {chan(v, 16), chan(v, 8), chan(v, 0)};
	case 4:
		return {chan(v, 16), chan(v, 24)};
	default:
		return {chan(v, 16), chan(v, 8), chan(v, 0), chan(v, 24)};
	}
}

void putSample(Bytes &b, uint32 v, int bits) {
	if (bits == 16)
		put16BE(b, v << 8 | (v ^ 0xA5));
	else
		put8(b, v);
}

// The pixels (x0 + i * dx, y0 + j * dy) as filtered scan lines of `bits` per sample.
void pngPass(Bytes &raw, const Picture &p, int colorType, int bits, int x0, int y0, int dx, int dy) {
	const int channels = (int)pngSamples(p, colorType, 0, 0).size();
	// Counts the columns and rows this pass hits, rounding up: width 10 from column 4 in steps of
	// 8 gives one. A pass without pixels writes nothing, not even filter bytes.
	const int w = (p.w - x0 + dx - 1) / dx, h = (p.h - y0 + dy - 1) / dy;
	if (w <= 0 || h <= 0)
		return;
	const int pixelBits = channels * bits;
	const size_t lineBytes = ((size_t)w * pixelBits + 7) / 8;
	// Filters look back by whole bytes, and at least one, even when several pixels share a byte.
	const size_t bpp = pixelBits >= 8 ? (size_t)pixelBits / 8 : 1;
	Bytes prior(lineBytes, 0);
	for (int j = 0; j < h; j++) {
		Bytes line;
		uint32 acc = 0;
		int filled = 0;
		for (int i = 0; i < w; i++)
			for (uint32 s : pngSamples(p, colorType, x0 + i * dx, y0 + j * dy)) {
				if (bits >= 8) {
					putSample(line, s, bits);
					continue;
				}
				// Samples fill a byte from its high end. Widths of 1, 2 and 4 divide eight, so the
				// count meets 8 exactly.
				acc = acc << bits | s;
				filled += bits;
				if (filled == 8) {
					put8(line, acc);
					acc = 0;
					filled = 0;
				}
			}
		if (filled)
			put8(line, acc << (8 - filled));
		// The filter follows the picture row, so five successive rows of a plain picture go
		// through all five types.
		const int filter = (y0 + j * dy) % 5;
		put8(raw, filter);
		for (size_t k = 0; k < lineBytes; k++) {
			// Predictions use unfiltered bytes, with zeros to the left of the line and above the
			// first one. The difference wraps to a byte, which the reader undoes by adding modulo
			// 256.
			const int a = k >= bpp ? line[k - bpp] : 0, b = prior[k], c = k >= bpp ? prior[k - bpp] : 0;
			const int predicted[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
			put8(raw, line[k] - predicted[filter]);
		}
		prior = line;
	}
}

} // End of anonymous namespace

Bytes writePNG(const Picture &p, int colorType, int bits, const PNGOptions &o) {
	Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	Bytes ihdr;
	put32BE(ihdr, p.w);
	put32BE(ihdr, p.h);
	put8(ihdr, bits);
	put8(ihdr, colorType);
	put8(ihdr, 0);
	put8(ihdr, 0);
	put8(ihdr, o.interlaced ? 1 : 0);
	pngChunk(out, "IHDR", ihdr);
	if (colorType == 3)
		pngChunk(out, "PLTE", p.palette);
	if (o.transparency) {
		Bytes trns;
		if (colorType == 3) {
			// Only index 1 is fully transparent; the partly transparent neighbours check that a
			// reader looks for alpha 0 and not just for an entry.
			const byte alphas[] = {200, 0, 90};
			trns.assign(alphas, alphas + MIN<size_t>(3, p.palette.size() / 3));
		} else {
			for (uint32 s : pngSamples(p, colorType, 0, 0))
				put16BE(trns, bits == 16 ? (s << 8 | (s ^ 0xA5)) : s);
		}
		pngChunk(out, "tRNS", trns);
	}

	Bytes raw;
	if (o.interlaced) {
		// The seven Adam7 passes, each as first column, first row, column step and row step.
		const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
		                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
		for (const auto &q : passes)
			pngPass(raw, p, colorType, bits, q[0], q[1], q[2], q[3]);
	} else {
		pngPass(raw, p, colorType, bits, 0, 0, 1, 1);
	}
	// zlib: stored blocks and the Adler-32 of the raw bytes.
	Bytes z = {0x78, 0x01};
	// A stored block holds at most 65535 bytes, followed in its header by the complement of that
	// length; the test for at == 0 yields a final block even without data.
	for (size_t at = 0; at == 0 || at < raw.size(); at += 65535) {
		const size_t n = MIN<size_t>(65535, raw.size() - at);
		put8(z, at + n >= raw.size() ? 1 : 0);
		put16LE(z, (uint32)n);
		put16LE(z, (uint32)~n & 0xFFFF);
		z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
	}
	uint32 s1 = 1, s2 = 0;
	for (byte b : raw) {
		s1 = (s1 + b) % 65521;
		s2 = (s2 + s1) % 65521;
	}
	put32BE(z, s2 << 16 | s1);
	// Splitting the zlib stream in the middle makes the reader join consecutive IDAT chunks.
	const size_t half = z.size() / 2;
	pngChunk(out, "IDAT", Bytes(z.begin(), z.begin() + half));
	pngChunk(out, "IDAT", Bytes(z.begin() + half, z.end()));
	pngChunk(out, "IEND", Bytes());
	return out;
}

} // End of namespace ImageTest
