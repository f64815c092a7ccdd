#ifndef FUZZ_SUPPORT_HUFFMAN_TARGET_H
#define FUZZ_SUPPORT_HUFFMAN_TARGET_H

// Symbols read with a prefix code from the rest of the input.

#include "fuzz.h"

#include "common/huffman.h"

namespace Fuzz {

// Symbols up to the end of the bits or the first bit pattern that starts no code.
template<class BITS>
void readSymbols(const Common::Huffman &code, BITS &bits) {
	uint32 sum = 0;
	while (!bits.eos() && bits.pos() < bits.size()) {
		const uint32 symbol = code.getSymbol(bits);
		if (symbol == Common::Huffman::kInvalidSymbol)
			break;
		sum += symbol;
	}
	keep(sum);
}

} // End of namespace Fuzz

#endif
