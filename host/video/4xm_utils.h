#ifndef VIDEO_4XM_UTILS_H
#define VIDEO_4XM_UTILS_H

// Building blocks of the 4X block-DCT pictures, shared by the movie decoder and by engines that
// decode still pictures of the same family themselves: the Huffman frequency table, the JPEG
// sign extension of coefficient bits and the 8x8 inverse DCT.
//
// The bits themselves are read with the host's bit readers (common/bitstream.h, for instance
// Common::BitStreamMemory8MSB over a Common::BitStreamMemoryStream) and the symbols with
// Common::Huffman::getSymbol.

#include "common/types.h"
#include "common/bitstream.h"
#include "common/huffman.h"

namespace Video {
namespace FourXM {

// Symbol added to every table with frequency 1, after the symbols read.
static const uint32 kEndSymbol = 256;

// Reads a frequency table from data (size bytes available) and builds its code into huffman.
//
// The table is a run of ranges. Each range is a start byte s, an end byte e and then e - s + 1
// frequency bytes for the symbols s..e (none when e < s). After each range the next start byte
// is read: 0 ends the table, except that the very first range may itself start at 0. A
// frequency of 0 leaves the symbol out. Symbol 256 (kEndSymbol) is then added with frequency 1,
// and the code is Common::Huffman::fromFrequencies over the (frequency, symbol) pairs in the
// order they were read.
//
// consumed receives the bytes the table took, the closing 0 start byte included. No padding
// is skipped after it: the coded symbols start at data + consumed (a caller whose format aligns
// them skips the padding itself).
//
// False (huffman and consumed untouched) when the table runs past size, lists a symbol twice or
// gives no usable code. A table thus names each of the 256 byte symbols at most once.
bool loadStatistics(const byte *data, uint32 size, Common::Huffman &huffman, uint32 &consumed);

// Sign extension of a size-bit magnitude as JPEG defines it: a value whose top bit (bit
// size - 1) is 1 is itself; otherwise it stands for value + 1 - 2^size (so 0 of 1 bit is -1,
// and 0 of 3 bits is -7). size 0 gives 0; size is at most 16.
inline int32 readInt(uint32 value, uint size) {
	if (size == 0)
		return 0;
	value &= (size >= 32) ? 0xFFFFFFFFu : ((1u << size) - 1);
	if ((value >> (size - 1)) & 1)
		return (int32)value;
	return (int32)((int64)value + 1 - ((int64)1 << size));
}

// In-place inverse DCT of one 8x8 block of coefficients, plane[row * 8 + column], the row
// index being the vertical frequency.
//
// The coefficients must come pre-scaled for the scaled (Arai-Agui-Nakajima) transform: each
// dequantised coefficient D(u, v) multiplied by 2 * f(u) * f(v), with f(0) = 1 and
// f(k) = sqrt(2) * cos(k * pi / 16); a quantiser table built as (q * aan) >> 13 with
// aan = 16384 * f(u) * f(v) does exactly this. With shift 4 the result is then the picture
// samples of the JPEG inverse DCT (a lone coefficient D at (0, 0) gives D / 8 everywhere); each
// shift step above 4 halves the result.
//
// Integer arithmetic throughout, so every platform gives the same samples: the coefficients
// get 8 fraction bits (times 256), then a column pass and a row pass run on integers that
// hold every value exactly; the four irrational factors are 16.16 fixed-point constants and
// each product is rounded toward minus infinity (a floor division by 65536). The results are rounded to nearest with
// halves going up (+ 2^(shift + 7), then a floor division by 2^(shift + 8)) and saturated to
// -32768..32767. shift must be 0..30.
void idct(int16 *plane, int shift = 4);

} // End of namespace FourXM
} // End of namespace Video

#endif
