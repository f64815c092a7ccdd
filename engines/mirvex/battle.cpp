// The outdoor battle: the open field with its pyramids, sixteen tanks, the ship and the entrance
// building; the player's moves and shots, the enemies' tick and the way back into the maze.
// Positions are signed 16-bit values; the pyramid field repeats every 32768 units.

#include "mirvex/mirvex.h"

#include "mirvex/battle_math.h"

namespace Mirvex {

namespace {

// How many random places a displaced tank tries before it keeps the last one.
const int kMaxTankRedraws = 64;

enum BattleSound {
	kSoundPlayerFires = 4,
	kSoundTankFires = 5,
	kSoundBump = 7,
	kSoundHit = 9
};

// Whether (x, y) lies within the inclusive box [x0, x1] x [y0, y1] relative to (ox, oy).
bool inZone(int32 x, int32 y, int32 ox, int32 oy, int32 x0, int32 x1, int32 y0, int32 y1) {
	const int32 dx = x - ox, dy = y - oy;
	return dx >= x0 && dx <= x1 && dy >= y0 && dy <= y1;
}

bool inBox(int32 x, int32 y, const Locate &o, int32 half) {
	return inZone(x, y, o.x, o.y, -half, half, -half, half);
}

bool inShipBody(int32 x, int32 y, const Locate &ship) {
	return inZone(x, y, ship.x, ship.y, -349, 349, -899, 899);
}

bool inEntranceBody(int32 x, int32 y, const Locate &entrance) {
	return inBox(x, y, entrance, 299);
}

} // End of anonymous namespace

// Halves v until it is zero, which counts its bits: 100 gives 7, zero or less gives 0. battleShoot
// takes the result as damage.
int MirvexEngine::battlePowerLevel(int32 v) {
	int n = 0;
	while (v > 0) {
		v >>= 1;
		n++;
	}
	return n;
}

void MirvexEngine::battleInit() {
	noteCall("battleInit");
	battleEntrance = Locate();
	battleEntrance.x = kBattleEntranceX;
	battleEntrance.y = kBattleEntranceY;
	battleEntrance.heading = battleEntrance.viewAngle = 32;
	battleShip = Locate();
	battleShip.heading = battleShip.viewAngle = 32;
	separationIndex = 0;
	respawnAlongY = false;
	projectileActive = false;
	projectileLife = 0;
	mountainStep = MAX<int32>(1, _viewRect.width() / 59);
	// One value more than the profile has entries, so that the averaging below can read r[i + 1]
	// at i = 255.
	int32 r[257];
	for (int32 &v : r)
		v = (int32)(_random.getRandomNumber(32767) % 32) + 10;
	for (int i = 0; i < 256; i++)
		horizonProfile[i] = (r[i] + r[i + 1]) / 2;
}

void MirvexEngine::battleSet() {
	noteCall("battleSet");
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			Locate &tank = battleTanks[4 * j + i];
			tank = Locate();
			tank.x = kBattleSectorSize * i - 12138;
			tank.y = kBattleSectorSize * j - 12138;
			tank.heading = tank.viewAngle = (uint8)_random.getRandomNumber(255);
			tank.jawAngle = 0;
			tank.jawStep = 4;
			tank.kind = kBattleKindTank;
			tank.health = (int32)(_random.getRandomNumber(255) % 16) + 15;
			for (int k = 0; k < kBattleSectorPyramids; k++) {
				int32 x, y;
				// Places are drawn again until one fits. The inner loops hold the centre a margin
				// away from both sector edges; the outer one keeps the buildings free. The
				// entrance's box reaches 1199 units toward lower x, the side of its door zone in
				// battleCommand, so the way in stays open.
				do {
					do
						x = kBattleSectorSize * i + (int32)(_random.getRandomNumber(32767) % kBattleSectorSize) + kBattlePyramidMargin;
					while (x > kBattleSectorSize * (i + 1) - kBattlePyramidMargin);
					do
						y = kBattleSectorSize * j + (int32)(_random.getRandomNumber(32767) % kBattleSectorSize) + kBattlePyramidMargin;
					while (y > kBattleSectorSize * (j + 1) - kBattlePyramidMargin);
				} while (inZone(x, y, battleEntrance.x, battleEntrance.y, -1199, 299, -299, 299) || inShipBody(x, y, battleShip));
				// battleOnPyramid and battleDrawPyramids compute the same index, 60 a column and
				// 15 a row; the three have to agree.
				Locate &p = battlePyramids[60 * i + 15 * j + k];
				p = Locate();
				p.x = x;
				p.y = y;
				p.heading = (uint8)_random.getRandomNumber(255);
				p.kind = kBattleKindPyramid;
			}
		}
	}
}

bool MirvexEngine::battleInBuildings(int32 x, int32 y) const {
	return battleInBuildings(x, y, orbit == 0, battleShip, battleEntrance);
}

bool MirvexEngine::battleInBuildings(int32 x, int32 y, bool shipLanded, const Locate &ship, const Locate &entrance) {
	return (shipLanded && inShipBody(x, y, ship)) || inEntranceBody(x, y, entrance);
}

int MirvexEngine::battleTankAt(int32 x, int32 y) const {
	for (int i = 0; i < kBattleTankCount; i++) {
		if (inBox(x, y, battleTanks[i], 149))
			return i;
	}
	return -1;
}

bool MirvexEngine::battleOnPyramid(int32 x, int32 y) const {
	return battleOnPyramid(x, y, battlePyramids);
}

// Searches the point's own sector alone, which relies on the margin battleSet keeps at the sector
// edges. The point is wrapped first because it may be negative: -100 becomes 32668, in the last
// column.
bool MirvexEngine::battleOnPyramid(int32 x, int32 y, const Locate *pyramids) {
	const int32 wx = wrapBattleCoord(x), wy = wrapBattleCoord(y);
	const Locate *sector = &pyramids[60 * (wx / kBattleSectorSize) + 15 * (wy / kBattleSectorSize)];
	for (int k = 0; k < kBattleSectorPyramids; k++) {
		if (inBox(wx, wy, sector[k], 149))
			return true;
	}
	return false;
}

// The differences are signed: drawing stops once the tank is at least 2000 units ahead of the
// player toward higher x or higher y. A tank that already is keeps its place.
void MirvexEngine::battleRelocateTank(Locate &tank) {
	// The new places lie in 0..32767 and the player may stand anywhere: beyond 30767 in both
	// axes none of them is far enough ahead, so the tries are bounded.
	for (int tries = 0; tries < kMaxTankRedraws && tank.x - _player.x <= 1999 && tank.y - _player.y <= 1999; tries++) {
		tank.x = (int32)_random.getRandomNumber(32767);
		tank.y = (int32)_random.getRandomNumber(32767);
	}
}

// A blocked move plays the bump and leaves the player in place. The door strips lie inside the
// building bodies, so they are tested before battleInBuildings, which would otherwise turn the
// player away at the door.
void MirvexEngine::battleCommand(int32 x, int32 y) {
	noteCall(Common::String::format("battleCommand %d %d", x, y));
	x = battleNormalizeCoord(x);
	y = battleNormalizeCoord(y);
	if (battleTankAt(x, y) >= 0) {
		_sound->play(kSoundBump, false);
		return;
	}
	if (orbit == 0 && inZone(x, y, battleShip.x, battleShip.y, -349, -1, -74, 74)) {
		enterMirvexFromBattle(1, 900, 3000);
		return;
	}
	if (inZone(x, y, battleEntrance.x, battleEntrance.y, -299, -1, -74, 74)) {
		enterMirvexFromBattle(2, 384, 640);
		return;
	}
	if (battleInBuildings(x, y) || battleOnPyramid(x, y)) {
		_sound->play(kSoundBump, false);
		return;
	}
	_player.x = x;
	_player.y = y;
	// The position stays signed, but the cell comes from the wrapped value: x = -100 gives 32668 /
	// 256 = 127.
	_player.cellX = wrapBattleCoord(x) / 256;
	_player.cellY = wrapBattleCoord(y) / 256;
}

void MirvexEngine::enterMirvexFromBattle(int newLevel, int32 x, int32 y) {
	noteCall(Common::String::format("enterMirvexFromBattle %d %d %d", newLevel, x, y));
	playTunnelAirlockEffect();
	gameMode = kModeMaze;
	projectileActive = false;
	projectileLife = 0;
	// Saved ahead of loadMap and put back afterwards, so the player looks the same way after
	// passing the door.
	const uint8 heading = _player.heading, viewAngle = _player.viewAngle;
	const int8 pitch = _player.pitch;
	// The battle cell is no cell of the level: nothing of it is left in the level's grid.
	_player.cellX = _player.cellY = -1;
	loadMap(newLevel);
	if (level != newLevel)
		return;
	// The level puts the player at its start; the way in from outside puts it at (x, y).
	if (_map.robots[_player.cellX][_player.cellY] == kPlayerMark)
		_map.robots[_player.cellX][_player.cellY] = 0;
	_player.x = x;
	_player.y = y;
	_player.cellX = x / 256;
	_player.cellY = y / 256;
	_player.heading = heading;
	_player.viewAngle = viewAngle;
	_player.pitch = pitch;
	if (_player.cellX >= 0 && _player.cellX < kMapSize && _player.cellY >= 0 && _player.cellY < kMapSize)
		_map.robots[_player.cellX][_player.cellY] = kPlayerMark;
}

// Targets come from the last renderBattle: its draw list, with the screen box and depth of the
// objects. The power is taken before the lookup, so a miss costs 2 as well.
void MirvexEngine::battleShoot() {
	noteCall("battleShoot");
	if (power[0] <= 0 || weapons <= 0 || _forklift != 0)
		return;
	_sound->play(kSoundPlayerFires, false);
	const Common::Point aim = getAimPoint();
	doShootCircles(aim.x, aim.y);
	if (!setPower(-2, 0, 0))
		return;
	// The nearest object whose box holds the aim point wins, whatever its kind, so a pyramid
	// shields a tank behind it.
	Locate *hit = nullptr;
	int32 best = 11584;
	for (int i = 0; i < battleDrawCount; i++) {
		Locate *o = battleDrawList[i];
		if (o->boundLeft < aim.x && aim.x < o->boundRight && o->boundTop < aim.y && aim.y < o->boundBottom && o->depth < best) {
			best = o->depth;
			hit = o;
		}
	}
	if (!hit || hit->depth > 3999)
		return;
	// The hole shrinks with distance: 20 at depth 1024, 5 at 3999. A depth of zero or less takes a
	// fixed 50, which avoids the division.
	doBurnHole(aim.x, aim.y, hit->depth <= 0 ? 50 : CLIP<int32>(20480 / hit->depth, 1, 100));
	if (hit->kind != kBattleKindTank)
		return;
	// A tank survives at zero and is beaten below it. With power between 64 and 127 the damage is
	// 7, so a health of 15 goes to 8, 1 and -6.
	hit->health -= battlePowerLevel(power[0]);
	if (hit->health >= 0)
		return;
	hit->health = (int32)(_random.getRandomNumber(15) % 16) + 15;
	// The beaten tank is reused, 16000 units from the player on one axis and at a random offset on
	// the other, the axes taking turns. Sums wrap to 16 bits: 20000 + 16000 becomes -29536.
	if (respawnAlongY) {
		hit->x = battleNormalizeCoord(_player.x + 16000);
		hit->y = battleNormalizeCoord(_player.y + (int32)_random.getRandomNumber(32767));
	} else {
		hit->x = battleNormalizeCoord(_player.x + (int32)_random.getRandomNumber(32767));
		hit->y = battleNormalizeCoord(_player.y + 16000);
	}
	respawnAlongY = !respawnAlongY;
	_sound->play(kSoundHit, false);
}

// Moves the projectile, then tests the player, the tanks and the obstacles in that order. False
// means that setPower refused the loss, and battleThink must stop its tick.
bool MirvexEngine::battleProjCommand(int32 x, int32 y) {
	x = battleNormalizeCoord(x);
	y = battleNormalizeCoord(y);
	battleProjectile.x = x;
	battleProjectile.y = y;
	if (inBox(x, y, _player, 199)) {
		meGetShot();
		if (!setPower(-4, -4, -4))
			return false;
		_sound->play(kSoundHit, false);
		projectileActive = false;
		return true;
	}
	const int tank = battleTankAt(x, y);
	if (tank >= 0) {
		battleRelocateTank(battleTanks[tank]);
		_sound->play(kSoundBump, false);
		projectileActive = false;
		return true;
	}
	if (battleInBuildings(x, y) || battleOnPyramid(x, y)) {
		_sound->play(kSoundBump, false);
		projectileActive = false;
	}
	return true;
}

void MirvexEngine::battleThink() {
	noteCall("battleThink");
	if (projectileActive) {
		const uint8 a = objWorldAng(battleProjectile.heading);
		const int32 tx = battleNormalizeCoord(battleProjectile.x + 4 * _cos[a]);
		const int32 ty = battleNormalizeCoord(battleProjectile.y + 4 * _sin[a]);
		// The life is tested before it is lowered, and the step is carried out even when it has
		// run out: from 10, a shot makes up to eleven steps.
		if (projectileLife-- == 0)
			projectileActive = false;
		// A shot that kills ends the tick: the game the death screen went on with is left as it is.
		if (!battleProjCommand(tx, ty))
			return;
	}

	// One tank a tick is the anchor that others must keep away from; sixteen ticks go round them
	// all. The mask needs a power of two as tank count. The anchor's place is copied because the
	// loop moves that tank too.
	const int k = separationIndex & (kBattleTankCount - 1);
	const int32 a = battleTanks[k].x, b = battleTanks[k].y;
	int candidate = -1;
	int32 best = 4000;
	for (int i = 0; i < kBattleTankCount; i++) {
		Locate &tank = battleTanks[i];
		if (i != k && inZone(tank.x, tank.y, a, b, -149, 149, -149, 149))
			battleRelocateTank(tank);

		const uint8 f = objWorldAng(tank.heading);
		int32 t = tank.x - _player.x, m = tank.y - _player.y;
		const bool far = ABS(t) > 4000 || ABS(m) > 4000;
		int32 d = 0;
		if (far) {
			t = shiftRight(t, 8);
			m = shiftRight(m, 8);
			const int32 side = t * _sin[f] - m * _cos[f];
			tank.heading = (uint8)(tank.heading + (side < 0 ? -4 : side > 0 ? 4 : 0));
		} else {
			// Dividing by the distance makes side about 128 times the sine of the angle between
			// the heading and the line to the player. Below 10 the turn drops from 4 to 1 for a
			// finer aim. At zero the tank may fire, and the nearest such tank is chosen.
			d = (int32)isqrt((uint32)(t * t + m * m));
			if (d > 0) {
				const int32 side = (t * _sin[f] - m * _cos[f]) / d;
				const int turn = ABS(side) < 10 ? 1 : 4;
				tank.heading = (uint8)(tank.heading + (side < 0 ? -turn : side > 0 ? turn : 0));
				if (side == 0 && !projectileActive && d < best) {
					best = d;
					candidate = i;
				}
			}
		}

		// The step follows the heading after the turn and covers about 32 units. Pyramids do not
		// stop a tank; a building makes it turn by 8 and stay put for this tick.
		if (far || d > 250) {
			const uint8 g = objWorldAng(tank.heading);
			const int32 tx = battleNormalizeCoord(tank.x + shiftRight(_cos[g], 2));
			const int32 ty = battleNormalizeCoord(tank.y + shiftRight(_sin[g], 2));
			if (battleInBuildings(tx, ty)) {
				tank.heading = (uint8)(tank.heading + 8);
			} else {
				tank.x = tx;
				tank.y = ty;
			}
		} else {
			_sound->play(kSoundBump, false);
		}
		tank.viewAngle = tank.heading;
	}
	separationIndex = (k + 1) % kBattleTankCount;

	if (candidate >= 0) {
		const Locate &tank = battleTanks[candidate];
		_sound->play(kSoundTankFires, false);
		const uint8 g = objWorldAng(tank.heading);
		battleProjectile.heading = tank.heading;
		battleProjectile.viewAngle = tank.viewAngle;
		// The shot starts about 256 units ahead, or 181 on both axes along a diagonal, and so
		// outside the 149-unit box of the tank that fires it.
		battleProjectile.x = battleNormalizeCoord(tank.x + 2 * _cos[g]);
		battleProjectile.y = battleNormalizeCoord(tank.y + 2 * _sin[g]);
		projectileLife = 10;
		projectileActive = true;
	}
}

} // End of namespace Mirvex
