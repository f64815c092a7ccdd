// The small records that the room runtime passes between its components.

#include <gtest/gtest.h>

#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;

namespace {

// The error of a default result is kUnknownError, not kNoError, so the code alone says nothing
// until leavesRoom has been checked.
TEST(RoomRuntimeRecords, InputResultGoesOnUnlessItLeaves) {
	const InputResult goOn;
	EXPECT_FALSE(goOn.leavesRoom);
	EXPECT_EQ(Common::kUnknownError, goOn.error.getCode());

	// kUnknownError is in the list because a default result holds it too: leaving with that code
	// differs from going on by leavesRoom alone.
	const struct {
		Common::ErrorCode code;
	} cases[] = { { Common::kNoError }, { Common::kReadingFailed }, { Common::kUnknownError } };
	for (const auto &c : cases) {
		const InputResult leave = InputResult::leaveRoom(Common::Error(c.code));
		EXPECT_TRUE(leave.leavesRoom) << c.code;
		EXPECT_EQ(c.code, leave.error.getCode()) << c.code;
		const InputResult copy(leave);
		EXPECT_TRUE(copy.leavesRoom) << c.code;
		EXPECT_EQ(c.code, copy.error.getCode()) << c.code;
	}
}

TEST(RoomRuntimeRecords, ClearingHeldActionsKeepsTheTicks) {
	InputState input;
	// Pointers to the flags let one loop set them and another check them. A held flag added to
	// InputState is tested only once it is listed here too.
	bool *held[] = { &input.moveLeftHeld, &input.moveRightHeld, &input.moveUpHeld, &input.moveDownHeld,
	                 &input.attackModifierHeld, &input.evadeModifierHeld, &input.speedUpHeld, &input.highAttackHeld,
	                 &input.mediumAttackHeld, &input.lowAttackHeld, &input.duckHeld, &input.jumpHeld };
	for (bool *b : held) {
		EXPECT_FALSE(*b);
		*b = true;
	}
	// The ticks get values other than zero, so a clearHeldActions() that reset the whole struct
	// would fail the checks below.
	input.lastLeftButtonUpTick = 1234;
	input.nextKeyboardAttackTick = 77;
	input.clearHeldActions();
	for (bool *b : held)
		EXPECT_FALSE(*b);
	EXPECT_EQ(1234u, input.lastLeftButtonUpTick);
	EXPECT_EQ(77, input.nextKeyboardAttackTick);
}

TEST(RoomRuntimeRecords, PendingTransitionAndPresentationStartCleared) {
	RoomPendingTransition pending;
	EXPECT_TRUE(pending.target.empty());
	EXPECT_FALSE(pending.targetIsRoomName);
	EXPECT_FALSE(pending.restoreSavedRoomState);
	EXPECT_FALSE(pending.savedRoomState.valid);
	EXPECT_EQ(-1, pending.savedRoomState.facing);

	// Each field checked after clear() is first moved off its default, so the checks cannot pass
	// on values left from construction. Facing must return to -1, while x returns to 0.
	pending.target = kExitCloseupPendingRoomChange;
	pending.restoreSavedRoomState = true;
	pending.savedRoomState.valid = true;
	pending.savedRoomState.roomName = "START";
	pending.savedRoomState.x = 5;
	pending.savedRoomState.facing = 2;
	pending.clear();
	EXPECT_TRUE(pending.target.empty());
	EXPECT_FALSE(pending.restoreSavedRoomState);
	EXPECT_FALSE(pending.savedRoomState.valid);
	EXPECT_TRUE(pending.savedRoomState.roomName.empty());
	EXPECT_EQ(0, pending.savedRoomState.x);
	EXPECT_EQ(-1, pending.savedRoomState.facing);

	const RoomPresentationState presentation;
	EXPECT_TRUE(presentation.inspectText.displayText.empty());
	EXPECT_TRUE(presentation.promptLine.empty());
	EXPECT_FALSE(presentation.inspectTextActive);
	EXPECT_EQ(0u, presentation.statusTextExpiryTick);
}

// The guard raises the script's depth when built and lowers it when its scope ends. A count,
// unlike a flag, keeps the outer deferral in force when the inner guard goes: 0, 1, 2, 1, 0.
TEST(RoomRuntimeRecords, DeferralGuardNestsAndToleratesNoScript) {
	Script script;
	EXPECT_EQ(0, script.deferredLiveNpcDeathDepth);
	{
		ScopedDeferredLiveNpcDeathTransitions outer(&script);
		EXPECT_EQ(1, script.deferredLiveNpcDeathDepth);
		{
			ScopedDeferredLiveNpcDeathTransitions inner(&script);
			EXPECT_EQ(2, script.deferredLiveNpcDeathDepth);
		}
		EXPECT_EQ(1, script.deferredLiveNpcDeathDepth);
	}
	EXPECT_EQ(0, script.deferredLiveNpcDeathDepth);
	// Popping at depth 0 stays at 0; a guard over no script does nothing.
	script.popDeferredLiveNpcDeathTransitions();
	// At -1 the next guard would only bring the depth back to 0, the same value as with no guard
	// at all.
	EXPECT_EQ(0, script.deferredLiveNpcDeathDepth);
	{ ScopedDeferredLiveNpcDeathTransitions none(nullptr); }
	EXPECT_EQ(0, script.deferredLiveNpcDeathDepth);
}

} // namespace
