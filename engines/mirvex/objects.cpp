// The objects of the station that the player touches to see them close up: each stands against a
// wall of its cell, and stepping into that wall opens its panel.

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
	if (_map.things.size() >= kPlayerMark - 1)
		return false;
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
		_map.things.push_back(t);
		_map.robots[nx][ny] = (byte)_map.things.size();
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
