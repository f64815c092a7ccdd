// Every demo game of tavrino-make-demo --list, played as scripts/demo plays it: written by the
// tool with its event script and settings, then run by the tavrino program headless to the quit
// that ends its events, with the last frame, the contact sheet and the mixed sound written. A
// warning printed on the way, a sanitizer report or a failed exit fails the demo's test. Each demo
// is a test of its own ("DemoRuns.<name>", a '-' in the name written '_').
//
// The run is compared with the demo's golden files in tools/make_demo/golden, which every build
// (natively and big-endian) must match: its contact sheet (<demo>-sheet.png, within a small
// tolerance, for a person to look at), the checksums of every frame it presented and of its mixed
// sound (<demo>.run: the checksum of the frame log of --frame-log and of the WAV file), which
// are the same on every machine, and the checksums of the games it saved (<demo>.saves; none when
// the file is absent), whose formats have one byte order on every machine.
// TAVRINO_WRITE_DEMO_GOLDENS=1 writes them anew from this build's runs instead. Mixed at another
// output rate (TAVRINO_OUTPUT_RATE) the sound differs and only the frames are compared.
//
// The demos play with the host's media libraries (outline fonts, the FM and General MIDI
// synthesizers, the codecs): a demo skips, naming it, where the build leaves out a module it
// plays with (the table in demo_run_support.h, which the run checks against the modules it opens).

#include <stdlib.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "demo_run_support.h"

namespace {

using DemoRunSupport::binary;
using DemoRunSupport::linesWith;
using DemoRunSupport::run;

// Of the contact sheet's pixels, how many whole percent (rounded down) may differ from the golden
// one by more than kPixelThreshold (10%) in a colour channel: below 2% passes.
const int kMaxDiffPercent = 1;
const int kPixelThreshold = 25;

std::vector<std::string> sortedWords(const std::string &list) {
	std::vector<std::string> w = DemoRunSupport::words(list);
	std::sort(w.begin(), w.end());
	return w;
}

class DemoRun : public testing::Test {
public:
	explicit DemoRun(const std::string &demo) : _demo(demo) {}

	void TestBody() override {
		DEMO_REQUIRE_ITS_MODULES(_demo);
		Testing::TestHost host;
		const Common::String root = host.rootDir(), game = host.gameDir(), events = root + "/demo.events",
		                     config = root + "/demo.ini", out = root + "/out.txt";
		ASSERT_EQ(0, run(binary("tavrino-make-demo") + " " + _demo.c_str() + " " + game + " " + events + " " + config, out))
		    << Testing::readTextFile(out).c_str();
		const Common::String command = Testing::userFoldersIn(root) +
		                               "ASAN_OPTIONS=detect_leaks=1 LD_DEBUG=files LD_DEBUG_OUTPUT=" + root +
		                               "/loader " + binary("tavrino") + " --plugin-dir " +
		                               Testing::pluginDir() + " --path " + game + " --config " + config +
		                               " --headless --events " + events + " --screenshot " + root +
		                               "/last.png --contact-sheet " + root + "/sheet.png --contact-interval 2000 --wav " +
		                               root + "/run.wav --frame-log " + root + "/frames.txt --savepath " + host.saveDir();
		const int status = run(command, out);
		const Common::String text = Testing::readTextFile(out);
		EXPECT_EQ(0, status) << text.c_str();
		EXPECT_FALSE(text.contains("Sanitizer")) << text.c_str();
		const Common::String warnings = linesWith(text, "Warning");
		EXPECT_TRUE(warnings.empty()) << "the " << _demo << " demo warns:\n" << warnings.c_str();
		EXPECT_EQ(sortedWords(DemoRunSupport::demoModules(_demo.c_str())),
		          sortedWords(DemoRunSupport::openedMediaModules(root + "/loader")))
		    << "the media modules of the " << _demo << " demo's entry, and those its run opened";

		const Common::String sheet = root + "/sheet.png", golden = Common::String(TAVRINO_DEMO_GOLDEN_DIR) + "/" +
		                                                        _demo.c_str() + "-sheet.png",
		                     goldenSaves = Common::String(TAVRINO_DEMO_GOLDEN_DIR) + "/" + _demo.c_str() + ".saves",
		                     goldenRun = Common::String(TAVRINO_DEMO_GOLDEN_DIR) + "/" + _demo.c_str() + ".run";
		ASSERT_EQ(0, run("cd " + host.saveDir() + " && find . -type f | LC_ALL=C sort | xargs -r -d '\\n' sha256sum",
		                 root + "/saves.txt"));
		const Common::String saves = Testing::readTextFile(root + "/saves.txt");
		ASSERT_EQ(0, run("cd " + root + " && sha256sum frames.txt run.wav", root + "/run.txt"));
		const Common::String sums = Testing::readTextFile(root + "/run.txt");
		if (getenv("TAVRINO_WRITE_DEMO_GOLDENS")) {
			ASSERT_EQ((uint)Backends::HeadlessSystem::kDefaultOutputRate, Backends::HeadlessSystem::outputRateFromEnvironment())
			    << "the golden sound is mixed at the default rate";
			ASSERT_EQ(0, run("mkdir -p " + Common::String(TAVRINO_DEMO_GOLDEN_DIR) + " && cp " + sheet + " " + golden, out));
			ASSERT_EQ(0, run("cp " + root + "/run.txt " + goldenRun, out));
			ASSERT_EQ(0, run(saves.empty() ? "rm -f " + goldenSaves : "cp " + root + "/saves.txt " + goldenSaves, out));
			return;
		}
		Backends::RGBFrame runFrame, goldenFrame;
		ASSERT_TRUE(Testing::readRGBPng(sheet, runFrame));
		ASSERT_TRUE(Testing::readRGBPng(golden, goldenFrame)) << "no golden contact sheet " << golden.c_str();
		const int percent = DemoRunSupport::differingPercent(runFrame, goldenFrame, kPixelThreshold);
		EXPECT_LE(percent, kMaxDiffPercent) << percent << "% of the pixels of the " << _demo
		                                    << " demo's contact sheet differ from " << golden.c_str();
		const Common::String expectedSaves =
		    run("test -f " + goldenSaves, out) == 0 ? Testing::readTextFile(goldenSaves) : Common::String();
		EXPECT_EQ(expectedSaves, saves) << "the checksums of the games the " << _demo << " demo saved";
		const Common::String goldenSums = Testing::readTextFile(goldenRun);
		if (Backends::HeadlessSystem::outputRateFromEnvironment() == Backends::HeadlessSystem::kDefaultOutputRate) {
			EXPECT_STREQ(goldenSums.c_str(), sums.c_str())
			    << "the checksums of the " << _demo << " demo's frames and sound (" << goldenRun.c_str() << ")";
		} else {
			// Mixed at another rate (TAVRINO_OUTPUT_RATE) the sound is another, the frames the same.
			EXPECT_STREQ(goldenSums.substr(0, goldenSums.find('\n')).c_str(), sums.substr(0, sums.find('\n')).c_str())
			    << "the checksum of the " << _demo << " demo's frames at " << Backends::HeadlessSystem::outputRateFromEnvironment()
			    << " Hz (" << goldenRun.c_str() << ")";
		}
	}

private:
	std::string _demo;
};

class DemoRunsListTheDemos : public testing::Test {
public:
	void TestBody() override { FAIL() << "tavrino-make-demo --list names no demo"; }
};

// One test per demo the tool lists.
const bool registered = [] {
	const std::vector<std::string> demos = DemoRunSupport::listDemos();
	if (demos.empty())
		testing::RegisterTest("DemoRuns", "ListTheDemos", nullptr, nullptr, __FILE__, __LINE__,
		                      []() -> testing::Test * { return new DemoRunsListTheDemos(); });
	for (const std::string &demo : demos) {
		testing::RegisterTest("DemoRuns", DemoRunSupport::testName(demo).c_str(), nullptr, nullptr, __FILE__, __LINE__,
		                      [demo]() -> testing::Test * { return new DemoRun(demo); });
	}
	return true;
}();

} // End of anonymous namespace
