#ifndef ZANDORI_MODAL_SCREEN_H
#define ZANDORI_MODAL_SCREEN_H

// A screen of its own opened over the room (the background book, the CD player, the spell book,
// the library computer): one of the extra screens and its palette as the background, a work
// surface to compose on, and a loop that takes the input each turn until the screen's own way out
// (a right click for the book and the player). The screen is drawn at the first turn and again
// only after something it shows changed; the system is handed a frame every turn all the same, for
// the pointer. Leaving clears the screen and puts back the room's palette, unless the screen does
// otherwise.

#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/decoders.h"

namespace Zandori {

class ResourceManager;
class RoomManager;
class ZandoriEventManager;

class ModalScreen {
public:
	// Where a turn draws the screen.
	enum Order {
		kInputThenDraw, // a turn's frame shows what its input did
		kDrawThenInput  // a turn's frame shows the state its input found; the input shows a turn later
	};

	// The extra screen is read by loadBackground, at once or when the screen opens.
	ModalScreen(ZandoriEventManager *events, ResourceManager *resources, RoomManager *rooms, int extraScreen,
	            Order order = kInputThenDraw);
	// Hands the whole screen to the system again.
	virtual ~ModalScreen();

	// Reads the extra screen into _background and _palette and puts the screen into that palette.
	void loadBackground();
	// open(), the turns until quitting or until takeInput leaves, then leave().
	void run();
	// Composes the screen from the background and the state, onto the game screen.
	virtual void drawScreen() = 0;

	void markChanged() { _changed = true; }

	ZandoriEventManager *_events;
	ResourceManager *_resources;
	RoomManager *_rooms;
	Graphics::ManagedSurface _background;
	Graphics::ManagedSurface _compose;
	ByteBuffer _palette; // empty until the extra screen is read
	// Something drawScreen shows changed since the loop last drew; a new screen is drawn at once.
	bool _changed = true;

protected:
	// Before the first turn, ahead of the default pointer.
	virtual void open() {}
	// One turn's input, after the poll; true when the screen is left at this turn. Whatever it
	// changes that drawScreen shows is marked with markChanged.
	virtual bool takeInput() = 0;
	// Takes a pending right click: true when there was one.
	bool takeRightClick();
	// After the loop: clears the screen and puts back the room's palette.
	virtual void leave();

private:
	// Draws the screen and hands all of it to the system when something shown changed.
	void drawIfChanged();

	int _extraScreen;
	Order _order;
};

} // End of namespace Zandori

#endif
