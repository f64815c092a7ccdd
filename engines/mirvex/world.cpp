// The world of the current level: powers, doors, levels and the player's steps.

#include "mirvex/mirvex.h"

#include "common/file.h"
#include "common/textconsole.h"

#include "mirvex/level_file.h"

namespace Mirvex {

bool MirvexEngine::setPower(int32 delta0, int32 delta1, int32 delta2) {
	const int32 deltas[3] = { delta0, delta1, delta2 };
	for (int i = 0; i < 3; i++) {
		const int64 v = (int64)power[i] + deltas[i];
		power[i] = v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : (int32)v);
	}
	updateDOSPowerBars();
	if (power[1] > 0)
		return true;
	terminateGame(false);
	return false;
}

namespace {

// The neighbour across side `side` of a cell and the slot of the same wall seen from there.
bool neighbourOf(int x, int y, int side, int &nx, int &ny, int &nside) {
	static const int dx[4] = { 0, 1, -1, 0 };
	static const int dy[4] = { 1, 0, 0, -1 };
	static const int opposite[4] = { kSlotYMinus, kSlotXMinus, kSlotXPlus, kSlotYPlus };
	nx = x + dx[side];
	ny = y + dy[side];
	nside = opposite[side];
	return nx >= 0 && ny >= 0 && nx < kFeatureGrid && ny < kFeatureGrid;
}

} // End of anonymous namespace

bool MirvexEngine::setDoorState(int x, int y, int side, int closed) {
	if (x < 0 || y < 0 || x >= kFeatureGrid || y >= kFeatureGrid || side < 0 || side > 3)
		return false;
	WallFeature &f = _map.features[x][y][side];
	if (f.type != kFeatureDoor && f.type != kFeatureAirlock)
		return false;
	const byte newState = closed ? 1 : 0;
	const bool changed = f.closed != newState;
	f.closed = newState;
	int nx, ny, nside;
	if (neighbourOf(x, y, side, nx, ny, nside)) {
		WallFeature &g = _map.features[nx][ny][nside];
		if (g.type == f.type)
			g.closed = newState;
	}
	if (f.type == kFeatureDoor) {
		if (!newState)
			_sound->play(25, false);
	} else if (changed) {
		if (!newState)
			_map.openAirlocks++;
		else if (_map.openAirlocks > 0)
			_map.openAirlocks--;
	}
	return true;
}

void MirvexEngine::startNewGame() {
	_map.clear();
	// A new game's play time counts from 0, as its saves show.
	setTotalPlayTime(0);
	// The engine's run read the levels at start; a game begun without it reads them here.
	if (!_hasLevels)
		loadLevelFile();
	for (int i = 0; i < kLevelCount; i++)
		_levels[i] = _newGameLevels[i];
	// A new game starts with nothing seen: the automap must not show the last game's cells.
	memset(_visited, 0, sizeof(_visited));
	power[0] = power[1] = power[2] = 256;
	coreState[0] = coreState[1] = 0;
	corePower[0] = corePower[1] = 2;
	corePower[2] = 0;
	coreIndex = 0;
	weapons = armor = orbit = unlocked = 0;
	action0 = action1 = 0;
	_forklift = _carriedType = 0;
	gameMode = kModeMaze;
	panelResult = _panelDoor = elevatorFloor = slideNumber = 0;
	airlockWall[0] = airlockWall[1] = airlockWall[2] = -1;
	airlockBreach = teleDoorOpen = teleportUsed = false;
	_teleBooth[0] = _teleBooth[1] = -1;
	updateDOSPowerBars();
	updateViewportLayout();
	battleInit();
	battleSet();
	deleteAnimation();
	level = 0;
	loadMap(1);
	_worldBuilt = true;
}

void MirvexEngine::loadMap(int newLevel) {
	noteCall(Common::String::format("loadMap %d", newLevel));
	if (newLevel < 1 || newLevel > kLevelCount)
		return;
	if (level >= 1 && level <= kLevelCount) {
		if (_player.cellX >= 0 && _player.cellX < kMapSize && _player.cellY >= 0 && _player.cellY < kMapSize &&
		    _map.robots[_player.cellX][_player.cellY] == kPlayerMark)
			_map.robots[_player.cellX][_player.cellY] = 0;
		_levels[level - 1] = _map;
	}
	level = newLevel;
	_map = _levels[level - 1];
	_player = Locate();
	_player.cellX = _map.startX;
	_player.cellY = _map.startY;
	_player.x = (_player.cellX << 8) + 128;
	_player.y = (_player.cellY << 8) + 128;
	_player.heading = _player.viewAngle = _map.startHeading;
	_map.robots[_player.cellX][_player.cellY] = kPlayerMark;
}

bool MirvexEngine::loadLevelFile() {
	Common::File file;
	if (!file.open(Common::Path(kLevelFileName)))
		return false;
	Common::Array<byte> data;
	data.resize((uint)file.size());
	if (file.read(data.data(), data.size()) != data.size())
		return false;
	int count = 0;
	if (!readLevelFile(data.data(), data.size(), _newGameLevels, count))
		return false;
	_hasLevels = true;
	return true;
}

bool MirvexEngine::passAirlock(const WallFeature &f) {
	if (f.type != kFeatureAirlock || f.destLevel != kSurfaceLevel)
		return false;
	if (orbit != 0 || (armor <= 0 && _forklift <= 0)) {
		terminateGame(false);
		return true;
	}
	playTunnelAirlockEffect();
	// The player leaves the level: its cell is free again.
	if (_player.cellX >= 0 && _player.cellX < kMapSize && _player.cellY >= 0 && _player.cellY < kMapSize &&
	    _map.robots[_player.cellX][_player.cellY] == kPlayerMark)
		_map.robots[_player.cellX][_player.cellY] = 0;
	gameMode = kModeBattle;
	projectileActive = false;
	battleProjectile = Locate();
	_player.x = f.destX * 256;
	_player.y = f.destY * 256;
	normalizeBattlePlayerPosition();
	return true;
}

void MirvexEngine::normalizeBattlePlayerPosition() {
	_player.x = battleNormalizeCoord(_player.x);
	_player.y = battleNormalizeCoord(_player.y);
	_player.cellX = wrapBattleCoord(_player.x) / 256;
	_player.cellY = wrapBattleCoord(_player.y) / 256;
}

void MirvexEngine::turnPlayer(int delta) {
	_player.heading = (uint8)(_player.heading + delta);
	_player.viewAngle = (uint8)(_player.viewAngle + delta);
}

void MirvexEngine::stepPlayer(int dir) {
	static const int dx[4] = { 0, 1, -1, 0 };
	static const int dy[4] = { 1, 0, 0, -1 };
	const int side = facingSide(dir < 0 ? 2 : 0);
	const int x = _player.cellX, y = _player.cellY;
	const int nx = x + dx[side], ny = y + dy[side];
	if (nx < 0 || ny < 0 || nx >= kMapSize || ny >= kMapSize)
		return;
	bool wall = hasWall(x, y, side);
	if (x < kFeatureGrid && y < kFeatureGrid) {
		const WallFeature &f = _map.features[x][y][side];
		if (f.type == kFeaturePanelObject) {
			openObjectPanel(f);
			return;
		}
		if (f.type == kFeatureElevator) {
			openElevatorPanel(x, y, side);
			return;
		}
		// A closed door or any airlock: its panel decides whether the player passes.
		if ((f.type == kFeatureDoor && f.closed) || f.type == kFeatureAirlock) {
			if (!openPassagePanel(x, y, side))
				return;
			setDoorState(x, y, side, 0);
			if (f.type == kFeatureAirlock && passAirlock(f))
				return;
			wall = false;
		}
	}
	if (wall)
		return;
	if (_map.robots[nx][ny] != 0) {
		// Only forward: the forklift, a load or a booth in the way opens its panel.
		if (dir > 0)
			touchObject(nx, ny);
		return;
	}
	if (_map.robots[x][y] == kPlayerMark)
		_map.robots[x][y] = 0;
	_map.robots[nx][ny] = kPlayerMark;
	_player.cellX = nx;
	_player.cellY = ny;
	_player.x = (nx << 8) + 128;
	_player.y = (ny << 8) + 128;
	_muteCollisionSound = false;
}

} // End of namespace Mirvex
