#include "image/tga.h"
#include "common/array.h"
#include "common/textconsole.h"

namespace Image {

namespace {

const uint32 kHeaderSize = 18;

// A 5-bit channel widened to 8 bits.
byte widen5(uint32 v) {
	v &= 0x1F;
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
	int kind = rle ? type - 8 : type; // 1 mapped, 2 true colour, 3 grey
	if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
		return fail("unsupported picture type");
	if (mapType > 1)
		return fail("unknown colour map type");
	if (kind == 1 && mapType != 1)
		return fail("colour-mapped picture without a colour map");
	if (w == 0 || h == 0)
		return fail("empty picture");
	if (w > kMaxImageDimension || h > kMaxImageDimension)
		return fail("picture too large");
	if (kind == 1 && depth != 8)
		return fail("unsupported index size (only 8-bit indices)");
	if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
		return fail("unsupported true-colour depth");
	if (kind == 3 && depth != 8 && depth != 16)
		return fail("unsupported grey depth");

	uint32 pos = kHeaderSize + idLength;
	if (mapType == 1) {
		if (mapLength && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
			return fail("unsupported colour map entry size");
		uint32 entryBytes = (mapEntryBits + 7) / 8;
		if ((uint64)pos + (uint64)mapLength * entryBytes > size)
			return fail("colour map truncated");
		if (kind == 1) {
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
					d[0] = e[2];
					d[1] = e[1];
					d[2] = e[0];
				}
			}
			_paletteCount = (uint16)(mapFirst + mapLength);
		}
		pos += mapLength * entryBytes;
	}
	if (pos > size)
		return fail("identification field truncated");

	uint32 pixelBytes = (uint32)(depth + 7) / 8;
	uint64 pixels = (uint64)w * h;
	uint32 dataSize = size - pos;
	// A run packet of 1 + pixelBytes bytes gives at most 128 pixels.
	if (rle ? pixels > (uint64)dataSize / (1 + pixelBytes) * 128 + 128 : pixels * pixelBytes > dataSize)
		return fail("pixel data truncated");

	// Run-length pixels are unpacked in file order into one buffer; plain ones are read where
	// they are.
	Common::Array<byte> raw;
	const byte *pixelData = f + pos;
	if (rle) {
		raw.resize((uint32)(pixels * pixelBytes));
		pixelData = raw.data();
		uint64 done = 0;
		const byte *d = f + pos, *end = f + size;
		while (done < pixels) {
			if (d >= end)
				return fail("pixel data truncated");
			byte packet = *d++;
			uint32 count = (packet & 0x7F) + 1u;
			if (count > pixels - done)
				count = (uint32)(pixels - done); // a packet may not reach past the picture
			if (packet & 0x80) {
				if ((uint32)(end - d) < pixelBytes)
					return fail("pixel data truncated");
				for (uint32 i = 0; i < count; i++)
					memcpy(&raw[(uint32)((done + i) * pixelBytes)], d, pixelBytes);
				d += pixelBytes;
			} else {
				if ((uint64)(end - d) < (uint64)count * pixelBytes)
					return fail("pixel data truncated");
				memcpy(&raw[(uint32)(done * pixelBytes)], d, count * pixelBytes);
				d += count * pixelBytes;
			}
			done += count;
		}
	}

	bool paletted = kind == 1 || (kind == 3 && depth == 8);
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
		const byte *src = pixelData + (size_t)row * w * pixelBytes;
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
			if (kind == 3) {
				c = out.ARGBToColor(p[1], p[0], p[0], p[0]);
			} else if (pixelBytes == 2) {
				uint32 v = READ_LE_UINT16(p);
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
