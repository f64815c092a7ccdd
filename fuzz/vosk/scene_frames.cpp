// The run-length frames that the room scripts find through a table of 16-bit words in a
// buffer: the telescope's tower scene in the room layer, its girl scene in the room mask and the
// stairway's meeting in the animation buffer. The first byte chooses the buffer the rest of the
// input fills.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "fixtures/vosk_fixture.h"

#include <string.h>

using namespace VoskFixtures;

namespace {

enum Target {
	kTower = 0,
	kGirl = 1,
	kMeeting = 2,
	kTargetCount = 3
};

// Where the tables lie: the tower's in the room layer (which the resource fills from byte 1),
// the girl's at the start of the mask (its frames counted from byte 9), the meeting's in the
// animation buffer (each word one more than its frame's offset).
const int kTowerTable = 34078, kMeetingTable = 48788;

VoskFixtures::Bytes frame() {
	return rleFrame(20, { { { 5, true, 128, { 7 } }, { 0, false, 2, { 3, 4 } } }, { { 1, true, 1, { 6 } } } });
}

// `count` words at `table` (word k for frame k), each `bias` more than the offset of one frame
// placed at `at`.
VoskFixtures::Bytes withTable(int size, int table, int count, int at, int bias) {
	VoskFixtures::Bytes b(size, 0);
	const VoskFixtures::Bytes f = frame();
	memcpy(b.data() + at, f.data(), f.size());
	for (int k = 1; k <= count; k++) {
		Testing::writeLE16(b, table + 2 * k, at + bias);
	}
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const VoskFixtures::Bytes tower = withTable(kTowerTable + 28, kTowerTable, 13, 100, 0);
	seeds.add("tower", chosen(kTower, VoskFixtures::Bytes(tower.begin() + 1, tower.end())));
	seeds.add("girl", chosen(kGirl, withTable(200, -2, 5, 40, -9)));
	seeds.add("meeting", chosen(kMeeting, withTable(kMeetingTable + 142, kMeetingTable, 70, 16, 1)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const int target = c.value % kTargetCount;
	VoskFixture f(6);
	f.startupResources(4);
	Testing::TestHost host;
	if (!f.write(host))
		return;
	const Vosk::VoskGameDescription desc = VoskFixture::description(4, 0);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	engine->startUp();
	switch (target) {
	case kTower: {
		memcpy(engine->_roomImage + 1, c.rest, MIN<size_t>(c.restSize, Vosk::kRoomSize - 1));
		for (int n = 1; n <= 13; n++)
			engine->part32DrawTowerConversationFrame(n);
		break;
	}
	case kGirl:
		memcpy(engine->_roomMask, c.rest, MIN<size_t>(c.restSize, Vosk::kRoomSize));
		for (int k = 1; k <= 5; k++)
			engine->decodeFrameByWord(engine->_roomMask, Vosk::kRoomSize, 2 * k - 2, 9, false);
		break;
	default:
		memcpy(engine->_animData, c.rest, MIN<size_t>(c.restSize, Vosk::kAnimDataSize));
		for (int n = 1; n <= 70; n++)
			engine->part30SetMirelaFrame(n);
		break;
	}
	keep(engine->_screenVGA[100 * 320 + 100]);
}
