#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savestate.h"
#include "gui/message.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/mux_writer.h"
#include "fixtures/panel_writers.h"
#include "fixtures/save_stub_engine.h"
#include "tormvale/detection.h"
#include "tormvale/menu.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

enum {
	kReturn = 13,
	kEscape = 27,
	kBackspace = 8,
	kDelete = 127,
	kUp = 273,
	kDown = 274,
	kHome = 278,
	kEnd = 279,
	kPageUp = 280,
	kPageDown = 281,
	kF2 = 283,
	kF3 = 284
};

// The screen points of the list rows and the buttons (panel origin 67, 77).
const int kRowY[6] = { 62, 87, 120, 145, 178, 203 };

class TormvaleSaveLoadScreen : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		// The save and load panels show where their elements are drawn.
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "S_PANEL", 0, markerPanelBytes(5) }, { "S_PANEL", 7, markerPanelBytes(5) } }));
		ConfMan.setInt("save_slot", -1);
		ConfMan.setBool("original_menus", true);
		engine.reset(createSaveStubEngine(host(), meta, tormvaleGameDescription(kEditionEnglish)));
		engine->startUp();
		// A game in progress.
		engine->_gameStarted = true;
		engine->_menuActive = false;
		engine->_currSceneNum = 0;
	}
	void TearDown() override {
		GUI::MessageDialog::setHeadlessAnswer(-1);
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	void key(int keycode, uint16 ascii = 0) {
		host().events().addKey(0, keycode, ascii);
		step();
	}
	// The game's palette with colour 30 red, 31 green and 200 blue: colours far apart, which a
	// thumbnail's RGB565 keeps nearest to themselves.
	void setMarkedPalette() {
		Bytes ramp = rampPalette();
		const byte marks[3][4] = { { 30, 255, 0, 0 }, { 31, 0, 255, 0 }, { 200, 0, 0, 255 } };
		for (const auto &m : marks)
			for (int k = 0; k < 3; k++)
				ramp[3 * m[0] + k] = m[1 + k];
		memcpy(engine->_screenPalette, ramp.data(), 768);
		engine->_screen->setFullPalette(ramp.data());
	}
	void type(const char *text) {
		for (; *text; text++)
			key((byte)*text, (byte)*text);
	}
	void click(int x, int y) {
		host().events().addClick(0, kMenuPanelX + x, kMenuPanelY + y);
		step();
	}
	void clickRow(int row) { click(300, kRowY[row] + 5); }
	void step() {
		engine->updateEvents();
		engine->handleInput((int16)engine->_mouseX, (int16)engine->_mouseY);
		engine->updateEvents();
		int32 k;
		uint16 b;
		engine->getInputStatus(k, b);
	}
	// Saves in the slots in this order, a minute apart when `later` says so.
	void save(int slot, const char *description, bool later = false) {
		if (later)
			host().advanceTime(60000);
		ASSERT_EQ(Common::kNoError, engine->saveGameState(slot, description).getCode());
	}
	Common::Array<int32> slotsListed() const {
		Common::Array<int32> slots;
		for (const TormvaleEngine::SaveLoadEntry &e : engine->_saveLoadEntries)
			slots.push_back(e.slot);
		return slots;
	}
	bool drawnAt(int element, int x, int y) {
		return *(const byte *)engine->_screen->getScreen()->getBasePtr(kMenuPanelX + x + element,
		                                                               kMenuPanelY + y) == markerColor(element);
	}
	void draw() {
		engine->_screen->clear();
		engine->updateSaveLoadMenu(kMenuPanelX, kMenuPanelY);
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<SaveStubEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleSaveLoadScreen, TheHostsDialogsWithoutTheOriginalMenus) {
	ConfMan.setBool("original_menus", false);
	key(kF2);
	key(kF3);
	EXPECT_FALSE(engine->_menuActive);
	EXPECT_EQ(0, engine->saves);
	EXPECT_EQ(0, engine->loads);
	// Nor does the screen open while the engine may not save.
	ConfMan.setBool("original_menus", true);
	engine->refuse = true;
	key(kF2);
	EXPECT_FALSE(engine->_menuActive);
}

TEST_F(TormvaleSaveLoadScreen, ListsNewestFirstWithANewSlotWhenSaving) {
	save(0, "auto");
	save(5, "five");
	save(1, "one", true);
	save(2, "two");
	// A file that is no save is left out.
	Common::ScopedPtr<Common::OutSaveFile> junk(g_system->getSavefileManager()->openForSaving(engine->getSaveStateName(7)));
	junk->writeString("not a save");
	junk->finalize();
	junk.reset();

	Testing::WarningLog warnings;
	key(kF2);
	ASSERT_TRUE(engine->_menuActive);
	// The player learns why its slot stays empty.
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].hasPrefix(engine->getSaveStateName(7) + ": ")) << warnings.messages[0].c_str();
	EXPECT_EQ(0, engine->_menuState);
	EXPECT_TRUE(engine->_saveLoadResumeGame);
	// The new save in slot 3, then the same minute's saves by slot, then the older one.
	EXPECT_EQ(Common::Array<int32>({ 3, 2, 1, 5 }), slotsListed());
	EXPECT_EQ("", engine->_saveLoadEntries[0].description);
	EXPECT_EQ("two", engine->_saveLoadEntries[1].description);
	EXPECT_EQ("Save", engine->_saveLoadTexts[0]);
	key(kEscape);
	EXPECT_FALSE(engine->_menuActive);

	// Loading lists the autosave and has no new row.
	key(kF3);
	EXPECT_EQ(7, engine->_menuState);
	EXPECT_EQ(Common::Array<int32>({ 2, 1, 5, 0 }), slotsListed());
	EXPECT_EQ("Load", engine->_saveLoadTexts[0]);
	// Opened from the main menu, it goes back there.
	key(kEscape);
	engine->openMainMenu();
	engine->openSaveLoadScreen(false);
	EXPECT_FALSE(engine->_saveLoadResumeGame);
	key(kEscape);
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_EQ(2, engine->_menuState);
}

// The new row's slot is one where nothing lies: a folder and a link to itself under the names of
// the first free slots, which the list of saves leaves out, are passed over and left as they are.
TEST_F(TormvaleSaveLoadScreen, TheNewRowTakesASlotNothingElseHolds) {
	save(1, "one");
	const Common::String folder = host().saveDir() + "/";
	ASSERT_EQ(0, mkdir((folder + engine->getSaveStateName(2)).c_str(), 0755));
	ASSERT_EQ(0, symlink(engine->getSaveStateName(3).c_str(), (folder + engine->getSaveStateName(3)).c_str()));
	key(kF2);
	ASSERT_TRUE(engine->_menuActive);
	EXPECT_EQ(Common::Array<int32>({ 4, 1 }), slotsListed());
	type("four");
	key(kReturn);
	EXPECT_FALSE(engine->_menuActive);
	const SaveStateList saves = meta.listSaves(engine->getTarget().c_str());
	ASSERT_EQ(2u, saves.size());
	EXPECT_EQ(4, saves[1].getSaveSlot());
	struct stat st;
	ASSERT_EQ(0, lstat((folder + engine->getSaveStateName(2)).c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	ASSERT_EQ(0, lstat((folder + engine->getSaveStateName(3)).c_str(), &st));
	EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A save folder that is a file lists no saves and lets no name be read: the new row is still
// offered in the first slot, and a save there is told as it fails.
TEST_F(TormvaleSaveLoadScreen, ASaveFolderThatIsAFileStillOffersTheNewRow) {
	const Common::String folder = host().saveDir();
	ASSERT_EQ(0, rmdir(folder.c_str()));
	FILE *f = fopen(folder.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fclose(f);
	key(kF2);
	ASSERT_TRUE(engine->_menuActive);
	EXPECT_EQ(Common::Array<int32>({ 1 }), slotsListed());
}

// However large a save is, the screen lists it from the start of the file that holds its header.
TEST_F(TormvaleSaveLoadScreen, ALargeSaveIsListedFromItsHeader) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	save(1, "large");
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	Common::Array<byte> bytes;
	{
		Common::ScopedPtr<Common::InSaveFile> in(saves->openForLoading(engine->getSaveStateName(1)));
		ASSERT_TRUE(in);
		bytes.resize((uint32)in->size());
		in->read(bytes.data(), bytes.size());
	}
	bytes.resize(bytes.size() + 48 * 1024 * 1024, 0x5A);
	{
		Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving(engine->getSaveStateName(1)));
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}
	bytes.clear();
	const size_t peak = Testing::heapPeakOf([&] { key(kF3); });
	ASSERT_EQ(Common::Array<int32>({ 1 }), slotsListed());
	EXPECT_EQ("large", engine->_saveLoadEntries[0].description);
	EXPECT_LT(peak, 8u * 1024 * 1024);
}

TEST_F(TormvaleSaveLoadScreen, TypingADescriptionAndSaving) {
	save(1, "one");
	save(2, "two");
	key(kF2);
	ASSERT_EQ(Common::Array<int32>({ 3, 2, 1 }), slotsListed());
	// The empty new row cannot be confirmed; Backspace on nothing does nothing.
	key(kReturn);
	EXPECT_TRUE(engine->_menuActive);
	key(kBackspace);
	EXPECT_FALSE(engine->_saveLoadEditing);
	// At most 98 characters; 166 and above are not typed.
	key('x', 166);
	EXPECT_FALSE(engine->_saveLoadEditing);
	for (int i = 0; i < 99; i++)
		key('a', 'a');
	EXPECT_EQ(98u, engine->_saveLoadEditText.size());
	for (int i = 0; i < 97; i++)
		key(kBackspace);
	key(kBackspace);
	EXPECT_EQ("", engine->_saveLoadEditText);
	type("A");
	engine->stateValue = 77;
	key(kReturn);
	EXPECT_FALSE(engine->_menuActive);
	EXPECT_EQ(3, engine->saves);
	EXPECT_EQ("A", meta.querySaveMetaInfos(host().target().c_str(), 3).getDescription().encode());

	// Typing over a listed save starts from an empty text and overwrites its slot.
	key(kF2);
	ASSERT_EQ(Common::Array<int32>({ 4, 3, 2, 1 }), slotsListed());
	key(kDown);
	key(kDown);
	EXPECT_EQ(2, engine->_saveLoadEntries[engine->_saveLoadSelected].slot);
	type("Zw");
	EXPECT_EQ("Zw", engine->_saveLoadEditText);
	// Moving the selection ends the typing.
	key(kUp);
	EXPECT_FALSE(engine->_saveLoadEditing);
	key(kDown);
	type("Bb");
	key(kReturn);
	EXPECT_EQ("Bb", meta.querySaveMetaInfos(host().target().c_str(), 2).getDescription().encode());
}

// A character past ASCII keeps its identity both ways: typed on the screen, the host lists it;
// named in the host's dialog, the screen shows it.
TEST_F(TormvaleSaveLoadScreen, DescriptionsPastAsciiInBothLists) {
	save(1, "Caf\xC3\xA9"); // "Café", as the host's dialog saves it
	key(kF2);
	ASSERT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	EXPECT_EQ("Caf\xE9", engine->_saveLoadEntries[1].description);
	type("Pfund ");
	key('x', 163); // the pound sign
	key(kReturn);
	EXPECT_EQ("Pfund \xC2\xA3", meta.querySaveMetaInfos(host().target().c_str(), 2).getDescription().encode());
	key(kF2);
	ASSERT_EQ(Common::Array<int32>({ 3, 2, 1 }), slotsListed());
	EXPECT_EQ("Pfund \xA3", engine->_saveLoadEntries[1].description);
}

TEST_F(TormvaleSaveLoadScreen, AFailedSaveIsToldAndKeepsTheSlot) {
	save(1, "one");
	engine->failSaves = true;
	GUI::MessageDialog::setHeadlessAnswer(0);
	Testing::WarningLog warnings("TormvaleEngine::confirmSaveLoadEntry");
	key(kF2);
	key(kDown);
	type("new");
	key(kReturn);
	EXPECT_EQ(1u, warnings.messages.size());
	EXPECT_NE(-1, GUI::MessageDialog::lastMessage().encode().find("slot 1"));
	EXPECT_EQ("one", meta.querySaveMetaInfos(host().target().c_str(), 1).getDescription().encode());
	// The screen stays for another try.
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_EQ(0, engine->_menuState);
}

// Another run of the program saves in the new row's slot while the screen shows it empty: the
// save typed on the row keeps that one, the player is told why, and the list is read again.
TEST_F(TormvaleSaveLoadScreen, ASaveThatReachedTheNewRowsSlotIsKept) {
	save(1, "one");
	GUI::MessageDialog::setHeadlessAnswer(0);
	key(kF2);
	ASSERT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	save(2, "the other run's");
	type("mine");
	key(kReturn);
	EXPECT_EQ("the other run's", meta.querySaveMetaInfos(host().target().c_str(), 2).getDescription().encode());
	const Common::String told = GUI::MessageDialog::lastMessage().encode();
	EXPECT_TRUE(told.contains("slot 2") && told.contains("saved in")) << told.c_str();
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_EQ(Common::Array<int32>({ 3, 2, 1 }), slotsListed());
}

TEST_F(TormvaleSaveLoadScreen, LoadingByDoubleClickAndAFailedLoad) {
	engine->stateValue = 5;
	save(1, "one");
	engine->stateValue = 6;
	save(2, "two");
	engine->stateValue = 0;
	key(kF3);
	ASSERT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	// Clicks 50 ticks apart only select; another row between two clicks breaks the pair.
	clickRow(1);
	host().advanceTime(500);
	clickRow(1);
	clickRow(0);
	clickRow(1);
	EXPECT_EQ(0, engine->loads);
	EXPECT_EQ(1, engine->_saveLoadSelected);
	host().advanceTime(490);
	clickRow(1);
	EXPECT_EQ(1, engine->loads);
	EXPECT_EQ(5, engine->stateValue);
	EXPECT_FALSE(engine->_menuActive);

	// A damaged save does not load; the player is told and the main menu shows.
	engine->badMarker = true;
	engine->stateValue = 9;
	save(3, "three", true);
	engine->stateValue = 5;
	GUI::MessageDialog::setHeadlessAnswer(0);
	Testing::WarningLog warnings("TormvaleEngine::confirmSaveLoadEntry");
	key(kF3);
	ASSERT_EQ(3, engine->_saveLoadEntries[0].slot);
	key(kReturn);
	EXPECT_EQ(1u, warnings.messages.size());
	EXPECT_EQ(5, engine->stateValue);
	EXPECT_EQ(2, engine->_menuState);
}

TEST_F(TormvaleSaveLoadScreen, PagingThroughTenSaves) {
	for (int slot = 1; slot <= 10; slot++)
		save(slot, Common::String::format("save %d", slot).c_str());
	key(kF3);
	ASSERT_EQ(10u, engine->_saveLoadEntries.size());
	const struct {
		int keycode;
		int16 selected, top;
	} keys[] = { { kEnd, 9, 4 }, { kHome, 0, 0 }, { kPageDown, 6, 4 }, { kPageDown, 9, 4 }, { kPageUp, 3, 3 },
		         { kUp, 2, 2 },  { kDown, 3, 2 }, { kPageUp, 0, 0 },   { kUp, 0, 0 } };
	for (const auto &k : keys) {
		key(k.keycode);
		EXPECT_EQ(k.selected, engine->_saveLoadSelected) << k.keycode;
		EXPECT_EQ(k.top, engine->_saveLoadTopRow) << k.keycode;
	}
	// A click on row 2 with the list at its top selects entry 2; the arrows move by one.
	clickRow(2);
	EXPECT_EQ(2, engine->_saveLoadSelected);
	click(450, 200);
	EXPECT_EQ(3, engine->_saveLoadSelected);
	click(450, 70);
	EXPECT_EQ(2, engine->_saveLoadSelected);
}

TEST_F(TormvaleSaveLoadScreen, DeletingASave) {
	save(1, "one");
	save(2, "two");
	key(kF2);
	// The Delete key asks first; OK removes the selected save and rebuilds the list.
	key(kDown);
	EXPECT_EQ(2, engine->_saveLoadEntries[engine->_saveLoadSelected].slot);
	key(kDelete);
	ASSERT_TRUE(engine->_messageDialogActive);
	EXPECT_TRUE(engine->_menuActive);
	key(kReturn);
	EXPECT_FALSE(engine->_messageDialogActive);
	EXPECT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	EXPECT_EQ(0, engine->_saveLoadSelected);
	// The new row (now slot 2) deletes nothing.
	click(250, 310);
	ASSERT_TRUE(engine->_messageDialogActive);
	key(kReturn);
	EXPECT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	// Cancel keeps the save.
	key(kDown);
	key(kDelete);
	key(kEscape);
	EXPECT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	EXPECT_TRUE(engine->_menuActive);
}

// A save the folder will not let go of is told, naming its slot, and stays listed.
TEST_F(TormvaleSaveLoadScreen, ASaveThatCannotBeDeletedIsTold) {
	class KeepingSaveFiles : public Common::DefaultSaveFileManager {
	public:
		using Common::DefaultSaveFileManager::DefaultSaveFileManager;
		bool removeSavefile(const Common::String &name) override {
			setError(Common::kWritingFailed, "Cannot remove save file " + name);
			return false;
		}
	};
	host().system().setSaveFileManager(new KeepingSaveFiles(host().saveDir()));
	save(1, "one");
	key(kF2);
	key(kDown);
	GUI::MessageDialog::setHeadlessAnswer(0);
	key(kDelete);
	ASSERT_TRUE(engine->_messageDialogActive);
	key(kReturn);
	const Common::String told = GUI::MessageDialog::lastMessage().encode();
	EXPECT_NE(-1, told.find("slot 1")) << told.c_str();
	EXPECT_NE(-1, told.find(engine->getSaveStateName(1))) << told.c_str();
	EXPECT_EQ(Common::Array<int32>({ 2, 1 }), slotsListed());
	EXPECT_TRUE(engine->_menuActive);
}

TEST_F(TormvaleSaveLoadScreen, Thumbnails) {
	// The game screen in colour 30 (red), the top strip in colour 200 (blue), a corner in 31
	// (green).
	setMarkedPalette();
	engine->_screen->fillRect(0, 0, 639, 479, 30);
	engine->_screen->fillRect(0, 0, 639, 81, 200);
	engine->_screen->fillRect(0, 82, 3, 85, 31);
	engine->_screen->update();
	save(1, "one");
	// Saving: the new row shows every fourth pixel of the captured game view.
	key(kF2);
	engine->updateSaveLoadMenu(67, 77);
	EXPECT_EQ(31, engine->_saveLoadThumbnail[0]);
	EXPECT_EQ(30, engine->_saveLoadThumbnail[1]);
	EXPECT_EQ(30, engine->_saveLoadThumbnail[160 * 80 - 1]);
	// It is copied to (x + 89, y + 103).
	EXPECT_EQ(31, *(const byte *)engine->_screen->getScreen()->getBasePtr(67 + 89, 77 + 103));
	// A listed save's thumbnail, in the nearest colours of the palette.
	key(kDown);
	engine->updateSaveLoadMenu(67, 77);
	EXPECT_EQ(30, engine->_saveLoadThumbnail[160 * 40 + 80]);
	EXPECT_EQ(30, engine->_saveLoadThumbnail[160 * 80 - 1]);
	key(kEscape);
	// Loading, an entry with an empty description is black.
	save(2, "");
	key(kF3);
	ASSERT_EQ("", engine->_saveLoadEntries[0].description);
	engine->updateSaveLoadMenu(67, 77);
	EXPECT_EQ(0, engine->_saveLoadThumbnail[160 * 40 + 80]);
}

// What the player sees of a save in the lists is the game he saved, not the screen he saved it on.
TEST_F(TormvaleSaveLoadScreen, ASaveMadeOnTheScreenShowsTheGameInItsThumbnail) {
	setMarkedPalette();
	engine->_screen->fillRect(0, 0, 639, 479, 30);
	engine->_screen->update();
	key(kF2);
	// The menu's frames cover the game on the screen.
	engine->_screen->fillRect(0, 0, 639, 479, 31);
	engine->_screen->update();
	type("A");
	key(kReturn);
	ASSERT_EQ(1, engine->saves);
	const SaveStateDescriptor saved = meta.querySaveMetaInfos(host().target().c_str(), 1);
	ASSERT_EQ("A", saved.getDescription().encode());
	const Graphics::Surface *thumbnail = saved.getThumbnail().get();
	ASSERT_NE(nullptr, thumbnail);
	for (const Common::Point p : { Common::Point(0, 0), Common::Point(thumbnail->w / 2, thumbnail->h / 2),
	                               Common::Point(thumbnail->w - 1, thumbnail->h - 1) }) {
		byte r, g, b;
		thumbnail->format.colorToRGB(thumbnail->getPixel(p.x, p.y), r, g, b);
		EXPECT_EQ(255, r) << p.x << "," << p.y;
		EXPECT_EQ(0, g) << p.x << "," << p.y;
	}
}

TEST_F(TormvaleSaveLoadScreen, ArrowsRowsAndTheTypingCursor) {
	// Without saves, loading shows neither arrow.
	key(kF3);
	draw();
	EXPECT_TRUE(drawnAt(0, 0, 0));
	EXPECT_FALSE(drawnAt(3, 0, 0));
	EXPECT_FALSE(drawnAt(4, 0, 0));
	key(kEscape);

	for (int slot = 1; slot <= 10; slot++)
		save(slot, Common::String::format("save %d", slot).c_str());
	key(kF3);
	const struct {
		int16 selected, top;
		bool up, down;
	} arrows[] = { { 0, 0, false, true }, { 3, 0, true, true }, { 9, 4, true, false },
		           { 9, 3, true, true },  { 0, 1, true, true } };
	for (const auto &a : arrows) {
		engine->_saveLoadSelected = a.selected;
		engine->_saveLoadTopRow = a.top;
		draw();
		EXPECT_EQ(a.up, drawnAt(3, 0, 0)) << a.selected << " " << a.top;
		EXPECT_EQ(a.down, drawnAt(4, 0, 0)) << a.selected << " " << a.top;
	}
	// The selected row's highlight (1) and frame (2) at its top-left.
	engine->_saveLoadSelected = 5;
	engine->_saveLoadTopRow = 3;
	draw();
	EXPECT_TRUE(drawnAt(1, 261, 120));
	EXPECT_TRUE(drawnAt(2, 261, 120));
	EXPECT_FALSE(drawnAt(1, 261, 62));
	// Right shows a long description from further on, as long as the rest does not fit; Left back.
	key(kEscape);
	save(11, "a very long description of the game that was saved here, longer than the row is wide");
	key(kF3);
	ASSERT_EQ(11, engine->_saveLoadEntries[0].slot);
	for (int i = 1; i <= 3; i++) {
		key(275);
		EXPECT_EQ(i, engine->_saveLoadScrollPos);
	}
	key(276);
	EXPECT_EQ(2, engine->_saveLoadScrollPos);
	for (int i = 0; i < 200; i++)
		key(275);
	const int16 end = engine->_saveLoadScrollPos;
	EXPECT_GT(end, 2);
	EXPECT_LT(end, 88);
	key(kEscape);

	// Typing: the cursor changes every 10 frames; a long text scrolls one character a frame
	// until its end fits.
	key(kF2);
	type("x");
	ASSERT_TRUE(engine->_saveLoadEditing);
	EXPECT_FALSE(engine->_saveLoadCursorVisible);
	for (int i = 0; i < 9; i++)
		draw();
	EXPECT_FALSE(engine->_saveLoadCursorVisible);
	draw();
	EXPECT_TRUE(engine->_saveLoadCursorVisible);
	for (int i = 0; i < 9; i++)
		draw();
	EXPECT_TRUE(engine->_saveLoadCursorVisible);
	draw();
	EXPECT_FALSE(engine->_saveLoadCursorVisible);
	EXPECT_EQ(0, engine->_saveLoadScrollPos);
	for (int i = 0; i < 80; i++)
		key('w', 'w');
	int16 last = engine->_saveLoadScrollPos;
	int steps = 0;
	for (int i = 0; i < 100; i++) {
		draw();
		EXPECT_LE(engine->_saveLoadScrollPos - last, 1);
		steps += engine->_saveLoadScrollPos - last;
		last = engine->_saveLoadScrollPos;
	}
	EXPECT_GT(steps, 10);
	draw();
	EXPECT_EQ(last, engine->_saveLoadScrollPos);
	// Backspace takes a character and one step of the scroll back.
	key(kBackspace);
	EXPECT_EQ(last - 1, engine->_saveLoadScrollPos);
}
