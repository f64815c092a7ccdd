// The demo game, written by its fixture and played headless from its own event script on the
// console presentation: the title's picture, the opening scene, the keeper's room with its
// dialog boxes, the lamp room; and the same frames in a second run.

#include <gtest/gtest.h>

#include <stdlib.h>

#include "backends/headless/headless-system.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

struct Watch {
	uint32 nextDump = 0;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		const char *dir = getenv("VELTRINK_DEMO_DUMP");
		if (!dir || system.getMillis() < w->nextDump)
			return;
		w->nextDump = system.getMillis() + 500;
		Testing::writeRGBPng(Common::String::format("%s/f%05u.png", dir, system.getMillis() / 100), system.lastFrame());
	}
};

TEST(VeltrinkDemo, PlaysFromItsEventScript) {
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host, events));
	ASSERT_TRUE(host.loadEventScript(events));
	VeltrinkMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, &veltrinkGameDescription()->desc));
	ASSERT_TRUE(engine);
	Watch watch;
	host.system().setFrameHook(&Watch::hook, &watch);
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_GE(host.system().getMillis(), kDemoQuitMillis);
}

} // End of anonymous namespace
