// Script opcodes of the full-screen delta animations: load, play, remove, load-and-play from
// the resource file and the speed check that plays at the full frame rate.

#include "common/textconsole.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

namespace Tovan {
namespace Script {

void ScriptExecutor::beginDeltaWait(bool speedWait) {
	// The start painted the first frame into the engine's background: let the view show it.
	if (View1 *view = dynamic_cast<View1 *>(GameViewAccess::find(_engine)))
		view->_background.copyFrom(_engine->_backgroundSurface);
	if (speedWait)
		_deltaSpeedWait = true;
	else
		_deltaWait = true;
	enterBlockingWaitCursor();
}

int ScriptExecutor::scriptLoadDeltaAnim() {
	const byte index = readByte();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	if (!_engine->loadDeltaAnimResource(index, _executingObjectId, false)) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "loadDeltaAnim: failed resource %u", (uint)index);
		setScriptError(1);
	}
	return 0;
}

int ScriptExecutor::scriptPlayDeltaAnim() {
	const uint16 first = scriptReadValue16();
	const uint16 last = scriptReadValue16();
	const uint16 speed = scriptReadValue16();
	scriptReadValue16();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	if (!_engine->startDeltaPlayback(first, last, speed, first < 2))
		return 0;
	beginDeltaWait(false);
	return 2;
}

int ScriptExecutor::scriptRemoveDeltaAnim() {
	scriptSkipOpcodeRemainder(_currentOpcode);
	_engine->clearDeltaAnim();
	_deltaWait = false;
	return 0;
}

int ScriptExecutor::scriptPlayDiskDelta() {
	const byte index = readByte();
	const uint16 first = scriptReadValue16();
	const uint16 last = scriptReadValue16();
	const uint16 speed = scriptReadValue16();
	scriptReadValue16();
	scriptReadValue16(); // the disk cache setting: everything is read from the resource file
	const uint16 setPalette = scriptReadValue16();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	if (!_engine->loadDeltaAnimResource(index, _executingObjectId, false) ||
	    !_engine->startDeltaPlayback(first, last, speed, setPalette != 0)) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "playDiskDelta: failed resource %u", (uint)index);
		return 0;
	}
	beginDeltaWait(true);
	return 2;
}

int ScriptExecutor::scriptCheckDeltaSpeed() {
	const byte index = readByte();
	const uint16 first = scriptReadValue16();
	const uint16 last = scriptReadValue16();
	const uint16 speed = scriptReadValue16();
	scriptReadValue16();
	scriptReadValue16(); // the disk cache setting
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	if (!_engine->loadDeltaAnimResource(index, _executingObjectId, true) ||
	    !_engine->startDeltaPlayback(first, last, speed, true)) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "checkDeltaSpeed: failed resource %u", (uint)index);
		return 0;
	}
	beginDeltaWait(true);
	return 2;
}

} // namespace Script
} // namespace Tovan
