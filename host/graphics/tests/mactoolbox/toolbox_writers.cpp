/*
 * Builds Macintosh fonts, icons, pictures and resource files as bytes, from strings and small
 * structs. Multi-byte values go out big-endian whatever the host, mostly through put16() and
 * put32(). The font and icon writers return a finished body in one call. PictWriter instead
 * gathers a picture in _out over chained calls: the constructor writes the header, the other calls
 * append opcodes and data, and finish() closes the stream.
 */
#include "graphics/tests/mactoolbox/toolbox_writers.h"

#include "common/endian.h"
#include "common/macresman.h"
#include "common/memstream.h"

#include <algorithm>

namespace ToolboxWriters {

namespace {

void put16(Bytes &b, uint16 v) {
	b.push_back((byte)(v >> 8));
	b.push_back((byte)v);
}

void put32(Bytes &b, uint32 v) {
	put16(b, (uint16)(v >> 16));
	put16(b, (uint16)v);
}

} // End of anonymous namespace

Bytes writeResourceFile(const std::vector<FormatWriters::MacResource> &resources, const std::string &name) {
	const Bytes fork = FormatWriters::writeResourceFork(resources);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::MacResManager::writeMacBinary(out, nullptr, 0, fork.data(), (uint32)fork.size(), name.c_str(),
	                                      0x4150504C, 0x3F3F3F3F);
	return Bytes(out.getData(), out.getData() + out.size());
}

Bytes writeNFNT(const std::vector<Glyph> &glyphs, int ascent, int descent) {
	int first = 255, last = 0, widMax = 1;
	for (const Glyph &g : glyphs) {
		first = std::min<int>(first, g.chr);
		last = std::max<int>(last, g.chr);
		widMax = std::max(widMax, g.advance);
	}
	const int height = ascent + descent;
	// One entry per code from first to last, one for the missing glyph and one closing entry:
	// codes 65 to 67 need 5.
	const int entries = last - first + 3;
	// Glyph images side by side, in character order.
	std::vector<int> loc(entries, 0);
	// 0xFFFF marks a code without a glyph; a real entry has offset 0 in the high byte and the
	// advance in the low one.
	std::vector<uint16> ow(entries, 0xFFFF);
	std::vector<const Glyph *> byChar(256, nullptr);
	for (const Glyph &g : glyphs)
		byChar[g.chr] = &g;
	int bit = 0;
	for (int c = first; c <= last; c++) {
		loc[c - first] = bit;
		if (byChar[c]) {
			bit += byChar[c]->rows.empty() ? 0 : (int)byChar[c]->rows[0].size();
			ow[c - first] = (uint16)byChar[c]->advance;
		}
	}
	loc[last - first + 1] = bit; // the missing glyph: empty, advance 1
	ow[last - first + 1] = 1;
	loc[last - first + 2] = bit;
	const int rowWords = (bit + 15) / 16;
	std::vector<uint16> image((size_t)(rowWords * height), 0);
	for (int c = first; c <= last; c++) {
		if (!byChar[c])
			continue;
		for (int y = 0; y < height && y < (int)byChar[c]->rows.size(); y++) {
			const std::string &r = byChar[c]->rows[y];
			for (int x = 0; x < (int)r.size(); x++)
				if (r[x] == '#') {
					const int b = loc[c - first] + x;
					// The leftmost pixel is the highest bit: b = 17 sets 0x4000 in word 1 of the
					// row.
					image[(size_t)(y * rowWords + b / 16)] |= (uint16)(0x8000 >> (b % 16));
				}
		}
	}
	Bytes out;
	// Counted in words from this field, which lies at byte 16 of the record, to the ow table: 1
	// word per row, height 8 and 3 entries give (26 + 16 + 6 - 16) / 2 = 16.
	const int owTLoc = (26 + rowWords * 2 * height + entries * 2 - 16) / 2;
	const uint16 record[13] = { 0x9000, (uint16)first, (uint16)last, (uint16)widMax, 0, (uint16)-descent,
	                            (uint16)widMax, (uint16)height, (uint16)owTLoc, (uint16)ascent, (uint16)descent, 0,
	                            (uint16)rowWords };
	for (uint16 w : record)
		put16(out, w);
	for (uint16 w : image)
		put16(out, w);
	for (int l : loc)
		put16(out, (uint16)l);
	for (uint16 w : ow)
		put16(out, w);
	return out;
}

Bytes writeFOND(int16 familyId, const std::vector<FontAssoc> &fonts) {
	Bytes out(52, 0);
	WRITE_BE_UINT16(out.data() + 2, (uint16)familyId);
	WRITE_BE_UINT16(out.data() + 6, 255); // last character
	put16(out, (uint16)(fonts.size() - 1));
	for (const FontAssoc &f : fonts) {
		put16(out, (uint16)f.size);
		put16(out, (uint16)f.style);
		put16(out, f.fontId);
	}
	return out;
}

Bytes writeICON(const std::vector<std::string> &rows) {
	Bytes out(128, 0);
	// Each row takes 4 bytes, so a '#' at row 1, column 9 sets 0x40 in byte 5. Anything past 32
	// rows or columns is dropped, and short input leaves zero bits.
	for (size_t y = 0; y < rows.size() && y < 32; y++)
		for (size_t x = 0; x < rows[y].size() && x < 32; x++)
			if (rows[y][x] == '#')
				out[y * 4 + x / 8] |= (byte)(0x80 >> (x % 8));
	return out;
}

Bytes packBits(const Bytes &row) {
	Bytes out;
	size_t i = 0;
	while (i < row.size()) {
		size_t run = 1;
		while (i + run < row.size() && run < 128 && row[i + run] == row[i])
			run++;
		if (run >= 3) {
			// A run of 3 gives the header -2 (0xFE) and one of 128 gives -127 (0x81), so 0x80
			// never comes out.
			out.push_back((byte)(int8)(1 - (int)run));
			out.push_back(row[i]);
			i += run;
			continue;
		}
		// A literal stretch up to the next run of three.
		size_t n = 0;
		// n ends at 1 or more, because the check above has ruled out a run of three at i; the
		// outer loop therefore moves on each time.
		while (i + n < row.size() && n < 128) {
			if (i + n + 2 < row.size() && row[i + n] == row[i + n + 1] && row[i + n] == row[i + n + 2])
				break;
			n++;
		}
		out.push_back((byte)(n - 1));
		out.insert(out.end(), row.begin() + (long)i, row.begin() + (long)(i + n));
		i += n;
	}
	return out;
}

PictWriter::PictWriter(const Common::Rect &frame, bool version1) : _v1(version1) {
	put16(_out, 0);
	rect(frame);
	if (_v1) {
		_out.push_back(0x11);
		_out.push_back(0x01);
	} else {
		op(0x0011).word(0x02FF);
		op(0x0C00).word(0xFFFE).word(0);
		put32(_out, 0x00480000);
		put32(_out, 0x00480000);
		rect(frame);
		put32(_out, 0);
	}
}

PictWriter &PictWriter::op(uint16 op) {
	if (_v1) {
		_out.push_back((byte)op);
	} else {
		// Version 2 opcodes start at even offsets, so odd-length data before one is padded with a
		// zero byte.
		if (_out.size() & 1)
			_out.push_back(0);
		put16(_out, op);
	}
	return *this;
}

PictWriter &PictWriter::u8(byte v) {
	_out.push_back(v);
	return *this;
}

PictWriter &PictWriter::word(uint16 v) {
	put16(_out, v);
	return *this;
}

PictWriter &PictWriter::rect(const Common::Rect &r) {
	return word((uint16)r.top).word((uint16)r.left).word((uint16)r.bottom).word((uint16)r.right);
}

PictWriter &PictWriter::point(int16 x, int16 y) {
	return word((uint16)y).word((uint16)x);
}

PictWriter &PictWriter::raw(const Bytes &b) {
	_out.insert(_out.end(), b.begin(), b.end());
	return *this;
}

PictWriter &PictWriter::bits(uint16 opcode, const Common::Rect &bounds, const PixelRows &rows, int pixelSize,
                             const Common::Rect &srcRect, const Common::Rect &dstRect, int16 mode) {
	const int w = bounds.width();
	// Rows are rounded up to whole 16-bit words: 5 pixels of 4 bits make 20 bits and take 4 bytes.
	const int rowBytes = ((w * pixelSize + 15) / 16) * 2;
	op(opcode);
	if (pixelSize == 1) {
		word((uint16)rowBytes);
		rect(bounds);
	} else {
		word((uint16)(0x8000 | rowBytes));
		rect(bounds);
		const uint16 pm[18] = { 0, 0, 0, 0, 0x48, 0, 0x48, 0, 0, (uint16)pixelSize, 1, (uint16)pixelSize, 0, 0, 0, 0, 0, 0 };
		for (uint16 v : pm)
			word(v);
		put32(_out, 0);
		word(0);
		const int entries = pixelSize == 8 ? 0 : 1 << pixelSize;
		word((uint16)(entries - 1));
		for (int i = 0; i < entries; i++) {
			// A grey ramp from white (0) to black (last).
			const uint16 v = (uint16)(0xFFFF - (uint32)0xFFFF * i / (entries - 1));
			word((uint16)i).word(v).word(v).word(v);
		}
	}
	rect(srcRect).rect(dstRect).word((uint16)mode);
	const bool region = opcode == 0x0091 || opcode == 0x0099;
	// A region of 10 bytes is just its size word and bounding box, which makes it the plain
	// rectangle dstRect.
	if (region)
		word(10).rect(dstRect);
	// Rows shorter than 8 bytes are stored raw even under the packed opcodes, and then carry no
	// byte count.
	const bool packed = (opcode == 0x0098 || opcode == 0x0099) && rowBytes >= 8;
	for (const std::vector<byte> &pixels : rows) {
		Bytes row((size_t)rowBytes, 0);
		for (int x = 0; x < w && x < (int)pixels.size(); x++) {
			const int bitPos = x * pixelSize;
			// With 4-bit pixels, x = 0 is shifted left by 4 and x = 1 by 0. A value must fit in
			// pixelSize bits, or it would spill into the pixel to its left.
			row[(size_t)(bitPos / 8)] |= (byte)(pixels[(size_t)x] << (8 - pixelSize - bitPos % 8));
		}
		if (packed) {
			const Bytes p = packBits(row);
			if (rowBytes > 250)
				word((uint16)p.size());
			else
				u8((byte)p.size());
			raw(p);
		} else {
			raw(row);
		}
	}
	return *this;
}

// Call this once, after everything else, since each call appends another end opcode. The size goes
// into the word the constructor reserved and keeps only its low 16 bits.
Bytes PictWriter::finish() {
	op(0x00FF);
	WRITE_BE_UINT16(_out.data(), (uint16)_out.size());
	return _out;
}

} // End of namespace ToolboxWriters
