// The mini map, the visited cells and the automap over a level block and a player's place read
// from the input: 4 + 4 bytes of fine position (big-endian), cell x, cell y, view angle, zoom
// steps (bit 7: out), then the level block.

#include "fuzz.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/stream.h"

#include "fixtures/mirvex_fixtures.h"
#include "mirvex/level_file.h"

using namespace MirvexFixtures;

namespace {

const size_t kHeader = 12;

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	MapBuilder maps;
	maps.level(1).carve({ "......", ".#.##.", "......" }).door(1, 1, Mirvex::kSlotXPlus, true);
	maps.feature(3, 1, Mirvex::kSlotYPlus, Mirvex::kFeatureStairsUp, false).door(4, 2, Mirvex::kSlotXMinus, false, Mirvex::kFeatureAirlock);
	const int types[] = { 1, 17, 18, 20, 32, 33, 36, 40 };
	for (int i = 0; i < 8; i++)
		maps.thing(types[i], true, (byte)(i * 32), (i % 6) * 256 + 100, (i / 6) * 256 + 200).robot(i % 6, (i / 6) * 2, (byte)(i + 1));
	maps.thing(6, true, 0, 0, 0).food(2, 0, 9).food(5, 2, 40);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Mirvex::writeLevel(out, maps.levelMap(1));
	Bytes b(kHeader, 0);
	WRITE_BE_UINT32(&b[0], 2 * 256 + 100);
	WRITE_BE_UINT32(&b[4], 1 * 256 + 30);
	b[8] = 2;
	b[9] = 1;
	b[10] = 40;
	b[11] = 0x83;
	b.insert(b.end(), out.getData(), out.getData() + out.size());
	seeds.add("maps", b);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < kHeader)
		return;
	Common::MemoryReadStream in(data + kHeader, (uint32)(size - kHeader));
	Mirvex::LevelMap level;
	if (!Mirvex::readLevel(in, level))
		return;
	MirvexRig rig(Mirvex::kEditionDOS);
	Mirvex::MirvexEngine &e = rig.engine();
	e.updateViewportLayout();
	e._map = level;
	e._player.x = (int32)READ_BE_UINT32(data);
	e._player.y = (int32)READ_BE_UINT32(data + 4);
	e._player.cellX = data[8];
	e._player.cellY = data[9];
	e._player.viewAngle = data[10];
	for (int i = 0; i < (data[11] & 15); i++)
		e.changeAutomapZoom(!(data[11] & 0x80));
	e.markVisited();
	for (int x = 0; x < Mirvex::kMapSize; x++)
		for (int y = 0; y < Mirvex::kMapSize; y++)
			e._visited[0][x][y] |= (byte)((level.walls[x][y] ^ level.robots[x][y]) & 1);
	e.drawMiniMap(0);
	e.drawAutomap();
	keep((uint32)rig.calls.size());
}
