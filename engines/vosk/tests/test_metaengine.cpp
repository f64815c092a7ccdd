/*
 * Checks what the host asks of the engine before and around a game: the plugin's name, key maps,
 * options, save slots and features. The plugin is loaded from its built library once, while the
 * other tests create the meta engine or an engine object directly. The last test also fixes the
 * state of an engine that has not been run.
 */
#include <gtest/gtest.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/ptr.h"
#include "engines/plugin.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "vosk/metaengine.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;

namespace {

TEST(VoskPlugin, LoadsAndAnswersWithItsName) {
	Common::String message;
	// On failure the loader's message is printed by the assertion below, which also stops the test
	// before the null pointer is used.
	Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/vosk.so", &message));
	ASSERT_TRUE(plugin) << message.c_str();
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "vosk");
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "vosk");
}

TEST(VoskMeta, KeyMaps) {
	struct Case {
		const char *language; // null: no "language" key
		const char *yes;
	};
	// Only Spanish changes the key for yes, to s. Other languages, and a missing setting, keep y,
	// and the key for no is n throughout.
	const Case cases[] = { { nullptr, "y" }, { "en", "y" }, { "fr", "y" }, { "es", "s" } };
	for (const Case &c : cases) {
		// A host of its own for each case, as the first case needs a target with no language set.
		Testing::TestHost host;
		if (c.language)
			ConfMan.set("language", c.language, host.target());
		VoskMetaEngine meta;
		// The meta engine hands its key maps to the caller.
		Common::Array<Common::ScopedPtr<Common::Keymap>> maps;
		for (Common::Keymap *m : meta.initKeymaps(host.target().c_str()))
			maps.push_back(Common::ScopedPtr<Common::Keymap>(m));
		// The sizes are asserted before the maps and actions are indexed, here and below.
		ASSERT_EQ(maps.size(), 2u);
		EXPECT_EQ(maps[0]->getId(), "vosk-default");
		EXPECT_EQ(maps[1]->getId(), "vosk-keys");
		EXPECT_EQ(maps[1]->getType(), Common::Keymap::kKeymapTypeGame);

		const Common::Keymap::ActionArray &defaults = maps[0]->getActions();
		ASSERT_EQ(defaults.size(), 3u);
		EXPECT_STREQ(defaults[0]->id, Common::kStandardActionLeftClick);
		EXPECT_EQ(defaults[0]->event.type, Common::EVENT_LBUTTONDOWN);
		EXPECT_EQ(defaults[1]->event.type, Common::EVENT_RBUTTONDOWN);
		EXPECT_STREQ(defaults[2]->id, Common::kStandardActionOpenMainMenu);
		EXPECT_EQ(defaults[2]->event.kbd.keycode, Common::KEYCODE_F5);
		EXPECT_EQ(defaults[2]->getDefaultInputMapping(), Common::StringArray({ "F5", "JOY_LEFT_SHOULDER" }));
		EXPECT_FALSE(defaults[0]->shouldTriggerOnKbdRepeats());
		EXPECT_TRUE(defaults[2]->shouldTriggerOnKbdRepeats());

		const Common::Keymap::ActionArray &keys = maps[1]->getActions();
		ASSERT_EQ(keys.size(), 16u);
		for (uint i = 0; i < keys.size(); i++) {
			EXPECT_EQ(keys[i]->event.type, Common::EVENT_CUSTOM_ENGINE_ACTION_START) << i;
			// Action numbers start at 1 and follow the order of the list, so keys[4] is action 5.
			// An action inserted in the middle would shift the numbers after it.
			EXPECT_EQ(keys[i]->event.customType, i + 1) << i;
			// Holding a key repeats its action, except for fast mode, which answers a held key
			// once.
			EXPECT_EQ(keys[i]->shouldTriggerOnKbdRepeats(), i + 1 != kVoskActionFastMode) << i;
		}
		EXPECT_EQ(keys[4]->getDefaultInputMapping(), Common::StringArray({ "C+f" }));
		EXPECT_EQ(keys[6]->getDefaultInputMapping(), Common::StringArray({ "UP", "KP8", "JOY_UP" }));
		EXPECT_EQ(keys[14]->getDefaultInputMapping(), Common::StringArray({ c.yes })) << (c.language ? c.language : "none");
		EXPECT_EQ(keys[15]->getDefaultInputMapping(), Common::StringArray({ "n" }));
	}
}

TEST(VoskMeta, OptionFeaturesAndSlots) {
	VoskMetaEngine meta;
	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	EXPECT_STREQ(options[0].option.configOption, "original_menus");
	EXPECT_FALSE(options[0].option.defaultState);
	// The list has one option; the entry after it, with a null flag, marks the end.
	EXPECT_EQ(options[1].guioFlag, nullptr);
	EXPECT_TRUE(meta.hasFeature(kSupportsLoadingDuringStartup));
	EXPECT_TRUE(meta.hasFeature(kSavesUseExtendedFormat));
	EXPECT_FALSE(meta.hasFeature(kSimpleSavesNames));
	EXPECT_EQ(meta.getMaximumSaveSlot(), 99);
	// The autosave takes slot 0 of the range that ends at 99.
	EXPECT_EQ(meta.getAutosaveSlot(), 0);
}

TEST(VoskEngineObject, EditionsAndQueries) {
	struct Case {
		int version;
		uint32 features;
		bool cd, fullFloppy;
	};
	// The two answers are not opposites: version 3 without AdLib counts as both, and the same
	// version with AdLib only as a floppy edition.
	const Case cases[] = {
		{ 3, 0, true, true }, { 3, kFeatureAdLib, false, true }, { 2, kFeatureAdLib, false, true },
		{ 4, kFeatureSpeech, true, false }, { 1, 0, true, false },
	};
	for (const Case &c : cases) {
		VoskRig rig(VoskFixture::description(c.version, c.features), VoskFixture());
		FixtureEngine &e = rig.engine();
		EXPECT_EQ(e.isCDVersion(), c.cd) << c.version;
		EXPECT_EQ(e.isFullFloppyVersion(), c.fullFloppy) << c.version;
	}

	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), VoskFixture());
	FixtureEngine &e = rig.engine();
	// A new engine stands at the first page of the opening. The part is the code divided by ten
	// and rounded down, so 900 gives 90 and 255 gives 25.
	EXPECT_EQ(e._currentPart, 900);
	EXPECT_EQ(e.getPart(), 90);
	e._currentPart = 255;
	EXPECT_EQ(e.getPart(), 25);
	for (int i = 0; i < 50; i++) {
		// The limit is itself a possible result, so a limit of 0 leaves 0 as the only answer.
		EXPECT_EQ(e.getRandomNumber(0), 0);
		const int n = e.getRandomNumber(99);
		EXPECT_TRUE(n >= 0 && n <= 99) << n;
	}
	// From here on, the values an engine holds before run() is called.
	EXPECT_EQ(e._pendingAction.verb, 1);
	EXPECT_EQ(e._hoverVerb, -1);
	EXPECT_EQ(e._actionCode, 0);
	EXPECT_EQ(e._pendingAction.firstObject, 0);
	EXPECT_EQ(e._pendingAction.secondObject, 0);
	EXPECT_EQ(e._dialogueTextColors[0], 240);
	EXPECT_EQ(e._inventoryImages[2], 40);
	EXPECT_TRUE(e.hasFeature(kSupportsLoadingDuringRuntime));
	EXPECT_TRUE(e.hasFeature(kSupportsSavingDuringRuntime));
	EXPECT_TRUE(e.hasFeature(kSupportsReturnToLauncher));
	EXPECT_FALSE(e.hasFeature(kSupportsSubtitleOptions));
}

} // End of anonymous namespace
