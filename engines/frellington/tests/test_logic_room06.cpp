#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// The front yard: the state pictures in colours of their own (the seated dog's frames all in 60),
// blank animation frames, and the house drawn over the actors.
class FrellingtonYard : public RoomLogicTest {
protected:
	void SetUp() override {
		RoomLogicTest::SetUp();
		RoomPictures pictures;
		pictures.solid("sitdog0", 60).solid("sitdog1", 60).solid("sitdog2", 60);
		pictures.solid("norope", 61).solid("throw5", 62).solid("seat", 63);
		// The directory keeps 8 characters of the seated Fennick's name.
		pictures.solid("sitfenni", 64);
		pictures.frames("throw", 5).frames("wdog", 9).frames("raiseg", 13).frames("knock", 2).frames("marva", 6).frames("dad", 5);
		pictures.blank({ "house" });
		writeRoom(6, pictures);
		enterRoom(6);
	}
	void reset(byte flags) {
		engine->initRoomObjects();
		for (int object : { 33, 39, 74 }) {
			engine->setBexelInventoryItemQuantity(object, 0);
			engine->setFennickInventoryItemQuantity(object, 0);
		}
		logic()._r6_flags = flags;
		engine->selectActorBexel();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(180, 120);
		engine->_roomEventNum = 0;
		engine->_gameState = kStateRoom;
		engine->_currentText.clear();
	}
};

TEST_F(FrellingtonYard, TheYardShowsTheRigAsFarAsItIsBuilt) {
	const struct {
		byte flags;
		byte dog, seat, rope, seated;
		bool dogBlocksTheLawn;
	} cases[] = {
		{ 0x00, 60, 0, 0, 0, true },
		{ 0x01, 0, 0, 0, 0, false },
		{ 0x03, 61, 0, 0, 0, false },
		{ 0x07, 61, 0, 62, 0, false },
		{ 0x0F, 61, 63, 62, 0, false },
		{ 0x1F, 61, 63, 62, 64, false },
	};
	for (const auto &c : cases) {
		reset(c.flags);
		enterRoom(6);
		EXPECT_EQ(background(49, 111), c.dog) << (int)c.flags;
		EXPECT_EQ(background(148, 84), c.seat) << (int)c.flags;
		EXPECT_EQ(background(142, 37), c.rope) << (int)c.flags;
		EXPECT_EQ(background(151, 83), c.seated) << (int)c.flags;
		// In front of the seated dog the lawn is blocked; behind him it stays open.
		EXPECT_EQ(engine->walkIsPixelWalkable(100, 115), !c.dogBlocksTheLawn) << (int)c.flags;
		EXPECT_TRUE(engine->walkIsPixelWalkable(70, 115)) << (int)c.flags;
		EXPECT_TRUE(engine->_roomAnimationsActive) << (int)c.flags;
	}
}

TEST_F(FrellingtonYard, TheYardsVerbs) {
	const VerbCase cases[] = {
		{ Verb::PickUp, 151, -1, 56 }, { Verb::PickUp, 159, -1, 56 }, { Verb::PickUp, 154, -1, 53 },
		{ Verb::PickUp, 160, -1, 29 }, { Verb::PickUp, 161, -1, 29 }, { Verb::PickUp, 152, -1, 0 },
		{ Verb::Use, 154, -1, 67 },    { Verb::Use, 156, -1, 7 },     { Verb::Use, 156, 33, 7 },
		{ Verb::Use, 157, -1, 52 },    { Verb::Use, 157, 74, 52 },    { Verb::Use, 158, -1, 53 },
		{ Verb::Use, 159, -1, 71 },    { Verb::Use, 152, -1, 0 },     { Verb::Pull, 157, -1, 3 },
		{ Verb::Pull, 156, -1, 0 },    { Verb::Give, 154, 33, 0 },    { Verb::Give, 151, 39, 0 },
		{ Verb::Open, 153, -1, 9 },    { Verb::Open, 154, -1, 7 },    { Verb::Open, 160, -1, 10 },
		{ Verb::Open, 161, -1, 11 },   { Verb::Open, 159, -1, 0 },    { Verb::Push, 151, -1, 0 },
		{ Verb::Close, 151, -1, 0 },
	};
	expectVerbs(cases, [&] {
		reset(0);
		carry(33);
		carry(74);
	});
	// Nothing was used up by the wrong ones.
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(33), 1);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(74), 1);
	EXPECT_EQ(logic()._r6_flags, 0);
	// The car leaves for the town map.
	reset(0);
	EXPECT_EQ(doVerb(Verb::Use, 150), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
	EXPECT_FALSE(engine->_roomAnimationsActive);
	// Pulling as Fennick with him seated, or as anyone with nobody seated.
	reset(0x1F);
	engine->selectActorFennick();
	EXPECT_EQ(doVerb(Verb::Pull, 157), 4);
	reset(0x0F);
	EXPECT_EQ(doVerb(Verb::Pull, 157), 3);
	// Opening the front door answers first and knocks from the next pass of the main loop.
	reset(0);
	EXPECT_EQ(doVerb(Verb::Open, 151), 2);
	EXPECT_EQ(engine->_roomEventNum, 3);
}

TEST_F(FrellingtonYard, TheRigIsBuiltStepByStep) {
	reset(0);
	carry(39);
	carry(33);
	// The sausage for the dog: the rope comes free.
	EXPECT_EQ(doVerb(Verb::Give, 154, 39), -1);
	EXPECT_EQ(logic()._r6_flags, 0x01);
	EXPECT_EQ(engine->getObjectRoom(154), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(155), 6);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(39), 0);
	EXPECT_EQ(engine->getObjectRoom(39), kRoomNowhere);
	// The rope picked up.
	EXPECT_EQ(doVerb(Verb::PickUp, 155), -1);
	EXPECT_EQ(logic()._r6_flags, 0x03);
	EXPECT_EQ(engine->getObjectRoom(155), kRoomNowhere);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(74), 1);
	EXPECT_EQ(background(49, 111), 61);
	// Over the beam: whoever throws, Fennick goes under the beam, to (165, 99); Bexel takes
	// his place when he throws it himself.
	engine->selectActorFennick();
	engine->setBexelInventoryItemQuantity(74, 0);
	engine->setFennickInventoryItemQuantity(74, 1);
	EXPECT_EQ(doVerb(Verb::Use, 156, 74), -1);
	EXPECT_EQ(logic()._r6_flags, 0x07);
	EXPECT_EQ(engine->getObjectRoom(157), 6);
	EXPECT_EQ(engine->getObjectRoom(74), kRoomNowhere);
	EXPECT_EQ(engine->_fennickX, 165);
	EXPECT_EQ(engine->_fennickY, 99);
	EXPECT_EQ(engine->_bexelX, 180);
	EXPECT_EQ(engine->_bexelY, 120);
	// The hockey stick makes the seat.
	engine->selectActorBexel();
	EXPECT_EQ(doVerb(Verb::Use, 157, 33), -1);
	EXPECT_EQ(logic()._r6_flags, 0x0F);
	EXPECT_EQ(engine->getObjectRoom(158), 6);
	EXPECT_EQ(engine->getObjectRoom(157), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(33), kRoomNowhere);
	EXPECT_EQ(background(148, 84), 63);
	// Bexel may not sit; Fennick does and leaves the walking scene.
	EXPECT_EQ(doVerb(Verb::Use, 158), 53);
	EXPECT_EQ(logic()._r6_flags, 0x0F);
	engine->selectActorFennick();
	EXPECT_EQ(doVerb(Verb::Use, 158), -1);
	EXPECT_EQ(logic()._r6_flags, 0x1F);
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_EQ(engine->getObjectRoom(158), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(157), 6);
	EXPECT_EQ(background(151, 83), 64);
	// Bexel pulls him up to Marva's window.
	engine->selectActorBexel();
	EXPECT_EQ(doVerb(Verb::Pull, 157), -1);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_TRUE(engine->isActorFennick());
	EXPECT_EQ(engine->_currentText, "c04r line 138");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(choices(), "202 203 204");
}

TEST_F(FrellingtonYard, WhoeverThrowsTheRopeFennickStandsUnderTheBeam) {
	// Bexel throws from where he stands.
	reset(0x03);
	carry(74);
	EXPECT_EQ(doVerb(Verb::Use, 156, 74), -1);
	EXPECT_EQ(engine->_bexelX, 150);
	EXPECT_EQ(engine->_bexelY, 120);
	EXPECT_EQ(engine->_fennickX, 165);
	EXPECT_EQ(engine->_fennickY, 99);
	EXPECT_EQ(logic()._r6_flags, 0x07);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(74), 0);
}

TEST_F(FrellingtonYard, MarvasDialog) {
	const struct {
		int line;
		bool again;
		int reply1, reply2, reply3;
		int x, y;
		const char *choicesAfter;
		int event;
		int gameState;
	} cases[] = {
		{ 202, true, 139, 140, -1, 160, 10, "205 206 207", 0, kStateDialog },
		{ 203, true, 141, -1, -1, 160, 10, "211 212 213 214", 0, kStateDialog },
		{ 204, true, 142, -1, -1, 160, 10, "1 2", 0, kStateDialog },
		{ 205, false, 143, -1, -1, 160, 10, "1 2", 1, kStateDialog },
		{ 207, false, 145, -1, -1, 160, 10, "1 2", 1, kStateDialog },
		{ 211, false, 146, -1, -1, 160, 10, "1 2", 2, kStateRoom },
		{ 214, false, 146, -1, -1, 160, 10, "1 2", 2, kStateRoom },
		{ 218, false, 155, 156, 157, 100, 60, "1 2", 4, kStateRoom },
		{ 220, false, 155, 156, 157, 100, 60, "1 2", 4, kStateRoom },
		{ 222, false, -1, -1, -1, -1, -1, "1 2", 4, kStateRoom },
		{ 208, false, -1, -1, -1, -1, -1, "1 2", 0, kStateDialog },
	};
	for (const auto &c : cases) {
		reset(0x1F);
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, 2, -1, -1, -1);
		const Answer a = choose(c.line);
		EXPECT_EQ(a.again, c.again) << c.line;
		EXPECT_EQ(a.replies[0], c.reply1) << c.line;
		EXPECT_EQ(a.replies[1], c.reply2) << c.line;
		EXPECT_EQ(a.replies[2], c.reply3) << c.line;
		EXPECT_EQ(a.x, c.x) << c.line;
		EXPECT_EQ(a.y, c.y) << c.line;
		EXPECT_EQ(choices(), c.choicesAfter) << c.line;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
	}
}

TEST_F(FrellingtonYard, TheWindowSceneEndsWithRopeAndStickBackWithBexel) {
	// Event 1 offers the window lines again.
	reset(0x1F);
	engine->_roomEventNum = 1;
	runRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04r line 141");
	EXPECT_EQ(choices(), "211 212 213 214");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	// Event 2: Fennick comes down, the rig comes apart, Bexel gets both things whoever had them.
	for (bool fennickHadThem : { false, true }) {
		reset(0x1F);
		engine->_fennickX = -1;
		engine->_bexelX = -1;
		engine->moveObjectToRoom(157, 6);
		engine->selectActorFennick();
		engine->_roomEventNum = 2;
		runRoomEvent();
		EXPECT_EQ(logic()._r6_flags, 0x03) << fennickHadThem;
		EXPECT_EQ(engine->_fennickX, 155);
		EXPECT_EQ(engine->_bexelX, 150);
		EXPECT_EQ(engine->_bexelY, 120);
		EXPECT_TRUE(engine->isActorBexel());
		EXPECT_EQ(engine->getObjectRoom(157), kRoomNowhere);
		for (int object : { 33, 74 }) {
			EXPECT_EQ(engine->getObjectRoom(object), kRoomInventory) << object;
			EXPECT_EQ(engine->getBexelInventoryItemQuantity(object), 1) << object;
			EXPECT_EQ(engine->getFennickInventoryItemQuantity(object), 0) << object;
		}
		EXPECT_EQ(background(148, 84), 0);
		EXPECT_EQ(background(142, 37), 0);
		EXPECT_EQ(background(151, 83), 0);
	}
}

TEST_F(FrellingtonYard, TheManAtTheDoorTalksOnlyAtTheFirstKnock) {
	reset(0x01);
	engine->_roomEventNum = 3;
	runRoomEvent();
	EXPECT_EQ(logic()._r6_flags, 0x41);
	EXPECT_EQ(engine->_currentText, "c04r line 154");
	EXPECT_EQ(choices(), "218 219 220 222");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_bexelX, 110);
	EXPECT_EQ(engine->_bexelY, 107);
	// Later knocks: one line and the man goes back in.
	engine->_gameState = kStateRoom;
	engine->_dialogChoices[0] = -1;
	engine->_roomEventNum = 3;
	runRoomEvent();
	EXPECT_EQ(logic()._r6_flags, 0x41);
	EXPECT_EQ(engine->_currentText, "c04r line 159");
	EXPECT_EQ(engine->_dialogChoices[0], -1);
	EXPECT_EQ(engine->_gameState, kStateRoom);
}

} // End of anonymous namespace
