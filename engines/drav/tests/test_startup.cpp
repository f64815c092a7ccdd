#include <gtest/gtest.h>

#include "common/ptr.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/macwindowmanager.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/program_writer.h"
#include "fixtures/scot_writer.h"
#include "fixtures/startup_game.h"

using namespace Drav;
using DravFixtures::ProgramFile;
using DravFixtures::ScotWriter;
using Graphics::MacToolbox::Toolbox;

namespace {

// An engine (for its window manager) and program files in the game folder.
class DravStartup : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
	}
	void put(const char *name, const ProgramFile &file) {
		ASSERT_TRUE(file.writeTo(host(), name));
	}
	void putPuzzles() {
		const DravFixtures::Bytes b = DravFixtures::StartupGame().puzzlesFile();
		ASSERT_TRUE(host().writeGameFile("Drav's Puzzles", b.data(), (uint32)b.size()));
	}
	static ProgramFile program() {
		ProgramFile f;
		f.scot = DravFixtures::StartupGame::scot();
		return f;
	}
	// The game's Toolbox and run-time on a program file, as run sets them up.
	void startOn(DravGame &game, const char *name) {
		game.toolbox.reset(new Toolbox());
		game.basic.reset(new DravBasic(game.toolbox.get(), Drav::g_engine->getWindowManager()));
		game.basic->loadProgram(Common::Path(name));
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
};

} // End of anonymous namespace

// Each edition's constants and string bases.
TEST_F(DravStartup, EditionConstants) {
	const struct {
		DravVersion version;
		const char *puzzles;
		int32 cardsWinScore;
		bool demo;
		int32 base0, base3, base17, base19;
	} cases[] = {
		{ kDravV11, "Drav's Puzzles", 700, false, 128, 170, 6, 0 },
		{ kDravV20, "Drav's Puzzles", 700, false, 102, 191, 6, 0 },
		{ kDravV201, "Drav's Puzzles", 700, false, 102, 184, 81, 0 },
		{ kDravV30, "Drav's Puzzles", 666, false, 97, 161, 76, 0 },
		{ kDravDemo, "Demo Puzzles", 333, true, 0, 128, 0, 28 },
	};
	for (const auto &c : cases) {
		DravGame game(c.version, "");
		game.chooseEdition();
		EXPECT_EQ(Common::U32String(c.puzzles), game.puzzlesFileName) << c.version;
		EXPECT_EQ(c.cardsWinScore, game.cardsWinScore) << c.version;
		EXPECT_EQ(c.demo, game.isDemo) << c.version;
		ASSERT_TRUE(game.stringBases);
		EXPECT_EQ(c.base0, game.stringBases[0]) << c.version;
		EXPECT_EQ(c.base3, game.stringBases[3]) << c.version;
		EXPECT_EQ(c.base17, game.stringBases[17]) << c.version;
		EXPECT_EQ(c.base19, game.stringBases[19]) << c.version;
		EXPECT_EQ(c.version == kDravV30 ? 255 : 0, game.chicagoFamilyResource) << c.version;
	}
}

// The program is the full one when both are there, under its plain or its punycode name, else
// the demo's; without any the run stops.
TEST_F(DravStartup, RunFindsTheProgramFile) {
	ProgramFile full = program();
	full.fullEditionFonts(false);
	put("The Drav's Gambol", full);
	ProgramFile demo = program(); // no fonts: a full edition could not start on it
	put("Drav's DEMO", demo);
	putPuzzles();
	{
		host().quitAfterFrame(1);
		DravGame game(kDravV20, "");
		game.run();
		EXPECT_FALSE(game.basic);
		EXPECT_FALSE(game.toolbox);
		EXPECT_EQ(700, game.cardsWinScore);
	}
	EXPECT_EQ(0, Drav::g_engine->getWindowManager()->getWindowCount());
}

TEST_F(DravStartup, RunWithoutProgramStops) {
	ASSERT_TRUE(host().writeGameFile("Drav's Gambol", "x"));
	EXPECT_TRUE(Testing::expectFatalError([] { DravGame(kDravV20, "").run(); },
	                                      "DravGame::run: Drav's Gambol program not found"));
}

// A program without its tables, or one that is no resource file, would play with no texts: the
// run stops naming the program, in a full edition and in the demo.
TEST_F(DravStartup, RunOnAProgramWithoutItsTablesStops) {
	const struct {
		DravVersion version;
		const char *name;
		bool resourceFile;
	} cases[] = {
		// Each case's program is found before the one of the case before it.
		{ kDravDemo, "Drav's DEMO", false },
		{ kDravDemo, "Drav's DEMO", true },
		{ kDravV20, "The Drav's Gambol", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ProgramFile f = program();
		f.fullEditionFonts(false);
		f.hasScot = false;
		if (c.resourceFile)
			put(c.name, f);
		else
			ASSERT_TRUE(host().writeGameFile(c.name, "plain data"));
		putPuzzles();
		host().quitAfterFrame(1);
		const Common::String expected = Common::String::format("%s: DravGame::run: the program holds no tables", c.name);
		EXPECT_TRUE(Testing::expectFatalError([&] { DravGame(c.version, "").run(); }, expected.c_str()));
	}
}

TEST_F(DravStartup, RunFindsThePunycodeName) {
	ProgramFile full = program();
	full.fullEditionFonts(false);
	put("xn--The Drav's Gambol-306j", full);
	putPuzzles();
	host().quitAfterFrame(1);
	DravGame game(kDravV20, "");
	game.run();
	EXPECT_EQ(700, game.cardsWinScore);
}

// The Chicago family comes from resource 0 (or 255 in v3.0) and is installed as family 255;
// v1.1 and the demo install the plug-in's images, whose Chicago is font 12. A full edition's
// program without one of its families stops the game, naming the resource.
TEST_F(DravStartup, FontsOfEachEdition) {
	ProgramFile full = program();
	full.fullEditionFonts(true);
	full.fonts.push_back({ 12, 6 }); // the font the plug-in's Chicago image names
	put("Program", full);
	const struct {
		DravVersion version;
		int16 widthA; // of "A" in family 255
		int16 widthDrav; // in family 250
	} cases[] = {
		{ kDravV20, 3, 2 },  // resource 0
		{ kDravV30, 9, 2 },  // resource 255
		{ kDravDemo, 6, 0 }, // the images: Drav names font 32012, which this program lacks
	};
	for (const auto &c : cases) {
		DravGame game(c.version, "");
		startOn(game, "Program");
		game.chooseEdition();
		{
			Testing::WarningLog quiet;
			game.installFonts("Program");
		}
		game.toolbox->TextSize(12);
		game.toolbox->TextFont(255);
		EXPECT_EQ(c.widthA, game.toolbox->StringWidth("A")) << c.version;
		if (c.widthDrav) {
			game.toolbox->TextFont(250);
			EXPECT_EQ(c.widthDrav, game.toolbox->StringWidth("A")) << c.version;
		}
	}

	ProgramFile lacking = program();
	lacking.fullEditionFonts(false);
	lacking.families.erase(lacking.families.begin() + 2); // 254
	put("Lacking", lacking);
	DravGame game(kDravV20, "");
	startOn(game, "Lacking");
	game.chooseEdition();
	EXPECT_TRUE(Testing::expectFatalError([&] { game.installFonts("Lacking"); },
	                                      "Lacking: DravGame::installFonts: the program has no font family resource 254"));
}

// Hiding a hidden cursor does nothing, so one show brings it back.
TEST_F(DravStartup, ToggleMouseCursor) {
	DravGame game(kDravV20, "");
	game.toolbox.reset(new Toolbox());
	game.toolbox->InitCursor();
	game.cursorVisible = true;
	game.toggleMouseCursor(false);
	game.toggleMouseCursor(false);
	EXPECT_FALSE(CursorMan.isVisible());
	game.toggleMouseCursor(true);
	EXPECT_TRUE(CursorMan.isVisible());
	EXPECT_TRUE(game.cursorVisible);
}

// The label is centred on x 120 (half its width truncated): 20 and 21 pixels both start at 110.
TEST_F(DravStartup, PuzzleButton) {
	ProgramFile f = program();
	f.fonts.push_back({ 30000, 4 });
	f.families.push_back({ 255, 30000 });
	put("Program", f);
	const struct {
		const char *label;
		int16 width;
	} cases[] = { { "AAAAA", 20 }, { "AAAAAB", 21 }, { "", 0 } };
	for (const auto &c : cases) {
		DravGame game(kDravV20, "");
		startOn(game, "Program");
		game.basic->loadFonts();
		game.drawPuzzleButton(Common::U32String(c.label));
		EXPECT_EQ(Common::Rect(108, 295, 132, 311), game.puzzleButtonRect);
		const Graphics::MacToolbox::GrafPort *port = game.toolbox->GetPort();
		EXPECT_EQ(120 - c.width / 2 + c.width, port->pnLoc.x) << c.label;
		EXPECT_EQ(307, port->pnLoc.y);
		EXPECT_EQ(255, port->txFont);
	}
}

// One volume: the default is 0, and another cannot be made the default.
TEST_F(DravStartup, Volumes) {
	DravGame game(kDravV20, "");
	game.toolbox.reset(new Toolbox());
	EXPECT_EQ(0, game.getVolRefNum());
	EXPECT_EQ(0, game.setVolRefNum(0));
	EXPECT_EQ(-35, game.setVolRefNum(3));
	EXPECT_EQ(0, game.getVolRefNum());
}
