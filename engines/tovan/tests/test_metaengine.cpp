/*
 * Checks the engine's outer surface: that the built plugin loads and names itself, which key map
 * and defaults it offers, which engine object it creates, how it lists saves and which files
 * identify an edition. The tests that need a running environment build a Testing::TestHost first,
 * because settings, save files and game files are reached through it. The two save writers put
 * files in place through the global save file manager, so they must run while such a host is
 * alive, and listSaves then reads them back.
 */
#include <gtest/gtest.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/plugin.h"
#include "engines/savestate.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/metaengine.h"
#include "tovan/tovan.h"

#include <dlfcn.h>
#include <stdlib.h>

using namespace Tovan;

namespace {

using Testing::pluginDir;

TEST(TovanPlugin, LoadsAndAnswersWithItsName) {
	const Common::String path = pluginDir() + "/tovan.so";
	Common::String message;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(path, &message));
	ASSERT_TRUE(plugin) << message.c_str();
	ASSERT_TRUE(plugin->getMetaEngine());
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "tovan");
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "tovan");
	plugin.reset();

	// The library is opened a second time by hand so that its symbol table can be queried. The
	// string looked up is the mangled form of Tovan::g_engine, and a null result means the library
	// does not export it.
	void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_TRUE(handle) << dlerror();
	EXPECT_FALSE(dlsym(handle, "_ZN5Tovan8g_engineE")); // engine code stays private
	dlclose(handle);
}

TEST(TovanMeta, KeyMapActions) {
	struct Expected {
		const char *id;
		uint32 event;
		Common::StringArray inputs;
	};
	const Expected expected[] = {
		{ Common::kStandardActionLeftClick, 1, { "JOY_A" } },
		{ Common::kStandardActionRightClick, 2, { "JOY_B" } },
		{ "SKIP", 3, { "ESCAPE", "JOY_X" } },
		{ "INVENTORY", 4, { "i", "JOY_LEFT_SHOULDER" } },
		{ "MENU", 5, { "n", "JOY_RIGHT_SHOULDER" } },
		{ "GAMESPEED", 6, { "C+t" } },
		{ "GMM", 7, { "F5" } },
		{ "HELP", 8, { "F1" } },
	};
	// The ninth action appears only when show_hotspots is set for the target, and the setting has
	// to be in place before initKeymaps runs. The first eight must keep their order in both
	// passes, as they are compared by index.
	for (bool hotspots : { false, true }) {
		Testing::TestHost host;
		ConfMan.setBool("show_hotspots", hotspots, host.target());
		TovanMetaEngine meta;
		// The meta engine hands its key maps to the caller.
		Common::Array<Common::ScopedPtr<Common::Keymap>> maps;
		for (Common::Keymap *m : meta.initKeymaps(host.target().c_str()))
			maps.push_back(Common::ScopedPtr<Common::Keymap>(m));
		ASSERT_EQ(maps.size(), 1u);
		Common::Keymap *map = maps[0].get();
		EXPECT_EQ(map->getId(), "tovan");
		EXPECT_EQ(map->getType(), Common::Keymap::kKeymapTypeGame);
		const Common::Keymap::ActionArray &actions = map->getActions();
		ASSERT_EQ(actions.size(), hotspots ? 9u : 8u);
		for (uint i = 0; i < 8; i++) {
			const Common::Action *a = actions[i];
			EXPECT_STREQ(a->id, expected[i].id) << i;
			EXPECT_EQ(a->event.type, Common::EVENT_CUSTOM_ENGINE_ACTION_START) << i;
			EXPECT_EQ(a->event.customType, expected[i].event) << i;
			EXPECT_EQ(a->getDefaultInputMapping(), expected[i].inputs) << i;
		}
	}
}

TEST(TovanMeta, DefaultsFeaturesAndTheEngine) {
	Testing::TestHost host;
	TovanMetaEngine meta;
	meta.registerDefaultSettings(host.target());
	EXPECT_FALSE(ConfMan.getBool("original_menus"));
	EXPECT_EQ(ConfMan.getInt("enhancements"), 7);
	EXPECT_EQ(ConfMan.getInt("tovan_game_speed_mode"), 0);
	EXPECT_TRUE(meta.hasFeature(kSupportsListSaves));
	EXPECT_TRUE(meta.hasFeature(kSupportsLoadingDuringStartup));
	EXPECT_FALSE(meta.hasFeature(kSimpleSavesNames));

	Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
	ASSERT_TRUE(engine);
	TovanEngine *tovan = dynamic_cast<TovanEngine *>(engine.get());
	ASSERT_TRUE(tovan);
	EXPECT_EQ(Tovan::g_engine, tovan);
	// The cast matters: Events is a base of TovanEngine, and a base part can lie at another
	// address than the whole object, so the pointers are compared as Events pointers.
	EXPECT_EQ(Tovan::g_events, static_cast<Events *>(tovan));
	// The engine enables the first-generation 320x200 layout before any data is read.
	EXPECT_EQ(tovan->getDataVersion(), 0);
	EXPECT_EQ(tovan->screenWidth(), 320);
	EXPECT_EQ(tovan->_hotspotOverrides.size(), 33u);
}

// Writes a save in the host's own format: a four-byte zero as the game data, then the extended
// save block that carries the description. Slot 4 would become testgame.004.
void writeHostSave(int slot, const char *desc) {
	Common::SaveFileManager *sfm = g_system->getSavefileManager();
	const Common::ScopedPtr<Common::OutSaveFile> out(sfm->openForSaving(Common::String::format("testgame.%03d", slot), false));
	ASSERT_TRUE(out);
	out->writeUint32LE(0);
	MetaEngine::appendExtendedSave(out.get(), 0, desc, false);
	out->finalize();
}

// Writes a save in the game's own format: 12 magic bytes, a length byte, then the name without a
// terminator. The magic must hold at least 12 characters. A lengthByte of 0 or more replaces the
// true length, so a header can claim more than follows.
void writeOwnSave(const char *name, const char *magic, const Common::String &saveName, int lengthByte = -1) {
	Common::SaveFileManager *sfm = g_system->getSavefileManager();
	const Common::ScopedPtr<Common::OutSaveFile> out(sfm->openForSaving(name, false));
	ASSERT_TRUE(out);
	out->write(magic, 12);
	out->writeByte(lengthByte >= 0 ? (byte)lengthByte : (byte)saveName.size());
	out->write(saveName.c_str(), saveName.size());
	out->finalize();
}

TEST(TovanMeta, ListSavesAddsTheGamesOwnSaveFiles) {
	Testing::TestHost host;
	for (int slot : { 0, 1, 2, 104 })
		writeHostSave(slot, "host");
	writeOwnSave("SAVEGAME.0", "KJRPVRPL0100", "Anfang");
	writeOwnSave("SAVEGAME.3", "KJRPVRPL0100", "Turm");
	writeOwnSave("SAVEGAME.4", "KJRPVRPL0100", "doppelt");         // slot 104 is taken
	writeOwnSave("savegame.5", "KJRPVRPL0100", "klein");           // lower-case name only
	writeOwnSave("SAVEGAME.6", "KJRPVRPL0101", "fremd");           // another magic
	// The name has 30 characters but the header claims 40; the listing is expected to keep the
	// first 20, "ein sehr langer Spie".
	writeOwnSave("SAVEGAME.7", "KJRPVRPL0100", "ein sehr langer Spielstandname", 40);

	TovanMetaEngine meta;
	const SaveStateList list = meta.listSaves(host.target().c_str());
	struct Expected {
		int slot;
		const char *desc; // null: the host's own
	};
	// Host saves come first, then the game's own at 100 plus the file's number, so SAVEGAME.3 is
	// slot 103. Number 4 yields to the host's 104, and number 6 is left out for its magic.
	const Expected expected[] = { { 0, nullptr }, { 1, nullptr }, { 2, nullptr }, { 104, nullptr },
	                              { 100, "[DOS] Anfang" }, { 103, "[DOS] Turm" }, { 105, "[DOS] klein" },
	                              { 107, "[DOS] ein sehr langer Spie" } };
	ASSERT_EQ(list.size(), sizeof(expected) / sizeof(expected[0]));
	for (uint i = 0; i < list.size(); i++) {
		EXPECT_EQ(list[i].getSaveSlot(), expected[i].slot) << i;
		if (expected[i].desc) {
			EXPECT_EQ(list[i].getDescription(), Common::U32String(expected[i].desc)) << i;
		}
	}
}

TEST(TovanDetection, ThePcFileOrThePlanarDiskDirectoryIdentifiesTheEdition) {
	struct Case {
		const char *file;
		Common::Platform platform;
	};
	const Case cases[] = { { "RESOURCE.TQZ", Common::kPlatformDOS }, { "Mdir", Common::kPlatformAmiga } };
	for (const Case &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile(c.file, "x"));
		TovanMetaEngineDetection detection;
		const DetectedGames found = detection.detectGames(host.gameDir());
		// An empty result has to stop the test here, since the loop below would pass without
		// checking anything.
		ASSERT_FALSE(found.empty()) << c.file;
		for (const DetectedGame &g : found) {
			EXPECT_EQ(g.gameId, "tovan") << c.file;
			EXPECT_EQ(g.platform, c.platform) << c.file;
		}
	}
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("OTHER.DAT", "x"));
	EXPECT_TRUE(TovanMetaEngineDetection().detectGames(host.gameDir()).empty());
}

} // End of anonymous namespace
