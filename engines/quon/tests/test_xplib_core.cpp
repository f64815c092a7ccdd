/*
 * Exercises the engine's support library through the _xp pointer of a fresh QuonRig in each test:
 * starting and stopping its frame buffers, random numbers, memory and file reading. The file test
 * catches fatal errors with Testing::expectFatalError(), so it can go on and look at what a failed
 * read left behind.
 */
#include <gtest/gtest.h>

#include "common/file.h"

#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

TEST(QuonXpLib, StartAndStopByScreenMode) {
	for (bool extended : { false, true }) {
		QuonRig rig(kEditionFestrelPC);
		XpLib &xp = *rig.engine()._xp;
		// The mode flag has to be set before initialize(), which sizes the buffers by it: 384 *
		// 240 = 92160 bytes or 320 * 200 = 64000.
		rig.engine()._extendedViewport = extended;
		ASSERT_TRUE(xp.initialize());
		EXPECT_EQ(xp.screenWidth(), extended ? 384 : 320);
		EXPECT_EQ(xp.screenHeight(), extended ? 240 : 200);
		ASSERT_NE(xp.vgaFramebuffer(), nullptr);
		ASSERT_NE(xp.rowDirtyFlags(), nullptr);
		// Zero-filled, and as large as the screen (ASan sees an overrun).
		uint32 size = extended ? 92160 : 64000;
		EXPECT_EQ(xp.vgaFramebuffer()[0] | xp.vgaFramebuffer()[size - 1], 0);
		EXPECT_EQ(xp.rowDirtyFlags()[xp.screenHeight() - 1], 0);
		byte *frame = xp.vgaFramebuffer();
		// A second start is refused and must leave the running buffers where they are.
		EXPECT_FALSE(xp.initialize());
		EXPECT_EQ(xp.vgaFramebuffer(), frame);
		xp.terminate();
		EXPECT_FALSE(xp.isInitialized());
		EXPECT_EQ(xp.vgaFramebuffer(), nullptr);
		EXPECT_EQ(xp.rowDirtyFlags(), nullptr);
		// Startable again after a stop.
		EXPECT_TRUE(xp.initialize());
		xp.terminate();
	}
}

TEST(QuonXpLib, RandomNumbers) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = *rig.engine()._xp;
	bool seen[6] = {};
	// With 600 draws from six values, a value that is missing at the end points to a broken range,
	// not to bad luck.
	for (int i = 0; i < 600; i++) {
		int16 r = xp.getRandom(6);
		ASSERT_GE(r, 0);
		ASSERT_LT(r, 6);
		seen[r] = true;
		EXPECT_EQ(xp.getRandom(1), 0);
		EXPECT_EQ(xp.getRandom(0), 0);
	}
	for (int v = 0; v < 6; v++)
		EXPECT_TRUE(seen[v]) << v;
}

TEST(QuonXpLib, MemoryIsZeroFilled) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = *rig.engine()._xp;
	// Size 0 must also give a pointer that is not null and can be freed.
	for (uint32 size : { 0u, 1u, 4096u }) {
		byte *a = xp.allocMem(size);
		byte *b = xp.tryAllocMem(size);
		ASSERT_TRUE(a && b);
		for (uint32 i = 0; i < size; i++)
			ASSERT_EQ(a[i] | b[i], 0) << i;
		xp.freeMem(a);
		xp.freeMem(b);
	}
	xp.freeMem(nullptr);
}

TEST(QuonXpLib, FileErrorsAreFatal) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = *rig.engine()._xp;
	Bytes data(200);
	for (uint i = 0; i < data.size(); i++)
		data[i] = (byte)i;
	// Each byte equals its offset, so the first byte read shows where the reading began.
	ASSERT_TRUE(rig.host().writeGameFile("sub/data.bin", data.data(), data.size()));

	EXPECT_TRUE(Testing::expectFatalError([&] { xp.openFile("sub/nothing.bin", 1); },
	                                      "File does not exist. (sub/nothing.bin)"));

	Common::File *file = xp.openFile("sub/data.bin", 1);
	ASSERT_TRUE(file && file->isOpen());
	byte buffer[100];
	uint32 size = 40;
	ASSERT_TRUE(xp.setFilePos(file, 100, 0));
	EXPECT_TRUE(xp.readFile(file, buffer, size));
	EXPECT_EQ(size, 40u);
	EXPECT_EQ(buffer[0], 100);
	EXPECT_EQ(buffer[39], 139);
	// 100 bytes asked at 60 before the end.
	ASSERT_TRUE(xp.setFilePos(file, 130, 10));
	// The two offsets add up to 140, which leaves 60 of the 200 bytes. They are delivered and
	// counted in size although the read ends in a fatal error.
	size = 100;
	EXPECT_TRUE(Testing::expectFatalError([&] { xp.readFile(file, buffer, size); },
	                                      "Disc error.  The Disc may be dirty. (sub/data.bin)"));
	EXPECT_EQ(size, 60u);
	EXPECT_EQ(buffer[0], 140);
	xp.closeFile(file);
	xp.closeFile(nullptr);
}

} // End of anonymous namespace
