// The presentation's front: graphics scripts, resets, busy states, frames and the mouse cursors,
// on recording parts.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/str-array.h"
#include "common/system.h"
#include "graphics/cursorman.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/recording_parts.h"
#include "veltrink/gfxengine.h"
#include "veltrink/script.h"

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
	Testing::appendBE16(b.bytes, 4);
	Testing::appendBE16(b.bytes, 4 + first.size());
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

// --- The presentation block of a save ---

// Slot parameters by number, as the animator keeps them.
enum { pActive = 0, pDrawFlags = 2, pPosX = 3, pPosY = 4, pSpeedX = 5, pSpeedY = 6, pPalette = 7, pExtra8 = 8,
       pMods = 9, pGroup = 10, pStamp = 11, pExtra12 = 12, pStatus = 13, pFrameDrop = 14, pLoops = 15,
       pScriptPos = 16, pDelay = 17, pExtra18 = 18, pMoveX = 22, pMoveY = 23, pCom = 24, pHold = 25 };

Common::Array<uint8> saved(ConsoleGraphics &gfx, uint16 flags) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	gfx.saveState(&out, flags);
	return Common::Array<uint8>(out.getData(), out.size());
}

TEST_F(GfxEngineTest, SaveBlockSlotStateBytes) {
	struct Case {
		const char *name;
		long status, extra12, com, frameDrop;
		uint8 expected;
	};
	const Case cases[] = {
		{"plain", 0, 0, 0, 0, 0x80},
		{"paused and hidden", 3, 0, 0, 0, 0x83},
		{"extra bits 2 and 3 only", 0, 0xFF, 0, 0, 0x8C},
		{"protected", 0, 0, 1, 0, 0x90},
		{"frame drop", 0, 0, 0, 5, 0xA0},
		{"flags not restored", 3, 0xFF, 0x81, 1, 0xC0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fresh();
		long *p = factory.animator->params[5];
		p[pActive] = 1;
		p[pStatus] = c.status;
		p[pExtra12] = c.extra12;
		p[pCom] = c.com;
		p[pFrameDrop] = c.frameDrop;
		const Common::Array<uint8> b = saved(*gfx, kSaveTemp);
		ASSERT_EQ(68u, b.size());
		EXPECT_EQ(0, memcmp(b.data(), "VKTR", 4));
		EXPECT_EQ(c.expected, b[4 + 5]);
		EXPECT_EQ(0, b[4 + 4]);
	}
}

TEST_F(GfxEngineTest, SaveBlockRoundTripWithRecordsAndPalette) {
	long *p = factory.animator->params[9];
	p[pActive] = 1;
	p[pCom] = 2;
	p[pDrawFlags] = 0x0B;
	p[pHold] = 1;
	p[pPosX] = -12;
	p[pPosY] = 300;
	p[pSpeedX] = 2;
	p[pSpeedY] = -1;
	p[pExtra12] = 0xA6; // bits 7-4 and 1-0 kept by the record, 2-3 by the state byte
	p[pPalette] = 0x83;
	p[pMods] = 0xFF;
	p[pExtra8] = 0x1234;
	p[pGroup] = 0x10;
	p[pStamp] = (long)0x01020304;
	p[pLoops] = 7;
	p[pScriptPos] = 0xFFFF;
	p[pDelay] = -5;
	p[pExtra18] = 9;
	p[pMoveX] = 40;
	p[pMoveY] = -40;
	gfx->setVar(6, 0x66);
	factory.animator->params[20][pActive] = 1;
	factory.animator->params[20][pCom] = 0x80; // its flags stay as the scene sets them
	factory.animator->params[20][pExtra12] = 0x35;
	const uint16 flags = 4 | 8;
	const Common::Array<uint8> b = saved(*gfx, flags);
	// Magic, 64 state bytes, 13 variables, the transition block, the count, one record, the palette block.
	ASSERT_EQ(4u + 64 + 13 + 5 + 2 + 2 * 29 + 5, b.size());
	const uint8 *r = b.data() + 4 + 64 + 13 + 5;
	EXPECT_EQ(2 * 29, READ_BE_UINT16(r));
	r += 2;
	EXPECT_EQ(0x01 | (0x0B << 1) | 0x20, r[0]);
	EXPECT_EQ(0xFFF4, READ_BE_UINT16(r + 1));
	EXPECT_EQ((0xA << 12) | 0x800 | (3 << 9) | 0xFC | 2, READ_BE_UINT16(r + 9));
	EXPECT_EQ(0x01020304u, READ_BE_UINT32(r + 14));

	// Loaded over a scene whose script set slot 9 up afresh and slot 12 anew.
	fresh();
	long *q = factory.animator->params[9];
	q[pActive] = 1;
	q[pExtra12] = 0x0F;
	q[pCom] = 0x40;
	factory.animator->params[12][pActive] = 1;
	factory.animator->params[20][pActive] = 1;
	factory.animator->params[20][pStatus] = 1;
	factory.animator->params[20][pExtra12] = 0x0A;
	Common::MemoryReadStream in(b.data(), b.size());
	gfx->loadState(&in, flags);
	EXPECT_EQ(b.size(), (uint32)in.pos());
	EXPECT_EQ(0x66, gfx->getVar(6));
	EXPECT_EQ(0, q[pPosX]); // not before postLoadProcess
	factory.log.clear();
	gfx->postLoadProcess();
	EXPECT_EQ(0, factory.animator->params[12][pActive]); // inactive when saved
	EXPECT_EQ(1, q[pActive]);
	EXPECT_EQ(0x42, q[pCom]);
	EXPECT_EQ(0x0B, q[pDrawFlags]);
	EXPECT_EQ(1, q[pHold]);
	EXPECT_EQ(-12, q[pPosX]);
	EXPECT_EQ(300, q[pPosY]);
	EXPECT_EQ(2, q[pSpeedX]);
	EXPECT_EQ(-1, q[pSpeedY]);
	EXPECT_EQ(0xA6, q[pExtra12]);
	EXPECT_EQ(0x83, q[pPalette]);
	EXPECT_EQ(0xFC, q[pMods]);
	EXPECT_EQ(0x1234, q[pExtra8]);
	EXPECT_EQ(0x10, q[pGroup]);
	EXPECT_EQ((long)0x01020304, q[pStamp]);
	EXPECT_EQ(7, q[pLoops]);
	EXPECT_EQ(0xFFFF, q[pScriptPos]);
	EXPECT_EQ(-5, q[pDelay]);
	EXPECT_EQ(9, q[pExtra18]);
	EXPECT_EQ(40, q[pMoveX]);
	EXPECT_EQ(-40, q[pMoveY]);
	EXPECT_EQ(1, factory.animator->params[20][pStatus]);
	// Bits 7-4 and 1-0 from its record, 2-3 as the scene set them.
	EXPECT_EQ(0x39, factory.animator->params[20][pExtra12]);
	EXPECT_EQ(Log({"tr.postLoad", "pal.postLoad", "pal.unblock"}), factory.log);
}

// A block with the slots' records holds one record of 29 bytes for each slot its state bytes
// name, no more and no fewer: slots 9 and 20 here.
TEST_F(GfxEngineTest, SaveBlockHoldsARecordForEachSavedSlot) {
	factory.animator->params[9][pActive] = 1;
	factory.animator->params[20][pActive] = 1;
	const Common::Array<uint8> good = saved(*gfx, 4);
	const uint32 states = 4, count = 4 + 64 + 13 + 5;
	ASSERT_EQ(count + 2 + 2 * 29, good.size());
	ASSERT_NE(0, good[states + 9]);
	ASSERT_EQ(0, good[states + 30]);
	// A copy with the count set to n records' bytes and as many bytes, with a state byte set.
	auto changed = [&](uint32 bytes, int slot, uint8 state) {
		Common::Array<uint8> b(good.data(), count);
		b.push_back((uint8)(bytes >> 8));
		b.push_back((uint8)bytes);
		for (uint32 i = 0; i < bytes; i++)
			b.push_back(i < 2 * 29 ? good[count + 2 + i] : 0);
		if (slot >= 0)
			b[states + slot] = state;
		return b;
	};
	const struct Case {
		const char *name;
		Common::Array<uint8> bytes;
		bool taken;
	} cases[] = {
		{ "as saved", changed(2 * 29, -1, 0), true },
		{ "one record for two slots", changed(29, -1, 0), false },
		{ "three records for two slots", changed(3 * 29, -1, 0), false },
		{ "a byte more than two records", changed(2 * 29 + 1, -1, 0), false },
		{ "a third slot named", changed(2 * 29, 30, 0x80), false },
		{ "slot 9 not named", changed(2 * 29, 9, 0), false },
	};
	for (const Case &c : cases) {
		Common::MemoryReadStream in(c.bytes.data(), c.bytes.size());
		EXPECT_EQ(c.taken, gfx->checkState(&in, 4)) << c.name;
	}
}

TEST_F(GfxEngineTest, SaveBlockFlagsChooseItsParts) {
	factory.animator->params[3][pActive] = 1;
	struct Case {
		uint16 flags;
		uint32 size;
	};
	const Case cases[] = {
		{kSaveTemp, 68},
		{kSaveInGame | 4 | 8, 4 + 64 + 13 + 5}, // the game's own save: no records, no palette
		{0, 4 + 64 + 13 + 5},
		{4, 4 + 64 + 13 + 5 + 2 + 29},
		{8, 4 + 64 + 13 + 5 + 5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		const Common::Array<uint8> b = saved(*gfx, c.flags);
		EXPECT_EQ(c.size, b.size());
		factory.log.clear();
		Common::MemoryReadStream in(b.data(), b.size());
		gfx->loadState(&in, c.flags);
		EXPECT_EQ(c.size, (uint32)in.pos());
		// Only a load without flags clears the slots and draw programs first.
		bool cleared = false;
		for (const Common::String &l : factory.log)
			cleared |= l == "an.clearDraw" || l == "an.clearAnims 0";
		EXPECT_EQ(c.flags == 0, cleared);
		EXPECT_EQ("pal.block", factory.log[0]);
	}
	// No active slot: a count of 0 and no record.
	fresh();
	const Common::Array<uint8> none = saved(*gfx, 4);
	ASSERT_EQ(4u + 64 + 13 + 5 + 2, none.size());
	EXPECT_EQ(0, READ_BE_UINT16(none.data() + none.size() - 2));
}

TEST_F(GfxEngineTest, SaveBlockDamaged) {
	factory.animator->params[3][pActive] = 1;
	factory.animator->params[7][pActive] = 1;
	Common::Array<uint8> b = saved(*gfx, 4);
	const uint8 bad[] = {'V', 'K', 'T', 'X'};
	Common::MemoryReadStream wrong(bad, sizeof(bad));
	EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->loadState(&wrong, 4); }, "loadState(): Save file invalid or corrupt"));
	Common::MemoryReadStream shortened(b.data(), b.size() - 1);
	EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->loadState(&shortened, 4); }, "loadState(): Save file invalid or corrupt"));
	// A count that holds one record and a part of another for two saved slots: the load refuses
	// it, as the block's check does (a save is checked whole before it is loaded).
	const uint32 countAt = 4 + 64 + 13 + 5;
	WRITE_BE_UINT16(b.data() + countAt, 40);
	b.resize(countAt + 2 + 40);
	Common::MemoryReadStream probe(b.data(), b.size());
	EXPECT_FALSE(gfx->checkState(&probe, 4));
	Common::MemoryReadStream in(b.data(), b.size());
	EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->loadState(&in, 4); }, "loadState(): Save file invalid or corrupt"));
	// Variables that still ask the second plane's map to move: the check and the load refuse
	// them alike, in every kind of block but the temporary one, which holds no variables.
	for (uint16 flags : {0, 4, 8, kSaveInGame | 4 | 8}) {
		SCOPED_TRACE(flags);
		fresh();
		gfx->setVar(9, 1);
		const Common::Array<uint8> asked = saved(*gfx, flags);
		Common::MemoryReadStream askedProbe(asked.data(), asked.size());
		EXPECT_FALSE(gfx->checkState(&askedProbe, flags));
		Common::MemoryReadStream askedIn(asked.data(), asked.size());
		EXPECT_TRUE(Testing::expectFatalError([&]() { gfx->loadState(&askedIn, flags); },
		                                      "loadState(): Save file invalid or corrupt"));
	}
}

} // End of anonymous namespace
