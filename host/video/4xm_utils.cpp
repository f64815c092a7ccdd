#include "video/4xm_utils.h"

#include "common/array.h"

namespace Video {
namespace FourXM {

bool loadStatistics(const byte *data, uint32 size, Common::Huffman &huffman, uint32 &consumed) {
	Common::Array<Common::Huffman::FrequencySymbol> pairs;
	uint32 pos = 0;
	if (size < 2)
		return false;
	uint32 start = data[pos++];
	uint32 end = data[pos++];
	for (;;) {
		if (end >= start) {
			uint32 count = end - start + 1;
			if (size - pos < count)
				return false;
			for (uint32 s = start; s <= end; s++)
				pairs.push_back(Common::Huffman::FrequencySymbol{data[pos++], s});
		}
		// The next range's start byte; 0 ends the table.
		if (pos >= size)
			return false;
		start = data[pos++];
		if (start == 0)
			break;
		if (pos >= size)
			return false;
		end = data[pos++];
	}
	pairs.push_back(Common::Huffman::FrequencySymbol{1, kEndSymbol});
	huffman = Common::Huffman::fromFrequencies(pairs);
	consumed = pos;
	return true;
}

int32 readInt(uint32 value, uint size) {
	if (size == 0)
		return 0;
	value &= (size >= 32) ? 0xFFFFFFFFu : ((1u << size) - 1);
	if ((value >> (size - 1)) & 1)
		return (int32)value;
	return (int32)((int64)value + 1 - ((int64)1 << size));
}

namespace {

// Division by 2^n rounded toward minus infinity, spelt out so that it does not depend on how
// the compiler shifts negative numbers.
inline int64 floorShift(int64 v, int n) {
	return (v >= 0) ? (v >> n) : -((-v - 1) >> n) - 1;
}

// Products with the transform's constants in 16.16 fixed point.
const int64 kFix1_414213562 = 92682;  // sqrt(2)
const int64 kFix1_847759065 = 121095; // 2 cos(pi / 8)
const int64 kFix1_082392200 = 70936;  // 2 (cos(pi / 8) - cos(3 pi / 8))
const int64 kFix2_613125930 = 171254; // 2 (cos(pi / 8) + cos(3 pi / 8))

inline int64 mul(int64 v, int64 c) {
	return floorShift(v * c, 16);
}

// One 8-point pass over in[0], in[step], ..., in[7 * step] into out (same stride).
void idct1D(const int64 *in, int64 *out, int step) {
	// Even part.
	int64 tmp10 = in[0 * step] + in[4 * step];
	int64 tmp11 = in[0 * step] - in[4 * step];
	int64 tmp13 = in[2 * step] + in[6 * step];
	int64 tmp12 = mul(in[2 * step] - in[6 * step], kFix1_414213562) - tmp13;
	int64 e0 = tmp10 + tmp13;
	int64 e3 = tmp10 - tmp13;
	int64 e1 = tmp11 + tmp12;
	int64 e2 = tmp11 - tmp12;

	// Odd part.
	int64 z13 = in[5 * step] + in[3 * step];
	int64 z10 = in[5 * step] - in[3 * step];
	int64 z11 = in[1 * step] + in[7 * step];
	int64 z12 = in[1 * step] - in[7 * step];
	int64 o7 = z11 + z13;
	int64 t11 = mul(z11 - z13, kFix1_414213562);
	int64 z5 = mul(z10 + z12, kFix1_847759065);
	int64 t10 = mul(z12, kFix1_082392200) - z5;
	int64 t12 = z5 - mul(z10, kFix2_613125930);
	int64 o6 = t12 - o7;
	int64 o5 = t11 - o6;
	int64 o4 = t10 + o5;

	out[0 * step] = e0 + o7;
	out[7 * step] = e0 - o7;
	out[1 * step] = e1 + o6;
	out[6 * step] = e1 - o6;
	out[2 * step] = e2 + o5;
	out[5 * step] = e2 - o5;
	out[4 * step] = e3 + o4;
	out[3 * step] = e3 - o4;
}

} // End of anonymous namespace

void idct(int16 *plane, int shift) {
	int64 in[64], work[64];
	// Eight fraction bits for the passes, so their rounded products cost no precision.
	const int kPassBits = 8;
	for (int i = 0; i < 64; i++)
		in[i] = (int64)plane[i] * (1 << kPassBits);
	// Columns (the vertical frequencies), then rows.
	for (int c = 0; c < 8; c++)
		idct1D(in + c, work + c, 8);
	for (int r = 0; r < 8; r++)
		idct1D(work + r * 8, in + r * 8, 1);
	const int total = shift + kPassBits;
	const int64 half = (int64)1 << (total - 1);
	for (int i = 0; i < 64; i++) {
		int64 v = floorShift(in[i] + half, total);
		if (v < -32768)
			v = -32768;
		else if (v > 32767)
			v = 32767;
		plane[i] = (int16)v;
	}
}

} // End of namespace FourXM
} // End of namespace Video
