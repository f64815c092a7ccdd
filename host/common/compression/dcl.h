#ifndef COMMON_COMPRESSION_DCL_H
#define COMMON_COMPRESSION_DCL_H

#include "common/stream.h"

namespace Common {

// The DCL "explode" decompressor (the "implode" format of the Data Compression Library).
//
// The packed data begins with two bytes: the literal mode (0 binary: literals are plain 8-bit
// values; 1 ASCII: literals are coded with the fixed literal code) and the dictionary size as
// a bit count (4, 5 or 6, for 1024, 2048 or 4096 bytes). Then comes an LSB-first bit stream of
// items: a 0 bit and a literal, or a 1 bit, a length (fixed code plus extra bits) and a distance
// (fixed code, then 2 low bits for length 2 and 4, 5 or 6 low bits otherwise). The length 519
// ends the data. The fixed codes are canonical codes sent with every bit inverted.
//
// Every form checks the data fully: a bad header, a distance before the start of the output,
// packed data that ends before the end code, and an end code that comes before or after exactly
// unpackedSize bytes are all failures. (Packed data always carries the end code, so requiring
// it together with the exact size catches a wrong size given by the caller as well as damage.)

// Reads packedSize bytes from the stream and unpacks them into dest (unpackedSize bytes).
bool decompressDCL(ReadStream *sourceStream, byte *dest, uint32 packedSize, uint32 unpackedSize);

// The same from memory.
bool decompressDCL(const byte *source, uint32 packedSize, byte *dest, uint32 unpackedSize);

// Reads packedSize bytes and returns a new stream on the unpacked bytes, or null on failure
// (also when unpackedSize is more than packed data of that size can ever give).
SeekableReadStream *decompressDCL(SeekableReadStream *sourceStream, uint32 packedSize, uint32 unpackedSize);

} // End of namespace Common

#endif
