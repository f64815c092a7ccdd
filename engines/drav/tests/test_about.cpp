#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "graphics/pixelformat.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/about_texts.h"
#include "fixtures/prologue_program.h"
#include "fixtures/scot_writer.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::ShellScreen;
using DravFixtures::numberedText;

namespace {

const int kTexts = 400;

// A game of the given edition on a 512 x 342 test screen, inside an engine of the same size (the
// screen the prologue player draws on). Program string n is "S<n>". Each frame presented is
// kept with the texts of the modal box and its port's font at that moment.
class DravAbout : public Testing::HostFixture {
protected:
	struct Shown {
		std::vector<byte> pixels;
		std::vector<std::string> lines;
		int16 font;
	};

	void SetUp() override {
		HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		static_cast<DravEngine *>(engine.get())->getScreen().create(512, 342, Graphics::PixelFormat::createFormatCLUT8());
		start(kDravV20);
	}
	void TearDown() override {
		shell.reset();
		engine.reset();
		HostFixture::TearDown();
	}

	void start(DravVersion version) {
		shell.reset(new ShellScreen());
		DravGame &g = game();
		g.version = version;
		g.chooseEdition();
		g.basic.reset(new DravBasic());
		g.basic->setToolbox(g.toolbox.get());
		const std::vector<byte> texts = DravFixtures::numberedProgramTexts(kTexts);
		g.basic->loadTables(texts.data(), (uint32)texts.size());
		g.modalBackup.reset(new Graphics::ManagedSurface(512, 342));
		g.storyBackup.reset(new Graphics::ManagedSurface(512, 342));
		g.toolbox->setPresenter(&DravAbout::present, this);
		frames.clear();
	}
	DravGame &game() { return shell->game; }

	// Frames in a row with the same texts are kept as the last of them.
	static void present(void *refCon) {
		DravAbout *self = (DravAbout *)refCon;
		std::vector<std::string> lines;
		for (const Common::U32String &l : self->shell->game.messageLines)
			lines.push_back(l.encode().c_str());
		if (self->frames.empty() || self->frames.back().lines != lines)
			self->frames.push_back(Shown{ {}, lines, 0 });
		Shown &s = self->frames.back();
		const byte *p = (const byte *)self->shell->screen.getPixels();
		s.pixels.assign(p, p + 512 * 342);
		s.font = self->shell->game.modalPort->txFont;
	}

	// Host events, their times counted from now.
	void script(const std::vector<std::pair<uint32, std::string>> &events) {
		std::string text;
		for (const auto &e : events)
			text += std::to_string(host().millis() + e.first) + " " + e.second + "\n";
		ASSERT_TRUE(host().loadEventScript(Common::String(text.c_str())));
	}

public:
	// Program text k of the edition's group entry.
	std::string s(int entry, int k) const { return numberedText(shell->game.stringBases[entry] + k); }
protected:
	std::vector<std::string> lines(int16 count) {
		std::vector<std::string> v;
		for (int i = 0; i < count; i++)
			v.push_back(game().messageLines[i].encode().c_str());
		return v;
	}
	static byte at(const std::vector<byte> &pixels, int x, int y) { return pixels[y * 512 + x]; }

	void writePrologue() {
		DravFixtures::ScotWriter w;
		w.intEntry(1).end().tableStr("zero");
		const std::vector<byte> bytes = DravFixtures::writePrologueProgram(w.bytes(), "Prologue - Finale");
		ASSERT_TRUE(host().writeGameFile("Prologue - Finale", bytes.data(), (uint32)bytes.size()));
	}
	Graphics::ManagedSurface &engineScreen() { return static_cast<DravEngine *>(engine.get())->getScreen(); }
	// A screen that tells rows apart: row y is black where x < y.
	void stripes() {
		for (int y = 0; y < 342; y++)
			for (int x = 0; x < 512; x++)
				*(byte *)shell->screen.getBasePtr(x, y) = x < y ? kQDBlack : kQDWhite;
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<ShellScreen> shell;
	std::vector<Shown> frames;
};

} // End of anonymous namespace

// The state of the game: the name line, the chapters still to open, the puzzles still open and
// the metapuzzle's lines.
TEST_F(DravAbout, AboutBoxCounts) {
	enum { kStory, kMeta, kSolved };
	const struct {
		const char *what;
		int stage;
		int opened;         // chapters 1 .. opened have their flags set
		int unsolved;       // chapters 2 .. 1 + unsolved have a puzzle at status 98 or less
		const char *name;
		std::vector<std::string> (*want)(const DravAbout &t);
	} cases[] = {
		{ "one open", kStory, 1, 1, "", [](const DravAbout &t) {
			  return std::vector<std::string>{ "\"" + t.s(1, 0) + "\" in progress", t.s(1, 3), t.s(1, 4),
				                               t.s(1, 6) + " 80" + t.s(1, 7), t.s(1, 8), t.s(1, 9) };
		  } },
		{ "eighty open", kStory, 80, 2, "Scroll", [](const DravAbout &t) {
			  return std::vector<std::string>{ "\"Scroll\" in progress", t.s(1, 3), t.s(1, 4), t.s(1, 5), t.s(1, 8),
				                               t.s(1, 10) + " 2" + t.s(1, 11) };
		  } },
		{ "all open, none unsolved", kStory, 81, 0, "", [](const DravAbout &t) {
			  return std::vector<std::string>{ "\"" + t.s(1, 0) + "\" in progress", t.s(1, 3), t.s(1, 4),
				                               t.s(1, 6) + " 0" + t.s(1, 7), t.s(1, 8), t.s(1, 10) + " 0" + t.s(1, 11) };
		  } },
		{ "metapuzzle open", kMeta, 81, 0, "Scroll", [](const DravAbout &t) {
			  return std::vector<std::string>{ "\"Scroll\" in progress", t.s(1, 3), t.s(1, 18), t.s(1, 19), t.s(1, 20),
				                               t.s(1, 21) };
		  } },
		{ "metapuzzle solved", kSolved, 81, 0, "Scroll", [](const DravAbout &t) {
			  return std::vector<std::string>{ "\"Scroll\" in progress", t.s(1, 3), t.s(1, 18), t.s(1, 19),
				                               "The Book of Thoth is solved." };
		  } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		start(kDravV20);
		DravGame &g = game();
		g.gameFileName = Common::U32String(c.name);
		for (int ch = 1; ch <= c.opened; ch++)
			g.puzzleFlags[ch] = (int16)(ch % 2 ? 1 : 6);
		// Chapters that do not count: a puzzle in chapter 1, one solved, one at a hidden key
		// stage, and an open one beyond chapter 80.
		g.chapterModule[1] = g.chapterModule[81] = 3;
		g.puzzleCompletionStatus[1] = g.puzzleCompletionStatus[81] = 5;
		for (int ch = 2; ch <= 80; ch++) {
			g.chapterModule[ch] = 4;
			g.puzzleCompletionStatus[ch] = ch <= 1 + c.unsolved ? (int16)(ch % 2 ? 0 : 98) : (int16)(ch % 2 ? 99 : 100);
		}
		g.chapterModule[40] = 0;
		g.puzzleCompletionStatus[40] = 0;
		g.metapuzzleStage = c.stage == kStory ? 0 : 666;
		g.puzzleCompletionStatus[85] = c.stage == kSolved ? 101 : 99;
		const std::vector<std::string> want = c.want(*this);
		EXPECT_EQ((int16)want.size(), g.aboutLines());
		EXPECT_EQ(want, lines((int16)want.size()));
	}
}

// The box stands above the modal boxes' place, its size from the lines; the icon, the title,
// the lines and the closing line are inside it; the click puts the screen back.
TEST_F(DravAbout, AboutBoxDrawsAndRestores) {
	DravGame &g = game();
	g.aboutIcon.reset(new Common::Array<byte>(128, 0xFF));
	g.gameFileName = Common::U32String("Scroll");
	shell->fill(kQDBlack);
	const std::vector<byte> before = shell->pixels();
	script({ { 500, "click 10 300" } });
	// The Apple menu's About item.
	g.menuId = 1;
	g.menuItem = 2;
	g.onMenuSelect();
	EXPECT_EQ(before, shell->pixels());
	EXPECT_EQ(g.storyPort, g.toolbox->GetPort());
	ASSERT_FALSE(frames.empty());
	const std::vector<byte> &box = frames.back().pixels;

	// Six lines: h = (6 * 17 + 13) / 2 = 57, so the box runs from y 53 to 263; at x 256 the
	// white outer frame, the grey and black bands of 5, then the white inside.
	std::string column;
	for (int y = 52; y < 66; y++)
		column += at(box, 256, y) == kQDBlack ? '#' : '.';
	EXPECT_EQ("#.", column.substr(0, 2));
	EXPECT_EQ("#####..", column.substr(7));
	EXPECT_NE(at(box, 256, 55), at(box, 257, 55)) << "grey band";
	EXPECT_EQ(kQDWhite, at(box, 256, 263));
	EXPECT_EQ(kQDBlack, at(box, 256, 264));
	// The icon fills (181, 73)-(213, 105).
	int iconBlack = 0;
	for (int y = 73; y < 105; y++)
		for (int x = 181; x < 213; x++)
			iconBlack += at(box, x, y) == kQDBlack;
	EXPECT_EQ(32 * 32, iconBlack);
	EXPECT_EQ(kQDWhite, at(box, 200, 106));
	// Text on the title's baseline 83 right of the icon, on the first line's (133), on the
	// last line's (218) and on the closing line's (232); nothing further down.
	auto blackRows = [&](int x1, int x2, int y1, int y2) {
		int n = 0;
		for (int y = y1; y < y2; y++)
			for (int x = x1; x < x2; x++)
				n += at(box, x, y) == kQDBlack;
		return n;
	};
	EXPECT_GT(blackRows(222, 300, 75, 84), 0);
	EXPECT_GT(blackRows(200, 312, 125, 134), 0);
	EXPECT_GT(blackRows(200, 312, 210, 219), 0);
	EXPECT_GT(blackRows(200, 312, 226, 233), 0);
	EXPECT_EQ(0, blackRows(200, 312, 236, 250));
}

// The Sound item carries mark 134 only while sound is on, as the File menu's Sound flips it.
TEST_F(DravAbout, SoundItemFollowsTheSwitch) {
	DravGame &g = game();
	g.basic->menu(2, 0, 1, Common::U32String("File"));
	g.basic->menu(2, 1, 1, Common::U32String("/NNew;/OOpen;/SSave;/ASave As;-;Sound;Print Story"));
	g.soundOn = true;
	const struct {
		bool on;
		byte mark;
	} steps[] = { { false, 0 }, { true, 134 }, { false, 0 } };
	for (const auto &step : steps) {
		g.menuId = 2;
		g.menuItem = 6;
		g.onMenuSelect();
		EXPECT_EQ(step.on, g.soundOn);
		const MenuEntry &item = g.toolbox->GetMHandle(2)->list[6];
		EXPECT_EQ(step.mark, item.mark) << step.on;
		EXPECT_TRUE(item.enabled);
		EXPECT_EQ(Common::U32String("Sound"), item.text);
		EXPECT_EQ(0, g.toolbox->GetMHandle(2)->list[7].mark);
	}
}

// The demo's screens: boxes without buttons of the program's texts, each closed by a click.
TEST_F(DravAbout, DemoScreens) {
	struct Box {
		int first, last;
	};
	const struct {
		const char *what;
		std::function<void(DravGame &)> open;
		int entry;
		std::vector<Box> boxes;
		int16 font;
		bool inverse;
	} cases[] = {
		{ "about", [](DravGame &g) { g.menuId = 1; g.menuItem = 2; g.onMenuSelect(); }, 19,
		  { { 0, 9 }, { 10, 16 }, { 17, 21 } }, 250, false },
		{ "instructions", [](DravGame &g) { g.menuId = 2; g.menuItem = 1; g.onMenuSelect(); }, 19,
		  { { 22, 24 }, { 25, 33 }, { 34, 41 } }, 255, false },
		{ "solved", [](DravGame &g) { g.demoPuzzleComplete(); }, 20, { { 0, 4 } }, 250, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		start(kDravDemo);
		shell->fill(kQDBlack);
		const std::vector<byte> before = shell->pixels();
		std::vector<std::pair<uint32, std::string>> clicks;
		for (size_t b = 0; b < c.boxes.size(); b++)
			clicks.push_back({ (uint32)(400 + 400 * b), "click 10 300" });
		script(clicks);
		c.open(game());
		EXPECT_EQ(before, shell->pixels());
		EXPECT_EQ(0, game().stateBits);

		// The last frame of each box.
		ASSERT_EQ(c.boxes.size(), frames.size());
		for (size_t b = 0; b < c.boxes.size(); b++) {
			const Box &box = c.boxes[b];
			const Shown &shown = frames[b];
			const int count = box.last - box.first + 1;
			for (int i = 0; i < count; i++)
				EXPECT_EQ(s(c.entry, box.first + i), shown.lines[i]) << "box " << b << " line " << i;
			EXPECT_EQ(c.font, shown.font) << "box " << b;
			// The box's top from its line count, h = (17 * count + 13) / 2; inside white, or
			// grey for the inverse box.
			const int top = 160 - (17 * count + 13) / 2;
			EXPECT_EQ(kQDBlack, at(shown.pixels, 256, top - 1)) << "box " << b;
			EXPECT_EQ(kQDWhite, at(shown.pixels, 256, top)) << "box " << b;
			const int inside = top + 11;
			EXPECT_EQ(c.inverse, at(shown.pixels, 250, inside) != at(shown.pixels, 251, inside)) << "box " << b;
		}
	}
}

// The prologue and the finale are handed the screen and leave the screen and the menus as they
// were, here ended by a quit.
TEST_F(DravAbout, CinematicsLeaveTheStory) {
	writePrologue();
	for (uint16 item : { 3, 4 }) {
		SCOPED_TRACE(item);
		start(kDravV20);
		DravGame &g = game();
		g.basic->menu(1, 0, 1, Common::U32String("~"));
		g.basic->menu(1, 1, 0, Common::U32String("-;/FAbout Drav's Gambol;Show Prologue;Show Finale;-"));
		g.basic->menu(8, 0, 1, Common::U32String("Puzzle"));
		stripes();
		const std::vector<byte> before = shell->pixels();
		engineScreen().clear(kQDWhite);
		// A quit ends the sequence at its first wait.
		script({ { 300, "quit" } });
		g.menuId = 1;
		g.menuItem = item;
		g.onMenuSelect();
		g_system->getEventManager()->resetQuit();
		EXPECT_EQ(before, shell->pixels());
		EXPECT_EQ(g.storyPort, g.toolbox->GetPort());
		EXPECT_EQ(2u, g.toolbox->menuBar().size());
		EXPECT_EQ(5, g.toolbox->CountMItems(g.toolbox->GetMHandle(1)));
	}
}

// The end of the game: the autosave, the closing animation and message, Show Finale enabled,
// the finale, and the first page of chapter 1 asked for with the story screen back.
TEST_F(DravAbout, EndOfTheGame) {
	writePrologue();
	DravGame &g = game();
	shell->setPattern(71, 0xFF, 0xFF);
	g.toolbox->SetPort(g.storyPort);
	g.toolbox->ClipRect(Common::Rect(0, 20, 512, 342));
	g.basic->menu(1, 0, 1, Common::U32String("~"));
	g.basic->menu(1, 1, 0, Common::U32String("-;/FAbout Drav's Gambol;Show Prologue"));
	g.basic->menu(1, 4, 0, Common::U32String("Show Finale"));
	g.basic->menu(8, 0, 1, Common::U32String("Puzzle"));
	g.basic->menu(8, 1, 1, Common::U32String("/LLeave"));
	for (int y = 0; y < 342; y++)
		for (int x = 0; x < 512; x++)
			*(byte *)g.storyBackup->getBasePtr(x, y) = (x + y) % 3 ? kQDWhite : kQDBlack;
	g.gameFileName = Common::U32String("Scroll");
	g.metapuzzleStage = 666;
	g.puzzleCompletionStatus[85] = 100;
	g.cursorVisible = true;
	g.stateBits = 2048;
	shell->fill(kQDWhite);

	// The animation takes 24 x 15 + 60 + 51 + 15 ticks; then the button "Okay" at (226, 215).
	// The quit only ends a box that missed its click.
	script({ { 10000, "click 256 225" }, { 30000, "quit" } });
	const uint32 t0 = g.toolbox->TickCount();
	g.metapuzzleComplete();
	EXPECT_GE(g.toolbox->TickCount() - t0, 24u * 15 + 60 + 51 + 15);

	EXPECT_EQ(64, g.stateBits);
	EXPECT_EQ(1, g.menuChapter);
	EXPECT_FALSE(g.toolbox->GetMHandle(8));
	EXPECT_TRUE(g.toolbox->GetMHandle(1)->list[4].enabled);
	Common::ScopedPtr<Common::InSaveFile> autosave(
	    g_system->getSavefileManager()->openForLoading(Common::String::format("%s-Autosave.000", engine->getTarget().c_str())));
	EXPECT_TRUE(autosave);

	// The message box over the closing picture: left of the box each column of row 171 was
	// inverted by the rectangles from the first that reaches it on and by the 15 flashes of
	// the last, so that odd columns end black.
	const Shown *message = nullptr;
	for (const Shown &f : frames)
		if (f.lines[0] == "What's this?")
			message = &f;
	ASSERT_TRUE(message);
	EXPECT_EQ("Okay", message->lines[6]);
	EXPECT_EQ(1, g.modalChoice);
	for (int x : { 0, 1, 10, 11, 50, 51 })
		EXPECT_EQ(x % 2 ? kQDBlack : kQDWhite, at(message->pixels, x, 171)) << x;
	// The menu-bar strip in pattern 71.
	EXPECT_EQ(512 * 20, shell->blackIn(Common::Rect(0, 0, 512, 20)));

	// After the finale (ended by the quit) the story screen came back below the strip.
	for (int y = 20; y < 342; y += 7)
		for (int x = 0; x < 512; x += 5)
			ASSERT_EQ(*(const byte *)g.storyBackup->getBasePtr(x, y), shell->at(x, y)) << x << "," << y;
}
