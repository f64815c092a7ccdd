#include "common/textconsole.h"

#include <atomic>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/stream.h"

namespace Common {

static std::atomic<OutputHook> s_warningHook(nullptr);
static std::atomic<bool> s_quietWarnings(false);

void setWarningHook(OutputHook hook) {
	s_warningHook = hook;
}

void setQuietWarnings(bool quiet) {
	s_quietWarnings = quiet;
}

namespace {

thread_local WarningRecorder *t_recorder = nullptr;

// The last warning printed and how many times it came again since.
std::mutex s_printMutex;
String s_lastPrinted;
uint32 s_repeats = 0;
bool s_flushRegistered = false;

// The warnings printed before the last (the oldest first), each with how many times it came
// again since, not printed: two faults told in turn on every frame (two missing files, a sound
// and a picture) are told once each, as one told alone is.
struct EarlierWarning {
	String message;
	uint32 repeats;
};
const uint kEarlierWarnings = 64;
std::vector<EarlierWarning> s_earlier;

// Per file warned of by fileWarning, how many later warnings about it were held back.
std::map<std::string, uint32> s_fileWarnings;

void registerFlushLocked() {
	if (!s_flushRegistered) {
		s_flushRegistered = true;
		atexit(flushRepeatedWarnings);
	}
}

void printRepeatsLocked() {
	if (s_repeats == 0)
		return;
	if (s_repeats == 1)
		fprintf(stderr, "Warning: the last message was repeated once\n");
	else
		fprintf(stderr, "Warning: the last message was repeated %u times\n", s_repeats);
	s_repeats = 0;
}

void printEarlierRepeats(const EarlierWarning &w) {
	if (w.repeats == 1)
		fprintf(stderr, "Warning: the message \"%s\" was repeated once more\n", w.message.c_str());
	else if (w.repeats > 1)
		fprintf(stderr, "Warning: the message \"%s\" was repeated %u more times\n", w.message.c_str(), w.repeats);
}

void printWarning(const String &msg) {
	std::lock_guard<std::mutex> lock(s_printMutex);
	if (!s_lastPrinted.empty() && msg == s_lastPrinted) {
		s_repeats++;
		registerFlushLocked();
		return;
	}
	for (EarlierWarning &w : s_earlier) {
		if (w.message == msg) {
			w.repeats++;
			registerFlushLocked();
			return;
		}
	}
	printRepeatsLocked();
	if (!s_lastPrinted.empty()) {
		if (s_earlier.size() == kEarlierWarnings) {
			// The oldest makes room; its count is told now, and it is told again when it comes.
			printEarlierRepeats(s_earlier.front());
			s_earlier.erase(s_earlier.begin());
		}
		s_earlier.push_back({s_lastPrinted, 0});
	}
	s_lastPrinted = msg;
	fprintf(stderr, "Warning: %s\n", msg.c_str());
	fflush(stderr);
}

} // End of anonymous namespace

void flushRepeatedWarnings() {
	std::lock_guard<std::mutex> lock(s_printMutex);
	printRepeatsLocked();
	for (const EarlierWarning &w : s_earlier)
		printEarlierRepeats(w);
	s_earlier.clear();
	s_lastPrinted.clear();
	if (!s_quietWarnings) {
		for (auto &f : s_fileWarnings) {
			if (f.second == 1)
				fprintf(stderr, "Warning: %s: one more warning about this file was not shown\n", f.first.c_str());
			else if (f.second > 1)
				fprintf(stderr, "Warning: %s: %u more warnings about this file were not shown\n", f.first.c_str(), f.second);
		}
	}
	for (auto &f : s_fileWarnings)
		f.second = 0;
	fflush(stderr);
}

void forgetFileWarnings() {
	std::lock_guard<std::mutex> lock(s_printMutex);
	s_fileWarnings.clear();
}

namespace {

void tellFileWarning(const String &name, const char *s, va_list va) {
	String msg = String::vformat(s, va);
	if (name.empty()) {
		warning("%s", msg.c_str());
		return;
	}
	msg = name + ": " + msg;
	if (WarningRecorder *recorder = t_recorder)
		recorder->record(msg);
	const char *colon = strstr(name.c_str(), ": ");
	const std::string file = colon ? std::string(name.c_str(), colon - name.c_str()) : std::string(name.c_str());
	{
		std::lock_guard<std::mutex> lock(s_printMutex);
		auto it = s_fileWarnings.find(file);
		if (it != s_fileWarnings.end()) {
			it->second++;
			registerFlushLocked();
			return;
		}
		s_fileWarnings[file] = 0;
	}
	if (!s_quietWarnings)
		printWarning(msg);
	if (OutputHook hook = s_warningHook)
		hook("warning", msg.c_str());
}

} // End of anonymous namespace

void fileWarning(const String &name, const char *s, ...) {
	va_list va;
	va_start(va, s);
	tellFileWarning(name, s, va);
	va_end(va);
}

void fileWarning(const Stream &stream, const char *s, ...) {
	va_list va;
	va_start(va, s);
	tellFileWarning(stream.getStreamName(), s, va);
	va_end(va);
}

WarningRecorder::WarningRecorder() : _outer(t_recorder) {
	t_recorder = this;
}

WarningRecorder::~WarningRecorder() {
	t_recorder = _outer;
}

Error WarningRecorder::explain(const Error &error) const {
	if (error.getCode() == kNoError || !error.getExtra().empty() || _last.empty())
		return error;
	return Error(error.getCode(), _last);
}

} // End of namespace Common

void warning(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);

	if (Common::WarningRecorder *recorder = Common::t_recorder)
		recorder->record(msg);
	if (!Common::s_quietWarnings)
		Common::printWarning(msg);
	if (Common::OutputHook hook = Common::s_warningHook)
		hook("warning", msg.c_str());
}

void error(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);

	Common::flushRepeatedWarnings();
	fprintf(stderr, "Error: %s\n", msg.c_str());
	fflush(stderr);
	if (Common::OutputHook hook = Common::s_warningHook)
		hook("error", msg.c_str());
	throw Common::FatalError(msg);
}
