/*
 * Checks the tables of room objects and what the engine does with them: lookup by id, finding the
 * object under a point, counting inventory items per actor, and painting the static objects that
 * stand in front of actors. An object's room number decides where it can be found; 99 stands for
 * the inventory and -2 for nowhere. The fixture fills both tables afresh, and the tests then
 * change single rows and watch the engine's answers.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/room_objects.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Both object tables are loaded in SetUp, so a test may change rows freely: the next one starts
// with new ones.
class FrellingtonRoomObjects : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_backgroundSurface.reset(new QJSurface(320, 150));
		engine->_roomMask.resize(6000);
		engine->_logic.reset(new GameLogic(engine.get()));
		engine->initRoomObjects();
		engine->initStaticRoomObjects();
	}
	// Moves an existing object to a room and gives it a new box, leaving its name, direction and
	// walk position. The id must be in the table (0 to 403), since getRoomObject answers null for
	// others and the result is used unchecked.
	void setBox(int id, int room, int x1, int y1, int x2, int y2) {
		RoomObject *o = engine->getRoomObject(id);
		o->_roomNumber = room;
		o->_x1 = x1;
		o->_y1 = y1;
		o->_x2 = x2;
		o->_y2 = y2;
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonRoomObjects, TheBuiltInTableHoldsNamesRoomsAndTheRowsGivenInFull) {
	struct Case {
		int id;
		const char *name;
		int room;
	};
	const Case cases[] = {
		{ 0, "nq", 100 }, { 6, "return", 100 }, { 13, "Marva", -2 }, { 27, "return", 106 }, { 28, "dollar", 99 },
		{ 38, "drumstick", 99 }, { 75, "$50,000", -2 }, { 77, "cheese pizza", -2 }, { 78, "stairs", 0 },
		{ 172, "hallway", 8 }, { 230, "loading dock", 14 }, { 284, "foyer", 21 }, { 346, "office", -2 }, { 403, "exit", -2 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(engine->getRoomObjectName(c.id), c.name) << c.id;
		EXPECT_EQ(engine->getObjectRoom(c.id), c.room) << c.id;
	}
	const RoomObject *o = engine->getRoomObject(78);
	EXPECT_EQ(o->_x1, 76);
	EXPECT_EQ(o->_y2, 78);
	EXPECT_EQ(o->_direction, 5);
	EXPECT_EQ(o->_walkX, 168);
	EXPECT_EQ(o->_walkY, 92);
	EXPECT_EQ(engine->getObjectDirection(284), 1);
	EXPECT_EQ(engine->getRoomObject(284)->_walkX, 335);
	EXPECT_EQ(engine->getRoomObject(181)->_walkY, -1);
	// 403 is the last id of the table, so 404 is the first to give null. The name lookup also
	// takes an id outside the table without failing.
	EXPECT_EQ(engine->getRoomObject(404), nullptr);
	EXPECT_EQ(engine->getRoomObjectName(-1), "");
	// Static objects: 58 in all, room 13 the largest with 6.
	EXPECT_STREQ(kStaticRoomObjects[22]._name, "table_1");
	// An entry of the map gives the index of a room's first static object and their number. Room
	// 38 starts at 55 with 3, so it owns 55, 56 and 57, the last of the 58.
	EXPECT_EQ(kStaticRoomObjectsMap[13].count, 6);
	EXPECT_EQ(kStaticRoomObjectsMap[38].first, 55);
	EXPECT_EQ(kStaticRoomObjectsMap[38].count, 3);
	EXPECT_EQ(kStaticRoomObjectsMap[39].count, 0);
	EXPECT_EQ(kStaticRoomObjects[57]._baseY, 139);
}

TEST_F(FrellingtonRoomObjects, ThePointFindsTheLowestIdInTheCurrentRoom) {
	engine->_currentRoomNumber = 4;
	// Three boxes overlap at (45, 45), and 136 wins there by its lower id, although its box is set
	// after that of 140.
	setBox(140, 4, 10, 10, 50, 50);
	setBox(136, 4, 40, 40, 80, 80);
	// Covers the whole room, so any point outside the two smaller boxes falls to 141.
	setBox(141, 4, 0, 0, 319, 149);
	// 139, 30 and 28 have lower ids than 140 and cover every point, so they would win at (10, 10)
	// if their rooms were not looked at.
	setBox(139, 5, 0, 0, 319, 149);  // another room
	setBox(30, -2, 0, 0, 319, 149);  // nowhere
	setBox(28, 99, 0, 0, 319, 149);  // inventory
	struct Case {
		int x, y;
		int id;
	};
	// All four edges belong to a box: (80, 80) still hits 136, while (81, 80) falls through to
	// 141.
	const Case cases[] = {
		{ 45, 45, 136 }, { 40, 40, 136 }, { 80, 80, 136 }, { 81, 80, 141 }, { 10, 10, 140 }, { 9, 10, 141 }, { 300, 10, 141 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(engine->findRoomObjectIdAtPoint(c.x, c.y), c.id) << c.x << "," << c.y;
	// None of the boxes set above is in room 7, and -1 means that nothing was found.
	engine->_currentRoomNumber = 7;
	EXPECT_EQ(engine->findRoomObjectIdAtPoint(45, 45), -1);

	// Hovering an object puts it on the verb line.
	engine->_currentRoomNumber = 4;
	engine->_gameState = kStateRoom;
	engine->_verbNumber = 2;
	// Both actors stand far right of the pointer, because the mouse can also hover an actor.
	engine->_bexelX = engine->_fennickX = 300;
	engine->_mouseX = 45;
	engine->_mouseY = 45;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, 136);
}

TEST_F(FrellingtonRoomObjects, InventoryObjectsCountWhatTheCurrentActorHolds) {
	engine->setBexelInventoryItemQuantity(28, 5);
	engine->_currentActorNum = 1;
	struct Step {
		const char *what;
		int actor;
		bool toNowhere; // else to room 99
		int object;
		int bexel, fennick, room;
	};
	// Moving to nowhere takes one item from the current actor, moving to room 99 gives him one.
	// The object itself leaves room 99 only when neither actor holds any: after Bexel's last,
	// Fennick still has one and the room stays 99; after Fennick's last it becomes -2.
	const Step steps[] = {
		{ "Bexel spends one of five", 1, true, 28, 4, 0, 99 },
		{ "and another", 1, true, 28, 3, 0, 99 },
		{ "Fennick is given one", 0, false, 28, 3, 1, 99 },
		{ "Bexel spends his last three", 1, true, 28, 2, 1, 99 },
		{ "...", 1, true, 28, 1, 1, 99 },
		{ "...", 1, true, 28, 0, 1, 99 },
		{ "Fennick's last one: nowhere", 0, true, 28, 0, 0, -2 },
		{ "picked up again", 1, false, 28, 1, 0, 99 },
	};
	for (const Step &s : steps) {
		// The same call changes a different inventory depending on the current actor, so he is set
		// before each step.
		engine->_currentActorNum = s.actor;
		if (s.toNowhere)
			engine->moveObjectToNowhere(s.object);
		else
			engine->moveObjectToRoom(s.object, 99);
		EXPECT_EQ(engine->getBexelInventoryItemQuantity(s.object), s.bexel) << s.what;
		EXPECT_EQ(engine->getFennickInventoryItemQuantity(s.object), s.fennick) << s.what;
		EXPECT_EQ(engine->getObjectRoom(s.object), s.room) << s.what;
	}
	// Other objects only change rooms.
	engine->moveObjectToRoom(13, 103);
	EXPECT_EQ(engine->getObjectRoom(13), 103);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(13), 0);
	engine->moveObjectToNowhere(78);
	EXPECT_EQ(engine->getObjectRoom(78), -2);
	engine->moveObjectToNowhere(500); // not an object: nothing
}

TEST_F(FrellingtonRoomObjects, StaticObjectsArePaintedAndCoverActorsBehindThem) {
	// Room 20: "crate", "robpc", "ssman", all hidden at first.
	Common::Array<GxlMember> pictures;
	pictures.push_back(pcxMember("crate", solidPcx(10, 10, 31)));
	pictures.push_back(pcxMember("robpc", solidPcx(10, 10, 32)));
	pictures.push_back(pcxMember("ssman", solidPcx(10, 10, 33)));
	ASSERT_TRUE(writeRoom(*host, 20, pictures, writeMask(true)));
	// The sprites of static objects are read from the open room archive.
	engine->openRoomLibrary(20);
	engine->loadStaticRoomObjects(20);
	// Six slots are enough for any room, as room 13, the largest, has six static objects.
	for (int i = 0; i < 6; i++)
		EXPECT_FALSE((bool)engine->_staticRoomObjectSprites[i]) << i;

	// The two numbers after the room are the first and last object of a range, here only object 1,
	// followed by the new position. Giving it one loads its sprite and paints it into the
	// background.
	engine->setStaticRoomObjectPosition(20, 1, 1, 100, 90);
	EXPECT_FALSE((bool)engine->_staticRoomObjectSprites[0]);
	ASSERT_TRUE((bool)engine->_staticRoomObjectSprites[1]);
	EXPECT_EQ(*(byte *)engine->_backgroundSurface->getBasePtr(105, 95), 32);

	// "robpc" has right edge 158 and base line 121: an actor with feet at 100 is behind it.
	QJSurface actor(26, 48);
	engine->drawStaticRoomObjects(20, 110, 100, 0, 13, &actor);
	// Left = 97, top = 52: the object's (100, 90) falls at (3, 38) of the actor's picture.
	EXPECT_EQ(*(byte *)actor.getBasePtr(3, 38), 32);
	// Column 2 of the picture is room column 99, one left of the object, and stays unpainted.
	EXPECT_EQ(*(byte *)actor.getBasePtr(2, 38), 0);
	QJSurface front(26, 48);
	// Feet exactly on the base line count as in front. The top is now 121 - 48 = 73, so the object
	// would have shown at row 90 - 73 = 17.
	engine->drawStaticRoomObjects(20, 110, 121, 0, 13, &front);
	EXPECT_EQ(*(byte *)front.getBasePtr(3, 17), 0);
	// An actor wholly right of it is not covered.
	QJSurface aside(26, 48);
	// The feet are behind the base line again, but the picture starts at 200 - 13 = 187, past the
	// right edge at 158.
	engine->drawStaticRoomObjects(20, 200, 100, 0, 13, &aside);
	for (int y = 0; y < 48; y++)
		for (int x = 0; x < 26; x++)
			ASSERT_EQ(*(byte *)aside.getBasePtr(x, y), 0);

	// Position -1 hides objects 0 to 1 of the room: the sprite is freed and the -1 is kept in the
	// object's row.
	engine->setStaticRoomObjectPosition(20, 0, 1, -1, -1);
	EXPECT_FALSE((bool)engine->_staticRoomObjectSprites[0]);
	EXPECT_FALSE((bool)engine->_staticRoomObjectSprites[1]);
	EXPECT_EQ(engine->_staticRoomObjects[kStaticRoomObjectsMap[20].first + 1]._x, -1);
}

} // End of anonymous namespace
