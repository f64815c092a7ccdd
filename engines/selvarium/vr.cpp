#include "selvarium/vr.h"

#include <math.h>
#include <stdarg.h>

#include <algorithm>

// On x86 pictures are decoded with the processor's 256-bit registers where it has them (the
// inverse transform and the diffusion of whole 16-bit pictures), the portable code elsewhere.
#if defined(__x86_64__) || defined(__i386__)
#define SELV_WIDE_LANES 1
#include <immintrin.h>
#endif

// Plain integer loops compiled twice on x86 (where the loader picks the one for the processor):
// for the wide registers and without them. The same operations on the same values, so the
// same results. A build for a fixed processor (TAVRINO_FIXED_CPU) has the plain ones only.
#if defined(SELV_WIDE_LANES) && defined(__ELF__) && !defined(TAVRINO_FIXED_CPU)
#define SELV_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SELV_WIDE_CLONES
#endif

#include "common/debug.h"
#include "common/endian.h"
#include "common/huffman.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/conversion.h"
#include "graphics/screen.h"
#include "video/4xm_utils.h"

#include "selvarium/regions.h"
#include "selvarium/selvarium.h"
#include "selvarium/view_screen.h"
#include "selvarium/vr_codes.h"
#include "common/cpu-features.h"

namespace Selvarium {

// Zigzag scan position k to natural position.
const uint8 kVRZigzag[64] = {
	0, 1, 8, 16, 9, 2, 3, 10,
	17, 24, 32, 25, 18, 11, 4, 5,
	12, 19, 26, 33, 40, 48, 41, 34,
	27, 20, 13, 6, 7, 14, 21, 28,
	35, 42, 49, 56, 57, 50, 43, 36,
	29, 22, 15, 23, 30, 37, 44, 51,
	58, 59, 52, 45, 38, 31, 39, 46,
	53, 60, 61, 54, 47, 55, 62, 63
};

namespace {

const float kPi = (float)M_PI;
const float kTwoPi = (float)(2.0 * M_PI);
// 256 turns of the waves' phase (0.4 of it goes into a sine: a turn is 5 pi).
const float kWavePhaseTurns = (float)(256 * 5 * M_PI);

const uint32 kMagicNumeric = 0x12fa84ab;
const uint32 kMagicAscii = 0x44414548; // "HEAD"

const uint32 kChunkFlat = 0xa0b1c400;
const uint32 kChunkFlatAscii = 0x43505453; // "STPC"
const uint32 kChunkCube = 0xa0b1c200;
const uint32 kChunkCubeAscii = 0x50575453; // "STWP"
const uint32 kChunkAnim = 0xa0b1c201;
const uint32 kChunkAnimAscii = 0x50574e41; // "ANWP"
const uint32 kSubFrame = 0xa0b1c211;
const uint32 kSubFrameAscii = 0x4d415246; // "FRAM"
const uint32 kSubLoop = 0xa0b1c221;
const uint32 kSubLoopAscii = 0x504d554a; // "JUMP"

// Example quantiser tables of the JPEG standard, natural row-major order.
const int32 kLumaTable[64] = {
	16, 11, 10, 16, 24, 40, 51, 61,
	12, 12, 14, 19, 26, 58, 60, 55,
	14, 13, 16, 24, 40, 57, 69, 56,
	14, 17, 22, 29, 51, 87, 80, 62,
	18, 22, 37, 56, 68, 109, 103, 77,
	24, 35, 55, 64, 81, 104, 113, 92,
	49, 64, 78, 87, 103, 121, 120, 101,
	72, 92, 95, 98, 112, 100, 103, 99
};

const int32 kChromaTable[64] = {
	17, 18, 24, 47, 99, 99, 99, 99,
	18, 21, 26, 66, 99, 99, 99, 99,
	24, 26, 56, 99, 99, 99, 99, 99,
	47, 66, 99, 99, 99, 99, 99, 99,
	99, 99, 99, 99, 99, 99, 99, 99,
	99, 99, 99, 99, 99, 99, 99, 99,
	99, 99, 99, 99, 99, 99, 99, 99,
	99, 99, 99, 99, 99, 99, 99, 99
};


int32 aanScale(int i) {
	int r = i / 8, c = i % 8;
	double fr = r == 0 ? 1.0 : sqrt(2.0) * cos(r * M_PI / 16.0);
	double fc = c == 0 ? 1.0 : sqrt(2.0) * cos(c * M_PI / 16.0);
	return (int32)floor(16384.0 * fr * fc + 0.5);
}

// The inverse transform of a plane that holds only its DC coefficient is one value throughout:
// that value for each table and DC byte, worked out once the first such plane comes.
struct DCOnlyPlanes {
	int16 value[2][256];
	bool made[2][256] = {};
};

// The low n (at most 32) bits of v in reverse order.
inline uint32 reversedLowBits(uint32 v, uint n) {
	v = ((v >> 1) & 0x55555555) | ((v & 0x55555555) << 1);
	v = ((v >> 2) & 0x33333333) | ((v & 0x33333333) << 2);
	v = ((v >> 4) & 0x0F0F0F0F) | ((v & 0x0F0F0F0F) << 4);
	v = ((v >> 8) & 0x00FF00FF) | ((v & 0x00FF00FF) << 8);
	v = (v >> 16) | (v << 16);
	return n == 0 ? 0 : v >> (32 - n);
}

#ifdef SELV_WIDE_LANES
bool wideLanesThere() {
	__builtin_cpu_init();
	return TAVRINO_CPU_SUPPORTS("avx2");
}

bool wideLanes = wideLanesThere();

// The 512-bit registers and the instructions the projection's sixteen lanes are compiled for.
#define SELV_WIDEST_TARGET "avx512f,avx512dq,avx512bw,avx512vl"

bool widestLanesThere() {
	__builtin_cpu_init();
	return TAVRINO_CPU_SUPPORTS("avx512f") && TAVRINO_CPU_SUPPORTS("avx512dq") && TAVRINO_CPU_SUPPORTS("avx512bw") &&
	       TAVRINO_CPU_SUPPORTS("avx512vl");
}

// Whether the projection's rays go sixteen at a time where the wide registers are in use.
bool widestLanes = true;

// floor(v * c / 2^16) in each lane, the products formed in 64 bits, of which the 32 bits from
// bit 16 are kept (all that is wanted of them: every such quotient fits 32 bits).
__attribute__((target("avx2"))) inline __m256i mulFixed(__m256i v, int32 c) {
	const __m256i k = _mm256_set1_epi32(c);
	const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(v, k), 16);
	const __m256i odd = _mm256_slli_epi64(_mm256_mul_epi32(_mm256_srli_epi64(v, 32), k), 16);
	return _mm256_blend_epi32(even, odd, 0xAA);
}

// One 8-point pass of the inverse transform (the host's, with its 16.16 constants and products
// rounded toward minus infinity) over eight blocks of values at once, x[k] holding the k-th
// value of each, in place.
__attribute__((target("avx2"))) inline void idctPassWide(__m256i x[8]) {
	const __m256i tmp10 = _mm256_add_epi32(x[0], x[4]), tmp11 = _mm256_sub_epi32(x[0], x[4]);
	const __m256i tmp13 = _mm256_add_epi32(x[2], x[6]);
	const __m256i tmp12 = _mm256_sub_epi32(mulFixed(_mm256_sub_epi32(x[2], x[6]), 92682), tmp13);
	const __m256i e0 = _mm256_add_epi32(tmp10, tmp13), e3 = _mm256_sub_epi32(tmp10, tmp13);
	const __m256i e1 = _mm256_add_epi32(tmp11, tmp12), e2 = _mm256_sub_epi32(tmp11, tmp12);
	const __m256i z13 = _mm256_add_epi32(x[5], x[3]), z10 = _mm256_sub_epi32(x[5], x[3]);
	const __m256i z11 = _mm256_add_epi32(x[1], x[7]), z12 = _mm256_sub_epi32(x[1], x[7]);
	const __m256i o7 = _mm256_add_epi32(z11, z13);
	const __m256i t11 = mulFixed(_mm256_sub_epi32(z11, z13), 92682);
	const __m256i z5 = mulFixed(_mm256_add_epi32(z10, z12), 121095);
	const __m256i t10 = _mm256_sub_epi32(mulFixed(z12, 70936), z5);
	const __m256i t12 = _mm256_sub_epi32(z5, mulFixed(z10, 171254));
	const __m256i o6 = _mm256_sub_epi32(t12, o7), o5 = _mm256_sub_epi32(t11, o6), o4 = _mm256_add_epi32(t10, o5);
	x[0] = _mm256_add_epi32(e0, o7);
	x[7] = _mm256_sub_epi32(e0, o7);
	x[1] = _mm256_add_epi32(e1, o6);
	x[6] = _mm256_sub_epi32(e1, o6);
	x[2] = _mm256_add_epi32(e2, o5);
	x[5] = _mm256_sub_epi32(e2, o5);
	x[4] = _mm256_add_epi32(e3, o4);
	x[3] = _mm256_sub_epi32(e3, o4);
}

// The 8x8 values of m, rows turned into columns.
__attribute__((target("avx2"))) inline void transposeWide(__m256i m[8]) {
	__m256i a[8], b[8];
	for (int i = 0; i < 8; i += 2) {
		a[i] = _mm256_unpacklo_epi32(m[i], m[i + 1]);
		a[i + 1] = _mm256_unpackhi_epi32(m[i], m[i + 1]);
	}
	for (int i = 0; i < 8; i += 4) {
		b[i] = _mm256_unpacklo_epi64(a[i], a[i + 2]);
		b[i + 1] = _mm256_unpackhi_epi64(a[i], a[i + 2]);
		b[i + 2] = _mm256_unpacklo_epi64(a[i + 1], a[i + 3]);
		b[i + 3] = _mm256_unpackhi_epi64(a[i + 1], a[i + 3]);
	}
	for (int i = 0; i < 4; i++) {
		m[i] = _mm256_permute2x128_si256(b[i], b[i + 4], 0x20);
		m[i + 4] = _mm256_permute2x128_si256(b[i], b[i + 4], 0x31);
	}
}

// Video::FourXM::idct(plane, 4) with the eight columns, then the eight rows, in the lanes of
// one register: the same integer operations on every value, so the same samples.
__attribute__((target("avx2"))) void idctWide(int16 *plane) {
	__m256i m[8];
	// Columns: row k of the block is the k-th value of each column's pass, with 8 fraction bits.
	for (int r = 0; r < 8; r++)
		m[r] = _mm256_slli_epi32(_mm256_cvtepi16_epi32(_mm_loadu_si128((const __m128i *)(plane + 8 * r))), 8);
	idctPassWide(m);
	// Rows: column k of the columns' results is the k-th value of each row's pass.
	transposeWide(m);
	idctPassWide(m);
	transposeWide(m);
	// Rounded to nearest (halves up) and saturated to 16 bits.
	const __m256i half = _mm256_set1_epi32(1 << 11);
	for (int r = 0; r < 8; r += 2) {
		const __m256i a = _mm256_srai_epi32(_mm256_add_epi32(m[r], half), 12);
		const __m256i b = _mm256_srai_epi32(_mm256_add_epi32(m[r + 1], half), 12);
		_mm256_storeu_si256((__m256i *)(plane + 8 * r), _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8));
	}
}
#endif

// The inverse transform of a plane of dequantised coefficients into its samples.
inline void inverseTransform(int16 *plane) {
#ifdef SELV_WIDE_LANES
	if (wideLanes)
		return idctWide(plane);
#endif
	Video::FourXM::idct(plane, 4);
}

// A coefficient's value from its size bits (size 1 to 15): as they are when their top bit is
// set, less 2^size - 1 when it is clear (Video::FourXM::readInt), worked out without a branch on
// that bit, which is as often one as the other.
inline int32 coefficientValue(uint32 bits, uint size) {
	const uint32 all = (1u << size) - 1;
	bits &= all;
	// All ones when the top bit is clear, else 0.
	const uint32 clear = ((bits >> (size - 1)) & 1) - 1;
	return (int32)bits - (int32)(all & clear);
}

struct MacroblockContext {
	VRReversedBitReader *dc;
	const int32 *tables;
	const VRCodeTable *codes;
	VRBitReader *symbols;
	VRReversedBitReader *bits;
	DCOnlyPlanes *dcOnly;
};

// Decodes the next block's three planes; gives the planes (bit p for plane p) that hold no AC
// coefficient and so one value throughout: of those only the first entry is set.
uint decodeMacroblock(MacroblockContext &ctx, int16 planes[3][64]) {
	// The readers worked on here, where nothing else can reach them, and handed back after.
	VRReversedBitReader dcBits = *ctx.dc, bits = *ctx.bits;
	VRBitReader symbols = *ctx.symbols;
	const VRCodeTable &codes = *ctx.codes;
	uint flat = 0;
	for (int p = 0; p < 3; p++) {
		int16 *plane = planes[p];
		const int32 *table = ctx.tables + (p == 0 ? 0 : 64);
		int8 dc = (int8)(uint8)dcBits.getBits(8);
		plane[0] = (int16)(table[0] * dc);
		bool acSet = false;
		int k = 1;
		while (k <= 63) {
			uint32 symbol = codes.getSymbol(symbols);
			if (symbol > 255)
				vrDataError("invalid vr huffman symbol %u", symbol);
			if (symbol == 0)
				break;
			if (symbol == 0xF0) {
				k += 16;
				continue;
			}
			uint run = symbol >> 4, size = symbol & 15;
			k += run;
			if (size != 0 && k <= 63) {
				// The AC coefficients are cleared when the first of them comes.
				if (!acSet) {
					memset(plane + 1, 0, 63 * sizeof(int16));
					acSet = true;
				}
				const int32 value = coefficientValue(bits.getBits(size), size);
				int z = kVRZigzag[k];
				plane[z] = (int16)(table[z] * value);
				k++;
			}
		}
		if (acSet) {
			inverseTransform(plane);
			continue;
		}
		const int t = p == 0 ? 0 : 1;
		const uint8 d = (uint8)dc;
		if (!ctx.dcOnly->made[t][d]) {
			int16 known[64] = {};
			known[0] = plane[0];
			Video::FourXM::idct(known, 4);
			ctx.dcOnly->value[t][d] = known[0];
			ctx.dcOnly->made[t][d] = true;
		}
		plane[0] = ctx.dcOnly->value[t][d];
		flat |= 1u << p;
	}
	*ctx.dc = dcBits;
	*ctx.bits = bits;
	*ctx.symbols = symbols;
	return flat;
}

// The planes of one value throughout (bit p for plane p) filled with their first entry.
void fillFlatPlanes(int16 planes[3][64], uint flat) {
	for (int p = 0; p < 3; p++)
		if (flat & (1u << p))
			for (int i = 1; i < 64; i++)
				planes[p][i] = planes[p][0];
}

// What a pixel's chroma (u, v) adds to its luma in each colour channel.
inline void chromaOffsets(int32 u, int32 v, int32 &r, int32 &g, int32 &b) {
	r = (v * 16) / 10;
	g = -((v * 8) / 10) - u / 3;
	b = 2 * u;
}

// Colour channels of one decoded pixel before clamping.
inline void pixelRGB(const int16 planes[3][64], int i, int32 &r, int32 &g, int32 &b) {
	const int32 y = planes[0][i] + 128;
	chromaOffsets(planes[1][i], planes[2][i], r, g, b);
	r += y;
	g += y;
	b += y;
}

inline int64 clip16(int64 v) {
	return v < 0 ? 0 : (v > 0xFF0000 ? 0xFF0000 : v);
}

// The 5-6-5 value of channel levels clipped to [0, 0xFF0000] (16 fraction bits).
inline uint16 pack565(int32 r, int32 g, int32 b) {
	return (uint16)(((r >> 8) & 0xF800) | ((g >> 13) & 0x07E0) | (b >> 19));
}

void spreadError(int64 *chan[3], int idx, const int64 err[3], int weight) {
	for (int c = 0; c < 3; c++)
		chan[c][idx] += (err[c] * weight) >> 4;
}

// Floyd-Steinberg inside one 8x8 block, serpentine, nothing crossing the block's border.
void ditherBlock565(Graphics::Surface &surface, int x0, int y0, int16 planes[3][64]) {
	int64 r[64], g[64], b[64];
	for (int i = 0; i < 64; i++) {
		int32 rr, gg, bb;
		pixelRGB(planes, i, rr, gg, bb);
		r[i] = (int64)rr * 65536;
		g[i] = (int64)gg * 65536;
		b[i] = (int64)bb * 65536;
	}
	int64 *chan[3] = { r, g, b };
	for (int row = 0; row < 8; row++) {
		bool ltr = (row & 1) == 0;
		for (int s = 0; s < 8; s++) {
			int col = ltr ? s : 7 - s;
			int i = row * 8 + col;
			r[i] = clip16(r[i]);
			g[i] = clip16(g[i]);
			b[i] = clip16(b[i]);
			int px = x0 + col, py = y0 + row;
			if (px >= 0 && py >= 0 && px < surface.w && py < surface.h)
				WRITE_UINT16(surface.getBasePtr(px, py), pack565((int32)r[i], (int32)g[i], (int32)b[i]));
			const int64 err[3] = { r[i] & 0x7FFFF, g[i] & 0x3FFFF, b[i] & 0x7FFFF };
			int dir = ltr ? 1 : -1;
			int ahead = col + dir, behind = col - dir;
			if (ahead >= 0 && ahead < 8)
				spreadError(chan, i + dir, err, 7);
			if (row < 7) {
				if (behind >= 0 && behind < 8)
					spreadError(chan, (row + 1) * 8 + behind, err, 3);
				spreadError(chan, (row + 1) * 8 + col, err, 5);
				if (ahead >= 0 && ahead < 8)
					spreadError(chan, (row + 1) * 8 + ahead, err, 1);
			}
		}
	}
}

// A channel level (16 fraction bits) narrowed to a range that int32 holds with the errors a
// pixel gets added (less than 2^19, never negative) and that clips to what the level clips to:
// v * 65536 clamped to [-2^20, 0xFF0000 + 2^20], which is v clamped to [-16, 271] first.
inline int32 narrowLevel(int32 v) {
	return (v < -16 ? -16 : (v > 271 ? 271 : v)) * 65536;
}

// The narrowed channel levels of a block's pixels. flat: the planes of one value throughout
// (bit p for plane p, only its first entry set), whose part of each colour is worked out once.
// A block of three such planes is one colour: then only the first level of each channel is set,
// and true given.
SELV_WIDE_CLONES bool blockLevels(int16 planes[3][64], uint flat, int32 levels[3][64]) {
	if ((flat & 6) != 6) {
		fillFlatPlanes(planes, flat);
		for (int i = 0; i < 64; i++) {
			int32 r, g, b;
			pixelRGB(planes, i, r, g, b);
			levels[0][i] = narrowLevel(r);
			levels[1][i] = narrowLevel(g);
			levels[2][i] = narrowLevel(b);
		}
		return false;
	}
	int32 r, g, b;
	chromaOffsets(planes[1][0], planes[2][0], r, g, b);
	if (flat & 1) {
		const int32 y = planes[0][0] + 128;
		levels[0][0] = narrowLevel(y + r);
		levels[1][0] = narrowLevel(y + g);
		levels[2][0] = narrowLevel(y + b);
		return true;
	}
	for (int i = 0; i < 64; i++) {
		const int32 y = planes[0][i] + 128;
		levels[0][i] = narrowLevel(y + r);
		levels[1][i] = narrowLevel(y + g);
		levels[2][i] = narrowLevel(y + b);
	}
	return false;
}

// Four 32-bit lanes and four 16-bit ones (the compiler's portable vector types; on targets
// without such registers it makes plain code of them).
typedef int32 Lanes4x32 __attribute__((vector_size(16)));
typedef uint16 Lanes4x16 __attribute__((vector_size(8)));

// One value of each of a strip's 8 rows: rows 0 to 3, then rows 4 to 7. (Vectors go by
// reference: their passing by value differs between compilers on some targets.)
struct RowLanes {
	Lanes4x32 low, high;
};

// The rows of v moved one down into down, row 0 taking 0.
inline void rowsDown(const RowLanes &v, RowLanes &down) {
#if defined(__clang__)
	down.low = __builtin_shufflevector(v.low, Lanes4x32{}, 4, 0, 1, 2);
	down.high = __builtin_shufflevector(v.low, v.high, 3, 4, 5, 6);
#else
	down.low = __builtin_shuffle(v.low, Lanes4x32{}, Lanes4x32{ 4, 0, 1, 2 });
	down.high = __builtin_shuffle(v.low, v.high, Lanes4x32{ 3, 4, 5, 6 });
#endif
}

// Levels clipped to [0, 0xFF0000] in place, by masks from the sign bits (what a compiler makes of
// a minimum on targets without one for these lanes is a lane at a time).
inline void clipLevels(Lanes4x32 &v) {
	v &= ~(v >> 31);
	// All ones where v is above 0xFF0000 (v being at least 0, the difference cannot overflow).
	const Lanes4x32 over = (0xFF0000 - v) >> 31;
	v ^= (v ^ 0xFF0000) & over;
}

// The levels of one channel of a step: its cells at `at`, with the errors that the step before
// passed on (left) added from the left and from above, clipped; then the errors they pass on,
// their bits below the kept ones (mask) halved.
inline void diffuseStep(const int32 *at, RowLanes &left, int32 mask, RowLanes &level) {
	RowLanes above;
	rowsDown(left, above);
	memcpy(&level.low, at, sizeof(level.low));
	memcpy(&level.high, at + 4, sizeof(level.high));
	level.low += left.low + above.low;
	level.high += left.high + above.high;
	clipLevels(level.low);
	clipLevels(level.high);
	// Levels are clipped, so never negative.
	left.low = (level.low & mask) >> 1;
	left.high = (level.high & mask) >> 1;
}

// The 5-6-5 colours of clipped levels.
inline void packLanes565(const Lanes4x32 &r, const Lanes4x32 &g, const Lanes4x32 &b, uint16 *out) {
	const Lanes4x32 packed = ((r >> 8) & 0xF800) | ((g >> 13) & 0x07E0) | (b >> 19);
	const Lanes4x16 colour = __builtin_convertvector(packed, Lanes4x16);
	memcpy(out, &colour, sizeof(colour));
}

// Whole 16-bit pictures are diffused with error diffusion across blocks, one strip of 8 rows at
// a time. Each pixel's level with the errors of the pixels left of it and above it is clipped to
// a colour, whose bits below the kept ones, halved, go to both of those neighbours (a row's last
// pixel passes nothing on).
//
// A pixel waits only on the one left of it and the one above, so the strip is swept along its
// diagonals: step t takes pixel t - j of row j in lane j, the 8 rows at once. Each channel's
// levels are laid out in that order, a step's 8 lanes of red, green and blue one after the other
// (kStepCells cells a step), so that a step reads one vector a channel; pixels of a step outside
// the strip hold 0 and so pass nothing on. A step's errors go to the same lane of the next step
// (the pixel on the right) and one lane up (the pixel below); the last row's go to the first
// row's levels of the next strip, in place of the levels that row has used. The colours come out
// in the same order, 8 a step.
const int kStepCells = 24;

// The sweep of a strip w pixels wide.
void sweepStrip(int32 *cells, uint16 *out, int w) {
	// The lanes of the steps that hold a row's last pixel (row k's at step w - 1 + k) pass nothing.
	RowLanes keep[8];
	for (int k = 0; k < 8; k++)
		for (int j = 0; j < 4; j++) {
			keep[k].low[j] = j == k ? 0 : -1;
			keep[k].high[j] = j + 4 == k ? 0 : -1;
		}
	// The errors passed on by the step before (those from above are the same rows moved down).
	RowLanes leftR = {}, leftG = {}, leftB = {};
	for (int t = 0; t < w + 7; t++) {
		const int32 *at = cells + (size_t)t * kStepCells;
		RowLanes r, g, b;
		diffuseStep(at, leftR, 0x7FFFF, r);
		diffuseStep(at + 8, leftG, 0x3FFFF, g);
		diffuseStep(at + 16, leftB, 0x7FFFF, b);
		packLanes565(r.low, g.low, b.low, out + (size_t)t * 8);
		packLanes565(r.high, g.high, b.high, out + (size_t)t * 8 + 4);
		if (t >= w - 1) {
			const RowLanes &k = keep[t - (w - 1)];
			leftR.low &= k.low;
			leftR.high &= k.high;
			leftG.low &= k.low;
			leftG.high &= k.high;
			leftB.low &= k.low;
			leftB.high &= k.high;
		}
		if (t >= 7) {
			int32 *first = cells + (size_t)(t - 7) * kStepCells;
			first[0] = leftR.high[3];
			first[8] = leftG.high[3];
			first[16] = leftB.high[3];
		}
	}
}

#ifdef SELV_WIDE_LANES
// The same sweep with the eight rows in one 256-bit register.
__attribute__((target("avx2"))) void sweepStripWide(int32 *cells, uint16 *out, int w) {
	const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(0xFF0000);
	const __m256i belowRB = _mm256_set1_epi32(0x7FFFF), belowG = _mm256_set1_epi32(0x3FFFF);
	// Lane j takes lane j - 1; lane 0 is then cleared.
	const __m256i down = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
	const __m256i notFirst = _mm256_setr_epi32(0, -1, -1, -1, -1, -1, -1, -1);
	const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
	__m256i left[3] = { zero, zero, zero };
	const __m256i below[3] = { belowRB, belowG, belowRB };
	for (int t = 0; t < w + 7; t++) {
		const int32 *at = cells + (size_t)t * kStepCells;
		__m256i level[3];
		for (int c = 0; c < 3; c++) {
			const __m256i above = _mm256_and_si256(_mm256_permutevar8x32_epi32(left[c], down), notFirst);
			__m256i v = _mm256_loadu_si256((const __m256i *)(at + 8 * c));
			v = _mm256_add_epi32(v, _mm256_add_epi32(left[c], above));
			v = _mm256_min_epi32(_mm256_max_epi32(v, zero), top);
			level[c] = v;
			left[c] = _mm256_srli_epi32(_mm256_and_si256(v, below[c]), 1);
		}
		const __m256i packed = _mm256_or_si256(
		    _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(level[0], 8), _mm256_set1_epi32(0xF800)),
		                    _mm256_and_si256(_mm256_srli_epi32(level[1], 13), _mm256_set1_epi32(0x07E0))),
		    _mm256_srli_epi32(level[2], 19));
		// Each half's four colours twice over, then the first of each half together.
		const __m256i colours = _mm256_permute4x64_epi64(_mm256_packus_epi32(packed, packed), 0x08);
		_mm_storeu_si128((__m128i *)(out + (size_t)t * 8), _mm256_castsi256_si128(colours));
		if (t >= w - 1) {
			const __m256i last = _mm256_cmpeq_epi32(laneIndex, _mm256_set1_epi32(t - (w - 1)));
			for (int c = 0; c < 3; c++)
				left[c] = _mm256_andnot_si256(last, left[c]);
		}
		if (t >= 7) {
			int32 *first = cells + (size_t)(t - 7) * kStepCells;
			for (int c = 0; c < 3; c++)
				first[8 * c] = _mm256_extract_epi32(left[c], 7);
		}
	}
}

#endif

// The 5-6-5 colours of the diffusion given in another pixel format, as the host's conversion
// between formats gives them: each component widened to 8 bits by repeating its top bits, then
// cut to the bits the format keeps; alpha opaque.
struct From565 {
	uint32 alpha;
	uint32 rLoss, gLoss, bLoss, rShift, gShift, bShift;

	explicit From565(const Graphics::PixelFormat &f)
	    : alpha(f.ARGBToColor(0xFF, 0, 0, 0)), rLoss(f.rLoss), gLoss(f.gLoss), bLoss(f.bLoss), rShift(f.rShift),
	      gShift(f.gShift), bShift(f.bShift) {}

	uint32 color(uint32 c) const {
		const uint32 r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
		const uint32 r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
		return alpha | (r >> rLoss) << rShift | (g >> gLoss) << gShift | (b >> bLoss) << bShift;
	}
};

// One row of a strip's colours (every eighth of from) into a row of the picture: as they are,
// or through from565 into 16 or 32 bits.
SELV_WIDE_CLONES void writeStripRow(byte *dst, const uint16 *from, int w, const From565 *from565, int bpp) {
	if (!from565) {
		uint16 *d = (uint16 *)dst;
		for (int x = 0; x < w; x++)
			WRITE_UINT16(d + x, from[(size_t)x * 8]);
	} else if (bpp == 4) {
		uint32 *d = (uint32 *)dst;
		for (int x = 0; x < w; x++)
			WRITE_UINT32(d + x, from565->color(from[(size_t)x * 8]));
	} else {
		uint16 *d = (uint16 *)dst;
		for (int x = 0; x < w; x++)
			WRITE_UINT16(d + x, (uint16)from565->color(from[(size_t)x * 8]));
	}
}

// Whole 16-bit picture of W pixels a row (its colours through from565 when that is given).
template<int W>
void decodeStripsOf(Graphics::Surface &surface, MacroblockContext &ctx, const From565 *from565) {
	Common::Array<int32> levelsOf((size_t)(W + 7) * kStepCells, 0);
	Common::Array<uint16> colours((size_t)(W + 7) * 8, 0);
	int32 *const cells = &levelsOf[0];
	uint16 *const out = &colours[0];
	int16 planes[3][64];
	int32 levels[3][64];
	for (int y0 = 0; y0 < surface.h; y0 += 8) {
		for (int x0 = 0; x0 < W; x0 += 8) {
			const bool oneColour = blockLevels(planes, decodeMacroblock(ctx, planes), levels);
			// The first row adds to the errors the strip above left; the others are set.
			int32 *at = cells + (size_t)x0 * kStepCells;
			for (int col = 0; col < 8; col++, at += kStepCells) {
				const int i = oneColour ? 0 : col;
				at[0] += levels[0][i];
				at[8] += levels[1][i];
				at[16] += levels[2][i];
			}
			for (int row = 1; row < 8; row++) {
				at = cells + (size_t)(x0 + row) * kStepCells + row;
				for (int col = 0; col < 8; col++, at += kStepCells) {
					const int i = oneColour ? 0 : row * 8 + col;
					at[0] = levels[0][i];
					at[8] = levels[1][i];
					at[16] = levels[2][i];
				}
			}
		}
#ifdef SELV_WIDE_LANES
		if (wideLanes)
			sweepStripWide(cells, out, W);
		else
#endif
			sweepStrip(cells, out, W);
		for (int j = 0; j < 8; j++)
			writeStripRow((byte *)surface.getBasePtr(0, y0 + j), out + (size_t)j * 9, W, from565,
			              surface.format.bytesPerPixel);
	}
}

// The two picture sizes that are decoded whole: the cube's column of tiles and the flat picture.
bool decodeStrips(Graphics::Surface &surface, MacroblockContext &ctx, const From565 *from565 = nullptr) {
	if (surface.w == 256 && surface.h == 6144)
		decodeStripsOf<256>(surface, ctx, from565);
	else if (surface.w == 640 && surface.h == 480)
		decodeStripsOf<640>(surface, ctx, from565);
	else
		return false;
	return true;
}

} // End of anonymous namespace

void inverseTransformVR(int16 plane[64]) {
	inverseTransform(plane);
}

bool useWideLanes(bool use) {
#ifdef SELV_WIDE_LANES
	const bool had = wideLanes;
	wideLanes = use && wideLanesThere();
	return had;
#else
	(void)use;
	return false;
#endif
}

bool useWidestLanes(bool use) {
#ifdef SELV_WIDE_LANES
	const bool had = widestLanes && widestLanesThere();
	widestLanes = use;
	return had;
#else
	(void)use;
	return false;
#endif
}

float toRadian(float degrees) {
	return degrees * kPi / 180.0f;
}

float toAngle(int32 value) {
	return (float)value * 0.00076699f;
}

int32 fromAngle(float radians) {
	if (isinf(radians))
		return -1;
	const float units = radians * 1303.7972f;
	// toAngle's factor is a little short of the inverse of this one: a whole unit read with it
	// (a saved angle loaded, then worked on in radians) comes back a millionth of itself short
	// of that unit, and would lose it to the truncation at each save and load. Within that of
	// the next whole unit away from zero, it is that unit.
	const float next = truncf(units) + (units < 0 ? -1.0f : 1.0f);
	if (fabsf(next - units) <= 1e-3f + fabsf(units) * 1e-6f)
		return truncToInt(next);
	return truncToInt(units);
}

int32 truncToInt(float v) {
	if (!(v == v))
		return 0;
	if (v >= 2147483647.0f)
		return 0x7fffffff;
	if (v <= -2147483648.0f)
		return (int32)0x80000000;
	return (int32)v;
}

Angle::Angle(float value, float wrapMin, float wrapMax) : _angle(0), _wrapMin(wrapMin), _wrapMax(wrapMax) {
	resetRange();
	set(value);
}

float Angle::mod(float x, float lo, float hi) {
	float r = fmodf(x - lo, hi - lo);
	if (r < 0)
		r += hi - lo;
	return r + lo;
}

void Angle::set(float v) {
	_angle = mod(v, _wrapMin, _wrapMax);
	float span = _wrapMax - _wrapMin;
	if ((_angle >= _rangeMin && _angle <= _rangeMax) ||
	    (_angle >= _rangeMin - span && _angle <= _rangeMax - span) ||
	    (_angle >= _rangeMin + span && _angle <= _rangeMax + span))
		return;
	float d1 = MIN(fabsf(_angle - _rangeMin), fabsf(_angle - _rangeMin - span));
	float d2 = MIN(fabsf(_rangeMax - _angle), fabsf(_rangeMax + span - _angle));
	_angle = d1 < d2 ? _rangeMin : _rangeMax;
}

void Angle::resetRange() {
	_rangeMin = -INFINITY;
	_rangeMax = INFINITY;
}

AngleX::AngleX(float v) : Angle(v, 0.0f, kTwoPi) {
}

AngleY::AngleY(float v) : Angle(v, -kPi, -0.0001f) {
	resetRange();
}

void AngleY::setRange(float lo, float hi) {
	Angle::setRange(lo - kPi / 2, hi - kPi / 2);
}

void AngleY::resetRange() {
	setRange(-3 * kPi / 8, 3 * kPi / 8);
}

void AngleY::add(float d) {
	float v = _angle + d;
	if (!(v > _wrapMin))
		v = _wrapMin + 0.0001f;
	if (!(v < _wrapMax))
		v = _wrapMax - 0.0001f;
	set(v);
}

namespace {

// cubeFaceLookup, inlined where every pixel of a view calls it. On a tie between axes the
// last of x, y and z wins; a ray with a NaN component meets no face (face 0, the centre).
inline void faceLookup(float x, float y, float z, bool asciiIds, float &u, float &v, int &face) {
	float axv = fabsf(x), ayv = fabsf(y), azv = fabsf(z);
	float m = MAX(axv, MAX(ayv, azv));
	float a = 0, b = 0;
	face = 0;
	if (azv >= axv && azv >= ayv) {
		if (z > 0) {
			a = y; b = -x; face = asciiIds ? 5 : 0;
		} else {
			a = y; b = x; face = asciiIds ? 4 : 2;
		}
	} else if (ayv >= axv && ayv >= azv) {
		if (y > 0) {
			a = -x; b = z; face = asciiIds ? 1 : 3;
		} else {
			a = x; b = z; face = asciiIds ? 2 : 1;
		}
	} else if (axv >= ayv && axv >= azv) {
		if (x > 0) {
			a = y; b = z; face = asciiIds ? 0 : 4;
		} else {
			a = -y; b = z; face = asciiIds ? 3 : 5;
		}
	}
	u = (a / m + 1.0f) * 0.5f;
	v = (b / m + 1.0f) * 0.5f;
}

} // End of anonymous namespace

void cubeFaceLookup(float x, float y, float z, bool asciiIds, float &u, float &v, int &face) {
	faceLookup(x, y, z, asciiIds, u, v, face);
}

ViewRays viewRays(float ax, float ay, float zoom, int w, int h) {
	float fx = cosf(ax) * sinf(-ay), fy = sinf(ax) * sinf(-ay), fz = cosf(-ay);
	float fl = sqrtf(fx * fx + fy * fy + fz * fz);
	fx /= fl; fy /= fl; fz /= fl;
	// r = f x (0, 0, -1)
	float rx = -fy, ry = fx, rz = 0.0f;
	float rl = sqrtf(rx * rx + ry * ry + rz * rz);
	if (rl > 0) {
		rx /= rl; ry /= rl;
	}
	// d = f x r
	float dx = fy * rz - fz * ry, dy = fz * rx - fx * rz, dz = fx * ry - fy * rx;

	float t = tanf(zoom / 2);
	float th = (float)h * t / (float)w;
	float cxx = rx * (2 * t / w), cxy = ry * (2 * t / w), cxz = rz * (2 * t / w);
	float cyx = dx * (2 * th / h), cyy = dy * (2 * th / h), cyz = dz * (2 * th / h);
	const ViewRays rays = { { fx - rx * t - dx * th, fy - ry * t - dy * th, fz - rz * t - dz * th },
	                        { cxx, cxy, cxz }, { cyx, cyy, cyz } };
	return rays;
}

uint32 hueColor(const Graphics::PixelFormat &format, float h) {
	h = fmodf(h, 6.0f);
	if (h < 0)
		h += 6.0f;
	int i = (int)h;
	uint8 c = (uint8)(truncToInt((h - (float)i) * 255.0f) & 0xff);
	uint8 e = 255 - c;
	switch (i) {
	case 0: return format.RGBToColor(255, c, 0);
	case 1: return format.RGBToColor(e, 255, 0);
	case 2: return format.RGBToColor(0, 255, c);
	case 3: return format.RGBToColor(0, e, 255);
	case 4: return format.RGBToColor(c, 0, 255);
	default: return format.RGBToColor(255, 0, e);
	}
}

void buildQuantTables(int32 quality, int32 tables[128]) {
	if (quality == 0)
		error("invalid vr picture quality 0");
	int32 scale;
	if (quality < 0)
		scale = 5000;
	else if (quality < 50)
		scale = 5000 / quality;
	else if (quality <= 100)
		scale = (100 - quality) * 2;
	else
		scale = 0;
	for (int i = 0; i < 64; i++) {
		int32 aan = aanScale(i);
		int32 t = (kLumaTable[i] * scale + 50) / 100;
		t = CLIP<int32>(t, 8, 255);
		tables[i] = (t * aan) >> 13;
		t = (kChromaTable[i] * scale + 50) / 100;
		t = CLIP<int32>(t, 8, 255);
		tables[64 + i] = (t * aan) >> 13;
	}
}

uint32 reverseBits(uint32 v, uint n) {
	if (n <= 32)
		return reversedLowBits(v, n);
	// Past 32 bits the reversed word moves up and out.
	return n < 64 ? reversedLowBits(v, 32) << (n - 32) : 0;
}

byte clampByte(int32 v) {
	return (byte)CLIP<int32>(v, 0, 255);
}

uint32 yuvToColor(const Graphics::PixelFormat &format, int32 y, int32 u, int32 v) {
	int32 r, g, b;
	chromaOffsets(u, v, r, g, b);
	r += y;
	g += y;
	b += y;
	return format.RGBToColor(clampByte(r), clampByte(g), clampByte(b));
}

namespace {

// Each block of a picture (or those at the offsets of blocks) decoded into it in turn.
void decodeEachBlock(Graphics::Surface &surface, MacroblockContext &ctx, const Common::Array<uint32> *blocks) {
	const int bpp = surface.format.bytesPerPixel;
	uint32 count;
	if (blocks)
		count = blocks->size();
	else
		count = (uint32)((surface.w + 7) / 8) * (uint32)((surface.h + 7) / 8);
	int16 planes[3][64];
	for (uint32 k = 0; k < count; k++) {
		int x, y;
		if (blocks) {
			uint32 p = (*blocks)[k];
			x = (int)(p % (uint32)surface.w);
			y = (int)(p / (uint32)surface.w);
		} else {
			uint32 p = 8 * k;
			x = (int)(p % (uint32)surface.w);
			y = (int)(8 * (p / (uint32)surface.w));
		}
		fillFlatPlanes(planes, decodeMacroblock(ctx, planes));
		if (bpp == 2) {
			ditherBlock565(surface, x, y, planes);
		} else if (bpp == 4) {
			for (int i = 0; i < 64; i++) {
				int px = x + i % 8, py = y + i / 8;
				if (px >= surface.w || py >= surface.h)
					continue;
				int32 yy = (int16)(planes[0][i] + 128);
				WRITE_UINT32(surface.getBasePtr(px, py), yuvToColor(surface.format, yy, planes[1][i], planes[2][i]));
			}
		}
	}
}

void decodeInto(Graphics::Surface &surface, const byte *part1, uint32 part1Size, const byte *part2, uint32 part2Size,
                const byte *part3, uint32 part3Size, int32 quality, const Common::Array<uint32> *blocks,
                const From565 *from565) {
	if (quality == 0)
		vrDataError("invalid vr picture quality 0");
	int32 tables[128];
	buildQuantTables(quality, tables);
	Common::Huffman huffman;
	uint32 consumed = 0;
	if (!Video::FourXM::loadStatistics(part1, part1Size, huffman, consumed))
		vrDataError("vr picture frequency table is damaged");
	if (!huffman.isValid())
		vrDataError("vr picture frequency table gives no code");

	if (consumed > part1Size)
		vrDataError("vr picture frequency table is damaged");
	VRBitReader symbols(part1 + consumed, part1Size - consumed);
	VRReversedBitReader bits(part2, part2Size), dc(part3, part3Size);
	Common::ScopedPtr<DCOnlyPlanes> dcOnly(new DCOnlyPlanes());
	const VRCodeTable codes(huffman);
	MacroblockContext ctx = { &dc, tables, &codes, &symbols, &bits, dcOnly.get() };

	const int bpp = surface.format.bytesPerPixel;
	if (from565) {
		if ((bpp == 2 || bpp == 4) && decodeStrips(surface, ctx, from565))
			return;
		// Other sizes and pixel sizes: the 16-bit picture, then converted.
		Graphics::Surface picture565;
		picture565.create(surface.w, surface.h, Graphics::PixelFormat::createFormatRGB565());
		if (!decodeStrips(picture565, ctx))
			decodeEachBlock(picture565, ctx, nullptr);
		Graphics::crossBlit((byte *)surface.getPixels(), (const byte *)picture565.getPixels(), surface.pitch,
		                    picture565.pitch, surface.w, surface.h, surface.format, picture565.format);
		picture565.free();
		return;
	}
	if (!blocks && bpp == 2 && decodeStrips(surface, ctx))
		return;
	decodeEachBlock(surface, ctx, blocks);
}

} // End of anonymous namespace

void decodeVRImage(Graphics::Surface &surface, const byte *part1, uint32 part1Size, const byte *part2,
                   uint32 part2Size, const byte *part3, uint32 part3Size, int32 quality,
                   const Common::Array<uint32> *blocks) {
	decodeInto(surface, part1, part1Size, part2, part2Size, part3, part3Size, quality, blocks, nullptr);
}

void decodeVRImageFrom565(Graphics::Surface &surface, const byte *part1, uint32 part1Size, const byte *part2,
                          uint32 part2Size, const byte *part3, uint32 part3Size, int32 quality) {
	const From565 from565(surface.format);
	decodeInto(surface, part1, part1Size, part2, part2Size, part3, part3Size, quality, nullptr, &from565);
}

VR &VR::operator=(VR &&o) {
	if (this == &o)
		return *this;
	surface = std::move(o.surface);
	_coded = std::move(o._coded);
	animations = std::move(o.animations);
	_animationIndexValid = false;
	copySettings(o);
	// The view kept here is shown again only for the pixels it was made from.
	_flatStale = true;
	_pictureSerial = o._pictureSerial;
	o._pictureSerial = 0;
	_asLoaded = o._asLoaded;
	return *this;
}

VR::~VR() {
}

VR VR::clone() const {
	decodePicture();
	VR copy;
	if (surface) {
		copy.surface.reset(new Graphics::ManagedSurface());
		copy.surface->copyFrom(*surface);
	}
	copy.animations = animations;
	copy.copySettings(*this);
	copy._asLoaded = _asLoaded;
	return copy;
}

void VR::copySettings(const VR &o) {
	vr = o.vr;
	regionPhase = o.regionPhase;
	waves = o.waves;
	wavePhase = o.wavePhase;
	faceWidth511 = o.faceWidth511;
	asciiIds = o.asciiIds;
	fileName = o.fileName;
}

VR VR::loadStatic(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream, const Common::String &name) {
	return load(format, stream, false, name, false);
}

VR VR::loadDeferred(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream, const Common::String &name) {
	return load(format, stream, true, name, false);
}

VR VR::loadDeferredFrom565(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream,
                           const Common::String &name) {
	return load(format, stream, true, name, true);
}

void vrDataError(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	throw VRDataError(msg);
}

void VR::damaged(const VRDataError &e) const {
	if (fileName.empty())
		error("%s", e.what());
	error("%s: %s", fileName.c_str(), e.what());
}

void VR::decodePicture() const {
	if (!_coded)
		return;
	// Taken first: a picture is decoded once, whatever the decoding finds.
	Common::ScopedPtr<CodedPicture> coded(std::move(_coded));
	const byte *p = coded->payload.data();
	const uint32 a = coded->symbolsSize, b = coded->bitsSize, size = coded->payload.size();
	Graphics::Surface &pic = surface->rawSurface();
	if (coded->sized)
		memset(pic.getPixels(), 0, (size_t)pic.pitch * pic.h);
	else
		surface->create(coded->w, coded->h, coded->format);
	try {
		if (coded->from565)
			decodeVRImageFrom565(surface->rawSurface(), p + 8, a, p + 12 + a, b + 4, p + 16 + a + b,
			                     size - (16 + a + b), coded->quality);
		else
			decodeVRImage(surface->rawSurface(), p + 8, a, p + 12 + a, b + 4, p + 16 + a + b, size - (16 + a + b),
			              coded->quality);
	} catch (const VRDataError &e) {
		damaged(e);
	}
}

void VR::offerPixels(Common::ScopedPtr<Graphics::ManagedSurface> &spare) {
	if (!_coded || _coded->sized || !spare)
		return;
	const Graphics::Surface &pixels = spare->rawSurface();
	if (pixels.w != _coded->w || pixels.h != _coded->h || pixels.format != _coded->format || !pixels.getPixels() ||
	    pixels.pitch != (int32)pixels.w * pixels.format.bytesPerPixel)
		return;
	surface = std::move(spare);
	_coded->sized = true;
}

VR VR::load(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream, bool deferred,
            const Common::String &name, bool from565) {
	VR result;
	result.fileName = name;
	try {
		result.readChunks(format, stream, deferred, from565 && format != Graphics::PixelFormat::createFormatRGB565());
	} catch (const VRDataError &e) {
		result.damaged(e);
	}
	result._asLoaded = true;
	return result;
}

void VR::readChunks(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream, bool deferred,
                    bool from565) {
	VR &result = *this;
	uint32 magic = stream.readUint32LE();
	if (magic == kMagicNumeric)
		result.asciiIds = false;
	else if (magic == kMagicAscii)
		result.asciiIds = true;
	else
		vrDataError("wrong VR magic");
	uint32 end = stream.readUint32LE();
	if ((int64)end > stream.size()) {
		Common::fileWarning(stream, "its end position %u is past its %u bytes", end, (uint32)stream.size());
		end = (uint32)stream.size();
	}

	while (stream.pos() + 8 <= (int64)end) {
		int64 start = stream.pos();
		uint32 id = stream.readUint32LE();
		uint32 size = stream.readUint32LE();
		if (size < 8)
			vrDataError("vr chunk %08x at %08x is shorter than its header", id, (uint32)start);
		int64 chunkEnd = start + size;
		if (chunkEnd > stream.size())
			vrDataError("vr chunk %08x at %08x runs past the end of the file", id, (uint32)start);

		if (id == kChunkFlat || id == kChunkFlatAscii || id == kChunkCube || id == kChunkCubeAscii) {
			uint32 quality = stream.readUint32LE();
			uint32 payloadSize = stream.readUint32LE();
			if (stream.pos() + (int64)payloadSize > chunkEnd)
				vrDataError("vr picture payload runs past its chunk");
			Common::Array<byte> payload;
			payload.resize(payloadSize);
			if (payloadSize && stream.read(payload.data(), payloadSize) != payloadSize)
				vrDataError("vr picture payload is short");
			if (result.surface)
				vrDataError("2d/3d picture in the same file");
			// Its pixels are made when it is decoded.
			result.surface.reset(new Graphics::ManagedSurface());
			bool cube = id == kChunkCube || id == kChunkCubeAscii;
			if (cube) {
				result.vr = true;
				result.faceWidth511 = g_engine && (g_engine->gameIdMatches("morvath2") || g_engine->gameIdMatches("tessany"));
			}
			// The payload: the size of the symbol section, then (after it) the size of the
			// coefficient-bit section, that section with its 4 pad bytes, and the DC bytes to
			// the end.
			if (payloadSize < 8)
				vrDataError("vr picture payload is damaged");
			uint32 a = READ_LE_UINT32(payload.data());
			if ((uint64)a + 12 > payloadSize)
				vrDataError("vr picture payload is damaged");
			uint32 b = READ_LE_UINT32(payload.data() + 8 + a);
			if ((uint64)a + b + 16 > payloadSize)
				vrDataError("vr picture payload is damaged");
			result._coded.reset(new CodedPicture{ std::move(payload), a, b, (int32)quality, from565, (int16)(cube ? 256 : 640),
			                                      (int16)(cube ? 6144 : 480), format });
			if (!deferred)
				result.decodePicture();
		} else if (id == kChunkAnim || id == kChunkAnimAscii) {
			Animation anim;
			char name[33];
			stream.read(name, 32);
			name[32] = 0;
			anim.name = name;
			uint32 expected = stream.readUint32LE();
			anim.frames.reserve(MIN<uint32>(expected, 4096));
			debug("animation %s, frames: %u", anim.name.c_str(), expected);
			while (stream.pos() + 8 <= chunkEnd) {
				int64 subStart = stream.pos();
				uint32 subId = stream.readUint32LE();
				uint32 subSize = stream.readUint32LE();
				debug("animation frame at %08x: %08x %u", (uint32)subStart, subId, subSize);
				if (subSize < 8 || subStart + subSize > chunkEnd)
					vrDataError("vr animation record at %08x is damaged", (uint32)subStart);
				if (subId == kSubFrame || subId == kSubFrameAscii) {
					Animation::Frame frame;
					frame.data.resize(subSize - 8);
					if (subSize > 8)
						stream.read(frame.data.data(), subSize - 8);
					anim.frames.push_back(std::move(frame));
				} else if (subId == kSubLoop || subId == kSubLoopAscii) {
					if (subSize != 12)
						vrDataError("vr animation loop record of %u bytes", subSize);
					anim.loopFrame = stream.readSint32LE();
					debug("animation loop, frame: %d", anim.loopFrame);
				} else {
					stream.skip(subSize - 8);
					Common::fileWarning(stream, "unknown frame type %08x", subId);
				}
				stream.seek(subStart + subSize);
			}
			if (anim.frames.size() != expected)
				Common::fileWarning(stream, "animation %s has %u frames, expected %u", anim.name.c_str(), anim.frames.size(),
				                    expected);
			result.animations.push_back(std::move(anim));
		} else {
			Common::fileWarning(stream, "unknown chunk %08x at %08x, dropped", id, (uint32)start);
		}
		stream.seek(chunkEnd);
	}
	// Its warp shows a cleared screen.
	if (!result.surface)
		Common::fileWarning(stream, "the file holds no picture");
}

namespace {

// A serial no view had before (never 0).
uint32 newViewSerial() {
	static uint32 last = 0;
	if (++last == 0)
		++last;
	return last;
}

} // End of anonymous namespace

void VR::render(Graphics::Screen &screen, float ax, float ay, float zoom, float dt, const RegionSet *regions) {
	renderOn(screen, nullptr, ax, ay, zoom, dt, regions);
}

void VR::render(ViewScreen &screen, float ax, float ay, float zoom, float dt, const RegionSet *regions) {
	renderOn(screen, &screen, ax, ay, zoom, dt, regions);
}

void VR::renderOn(Graphics::Screen &screen, ViewScreen *viewScreen, float ax, float ay, float zoom, float dt,
                  const RegionSet *regions) {
	if (!surface) {
		screen.clear(0);
		return;
	}
	decodePicture();
	try {
		for (uint i = 0; i < animations.size(); i++)
			if (animations[i].render(&surface->rawSurface(), dt))
				pictureChanged();
	} catch (const VRDataError &e) {
		damaged(e);
	}

	if (vr) {
		if (screen.format.bytesPerPixel != 2 && screen.format.bytesPerPixel != 4)
			error("Unsupported screen format for VR rendering");
		if (!regions && !waves) {
			renderCachedVR(screen, viewScreen, ax, ay, zoom);
			return;
		}
		// Outlines and waves move every frame; waves also leave rows of the last frame.
		_viewStale = true;
		if (screen.format.bytesPerPixel == 2)
			renderVR<uint16>(screen.rawSurface(), ax, ay, zoom, dt, regions);
		else
			renderVR<uint32>(screen.rawSurface(), ax, ay, zoom, dt, regions);
		screen.addDirtyRect(screen.getBounds());
		return;
	}

	const void *picture = surface->rawSurface().getPixels();
	if (viewScreen) {
		if (_flatStale || _flatPicture != picture) {
			_flatPicture = picture;
			_flatSerial = newViewSerial();
			_flatStale = false;
		}
		viewScreen->layView(*surface, _flatSerial);
	} else {
		Common::Rect src(surface->w, surface->h);
		Common::Point dst(0, 0);
		if (Common::Rect::getBlitRect(dst, src, screen.getBounds()))
			screen.copyRectToSurface(*surface, dst.x, dst.y, src);
	}
	if (regions) {
		uint32 white = surface->format.RGBToColor(255, 255, 255);
		for (uint i = 0; i < regions->size(); i++) {
			Common::Rect r = regions->getRegion(i).toRect().toRect();
			if (r.isValidRect() && !r.isEmpty())
				screen.drawRoundRect(r, 4, white, false);
		}
	}
}

void VR::renderCachedVR(Graphics::Screen &screen, ViewScreen *viewScreen, float ax, float ay, float zoom) {
	if (!viewScreen) {
		// Any screen: the view is drawn into it again, through the projection's table when
		// the camera is that of the last frame.
		if (screen.format.bytesPerPixel == 2)
			renderVR<uint16>(screen.rawSurface(), ax, ay, zoom, 0.0f, nullptr);
		else
			renderVR<uint32>(screen.rawSurface(), ax, ay, zoom, 0.0f, nullptr);
		screen.addDirtyRect(screen.getBounds());
		return;
	}
	const void *picture = surface->rawSurface().getPixels();
	const bool same = !_viewStale && _viewPicture == picture && _pictureSerial != 0 &&
	                  _viewPictureSerial == _pictureSerial && ax == _viewAx && ay == _viewAy && zoom == _viewZoom &&
	                  _view.w == screen.w && _view.h == screen.h && _view.format == screen.format;
	if (!same) {
		if (_view.w != screen.w || _view.h != screen.h || _view.format != screen.format)
			_view.create(screen.w, screen.h, screen.format);
		if (screen.format.bytesPerPixel == 2)
			renderVR<uint16>(_view.rawSurface(), ax, ay, zoom, 0.0f, nullptr);
		else
			renderVR<uint32>(_view.rawSurface(), ax, ay, zoom, 0.0f, nullptr);
		_viewAx = ax;
		_viewAy = ay;
		_viewZoom = zoom;
		if (_pictureSerial == 0)
			_pictureSerial = newViewSerial();
		_viewPicture = picture;
		_viewPictureSerial = _pictureSerial;
		_viewStale = false;
		_viewSerial = newViewSerial();
	}
	viewScreen->layView(_view, _viewSerial);
}

} // End of namespace Selvarium

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The 256-bit registers' instructions, for the eight-lane projection.
#include <immintrin.h>
#endif
#if defined(__SSE2__)
// The 128-bit registers' instructions, for reading the kept table.
#include <emmintrin.h>
#endif

namespace Selvarium {

namespace {

// Four lanes of the projection worked out at once (the compiler's portable vector types; on
// targets without such registers it makes plain code of them).
typedef float Lanes4f __attribute__((vector_size(16)));
typedef int32 Lanes4i __attribute__((vector_size(16)));

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight lanes in the 256-bit registers of the x86-64 processors that have them (asked at run
// time): the same operations on each lane as with four.
#define SELV_EIGHT_LANES 1
typedef float Lanes8f __attribute__((vector_size(32)));
typedef int32 Lanes8i __attribute__((vector_size(32)));
// Sixteen in the 512-bit registers of those that have them: the rays of two columns at once.
typedef float Lanes16f __attribute__((vector_size(64)));
typedef int32 Lanes16i __attribute__((vector_size(64)));
#endif

// Bit-wise choice between two lane values by a comparison's mask (all ones where true), in a
// routine whose int32 lane vector is I.
#define SELV_CHOOSE(mask, a, b) ((((mask) & (I)(a)) | (~(mask) & (I)(b))))

// The lane helpers are always inlined, so that they are compiled for the instructions of the
// routine that uses them (the eight-lane one asks for more than the default).
#define SELV_LANES inline __attribute__((always_inline))

// The lanes of two vectors picked by index (0-3 the first's, 4-7 the second's; 0-7 and 8-15
// for eight lanes).
#if defined(__clang__)
#define SELV_SHUFFLE(a, b, i, j, k, l) __builtin_shufflevector((a), (b), i, j, k, l)
#define SELV_SHUFFLE8(a, b, ...) __builtin_shufflevector((a), (b), __VA_ARGS__)
#define SELV_SHUFFLE16(a, b, ...) __builtin_shufflevector((a), (b), __VA_ARGS__)
#define SELV_SHUFFLE16W(a, b, ...) __builtin_shufflevector((a), (b), __VA_ARGS__)
#else
#define SELV_SHUFFLE(a, b, i, j, k, l) __builtin_shuffle((a), (b), Lanes4i{ i, j, k, l })
#define SELV_SHUFFLE8(a, b, ...) __builtin_shuffle((a), (b), Lanes8i{ __VA_ARGS__ })
#define SELV_SHUFFLE16(a, b, ...) __builtin_shuffle((a), (b), Lanes16s{ __VA_ARGS__ })
#define SELV_SHUFFLE16W(a, b, ...) __builtin_shuffle((a), (b), Lanes16i{ __VA_ARGS__ })
#endif

// Whether a comparison's mask is true in every lane.
SELV_LANES bool everyLane(const Lanes4i &mask) {
	uint64 halves[2];
	memcpy(halves, &mask, sizeof(halves));
	return (halves[0] & halves[1]) == ~(uint64)0;
}

#ifdef SELV_EIGHT_LANES
// The sign bits of the lanes, for code compiled for 256-bit registers (where it is inlined).
__attribute__((target("avx2"))) inline int laneSigns(const Lanes8i &mask) {
	return _mm256_movemask_ps((__m256)mask);
}

SELV_LANES bool everyLane(const Lanes8i &mask) {
	return laneSigns(mask) == 0xFF;
}

__attribute__((target(SELV_WIDEST_TARGET))) inline bool everyLane(const Lanes16i &mask) {
	return _mm512_movepi32_mask((__m512i)mask) == 0xFFFF;
}
#endif

// The masks of the lanes' comparisons a > b and a >= b (all ones where true: false where a
// float is NaN).
template<typename V, typename I>
SELV_LANES void lanesAbove(const V &a, const V &b, I &mask) {
	mask = a > b;
}
template<typename V, typename I>
SELV_LANES void lanesAtLeast(const V &a, const V &b, I &mask) {
	mask = a >= b;
}

#ifdef SELV_EIGHT_LANES
// The same for sixteen lanes, whose comparisons the compiler's vector types would make a lane at
// a time.
__attribute__((target(SELV_WIDEST_TARGET))) inline void lanesAbove(const Lanes16f &a, const Lanes16f &b,
                                                                  Lanes16i &mask) {
	mask = (Lanes16i)_mm512_movm_epi32(_mm512_cmp_ps_mask((__m512)a, (__m512)b, _CMP_GT_OQ));
}
__attribute__((target(SELV_WIDEST_TARGET))) inline void lanesAtLeast(const Lanes16f &a, const Lanes16f &b,
                                                                    Lanes16i &mask) {
	mask = (Lanes16i)_mm512_movm_epi32(_mm512_cmp_ps_mask((__m512)a, (__m512)b, _CMP_GE_OQ));
}
__attribute__((target(SELV_WIDEST_TARGET))) inline void lanesAbove(const Lanes16i &a, const Lanes16i &b,
                                                                  Lanes16i &mask) {
	mask = (Lanes16i)_mm512_movm_epi32(_mm512_cmpgt_epi32_mask((__m512i)a, (__m512i)b));
}
#endif

// The index of the pixel (px, py) of a face whose first picture rows are faceRows, in a picture
// of 256 pixels a row, as LaneProjection::finish works it out; false where the lanes have no
// quicker way than finish's.
template<typename I>
SELV_LANES bool tileIndex(const I &, const I &, const I &, I &) {
	return false;
}

#ifdef SELV_EIGHT_LANES
// The lanes' 32 bits as unsigned values, for shifts of any of them.
typedef uint32 Lanes16w __attribute__((vector_size(64)));

// For sixteen lanes: the row's low byte and the pixel's column are the index's low 16 bits, and
// the quadrant tile above them is the face's first tile, flipped to the right one by the
// comparisons' masks (finish's quadrants, as whole tiles of 65536 pixels).
__attribute__((target(SELV_WIDEST_TARGET))) inline bool tileIndex(const Lanes16i &px, const Lanes16i &py,
                                                                  const Lanes16i &faceRows, Lanes16i &at) {
	const __m512i lowByte = _mm512_set1_epi32(255);
	const __mmask16 right = _mm512_cmpgt_epi32_mask((__m512i)px, lowByte);
	const __mmask16 lower = _mm512_cmpgt_epi32_mask((__m512i)py, lowByte);
	// Bits 8-15 from the row, the others from the column (each bit where the third is set from
	// the first, else from the second), then the low 16 bits over the face's first tile's, and
	// the tile flipped in place (the flips have no low 16 bits).
	const __m512i inTile =
	    _mm512_ternarylogic_epi32((__m512i)((Lanes16w)py << 8), (__m512i)px, _mm512_set1_epi32(0xFF00), 0xE4);
	__m512i index = _mm512_ternarylogic_epi32(inTile, (__m512i)(faceRows << 8), _mm512_set1_epi32(0xFFFF), 0xE4);
	index = _mm512_mask_xor_epi32(index, right, index, _mm512_set1_epi32(256 << 8));
	index = _mm512_mask_xor_epi32(index, lower, index, _mm512_set1_epi32(768 << 8));
	at = (Lanes16i)index;
	return true;
}
#endif

// Whether every ray of the lanes meets face Face of the projection (its allOnFace).
template<int Face, typename P, typename F>
SELV_LANES bool allOnFaceOf(const P &project, const F &x, const F &y, const F &z) {
	return project.template allOnFace<Face>(x, y, z);
}

#ifdef SELV_EIGHT_LANES
// The same for sixteen lanes, the comparisons of faceMask made into one mask register each
// (the sign bit cleared for the absolute values, flipped for the negated components).
template<int Face, typename P>
__attribute__((target(SELV_WIDEST_TARGET))) inline bool allOnFaceOf(const P &, const Lanes16f &x, const Lanes16f &y,
                                                                   const Lanes16f &z) {
	const __m512 sign = _mm512_set1_ps(-0.0f), zero = _mm512_setzero_ps();
	const __m512 vx = (__m512)x, vy = (__m512)y, vz = (__m512)z;
	const __m512 ax = _mm512_andnot_ps(sign, vx), ay = _mm512_andnot_ps(sign, vy), az = _mm512_andnot_ps(sign, vz);
	__mmask16 k;
	// Face numbers as LaneProjection's: of z, y and x, positive then negative.
	switch (Face) {
	case 0:
		k = _mm512_cmp_ps_mask(vz, ax, _CMP_GE_OQ);
		k = _mm512_mask_cmp_ps_mask(k, vz, ay, _CMP_GE_OQ);
		k = _mm512_mask_cmp_ps_mask(k, vz, zero, _CMP_GT_OQ);
		break;
	case 1: {
		const __m512 nz = _mm512_xor_ps(sign, vz);
		k = _mm512_cmp_ps_mask(nz, ax, _CMP_GE_OQ);
		k = _mm512_mask_cmp_ps_mask(k, nz, ay, _CMP_GE_OQ);
		break;
	}
	case 2:
		k = _mm512_cmp_ps_mask(vy, ax, _CMP_GE_OQ);
		k = _mm512_mask_cmp_ps_mask(k, vy, az, _CMP_GT_OQ);
		break;
	case 3: {
		const __m512 ny = _mm512_xor_ps(sign, vy);
		k = _mm512_cmp_ps_mask(ny, ax, _CMP_GE_OQ);
		k = _mm512_mask_cmp_ps_mask(k, ny, az, _CMP_GT_OQ);
		break;
	}
	case 4:
		k = _mm512_cmp_ps_mask(vx, ay, _CMP_GT_OQ);
		k = _mm512_mask_cmp_ps_mask(k, vx, az, _CMP_GT_OQ);
		break;
	default: {
		const __m512 nx = _mm512_xor_ps(sign, vx);
		k = _mm512_cmp_ps_mask(nx, ay, _CMP_GT_OQ);
		k = _mm512_mask_cmp_ps_mask(k, nx, az, _CMP_GT_OQ);
		break;
	}
	}
	return k == 0xFFFF;
}
#endif

// Where in the picture the rays of the lanes meet it: the same operations as faceLookup and
// the picture index of renderVR, a ray a lane (F and I: the float and int32 vectors).
template<typename F, typename I, int FixedPitch = 0>
struct LaneProjection {
	I signBit;
	// Half the face's width and height: (s * 0.5) * side is s * (side / 2) exactly, since s
	// (a sum of 1 and at least -1) is never so small that halving it rounds.
	F zero, one, halfCubeSide, halfFaceSide;
	// The first picture rows of the faces of the z, y and x axes, positive then negative, for
	// the file's tag style (four quadrant tiles of 256 rows a face).
	int32 zPos, zNeg, yPos, yNeg, xPos, xNeg;
	int pitch;
	// The constants of the lanes' integer steps, kept in every lane.
	I absMask, lowByte, rightRow, lowerRow, zPosRows, zNegRows, yPosRows, yNegRows, xPosRows, xNegRows;

	SELV_LANES LaneProjection(float cube, bool ascii, int picturePitch) {
		signBit = I{} + (int32)0x80000000;
		zero = F{};
		one = zero + 1.0f;
		// The product made alone, which a target with fused multiply-adds cannot join to the sum.
		float half = cube * 0.5f;
		__asm__("" : "+m"(half));
		halfCubeSide = zero + half;
		halfFaceSide = zero + 256.0f;
		zPos = 1024 * (ascii ? 5 : 0);
		zNeg = 1024 * (ascii ? 4 : 2);
		yPos = 1024 * (ascii ? 1 : 3);
		yNeg = 1024 * (ascii ? 2 : 1);
		xPos = 1024 * (ascii ? 0 : 4);
		xNeg = 1024 * (ascii ? 3 : 5);
		pitch = picturePitch;
		absMask = ~signBit;
		lowByte = I{} + 255;
		rightRow = I{} + 256;
		lowerRow = I{} + 768;
		zPosRows = I{} + zPos;
		zNegRows = I{} + zNeg;
		yPosRows = I{} + yPos;
		yNegRows = I{} + yNeg;
		xPosRows = I{} + xPos;
		xNegRows = I{} + xNeg;
	}

	// The index of the point (a / m, b / m) of the face whose first picture rows are faceRows.
	// (Vectors go by reference: their passing by value differs between compilers on some
	// targets.)
	SELV_LANES void place(const F &a, const F &b, const F &m, const I &faceRows, I &at) const {
		I px, py;
		coordinates<false, false>(a, b, m, px, py);
		finish(px, py, faceRows, at);
	}

	// The pixel column and row (0 to 512) on the face of the point (a / m, b / m), of (-a, b)
	// where NegA, of (a, -b) where NegB: 1 - a / m is -(a / m) + 1.
	template<bool NegA, bool NegB>
	SELV_LANES void coordinates(const F &a, const F &b, const F &m, I &px, I &py) const {
		const F qa = a / m, qb = b / m;
		px = __builtin_convertvector((NegA ? one - qa : qa + one) * halfCubeSide, I);
		py = __builtin_convertvector((NegB ? one - qb : qb + one) * halfFaceSide, I);
	}

	// The index of the face's pixel (px, py).
	SELV_LANES void finish(const I &px, const I &py, const I &faceRows, I &at) const {
		if (FixedPitch == 256 && tileIndex(px, py, faceRows, at))
			return;
		I pxHigh, pyHigh;
		lanesAbove(px, lowByte, pxHigh);
		lanesAbove(py, lowByte, pyHigh);
		// Quadrants 0 and 1 above the middle, 3 and 2 below, from the left: 1 on the right,
		// flipped by 3 below (the quadrant's first row, 256 times its number).
		const I quadrantRow = (pxHigh & rightRow) ^ (pyHigh & lowerRow);
		const I row = (py & lowByte) + faceRows + quadrantRow;
		// Rows are never negative: a pitch of 256 pixels is a shift.
		const int p = FixedPitch ? FixedPitch : pitch;
		at = (p == 256 ? row << 8 : row * p) + (px & lowByte);
	}

	// Any rays, each choosing its own face.
	SELV_LANES void anyFaces(const F &x, const F &y, const F &z, I &at) const {
		const F ax = (F)((I)x & absMask), ay = (F)((I)y & absMask);
		const F az = (F)((I)z & absMask);
		I yOverZ, xOverYZ;
		lanesAbove(ay, az, yOverZ);
		const F myz = (F)SELV_CHOOSE(yOverZ, (I)ay, (I)az);
		lanesAbove(ax, myz, xOverYZ);
		const F m = (F)SELV_CHOOSE(xOverYZ, (I)ax, (I)myz);
		I zx, zy, yx, yz, xy, xz;
		lanesAtLeast(az, ax, zx);
		lanesAtLeast(az, ay, zy);
		lanesAtLeast(ay, ax, yx);
		lanesAtLeast(ay, az, yz);
		lanesAtLeast(ax, ay, xy);
		lanesAtLeast(ax, az, xz);
		const I onZ = zx & zy;
		const I onY = ~onZ & yx & yz;
		const I onX = ~onZ & ~onY & xy & xz;
		const I nx = (I)x ^ signBit, ny = (I)y ^ signBit;
		I zUp, yUp, xUp;
		lanesAbove(z, zero, zUp);
		lanesAbove(y, zero, yUp);
		lanesAbove(x, zero, xUp);
		const I aZ = (I)y, bZ = SELV_CHOOSE(zUp, nx, (I)x), fZ = zNeg + (zUp & (zPos - zNeg));
		const I aY = SELV_CHOOSE(yUp, nx, (I)x), fY = yNeg + (yUp & (yPos - yNeg));
		const I aX = SELV_CHOOSE(xUp, (I)y, ny), fX = xNeg + (xUp & (xPos - xNeg));
		const F a = (F)((onZ & aZ) | (onY & aY) | (onX & aX));
		const F b = (F)((onZ & bZ) | ((onY | onX) & (I)z));
		const I faceRows = (onZ & fZ) | (onY & fY) | (onX & fX);
		place(a, b, m, faceRows, at);
	}

	// The faces that the rays of the lanes can meet all together, each tried in this order where
	// the rays leave the face of the rays before them: of z, y and x, positive then negative.
	enum { kZPos, kZNeg, kYPos, kYNeg, kXPos, kXNeg };

	// Where every ray of the lanes meets face Face (all ones), as faceLookup chooses: the faces of
	// z where |z| is largest (ties included), of y where |y| is largest and above |z|, of x where
	// |x| is above both; a ray with a NaN component meets none of them here. The face's own
	// component, of the face's sign, stands for its absolute value: where it is not largest the
	// comparisons fail.
	template<int Face>
	SELV_LANES void faceMask(const F &x, const F &y, const F &z, I &mask) const {
		const F ax = (F)((I)x & absMask), ay = (F)((I)y & absMask), az = (F)((I)z & absMask);
		const F nx = (F)((I)x ^ signBit), ny = (F)((I)y ^ signBit), nz = (F)((I)z ^ signBit);
		I first, second, third;
		switch (Face) {
		case kZPos:
			lanesAtLeast(z, ax, first);
			lanesAtLeast(z, ay, second);
			lanesAbove(z, zero, third);
			mask = first & second & third;
			break;
		case kZNeg:
			// -z at least |x| is never positive z.
			lanesAtLeast(nz, ax, first);
			lanesAtLeast(nz, ay, second);
			mask = first & second;
			break;
		case kYPos:
			lanesAtLeast(y, ax, first);
			lanesAbove(y, az, second);
			mask = first & second;
			break;
		case kYNeg:
			lanesAtLeast(ny, ax, first);
			lanesAbove(ny, az, second);
			mask = first & second;
			break;
		case kXPos:
			lanesAbove(x, ay, first);
			lanesAbove(x, az, second);
			mask = first & second;
			break;
		default:
			lanesAbove(nx, ay, first);
			lanesAbove(nx, az, second);
			mask = first & second;
			break;
		}
	}

	// The pixel on face Face of rays that all meet it (faceMask), from that face's own
	// coordinates and the face's component, negated on a negative face, as m. -z is |z| but for
	// z = +0, where x and y are zero too and the quotients NaN by either. A coordinate that is a
	// negated component is taken as the quotient subtracted from 1: the negation of a quotient
	// is exact.
	template<int Face>
	SELV_LANES void coordinatesOn(const F &x, const F &y, const F &z, I &px, I &py) const {
		const F nx = (F)((I)x ^ signBit), ny = (F)((I)y ^ signBit), nz = (F)((I)z ^ signBit);
		switch (Face) {
		case kZPos:
			coordinates<false, true>(y, x, z, px, py);
			break;
		case kZNeg:
			coordinates<false, false>(y, x, nz, px, py);
			break;
		case kYPos:
			coordinates<true, false>(x, z, y, px, py);
			break;
		case kYNeg:
			coordinates<false, false>(x, z, ny, px, py);
			break;
		case kXPos:
			coordinates<false, false>(y, z, x, px, py);
			break;
		default:
			coordinates<true, false>(y, z, nx, px, py);
			break;
		}
	}

	// The first picture rows of face Face.
	template<int Face>
	SELV_LANES const I &faceRowsOf() const {
		switch (Face) {
		case kZPos:
			return zPosRows;
		case kZNeg:
			return zNegRows;
		case kYPos:
			return yPosRows;
		case kYNeg:
			return yNegRows;
		case kXPos:
			return xPosRows;
		default:
			return xNegRows;
		}
	}

	// at for rays that all meet face Face.
	template<int Face>
	SELV_LANES void placeOn(const F &x, const F &y, const F &z, I &at) const {
		I px, py;
		coordinatesOn<Face>(x, y, z, px, py);
		finish(px, py, faceRowsOf<Face>(), at);
	}

	// Whether the rays all meet face Face: then their at.
	template<int Face>
	SELV_LANES bool tryFace(const F &x, const F &y, const F &z, I &at) const {
		I mask;
		faceMask<Face>(x, y, z, mask);
		if (!everyLane(mask))
			return false;
		placeOn<Face>(x, y, z, at);
		return true;
	}

	// at for any rays; gives the face they all meet, or face when they meet more than one.
	SELV_LANES int anyRays(const F &x, const F &y, const F &z, int face, I &at) const {
		if (tryFace<kZPos>(x, y, z, at))
			return kZPos;
		if (tryFace<kZNeg>(x, y, z, at))
			return kZNeg;
		if (tryFace<kYPos>(x, y, z, at))
			return kYPos;
		if (tryFace<kYNeg>(x, y, z, at))
			return kYNeg;
		if (tryFace<kXPos>(x, y, z, at))
			return kXPos;
		if (tryFace<kXNeg>(x, y, z, at))
			return kXNeg;
		anyFaces(x, y, z, at);
		return face;
	}

	// The column pairs from p on whose rays all meet face Face, each pair's pixels on the face
	// given to store; gives the first pair that does not (or pairs).
	template<int Face, typename Rays, typename Store>
	SELV_LANES int runOn(Rays &rays, int p, int pairs, const Store &store) const {
		Rays r = rays;
		for (; p < pairs; p++) {
			F x0, y0, z0, x1, y1, z1;
			r.pair(x0, y0, z0, x1, y1, z1);
			I mask0, mask1;
			faceMask<Face>(x0, y0, z0, mask0);
			faceMask<Face>(x1, y1, z1, mask1);
			if (!everyLane(mask0 & mask1))
				break;
			I pxA, pyA, pxB, pyB;
			coordinatesOn<Face>(x0, y0, z0, pxA, pyA);
			coordinatesOn<Face>(x1, y1, z1, pxB, pyB);
			store.template onFace<Face>(*this, p, pxA, pyA, pxB, pyB);
			r.advance();
		}
		rays = r;
		return p;
	}

	// The indices of pairs column pairs of rays: runs of pairs that meet the face of the rays
	// before them go through that face alone; a pair that leaves it finds the faces of its
	// columns. From pair p on, trying face first.
	template<typename Rays, typename Store>
	SELV_LANES void columnPairs(Rays &rays, int pairs, const Store &store, int p = 0, int face = kZPos) const {
		for (;;) {
			switch (face) {
			case kZPos:
				p = runOn<kZPos>(rays, p, pairs, store);
				break;
			case kZNeg:
				p = runOn<kZNeg>(rays, p, pairs, store);
				break;
			case kYPos:
				p = runOn<kYPos>(rays, p, pairs, store);
				break;
			case kYNeg:
				p = runOn<kYNeg>(rays, p, pairs, store);
				break;
			case kXPos:
				p = runOn<kXPos>(rays, p, pairs, store);
				break;
			default:
				p = runOn<kXNeg>(rays, p, pairs, store);
				break;
			}
			if (p >= pairs)
				return;
			F x0, y0, z0, x1, y1, z1;
			rays.pair(x0, y0, z0, x1, y1, z1);
			I a, b;
			face = anyRays(x0, y0, z0, face, a);
			face = anyRays(x1, y1, z1, face, b);
			store(p, a, b);
			rays.advance();
			p++;
		}
	}

	// Whether every ray of the lanes meets face Face.
	template<int Face>
	SELV_LANES bool allOnFace(const F &x, const F &y, const F &z) const {
		I mask;
		faceMask<Face>(x, y, z, mask);
		return everyLane(mask);
	}

	// runOn for rays that hold both columns of a pair in their lanes (rays.x, rays.y, rays.z).
	template<int Face, typename Rays, typename Store>
	SELV_LANES int pairedRunOn(Rays &rays, int p, int pairs, const Store &store) const {
		Rays r = rays;
		for (; p < pairs; p++) {
			if (!allOnFaceOf<Face>(*this, r.x, r.y, r.z))
				break;
			I px, py;
			coordinatesOn<Face>(r.x, r.y, r.z, px, py);
			store.template onFace<Face>(*this, p, px, py);
			r.advance();
		}
		rays = r;
		return p;
	}

	// columnPairs for such rays, from pair p on, trying face first.
	template<typename Rays, typename Store>
	SELV_LANES void pairedColumns(Rays &rays, int pairs, const Store &store, int p = 0, int face = kZPos) const {
		for (;;) {
			switch (face) {
			case kZPos:
				p = pairedRunOn<kZPos>(rays, p, pairs, store);
				break;
			case kZNeg:
				p = pairedRunOn<kZNeg>(rays, p, pairs, store);
				break;
			case kYPos:
				p = pairedRunOn<kYPos>(rays, p, pairs, store);
				break;
			case kYNeg:
				p = pairedRunOn<kYNeg>(rays, p, pairs, store);
				break;
			case kXPos:
				p = pairedRunOn<kXPos>(rays, p, pairs, store);
				break;
			default:
				p = pairedRunOn<kXNeg>(rays, p, pairs, store);
				break;
			}
			if (p >= pairs)
				return;
			I at;
			face = anyRays(rays.x, rays.y, rays.z, face, at);
			store(p, at);
			rays.advance();
			p++;
		}
	}
};

typedef LaneProjection<Lanes4f, Lanes4i> FourLanes;

// The rays of neighbouring columns of a band of rows, a row a lane: each column's ray is the
// one of the column on its left plus the step, the sums of a row worked out alone.
template<typename F>
struct SteppedRays {
	F x, y, z, stepX, stepY, stepZ;

	SELV_LANES void pair(F &x0, F &y0, F &z0, F &x1, F &y1, F &z1) const {
		x0 = x; y0 = y; z0 = z;
		x1 = x + stepX; y1 = y + stepY; z1 = z + stepZ;
	}
	SELV_LANES void advance() {
		x = (x + stepX) + stepX;
		y = (y + stepY) + stepY;
		z = (z + stepZ) + stepZ;
	}
};

// SteppedRays from the second column on where the step's z is zero or NaN (see RowRays): every
// column's z is the second one's.
template<typename F>
struct RowStepRays {
	F x, y, z, stepX, stepY;

	SELV_LANES void pair(F &x0, F &y0, F &z0, F &x1, F &y1, F &z1) const {
		x0 = x; y0 = y; z0 = z;
		x1 = x + stepX; y1 = y + stepY; z1 = z;
	}
	SELV_LANES void advance() {
		x = (x + stepX) + stepX;
		y = (y + stepY) + stepY;
	}
};

// Rays given in groups of eight, a group a column: lane k of column c is ray 8 c + first + k.
// Past the last group the last one is given again.
template<typename F>
struct GivenRays {
	const float *x, *y, *z;
	int first, column, columns;

	SELV_LANES void load(int c, F &vx, F &vy, F &vz) const {
		const size_t at = (size_t)8 * MIN(c, columns - 1) + first;
		memcpy(&vx, x + at, sizeof(vx));
		memcpy(&vy, y + at, sizeof(vy));
		memcpy(&vz, z + at, sizeof(vz));
	}
	SELV_LANES void pair(F &x0, F &y0, F &z0, F &x1, F &y1, F &z1) const {
		load(column, x0, y0, z0);
		load(column + 1, x1, y1, z1);
	}
	SELV_LANES void advance() { column += 2; }
};

// The indices of a band are kept by pairs of columns, sixteen a pair: the left and the right
// column of row 0, of row 1, then of rows 4, 5, 2, 3, 6 and 7, as interleaving the lanes of two
// columns gives them (eight lanes: rows 0, 1, 4, 5 in one register, 2, 3, 6, 7 in the other;
// four lanes: rows 0, 1 and 2, 3 of each half of the band). Row j's is the kBandSlot[j]-th.
const int kBandSlot[8] = { 0, 1, 4, 5, 2, 3, 6, 7 };

// The index of row j's column x in a band.
inline uint32 bandIndex(const uint32 *band, int j, int x) {
	return band[(size_t)16 * (x >> 1) + 2 * kBandSlot[j] + (x & 1)];
}

// The pixels (px, py) on face Face of a pair of columns into their band, through their indices.
template<typename Store>
struct StoreIndices {
	template<int Face, typename P, typename I>
	SELV_LANES void onFace(const P &project, int p, const I &pxA, const I &pyA, const I &pxB, const I &pyB) const {
		I a, b;
		project.finish(pxA, pyA, project.template faceRowsOf<Face>(), a);
		project.finish(pxB, pyB, project.template faceRowsOf<Face>(), b);
		(*(const Store *)this)(p, a, b);
	}
};

// Stores a pair of columns of four lanes into their band: rows 0 to 3 at offset 0, 4 to 7 at 4.
struct FourLaneStore : StoreIndices<FourLaneStore> {
	FourLaneStore(uint32 *b, int o) : band(b), offset(o) {}

	uint32 *band;
	int offset;

	SELV_LANES void operator()(int p, const Lanes4i &a, const Lanes4i &b) const {
		const Lanes4i low = SELV_SHUFFLE(a, b, 0, 4, 1, 5), high = SELV_SHUFFLE(a, b, 2, 6, 3, 7);
		memcpy(band + (size_t)16 * p + offset, &low, sizeof(low));
		memcpy(band + (size_t)16 * p + offset + 8, &high, sizeof(high));
	}
};

// A band that is read once it is made, or kept: nothing read while it is made.
struct NoReads {
	SELV_LANES void after(int) const {}
	SELV_LANES void drain(int) const {}
};

// The pixels of a whole band of eight rows of the view read while the band is made: once the
// indices of column pair p are stored, those of pair p - kLag are read into the rows dst (w
// pixels each), so that the picture's loads for the earlier pairs go on beside the divisions of
// the later ones. Each pair's rows in turn, as readBand writes them: where two rows of the band
// are one row of the view, the later one's pixels stay. Lag: kLag.
template<typename PixelType, int Lag = 4>
struct PairReads {
	static const int kLag = Lag;

	PixelType *dst[8];
	const uint32 *band;
	const PixelType *pixels;
	int w;

	// Pair q's pixels, both of its columns in the view.
	SELV_LANES void pair(int q) const {
		const uint32 *const at = band + (size_t)16 * q;
		for (int j = 0; j < 8; j++) {
			uint64 two;
			memcpy(&two, at + 2 * kBandSlot[j], sizeof(two));
#ifdef TAVRINO_BIG_ENDIAN
			const PixelType v[2] = { pixels[(uint32)(two >> 32)], pixels[(uint32)two] };
#else
			const PixelType v[2] = { pixels[(uint32)two], pixels[(uint32)(two >> 32)] };
#endif
			memcpy(dst[j] + 2 * q, v, sizeof(v));
		}
	}
	// After pair p is stored: pair p - kLag, whose columns are in the view (p is at most the
	// last pair).
	SELV_LANES void after(int p) const {
		if (p >= kLag)
			pair(p - kLag);
	}
	// After the last of pairs pairs is stored: those not read yet, the last pair's second
	// column only where the view has it.
	SELV_LANES void drain(int pairs) const {
		for (int q = MAX(0, pairs - kLag); q < pairs; q++) {
			if (2 * q + 1 < w) {
				pair(q);
				continue;
			}
			const uint32 *const at = band + (size_t)16 * q;
			for (int j = 0; j < 8; j++)
				dst[j][2 * q] = pixels[at[2 * kBandSlot[j]]];
		}
	}
};

// A store of a band's indices that gives reads each pair it stored.
template<typename Store, typename Reads>
struct ReadingStore {
	Store store;
	Reads reads;

	template<typename I>
	SELV_LANES void operator()(int p, const I &a, const I &b) const {
		store(p, a, b);
		reads.after(p);
	}
	template<int Face, typename P, typename I>
	SELV_LANES void onFace(const P &project, int p, const I &pxA, const I &pyA, const I &pxB, const I &pyB) const {
		store.template onFace<Face>(project, p, pxA, pyA, pxB, pyB);
		reads.after(p);
	}
	// Both columns of the pair in the lanes of one register.
	template<typename I>
	SELV_LANES void operator()(int p, const I &at) const {
		store(p, at);
		reads.after(p);
	}
	template<int Face, typename P, typename I>
	SELV_LANES void onFace(const P &project, int p, const I &px, const I &py) const {
		store.template onFace<Face>(project, p, px, py);
		reads.after(p);
	}
};

// The band of eight rows whose pairs pairs of columns start with the rays (startX[j],
// startY[j], startZ[j]), adding (cxx, cxy, cxz) for each column: four rows at a time, the band
// given to reads as the second four are made.
template<typename Reads>
void projectBand(uint32 *band, int pairs, const float startX[8], const float startY[8], const float startZ[8],
                 float cxx, float cxy, float cxz, const FourLanes &lanes, const Reads reads) {
	// A copy of its own, which the band written cannot alias.
	const FourLanes project = lanes;
	for (int half = 0; half < 2; half++) {
		SteppedRays<Lanes4f> rays;
		memcpy(&rays.x, startX + 4 * half, sizeof(rays.x));
		memcpy(&rays.y, startY + 4 * half, sizeof(rays.y));
		memcpy(&rays.z, startZ + 4 * half, sizeof(rays.z));
		rays.stepX = project.zero + cxx;
		rays.stepY = project.zero + cxy;
		rays.stepZ = project.zero + cxz;
		if (half == 0)
			project.columnPairs(rays, pairs, FourLaneStore(band, 0));
		else
			project.columnPairs(rays, pairs, ReadingStore<FourLaneStore, Reads>{ FourLaneStore(band, 4), reads });
	}
	reads.drain(pairs);
}

#ifdef SELV_EIGHT_LANES

// Stores a pair of columns of eight lanes into their band.
struct EightLaneStore : StoreIndices<EightLaneStore> {
	explicit EightLaneStore(uint32 *b) : band(b) {}

	uint32 *band;

	SELV_LANES void operator()(int p, const Lanes8i &a, const Lanes8i &b) const {
		const Lanes8i low = SELV_SHUFFLE8(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
		const Lanes8i high = SELV_SHUFFLE8(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
		memcpy(band + (size_t)16 * p, &low, sizeof(low));
		memcpy(band + (size_t)16 * p + 8, &high, sizeof(high));
	}
};

typedef int16 Lanes16s __attribute__((vector_size(32)));
typedef uint16 Lanes16u __attribute__((vector_size(32)));

// EightLaneStore for a picture pitch of 256 pixels, where an index is the pixel's row of its
// quadrant tile times 256 plus its column (the low 16 bits) and the tile's number (the high
// 16): the pixels of both columns are worked out together, one a 16-bit half of each lane.
struct EightLaneTileStore : EightLaneStore {
	template<typename P>
	EightLaneTileStore(uint32 *b, const P &project) : EightLaneStore(b) {
		lowByte = Lanes16s{} + 255;
		rightTile = Lanes16u{} + 1;
		lowerTiles = Lanes16u{} + 3;
		const int32 rows[6] = { project.zPos, project.zNeg, project.yPos, project.yNeg, project.xPos, project.xNeg };
		for (int f = 0; f < 6; f++)
			faceTiles[f] = Lanes16u{} + (uint16)(rows[f] / 256);
	}

	Lanes16s lowByte;
	Lanes16u rightTile, lowerTiles, faceTiles[6];

	template<int Face, typename P>
	SELV_LANES void onFace(const P &, int p, const Lanes8i &pxA, const Lanes8i &pyA, const Lanes8i &pxB,
	                       const Lanes8i &pyB) const {
		// Column A's pixels in the low halves, B's in the high halves. Both are 0 to 512, or
		// 0x80000000 where a quotient is NaN: its low half 0 stays above no byte and has no low
		// bits, as the 32 bits do.
		const Lanes16s px = SELV_SHUFFLE16((Lanes16s)pxA, (Lanes16s)pxB, 0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12,
		                                   28, 14, 30);
		const Lanes16s py = SELV_SHUFFLE16((Lanes16s)pyA, (Lanes16s)pyB, 0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12,
		                                   28, 14, 30);
		const Lanes16s pxHigh = px > lowByte, pyHigh = py > lowByte;
		// The shift keeps the row's low byte only.
		const Lanes16u inTile = ((Lanes16u)py << 8) | ((Lanes16u)px & (Lanes16u)lowByte);
		// Tiles 0 and 1 above the middle, 3 and 2 below (as finish's quadrants).
		const Lanes16u tile = ((Lanes16u)pxHigh & rightTile) ^ ((Lanes16u)pyHigh & lowerTiles) ^ faceTiles[Face];
		store(p, inTile, tile);
	}

	// Each lane's two halves as an index, A's and B's lanes in turn as the band keeps them.
	SELV_LANES void store(int p, const Lanes16u &inTile, const Lanes16u &tile) const {
		const Lanes16u low = SELV_SHUFFLE16(inTile, tile, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27);
		const Lanes16u high = SELV_SHUFFLE16(inTile, tile, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31);
		memcpy(band + (size_t)16 * p, &low, sizeof(low));
		memcpy(band + (size_t)16 * p + 8, &high, sizeof(high));
	}
};

// The pairs of a band's columns on the 256-bit registers: where the step's z is zero or NaN,
// the first pair as any other that leaves a face, then the rows' z stays (RowStepRays).
template<typename P, typename Store>
__attribute__((target("avx2"))) inline __attribute__((always_inline)) void
eightLaneColumns(const P &project, SteppedRays<Lanes8f> &rays, int pairs, const Store &store) {
	if (pairs < 2 || !(rays.stepZ[0] == 0.0f || rays.stepZ[0] != rays.stepZ[0])) {
		project.columnPairs(rays, pairs, store);
		return;
	}
	Lanes8f x0, y0, z0, x1, y1, z1;
	rays.pair(x0, y0, z0, x1, y1, z1);
	Lanes8i a, b;
	int face = project.anyRays(x0, y0, z0, project.kZPos, a);
	face = project.anyRays(x1, y1, z1, face, b);
	store(0, a, b);
	rays.advance();
	Lanes8f xs, ys, zs, xn, yn, zn;
	rays.pair(xs, ys, zs, xn, yn, zn);
	RowStepRays<Lanes8f> row = { rays.x, rays.y, zn, rays.stepX, rays.stepY };
	project.columnPairs(row, pairs, store, 1, face);
}

// projectBand with the eight rows in the lanes of the 256-bit registers. The target adds no
// fused multiply-add, and the lanes' sums and products are the four lanes' ones, each rounded
// alone. FixedPitch: the picture's pitch when it is known here (0: any).
// The band is given to reads as it is made.
template<int FixedPitch, typename Reads>
__attribute__((target("avx2"))) void projectEightRows(uint32 *band, int pairs, const float startX[8],
                                                      const float startY[8], const float startZ[8], float cxx,
                                                      float cxy, float cxz, float cube, bool ascii, int picturePitch,
                                                      const Reads reads) {
	LaneProjection<Lanes8f, Lanes8i, FixedPitch> project(cube, ascii, picturePitch);
	// The lanes' constants stay where they are made, read by the instructions that want them,
	// rather than made again in registers in every group.
	__asm__("" : "+m"(project));
	SteppedRays<Lanes8f> rays;
	memcpy(&rays.x, startX, sizeof(rays.x));
	memcpy(&rays.y, startY, sizeof(rays.y));
	memcpy(&rays.z, startZ, sizeof(rays.z));
	rays.stepX = project.zero + cxx;
	rays.stepY = project.zero + cxy;
	rays.stepZ = project.zero + cxz;
	if (FixedPitch == 256)
		eightLaneColumns(project, rays, pairs,
		                 ReadingStore<EightLaneTileStore, Reads>{ EightLaneTileStore(band, project), reads });
	else
		eightLaneColumns(project, rays, pairs, ReadingStore<EightLaneStore, Reads>{ EightLaneStore(band), reads });
	reads.drain(pairs);
}

// Two columns' eight lanes as one register of sixteen, the first's in lanes 0-7.
__attribute__((target(SELV_WIDEST_TARGET))) inline void joinLanes(const Lanes8f &a, const Lanes8f &b, Lanes16f &out) {
	out = (Lanes16f)_mm512_insertf32x8(_mm512_castps256_ps512((__m256)a), (__m256)b, 1);
}

// The rays of a band's columns a pair at a time in the sixteen lanes of the 512-bit registers:
// the left column's eight rows in lanes 0-7, the right column's in lanes 8-15. Each column's ray
// is the one of the column on its left plus the step, summed as SteppedRays sums them, a column
// of eight lanes at a time.
struct PairedRays {
	SteppedRays<Lanes8f> columns;
	Lanes16f x, y, z;

	SELV_LANES void join() {
		Lanes8f x0, y0, z0, x1, y1, z1;
		columns.pair(x0, y0, z0, x1, y1, z1);
		joinLanes(x0, x1, x);
		joinLanes(y0, y1, y);
		joinLanes(z0, z1, z);
	}
	SELV_LANES void advance() {
		columns.advance();
		join();
	}
};

// PairedRays from the second pair of columns on where the step's z is zero (of either sign) or
// NaN, as the view's step to the right always is (its z is 0 times the step's length): a ray's z
// plus it is then the z of the column on its left but for the sign of a zero (-0 plus +0 is +0)
// and a NaN's payload, neither of which moves any index, so every column from the second on has
// the second column's z, and z, set once, stays in the lanes as the runs of columns read it.
struct RowRays {
	Lanes8f columnX, columnY, stepX, stepY;
	Lanes16f x, y, z;

	SELV_LANES void join() {
		joinLanes(columnX, columnX + stepX, x);
		joinLanes(columnY, columnY + stepY, y);
	}
	SELV_LANES void advance() {
		columnX = (columnX + stepX) + stepX;
		columnY = (columnY + stepY) + stepY;
		join();
	}
};

// Rays given in groups of eight, a group a column (as GivenRays), a pair of columns in the
// lanes of one register.
struct GivenPairs {
	const float *gx, *gy, *gz;
	int column, columns;
	Lanes16f x, y, z;

	SELV_LANES void loadOne(const float *from, Lanes16f &v) const {
		float both[16];
		memcpy(both, from + (size_t)8 * MIN(column, columns - 1), 8 * sizeof(float));
		memcpy(both + 8, from + (size_t)8 * MIN(column + 1, columns - 1), 8 * sizeof(float));
		memcpy(&v, both, sizeof(v));
	}
	SELV_LANES void load() {
		loadOne(gx, x);
		loadOne(gy, y);
		loadOne(gz, z);
	}
	SELV_LANES void advance() {
		column += 2;
		load();
	}
};

// Stores a pair of columns of sixteen lanes into their band.
struct SixteenLaneStore {
	uint32 *band;

	SELV_LANES void operator()(int p, const Lanes16i &at) const {
		const Lanes16i v = SELV_SHUFFLE16W(at, at, 0, 8, 1, 9, 4, 12, 5, 13, 2, 10, 3, 11, 6, 14, 7, 15);
		memcpy(band + (size_t)16 * p, &v, sizeof(v));
	}
	template<int Face, typename P>
	SELV_LANES void onFace(const P &project, int p, const Lanes16i &px, const Lanes16i &py) const {
		Lanes16i at;
		project.finish(px, py, project.template faceRowsOf<Face>(), at);
		(*this)(p, at);
	}
};

// projectEightRows with both columns of a pair in the sixteen lanes of the 512-bit registers:
// the same operations on each ray's lane, each sum, product and quotient rounded alone (no
// expression of the lanes multiplies and then adds, which the target could fuse).
template<int FixedPitch, typename Reads>
__attribute__((target(SELV_WIDEST_TARGET))) void projectSixteenLanes(uint32 *band, int pairs, const float startX[8],
                                                                   const float startY[8], const float startZ[8],
                                                                   float cxx, float cxy, float cxz, float cube,
                                                                   bool ascii, int picturePitch, const Reads reads) {
	LaneProjection<Lanes16f, Lanes16i, FixedPitch> project(cube, ascii, picturePitch);
	__asm__("" : "+m"(project));
	PairedRays rays;
	memcpy(&rays.columns.x, startX, sizeof(rays.columns.x));
	memcpy(&rays.columns.y, startY, sizeof(rays.columns.y));
	memcpy(&rays.columns.z, startZ, sizeof(rays.columns.z));
	rays.columns.stepX = Lanes8f{} + cxx;
	rays.columns.stepY = Lanes8f{} + cxy;
	rays.columns.stepZ = Lanes8f{} + cxz;
	rays.join();
	const ReadingStore<SixteenLaneStore, Reads> store{ SixteenLaneStore{ band }, reads };
	if (pairs > 1 && (cxz == 0.0f || cxz != cxz)) {
		// The first pair as any other that leaves a face, then the rows' z stays.
		Lanes16i at;
		const int face = project.anyRays(rays.x, rays.y, rays.z, project.kZPos, at);
		store(0, at);
		rays.advance();
		RowRays row = { rays.columns.x, rays.columns.y, rays.columns.stepX, rays.columns.stepY, rays.x, rays.y, rays.z };
		project.pairedColumns(row, pairs, store, 1, face);
	} else {
		project.pairedColumns(rays, pairs, store);
	}
	reads.drain(pairs);
}

#endif

#undef SELV_SHUFFLE
#undef SELV_SHUFFLE8
#undef SELV_SHUFFLE16
#undef SELV_SHUFFLE16W
#undef SELV_LANES
#undef SELV_CHOOSE

// Rows of the view worked out together: the band's indices are made, then read, in spans of
// kReadSpan pixels (an even number) of every row in turn, so that the picture rows the band
// reads stay in the cache between the band's rows.
const int kProjectBand = 8;
const int kReadSpan = 32;

// The n pixels of a span of one row of the view from their picture indices in a band (`at`: the
// span's first column of that row) into d.
template<typename PixelType>
inline void readSpan(PixelType *d, const uint32 *at, int n, const PixelType *pixels) {
	int i = 0;
	// The pair of a row's two columns, one load.
	for (; i + 2 <= n; i += 2) {
		uint64 pair;
		memcpy(&pair, at + (size_t)8 * i, sizeof(pair));
#ifdef TAVRINO_BIG_ENDIAN
		d[i] = pixels[(uint32)(pair >> 32)];
		d[i + 1] = pixels[(uint32)pair];
#else
		d[i] = pixels[(uint32)pair];
		d[i + 1] = pixels[(uint32)(pair >> 32)];
#endif
	}
	if (i < n)
		d[i] = pixels[at[(size_t)8 * i]];
}

#if defined(__SSE2__)
// Four 32-bit pixels, each straight into its lane of a 128-bit register, into d at one store.
inline void storeInLanes(uint32 *d, uint32 p0, uint32 p1, uint32 p2, uint32 p3) {
	const __m128i v01 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)p0), _mm_cvtsi32_si128((int)p1));
	const __m128i v23 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)p2), _mm_cvtsi32_si128((int)p3));
	_mm_storeu_si128((__m128i *)d, _mm_unpacklo_epi64(v01, v23));
}

// Eight 16-bit pixels the same way.
inline void storeInLanes(uint16 *d, uint16 p0, uint16 p1, uint16 p2, uint16 p3, uint16 p4, uint16 p5, uint16 p6,
                         uint16 p7) {
	__m128i v = _mm_cvtsi32_si128(p0);
	v = _mm_insert_epi16(v, p1, 1);
	v = _mm_insert_epi16(v, p2, 2);
	v = _mm_insert_epi16(v, p3, 3);
	v = _mm_insert_epi16(v, p4, 4);
	v = _mm_insert_epi16(v, p5, 5);
	v = _mm_insert_epi16(v, p6, 6);
	v = _mm_insert_epi16(v, p7, 7);
	_mm_storeu_si128((__m128i *)d, v);
}

// readSpan for a whole span with the 128-bit registers, four or eight lanes a store.
inline void readSpanInLanes(uint32 *d, const uint32 *at, const uint32 *pixels) {
	for (int i = 0; i < kReadSpan; i += 4) {
		uint64 a, b;
		memcpy(&a, at + (size_t)8 * i, sizeof(a));
		memcpy(&b, at + (size_t)8 * (i + 2), sizeof(b));
		storeInLanes(d + i, pixels[(uint32)a], pixels[(uint32)(a >> 32)], pixels[(uint32)b],
		             pixels[(uint32)(b >> 32)]);
	}
}

inline void readSpanInLanes(uint16 *d, const uint32 *at, const uint16 *pixels) {
	for (int i = 0; i < kReadSpan; i += 8) {
		uint64 a, b, c, e;
		memcpy(&a, at + (size_t)8 * i, sizeof(a));
		memcpy(&b, at + (size_t)8 * (i + 2), sizeof(b));
		memcpy(&c, at + (size_t)8 * (i + 4), sizeof(c));
		memcpy(&e, at + (size_t)8 * (i + 6), sizeof(e));
		storeInLanes(d + i, pixels[(uint32)a], pixels[(uint32)(a >> 32)], pixels[(uint32)b], pixels[(uint32)(b >> 32)],
		             pixels[(uint32)c], pixels[(uint32)(c >> 32)], pixels[(uint32)e], pixels[(uint32)(e >> 32)]);
	}
}
#endif

// The pixels of `rows` rows of the view from the band of their picture indices (w a row) into
// the rows dst, a pixel a load: on these processors the gathers of the wide registers read no
// faster; rows written later go over earlier ones where two are the same. inLanes: whole spans
// on the 128-bit registers where the processor has them.
template<typename PixelType>
void readBand(PixelType *const *dst, const uint32 *band, int w, int rows, const PixelType *pixels, bool inLanes) {
#if !defined(__SSE2__)
	(void)inLanes;
#endif
	for (int x0 = 0; x0 < w; x0 += kReadSpan)
		for (int j = 0; j < rows; j++) {
			const uint32 *const at = band + (size_t)8 * x0 + 2 * kBandSlot[j];
#if defined(__SSE2__)
			if (inLanes && w - x0 >= kReadSpan) {
				readSpanInLanes(dst[j] + x0, at, pixels);
				continue;
			}
#endif
			readSpan(dst[j] + x0, at, MIN(kReadSpan, w - x0), pixels);
		}
}

// The base of a span of the compact table whose indices lie too far apart for 16-bit offsets: the
// span is read from a copy of its indices in the order they are read (see compactBand).
const uint32 kWideSpan = 0xFFFFFFFF;
// A span's 16-bit offsets are kept four to a uint64, the first in the low bits: groups of eight
// bytes whatever the byte order.
const int kSpanGroups = kReadSpan / 4;

// A whole span of 16-bit pixels whose every group of eight lies within one or two windows of
// eight pixels of the picture (as it often does where the view magnifies the picture: on one
// picture row, or on two a pitch apart) is read a group at a time from its windows: its base
// then has kWindowedSpan set and each pair of its groups of offsets holds instead sixteen
// bytes, one for each byte of the group's pixels in the order of memory: in bits 0-3 the byte
// of the window it comes from, in bit 7 whether that is the second one, and in bit 4 and bit 5
// the group's windows, as offsets from the span's base (the first no higher than the second),
// a bit a byte, the lowest in the first byte. A byte shuffle reads only bits 0-3 and 7.
// A span whose groups want up to three windows (some three) keeps in bit 6 of its bytes the
// offset of a third window (no lower than the second) and in bit 0, in place of the byte's place
// in its pixel, whether its pixel is in the third window (then bit 7 is clear): both bytes of a
// pixel are the same in their bits 0-3 and 7, which tells such a span by its first two bytes.
const int kGroupPixels = 8;
const int kMostWindows = 3;
const uint32 kWindowedSpan = 0x80000000;
const byte kSecondWindow = 0x80;
const byte kThirdWindow = 0x01;

// Whether the windowed span whose groups of offsets start at g is one of three windows a group.
inline bool threeWindowSpan(const uint64 *g) {
	return ((g[0] ^ (g[0] >> 8)) & kThirdWindow) == 0;
}

// The windows of eight pixels, inside the picture's pictureSize pixels, of the eight offsets
// o[] (from base), each starting at the lowest offset that no earlier window holds: their
// number (0 where more than kMostWindows are wanted), their offsets into start[] and the window
// of each pixel into of[].
int groupWindows(const uint16 o[kGroupPixels], uint32 base, uint32 pictureSize, uint32 start[kMostWindows],
                 int of[kGroupPixels]) {
	bool placed[kGroupPixels] = {};
	int windows = 0;
	for (;;) {
		uint32 low = 0x10000;
		for (int i = 0; i < kGroupPixels; i++)
			if (!placed[i])
				low = MIN(low, (uint32)o[i]);
		if (low == 0x10000)
			return windows;
		// Each window's sixteen bytes within the picture.
		if (windows == kMostWindows || (uint64)base + low + kGroupPixels > pictureSize)
			return 0;
		for (int i = 0; i < kGroupPixels; i++) {
			if (placed[i] || o[i] - low >= (uint32)kGroupPixels)
				continue;
			of[i] = windows;
			placed[i] = true;
		}
		start[windows++] = low;
	}
}

// The picks of a group's bytes (see kWindowedSpan) from its windows (start, of, as groupWindows
// gives them): for a span of one or two windows a group, or (three) of up to three.
void windowPicks(const uint16 o[kGroupPixels], int windows, const uint32 start[kMostWindows],
                 const int of[kGroupPixels], bool three, byte picks[2 * kGroupPixels]) {
	uint32 at[kMostWindows];
	for (int w = 0; w < kMostWindows; w++)
		at[w] = start[w < windows ? w : windows - 1];
	for (int i = 0; i < kGroupPixels; i++) {
		const uint32 place = 2 * (o[i] - at[of[i]]) | (of[i] == 1 ? kSecondWindow : 0);
		picks[2 * i] = (byte)(place | (of[i] == 2 ? kThirdWindow : 0));
		picks[2 * i + 1] = (byte)(three ? picks[2 * i] : place + 1);
	}
	for (int b = 0; b < 2 * kGroupPixels; b++)
		picks[b] |= (byte)(((at[0] >> b) & 1) << 4 | ((at[1] >> b) & 1) << 5 |
		                   (three ? ((at[2] >> b) & 1) << 6 : 0));
}

// The compact form of a band of indices (w a row, `rows` rows of it drawn): for span s of the
// rows and row j, base[8 * s + j] and the kSpanGroups groups of offsets from
// groups + kSpanGroups * (8 * s + j); the offsets past a short span's end are 0. A span of
// base kWideSpan has its indices, one after the other, appended to wide, its first group holding
// where they start: one that is also a span's lowest index does no harm, since its offsets are
// no offsets. windowed: whole spans that can are read from windows of the picture's pictureSize
// pixels (see kWindowedSpan).
void compactBand(const uint32 *band, int w, int rows, uint32 *base, uint64 *groups, Common::Array<uint32> &wide,
                 bool windowed, uint32 pictureSize) {
	for (int x0 = 0, s = 0; x0 < w; x0 += kReadSpan, s++) {
		const int n = MIN(kReadSpan, w - x0);
		for (int j = 0; j < rows; j++) {
			uint32 low = 0xFFFFFFFF, high = 0;
			for (int i = 0; i < n; i++) {
				const uint32 at = bandIndex(band, j, x0 + i);
				low = MIN(low, at);
				high = MAX(high, at);
			}
			const size_t slot = (size_t)8 * s + j;
			uint64 *const g = groups + (size_t)kSpanGroups * slot;
			memset(g, 0, sizeof(uint64) * kSpanGroups);
			if (high - low > 0xFFFF) {
				base[slot] = kWideSpan;
				g[0] = wide.size();
				for (int i = 0; i < n; i++)
					wide.push_back(bandIndex(band, j, x0 + i));
				continue;
			}
			base[slot] = low;
			for (int i = 0; i < n; i++)
				g[i / 4] |= (uint64)(bandIndex(band, j, x0 + i) - low) << (16 * (i % 4));
			if (!windowed || n < kReadSpan)
				continue;
			uint16 o[kReadSpan / kGroupPixels][kGroupPixels];
			uint32 start[kReadSpan / kGroupPixels][kMostWindows];
			int of[kReadSpan / kGroupPixels][kGroupPixels], windows[kReadSpan / kGroupPixels];
			int most = 0;
			for (int k = 0; k < kReadSpan / kGroupPixels && (k == 0 || windows[k - 1] != 0); k++) {
				for (int i = 0; i < kGroupPixels; i++)
					o[k][i] = (uint16)(bandIndex(band, j, x0 + kGroupPixels * k + i) - low);
				windows[k] = groupWindows(o[k], low, pictureSize, start[k], of[k]);
				most = windows[k] == 0 ? 0 : MAX(most, windows[k]);
			}
			if (most == 0)
				continue;
			byte picks[kReadSpan / kGroupPixels][2 * kGroupPixels];
			for (int k = 0; k < kReadSpan / kGroupPixels; k++)
				windowPicks(o[k], windows[k], start[k], of[k], most == 3, picks[k]);
			base[slot] = low | kWindowedSpan;
			for (int k = 0; k < kSpanGroups; k++) {
				uint64 v = 0;
				for (int b = 0; b < 8; b++)
					v |= (uint64)picks[k / 2][8 * (k % 2) + b] << (8 * b);
				g[k] = v;
			}
		}
	}
}

// The pixels of a whole span read from its windows (see kWindowedSpan), as the byte shuffle
// picks them.
template<typename PixelType>
inline void readWindowedSpan(PixelType *d, const PixelType *p, const uint64 *g) {
	for (int k = 0; k < kReadSpan / kGroupPixels; k++) {
		byte picks[2 * kGroupPixels];
		for (int b = 0; b < 2 * kGroupPixels; b++)
			picks[b] = (byte)(g[2 * k + b / 8] >> (8 * (b % 8)));
		uint32 first = 0, second = 0, third = 0;
		for (int b = 0; b < 2 * kGroupPixels; b++) {
			first |= (uint32)((picks[b] >> 4) & 1) << b;
			second |= (uint32)((picks[b] >> 5) & 1) << b;
			third |= (uint32)((picks[b] >> 6) & 1) << b;
		}
		for (int i = 0; i < kGroupPixels; i++) {
			// The pixel's first byte has bit 0 clear but in the third window.
			const byte at = picks[2 * i];
			const uint32 window = (at & kThirdWindow) ? third : (at & kSecondWindow) ? second : first;
			d[kGroupPixels * k + i] = p[window + (at & 0x0E) / 2];
		}
	}
}

// The pixels of a whole span of a row of the view, p[offset] for each of its offsets, into d, a
// group of four to a store.
inline void readCompactSpan(uint16 *d, const uint16 *p, const uint64 *g) {
	for (int k = 0; k < kSpanGroups; k++) {
		const uint32 o01 = (uint32)g[k], o23 = (uint32)(g[k] >> 32);
		const uint64 v0 = p[o01 & 0xFFFF], v1 = p[o01 >> 16], v2 = p[o23 & 0xFFFF], v3 = p[o23 >> 16];
#ifdef TAVRINO_BIG_ENDIAN
		const uint64 v = v0 << 48 | v1 << 32 | v2 << 16 | v3;
#else
		const uint64 v = v3 << 48 | v2 << 32 | v1 << 16 | v0;
#endif
		memcpy(d + 4 * k, &v, sizeof(v));
	}
}

inline void readCompactSpan(uint32 *d, const uint32 *p, const uint64 *g) {
	for (int k = 0; k < kSpanGroups; k++) {
		const uint32 o01 = (uint32)g[k], o23 = (uint32)(g[k] >> 32);
		const uint32 v[4] = { p[o01 & 0xFFFF], p[o01 >> 16], p[o23 & 0xFFFF], p[o23 >> 16] };
		memcpy(d + 4 * k, v, sizeof(v));
	}
}

#if defined(__SSE2__)
// readCompactSpan with the x86-64 processors' 128-bit registers (which all of them have), eight
// or four lanes a store.
inline void readCompactSpanInLanes(uint16 *d, const uint16 *p, const uint64 *g) {
	for (int k = 0; k < kSpanGroups; k += 2) {
		// Each group's halves apart, an offset a half's low or high 16 bits.
		const uint32 a01 = (uint32)g[k], a23 = (uint32)(g[k] >> 32);
		const uint32 b01 = (uint32)g[k + 1], b23 = (uint32)(g[k + 1] >> 32);
		storeInLanes(d + 4 * k, p[a01 & 0xFFFF], p[a01 >> 16], p[a23 & 0xFFFF], p[a23 >> 16], p[b01 & 0xFFFF],
		             p[b01 >> 16], p[b23 & 0xFFFF], p[b23 >> 16]);
	}
}

inline void readCompactSpanInLanes(uint32 *d, const uint32 *p, const uint64 *g) {
	for (int k = 0; k < kSpanGroups; k++) {
		const uint32 o01 = (uint32)g[k], o23 = (uint32)(g[k] >> 32);
		storeInLanes(d + 4 * k, p[o01 & 0xFFFF], p[o01 >> 16], p[o23 & 0xFFFF], p[o23 >> 16]);
	}
}
#endif

// The n pixels of a span from its indices one after the other (`at`) into d.
template<typename PixelType>
inline void readIndexedSpan(PixelType *d, const uint32 *at, int n, const PixelType *pixels) {
	for (int i = 0; i < n; i++)
		d[i] = pixels[at[i]];
}

#if defined(__SSE2__)
// The same for a whole span on the 128-bit registers.
inline void readIndexedSpanInLanes(uint32 *d, const uint32 *at, const uint32 *pixels) {
	for (int i = 0; i < kReadSpan; i += 4)
		storeInLanes(d + i, pixels[at[i]], pixels[at[i + 1]], pixels[at[i + 2]], pixels[at[i + 3]]);
}

inline void readIndexedSpanInLanes(uint16 *d, const uint32 *at, const uint16 *pixels) {
	for (int i = 0; i < kReadSpan; i += 8)
		storeInLanes(d + i, pixels[at[i]], pixels[at[i + 1]], pixels[at[i + 2]], pixels[at[i + 3]], pixels[at[i + 4]],
		             pixels[at[i + 5]], pixels[at[i + 6]], pixels[at[i + 7]]);
}
#endif

// readBand through the band's compact form (see compactBand; wide: the indices of its spans of
// base kWideSpan); inLanes: on the 128-bit registers where the processor has them.
template<typename PixelType>
void readCompactBand(PixelType *const *dst, const uint32 *base, const uint64 *groups, const uint32 *wide, int w,
                     int rows, const PixelType *pixels, bool inLanes) {
#if !defined(__SSE2__)
	(void)inLanes;
#endif
	for (int x0 = 0, s = 0; x0 < w; x0 += kReadSpan, s++) {
		const int n = MIN(kReadSpan, w - x0);
		for (int j = 0; j < rows; j++) {
			const size_t slot = (size_t)8 * s + j;
			PixelType *const d = dst[j] + x0;
			const uint64 *const g = groups + (size_t)kSpanGroups * slot;
			if (base[slot] == kWideSpan) {
#if defined(__SSE2__)
				if (inLanes && n == kReadSpan) {
					readIndexedSpanInLanes(d, wide + g[0], pixels);
					continue;
				}
#endif
				readIndexedSpan(d, wide + g[0], n, pixels);
				continue;
			}
#if defined(__SSE2__)
			if (sizeof(PixelType) == 2 && (base[slot] & kWindowedSpan)) {
				readWindowedSpan(d, pixels + (base[slot] & ~kWindowedSpan), g);
				continue;
			}
#endif
			const PixelType *const p = pixels + base[slot];
			if (n < kReadSpan) {
				for (int i = 0; i < n; i++)
					d[i] = p[(uint16)(g[i / 4] >> (16 * (i % 4)))];
			}
#if defined(__SSE2__)
			else if (inLanes)
				readCompactSpanInLanes(d, p, g);
#endif
			else
				readCompactSpan(d, p, g);
		}
	}
}

#if defined(__SSE2__)
// The windows of two groups at p plus the low and the high 16 bits of offsets, one in each half.
__attribute__((target("avx2"))) inline __m256i windowPair(const uint16 *p, uint32 offsets) {
	return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)(p + (offsets & 0xFFFF)))),
	                               _mm_loadu_si128((const __m128i *)(p + (offsets >> 16))), 1);
}

// readCompactBand of 16-bit pixels on the wide registers' processors: two groups of eight pixels
// of a span read from windows (see kWindowedSpan) at one store, a byte shuffle of each of their
// windows, one group in each half of the registers; the other spans a pixel a lane.
__attribute__((target("avx2"))) void readWindowedBand(uint16 *const *dst, const uint32 *base, const uint64 *groups,
                                                      const uint32 *wide, int w, int rows, const uint16 *pixels) {
	const __m256i second = _mm256_set1_epi8((char)kSecondWindow);
	const __m256i notThird = _mm256_set1_epi8((char)(0xFF ^ kThirdWindow));
	// Each pixel's second byte.
	const __m256i byteOfPixel = _mm256_set1_epi16(0x0100);
	for (int x0 = 0, s = 0; x0 < w; x0 += kReadSpan, s++) {
		const int n = MIN(kReadSpan, w - x0);
		for (int j = 0; j < rows; j++) {
			const size_t slot = (size_t)8 * s + j;
			uint16 *const d = dst[j] + x0;
			const uint32 at = base[slot];
			const uint64 *const g = groups + (size_t)kSpanGroups * slot;
			if (at == kWideSpan) {
				if (n == kReadSpan)
					readIndexedSpanInLanes(d, wide + g[0], pixels);
				else
					readIndexedSpan(d, wide + g[0], n, pixels);
				continue;
			}
			if (!(at & kWindowedSpan)) {
				const uint16 *const p = pixels + at;
				if (n < kReadSpan) {
					for (int i = 0; i < n; i++)
						d[i] = p[(uint16)(g[i / 4] >> (16 * (i % 4)))];
				} else
					readCompactSpanInLanes(d, p, g);
				continue;
			}
			const uint16 *const p = pixels + (at & ~kWindowedSpan);
			if (threeWindowSpan(g)) {
				for (int k = 0; k < kReadSpan / kGroupPixels; k += 2) {
					const __m256i picks = _mm256_loadu_si256((const __m256i *)(g + 2 * k));
					const uint32 firsts = (uint32)_mm256_movemask_epi8(_mm256_slli_epi16(picks, 3));
					const uint32 nexts = (uint32)_mm256_movemask_epi8(_mm256_slli_epi16(picks, 2));
					const uint32 lasts = (uint32)_mm256_movemask_epi8(_mm256_slli_epi16(picks, 1));
					// Each byte's place in its pixel again in bit 0.
					const __m256i at = _mm256_or_si256(_mm256_and_si256(picks, notThird), byteOfPixel);
					const __m256i two =
					    _mm256_or_si256(_mm256_shuffle_epi8(windowPair(p, firsts), at),
					                    _mm256_shuffle_epi8(windowPair(p, nexts), _mm256_xor_si256(at, second)));
					const __m256i third = _mm256_shuffle_epi8(windowPair(p, lasts), at);
					// Bit 0 of each byte into its bit 7 (a 16-bit lane's shift takes each byte's own).
					_mm256_storeu_si256((__m256i *)(d + kGroupPixels * k),
					                    _mm256_blendv_epi8(two, third, _mm256_slli_epi16(picks, 7)));
				}
				continue;
			}
			// Two groups at a time, one in each half of the 256-bit registers.
			for (int k = 0; k < kReadSpan / kGroupPixels; k += 2) {
				const __m256i picks = _mm256_loadu_si256((const __m256i *)(g + 2 * k));
				// The windows' offsets from their bits 4 and 5, the first group's in the low 16 bits.
				const uint32 firsts = (uint32)_mm256_movemask_epi8(_mm256_slli_epi16(picks, 3));
				const uint32 lasts = (uint32)_mm256_movemask_epi8(_mm256_slli_epi16(picks, 2));
				const __m256i near = _mm256_shuffle_epi8(windowPair(p, firsts), picks);
				const __m256i far = _mm256_shuffle_epi8(windowPair(p, lasts), _mm256_xor_si256(picks, second));
				_mm256_storeu_si256((__m256i *)(d + kGroupPixels * k), _mm256_or_si256(near, far));
			}
		}
	}
}
#endif

#ifdef SELV_EIGHT_LANES
// A still camera's kept table again for 16-bit pixels on the 512-bit registers, in blocks of
// kBlockColumns columns by kBlockRows rows of a band: the columns of its first rows, then of its
// last, then the next columns. A whole block whose pixels lie within at most kBlockWindows
// windows of kBlockWindow pixels of the picture is read at one word permutation of those windows
// (two registers of four), which reads its rows wherever they lie in the picture; its
// kBlockWords words are the windows' first indices (the last one repeated where there are fewer)
// and, in the bytes of the words after them, each pixel's word among the windows (kBlockWindow
// times its window plus its place in it), row after row. A block whose first word has
// kAsideBlock set is read in the same way from up to twice as many windows, whose first indices
// lie in the side array from the place that the word's low 30 bits give, each pixel's byte then
// telling in its bit 6 whether its window is one of the second eight. A block that is not whole
// or wants more windows has kIndexedBlock alone set, and is read from its pixels' indices, one
// after the other from that place of the side array.
const int kBlockColumns = 8;
const int kBlockRows = 4;
const int kBlockWindow = 8;
const int kBlockWindows = 8;
const int kBlockWords = kBlockWindows + kBlockColumns * kBlockRows / 4;
const uint32 kIndexedBlock = 0x80000000;
const uint32 kAsideBlock = 0xC0000000;
const uint32 kBlockAside = 0x3FFFFFFF;

// The windows of a block's indices at[] inside the picture's pictureSize pixels (at least
// kBlockWindow), each starting at the lowest index that no window before it holds (or at the last
// window's place in the picture): their number, 0 where more than 2 kBlockWindows are wanted.
int blockWindows(const uint32 *at, uint32 pictureSize, uint32 start[2 * kBlockWindows]) {
	uint32 sorted[kBlockColumns * kBlockRows];
	memcpy(sorted, at, sizeof(sorted));
	std::sort(sorted, sorted + ARRAYSIZE(sorted));
	int windows = 0;
	for (uint i = 0; i < ARRAYSIZE(sorted); i++) {
		if (windows > 0 && sorted[i] - start[windows - 1] < (uint32)kBlockWindow)
			continue;
		if (windows == 2 * kBlockWindows)
			return 0;
		start[windows++] = MIN(sorted[i], pictureSize - kBlockWindow);
	}
	return windows;
}

// The blocks of a band of indices (w a row, `rows` rows of it drawn), each of kBlockWords words
// from blocks on; what blocks keep aside is appended to aside.
void blockBand(const uint32 *band, int w, int rows, uint32 *blocks, Common::Array<uint32> &aside,
               uint32 pictureSize) {
	for (int x0 = 0; x0 < w; x0 += kBlockColumns) {
		for (int j0 = 0; j0 < kProjectBand; j0 += kBlockRows, blocks += kBlockWords) {
			const int n = MIN(kBlockColumns, w - x0), m = MAX(0, MIN(kBlockRows, rows - j0));
			uint32 at[kBlockColumns * kBlockRows];
			for (int r = 0; r < m; r++)
				for (int c = 0; c < n; c++)
					at[kBlockColumns * r + c] = bandIndex(band, j0 + r, x0 + c);
			uint32 start[2 * kBlockWindows];
			const int windows = n == kBlockColumns && m == kBlockRows ? blockWindows(at, pictureSize, start) : 0;
			if (windows == 0) {
				blocks[0] = kIndexedBlock | aside.size();
				for (int r = 0; r < m; r++)
					for (int c = 0; c < n; c++)
						aside.push_back(at[kBlockColumns * r + c]);
				continue;
			}
			if (windows > kBlockWindows) {
				blocks[0] = kAsideBlock | aside.size();
				for (int k = 0; k < 2 * kBlockWindows; k++)
					aside.push_back(start[MIN(k, windows - 1)]);
			} else {
				for (int k = 0; k < kBlockWindows; k++)
					blocks[k] = start[MIN(k, windows - 1)];
			}
			byte picks[kBlockColumns * kBlockRows];
			for (int i = 0; i < kBlockColumns * kBlockRows; i++) {
				int k = 0;
				while (at[i] - start[k] >= (uint32)kBlockWindow)
					k++;
				picks[i] = (byte)(kBlockWindow * k + (at[i] - start[k]));
			}
			memcpy(blocks + kBlockWindows, picks, sizeof(picks));
		}
	}
}

// Four windows of a block into one register, a window a 128-bit lane.
__attribute__((target(SELV_WIDEST_TARGET))) inline __m512i blockWindowsIn(const uint16 *pixels, const uint32 *start) {
	__m512i v = _mm512_zextsi128_si512(_mm_loadu_si128((const __m128i *)(pixels + start[0])));
	v = _mm512_inserti32x4(v, _mm_loadu_si128((const __m128i *)(pixels + start[1])), 1);
	v = _mm512_inserti32x4(v, _mm_loadu_si128((const __m128i *)(pixels + start[2])), 2);
	return _mm512_inserti32x4(v, _mm_loadu_si128((const __m128i *)(pixels + start[3])), 3);
}

// The pixels of a whole block (see blockBand; aside: what blocks keep aside), a row of it each
// 128-bit lane.
__attribute__((target(SELV_WIDEST_TARGET))) inline __m512i blockPixels(const uint32 *block, const uint32 *aside,
                                                                      const uint16 *pixels) {
	const __m512i picks = _mm512_cvtepu8_epi16(_mm256_loadu_si256((const __m256i *)(block + kBlockWindows)));
	if (!(block[0] & kIndexedBlock))
		return _mm512_permutex2var_epi16(blockWindowsIn(pixels, block), picks, blockWindowsIn(pixels, block + 4));
	const uint32 *const start = aside + (block[0] & kBlockAside);
	if ((block[0] & kAsideBlock) == kAsideBlock) {
		const __m512i first =
		    _mm512_permutex2var_epi16(blockWindowsIn(pixels, start), picks, blockWindowsIn(pixels, start + 4));
		const __m512i second =
		    _mm512_permutex2var_epi16(blockWindowsIn(pixels, start + 8), picks, blockWindowsIn(pixels, start + 12));
		// Bit 6 of each pixel's byte into its word's top bit.
		return _mm512_mask_blend_epi16(_mm512_movepi16_mask(_mm512_slli_epi16(picks, 9)), first, second);
	}
	uint16 words[kBlockColumns * kBlockRows];
	for (int i = 0; i < kBlockColumns * kBlockRows; i++)
		words[i] = pixels[start[i]];
	return _mm512_loadu_si512(words);
}

// The 128-bit quarters of two registers that the shuffle's selector Select picks, two of each.
// (The form that leaves no lane undefined: GCC takes undefined lanes for uninitialised values.)
template<int Select>
__attribute__((target(SELV_WIDEST_TARGET))) inline __m512i laneQuarters(const __m512i &a, const __m512i &b) {
	return _mm512_maskz_shuffle_i64x2(0xFF, a, b, Select);
}

// The band of 16-bit pixels through its blocks (see blockBand; aside: what they keep aside) into
// the rows dst: in a whole band, the four blocks of 32 columns' rows at a time, their rows put
// together in the registers' lanes and stored whole.
__attribute__((target(SELV_WIDEST_TARGET))) void readBlockBand(uint16 *const *dst, const uint32 *blocks,
                                                             const uint32 *aside, int w, int rows,
                                                             const uint16 *pixels) {
	static_assert(kBlockColumns * kBlockRows == 32 && kBlockWindow * kBlockWindows == 64 && kBlockRows == 4,
	              "a block is one register of words, a row a lane, eight of its windows two");
	const int kColumnBlocks = kProjectBand / kBlockRows;
	for (int x0 = 0; x0 < w;) {
		if (rows == kProjectBand && w - x0 >= 4 * kBlockColumns) {
			for (int half = 0; half < kColumnBlocks; half++) {
				const uint32 *const b = blocks + half * kBlockWords;
				const __m512i v0 = blockPixels(b, aside, pixels);
				const __m512i v1 = blockPixels(b + kColumnBlocks * kBlockWords, aside, pixels);
				const __m512i v2 = blockPixels(b + 2 * kColumnBlocks * kBlockWords, aside, pixels);
				const __m512i v3 = blockPixels(b + 3 * kColumnBlocks * kBlockWords, aside, pixels);
				// Rows 0 and 1 of the first two blocks, then of the last two; rows 2 and 3 the same.
				const __m512i t0 = laneQuarters<0x44>(v0, v1), t1 = laneQuarters<0xEE>(v0, v1);
				const __m512i t2 = laneQuarters<0x44>(v2, v3), t3 = laneQuarters<0xEE>(v2, v3);
				const int j0 = half * kBlockRows;
				_mm512_storeu_si512(dst[j0] + x0, laneQuarters<0x88>(t0, t2));
				_mm512_storeu_si512(dst[j0 + 1] + x0, laneQuarters<0xDD>(t0, t2));
				_mm512_storeu_si512(dst[j0 + 2] + x0, laneQuarters<0x88>(t1, t3));
				_mm512_storeu_si512(dst[j0 + 3] + x0, laneQuarters<0xDD>(t1, t3));
			}
			blocks += 4 * kColumnBlocks * kBlockWords;
			x0 += 4 * kBlockColumns;
			continue;
		}
		for (int j0 = 0; j0 < kProjectBand; j0 += kBlockRows, blocks += kBlockWords) {
			const int n = MIN(kBlockColumns, w - x0), m = MAX(0, MIN(kBlockRows, rows - j0));
			if (n < kBlockColumns || m < kBlockRows) {
				const uint32 *at = aside + (blocks[0] & kBlockAside);
				for (int r = 0; r < m; r++)
					for (int c = 0; c < n; c++)
						dst[j0 + r][x0 + c] = pixels[*at++];
				continue;
			}
			const __m512i v = blockPixels(blocks, aside, pixels);
			// (The forms that leave the other lanes zero: GCC takes the others' undefined lanes for
			// uninitialised values.)
			_mm_storeu_si128((__m128i *)(dst[j0] + x0), _mm512_maskz_extracti32x4_epi32(0xF, v, 0));
			_mm_storeu_si128((__m128i *)(dst[j0 + 1] + x0), _mm512_maskz_extracti32x4_epi32(0xF, v, 1));
			_mm_storeu_si128((__m128i *)(dst[j0 + 2] + x0), _mm512_maskz_extracti32x4_epi32(0xF, v, 2));
			_mm_storeu_si128((__m128i *)(dst[j0 + 3] + x0), _mm512_maskz_extracti32x4_epi32(0xF, v, 3));
		}
		x0 += kBlockColumns;
	}
}

// projectRays on the 512-bit registers.
__attribute__((target(SELV_WIDEST_TARGET))) void projectSixteenRays(const float *x, const float *y, const float *z,
                                                                  int columns, float cube, bool ascii,
                                                                  int picturePitch, uint32 *band) {
	const LaneProjection<Lanes16f, Lanes16i> project(cube, ascii, picturePitch);
	GivenPairs rays{ x, y, z, 0, columns, {}, {}, {} };
	rays.load();
	project.pairedColumns(rays, (columns + 1) / 2, SixteenLaneStore{ band });
}

// projectRays on the wide registers.
__attribute__((target("avx2"))) void projectEightRays(const float *x, const float *y, const float *z, int columns,
                                                      float cube, bool ascii, int picturePitch, uint32 *band) {
	const LaneProjection<Lanes8f, Lanes8i> project(cube, ascii, picturePitch);
	GivenRays<Lanes8f> rays{ x, y, z, 0, 0, columns };
	project.columnPairs(rays, (columns + 1) / 2, EightLaneStore(band));
}
#endif

} // End of anonymous namespace

void projectRays(const float *x, const float *y, const float *z, int n, float cube, bool ascii, int picturePitch,
                 bool wide, uint32 *at) {
	if (n % 8 != 0)
		error("projectRays: %d rays are not groups of eight", n);
	if (n == 0)
		return;
	// Each group a column of a band, as the view's rows are worked out.
	const int columns = n / 8, pairs = (columns + 1) / 2;
	Common::Array<uint32> band((uint32)pairs * 16);
#ifdef SELV_EIGHT_LANES
	if (wide && wideLanesThere() && widestLanes && widestLanesThere()) {
		projectSixteenRays(x, y, z, columns, cube, ascii, picturePitch, band.data());
	} else if (wide && wideLanesThere()) {
		projectEightRays(x, y, z, columns, cube, ascii, picturePitch, band.data());
	} else
#else
	(void)wide;
#endif
	{
		const FourLanes project(cube, ascii, picturePitch);
		for (int half = 0; half < 2; half++) {
			GivenRays<Lanes4f> rays{ x, y, z, 4 * half, 0, columns };
			project.columnPairs(rays, pairs, FourLaneStore(band.data(), 4 * half));
		}
	}
	for (int c = 0; c < columns; c++)
		for (int j = 0; j < 8; j++)
			at[8 * c + j] = bandIndex(band.data(), j, c);
}

bool wideProjection() {
#ifdef SELV_EIGHT_LANES
	return wideLanes;
#else
	return false;
#endif
}

bool VR::projectionFits(int w, int h, float ax, float ay, float zoom, int picturePitch) const {
	const float cube = faceWidth511 ? 511.0f : 512.0f;
	return _projectionMade && _projectionW == w && _projectionH == h && _projectionAx == ax && _projectionAy == ay &&
	       _projectionZoom == zoom && _projectionPitch == picturePitch && _projectionCube == cube &&
	       _projectionAscii == asciiIds;
}

template<typename PixelType>
void VR::renderVR(Graphics::Surface &screen, float ax, float ay, float zoom, float dt, const RegionSet *regions) {
	const Graphics::Surface &pic = surface->rawSurface();
	if (pic.format.bytesPerPixel != sizeof(PixelType) || pic.w != 256 || pic.h != 6144)
		error("vr picture does not match the screen format");
	// The destination's own size: the projection writes only into it.
	const int W = screen.w, H = screen.h;

	const ViewRays rays = viewRays(ax, ay, zoom, W, H);
	const float cxx = rays.right[0], cxy = rays.right[1], cxz = rays.right[2];
	const float cyx = rays.down[0], cyy = rays.down[1], cyz = rays.down[2];

	float stepA = 0, stepB = 0, rowAngle = 0;
	if (regions) {
		stepA = zoom / W;
		stepB = zoom / H;
		rowAngle = ay - zoom / 2;
		if (rowAngle < 0)
			rowAngle += kTwoPi;
		regionPhase = fmodf(regionPhase + dt * kTwoPi, kTwoPi);
	}
	if (waves) {
		// Whole turns of the wave are taken off a phase grown large: hours of waves would take
		// the float's precision, the phase then moving in coarse steps, and after days not at all.
		wavePhase += dt * 20;
		if (wavePhase >= kWavePhaseTurns)
			wavePhase = fmodf(wavePhase, kWavePhaseTurns);
	}
	const float cube = faceWidth511 ? 511.0f : 512.0f;
	const PixelType *pixels = (const PixelType *)pic.getPixels();
	const int picPitch = pic.pitch / (int)sizeof(PixelType);

	const bool ascii = asciiIds;
	// Where in the picture the pixel that a ray meets is.
	auto pictureIndex = [picPitch, cube, ascii](float qx, float qy, float qz) {
		float u, v;
		int face;
		faceLookup(qx, qy, qz, ascii, u, v, face);
		int px = (int)(cube * u), py = (int)(512.0f * v);
		int quadrant = py <= 255 ? (px >= 256 ? 1 : 0) : (px <= 255 ? 3 : 2);
		int row = (py & 255) + 256 * (4 * face + quadrant);
		return (ptrdiff_t)row * picPitch + (px & 255);
	};
	// The picture index of every pixel of the view is kept in a table, made again only when the
	// camera, the view's size or the picture's layout changed: a frame of an animated picture, of
	// outlines or of waves under a still camera reads each pixel through it (from the camera's
	// third frame on: see below). It holds the indices
	// only when every index of the picture fits 32 bits (then also the vector lanes'). It is
	// made of bands of eight rows (the last one too), each of pairs of columns (see kBandSlot).
	const int pairs = (W + 1) / 2, bands = (H + kProjectBand - 1) / kProjectBand;
	const int64 bandEntries = (int64)16 * pairs;
	const bool tabled = (int64)pic.h * picPitch <= 0x7FFFFFFF && (int64)bands * bandEntries <= 0x7FFFFFFF;
	const size_t bandSize = tabled ? (size_t)bandEntries : 0;
	// A camera that turns makes a projection each frame that no later frame reads again: one
	// for a camera other than the last one's goes into a band of rows that each band uses in
	// turn, and into the table only when the next frame comes with the same camera.
#ifdef SELV_EIGHT_LANES
	const bool eightLanes = wideLanes;
	const bool sixteenLanes = eightLanes && widestLanes && widestLanesThere();
	// The bands of indices and the table's compact form are read on the 128-bit registers
	// wherever the wide ones are used.
	const bool laneReads = eightLanes;
#else
	const bool laneReads = false;
#endif
	// The whole spans of 16-bit pixels that can are read from windows of the picture (of its
	// pictureSize pixels, which then fit 31 bits) where they are read on those registers, which
	// have a byte shuffle; the portable reads of 16-bit pixels read them too. The compact form
	// of a kept table with such spans is made again for 32-bit pixels.
	const bool windowed = sizeof(PixelType) == 2 && laneReads;
	const uint32 pictureSize = tabled ? (uint32)(pic.h * picPitch) : 0;
	bool project = false, keep = false;
	const int64 spanSlots = (int64)bands * kProjectBand * ((W + kReadSpan - 1) / kReadSpan);
	if (tabled && !projectionFits(W, H, ax, ay, zoom, picPitch)) {
		project = true;
		keep = _projectionW == W && _projectionH == H && _projectionAx == ax && _projectionAy == ay &&
		       _projectionZoom == zoom && _projectionPitch == picPitch && _projectionCube == cube &&
		       _projectionAscii == ascii;
		if (keep)
			_projection.resize((uint32)(bands * bandSize));
		else
			_projectionBand.resize((uint32)bandSize);
		_projectionMade = keep;
		// The compact form of a kept table, where its arrays can be as long; made by the second
		// frame that reads the table (see below).
		_projectionCompact = keep && spanSlots * kSpanGroups <= 0x7FFFFFFF;
		_projectionCompactMade = _projectionReadOnce = _projectionBlocksMade = false;
		_projectionW = W;
		_projectionH = H;
		_projectionAx = ax;
		_projectionAy = ay;
		_projectionZoom = zoom;
		_projectionPitch = picPitch;
		_projectionCube = cube;
		_projectionAscii = ascii;
	}
	// The indices of the band of rows being drawn (null: none are kept) and its first row.
	uint32 *table = nullptr;
	int tableRow = 0;
	// The compact form of that band, where the band is read from the kept table. Making it costs
	// many frames' reads: the first frame that reads the table reads the table itself (a still
	// camera may see the picture change only once), the second makes it, and it is made again
	// for 32-bit pixels if it has spans read from windows.
	const bool readKept = tabled && !project && !regions && _projectionCompact;
	const bool compact = readKept && _projectionReadOnce;
	if (readKept)
		_projectionReadOnce = true;
	const bool makeCompact =
	    compact && (!_projectionCompactMade || (sizeof(PixelType) != 2 && _projectionWindowed));
	if (makeCompact) {
		_projectionSpanBase.resize((uint32)spanSlots);
		_projectionOffsets.resize((uint32)(spanSlots * kSpanGroups));
		_projectionWideSpans.clear();
		_projectionWindowed = windowed;
		_projectionCompactMade = true;
	}
	const size_t bandSpanSlots = (size_t)kProjectBand * ((W + kReadSpan - 1) / kReadSpan);
	uint32 *spanBase = nullptr;
	uint64 *spanOffsets = nullptr;
	// The compact form's blocks, where the view's 16-bit pixels are read on the 512-bit registers.
#ifdef SELV_EIGHT_LANES
	const size_t bandBlocks =
	    (size_t)(kProjectBand / kBlockRows) * ((W + kBlockColumns - 1) / kBlockColumns) * kBlockWords;
	// What blocks keep aside is at most a word a pixel.
	const bool blocks = sizeof(PixelType) == 2 && sixteenLanes && pictureSize >= (uint32)kBlockWindow &&
	                    (int64)bands * (int64)bandBlocks <= 0x7FFFFFFF && (int64)bands * kProjectBand * W <= kBlockAside;
	const bool makeBlocks = compact && blocks && !_projectionBlocksMade;
	if (makeBlocks) {
		_projectionBlocks.resize((uint32)(bands * bandBlocks));
		_projectionBlockAside.clear();
		_projectionBlocksMade = true;
	}
#endif
	const FourLanes lanes(cube, ascii, picPitch);
	// The row of the screen that row y of the projection goes to.
	auto destRowOf = [this, &screen](int y) {
		if (!waves)
			return y;
		int off = truncToInt(-3.0f * sinf((float)y * kPi / 80.0f + wavePhase * 0.4f));
		if (y + off < 0)
			off = 0;
		else if (y + off >= screen.h)
			off = screen.h - 1 - y;
		return y + off;
	};
	float rayX = rays.origin[0], rayY = rays.origin[1], rayZ = rays.origin[2];
	for (int y = 0; y < H; y++) {
		if (y % kProjectBand == 0) {
			const int rows = MIN(kProjectBand, H - y);
			if (tabled) {
				table = keep || !project ? _projection.data() + (size_t)(y / kProjectBand) * bandSize
				                         : _projectionBand.data();
				tableRow = y;
				if (compact) {
					spanBase = _projectionSpanBase.data() + (size_t)(y / kProjectBand) * bandSpanSlots;
					spanOffsets = _projectionOffsets.data() + (size_t)(y / kProjectBand) * bandSpanSlots * kSpanGroups;
				}
			}
			// The band's rows of the view, where they are drawn from its indices.
			const bool drawBand = !regions && table;
			PixelType *dst[kProjectBand];
			if (drawBand) {
				for (int j = 0; j < rows; j++)
					dst[j] = (PixelType *)screen.getBasePtr(0, destRowOf(y + j));
			}
			// Whether the band was drawn as it was made.
			bool drawn = false;
			if (project) {
				// The band's first rays, summed as the rows below sum them (past the view's last
				// row too, for rows that are not drawn).
				float sx[kProjectBand], sy[kProjectBand], sz[kProjectBand];
				float qx = rayX, qy = rayY, qz = rayZ;
				for (int j = 0; j < kProjectBand; j++) {
					sx[j] = qx; sy[j] = qy; sz[j] = qz;
					qx += cyx; qy += cyy; qz += cyz;
				}
				uint32 *const out = table;
				// A band is drawn as it is made, where it is a whole eight rows, on the x86-64
				// processors' registers (a kept table's compact form waits for frames that read
				// the table).
#if defined(__SSE2__)
				drawn = drawBand && rows == kProjectBand;
#endif
				PairReads<PixelType> reads = { {}, out, pixels, W };
				if (drawn)
					memcpy(reads.dst, dst, sizeof(dst));
				const NoReads none;
#ifdef SELV_EIGHT_LANES
				static_assert(kProjectBand == 8, "a band of eight rows is one row a lane");
				if (sixteenLanes) {
					// The lag that measured quickest on the 512-bit registers: 2 pairs for 16-bit
					// pixels, 8 for 32-bit ones.
					typedef PairReads<PixelType, sizeof(PixelType) == 2 ? 2 : 8> SixteenLaneReads;
					SixteenLaneReads laggedReads = { {}, out, pixels, W };
					memcpy(laggedReads.dst, reads.dst, sizeof(reads.dst));
					if (drawn)
						(picPitch == 256 ? projectSixteenLanes<256, SixteenLaneReads>
						                 : projectSixteenLanes<0, SixteenLaneReads>)(
						    out, pairs, sx, sy, sz, cxx, cxy, cxz, cube, ascii, picPitch, laggedReads);
					else
						(picPitch == 256 ? projectSixteenLanes<256, NoReads> : projectSixteenLanes<0, NoReads>)(
						    out, pairs, sx, sy, sz, cxx, cxy, cxz, cube, ascii, picPitch, none);
				} else if (eightLanes) {
					if (drawn)
						(picPitch == 256 ? projectEightRows<256, PairReads<PixelType>>
						                 : projectEightRows<0, PairReads<PixelType>>)(out, pairs, sx, sy, sz, cxx, cxy, cxz,
						                                                              cube, ascii, picPitch, reads);
					else
						(picPitch == 256 ? projectEightRows<256, NoReads> : projectEightRows<0, NoReads>)(
						    out, pairs, sx, sy, sz, cxx, cxy, cxz, cube, ascii, picPitch, none);
				} else
#endif
				if (drawn)
					projectBand(out, pairs, sx, sy, sz, cxx, cxy, cxz, lanes, reads);
				else
					projectBand(out, pairs, sx, sy, sz, cxx, cxy, cxz, lanes, none);
			}
			if (drawBand) {
				for (int j = 0; j < rows; j++) {
					rayX += cyx; rayY += cyy; rayZ += cyz;
				}
				if (drawn) {
					// Read as it was made.
				} else if (compact) {
					if (makeCompact)
						compactBand(table, W, rows, spanBase, spanOffsets, _projectionWideSpans, windowed, pictureSize);
					const uint32 *const wide = _projectionWideSpans.data();
#ifdef SELV_EIGHT_LANES
					uint32 *const blocksOfBand = blocks ? _projectionBlocks.data() + (size_t)(y / kProjectBand) * bandBlocks
					                                    : nullptr;
					if (makeBlocks)
						blockBand(table, W, rows, blocksOfBand, _projectionBlockAside, pictureSize);
					if (blocks && _projectionBlocksMade)
						readBlockBand((uint16 *const *)dst, blocksOfBand, _projectionBlockAside.data(), W, rows,
						              (const uint16 *)pixels);
					else
#endif
#if defined(__SSE2__)
					if (laneReads && sizeof(PixelType) == 2)
						readWindowedBand((uint16 *const *)dst, spanBase, spanOffsets, wide, W, rows,
						                 (const uint16 *)pixels);
					else
#endif
						readCompactBand(dst, spanBase, spanOffsets, wide, W, rows, pixels, laneReads);
				} else {
					readBand(dst, table, W, rows, pixels, laneReads);
				}
				y += rows - 1;
				continue;
			}
		}
		float colAngle = 0;
		if (regions) {
			colAngle = ax - zoom / 2;
			if (colAngle < 0)
				colAngle += kTwoPi;
			if (colAngle >= kTwoPi)
				colAngle -= kTwoPi;
		}
		PixelType *dst = (PixelType *)screen.getBasePtr(0, destRowOf(y));
		float qx = rayX, qy = rayY, qz = rayZ;
		for (int x = 0; x < W; x++) {
			PixelType colour = table ? pixels[bandIndex(table, y - tableRow, x)] : pixels[pictureIndex(qx, qy, qz)];
			if (regions) {
				colAngle += stepA;
				if (colAngle >= kTwoPi)
					colAngle -= kTwoPi;
				float vAngle = kTwoPi - rowAngle;
				for (uint i = 0; i < regions->size(); i++) {
					const Region &reg = regions->getRegion(i);
					if (reg.contains3D(colAngle, vAngle) &&
					    (!reg.contains3D(colAngle - stepA, vAngle) || !reg.contains3D(colAngle + stepA, vAngle) ||
					     !reg.contains3D(colAngle, vAngle - stepB) || !reg.contains3D(colAngle, vAngle + stepB))) {
						colour = (PixelType)hueColor(screen.format, (float)x * 0.015f + regionPhase + (float)y * 0.025f);
						break;
					}
				}
			}
			dst[x] = colour;
			qx += cxx; qy += cxy; qz += cxz;
		}
		if (regions) {
			rowAngle += stepB;
			if (rowAngle >= kTwoPi)
				rowAngle -= kTwoPi;
		}
		rayX += cyx; rayY += cyy; rayZ += cyz;
	}
}

template void VR::renderVR<uint16>(Graphics::Surface &, float, float, float, float, const RegionSet *);
template void VR::renderVR<uint32>(Graphics::Surface &, float, float, float, float, const RegionSet *);

} // End of namespace Selvarium
