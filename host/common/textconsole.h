#ifndef COMMON_TEXTCONSOLE_H
#define COMMON_TEXTCONSOLE_H

#include "common/str.h"
#include <stdexcept>

// Non-fatal message; processing goes on.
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

} // End of namespace Common

#endif
