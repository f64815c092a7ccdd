// Every demo game of tavrino-make-demo --list, played as scripts/demo plays it: written by the
// tool with its event script and settings, then run by the tavrino program headless to the quit
// that ends its events, with the last frame, the contact sheet and the mixed sound written. A
// warning printed on the way, a sanitizer report or a failed exit fails the demo's test. Each demo
// is a test of its own ("DemoRuns.<name>", a '-' in the name written '_').
//
// The demos play with the host's media libraries (outline fonts, the FM and General MIDI
// synthesizers, the codecs); a build without their modules (the big-endian one) skips them.

#include <gtest/gtest.h>

#include "demo_run_support.h"

namespace {

using DemoRunSupport::binary;
using DemoRunSupport::linesWith;
using DemoRunSupport::run;

class DemoRun : public testing::Test {
public:
	explicit DemoRun(const std::string &demo) : _demo(demo) {}

	void TestBody() override {
		Testing::TestHost host;
		const Common::String root = host.rootDir(), game = host.gameDir(), events = root + "/demo.events",
		                     config = root + "/demo.ini", out = root + "/out.txt";
		ASSERT_EQ(0, run(binary("tavrino-make-demo") + " " + _demo.c_str() + " " + game + " " + events + " " + config, out))
		    << Testing::readTextFile(out).c_str();
		const Common::String command = "XDG_CONFIG_HOME=" + root + "/config XDG_DATA_HOME=" + root +
		                               "/data ASAN_OPTIONS=detect_leaks=1 " + binary("tavrino") + " --plugin-dir " +
		                               Testing::pluginDir() + " --path " + game + " --config " + config +
		                               " --headless --events " + events + " --screenshot " + root +
		                               "/last.png --contact-sheet " + root + "/sheet.png --contact-interval 2000 --wav " +
		                               root + "/run.wav --savepath " + host.saveDir();
		const int status = run(command, out);
		const Common::String text = Testing::readTextFile(out);
		EXPECT_EQ(0, status) << text.c_str();
		EXPECT_FALSE(text.contains("Sanitizer")) << text.c_str();
		const Common::String warnings = linesWith(text, "Warning");
		EXPECT_TRUE(warnings.empty()) << "the " << _demo << " demo warns:\n" << warnings.c_str();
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
	if (DemoRunSupport::registerMissingMediaModule("DemoRuns"))
		return true;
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
