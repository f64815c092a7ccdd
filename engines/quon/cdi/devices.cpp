/*
 * Turns host mouse and key events into the button bits and movement that the game polls, and
 * recognises the sync bytes of a raw sector. The pointer's setters only record state; getButtons()
 * uses up the latched presses and getDelta() the recorded mouse movement. Depending on whether the
 * cursor is shown, getDelta() either follows the host pointer or measures its distance from a
 * fixed capture point.
 */
#include "quon/cdi/devices.h"

#include "common/system.h"

namespace Quon {

bool isSectorSync(const byte *bytes) {
	if (bytes[0] != 0 || bytes[11] != 0)
		return false;
	for (int i = 1; i < 11; i++) {
		if (bytes[i] != 0xFF)
			return false;
	}
	return true;
}

CdiPointer::CdiPointer()
	: _buttons(0), _latched(0), _hostX(0), _hostY(0), _hostKnown(false), _hostMoved(false), _captured(false),
	  _steeringAllowed(false), _padKeys(0), _padButton(false), _padSteered(false), _lastStepTime(0),
	  _stepRemainder(0) {
}

void CdiPointer::setSteeringAllowed(bool allowed) {
	_steeringAllowed = allowed;
	if (!allowed)
		_captured = false;
}

void CdiPointer::setHostPointer(int32 x, int32 y) {
	// A repeated position is no movement; counting it would take a shown cursor back from the
	// arrow keys.
	if (_hostKnown && x == _hostX && y == _hostY)
		return;
	_hostX = x;
	_hostY = y;
	_hostKnown = true;
	// The move that echoes our own warp to the capture point is no movement.
	if (!(_captured && x == kCaptureX && y == kCaptureY))
		_hostMoved = true;
}

void CdiPointer::setButtons(uint32 buttons) {
	// Only bits that were up before are latched: going from 1 to 3 latches 2. A click that ends
	// before the next getButtons() is thus still reported.
	_latched |= buttons & ~_buttons;
	_buttons = buttons;
}

void CdiPointer::setPadKey(int32 key, bool down) {
	if (down)
		_padKeys |= (uint32)key;
	else
		_padKeys &= ~(uint32)key;
}

void CdiPointer::setPadButton(bool down) {
	if (down && !_padButton)
		_latched |= 1;
	_padButton = down;
}

uint16 CdiPointer::getButtons() {
	uint16 result = (uint16)(_buttons | _latched | (_padButton ? 1 : 0));
	_latched = 0;
	return result;
}

void CdiPointer::warpToCapture() {
	g_system->warpMouse(kCaptureX, kCaptureY);
	// Stored at once, so that the event echoing the warp matches and setHostPointer() ignores it.
	_hostX = kCaptureX;
	_hostY = kCaptureY;
}

void CdiPointer::getDelta(bool cursorShown, int32 cx, int32 cy, int32 *dx, int32 *dy) {
	*dx = 0;
	*dy = 0;
	int32 padDx = 0, padDy = 0;
	if (_padKeys) {
		int32 step;
		if (cursorShown) {
			uint32 now = g_system->getMillis();
			uint32 elapsed = kFirstStepMillis;
			if (_lastStepTime != 0)
				elapsed = MIN<uint32>(now - _lastStepTime, kMaxStepMillis);
			_lastStepTime = now;
			// The unit is thousandths of a pixel: a first step of 16 ms adds 3840, which moves 3
			// pixels and carries 840 over.
			_stepRemainder += (int32)elapsed * kPadPixelsPerSecond;
			step = _stepRemainder / 1000;
			_stepRemainder %= 1000;
		} else {
			step = kPadSteerStep;
		}
		auto held = [this](uint32 key) { return (_padKeys & key) ? 1 : 0; };
		padDx = step * (held(kPadRight) - held(kPadLeft));
		padDy = step * (held(kPadDown) - held(kPadUp));
	} else {
		_lastStepTime = 0;
		_stepRemainder = 0;
	}

	if (!cursorShown) {
		if (!_steeringAllowed) {
			_hostMoved = false;
			return;
		}
		if (!_captured) {
			_captured = true;
			// Movement from before the capture is dropped, so that it does not steer.
			_hostMoved = false;
			if (_hostKnown && (_hostX != kCaptureX || _hostY != kCaptureY))
				warpToCapture();
		}
		if (_hostMoved) {
			*dx = _hostX - kCaptureX;
			*dy = _hostY - kCaptureY;
			_hostMoved = false;
			warpToCapture();
		}
		*dx += padDx;
		*dy += padDy;
		return;
	}

	if (_captured) {
		// The host mouse is let go where it is.
		_captured = false;
		_hostMoved = false;
		_padSteered = false;
	}
	if (_hostMoved) {
		_hostMoved = false;
		_padSteered = false;
		*dx = _hostX - cx;
		*dy = _hostY - cy;
	} else if (_padKeys) {
		// Remembered so that, once the keys are up, the last branch does not pull the cursor back
		// to the resting mouse.
		_padSteered = true;
		*dx = padDx;
		*dy = padDy;
	} else if (_hostKnown && !_padSteered) {
		*dx = _hostX - cx;
		*dy = _hostY - cy;
	}
}

void CdiPointer::releaseAll() {
	_buttons = 0;
	// Presses not yet read are dropped too.
	_latched = 0;
	_padKeys = 0;
	_padButton = false;
	_lastStepTime = 0;
	_stepRemainder = 0;
}

} // End of namespace Quon
