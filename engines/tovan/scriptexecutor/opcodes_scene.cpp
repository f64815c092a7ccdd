// Handlers that change the scene with its transition, open inventory panels, test and empty
// inventories, darken and fade the palette, redirect hotspots, restart the scene script and,
// in the second data generation, drive the verb bar, the cursor type and the scene masks.

#include "common/memstream.h"
#include "common/textconsole.h"
#include "graphics/palette.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

// Reads and checks the operands, swaps the scene, then runs the new scene's init and repeat passes
// nested inside the calling pass. Returns 3 when those passes ran through, so the calling pass
// ends, or 2 when one of them is waiting. A bad operand also returns 3, and step() then ends the
// pass because the error is set.
int ScriptExecutor::scriptChangeScene() {
	_repeatRun = false;
	_sceneInitRun = false;
	uint32 scene = scriptReadValue32();
	uint16 mode = 1, speed = 1;
	if (!isV2()) {
		mode = scriptReadValue16();
		speed = scriptReadValue16();
	}
	// Scenes run from 1 to 512. In the first generation mode 0 fades with a speed of 1 to 64, and
	// mode 1 cuts and ignores the speed. The second generation reads neither operand and keeps
	// mode 1, so it cuts.
	if (scene < 1 || scene > 512)
		setScriptError(3);
	else if (!isV2() && mode == 0 && (speed == 0 || speed > 64))
		setScriptError(38);
	else if (!isV2() && mode > 1)
		setScriptError(4);
	if (hasScriptError()) {
		endFrameWait();
		return 3;
	}
	clearScriptUiWaitState();
	// A mode that is already Disabled is not remembered; otherwise endPass() would restore
	// Disabled and the player would stay locked out.
	if (_mouseMode != Disabled)
		_savedMouseMode = _mouseMode;
	setCursorMode(*_engine, Disabled);

	const bool haveView = GameViewAccess::find(_engine) != nullptr;
	// The copy must be taken before changeScene(), since the fade to black starts from the colours
	// of the scene being left.
	Graphics::Palette oldPalette(0);
	if (mode == 0 && haveView)
		oldPalette = _engine->_scenePalette;

	_engine->changeScene(scene, false);
	// The new scene's pictures and masks are decoded.
	addScreenWork();

	if (haveView) {
		if (mode == 0)
			GameViewAccess::fadePaletteToBlack(_engine, speed, oldPalette);
		else
			GameViewAccess::instantSceneCut(_engine);
	}
	_sceneChangeMark = true;
	beginSceneEntryInitPass();
	if (!_repeatPassDeferred)
		_sceneInitRun = false;
	GameViewAccess::redraw(_engine);
	if (mode == 0 && haveView)
		GameViewAccess::startFadingWithSpeed(_engine, speed);
	if (!isV2())
		setCursorMode(*_engine, Walk);
	// Cleared before the repeat pass, so that special values 0x01 to 0x03 report no interaction to
	// the new scene's scripts.
	_interactedObject = 0;
	_interactedOther = 0;
	finishSceneEntryRepeatPass(true);
	// With a wait pending, the 2 below makes step() park the pass, keeping the stream and position
	// the nested pass stopped at.
	if (!isScriptWaitDeferred()) {
		endFrameWait();
		if (_state == kStateWaiting)
			_state = kStateRunning;
		return 3;
	}
	return 2;
}

// Opens the panel for an object and abandons the running pass, even when the object was refused.
// The context is saved before the stream position and object id are overwritten below.
int ScriptExecutor::scriptOpenInventory() {
	uint32 operand = scriptReadValue32();
	clearScriptError();
	GameObject *obj = checkedObject(operand, false);
	if (obj) {
		_inventoryMouseMode = _mouseMode == UseInventory ? Use : _mouseMode;
		_inventoryOpen = true;
		_inventoryOwner = obj->index;
		saveOpenInventoryScriptContext();
		for (uint i = 0; i < 4; ++i)
			_savedClickRecord[i] = _clickRecord[i];
		GameViewAccess::openInventory(_engine, obj);
	}
	// Returning 1 alone would not end the script, because step() re-enters a stream that still has
	// opcodes. The seek exhausts it, and the mark then keeps loadNextScript() from going on to
	// further objects.
	if (_script)
		_script->seek(0, SEEK_END);
	_objectCursor = kAbandonedPass;
	_executingObjectId = kAbandonedPass;
	return 1;
}

// Scripts read the answer back as special value 0x28. When the object is refused, the answer of
// the previous check stays.
int ScriptExecutor::scriptCheckInventory() {
	uint16 operand = scriptReadValue16();
	uint16 location = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, false);
	if (obj)
		_invCheck = obj->sceneIndex == location;
	return 0;
}

int ScriptExecutor::scriptSetPaletteDarkness() {
	// Read as signed, so 0xFFFF is -1 and becomes 0, while 150 becomes 100.
	int16 pct = (int16)scriptReadValue16();
	if (pct < 0)
		pct = 0;
	if (pct > 100)
		pct = 100;
	_engine->_paletteDarkness = pct;
	_engine->applyPaletteDarkening();
	GameViewAccess::markPaletteDirty(_engine);
	return 0;
}

int ScriptExecutor::scriptSetHotspotOverride() {
	// Operands carry hotspot numbers with 2048 added: 2049 is hotspot 1, and 2048 gives 0, which
	// is refused. Smaller operands wrap to large values, as 5 does to 63493.
	uint16 hotspot = (uint16)(scriptReadValue16() - 2048);
	uint16 replacement = (uint16)(scriptReadValue16() - 2048);
	clearScriptError();
	const uint16 maxHotspots = _engine->maxHotspots();
	bool valid = hotspot >= 1 && hotspot <= maxHotspots;
	// Only the first generation limits the replacement, so the second may store 0 here.
	if (!isV2() && (replacement < 1 || replacement > maxHotspots))
		valid = false;
	if (!valid) {
		setScriptError(30);
		return 0;
	}
	Common::Array<uint16> &overrides = _engine->_hotspotOverrides;
	// The table grows on demand. 0xFFFF fills untouched slots and is also stored when a hotspot is
	// mapped to itself, which removes its redirection.
	if (overrides.size() <= hotspot)
		overrides.resize(hotspot + 1, 0xFFFF);
	overrides[hotspot] = replacement == hotspot ? 0xFFFF : replacement;
	return 0;
}

// Restarts the scene script within the same executeOpcodes() loop. The object cursor is kept, so a
// restart from object 7 is followed by object 8, not by object 1.
int ScriptExecutor::scriptResetToSceneScript() {
	_executingObjectId = 0;
	setCurrentSceneScriptAt(0);
	// Must match the new stream position, or the loop would report a resync.
	_expectedPos = 0;
	return 0;
}

int ScriptExecutor::scriptFadeToBlack() {
	uint16 speed = scriptReadValue16();
	if (speed != 0) {
		GameViewAccess::startFadeToBlack(_engine, speed);
		addScreenWork();
	}
	return 0;
}

int ScriptExecutor::scriptFadeFromBlack() {
	uint16 speed = scriptReadValue16();
	if (speed != 0) {
		GameViewAccess::startFading(_engine, speed);
		addScreenWork();
	}
	return 0;
}

// Moves everything the active actor carries to scene 0. A carried object has 1024 plus the actor's
// id as its scene, so actor 1 owns the objects in 1025.
int ScriptExecutor::scriptClearActorInventory() {
	const uint32 loc = 1024 + Scenes::instance().activeActorId;
	for (uint16 id = 1; id <= 512; ++id) {
		GameObject *obj = GameObjects::getObjectByIndex(id);
		if (obj && obj->sceneIndex == loc)
			obj->sceneIndex = 0;
	}
	// Done after the objects have moved, so the panel is rebuilt from the new locations and a held
	// item that just left the actor is dropped.
	if (GameViewAccess::hasInventorySource(_engine)) {
		GameViewAccess::refreshInventoryFromSource(_engine);
		GameObject *held = GameViewAccess::heldItem(_engine);
		if (held && held->sceneIndex != loc)
			GameViewAccess::dropHeldItem(_engine);
	}
	return 0;
}

int ScriptExecutor::scriptScreenShot() {
	// No picture is taken; the operands are stepped over so that the stream stays aligned.
	scriptSkipOpcodeRemainder(_currentOpcode);
	return 0;
}

int ScriptExecutor::scriptShowActionBar() {
	if (!GameViewAccess::find(_engine))
		return 0;
	if (_engine->hasNativeHudAssets() || GameViewAccess::hasPersistentActionBar(_engine)) {
		setBottomHudVisible(*_engine, true);
		GameViewAccess::updateCursor(_engine);
		GameViewAccess::redraw(_engine);
		addScreenWork();
	} else {
		GameViewAccess::openScriptActionBar(_engine, _engine->screenWidth() / 2, _engine->gameHeight() / 2, _mouseMode);
	}
	return 0;
}

int ScriptExecutor::scriptHideActionBar() {
	if (!GameViewAccess::find(_engine))
		return 0;
	if (_engine->hasNativeHudAssets() || GameViewAccess::hasPersistentActionBar(_engine)) {
		setBottomHudVisible(*_engine, false);
		GameViewAccess::redraw(_engine);
		addScreenWork();
	} else {
		int mode = _mouseMode;
		GameViewAccess::closeScriptActionBar(_engine, mode);
		_mouseMode = (MouseMode)mode;
	}
	return 0;
}

int ScriptExecutor::scriptSetCursorType() {
	uint16 mode = scriptReadValue16();
	// Modes outside the range from Talk to Walk are ignored without an error, so the test depends
	// on the order of the enumerators.
	if (mode < Talk || mode > Walk)
		return 0;
	setCursorMode(*_engine, (MouseMode)mode);
	GameViewAccess::updateCursor(_engine);
	return 0;
}

// Shared by the four mask opcodes; which must be 0 to 3, as it also indexes the warnings. A failed
// load is told once per script and opcode, and the script goes on.
int ScriptExecutor::loadMask(int which) {
	byte resource = readByte();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	static const char *const kWarnings[4] = {
		"loadDistanceMask: failed resource %u", "loadAreaMask: failed resource %u",
		"loadWalkMask: failed resource %u", "loadShadowMask: failed resource %u"
	};
	bool ok;
	// Every mask is a picture of the whole game area, decoded at its size or doubled to it.
	addScreenWork();
	switch (which) {
	case 0:
		// The depth map is loaded at the size of the game area, while the other three masks ask
		// for 320 by 200.
		ok = _engine->loadMaskFromResource(resource, _executingObjectId, _engine->_depthMap, _engine->screenWidth(),
		                                   _engine->gameHeight(), false);
		break;
	case 1:
		ok = _engine->loadMaskFromResource(resource, _executingObjectId, _engine->_hotspotMap, 320, 200, true);
		break;
	case 2:
		ok = _engine->loadMaskFromResource(resource, _executingObjectId, _engine->_pathfinding.walkMap, 320, 200, true);
		break;
	default:
		ok = _engine->loadMaskFromResource(resource, _executingObjectId, _engine->_shadowMask, 320, 200, true);
		break;
	}
	if (!ok)
		tellScriptFault(kFaultOpcode + _currentOpcode, kWarnings[which], resource);
	return 0;
}

int ScriptExecutor::scriptLoadDistanceMask() {
	return loadMask(0);
}

int ScriptExecutor::scriptLoadAreaMask() {
	return loadMask(1);
}

int ScriptExecutor::scriptLoadWalkMask() {
	return loadMask(2);
}

int ScriptExecutor::scriptLoadShadowMask() {
	return loadMask(3);
}

} // namespace Script
} // namespace Tovan
