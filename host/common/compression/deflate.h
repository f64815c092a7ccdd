#ifndef COMMON_COMPRESSION_DEFLATE_H
#define COMMON_COMPRESSION_DEFLATE_H

#include "common/types.h"
#include "common/array.h"
#include "common/stream.h"

namespace Common {

// Inflates zlib data (RFC 1950: header, deflate data, Adler-32 checksum). On entry *dstLen is
// the capacity of dst, on success it holds the number of bytes written. False when the data is
// damaged, truncated, fails its checksum or does not fit.
bool inflateZlib(byte *dst, uint32 *dstLen, const byte *src, uint32 srcLen);

// Inflates raw deflate data (RFC 1951: no header, no checksum), optionally with a preset
// dictionary. True only when the data ends properly and gives exactly dstSize bytes: a stream
// that gives fewer or more bytes, or is damaged or truncated, fails (dst may then hold part of
// the output; nothing is ever written past dstSize).
bool inflateZlibHeaderless(byte *dst, uint dstSize, const byte *src, uint srcSize,
                           const byte *dict = nullptr, uint dictLen = 0);

// Inflates raw deflate data (RFC 1951: no header, no checksum) of unknown output length: reads
// src from its position to its end and writes every inflated byte to dst. True only when the
// deflate data end properly and dst took all the output; damaged or truncated data fail (dst
// may then hold part of the output). Bytes after the end of the deflate data are not used.
bool inflateZlibHeaderless(WriteStream *dst, SeekableReadStream *src);

// When the stream holds gzip data (RFC 1952, starting with 1F 8B), returns a new stream on its
// inflated bytes and releases the original (when dispose is YES). Any other stream is returned
// as it is. Damaged or truncated gzip data (bad checksum or length included) gives null, with a
// warning, and the original is released as well. A null stream gives null.
SeekableReadStream *wrapCompressedReadStream(SeekableReadStream *toBeWrapped,
                                             DisposeAfterUse::Flag disposeParent = DisposeAfterUse::YES);

// Compresses a buffer, replacing the contents of `out`. Used by writers of save files and
// archives (and by the tests of the readers).
enum DeflateFormat {
	kDeflateRaw,  // raw deflate data, as inflateZlibHeaderless and ZIP members take it
	kDeflateZlib, // with zlib header and checksum, as inflateZlib takes it
	kDeflateGzip  // a gzip file, as wrapCompressedReadStream takes it
};
bool deflateBuffer(Array<byte> &out, const byte *src, uint32 srcSize, DeflateFormat format, int level = 9);

} // End of namespace Common

#endif
