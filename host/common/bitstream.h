#ifndef COMMON_BITSTREAM_H
#define COMMON_BITSTREAM_H

#include "common/types.h"
#include "common/endian.h"
#include "common/ptr.h"
#include "common/stream.h"

namespace Common {

// A read-only window on a block of memory, with the few operations a bit reader needs. The
// block stays the caller's unless disposeMemory is YES (then it is released with free()).
class BitStreamMemoryStream {
public:
	BitStreamMemoryStream(const byte *data, uint32 size, DisposeAfterUse::Flag disposeMemory = DisposeAfterUse::NO)
		: _data(data), _size(size), _dispose(disposeMemory) {}
	~BitStreamMemoryStream() {
		if (_dispose == DisposeAfterUse::YES)
			free(const_cast<byte *>(_data));
	}
	BitStreamMemoryStream(const BitStreamMemoryStream &) = delete;
	BitStreamMemoryStream &operator=(const BitStreamMemoryStream &) = delete;

	// Copies up to n bytes; fewer at the end of the block (and eos() is then set).
	uint32 read(void *dst, uint32 n) {
		uint32 avail = _size - _pos;
		if (n > avail) {
			n = avail;
			_eos = true;
		}
		if (n)
			memcpy(dst, _data + _pos, n);
		_pos += n;
		return n;
	}
	bool eos() const { return _eos; }
	int64 pos() const { return _pos; }
	int64 size() const { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) {
		int64 target = (whence == SEEK_CUR) ? _pos + offset : (whence == SEEK_END) ? _size + offset : offset;
		if (target < 0 || target > _size)
			return false;
		_pos = (uint32)target;
		_eos = false;
		return true;
	}

private:
	const byte *_data;
	uint32 _size;
	uint32 _pos = 0;
	bool _eos = false;
	DisposeAfterUse::Flag _dispose;
};

// Reads bits from a byte source that is taken in units of valueBits (8, 16 or 32) bits, each
// unit stored little-endian (isLE) or big-endian, and each unit's bits handed out from its most
// significant bit (MSB2LSB) or from its least significant one.
//
// STREAM is a SeekableReadStream or a BitStreamMemoryStream. Positions and sizes count bits;
// the size is a whole number of units (trailing bytes that do not fill a unit are never read).
// Reading beyond the end does not fail loudly: every missing bit reads as 0 and eos() becomes
// true, so a decoder checks eos() once after a block instead of after every read.
template<class STREAM, int valueBits, bool isLE, bool MSB2LSB>
class BitStreamImpl {
	static_assert(valueBits == 8 || valueBits == 16 || valueBits == 32, "units are 8, 16 or 32 bits");

public:
	explicit BitStreamImpl(STREAM *stream, DisposeAfterUse::Flag disposeStream = DisposeAfterUse::NO)
		: _stream(stream, disposeStream) {
		_start = _stream->pos();
		int64 bytes = _stream->size() - _start;
		if (bytes < 0)
			bytes = 0;
		_size = (uint64)(bytes / (valueBits / 8)) * valueBits;
	}
	explicit BitStreamImpl(STREAM &stream) : BitStreamImpl(&stream, DisposeAfterUse::NO) {}

	BitStreamImpl(const BitStreamImpl &) = delete;
	BitStreamImpl &operator=(const BitStreamImpl &) = delete;

	// True once a read went past the end.
	bool eos() const { return _eos; }
	// The position in bits from the start.
	uint32 pos() const { return (uint32)_pos; }
	// The size in bits.
	uint32 size() const { return (uint32)_size; }

	uint32 getBit() { return getBits(1); }

	// Reads n bits (0 to 32). With MSB2LSB the first bit read becomes the most significant bit
	// of the result; otherwise the first bit read is bit 0 of the result.
	uint32 getBits(uint n) {
		assert(n <= 32);
		uint32 result = 0;
		uint got = 0;
		while (got < n) {
			if (_inValue == 0 && !fillValue()) {
				// Past the end: the missing bits are zero.
				_eos = true;
				if (MSB2LSB)
					result = (n - got) >= 32 ? 0 : (result << (n - got));
				_pos += n - got;
				if (_pos > _size)
					_pos = _size;
				return result;
			}
			uint take = MIN<uint>(n - got, _inValue);
			uint32 chunk;
			if (MSB2LSB) {
				chunk = (uint32)(_value >> (valueBits - take)) & lowMask(take);
				_value = (_value << take) & lowMask(valueBits);
				result = (take >= 32) ? chunk : ((result << take) | chunk);
			} else {
				chunk = (uint32)_value & lowMask(take);
				_value >>= take;
				result |= (got >= 32) ? 0 : (chunk << got);
			}
			_inValue -= take;
			got += take;
			_pos += take;
		}
		return result;
	}

	// The next n bits (0 to 32) without consuming them.
	uint32 peekBits(uint n) {
		uint64 value = _value;
		uint inValue = _inValue;
		uint64 p = _pos;
		bool e = _eos;
		int64 streamPos = _stream->pos();
		uint32 v = getBits(n);
		_value = value;
		_inValue = inValue;
		_pos = p;
		_eos = e;
		_stream->seek(streamPos);
		return v;
	}

	// Skips n bits.
	void skip(uint32 n) {
		while (n >= 32) {
			getBits(32);
			n -= 32;
		}
		getBits(n);
	}

	// Skips to the start of the next unit (nothing when already there).
	void align() {
		if (_inValue)
			skip(_inValue);
	}

	// Back to the first bit.
	void rewind() {
		_stream->seek(_start);
		_value = 0;
		_inValue = 0;
		_pos = 0;
		_eos = false;
	}

	// Moves to bit position p (at most size()).
	bool seek(uint32 p) {
		if (p > _size)
			return false;
		rewind();
		uint32 unitIndex = p / valueBits;
		_stream->seek(_start + (int64)unitIndex * (valueBits / 8));
		_pos = (uint64)unitIndex * valueBits;
		skip(p % valueBits);
		return true;
	}

private:
	static uint32 lowMask(uint n) { return n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1); }

	bool fillValue() {
		if (_pos >= _size)
			return false;
		byte b[4] = {0, 0, 0, 0};
		if (_stream->read(b, valueBits / 8) != (uint32)(valueBits / 8))
			return false;
		if (valueBits == 8)
			_value = b[0];
		else if (valueBits == 16)
			_value = isLE ? READ_LE_UINT16(b) : READ_BE_UINT16(b);
		else
			_value = isLE ? READ_LE_UINT32(b) : READ_BE_UINT32(b);
		_inValue = valueBits;
		return true;
	}

	DisposablePtr<STREAM> _stream;
	int64 _start = 0;
	uint64 _size = 0;
	uint64 _pos = 0;
	// The unread bits of the current unit: with MSB2LSB at the top of the low valueBits bits,
	// otherwise at the bottom.
	uint64 _value = 0;
	uint _inValue = 0;
	bool _eos = false;
};

// Bit readers over a SeekableReadStream.
typedef BitStreamImpl<SeekableReadStream, 8, false, true> BitStream8MSB;
typedef BitStreamImpl<SeekableReadStream, 8, false, false> BitStream8LSB;
typedef BitStreamImpl<SeekableReadStream, 16, true, true> BitStream16LEMSB;
typedef BitStreamImpl<SeekableReadStream, 16, true, false> BitStream16LELSB;
typedef BitStreamImpl<SeekableReadStream, 16, false, true> BitStream16BEMSB;
typedef BitStreamImpl<SeekableReadStream, 16, false, false> BitStream16BELSB;
typedef BitStreamImpl<SeekableReadStream, 32, true, true> BitStream32LEMSB;
typedef BitStreamImpl<SeekableReadStream, 32, true, false> BitStream32LELSB;
typedef BitStreamImpl<SeekableReadStream, 32, false, true> BitStream32BEMSB;
typedef BitStreamImpl<SeekableReadStream, 32, false, false> BitStream32BELSB;

// Bit readers over memory.
typedef BitStreamImpl<BitStreamMemoryStream, 8, false, true> BitStreamMemory8MSB;
typedef BitStreamImpl<BitStreamMemoryStream, 8, false, false> BitStreamMemory8LSB;
typedef BitStreamImpl<BitStreamMemoryStream, 16, true, true> BitStreamMemory16LEMSB;
typedef BitStreamImpl<BitStreamMemoryStream, 16, true, false> BitStreamMemory16LELSB;
typedef BitStreamImpl<BitStreamMemoryStream, 16, false, true> BitStreamMemory16BEMSB;
typedef BitStreamImpl<BitStreamMemoryStream, 16, false, false> BitStreamMemory16BELSB;
typedef BitStreamImpl<BitStreamMemoryStream, 32, true, true> BitStreamMemory32LEMSB;
typedef BitStreamImpl<BitStreamMemoryStream, 32, true, false> BitStreamMemory32LELSB;
typedef BitStreamImpl<BitStreamMemoryStream, 32, false, true> BitStreamMemory32BEMSB;
typedef BitStreamImpl<BitStreamMemoryStream, 32, false, false> BitStreamMemory32BELSB;

} // End of namespace Common

#endif
