#include <gtest/gtest.h>

#include "testing/testing.h"

#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"

using namespace Quorvaine;

namespace {

// Band rows 200..400 for depths 0 (near, bottom row) to 100 (far, top row).
RoomSetupState bandRoom() {
	RoomSetupState setup;
	setup.roomName = "HALL";
	setup.walkBandTopY = 200;
	setup.walkBandBottomY = 400;
	setup.nearDepth = 0;
	setup.farDepth = 100;
	setup.spawnX = 320;
	setup.spawnY = 333;
	setup.spawnZ = 42;
	return setup;
}

TEST(RoomDepth, ScreenRowsAndDepthsMapBothWays) {
	RoomSetupState noBand = bandRoom();
	noBand.walkBandTopY = -1;
	RoomSetupState flat = bandRoom();
	flat.farDepth = flat.nearDepth = 10;
	flat.spawnY = 150; // above the band: clamped to its top
	RoomSetupState reversed = bandRoom();
	reversed.walkBandBottomY = 199; // bottom above top: no band either

	struct RowCase {
		const RoomSetupState *setup;
		int y;
		float depth;
	};
	const RoomSetupState band = bandRoom();
	const RowCase rows[] = {
		{ &band, 300, 50.0f }, { &band, 199, 100.0f }, { &band, 200, 100.0f }, { &band, 250, 75.0f },
		{ &band, 399, 1.0f },  // 100 * 199 / 200 truncates to 99
		{ &band, 201, 100.0f }, // 100 * 1 / 200 truncates to 0
		{ &band, 400, 0.0f }, { &band, 480, 0.0f },
		{ &noBand, 300, 42.0f }, { &reversed, 10, 42.0f },
	};
	for (const RowCase &c : rows)
		EXPECT_FLOAT_EQ(PlayerMovement::mapRoomScreenYToDepth(*c.setup, c.y), c.depth) << "row " << c.y;

	struct DepthCase {
		const RoomSetupState *setup;
		float z;
		int y;
	};
	const DepthCase depths[] = {
		{ &band, 25.0f, 350 }, { &band, 50.0f, 300 }, { &band, 100.0f, 200 }, { &band, 0.0f, 400 },
		{ &band, -10.0f, 400 }, { &band, 150.0f, 200 },
		{ &band, 12.5f, 375 },
		{ &band, 0.25f, 400 },  // t = 199.5 rounds away from zero to 200
		{ &band, 99.8f, 200 },  // t = 0.4 rounds to 0
		{ &noBand, 70.0f, 333 }, { &flat, 70.0f, 200 },
	};
	for (const DepthCase &c : depths)
		EXPECT_EQ(PlayerMovement::mapRoomDepthToScreenY(*c.setup, c.z), c.y) << "depth " << c.z;

	// The clamps are the identity without a band.
	EXPECT_EQ(PlayerMovement::clampRoomMovementY(band, 150), 200);
	EXPECT_EQ(PlayerMovement::clampRoomMovementY(noBand, 150), 150);
	EXPECT_FLOAT_EQ(PlayerMovement::clampRoomDepth(band, -3.0f), 0.0f);
	EXPECT_FLOAT_EQ(PlayerMovement::clampRoomDepth(noBand, -3.0f), -3.0f);
	EXPECT_FALSE(Player::supportsMovementBand(noBand));
	EXPECT_FALSE(Player::supportsMovementBand(reversed));
	EXPECT_TRUE(Player::supportsMovementBand(flat));
}

TEST(RoomDepth, ScaleAndStepSizes) {
	struct Case {
		float slope;
		int fullScaleDepth;
		float depthStep;
		float z;
		float scale;
		int horizontalStep;
		float depthStepOut;
	};
	const Case cases[] = {
		{ 0.0f, 0, 1.0f, 500.0f, 1.0f, 8, 1.0f },   // no slope: full scale everywhere
		{ 0.01f, 0, 2.5f, 50.0f, 0.5f, 4, 2.5f },
		{ 0.01f, 0, 0.0f, 150.0f, 1.0f, 8, 1.0f },  // -0.5 is replaced by 1.0; no depth step: 1.0
		{ 0.01f, 0, -2.0f, 90.0f, 0.1f, 1, 1.0f },  // 8 * 0.1 truncates to 0 and is raised to 1
		{ 0.01f, 20, 1.0f, 0.0f, 1.2f, 9, 1.0f },   // nearer than full scale grows
		{ 0.01f, 0, 1.0f, 62.5f, 0.375f, 3, 1.0f },
		{ 0.005f, 0, 1.0f, -1000000.0f, 4.0f, 32, 1.0f }, // far off the room: held at four times
		{ -1.0e30f, 0, 1.0f, 1.0e10f, 4.0f, 32, 1.0f },
	};
	for (const Case &c : cases) {
		RoomSetupState setup = bandRoom();
		setup.depthScaleSlope = c.slope;
		setup.fullScaleDepth = c.fullScaleDepth;
		setup.depthStep = c.depthStep;
		EXPECT_NEAR(Player::computeDepthScale(setup, c.z), c.scale, 1e-5) << "z " << c.z;
		EXPECT_EQ(PlayerMovement::computeRoomPlayerHorizontalStep(setup, c.z), c.horizontalStep) << "z " << c.z;
		EXPECT_FLOAT_EQ(PlayerMovement::computeRoomPlayerDepthStep(setup), c.depthStepOut) << "z " << c.z;
	}
}

TEST(RoomDepth, FacingsOfStepsAndTheirFrames) {
	struct StepCase {
		int stepX, stepY, current, facing;
	};
	const StepCase steps[] = {
		{ -1, 0, 2, 1 }, { 1, 0, 1, 2 }, { 0, -1, 0, 3 }, { 0, 1, 3, 0 },
		{ -1, 1, 3, 1 }, { 1, -1, 0, 2 }, // horizontal wins
		{ 0, 0, 3, 3 }, { 0, 0, -1, 0 },
	};
	for (const StepCase &c : steps)
		EXPECT_EQ(PlayerMovement::resolveFacingFromMoveDirection(c.stepX, c.stepY, c.current), c.facing)
			<< c.stepX << "," << c.stepY << " from " << c.current;

	struct FrameCase {
		int facing, first, last, standing, standingAlone;
	};
	const FrameCase frames[] = {
		{ 0, 0, 9, 59, 59 }, { 1, 15, 24, 14, 14 }, { 2, 45, 54, 44, 44 }, { 3, 30, 39, 40, 40 },
		{ -1, 0, 9, 59, 14 }, { 7, 0, 9, 59, 14 }, // the two lookups disagree outside 0..3
	};
	for (const FrameCase &c : frames) {
		const PlayerMovement::PlayerAnimationRange r = PlayerMovement::resolvePlayerAnimationRange(c.facing);
		EXPECT_EQ(r.firstFrame, c.first) << c.facing;
		EXPECT_EQ(r.lastFrame, c.last) << c.facing;
		EXPECT_EQ(r.standingFrame, c.standing) << c.facing;
		EXPECT_EQ(Player::resolveFacingFrame(c.facing), c.standingAlone) << c.facing;
	}
}

TEST(RoomDepth, StepsOfAStillPlayerFollowTheActorRate) {
	Testing::TestHost host;
	host.advanceTime(1000);
	RoomPlayerState state;
	// 100 / 17 = 5 ticks between steps; the clock moves in steps of about 5.5 ticks.
	EXPECT_TRUE(PlayerMovement::consumePlayerMovementTick(state));
	const uint32 first = state.nextMoveTick;
	EXPECT_EQ(first, Player::getRuntimeClockTicks() + 5);
	EXPECT_FALSE(PlayerMovement::consumePlayerMovementTick(state));
	EXPECT_EQ(state.nextMoveTick, first);
	host.advanceTime(55);
	EXPECT_TRUE(PlayerMovement::consumePlayerMovementTick(state));
	EXPECT_EQ(state.nextMoveTick, Player::getRuntimeClockTicks() + 5);

	// Without a rate every call may step.
	state.actorRate = 0;
	EXPECT_TRUE(PlayerMovement::consumePlayerMovementTick(state));
	EXPECT_TRUE(PlayerMovement::consumePlayerMovementTick(state));
	EXPECT_EQ(state.nextMoveTick, 0u);
}

} // End of anonymous namespace
