/*
 * Turns a start and a target point into a short list of moves across a room's rectangles. findPath
 * drives the other walking functions in a fixed order and leaves the result in the caller's
 * PathContext. The search keeps its visited marks in the boxes' own _flags, so the box array is
 * written to while a path is sought. applyMovement stands apart: it unpacks one packed word onto a
 * position.
 */
#include "zandori/walk.h"

#include "common/debug.h"

namespace Zandori {

namespace {

// Box numbers are bytes, 255 meaning none: only the first 255 boxes take part.
uint32 boxCount(const Common::Array<WalkBox> &boxes) {
	return MIN<uint32>(boxes.size(), kNoBox);
}

} // End of anonymous namespace

// Both edges count as inside: a box with _x 10 and _w 20 holds x from 10 to 30.
bool isPointInWalkbox(const WalkBox &box, int x, int y) {
	return box._x <= x && x <= box._x + box._w && box._y <= y && y <= box._y + box._h;
}

// Where boxes overlap, the lowest-numbered one wins.
uint8 findWalkboxForPoint(const Common::Array<WalkBox> &boxes, int x, int y) {
	for (uint32 i = 0; i < boxCount(boxes); i++)
		if (isPointInWalkbox(boxes[i], x, y))
			return (uint8)i;
	return kNoBox;
}

// Sharing an edge or just a corner is enough: if a ends at x 30, a b starting at 30 touches it and
// one starting at 31 does not.
bool areWalkboxesAdjacent(const WalkBox &a, const WalkBox &b) {
	const bool apartX = b._x + b._w < a._x || a._x + a._w < b._x;
	const bool apartY = b._y + b._h < a._y || a._y + a._h < b._y;
	return !apartX && !apartY;
}

void clearVisitedFlags(Common::Array<WalkBox> &boxes) {
	for (WalkBox &b : boxes)
		b._flags = 0;
}

// Marks current as visited and returns the lowest-numbered unvisited box touching it. The marks
// last between calls, so clearVisitedFlags must run before each new search.
uint8 getAdjacentWalkbox(Common::Array<WalkBox> &boxes, uint8 current) {
	if (current >= boxCount(boxes))
		return kNoBox;
	boxes[current]._flags = 1;
	for (uint32 i = 0; i < boxCount(boxes); i++) {
		if (i == current || boxes[i]._flags)
			continue;
		if (areWalkboxesAdjacent(boxes[current], boxes[i]))
			return (uint8)i;
	}
	return kNoBox;
}

// The route is the first one found, not the shortest. If 0 touches 1 and 3, and 1 touches 2, going
// from 0 to 3 tries 0, 1, 2, backs out to 0 and ends as 0, 3 with length 2.
uint16 buildWalkboxPath(Common::Array<WalkBox> &boxes, uint8 start, uint8 destination, Common::Array<byte> &route) {
	route.resize(kMaxRoute, kNoBox);
	route[0] = start;
	clearVisitedFlags(boxes);
	uint16 length = 1;
	uint8 current = start;
	// Stopping at 98 keeps the last append at index 98 and the end mark at index 99, the last of
	// the kMaxRoute entries.
	while (current != destination && length <= 98) {
		const uint8 next = getAdjacentWalkbox(boxes, current);
		if (next == kNoBox) {
			if (length == 1)
				return 0;
			// A dead end drops the last box and resumes from the one before; the visited marks
			// keep the search from entering the dropped box again.
			length--;
			current = route[length - 1];
		} else if (next == destination) {
			route[length++] = destination;
			break;
		} else {
			route[length++] = next;
			current = next;
		}
	}
	route[length] = kNoBox;
	return length;
}

void calculateMovementToTarget(int x, int y, const WalkBox &box, MovementStep &step) {
	step = MovementStep();
	if (x < box._x) {
		step.dx = (uint16)(box._x - x);
		step.flags |= kMoveRight;
	} else if (x > box._x + box._w) {
		step.dx = (uint16)(x - (box._x + box._w));
		step.flags |= kMoveLeft;
	}
	if (y < box._y) {
		step.dy = (uint16)(box._y - y);
		step.flags |= kMoveDown;
	} else if (y > box._y + box._h) {
		step.dy = (uint16)(y - (box._y + box._h));
		step.flags |= kMoveUp;
	}
}

namespace {

// Equal coordinates give left or up with distance 0, so both axes carry a flag here.
MovementStep straightStep(int x, int y, int targetX, int targetY) {
	MovementStep s;
	if (x < targetX) {
		s.flags |= kMoveRight;
		s.dx = (uint16)(targetX - x);
	} else {
		s.flags |= kMoveLeft;
		s.dx = (uint16)(x - targetX);
	}
	if (y < targetY) {
		s.flags |= kMoveDown;
		s.dy = (uint16)(targetY - y);
	} else {
		s.flags |= kMoveUp;
		s.dy = (uint16)(y - targetY);
	}
	return s;
}

} // End of anonymous namespace

uint16 generateMovementSteps(const Common::Array<WalkBox> &boxes, const Common::Array<byte> &route, uint16 routeLength,
                             int startX, int startY, int targetX, int targetY, Common::Array<MovementStep> &steps) {
	steps.resize(kMaxRoute);
	int x = startX, y = startY;
	uint16 count = 0;
	for (int i = 0; i < routeLength && (uint)i < route.size() && route[i] != kNoBox; i++) {
		if (route[i] >= boxes.size())
			break;
		const WalkBox &box = boxes[route[i]];
		MovementStep step;
		calculateMovementToTarget(x, y, box, step);
		if (step.dx || step.dy) {
			if (count < kMaxRoute)
				steps[count++] = step;
			// The position moves to the edge just reached, so the next box is measured from there.
			// From x 50 to a box at _x 100 the step is 50 right and x becomes 100.
			if (step.flags & kMoveRight)
				x = box._x;
			else if (step.flags & kMoveLeft)
				x = box._x + box._w;
			if (step.flags & kMoveDown)
				y = box._y;
			else if (step.flags & kMoveUp)
				y = box._y + box._h;
		}
	}
	MovementStep last;
	if (x < targetX) {
		last.flags |= kMoveRight;
		last.dx = (uint16)(targetX - x);
	} else if (x > targetX) {
		last.flags |= kMoveLeft;
		last.dx = (uint16)(x - targetX);
	}
	if (y < targetY) {
		last.flags |= kMoveDown;
		last.dy = (uint16)(targetY - y);
	} else if (y > targetY) {
		last.flags |= kMoveUp;
		last.dy = (uint16)(y - targetY);
	}
	if ((last.dx || last.dy) && count < kMaxRoute)
		steps[count++] = last;
	return count;
}

// Picks the box needing the smallest dx plus dy; on a tie the earlier box wins. Without boxes the
// point comes back unchanged.
Common::Point calculateWalkTarget(const Common::Array<WalkBox> &boxes, int x, int y, const HotSpot *hotSpot) {
	if (hotSpot) {
		x = hotSpot->_x + hotSpot->_w / 2;
		y = hotSpot->_y + hotSpot->_h;
	}
	int bestDx = 0, bestDy = 0;
	uint32 best = 65535;
	for (const WalkBox &b : boxes) {
		int dx = 0, dy = 0;
		if (x < b._x)
			dx = b._x - x;
		else if (x > b._x + b._w)
			dx = (b._x + b._w - 1) - x;
		if (y < b._y)
			dy = b._y - y;
		else if (y > b._y + b._h)
			dy = (b._y + b._h - 1) - y;
		const uint32 distance = (uint32)(ABS(dx) + ABS(dy));
		if (distance < best) {
			best = distance;
			bestDx = dx;
			bestDy = dy;
		}
	}
	return Common::Point((int16)(x + bestDx), (int16)(y + bestDy));
}

bool findPath(int startX, int startY, int targetX, int targetY, Common::Array<WalkBox> &boxes, PathContext &path) {
	if (path.route.empty())
		path.route.resize(kMaxRoute, kNoBox);
	if (path.steps.empty())
		path.steps.resize(kMaxRoute);
	const Common::Point target = calculateWalkTarget(boxes, targetX, targetY, nullptr);
	const uint8 startBox = findWalkboxForPoint(boxes, startX, startY);
	const uint8 targetBox = findWalkboxForPoint(boxes, target.x, target.y);
	if (startBox == kNoBox || targetBox == kNoBox) {
		debug("Error: Start or destination not in any walkbox\n");
		path.stepCount = 0;
		return false;
	}
	// No search is needed within one box, and one step is stored even when its distances are 0.
	if (startBox == targetBox) {
		path.steps[0] = straightStep(startX, startY, target.x, target.y);
		path.stepCount = 1;
		path.routeLength = 1;
		return true;
	}
	path.routeLength = buildWalkboxPath(boxes, startBox, targetBox, path.route);
	if (path.routeLength == 0) {
		debug("Error: No path found\n");
		path.stepCount = 0;
		return false;
	}
	path.stepCount = generateMovementSteps(boxes, path.route, path.routeLength, startX, startY, target.x, target.y,
	                                       path.steps);
	return true;
}

// Each axis takes five bits: a 3-bit amount, a sign bit (set adds) and an enable bit, for x from
// bit 0, y from bit 5 and z from bit 10. The word 27 is 16 + 8 + 3, so x grows by 3; 19 lacks the
// sign bit and x shrinks by 3.
void applyMovement(int16 &x, int16 &y, uint8 &z, uint16 f) {
	if (f & (1 << 4)) {
		const int amount = f & 7;
		x = (int16)(x + ((f & (1 << 3)) ? amount : -amount));
	}
	if (f & (1 << 9)) {
		const int amount = (f >> 5) & 7;
		y = (int16)(y + ((f & (1 << 8)) ? amount : -amount));
	}
	if (f & (1 << 14)) {
		const int amount = (f >> 10) & 7;
		z = (uint8)(z + ((f & (1 << 13)) ? amount : -amount));
	}
}

} // End of namespace Zandori
