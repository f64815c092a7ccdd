#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;

namespace {

TEST(VoskDemo, Explore) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), demoFixture());
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	rig.host().events().addClick(9000, kPart6SignSpot.x, kPart6SignSpot.y);
	ASSERT_EQ(rig.run(100).getCode(), Common::kNoError);
	printf("millis %u part %d frames %u\n", rig.host().millis(), e._currentPart, rig.host().frameCount());
	Testing::writeRGBPng("/tmp/vosk_demo.png", rig.host().frame(rig.host().framesAtQuitRequest() - 1));
}

} // End of anonymous namespace
