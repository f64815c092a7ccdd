// Walking: paths of straight lines sampled every 4 pixels over the walk mask, detours found by
// shifting a blocked segment's ends sideways, and the walk of both actors point by point.

#include "common/debug.h"
#include "common/textconsole.h"

#include "frellington/frellington.h"
#include "frellington/roommask.h"

namespace Frellington {

namespace {

static const int kWalkSampleStep = 4;

// Calls visit(x, y) for each sample of the line from (x1, y1) towards (x2, y2), the end point
// excluded, until it returns false; returns false when it was stopped.
template<class Visit>
bool forEachLineSample(int x1, int y1, int x2, int y2, Visit visit) {
	const int step = y2 < y1 ? -kWalkSampleStep : kWalkSampleStep;
	if (x1 == x2) {
		for (int y = y1; step * y < step * y2; y += step)
			if (!visit(x1, y))
				return false;
	} else if (ABS(y1 - y2) >= ABS(x1 - x2)) {
		const float slope = (float)(x1 - x2) / (float)(y1 - y2);
		for (int y = y1; step * y < step * y2; y += step)
			if (!visit((int)(x1 + (y - y1) * slope), y))
				return false;
	} else {
		const float slope = (float)(y1 - y2) / (float)(x1 - x2);
		const int xstep = x2 < x1 ? -kWalkSampleStep : kWalkSampleStep;
		for (int x = x1; xstep * x < xstep * x2; x += xstep)
			if (!visit(x, (int)(y1 + (x - x1) * slope)))
				return false;
	}
	return true;
}

bool insideRoom(int x, int y) {
	return x >= 0 && x < kRoomWidth && y >= 0 && y < kRoomHeight;
}

// A point moved by t along the perpendicular of slope m.
void shiftPoint(float m, int x0, int y0, int t, int &x, int &y) {
	if (ABS(m) >= 1.0f) {
		x = (int)(x0 + t / m);
		y = y0 + t;
	} else {
		x = x0 + t;
		y = (int)(y0 + t * m);
	}
}

} // End of anonymous namespace

bool FrellingtonEngine::walkIsLineWalkable(int x1, int y1, int x2, int y2) const {
	if (!forEachLineSample(x1, y1, x2, y2, [this](int x, int y) { return walkIsPixelWalkable(x, y); }))
		return false;
	return walkIsPixelWalkable(x2, y2);
}

int FrellingtonEngine::walkCalcDirection(int dx, int dy) {
	if (dy < 0) {
		if (dx < 0)
			return dy < 2 * dx ? 0 : (dx < 2 * dy ? 2 : 1);
		return dy < -2 * dx ? 0 : (dx > -2 * dy ? 6 : 7);
	}
	if (dx < 0)
		return dy > -2 * dx ? 4 : (dx < -2 * dy ? 2 : 3);
	return dy > 2 * dx ? 4 : (dx > 2 * dy ? 6 : 5);
}

int FrellingtonEngine::walkAddWalkLine(int useFennickPoints, int x1, int y1, int x2, int y2, int count) {
	WalkPoint *points = useFennickPoints ? _fennickWalkPoints : _bexelWalkPoints;
	const int d = walkCalcDirection(x1 - x2, y1 - y2);
	auto store = [&](int x, int y) {
		if (count < kMaxWalkPoints) {
			points[count]._x = x;
			points[count]._y = y;
			points[count]._direction = d;
			count++;
		}
	};
	if (count == 0 || points[count - 1]._x != x1 || points[count - 1]._y != y1)
		store(x1, y1);
	forEachLineSample(x1, y1, x2, y2, [&](int x, int y) {
		store(x, y);
		return true;
	});
	store(x2, y2);
	return count;
}

void FrellingtonEngine::walkGetNextPoint(int x1, int y1, int x2, int y2, int &outX, int &outY) {
	outX = (x1 + x2) / 2;
	outY = (y1 + y2) / 2;
}

bool FrellingtonEngine::walkTestPoint(int x1, int y1, int x2, int y2, int destX, int destY) {
	if (ABS(destY - y2) < ABS(destY - y1))
		return true;
	return ABS(destX - x2) < ABS(destX - x1);
}

bool FrellingtonEngine::walkAdjustDestPoint(int &x, int &y) const {
	if (walkIsPixelWalkable(x, y))
		return true;
	for (int r = 1; r < 200; r++) {
		for (int j = 0; j <= r; j++) {
			const int ty = y + r <= kRoomHeight - 1 ? y + r : y - r;
			if (y + r > kRoomHeight - 1 && y - r < 0)
				break;
			if (walkIsPixelWalkable(x + j, ty)) {
				x += j;
				y = ty;
				return true;
			}
			if (walkIsPixelWalkable(x - j, ty)) {
				x -= j;
				y = ty;
				return true;
			}
		}
		for (int k = 0; k < r; k++) {
			const int tx = x + r <= kRoomWidth - 1 ? x + r : x - r;
			if (walkIsPixelWalkable(tx, y + k)) {
				x = tx;
				y += k;
				return true;
			}
			if (walkIsPixelWalkable(tx, y - k)) {
				x = tx;
				y -= k;
				return true;
			}
		}
	}
	return false;
}

bool FrellingtonEngine::walkCalcOtherActorDest(int otherIsFennick, int &x, int &y) {
	const int otherX = otherIsFennick ? _fennickX : _bexelX;
	const int otherY = otherIsFennick ? _fennickY : _bexelY;
	const int dir = walkCalcDirection(x - otherX, y - otherY);
	const int d = getActorScaleFromY(y) / 5;
	static const int kOffsets[8][2] = { { 1, 1 }, { 1, 0 }, { 1, -1 }, { 0, -1 }, { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, 1 } };
	x += kOffsets[dir][0] * d;
	y += kOffsets[dir][1] * d;
	return walkAdjustDestPoint(x, y);
}

int FrellingtonEngine::walkCalcPath(int useFennickPoints, int srcX, int srcY, int destX, int destY, int count) {
	if (count > kMaxWalkPoints - 1)
		return kMaxWalkPoints - 1;
	if (walkIsLineWalkable(srcX, srcY, destX, destY))
		return walkAddWalkLine(useFennickPoints, srcX, srcY, destX, destY, count);
	int nextX, nextY;
	walkGetNextPoint(srcX, srcY, destX, destY, nextX, nextY);
	while (!walkFindPoint(useFennickPoints, srcX, srcY, nextX, nextY, destX, destY, count)) {
		walkGetNextPoint(srcX, srcY, nextX, nextY, nextX, nextY);
		if (ABS(nextX - srcX) <= 2 && ABS(nextY - srcY) <= 2)
			return count;
	}
	count = walkAddWalkLine(useFennickPoints, srcX, srcY, nextX, nextY, count);
	return walkCalcPath(useFennickPoints, nextX, nextY, destX, destY, count);
}

bool FrellingtonEngine::walkFindPoint(int useFennickPoints, int &srcX, int &srcY, int &nextX, int &nextY, int destX, int destY,
                                      int &count) {
	if (walkIsLineWalkable(srcX, srcY, nextX, nextY))
		return true;
	float m;
	if (srcX == nextX)
		m = 0.0f;
	else if (srcY == nextY)
		m = 100.0f;
	else
		m = -(float)(srcX - nextX) / (float)(srcY - nextY);

	bool found = false;
	int ax = 0, ay = 0, bx = 0, by = 0;
	for (int k = 0; !found; k += kWalkSampleStep) {
		bool anyA = false;
		for (int s = -1; s <= 1 && !found; s += 2) {
			shiftPoint(m, srcX, srcY, k * s, ax, ay);
			if (!insideRoom(ax, ay))
				continue;
			anyA = true;
			for (int j = 0; !found; j += kWalkSampleStep) {
				bool anyB = false;
				for (int t = -1; t <= 1 && !found; t += 2) {
					shiftPoint(m, nextX, nextY, j * t, bx, by);
					if (!insideRoom(bx, by))
						continue;
					anyB = true;
					found = walkIsLineWalkable(ax, ay, bx, by) && walkTestPoint(ax, ay, bx, by, destX, destY);
				}
				if (!anyB)
					break;
			}
		}
		if (!anyA)
			break;
	}
	if (!found)
		return false;
	if (ax != srcX || ay != srcY) {
		if (!walkTestPoint(srcX, srcY, ax, ay, destX, destY))
			return false;
		count = walkAddWalkLine(useFennickPoints, srcX, srcY, ax, ay, count);
		srcX = ax;
		srcY = ay;
	}
	nextX = bx;
	nextY = by;
	return true;
}

bool FrellingtonEngine::walkTo(int x, int y, int direction, int otherX, int otherY) {
	_isTextVisible = false;
	const bool curIsBexel = isActorBexel();
	WalkPoint *curPoints = curIsBexel ? _bexelWalkPoints : _fennickWalkPoints;
	WalkPoint *othPoints = curIsBexel ? _fennickWalkPoints : _bexelWalkPoints;
	const int curX = curIsBexel ? _bexelX : _fennickX, curY = curIsBexel ? _bexelY : _fennickY;
	const int othX = curIsBexel ? _fennickX : _bexelX, othY = curIsBexel ? _fennickY : _bexelY;

	if (!walkAdjustDestPoint(x, y))
		return false;
	if ((x == curX && y == curY) || curX == -1) {
		refreshActors();
		return true;
	}

	int tx = othX, ty = othY;
	if (othX != -1) {
		if (otherX == -1) {
			tx = x;
			ty = y;
			walkCalcOtherActorDest(curIsBexel ? 1 : 0, tx, ty);
		} else {
			tx = otherX;
			ty = otherY;
			walkAdjustDestPoint(tx, ty);
		}
	}

	const int n = walkCalcPath(curIsBexel ? 0 : 1, curX, curY, x, y, 0);
	int m = 0;
	if (tx != othX || ty != othY)
		m = walkCalcPath(curIsBexel ? 1 : 0, othX, othY, tx, ty, 0);
	if (m > n + 20)
		m = n + 20;

	// drawActors takes Bexel first: the current and the other actor in Bexel's and Fennick's places.
	auto draw = [&](int dir, int curKind, int othKind, int frame, int cx, int cy, int ox, int oy) {
		return curIsBexel ? drawActors(dir, curKind, othKind, frame, cx, cy, ox, oy)
		                  : drawActors(dir, othKind, curKind, frame, ox, oy, cx, cy);
	};
	for (int i = 0; (i < n || i < m) && !shouldQuit(); i += 2) {
		if (_scrollRemaining > 0)
			scrollRoom();
		const int frame = (i % 8) / 2;
		int scale;
		if (i < n && i < m)
			scale = draw(curPoints[i]._direction, 0, 0, frame, curPoints[i]._x - _scrollPosition, curPoints[i]._y,
			             othPoints[i]._x - _scrollPosition, othPoints[i]._y);
		else if (i < n)
			scale = draw(curPoints[i]._direction, 0, 1, frame, curPoints[i]._x - _scrollPosition, curPoints[i]._y,
			             curIsBexel ? _fennickX : _bexelX, curIsBexel ? _fennickY : _bexelY);
		else
			scale = draw(othPoints[i]._direction, 1, 0, frame, curIsBexel ? _bexelX : _fennickX, curIsBexel ? _bexelY : _fennickY,
			             othPoints[i]._x - _scrollPosition, othPoints[i]._y);
		debug(5, "scale:%d", scale);
		waitMillis(100);
		if (_scrollRemaining > 0)
			warning("STUB - Missing scrolling in WalkTo");
	}

	if (direction == -1)
		direction = n > 0 ? curPoints[n - 1]._direction : 0;
	// An actor away from the room stays away.
	draw(direction, 1, 1, 0, x - _scrollPosition, y, tx == -1 ? -1 : tx - _scrollPosition, ty);
	while (_scrollRemaining > 0 && !shouldQuit()) {
		scrollRoom();
		refreshActors();
		waitMillis(50);
	}
	return true;
}

} // End of namespace Frellington
