// Saved games: "MVXS", a big-endian 16-bit version, the game state, the player, every level as
// last seen, the visited cells and a sized block for the battle state.

#include "mirvex/mirvex.h"

#include "common/memstream.h"
#include "common/stream.h"

#include "mirvex/level_file.h"

namespace Mirvex {

namespace {

const uint16 kSaveVersion = 1;

void writeLocate(Common::WriteStream &out, const Locate &l) {
	out.writeByte(l.heading);
	out.writeByte(l.viewAngle);
	out.writeByte((byte)l.pitch);
	const int32 fields[] = { l.x, l.y, l.cellX, l.cellY, l.boundRight, l.boundLeft, l.boundBottom, l.boundTop,
	                         l.jawAngle, l.jawStep, l.health, l.kind, l.depth };
	for (int32 v : fields)
		out.writeSint32BE(v);
}

void readLocate(Common::ReadStream &in, Locate &l) {
	l.heading = in.readByte();
	l.viewAngle = in.readByte();
	l.pitch = (int8)in.readByte();
	int32 *fields[] = { &l.x, &l.y, &l.cellX, &l.cellY, &l.boundRight, &l.boundLeft, &l.boundBottom, &l.boundTop,
	                    &l.jawAngle, &l.jawStep, &l.health, &l.kind, &l.depth };
	for (int32 *v : fields)
		*v = in.readSint32BE();
}

// The scalar game state, in save order.
Common::Array<int32 *> stateFields(MirvexEngine &e) {
	Common::Array<int32 *> f;
	int32 *list[] = { &e.level, &e.gameMode, &e.coreIndex, &e.coreState[0], &e.coreState[1], &e.corePower[0],
	                  &e.corePower[1], &e.corePower[2], &e.power[0], &e.power[1], &e.power[2], &e.weapons, &e.armor,
	                  &e.orbit, &e.unlocked, &e._forklift, &e._carriedType };
	for (int32 *p : list)
		f.push_back(p);
	return f;
}

bool inRange(int32 v, int32 lo, int32 hi) {
	return v >= lo && v <= hi;
}

const uint32 kLocateSize = 3 + 13 * 4;

// The scalar state, in the order of stateFields, is one the game can be in: a level, the battle or
// the maze, a reactor, its states and powers, powers never below zero, armour and weapons of 0 to
// 3, the flags, on foot or driving the forklift (empty or loaded) and the load on the fork.
bool playableState(const Common::Array<int32> &s) {
	const struct {
		int32 lo, hi;
	} ranges[] = {
		{ 1, kLevelCount },       // level
		{ kModeBattle, kModeMaze }, // game mode
		{ 0, 1 },                 // the current reactor
		{ 0, 2 }, { 0, 2 },       // the reactors' states
		{ 0, 2 }, { 0, 2 }, { 0, 2 }, // their powers and the carried core's
		{ 0, INT32_MAX }, { 0, INT32_MAX }, { 0, INT32_MAX }, // weapon power, life, the third
		{ 0, 3 }, { 0, 3 },       // weapons, armour
		{ 0, 1 }, { 0, 1 },       // orbit, unlocked
		{ 0, 2 },                 // forklift
		{ 0, 255 },               // the carried thing's type
	};
	if (s.size() != ARRAYSIZE(ranges))
		return false;
	for (uint i = 0; i < s.size(); i++) {
		if (!inRange(s[i], ranges[i].lo, ranges[i].hi))
			return false;
	}
	// Something is on the fork exactly while the forklift carries, and it is a load the fork
	// lifts: a cryogenic chamber, a box, a crate, a teleporter or a reactor core.
	const int32 forklift = s[15], carried = s[16];
	const bool load = carried == kObjectCryo || carried == kObjectBox || carried == kObjectCrate ||
	                  carried == kObjectTeleporter || carried == kObjectReactorCore;
	return forklift == 2 ? load : carried == 0;
}

// The airlock walls of a level that stand open, a wall open when either of its sides is: each
// airlock the player opens raises the level's count by one and each he closes lowers it, so the
// count the game keeps is never above this.
int32 openAirlockWalls(const LevelMap &map) {
	static const int dx[4] = { 0, 1, -1, 0 };
	static const int dy[4] = { 1, 0, 0, -1 };
	static const int opposite[4] = { kSlotYMinus, kSlotXMinus, kSlotXPlus, kSlotYPlus };
	int32 open = 0;
	for (int x = 0; x < kFeatureGrid; x++) {
		for (int y = 0; y < kFeatureGrid; y++) {
			for (int side = 0; side < kFeatureSlots; side++) {
				const WallFeature &f = map.features[x][y][side];
				if (f.type != kFeatureAirlock)
					continue;
				// A wall with an airlock on both sides is counted once, from the cell of the lower x or y.
				const WallFeature *g = nullptr;
				if (side < 4) {
					const int nx = x + dx[side], ny = y + dy[side];
					if (nx >= 0 && ny >= 0 && nx < kFeatureGrid && ny < kFeatureGrid && map.features[nx][ny][opposite[side]].type == kFeatureAirlock) {
						if (nx < x || ny < y)
							continue;
						g = &map.features[nx][ny][opposite[side]];
					}
				}
				if (!f.closed || (g && !g->closed))
					open++;
			}
		}
	}
	return open;
}

// Whether an airlock of one of the levels leads out onto the field at (x, y): the way out puts the
// player there wherever it lies, a building or a pyramid not excepted.
bool isAirlockWayOut(const Common::Array<LevelMap> &levels, int32 x, int32 y) {
	for (const LevelMap &l : levels) {
		for (const auto &column : l.features) {
			for (const auto &cell : column) {
				for (const WallFeature &f : cell) {
					if (f.type == kFeatureAirlock && f.destLevel == kSurfaceLevel && battleNormalizeCoord(f.destX * 256) == x &&
					    battleNormalizeCoord(f.destY * 256) == y)
						return true;
				}
			}
		}
	}
	return false;
}

} // End of anonymous namespace

// The battle state: the tanks, the entrance, the ship and the projectile, whether it flies and its
// life, the separation index, the horizon profile and the pyramids.
const uint32 MirvexEngine::kBattleStateSize = (kBattleTankCount + 3 + kBattlePyramidCount) * kLocateSize + 1 + 4 + 4 + 256 * 4;

void MirvexEngine::writeBattleState(Common::WriteStream &out) const {
	for (const Locate &t : battleTanks)
		writeLocate(out, t);
	writeLocate(out, battleEntrance);
	writeLocate(out, battleShip);
	writeLocate(out, battleProjectile);
	out.writeByte(projectileActive ? 1 : 0);
	out.writeSint32BE(projectileLife);
	out.writeSint32BE(separationIndex);
	for (int32 h : horizonProfile)
		out.writeSint32BE(h);
	for (const Locate &p : battlePyramids)
		writeLocate(out, p);
}

bool MirvexEngine::readBattleState(Common::ReadStream &in, const Locate *standing, bool shipLanded) {
	Locate tanks[kBattleTankCount], entrance, ship, projectile;
	Common::Array<Locate> pyramids;
	pyramids.resize(kBattlePyramidCount);
	int32 profile[256];
	for (Locate &t : tanks)
		readLocate(in, t);
	readLocate(in, entrance);
	readLocate(in, ship);
	readLocate(in, projectile);
	const byte active = in.readByte();
	const int32 life = in.readSint32BE();
	const int32 separation = in.readSint32BE();
	for (int32 &h : profile)
		h = in.readSint32BE();
	for (Locate &p : pyramids)
		readLocate(in, p);
	if (in.eos() || in.err())
		return false;
	// Only what the game itself makes: 16-bit positions, tanks and pyramids of their kinds, a tank
	// index, the mountains' heights, jaws that swing and health a shot can take from; the ship and
	// the entrance where the field is made with them, and every pyramid inside its own sector (the
	// sector's list is what blocks a move: one placed elsewhere would neither block nor be left).
	auto position = [](const Locate &l) { return battleNormalizeCoord(l.x) == l.x && battleNormalizeCoord(l.y) == l.y; };
	for (const Locate &t : tanks) {
		if (!position(t) || t.kind != kBattleKindTank || !inRange(t.jawAngle, -64, 64) || !inRange(t.jawStep, -64, 64) ||
		    !inRange(t.health, -64, 65535))
			return false;
	}
	if (entrance.x != kBattleEntranceX || entrance.y != kBattleEntranceY || ship.x != 0 || ship.y != 0 || !position(projectile) ||
	    !inRange(separation, 0, kBattleTankCount - 1) || !inRange(life, -1, 10))
		return false;
	for (int32 h : profile) {
		if (!inRange(h, 10, 41))
			return false;
	}
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			for (int k = 0; k < kBattleSectorPyramids; k++) {
				const Locate &p = pyramids[60 * i + 15 * j + k];
				const int32 x0 = kBattleSectorSize * i + kBattlePyramidMargin, y0 = kBattleSectorSize * j + kBattlePyramidMargin;
				const int32 span = kBattleSectorSize - 2 * kBattlePyramidMargin;
				if (p.kind != kBattleKindPyramid || !inRange(p.x, x0, x0 + span) || !inRange(p.y, y0, y0 + span))
					return false;
			}
		}
	}
	// Every step that would end in a building or on a pyramid is refused: a player saved inside one
	// could never move again.
	if (standing && (battleInBuildings(standing->x, standing->y, shipLanded, ship, entrance) ||
	                 battleOnPyramid(standing->x, standing->y, pyramids.data())))
		return false;
	for (int i = 0; i < kBattleTankCount; i++)
		battleTanks[i] = tanks[i];
	battleEntrance = entrance;
	battleShip = ship;
	battleProjectile = projectile;
	projectileActive = active != 0;
	projectileLife = life;
	separationIndex = separation;
	memcpy(horizonProfile, profile, sizeof(profile));
	for (int i = 0; i < kBattlePyramidCount; i++)
		battlePyramids[i] = pyramids[i];
	battleDrawCount = 0;
	return true;
}

Common::Error MirvexEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	if (!stream)
		return Common::Error(Common::kWritingFailed);
	Common::WriteStream &out = *stream;
	out.write("MVXS", 4);
	out.writeUint16BE(kSaveVersion);
	for (int32 *v : stateFields(*this))
		out.writeSint32BE(*v);
	const byte options[] = { _crosshair, _manualTargetting, _dashboard, _automap };
	out.write(options, sizeof(options));
	writeLocate(out, _player);
	for (int i = 0; i < kLevelCount; i++) {
		const LevelMap &l = i == level - 1 ? _map : _levels[i];
		writeLevel(out, l);
		out.writeSint32BE(l.openAirlocks);
	}
	out.write(_visited, sizeof(_visited));
	out.writeUint32BE(kBattleStateSize);
	writeBattleState(out);
	return out.err() ? Common::Error(Common::kWritingFailed) : Common::Error(Common::kNoError);
}

Common::Error MirvexEngine::loadGameStream(Common::SeekableReadStream *stream) {
	if (!stream)
		return Common::Error(Common::kReadingFailed);
	// Everything is read into a copy first, so a damaged save leaves the game as it is.
	Common::SeekableReadStream &in = *stream;
	byte magic[4];
	if (in.read(magic, 4) != 4 || memcmp(magic, "MVXS", 4) != 0 || in.readUint16BE() != kSaveVersion)
		return Common::Error(Common::kReadingFailed, "not a saved game of this version");
	Common::Array<int32> state;
	for (uint i = 0; i < stateFields(*this).size(); i++)
		state.push_back(in.readSint32BE());
	byte options[4];
	in.read(options, sizeof(options));
	Locate player;
	readLocate(in, player);
	Common::Array<LevelMap> levels;
	levels.resize(kLevelCount);
	for (LevelMap &l : levels) {
		if (!readLevel(in, l))
			return Common::Error(Common::kReadingFailed, "truncated level");
		l.openAirlocks = in.readSint32BE();
		if (!inRange(l.openAirlocks, 0, openAirlockWalls(l)))
			return Common::Error(Common::kReadingFailed, "damaged count of open airlocks");
	}
	Common::Array<byte> visited;
	visited.resize(sizeof(_visited));
	const uint32 visitedRead = in.read(visited.data(), visited.size());
	const uint32 battleSize = in.readUint32BE();
	if (in.eos() || in.err() || visitedRead != visited.size() || battleSize > in.size() - in.pos())
		return Common::Error(Common::kReadingFailed, "truncated");
	Common::Array<byte> battle;
	battle.resize(battleSize);
	if (battleSize && in.read(battle.data(), battleSize) != battleSize)
		return Common::Error(Common::kReadingFailed, "truncated");
	if (!playableState(state))
		return Common::Error(Common::kReadingFailed, "damaged game state");
	// Outside, the player's cell is that of the battle field (0 to 127), made from the position.
	const bool outside = state[1] == kModeBattle;
	const int32 cells = outside ? 32768 / 256 : kMapSize;
	if (!inRange(player.cellX, 0, cells - 1) || !inRange(player.cellY, 0, cells - 1))
		return Common::Error(Common::kReadingFailed, "position out of range");
	// In the maze the player's cell is the one his position lies in, and his level's grid marks
	// him there (every step, ride and way in from outside puts both in place together).
	if (!outside && (player.x / 256 != player.cellX || player.y / 256 != player.cellY ||
	                 levels[state[0] - 1].robots[player.cellX][player.cellY] != kPlayerMark))
		return Common::Error(Common::kReadingFailed, "the player's cell is not where he stands");
	// The options are switches, on or off.
	for (byte o : options) {
		if (o > 1)
			return Common::Error(Common::kReadingFailed, "damaged options");
	}
	// Out on the field the player stands where a step of his can end, or where an airlock's way out
	// put him.
	const int32 fieldX = battleNormalizeCoord(player.x), fieldY = battleNormalizeCoord(player.y);
	const bool standsFree = !outside || isAirlockWayOut(levels, fieldX, fieldY);
	Locate standing = player;
	standing.x = fieldX;
	standing.y = fieldY;
	const bool shipLanded = state[13] == 0;
	// An empty battle block (an older save) leaves the battle world as it is.
	if (battleSize) {
		Common::MemoryReadStream battleIn(battle.data(), battleSize);
		if (battleSize != kBattleStateSize || !readBattleState(battleIn, standsFree ? nullptr : &standing, shipLanded))
			return Common::Error(Common::kReadingFailed, "damaged battle state");
	} else if (!standsFree && (battleInBuildings(fieldX, fieldY, shipLanded, battleShip, battleEntrance) ||
	                           battleOnPyramid(fieldX, fieldY, battlePyramids))) {
		return Common::Error(Common::kReadingFailed, "damaged battle state");
	}

	Common::Array<int32 *> fields = stateFields(*this);
	for (uint i = 0; i < fields.size(); i++)
		*fields[i] = state[i];
	_crosshair = options[0];
	_manualTargetting = options[1];
	_dashboard = options[2];
	_automap = options[3];
	_player = player;
	// The dashboard's power bars show the powers loaded.
	updateDOSPowerBars();
	for (int i = 0; i < kLevelCount; i++)
		_levels[i] = levels[i];
	_map = _levels[level - 1];
	const byte *v = visited.data();
	for (int l = 0; l < kLevelCount; l++)
		for (int x = 0; x < kMapSize; x++)
			for (int y = 0; y < kMapSize; y++)
				_visited[l][x][y] = *v++ ? 1 : 0;

	deleteAnimation();
	panelResult = _panelDoor = elevatorFloor = 0;
	airlockWall[0] = airlockWall[1] = airlockWall[2] = -1;
	airlockBreach = teleDoorOpen = teleportUsed = false;
	_teleBooth[0] = _teleBooth[1] = -1;
	if (outside)
		normalizeBattlePlayerPosition();
	updateViewportLayout();
	_worldBuilt = true;
	return Common::Error(Common::kNoError);
}

} // End of namespace Mirvex
