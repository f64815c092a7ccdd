#include "common/textconsole.h"

#include <atomic>
#include <cstdio>

namespace Common {

static std::atomic<OutputHook> s_warningHook(nullptr);
static std::atomic<bool> s_quietWarnings(false);

void setWarningHook(OutputHook hook) {
	s_warningHook = hook;
}

void setQuietWarnings(bool quiet) {
	s_quietWarnings = quiet;
}

} // End of namespace Common

void warning(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);

	if (!Common::s_quietWarnings) {
		fprintf(stderr, "Warning: %s\n", msg.c_str());
		fflush(stderr);
	}
	if (Common::OutputHook hook = Common::s_warningHook)
		hook("warning", msg.c_str());
}

void error(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);

	fprintf(stderr, "Error: %s\n", msg.c_str());
	fflush(stderr);
	if (Common::OutputHook hook = Common::s_warningHook)
		hook("error", msg.c_str());
	throw Common::FatalError(msg);
}
