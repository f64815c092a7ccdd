// The demo game: written by its fixture, found by the detection and played headless from its
// own event script: a talk with the old man in the hall, then into the second room.

#include <gtest/gtest.h>

#include <functional>

#include "audio/mixer.h"
#include "common/clock.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/timer.h"
#include "engines/savestate.h"
#include "gui/message.h"
#include "testing/testing.h"

#include "fixtures/demo_art.h"
#include "fixtures/demo_game.h"
#include "quorvaine/detection.h"
#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using QuorvaineFixtures::Bytes;

namespace {

// The RGB a colour index shows in the frame's palette.
uint32 shownRgb(const Backends::RGBFrame &frame, byte index) {
	return (uint32)frame.palette[index * 3] << 16 | (uint32)frame.palette[index * 3 + 1] << 8 | frame.palette[index * 3 + 2];
}

// The colour index of a pixel of a BM picture (its pixels follow the 12-byte header).
byte bmPixel(const Bytes &bm, int width, int x, int y) {
	return bm[12 + (uint32)(y * width + x)];
}

// The part r of a frame.
Backends::RGBFrame crop(const Backends::RGBFrame &f, const Common::Rect &r) {
	Backends::RGBFrame out;
	out.width = r.width();
	out.height = r.height();
	out.palette = f.palette;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			out.pixels.push_back(f.pixel(x, y));
	return out;
}

// How many pixels of r show the colour index (none while the palette has it dark).
uint32 countShown(const Backends::RGBFrame &f, const Common::Rect &r, byte index) {
	const uint32 rgb = shownRgb(f, index);
	uint32 n = 0;
	if ((rgb >> 16) < 0x80)
		return 0;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			n += f.pixel(x, y) == rgb;
	return n;
}

// Writes the demo into the host, loads `events` (the demo's own script when empty) and runs it.
struct DemoRun {
	Testing::TestHost host;
	QuorvaineMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::String demoEvents;
	std::function<void(QuorvaineEngine &)> onEngine; // called before the run starts
	std::function<void()> onGame;                    // called once the game is written

	Common::Error run(const Common::String &events = Common::String()) {
		EXPECT_TRUE(QuorvaineFixtures::writeDemoGame(host.gameDir(), demoEvents));
		if (onGame)
			onGame();
		Common::String message;
		EXPECT_TRUE(host.loadEventScript(events.empty() ? demoEvents : events, &message)) << message.c_str();
		engine.reset(host.createEngine(meta, quorvaineGameDescription()));
		if (!engine)
			return Common::kUnknownError;
		if (onEngine)
			onEngine(game());
		return host.runEngine(engine.get(), 20000);
	}
	QuorvaineEngine &game() { return *static_cast<QuorvaineEngine *>(engine.get()); }
	const Script &script() { return *game().getScript(); }
};

TEST(QuorvaineDemo, TheDemoIsDetectedAndPlaysIntoTheSecondRoom) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	DemoRun demo;
	Testing::TestHost &host = demo.host;
	Common::String events;
	EXPECT_FALSE(QuorvaineFixtures::writeDemoGame(host.gameDir() + "/missing/folder", events)) << "a write failure";

	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, demo.run().getCode());
	const DetectedGames found = QuorvaineMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_FALSE(found.empty());
	EXPECT_EQ("quorvaine", found[0].gameId);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the event script ends the game itself";

	const Script &script = demo.script();
	EXPECT_TRUE(script.getFlagValue(QuorvaineFixtures::kDemoLeftFlag)) << "the hall's exit commands ran";
	EXPECT_TRUE(script.getFlagValue(QuorvaineFixtures::kDemoReachedFlag)) << "the store room was entered";
	EXPECT_TRUE(script.isObjectInInventory(QuorvaineFixtures::kDemoItem)) << "the coin was taken";
	// The talk took the whole way through his greeting, the answer to his question, the topic
	// picked in the keyword menu and the farewell: every line of it was voiced, in order.
	EXPECT_EQ(QuorvaineFixtures::demoConversationRates(), QuorvaineFixtures::voiceRatesPlayed(host, 0xFFFFFFFFu))
	    << "the old man was talked to";
	bool musicPlayed = false;
	for (const Testing::PlayedSound &s : host.playedSounds())
		musicPlayed = musicPlayed || s.type == Audio::Mixer::kMusicSoundType;
	EXPECT_TRUE(musicPlayed) << "the rooms have music";

	// What the frames showed, in order: the tips panel over the hall, the old man's portrait
	// beside the keyword panel, the hall with the coin, the hall without it, and the store room
	// at the end.
	const Bytes hall = QuorvaineFixtures::DemoArt::hallPicture();
	const Bytes store = QuorvaineFixtures::DemoArt::storePicture();
	const Bytes head = QuorvaineFixtures::DemoArt::portrait(false, 0);
	const Bytes coin = QuorvaineFixtures::DemoArt::coinPicture(21);
	const byte panelInside = QuorvaineFixtures::DemoArt::kNight + 3;
	const struct {
		const char *what;
		Common::Point at[2];
		byte colour[2];
	} sights[] = {
		{ "the quick tips over the hall", { Common::Point(460, 250), Common::Point(300, 100) }, { panelInside, bmPixel(hall, 640, 300, 100) } },
		{ "the conversation: his portrait and the keyword panel",
		  { Common::Point(81, 80), Common::Point(350, 120) },
		  { bmPixel(head, 150, 75, 74), panelInside } },
		{ "the hall with the coin on the rug", { Common::Point(440, 390), Common::Point(300, 100) }, { bmPixel(coin, 21, 10, 10), bmPixel(hall, 640, 300, 100) } },
		{ "the hall after the coin was taken", { Common::Point(440, 390), Common::Point(300, 100) }, { bmPixel(hall, 640, 440, 390), bmPixel(hall, 640, 300, 100) } },
		{ "the store room", { Common::Point(100, 65), Common::Point(600, 100) }, { bmPixel(store, 640, 100, 65), bmPixel(store, 640, 600, 100) } },
	};
	uint32 from = 1;
	for (const auto &sight : sights) {
		uint32 seen = 0;
		for (uint32 n = from; n <= host.frameCount() && !seen; n++) {
			const Backends::RGBFrame &f = host.frame(n);
			bool match = true;
			for (int i = 0; i < 2; i++) {
				const uint32 rgb = shownRgb(f, sight.colour[i]);
				match = match && rgb != 0 && f.pixel(sight.at[i].x, sight.at[i].y) == rgb;
			}
			if (match)
				seen = n;
		}
		EXPECT_NE(seen, 0u) << sight.what;
		if (seen)
			from = seen;
	}
	const Backends::RGBFrame &last = host.lastFrame();
	EXPECT_EQ(last.pixel(100, 65), shownRgb(last, bmPixel(store, 640, 100, 65))) << "the game ends in the store room";
	const SaveStateList saves = demo.meta.listSaves(host.target().c_str());
	ASSERT_EQ(1u, saves.size()) << "the demo saves from the room menu";
	EXPECT_EQ(QuorvaineFixtures::kDemoSaveTitle, saves[0].getDescription().encode());
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "warning: " << w.c_str();
}

// A damaged file of the first room stops the game with an error that says which file and what
// was wrong with it.
TEST(QuorvaineDemo, ADamagedRoomFileNamesItselfInTheError) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const struct {
		const char *what;
		const char *file;
		uint32 size; // the file is cut to this many bytes
		const char *detail[2];
	} cases[] = {
		{ "a palette cut short", "CD1/GRAPHIC/PAL/START.PAL", 100, { "START.PAL", "100 bytes" } },
		{ "an empty palette", "CD1/GRAPHIC/PAL/START.PAL", 0, { "START.PAL", "0 bytes" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		DemoRun demo;
		demo.onGame = [&]() {
			const Bytes bytes(c.size, 0x11);
			ASSERT_TRUE(demo.host.writeGameFile(c.file, bytes.data(), c.size));
		};
		Testing::WarningLog warnings;
		const Common::Error e = demo.run();
		EXPECT_EQ(Common::kReadingFailed, e.getCode());
		for (const char *d : c.detail)
			EXPECT_TRUE(e.getDesc().contains(d)) << e.getDesc().c_str();
	}
}

// The old man's greeting is drawn in the text box in a font a person can read: the box as
// the first frame of his greeting shows it.
TEST(QuorvaineDemo, TheGreetingIsDrawnInTheTextBox) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	DemoRun demo;
	ASSERT_EQ(Common::kNoError, demo.run().getCode());
	const Common::Rect box(160, 0, 500, 64);
	const Common::Rect text(178, 12, 494, 60);
	const byte white = QuorvaineFixtures::DemoArt::kTextWhite;
	const Backends::RGBFrame *greeting = nullptr;
	for (uint32 n = 1; n <= demo.host.frameCount() && !greeting; n++)
		if (countShown(demo.host.frame(n), text, white) > 200)
			greeting = &demo.host.frame(n);
	ASSERT_TRUE(greeting) << "no frame shows the subtitle";
	EXPECT_TRUE(Testing::compareToGolden(crop(*greeting, box), "engines/quorvaine/tests/golden/demo_greeting.png"));
}

// Every subtitle of the talk, wrapped as the game wraps it, fits the text box's width.
TEST(QuorvaineDemo, SubtitlesFitTheirBoxWhenWrapped) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	Common::Array<QuorvaineFixtures::DemoArt::NamedFont> fonts;
	ASSERT_TRUE(QuorvaineFixtures::DemoArt::fonts(fonts));
	const QuorvaineFixtures::CftFontData *data = nullptr;
	for (const QuorvaineFixtures::DemoArt::NamedFont &f : fonts)
		if (Common::String(f.name) == "TEXTFONT")
			data = &f.data;
	ASSERT_TRUE(data);
	CftFontResource resource;
	ASSERT_EQ(0, parseCftFont(QuorvaineFixtures::writeCft(*data), "TEXTFONT.CFT", resource));
	const QuorvaineCftFont font(resource);
	ASSERT_TRUE(font.isValid());
	for (const char *text : QuorvaineFixtures::kDemoConversationTexts) {
		Common::StringArray lines;
		wrapCftTextByCharacterCount(font, text, DialogueRendering::kSubtitleWidth, lines);
		EXPECT_LE(lines.size(), 3u) << text;
		for (const Common::String &line : lines)
			EXPECT_LE(font.getStringWidth(line), DialogueRendering::kSubtitleWidth) << line.c_str();
	}
}

// The demo saves from the room menu and loads the save from it again: the coin taken, the
// game saved in the hall, then the store room, then the load back into the hall.
TEST(QuorvaineDemo, SavesAndLoadsThroughTheMenu) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	Common::String events = "3000 key 27\n";
	events += QuorvaineFixtures::demoTakeCoinEvents(5000);
	const uint32 t = 5000 + QuorvaineFixtures::kDemoTakeCoinMillis + 500;
	events += QuorvaineFixtures::demoSaveEvents(t, "hall");
	const uint32 u = t + QuorvaineFixtures::demoSaveMillis("hall") + 800;
	events += Common::String::format(
	    "# into the store room\n%u click %d %d\n"
	    "# the room menu, LOAD GAME, the slot saved\n%u key 27\n%u key 274\n%u key 274\n%u key 13\n%u key 13\n"
	    "%u quit\n",
	    u, QuorvaineFixtures::kDemoDoorSpot.x, QuorvaineFixtures::kDemoDoorSpot.y, u + 3500, u + 4000, u + 4200, u + 4500,
	    u + 5000, u + 8000);
	// What the game holds just before the end, seen from inside the run.
	struct Seen {
		QuorvaineEngine *game = nullptr;
		uint32 at = 0;
		bool done = false;
		Common::String room, rooms;
		bool coin = false, reached = true;
		static void tick(void *refCon) {
			Seen &s = *(Seen *)refCon;
			if (s.done || !s.game || !Common::timeReached(static_cast<Backends::HeadlessSystem *>(g_system)->elapsedMillis(), s.at) || !s.game->getFlow())
				return;
			s.done = true;
			s.room = s.game->getCurrentSaveRoomState().roomName;
			for (const Common::String &room : s.game->getFlow()->getRoomRunner().getRoomHistory())
				s.rooms += (s.rooms.empty() ? "" : ",") + room;
			s.coin = s.game->getScript()->isObjectInInventory(QuorvaineFixtures::kDemoItem);
			s.reached = s.game->getScript()->getFlagValue(QuorvaineFixtures::kDemoReachedFlag);
		}
	} seen;
	seen.at = u + 7500;
	DemoRun demo;
	demo.onEngine = [&](QuorvaineEngine &game) {
		seen.game = &game;
		g_system->getTimerManager()->installTimerProc(&Seen::tick, 1000, &seen, "demo-save-load");
	};
	Testing::WarningLog warnings;
	ASSERT_EQ(Common::kNoError, demo.run(events).getCode());
	g_system->getTimerManager()->removeTimerProc(&Seen::tick);

	const SaveStateList saves = demo.meta.listSaves(demo.host.target().c_str());
	ASSERT_EQ(1u, saves.size()) << "the save from the menu";
	EXPECT_EQ(0, saves[0].getSaveSlot());
	EXPECT_EQ("hall", saves[0].getDescription().encode());
	// The store room was entered and left again by the load: the story as saved in the hall.
	ASSERT_TRUE(seen.done);
	EXPECT_EQ("START,CLOSET,START", seen.rooms);
	EXPECT_EQ("START", seen.room);
	EXPECT_TRUE(seen.coin) << "the coin, taken before the save";
	EXPECT_FALSE(seen.reached) << "not yet entered when saved";
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "warning: " << w.c_str();
}

// From the click on the door until the store room is shown the script is past the hall's exit
// while the room state is still the hall's: the host's menu does not save then, and says why; in
// the store room it saves the store room. The menu may be asked for with the click itself (its
// key read in the same pass of the hall's events) or while the rooms change over.
TEST(QuorvaineDemo, NoGameIsSavedWhileARoomIsLeft) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	const uint32 u = 5000;
	auto hostSave = [](uint32 at, const char *title) {
		return Common::String::format("%u key ctrl+286\n%u dialog press GlobalMenu.Save\n%u dialog type %s\n"
		                              "%u dialog key 13\n",
		                              at, at, at, title, at);
	};
	const uint32 afterClick[] = { 0, 100 };
	for (uint32 after : afterClick) {
		SCOPED_TRACE(Common::String::format("saved %u ms after the click", after).c_str());
		Common::String events = "3000 key 27\n";
		events += Common::String::format("%u click %d %d\n", u, QuorvaineFixtures::kDemoDoorSpot.x,
		                                 QuorvaineFixtures::kDemoDoorSpot.y);
		events += hostSave(u + after, "leaving");
		events += hostSave(u + 4000, "store");
		events += Common::String::format("%u quit\n", u + 5000);
		DemoRun demo;
		ASSERT_EQ(Common::kNoError, demo.run(events).getCode());
		EXPECT_EQ(Common::U32String("The game can be saved once the next room is shown"),
		          GUI::MessageDialog::lastMessage());
		const SaveStateList saves = demo.meta.listSaves(demo.host.target().c_str());
		ASSERT_EQ(1u, saves.size());
		EXPECT_EQ("store", saves[0].getDescription().encode());
		ASSERT_EQ(Common::kNoError, demo.game().loadGameState(saves[0].getSaveSlot()).getCode());
		EXPECT_EQ(Common::String(QuorvaineFixtures::kDemoSecondRoom), demo.game().getCurrentSaveRoomState().roomName);
		EXPECT_TRUE(demo.script().getFlagValue(QuorvaineFixtures::kDemoLeftFlag));
	}
}

// Two headless runs of the demo with the same events show the same frames, whatever the game
// leaves to chance.
TEST(QuorvaineDemo, TwoRunsShowTheSameFrames) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	QuorvaineMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, quorvaineGameDescription(), &QuorvaineFixtures::writeDemoGame, 20000);
}

} // End of anonymous namespace
