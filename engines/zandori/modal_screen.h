#ifndef ZANDORI_MODAL_SCREEN_H
#define ZANDORI_MODAL_SCREEN_H

// A screen of its own opened over the room from the inventory (the background book, the CD
// player): one of the extra screens and its palette as the background, a work surface to compose
// on, and a loop that takes the input each turn until a right click. The screen is drawn at the
// first turn and again only after something it shows changed; the system is handed a frame every
// turn all the same, for the pointer. Leaving clears the screen and puts back the room's palette.

#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/decoders.h"

namespace Zandori {

class ResourceManager;
class RoomManager;
class ZandoriEventManager;

class ModalScreen {
public:
	// Reads the extra screen into _background and _palette and puts the screen into that palette.
	ModalScreen(ZandoriEventManager *events, ResourceManager *resources, RoomManager *rooms, int extraScreen);
	// Hands the whole screen to the system again.
	virtual ~ModalScreen();

	void run();
	// One turn's input: the pointer at (x, y) with the event manager's button flags. Whatever it
	// changes that drawScreen shows is marked with markChanged.
	virtual void checkMouse(int x, int y) = 0;
	// Composes the screen from the background and the state, onto the game screen.
	virtual void drawScreen() = 0;

	void markChanged() { _changed = true; }

	ZandoriEventManager *_events;
	ResourceManager *_resources;
	RoomManager *_rooms;
	Graphics::ManagedSurface _background;
	Graphics::ManagedSurface _work;
	ByteBuffer _palette;
	// Something drawScreen shows changed since the loop last drew; a new screen is drawn at once.
	bool _changed = true;

protected:
	// After the loop, once the screen is cleared and the room's palette is back.
	virtual void leave() {}
};

} // End of namespace Zandori

#endif
