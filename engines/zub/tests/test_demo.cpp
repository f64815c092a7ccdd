// The demo case: written by its fixture for the DOS CD and Mac CD editions, found by the
// detection and played headless from its own event script, with a checksum of the frame each
// screen leaves on the display.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/zub_fixture.h"

using namespace Zub;
using namespace ZubFixtures;

namespace {

// The engine as tavrino makes it, noting each screen that ran and the frame it left.
class ChecksumEngine : public ZUBEngine {
public:
	using ZUBEngine::ZUBEngine;
	void runScreen(int16 id) override {
		ZUBEngine::runScreen(id);
		screens.push_back(id);
		hashes.push_back(Testing::frameHash(static_cast<Backends::HeadlessSystem *>(g_system)->lastFrame()));
	}
	Common::Array<int16> screens;
	Common::Array<uint32> hashes;
};

class ChecksumMetaEngine : public ZubMetaEngine {
public:
	Common::Error createInstance(OSystem *system, Engine **engine, const ZubGameDescription *desc) const override {
		*engine = new ChecksumEngine(system, desc);
		return Common::kNoError;
	}
};

TEST(ZubDemo, PlaysTheCaseToItsCloseOnBothEditions) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's texts are drawn from an outline face
	struct Case {
		bool (*write)(const Common::String &, Common::String &);
		ZubEdition edition;
		uint32 hashes[5];
	};
	const Case cases[] = {
		{ &writeDemoGame, kEditionFirstDosCD, { 0x75918551, 0x3583e971, 0xe36594da, 0xc2211f87, 0x9d08ba4d } },
		{ &writeMacDemoGame, kEditionFirstMacCD, { 0xe093c774, 0xb6757d85, 0x7fc1aabc, 0x96eb9c4d, 0xb3b03c31 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.edition);
		Testing::TestHost host;
		host.system().setKeepAllFrames(false);
		Common::String events;
		ASSERT_TRUE(c.write(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		ConfMan.setBool("restored_content", true);
		const DetectedGames found = ZubMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size());
		ASSERT_EQ(&zubGameDescription(c.edition)->desc, found[0].desc);

		ChecksumMetaEngine meta;
		Common::ScopedPtr<ChecksumEngine> engine(static_cast<ChecksumEngine *>(host.createEngine(meta, found[0].desc)));
		ASSERT_TRUE(engine);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		EXPECT_EQ(0u, host.framesAtQuitRequest()); // it ended by itself, on the profile screen
		EXPECT_EQ(Common::Array<int16>({ kScreenSite, kScreenAccuse, kScreenSite, kScreenAccuse, kScreenAction }),
		          engine->screens);
		EXPECT_EQ(1, engine->progress[kDemoMystery]); // solved after a wrong pick
		EXPECT_FALSE(engine->mystery.isLoaded());
		ASSERT_EQ(5u, engine->hashes.size());
		for (uint i = 0; i < 5; i++)
			EXPECT_EQ(c.hashes[i], engine->hashes[i]) << Common::String::format("screen %u: 0x%08x", i, engine->hashes[i]).c_str();

		// The profile on disk holds the solve.
		const Common::Array<ProfilePickerEntry> rows = engine->listProfiles();
		ASSERT_EQ(1u, rows.size());
		EXPECT_EQ("Player", rows[0].description);
	}
}

// Left while the partner speaks on the case's site and back there after a wrong pick, before
// the profile is written.
TEST(ZubDemo, ALaterRunInTheSameProcessPlaysAsAFreshOne) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ZubMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, &zubGameDescription(kEditionFirstDosCD)->desc, &writeDemoGame,
	                                         { "2500", "15000" }, 2900);
}

} // End of anonymous namespace
