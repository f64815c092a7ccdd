// The objects of the station that the player touches to see them close up: each stands against a
// wall of its cell, and stepping into that wall opens its panel.

#include "common/textconsole.h"

#include "mirvex/level_file.h"
#include "mirvex/mirvex.h"

namespace Mirvex {

const char *const kObjectPanelNames[] = { "desk", "vanity", "reactor", "security", "slides", "teleshow", "controls", "suit" };
const int kObjectPanelCount = ARRAYSIZE(kObjectPanelNames);

bool MirvexEngine::openObjectPanel(const WallFeature &f) {
	if (f.type != kFeaturePanelObject || f.destLevel >= kObjectPanelCount)
		return false;
	const Common::String name = kObjectPanelNames[f.destLevel];
	const bool suit = name == "suit";
	if (suit && !currentReactorPowered())
		return false;
	action0 = f.destX;
	action1 = f.destY;
	slideNumber = 1;
	if (!loadAnimation(name))
		return false;
	if (suit) {
		setObjectState(1, 2 * armor + 1);
		setObjectState(3, armor + 1);
		setObjectState(2, 2 * weapons + 1);
		setObjectState(4, weapons + 1);
	}
	playAnimation();
	return true;
}

Thing *MirvexEngine::objectAt(int x, int y) {
	if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize)
		return nullptr;
	const int n = _map.robots[x][y];
	if (n == 0 || n == kPlayerMark || n > (int)_map.things.size() || !_map.things[n - 1].alive)
		return nullptr;
	return &_map.things[n - 1];
}

namespace {

bool isLoad(int32 type) {
	return type == kObjectCryo || type == kObjectBox || type == kObjectCrate || type == kObjectTeleporter || type == kObjectReactorCore;
}

// The number (1-based) a load set down takes in the level's list of things: the first thing that
// has left the level (not alive, and named by no cell of the robot or food grid), else one more at
// the end while the number stays below the player's mark; 0 when there is none. The grids hold a
// number in a byte, so a thing past 255 (or the mark itself) cannot be named.
int freeThingNumber(const LevelMap &map) {
	bool named[256] = {};
	for (int x = 0; x < kMapSize; x++) {
		for (int y = 0; y < kMapSize; y++) {
			named[map.robots[x][y]] = true;
			named[map.food[x][y]] = true;
		}
	}
	const int last = MIN<int>((int)map.things.size(), 255);
	for (int n = 1; n <= last; n++) {
		if (n != kPlayerMark && !named[n] && !map.things[n - 1].alive)
			return n;
	}
	return map.things.size() < kPlayerMark - 1 ? (int)map.things.size() + 1 : 0;
}

} // End of anonymous namespace

bool MirvexEngine::touchObject(int x, int y) {
	Thing *t = objectAt(x, y);
	if (!t)
		return false;
	if (_forklift == 0 && t->type == kObjectTeleporter)
		return openTeleporterPanel(x, y);
	// Plays the panel animation loaded; its item 1 takes the thing off its cell, leaving the
	// forklift in state `forklift` with `carried` on its fork.
	auto takeUp = [&](int forklift, int32 carried) {
		playAnimation();
		if (panelResult == 1) {
			// A load set down here before is on its way again: its record of where it went goes.
			for (uint i = _map.moved.size(); carried && i-- > 0;) {
				const MovedObject &m = _map.moved[i];
				if (m.type == carried && m.level == level && m.x == x && m.y == y) {
					_map.moved.remove_at(i);
					break;
				}
			}
			t->alive = false;
			_map.robots[x][y] = 0;
			_forklift = forklift;
			_carriedType = carried;
		}
		return true;
	};
	if (_forklift == 0 && t->type == kObjectForklift) {
		panelResult = 0;
		if (!loadAnimation("forklift"))
			return false;
		// Item 1 gets in: the forklift goes with the player.
		return takeUp(1, 0);
	}
	if (_forklift == 1 && isLoad(t->type)) {
		const int32 type = t->type;
		panelResult = 0;
		if (!loadLiftAnimation((char)type))
			return false;
		// The fork raised under the load: it is carried off its cell.
		return takeUp(2, type);
	}
	return false;
}

bool MirvexEngine::setDownLoad() {
	if (_forklift != 2 || gameMode != kModeMaze)
		return false;
	const int side = facingSide(0);
	static const int dx[4] = { 0, 1, -1, 0 };
	static const int dy[4] = { 1, 0, 0, -1 };
	const int nx = _player.cellX + dx[side], ny = _player.cellY + dy[side];
	// Only onto the free floor ahead.
	if (hasWall(_player.cellX, _player.cellY, side) || nx < 0 || ny < 0 || nx >= kMapSize || ny >= kMapSize || _map.robots[nx][ny] != 0)
		return false;
	const WallFeature *f = featureAt(_player.cellX, _player.cellY, side);
	if (f && f->type != 0)
		return false;
	// The thing it becomes, and its record of where it went, must fit the level block.
	const int number = freeThingNumber(_map);
	if (number == 0 || _map.moved.size() >= kMaxLevelRecords) {
		warning("%s: level %d has no room for another load; the load stays on the fork", kLevelFileName, level);
		return false;
	}
	panelResult = 0;
	if (!loadLiftAnimation((char)_carriedType))
		return false;
	playAnimation();
	if (panelResult == 1) {
		Thing t;
		t.type = _carriedType;
		t.alive = true;
		t.loc.x = (nx << 8) + 128;
		t.loc.y = (ny << 8) + 128;
		t.loc.cellX = nx;
		t.loc.cellY = ny;
		if (number > (int)_map.things.size())
			_map.things.push_back(t);
		else
			_map.things[number - 1] = t;
		_map.robots[nx][ny] = (byte)number;
		// Where the load went, for the endings that count what was brought home.
		MovedObject m;
		m.type = (byte)_carriedType;
		m.level = (byte)level;
		m.x = (byte)nx;
		m.y = (byte)ny;
		_map.moved.push_back(m);
		_forklift = 1;
		_carriedType = 0;
	}
	return true;
}

} // End of namespace Mirvex
