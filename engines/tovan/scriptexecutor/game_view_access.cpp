#include "tovan/scriptexecutor/game_view_access.h"

#include "common/textconsole.h"
#include "graphics/palette.h"
#include "tovan/characters.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1_standin.h"

namespace Tovan {
namespace GameViewAccess {

static GameView *view(TovanEngine *) {
	return findGameView();
}

UIElement *find(TovanEngine *engine) {
	return view(engine);
}

Character *characterFor(TovanEngine *engine, uint16 objectId) {
	GameView *v = view(engine);
	return v ? v->getCharacterByIndex(objectId) : nullptr;
}

void addCharacter(TovanEngine *engine, Character *character) {
	GameView *v = view(engine);
	if (!v) {
		delete character;
		return;
	}
	v->_characters.push_back(character);
	v->rebuildCharacterLookupTable();
}

void deleteCharacter(TovanEngine *engine, Character *character) {
	GameView *v = view(engine);
	if (!v || !character)
		return;
	int i = v->getCharacterArrayIndex(character);
	if (i >= 0)
		v->_characters.remove_at((uint)i);
	delete character;
	v->rebuildCharacterLookupTable();
}

void rebuildLookup(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v)
		v->rebuildCharacterLookupTable();
}

void addInventoryItem(TovanEngine *engine, GameObject *item) {
	GameView *v = view(engine);
	if (!v || !item)
		return;
	for (GameObject *o : v->_inventoryItems) {
		if (o && o->index == item->index)
			return;
	}
	v->_inventoryItems.push_back(item);
}

void removeInventoryItem(TovanEngine *engine, uint16 objectId) {
	GameView *v = view(engine);
	if (!v)
		return;
	for (uint i = 0; i < v->_inventoryItems.size(); ++i) {
		if (v->_inventoryItems[i] && v->_inventoryItems[i]->index == objectId) {
			v->_inventoryItems.remove_at(i);
			return;
		}
	}
}

// The items a source shows: the objects located in it, the protagonist counting as the
// active actor.
static void rebuildInventory(GameView *v, GameObject *source) {
	const uint32 actor = Scenes::instance().activeActorId;
	const uint32 loc = 1024 + (source->index == actor ? actor : source->index);
	v->_inventoryItems.clear();
	for (uint16 id = 1; id <= 512; ++id) {
		GameObject *o = GameObjects::getObjectByIndex(id);
		if (o && o->sceneIndex == loc)
			v->_inventoryItems.push_back(o);
	}
}

void refreshInventoryFromSource(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v && v->_inventorySource)
		rebuildInventory(v, v->_inventorySource);
}

bool hasInventorySource(TovanEngine *engine) {
	GameView *v = view(engine);
	return v && v->_inventorySource;
}

GameObject *heldItem(TovanEngine *engine) {
	GameView *v = view(engine);
	return v ? v->_heldItem : nullptr;
}

void dropHeldItem(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v)
		v->_heldItem = nullptr;
}

void rememberedInventoryModeToUse(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v && v->_inventoryMouseMode == Script::UseInventory)
		v->_inventoryMouseMode = Script::Use;
}

void openInventory(TovanEngine *engine, GameObject *object) {
	GameView *v = view(engine);
	if (!v)
		return;
	if (!object) {
		warning("Tried to open inventory for a null source");
		return;
	}
	v->_inventorySource = object;
	rebuildInventory(v, object);
	v->_pendingPanelRequest = 0;
	v->_panelState = object->index == Scenes::instance().activeActorId ? 2 : 3;
	v->_heldItem = nullptr;
	if (engine->_scriptExecutor) {
		engine->_scriptExecutor->_invAction = false;
		engine->_scriptExecutor->_invCombine = false;
	}
	setCursorMode(*engine, Script::Use);
	v->redraw();
}

void refreshProtagonistInventory(TovanEngine *engine, uint16 objectId) {
	GameView *v = view(engine);
	if (!v)
		return;
	GameObject *hero = GameObjects::getObjectByIndex(objectId);
	if (hero)
		v->_inventorySource = hero;
	Common::Array<GameObject *> kept;
	const uint32 loc = 1024u + objectId;
	for (GameObject *o : v->_inventoryItems) {
		if (o && o->sceneIndex == loc)
			kept.push_back(o);
	}
	for (uint16 id = 1; id <= 512; ++id) {
		GameObject *o = GameObjects::getObjectByIndex(id);
		if (!o || o->sceneIndex != loc)
			continue;
		bool listed = false;
		for (GameObject *k : kept)
			listed = listed || k == o;
		if (!listed)
			kept.push_back(o);
	}
	v->_inventoryItems = kept;
}

void transferPickupTarget(TovanEngine *engine, GameObject *item) {
	GameView *v = view(engine);
	Script::ScriptExecutor *se = engine->_scriptExecutor;
	if (!v || !item || !se || se->_pickupActorId == 0)
		return;
	item->sceneIndex = (uint16)(1024 + se->_pickupActorId);
	item->hasBoundsAttachment = false;
	Character *c = v->getCharacterByIndex(item->index);
	if (c) {
		se->saveWalkRuntime(c, item);
		c->pendingDelete = true;
		int i = v->getCharacterArrayIndex(c);
		if (i >= 0)
			v->_characters.remove_at((uint)i);
		v->_pendingDeleteCharacters.push_back(c);
		v->rebuildCharacterLookupTable();
	}
	if (v->_panelState == 3)
		removeInventoryItem(engine, item->index);
	else
		addInventoryItem(engine, item);
	if (v->_heldItem == item) {
		v->_heldItem = nullptr;
		if (se->_mouseMode == Script::UseInventory) {
			setCursorMode(*engine, Script::Use);
			v->updateCursor();
		}
	}
	v->redraw();
}

bool isPanelOpenOrMapMode(TovanEngine *engine) {
	GameView *v = view(engine);
	return v && (v->_panelState != 0 || isMapMode(engine));
}

// The stand-in view has no map mode.
bool isMapMode(TovanEngine *) {
	return false;
}

void clearBoxFlags(TovanEngine *engine) {
	GameView *v = view(engine);
	if (!v)
		return;
	v->_textBoxShowing = false;
	v->_speechActShown = false;
	v->_dialogueChoiceShowing = false;
}

void updateCursor(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v)
		v->updateCursor();
}

bool hasPersistentActionBar(TovanEngine *engine) {
	return view(engine) && engine->hasNativeHudAssets();
}

int actionBarTopY(TovanEngine *engine) {
	if (view(engine) && engine->hasNativeHudAssets() && engine->_bottomHudVisible && engine->_hudPage != 0)
		return engine->_hudPanelHeight;
	return engine->gameHeight();
}

void openScriptActionBar(TovanEngine *engine, int, int, int mode) {
	GameView *v = view(engine);
	if (!v)
		return;
	if (v->_panelState == 0 && !hasPersistentActionBar(engine)) {
		if (engine->_scriptExecutor)
			v->_inventoryMouseMode = engine->_scriptExecutor->_mouseMode;
		v->_panelState = 1;
	}
	setCursorMode(*engine, (Script::MouseMode)mode);
	v->updateCursor();
}

void closeScriptActionBar(TovanEngine *engine, int &mode) {
	GameView *v = view(engine);
	if (!v || v->_panelState != 1)
		return;
	if (engine->_scriptExecutor)
		mode = engine->_scriptExecutor->_mouseMode;
	v->_panelState = 0;
	v->redraw();
}

void redraw(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v)
		v->redraw();
}

// The stand-in view draws on its next frame; asking it to redraw is what showing at once
// amounts to there.
void presentFrame(TovanEngine *engine) {
	redraw(engine);
}

void markPaletteDirty(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v)
		v->_paletteMark = true;
}

void fadePaletteToBlack(TovanEngine *engine, int speed, const Graphics::Palette &palette) {
	GameView *v = view(engine);
	if (v)
		v->fadePaletteToBlack(speed, palette);
}

void instantSceneCut(TovanEngine *engine) {
	GameView *v = view(engine);
	if (v)
		v->instantSceneCut();
}

void startFadingWithSpeed(TovanEngine *engine, int speed) {
	GameView *v = view(engine);
	if (v)
		v->startFadingWithSpeed(speed);
}

void startFadeToBlack(TovanEngine *engine, int speed) {
	GameView *v = view(engine);
	if (v)
		v->startFadeToBlack(speed);
}

void startFading(TovanEngine *engine, int speed) {
	GameView *v = view(engine);
	if (v)
		v->startFading(speed);
}

} // namespace GameViewAccess
} // namespace Tovan
