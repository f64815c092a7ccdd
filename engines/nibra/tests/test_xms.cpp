/*
 * Exercises the emulated extended memory through the engine's calls: blocks are allocated in KB
 * under handles 1 to 11, freed, counted and copied to and from ordinary buffers. Each live block
 * counts its size plus 4 bytes, and that total feeds the free-memory figure checked at the end. A
 * transfer is tested against the bounds of both sides and either happens whole or not at all.
 */
#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

class NibraXms : public Testing::HostFixture {
protected:
	void SetUp() override {
		// The host must be up before an engine is made on it; TearDown takes them down in the
		// opposite order.
		Testing::HostFixture::SetUp();
		engine = NibraFixtures::makeEngine(host(), "vix");
		ASSERT_TRUE(engine);
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	Common::ScopedPtr<NibraEngine> engine;
};

TEST_F(NibraXms, ElevenHandlesInOrderThenTheLowestFreeOne) {
	for (int16 h = 1; h <= 11; h++)
		EXPECT_EQ(engine->memAllocTrack(1), h);
	// With every handle in use the call fails with -3 and the count stays at 11.
	EXPECT_EQ(engine->memAllocTrack(1), -3);
	EXPECT_EQ(engine->xmsBlockCount(), 11);
	EXPECT_EQ(engine->memFreeTrack(4), 0);
	EXPECT_EQ(engine->memFreeTrack(4), -1);
	EXPECT_EQ(engine->memFreeTrack(0), -1);
	EXPECT_EQ(engine->memFreeTrack(12), -1);
	EXPECT_EQ(engine->memAllocTrack(2), 4);
	EXPECT_EQ(engine->xmsBlock(4).size, 2048u);
	// Ten blocks of 1 KB and the 2 KB one in slot 4: 10 x 1028 + 2052 = 12332 bytes.
	EXPECT_EQ(engine->xmsAccountedBytes(), 10 * (1024u + 4) + 2048 + 4);

	engine->xmsReset();
	EXPECT_EQ(engine->xmsBlockCount(), 0);
	EXPECT_EQ(engine->xmsAccountedBytes(), 0u);
	EXPECT_EQ(engine->environmentHandle(), 0);
	EXPECT_EQ(engine->tablesHandle(), 0);
	for (uint16 h = 1; h <= 11; h++)
		EXPECT_FALSE(engine->xmsBlock(h).live) << h;
	EXPECT_EQ(engine->memAllocTrack(1), 1);
}

TEST_F(NibraXms, BlocksStartZeroedAndEmptyBlocksCountFourBytes) {
	const int16 h = engine->memAllocTrack(3);
	ASSERT_GT(h, 0);
	const XmsBlock &b = engine->xmsBlock(h);
	for (uint32 i = 0; i < b.size; i++)
		ASSERT_EQ(b.data[i], 0) << i;

	const int16 empty = engine->memAllocTrack(0);
	ASSERT_GT(empty, 0);
	EXPECT_EQ(engine->xmsBlock(empty).size, 0u);
	EXPECT_EQ(engine->xmsAccountedBytes(), 3 * 1024u + 4 + 4);
	byte src[2] = { 1, 2 };
	XmsMove m;
	m.sourceBuffer = src;
	m.destHandle = empty;
	// The length is still 0 here, which fits even a block without bytes; a length of 1 does not.
	EXPECT_EQ(engine->xmsTransfer(m), 0);
	m.length = 1;
	EXPECT_EQ(engine->xmsTransfer(m), -1);
}

TEST_F(NibraXms, MovesAreCheckedAgainstBothEnds) {
	const int16 a = engine->memAllocTrack(1);
	const int16 b = engine->memAllocTrack(1);
	const Bytes data = NibraFixtures::patternBytes(1024);
	Bytes out(1024, 0xEE);

	struct Case {
		const char *what;
		uint32 length;
		uint16 sourceHandle;
		uint32 sourceOffset;
		uint16 destHandle;
		uint32 destOffset;
		int32 result;
	};
	// The cases run in order on shared blocks: the first fills block a, which the next two copy
	// from. An offset of 1024 is allowed with length 0, but 1025 is not. In the last case
	// 0xFFFFFFF0 + 32 wraps to 16, which would look in range if the sum were taken in 32 bits.
	const Case cases[] = {
		{ "whole block in", 1024, 0, 0, (uint16)a, 0, 0 },
		{ "odd length between blocks", 333, (uint16)a, 7, (uint16)b, 100, 0 },
		{ "source ends at the block's end", 24, (uint16)a, 1000, 0, 0, 0 },
		{ "source one byte past the end", 25, (uint16)a, 1000, 0, 0, -1 },
		{ "source offset past the end", 0, (uint16)a, 1025, 0, 0, -1 },
		{ "destination one byte past the end", 2, 0, 0, (uint16)b, 1023, -1 },
		{ "zero length at the end", 0, (uint16)a, 1024, (uint16)b, 1024, 0 },
		{ "handle 12", 1, 12, 0, (uint16)b, 0, -1 },
		{ "free handle", 1, (uint16)a, 0, 9, 0, -1 },
		{ "length wraps past 32 bits", 0xFFFFFFF0, (uint16)a, 32, (uint16)b, 0, -1 },
	};
	for (const Case &c : cases) {
		XmsMove m;
		m.length = c.length;
		m.sourceHandle = c.sourceHandle;
		m.sourceOffset = c.sourceOffset;
		m.destHandle = c.destHandle;
		m.destOffset = c.destOffset;
		m.sourceBuffer = data.data();
		m.destBuffer = out.data();
		const Bytes before = engine->xmsBlock(b).data;
		EXPECT_EQ(engine->xmsTransfer(m), c.result) << c.what;
		if (c.result != 0 && c.destHandle == b) {
			EXPECT_EQ(engine->xmsBlock(b).data, before) << c.what << ": copied although rejected";
		}
	}
	for (uint32 i = 0; i < 333; i++)
		ASSERT_EQ(engine->xmsBlock(b).data[100 + i], data[7 + i]) << i;
	for (uint32 i = 0; i < 24; i++)
		ASSERT_EQ(out[i], data[1000 + i]) << i;
	// The 25-byte request was refused outright rather than cut to the 24 bytes available, so the
	// byte after them keeps its fill.
	EXPECT_EQ(out[24], 0xEE);

	XmsMove nullSource;
	nullSource.length = 1;
	nullSource.destHandle = b;
	EXPECT_EQ(engine->xmsTransfer(nullSource), -1);
}

TEST_F(NibraXms, MemoryFigures) {
	EXPECT_EQ(engine->sysGetExtMemKB(), 4000);
	EXPECT_EQ(engine->memCompactAndCheck(2097152), 4000);
	EXPECT_EQ(engine->memCompactAndCheck(4000 * 1024), 4000);
	// The argument is in bytes and the answer in KB: exactly 4000 KB still fits, one byte more
	// gives 0.
	EXPECT_EQ(engine->memCompactAndCheck(4000 * 1024 + 1), 0);
	EXPECT_EQ(engine->memGetXmsLimit(), 512000u);
	EXPECT_TRUE(engine->memIsReady());
	// Nothing loaded: the screen's 64000 bytes and 8 make 62 KB in use.
	EXPECT_EQ(engine->memGetFreeKB(), (4000 - 62 - 1024) / 2 + 14);
	// 3000 KB more in use leave the fixed minimum.
	for (int i = 0; i < 3; i++)
		ASSERT_GT(engine->memAllocTrack(1000), 0);
	// About 3062 KB are now in use; with the 1024 held back, nothing is left to halve, and the 14
	// remains.
	EXPECT_EQ(engine->memGetFreeKB(), 14);
}

} // End of anonymous namespace
