#ifndef SELVARIUM_COMMANDS_V1_INVENTORY_H
#define SELVARIUM_COMMANDS_V1_INVENTORY_H

// What the chest commands share with the inventory panel's commands.

#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Selvarium {

enum { kChestCells = 128, kInventorySlots = 12 };

// The plug-in's own state, outside the script variables, kept while the plug-in is loaded.
struct PluginState {
	int32 chest[kChestCells];
	int32 monde4;
	bool messageTimed;   // a timed message is up (until messageUntil)
	uint32 messageUntil; // the engine's unpaused milliseconds
	bool ready;
};

// Sets the state up on its first use; every inventory and chest command calls it first.
void ensurePluginState();
PluginState &pluginState();

// The object in inventory slot n (1..12, "Pos%d"); 0 for an empty slot or another n.
int32 slotObject(int32 n);
// Writes slot n (1..12); other n are ignored.
void setSlotObject(int32 n, int32 id);
// The slot of a "Selection" value: slot + 100 marks an object waiting to be combined.
int32 selectionSlot(int32 v);
// "%s%04d" of a picture prefix and a number.
Common::String formatNumbered(const char *prefix, int32 n);
void drawSlotIcon(int32 n, int32 id);
// Selects slot v (or v - 100 waiting to combine). Flags: 1 quiet, 2 force, 4 no details.
enum { kSelectQuiet = 1, kSelectForce = 2, kSelectNoDetails = 4 };
void selectObject(int32 v, int flags);

// Drawing of the panels, through the engine's archive pictures and texts.
void drawPanelImage(const Common::String &name, int32 x, int32 y);
void drawPanelText(int32 textId, const Common::Rect &rect, int32 fontSize, bool bold, uint16 color);
void clearPanelText(const Common::Rect &rect);

// Green, RGB 5-6-5: names and captions.
const uint16 kCaptionColor = 0x07C3;

} // End of namespace Selvarium

#endif
