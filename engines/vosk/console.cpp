/*
 * Registers the debugger commands and implements the engine methods behind them. A command that
 * takes an argument prints its usage when the count is wrong, converts the text with atoi and acts
 * through g_engine only after the value has passed its checks. For rooms and actions, a debugCan
 * method is asked first, because a code the engine cannot play could end it. Handlers return true
 * to keep the console open and false to close it, so that the game can go on with the new room or
 * action.
 */
#include "vosk/console.h"

#include "vosk/vosk.h"

#include <stdlib.h>

namespace Vosk {

namespace {

// Used here only for the figures in the messages; the speed itself comes from the factor kept in
// the engine.
const int kTickMillis = 27;
const int kFastModeFactor = 4;
const int kMaxFastModeFactor = 16;

} // End of anonymous namespace

Console::Console() {
	registerCmd("test", WRAP_METHOD(Console, Cmd_test));
	registerCmd("fast_mode", WRAP_METHOD(Console, Cmd_fastMode));
	registerCmd("room", WRAP_METHOD(Console, Cmd_changePart));
	registerCmd("give", WRAP_METHOD(Console, Cmd_addObjectToInventory));
	registerCmd("action", WRAP_METHOD(Console, Cmd_executeAction));
}

Console::~Console() {
}

bool Console::Cmd_test(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	debugPrintf("Test\n");
	return true;
}

bool Console::Cmd_fastMode(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Usage: %s <factor>\n", argv[0]);
		debugPrintf("  1 = original speed (%d ms per tick), higher is faster; Ctrl+F toggles 1/%d\n", kTickMillis,
		            kFastModeFactor);
		debugPrintf("  Current factor: %d\n", g_engine->debugGetFastMode());
		return true;
	}
	// Text that is not a number becomes 0 and is refused by the lower limit.
	const int factor = atoi(argv[1]);
	if (factor < 1 || factor > kMaxFastModeFactor) {
		debugPrintf("Invalid factor '%s' (valid range 1-%d)\n", argv[1], kMaxFastModeFactor);
		return true;
	}
	g_engine->debugSetFastMode(factor);
	// The division drops the fraction, so factor 4 is reported as 6 ms; the highest factor, 16,
	// still gives 1.
	debugPrintf("Speed factor %d (%d ms per tick)\n", factor, kTickMillis / factor);
	return true;
}

bool Console::Cmd_changePart(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Usage: %s <state code>\n", argv[0]);
		return true;
	}
	const int code = atoi(argv[1]);
	if (code < 1 || code > 999) {
		debugPrintf("Invalid state code '%s'\n", argv[1]);
		return true;
	}
	// A code that no part plays would stop the dispatcher with a fatal error.
	if (!g_engine->debugCanChangePart(code)) {
		debugPrintf("No part plays state code %d\n", code);
		return true;
	}
	g_engine->debugChangePart(code);
	debugPrintf("Changing to part state %d\n", code);
	return false;
}

bool Console::Cmd_addObjectToInventory(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Usage: %s <object ID>\n", argv[0]);
		return true;
	}
	const int object = atoi(argv[1]);
	// The engine method makes the checks itself, so one message has to cover a wrong number, an
	// object already held and a full inventory.
	if (g_engine->debugAddObjectToInventory(object))
		debugPrintf("Added object %d to the inventory\n", object);
	else
		debugPrintf("Cannot add object %d (valid IDs are 1-36, and it must not already be held)\n", object);
	return true;
}

bool Console::Cmd_executeAction(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Usage: %s <action code>\n", argv[0]);
		return true;
	}
	const int code = atoi(argv[1]);
	if (code < 0 || code >= kActionCodeCount) {
		debugPrintf("Invalid action code '%s' (valid range 0-%d)\n", argv[1], kActionCodeCount - 1);
		return true;
	}
	// A part action code that the running part does not list would end the engine.
	if (!g_engine->debugCanExecuteAction(code)) {
		debugPrintf("The current part does not handle action code %d\n", code);
		return true;
	}
	g_engine->debugExecuteAction(code);
	debugPrintf("Executed action %d\n", code);
	return false;
}

// --- The engine's side ---

void VoskEngine::debugSetFastMode(int factor) {
	_fastMode = factor;
}

int VoskEngine::debugGetFastMode() const {
	return _fastMode;
}

// Code 255 is accepted without a route. The cast loses nothing for the codes 1 to 999 that the
// command lets through.
bool VoskEngine::debugCanChangePart(int code) const {
	return code == 255 || findPartRoute((int16)code) != nullptr;
}

// Only stores the code; the change takes effect when the engine next reads _currentPart.
void VoskEngine::debugChangePart(int code) {
	_currentPart = (int16)code;
}

bool VoskEngine::debugAddObjectToInventory(int object) {
	// The range test must come first because it guards the index 35 + object. Object 16, for
	// example, uses entry 51, as in partMainAction61(). Entry 73 is checked against the capacity.
	if (object < 1 || object > kInventoryImagesCount || _inventoryInfo[35 + object] != 0 ||
	    _inventoryInfo[73] >= kInventoryImagesCount)
		return false;
	addObjectToInventory(object, 35 + object);
	return true;
}

bool VoskEngine::debugCanExecuteAction(int code) const {
	// Only a code above 100, in a part with slot 1 filled, needs the check below.
	if (code <= 100 || !_executeActionSlots[1])
		return true;
	// These parts warn about an action code they do not list and go on.
	return partWarnsOnUnhandledAction(getPart()) || partHandlesAction(code);
}

void VoskEngine::debugExecuteAction(int code) {
	executeAction(code);
}

} // End of namespace Vosk
