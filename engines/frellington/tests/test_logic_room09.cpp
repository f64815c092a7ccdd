/*
 * Checks the logic of rooms 9 and 10: what verbs return, which menus and replies follow a choice,
 * and how items and money change hands. The tests set room flags and inventories, act through
 * doVerb, talkTo or chooseInDialog, and compare flags, pixels, texts and game state. Progress is
 * shared through the checklist fields _merrifestListFlags1 and _merrifestListFlags2, and a
 * purchase is carried from one choice to the next in _r10_selectedItemToBuy. Changed flags reach
 * the background only at the next redraw, so tests that set them by hand call loadRoomBackground
 * before reading a pixel.
 */
#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

const int kDollar = 28;
const int kUnusedTicket = 29;
const int kTopHat = 43;
const int kCape = 48;
const int kWinningTicket = 53;
const int kJawbreakers = 63;
const int kLiorasContract = 66;
const int kCandyBar = 67;
const int kGum = 68;
const int kContract = 71;

// The video store and the corner shop.
class FrellingtonShops : public RoomLogicTest {
protected:
	// Colours 75 to 81 are distinct, so a pixel that reads 0 means no state picture covers it.
	void SetUp() override {
		RoomLogicTest::SetUp();
		writeRoom(9, RoomPictures().solid("man", 75).frames("sign", 3).frames("strick", 17).frames("utrick", 2).blank({ "display", "entry", "counter" }));
		RoomPictures shop;
		shop.solid("cticket", 76).solid("money", 77).solid("candybar", 78).solid("nogum", 79).solid("nojawb", 80);
		shop.frames("getmon", 5).frames("puttick", 4).frames("gest", 7);
		// The shop's archive also holds the unused ticket's close-up, which the engine keeps open.
		shop.blank({ "win", "nowin" }).solid("ticket", 81, 320, 150);
		writeRoom(10, shop);
		// Must come after writeRoom(10), which supplies the archive opened here.
		engine->_r10Gxl.reset(new GxlArchive("r10"));
		enterRoom(9);
	}
	void reset(int room) {
		engine->initRoomObjects();
		// These counts are zeroed for both actors, so a later count of 1 comes from the action
		// under test and not from the case before.
		for (int object : { kDollar, kTopHat, kCape, kWinningTicket, kJawbreakers, kLiorasContract, kCandyBar, kGum, kContract }) {
			engine->setBexelInventoryItemQuantity(object, 0);
			engine->setFennickInventoryItemQuantity(object, 0);
		}
		logic()._r9_flags = logic()._r10_flags = 0;
		logic()._r9_dialogVariant = 0;
		// -1 means that no purchase is under way; 0, 1 and 2 are the items that can be chosen.
		logic()._r10_selectedItemToBuy = -1;
		logic()._merrifestListFlags1 = logic()._merrifestListFlags2 = 0;
		engine->selectActorBexel();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(180, 120);
		// The room is entered after the flags are zeroed, so its first picture shows none of the
		// previous case's state.
		enterRoom(room);
		engine->_dialogChoices[0] = -1;
		engine->_currentText.clear();
	}
	// Puts the engine in the dialog state with a one-entry menu before choosing. A menu of "1"
	// afterwards means the choice set no new one, and a changed game state is the choice's own
	// doing.
	Answer chooseInDialog(int line) {
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, -1, -1, -1, -1);
		return choose(line);
	}
};

TEST_F(FrellingtonShops, TheVideoStoresVerbs) {
	const VerbCase cases[] = {
		{ Verb::PickUp, 255, -1, 7 },  { Verb::PickUp, 256, -1, 29 }, { Verb::PickUp, 257, -1, 29 },
		{ Verb::PickUp, 258, -1, 8 },  { Verb::PickUp, 262, -1, 8 },  { Verb::PickUp, 259, -1, 58 },
		{ Verb::PickUp, 260, -1, 59 }, { Verb::PickUp, 261, -1, 57 }, { Verb::Use, 256, -1, 72 },
		{ Verb::Use, 257, -1, 68 },    { Verb::Use, 259, -1, 73 },    { Verb::Use, 260, -1, 74 },
		{ Verb::Use, 258, -1, 0 },     { Verb::Push, 256, -1, 5 },    { Verb::Push, 257, -1, 6 },
		{ Verb::Push, 258, -1, 0 },    { Verb::Give, 256, 48, 0 },    { Verb::Open, 258, -1, 0 },
	};
	// Runs each case on a room with clean flags and inventories, so the order of the table doesn't
	// matter.
	expectVerbs(cases, [&] { reset(9); });
	EXPECT_EQ(doVerb(Verb::Use, 255), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
	EXPECT_FALSE(engine->_roomAnimationsActive);
	// The man in the back, until the trick is on the checklist.
	for (byte list : { 0x00, 0x01 }) {
		reset(9);
		logic()._merrifestListFlags1 = list;
		// reset drew the room before the checklist bit was set. Bit 0x01 takes the man out of the
		// picture, and his pixel goes from 75 to 0.
		engine->loadRoomBackground();
		EXPECT_EQ(background(211, 59), list ? 0 : 75) << (int)list;
	}
}

// The bits count gifts and don't name them: whichever item comes first gives 0x01, and the second
// makes it 0x03. Running both orders keeps that true.
TEST_F(FrellingtonShops, TheManDoesHisTrickWithCapeAndTopHatInEitherOrder) {
	for (bool capeFirst : { true, false }) {
		reset(9);
		carry(kCape);
		carry(kTopHat);
		// Anything else only brings Fennick up to him.
		EXPECT_EQ(doVerb(Verb::Give, 257, kDollar), 0);
		EXPECT_EQ(engine->_fennickX, 173);
		EXPECT_EQ(engine->_fennickY, 86);
		EXPECT_EQ(doVerb(Verb::Give, 257, capeFirst ? kCape : kTopHat), -1);
		EXPECT_EQ(logic()._r9_flags, 0x01);
		EXPECT_EQ(engine->_currentText, "c04r line 199");
		EXPECT_EQ(doVerb(Verb::Give, 257, capeFirst ? kTopHat : kCape), -1);
		EXPECT_EQ(logic()._r9_flags, 0x03);
		EXPECT_EQ(engine->_currentText, "c04r line 202");
		// The same menu that talking to the man gives once 0x02 is set.
		EXPECT_EQ(choices(), "246 253 254 249 255");
		EXPECT_EQ(engine->_gameState, kStateDialog);
		for (int object : { kCape, kTopHat }) {
			EXPECT_EQ(engine->getObjectRoom(object), kRoomNowhere) << object;
			EXPECT_EQ(engine->getBexelInventoryItemQuantity(object), 0) << object;
		}
	}
}

// For object 256 the checks have an order: _merrifestListFlags2 bit 0x08 ends the talk with a text
// and no menu, even with the contract carried. Otherwise the variant follows the story: 0 with the
// contract, 1 without it, 2 when bit 0x02 is ticked on the first list.
TEST_F(FrellingtonShops, TalkingInTheVideoStore) {
	const struct {
		int object;
		byte list1, list2, flags;
		bool contract;
		const char *choicesAfter;
		int variant;
		const char *text;
	} cases[] = {
		{ 256, 0x00, 0x08, 0x00, true, "", 0, "c04r2 line 43" },
		{ 256, 0x00, 0x00, 0x00, true, "231 232 233 240 235", 0, "" },
		{ 256, 0x00, 0x00, 0x00, false, "231 232 233 234 235", 1, "" },
		{ 256, 0x02, 0x00, 0x00, false, "243 232 233 244 235", 2, "" },
		{ 257, 0x00, 0x00, 0x02, false, "246 253 254 249 255", 0, "" },
		{ 257, 0x00, 0x00, 0x00, false, "246 247 248 249 250", 0, "c04r line 193" },
		{ 258, 0x00, 0x00, 0x00, false, "", 0, "" },
	};
	for (const auto &c : cases) {
		reset(9);
		logic()._merrifestListFlags1 = c.list1;
		logic()._merrifestListFlags2 = c.list2;
		logic()._r9_flags = c.flags;
		// 7 is a value no row expects, so a match proves that the talk wrote the variant itself.
		logic()._r9_dialogVariant = 7;
		if (c.contract)
			carry(kLiorasContract);
		talkTo(c.object);
		EXPECT_EQ(choices(), c.choicesAfter) << c.object << " " << (int)c.list1 << " " << c.contract;
		EXPECT_EQ(engine->_currentText, c.text) << c.object;
		// The variant is compared just where a menu for 256 was built; the other rows say nothing
		// about it.
		if (c.object == 256 && c.list2 == 0) {
			EXPECT_EQ(logic()._r9_dialogVariant, c.variant) << c.contract << " " << (int)c.list1;
		}
	}
}

// _r9_dialogVariant remembers which main menu to go back to after a side menu. With variant 0,
// choice 236 returns to the menu holding 240; with variant 1, choice 239 returns to the one
// holding 234. Choice 246 follows the trick instead, answering 194 at flags 0x00, 203 at 0x02 and
// 204 at 0x06.
TEST_F(FrellingtonShops, TheVideoStoresDialog) {
	const struct {
		int line;
		byte list1, flags;
		int variant;
		bool again;
		int reply1, reply2, reply3;
		int x;
		const char *choicesAfter;
		int gameState;
	} cases[] = {
		{ 231, 0x00, 0x00, 1, true, 177, -1, -1, 150, "236 237 238 239 187", kStateDialog },
		{ 240, 0x01, 0x00, 0, true, 186, 187, 188, 150, "241 242", kStateDialog },
		{ 232, 0x00, 0x00, 1, true, 178, -1, -1, 150, "1", kStateDialog },
		{ 234, 0x00, 0x00, 1, true, 178, -1, -1, 150, "1", kStateDialog },
		{ 233, 0x00, 0x00, 1, true, 179, -1, -1, 150, "1", kStateDialog },
		{ 236, 0x00, 0x00, 0, false, 180, -1, -1, 150, "231 232 233 240 235", kStateDialog },
		{ 239, 0x00, 0x00, 1, false, 183, -1, -1, 150, "231 232 233 234 235", kStateDialog },
		{ 241, 0x00, 0x00, 0, false, 189, -1, -1, 150, "1", kStateRoom },
		{ 187, 0x00, 0x00, 0, false, -1, -1, -1, -1, "1", kStateRoom },
		{ 235, 0x00, 0x00, 0, false, -1, -1, -1, -1, "1", kStateRoom },
		{ 255, 0x00, 0x00, 0, false, -1, -1, -1, -1, "1", kStateRoom },
		{ 243, 0x00, 0x00, 2, true, 190, -1, -1, 150, "1", kStateDialog },
		{ 244, 0x00, 0x00, 2, true, 191, -1, -1, 150, "1", kStateDialog },
		{ 246, 0x00, 0x00, 0, true, 194, -1, -1, 250, "1", kStateDialog },
		{ 246, 0x00, 0x02, 0, true, 203, -1, -1, 250, "1", kStateDialog },
		{ 246, 0x00, 0x06, 0, true, 204, -1, -1, 250, "1", kStateDialog },
		{ 247, 0x00, 0x00, 0, true, 195, -1, -1, 250, "1", kStateDialog },
		{ 248, 0x00, 0x00, 0, true, 197, -1, -1, 250, "1", kStateDialog },
		{ 249, 0x00, 0x00, 0, true, 198, -1, -1, 250, "1", kStateDialog },
		{ 249, 0x00, 0x02, 0, true, 210, -1, -1, 250, "1", kStateDialog },
		{ 253, 0x00, 0x02, 0, true, 205, 206, 207, 250, "1", kStateDialog },
		{ 254, 0x00, 0x02, 0, true, 208, 209, -1, 250, "1", kStateDialog },
		{ 245, 0x00, 0x00, 0, false, -1, -1, -1, -1, "1", kStateDialog },
	};
	for (const auto &c : cases) {
		reset(9);
		logic()._merrifestListFlags1 = c.list1;
		logic()._r9_flags = c.flags;
		logic()._r9_dialogVariant = c.variant;
		const Answer a = chooseInDialog(c.line);
		EXPECT_EQ(a.again, c.again) << c.line;
		EXPECT_EQ(a.replies[0], c.reply1) << c.line;
		EXPECT_EQ(a.replies[1], c.reply2) << c.line;
		EXPECT_EQ(a.replies[2], c.reply3) << c.line;
		EXPECT_EQ(a.x, c.x) << c.line;
		// The two speakers have fixed places, (150, 15) and (250, 25), so y follows from x. Where
		// nothing is said, both are -1.
		EXPECT_EQ(a.y, c.x == 250 ? 25 : c.x == 150 ? 15 : -1) << c.line;
		EXPECT_EQ(choices(), c.choicesAfter) << c.line << " " << c.variant;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
	}
	// Halvard hands over the contract once the trick is on the checklist; 241 ticks off the video.
	reset(9);
	// The same choice 231 hands over no contract in the table above, where this bit is clear;
	// there it answers 177 and opens a side menu.
	logic()._merrifestListFlags1 = 0x01;
	chooseInDialog(231);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kContract), 1);
	EXPECT_EQ(engine->_currentText, "c04r line 185");
	chooseInDialog(241);
	// No reset since the bit was set by hand, so 0x02 is added to 0x01 and gives 0x03.
	EXPECT_EQ(logic()._merrifestListFlags1, 0x03);
	// The trick is reported once.
	reset(9);
	logic()._r9_flags = 0x02;
	chooseInDialog(246);
	// Bit 0x04 records that the report was made. Asking again at 0x06 gets 204 in place of 203.
	EXPECT_EQ(logic()._r9_flags, 0x06);
	EXPECT_EQ(logic()._merrifestListFlags1, 0x01);
	// Both actors have their say at 248, and the one who asked is active again.
	reset(9);
	chooseInDialog(248);
	// Bexel asked, so the switch of actors needed for Fennick's part must be undone before the
	// choice returns.
	EXPECT_TRUE(engine->isActorBexel());
	EXPECT_EQ(engine->_currentText, "c04 line 252");
}

// Bits 0x02, 0x01 and 0x40 add a ticket, money or candy bar to the counter. Bits 0x10 and 0x20
// work the other way round: they draw the pictures for gum and jawbreakers gone from the shelf, 79
// and 80.
TEST_F(FrellingtonShops, TheCornerShopShowsTheCounterAndShelves) {
	const struct {
		byte flags;
		byte ticket, money, candy, gum, jawbreakers;
	} cases[] = {
		{ 0x00, 0, 0, 0, 0, 0 },   { 0x02, 76, 0, 0, 0, 0 }, { 0x01, 0, 77, 0, 0, 0 },
		{ 0x40, 0, 0, 78, 0, 0 }, { 0x30, 0, 0, 0, 79, 80 },
	};
	for (const auto &c : cases) {
		reset(10);
		logic()._r10_flags = c.flags;
		// Needed because the flags changed after the room was entered.
		engine->loadRoomBackground();
		EXPECT_EQ(background(147, 100), c.ticket) << (int)c.flags;
		EXPECT_EQ(background(139, 101), c.money) << (int)c.flags;
		EXPECT_EQ(background(135, 100), c.candy) << (int)c.flags;
		EXPECT_EQ(background(248, 88), c.gum) << (int)c.flags;
		EXPECT_EQ(background(271, 88), c.jawbreakers) << (int)c.flags;
	}
}

TEST_F(FrellingtonShops, TheCornerShopsVerbs) {
	const VerbCase cases[] = {
		{ Verb::PickUp, 184, -1, 54 }, { Verb::PickUp, 185, -1, 16 }, { Verb::PickUp, 186, -1, 53 },
		{ Verb::PickUp, 187, -1, 15 }, { Verb::PickUp, 188, -1, 15 }, { Verb::PickUp, 189, -1, 8 },
		{ Verb::PickUp, 182, -1, -1 }, { Verb::PickUp, 183, -1, -1 }, { Verb::PickUp, 180, -1, 0 },
		{ Verb::Use, 184, -1, 68 },    { Verb::Use, 185, -1, 69 },    { Verb::Use, 186, -1, 67 },
		{ Verb::Use, 187, -1, 23 },    { Verb::Use, 188, -1, 23 },    { Verb::Use, 182, -1, 3 },
		{ Verb::Use, 183, -1, 3 },     { Verb::Use, 190, -1, 3 },     { Verb::Use, 191, -1, 3 },
		{ Verb::Use, 180, -1, 0 },     { Verb::Use, 192, -1, 0 },     { Verb::Push, 184, -1, 3 },
		{ Verb::Push, 185, -1, 4 },    { Verb::Push, 186, -1, 0 },    { Verb::Open, 185, -1, 8 },
		{ Verb::Open, 186, -1, 7 },    { Verb::Open, 184, -1, 0 },    { Verb::Give, 181, kDollar, 0 },
	};
	expectVerbs(cases, [&] { reset(10); });
	// Unpaid wares stay on the shelf.
	for (int object : { 182, 183 }) {
		reset(10);
		doVerb(Verb::PickUp, object);
		// Both objects return -1 in the table above, so the text is what tells the two refusals
		// apart.
		EXPECT_EQ(engine->_currentText, object == 182 ? "c04r line 6" : "c04r line 7");
		EXPECT_EQ(logic()._r10_flags, 0);
	}
	// Neither item may reach the inventory from an unpaid attempt.
	EXPECT_EQ(engine->getObjectRoom(kGum), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(kJawbreakers), kRoomNowhere);
	// The salesgirl answers by the active actor.
	const struct {
		Verb verb;
		bool fennick;
		int result;
	} girl[] = { { Verb::PickUp, false, 17 }, { Verb::PickUp, true, 18 }, { Verb::Use, false, 21 }, { Verb::Use, true, 22 } };
	for (const auto &g : girl) {
		reset(10);
		if (g.fennick)
			engine->selectActorFennick();
		EXPECT_EQ(doVerb(g.verb, 181), g.result) << verbName(g.verb) << " " << g.fennick;
	}
	reset(10);
	EXPECT_EQ(doVerb(Verb::Use, 189), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
	// Only Fennick may ask for the jawbreakers.
	reset(10);
	// Bexel's menu has 5 in the place where Fennick's has 1, the choice for the jawbreakers.
	EXPECT_EQ(talkTo(181), 0);
	EXPECT_EQ(choices(), "0 5 2 3 4");
	engine->selectActorFennick();
	EXPECT_EQ(talkTo(181), 0);
	EXPECT_EQ(choices(), "0 1 2 3 4");
	EXPECT_EQ(talkTo(184), -1);
}

// Each actor pays from his own count. Bexel with 5 dollars is offered 6 and 7, while Fennick with
// 0 gets just 8, even though his partner could pay.
TEST_F(FrellingtonShops, BuyingNeedsTheActiveActorsOwnDollar) {
	// Bexel carries the pair's dollars; Fennick has none of his own.
	const struct {
		int item;
		bool fennick;
		const char *choicesAfter;
	} cases[] = { { 0, false, "6 7" }, { 1, true, "8" }, { 2, false, "6 7" }, { 2, true, "8" } };
	for (const auto &c : cases) {
		reset(10);
		engine->setBexelInventoryItemQuantity(kDollar, 5);
		if (c.fennick)
			engine->selectActorFennick();
		// The dialog checks whom the actor is talking to. With another object number the same
		// choice gets no answer, as shown further down with 184.
		engine->_objectNumber = 181;
		const Answer a = chooseInDialog(c.item);
		EXPECT_TRUE(a.again) << c.item;
		EXPECT_EQ(a.replies[0], 3) << c.item;
		EXPECT_EQ(a.x, 320) << c.item;
		EXPECT_EQ(a.y, 70) << c.item;
		// The item is remembered even when the actor can't pay, so choice 8 has a selection to
		// clear just as 7 does.
		EXPECT_EQ(logic()._r10_selectedItemToBuy, c.item) << c.item;
		EXPECT_EQ(choices(), c.choicesAfter) << c.item << " " << c.fennick;
	}
	// Not buying after all restores the first menu.
	for (int line : { 7, 8 }) {
		reset(10);
		engine->_objectNumber = 181;
		// Any value other than -1 would do; it lets the check below see that the selection is
		// really dropped.
		logic()._r10_selectedItemToBuy = 2;
		const Answer a = chooseInDialog(line);
		EXPECT_FALSE(a.again);
		EXPECT_EQ(a.replies[0], line == 8 ? 4 : -1) << line;
		EXPECT_EQ(logic()._r10_selectedItemToBuy, -1) << line;
		EXPECT_EQ(choices(), "0 5 2 3 4") << line;
	}
	// The other lines.
	const struct {
		int line;
		int reply1, reply2;
		int gameState;
	} lines[] = { { 3, 0, -1, kStateDialog }, { 4, -1, -1, kStateRoom }, { 5, 1, 2, kStateDialog }, { 9, -1, -1, kStateDialog } };
	for (const auto &l : lines) {
		reset(10);
		engine->_objectNumber = 181;
		const Answer a = chooseInDialog(l.line);
		EXPECT_FALSE(a.again) << l.line;
		EXPECT_EQ(a.replies[0], l.reply1) << l.line;
		EXPECT_EQ(a.replies[1], l.reply2) << l.line;
		EXPECT_EQ(engine->_gameState, l.gameState) << l.line;
	}
	// Talking to anyone else answers nothing; a ticket waiting on the counter stops every sale.
	reset(10);
	engine->_objectNumber = 184;
	EXPECT_EQ(chooseInDialog(0).replies[0], -1);
	// Set with the room already drawn, which is enough, because the sale looks at the flag and not
	// at the picture.
	logic()._r10_flags = 0x02;
	engine->_objectNumber = 181;
	const Answer waiting = chooseInDialog(0);
	EXPECT_EQ(waiting.replies[0], 5);
	EXPECT_EQ(engine->_gameState, kStateRoom);
	// The refusal comes before the item is stored, so no half-made purchase is left behind.
	EXPECT_EQ(logic()._r10_selectedItemToBuy, -1);
}

// Every ware has a paid bit and a taken bit, and picking it up trades one for the other.
// Jawbreakers go from 0x08 to 0x20, gum from 0x04 to 0x10.
TEST_F(FrellingtonShops, PaidWaresAreTakenFromTheShelf) {
	const struct {
		int item;
		byte paid, taken;
		int shelf, inventory;
		int x, y;
		byte picture;
	} cases[] = { { 1, 0x08, 0x20, 183, kJawbreakers, 271, 88, 80 }, { 2, 0x04, 0x10, 182, kGum, 248, 88, 79 } };
	for (const auto &c : cases) {
		reset(10);
		engine->selectActorFennick();
		engine->setFennickInventoryItemQuantity(kDollar, 1);
		engine->_objectNumber = 181;
		// Skips the choice of item, whose result is just this number, and goes straight to paying
		// with 6.
		logic()._r10_selectedItemToBuy = c.item;
		const Answer a = chooseInDialog(6);
		EXPECT_FALSE(a.again);
		EXPECT_EQ(engine->_gameState, kStateRoom);
		EXPECT_EQ(logic()._r10_flags, c.paid) << c.item;
		EXPECT_EQ(engine->getFennickInventoryItemQuantity(kDollar), 0) << c.item;
		EXPECT_EQ(logic()._r10_selectedItemToBuy, -1);
		EXPECT_EQ(engine->_currentText, "c04r line 8");
		// The money was on the counter for one redraw only.
		EXPECT_EQ(background(139, 101), 0);
		EXPECT_EQ(doVerb(Verb::PickUp, c.shelf), -1);
		EXPECT_EQ(logic()._r10_flags, c.taken) << c.item;
		EXPECT_EQ(engine->getFennickInventoryItemQuantity(c.inventory), 1) << c.item;
		// The shelf object stays in the room while a separate inventory item goes to the actor, so
		// 183 is still there after kJawbreakers is gained.
		EXPECT_EQ(engine->getObjectRoom(c.shelf), 10) << c.item;
		EXPECT_EQ(background(c.x, c.y), c.picture) << c.item;
	}
}

// Runs as one sequence without a reset until the last case, and each step builds on the flags left
// by the one before: 0x02, 0x42, 0x40, 0x00.
TEST_F(FrellingtonShops, TheLotteryTicketAndTheCandyBar) {
	reset(10);
	engine->setBexelInventoryItemQuantity(kDollar, 2);
	engine->_objectNumber = 181;
	// Item 0 is the lottery ticket. Unlike the shelf wares it sets no paid bit: object 190 is put
	// in the room, and 0x02 keeps it drawn on the counter.
	logic()._r10_selectedItemToBuy = 0;
	chooseInDialog(6);
	EXPECT_EQ(logic()._r10_flags, 0x02);
	EXPECT_EQ(engine->getObjectRoom(190), 10);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kDollar), 1);
	EXPECT_EQ(background(147, 100), 76);
	// The winning ticket handed over while the bought one still waits: the waiting ticket stays
	// drawn, and the candy bar comes.
	carry(kWinningTicket);
	EXPECT_EQ(doVerb(Verb::Give, 181, kWinningTicket), -1);
	// 0x40 for the candy bar joins 0x02 instead of replacing it. Losing 0x02 here would wipe the
	// bought ticket from the counter while object 190 still lay there.
	EXPECT_EQ(logic()._r10_flags, 0x42);
	EXPECT_EQ(background(147, 100), 76);
	EXPECT_EQ(background(135, 100), 78);
	EXPECT_EQ(engine->getObjectRoom(191), 10);
	EXPECT_EQ(engine->getObjectRoom(kWinningTicket), kRoomNowhere);
	EXPECT_EQ(engine->_currentText, "c04r line 9");
	// Taking the bought ticket opens its close-up.
	EXPECT_EQ(doVerb(Verb::PickUp, 190), -1);
	EXPECT_EQ(logic()._r10_flags, 0x40);
	EXPECT_EQ(engine->getObjectRoom(190), kRoomNowhere);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kUnusedTicket), 1);
	EXPECT_EQ(engine->_gameState, kStateUnusedTicket);
	// The candy bar.
	engine->_gameState = kStateRoom;
	EXPECT_EQ(doVerb(Verb::PickUp, 191), -1);
	EXPECT_EQ(logic()._r10_flags, 0x00);
	EXPECT_EQ(engine->getObjectRoom(191), kRoomNowhere);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kCandyBar), 1);
	EXPECT_EQ(background(135, 100), 0);
	// The winning ticket alone shows for one redraw.
	reset(10);
	carry(kWinningTicket);
	doVerb(Verb::Give, 181, kWinningTicket);
	EXPECT_EQ(logic()._r10_flags, 0x40);
	// With 0x02 clear beforehand, the pixel must be back at 0, in contrast to the 76 seen above
	// when a bought ticket was waiting.
	EXPECT_EQ(background(147, 100), 0);
}

} // End of anonymous namespace
