// The host's side: save lists and details, removing saves, making the engine, the key maps and
// the options page.

#include <gtest/gtest.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savestate.h"
#include "gui/options-container.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "veltrink/metaengine.h"
#include "veltrink/options_widget.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// Calls the meta engine as the host does and checks its answers against real save files and
// configuration keys. The save tests build files with writeSave(), then list, query or remove
// them; the others create engines, inspect key maps, and load and save the options page.
// Everything is tied together by host().target(), which is both the stem of the save file names
// and the configuration domain, so files and settings must be written under it to be found.
class VeltrinkMeta : public Testing::HostFixture {
protected:
	// Returns void because the ASSERT macros need it; a failed write ends this helper, not the
	// calling test.
	void writeSave(int slot, const SaveFileSpec &spec) {
		const Bytes b = saveFile(spec);
		ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + SaveLoadManager::getSavegameFilename(slot, host().target()),
		                               b.data(), b.size()));
	}
	SaveFileSpec named(const char *description) {
		SaveFileSpec s;
		s.description = description;
		return s;
	}
	VeltrinkMetaEngine meta;
};

TEST_F(VeltrinkMeta, ListsSavesInSlotOrder) {
	// Written out of order on purpose: the ascending order checked below has to come from
	// listSaves().
	writeSave(999, named("last"));
	writeSave(0, named("auto"));
	writeSave(12, named("twelve"));
	SaveFileSpec wrongVersion = named("version one");
	// Slots 5 to 8 each spoil the header in a different way: version, missing thumbnail, magic,
	// and a file three bytes short. All four must stay in the list.
	wrongVersion.version = 1;
	writeSave(5, wrongVersion);
	SaveFileSpec noThumbnail = named("no thumbnail");
	noThumbnail.thumbnail = false;
	writeSave(6, noThumbnail);
	SaveFileSpec wrongMagic = named("foreign");
	wrongMagic.magic = 0x12345678;
	writeSave(7, wrongMagic);
	Bytes cut = saveFile(named("cut"));
	cut.resize(cut.size() - 3);
	ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + host().target() + ".008", cut.data(), cut.size()));
	const Bytes junk = bytesOf("x");
	// The extension is not a slot number, so this file must not appear among the seven entries.
	ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + host().target() + ".abc", junk.data(), junk.size()));

	// A file whose header does not read keeps its slot, listed by its name.
	const SaveStateList list = meta.listSaves(host().target().c_str());
	const int slots[] = { 0, 5, 6, 7, 8, 12, 999 };
	// Stops the test on a wrong count, since the loop indexes the list by the expected slots.
	ASSERT_EQ(ARRAYSIZE(slots), list.size());
	for (uint i = 0; i < ARRAYSIZE(slots); i++) {
		EXPECT_EQ(slots[i], list[i].getSaveSlot());
		if (slots[i] >= 5 && slots[i] <= 8) {
			EXPECT_EQ(SaveLoadManager::getSavegameFilename(slots[i], host().target()) + " cannot be read",
			          list[i].getDescription().encode());
		}
	}
	// Index 5 is slot 12, the first readable save after the four spoiled ones.
	EXPECT_EQ("twelve", list[5].getDescription().encode());
	EXPECT_EQ(999, meta.getMaximumSaveSlot());
	EXPECT_EQ(0, meta.getAutosaveSlot());
}

TEST_F(VeltrinkMeta, SlotDetails) {
	SaveFileSpec s = named("in the lab");
	s.playTime = 3725; // 1 h 2 min 5 s
	writeSave(3, s);
	writeSave(0, named("auto"));

	SaveStateDescriptor d = meta.querySaveMetaInfos(host().target().c_str(), 3);
	EXPECT_EQ(3, d.getSaveSlot());
	EXPECT_EQ("in the lab", d.getDescription().encode());
	// Date values 5, 14, 3, 2 and 124: minutes, hours, day, month from 0, years since 1900.
	EXPECT_EQ("2024-03-03", d.getSaveDate().encode());
	EXPECT_EQ("14:05", d.getSaveTime().encode());
	EXPECT_EQ(3725000u, d.getPlayTimeMSecs());
	// Fifty days do not fit the host's milliseconds: the list shows the most they hold.
	SaveFileSpec longGame = named("long");
	// 50 * 86400 = 4320000 seconds, or 4320000000 ms, which is above the 32-bit limit of
	// 4294967295 and so must be clamped, not wrapped.
	longGame.playTime = 50 * 86400;
	writeSave(4, longGame);
	EXPECT_EQ(0xFFFFFFFFu, meta.querySaveMetaInfos(host().target().c_str(), 4).getPlayTimeMSecs());
	EXPECT_TRUE((bool)d.getThumbnail());
	EXPECT_FALSE(d.getWriteProtectedFlag());

	// The autosave slot is write protected, unlike slot 3 above.
	EXPECT_TRUE(meta.querySaveMetaInfos(host().target().c_str(), 0).getWriteProtectedFlag());
	// Slot 1 has no file: the descriptor still carries the slot number, but no description or
	// thumbnail.
	const SaveStateDescriptor none = meta.querySaveMetaInfos(host().target().c_str(), 0 + 1);
	EXPECT_EQ(1, none.getSaveSlot());
	EXPECT_TRUE(none.getDescription().empty());
	EXPECT_FALSE((bool)none.getThumbnail());
}

// However large a file is, the list and a slot's details read only the start that holds its
// header: a save followed by much more, and a header whose description length is the file's.
TEST_F(VeltrinkMeta, LargeFilesAreDescribedFromTheirStart) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	// Six times the 8 MiB allowed below, so reading even one of the files whole would break the
	// limit.
	const uint32 kLarge = 48 * 1024 * 1024;
	SaveFileSpec large = named("large");
	large.body = Bytes(kLarge, 0x5A);
	writeSave(1, large);
	// The description is written empty and its length patched afterwards. The file really has that
	// many bytes behind the length field, so the claim cannot be refused merely for running past
	// the end of the file.
	large = named("");
	large.body = Bytes(kLarge, 'a');
	Bytes longName = saveFile(large);
	large.body.clear();
	// The description's length, after the magic, the version, the platform and the language.
	WRITE_BE_UINT32(longName.data() + 16, kLarge);
	ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + SaveLoadManager::getSavegameFilename(2, host().target()),
	                               longName.data(), longName.size()));
	longName.clear();

	SaveStateList list;
	size_t peak;
	peak = Testing::heapPeakOf([&] { list = meta.listSaves(host().target().c_str()); });
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ("large", list[0].getDescription().encode());
	EXPECT_EQ(SaveLoadManager::getSavegameFilename(2, host().target()) + " cannot be read", list[1].getDescription().encode());
	EXPECT_LT(peak, 8u * 1024 * 1024);
	// The two calls report an unreadable header differently: the list gives slot 2 a "cannot be
	// read" text, while the details leave its description empty.
	const struct {
		int slot;
		const char *description;
	} details[] = { { 1, "large" }, { 2, "" } };
	for (const auto &d : details) {
		SCOPED_TRACE(d.slot);
		SaveStateDescriptor info;
		peak = Testing::heapPeakOf([&] { info = meta.querySaveMetaInfos(host().target().c_str(), d.slot); });
		EXPECT_EQ(d.description, info.getDescription().encode());
		EXPECT_EQ(d.slot == 1, (bool)info.getThumbnail());
		EXPECT_LT(peak, 8u * 1024 * 1024);
	}
}

TEST_F(VeltrinkMeta, RemovingASaveTellsTheRealResult) {
	writeSave(4, named("four"));
	EXPECT_TRUE(meta.removeSaveState(host().target().c_str(), 4));
	EXPECT_FALSE(g_system->getSavefileManager()->exists(host().target() + ".004"));
	// The file is already gone, so a second removal must report failure; slot 1000 is one past the
	// maximum of 999.
	EXPECT_FALSE(meta.removeSaveState(host().target().c_str(), 4));
	EXPECT_FALSE(meta.removeSaveState(host().target().c_str(), 1000));
}

TEST_F(VeltrinkMeta, CreatesTheEngineWithItsTranslationLanguage) {
	// code is the expected error code, 0 for success. translation is compared only when an engine
	// was made, and -1 stands for no translation.
	struct Case {
		const char *language; // the configured language, null for none
		uint32 gameFlags;
		int code;
		int translation;
	};
	// The last two rows lie on either side of a limit: flags of 0x00FFFFFF still give an engine,
	// and one more, 0x01000000, is refused.
	const Case cases[] = {
		{ nullptr, 0, 0, -1 },
		{ "en", 0, 0, -1 },  // the game's own language: no translation
		{ "de", 0, 0, Common::DE_DEU },
		{ nullptr, 0x01000000, 2, 0 }, // not supported: no engine
		{ nullptr, 0x00FFFFFF, 0, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameFlags);
		// The setting outlasts a row, so rows without a language remove the key. Otherwise "de"
		// would still be set in the last row, which expects -1.
		if (c.language)
			ConfMan.set("language", c.language, host().target());
		else
			ConfMan.removeKey("language", host().target());
		// A copy, so that changing the flags leaves the shared description as it was for the next
		// row.
		VeltrinkGameDescription desc = *veltrinkGameDescription();
		desc.game.gameFlags = c.gameFlags;
		Engine *made = nullptr;
		EXPECT_EQ(c.code, (int)meta.createInstance(&host().system(), &made, &desc).getCode());
		// Takes ownership before any check, so the engine is freed when the row continues early or
		// an assertion ends the test.
		Common::ScopedPtr<Engine> engine(made);
		if (c.code != 0) {
			EXPECT_FALSE(engine);
			continue;
		}
		VeltrinkEngine *e = dynamic_cast<VeltrinkEngine *>(engine.get());
		ASSERT_TRUE(e);
		// The translation is kept apart from the game's own language, which stays EN_ANY below
		// even in the "de" row.
		EXPECT_EQ(c.translation, e->gameDescription().translationLanguage);
		EXPECT_EQ(Common::kPlatformConsoleCD, e->gameDescription().platform);
		EXPECT_EQ(Common::EN_ANY, e->gameDescription().language);
	}
	// Feature values 0 to 7 are supported; 8 and 9 are not.
	for (int f = 0; f < 10; f++)
		EXPECT_EQ(f <= 7, meta.hasFeature((MetaEngineFeature)f)) << f;
	// The list exists but is empty: its first entry already has the null flag.
	ASSERT_NE(nullptr, meta.getAdvancedExtraGuiOptions());
	EXPECT_EQ(nullptr, meta.getAdvancedExtraGuiOptions()[0].guioFlag);
}

TEST_F(VeltrinkMeta, KeyMaps) {
	const Common::KeymapArray maps = meta.initKeymaps(host().target().c_str());
	// initKeymaps() hands over raw pointers. They are wrapped before the first ASSERT, so an early
	// exit still frees them.
	Common::Array<Common::ScopedPtr<Common::Keymap>> owned;
	for (Common::Keymap *map : maps)
		owned.push_back(Common::ScopedPtr<Common::Keymap>(map));
	ASSERT_EQ(2u, maps.size());
	EXPECT_EQ("zvlightgun", maps[0]->getId());
	EXPECT_EQ("Veltrink - Lightgun", maps[0]->getDescription().encode());
	EXPECT_EQ("zvcontroller", maps[1]->getId());
	EXPECT_EQ(Common::Keymap::kKeymapTypeGame, maps[1]->getType());

	const Common::Keymap::ActionArray &gun = maps[0]->getActions();
	ASSERT_EQ(2u, gun.size());
	EXPECT_STREQ(Common::kStandardActionLeftClick, gun[0]->id);
	EXPECT_EQ(Common::EVENT_LBUTTONDOWN, gun[0]->event.type);
	EXPECT_EQ(Common::EVENT_RBUTTONDOWN, gun[1]->event.type);
	EXPECT_EQ("JOY_RIGHT_SHOULDER", gun[1]->getDefaultInputMapping()[1]);

	// key is expected in both keycode and ascii, even for values above 255 such as 273 for up. The
	// diagonals have no joystick input, yet still carry a second, empty mapping.
	const struct {
		const char *id;
		int key;
		const char *input1, *input2;
	} controller[] = {
		{ "CTRL_A", 97, "a", "JOY_A" }, { "CTRL_B", 98, "b", "JOY_B" }, { "CTRL_C", 99, "c", "JOY_X" },
		{ "CTRL_START", 32, "SPACE", "JOY_START" }, { "CTRL_UP", 273, "UP", "JOY_UP" },
		{ "CTRL_DOWN", 274, "DOWN", "JOY_DOWN" }, { "CTRL_LEFT", 276, "LEFT", "JOY_LEFT" },
		{ "CTRL_RIGHT", 275, "RIGHT", "JOY_RIGHT" }, { "CTRL_UP_LEFT", 263, "UP_LEFT", "" },
		{ "CTRL_UP_RIGHT", 265, "UP_RIGHT", "" }, { "CTRL_DOWN_LEFT", 257, "DOWN_LEFT", "" },
		{ "CTRL_DOWN_RIGHT", 259, "DOWN_RIGHT", "" },
	};
	const Common::Keymap::ActionArray &pad = maps[1]->getActions();
	// Must hold before the loop, which indexes controller by the size of pad.
	ASSERT_EQ(ARRAYSIZE(controller), (int)pad.size());
	for (uint i = 0; i < pad.size(); i++) {
		SCOPED_TRACE(controller[i].id);
		EXPECT_STREQ(controller[i].id, pad[i]->id);
		EXPECT_EQ(Common::EVENT_KEYDOWN, pad[i]->event.type);
		EXPECT_EQ(controller[i].key, (int)pad[i]->event.kbd.keycode);
		EXPECT_EQ(controller[i].key, (int)pad[i]->event.kbd.ascii);
		EXPECT_EQ(0, pad[i]->event.kbd.flags);
		ASSERT_EQ(2u, pad[i]->getDefaultInputMapping().size());
		EXPECT_EQ(controller[i].input1, pad[i]->getDefaultInputMapping()[0]);
		EXPECT_EQ(controller[i].input2, pad[i]->getDefaultInputMapping()[1]);
	}
}

class VeltrinkOptions : public VeltrinkMeta {
protected:
	// The platform key has to be set first, because it decides which page is built. The caller
	// owns the result.
	GUI::OptionsContainerWidget *page() {
		ConfMan.set("platform", "consolecd", host().target());
		return meta.buildEngineOptionsWidget(nullptr, "gameOptions", host().target());
	}
	// Looks a control up by its full dotted name; gives null if it is missing or of another type.
	template<class W>
	W *widget(GUI::Widget &p, const char *name) {
		return dynamic_cast<W *>(p.findWidget(Common::String("VeltrinkOptionsWidget.") + name));
	}
};

TEST_F(VeltrinkOptions, LoadSaveAndLayout) {
	Common::ScopedPtr<GUI::OptionsContainerWidget> p(page());
	ASSERT_TRUE(dynamic_cast<VeltrinkOptionsWidget *>(p.get()));
	GUI::PopUpWidget *popup = widget<GUI::PopUpWidget>(*p, "ButtonRemapPopup");
	GUI::CheckboxWidget *gun = widget<GUI::CheckboxWidget>(*p, "EnableLightgunBox");
	GUI::CheckboxWidget *mono = widget<GUI::CheckboxWidget>(*p, "MonoSoundBox");
	GUI::CheckboxWidget *mouse = widget<GUI::CheckboxWidget>(*p, "MouseControlBox");
	ASSERT_TRUE(popup && gun && mono && mouse);

	// Nothing set: entry 0 and three cleared boxes; saving writes all four keys.
	gun->setState(true);
	// The light gun box was ticked by hand, so finding it cleared shows that load() sets the
	// default instead of leaving the box alone.
	p->load();
	EXPECT_EQ(0u, popup->getSelectedTag());
	EXPECT_FALSE(gun->getState());
	EXPECT_FALSE(mono->getState());
	EXPECT_FALSE(mouse->getState());
	EXPECT_TRUE(p->save());
	EXPECT_EQ(0, ConfMan.getInt("controller_conf", host().target()));
	EXPECT_TRUE(ConfMan.hasKey("lightgun_usage", host().target()));
	EXPECT_TRUE(ConfMan.hasKey("disable_stereo", host().target()));
	EXPECT_TRUE(ConfMan.hasKey("mouse_control", host().target()));

	// These values go straight into the configuration, so the page shows them only after another
	// load().
	ConfMan.setInt("controller_conf", 5, host().target());
	ConfMan.setBool("disable_stereo", true, host().target());
	p->load();
	EXPECT_EQ(5u, popup->getSelectedTag());
	EXPECT_TRUE(mono->getState());
	EXPECT_FALSE(gun->getState());
	mouse->setState(true);
	popup->setSelectedTag(2);
	// Mono sound was not touched since load(), so its true must survive the save along with the
	// two changed controls.
	p->save();
	EXPECT_EQ(2, ConfMan.getInt("controller_conf", host().target()));
	EXPECT_TRUE(ConfMan.getBool("mouse_control", host().target()));
	EXPECT_TRUE(ConfMan.getBool("disable_stereo", host().target()));

	GUI::ThemeEval layouts;
	p->defineLayout(layouts, "GameOptions_Engine", "GlobalOptions");
	EXPECT_TRUE(layouts.isWellFormed());
	const Common::String dump = layouts.dump("GameOptions_Engine");
	// The pop-up row, then mono sound, light gun and mouse control.
	const char *order[] = { "ButtonRemapLabel", "ButtonRemapPopup", "MonoSoundBox", "EnableLightgunBox",
	                        "MouseControlBox" };
	// Each search starts at the previous match, so a name that is missing or comes too early gives
	// null. This checks the order as well as the presence.
	const char *at = dump.c_str();
	for (const char *name : order) {
		const char *found = strstr(at, name);
		ASSERT_NE(nullptr, found) << name << "\n" << dump.c_str();
		at = found;
	}
	// A horizontal layout is what puts the pop-up beside its label.
	EXPECT_NE(nullptr, strstr(dump.c_str(), "layout horizontal"));
}

TEST_F(VeltrinkOptions, OtherPlatformsGetTheHostPage) {
	// Only the platform differs from page(), so the different page type comes from that key.
	ConfMan.set("platform", "pc", host().target());
	Common::ScopedPtr<GUI::OptionsContainerWidget> p(
		meta.buildEngineOptionsWidget(nullptr, "gameOptions", host().target()));
	EXPECT_FALSE(dynamic_cast<VeltrinkOptionsWidget *>(p.get()));
}

} // End of anonymous namespace
