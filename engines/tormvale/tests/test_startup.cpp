/*
 * Checks how the engine comes up: its metadata and options, the state that startUp leaves behind,
 * the settings it reads, and the fixed-size record tables it keeps. Tests built on the fixture
 * write a small game into the host's folder, create an engine through the meta engine and then
 * look directly at its fields. Order matters throughout: settings and game files have to be in
 * place before the engine is created or started, since that is when they are read. The object
 * storage tests need no host and work on plain tables.
 */
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/objectstorage.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

class TormvaleStartUp : public Testing::HostFixture {
protected:
	void TearDown() override {
		// Left to the member's destructor, the engine would go only after the host fixture's own
		// teardown had run.
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// The engine of an edition over the fixture game, started up to its main loop.
	TormvaleEngine &start(TormvaleEdition edition = kEditionEnglish) {
		// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
		// a function that returns a reference. A failed write is therefore reported, but the
		// start-up below still runs.
		EXPECT_TRUE(writeTormvaleGame(host().gameDir(), edition == kEditionGerman ? 'D' : 'E'));
		engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(edition))));
		engine->startUp();
		return *engine;
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST(TormvaleMetaEngine, NameFeaturesAndOptions) {
	TormvaleMetaEngine meta;
	EXPECT_STREQ("tormvale", meta.getName());
	EXPECT_EQ(999, meta.getMaximumSaveSlot());
	// Features 0 to 8 are supported and 9 is not. The loop casts plain numbers, so reordering the
	// MetaEngineFeature enumerators changes what is checked here.
	for (int f = 0; f <= 9; f++)
		EXPECT_EQ(f <= 8, meta.hasFeature((MetaEngineFeature)f)) << f;

	const ADExtraGuiOptionsMap *opt = meta.getAdvancedExtraGuiOptions();
	// The lines below dereference the table, so a null pointer has to end the test here.
	ASSERT_TRUE(opt);
	EXPECT_STREQ("\xdf\x80", opt[0].guioFlag);
	EXPECT_STREQ("original_menus", opt[0].option.configOption);
	EXPECT_STREQ("Use original menus", opt[0].option.label);
	EXPECT_STREQ("Use the original save/load, sound volume and text and music screens instead of the Tavrino ones",
	             opt[0].option.tooltip);
	EXPECT_FALSE(opt[0].option.defaultState);
	EXPECT_STREQ("\xdf\x81", opt[1].guioFlag);
	EXPECT_STREQ("midi_music", opt[1].option.configOption);
	EXPECT_STREQ("Use MIDI music", opt[1].option.label);
	EXPECT_STREQ("Play the MIDI soundtrack through the selected music device instead of the digital one",
	             opt[1].option.tooltip);
	EXPECT_FALSE(opt[1].option.defaultState);
	// A null guioFlag ends the table. A new option goes before this entry and moves the index
	// checked here.
	EXPECT_EQ(nullptr, opt[2].guioFlag);
}

TEST_F(TormvaleStartUp, EngineFeaturesAndLanguage) {
	TormvaleEngine &e = start();
	for (int f = 0; f <= 5; f++)
		EXPECT_EQ(f <= 3, e.hasFeature((EngineFeature)f)) << f;
	EXPECT_EQ(0, e.getAutosaveSlot());
	EXPECT_EQ('E', e._languageChar);
	// The name is changed in place and in two positions: the first letter becomes the language
	// letter and the third becomes 'T', so F_G... turns into E_T... for English.
	Common::String pak = "F_GZQTXT";
	e.makeLanguageTextPakName(pak);
	EXPECT_EQ("E_TZQTXT", pak);
	// Here the first letter alone is replaced; the rest of the name stays.
	pak = "XSPEECH";
	e.makeLanguageString(pak);
	EXPECT_EQ("ESPEECH", pak);
	EXPECT_TRUE(e._digitalMusic);
	EXPECT_EQ(-1, e._currModuleNum);
	EXPECT_EQ(-1, e._currSceneNum);
}

TEST_F(TormvaleStartUp, GlobalTexts) {
	TormvaleEngine &e = start();
	ASSERT_NE(-1, e._globalTextResource);
	Common::String pak;
	// Both start at -1, so the 0 and 3 expected below must have been written by getSlotInfo.
	int16 slot = -1, type = -1;
	e._res->getSlotInfo(e._globalTextResource, pak, slot, &type);
	EXPECT_EQ("E_TZQTXT", pak);
	EXPECT_EQ(3, type);
	EXPECT_EQ(0, slot);
	EXPECT_EQ("New game", e.getGlobalText("M_NEWG"));
	EXPECT_EQ("Exit", e.getGlobalText("EXIT_G"));
	// An unknown key gives an empty string, not an error.
	EXPECT_EQ("", e.getGlobalText("NONE"));
	// shutDown sets the field to -1, so the old index is kept to ask for its reference count
	// afterwards.
	const int16 held = e._globalTextResource;
	e.shutDown();
	EXPECT_EQ(-1, e._globalTextResource);
	EXPECT_EQ(0, e._res->getRefCount(held));
}

TEST_F(TormvaleStartUp, GermanDataUsesItsLetter) {
	// Only D_KLANG.KRO and D_KLANG.BIN are there: the start-up opens the German archive.
	TormvaleEngine &e = start(kEditionGerman);
	EXPECT_EQ('D', e._languageChar);
	Common::String pak = "F_GZQTXT";
	e.makeLanguageTextPakName(pak);
	EXPECT_EQ("D_TZQTXT", pak);
}

TEST_F(TormvaleStartUp, ScriptAndSystemVariables) {
	TormvaleEngine &e = start();
	// Variable 0 starts at -1 in both tables, while the last ones, 249 and 299, start at 0.
	EXPECT_EQ(-1, e.getGlobalScriptVar(0));
	EXPECT_EQ(0, e.getGlobalScriptVar(249));
	EXPECT_EQ(-1, e.getModuleScriptVar(0));
	EXPECT_EQ(0, e.getModuleScriptVar(299));
	e.setGlobalScriptVar(249, 7);
	e.setModuleScriptVar(299, -5);
	e.setGlobalScriptVar(250, 9); // outside: nothing changes
	EXPECT_EQ(7, e.getGlobalScriptVar(249));
	EXPECT_EQ(-5, e.getModuleScriptVar(299));
	// Reading outside the table gives 0, which is also what an untouched variable holds.
	EXPECT_EQ(0, e.getGlobalScriptVar(250));
	// A reset brings back the start values: 249 loses its 7 and variable 0 is -1 again.
	e.resetGlobalScriptVars();
	EXPECT_EQ(0, e.getGlobalScriptVar(249));
	EXPECT_EQ(-1, e.getGlobalScriptVar(0));

	e._prevSceneNum = 11;
	e._prevModuleNum = 12;
	e._dialogSelectedKeyword = -2;
	e._currSceneNum = 14;
	e._currModuleNum = 15;
	e._fallbackZoneActionValue = -6;
	// The position is the system variable's number: 4 is the previous scene, 5 the previous
	// module, 7 and 8 the current ones. The values set above all differ, so two swapped numbers
	// would show. Numbers without a field behind them read 0.
	const int16 expected[] = { 0, 0, 0, 0, 11, 12, -2, 14, 15, -6, 0, 0 };
	for (int16 n = 0; n < (int16)ARRAYSIZE(expected); n++)
		EXPECT_EQ(expected[n], e.getSysVar(n)) << n;
	EXPECT_EQ(0, e.getSysVar(-1));
}

TEST_F(TormvaleStartUp, TextDisplayColours) {
	TormvaleEngine &e = start();
	// Record r: ink, outline.
	const byte defaults[6][2] = { { 63, 56 }, { 79, 80 }, { 47, 32 }, { 43, 32 }, { 124, 131 }, { 110, 32 } };
	for (int r = 0; r < 6; r++) {
		EXPECT_EQ(defaults[r][0], e.getTextDisplayColor(r).ink) << r;
		EXPECT_EQ(defaults[r][1], e.getTextDisplayColor(r).outline) << r;
	}
	// Display 1 is record 3 (the autosave message and zone descriptions); the outline comes first.
	e.setTextDisplayColor(1, 32, 43);
	// Display 5 is record 2, so its ink becomes 2 and its outline 1.
	e.setTextDisplayColor(5, 1, 2);
	// Display numbers outside the range, 6 and -1, are ignored: the 9 must not turn up in a record
	// below.
	e.setTextDisplayColor(6, 9, 9);
	e.setTextDisplayColor(-1, 9, 9);
	EXPECT_EQ(43, e.getTextDisplayColor(3).ink);
	EXPECT_EQ(32, e.getTextDisplayColor(3).outline);
	EXPECT_EQ(2, e.getTextDisplayColor(2).ink);
	EXPECT_EQ(1, e.getTextDisplayColor(2).outline);
	for (int r : { 0, 1, 4, 5 })
		EXPECT_EQ(defaults[r][0], e.getTextDisplayColor(r).ink) << r;
}

TEST_F(TormvaleStartUp, StartPalette) {
	TormvaleEngine &e = start();
	const struct {
		int colour;
		byte r, g, b;
	} cases[] = {
		{ 0, 0, 0, 0 }, { 1, 255, 0, 0 }, { 2, 0, 255, 0 }, { 3, 0, 0, 255 }, { 15, 0, 0, 255 },
		{ 16, 151, 19, 0 }, { 31, 255, 243, 223 }, { 47, 247, 247, 247 }, { 100, 51, 67, 63 }, { 159, 255, 255, 195 },
		{ 160, 0, 0, 0 }, { 239, 0, 0, 0 }, { 240, 0, 0, 0 }, { 241, 239, 203, 183 }, { 254, 107, 107, 107 },
		{ 255, 255, 255, 255 },
	};
	for (const auto &c : cases) {
		// Three bytes a colour: colour 100 is at bytes 300 to 302.
		EXPECT_EQ(c.r, e._screenPalette[c.colour * 3]) << c.colour;
		EXPECT_EQ(c.g, e._screenPalette[c.colour * 3 + 1]) << c.colour;
		EXPECT_EQ(c.b, e._screenPalette[c.colour * 3 + 2]) << c.colour;
	}
	// 768 bytes are 256 colours of 3 bytes, so the whole palettes are compared.
	EXPECT_EQ(0, memcmp(e._screenPalette, e._scenePalette, 768));
	EXPECT_TRUE(e._paletteChanged);
}

TEST_F(TormvaleStartUp, SoundSettings) {
	// A true "mute" overrides the separate switches, as in the first row. Subtitles are off just
	// when their setting is false and speech can be heard: the second row turns them off, while
	// the first and last keep them on because speech is muted.
	const struct {
		const char *mute, *sfxMute, *musicMute, *speechMute, *subtitles;
		bool sfxMuted, musicMuted, speechMuted, subtitlesOff;
	} cases[] = {
		{ "true", "false", "false", "false", "false", true, true, true, false },
		{ nullptr, "false", "false", "false", "false", false, false, false, true },
		{ nullptr, "true", "false", "false", "true", true, false, false, false },
		{ "false", "false", "true", "true", "false", false, true, true, false },
	};
	// One engine goes through all rows, so syncSoundSettings has to lift the mutes of the row
	// before as well as set new ones.
	TormvaleEngine &e = start();
	for (const auto &c : cases) {
		const char *keys[] = { "mute", "sfx_mute", "music_mute", "speech_mute", "subtitles" };
		const char *values[] = { c.mute, c.sfxMute, c.musicMute, c.speechMute, c.subtitles };
		for (int k = 0; k < 5; k++) {
			// A null value removes the key; otherwise the "true" for mute from the first row would
			// still hold in the second.
			if (values[k])
				ConfMan.set(keys[k], values[k]);
			else
				ConfMan.removeKey(keys[k], ConfMan.getActiveDomainName());
		}
		e.syncSoundSettings();
		EXPECT_EQ(c.sfxMuted, e._mixer->isSoundTypeMuted(Audio::Mixer::kSFXSoundType)) << c.sfxMute;
		EXPECT_EQ(c.musicMuted, e._mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType)) << c.musicMute;
		EXPECT_EQ(c.speechMuted, e._speechMuted);
		EXPECT_EQ(c.subtitlesOff, e._subtitlesOff);
	}
}

TEST_F(TormvaleStartUp, MidiMusicSetting) {
	ConfMan.setBool("midi_music", true);
	EXPECT_FALSE(start()._digitalMusic);
	ConfMan.setBool("midi_music", false);
	// This engine is not started up, so the flag must already be right after createEngine. The
	// argument is evaluated before reset, so the new engine is built while the old one still
	// exists.
	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	EXPECT_TRUE(engine->_digitalMusic);
}

namespace {

// Answers the loads of saved games itself: the slot asked for, and whether it loads.
class LoadRecordingEngine : public TormvaleEngine {
public:
	LoadRecordingEngine(OSystem *system, bool loads)
		: TormvaleEngine(system, tormvaleGameDescription(kEditionEnglish)), _loads(loads) {}
	// Stands in for the real load, so the test needs no saved game. The text "damaged" is looked
	// for later in the error shown to the player.
	Common::Error loadGameState(int slot) override {
		askedSlot = slot;
		return _loads ? Common::Error(Common::kNoError) : Common::Error(Common::kReadingFailed, "damaged");
	}
	// A value that no case uses as a slot, so it still being there means that no load was asked
	// for.
	int askedSlot = -100;

private:
	bool _loads;
};

} // End of anonymous namespace

TEST_F(TormvaleStartUp, SaveSlotSetting) {
	ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
	// Slot 1000 is above the 999 that the meta engine reports, yet startUp passes it on to
	// loadGameState and relies on the error that comes back.
	const struct {
		int slot;
		bool loads;
		int asked;
		bool gameStarted;
		bool told;
	} cases[] = {
		{ 0, true, 0, true, false },
		{ 999, true, 999, true, false },
		{ -1, true, -100, false, false }, // no slot: not asked for
		// A slot that does not load is told, and leaves the player in the main menu, not on a
		// screen that takes no input.
		{ 3, false, 3, false, true },
		{ 1000, false, 1000, false, true },
	};
	for (const auto &c : cases) {
		ConfMan.setInt("save_slot", c.slot);
		// The error log outlasts the engine, so it is emptied to count this case's messages alone.
		g_gui.clearRecords();
		LoadRecordingEngine e(&host().system(), c.loads);
		e.startUp();
		EXPECT_EQ(c.asked, e.askedSlot) << c.slot;
		EXPECT_EQ(c.gameStarted, e._gameStarted) << c.slot;
		EXPECT_EQ(!c.gameStarted, e._menuActive) << c.slot;
		const Common::U32StringArray &told = g_gui.getErrorLog();
		// Stops the test on a wrong count, because told[0] is read below.
		ASSERT_EQ(c.told ? 1u : 0u, told.size()) << c.slot;
		if (c.told) {
			EXPECT_TRUE(Common::String(told[0]).contains("damaged")) << c.slot;
		}
	}
	// Without the key the start-up goes to the main menu, just as with slot -1.
	ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
	TormvaleEngine &e = start();
	EXPECT_TRUE(e._menuActive);
	EXPECT_FALSE(e._gameStarted);
}

TEST_F(TormvaleStartUp, RunsAndEnds) {
	ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	// runEngine does the start-up itself, so the engine is handed over unstarted; 10 is the number
	// of frames after which the run ends.
	EXPECT_EQ(Common::kNoError, host().runEngine(engine.get(), 10).getCode());
	EXPECT_EQ(-1, engine->_globalTextResource);
}

TEST_F(TormvaleStartUp, MissingArchiveStops) {
	// Not made through start(), which would write the game files that have to be absent here.
	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	EXPECT_TRUE(Testing::expectFatalError([&] { engine->startUp(); }, "KroArchive::open() Could not open KSVGA.KRO"));
}

namespace {

// The least a record needs for ObjectStorage: isEmpty and clear. It has no constructor, so a new
// table must clear its records itself for slot 0 to be found free.
struct Marked {
	int16 marker;
	bool isEmpty() const { return marker == -1; }
	void clear() { marker = -1; }
};

} // End of anonymous namespace

TEST(TormvaleObjectStorage, FreeSlotsAndFullTable) {
	ObjectStorage<Marked, 3> table;
	// count is the table's capacity, not the number of records in use: it is 3 both here and when
	// the table is full.
	EXPECT_EQ(3, table.count());
	EXPECT_EQ(0, table.getFreeSlot());
	table[0].marker = table[1].marker = table[2].marker = 5;
	EXPECT_EQ(3, table.count());
	// A full table is a fatal error and not a -1, so a caller gets no index to test.
	EXPECT_TRUE(Testing::expectFatalError([&] { table.getFreeSlot(); },
	                                      "ObjectStorage::getFreeSlot() No free slots found"));
	table[1].clear();
	EXPECT_EQ(1, table.getFreeSlot());
	table.clear();
	EXPECT_EQ(0, table.getFreeSlot());
	EXPECT_TRUE(table[2].isEmpty());
}

TEST(TormvaleObjectStorage, RecordKinds) {
	ObjectStorage<ZoneAction, 70> actions;
	EXPECT_EQ(70, actions.count());
	EXPECT_EQ(0, actions[5].status);
	EXPECT_EQ(-1, actions[5].zoneActionIndex);
	EXPECT_EQ(-1, actions[5].zoneIndex);
	EXPECT_EQ(0, actions[5].type);
	EXPECT_EQ(-1, actions[5].sceneIndex);
	// Any other status, even a negative one, marks the record as used, so the next free slot is 1.
	actions[0].status = -1; // empty only at 0
	EXPECT_EQ(1, actions.getFreeSlot());

	ObjectStorage<InventoryItem, 50> items;
	// The fields get values unlike their cleared ones, so the checks below fail if clear forgets
	// one.
	items[0].resourceIndex = 4;
	items[0].frameListIndex = 2;
	items[0].status = 1;
	items[0].name = "rope";
	items[0].combinationIndex = 3;
	items[0].clear();
	EXPECT_EQ(-1, items[0].resourceIndex);
	EXPECT_EQ(-1, items[0].frameListIndex);
	EXPECT_EQ(0, items[0].status);
	EXPECT_TRUE(items[0].name.empty());
	EXPECT_EQ(-1, items[0].combinationIndex);

	ObjectStorage<SceneItem, 10> sceneItems;
	sceneItems[2].actorIndex = 1;
	sceneItems[2].itemIndex = 8;
	sceneItems[2].clear();
	EXPECT_EQ(-1, sceneItems[2].itemIndex);
	EXPECT_TRUE(sceneItems[2].isEmpty());

	Script s;
	s.status = 1;
	s.sleepCounter = 9;
	s.waitFrameIndex = 3;
	s.clear();
	EXPECT_EQ(0, s.status);
	EXPECT_EQ(0, s.sleepCounter);
	EXPECT_EQ(-1, s.waitFrameIndex);
	EXPECT_EQ(-1, s.soundIndex);
}
