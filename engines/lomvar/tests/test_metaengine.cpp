/*
 * Checks the meta engine from outside: what it reports about itself, the keymap it hands out and
 * the engines it creates. The keymap is compared row by row with a table written out here, so
 * order, ids, event numbers and default inputs are all fixed by the test. Engine creation runs
 * through a test host for descriptions 0 and 1, then once directly with a description marked
 * unsupported.
 */
#include <gtest/gtest.h>

#include "common/action.h"
#include "common/keymap.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "lomvar/detection.h"
#include "lomvar/lomvar.h"
#include "lomvar/metaengine.h"

using namespace Lomvar;

// For kSupportsLoadingDuringStartup hasFeature() must be true whatever checkExtendedSaves() says;
// for the other values from 0 to 9 the two must agree.
TEST(LomvarMetaEngine, NameAndSaveSlots) {
	LomvarMetaEngine meta;
	EXPECT_STREQ("lomvar", meta.getName());
	// Slots 0 to 8: nine in all.
	EXPECT_EQ(8, meta.getMaximumSaveSlot());
	// The extended saves' features, and the start from the launcher's save slot, which the engine
	// loads at start.
	for (int f = 0; f < 10; f++)
		EXPECT_EQ(meta.checkExtendedSaves((MetaEngineFeature)f) || f == kSupportsLoadingDuringStartup,
		          meta.hasFeature((MetaEngineFeature)f))
		    << f;
}

TEST(LomvarMetaEngine, KeyMapActionsInOrder) {
	LomvarMetaEngine meta;
	const Common::KeymapArray maps = meta.initKeymaps("testgame");
	// The array holds raw pointers, so ownership moves here before the first ASSERT, which would
	// otherwise leave the test early and leak the keymaps.
	Common::Array<Common::ScopedPtr<Common::Keymap>> owned;
	for (Common::Keymap *map : maps)
		owned.push_back(Common::ScopedPtr<Common::Keymap>(map));
	ASSERT_EQ(1u, maps.size());
	EXPECT_EQ(Common::Keymap::kKeymapTypeGame, maps[0]->getType());
	EXPECT_EQ(Common::String("qex-default"), maps[0]->getId());
	// Rows stand in keymap order, which is not event order: MOVE_CHOICE is fourth but carries
	// event 11, and CHOICE1 after it carries 3.
	struct Row {
		const char *id;
		int event;
		const char *label;
		Common::Array<Common::String> inputs;
	} rows[] = {
		{ "INTERACT", 0, "Interact", { "MOUSE_LEFT", "JOY_A" } },
		{ "ESCAPE", 1, "Escape", { "ESCAPE", "MOUSE_RIGHT", "JOY_B" } },
		{ "SKIP", 2, "Skip / Advance", { "SPACE", "JOY_X" } },
		{ "MOVE_CHOICE", 11, "Move", { "9", "KP9" } },
		{ "CHOICE1", 3, "Choice 1", { "1", "KP1" } },
		{ "CHOICE2", 4, "Choice 2", { "2", "KP2" } },
		{ "CHOICE3", 5, "Choice 3", { "3", "KP3" } },
		{ "CHOICE4", 6, "Choice 4", { "4", "KP4" } },
		{ "CHOICE5", 7, "Choice 5", { "5", "KP5" } },
		{ "CHOICE6", 8, "Choice 6", { "6", "KP6" } },
		{ "CHOICE7", 9, "Choice 7", { "7", "KP7" } },
		{ "CHOICE8", 10, "Choice 8", { "8", "KP8" } },
	};
	const Common::Keymap::ActionArray &actions = maps[0]->getActions();
	// Must stop the test on a mismatch, as the loop indexes actions by row.
	ASSERT_EQ(ARRAYSIZE(rows), actions.size());
	for (uint i = 0; i < ARRAYSIZE(rows); i++) {
		SCOPED_TRACE(rows[i].id);
		EXPECT_STREQ(rows[i].id, actions[i]->id);
		EXPECT_EQ(Common::U32String(rows[i].label), actions[i]->description);
		// The actions share one event type; customType alone tells them apart.
		EXPECT_EQ(Common::EVENT_CUSTOM_ENGINE_ACTION_START, actions[i]->event.type);
		EXPECT_EQ(rows[i].event, (int)actions[i]->event.customType);
		EXPECT_EQ(rows[i].inputs, actions[i]->getDefaultInputMapping());
	}
}

TEST(LomvarMetaEngine, CreatesTheEngineUnlessUnsupported) {
	Testing::TestHost host;
	LomvarMetaEngine meta;
	for (uint edition = 0; edition < 2; edition++) {
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &lomvarGameDescription(edition)->desc));
		ASSERT_TRUE(engine);
		QEXEngine *qex = static_cast<QEXEngine *>(engine.get());
		EXPECT_EQ(lomvarGameDescription(edition), qex->getGameDescription());
		EXPECT_EQ(edition == 0 ? Common::JA_JPN : Common::KO_KOR, qex->getGameDescription()->desc.language);
		// A fresh engine: disc 1, no caption pending, the Japanese code page until the tables load.
		EXPECT_EQ(1, qex->activeMediaDisc);
		EXPECT_EQ(99999, qex->nextCaptionFrame);
		EXPECT_EQ(0xffffu, qex->systemWaveVolume);
		EXPECT_EQ((uint32)Common::kWindows932, qex->programCodePage);
	}

	// Changes a copy, so the shared description stays supported.
	LomvarGameDescription refused = *lomvarGameDescription(0);
	refused.unsupported = 1;
	Engine *engine = nullptr;
	EXPECT_EQ(Common::kUnsupportedGameidError, meta.createInstance(&host.system(), &engine, &refused).getCode());
	// A refused creation must leave the pointer null, so there is nothing to delete.
	EXPECT_EQ(nullptr, engine);
}
