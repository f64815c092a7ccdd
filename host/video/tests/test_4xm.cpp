#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "video/4xm_decoder.h"
#include "video/4xm_utils.h"
#include "video/tests/fourxm_writer.h"
#include "common/array.h"
#include "common/endian.h"
#include "common/str.h"
#include "testing/testing.h"

namespace {

using namespace VideoTest;

Common::String codeOf(const Common::Huffman &h, uint32 symbol) {
	uint32 code;
	uint8 length;
	if (!h.getCode(symbol, code, length))
		return "-";
	Common::String s;
	for (int b = length - 1; b >= 0; b--)
		s += ((code >> b) & 1) ? '1' : '0';
	return s;
}

struct StatisticsCase {
	const char *name;
	Bytes table;
	uint32 consumed;
	// Expected code of each listed symbol ("-": no code).
	Common::Array<std::pair<uint32, const char *> > codes;
};

// The codes below were worked out by hand from the construction rule: join the two lightest
// nodes (first listed wins a tie), the first taken is the 0 branch, the joined node goes last.
TEST(FourXMStatistics, ReadsRangesAndBuildsTheCodeInTheOrderRead) {
	const StatisticsCase cases[] = {
		// 1:5 2:1 3:1 256:1 -> (2,3)=2, (256,(2,3))=3, (that,1)=8.
		{"one range", {1, 3, 5, 1, 1, 0}, 6, {{1, "1"}, {2, "010"}, {3, "011"}, {256, "00"}, {0, "-"}, {4, "-"}}},
		// A frequency of 0 leaves the symbol out: 1:5 3:1 256:1 -> (3,256)=2, (that,1).
		{"zero frequency", {1, 3, 5, 0, 1, 0}, 6, {{1, "1"}, {2, "-"}, {3, "00"}, {256, "01"}}},
		// The first range may start at 0; the second start byte 0 ends the table.
		// 0:4 1:4 256:1 -> (256,0)=5 (0 listed before 1 wins the tie with 1), then (1,that).
		{"first range at 0", {0, 1, 4, 4, 0}, 5, {{0, "11"}, {1, "0"}, {256, "10"}}},
		// Two ranges, listed high symbols first: 0x20:1 0x10:2 0x11:2 256:1.
		// (0x20,256)=2, then the tie 0x10 vs 0x11 vs the joined node: 0x10 and 0x11 (listed
		// first), then the two joined nodes in their creation order.
		{"two ranges", {0x20, 0x20, 1, 0x10, 0x11, 2, 2, 0}, 8,
		 {{0x20, "00"}, {256, "01"}, {0x10, "10"}, {0x11, "11"}}},
		// An end byte below the start byte gives no frequencies.
		{"empty range", {5, 2, 9, 9, 3, 0}, 6, {{5, "-"}, {9, "1"}, {256, "0"}}},
	};
	for (const StatisticsCase &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes data = c.table;
		data.push_back(0xEE); // the symbol stream that follows is not touched
		Common::Huffman h;
		uint32 consumed = 12345;
		ASSERT_TRUE(Video::FourXM::loadStatistics(data.data(), data.size(), h, consumed));
		EXPECT_EQ(c.consumed, consumed);
		ASSERT_TRUE(h.isValid());
		for (const auto &sc : c.codes)
			EXPECT_STREQ(sc.second, codeOf(h, sc.first).c_str()) << "symbol " << sc.first;
	}
}

TEST(FourXMStatistics, RefusesATableThatRunsPastTheData) {
	const Bytes cases[] = {
		{},
		{1},
		{1, 3, 5, 5},          // one frequency short
		{1, 3, 5, 5, 5},       // no start byte after the range
		{1, 1, 5, 7},          // a second range without its end byte
		{1, 1, 5, 7, 9, 1, 1}, // a second range short of frequencies
	};
	for (const Bytes &table : cases) {
		SCOPED_TRACE(testing::PrintToString(std::vector<int>(table.begin(), table.end())));
		Common::Huffman h;
		uint32 consumed = 77;
		EXPECT_FALSE(Video::FourXM::loadStatistics(table.data(), table.size(), h, consumed));
		EXPECT_EQ(77u, consumed);
	}
}

TEST(FourXMStatistics, RefusesATableThatNamesASymbolTwice) {
	// Each byte symbol has one frequency; a table that gives one twice makes no code. A damaged
	// table of 0xFF bytes is one range of symbol 255 after another (start, end, frequency), until
	// whatever follows it ends the table.
	Bytes ffs(4096, 0xFF);
	ffs.push_back(0);
	const Bytes cases[] = {
		{1, 3, 5, 1, 1, 3, 4, 7, 7, 0}, // symbol 3 in two ranges
		{0, 1, 4, 4, 1, 1, 9, 0},      // symbol 1 again in a range of its own
		ffs,
	};
	for (const Bytes &table : cases) {
		SCOPED_TRACE(testing::PrintToString(std::vector<int>(table.begin(), table.begin() + MIN<size_t>(table.size(), 12))));
		Common::Huffman h;
		uint32 consumed = 77;
		EXPECT_FALSE(Video::FourXM::loadStatistics(table.data(), table.size(), h, consumed));
		EXPECT_EQ(77u, consumed);
		EXPECT_FALSE(h.isValid());
	}
}

TEST(FourXMStatistics, SymbolsDecodeFromAnMsbFirstBitStream) {
	const byte table[] = {1, 3, 5, 1, 1, 0};
	Common::Huffman h;
	uint32 consumed = 0;
	ASSERT_TRUE(Video::FourXM::loadStatistics(table, sizeof(table), h, consumed));
	// Codes: 1 = 1, 2 = 010, 3 = 011, 256 = 00.
	Bytes bits = packBits("1 010 011 00 1 1 011 010");
	Common::BitStreamMemoryStream mem(bits.data(), bits.size());
	Common::BitStreamMemory8MSB reader(&mem);
	const uint32 expected[] = {1, 2, 3, 256, 1, 1, 3, 2};
	for (uint32 e : expected)
		EXPECT_EQ(e, h.getSymbol(reader));
	EXPECT_FALSE(reader.eos());
}

TEST(FourXMReadInt, ExtendsTheSignTheJpegWay) {
	struct Case {
		uint32 value;
		uint size;
		int32 expected;
	};
	const Case cases[] = {
		{0, 0, 0},        {0, 1, -1},          {1, 1, 1},          {0, 2, -3},          {1, 2, -2},
		{2, 2, 2},        {3, 2, 3},           {0, 3, -7},         {3, 3, -4},          {4, 3, 4},
		{7, 3, 7},        {0x3FF, 11, -1024},  {0x400, 11, 1024},  {0x7FF, 11, 2047},   {0, 16, -65535},
		{0x7FFF, 16, -32768}, {0x8000, 16, 32768},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, Video::FourXM::readInt(c.value, c.size)) << c.value << " of " << c.size << " bits";
}

// The JPEG inverse DCT in double precision, of coefficients pre-scaled as idct() expects.
void referenceIdct(const int16 *scaled, double *out, int shift) {
	double f[8];
	f[0] = 1.0;
	for (int k = 1; k < 8; k++)
		f[k] = sqrt(2.0) * cos(k * M_PI / 16.0);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			double sum = 0;
			for (int u = 0; u < 8; u++) {
				for (int v = 0; v < 8; v++) {
					double d = scaled[u * 8 + v] / (2.0 * f[u] * f[v]);
					double cu = u ? 1.0 : M_SQRT1_2, cv = v ? 1.0 : M_SQRT1_2;
					sum += cu * cv * d * cos((2 * y + 1) * u * M_PI / 16.0) * cos((2 * x + 1) * v * M_PI / 16.0);
				}
			}
			out[y * 8 + x] = sum / 4.0 * 16.0 / (double)(1 << shift);
		}
	}
}

TEST(FourXMIdct, ConstantBlocksAreExact) {
	struct Case {
		int16 dc;
		int shift;
		int16 expected;
	};
	// A lone (0, 0) coefficient gives dc / 2^shift everywhere, rounded half up.
	const Case cases[] = {
		{160, 4, 10}, {168, 4, 11}, {-168, 4, -10}, {-161, 4, -10}, {-169, 4, -11}, {160, 5, 5}, {0, 4, 0},
		{32767, 4, 2048}, {-32768, 4, -2048},
	};
	for (const Case &c : cases) {
		int16 plane[64] = {0};
		plane[0] = c.dc;
		Video::FourXM::idct(plane, c.shift);
		for (int i = 0; i < 64; i++)
			ASSERT_EQ(c.expected, plane[i]) << "dc " << c.dc << " shift " << c.shift << " at " << i;
	}
}

TEST(FourXMIdct, MatchesTheExactTransformWithinOne) {
	uint32 seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 16) & 0x7FFF;
	};
	for (int shift : {4, 5}) {
		for (int block = 0; block < 200; block++) {
			SCOPED_TRACE(testing::Message() << "shift " << shift << " block " << block);
			int16 plane[64];
			// Coefficients of realistic size: large at low frequencies, smaller further out,
			// many of them zero as after quantisation.
			for (int i = 0; i < 64; i++) {
				int u = i / 8, v = i % 8;
				int range = 4000 / (1 + u + v);
				int r = (int)(next() % (2 * range + 1)) - range;
				plane[i] = (int16)((next() % 3 == 0 && i) ? 0 : r);
			}
			double ref[64];
			referenceIdct(plane, ref, shift);
			Video::FourXM::idct(plane, shift);
			for (int i = 0; i < 64; i++)
				ASSERT_NEAR(ref[i], plane[i], 1.0) << "at " << i;
		}
	}
}

// The transform as its interface spells it out: 8 fraction bits, a column pass then a row pass
// on 64-bit integers with 16.16 constants and products floored, then rounding half up and
// saturation.
void fixedPointIdct(const int16 *plane, int16 *out, int shift) {
	auto floorDiv = [](int64 v, int n) { return (int64)floor((double)v / (double)((int64)1 << n)); };
	auto mul = [&](int64 v, int64 c) { return floorDiv(v * c, 16); };
	auto pass = [&](const int64 *in, int64 *o, int step) {
		const int64 *x = in;
		int64 t10 = x[0] + x[4 * step], t11 = x[0] - x[4 * step], t13 = x[2 * step] + x[6 * step];
		int64 t12 = mul(x[2 * step] - x[6 * step], 92682) - t13;
		int64 e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
		int64 z13 = x[5 * step] + x[3 * step], z10 = x[5 * step] - x[3 * step];
		int64 z11 = x[step] + x[7 * step], z12 = x[step] - x[7 * step];
		int64 o7 = z11 + z13, z5 = mul(z10 + z12, 121095);
		int64 o6 = z5 - mul(z10, 171254) - o7;
		int64 o5 = mul(z11 - z13, 92682) - o6;
		int64 o4 = mul(z12, 70936) - z5 + o5;
		o[0] = e0 + o7; o[7 * step] = e0 - o7;
		o[step] = e1 + o6; o[6 * step] = e1 - o6;
		o[2 * step] = e2 + o5; o[5 * step] = e2 - o5;
		o[4 * step] = e3 + o4; o[3 * step] = e3 - o4;
	};
	int64 a[64], b[64];
	for (int i = 0; i < 64; i++)
		a[i] = (int64)plane[i] * 256;
	for (int c = 0; c < 8; c++)
		pass(a + c, b + c, 8);
	for (int r = 0; r < 8; r++)
		pass(b + r * 8, a + r * 8, 1);
	for (int i = 0; i < 64; i++) {
		const int64 v = floorDiv(a[i] + ((int64)1 << (shift + 7)), shift + 8);
		out[i] = (int16)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
	}
}

// Every block gives exactly the samples of that arithmetic: sparse blocks (whole columns or
// rows without AC coefficients, a lone coefficient anywhere), dense ones, the extremes of the
// coefficients' range, and every shift.
TEST(FourXMIdct, GivesExactlyTheFixedPointSamples) {
	uint32 seed = 777;
	auto next = [&seed](uint32 n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 8) % n);
	};
	for (int block = 0; block < 3000; block++) {
		int16 plane[64] = {0};
		const int kind = block % 6;
		const int big = next(4) == 0 ? 32768 : 2048;
		auto value = [&]() { return (int16)(next(2 * big) - big); };
		if (kind == 0) { // DC only
			plane[0] = value();
		} else if (kind == 1) { // the first row of coefficients only (columns without AC)
			for (int c = 0; c < 8; c++)
				if (next(2))
					plane[c] = value();
		} else if (kind == 2) { // the first column only
			for (int r = 0; r < 8; r++)
				if (next(2))
					plane[r * 8] = value();
		} else if (kind == 3) { // one coefficient anywhere, maybe beside the DC
			plane[next(64)] = value();
			if (next(2))
				plane[0] = value();
		} else if (kind == 4) { // a few columns and rows busy, the others empty
			for (int i = 0; i < 64; i++)
				if (((1 << (i % 8)) & block) && next(3) == 0)
					plane[i] = value();
		} else { // dense
			for (int i = 0; i < 64; i++)
				plane[i] = value();
		}
		for (int shift : {0, 4, 5, 13, 30}) {
			int16 want[64], got[64];
			memcpy(got, plane, sizeof(got));
			fixedPointIdct(plane, want, shift);
			Video::FourXM::idct(got, shift);
			for (int i = 0; i < 64; i++)
				ASSERT_EQ(want[i], got[i]) << "block " << block << " shift " << shift << " at " << i;
		}
	}
}

// --- Movies ---

std::vector<uint16> pixels16(const Graphics::Surface *s) {
	std::vector<uint16> out;
	for (int y = 0; y < s->h; y++)
		for (int x = 0; x < s->w; x++)
			out.push_back((uint16)Graphics::readPixelValue((const byte *)s->getBasePtr(x, y), 2));
	return out;
}

TEST(FourXMDecoder, DecodesPicturesAndRepeatsThemOverFramesWithout) {
	TAVRINO_REQUIRE_HOST_MODULE("avcodec");
	ASSERT_TRUE(Video::FourXMDecoder::isVideoAvailable());
	const int plain[6] = {24, 0, 0, 0, 0, 0};        // every block ends up with the same DC
	const int quadrants[6] = {24, -24, 24, 0, 0, 0}; // luma DCs 24, 0, 24, 24: the top right differs
	Movie m;
	m.frames = {{intraPicture(plain)}, {intraPicture(quadrants)}, {soundChunk(5, Bytes(16, 0))}};
	Video::FourXMDecoder decoder;
	ASSERT_TRUE(decoder.loadStream(makeStream(m.build())));
	EXPECT_EQ(16, decoder.getWidth());
	EXPECT_EQ(16, decoder.getHeight());
	EXPECT_EQ(2, decoder.getPixelFormat().bytesPerPixel);
	EXPECT_EQ(3, decoder.getFrameCount());
	for (int pass = 0; pass < 2; pass++) {
		SCOPED_TRACE(pass ? "after rewind" : "first pass");
		const Graphics::Surface *s = decoder.decodeNextFrame();
		ASSERT_NE(nullptr, s);
		EXPECT_EQ(80u, decoder.getCurFrameDelay()); // 12.5 frames a second
		std::vector<uint16> f0 = pixels16(s);
		EXPECT_NE(0, f0[0] & 0x7FFF);
		EXPECT_EQ(std::vector<uint16>(256, f0[0]), f0);
		if (pass)
			break;
		s = decoder.decodeNextFrame();
		ASSERT_NE(nullptr, s);
		std::vector<uint16> f1 = pixels16(s);
		uint16 tl = f1[0], tr = f1[8];
		EXPECT_NE(tl, tr);
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 16; x++)
				ASSERT_EQ((x >= 8 && y < 8) ? tr : tl, f1[y * 16 + x]) << x << "," << y;
		s = decoder.decodeNextFrame();
		ASSERT_NE(nullptr, s);
		EXPECT_EQ(f1, pixels16(s));
		EXPECT_TRUE(decoder.endOfVideo());
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
		ASSERT_TRUE(decoder.rewind());
	}
}

TEST(FourXMDecoder, PlaysTheFirstSoundTrack) {
	TAVRINO_REQUIRE_HOST_MODULE("avcodec");
	Testing::TestHost host;
	// Sample for sample: the output at the track's own rate.
	ASSERT_TRUE(host.system().setOutputRate(22050));
	host.system().setKeepSamples(true);
	const int plain[6] = {24, 0, 0, 0, 0, 0};
	Movie m;
	m.sound = true;
	std::vector<int16> expected;
	for (int f = 0; f < 3; f++) {
		Bytes pcm, other;
		for (int i = 0; i < 6; i++) {
			int16 l = (int16)(1000 * f + 37 * i - 90), r = (int16)(-3000 + 11 * i * f);
			byte t[4];
			WRITE_LE_UINT16(t, (uint16)l);
			WRITE_LE_UINT16(t + 2, (uint16)r);
			pcm.insert(pcm.end(), t, t + 4);
			expected.push_back(l);
			expected.push_back(r);
		}
		other.assign(24, 0x55); // a track that is not played
		m.frames.push_back({intraPicture(plain), soundChunk(1, other), soundChunk(0, pcm)});
	}
	Video::FourXMDecoder decoder;
	ASSERT_TRUE(decoder.loadStream(makeStream(m.build())));
	decoder.start();
	host.advanceTime(200);
	const Common::Array<int16> &out = host.system().samples();
	ASSERT_GE(out.size(), expected.size());
	EXPECT_EQ(expected, std::vector<int16>(out.begin(), out.begin() + expected.size()));
	for (int f = 0; f < 3; f++)
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
	EXPECT_TRUE(decoder.endOfVideo());

	// A rewind while playing plays the sound again from its start.
	host.system().clearSamples();
	ASSERT_TRUE(decoder.rewind());
	host.advanceTime(200);
	ASSERT_GE(out.size(), expected.size());
	EXPECT_EQ(expected, std::vector<int16>(out.begin(), out.begin() + expected.size()));
}

// A frame rate that is no rate (too large for any count, negative, zero, not a number) plays at
// 15 frames a second, pictures and sound alike.
TEST(FourXMDecoder, AFrameRateOutOfRangeIsTakenAsFifteen) {
	TAVRINO_REQUIRE_HOST_MODULE("avcodec");
	Testing::TestHost host;
	const int plain[6] = {24, 0, 0, 0, 0, 0};
	auto delayAt = [&](float fps) {
		Movie m;
		m.fps = fps;
		m.sound = true;
		for (int f = 0; f < 3; f++)
			m.frames.push_back({intraPicture(plain), soundChunk(0, Bytes(24, (byte)(f * 9)))});
		Video::FourXMDecoder decoder;
		EXPECT_TRUE(decoder.loadStream(makeStream(m.build())));
		decoder.start();
		EXPECT_NE(nullptr, decoder.decodeNextFrame());
		EXPECT_NE(nullptr, decoder.decodeNextFrame());
		return decoder.getCurFrameDelay();
	};
	const uint32 fifteen = delayAt(15.0f);
	const float rates[] = {1.6e19f, -5.0f, 0.0f, NAN};
	for (float fps : rates) {
		SCOPED_TRACE(fps);
		EXPECT_EQ(fifteen, delayAt(fps));
	}
}

TEST(FourXMDecoder, RefusesFilesThatAreNotMovies) {
	const int plain[6] = {24, 0, 0, 0, 0, 0};
	Movie good;
	good.frames = {{intraPicture(plain)}};
	Bytes file = good.build();
	Bytes otherForm = file;
	memcpy(otherForm.data() + 8, "AVI ", 4);
	Movie noFrames = good;
	noFrames.frames.clear();
	Movie noSize = good;
	noSize.width = 0;
	Bytes noHeader;
	{
		Bytes body;
		putTag(body, "4XMV");
		Bytes movi = riffList("MOVI", {riffList("FRAM", {intraPicture(plain)})});
		body.insert(body.end(), movi.begin(), movi.end());
		noHeader = riffChunk("RIFF", body);
	}
	Bytes overlong = file;
	// The size of the "std_" chunk (RIFF 12, LIST HEAD 12, LIST HNFO 12, then the chunk).
	WRITE_LE_UINT32(overlong.data() + 36 + 4, 5000);
	struct Case {
		const char *name;
		Bytes data;
	};
	const Case cases[] = {
		{"empty", Bytes()},
		{"another RIFF form", otherForm},
		{"no frames", noFrames.build()},
		{"no picture size", noSize.build()},
		{"no header list", noHeader},
		{"a header chunk larger than its list", overlong},
		{"cut inside the header", Bytes(file.begin(), file.begin() + 40)},
	};
	WarningCatcher quiet;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Video::FourXMDecoder decoder;
		EXPECT_FALSE(decoder.loadStream(makeStream(c.data)));
		EXPECT_FALSE(decoder.isVideoLoaded());
	}
}

} // End of anonymous namespace
