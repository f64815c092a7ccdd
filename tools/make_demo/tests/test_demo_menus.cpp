// The host's main menu in every demo game, worked headless as a player works it in a window: the
// demo plays its own events up to a moment where the game can be saved, Ctrl+F5 opens the menu,
// "Save" opens the chooser, a name is typed and Return saves into the first free slot; the demo
// plays on with its own events (the game moves on), then Ctrl+F5, "Load", End (the last save
// listed, the one just made) and Return in the chooser load it back. The run must end as the demo does (exit 0, no
// warning, no error, no sanitizer report), the save must be there under its name, and the frame
// a little after the load must show what the game showed when it was saved. Each demo is a test
// of its own ("DemoMenus.<name>", a '-' in the name written '_'); a demo without a case here fails
// its test, so that a new demo gets one. A demo skips, naming it, where the build leaves out a
// host module it plays with (demo_run_support.h).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo_run_support.h"

namespace {

using DemoRunSupport::binary;
using DemoRunSupport::linesWith;
using DemoRunSupport::run;

// Where each demo is saved and loaded through the menu. Times are in milliseconds of game time
// (or "f<N>", frames presented, for a demo whose events are counted in frames). A game that
// cannot be saved from the menu at all says why when "Save" is pressed: its case gives that
// reason, and the run must show it, write no save and go on to its end.
struct MenuCase {
	const char *demo;
	const char *saveAt;   // a moment of play where the game can be saved
	const char *loadAt;   // later, after the demo's own input moved the game on
	const char *refusal;  // the reason the menu tells, for a game that cannot be saved from it
	bool namesItsSaves;   // the game names its saves itself, not by the name typed
	bool loadsAtStart;    // the game starts from the saved game the launcher names
};

const MenuCase kCases[] = {
	{ "quorvaine", "4500", "12000", nullptr, false, true },
	{ "tovan", "3300", "5000", nullptr, false, true },
	{ "tovan-v2", "6000", "9000", "Games of this edition cannot be saved or loaded", false, true },
	{ "tovan-planar", "5000", "7000", nullptr, false, true },
	{ "selvarium", "3000", "6000", "This game saves from its own save screen.", false, true },
	{ "selvarium-dialect2", "3000", "6000", "This game saves from its own save screen.", false, true },
	{ "vosk", "12000", "20000", nullptr, false, true },
	{ "vosk-floppy", "20000", "30000", nullptr, false, true },
	{ "zub", "10000", "15000", "This game keeps no saved games", false, false },
	{ "zub-mac", "10000", "15000", "This game keeps no saved games", false, false },
	{ "quon", "10000", "15000", "This game keeps no saved games", false, false },
	{ "quon-cdi", "10000", "15000", "This game keeps no saved games", false, false },
	{ "mirvex", "20000", "25000", nullptr, false, true },
	{ "mirvex-mac", "20000", "25000", nullptr, false, true },
	{ "drav", "12000", "15000", "Use the game's File menu to save the game", false, true },
	{ "vemra", "9000", "12000", "Use the game's own screens to save the game", false, false },
	{ "lomvar", "20000", "24000", nullptr, true, true },
	{ "zandori", "9000", "12000", nullptr, false, true },
	{ "frellington", "120000", "126000", nullptr, false, true },
	{ "nibra", "5000", "9000", "This game cannot be saved", false, false },
	{ "tormvale", "f1500", "f1800", nullptr, false, true },
	{ "veltrink", "35000", "38000", nullptr, false, true },
};

// Of the pixels, how many percent may differ (by more than 10% in a colour channel) between the
// moment of saving and a little after the load: a pointer, a flame's frame, a fade step.
const int kMaxDiffPercent = 2;
const int kPixelThreshold = 25;

// A moment of a script: a number of milliseconds or of frames ("f<N>").
struct Moment {
	bool frames = false;
	long value = -1;
};

Moment parseMoment(const std::string &word) {
	Moment m;
	const bool f = !word.empty() && word[0] == 'f';
	const std::string digits = f ? word.substr(1) : word;
	if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
		return m;
	m.frames = f;
	m.value = std::stol(digits);
	return m;
}

// The event lines of a script (comments and blank lines left out) with their moments.
struct Line {
	Moment at;
	std::string text;
};

std::vector<Line> scriptLines(const Common::String &script) {
	std::vector<Line> lines;
	std::string text(script.c_str()), line;
	for (size_t i = 0; i <= text.size(); i++) {
		if (i < text.size() && text[i] != '\n') {
			line += text[i];
			continue;
		}
		const size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.resize(hash);
		const size_t start = line.find_first_not_of(" \t\r");
		if (start != std::string::npos) {
			const std::string body = line.substr(start);
			lines.push_back({ parseMoment(body.substr(0, body.find_first_of(" \t"))), body });
		}
		line.clear();
	}
	return lines;
}

class DemoMenu : public testing::Test {
public:
	explicit DemoMenu(const MenuCase &c) : _case(c) {}

	void TestBody() override {
		DEMO_REQUIRE_ITS_MODULES(_case.demo);
		Testing::TestHost host;
		const Common::String root = host.rootDir(), game = host.gameDir(), demoEvents = root + "/demo.events",
		                     config = root + "/demo.ini", out = root + "/out.txt";
		ASSERT_EQ(0, run(binary("tavrino-make-demo") + " " + _case.demo + " " + game + " " + demoEvents + " " + config, out))
		    << Testing::readTextFile(out).c_str();
		const Moment saveAt = parseMoment(_case.saveAt), loadAt = parseMoment(_case.loadAt);
		ASSERT_TRUE(saveAt.value >= 0 && loadAt.value > saveAt.value && saveAt.frames == loadAt.frames);

		// The demo's own input before each moment (lines counted otherwise are left out).
		std::string before, between;
		for (const Line &l : scriptLines(Testing::readTextFile(demoEvents))) {
			if (l.at.value < 0 || l.at.frames != saveAt.frames)
				continue;
			if (l.at.value < saveAt.value)
				before += l.text + "\n";
			else if (l.at.value < loadAt.value)
				between += l.text + "\n";
		}
		const std::string s = _case.saveAt, l = _case.loadAt;
		std::string menu = before;
		menu += s + " key ctrl+286\n" + s + " dialog press GlobalMenu.Save\n";
		if (!_case.refusal)
			menu += s + " dialog type Menu save\n" + s + " dialog key 13\n";
		menu += between;
		if (!_case.refusal)
			menu += l + " key ctrl+286\n" + l + " dialog press GlobalMenu.Load\n" + l + " dialog key 279\n" + l +
			        " dialog key 13\n";
		writeText(root + "/before.events", before);
		writeText(root + "/menu.events", menu);

		// The moment of saving, and a little after the load (the game redraws after it).
		const long settle = saveAt.frames ? 60 : 2000;
		const Common::String stopSaved = stopArgument(saveAt, 0), stopLoaded = stopArgument(loadAt, settle);
		const Common::String saves = host.saveDir(), refSaves = root + "/ref-saves";
		ASSERT_EQ(0, run("mkdir -p " + refSaves, out));
		const Common::String common = Testing::userFoldersIn(root) +
		                              "ASAN_OPTIONS=detect_leaks=1 " + binary("tavrino") + " --plugin-dir " +
		                              Testing::pluginDir() + " --path " + game + " --config " + config + " --headless";
		// A saved game asked for at start (on the command line or in a configuration file) of a
		// game that does not start from one is told, naming the slot, and not run as a new game;
		// a game that does start from one is left to load it.
		const Common::String slotConfig = root + "/slot.ini";
		writeText(slotConfig, "[tavrino]\nsave_slot=4\n");
		const struct {
			Common::String args, told;
		} asks[] = {
			{ " --save-slot 3", "Error: save slot 3 (--save-slot)" },
			{ " --config " + slotConfig, "Error: save slot 4 (save_slot in the configuration file " + slotConfig + ")" },
		};
		for (const auto &ask : asks) {
			SCOPED_TRACE(ask.args.c_str());
			const int status = run(common + " --frames 5 --savepath " + host.saveDir() + ask.args, out);
			const Common::String told = Testing::readTextFile(out);
			if (!_case.loadsAtStart) {
				EXPECT_NE(0, status) << told.c_str();
				EXPECT_TRUE(told.contains(ask.told)) << told.c_str();
			} else {
				EXPECT_FALSE(told.contains("start from a saved game")) << told.c_str();
			}
		}
		const int status = run(common + " --events " + root + "/menu.events" + stopLoaded + " --screenshot " + root +
		                           "/loaded.png --savepath " + saves,
		                       out);
		const Common::String text = Testing::readTextFile(out);
		EXPECT_EQ(0, status) << text.c_str();
		EXPECT_FALSE(text.contains("Sanitizer")) << text.c_str();
		const Common::String trouble = linesWith(text, "Warning") + linesWith(text, "Error");
		EXPECT_TRUE(trouble.empty()) << "the " << _case.demo << " demo, saved and loaded through the menu:\n"
		                             << trouble.c_str();
		// What the command line gave is this run's only, whoever wrote the configuration.
		const Common::String written = Testing::readTextFile(config);
		EXPECT_FALSE(written.contains("savepath=") || written.contains("\npath=")) << written.c_str();
		const bool named = run("grep -l -a 'Menu save' " + saves + "/*", out) == 0;
		if (_case.refusal) {
			EXPECT_TRUE(text.contains(Common::String("Message: ") + _case.refusal)) << text.c_str();
			EXPECT_FALSE(named);
			return;
		}
		if (!_case.namesItsSaves) {
			EXPECT_TRUE(named) << "no save named \"Menu save\" in " << saves.c_str();
		}

		// The frame shown at the moment of saving, by the same run without the menu; the menu's
		// run wrote one save more (the demo's own input saves nothing between the two moments).
		const int refStatus = run(common + " --events " + root + "/before.events" + stopSaved + " --screenshot " + root +
		                              "/saved.png --savepath " + refSaves,
		                          out);
		ASSERT_EQ(0, refStatus) << Testing::readTextFile(out).c_str();
		EXPECT_EQ(fileCount(refSaves) + 1, fileCount(saves));

		Backends::RGBFrame savedFrame, loadedFrame;
		ASSERT_TRUE(Testing::readRGBPng(root + "/saved.png", savedFrame));
		ASSERT_TRUE(Testing::readRGBPng(root + "/loaded.png", loadedFrame));
		const int percent = DemoRunSupport::differingPercent(savedFrame, loadedFrame, kPixelThreshold);
		EXPECT_LE(percent, kMaxDiffPercent) << "after the load " << percent
		                                    << "% of the pixels differ from the moment of saving";
	}

private:
	static Common::String stopArgument(const Moment &m, long extra) {
		return Common::String::format(m.frames ? " --frames %ld" : " --stop-at %ld", m.value + extra);
	}
	static int fileCount(const Common::String &folder) {
		int n = 0;
		if (FILE *ls = popen(("ls -A " + folder).c_str(), "r")) {
			char line[512];
			while (fgets(line, sizeof(line), ls))
				n++;
			pclose(ls);
		}
		return n;
	}
	static void writeText(const Common::String &path, const std::string &text) {
		FILE *f = fopen(path.c_str(), "w");
		ASSERT_NE(nullptr, f) << path.c_str();
		fputs(text.c_str(), f);
		fclose(f);
	}

	MenuCase _case;
};

// The Options dialog offers the engine's page of the edition started: veltrink's, for its Console
// CD edition, which it knows by the platform of the game's domain. Its mono setting, ticked there,
// is kept.
TEST(DemoMenuOptions, TheEnginesPageOfTheEditionStartedIsOffered) {
	DEMO_REQUIRE_ITS_MODULES("veltrink");
	Testing::TestHost host;
	const Common::String root = host.rootDir(), config = root + "/demo.ini", events = root + "/options.events",
	                     out = root + "/out.txt";
	ASSERT_EQ(0, run(binary("tavrino-make-demo") + " veltrink " + host.gameDir() + " " + root + "/demo.events " + config, out))
	    << Testing::readTextFile(out).c_str();
	const char *const script = "3000 key ctrl+286\n3000 dialog press GlobalMenu.Options\n"
	                           "3000 dialog press VeltrinkOptionsWidget.MonoSoundBox\n3000 dialog press ConfigDialog.Ok\n"
	                           "4000 quit\n";
	ASSERT_TRUE(Testing::writeFile(events, (const void *)script, strlen(script)));
	const int status = run("ASAN_OPTIONS=detect_leaks=1 " + binary("tavrino") + " --plugin-dir " + Testing::pluginDir() +
	                           " --path " + host.gameDir() + " --config " + config + " --headless --savepath " +
	                           host.saveDir() + " --events " + events,
	                       out);
	const Common::String told = Testing::readTextFile(out);
	EXPECT_EQ(0, status) << told.c_str();
	EXPECT_TRUE(linesWith(told, "Warning").empty()) << told.c_str();
	const Common::String written = Testing::readTextFile(config);
	EXPECT_TRUE(written.contains("disable_stereo=true")) << written.c_str();
	EXPECT_FALSE(written.contains("platform=")) << written.c_str();
}

class DemoMenuNeedsACase : public testing::Test {
public:
	explicit DemoMenuNeedsACase(const std::string &demo) : _demo(demo) {}
	void TestBody() override { FAIL() << "the demo " << _demo << " has no case of where its menu saves and loads"; }

private:
	std::string _demo;
};

const bool registered = [] {
	for (const std::string &demo : DemoRunSupport::listDemos()) {
		const MenuCase *found = nullptr;
		for (const MenuCase &c : kCases)
			if (demo == c.demo)
				found = &c;
		const std::string name = DemoRunSupport::testName(demo);
		if (found)
			testing::RegisterTest("DemoMenus", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
			                      [found]() -> testing::Test * { return new DemoMenu(*found); });
		else
			testing::RegisterTest("DemoMenus", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
			                      [demo]() -> testing::Test * { return new DemoMenuNeedsACase(demo); });
	}
	return true;
}();

} // End of anonymous namespace
