#ifndef VELTRINK_INPUT_H
#define VELTRINK_INPUT_H

// Mouse control of the game's menus: trace regions laid over the screen tie grid cells to
// positions of the game's own menu cursor; pointer moves and clicks become queued controller
// presses that walk that cursor to the cell, delivered one every other frame.

#include "common/events.h"
#include "common/list.h"
#include "common/platform.h"
#include "common/ptr.h"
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

class GraphicsEngine;
class UI;
struct GameState;

// Host events to the console controller's button words, once a frame, with the light gun
// emulated by the mouse and the optional mouse control of the menus.
class InputHandler : public MouseTrackingTarget {
public:
	// One row of the event table.
	struct InputEvent {
		uint32 downType;
		uint32 upType;   // 0: released by the next frame
		uint32 keycode;  // 0: any
		uint16 modifiers; // 0: any
		uint16 buttons;
		bool updateGun;
	};

	// The console CD handler for that platform; none for any other. The user interface (none
	// before the game proper) tells the mouse control which of the game's menus is shown.
	static InputHandler *create(Common::Platform platform, Common::EventManager *eventMan, GraphicsEngine *gfx,
	                            const UI *ui);

	InputHandler(Common::EventManager *eventMan, GraphicsEngine *gfx);
	~InputHandler() override;

	void update(GameState &state);
	void updateMouseCursor(bool enable);
	void resetMouseHandler();

	virtual void enableLightGun(bool enable) { (void)enable; }
	virtual const Common::Point &getLightGunLastRealPos() const { return _lastRealPos; }
	virtual void updateMouseRegions(const GameState &state, bool enabled) = 0;
	virtual bool lightGunActivated() { return false; }
	virtual bool lightGunModeChanged() const { return false; }
	virtual void lightGunUpdateCoords(GameState &state, const Common::Event &event) {
		(void)state;
		(void)event;
	}
	// The mapped bit number of raw bit 4, 5 or 6 in button configuration conf.
	virtual uint8 remapControllerButton(uint8 conf, uint8 bit) const {
		(void)conf;
		return bit;
	}

	// A button set in the game's layout: bits 4 to 6 moved by the configuration.
	uint16 mapButtons(uint16 buttons, int16 conf) const;
	MouseHandler &mouseHandler() { return *_mouseHandler; }

protected:
	uint16 _keysDown;
	uint16 _autoRelease;
	bool _mouseControl;
	bool _mouseActive;
	Common::Point _lastRealPos;
	Common::EventManager *_eventMan;
	Common::List<InputEvent> _inputEvents;
	GraphicsEngine *_gfx;
	Common::ScopedPtr<MouseHandler> _mouseHandler;
	int32 _regionSet;
};

class SCDInputHandler : public InputHandler {
public:
	SCDInputHandler(Common::EventManager *eventMan, GraphicsEngine *gfx, const UI *ui);
	~SCDInputHandler() override;

	void enableLightGun(bool enable) override { _lightGunRequested = enable; }
	const Common::Point &getLightGunLastRealPos() const override { return _lightGunLastRealPos; }
	void updateMouseRegions(const GameState &state, bool enabled) override;
	bool lightGunActivated() override;
	bool lightGunModeChanged() const override { return _lightGunActive != _lightGunRequested; }
	void lightGunUpdateCoords(GameState &state, const Common::Event &event) override;
	uint8 remapControllerButton(uint8 conf, uint8 bit) const override;
	void mouseTrackingCallback(int id, Common::Point &pos) const override;

	// The steps of the four save slots on the load screen, by the used slots' bits.
	static void slotSteps(uint16 usedSlots, int16 steps[4]);
	// The region set in force: 0 to 7, -1 for none.
	int32 regionSet() const { return _regionSet; }

private:
	// The set for the game proper's screen: the dialog's wait, the verbs tab, the keyboards.
	int32 gameRegionSet();
	void addGameRegions(int32 set);

	bool _lightGunActive;
	bool _lightGunRequested;
	Common::Point _lightGunLastRealPos;
	const UI *_ui;
	uint16 _trackedRows;
	uint16 _cancelRows;
	uint16 _verbAreaType;
	Common::ScopedPtr<MouseTracker> _tracker;
	Common::ScopedPtr<MouseTracker> _prevTracker;
	MouseHandler::EventMapping _menuMapping;
	MouseHandler::EventMapping _cancelMapping;
	MouseHandler::EventMapping _dragMapping;
};

} // End of namespace Veltrink

#endif
