// Game screens: the live grid and objects are parked in the screen being left and brought back
// from the screen being entered, every object keeping its index.

#include "vemra/vemra.h"

#include "common/textconsole.h"

namespace Vemra {

namespace {

// A picture that is parked with its screen: in use, not an action object, not one-shot.
bool parkedGraphic(const Object &o) {
	return (o.flags & 0x07) == 0x01;
}

} // End of anonymous namespace

void VemraEngine::collectParked(Common::Array<Object> &out) {
	out.clear();
	uint32 count = 0;
	for (uint32 i = 0; i < objects.size(); i++)
		if ((objects[i].flags & 0x03) == 0x03 || parkedGraphic(objects[i]))
			count++;
	out.resize(count);
	// Records already parked (with their owner) are not parked again.
	Common::Array<byte> taken(objects.size(), 0);
	auto available = [&](uint32 i) { return !taken[i] && parkedGraphic(objects[i]); };
	uint32 w = 0;
	auto park = [&](uint32 i, int16 owner) {
		if (w >= out.size())
			return;
		const Object &o = objects[i];
		out[w] = o;
		out[w].index = (int16)w;
		if (owner != -1 || !(o.flags & kObjAction))
			out[w].ownerIndex = owner;
		taken[i] = 1;
		w++;
	};
	for (uint32 i = 0; i < objects.size(); i++) {
		const Object &a = objects[i];
		if (taken[i])
			continue;
		if ((a.flags & 0x03) == 0x03) {
			const int16 oldIndex = a.index;
			const int16 oldLinked = a.linkedGfx;
			const int16 slot = (int16)w;
			const int16 base = a.baseGfx;
			park(i, -1);
			if ((uint32)slot >= out.size())
				continue;
			// The links name the parked copies; a one-shot picture is not parked, so a link to it
			// names nothing after the switch.
			int16 remapped = -1;
			const bool hasBase = base >= 0 && (uint32)base < objects.size() && available((uint32)base);
			if (hasBase) {
				out[slot].baseGfx = out[slot].linkedGfx = (int16)w;
				park((uint32)base, slot);
			} else {
				out[slot].baseGfx = -1;
			}
			for (uint32 k = 0; k < objects.size(); k++) {
				if (available(k) && objects[k].ownerIndex == oldIndex) {
					if (objects[k].index == oldLinked)
						remapped = (int16)w;
					park(k, slot);
				}
			}
			if (!hasBase)
				out[slot].linkedGfx = remapped;
		} else if (available(i) && a.ownerIndex == -1) {
			park(i, -1);
		}
	}
	// A picture whose owner is gone (its record freed or taken by another picture) is parked
	// with nothing and dropped: the screen holds only what it brings back.
	out.resize(w);
}

void VemraEngine::storeToGameScreen(uint32 screenId) {
	if (screenId >= gameScreens.size()) {
		warning("Parking in game screen %u of %u", screenId, gameScreens.size());
		return;
	}
	GameScreen &gs = gameScreens[screenId];
	gs.grid = grid;
	collectParked(gs.objects);
	freeObjects();
}

bool VemraEngine::canSwitchToGameScreen(int32 screenId, bool keep) const {
	if (screenId < 0 || (uint32)screenId >= gameScreens.size()) {
		warning("Switch to game screen %d of %u", screenId, gameScreens.size());
		return false;
	}
	const GameScreen &gs = gameScreens[screenId];
	// The parked objects come back into the pool at their own indexes.
	for (uint32 i = 0; i < gs.objects.size(); i++) {
		if (gs.objects[i].index != (int16)i) {
			warning("Error!  nobj->index != obj.index");
			return false;
		}
	}
	if (currentScreen == -1 || keep) {
		for (uint32 i = 0; i < gs.objects.size() && i < objects.size(); i++) {
			if (objects[i].flags & kObjInUse) {
				warning("Error!  nobj->index != obj.index");
				return false;
			}
		}
	}
	return true;
}

bool VemraEngine::switchToGameScreen(int32 screenId, bool keep) {
	// The switch is checked whole before anything changes.
	if (!canSwitchToGameScreen(screenId, keep))
		return false;
	GameScreen &gs = gameScreens[screenId];
	const bool parks = currentScreen != -1 && !keep;
	if (parks)
		storeToGameScreen((uint32)currentScreen);
	currentScreen = screenId;
	addDirtyRect(Common::Rect(0, 0, fieldSize.x, fieldSize.y));
	// A screen that was never built (no placement table) brings an empty grid of the
	// module's size.
	if (gs.grid.width == gridWidth && gs.grid.height == gridHeight) {
		grid = gs.grid;
	} else {
		grid.resize((uint16)gridWidth, (uint16)gridHeight);
		for (ObjState &c : grid.data)
			c = ObjState(kEmptyType, 0, 15);
	}
	// Checked above: the records the parked objects come back to are free and their indexes
	// are their places, and every parked object is in use, so the pool's first free record is
	// always the next one. A screen parks no more objects than the pool holds.
	for (uint32 i = 0; i < gs.objects.size(); i++)
		(i < objects.size() ? objects[i] : objects.emplace_back()) = gs.objects[i];
	gs.objects.clear();
	gs.grid.clear();
	flushDirtyRects(false);
	if (keep)
		return true;
	return setPaletteCurrentGS();
}

} // End of namespace Vemra
