// Mouse control of the menus: cells of trace regions, the planned paths of direction presses,
// button events, and their delivery every other frame.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "veltrink/input.h"

using namespace Veltrink;

namespace {

class FixedCursor : public MouseTrackingTarget {
public:
	void mouseTrackingCallback(int id, Common::Point &pos) const override {
		(void)id;
		pos = at;
	}
	Common::Point at;
};

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

class VeltrinkMouse : public ::testing::Test {
protected:
	VeltrinkMouse()
		: handler(320, 224, 320, 224), tracker(&cursor, 1),
		  mapping(0x01, 0x02, 0x04, 0x08, 0x20, 0x10, 0, 0) {}

	// A grid of 4 x 4 cells of 10 x 10 pixels at (100, 50), cursor positions (0, 0) to (3, 3).
	void addGrid(uint8 mode, uint16 gap = 0) {
		handler.addTraceRegion(MouseHandler::TraceRegion(100, 50, 40 + 3 * gap, 40 + 3 * gap, 10, 10, gap, gap, &tracker,
		                                                 mode, 0, 0, 1, 1, &mapping));
	}
	// The buttons of the queued events, delivered every other call.
	Common::Array<uint16> deliver() {
		Common::Array<uint16> out;
		for (int i = 0; i < 40; i++) {
			uint16 pressed = 0, held = 0;
			handler.raiseNextEvent(pressed, held);
			if (pressed)
				out.push_back(pressed);
		}
		return out;
	}

	MouseHandler handler;
	FixedCursor cursor;
	MouseTracker tracker;
	MouseHandler::EventMapping mapping;
};

TEST_F(VeltrinkMouse, PathsOfDirectionPresses) {
	struct Case {
		Common::Point from, to;
		const char *path;
		std::initializer_list<uint16> events;
	};
	const Case cases[] = {
		// The minor axis moves when the accumulator passes 0xFFFF at the second step.
		{ Common::Point(0, 0), Common::Point(3, 1), "R-R-D-R-", { 0x08, 0x0A, 0x08 } },
		{ Common::Point(3, 1), Common::Point(0, 0), "L-L-U-L-", { 0x04, 0x05, 0x04 } },
		{ Common::Point(0, 0), Common::Point(1, 3), "D-D-R-D-", { 0x02, 0x0A, 0x02 } },
		{ Common::Point(0, 0), Common::Point(2, 2), "R-D-R-D-", { 0x0A, 0x0A } },
		{ Common::Point(2, 3), Common::Point(2, 0), "U-U-U-", { 0x01, 0x01, 0x01 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		handler.clearTraceRegions();
		cursor.at = c.from;
		addGrid(MouseHandler::kTrackMove);
		handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 100 + 10 * c.to.x + 5, 50 + 10 * c.to.y + 5));
		EXPECT_EQ(c.path, handler.lastPath());
		Common::Array<uint16> expected;
		for (uint16 b : c.events)
			expected.push_back(b);
		EXPECT_TRUE(deliver() == expected);
	}

	// Five across and one down: the accumulator reaches 0xFFFF exactly at the third step, and
	// the down press waits for the step that passes it.
	handler.clearTraceRegions();
	cursor.at = Common::Point(0, 0);
	handler.addTraceRegion(MouseHandler::TraceRegion(100, 50, 60, 20, 10, 10, 0, 0, &tracker, MouseHandler::kTrackMove,
	                                                 0, 0, 1, 1, &mapping));
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 155, 65));
	EXPECT_EQ("R-R-R-R-D-R-", handler.lastPath());
}

TEST_F(VeltrinkMouse, DeliveryEveryOtherFrame) {
	addGrid(MouseHandler::kTrackMove);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 135, 65)); // cell (3, 1)
	const uint16 expected[] = { 0x08, 0, 0x0A, 0, 0x08, 0, 0 };
	for (uint16 e : expected) {
		uint16 pressed = 0, held = 0;
		handler.raiseNextEvent(pressed, held);
		EXPECT_EQ(e, pressed);
	}
	// The same cell again plans nothing: the cursor is on its way there.
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 136, 66));
	EXPECT_TRUE(handler.events().empty());
}

TEST_F(VeltrinkMouse, GapsClicksAndModes) {
	// A pointer in the gap between cells does nothing.
	addGrid(MouseHandler::kTrackMove, 4);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 112, 55));
	EXPECT_TRUE(handler.events().empty());
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 115, 55)); // cell (1, 0)
	EXPECT_EQ("R-", handler.lastPath());

	// Mode 39: a left click walks to the cell, then sends the left button once until it is up.
	handler.clearTraceRegions();
	addGrid(0x27);
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 125, 55)); // cell (2, 0)
	EXPECT_TRUE(deliver() == Common::Array<uint16>({ 0x08, 0x08, 0x20 }));
	cursor.at = Common::Point(2, 0);
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 125, 55));
	EXPECT_TRUE(handler.events().empty());
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONUP, 125, 55));
	handler.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 125, 55));
	EXPECT_TRUE(deliver() == Common::Array<uint16>({ 0x20 }));

	// A region without move tracking does not follow the pointer.
	handler.clearTraceRegions();
	cursor.at = Common::Point(0, 0);
	addGrid(MouseHandler::kTrackLeftClick);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 135, 85));
	EXPECT_TRUE(handler.events().empty());

	// Regions without cells are not kept.
	handler.clearTraceRegions();
	handler.addTraceRegion(MouseHandler::TraceRegion(0, 0, 5, 5, 10, 10, 0, 0, &tracker, 1, 0, 0, 1, 1, &mapping));
	EXPECT_FALSE(handler.isActive());
}

TEST_F(VeltrinkMouse, ReturnToTheLastPosition) {
	addGrid(MouseHandler::kTrackMove | MouseHandler::kTrackReturn);
	handler.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, 115, 75)); // cell (1, 2)
	deliver();
	// The game moved its cursor elsewhere and the menu's regions were laid anew; the walk back
	// to the cell last under the pointer starts after the delay.
	cursor.at = Common::Point(3, 3);
	handler.clearTraceRegions();
	addGrid(MouseHandler::kTrackMove | MouseHandler::kTrackReturn);
	handler.gotoLastPos(3);
	EXPECT_EQ("L-L-U-", handler.lastPath());
	const uint16 expected[] = { 0, 0, 0, 0x04, 0, 0x05, 0 };
	for (uint16 e : expected) {
		uint16 pressed = 0, held = 0;
		handler.raiseNextEvent(pressed, held);
		EXPECT_EQ(e, pressed);
	}
}

} // End of anonymous namespace
