// What the tests that play the demo games with the programs of this build share: the programs'
// command lines, running one with its output into a file, and picking lines out of that output.

#ifndef TOOLS_MAKE_DEMO_TESTS_DEMO_RUN_SUPPORT_H
#define TOOLS_MAKE_DEMO_TESTS_DEMO_RUN_SUPPORT_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/host-module.h"
#include "common/str.h"
#include "testing/testing.h"

namespace DemoRunSupport {

inline Common::String binary(const char *name) {
	return Testing::programCommand(Common::String(TAVRINO_BIN_DIR) + "/" + name);
}

// Runs a shell command with its output (both streams) into the file out; its exit status, or
// -1 when it did not exit.
inline int run(const Common::String &command, const Common::String &out) {
	const int raw = system((command + " >" + out + " 2>&1").c_str());
	return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The lines of text that hold pattern.
inline Common::String linesWith(const Common::String &text, const char *pattern) {
	Common::String found, line;
	for (uint32 i = 0; i <= text.size(); i++) {
		if (i == text.size() || text[i] == '\n') {
			if (line.contains(pattern))
				found += line + "\n";
			line.clear();
		} else {
			line += text[i];
		}
	}
	return found;
}

// The demo games tavrino-make-demo lists, in its order.
inline std::vector<std::string> listDemos() {
	std::vector<std::string> demos;
	if (FILE *list = popen((binary("tavrino-make-demo") + " --list").c_str(), "r")) {
		char line[256];
		while (fgets(line, sizeof(line), list)) {
			std::string name(line);
			while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
				name.pop_back();
			if (!name.empty())
				demos.push_back(name);
		}
		pclose(list);
	}
	return demos;
}

// The demos play with the host's media libraries (outline fonts, the FM and General MIDI
// synthesizers, the codecs): the first of their modules this build leaves out, or null.
inline const char *missingMediaModule() {
	static const char *const kMediaModules[] = { "freetype", "adplug", "fluidsynth", "avcodec", "mpg123", "flac" };
	for (const char *module : kMediaModules)
		if (!Common::isHostModuleAvailable(module))
			return module;
	return nullptr;
}

// Where this build leaves out one of the media modules, suite's one test NeedTheMediaModules,
// which skips naming it; true then, and the demos are not registered.
class NeedsTheMediaModule : public testing::Test {
public:
	explicit NeedsTheMediaModule(const char *module) : _module(module) {}
	void TestBody() override { TAVRINO_REQUIRE_HOST_MODULE(_module); }

private:
	const char *_module;
};

inline bool registerMissingMediaModule(const char *suite) {
	const char *module = missingMediaModule();
	if (module)
		testing::RegisterTest(suite, "NeedTheMediaModules", nullptr, nullptr, __FILE__, __LINE__,
		                      [module]() -> testing::Test * { return new NeedsTheMediaModule(module); });
	return module != nullptr;
}

// A demo's name as a test's name: '-' written '_'.
inline std::string testName(std::string demo) {
	for (char &c : demo)
		if (c == '-')
			c = '_';
	return demo;
}

} // End of namespace DemoRunSupport

#endif
