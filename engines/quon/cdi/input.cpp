// Controller reads of the emulated CD-i player: pointer movement in whole pixels, a direction
// code and button transitions.

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

namespace Quon {

namespace {

// One axis in half pixels: the movement in whole pixels, the odd half carried in remainder.
int16 wholePixels(int32 coordinate, int32 origin, int16 &remainder) {
	int16 v = (int16)(remainder + (coordinate - origin));
	int16 t = v;
	if (v == -1)
		v = 0;
	v = (int16)(v >> 1);
	remainder = (int16)(t - 2 * v);
	return v;
}

// 5 went down, 4 held, 2 went up, 0 up; the state kept is the code without its edge bits.
byte buttonCode(bool down, byte &state) {
	byte code;
	if (down)
		code = state == 0 ? 5 : 4;
	else
		code = state == 0 ? 0 : 2;
	state = code & 0xFC;
	return code;
}

int16 directionOf(uint16 flags) {
	switch (flags) {
	case ControllerRecord::kUp:
		return 0;
	case ControllerRecord::kUp | ControllerRecord::kRight:
		return 1;
	case ControllerRecord::kRight:
		return 2;
	case ControllerRecord::kDown | ControllerRecord::kRight:
		return 3;
	case ControllerRecord::kDown:
		return 4;
	case ControllerRecord::kDown | ControllerRecord::kLeft:
		return 5;
	case ControllerRecord::kLeft:
		return 6;
	case ControllerRecord::kUp | ControllerRecord::kLeft:
		return 7;
	default:
		return -1;
	}
}

} // End of anonymous namespace

bool QuonEngine::initInput() {
	int16 opened = 0;
	for (int i = 0; i < 4; i++) {
		Common::String name = csdDevname(5, i + 1);
		if (name.empty())
			break;
		int32 path = osOpen(name, 3);
		if (path == -1)
			break;
		_controllers[i].path = (uint32)path;
		_cdiCompositor->ptOrg(path, 0, 0);
		_cdiCompositor->ptPos(path, kControllerOriginX, kControllerOriginY);
		opened++;
	}
	_controllerCount = opened;
	for (ControllerData &c : _controllers) {
		c.lastX = kControllerOriginX;
		c.lastY = kControllerOriginY;
	}
	// Movement and presses collected so far are dropped.
	for (int j = 0; j < opened; j++) {
		ControllerRecord scratch;
		readController(j + 8, &scratch);
	}
	return true;
}

bool QuonEngine::readController(int16 code, ControllerRecord *record) {
	return readControllerPointer(code & 3, record);
}

bool QuonEngine::readControllerPointer(int16 index, ControllerRecord *record) {
	if (index < 0 || index >= _controllerCount) {
		*record = ControllerRecord();
		return false;
	}
	ControllerData &c = _controllers[index];
	uint32 buttons = 0;
	int32 x = 0, y = 0;
	int32 path = (int32)c.path;
	_cdiCompositor->ptCoord(path, &buttons, &x, &y);
	int32 originX = (int32)c.lastX, originY = (int32)c.lastY;
	record->dx = wholePixels(x, originX, c.restX);
	record->dy = wholePixels(y, originY, c.restY);
	if (x != originX || y != originY) {
		_cdiCompositor->ptPos(path, kControllerOriginX, kControllerOriginY);
		c.lastX = kControllerOriginX;
		c.lastY = kControllerOriginY;
	}
	record->button1 = buttonCode(buttons & 1, c.button1);
	record->button2 = buttonCode(buttons & 2, c.button2);
	record->spare[0] = record->spare[1] = 0;

	int a = ABS<int>(record->dx), b = ABS<int>(record->dy);
	uint16 flags = 0;
	if (record->dx > 0)
		flags |= ControllerRecord::kRight;
	if (record->dx < 0)
		flags |= ControllerRecord::kLeft;
	if (record->dy > 0)
		flags |= ControllerRecord::kDown;
	if (record->dy < 0)
		flags |= ControllerRecord::kUp;
	if (a / 2 >= b)
		flags &= ~(ControllerRecord::kDown | ControllerRecord::kUp);
	else if (b / 2 >= a)
		flags &= ~(ControllerRecord::kRight | ControllerRecord::kLeft);
	record->directionBits = (int16)flags;
	record->direction = directionOf(flags);
	return true;
}

} // End of namespace Quon
