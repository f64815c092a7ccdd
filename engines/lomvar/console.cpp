// The debug console's commands and the engine's side of them: moving the clock and jumping to a
// script sequence.

#include <errno.h>
#include <stdlib.h>

#include "common/textconsole.h"

#include "lomvar/console.h"
#include "lomvar/lomvar.h"

namespace Lomvar {

namespace {

// One tick of the game clock is one minute, so 1440 ticks make a day.
const uint32 kMinutesPerDay = 1440;

struct ConsoleCommand {
	const char *name;
	bool (Debugger::*handler)(int argc, const char **argv);
};

// The constructor walks this table once, so a new command needs a row here and a handler with the
// same signature, and no other registration.
const ConsoleCommand kConsoleCommands[] = {
	{ "time", &Debugger::cmdTime },
	{ "add_time", &Debugger::cmdAddTime },
	{ "seq", &Debugger::cmdSequence },
	{ "state", &Debugger::cmdState },
	{ "flag", &Debugger::cmdFlag },
	{ "choice", &Debugger::cmdChoice },
	{ "gameover", &Debugger::cmdGameOver },
	{ "clock_chip", &Debugger::cmdClockChip },
	{ "night", &Debugger::cmdNight },
};

} // End of anonymous namespace

// On false, value is left untouched, so callers must test the result before they read it. The base
// is fixed by the prefix and not left to strtoull: "0x1F" gives 31, and "010" is decimal 10, not
// octal 8.
bool QEXEngine::parseCheatNumber(const Common::String &text, uint32 &value) {
	if (text.empty())
		return false;
	const char *digits = text.c_str();
	int base = 10;
	if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
		digits += 2;
		base = 16;
	}
	// strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
	// make a good number look out of range.
	errno = 0;
	char *end = nullptr;
	const unsigned long long number = strtoull(digits, &end, base);
	// No digits read, characters left over ("12a") and a number beyond 64 bits are refused. One
	// that fits 64 bits but not 32 is cut: 4294967297 becomes 1, and "-1" becomes 4294967295.
	if (end == digits || *end != 0 || errno == ERANGE)
		return false;
	// strtoul gives the number modulo the width of its result (a sign negates it).
	value = (uint32)number;
	return true;
}

// Draws in the four listed screen modes only; elsewhere the new state is kept without touching the
// screen.
void QEXEngine::redrawCheatClock() {
	if (screenMode == kScreenModeMainScene || screenMode == kScreenModeMap || screenMode == kScreenModeSceneMovieReplay ||
	    screenMode == kScreenModeMapMovieReplay)
		drawClockAndChipIndicator(true);
}

// The sum wraps at 32 bits, which lets a negative argument move the clock back: "-30" parses as
// 4294967266, and a clock of 100 becomes 70.
void QEXEngine::addCheatTime(uint32 minutes) {
	stateDword(kStateClock) += minutes;
	notifyGameClockTicksChanged();
	redrawCheatClock();
}

// The id is checked before anything is stopped, so a refused one leaves the running screen and
// state as they were.
bool QEXEngine::jumpToCheatSequence(uint32 id) {
	if (!isScriptSequence(id)) {
		warning("QEXEngine::jumpToCheatSequence(): Invalid sequence id %u", id);
		return false;
	}
	stopActiveMovie();
	stopSceneIdleMovie();
	stopMapMoveMovie();
	restoreActiveCaptionBackingRect();
	freeSceneChoiceBacking();
	sceneChoiceActive = false;
	mapControlsActive = false;
	scriptFault = false;
	// These requests are cleared before the dispatcher runs, so none left by the old sequence is
	// still pending when the new one starts.
	stateDword(kStateMovieRequest) = 0;
	stateDword(kStateStillRequest) = 0;
	stateDword(kStateControlCode) = 0;
	stateDword(kStateSequence) = id;
	processGameStateDispatcher(true);
	return true;
}

Debugger::Debugger(QEXEngine *e) : engine(e) {
	for (const ConsoleCommand &command : kConsoleCommands)
		registerCmd(command.name, new Common::Functor2Mem<int, const char **, bool, Debugger>(this, command.handler));
}

Debugger::~Debugger() {
}

bool Debugger::parseNumber(const Common::String &text, uint32 &value) {
	return QEXEngine::parseCheatNumber(text, value);
}

// The date comes from the required-disc word, not from the minutes, so passing midnight changes
// only the time. With a word of 2, 1505 minutes give "11/12 01:05"; words above 4 stay at day 14.
Common::String Debugger::formatGameClock(uint32 minutes) const {
	const uint32 day = MIN<uint32>(engine->stateDword(kStateRequiredDisc), 4) + 10;
	const uint32 inDay = minutes % kMinutesPerDay;
	return Common::String::format("11/%02u %02u:%02u", day, inDay / 60, inDay % 60);
}

void Debugger::printCurrentClock() {
	const uint32 ticks = engine->stateDword(kStateClock);
	debugPrintf("Current: %s, ticks=%u / 0x%04x\n", formatGameClock(ticks).c_str(), ticks, ticks);
}

bool Debugger::cmdTime(int argc, const char **argv) {
	if (argc == 2) {
		uint32 ticks;
		if (!parseNumber(argv[1], ticks)) {
			debugPrintf("Invalid tick value: %s\n", argv[1]);
			return true;
		}
		engine->stateDword(kStateClock) = ticks;
		engine->notifyGameClockTicksChanged();
		engine->redrawCheatClock();
	} else if (argc > 2) {
		debugPrintf("Format: time [ticks]\n");
	}
	printCurrentClock();
	return true;
}

bool Debugger::cmdAddTime(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Format: add_time <minutes>\n");
		return true;
	}
	uint32 minutes;
	if (!parseNumber(argv[1], minutes)) {
		debugPrintf("Invalid minute value: %s\n", argv[1]);
		return true;
	}
	engine->addCheatTime(minutes);
	printCurrentClock();
	return true;
}

// Returning false closes the console so that the game can run on. That also happens when the id is
// refused, and then only the logged warning tells of it.
bool Debugger::cmdSequence(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Format: seq <sequence-id>\n");
		return true;
	}
	uint32 id;
	if (!parseNumber(argv[1], id)) {
		debugPrintf("Invalid sequence id: %s\n", argv[1]);
		return true;
	}
	engine->jumpToCheatSequence(id);
	return false;
}

// Only stores the optional argv[2]; the caller reads the word back and prints it. On false the
// message is already out and nothing was written.
bool Debugger::showStateWord(uint32 offset, int argc, const char **argv) {
	if (argc == 3) {
		uint32 value;
		if (!parseNumber(argv[2], value)) {
			debugPrintf("Invalid value: %s\n", argv[2]);
			return false;
		}
		engine->stateDword(offset) = value;
	}
	return true;
}

bool Debugger::cmdState(int argc, const char **argv) {
	if (argc != 2 && argc != 3) {
		debugPrintf("Format: state <byte-offset> [value]\n");
		return true;
	}
	uint32 offset;
	if (!parseNumber(argv[1], offset)) {
		debugPrintf("Invalid state offset: %s\n", argv[1]);
		return true;
	}
	if (!showStateWord(offset, argc, argv))
		return true;
	const uint32 word = engine->stateDword(offset);
	debugPrintf("state[0x%04x] = %u / 0x%08x\n", offset, word, word);
	return true;
}

bool Debugger::cmdFlag(int argc, const char **argv) {
	if (argc != 2 && argc != 3) {
		debugPrintf("Format: flag <secondary-word-index> [value]\n");
		return true;
	}
	uint32 index;
	if (!parseNumber(argv[1], index)) {
		debugPrintf("Invalid flag index: %s\n", argv[1]);
		return true;
	}
	// Secondary words start 38 words into the state, and stateDword() takes bytes: index 2 is (2 +
	// 38) * 4 = 160, the same word as "state 160".
	const uint32 offset = (index + 38) * 4;
	if (!showStateWord(offset, argc, argv))
		return true;
	const uint32 word = engine->stateDword(offset);
	debugPrintf("secondary[%u] state[0x%04x] = %u / 0x%08x\n", index, offset, word, word);
	return true;
}

bool Debugger::cmdChoice(int argc, const char **argv) {
	if (argc != 1 && argc != 2) {
		debugPrintf("Format: choice [value]\n");
		return true;
	}
	if (argc == 2) {
		uint32 value;
		if (!parseNumber(argv[1], value)) {
			debugPrintf("Invalid choice value: %s\n", argv[1]);
			return true;
		}
		engine->stateDword(kStateSelectedChoice) = value;
	}
	const uint32 word = engine->stateDword(kStateSelectedChoice);
	debugPrintf("selectedSceneChoiceValue = %u / 0x%02x\n", word, word);
	return true;
}

bool Debugger::cmdGameOver(int argc, const char **argv) {
	if (argc != 2) {
		debugPrintf("Format: gameover <1..9>\n");
		return true;
	}
	uint32 index;
	if (!parseNumber(argv[1], index) || index == 0 || index > 9) {
		debugPrintf("Invalid game-over message index: %s\n", argv[1]);
		return true;
	}
	// dispatchGameOverScreen() takes no argument, so the index goes in through the selected-choice
	// word, and the value that was there is lost.
	engine->stateDword(kStateSelectedChoice) = index;
	if (!engine->dispatchGameOverScreen())
		debugPrintf("Could not display game-over screen %u\n", index);
	return false;
}

// This word is also the required disc counted from 0, and it sets the day in formatGameClock().
// Changing it here redraws the indicator but does not switch the disc;
// checkCurrentMediaPathReady() acts on it.
bool Debugger::cmdClockChip(int argc, const char **argv) {
	if (argc != 1 && argc != 2) {
		debugPrintf("Format: clock_chip [0..4]\n");
		return true;
	}
	if (argc == 2) {
		uint32 index;
		if (!parseNumber(argv[1], index) || index > 4) {
			debugPrintf("Invalid clock/chip index: %s\n", argv[1]);
			return true;
		}
		engine->stateDword(kStateRequiredDisc) = index;
		engine->redrawCheatClock();
	}
	debugPrintf("clock/chip state index = %u (state[0x%04x])\n", engine->stateDword(kStateRequiredDisc),
	            (uint32)kStateRequiredDisc);
	return true;
}

// Any nonzero number is stored as 1. Nothing is redrawn here.
bool Debugger::cmdNight(int argc, const char **argv) {
	if (argc != 1 && argc != 2) {
		debugPrintf("Format: night [0|1]\n");
		return true;
	}
	if (argc == 2) {
		uint32 value;
		if (!parseNumber(argv[1], value)) {
			debugPrintf("Invalid night flag: %s\n", argv[1]);
			return true;
		}
		engine->stateDword(kStateNightFlag) = value != 0 ? 1 : 0;
	}
	debugPrintf("mainSceneNightFlag = %u\n", engine->stateDword(kStateNightFlag));
	return true;
}

} // End of namespace Lomvar
