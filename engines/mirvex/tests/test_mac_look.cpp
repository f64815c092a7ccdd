#include <gtest/gtest.h>

#include "graphics/macgui/macwindowmanager.h"

#include "mirvex/messages.h"
#include "mirvex/renderer_software.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/panel_writer.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// The Macintosh look with its window manager, drawing in software so the frame can be read.
struct MacLook {
	MirvexRig rig{ kEditionMac, MapBuilder(), "macintoshbw" };
	MirvexEngine &e = rig.engine();
	SoftwareRenderer *r;
	MacLook() {
		e.createMacWindowManager();
		r = new SoftwareRenderer(e._canvasWidth, e._canvasHeight);
		e.setRenderer(r);
		r->clear(packRGB(10, 20, 30));
	}
	// A pixel of the frame as it was at the first read (the tests read only after drawing).
	uint32 pixel(int x, int y) {
		if (!shot)
			shot.reset(r->getScreenshot());
		const uint32 c = shot->getPixel(x, y);
		byte a, rr, g, b;
		shot->format.colorToARGB(c, a, rr, g, b);
		return packRGB(rr, g, b);
	}
	Common::ScopedPtr<Graphics::ManagedSurface> shot;
};

const uint32 kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kGround = 0xFF0A141E;

} // namespace

// With the window manager the popup is the dialog border around the fitted box (6 pixels on
// every side), kept inside the bounds (8, 24) to (w - 8, h - 8).
TEST(MirvexMacLook, BorderedPopupPlacement) {
	MacLook m;
	Graphics::MacWindowManager *wm = m.e.macWindowManager();
	const Graphics::Font *font = wm->getFontManager()->getFont(Graphics::MacFont(0, 12, 0));
	const Common::StringArray lines({ "Hello there", "x" });
	const int w = font->getStringWidth("Hello there") + 16, h = 3 * 18 + 4;
	const struct {
		int cx, cy;
		int left, top;
	} cases[] = {
		{ 320, 240, 320 - w / 2 - 6, 240 - h / 2 - 6 },
		{ 0, 0, 8, 24 },
		{ 640, 480, 640 - 8 - (w + 12), 480 - 8 - (h + 12) },
	};
	for (const auto &c : cases) {
		Common::Rect out;
		ASSERT_TRUE(drawMacTextPopup(wm, m.r, 640, 480, c.cx, c.cy, lines, true, false, -1, &out, true, kMacTextPopupFitted));
		EXPECT_EQ(Common::Rect((int16)c.left, (int16)c.top, (int16)(c.left + w + 12), (int16)(c.top + h + 12)), out)
		    << c.cx << "," << c.cy;
	}
	Common::Rect fixed;
	ASSERT_TRUE(drawMacTextPopup(wm, m.r, 640, 480, 0, 0, lines, true, false, -1, &fixed, true, kMacTextPopupFixed));
	EXPECT_EQ(Common::Rect(50, 54, 432, 138), fixed);
	EXPECT_EQ(kGround, m.pixel(60, 60)) << "measuring draws nothing";
}

// Drawn: the border's rings from the outside in, a white inside with black text, and the picture
// around the window left alone.
TEST(MirvexMacLook, BorderedPopupDrawing) {
	MacLook m;
	Common::Rect out;
	ASSERT_TRUE(drawMacTextPopup(m.e.macWindowManager(), m.r, 640, 480, 0, 0, { "MMMM" }, false, false, -1, &out, false,
	                             kMacTextPopupFixed));
	const int y = out.top + out.height() / 2;
	const uint32 rings[] = { kBlack, kWhite, kBlack, kBlack, kWhite, kWhite, kWhite };
	for (int i = 0; i < 7; i++)
		EXPECT_EQ(rings[i], m.pixel(out.left + i, y)) << i;
	EXPECT_EQ(kGround, m.pixel(out.left - 1, y));
	EXPECT_EQ(kGround, m.pixel(out.right, y));
	int inked = 0;
	for (int x = out.left + 14; x < out.left + 60; x++)
		for (int yy = out.top + 6; yy < out.bottom - 6; yy++)
			inked += m.pixel(x, yy) == kBlack;
	EXPECT_GT(inked, 0) << "the text, left-aligned 8 pixels into the inside";
}

// The panel without armour through the window manager's primitives: a grey inner field, light
// top and left bevels, dark bottom and right ones, outlines along the bevels' edges.
TEST(MirvexMacLook, NoArmorPanelFromPrimitives) {
	{
		MirvexRig dos;
		EXPECT_FALSE(dos.engine().buildMacNoArmorPanel(70, 163)) << "no window manager";
	}
	MacLook m;
	ASSERT_TRUE(m.e.buildMacNoArmorPanel(70, 163));
	const Graphics::Surface &p = *m.e._noArmorPanel;
	ASSERT_EQ(70, p.w);
	const uint32 black = p.format.ARGBToColor(255, 0, 0, 0);
	auto density = [&](const Common::Rect &r) {
		int n = 0;
		for (int y = r.top; y < r.bottom; y++)
			for (int x = r.left; x < r.right; x++)
				n += p.getPixel(x, y) == black;
		return n * 100 / (r.width() * r.height());
	};
	EXPECT_EQ(50, density(Common::Rect(20, 20, 50, 140))) << "inner field";
	const int top = density(Common::Rect(20, 2, 50, 6)), bottom = density(Common::Rect(20, 157, 50, 161));
	const int left = density(Common::Rect(2, 40, 6, 120)), right = density(Common::Rect(64, 40, 68, 120));
	EXPECT_LT(top, 20);
	EXPECT_LT(left, 20);
	EXPECT_GT(bottom, 60);
	EXPECT_GT(right, 60);
	EXPECT_EQ(black, p.getPixel(4, 4)) << "the corner's diagonal";
	EXPECT_EQ(black, p.getPixel(8, 8));
	EXPECT_EQ(black, p.getPixel(30, 0)) << "the top edge";

}

namespace {

// A desk panel of one 16 x 8 sprite at (40, 30).
bool writeDesk(MirvexRig &rig) {
	PanelWriter w(true);
	w.picture(PanelImage::filled(16, 8, 0xF0), PanelImage::filled(16, 8, 0xFF), Common::Rect(0, 0, 16, 8));
	PanelSpriteSpec a;
	a.frame(0).at(40, 30);
	a.type = 1;
	w.sprite(a);
	return w.write(rig.host().gameDir(), "desk.pic");
}

} // namespace

// While the menu bar is active the panel takes no clicks, and Escape closes the bar's open menu
// instead of the panel; with the bar idle the same click reaches the panel.
TEST(MirvexMacLook, PanelLoopAndTheMenuBar) {
	for (const bool active : { true, false }) {
		MirvexRig rig(kEditionMac, MapBuilder(), "macintosh");
		MirvexEngine &e = rig.engine();
		e.createMacWindowManager();
		Graphics::MacMenu *menu = e.macWindowManager()->addMenu();
		menu->addMenuItem("File");
		menu->addSubMenuItem(0, "New", 1);
		ASSERT_TRUE(writeDesk(rig));
		e.updateViewportLayout();
		ASSERT_TRUE(e.loadAnimation("desk"));
		if (active) {
			Common::Event press(Common::EVENT_LBUTTONDOWN);
			press.mouse = Common::Point(10, 5);
			ASSERT_TRUE(menu->processEvent(press));
		}
		rig.take();
		rig.host().system().advanceTime(1000);
		const Common::Point p((int16)(e.panelOrigin().x + 45), (int16)(e.panelOrigin().y + 31));
		rig.events().button(false, false, p.x, p.y).button(false, true, p.x, p.y).action(kActionEscape).at(1200).quit();
		e.playAnimation();
		const Common::StringArray calls = only(rig.take(), { "dolSprite" });
		EXPECT_EQ(active ? Common::StringArray() : Common::StringArray({ "dolSprite 0" }), calls) << active;
		EXPECT_FALSE(menu->hasOpenMenu());
		EXPECT_FALSE(e._animationRunning);
	}
}
