/*
 * Decodes BM pictures and ABM animations from memory into palette indices, converts stored
 * palettes for the screen and draws pictures with clipping. Both decoders compare the sizes they
 * read with the bytes present before they allocate or copy, using 64-bit products and offsets so
 * that large values cannot wrap. decodeAbm() walks the frames in file order and has
 * unpackAbmPixels() fill an array already sized for each. Drawing relies on isValid(), since a
 * failed decode can leave sides without matching pixels.
 */
#include "quorvaine/graphics/bitmap.h"

#include "common/debug.h"
#include "common/endian.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

namespace Quorvaine {

namespace {

const uint32 kBmHeaderSize = 12;
// Only the first four bytes, the frame count, are read; the other four are skipped.
const uint32 kAbmHeaderSize = 8;
// Two offsets, width and height take 16 bytes, the compression flag is byte 16 and the data length
// bytes 17 to 20; the last four are not read.
const uint32 kAbmFrameHeaderSize = 25;
// The most pixels one byte of packed data can yield: a run of 127 costs two bytes.
const uint64 kMaxPixelsPerPackedByte = 64;

} // End of anonymous namespace

bool IndexedBitmap::isValid() const {
	if (width == 0 || height == 0)
		return false;
	// In 32 bits, 65536 x 65536 would wrap to 0 and pass with no pixels at all.
	return (uint64)pixels.size() >= (uint64)width * height;
}

bool decodeBitmap(const Common::Array<byte> &data, IndexedBitmap &bitmap) {
	const uint32 size = data.size();
	if (size < kBmHeaderSize) {
		debugC(1, kGraphicsDebugDecoding, "Quorvaine: short BM header bytes=%u", size);
		return false;
	}
	bitmap.width = READ_LE_UINT32(&data[0]);
	bitmap.height = READ_LE_UINT32(&data[4]);
	const uint64 pixelCount = (uint64)bitmap.width * bitmap.height;
	// The header check above keeps the subtraction from wrapping. A 320x200 picture needs 64012
	// bytes in all; extra bytes are ignored.
	if (bitmap.width == 0 || bitmap.height == 0 || pixelCount > size - kBmHeaderSize) {
		debugC(1, kGraphicsDebugDecoding, "Quorvaine: invalid BM size=%ux%u bytes=%u", bitmap.width, bitmap.height, size);
		return false;
	}
	bitmap.pixels.resize((uint32)pixelCount);
	memcpy(bitmap.pixels.data(), &data[kBmHeaderSize], (size_t)pixelCount);
	debugC(3, kGraphicsDebugDecoding, "Quorvaine: decoded BM size=%ux%u pixels=%u", bitmap.width, bitmap.height, (uint32)pixelCount);
	return true;
}

bool unpackAbmPixels(const byte *source, uint32 sourceLength, bool compressed, Common::Array<byte> &destination) {
	const uint32 total = destination.size();
	if (!compressed) {
		// Surplus source bytes are accepted and left unread.
		if (sourceLength < total)
			return false;
		if (total)
			memcpy(destination.data(), source, total);
		return true;
	}

	uint32 in = 0;
	uint32 out = 0;
	while (in < sourceLength && out < total) {
		const byte control = source[in++];
		// For example, 133 7 2 1 9 unpacks to five pixels of 7, then 1 and 9. A control of 0 or
		// 128 yields no pixels but still uses up input, so the loop ends.
		if (control >= 128) {
			if (in >= sourceLength)
				return false;
			const uint32 count = MIN<uint32>(control - 128u, total - out);
			memset(destination.data() + out, source[in], count);
			in++;
			out += count;
		} else {
			// A literal group is cut at the end of the source as well as at the end of the
			// picture; if the source ran out first, the final comparison reports it.
			const uint32 count = MIN<uint32>(MIN<uint32>(control, sourceLength - in), total - out);
			memcpy(destination.data() + out, source + in, count);
			in += count;
			out += count;
		}
	}
	return out == total;
}

bool decodeAbm(const Common::Array<byte> &data, Common::Array<AbmFrame> &frames) {
	const uint32 size = data.size();
	if (size < kAbmHeaderSize) {
		debugC(1, kGraphicsDebugDecoding, "Quorvaine: short ABM header bytes=%u", size);
		return false;
	}
	const uint32 count = READ_LE_UINT32(&data[0]);
	// Every frame needs at least its header, so a larger count cannot be genuine; refusing it
	// here keeps a damaged count from sizing the frame array.
	if (count > (size - kAbmHeaderSize) / kAbmFrameHeaderSize) {
		debugC(1, kGraphicsDebugDecoding, "Quorvaine: invalid ABM frame count=%u bytes=%u", count, size);
		return false;
	}
	// Clearing before resizing makes every frame start empty. Failures above leave the caller's
	// frames alone; later ones leave the frames decoded so far.
	frames.clear();
	frames.resize(count);

	uint64 position = kAbmHeaderSize;
	for (uint32 f = 0; f < count; f++) {
		// The count check allowed for headers only, and pixel data uses up the same room: 108
		// bytes admit a count of 4, yet a first frame with 75 data bytes ends at 108 and leaves no
		// second header.
		if ((uint64)size < position + kAbmFrameHeaderSize) {
			debugC(1, kGraphicsDebugDecoding, "Quorvaine: short ABM frame header frame=%u offset=%u bytes=%u", f, (uint32)position, size);
			return false;
		}
		const byte *header = &data[(uint32)position];
		AbmFrame &frame = frames[f];
		frame.offsetX = READ_LE_INT32(header + 0);
		frame.offsetY = READ_LE_INT32(header + 4);
		frame.bitmap.width = READ_LE_UINT32(header + 8);
		frame.bitmap.height = READ_LE_UINT32(header + 12);
		const bool compressed = header[16] != 0;
		const uint32 sourceBytes = READ_LE_UINT32(header + 17);
		const uint64 dataStart = position + kAbmFrameHeaderSize;
		// Moves on to the next frame's header now; the check below that it lies within the input
		// also proves that this frame's data is all there.
		position = dataStart + sourceBytes;

		const uint32 width = frame.bitmap.width;
		const uint32 height = frame.bitmap.height;
		const uint64 pixelCount = (uint64)width * height;
		if (width == 0 || height == 0 || (uint64)size < position) {
			debugC(1, kGraphicsDebugDecoding, "Quorvaine: invalid ABM frame=%u size=%ux%u offset=%u source_bytes=%u bytes=%u",
			       f, width, height, (uint32)dataStart, sourceBytes, size);
			return false;
		}
		// A frame whose pixels could not come out of its data is refused before it is sized.
		const uint64 reachable = compressed ? (uint64)sourceBytes * kMaxPixelsPerPackedByte : sourceBytes;
		// Ten compressed bytes allow at most 640 pixels here. Passing is only an upper bound;
		// unpackAbmPixels() decides whether the data really fills the frame.
		if (pixelCount > 0xFFFFFFFFull || pixelCount > reachable) {
			debugC(1, kGraphicsDebugDecoding, "Quorvaine: incomplete ABM pixels frame=%u source_bytes=%u pixels=%u",
			       f, sourceBytes, (uint32)MIN<uint64>(pixelCount, 0xFFFFFFFFull));
			return false;
		}
		frame.bitmap.pixels.resize((uint32)pixelCount);
		if (!unpackAbmPixels(data.data() + (uint32)dataStart, sourceBytes, compressed, frame.bitmap.pixels)) {
			debugC(1, kGraphicsDebugDecoding, "Quorvaine: incomplete ABM pixels frame=%u source_bytes=%u pixels=%u",
			       f, sourceBytes, (uint32)pixelCount);
			return false;
		}
		debugC(3, kGraphicsDebugDecoding, "Quorvaine: decoded ABM frame=%u size=%ux%u position=(%d,%d) offset=%u source_bytes=%u compressed=%d",
		       f, width, height, frame.offsetX, frame.offsetY, (uint32)dataStart, sourceBytes, compressed ? 1 : 0);
	}
	debugC(2, kGraphicsDebugDecoding, "Quorvaine: decoded ABM frames=%u bytes=%u", count, size);
	return true;
}

byte expandQuorvaineVgaDacColor(byte value) {
	// Copying the top two bits into the bottom reaches full range: 63 gives 252 | 3 = 255, and 32
	// gives 128 | 2 = 130. The value must be at most 63.
	return (byte)((value << 2) | (value >> 4));
}

void buildQuorvaineDisplayPalette(const byte *source, float scale, byte *destination) {
	// Source and destination must be separate buffers, as this wipes the destination before the
	// source is read.
	memset(destination, 0, kPaletteBytes);
	if (!source)
		return;
	// Written as a negation because every comparison with NaN is false, so NaN ends up here too.
	if (!(scale >= 0.0f))
		scale = 0.0f;
	// Starts at byte 3 so that entry 0 stays black. A stored 200 at scale 0.5 becomes 50, then 25
	// after rounding, and 101 when widened.
	for (uint32 i = 3; i < kPaletteBytes; i++) {
		const float v = (float)(source[i] >> 2);
		const float scaled = v * scale + 0.5f;
		// Clamp before converting so a huge scale cannot overflow the integer.
		const int r = scaled >= 63.0f ? 63 : (int)scaled;
		destination[i] = expandQuorvaineVgaDacColor((byte)r);
	}
}

void blitTransparentBitmap(Graphics::ManagedSurface &destination, const IndexedBitmap &bitmap, int x, int y) {
	if (!bitmap.isValid())
		return;
	const int64 width = bitmap.width;
	const int64 height = bitmap.height;
	const int64 destW = destination.w;
	const int64 destH = destination.h;
	if (x >= destW || y >= destH || x <= -width || y <= -height)
		return;

	// Only the part that can land on the destination is wrapped, so bitmaps wider than a host
	// surface can describe still draw; the pixels are never copied.
	const int64 left = MAX<int64>(0, -(int64)x);
	// With x = -30, a width of 100 and a 640-wide destination, left is 30 and right is 100, so 70
	// columns are drawn from destination column 0.
	const int64 top = MAX<int64>(0, -(int64)y);
	const int64 right = MIN<int64>(width, destW - x);
	const int64 bottom = MIN<int64>(height, destH - y);
	if (right <= left || bottom <= top)
		return;

	Graphics::Surface view;
	// The cast is needed because a Surface holds a non-const pointer; the blit only reads through
	// it.
	byte *base = const_cast<byte *>(bitmap.pixels.data()) + (size_t)(top * width + left);
	// The pitch stays the full bitmap width although the view is narrower, so each row starts at
	// the right pixel. The clipped sides never exceed the destination's, so they fit in 16 bits.
	view.init((int16)(right - left), (int16)(bottom - top), (int32)width, base, Graphics::PixelFormat::createFormatCLUT8());
	destination.transBlitFrom(view, Common::Point((int16)(x + left), (int16)(y + top)), 0, false, 0, 0xFF);
}

} // End of namespace Quorvaine
