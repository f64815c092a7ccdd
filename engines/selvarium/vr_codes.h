#ifndef SELVARIUM_VR_CODES_H
#define SELVARIUM_VR_CODES_H

#include "common/endian.h"
#include "common/huffman.h"
#include "common/types.h"

namespace Selvarium {

// The bytes of a buffer taken four at a time, the first of each four highest; zeros past the
// end.
class VRWords {
public:
	VRWords(const byte *data, uint32 size) : _data(data), _size(size) {}

	uint32 take() {
		uint32 word = 0;
		if (_size >= 4 && _next <= _size - 4) {
			word = READ_BE_UINT32(_data + _next);
		} else {
			for (uint i = 0; i < 4; i++)
				word = (word << 8) | (_next + i < _size ? _data[_next + i] : 0);
		}
		_next += 4;
		return word;
	}

	// Bits taken so far, counting the zeros past the end.
	uint64 bitsTaken() const { return _next * 8; }
	uint64 sizeInBits() const { return _size * 8; }

private:
	const byte *_data;
	uint64 _size;
	uint64 _next = 0; // the first byte not yet taken
};

// The bits of a byte buffer, most significant first; bits past the end read as 0.
//
// The next bits wait in a 64-bit window, the first of them at the top, with at least 32 of
// them there between reads (the buffer's bytes taken four at a time, zeros past its end) and
// nothing but zeros below them.
class VRBitReader {
public:
	VRBitReader(const byte *data, uint32 size) : _words(data, size) { refill(); }

	uint32 getBit() { return getBits(1); }

	// n is 0 to 16.
	uint32 getBits(uint n) {
		const uint32 v = peekBits(n);
		skipBits(n);
		return v;
	}

	// The next n bits (0 to 16) without reading them, zeros past the end.
	uint32 peekBits(uint n) const {
		return n ? (uint32)(_window >> (64 - n)) : 0;
	}

	// Passes n bits; the position stops at the end, as reading bit by bit does.
	void skipBits(uint n) {
		while (n > 32) {
			_window <<= 32;
			_count -= 32;
			refill();
			n -= 32;
		}
		_window <<= n;
		_count -= n;
		refill();
	}

	// skipBits for n of 1 to 32 (a table's code): one step.
	void skipFew(uint n) {
		_window <<= n;
		_count -= n;
		refill();
	}

	uint64 pos() const {
		const uint64 at = _words.bitsTaken() - _count;
		return at < _words.sizeInBits() ? at : _words.sizeInBits();
	}

private:
	void refill() {
		if (_count >= 32)
			return;
		_window |= (uint64)_words.take() << (32 - _count);
		_count += 32;
	}

	VRWords _words;
	uint64 _window = 0;
	uint _count = 0; // bits in the window
};

// The bits of a byte buffer taken as VRBitReader takes them, each read giving its bits in the
// other order: getBits(n) is the low n bits of VRBitReader::getBits(n) reversed, the first bit
// read being the lowest. Bits past the end read as 0.
//
// The window keeps the next bits at its bottom, each byte's bits turned round as it comes in.
class VRReversedBitReader {
public:
	VRReversedBitReader(const byte *data, uint32 size) : _words(data, size) { refill(); }

	// n is 0 to 16.
	uint32 getBits(uint n) {
		const uint32 v = (uint32)_window & ((1u << n) - 1);
		_window >>= n;
		_count -= n;
		refill();
		return v;
	}

private:
	void refill() {
		if (_count >= 32)
			return;
		// The first byte lowest, each byte's bits in reverse order.
		uint32 word = SWAP_BYTES_32(_words.take());
		word = ((word >> 1) & 0x55555555) | ((word & 0x55555555) << 1);
		word = ((word >> 2) & 0x33333333) | ((word & 0x33333333) << 2);
		word = ((word >> 4) & 0x0F0F0F0F) | ((word & 0x0F0F0F0F) << 4);
		_window |= (uint64)word << _count;
		_count += 32;
	}

	VRWords _words;
	uint64 _window = 0;
	uint _count = 0; // bits in the window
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
			bits.skipFew(e.length);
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
