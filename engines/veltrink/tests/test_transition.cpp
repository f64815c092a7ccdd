// The console's transitions: command queueing and clears, engine scrolling, the line-scroll
// effects, the raster transitions and their line-interrupt handlers, and the transition block
// of a save.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/animator_rig.h"
#include "veltrink/script.h"
#include "veltrink/transition_scd.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

struct Transitions {
	VMInfo vm;
	GfxState state{vm};
	TransitionManager_SCD tm{state};

	bool frame() {
		const bool changed = tm.nextFrame();
		state.nextFrame();
		return changed;
	}
	void frames(int n) {
		for (int i = 0; i < n; i++)
			frame();
	}
	const ScrollState &record() const { return tm.scroll_getState(); }
};

TEST(VeltrinkTransitions, ClearDropsTheFramesTransitions) {
	for (uint8 clear : {252, 255}) {
		SCOPED_TRACE(clear);
		Transitions t;
		t.tm.doCommand(1);
		t.tm.scroll_setSingleStep(0, 12);
		t.frame();
		EXPECT_EQ(12, t.record().offsets[0]);
		t.tm.doCommand(13);
		t.tm.doCommand(clear);
		t.tm.doCommand(18);
		t.tm.doCommand(2); // a scroll command after the clear: next frame
		EXPECT_EQ(1, t.state.getVar(3));
		EXPECT_TRUE(t.frame());
		EXPECT_EQ(0, t.tm.currentTransition());
		EXPECT_EQ(0, t.record().offsets[0]);
		EXPECT_EQ(0, t.record().lineScrolling);
		EXPECT_EQ(0, t.record().transitionBusy);
		EXPECT_EQ(clear == 255 ? 1 : 0, t.record().hintRequest); // the interrupt is switched off
		EXPECT_EQ(0, t.record().hintEnable);
		EXPECT_EQ(0, t.tm.scrollCommand());
		t.frame();
		EXPECT_EQ(2, t.tm.scrollCommand());
		EXPECT_EQ(0, t.tm.currentTransition());
	}
}

TEST(VeltrinkTransitions, EngineScrollStepsAndSpeeds) {
	Transitions t;
	t.tm.doCommand(1);
	t.tm.scroll_setSingleStep(0, 8);
	t.frame();
	EXPECT_EQ(8, t.record().offsets[0]);
	t.tm.scroll_setSingleStep(0, 8);
	t.frame();
	EXPECT_EQ(16, t.record().offsets[0]); // added without a new command
	t.tm.doCommand(1);
	t.tm.scroll_setSingleStep(0, 8);
	t.frame();
	EXPECT_EQ(8, t.record().offsets[0]); // replaced with one
	t.tm.doCommand(2);
	t.tm.scroll_setSingleStep(0, 8);
	t.frame();
	EXPECT_EQ(16, t.record().offsets[0]); // command 2 adds

	// Plane A vertical runs the other way: a position of 10 publishes -10.
	Transitions v;
	v.tm.doCommand(2);
	v.tm.scroll_setSingleStep(1, 10);
	v.frame();
	EXPECT_EQ(-10, v.record().offsets[1]);
	EXPECT_EQ(10, v.record().baseOffsets[1]);
	// A speed of -256 moves a pixel every frame.
	v.tm.scroll_setDirectionAndSpeed(2, -256);
	v.frames(3);
	EXPECT_EQ(-3, v.record().offsets[2]);
	EXPECT_TRUE(Testing::expectFatalError([&]() { v.tm.scroll_setSingleStep(4, 1); }, "mode < 4"));
}

TEST(VeltrinkTransitions, SuspendStopsScrollingButNotTheTransition) {
	Transitions t;
	t.tm.doCommand(2);
	t.tm.scroll_setDirectionAndSpeed(0, 256);
	t.tm.doCommand(13);
	t.frames(2);
	const int16 scrolled = t.record().offsets[0];
	const int16 c = t.tm.effectC();
	t.tm.doCommand(253);
	t.frames(2);
	EXPECT_GT(t.tm.effectC(), c); // the verbs tab still slides
	// The positions keep moving, but the scroll command's updater no longer runs.
	EXPECT_GE(t.record().offsets[0], scrolled);
	EXPECT_EQ(0x80, t.tm.lineEffect() & 0x80);
}

TEST(VeltrinkTransitions, SkyParallaxBands) {
	Transitions t;
	t.tm.doCommand(3);
	t.frame(); // frame count 0: set-up
	EXPECT_EQ(3, t.tm.lineEffect());
	EXPECT_EQ(1, t.record().lineScrolling);
	EXPECT_EQ(128, t.record().lineCount);
	// Counters start at 0 with the set-up. Per frame count f the line count is the end of the
	// last band that moved: (62, 3) every 18 frames, (58, 4) at multiples of 16, (53, 5) every
	// 14, (47, 6) every 12, (39, 8) every 10, (29, 10) at multiples of 8, (17, 12) every 6, (8, 9)
	// at multiples of 4, (0, 8) on even counts; on odd counts no band moves.
	const int periods[9] = {18, 16, 14, 12, 10, 8, 6, 4, 2};
	const uint16 ends[9] = {65, 62, 58, 53, 47, 39, 29, 17, 8};
	uint16 count = t.record().lineCount;
	for (uint16 f = 1; f <= 36; f++) {
		t.frame();
		for (int i = 0; i < 9; i++) {
			if (f % periods[i] == 0) {
				count = ends[i];
				break;
			}
		}
		EXPECT_EQ(count, t.record().lineCount) << f;
		EXPECT_EQ((uint16)((0x400 - f / 2) & 0x3FF), t.tm.lineEntry(0)) << f;
	}
	EXPECT_EQ(0x3FE, t.tm.lineEntry(62)); // moved at 18 and 36
	EXPECT_EQ(0x3FA, t.tm.lineEntry(17)); // moved at 6, 12, ... 36
	EXPECT_EQ(0x3FC, t.tm.lineEntry(29)); // at 8, 16, 24 and 32
}

TEST(VeltrinkTransitions, FloorParallaxAndBottomRows) {
	Transitions t;
	t.tm.doCommand(4);
	t.frame();
	t.frames(42);
	// Band (0, 112) moves right every 7 frames, (124, 4) every 3.
	EXPECT_EQ(6, t.tm.lineEntry(0));
	EXPECT_EQ(6, t.tm.lineEntry(111));
	EXPECT_EQ(7, t.tm.lineEntry(112));
	EXPECT_EQ(14, t.tm.lineEntry(124));
	EXPECT_EQ(128, t.record().lineCount);

	Transitions b;
	b.tm.doCommand(6);
	b.frame();
	b.frames(2);
	EXPECT_EQ(0x3FC, b.tm.lineEntry(112));
	EXPECT_EQ(0x3FC, b.tm.lineEntry(120));
	EXPECT_EQ(4, b.tm.lineEntry(121));
	EXPECT_EQ(4, b.tm.lineEntry(127));
	EXPECT_EQ(0, b.tm.lineEntry(111));
}

TEST(VeltrinkTransitions, VideoPhoneInterferenceCycle) {
	Transitions t;
	t.tm.doCommand(5);
	t.frame(); // set-up
	t.frame(); // the line pattern
	EXPECT_EQ(0x3F8, t.tm.lineEntry(48));
	EXPECT_EQ(0x3F4, t.tm.lineEntry(52));
	EXPECT_EQ(2, t.tm.lineEntry(72));
	EXPECT_EQ(4, t.tm.lineEntry(111));
	EXPECT_EQ(112, t.record().lineCount);
	EXPECT_EQ(1, t.record().lineScrolling);
	t.frames(8);
	EXPECT_EQ(0, t.record().lineScrolling); // plain scrolling for a while
	t.frames(13);
	EXPECT_EQ(1, t.record().lineScrolling);
	t.frames(6);
	EXPECT_EQ(5, t.tm.lineEffect());
	t.frame();
	EXPECT_EQ(0, t.tm.lineEffect()); // the cycle ends
	EXPECT_EQ(0, t.record().lineScrolling);
}

TEST(VeltrinkTransitions, ScreenShutter) {
	Transitions t;
	t.tm.doCommand(7);
	t.frame(); // set-up: A = 5
	// A runs 4, 3, 2, 1, 0 and -1, when the shutter resets itself (and A with it).
	const int16 offsets[] = {48, 48, 48, 16, 0, 0};
	const int16 a[] = {4, 3, 2, 1, 0, 0};
	for (int i = 0; i < 6; i++) {
		t.frame();
		EXPECT_EQ(a[i], t.tm.effectA()) << i;
		EXPECT_EQ(offsets[i], t.record().offsets[1]) << i;
		EXPECT_EQ(offsets[i], t.record().offsets[3]) << i;
		EXPECT_EQ(i < 5 ? 7 : 0, t.tm.currentTransition()) << i;
	}
	EXPECT_EQ(0, t.tm.currentTransition()); // reset itself once A was below 0
	EXPECT_EQ(0, t.tm.rasterKind());
}

TEST(VeltrinkTransitions, RevealShuttersRunDownToZero) {
	for (uint8 command = 8; command <= 12; command++) {
		SCOPED_TRACE(command);
		Transitions t;
		t.tm.doCommand(command);
		t.frame();
		EXPECT_EQ(command - 6, t.tm.rasterKind());
		EXPECT_EQ(0x517, t.tm.effectA()); // 23, and 23 / 4 in the high byte
		t.frame();
		EXPECT_EQ(0x516, t.tm.effectA());
		t.frames(23);
		EXPECT_EQ(0, t.tm.effectA());
		EXPECT_EQ(command == 12 ? 0 : command, t.tm.currentTransition());
	}
}

TEST(VeltrinkTransitions, SlidingTabs) {
	struct Case {
		uint8 command;
		int frames;
		int16 a, c;
		bool verbsTab;
		bool ends;
	};
	const Case cases[] = {
		{13, 1 + 6, 136, 256, true, false}, // C 144 up by 19 a frame until it passes 255
		{14, 1 + 6 + 1, 0, 144, false, true}, // slides out and resets
		{18, 1 + 6, 240, 0, true, false},
		{19, 1 + 6 + 1, 0, 0, false, true},
		{16, 1 + 6 + 1 + 12 + 1, 112, 0, true, false},
		{17, 1 + 6 + 1 + 1 + 12 + 1, 0, 0, false, true},
		// The call window: opening from -64 by 8 a frame, closing from 96 down to 48.
		{24, 1 + 8, 0, 0, false, false},
		{24, 1 + 9 + 1, 0, 0, false, true},
		{26, 1 + 7, 48, 0, false, false},
		{26, 1 + 7 + 1, 0, 0, false, true},
		{29, 1 + 6, 48, 0, false, false},
		{29, 1 + 7 + 1, 0, 0, false, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.command);
		Transitions t;
		t.tm.doCommand(c.command);
		t.frames(c.frames);
		EXPECT_EQ(c.verbsTab, t.tm.verbsTabActive());
		if (c.ends) {
			EXPECT_EQ(0, t.tm.currentTransition());
		} else {
			EXPECT_EQ(c.command, t.tm.currentTransition());
			EXPECT_EQ(c.a, t.tm.effectA());
			if (c.c) {
				EXPECT_EQ(c.c, t.tm.effectC());
			}
		}
	}
}

TEST(VeltrinkTransitions, DialogueWindowWaitsForTheCallWindow) {
	Transitions t;
	t.tm.doCommand(23);
	t.frames(3);
	EXPECT_EQ(23, t.tm.currentTransition());
	EXPECT_EQ(64, t.tm.effectB()); // 48, then 8 a frame
	t.tm.doCommand(15);
	t.frame();
	EXPECT_EQ(23, t.tm.currentTransition());
	EXPECT_EQ(23, t.tm.requestedTransition());
	t.tm.doCommand(254);
	t.frame();
	EXPECT_EQ(15, t.tm.currentTransition()); // straight on to the dialogue window
	EXPECT_EQ(0, t.record().offsets[3]);
	EXPECT_EQ(9, t.tm.rasterKind());
	EXPECT_EQ(256, t.tm.effectA());

	Transitions e;
	e.tm.doCommand(23);
	e.frames(3);
	e.tm.doCommand(254);
	e.frame();
	EXPECT_EQ(0, e.tm.currentTransition());
}

TEST(VeltrinkTransitions, Faults) {
	Transitions t;
	t.tm.doCommand(30);
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.frame(); }, "doCommandIntern(): Invalid opcode 30"));
	Transitions h;
	h.tm.doCommand(7);
	h.frame();
	h.tm.doCommand(7);
	h.frames(5);
	EXPECT_EQ(7, h.tm.currentTransition());
}

TEST(VeltrinkTransitions, SaveBlock) {
	Transitions t;
	t.tm.doCommand(2);
	t.tm.scroll_setSingleStep(0, 21);
	t.frame();
	t.tm.doCommand(3);
	t.frames(2);
	Common::MemoryWriteStreamDynamic full(DisposeAfterUse::YES), inGame(DisposeAfterUse::YES);
	t.tm.saveState(&full, 0);
	t.tm.saveState(&inGame, kSaveInGame);
	ASSERT_EQ(4u + 1 + 1 + 1 + 72, full.size());
	ASSERT_EQ(5u, inGame.size());
	EXPECT_EQ(0, memcmp(full.getData(), "VKTR", 4));
	EXPECT_EQ(3, full.getData()[4]);

	// A load brings the positions back after postLoadProcess; the line effect goes on
	// without a new set-up.
	Transitions u;
	Common::MemoryReadStream in(full.getData(), full.size());
	u.tm.loadState(&in, 0);
	u.tm.postLoadProcess();
	EXPECT_EQ(3, u.tm.lineEffect());
	u.tm.doCommand(2);
	u.frame();
	EXPECT_EQ(21, u.record().offsets[0]);

	// The game's own save holds no scroll position.
	Transitions w;
	w.tm.doCommand(2);
	w.tm.scroll_setSingleStep(0, 5);
	w.frame();
	Common::MemoryReadStream in2(inGame.getData(), inGame.size());
	w.tm.loadState(&in2, kSaveInGame);
	w.tm.postLoadProcess();
	w.tm.doCommand(2);
	w.frame();
	EXPECT_EQ(0, w.record().offsets[0]);
	EXPECT_EQ(5, w.record().baseOffsets[0]);

	// The floor parallax starts again.
	Transitions f;
	const uint8 floor[] = {'V', 'K', 'T', 'R', 4};
	Common::MemoryReadStream in3(floor, sizeof(floor));
	f.tm.loadState(&in3, kSaveInGame);
	f.tm.postLoadProcess();
	f.frame();
	EXPECT_EQ(4, f.tm.lineEffect());
	EXPECT_EQ(128, f.record().lineCount);

	const uint8 bad[] = {'V', 'K', 'T', 'X', 0};
	Common::MemoryReadStream in4(bad, sizeof(bad));
	EXPECT_TRUE(Testing::expectFatalError([&]() { f.tm.loadState(&in4, kSaveInGame); }, "loadState(): Save file invalid or corrupt"));
	Common::MemoryReadStream in5(full.getData(), 20);
	EXPECT_TRUE(Testing::expectFatalError([&]() { f.tm.loadState(&in5, 0); }, "loadState(): Save file invalid or corrupt"));
}

// Through the animator and the renderer: the screen shutter switches the display off for a band
// of lines and on again, from its line interrupts.
TEST(VeltrinkTransitions, ShutterBlanksABandOfLines) {
	VMInfo vm;
	GfxState state(vm);
	Log log;
	RecPalette palette(log);
	TransitionManager_SCD tm(state);
	RecSoundEngine sound(log);
	Animator_SCD an(nullptr, state, &palette, &tm, &sound, false);
	Graphics::SegaRenderer &r = an.renderer();
	r.memsetVRAM(0x20, 0x11, 32);          // tile 1 in colour 1
	for (int i = 0; i < 4096; i += 2)
		r.writeUint16VRAM((uint16)(0xC000 + i), 1); // plane B all tile 1
	Common::Array<uint8> screen(256 * 224);
	an.updateScreen(screen.data());
	EXPECT_EQ(1, screen[100 * 256]);
	tm.doCommand(7);
	an.updateScreen(screen.data()); // set-up
	state.nextFrame();
	an.updateScreen(screen.data()); // A = 4
	EXPECT_EQ(1, screen[79 * 256]);
	EXPECT_EQ(0, screen[80 * 256]);
	EXPECT_EQ(0, screen[175 * 256]);
	EXPECT_EQ(1, screen[176 * 256]);
}

} // End of anonymous namespace
