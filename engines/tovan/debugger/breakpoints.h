#ifndef TOVAN_DEBUGGER_BREAKPOINTS_H
#define TOVAN_DEBUGGER_BREAKPOINTS_H

// Breakpoints and stepping. A breakpoint is a byte offset into whatever script the interpreter
// runs (the scene's or an object's); the interpreter asks scriptDebuggerShouldPause before every
// instruction and filler byte and, on true, holds itself there until the flags let it go.
// Everything runs on the frame-loop thread; no lock is taken.

#include "common/array.h"
#include "common/types.h"

namespace Tovan {

struct Breakpoint {
	uint32 offset = 0;
	bool enabled = true;
};

// The list, in the order the breakpoints were set; the debugger windows edit it directly.
Common::Array<Breakpoint> &breakpointList();
// The index of the first breakpoint at offset, enabled or not; -1 when there is none.
int findBreakpoint(uint32 offset);
// Adds an enabled breakpoint at offset, or removes the one there.
void toggleBreakpoint(uint32 offset);
bool hasEnabledBreakpointAt(uint32 offset);

// While set the interpreter stays held before its next instruction (Pause, a breakpoint hit).
extern bool _scriptDebugPaused;
// Lets exactly one instruction run (Step); the next question consumes it.
extern bool _scriptDebugStepRequested;

// Asked by the interpreter before each instruction: true when it must stop there.
bool scriptDebuggerShouldPause();

// No breakpoint, not paused and no step asked for, as at start. The flags live in the module,
// past the engine: the engine calls this as it ends, so that the next game does not start
// held at the last one's breakpoints.
void resetScriptDebugger();

} // End of namespace Tovan

#endif
