#include "tovan/pictures.h"

#include "common/memstream.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "tovan/resources.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

#include <string.h>

namespace Tovan {

namespace {

const uint kRLEImageBuffer = 1024;
const uint kMegaPicBuffer = 3000;

byte *rowPtr(Graphics::ManagedSurface &s, int y) {
	return (byte *)s.getBasePtr(0, y);
}

// n bytes of v from p, eight at a time with the last eight overlapping: a row's runs are
// short, and the compiler's own expansion of a memset of such a bounded size is slower.
inline void fillRun(byte *p, byte v, uint n) {
	if (n < 8) {
		for (uint i = 0; i < n; i++)
			p[i] = v;
		return;
	}
	const uint64 pattern = 0x0101010101010101ull * v;
	for (uint i = 0; i + 8 < n; i += 8)
		memcpy(p + i, &pattern, 8);
	memcpy(p + n - 8, &pattern, 8);
}

} // End of anonymous namespace

bool decodeRLERows(Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest, int width, int rows, uint bufferSize,
                   bool zeroRest) {
	byte buffer[kRLEImageBuffer];
	if (bufferSize > sizeof(buffer))
		bufferSize = sizeof(buffer);
	bool whole = rows >= dest.h && width >= dest.w;
	for (int y = 0; y < rows; y++) {
		const uint16 len = stream.readUint16LE();
		const uint kept = MIN<uint>(len, bufferSize);
		const uint got = stream.read(buffer, kept);
		if (len > kept)
			stream.skip(len - kept);
		if (y >= dest.h)
			continue;
		// Pixels land left to right from x 0; those at or past `limit` are counted but not
		// written. A literal span (the bytes up to the next 0xF0) is copied at once.
		byte *row = rowPtr(dest, y);
		const int limit = MIN<int>(width, dest.w);
		int x = 0;
		int owed = width;
		uint k = 0;
		while (owed > 0 && k < got) {
			if (buffer[k] != 0xF0) {
				const uint avail = MIN<uint>(got - k, (uint)owed);
				const byte *next = (const byte *)memchr(buffer + k, 0xF0, avail);
				const uint n = next ? (uint)(next - (buffer + k)) : avail;
				if (x < limit)
					memcpy(row + x, buffer + k, MIN<uint>(n, (uint)(limit - x)));
				x += (int)n;
				owed -= (int)n;
				k += n;
				continue;
			}
			if (k + 3 > got)
				break;
			const byte n = buffer[k + 1];
			const byte v = buffer[k + 2];
			k += 3;
			if (x < limit)
				fillRun(row + x, v, (uint)MIN<int>(n, limit - x));
			x += n;
			owed -= n;
		}
		// A row is written from x 0 to x without a gap: it covers dest's row once x reaches its width.
		if (x < dest.w)
			whole = false;
		const int written = MAX<int>(MIN<int>(x, limit), 0);
		if (zeroRest && written < dest.w)
			memset(row + written, 0, dest.w - written);
	}
	// The rows the picture does not have.
	if (zeroRest)
		for (int y = MAX<int>(rows, 0); y < dest.h; y++)
			memset(rowPtr(dest, y), 0, dest.w);
	return whole;
}

void DecodedPictures::decodeRows(Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest, int width, int rows,
                                 uint bufferSize, bool cleared) {
	const Common::MemoryReadStream *memory = dynamic_cast<const Common::MemoryReadStream *>(&stream);
	const int64 offset = stream.pos();
	const bool keepable = memory && memory->getData() && dest.format.bytesPerPixel == 1 && dest.getPixels() &&
	                      offset >= 0 && offset <= stream.size();
	if (keepable) {
		for (Picture &p : _pictures) {
			if (p.offset != offset || p.width != width || p.rows != rows || p.bufferSize != bufferSize ||
			    p.cleared != cleared || p.w != dest.w || p.h != dest.h ||
			    (int64)p.encoded.size() > stream.size() - offset ||
			    memcmp(memory->getData() + offset, p.encoded.data(), p.encoded.size()) != 0)
				continue;
			// Rows that follow each other in the surface take one copy. A surface that holds the
			// picture already (a load that stays in the scene it was saved in) is left as it is:
			// comparing stops at the first pixel that differs, and reading it costs less than
			// writing it again.
			if (dest.pitch == dest.w) {
				const uint32 bytes = (uint32)dest.w * dest.h;
				if (memcmp(dest.getPixels(), p.pixels.data(), bytes) != 0)
					memcpy(dest.getPixels(), p.pixels.data(), bytes);
			} else {
				for (int y = 0; y < dest.h; y++)
					memcpy(dest.getBasePtr(0, y), &p.pixels[(uint32)y * dest.w], dest.w);
			}
			stream.seek(offset + (int64)p.encoded.size());
			p.used = ++_clock;
			return;
		}
	}
	const bool whole = decodeRLERows(stream, dest, width, rows, bufferSize, cleared);
	// A picture cut short by the end of the stream, or one that left pixels as they were, is
	// not kept.
	if (!keepable || stream.err() || stream.eos() || !(whole || cleared) || stream.pos() < offset)
		return;
	Picture *oldest = &_pictures[0];
	for (Picture &p : _pictures)
		if (p.used < oldest->used)
			oldest = &p;
	Picture &p = *oldest;
	p.offset = offset;
	p.used = ++_clock;
	p.width = width;
	p.rows = rows;
	p.bufferSize = bufferSize;
	p.cleared = cleared;
	p.w = dest.w;
	p.h = dest.h;
	p.encoded.assign(memory->getData() + offset, memory->getData() + stream.pos());
	// The rows are appended, not written over a cleared array.
	p.pixels.clear();
	p.pixels.reserve((uint32)dest.w * dest.h);
	for (int y = 0; y < dest.h; y++) {
		const byte *row = (const byte *)dest.getBasePtr(0, y);
		p.pixels.insert(p.pixels.end(), row, row + dest.w);
	}
}

Common::ScopedPtr<Graphics::ManagedSurface> TovanEngine::readRLEImage(int64 offset, Common::SeekableReadStream &stream) {
	stream.seek(offset);
	Common::ScopedPtr<Graphics::ManagedSurface> s(
	    new Graphics::ManagedSurface(320, 200, Graphics::PixelFormat::createFormatCLUT8()));
	decodeRLERows(stream, *s, 320, 200, kRLEImageBuffer, true);
	return s;
}

void TovanEngine::readRLEImageInto(int64 offset, Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest,
                                   DecodedPictures *pictures) {
	// A picture of its own would bring no transparent colour and no palette along.
	if (dest.w != 320 || dest.h != 200 || dest.format != Graphics::PixelFormat::createFormatCLUT8() || dest.isView() ||
	    !dest.disposeAfterUse() || !dest.getPixels() || dest.hasTransparentColor() || dest.hasPalette()) {
		dest.copyFrom(*readRLEImage(offset, stream));
		return;
	}
	stream.seek(offset);
	if (pictures) {
		pictures->decodeRows(stream, dest, 320, 200, kRLEImageBuffer, true);
		return;
	}
	decodeRLERows(stream, dest, 320, 200, kRLEImageBuffer, true);
}

bool TovanEngine::readMegaPicImage(Common::SeekableReadStream *stream, int width, int height, Graphics::ManagedSurface &dest) {
	if (!stream || width < 1 || height < 1)
		return false;
	// The sizes come from the file: refuse one a surface cannot hold, or more rows than the
	// bytes left can give (a row is at least its length word and one control byte).
	if (width > 0x7FFF || height > 0x7FFF || (int64)height * 3 > stream->size() - stream->pos())
		return false;
	dest.create((int16)width, (int16)height, Graphics::PixelFormat::createFormatCLUT8());
	dest.clear(0);
	byte buffer[kMegaPicBuffer];
	for (int y = 0; y < height; y++) {
		const uint16 len = stream->readUint16LE();
		if (len == 0 || len >= kMegaPicBuffer)
			return false;
		if (stream->read(buffer, len) != len)
			return false;
		byte *row = rowPtr(dest, y);
		int x = 0;
		uint k = 0;
		// A run reaching past the row's end is cut there; a literal run past the row's bytes
		// puts what there is and fails.
		while (x < width && k < len) {
			const byte c = buffer[k++];
			if (c & 0x80) {
				if (k == len)
					return false;
				const byte v = buffer[k++];
				const int n = MIN<int>(c & 0x7F, width - x);
				memset(row + x, v, n);
				x += n;
			} else {
				const int n = MIN<int>(c, width - x);
				const int there = MIN<int>(n, (int)(len - k));
				memcpy(row + x, buffer + k, there);
				x += there;
				k += there;
				if (there < n)
					return false;
			}
		}
	}
	return true;
}

void copySurfaceUnlessSame(Graphics::ManagedSurface &dest, const Graphics::ManagedSurface &src) {
	const int32 row = (int32)src.w * src.format.bytesPerPixel;
	if (&dest != &src && !dest.isView() && dest.disposeAfterUse() && dest.w == src.w && dest.h == src.h &&
	    dest.format == src.format && dest.pitch == row && src.pitch == row && dest.getPixels() && src.getPixels() &&
	    dest.getPixels() != src.getPixels() && !dest.hasPalette() && !src.hasPalette() && !dest.hasTransparentColor() &&
	    !src.hasTransparentColor() && memcmp(dest.getPixels(), src.getPixels(), (size_t)row * src.h) == 0)
		return;
	dest.copyFrom(src);
}

void doubleSurface(const Graphics::ManagedSurface &src, Graphics::ManagedSurface &dest) {
	const int w = src.w, h = src.h;
	dest.create((int16)(w * 2), (int16)(h * 2), Graphics::PixelFormat::createFormatCLUT8());
	for (int y = 0; y < h; y++) {
		const byte *in = (const byte *)src.getBasePtr(0, y);
		byte *out0 = (byte *)dest.getBasePtr(0, 2 * y);
		byte *out1 = (byte *)dest.getBasePtr(0, 2 * y + 1);
		for (int x = 0; x < w; x++) {
			out0[2 * x] = out0[2 * x + 1] = in[x];
			out1[2 * x] = out1[2 * x + 1] = in[x];
		}
	}
}

void scaleSurface2x(const Graphics::ManagedSurface &src, Graphics::ManagedSurface &dest) {
	dest.create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
	dest.clear(0);
	const int w = MIN<int>(src.w, 320), h = MIN<int>(src.h, 200);
	for (int y = 0; y < h; y++) {
		const byte *in = (const byte *)src.getBasePtr(0, y);
		byte *out0 = (byte *)dest.getBasePtr(0, 2 * y);
		byte *out1 = (byte *)dest.getBasePtr(0, 2 * y + 1);
		for (int x = 0; x < w; x++) {
			out0[2 * x] = out0[2 * x + 1] = in[x];
			out1[2 * x] = out1[2 * x + 1] = in[x];
		}
	}
}

bool TovanEngine::loadMaskFromResource(byte type, uint16 objectId, Graphics::ManagedSurface &dest, int width, int height, bool doubled) {
	uint32 offset = 0;
	if (!resolveResourceFileOffset(type, objectId, offset))
		return false;
	Common::SeekableReadStream &s = *_resourceStream;
	const int64 pos = s.pos();
	s.seek(offset);
	s.readUint32LE();
	bool ok;
	if (doubled) {
		Graphics::ManagedSurface temp;
		ok = readMegaPicImage(&s, width, height, temp);
		if (ok)
			doubleSurface(temp, dest);
	} else {
		ok = readMegaPicImage(&s, width, height, dest);
	}
	s.clearErr();
	s.seek(pos);
	return ok;
}

void TovanEngine::readBackgroundAnimations(Common::SeekableReadStream &stream) {
	// A record takes 12 bytes at least.
	const uint32 n = recordsInStream(stream, stream.readUint16LE(), 12);
	_backgroundAnimations.clear();
	_backgroundAnimationBlobs.clear();
	_backgroundAnimations.resize(n);
	_backgroundAnimationBlobs.resize(n);
	for (uint i = 0; i < n; i++) {
		BackgroundAnimation &a = _backgroundAnimations[i];
		BackgroundAnimationBlob &b = _backgroundAnimationBlobs[i];
		a.x = stream.readUint16LE();
		a.y = stream.readUint16LE();
		b.x = (int16)a.x;
		b.y = (int16)a.y;
		const uint32 size = stream.readUint32LE();
		// A size beyond the bytes left cannot be a blob: nothing is read for it.
		if (size && (int64)size <= stream.size() - stream.pos()) {
			b.blob.resize(size);
			stream.read(b.blob.data(), size);
			// Its frames past its bytes are not drawn (nor decoded): the file is told.
			if (!BackgroundAnimationBlob::framesFit(b.blob))
				Common::fileWarning(stream, "the scene's animation %u has frames or a sequence reaching past its %u bytes or starting past 64 KB; they are not shown",
				                    i + 1, size);
		}
		b.param1 = stream.readUint16LE();
		b.param2 = stream.readByte();
		b.param3 = stream.readByte();
		a.decodeFrom(b.blob);
	}
}

void TovanEngine::readPalette(Common::SeekableReadStream &stream, Graphics::Palette &palette) {
	if (palette.size() != 256)
		palette.resize(256, false);
	byte raw[768] = {};
	stream.read(raw, 768);
	palette.set(raw, 0, 256);
}

void TovanEngine::expandPalette6To8(Graphics::Palette &palette) {
	// The count is taken once: a byte written could be any of the palette's own fields to the
	// compiler, which would read the size again at each.
	byte *d = palette.data();
	const uint n = palette.size() * 3;
	for (uint i = 0; i < n; i++)
		d[i] = (byte)((d[i] * 259 + 33) >> 6);
}

void TovanEngine::applyPaletteDarkening() {
	uint d = _paletteEffectMode == 1 ? 0 : _paletteDarkness;
	if (d > 100)
		d = 100;
	const uint k = 100 - d;
	if (_palette.size() != 256)
		_palette.resize(256, false);
	if (_scenePalette.size() != 256)
		_scenePalette.resize(256, true);
	const byte *in = _scenePalette.data();
	byte *out = _palette.data();
	const bool amiga = isAmiga();
	for (uint i = 0; i < 768; i++) {
		const uint c = in[i] * k / 100;
		out[i] = amiga ? (byte)(c * 255 / 63) : (byte)((c * 259 + 33) >> 6);
	}
}

void TovanEngine::updateBackgroundAnimationPalette() {
	if (_paletteEffectMode != 2)
		return;
	if (_paletteDarkness > 60)
		_paletteDarkness--;
	applyPaletteDarkening();
	if (g_system && g_system->getPaletteManager())
		g_system->getPaletteManager()->setPalette(_palette.data(), 0, 256);
}

void TovanEngine::applyScenePaletteEffect() {
	if (_backgroundSurface.empty())
		return;
	uint32 counts[256] = {};
	for (int y = 0; y < _backgroundSurface.h; y++) {
		const byte *row = (const byte *)_backgroundSurface.getBasePtr(0, y);
		for (int x = 0; x < _backgroundSurface.w; x++)
			counts[row[x]]++;
	}
	bool picked[256] = {};
	for (int n = 0; n < 16; n++) {
		int best = -1;
		for (int c = 0; c < 192; c++) {
			if (!picked[c] && (best < 0 || counts[c] < counts[best]))
				best = c;
		}
		picked[best] = true;
	}
	byte p[768] = {};
	const byte *scene = _scenePalette.data();
	int next = 16;
	for (int c = 0; c < 192; c++) {
		if (picked[c]) {
			memcpy(p + next * 3, scene + c * 3, 3);
			next++;
		}
	}
	memcpy(p + 192 * 3, scene + 192 * 3, 64 * 3);

	byte remap[256];
	for (int c = 0; c < 256; c++) {
		int bestIndex = 16, bestDistance = 32767;
		for (int i = 16; i < 256; i++) {
			const int dist = ABS(p[i * 3] - scene[c * 3]) + ABS(p[i * 3 + 1] - scene[c * 3 + 1]) + ABS(p[i * 3 + 2] - scene[c * 3 + 2]);
			if (dist < bestDistance) {
				bestDistance = dist;
				bestIndex = i;
			}
		}
		remap[c] = (byte)bestIndex;
	}

	for (int y = 0; y < _backgroundSurface.h; y++) {
		byte *row = (byte *)_backgroundSurface.getBasePtr(0, y);
		for (int x = 0; x < _backgroundSurface.w; x++)
			row[x] = remap[row[x]];
	}
	for (BackgroundAnimationBlob &b : _backgroundAnimationBlobs) {
		AnimBlobView view(b.blob);
		if (!view.isValid())
			continue;
		AnimBlobView::FrameInfo info;
		for (uint64 at = 0; view.nextFrame(at, info);) {
			byte *px = b.blob.data() + (info.pixels - b.blob.data());
			for (uint32 i = 0; i < (uint32)info.width * info.height; i++)
				px[i] = remap[px[i]];
		}
	}

	byte q[768];
	for (int c = 0; c < 256; c++)
		memcpy(q + c * 3, p + remap[c] * 3, 3);
	_scenePalette.set(q, 0, 256);
	applyPaletteDarkening();

	if (View1 *view = View1::find()) {
		view->_background.copyFrom(_backgroundSurface);
		view->_palettePending = 1;
	}
}

} // End of namespace Tovan
