#include <gtest/gtest.h>

#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/macgui/macdialog.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/macwindowmanager.h"

#include "fake_system.h"

using namespace Graphics;

namespace {

const PixelFormat kRGBA = PixelFormat::createFormatRGBA32();

// A window manager in true colour on a screen of its own, cleared to 0 (transparent black,
// which is neither of the manager's colours).
struct Desk {
	MacWindowManager wm;
	ManagedSurface screen;
	explicit Desk(int w = 200, int h = 120, uint32 mode = kWMModeNone) : wm(mode, nullptr, Common::UNK_LANG, &kRGBA) {
		screen.create((int16)w, (int16)h, kRGBA);
		screen.clear(0);
		wm.setScreen(&screen);
	}
};

// The area as rows of '#' (the given colour) and '.' (anything else).
Common::String rows(const ManagedSurface &s, uint32 ink, const Common::Rect &r) {
	Common::String out;
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++)
			out += s.getPixel(x, y) == ink ? '#' : '.';
		out += '\n';
	}
	return out;
}

int count(const ManagedSurface &s, uint32 colour, const Common::Rect &r) {
	int n = 0;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			n += s.getPixel(x, y) == colour;
	return n;
}

Common::Event mouse(Common::EventType t, int x, int y) {
	Common::Event e(t);
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

} // namespace

// The plain system font needs no registration; registered fonts answer exact requests only;
// a manager made without fonts has no font manager.
TEST(MacGuiFonts, LookUp) {
	MacWindowManager wm;
	MacFontManager *fm = wm.getFontManager();
	ASSERT_NE(nullptr, fm);
	const Font *dos = FontMan.getFontByName("dos-8x8");
	ASSERT_NE(nullptr, dos);
	fm->registerFont(MacFont(3, 9, 1), dos);
	const struct {
		MacFont request;
		const Font *expected;
	} cases[] = {
		{ MacFont(0, 12, 0), FontMan.getFontByUsage(FontManager::kBigGUIFont) },
		{ MacFont(0, 9, 0), FontMan.getFontByUsage(FontManager::kGUIFont) },
		{ MacFont(0, 12, 1), nullptr },
		{ MacFont(3, 9, 1), dos },
		{ MacFont(3, 9, 0), nullptr },
		{ MacFont(3, 12, 1), nullptr },
		{ MacFont(255, 12, 0), nullptr },
	};
	for (const auto &t : cases)
		EXPECT_EQ(t.expected, fm->getFont(t.request)) << t.request.getId() << "/" << t.request.getSize();
	fm->registerFont(MacFont(0, 12, 0), dos); // a game's own system font takes precedence
	EXPECT_EQ(dos, fm->getFont(MacFont(0, 12, 0)));
	fm->registerFont(MacFont(3, 9, 1), nullptr);
	EXPECT_EQ(nullptr, fm->getFont(MacFont(3, 9, 1)));

	MacWindowManager bare(kWMModeNoFonts);
	EXPECT_EQ(nullptr, bare.getFontManager());
}

TEST(MacGuiWindowManager, ColoursByFormat) {
	MacWindowManager clut;
	EXPECT_EQ(255u, clut.black());
	EXPECT_EQ(0u, clut.white());
	EXPECT_TRUE(clut.getPixelFormat().isCLUT8());
	Desk d;
	EXPECT_EQ(kRGBA.ARGBToColor(255, 0, 0, 0), d.wm.black());
	EXPECT_EQ(kRGBA.ARGBToColor(255, 255, 255, 255), d.wm.white());
	d.wm.setColors(1, 2);
	EXPECT_EQ(1u, d.wm.black());
	EXPECT_EQ(2u, d.wm.white());
	EXPECT_EQ(200, d.wm.getWidth());
	EXPECT_EQ(120, d.wm.getHeight());
}

// Fill type 1 is solid; from 2 on the pattern list, anchored at the fill origin, set bits in
// the colour and clear bits in the background; invert swaps; a mask limits; a missing pattern
// is solid.
TEST(MacGuiDrawing, FillTypes) {
	Desk d;
	const uint32 ink = d.wm.black(), bg = d.wm.white();
	ManagedSurface s(8, 2, kRGBA);
	ManagedSurface mask(8, 2, kRGBA);
	mask.clear(0);
	mask.fillRect(Common::Rect(0, 0, 4, 2), 1);
	const struct {
		uint fillType;
		int originX;
		bool invert;
		bool masked;
		const char *expected;
	} cases[] = {
		{ 1, 0, false, false, "########\n########\n" },
		{ 3, 0, false, false, "#.#.#.#.\n.#.#.#.#\n" }, // grey
		{ 3, 1, false, false, ".#.#.#.#\n#.#.#.#.\n" }, // moved by the origin
		{ 3, 0, true, false, ".#.#.#.#\n#.#.#.#.\n" },
		{ 2, 0, false, true, "####....\n####....\n" },  // black, masked
		{ 40, 0, false, false, "########\n########\n" }, // no such pattern
	};
	for (const auto &t : cases) {
		s.clear(0);
		MacPlotData pd(&s, t.masked ? &mask : nullptr, &d.wm.getPatterns(), t.fillType, t.originX, 0, 1, 1, bg, t.invert);
		d.wm.getDrawPrimitives().drawFilledRect(Common::Rect(0, 0, 8, 2), ink, pd);
		EXPECT_EQ(Common::String(t.expected), rows(s, ink, s.getBounds())) << t.fillType << " " << t.originX;
		if (!t.masked) {
			EXPECT_EQ(0, count(s, 0, s.getBounds())) << "clear bits take the background";
		}
	}
}

// Pixels are filled whose centres lie inside (even-odd), only within the bounding rectangle and
// the surface; fewer than three points fill nothing.
TEST(MacGuiDrawing, PolygonFill) {
	Desk d;
	const uint32 ink = d.wm.black();
	ManagedSurface s(8, 6, kRGBA);
	MacPlotData pd(&s, nullptr, &d.wm.getPatterns(), 1, 0, 0, 1, 1, d.wm.white());
	const MacDrawPrimitives &p = d.wm.getDrawPrimitives();

	s.clear(0);
	// A trapezoid as the bevels are given: inner edge (2,2)-(6,2), outer edge (8,0)-(0,0).
	p.drawPolygon({ 2, 6, 8, 0 }, { 2, 2, 0, 0 }, 4, s.getBounds(), ink, pd);
	EXPECT_EQ(Common::String("#######.\n.#####..\n........\n"), rows(s, ink, Common::Rect(0, 0, 8, 3)));

	s.clear(0);
	p.drawPolygon({ -20, 30, 30, -20 }, { -20, -20, 30, 30 }, 4, Common::Rect(2, 1, 5, 3), ink, pd);
	EXPECT_EQ(6, count(s, ink, s.getBounds())) << "only the bounding rectangle, though the shape covers all";
	s.clear(0);
	p.drawPolygon({ -20, 30, 30, -20 }, { -20, -20, 30, 30 }, 4, Common::Rect(-40, -40, 40, 40), ink, pd);
	EXPECT_EQ(48, count(s, ink, s.getBounds())) << "clipped to the surface";
	s.clear(0);
	p.drawPolygon({ 0, 8 }, { 0, 6 }, 2, s.getBounds(), ink, pd);
	p.drawPolygon({ 0, 8, 8 }, { 0, 0, 6 }, 5, s.getBounds(), ink, pd); // count beyond the lists: three
	EXPECT_EQ(7 + 6 + 5 + 3 + 2 + 1, count(s, ink, s.getBounds())) << rows(s, ink, s.getBounds()).c_str();
}

TEST(MacGuiDrawing, LineWithPen) {
	Desk d;
	const uint32 ink = d.wm.black();
	ManagedSurface s(6, 4, kRGBA);
	s.clear(0);
	MacPlotData pd(&s, nullptr, &d.wm.getPatterns(), 1, 0, 0, 1, 1, d.wm.white());
	d.wm.getDrawPrimitives().drawLine(0, 1, 5, 1, ink, pd);
	EXPECT_EQ(Common::String("......\n######\n......\n"), rows(s, ink, Common::Rect(0, 0, 6, 3)));
	s.clear(0);
	pd.thicknessY = 2;
	d.wm.getDrawPrimitives().drawLine(0, 1, 5, 1, ink, pd);
	EXPECT_EQ(Common::String("......\n######\n######\n......\n"), rows(s, ink, s.getBounds()));
}

// The dialog border: six pixels on every side, black, white, two black, two white from the
// outside in; the inner area is left as it was.
TEST(MacGuiWindowManager, DialogBorder) {
	Desk d;
	EXPECT_EQ(nullptr, d.wm.getBorder(0));
	const MacWindowBorder *b = d.wm.getBorder(MacWindowManager::kDialogBorder);
	ASSERT_NE(nullptr, b);
	EXPECT_TRUE(b->hasBorder(MacWindowBorder::kWindowBorderActive));
	EXPECT_FALSE(b->hasBorder(MacWindowBorder::kWindowBorderInactive));
	const MacWindowBorder::Offsets &o = b->getOffset();
	EXPECT_EQ(6, o.left);
	EXPECT_EQ(6, o.right);
	EXPECT_EQ(6, o.top);
	EXPECT_EQ(6, o.bottom);
	EXPECT_EQ(14, b->getMinWidth(MacWindowBorder::kWindowBorderActive));
	EXPECT_EQ(14, b->getMinHeight(MacWindowBorder::kWindowBorderActive));

	ManagedSurface s(16, 14, kRGBA);
	s.clear(0);
	b->blitBorderInto(s, MacWindowBorder::kWindowBorderActive, d.wm.black(), d.wm.white());
	EXPECT_EQ(Common::String("#.##..0000"), [&] {
		Common::String r;
		for (int x = 0; x < 10; x++)
			r += s.getPixel(x, 7) == d.wm.black() ? '#' : (s.getPixel(x, 7) == d.wm.white() ? '.' : '0');
		return r;
	}());
	EXPECT_EQ(4 * 2, count(s, 0, s.getBounds()));
	ManagedSurface tiny(3, 3, kRGBA); // smaller than the frame: drawn as far as it goes
	b->blitBorderInto(tiny, MacWindowBorder::kWindowBorderActive, d.wm.black(), d.wm.white());
	EXPECT_EQ(d.wm.white(), tiny.getPixel(1, 1));
}

// Windows are owned by the manager until removed; the background window is drawn first, the
// others over it; a window shows a surface set in place of its own without owning it.
TEST(MacGuiWindowManager, Windows) {
	Desk d(40, 30);
	MacWindow *back = d.wm.addWindow(false, false, false);
	MacWindow *front = d.wm.addWindow(true, false, false);
	EXPECT_NE(back->getId(), front->getId());
	EXPECT_TRUE(front->isScrollable());
	back->disableBorder();
	back->resize(40, 30);
	EXPECT_EQ(40, back->getSurface()->w);
	EXPECT_EQ(d.wm.white(), back->getSurface()->getPixel(0, 0));
	ManagedSurface page(*back->getSurface());
	page.fillRect(Common::Rect(0, 0, 40, 30), kRGBA.RGBToColor(10, 20, 30));
	back->setSurface(&page);
	EXPECT_EQ(&page, back->getSurface());
	d.wm.setBackgroundWindow(back);
	front->resize(4, 4);
	front->move(10, 10);
	EXPECT_EQ(Common::Rect(4, 4, 20, 20), front->getDimensions());

	d.wm.draw();
	EXPECT_EQ(kRGBA.RGBToColor(10, 20, 30), d.screen.getPixel(0, 0));
	EXPECT_EQ(d.wm.black(), d.screen.getPixel(4, 12)) << "the front window's border";
	EXPECT_EQ(d.wm.white(), d.screen.getPixel(12, 12)) << "its own white surface";

	// The menu bar stays on top of the windows however often they are drawn again.
	MacMenu *bar = d.wm.addMenu();
	bar->addMenuItem("File");
	for (int pass = 0; pass < 2; pass++) {
		d.wm.draw();
		EXPECT_EQ(d.wm.black(), d.screen.getPixel(30, 19)) << "the line under the bar, pass " << pass;
		EXPECT_EQ(kRGBA.RGBToColor(10, 20, 30), d.screen.getPixel(30, 25)) << pass;
	}

	d.wm.removeWindow(back);
	EXPECT_EQ(nullptr, d.wm.getBackgroundWindow());
	EXPECT_EQ(1, d.wm.getWindowCount());
	d.wm.removeWindow(back); // no longer there: nothing happens
	EXPECT_EQ(1, d.wm.getWindowCount());
}

TEST(MacGuiWindowManager, ArrowCursorPushPop) {
	GraphicsTest::FakeSystem sys;
	CursorMan.popAllCursors();
	MacWindowManager wm;
	wm.pushArrowCursor();
	ASSERT_EQ(1u, CursorMan.getCursorCount());
	const CursorManager::Cursor *c = CursorMan.getTopCursor();
	EXPECT_EQ(16u, c->w);
	EXPECT_EQ(16u, c->h);
	EXPECT_EQ(1, c->hotspotX);
	EXPECT_EQ(1, c->hotspotY);
	const PixelFormat f = MacWindowManager::getArrowCursorFormat();
	const uint32 *px = (const uint32 *)wm.getArrowCursor();
	EXPECT_EQ(f.RGBToColor(255, 255, 255), px[0]) << "outline";
	EXPECT_EQ(f.RGBToColor(0, 0, 0), px[16 + 1]) << "tip";
	EXPECT_EQ(0u, px[15]) << "transparent";
	wm.popCursor();
	EXPECT_EQ(0u, CursorMan.getCursorCount());
}

namespace {

struct Chosen {
	int action = -1;
	Common::String text;
	int calls = 0;
};

void noteChoice(int action, const Common::String &text, void *data) {
	Chosen *c = static_cast<Chosen *>(data);
	c->action = action;
	c->text = text;
	c->calls++;
}

} // namespace

// A press on the bar opens the title under it; the release on an enabled item reports its
// action; a release elsewhere, on a disabled item or on a separator reports nothing; events
// outside the bar are not taken while it is idle.
TEST(MacGuiMenu, ChoosingItems) {
	Desk d;
	EXPECT_EQ(nullptr, d.wm.getMenu());
	MacMenu *menu = d.wm.addMenu();
	EXPECT_EQ(menu, d.wm.addMenu());
	EXPECT_EQ(Common::Rect(0, 0, 200, 20), menu->getBounds());
	Chosen chosen;
	menu->setCommandsCallback(noteChoice, &chosen);
	const int file = menu->addMenuItem("File");
	menu->addSubMenuItem(file, "New", 11);
	menu->addSubMenuItem(file, "", 0);
	menu->addSubMenuItem(file, "Quit", 12, false);
	menu->addSubMenuItem(file, "Open", 13);
	const int item0y = MacMenu::kMenuHeight + 1 + 8, itemY[4] = { item0y, item0y + 16, item0y + 32, item0y + 48 };

	EXPECT_FALSE(menu->processEvent(mouse(Common::EVENT_MOUSEMOVE, 5, 60)));
	EXPECT_FALSE(menu->processEvent(mouse(Common::EVENT_LBUTTONDOWN, 5, 60)));
	EXPECT_FALSE(d.wm.processEvent(mouse(Common::EVENT_LBUTTONUP, 5, 60)));

	const struct {
		int releaseY;
		int expectedAction;
	} cases[] = {
		{ itemY[0], 11 }, { itemY[1], -1 }, { itemY[2], -1 }, { itemY[3], 13 }, { 110, -1 },
	};
	for (const auto &t : cases) {
		chosen = Chosen();
		EXPECT_TRUE(d.wm.processEvent(mouse(Common::EVENT_LBUTTONDOWN, 10, 5)));
		EXPECT_TRUE(menu->isActive());
		EXPECT_EQ(file, menu->getOpenMenu());
		EXPECT_TRUE(menu->processEvent(mouse(Common::EVENT_MOUSEMOVE, 12, t.releaseY)));
		EXPECT_TRUE(menu->processEvent(mouse(Common::EVENT_LBUTTONUP, 12, t.releaseY)));
		EXPECT_FALSE(menu->isActive());
		EXPECT_FALSE(menu->hasOpenMenu());
		EXPECT_EQ(t.expectedAction, chosen.action) << t.releaseY;
		EXPECT_EQ(t.expectedAction < 0 ? 0 : 1, chosen.calls);
	}
	menu->enableItem(file, 2, true);
	menu->processEvent(mouse(Common::EVENT_LBUTTONDOWN, 10, 5));
	menu->processEvent(mouse(Common::EVENT_LBUTTONUP, 12, itemY[2]));
	EXPECT_EQ(12, chosen.action);
	EXPECT_EQ(Common::String("Quit"), chosen.text);

	// Closing the open list leaves the bar active until the button comes up, choosing nothing.
	chosen = Chosen();
	menu->processEvent(mouse(Common::EVENT_LBUTTONDOWN, 10, 5));
	menu->closeMenu();
	EXPECT_TRUE(menu->isActive());
	EXPECT_FALSE(menu->hasOpenMenu());
	menu->processEvent(mouse(Common::EVENT_LBUTTONUP, 12, itemY[0]));
	EXPECT_EQ(0, chosen.calls);
}

// The strip is rendered into the menu's surface, which may be the caller's (not owned); marking
// the overlay dirty shows that surface again without rendering over it; the open list is drawn
// on the screen below the bar.
TEST(MacGuiMenu, Drawing) {
	Desk d;
	MacMenu *menu = d.wm.addMenu();
	menu->addMenuItem("File");
	menu->addSubMenuItem(0, "New", 1);
	EXPECT_TRUE(menu->draw(&d.screen));
	EXPECT_EQ(d.wm.black(), d.screen.getPixel(100, 19)) << "the line under the bar";
	EXPECT_EQ(d.wm.white(), d.screen.getPixel(100, 2));
	EXPECT_FALSE(menu->draw(&d.screen)) << "nothing changed";

	ManagedSurface own(*menu->getSurface());
	menu->setSurface(&own);
	own.fillRect(Common::Rect(0, 0, 200, 20), kRGBA.RGBToColor(1, 2, 3));
	menu->setOverlayDirty(true);
	EXPECT_TRUE(menu->draw(&d.screen));
	EXPECT_EQ(kRGBA.RGBToColor(1, 2, 3), d.screen.getPixel(100, 2)) << "the caller's strip as it stands";
	EXPECT_TRUE(menu->draw(&d.screen, true));
	EXPECT_EQ(d.wm.white(), d.screen.getPixel(100, 2)) << "forced: rendered anew";

	d.screen.clear(0);
	menu->processEvent(mouse(Common::EVENT_LBUTTONDOWN, 10, 5));
	menu->draw(&d.screen);
	EXPECT_EQ(d.wm.black(), d.screen.getPixel(5, 25)) << "the list's frame";
	EXPECT_EQ(0u, d.screen.getPixel(120, 60)) << "the rest of the screen untouched";
	menu->processEvent(mouse(Common::EVENT_LBUTTONUP, 150, 100));
}

TEST(MacGuiText, WrapsAndMeasures) {
	Desk d;
	const Font *f = d.wm.getFontManager()->getFont(MacFont(0, 12, 0));
	MacText text(Common::U32String("word word word"), &d.wm, f, d.wm.black(), d.wm.white(), f->getStringWidth("word word"),
	             kTextAlignCenter);
	ASSERT_EQ(2u, text.getLines().size());
	EXPECT_EQ(2 * f->getFontHeight(), text.getTextHeight());
	MacText spaced(Common::U32String("a\nb"), &d.wm, f, 0, 0, 100, kTextAlignLeft, 3);
	EXPECT_EQ(2 * (f->getFontHeight() + 3), spaced.getTextHeight());
	MacText empty(Common::U32String(""), &d.wm, nullptr, 0, 0, 100);
	EXPECT_EQ(0, empty.getTextHeight());
	EXPECT_NE(nullptr, empty.getFont());

	ManagedSurface s(200, 40, kRGBA);
	s.clear(0);
	text.draw(&s, 0, 0, true);
	EXPECT_GT(count(s, d.wm.black(), s.getBounds()), 0);
	EXPECT_EQ(0, count(s, 0, Common::Rect(0, 0, (int16)text.getMaxWidth(), (int16)text.getTextHeight())));
}

namespace {

// A dialog 120 wide with two 40 x 20 buttons on a 200 x 120 screen.
struct DialogRig {
	Desk d;
	MacText text;
	MacDialogButton ok, cancel;
	MacDialogButtonArray buttons;
	MacDialog dialog;
	DialogRig()
	    : text(Common::U32String("Sure?"), &d.wm, d.wm.getFontManager()->getFont(MacFont()), d.wm.black(),
	           d.wm.white(), 100, kTextAlignCenter),
	      ok(Common::U32String("OK"), 10, 40, 40, 20), cancel(Common::U32String("Cancel"), 70, 40, 40, 20),
	      buttons({ &ok, &cancel }), dialog(&d.screen, &d.wm, 120, &text, 100, &buttons, 0) {}
	// A point of the screen from box-relative coordinates.
	int x(int bx) const { return dialog.getBox().left + bx; }
	int y(int by) const { return dialog.getBox().top + by; }
};

} // namespace

TEST(MacGuiDialog, BoxAndButtons) {
	DialogRig r;
	// Height: the lowest button's bottom (60) and the bottom margin.
	EXPECT_EQ(Common::Rect(40, 25, 160, 95), r.dialog.getBox());
	EXPECT_FALSE(r.dialog.processEvent(mouse(Common::EVENT_LBUTTONDOWN, r.x(20), r.y(50))));

	const struct {
		int downX, downY, upX, upY;
		bool chosen;
		int pressed;
	} cases[] = {
		{ 10, 40, 49, 59, true, 0 },   // the button's first and last pixels
		{ 70, 45, 100, 45, true, 1 },
		{ 50, 45, 50, 45, false, -1 }, // just right of OK: between the buttons
		{ 10, 60, 10, 60, false, -1 }, // just below
		{ 20, 45, 75, 45, false, -1 }, // pressed on OK, released on Cancel
	};
	for (const auto &t : cases) {
		DialogRig c;
		c.dialog.mouseClick(c.x(t.downX), c.y(t.downY));
		EXPECT_EQ(t.chosen, c.dialog.mouseRaise(c.x(t.upX), c.y(t.upY))) << t.downX << "," << t.downY;
		EXPECT_EQ(t.pressed, c.dialog.getPressedButton());
	}
}

// A pressed button shows inverted only while the pointer is on it; painting touches the box only.
TEST(MacGuiDialog, PaintAndTracking) {
	DialogRig r;
	EXPECT_TRUE(r.dialog.needsRedraw());
	r.dialog.paint();
	EXPECT_FALSE(r.dialog.needsRedraw());
	const Common::Rect box = r.dialog.getBox();
	EXPECT_EQ(0u, r.d.screen.getPixel(box.left - 1, box.top));
	EXPECT_EQ(0u, r.d.screen.getPixel(box.right, box.bottom - 1));
	EXPECT_EQ(r.d.wm.black(), r.d.screen.getPixel(box.left, box.top)) << "the border";
	EXPECT_EQ(r.d.wm.black(), r.d.screen.getPixel(r.x(10 - 3 + 12), r.y(40 - 3))) << "the default button's ring";
	EXPECT_EQ(r.d.wm.white(), r.d.screen.getPixel(r.x(70 - 3 + 12), r.y(40 - 3))) << "no ring round Cancel";
	const Common::Rect okInside(r.x(14), r.y(43), r.x(46), r.y(57));
	const int blackBefore = count(r.d.screen, r.d.wm.black(), okInside);

	r.dialog.mouseClick(r.x(20), r.y(50));
	EXPECT_TRUE(r.dialog.needsRedraw());
	r.dialog.paint();
	EXPECT_GT(count(r.d.screen, r.d.wm.black(), okInside), blackBefore) << "pressed: filled";
	r.dialog.mouseMove(r.x(100), r.y(10));
	EXPECT_TRUE(r.dialog.needsRedraw());
	r.dialog.paint();
	EXPECT_EQ(blackBefore, count(r.d.screen, r.d.wm.black(), okInside)) << "pointer off: drawn raised";
	r.dialog.mouseMove(r.x(101), r.y(11));
	EXPECT_FALSE(r.dialog.needsRedraw());
	EXPECT_FALSE(r.dialog.mouseRaise(r.x(100), r.y(10)));
	EXPECT_EQ(-1, r.dialog.getPressedButton());
}

// A dialog without screen, text or buttons neither crashes nor draws.
TEST(MacGuiDialog, MissingParts) {
	Desk d;
	MacDialog bare(nullptr, &d.wm, 100, nullptr, 80, nullptr, 0);
	bare.mouseClick(0, 0);
	EXPECT_FALSE(bare.mouseRaise(0, 0));
	bare.paint();
	MacDialog noButtons(&d.screen, &d.wm, 100, nullptr, 80, nullptr, 3);
	EXPECT_EQ(20, noButtons.getBox().height());
	noButtons.paint();
	EXPECT_EQ(d.wm.white(), d.screen.getPixel(100, 60));
}
