/*
 * Merges host input, finished sounds and expired timers into one queue of XPEvent records, doubly
 * linked and drawn from a fixed pool. getEvent and peekEvent both run pumpMessages before they
 * search the queue, so a caller that polls in a loop also keeps sound, timers and screen going.
 * The input mode decides whether mouse motion turns into cursor events, joystick events or
 * nothing. One slot of the timer table serves as a one-second tick for the inactivity and screen
 * saver countdowns. initEvents has to come before the first post, since it strings the pool onto
 * the free list.
 */
#include "common/events.h"
#include "common/system.h"

#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const int kKeyEscape = 27;
const int kKeyUp = 273;
const int kKeyDown = 274;
const int kKeyRight = 275;
const int kKeyLeft = 276;

// Centre of the game area, where controller mode keeps the pointer.
const int16 kCentreX = 160;
const int16 kCentreY = 100;

// The casts through uint16 keep the sign bits of a negative y out of the x half. The point (160,
// 100) packs to 0x00A00064.
uint32 cursorValue(int16 x, int16 y) {
	return ((uint32)(uint16)x << 16) | (uint16)y;
}

} // End of anonymous namespace

// --- Event queue ---

bool XpLib::initEvents() {
	_queueHead = _queueTail = nullptr;
	_freeList = nullptr;
	// Running backwards leaves the free list in array order, with _eventPool[0] at its head.
	for (int i = kEventPoolSize - 1; i >= 0; i--) {
		_eventPool[i] = XPEvent();
		_eventPool[i].next = _freeList;
		_freeList = &_eventPool[i];
	}
	_tickTimerId = 0;
	_saverActive = false;
	_mouseButtons = 0;
	_escapeState = 0;
	_joystickSource = 0;
	_inputMode = kInputNone;
	return true;
}

void XpLib::shutdownEvents() {
	_freeList = nullptr;
	_queueHead = _queueTail = nullptr;
	if (_tickTimerId)
		killTimer(_tickTimerId);
	_tickTimerId = 0;
}

// True for the types outside the input range, such as timer, sound and trigger events. postEvent
// uses it to choose which record to recycle once the pool is used up.
bool XpLib::canDropEvent(int16 type) {
	return type < kXPEventCursorMoved || type > kXPEventJoystick;
}

void XpLib::enqueueEvent(XPEvent *event) {
	event->next = nullptr;
	event->prev = _queueTail;
	if (_queueTail)
		_queueTail->next = event;
	else
		_queueHead = event;
	_queueTail = event;
}

void XpLib::unlinkEvent(XPEvent *event) {
	if (event->prev)
		event->prev->next = event->next;
	else
		_queueHead = event->next;
	if (event->next)
		event->next->prev = event->prev;
	else
		_queueTail = event->prev;
	event->prev = event->next = nullptr;
}

// Scans from the head, so the oldest match wins. The record stays linked; getEvent unlinks it,
// peekEvent does not.
XPEvent *XpLib::findEvent(int16 type) const {
	for (XPEvent *e = _queueHead; e; e = e->next) {
		if (type == kXPEventNone || e->type == type)
			return e;
	}
	return nullptr;
}

int XpLib::queuedEventCount() const {
	int n = 0;
	for (const XPEvent *e = _queueHead; e; e = e->next)
		n++;
	return n;
}

void XpLib::postEvent(int16 type, uint32 value, byte *data) {
	if (type == kXPEventCursorMoved) {
		if (value == _lastCursorValue)
			return;
		_lastCursorValue = value;
		// Consecutive moves merge into the last record. A button event in between stops the
		// merging, so move, press, move stays three records and the press keeps its place.
		if (_queueTail && _queueTail->type == kXPEventCursorMoved) {
			_queueTail->value = value;
			return;
		}
	}
	XPEvent *record = _freeList;
	if (record) {
		_freeList = record->next;
	} else {
		// With no free record, a new input event is discarded. Another type takes over the newest
		// queued record that is not input, or the head of the queue if all of them are input.
		if (!canDropEvent(type))
			return;
		for (XPEvent *e = _queueTail; e && !record; e = e->prev) {
			if (canDropEvent(e->type))
				record = e;
		}
		if (!record)
			record = _queueHead;
		if (!record)
			return;
		unlinkEvent(record);
	}
	record->type = type;
	record->value = value;
	record->data = type == kXPEventSoundDone ? data : nullptr;
	enqueueEvent(record);
}

// When nothing matches, value and data keep what the caller had in them.
int16 XpLib::getEvent(int16 type, uint32 &value, byte **data) {
	pumpMessages();
	XPEvent *e = findEvent(type);
	if (!e)
		return kXPEventNone;
	unlinkEvent(e);
	value = e->value;
	if (data)
		*data = e->data;
	// Only the next link is overwritten here, so the type can still be read for the return value.
	e->next = _freeList;
	_freeList = e;
	return e->type;
}

int16 XpLib::peekEvent(int16 type, uint32 &value, byte **data) {
	(void)data;
	pumpMessages();
	XPEvent *e = findEvent(type);
	if (!e)
		return kXPEventNone;
	value = e->value;
	return e->type;
}

void XpLib::pumpMessages() {
	OSystem *system = _engine->_system;
	byte *finished = nullptr;
	while (!Engine::shouldQuit() && pollSound(&finished)) {
		// Timers are brought up to date first, so one that has already expired is queued ahead of
		// the sound's event.
		updateTimers();
		postEvent(kXPEventSoundDone, 0, finished);
	}
	cycleColors();
	// Each motion in controller mode pushes this moment back. Motion at 1000 ms sets _recenterTime
	// to 1100 and the test is made against 1101; then the pointer returns to the centre and the
	// stick reads as released.
	if (_recenterPending && Common::timeReached(system->getMillis(), _recenterTime + 1)) {
		_recenterPending = false;
		setCursorPos(kCentreX, kCentreY);
		postJoystickEvent(0, 0, 0);
	}

	bool moved = false;
	Common::EventManager *events = system->getEventManager();
	Common::Event ev;
	while (events && !Engine::shouldQuit() && events->pollEvent(ev)) {
		switch ((int)ev.type) {
		case Common::EVENT_KEYDOWN:
			handleKey(ev.kbd.keycode, true);
			break;
		case Common::EVENT_KEYUP:
			handleKey(ev.kbd.keycode, false);
			break;
		case Common::EVENT_MOUSEMOVE:
			_hostMouse = ev.mouse;
			handleMouseMove(moved);
			break;
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_LBUTTONUP:
			handleMouseButton(ev.type == Common::EVENT_LBUTTONDOWN, 0);
			break;
		case Common::EVENT_RBUTTONDOWN:
		case Common::EVENT_RBUTTONUP:
			handleMouseButton(ev.type == Common::EVENT_RBUTTONDOWN, 1);
			break;
		case Common::EVENT_MBUTTONDOWN:
		case Common::EVENT_MBUTTONUP:
			handleMouseButton(ev.type == Common::EVENT_MBUTTONDOWN, 2);
			break;
		case Common::EVENT_TIMER:
			handleTimer((uint32)ev.customType);
			break;
		case Common::EVENT_FOCUS_LOST:
			releaseInput();
			break;
		default:
			break;
		}
	}
	// One update after the loop is enough for any number of motions, because _hostMouse holds the
	// last one.
	if (moved && _inputMode == kInputMouse)
		updateCursorPosition();
	updateTimers();
	// The pause is taken on every call, so a loop around getEvent gives up processor time even
	// when no event arrives.
	system->delayMillis(5);
	system->updateScreen();
}

void XpLib::postCursorMoved() {
	int16 x = 0, y = 0;
	readCursor(nullptr, x, y);
	postEvent(kXPEventCursorMoved, cursorValue(x, y), nullptr);
}

void XpLib::handleKey(int keycode, bool down) {
	resetInactivity();
	if (keycode == kKeyEscape) {
		// Host key repeat sends further presses while the key is held; comparing with the stored
		// state lets only real changes through.
		if (_escapeState == (down ? 1 : 0))
			return;
		if (_inputMode == kInputMouse)
			postCursorMoved();
		_escapeState = down ? 1 : 0;
		postEvent(down ? kXPEventButtonDown : kXPEventButtonUp, 0, nullptr);
		return;
	}
	// The index order is left, right, up, down, and the table in releaseInput has to match it.
	int index;
	switch (keycode) {
	case kKeyLeft:
		index = 0;
		break;
	case kKeyRight:
		index = 1;
		break;
	case kKeyUp:
		index = 2;
		break;
	case kKeyDown:
		index = 3;
		break;
	default:
		return;
	}
	if (_arrowKeys[index] == (down ? 1 : 0))
		return;
	_arrowKeys[index] = down ? 1 : 0;
	// Opposite keys cancel out: left and right together give 1 - 1 = 0, while right with up gives
	// (1, -1).
	if (_inputMode == kInputController)
		postJoystickEvent(1, _arrowKeys[1] - _arrowKeys[0], _arrowKeys[3] - _arrowKeys[2]);
}

void XpLib::handleMouseMove(bool &moved) {
	resetInactivity();
	if (_inputMode == kInputMouse) {
		// The event tells where the pointer goes; the pointer itself moves once the pump has
		// handled every host event.
		moved = true;
		int16 x, y;
		if (hostMouseOnScreen(x, y)) {
			screenToVirtual(x, y);
			postEvent(kXPEventCursorMoved, cursorValue(x, y), nullptr);
		}
	} else if (_inputMode == kInputController) {
		int16 x, y;
		readJoystick(x, y);
		// Small movements around the centre count as none: x from 155 to 165 and y from 96 to 104
		// give 0, while x = 150 gives -1.
		int16 dx = x < 155 ? -1 : (x > 165 ? 1 : 0);
		int16 dy = y < 96 ? -1 : (y > 104 ? 1 : 0);
		if (dx || dy) {
			// Going back to the centre makes the next motion measure from there again.
			setCursorPos(kCentreX, kCentreY);
			postJoystickEvent(0, dx, dy);
		}
		_recenterTime = _engine->_system->getMillis() + 100;
		_recenterPending = true;
	}
}

void XpLib::handleMouseButton(bool down, int button) {
	resetInactivity();
	// The position goes into the queue ahead of the button, so a reader knows where the pointer
	// was when it handles the click.
	if (_inputMode == kInputMouse)
		postCursorMoved();
	if (down)
		_mouseButtons |= 1 << button;
	else
		_mouseButtons &= ~(1 << button);
	postEvent(down ? kXPEventButtonDown : kXPEventButtonUp, button, nullptr);
}

// Once focus is lost the matching releases may never arrive, so they are made up here. Going
// through the normal handlers clears the stored state and posts the same events a real release
// would.
void XpLib::releaseInput() {
	if (!_initialized)
		return;
	for (int button = 0; button < 3; button++) {
		if (_mouseButtons & (1 << button))
			handleMouseButton(false, button);
	}
	if (_escapeState)
		handleKey(kKeyEscape, false);
	const int arrowKeys[4] = { kKeyLeft, kKeyRight, kKeyUp, kKeyDown };
	for (int i = 0; i < 4; i++) {
		if (_arrowKeys[i])
			handleKey(arrowKeys[i], false);
	}
}

// Posts changes only, but records the source each time: 1 for the arrow keys, 0 for the mouse.
// Left alone, (-1, 0), packs to 0xFFFF0000.
void XpLib::postJoystickEvent(int16 source, int16 x, int16 y) {
	_joystickSource = source;
	if (x == _lastJoyX && y == _lastJoyY)
		return;
	postEvent(kXPEventJoystick, ((uint32)(uint16)x << 16) | (uint16)y, nullptr);
	_lastJoyX = x;
	_lastJoyY = y;
}

// --- Inactivity ---

void XpLib::handleTimer(uint32 id) {
	// Id 0 stands for no tick running, so it must not match an idle _tickTimerId.
	if (id != _tickTimerId || id == 0) {
		postEvent(kXPEventTimer, id, nullptr);
		return;
	}
	// The event is posted on the step from 1 to 0 only, so an expired countdown stays quiet until
	// it is set again.
	if (_inactivityCountdown > 0 && --_inactivityCountdown == 0)
		postEvent(kXPEventInactivity, 0, nullptr);
	if (_saverCountdown > 0 && --_saverCountdown == 0)
		activateScreenSaver();
	// Timers fire once, so the tick has to be started anew each second. When neither countdown
	// needs it the id becomes 0, which tells the setters to start another.
	_tickTimerId = (_inactivityCountdown > 0 || _saverCountdown > 0) ? startTimer(1000) : 0;
}

int16 XpLib::setInactivityTimer(int16 seconds) {
	int16 previous = _inactivityTimeout;
	_inactivityTimeout = _inactivityCountdown = seconds;
	if (seconds && !_tickTimerId)
		_tickTimerId = startTimer(1000);
	// Events left from the previous timeout are drained, so that they can't be taken for the new
	// one expiring.
	uint32 value;
	while (!Engine::shouldQuit() && getEvent(kXPEventInactivity, value, nullptr) == kXPEventInactivity) {
	}
	return previous;
}

int16 XpLib::setScreenSaverTimer(int16 seconds) {
	int16 previous = _saverTimeout;
	_saverTimeout = _saverCountdown = seconds;
	if (seconds && !_tickTimerId)
		_tickTimerId = startTimer(1000);
	return previous;
}

void XpLib::activateScreenSaver() {
	_saverActive = true;
	setScreenBrightness(25);
}

void XpLib::resetInactivity() {
	if (_saverActive) {
		_saverActive = false;
		setScreenBrightness(100);
	}
	_saverCountdown = _saverTimeout;
	// The tick may have ended with the last countdown, and without a restart the saver would not
	// come on again.
	if (_saverTimeout && !_tickTimerId)
		_tickTimerId = startTimer(1000);
}

// --- Timers ---

bool XpLib::initTimer() {
	for (XPTimer &t : _timers)
		t = XPTimer();
	_nextTimerId = 1;
	_timersReady = true;
	return true;
}

void XpLib::shutdownTimer() {
	if (!_timersReady)
		return;
	_timersReady = false;
	for (XPTimer &t : _timers)
		t.active = 0;
}

uint16 XpLib::takeTimerId() {
	// Past the wrap of the ids, one a timer still running holds is passed over: its events and its
	// stop stay its own. There are far fewer timers than ids.
	for (;;) {
		const uint16 id = _nextTimerId;
		// Zero is skipped because startTimer returns it when no slot is free.
		if (++_nextTimerId == 0)
			_nextTimerId = 1;
		bool held = false;
		for (const XPTimer &t : _timers)
			held |= t.active && t.id == id;
		if (!held)
			return id;
	}
}

uint32 XpLib::startTimer(uint32 milliseconds) {
	uint32 now = (uint32)_timerClock.count(gameMillis());
	for (XPTimer &t : _timers) {
		if (t.active == 1)
			continue;
		t.id = takeTimerId();
		// The cap keeps the deadline within what a signed 32-bit difference can express.
		t.deadline = now + MIN<uint32>(milliseconds, 0x7FFFFFFF);
		t.active = 1;
		return t.id;
	}
	return 0;
}

void XpLib::updateTimers() {
	uint32 now = (uint32)_timerClock.count(gameMillis());
	for (XPTimer &t : _timers) {
		if (t.active && Common::timeReached(now, t.deadline)) {
			// The slot is freed before the handler runs, since handleTimer may start the next tick
			// in this very slot; clearing it afterwards would stop the new timer.
			t.active = 0;
			handleTimer(t.id);
		}
	}
}

// Frees the slot only; an event the timer has already posted stays in the queue.
bool XpLib::killTimer(uint32 id) {
	for (XPTimer &t : _timers) {
		if (t.active && t.id == id) {
			t.active = 0;
			return true;
		}
	}
	return false;
}

// --- Pointer and input modes ---

void XpLib::setCursorColor(byte r, byte g, byte b) {
	byte triple[3] = { r, g, b };
	setPalette(1, 128, triple);
}

// Takes game coordinates, stores screen coordinates and moves the host pointer along, scaled to
// the cursor range. With the ranges initCursor sets, that scale is one to one.
void XpLib::setCursorPos(int16 x, int16 y) {
	virtualToScreen(x, y);
	_cursorX = x;
	_cursorY = y;
	if (_cursorHideCount <= 0)
		updateDisplay();
	if (_screenWidth > 0 && _screenHeight > 0)
		_engine->_system->warpMouse(x * _cursorRangeX / _screenWidth, y * _cursorRangeY / _screenHeight);
}

// Returns false while the cursor is hidden and leaves the outputs as they were.
bool XpLib::readCursor(uint16 *buttons, int16 &x, int16 &y) {
	if (_cursorHideCount > 0)
		return false;
	x = _cursorX;
	y = _cursorY;
	screenToVirtual(x, y);
	if (buttons)
		*buttons = getButtonState();
	return true;
}

bool XpLib::hostMouseOnScreen(int16 &x, int16 &y) const {
	if (_cursorRangeX <= 0 || _cursorRangeY <= 0)
		return false;
	// With a range of 640 and a screen 320 wide, host x 100 becomes 50.
	x = (int16)(_hostMouse.x * _screenWidth / _cursorRangeX);
	y = (int16)(_hostMouse.y * _screenHeight / _cursorRangeY);
	return true;
}

void XpLib::readJoystick(int16 &x, int16 &y) {
	// The members are the outputs, so if no range is set the last known position is used.
	hostMouseOnScreen(_cursorX, _cursorY);
	x = _cursorX;
	y = _cursorY;
	screenToVirtual(x, y);
}

void XpLib::updateCursorPosition() {
	int16 x, y;
	if (_cursorHideCount > 0 || !hostMouseOnScreen(x, y))
		return;
	if (x == _cursorX && y == _cursorY)
		return;
	_cursorX = x;
	_cursorY = y;
	updateDisplay();
}

// Calls nest with hideCursor: only the one that brings the count to 0 shows the cursor and turns
// mouse mode on. The result tells whether it is visible.
bool XpLib::showCursor() {
	if (_cursorHideCount <= 0)
		return true;
	if (--_cursorHideCount > 0)
		return false;
	int16 x = _cursorX, y = _cursorY;
	screenToVirtual(x, y);
	setCursorPos(x, y);
	updateDisplay();
	enableMouse();
	return true;
}

void XpLib::hideCursor() {
	// Hidden more often than shown, the count holds at the most it keeps and the cursor stays
	// hidden, never wrapping below zero and shown.
	if (_cursorHideCount == INT16_MAX)
		return;
	if (++_cursorHideCount == 1) {
		updateDisplay();
		disableMouse();
	}
}

uint16 XpLib::getButtonState() const {
	// Escape shares bit 0 with the left button, in line with the events handleKey posts.
	return _mouseButtons | _escapeState;
}

void XpLib::enableMouse() {
	_inputMode = kInputMouse;
}

void XpLib::disableMouse() {
	_inputMode = kInputNone;
}

// Refused in mouse mode; hideCursor leaves that mode when it hides a visible cursor.
bool XpLib::enableController() {
	if (_inputMode == kInputMouse)
		return false;
	_inputMode = kInputController;
	setCursorPos(kCentreX, kCentreY);
	return true;
}

void XpLib::disableController() {
	_inputMode = kInputNone;
	// A pending recentre would otherwise still move the pointer after the mode has ended.
	_recenterPending = false;
}

} // End of namespace Quon
