/*
 * Checks what the meta engine reports to the host: its features, options and key map, the engine
 * it creates, the saves it lists and the games its detection class finds. The first two tests need
 * only a SelvariumMetaEngine, while the others use a TestHost for their game folder or save files.
 * The save tests write files under the names getSavegameFile gives and read them back through
 * listSaves, so naming and listing must agree. Detection is given nothing but the host's game
 * folder.
 */
#include <gtest/gtest.h>

#include "common/action.h"
#include "common/keymap.h"
#include "common/savefile.h"
#include "common/ptr.h"
#include "common/system.h"
#include "engines/savecontainer.h"
#include "testing/testing.h"

#include "selvarium/detection.h"
#include "selvarium/metaengine.h"
#include "selvarium/savegame.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;

TEST(SelvariumMetaEngine, NameFeaturesAndOptions) {
	SelvariumMetaEngine meta;
	EXPECT_STREQ("selvarium", meta.getName());
	EXPECT_EQ(10, meta.getMaximumSaveSlot());
	// The index is the numeric value of MetaEngineFeature, so a change in the order of that enum
	// shifts the whole table.
	const bool expected[] = { true, true, false, true, true, false, false, true, false, false };
	for (int f = 0; f < 10; f++)
		EXPECT_EQ(expected[f], meta.hasFeature((MetaEngineFeature)f)) << f;

	// The options table has no separate length: an entry with a null guioFlag ends it, which makes
	// opt[1] the end mark here.
	const ADExtraGuiOptionsMap *opt = meta.getAdvancedExtraGuiOptions();
	ASSERT_TRUE(opt);
	EXPECT_STREQ("\xdf\x80", opt[0].guioFlag);
	EXPECT_STREQ("original_menus", opt[0].option.configOption);
	EXPECT_STREQ("Use original save/load screens", opt[0].option.label);
	EXPECT_FALSE(opt[0].option.defaultState);
	EXPECT_EQ(nullptr, opt[1].guioFlag);
}

TEST(SelvariumMetaEngine, KeyMap) {
	SelvariumMetaEngine meta;
	// The meta engine hands its key maps to the caller.
	Common::Array<Common::ScopedPtr<Common::Keymap>> maps;
	// Wrapping each map at once frees them all, even when an assertion below leaves the test
	// early.
	for (Common::Keymap *m : meta.initKeymaps("x"))
		maps.push_back(Common::ScopedPtr<Common::Keymap>(m));
	ASSERT_EQ(1u, maps.size());
	const Common::Keymap::ActionArray &actions = maps[0]->getActions();
	// Rows are compared with the actions by position, so they must stay in the order in which the
	// key map adds its actions. A keycode of 0 marks an event that is no key press and skips that
	// check.
	struct Row {
		const char *id;
		const char *firstInput;
		Common::EventType type;
		int keycode;
	} rows[] = {
		{ Common::kStandardActionLeftClick, "MOUSE_LEFT", Common::EVENT_LBUTTONDOWN, 0 },
		{ Common::kStandardActionRightClick, "MOUSE_RIGHT", Common::EVENT_RBUTTONDOWN, 0 },
		{ "QUIT", "C+q", Common::EVENT_QUIT, 0 },
		{ Common::kStandardActionSkip, "SPACE", Common::EVENT_KEYDOWN, 32 },
		{ "QUICKSAVE", "F5", Common::EVENT_KEYDOWN, 286 },
		{ "QUICKLOAD", "F8", Common::EVENT_KEYDOWN, 289 },
		{ Common::kStandardActionOpenMainMenu, "ESCAPE", Common::EVENT_KEYDOWN, 27 },
		{ "HINT", "h", Common::EVENT_KEYDOWN, 104 },
	};
	// This has to be an ASSERT, because the loop uses one index for both arrays.
	ASSERT_EQ(ARRAYSIZE(rows), actions.size());
	for (uint i = 0; i < ARRAYSIZE(rows); i++) {
		EXPECT_STREQ(rows[i].id, actions[i]->id);
		// Only the first default input is fixed by the test; an action may have further ones after
		// it.
		EXPECT_EQ(rows[i].firstInput, actions[i]->getDefaultInputMapping()[0]) << rows[i].id;
		EXPECT_EQ(rows[i].type, actions[i]->event.type) << rows[i].id;
		if (rows[i].keycode) {
			EXPECT_EQ(rows[i].keycode, (int)actions[i]->event.kbd.keycode) << rows[i].id;
		}
	}
	// Row 3 is the skip action. It must look like a plain press of the space bar, with its
	// character and without modifier keys.
	EXPECT_EQ(' ', actions[3]->event.kbd.ascii);
	EXPECT_EQ(0, actions[3]->event.kbd.flags);
}

TEST(SelvariumMetaEngine, CreatesTheEngineAndListsSaves) {
	Testing::TestHost host;
	SelvariumMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, findSelvariumGame("quellmarsh")));
	ASSERT_TRUE(engine);
	SelvariumEngine *sel = static_cast<SelvariumEngine *>(engine.get());
	// The global must already point to the engine here, although nothing has been run yet.
	EXPECT_EQ(sel, Selvarium::g_engine);
	EXPECT_EQ(2, sel->version());
	EXPECT_TRUE(sel->gameIdMatches("quellmarsh"));
	EXPECT_FALSE(sel->gameIdMatches("Quellmarsh"));
	// An engine that has not started has no state to save, yet it must accept a load.
	EXPECT_FALSE(sel->canSaveGameStateCurrently());
	EXPECT_TRUE(sel->canLoadGameStateCurrently());
	EXPECT_EQ(-1, sel->getAutosaveSlot());
	// The features with the values 0 to 3 are supported, those with 4 and 5 are not.
	for (int f = 0; f < 6; f++)
		EXPECT_EQ(f <= 3, sel->hasFeature((EngineFeature)f)) << f;
	// The engine is gone before the saves are listed: the listing needs the meta engine only.
	engine.reset();

	// Slots 0 to 10 are listed, in slot order.
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	// Written out of order, so that a list in slot order shows sorting. Slot 11 lies above the
	// maximum of 10 and must be dropped, which leaves three entries.
	for (int slot : { 3, 11, 0, 10 }) {
		const Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving(meta.getSavegameFile(slot, host.target().c_str())));
		ASSERT_TRUE(out);
		out->writeUint32LE(0);
		out->finalize();
	}
	SaveStateList list = meta.listSaves(host.target().c_str());
	ASSERT_EQ(3u, list.size());
	EXPECT_EQ(0, list[0].getSaveSlot());
	EXPECT_EQ(3, list[1].getSaveSlot());
	EXPECT_EQ(10, list[2].getSaveSlot());
	// Slot 7 has no file, and a slot number of -1 in the descriptor says so.
	EXPECT_EQ(-1, meta.querySaveMetaInfos(host.target().c_str(), 7).getSaveSlot());
}

// The listing reads each save's record: the game and date texts on one line, the thumbnail
// upright and 160 pixels wide. A file without a readable record keeps its slot, listed by its
// name. Only the file a slot loads counts for it: not a name of another letter case.
TEST(SelvariumMetaEngine, ListsEachSaveWithItsTextsAndThumbnail) {
	Testing::TestHost host;
	SelvariumMetaEngine meta;
	GameState record;
	record.script = "first.lst";
	record.game = "Hall";
	// The text holds a NUL between date and time. The length 17 covers the whole first literal,
	// and the NUL is added as a single character because a C string would end at it.
	record.datetime = Common::String("Monday 28 12 2026", 17) + '\0' + "02 h 44";
	record.dibHeader = GameState::makeDibHeader(139, 103);
	// Rows bottom-up: blue rows under red ones.
	for (int y = 0; y < 103; y++)
		for (int x = 0; x < 139; x++) {
			// Pixels are 16 bits wide with the low byte first: 1f 00 is 0x001f, blue, and 00 f8 is
			// 0xf800, red. Rows 0 to 51 are blue and come first, which puts them at the bottom.
			record.pixels.push_back(y < 52 ? 0x1f : 0x00);
			record.pixels.push_back(y < 52 ? 0x00 : 0xf8);
		}
	// A thumbnail of a size no game makes, one pixel wide: a listing 160 pixels wide would
	// take 160 times its height in rows.
	GameState narrow = record;
	// Scaled to a width of 160, this picture would need 160 * 204 = 32640 rows. Its pixel data
	// fits its header, so the odd shape is the only reason to refuse it.
	narrow.dibHeader = GameState::makeDibHeader(1, 204);
	narrow.pixels.assign(2 * 204, 0);
	const char junk[] = "not a record";
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	// All three files start with a valid container header; only what follows differs. Slot 4 holds
	// a good record, slot 8 the narrow thumbnail and slot 6 plain text.
	for (int slot : { 6, 4, 8 }) {
		Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving(meta.getSavegameFile(slot, host.target().c_str())));
		ASSERT_TRUE(out);
		ExtendedSavegameHeader header;
		header.engineId = "selvarium";
		ASSERT_TRUE(SaveContainer::writeHeader(*out, header));
		if (slot == 4)
			ASSERT_TRUE(record.save(*out));
		else if (slot == 8)
			ASSERT_TRUE(narrow.save(*out));
		else
			out->write(junk, sizeof(junk));
		out->finalize();
	}
	for (int slot : { 4, 7 }) {  // beside the slot's file, and alone
		Common::String upper = meta.getSavegameFile(slot, host.target().c_str());
		upper.toUppercase();
		Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving(upper));
		ASSERT_TRUE(out);
		ExtendedSavegameHeader header;
		ASSERT_TRUE(SaveContainer::writeHeader(*out, header));
		ASSERT_TRUE(record.save(*out));
		out->finalize();
	}

	const SaveStateList list = meta.listSaves(host.target().c_str());
	// Slots 4, 6 and 8. The upper-case file of slot 7 adds no entry, and the one of slot 4 adds no
	// second one.
	ASSERT_EQ(3u, list.size());
	EXPECT_EQ(4, list[0].getSaveSlot());
	// The NUL inside the date text comes out as a space, so the description stays on one line.
	EXPECT_EQ("Hall  Monday 28 12 2026 02 h 44 ", list[0].getDescription().encode());
	const Graphics::Surface *thumb = list[0].getThumbnail().get();
	ASSERT_TRUE(thumb);
	EXPECT_EQ(160, thumb->w);
	// Integer division keeps the proportions: 16480 / 139 gives 118 rows.
	EXPECT_EQ(160 * 103 / 139, thumb->h);
	EXPECT_EQ(2, thumb->format.bytesPerPixel);
	EXPECT_EQ(0xf800u, thumb->getPixel(0, 0)) << "red on top";
	EXPECT_EQ(0x001fu, thumb->getPixel(159, thumb->h - 1)) << "blue at the bottom";

	// Entry 1 is slot 6 with the junk, entry 2 is slot 8 with the narrow thumbnail. Both keep
	// their place but carry no picture.
	for (uint i : { 1u, 2u }) {
		const int slot = i == 1 ? 6 : 8;
		EXPECT_EQ(slot, list[i].getSaveSlot());
		EXPECT_EQ(meta.getSavegameFile(slot, host.target().c_str()) + " cannot be read", list[i].getDescription().encode());
		EXPECT_FALSE(list[i].getThumbnail());
	}
}

// Each game is found by its script list; quellmarsh's lies in its first level's folder.
TEST(SelvariumMetaEngine, DetectsEachGameByItsScriptList) {
	// A null game means that the folder must not be recognised at all.
	const struct {
		const char *file;
		const char *game;
	} cases[] = {
		{ "intro.lst", "tessany" },
		{ "first.lst", "virrowen" },
		{ "level1/script.lst", "quellmarsh" },
		{ "LEVEL1/SCRIPT.LST", "quellmarsh" },
		{ "morvath2.lst", "morvath2" },
		{ "level2/script.lst", nullptr },
		{ "script.lst", nullptr },
	};
	for (const auto &c : cases) {
		// A new host for each case keeps the files of one case out of the folder of the next.
		Testing::TestHost host;
		// The content is the same single letter in every case, so the file's name and folder alone
		// decide.
		ASSERT_TRUE(host.writeGameFile(c.file, "x"));
		SelvariumMetaEngineDetection detection;
		DetectedGames found = detection.detectGames(host.gameDir());
		if (!c.game) {
			EXPECT_TRUE(found.empty()) << c.file;
			continue;
		}
		ASSERT_EQ(1u, found.size()) << c.file;
		EXPECT_EQ(c.game, found[0].gameId) << c.file;
	}
}
