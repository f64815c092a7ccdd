// The town map: opening panel, hover and click over the town script's locations, arrow keys and
// edge scrolling between the four panels, day and night brightness, the music it swaps, and
// the errors that keep it from opening.

#include <gtest/gtest.h>

#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "fixtures/screens_writer.h"
#include "fixtures/town_script_builder.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"
#include "quorvaine/town_map.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The sample town (whose TOWN_MAP opens on panel 3) with maps opening on other panels and
// locations placed to tell hover, overlap and panels apart. START_DOOR and SIDE_DOOR are
// entrances of the town.
GameBuilder townMapGame() {
	// The sample town's script is rebuilt with the extra lines and put at the same path, so the
	// game holds one town script.
	GameBuilder game = RoomLoopGame::build();
	TownScriptBuilder town = SampleTown::builder();
	// The third number is the opening panel. The tests below expect 7 to open panel 3 and -2 to
	// open panel 0, so a number out of range goes to the nearest panel.
	town.line("0 0 0 MAP_ENTRANCE MAP_A");
	town.line("0 0 7 MAP_ENTRANCE MAP_HIGH");
	town.line("0 0 -2 MAP_ENTRANCE MAP_LOW");
	// A location line starts with left, top, right, bottom and panel, and ends with its name and
	// entrance. This one and Tower share the square from 150 to 200, where the earlier line has to
	// win.
	town.line("100 100 200 200 0 110 90 MAP_LOCATION Market_Square SIDE_DOOR");
	town.line("150 150 250 250 0 160 140 MAP_LOCATION Tower START_DOOR");
	// Well and Mill cover the same area on panels 2 and 1, so one click at 350,350 tells by its
	// entrance which panel was showing.
	town.line("300 300 400 400 2 310 290 MAP_LOCATION Well SIDE_DOOR");
	town.line("300 300 400 400 1 310 290 MAP_LOCATION Mill START_DOOR");
	// NOWHERE is no entrance of the town, which makes a click here fail to resolve.
	town.line("500 100 560 160 0 510 90 MAP_LOCATION Ruins NOWHERE");
	game.remove("CD1/QUORVAN.SCR");
	game.addFile("CD1/QUORVAN.SCR", town.build());
	ScreensGame::addCursor(game);
	ScreensGame::addTownMap(game);
	return game;
}

// A key uses a alone, and a quit uses neither number.
struct Step {
	char kind; // 'c' click, 'm' move, 'k' key, 'q' quit
	int a;     // x or key code
	int b;     // y
};

// The starting values are ones no expected result has, so a field the run failed to set shows up
// as a mismatch.
struct MapRun {
	int code = -1;
	Common::String destination = "unset";
	int panel = -1; // the panel the screen shows at the end (by its colour)
	Common::String musicAfter;
	Common::StringArray warnings;
	Common::Array<byte> palette; // the screen's palette at the end
	Common::Array<byte> night;   // the map palette at 0.6, as the screen should take it
	Common::Array<byte> day;     // at 1.0
};

// Plays the steps against a fresh engine and gathers what is left when the map closes. The steps
// have to end with a quit or a click that resolves, as nothing else here closes an open map.
MapRun runMap(const char *entry, const Common::Array<Step> &steps, bool day = true, const char *earlierMusic = nullptr) {
	Testing::TestHost host;
	MapRun run;
	Testing::WarningLog warnings("Quorvaine:");
	EXPECT_EQ(0, runInsideEngine(host, townMapGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		engine.getScript()->setRuntimeFlagValue("DAY_FLAG", day);
		// With no earlier music, whatever the engine is playing is stopped, so that an empty
		// musicAfter can be expected.
		if (earlierMusic)
			EXPECT_TRUE(engine.playMusic(earlierMusic));
		else
			engine.stopMusic();
		// The selector runs its own loop until the map closes, so the events are queued beforehand
		// with times ahead of the clock. They come 100 ms apart: the third one is due 250 ms from
		// now.
		uint32 at = host.millis() + 50;
		for (const Step &s : steps) {
			switch (s.kind) {
			case 'c':
				host.events().addClick(at, s.a, s.b);
				break;
			case 'm':
				host.events().addMove(at, s.a, s.b);
				break;
			case 'k':
				host.events().addKey(at, s.a);
				break;
			default:
				host.events().addQuit(at);
				break;
			}
			at += 100;
		}
		run.code = flow.runTownMapSelector(entry, run.destination).getCode();
		run.musicAfter = engine.getMusicPath();
		Graphics::Screen &screen = *engine.getScreen();
		// The pixel near the top right corner holds the shown panel's own colour number. If it is
		// none of the four, the panel stays -1 and the case fails.
		const byte shown = *(const byte *)screen.getBasePtr(635, 5);
		for (int p = 0; p < 4; p++)
			if (shown == ScreensGame::kPanelColours[p])
				run.panel = p;
		run.palette = host.palette();
		// The expected palettes go through the engine's own conversion and brightness scale, so
		// the comparison holds whatever the gamma setting is. This needs the running engine, hence
		// its place inside the callback.
		const Bytes map = rampPalette();
		for (float level : { 0.6f, 1.0f }) {
			byte display[kPaletteBytes];
			buildQuorvaineDisplayPalette(map.data(), level * engine.getGammaBrightnessScale(), display);
			(level < 1.0f ? run.night : run.day) = Common::Array<byte>(display, kPaletteBytes);
		}
	}));
	run.warnings = warnings.messages;
	return run;
}

// Compares the start of each warning, so text after the given part does not matter.
bool hasWarning(const MapRun &run, const char *text) {
	for (const Common::String &w : run.warnings)
		if (w.hasPrefix(text))
			return true;
	return false;
}

// The cases trace the pointer's square and the 2 x 2 layout of panels. A click at 95 covers 95 to
// 100 and touches Market_Square's left edge at 100, while one at 94 ends at 99 and misses. Right,
// down, left, up, down from panel 0 passes through 1, 3, 2 and 0 and ends on 2. At 5,475 the left
// edge is taken although panel 0 has nothing to its left, so the bottom edge does not scroll
// either.
TEST(QuorvaineTownMap, ClicksPickTheLocationUnderThePointerOnTheShownPanel) {
	const int up = Common::KEYCODE_UP, down = Common::KEYCODE_DOWN, right = Common::KEYCODE_RIGHT,
	          left = Common::KEYCODE_LEFT;
	const struct {
		const char *what;
		const char *entry;
		Common::Array<Step> steps;
		const char *destination;
		int panel;
	} cases[] = {
		{ "a click on a location gives its entrance", "MAP_A", { { 'c', 120, 120 } }, "SIDE_DOOR", 0 },
		{ "of two overlapping locations the earlier wins", "MAP_A", { { 'c', 160, 160 } }, "SIDE_DOOR", 0 },
		{ "the later one where only it lies", "MAP_A", { { 'c', 240, 240 } }, "START_DOOR", 0 },
		{ "the pointer's 6 x 6 square reaches up and left", "MAP_A", { { 'c', 95, 95 } }, "SIDE_DOOR", 0 },
		{ "one pixel further it misses", "MAP_A", { { 'c', 94, 94 }, { 'q', 0, 0 } }, "", 0 },
		{ "a location on another panel never reacts", "MAP_A", { { 'c', 350, 350 }, { 'q', 0, 0 } }, "", 0 },
		{ "right arrow to panel 1", "MAP_A", { { 'k', right, 0 }, { 'c', 350, 350 } }, "START_DOOR", 1 },
		{ "down arrow to panel 2", "MAP_A", { { 'k', down, 0 }, { 'c', 350, 350 } }, "SIDE_DOOR", 2 },
		{ "arrows stop at the map's edge", "MAP_A", { { 'k', up, 0 }, { 'k', left, 0 }, { 'q', 0, 0 } }, "", 0 },
		{ "arrows go round the panels", "MAP_A",
		  { { 'k', right, 0 }, { 'k', down, 0 }, { 'k', left, 0 }, { 'k', up, 0 }, { 'k', down, 0 }, { 'q', 0, 0 } }, "", 2 },
		{ "the right edge scrolls to panel 1 and centres the pointer", "MAP_A",
		  { { 'm', 635, 240 }, { 'c', 350, 350 } }, "START_DOOR", 1 },
		{ "the left edge wins over the bottom edge", "MAP_A", { { 'm', 5, 475 }, { 'q', 0, 0 } }, "", 0 },
		{ "the bottom edge scrolls down", "MAP_A", { { 'm', 320, 475 }, { 'q', 0, 0 } }, "", 2 },
		{ "the sample map opens on panel 3 and scrolls up", "TOWN_MAP", { { 'm', 320, 3 }, { 'q', 0, 0 } }, "", 1 },
		{ "opening panel 7 is panel 3", "MAP_HIGH", { { 'q', 0, 0 } }, "", 3 },
		{ "opening panel -2 is panel 0", "MAP_LOW", { { 'q', 0, 0 } }, "", 0 },
		{ "a map entry without a location keeps the map up until the quit", "MAP_A",
		  { { 'k', Common::KEYCODE_ESCAPE, 0 }, { 'c', 600, 400 }, { 'q', 0, 0 } }, "", 0 },
	};
	for (const auto &c : cases) {
		const MapRun run = runMap(c.entry, c.steps);
		EXPECT_EQ(run.code, 0) << c.what;
		EXPECT_EQ(run.destination, c.destination) << c.what;
		EXPECT_EQ(run.panel, c.panel) << c.what;
	}
}

// A chosen destination leaves the map's music playing, while a quit puts back what played before,
// or silence if there was nothing.
TEST(QuorvaineTownMap, NightDimsTheMapAndTheMusicComesBackOnlyWithoutADestination) {
	const char *const earlier = ScreensGame::kEarlierMusic;
	const struct {
		const char *what;
		bool day;
		const char *music; // playing before the map opened (null: none)
		Common::Array<Step> steps;
		const char *destination;
		const char *musicAfter;
	} cases[] = {
		{ "by day, a destination keeps the map music", true, earlier, { { 'c', 120, 120 } }, "SIDE_DOOR",
		  "SOUND/MUSIC/MENACE.CMP" },
		{ "by night, a quit restores the earlier music", false, earlier, { { 'q', 0, 0 } }, "", earlier },
		{ "a quit with no earlier music stops the map's", true, nullptr, { { 'q', 0, 0 } }, "", "" },
	};
	for (const auto &c : cases) {
		const MapRun run = runMap("MAP_A", c.steps, c.day, c.music);
		EXPECT_EQ(run.code, 0) << c.what;
		EXPECT_EQ(run.destination, c.destination) << c.what;
		EXPECT_TRUE(run.musicAfter.equalsIgnoreCase(c.musicAfter)) << c.what << ": " << run.musicAfter.c_str();
		EXPECT_EQ(run.palette, c.day ? run.day : run.night) << c.what;
		// If both palettes were equal, the check above could not tell day from night.
		EXPECT_NE(run.day, run.night);
	}
}

TEST(QuorvaineTownMap, BrokenEntriesAndDestinations) {
	// A location whose entrance does not exist: a warning, and the map stays open.
	MapRun run = runMap("MAP_A", { { 'c', 520, 120 }, { 'c', 120, 120 } });
	// The first click lies in Ruins. The second can give SIDE_DOOR only if the map was still open
	// after the first one failed.
	EXPECT_EQ(run.code, 0);
	EXPECT_EQ(run.destination, "SIDE_DOOR");
	EXPECT_TRUE(hasWarning(run, "Quorvaine: unresolved town map destination 'NOWHERE' from 'MAP_A'"));

	// A map entry the town does not hold: nothing opens.
	run = runMap("NO_SUCH_MAP", { { 'q', 0, 0 } });
	// The destination comes back empty and not as "unset", so the selector clears it on failure
	// too.
	EXPECT_EQ(run.code, 11);
	EXPECT_EQ(run.destination, "");
	EXPECT_TRUE(hasWarning(run, "Quorvaine: unresolved town map entry 'NO_SUCH_MAP'"));
}

// Takes away one picture file at a time: a panel, the palette, the pointers. Each has to stop the
// map before it touches the music.
TEST(QuorvaineTownMap, MissingPicturesKeepTheMapShut) {
	const char *const parts[] = { "CD1/GRAPHIC/TOWN/QUORMAP3.BM", "CD1/GRAPHIC/PAL/QUORMAP.PAL",
	                              "CD1/GRAPHIC/POINTERS/POINTERS.ABM" };
	for (const char *part : parts) {
		Testing::TestHost host;
		GameBuilder game = townMapGame();
		// Fails if the game never held the file, since the case would then not test its absence.
		ASSERT_TRUE(game.remove(part)) << part;
		int code = -1;
		Common::String destination = "unset", music;
		Common::StringArray told;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			Testing::WarningLog warnings;
			code = flow.runTownMapSelector("MAP_A", destination).getCode();
			music = engine.getMusicPath();
			// The log ends with the callback, so its messages are copied out for the checks below.
			told = warnings.messages;
		})) << part;
		EXPECT_EQ(code, 11) << part;
		// The warning the error stopping the game carries names the file.
		ASSERT_FALSE(told.empty()) << part;
		// Skipping 4 characters drops "CD1/", so the last warning is searched for a path such as
		// GRAPHIC/PAL/QUORMAP.PAL.
		EXPECT_TRUE(told.back().contains(part + 4)) << told.back().c_str();
		EXPECT_EQ(destination, "") << part;
		EXPECT_FALSE(music.equalsIgnoreCase("SOUND/MUSIC/MENACE.CMP")) << part;
	}
}

// Calls the look-up directly, without an engine. The third area repeats the first on panel 1, so
// the panel alone tells them apart.
TEST(QuorvaineTownMap, LocationLookUpUsesInclusiveEdgesAndScriptOrder) {
	Common::Array<MapLocationRecord> locations(3);
	const int32 areas[3][5] = { { 10, 10, 20, 20, 0 }, { 15, 15, 30, 30, 0 }, { 10, 10, 20, 20, 1 } };
	for (uint i = 0; i < 3; i++) {
		locations[i].left = areas[i][0];
		locations[i].top = areas[i][1];
		locations[i].right = areas[i][2];
		locations[i].bottom = areas[i][3];
		locations[i].panel = areas[i][4];
	}
	// At 20,20 the square still touches the first area's edge, and the first wins over the second,
	// which it also meets. At 21,21 the second is left, and at 31,20 the square lies past its
	// right edge of 30.
	const struct {
		int x, y;
		uint panel;
		int expected; // index, -1 none
	} cases[] = {
		{ 5, 5, 0, 0 },   { 4, 5, 0, -1 }, { 20, 20, 0, 0 }, { 21, 21, 0, 1 },
		{ 30, 30, 0, 1 }, { 31, 20, 0, -1 }, { 12, 12, 1, 2 }, { 12, 12, 2, -1 },
	};
	for (const auto &c : cases) {
		const MapLocationRecord *found = findTownMapLocation(locations, c.panel, Common::Point(c.x, c.y));
		// The result points into the array, so subtracting its start gives the index.
		EXPECT_EQ(found ? (int)(found - locations.data()) : -1, c.expected) << c.x << "," << c.y << " panel " << c.panel;
	}
}

} // End of anonymous namespace
