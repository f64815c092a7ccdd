/*
 * Plays rooms 32 to 36 through the game logic, with generated pictures in place of the real art.
 * Each picture is one flat colour, so a single background pixel tells which one was drawn there. A
 * shared base class runs tables of verb calls and dialog lines, and a derived fixture for each
 * area writes the files its rooms need. Tests set the story flags before entering a room, because
 * entering draws the background and places the objects from those flags. They then call verbs,
 * dialog lines or room events and check the flags, object places, text and room number left
 * behind.
 */
#include <gtest/gtest.h>

#include "fixtures/story_rooms.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

typedef int (GameLogic::*Verb)();

// One call of a verb handler. object goes into _objectNumber and firstObject into
// _firstObjectNumber, which matters for verbs that combine two objects, such as using a key on a
// door.
struct VerbCase {
	Verb verb;
	const char *verbName;
	int object, firstObject;
	int result;
};

struct DialogCase {
	int line;
	bool again;
	int reply1, reply2, reply3;
	int choice0, choice2; // the first and third choices afterwards (1 and -1 unchanged)
	int gameState, event;
};

class OfficeJailGuardTest : public StoryRoomTest {
protected:
	// Enters the room again for each case, but sets no story flags: those stay as the caller or an
	// earlier case left them.
	void runVerbs(const VerbCase *cases, size_t count, int room) {
		for (size_t i = 0; i < count; i++) {
			const VerbCase &c = cases[i];
			enterRoom(room);
			engine->_objectNumber = c.object;
			engine->_firstObjectNumber = c.firstObject;
			// The parentheses around the member pointer are required, since a call binds tighter
			// than the .* operator.
			EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object << " " << c.firstObject;
		}
	}
	// Resets the state, the event and the choices for each row, but not the flags or the
	// inventory, so a row can still affect later ones. The room is not entered again either, which
	// lets a test check afterwards what the dialog did to it.
	void runDialog(const DialogCase *cases, size_t count, int textX, int textY) {
		for (size_t i = 0; i < count; i++) {
			const DialogCase &c = cases[i];
			engine->_gameState = kStateDialog;
			engine->_roomEventNum = 0;
			// The 1 in first place is the real sign that the choices were left alone. The third is
			// -1 here too, but a new menu of two choices also leaves it at -1.
			engine->setDialogChoices(1, 2, -1, -1, -1);
			engine->_selectedDialogChoice = c.line;
			// These are pure outputs without a starting value, so the handler has to fill all five
			// on each path, including those where it has nothing to say.
			int x, y, r1, r2, r3;
			EXPECT_EQ(logic().handleDialogSelect(x, y, r1, r2, r3), c.again) << c.line;
			EXPECT_EQ(r1, c.reply1) << c.line;
			EXPECT_EQ(r2, c.reply2) << c.line;
			EXPECT_EQ(r3, c.reply3) << c.line;
			// A text position is given only along with a first reply; without one both coordinates
			// must be -1.
			EXPECT_EQ(x, r1 == -1 ? -1 : textX) << c.line;
			EXPECT_EQ(y, r1 == -1 ? -1 : textY) << c.line;
			EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.line;
			EXPECT_EQ(engine->_dialogChoices[2], c.choice2) << c.line;
			EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
			EXPECT_EQ(engine->_roomEventNum, c.event) << c.line;
		}
	}
	bool carried(int object) { return engine->getObjectRoom(object) == kRoomInventory; }
	// Takes every piece of an inventory object away from both actors.
	void drop(int object) {
		// The quantities are cleared again after the move, so both end at zero whatever the move
		// does to them.
		engine->setBexelInventoryItemQuantity(object, 0);
		engine->setFennickInventoryItemQuantity(object, 0);
		engine->moveObjectToRoom(object, kRoomNowhere);
		engine->setBexelInventoryItemQuantity(object, 0);
		engine->setFennickInventoryItemQuantity(object, 0);
	}
};

// --- Rooms 32 and 33 ---

const byte kClosedDoorColour = 50, kCartColour = 51, kNoPlungers = 52, kNoMemo = 53, kJanitorTalk = 54;

class FrellingtonOfficeFloor : public OfficeJailGuardTest {
protected:
	void SetUp() override {
		OfficeJailGuardTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("cdoor", 8, 8, kClosedDoorColour));
		pictures.push_back(solidPicture("cart", 8, 8, kCartColour));
		pictures.push_back(solidPicture("noplunge", 4, 4, kNoPlungers));
		pictures.push_back(solidPicture("jtalk1", 4, 4, kJanitorTalk));
		// The waiting frames get colours 55 to 57 and the eating frames 60 to 63, so a pixel shows
		// both which animation runs and which frame it has reached.
		for (int i = 0; i < 3; i++)
			pictures.push_back(solidPicture(Common::String::format("jan%d", i), 4, 4, 55 + i));
		for (int i = 0; i < 4; i++)
			pictures.push_back(solidPicture(Common::String::format("jeat%d", i), 4, 4, 60 + i));
		writeRoomFiles(32, pictures);
		Common::Array<GxlMember> office;
		office.push_back(solidPicture("nomemo", 4, 4, kNoMemo));
		writeRoomFiles(33, office);
		// Room 11 needs files only because the elevator leads there.
		writeRoomFiles(11, Common::Array<GxlMember>());
		onlyRooms({ 32, 33 });
	}
};

TEST_F(FrellingtonOfficeFloor, TheCorridorBeforeAndAfterTheMerrifest) {
	enterRoom(32);
	EXPECT_EQ(background(13, 65), kClosedDoorColour);
	// The closed door blocks the strip on the left: (33, 149) and (0, 0) are refused while (34,
	// 100) is open. Once the door is gone, (10, 100) can be walked on as well.
	EXPECT_FALSE(engine->walkIsPixelWalkable(33, 149));
	EXPECT_FALSE(engine->walkIsPixelWalkable(0, 0));
	EXPECT_TRUE(engine->walkIsPixelWalkable(34, 100));
	EXPECT_EQ(engine->getObjectRoom(342), kRoomNowhere);
	EXPECT_FALSE(engine->_roomAnimationsActive);

	// 0x08 opens the corridor and brings in the janitor and his cart. 0x02 in _r32_flags marks the
	// plungers as taken, which is why the cart is then drawn without them.
	logic()._merrifestListFlags2 = 0x08;
	logic()._r32_flags = 0x02;
	enterRoom(32);
	EXPECT_EQ(background(13, 65), 0);
	EXPECT_TRUE(engine->walkIsPixelWalkable(10, 100));
	EXPECT_EQ(background(269, 82), kCartColour);
	EXPECT_EQ(background(293, 94), kNoPlungers);
	for (int object : { 342, 344, 346 })
		EXPECT_EQ(engine->getObjectRoom(object), 32) << object;
	// The door is an object of its own and must leave the room when it opens, or it could still be
	// clicked.
	EXPECT_EQ(engine->getObjectRoom(341), kRoomNowhere);
	EXPECT_TRUE(engine->_roomAnimationsActive);
}

TEST_F(FrellingtonOfficeFloor, TheJanitorEatsOnceHeHasTheDonuts) {
	logic()._merrifestListFlags2 = 0x08;
	enterRoom(32);
	host->advanceTime(1200);
	// The timers have to be updated before the room animations, because the frames are chosen from
	// the timer counters.
	engine->updateAnimationTimers();
	logic().updateRoomAnimations();
	// Any of the three waiting frames will do, so the check accepts the whole range.
	EXPECT_GE(background(263, 84), 55);
	EXPECT_LE(background(263, 84), 57);
	// The hand-over: the donuts go, the plungers come, and he eats.
	engine->moveObjectToRoom(41, kRoomInventory);
	engine->_roomEventNum = 1;
	runRoomEvent();
	EXPECT_FALSE(carried(41));
	EXPECT_EQ(engine->getObjectRoom(343), 32);
	EXPECT_EQ(logic()._r32_flags, 0x04);
	for (int pass = 0; pass < 3; pass++) {
		host->advanceTime(800);
		engine->updateAnimationTimers();
		logic().updateRoomAnimations();
		// The eating frame follows counter 1 modulo 4: a counter of 6 gives frame 2, colour 62.
		EXPECT_EQ(background(262, 83), 60 + engine->getAnimationTimerCounter(1) % 4) << pass;
	}
}

TEST_F(FrellingtonOfficeFloor, TheCorridorsVerbs) {
	logic()._merrifestListFlags2 = 0x08;
	const VerbCase cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 350, 0, 36 }, { &GameLogic::handleVerbPickUp, "pick up", 351, 0, 31 },
		{ &GameLogic::handleVerbPickUp, "pick up", 345, 0, 0 },  { &GameLogic::handleVerbOpen, "open", 341, 0, 12 },
		{ &GameLogic::handleVerbOpen, "open", 347, 0, 12 },      { &GameLogic::handleVerbOpen, "open", 340, 0, 0 },
		{ &GameLogic::handleVerbUse, "use", 345, 0, 0 },         { &GameLogic::handleVerbPull, "pull", 340, 0, 0 },
	};
	runVerbs(cases, ARRAYSIZE(cases), 32);
	// The elevator goes down to the square.
	enterRoom(32);
	// Tested apart from the table, because this verb leaves the room and both actors must arrive
	// at their own places.
	engine->_objectNumber = 340;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 11);
	EXPECT_EQ(engine->_bexelX, 149);
	EXPECT_EQ(engine->_bexelY, 80);
	EXPECT_EQ(engine->_fennickX, 152);
	EXPECT_EQ(engine->_fennickY, 87);
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

TEST_F(FrellingtonOfficeFloor, PlungersAndMemo) {
	logic()._merrifestListFlags2 = 0x08;
	logic()._r32_flags = 0x04;
	enterRoom(32);
	engine->moveObjectToRoom(343, 32);
	engine->_objectNumber = 343;
	EXPECT_EQ(logic().handleVerbPickUp(), -1);
	// The plungers on the cart are object 343 and the carried ones object 45, so picking up swaps
	// one object for another. The memo works the same way, with 349 and 61.
	EXPECT_TRUE(carried(45));
	// Taking the plungers adds 0x02 and keeps the 0x04 of the eating janitor.
	EXPECT_EQ(logic()._r32_flags, 0x06);
	EXPECT_EQ(background(293, 94), kNoPlungers);

	enterRoom(33);
	EXPECT_EQ(background(55, 100), 0);
	// Bexel is chosen first so that the end of the test can prove the handler switched back to
	// him.
	engine->selectActorBexel();
	engine->_objectNumber = 349;
	EXPECT_EQ(logic().handleVerbPickUp(), -1);
	EXPECT_TRUE(carried(61));
	// The memo lies in room 33, but its bit, 0x01, is kept in the flags of room 32.
	EXPECT_EQ(logic()._r32_flags, 0x07);
	EXPECT_EQ(background(55, 100), kNoMemo);
	// The last of the three lines is the other actor's; the active one is Bexel again.
	EXPECT_EQ(engine->_currentText, "c04 line 169");
	EXPECT_TRUE(engine->isActorBexel());
	EXPECT_EQ(engine->getObjectRoom(349), kRoomNowhere);
}

TEST_F(FrellingtonOfficeFloor, TalkingToTheJanitor) {
	logic()._merrifestListFlags2 = 0x08;
	enterRoom(32);
	engine->_objectNumber = 342;
	logic().handleVerbTalkTo();
	EXPECT_EQ(engine->_dialogChoices[0], 402);
	EXPECT_EQ(engine->_dialogChoices[4], 406);
	// Talking stops the animations and leaves the talking picture on the background.
	EXPECT_FALSE(engine->_roomAnimationsActive);
	EXPECT_EQ(background(262, 84), kJanitorTalk);
	// While he eats only the actor speaks.
	logic()._r32_flags = 0x04;
	logic().handleVerbTalkTo();
	// The choices of the first talk must be cleared; otherwise the old menu would still be on
	// offer.
	EXPECT_EQ(engine->_dialogChoices[0], -1);
	EXPECT_EQ(engine->_currentText, "c04 line 419");
}

TEST_F(FrellingtonOfficeFloor, TheJanitorsDialog) {
	logic()._merrifestListFlags2 = 0x08;
	enterRoom(32);
	const DialogCase withoutDonuts[] = {
		{ 402, true, 437, -1, -1, 1, -1, kStateDialog, 0 },  { 405, true, 440, -1, -1, 1, -1, kStateDialog, 0 },
		{ 403, true, 438, -1, -1, 407, 409, kStateDialog, 0 }, { 404, true, 439, -1, -1, 415, 417, kStateDialog, 0 },
		{ 407, true, 441, -1, -1, 402, 404, kStateDialog, 0 }, { 410, true, 444, -1, -1, 402, 404, kStateDialog, 0 },
		{ 415, true, 449, -1, -1, 402, 404, kStateDialog, 0 }, { 411, true, 445, -1, -1, 412, 414, kStateDialog, 0 },
		{ 412, true, 446, -1, -1, 1, -1, kStateDialog, 0 },    { 413, false, 447, -1, -1, 1, -1, kStateRoom, 1 },
		{ 414, true, 448, -1, -1, 402, 404, kStateDialog, 0 }, { 416, true, 442, -1, -1, 402, 404, kStateDialog, 0 },
		{ 417, true, 450, -1, -1, 402, 404, kStateDialog, 0 }, { 418, true, 451, -1, -1, 402, 404, kStateDialog, 0 },
		{ 406, false, -1, -1, -1, 1, -1, kStateRoom, 0 },      { 419, false, -1, -1, -1, 1, -1, kStateDialog, 0 },
	};
	runDialog(withoutDonuts, ARRAYSIZE(withoutDonuts), 200, 30);
	EXPECT_TRUE(engine->_roomAnimationsActive);
	engine->moveObjectToRoom(41, kRoomInventory);
	// Carrying the donuts changes the first choice after 404 from 415 to 411. That opens the way
	// to 413, the line that hands them over.
	const DialogCase withDonuts[] = { { 404, true, 439, -1, -1, 411, 417, kStateDialog, 0 } };
	runDialog(withDonuts, ARRAYSIZE(withDonuts), 200, 30);
}

// --- Room 34 ---

const byte kTowel = 70, kOpenLocker = 75, kLunchBoxPicture = 76, kPassCardPicture = 77;

class FrellingtonLockerRoom : public OfficeJailGuardTest {
protected:
	void SetUp() override {
		OfficeJailGuardTest::SetUp();
		Common::Array<GxlMember> pictures;
		for (int i = 0; i < 4; i++)
			pictures.push_back(solidPicture(Common::String::format("towel%d", i), 4, 4, kTowel + i));
		pictures.push_back(solidPicture("mantalk0", 4, 4, 74));
		// At 40 by 40 this picture covers both points the tests read, while the lunch box and the
		// pass card are 4 by 4 and cover one each. An open, empty locker therefore shows this
		// colour at both points.
		pictures.push_back(solidPicture("openlckr", 40, 40, kOpenLocker));
		pictures.push_back(solidPicture("lunchbox", 4, 4, kLunchBoxPicture));
		pictures.push_back(solidPicture("passcard", 4, 4, kPassCardPicture));
		writeRoomFiles(34, pictures);
		writeRoomFiles(24, Common::Array<GxlMember>());
		onlyRooms({ 34 });
	}
};

TEST_F(FrellingtonLockerRoom, TheLockerShowsWhatIsInIt) {
	// 0x02 means the locker is open, 0x08 that the lunch box is inside and 0x01 that the pass card
	// has been taken, which also sends the man away. With 0x0A the locker is open, holds both
	// things and the man is there; with 0x0B the card and the man are gone.
	const struct {
		byte flags;
		bool animations;
		bool man;
		byte at98, at96;
		int passCard, lunchBox;
	} cases[] = {
		{ 0x00, false, true, 0, 0, kRoomNowhere, kRoomNowhere },
		{ 0x02, false, true, kPassCardPicture, kOpenLocker, 34, kRoomNowhere },
		{ 0x0A, false, true, kPassCardPicture, kLunchBoxPicture, 34, 34 },
		{ 0x0B, false, false, kOpenLocker, kLunchBoxPicture, kRoomNowhere, 34 },
		{ 0x03, false, false, kOpenLocker, kOpenLocker, kRoomNowhere, kRoomNowhere },
		// A reload while the towel swings takes the man away.
		{ 0x00, true, false, 0, 0, kRoomNowhere, kRoomNowhere },
	};
	for (const auto &c : cases) {
		engine->stopRoomAnimations();
		// Objects keep their rooms from one case to the next, so the man goes back into the room
		// and the locker and its contents out of it before each entry.
		engine->moveObjectToRoom(355, 34);
		engine->moveObjectToNowhere(358);
		engine->moveObjectToNowhere(356);
		engine->moveObjectToNowhere(357);
		logic()._r34_flags = c.flags;
		enterRoom(34);
		// The animations were stopped before enterRoom, so this second load is the one that finds
		// them running.
		if (c.animations)
			engine->loadRoomBackground();
		EXPECT_EQ(engine->getObjectRoom(355), c.man ? 34 : kRoomNowhere) << int(c.flags);
		// The man and the locker object exclude each other: the locker can be used only while he
		// is not there.
		EXPECT_EQ(engine->getObjectRoom(358), c.man ? kRoomNowhere : 34) << int(c.flags);
		// The towel swings in one of its frames while the man is there.
		if (c.man) {
			EXPECT_GE(background(198, 68), kTowel) << int(c.flags);
			EXPECT_LE(background(198, 68), kTowel + 3) << int(c.flags);
		} else {
			EXPECT_EQ(background(198, 68), 0) << int(c.flags);
		}
		EXPECT_EQ(background(98, 74), c.at98) << int(c.flags);
		EXPECT_EQ(background(96, 87), c.at96) << int(c.flags);
		EXPECT_EQ(engine->getObjectRoom(356), c.passCard) << int(c.flags);
		EXPECT_EQ(engine->getObjectRoom(357), c.lunchBox) << int(c.flags);
	}
}

TEST_F(FrellingtonLockerRoom, TheLockerRoomsVerbs) {
	// Opening an open locker or closing a closed one returns 1 and changes nothing, while a real
	// change returns -1. Taking the card sets 0x01 and putting it back clears it; the lunch box
	// works the other way round with 0x08, so taking it turns 0x0B into 0x03.
	const struct {
		Verb verb;
		const char *verbName;
		int object, firstObject;
		byte flagsBefore;
		int result;
		byte flagsAfter;
		int carriedObject; // carried afterwards, or -1
		int goneObject;    // no longer carried, or -1
	} cases[] = {
		{ &GameLogic::handleVerbOpen, "open", 358, 0, 0x02, 1, 0x02, -1, -1 },
		{ &GameLogic::handleVerbOpen, "open", 358, 0, 0x00, -1, 0x02, -1, -1 },
		{ &GameLogic::handleVerbClose, "close", 358, 0, 0x00, 1, 0x00, -1, -1 },
		{ &GameLogic::handleVerbClose, "close", 358, 0, 0x02, -1, 0x00, -1, -1 },
		{ &GameLogic::handleVerbOpen, "open", 355, 0, 0x00, 0, 0x00, -1, -1 },
		{ &GameLogic::handleVerbPickUp, "pick up", 356, 0, 0x02, -1, 0x03, 60, -1 },
		{ &GameLogic::handleVerbPickUp, "pick up", 357, 0, 0x0B, -1, 0x03, 65, -1 },
		{ &GameLogic::handleVerbPickUp, "pick up", 358, 0, 0x02, 0, 0x02, -1, -1 },
		{ &GameLogic::handleVerbUse, "use", 358, 65, 0x03, -1, 0x0B, -1, 65 },
		{ &GameLogic::handleVerbUse, "use", 358, 60, 0x0B, -1, 0x0A, -1, 60 },
		{ &GameLogic::handleVerbUse, "use", 358, 61, 0x03, 0, 0x03, -1, -1 },
	};
	for (const auto &c : cases) {
		drop(60);
		drop(65);
		// goneObject serves twice: the case needs it in the inventory to begin with and must have
		// used it up at the end.
		if (c.goneObject != -1)
			engine->moveObjectToRoom(c.goneObject, kRoomInventory);
		// Has to come before enterRoom, which places the card and the lunch box by these flags.
		logic()._r34_flags = c.flagsBefore;
		enterRoom(34);
		engine->_objectNumber = c.object;
		engine->_firstObjectNumber = c.firstObject;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(logic()._r34_flags, c.flagsAfter) << c.verbName << " " << c.object;
		if (c.carriedObject != -1) {
			EXPECT_TRUE(carried(c.carriedObject)) << c.verbName << " " << c.object;
		}
		if (c.goneObject != -1) {
			EXPECT_FALSE(carried(c.goneObject)) << c.verbName << " " << c.object;
		}
	}
	enterRoom(34);
	engine->_objectNumber = 354;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

TEST_F(FrellingtonLockerRoom, TheManAndHisDialog) {
	// The second pass carries the lunch box, which changes the third choice from 293 to 294 and
	// nothing else.
	for (bool lunchBox : { false, true }) {
		drop(65);
		if (lunchBox)
			engine->moveObjectToRoom(65, kRoomInventory);
		enterRoom(34);
		engine->_objectNumber = 355;
		logic().handleVerbTalkTo();
		EXPECT_FALSE(engine->_roomAnimationsActive) << lunchBox;
		EXPECT_EQ(engine->_currentText, "c04r line 279") << lunchBox;
		const int expected[5] = { 291, 292, lunchBox ? 294 : 293, 295, -1 };
		for (int i = 0; i < 5; i++)
			EXPECT_EQ(engine->_dialogChoices[i], expected[i]) << lunchBox << " " << i;
	}
	// The locker object is sent away so that finding it in room 34 afterwards proves the dialog
	// brought it back. The animations were stopped by the talk above, so their running again is
	// the dialog's work too.
	engine->moveObjectToNowhere(358);
	const DialogCase cases[] = {
		{ 291, true, 280, -1, -1, 1, -1, kStateDialog, 0 }, { 292, true, 281, -1, -1, 1, -1, kStateDialog, 0 },
		{ 293, true, 282, -1, -1, 1, -1, kStateDialog, 0 }, { 294, true, 283, -1, -1, 1, -1, kStateDialog, 0 },
		{ 295, false, -1, -1, -1, 1, -1, kStateRoom, 0 },   { 296, false, -1, -1, -1, 1, -1, kStateDialog, 0 },
	};
	runDialog(cases, ARRAYSIZE(cases), 275, 30);
	EXPECT_EQ(engine->getObjectRoom(358), 34);
	EXPECT_TRUE(engine->_roomAnimationsActive);
}

// --- Room 35 ---

const byte kLioraInCell = 90;

class FrellingtonJail : public OfficeJailGuardTest {
protected:
	void SetUp() override {
		OfficeJailGuardTest::SetUp();
		Common::Array<GxlMember> pictures;
		// Both frames share one colour, so the tests need not know which of them is showing.
		for (int i = 0; i < 2; i++)
			pictures.push_back(solidPicture(Common::String::format("lior%d", i), 4, 4, kLioraInCell));
		for (int i = 0; i < 5; i++)
			pictures.push_back(solidPicture(Common::String::format("liorgo%d", i), 4, 4, 91));
		writeRoomFiles(35, pictures);
		// The two rooms that can be reached from the jail: 24 through the exit and 38 after the
		// escape.
		for (int room : { 24, 38 })
			writeRoomFiles(room, Common::Array<GxlMember>());
		onlyRooms({ 35 });
	}
};

TEST_F(FrellingtonJail, LioraTalksOnEveryVisitWhileSheIsInHerCell) {
	enterRoom(35);
	EXPECT_EQ(background(179, 68), kLioraInCell);
	ASSERT_EQ(engine->_roomEventNum, 1);
	runRoomEvent();
	// 0x02 records the first meeting, so the next visit takes a different path.
	EXPECT_EQ(logic()._r35_flags, 0x02);
	EXPECT_EQ(engine->_currentText, "c04r line 322");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 328);
	EXPECT_EQ(engine->_dialogChoices[2], 330);
	EXPECT_EQ(engine->_dialogChoices[3], -1);
	// Without the money: her line and back to play.
	engine->_gameState = kStateRoom;
	enterRoom(35);
	ASSERT_EQ(engine->_roomEventNum, 1);
	runRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04r line 342");
	EXPECT_EQ(engine->_gameState, kStateRoom);
	// Once freed she is gone and the cell is quiet.
	logic()._r35_flags = 0x07;
	// Cleared by hand so that the check below shows whether entering the room raised the event
	// again.
	engine->_roomEventNum = 0;
	enterRoom(35);
	EXPECT_EQ(engine->_roomEventNum, 0);
	EXPECT_EQ(background(179, 68), 0);
}

TEST_F(FrellingtonJail, WithTheMoneySheOffersThePlanOnceRoom38HasBeenSeen) {
	// Object 75 is the money and 42 the keys. The plan, choice 338, is offered only when the keys
	// are carried and 0x01 is set in _r38_flags; either one alone leaves the third choice empty.
	const struct {
		bool keys;
		byte r38Flags;
		int choice2;
	} cases[] = { { false, 0x00, -1 }, { true, 0x00, -1 }, { false, 0x01, -1 }, { true, 0x01, 338 } };
	for (const auto &c : cases) {
		drop(42);
		drop(75);
		engine->moveObjectToRoom(75, kRoomInventory);
		if (c.keys)
			engine->moveObjectToRoom(42, kRoomInventory);
		logic()._r38_flags = c.r38Flags;
		// Marks the first meeting as over, so the event run here is the one for later visits.
		logic()._r35_flags = 0x02;
		engine->_gameState = kStateRoom;
		enterRoom(35);
		runRoomEvent();
		EXPECT_EQ(engine->_currentText, "c04r line 336") << c.keys << " " << int(c.r38Flags);
		EXPECT_EQ(engine->_gameState, kStateDialog) << c.keys << " " << int(c.r38Flags);
		EXPECT_EQ(engine->_dialogChoices[0], 336) << c.keys << " " << int(c.r38Flags);
		EXPECT_EQ(engine->_dialogChoices[1], 337) << c.keys << " " << int(c.r38Flags);
		EXPECT_EQ(engine->_dialogChoices[2], c.choice2) << c.keys << " " << int(c.r38Flags);
	}
}

TEST_F(FrellingtonJail, LiorasDialog) {
	logic()._r35_flags = 0x02;
	enterRoom(35);
	const DialogCase cases[] = {
		{ 328, true, 326, 327, 328, 331, 334, kStateDialog, 0 }, { 331, true, 329, 330, 331, 1, -1, kStateDialog, 0 },
		{ 332, true, 332, 333, 334, 1, -1, kStateDialog, 0 },    { 333, true, 335, 336, -1, 336, -1, kStateDialog, 0 },
		{ 334, true, 337, -1, -1, 1, -1, kStateDialog, 0 },      { 335, true, 338, -1, -1, 1, -1, kStateDialog, 0 },
		{ 336, true, 339, 340, -1, 1, -1, kStateDialog, 0 },     { 337, false, 96, -1, -1, 1, -1, kStateRoom, 0 },
		{ 340, false, -1, -1, -1, 1, -1, kStateRoom, 0 },        { 339, false, -1, -1, -1, 1, -1, kStateDialog, 0 },
	};
	runDialog(cases, ARRAYSIZE(cases), 150, 20);
	// None of the lines above may touch the flags; the plan's bit comes only with 338.
	EXPECT_EQ(logic()._r35_flags, 0x02);
	EXPECT_EQ(engine->_currentText, "c04r line 325");
	// The money turns her second choice; the plan sets the keys to work.
	engine->moveObjectToRoom(75, kRoomInventory);
	const DialogCase more[] = {
		{ 330, true, 326, 327, 328, 331, 334, kStateDialog, 0 },
		{ 338, false, 341, -1, -1, 1, -1, kStateRoom, 0 },
	};
	runDialog(more, ARRAYSIZE(more), 150, 20);
	EXPECT_EQ(logic()._r35_flags, 0x06);
	// runDialog compares only the first and third choices, so the second one, 333 once the money
	// is carried, needs a call of its own.
	engine->_selectedDialogChoice = 329;
	int x, y, r1, r2, r3;
	logic().handleDialogSelect(x, y, r1, r2, r3);
	EXPECT_EQ(engine->_dialogChoices[1], 333);
}

TEST_F(FrellingtonJail, TheKeysOpenTheCellOnlyAfterThePlan) {
	engine->moveObjectToRoom(42, kRoomInventory);
	logic()._r35_flags = 0x02;
	enterRoom(35);
	engine->_roomEventNum = 0;
	engine->_objectNumber = 362;
	engine->_firstObjectNumber = 42;
	// Before the plan the keys only bring a spoken line: neither the flags nor the room may
	// change.
	EXPECT_EQ(logic().handleVerbUse(), 0);
	EXPECT_EQ(engine->_currentText, "c04r line 331");
	EXPECT_EQ(logic()._r35_flags, 0x02);
	EXPECT_EQ(engine->_currentRoomNumber, 35);
	// Any other object in place of the keys has no effect on the cell, plan or not; 60 stands for
	// such an object here.
	engine->_firstObjectNumber = 60;
	EXPECT_EQ(logic().handleVerbUse(), 0);

	logic()._r35_flags = 0x06;
	engine->_firstObjectNumber = 42;
	// Returns 0 although the room changes to 38, unlike the exits, which return -1. Callers cannot
	// tell a change of room from the result alone.
	EXPECT_EQ(logic().handleVerbUse(), 0);
	// Opening the cell adds 0x01, and with 0x07 Liora no longer appears when the room is entered.
	EXPECT_EQ(logic()._r35_flags, 0x07);
	EXPECT_EQ(engine->getObjectRoom(361), kRoomNowhere);
	EXPECT_EQ(engine->_currentText, "c04r line 343");
	EXPECT_EQ(engine->_currentRoomNumber, 38);
	// The escape also sets the place in the maze, so both values must be in step with the arrival
	// in room 38.
	EXPECT_EQ(logic()._r24_mazePosition, 72);
	EXPECT_EQ(logic()._r24_mazeRoomNumber, 5);

	enterRoom(35);
	engine->_objectNumber = 360;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
}

// --- Room 36 ---

class FrellingtonSleepingGuard : public OfficeJailGuardTest {
protected:
	void SetUp() override {
		OfficeJailGuardTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("nolunch", 4, 4, 95));
		pictures.push_back(solidPicture("sleep0", 4, 4, 96));
		pictures.push_back(solidPicture("sleep1", 4, 4, 97));
		writeRoomFiles(36, pictures);
		writeRoomFiles(24, Common::Array<GxlMember>());
		onlyRooms({ 36 });
	}
};

TEST_F(FrellingtonSleepingGuard, TheGuardTalksInHisSleepOnEveryVisit) {
	// The first visit sets 0x01 and the second adds 0x02. From the third visit on the flags stay
	// at 0x03 and the same last line comes back each time.
	const struct {
		byte flagsAfter;
		const char *lastLine;
	} visits[] = { { 0x01, "c04r line 264" }, { 0x03, "c04r line 265" }, { 0x03, "c04r line 278" }, { 0x03, "c04r line 278" } };
	for (const auto &v : visits) {
		enterRoom(36);
		ASSERT_EQ(engine->_roomEventNum, 1);
		runRoomEvent();
		EXPECT_EQ(logic()._r36_flags, v.flagsAfter);
		EXPECT_EQ(engine->_currentText, v.lastLine);
	}
	EXPECT_TRUE(engine->_roomAnimationsActive);
	host->advanceTime(2500);
	engine->updateAnimationTimers();
	logic().updateRoomAnimations();
	// The sleeping picture follows counter 0 modulo 2, so an even count shows sleep0 and an odd
	// one sleep1.
	EXPECT_EQ(background(263, 82), 96 + engine->getAnimationTimerCounter(0) % 2);
}

TEST_F(FrellingtonSleepingGuard, TheLunchBoxAndTheExit) {
	// Starts after both first talks, so the only flag that can still change is the one for the
	// lunch box.
	logic()._r36_flags = 0x03;
	enterRoom(36);
	// Cleared so that the event found after the pick-up must come from the reload.
	engine->_roomEventNum = 0;
	engine->_objectNumber = 370;
	EXPECT_EQ(logic().handleVerbPickUp(), 0);
	engine->_objectNumber = 369;
	EXPECT_EQ(logic().handleVerbPickUp(), -1);
	// Taking the box adds 0x04 to the 0x03 of the two talks.
	EXPECT_EQ(logic()._r36_flags, 0x07);
	// The box in the room is object 369, but the carried one is 65, the same object the locker in
	// room 34 takes.
	EXPECT_TRUE(carried(65));
	EXPECT_EQ(background(268, 101), 95);
	// The reload after the pick-up wakes his talk again.
	EXPECT_EQ(engine->_roomEventNum, 1);
	engine->_objectNumber = 371;
	EXPECT_EQ(logic().handleVerbUse(), 0);
	engine->_objectNumber = 368;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

} // End of anonymous namespace
