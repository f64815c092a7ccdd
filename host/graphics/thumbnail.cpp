#include "graphics/thumbnail.h"
#include "common/system.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/cpu-features.h"

#include <string.h>

namespace Graphics {

namespace {

const uint32 kThumbnailMagic = MKTAG('T', 'H', 'M', 'B');

// The rounded mean of n values summing to sum (shift: log2 n when n is a power of two, else -1).
inline uint32 roundedMean(uint32 sum, uint32 n, int shift) {
	return shift >= 0 ? (sum + n / 2) >> shift : (sum + n / 2) / n;
}

// Where thumbnail pixels go: a surface, in its own byte order, or the bytes saveThumbnail stores
// (big-endian).
enum PixelOrder { kSurfaceOrder, kStoredOrder };

// A thumbnail pixel of 8-bit component means, as its 5-6-5 value.
template<PixelOrder order>
inline void store565(byte *out, uint32 r, uint32 g, uint32 b) {
	const uint16 v = (uint16)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
	WRITE_UINT16(out, order == kStoredOrder ? TO_BE_16(v) : v);
}

// log2 n when n is a power of two, else -1.
int log2IfPowerOfTwo(uint32 n) {
	int shift = 0;
	while ((1u << shift) < n)
		shift++;
	return (1u << shift) == n ? shift : -1;
}

// tw thumbnail pixels from the source rows p and q, each the rounded mean of a box of 2 x 2.
template<PixelOrder order>
__attribute__((always_inline)) inline void halveRowsOf(const uint32 *p, const uint32 *q, byte *out, int tw) {
	for (int x = 0; x < tw; x++, p += 2, q += 2, out += 2) {
		const uint32 sumRB = (p[0] & 0xFF00FF) + (p[1] & 0xFF00FF) + (q[0] & 0xFF00FF) + (q[1] & 0xFF00FF);
		const uint32 sumG = (p[0] & 0xFF00) + (p[1] & 0xFF00) + (q[0] & 0xFF00) + (q[1] & 0xFF00);
		store565<order>(out, roundedMean(sumRB >> 16, 4, 2), roundedMean(sumG >> 8, 4, 2), roundedMean(sumRB & 0xFFFF, 4, 2));
	}
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, the compiler's vector steps twice as wide where the processor has them.
template<PixelOrder order>
__attribute__((target("avx2"))) void halveRowsAvx2(const uint32 *p, const uint32 *q, byte *out, int tw) {
	halveRowsOf<order>(p, q, out, tw);
}
#endif

template<PixelOrder order>
void halveRows(const uint32 *p, const uint32 *q, byte *out, int tw) {
#if defined(__x86_64__) && defined(__GNUC__)
	static const bool avx2 = TAVRINO_CPU_SUPPORTS("avx2");
	if (avx2) {
		halveRowsAvx2<order>(p, q, out, tw);
		return;
	}
#endif
	halveRowsOf<order>(p, q, out, tw);
}

// The picture's size a whole multiple of the thumbnail's, in boxes of fx x fy pixels, at most
// 256 of them: the red and blue of a box are summed in the two 16-bit halves of one 32-bit
// word and its green in another, two additions a pixel. The sums are those of the general
// scaling, so are the means.
template<PixelOrder order, class RowOf>
void scaleWholeBoxes(Surface *thumb, int w, int tw, int th, int fx, int fy, const RowOf &rowOf) {
	Common::Array<uint32> redBlue((uint32)tw), green((uint32)tw), scratchRows((uint32)w * 2);
	uint32 *rb = redBlue.data(), *g = green.data(), *scratch = scratchRows.data();
	const uint32 n = (uint32)(fx * fy);
	const int shift = log2IfPowerOfTwo(n);
	if (fx == 2 && fy == 2) {
		// Halving: both rows of a box at once, straight to the thumbnail.
		for (int y = 0; y < th; y++)
			halveRows<order>(rowOf(2 * y, scratch), rowOf(2 * y + 1, scratch + w), (byte *)thumb->getBasePtr(0, y), tw);
		return;
	}
	for (int y = 0; y < th; y++) {
		for (int row = 0; row < fy; row++) {
			const uint32 *p = rowOf(y * fy + row, scratch);
			if (row == 0) {
				memset(rb, 0, (size_t)tw * 4);
				memset(g, 0, (size_t)tw * 4);
			}
			if (fx == 2) {
				for (int x = 0; x < tw; x++, p += 2) {
					rb[x] += (p[0] & 0xFF00FF) + (p[1] & 0xFF00FF);
					g[x] += (p[0] & 0xFF00) + (p[1] & 0xFF00);
				}
			} else {
				for (int x = 0; x < tw; x++) {
					uint32 sumRB = 0, sumG = 0;
					for (int i = 0; i < fx; i++, p++) {
						sumRB += *p & 0xFF00FF;
						sumG += *p & 0xFF00;
					}
					rb[x] += sumRB;
					g[x] += sumG;
				}
			}
		}
		byte *out = (byte *)thumb->getBasePtr(0, y);
		for (int x = 0; x < tw; x++, out += 2) {
			store565<order>(out, roundedMean(rb[x] >> 16, n, shift), roundedMean(g[x] >> 8, n, shift),
			                roundedMean(rb[x] & 0xFFFF, n, shift));
		}
	}
}

// The height of the thumbnail of a w x h picture (w and h above 0).
int thumbnailHeight(int w, int h) {
	return MAX(1, (int)((int64)h * kThumbnailWidth / w));
}

// Box-filters a w x h picture into thumb, a 5-6-5 surface kThumbnailWidth wide made for a
// thumbnail th high (of which it holds what its own height says). rowOf(y, scratch) gives source
// row y as w packed 0x..RRGGBB values (the top byte is ignored), either its own storage or
// scratch filled.
//
// The three components of a pixel are spread into 21-bit lanes of one 64-bit word, so that a
// column of a band of rows, and then a box of such columns, is summed with one addition a pixel.
// A lane holds the sum of kLanePixels values; a band is summed in passes of as many rows as keep
// a box under that, and each pass's boxes are unpacked into plain sums.
template<PixelOrder order, class RowOf>
void scaleInto(Surface *thumb, int w, int h, int th, const RowOf &rowOf) {
	const int tw = kThumbnailWidth;
	if (thumb->pixels && thumb->h == th && w % tw == 0 && h % th == 0 && (int64)(w / tw) * (h / th) <= 256) {
		scaleWholeBoxes<order>(thumb, w, tw, th, w / tw, h / th, rowOf);
		return;
	}
	// Each thumbnail column averages source columns [x0, x1); the bounds are the same for
	// every row, so they are worked out once.
	Common::Array<int> columns((uint32)tw * 2);
	int widest = 1;
	for (int x = 0; x < tw; x++) {
		const int x0 = (int)((int64)x * w / tw);
		columns[2 * x] = x0;
		columns[2 * x + 1] = MAX(x0 + 1, (int)((int64)(x + 1) * w / tw));
		widest = MAX(widest, columns[2 * x + 1] - x0);
	}
	const int *bounds = columns.data();
	const uint32 kLanePixels = ((1u << 21) - 1) / 255;
	const int rowsPerPass = MAX(1, (int)(kLanePixels / (uint32)widest));
	Common::Array<uint64> packed((uint32)w);
	uint64 *sum = packed.data();
	Common::Array<uint32> scratchRow((uint32)w);
	uint32 *scratch = scratchRow.data();
	Common::Array<uint32> boxes((uint32)tw * 3);
	uint32 *box = boxes.data();
	const auto spread = [](uint32 p) -> uint64 {
		return ((uint64)(p & 0xFF0000) << 26) | ((uint64)(p & 0xFF00) << 13) | (p & 0xFF);
	};
	// Only the rows the surface holds are written (a very tall, narrow picture asks for more).
	const int rows = thumb->pixels ? MIN<int>(th, thumb->h) : 0;
	uint32 lastN = 0;
	int shift = -1;
	for (int y = 0; y < rows; y++) {
		const int y0 = (int)((int64)y * h / th), y1 = MAX(y0 + 1, (int)((int64)(y + 1) * h / th));
		for (int pass = y0; pass < y1; pass += rowsPerPass) {
			const int passEnd = MIN(y1, pass + rowsPerPass);
			const uint32 *p = rowOf(pass, scratch);
			for (int i = 0; i < w; i++)
				sum[i] = spread(p[i]);
			for (int yy = pass + 1; yy < passEnd; yy++) {
				p = rowOf(yy, scratch);
				for (int i = 0; i < w; i++)
					sum[i] += spread(p[i]);
			}
			const bool first = pass == y0;
			for (int x = 0; x < tw; x++) {
				uint64 s = 0;
				for (int c = bounds[2 * x], end = bounds[2 * x + 1]; c < end; c++)
					s += sum[c];
				const uint32 sr = (uint32)(s >> 42), sg = (uint32)(s >> 21) & 0x1FFFFF, sb = (uint32)s & 0x1FFFFF;
				uint32 *b = box + 3 * x;
				b[0] = first ? sr : b[0] + sr;
				b[1] = first ? sg : b[1] + sg;
				b[2] = first ? sb : b[2] + sb;
			}
		}
		byte *out = (byte *)thumb->getBasePtr(0, y);
		for (int x = 0; x < tw; x++, out += 2) {
			const uint32 n = (uint32)(bounds[2 * x + 1] - bounds[2 * x]) * (uint32)(y1 - y0);
			if (n != lastN) {
				lastN = n;
				shift = log2IfPowerOfTwo(n);
			}
			// The rounded mean (a box of a power of two pixels, the usual halving, shifts), as
			// a 5-6-5 value.
			const uint32 r = roundedMean(box[3 * x], n, shift), g = roundedMean(box[3 * x + 1], n, shift),
			             b = roundedMean(box[3 * x + 2], n, shift);
			store565<order>(out, r, g, b);
		}
	}
}

// A thumbnail surface of a w x h picture.
template<class RowOf>
bool scaleToThumbnail(Surface *thumb, int w, int h, const RowOf &rowOf) {
	if (!thumb || w <= 0 || h <= 0)
		return false;
	const int th = thumbnailHeight(w, h);
	thumb->create((int16)kThumbnailWidth, (int16)th, PixelFormat::createFormatRGB565());
	scaleInto<kSurfaceOrder>(thumb, w, h, th, rowOf);
	return true;
}

// The header saveThumbnail writes for thumb.
void thumbnailHeader(byte *hdr, const Surface &thumb) {
	const PixelFormat &f = thumb.format;
	const int bpp = f.bytesPerPixel;
	WRITE_BE_UINT32(hdr, kThumbnailMagic);
	WRITE_BE_UINT32(hdr + 4, kThumbnailHeaderSize + (uint32)thumb.w * thumb.h * bpp);
	hdr[8] = kThumbnailVersion;
	WRITE_BE_UINT16(hdr + 9, (uint16)thumb.w);
	WRITE_BE_UINT16(hdr + 11, (uint16)thumb.h);
	hdr[13] = (byte)bpp;
	const bool clut = f.isCLUT8();
	hdr[14] = clut ? 0 : f.rBits();
	hdr[15] = clut ? 0 : f.gBits();
	hdr[16] = clut ? 0 : f.bBits();
	hdr[17] = clut ? 0 : f.aBits();
	hdr[18] = f.rShift;
	hdr[19] = f.gShift;
	hdr[20] = f.bShift;
	hdr[21] = f.aShift;
}

// What saveThumbnail writes for the thumbnail surface of a w x h picture, scaled straight into
// bytes: the surface scaleToThumbnail makes (as high as an int16 holds of the thumbnail's
// height) lies in bytes after the header, its pixels stored big-endian as they are scaled.
// False, bytes empty, where that surface would have no pixels (which saveThumbnail refuses).
template<class RowOf>
bool scaleToStoredThumbnail(Common::Array<byte> &bytes, int w, int h, const RowOf &rowOf) {
	bytes.clear();
	if (w <= 0 || h <= 0)
		return false;
	const int th = thumbnailHeight(w, h);
	const int16 rows = MAX<int16>((int16)th, 0);
	if (rows == 0)
		return false;
	const int32 pitch = (int32)kThumbnailWidth * 2;
	bytes.resize(kThumbnailHeaderSize + (uint32)pitch * (uint32)rows);
	Surface stored;
	stored.init((int16)kThumbnailWidth, rows, pitch, bytes.data() + kThumbnailHeaderSize, PixelFormat::createFormatRGB565());
	thumbnailHeader(bytes.data(), stored);
	scaleInto<kStoredOrder>(&stored, w, h, th, rowOf);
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

struct LentScreen {
	Surface *thumb;
	bool ok;
};

void thumbnailOfLentScreen(void *ctx, const uint32 *pixels, int w, int h) {
	LentScreen &lent = *(LentScreen *)ctx;
	lent.ok = pixels && scaleToThumbnail(lent.thumb, w, h, [pixels, w](int y, uint32 *) {
		return pixels + (size_t)y * w;
	});
}

struct LentScreenBytes {
	Common::Array<byte> *bytes;
	bool ok;
};

void storedThumbnailOfLentScreen(void *ctx, const uint32 *pixels, int w, int h) {
	LentScreenBytes &lent = *(LentScreenBytes *)ctx;
	lent.ok = pixels && scaleToStoredThumbnail(*lent.bytes, w, h, [pixels, w](int y, uint32 *) {
		return pixels + (size_t)y * w;
	});
}

// The screen's picture as rows of packed RGB (for a system that does not lend it), or false.
bool grabScreen(Common::Array<byte> &rgb, int &w, int &h) {
	w = h = 0;
	return g_system->grabScreenRGB(rgb, w, h) && w > 0 && h > 0 && rgb.size() >= (uint32)(w * h * 3);
}

// Row y of a grabbed screen w pixels wide, packed into row.
uint32 *grabbedRow(const byte *px, int w, int y, uint32 *row) {
	const byte *p = px + (size_t)y * w * 3;
	for (int x = 0; x < w; x++, p += 3)
		row[x] = ((uint32)p[0] << 16) | ((uint32)p[1] << 8) | p[2];
	return row;
}

} // End of anonymous namespace

bool createThumbnail(Surface &thumb) {
	if (!g_system)
		return false;
	// Scaled where the presented frame lies when the system lends it, else from a copy.
	LentScreen lent = {&thumb, false};
	if (g_system->lendScreenXRGB(&thumbnailOfLentScreen, &lent))
		return lent.ok;
	Common::Array<byte> rgb;
	int w, h;
	if (!grabScreen(rgb, w, h))
		return false;
	const byte *px = rgb.data();
	return scaleToThumbnail(&thumb, w, h, [px, w](int y, uint32 *row) { return grabbedRow(px, w, y, row); });
}

bool createThumbnailBytes(Common::Array<byte> &bytes) {
	bytes.clear();
	if (!g_system)
		return false;
	LentScreenBytes lent = {&bytes, false};
	if (g_system->lendScreenXRGB(&storedThumbnailOfLentScreen, &lent))
		return lent.ok;
	Common::Array<byte> rgb;
	int w, h;
	if (!grabScreen(rgb, w, h))
		return false;
	const byte *px = rgb.data();
	return scaleToStoredThumbnail(bytes, w, h, [px, w](int y, uint32 *row) { return grabbedRow(px, w, y, row); });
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
	const Surface *s = &src;
	if (src.format.isCLUT8()) {
		// Each index through the palette (without one, the index as a grey).
		uint32 colours[256];
		for (uint32 i = 0; i < 256; i++)
			colours[i] = palette ? ((uint32)palette[3 * i] << 16) | ((uint32)palette[3 * i + 1] << 8) | palette[3 * i + 2]
			                     : i * 0x010101;
		return scaleToThumbnail(thumb, src.w, src.h, [s, &colours](int y, uint32 *row) {
			const byte *p = (const byte *)s->getBasePtr(0, y);
			for (int x = 0; x < s->w; x++)
				row[x] = colours[p[x]];
			return row;
		});
	}
	return scaleToThumbnail(thumb, src.w, src.h, [s](int y, uint32 *row) {
		for (int x = 0; x < s->w; x++) {
			byte r, g, b;
			s->format.colorToRGB(s->getPixel(x, y), r, g, b);
			row[x] = ((uint32)r << 16) | ((uint32)g << 8) | b;
		}
		return row;
	});
}

bool saveThumbnail(Common::WriteStream &out, const Surface &thumb) {
	const PixelFormat &f = thumb.format;
	int bpp = f.bytesPerPixel;
	if (!thumb.pixels || thumb.w <= 0 || thumb.h <= 0 || bpp < 1 || bpp > 4)
		return false;
	byte hdr[kThumbnailHeaderSize];
	thumbnailHeader(hdr, thumb);
	if (out.write(hdr, kThumbnailHeaderSize) != kThumbnailHeaderSize)
		return false;
	// Each pixel is stored big-endian, whatever the surface's byte order.
	Common::Array<byte> row((uint32)thumb.w * bpp);
	for (int y = 0; y < thumb.h; y++) {
		const byte *src = (const byte *)thumb.getBasePtr(0, y);
		byte *dst = row.data();
		if (bpp == 2) {
			for (int x = 0; x < thumb.w; x++)
				WRITE_BE_UINT16(dst + 2 * x, READ_UINT16(src + 2 * x));
		} else {
			for (int x = 0; x < thumb.w; x++, src += bpp) {
				const uint32 v = readPixelValue(src, bpp);
				for (int i = 0; i < bpp; i++)
					*dst++ = (byte)(v >> (8 * (bpp - 1 - i)));
			}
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
	Common::ScopedPtr<Surface, SurfaceDeleter> s(new Surface());
	s->create((int16)hdr.w, (int16)hdr.h, hdr.format);
	Common::Array<byte> row((uint32)hdr.w * bpp);
	for (int y = 0; y < hdr.h; y++) {
		if (in.read(row.data(), row.size()) != row.size()) {
			s.reset();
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
	thumb = s.release();
	return true;
}

} // End of namespace Graphics
