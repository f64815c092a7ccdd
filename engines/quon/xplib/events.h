#ifndef QUON_XPLIB_EVENTS_H
#define QUON_XPLIB_EVENTS_H

#include "common/types.h"

namespace Quon {

enum XPEventTypes {
	kXPEventNone = 0,         // as a request: any type
	kXPEventTimer = 1,        // value: timer id
	kXPEventCursorMoved = 2,  // value: (x << 16) | y, game coordinates
	kXPEventButtonDown = 3,   // value: 0 left (and Escape), 1 right, 2 middle
	kXPEventButtonUp = 4,
	kXPEventJoystick = 5,     // value: (x << 16) | (y & 0xFFFF), each -1, 0 or 1
	kXPEventSoundDone = 6,    // data: the caller's buffer
	kXPEventInactivity = 7,
	kXPEventTrigger = 8       // the animation player met a trigger packet
};

// One event of the layer's pool.
struct XPEvent {
	XPEvent *prev = nullptr;
	XPEvent *next = nullptr;
	int16 type = 0;
	uint32 value = 0;
	byte *data = nullptr;
};

// One millisecond timer.
struct XPTimer {
	uint32 id = 0;
	uint32 deadline = 0;
	byte active = 0;
};

} // End of namespace Quon

#endif
