/*
 * Checks what the engine shows its host: features, options and key map, the names and listing of
 * game files, the start of a run, and detection from a folder. Tests that need an engine first
 * make a TestHost, then the meta engine, then the engine in a ScopedPtr, so the engine is
 * destroyed before the host it runs on. The file name tests script the chooser's answer, ask
 * getFileNameFromModal for the name and, where a file is wanted, create it with writeSave, since
 * asking for a name writes nothing.
 */
#include <gtest/gtest.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/metaengine.h"
#include "fixtures/program_writer.h"
#include "fixtures/startup_game.h"

using namespace Drav;

namespace {

// A failed ASSERT in here returns from this helper and marks the test as failed, but the calling
// test runs on. One byte of content will do, as the tests look at names and slots.
void writeSave(const Common::String &name) {
	Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(name, false));
	ASSERT_TRUE(out);
	out->writeByte(1);
	out->finalize();
}

bool saveExists(const Common::String &name) {
	return !g_system->getSavefileManager()->listSavefiles(name).empty();
}

} // End of anonymous namespace

TEST(DravMetaEngine, NameFeaturesAndOption) {
	DravMetaEngine meta;
	EXPECT_STREQ("drav", meta.getName());
	EXPECT_EQ(999, meta.getMaximumSaveSlot());
	EXPECT_EQ(0, meta.getAutosaveSlot());
	// The sweep casts plain numbers, so it depends on the order of the MetaEngineFeature values:
	// 0, 1 and 2 are reported, 3 to 8 are not.
	for (int f = 0; f < 9; f++)
		EXPECT_EQ(f <= 2, meta.hasFeature((MetaEngineFeature)f)) << f;

	const ADExtraGuiOptionsMap *opt = meta.getAdvancedExtraGuiOptions();
	ASSERT_TRUE(opt);
	EXPECT_STREQ("original_menus", opt[0].option.configOption);
	EXPECT_STREQ("Use original save/load screens", opt[0].option.label);
	EXPECT_STREQ("Use the original save/load screens instead of the Tavrino ones", opt[0].option.tooltip);
	EXPECT_FALSE(opt[0].option.defaultState);
	// The entry with a null guioFlag ends the table, so this also proves that there is one option
	// and no more.
	EXPECT_EQ(nullptr, opt[1].guioFlag);
}

TEST(DravMetaEngine, KeyMap) {
	DravMetaEngine meta;
	// The meta engine hands its key maps to the caller.
	Common::Array<Common::ScopedPtr<Common::Keymap>> maps;
	for (Common::Keymap *m : meta.initKeymaps("drav-mac"))
		maps.push_back(Common::ScopedPtr<Common::Keymap>(m));
	ASSERT_EQ(1u, maps.size());
	EXPECT_EQ("drav-default", maps[0]->getId());
	EXPECT_EQ(Common::Keymap::kKeymapTypeGame, maps[0]->getType());
	EXPECT_EQ("Drav's Gambol keymappings", maps[0]->getDescription().encode());
	const struct {
		const char *id;
		const char *inputs;
		Common::EventType type;
		// Zero marks a row that is no key press; the keyboard checks below are skipped for it.
		int keycode;
		bool repeats;
	} rows[] = {
		{ Common::kStandardActionLeftClick, "MOUSE_LEFT JOY_A", Common::EVENT_LBUTTONDOWN, 0, false },
		{ Common::kStandardActionMiddleClick, "MOUSE_MIDDLE", Common::EVENT_MBUTTONDOWN, 0, false },
		{ Common::kStandardActionRightClick, "MOUSE_RIGHT JOY_B", Common::EVENT_RBUTTONDOWN, 0, false },
		{ "PIND", "", Common::EVENT_PREDICTIVE_DIALOG, 0, true },
		{ Common::kStandardActionMoveUp, "JOY_UP", Common::EVENT_KEYDOWN, 264, true },
		{ Common::kStandardActionMoveDown, "JOY_DOWN", Common::EVENT_KEYDOWN, 258, true },
		{ Common::kStandardActionMoveLeft, "JOY_LEFT", Common::EVENT_KEYDOWN, 260, true },
		{ Common::kStandardActionMoveRight, "JOY_RIGHT", Common::EVENT_KEYDOWN, 262, true },
	};
	const Common::Keymap::ActionArray &actions = maps[0]->getActions();
	// Rows and actions are compared by position, so the order of the key map counts, and a
	// differing size must stop the test before actions is indexed.
	ASSERT_EQ(ARRAYSIZE(rows), actions.size());
	for (uint i = 0; i < ARRAYSIZE(rows); i++) {
		const Common::Action &a = *actions[i];
		EXPECT_STREQ(rows[i].id, a.id);
		// The default inputs are joined with single spaces to compare them in one go, order
		// included: MOUSE_LEFT and then JOY_A give "MOUSE_LEFT JOY_A", and an action without
		// inputs gives "".
		Common::String inputs;
		for (const Common::String &in : a.getDefaultInputMapping())
			inputs += (inputs.empty() ? "" : " ") + in;
		EXPECT_EQ(rows[i].inputs, inputs) << rows[i].id;
		EXPECT_EQ(rows[i].type, a.event.type) << rows[i].id;
		EXPECT_EQ(rows[i].repeats, a.shouldTriggerOnKbdRepeats()) << rows[i].id;
		if (rows[i].keycode) {
			EXPECT_EQ(rows[i].keycode, (int)a.event.kbd.keycode) << rows[i].id;
			EXPECT_EQ(rows[i].keycode, (int)a.event.kbd.ascii) << rows[i].id;
			EXPECT_EQ(0, a.event.kbd.flags) << rows[i].id;
		}
	}
}

// Game files are named from the chooser's slot and typed description, listed back by slot.
TEST(DravMetaEngine, GameFileNamesFromTheChooser) {
	Testing::TestHost host("drav-mac");
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
	ASSERT_TRUE(engine);

	// One scripted choice answers both the save and the open that follow.
	GUI::SaveLoadChooser::setScriptedChoice(7, Common::U32String("Mine"));
	EXPECT_EQ("drav-mac-Mine.007", getFileNameFromModal(true, "", "Save game"));
	// The file has to exist before the next call, because an open looks for the file that holds
	// the slot.
	writeSave("drav-mac-Mine.007");
	EXPECT_EQ("drav-mac-Mine.007", getFileNameFromModal(false, "", "Open game"));

	// Naming a save over a taken slot keeps the slot's old file, which the new one replaces once
	// written; the same name, another slot's or a name of no slot replaces nothing.
	GUI::SaveLoadChooser::setScriptedChoice(7, Common::U32String("New"));
	EXPECT_EQ("drav-mac-New.007", getFileNameFromModal(true, "", "Save game"));
	EXPECT_TRUE(saveExists("drav-mac-Mine.007"));
	// Both names end in .007 but differ in the description, so the file already in slot 7 is the
	// one to be replaced.
	EXPECT_EQ("drav-mac-Mine.007", dravSaveReplaced("drav-mac", "drav-mac-New.007"));
	// The last two do carry slot 7, but without the "drav-mac-" in front they are no game files of
	// this target.
	for (const char *name : { "drav-mac-Mine.007", "drav-mac-New.008", "drav-mac-New.0x7", "other-New.007", "New.007" })
		EXPECT_EQ("", dravSaveReplaced("drav-mac", name)) << name;
	// Slot 7 is emptied here so that the New.007 written further down is its one file when the
	// saves are listed.
	EXPECT_TRUE(meta.removeSaveState("drav-mac", 7));

	// A never-named slot, and a cancelled chooser.
	EXPECT_EQ("drav-mac-game.012", meta.getSavegameFile(12, "drav-mac"));
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	EXPECT_EQ("", getFileNameFromModal(true, "", "Save game"));
	EXPECT_EQ("", getFileNameFromModal(false, "", "Open game"));

	// Descriptions that are not plain file names are stored encoded and listed as typed.
	const struct {
		int slot;
		const char *typed;
	} odd[] = { { 3, "a/b" }, { 4, "..\\x" }, { 5, "." }, { 6, ".." }, { 8, "c:d" }, { 9, "Caf\xc3\xa9" } };
	for (const auto &c : odd) {
		// The typed text is given as UTF-8 so that the two bytes 0xC3 0xA9 become the single
		// character e-acute before the name is encoded.
		GUI::SaveLoadChooser::setScriptedChoice(c.slot, Common::U32String(c.typed, Common::kUtf8));
		Common::String name = getFileNameFromModal(true, "", "Save game");
		EXPECT_TRUE(name.hasPrefix("drav-mac-xn--")) << c.typed << " " << name.c_str();
		for (const char *bad : { "/", "\\", ":" })
			EXPECT_FALSE(name.contains(bad)) << name.c_str();
		writeSave(name);
	}
	writeSave("drav-mac-Autosave.000");
	writeSave("drav-mac-New.007");
	// A file of another target: slot 1 must stay out of the list below.
	writeSave("other-Mine.001");

	SaveStateList list = meta.listSaves("drav-mac");
	const struct {
		int slot;
		const char *desc;
	} listed[] = { { 0, "Autosave" }, { 3, "a/b" }, { 4, "..\\x" }, { 5, "." },  { 6, ".." },
	               { 7, "New" },      { 8, "c:d" }, { 9, "Caf\xc3\xa9" } };
	// The files were written in the order 3, 4, 5, 6, 8, 9, 0, 7, yet the list is expected by
	// rising slot.
	ASSERT_EQ(ARRAYSIZE(listed), list.size());
	for (uint i = 0; i < ARRAYSIZE(listed); i++) {
		EXPECT_EQ(listed[i].slot, list[i].getSaveSlot());
		EXPECT_EQ(listed[i].desc, list[i].getDescription().encode()) << listed[i].slot;
	}

	EXPECT_TRUE(meta.removeSaveState("drav-mac", 7));
	EXPECT_FALSE(saveExists("drav-mac-New.007"));
	// With the slot's file gone there is nothing left to remove, which is reported as false.
	EXPECT_FALSE(meta.removeSaveState("drav-mac", 7));
}

// A slot lists the one game file its open gives the game, however many names carry its number.
TEST(DravMetaEngine, TheListHoldsTheFileEachSlotOpens) {
	Testing::TestHost host("drav-mac");
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
	ASSERT_TRUE(engine);
	GUI::SaveLoadChooser::setScriptedChoice(7, Common::U32String("Mine"));
	writeSave(getFileNameFromModal(true, "", "Save game"));
	writeSave("drav-mac-Zebra.007");  // another name of slot 7
	writeSave("drav-mac-Alone.004");

	const SaveStateList list = meta.listSaves("drav-mac");
	const struct {
		int slot;
		const char *desc;  // empty: whichever name the open takes
	} listed[] = { { 4, "Alone" }, { 7, "" } };
	ASSERT_EQ(ARRAYSIZE(listed), list.size());
	for (uint i = 0; i < ARRAYSIZE(listed); i++) {
		SCOPED_TRACE(listed[i].slot);
		EXPECT_EQ(listed[i].slot, list[i].getSaveSlot());
		// No description is scripted, as an open goes by the slot alone.
		GUI::SaveLoadChooser::setScriptedChoice(listed[i].slot);
		const Common::String opened = getFileNameFromModal(false, "", "Open game");
		// The expected name is rebuilt from the list entry: slot 4 with "Alone" gives
		// "drav-mac-Alone.004". For slot 7 either Mine or Zebra passes, provided the list and the
		// open agree on it.
		EXPECT_EQ("drav-mac-" + list[i].getDescription().encode() + Common::String::format(".%03d", listed[i].slot),
		          opened);
		if (*listed[i].desc) {
			EXPECT_EQ(listed[i].desc, list[i].getDescription().encode());
		}
	}
}

// The host's own save and load entries are refused: the game keeps its state in its game files.
// The payload, when written anyway, is one zero word.
TEST(DravEngine, FeaturesAndPayload) {
	Testing::TestHost host("drav-mac");
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
	ASSERT_TRUE(engine);
	DravEngine *drav = static_cast<DravEngine *>(engine.get());
	// Creating the engine is enough to set the global pointer; it has not been run here.
	EXPECT_EQ(drav, Drav::g_engine);
	for (int f = 0; f < 6; f++)
		EXPECT_EQ(f >= 1 && f <= 3, drav->hasFeature((EngineFeature)f)) << f;
	Common::U32String why;
	EXPECT_FALSE(drav->canSaveGameStateCurrently(&why));
	// The refusal must come with a text that can be shown to the player.
	EXPECT_FALSE(why.empty());
	EXPECT_FALSE(drav->canLoadGameStateCurrently(&why));
	EXPECT_EQ("drav", drav->getGameId());

	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_EQ(Common::kNoError, drav->saveGameStream(&out, false).getCode());
	ASSERT_EQ(4u, out.size());
	for (uint i = 0; i < 4; i++)
		EXPECT_EQ(0, out.getData()[i]);
	// Bytes that saveGameStream would not write still load without an error, so the payload's
	// value has no say in the result.
	const byte junk[4] = { 1, 2, 3, 4 };
	Common::MemoryReadStream in(junk, 4);
	EXPECT_EQ(Common::kNoError, drav->loadGameStream(&in).getCode());
}

TEST(DravEngine, EditionStrings) {
	// A text that is not known exactly falls back to kDravV20: "v2.0.2" does so although it
	// resembles "v2.0.1", and so do the empty and the null text.
	const struct {
		const char *text;
		DravVersion version;
	} cases[] = { { "v1.1", kDravV11 }, { "v2.0", kDravV20 }, { "v2.0.1", kDravV201 }, { "v3.0", kDravV30 },
	              { "Demo v1.0", kDravDemo }, { "v2.0.2", kDravV20 }, { "", kDravV20 }, { nullptr, kDravV20 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.version, dravVersionOf(c.text)) << (c.text ? c.text : "(null)");
}

// The program and puzzles files the game starts on.
void writeProgram(Testing::TestHost &host, DravEdition edition) {
	DravFixtures::StartupGame folder;
	// The edition has to be chosen before writeTo, which puts the files on the host.
	folder.demo = edition == kEditionDemo;
	ASSERT_TRUE(folder.writeTo(host));
}

// The run sets up the 512 x 342 screen and hands the game the edition and the file of the
// launcher's "save_slot".
TEST(DravEngine, RunPicksEditionAndStartFile) {
	const struct {
		DravEdition edition;
		// With -1 the key is present but names no slot, and the start file stays empty just as
		// without the key.
		int slot; // -2: no key
		const char *startFile;
		DravVersion version;
	} cases[] = {
		{ kEditionFull, -2, "", kDravV20 },
		{ kEditionFull, -1, "", kDravV20 },
		{ kEditionFull, 3, "drav-mac-Third.003", kDravV20 },
		{ kEditionDemo, 5, "drav-mac-game.005", kDravDemo },
	};
	for (const auto &c : cases) {
		Testing::TestHost host("drav-mac");
		// Both saves are there in every case, so an empty start file comes from the slot setting
		// and not from a lack of files.
		writeSave("drav-mac-Third.003");
		writeSave("drav-mac-game.005");
		writeProgram(host, c.edition);
		// The key must be set before the engine runs, as the run takes the start file from it: 3
		// finds "drav-mac-Third.003", 5 finds "drav-mac-game.005".
		if (c.slot != -2)
			ConfMan.setInt("save_slot", c.slot);
		DravMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &dravGameDescription(c.edition)->desc));
		ASSERT_TRUE(engine);
		// The game's main loop ends on the host's quit request.
		host.quitAfterFrame(10);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 10).getCode());
		DravEngine *drav = static_cast<DravEngine *>(engine.get());
		EXPECT_EQ(c.startFile, drav->getStartFile()) << c.slot;
		EXPECT_EQ(c.version, drav->getVersion());
		EXPECT_EQ(512, drav->getScreen().w);
		EXPECT_EQ(342, drav->getScreen().h);
	}
}

// The game is found by its program file; the demo by its own.
TEST(DravDetection, FindsTheProgramFile) {
	const struct {
		const char *file;
		// Null marks a file that must not be detected when it stands alone.
		const char *extra;
	} cases[] = { { "The Drav's Gambol", "v2.0" }, { "Drav's DEMO", "Demo v1.0" }, { "Drav's Puzzles", nullptr } };
	for (const auto &c : cases) {
		// A new host for each case keeps the folder down to the one file under test.
		Testing::TestHost host;
		// All the files hold the same single letter, so it is the name that decides the result.
		ASSERT_TRUE(host.writeGameFile(c.file, "x"));
		DravMetaEngineDetection detection;
		DetectedGames found = detection.detectGames(host.gameDir());
		if (!c.extra) {
			EXPECT_TRUE(found.empty()) << c.file;
			continue;
		}
		ASSERT_EQ(1u, found.size()) << c.file;
		EXPECT_EQ("drav", found[0].gameId) << c.file;
		EXPECT_EQ(c.extra, found[0].extra) << c.file;
	}
}
