// The battle state of a saved game, then what the game does with a state it accepted: ticks of
// the enemies, a frame and a shot. The first four bytes place the player (two big-endian 16-bit
// positions); the rest is the battle block.

#include "fuzz.h"

#include "common/endian.h"
#include "common/memstream.h"

#include "fixtures/mirvex_fixtures.h"

using namespace MirvexFixtures;

namespace {

Common::Array<byte> battleBlock(Mirvex::MirvexEngine &e, int16 x, int16 y) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	out.writeSint16BE(x);
	out.writeSint16BE(y);
	e.writeBattleState(out);
	return Common::Array<byte>(out.getData(), (uint32)out.size());
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	MirvexRig rig;
	Mirvex::MirvexEngine &e = rig.engine();
	e.startNewGame();
	seeds.add("new-game", battleBlock(e, 0, 0));
	// A tank beside the player, the projectile flying toward it.
	e.battleTanks[0].x = 1200;
	e.battleTanks[0].y = 0;
	e.battleTanks[0].heading = 96;
	e.battleProjectile.x = 1000;
	e.battleProjectile.heading = 96;
	e.projectileActive = true;
	e.projectileLife = 4;
	e.separationIndex = 15;
	seeds.add("projectile", battleBlock(e, 0, 0));
	seeds.add("corner", battleBlock(e, 32000, 32000));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 4)
		return;
	MirvexRig rig;
	Mirvex::MirvexEngine &e = rig.engine();
	e.startNewGame();
	Common::MemoryReadStream in(data + 4, (uint32)(size - 4));
	if (!e.readBattleState(in))
		return;
	e.gameMode = Mirvex::kModeBattle;
	e.weapons = 1;
	e._mouseCapture = true;
	e._player.x = (int16)READ_BE_UINT16(data);
	e._player.y = (int16)READ_BE_UINT16(data + 2);
	for (int i = 0; i < 3; i++)
		e.battleThink();
	e.renderBattle();
	e.battleShoot();
	keep((uint32)e.battleTanks[0].x + (uint32)e.battleDrawCount);
}
