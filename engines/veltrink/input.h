#ifndef VELTRINK_INPUT_H
#define VELTRINK_INPUT_H

// Mouse control of the game's menus: trace regions laid over the screen tie grid cells to
// positions of the game's own menu cursor; pointer moves and clicks become queued controller
// presses that walk that cursor to the cell, delivered one every other frame.

#include "common/events.h"
#include "common/list.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Veltrink {

// Whoever knows where the game's cursors are.
class MouseTrackingTarget {
public:
	virtual ~MouseTrackingTarget() {}
	virtual void mouseTrackingCallback(int id, Common::Point &pos) const = 0;
};

// Fills a point with the game cursor's position for its id.
struct MouseTracker {
	MouseTracker(const MouseTrackingTarget *target, int trackerId) : handler(target), id(trackerId) {}
	void operator()(Common::Point &pos) const {
		if (handler)
			handler->mouseTrackingCallback(id, pos);
	}
	const MouseTrackingTarget *handler;
	int id;
};

class MouseHandler {
public:
	enum ControllerEventType {
		kEventNone = 0,
		kEventPress = 1,
		kEventHold = 2
	};

	struct ControllerEvent {
		ControllerEvent() : type(kEventNone), buttons(0) {}
		ControllerEvent(uint8 t, uint16 b) : type(t), buttons(b) {}
		uint8 type;
		uint16 buttons;
	};

	struct EventMapping {
		EventMapping() {}
		// Eight press events: up, down, left, right, left button, right button, wheel up, wheel down.
		EventMapping(uint8 a, uint8 b, uint8 c, uint8 d, uint8 e, uint8 f, uint8 g, uint8 h);
		void clearButtonActions();
		ControllerEvent up, down, left, right, leftButton, rightButton, wheelUp, wheelDown;
	};

	enum TrackingMode {
		kTrackMove = 0x01,
		kTrackLeftClick = 0x02,
		kTrackRightClick = 0x04,
		kTrackLeftDrag = 0x08,
		kTrackRightDrag = 0x10,
		kTrackReturn = 0x20
	};

	// The event type of a return to the last position.
	static const int kEventReturn = 1000;

	struct TraceRegion {
		TraceRegion(int16 x, int16 y, uint16 width, uint16 height, uint16 cellWidth, uint16 cellHeight, uint16 gapX,
		            uint16 gapY, const MouseTracker *tracker, uint8 mode, int16 posX, int16 posY, int16 stepX,
		            int16 stepY, const EventMapping *mapping);
		bool contains(const Common::Point &p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
		// Whether a cursor position lies in the region's extent, edges included.
		bool gameRectContains(int16 x, int16 y) const {
			return x >= gameRect.left && x <= gameRect.right && y >= gameRect.top && y <= gameRect.bottom;
		}

		int16 left, top, right, bottom;
		int16 columns, rows;
		int16 cellWidth, cellHeight, gapX, gapY;
		int16 posX, posY;
		int16 stepX, stepY;
		Common::Rect gameRect; // in cursor units, edges included
		const EventMapping *mapping;
		const MouseTracker *tracker;
		uint8 mode;
		Common::Point lastPos;
	};

	MouseHandler(int realScreenWidth, int realScreenHeight, int virtualWidth, int virtualHeight);

	void addTraceRegion(const TraceRegion &region);
	void clearTraceRegions();
	bool isActive() const { return !_regions.empty(); }
	void parseEvent(const Common::Event &event);
	// Delivers at most one queued event a call, every other call.
	void raiseNextEvent(uint16 &pressed, uint16 &held);
	void gotoLastPos(int delay);

	// The path text of the last planned path ("R-R-D-R-").
	const Common::String &lastPath() const { return _lastPath; }
	const Common::List<ControllerEvent> &events() const { return _events; }

private:
	void followMouse(const Common::Point &pos, int eventType);
	void planPath(TraceRegion &r, const Common::Point &cur, const Common::Point &goal);
	template<bool vertical>
	int16 getStepDistance(int16 along, int16 across, int16 dist, int16 otherDist, int16 dir, int16 &out) const;

	Common::List<ControllerEvent> _events;
	Common::List<TraceRegion> _regions;
	TraceRegion *_curRegion;
	TraceRegion *_prevRegion;
	Common::Point _lastClickPos;
	Common::Point _lastHoverPos;
	bool _leftDown;
	bool _rightDown;
	uint8 _leftHeld;
	uint8 _rightHeld;
	uint8 _pendingHold;
	uint8 _pendingLeftRelease;
	uint8 _pendingRightRelease;
	int32 _delay;
	int32 _realScreenWidth;
	int32 _realScreenHeight;
	int32 _virtualWidth;
	int32 _virtualHeight;
	int32 _eventInterval;
	Common::String _lastPath;
};

} // End of namespace Veltrink

#endif
