/*
 * Runs the game logic inside a real engine on a test host and checks how verbs, dialog lines and
 * room events reach their rooms, then what the rooms do with them. The base fixture writes the
 * start-up files and starts a game; the room fixtures derived from it call that first and then
 * write their own room archives. Most tests walk a table: a row sets story flags, objects and
 * actor, calls one entry point, and compares the returned number, the flags, the rooms of objects,
 * the text and the pixels. Pictures are blocks of one colour, so a single pixel tells which
 * picture was drawn last at a spot. Flags, objects and game state live in the shared engine and
 * carry over from row to row unless the loop resets them.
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
#include "frellington/screen.h"
#include "frellington/sound.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// A logic whose handlers record the entry point and the room they were called in, and answer
// with a value of their own.
class RecordingLogic : public GameLogic {
public:
	explicit RecordingLogic(FrellingtonEngine *engine) : GameLogic(engine) {}

	// The log of handler calls, oldest first, as "name@room" joined by single spaces. Tests
	// compare the whole string, so a handler called twice or in the wrong order fails as surely as
	// one not called at all.
	Common::String calls;
	void record(const char *what) {
		if (!calls.empty())
			calls += ' ';
		// The room is read from the engine at the time of the call and not from the table row that
		// led here. A refresh of room 3 made while room 5 is current is therefore logged as
		// "background@5".
		calls += Common::String::format("%s@%d", what, _engine->_currentRoomNumber);
	}
	// The verbs answer with different numbers, so a table entry wired to the wrong handler shows
	// in the result as well as in the log. For open the answer is 0, the same as a room without a
	// handler gives, so there only the log tells the two apart.
	int pickUp() { record("pickUp"); return 11; }
	int use() { record("use"); return 12; }
	void talkTo() { record("talkTo"); }
	int push() { record("push"); return 13; }
	int pull() { record("pull"); return -1; }
	int open() { record("open"); return 0; }
	int close() { record("close"); return 15; }
	int give() { record("give"); return 16; }
	// Leaves the second and third reply as they come in, so that a test can see what the
	// dispatcher put there before the call. It sets the position and first reply to values other
	// than -1, which shows that a handler's own outputs get through.
	bool dialog(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
		record("dialog");
		textX = 7;
		textY = 8;
		reply1 = 100;
		(void)reply2;
		(void)reply3;
		return true;
	}
	void background() { record("background"); }
	void animations() { record("animations"); }
	void event1() { record("event1"); }
	void event2() { record("event2"); }
	void event3() { record("event3"); }
	void event4() { record("event4"); }
	void event5() { record("event5"); }
	void eventOther() { record("eventOther"); }
};

// Turns a member function of a derived logic into the type the room table holds. The cast compiles
// for whatever class derives from GameLogic, but a call through the result is defined only on an
// object that really is a T, so a table built with it belongs with a logic of that same class.
template<typename T>
VerbHandler verb(int (T::*f)()) {
	return static_cast<VerbHandler>(f);
}
template<typename T>
RoomHandler action(void (T::*f)()) {
	return static_cast<RoomHandler>(f);
}

// Room 3 has every entry point and events "1, 2, other 3"; room 6 has events 1 to 4 and nothing
// else; room 7 has one handler for any event; room 9 has events 1 and 5; every other room has none.
Common::Array<RoomHandlers> recordingTable() {
	// One row per room number, so the room serves directly as the index. The rows are reset to a
	// value-initialised RoomHandlers before a few are filled, and the tests count on an entry left
	// alone there meaning that the room has no handler.
	Common::Array<RoomHandlers> rows(kLogicRoomCount);
	for (RoomHandlers &row : rows)
		row = RoomHandlers();
	RoomHandlers &r3 = rows[3];
	r3.pickUp = verb(&RecordingLogic::pickUp);
	r3.use = verb(&RecordingLogic::use);
	r3.talkTo = action(&RecordingLogic::talkTo);
	r3.push = verb(&RecordingLogic::push);
	r3.pull = verb(&RecordingLogic::pull);
	r3.open = verb(&RecordingLogic::open);
	r3.close = verb(&RecordingLogic::close);
	r3.give = verb(&RecordingLogic::give);
	r3.dialogSelect = static_cast<DialogSelectHandler>(&RecordingLogic::dialog);
	r3.refreshBackground = action(&RecordingLogic::background);
	r3.updateAnimations = action(&RecordingLogic::animations);
	// Numbered handlers are stored from index 0 while events count from 1, so event 1 is found at
	// index 0. Room 3 fills the first two places and the catch-all, which makes event 3 and event
	// 7 both end in event3.
	r3.events.numbered[0] = action(&RecordingLogic::event1);
	r3.events.numbered[1] = action(&RecordingLogic::event2);
	r3.events.other = action(&RecordingLogic::event3);
	RoomHandlers &r6 = rows[6];
	r6.events.numbered[0] = action(&RecordingLogic::event1);
	r6.events.numbered[1] = action(&RecordingLogic::event2);
	r6.events.numbered[2] = action(&RecordingLogic::event3);
	r6.events.numbered[3] = action(&RecordingLogic::event4);
	rows[7].events.other = action(&RecordingLogic::eventOther);
	RoomHandlers &r9 = rows[9];
	r9.events.numbered[0] = action(&RecordingLogic::event1);
	// Event 5 sits at index 4 with the places for events 2 to 4 left empty and no catch-all set.
	// Event 2 in room 9 must then do nothing, while event 5 beyond the gap is still found.
	r9.events.numbered[4] = action(&RecordingLogic::event5);
	return rows;
}

// The base of all room fixtures: a host with the start-up files, the menu archive and message
// files, and an engine whose game has just started in room 0 with the menu event pending. Derived
// fixtures clear that event before they test a room of their own.
class FrellingtonLogic : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		ASSERT_TRUE(writeStartupFiles(*host));
		for (const char *file : { "c00", "c04", "c04r", "c04r2", "c11" })
			ASSERT_TRUE(writeMessages(*host, file, 540));
		ASSERT_TRUE(writeMenuArchive(*host));
		// The close-up pictures of "m05".
		Common::Array<GxlMember> m05;
		m05.push_back(pcxMember("backg", solidPcx(320, 150, 0)));
		m05.push_back(pcxMember("list", solidPcx(320, 200, 70)));
		m05.push_back(pcxMember("adline", solidPcx(4, 4, 71)));
		m05.push_back(pcxMember("comline", solidPcx(4, 4, 72)));
		m05.push_back(pcxMember("timeline", solidPcx(4, 4, 73)));
		m05.push_back(pcxMember("memo", solidPcx(320, 200, 74)));
		m05.push_back(pcxMember("fboard", solidPcx(10, 10, 75)));
		// The archive is built twice, once for its bytes and once for its size. Both temporaries
		// live until the call that uses them has returned, so the pointer stays good that long.
		ASSERT_TRUE(host->writeGameFile("m05.GXL", writeGxl(m05).data(), writeGxl(m05).size()));
		ASSERT_TRUE(host->writeGameFile("sv14.snd", Bytes(90, 0x80).data(), 90));
		engine.reset(newEngineWithSurfaces());
		// The sound manager is put in place before the game starts, and the surfaces come with the
		// engine. startGame enters room 0, so all that a room needs has to be there by then.
		engine->_sound.reset(new SoundManager(engine.get(), host->mixer()));
		engine->startGame();
	}
	// Reads one pixel of what the player sees. The surface may be used only between lock and
	// unlock, so the byte is copied out first and the screen released before returning; a return
	// in between would leave the screen locked.
	byte screen(int x, int y) {
		Graphics::Surface *vga = g_system->lockScreen();
		const byte c = *(const byte *)vga->getBasePtr(x, y);
		g_system->unlockScreen();
		return c;
	}
	// Reads the room picture the engine keeps apart from the screen. Tests of room drawing use it
	// because handlers and loadRoomBackground change it at once, so nothing has to be shown first.
	byte background(int x, int y) { return *(const byte *)engine->_backgroundSurface->getBasePtr(x, y); }
	// Declared before the engine on purpose: members are destroyed in reverse order, so the engine
	// and its sound manager, which was given the host's mixer, go first while the host still
	// exists.
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonLogic, EachEntryPointReachesTheHandlerOfTheCurrentRoom) {
	// The table is a local declared ahead of the logic, because the logic is handed a bare pointer
	// to its rows. The rows have to stay alive and unmoved for as long as entry points are called.
	const Common::Array<RoomHandlers> table = recordingTable();
	RecordingLogic logic(engine.get());
	logic.setRoomHandlers(table.data());
	engine->_currentRoomNumber = 3;

	struct VerbCase {
		// A pointer to the entry point itself, so that one loop can call all seven verbs that
		// return a number. Talking returns nothing and is checked separately below.
		int (GameLogic::*entry)();
		const char *call;
		int result;
	};
	const VerbCase verbs[] = {
		{ &GameLogic::handleVerbPickUp, "pickUp@3", 11 }, { &GameLogic::handleVerbUse, "use@3", 12 },
		{ &GameLogic::handleVerbPush, "push@3", 13 },     { &GameLogic::handleVerbPull, "pull@3", -1 },
		{ &GameLogic::handleVerbOpen, "open@3", 0 },      { &GameLogic::handleVerbClose, "close@3", 15 },
		{ &GameLogic::handleVerbGive, "give@3", 16 },
	};
	for (const VerbCase &c : verbs) {
		logic.calls.clear();
		engine->_currentRoomNumber = 3;
		EXPECT_EQ((logic.*c.entry)(), c.result) << c.call;
		EXPECT_EQ(logic.calls, c.call);
		// Rooms without the handler, and rooms above the last, give message 0.
		for (int room : { 4, 39, 40, 200 }) {
			logic.calls.clear();
			engine->_currentRoomNumber = room;
			EXPECT_EQ((logic.*c.entry)(), 0) << c.call << " in room " << room;
			EXPECT_EQ(logic.calls, "");
		}
	}

	// Talking and the animation update have no result to compare, so the log alone proves them.
	// Both are called before the comparison, which also fixes their order.
	engine->_currentRoomNumber = 3;
	logic.calls.clear();
	logic.handleVerbTalkTo();
	logic.updateRoomAnimations();
	EXPECT_EQ(logic.calls, "talkTo@3 animations@3");

	// The background refresh goes by its argument, not by the current room.
	logic.calls.clear();
	// The current room is 5, whose row is empty, while the argument names room 3. One entry in the
	// log means that the argument picked the row; the calls for 5 and for 40 add nothing.
	engine->_currentRoomNumber = 5;
	logic.refreshRoomBackground(3);
	logic.refreshRoomBackground(5);
	logic.refreshRoomBackground(40);
	EXPECT_EQ(logic.calls, "background@5");

	// Dialog lines: outputs set to -1 before the handler, which sets what it gives.
	int x = 1, y = 2, r1 = 3, r2 = 4, r3 = 5;
	// The five outputs hold 1 to 5 beforehand, none of them -1. The handler sets three, so the two
	// replies it leaves can read -1 afterwards only if the entry point wrote that before the call.
	engine->_currentRoomNumber = 3;
	EXPECT_TRUE(logic.handleDialogSelect(x, y, r1, r2, r3));
	EXPECT_EQ(x, 7);
	EXPECT_EQ(y, 8);
	EXPECT_EQ(r1, 100);
	EXPECT_EQ(r2, -1);
	EXPECT_EQ(r3, -1);
	x = y = r1 = r2 = r3 = 9;
	// Room 23 has no dialog handler in this table. The entry point answers false and still
	// overwrites all five outputs, so a caller may pass variables without a starting value; later
	// tests here do so.
	engine->_currentRoomNumber = 23;
	EXPECT_FALSE(logic.handleDialogSelect(x, y, r1, r2, r3));
	EXPECT_EQ(x, -1);
	EXPECT_EQ(y, -1);
	EXPECT_EQ(r1, -1);
	EXPECT_EQ(r2, -1);
	EXPECT_EQ(r3, -1);
}

// The number is looked up among the numbered handlers first and the catch-all is the fallback.
// Event 1 in room 7 has no numbered handler and goes to the catch-all, event 5 in room 6 finds
// neither and is dropped, and room 41 has no handlers at all.
TEST_F(FrellingtonLogic, RoomEventsGoToNumberedOrCatchAllHandlers) {
	const Common::Array<RoomHandlers> table = recordingTable();
	RecordingLogic logic(engine.get());
	logic.setRoomHandlers(table.data());
	const struct {
		int room, event;
		const char *call;
	} cases[] = {
		{ 3, 1, "event1@3" }, { 3, 2, "event2@3" }, { 3, 3, "event3@3" }, { 3, 7, "event3@3" },
		{ 6, 1, "event1@6" }, { 6, 4, "event4@6" }, { 6, 5, "" },         { 6, 9, "" },
		{ 7, 1, "eventOther@7" }, { 7, 42, "eventOther@7" }, { 8, 1, "" }, { 41, 1, "" },
		{ 9, 5, "event5@9" }, { 9, 6, "" }, { 9, 2, "" },
	};
	for (const auto &c : cases) {
		logic.calls.clear();
		engine->_currentRoomNumber = c.room;
		logic.handleRoomEvent(c.event);
		EXPECT_EQ(logic.calls, c.call) << "room " << c.room << " event " << c.event;
	}
}

TEST_F(FrellingtonLogic, TheBasementOpensTheMenuUntilTheStoryHasStarted) {
	// Start-up entered room 0 of a new game: the menu is pending.
	EXPECT_EQ(engine->_roomEventNum, 1);
	// Event 0 stands for nothing pending: handling it leaves the game state alone. Only with the
	// number back at 1 does the same call open the menu.
	engine->_roomEventNum = 0;
	engine->handleRoomEvent();
	EXPECT_EQ(engine->_gameState, kStateRoom);
	engine->_roomEventNum = 1;
	engine->handleRoomEvent();
	EXPECT_EQ(engine->_gameState, kStateMenu);
	// The menu remembers the state it was opened from, here the room state, as the one to go back
	// to when it closes.
	EXPECT_EQ(engine->_logic->_menuGameState, kStateRoom);
	engine->_logic->menuExit();
	// menuExit entered the room again: still no story, so the menu is pending again.
	EXPECT_EQ(engine->_roomEventNum, 1);
	engine->_roomEventNum = 0;
	// Bit 0x02 of the room's flags is what keeps the menu from coming up. The pending number is
	// cleared first and the room entered again; it stays 0 now, whereas the entry made by menuExit
	// without this bit set it to 1.
	engine->_logic->_r0_flags |= 0x02;
	engine->changeRoom(0);
	EXPECT_EQ(engine->_roomEventNum, 0);
}

TEST_F(FrellingtonLogic, TheBasementShowsWhatIsStillLyingThere) {
	const struct {
		byte flags;
		byte guitar, hockey, basket;
	} cases[] = {
		{ 0x00, 33, 34, 35 }, { 0x01, 0, 34, 35 }, { 0x04, 33, 0, 35 }, { 0x08, 33, 34, 0 }, { 0x0F, 0, 0, 0 },
	};
	// The background is loaded afresh for each row, so a picture of the row before cannot linger.
	// Bit 0x01 takes away the picture at (18, 84), 0x04 the one at (235, 66) and 0x08 the one at
	// (217, 76); 0x0F removes all three.
	for (const auto &c : cases) {
		engine->_logic->_r0_flags = c.flags;
		engine->loadRoomBackground();
		EXPECT_EQ(background(18, 84), c.guitar) << (int)c.flags;
		EXPECT_EQ(background(235, 66), c.hockey) << (int)c.flags;
		EXPECT_EQ(background(217, 76), c.basket) << (int)c.flags;
	}
}

TEST_F(FrellingtonLogic, TheBasementsVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object;
		bool bexel;
		// The number the verb returns, a message number where it is above 0. In this table -1
		// appears once, for using 78, where the verb has opened the map and leaves no message to
		// show.
		int result;
		byte flags;     // _r0_flags afterwards
		int inventory;  // object now carried by the actor, or -1
		int gameState;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 78, true, 7, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 80, false, 2, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 80, true, 1, 0x01, 46, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 82, false, 50, 0x08, 51, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 85, true, 9, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 87, true, 8, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 88, true, 50, 0x04, 33, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 79, true, 0, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 78, true, -1, 0, -1, kStateMap },
		{ &GameLogic::handleVerbUse, "use", 79, true, 1, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 81, true, 1, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 80, true, 3, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 83, true, 3, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 84, true, 3, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 85, true, 66, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 86, true, 66, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 87, true, 4, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 88, true, 0, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 78, true, 5, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 79, true, 5, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 80, true, 0, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbPush, "push", 79, true, 0, 0, -1, kStateRoom },
		{ &GameLogic::handleVerbClose, "close", 78, true, 0, 0, -1, kStateRoom },
	};
	GameLogic &logic = *engine->_logic;
	for (const auto &c : cases) {
		// Each row starts with bit 0x02 set and the objects back at their first places, so rows do
		// not depend on their order. The expected flags are joined with 0x02 for that reason:
		// taking 82 adds 0x08 and must leave 0x0A.
		logic._r0_flags = 0x02;
		engine->initRoomObjects();
		engine->_gameState = kStateRoom;
		engine->_currentActorNum = c.bexel ? 1 : 0;
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic.*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(logic._r0_flags, c.flags | 0x02) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.verbName << " " << c.object;
		// A successful pick-up swaps two objects: the one lying in the room goes to -2, in no
		// room, and its carried counterpart goes to 99, the inventory. Taking 80 as Bexel brings
		// 46 this way, while the other actor gets message 2 and nothing moves.
		if (c.inventory >= 0) {
			EXPECT_EQ(engine->getObjectRoom(c.object), -2) << c.object; // gone from the room
			EXPECT_EQ(engine->getObjectRoom(c.inventory), 99) << c.object;
		} else {
			// Where nothing was taken, the object must still be where initRoomObjects put it. That
			// is room 0 for this table's objects except 83 and 84, which start in no room.
			EXPECT_EQ(engine->getObjectRoom(c.object), c.object == 83 || c.object == 84 ? -2 : 0) << c.object;
		}
	}
}

TEST_F(FrellingtonLogic, ThePlanningDialogsFirstLines) {
	const struct {
		int line;
		int reply1, reply2;
		bool again;
		int event;
	} cases[] = {
		{ 29, 39, -1, true, 0 }, { 30, 40, -1, true, 0 }, { 31, 41, -1, true, 0 }, { 32, 42, 43, true, 0 },
		{ 33, 44, -1, true, 0 }, { 34, -1, -1, false, 2 }, { 35, -1, -1, false, 2 }, { 36, -1, -1, false, 2 },
	};
	for (const auto &c : cases) {
		engine->_currentRoomNumber = 0;
		engine->_roomEventNum = 0;
		// Choices, event number and outputs are set again for each row, so what is read afterwards
		// comes from that one line. The outputs start at 5, hence each -1 found later was written
		// by the call.
		engine->setDialogChoices(29, 30, 31, 32, 33);
		engine->_selectedDialogChoice = c.line;
		int x = 5, y = 5, r1 = 5, r2 = 5, r3 = 5;
		EXPECT_EQ(engine->_logic->handleDialogSelect(x, y, r1, r2, r3), c.again) << c.line;
		EXPECT_EQ(r1, c.reply1) << c.line;
		EXPECT_EQ(r2, c.reply2) << c.line;
		EXPECT_EQ(r3, -1) << c.line;
		EXPECT_EQ(x, -1) << c.line;
		EXPECT_EQ(y, -1) << c.line;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.line;
		if (c.line == 32) {
			EXPECT_EQ(engine->_dialogChoices[0], 34);
			EXPECT_EQ(engine->_dialogChoices[2], 36);
			EXPECT_EQ(engine->_dialogChoices[3], -1);
		}
	}
}

// Picks a line of the planning dialog: the replies given and whether the dialog goes on.
struct Pick {
	bool again;
	int reply;
};

class FrellingtonPlanning : public FrellingtonLogic {
protected:
	// Plays one click on a dialog line the way the engine would, with the chosen line in the
	// engine and the outcome in the outputs. The variables need no starting value, as the entry
	// point sets all of them to -1 before the room's handler runs.
	Pick pick(int line) {
		engine->_selectedDialogChoice = line;
		int x, y, r1, r2, r3;
		Pick p;
		p.again = engine->_logic->handleDialogSelect(x, y, r1, r2, r3);
		p.reply = r1;
		return p;
	}
	// The ideas on screen, each a different line of 37 to 51 not offered before unless allowed.
	void expectFiveDistinctIdeas() {
		// Compares each choice with those before it, which covers every pair once: ten comparisons
		// for five lines. A slot holding -1 fails the lower bound, so the check also proves that
		// all five slots are filled.
		for (int i = 0; i < 5; i++) {
			EXPECT_GE(engine->_dialogChoices[i], 37);
			EXPECT_LE(engine->_dialogChoices[i], 51);
			for (int j = 0; j < i; j++)
				EXPECT_NE(engine->_dialogChoices[i], engine->_dialogChoices[j]);
		}
	}
	int lineOnScreen(bool good) {
		for (int i = 0; i < 5; i++)
			if ((engine->_dialogChoices[i] >= 47) == good)
				return engine->_dialogChoices[i];
		return -1;
	}
};

TEST_F(FrellingtonPlanning, EventTwoOffersFiveRandomIdeas) {
	engine->_currentRoomNumber = 0;
	engine->_logic->r0_handleRoomEvent2();
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_TRUE(engine->isActorBexel());
	expectFiveDistinctIdeas();
	int marked = 0;
	for (int i = 0; i < 15; i++)
		marked += engine->_logic->_r0_merrifestIdeaUsed[i];
	// Offering an idea marks it, not picking it. There is one mark per line from 37 to 51, fifteen
	// in all, and after the first five offers exactly five are set.
	EXPECT_EQ(marked, 5);
}

TEST_F(FrellingtonPlanning, TheTenthPoorIdeaEndsTheDialog) {
	engine->_currentRoomNumber = 0;
	engine->_logic->r0_handleRoomEvent2();
	int poorPicked = 0;
	// Good ideas first as far as they go: they never end the dialog.
	for (int n = 0; n < 30 && poorPicked < 10; n++) {
		engine->_roomEventNum = 0;
		// Good ideas are preferred during the first twelve picks only. They can come back once ten
		// picks are made, so preferring them for longer could use up the turns before ten poor
		// ones are picked. The limit of 30 picks keeps the loop finite if the dialog does not end
		// as expected.
		const int good = lineOnScreen(true);
		const int line = good >= 0 && n < 12 ? good : lineOnScreen(false);
		ASSERT_GE(line, 37);
		const Pick p = pick(line);
		if (line <= 46) {
			poorPicked++;
			EXPECT_EQ(p.reply, 45);
		} else {
			EXPECT_EQ(p.reply, line - 1);
		}
		// The tenth poor pick returns false and leaves event 3 pending. Until then the event
		// number must stay 0, and the line just picked must be gone with five different ones on
		// screen.
		if (poorPicked == 10) {
			EXPECT_FALSE(p.again);
			EXPECT_EQ(engine->_roomEventNum, 3);
		} else {
			EXPECT_TRUE(p.again) << line;
			EXPECT_EQ(engine->_roomEventNum, 0);
			expectFiveDistinctIdeas();
			// The line picked is replaced.
			for (int i = 0; i < 5; i++)
				EXPECT_NE(engine->_dialogChoices[i], line);
		}
	}
	EXPECT_EQ(poorPicked, 10);
	EXPECT_EQ(engine->_logic->_r0_merrifestBadIdeasCount, 10);

	// Event 3: the actors speak in turn and the list goes to the actor holding the inventory.
	engine->_logic->handleRoomEvent(3);
	EXPECT_EQ(engine->_gameState, kStateRoom);
	// Object 47, the checklist, arrives in the inventory through event 3 and not through the last
	// dialog line. Code that changes the end of the dialog has to keep that event pending, or the
	// list is not handed over.
	EXPECT_EQ(engine->getObjectRoom(47), 99);
	EXPECT_EQ(engine->_currentText, "c11 line 13");
	EXPECT_TRUE(engine->isActorBexel()); // four turns: back to the first
}

TEST_F(FrellingtonPlanning, AfterTenPicksGoodIdeasNotOnScreenComeAgain) {
	GameLogic &logic = *engine->_logic;
	engine->_currentRoomNumber = 0;
	// Every idea offered once; ten picked; on screen two good ideas and three poor ones.
	for (int i = 0; i < 15; i++)
		logic._r0_merrifestIdeaUsed[i] = 1;
	logic._r0_merrifestIdeasCount = 9;
	engine->setDialogChoices(47, 48, 37, 38, 39);
	const Pick p = pick(37);
	EXPECT_TRUE(p.again);
	// The replacement is one of the good ideas 49 to 51 that were not on screen.
	EXPECT_GE(engine->_dialogChoices[2], 49);
	EXPECT_LE(engine->_dialogChoices[2], 51);
	// Only the slot of the picked line is refilled. The other choices keep both their lines and
	// their places, so the list does not shift under the player.
	EXPECT_EQ(engine->_dialogChoices[0], 47);
	EXPECT_EQ(engine->_dialogChoices[1], 48);
	EXPECT_EQ(engine->_dialogChoices[3], 38);
}

TEST_F(FrellingtonPlanning, ASecondPlanningDialogFindsIdeasAgain) {
	GameLogic &logic = *engine->_logic;
	engine->_currentRoomNumber = 0;
	// The marks of an earlier planning dialog in the same session, with few picks counted.
	for (int i = 0; i < 15; i++)
		logic._r0_merrifestIdeaUsed[i] = 1;
	// With every mark set and no picks counted, neither a fresh idea nor the rule of the tenth
	// pick can supply a line. Event 2 must all the same fill five slots with different ideas, and
	// must not search for ever.
	logic._r0_merrifestIdeasCount = 0;
	logic.r0_handleRoomEvent2();
	expectFiveDistinctIdeas();
}

// The laboratory with blank pictures of everything its logic draws; those the tests look for
// have colours of their own.
class FrellingtonLaboratory : public FrellingtonLogic {
protected:
	void SetUp() override {
		FrellingtonLogic::SetUp();
		Common::Array<GxlMember> pictures;
		const struct {
			const char *prefix;
			int count;
		} ranges[] = {
			{ "term", 10 }, { "mice", 5 }, { "qelin", 11 }, { "scin", 11 }, { "qelout", 21 }, { "scout", 21 },
			{ "tt0", 12 },  { "tt1", 12 }, { "tt2", 12 },   { "tt3", 12 },  { "tt4", 7 },     { "tt5", 7 },
			{ "tt6", 19 },  { "tt7", 9 },  { "wscreen", 7 }, { "gscreen", 7 }, { "freemc", 2 }, { "fleemc", 4 },
			{ "zap", 32 },
		};
		for (const char *name : { "terminal", "wimble" }) // the static objects drawn over the actors
			pictures.push_back(pcxMember(name, solidPcx(4, 4, 0)));
		// Animation frames are named by a prefix and a number counted from 0, so { "term", 10 }
		// gives "term0" to "term9". A handler that draws a frame beyond the count has no picture
		// for it in this archive.
		for (const auto &r : ranges)
			for (int i = 0; i < r.count; i++)
				pictures.push_back(pcxMember(Common::String::format("%s%d", r.prefix, i), solidPcx(4, 4, 0)));
		const struct {
			const char *name;
			byte colour;
		} named[] = {
			{ "plonkit", 40 }, { "screenup", 41 }, { "safeopen", 42 }, { "remote", 43 }, { "emptycg", 44 },
			{ "emptycls", 45 }, { "norobot", 46 }, { "machine", 47 }, { "donon", 48 }, { "cord", 49 }, { "wimble2", 50 },
		};
		for (const auto &n : named)
			pictures.push_back(pcxMember(n.name, solidPcx(4, 4, n.colour)));
		ASSERT_TRUE(writeRoom(*host, 1, pictures, writeMask(true)));
		ASSERT_TRUE(writeRoom(*host, 97, Common::Array<GxlMember>(), writeMask(true)));
		// The archive is opened and the room number set by hand instead of entering the room, so
		// entering has no effect on the state under test. The pending menu event from the start of
		// the game is dropped as well.
		engine->openRoomLibrary(1);
		engine->_currentRoomNumber = 1;
		engine->_roomEventNum = 0;
	}
	GameLogic &logic() { return *engine->_logic; }
};

TEST_F(FrellingtonLaboratory, VerbsByObjectAndState) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		// The object chosen first in a command with two objects, or -1 where there is none. Using
		// 91 with 31 gives message 75, while 45 makes the verb return -1.
		int object, first;
		byte flags1, flags2;
		bool sequence;
		int result;
		byte flags1After;
		const char *text; // shown by the handler itself, or ""
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 89, -1, 0, 0, false, 14, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 93, -1, 0, 0, false, 45, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 95, -1, 0, 0, false, 46, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 96, -1, 0, 0, false, 60, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 97, -1, 0, 0, false, 44, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 98, -1, 0, 0, false, 10, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 99, -1, 0, 0, false, 12, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 108, -1, 0, 0, false, 12, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 100, -1, 0, 0, false, 7, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 102, -1, 0, 0, false, 8, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 106, -1, 0, 0, false, 11, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 107, -1, 0, 0, false, 0, 0, "" },
		{ &GameLogic::handleVerbPickUp, "pick up", 101, -1, 0, 0, false, -1, 0x08, "" },
		{ &GameLogic::handleVerbUse, "use", 91, 31, 0, 0, false, 75, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 91, 45, 0, 0, false, -1, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 98, -1, 0, 0, false, 5, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 99, -1, 0, 0, false, 78, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 101, -1, 0, 0, false, 3, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 104, -1, 0, 0, false, 3, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 106, -1, 0, 0, false, 7, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 108, -1, 0, 0, false, 6, 0, "" },
		{ &GameLogic::handleVerbUse, "use", 100, -1, 0, 0, false, 0, 0, "" },
		{ &GameLogic::handleVerbPush, "push", 96, -1, 0, 0, false, 1, 0, "" },
		{ &GameLogic::handleVerbPush, "push", 96, -1, 0x20, 0, false, -1, 0, "" },
		{ &GameLogic::handleVerbPush, "push", 99, -1, 0x20, 0, false, 0, 0x20, "" },
		// Pulling anything with Dr. Wimble there only brings his remark.
		{ &GameLogic::handleVerbPull, "pull", 100, -1, 0, 0x01, false, -1, 0, "c04r line 137" },
		{ &GameLogic::handleVerbPull, "pull", 96, -1, 0, 0x01, false, -1, 0, "c04r line 137" },
		{ &GameLogic::handleVerbPull, "pull", 96, -1, 0x40 | 0x20, 0, false, 2, 0x60, "" },
		{ &GameLogic::handleVerbPull, "pull", 96, -1, 0x20, 0x01, true, 2, 0x20, "" },
		{ &GameLogic::handleVerbPull, "pull", 99, -1, 0, 0x01, true, 6, 0, "" },
		{ &GameLogic::handleVerbPull, "pull", 100, -1, 0x40, 0, false, 0, 0x40, "" },
		{ &GameLogic::handleVerbOpen, "open", 105, -1, 0x01, 0, false, -1, 0x03, "" },
		{ &GameLogic::handleVerbOpen, "open", 104, -1, 0x01, 0, false, 0, 0x01, "" },
		{ &GameLogic::handleVerbClose, "close", 105, -1, 0x03, 0, false, -1, 0x01, "" },
	};
	for (const auto &c : cases) {
		logic()._r1_flags1 = c.flags1;
		logic()._r1_flags2 = c.flags2;
		// Whether the machine sequence is running changes what pulling does. With bit 0x01 of the
		// second flags set, pulling 96 outside the sequence only shows the remark and returns -1;
		// during it the same pull gets as far as message 2, because 0x20 is set already.
		logic()._r1_eventActive = c.sequence;
		engine->initRoomObjects();
		// The text is emptied for each row, since a remark shown by one row would otherwise still
		// be there for the next. An expected "" thus means that the handler showed nothing itself.
		engine->_currentText.clear();
		engine->_objectNumber = c.object;
		engine->_firstObjectNumber = c.first;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		// Opening 105 turns 0x01 into 0x03 and closing it turns 0x03 back into 0x01, so bit 0x02
		// is the open door. Pushing 96 clears 0x20 when it is set and gives message 1 when it is
		// not.
		EXPECT_EQ(logic()._r1_flags1, c.flags1After) << c.verbName << " " << c.object;
		EXPECT_EQ(logic()._r1_flags2, c.flags2) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_currentText, c.text) << c.verbName << " " << c.object;
	}
}

TEST_F(FrellingtonLaboratory, DrWimblesDialog) {
	const struct {
		int line;
		int carried; // 0 none, 1 the fresh donut, 2 the day-old one, 3 both
		bool again;
		int reply1, reply2, reply3;
		bool ends;
		int choice0, choice1; // the lines offered afterwards
		const char *text;     // the last text shown by the handler itself
	} cases[] = {
		{ 190, 0, false, -1, -1, -1, true, 1, 2, "c04r line 117" },
		{ 191, 0, false, -1, -1, -1, true, 1, 2, "c04r line 117" },
		{ 192, 0, false, -1, -1, -1, true, 1, 2, "" },
		{ 386, 0, false, -1, -1, -1, true, 1, 2, "" },
		{ 394, 0, false, -1, -1, -1, true, 1, 2, "" },
		{ 387, 0, true, -1, -1, -1, false, 1, 2, "c04 line 390" },
		{ 388, 0, true, 418, 419, 420, false, 391, 392, "" },
		{ 389, 0, true, 421, 422, 423, false, 1, 2, "" },
		{ 391, 0, true, -1, -1, -1, false, 1, 2, "c04r line 426" },
		{ 392, 0, true, 431, -1, -1, false, 1, 2, "c04r line 430" },
		{ 392, 1, true, 433, -1, -1, false, 400, -1, "c04 line 399" },
		{ 392, 2, true, 433, -1, -1, false, 401, -1, "c04 line 399" },
		{ 392, 3, true, 433, -1, -1, false, 400, 401, "c04 line 399" },
		{ 393, 0, true, 432, -1, -1, false, 1, 2, "" },
		{ 400, 0, false, 434, -1, -1, true, 1, 2, "" },
		{ 401, 0, false, 435, 436, -1, true, 1, 2, "" },
	};
	for (const auto &c : cases) {
		engine->initRoomObjects();
		if (c.carried & 1)
			engine->moveObjectToRoom(31, 99);
		if (c.carried & 2)
			engine->moveObjectToRoom(32, 99);
		engine->_gameState = kStateDialog;
		// The choices 1 and 2 are placeholders that none of the room's lines uses. Finding them
		// again after the call means that the handler left the list alone, as lines that end the
		// dialog do.
		engine->setDialogChoices(1, 2, 3, -1, -1);
		engine->_currentText.clear();
		engine->_selectedDialogChoice = c.line;
		int x, y, r1, r2, r3;
		EXPECT_EQ(logic().handleDialogSelect(x, y, r1, r2, r3), c.again) << c.line;
		EXPECT_EQ(r1, c.reply1) << c.line;
		EXPECT_EQ(r2, c.reply2) << c.line;
		EXPECT_EQ(r3, c.reply3) << c.line;
		// The text position belongs to the replies. It is compared only where there is a first
		// reply, and then it is (200, 30) for each line of this speaker.
		if (r1 != -1) {
			EXPECT_EQ(x, 200) << c.line;
			EXPECT_EQ(y, 30) << c.line;
		}
		EXPECT_EQ(engine->_gameState, c.ends ? kStateRoom : kStateDialog) << c.line;
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.line;
		EXPECT_EQ(engine->_dialogChoices[1], c.choice1) << c.line;
		EXPECT_EQ(engine->_currentText, c.text) << c.line;
	}
}

TEST_F(FrellingtonLaboratory, TheSafeOpensOnTheRemoteControlUntilItIsTaken) {
	logic()._r1_flags1 = 0x01;
	engine->_objectNumber = 105;
	logic().handleVerbOpen();
	// Opening does two things that must stay together: object 104 comes into the room, so that it
	// can be taken, and its picture in colour 43 is drawn over the open safe. Closing undoes both,
	// and draws colour 41 at (118, 53).
	EXPECT_EQ(engine->getObjectRoom(104), 1);
	EXPECT_EQ(background(131, 69), 42);
	EXPECT_EQ(background(138, 78), 43);
	logic().handleVerbClose();
	EXPECT_EQ(engine->getObjectRoom(104), -2);
	EXPECT_EQ(background(118, 53), 41);
	// Bit 0x04 records that 104 has been taken. The safe still opens and shows its inside, but the
	// object stays in no room and the place of its picture is bare again.
	logic()._r1_flags1 |= 0x04;
	logic().handleVerbOpen();
	EXPECT_EQ(engine->getObjectRoom(104), -2);
	EXPECT_EQ(background(131, 69), 42);
	EXPECT_EQ(background(138, 78), 0);
}

// The machine sequence of the game left does not go on in a loaded game: the payload holds no
// step of it, and the loaded laboratory waits for Bexel's talk as a new game's does.
TEST_F(FrellingtonLaboratory, ALoadEndsTheMachineSequenceOfTheGameLeft) {
	engine->_gameState = kStateRoom;
	engine->_logic->_menuGameState = kStateRoom;
	logic()._r1_flags2 = 0x01;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "Dr. Wimble is here").getCode());
	logic().r1_handleRoomEvent(true);
	logic().handleRoomEvent(1); // the first step: Fennick goes behind the machine
	// Checked before loading so that the test means something: the sequence has moved Fennick off
	// the screen, which -1 stands for. The load then has to bring him back to x 147 and free the
	// floor the step had closed.
	ASSERT_EQ(engine->_fennickX, -1);
	ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
	EXPECT_FALSE(logic()._r1_eventActive);
	EXPECT_EQ(engine->_fennickX, 147);
	EXPECT_TRUE(engine->walkIsPixelWalkable(100, 120));
	EXPECT_EQ(logic()._r1_flags1, 0);
	// The second flags come back as they were saved, so Dr. Wimble is still there, while the
	// running step does not come back. Flags are part of a saved game; the progress of the
	// sequence is not.
	EXPECT_EQ(logic()._r1_flags2, 0x01);
	// Talking to Fennick starts the sequence from its beginning.
	logic().r1_handleRoomEvent(true);
	EXPECT_TRUE(logic()._r1_eventActive);
	EXPECT_EQ(logic()._r1_eventCounter, 1);
}

TEST_F(FrellingtonLaboratory, PullingBeforeDrWimbleIsThereCallsHimIn) {
	engine->_objectNumber = 100;
	EXPECT_EQ(logic().handleVerbPull(), -1);
	// From flags of 0 the first pull sets bit 0x01, brings object 93 into room 1, shows the remark
	// and places Bexel at (145, 123). It returns -1, so the caller gets no message number on top
	// of the remark.
	EXPECT_EQ(logic()._r1_flags2, 0x01);
	EXPECT_EQ(engine->getObjectRoom(93), 1);
	EXPECT_EQ(engine->_currentText, "c04r line 137");
	EXPECT_EQ(engine->_bexelX, 145);
	EXPECT_EQ(engine->_bexelY, 123);
}

TEST_F(FrellingtonLaboratory, TheMachineSequenceStepsOnEachEventAndEndsWithDrWimbleLeaving) {
	logic()._r1_flags2 = 0x01;
	logic().r1_handleRoomEvent(true);
	// The first event after a reset only starts the sequence.
	EXPECT_TRUE(logic()._r1_eventActive);
	// Starting leaves the counter at 1, the number of the step to be played next, and moves nobody
	// yet. The counter then goes up by one with each event, whatever number the event has.
	EXPECT_EQ(logic()._r1_eventCounter, 1);
	EXPECT_EQ(engine->_fennickX, 147);
	logic().handleRoomEvent(7); // any number: the next step
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_EQ(engine->_bexelX, 209);
	EXPECT_EQ(engine->_currentText, "c04r line 125");
	EXPECT_EQ(logic()._r1_eventCounter, 2);
	EXPECT_FALSE(engine->walkIsPixelWalkable(100, 120));
	// The mice are freed during the sequence: Dr. Wimble leaves at its end.
	engine->_objectNumber = 96;
	EXPECT_EQ(logic().handleVerbPull(), -1);
	// The first pull of 96 during the sequence sets 0x10 and 0x20 together. The end of the
	// sequence looks back at this state, so the pull has to come before the last step here.
	EXPECT_EQ(logic()._r1_flags1, 0x30);
	// The call above played step 1; these seven events play steps 2 to 8 and leave the counter at
	// 9. The sequence is still active then, and one more event plays the ninth and last step.
	for (int step = 2; step <= 8; step++) {
		logic().handleRoomEvent(1);
		EXPECT_EQ(logic()._r1_eventCounter, step + 1);
		EXPECT_TRUE(logic()._r1_eventActive);
	}
	logic().handleRoomEvent(1);
	EXPECT_FALSE(logic()._r1_eventActive);
	// The end puts the counter at 0 and the active mark at false, opens the floor again and gives
	// control back to Bexel. The first flags go from 0x30 to 0xF0, the second to 0, and objects 93
	// and 94 leave the room.
	EXPECT_EQ(logic()._r1_eventCounter, 0);
	EXPECT_EQ(engine->_fennickX, 146);
	EXPECT_TRUE(engine->isActorBexel());
	EXPECT_TRUE(engine->walkIsPixelWalkable(100, 120));
	EXPECT_EQ(logic()._r1_flags1, 0x30 | 0x40 | 0x80);
	EXPECT_EQ(logic()._r1_flags2, 0);
	EXPECT_EQ(engine->getObjectRoom(93), -2);
	EXPECT_EQ(engine->getObjectRoom(94), -2);
	EXPECT_EQ(background(64, 68), 46);
}

TEST_F(FrellingtonLaboratory, AfterTheMerrifestTheMachineSceneReplacesEverything) {
	// Bit 0x08 of the second checklist byte marks the time after the Merrifest. The open safe of
	// before is left set in the room's flags on purpose, to show that the later scene wins: none
	// of the old objects may stay in the room.
	logic()._merrifestListFlags2 = 0x08;
	logic()._r1_flags1 = 0x01 | 0x02;
	engine->loadRoomBackground();
	EXPECT_EQ(background(82, 50), 47);
	EXPECT_EQ(background(143, 106), 49);
	EXPECT_EQ(background(127, 82), 50);
	EXPECT_EQ(background(32, 80), 40);
	EXPECT_EQ(engine->getObjectRoom(90), 1);
	EXPECT_EQ(engine->getObjectRoom(91), 1);
	for (int object : { 96, 97, 100, 99, 102, 107, 106, 108, 105, 103, 94 })
		EXPECT_EQ(engine->getObjectRoom(object), -2) << object;
	// The walkable floor depends on the flags too. With object 90 in the room x 150 is closed;
	// with 0x08 set it opens, and with 0x04 as well the floor reaches x 170 but not x 175.
	EXPECT_FALSE(engine->walkIsPixelWalkable(150, 120));
	EXPECT_TRUE(engine->walkIsPixelWalkable(90, 120));
	// Zapped, the cord still there: Dr. Wimble gone, the cord to be taken.
	logic()._r1_flags2 = 0x08;
	engine->loadRoomBackground();
	EXPECT_EQ(engine->getObjectRoom(90), -2);
	EXPECT_EQ(engine->getObjectRoom(92), 1);
	EXPECT_TRUE(engine->walkIsPixelWalkable(150, 120));
	logic()._r1_flags2 = 0x08 | 0x04;
	engine->loadRoomBackground();
	EXPECT_TRUE(engine->walkIsPixelWalkable(170, 120));
	EXPECT_FALSE(engine->walkIsPixelWalkable(175, 120));
}

TEST_F(FrellingtonLogic, ActorScaleFollowsTheRoomAndIsClamped) {
	const struct {
		int room, y, scale;
	} cases[] = {
		{ 0, 60, 50 },  { 1, 80, 53 },  { 2, 40, 20 },   { 2, 100, 70 },  { 20, 120, 100 }, { 20, 100, 58 },
		{ 6, 100, 42 }, { 36, 100, 57 }, { 17, 101, 51 }, { 26, 101, 56 }, { 30, 51, 48 },   { 10, 30, 100 },
		{ 21, 5, 100 }, { 23, 5, 100 },  { 24, 5, 100 },  { 31, 5, 100 },  { 39, 5, 100 },   { 40, 5, 100 },
		{ 5, 10, 20 },  { 5, 99, 99 },   { 37, 70, 99 },  { 33, 80, 23 },
	};
	// Setting the room number is enough, as no picture is read for a scale. The results are whole
	// per cents held between 20 and 100: room 5 at y 10 comes out at the lower limit, and room 21
	// gives 100 even at y 5.
	for (const auto &c : cases) {
		engine->_currentRoomNumber = c.room;
		EXPECT_EQ(engine->_logic->getActorScaleFromY(c.y), c.scale) << "room " << c.room << " y " << c.y;
	}
}

TEST_F(FrellingtonLogic, TheMerrifestChecklistSetsOneBitPerStatus) {
	const struct {
		int status;
		byte flags1, flags2;
	} cases[] = {
		{ 1, 0x08, 0 }, { 2, 0x40, 0 }, { 3, 0x80, 0 }, { 4, 0, 0x01 }, { 5, 0, 0x02 },
		{ 6, 0x02, 0 }, { 7, 0x04, 0 }, { 8, 0x10, 0 }, { 9, 0x01, 0 }, { 10, 0x20, 0 },
		{ 0, 0, 0 },    { 11, 0, 0 },   { -1, 0, 0 },
	};
	GameLogic &logic = *engine->_logic;
	for (const auto &c : cases) {
		logic._merrifestListFlags1 = logic._merrifestListFlags2 = 0;
		// Set twice on purpose: a status has a bit, not a count, so repeating it must change
		// nothing. The bits do not follow the numbers: status 1 is 0x08 of the first byte and
		// status 4 is 0x01 of the second. Numbers outside 1 to 10 are ignored.
		logic.setMerrifestStatus(c.status);
		logic.setMerrifestStatus(c.status);
		EXPECT_EQ(logic._merrifestListFlags1, c.flags1) << c.status;
		EXPECT_EQ(logic._merrifestListFlags2, c.flags2) << c.status;
	}
	// All ten in another order: the "all done" bit comes with the tenth distinct one only.
	logic._merrifestListFlags1 = logic._merrifestListFlags2 = 0;
	// Ten calls but nine different statuses, as 3 comes twice. A rule that counted calls would set
	// the 0x04 bit here; it has to wait for status 4, which completes 0xFF in the first byte and
	// 0x01 and 0x02 in the second.
	for (int status : { 10, 3, 3, 9, 1, 8, 2, 7, 6, 5 }) {
		logic.setMerrifestStatus(status);
		EXPECT_FALSE(logic._merrifestListFlags2 & 0x04) << status;
	}
	logic.setMerrifestStatus(4);
	EXPECT_EQ(logic._merrifestListFlags1, 0xFF);
	EXPECT_EQ(logic._merrifestListFlags2, 0x07);
}

TEST_F(FrellingtonLogic, RepliesComeFromTheirFileWithTheSpeakersAnimation) {
	Common::Array<GxlMember> pictures;
	for (int i = 0; i < 2; i++)
		pictures.push_back(pcxMember(Common::String::format("man1%d", i), solidPcx(4, 4, (byte)(80 + i))));
	pictures.push_back(pcxMember("lawyer6", solidPcx(4, 4, 90)));
	pictures.push_back(pcxMember("lawyer5", solidPcx(4, 4, 91)));
	ASSERT_TRUE(writeRoom(*host, 12, pictures, writeMask(true)));
	engine->openRoomLibrary(12);
	engine->_currentRoomNumber = 12;
	GameLogic &logic = *engine->_logic;

	logic.handleDialogReply(536, -1, -1);
	EXPECT_EQ(engine->_currentText, "c04r line 536");
	EXPECT_FALSE(engine->_isTextVisible);
	logic.handleDialogReply(537, -1, -1);
	EXPECT_EQ(engine->_currentText, "c04r2 line 0");
	// Reply 236: "man1" 0 and 1, looped, the last frame stays.
	logic.handleDialogReply(236, 20, 30);
	// Frame 0 has colour 80 and frame 1 colour 81, so 81 proves that the talk stopped on its last
	// frame and that the frame stays in the room picture.
	EXPECT_EQ(background(109, 84), 81);
	// Replies up to 235: "lawyer" counting down from 6.
	logic.handleDialogReply(235, 20, 30);
	// Here the frames run backwards from 6 to 5, so the last one is "lawyer5" in colour 91 and not
	// the one with the highest number.
	EXPECT_EQ(background(56, 85), 91);
	// 242 and above: nobody talks.
	engine->_backgroundSurface->fillRect(0, 0, 319, 149, 0);
	logic.handleDialogReply(242, 20, 30);
	EXPECT_EQ(background(109, 84), 0);
	EXPECT_EQ(background(56, 85), 0);
}

TEST_F(FrellingtonLogic, RoomThirteensTwoSpeakersSplitAtReply400) {
	Common::Array<GxlMember> pictures;
	for (int i = 0; i < 2; i++) {
		pictures.push_back(pcxMember(Common::String::format("ptalk%d", i), solidPcx(4, 4, (byte)(80 + i))));
		pictures.push_back(pcxMember(Common::String::format("ctalk%d", i), solidPcx(4, 4, (byte)(90 + i))));
	}
	ASSERT_TRUE(writeRoom(*host, 13, pictures, writeMask(true)));
	engine->openRoomLibrary(13);
	engine->_currentRoomNumber = 13;
	engine->_logic->handleDialogReply(400, -1, -1);
	// The speaker is chosen by the reply number: 400 still belongs to "ptalk", 401 is the first of
	// "ctalk". Both play frames 0 and 1, so the colour left behind ends in 1: 81 for the one, 91
	// for the other.
	EXPECT_EQ(background(73, 61), 81);
	EXPECT_EQ(background(86, 76), 0);
	engine->_backgroundSurface->fillRect(0, 0, 319, 149, 0);
	engine->_logic->handleDialogReply(401, -1, -1);
	EXPECT_EQ(background(73, 61), 0);
	EXPECT_EQ(background(86, 74), 91);
}

TEST_F(FrellingtonLogic, ExtremeCloseUpsShowTheirPictures) {
	GameLogic &logic = *engine->_logic;
	engine->_gameState = kStateRoom;
	// The checklist with nothing done: "list.pcx" alone.
	engine->_objectNumber = 47;
	logic.handleVerbExtremeCloseupOf();
	EXPECT_EQ(engine->_gameState, kStateExtremeCloseUp);
	// The two points are where lines of the list get crossed out later. They are read first with
	// nothing done, so the change to 71 and 72 further down can come only from the two statuses
	// set in between.
	EXPECT_EQ(screen(73, 23), 70);
	EXPECT_EQ(screen(69, 181), 70);
	// Two things done: their lines are crossed out.
	logic.setMerrifestStatus(1);
	logic.setMerrifestStatus(10);
	logic.handleVerbExtremeCloseupOf();
	EXPECT_EQ(screen(73, 23), 71);
	EXPECT_EQ(screen(69, 181), 72);
	EXPECT_EQ(screen(67, 77), 70); // status 4 not done

	engine->_objectNumber = 349;
	logic.handleVerbExtremeCloseupOf();
	EXPECT_EQ(screen(0, 0), 74);
	// The boards go on a cleared screen.
	engine->_objectNumber = 233;
	logic.handleVerbExtremeCloseupOf();
	EXPECT_EQ(screen(0, 0), 0);
	// The board is 10 by 10 pixels with its corner at (51, 18), so it ends at (60, 27), and (61,
	// 28) is just outside. The black pixel at the corner of the screen shows that the memo before
	// it was cleared away.
	EXPECT_EQ(screen(51, 18), 75);
	EXPECT_EQ(screen(60, 27), 75);
	EXPECT_EQ(screen(61, 28), 0);

	// Any other object: message 3 of "c00", no close-up.
	engine->_gameState = kStateRoom;
	engine->_objectNumber = 62;
	logic.handleVerbExtremeCloseupOf();
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_EQ(engine->_currentText, "c00 line 3");
}

TEST_F(FrellingtonLogic, AGameStartsWithTheStoryVariablesAtTheirBeginning) {
	GameLogic &logic = *engine->_logic;
	// The counter, the chosen item, the maze room and the current player do not begin at 0, so
	// clearing the story variables to zero would not make a new game. The flags, the scores and
	// the checklist do begin at 0.
	EXPECT_EQ(logic._r1_eventCounter, 1);
	EXPECT_EQ(logic._r10_selectedItemToBuy, -1);
	EXPECT_EQ(logic._r24_mazeRoomNumber, 2);
	EXPECT_EQ(logic._r31_currentPlayer, 1);
	EXPECT_EQ(logic._r0_flags, 0);
	EXPECT_EQ(logic._r31_scores[2], 0);
	EXPECT_EQ(logic._merrifestListFlags2, 0);
}

} // End of anonymous namespace

namespace {

// Room archives of the donut shop, the studio building and its control room, holding the named
// pictures (blank ones where the colour does not matter).
class FrellingtonStudioStreet : public FrellingtonLogic {
protected:
	void SetUp() override {
		FrellingtonLogic::SetUp();
		Common::Array<GxlMember> shop;
		const struct {
			const char *name;
			byte colour;
		} named[] = {
			{ "geeks", 60 }, { "gang", 61 }, { "table2", 62 }, { "wait1", 63 }, { "box", 64 }, { "cbox", 65 }, { "donut", 66 },
		};
		for (const auto &n : named)
			shop.push_back(pcxMember(n.name, solidPcx(4, 4, n.colour)));
		const struct {
			const char *prefix;
			int count;
		} frames[] = { { "btalk", 2 }, { "wait", 1 }, { "getcb", 1 }, { "givech", 2 }, { "getdon", 3 }, { "getbox", 3 } };
		// The waiting animation has one blank frame here, "wait0", because "wait1" is among the
		// coloured pictures above. That gives the waitress a colour of her own in the room
		// picture.
		for (const auto &f : frames)
			for (int i = 0; i < f.count; i++)
				shop.push_back(pcxMember(Common::String::format("%s%d", f.prefix, i), solidPcx(4, 4, 0)));
		for (const char *name : { "entry", "table1" })
			shop.push_back(pcxMember(name, solidPcx(4, 4, 0)));
		ASSERT_TRUE(writeRoom(*host, 2, shop, writeMask(true)));
		Common::Array<GxlMember> street;
		street.push_back(pcxMember("nosat", solidPcx(4, 4, 67)));
		street.push_back(pcxMember("tolby", solidPcx(4, 4, 68)));
		street.push_back(pcxMember("grill", solidPcx(4, 4, 0)));
		ASSERT_TRUE(writeRoom(*host, 3, street, writeMask(true)));
		Common::Array<GxlMember> control;
		for (const char *name : { "talk0", "talk1", "desk", "table" })
			control.push_back(pcxMember(name, solidPcx(4, 4, 0)));
		ASSERT_TRUE(writeRoom(*host, 23, control, writeMask(true)));
		for (const char *file : { "c01", "c03", "c08" })
			ASSERT_TRUE(writeMessages(*host, file, 100));
		engine->_roomEventNum = 0;
	}
	// Enters a room the regular way, so its background and objects are set up from the flags, and
	// then drops the event that entering may have asked for. Flags must therefore be set before
	// the call, or the room loaded again after it.
	void enter(int room) {
		engine->changeRoom(room);
		engine->_roomEventNum = 0;
		engine->_gameState = kStateRoom;
	}
	void setDollars(int bexel, int fennick) {
		engine->setBexelInventoryItemQuantity(28, bexel);
		engine->setFennickInventoryItemQuantity(28, fennick);
		// Object 28 is held as an amount per actor, but it has one room number for both. The rule
		// kept here is 99 while either actor has any and -2 when both have none, the same that a
		// purchase is checked for later.
		engine->getRoomObject(28)->_roomNumber = bexel + fennick ? 99 : -2;
	}
	GameLogic &logic() { return *engine->_logic; }
};

TEST_F(FrellingtonStudioStreet, TheShopDrawsItsGuestsAndWaresByState) {
	const struct {
		byte flags, listFlags2;
		int random; // the guest draw after the Merrifest, -1 before it
		byte geeks, gang, table2, box, cbox, donut;
		int girlsRoom, gangRoom;
	} cases[] = {
		// Before the Merrifest: no geeks, the gang and the second table with the girls.
		{ 0x00, 0x00, -1, 0, 61, 62, 64, 0, 0, 2, 2 },
		{ 0x04 | 0x40 | 0x20 | 0x02, 0x00, -1, 0, 61, 62, 0, 65, 66, 2, 2 },
		{ 0x04, 0x00, -1, 0, 61, 62, 0, 0, 0, 2, 2 },
		// After it: the gang has gone; the draws decide the geeks (at most 6) and the table (above 4).
		{ 0x00, 0x08, 6, 60, 0, 62, 64, 0, 0, 2, -2 },
		{ 0x00, 0x08, 7, 0, 0, 62, 64, 0, 0, 2, -2 },
		// The second table of the visit before is not drawn again.
		{ 0x00, 0x08, 4, 60, 0, 0, 64, 0, 0, -2, -2 },
		{ 0x00, 0x08, 5, 60, 0, 62, 64, 0, 0, 2, -2 },
	};
	for (const auto &c : cases) {
		engine->initRoomObjects();
		logic()._r2_flags = c.flags;
		logic()._merrifestListFlags2 = c.listFlags2;
		// Bit 0x80 says that this visit's guests are drawn. Setting it beforehand with a chosen
		// number takes chance out of the test: 6 still brings the geeks and 7 does not, 5 brings
		// the second table and 4 does not.
		if (c.random >= 0) {
			logic()._r2_flags |= 0x80; // drawn already for this visit
			logic()._r2_geeksRandom = logic()._r2_tableRandom = c.random;
		}
		enter(2);
		// Before the Merrifest both numbers are set to 10, which lies outside the draw of 0 to 9.
		// By the same limits 10 is above 6, so no geeks, and above 4, so the second table is
		// there.
		if (c.random < 0) {
			EXPECT_EQ(logic()._r2_geeksRandom, 10) << (int)c.flags;
			EXPECT_EQ(logic()._r2_tableRandom, 10) << (int)c.flags;
		}
		EXPECT_TRUE(logic()._r2_flags & 0x80);
		EXPECT_EQ(background(152, 72), c.geeks) << c.random;
		EXPECT_EQ(background(0, 68), c.gang) << c.random;
		EXPECT_EQ(background(92, 88), c.table2) << c.random;
		EXPECT_EQ(background(237, 69), 63) << c.random;
		EXPECT_EQ(background(265, 83), c.box) << (int)c.flags;
		// Two bits go with each ware. For the box, 0x04 removes the picture in colour 64 and 0x40
		// puts the one in colour 65 on the counter; with 0x04 alone neither is drawn.
		EXPECT_EQ(background(226, 91), c.cbox) << (int)c.flags;
		EXPECT_EQ(background(232, 95), c.donut) << (int)c.flags;
		EXPECT_EQ(engine->getObjectRoom(112), c.girlsRoom) << c.random;
		EXPECT_EQ(engine->getObjectRoom(111), c.gangRoom) << c.random;
	}
}

TEST_F(FrellingtonStudioStreet, TheShopsGuestsAreDrawnAgainOnlyAfterLeavingByTheExit) {
	logic()._merrifestListFlags2 = 0x08;
	enter(2);
	EXPECT_LT(logic()._r2_geeksRandom, 10);
	EXPECT_LT(logic()._r2_tableRandom, 10);
	// A redraw keeps this visit's guests.
	logic()._r2_geeksRandom = 42;
	engine->loadRoomBackground();
	// The number 42 is one that no draw can give. It survives loading the background while 0x80 is
	// set, and must be gone after leaving through 109, which clears that bit.
	EXPECT_EQ(logic()._r2_geeksRandom, 42);
	engine->_objectNumber = 109;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
	EXPECT_FALSE(logic()._r2_flags & 0x80);
	enter(2);
	EXPECT_LT(logic()._r2_geeksRandom, 10);
}

TEST_F(FrellingtonStudioStreet, TheShopsVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object, first;
		int result;
		int gameState;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 109, -1, 14, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 115, -1, 36, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 119, -1, 35, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 120, -1, 34, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 121, -1, 7, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 122, -1, 33, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 118, -1, 0, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 109, -1, -1, kStateMap },
		{ &GameLogic::handleVerbUse, "use", 110, -1, 1, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 113, -1, 39, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 114, -1, 39, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 115, -1, 38, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 119, -1, 79, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 120, -1, 79, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 121, -1, 40, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 122, -1, 41, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 118, -1, 0, kStateRoom },
		{ &GameLogic::handleVerbGive, "give", 111, 28, 0, kStateRoom },
		{ &GameLogic::handleVerbGive, "give", 118, 67, 0, kStateRoom },
		{ &GameLogic::handleVerbPush, "push", 110, -1, 0, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 122, -1, 0, kStateRoom },
	};
	enter(2);
	for (const auto &c : cases) {
		engine->_gameState = kStateRoom;
		// The flags hold only the mark of this visit, so the comparison after the verb shows both
		// that no other verb touches it and that leaving for the map clears it.
		logic()._r2_flags = 0x80;
		engine->_objectNumber = c.object;
		engine->_firstObjectNumber = c.first;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.verbName << " " << c.object;
		EXPECT_EQ(logic()._r2_flags, c.gameState == kStateMap ? 0 : 0x80) << c.verbName << " " << c.object;
	}
}

TEST_F(FrellingtonStudioStreet, TakingTheWaresFromTheCounter) {
	enter(2);
	// The box gives the old donuts and a day-old donut, and leaves the counter.
	logic()._r2_flags = 0x80 | 0x04 | 0x40;
	// The ware is put on the counter by hand, in the state a purchase leaves behind: flags 0x04
	// and 0x40 and object 116 in room 2. Taking it gives two carried objects, 41 and 32, for the
	// one that goes away.
	engine->moveObjectToRoom(116, 2);
	engine->_objectNumber = 116;
	EXPECT_EQ(logic().handleVerbPickUp(), -1);
	EXPECT_EQ(engine->getObjectRoom(116), -2);
	EXPECT_EQ(engine->getObjectRoom(41), 99);
	EXPECT_EQ(engine->getObjectRoom(32), 99);
	// Taking the box clears 0x40, for lying on the counter, and keeps 0x04, for being sold.
	// Clearing both would offer the box again in the waitress's dialog. The donut works alike with
	// 0x20 and 0x02.
	EXPECT_EQ(logic()._r2_flags, 0x80 | 0x04);
	EXPECT_EQ(background(226, 91), 0);
	// The donut.
	logic()._r2_flags |= 0x02 | 0x20;
	engine->moveObjectToRoom(117, 2);
	engine->loadRoomBackground();
	EXPECT_EQ(background(232, 95), 66);
	engine->_objectNumber = 117;
	EXPECT_EQ(logic().handleVerbPickUp(), -1);
	EXPECT_EQ(engine->getObjectRoom(117), -2);
	EXPECT_EQ(engine->getObjectRoom(31), 99);
	EXPECT_EQ(logic()._r2_flags, 0x80 | 0x04 | 0x02);
	EXPECT_EQ(background(232, 95), 0);
}

TEST_F(FrellingtonStudioStreet, TheWaitressOffersWhatIsStillForSale) {
	const struct {
		byte flags;
		int choice0, choice1, choice2, choice3;
		const char *text;
	} cases[] = {
		{ 0x00, 365, 366, 367, 368, "c04r line 391" },
		{ 0x08, 365, 366, 367, 368, "c04r line 391" },
		{ 0x18, 384, 385, 386, -1, "c04r line 391" },
		{ 0x18 | 0x02, 385, 386, -1, -1, "c04r line 391" },
		{ 0x18 | 0x04, 384, 386, -1, -1, "c04r line 391" },
		{ 0x02 | 0x04, -1, -1, -1, -1, "c04r line 409" },
	};
	enter(2);
	for (const auto &c : cases) {
		logic()._r2_flags = 0x80 | c.flags;
		engine->_objectNumber = 118;
		engine->_dialogChoices[0] = -1;
		logic().handleVerbTalkTo();
		// Bit 0x10 brings the short list 384, 385, 386; with 0x08 alone the long one still comes.
		// A sold ware drops out and the rest move up: 0x02 removes 384 and 0x04 removes 385. With
		// both sold there is no list, just another remark.
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << (int)c.flags;
		if (c.choice0 != -1) {
			EXPECT_EQ(engine->_dialogChoices[1], c.choice1) << (int)c.flags;
			EXPECT_EQ(engine->_dialogChoices[2], c.choice2) << (int)c.flags;
			EXPECT_EQ(engine->_dialogChoices[3], c.choice3) << (int)c.flags;
		}
		EXPECT_EQ(engine->_currentText, c.text) << (int)c.flags;
	}
	// The gang offers its four lines; the girls answer with a line of the actor.
	engine->_objectNumber = 111;
	engine->_dialogChoices[0] = -1;
	logic().handleVerbTalkTo();
	EXPECT_EQ(engine->_dialogChoices[0], 296);
	EXPECT_EQ(engine->_dialogChoices[3], 187);
	engine->_objectNumber = 112;
	engine->_dialogChoices[0] = -1;
	logic().handleVerbTalkTo();
	EXPECT_EQ(engine->_dialogChoices[0], -1);
	EXPECT_EQ(engine->_currentText, "c04 line 299");
}

TEST_F(FrellingtonStudioStreet, TheShopsDialog) {
	const struct {
		int line;
		byte flags;
		bool bexel;
		int dollars; // of the active actor (the other one holds 20)
		bool again;
		int reply1, reply2;
		bool ends;
		int choice0, choice1;
		byte flagsAfter;
	} cases[] = {
		{ 187, 0x00, true, 5, false, 287, 296, true, 1, 2, 0x00 },
		{ 187, 0x01, true, 5, false, 295, -1, true, 1, 2, 0x01 },
		{ 296, 0x00, true, 5, false, 284, 296, true, 1, 2, 0x00 },
		{ 296, 0x01, true, 5, false, 292, -1, true, 1, 2, 0x01 },
		{ 297, 0x00, true, 5, false, 285, 296, true, 1, 2, 0x00 },
		{ 297, 0x01, true, 5, false, 293, -1, true, 1, 2, 0x01 },
		{ 298, 0x00, true, 5, false, 286, 296, true, 1, 2, 0x00 },
		{ 298, 0x01, true, 5, false, 294, -1, true, 1, 2, 0x01 },
		{ 365, 0x00, true, 5, true, 392, -1, false, 369, 370, 0x08 },
		{ 366, 0x00, true, 5, false, -1, -1, true, 1, 2, 0x00 },
		{ 386, 0x00, true, 5, false, -1, -1, true, 1, 2, 0x00 },
		{ 367, 0x00, true, 5, true, 393, 394, false, 372, 373, 0x00 },
		{ 368, 0x00, true, 5, false, 395, -1, true, 1, 2, 0x00 },
		{ 369, 0x00, true, 0, true, 579, -1, true, 1, 2, 0x00 },
		{ 369, 0x00, false, 0, true, 579, -1, true, 1, 2, 0x00 },
		{ 384, 0x00, true, 0, true, 579, -1, true, 1, 2, 0x00 },
		{ 370, 0x00, true, 5, false, 398, -1, true, 1, 2, 0x00 },
		{ 372, 0x00, true, 5, true, 399, -1, false, 1, 2, 0x00 },
		{ 373, 0x00, true, 5, true, 400, -1, false, 1, 2, 0x00 },
		{ 374, 0x00, true, 5, true, 401, -1, false, 369, 370, 0x00 },
		{ 375, 0x00, true, 5, true, 402, -1, false, 376, 377, 0x00 },
		{ 376, 0x00, true, 5, true, 403, -1, false, 372, 373, 0x00 },
		{ 377, 0x00, true, 10, true, 404, 405, false, 379, 366, 0x10 },
		{ 377, 0x00, true, 9, true, 404, 405, false, 380, 366, 0x10 },
		{ 377, 0x00, false, 10, true, 404, 405, false, 379, 366, 0x10 },
		{ 377, 0x00, false, 9, true, 404, 405, false, 380, 366, 0x10 },
		{ 378, 0x00, true, 5, true, 410, -1, false, 1, 2, 0x00 },
		{ 379, 0x00, true, 5, true, 406, -1, false, 381, 382, 0x00 },
		{ 380, 0x00, true, 5, true, 407, -1, false, 369, 370, 0x00 },
		{ 382, 0x00, true, 5, true, 400, -1, false, 1, 2, 0x00 },
		{ 383, 0x00, true, 5, true, 408, -1, false, 369, 370, 0x00 },
		{ 385, 0x00, true, 9, true, 579, -1, true, 1, 2, 0x00 },
		{ 385, 0x00, false, 9, true, 579, -1, true, 1, 2, 0x00 },
		{ 100, 0x00, true, 5, false, -1, -1, false, 1, 2, 0x00 },
	};
	enter(2);
	for (const auto &c : cases) {
		engine->_currentActorNum = c.bexel ? 1 : 0;
		setDollars(c.bexel ? c.dollars : 20, c.bexel ? 20 : c.dollars);
		logic()._r2_flags = c.flags;
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, 2, 3, -1, -1);
		engine->_selectedDialogChoice = c.line;
		int x, y, r1, r2, r3;
		EXPECT_EQ(logic().handleDialogSelect(x, y, r1, r2, r3), c.again) << c.line;
		EXPECT_EQ(r1, c.reply1) << c.line;
		EXPECT_EQ(r2, c.reply2) << c.line;
		EXPECT_EQ(r3, -1) << c.line;
		if (r1 != -1) {
			// Lines above 299 belong to the waitress and their replies stand at (260, 20); the
			// others belong to the gang, at (70, 30). Without a reply the position is not
			// compared.
			EXPECT_EQ(x, c.line > 299 ? 260 : 70) << c.line;
			EXPECT_EQ(y, c.line > 299 ? 20 : 30) << c.line;
		}
		EXPECT_EQ(engine->_gameState, c.ends ? kStateRoom : kStateDialog) << c.line;
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.line;
		EXPECT_EQ(engine->_dialogChoices[1], c.choice1) << c.line;
		EXPECT_EQ(logic()._r2_flags, c.flagsAfter) << c.line;
		// A refused purchase takes no money.
		EXPECT_EQ(c.bexel ? engine->getBexelInventoryItemQuantity(28) : engine->getFennickInventoryItemQuantity(28), c.dollars)
		    << c.line;
	}
	// The gang's third line ticks off the checklist's third item once it has its candy bar.
	EXPECT_EQ(logic()._merrifestListFlags1, 0x80);
}

TEST_F(FrellingtonStudioStreet, BuyingTakesTheActiveActorsDollarsAndPutsTheWareOnTheCounter) {
	const struct {
		int line;
		bool bexel;
		int dollars, dollarsAfter;
		byte flagsAfter;
		int ware;
	} cases[] = {
		{ 369, true, 1, 0, 0x02 | 0x20, 117 },
		{ 384, false, 3, 2, 0x02 | 0x20, 117 },
		{ 385, true, 10, 0, 0x04 | 0x40, 116 },
		{ 385, false, 12, 2, 0x04 | 0x40, 116 },
		{ 381, true, 10, 0, 0x04 | 0x40, 116 },
	};
	for (const auto &c : cases) {
		// Brings both wares back to no room, so that finding one in room 2 afterwards is the work
		// of this row's purchase and not of the one before.
		engine->initRoomObjects();
		enter(2);
		engine->_currentActorNum = c.bexel ? 1 : 0;
		setDollars(c.bexel ? c.dollars : 0, c.bexel ? 0 : c.dollars);
		logic()._r2_flags = 0x80;
		engine->_gameState = kStateDialog;
		engine->_selectedDialogChoice = c.line;
		int x, y, r1, r2, r3;
		EXPECT_FALSE(logic().handleDialogSelect(x, y, r1, r2, r3)) << c.line;
		EXPECT_EQ(r1, -1) << c.line;
		EXPECT_EQ(engine->_gameState, kStateRoom) << c.line;
		EXPECT_EQ(c.bexel ? engine->getBexelInventoryItemQuantity(28) : engine->getFennickInventoryItemQuantity(28),
		          c.dollarsAfter)
		    << c.line;
		EXPECT_EQ(engine->getObjectRoom(28), c.dollarsAfter ? 99 : -2) << c.line;
		EXPECT_EQ(logic()._r2_flags, 0x80 | c.flagsAfter) << c.line;
		EXPECT_EQ(engine->getObjectRoom(c.ware), 2) << c.line;
		if (c.ware == 116) {
			EXPECT_EQ(background(226, 91), 65) << c.line;
			EXPECT_EQ(engine->_currentText, "c04r line 411") << c.line;
		} else {
			EXPECT_EQ(background(232, 95), 66) << c.line;
		}
	}
}

TEST_F(FrellingtonStudioStreet, TheGangTradesItsChainForTheCandyBar) {
	enter(2);
	logic()._r2_flags = 0x80;
	engine->moveObjectToRoom(67, 99);
	engine->_objectNumber = 111;
	engine->_firstObjectNumber = 67;
	EXPECT_EQ(logic().handleVerbGive(), -1);
	EXPECT_EQ(logic()._r2_flags, 0x80 | 0x01);
	EXPECT_EQ(engine->getObjectRoom(67), -2);
	EXPECT_EQ(engine->getObjectRoom(54), 99);
	EXPECT_EQ(engine->_currentText, "c04r line 291");
}

TEST_F(FrellingtonStudioStreet, TheStudioBuildingBeforeAndAfterTheMerrifest) {
	enter(3);
	EXPECT_EQ(background(0, 47), 68);
	EXPECT_EQ(background(232, 53), 0);
	EXPECT_EQ(engine->getObjectRoom(124), 3);
	EXPECT_EQ(engine->getObjectRoom(127), 3);
	logic()._merrifestListFlags2 = 0x08;
	engine->loadRoomBackground();
	EXPECT_EQ(background(232, 53), 67);
	// Loading the background also moves objects, so it is more than a redraw: 124 and 127 leave
	// room 3 as soon as the Merrifest bit is set, without the room being entered again.
	EXPECT_EQ(engine->getObjectRoom(124), -2);
	EXPECT_EQ(engine->getObjectRoom(127), -2);
}

TEST_F(FrellingtonStudioStreet, TheStudioBuildingsAndControlRoomsVerbs) {
	const struct {
		int room;
		int (GameLogic::*verb)();
		const char *verbName;
		int object;
		int result;
		int gameState, roomAfter;
	} cases[] = {
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 123, 35, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 124, 55, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 125, 34, kStateRoom, 3 },
		{ 23, &GameLogic::handleVerbPickUp, "pick up", 301, 34, kStateRoom, 23 },
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 126, 14, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 127, 7, kStateRoom, 3 },
		{ 23, &GameLogic::handleVerbPickUp, "pick up", 303, 7, kStateRoom, 23 },
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 128, 33, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbPickUp, "pick up", 129, 30, kStateRoom, 3 },
		{ 23, &GameLogic::handleVerbPickUp, "pick up", 305, 30, kStateRoom, 23 },
		{ 23, &GameLogic::handleVerbPickUp, "pick up", 304, 20, kStateRoom, 23 },
		{ 23, &GameLogic::handleVerbPickUp, "pick up", 302, 0, kStateRoom, 23 },
		{ 3, &GameLogic::handleVerbUse, "use", 123, -1, kStateMap, 3 },
		{ 3, &GameLogic::handleVerbUse, "use", 124, 70, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbUse, "use", 125, 42, kStateRoom, 3 },
		{ 23, &GameLogic::handleVerbUse, "use", 305, 27, kStateRoom, 23 },
		{ 3, &GameLogic::handleVerbUse, "use", 129, 0, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbUse, "use", 126, -1, kStateRoom, 23 },
		{ 23, &GameLogic::handleVerbUse, "use", 301, -1, kStateRoom, 3 },
		{ 3, &GameLogic::handleVerbOpen, "open", 125, 0, kStateRoom, 3 },
		{ 23, &GameLogic::handleVerbGive, "give", 302, 0, kStateRoom, 23 },
	};
	for (const auto &c : cases) {
		// The room is entered again for each row because using 126 leads to room 23 and using 301
		// back to room 3. Without this the rows after them would run in the wrong room.
		enter(c.room);
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_currentRoomNumber, c.roomAfter) << c.verbName << " " << c.object;
	}
	// Up the stairs and back down at the positions the rooms give.
	enter(3);
	engine->_objectNumber = 126;
	logic().handleVerbUse();
	// Both actors are placed by the room change, each at a position of its own, and the way back
	// has a different pair. The second use starts from room 23, where the first one ended.
	EXPECT_EQ(engine->_bexelX, 230);
	EXPECT_EQ(engine->_bexelY, 105);
	EXPECT_EQ(engine->_fennickX, 242);
	EXPECT_EQ(engine->_fennickY, 103);
	engine->_objectNumber = 301;
	logic().handleVerbUse();
	EXPECT_EQ(engine->_bexelX, 205);
	EXPECT_EQ(engine->_bexelY, 144);
	EXPECT_EQ(engine->_fennickX, 207);
	EXPECT_EQ(engine->_fennickY, 147);
}

TEST_F(FrellingtonStudioStreet, TalkingInFrontOfAndInsideTheStudio) {
	const struct {
		int room, object;
		byte listFlags2;
		int choice0;
		const char *text;
	} cases[] = {
		{ 3, 124, 0x00, -1, "c04r line 257" },
		{ 23, 302, 0x00, 227, "" },
		{ 23, 302, 0x08, -1, "c04r2 line 43" },
	};
	for (const auto &c : cases) {
		enter(c.room);
		logic()._merrifestListFlags2 = c.listFlags2;
		engine->_currentText.clear();
		engine->_dialogChoices[0] = -1;
		engine->_objectNumber = c.object;
		logic().handleVerbTalkTo();
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.object;
		EXPECT_EQ(engine->_currentText, c.text) << c.object;
	}
}

TEST_F(FrellingtonStudioStreet, OnlyTheControlRoomAnswersDialogLines) {
	const struct {
		int room, line;
		byte r19Flags;
		bool again;
		int reply1, reply2, reply3;
		bool ends;
		byte listFlags2;
		const char *text;
	} cases[] = {
		{ 3, 227, 0x00, false, -1, -1, -1, false, 0x00, "" },
		{ 3, 187, 0x00, false, -1, -1, -1, false, 0x00, "" },
		{ 23, 187, 0x00, false, -1, -1, -1, true, 0x00, "" },
		{ 23, 227, 0x00, true, 167, -1, -1, false, 0x00, "" },
		{ 23, 228, 0x00, true, 169, 170, 171, false, 0x00, "c04r line 168" },
		{ 23, 228, 0x08, true, 175, -1, -1, false, 0x01, "c04 line 230" },
		{ 23, 229, 0x00, true, 172, -1, -1, false, 0x00, "" },
		{ 23, 229, 0x08, true, 176, -1, -1, false, 0x00, "" },
	};
	for (const auto &c : cases) {
		enter(c.room);
		logic()._r19_flags = c.r19Flags;
		logic()._merrifestListFlags2 = 0;
		engine->_gameState = kStateDialog;
		engine->_currentText.clear();
		engine->_selectedDialogChoice = c.line;
		int x, y, r1, r2, r3;
		EXPECT_EQ(logic().handleDialogSelect(x, y, r1, r2, r3), c.again) << c.room << " " << c.line;
		EXPECT_EQ(r1, c.reply1) << c.room << " " << c.line;
		EXPECT_EQ(r2, c.reply2) << c.room << " " << c.line;
		EXPECT_EQ(r3, c.reply3) << c.room << " " << c.line;
		EXPECT_EQ(x, r1 == -1 ? -1 : 50) << c.room << " " << c.line;
		EXPECT_EQ(y, r1 == -1 ? -1 : 35) << c.room << " " << c.line;
		EXPECT_EQ(engine->_gameState, c.ends ? kStateRoom : kStateDialog) << c.room << " " << c.line;
		EXPECT_EQ(logic()._merrifestListFlags2, c.listFlags2) << c.room << " " << c.line;
		EXPECT_EQ(engine->_currentText, c.text) << c.room << " " << c.line;
	}
}

} // End of anonymous namespace

namespace {

// The bedroom's archive: Liora's walking frames 0 to 3 in colours 80 to 83, her standing frame 2
// in colour 85, and the dresser drawn over the actors.
class FrellingtonBedroom : public FrellingtonLogic {
protected:
	void SetUp() override {
		FrellingtonLogic::SetUp();
		Common::Array<GxlMember> pictures;
		// The frame number follows the "2" of the name, so the files are "wlior20" to "wlior23".
		// Their colours are 80 plus the frame, so the colour left in the room picture tells which
		// frame was drawn last.
		for (int i = 0; i < 4; i++)
			pictures.push_back(pcxMember(Common::String::format("wlior2%d", i), solidPcx(26, 46, 80 + i)));
		pictures.push_back(pcxMember("slior2", solidPcx(15, 46, 85)));
		pictures.push_back(pcxMember("dresser", solidPcx(4, 4, 0)));
		ASSERT_TRUE(writeRoom(*host, 5, pictures, writeMask(true)));
		// The room is entered only after its archive is written. The event that entering asks for
		// is left pending here, unlike in the fixtures before, because the first test checks it.
		engine->changeRoom(5);
		engine->_gameState = kStateRoom;
	}
	GameLogic &logic() { return *engine->_logic; }
};

TEST_F(FrellingtonBedroom, LioraWalksInEachVisitUntilHerContractIsSigned) {
	// Entering the room asks for her entrance.
	EXPECT_EQ(engine->_roomEventNum, 1);
	engine->_roomEventNum = 0;
	engine->handleRoomEvent();
	engine->_roomEventNum = 7;
	engine->handleRoomEvent();
	EXPECT_EQ(logic()._r5_flags, 0x01);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 170);
	EXPECT_EQ(engine->_dialogChoices[4], 174);
	EXPECT_EQ(engine->_currentText, "c04r line 87");
	// The walk-in was wiped by the fresh background; her standing picture stays at x 170.
	EXPECT_EQ(background(170, 58), 85);
	// The standing picture is 15 by 46 with its feet at y 104, so it covers x 170 to 184 and y 58
	// to 103. The pixels just left and right of it must be bare, which rules out rests of the
	// wider walking frames.
	EXPECT_EQ(background(184, 103), 85);
	EXPECT_EQ(background(185, 58), 0);
	EXPECT_EQ(background(169, 58), 0);
	EXPECT_EQ(background(10, 80), 0);
	EXPECT_EQ(engine->_roomEventNum, 0);
}

TEST_F(FrellingtonBedroom, TheWalkInStepsEightPixelsAndCyclesItsFourFrames) {
	// Without the fresh background the last frame (21: picture 1) stands at x 168 and every
	// earlier one was erased behind it.
	logic()._r5_flags = 0x01;
	// From x 0 to 170 in steps of 8 the last position that fits is 168, frame 21, since 176 would
	// be past the goal. Four pictures repeat, and 21 modulo 4 is 1, hence colour 81; with a width
	// of 26 the figure ends at x 193.
	logic().r5_handleLiora("wlior2", 0, 4, 0, 104, 170, 104, 26, 46, 8, false);
	EXPECT_EQ(background(168, 58), 81);
	EXPECT_EQ(background(193, 103), 81);
	EXPECT_EQ(background(194, 58), 0);
	EXPECT_EQ(background(167, 58), 0);
	EXPECT_EQ(background(0, 58), 0);
	EXPECT_EQ(background(100, 80), 0);
	// Three steps of 8 from x 0 to 16 end on picture 2 (frames 0, 1, 2).
	engine->loadRoomBackground();
	logic().r5_handleLiora("wlior2", 0, 4, 0, 104, 16, 104, 26, 46, 8, false);
	EXPECT_EQ(background(16, 58), 82);
	EXPECT_EQ(background(15, 58), 0);
	// A figure that would not move stops the game.
	EXPECT_TRUE(Testing::expectFatalError([&] { logic().r5_handleLiora("slior", 2, 1, 50, 50, 50, 50, 15, 46, 2, false); },
	                                      "Unexpected lack of velocity"));
}

TEST_F(FrellingtonBedroom, TheBedroomsVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object;
		int result;
		int gameState;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 145, 14, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 146, 52, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 147, 51, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 149, 13, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 148, 0, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 145, -1, kStateMap },
		{ &GameLogic::handleVerbUse, "use", 147, 10, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 148, 8, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 149, 9, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 146, 0, kStateRoom },
		{ &GameLogic::handleVerbPush, "push", 148, 2, kStateRoom },
		{ &GameLogic::handleVerbPush, "push", 146, 0, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 146, 6, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 148, 0, kStateRoom },
		{ &GameLogic::handleVerbPull, "pull", 148, 0, kStateRoom },
	};
	// An object answers only to some verbs: 146 gives message 6 when opened and 0 when pushed, 148
	// gives 2 when pushed and 0 when opened or pulled. Object 145 is the way out and leads to the
	// map.
	for (const auto &c : cases) {
		engine->_gameState = kStateRoom;
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.verbName << " " << c.object;
	}
}

TEST_F(FrellingtonBedroom, LiorasDialog) {
	const struct {
		int line;
		bool again;
		int reply1, reply2;
		int gameState;
		byte flagsAfter;
		int choice0;
	} cases[] = {
		{ 170, true, 88, -1, kStateDialog, 0x01, 1 },
		{ 171, true, 89, 90, kStateDialog, 0x01, 175 },
		{ 172, true, 91, -1, kStateDialog, 0x01, 1 },
		{ 173, true, 92, -1, kStateDialog, 0x01, 1 },
		{ 174, false, -1, -1, kStateMap, 0x00, 1 },
		{ 175, false, 93, -1, kStateMap, 0x00, 1 },
		{ 176, false, 94, -1, kStateMap, 0x00, 1 },
		{ 178, false, 96, -1, kStateMap, 0x00, 1 },
		{ 177, false, 95, -1, kStateMap, 0x01, 1 },
	};
	for (const auto &c : cases) {
		logic()._r5_flags = 0x01;
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, 2, 3, -1, -1);
		engine->_selectedDialogChoice = c.line;
		int x, y, r1, r2, r3;
		EXPECT_EQ(logic().handleDialogSelect(x, y, r1, r2, r3), c.again) << c.line;
		EXPECT_EQ(r1, c.reply1) << c.line;
		EXPECT_EQ(r2, c.reply2) << c.line;
		EXPECT_EQ(r3, -1) << c.line;
		EXPECT_EQ(x, r1 == -1 ? -1 : 200) << c.line;
		EXPECT_EQ(y, r1 == -1 ? -1 : 30) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
		EXPECT_EQ(logic()._r5_flags, c.flagsAfter) << c.line;
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.line;
		// Objects are not reset between rows, so once 177 has put 66 in the inventory it stays
		// there. That row has to remain the last, or the rows after it would find 99 where -2 is
		// expected.
		EXPECT_EQ(engine->getObjectRoom(66), c.line == 177 ? 99 : -2) << c.line;
	}
}

} // End of anonymous namespace

namespace {

// The office's archive: the castle's state pictures in colours of their own, the chain pictures
// in 90 to 97 by name, blank animation frames and the static objects.
const char *const kChainPictures[] = { "nuchainc", "ncchainu", "ncchainc", "yuchainc", "ycchainu", "ycchainc", "nuchainu", "yuchainu" };

class FrellingtonOffice : public FrellingtonLogic {
protected:
	void SetUp() override {
		FrellingtonLogic::SetUp();
		Common::Array<GxlMember> pictures;
		const struct {
			const char *name;
			byte colour;
		} named[] = { { "opengate", 86 }, { "cheesein", 87 }, { "wcrouch", 88 }, { "gcrouch", 89 } };
		for (const auto &n : named)
			pictures.push_back(pcxMember(n.name, solidPcx(4, 4, n.colour)));
		// Colours follow the order of the names from 90 on, so moving a name changes what the
		// state test expects. The last two, in 96 and 97, appear in none of its rows.
		for (int i = 0; i < ARRAYSIZE(kChainPictures); i++)
			pictures.push_back(pcxMember(kChainPictures[i], solidPcx(4, 4, 90 + i)));
		const struct {
			const char *prefix;
			int count;
		} frames[] = { { "bktalk", 2 }, { "bkarm", 2 }, { "opencg", 4 }, { "mouse", 7 }, { "shoot", 14 } };
		for (const auto &f : frames)
			for (int i = 0; i < f.count; i++)
				pictures.push_back(pcxMember(Common::String::format("%s%d", f.prefix, i), solidPcx(4, 4, 0)));
		for (const char *name : { "piece1", "piece2" })
			pictures.push_back(pcxMember(name, solidPcx(4, 4, 0)));
		ASSERT_TRUE(writeRoom(*host, 4, pictures, writeMask(true)));
		ASSERT_TRUE(writeMessages(*host, "c03", 100));
		engine->changeRoom(4);
		engine->_roomEventNum = 0;
		engine->_gameState = kStateRoom;
	}
	GameLogic &logic() { return *engine->_logic; }
};

TEST_F(FrellingtonOffice, TheCastleShowsItsState) {
	const struct {
		byte flags;
		byte gate, cheese, chain, crouch;
	} cases[] = {
		{ 0x00, 0, 0, 0, 0 },
		{ 0x02, 86, 0, 0, 0 },
		{ 0x04, 0, 87, 0, 0 },
		{ 0x10, 0, 0, 90, 0 },     // nuchainc
		{ 0x08, 0, 0, 91, 0 },     // ncchainu
		{ 0x18, 0, 0, 92, 0 },     // ncchainc
		{ 0x14, 0, 87, 93, 0 },    // yuchainc
		{ 0x0C, 0, 87, 94, 0 },    // ycchainu
		{ 0x1E, 86, 87, 95, 0 },   // ycchainc
		{ 0x20, 0, 0, 0, 88 },
		{ 0x40, 0, 0, 0, 89 },
		{ 0x60, 0, 0, 0, 88 },
	};
	// The chain picture's name follows three bits: 0x04 turns the first letter from n to y, 0x08
	// the second from u to c, 0x10 the last from u to c. Flags 0x14 give "yuchainc", colour 93.
	// With neither 0x08 nor 0x10 there is no chain picture, as 0x04 alone shows.
	for (const auto &c : cases) {
		logic()._r4_flags = c.flags;
		engine->loadRoomBackground();
		EXPECT_EQ(background(223, 49), c.gate) << (int)c.flags;
		EXPECT_EQ(background(226, 61), c.cheese) << (int)c.flags;
		EXPECT_EQ(background(224, 57), c.chain) << (int)c.flags;
		// Both crouching figures stand at one place, so only one can show. With 0x20 and 0x40 both
		// set the picture of 0x20 is the one seen.
		EXPECT_EQ(background(163, 53), c.crouch) << (int)c.flags;
	}
	EXPECT_TRUE(engine->_roomAnimationsActive);
}

TEST_F(FrellingtonOffice, TheOfficesVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object, first;
		int result;
		byte flagsAfter;
		int gameState;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 130, -1, 33, 0x00, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 138, -1, 8, 0x00, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 139, -1, 32, 0x00, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 141, -1, 22, 0x00, kStateRoom },
		{ &GameLogic::handleVerbPickUp, "pick up", 137, -1, 0, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 130, -1, -1, 0x00, kStateMap },
		{ &GameLogic::handleVerbUse, "use", 134, 54, -1, 0x08, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 134, 135, -1, 0x18, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 134, 38, 0, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 136, 38, 57, 0x02, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 136, 54, 0, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 138, -1, 35, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 139, 77, 58, 0x04, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 139, -1, 37, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 140, 54, -1, 0x10, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 140, 135, -1, 0x18, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 140, 49, 59, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 140, 38, 0, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 141, -1, 24, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 142, -1, 36, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 143, -1, 36, 0x00, kStateRoom },
		{ &GameLogic::handleVerbUse, "use", 144, -1, 36, 0x00, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 136, -1, 3, 0x00, kStateRoom },
		{ &GameLogic::handleVerbOpen, "open", 139, -1, 0, 0x00, kStateRoom },
		{ &GameLogic::handleVerbPush, "push", 139, -1, 0, 0x00, kStateRoom },
	};
	for (const auto &c : cases) {
		engine->initRoomObjects();
		logic()._r4_flags = 0;
		engine->_gameState = kStateRoom;
		engine->_objectNumber = c.object;
		engine->_firstObjectNumber = c.first;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object << " " << c.first;
		EXPECT_EQ(logic()._r4_flags, c.flagsAfter) << c.verbName << " " << c.object << " " << c.first;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.verbName << " " << c.object << " " << c.first;
		// Either end of the chain brings object 135 into the room: 54 used on 134 sets 0x08, on
		// 140 it sets 0x10. Using 135 itself on one of them sets both bits, so the chain then
		// hangs at both ends.
		if (c.flagsAfter & 0x18) {
			EXPECT_EQ(engine->getObjectRoom(135), 4) << c.object << " " << c.first;
		}
	}
	// The drumstick opens the gate and stays in the castle; the pizza goes in as cheese.
	engine->initRoomObjects();
	for (int object : { 38, 77 }) {
		// The amounts of both actors are put at 0 first, so that carrying the object comes from
		// the move to 99 alone, and its use afterwards has to take it out of the inventory.
		engine->setBexelInventoryItemQuantity(object, 0);
		engine->setFennickInventoryItemQuantity(object, 0);
	}
	engine->moveObjectToRoom(38, 99);
	engine->_objectNumber = 136;
	engine->_firstObjectNumber = 38;
	logic().handleVerbUse();
	// Opening the gate exchanges objects: 136 and the drumstick leave, and 134, which the chain
	// needs, comes into the room. The cheese does the same with 77 and 133.
	EXPECT_EQ(engine->getObjectRoom(136), -2);
	EXPECT_EQ(engine->getObjectRoom(38), -2);
	EXPECT_EQ(engine->getObjectRoom(134), 4);
	engine->moveObjectToRoom(77, 99);
	engine->_objectNumber = 139;
	engine->_firstObjectNumber = 77;
	logic().handleVerbUse();
	EXPECT_EQ(engine->getObjectRoom(77), -2);
	EXPECT_EQ(engine->getObjectRoom(133), 4);
}

TEST_F(FrellingtonOffice, TheTubeShotNeedsJawbreakersAndTheWholeSetUp) {
	const struct {
		bool jawbreakers;
		byte flags;
		int result;
	} cases[] = {
		{ false, 0x1E, 59 }, { true, 0x00, 61 }, { true, 0x1C, 61 }, { true, 0x1A, 61 },
		{ true, 0x16, 61 },  { true, 0x0E, 61 }, { true, 0x1E, 60 },
	};
	// The shot needs 0x02, 0x04, 0x08 and 0x10 together, which make 0x1E; 0x1C, 0x1A, 0x16 and
	// 0x0E lack one of them each. The jawbreakers are asked for first: without them even a full
	// 0x1E gives message 59 and not 61.
	for (const auto &c : cases) {
		engine->initRoomObjects();
		engine->changeRoom(4);
		engine->_roomEventNum = 0;
		engine->selectActorFennick();
		// Fennick gets a real position beforehand, so the check after the shot that his x is not
		// -1 shows him standing in the room when it is over.
		engine->setFennickPosition(170, 118);
		engine->setBexelInventoryItemQuantity(63, 0);
		engine->setFennickInventoryItemQuantity(63, 0);
		if (c.jawbreakers)
			engine->moveObjectToRoom(63, 99);
		logic()._r4_flags = c.flags;
		engine->_objectNumber = 140;
		engine->_firstObjectNumber = 49;
		EXPECT_EQ(logic().handleVerbUse(), c.result) << (int)c.flags;
		if (c.result != 60) {
			EXPECT_EQ(logic()._r4_flags, c.flags) << (int)c.flags;
			EXPECT_EQ(engine->_roomEventNum, 0) << (int)c.flags;
			continue;
		}
		// A hit sets the castle back to the start: no flags, 136, 131 and 132 in the room again,
		// and the objects of the set-up gone along with the jawbreakers. A refused shot changes
		// neither the flags nor the pending event.
		EXPECT_EQ(logic()._r4_flags, 0x00);
		EXPECT_NE(engine->_fennickX, -1);
		EXPECT_EQ(engine->_currentText, "c03 line 62");
		for (int object : { 63, 135, 140, 134, 133 })
			EXPECT_EQ(engine->getObjectRoom(object), -2) << object;
		for (int object : { 136, 131, 132 })
			EXPECT_EQ(engine->getObjectRoom(object), 4) << object;
		EXPECT_EQ(engine->_roomEventNum, 1);
	}
	// The event: the boss's remarks and the checklist's first line.
	engine->handleRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04 line 289");
	// The tick, 0x08 for status 1, comes with the event and not with the shot. Until the pending
	// event is handled, the checklist does not know of the success.
	EXPECT_EQ(logic()._merrifestListFlags1, 0x08);
}

TEST_F(FrellingtonOffice, TheBossTalksAndHandsOverHisCardsOnce) {
	const struct {
		byte list1, list2, flags;
		int choice0;
		const char *text;
		bool cards;
	} cases[] = {
		{ 0x00, 0x00, 0x00, 285, "", false },
		{ 0x08, 0x00, 0x00, -1, "c04r line 247", true },
		{ 0x08, 0x00, 0x01, -1, "c04r line 251", false },
		{ 0x08, 0x08, 0x00, -1, "c04r2 line 43", false },
	};
	for (const auto &c : cases) {
		engine->initRoomObjects();
		// The checks have an order: with status 1 not ticked he opens the dialog at 285; with it
		// he hands over 76 and sets 0x01, or gives another remark if that bit is set. The bit for
		// after the Merrifest comes before the cards, so then none are given.
		logic()._merrifestListFlags1 = c.list1;
		logic()._merrifestListFlags2 = c.list2;
		logic()._r4_flags = c.flags;
		engine->_currentText.clear();
		engine->_dialogChoices[0] = -1;
		engine->_objectNumber = 137;
		logic().handleVerbTalkTo();
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << (int)c.list1 << " " << (int)c.flags;
		EXPECT_EQ(engine->_currentText, c.text) << (int)c.list1 << " " << (int)c.flags;
		EXPECT_EQ(engine->getObjectRoom(76), c.cards ? 99 : -2) << (int)c.list1 << " " << (int)c.flags;
		EXPECT_EQ(logic()._r4_flags, c.flags | (c.cards ? 0x01 : 0)) << (int)c.list1 << " " << (int)c.flags;
	}
	// The dialog: every line returns false; 288 hands over the cards once and ends it.
	const struct {
		int line;
		byte flags;
		int reply1, reply2;
		bool ends, cards;
	} lines[] = {
		{ 285, 0x00, 242, 243, false, false }, { 286, 0x00, 244, 245, false, false }, { 287, 0x00, 244, 245, false, false },
		{ 288, 0x00, -1, -1, true, true },     { 288, 0x01, -1, -1, true, false },
	};
	for (const auto &l : lines) {
		// Puts 76 back in no room. Without it the cards given by an earlier row would still be in
		// the inventory, and the row for 288 with 0x01 set, which must give none, would fail.
		engine->initRoomObjects();
		logic()._r4_flags = l.flags;
		engine->_gameState = kStateDialog;
		engine->_selectedDialogChoice = l.line;
		int x, y, r1, r2, r3;
		EXPECT_FALSE(logic().handleDialogSelect(x, y, r1, r2, r3)) << l.line;
		EXPECT_EQ(r1, l.reply1) << l.line;
		EXPECT_EQ(r2, l.reply2) << l.line;
		EXPECT_EQ(x, r1 == -1 ? -1 : 200) << l.line;
		EXPECT_EQ(y, r1 == -1 ? -1 : 20) << l.line;
		EXPECT_EQ(engine->_gameState, l.ends ? kStateRoom : kStateDialog) << l.line;
		EXPECT_EQ(engine->getObjectRoom(76), l.cards ? 99 : -2) << l.line;
	}
}

} // End of anonymous namespace
