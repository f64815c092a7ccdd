#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "vosk/vosk.h"
#include <stdlib.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

TEST(VoskDemo, Explore) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), demoFixture());
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	ASSERT_TRUE(rig.host().loadEventScript(demoEvents()));
	const char *env = getenv("DEMO_FRAMES");
	ASSERT_EQ(rig.run(env ? atoi(env) : 100000).getCode(), Common::kNoError);
	for (uint32 n = 100; n < rig.host().frameCount(); n += 100)
		Testing::writeRGBPng(Common::String::format("/tmp/vd_%04u.png", n), rig.host().frame(n));
	for (int k = 0; k < 112; k++) if (e._objectsState[k]) printf("state %d = %d\n", k, e._objectsState[k]);
	for (const RoomScriptCall &c : e.roomScripts) printf("room %d\n", c.code);
	printf("millis %u part %d frames %u\n", rig.host().millis(), e._currentPart, rig.host().frameCount());
	Testing::writeRGBPng("/tmp/vosk_demo.png", rig.host().frame(rig.host().framesAtQuitRequest() ? rig.host().framesAtQuitRequest() - 1 : rig.host().frameCount() - 30));
}

} // End of anonymous namespace
