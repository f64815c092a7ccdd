#include "zandori/decoders.h"

#include "common/debug.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

namespace Zandori {

bool isBudaMarker(const byte *p) {
	return p[0] == 0x42 && p[1] == 0x55 && p[2] == 0x44 && p[3] == 0x41;
}

uint32 rleDecompress(const byte *src, uint32 srcSize, uint32 length, uint32 startPos, uint32 expectedSize,
                     ByteBuffer &out, bool untilBuda) {
	out.clear();
	if (!src || startPos > srcSize || length > srcSize - startPos)
		return 0;
	const byte *in = src + startPos;

	if (length == kRawBlockSizeA || length == kRawBlockSizeB) {
		out = ByteBuffer(in, length);
		return length;
	}

	// Without a marker rule and with an expected size the output is that size. In block mode a
	// non-zero expected size is the most the caller keeps: the output stops there instead of
	// growing with the pairs (each of which may write 255 bytes).
	const bool fixedSize = !untilBuda && expectedSize != 0;
	const uint32 limit = expectedSize != 0 ? expectedSize : 0xFFFFFFFFu;
	out.reserve(fixedSize ? expectedSize : MIN<uint32>(4096, limit));
	byte lastValue = 0;
	uint32 pos = 0;
	while (pos + 2 <= length) {
		const byte count = in[pos];
		const byte value = in[pos + 1];
		lastValue = value;
		const uint32 n = MIN<uint32>(count, limit - out.size());
		out.insert(out.end(), n, value);
		pos += 2;
		if (untilBuda && pos + 4 <= length && isBudaMarker(in + pos)) {
			if (out.size() < limit)
				out.push_back(lastValue);
			return out.size();
		}
		if (out.size() >= limit)
			return out.size();
	}
	return out.size();
}

void readUntilBuda(Common::SeekableReadStream &stream, uint32 offset, ByteBuffer &out, uint32 keep) {
	out.clear();
	if (!stream.seek(offset, SEEK_SET))
		return;
	// Odd, so that a block cut there never takes the length of a raw one (which is copied
	// undecoded), and past both raw lengths, so that those are read whole.
	const uint64 most = keep ? MAX<uint64>(2 * (uint64)keep + 17, kRawBlockSizeA + 1) : 0xFFFFFFFFu;
	byte chunk[4096];
	while (out.size() < most) {
		const uint32 want = (uint32)MIN<uint64>(sizeof(chunk), most - out.size());
		const uint32 got = stream.read(chunk, want);
		if (got == 0)
			return;
		for (uint32 i = 0; i < got; i++) {
			out.push_back(chunk[i]);
			if (out.size() >= 4 && isBudaMarker(out.data() + out.size() - 4)) {
				// Leave the stream just after the marker, as a byte-wise reader would.
				stream.seek((int64)offset + out.size(), SEEK_SET);
				return;
			}
		}
		if (got < want)
			return;
	}
}

void rleDecompressSingleBuda(Common::SeekableReadStream &stream, uint32 offset, ByteBuffer &out, uint32 limit) {
	ByteBuffer block;
	readUntilBuda(stream, offset, block, limit);
	rleDecompress(block.data(), block.size(), block.size(), 0, limit, out, true);
}

uint32 mergeRleBlocks(Common::SeekableReadStream &stream, uint32 offset, int numBlocks, ByteBuffer &dest) {
	dest.resize(kScreenBytes);
	stream.seek(offset, SEEK_SET);
	uint32 total = 0;
	for (int i = 0; i < numBlocks; i++) {
		ByteBuffer block, decoded;
		// One byte past what is left is enough to tell that the block crosses the end.
		const uint32 keep = kScreenBytes - total + 1;
		readUntilBuda(stream, (uint32)stream.pos(), block, keep);
		rleDecompress(block.data(), block.size(), block.size(), 0, keep, decoded, true);
		uint32 n = decoded.size();
		if (n > kScreenBytes - total) {
			debug("Warning: decompressed data exceeds output buffer size, truncating");
			n = kScreenBytes - total;
		}
		if (n)
			memcpy(dest.data() + total, decoded.data(), n);
		total += n;
	}
	return total;
}

bool extractSingleFrame(const byte *src, uint32 srcSize, ByteBuffer &dst, uint32 frameIndex, uint32 w, uint32 h) {
	const uint64 frameSize = (uint64)w * h;
	const uint64 start = frameSize * frameIndex;
	if (!src || start + frameSize > srcSize) {
		dst.clear();
		return false;
	}
	dst = ByteBuffer(src + start, (uint32)frameSize);
	return true;
}

bool extractSingleFrame(const ByteBuffer &src, ByteBuffer &dst, uint32 frameIndex, uint32 w, uint32 h) {
	return extractSingleFrame(src.data(), src.size(), dst, frameIndex, w, h);
}

void drawSpriteToBuffer(Graphics::ManagedSurface &surface, const byte *pixels, int x, int y, int w, int h,
                        byte transparentColor) {
	if (!pixels || w <= 0 || h <= 0)
		return;
	Graphics::Surface frame;
	frame.init((int16)w, (int16)h, w, const_cast<byte *>(pixels), Graphics::PixelFormat::createFormatCLUT8());
	surface.transBlitFrom(frame, Common::Point((int16)x, (int16)y), transparentColor, false, 0, 0xFF, nullptr);
}

} // End of namespace Zandori
