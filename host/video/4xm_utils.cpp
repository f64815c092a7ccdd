#include "video/4xm_utils.h"

#include "common/array.h"

namespace Video {
namespace FourXM {

bool loadStatistics(const byte *data, uint32 size, Common::Huffman &huffman, uint32 &consumed) {
	Common::Array<Common::Huffman::FrequencySymbol> pairs;
	bool listed[256] = {};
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
			for (uint32 s = start; s <= end; s++) {
				// A symbol given twice: no code could tell the two apart.
				if (listed[s])
					return false;
				listed[s] = true;
				pairs.push_back(Common::Huffman::FrequencySymbol{data[pos++], s});
			}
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
	Common::Huffman code = Common::Huffman::fromFrequencies(pairs);
	if (!code.isValid())
		return false;
	huffman = code;
	consumed = pos;
	return true;
}

namespace {

// Division by 2^n rounded toward minus infinity, spelt out so that it does not depend on how
// the compiler shifts negative numbers.
inline int64 floorShift(int64 v, int n) {
	return (v >= 0) ? (v >> n) : -((-v - 1) >> n) - 1;
}

inline int32 floorShift(int32 v, int n) {
	return (v >= 0) ? (v >> n) : -((-v - 1) >> n) - 1;
}

// Products with the transform's constants in 16.16 fixed point.
const int64 kFix1_414213562 = 92682;  // sqrt(2)
const int64 kFix1_847759065 = 121095; // 2 cos(pi / 8)
const int64 kFix1_082392200 = 70936;  // 2 (cos(pi / 8) - cos(3 pi / 8))
const int64 kFix2_613125930 = 171254; // 2 (cos(pi / 8) + cos(3 pi / 8))

// Each product is formed in 64 bits; what it gives fits in the passes' 32-bit values.
inline int32 mul(int32 v, int64 c) {
	return (int32)floorShift((int64)v * c, 16);
}

// One 8-point pass over in[0], in[step], ..., in[7 * step], each taken times scale, into
// out[0], out[outStep], ....
//
// The passes' values fit in int32: the coefficients with their 8 fraction bits are below 2^23
// in size, and every value either pass makes is a sum of them with weights whose sizes add up
// to less than 12 for the column pass and less than 130 for the row pass (worked out for every
// intermediate over the 64 inputs; the floored products move them by a few units more), so all
// stay below 2^28 and 2^31.
template<typename In, int32 scale>
inline void idct1D(const In *in, int step, int32 *out, int outStep) {
	const int32 x0 = in[0 * step] * scale, x1 = in[1 * step] * scale, x2 = in[2 * step] * scale;
	const int32 x3 = in[3 * step] * scale, x4 = in[4 * step] * scale, x5 = in[5 * step] * scale;
	const int32 x6 = in[6 * step] * scale, x7 = in[7 * step] * scale;
	// Even part.
	const int32 tmp10 = x0 + x4;
	const int32 tmp11 = x0 - x4;
	const int32 tmp13 = x2 + x6;
	const int32 tmp12 = mul(x2 - x6, kFix1_414213562) - tmp13;
	const int32 e0 = tmp10 + tmp13;
	const int32 e3 = tmp10 - tmp13;
	const int32 e1 = tmp11 + tmp12;
	const int32 e2 = tmp11 - tmp12;

	// Odd part.
	const int32 z13 = x5 + x3;
	const int32 z10 = x5 - x3;
	const int32 z11 = x1 + x7;
	const int32 z12 = x1 - x7;
	const int32 o7 = z11 + z13;
	const int32 t11 = mul(z11 - z13, kFix1_414213562);
	const int32 z5 = mul(z10 + z12, kFix1_847759065);
	const int32 t10 = mul(z12, kFix1_082392200) - z5;
	const int32 t12 = z5 - mul(z10, kFix2_613125930);
	const int32 o6 = t12 - o7;
	const int32 o5 = t11 - o6;
	const int32 o4 = t10 + o5;

	out[0 * outStep] = e0 + o7;
	out[7 * outStep] = e0 - o7;
	out[1 * outStep] = e1 + o6;
	out[6 * outStep] = e1 - o6;
	out[2 * outStep] = e2 + o5;
	out[5 * outStep] = e2 - o5;
	out[4 * outStep] = e3 + o4;
	out[3 * outStep] = e3 - o4;
}

} // End of anonymous namespace

void idct(int16 *plane, int shift) {
	// Eight fraction bits for the passes, so their rounded products cost no precision.
	const int kPassBits = 8;
	int32 work[64], out[64];
	// Columns (the vertical frequencies), then rows. A pass over values whose AC part is all
	// zero gives the DC value in every output: each sum and product it makes is then the DC
	// value or 0 (the floored product of 0 being 0).
	for (int c = 0; c < 8; c++) {
		const int16 *col = plane + c;
		if ((col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56]) == 0) {
			for (int r = 0; r < 8; r++)
				work[r * 8 + c] = col[0] * (1 << kPassBits);
			continue;
		}
		idct1D<int16, 1 << kPassBits>(col, 8, work + c, 8);
	}
	for (int r = 0; r < 8; r++) {
		const int32 *row = work + r * 8;
		if ((row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7]) == 0) {
			for (int i = 0; i < 8; i++)
				out[r * 8 + i] = row[0];
			continue;
		}
		idct1D<int32, 1>(row, 1, out + r * 8, 1);
	}
	const int total = shift + kPassBits;
	if (total <= 30) {
		// The rounding half (at most 2^29) added to a sample (below 2^31 - 2^29 in size) stays
		// inside int32.
		const int32 half = (int32)1 << (total - 1);
		for (int i = 0; i < 64; i++) {
			const int32 v = (int32)floorShift(out[i] + half, total);
			plane[i] = (int16)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
		}
		return;
	}
	const int64 half = (int64)1 << (total - 1);
	for (int i = 0; i < 64; i++) {
		int64 v = floorShift(out[i] + half, total);
		if (v < -32768)
			v = -32768;
		else if (v > 32767)
			v = 32767;
		plane[i] = (int16)v;
	}
}

} // End of namespace FourXM
} // End of namespace Video
