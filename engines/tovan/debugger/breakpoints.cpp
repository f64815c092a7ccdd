/*
 * Decides before each instruction whether the interpreter must stop, using one breakpoint list and
 * two flags that outlive the engine. A breakpoint hit sets the paused flag, so the stop lasts
 * until that flag is cleared or a step is asked for.
 */
#include "tovan/debugger/breakpoints.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {

bool _scriptDebugPaused = false;
bool _scriptDebugStepRequested = false;

Common::Array<Breakpoint> &breakpointList() {
	static Common::Array<Breakpoint> list;
	return list;
}

int findBreakpoint(uint32 offset) {
	const Common::Array<Breakpoint> &list = breakpointList();
	for (uint i = 0; i < list.size(); ++i)
		if (list[i].offset == offset)
			return (int)i;
	return -1;
}

void toggleBreakpoint(uint32 offset) {
	const int i = findBreakpoint(offset);
	if (i < 0) {
		Breakpoint bp;
		bp.offset = offset;
		breakpointList().push_back(bp);
	} else {
		breakpointList().remove_at((uint)i);
	}
}

bool hasEnabledBreakpointAt(uint32 offset) {
	for (const Breakpoint &bp : breakpointList())
		if (bp.offset == offset && bp.enabled)
			return true;
	return false;
}

void resetScriptDebugger() {
	breakpointList().clear();
	_scriptDebugPaused = false;
	_scriptDebugStepRequested = false;
}

bool scriptDebuggerShouldPause() {
	// Tested before the paused flag: a step from a held script passes one instruction, even one
	// with a breakpoint on it, and the paused flag, still set, stops the next.
	if (_scriptDebugStepRequested) {
		_scriptDebugStepRequested = false;
		return false;
	}
	if (_scriptDebugPaused)
		return true;
	const Script::ScriptExecutor *se = g_engine ? g_engine->getScriptExecutor() : nullptr;
	const uint32 pos = se ? se->getScriptPosition() : 0;
	if (hasEnabledBreakpointAt(pos)) {
		_scriptDebugPaused = true;
		return true;
	}
	return false;
}

} // End of namespace Tovan
