/*
 * Checks the logic of rooms 12, 13 and 18 by playing verbs, talks and dialog lines and comparing
 * what they leave behind: object rooms, static object positions, background pixels, flags, text
 * and choices. The fixture writes pictures with known numbers, so a pixel read back tells which
 * picture was drawn. Tests start from reset(), then set the flags they need. Flags that decide how
 * a room looks must be set before the room is entered again, because reset() has already entered
 * it with cleared flags. Rooms 13 and 18 keep their state in the same _r13_flags.
 */
#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Object numbers, used both for the inventory and as the first object of a verb. reset() empties
// the inventory from its own list of these constants, so an object newly carried by a test has to
// be added there too, or it stays with the actors in the next case.
const int kPotatoChip = 34;
const int kFinalContract = 36;
const int kLuckySausage = 39;
const int kTicketToRome = 44;
const int kTube = 49;
const int kLiorasContract = 66;
const int kContract = 71;
const int kBusinessCards = 76;
const int kCheesePizza = 77;

// The waiting hall, the restaurant and its kitchen.
class FrellingtonHallAndRestaurant : public RoomLogicTest {
protected:
	// The number given to a solid picture is what background() is compared with later: 90 at (55,
	// 84) means lawyer0 was drawn, 0 that no numbered picture covers the pixel. The numbers differ
	// within a room, otherwise two pictures could not be told apart.
	void SetUp() override {
		RoomLogicTest::SetUp();
		RoomPictures hall;
		hall.frames("lawyer", 6).frames("ctalk", 2).frames("cwalk", 13).blank({ "bush", "fence", "cbush" });
		hall.solid("people0", 88).solid("people1", 89).solid("lawyer0", 90).solid("cwalk12", 91);
		writeRoom(12, hall);
		RoomPictures restaurant;
		restaurant.frames("pazogo", 10).frames("crew", 17).solid("ptalk0", 92).solid("newbackg", 93, 320, 150);
		restaurant.blank({ "table_1", "table_2", "table_3", "rail", "newpc0", "newpc1" });
		writeRoom(13, restaurant);
		// The new restaurant's walk mask: walkable on the left half only.
		const Bytes mask = writeMaskRect(0, 0, 159, 149);
		// Written as a game file before a test needs it. The tests probe (200, 100), which lies
		// right of the mask's last walkable column 159, so the answer there changes once this mask
		// is loaded.
		ASSERT_TRUE(host->writeGameFile("r96.msk", mask.data(), mask.size()));
		writeRoom(18, RoomPictures().frames("machine", 9).solid("pizza", 94).solid("notube", 95));
		enterRoom(12);
	}
	// Puts objects, inventory, flags and actors back to a fixed start and then enters the room, in
	// that order, so that the entry sees nothing of the case before. Bexel is always the selected
	// actor afterwards.
	void reset(int room) {
		engine->initRoomObjects();
		engine->initStaticRoomObjects();
		for (int object : { kPotatoChip, kFinalContract, kLuckySausage, kTicketToRome, kTube, kLiorasContract, kContract,
		                    kBusinessCards, kCheesePizza }) {
			engine->setBexelInventoryItemQuantity(object, 0);
			engine->setFennickInventoryItemQuantity(object, 0);
		}
		logic()._r12_flags = logic()._r13_flags = logic()._r30_flags = 0;
		logic()._r12_talkObjectNumber = 0;
		logic()._merrifestListFlags1 = logic()._merrifestListFlags2 = 0;
		engine->selectActorBexel();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(180, 120);
		enterRoom(room);
		// Cleared after the entry, since entering a room can itself set an event: room 13 sets
		// event 1 in one case below. A test that wants to see such an event has to enter the room
		// again after reset().
		engine->_roomEventNum = 0;
		engine->_dialogChoices[0] = -1;
		engine->_currentText.clear();
	}
	// Answers a line as if it had been picked in a running dialog. The single choice 1 is a
	// marker: choices() giving "1" afterwards means the line left the choices alone. Likewise
	// kStateRoom afterwards can only come from the line, because the state was kStateDialog
	// before.
	Answer chooseInDialog(int line) {
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, -1, -1, -1, -1);
		return choose(line);
	}
};

TEST_F(FrellingtonHallAndRestaurant, TheWaitingHallsCrowdOsmerAndLawyer) {
	// Osmer waits only after the stage show and until he has had his chip.
	const struct {
		// show goes to _r30_flags, chip to _merrifestListFlags2 and flags to _r12_flags. Osmer
		// needs 0x08 in the first and 0x02 missing from the second, so 0x08 with 0x02 gives no
		// Osmer. The lawyer depends on 0x01 in _r12_flags alone, as the last two rows show.
		byte show, chip, flags;
		bool osmer, lawyer;
	} cases[] = {
		{ 0x00, 0x00, 0x00, false, true }, { 0x08, 0x00, 0x00, true, true },  { 0x08, 0x02, 0x00, false, true },
		{ 0x08, 0x00, 0x01, true, false }, { 0x00, 0x00, 0x01, false, false },
	};
	for (const auto &c : cases) {
		// The crowd picture can differ from visit to visit without Osmer, so the hall is entered
		// six times per case, and what holds for either picture is checked each time.
		for (int visit = 0; visit < 6; visit++) {
			// Starts in another room, so that the hall is entered afresh once the flags are in
			// place.
			reset(13);
			logic()._r30_flags = c.show;
			logic()._merrifestListFlags2 = c.chip;
			logic()._r12_flags = c.flags;
			enterRoom(12);
			EXPECT_EQ(engine->getObjectRoom(206), c.osmer ? 12 : kRoomNowhere) << (int)c.show << " " << (int)c.chip;
			EXPECT_EQ(engine->getObjectRoom(207), c.lawyer ? 12 : kRoomNowhere) << (int)c.flags;
			EXPECT_EQ(background(55, 84), c.lawyer ? 90 : 0) << (int)c.flags;
			// The two bushes trade places: whichever does not belong to the present scene has x
			// -1. With Osmer there, bush is at -1 and cbush at 198; without him, cbush is at -1
			// and bush at 214.
			EXPECT_EQ(staticObject(12, 0), c.osmer ? "bush at (-1, 69)" : "bush at (214, 69)");
			EXPECT_EQ(staticObject(12, 2), c.osmer ? "cbush at (198, 69)" : "cbush at (-1, 69)");
			// Without Osmer the crowd is one of two pictures, the woman and the farmer with the first.
			const byte crowd = background(73, 81);
			EXPECT_TRUE(crowd == 88 || (!c.osmer && crowd == 89)) << (int)crowd;
			// Taken from the pixel actually drawn and not from the case, so the two people must
			// agree with the picture whichever one came up.
			const int people = crowd == 88 ? 12 : kRoomNowhere;
			EXPECT_EQ(engine->getObjectRoom(211), people) << (int)crowd;
			EXPECT_EQ(engine->getObjectRoom(212), people) << (int)crowd;
		}
	}
}

TEST_F(FrellingtonHallAndRestaurant, TheWaitingHallsVerbs) {
	// Each row holds the verb, the object, the first object or -1 for none, and the expected
	// result. A positive result is a message number, 0 stands for the default answer, and -1 is
	// returned where the logic did the work itself, such as opening the map.
	const VerbCase cases[] = {
		{ Verb::PickUp, 205, -1, 7 },  { Verb::PickUp, 213, -1, 31 }, { Verb::PickUp, 214, -1, 16 },
		{ Verb::PickUp, 215, -1, 14 }, { Verb::PickUp, 216, -1, 21 }, { Verb::PickUp, 217, -1, 30 },
		{ Verb::PickUp, 208, -1, 0 },  { Verb::Use, 213, -1, 28 },    { Verb::Use, 215, -1, 34 },
		{ Verb::Use, 216, -1, 33 },    { Verb::Use, 217, -1, 33 },    { Verb::Use, 208, -1, 0 },
		{ Verb::Give, 206, 36, 0 },    { Verb::Give, 207, 34, 0 },    { Verb::Push, 208, -1, 0 },
	};
	expectVerbs(cases, [&] { reset(12); });
	EXPECT_EQ(doVerb(Verb::Use, 205), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
}

TEST_F(FrellingtonHallAndRestaurant, OsmerTalksAndWalksOffWithHisChip) {
	// The talk is answered although Osmer is not in the hall: reset() leaves the show flag clear.
	// Only the carried chip decides between the two lines.
	for (bool chip : { false, true }) {
		reset(12);
		if (chip)
			carry(kPotatoChip);
		EXPECT_EQ(talkTo(206), -1);
		EXPECT_EQ(engine->_currentText, chip ? "c04r line 359" : "c04r line 360");
		EXPECT_EQ(logic()._r12_talkObjectNumber, 206);
	}
	reset(12);
	// The flag is set after reset(), so a second entry is needed to bring Osmer into the hall
	// before he is given the chip.
	logic()._r30_flags = 0x08;
	enterRoom(12);
	carry(kPotatoChip);
	EXPECT_EQ(doVerb(Verb::Give, 206, kPotatoChip), -1);
	EXPECT_EQ(engine->getObjectRoom(kPotatoChip), kRoomNowhere);
	EXPECT_EQ(logic()._merrifestListFlags2, 0x02);
	EXPECT_EQ(engine->getObjectRoom(206), kRoomNowhere);
	EXPECT_EQ(engine->_currentText, "c04r line 364");
	// 91 belongs to cwalk12, the last of the thirteen frames 0 to 12, so the walk has run to its
	// end and its final picture stays in the background. The bushes are back where they stand
	// without Osmer.
	EXPECT_EQ(background(198, 84), 91);
	EXPECT_EQ(staticObject(12, 0), "bush at (214, 69)");
	EXPECT_EQ(staticObject(12, 2), "cbush at (-1, 69)");
	// He stays away.
	enterRoom(12);
	EXPECT_EQ(engine->getObjectRoom(206), kRoomNowhere);
}

// The talk turns on two things: 0x02 in _r12_flags and the business cards. Without the flag the
// first choices are offered, cards or not. With the flag but no cards a line is spoken and nothing
// changes; with both, 0x01 is added and 0x02 becomes 0x03.
TEST_F(FrellingtonHallAndRestaurant, TheLawyerMakesTheFinalContract) {
	const struct {
		byte flags;
		bool cards;
		const char *choicesAfter;
		byte flagsAfter;
		const char *text;
		int gameState;
	} cases[] = {
		{ 0x00, false, "269 270 187", 0x00, "", kStateRoom },
		{ 0x00, true, "269 270 187", 0x00, "", kStateRoom },
		{ 0x02, false, "", 0x02, "c04r line 233", kStateRoom },
		{ 0x02, true, "", 0x03, "c04 line 281", kStateRoom },
	};
	for (const auto &c : cases) {
		reset(12);
		carry(kLiorasContract);
		carry(kContract);
		if (c.cards)
			carry(kBusinessCards);
		logic()._r12_flags = c.flags;
		// Set beforehand so that kStateRoom in the rows with 0x02 shows the talk left the dialog.
		// In the rows without flags the choices stay open and the test sets the room state itself,
		// so the state tells nothing there.
		engine->_gameState = kStateDialog;
		talkTo(207);
		if (c.flags == 0)
			engine->_gameState = kStateRoom;
		EXPECT_EQ(choices(), c.choicesAfter) << (int)c.flags << " " << c.cards;
		EXPECT_EQ(logic()._r12_flags, c.flagsAfter) << (int)c.flags << " " << c.cards;
		EXPECT_EQ(engine->_currentText, c.text) << (int)c.flags << " " << c.cards;
		EXPECT_EQ(engine->_gameState, c.gameState) << (int)c.flags << " " << c.cards;
		// Bit 0x01 marks the final contract as made, and the rest follows from it: both papers
		// leave the inventory, the final contract enters it and 0x10 is set in the first list.
		const bool done = c.flagsAfter & 0x01;
		EXPECT_EQ(engine->getObjectRoom(kFinalContract), done ? kRoomInventory : kRoomNowhere);
		for (int paper : { kLiorasContract, kContract })
			EXPECT_EQ(engine->getObjectRoom(paper), done ? kRoomNowhere : kRoomInventory) << paper;
		EXPECT_EQ(logic()._merrifestListFlags1, done ? 0x10 : 0x00);
	}
	// The others in the hall are offered the same first lines.
	for (int object : { 209, 211, 212 }) {
		reset(12);
		talkTo(object);
		EXPECT_EQ(choices(), "269 270 187") << object;
		EXPECT_EQ(logic()._r12_talkObjectNumber, object);
	}
	reset(12);
	EXPECT_EQ(talkTo(210), -1);
	EXPECT_EQ(engine->_currentText, "c04 line 284");
}

TEST_F(FrellingtonHallAndRestaurant, TheWaitingHallsDialogAnswersByWhoIsAsked) {
	// papers: 1 Lior's contract carried, 2 the contract.
	const struct {
		int talker, line;
		int papers;
		bool again;
		int reply;
		const char *choicesAfter;
	} cases[] = {
		{ 207, 269, 0, true, 224, "271 272 273" }, { 207, 269, 3, true, 224, "271 272 274" },
		{ 207, 269, 1, true, 224, "271 272 273" }, { 207, 269, 2, true, 224, "271 272 273" },
		{ 209, 269, 3, true, 236, "1" },           { 211, 269, 0, true, 238, "1" },
		{ 212, 269, 0, true, 240, "1" },           { 207, 270, 0, true, 225, "1" },
		{ 209, 270, 0, true, 237, "1" },           { 211, 270, 0, true, 239, "1" },
		{ 210, 270, 0, true, 241, "1" },           { 207, 271, 0, true, 226, "269 270 187" },
		{ 207, 273, 0, true, 228, "269 270 187" }, { 207, 274, 3, true, 229, "279 280" },
		{ 207, 275, 0, false, -1, "1" },
	};
	for (const auto &c : cases) {
		reset(12);
		if (c.papers & 1)
			carry(kLiorasContract);
		if (c.papers & 2)
			carry(kContract);
		// Set directly instead of through talkTo(), because the same line gets its reply by this
		// number: 269 is answered with 224 by the lawyer but with 236 by 209.
		logic()._r12_talkObjectNumber = c.talker;
		const Answer a = chooseInDialog(c.line);
		EXPECT_EQ(a.again, c.again) << c.talker << " " << c.line;
		EXPECT_EQ(a.replies[0], c.reply) << c.talker << " " << c.line;
		EXPECT_EQ(a.x, c.reply == -1 ? -1 : 50) << c.line;
		EXPECT_EQ(a.y, c.reply == -1 ? -1 : 30) << c.line;
		EXPECT_EQ(choices(), c.choicesAfter) << c.talker << " " << c.line;
	}
	// Leaving ends the dialog only with the lawyer.
	for (int talker : { 207, 209 }) {
		// Both lines return false whoever is asked. With 209 the state stays at the kStateDialog
		// that chooseInDialog() put there.
		for (int line : { 187, 280 }) {
			reset(12);
			logic()._r12_talkObjectNumber = talker;
			EXPECT_FALSE(chooseInDialog(line).again);
			EXPECT_EQ(engine->_gameState, talker == 207 ? kStateRoom : kStateDialog) << talker << " " << line;
		}
	}
	// Signing: the tenth checklist line, then the lawyer's explanation or the contract.
	reset(12);
	logic()._r12_talkObjectNumber = 207;
	carry(kBusinessCards);
	EXPECT_FALSE(chooseInDialog(279).again);
	// 0x30 is 0x20 from the signing plus the 0x10 that comes with the final contract. The business
	// cards are all that is carried here; without them the explanation would be given instead.
	EXPECT_EQ(logic()._merrifestListFlags1, 0x30);
	EXPECT_EQ(engine->getObjectRoom(kFinalContract), kRoomInventory);
	EXPECT_EQ(engine->_gameState, kStateRoom);
}

TEST_F(FrellingtonHallAndRestaurant, TheRestaurantBeforeAndAfterTheMerrifest) {
	const struct {
		// held goes to _merrifestListFlags2 and flags to _r13_flags. With 0x08 held, the entry
		// adds 0x04 and makes event 1 due, unless 0x10 is already set: 0x10 becomes 0x14 and no
		// event follows.
		byte held, flags;
		byte pazo, back;
		byte flagsAfter;
		int event;
		bool newMask;
	} cases[] = {
		{ 0x00, 0x00, 92, 0, 0x00, 0, false },
		{ 0x00, 0x04, 0, 0, 0x04, 0, false },
		{ 0x08, 0x00, 93, 93, 0x04, 1, true },
		{ 0x08, 0x10, 93, 93, 0x14, 0, true },
	};
	for (const auto &c : cases) {
		reset(12);
		logic()._merrifestListFlags2 = c.held;
		logic()._r13_flags = c.flags;
		enterRoom(13);
		// The new background covers both pixels, so they read 93 together. Before that, (72, 60)
		// shows ptalk0 as 92 until 0x04 is set, while (300, 140) stays 0.
		EXPECT_EQ(background(72, 60), c.pazo) << (int)c.held << " " << (int)c.flags;
		EXPECT_EQ(background(300, 140), c.back) << (int)c.held;
		EXPECT_EQ(logic()._r13_flags, c.flagsAfter) << (int)c.held << " " << (int)c.flags;
		EXPECT_EQ(engine->_roomEventNum, c.event) << (int)c.held << " " << (int)c.flags;
		EXPECT_EQ(engine->walkIsPixelWalkable(200, 100), !c.newMask) << (int)c.held;
		EXPECT_EQ(staticObject(13, 0), c.held ? "table_1 at (-1, -1)" : "table_1 at (101, 52)");
		EXPECT_EQ(staticObject(13, 3), c.held ? "rail at (-1, -1)" : "rail at (0, 102)");
		EXPECT_EQ(staticObject(13, 4), c.held ? "newpc0 at (96, 53)" : "newpc0 at (-1, 53)");
		EXPECT_EQ(staticObject(13, 5), c.held ? "newpc1 at (0, 94)" : "newpc1 at (-1, 94)");
	}
	// The crew talks.
	engine->_roomEventNum = 1;
	logic()._r13_flags = 0x04;
	runRoomEvent();
	EXPECT_EQ(logic()._r13_flags, 0x14);
	EXPECT_EQ(engine->_currentText, "c04 line 421");
	EXPECT_EQ(choices(), "422 423 424");
	EXPECT_EQ(engine->_gameState, kStateDialog);
}

TEST_F(FrellingtonHallAndRestaurant, TheRestaurantsAndKitchensVerbs) {
	const struct {
		int room;
		VerbCase verb;
	} cases[] = {
		{ 13, { Verb::Use, 222, -1, 24 } },   { 13, { Verb::Use, 225, -1, 24 } },   { 13, { Verb::Use, 226, -1, 1 } },
		{ 13, { Verb::Use, 228, -1, 1 } },    { 13, { Verb::Use, 229, -1, 25 } },   { 18, { Verb::Use, 264, -1, 3 } },
		{ 18, { Verb::Use, 267, -1, 3 } },    { 18, { Verb::Use, 265, -1, 26 } },   { 18, { Verb::Use, 266, -1, 27 } },
		{ 13, { Verb::Use, 219, -1, 0 } },    { 13, { Verb::PickUp, 218, -1, 7 } }, { 18, { Verb::PickUp, 263, -1, 7 } },
		{ 13, { Verb::PickUp, 221, -1, 8 } }, { 18, { Verb::PickUp, 265, -1, 8 } }, { 13, { Verb::PickUp, 222, -1, 27 } },
		{ 13, { Verb::PickUp, 224, -1, 27 } }, { 13, { Verb::PickUp, 229, -1, 14 } }, { 18, { Verb::PickUp, 266, -1, 14 } },
		{ 13, { Verb::PickUp, 219, -1, 0 } }, { 13, { Verb::Give, 219, 39, 0 } },   { 13, { Verb::Open, 221, -1, 0 } },
		{ 18, { Verb::Give, 265, 44, 0 } },
	};
	for (const auto &c : cases) {
		reset(c.room);
		EXPECT_EQ(doVerb(c.verb.verb, c.verb.object, c.verb.first), c.verb.result)
		    << c.room << " " << verbName(c.verb.verb) << " " << c.verb.object;
	}
	reset(13);
	EXPECT_EQ(doVerb(Verb::Use, 218), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
	// The hallway is barred while Pazo is there.
	reset(13);
	EXPECT_EQ(doVerb(Verb::Use, 221), -1);
	EXPECT_EQ(engine->_currentText, "c03 line 49");
	EXPECT_EQ(engine->_currentRoomNumber, 13);
	// The verb reads the flag when it is used, so the door opens without entering the room again.
	// 0x04 is the bit that giving Pazo the ticket sets.
	logic()._r13_flags = 0x04;
	EXPECT_EQ(doVerb(Verb::Use, 221), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 18);
	EXPECT_EQ(engine->_bexelX, 67);
	EXPECT_EQ(engine->_bexelY, 110);
	EXPECT_EQ(engine->_fennickX, 56);
	EXPECT_EQ(engine->_fennickY, 109);
	EXPECT_TRUE(engine->_roomAnimationsActive);
	// Goes on from the kitchen reached just above, so there must be no reset() in between. The way
	// back places both actors at the hallway and turns the room animations off again.
	EXPECT_EQ(doVerb(Verb::Use, 263), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 13);
	EXPECT_FALSE(engine->_roomAnimationsActive);
	EXPECT_EQ(engine->_bexelX, 93);
	EXPECT_EQ(engine->_bexelY, 78);
	EXPECT_EQ(engine->_fennickX, 102);
	EXPECT_EQ(engine->_fennickY, 77);
}

TEST_F(FrellingtonHallAndRestaurant, TheKitchensTubeAndPizza) {
	const struct {
		int object, inventory, message;
		byte flag;
		int x, y;
		byte before, after;
	} cases[] = { { 264, kTube, 6, 0x02, 71, 63, 0, 95 }, { 267, kCheesePizza, 5, 0x01, 18, 92, 94, 0 } };
	// The two pictures work in opposite ways. Taking the tube draws notube over it, so the pixel
	// goes from 0 to 95; taking the pizza means its picture is no longer drawn, so the pixel goes
	// from 94 to 0. The object in the room and the one in the inventory have different numbers,
	// which is why both are checked.
	for (const auto &c : cases) {
		reset(18);
		EXPECT_EQ(background(c.x, c.y), c.before) << c.object;
		EXPECT_EQ(doVerb(Verb::PickUp, c.object), c.message) << c.object;
		EXPECT_EQ(logic()._r13_flags, c.flag) << c.object;
		EXPECT_EQ(engine->getObjectRoom(c.object), kRoomNowhere) << c.object;
		EXPECT_EQ(engine->getBexelInventoryItemQuantity(c.inventory), 1) << c.object;
		EXPECT_EQ(background(c.x, c.y), c.after) << c.object;
	}
}

TEST_F(FrellingtonHallAndRestaurant, PazoLeavesForRomeWithTheTicket) {
	reset(13);
	// talkTo() returns the first choice offered, here 183. The talk also walks or places Bexel at
	// (98, 84), away from the (150, 120) given by reset().
	EXPECT_EQ(talkTo(219), 183);
	EXPECT_EQ(choices(), "183 184 185 186 187");
	EXPECT_EQ(engine->_bexelX, 98);
	EXPECT_EQ(engine->_bexelY, 84);
	EXPECT_EQ(talkTo(220), -1);
	carry(kTicketToRome);
	// One verb does the whole exchange: the ticket goes, the sausage comes, Pazo leaves the room,
	// and 0x04 and 0x40 record it in the room flags and the first list.
	EXPECT_EQ(doVerb(Verb::Give, 219, kTicketToRome), -1);
	EXPECT_EQ(engine->getObjectRoom(kTicketToRome), kRoomNowhere);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kLuckySausage), 1);
	EXPECT_EQ(engine->getObjectRoom(219), kRoomNowhere);
	EXPECT_EQ(logic()._r13_flags, 0x04);
	EXPECT_EQ(logic()._merrifestListFlags1, 0x40);
	EXPECT_EQ(engine->_currentText, "c04 line 189");
}

TEST_F(FrellingtonHallAndRestaurant, TheRestaurantsDialogs) {
	const struct {
		int line;
		byte flags;
		bool again;
		int reply1, reply2, reply3;
		const char *choicesAfter;
		int gameState;
		byte flagsAfter;
	} cases[] = {
		{ 183, 0x00, true, -1, -1, -1, "1", kStateDialog, 0x08 },
		{ 183, 0x08, true, 100, 101, -1, "1", kStateDialog, 0x08 },
		{ 184, 0x00, true, 102, 103, 104, "1", kStateDialog, 0x00 },
		{ 185, 0x00, true, 105, 106, -1, "1", kStateDialog, 0x00 },
		{ 186, 0x00, true, 107, -1, -1, "1", kStateDialog, 0x00 },
		{ 187, 0x00, false, -1, -1, -1, "1", kStateRoom, 0x00 },
		{ 422, 0x00, true, -1, -1, -1, "429 430 431", kStateDialog, 0x00 },
		{ 423, 0x00, true, -1, -1, -1, "435 436 437", kStateDialog, 0x00 },
		{ 424, 0x00, true, 469, -1, -1, "438 439 440", kStateDialog, 0x00 },
		{ 429, 0x00, true, 472, -1, -1, "441 442 443", kStateDialog, 0x00 },
		{ 430, 0x00, true, 473, -1, -1, "1", kStateDialog, 0x00 },
		{ 431, 0x00, true, 474, -1, -1, "1", kStateDialog, 0x00 },
		{ 435, 0x00, true, 475, -1, -1, "422 423 424", kStateDialog, 0x00 },
		{ 436, 0x00, true, 476, -1, -1, "1", kStateDialog, 0x00 },
		{ 437, 0x00, true, 475, -1, -1, "422 423 424", kStateDialog, 0x00 },
		{ 439, 0x00, true, 477, -1, -1, "422 423 424", kStateDialog, 0x00 },
		{ 441, 0x00, true, 478, 479, -1, "1", kStateDialog, 0x00 },
		{ 442, 0x00, true, 480, 481, -1, "1", kStateDialog, 0x00 },
		{ 443, 0x00, true, -1, -1, -1, "445 446 447", kStateDialog, 0x00 },
		{ 446, 0x00, false, -1, -1, -1, "1", kStateRoom, 0x00 },
		{ 188, 0x00, false, -1, -1, -1, "1", kStateDialog, 0x00 },
	};
	for (const auto &c : cases) {
		reset(13);
		logic()._r13_flags = c.flags;
		const Answer a = chooseInDialog(c.line);
		EXPECT_EQ(a.again, c.again) << c.line;
		EXPECT_EQ(a.replies[0], c.reply1) << c.line;
		EXPECT_EQ(a.replies[1], c.reply2) << c.line;
		EXPECT_EQ(a.replies[2], c.reply3) << c.line;
		EXPECT_EQ(a.x, c.reply1 == -1 ? -1 : 200) << c.line;
		EXPECT_EQ(a.y, c.reply1 == -1 ? -1 : 30) << c.line;
		EXPECT_EQ(choices(), c.choicesAfter) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
		EXPECT_EQ(logic()._r13_flags, c.flagsAfter) << c.line;
	}
	// Pazo's first answer to 183 is his own line and the actor's three.
	reset(13);
	chooseInDialog(183);
	EXPECT_EQ(engine->_currentText, "c04 line 14");
	// The kitchen answers no dialog line.
	reset(18);
	// The same line is answered with 102 in room 13, so the answer depends on the current room and
	// not on the line alone.
	EXPECT_EQ(chooseInDialog(184).replies[0], -1);
}

} // End of anonymous namespace
