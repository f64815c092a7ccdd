// Animation slot and frame opcodes: positions of object slots and background animations,
// special animations and their trigger directions, HUD button steps and animation-step waits.

#include <gtest/gtest.h>

#include "common/endian.h"
#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "tovan/animation.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using Tovan::ByteArray;
using Tovan::GameObject;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// A blob showing frames 1, 2, 3 in turn (sequence 11, 12, 13).
ByteArray threeFrameBlob(uint16 w = 2, uint16 h = 2) {
	// Each frame is filled with its own number, so a pixel checked later tells which step was
	// shown. The blob starts at position 1, the value the tables expect after a refused opcode.
	TovanFixtures::Bytes b = TovanFixtures::makeBlob({ 11, 12, 13 },
	                                                 { TovanFixtures::solidFrame(w, h, 1), TovanFixtures::solidFrame(w, h, 2),
	                                                   TovanFixtures::solidFrame(w, h, 3) });
	ByteArray out;
	for (byte v : b)
		out.push_back(v);
	return out;
}

// The current step is a little-endian word at byte 2 of the blob, so the opcodes change it inside
// the animation's own bytes.
uint16 position(const ByteArray &blob) {
	return READ_LE_UINT16(blob.data() + 2);
}

// Running a second script on the same world starts with the error code cleared: in
// ButtonStepsAndVariants an accepted case after error 49 reads 0.
void runScene(ScriptWorld &w, const ScriptWriter &s) {
	w.setSceneScript(s.bytes());
	w.se().run(false);
}

TEST(ScriptAnimation, PlayAnimationSetsTheSlotPosition) {
	// Slots count from 1, so slot 3 is blobs[2], the one filled here. Slots 0 and 22 are out of
	// range and slot 4 holds nothing; all three give 16. Frames 5 and 0x8000 give 18 and leave the
	// position alone.
	const struct {
		uint16 slot;
		uint16 frame;
		bool shortBlob;
		uint16 error;
		uint16 position;
	} cases[] = {
		{ 3, 2, false, 0, 2 }, { 3, 4, false, 0, 1 }, // the sequence length is accepted; the jump past the end restarts
		 { 3, 5, false, 18, 1 }, { 3, 0x8000, false, 18, 1 },
		{ 0, 1, false, 16, 1 }, { 22, 1, false, 16, 1 }, { 4, 1, false, 16, 1 }, { 3, 1, true, 8, 1 },
	};
	for (const auto &c : cases) {
		ScriptWorld w(1);
		GameObject *o = w.addObject(2, 1, Common::Point(0, 0));
		o->blobs[2] = c.shortBlob ? ByteArray(12, 0) : threeFrameBlob();
		// Byte 2 is the low byte of the position. Setting it to 1 gives the short blob the same
		// start as the full one, so an expected 1 means untouched for both.
		if (c.shortBlob)
			o->blobs[2][2] = 1;
		ScriptWriter s(false);
		s.emit(0x1E, s.ops().object(2).lit(c.slot).lit(c.frame));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "slot " << c.slot << " frame " << c.frame;
		EXPECT_EQ(c.position, position(o->blobs[2])) << "slot " << c.slot << " frame " << c.frame;
	}
}

TEST(ScriptAnimation, ChangeAnimationAcceptsTheFrameCountAndWritesThePosition) {
	// Unlike opcode 0x1E, this one stores 4 as it is instead of restarting at 1, and it takes 0
	// too. Frame 5 gives error 9 and leaves position 1.
	const struct {
		uint16 frame;
		uint16 error;
		uint16 position;
	} cases[] = { { 4, 0, 4 }, { 5, 9, 1 }, { 0, 0, 0 } };
	for (const auto &c : cases) {
		ScriptWorld w(1);
		w.engine()._backgroundAnimationBlobs.resize(1);
		w.engine()._backgroundAnimationBlobs[0].blob = threeFrameBlob();
		ScriptWriter s(false);
		// The operand is 4096 plus a number counted from 1, so 4097 names
		// _backgroundAnimationBlobs[0].
		s.emit(0x0E, s.ops().lit(4097).lit(c.frame));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "frame " << c.frame;
		EXPECT_EQ(c.position, position(w.engine()._backgroundAnimationBlobs[0].blob)) << "frame " << c.frame;
	}
	ScriptWorld w(1);
	ScriptWriter s(false);
	s.emit(0x0E, s.ops().lit(4097).lit(1));
	runScene(w, s);
	EXPECT_EQ(8, w.se()._errorCode);
}

TEST(ScriptAnimation, SpecialAnimationDirectionsAndStop) {
	{
		// Second generation: a direction held by another special slot moves.
		ScriptWorld w(2);
		GameObject *o = w.addObject(2, 1, Common::Point(0, 0));
		ScriptWriter s(true);
		// Both instructions ask for direction 12. Slot 1 gets it first, then slot 3 takes it over
		// and slot 1 falls back to 0.
		s.emit(0x27, s.ops().object(2).lit(1).lit(12));
		s.emit(0x27, s.ops().object(2).lit(3).lit(12));
		runScene(w, s);
		EXPECT_EQ(0, w.se()._errorCode);
		EXPECT_EQ(0, o->specialAnimDirections[0]);
		EXPECT_EQ(12, o->specialAnimDirections[2]);
		ScriptWriter bad(true);
		bad.emit(0x27, bad.ops().object(2).lit(6).lit(12));
		runScene(w, bad);
		EXPECT_EQ(46, w.se()._errorCode);
	}
	{
		// First generation: stopping on an object with only 20 slots still drops the overload.
		ScriptWorld w(1);
		GameObject *o = w.addObject(2, 1, Common::Point(0, 0));
		// With 20 entries the opcode must still reach the overload, and it must not grow the
		// array, as the size check below shows.
		o->blobs.resize(20);
		o->overloadBlob = threeFrameBlob();
		o->overloadAnimTriggerDirection = 11;
		ScriptWriter s(false);
		s.emit(0x28, s.ops().object(2));
		runScene(w, s);
		EXPECT_EQ(0, w.se()._errorCode);
		EXPECT_TRUE(o->overloadBlob.empty());
		EXPECT_EQ(0x7FFF, o->overloadAnimTriggerDirection);
		EXPECT_EQ(20u, o->blobs.size());
	}
}

TEST(ScriptAnimation, ObjectAnimationStepWaitBlocksAndResumes) {
	ScriptWorld w(2);
	GameObject *o = w.addObject(2, 1, Common::Point(0, 0));
	o->blobs[4] = threeFrameBlob();
	ScriptWriter s(true);
	s.emit(0x56, s.ops().object(2).lit(39).lit(2)); // bad slot: error, no wait
	runScene(w, s);
	EXPECT_EQ(16, w.se()._errorCode);
	EXPECT_FALSE(w.se()._objAnimWait);
	EXPECT_FALSE(w.se().isExecuting());

	ScriptWriter t(true);
	t.emit(0x56, t.ops().object(2).lit(5).lit(3));
	// This write stands behind the wait, so variable 300 tells whether the script got past it.
	t.setVar(300, 1);
	runScene(w, t);
	ASSERT_TRUE(w.se()._objAnimWait);
	EXPECT_EQ(2, w.se()._objAnimWaitObject);
	EXPECT_EQ(5, w.se()._objAnimWaitAnim);
	EXPECT_EQ(3, w.se()._objAnimWaitStep);
	w.se().run(false); // the guard holds the pass
	EXPECT_EQ(0u, w.se().getVariableValue(300));
	w.se()._objAnimWait = false; // what the view's tick does once the step is reached
	// The pass goes on after the wait instruction. If 0x56 were executed again, the flag would be
	// set again and variable 300 would stay 0.
	w.se().run(false);
	EXPECT_EQ(1u, w.se().getVariableValue(300));
}

TEST(ScriptAnimation, ButtonStepsAndVariants) {
	ScriptWorld w(2);
	Tovan::TovanEngine &e = w.engine();
	e._hudPanelHeight = 280;
	e._hudMegapicHeight = 8;
	e._hudButtons.resize(2);
	e._hudButtons[0].blob = threeFrameBlob(4, 3);
	e._hudButtons[1].blob = threeFrameBlob(641, 10);
	// Buttons are 8192 plus a number from 1. With two buttons, 3 and 0 give 43; button 2 exists,
	// but its 641 by 10 frame is refused with 44. The refused cases run last, so the checks below
	// also show that they leave button 1 as it was.
	const struct {
		uint16 button, step;
		uint16 error;
	} cases[] = { { 1, 2, 0 }, { 2, 1, 44 }, { 3, 1, 43 }, { 0, 1, 43 } };
	for (const auto &c : cases) {
		ScriptWriter s(true);
		s.emit(0x53, s.ops().lit(8192 + c.button).lit(c.step));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "button " << c.button;
	}
	EXPECT_EQ(2, e._hudButtons[0].step);
	EXPECT_EQ(4, e._hudButtons[0].width);
	ASSERT_EQ(12u, e._hudButtons[0].pixels.size());
	EXPECT_EQ(2, e._hudButtons[0].pixels[0]); // frame 2's colour
	EXPECT_EQ(1, position(e._hudButtons[0].blob)); // the button's own blob keeps its position

	e._backgroundAnimationBlobs.resize(1);
	Tovan::BackgroundAnimationBlob &anim = e._backgroundAnimationBlobs[0];
	anim.blob = threeFrameBlob();
	anim.variants[1] = threeFrameBlob();
	// The cases share one animation and depend on their order. Variant 2 becomes active, stays so
	// through the two refused requests, and 0x60 then empties it and returns to 0.
	const struct {
		byte opcode;
		uint16 variant;
		uint16 error;
		uint16 active;
	} variants[] = {
		{ 0x5F, 2, 0, 2 }, { 0x5F, 3, 50, 2 }, { 0x5F, 9, 49, 2 }, { 0x60, 2, 0, 0 }, { 0x5F, 0, 0, 0 },
	};
	for (const auto &c : variants) {
		ScriptWriter s(true);
		s.emit(c.opcode, s.ops().lit(4097).lit(c.variant));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "opcode " << (int)c.opcode << " variant " << c.variant;
		EXPECT_EQ(c.active, anim.activeVariant) << "opcode " << (int)c.opcode << " variant " << c.variant;
	}
	EXPECT_TRUE(anim.variants[1].empty());
}

} // namespace

namespace {

// The slot opcodes of the second generation: set and clear check the variant (error 49 outside
// 0..8), set refuses an empty slot (error 50), clear drops the slot and, when it was the shown
// one, falls back to the plain animation.
TEST(ScriptAnimation, SpecialAnimationSlotsSetAndClear) {
	const struct {
		byte opcode;
		uint16 variant;
		uint16 error;
		uint16 activeAfter;
		bool slot2Filled;
	} cases[] = {
		{ 0x5F, 2, 0, 2, true }, { 0x5F, 0, 0, 0, true }, { 0x5F, 3, 50, 1, true }, { 0x5F, 9, 49, 1, true },
		{ 0x60, 2, 0, 1, false }, { 0x60, 1, 0, 0, true }, { 0x60, 9, 49, 1, true },
	};
	for (const auto &c : cases) {
		ScriptWorld w(2);
		w.engine()._backgroundAnimationBlobs.resize(1);
		Tovan::BackgroundAnimationBlob &anim = w.engine()._backgroundAnimationBlobs[0];
		anim.blob = threeFrameBlob();
		anim.variants[0] = threeFrameBlob();
		anim.variants[1] = threeFrameBlob();
		// Starting from variant 1 separates the outcomes: 1 afterwards means the choice was left
		// alone, 0 that it went back to the plain animation.
		anim.activeVariant = 1;
		ScriptWriter s(true);
		s.emit(c.opcode, s.ops().lit(4097).lit(c.variant));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "opcode " << (int)c.opcode << " variant " << c.variant;
		EXPECT_EQ(c.activeAfter, anim.activeVariant) << "opcode " << (int)c.opcode << " variant " << c.variant;
		EXPECT_EQ(c.slot2Filled, !anim.variants[1].empty()) << "opcode " << (int)c.opcode << " variant " << c.variant;
	}
}

} // namespace
