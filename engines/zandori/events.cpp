/*
 * Turns queued host events into fields that the game loops read between calls. pollEvent sets
 * them, and a click flag stays set until a later release, forgetPresses or the reader changes it.
 * takeKeyPress uses up the key that pollEvent stored, while waitForKey reads the queue itself and
 * leaves these fields alone.
 */
#include "zandori/events.h"

#include "common/system.h"
#include "graphics/screen.h"

#include "zandori/text.h"
#include "zandori/zandori.h"

namespace Zandori {

void ZandoriEventManager::pollEvent() {
	Common::EventManager *manager = g_system->getEventManager();
	while (manager->pollEvent(_event)) {
		const Common::Event &e = _event;
		switch (e.type) {
		case Common::EVENT_MOUSEMOVE:
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_LBUTTONUP:
		case Common::EVENT_RBUTTONDOWN:
		case Common::EVENT_RBUTTONUP:
			_mouseX = e.mouse.x;
			_mouseY = e.mouse.y;
			break;
		default:
			break;
		}
		switch (e.type) {
		case Common::EVENT_KEYDOWN:
			changeGameSpeed(e);
			_lastKeyCode = e.kbd.keycode;
			_lastKeyAscii = e.kbd.ascii;
			_lastKeyRepeat = e.kbdRepeat;
			_keyHeld = true;
			break;
		case Common::EVENT_KEYUP:
			// Events behind a key release wait for the next pass.
			_keyHeld = false;
			return;
		case Common::EVENT_LBUTTONDOWN:
			// A second press without a release keeps the first time, so the long press is measured
			// from its start.
			if (!_leftButtonDown)
				_pressTime = ChronoManager::now();
			_leftButtonDown = true;
			_mouseDownX = e.mouse.x;
			_mouseDownY = e.mouse.y;
			break;
		case Common::EVENT_LBUTTONUP:
			// A release counts as a click only if its press was seen; after forgetPresses it gives
			// none.
			if (_leftButtonDown) {
				_leftClicked = true;
				_releaseX = e.mouse.x;
				_releaseY = e.mouse.y;
			} else {
				_leftClicked = false;
			}
			_longClicked = false;
			_leftButtonDown = false;
			_pressTime = 0;
			break;
		case Common::EVENT_RBUTTONDOWN:
			_rightButtonDown = true;
			break;
		case Common::EVENT_RBUTTONUP:
			_rightClicked = _rightButtonDown;
			_rightButtonDown = false;
			break;
		case Common::EVENT_QUIT:
		case Common::EVENT_RETURN_TO_LAUNCHER:
			return;
		default:
			break;
		}
	}
	// Reached only when the queue ran empty, not after a key release or a quit event. While the
	// button stays down this sets both flags again on each pass; the release clears _longClicked
	// but leaves _longPressPending set.
	if (_leftButtonDown && ChronoManager::now() - _pressTime > kLongPressMillis) {
		_longClicked = true;
		_longPressPending = true;
	}
}

void ZandoriEventManager::forgetPresses() {
	_pressTime = 0;
	_leftClicked = _longClicked = _rightClicked = _longPressPending = false;
	_leftButtonDown = _rightButtonDown = false;
}

bool ZandoriEventManager::takeKeyPress() {
	const bool pressed = _lastKeyCode != 0 && !_lastKeyRepeat;
	_lastKeyCode = 0;
	return pressed;
}

void ZandoriEventManager::waitForKey() {
	bool seen = false;
	while (!seen && !(g_engine && g_engine->shouldQuit())) {
		Common::Event e;
		while (g_system->getEventManager()->pollEvent(e))
			if (e.type == Common::EVENT_KEYDOWN)
				seen = true;
		if (g_engine && g_engine->_screen)
			g_engine->_screen->update();
		g_system->delayMillis(10);
	}
}

} // End of namespace Zandori
