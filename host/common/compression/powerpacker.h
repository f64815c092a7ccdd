#ifndef COMMON_COMPRESSION_POWERPACKER_H
#define COMMON_COMPRESSION_POWERPACKER_H

#include "common/stream.h"

namespace Common {

// Unpacks data packed in the "PP20" format of Amiga programs.
//
// A block: "PP20", four offset widths in bits (one per match kind, 1 to 16 each), the packed
// bit stream, then three bytes with the unpacked size (big-endian) and one byte with the number
// of padding bits to skip first. The bit stream is read from its end towards its start, one
// byte at a time, each byte from its lowest bit up; values are built first bit highest. The
// output is produced from its end towards its start:
//   - a 0 bit starts a run of literals: 1 + the sum of 2-bit counts up to the first count
//     that is not 3, then that many 8-bit bytes;
//   - after such a run (unless the output is complete) and after a 1 bit comes a match: a
//     2-bit kind k; kinds 0 to 2 copy k + 2 bytes from an offset of width[k] bits; kind 3 reads
//     one bit (0: the offset has 7 bits, 1: width[3] bits), the offset, then adds 3-bit
//     counts to 5 up to the first count that is not 7. Each copied byte comes from offset + 1
//     bytes above the one being written.
class PowerPackerStream : public SeekableReadStream {
public:
	// Unpacks a whole "PP20" block into a new buffer (release it with free()) and sets
	// outLength; null (and outLength 0) when the block is too short, not PP20, or inconsistent
	// (a match or literal run beyond the output, an offset above the bytes written, the bit
	// stream ending early). A block that unpacks to 0 bytes also gives null.
	static byte *unpackBuffer(const byte *data, uint32 length, uint32 &outLength);

	// Reads the rest of `stream` (which stays the caller's) as one PP20 block
	// and serves its unpacked bytes; when the block cannot be unpacked the stream is empty and
	// isValid() is false.
	explicit PowerPackerStream(SeekableReadStream &stream);
	~PowerPackerStream() override;

	bool isValid() const { return _data != nullptr; }

	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _eos; }
	bool err() const override { return _err; }
	void clearErr() override { _eos = false; _err = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) override;

private:
	PowerPackerStream(const PowerPackerStream &) = delete;
	PowerPackerStream &operator=(const PowerPackerStream &) = delete;

	byte *_data = nullptr;
	uint32 _size = 0;
	uint32 _pos = 0;
	bool _eos = false;
	bool _err = false;
};

} // End of namespace Common

#endif
