// The animator's slots: set-up from the animation and link lists, the script interpreter and its
// opcodes, the slot parameters and the group operations over a slot's descendants.

#include <functional>

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/animator_rig.h"
#include "veltrink/animator_scd.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

typedef AnimRig Anim;

TEST(VeltrinkAnimator, AnimationListSetsUpSlots) {
	Anim t;
	t.mod.script(kScript, {{0xA7, 0x83, 0, 0}, {2, 0, 0, 5}});
	t.mod.script(kScript2, {{0x8B, 0, 0, 0}});
	const uint16 n = t.mod.records(kList, {{5, 0x02, -3, 100, kTable, kScript}, {7, 0x01, 300, -8, kTable, kScript2}});
	t.an.initAnimations(t.mod.at(kList), n, true);

	const AnimObject &a = t.an.slot(5);
	EXPECT_EQ(1, a.active);
	EXPECT_EQ(0x02, a.status);
	EXPECT_EQ(-3, t.an.getAnimParameter(5, 3));
	EXPECT_EQ(100, t.an.getAnimParameter(5, 4));
	EXPECT_EQ(0xFFFF, t.an.getAnimParameter(5, 16));
	EXPECT_EQ(0x83, a.paletteByte);         // leading palette entry
	EXPECT_EQ(2, t.shownFrame(5));          // the frame of the entry after it
	EXPECT_EQ(AnimModule::kBase + kTable, a.frameTable);
	EXPECT_EQ(kScript, a.script.offset());
	EXPECT_EQ(kList, a.data.offset());      // the list as passed in, for both slots
	EXPECT_EQ(kList, t.an.slot(7).data.offset());
	EXPECT_EQ(300, t.an.getAnimParameter(7, 3));
	EXPECT_EQ(-8, t.an.getAnimParameter(7, 4));
	EXPECT_EQ(-1, t.shownFrame(7));         // an opcode first: no frame
	EXPECT_EQ(0, t.an.slot(6).active);
}

TEST(VeltrinkAnimator, EitherLeadingPaletteEntrySetsThePaletteByte) {
	for (uint8 lead : {0xA1, 0xA7}) {
		SCOPED_TRACE(lead);
		Anim t;
		t.start({{lead, 0x82, 0, 0}, {3, 0, 0, 5}});
		EXPECT_EQ(0x82, t.an.slot(0).paletteByte);
		EXPECT_EQ(3, t.shownFrame());
	}
}

// Each fault of a list or a script names the module's file.
TEST(VeltrinkAnimator, AnimationListFaults) {
	{
		Anim t;
		t.mod.setFileName("DATA_C2.BIN");
		t.mod.script(kScript, {{0xA7, 1, 0, 0}, {0xA1, 0, 0, 0}});
		const uint16 n = t.mod.records(kList, {{0, 0, 0, 0, kTable, kScript}});
		EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.initAnimations(t.mod.at(kList), n, true); },
		                                      "DATA_C2.BIN: Animator_SCD::initAnimations(): cmd != 0xA1 && cmd != 0xA7 fails for slot 0"));
	}
	{
		Anim t;
		t.mod.setFileName("DATA_C2.BIN");
		t.mod.script(kScript, {{0, 0, 0, 1}});
		const uint16 n = t.mod.records(kList, {{64, 0, 0, 0, kTable, kScript}});
		EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.initAnimations(t.mod.at(kList), n, true); },
		                                      "DATA_C2.BIN: Animator_SCD: in[0] < 64 fails for 64"));
	}
	{
		// A script offset leading out of the module is caught by the module's bounds.
		Anim t;
		const uint16 n = t.mod.records(kList, {{0, 0, 0, 0, kTable, 0x7FFE}});
		EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.initAnimations(t.mod.at(kList), n, true); }));
	}
	{
		Anim t;
		t.mod.setFileName("DATA_C2.BIN");
		t.mod.links(kList, {{3, 64}});
		EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.linkAnimations(t.mod.at(kList), 2); },
		                                      "DATA_C2.BIN: Animator_SCD::linkAnimations(): p < 64 && c < 64 fails for 3, 64"));
	}
}

TEST(VeltrinkAnimator, FrameEntriesHoldForTheirDelay) {
	Anim t;
	// Frame 1 for 3 frames, frame 3 for 2 (delay 0 and 1 both one frame), frame 0 once, loop.
	t.start({{1, 0, 0, 3}, {3, 0, 0, 2}, {0, 0, 0, 0}, {2, 0, 0, 1}, {0x81, 0, 0, 0}});
	const int expected[] = {1, 1, 1, 3, 3, 0, 2, 1, 1, 1, 3};
	for (int f = 0; f < (int)ARRAYSIZE(expected); f++) {
		t.frames(1);
		EXPECT_EQ(expected[f], t.shownFrame()) << "frame " << f;
	}
}

TEST(VeltrinkAnimator, ChildrenMoveByTheirParentsSpeed) {
	Anim t;
	// Parent: speed x 2.5 (0x0002 with 0x80 as the fraction byte), y -1; then holds.
	t.mod.script(kScript, {{0x86, 0x80, 0, 2}, {0x87, 0, 0xFF, 0xFF}, {0, 0, 0x7F, 0xFF}});
	// Child: own speed x 1, then holds.
	t.mod.script(kScript2, {{0x86, 0, 0, 1}, {1, 0, 0x7F, 0xFF}});
	const uint16 n = t.mod.records(kList, {{2, 0, 100, 50, kTable, kScript}, {4, 0, 10, 10, kTable, kScript2}});
	t.an.initAnimations(t.mod.at(kList), n, true);
	t.mod.links(0x80, {{2, 4}});
	t.an.linkAnimations(t.mod.at(0x80), 2);
	EXPECT_EQ(2, t.an.slot(4).parent);
	EXPECT_EQ(4, t.an.slot(2).firstChild);

	t.frames(2);
	// The child's own speed came after its parent's, so its effective speed holds both.
	EXPECT_EQ((int32)0x00028000, t.an.slot(2).moveX);
	EXPECT_EQ((int32)0x00038000, t.an.slot(4).moveX);
	EXPECT_EQ((int32)-0x10000, t.an.slot(4).moveY);
	EXPECT_EQ(105, t.an.getAnimParameter(2, 3));
	EXPECT_EQ(48, t.an.getAnimParameter(2, 4));
	EXPECT_EQ(17, t.an.getAnimParameter(4, 3));
	EXPECT_EQ(8, t.an.getAnimParameter(4, 4));

	// A new parent speed reaches every descendant.
	t.an.setAnimParameter(2, 5, 4);
	t.an.setAnimGroupParameter(2, 2, 0);
	EXPECT_EQ(4 << 16, t.an.slot(2).moveX);
	EXPECT_EQ(5 << 16, t.an.slot(4).moveX);
	// Setting x on the parent moves the child by the same amount.
	t.an.setAnimGroupParameter(2, 0, -5);
	EXPECT_EQ(100, t.an.getAnimParameter(2, 3));
	EXPECT_EQ(12, t.an.getAnimParameter(4, 3));
	// Pausing the parent stops both.
	t.an.setAnimGroupParameter(2, 5, 0);
	t.frames(1);
	EXPECT_EQ(1, t.an.slot(4).status & 1);
	EXPECT_EQ(100, t.an.getAnimParameter(2, 3));
	EXPECT_EQ(12, t.an.getAnimParameter(4, 3));
}

TEST(VeltrinkAnimator, SlotZeroGivesNoSpeedToItsChildren) {
	// A parent of 0 reads as none, so a child of slot 0 moves by its own speed only.
	Anim t;
	t.mod.links(kList, {{0, 4}});
	t.an.linkAnimations(t.mod.at(kList), 2);
	t.an.setAnimParameter(0, 5, 3);
	t.an.setAnimParameter(4, 5, 1);
	t.an.setAnimGroupParameter(0, 2, 0);
	EXPECT_EQ(3 << 16, t.an.slot(0).moveX);
	EXPECT_EQ(1 << 16, t.an.slot(4).moveX);
}

TEST(VeltrinkAnimator, LinksListChildrenNewestFirst) {
	Anim t;
	t.mod.links(kList, {{2, 3}, {2, 5}, {5, 6}});
	t.an.linkAnimations(t.mod.at(kList), 6);
	EXPECT_EQ(5, t.an.slot(2).firstChild);
	EXPECT_EQ(3, t.an.slot(5).nextSibling);
	EXPECT_EQ(0, t.an.slot(3).nextSibling);
	EXPECT_EQ(6, t.an.slot(5).firstChild);
	// Group operation 6 hides the whole tree, grandchildren too.
	t.an.setAnimGroupParameter(2, 6, 0);
	for (uint8 s : {2, 3, 5, 6})
		EXPECT_EQ(3, t.an.slot(s).status) << (int)s;
	EXPECT_EQ(0, t.an.slot(4).status);
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.setAnimGroupParameter(2, 8, 0); }, "unhandled para 8"));

	// A link list that makes a slot its own descendant moves each slot once.
	Anim c;
	c.mod.links(kList, {{1, 2}, {2, 3}, {3, 1}});
	c.an.linkAnimations(c.mod.at(kList), 6);
	c.an.setAnimGroupParameter(1, 0, 5);
	for (uint8 s : {1, 2, 3})
		EXPECT_EQ(5, c.an.getAnimParameter(s, 3)) << (int)s;
}

// One opcode entry followed by a long-held frame, run once; then its effect is checked.
struct OpcodeCase {
	const char *name;
	AnimEntry entry;
	std::function<void(Anim &)> before;
	std::function<void(Anim &)> check;
};

TEST(VeltrinkAnimator, OpcodeTable) {
	const uint32 base = AnimModule::kBase;
	(void)base;
	const OpcodeCase cases[] = {
		{"terminate", {0x80, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(0, t.an.slot(0).active); }},
		{"setX", {0x84, 0, 0xFF, 0xF0}, nullptr, [](Anim &t) { EXPECT_EQ(-16, t.an.getAnimParameter(0, 3)); }},
		{"setY", {0x85, 0, 0x01, 0x00}, nullptr, [](Anim &t) { EXPECT_EQ(256, t.an.getAnimParameter(0, 4)); }},
		{"palEvent", {0x88, 0, 0x00, 0x10}, nullptr,
		 [](Anim &t) {
			 EXPECT_EQ(Log({"pal.event 77"}), t.log);
			 EXPECT_EQ(1, t.state.getVar(3));
		 }},
		{"palEvent blocked", {0x88, 0, 0x00, 0x10}, [](Anim &t) { t.state.setVar(2, 1); },
		 [](Anim &t) {
			 EXPECT_TRUE(t.log.empty());
			 EXPECT_EQ(0, t.state.getVar(3));
		 }},
		{"palReset", {0x89, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"pal.clear"}), t.log); }},
		{"drawCmds", {0x8A, 0, 0x00, 0x10}, nullptr,
		 [](Anim &t) {
			 EXPECT_EQ(1, t.an.pendingDrawCommands());
			 EXPECT_EQ(0x77, t.an.drawCommand(0)[0]);
		 }},
		{"scroll step h", {0x8C, 1, 0xFF, 0xFE}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"tr.command 01", "tr.step 2 -2"}), t.log); }},
		{"scroll step v", {0x8D, 0, 0x00, 0x03}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"tr.command 01", "tr.step 1 3"}), t.log); }},
		{"scroll start h", {0x8E, 0, 0x00, 0x04}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"tr.command 02", "tr.speed 0 4"}), t.log); }},
		{"scroll start v", {0x8F, 2, 0x00, 0x05}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"tr.command 02", "tr.speed 3 5"}), t.log); }},
		{"pause", {0x93, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(1, t.an.slot(0).status & 1); }},
		{"resume other", {0x94, 9, 0, 0}, [](Anim &t) { t.an.setAnimParameter(9, 13, 7); },
		 [](Anim &t) { EXPECT_EQ(2, t.an.slot(9).status); }},
		{"terminate other", {0x95, 9, 0, 0}, [](Anim &t) { t.an.setAnimParameter(9, 0, 1); },
		 [](Anim &t) { EXPECT_EQ(0, t.an.slot(9).active); }},
		{"pause and hide other", {0x96, 9, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(3, t.an.slot(9).status); }},
		{"setScriptComFlag", {0x98, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(2, t.an.slot(0).comFlags); }},
		{"audioSync", {0x9A, 0x12, 0x34, 0x56}, nullptr,
		 [](Anim &t) {
			 EXPECT_EQ(0x12345600u, t.an.slot(0).audioStamp);
			 EXPECT_EQ(4, t.an.slot(0).status & 4);
		 }},
		{"protect", {0x9B, 0x42, 0, 0}, nullptr,
		 [](Anim &t) {
			 EXPECT_EQ(1, t.an.slot(0).comFlags);
			 EXPECT_EQ(0x42, t.state.getVar(4));
		 }},
		{"publishComFlags", {0x9C, 0, 0, 0}, [](Anim &t) { t.an.setAnimParameter(0, 24, 2); },
		 [](Anim &t) { EXPECT_EQ(0x82, t.state.getVar(4)); }},
		{"fm effect", {0x9D, 0x21, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"fm 33 0 2"}), t.log); }},
		{"fm effect blocked", {0x9D, 0x21, 0, 0}, [](Anim &t) { t.sound.fm.blockFlag = 1; }, [](Anim &t) { EXPECT_TRUE(t.log.empty()); }},
		{"pcm", {0x9F, 5, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"pcm 5 -1"}), t.log); }},
		{"pcm busy", {0x9F, 5, 0, 0}, [](Anim &t) { t.sound.pcm.deviceStatus = 4; }, [](Anim &t) { EXPECT_TRUE(t.log.empty()); }},
		{"pcm blocked", {0x9F, 5, 0, 0}, [](Anim &t) { t.sound.pcm.blockFlag = 1; }, [](Anim &t) { EXPECT_TRUE(t.log.empty()); }},
		{"pcm status 8 plays", {0x9F, 5, 0, 0}, [](Anim &t) { t.sound.pcm.deviceStatus = 8; }, [](Anim &t) { EXPECT_EQ(1u, t.log.size()); }},
		{"drawFlags", {0xA0, 0, 0x00, 0x0D}, nullptr, [](Anim &t) { EXPECT_EQ(0x0D, t.an.getAnimParameter(0, 2)); }},
		{"default palette", {0xA3, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(1, t.state.getVar(5)); }},
		{"state flag 0", {0xA4, 0, 0, 0}, [](Anim &t) { t.state.setVar(1, 4); }, [](Anim &t) { EXPECT_EQ(5, t.state.getVar(1)); }},
		{"fadeOut", {0xA5, 0, 0, 0}, nullptr,
		 [](Anim &t) {
			 ASSERT_EQ(1, t.an.pendingDrawCommands());
			 EXPECT_EQ(0x25, t.an.drawCommand(0)[0]);
			 EXPECT_EQ(0x00, t.an.drawCommand(0)[1]);
		 }},
		{"fadeIn", {0xA6, 0, 0, 0}, nullptr,
		 [](Anim &t) {
			 ASSERT_EQ(1, t.an.pendingDrawCommands());
			 EXPECT_EQ(0xA4, t.an.drawCommand(0)[0]);
			 EXPECT_EQ(0x20, t.an.drawCommand(0)[11]);
		 }},
		{"setPalette", {0xA7, 0x81, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(0x81, t.an.getAnimParameter(0, 7)); }},
		{"transition", {0xA8, 13, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"tr.command 0d"}), t.log); }},
		{"stopwatch start", {0xAA, 0, 0, 0}, [](Anim &t) { t.vm.moduleTicks = 300; }, [](Anim &t) { EXPECT_EQ(300, t.an.stopwatch()); }},
		{"extra palette", {0xAB, 2, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(2, t.state.getVar(11)); }},
		{"frame drop", {0xAC, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(1, t.an.slot(0).frameDrop); }},
		{"fm music", {0xAD, 63, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(Log({"fm 63 1 1"}), t.log); }},
		{"state flag 1", {0xAE, 0, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(2, t.state.getVar(1)); }},
		{"group mask", {0xAF, 0x10, 0, 0}, nullptr, [](Anim &t) { EXPECT_EQ(0x10, t.an.getAnimParameter(0, 10)); }},
	};
	for (const OpcodeCase &c : cases) {
		SCOPED_TRACE(c.name);
		Anim t;
		t.mod.put(kScript + 0x10, bytesOf({0x77}));
		t.start({c.entry, {3, 0, 0x7F, 0xFF}, {0x77, 0, 0, 0}});
		if (c.before)
			c.before(t);
		t.log.clear();
		t.an.updateAnimations();
		c.check(t);
	}
}

TEST(VeltrinkAnimator, LoopsAndJumps) {
	Anim t;
	// Frame 0, then back to it twice more (loop count 2), then frame 1 held.
	t.start({{0, 0, 0, 1}, {0x82, 2, 0, 0}, {1, 0, 0x7F, 0xFF}});
	const int expected[] = {0, 0, 0, 1, 1};
	for (int f = 0; f < 5; f++) {
		t.frames(1);
		EXPECT_EQ(expected[f], t.shownFrame()) << f;
	}
	EXPECT_EQ(0, t.an.slot(0).loopCount);

	// A random loop with equal bounds starts its count at 2.
	Anim r;
	r.start({{0, 0, 0, 1}, {0x83, 5, 5, 0}, {1, 0, 0x7F, 0xFF}});
	r.frames(2);
	EXPECT_EQ(3, r.an.slot(0).loopCount);
}

TEST(VeltrinkAnimator, WaitingEntriesRunAgain) {
	Anim t;
	t.state.setVar(8, 1);
	t.start({{0xA2, 0, 0, 0}, {1, 0, 0x7F, 0xFF}});
	t.frames(3);
	EXPECT_EQ(0, t.an.slot(0).scriptPos);
	EXPECT_EQ(1, t.an.slot(0).hold);
	t.state.setVar(8, 0);
	t.frames(1);
	EXPECT_EQ(1, t.an.slot(0).scriptPos);
	EXPECT_EQ(1, t.shownFrame());

	Anim s;
	s.start({{0xA9, 0, 0, 0}, {2, 0, 0x7F, 0xFF}});
	s.frames(2);
	EXPECT_EQ(0, s.an.slot(0).scriptPos);
	s.sound.pcm.deviceStatus = 2;
	s.frames(1);
	EXPECT_EQ(2, s.shownFrame());
}

TEST(VeltrinkAnimator, RefusedDrawProgramIsNotRetried) {
	Anim t;
	t.mod.put(0, bytesOf({0x02}));
	for (int i = 0; i < Animator_SCD::kDrawCommands; i++)
		EXPECT_TRUE(t.an.enqueueDrawCommands(t.mod.at(0)));
	t.start({{0x8A, 0, 0, 0x10}, {2, 0, 0x7F, 0xFF}});
	t.frames(1);
	EXPECT_EQ(0, t.an.slot(0).scriptPos);
	EXPECT_EQ(-1, t.shownFrame());
	t.frames(1);
	EXPECT_EQ(1, t.an.slot(0).scriptPos);
	EXPECT_EQ(2, t.shownFrame());
	t.an.clearDrawCommands();
	EXPECT_EQ(0, t.an.pendingDrawCommands());
}

TEST(VeltrinkAnimator, BreakHidesAndAudioSyncWaits) {
	Anim t;
	t.start({{0, 0, 0, 1}, {0x97, 0, 0, 2}, {0x99, 0x00, 0x01, 0x00}, {1, 0, 0, 1}, {2, 0, 0x7F, 0xFF}});
	t.frames(1);
	EXPECT_EQ(0, t.an.slot(0).status & 2);
	t.frames(2);
	EXPECT_EQ(2, t.an.slot(0).status & 2); // hidden through the break's delay
	t.frames(1);
	// The sync entry ran and the run went on to the frame after it; the wait starts at the next run.
	EXPECT_EQ(0, t.an.slot(0).status & 2);
	EXPECT_EQ(4, t.an.slot(0).status & 4);
	EXPECT_EQ(3, t.an.slot(0).scriptPos);
	t.frames(3);
	EXPECT_EQ(3, t.an.slot(0).scriptPos); // waits for CD time 0x00010000
	EXPECT_EQ(1, t.shownFrame());
	t.vm.cdaTime = 0x0000FFFF;
	t.frames(1);
	EXPECT_EQ(3, t.an.slot(0).scriptPos);
	t.vm.cdaTime = 0x00010000;
	t.frames(1);
	EXPECT_EQ(4, t.an.slot(0).scriptPos);
	EXPECT_EQ(2, t.shownFrame());
	EXPECT_EQ(0, t.an.slot(0).status & 4);
}

TEST(VeltrinkAnimator, DroppedFramesCatchUpOnlyWhereAllowed) {
	Anim t;
	// Each run passes the loop entry once, so the loop count counts the runs.
	t.mod.script(kScript, {{0xAC, 0, 0, 0}, {0, 0, 0, 1}, {0x82, 100, 0, 1}});
	t.mod.script(kScript2, {{0, 0, 0, 1}, {0x82, 100, 0, 0}});
	const uint16 n = t.mod.records(kList, {{0, 0, 0, 0, kTable, kScript}, {1, 0, 0, 0, kTable, kScript2}});
	t.an.initAnimations(t.mod.at(kList), n, true);
	t.frames(1);
	t.vm.droppedFrames = 3;
	t.frames(1);
	EXPECT_EQ(4, t.an.slot(0).loopCount);
	EXPECT_EQ(1, t.an.slot(1).loopCount);

	// With the pause mask set, slots allowed to drop frames stand still, the others run.
	t.vm.droppedFrames = 0;
	t.state.setVar(10, 1);
	t.frames(1);
	EXPECT_EQ(4, t.an.slot(0).loopCount);
	EXPECT_EQ(2, t.an.slot(1).loopCount);
}

TEST(VeltrinkAnimator, Parameters) {
	Anim t;
	t.an.setAnimParameter(3, 3, -2);
	t.an.setAnimParameter(3, 4, 7);
	t.an.setAnimParameter(3, 11, 0x12345678);
	t.an.setAnimParameter(3, 17, 0xFFFF);
	t.an.setAnimParameter(3, 19, 9);
	t.an.setAnimParameter(3, 12, 0x1FF);
	EXPECT_EQ(-2 * 65536, t.an.slot(3).posX);
	EXPECT_EQ(0x12345678, t.an.getAnimParameter(3, 11));
	EXPECT_EQ(-1, t.an.getAnimParameter(3, 17));
	EXPECT_EQ(1, t.an.getAnimParameter(3, 19));
	EXPECT_EQ(0xFF, t.an.getAnimParameter(3, 12));
	// Speeds set this way do not change the motion.
	t.an.setAnimParameter(3, 0, 1);
	t.an.setAnimParameter(3, 5, 4);
	t.frames(1);
	EXPECT_EQ(-2, t.an.getAnimParameter(3, 3));
	// x = -1.5 reads as -2.
	t.an.setAnimParameter(4, 3, -1);
	t.an.setAnimGroupParameter(4, 0, 0);
	const_cast<AnimObject &>(t.an.slot(4)).posX = -0x18000;
	EXPECT_EQ(-2, t.an.getAnimParameter(4, 3));
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.setAnimParameter(3, 26, 0); }, "setAnimParameter(): Unknown parameter 26"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.getAnimParameter(3, 26); }, "getAnimParameter(): Unknown parameter 26"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.setAnimParameter(64, 0, 0); }, "animObjId < 64"));
}

TEST(VeltrinkAnimator, ClearAnimationsKeepsSlotZeroAndProtectedSlots) {
	Anim t;
	for (uint8 s : {0, 1, 2})
		t.an.setAnimParameter(s, 0, 1);
	t.an.setAnimParameter(2, 24, 1);
	t.an.clearAnimations(1);
	EXPECT_EQ(1, t.an.slot(0).active);
	EXPECT_EQ(0, t.an.slot(1).active);
	EXPECT_EQ(1, t.an.slot(2).active);
	t.an.clearAnimations(0);
	for (uint8 s : {0, 1, 2})
		EXPECT_EQ(0, t.an.slot(s).active);
}

TEST(VeltrinkAnimator, CopySpecAndScriptBytes) {
	Anim t;
	t.start({{0xA7, 0x82, 0, 0}, {1, 0, 0, 9}}, 2);
	EXPECT_EQ(0x82, t.an.getAnimScriptByte(2, 1));
	EXPECT_EQ(0, t.an.getAnimScriptByte(3, 1));
	t.an.setAnimParameter(3, 3, 40);
	t.an.animCopySpec(2, 3);
	EXPECT_EQ(0x82, t.an.slot(3).paletteByte);
	EXPECT_EQ(0x82, t.an.getAnimScriptByte(3, 1));
	EXPECT_EQ(1, t.shownFrame(3));
	EXPECT_EQ(40, t.an.getAnimParameter(3, 3));
	EXPECT_EQ(0, t.an.slot(3).active);
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.animCopySpec(2, 64); }, "srcAnimObjId < 64 && dstAnimObjId < 64"));
}

TEST(VeltrinkAnimator, JumpLoopWithoutFrameEndsTheRun) {
	// Entry 1 jumps back to entry 0, which goes on to entry 1: no frame ever ends the run.
	Anim t;
	t.start({{0x8B, 0, 0, 0}, {0x81, 0, 0, 0}});
	t.frames(2);
	EXPECT_EQ(1, t.an.slot(0).active);
	EXPECT_EQ(10 + 0, t.an.getAnimParameter(0, 3));
}

// An opcode past the table, a slot past the 64 or a transition the transitions lack that an
// entry names stops the engine naming the script's file.
TEST(VeltrinkAnimator, BadOpcodesStop) {
	struct Case {
		AnimEntry entry;
		const char *message;
	};
	const Case cases[] = {
		{{0xB0, 0, 0, 0}, "DATA_C2.BIN: Animator_SCD::runAnimScript(): opcode < _animProcs.size() fails for 48"},
		{{0x94, 64, 0, 0}, "DATA_C2.BIN: Animator_SCD: *data < 64 fails for 64"},
		{{0x95, 64, 0, 0}, "DATA_C2.BIN: Animator_SCD: *data < 64 fails for 64"},
		{{0x96, 200, 0, 0}, "DATA_C2.BIN: Animator_SCD: *data < 64 fails for 200"},
		{{0xA8, 30, 0, 0}, "DATA_C2.BIN: Animator_SCD::anim_transition(): Invalid transition 30"},
		{{0xA8, 251, 0, 0}, "DATA_C2.BIN: Animator_SCD::anim_transition(): Invalid transition 251"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Anim t;
		t.mod.setFileName("DATA_C2.BIN");
		t.start({c.entry});
		EXPECT_TRUE(Testing::expectFatalError([&]() { t.frames(1); }, c.message));
	}
}

TEST(VeltrinkAnimator, CatchingUpDoesNotMultiplyARunawayLoop) {
	// A slot allowed to drop frames loops for ever, sending a sound at each turn of three
	// entries: however many frames were dropped, one frame runs no more entries of it than one
	// run may, and warns.
	for (uint16 dropped : { 0, 3, 600, 0xFFFF }) {
		SCOPED_TRACE(dropped);
		Anim t;
		t.start({ { 0xAC, 0, 0, 0 }, { 0x9D, 5, 0, 0 }, { 0x81, 0, 0, 0 } });
		t.vm.droppedFrames = dropped;
		Testing::WarningLog log("Animator_SCD::runAnimScript()");
		t.frames(1);
		EXPECT_GE(t.log.size(), 300u);
		EXPECT_LE(t.log.size(), 342u); // 1,024 entries
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(Common::String("Animator_SCD::runAnimScript(): slot 0 runs 1024 entries without a frame"), log.messages[0]);
	}
}

} // End of anonymous namespace
