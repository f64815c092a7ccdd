// The input helpers that the modal screens and the main loop share.

#include "mirvex/mirvex.h"

#include "common/events.h"
#include "common/system.h"
#include "graphics/cursorman.h"

namespace Mirvex {

namespace {

// The Macintosh arrow: 1 black, 2 white, 0 transparent.
const byte kMacArrow[16 * 16] = {
	1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
	1, 2, 2, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 1, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 1, 0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 0, 0, 0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0
};
// Entry 0 is never seen, since updateMouseCapture names index 0 as the transparent one.
const byte kMacArrowPalette[3 * 3] = { 0, 0, 0, 0, 0, 0, 255, 255, 255 };

// The lock and modifier keys (Shift, Ctrl, Alt, Meta and the like): pressed alone they are no
// key press of the player's.
bool isModifierKey(Common::KeyCode k) {
	return k >= Common::KEYCODE_NUMLOCK && k <= Common::KEYCODE_COMPOSE;
}

} // End of anonymous namespace

// Events read on the way to a skip or quit are dropped, so key presses made meanwhile do not reach
// the game. Use checkQuitRequested where they must survive.
bool MirvexEngine::checkSkipRequested() {
	Common::Event event;
	while (_eventMan && _eventMan->pollEvent(event)) {
		if (isQuitEvent(event))
			return true;
		if (event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START && event.customType == kActionEscape)
			return true;
		if (event.type == Common::EVENT_SCREEN_CHANGED && _renderer)
			_renderer->computeScreenViewport();
	}
	return shouldQuit();
}

// Other events are collected first and put back in their order only after the loop. Pushing them
// back inside it would make pollEvent deliver them again without end.
bool MirvexEngine::checkQuitRequested() {
	Common::Array<Common::Event> kept;
	Common::Event event;
	bool quit = false;
	while (!quit && _eventMan && _eventMan->pollEvent(event)) {
		if (isQuitEvent(event))
			quit = true;
		else
			kept.push_back(event);
	}
	for (const Common::Event &e : kept)
		_eventMan->pushEvent(e);
	return quit || shouldQuit();
}

// Takes the fire action and either mouse button as well as Escape; plain key presses are dropped.
bool MirvexEngine::checkClickRequested() {
	Common::Event event;
	while (_eventMan && _eventMan->pollEvent(event)) {
		if (isQuitEvent(event))
			return true;
		if (event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START &&
		    (event.customType == kActionEscape || event.customType == kActionFire))
			return true;
		if (event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_RBUTTONDOWN)
			return true;
		if (event.type == Common::EVENT_SCREEN_CHANGED && _renderer)
			_renderer->computeScreenViewport();
	}
	return shouldQuit();
}

// Returns true only for the Escape action. A key, a left click, another action and a quit all give
// false, so a caller that must know of a quit has to ask shouldQuit.
bool MirvexEngine::waitForInput() {
	// Key releases during the wait are swallowed here, so a movement key held before it would
	// otherwise seem held afterwards.
	memset(_heldMove, 0, sizeof(_heldMove));
	memset(_pressedMove, 0, sizeof(_pressedMove));
	for (;;) {
		if (shouldQuit())
			return false;
		Common::Event event;
		bool any = false;
		while (_eventMan && _eventMan->pollEvent(event)) {
			any = true;
			switch (event.type) {
			case Common::EVENT_KEYDOWN:
				// The window's repeats of a key held since before the wait are no press.
				if (isModifierKey(event.kbd.keycode) || event.kbdRepeat)
					break;
				return false;
			case Common::EVENT_LBUTTONDOWN:
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				return false;
			case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
				return event.customType == kActionEscape;
			case Common::EVENT_SCREEN_CHANGED:
				if (_renderer)
					_renderer->computeScreenViewport();
				break;
			default:
				break;
			}
		}
		// Sleeps only after a round without events, so queued input is handled without delay.
		if (!any) {
			_system->updateScreen();
			_system->delayMillis(10);
		}
	}
}

// One round of waiting: it drops pending input, keeps the window alive and returns false once a
// quit has been passed to quitGame.
bool MirvexEngine::idleWait() {
	Common::Event event;
	while (_eventMan && _eventMan->pollEvent(event)) {
		if (isQuitEvent(event)) {
			quitGame();
			return false;
		}
		if (event.type == Common::EVENT_SCREEN_CHANGED && _renderer)
			_renderer->computeScreenViewport();
	}
	_system->updateScreen();
	_system->delayMillis(10);
	return true;
}

// Returns true when the player dismisses the message and false on a quit, for which quitGame has
// then been called.
bool MirvexEngine::waitForMessageInput() {
	// Buttons still held from what opened the message must be let go first.
	while (_eventMan && !shouldQuit() && (_eventMan->getButtonState() & 3)) {
		if (!idleWait())
			return false;
	}
	if (!_eventMan || shouldQuit()) {
		quitGame();
		return false;
	}
	// Input queued before the buttons were released must not dismiss the message unread.
	_eventMan->purgeMouseEvents();
	_eventMan->purgeKeyboardEvents();
	for (;;) {
		Common::Event event;
		while (_eventMan->pollEvent(event)) {
			switch (event.type) {
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				quitGame();
				return false;
			case Common::EVENT_KEYDOWN:
				// This break leaves only the switch, so the wait goes on.
				if (isModifierKey(event.kbd.keycode) || event.kbdRepeat)
					break;
				return true;
			case Common::EVENT_LBUTTONDOWN:
			case Common::EVENT_RBUTTONDOWN:
			case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
				return true;
			case Common::EVENT_SCREEN_CHANGED:
				if (_renderer)
					_renderer->computeScreenViewport();
				break;
			default:
				break;
			}
		}
		if (shouldQuit()) {
			quitGame();
			return false;
		}
		_system->updateScreen();
		_system->delayMillis(10);
	}
}

Common::Point MirvexEngine::eventMouseToLogical(const Common::Point &p) const {
	if (!_renderer)
		return p;
	return windowToCanvas(_renderer->screenViewport(), p, _canvasWidth, _canvasHeight);
}

// The inverse of eventMouseToLogical: takes canvas coordinates and moves the pointer to the
// matching place in the window.
void MirvexEngine::warpMouseLogical(int x, int y) {
	Common::Point p((int16)x, (int16)y);
	if (_renderer)
		p = canvasToWindow(_renderer->screenViewport(), p, _canvasWidth, _canvasHeight);
	_system->warpMouse(p.x, p.y);
}

// The pointer is locked and hidden only when capture is on and no animation runs; panels thus get
// a visible arrow even with capture on.
void MirvexEngine::updateMouseCapture(bool recenter) {
	if (_mouseCapture && !_animationRunning) {
		_system->lockMouse(true);
		CursorMan.showMouse(false);
		// The purge after the warp keeps the jump to the centre, and older moves, from being read
		// as the player's.
		if (recenter) {
			warpMouseLogical(_viewCenter.x, _viewCenter.y);
			if (_eventMan)
				_eventMan->purgeMouseEvents();
		}
		return;
	}
	_system->lockMouse(false);
	if (isMacRenderMode()) {
		CursorMan.replaceCursor(kMacArrow, 16, 16, 1, 1, 0);
		CursorMan.replaceCursorPalette(kMacArrowPalette, 0, 3);
	} else {
		CursorMan.setDefaultArrowCursor();
	}
	CursorMan.showMouse(true);
}

// Returns true only if the canvas took a new size. Outside the Macintosh looks just the viewport
// is refreshed.
bool MirvexEngine::updateScreenSize() {
	if (_renderer)
		_renderer->refreshScreenViewport();
	if (!isMacRenderMode() || !_renderer)
		return false;
	// The Macintosh looks draw at the window's size, in whole pixels.
	const Common::Rect &v = _renderer->screenViewport();
	const int w = v.width(), h = v.height();
	// An empty viewport, which could not hold a canvas, leaves the old size in place.
	if (w <= 0 || h <= 0 || (w == _canvasWidth && h == _canvasHeight))
		return false;
	_canvasWidth = w;
	_canvasHeight = h;
	_renderer->setCanvasSize(w, h);
	updateViewportLayout();
	return true;
}

Common::Point MirvexEngine::getAimPoint() const {
	if (_mouseCapture || !_eventMan)
		return _viewCenter;
	const Common::Point p = eventMouseToLogical(_eventMan->getMousePos());
	// The right and bottom edges lie outside the view: with x from 0 to 320, a pointer at 400 aims
	// at 319. The inner MAX keeps the limits in order when the view is empty.
	return Common::Point((int16)CLIP<int>(p.x, _viewRect.left, MAX<int>(_viewRect.left, _viewRect.right - 1)),
	                     (int16)CLIP<int>(p.y, _viewRect.top, MAX<int>(_viewRect.top, _viewRect.bottom - 1)));
}

} // End of namespace Mirvex
