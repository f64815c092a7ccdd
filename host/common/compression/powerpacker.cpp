#include "common/compression/powerpacker.h"
#include "common/array.h"
#include "common/memstream.h"

namespace Common {

namespace {

// Reads the packed bits from the end of the block towards its start.
class BackwardBits {
public:
	BackwardBits(const byte *start, const byte *end) : _start(start), _cur(end) {}

	bool failed() const { return _failed; }

	uint32 bits(uint n) {
		uint32 v = 0;
		while (n--) {
			if (_count == 0) {
				if (_cur <= _start) {
					_failed = true;
					return 0;
				}
				_buffer = *--_cur;
				_count = 8;
			}
			v = (v << 1) | (_buffer & 1);
			_buffer >>= 1;
			_count--;
		}
		return v;
	}

private:
	const byte *_start;
	const byte *_cur;
	uint32 _buffer = 0;
	uint _count = 0;
	bool _failed = false;
};

} // End of anonymous namespace

byte *PowerPackerStream::unpackBuffer(const byte *data, uint32 length, uint32 &outLength) {
	outLength = 0;
	if (!data || length < 12 || READ_BE_UINT32(data) != MKTAG('P', 'P', '2', '0'))
		return nullptr;
	const byte *widths = data + 4;
	for (int i = 0; i < 4; i++)
		if (widths[i] < 1 || widths[i] > 16)
			return nullptr;
	uint32 size = READ_BE_UINT24(data + length - 4);
	uint skip = data[length - 1];
	if (size == 0 || skip > 32)
		return nullptr;
	// A match gives at most 7 bytes for each 3 bits (its longest count), so a byte of packed
	// data fills at most 19 bytes: a larger size comes from a damaged field and is refused
	// before anything is set aside for it.
	if ((uint64)size > (uint64)(length - 12) * 19 + 16)
		return nullptr;

	BackwardBits in(data + 8, data + length - 4);
	in.bits(skip);
	byte *out = (byte *)malloc(size);
	if (!out)
		return nullptr;
	// `left` bytes of the output are still to be written: out[0 .. left-1].
	uint32 left = size;
	bool ok = true;
	while (left > 0 && ok) {
		if (in.bits(1) == 0) {
			uint32 run = 1, x;
			do {
				x = in.bits(2);
				run += x;
			} while (x == 3 && !in.failed() && run <= left);
			if (in.failed() || run > left) {
				ok = false;
				break;
			}
			while (run--)
				out[--left] = (byte)in.bits(8);
			if (in.failed()) {
				ok = false;
				break;
			}
			if (left == 0)
				break;
		}
		uint32 kind = in.bits(2);
		uint width = widths[kind];
		uint32 count = kind + 2;
		uint32 offset;
		if (kind == 3) {
			if (in.bits(1) == 0)
				width = 7;
			offset = in.bits(width);
			uint32 y;
			do {
				y = in.bits(3);
				count += y;
			} while (y == 7 && !in.failed() && count <= left);
		} else {
			offset = in.bits(width);
		}
		// The source byte of the first copy is out[left - 1 + offset + 1], which must already be
		// written (below size).
		if (in.failed() || count > left || (uint64)left + offset >= size) {
			ok = false;
			break;
		}
		while (count--) {
			left--;
			out[left] = out[left + offset + 1];
		}
	}
	if (!ok) {
		free(out);
		return nullptr;
	}
	outLength = size;
	return out;
}

PowerPackerStream::PowerPackerStream(SeekableReadStream &stream) {
	int64 n = stream.size() - stream.pos();
	if (n <= 0 || n > 0x7FFFFFFF)
		return;
	Array<byte> packed((uint32)n);
	if (stream.read(packed.data(), (uint32)n) != (uint32)n)
		return;
	_data = unpackBuffer(packed.data(), (uint32)n, _size);
}

PowerPackerStream::~PowerPackerStream() {
	free(_data);
}

uint32 PowerPackerStream::read(void *dataPtr, uint32 dataSize) {
	uint32 avail = _size - _pos;
	if (dataSize > avail) {
		dataSize = avail;
		_eos = true;
		_err = true;
	}
	if (dataSize)
		memcpy(dataPtr, _data + _pos, dataSize);
	_pos += dataSize;
	return dataSize;
}

bool PowerPackerStream::seek(int64 offset, int whence) {
	int64 target;
	if (!computeSeekTarget(_pos, _size, offset, whence, target)) {
		_err = true;
		return false;
	}
	_pos = (uint32)target;
	_eos = false;
	return true;
}

} // End of namespace Common
