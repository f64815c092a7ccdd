#include <gtest/gtest.h>

#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"
#include "graphics/mactoolbox/toolbox.h"
#include "graphics/tests/mactoolbox/toolbox_writers.h"
#include "testing/testing.h"

using namespace Graphics::MacToolbox;

namespace {

Common::U32String u(const char *utf8) {
	return Common::U32String(utf8);
}

// The bar of the game: an Apple menu, File with command keys, a greyed item and a separator,
// a disabled menu.
struct MenuFixture {
	Toolbox tb;
	Graphics::ManagedSurface bar, screen;

	MenuFixture() {
		bar.create(640, 20, Graphics::PixelFormat::createFormatCLUT8());
		screen.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
		screen.clear(7);
		bar.clear(7);
		tb.setMenuSurface(&bar);
		tb.setMenuScreen(&screen);
		MenuHandle apple = tb.NewMenu(1, u("~"));
		tb.AppendMenu(apple, u("/FAbout;-"));
		MenuHandle file = tb.NewMenu(2, u("File"));
		tb.AppendMenu(file, u("/NNew;/OOpen;(Print;-;/QQuit"));
		MenuHandle off = tb.NewMenu(3, u("Chapters"));
		tb.AppendMenu(off, u("/COne"));
		tb.DisableItem(off, 0);
		tb.DrawMenuBar();
	}

	// The middle of a menu's title and of one of its items, in screen coordinates.
	static int width(const char *s) {
		return FontMan.getFontByUsage(Graphics::FontManager::kGUIFont)->getStringWidth(Common::String(s));
	}
	Common::Point title(int index) const {
		static const char *titles[] = { "~", "File", "Chapters" };
		int x = 10;
		for (int i = 0; i < index; ++i)
			x += width(titles[i]) + 16;
		return Common::Point(x + 8 + width(titles[index]) / 2, 10);
	}
	Common::Point item(int index, int item) const {
		return Common::Point(title(index).x + 4, 19 + 1 + (item - 1) * 16 + 8);
	}
};

Common::String moveScript(const Common::Array<Common::Point> &path, bool release) {
	// Press on the first point, move along the others, release on the last.
	Common::String s = Common::String::format("0 ldown %d %d\n", path[0].x, path[0].y);
	uint32 t = 0;
	for (uint32 i = 1; i < path.size(); ++i) {
		t += 100;
		s += Common::String::format("%u move %d %d\n", t, path[i].x, path[i].y);
	}
	if (release)
		s += Common::String::format("%u lup %d %d\n", t + 100, path.back().x, path.back().y);
	return s;
}

} // End of anonymous namespace

TEST(MacToolboxMenus, AppendMenuAppliesMetaCharacters) {
	const struct {
		const char *text;
		const char *itemText;
		byte cmd, mark;
		bool enabled;
	} cases[] = {
		{ "/NNew", "New", 'N', 0, true },
		{ "/FAbout Drav's Gambol", "About Drav's Gambol", 'F', 0, true },
		{ "(Show Finale", "Show Finale", 0, 0, false },
		{ "!\u221AChapter", "Chapter", 0, 0xC3, true },
		{ "(!\u221AChapter", "Chapter", 0, 0xC3, false },
		{ "-", "-", 0, 0, false },
		{ "(-", "-", 0, 0, false },
		{ "^1With icon", "With icon", 0, 0, true },
		{ "<BBold", "Bold", 0, 0, true },
		{ "", "", 0, 0, true },
		{ "Chapter ~ ", "Chapter ~ ", 0, 0, true },
	};
	for (const auto &c : cases) {
		Toolbox tb;
		MenuHandle m = tb.NewMenu(8, u("Puzzle"));
		tb.AppendMenu(m, u(c.text));
		ASSERT_EQ(1, tb.CountMItems(m)) << c.text;
		const MenuEntry &e = m->list[1];
		EXPECT_EQ(u(c.itemText), e.text) << c.text;
		EXPECT_EQ(c.cmd, e.cmdChar) << c.text;
		EXPECT_EQ(c.mark, e.mark) << c.text;
		EXPECT_EQ(c.enabled, e.enabled) << c.text;
		// The meta text makes the same item again.
		MenuHandle again = tb.NewMenu(9, u(""));
		tb.AppendMenu(again, e.metaText());
		ASSERT_EQ(1, tb.CountMItems(again)) << c.text;
		EXPECT_EQ(e.text, again->list[1].text) << c.text;
		EXPECT_EQ(e.cmdChar, again->list[1].cmdChar) << c.text;
		EXPECT_EQ(e.mark, again->list[1].mark) << c.text;
		EXPECT_EQ(e.enabled, again->list[1].enabled) << c.text;
	}
}

TEST(MacToolboxMenus, AppendMenuSplitsItems) {
	Toolbox tb;
	MenuHandle m = tb.NewMenu(2, u("File"));
	tb.AppendMenu(m, u("/NNew;/OOpen\r(Print;;-"));
	ASSERT_EQ(5, tb.CountMItems(m));
	EXPECT_EQ(u("File"), m->list[0].text);
	EXPECT_EQ(u("Open"), m->list[2].text);
	EXPECT_FALSE(m->list[3].enabled);
	EXPECT_EQ(u(""), m->list[4].text);
	EXPECT_EQ(u("-"), m->list[5].text);
}

TEST(MacToolboxMenus, ItemCallsChangeTheList) {
	Toolbox tb;
	MenuHandle m = tb.NewMenu(2, u("File"));
	tb.AppendMenu(m, u("New;Open"));

	tb.SetItem(m, 5, u("Fifth"));   // items 3 and 4 come empty
	ASSERT_EQ(5, tb.CountMItems(m));
	EXPECT_EQ(u(""), m->list[3].text);
	EXPECT_EQ(u("Fifth"), m->list[5].text);
	tb.SetItem(m, 1, u("/XNew"));    // as it stands
	EXPECT_EQ(u("/XNew"), m->list[1].text);
	EXPECT_EQ(0, m->list[1].cmdChar);

	tb.DisableItem(m, 2);
	EXPECT_FALSE(m->list[2].enabled);
	tb.EnableItem(m, 2);
	EXPECT_TRUE(m->list[2].enabled);
	tb.DisableItem(m, 0);
	EXPECT_FALSE(m->list[0].enabled);

	tb.CheckItem(m, 2, true);
	EXPECT_EQ(checkMark, m->list[2].mark);
	tb.SetItemMark(m, 2, 134);
	EXPECT_EQ(134, m->list[2].mark);
	tb.CheckItem(m, 2, false);
	EXPECT_EQ(0, m->list[2].mark);

	// Items that are not there change nothing.
	tb.EnableItem(m, 9);
	tb.CheckItem(m, 9, true);
	tb.SetItemMark(m, -1, 'x');
	EXPECT_EQ(5, tb.CountMItems(m));
	EXPECT_EQ(0, tb.CountMItems(MenuHandle()));
}

TEST(MacToolboxMenus, TheBarKeepsMenusInOrderOfIds) {
	Toolbox tb;
	EXPECT_FALSE(tb.GetMHandle(2));
	MenuHandle two = tb.NewMenu(2, u("File"));
	MenuHandle eight = tb.NewMenu(8, u("Puzzle"));
	MenuHandle one = tb.NewMenu(1, u("~"));
	MenuHandle three = tb.NewMenu(3, u("Chapters"));
	auto ids = [&tb]() {
		Common::Array<int16> r;
		for (const MenuHandle &m : tb.menuBar())
			r.push_back(m->menuID);
		return r;
	};
	EXPECT_EQ(Common::Array<int16>({ 1, 2, 3, 8 }), ids());
	EXPECT_EQ(two, tb.GetMHandle(2));

	// A new menu of the same id takes the old one's place.
	MenuHandle newTwo = tb.NewMenu(2, u("File"));
	EXPECT_EQ(newTwo, tb.GetMHandle(2));
	EXPECT_EQ(Common::Array<int16>({ 1, 2, 3, 8 }), ids());

	tb.DeleteMenu(3);
	EXPECT_FALSE(tb.GetMHandle(3));
	EXPECT_EQ(Common::Array<int16>({ 1, 2, 8 }), ids());
	tb.DeleteMenu(3);   // not there: nothing
	tb.DisposeMenu(eight);
	EXPECT_FALSE(eight);
	EXPECT_EQ(Common::Array<int16>({ 1, 2 }), ids());
	tb.ClearMenuBar();
	EXPECT_TRUE(tb.menuBar().empty());
	EXPECT_FALSE(tb.GetMHandle(1));
}

// Pressing on a title, moving into its list and releasing: menu x 65536 + item for an enabled
// item, 0 for anything else.
TEST(MacToolboxMenus, MenuSelectTracksTheMouseWhileHeld) {
	const struct {
		const char *name;
		int menuIndex, item;   // where the release happens (item 0: the title itself)
		int32 result;
	} cases[] = {
		{ "About", 0, 1, (1 << 16) | 1 },
		{ "New", 1, 1, (2 << 16) | 1 },
		{ "Quit", 1, 5, 131077 },
		{ "greyed Print", 1, 3, 0 },
		{ "separator", 1, 4, 0 },
		{ "title only", 1, 0, 0 },
		{ "disabled menu", 2, 1, 0 },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		MenuFixture f;
		Common::Point start = f.title(0);
		Common::Point end = c.item ? f.item(c.menuIndex, c.item) : f.title(c.menuIndex);
		ASSERT_TRUE(host.loadEventScript(moveScript({ start, f.title(c.menuIndex), end }, true)));
		EventRecord ev;
		ASSERT_TRUE(f.tb.GetNextEvent(2, ev));
		ASSERT_LE(ev.where.y, 19);
		EXPECT_EQ(c.result, f.tb.MenuSelect(ev.where)) << c.name;
		EXPECT_EQ(c.result ? c.result >> 16 : 0, f.tb.hilitedMenu()) << c.name;
		f.tb.HiliteMenu(0);
		EXPECT_EQ(0, f.tb.hilitedMenu());
	}
}

// The list is shown while the button is held and the screen under it comes back afterwards;
// a chosen title stays inverted until HiliteMenu(0). Both with a presenter that only shows the
// screen and with one that composes it anew on each pass (as a window manager draws its
// windows over it) and then draws the list held down again on top; once MenuSelect returns
// there is no list left to draw.
TEST(MacToolboxMenus, MenuSelectDrawsAndRestores) {
	for (bool recompose : { false, true }) {
		Testing::TestHost host;
		MenuFixture f;
		Graphics::ManagedSurface screenBefore;
		screenBefore.copyFrom(f.screen);
		Graphics::ManagedSurface barBefore;
		barBefore.copyFrom(f.bar);
		EXPECT_EQ(255u, f.bar.getPixel(300, 19)) << "the bar's bottom line";
		EXPECT_EQ(0u, f.bar.getPixel(300, 5));

		Common::Point newItem = f.item(1, 1);
		ASSERT_TRUE(host.loadEventScript(moveScript({ f.title(1), newItem }, true)));
		struct Seen {
			MenuFixture *f;
			Graphics::ManagedSurface *window;
			Common::Point pt;
			int listLeft;
			int passes = 0, framed = 0, inverted = 0;
		} seen = { &f, recompose ? &screenBefore : nullptr, newItem,
			       f.title(1).x - 8 - MenuFixture::width("File") / 2 };
		f.tb.setPresenter([](void *refCon) {
			Seen &s = *(Seen *)refCon;
			++s.passes;
			if (s.window) {
				s.f->screen.copyFrom(*s.window);
				s.f->tb.drawPulledDownMenu();
			}
			// The list's left edge, below the title; the New row highlighted (inverted) once the
			// pointer is on it.
			if (s.f->screen.getPixel(s.listLeft, s.pt.y) == 255)
				++s.framed;
			if (s.f->screen.getPixel(s.pt.x + 30, s.pt.y - 6) == 255)
				++s.inverted;
		}, &seen);
		EventRecord ev;
		ASSERT_TRUE(f.tb.GetNextEvent(2, ev));
		EXPECT_EQ((2 << 16) | 1, f.tb.MenuSelect(ev.where)) << recompose;
		EXPECT_GT(seen.passes, 5) << recompose;
		EXPECT_EQ(seen.passes, seen.framed) << recompose;
		EXPECT_GT(seen.inverted, 0) << recompose;

		f.tb.drawPulledDownMenu();
		for (int y = 0; y < f.screen.h; ++y)
			for (int x = 0; x < f.screen.w; ++x)
				ASSERT_EQ(screenBefore.getPixel(x, y), f.screen.getPixel(x, y)) << x << "," << y << " " << recompose;
		Common::Point t = f.title(1);
		EXPECT_NE(barBefore.getPixel(t.x - 8, 2), f.bar.getPixel(t.x - 8, 2)) << "title inverted";
		f.tb.HiliteMenu(0);
		for (int y = 0; y < f.bar.h; ++y)
			for (int x = 0; x < f.bar.w; ++x)
				ASSERT_EQ(barBefore.getPixel(x, y), f.bar.getPixel(x, y)) << x << "," << y;
	}
}

TEST(MacToolboxMenus, MenuSelectEndsOnAHostQuit) {
	Testing::TestHost host;
	MenuFixture f;
	Common::Point newItem = f.item(1, 1);
	ASSERT_TRUE(host.loadEventScript(Common::String::format("0 ldown %d 10\n100 move %d %d\n200 quit\n",
	                                                        f.title(1).x, newItem.x, newItem.y)));
	EventRecord ev;
	ASSERT_TRUE(f.tb.GetNextEvent(2, ev));
	EXPECT_EQ(0, f.tb.MenuSelect(ev.where));
	EXPECT_LT(host.millis(), 1000u);
}

TEST(MacToolboxMenus, MenuKeyFindsEnabledCommandKeys) {
	const struct {
		uint16 ch;
		int32 result;
	} cases[] = {
		{ 'n', (2 << 16) | 1 }, { 'N', (2 << 16) | 1 }, { 'q', (2 << 16) | 5 }, { 'f', (1 << 16) | 1 },
		{ 'c', 0 },   // its menu is disabled
		{ 'z', 0 },
	};
	for (const auto &c : cases) {
		MenuFixture f;
		EXPECT_EQ(c.result, f.tb.MenuKey(c.ch)) << (char)c.ch;
		EXPECT_EQ(c.result >> 16, f.tb.hilitedMenu()) << (char)c.ch;
	}
	MenuFixture f;
	f.tb.DisableItem(f.tb.GetMHandle(2), 1);
	EXPECT_EQ(0, f.tb.MenuKey('n'));
}

// With a menu font that is installed the bar draws its titles in it, letters above 127 too, as
// the font's glyphs of their Mac Roman codes, and lays the titles out by its widths; while the
// family is not installed the host's font serves.
TEST(MacToolboxMenus, TheMenuFontDrawsMacRomanLetters) {
	using namespace ToolboxWriters;
	const uint32 kFOND = 0x464F4E44, kNFNT = 0x4E464E54;
	// 'C' advance 5, 0x8E (e acute in Mac Roman) advance 4; ascent 4, descent 1.
	const Bytes font = writeNFNT({ { 'C', 5, { "###", "#..", "#..", "###", "..." } },
	                               { 0x8E, 4, { ".#.", "###", "#..", ".##", "..." } } },
	                             4, 1);
	FormatWriters::MemoryArchive archive;
	archive.put("Fonts", writeResourceFile({ { kNFNT, 30009, "", font },
	                                         { kFOND, 255, "Chicago", writeFOND(255, { { 12, 0, 30009 } }) } },
	                                       "Fonts"));
	Toolbox tb;
	Graphics::ManagedSurface bar;
	bar.create(120, 20, Graphics::PixelFormat::createFormatCLUT8());
	tb.setMenuSurface(&bar);
	tb.NewMenu(3, u("C\u00E9"));
	tb.NewMenu(4, u("C"));
	// The title's text from its left (10 + 8) over the rows of the font (baseline 14, ascent 4),
	// and the start of the next title.
	const auto drawn = [&]() {
		tb.DrawMenuBar();
		std::string rows;
		for (int y = 10; y < 14; y++) {
			for (int x = 18; x < 27; x++)
				rows += bar.getPixel(x, y) == 255 ? '#' : '.';
			rows += '|';
		}
		return rows;
	};
	tb.setMenuFont(255, 12);
	const std::string hostFont = drawn();
	EXPECT_NE("###...#..|#....###.|#....#...|###...##.|", hostFont) << "the family is not installed yet";

	tb._loadFonts(tb.OpenResFile("Fonts", archive));
	EXPECT_EQ("###...#..|#....###.|#....#...|###...##.|", drawn());
	// 9 pixels of text with 8 on each side: the next title's 'C' starts at 10 + 25 + 8.
	EXPECT_EQ(255u, bar.getPixel(43, 10));
	EXPECT_EQ(0u, bar.getPixel(42, 10));

	tb.setMenuFont(-1, 12);
	EXPECT_EQ(hostFont, drawn());
}
