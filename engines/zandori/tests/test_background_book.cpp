// The background book on the synthetic world: the room names of the program file, paging with
// its two buttons, a click on a name showing that room's picture in its palette (rooms 10 and 11
// are not listed), and leaving it with a right click.

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/screens_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/background_book.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

TEST(ZandoriRoomNames, EachEndMarkSkipsThreeBytes) {
	struct Case {
		ByteBuffer bytes;
		Common::StringArray names;
	};
	const Case cases[] = {
		{ ByteBuffer{ 'A', 0xFD, 'x', 'y', 'z', 'B', 0xFD, 1, 2, 3 }, { "A", "B" } },
		{ ByteBuffer{ 0xFD, 'q', 'q', 'q', 'C', 0xFD, 0, 0, 0 }, { "C" } }, // an empty name is not added
		{ ByteBuffer{ 'D', 0xFD, 0, 0, 0, 'E', 'F' }, { "D" } },            // nor one without its end
		{ ByteBuffer{ 'G', 0xFD, 0xFD, 'H', 'I', 'J', 0xFD }, { "G", "J" } }, // the skipped bytes may hold anything
		{ ByteBuffer{ 'K', 0xFD }, { "K" } },                               // the skip may run past the block
		{ ByteBuffer{}, {} },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.names, parseRoomNames(c.bytes.data(), c.bytes.size()));
}

struct ZandoriBackgroundBook : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	ScreensDef screens = defaultScreens();
	WorldDef world = smallWorld();

	void SetUp() override {
		// Rooms 2 to 12 exist; room 12 has its own picture and palette.
		world.rooms.resize(13);
		for (int r = 2; r < 13; r++) {
			world.rooms[r] = world.rooms[1];
			world.rooms[r].background = filled(kScreenBytes, (byte)(70 + r));
			for (int i = 0; i < 768; i++)
				world.rooms[r].palette[i] = (byte)((i + r) % 64);
		}
		// Room 12: the left half of the picture one colour, the right half another.
		for (int y = 0; y < 400; y++)
			for (int x = 320; x < 640; x++)
				world.rooms[12].background[y * 640 + x] = 99;
		ASSERT_TRUE(writeWorld(host.gameDir(), world));
		ASSERT_TRUE(writeScreens(host.gameDir(), screens));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	ZandoriEventManager &events() { return *z()._events; }
	BackgroundBook *make() {
		return new BackgroundBook(z()._events.get(), z()._resourceManager.get(), z()._roomManager.get());
	}
	void click(BackgroundBook &b, int x, int y) {
		events()._leftButtonDown = true;
		b.checkMouse(x, y);
		events()._leftButtonDown = false;
		events()._leftClicked = true;
		b.checkMouse(x, y);
	}
	void nextPage(BackgroundBook &b) { click(b, 240, 180); }
	void previousPage(BackgroundBook &b) { click(b, 240, 110); }
	byte screenAt(int x, int y) { return *(const byte *)z()._screen->getBasePtr(x, y); }
	// The name line i of the list, at its middle.
	int lineY(int i) { return 72 + 8 * i + 4; }
};

TEST_F(ZandoriBackgroundBook, LoadsItsPictureButtonsAndNames) {
	Common::ScopedPtr<BackgroundBook> b(make());
	EXPECT_EQ(extraScreenValue(13), *(const byte *)b->_background.getBasePtr(10, 10));
	EXPECT_EQ(extraScreenPaletteByte(13, 7) * 4, host.palette()[7]);
	ASSERT_EQ(50u, b->_roomNames.size());
	EXPECT_EQ(Common::String("Room name 0"), b->_roomNames[0]);
	EXPECT_EQ(Common::String("Room name 49"), b->_roomNames[49]);
	for (int button = 0; button < 2; button++)
		for (int image = 0; image < 2; image++)
			EXPECT_EQ(bookButtonValue(button, image), b->_buttonImages[button][image].back());
	EXPECT_EQ(0, b->_page);
	EXPECT_EQ(BackgroundBook::kNoButton, b->_pressedButton);
}

// The room names of JUEGO.EXE cut short give only some names, and filled with zeros give none:
// each is told when the book opens, naming the file.
TEST_F(ZandoriBackgroundBook, RoomNamesTheProgramFileLacksAreTold) {
	const struct {
		bool cut;
		const char *message;
	} cases[] = {
		{ true, "JUEGO.EXE: ends before the end of the room names: 100 of 1297 bytes at offset 299797" },
		{ false, "JUEGO.EXE: holds no room names" },
	};
	const Common::String path = host.gameDir() + "/JUEGO.EXE";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		if (c.cut)
			ASSERT_EQ(0, truncate(path.c_str(), 299797 + 100));
		else
			ASSERT_TRUE(overwriteFile(path, 299797, filled(1297, 0)));
		Common::forgetFileWarnings();
		Testing::WarningLog log("JUEGO.EXE");
		Common::ScopedPtr<BackgroundBook> b(make());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix(c.message)) << log.messages[0].c_str();
	}
}

// ORMUND.7 cut within button 1's first image: button 0 keeps both images, button 1 has none
// (it is not drawn), and the cut is told naming the file.
TEST_F(ZandoriBackgroundBook, PageButtonsTheDataFileLacksAreTold) {
	ASSERT_EQ(0, truncate((host.gameDir() + "/ORMUND.7").c_str(), 3188448 + 2 * 1232 + 100));
	Common::forgetFileWarnings();
	Testing::WarningLog log("ORMUND.7");
	Common::ScopedPtr<BackgroundBook> b(make());
	ASSERT_FALSE(log.messages.empty());
	EXPECT_TRUE(log.messages[0].hasPrefix("ORMUND.7: ends before the end of the page buttons: 2564 of 4928 bytes"))
	    << log.messages[0].c_str();
	EXPECT_EQ(bookButtonValue(0, 1), b->_buttonImages[0][1].back());
	EXPECT_TRUE(b->_buttonImages[1][0].empty());
	EXPECT_TRUE(b->_buttonImages[1][1].empty());
}

TEST_F(ZandoriBackgroundBook, PagesStopAtBothEnds) {
	Common::ScopedPtr<BackgroundBook> b(make());
	previousPage(*b);
	EXPECT_EQ(0, b->_page);
	const int pages[] = { 1, 2, 2, 2 };
	for (int p : pages) {
		nextPage(*b);
		EXPECT_EQ(p, b->_page);
	}
	previousPage(*b);
	EXPECT_EQ(1, b->_page);

	// Page 2 lists the last six names.
	b->_page = 2;
	b->drawScreen();
	bool line5 = false, line6 = false;
	for (int x = 37; x < 237; x++) {
		line5 = line5 || screenAt(x, 72 + 8 * 5) == 2;
		line6 = line6 || screenAt(x, 72 + 8 * 6) == 2;
	}
	EXPECT_TRUE(line5);
	EXPECT_FALSE(line6);
}

TEST_F(ZandoriBackgroundBook, ButtonsShowImageZeroWhilePressed) {
	Common::ScopedPtr<BackgroundBook> b(make());
	b->drawScreen();
	EXPECT_EQ(bookButtonValue(0, 1), screenAt(238, 104));
	EXPECT_EQ(bookButtonValue(1, 1), screenAt(265, 221));
	events()._leftButtonDown = true;
	b->checkMouse(250, 200);
	EXPECT_EQ(BackgroundBook::kNextPage, b->_pressedButton);
	b->drawScreen();
	EXPECT_EQ(bookButtonValue(1, 0), screenAt(238, 178));
	EXPECT_EQ(bookButtonValue(0, 1), screenAt(238, 104));
	events()._leftButtonDown = false;
}

TEST_F(ZandoriBackgroundBook, ANameShowsItsRoomInItsPalette) {
	struct Case {
		int page, line, room;
	};
	// The eleventh name of page 0 is room 12; the tenth is room 9.
	const Case cases[] = { { 0, 10, 12 }, { 0, 9, 9 }, { 0, 0, 0 } };
	for (const Case &c : cases) {
		Common::ScopedPtr<BackgroundBook> b(make());
		b->_page = c.page;
		click(*b, 40, lineY(c.line));
		ASSERT_TRUE(b->_thumbnail) << c.room;
		EXPECT_EQ(160, b->_thumbnail->w);
		EXPECT_EQ(100, b->_thumbnail->h);
		const byte *pal = world.rooms[c.room].palette;
		EXPECT_EQ(pal[3 * 9 + 1] * 4, host.palette()[3 * 9 + 1]) << c.room;
	}
	Common::ScopedPtr<BackgroundBook> b(make());
	click(*b, 237, lineY(10));
	ASSERT_TRUE(b->_thumbnail);
	b->drawScreen();
	EXPECT_EQ(70 + 12, screenAt(338, 120));
	EXPECT_EQ(99, screenAt(338 + 159, 120 + 99));
	EXPECT_EQ(99, screenAt(338 + 80, 120));
	EXPECT_EQ(70 + 12, screenAt(338 + 79, 120));
	EXPECT_EQ(extraScreenValue(13), screenAt(338 + 160, 120));
}

TEST_F(ZandoriBackgroundBook, ClicksOutsideTheNamesShowNothing) {
	Common::ScopedPtr<BackgroundBook> b(make());
	b->_page = 2;
	const int points[][2] = { { 40, lineY(6) }, { 40, lineY(21) }, { 36, lineY(0) }, { 238, lineY(0) }, { 40, 71 }, { 40, 248 } };
	for (const auto &p : points) {
		click(*b, p[0], p[1]);
		EXPECT_FALSE(b->_thumbnail) << p[0] << "," << p[1];
	}
	click(*b, 40, 72 + 22 * 8 - 1); // the last row of line 21 still counts on a full page
	EXPECT_FALSE(b->_thumbnail); // page 2 has no line 21
	b->_page = 0;
	click(*b, 40, 72 + 22 * 8 - 1);
	EXPECT_TRUE(b->_thumbnail);
}

TEST_F(ZandoriBackgroundBook, ARightClickLeavesInTheRoomPalette) {
	Common::ScopedPtr<BackgroundBook> b(make());
	const uint32 f = host.frameCount();
	host.clickAfterFrame(f + 2, 40, lineY(3));
	host.loadEventScript(Common::String::format("f%u rclick 300 300\n", f + 5));
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	b->run();
	EXPECT_TRUE(b->_thumbnail);
	EXPECT_EQ(0, screenAt(320, 200));
	EXPECT_EQ(5 * 4, host.palette()[3 * 5]); // room 0's own palette
	EXPECT_FALSE(events()._rightClicked);
}

TEST_F(ZandoriBackgroundBook, UsedOnTheProtagonistItRuns) {
	const uint32 f = host.frameCount();
	host.loadEventScript(Common::String::format("f%u rclick 300 300\n", f + 3));
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	z().useOnOrmund(96);
	EXPECT_GE(host.frameCount(), f + 3); // the book's own loop ran until the right click
	EXPECT_EQ(5 * 4, host.palette()[3 * 5]);
}

} // End of anonymous namespace
