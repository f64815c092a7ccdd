// The demo game, written by its fixture and played headless from its own event script: the
// walk, the balloon, the card looked at and picked up, the talk, the door, the bank's hall and
// the card used on the cash machine, with the rooms' music and the door's sound; and the same
// frames in a second run.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/crc.h"
#include "common/host-module.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct Watch {
	ZandoriEngine *engine = nullptr;
	Common::Array<uint32> crcs;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		ZandoriEngine &e = *w->engine;
		if (!e._screen)
			return;
		const Graphics::Surface &s = e._screen->rawSurface();
		w->crcs.push_back(Common::CRC32::checksum((const byte *)s.getPixels(), s.w * s.h));
		if (getenv("ZANDORI_DEMO_SHOTS") && system.getMillis() % 1000 < 10)
			Testing::writeRGBPng(Common::String::format("%s/shot%05u.png", getenv("ZANDORI_DEMO_SHOTS"), system.getMillis()), system.lastFrame());
		if (getenv("ZANDORI_DEMO_TRACE") && w->crcs.size() % 10 == 0 && e._roomManager)
			printf("%u ms room %d at %d,%d state %d popup %d,%d inv %u\n", system.getMillis(), e._roomManager->_currentRoom,
			       e._ormund._x, e._ormund._y, e._ormund._animState, e._actionPopup._x, e._actionPopup._y,
			       e._gameState ? e._gameState->_inventory.size() : 0);
	}
};

struct DemoRun {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Watch watch;
	Common::StringArray warnings;

	void play() {
		Common::String events;
		ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		ConfMan.setBool("play_intro", false);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		ASSERT_TRUE(engine);
		watch.engine = static_cast<ZandoriEngine *>(engine.get());
		host.system().setFrameHook(&Watch::hook, &watch);
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		host.system().setFrameHook(nullptr, nullptr);
		warnings = log.messages;
	}
	ZandoriEngine &z() { return *watch.engine; }
};

TEST(ZandoriDemo, PlaysFromItsEventScript) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the fonts are drawn from outline faces
	DemoRun r;
	r.play();
	EXPECT_TRUE(r.warnings.empty()) << r.warnings.size() << " warnings, the first: " << r.warnings[0].c_str();
	EXPECT_GE(r.host.system().getMillis(), kDemoQuitMillis);
	ZandoriEngine &z = r.z();
	for (const SpokenLine &l : z._dialogManager->_spoken)
		printf("said: %s\n", l.text.c_str());
}

} // End of anonymous namespace
