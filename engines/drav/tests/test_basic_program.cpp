#include <gtest/gtest.h>

#include "common/path.h"
#include "graphics/macgui/macwindowmanager.h"
#include "graphics/mactoolbox/toolbox.h"
#include "testing/testing.h"

#include "drav/basic.h"
#include "fixtures/program_writer.h"
#include "fixtures/scot_writer.h"

using namespace Drav;
using DravFixtures::ProgramFile;
using DravFixtures::ScotWriter;
using Graphics::MacToolbox::Toolbox;

namespace {

// A window manager on a 512 x 342 screen and a Toolbox, as the game object sets them up.
class DravBasicProgram : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		screen.create(512, 342, Graphics::PixelFormat::createFormatCLUT8());
		wm.setScreen(&screen);
	}
	void put(const char *name, const ProgramFile &file) {
		ASSERT_TRUE(file.writeTo(host(), name));
	}
	static ProgramFile program() {
		ProgramFile f;
		f.scot = ScotWriter().intEntry(7).str("two").end().tableStr("first").bytes();
		return f;
	}

	Graphics::ManagedSurface screen;
	Graphics::MacWindowManager wm;
	Toolbox tb;
};

} // End of anonymous namespace

// The run-time's window is the borderless 512 x 342 background window the Toolbox draws into;
// the menu bar is made once and shared by a second run-time; going away leaves nothing of the
// run-time's behind in the manager or the Toolbox.
TEST_F(DravBasicProgram, WindowMenuBarAndPortComeAndGo) {
	{
		DravBasic basic(&tb, &wm);
		Graphics::MacWindow *w = basic.getWindow();
		ASSERT_TRUE(w);
		EXPECT_EQ(1, wm.getWindowCount());
		EXPECT_EQ(w, wm.getBackgroundWindow());
		EXPECT_FALSE(w->hasBorder());
		EXPECT_EQ(512, w->getSurface()->w);
		EXPECT_EQ(342, w->getSurface()->h);
		EXPECT_EQ(w->getSurface(), tb.getScreenSurface());
		ASSERT_TRUE(wm.getMenu());
		EXPECT_EQ(wm.getMenu(), basic.getMenuBar());
		EXPECT_EQ(wm.getMenu()->getSurface(), tb.getMenuSurface());
		EXPECT_EQ(basic.getPort(), tb.GetPort());
		EXPECT_EQ(-1, basic.getFileId());
		{
			DravBasic second(&tb, &wm);
			EXPECT_EQ(basic.getMenuBar(), second.getMenuBar()) << "the manager's menu bar is used";
			EXPECT_EQ(2, wm.getWindowCount());
		}
		EXPECT_EQ(1, wm.getWindowCount());
	}
	EXPECT_EQ(0, wm.getWindowCount());
	EXPECT_EQ(nullptr, tb.getScreenSurface());
	EXPECT_EQ(nullptr, tb.GetPort());
	EXPECT_EQ(nullptr, tb.getMenuSurface());
	ASSERT_TRUE(wm.getMenu()) << "the menu bar stays with the manager";
	wm.draw(true); // the bar draws from its own surface again, not a freed one
}

// What the Toolbox draws in its port reaches the manager's screen at every pass of its waits.
TEST_F(DravBasicProgram, ToolboxPassesPresentTheWindow) {
	DravBasic basic(&tb, &wm);
	Common::Rect r;
	Toolbox::SetRect(r, 100, 50, 110, 60);
	tb.PaintRect(r);
	EXPECT_EQ(0, *(const byte *)screen.getBasePtr(105, 55));
	tb.Delay(0);
	EXPECT_EQ(255, *(const byte *)screen.getBasePtr(105, 55));
	EXPECT_EQ(0, *(const byte *)screen.getBasePtr(95, 55));
}

// A program file fills both tables; a missing file or one without 'SCOT' 1 warns and keeps the
// tables loaded before.
TEST_F(DravBasicProgram, LoadProgramFillsTablesOrWarnsAndKeepsThem) {
	put("The Drav's Gambol", program());
	ProgramFile noScot = program();
	noScot.hasScot = false;
	put("Other", noScot);

	DravBasic basic(&tb, &wm);
	basic.loadProgram(Common::Path("The Drav's Gambol"));
	EXPECT_NE(-1, basic.getFileId());
	ASSERT_EQ(2u, basic.dataTable().size());
	EXPECT_EQ(7, basic.readDataInt());
	EXPECT_EQ(Common::U32String("first"), basic.str(0));

	struct Case {
		const char *path;
		bool opens;
		const char *warning;
	} cases[] = {
		{ "Folder:Missing", false, "DravBasic::loadProgram: unable to open Folder:Missing" },
		{ "Other", true, "DravBasic::loadProgram: could not find SCOT chunk" },
	};
	const ProgramFile loaded = program();
	for (const Case &c : cases) {
		Toolbox toolbox; // no file opened before, whose 'SCOT' 1 would be found instead
		DravBasic fresh(&toolbox, &wm);
		fresh.loadTables(loaded.scot.data(), (uint32)loaded.scot.size());
		fresh.readDataInt();
		Testing::WarningLog log("DravBasic::loadProgram");
		fresh.loadProgram(Common::Path(c.path, ':'));
		ASSERT_EQ(1u, log.messages.size()) << c.path;
		EXPECT_EQ(Common::String(c.warning), log.messages[0]);
		EXPECT_EQ(c.opens, fresh.getFileId() != -1) << c.path;
		EXPECT_EQ(2u, fresh.dataTable().size()) << c.path;
		EXPECT_EQ(1u, fresh.getReadPointer()) << c.path;
		EXPECT_EQ(Common::U32String("first"), fresh.str(0)) << c.path;
	}
}

// The program's fonts reach the Toolbox either all at once or as one injected family record.
TEST_F(DravBasicProgram, FontsOfTheProgramFile) {
	ProgramFile f = program();
	f.fonts.push_back({ 32012, 4 });
	f.families.push_back({ 250, 32012 });
	put("Program", f);
	for (bool inject : { false, true }) {
		Toolbox toolbox;
		DravBasic basic(&toolbox, &wm);
		basic.loadProgram(Common::Path("Program"));
		toolbox.TextFont(250);
		toolbox.TextSize(12);
		const int16 hostWidth = toolbox.StringWidth("AB");
		if (inject) {
			const DravFixtures::Bytes fond = ProgramFile::fond(250, 32012);
			basic.injectFOND(fond.data(), (uint32)fond.size(), "Drav");
		} else {
			basic.loadFonts();
		}
		EXPECT_EQ(5, toolbox.StringWidth("AB")) << "inject " << inject;
		EXPECT_NE(hostWidth, 5) << "the family was not there before";
	}
}

// The menu bar takes the font the game sets, and the Toolbox draws the bar's titles in it.
TEST_F(DravBasicProgram, MenuFont) {
	ProgramFile f = program();
	f.fullEditionFonts(true); // family 255: 'A' advances 9, 'B' is a column of rows 1 and 3
	put("Program", f);
	DravBasic basic(&tb, &wm);
	basic.loadProgram(Common::Path("Program"));
	basic.loadFonts();
	basic.setMenuFont(255, 12);
	EXPECT_EQ(255, wm.getMenu()->getFontId());
	EXPECT_EQ(12, wm.getMenu()->getFontSize());

	tb.NewMenu(3, Common::U32String("AA"));
	tb.NewMenu(4, Common::U32String("B"));
	tb.DrawMenuBar();
	// The second title starts 8 pixels past the first title's 18 pixels of text and its 8 on
	// each side, from the bar's first 10.
	const Graphics::ManagedSurface &bar = *tb.getMenuSurface();
	EXPECT_EQ(255u, bar.getPixel(52, 10));
	EXPECT_EQ(0u, bar.getPixel(52, 11));
	EXPECT_EQ(255u, bar.getPixel(52, 12));
	EXPECT_EQ(0u, bar.getPixel(51, 10));
}
