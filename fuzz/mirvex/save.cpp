// The saved-game loader of a started fixture game.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/mirvex_fixtures.h"

using namespace MirvexFixtures;

namespace {

// Shared by the seeds and the fuzz run, so that saved games are loaded over the same maps they
// were written from.
MapBuilder fixtureMaps() {
	MapBuilder maps;
	maps.level(1).box(0, 0, 3, 3).door(1, 1, Mirvex::kSlotXPlus, true).thing(20, true, 3, 0x180, 0x280);
	return maps;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	MirvexRig rig(Mirvex::kEditionDOS, fixtureMaps());
	rig.engine().startNewGame();
	// Marks one cell by hand before the first save is taken.
	rig.engine()._visited[0][1][1] = 1;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	rig.engine().saveGameStream(&out);
	seeds.add("save", Common::Array<byte>(out.getData(), (uint32)out.size()));
	// Out on the battle field, far from the origin.
	rig.engine().gameMode = Mirvex::kModeBattle;
	// The position is set before normalizing, and the save follows both, so the seed holds the
	// normalized place and not these raw numbers.
	rig.engine()._player.x = -20000;
	rig.engine()._player.y = 30000;
	rig.engine().normalizeBattlePlayerPosition();
	// A second stream keeps the first save's bytes out of this seed.
	Common::MemoryWriteStreamDynamic battle(DisposeAfterUse::YES);
	rig.engine().saveGameStream(&battle);
	seeds.add("battle", Common::Array<byte>(battle.getData(), (uint32)battle.size()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// A new rig for each input keeps one load's changes from reaching the next.
	MirvexRig rig(Mirvex::kEditionDOS, fixtureMaps());
	Common::MemoryReadStream in(data, (uint32)size);
	if (rig.engine().loadGameStream(&in).getCode() == Common::kNoError)
		keep((uint32)rig.engine().level + rig.engine().map().walls[0][0]);
}
