#ifndef TOVAN_SCRIPTEXECUTOR_GAME_VIEW_ACCESS_H
#define TOVAN_SCRIPTEXECUTOR_GAME_VIEW_ACCESS_H

// What the interpreter, the characters and the cursor code ask of the game view, in one place.
// Every function finds the view by its name "View1" and does nothing (or answers "none") when
// the view is absent, so that scripts can run while no view exists (start-up, loading, tests).

#include "common/array.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/types.h"

namespace Graphics {
class Palette;
}

namespace Tovan {

class TovanEngine;
class Character;
class UIElement;
struct GameObject;

namespace GameViewAccess {

UIElement *find(TovanEngine *engine);

// Characters.
Character *characterFor(TovanEngine *engine, uint16 objectId);
void addCharacter(TovanEngine *engine, Character *character);    // the view owns it from then on
void deleteCharacter(TovanEngine *engine, Character *character); // removes it from the list and deletes it
void rebuildLookup(TovanEngine *engine);

// Inventory.
void addInventoryItem(TovanEngine *engine, GameObject *item);    // once per object number
void removeInventoryItem(TovanEngine *engine, uint16 objectId);
void refreshInventoryFromSource(TovanEngine *engine);           // setInventorySource with the same source
bool hasInventorySource(TovanEngine *engine);
GameObject *heldItem(TovanEngine *engine);
void dropHeldItem(TovanEngine *engine);
// A remembered UseInventory cursor mode of the view becomes Use.
void rememberedInventoryModeToUse(TovanEngine *engine);
void openInventory(TovanEngine *engine, GameObject *object);
void refreshProtagonistInventory(TovanEngine *engine, uint16 objectId);
void transferPickupTarget(TovanEngine *engine, GameObject *item);

// Panels, boxes and cursor.
bool isPanelOpenOrMapMode(TovanEngine *engine);
bool isMapMode(TovanEngine *engine);
void clearBoxFlags(TovanEngine *engine);
void updateCursor(TovanEngine *engine);
bool hasPersistentActionBar(TovanEngine *engine);
int actionBarTopY(TovanEngine *engine); // gameHeight() without a view
void openScriptActionBar(TovanEngine *engine, int x, int y, int mode);
void closeScriptActionBar(TovanEngine *engine, int &mode);
void redraw(TovanEngine *engine);
void presentFrame(TovanEngine *engine);

// Text boxes, speech acts, dialogue choices and overlay texts. Each answers false (and shows
// nothing) without a view.
bool showTextBox(TovanEngine *engine, const Common::StringArray &lines, const Common::Point &position);
// timed: the act ends with the script's own wait instead of waiting for the player.
bool showSpeechAct(TovanEngine *engine, uint16 speakerId, const Common::StringArray &lines,
                   const Common::Point &position, bool rightSide, bool timed);
bool showDialogueChoice(TovanEngine *engine, uint16 speakerId, const Common::Array<Common::StringArray> &choices,
                        const Common::Point &position, bool rightSide);
// While the view runs a script on behalf of an inventory panel (a pending panel request and
// the panel-script marker), a text box first redraws the view and clears the marker.
void endPanelScriptForText(TovanEngine *engine);
// The same situation closes the panels: panel state, request, marker and choice-box flag are
// cleared, the held item dropped and the clicked verb-bar button forgotten.
void dismissPanelsOfPanelScript(TovanEngine *engine);
int overlayTextCount(TovanEngine *engine);
void addOverlayText(TovanEngine *engine, int16 x, int16 y, byte alignment, const Common::String &text);
void clearOverlayTexts(TovanEngine *engine);

// Palette and transitions.
void markPaletteDirty(TovanEngine *engine);
void fadePaletteToBlack(TovanEngine *engine, int speed, const Graphics::Palette &palette);
void instantSceneCut(TovanEngine *engine);
void startFadingWithSpeed(TovanEngine *engine, int speed);
void startFadeToBlack(TovanEngine *engine, int speed);
void startFading(TovanEngine *engine, int speed);

} // namespace GameViewAccess
} // namespace Tovan

#endif
