/*
 * Checks what the host sees of the engine: the loadable plugin, the key map, the launcher options,
 * engine creation for each title and detection of game directories. Apart from the plugin test,
 * which loads the built library, the tests construct the meta engine or detection object directly
 * on a fresh test host. Expected values sit in tables compared entry by entry, so a change to an
 * option, key or title setting needs the matching row changed too.
 */
#include <gtest/gtest.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/ptr.h"
#include "engines/plugin.h"
#include "nibra/detection.h"
#include "nibra/metaengine.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace Nibra;

namespace {

// The meta engine and detection pointers are obtained from the plugin, so it is held in a scoped
// pointer for the whole test. A failed load reports the loader's own message.
TEST(NibraPlugin, LoadsAndAnswersWithItsName) {
	const Common::String path = Testing::pluginDir() + "/nibra.so";
	Common::String message;
	const Common::ScopedPtr<Plugin> plugin(Plugin::load(path, &message));
	ASSERT_TRUE(plugin) << message.c_str();
	ASSERT_TRUE(plugin->getMetaEngine());
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "nibra");
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "nibra");
}

// Order matters here because a contact's position determines its event number: position k raises
// custom event k + 1, so SUN at 0 gives 1 and MUSIC at 23 gives 24. Inserting or moving a row
// shifts the numbers of those behind it.
TEST(NibraMeta, KeyMapHoldsTheTwentyFourContactsInOrder) {
	struct Expected {
		const char *id;
		const char *key; // null: no default mapping
	};
	const Expected expected[24] = {
		{ "SUN", "u" }, { "ROLL", "SPACE" }, { "RED", "n" }, { "DRUM", "r" }, { "TRUXEL", "1" },
		{ "PURPLE", "z" }, { "PIANO", "f" }, { "POWER", "RETURN" }, { "ORANGE", "x" }, { "MOON", "j" },
		{ "DUBBO", "3" }, { "YELLOW", "b" }, { "STOP", "p" }, { "HANDSET", "TAB" }, { "BLUE", "v" },
		{ "TRUMPET", "e" }, { "PIMBO", "2" }, { "GREEN", "c" }, { "FLUTE", "t" }, { "CONTACT19", nullptr },
		{ "NIBRA", "5" }, { "CLOUD", "m" }, { "MOXLE", "4" }, { "MUSIC", "g" }
	};
	Testing::TestHost host;
	NibraMetaEngine meta;
	const Common::KeymapArray maps = meta.initKeymaps(host.target().c_str());
	// The key maps arrive as raw pointers that the caller must delete. They are taken over before
	// the first assertion, since a failing ASSERT returns from the test at once and would leak
	// them.
	Common::Array<Common::ScopedPtr<Common::Keymap>> owned;
	for (Common::Keymap *m : maps)
		owned.push_back(Common::ScopedPtr<Common::Keymap>(m));
	ASSERT_EQ(maps.size(), 1u);
	const Common::Keymap *map = maps[0];
	EXPECT_EQ(map->getId(), "nibra-keyboard");
	EXPECT_EQ(map->getType(), Common::Keymap::kKeymapTypeGame);
	const Common::Keymap::ActionArray &actions = map->getActions();
	ASSERT_EQ(actions.size(), 24u);
	for (uint k = 0; k < 24; k++) {
		const Common::Action *a = actions[k];
		EXPECT_STREQ(a->id, expected[k].id) << k;
		EXPECT_EQ(a->event.type, Common::EVENT_CUSTOM_ENGINE_ACTION_START) << k;
		EXPECT_EQ(a->event.customType, k + 1) << k;
		const Common::StringArray inputs = a->getDefaultInputMapping();
		// CONTACT19, at position 19, has no default key but still needs its action and event
		// number 20, so an empty mapping is the expected result there.
		if (expected[k].key) {
			ASSERT_EQ(inputs.size(), 1u) << k;
			EXPECT_EQ(inputs[0], expected[k].key) << k;
		} else {
			EXPECT_TRUE(inputs.empty()) << k;
		}
	}
}

TEST(NibraMeta, ExtraOptionsDefaultsAndFeatures) {
	Testing::TestHost host;
	NibraMetaEngine meta;
	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	ASSERT_TRUE(options);
	struct Expected {
		const char *flag;
		const char *key;
		bool def;
	};
	const Expected expected[] = {
		{ GUIO_GAMEOPTIONS1, "force_language_setup", false },
		{ GUIO_GAMEOPTIONS2, "skip_intro", false },
		{ GUIO_GAMEOPTIONS3, "use_imgui_keyboard", true },
	};
	uint n = 0;
	// The option list ends at an entry with a null flag. The bound check comes before expected[n]
	// is read, so a longer list fails instead of running off the table, and the count after the
	// loop catches a shorter one.
	for (const ADExtraGuiOptionsMap *o = options; o->guioFlag; o++, n++) {
		ASSERT_LT(n, 3u);
		EXPECT_STREQ(o->guioFlag, expected[n].flag);
		EXPECT_STREQ(o->option.configOption, expected[n].key);
		EXPECT_EQ(o->option.defaultState, expected[n].def);
		EXPECT_EQ(o->option.groupId, 0);
		EXPECT_EQ(o->option.groupLeaderId, 0);
	}
	EXPECT_EQ(n, 3u);

	// Registers the defaults with the configuration manager, so that reading an option the user
	// never set gives the value from the table, for instance true for use_imgui_keyboard.
	meta.registerDefaultSettings(host.target());
	for (const Expected &e : expected) {
		EXPECT_TRUE(ConfMan.hasDefault(e.key)) << e.key;
		EXPECT_EQ(ConfMan.getBool(e.key), e.def) << e.key;
	}
	// Walks the feature numbers from 0 up to and including kSavesUseExtendedFormat; a feature
	// numbered above that is not covered by this loop.
	for (int f = 0; f <= kSavesUseExtendedFormat; f++)
		EXPECT_FALSE(meta.hasFeature((MetaEngineFeature)f)) << f;
}

TEST(NibraMeta, CreatesTheEngineOfEachTitle) {
	struct Case {
		const char *id;
		uint16 width, height, mergeThreshold, soundQueue;
		bool gulvern;
	};
	// Versions of the detection table: nibraland 1, vix 2, quillet 2, sombrin 3, gulvern 2.
	const Case cases[] = {
		{ "nibraland", 320, 200, 0, 16, false },
		{ "vix", 320, 200, 256, 16, false },
		{ "quillet", 320, 200, 64, 16, false },
		{ "sombrin", 320, 200, 256, 16, false },
		{ "gulvern", 640, 480, 64, 4, true },
	};
	// A new host and engine for each title, because the engine registers itself in the global
	// g_engine, which must be null again before the next one is made.
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraMetaEngine meta;
		const NibraGameDescription *desc = nibraGameDescription(c.id);
		ASSERT_TRUE(desc) << c.id;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &desc->desc));
		ASSERT_TRUE(engine) << c.id;
		// This pointer only borrows the object that engine owns and is invalid once engine is
		// reset below.
		NibraEngine *nibra = dynamic_cast<NibraEngine *>(engine.get());
		ASSERT_TRUE(nibra) << c.id;
		EXPECT_EQ(Nibra::g_engine, nibra) << c.id;
		EXPECT_EQ(nibra->getGameId(), c.id);
		EXPECT_EQ(nibra->screenWidth(), c.width) << c.id;
		EXPECT_EQ(nibra->screenHeight(), c.height) << c.id;
		EXPECT_EQ(nibra->mergeThreshold(), c.mergeThreshold) << c.id;
		EXPECT_EQ(nibra->soundQueueCapacity(), c.soundQueue) << c.id;
		EXPECT_EQ(nibra->gulvernMode(), c.gulvern) << c.id;
		EXPECT_TRUE(nibra->hasFeature(kSupportsReturnToLauncher));
		EXPECT_FALSE(nibra->hasFeature(kSupportsLoadingDuringRuntime));
		// No saved games: the host's menu can say why it offers neither.
		Common::U32String whyNotSave, whyNotLoad;
		EXPECT_FALSE(nibra->canSaveGameStateCurrently(&whyNotSave));
		EXPECT_FALSE(nibra->canLoadGameStateCurrently(&whyNotLoad));
		EXPECT_EQ(Common::String(whyNotSave), "This game cannot be saved");
		EXPECT_EQ(Common::String(whyNotLoad), "This game has no saved games to load");
		// Destroyed here rather than at the end of the scope, so the check that the destructor
		// clears the global can follow.
		engine.reset();
		EXPECT_EQ(Nibra::g_engine, nullptr);
	}
}

TEST(NibraDetection, TitlesAreFoundByTheirGameDirectory) {
	struct Case {
		const char *file;
		const char *gameId;
	};
	// The directory above the language decides the title, in either letter case: NIBRA1 gives
	// nibraland, while OTHER gives nothing although it holds the same file name.
	const Case cases[] = { { "VIX/ENGLISH/NIBRA.OBJ", "vix" }, { "gulvern/english/nibra.obj", "gulvern" },
		                   { "NIBRA1/ENGLISH/NIBRA.OBJ", "nibraland" }, { "OTHER/ENGLISH/NIBRA.OBJ", nullptr } };
	for (const Case &c : cases) {
		Testing::TestHost host;
		// A single byte is enough, so a match here cannot depend on the object file's content.
		ASSERT_TRUE(host.writeGameFile(c.file, "x"));
		NibraMetaEngineDetection detection;
		const DetectedGames games = detection.detectGames(host.gameDir());
		// An unknown directory has no game id to look up, so the case ends once the result is
		// known to be empty.
		if (!c.gameId) {
			EXPECT_TRUE(games.empty()) << c.file;
			continue;
		}
		ASSERT_EQ(games.size(), 1u) << c.file;
		EXPECT_EQ(games[0].gameId, c.gameId);
		const NibraGameDescription *d = nibraGameDescription(c.gameId);
		ASSERT_TRUE(d);
		// Versions 1 to 3 are the accepted range; a new table entry outside it fails here.
		EXPECT_TRUE(d->engineVersion >= 1 && d->engineVersion <= 3);
	}
}

} // End of anonymous namespace
