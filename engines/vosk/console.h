#ifndef VOSK_CONSOLE_H
#define VOSK_CONSOLE_H

#include "gui/debugger.h"

namespace Vosk {

// The debug console: a speed factor, a jump to a room code, an object for the inventory and
// any action code. The commands act on the running engine (g_engine).
class Console : public GUI::Debugger {
public:
	Console();
	~Console() override;

	bool Cmd_test(int argc, const char **argv);
	bool Cmd_fastMode(int argc, const char **argv);
	bool Cmd_changePart(int argc, const char **argv);
	bool Cmd_addObjectToInventory(int argc, const char **argv);
	bool Cmd_executeAction(int argc, const char **argv);
};

} // End of namespace Vosk

#endif
