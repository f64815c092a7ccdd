#ifndef ZANDORI_EVENTS_H
#define ZANDORI_EVENTS_H

// The host's event queue condensed once a pass into flags and coordinates: the pointer, a short
// left click, a long left press (300 ms or more), a right click and the last key.

#include "common/events.h"
#include "common/types.h"

namespace Zandori {

class ZandoriEventManager {
public:
	static const uint32 kLongPressMillis = 299;

	void pollEvent();
	void waitForKey();
	// Forgets the buttons held and the clicks not yet taken, keeping where the pointer is: what
	// was pressed before a load is no input to the loaded game, and its release is none either.
	void forgetPresses();
	// Takes the last key (its code set to 0): true when it was pressed, false when there was
	// none or it was the window's repeat of a key held (a screen that any key ends is not ended
	// by the key that ended the one before it, held a moment).
	bool takeKeyPress();

	Common::Event _event;
	uint32 _pressTime = 0;
	int16 _mouseX = 0, _mouseY = 0;
	int16 _mouseDownX = 0, _mouseDownY = 0;
	int16 _releaseX = 0, _releaseY = 0;
	bool _leftClicked = false;
	bool _longClicked = false;
	bool _rightClicked = false;
	bool _longPressPending = false;
	bool _leftButtonDown = false;
	bool _rightButtonDown = false;
	bool _keyHeld = false;
	uint32 _lastKeyCode = 0;
	// Whether the last key down was a repeat of a key held.
	bool _lastKeyRepeat = false;
	uint16 _lastKeyAscii = 0;
};

} // End of namespace Zandori

#endif
