// The room readers: the object areas, the mask, the room texts (scale tables and text lists),
// and a run-length animation frame found through a frame table. The first byte chooses the
// resource the rest of the input stands for.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "fixtures/vosk_fixture.h"

#include <string.h>

using namespace VoskFixtures;

namespace {

enum Target {
	kAreas = 0,
	kMask = 1,
	kText = 2,
	kFrame = 3,
	kTargetCount = 4
};

const int kResourceId = 1000;

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const Common::Array<Vosk::RoomAreaRecord> areas = { { 0, 0, 0, 0, 0 }, { 1, 3, 0, 0, 0 }, { 2, 0, 90, 100, 4 } };
	seeds.add("areas", chosen(kAreas, areaResource(areas)));
	seeds.add("mask", chosen(kMask, maskResource({ { 1, 20000 }, { 0, 0 }, { 2, 26080 } })));
	const Common::Array<RoomTextItem> names = { { 244, "" }, { 244, "lamp" }, { 245, "lampe" } };
	seeds.add("text", chosen(kText, roomTextResource(RoomScales(), names, roomTexts({ "one", "", "three" }))));
	const VoskFixtures::Bytes frame = rleFrame(10, { { { 5, true, 128, { 7 } }, { 0, false, 2, { 3, 4 } } }, { { 1, true, 1, { 6 } } } });
	seeds.add("frame", chosen(kFrame, animWithFrameTable(2, { frame, frame })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const int target = c.value % kTargetCount;
	const VoskFixtures::Bytes input(c.rest, c.rest + c.restSize);
	VoskFixture f(6);
	f.startupResources(4);
	if (target != kFrame)
		f.resource(kResourceId, input);

	Testing::TestHost host;
	if (!f.write(host))
		return;
	const Vosk::VoskGameDescription desc = VoskFixture::description(4, 0);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	engine->startUp();
	switch (target) {
	case kAreas:
		engine->loadRoomData(0, 0, kResourceId, 0, 0);
		keep(engine->_roomObjectAreasTable[255].area);
		break;
	case kMask:
		engine->loadRoomData(0, 0, 0, kResourceId, 0);
		keep(engine->_roomMask[Vosk::kRoomSize - 1]);
		break;
	case kText:
		engine->loadRoomData(0, 0, 0, 0, kResourceId);
		keep((uint8)engine->_roomObjectNames[19][0] + (uint8)engine->_globalDialogueTexts[249][0]);
		break;
	default: {
		// The input is an animation resource with its frame table at offset 2.
		const uint32 n = MIN<uint32>(input.size(), Vosk::kAnimDataSize);
		if (n)
			memcpy(engine->_animData, input.data(), n);
		for (int frame = 1; frame <= 2; frame++) {
			const uint8 *src = engine->getAnimFrame(0, 2, frame);
			const int srcSize = Vosk::kAnimDataSize - (int)(src - engine->_animData);
			keep(engine->decodeAnimFrame(src, srcSize, engine->_screenVGA, 320 * 205, frame == 2));
		}
		break;
	}
	}
}
