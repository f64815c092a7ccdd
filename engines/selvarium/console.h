#ifndef SELVARIUM_CONSOLE_H
#define SELVARIUM_CONSOLE_H

#include "gui/debugger.h"

namespace Selvarium {

// The engine's debug console: moves the game to a panorama, a script or the next level, or
// silences it. Every declared script variable is shown in it as a console variable.
class Console : public GUI::Debugger {
public:
	Console();
	~Console() override;

private:
	bool cmdWarp(int argc, const char **argv);
	bool cmdScript(int argc, const char **argv);
	bool cmdStopAllSounds(int argc, const char **argv);
	bool cmdNextLevel(int argc, const char **argv);
};

} // End of namespace Selvarium

#endif
