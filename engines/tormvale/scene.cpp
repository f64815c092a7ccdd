/*
 * Carries the game from one scene to the next and keeps the state that scripts see while that
 * happens. gotoScene() records the target and stops the current script program;
 * checkForSceneChange() acts on it once the leave script is done, tearing down with leaveScene()
 * and building up with enterScene(). Script program 0 belongs to the scene and program 1 to the
 * module, so program 1 outlives a change of scene within one module. The enter and leave scripts
 * are tracked by program and script index, -1 meaning none, and also decide when the inventory
 * strip is enabled.
 */
#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/path.h"
#include "tormvale/resource_manager.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

void TormvaleEngine::gotoScene(int16 moduleIndex, int16 sceneIndex) {
	debug(1, "TormvaleEngine::gotoScene(%d, %d)", moduleIndex, sceneIndex);
	_newModuleNum = moduleIndex;
	_newSceneNum = sceneIndex;
	stopScriptProgram(_currScriptProgramIndex);
}

// The pair (-1, -1) passes as "no scene". Otherwise both the module's slot 0 and the scene's own
// slot must exist: module 3, scene 4 needs slots 0 and 6 of SM03.
bool TormvaleEngine::isSceneOfGame(int16 moduleIndex, int16 sceneIndex) const {
	if (moduleIndex == -1 && sceneIndex == -1)
		return true;
	const Common::String pakName = Common::String::format("SM%02d", moduleIndex);
	return moduleIndex >= 0 && sceneIndex >= 0 && _resLoader->hasResource(pakName, 0, 0) &&
	       _resLoader->hasResource(pakName, (int16)(sceneIndex + 2), 10);
}

void TormvaleEngine::checkForSceneChange() {
	if (!isLeaveSceneScriptFinished() || _newModuleNum == -1 || _newSceneNum == -1)
		return;
	// Must run before the current numbers are overwritten below, as leaveScene() compares the new
	// module with the current one to decide how much to unload.
	leaveScene();
	_cursorOverride = true;
	_cursorOverrideIndex = 7;
	updateMouseCursor();
	if (_newModuleNum == _currModuleNum) {
		enterScene(_currModuleNum, _newSceneNum);
		_newModuleNum = _newSceneNum = -1;
	} else {
		// The module-entry program finds the scene asked for in the previous scene number.
		_currSceneNum = _newSceneNum;
		_currModuleNum = _newModuleNum;
		// Cleared before enterScene() here, so a gotoScene() made while the entry program starts
		// up stays pending for the next check.
		_newModuleNum = _newSceneNum = -1;
		enterScene(_currModuleNum, -1);
	}
	_cursorOverride = false;
	_cursorOverrideIndex = -1;
	updateMouseCursor();
}

void TormvaleEngine::leaveScene() {
	if (!_sceneActive)
		return;
	_sceneActive = false;
	_pathSystem->setPathSystemBuilt(false);
	stopScriptProgram(0);
	clearSceneItemActors();
	clearZones();
	unloadScreenTexts();
	clearZoneActions();
	// Going from module 3, scene 1 to module 3, scene 4 gives false: the music, the module's
	// program and variables, the dialog panel and the inventory items all stay.
	const bool moduleChanges = _newModuleNum != _currModuleNum;
	unloadSounds(moduleChanges);
	unloadActors();
	restorePaletteTasks();
	_scenePaletteSet = _screenPaletteSet = false;
	unloadBackgroundObjects();
	unloadBackground();
	unloadScriptProgram(0);
	if (moduleChanges) {
		unloadMusics(true);
		stopModuleScript();
		for (int16 &v : _moduleScriptVars)
			v = -1;
		unloadDialogPanel();
		unloadInventoryItems();
		_res->purge(false);
	}
	resetFrameValues();
}

void TormvaleEngine::enterScene(int16 moduleIndex, int16 sceneIndex) {
	debug(1, "TormvaleEngine::enterScene(%d, %d)", moduleIndex, sceneIndex);
	const Common::String pakName = Common::String::format("SM%02d", moduleIndex);

	_userInputCounter = 0;
	_cameraFollowActor = -1;
	_updateDirtyRectsFlag = true;
	_muxClearScreenBefore = _muxClearScreenAfter = true;
	_backgroundSmall = false;
	_backgroundCleared = false;
	_endSequence = false;

	resetBackgroundValues();
	clearPaletteTasks();
	clearActors();
	_pathSystem->clearPathWalker();
	resetAnimationFrameTicks();
	clearActorFrameSounds();
	_sceneItems.clear();
	// Reset before the init scripts run, because actorEntersScene() sets the enter script and a
	// later reset would drop it.
	setEnterSceneScript(-1, -1);
	setLeaveSceneScript(-1, -1);

	// Scene -1 is the entry into a module: the module's program comes from slot 0, and the scene
	// program loaded below from slot -1 + 2 = 1. Scene 0 therefore lies in slot 2.
	if (sceneIndex == -1) {
		startModuleScript(pakName, 0);
		initDialog();
		clearInventoryItems();
		_screenTextShowing = false;
		_cursorOverride = false;
		_cursorOverrideIndex = -1;
		_zoneCursorSet = false;
		_zoneCursor = -1;
		updateMouseCursor();
		setDefaultTextDisplayColors();
	}

	clearScriptProgram(0);
	loadScriptProgram(pakName, sceneIndex + 2, 0);
	// The previous numbers have to be in place before program 0 starts, as actorEntersScene()
	// compares against them.
	_prevSceneNum = _currSceneNum;
	_prevModuleNum = _currModuleNum;
	_currSceneNum = sceneIndex;
	_currModuleNum = moduleIndex;
	_sceneActive = true;
	startScript(0, 0);
	runInitScript(0);

	// The first picture is drawn while the palette is black: colours 240 to 255 keep theirs.
	const bool backgroundSet = _backgroundFlag != 0;
	// Both flags are forced on for the first drawing and put back afterwards, so what the init
	// scripts set still holds for the frames that follow.
	const bool updateDirtyRects = _updateDirtyRectsFlag, paletteChanged = _paletteChanged;
	_paletteChanged = _updateDirtyRectsFlag = true;
	_screen->clear();
	static const byte kBlack[240 * 3] = {};
	_screen->setPartialPalette(kBlack, 0, 240);
	_pathSystem->buildPathSystem();
	_pathSystem->setPathSystemBuilt(true);
	buildActorSpriteDrawQueue();
	updateBackground(true);
	// Sprites are clipped to rows 82 to 397; the full 640 x 480 area is restored right after.
	_screen->setClipRect(0, 82, 639, 397);
	drawSprites(_cameraX, _cameraY);
	_screen->setClipRect(0, 0, 639, 479);
	_backgroundFlag = backgroundSet ? 1 : 0;
	_updateDirtyRectsFlag = updateDirtyRects;
	_paletteChanged = paletteChanged;

	if (_enterSceneScriptIndex == -1)
		_updateDirtyRectsFlag = true;
	_inputReady = false;
	resetFrameValues();
}

void TormvaleEngine::setEnterSceneScript(int16 programIndex, int16 scriptIndex) {
	_enterSceneScriptProgram = programIndex;
	_enterSceneScriptIndex = scriptIndex;
	if (scriptIndex == -1) {
		_inventoryStripEnabled = true;
		_inventoryArmed = false;
	}
}

// A leave script turns the inventory strip off. Passing -1 does not turn it on again;
// setEnterSceneScript() with -1 or isEnterSceneScriptFinished() does that.
void TormvaleEngine::setLeaveSceneScript(int16 programIndex, int16 scriptIndex) {
	_leaveSceneScriptProgram = programIndex;
	_leaveSceneScriptIndex = scriptIndex;
	if (scriptIndex != -1)
		_inventoryStripEnabled = false;
}

// More than a query: the first call that finds the script's slot free forgets the script, enables
// the strip and gives the player back the input that actorEntersScene() took away.
bool TormvaleEngine::isEnterSceneScriptFinished() {
	if (_enterSceneScriptIndex == -1) {
		if (!_inventoryStripEnabled) {
			_inventoryStripEnabled = true;
			_inventoryArmed = false;
		}
		return true;
	}
	if (getScript(_enterSceneScriptProgram, _enterSceneScriptIndex).status != kScriptFree)
		return false;
	_enterSceneScriptIndex = -1;
	_inventoryStripEnabled = true;
	_inventoryArmed = false;
	setUserInput(true);
	return true;
}

bool TormvaleEngine::isLeaveSceneScriptFinished() {
	if (_leaveSceneScriptIndex == -1)
		return true;
	if (getScript(_leaveSceneScriptProgram, _leaveSceneScriptIndex).status != kScriptFree)
		return false;
	_leaveSceneScriptIndex = -1;
	return true;
}

void TormvaleEngine::startModuleScript(const Common::String &pakName, int16 pakSlot) {
	clearScriptProgram(1);
	loadScriptProgram(pakName, pakSlot, 1);
	startScript(1, 0);
	runInitScript(1);
}

void TormvaleEngine::stopModuleScript() {
	stopScriptProgram(1);
	unloadScriptProgram(1);
}

void TormvaleEngine::updateModuleScript() {
	runScripts(1);
}

// Does nothing unless the previous module and scene match, so a scene can hold one call for each
// way in and just the matching one takes effect.
void TormvaleEngine::actorEntersScene(int16 prevModuleIndex, int16 prevSceneIndex, int16 nodeIndex,
                                      const Common::String &pakName, int16 pakSlot, int16 frameListIndex,
                                      int16 scriptIndex) {
	if (prevModuleIndex != _prevModuleNum || prevSceneIndex != _prevSceneNum)
		return;
	int16 nodeX = 0, nodeY = 0;
	getPathNodePosition(nodeIndex, nodeX, nodeY);
	if (_mainActorIndex != -1)
		putActorAtPathNodeWithAnimation(_mainActorIndex, nodeIndex, pakName, pakSlot, frameListIndex);
	updateCameraPosition(nodeX, nodeY);
	setEnterSceneScript(0, scriptIndex);
	if (scriptIndex == -1)
		return;
	setUserInput(false);
	startScript(0, scriptIndex);
	if (_mainActorIndex != -1) {
		// Set after startScript(), so the started script first waits for the main actor. Without a
		// main actor it runs straight away.
		Script &s = getScript(0, scriptIndex);
		s.status = kScriptWaitActor;
		s.waitActorIndex = _mainActorIndex;
	}
}

// Returns the scene item slot, whereas removeSceneItem() takes the inventory item index. The item
// must exist, as error() ends the game otherwise.
int16 TormvaleEngine::addSceneItem(int16 itemIndex, int16 nodeIndex) {
	const int16 slot = _sceneItems.getFreeSlot();
	if (itemIndex < 0 || itemIndex >= _inventoryItems.count() || _inventoryItems[itemIndex].isEmpty())
		error("%sTormvaleEngine::addSceneItem() No inventory item %d", scriptDataPrefix().c_str(), itemIndex);
	const InventoryItem &item = _inventoryItems[itemIndex];
	Common::String pakName;
	int16 pakSlot;
	_res->getSlotInfo(item.resourceIndex, pakName, pakSlot);
	_sceneItems[slot].actorIndex = addActor(pakName, pakSlot, item.frameListIndex + 2, nodeIndex, 0, 0);
	_sceneItems[slot].itemIndex = itemIndex;
	return slot;
}

// Clears the first entry holding this inventory item, along with its actor; an item that is not in
// the scene is ignored.
void TormvaleEngine::removeSceneItem(int16 itemIndex) {
	for (int i = 0; i < _sceneItems.count(); i++) {
		SceneItem &item = _sceneItems[i];
		if (item.itemIndex == itemIndex) {
			clearActor(item.actorIndex);
			item.clear();
			return;
		}
	}
}

// The entries themselves stay filled until enterScene() clears the storage.
void TormvaleEngine::clearSceneItemActors() {
	for (int i = 0; i < _sceneItems.count(); i++)
		if (_sceneItems[i].actorIndex != -1)
			clearActor(_sceneItems[i].actorIndex);
}

// The scripts' view of the walk graph: a flag or position of an element that is not there reads
// as 0.

int16 TormvaleEngine::getPathEdgeEnabled(int16 index) const {
	return _pathSystem->isEdgeUsed(index) && _pathSystem->getEdge(index).enabled ? 1 : 0;
}

int16 TormvaleEngine::getPathPolygonEnabled(int16 index) const {
	return _pathSystem->isPolygonUsed(index) && _pathSystem->getPolygon(index).enabled ? 1 : 0;
}

// For an unused node, actorEntersScene() passes the resulting (0, 0) on to the camera.
void TormvaleEngine::getPathNodePosition(int16 nodeIndex, int16 &x, int16 &y) const {
	x = y = 0;
	if (!_pathSystem->isNodeUsed(nodeIndex))
		return;
	x = _pathSystem->getNode(nodeIndex).x;
	y = _pathSystem->getNode(nodeIndex).y;
}

} // End of namespace Tormvale
