#include "graphics/conversion.h"
#include "graphics/surface.h"
#include "common/endian.h"
#include "common/cpu-features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define GRAPHICS_CLUT_VECTORS 1
#include <immintrin.h>
#endif

namespace Graphics {

namespace {

// Sixteen 8-bit pixels as one vector value (the compiler's portable vector type).
typedef byte Pixels16 __attribute__((vector_size(16)));

// The box of the changed rows' spans, taken a changed row at a time from the top down.
struct BoxOfSpans {
	int top = -1, bottom = 0, first = 0x7FFFFFFF, end = 0, bytes = 0;
	void add(int y, int f, int e) {
		if (top < 0)
			top = y;
		bottom = y + 1;
		first = MIN(first, f);
		end = MAX(end, e);
		bytes += e - f;
	}
	void store(ChangedBox &box) const {
		box = ChangedBox();
		if (top < 0)
			return;
		box.top = top;
		box.bottom = bottom;
		box.first = first;
		box.end = end;
		box.bytes = bytes;
	}
};

// One row of 8-bit pixels, those equal to key skipped; sixteen at a time, each destination
// byte taken from the source unless the source byte is the key.
void keyRow8(byte *d, const byte *s, int w, byte key) {
	const Pixels16 none = {};
	const Pixels16 keys = none + key;
	int x = 0;
	for (; x + 16 <= w; x += 16) {
		Pixels16 sv, dv;
		memcpy(&sv, s + x, 16);
		memcpy(&dv, d + x, 16);
		const Pixels16 isKey = (Pixels16)(sv == keys);
		dv = (dv & isKey) | (sv & ~isKey);
		memcpy(d + x, &dv, 16);
	}
	for (; x < w; x++)
		if (s[x] != key)
			d[x] = s[x];
}

// The k-th of the eight bytes of a word loaded from memory.
inline uint32 byteOfWord(uint64 v, int k) {
#ifdef TAVRINO_BIG_ENDIAN
	return (uint32)(v >> (56 - 8 * k)) & 0xFF;
#else
	return (uint32)(v >> (8 * k)) & 0xFF;
#endif
}

// The values of two neighbouring indices as the 64-bit word that holds them in memory, the first
// at the lower address.
inline uint64 pairOfValues(uint32 first, uint32 second) {
#ifdef TAVRINO_BIG_ENDIAN
	return (uint64)first << 32 | second;
#else
	return (uint64)second << 32 | first;
#endif
}

// n 8-bit indices written as the 32-bit values map[index] (native order; dst need not be
// aligned): eight indices from one word load, two pixels a store.
void clutRowTo32Portable(byte *dst, const byte *src, int n, const uint32 *map) {
	int x = 0;
	for (; x + 8 <= n; x += 8) {
		uint64 v;
		memcpy(&v, src + x, 8);
		for (int k = 0; k < 8; k += 2) {
			const uint64 pair = pairOfValues(map[byteOfWord(v, k)], map[byteOfWord(v, k + 1)]);
			memcpy(dst + 4 * (x + k), &pair, 8);
		}
	}
	for (; x < n; x++) {
		const uint32 c = map[src[x]];
		memcpy(dst + 4 * x, &c, 4);
	}
}

#ifdef GRAPHICS_CLUT_VECTORS
// Holds a word of indices in a register whose second byte can be read on its own, so that each
// pair of indices costs two byte moves and one shift, not a copy, a shift and a byte move each.
#define GRAPHICS_KEEP_BYTE_PAIRS(v) __asm__("" : "+Q"(v))

// The values of the four indices in the low 32 bits of v (the lowest byte first, the first index
// on x86) as four lanes, v moved on past them. Each look-up is a load into its lane, which beats
// gathers on processors whose gathers are slow.
__attribute__((target("avx2"))) inline __m128i lookUpFour(const uint32 *map, uint64 &v) {
	GRAPHICS_KEEP_BYTE_PAIRS(v);
	__m128i values = _mm_cvtsi32_si128((int)map[v & 0xFF]);
	values = _mm_insert_epi32(values, (int)map[(v >> 8) & 0xFF], 1);
	v >>= 16;
	GRAPHICS_KEEP_BYTE_PAIRS(v);
	values = _mm_insert_epi32(values, (int)map[v & 0xFF], 2);
	values = _mm_insert_epi32(values, (int)map[(v >> 8) & 0xFF], 3);
	v >>= 16;
	return values;
}

// Eight indices from one word load written as eight pixels by one store.
__attribute__((target("avx2"))) inline void lookUpEight(byte *dst, const byte *src, const uint32 *map) {
	uint64 v;
	memcpy(&v, src, 8);
	const __m128i first = lookUpFour(map, v);
	const __m128i second = lookUpFour(map, v);
	_mm256_storeu_si256((__m256i *)(void *)dst, _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1));
}

// clutRowTo32Portable() with AVX2, sixteen pixels a step (a little quicker than eight), then
// eight; a row of eight pixels or more ends with the eight that end it, written again where they
// overlap the last step (the same values, as dst and src do not overlap), and a shorter row
// takes the portable steps.
__attribute__((target("avx2"))) inline void clutRowTo32Avx2(byte *dst, const byte *src, int n, const uint32 *map) {
	if (n < 8) {
		clutRowTo32Portable(dst, src, n, map);
		return;
	}
	int x = 0;
	for (; x + 16 <= n; x += 16) {
		lookUpEight(dst + 4 * x, src + x, map);
		lookUpEight(dst + 4 * x + 32, src + x + 8, map);
	}
	if (x + 8 <= n) {
		lookUpEight(dst + 4 * x, src + x, map);
		x += 8;
	}
	if (x < n)
		lookUpEight(dst + 4 * (n - 8), src + n - 8, map);
}

// clutRowTo32Avx2() for each row of a block, the rows' steps inlined.
__attribute__((target("avx2"))) void clutBlockTo32Avx2(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h,
                                                       const uint32 *map) {
	for (int y = 0; y < h; y++, dst += dstPitch, src += srcPitch)
		clutRowTo32Avx2(dst, src, w, map);
}

bool rowVectorsAvailable() {
	static const bool available = TAVRINO_CPU_SUPPORTS("avx2");
	return available;
}

// Byte k of every pixel of 64 indices looked up in a colour table split into the four bytes of
// its values (64 entries a register): the index's low seven bits pick within a half of the table,
// its top bit picks the half.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookUpBytes(const __m512i *plane, __m512i indices,
                                                                                  __mmask64 upper) {
	const __m512i lower = _mm512_permutex2var_epi8(plane[0], indices, plane[1]);
	const __m512i higher = _mm512_permutex2var_epi8(plane[2], indices, plane[3]);
	return _mm512_mask_blend_epi8(upper, lower, higher);
}

// The byte permutation's intrinsic starts from an undefined vector, which GCC 12 reports as
// maybe used uninitialised (a false report: every lane is written).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The four stores of 64 pixels from their 64 indices (see clutBlockTo32Wide()); the top bytes
// are 0 without a look-up when the table's all are.
template<bool kTopByteZero>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void clutStepWide(const __m512i (*planes)[4], __m512i order,
                                                                               __m512i loaded, __m512i *out) {
	const __m512i indices = _mm512_permutexvar_epi8(order, loaded);
	const __mmask64 upper = _mm512_movepi8_mask(indices);
	const __m512i b0 = lookUpBytes(planes[0], indices, upper), b1 = lookUpBytes(planes[1], indices, upper);
	const __m512i b2 = lookUpBytes(planes[2], indices, upper);
	const __m512i b3 = kTopByteZero ? _mm512_setzero_si512() : lookUpBytes(planes[3], indices, upper);
	const __m512i low01 = _mm512_unpacklo_epi8(b0, b1), high01 = _mm512_unpackhi_epi8(b0, b1);
	const __m512i low23 = _mm512_unpacklo_epi8(b2, b3), high23 = _mm512_unpackhi_epi8(b2, b3);
	out[0] = _mm512_unpacklo_epi16(low01, low23);
	out[1] = _mm512_unpackhi_epi16(low01, low23);
	out[2] = _mm512_unpacklo_epi16(high01, high23);
	out[3] = _mm512_unpackhi_epi16(high01, high23);
}

// clutRowTo32() for each row of a block, 64 pixels a step, through a table made ready (loaded
// into registers once for the block): each of the values'
// four bytes looked up apart and the four interleaved into pixels. The interleaving works within
// 16-byte lanes, so the indices are first put in the order that brings the pixels out in theirs:
// position q of the four lanes of the four stores holds pixel 16 * (q / 4 % 4) + 4 * (q / 16) +
// q % 4. The last step of a row that does not end on a step reads and writes only the row's own
// pixels (masked loads and stores).
template<bool kTopByteZero>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void clutBlockTo32Wide(byte *dst, const byte *src, int dstPitch,
                                                                               int srcPitch, int w, int h,
                                                                               const ClutRowTable &table) {
	__m512i planes[4][4];
	for (int k = 0; k < (kTopByteZero ? 3 : 4); k++)
		for (int j = 0; j < 4; j++)
			planes[k][j] = _mm512_load_si512((const void *)(table.planes[k] + 64 * j));
	alignas(64) static const byte orderBytes[64] = {
#define GRAPHICS_ORDER_ROW(q) (byte)(16 * ((q) / 4 % 4) + 4 * ((q) / 16) + (q) % 4)
#define GRAPHICS_ORDER_FOUR(q) GRAPHICS_ORDER_ROW(q), GRAPHICS_ORDER_ROW((q) + 1), GRAPHICS_ORDER_ROW((q) + 2), GRAPHICS_ORDER_ROW((q) + 3)
		GRAPHICS_ORDER_FOUR(0),  GRAPHICS_ORDER_FOUR(4),  GRAPHICS_ORDER_FOUR(8),  GRAPHICS_ORDER_FOUR(12),
		GRAPHICS_ORDER_FOUR(16), GRAPHICS_ORDER_FOUR(20), GRAPHICS_ORDER_FOUR(24), GRAPHICS_ORDER_FOUR(28),
		GRAPHICS_ORDER_FOUR(32), GRAPHICS_ORDER_FOUR(36), GRAPHICS_ORDER_FOUR(40), GRAPHICS_ORDER_FOUR(44),
		GRAPHICS_ORDER_FOUR(48), GRAPHICS_ORDER_FOUR(52), GRAPHICS_ORDER_FOUR(56), GRAPHICS_ORDER_FOUR(60),
#undef GRAPHICS_ORDER_FOUR
#undef GRAPHICS_ORDER_ROW
	};
	const __m512i order = _mm512_load_si512((const void *)orderBytes);
	if (w <= 32) {
		// Rows of 32 pixels or fewer share a step: each takes the lanes of 16 or 32 pixels (one or
		// two stores) of its own, loaded from and stored to its row, the rest masked.
		const int lanes = w <= 16 ? 16 : 32, rowsPerStep = 64 / lanes;
		const __mmask64 rowMask = ((__mmask64)1 << w) - 1;
		const __mmask16 firstStore = (__mmask16)(w >= 16 ? 0xFFFF : (1u << w) - 1);
		const __mmask16 secondStore = (__mmask16)(w > 16 ? (1u << (w - 16)) - 1 : 0);
		for (int y = 0; y < h; y += rowsPerStep) {
			const int rows = MIN(rowsPerStep, h - y);
			const uintptr_t s = (uintptr_t)src + (uintptr_t)((ptrdiff_t)y * srcPitch);
			uintptr_t d = (uintptr_t)dst + (uintptr_t)((ptrdiff_t)y * dstPitch);
			__m512i loaded = _mm512_maskz_loadu_epi8(rowMask, (const void *)s);
			// Row k's pixels go to lanes [lanes * k, lanes * k + w): loaded from lanes * k bytes
			// before the row, where no lane is read.
			for (int k = 1; k < rows; k++)
				loaded = _mm512_mask_loadu_epi8(loaded, rowMask << (lanes * k),
				                                (const void *)(s + (uintptr_t)((ptrdiff_t)k * srcPitch - lanes * k)));
			__m512i out[4];
			clutStepWide<kTopByteZero>(planes, order, loaded, out);
			for (int k = 0; k < rows; k++, d += (uintptr_t)(ptrdiff_t)dstPitch) {
				if (lanes == 16) {
					_mm512_mask_storeu_epi32((void *)d, firstStore, out[k]);
					continue;
				}
				_mm512_mask_storeu_epi32((void *)d, firstStore, out[2 * k]);
				if (secondStore)
					_mm512_mask_storeu_epi32((void *)(d + 64), secondStore, out[2 * k + 1]);
			}
		}
		return;
	}
	for (int y = 0; y < h; y++) {
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		for (int x = 0; x < w; x += 64) {
			const int left = w - x;
			const __m512i loaded = left >= 64 ? _mm512_loadu_si512((const void *)(s + x))
			                                  : _mm512_maskz_loadu_epi8((__mmask64)((1ull << left) - 1), (const void *)(s + x));
			__m512i out[4];
			clutStepWide<kTopByteZero>(planes, order, loaded, out);
			byte *o = d + 4 * x;
			if (left >= 64) {
				for (int j = 0; j < 4; j++)
					_mm512_storeu_si512((void *)(o + 64 * j), out[j]);
				continue;
			}
			// Store j holds pixels [16j, 16j + 16) of the step.
			for (int j = 0; j < 4 && 16 * j < left; j++) {
				const int n = MIN(left - 16 * j, 16);
				_mm512_mask_storeu_epi32((void *)(o + 64 * j), (__mmask16)((1u << n) - 1), out[j]);
			}
		}
	}
}

void clutBlockWide(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, const ClutRowTable &table) {
	if (table.topByteZero)
		clutBlockTo32Wide<true>(dst, src, dstPitch, srcPitch, w, h, table);
	else
		clutBlockTo32Wide<false>(dst, src, dstPitch, srcPitch, w, h, table);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// byteComponentsTo32() with AVX2, eight pixels a shuffle; a row of eight pixels or more ends with
// the eight that end it, written again where they overlap the last step (the same values), and a
// shorter row takes the shifts.
__attribute__((target("avx2"))) void byteComponentsTo32Avx2(uint32 *dst, const byte *src, int n,
                                                          const ByteComponentMoves &moves) {
	const __m256i shuffle = _mm256_load_si256((const __m256i *)(const void *)moves.lanes);
	int x = 0;
	for (; x + 8 <= n; x += 8)
		_mm256_storeu_si256((__m256i *)(void *)(dst + x),
		                    _mm256_shuffle_epi8(_mm256_loadu_si256((const __m256i *)(const void *)(src + 4 * x)), shuffle));
	if (x < n && n >= 8)
		_mm256_storeu_si256((__m256i *)(void *)(dst + n - 8),
		                    _mm256_shuffle_epi8(_mm256_loadu_si256((const __m256i *)(const void *)(src + 4 * (n - 8))), shuffle));
}

// Which of 32 pixels show an entry of the set, a bit each: the entry's low four bits pick a byte
// of the set's bits (from low or high by the entry's top bit), its high four bits the bit in it.
__attribute__((target("avx2"))) inline uint32 entriesShown(__m256i pixels, __m256i low, __m256i high, __m256i bitOf,
                                                           __m256i nibble) {
	const __m256i l = _mm256_and_si256(pixels, nibble);
	const __m256i h = _mm256_and_si256(_mm256_srli_epi16(pixels, 4), nibble);
	const __m256i bits = _mm256_blendv_epi8(_mm256_shuffle_epi8(low, l), _mm256_shuffle_epi8(high, l), pixels);
	const __m256i bit = _mm256_shuffle_epi8(bitOf, h);
	return (uint32)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(bits, bit), bit));
}

// clutEntrySpan() with AVX2 for rows of 32 pixels or more: from the left 32 pixels a step, the
// last step the 32 that end the row; then from the right down to the first found, the last step
// the 32 that start the row (a step over pixels already passed finds nothing more there).
__attribute__((target("avx2"))) void clutEntrySpanAvx2(const byte *src, int n, const ClutEntrySet &set, int &first,
                                                       int &end) {
	const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)(const void *)set.low));
	const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)(const void *)set.high));
	const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, (char)128, 1, 2, 4, 8, 16, 32, 64, (char)128, 1, 2, 4, 8,
	                                       16, 32, 64, (char)128, 1, 2, 4, 8, 16, 32, 64, (char)128);
	const __m256i nibble = _mm256_set1_epi8(0x0F);
#define GRAPHICS_SHOWN_AT(x) entriesShown(_mm256_loadu_si256((const __m256i *)(const void *)(src + (x))), low, high, bitOf, nibble)
	int x = 0;
	uint32 shown = 0;
	for (;; x += 32) {
		if (x + 32 > n)
			x = n - 32;
		shown = GRAPHICS_SHOWN_AT(x);
		if (shown || x + 32 == n)
			break;
	}
	if (!shown) {
		first = end = 0;
		return;
	}
	first = x + __builtin_ctz(shown);
	for (int r = n;; r -= 32) {
		const int from = MAX(r - 32, 0);
		shown = GRAPHICS_SHOWN_AT(from);
		if (shown) {
			end = from + 32 - __builtin_clz(shown);
			return;
		}
	}
#undef GRAPHICS_SHOWN_AT
}

// entriesShown() for 64 pixels, a bit each.
__attribute__((target("avx512f,avx512bw"))) inline uint64 entriesShownWide(__m512i pixels, __m512i low, __m512i high,
                                                                        __m512i bitOf, __m512i nibble) {
	const __m512i l = _mm512_and_si512(pixels, nibble);
	const __m512i h = _mm512_and_si512(_mm512_srli_epi16(pixels, 4), nibble);
	const __m512i bits =
	    _mm512_mask_blend_epi8(_mm512_movepi8_mask(pixels), _mm512_shuffle_epi8(low, l), _mm512_shuffle_epi8(high, l));
	return _mm512_test_epi8_mask(bits, _mm512_shuffle_epi8(bitOf, h));
}

// clutEntrySpanAvx2() 64 pixels a step, for rows of 64 pixels or more.
__attribute__((target("avx512f,avx512bw"))) void clutEntrySpanWide(const byte *src, int n, const ClutEntrySet &set, int &first,
                                                                  int &end) {
	const __m512i low = _mm512_broadcast_i32x4(_mm_load_si128((const __m128i *)(const void *)set.low));
	const __m512i high = _mm512_broadcast_i32x4(_mm_load_si128((const __m128i *)(const void *)set.high));
	const __m512i bitOf = _mm512_broadcast_i32x4(_mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, (char)128, 1, 2, 4, 8, 16, 32, 64, (char)128));
	const __m512i nibble = _mm512_set1_epi8(0x0F);
#define GRAPHICS_SHOWN_AT(x) entriesShownWide(_mm512_loadu_si512((const void *)(src + (x))), low, high, bitOf, nibble)
	int x = 0;
	uint64 shown = 0;
	for (;; x += 64) {
		if (x + 64 > n)
			x = n - 64;
		shown = GRAPHICS_SHOWN_AT(x);
		if (shown || x + 64 == n)
			break;
	}
	if (!shown) {
		first = end = 0;
		return;
	}
	first = x + __builtin_ctzll(shown);
	for (int r = n;; r -= 64) {
		const int from = MAX(r - 64, 0);
		shown = GRAPHICS_SHOWN_AT(from);
		if (shown) {
			end = from + 64 - __builtin_clzll(shown);
			return;
		}
	}
#undef GRAPHICS_SHOWN_AT
}

// The least pixels that the 512-bit byte permutes take through a table made ready: from about
// there on loading the table and the masked steps cost less than the 256-bit steps' look-ups one
// pixel at a time (narrow rows share steps).
const int kWideBlockMin = 48;

bool wideClutAvailable() {
	static const bool available = TAVRINO_CPU_SUPPORTS("avx512f") && TAVRINO_CPU_SUPPORTS("avx512bw") &&
	                              TAVRINO_CPU_SUPPORTS("avx512vbmi");
	return available;
}
#endif

#ifdef GRAPHICS_CLUT_VECTORS
// copyChangedRows() 64 bytes a step, the last step masked to the row's end (the bytes past it
// are neither read nor written): a step whose bytes differ is stored whole.
__attribute__((target("avx512f,avx512bw"))) void copyChangedRowsWide(byte *dst, int dstPitch, const byte *src, int srcPitch,
                                                                    int n, int h, uint16 *spans, BoxOfSpans &found) {
	// Kept in registers: the rows' stores may not change it.
	BoxOfSpans box;
	if (n <= 64) {
		// One step a row, its mask made once.
		const __mmask64 m = n >= 64 ? ~(__mmask64)0 : ((__mmask64)1 << n) - 1;
		for (int y = 0; y < h; y++, dst += dstPitch, src += srcPitch, spans += 2) {
			const __m512i in = _mm512_maskz_loadu_epi8(m, src);
			const uint64 differ = _mm512_mask_cmpneq_epi8_mask(m, in, _mm512_maskz_loadu_epi8(m, dst));
			if (!differ) {
				spans[0] = spans[1] = 0;
				continue;
			}
			_mm512_mask_storeu_epi8(dst, m, in);
			const int f = __builtin_ctzll(differ), e = 64 - __builtin_clzll(differ);
			spans[0] = (uint16)f;
			spans[1] = (uint16)e;
			box.add(y, f, e);
		}
		found = box;
		return;
	}
	// The whole steps, then the last one masked; the end is found from the last step that
	// differed once the row is done.
	const int whole = n & ~63;
	const __mmask64 lastMask = ((__mmask64)1 << (n - whole)) - 1;
	for (int y = 0; y < h; y++, dst += dstPitch, src += srcPitch, spans += 2) {
		int first = -1, lastStep = 0;
		uint64 lastDiffer = 0;
		for (int l = 0; l < whole; l += 64) {
			const __m512i in = _mm512_loadu_si512((const void *)(src + l));
			const uint64 differ = _mm512_cmpneq_epi8_mask(in, _mm512_loadu_si512((const void *)(dst + l)));
			if (!differ)
				continue;
			_mm512_storeu_si512((void *)(dst + l), in);
			if (first < 0)
				first = l + __builtin_ctzll(differ);
			lastStep = l;
			lastDiffer = differ;
		}
		if (whole < n) {
			const __m512i in = _mm512_maskz_loadu_epi8(lastMask, src + whole);
			const uint64 differ = _mm512_mask_cmpneq_epi8_mask(lastMask, in, _mm512_maskz_loadu_epi8(lastMask, dst + whole));
			if (differ) {
				_mm512_mask_storeu_epi8(dst + whole, lastMask, in);
				if (first < 0)
					first = whole + __builtin_ctzll(differ);
				lastStep = whole;
				lastDiffer = differ;
			}
		}
		if (first < 0) {
			spans[0] = spans[1] = 0;
			continue;
		}
		const int e = lastStep + 64 - __builtin_clzll(lastDiffer);
		spans[0] = (uint16)first;
		spans[1] = (uint16)e;
		box.add(y, first, e);
	}
	found = box;
}

// The bits of the bytes of two 16-byte pieces that differ, a bit a byte in memory order.
__attribute__((target("avx2"))) inline uint32 differing16(const byte *a, const byte *b) {
	return 0xFFFFu ^ (uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(const void *)a),
	                                                            _mm_loadu_si128((const __m128i *)(const void *)b)));
}

// copyChangedRows() for rows of 16 bytes or more, 32 bytes a step (16 for rows shorter than 32),
// the last step the one that ends the row (over bytes already passed it finds and stores nothing
// new): a step whose bytes differ is stored whole.
__attribute__((target("avx2"))) void copyChangedRowsAvx2(byte *dst, int dstPitch, const byte *src, int srcPitch, int n,
                                                         int h, uint16 *spans, BoxOfSpans &found) {
	// Kept in registers: the rows' stores may not change it.
	BoxOfSpans box;
	for (int y = 0; y < h; y++, dst += dstPitch, src += srcPitch, spans += 2) {
		int first = -1, last = -1;
		if (n < 32) {
			// The first 16 bytes and the last 16.
			const uint32 a = differing16(src, dst), b = differing16(src + n - 16, dst + n - 16);
			if (a | b) {
				const __m128i low = _mm_loadu_si128((const __m128i *)(const void *)src);
				const __m128i high = _mm_loadu_si128((const __m128i *)(const void *)(src + n - 16));
				_mm_storeu_si128((__m128i *)(void *)dst, low);
				_mm_storeu_si128((__m128i *)(void *)(dst + n - 16), high);
				first = a ? __builtin_ctz(a) : n - 16 + __builtin_ctz(b);
				last = b ? n - 16 + 31 - __builtin_clz(b) : 31 - __builtin_clz(a);
			}
		} else {
			for (int l = 0;; l += 32) {
				if (l + 32 > n)
					l = n - 32;
				const __m256i in = _mm256_loadu_si256((const __m256i *)(const void *)(src + l));
				const uint32 differ = ~(uint32)_mm256_movemask_epi8(
				    _mm256_cmpeq_epi8(in, _mm256_loadu_si256((const __m256i *)(const void *)(dst + l))));
				if (differ) {
					_mm256_storeu_si256((__m256i *)(void *)(dst + l), in);
					if (first < 0)
						first = l + __builtin_ctz(differ);
					last = l + 31 - __builtin_clz(differ);
				}
				if (l + 32 == n)
					break;
			}
		}
		if (first < 0) {
			spans[0] = spans[1] = 0;
			continue;
		}
		spans[0] = (uint16)first;
		spans[1] = (uint16)(last + 1);
		box.add(y, first, last + 1);
	}
	found = box;
}

#endif

// The bytes of two words loaded from memory that differ: the first of them and one past the
// last, in memory order (x not 0).
inline int firstDifferingByte(uint64 x) {
#ifdef TAVRINO_BIG_ENDIAN
	return __builtin_clzll(x) / 8;
#else
	return __builtin_ctzll(x) / 8;
#endif
}

inline int differingBytesEnd(uint64 x) {
#ifdef TAVRINO_BIG_ENDIAN
	return 8 - __builtin_ctzll(x) / 8;
#else
	return 8 - __builtin_clzll(x) / 8;
#endif
}

// copyChangedRows() eight bytes a step from word loads, the last step the word that ends the row
// (rows of eight bytes or more); shorter rows byte by byte.
void copyChangedRowsPortable(byte *dst, int dstPitch, const byte *src, int srcPitch, int n, int h, uint16 *spans,
                             BoxOfSpans &found) {
	// Kept in registers: the rows' stores may not change it.
	BoxOfSpans box;
	for (int y = 0; y < h; y++, dst += dstPitch, src += srcPitch, spans += 2) {
		int first = -1, end = 0;
		if (n < 8) {
			for (int x = 0; x < n; x++) {
				if (dst[x] == src[x])
					continue;
				dst[x] = src[x];
				if (first < 0)
					first = x;
				end = x + 1;
			}
		} else {
			for (int l = 0;; l += 8) {
				if (l + 8 > n)
					l = n - 8;
				uint64 a, b;
				memcpy(&a, src + l, 8);
				memcpy(&b, dst + l, 8);
				if (a != b) {
					memcpy(dst + l, &a, 8);
					if (first < 0)
						first = l + firstDifferingByte(a ^ b);
					end = l + differingBytesEnd(a ^ b);
				}
				if (l + 8 == n)
					break;
			}
		}
		if (first < 0) {
			spans[0] = spans[1] = 0;
			continue;
		}
		spans[0] = (uint16)first;
		spans[1] = (uint16)end;
		box.add(y, first, end);
	}
	found = box;
}


} // End of anonymous namespace

void copyChangedRows(byte *dst, int dstPitch, const byte *src, int srcPitch, int n, int h, uint16 *spans,
                     ChangedBox &changed, VectorWidth widest) {
	BoxOfSpans box;
#ifdef GRAPHICS_CLUT_VECTORS
	static const bool wide = TAVRINO_CPU_SUPPORTS("avx512f") && TAVRINO_CPU_SUPPORTS("avx512bw");
	static const bool avx2 = TAVRINO_CPU_SUPPORTS("avx2");
	if (widest >= kVectors512 && wide)
		copyChangedRowsWide(dst, dstPitch, src, srcPitch, n, h, spans, box);
	else if (widest >= kVectors256 && avx2 && n >= 16)
		copyChangedRowsAvx2(dst, dstPitch, src, srcPitch, n, h, spans, box);
	else
		copyChangedRowsPortable(dst, dstPitch, src, srcPitch, n, h, spans, box);
#else
	(void)widest;
	copyChangedRowsPortable(dst, dstPitch, src, srcPitch, n, h, spans, box);
#endif
	box.store(changed);
}

void copyChangedRows(byte *dst, int dstPitch, const byte *src, int srcPitch, int n, int h, uint16 *spans,
                     VectorWidth widest) {
	ChangedBox box;
	copyChangedRows(dst, dstPitch, src, srcPitch, n, h, spans, box, widest);
}

void copyChangedBytes(byte *dst, const byte *src, int n, int &first, int &end, VectorWidth widest) {
	uint16 span[2];
	copyChangedRows(dst, n, src, n, n, 1, span, widest);
	first = span[0];
	end = span[1];
}

bool clutVectorsAvailable() {
#ifdef GRAPHICS_CLUT_VECTORS
	return rowVectorsAvailable() || wideClutAvailable();
#else
	return false;
#endif
}

void ClutEntrySet::set(const byte *flagged) {
	memset(low, 0, sizeof(low));
	memset(high, 0, sizeof(high));
	for (int i = 0; i < 256; i++) {
		flags[i] = flagged[i] ? 1 : 0;
		byte *bits = i < 128 ? low : high;
		if (flags[i])
			bits[i % 16] |= (byte)(1u << (i / 16 % 8));
	}
}

void clutEntrySpan(const byte *src, int n, const ClutEntrySet &set, int &first, int &end, bool vectors) {
#ifdef GRAPHICS_CLUT_VECTORS
	static const bool wide = TAVRINO_CPU_SUPPORTS("avx512f") && TAVRINO_CPU_SUPPORTS("avx512bw");
	if (vectors && n >= 64 && wide) {
		clutEntrySpanWide(src, n, set, first, end);
		return;
	}
	if (vectors && n >= 32 && rowVectorsAvailable()) {
		clutEntrySpanAvx2(src, n, set, first, end);
		return;
	}
#else
	(void)vectors;
#endif
	// Eight pixels a step from either end, one by one within the step that shows one.
	const byte *flags = set.flags;
	const auto anyOfEight = [&](int x) {
		return (flags[src[x]] | flags[src[x + 1]] | flags[src[x + 2]] | flags[src[x + 3]] | flags[src[x + 4]] |
		        flags[src[x + 5]] | flags[src[x + 6]] | flags[src[x + 7]]) != 0;
	};
	int l = 0;
	while (l + 8 <= n && !anyOfEight(l))
		l += 8;
	while (l < n && !flags[src[l]])
		++l;
	if (l == n) {
		first = end = 0;
		return;
	}
	int r = n;
	while (r - 8 > l && !anyOfEight(r - 8))
		r -= 8;
	while (!flags[src[r - 1]])
		--r;
	first = l;
	end = r;
}

bool ByteComponentMoves::set(const PixelFormat &format) {
	if (format.bytesPerPixel != 4 || format.rBits() != 8 || format.gBits() != 8 || format.bBits() != 8 ||
	    format.rShift % 8 || format.gShift % 8 || format.bShift % 8)
		return false;
	rShift = format.rShift;
	gShift = format.gShift;
	bShift = format.bShift;
	// Byte k of a value (bits 8k to 8k + 7) lies at memory offset k, or 3 - k on big-endian.
	const auto offsetOf = [](uint k) {
#ifdef TAVRINO_BIG_ENDIAN
		return (byte)(3 - k);
#else
		return (byte)k;
#endif
	};
	// The value made holds blue in byte 0, green in byte 1, red in byte 2 and 0 in byte 3.
	from[offsetOf(0)] = offsetOf(bShift / 8);
	from[offsetOf(1)] = offsetOf(gShift / 8);
	from[offsetOf(2)] = offsetOf(rShift / 8);
	from[offsetOf(3)] = 0x80;
	for (int i = 0; i < 32; i++)
		lanes[i] = from[i % 4] == 0x80 ? 0x80 : (byte)(i % 16 - i % 4 + from[i % 4]);
	return true;
}

void byteComponentsTo32(uint32 *dst, const byte *src, int n, const ByteComponentMoves &moves, bool vectors) {
#ifdef GRAPHICS_CLUT_VECTORS
	if (vectors && n >= 8 && rowVectorsAvailable()) {
		byteComponentsTo32Avx2(dst, src, n, moves);
		return;
	}
#else
	(void)vectors;
#endif
	const uint rShift = moves.rShift, gShift = moves.gShift, bShift = moves.bShift;
	if (rShift == 16 && gShift == 8 && bShift == 0) {
		for (int x = 0; x < n; ++x, src += 4) {
			uint32 v;
			memcpy(&v, src, 4);
			dst[x] = v & 0xFFFFFF;
		}
		return;
	}
	for (int x = 0; x < n; ++x, src += 4) {
		uint32 v;
		memcpy(&v, src, 4);
		dst[x] = (((v >> rShift) & 0xFF) << 16) | (((v >> gShift) & 0xFF) << 8) | ((v >> bShift) & 0xFF);
	}
}

void ClutRowTable::set(const uint32 *values) {
	memcpy(map, values, sizeof(map));
	uniform = topByteZero = true;
	for (int i = 0; i < 256; i++) {
		uniform = uniform && values[i] == values[0];
		topByteZero = topByteZero && values[i] >> 24 == 0;
		for (int k = 0; k < 4; k++)
			planes[k][i] = (byte)(values[i] >> (8 * k));
	}
}

namespace {

#ifdef GRAPHICS_CLUT_VECTORS
__attribute__((target("avx512f"))) void fillRow32Wide(byte *dst, int n, uint32 v) {
	const __m512i values = _mm512_set1_epi32((int)v);
	int x = 0;
	for (; x + 16 <= n; x += 16)
		_mm512_storeu_si512((void *)(dst + 4 * x), values);
	if (x < n)
		_mm512_mask_storeu_epi32((void *)(dst + 4 * x), (__mmask16)((1u << (n - x)) - 1), values);
}

__attribute__((target("avx2"))) void fillRow32Avx2(byte *dst, int n, uint32 v) {
	const __m256i values = _mm256_set1_epi32((int)v);
	int x = 0;
	for (; x + 8 <= n; x += 8)
		_mm256_storeu_si256((__m256i *)(void *)(dst + 4 * x), values);
	for (; x < n; x++)
		memcpy(dst + 4 * x, &v, 4);
}
#endif

// n pixels of the value v (native order; dst need not be aligned): with vectors, in the widest
// stores the processor has.
void fillRow32(byte *dst, int n, uint32 v, bool vectors) {
#ifdef GRAPHICS_CLUT_VECTORS
	static const bool wide = TAVRINO_CPU_SUPPORTS("avx512f");
	if (vectors && wide) {
		fillRow32Wide(dst, n, v);
		return;
	}
	if (vectors && rowVectorsAvailable()) {
		fillRow32Avx2(dst, n, v);
		return;
	}
#else
	(void)vectors;
#endif
	for (int x = 0; x < n; x++)
		memcpy(dst + 4 * x, &v, 4);
}

} // End of anonymous namespace

void clutRowTo32(byte *dst, const byte *src, int n, const uint32 *map, bool vectors) {
#ifdef GRAPHICS_CLUT_VECTORS
	if (vectors && rowVectorsAvailable()) {
		clutRowTo32Avx2(dst, src, n, map);
		return;
	}
#else
	(void)vectors;
#endif
	clutRowTo32Portable(dst, src, n, map);
}

void clutRowTo32(byte *dst, const byte *src, int n, const ClutRowTable &table, bool vectors) {
	if (table.uniform) {
		fillRow32(dst, n, table.map[0], vectors);
		return;
	}
#ifdef GRAPHICS_CLUT_VECTORS
	if (vectors && n >= kWideBlockMin && wideClutAvailable()) {
		clutBlockWide(dst, src, 0, 0, n, 1, table);
		return;
	}
#endif
	clutRowTo32(dst, src, n, table.map, vectors);
}

void clutBlockTo32(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, const ClutRowTable &table,
                   bool vectors) {
	if (table.uniform) {
		for (int y = 0; y < h; y++)
			fillRow32(dst + (ptrdiff_t)y * dstPitch, w, table.map[0], vectors);
		return;
	}
#ifdef GRAPHICS_CLUT_VECTORS
	if (vectors && w * h >= kWideBlockMin && wideClutAvailable()) {
		clutBlockWide(dst, src, dstPitch, srcPitch, w, h, table);
		return;
	}
	if (vectors && rowVectorsAvailable()) {
		clutBlockTo32Avx2(dst, src, dstPitch, srcPitch, w, h, table.map);
		return;
	}
#endif
	for (int y = 0; y < h; y++)
		clutRowTo32Portable(dst + (ptrdiff_t)y * dstPitch, src + (ptrdiff_t)y * srcPitch, w, table.map);
}

void clutBlockTo32(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, const uint32 *map, bool vectors) {
#ifdef GRAPHICS_CLUT_VECTORS
	if (vectors && w >= 64 && wideClutAvailable()) {
		ClutRowTable table;
		table.set(map);
		clutBlockWide(dst, src, dstPitch, srcPitch, w, h, table);
		return;
	}
#endif
	for (int y = 0; y < h; y++)
		clutRowTo32(dst + (ptrdiff_t)y * dstPitch, src + (ptrdiff_t)y * srcPitch, w, map, vectors);
}

bool keyBlit(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, int bytesPerPixel, uint32 key) {
	if (bytesPerPixel < 1 || bytesPerPixel > 4)
		return false;
	for (int y = 0; y < h; y++) {
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		if (bytesPerPixel == 1) {
			keyRow8(d, s, w, (byte)key);
			continue;
		}
		for (int x = 0; x < w; x++, s += bytesPerPixel, d += bytesPerPixel) {
			uint32 v = readPixelValue(s, bytesPerPixel);
			if (v != key)
				writePixelValue(d, bytesPerPixel, v);
		}
	}
	return true;
}

bool crossBlit(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h,
               const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
	int sb = srcFmt.bytesPerPixel, db = dstFmt.bytesPerPixel;
	if (sb < 1 || sb > 4 || db < 1 || db > 4)
		return false;
	if (dstFmt == srcFmt) {
		for (int y = 0; y < h; y++)
			memmove(dst + (ptrdiff_t)y * dstPitch, src + (ptrdiff_t)y * srcPitch, (size_t)w * sb);
		return true;
	}
	if (dstFmt.isCLUT8() || srcFmt.isCLUT8())
		return false;
	// Rows are walked from the end when the destination pixels are larger, so an in-place
	// widening conversion reads each source pixel before it is overwritten.
	bool backwards = db > sb;
	for (int yi = 0; yi < h; yi++) {
		int y = backwards ? h - 1 - yi : yi;
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		for (int xi = 0; xi < w; xi++) {
			int x = backwards ? w - 1 - xi : xi;
			uint8 a, r, g, b;
			srcFmt.colorToARGB(readPixelValue(s + x * sb, sb), a, r, g, b);
			writePixelValue(d + x * db, db, dstFmt.ARGBToColor(a, r, g, b));
		}
	}
	return true;
}

bool crossBlitMap(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, int dstBpp, const uint32 *map) {
	if (dstBpp < 1 || dstBpp > 4)
		return false;
	// A block that widens in place is walked from the end, so that no pixel written overwrites
	// an index not read yet; any other 32-bit block goes row by row from the start.
	if (dstBpp == 4 && srcPitch >= 0 && dstPitch >= 0 && w > 0 && h > 0) {
		const uintptr_t srcStart = (uintptr_t)src, srcEnd = srcStart + (uintptr_t)((ptrdiff_t)(h - 1) * srcPitch + w);
		const uintptr_t dstStart = (uintptr_t)dst, dstEnd = dstStart + (uintptr_t)((ptrdiff_t)(h - 1) * dstPitch + 4 * w);
		if (srcEnd <= dstStart || dstEnd <= srcStart) {
			clutBlockTo32(dst, src, dstPitch, srcPitch, w, h, map, true);
			return true;
		}
	}
	const bool backwards = dstBpp > 1;
	for (int yi = 0; yi < h; yi++) {
		int y = backwards ? h - 1 - yi : yi;
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		if (dstBpp == 4) {
			for (int x = w - 1; x >= 0; x--)
				WRITE_UINT32(d + x * 4, map[s[x]]);
		} else if (dstBpp == 2) {
			for (int x = w - 1; x >= 0; x--)
				WRITE_UINT16(d + x * 2, (uint16)map[s[x]]);
		} else {
			for (int x = w - 1; x >= 0; x--)
				writePixelValue(d + x * dstBpp, dstBpp, map[s[x]]);
		}
	}
	return true;
}

void paletteToMap(uint32 *map, const PixelFormat &dstFmt, const byte *palette, int count) {
	for (int i = 0; i < 256; i++) {
		if (palette && i < count)
			map[i] = dstFmt.RGBToColor(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
		else
			map[i] = dstFmt.RGBToColor((uint8)i, (uint8)i, (uint8)i);
	}
}

} // End of namespace Graphics
