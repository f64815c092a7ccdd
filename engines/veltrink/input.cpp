/*
 * Turns keyboard, mouse and light-gun input into the pressed and held button words of the game
 * state. InputHandler::update matches each polled event against a table of rows and, while mouse
 * control is on, passes it to MouseHandler as well. MouseHandler scales the pointer to virtual
 * screen units, looks up the regions under it and queues controller events that walk the game's
 * cursor, followed by the button mapped to a click. The queue is drained through raiseNextEvent,
 * at most one event per update and only when no key gave a new press, so a path plays out over
 * many updates.
 */
#include "veltrink/input.h"

#include "common/textconsole.h"

#include "veltrink/presentation.h"
#include "veltrink/records.h"

#include <assert.h>

namespace Veltrink {

namespace {

const uint8 kAllButtons = 0xFF;
// Upper bound on planPath's rounds. The counter is decremented before the test for 0, so a path
// has to be complete within 79 rounds.
const int kPathGuard = 80;

int16 abs16(int v) {
	return (int16)(v < 0 ? -v : v);
}

// The values of one axis of a region: along the step's direction, or across it.
struct AxisView {
	// Both ends belong to the region.
	int16 gameLow, gameHigh; // the region's extent in cursor units on that axis
	int16 pos;               // the first cell's cursor position
	int16 step;
	int16 last;              // the last cell's cursor position
};

// Lets getStepDistance treat both directions with one set of rules: the caller picks the axis and
// gets that axis's extent, first and last cell and step under neutral names.
AxisView axisOf(const MouseHandler::TraceRegion &r, bool vertical) {
	AxisView a;
	if (vertical) {
		a.gameLow = r.gameRect.top;
		a.gameHigh = r.gameRect.bottom;
		a.pos = r.posY;
		a.step = r.stepY;
		a.last = (int16)(r.posY + (r.rows - 1) * r.stepY);
	} else {
		a.gameLow = r.gameRect.left;
		a.gameHigh = r.gameRect.right;
		a.pos = r.posX;
		a.step = r.stepX;
		a.last = (int16)(r.posX + (r.columns - 1) * r.stepX);
	}
	return a;
}

} // End of anonymous namespace

MouseHandler::EventMapping::EventMapping(uint8 a, uint8 b, uint8 c, uint8 d, uint8 e, uint8 f, uint8 g, uint8 h)
	: up(kEventPress, a), down(kEventPress, b), left(kEventPress, c), right(kEventPress, d), leftButton(kEventPress, e),
	  rightButton(kEventPress, f), wheelUp(kEventPress, g), wheelDown(kEventPress, h) {
}

void MouseHandler::EventMapping::clearButtonActions() {
	leftButton = rightButton = wheelUp = wheelDown = ControllerEvent();
}

// Screen edges are inclusive, hence the - 1. A posX or posY of -1 marks a region without cursor
// positions: it can still pass on clicks, but the pointer gets no goal in it.
MouseHandler::TraceRegion::TraceRegion(int16 x, int16 y, uint16 width, uint16 height, uint16 cw, uint16 ch, uint16 gx,
                                       uint16 gy, const MouseTracker *t, uint8 m, int16 px, int16 py, int16 sx,
                                       int16 sy, const EventMapping *map)
	: left(x), top(y), right((int16)(x + width - 1)), bottom((int16)(y + height - 1)), columns(0), rows(0),
	  cellWidth((int16)cw), cellHeight((int16)ch), gapX((int16)gx), gapY((int16)gy), posX(px), posY(py), stepX(sx),
	  stepY(sy), mapping(map), tracker(t), mode(m), lastPos(0, 0) {
	// The last cell has no gap after it, so one gap is added to the width before dividing: width
	// 70, cells of 22 and gaps of 2 give 72 / 24 = 3 columns. A zero divisor leaves the count at
	// 0, and addTraceRegion then drops the region.
	if (cellWidth + gapX != 0)
		columns = (int16)((width + gapX) / (cellWidth + gapX));
	if (cellHeight + gapY != 0)
		rows = (int16)((height + gapY) / (cellHeight + gapY));
	// Widens the cell positions by about half a step each way, so that cursor positions between
	// cells count as inside. With posX 10, stepX 8 and 3 columns the extent is 10 - 3 = 7 to 10 +
	// 4 + 16 = 30, which is 24 units or 3 full steps.
	gameRect.left = (int16)(posX - (stepX - 1) / 2);
	gameRect.right = (int16)(posX + stepX / 2 + (columns - 1) * stepX);
	gameRect.top = (int16)(posY - (stepY - 1) / 2);
	gameRect.bottom = (int16)(posY + stepY / 2 + (rows - 1) * stepY);
	// Starts lastPos at the tracker's present position, so followMouse plans no path to the place
	// where the cursor already stands.
	if (tracker && posX != -1 && posY != -1)
		(*tracker)(lastPos);
}

// The two real sizes are divisors in parseEvent and must not be 0. A y of -1 in the last click or
// hover position means that there is none.
MouseHandler::MouseHandler(int realScreenWidth, int realScreenHeight, int virtualWidth, int virtualHeight)
	: _curRegion(nullptr), _prevRegion(nullptr), _lastClickPos(0, -1), _lastHoverPos(0, -1), _leftDown(false),
	  _rightDown(false), _leftHeld(0), _rightHeld(0), _pendingHold(0), _pendingLeftRelease(0), _pendingRightRelease(0),
	  _delay(0), _realScreenWidth(realScreenWidth), _realScreenHeight(realScreenHeight), _virtualWidth(virtualWidth),
	  _virtualHeight(virtualHeight), _eventInterval(1) {
	assert(realScreenWidth > 0 && realScreenHeight > 0 && virtualWidth > 0 && virtualHeight > 0);
}

// Regions without a cell are dropped silently. The code that walks the regions can rely on at
// least one column and one row.
void MouseHandler::addTraceRegion(const TraceRegion &region) {
	if (region.columns > 0 && region.rows > 0)
		_regions.push_back(region);
}

// The current and previous region are pointers into the list, so they have to go together with it.
// The pending masks go too: a hold or release not yet carried out no longer changes the held
// buttons.
void MouseHandler::clearTraceRegions() {
	_pendingHold = _pendingLeftRelease = _pendingRightRelease = 0;
	_regions.clear();
	_curRegion = nullptr;
	_prevRegion = nullptr;
}

void MouseHandler::parseEvent(const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_LBUTTONUP:
		if (_leftHeld) {
			// The release is only noted here. raiseNextEvent takes the bits out of the held word
			// once the queue is empty, so a button whose press still waits behind a path is not
			// released before it was pressed.
			_pendingLeftRelease |= _leftHeld;
			_leftHeld = 0;
		}
		_leftDown = false;
		break;
	case Common::EVENT_RBUTTONUP:
		if (_rightHeld) {
			_pendingRightRelease |= _rightHeld;
			_rightHeld = 0;
		}
		_rightDown = false;
		break;
	case Common::EVENT_MOUSEMOVE:
	case Common::EVENT_LBUTTONDOWN:
	case Common::EVENT_RBUTTONDOWN:
	case Common::EVENT_WHEELUP:
	case Common::EVENT_WHEELDOWN: {
		// Host pixels become virtual ones: with a real width of 640 and a virtual width of 320, x
		// = 300 gives 300 * 320 / 640 = 150. Multiplying first keeps the precision.
		const Common::Point pos((int16)(event.mouse.x * _virtualWidth / _realScreenWidth),
		                        (int16)(event.mouse.y * _virtualHeight / _realScreenHeight));
		followMouse(pos, event.type);
		break;
	}
	default:
		break;
	}
}

// Tests all regions, as they may overlap. A region that contains the pointer can plan a path and
// then queue the button of a click; if several have a mode other than 0, the last of them becomes
// the current one. The event type may also be kEventReturn from gotoLastPos, which can start a
// path but matches none of the button cases.
void MouseHandler::followMouse(const Common::Point &pos, int eventType) {
	_curRegion = nullptr;
	_lastHoverPos.y = -1;
	for (TraceRegion &r : _regions) {
		if (!r.contains(pos)) {
			// Forgets the goal once the pointer is outside and the queue has run out, so that
			// coming back to the same cell plans a path again.
			if (_events.empty() && r.lastPos.x != -1)
				r.lastPos = Common::Point(-1, -1);
			continue;
		}
		if (r.mode != 0)
			_curRegion = &r;
		Common::Point cur(0, 0);
		if (r.tracker)
			(*r.tracker)(cur);
		Common::Point goal = cur;
		if (r.posX != -1 && r.posY != -1) {
			bool found = false;
			for (int i = 0; i < r.columns && !found; i++) {
				const int16 x0 = (int16)(r.left + i * (r.cellWidth + r.gapX));
				if (pos.x < x0 || pos.x > x0 + r.cellWidth - 1)
					continue;
				for (int j = 0; j < r.rows && !found; j++) {
					const int16 y0 = (int16)(r.top + j * (r.cellHeight + r.gapY));
					if (pos.y >= y0 && pos.y <= y0 + r.cellHeight - 1) {
						goal = Common::Point((int16)(r.posX + i), (int16)(r.posY + j));
						found = true;
					}
				}
			}
			// A pointer in a gap between cells does nothing here.
			if (!found)
				continue;
		}
		if (!r.mapping)
			continue;
		// Reached only with a mapping and, in a region with cursor positions, only over a cell.
		// gotoLastPos may come back to this point later.
		_lastHoverPos = pos;

		const bool navigates = (eventType == Common::EVENT_LBUTTONDOWN && (r.mode & kTrackLeftClick)) ||
		                       (eventType == Common::EVENT_RBUTTONDOWN && (r.mode & kTrackRightClick)) ||
		                       (eventType == Common::EVENT_MOUSEMOVE &&
		                        ((r.mode & kTrackMove) || ((r.mode & kTrackLeftDrag) && _leftDown) ||
		                         ((r.mode & kTrackRightDrag) && _rightDown))) ||
		                       (eventType == kEventReturn && (r.mode & kTrackReturn));
		// lastPos holds the goal of the latest path. Without that test each small mouse move
		// within a cell would restart a path that is still being played out.
		if (navigates && goal != cur && goal != r.lastPos)
			planPath(r, cur, goal);

		const EventMapping &m = *r.mapping;
		// Runs after planPath, which empties the queue, so the click ends up behind the path's
		// steps. _leftDown stays set until the button goes up and keeps a second press from being
		// queued in between.
		if (eventType == Common::EVENT_LBUTTONDOWN && m.leftButton.type != kEventNone && !_leftDown) {
			if (m.leftButton.type & kEventHold)
				_leftHeld |= (uint8)(m.leftButton.buttons & kAllButtons);
			_events.push_back(m.leftButton);
			_lastClickPos = pos;
			_leftDown = true;
		} else if (eventType == Common::EVENT_RBUTTONDOWN && m.rightButton.type != kEventNone && !_rightDown) {
			if (m.rightButton.type & kEventHold)
				_rightHeld |= (uint8)(m.rightButton.buttons & kAllButtons);
			_events.push_back(m.rightButton);
			_lastClickPos = pos;
			_rightDown = true;
		} else if (eventType == Common::EVENT_WHEELUP && m.wheelUp.type != kEventNone) {
			_events.push_back(m.wheelUp);
		} else if (eventType == Common::EVENT_WHEELDOWN && m.wheelDown.type != kEventNone) {
			_events.push_back(m.wheelDown);
		}
	}

	// Counts as leaving when no region is current any more or when the new one has a tracker with
	// another id; a change between regions of the same tracker leaves the queue alone. With a hold
	// or release pending, the queue is emptied so that raiseNextEvent carries it out without
	// playing the rest of the path.
	if (_curRegion != _prevRegion && _prevRegion &&
	    (!_curRegion || (_curRegion->tracker && _prevRegion->tracker && _curRegion->tracker->id != _prevRegion->tracker->id))) {
		if (_prevRegion->mapping && (_pendingHold || _pendingLeftRelease || _pendingRightRelease)) {
			_events.clear();
			_prevRegion->lastPos = Common::Point(-1, -1);
		}
		_lastClickPos.y = -1;
		_lastHoverPos.y = -1;
	}
	_prevRegion = _curRegion;
}

// Tells how far one press moves the cursor along one axis. The region around the cursor gives the
// normal step, and a neighbouring region just beyond its edge can replace it with the jump to that
// region's nearest cell. A result of 0 means that this axis can't move now. The out parameter
// carries a correction that planPath applies to the other axis, or uses to finish a blocked one;
// it keeps its old value when nothing here sets it.
template<bool vertical>
int16 MouseHandler::getStepDistance(int16 along, int16 across, int16 dist, int16 otherDist, int16 dir, int16 &out) const {
	int16 result = 1;
	const TraceRegion *found = nullptr;
	for (const TraceRegion &d : _regions) {
		if (d.posY == -1)
			continue;
		const bool inside = vertical ? d.gameRectContains(across, along) : d.gameRectContains(along, across);
		if (!inside)
			continue;
		found = &d;
		const AxisView a = axisOf(d, vertical);
		result = a.step;
		if ((dir < 0 && (along - a.gameLow) - a.step + 1 < a.step) || (dir > 0 && (a.gameHigh - along) - a.step + 1 < a.step)) {
			// The step would leave the region.
			result = 0;
			out = (int16)-dist;
		}
	}
	// Outside all regions the cursor is taken to move in single units.
	if (!found)
		return 1;
	// A region with cursor positions needs a tracker, since its id decides which other regions
	// belong to the same cursor.
	assert(found->tracker);
	const int16 foundStep = axisOf(*found, vertical).step;
	int16 result2 = 0;
	for (const TraceRegion &d : _regions) {
		// Skips the region itself, regions without positions and those that follow another cursor.
		// A region without a tracker is still considered.
		if (&d == found || d.posY == -1 || (d.tracker && d.tracker->id != found->tracker->id))
			continue;
		const AxisView a = axisOf(d, vertical);
		const AxisView c = axisOf(d, !vertical);
		if (across < c.gameLow || across > c.gameHigh)
			continue;
		bool rule = false;
		if (dir <= 0) {
			if (!(a.gameHigh < along && along - a.gameHigh <= foundStep))
				continue;
			out = 0;
			result2 = (int16)(along - a.last);
			if (c.last < across)
				out = (int16)(c.last - across);
			else if (across < c.pos)
				out = (int16)(c.pos - across);
			else if (dist < result2)
				rule = true;
		} else {
			if (!(along < a.gameLow && a.gameLow - along <= foundStep))
				continue;
			out = 0;
			result2 = (int16)(a.pos - along);
			if (across < c.pos)
				out = (int16)(across - c.pos);
			else if (c.last < across)
				out = 1;
			else if (dist < result2)
				rule = true;
		}
		// The goal lies nearer than the neighbour's cell, so the jump would overshoot. With
		// nothing left to go on the other axis a single unit is tried; otherwise this axis waits
		// with 0 while the other one moves on.
		if (rule) {
			if (otherDist < 1) {
				result2 = 1;
				out = -1;
			} else {
				result2 = 0;
				result = 0;
				out = -1;
			}
		}
	}
	// No jump applies, so the region's step is used, cut to what is left: a step of 8 with 3 units
	// to go returns 3.
	if (result2 < 1)
		result2 = MIN<int16>(result, dist);
	return result2;
}

// Draws a line from cur to goal in the manner of Bresenham and queues one controller event per
// round. The axis with the larger distance moves whenever it can, the other one when the
// accumulator overflows, and both together make a diagonal press. The region must have a mapping,
// which followMouse checks before the call.
void MouseHandler::planPath(TraceRegion &r, const Common::Point &cur, const Common::Point &goal) {
	const int16 dx = abs16(goal.x - cur.x);
	const int16 dy = abs16(goal.y - cur.y);
	// A new path replaces all that is still queued, a waiting click included.
	_events.clear();
	Common::String path;
	int guard = kPathGuard;
	r.lastPos = goal;
	Common::Point p = cur;
	const EventMapping &m = *r.mapping;

	ControllerEvent hEvent, vEvent;
	char hLetter = 'R', vLetter = 'D';
	int16 hDir = 1, vDir = 1;
	if (goal.x < cur.x) {
		hEvent = m.left;
		hLetter = 'L';
		hDir = -1;
	} else if (dx > 0) {
		hEvent = m.right;
	}
	if (goal.y < cur.y) {
		vEvent = m.up;
		vLetter = 'U';
		vDir = -1;
	} else if (dy > 0) {
		vEvent = m.down;
	}
	// Directions that are held rather than pressed are noted here, so that raiseNextEvent can let
	// go of them after the last queued event; otherwise the cursor would keep running.
	if (hEvent.type & kEventHold)
		_pendingHold |= (uint8)hEvent.buttons;
	if (vEvent.type & kEventHold)
		_pendingHold |= (uint8)vEvent.buttons;

	const bool verticalMajor = dy > dx;
	const ControllerEvent &majorEvent = verticalMajor ? vEvent : hEvent;
	const ControllerEvent &minorEvent = verticalMajor ? hEvent : vEvent;
	const char majorLetter = verticalMajor ? vLetter : hLetter;
	const char minorLetter = verticalMajor ? hLetter : vLetter;
	const int16 majorDir = verticalMajor ? vDir : hDir;
	const int16 minorDir = verticalMajor ? hDir : vDir;
	// References into p: moving along the major or minor axis changes the point itself, which the
	// loop compares with the goal.
	int16 &pMajor = verticalMajor ? p.y : p.x;
	int16 &pMinor = verticalMajor ? p.x : p.y;
	int16 dMajor = verticalMajor ? dy : dx;
	int16 dMinor = verticalMajor ? dx : dy;
	// Step functions of the two axes: along, across, distance, other distance, direction, out.
	auto stepMajor = [&](int16 along, int16 across, int16 dist, int16 other, int16 dir, int16 &out) {
		return verticalMajor ? getStepDistance<true>(along, across, dist, other, dir, out)
		                     : getStepDistance<false>(along, across, dist, other, dir, out);
	};
	auto stepMinor = [&](int16 along, int16 across, int16 dist, int16 other, int16 dir, int16 &out) {
		return verticalMajor ? getStepDistance<false>(along, across, dist, other, dir, out)
		                     : getStepDistance<true>(along, across, dist, other, dir, out);
	};

	// A 16.16 fraction of minor per major movement. For distances 5 and 2 it is 3 * 65536 / 6 =
	// 32768, so with unit steps the accumulator overflows in rounds 2 and 4 and the minor axis
	// moves there. Equal distances give 65536, a diagonal in each round.
	const uint32 slope = dMinor == 0 ? 0 : (uint32)(dMinor + 1) * 65536 / (uint32)(dMajor + 1);
	uint32 acc = 0;
	int16 majorOut = 0;
	ControllerEvent event;
	bool failed = false;
	for (;;) {
		if (p == goal)
			break;
		int16 sMajor = 0, sMinor = 0, minorOut = 0;
		event.buttons = 0;
		if (dMajor > 0)
			sMajor = stepMajor(pMajor, pMinor, dMajor, dMinor, majorDir, majorOut);
		// The major axis is stopped at a region's edge and nothing else is left to do, so the rest
		// is covered by one press. With 4 units to go getStepDistance has set majorOut to -4;
		// minorOut becomes 4 and is added to the major step of 0 below.
		if (dMinor == 0 && sMajor == 0 && dMajor == -majorOut)
			minorOut = (int16)-majorOut;
		// Counts at least 1 even if the major axis is blocked, so that the minor axis still gets
		// its turn and can lead around the obstacle.
		acc += (uint32)MAX<int16>(1, sMajor) * slope;
		if (acc > 0xFFFF) {
			acc -= 0x10000;
			if (dMinor > 0) {
				// Measured from where the major step will end. If that gives 0, the step is tried
				// again from the present major position.
				sMinor = stepMinor(pMinor, (int16)(pMajor + sMajor * majorDir), dMinor, (int16)(dMajor - sMajor), minorDir,
				                   minorOut);
				if (sMinor == 0)
					sMinor = stepMinor(pMinor, pMajor, dMinor, (int16)(dMajor - sMajor), minorDir, minorOut);
				int16 keep = majorOut;
				if (dMajor > 0 && sMinor > 0) {
					// The minor step may lead into a region with a smaller step, so the major one
					// is measured again from there and the shorter of the two is kept.
					const int16 s2 = stepMajor(pMajor, (int16)(pMinor + sMinor * minorDir), dMajor, dMinor, majorDir, majorOut);
					if (s2 < sMajor) {
						sMajor = s2;
						keep = majorOut;
					}
				}
				dMinor = (int16)(dMinor - sMinor);
				pMinor = (int16)(pMinor + sMinor * minorDir);
				minorOut = (int16)(minorOut - keep);
				acc -= (uint32)((int32)minorOut * (int32)slope);
			}
		}
		sMajor = (int16)(sMajor + minorOut);
		dMajor = (int16)(dMajor - sMajor);
		pMajor = (int16)(pMajor + sMajor * majorDir);
		if (sMajor != 0) {
			event.type |= majorEvent.type;
			event.buttons |= majorEvent.buttons;
			path += majorLetter;
			path += '-';
			majorOut = 0;
		}
		if (sMinor != 0) {
			event.type |= minorEvent.type;
			event.buttons |= minorEvent.buttons;
			path += minorLetter;
			path += '-';
		}
		// A round in which neither axis moved queues nothing, but it still uses up one of the
		// guarded rounds.
		if (event.buttons)
			_events.push_back(event);
		// Gives up after overshooting, when both distances are used up away from the goal, or when
		// the guard runs out. The events queued so far stay in the queue.
		if (dMinor < 0 || dMajor < 0 || (dMinor == 0 && dMajor == 0 && p != goal) || --guard == 0) {
			if (!path.empty())
				path.deleteLastChar();
			path += "...ABORT ";
			failed = true;
			break;
		}
	}
	if (failed) {
		path.deleteLastChar();
		warning("%s(): Pathfinding from (%d, %d) to (%d, %d)...%s\n  Path='%s'", "followMouse", cur.x, cur.y, goal.x,
		        goal.y, "FAILED", path.c_str());
	}
	_lastPath = path;
}

// Delivers at most one queued event per call and waits _eventInterval calls between two. At the
// initial interval of 1 every second call delivers, which puts a call without a press between two
// equal presses, so they stay distinct. Both words are left as they are while waiting.
void MouseHandler::raiseNextEvent(uint16 &pressed, uint16 &held) {
	if (_delay != 0) {
		_delay--;
		return;
	}
	_delay = _eventInterval;
	if (!_events.empty()) {
		const ControllerEvent e = _events.front();
		if (e.type & kEventPress)
			pressed = e.buttons;
		if (e.type & kEventHold)
			held = e.buttons;
		_events.pop_front();
	}
	if (_events.empty()) {
		if (_pendingHold) {
			// Lets go of the path's directions but keeps mouse buttons that are still down: held
			// 0x88 with 0x08 pending and 0x80 held by the left button becomes 0x80.
			held = (uint16)((held & ~_pendingHold) | _leftHeld | _rightHeld);
			_pendingHold = 0;
		}
		if (_pendingLeftRelease) {
			held &= (uint16)~_pendingLeftRelease;
			_pendingLeftRelease = 0;
		}
		if (_pendingRightRelease) {
			held &= (uint16)~_pendingRightRelease;
			_pendingRightRelease = 0;
		}
	}
}

void MouseHandler::gotoLastPos(int delay) {
	// Has to be a copy, as followMouse resets _lastHoverPos at its start. A click position takes
	// precedence over a hover position.
	const Common::Point pos = _lastClickPos.y != -1 ? _lastClickPos : _lastHoverPos;
	if (pos.y != -1) {
		followMouse(Common::Point(pos), kEventReturn);
		// Set after followMouse and in place of the normal interval, so the way back starts only
		// after this many calls of raiseNextEvent.
		_delay = delay;
	}
	_lastHoverPos.y = -1;
}

// ---------------------------------------------------------------------------------------------
// InputHandler

namespace {

// The keys every platform knows: the cursor keys and the keypad, return and space.
const InputHandler::InputEvent kBaseEvents[] = {
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_UP, 0, 0x01, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP8, 0, 0x01, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_DOWN, 0, 0x02, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP2, 0, 0x02, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_LEFT, 0, 0x04, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP4, 0, 0x04, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_RIGHT, 0, 0x08, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP6, 0, 0x08, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP7, 0, 0x05, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP9, 0, 0x09, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP3, 0, 0x0A, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_KP1, 0, 0x06, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_RETURN, 0, 0x80, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_SPACE, 0, 0x80, false }
};

// Leaves out bits 4 to 6, the three buttons that mapButtons sends through the controller
// configuration.
const uint16 kRawButtonMask = 0xFF8F;
const uint16 kTrigger = 0x100;

} // End of anonymous namespace

// Returns nullptr for other platforms, so the caller has to check the result.
InputHandler *InputHandler::create(Common::Platform platform, Common::EventManager *eventMan, GraphicsEngine *gfx,
                                   const UI *ui) {
	if (platform == Common::kPlatformConsoleCD)
		return new SCDInputHandler(eventMan, gfx, ui);
	return nullptr;
}

// Needs a graphics engine that already reports its screen sizes: they are read once here, and
// MouseHandler asserts that they are above 0.
InputHandler::InputHandler(Common::EventManager *eventMan, GraphicsEngine *gfx)
	: _keysDown(0), _autoRelease(0), _mouseControl(false), _mouseActive(false), _lastRealPos(0, 0), _eventMan(eventMan),
	  _gfx(gfx), _regionSet(-1) {
	for (const InputEvent &e : kBaseEvents)
		_inputEvents.push_back(e);
	_mouseHandler.reset(new MouseHandler(gfx->realScreenWidth(), gfx->realScreenHeight(), gfx->screenWidth(),
	                                     gfx->screenHeight()));
}

InputHandler::~InputHandler() {
}

// Bits outside 4 to 6 pass unchanged, the others move to the bit remapControllerButton names. For
// 0x90 the 0x80 stays; if bit 4 is mapped to bit 6, the result is 0xC0.
uint16 InputHandler::mapButtons(uint16 buttons, int16 conf) const {
	uint16 mapped = buttons & kRawButtonMask;
	for (uint8 bit = 4; bit <= 6; bit++) {
		if (buttons & (1 << bit))
			mapped |= (uint16)(1 << remapControllerButton((uint8)conf, bit));
	}
	return mapped;
}

// The pressed words are built anew in each call, while the held words carry over and change only
// with down and up events or through the mouse queue.
void InputHandler::update(GameState &state) {
	InputState &in = state.inputState;
	const int16 conf = state.config.controllerConf;
	// Rows without an up event, for which no release will ever arrive, count as released one
	// update later.
	_keysDown &= (uint16)~_autoRelease;
	_autoRelease = 0;
	in.pressedMapped = 0;
	in.pressed = 0;

	const bool wanted = state.config.mouseControl != 0 && state.actionSequenceActive == 0;
	if ((state.config.mouseControl != 0) != _mouseControl || lightGunModeChanged() ||
	    (_mouseHandler->isActive() && state.actionSequenceActive == 0) != _mouseActive)
		updateMouseCursor(wanted);
	// Comes before the polling, because parseEvent tests the pointer against the regions at once.
	updateMouseRegions(state, _mouseControl);

	Common::Event event;
	while (_eventMan && _eventMan->pollEvent(event)) {
		// The search doesn't stop at a match, so one event can trigger several rows. A keycode or
		// modifier mask of 0 in a row accepts any value.
		for (const InputEvent &row : _inputEvents) {
			const bool keyMatches = row.keycode == 0 || row.keycode == (uint32)event.kbd.keycode;
			const bool modifiersMatch = row.modifiers == 0 || (row.modifiers & event.kbd.flags) != 0;
			if (!keyMatches || !modifiersMatch)
				continue;
			const bool heldKey = row.keycode != 0 && row.upType != 0;
			if ((uint32)event.type == row.downType) {
				if (heldKey) {
					in.held |= row.buttons;
					in.heldMapped |= mapButtons(row.buttons, conf);
				}
				// A button already down is no new press: this filters the key repeat.
				if (!(row.buttons & _keysDown)) {
					in.pressed |= row.buttons;
					in.pressedMapped |= mapButtons(row.buttons, conf);
					// One shared bit is enough to suppress a later press: with up (0x01) down,
					// keypad 7 (0x05) adds its bits to the held word but gives no new press.
					_keysDown |= row.buttons;
					if (row.upType == 0)
						_autoRelease |= row.buttons;
					if (row.updateGun)
						lightGunUpdateCoords(state, event);
				}
			} else if (row.upType != 0 && (uint32)event.type == row.upType) {
				_keysDown &= (uint16)~row.buttons;
				if (heldKey) {
					in.held &= (uint16)~row.buttons;
					in.heldMapped &= (uint16)~mapButtons(row.buttons, conf);
				}
			}
		}
		if (_mouseControl)
			_mouseHandler->parseEvent(event);
	}

	// A key press wins over the mouse; the queued event is not lost but waits for a later update.
	if (_mouseControl && in.pressed == 0) {
		_mouseHandler->raiseNextEvent(in.pressed, in.held);
		// raiseNextEvent changes only the raw words, so both mapped words are rebuilt from them.
		in.pressedMapped = in.pressed ? mapButtons(in.pressed, conf) : 0;
		in.heldMapped = in.held ? mapButtons(in.held, conf) : 0;
	}
	// The OR keeps the other bits of graphics variable 7.
	if (lightGunActivated() && (in.pressed & kTrigger))
		_gfx->setVar(7, _gfx->getVar(7) | 4);
}

// Shows the cross-hair only if the mouse is both enabled and active. With the light gun its own
// sight is shown whatever enable says, and the trace regions are cleared so that the pointer
// doesn't also steer the game's cursor.
void InputHandler::updateMouseCursor(bool enable) {
	const bool gun = lightGunActivated();
	_mouseControl = enable;
	_mouseActive = _mouseHandler->isActive();
	if (!gun) {
		_gfx->toggleMouseCursor(_mouseControl && _mouseActive ? 0 : -1);
	} else {
		resetMouseHandler();
		_gfx->toggleMouseCursor(1);
	}
}

// Resets the region set to its initial -1 along with the regions, so that it doesn't go on naming
// a set that has been cleared.
void InputHandler::resetMouseHandler() {
	_regionSet = -1;
	_mouseHandler->clearTraceRegions();
}

} // End of namespace Veltrink
