// The debug console as the host drives it: each command line typed into the engine's own
// console, what it answers and what it changes in the running game.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/console.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Each test gets an engine that has already been run once and stopped, with its rooms, game state
// and console still in place. Commands typed in one test build on each other's changes, while the
// next test starts from a new engine.
struct ZandoriConsoleCommands : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	// Declared after host and meta, so it is destroyed before them.
	Common::ScopedPtr<Engine> engine;

	void SetUp() override {
		ASSERT_TRUE(writeWorld(host.gameDir(), smallWorld()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		// The quit state is held in two places, the engine and the event manager. Both are cleared
		// so that no command starts with a quit left pending by the run above.
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	GameStateData &state() { return *z()._gameState; }
	GUI::Debugger &console() { return *z().getDebugger(); }
	// Every command typed through here must also leave the console open. The check is an EXPECT
	// because gtest's ASSERT macros cannot be used in a function that returns a value.
	Common::String type(const char *line) {
		const Testing::ConsoleReply r = Testing::typeConsoleLine(console(), line);
		EXPECT_TRUE(r.staysOpen) << line;
		return r.printed;
	}
};

TEST_F(ZandoriConsoleCommands, TheEngineHandsItsConsoleToTheHost) {
	// console() dereferences this pointer unchecked, so every other test here depends on it being
	// set.
	ASSERT_NE(nullptr, z().getDebugger());
	EXPECT_NE(nullptr, dynamic_cast<ZandoriConsole *>(z().getDebugger()));
}

TEST_F(ZandoriConsoleCommands, UsageLines) {
	// Each line has one argument too few. The answers are compared exactly, newline included, and
	// the one for "give" names the command giveItems.
	const struct {
		const char *line, *answer;
	} cases[] = {
		{ "room", "Usage: room <roomNumber>\n" },
		{ "give", "Usage: giveItems <itemId> [itemId] ...\n" },
		{ "setRoot 3", "Usage: setRoot <roomNumber> <rootIndex> <npcIndex (optional, default=0)>\n" },
		{ "setFlag 3", "Usage: setFlag <flagIndex> <value>\n" },
		{ "getFlag", "Usage: getFlag <flagIndex>\n" },
		{ "removeSticker", "Usage: removeSticker <stickerId>\n" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(Common::String(c.answer), type(c.line)) << c.line;
}

TEST_F(ZandoriConsoleCommands, RoomEntersItFacingTheViewer) {
	// Starts from another direction, so that facing down can only come from the command.
	z()._ormund._direction = kDirLeft;
	EXPECT_EQ(Common::String("Loaded room 1\n"), type("room 1"));
	EXPECT_EQ(1, z()._roomManager->_currentRoom);
	EXPECT_EQ(kDirDown, z()._ormund._direction);
}

// The two-room world has no room 5, nor any room past the game's 56: the console says so and
// the game stays where it is.
TEST_F(ZandoriConsoleCommands, RoomRefusesARoomTheGameLacks) {
	// 56 is the first number past the range 0 to 55, and -1 must come back as typed, not wrapped
	// to an unsigned value.
	for (const char *line : { "room 5", "room 56", "room -1" }) {
		SCOPED_TRACE(line);
		// Takes the text after the space, "-1" from "room -1"; a line without a space would break
		// this.
		const Common::String number(strchr(line, ' ') + 1);
		EXPECT_EQ("The game has no room " + number + "\n", type(line));
		EXPECT_EQ(0, z()._roomManager->_currentRoom);
	}
}

TEST_F(ZandoriConsoleCommands, GiveAddsItemsAndSelectsTheFirstIntoAnEmptyInventory) {
	state().clearInventory();
	state()._selectedItem = -1;
	EXPECT_EQ(Common::String("Gave item 5\nGave item 7\n"), type("give 5 7"));
	EXPECT_EQ(Common::Array<byte>({ 5, 7 }), state()._inventory);
	EXPECT_EQ(5, state()._selectedItem);
	type("give 9");
	EXPECT_EQ(5, state()._selectedItem); // not empty before: the selection stays
	EXPECT_EQ(3u, state()._inventory.size());
}

TEST_F(ZandoriConsoleCommands, RootsAndFlags) {
	// Room 12 is not in the two-room world, yet its root can be set: the command changes the game
	// state without entering the room.
	EXPECT_EQ(Common::String("Set current root to 3 in room 12 for npc 0\n"), type("setRoot 12 3"));
	EXPECT_EQ(3, state().getCurrentRoot(12, 0));
	// Npc 1 gets a root of its own first, so the checks below can tell it from npc 0, which keeps
	// 3.
	state().setCurrentRoot(12, 4, 1);
	EXPECT_EQ(Common::String("Set current root to -1 in room 12 for npc 1\n"), type("setRoot 12 -1 1"));
	EXPECT_EQ(-1, state().getCurrentRoot(12, 1));
	EXPECT_EQ(3, state().getCurrentRoot(12, 0));
	type("setRoot 12 7 1 99"); // extra arguments are ignored
	EXPECT_EQ(7, state().getCurrentRoot(12, 1));

	// 250 fits an unsigned byte only; read as signed it would come back as -6.
	EXPECT_EQ(Common::String("Set flag 20 to 250\n"), type("setFlag 20 250"));
	EXPECT_EQ(250, state().getFlag(20));
	EXPECT_EQ(Common::String("Flag 20 is 250\n"), type("getFlag 20"));
	type("setFlag 21 -1");
	EXPECT_EQ(Common::String("Flag 21 is 255\n"), type("getFlag 21")); // as an unsigned byte
	// A value other than 0 shows that flag 0 was really read.
	state().setFlag(0, 9);
	EXPECT_EQ(Common::String("Flag 0 is 9\n"), type("getFlag abc")); // text that is not a number counts as 0
}

TEST_F(ZandoriConsoleCommands, RemoveStickerChangesOnlyTheRecordedList) {
	const byte room = z()._roomManager->_currentRoom;
	Sticker a, b, c;
	a._stickerIndex = 93;
	b._stickerIndex = 94;
	c._stickerIndex = 93;
	// Index 93 is there twice. Only the first goes, so 94 moves to slot 0 and the second 93 to
	// slot 1.
	state()._roomStickers[room] = Common::Array<Sticker>({ a, b, c });
	// The next room holds a 93 too, which must survive. The cast keeps the key a byte, as room + 1
	// is an int.
	state()._roomStickers[(byte)(room + 1)] = Common::Array<Sticker>({ a });
	const uint32 live = z()._roomManager->_currentRoomStickers.size();

	EXPECT_EQ(Common::String::format("Removed sticker 93 from room %d\n", room), type("removeSticker 93"));
	ASSERT_EQ(2u, state()._roomStickers[room].size());
	EXPECT_EQ(94, state()._roomStickers[room][0]._stickerIndex);
	EXPECT_EQ(93, state()._roomStickers[room][1]._stickerIndex);
	EXPECT_EQ(1u, state()._roomStickers[(byte)(room + 1)].size());
	EXPECT_EQ(live, z()._roomManager->_currentRoomStickers.size());

	// No such sticker: reported all the same, nothing changes.
	EXPECT_EQ(Common::String::format("Removed sticker 50 from room %d\n", room), type("removeSticker 50"));
	EXPECT_EQ(2u, state()._roomStickers[room].size());
}

TEST_F(ZandoriConsoleCommands, ToJailSendsHimToTheJail) {
	WorldDef w = smallWorld();
	// Index 31 needs 32 rooms; the added ones, 2 to 31, become copies of room 1.
	w.rooms.resize(32);
	for (int r = 2; r < 32; r++)
		w.rooms[r] = w.rooms[1];
	ASSERT_TRUE(writeWorld(host.gameDir(), w));
	// The command prints nothing, so the room number is the only evidence that it worked.
	EXPECT_EQ(Common::String(), type("toJail"));
	EXPECT_EQ(31, z()._roomManager->_currentRoom);
}

} // End of anonymous namespace
