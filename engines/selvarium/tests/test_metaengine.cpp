#include <gtest/gtest.h>

#include "common/action.h"
#include "common/keymap.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "selvarium/detection.h"
#include "selvarium/metaengine.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;

TEST(SelvariumMetaEngine, NameFeaturesAndOptions) {
	SelvariumMetaEngine meta;
	EXPECT_STREQ("selvarium", meta.getName());
	EXPECT_EQ(10, meta.getMaximumSaveSlot());
	const bool expected[] = { true, true, false, true, true, false, false, true, false, false };
	for (int f = 0; f < 10; f++)
		EXPECT_EQ(expected[f], meta.hasFeature((MetaEngineFeature)f)) << f;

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
	Common::KeymapArray maps = meta.initKeymaps("x");
	ASSERT_EQ(1u, maps.size());
	const Common::Keymap::ActionArray &actions = maps[0]->getActions();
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
	ASSERT_EQ(ARRAYSIZE(rows), actions.size());
	for (uint i = 0; i < ARRAYSIZE(rows); i++) {
		EXPECT_STREQ(rows[i].id, actions[i]->id);
		EXPECT_EQ(rows[i].firstInput, actions[i]->getDefaultInputMapping()[0]) << rows[i].id;
		EXPECT_EQ(rows[i].type, actions[i]->event.type) << rows[i].id;
		if (rows[i].keycode) {
			EXPECT_EQ(rows[i].keycode, (int)actions[i]->event.kbd.keycode) << rows[i].id;
		}
	}
	EXPECT_EQ(' ', actions[3]->event.kbd.ascii);
	EXPECT_EQ(0, actions[3]->event.kbd.flags);
	for (Common::Keymap *k : maps)
		delete k;
}

TEST(SelvariumMetaEngine, CreatesTheEngineAndListsSaves) {
	Testing::TestHost host;
	SelvariumMetaEngine meta;
	Engine *engine = host.createEngine(meta, findSelvariumGame("quellmarsh"));
	ASSERT_TRUE(engine);
	SelvariumEngine *sel = static_cast<SelvariumEngine *>(engine);
	EXPECT_EQ(sel, Selvarium::g_engine);
	EXPECT_EQ(2, sel->version());
	EXPECT_TRUE(sel->gameIdMatches("quellmarsh"));
	EXPECT_FALSE(sel->gameIdMatches("Quellmarsh"));
	EXPECT_FALSE(sel->canSaveGameStateCurrently());
	EXPECT_TRUE(sel->canLoadGameStateCurrently());
	EXPECT_EQ(-1, sel->getAutosaveSlot());
	for (int f = 0; f < 6; f++)
		EXPECT_EQ(f <= 3, sel->hasFeature((EngineFeature)f)) << f;
	delete engine;

	// Slots 0 to 10 are listed, in slot order.
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	for (int slot : { 3, 11, 0, 10 }) {
		Common::OutSaveFile *out = saves->openForSaving(meta.getSavegameFile(slot, host.target().c_str()));
		ASSERT_TRUE(out);
		out->writeUint32LE(0);
		out->finalize();
		delete out;
	}
	SaveStateList list = meta.listSaves(host.target().c_str());
	ASSERT_EQ(3u, list.size());
	EXPECT_EQ(0, list[0].getSaveSlot());
	EXPECT_EQ(3, list[1].getSaveSlot());
	EXPECT_EQ(10, list[2].getSaveSlot());
	EXPECT_EQ(-1, meta.querySaveMetaInfos(host.target().c_str(), 7).getSaveSlot());
}

// Each game is found by its script list; quellmarsh's lies in its first level's folder.
TEST(SelvariumMetaEngine, DetectsEachGameByItsScriptList) {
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
		Testing::TestHost host;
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
