/*
 * Turns the bytes of a BMP file into a surface, and writes a surface back out as one. loadStream
 * holds the whole file in memory and checks headers, masks, palette and pixel offset in file
 * order, since each later position builds on the earlier ones. It then creates _surface and fills
 * it: palette indices for up to 8 bits per pixel, RGBA32 above that. Run-length data goes to
 * decodeRLE, which takes its dimensions from _surface and so must run after the surface exists.
 * writeBMP shares only the constants and uses no decoder state.
 */
#include "image/bmp.h"
#include "common/array.h"
#include "common/textconsole.h"

namespace Image {

namespace {

const uint32 kFileHeaderSize = 14;

// Values of the compression field at offset 16 of the info header. Bit fields must stay the
// highest, because loadStream refuses everything above it as unsupported.
enum {
	kCompressionRGB = 0,
	kCompressionRLE8 = 1,
	kCompressionRLE4 = 2,
	kCompressionBitFields = 3
};

// One channel described by a bit mask: where it sits and how wide it is.
struct Channel {
	uint32 mask = 0;
	int shift = 0;
	// Zero marks an absent channel: get then returns its default, and loadStream refuses bit-field
	// pictures lacking red, green or blue.
	int bits = 0;

	// Counts the zero bits below the mask, then the ones above them: 0x7C00 gives shift 10 and
	// bits 5.
	void set(uint32 m) {
		mask = m;
		shift = 0;
		bits = 0;
		// A zero mask has to leave here, as the first loop below would never meet a set bit.
		if (!m)
			return;
		while (!(m & 1)) {
			m >>= 1;
			shift++;
		}
		while (m & 1) {
			m >>= 1;
			bits++;
		}
	}

	// The channel's value widened to 8 bits by repeating its top bits (dflt when absent).
	byte get(uint32 v, byte dflt) const {
		if (!bits)
			return dflt;
		uint32 c = (v & mask) >> shift;
		if (bits >= 8)
			return (byte)(c >> (bits - 8));
		uint32 r = 0;
		// Copies of the value are laid end to end until 8 bits are filled. With 5 bits, 22 gives
		// 176, then 176 >> 5 = 5, together 181; the full value 31 becomes 255, which a plain shift
		// would miss.
		for (int filled = 0; filled < 8; filled += bits)
			r |= (c << (8 - bits)) >> filled;
		return (byte)r;
	}
};

} // End of anonymous namespace

BitmapDecoder::BitmapDecoder() : PictureDecoder("BMP") {
}

bool BitmapDecoder::loadStream(Common::SeekableReadStream &stream) {
	Common::Array<byte> file;
	// The minimum of 26 bytes covers the signature, the pixel offset and the info size, which are
	// read before any further length check.
	if (!readWholeFile(stream, kFileHeaderSize + 12, "file shorter than its headers", file))
		return false;
	const uint32 total = file.size();
	const byte *f = file.data();
	uint32 size = (uint32)total;

	if (f[0] != 'B' || f[1] != 'M')
		return fail("not a bitmap (no BM signature)");
	uint32 dataOffset = READ_LE_UINT32(f + 10);
	uint32 infoSize = READ_LE_UINT32(f + 14);
	if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
		return fail("unknown info header size");
	if (kFileHeaderSize + infoSize > size)
		return fail("info header truncated");
	const byte *info = f + kFileHeaderSize;

	int32 width, height;
	uint32 bits, compression = kCompressionRGB, colorsUsed = 0;
	// The 12-byte header has 16-bit dimensions and no compression or colour count, so the defaults
	// above stand for it.
	if (infoSize == 12) {
		width = READ_LE_UINT16(info + 4);
		height = READ_LE_INT16(info + 6);
		bits = READ_LE_UINT16(info + 10);
	} else {
		width = READ_LE_INT32(info + 4);
		height = READ_LE_INT32(info + 8);
		bits = READ_LE_UINT16(info + 14);
		compression = READ_LE_UINT32(info + 16);
		colorsUsed = READ_LE_UINT32(info + 32);
	}
	bool topDown = height < 0;
	// Negated in 64 bits because the lowest int32 has no positive counterpart in 32 bits.
	int64 h64 = topDown ? -(int64)height : height;
	if (width <= 0 || h64 == 0)
		return fail("empty or negative picture size");
	if (!fitsMaxSize(width, h64))
		return fail("picture too large");
	int h = (int)h64, w = width;

	bool rle = compression == kCompressionRLE8 || compression == kCompressionRLE4;
	if (compression == kCompressionRLE8 && bits != 8)
		return fail("RLE8 needs 8 bits per pixel");
	if (compression == kCompressionRLE4 && bits != 4)
		return fail("RLE4 needs 4 bits per pixel");
	if (compression == kCompressionBitFields && bits != 16 && bits != 32)
		return fail("bit-field masks need 16 or 32 bits per pixel");
	if (compression > kCompressionBitFields)
		return fail("unsupported compression");
	if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
		return fail("unsupported bits per pixel");

	// Masks: inside the longer headers, or three words after the 40-byte one.
	uint32 paletteStart = kFileHeaderSize + infoSize;
	Channel red, green, blue, alpha;
	if (compression == kCompressionBitFields) {
		const byte *masks = info + 40;
		if (infoSize == 40) {
			if (paletteStart + 12 > size)
				return fail("bit-field masks truncated");
			masks = f + paletteStart;
			// Moves past the masks, so the offset check below also refuses pixel data that
			// overlaps them.
			paletteStart += 12;
		}
		red.set(READ_LE_UINT32(masks));
		green.set(READ_LE_UINT32(masks + 4));
		blue.set(READ_LE_UINT32(masks + 8));
		if (infoSize >= 56)
			alpha.set(READ_LE_UINT32(masks + 12));
	} else if (bits == 16) {
		red.set(0x7C00);
		green.set(0x03E0);
		blue.set(0x001F);
	} else if (bits == 32) {
		red.set(0x00FF0000);
		green.set(0x0000FF00);
		blue.set(0x000000FF);
	}
	if (compression == kCompressionBitFields && (!red.bits || !green.bits || !blue.bits))
		return fail("bit-field mask without bits");

	// Also keeps the subtraction that gives dataSize from wrapping below zero.
	if (dataOffset < paletteStart || dataOffset > size)
		return fail("pixel data offset outside the file");

	if (bits <= 8) {
		uint32 count = colorsUsed ? colorsUsed : 1u << bits;
		if (count > 256)
			return fail("palette larger than 256 colours");
		uint32 entrySize = infoSize == 12 ? 3 : 4;
		if ((uint64)paletteStart + (uint64)count * entrySize > size)
			return fail("palette truncated");
		for (uint32 i = 0; i < count; i++) {
			const byte *e = f + paletteStart + i * entrySize;
			// File entries are stored blue, green, red; _palette takes red first.
			_palette[i * 3] = e[2];
			_palette[i * 3 + 1] = e[1];
			_palette[i * 3 + 2] = e[0];
		}
		_paletteCount = (uint16)count;
	}

	const byte *data = f + dataOffset;
	uint32 dataSize = size - dataOffset;
	if (rle) {
		// A two-byte code sets at most 255 pixels: a picture larger than its codes can cover is
		// refused before its surface is made.
		if ((uint64)w * h > (uint64)dataSize * 128)
			return fail("run-length data too short for the picture size");
		_surface.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatCLUT8());
		return decodeRLE(data, dataSize, bits, topDown);
	}

	// Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
	// 16 bytes.
	uint32 stride = (uint32)(((uint64)w * bits + 31) / 32 * 4);
	if ((uint64)stride * h > dataSize)
		return fail("pixel data truncated");

	if (bits <= 8) {
		_surface.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatCLUT8());
		byte mask = (byte)((1 << bits) - 1);
		for (int y = 0; y < h; y++) {
			const byte *row = data + (size_t)stride * (topDown ? y : h - 1 - y);
			byte *dst = (byte *)_surface.getBasePtr(0, y);
			for (int x = 0; x < w; x++) {
				uint32 bitPos = (uint32)x * bits;
				// The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bitPos 12:
				// byte 1, shift 8 - 4 - 4 = 0, the low half.
				dst[x] = (byte)((row[bitPos / 8] >> (8 - bits - bitPos % 8)) & mask);
			}
		}
		return true;
	}

	Graphics::PixelFormat out = Graphics::PixelFormat::createFormatRGBA32();
	_surface.create((int16)w, (int16)h, out);
	for (int y = 0; y < h; y++) {
		const byte *row = data + (size_t)stride * (topDown ? y : h - 1 - y);
		byte *dst = (byte *)_surface.getBasePtr(0, y);
		if (bits == 24) {
			// Blue, green, red bytes into RGBA32 values (red in the top byte).
			for (int x = 0; x < w; x++, row += 3)
				WRITE_UINT32(dst + x * 4, (uint32)row[2] << 24 | (uint32)row[1] << 16 | (uint32)row[0] << 8 | 0xFF);
			continue;
		}
		for (int x = 0; x < w; x++) {
			uint32 c;
			if (bits == 24) {
				const byte *p = row + x * 3;
				c = out.ARGBToColor(0xFF, p[2], p[1], p[0]);
			} else {
				uint32 v = bits == 16 ? READ_LE_UINT16(row + x * 2) : READ_LE_UINT32(row + x * 4);
				// Without an alpha mask every pixel gets 0xFF and is opaque.
				c = out.ARGBToColor(alpha.get(v, 0xFF), red.get(v, 0), green.get(v, 0), blue.get(v, 0));
			}
			WRITE_UINT32(dst + x * 4, c);
		}
	}
	return true;
}

// Reads two-byte codes until the end-of-picture code, the sole way to succeed. A nonzero first
// byte is a run length; zero makes the second byte an escape or a literal count.
bool BitmapDecoder::decodeRLE(const byte *data, uint32 size, int bits, bool topDown) {
	int w = _surface.w, h = _surface.h;
	int x = 0, line = 0; // line counts in file order (bottom-up unless topDown)
	uint32 pos = 0;
	// Pixels past the end of a line are dropped: the column stops at the width (the loops
	// below call put only while x < w).
	auto put = [&](byte v) {
		// line may equal h once the last row has ended; pixels arriving then are dropped, but the
		// column still advances.
		if (line < h)
			*(byte *)_surface.getBasePtr(x, topDown ? line : h - 1 - line) = v;
		x++;
	};
	while (true) {
		if (pos + 2 > size)
			return fail("run-length data truncated (no end-of-picture code)");
		byte count = data[pos], value = data[pos + 1];
		pos += 2;
		if (count) {
			// At 4 bits a run alternates the two halves of value, high first: count 5 with 0x1A
			// gives 1, A, 1, A, 1.
			for (int i = 0; i < count && x < w; i++)
				put(bits == 8 ? value : (byte)((i & 1) ? value & 0x0F : value >> 4));
			continue;
		}
		if (value == 0) { // end of line
			x = 0;
			line++;
		} else if (value == 1) { // end of picture
			return true;
		} else if (value == 2) { // delta
			if (pos + 2 > size)
				return fail("run-length data truncated (no end-of-picture code)");
			// Clamping to w keeps the pixel loops' x < w test enough to stop writes beyond the
			// row.
			x = MIN(x + data[pos], w);
			line += data[pos + 1];
			pos += 2;
		} else { // literal pixels, padded to a 16-bit boundary
			uint32 bytes = bits == 8 ? value : (value + 1u) / 2;
			if (pos + bytes > size)
				return fail("run-length data truncated (no end-of-picture code)");
			for (int i = 0; i < value && x < w; i++)
				put(bits == 8 ? data[pos + i] : (byte)((i & 1) ? data[pos + i / 2] & 0x0F : data[pos + i / 2] >> 4));
			// Five 4-bit literals take 3 bytes and skip 4. The padding may carry pos one past
			// size, which the check at the top of the loop catches.
			pos += (bytes + 1) & ~1u;
		}
		// Equality is allowed, so an end-of-line code after the last row may still precede the
		// end-of-picture code.
		if (line > h)
			return fail("run-length data goes past the last line");
	}
}

bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette) {
	if (input.empty())
		return false;
	bool paletted = input.format.isCLUT8();
	int bytesPerPixel = paletted ? 1 : 3;
	// Rounds up to a multiple of 4: 5 pixels of 3 bytes are 15, stored as 16.
	uint32 stride = ((uint32)input.w * bytesPerPixel + 3) & ~3u;
	uint32 paletteSize = paletted ? 256 * 4 : 0;
	uint32 dataOffset = kFileHeaderSize + 40 + paletteSize;
	uint32 imageSize = stride * input.h;

	out.writeByte('B');
	out.writeByte('M');
	out.writeUint32LE(dataOffset + imageSize);
	out.writeUint32LE(0);
	out.writeUint32LE(dataOffset);
	out.writeUint32LE(40);
	out.writeSint32LE(input.w);
	// A positive height declares bottom-up rows, which the row loop below must match by starting
	// at the last one.
	out.writeSint32LE(input.h);
	out.writeUint16LE(1);
	out.writeUint16LE(paletted ? 8 : 24);
	out.writeUint32LE(kCompressionRGB);
	out.writeUint32LE(imageSize);
	out.writeUint32LE(2835); // 72 dpi
	out.writeUint32LE(2835);
	out.writeUint32LE(paletted ? 256 : 0);
	out.writeUint32LE(0);
	for (int i = 0; paletted && i < 256; i++) {
		byte rgb[3] = {(byte)i, (byte)i, (byte)i};
		if (palette)
			memcpy(rgb, palette + i * 3, 3);
		out.writeByte(rgb[2]);
		out.writeByte(rgb[1]);
		out.writeByte(rgb[0]);
		out.writeByte(0);
	}
	Common::Array<byte> row;
	// The padding bytes are zeroed once here and stay so, as the loop overwrites just the pixel
	// part of the row.
	row.resize(stride, 0);
	for (int y = input.h - 1; y >= 0; y--) {
		const byte *src = (const byte *)input.getBasePtr(0, y);
		if (paletted) {
			memcpy(row.data(), src, input.w);
		} else {
			for (int x = 0; x < input.w; x++) {
				uint8 r, g, b;
				// Goes through the surface's own format, so any pixel layout ends up as blue,
				// green, red; alpha is not stored.
				input.format.colorToRGB(Graphics::readPixelValue(src + x * input.format.bytesPerPixel, input.format.bytesPerPixel), r, g, b);
				row[x * 3] = b;
				row[x * 3 + 1] = g;
				row[x * 3 + 2] = r;
			}
		}
		if (out.write(row.data(), stride) != stride)
			return false;
	}
	// The header and palette writes above go unchecked one by one; their errors are picked up
	// here.
	return !out.err();
}

} // End of namespace Image
