/*
 * Wraps zlib for whole buffers and for streams, in three framings chosen by the window-bits
 * argument: negative for raw deflate, plain for zlib, plus 16 for gzip. Each call sets up its own
 * z_stream and ends it before returning, so no state is shared between calls.
 * wrapCompressedReadStream looks at the first two bytes of a stream and, for gzip, reads the rest
 * into memory, unpacks it through inflateGzip and hands the buffer to a new memory stream.
 * deflateBuffer goes the other way for all three framings.
 */
#include "common/compression/deflate.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include <zlib.h>

namespace Common {

bool inflateZlib(byte *dst, uint32 *dstLen, const byte *src, uint32 srcLen) {
	if (!dstLen || (!dst && *dstLen) || (!src && srcLen))
		return false;
	// zlib takes the length as a uLongf, which can be wider than uint32, hence the local copy;
	// *dstLen changes only on success.
	uLongf len = *dstLen;
	if (uncompress(dst, &len, src, srcLen) != Z_OK)
		return false;
	*dstLen = (uint32)len;
	return true;
}

bool inflateZlibHeaderless(byte *dst, uint dstSize, const byte *src, uint srcSize, const byte *dict, uint dictLen) {
	if ((!dst && dstSize) || (!src && srcSize))
		return false;
	z_stream z;
	// Zeroed allocator fields make zlib use its default allocation functions.
	memset(&z, 0, sizeof(z));
	if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
		return false;
	if (dict && dictLen && inflateSetDictionary(&z, dict, dictLen) != Z_OK) {
		inflateEnd(&z);
		return false;
	}
	z.next_in = const_cast<Bytef *>(src);
	z.avail_in = srcSize;
	z.next_out = dst;
	z.avail_out = dstSize;
	int ret = inflate(&z, Z_FINISH);
	bool ok = false;
	if (ret == Z_STREAM_END) {
		// Room left over at the end means that the data gave fewer than dstSize bytes.
		ok = z.avail_out == 0;
	} else if (z.avail_out == 0 && (ret == Z_BUF_ERROR || ret == Z_OK)) {
		// The output is full; the data must end right here without giving another byte.
		byte extra;
		// A full buffer may stop inflate before it has read the end-of-stream code. With one spare
		// byte it can go on: an end with that byte unused means an exact fit, a byte written means
		// too much data.
		z.next_out = &extra;
		z.avail_out = 1;
		ret = inflate(&z, Z_FINISH);
		ok = ret == Z_STREAM_END && z.avail_out == 1;
	}
	inflateEnd(&z);
	return ok;
}

bool inflateZlibHeaderless(WriteStream *dst, SeekableReadStream *src) {
	if (!dst || !src)
		return false;
	z_stream z;
	memset(&z, 0, sizeof(z));
	if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
		return false;
	const uint32 kChunk = 16384;
	Array<byte> in(kChunk), out(kChunk);
	int ret = Z_OK;
	bool ok = false;
	for (;;) {
		if (z.avail_in == 0) {
			// Only what the stream still holds is asked for: a read past the end counts as
			// an error of the stream.
			const int64 left = src->size() - src->pos();
			z.next_in = in.data();
			z.avail_in = left > 0 ? src->read(in.data(), (uint32)MIN<int64>(left, kChunk)) : 0;
		}
		const uint32 given = z.avail_in;
		z.next_out = out.data();
		z.avail_out = kChunk;
		ret = inflate(&z, Z_NO_FLUSH);
		// Z_BUF_ERROR only says that this call could make no progress, so it is left to the check
		// at the bottom of the loop.
		if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
			break;
		const uint32 produced = kChunk - z.avail_out;
		if (produced && dst->write(out.data(), produced) != produced)
			break;
		if (ret == Z_STREAM_END) {
			ok = !dst->err();
			break;
		}
		// No input left to give and none taken: the data end before the deflate stream does.
		if (given == 0 && produced == 0)
			break;
	}
	inflateEnd(&z);
	return ok;
}

namespace {

// Inflates a whole gzip member into a malloc'ed buffer; false on any fault.
bool inflateGzip(const byte *src, uint32 srcSize, byte *&out, uint32 &outSize) {
	out = nullptr;
	outSize = 0;
	z_stream z;
	memset(&z, 0, sizeof(z));
	if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
		return false;
	z.next_in = const_cast<Bytef *>(src);
	z.avail_in = srcSize;
	uint32 capacity = 0;
	int ret = Z_OK;
	while (ret != Z_STREAM_END) {
		if (outSize == capacity) {
			// Starts at four times the input, at least 4096, then doubles: 1000 packed bytes give
			// 4096, 8192, 16384. At the 32-bit limit newCap can no longer grow, and the call
			// fails.
			uint64 want = capacity ? (uint64)capacity * 2 : MAX<uint64>(4096, (uint64)srcSize * 4);
			uint32 newCap = (uint32)MIN<uint64>(want, 0xFFFFFFFFu);
			if (newCap <= capacity) {
				ret = Z_MEM_ERROR;
				break;
			}
			// A failed realloc leaves the old block allocated, so out keeps its value and is freed
			// below.
			byte *n = (byte *)realloc(out, newCap);
			if (!n) {
				ret = Z_MEM_ERROR;
				break;
			}
			out = n;
			capacity = newCap;
		}
		z.next_out = out + outSize;
		z.avail_out = capacity - outSize;
		ret = inflate(&z, Z_NO_FLUSH);
		outSize = capacity - z.avail_out;
		if (ret != Z_OK && ret != Z_STREAM_END)
			break;
		// No progress possible: the input ended before the member did.
		if (ret == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
			ret = Z_DATA_ERROR;
			break;
		}
	}
	inflateEnd(&z);
	if (ret != Z_STREAM_END) {
		free(out);
		out = nullptr;
		outSize = 0;
		return false;
	}
	return true;
}

} // End of anonymous namespace

SeekableReadStream *wrapCompressedReadStream(SeekableReadStream *toBeWrapped, DisposeAfterUse::Flag disposeParent) {
	if (!toBeWrapped)
		return nullptr;
	int64 start = toBeWrapped->pos();
	byte magic[2] = {0, 0};
	uint32 got = toBeWrapped->read(magic, 2);
	// Goes back so that a stream without the gzip mark is returned at the position it came with.
	toBeWrapped->seek(start);
	if (got != 2 || magic[0] != 0x1F || magic[1] != 0x8B)
		return toBeWrapped;

	// Taken only now, since a stream returned as it is must not be released; from here each return
	// applies disposeParent.
	DisposablePtr<SeekableReadStream> parent(toBeWrapped, disposeParent);
	int64 len = toBeWrapped->size() - start;
	if (len <= 0 || len > 0x7FFFFFFF) {
		fileWarning(*toBeWrapped, "wrapCompressedReadStream: gzip data of unusable size");
		return nullptr;
	}
	Array<byte> packed((uint32)len);
	if (toBeWrapped->read(packed.data(), (uint32)len) != (uint32)len) {
		fileWarning(*toBeWrapped, "wrapCompressedReadStream: gzip data could not be read");
		return nullptr;
	}
	byte *out;
	uint32 outSize;
	if (!inflateGzip(packed.data(), (uint32)len, out, outSize)) {
		fileWarning(*toBeWrapped, "wrapCompressedReadStream: damaged or truncated gzip data");
		return nullptr;
	}
	MemoryReadStream *unpacked = new MemoryReadStream(out, outSize, DisposeAfterUse::YES);
	unpacked->setStreamName(toBeWrapped->getStreamName());
	return unpacked;
}

bool deflateBuffer(Array<byte> &out, const byte *src, uint32 srcSize, DeflateFormat format, int level) {
	out.clear();
	z_stream z;
	memset(&z, 0, sizeof(z));
	int bits = format == kDeflateRaw ? -MAX_WBITS : format == kDeflateGzip ? 16 + MAX_WBITS : MAX_WBITS;
	if (deflateInit2(&z, level, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
		return false;
	// deflateBound needs the initialised stream; room for its worst case lets a single Z_FINISH
	// call complete.
	out.resize(deflateBound(&z, srcSize) + 32);
	z.next_in = const_cast<Bytef *>(src);
	z.avail_in = srcSize;
	z.next_out = out.data();
	z.avail_out = out.size();
	int ret = deflate(&z, Z_FINISH);
	uint32 produced = out.size() - z.avail_out;
	deflateEnd(&z);
	if (ret != Z_STREAM_END) {
		out.clear();
		return false;
	}
	out.resize(produced);
	return true;
}

} // End of namespace Common
