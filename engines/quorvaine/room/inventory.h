#ifndef QUORVAINE_ROOM_INVENTORY_H
#define QUORVAINE_ROOM_INVENTORY_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/script/records.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class QuorvaineEngine;
struct MenuTextConfig;

// Debug channel of the inventory.
const uint32 kInventoryDebug = 0x20;

// One listed object of the inventory overlay. For laid-out icons the record's x and y hold
// the icon's place.
// Icons of one picture share it (an inventory may hold very many objects).
struct InventoryVisual {
	ObjectRecord record;
	Common::SharedPtr<const IndexedBitmap> picture;
	Common::Rect bounds; // clickable area, right and bottom exclusive
	bool hasBitmap = false;

	const IndexedBitmap &bitmap() const {
		static const IndexedBitmap kNone;
		return picture ? *picture : kNone;
	}
};

// What a right click on a held object does besides weapon changes.
struct InventorySecondaryAction {
	Common::String action;
	bool closeInventory = false;
};

// The inventory overlay: the panel of the artwork drawn over the room, the icons of the held
// objects in rows inside it, the health-status and exit objects, the one item selected to be
// used on something (with its prompt) and the story-day label. What the player holds is the
// script's run-time object table; the overlay mirrors it on every refresh.
class InventorySystem {
public:
	static const int kPanelX = 64;
	static const int kPanelY = 48;
	static const int kFirstIconX = 73;
	static const int kFirstIconY = 115;
	static const int kRowRightLimit = 564;
	static const int kIconGap = 5;
	static const uint32 kMinimumPictureBytes = 12;

	explicit InventorySystem(QuorvaineEngine &engine);
	~InventorySystem();

	// Decoded pictures are cached by path (ignoring case) and shared by every icon showing
	// them; a failed read gives null and is not cached.
	Common::SharedPtr<const IndexedBitmap> loadBitmap(const Common::String &path);
	// False (no visuals) without a script or resources.
	bool refresh();
	// Refreshes when the hit points, the story day or the holding of the blade changed.
	bool refreshIfRuntimeStateChanged();
	bool open();
	bool close();
	bool isOpen() const { return _overlayOpen; }

	// No check that the object is held: a refresh drops a selection that is not listed.
	void selectItem(const Common::String &objectId) { _selectedItemName = objectId; }
	bool clearSelection();
	bool hasSelection() const { return !_selectedItemName.empty(); }
	const Common::String &getSelectedItemName() const { return _selectedItemName; }
	void setPromptText(const Common::String &text) { _promptText = text; }
	const Common::String &getPromptText() const { return _promptText; }
	Common::String resolveSelectedLabel() const;
	Common::String buildSelectedPrompt(const Common::String &targetLabel, const MenuTextConfig &texts) const;
	Common::String resolveWeekdayLabel(const MenuTextConfig &texts) const;

	// Equips the clicked weapon, or puts it away when it is the active one. False for an
	// object that is no weapon. A negative active loadout means the script's.
	bool toggleCombatLoadout(const ObjectRecord &object, int activeLoadout, bool &changed);
	bool resolveSecondaryAction(const ObjectRecord &object, InventorySecondaryAction &out) const;

	// The last visual containing the point (later entries win), or null.
	const InventoryVisual *findItemAtPoint(const Common::Point &point) const;
	Common::Rect getPanelBounds() const;
	const IndexedBitmap *getSelectedItemBitmap() const;
	void drawSelectedDragItem(Graphics::Screen &screen, const Common::Point &point) const;
	void drawOverlay(Graphics::Screen &screen) const;

	const Common::Array<InventoryVisual> &getVisuals() const { return _visuals; }

	static bool isExitObject(const ObjectRecord &object);
	static bool isStatusObject(const ObjectRecord &object);
	// alt when it is set and the object is away from home or held, else sprite.
	static const Common::String &chooseInventorySprite(const ObjectRecord &object);
	// The loadout of a weapon object, or -1.
	static int weaponObjectLoadout(const Common::String &objectId);
	// The six consumables whose own action tag is their secondary action.
	static bool isConsumableObject(const Common::String &objectId);

private:
	typedef Common::HashMap<Common::String, Common::SharedPtr<const IndexedBitmap>, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> BitmapCache;

	const InventoryVisual *findSelectedVisual() const;

	Common::Array<InventoryVisual> _visuals;
	BitmapCache _bitmapCache;
	bool _overlayOpen;
	int32 _cachedHitPoints;
	int32 _cachedStoryDayIndex;
	bool _cachedBladeHeld;
	Common::String _selectedItemName;
	Common::String _promptText;
	QuorvaineEngine &_engine;
};

} // End of namespace Quorvaine

#endif
