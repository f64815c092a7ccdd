#include "graphics/thumbnail.h"
#include "common/system.h"
#include "common/array.h"

namespace Graphics {

namespace {

const uint32 kThumbnailMagic = MKTAG('T', 'H', 'M', 'B');

// Box-filters a w x h RGB picture (3 bytes a pixel) into a thumbnail surface.
bool scaleRGBToThumbnail(Surface *thumb, const byte *rgb, int w, int h) {
	if (!thumb || !rgb || w <= 0 || h <= 0)
		return false;
	int tw = kThumbnailWidth;
	int th = MAX(1, (int)((int64)h * tw / w));
	PixelFormat f = PixelFormat::createFormatRGB565();
	thumb->create((int16)tw, (int16)th, f);
	// Each thumbnail column averages source columns [x0, x1); the bounds are the same for
	// every row, so they are worked out once.
	Common::Array<int> columns((uint32)tw * 2);
	for (int x = 0; x < tw; x++) {
		const int x0 = (int)((int64)x * w / tw);
		columns[2 * x] = x0;
		columns[2 * x + 1] = MAX(x0 + 1, (int)((int64)(x + 1) * w / tw));
	}
	const int *bounds = columns.data();
	// Per thumbnail row, the source rows are first summed column by column (a straight loop
	// over bytes), then each box adds its columns' sums.
	const uint32 rowBytes = (uint32)w * 3;
	Common::Array<uint32> sums(rowBytes);
	uint32 *sum = sums.data();
	// Only the rows the surface holds are written (a very tall, narrow picture asks for more).
	const int rows = thumb->pixels ? MIN<int>(th, thumb->h) : 0;
	uint32 lastN = 0;
	int shift = -1;
	for (int y = 0; y < rows; y++) {
		const int y0 = (int)((int64)y * h / th), y1 = MAX(y0 + 1, (int)((int64)(y + 1) * h / th));
		memset(sum, 0, rowBytes * sizeof(uint32));
		for (int yy = y0; yy < y1; yy++) {
			const byte *p = rgb + (size_t)yy * rowBytes;
			for (uint32 i = 0; i < rowBytes; i++)
				sum[i] += p[i];
		}
		byte *out = (byte *)thumb->getBasePtr(0, y);
		for (int x = 0; x < tw; x++, out += 2) {
			const int x0 = bounds[2 * x], x1 = bounds[2 * x + 1];
			uint32 sr = 0, sg = 0, sb = 0;
			for (const uint32 *c = sum + (size_t)x0 * 3, *end = sum + (size_t)x1 * 3; c < end; c += 3) {
				sr += c[0];
				sg += c[1];
				sb += c[2];
			}
			const uint32 n = (uint32)(x1 - x0) * (uint32)(y1 - y0);
			if (n != lastN) {
				lastN = n;
				shift = 0;
				while ((1u << shift) < n)
					shift++;
				if ((1u << shift) != n)
					shift = -1;
			}
			// The rounded mean; a box of a power of two pixels (the usual halving) shifts.
			sr += n / 2;
			sg += n / 2;
			sb += n / 2;
			if (shift >= 0)
				writePixelValue(out, 2, f.RGBToColor((uint8)(sr >> shift), (uint8)(sg >> shift), (uint8)(sb >> shift)));
			else
				writePixelValue(out, 2, f.RGBToColor((uint8)(sr / n), (uint8)(sg / n), (uint8)(sb / n)));
		}
	}
	return true;
}

struct Header {
	uint32 size;
	uint16 w, h;
	PixelFormat format;
};

bool readHeader(Common::SeekableReadStream &in, Header &hdr) {
	byte b[kThumbnailHeaderSize];
	int64 start = in.pos();
	uint32 got = in.read(b, kThumbnailHeaderSize);
	in.seek(start);
	in.clearErr();
	if (got != kThumbnailHeaderSize || READ_BE_UINT32(b) != kThumbnailMagic || b[8] != kThumbnailVersion)
		return false;
	hdr.size = READ_BE_UINT32(b + 4);
	hdr.w = READ_BE_UINT16(b + 9);
	hdr.h = READ_BE_UINT16(b + 11);
	byte bpp = b[13];
	if (bpp < 1 || bpp > 4 || hdr.w > 32767 || hdr.h > 32767)
		return false;
	for (int i = 0; i < 4; i++)
		if (b[14 + i] > 8 || b[18 + i] > 31)
			return false;
	hdr.format = PixelFormat(bpp, b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21]);
	if (bpp == 1 && b[14] == 0 && b[15] == 0 && b[16] == 0 && b[17] == 0)
		hdr.format = PixelFormat::createFormatCLUT8();
	if (hdr.size != kThumbnailHeaderSize + (uint32)hdr.w * hdr.h * bpp)
		return false;
	return true;
}

} // End of anonymous namespace

bool createThumbnail(Surface &thumb) {
	if (!g_system)
		return false;
	Common::Array<byte> rgb;
	int w = 0, h = 0;
	if (!g_system->grabScreenRGB(rgb, w, h) || w <= 0 || h <= 0 || rgb.size() < (uint32)(w * h * 3))
		return false;
	return scaleRGBToThumbnail(&thumb, rgb.data(), w, h);
}

bool createThumbnailFromScreen(Surface *thumb) {
	return thumb && createThumbnail(*thumb);
}

bool createThumbnail(Surface *thumb, const byte *pixels, int w, int h, const byte *palette) {
	if (!thumb || !pixels || w <= 0 || h <= 0)
		return false;
	Surface src;
	src.init((int16)w, (int16)h, w, const_cast<byte *>(pixels), PixelFormat::createFormatCLUT8());
	return createThumbnail(thumb, src, palette);
}

bool createThumbnail(Surface *thumb, const Surface &src, const byte *palette) {
	if (!thumb || src.empty())
		return false;
	Common::Array<byte> rgb((size_t)src.w * src.h * 3);
	for (int y = 0; y < src.h; y++)
		for (int x = 0; x < src.w; x++) {
			uint32 v = src.getPixel(x, y);
			byte *d = &rgb[((uint32)y * src.w + x) * 3];
			if (src.format.isCLUT8()) {
				for (int c = 0; c < 3; c++)
					d[c] = palette ? palette[v * 3 + c] : (byte)v;
			} else {
				src.format.colorToRGB(v, d[0], d[1], d[2]);
			}
		}
	return scaleRGBToThumbnail(thumb, rgb.data(), src.w, src.h);
}

bool saveThumbnail(Common::WriteStream &out, const Surface &thumb) {
	const PixelFormat &f = thumb.format;
	int bpp = f.bytesPerPixel;
	if (!thumb.pixels || thumb.w <= 0 || thumb.h <= 0 || bpp < 1 || bpp > 4)
		return false;
	byte hdr[kThumbnailHeaderSize];
	WRITE_BE_UINT32(hdr, kThumbnailMagic);
	WRITE_BE_UINT32(hdr + 4, kThumbnailHeaderSize + (uint32)thumb.w * thumb.h * bpp);
	hdr[8] = kThumbnailVersion;
	WRITE_BE_UINT16(hdr + 9, (uint16)thumb.w);
	WRITE_BE_UINT16(hdr + 11, (uint16)thumb.h);
	hdr[13] = (byte)bpp;
	bool clut = f.isCLUT8();
	hdr[14] = clut ? 0 : f.rBits();
	hdr[15] = clut ? 0 : f.gBits();
	hdr[16] = clut ? 0 : f.bBits();
	hdr[17] = clut ? 0 : f.aBits();
	hdr[18] = f.rShift;
	hdr[19] = f.gShift;
	hdr[20] = f.bShift;
	hdr[21] = f.aShift;
	if (out.write(hdr, kThumbnailHeaderSize) != kThumbnailHeaderSize)
		return false;
	// Each pixel is stored big-endian, whatever the surface's byte order.
	Common::Array<byte> row((uint32)thumb.w * bpp);
	for (int y = 0; y < thumb.h; y++) {
		const byte *src = (const byte *)thumb.getBasePtr(0, y);
		byte *dst = row.data();
		for (int x = 0; x < thumb.w; x++, src += bpp) {
			const uint32 v = readPixelValue(src, bpp);
			for (int i = 0; i < bpp; i++)
				*dst++ = (byte)(v >> (8 * (bpp - 1 - i)));
		}
		if (out.write(row.data(), row.size()) != row.size())
			return false;
	}
	return !out.err();
}

bool saveThumbnail(Common::WriteStream &out) {
	Surface thumb;
	if (!createThumbnail(thumb))
		return false;
	bool ok = saveThumbnail(out, thumb);
	thumb.free();
	return ok;
}

bool checkThumbnailHeader(Common::SeekableReadStream &in) {
	Header hdr;
	return readHeader(in, hdr);
}

bool skipThumbnail(Common::SeekableReadStream &in) {
	Header hdr;
	if (!readHeader(in, hdr))
		return false;
	int64 start = in.pos();
	if (start + hdr.size > in.size())
		return false;
	return in.seek(start + hdr.size);
}

bool loadThumbnail(Common::SeekableReadStream &in, Surface *&thumb, bool skip) {
	thumb = nullptr;
	Header hdr;
	if (!readHeader(in, hdr))
		return false;
	int64 start = in.pos();
	if (start + hdr.size > in.size())
		return false;
	if (skip)
		return in.seek(start + hdr.size);
	in.seek(start + kThumbnailHeaderSize);
	int bpp = hdr.format.bytesPerPixel;
	Surface *s = new Surface();
	s->create((int16)hdr.w, (int16)hdr.h, hdr.format);
	Common::Array<byte> row((uint32)hdr.w * bpp);
	for (int y = 0; y < hdr.h; y++) {
		if (in.read(row.data(), row.size()) != row.size()) {
			s->free();
			delete s;
			in.seek(start);
			in.clearErr();
			return false;
		}
		const byte *src = row.data();
		byte *dst = (byte *)s->getBasePtr(0, y);
		for (int x = 0; x < hdr.w; x++, dst += bpp) {
			uint32 v = 0;
			for (int i = 0; i < bpp; i++)
				v = (v << 8) | *src++;
			writePixelValue(dst, bpp, v);
		}
	}
	thumb = s;
	return true;
}

} // End of namespace Graphics
