// The spell book on the synthetic world: its symbols open the pages of their spells with picture
// and text from the data files, a click on the text casts the open spell, other clicks close the
// book or do nothing, and the book played from clicks returns the spell cast.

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
#include "zandori/metaengine.h"
#include "zandori/spell_book.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct ZandoriSpellBook : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<SpellBook> book;
	ScreensDef screens = defaultScreens();

	void SetUp() override {
		ASSERT_TRUE(writeWorld(host.gameDir(), smallWorld()));
		ASSERT_TRUE(writeScreens(host.gameDir(), screens));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
		book.reset(new SpellBook(z()._events.get(), z()._resourceManager.get()));
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	byte composeAt(int x, int y) { return *(const byte *)book->_compose.getBasePtr(x, y); }
};

TEST_F(ZandoriSpellBook, SymbolsOpenTheirSpells) {
	struct Case {
		int x, y, spell; // -1: no symbol there
	};
	const Case cases[] = {
		{ 244, 8, 0 },    { 266, 47, 0 },   { 267, 8, -1 },  { 244, 48, -1 }, { 396, 17, 1 },  { 480, 68, 4 },
		{ 480, 129, 5 },  { 480, 224, 8 },  { 416, 344, 12 }, { 368, 346, 11 }, { 198, 340, 10 }, { 164, 336, 9 },
		{ 95, 277, 7 },   { 105, 227, 6 },  { 103, 118, 3 },  { 101, 78, 2 },  { 136, 110, 2 },  { 137, 110, -1 },
	};
	for (const Case &c : cases) {
		book->_currentSpell.reset();
		const bool close = book->checkMouse(c.x, c.y);
		if (c.spell < 0) {
			EXPECT_TRUE(close) << c.x << "," << c.y; // no page open: the book closes
			EXPECT_FALSE(book->_currentSpell) << c.x << "," << c.y;
		} else {
			EXPECT_FALSE(close) << c.x << "," << c.y;
			ASSERT_TRUE(book->_currentSpell) << c.x << "," << c.y;
			EXPECT_EQ(c.spell, book->_currentSpell->_index);
		}
	}
	EXPECT_EQ(nullptr, book->_selectedSpell);
}

TEST_F(ZandoriSpellBook, APageHoldsItsPictureAndText) {
	for (int spell : { 0, 3, 12 }) {
		book->selectPage(spell);
		const Spell &s = *book->_currentSpell;
		ASSERT_EQ(119u * 99u, s._picture.size()) << spell;
		EXPECT_EQ(spellPictureValue(spell), s._picture.front()) << spell;
		EXPECT_EQ(spellPictureValue(spell), s._picture.back()) << spell;
		ASSERT_FALSE(s._text.empty());
		EXPECT_EQ(Common::String::format("Spell %d", spell), s._text[0]);
	}
	book->selectPage(3);
	EXPECT_EQ(4u, book->_currentSpell->_text.size());
	EXPECT_EQ(Common::String("lines"), book->_currentSpell->_text[3]);

	book->loadBackground();
	EXPECT_EQ(extraScreenPaletteByte(8, 2) * 4, host.palette()[2]);
	book->drawScreen();
	EXPECT_EQ(extraScreenValue(8), composeAt(10, 10));
	EXPECT_EQ(spellPictureValue(3), composeAt(168, 143));
	EXPECT_EQ(spellPictureValue(3), composeAt(168 + 118, 143 + 98));
	EXPECT_EQ(extraScreenValue(8), composeAt(168 + 119, 143));
	EXPECT_EQ(extraScreenValue(8), composeAt(167, 143));
	// The text's glyphs from (317, 83) on.
	EXPECT_NE(extraScreenValue(8), composeAt(317, 83));
	EXPECT_EQ(spellPictureValue(3), *(const byte *)z()._screen->getBasePtr(200, 200));
}

TEST_F(ZandoriSpellBook, TheTextAreaCastsTheOpenSpell) {
	book->selectPage(3); // four lines: the area runs from row 81 to row 120
	struct Case {
		int x, y;
		bool casts;
	};
	const Case cases[] = { { 321, 120, true }, { 321, 121, false }, { 320, 100, false }, { 460, 81, true },
		                   { 461, 90, false }, { 400, 80, false } };
	for (const Case &c : cases) {
		book->_selectedSpell = nullptr;
		const bool close = book->checkMouse(c.x, c.y);
		EXPECT_EQ(c.casts, close) << c.x << "," << c.y;
		EXPECT_EQ(c.casts ? book->_currentSpell.get() : nullptr, book->_selectedSpell) << c.x << "," << c.y;
	}
}

TEST_F(ZandoriSpellBook, TheSameSymbolTwiceGivesAFreshPage) {
	book->selectPage(0);
	ASSERT_TRUE(book->checkMouse(330, 85));
	ASSERT_NE(nullptr, book->_selectedSpell);
	EXPECT_FALSE(book->checkMouse(250, 20));
	EXPECT_EQ(nullptr, book->_selectedSpell);
	EXPECT_EQ(0, book->_currentSpell->_index);
	EXPECT_EQ(119u * 99u, book->_currentSpell->_picture.size());
}

TEST_F(ZandoriSpellBook, PlayedFromClicksItReturnsSpellZero) {
	const uint32 f = host.frameCount();
	host.clickAfterFrame(f + 2, 244, 8);
	host.clickAfterFrame(f + 4, 330, 85);
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	Spell *cast = book->run();
	ASSERT_NE(nullptr, cast);
	EXPECT_EQ(0, cast->_index);
	EXPECT_EQ(5 * 4, host.palette()[3 * 5]); // the room's palette again
	EXPECT_EQ(0, *(const byte *)z()._screen->getBasePtr(320, 200));
}

TEST_F(ZandoriSpellBook, TheBookOfItemEightyEightGivesTheSpellCast) {
	book.reset();
	const uint32 f = host.frameCount();
	// The book opens after the protagonist's animation of taking it out.
	host.clickAfterFrame(f + 150, 244, 8);
	host.clickAfterFrame(f + 154, 330, 85);
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	EXPECT_EQ(0, z().chooseSpell());
	EXPECT_FALSE(g_system->getEventManager()->shouldQuit());
}

TEST_F(ZandoriSpellBook, AClickAwayFromTheSymbolsLeavesWithoutASpell) {
	host.clickAfterFrame(host.frameCount() + 2, 600, 390);
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	EXPECT_EQ(nullptr, book->run());
}

TEST_F(ZandoriSpellBook, WithoutTheProgramFileThePageIsEmpty) {
	// Only the program file goes: the engine above keeps running on what it read.
	Common::String path = host.gameDir() + "/JUEGO.EXE";
	ASSERT_EQ(0, remove(path.c_str()));
	book->selectPage(5);
	ASSERT_TRUE(book->_currentSpell);
	EXPECT_TRUE(book->_currentSpell->_picture.empty());
	EXPECT_TRUE(book->_currentSpell->_text.empty());
	book->loadBackground();
	book->drawScreen();
	EXPECT_EQ(extraScreenValue(8), composeAt(168, 143));
}

// The spell texts of JUEGO.EXE cut short, or filled with zeros: the page opens with the text
// there is (none) and says so, naming the file and the table.
TEST_F(ZandoriSpellBook, SpellTextsTheProgramFileLacksAreTold) {
	const struct {
		bool cut;
		const char *message;
	} cases[] = {
		{ true, "JUEGO.EXE: ends before the end of the spell texts: 0 of 2861 bytes at offset 288285" },
		{ false, "JUEGO.EXE: holds no text in the spell texts" },
	};
	const Common::String path = host.gameDir() + "/JUEGO.EXE";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		if (c.cut)
			ASSERT_EQ(0, truncate(path.c_str(), 288285));
		else
			ASSERT_TRUE(overwriteFile(path, 288285, filled(2861, 0)));
		Common::forgetFileWarnings();
		Testing::WarningLog log("JUEGO.EXE");
		book->selectPage(3);
		ASSERT_TRUE(book->_currentSpell);
		EXPECT_TRUE(book->_currentSpell->_text.empty());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix(c.message)) << log.messages[0].c_str();
	}
}

} // End of anonymous namespace
