// The scroll bar of the Mac voice editions' lists and the profile picker rows.

#include <gtest/gtest.h>

#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"

using namespace Zub;
using namespace ZubFixtures;

namespace {

const Common::Rect kBar(100, 10, 116, 110); // w 16, track 52

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e(type);
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

Common::Event keyEvent(Common::KeyCode k) {
	Common::Event e(Common::EVENT_KEYDOWN);
	e.kbd.keycode = k;
	return e;
}

// Feeds a hardware event through the host's event manager, so that its button and pointer state
// follow, and hands it to the bar.
bool feed(LennoScrollBar &bar, const Common::Event &e, int32 &first) {
	Common::EventManager *em = g_system->getEventManager();
	em->addEvent(e);
	Common::Event polled;
	bool consumed = false;
	while (em->pollEvent(polled))
		consumed = bar.handleEvent(polled, first) || consumed;
	return consumed;
}

TEST(ZubScrollBar, LayoutLastFirstAndPageDownEnd) {
	struct Case {
		Common::Array<int32> heights;
		int32 page;
		int32 lastFirst;
		int32 endFrom0;
	};
	const Case cases[] = {
		{ { 20, 20, 20, 20, 20 }, 60, 3, 2 },
		{ { 10 }, 60, 0, 1 },
		{ {}, 60, 0, 0 },
		{ { 20, 20 }, 47, 1, 1 },
		{ { 20, 20 }, 48, 0, 2 },
		{ { 10, 100, 10 }, 50, 2, 1 }, // the second item alone overflows: page-down still moves on by one
		{ { 100, 10 }, 50, 1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.heights.size() << " items, page " << c.page);
		LennoScrollBar bar(kBar);
		EXPECT_EQ(0, bar.layout(c.heights, c.page, -2));
		EXPECT_EQ(c.lastFirst, bar.lastFirst);
		EXPECT_EQ(c.heights.size() + 1, bar.offsets.size());
		EXPECT_EQ(c.lastFirst, bar.layout(c.heights, c.page, 9));
		EXPECT_EQ(c.endFrom0, bar.end(0));
		EXPECT_EQ(std::min<int32>(c.endFrom0, c.lastFirst), bar.move(LennoScrollBar::pageDown, 0));
	}
}

TEST(ZubScrollBar, KeysWheelAndMoves) {
	ZubRig rig(kEditionFirstMacCD);
	LennoScrollBar bar(kBar);
	int32 first = bar.layout({ 20, 20, 20, 20, 20 }, 60, 0);
	struct Step {
		Common::Event event;
		bool consumed;
		int32 first;
	};
	const Step steps[] = {
		{ keyEvent(Common::KEYCODE_END), true, 3 },
		{ keyEvent(Common::KEYCODE_PAGEUP), true, 1 },
		{ keyEvent(Common::KEYCODE_HOME), true, 0 },
		{ keyEvent(Common::KEYCODE_UP), true, 0 },
		{ keyEvent(Common::KEYCODE_DOWN), true, 1 },
		{ keyEvent(Common::KEYCODE_SPACE), true, 3 },
		{ keyEvent(Common::KEYCODE_BACKSPACE), true, 1 },
		{ keyEvent(Common::KEYCODE_RIGHT), true, 3 },
		{ keyEvent(Common::KEYCODE_LEFT), true, 1 },
		{ keyEvent(Common::KEYCODE_PAGEDOWN), true, 3 },
		{ mouseEvent(Common::EVENT_WHEELUP, 0, 0), true, 2 },
		{ mouseEvent(Common::EVENT_WHEELDOWN, 0, 0), true, 3 },
		{ mouseEvent(Common::EVENT_WHEELDOWN, 0, 0), true, 3 },
		{ keyEvent(Common::KEYCODE_a), false, 3 },
		{ mouseEvent(Common::EVENT_LBUTTONDOWN, 10, 10), false, 3 }, // outside
		{ mouseEvent(Common::EVENT_LBUTTONUP, 10, 10), false, 3 },   // nothing pressed
	};
	for (uint i = 0; i < ARRAYSIZE(steps); i++) {
		EXPECT_EQ(steps[i].consumed, bar.handleEvent(steps[i].event, first)) << i;
		EXPECT_EQ(steps[i].first, first) << i;
	}
}

TEST(ZubScrollBar, PartsAndThumb) {
	LennoScrollBar bar(kBar);
	bar.layout({ 20, 20, 20, 20, 20 }, 60, 0);
	EXPECT_EQ(Common::Rect(100, 26, 116, 42), bar.thumbRect(0));
	EXPECT_EQ(Common::Rect(100, 43, 116, 59), bar.thumbRect(1)); // 26 + 52 * 27 / 81
	EXPECT_EQ(Common::Rect(100, 78, 116, 94), bar.thumbRect(3));
	struct Case {
		int x, y;
		LennoScrollBar::Part part;
	};
	const Case cases[] = {
		{ 99, 50, LennoScrollBar::none },  { 100, 10, LennoScrollBar::lineUp },  { 115, 25, LennoScrollBar::lineUp },
		{ 100, 42, LennoScrollBar::pageUp }, { 100, 43, LennoScrollBar::thumb }, { 100, 58, LennoScrollBar::thumb },
		{ 100, 59, LennoScrollBar::pageDown }, { 100, 93, LennoScrollBar::pageDown },
		{ 100, 94, LennoScrollBar::lineDown }, { 100, 109, LennoScrollBar::lineDown }, { 100, 110, LennoScrollBar::none },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.part, bar.partAt(Common::Point((int16)c.x, (int16)c.y), 1)) << c.x << "," << c.y;
	LennoScrollBar fits(kBar);
	fits.layout({ 10 }, 60, 0);
	EXPECT_EQ(Common::Rect(100, 26, 116, 42), fits.thumbRect(0));
}

TEST(ZubScrollBar, HeldArrowRepeatsAfter400ThenEvery100MsWhileThePointerStaysOnIt) {
	ZubRig rig(kEditionFirstMacCD);
	LennoScrollBar bar(kBar);
	int32 first = bar.layout({ 20, 20, 20, 20, 20, 20, 20, 20 }, 40, 0);
	ASSERT_GE(bar.lastFirst, 5);
	ASSERT_TRUE(feed(bar, mouseEvent(Common::EVENT_LBUTTONDOWN, 105, 100), first));
	EXPECT_EQ(LennoScrollBar::lineDown, bar.pressed);
	EXPECT_EQ(1, first); // one step at once
	struct Tick {
		uint32 advance;
		bool redraw;
		int32 first;
	};
	const Tick ticks[] = { { 399, false, 1 }, { 1, true, 2 }, { 99, false, 2 }, { 1, true, 3 }, { 100, true, 4 } };
	for (const Tick &t : ticks) {
		rig.host().advanceTime(t.advance);
		EXPECT_EQ(t.redraw, bar.update(first));
		EXPECT_EQ(t.first, first);
	}
	// Off the arrow, still held: no more steps, and the part stays pressed.
	feed(bar, mouseEvent(Common::EVENT_MOUSEMOVE, 105, 60), first);
	rig.host().advanceTime(300);
	EXPECT_FALSE(bar.update(first));
	EXPECT_EQ(4, first);
	EXPECT_EQ(LennoScrollBar::lineDown, bar.pressed);
	// Back on it, the repeat goes on; a release seen only through the button state ends it.
	feed(bar, mouseEvent(Common::EVENT_MOUSEMOVE, 105, 100), first);
	rig.host().advanceTime(100);
	EXPECT_TRUE(bar.update(first));
	EXPECT_EQ(5, first);
	Common::EventManager *em = g_system->getEventManager();
	em->addEvent(mouseEvent(Common::EVENT_LBUTTONUP, 105, 100));
	Common::Event drained;
	while (em->pollEvent(drained)) {
	}
	EXPECT_TRUE(bar.update(first));
	EXPECT_EQ(LennoScrollBar::none, bar.pressed);
	rig.host().advanceTime(500);
	EXPECT_FALSE(bar.update(first));
	EXPECT_EQ(5, first);
}

// The host's menu opened over a held arrow and left open a while: the time it was up counts
// towards no repeat, neither the first one nor the next.
TEST(ZubScrollBar, AHostMenuOverAHeldArrowIsNoTimeOfItsRepeat) {
	const struct {
		const char *what;
		uint32 seen;      // the bar updated once that long after the press
		uint32 menuAfter; // and the menu opened that much later
		int32 firstAfter; // where the list stands when the menu closed
		uint32 due;       // the next step that much later
	} cases[] = {
		{ "before the first repeat", 150, 50, 1, 200 },
		{ "between two repeats", 400, 40, 2, 60 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(kEditionFirstMacCD);
		LennoScrollBar bar(kBar);
		int32 first = bar.layout({ 20, 20, 20, 20, 20, 20, 20, 20 }, 40, 0);
		ASSERT_TRUE(feed(bar, mouseEvent(Common::EVENT_LBUTTONDOWN, 105, 100), first));
		rig.host().advanceTime(c.seen);
		bar.update(first);
		rig.host().advanceTime(c.menuAfter);
		{
			PauseToken menu = rig.engine().pauseEngine();
			rig.host().advanceTime(5000);
		}
		EXPECT_FALSE(bar.update(first));
		EXPECT_EQ(c.firstAfter, first);
		rig.host().advanceTime(c.due - 1);
		EXPECT_FALSE(bar.update(first));
		EXPECT_EQ(c.firstAfter, first);
		rig.host().advanceTime(1);
		EXPECT_TRUE(bar.update(first));
		EXPECT_EQ(c.firstAfter + 1, first);
	}
}

TEST(ZubScrollBar, ThumbDragAndReleases) {
	ZubRig rig(kEditionFirstMacCD);
	LennoScrollBar bar(kBar);
	int32 first = bar.layout({ 20, 20, 20, 20, 20 }, 60, 1);
	ASSERT_TRUE(feed(bar, mouseEvent(Common::EVENT_LBUTTONDOWN, 105, 50), first));
	EXPECT_EQ(LennoScrollBar::thumb, bar.pressed);
	EXPECT_EQ(7, bar.dragOffset);
	EXPECT_EQ(1, first);
	struct Drag {
		int y;
		int32 first;
	};
	const Drag drags[] = { { 85, 3 }, { 200, 3 }, { 40, 1 }, { 0, 0 }, { 60, 2 } };
	for (const Drag &d : drags) {
		EXPECT_TRUE(feed(bar, mouseEvent(Common::EVENT_MOUSEMOVE, 105, d.y), first)) << d.y;
		EXPECT_EQ(d.first, first) << d.y;
	}
	rig.host().advanceTime(1000);
	EXPECT_FALSE(bar.update(first)); // a held thumb does not repeat
	EXPECT_TRUE(feed(bar, mouseEvent(Common::EVENT_LBUTTONUP, 105, 60), first));
	EXPECT_EQ(LennoScrollBar::none, bar.pressed);
	EXPECT_FALSE(feed(bar, mouseEvent(Common::EVENT_MOUSEMOVE, 105, 90), first));
	EXPECT_EQ(2, first);
	// A click on the track pages.
	EXPECT_TRUE(feed(bar, mouseEvent(Common::EVENT_LBUTTONDOWN, 105, 90), first));
	EXPECT_EQ(LennoScrollBar::pageDown, bar.pressed);
	EXPECT_EQ(3, first);
}

TEST(ZubScrollBar, WhenEverythingFitsClicksAreConsumedWithoutEffect) {
	ZubRig rig(kEditionFirstMacCD);
	LennoScrollBar bar(kBar);
	int32 first = bar.layout({ 10, 10 }, 60, 0);
	ASSERT_EQ(0, bar.lastFirst);
	for (int y : { 12, 50, 105 }) {
		EXPECT_TRUE(feed(bar, mouseEvent(Common::EVENT_LBUTTONDOWN, 105, y), first)) << y;
		EXPECT_EQ(0, first);
		EXPECT_EQ(LennoScrollBar::none, bar.pressed);
		feed(bar, mouseEvent(Common::EVENT_LBUTTONUP, 105, y), first);
	}
}

TEST(ZubScrollBar, DrawingGolden) {
	ZubRig rig(kEditionFirstMacCD);
	Graphics::ManagedSurface s(160, 120);
	s.clear(77);
	LennoScrollBar scrolls(Common::Rect(10, 5, 26, 115));
	int32 first = scrolls.layout({ 20, 20, 20, 20, 20 }, 60, 1);
	scrolls.pressed = LennoScrollBar::lineDown;
	scrolls.draw(s, first);
	LennoScrollBar fits(Common::Rect(60, 5, 76, 115));
	fits.draw(s, fits.layout({ 10 }, 60, 0));
	// Nothing is drawn outside the bars.
	EXPECT_EQ(77u, s.getPixel(9, 50));
	EXPECT_EQ(77u, s.getPixel(26, 50));
	// The idle bar has no track: its middle is plain white.
	EXPECT_EQ(0u, s.getPixel(68, 60));
	EXPECT_EQ(0u, s.getPixel(69, 60));
	g_system->copyRectToScreen(s.getPixels(), s.pitch, 0, 0, s.w, s.h);
	g_system->updateScreen();
	Backends::RGBFrame frame = rig.host().lastFrame();
	Backends::RGBFrame crop;
	crop.width = 160;
	crop.height = 120;
	for (int y = 0; y < 120; y++)
		for (int x = 0; x < 160; x++)
			crop.pixels.push_back(frame.pixel(x, y));
	EXPECT_TRUE(Testing::compareToGolden(crop, "engines/zub/tests/golden/scrollbar.png"));
}

} // End of anonymous namespace
