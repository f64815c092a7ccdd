/*
 * Tests the engine's plug-in module from the outside in. The built shared object is first opened
 * by hand through its C exports and then through the plug-in loader, and the real program is run
 * to see that it lists the engine. The later tests build the meta engine directly and compare its
 * save slots, features, options and gameplay keymap with literal tables. The last one creates
 * engines from two game descriptions and follows the global engine pointer through their life.
 */
#include "testing/testing.h"

#include "common/action.h"
#include "common/events.h"
#include "common/keymap.h"
#include "common/ptr.h"
#include "engines/advancedDetector.h"
#include "engines/plugin.h"

#include "quorvaine/detection.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

using namespace Quorvaine;

namespace {

using Testing::pluginDir;

TEST(QuorvainePlugin, LoadsThroughItsExports) {
	const Common::String path = pluginDir() + "/quorvaine.so";
	// RTLD_NOW resolves every undefined symbol here, so a module with a missing reference fails at
	// this call and not at some later one. RTLD_LOCAL keeps its symbols out of the global scope.
	void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_TRUE(handle) << dlerror();
	const struct {
		const char *symbol;
		int32 expected;
	} cases[] = { { "PLUGIN_getVersion", PLUGIN_VERSION }, { "PLUGIN_getType", PLUGIN_TYPE_ENGINE },
	              { "PLUGIN_getTypeVersion", PLUGIN_TYPE_ENGINE_VERSION } };
	for (const auto &c : cases) {
		// The three exports share one signature, no arguments and an int32 result, so one pointer
		// type serves the whole table.
		int32 (*fn)() = (int32(*)())dlsym(handle, c.symbol);
		ASSERT_TRUE(fn) << c.symbol;
		EXPECT_EQ(fn(), c.expected) << c.symbol;
	}
	PluginObject *(*getObject)() = (PluginObject * (*)()) dlsym(handle, "PLUGIN_getObject");
	ASSERT_TRUE(getObject);
	Common::ScopedPtr<PluginObject> object(getObject());
	ASSERT_TRUE(object);
	EXPECT_STREQ(object->getName(), "quorvaine");
	object.reset(); // its code is the module's: it goes before the module is closed
	// Engine code stays private to the module.
	EXPECT_FALSE(dlsym(handle, "_ZN9Quorvaine8g_engineE"));
	dlclose(handle);

	Common::String message;
	// From here the same file goes through the host's own loader, after the handle opened by hand
	// has been given back.
	Common::ScopedPtr<Plugin> plugin(Plugin::load(path, &message));
	ASSERT_TRUE(plugin) << message.c_str();
	ASSERT_TRUE(plugin->getMetaEngine());
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "quorvaine");
	EXPECT_EQ(plugin->getMetaEngine()->getMaximumSaveSlot(), 24);
	EXPECT_EQ(plugin->getMetaEngine()->getAutosaveSlot(), -1);
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "quorvaine");
}

TEST(QuorvainePlugin, TheProgramListsIt) {
	// A plug-in folder of its own, so that other modules beside it do not matter.
	Testing::TestHost host;
	const Common::String dir = host.rootDir() + "/plugins";
	// Joined with &&, so a failure of either command gives a non-zero status.
	const Common::String copy = "mkdir -p " + dir + " && cp " + pluginDir() + "/quorvaine.so " + dir + "/";
	ASSERT_EQ(system(copy.c_str()), 0);
	const Common::String out = host.rootDir() + "/engines.txt";
	// The order of the redirections matters: standard output goes to the file first, then standard
	// error follows it, so the failure messages below show both.
	const Common::String cmd = Testing::programCommand(pluginDir() + "/../bin/tavrino") + " --plugin-dir " + dir + " --list-engines >" + out + " 2>&1";
	const int raw = system(cmd.c_str());
	// system() returns a wait status, and WEXITSTATUS means something only after a normal exit.
	ASSERT_TRUE(WIFEXITED(raw));
	const Common::String text = Testing::readTextFile(out);
	EXPECT_EQ(WEXITSTATUS(raw), 0) << text.c_str();
	EXPECT_TRUE(text.contains("quorvaine")) << text.c_str();
	EXPECT_TRUE(text.contains("Quorvaine")) << text.c_str();
}

TEST(QuorvaineMeta, AnswersTheHostsQuestions) {
	QuorvaineMetaEngine meta;
	EXPECT_STREQ(meta.getName(), "quorvaine");
	EXPECT_EQ(meta.getMaximumSaveSlot(), 24);
	EXPECT_EQ(meta.getAutosaveSlot(), -1);
	struct Case {
		MetaEngineFeature feature;
		bool expected;
	};
	const Case features[] = {
		{ kSupportsListSaves, true }, { kSupportsLoadingDuringStartup, true }, { kSupportsDeleteSave, true },
		{ kSavesSupportThumbnail, true }, { kSimpleSavesNames, false }, { kSavesUseExtendedFormat, true },
	};
	for (const Case &c : features)
		EXPECT_EQ(meta.hasFeature(c.feature), c.expected) << (int)c.feature;

	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	ASSERT_TRUE(options);
	EXPECT_STREQ(options[0].guioFlag, "\xdf\x80");
	EXPECT_STREQ(options[0].option.configOption, "gore");
	EXPECT_STREQ(options[0].option.label, "Enable gore");
	EXPECT_TRUE(options[0].option.defaultState);
	EXPECT_STREQ(options[1].guioFlag, "\xdf\x81");
	EXPECT_STREQ(options[1].option.configOption, "show_cd_change_prompts");
	EXPECT_STREQ(options[1].option.label, "Show CD change prompts");
	EXPECT_FALSE(options[1].option.defaultState);
	// The table has no length of its own; the entry after the two options has null in both fields.
	EXPECT_FALSE(options[2].guioFlag);
	EXPECT_FALSE(options[2].option.configOption);
}

TEST(QuorvaineMeta, GameplayKeymapHoldsSeventeenActions) {
	QuorvaineMetaEngine meta;
	const Common::KeymapArray maps = meta.initKeymaps("quorvaine");
	// The keymaps come back as raw pointers. Owning them here frees them even when an ASSERT
	// leaves the test early, while maps still serves for reading.
	Common::Array<Common::ScopedPtr<Common::Keymap>> owned;
	for (Common::Keymap *map : maps)
		owned.push_back(Common::ScopedPtr<Common::Keymap>(map));
	uint gameplayCount = 0;
	for (Common::Keymap *map : maps)
		gameplayCount += map->getId() == kGameplayKeymapId;
	ASSERT_EQ(gameplayCount, 1u);
	// The count proves there is one gameplay keymap; the id check on the next line proves that it
	// is the last in the array.
	Common::Keymap *gameplay = maps.back();
	ASSERT_EQ(gameplay->getId(), Common::String("quorvaine-gameplay"));
	EXPECT_EQ(gameplay->getType(), Common::Keymap::kKeymapTypeGame);
	EXPECT_FALSE(gameplay->isEnabled());

	struct Row {
		const char *id;
		Common::EventType type;
		// Compared only for custom events, so the 0 in the two mouse rows is a filler.
		uint32 custom;
		bool repeats;
		Common::StringArray inputs;
	};
	const Common::EventType custom = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
	// Rows stand in the order of the keymap's actions, not of their codes: ATTACK with 4 follows
	// HELP with 9. The fifteen custom rows use 0 to 14 once each, which with the two clicks makes
	// seventeen. An empty input list means no default binding.
	const Row rows[] = {
		{ Common::kStandardActionLeftClick, Common::EVENT_LBUTTONDOWN, 0, false, { "MOUSE_LEFT", "JOY_A" } },
		{ Common::kStandardActionRightClick, Common::EVENT_RBUTTONDOWN, 0, false, { "MOUSE_RIGHT", "JOY_B" } },
		{ "LEFT", custom, 0, true, { "LEFT", "JOY_LEFT" } },
		{ "RIGHT", custom, 1, true, { "RIGHT", "JOY_RIGHT" } },
		{ "UP", custom, 2, true, { "UP", "JOY_UP" } },
		{ "DOWN", custom, 3, true, { "DOWN", "JOY_DOWN" } },
		{ "SPEEDUP", custom, 6, true, { "LALT", "RALT" } },
		{ "INVENTORY", custom, 7, false, { "i" } },
		{ "MENU", custom, 8, false, { "ESCAPE", "JOY_Y" } },
		{ "HELP", custom, 9, false, { "F1" } },
		{ "ATTACK", custom, 4, true, { "LCTRL", "RCTRL" } },
		{ "HIGHATTACK", custom, 10, true, {} },
		{ "MEDIUMATTACK", custom, 11, true, {} },
		{ "LOWATTACK", custom, 12, true, {} },
		{ "EVADE", custom, 5, true, { "RSHIFT" } },
		{ "DUCK", custom, 13, true, {} },
		{ "JUMP", custom, 14, true, {} },
	};
	const Common::Keymap::ActionArray &actions = gameplay->getActions();
	// Must stop the test on a mismatch, since the loop indexes rows by the action's position.
	ASSERT_EQ(actions.size(), (uint32)ARRAYSIZE(rows));
	for (uint i = 0; i < actions.size(); i++) {
		const Row &row = rows[i];
		EXPECT_STREQ(actions[i]->id, row.id) << i;
		EXPECT_EQ(actions[i]->event.type, row.type) << row.id;
		if (row.type == custom) {
			EXPECT_EQ(actions[i]->event.customType, row.custom) << row.id;
		}
		EXPECT_EQ(actions[i]->shouldTriggerOnKbdRepeats(), row.repeats) << row.id;
		EXPECT_EQ(actions[i]->getDefaultInputMapping(), row.inputs) << row.id;
	}
}

TEST(QuorvaineMeta, CreatesAnEngineForAnyDescription) {
	Testing::TestHost host;
	QuorvaineMetaEngine meta;
	// A copy, so the changes below leave the engine's own description alone.
	ADGameDescription odd = *quorvaineGameDescription();
	odd.gameId = "something-else";
	odd.language = Common::UNK_LANG;
	odd.flags = ADGF_DEMO | ADGF_TESTING;
	// The cast gives both list elements one type; a bare &odd would point to a non-const
	// description and the list's type could not be deduced.
	for (const ADGameDescription *desc : { quorvaineGameDescription(), (const ADGameDescription *)&odd }) {
		Engine *made = nullptr;
		EXPECT_EQ(meta.createInstance(&host.system(), &made, desc).getCode(), Common::kNoError);
		// The engine arrives through a raw out pointer and is owned from here on.
		Common::ScopedPtr<Engine> engine(made);
		ASSERT_TRUE(engine);
		QuorvaineEngine *q = static_cast<QuorvaineEngine *>(engine.get());
		EXPECT_EQ(Quorvaine::g_engine, q);
		// Only the altered description carries ADGF_DEMO, so the first round expects false and the
		// second true.
		EXPECT_EQ(q->isDemo(), desc == &odd);
		EXPECT_STREQ(q->getGameId().c_str(), desc->gameId);
		// Destroyed by hand so that the global pointer can be seen to clear before the next round
		// creates another engine.
		engine.reset();
		EXPECT_FALSE(Quorvaine::g_engine);
	}
}

} // End of anonymous namespace
