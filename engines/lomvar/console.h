#ifndef LOMVAR_CONSOLE_H
#define LOMVAR_CONSOLE_H

// The debug console of the engine: the host's console with commands that show and change the
// game clock, the chapter, raw and secondary state words, the chosen value and the night flag,
// and that jump to a script sequence or show a game-over screen.

#include "common/str.h"
#include "gui/debugger.h"

namespace Lomvar {

class QEXEngine;

class Debugger : public GUI::Debugger {
public:
	explicit Debugger(QEXEngine *engine);
	~Debugger() override;

	// A number as the commands take it: decimal, or hexadecimal after "0x".
	static bool parseNumber(const Common::String &text, uint32 &value);
	// "11/dd hh:mm" with the day from the current state's chapter.
	Common::String formatGameClock(uint32 minutes) const;

	bool cmdTime(int argc, const char **argv);
	bool cmdAddTime(int argc, const char **argv);
	bool cmdSequence(int argc, const char **argv);
	bool cmdState(int argc, const char **argv);
	bool cmdFlag(int argc, const char **argv);
	bool cmdChoice(int argc, const char **argv);
	bool cmdGameOver(int argc, const char **argv);
	bool cmdClockChip(int argc, const char **argv);
	bool cmdNight(int argc, const char **argv);

private:
	void printCurrentClock();
	// Shows a state word, first setting it when a value is given; false when a word is refused.
	bool showStateWord(uint32 offset, int argc, const char **argv);

	QEXEngine *engine;
};

} // End of namespace Lomvar

#endif
