// Grid path finding: which way the acting object steps towards the pointer's cell, the last
// click's cell or the nearest cell of a type or group, as a straight line or along a shortest
// path found by a breadth-first wave over the passable cells.
//
// Marks of the path grid: 0 free, 2 target, 3 blocked, 4, 5 and 6 the rotating wave labels
// (the start is 6). Directions: 0 up, 1 up-right, 2 right ... 7 up-left.

#include "vemra/vemra.h"

namespace Vemra {

namespace {

enum PathMark {
	kPathFree = 0,
	kPathTarget = 2,
	kPathBlocked = 3
};

const uint8 kNoDirection = 255;
const uint8 kAnyType = 255;
const uint8 kStraight = 255;
const uint8 kEmptyPassage = 254;
// A pass of the search over the whole grid costs the scripts' budget one instruction for this
// many cells; a search that has spent the budget ends without a path.
const uint32 kCellsPerInstruction = 64;

// Bit type & 7 of byte type >> 3: type 10 is bit 2 of byte 1. A type behind the end of the array
// is no member.
bool member(const Common::Array<byte> &bits, uint8 type) {
	return (uint32)(type >> 3) < bits.size() && (bits[type >> 3] & (1 << (type & 7)));
}

} // End of anonymous namespace

// Clears the last result before anything can fail, so a refused search leaves no old direction.
// The target set here is replaced in pathFindSetNeighbor when the wave finds a marked cell.
bool VemraEngine::pathFindSetup(uint8 event) {
	pathTarget = event == kActionLeft || event == kActionRight ? clickCell : pointerCell;
	pathDir = pathDir2 = (int8)kNoDirection;
	pathDirReady = 0;
	// Without an acting object, or without a path grid of the grid's size, nothing is searched.
	if (!curObject || gridWidth == 0 || gridHeight == 0 || pathGrid.data.size() != gridWidth * gridHeight)
		return false;
	pathStart = curObject->cell;
	return pathInside(pathStart);
}

bool VemraEngine::pathInside(Common::Point p) const {
	return p.x >= 0 && p.y >= 0 && (uint32)p.x < gridWidth && (uint32)p.y < gridHeight;
}

// Fills the path grid from the cells' types through rule, then searches it. The rule is a plain
// function pointer, so the lambdas capture nothing and get their type or group through arg and
// bits.
bool VemraEngine::pathMark(uint8 (*rule)(const VemraEngine &e, uint8 type, uint8 arg, const Common::Array<byte> *bits),
                           uint8 arg, const Common::Array<byte> *bits, bool markTarget, bool straight) {
	for (uint32 y = 0; y < gridHeight; y++)
		for (uint32 x = 0; x < gridWidth; x++)
			pathGrid.at((uint16)x, (uint16)y) = rule(*this, grid.at((uint16)x, (uint16)y).typeId, arg, bits);
	// Pays for the marking pass: 40 x 30 cells cost 1200 / 64 = 18 instructions, and a grid below
	// 64 cells costs none.
	vm.spendBudget(gridWidth * gridHeight / kCellsPerInstruction);
	if (markTarget) {
		if (!pathInside(pathTarget))
			return false;
		// Comes after the rule so that it replaces a blocked mark: the target's cell can be
		// entered even when an object of another type stands on it.
		pathGrid.at(pathTarget) = kPathTarget;
	}
	return pathFindCalcMove(straight);
}

// Blocks nothing, so the wave finds the nearest cell of the type by steps, and the direction comes
// from the straight line to it.
bool VemraEngine::pathMarkTypeTargets(uint8 type) {
	return pathMark([](const VemraEngine &, uint8 t, uint8 want, const Common::Array<byte> *) -> uint8 {
		if (t == kEmptyType)
			return want == kEmptyType ? kPathTarget : kPathFree;
		return t == want ? kPathTarget : kPathFree;
	}, type, nullptr, false, true);
}

bool VemraEngine::pathMarkTypeTargetsOnEmpty(uint8 type) {
	return pathMark([](const VemraEngine &, uint8 t, uint8 want, const Common::Array<byte> *) -> uint8 {
		if (t == kEmptyType)
			return kPathFree;
		return t == want ? kPathTarget : kPathBlocked;
	}, type, nullptr, false, false);
}

bool VemraEngine::pathMarkEmptyToCell() {
	return pathMark([](const VemraEngine &, uint8 t, uint8, const Common::Array<byte> *) -> uint8 {
		return t == kEmptyType ? kPathFree : kPathBlocked;
	}, 0, nullptr, true, false);
}

bool VemraEngine::pathMarkTypeToCell(uint8 type) {
	return pathMark([](const VemraEngine &, uint8 t, uint8 want, const Common::Array<byte> *) -> uint8 {
		if (t == kEmptyType)
			return want == kEmptyType ? kPathFree : kPathBlocked;
		return t == want ? kPathFree : kPathBlocked;
	}, type, nullptr, true, false);
}

bool VemraEngine::pathMarkGroupTargets(const Common::Array<byte> &bits) {
	return pathMark([](const VemraEngine &, uint8 t, uint8, const Common::Array<byte> *b) -> uint8 {
		return member(*b, t) ? kPathTarget : kPathFree;
	}, 0, &bits, false, true);
}

bool VemraEngine::pathMarkGroupTargetsBlocked(const Common::Array<byte> &bits) {
	return pathMark([](const VemraEngine &, uint8 t, uint8, const Common::Array<byte> *b) -> uint8 {
		return member(*b, t) ? kPathTarget : kPathBlocked;
	}, 0, &bits, false, false);
}

bool VemraEngine::pathMarkGroupToCell(const Common::Array<byte> &bits) {
	return pathMark([](const VemraEngine &, uint8 t, uint8, const Common::Array<byte> *b) -> uint8 {
		return member(*b, t) ? kPathFree : kPathBlocked;
	}, 0, &bits, true, false);
}

// Returns 1 when a direction was found. kNoInput heads for the pointer's cell and a click event
// for the last clicked cell, if the type there fits; other events look for the nearest cell of the
// type, where kAnyType gets no special treatment.
uint8 VemraEngine::pathFindToType(uint8 event, uint8 type, uint8 passage) {
	if (!pathFindSetup(event))
		return 0;
	if (event == kNoInput) {
		if (type != kAnyType && type != pointerType)
			return 0;
	} else if (event == kActionLeft || event == kActionRight) {
		if (event != systemProc.lastClickEvent)
			return 0;
		if (type != kAnyType && type != systemProc.lastClickType)
			return 0;
	} else {
		return passage == kStraight ? pathMarkTypeTargets(type) : pathMarkTypeTargetsOnEmpty(type);
	}
	if (passage == kStraight)
		return pathFindMoveToTarget();
	if (passage == kEmptyPassage)
		return pathMarkEmptyToCell();
	return pathMarkTypeToCell(type);
}

uint8 VemraEngine::pathFindToGroup(uint8 event, uint8 group, uint8 passage) {
	if (!pathFindSetup(event) || group >= objectGroups.size())
		return 0;
	const Common::Array<byte> &bits = objectGroups[group].memberBits;
	uint8 tested;
	if (event == kNoInput) {
		tested = pointerType;
	} else if (event == kActionLeft || event == kActionRight) {
		if (event != systemProc.lastClickEvent)
			return 0;
		tested = systemProc.lastClickType;
	} else {
		return passage == kStraight ? pathMarkGroupTargets(bits) : pathMarkGroupTargetsBlocked(bits);
	}
	if (!member(bits, tested))
		return 0;
	if (passage == kStraight)
		return pathFindMoveToTarget();
	if (passage == kEmptyPassage)
		return pathMarkGroupToCell(bits);
	return pathMarkEmptyToCell();
}

// Spreads a wave from the start, one ring of cells per pass, until it touches a target, stops
// growing or the budget is spent. Neighbouring cells are at most one ring apart, so three labels
// in turn tell the ring before a cell from the ring after it; two would not.
bool VemraEngine::pathFindCalcMove(bool straight) {
	// Overwrites a target mark on the start itself, so the cell the object stands on does not
	// count as found.
	pathGrid.at(pathStart) = 6;
	static const uint8 kRings[3][2] = { { 6, 4 }, { 4, 5 }, { 5, 6 } };
	uint8 last = 0;
	while (!last) {
		for (const auto &ring : kRings) {
			if (vm.budgetSpent())
				return false;
			const uint8 r = pathFindSetNeighbor(ring[0], ring[1]);
			vm.spendBudget(gridWidth * gridHeight / kCellsPerInstruction);
			if (r == 0)
				return false;
			if (r == 1) {
				// The label of the cells next to the target, from which pathFindTraceMove starts
				// back.
				last = ring[0];
				break;
			}
		}
	}
	return straight ? pathFindMoveToTarget() : pathFindTraceMove(last);
}

// Returns 1 when the ring touches a target, the new label when it grew and 0 when it is stuck.
// Only the four straight neighbours count. Cells marked in this pass hold the new label, so they
// do not spread until the next one.
uint8 VemraEngine::pathFindSetNeighbor(uint8 from, uint8 to) {
	bool marked = false;
	for (uint32 y = 0; y < gridHeight; y++) {
		for (uint32 x = 0; x < gridWidth; x++) {
			uint8 &m = pathGrid.at((uint16)x, (uint16)y);
			if (m != kPathFree && m != kPathTarget)
				continue;
			const bool near = (x > 0 && pathGrid.at((uint16)(x - 1), (uint16)y) == from) ||
			                  (x < pathMaxX && pathGrid.at((uint16)(x + 1), (uint16)y) == from) ||
			                  (y > 0 && pathGrid.at((uint16)x, (uint16)(y - 1)) == from) ||
			                  (y < pathMaxY && pathGrid.at((uint16)x, (uint16)(y + 1)) == from);
			if (!near)
				continue;
			if (m == kPathTarget) {
				// The scan runs row by row, so of several targets equally far the topmost wins,
				// then the leftmost.
				pathTarget = Common::Point((int16)x, (int16)y);
				return 1;
			}
			m = to;
			marked = true;
		}
	}
	return marked ? to : 0;
}

// Walks back from the target to the start, ring by ring. It ends with c as the first cell to step
// on and second as the one after it.
bool VemraEngine::pathFindTraceMove(uint8 label) {
	Common::Point c = pathTarget;
	Common::Point second(-1, -1);
	bool hasSecond = false;
	// A path never holds more cells than the grid.
	for (uint32 guard = 0; guard <= gridWidth * gridHeight; guard++) {
		const int dx = ABS(pathStart.x - c.x), dy = ABS(pathStart.y - c.y);
		const Common::Point left(c.x - 1, c.y), right(c.x + 1, c.y), up(c.x, c.y - 1), down(c.x, c.y + 1);
		const Common::Point horizontalFirst[4] = { left, right, up, down };
		const Common::Point verticalFirst[4] = { up, down, left, right };
		const Common::Point *order = dy < dx ? horizontalFirst : verticalFirst;
		bool found = false;
		Common::Point n;
		for (int k = 0; k < 4 && !found; k++) {
			if (pathInside(order[k]) && pathGrid.at(order[k]) == label) {
				n = order[k];
				found = true;
			}
		}
		if (!found)
			return false;
		if (n == pathStart)
			break;
		second = c;
		hasSecond = true;
		c = n;
		// The ring before: 4 came from 6, 5 from 4 and 6 from 5.
		label = label == 4 ? 6 : label == 5 ? 4 : 5;
	}
	if (c.x > pathStart.x)
		pathDir = 2;
	else if (c.x < pathStart.x)
		pathDir = 6;
	else if (c.y > pathStart.y)
		pathDir = 4;
	else
		pathDir = 0;
	// From start (5, 5) over (6, 5) to (6, 4), pathDir is 2 and pathDir2 is 1, the diagonal
	// covering both steps. With the target next to the start there is no second cell and pathDir2
	// stays unset.
	if (hasSecond) {
		if (second.y > pathStart.y)
			pathDir2 = second.x > pathStart.x ? 3 : second.x < pathStart.x ? 5 : 4;
		else if (second.y < pathStart.y)
			pathDir2 = second.x > pathStart.x ? 1 : second.x < pathStart.x ? 7 : 0;
		else
			pathDir2 = second.x > pathStart.x ? 2 : 6;
	}
	pathDirReady = 1;
	return true;
}

bool VemraEngine::pathFindMoveToTarget() {
	const int dx = ABS(pathStart.x - pathTarget.x), dy = ABS(pathStart.y - pathTarget.y);
	if (dx == 0 && dy == 0)
		return false;
	const bool below = pathTarget.y > pathStart.y, right = pathTarget.x > pathStart.x;
	const int8 vertical = below ? 4 : 0, horizontal = right ? 2 : 6;
	// Integer division: 4 up and 1 across counts as straight up, 4 / 1 being over 3, but 7 up and
	// 2 across gives 3 and goes diagonal. One cell away, pathDir2 stays unset.
	if (dx == 0 || dy / dx > 3) {
		if (dy > 1)
			pathDir2 = vertical;
		pathDir = vertical;
	} else if (dy == 0 || dx / dy > 3) {
		if (dx > 1)
			pathDir2 = horizontal;
		pathDir = horizontal;
	} else {
		pathDir2 = right ? (below ? 3 : 1) : (below ? 5 : 7);
		// The longer axis, vertical on a tie: 3 right and 2 up gives pathDir2 1 and pathDir 2.
		pathDir = dy < dx ? horizontal : vertical;
	}
	pathDirReady = 1;
	return true;
}

} // End of namespace Vemra
