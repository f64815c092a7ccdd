#ifndef TOVAN_ACTIONBAR_H
#define TOVAN_ACTIONBAR_H

// The verb bar below the game area. In the alternative skin (the modern interface on
// 320 x 200 data without native HUD pictures) it is a 320 x 64 strip with a sentence line, four
// verb buttons and an eight-slot inventory strip; with native HUD data it is the data's own HUD.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"

namespace Tovan {

class View1;
struct GameObject;
struct HudButton;
struct GlyphData;

class ActionBar {
public:
	struct Verb {
		const char *label;
		int32 mode;
	};
	static const Verb kVerbs[4];

	explicit ActionBar(View1 *view);
	~ActionBar() {}

	bool useNativeSkin() const;
	bool useAltSkin() const;
	int gameAreaBottomY() const;
	bool isPointInUI(const Common::Point &p) const;

	void draw(Graphics::ManagedSurface &surface);

	// Follows the cursor mode and the active actor's items.
	void syncActiveVerbFromCursorMode();
	void syncItems() { syncInventory(); }
	void rebuildProtagonistItems();
	// Rebuilds the items and keeps the strip within them; returns the largest first index.
	int syncInventory();
	void resetInventoryAfterLoad();

	// The sentence line: what the next click will do.
	Common::String translatedVerbLabel(int mode) const;
	Common::String currentTargetDisplayName() const;
	Common::String buildSentenceLine() const;
	void updateSentenceLine(const Common::String &text) { _sentenceObject = text; }
	void clearSentenceObject() { _sentenceObject.clear(); }

	// The native HUD: a click on its inventory grid, save list or buttons (false only off the
	// HUD), and the names of its save list.
	bool handleClickNative(const Common::Point &p);
	void refreshSaveSlotNames();

	// Mouse on the bar; true when the click was taken.
	bool handleClick(const Common::Point &p, bool busy);
	void handleMouseMove(const Common::Point &p);

	// Geometry of the alternative skin.
	static Common::Rect getVerbRect(int i);
	int getScrollButtonWidth() const;
	static int getInvArrowX() { return 166; }
	int getInvItemWidth() const;
	Common::Rect getInvScrollLeftRect() const;
	Common::Rect getInvItemRect(int i) const;
	Common::Rect getInvScrollRightRect() const;
	bool isPointInInventoryStrip(const Common::Point &p) const;

	// The native HUD button under the point on the current page, or null; index receives its
	// place in the engine's button list (-1 for none).
	const HudButton *findHudButtonAt(const Common::Point &p, int *index = nullptr) const;

	View1 *_view;
	int32 _activeVerb;
	int32 _hoverVerb;
	int32 _hoverItemSlot;
	int32 _hoverScrollButton;
	int32 _stripScroll;
	Common::Array<GameObject *> _items;
	Common::String _sentenceObject;
	int16 _hoverHudButtonId;
	int16 _clickedHudButtonId;

private:
	void drawUIButton(const Common::Rect &r, bool pressed, Graphics::ManagedSurface &surface);
	void drawAlt(Graphics::ManagedSurface &surface);
	void drawNative(Graphics::ManagedSurface &surface);
	void fitToWidth(Common::String &text, const GlyphData *font, uint16 count, int limit) const;
	void drawScrollButton(Graphics::ManagedSurface &surface, const Common::Rect &r, int picture, bool pressed);
	void handleMouseMoveNative(const Common::Point &p);
	void drawSentenceLine(Graphics::ManagedSurface &surface);
	bool handleClickAlt(const Common::Point &p, bool busy);
	void handleMouseMoveAlt(const Common::Point &p);
};

} // End of namespace Tovan

#endif
