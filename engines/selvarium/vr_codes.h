#ifndef SELVARIUM_VR_CODES_H
#define SELVARIUM_VR_CODES_H

#include "common/huffman.h"
#include "common/types.h"

namespace Selvarium {

// The bits of a byte buffer, most significant first; bits past the end read as 0.
class VRBitReader {
public:
	VRBitReader(const byte *data, uint32 size) : _data(data), _size(size), _bits((uint64)size * 8), _pos(0) {}

	uint32 getBit() {
		if (_pos >= _bits)
			return 0;
		const uint32 bit = (_data[_pos >> 3] >> (7 - (_pos & 7))) & 1;
		_pos++;
		return bit;
	}

	// n is 0 to 16.
	uint32 getBits(uint n) {
		const uint64 at = _pos >> 3;
		if (n && n <= 16 && _pos + n <= _bits && at + 3 <= _size) {
			const byte *p = _data + at;
			const uint32 window = ((uint32)p[0] << 16) | ((uint32)p[1] << 8) | p[2];
			const uint32 v = (window >> (24 - (uint)(_pos & 7) - n)) & ((1u << n) - 1);
			_pos += n;
			return v;
		}
		uint32 v = 0;
		for (uint i = 0; i < n; i++)
			v = (v << 1) | getBit();
		return v;
	}

	// The next n bits (1 to 16) without reading them, zeros past the end.
	uint32 peekBits(uint n) const {
		const uint64 at = _pos >> 3;
		if (at + 3 <= _size) {
			const byte *p = _data + at;
			const uint32 window = ((uint32)p[0] << 16) | ((uint32)p[1] << 8) | p[2];
			return (window >> (24 - (uint)(_pos & 7) - n)) & ((1u << n) - 1);
		}
		uint32 v = 0;
		for (uint i = 0; i < n; i++) {
			const uint64 q = _pos + i;
			v = (v << 1) | (q < _bits ? (_data[q >> 3] >> (7 - (q & 7))) & 1 : 0);
		}
		return v;
	}

	// Passes n bits; the position stops at the end, as reading bit by bit does.
	void skipBits(uint n) {
		_pos = _pos + n > _bits ? _bits : _pos + n;
	}

	uint64 pos() const { return _pos; }

private:
	const byte *_data;
	uint64 _size, _bits, _pos;
};

// A prefix code over byte symbols read through a table of its first kBits bits: each entry
// gives the symbol and length of the code those bits start with. Longer codes, symbols above
// 255 and bit patterns that start no code go to the code's own bit-by-bit decoder, so every
// read gives what Common::Huffman::getSymbol gives and leaves the reader where it leaves it.
class VRCodeTable {
public:
	static const uint kBits = 10;

	explicit VRCodeTable(const Common::Huffman &code) : _code(code) {
		for (uint32 i = 0; i < (1u << kBits); i++)
			_entries[i] = Entry{0, 0};
		if (!code.isValid())
			return;
		for (uint32 symbol = 0; symbol < 256; symbol++) {
			uint32 bits;
			uint8 length;
			if (!code.getCode(symbol, bits, length) || length > kBits)
				continue;
			const uint32 first = bits << (kBits - length), count = 1u << (kBits - length);
			for (uint32 i = 0; i < count; i++)
				_entries[first + i] = Entry{(uint8)symbol, length};
		}
	}

	uint32 getSymbol(VRBitReader &bits) const {
		const Entry &e = _entries[bits.peekBits(kBits)];
		if (e.length) {
			bits.skipBits(e.length);
			return e.symbol;
		}
		return _code.getSymbol(bits);
	}

private:
	struct Entry {
		uint8 symbol;
		uint8 length;
	};
	const Common::Huffman &_code;
	Entry _entries[1u << kBits];
};

} // End of namespace Selvarium

#endif
