// The menu screen on the synthetic world: its pictures and texts from the data files, the main
// buttons, the inventory strip, the sound knobs, the save and load lists (with the host's save
// files, also when they fail) and the credits page; and the menu opened and left in a running game.

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/savefile.h"
#include "engines/engine.h"
#include "gui/dialogs.h"
#include "gui/saveload.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/largest_allocation.h"
#include "fixtures/menu_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/menu.h"
#include "zandori/metaengine.h"
#include "zandori/sound.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Saving fails: no file can be made (a full disk, a folder that cannot be written).
class FullDiskSaves : public Common::DefaultSaveFileManager {
public:
	explicit FullDiskSaves(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {}
	Common::OutSaveFile *openForSaving(const Common::String &name, bool compress) override {
		(void)name;
		(void)compress;
		setError(Common::kWritingFailed, "disk full");
		return nullptr;
	}
};

// Loading fails: every save file is unreadable.
class UnreadableSaves : public Common::DefaultSaveFileManager {
public:
	explicit UnreadableSaves(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {}
	Common::InSaveFile *openForLoading(const Common::String &name) override {
		(void)name;
		setError(Common::kReadingFailed, "unreadable");
		return nullptr;
	}
};

WorldDef menuWorld() {
	WorldDef w = smallWorld();
	for (const char *name : { "11ZZZZZZ.SMP", "56ZZZZZZ.SMP", "CAT_1ZZZ.SMP" })
		w.sounds.push_back(PackEntry{ name, rawSound(20000) });
	return w;
}

struct ZandoriMenu : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	void SetUp() override {
		ASSERT_TRUE(writeWorld(host.gameDir(), menuWorld()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		ConfMan.setBool("original_menus", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		g_gui.clearRecords();
		m().backToMainMenu();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	MenuManager &m() { return *z()._menuManager; }
	SoundManager &sound() { return *z()._soundManager; }
	GameStateData &state() { return *z()._gameState; }
	byte composeAt(int x, int y) { return *(const byte *)m()._compose.getBasePtr(x, y); }
	void setInventory(std::initializer_list<byte> items) {
		state().clearInventory();
		for (byte i : items)
			state().addInventoryItem(i);
	}
	// The slot line i of the list page on screen (after drawSaves), at its middle.
	Common::Point slotLine(int i) {
		m().drawSaves();
		const Common::Rect &r = m()._slotRects[i];
		return Common::Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
	}
	void clickSlot(int i) {
		const Common::Point p = slotLine(i);
		m().checkMouseClick(p.x, p.y);
	}
	void type(const char *text) {
		for (const char *c = text; *c; c++)
			m().handleSaveMenuKey((byte)*c, (byte)*c);
	}
	Common::String described(int slot) {
		for (const SaveStateDescriptor &d : meta.listSaves(host.target().c_str()))
			if (d.getSaveSlot() == slot)
				return d.getDescription().encode();
		return Common::String();
	}
	ByteBuffer slotFile(int slot) {
		ByteBuffer b;
		Common::ScopedPtr<Common::InSaveFile> in(
			host.system().getSavefileManager()->openForLoading(z().getSaveStateName(slot)));
		if (in) {
			b.resize(in->size());
			in->read(b.data(), b.size());
		}
		return b;
	}
};

TEST_F(ZandoriMenu, LoadsItsPicturePaletteButtonsKnobsAndTexts) {
	MenuManager &menu = m();
	// Five pieces, raw, packed, raw, packed, raw, one after the other.
	const int rows[5] = { 50, 120, 180, 230, 350 };
	for (int piece = 0; piece < 5; piece++)
		EXPECT_EQ(menuPictureValue(piece), *(const byte *)menu._background.getBasePtr(300, rows[piece])) << piece;
	EXPECT_EQ(menuPictureValue(0), *(const byte *)menu._background.getBasePtr(255, 102)); // byte 65535
	EXPECT_EQ(menuPictureValue(1), *(const byte *)menu._background.getBasePtr(256, 102)); // byte 65536
	EXPECT_EQ(menuPictureValue(4), *(const byte *)menu._background.getBasePtr(639, 399));
	// 6-bit components made 8-bit.
	for (int i : { 0, 1, 100, 767 })
		EXPECT_EQ((byte)(((i * 7) % 64) * 4), menu._palette[i]) << i;

	const int sizes[9][2] = { { 31, 30 }, { 26, 37 }, { 26, 37 }, { 26, 24 }, { 26, 24 },
		                      { 75, 30 }, { 81, 34 }, { 80, 33 }, { 77, 33 } };
	for (int b = 0; b < kNumMainButtons; b++) {
		SCOPED_TRACE(b);
		const MenuButtonImages &button = menu._buttons[b];
		EXPECT_EQ(sizes[b][0], button.rect.width());
		EXPECT_EQ(sizes[b][1], button.rect.height());
		ASSERT_EQ((uint32)(sizes[b][0] * sizes[b][1]), button.normal.size());
		EXPECT_EQ(menuButtonValue(b, false), button.normal.front());
		EXPECT_EQ(menuButtonValue(b, false), button.normal.back());
		EXPECT_EQ(menuButtonValue(b, true), button.pressed.front());
		EXPECT_EQ(menuButtonValue(b, true), button.pressed.back());
	}
	EXPECT_EQ(Common::Rect(132, 186, 213, 220), menu._buttons[kButtonSave].rect);
	ASSERT_EQ(36u * 28, menu._minusImages[0].size());
	ASSERT_EQ(31u * 28, menu._plusImages[1].size());
	EXPECT_EQ(soundButtonValue(false, false), menu._minusImages[0].back());
	EXPECT_EQ(soundButtonValue(false, true), menu._minusImages[1].back());
	EXPECT_EQ(soundButtonValue(true, false), menu._plusImages[0].front());
	EXPECT_EQ(soundButtonValue(true, true), menu._plusImages[1].back());
	for (int k = 0; k < 3; k++) {
		ASSERT_EQ(4224u, menu._knobImages[k].size());
		EXPECT_EQ(knobValue(k), menu._knobImages[k][32 * 66 + 33]) << k;
	}

	// Raw group 1 gives two groups of one line each; the others move up by one.
	const TextGroups expected = { { "Choose", "an option" }, { "empty slot" }, { "LOAD WHICH" }, { "SAVE WHICH" },
		                          { "  BACK" },             { "Quit? S/N" },  { "Nothing there" } };
	EXPECT_EQ(expected, menu._menuTexts);
	ASSERT_GE(menu._itemTexts.size(), 113u);
	EXPECT_EQ((Common::StringArray{ "Item 3", "is here" }), menu._itemTexts[3]);
	EXPECT_EQ((Common::StringArray{ "Item 112" }), menu._itemTexts[112]);
	EXPECT_EQ(expected[0], menu._currentLines);
	EXPECT_EQ(8, menu._lineHeight);
	const Common::Array<Common::Point> slots = { Common::Point(140, 115), Common::Point(222, 107),
		                                         Common::Point(304, 99), Common::Point(386, 91) };
	EXPECT_EQ(slots, menu._inventorySlots);
}

TEST_F(ZandoriMenu, MissingFilesStopTheGame) {
	struct Case {
		const char *file;
		const char *message;
	};
	const Case cases[] = {
		{ "JUEGO.EXE", "MenuManager::loadMenuTexts(): Couldnt find file JUEGO.EXE" },
		{ "ORMUND.7", "MenuManager::loadMenu(): Could not open ORMUND.7" },
	};
	// The files go while the game runs; a new menu loads from what is left.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		const Common::String path = host.gameDir() + "/" + c.file;
		ASSERT_EQ(0, remove(path.c_str()));
		MenuManager menu(z()._screen.get(), z()._events.get(), z()._resourceManager.get(), &sound());
		EXPECT_TRUE(Testing::expectFatalError([&] { menu.loadMenu(); }, c.message));
	}
}

// ORMUND.7 cut to 5,000 bytes: the menu still opens, black where the file ends, and says so
// once, naming the file and the first of its parts that the file lacks (the palette, read first;
// the picture and the buttons lie past its end as well).
TEST_F(ZandoriMenu, ACutDataFileIsToldWhenTheMenuLoads) {
	const Common::String path = host.gameDir() + "/ORMUND.7";
	ASSERT_EQ(0, truncate(path.c_str(), 5000));
	MenuManager menu(z()._screen.get(), z()._events.get(), z()._resourceManager.get(), &sound());
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	menu.loadMenu();
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("ORMUND.7: ends before the end of the menu palette: 0 of 768 bytes"))
	    << log.messages[0].c_str();
	EXPECT_EQ(0, *(const byte *)menu._background.getBasePtr(320, 200));
}

// The item descriptions or the menu's texts filled with zeros, which give no text: the menu
// says so when it loads them, naming the file and the table.
TEST_F(ZandoriMenu, ATextTableThatHoldsNoTextIsToldWhenTheMenuLoads) {
	const struct {
		uint32 offset, length;
		const char *message;
	} cases[] = {
		{ 291166, 7868, "JUEGO.EXE: holds no text in the item descriptions" },
		{ 299523, 230, "JUEGO.EXE: holds no text in the menu texts" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		ASSERT_TRUE(writeWorld(host.gameDir(), menuWorld()));
		ASSERT_TRUE(overwriteFile(host.gameDir() + "/JUEGO.EXE", c.offset, filled(c.length, 0)));
		MenuManager menu(z()._screen.get(), z()._events.get(), z()._resourceManager.get(), &sound());
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		menu.loadMenuTexts();
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix(c.message)) << log.messages[0].c_str();
	}
}

// The volume buttons and knobs whose pairs are damaged (every count byte 255, no marker) are
// decoded only as far as their pictures take.
TEST_F(ZandoriMenu, DamagedSoundPicturesAreDecodedOnlyAsFarAsTheyAreKept) {
	for (uint32 offset : { 3037008u, 2662588u, 2667140u, 2664746u }) {
		SCOPED_TRACE(offset);
		ASSERT_TRUE(writeWorld(host.gameDir(), menuWorld()));
		ASSERT_TRUE(overwriteFile(host.gameDir() + "/ORMUND.7", offset, filled(512 * 1024, 0xFF)));
		LargestAllocation largest;
		m().loadMenu();
		EXPECT_LT(largest.bytes(), 8u * 1024 * 1024);
	}
}

TEST_F(ZandoriMenu, ButtonsAreFoundInTheirOrderOnlyOnTheMainScreen) {
	struct Case {
		int x, y, button;
	};
	const Case cases[] = {
		{ 217, 293, kButtonCredits }, { 247, 322, kButtonCredits }, { 248, 300, kButtonNone },
		{ 469, 88, kButtonInventoryUp }, { 463, 168, kButtonInventoryDown }, { 470, 200, kButtonListUp },
		{ 460, 290, kButtonListDown }, { 134, 293, kButtonQuit }, { 132, 186, kButtonSave },
		{ 212, 219, kButtonSave }, { 133, 222, kButtonLoad }, { 134, 258, kButtonSound },
		{ 210, 290, kButtonSound }, { 0, 0, kButtonNone }, { 300, 300, kButtonNone },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.button, m().isMainMenuButtonUnder(c.x, c.y)) << c.x << "," << c.y;
	for (MenuMode mode : { SOUND_MENU, SAVE_MENU, LOAD_MENU, QUIT_CONFIRM }) {
		m()._mode = mode;
		EXPECT_EQ(kButtonNone, m().isMainMenuButtonUnder(150, 200)) << mode;
	}
}

TEST_F(ZandoriMenu, TheInventoryStripPagesAndPicksItems) {
	struct Case {
		int items, startPage, button, page;
	};
	const Case cases[] = {
		{ 4, 0, kButtonInventoryDown, 0 }, { 5, 0, kButtonInventoryDown, 1 }, { 8, 0, kButtonInventoryDown, 1 },
		{ 8, 1, kButtonInventoryDown, 1 }, { 9, 1, kButtonInventoryDown, 2 }, { 0, 0, kButtonInventoryUp, 0 },
		{ 8, 1, kButtonInventoryUp, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.items << " items, page " << c.startPage << ", button " << c.button);
		state().clearInventory();
		for (int i = 0; i < c.items; i++)
			state().addInventoryItem((byte)(10 + i));
		m()._inventoryPage = c.startPage;
		sound().stopAllSounds();
		const Common::Rect &r = m()._buttons[c.button].rect;
		EXPECT_FALSE(m().checkMouseClick(r.left + 2, r.top + 2));
		EXPECT_EQ(c.page, m()._inventoryPage);
		EXPECT_TRUE(sound().isPlaying(0)); // the clonk, even when nothing moves
	}

	// Page 1 of items 60 to 65: slot 1 holds item 65; slot 2 lies past the end.
	setInventory({ 60, 61, 62, 63, 64, 66 });
	m()._inventoryPage = 1;
	sound().stopAllSounds();
	EXPECT_FALSE(m().checkMouseClick(222 + 30, 107 + 30));
	EXPECT_EQ(66, m()._selectedItem);
	EXPECT_EQ(66, state()._selectedItem);
	EXPECT_EQ((Common::StringArray{ "Item 66" }), m()._currentLines);
	EXPECT_TRUE(sound().isPlaying(0)); // "CAT_1ZZZ.SMP"
	sound().stopAllSounds();
	EXPECT_FALSE(m().selectInventoryItem(2));
	EXPECT_FALSE(m().checkMouseClick(304 + 59, 99 + 59));
	EXPECT_EQ(66, state()._selectedItem);
	EXPECT_EQ((Common::StringArray{ "Item 66" }), m()._currentLines);
	EXPECT_FALSE(sound().isPlaying(0));
	// Item 64 plays a sound the pack does not hold: the text changes, nothing plays.
	EXPECT_TRUE(m().selectInventoryItem(0));
	EXPECT_EQ(64, state()._selectedItem);
	EXPECT_FALSE(sound().isPlaying(0));

	// The icons of the shown page, with palette index 1 transparent.
	m().drawScreen();
	EXPECT_EQ(inventoryIconValue(Zandori::ResourceManager::iconObjectFor(64)), composeAt(140 + 5, 115 + 5));
	EXPECT_EQ(menuPictureValue(1), composeAt(304 + 5, 99 + 5)); // the picture: no item there
}

TEST_F(ZandoriMenu, ItemSounds) {
	struct Case {
		int item;
		const char *name;
	};
	const Case cases[] = { { 0, "HOJASZZZ.SMP" }, { 3, "11ZZZZZZ.SMP" },  { 11, "HOJASZZZ.SMP" },
		                   { 59, "HOJASZZZ.SMP" }, { 60, "BOTEZZZZ.SMP" }, { 66, "CAT_1ZZZ.SMP" },
		                   { 91, "QUAKE2ZZ.SMP" }, { 104, "EVLLAUGH.SMP" }, { 112, "SEX3ZZZZ.SMP" } };
	for (const Case &c : cases)
		EXPECT_STREQ(c.name, itemSound(c.item)) << c.item;
	EXPECT_EQ(nullptr, itemSound(113));
	EXPECT_EQ(nullptr, itemSound(-1));
}

TEST_F(ZandoriMenu, ModesAndTheQuitConfirmation) {
	const struct {
		int button;
		MenuMode mode;
	} cases[] = { { kButtonQuit, QUIT_CONFIRM }, { kButtonSound, SOUND_MENU }, { kButtonSave, SAVE_MENU },
		          { kButtonLoad, LOAD_MENU } };
	for (const auto &c : cases) {
		m().backToMainMenu();
		const Common::Rect &r = m()._buttons[c.button].rect;
		EXPECT_FALSE(m().checkMouseClick(r.left + 1, r.top + 1));
		EXPECT_EQ(c.mode, m()._mode) << c.button;
	}
	m().backToMainMenu();
	m()._mode = QUIT_CONFIRM;
	EXPECT_FALSE(m().checkMouseClick(150, 200)); // clicks are ignored
	EXPECT_EQ(QUIT_CONFIRM, m()._mode);
	m().drawScreen();
	EXPECT_EQ((Common::StringArray{ "Quit? S/N" }), m()._currentLines);
}

TEST_F(ZandoriMenu, ButtonsShowTheirPressedImageWhileHeld) {
	ZandoriEventManager &ev = *z()._events;
	ev._mouseX = 150;
	ev._mouseY = 200;
	ev._leftButtonDown = false;
	m().drawScreen();
	EXPECT_EQ(menuButtonValue(kButtonSave, false), composeAt(150, 200));
	ev._leftButtonDown = true;
	m().drawScreen();
	EXPECT_EQ(menuButtonValue(kButtonSave, true), composeAt(150, 200));
	EXPECT_EQ(menuButtonValue(kButtonLoad, false), composeAt(150, 230));
	ev._leftButtonDown = false;
}

TEST_F(ZandoriMenu, VolumeLevelsAndKnobs) {
	const int levels[][2] = { { 0, 0 }, { 1, 18 }, { 7, 127 }, { 13, 236 }, { 14, 255 } };
	for (const auto &l : levels) {
		EXPECT_EQ(l[1], levelToVolume(l[0])) << l[0];
		EXPECT_EQ(l[0], volumeToLevel(l[1])) << l[1];
	}
	EXPECT_EQ(7, volumeToLevel(119));
	EXPECT_EQ(6, volumeToLevel(118));
	// Volumes edited by hand in the configuration: the knob stops at its ends.
	const int edited[][2] = { { INT32_MAX, 14 }, { 256, 14 }, { -1, 0 }, { INT32_MIN, 0 } };
	for (const auto &e : edited)
		EXPECT_EQ(e[1], volumeToLevel(e[0])) << e[0];
	const int sizes[][3] = { { 0, 26, 25 }, { 7, 46, 44 }, { 14, 66, 64 } };
	for (const auto &s : sizes) {
		Graphics::ManagedSurface knob;
		drawScaledKnob(knob, m()._knobImages[0], s[0]);
		EXPECT_EQ(s[1], knob.w) << s[0];
		EXPECT_EQ(s[2], knob.h) << s[0];
		EXPECT_EQ(knobValue(0), *(const byte *)knob.getBasePtr(knob.w / 2, knob.h / 2));
		EXPECT_EQ(195, *(const byte *)knob.getBasePtr(0, 0));
	}
}

TEST_F(ZandoriMenu, HoldingAVolumeButtonStepsItsLevelEveryPass) {
	ZandoriEventManager &ev = *z()._events;
	sound().setVolumeMaster(levelToVolume(11));
	m()._masterLevel = 11;
	m()._sfxLevel = 11;
	m()._mode = SOUND_MENU;
	ev._leftButtonDown = true;
	// Master up at (268, 252), 31x28.
	for (int pass = 1; pass <= 5; pass++) {
		m().checkMouseDown(270, 260);
		EXPECT_EQ(MIN(14, 11 + pass), m()._masterLevel) << pass;
	}
	EXPECT_EQ(255, sound().getVolumeMaster());
	EXPECT_EQ(66, m()._knobSurfaces[0].w);
	EXPECT_EQ(11, m()._sfxLevel); // the master buttons move only the master knob
	// Master down to 0 silences effects and music at once.
	for (int pass = 0; pass < 20; pass++)
		m().checkMouseDown(240, 260);
	EXPECT_EQ(0, m()._masterLevel);
	EXPECT_EQ(0, sound().getVolumeSfx());
	EXPECT_EQ(0, sound().getVolumeMusic());
	EXPECT_EQ(26, m()._knobSurfaces[0].w);
	// Effects up (400, 252) and music down (298, 252).
	m().checkMouseDown(405, 260);
	EXPECT_EQ(12, m()._sfxLevel);
	EXPECT_EQ(levelToVolume(12), sound().getVolumeSfx());
	m()._musicLevel = 3;
	m().checkMouseDown(300, 260);
	EXPECT_EQ(2, m()._musicLevel);
	EXPECT_EQ(levelToVolume(2), sound().getVolumeMusic());
	// Not held, or not on the sound screen: nothing.
	ev._leftButtonDown = false;
	m().checkMouseDown(405, 260);
	EXPECT_EQ(12, m()._sfxLevel);
	ev._leftButtonDown = true;
	m()._mode = MAIN_MENU;
	m().checkMouseDown(405, 260);
	EXPECT_EQ(12, m()._sfxLevel);
	ev._leftButtonDown = false;
}

// Volumes set in the host's options while the menu is open (the host's menu opened over it) are
// the knobs' from then on: each shows its new level and its buttons step from it, and a volume
// the options left alone keeps its knob as it was.
TEST_F(ZandoriMenu, VolumesSetInTheHostsOptionsAreTheKnobs) {
	ZandoriEventManager &ev = *z()._events;
	auto knobWidth = [&](int knob, int level) {
		Graphics::ManagedSurface drawn;
		drawScaledKnob(drawn, m()._knobImages[knob], level);
		return drawn.w;
	};
	const struct {
		int sfx, music;          // the volumes the options leave
		int buttonX;             // the button pressed after Resume: 240 master down, 405 effects up, 300 music down
		int master, effects, tune; // the knobs' levels then
		int sfxLevel, musicLevel;  // the levels of the volumes then
	} cases[] = {
		{ levelToVolume(14), levelToVolume(7), 300, 7, 14, 6, 14, 6 },
		{ levelToVolume(3), levelToVolume(14), 405, 3, 4, 14, 4, 14 },
		{ levelToVolume(5), levelToVolume(5), 405, 5, 6, 5, 6, 5 },
		// The master buttons set both volumes and move only their own knob.
		{ levelToVolume(14), levelToVolume(7), 240, 6, 14, 7, 6, 6 },
		{ levelToVolume(14), levelToVolume(14), 300, 14, 14, 13, 14, 13 }, // nothing changed in the options
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sfx << " " << c.music << " " << c.buttonX);
		sound().setVolumeMaster(levelToVolume(14));
		m()._masterLevel = m()._sfxLevel = m()._musicLevel = 14;
		for (int k = 0; k < 3; k++)
			drawScaledKnob(m()._knobSurfaces[k], m()._knobImages[k], 14);
		m()._mode = SOUND_MENU;
		m()._isOpen = true;
		// The host's options write the volumes and have the engine apply them.
		ConfMan.setInt("sfx_volume", c.sfx);
		ConfMan.setInt("music_volume", c.music);
		z().syncSoundSettings();
		ev._leftButtonDown = true;
		m().checkMouseDown(c.buttonX, 260);
		ev._leftButtonDown = false;
		EXPECT_EQ(c.master, m()._masterLevel);
		EXPECT_EQ(c.effects, m()._sfxLevel);
		EXPECT_EQ(c.tune, m()._musicLevel);
		EXPECT_EQ(levelToVolume(c.sfxLevel), sound().getVolumeSfx());
		EXPECT_EQ(levelToVolume(c.musicLevel), sound().getVolumeMusic());
		EXPECT_EQ(knobWidth(0, c.master), m()._knobSurfaces[0].w);
		EXPECT_EQ(knobWidth(1, c.effects), m()._knobSurfaces[1].w);
		EXPECT_EQ(knobWidth(2, c.tune), m()._knobSurfaces[2].w);
	}
	m()._isOpen = false;
}

TEST_F(ZandoriMenu, ClicksOnTheSoundScreen) {
	struct Case {
		int x, y;
		bool sample;
		MenuMode after;
	};
	const Case cases[] = {
		{ 405, 260, true, SOUND_MENU }, { 370, 260, true, SOUND_MENU }, { 240, 260, false, SOUND_MENU },
		{ 340, 260, false, SOUND_MENU }, { 150, 200, false, MAIN_MENU }, { 10, 10, false, MAIN_MENU },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		m()._mode = SOUND_MENU;
		m()._currentLines.clear();
		sound().stopAllSounds();
		EXPECT_FALSE(m().checkMouseClick(c.x, c.y));
		EXPECT_EQ(c.after, m()._mode);
		EXPECT_EQ(c.sample, sound().isPlaying());
		if (c.after == MAIN_MENU) {
			EXPECT_EQ((Common::StringArray{ "Choose", "an option" }), m()._currentLines);
		}
	}
}

TEST_F(ZandoriMenu, TheSaveListSavesATypedDescriptionInUpperCase) {
	const Common::Rect &saveButton = m()._buttons[kButtonSave].rect;
	EXPECT_FALSE(m().checkMouseClick(saveButton.left + 1, saveButton.top + 1));
	ASSERT_EQ(SAVE_MENU, m()._mode);
	// Typing before a slot is chosen does nothing.
	type("zz");
	EXPECT_EQ(-1, m()._editingSlot);
	EXPECT_EQ(SAVE_MENU, m()._mode);

	clickSlot(3);
	EXPECT_EQ(3, m()._editingSlot);
	EXPECT_EQ((Common::StringArray{ "SAVE WHICH" }), m()._currentLines);
	type("my gamex");
	m().handleSaveMenuKey(8, 8); // backspace
	m().drawSaves();
	EXPECT_EQ("MY GAME", m()._editText);
	m().handleSaveMenuKey(13, 13);
	EXPECT_EQ(-1, m()._editingSlot);
	EXPECT_EQ(MAIN_MENU, m()._mode);
	EXPECT_EQ("MY GAME", described(3));
	EXPECT_EQ("MY GAME", m()._saveDescriptions[3]);
	EXPECT_TRUE(g_gui.getErrorLog().empty());

	// The load list lists it; a click loads it and leaves the menu.
	const Common::Rect &loadButton = m()._buttons[kButtonLoad].rect;
	EXPECT_FALSE(m().checkMouseClick(loadButton.left + 1, loadButton.top + 1));
	ASSERT_EQ(LOAD_MENU, m()._mode);
	EXPECT_EQ("MY GAME", m()._saveDescriptions[3]);
	state().setFlag(5, 1);
	z()._ormund._x = 111;
	const Common::Point p = slotLine(3);
	EXPECT_EQ((Common::StringArray{ "LOAD WHICH" }), m()._currentLines);
	EXPECT_TRUE(m().checkMouseClick(p.x, p.y));
	EXPECT_EQ(0, state().getFlag(5));
	EXPECT_NE(111, z()._ormund._x);
	EXPECT_EQ(MAIN_MENU, m()._mode);
}

// A typed character is one byte of the description, its code (32 to 255); the host keeps the
// description as text, so the name comes back the same in either list, and a name the host's
// menu gave shows in the game's list as far as its characters go.
TEST_F(ZandoriMenu, ATypedNameWithAccentsComesBackInBothLists) {
	const Common::Rect &saveButton = m()._buttons[kButtonSave].rect;
	EXPECT_FALSE(m().checkMouseClick(saveButton.left + 1, saveButton.top + 1));
	clickSlot(3);
	for (uint16 c : { 0x61, 0xF1, 0x6F, 0x20, 0xE9 }) // "a", "ñ", "o", " ", "é"
		m().handleSaveMenuKey(c, c);
	m().drawSaves();
	m().handleSaveMenuKey(13, 13);
	ASSERT_TRUE(g_gui.getErrorLog().empty());
	EXPECT_EQ("A\xC3\xB1O \xC3\xA9", described(3)); // the host's list: "AñO é"
	m().refreshSaveDescriptions();
	EXPECT_EQ("A\xF1O \xE9", m()._saveDescriptions[3]);

	ASSERT_EQ(Common::kNoError, z().saveGameState(5, "Caf\xC3\xA9 \xE2\x82\xAC", false).getCode()); // "Café €"
	m().refreshSaveDescriptions();
	EXPECT_EQ("Caf\xE9 ?", m()._saveDescriptions[5]);
	// Chosen again, the slot's name is typed on from what it showed, and saved as it was.
	clickSlot(3);
	m().handleSaveMenuKey(13, 13);
	EXPECT_EQ("A\xC3\xB1O \xC3\xA9", described(3));
}

// A save without a description (Return with nothing typed, or one the host's menu made so) is
// a save all the same: the load list offers it and a click loads it; the save list does not show
// its slot free.
TEST_F(ZandoriMenu, ASaveWithoutADescriptionIsListedAndLoads) {
	const Common::Rect &saveButton = m()._buttons[kButtonSave].rect;
	EXPECT_FALSE(m().checkMouseClick(saveButton.left + 1, saveButton.top + 1));
	clickSlot(4);
	m().handleSaveMenuKey(13, 13);
	ASSERT_TRUE(g_gui.getErrorLog().empty());
	ASSERT_EQ(MAIN_MENU, m()._mode);

	const Common::Rect &loadButton = m()._buttons[kButtonLoad].rect;
	EXPECT_FALSE(m().checkMouseClick(loadButton.left + 1, loadButton.top + 1));
	ASSERT_EQ(LOAD_MENU, m()._mode);
	state().setFlag(5, 1);
	const Common::Point p = slotLine(4);
	EXPECT_TRUE(m().checkMouseClick(p.x, p.y));
	EXPECT_EQ(0, state().getFlag(5));
	EXPECT_EQ(MAIN_MENU, m()._mode);
	EXPECT_TRUE(g_gui.getErrorLog().empty());
}

TEST_F(ZandoriMenu, AFailedSaveIsToldAndTheOldSaveStaysWhole) {
	ASSERT_EQ(Common::kNoError, z().saveGameState(3, "OLD", false).getCode());
	const ByteBuffer oldFile = slotFile(3);
	ASSERT_FALSE(oldFile.empty());
	host.system().setSaveFileManager(new FullDiskSaves(host.saveDir()));

	m().openSaveList();
	EXPECT_EQ("OLD", m()._saveDescriptions[3]);
	clickSlot(3);
	EXPECT_EQ("OLD", m()._editText);
	type("ER");
	m().handleSaveMenuKey(13, 13);
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_EQ("OLD", m()._saveDescriptions[3]);
	EXPECT_EQ(oldFile, slotFile(3));
	EXPECT_EQ("OLD", described(3));
}

// Another run of the program saves in a slot the list shows free while the player types a name
// on it: that save is kept, and the player is told why this one was not made.
TEST_F(ZandoriMenu, ASaveThatReachedAFreeSlotWhileTypingIsKept) {
	m().openSaveList();
	ASSERT_EQ(0, m()._saveUsed[3]);
	clickSlot(3);
	type("MINE");
	ASSERT_EQ(Common::kNoError, z().saveGameState(3, "OTHER RUN", false).getCode());
	m().handleSaveMenuKey(13, 13);
	EXPECT_EQ("OTHER RUN", described(3));
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_TRUE(g_gui.getErrorLog()[0].encode().contains("slot 3")) << g_gui.getErrorLog()[0].encode().c_str();
	m().openSaveList();
	EXPECT_EQ("OTHER RUN", m()._saveDescriptions[3]);
}

// A slot whose file cannot be read shows so in the list, but a save over it starts from no
// name, as a free slot does: the words that tell of the fault do not become the save's name.
TEST_F(ZandoriMenu, ASaveOverAnUnreadableSlotStartsWithNoName) {
	{
		Common::ScopedPtr<Common::OutSaveFile> out(
			host.system().getSavefileManager()->openForSaving(z().getSaveStateName(3), false));
		ASSERT_TRUE(out);
		out->writeString("no saved game");
		out->finalize();
	}
	m().openSaveList();
	ASSERT_EQ(1, m()._saveUsed[3]);
	clickSlot(3);
	EXPECT_EQ("", m()._editText);
	type("new");
	m().handleSaveMenuKey(13, 13);
	EXPECT_TRUE(g_gui.getErrorLog().empty());
	EXPECT_EQ("new", described(3));
	// The slot now holds that save, whose name a save over it starts from.
	m().openSaveList();
	clickSlot(3);
	EXPECT_EQ("new", m()._editText);
}

TEST_F(ZandoriMenu, AFailedLoadIsToldAndTheMenuStaysOpen) {
	ASSERT_EQ(Common::kNoError, z().saveGameState(2, "KEPT", false).getCode());
	m().openLoadList();
	host.system().setSaveFileManager(new UnreadableSaves(host.saveDir()));
	state().setFlag(5, 1);
	const Common::Point p = slotLine(2);
	EXPECT_FALSE(m().checkMouseClick(p.x, p.y));
	EXPECT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_EQ(1, state().getFlag(5));
	EXPECT_EQ(MAIN_MENU, m()._mode);
}

// Without "original_menus" the host's dialogs serve: a save or load made leaves the menu, a
// cancelled or failed one keeps it open on the main screen.
TEST_F(ZandoriMenu, TheHostsDialogsWithoutTheOriginalMenus) {
	ConfMan.setBool("original_menus", false);
	const Common::Rect &save = m()._buttons[kButtonSave].rect;
	const Common::Rect &load = m()._buttons[kButtonLoad].rect;
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	EXPECT_FALSE(m().checkMouseClick(save.left + 1, save.top + 1));
	EXPECT_EQ(MAIN_MENU, m()._mode);
	GUI::SaveLoadChooser::setScriptedChoice(4, Common::U32String("by the host"));
	EXPECT_TRUE(m().checkMouseClick(save.left + 1, save.top + 1));
	EXPECT_EQ("by the host", described(4));
	state().setFlag(5, 1);
	EXPECT_TRUE(m().checkMouseClick(load.left + 1, load.top + 1));
	EXPECT_EQ(0, state().getFlag(5));
	host.system().setSaveFileManager(new FullDiskSaves(host.saveDir()));
	EXPECT_FALSE(m().checkMouseClick(save.left + 1, save.top + 1));
	EXPECT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_EQ(MAIN_MENU, m()._mode);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
}

TEST_F(ZandoriMenu, ListPagesBackLineAndUnusedSlots) {
	const Common::Rect &up = m()._buttons[kButtonListUp].rect;
	const Common::Rect &down = m()._buttons[kButtonListDown].rect;
	// The save list: paging ends typing; page 31 is the last.
	m().openSaveList();
	clickSlot(1);
	EXPECT_EQ(1, m()._editingSlot);
	m().checkMouseClick(up.left + 1, up.top + 1);
	EXPECT_EQ(0, m()._savePage);
	EXPECT_EQ(1, m()._editingSlot); // nothing to page back to
	m().checkMouseClick(down.left + 1, down.top + 1);
	EXPECT_EQ(1, m()._savePage);
	EXPECT_EQ(-1, m()._editingSlot);
	m()._savePage = 31;
	clickSlot(7);
	EXPECT_EQ(255, m()._editingSlot);
	m().checkMouseClick(down.left + 1, down.top + 1);
	EXPECT_EQ(31, m()._savePage);
	EXPECT_EQ(255, m()._editingSlot);
	// The back line lies below the eighth slot line.
	m().drawSaves();
	EXPECT_EQ(Common::Rect(225, 191 + 8 * 9 - 1, 441, 191 + 8 * 10), m()._backRect);
	EXPECT_EQ(Common::Rect(225, 191 + 8 - 1, 441, 191 + 16), m()._slotRects[0]);
	EXPECT_FALSE(m().checkMouseClick(300, m()._backRect.top + 2));
	EXPECT_EQ(MAIN_MENU, m()._mode);
	EXPECT_EQ(-1, m()._editingSlot);

	// The load list: paging never touches the typing slot; an unused slot shows group 6.
	m().openSaveList();
	clickSlot(2);
	m()._mode = LOAD_MENU;
	m().checkMouseClick(down.left + 1, down.top + 1);
	EXPECT_EQ(1, m()._savePage);
	EXPECT_EQ(2, m()._editingSlot);
	m().checkMouseClick(up.left + 1, up.top + 1);
	m().checkMouseClick(up.left + 1, up.top + 1);
	EXPECT_EQ(0, m()._savePage);
	EXPECT_FALSE(m().checkMouseClick(slotLine(5).x, slotLine(5).y));
	EXPECT_EQ(MAIN_MENU, m()._mode);
	EXPECT_EQ((Common::StringArray{ "Nothing there" }), m()._currentLines);
	// Escape in the save list returns to the main screen.
	m().openSaveList();
	m().handleSaveMenuKey(27, 27);
	EXPECT_EQ(MAIN_MENU, m()._mode);
}

TEST_F(ZandoriMenu, SaveDescriptionsComeFromTheHostsList) {
	ASSERT_EQ(Common::kNoError, z().saveGameState(0, "first", false).getCode());
	ASSERT_EQ(Common::kNoError, z().saveGameState(200, "far", false).getCode());
	ASSERT_EQ(Common::kNoError, z().saveGameState(256, "beyond", false).getCode());
	m().refreshSaveDescriptions();
	ASSERT_EQ(256u, m()._saveDescriptions.size());
	EXPECT_EQ("first", m()._saveDescriptions[0]);
	EXPECT_EQ("far", m()._saveDescriptions[200]);
	EXPECT_EQ("", m()._saveDescriptions[1]);
}

TEST_F(ZandoriMenu, TheCreditsPageShowsTwoColumnsOfStrips) {
	z()._events->_leftClicked = true; // the page is left at once
	m().showCredits();
	EXPECT_EQ(kCreditsPictureValue, composeAt(10, 10));
	EXPECT_EQ(kCreditsPictureValue, composeAt(39, 3)); // the frames' first pixel is transparent
	EXPECT_EQ(creditsFrameValue(5), composeAt(40, 3));
	EXPECT_EQ(creditsFrameValue(8), composeAt(40, 26));
	EXPECT_EQ(creditsFrameValue(28), composeAt(278, 16 * 23 + 3 + 21));
	EXPECT_EQ(creditsFrameValue(9), composeAt(360, 3));
	EXPECT_EQ(creditsFrameValue(17), composeAt(598, 16 * 23 + 3 + 21));
	EXPECT_EQ(kCreditsPictureValue, composeAt(300, 3));
	EXPECT_TRUE(z()._events->_leftClicked); // the click is left for the menu
}

// The menu in a running game: a right click opens it on its own palette; the save list saves
// slot 3 from typed keys; a right click in a list is consumed, one on the main screen leaves.
TEST(ZandoriMenuPlay, ARightClickOpensTheMenuWhichSavesAndIsLeft) {
	Testing::TestHost host;
	ASSERT_TRUE(writeWorld(host.gameDir(), menuWorld()));
	host.system().setAudioCDManager(new FakeAudioCDManager());
	ConfMan.setBool("launched_before", true);
	ConfMan.setBool("original_menus", true);
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, zandoriGameDescription()));
	ASSERT_TRUE(host.loadEventScript("200 rclick 320 200\n"
	                                 "400 click 150 200\n" // save
	                                 "600 click 300 223\n" // slot 3
	                                 "700 key 'a'\n"
	                                 "750 key 'b'\n"
	                                 "800 key 13\n"
	                                 "900 rclick 300 300\n"));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 400).getCode());
	ZandoriEngine &z = *static_cast<ZandoriEngine *>(engine.get());
	EXPECT_EQ(100u, z._gameState->_gameState);
	EXPECT_EQ(MAIN_MENU, z._menuManager->_mode);
	EXPECT_TRUE(z.canSaveAutosaveCurrently());
	bool found = false;
	for (const SaveStateDescriptor &d : meta.listSaves(host.target().c_str()))
		if (d.getSaveSlot() == 3)
			found = d.getDescription().encode() == "AB";
	EXPECT_TRUE(found);
	// Back on the game screen in the room's palette: the last right click left the menu (had
	// one in the lists left it, this one would have opened it again).
	EXPECT_EQ(4 * 63, host.palette()[2]);
	// Room 0's index 14 there: components 14, 3 and 49, times 4.
	EXPECT_EQ((uint32)(56 << 16 | 12 << 8 | 196), host.lastFrame().pixel(300, 50));
}

// A right click in either list is consumed: after it, Escape and a right click leave the menu
// (had the first one left it, the second would have opened it again).
TEST(ZandoriMenuPlay, ARightClickInTheListsIsConsumed) {
	for (int buttonY : { 200, 230 }) {
		SCOPED_TRACE(buttonY == 200 ? "save list" : "load list");
		Testing::TestHost host;
		ASSERT_TRUE(writeWorld(host.gameDir(), menuWorld()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		ConfMan.setBool("launched_before", true);
		ConfMan.setBool("original_menus", true);
		ZandoriMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, zandoriGameDescription()));
		ASSERT_TRUE(host.loadEventScript(Common::String::format("200 rclick 320 200\n"
		                                                        "400 click 150 %d\n"
		                                                        "600 rclick 300 300\n"
		                                                        "700 key 27\n"
		                                                        "900 rclick 300 300\n",
		                                                        buttonY)));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 300).getCode());
		EXPECT_EQ((uint32)(56 << 16 | 12 << 8 | 196), host.lastFrame().pixel(300, 50));
	}
}

TEST(ZandoriMenuPlay, QuitConfirmationEndsTheGameOnS) {
	Testing::TestHost host;
	ASSERT_TRUE(writeWorld(host.gameDir(), menuWorld()));
	host.system().setAudioCDManager(new FakeAudioCDManager());
	ConfMan.setBool("launched_before", true);
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, zandoriGameDescription()));
	ASSERT_TRUE(host.loadEventScript("200 rclick 320 200\n"
	                                 "400 click 150 300\n" // quit
	                                 "500 key 'x'\n"
	                                 "600 key 'n'\n"
	                                 "700 click 150 300\n"
	                                 "800 key 's'\n"));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 1000).getCode());
	EXPECT_EQ(0u, host.framesAtQuitRequest()); // it quit by itself
	ZandoriEngine &z = *static_cast<ZandoriEngine *>(engine.get());
	EXPECT_EQ(QUIT_CONFIRM, z._menuManager->_mode);
	// The menu's palette was on the screen while it ran.
	EXPECT_EQ(4 * 63, host.palette()[2]);
}

} // End of namespace
