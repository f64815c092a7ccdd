#ifndef COMMON_TEXTCONSOLE_H
#define COMMON_TEXTCONSOLE_H

#include "common/error.h"
#include "common/str.h"
#include <stdexcept>

// Non-fatal message; processing goes on. A message printed again right after itself is not
// printed again: the next different message (or flushRepeatedWarnings, called at exit) first
// reports how many times it was repeated. Nor is one of the 64 different messages printed
// before it: how many more times each came is told at exit, or when 64 newer ones have pushed it
// out. The warning hook still sees every call.
void warning(const char *s, ...) GCC_PRINTF(1, 2);

// Fatal error. It does not return: it throws Common::FatalError, which the tavrino program catches
// around the engine's run (it reports the message and exits non-zero) and tests can expect.
NORETURN_PRE void error(const char *s, ...) GCC_PRINTF(1, 2) NORETURN_POST;

namespace Common {

class FatalError : public std::runtime_error {
public:
	explicit FatalError(const String &msg) : std::runtime_error(msg.c_str()) {}
};

// Where warnings and errors go besides stderr (tests capture them). Null restores the default.
typedef void (*OutputHook)(const char *kind, const char *message);
void setWarningHook(OutputHook hook);
// When set, warnings are not printed to stderr (the hook still sees them).
void setQuietWarnings(bool quiet);
// Prints the count of a repeated warning still held back, if any, and of the warnings about a
// file that fileWarning held back.
void flushRepeatedWarnings();

class Stream;
// A warning about the bytes of one file, told as "NAME: message". Only the first warning about a
// file is told, the file being NAME up to its first ": " (so the members of an archive count as
// the archive): a damaged file is told once, not once per use. The rest are counted, and their
// count is told once at exit; the warning hook sees only the warnings told. Without a name it is
// a plain warning.
void fileWarning(const String &name, const char *s, ...) GCC_PRINTF(2, 3);
void fileWarning(const Stream &stream, const char *s, ...) GCC_PRINTF(2, 3);
// Forgets which files were warned of (a new game started in the same process).
void forgetFileWarnings();

// Remembers the last warning given on this thread while it lives, so that a step which warned
// and then failed can hand that text on in its error. Recorders nest; each sees the warnings
// given while it is the innermost.
class WarningRecorder {
public:
	WarningRecorder();
	~WarningRecorder();
	WarningRecorder(const WarningRecorder &) = delete;
	WarningRecorder &operator=(const WarningRecorder &) = delete;

	// The last warning's text (empty when none was given).
	const String &last() const { return _last; }
	// error, given the last warning as its detail when it failed without one of its own.
	Error explain(const Error &error) const;
	void record(const String &message) { _last = message; }

private:
	WarningRecorder *_outer;
	String _last;
};

} // End of namespace Common

#endif
