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

// The host modules of the media libraries (outline fonts, the FM and General MIDI synthesizers,
// the codecs). The others (the tool windows' one) are not media: a headless run opens none.
static const char *const kMediaModules[] = { "freetype", "adplug", "fluidsynth", "avcodec", "mpg123", "flac" };

// The media modules each demo plays with, from what its data holds: the outline fonts of its
// text, the FM or General MIDI songs of its music, the codecs of its movies and tracks. A native
// run of the demo checks its entry (DemoRuns: the modules the run opens are these), so an entry
// neither misses one nor names one too many.
struct DemoModules {
	const char *demo;
	const char *modules; // separated by spaces
};

static const DemoModules kDemoModules[] = {
	{ "quorvaine", "" },
	{ "tovan", "adplug" },
	{ "tovan-v2", "adplug fluidsynth" },
	{ "tovan-planar", "adplug" },
	{ "selvarium", "freetype" },
	{ "selvarium-dialect2", "freetype" },
	{ "vosk", "" },
	{ "vosk-floppy", "adplug" },
	{ "zub", "" },
	{ "zub-mac", "" },
	{ "quon", "" },
	{ "quon-cdi", "avcodec" },
	{ "mirvex", "" },
	{ "mirvex-mac", "" },
	{ "drav", "" },
	{ "vemra", "fluidsynth" },
	{ "lomvar", "freetype" },
	{ "zandori", "" },
	{ "frellington", "fluidsynth" },
	{ "nibra", "fluidsynth" },
	{ "tormvale", "adplug" },
	{ "veltrink", "" },
};

// The media modules of the demo, or null when the table has no entry for it.
inline const char *demoModules(const std::string &demo) {
	for (const DemoModules &d : kDemoModules)
		if (demo == d.demo)
			return d.modules;
	return nullptr;
}

// The words of a list separated by spaces.
inline std::vector<std::string> words(const std::string &list) {
	std::vector<std::string> found;
	std::string word;
	for (size_t i = 0; i <= list.size(); i++) {
		if (i == list.size() || list[i] == ' ') {
			if (!word.empty())
				found.push_back(word);
			word.clear();
		} else {
			word += list[i];
		}
	}
	return found;
}

// The first module the demo plays with that this build leaves out, or "" (also for a demo
// without an entry, whose test fails on that).
inline std::string missingModuleOf(const std::string &demo) {
	for (const DemoModules &d : kDemoModules) {
		if (demo != d.demo)
			continue;
		for (const std::string &module : words(d.modules))
			if (!Common::isHostModuleAvailable(module.c_str()))
				return module;
	}
	return std::string();
}

// Skips the test, naming the module, when the demo plays with one this build leaves out; fails
// it when the demo has no entry in the table.
#define DEMO_REQUIRE_ITS_MODULES(demo)                                                              \
	do {                                                                                            \
		ASSERT_NE(nullptr, DemoRunSupport::demoModules(demo))                                       \
		    << "the demo " << (demo) << " has no entry of the media modules it plays with";          \
		const std::string missing_ = DemoRunSupport::missingModuleOf(demo);                        \
		if (!missing_.empty())                                                                      \
			GTEST_SKIP() << "the " << (demo) << " demo needs the host module '" << missing_        \
			             << "', which this build leaves out";                                       \
	} while (0)

// The media modules the dynamic loader's log of a run (LD_DEBUG=files, into files prefix.<pid>)
// shows opened, in the order of kMediaModules, separated by spaces.
inline std::string openedMediaModules(const Common::String &logPrefix) {
	std::string log;
	if (FILE *cat = popen(("cat " + logPrefix + ".* 2>/dev/null").c_str(), "r")) {
		char buffer[4096];
		size_t n;
		while ((n = fread(buffer, 1, sizeof(buffer), cat)) > 0)
			log.append(buffer, n);
		pclose(cat);
	}
	std::string opened;
	for (const char *module : kMediaModules)
		if (log.find(std::string("/libtavrino_") + module + ".so") != std::string::npos)
			opened += (opened.empty() ? "" : " ") + std::string(module);
	return opened;
}

// The pixels of two frames of one size that differ by more than threshold in a colour channel,
// in percent of the frame; 100 when the sizes differ.
inline int differingPercent(const Backends::RGBFrame &a, const Backends::RGBFrame &b, int threshold) {
	if (a.width != b.width || a.height != b.height || a.width == 0)
		return 100;
	uint32 differ = 0;
	for (int y = 0; y < a.height; y++) {
		for (int x = 0; x < a.width; x++) {
			const uint32 p = a.pixel(x, y), q = b.pixel(x, y);
			for (int shift = 0; shift < 24; shift += 8) {
				const int d = (int)((p >> shift) & 0xFF) - (int)((q >> shift) & 0xFF);
				if (d > threshold || d < -threshold) {
					differ++;
					break;
				}
			}
		}
	}
	return (int)(differ * 100 / (uint32)(a.width * a.height));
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
