// The host's main menu opened at a moment of a demo game and left open a while, then closed with
// Escape: the game goes on as it was. The run shows the same frames as the demo's own run, one
// for one, those after the menu as much later as it was open, and the player's input that came
// after it comes that much later too. A demo skips, naming it, where the build leaves out a host
// module it plays with (demo_run_support.h).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo_run_support.h"

namespace {

using DemoRunSupport::binary;
using DemoRunSupport::linesWith;
using DemoRunSupport::run;

const long kMenuOpenMillis = 5000;

// A frame of a run's frame log: the clock when it was presented and its checksum.
struct Frame {
	long at;
	std::string sum;
};

std::vector<Frame> frameLog(const Common::String &path) {
	std::vector<Frame> frames;
	if (FILE *f = fopen(path.c_str(), "r")) {
		long number, at;
		char sum[64];
		while (fscanf(f, "%ld %ld %63s", &number, &at, sum) == 3)
			frames.push_back({ at, sum });
		fclose(f);
	}
	return frames;
}

// The demo's script with the menu opened at `at` and left open, every later line that much later.
std::string withMenuLeftOpen(const Common::String &script, long at) {
	std::string out, line;
	const std::string text(script.c_str());
	bool opened = false;
	for (size_t i = 0; i <= text.size(); i++) {
		if (i < text.size() && text[i] != '\n') {
			line += text[i];
			continue;
		}
		const size_t start = line.find_first_not_of(" \t\r");
		if (start != std::string::npos && line[start] != '#') {
			const size_t end = line.find_first_of(" \t", start);
			const std::string word = line.substr(start, end - start);
			long when = -1;
			if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
				when = std::stol(word);
			if (when > at && !opened) {
				const std::string t = std::to_string(at);
				out += t + " key ctrl+286\n" + t + " dialog wait " + std::to_string(kMenuOpenMillis) + "\n" + t +
				       " dialog key 27\n";
				opened = true;
			}
			if (when > at)
				out += std::to_string(when + kMenuOpenMillis) + line.substr(end) + "\n";
			else
				out += line.substr(start) + "\n";
		}
		line.clear();
	}
	return out;
}

TEST(DemoMenuLeftOpen, TheGameGoesOnAsItWas) {
	const struct {
		const char *demo;
		long at;
		const char *what;
	} cases[] = {
		{ "tovan", 1000, "the hero walks" },
		{ "tovan", 6000, "the talk shows its choices" },
		{ "quon-cdi", 19500, "the arrow keys moved the pointer" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.demo) + " at " + std::to_string(c.at) + ": " + c.what);
		const std::string missing = DemoRunSupport::missingModuleOf(c.demo);
		if (!missing.empty()) {
			printf("skipped: the %s demo needs the host module '%s'\n", c.demo, missing.c_str());
			continue;
		}
		Testing::TestHost host;
		const Common::String root = host.rootDir(), game = host.gameDir(), events = root + "/demo.events",
		                     config = root + "/demo.ini", out = root + "/out.txt";
		ASSERT_EQ(0, run(binary("tavrino-make-demo") + " " + c.demo + " " + game + " " + events + " " + config, out))
		    << Testing::readTextFile(out).c_str();
		const std::string menu = withMenuLeftOpen(Testing::readTextFile(events), c.at);
		const Common::String menuEvents = root + "/menu.events";
		ASSERT_TRUE(Testing::writeFile(menuEvents, (const void *)menu.c_str(), (uint32)menu.size()));
		const Common::String common = Testing::userFoldersIn(root) + binary("tavrino") + " --plugin-dir " +
		                              Testing::pluginDir() + " --path " + game + " --config " + config + " --headless";
		ASSERT_EQ(0, run(common + " --events " + events + " --frame-log " + root + "/demo.log --savepath " + root +
		                     "/saves-demo",
		                 out))
		    << Testing::readTextFile(out).c_str();
		ASSERT_EQ(0, run(common + " --events " + menuEvents + " --frame-log " + root + "/menu.log --savepath " +
		                     root + "/saves-menu",
		                 out))
		    << Testing::readTextFile(out).c_str();
		const Common::String told = Testing::readTextFile(out);
		EXPECT_TRUE((linesWith(told, "Warning") + linesWith(told, "Error")).empty()) << told.c_str();

		const std::vector<Frame> demo = frameLog(root + "/demo.log"), left = frameLog(root + "/menu.log");
		ASSERT_FALSE(demo.empty());
		ASSERT_EQ(demo.size(), left.size());
		// Each frame the same picture, presented as much later as the menu was open once it was.
		size_t differ = 0, late = 0, firstDiffer = 0, firstLate = 0;
		for (size_t i = 0; i < demo.size(); i++) {
			if (demo[i].sum != left[i].sum && differ++ == 0)
				firstDiffer = i;
			// A frame due at the very moment the menu opened may come before it or after it.
			auto near = [&](long expected) { return left[i].at >= expected - 30 && left[i].at <= expected + 30; };
			const bool onTime = demo[i].at > c.at   ? near(demo[i].at + kMenuOpenMillis)
			                    : demo[i].at == c.at ? near(demo[i].at) || near(demo[i].at + kMenuOpenMillis)
			                                         : near(demo[i].at);
			if (!onTime && late++ == 0)
				firstLate = i;
		}
		EXPECT_EQ(0u, differ) << "the first differing frame is frame " << firstDiffer + 1 << " (at "
		                      << demo[firstDiffer].at << " ms of the demo's run)";
		EXPECT_EQ(0u, late) << "frame " << firstLate + 1 << " came at " << left[firstLate].at << " ms, the demo's at "
		                    << demo[firstLate].at << " ms";
	}
}

} // End of anonymous namespace
