/*
 * Turns a TGA file held completely in memory into an 8-bit or RGBA32 surface. The header is
 * checked first, then the colour map is loaded or skipped, which fixes where the pixels start. The
 * surface is created only after the remaining data has been compared with the picture size. Rows
 * are then taken in file order, run-length ones through a one-row buffer, and placed according to
 * the descriptor's origin bits.
 */
#include "image/tga.h"
#include "common/array.h"
#include "common/textconsole.h"

namespace Image {

namespace {

const uint32 kHeaderSize = 18;

// A 5-bit channel widened to 8 bits.
byte widen5(uint32 v) {
	// Callers pass a whole pixel shifted right, so the bits of the higher channels must be cut off
	// here.
	v &= 0x1F;
	// Repeating the top three bits at the bottom reaches the full range: 31 gives 248 + 7 = 255,
	// 16 gives 128 + 4 = 132.
	return (byte)(v << 3 | v >> 2);
}

} // End of anonymous namespace

TGADecoder::TGADecoder() : PictureDecoder("TGA") {
}

bool TGADecoder::loadStream(Common::SeekableReadStream &stream) {
	Common::Array<byte> file;
	if (!readWholeFile(stream, kHeaderSize, "file shorter than its header", file))
		return false;
	const uint32 total = file.size();
	const byte *f = file.data();
	uint32 size = (uint32)total;

	uint32 idLength = f[0];
	byte mapType = f[1], type = f[2];
	uint32 mapFirst = READ_LE_UINT16(f + 3), mapLength = READ_LE_UINT16(f + 5), mapEntryBits = f[7];
	int w = READ_LE_UINT16(f + 12), h = READ_LE_UINT16(f + 14);
	int depth = f[16];
	byte descriptor = f[17];
	int alphaBits = descriptor & 0x0F;
	bool topDown = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;

	bool rle = type >= 9;
	// Meaningful only once the type check below has passed: type 12, for example, would give 4.
	int kind = rle ? type - 8 : type; // 1 mapped, 2 true colour, 3 grey
	if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
		return fail("unsupported picture type");
	if (mapType > 1)
		return fail("unknown colour map type");
	if (kind == 1 && mapType != 1)
		return fail("colour-mapped picture without a colour map");
	if (w == 0 || h == 0)
		return fail("empty picture");
	if (!fitsMaxSize(w, h))
		return fail("picture too large");
	if (kind == 1 && depth != 8)
		return fail("unsupported index size (only 8-bit indices)");
	if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
		return fail("unsupported true-colour depth");
	if (kind == 3 && depth != 8 && depth != 16)
		return fail("unsupported grey depth");

	uint32 pos = kHeaderSize + idLength;
	if (mapType == 1) {
		// The entry size matters even for a map that is merely skipped, as it decides where the
		// pixels begin. An empty map may state any size.
		if (mapLength && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
			return fail("unsupported colour map entry size");
		// Rounds up to whole bytes, so 15-bit entries take 2.
		uint32 entryBytes = (mapEntryBits + 7) / 8;
		if ((uint64)pos + (uint64)mapLength * entryBytes > size)
			return fail("colour map truncated");
		if (kind == 1) {
			// Keeps the writes below within 256 palette entries: first entry 250 with length 16
			// would end at 266.
			if (mapFirst + mapLength > 256)
				return fail("colour map larger than 256 entries");
			for (uint32 i = 0; i < mapLength; i++) {
				const byte *e = f + pos + i * entryBytes;
				byte *d = _palette + (mapFirst + i) * 3;
				if (entryBytes == 2) {
					uint32 v = READ_LE_UINT16(e);
					d[0] = widen5(v >> 10);
					d[1] = widen5(v >> 5);
					d[2] = widen5(v);
				} else {
					// Entries of 3 and 4 bytes are stored blue, green, red; a fourth byte is
					// ignored.
					d[0] = e[2];
					d[1] = e[1];
					d[2] = e[0];
				}
			}
			_paletteCount = (uint16)(mapFirst + mapLength);
		}
		pos += mapLength * entryBytes;
	}
	// Also catches an identification length that points past the end. It must come before size -
	// pos, which is unsigned and would wrap.
	if (pos > size)
		return fail("identification field truncated");

	uint32 pixelBytes = (uint32)(depth + 7) / 8;
	uint64 pixels = (uint64)w * h;
	// For run-length data the limit below is an upper bound. With 1-byte pixels, 10 data bytes
	// allow 10 / 2 * 128 + 128 = 768 pixels.
	uint32 dataSize = size - pos;
	// A run packet of 1 + pixelBytes bytes gives at most 128 pixels.
	if (rle ? pixels > (uint64)dataSize / (1 + pixelBytes) * 128 + 128 : pixels * pixelBytes > dataSize)
		return fail("pixel data truncated");

	// The surface is all that is set aside (run-length pixels are unpacked a row at a time): it
	// stays within what the data can fill.
	const bool paletted = kind == 1 || (kind == 3 && depth == 8);
	if (!dataCanFill(pixels * (paletted ? 1 : 4), dataSize, kRunLengthFill))
		return fail("pixel data too short for the picture size");

	// Run-length packets run across rows: a packet is unpacked into as many rows as it reaches,
	// one row at a time. Plain pixels are read where they are.
	Common::Array<byte> rowBuffer;
	if (rle)
		rowBuffer.resize((uint32)w * pixelBytes);
	const byte *d = f + pos, *const end = f + size;
	// This state lives outside unpackRow, so a packet cut off by the end of a row goes on in the
	// next call.
	const byte *runSrc = nullptr;
	uint32 runLeft = 0;
	bool runRepeats = false;
	uint64 done = 0;
	auto unpackRow = [&]() -> bool {
		for (int i = 0; i < w; i++, done++) {
			if (!runLeft) {
				if (d >= end)
					return false;
				const byte packet = *d++;
				// 0x05 announces six separate pixels, 0x85 one pixel repeated six times.
				runLeft = (packet & 0x7F) + 1u;
				if (runLeft > pixels - done)
					runLeft = (uint32)(pixels - done); // a packet may not reach past the picture
				runRepeats = (packet & 0x80) != 0;
				const uint64 bytes = runRepeats ? pixelBytes : (uint64)runLeft * pixelBytes;
				// Checked once for the whole packet, so the copies below need no check of their
				// own.
				if ((uint64)(end - d) < bytes)
					return false;
				runSrc = d;
				d += bytes;
			}
			memcpy(&rowBuffer[(uint32)i * pixelBytes], runSrc, pixelBytes);
			if (!runRepeats)
				runSrc += pixelBytes;
			runLeft--;
		}
		return true;
	};

	if (kind == 3 && depth == 8) {
		for (int i = 0; i < 256; i++)
			memset(_palette + i * 3, i, 3);
		_paletteCount = 256;
	}
	Graphics::PixelFormat out = paletted ? Graphics::PixelFormat::createFormatCLUT8() : Graphics::PixelFormat::createFormatRGBA32();
	_surface.create((int16)w, (int16)h, out);
	bool keepAlpha = alphaBits > 0;
	for (int row = 0; row < h; row++) {
		int y = topDown ? row : h - 1 - row;
		byte *dst = (byte *)_surface.getBasePtr(0, y);
		const byte *src = f + pos + (size_t)row * w * pixelBytes;
		if (rle) {
			// Data can still run out here, because the earlier tests only bound what the packets
			// might give. Rows must be unpacked in file order whatever the origin.
			if (!unpackRow())
				return fail("pixel data truncated");
			src = rowBuffer.data();
		}
		// Short cut for 24-bit rows; it must give the same pixel values as the general loop, with
		// red in the top byte and alpha 255 in the lowest.
		if (kind == 2 && pixelBytes == 3 && !rightToLeft) {
			for (int x = 0; x < w; x++, src += 3)
				WRITE_UINT32(dst + x * 4, (uint32)src[2] << 24 | (uint32)src[1] << 16 | (uint32)src[0] << 8 | 0xFF);
			continue;
		}
		for (int col = 0; col < w; col++) {
			int x = rightToLeft ? w - 1 - col : col;
			const byte *p = src + col * pixelBytes;
			if (paletted) {
				dst[x] = p[0];
				continue;
			}
			uint32 c;
			// Only 16-bit grey gets here. Its second byte is taken as alpha whatever the
			// descriptor's alpha count says.
			if (kind == 3) {
				c = out.ARGBToColor(p[1], p[0], p[0], p[0]);
			} else if (pixelBytes == 2) {
				uint32 v = READ_LE_UINT16(p);
				// The top bit counts as alpha only at depth 16 with announced alpha bits; 15-bit
				// pixels are opaque.
				byte a = depth == 16 && keepAlpha ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
				c = out.ARGBToColor(a, widen5(v >> 10), widen5(v >> 5), widen5(v));
			} else {
				byte a = pixelBytes == 4 && keepAlpha ? p[3] : 0xFF;
				c = out.ARGBToColor(a, p[2], p[1], p[0]);
			}
			WRITE_UINT32(dst + x * 4, c);
		}
	}
	return true;
}

} // End of namespace Image
