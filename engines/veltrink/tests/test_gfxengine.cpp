// The presentation's front: graphics scripts, resets, busy states, frames and the mouse cursors,
// on recording parts.

#include <gtest/gtest.h>

#include "common/str-array.h"
#include "common/system.h"
#include "graphics/cursorman.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/recording_parts.h"
#include "veltrink/gfxengine.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

class GfxEngineTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		g_system->initSize(256, 224);
		gfx.reset(new ConsoleGraphics(factory, nullptr, g_system, Common::kPlatformConsoleCD, vmInfo, nullptr, false));
		factory.log.clear();
	}
	// A new front on new parts, for a table's next case.
	void fresh() {
		gfx.reset();
		gfx.reset(new ConsoleGraphics(factory, nullptr, g_system, Common::kPlatformConsoleCD, vmInfo, nullptr, false));
		factory.log.clear();
	}
	void TearDown() override {
		gfx.reset();
		Testing::HostFixture::TearDown();
	}
	Common::String joined() const {
		Common::String s;
		for (const Common::String &l : factory.log)
			s += (s.empty() ? "" : "; ") + l;
		return s;
	}
	VMInfo vmInfo;
	RecFactory factory;
	Common::ScopedPtr<ConsoleGraphics> gfx;
};

// A table of two scripts at the start of the block; the block sits at 0x28000.
struct ScriptBlock {
	Bytes bytes;
	ResourcePointer ptr() const { return ResourcePointer(bytes.data(), bytes.size(), 0x28000, 0x28000); }
};

ScriptBlock scripts(const Bytes &first, const Bytes &second) {
	ScriptBlock b;
	appendBE16(b.bytes, 4);
	appendBE16(b.bytes, 4 + first.size());
	for (uint8 v : first)
		b.bytes.push_back(v);
	for (uint8 v : second)
		b.bytes.push_back(v);
	return b;
}

TEST_F(GfxEngineTest, GraphicsScriptRecordsReachTheirPartsAndTheNextRecordFollowsTheLength) {
	gfx->setVar(1, 0x07);
	ScriptBlock b = scripts(bytesOf({0xFF}),
	                        bytesOf({0x09, 0x02, 0x00, 0x05,                  // load argument 5
	                                 0x01, 0x03, 0xA1, 0xA2, 0xA3,            // load list
	                                 0x02, 0x0C, 0xB0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	                                 0x03, 0x01, 0xC3, 0x04, 0x02, 0xC4, 0x00,
	                                 0x05, 0x04, 0x00, 0x07, 0xEE, 0xEE,      // reads 2 of 4 bytes
	                                 0x08, 0x02, 0x12, 0x34,
	                                 0x00, 0x01, 0xD0,
	                                 0xFF, 0x01, 0x02}));
	gfx->runScript(b.ptr(), 0);
	EXPECT_TRUE(factory.log.empty());
	gfx->runScript(b.ptr(), 1);
	EXPECT_EQ("an.initData a1 5; an.init b0 12 1; an.link c3 1; an.link c4 2; an.planeMode 1234; pal.event d0", joined());
	EXPECT_EQ(1, gfx->getVar(8));
	EXPECT_EQ(0x06, gfx->getVar(1));
	EXPECT_EQ(7, gfx->getVerbAreaType());

	for (int op : {0x0A, 0x80, 0xFE}) {
		ScriptBlock bad = scripts(bytesOf({op, 0x00, 0xFF}), bytesOf({0xFF}));
		Common::String msg = Common::String::format("runScript(): Unknown opcode 0x%02x", op);
		EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->runScript(bad.ptr(), 0); }, msg.c_str()));
	}
	// A record running past the block is refused by the module pointer.
	ScriptBlock cut = scripts(bytesOf({0x05, 0x04, 0x00}), bytesOf({}));
	EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->runScript(cut.ptr(), 0); }));
}

TEST_F(GfxEngineTest, ResetRunsTheMaskBitsInOrder) {
	struct Case {
		uint8 mask;
		const char *log;
	};
	const Case cases[] = {
		{0x00, ""},
		{0x40, ""},
		{0x01, "pal.clear"},
		{0x39, "pal.clear; an.clearAnims 0; an.clearDraw; tr.clear"},
		{0x18, "an.clearAnims 0; an.clearDraw"},
		{0x02, "pal.clear; pal.defaults 0"},
	};
	for (const Case &c : cases) {
		fresh();
		gfx->reset(c.mask);
		EXPECT_EQ(c.log, joined()) << (int)c.mask;
	}
}

TEST_F(GfxEngineTest, DefaultsAreRestoredOnceUntilTheNextLoad) {
	gfx->reset(2);
	EXPECT_EQ(1, gfx->getVar(3));
	EXPECT_EQ(1, gfx->getVar(2));
	EXPECT_EQ(1, gfx->getVar(1) & 1);
	factory.log.clear();
	gfx->setVar(3, 0);
	gfx->setVar(2, 0);
	gfx->reset(2);
	EXPECT_EQ("", joined());
	EXPECT_EQ(1, gfx->getVar(3));
	EXPECT_EQ(0, gfx->getVar(2));
	// A load list clears the bit; the next reset restores again.
	ScriptBlock b = scripts(bytesOf({0x01, 0x01, 0x00, 0xFF}), bytesOf({}));
	gfx->runScript(b.ptr(), 0);
	factory.log.clear();
	gfx->reset(2);
	EXPECT_EQ("pal.clear; pal.defaults 0", joined());
}

TEST_F(GfxEngineTest, TheExtendedResetHonoursProtectionAndThePaletteReload) {
	struct Case {
		uint8 var4, var5;
		const char *log;
		uint8 var0;
	};
	const Case cases[] = {
		{0, 0, "pal.clear; pal.defaults 0; pal.clear; an.clearDraw; tr.command fc; an.clearAnims 1", 1},
		{0, 1, "pal.clear; pal.defaults 0; pal.clear; pal.defaults 1; an.clearDraw; tr.command fc; an.clearAnims 1", 1},
		{2, 0, "pal.clear; an.clearDraw; tr.command fc; an.clearAnims 1", 0},
		{1, 0, "pal.clear; an.clearDraw; tr.command fc; an.clearAnims 1", 1},
	};
	for (const Case &c : cases) {
		fresh();
		gfx->setVar(4, c.var4);
		gfx->setVar(5, c.var5);
		gfx->reset(4);
		EXPECT_EQ(c.log, joined()) << (int)c.var4 << " " << (int)c.var5;
		EXPECT_EQ(c.var0, gfx->getVar(0));
		EXPECT_EQ(0, gfx->getVar(4));
		EXPECT_EQ(0, gfx->getVar(5));
	}
}

TEST_F(GfxEngineTest, BusyKindsAndTheVariables) {
	struct Case {
		uint8 var, value;
		bool busy0, busy1, busy2;
	};
	const Case cases[] = {
		{0, 1, true, false, false}, {8, 1, true, false, false}, {3, 1, false, true, false},
		{4, 0x80, false, false, false}, {4, 0x01, false, false, true}, {1, 0x01, false, false, true},
		{1, 0x06, false, false, false}, {6, 0xFF, false, false, false},
	};
	for (const Case &c : cases) {
		fresh();
		gfx->setVar(c.var, c.value);
		EXPECT_EQ(c.busy0, gfx->busy(0)) << (int)c.var;
		EXPECT_EQ(c.busy1, gfx->busy(1)) << (int)c.var;
		EXPECT_EQ(c.busy2, gfx->busy(2)) << (int)c.var;
		EXPECT_FALSE(gfx->busy(3));
	}
	EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->setVar(13, 0); }, "var < ARRAYSIZE(vars)"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->getVar(255); }, "var < ARRAYSIZE(vars)"));
}

TEST_F(GfxEngineTest, AFrameRunsThePartsInOrderShowsTheBufferAndCounts) {
	gfx->nextFrame();
	EXPECT_EQ("pal.process; an.screen; pal.update", joined());
	EXPECT_EQ(1, gfx->frameCount());
	Graphics::Surface *s = g_system->lockScreen();
	EXPECT_EQ(42, *(const uint8 *)s->getBasePtr(7, 5));
	g_system->unlockScreen();
	EXPECT_EQ(8, gfx->displayBootLogoFrame(7));
	EXPECT_EQ(1, gfx->frameCount());
	// The counter wraps.
	GfxState state(vmInfo);
	for (int i = 0; i < 65535; i++)
		state.nextFrame();
	EXPECT_EQ(65535, state.frameCount());
	state.nextFrame();
	EXPECT_EQ(0, state.frameCount());
}

TEST_F(GfxEngineTest, ForwardedScrollStepsAndParameterFlags) {
	gfx->setScrollStep(2, -3);
	gfx->setScrollStep(3, 4);
	gfx->setScrollStep(5, 6);
	gfx->setScrollStep(4, 1);
	EXPECT_EQ("tr.speed 2 -3; tr.speed 3 4; tr.step 1 6; tr.step 0 1", joined());
	EXPECT_FALSE(gfx->transitionStateBusy());
	factory.transitions->busy = true;
	EXPECT_TRUE(gfx->transitionStateBusy());

	gfx->setAnimParameter(3, 13, 0x41);
	gfx->addAnimParameterFlags(3, 13, 0x06);
	EXPECT_EQ(0x47, gfx->getAnimParameter(3, 13));
	gfx->clearAnimParameterFlags(3, 13, 0x03);
	EXPECT_EQ(0x44, gfx->getAnimParameter(3, 13));
	EXPECT_TRUE(gfx->testAnimParameterFlags(3, 13, 0x0C));
	EXPECT_FALSE(gfx->testAnimParameterFlags(3, 13, 0x03));
}

int countSet(const ConsoleGraphics::Cursor &c) {
	int n = 0;
	for (uint8 p : c.pixels)
		n += p == 255;
	return n;
}

TEST_F(GfxEngineTest, TheCursorImagesAndTheCrossHairsPulse) {
	const ConsoleGraphics::Cursor &cross = gfx->cursor(0);
	EXPECT_EQ(19, cross.width);
	EXPECT_EQ(9, cross.hotX);
	EXPECT_EQ(28, countSet(cross));
	EXPECT_EQ(0, cross.pixels[9 * 19 + 9]);
	EXPECT_EQ(255, cross.pixels[6 * 19 + 9]);
	EXPECT_EQ(0, cross.pixels[7 * 19 + 9]);
	const ConsoleGraphics::Cursor &sight = gfx->cursor(1);
	EXPECT_EQ(27, sight.width);
	EXPECT_EQ(13, sight.hotY);
	// Two lines of 7 + 5 + 7 sharing the centre: 37; the ring adds 52 (rows 3 and 23 share
	// column 13 with the cross).
	EXPECT_EQ(37 + 52, countSet(sight));
	EXPECT_EQ(255, sight.pixels[13 * 27 + 13]);
	EXPECT_EQ(255, sight.pixels[23 * 27 + 11]);
	EXPECT_EQ(0, sight.pixels[23 * 27 + 10]);

	gfx->toggleMouseCursor(0);
	EXPECT_TRUE(CursorMan.isVisible());
	EXPECT_EQ(171, gfx->cursorLevel());
	for (int i = 0; i < 28; i++)
		gfx->updateMouseCursorPalette(false);
	EXPECT_EQ(255, gfx->cursorLevel());
	gfx->updateMouseCursorPalette(false);
	EXPECT_EQ(252, gfx->cursorLevel());
	gfx->toggleMouseCursor(0); // no restart
	EXPECT_EQ(252, gfx->cursorLevel());
	// To none: the pulse goes on down to 0, then hides the cursor.
	gfx->toggleMouseCursor(-1);
	EXPECT_TRUE(CursorMan.isVisible());
	for (int i = 0; i < 84; i++)
		gfx->updateMouseCursorPalette(false);
	EXPECT_EQ(0, gfx->cursorLevel());
	EXPECT_TRUE(CursorMan.isVisible());
	gfx->updateMouseCursorPalette(false);
	EXPECT_FALSE(CursorMan.isVisible());
	// Back to the cross-hair before the fade ends restarts at 171.
	gfx->toggleMouseCursor(0);
	gfx->updateMouseCursorPalette(false);
	gfx->toggleMouseCursor(-1);
	gfx->toggleMouseCursor(0);
	EXPECT_EQ(171, gfx->cursorLevel());
	EXPECT_TRUE(CursorMan.isVisible());
	// The sight, taken while the cross-hair pulses, stays at full brightness.
	gfx->toggleMouseCursor(1);
	EXPECT_EQ(255, gfx->cursorLevel());
	gfx->updateMouseCursorPalette(false);
	gfx->updateMouseCursorPalette(true);
	EXPECT_EQ(255, gfx->cursorLevel());
	gfx->toggleMouseCursor(-1);
	EXPECT_FALSE(CursorMan.isVisible());
}

} // End of anonymous namespace
