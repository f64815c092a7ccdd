#ifndef GRAPHICS_MACGUI_MACMENU_H
#define GRAPHICS_MACGUI_MACMENU_H

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"

namespace Graphics {

class Font;
class MacWindowManager;

// The menu bar: titles along a strip at the top of the screen, each with a list of items that
// drops down while the mouse button is held on the bar. Releasing the button on an enabled item
// reports the item's action through the commands callback.
//
// The strip is rendered into the menu's surface (its own, or one set by the caller, not owned)
// and shown by draw. setOverlayDirty marks the strip's surface as changed, so that the next draw
// shows it again; changes of the titles render the strip anew.
class MacMenu {
public:
	enum { kMenuHeight = 20 };
	typedef void (*MenuCommandsCallback)(int action, const Common::String &text, void *data);

	MacMenu(int id, const Common::Rect &bounds, MacWindowManager *wm);

	int getId() const { return _id; }
	const Common::Rect &getBounds() const { return _bounds; }

	// Adds a title; returns its index.
	int addMenuItem(const Common::String &title);
	// Adds an item to the title's list; an empty text is a separator line (never chosen).
	void addSubMenuItem(int menu, const Common::String &text, int action, bool enabled = true);
	void enableItem(int menu, int item, bool enabled);
	void checkItem(int menu, int item, bool checked);
	void clearMenus();
	int getMenuCount() const { return _menus.size(); }
	int getItemCount(int menu) const;

	void setCommandsCallback(MenuCommandsCallback callback, void *data) {
		_callback = callback;
		_callbackData = data;
	}

	ManagedSurface *getSurface() { return _surface ? _surface : &_own; }
	void setSurface(ManagedSurface *surface);
	void setFont(int fontId, int size);
	int getFontId() const { return _fontId; }
	int getFontSize() const { return _fontSize; }

	void setOverlayDirty(bool dirty) { _overlayDirty = dirty; }
	bool isOverlayDirty() const { return _overlayDirty; }

	// True while the mouse button went down on the bar and has not come up yet.
	bool isActive() const { return _active; }
	// The index of the dropped-down title, or -1.
	int getOpenMenu() const { return _openMenu; }
	bool hasOpenMenu() const { return _openMenu >= 0; }
	// Closes the dropped-down list without choosing anything.
	void closeMenu();

	// Mouse events in screen coordinates. A press on the bar, and every mouse event while the bar
	// is active, is taken (true); all others are not.
	bool processEvent(const Common::Event &event);

	// Shows the strip on dest (rendering it first when the titles changed or forceRedraw) when
	// it changed or forceRedraw, and the dropped-down list when one is open. True when anything
	// was drawn.
	bool draw(ManagedSurface *dest, bool forceRedraw = false);

private:
	struct Item {
		Common::String text;
		int action;
		bool enabled;
		bool checked;
	};
	struct Menu {
		Common::String title;
		Common::Array<Item> items;
		Common::Rect titleBox; // on the screen
	};
	const Font *font() const;
	void layout();
	void renderStrip();
	Common::Rect listBox(int menu) const;
	int titleAt(const Common::Point &p) const;
	int itemAt(const Common::Point &p) const;

	int _id;
	Common::Rect _bounds;
	MacWindowManager *_wm;
	Common::Array<Menu> _menus;
	MenuCommandsCallback _callback = nullptr;
	void *_callbackData = nullptr;
	ManagedSurface _own;
	ManagedSurface *_surface = nullptr;
	int _fontId = 0, _fontSize = 12;
	bool _overlayDirty = true, _contentDirty = true;
	bool _active = false;
	int _openMenu = -1, _hilitedItem = -1;
};

} // End of namespace Graphics

#endif
