// The walk builders over a room's action data: the input gives the number of walk areas, the
// start and the destination, and the action data (corner and routing tables); the room is cut
// into that many vertical bands of areas. The path is built and every step of it drawn.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/action_writer.h"
#include "fixtures/fixture_engine.h"

#include <string.h>

using namespace VoskFixtures;

namespace {

// Seven bytes in the order fuzzOne takes them apart: area count at 0, start x at 1 and y at 3,
// destination x at 4 and y at 6. The action data follows from byte 7.
Fuzz::Bytes header(int areas, int sx, int sy, int dx, int dy) {
	Fuzz::ByteWriter w;
	w.u8(areas).le16(sx).u8(sy).le16(dx).u8(dy);
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	ActionDataWriter one(0);
	// Zero areas sends fuzzOne to buildWalkPathSimple; the two-area seed below goes through
	// buildWalkPath.
	Fuzz::Bytes straight = header(0, 20, 100, 300, 60);
	const VoskFixtures::Bytes oneData = one.bytes();
	straight.insert(straight.end(), oneData.begin(), oneData.end());
	seeds.add("straight", straight);

	ActionDataWriter two(2);
	two.corners(1, 2, { 158, 60 }, { 158, 100 }, { 158, 130 }).corners(2, 1, { 161, 60 }, { 161, 100 }, { 161, 130 });
	two.route(1, 2, { 2 }).route(2, 1, { 1 });
	Fuzz::Bytes crossing = header(2, 40, 120, 300, 80);
	const VoskFixtures::Bytes twoData = two.bytes();
	crossing.insert(crossing.end(), twoData.begin(), twoData.end());
	seeds.add("two-areas", crossing);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// A full header is needed, and it also keeps size - 7 from wrapping and the modulo by size
	// below from dividing by zero.
	if (size < 7)
		return;
	const int areas = data[0] % 9;
	// Any 16-bit x is folded into 0 to 319 and any y into 0 to 143, so 300 stays 300 and 400
	// becomes 80.
	const int sx = (data[1] | data[2] << 8) % 320, sy = data[3] % 144;
	const int dx = (data[4] | data[5] << 8) % 320, dy = data[6] % 144;
	Testing::TestHost host;
	const Vosk::VoskGameDescription desc = VoskFixture::description(4, 0);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	FixtureEngine &e = *engine;
	const ActionDataWriter layout(areas);
	memcpy(e._roomDataOffsets, layout.offsets(), sizeof(e._roomDataOffsets));
	memcpy(e._roomActionsTable, data + 7, MIN<size_t>(size - 7, Vosk::kRoomActionsTableSize));
	for (int i = 0; i < 256; i++)
		e._roomObjectAreasTable[i].area = (uint8)(areas ? 1 + i % areas : 1);
	// With two areas, columns 0 to 159 get mask value 0 and 160 to 319 get 1, which the table
	// above turns into areas 1 and 2. The seed's corners at x 158 and 161 thus lie on either side
	// of the border.
	for (int y = 0; y < Vosk::kRoomHeight; y++)
		for (int x = 0; x < Vosk::kScreenWidth; x++)
			e._roomMask[y * 320 + x] = (uint8)(areas ? x * areas / 320 : 0);
	for (int x = 0; x < 320; x++)
		e._roomScaleColumns[x] = (uint8)(1 + x % 3);
	// The scale rows reuse the input from byte 7 on and wrap round to its start when it is short.
	for (int p = 0; p < 3; p++)
		for (int y = 0; y < 144; y++)
			e._roomScaleRows[p][y] = (uint8)(data[(7 + p * 144 + y) % size]);
	e._gameState.enableLight = 1;
	e._walkData[0].setPos(sx, sy, 2, 0);
	e._walkData[0].setDefaultScale();
	e._walkDataLastIndex = 0;
	e._walkCurrentFrame = data[1] % 9;
	e._walkDestPosX = dx;
	e._walkDestPosY = dy;
	if (areas)
		e.buildWalkPath(sx, sy, dx, dy);
	else
		e.buildWalkPathSimple(sx, sy, dx, dy);
	// Record 0 holds the start position, so drawing begins at 1. The engine's own index is the
	// loop counter and therefore names the record being drawn during each moveVosk call.
	for (e._walkDataCurrentIndex = 1; e._walkDataCurrentIndex <= e._walkDataLastIndex; e._walkDataCurrentIndex++) {
		const Vosk::WalkData &r = e._walkData[e._walkDataCurrentIndex];
		e.moveVosk(r.facing, r.frame);
	}
	int x = sx, y = sy;
	e.fixWalkPosition(&x, &y);
	keep(e._screenVGA[320 * 100] + x + y);
}
