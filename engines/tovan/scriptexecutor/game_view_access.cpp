/*
 * Carries requests from script-side code to the game view. The view is looked up again on entry to
 * each function and no pointer is kept between calls, so a view that appears or goes away is
 * noticed at the next request. Some requests pass straight to a View1 method, while others edit
 * the view's lists and flags here and then start the rebuild or redraw that has to follow. The
 * character list owns its entries, whereas the inventory list holds plain pointers to game
 * objects.
 */
#include "tovan/scriptexecutor/game_view_access.h"

#include "common/textconsole.h"
#include "graphics/palette.h"
#include "tovan/characters.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

namespace Tovan {
namespace GameViewAccess {

// The engine argument is ignored, because the lookup is View1's own static find.
static View1 *view(TovanEngine *) {
	return View1::find();
}

UIElement *find(TovanEngine *engine) {
	return view(engine);
}

Character *characterFor(TovanEngine *engine, uint16 objectId) {
	View1 *v = view(engine);
	return v ? v->getCharacterByIndex(objectId) : nullptr;
}

// Ownership is taken before the view is looked up, so without a view the character is freed on
// return. Either way the caller must not delete it afterwards.
void addCharacter(TovanEngine *engine, Character *character) {
	Common::ScopedPtr<Character> owned(character);
	View1 *v = view(engine);
	if (!v)
		return;
	v->_characters.push_back(std::move(owned));
	// The lookup table has to follow the list, or the new character would be listed but not found
	// by its object number.
	v->rebuildCharacterLookupTable();
}

// After this call the caller's pointer is dangling if the character was listed.
void deleteCharacter(TovanEngine *engine, Character *character) {
	View1 *v = view(engine);
	if (!v || !character)
		return;
	// The character comes from the lookup table, which holds only listed characters.
	int i = v->getCharacterArrayIndex(character);
	if (i >= 0)
		v->_characters.remove_at((uint)i); // and the character taken out is freed
	// Rebuilding after the removal keeps the table from holding a pointer to the freed character.
	v->rebuildCharacterLookupTable();
}

void rebuildLookup(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->rebuildCharacterLookupTable();
}

void addInventoryItem(TovanEngine *engine, GameObject *item) {
	View1 *v = view(engine);
	if (!v || !item)
		return;
	for (GameObject *o : v->_inventoryItems) {
		// Items are compared by object number, not by pointer, and empty entries are passed over.
		if (o && o->index == item->index)
			return;
	}
	v->_inventoryItems.push_back(item);
}

void removeInventoryItem(TovanEngine *engine, uint16 objectId) {
	View1 *v = view(engine);
	if (!v)
		return;
	for (uint i = 0; i < v->_inventoryItems.size(); ++i) {
		if (v->_inventoryItems[i] && v->_inventoryItems[i]->index == objectId) {
			// Later entries move down by one here, so continuing with the same counter would skip
			// one. Stopping at the first match avoids that.
			v->_inventoryItems.remove_at(i);
			return;
		}
	}
}


void refreshInventoryFromSource(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v && v->_inventorySource)
		v->setInventorySource(v->_inventorySource);
}

bool hasInventorySource(TovanEngine *engine) {
	View1 *v = view(engine);
	return v && v->_inventorySource;
}

GameObject *heldItem(TovanEngine *engine) {
	View1 *v = view(engine);
	return v ? v->_activeInventoryItem : nullptr;
}

void dropHeldItem(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->_activeInventoryItem = nullptr;
}

void rememberedInventoryModeToUse(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v && v->_panelCursorMode == Script::UseInventory)
		v->_panelCursorMode = Script::Use;
}

void openInventory(TovanEngine *engine, GameObject *object) {
	View1 *v = view(engine);
	if (v)
		v->openInventory(object);
}

void refreshProtagonistInventory(TovanEngine *engine, uint16 objectId) {
	View1 *v = view(engine);
	if (v)
		v->refreshProtagonistInventoryAfterLoad(objectId);
}

// Needs the script executor as well as the view; if either is absent the request is dropped.
void transferPickupTarget(TovanEngine *engine, GameObject *item) {
	View1 *v = view(engine);
	if (v && engine->_scriptExecutor)
		v->transferPickupTarget(item);
}

bool isPanelOpenOrMapMode(TovanEngine *engine) {
	View1 *v = view(engine);
	return v && (v->_panelState != 0 || isMapMode(engine));
}

bool isMapMode(TovanEngine *engine) {
	View1 *v = view(engine);
	return v && v->_mapModeActive != 0;
}

// Only the flags are reset. The stored lines and speech act remain in the view, and nothing is
// redrawn here.
void clearBoxFlags(TovanEngine *engine) {
	View1 *v = view(engine);
	if (!v)
		return;
	v->_textBoxShown = 0;
	v->_speechActShown = false;
	v->_dialogueChoiceShown = 0;
}

void updateCursor(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->updateCursor(nullptr);
}

bool hasPersistentActionBar(TovanEngine *engine) {
	View1 *v = view(engine);
	return v && v->hasPersistentActionBar();
}

int actionBarTopY(TovanEngine *engine) {
	View1 *v = view(engine);
	return v ? v->actionBarTopY() : engine->gameHeight();
}

void openScriptActionBar(TovanEngine *engine, int x, int y, int mode) {
	View1 *v = view(engine);
	if (v)
		v->openScriptActionBar(Common::Point((int16)x, (int16)y), (Script::MouseMode)mode);
}

void closeScriptActionBar(TovanEngine *engine, int &mode) {
	View1 *v = view(engine);
	if (!v)
		return;
	// The mode passes through a local of the enum type, so that a change the view makes to it can
	// be copied back into the caller's int. Without a view the caller's mode is left as it was.
	Script::MouseMode m = (Script::MouseMode)mode;
	v->closeScriptActionBar(m);
	mode = m;
}

void redraw(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->redraw();
}

void presentFrame(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->presentFrame();
}

bool showTextBox(TovanEngine *engine, const Common::StringArray &lines, const Common::Point &position) {
	View1 *v = view(engine);
	if (!v)
		return false;
	v->_textLines = lines;
	v->_textBoxPosition = position;
	// Text boxes and speech acts share this record, so a speaker or timed mark left by an earlier
	// act is removed before the box is drawn.
	v->_speechAct.speaker = nullptr;
	v->_speechAct.timed = 0;
	v->_textBoxShown = 1;
	v->redraw();
	return true;
}

bool showSpeechAct(TovanEngine *engine, uint16 speakerId, const Common::StringArray &lines,
                   const Common::Point &position, bool rightSide, bool timed) {
	View1 *v = view(engine);
	if (!v)
		return false;
	// The view's method is not given the timed mark, so the mark is stored afterwards, and only
	// while the act is still shown.
	v->showSpeechAct(speakerId, lines, position, rightSide);
	// The view may have dismissed the act at once (its skip-speech switch).
	if (v->_speechActShown)
		v->_speechAct.timed = timed ? 1 : 0;
	return true;
}

bool showDialogueChoice(TovanEngine *engine, uint16 speakerId, const Common::Array<Common::StringArray> &choices,
                        const Common::Point &position, bool rightSide) {
	View1 *v = view(engine);
	if (!v)
		return false;
	Common::Array<Common::Array<Common::String> > texts;
	for (const Common::StringArray &c : choices)
		texts.push_back(Common::Array<Common::String>(c.begin(), c.end()));
	v->showDialogueChoice(speakerId, texts, position, rightSide);
	return true;
}

// Any non-zero marker counts here, while dismissPanelsOfPanelScript wants exactly 1. The panel
// request itself stays pending.
void endPanelScriptForText(TovanEngine *engine) {
	View1 *v = view(engine);
	if (!v || !v->_pendingPanelRequest || !v->_awaitingPanelRelease)
		return;
	v->redraw();
	v->_awaitingPanelRelease = 0;
}

void dismissPanelsOfPanelScript(TovanEngine *engine) {
	View1 *v = view(engine);
	if (!v || !v->_pendingPanelRequest || v->_awaitingPanelRelease != 1)
		return;
	// The redraw comes before the resets, so it still sees the panel state and held item that are
	// about to be cleared.
	v->redraw();
	v->_awaitingPanelRelease = 0;
	v->_panelState = View1::kPanelNone;
	v->_pendingPanelRequest = 0;
	v->_dialogueChoiceShown = 0;
	v->_activeInventoryItem = nullptr;
	v->clearClickedButtonIndex();
}

int overlayTextCount(TovanEngine *engine) {
	View1 *v = view(engine);
	return v ? (int)v->_overlayTexts.size() : 0;
}

void addOverlayText(TovanEngine *engine, int16 x, int16 y, byte alignment, const Common::String &text) {
	View1 *v = view(engine);
	if (!v)
		return;
	View1::OverlayTextEntry e;
	e.x = x;
	e.y = y;
	e.alignment = alignment;
	e.text = text;
	v->addOverlayTextEntry(e);
}

void clearOverlayTexts(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->clearOverlayTextEntries();
}

void markPaletteDirty(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->_palettePending = 1;
}

// The speed is narrowed to 16 bits, as in the other fades below: 65536 would arrive as 0.
void fadePaletteToBlack(TovanEngine *engine, int speed, const Graphics::Palette &palette) {
	View1 *v = view(engine);
	if (v)
		v->fadePaletteToBlack((uint16)speed, palette);
}

void instantSceneCut(TovanEngine *engine) {
	View1 *v = view(engine);
	if (v)
		v->instantSceneCut();
}

void startFadingWithSpeed(TovanEngine *engine, int speed) {
	View1 *v = view(engine);
	if (v)
		v->startFadingWithSpeed((uint16)speed);
}

void startFadeToBlack(TovanEngine *engine, int speed) {
	View1 *v = view(engine);
	if (v)
		v->startFadeToBlack((uint16)speed);
}

void startFading(TovanEngine *engine, int speed) {
	View1 *v = view(engine);
	if (v)
		v->startFading((uint16)speed);
}

} // namespace GameViewAccess
} // namespace Tovan
