#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/action_writer.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

enum { kPalette = 2000, kPicture = 2001, kAreas = 2002, kMask = 2003, kText = 2004, kActions = 2005 };
const int kDoorAction = 150;

// The fixture room: two walk areas split at x 160 below row 40, and a door (object 1) on the
// right whose walk point is (250, 120), where the hero turns left (walk mode 1).
ActionDataWriter doorRoomActions() {
	ActionDataWriter w(2);
	w.corners(1, 2, { 158, 60 }, { 158, 100 }, { 158, 130 }).corners(2, 1, { 161, 60 }, { 161, 100 }, { 161, 130 });
	w.route(1, 2, { 2 }).route(2, 1, { 1 });
	w.object(1, { 250, 120 }, 4, 1).verb(1, 1, kDoorAction, 1);
	return w;
}

VoskFixture doorRoomFixture() {
	Bytes mask(kRoomSize);
	for (int y = 0; y < kRoomHeight; y++)
		for (int x = 0; x < kScreenWidth; x++)
			mask[y * 320 + x] = y < 40 ? 0 : (x < 160 ? 1 : 2);
	for (int y = 50; y < 70; y++)
		for (int x = 240; x < 280; x++)
			mask[y * 320 + x] = 3;
	RoomScales scales;
	memset(scales.rows, 50, sizeof(scales.rows));
	VoskFixture f;
	f.startupResources(4)
	    .resource(kPalette, Bytes(768, 20))
	    .resource(kPicture, Bytes(kRoomSize, 9))
	    .resource(kAreas, areaResource({ { 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0 }, { 2, 1, 0, 0, 0 } }))
	    .resource(kMask, maskResource(mask.data()))
	    .resource(kText, roomTextResource(scales, roomTexts({ "", " door" }), roomTexts({})))
	    .resource(kActions, doorRoomActions().bytes());
	return f;
}

void setUpDoorRoom(FixtureEngine &e) {
	e.loadRoomData(kPalette, kPicture, kAreas, kMask, kText);
	memcpy(e._roomDataOffsets, doorRoomActions().offsets(), sizeof(e._roomDataOffsets));
	e.loadActionData(kActions);
	e._gameState.enableLight = 1;
	e._walkData[0].setPos(60, 100, 2, 0);
	e._walkData[0].setDefaultScale();
	e._walkDataLastIndex = 1;
	e._walkDataCurrentIndex = 1;
	e.copyLayerToScreen(e._roomImageSurface);
}

TEST(VoskRoomLoop, AClickWalksTheHeroThroughThePassageAndRunsTheAction) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), doorRoomFixture());
	FixtureEngine &e = rig.engine();
	e.setUpRoom = setUpDoorRoom;
	e.endAction = kDoorAction;
	rig.host().events().addMove(9000, 260, 60);
	rig.host().events().addClick(9100, 260, 60);
	ASSERT_EQ(rig.run(20000).getCode(), Common::kNoError);
	EXPECT_EQ(e.partActions, Common::Array<int>({ kDoorAction }));
	EXPECT_EQ(e._currentPart, 255);
	const WalkData &at = e._walkData[e._walkDataLastIndex - 1];
	EXPECT_EQ(at.x, 250);
	EXPECT_EQ(at.y, 120);
	EXPECT_EQ(at.facing, 4); // the door's facing
	EXPECT_EQ(at.frame, 0);
	bool corner = false;
	for (int i = 1; i < e._walkDataLastIndex; i++)
		corner |= e._walkData[i].x == 158;
	EXPECT_TRUE(corner);
	// The walk took its steps on the game clock: two ticks of 27 ms per record.
	EXPECT_GE(rig.host().millis(), 9100u + 2 * 27 * (e._walkDataLastIndex - 2));
}

TEST(VoskRoomLoop, VerbPanelCells) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), VoskFixture().startupResources(4));
	FixtureEngine &e = rig.engine();
	struct Case {
		int x, verb;
	};
	const Case cases[] = { { 0, 2 }, { 43, 2 }, { 44, 0 }, { 45, 0 }, { 46, 3 }, { 319, 8 } };
	for (const Case &c : cases)
		EXPECT_EQ(e.getVerbUnderCursor(c.x), c.verb) << c.x;
}

TEST(VoskRoomLoop, InventoryActionCodes) {
	struct Case {
		int object, verb, code;
	};
	const Case cases[] = {
		{ 1, 3, 8 },  { 36, 3, 8 }, { 1, 4, 22 }, { 12, 4, 33 }, { 13, 4, 36 }, { 18, 4, 42 }, { 36, 4, 69 },
		{ 3, 5, 106 }, { 4, 5, 1 }, { 9, 8, 1 },  { 1, 6, 9 },   { 13, 6, 61 }, { 22, 6, 46 }, { 2, 6, 0 },
		{ 6, 7, 12 }, { 18, 2, 41 }, { 17, 2, 0 }, { 0, 3, 0 },  { 1, 1, 0 },  { 1, 9, 0 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(VoskEngine::inventoryActionCode(c.object, c.verb), c.code) << c.object << "/" << c.verb;
}

// While a verb is picked with the right button held, a move left or right turns the pick and
// the pointer is put back on the pick point; the move that putting back reports ends there.
TEST(VoskRoomLoop, AMoveWhileAVerbIsPickedIsHeardOnce) {
	StartedRig r;
	FixtureEngine &e = r.e();
	e._verbPickActive = true;
	e._verbPickMouseX = 160;
	e._verbPickMouseY = 100;
	r.rig.host().events().addMove(0, 170, 100);
	e.pumpEvents();
	EXPECT_EQ(e._input.verbPickDown, 1);
	EXPECT_EQ(r.rig.host().system().mousePos(), Common::Point(160, 100));
	e._input.verbPickDown = 0;
	e.pumpEvents();
	EXPECT_EQ(e._input.verbPickDown, 0);
	EXPECT_EQ(e._input.verbPickUp, 0);
}

} // End of anonymous namespace
