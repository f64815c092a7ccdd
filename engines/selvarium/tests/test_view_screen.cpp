#include <gtest/gtest.h>

#include <functional>

#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"

#include "selvarium/view_screen.h"

using namespace Selvarium;

namespace {

const int kW = 40, kH = 30;

// A view whose pixels all differ, and a screen that showed it once and was presented.
struct Shown {
	Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	Graphics::ManagedSurface view;
	ViewScreen screen;

	Shown() : screen(kW, kH, format) {
		view.create(kW, kH, format);
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				view.rawSurface().setPixel(x, y, (uint32)(y * kW + x + 1));
		screen.layView(view, 7);
		screen.update();
	}

	bool showsView() const {
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				if (screen.getPixel(x, y) != view.getPixel(x, y))
					return false;
		return true;
	}
	// The area the screen would present: the bounding box of its dirty list.
	Common::Rect presented() const {
		Common::Rect box;
		for (const Common::Rect &r : screen.getDirtyRects())
			if (box.isEmpty())
				box = r;
			else
				box.extend(r);
		return box;
	}
};

struct DrawCase {
	const char *name;
	std::function<void(ViewScreen &)> draw;
	// The area drawn (the screen presents no more than it when the view comes back).
	Common::Rect area;
};

TEST(SelvariumViewScreen, TheSameViewGivesBackWhatWasDrawnOverIt) {
	const DrawCase cases[] = {
		{"nothing", [](ViewScreen &) {}, Common::Rect()},
		{"a filled box", [](ViewScreen &s) { s.fillRect(Common::Rect(3, 4, 9, 8), 0); }, Common::Rect(3, 4, 9, 8)},
		// Pixels written one by one stay pending until the list is read.
		{"a pixel run", [](ViewScreen &s) {
			for (int x = 10; x < 14; x++)
				s.setPixel(x, 20, 0);
		}, Common::Rect(10, 20, 14, 21)},
		{"pixels, then the list emptied without presenting", [](ViewScreen &s) {
			s.setPixel(5, 5, 0);
			s.clearDirtyRects();
		}, Common::Rect(5, 5, 6, 6)},
		{"through a view into the screen", [](ViewScreen &s) {
			Graphics::ManagedSurface part(s, Common::Rect(20, 10, 30, 20));
			part.fillRect(Common::Rect(0, 0, 4, 4), 0);
		}, Common::Rect(20, 10, 24, 14)},
		{"a raw write reported", [](ViewScreen &s) {
			*(uint16 *)s.getBasePtr(39, 29) = 0;
			s.addDirtyRect(Common::Rect(39, 29, 40, 30));
		}, Common::Rect(39, 29, 40, 30)},
		{"past the edge", [](ViewScreen &s) { s.fillRect(Common::Rect(35, 25, 60, 60), 0); }, Common::Rect(35, 25, 40, 30)},
	};
	for (const DrawCase &c : cases) {
		SCOPED_TRACE(c.name);
		for (int presentFirst = 0; presentFirst < 2; presentFirst++) {
			Shown t;
			c.draw(t.screen);
			if (presentFirst)
				t.screen.update();
			t.screen.layView(t.view, 7);
			EXPECT_TRUE(t.showsView());
			const Common::Rect shown = t.presented();
			if (c.area.isEmpty())
				EXPECT_TRUE(shown.isEmpty());
			else
				EXPECT_TRUE(c.area.contains(shown) && !shown.isEmpty());
			// Laying it again finds nothing drawn since.
			t.screen.update();
			t.screen.layView(t.view, 7);
			EXPECT_TRUE(t.presented().isEmpty());
		}
	}
}

TEST(SelvariumViewScreen, AnotherViewOrAScreenMadeAgainIsLaidWhole) {
	const struct {
		const char *name;
		std::function<void(Shown &)> change;
		uint32 serial;
	} cases[] = {
		{"new serial", [](Shown &t) { t.view.rawSurface().setPixel(1, 1, 0); }, 8},
		{"serial 0", [](Shown &t) { t.view.rawSurface().setPixel(1, 1, 0); }, 0},
		{"screen made again", [](Shown &t) { t.screen.create(kW, kH, t.format); }, 7},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Shown t;
		c.change(t);
		t.screen.update();
		t.screen.layView(t.view, c.serial);
		EXPECT_TRUE(t.showsView());
		EXPECT_EQ(Common::Rect(kW, kH), t.presented());
	}
}

} // End of anonymous namespace
