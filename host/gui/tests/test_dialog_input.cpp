// The host's dialogs as a player works them in a window: laid out on a game screen, given mouse
// and key events and drawn, without a window (a dialog runner of the test does what the back
// end's does).

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/events.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "graphics/surface.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/options-container.h"
#include "gui/painter.h"
#include "gui/saveload.h"
#include "testing/failing_saves.h"
#include "testing/testing.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace GUI;
using Common::String;
using Common::StringArray;
using Common::U32String;
using Common::U32StringArray;

namespace Common {
// Texts in failure messages as UTF-8.
void PrintTo(const U32String &s, std::ostream *os) {
	*os << '"' << s.encode().c_str() << '"';
}
} // End of namespace Common

namespace {

const int kScreenW = 320, kScreenH = 200;

// A thumbnail of one colour (RGB565, as saves keep them).
Graphics::Surface *solidThumbnail(uint16 colour) {
	Graphics::Surface *s = new Graphics::Surface();
	s->create(160, 100, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	for (int y = 0; y < s->h; ++y)
		for (int x = 0; x < s->w; ++x)
			s->setPixel(x, y, colour);
	return s;
}

// An options page of the engine: one check box bound to "fast_walk".
class PageWidget : public OptionsContainerWidget {
public:
	PageWidget(GuiObject *boss, const String &name, const String &domain)
		: OptionsContainerWidget(boss, name, "TestGameOptionsDialog", domain) {
		_box = new CheckboxWidget(widgetsBoss(), "TestGameOptionsDialog.fastWalk", U32String("Fast walk"));
	}
	void load() override { _box->setState(ConfMan.getBool("fast_walk", _domain)); }
	bool save() override {
		ConfMan.setBool("fast_walk", _box->getState(), _domain);
		return true;
	}

private:
	CheckboxWidget *_box;
};

// Saves in slots 0 (the autosave), 2, 3 and 7 of six (0 to 5, 7 above the last one); each
// save's details come from querySaveMetaInfos, the thumbnail of slot 3 is red.
class SavesMetaEngine : public MetaEngine {
public:
	const char *getName() const override { return "dialogtest"; }
	Common::Error createInstance(OSystem *, Engine **, const ADGameDescription *) const override {
		return Common::Error(Common::kUnsupportedGameidError);
	}
	int getMaximumSaveSlot() const override { return 5; }
	SaveStateList listSaves(const char *target) const override {
		EXPECT_STREQ("savegame", target);
		SaveStateList list;
		list.push_back(SaveStateDescriptor(this, 7, U32String("Old one")));
		if (withAutosave)
			list.push_back(SaveStateDescriptor(this, 0, U32String("Autosave")));
		list.push_back(SaveStateDescriptor(this, 3, U32String("In the garden")));
		list.push_back(SaveStateDescriptor(this, 2, U32String("At the gate")));
		if (withUnnamed)
			list.push_back(SaveStateDescriptor(this, 1, U32String()));
		if (everySlotUsed) {
			list.push_back(SaveStateDescriptor(this, 1, U32String("First")));
			list.push_back(SaveStateDescriptor(this, 4, U32String("Fourth")));
			list.push_back(SaveStateDescriptor(this, 5, U32String("Fifth")));
		}
		return list;
	}
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override {
		queried.push_back(slot);
		// Slot 3's details read from its file, as a game's do.
		if (slot == 3 && readsItsFile) {
			Common::InSaveFile *file = g_system->getSavefileManager()->openForLoading(getSavegameFile(slot, target));
			if (!file)
				return SaveStateDescriptor();
			delete file;
		}
		SaveStateDescriptor d(this, slot, U32String("details"));
		if (String(target) != "savegame" || (slot != 0 && slot != 2 && slot != 3 && slot != 7 && (slot != 1 || !withUnnamed)))
			return SaveStateDescriptor();
		d.setSaveDate(2026, 12, slot + 1);
		d.setSaveTime(14, 30 + slot);
		d.setPlayTime((uint32)(slot * 60 + 5) * 60000u);
		if (slot == 3)
			d.setThumbnail(solidThumbnail(0xF800));
		return d;
	}
	GUI::OptionsContainerWidget *buildEngineOptionsWidget(GuiObject *boss, const String &name,
	                                                      const String &target) const override {
		return new PageWidget(boss, name, target);
	}
	mutable Common::Array<int> queried;
	bool withAutosave = true;
	bool withUnnamed = false;  // a save in slot 1 with no description
	bool everySlotUsed = false;  // saves in slots 1, 4 and 5 too
	bool readsItsFile = false;  // slot 3's details read from its file
};

Common::Event key(Common::KeyCode kc, uint16 ascii = 0, uint8 flags = 0) {
	Common::Event e(Common::EVENT_KEYDOWN);
	e.kbd = Common::KeyState(kc, ascii ? ascii : Common::defaultAsciiForKeyCode(kc), flags);
	return e;
}

Common::Event mouse(Common::EventType type, const Common::Point &p) {
	Common::Event e(type);
	e.mouse = p;
	return e;
}

// The centre of a widget on the screen.
Common::Point centreOf(const Dialog &dialog, const char *name) {
	const Widget *w = dialog.findWidget(name);
	EXPECT_NE(nullptr, w) << name;
	if (!w)
		return Common::Point();
	const Common::Rect r = w->getAbsRect();
	return Common::Point((int16)((r.left + r.right) / 2), (int16)((r.top + r.bottom) / 2));
}

// Types a text as key presses.
void type(Dialog &dialog, const char *text) {
	for (const char *c = text; *c; ++c)
		dialog.handleEvent(key((Common::KeyCode)(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c), (uint16)*c));
}

// A step of the user: "key:NAME", "type:TEXT" or "click:WIDGET".
void act(Dialog &dialog, const String &step) {
	static const struct {
		const char *name;
		Common::KeyCode key;
		uint8 flags;
	} kKeys[] = {
		{ "up", Common::KEYCODE_UP, 0 }, { "down", Common::KEYCODE_DOWN, 0 }, { "left", Common::KEYCODE_LEFT, 0 },
		{ "right", Common::KEYCODE_RIGHT, 0 }, { "pgup", Common::KEYCODE_PAGEUP, 0 },
		{ "pgdn", Common::KEYCODE_PAGEDOWN, 0 }, { "home", Common::KEYCODE_HOME, 0 }, { "end", Common::KEYCODE_END, 0 },
		{ "tab", Common::KEYCODE_TAB, 0 }, { "backtab", Common::KEYCODE_TAB, Common::KBD_SHIFT },
		{ "return", Common::KEYCODE_RETURN, 0 }, { "escape", Common::KEYCODE_ESCAPE, 0 },
		{ "space", Common::KEYCODE_SPACE, 0 }, { "backspace", Common::KEYCODE_BACKSPACE, 0 },
	};
	if (step.hasPrefix("type:")) {
		type(dialog, step.c_str() + 5);
		return;
	}
	if (step == "repeat:escape") {
		Common::Event e = key(Common::KEYCODE_ESCAPE);
		e.kbdRepeat = true;
		dialog.handleEvent(e);
		return;
	}
	if (step.hasPrefix("click:")) {
		dialog.handleEvent(mouse(Common::EVENT_LBUTTONDOWN, centreOf(dialog, step.c_str() + 6)));
		return;
	}
	for (const auto &k : kKeys) {
		if (step == String("key:") + k.name) {
			dialog.handleEvent(key(k.key, 0, k.flags));
			return;
		}
	}
	ADD_FAILURE() << "unknown step " << step.c_str();
}

StringArray split(const char *steps) {
	StringArray out;
	String cur;
	for (const char *c = steps; *c; ++c) {
		if (*c == ' ') {
			if (!cur.empty())
				out.push_back(cur);
			cur.clear();
		} else {
			cur += *c;
		}
	}
	if (!cur.empty())
		out.push_back(cur);
	return out;
}

// The test's dialog runner: lays the dialog out on the screen and plays the user's steps for it
// (the next list of steps for each dialog run).
// It notes each dialog's name, and "open" after it when the steps left the dialog open.
struct Player {
	Common::Array<StringArray> runs;
	uint next = 0;
	StringArray shown;
	static void run(Dialog &dialog, void *refCon) {
		Player *p = (Player *)refCon;
		dialog.reflowLayout(kScreenW, kScreenH);
		if (p->next < p->runs.size()) {
			for (const String &step : p->runs[p->next])
				act(dialog, step);
			++p->next;
		}
		p->shown.push_back(dialog.getName() + (dialog.isOpen() ? " open" : ""));
	}
	void play(std::initializer_list<const char *> steps) {
		for (const char *s : steps)
			runs.push_back(split(s));
		g_gui.setDialogRunner(&Player::run, this);
	}
};

// The picture a shown dialog draws, and how many pixels of it have a colour.
struct Picture {
	Graphics::Surface surface;
	Picture() { surface.create(kScreenW, kScreenH, Graphics::PixelFormat::createFormatARGB32()); }
	~Picture() { surface.free(); }
	void draw(const Dialog &dialog) {
		DialogPainter painter(surface);
		painter.fill(Common::Rect(0, 0, kScreenW, kScreenH), 0);
		dialog.drawDialog(painter);
	}
	uint32 at(int x, int y) const { return *(const uint32 *)surface.getBasePtr(x, y); }
	int count(const Common::Rect &r, uint32 colour) const {
		int n = 0;
		for (int y = r.top; y < r.bottom; ++y)
			for (int x = r.left; x < r.right; ++x)
				n += at(x, y) == colour;
		return n;
	}
};

// Runs a dialog and, while a runner shows it, what check does with it.
void whileShown(Dialog &dialog, const std::function<void(Dialog &)> &check) {
	struct Shown {
		static void run(Dialog &d, void *refCon) {
			d.reflowLayout(kScreenW, kScreenH);
			(*(const std::function<void(Dialog &)> *)refCon)(d);
		}
	};
	g_gui.setDialogRunner(&Shown::run, (void *)&check);
	dialog.runModal();
	g_gui.setDialogRunner(nullptr, nullptr);
}

class DialogInputTest : public ::testing::Test {
protected:
	void SetUp() override {
		reset();
		ConfMan.addGameDomain("savegame");
		ConfMan.setActiveDomain("savegame");
	}
	void TearDown() override {
		reset();
		ConfMan.setActiveDomain("");
		ConfMan.removeGameDomain("savegame");
	}
	void reset() {
		g_gui.setDialogRunner(nullptr, nullptr);
		g_gui.clearRecords();
		MessageDialog::setHeadlessAnswer(-1);
		SaveLoadChooser::setScriptedChoice(-1);
		Engine::resetQuitState();
	}
	// Runs a chooser and, while a runner shows it, what check does with it.
	void showChooser(bool saveMode, const std::function<void(SaveLoadChooserDialog &)> &check) {
		SaveLoadChooserDialog d(U32String(saveMode ? "Save game:" : "Load game:"), U32String(saveMode ? "Save" : "Load"),
		                        saveMode, &_meta, "savegame");
		struct Shown {
			static void run(Dialog &dialog, void *refCon) {
				dialog.reflowLayout(kScreenW, kScreenH);
				(*(const std::function<void(SaveLoadChooserDialog &)> *)refCon)((SaveLoadChooserDialog &)dialog);
			}
		};
		g_gui.setDialogRunner(&Shown::run, (void *)&check);
		d.runModal();
		g_gui.setDialogRunner(nullptr, nullptr);
	}

	SavesMetaEngine _meta;
};

U32StringArray lines(std::initializer_list<const char *> list) {
	U32StringArray a;
	for (const char *s : list)
		a.push_back(U32String(s));
	return a;
}

} // End of anonymous namespace

TEST_F(DialogInputTest, ChooserListsTheSlotsAndShowsTheChosenSave) {
	// Saving lists every slot up to the last and the saves above it; the autosave slot is
	// write-protected, so the first free slot is chosen. Loading lists only the saves.
	showChooser(true, [](SaveLoadChooserDialog &save) {
		const ListWidget *list = (const ListWidget *)save.findWidget("SaveLoadChooser.List");
		EXPECT_EQ(lines({ "0. Autosave", "1. ", "2. At the gate", "3. In the garden", "4. ", "5. ", "7. Old one" }),
		          list->getList());
		EXPECT_EQ(1, list->getSelected());
		EXPECT_EQ(save.findWidget("SaveLoadChooser.Name"), save.getFocus());
		EXPECT_TRUE(save.findWidget("SaveLoadChooser.Name")->isVisible());
	});

	// A free autosave slot is not chosen either.
	_meta.withAutosave = false;
	showChooser(true, [](SaveLoadChooserDialog &save) {
		EXPECT_EQ(U32String("0. "), ((const ListWidget *)save.findWidget("SaveLoadChooser.List"))->getList()[0]);
		EXPECT_EQ(1, save.getSelectedLine());
	});
	_meta.withAutosave = true;

	// A save with no description (its header's is empty) is a save all the same: it is not
	// the free slot chosen first, and chosen it shows its details.
	_meta.withUnnamed = true;
	showChooser(true, [](SaveLoadChooserDialog &save) {
		EXPECT_EQ(4, save.getSelectedLine());
		act(save, "key:home");
		act(save, "key:down");
		EXPECT_EQ(1, save.getSelectedLine());
		EXPECT_EQ(U32String("Date: 2026-12-02"), ((StaticTextWidget *)save.findWidget("SaveLoadChooser.Date"))->getLabel());
	});
	_meta.withUnnamed = false;

	// With every slot used, the first save that can be written over is chosen (not the
	// autosave's, which the chooser would not save in).
	_meta.everySlotUsed = true;
	showChooser(true, [](SaveLoadChooserDialog &save) {
		EXPECT_EQ(1, save.getSelectedLine());
		EXPECT_EQ(U32String("First"), ((EditTextWidget *)save.findWidget("SaveLoadChooser.Name"))->getEditString());
		EXPECT_TRUE(save.findWidget("SaveLoadChooser.Choose")->isEnabled());
	});
	_meta.everySlotUsed = false;

	showChooser(false, [](SaveLoadChooserDialog &load) {
		const ListWidget *list = (const ListWidget *)load.findWidget("SaveLoadChooser.List");
		EXPECT_EQ(lines({ "0. Autosave", "2. At the gate", "3. In the garden", "7. Old one" }), list->getList());
		EXPECT_EQ(0, list->getSelected());
		EXPECT_EQ(list, load.getFocus());
		EXPECT_FALSE(load.findWidget("SaveLoadChooser.Name")->isVisible());

		// The chosen save's details, each time the choice moves.
		struct Case {
			int line;
			const char *date, *time, *playTime;
			bool thumbnail;
		} cases[] = {
			{ 0, "Date: 2026-12-01", "Time: 14:30", "Playtime: 0:05", false },
			{ 2, "Date: 2026-12-04", "Time: 14:33", "Playtime: 3:05", true },
			{ 3, "Date: 2026-12-08", "Time: 14:37", "Playtime: 7:05", false },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.line);
			act(load, "key:home");
			for (int i = 0; i < c.line; ++i)
				act(load, "key:down");
			EXPECT_EQ(c.line, load.getSelectedLine());
			EXPECT_EQ(U32String(c.date), ((StaticTextWidget *)load.findWidget("SaveLoadChooser.Date"))->getLabel());
			EXPECT_EQ(U32String(c.time), ((StaticTextWidget *)load.findWidget("SaveLoadChooser.Time"))->getLabel());
			EXPECT_EQ(U32String(c.playTime), ((StaticTextWidget *)load.findWidget("SaveLoadChooser.PlayTime"))->getLabel());
			EXPECT_EQ(c.thumbnail, (bool)((GraphicsWidget *)load.findWidget("SaveLoadChooser.Thumbnail"))->getSurface());
		}

		// Drawn: the chosen line in the focus colour, the red thumbnail in its place.
		act(load, "key:home");
		act(load, "key:down");
		act(load, "key:down");
		Picture picture;
		picture.draw(load);
		const Common::Rect thumb = load.findWidget("SaveLoadChooser.Thumbnail")->getAbsRect();
		EXPECT_GT(picture.count(thumb, 0xFFFF0000), thumb.width() * thumb.height() / 2);
		const ListWidget *shown = (const ListWidget *)load.findWidget("SaveLoadChooser.List");
		const Common::Rect listRect = shown->getAbsRect();
		const int lineH = (listRect.height() - 2) / shown->visibleLines();
		const Common::Rect chosen(listRect.left + 1, listRect.top + 1 + 2 * lineH, listRect.right - 1, listRect.top + 1 + 3 * lineH);
		EXPECT_GT(picture.count(chosen, kDialogFocus), chosen.width() * chosen.height() / 2);
		const Common::Rect first(listRect.left + 1, listRect.top + 1, listRect.right - 1, listRect.top + 1 + lineH);
		EXPECT_EQ(0, picture.count(first, kDialogFocus));
		EXPECT_GT(picture.count(first, kDialogText), 10) << "the first line's text";
		// The shade over the game around the box.
		EXPECT_EQ((uint32)kDialogShade, picture.at(0, 0));
		EXPECT_EQ((uint32)kDialogBackground, picture.at(load.getAbsX() + 2, load.getAbsY() + load.getHeight() - 3));
	});
}

// Saving does not choose a free slot at whose name something lies that the list of saves leaves
// out (a folder, a link to itself): the save would fail there. With nothing else free, the first
// save that can be written over is chosen, not such a slot.
TEST_F(DialogInputTest, ChooserPassesOverSlotsWhereSomethingLies) {
	Testing::TestHost host("savegame");
	const String folder = host.saveDir() + "/";
	ASSERT_EQ(0, mkdir((folder + _meta.getSavegameFile(1, "savegame")).c_str(), 0755));
	ASSERT_EQ(0, symlink(_meta.getSavegameFile(4, "savegame").c_str(), (folder + _meta.getSavegameFile(4, "savegame")).c_str()));
	showChooser(true, [](SaveLoadChooserDialog &save) {
		EXPECT_EQ(5, save.getSelectedLine());
		EXPECT_EQ(U32String("5. "), ((const ListWidget *)save.findWidget("SaveLoadChooser.List"))->getList()[5]);
	});
	ASSERT_EQ(0, mkdir((folder + _meta.getSavegameFile(5, "savegame")).c_str(), 0755));
	showChooser(true, [](SaveLoadChooserDialog &save) {
		EXPECT_EQ(2, save.getSelectedLine());
		EXPECT_EQ(U32String("At the gate"), ((EditTextWidget *)save.findWidget("SaveLoadChooser.Name"))->getEditString());
	});
	struct stat st;
	ASSERT_EQ(0, lstat((folder + _meta.getSavegameFile(1, "savegame")).c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The chosen save's details the system fails to read: the save stays listed, the failure is told
// under the list naming its file, and the row goes once a save's details read again.
TEST_F(DialogInputTest, ChooserTellsASaveWhoseDetailsCannotBeRead) {
	Testing::TestHost host("savegame");
	const String name = _meta.getSavegameFile(3, "savegame");
	FILE *save = fopen((host.saveDir() + "/" + name).c_str(), "wb");
	ASSERT_TRUE(save);
	fputs("a save", save);
	fclose(save);
	Testing::FailingSaves *failing = new Testing::FailingSaves(host.saveDir());
	host.system().setSaveFileManager(failing);
	_meta.readsItsFile = true;
	showChooser(false, [&](SaveLoadChooserDialog &load) {
		const StaticTextWidget *problem = (const StaticTextWidget *)load.findWidget("SaveLoadChooser.Problem");
		const StaticTextWidget *date = (const StaticTextWidget *)load.findWidget("SaveLoadChooser.Date");
		EXPECT_FALSE(problem->isVisible());
		// Line 2 is slot 3.
		failing->fault = Testing::FailingSaves::kReadsFail;
		act(load, "key:down");
		act(load, "key:down");
		ASSERT_EQ(2, load.getSelectedLine());
		EXPECT_EQ(U32String(), date->getLabel());
		EXPECT_TRUE(problem->isVisible());
		EXPECT_GT(problem->getWidth(), 0) << "not laid out";
		const String told = problem->getLabel().encode();
		EXPECT_TRUE(told.contains(name + ": " + strerror(EIO))) << told.c_str();
		EXPECT_EQ(U32String("2. At the gate"), ((const ListWidget *)load.findWidget("SaveLoadChooser.List"))->getList()[1]);
		// The next reads work.
		failing->fault = Testing::FailingSaves::kNoFault;
		act(load, "key:up");
		EXPECT_FALSE(problem->isVisible());
		act(load, "key:down");
		EXPECT_FALSE(problem->isVisible());
		EXPECT_EQ(U32String("Date: 2026-12-04"), date->getLabel());
	});
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_TRUE(g_gui.getErrorLog()[0].encode().contains(name)) << g_gui.getErrorLog()[0].encode().c_str();
}

// Another run of the program saves in the free slot the chooser shows chosen, while it shows it:
// choosing it then does not write over that save. The dialog stays open, tells why, and has read
// the list again (here the slot is passed over: something is at its name); the name typed stays.
TEST_F(DialogInputTest, ChooserKeepsASaveThatReachedAFreeSlotWhileShown) {
	Testing::TestHost host("savegame");
	const String path = host.saveDir() + "/" + _meta.getSavegameFile(1, "savegame");
	showChooser(true, [&](SaveLoadChooserDialog &save) {
		ASSERT_EQ(1, save.getSelectedLine());
		act(save, "type:Mine");
		FILE *other = fopen(path.c_str(), "wb");
		ASSERT_TRUE(other);
		fputs("the other run's save", other);
		fclose(other);
		// The game lists and describes it as the save it is.
		_meta.withUnnamed = true;
		act(save, "key:return");
		EXPECT_TRUE(save.isOpen()) << "the slot was chosen";
		EXPECT_EQ(4, save.getSelectedLine());
		EXPECT_EQ(U32String("Mine"), ((EditTextWidget *)save.findWidget("SaveLoadChooser.Name"))->getEditString());
		const StaticTextWidget *problem = (const StaticTextWidget *)save.findWidget("SaveLoadChooser.Problem");
		EXPECT_TRUE(problem->isVisible());
		EXPECT_TRUE(problem->getLabel().encode().contains("Slot 1")) << problem->getLabel().encode().c_str();
		EXPECT_GT(problem->getWidth(), 0) << "not laid out";
		act(save, "key:return");
		EXPECT_FALSE(save.isOpen());
		EXPECT_EQ(4, save.getResult());
	});
	EXPECT_EQ(1u, g_gui.getErrorLog().size());
}

// A free slot whose file is no save the game describes (cut short) is passed over at first, but
// the player may choose it: it is what made the slot free, not a save made since.
TEST_F(DialogInputTest, ChooserTakesAFreeSlotChosenOverAFileThatIsNoSave) {
	Testing::TestHost host("savegame");
	FILE *cut = fopen((host.saveDir() + "/" + _meta.getSavegameFile(1, "savegame")).c_str(), "wb");
	ASSERT_TRUE(cut);
	fputs("cut", cut);
	fclose(cut);
	showChooser(true, [&](SaveLoadChooserDialog &save) {
		ASSERT_EQ(4, save.getSelectedLine());
		for (const char *step : { "key:up", "key:up", "key:up" })
			act(save, step);
		ASSERT_EQ(1, save.getSelectedLine());
		act(save, "type:Mine");
		act(save, "key:return");
		EXPECT_FALSE(save.isOpen());
		EXPECT_EQ(1, save.getResult());
	});
	EXPECT_TRUE(g_gui.getErrorLog().empty());
}

TEST_F(DialogInputTest, ChooserIsWorkedWithKeysAndMouse) {
	struct Case {
		bool saveMode;
		const char *steps;
		int slot;  // -2: the dialog stays open
		const char *desc;
	} cases[] = {
		// Saving: a name typed into the first free slot, Return.
		{ true, "type:Hi_there key:return", 1, "Hi_there" },
		{ true, "type:Hix key:backspace key:space type:A key:return", 1, "Hi A" },
		// A used slot brings its name; the name is edited wherever the focus is.
		{ true, "key:down key:backspace type:X key:return", 2, "At the gatX" },
		{ true, "key:down key:down key:tab type:Y click:SaveLoadChooser.Choose", 3, "In the gardenY" },
		// The list's own Return.
		{ true, "key:down key:down key:down key:backtab key:return", 4, "" },
		// The write-protected autosave slot cannot be overwritten.
		{ true, "key:home key:return click:SaveLoadChooser.Choose", -2, "" },
		{ true, "key:end key:return", 7, "Old one" },
		{ true, "key:pgdn key:pgup key:return", 0 - 2, "" },
		{ true, "key:pgdn key:pgup key:down key:return", 1, "" },
		{ true, "type:abc key:escape", -1, "" },
		{ true, "type:abc click:SaveLoadChooser.Cancel", -1, "" },
		// Loading: the first save, the one below, the last, a click on the list.
		{ false, "key:return", 0, "Autosave" },
		{ false, "key:down key:return", 2, "At the gate" },
		{ false, "key:down key:up key:up key:return", 0, "Autosave" },
		{ false, "key:end key:down click:SaveLoadChooser.Choose", 7, "Old one" },
		{ false, "key:pgdn key:space", 7, "Old one" },
		{ false, "type:xyz key:tab key:tab key:return", 0, "Autosave" },  // the focus on "Load"
		{ false, "key:down key:backtab key:backtab key:return", -1, "" },  // back to "Cancel"
		{ false, "key:escape", -1, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.saveMode ? "save: " : "load: ") << c.steps);
		SaveLoadChooserDialog d(U32String("Save game:"), U32String("Save"), c.saveMode, &_meta, "savegame");
		Player player;
		player.play({ c.steps });
		const int slot = d.runModal();
		g_gui.setDialogRunner(nullptr, nullptr);
		const bool open = c.slot == -2;
		EXPECT_EQ(StringArray(1, String(open ? "SaveLoadChooser open" : "SaveLoadChooser")), player.shown);
		// A dialog the user left open ends with the scripted answer (a cancel).
		EXPECT_EQ(open ? -1 : c.slot, slot);
		EXPECT_EQ(U32String(open ? "" : c.desc), d.getDescription());
	}
}

TEST_F(DialogInputTest, ListAndFieldLimits) {
	ListWidget list(nullptr, "list");
	list.setSize(100, 2 + 3 * 10);  // three lines of 10 pixels
	list.setLineHeight(10);
	list.setList(lines({ "a", "b", "c", "d", "e", "f", "g" }));
	EXPECT_EQ(-1, list.getSelected());
	struct Case {
		Common::KeyCode key;
		int selected, scroll;
	} cases[] = {
		{ Common::KEYCODE_DOWN, 0, 0 },     // from no line to the first
		{ Common::KEYCODE_UP, 0, 0 },       // stops at the first
		{ Common::KEYCODE_PAGEDOWN, 3, 1 }, // a page of three lines, scrolled so that it shows
		{ Common::KEYCODE_PAGEDOWN, 6, 4 },
		{ Common::KEYCODE_DOWN, 6, 4 },     // stops at the last
		{ Common::KEYCODE_PAGEUP, 3, 3 },
		{ Common::KEYCODE_HOME, 0, 0 },
		{ Common::KEYCODE_END, 6, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_TRUE(list.handleKeyDown(Common::KeyState(c.key)));
		EXPECT_EQ(c.selected, list.getSelected());
		EXPECT_EQ(c.scroll, list.getScrollPos());
	}
	EXPECT_FALSE(list.handleKeyDown(Common::KeyState(Common::KEYCODE_a)));
	// Clicks select the line under the pointer; below the last line nothing changes.
	list.handleMouseWheel(-1);
	EXPECT_EQ(1, list.getScrollPos());
	list.handleMouseDown(5, 1 + 10 + 5);
	EXPECT_EQ(2, list.getSelected());
	list.handleMouseWheel(1);
	list.handleMouseWheel(1);
	EXPECT_EQ(4, list.getScrollPos()) << "the wheel stops where the last line is at the bottom";
	list.handleMouseDown(5, 1 + 20 + 5);
	EXPECT_EQ(6, list.getSelected());

	EditTextWidget field(nullptr, "field", U32String("ab"));
	field.setMaxLength(4);
	for (const char *c = "cdef"; *c; ++c)
		EXPECT_TRUE(field.handleKeyDown(Common::KeyState((Common::KeyCode)*c, (uint16)*c)));
	EXPECT_EQ(U32String("abcd"), field.getEditString()) << "typing stops at the maximum length";
	EXPECT_FALSE(field.handleKeyDown(Common::KeyState(Common::KEYCODE_a, 'a', Common::KBD_CTRL)));
	EXPECT_FALSE(field.handleKeyDown(Common::KeyState(Common::KEYCODE_RETURN)));
	EXPECT_FALSE(field.handleKeyDown(Common::KeyState(Common::KEYCODE_F5)));
	for (int i = 0; i < 6; ++i)
		EXPECT_TRUE(field.handleKeyDown(Common::KeyState(Common::KEYCODE_BACKSPACE)));
	EXPECT_EQ(U32String(), field.getEditString());
}

// A save's name drawn in the dialogs: each character the GUI font has no glyph for (a letter past
// ASCII, a sign, an emoji, a control character) shows as a mark of its own, not as a gap, and
// takes the room it is measured with.
TEST_F(DialogInputTest, NamesPastTheFontsLettersShowEveryCharacter) {
	const struct {
		const char *what;
		uint32 c;
	} cases[] = {
		{ "e acute", 0xE9 }, { "euro sign", 0x20AC }, { "CJK", 0x4E2D }, { "emoji", 0x1F600 }, { "control", 0x01 },
		{ "nul", 0 },
	};
	Picture picture;
	DialogPainter painter(picture.surface);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		U32String one("a"), two("a");
		one += c.c;
		two += c.c;
		two += c.c;
		const Common::Rect r(10, 10, 200, 10 + painter.rowHeight());
		int counts[3] = {};
		const U32String texts[3] = { U32String("a"), one, two };
		for (int i = 0; i < 3; ++i) {
			painter.fill(r, kDialogWidget);
			painter.text(texts[i], r, kDialogText);
			counts[i] = picture.count(r, kDialogText);
		}
		EXPECT_GT(counts[1], counts[0]) << "the character shows";
		EXPECT_GT(counts[2], counts[1]) << "each one shows";
		EXPECT_GT(painter.textWidth(two), painter.textWidth(one));
	}
}

// An engine whose saves the chooser lists (through SavesMetaEngine) and that records what the
// dialogs ask of it.
class MenuEngine : public Engine {
public:
	MenuEngine() : Engine(nullptr) {}
	Common::Error run() override { return Common::kNoError; }
	bool hasFeature(EngineFeature) const override { return true; }
	bool canSaveGameStateCurrently(U32String *) override { return true; }
	bool canLoadGameStateCurrently(U32String *) override { return canLoad; }
	Common::Error saveGameState(int slot, const String &desc, bool) override {
		calls.push_back(String::format("save %d %s", slot, desc.c_str()));
		return Common::kNoError;
	}
	Common::Error loadGameState(int slot) override {
		calls.push_back(String::format("load %d", slot));
		return Common::kNoError;
	}
	void syncSoundSettings() override { calls.push_back("sync"); }
	bool canLoad = true;
	StringArray calls;
};

TEST_F(DialogInputTest, MainMenuLeadsToTheChooser) {
	struct Case {
		const char *menu, *chooser;  // the steps in the menu and in the chooser that follows
		bool canLoad;
		const char *call;            // what the engine was asked, or null
		bool quit;
	} cases[] = {
		{ "key:down key:down key:return", "type:Menu_save key:return", true, "save 1 Menu_save", false },
		{ "key:down key:return", "key:down key:return", true, "load 2", false },
		{ "click:GlobalMenu.Save", "key:down key:down key:down key:return", true, "save 4 Save 4", false },
		{ "click:GlobalMenu.Load", "key:escape", true, nullptr, false },
		// The disabled "Load" is passed over and cannot be clicked.
		{ "key:down key:return", "type:x key:return", false, "save 1 x", false },
		{ "click:GlobalMenu.Load", "", false, nullptr, false },
		// Up from "Resume" wraps round to "Quit"; Tab goes on as Down does.
		{ "key:up key:return", "", true, nullptr, true },
		{ "key:tab key:tab key:space", "key:escape", true, nullptr, false },
		{ "key:escape", "", true, nullptr, false },
		{ "key:return", "", true, nullptr, false },
		// Escape held from the game: its repeats leave the menu open.
		{ "repeat:escape key:down key:return", "key:escape", true, nullptr, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.menu);
		Engine::resetQuitState();
		Engine::setLaunchContext("savegame", &_meta);
		MenuEngine engine;
		Engine::setLaunchContext("", nullptr);
		engine.canLoad = c.canLoad;
		Player player;
		player.play({ c.menu, c.chooser });
		engine.openMainMenuDialog();
		g_gui.setDialogRunner(nullptr, nullptr);
		EXPECT_EQ(c.call ? StringArray(1, String(c.call)) : StringArray(), engine.calls);
		EXPECT_EQ(c.quit, Engine::shouldQuit());
		EXPECT_TRUE(player.shown[0].hasPrefix("MainMenuDialog"));
		EXPECT_EQ(c.call || String(c.chooser) == "key:escape" ? 2u : 1u, player.shown.size());
	}
}

TEST_F(DialogInputTest, MainMenuIsDrawnWithItsTitleAndFocus) {
	ConfMan.set("description", "The Test Game", "savegame");
	Engine::setLaunchContext("savegame", &_meta);
	MenuEngine engine;
	Engine::setLaunchContext("", nullptr);
	engine.canLoad = false;
	MainMenuDialog menu(&engine);
	EXPECT_EQ(U32String("The Test Game"), menu.getTitle());
	whileShown(menu, [](Dialog &d) {
		EXPECT_EQ(d.findWidget("GlobalMenu.Resume"), d.getFocus());
		act(d, "key:down");
		EXPECT_EQ(d.findWidget("GlobalMenu.Save"), d.getFocus());
		Picture picture;
		picture.draw(d);
		// The focused button in the focus colour, the disabled one without it, inside the box.
		const Common::Rect save = d.findWidget("GlobalMenu.Save")->getAbsRect();
		const Common::Rect load = d.findWidget("GlobalMenu.Load")->getAbsRect();
		EXPECT_TRUE(d.getRect().contains(save));
		EXPECT_GT(picture.count(save, kDialogFocus), save.width() * save.height() / 2);
		EXPECT_EQ(0, picture.count(load, kDialogFocus));
		EXPECT_GT(picture.count(load, kDialogDisabledText), 0);
		EXPECT_GT(picture.count(save, kDialogText), 0);
	});
	ConfMan.removeKey("description", "savegame");
}

TEST_F(DialogInputTest, MessageDialogButtons) {
	struct Case {
		const char *alt;
		const char *steps;
		int want;
	} cases[] = {
		{ "Cancel", "key:return", kMessageOK },
		{ "Cancel", "key:right key:return", kMessageAlt },
		{ "Cancel", "key:right key:right key:space", kMessageOK },  // round again
		{ "Cancel", "key:escape", kMessageAlt },
		{ "", "key:escape", kMessageOK },
		{ "Cancel", "click:MessageDialog.Button1", kMessageAlt },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.steps);
		Player player;
		player.play({ c.steps });
		MessageDialog dialog(U32String("Quit the game? Everything not saved is lost."), U32String("Quit"), U32String(c.alt));
		EXPECT_EQ(c.want, dialog.runModal());
		g_gui.setDialogRunner(nullptr, nullptr);
		EXPECT_EQ(StringArray(1, String("MessageDialog")), player.shown);
	}

	// A long text is wrapped inside the screen; the buttons sit under it.
	MessageDialog dialog(U32String("A file of the game could not be read. Check that the game files are complete and not damaged."));
	dialog.reflowLayout(kScreenW, kScreenH);
	EXPECT_LE(dialog.getWidth(), kScreenW);
	EXPECT_GE(dialog.getAbsX(), 0);
	const Common::Rect ok = dialog.findWidget("MessageDialog.Button0")->getAbsRect();
	EXPECT_TRUE(dialog.getRect().contains(ok));
	Picture picture;
	picture.draw(dialog);
	EXPECT_GT(picture.count(Common::Rect(dialog.getAbsX(), dialog.getAbsY(), dialog.getAbsX() + dialog.getWidth(), ok.top),
	                        kDialogText), 100) << "the text is drawn above the button";

	TimedMessageDialog timed(U32String("Saved."), 1500);
	timed.setResult(-1);
	Player quiet;
	quiet.play({ "" });
	struct Tickle {
		static void run(Dialog &d, void *) {
			d.reflowLayout(kScreenW, kScreenH);
			d.handleTickle(1499);
			EXPECT_TRUE(d.isOpen());
			d.handleTickle(1500);
			EXPECT_FALSE(d.isOpen());
		}
	};
	g_gui.setDialogRunner(&Tickle::run, nullptr);
	EXPECT_EQ(kMessageOK, timed.runModal());
}

TEST_F(DialogInputTest, OptionsAreSavedOnlyWithOK) {
	struct Case {
		const char *steps;
		int music, sfx;
		bool mute, fastWalk;
	} cases[] = {
		{ "key:escape", 192, 128, false, false },
		// The focus on the music pop-up: Right raises it, Return too; the dialog stays open.
		{ "key:right key:return", 192, 128, false, false },
		// 192 shows as 80 %, one step up is 90 %; an unchanged volume keeps its value.
		{ "key:right click:ConfigDialog.Ok", 230, 128, false, false },
		{ "key:left key:left key:tab key:right click:ConfigDialog.Ok", 154, 154, false, false },
		{ "click:ConfigDialog.Mute click:TestGameOptionsDialog.fastWalk click:ConfigDialog.Ok", 192, 128, true, true },
		{ "click:ConfigDialog.Mute click:TestGameOptionsDialog.fastWalk click:ConfigDialog.Cancel", 192, 128, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.steps);
		ConfMan.setInt("music_volume", 192, "savegame");
		ConfMan.setInt("sfx_volume", 128, "savegame");
		ConfMan.setBool("mute", false, "savegame");
		ConfMan.setBool("fast_walk", false, "savegame");
		Engine::setLaunchContext("savegame", &_meta);
		MenuEngine engine;
		Engine::setLaunchContext("", nullptr);
		ConfigDialog options;
		EXPECT_EQ("savegame", options.getDomain());
		ASSERT_NE(nullptr, options.getEnginePage());
		Player player;
		player.play({ c.steps });
		options.runModal();
		g_gui.setDialogRunner(nullptr, nullptr);
		EXPECT_EQ(c.music, ConfMan.getInt("music_volume", "savegame"));
		EXPECT_EQ(c.sfx, ConfMan.getInt("sfx_volume", "savegame"));
		EXPECT_EQ(c.mute, ConfMan.getBool("mute", "savegame"));
		EXPECT_EQ(c.fastWalk, ConfMan.getBool("fast_walk", "savegame"));
	}

	// A setting the target does not have shows the one it inherits, and stays there unchanged.
	ConfMan.removeKey("music_volume", "savegame");
	ConfMan.removeKey("mute", "savegame");
	ConfMan.setInt("music_volume", 51, Common::ConfigManager::kApplicationDomain);
	ConfMan.setBool("mute", true, Common::ConfigManager::kApplicationDomain);
	{
		Engine::setLaunchContext("savegame", &_meta);
		MenuEngine engine;
		Engine::setLaunchContext("", nullptr);
		ConfigDialog options;
		whileShown(options, [](Dialog &d) {
			EXPECT_EQ(2u, ((PopUpWidget *)d.findWidget("ConfigDialog.MusicVolume"))->getSelectedTag());
			EXPECT_TRUE(((CheckboxWidget *)d.findWidget("ConfigDialog.Mute"))->getState());
			act(d, "click:ConfigDialog.Ok");
		});
		EXPECT_FALSE(ConfMan.hasKey("music_volume", "savegame"));
		EXPECT_FALSE(ConfMan.hasKey("mute", "savegame"));
		EXPECT_FALSE(ConfMan.hasKey("subtitles", "savegame"));
	}
	ConfMan.removeKey("music_volume", Common::ConfigManager::kApplicationDomain);
	ConfMan.removeKey("mute", Common::ConfigManager::kApplicationDomain);

	// Every row inside the box on a low screen.
	Engine::setLaunchContext("savegame", &_meta);
	MenuEngine engine;
	Engine::setLaunchContext("", nullptr);
	ConfigDialog options;
	options.reflowLayout(kScreenW, kScreenH);
	EXPECT_EQ(options.findWidget("ConfigDialog.MusicVolume"), options.getFocus());
	EXPECT_EQ(8u, options.focusableWidgets().size());  // three volumes, two boxes, the page's, two buttons
	for (const Widget *w : options.focusableWidgets()) {
		SCOPED_TRACE(w->getName().c_str());
		EXPECT_TRUE(options.getRect().contains(w->getAbsRect()));
		EXPECT_TRUE(Common::Rect(kScreenW, kScreenH).contains(options.getRect()));
	}
}
