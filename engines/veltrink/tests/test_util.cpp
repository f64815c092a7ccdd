// The unpacker, BCD numbers and time stamps, and the game's random sequence.

#include <gtest/gtest.h>

#include "fixtures/builders.h"
#include "veltrink/util.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

TEST(VeltrinkRandom, SequenceAfterResetAndRanges) {
	const uint16 expected[] = { 0x0000, 0x0101, 0x0504, 0x0F0A, 0x2314, 0x4623, 0x7E38, 0xD254 };
	Util::rngReset();
	for (uint16 e : expected)
		EXPECT_EQ(e, Util::rngMakeNumber());
	// A reset starts the same sequence again.
	Util::rngReset();
	for (uint16 e : expected)
		EXPECT_EQ(e, Util::rngMakeNumber());

	// The range maps the number: 0x0000 -> low, 0x0101 -> 1 + 4 * 0x101 / 65536 = 1.
	Util::rngReset();
	EXPECT_EQ(1, Util::rngGetNumberFromRange(1, 4));
	EXPECT_EQ(1, Util::rngGetNumberFromRange(1, 4));
	// 0x0504 * 1000 / 65536 = 19.
	EXPECT_EQ(10 + 19, Util::rngGetNumberFromRange(10, 1000));
}

TEST(VeltrinkUnpack, StreamsAndRefusals) {
	struct Case {
		const char *name;
		Bytes packed;
		uint32 dstSize;
		int result;       // bytes written, -1 refused
		const char *text; // the bytes written, when the stream is accepted
	};
	const Case cases[] = {
		// Flag bits 3 and 4: "abc", a short reference of length 4 at distance 3, the end.
		{ "short reference", bytesOf({ 0x18, 0x61, 0x62, 0x63, 0xA3, 0x1F }), 16, 7, "abcabca" },
		// Eight literals, then the next flag byte with the end code.
		{ "eight literals", bytesOf({ 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 0x1F }), 16, 8, "abcdefgh" },
		// A literal 0x1F is an ordinary byte.
		{ "literal end code", bytesOf({ 0x02, 0x1F, 0x1F }), 4, 1, "\x1F" },
		// Distance 1 repeats the last byte: a long reference of length 3 + 2.
		{ "long reference", bytesOf({ 0x06, 'x', 0x02, 0x01, 0x1F }), 8, 6, "xxxxxx" },
		// A literal run of 8 bytes (code 0xC0).
		{ "literal run", bytesOf({ 0x03, 0xC0, '1', '2', '3', '4', '5', '6', '7', '8', 0x1F }), 8, 8, "12345678" },
		{ "distance 0", bytesOf({ 0x06, 'a', 0x90, 0x1F }), 16, -1, nullptr },
		{ "before the output", bytesOf({ 0x06, 'a', 0x92, 0x1F }), 16, -1, nullptr },
		{ "output too small", bytesOf({ 0x18, 0x61, 0x62, 0x63, 0xA3, 0x1F }), 6, -1, nullptr },
		{ "run past the output", bytesOf({ 0x03, 0xC0, '1', '2', '3', '4', '5', '6', '7', '8', 0x1F }), 7, -1, nullptr },
		{ "no end code", bytesOf({ 0x00, 'a', 'b' }), 16, -1, nullptr },
		{ "long reference cut", bytesOf({ 0x06, 'x', 0x02 }), 16, -1, nullptr },
		{ "run cut", bytesOf({ 0x01, 0xC0, '1', '2' }), 16, -1, nullptr },
		{ "empty", Bytes(), 16, -1, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes out(c.dstSize + 4, 0xEE);
		EXPECT_EQ(c.result, Util::decodeSCDData(c.packed.data(), c.packed.size(), out.data(), c.dstSize));
		if (c.text) {
			EXPECT_EQ(Common::String(c.text), Common::String((const char *)out.data(), c.result));
		}
		// Nothing lands past the destination.
		for (uint32 i = c.dstSize; i < out.size(); i++)
			EXPECT_EQ(0xEE, out[i]);
	}

	Bytes plain;
	for (int i = 0; i < 21; i++)
		plain.push_back((uint8)('A' + i));
	const Bytes packed = packLiterals(plain);
	Bytes out(21);
	EXPECT_EQ(21, Util::decodeSCDData(packed.data(), packed.size(), out.data(), out.size()));
	EXPECT_TRUE(out == plain);
}

TEST(VeltrinkBCD, NumbersAndTimeStamps) {
	const struct {
		uint8 value, bcd;
	} numbers[] = { { 0, 0x00 }, { 9, 0x09 }, { 10, 0x10 }, { 59, 0x59 }, { 99, 0x99 } };
	for (const auto &n : numbers) {
		EXPECT_EQ(n.bcd, Util::toBCD(n.value)) << (int)n.value;
		EXPECT_EQ(n.value, Util::fromBCD(n.bcd)) << (int)n.value;
	}
	// The tens digit overflows its nibble.
	EXPECT_EQ(0xA0, Util::toBCD(100));

	// 1 h 2 min 3.5 s.
	EXPECT_EQ(0x01020300u, Util::makeBCDTimeStamp(3723500, Util::kBCDHoursMinutesSeconds));
	// Frame 37 of the half second; the hour is not kept.
	EXPECT_EQ(0x02033700u, Util::makeBCDTimeStamp(3723500, Util::kBCDMinutesSecondsFrames));
	// 2 min 3 s and 37 frames of 13.5 ms.
	EXPECT_EQ(123499u, Util::decodeBCDTimeStamp(0x02033700, Util::kBCDMinutesSecondsFrames));
	EXPECT_EQ(3723000u, Util::decodeBCDTimeStamp(0x01020300, Util::kBCDHoursMinutesSeconds));
	// 25 hours 3 minutes show as hours modulo 24.
	EXPECT_EQ(0x01030000u, Util::makeBCDTimeStamp((25 * 3600 + 3 * 60) * 1000u, Util::kBCDHoursMinutesSeconds));
}

} // End of anonymous namespace
