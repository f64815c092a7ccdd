// The save and load slot menu over the host's save files: saving with the title editor,
// loading, the failures that must leave the old slot and the running game alone, and the
// slot-row navigation.

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include "audio/mixer.h"
#include "common/savefile.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "graphics/screen.h"
#include "testing/other_run_saves.h"
#include "testing/testing.h"

#include "fixtures/menu_game.h"
#include "fixtures/room_harness.h"
#include "fixtures/wav_writer.h"
#include "quorvaine/flow.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Save files in the host's folder that can no longer be written, as on a full disk.
class FullDiskSaveFileManager : public Common::DefaultSaveFileManager {
public:
	explicit FullDiskSaveFileManager(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {}
	Common::OutSaveFile *openForSaving(const Common::String &, bool) override { return nullptr; }
};

Bytes readFile(const Common::String &path) {
	Bytes bytes;
	FILE *f = fopen(path.c_str(), "rb");
	if (!f)
		return bytes;
	byte buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
		for (size_t i = 0; i < n; i++)
			bytes.push_back(buffer[i]);
	fclose(f);
	return bytes;
}

bool writeFile(const Common::String &path, const Bytes &bytes) {
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	fclose(f);
	return ok;
}

Common::String slotFile(Testing::TestHost &host, int slot) {
	return host.saveDir() + Common::String::format("/%s.%03d", host.target().c_str(), slot);
}

void makeSaveable(QuorvaineEngine &engine) {
	engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, 300, 200, 2, 1, "");
}

// Slot row i: its label at (8, 25 + 17 i), its title at (80, 25 + 17 i).
byte labelPixel(const Graphics::Screen &screen, int slot) {
	return screenPixel(screen, 8, 25 + 17 * slot + 1);
}
byte titlePixel(const Graphics::Screen &screen, int slot) {
	return screenPixel(screen, 80, 25 + 17 * slot + 1);
}

TEST(QuorvaineMenuSlots, SaveThenReopenShowsTheTitleAndLoadsIt) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		const Graphics::Screen &screen = *engine.getScreen();
		makeSaveable(engine);

		// Down three times to slot 3 ("GAME 04"), Return opens the editor, type, Return saves.
		queueEventsNow(host, "key 274\nkey 274\nkey 274\nkey 13\nkey 'M' 77\nkey 'i'\nkey 'l'\nkey 'l'\nkey 13");
		bool saved = false;
		EXPECT_EQ(menus.runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
		EXPECT_TRUE(saved);
		EXPECT_FALSE(readFile(slotFile(host, 3)).empty());
		EXPECT_EQ(host.events().pending(), 1u); // only the safety quit is left

		// The load menu opens on the first used slot and shows its title.
		queueEventsNow(host, "+50 key 27");
		bool loaded = true;
		EXPECT_EQ(menus.runLoadGameMenu(nullptr, 1.0f, flow, loaded).getCode(), Common::kNoError);
		EXPECT_FALSE(loaded);
		EXPECT_EQ(labelPixel(screen, 3), kMedFont1Colour);
		EXPECT_EQ(titlePixel(screen, 3), kMedFont1Colour);
		EXPECT_EQ(labelPixel(screen, 0), kMedFont2Colour);
		EXPECT_EQ(titlePixel(screen, 0), menuPicturePixel(kSeedLoadGame, 80, 26));
		// Four glyphs of title: the fifth glyph place is picture.
		EXPECT_EQ(screenPixel(screen, 80 + 4 * kMenuGlyphWidth, 25 + 51 + 1), menuPicturePixel(kSeedLoadGame, 104, 77));

		// A click on its row loads it at once.
		engine.clearPendingLoadedSaveRoomState();
		queueEventsNow(host, "click 300 80");
		EXPECT_EQ(menus.runLoadGameMenu(nullptr, 1.0f, flow, loaded).getCode(), Common::kNoError);
		EXPECT_TRUE(loaded);
		ASSERT_TRUE(engine.hasPendingLoadedSaveRoomState());
		EXPECT_EQ(engine.getPendingLoadedSaveRoomState().entranceName, "START_DOOR");
		EXPECT_EQ(engine.getPendingLoadedSaveRoomState().x, 120);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuSlots, EditorAndButtons) {
	struct Case {
		const char *what;
		const char *events;
		bool saved;
		const char *title; // slot 0's title afterwards
	};
	const Case cases[] = {
		{ "Escape leaves the editor without saving, then the menu", "key 13\nkey 'a'\nkey 27\nkey 27", false, "" },
		{ "the cancel button leaves the editor", "key 13\nkey 'a'\nclick 400 468\nkey 27", false, "" },
		{ "the confirm button saves", "key 13\nkey 'a'\nkey 'b'\nclick 100 468", true, "ab" },
		{ "keypad Enter saves an empty title", "key 13\nkey 271", true, "" },
		{ "tilde and Backspace", "key 13\nkey 'a'\nkey 126\nkey 'b'\nkey 8\nkey 'c'\nkey 125\nkey 32\nkey 13", true,
		  "ac} " },
		{ "a click on a row in save mode opens the editor there", "click 300 30\nkey 'z'\nkey 13", true, "z" },
		{ "the cancel button closes the menu", "click 400 468", false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			makeSaveable(engine);
			queueEventsNow(host, c.events);
			bool saved = !c.saved;
			EXPECT_EQ(flow.getMenuSystem().runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
			EXPECT_EQ(saved, c.saved);
			EXPECT_FALSE(Engine::shouldQuit());
			const SaveStateList saves = engine.getMetaEngine()->listSaves(host.target().c_str());
			if (c.saved) {
				ASSERT_EQ(saves.size(), 1u);
				EXPECT_EQ(saves[0].getSaveSlot(), 0);
				EXPECT_EQ(saves[0].getDescription().encode(), c.title);
			} else {
				EXPECT_TRUE(saves.empty());
			}
		});
		EXPECT_EQ(code, 0);
	}
}

// Titles stop at 555 pixels: 92 glyphs of 6 fit, the 93rd does not.
TEST(QuorvaineMenuSlots, TitleWidthLimit) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		makeSaveable(engine);
		Common::String events = "key 13\n";
		for (int i = 0; i < 100; i++)
			events += "key 'w'\n";
		events += "key 13";
		queueEventsNow(host, events);
		bool saved = false;
		flow.getMenuSystem().runSaveGameMenu(nullptr, 1.0f, flow, saved);
		ASSERT_TRUE(saved);
		const SaveStateList saves = engine.getMetaEngine()->listSaves(host.target().c_str());
		ASSERT_EQ(saves.size(), 1u);
		EXPECT_EQ(saves[0].getDescription().encode(), Common::String(92, 'w'));
	});
	EXPECT_EQ(code, 0);
}

// A save that cannot be written reports code 12 on the status line, rereads the titles and
// leaves the slot's old file exactly as it was; a load that fails leaves the game as it was.
TEST(QuorvaineMenuSlots, FailuresKeepTheOldSlotAndTheRunningGame) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		const Graphics::Screen &screen = *engine.getScreen();
		Script &script = *engine.getScript();
		makeSaveable(engine);
		ASSERT_EQ(engine.saveGameState(2, "Old", false).getCode(), Common::kNoError);
		const Bytes oldFile = readFile(slotFile(host, 2));
		ASSERT_FALSE(oldFile.empty());

		host.system().setSaveFileManager(new FullDiskSaveFileManager(host.saveDir()));
		EXPECT_EQ(engine.saveGameState(2, "Direct", false).getCode(), Common::kWritingFailed);
		// Slot 2 is selected on a click, its title "Old" edited to "OldX"; the save fails and
		// the menu stays open until Escape.
		queueEventsNow(host, "click 300 64\nkey 'X' 88\nkey 13\n+50 key 27");
		bool saved = true;
		EXPECT_EQ(menus.runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
		EXPECT_FALSE(saved);
		EXPECT_EQ(readFile(slotFile(host, 2)), oldFile);
		// The status line (y 440) shows the error; the titles were reread ("Old", three glyphs).
		EXPECT_GT(countColour(screen, 0, 440, 640, 452, kMedFont1Colour), 0u);
		EXPECT_EQ(titlePixel(screen, 2), kMedFont1Colour);
		EXPECT_EQ(screenPixel(screen, 80 + 3 * kMenuGlyphWidth, 25 + 34 + 1),
		          menuPicturePixel(kSeedSaveGame, 80 + 3 * kMenuGlyphWidth, 60));
		// Moving the selection clears the status line.
		queueEventsNow(host, "key 274\n+50 key 27");
		menus.runSaveGameMenu(nullptr, 1.0f, flow, saved);
		EXPECT_EQ(countColour(screen, 0, 440, 640, 452, kMedFont1Colour), 0u);
		host.system().setSaveFileManager(new Common::DefaultSaveFileManager(host.saveDir()));

		// A damaged save: its payload cut short.
		Bytes damaged = oldFile;
		damaged.resize(damaged.size() - 40);
		ASSERT_TRUE(writeFile(slotFile(host, 2), damaged));
		const int fxBefore = script.getFxVolumeLevel();
		script.setFxVolumeLevel(3);
		engine.clearPendingLoadedSaveRoomState();
		queueEventsNow(host, "key 13\n+50 key 27");
		bool loaded = true;
		EXPECT_EQ(menus.runLoadGameMenu(nullptr, 1.0f, flow, loaded).getCode(), Common::kNoError);
		EXPECT_FALSE(loaded);
		EXPECT_FALSE(engine.hasPendingLoadedSaveRoomState());
		EXPECT_EQ(script.getFxVolumeLevel(), 3);
		EXPECT_EQ(engine.getCurrentSaveRoomState().x, 120);
		EXPECT_GT(countColour(screen, 0, 440, 640, 452, kMedFont1Colour), 0u);
		script.setFxVolumeLevel(fxBefore);
	});
	EXPECT_EQ(code, 0);
}

// Another run of the program saves in a slot the menu listed free, while this one types a title
// on it: that save is kept, the status line tells why this one was not made, and the titles are
// read again.
TEST(QuorvaineMenuSlots, ASaveThatReachedAFreeSlotWhileTheMenuShowedItIsKept) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		const Graphics::Screen &screen = *engine.getScreen();
		makeSaveable(engine);
		ASSERT_EQ(engine.saveGameState(4, "Other", false).getCode(), Common::kNoError);
		const Bytes other = readFile(slotFile(host, 4));
		ASSERT_EQ(0, unlink(slotFile(host, 4).c_str()));
		Testing::OtherRunSaves *saves =
			new Testing::OtherRunSaves(host.saveDir(), Common::String::format("%s.003", host.target().c_str()),
			                           Common::String((const char *)other.data(), other.size()), Testing::OtherRunSaves::kAfterListing);
		host.system().setSaveFileManager(saves);
		queueEventsNow(host, "key 274\nkey 274\nkey 274\nkey 13\nkey 'M' 77\nkey 13\n+50 key 27");
		bool saved = true;
		EXPECT_EQ(menus.runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
		ASSERT_TRUE(saves->arrived());
		EXPECT_FALSE(saved);
		EXPECT_EQ(readFile(slotFile(host, 3)), other);
		EXPECT_GT(countColour(screen, 0, 440, 640, 452, kMedFont1Colour), 0u);
		EXPECT_EQ(titlePixel(screen, 3), kMedFont1Colour);
	});
	EXPECT_EQ(code, 0);
}

// A slot whose file cannot be read is listed as such; a save over it starts its title empty,
// as one over a free slot does, so that the words telling of the fault are not its title.
TEST(QuorvaineMenuSlots, ASaveOverAnUnreadableSlotStartsWithNoTitle) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		makeSaveable(engine);
		ASSERT_TRUE(writeFile(slotFile(host, 2), bytesOf("no saved game")));
		// Slot 2 is selected on a click, "N" typed and the title taken.
		queueEventsNow(host, "click 300 64\nkey 'N' 78\nkey 13");
		bool saved = false;
		EXPECT_EQ(flow.getMenuSystem().runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
		EXPECT_TRUE(saved);
		const SaveStateList saves = engine.getMetaEngine()->listSaves(host.target().c_str());
		ASSERT_EQ(saves.size(), 1u);
		EXPECT_EQ(saves[0].getSaveSlot(), 2);
		EXPECT_EQ(saves[0].getDescription().encode(), "N");
	});
	EXPECT_EQ(code, 0);
}

uint32 activeChannels(Testing::TestHost &host, Audio::Mixer::SoundType type) {
	uint32 n = 0;
	for (const Audio::MixerImpl::ChannelInfo &c : host.system().mixerImpl()->listActiveChannels())
		if (c.type == type)
			n++;
	return n;
}

// A save whose room is on no disc of a three-disc game: the load menu tries every disc for it
// and fails. The game goes on as it was, on its disc, with its music and sound, and without
// the load that was pending before; the menu draws its error with the fonts it opened with.
TEST(QuorvaineMenuSlots, AFailedLoadInAThreeDiscGameLeavesTheGameAsItWas) {
	Testing::TestHost host;
	GameBuilder game = menuGame();
	game.addFile("CD1/MUSIC/THEME.WAV", writeWav16(Common::Array<int16>(2205, 900), 11025));
	game.addFile("CD1/SOUND/EFFECTS/LONG.WAV", writeWav16(Common::Array<int16>(22050, 700), 11025));
	game.copyDiscOne(2).copyDiscOne(3);
	const int code = runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
		engine.captureCurrentSaveRoomState("", "NOWHERE", 1, 2, 3, 0, 1, "");
		ASSERT_EQ(engine.saveGameState(0, "Lost", false).getCode(), Common::kNoError);
		makeSaveable(engine);
		ASSERT_EQ(engine.saveGameState(1, "Good", false).getCode(), Common::kNoError);
		ASSERT_EQ(engine.loadGameState(1).getCode(), Common::kNoError);
		ASSERT_TRUE(engine.hasPendingLoadedSaveRoomState());
		ASSERT_TRUE(engine.playMusic("MUSIC/THEME.WAV"));
		ASSERT_TRUE(engine.playSound("SOUND/EFFECTS/LONG.WAV"));
		const Text *text = engine.getText();

		// Return loads slot 0, the first used one; the failure is drawn on the status line.
		queueEventsNow(host, "key 13\n+50 key 27");
		bool loaded = true;
		EXPECT_EQ(flow.getMenuSystem().runLoadGameMenu(nullptr, 1.0f, flow, loaded).getCode(), Common::kNoError);
		EXPECT_FALSE(loaded);
		EXPECT_GT(countColour(*engine.getScreen(), 0, 440, 640, 452, kMedFont1Colour), 0u);
		EXPECT_EQ(engine.getText(), text);
		EXPECT_EQ(engine.getResources()->getCurrentDisc(), 1);
		EXPECT_TRUE(engine.isMusicPlaying());
		EXPECT_EQ(engine.getMusicPath(), "MUSIC/THEME.WAV");
		EXPECT_EQ(activeChannels(host, Audio::Mixer::kSFXSoundType), 1u);
		EXPECT_EQ(engine.getCurrentSaveRoomState().roomName, "START");
		EXPECT_FALSE(engine.hasPendingLoadedSaveRoomState());
		EXPECT_FALSE(engine.hasPendingLoadedDialogueStateBlob());
	});
	EXPECT_EQ(code, 0);
}

// The editor saves an empty title too: the load menu opens on that slot and loads it, as it
// does a save of any title.
TEST(QuorvaineMenuSlots, ASaveWithAnEmptyTitleLoads) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		makeSaveable(engine);
		queueEventsNow(host, "key 274\nkey 274\nkey 13\nkey 13");
		bool saved = false;
		EXPECT_EQ(menus.runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
		ASSERT_TRUE(saved);
		const SaveStateList saves = engine.getMetaEngine()->listSaves(host.target().c_str());
		ASSERT_EQ(saves.size(), 1u);
		EXPECT_EQ(saves[0].getSaveSlot(), 2);
		EXPECT_EQ(saves[0].getDescription().encode(), "");

		engine.clearPendingLoadedSaveRoomState();
		queueEventsNow(host, "key 13");
		bool loaded = false;
		EXPECT_EQ(menus.runLoadGameMenu(nullptr, 1.0f, flow, loaded).getCode(), Common::kNoError);
		EXPECT_TRUE(loaded);
		ASSERT_TRUE(engine.hasPendingLoadedSaveRoomState());
		EXPECT_EQ(engine.getPendingLoadedSaveRoomState().entranceName, "START_DOOR");
	});
	EXPECT_EQ(code, 0);
}

// A title named in the host's dialog with letters past ASCII is edited a letter at a time and
// keeps the others when saved over.
TEST(QuorvaineMenuSlots, ATitlePastAsciiIsEditedByLetters) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		makeSaveable(engine);
		ASSERT_EQ(engine.saveGameState(0, "\xC3\xA9t\xC3\xA9", false).getCode(), Common::kNoError); // "été"
		const Text &text = *engine.getText();
		MenuSystem::SaveSlotMenu menu(*engine.getMetaEngine(), *text.findFont("MEDFONT1"), *text.findFont("MEDFONT2"));
		menus.reloadSaveSlotTitles(menu);
		EXPECT_EQ(menu.titles[0], "\xE9t\xE9");
		// Slot 0: Backspace takes the last letter, 'e' is typed in its place.
		queueEventsNow(host, "key 13\nkey 8\nkey 'e'\nkey 13");
		bool saved = false;
		EXPECT_EQ(menus.runSaveGameMenu(nullptr, 1.0f, flow, saved).getCode(), Common::kNoError);
		ASSERT_TRUE(saved);
		const SaveStateList saves = engine.getMetaEngine()->listSaves(host.target().c_str());
		ASSERT_EQ(saves.size(), 1u);
		EXPECT_EQ(saves[0].getDescription().encode(), "\xC3\xA9te");
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuSlots, SlotNavigationAndTitles) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		makeSaveable(engine);
		ASSERT_EQ(engine.saveGameState(30, "Far", false).getCode(), Common::kNoError);
		ASSERT_EQ(engine.saveGameState(24, "Last", false).getCode(), Common::kNoError);
		const Text &text = *engine.getText();
		MenuSystem::SaveSlotMenu menu(*engine.getMetaEngine(), *text.findFont("MEDFONT1"), *text.findFont("MEDFONT2"));
		menus.reloadSaveSlotTitles(menu);
		ASSERT_EQ(menu.titles.size(), 25u);
		EXPECT_EQ(menu.titles[24], "Last");
		for (uint i = 0; i < 24; i++)
			EXPECT_EQ(menu.titles[i], "") << i;

		const auto key = [](Common::KeyCode k) {
			Common::Event e;
			e.type = Common::EVENT_KEYDOWN;
			e.kbd = Common::KeyState(k);
			return e;
		};
		const auto mouse = [](Common::EventType type, int x, int y) {
			Common::Event e;
			e.type = type;
			e.mouse = Common::Point((int16)x, (int16)y);
			return e;
		};
		struct Case {
			const char *what;
			MenuSystem::SaveLoadMode mode;
			uint32 start;
			Common::Event event;
			uint32 selected;
			MenuSystem::SaveSlotCommand command;
			bool redraw;
		};
		const Case cases[] = {
			{ "Up from 0 wraps to 24", MenuSystem::kLoadMode, 0, key(Common::KEYCODE_UP), 24, MenuSystem::kSlotCommandNone,
			  false },
			{ "Down from 24 wraps to 0", MenuSystem::kLoadMode, 24, key(Common::KEYCODE_DOWN), 0,
			  MenuSystem::kSlotCommandNone, false },
			{ "Return confirms", MenuSystem::kSaveMode, 5, key(Common::KEYCODE_RETURN), 5, MenuSystem::kSlotCommandConfirm,
			  true },
			{ "Escape cancels", MenuSystem::kSaveMode, 5, key(Common::KEYCODE_ESCAPE), 5, MenuSystem::kSlotCommandCancel,
			  false },
			{ "hover selects a row", MenuSystem::kLoadMode, 0, mouse(Common::EVENT_MOUSEMOVE, 10, 25 + 17 * 7), 7,
			  MenuSystem::kSlotCommandNone, false },
			{ "the row's right edge is outside", MenuSystem::kLoadMode, 0, mouse(Common::EVENT_MOUSEMOVE, 636, 30), 0,
			  MenuSystem::kSlotCommandNone, false },
			{ "click on a row in load mode", MenuSystem::kLoadMode, 0, mouse(Common::EVENT_LBUTTONDOWN, 300, 25 + 17 * 24),
			  24, MenuSystem::kSlotCommandConfirm, true },
			{ "click on a row in save mode", MenuSystem::kSaveMode, 0, mouse(Common::EVENT_LBUTTONDOWN, 300, 41), 0,
			  MenuSystem::kSlotCommandConfirm, false },
			{ "click on confirm", MenuSystem::kSaveMode, 4, mouse(Common::EVENT_LBUTTONDOWN, 3, 460), 4,
			  MenuSystem::kSlotCommandConfirm, true },
			{ "click on cancel", MenuSystem::kSaveMode, 4, mouse(Common::EVENT_LBUTTONDOWN, 635, 476), 4,
			  MenuSystem::kSlotCommandCancel, false },
			{ "click between the buttons", MenuSystem::kSaveMode, 4, mouse(Common::EVENT_LBUTTONDOWN, 319, 465), 4,
			  MenuSystem::kSlotCommandNone, true },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			menu.selectedSlot = c.start;
			menu.statusText = "old error";
			menu.needsRedraw = false;
			if (c.event.type != Common::EVENT_KEYDOWN)
				flow.mousePos() = c.event.mouse;
			const MenuSystem::SaveSlotEventResult result = menus.handleSaveSlotEvent(menu, c.mode, c.event);
			EXPECT_EQ(menu.selectedSlot, c.selected);
			EXPECT_EQ(result.command, c.command);
			EXPECT_EQ(result.redraw, c.redraw);
		}
		EXPECT_EQ(MenuSystem::getSaveSlotAt(Common::Point(8, 25)), 0);
		EXPECT_EQ(MenuSystem::getSaveSlotAt(Common::Point(8, 42)), 1);
		EXPECT_EQ(MenuSystem::getSaveSlotAt(Common::Point(7, 25)), -1);
		EXPECT_EQ(MenuSystem::getSaveSlotAt(Common::Point(8, 25 + 17 * 25)), -1);
	});
	EXPECT_EQ(code, 0);
}

// With nothing saved the load menu opens on slot 0, and Return on an empty slot does nothing.
TEST(QuorvaineMenuSlots, LoadingAnEmptySlotDoesNothing) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		queueEventsNow(host, "key 13\n+50 key 27");
		bool loaded = true;
		EXPECT_EQ(flow.getMenuSystem().runLoadGameMenu(nullptr, 1.0f, flow, loaded).getCode(), Common::kNoError);
		EXPECT_FALSE(loaded);
		EXPECT_FALSE(Engine::shouldQuit());
		EXPECT_EQ(labelPixel(*engine.getScreen(), 0), kMedFont1Colour);
		EXPECT_EQ(countColour(*engine.getScreen(), 0, 440, 640, 452, kMedFont1Colour), 0u);
	});
	EXPECT_EQ(code, 0);
}

// After a save over a room the picture comes back; a lit screen is first faded out in nine
// steps and then blacked, an already black one is not.
TEST(QuorvaineMenuSlots, RoomPictureRestoredAfterSave) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Graphics::Screen &screen = *engine.getScreen();
		IndexedBitmap room;
		room.width = 640;
		room.height = 480;
		room.pixels = Common::Array<byte>(640 * 480, 77);
		const Bytes palette = makeMenuPalette(30);
		uint32 frames[2];
		for (int lit = 0; lit < 2; lit++) {
			byte start[768];
			for (uint i = 0; i < 768; i++)
				start[i] = lit ? (byte)(i % 200 + 4) : 0;
			screen.setPalette(start, 0, 256);
			host.events().clear();
			const uint32 before = host.frameCount();
			EXPECT_EQ(flow.getMenuSystem().restoreRoomBackdropAfterSave(room, palette.data(), 1.0f, flow).getCode(),
			          Common::kNoError);
			frames[lit] = host.frameCount() - before;
			EXPECT_EQ(countColour(screen, 0, 0, 640, 480, 77), 640u * 480u);
		}
		EXPECT_EQ(frames[1], frames[0] + 10);
	});
	EXPECT_EQ(code, 0);
}

} // End of anonymous namespace
