// Walk paths over the room's walk areas, and the hero's steps along them.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include <assert.h>
#include <string.h>

namespace Vosk {

namespace {

// The hero's mean step length in pixels at scale s (entry s - 1).
const float kWalkScaleSpeedTable[50] = {
	0.625f, 1, 1, 1, 1, 1, 1.125f, 1.375f, 1.625f, 1.625f, 1.625f, 1.625f, 2, 2.125f, 2.375f, 2.375f, 2.625f,
	2.625f, 2.75f, 2.75f, 2.75f, 3, 3, 3, 3, 3.625f, 3.625f, 3.625f, 3.875f, 3.875f, 3.875f, 4, 4, 4.375f,
	4.375f, 4.625f, 4.625f, 5, 5, 5, 5, 5.25f, 5.5f, 5.625f, 5.625f, 5.625f, 5.625f, 5.625f, 5.625f, 5.625f
};

// Horizontal step lengths: from the first scale of each row on, for the eight walk phases.
struct HorizontalSteps {
	// The first scale this row serves. It holds up to the scale before the next row's, so the row
	// starting at 9 also serves 10, 11 and 12.
	uint8 firstScale;
	uint8 steps[8];
};
// Rows must stay in rising order of firstScale, because horizontalStep() keeps the last row that
// fits. The first row must start at 1 so that every clamped scale finds one.
const HorizontalSteps kHorizontalSteps[] = {
	{ 1, { 1, 1, 1, 0, 1, 1, 0, 0 } },  { 2, { 1, 1, 1, 1, 1, 1, 1, 1 } },  { 7, { 1, 1, 1, 1, 2, 1, 1, 1 } },
	{ 8, { 1, 1, 2, 1, 2, 2, 1, 1 } },  { 9, { 2, 2, 2, 1, 2, 2, 1, 1 } },  { 13, { 2, 2, 2, 1, 3, 2, 2, 2 } },
	{ 14, { 2, 2, 2, 2, 3, 2, 2, 2 } }, { 15, { 2, 2, 3, 2, 3, 3, 2, 2 } }, { 17, { 3, 3, 3, 2, 3, 3, 2, 2 } },
	{ 19, { 3, 3, 3, 2, 4, 3, 2, 2 } }, { 22, { 3, 3, 4, 2, 4, 4, 2, 2 } }, { 25, { 4, 4, 5, 3, 5, 5, 3, 3 } },
	{ 26, { 4, 4, 4, 2, 5, 4, 3, 3 } }, { 29, { 4, 4, 5, 2, 5, 5, 3, 3 } }, { 32, { 4, 4, 5, 2, 6, 5, 3, 3 } },
	{ 34, { 5, 5, 5, 3, 6, 5, 3, 3 } }, { 36, { 5, 5, 6, 3, 6, 6, 3, 3 } }, { 38, { 5, 5, 6, 3, 7, 6, 4, 4 } },
	{ 40, { 6, 6, 7, 4, 8, 7, 4, 4 } }, { 41, { 7, 7, 8, 5, 9, 8, 5, 5 } }, { 47, { 8, 8, 9, 5, 10, 9, 6, 6 } },
};

// Keeps a scale within 1 to 50, the range the speed table covers with entry s - 1.
inline int clampScale(int s) {
	return CLIP(s, 1, 50);
}

// Pixels moved sideways in one walk phase. Phases run from 1 to 8, and any other value counts as
// phase 1. Scale 10 in phase 5 uses the row starting at 9 and gives 2.
int horizontalStep(int scale, int phase) {
	scale = clampScale(scale);
	const int index = (phase >= 1 && phase <= 8) ? phase - 1 : 0;
	const HorizontalSteps *row = &kHorizontalSteps[0];
	for (const HorizontalSteps &h : kHorizontalSteps) {
		if (h.firstScale <= scale)
			row = &h;
	}
	return row->steps[index];
}

// Pixels moved up or down in one step: 1 up to scale 18, 2 up to 34, 3 above that. It never gives
// 0, so the counting loop in getVerticalStepsCount() always moves on.
int verticalStep(int scale) {
	scale = clampScale(scale);
	return scale <= 18 ? 1 : (scale <= 34 ? 2 : 3);
}

// Source row i of the 50-row frame for a hero drawn s rows high, and source column i of the
// 30-column frame for a hero w columns wide: spread evenly, in increasing order, ending with
// the last row or column.
int rowMap(int s, int i) {
	if (s == 49)
		return i;
	// For s = 25, row 0 takes source row 1 and row 24 takes source row 49. The division needs s to
	// be at least 1, which the clamp in lookupScale() provides.
	return (i + 1) * 50 / s - 1;
}

int columnMap(int w, int i) {
	if (w == 15)
		return 2 * i;
	return (i + 1) * 30 / w - 1;
}

} // End of anonymous namespace

// Six tenths of the scale, rounded to the nearest pixel: scale 50 gives 30, scale 25 gives 15 and
// scale 1 gives 1. The width is therefore never 0, and columnMap() can divide by it.
int VoskEngine::walkWidth(int scale) {
	return (6 * clampScale(scale) + 5) / 10;
}

// The column x selects one of three scale profiles, and the row y is then looked up in that
// profile. Points outside the room take the scale of the nearest edge, and bad table values are
// clamped, so callers may use the result as an index straight away.
int VoskEngine::scaleAt(int x, int y) const {
	x = CLIP(x, 0, kScreenWidth - 1);
	y = CLIP(y, 0, kRoomHeight - 1);
	const int profile = CLIP<int>(_roomScaleColumns[x], 1, 3);
	return clampScale(_roomScaleRows[profile - 1][y]);
}

void VoskEngine::lookupScale(int x, int y, uint8 &scale, uint8 &width, uint8 &verticalStepLength) const {
	scale = (uint8)scaleAt(x, y);
	width = (uint8)walkWidth(scale);
	verticalStepLength = (uint8)verticalStep(scale);
}

// Offset of a source pixel in the 30-column frame for one pixel of the scaled hero. The row must
// be below the clamped scale and the column below walkWidth(scale). At scale 25, column 0 of row 0
// maps to source row 1 and column 0, so the offset is 30.
int VoskEngine::lookupScale(int column, int row, int scale) const {
	return rowMap(clampScale(scale), row) * 30 + columnMap(walkWidth(scale), column);
}

// The mask pixel is an index into the object areas table, whose entry names the walk area. Points
// outside the room answer 0, which buildWalkPath() treats as having no area to route through.
int VoskEngine::walkAreaAt(int x, int y) const {
	if (x < 0 || x >= kScreenWidth || y < 0 || y >= kRoomHeight)
		return 0;
	return _roomObjectAreasTable[_roomMask[y * kScreenWidth + x]].area;
}

// When the table is full the index stays on the last entry, so further records overwrite that one
// instead of running past the array. The warning is given only once.
void VoskEngine::advanceWalkDataLastIndex() {
	if (_walkDataLastIndex >= kWalkDataCount - 1) {
		if (!_toldWalkPathTooLong)
			warning("Walk path too long, truncating");
		_toldWalkPathTooLong = true;
	} else
		_walkDataLastIndex++;
}

// Stops at entry 0, so the index cannot wrap below the start of the table.
void VoskEngine::retreatWalkDataLastIndex() {
	if (_walkDataLastIndex == 0) {
		if (!_toldWalkPathAtFirst)
			warning("Walk path index already at the first entry");
		_toldWalkPathAtFirst = true;
	} else
		_walkDataLastIndex--;
}

// Facings 1 and 3 (up and down) cycle through frames 1 to 6, facings 2 and 4 (right and left)
// through 1 to 8. Any other facing leaves the frame as it is.
void WalkData::setNextFrame(uint8 facing, uint8 &frame) {
	if (facing == 1 || facing == 3)
		frame = frame >= 6 ? 1 : frame + 1;
	else if (facing == 2 || facing == 4)
		frame = frame >= 8 ? 1 : frame + 1;
}

// --- Step counts ---

int VoskEngine::getVerticalStepsCount(int x1, int y1, int x2, int y2) const {
	debugC(9, kDebugVosk, "getVerticalStepsCount() %d %d %d %d", x1, y1, x2, y2);
	x1 = CLIP(x1, 0, kScreenWidth - 1);
	x2 = CLIP(x2, 0, kScreenWidth - 1);
	int profile = CLIP<int>(_roomScaleColumns[x1], 1, 3);
	const int other = CLIP<int>(_roomScaleColumns[x2], 1, 3);
	// A leg between the two outer profiles is measured with the middle one. In other cases the
	// profile at x1 is used for the whole leg.
	if ((profile == 1 && other == 3) || (profile == 3 && other == 1))
		profile = 2;
	int n = 0;
	for (int y = y1; y2 - y > 0;) {
		const int v = verticalStep(_roomScaleRows[profile - 1][CLIP(y, 0, kRoomHeight - 1)]);
		if (y2 - y <= v)
			break;
		y += v;
		n++;
	}
	return n;
}

// Works in two passes: a rough count from the mean speed at both ends gives the slope, then the
// walk is played through phase by phase to get the real count. x1 must be the smaller value, so
// callers swap the ends for a leg to the left.
int VoskEngine::getHorizontalStepsCount(int x1, int y1, int x2, int y2) const {
	const float r1 = kWalkScaleSpeedTable[scaleAt(x2, y2) - 1];
	const float r2 = kWalkScaleSpeedTable[scaleAt(x1, y1) - 1];
	debugC(9, kDebugVosk, "getHorizontalStepsCount() maxX - minX = %d r1 = %f r2 = %f", x2 - x1, r1, r2);
	// Rounded to the nearest whole step: 30 pixels with scale 22 at both ends, where the mean step
	// is 3, give 10. A distance that rounds to 0 leaves early, which also avoids dividing by zero
	// below.
	const int n = (int)((float)(x2 - x1) / ((r1 + r2) / 2) + 0.5f);
	if (n == 0)
		return 0;
	const float inc = (float)(y2 - y1) / n;
	float acc = inc;
	// Starts from the hero's current frame but works on a copy, so counting does not disturb the
	// animation.
	int phase = _walkCurrentFrame;
	int x = x1, y = y1, count = 0;
	while (true) {
		// At scale 1 some phases have a step of 0. The loop still ends, because the phase moves on
		// and other phases of the row have a positive step.
		const int h = horizontalStep(scaleAt(x, y), phase);
		if (x2 - x <= h)
			break;
		x += h;
		y = y1 + (int)acc;
		phase = phase >= 8 ? 1 : phase + 1;
		acc += inc;
		count++;
	}
	return count;
}

// --- Records ---

void VoskEngine::setWalkHorizontalFields(WalkData &r, int m, bool movingRight, bool upLeg) {
	const int w = walkWidth(r.scale);
	const int right = r.x + (w - w / 2) - 1;
	const int left = r.x - w / 2;
	if (right > 319) {
		r.clipStartX = 1;
		// With w = 30 and x = 310 the right side would be column 324, so 25 columns remain
		// visible.
		r.clipWidth = w - right + 319;
		if (!movingRight) {
			r.movedRight = 0;
			r.dxPos = 0;
		} else {
			r.movedRight = upLeg ? 0 : 1;
			r.dxPos = m;
		}
	} else if (left < 0) {
		// With w = 30 and x = 5 the left side would be column -10, so 20 columns remain and the
		// first one shown is column 11.
		r.clipWidth = w + left;
		r.clipStartX = w - r.clipWidth + 1;
		r.movedRight = movingRight ? 1 : 0;
		r.dxPos = movingRight ? 0 : m;
	} else {
		r.clipWidth = w;
		r.clipStartX = 1;
		r.movedRight = movingRight ? 1 : 0;
		r.dxPos = m;
	}
}

// The slot to fill next. It does not move the index: the caller fills the record and then calls
// advanceWalkDataLastIndex().
WalkData &VoskEngine::nextWalkRecord() {
	return _walkData[_walkDataLastIndex];
}

// Needs an index of at least 1. The path builders ensure this by putting the hero's last record in
// entry 0 and starting at entry 1.
const WalkData &VoskEngine::previousWalkRecord() const {
	return _walkData[_walkDataLastIndex - 1];
}

// The copy carries over everything from the record before, including position and scale. Only
// facing and frame are replaced.
void VoskEngine::appendCopyOfPreviousWalkRecord(uint8 facing, uint8 frame) {
	WalkData &r = nextWalkRecord();
	r = previousWalkRecord();
	r.facing = facing;
	r.frame = frame;
	advanceWalkDataLastIndex();
}

// The turn and standing records that every leg may begin with (steps 1, 2 and 6 of a leg
// share them); answers the facing the hero had before the leg.
uint8 VoskEngine::beginWalkLeg(uint8 facing, uint8 opposite, uint8 turnFacing, uint8 turnFrame) {
	const uint8 prev = _walkToObjectFacing;
	// Only a half turn gets a record in between. A hero facing down who starts an upward leg
	// towards the right is first shown facing 2 in frame 5. Quarter turns go straight to the new
	// facing.
	if (prev == opposite)
		appendCopyOfPreviousWalkRecord(turnFacing, turnFrame);
	_walkToObjectFacing = facing;
	return prev;
}

void VoskEngine::appendStandingRecordIfNeeded(int n, uint8 prev, uint8 facing, int dstX, int dstY) {
	// Adds a standing frame only for a leg without whole steps that keeps the facing and ends at
	// the final destination of the walk. Short legs between areas get none.
	if (n <= 0 && prev == facing && dstX == _walkDestPosX && dstY == _walkDestPosY)
		appendCopyOfPreviousWalkRecord(facing, 1);
}

void VoskEngine::buildWalkPathAreaVertical(int srcX, int srcY, int dstX, int dstY, bool up) {
	const uint8 facing = up ? 1 : 3;
	const uint8 turnFacing = up ? (dstX > srcX ? 2 : 4) : (srcX > dstX ? 4 : 2);
	const uint8 prev = beginWalkLeg(facing, up ? 3 : 1, turnFacing, up ? 5 : 1);
	// The frame carries over between legs. After a sideways leg it may be 7 or 8, which become 1
	// and 2 to fit the six vertical frames.
	if (_walkCurrentFrame > 6)
		_walkCurrentFrame -= 6;
	// The ends are swapped for an upward leg because the counter only works towards a larger y.
	const int n = up ? getVerticalStepsCount(dstX, dstY, srcX, srcY) : getVerticalStepsCount(srcX, srcY, dstX, dstY);
	const bool movingLeft = srcX > dstX;
	int x = srcX, y = srcY;
	if (n > 0) {
		const float inc = (float)ABS(dstX - srcX) / n;
		float acc = inc;
		for (int i = 0; i < n; i++) {
			// x is derived from the start and the summed share, not from the last rounded x, so
			// cut-off fractions do not pile up over the leg.
			const int t = (int)acc;
			x = movingLeft ? srcX - t : srcX + t;
			const int v = verticalStep(scaleAt(x, y));
			y = up ? y - v : y + v;
			const WalkData &p = previousWalkRecord();
			WalkData &r = nextWalkRecord();
			const int px = p.x, py = p.y;
			r.setPos(x, y, facing, _walkCurrentFrame);
			WalkData::setNextFrame(facing, _walkCurrentFrame);
			const int s = scaleAt(x, y);
			r.setScale(s, s);
			r.movedDown = up ? 0 : 1;
			r.dyPos = up ? py - y : y - py;
			setWalkHorizontalFields(r, movingLeft ? px - x : x - px, !movingLeft, up);
			advanceWalkDataLastIndex();
			acc += inc;
		}
	}
	appendStandingRecordIfNeeded(n, prev, facing, dstX, dstY);
	const int py = previousWalkRecord().y;
	// The closing record lands exactly on the target and takes up whatever distance the whole
	// steps left. With no whole steps it covers the entire leg.
	WalkData &r = nextWalkRecord();
	r.setPos(dstX, dstY, facing, _walkCurrentFrame);
	WalkData::setNextFrame(facing, _walkCurrentFrame);
	const int s = scaleAt(dstX, dstY);
	r.setScale(s, s);
	r.movedDown = up ? 0 : 1;
	r.dyPos = up ? py - dstY : dstY - py;
	setWalkHorizontalFields(r, movingLeft ? x - dstX : dstX - x, !movingLeft, up);
	advanceWalkDataLastIndex();
}

void VoskEngine::buildWalkPathAreaHorizontal(int srcX, int srcY, int dstX, int dstY, bool right) {
	const uint8 facing = right ? 2 : 4;
	const uint8 prev = beginWalkLeg(facing, right ? 4 : 2, srcY > dstY ? 1 : 3, 5);
	const int minY = MIN(srcY, dstY), maxY = MAX(srcY, dstY);
	// The ends are ordered so that both differences are zero or more, as the counter expects.
	// Unlike the vertical case, the count here sets the slope and an upper limit, while the loop
	// may stop earlier.
	const int n = right ? getHorizontalStepsCount(srcX, minY, dstX, maxY) : getHorizontalStepsCount(dstX, minY, srcX, maxY);
	const bool movingUp = srcY > dstY;
	int x = srcX, y = srcY;
	if (n > 0) {
		const float inc = (float)ABS(dstY - srcY) / n;
		float acc = inc;
		for (int i = 0; i < n; i++) {
			const int h = horizontalStep(scaleAt(x, y), _walkCurrentFrame);
			// Stops before a step would reach or pass the target, leaving the last stretch to the
			// closing record.
			if (right ? dstX <= x + h : dstX >= x - h)
				break;
			x = right ? x + h : x - h;
			const int t = (int)acc;
			y = movingUp ? srcY - t : srcY + t;
			const int py = previousWalkRecord().y;
			WalkData &r = nextWalkRecord();
			r.setPos(x, y, facing, _walkCurrentFrame);
			const int s = scaleAt(x, y);
			r.setScale(s, s);
			r.movedDown = movingUp ? 0 : 1;
			r.dyPos = movingUp ? py - y : y - py;
			setWalkHorizontalFields(r, h, right, false);
			advanceWalkDataLastIndex();
			WalkData::setNextFrame(facing, _walkCurrentFrame);
			acc += inc;
		}
	}
	appendStandingRecordIfNeeded(n, prev, facing, dstX, dstY);
	WalkData &r = nextWalkRecord();
	r.setPos(dstX, dstY, facing, _walkCurrentFrame);
	const int s = scaleAt(dstX, dstY);
	r.setScale(s, s);
	r.movedDown = movingUp ? 0 : 1;
	r.dyPos = movingUp ? y - dstY : dstY - y;
	setWalkHorizontalFields(r, right ? dstX - x : x - dstX, right, false);
	advanceWalkDataLastIndex();
	WalkData::setNextFrame(facing, _walkCurrentFrame);
}

void VoskEngine::buildWalkPathAreaUpDirection(int srcX, int srcY, int dstX, int dstY) {
	buildWalkPathAreaVertical(srcX, srcY, dstX, dstY, true);
}

void VoskEngine::buildWalkPathAreaDownDirection(int srcX, int srcY, int dstX, int dstY) {
	buildWalkPathAreaVertical(srcX, srcY, dstX, dstY, false);
}

void VoskEngine::buildWalkPathAreaRightDirection(int srcX, int srcY, int dstX, int dstY) {
	buildWalkPathAreaHorizontal(srcX, srcY, dstX, dstY, true);
}

void VoskEngine::buildWalkPathAreaLeftDirection(int srcX, int srcY, int dstX, int dstY) {
	buildWalkPathAreaHorizontal(srcX, srcY, dstX, dstY, false);
}

// Adds one straight leg to the path. Nothing is added when both ends are the same, so callers need
// not check for empty legs.
void VoskEngine::buildWalkPathArea(int srcX, int srcY, int dstX, int dstY) {
	if (srcX == dstX && srcY == dstY)
		return;
	debugC(9, kDebugVosk, "buildWalkPathArea() dx = %d dy = %d src %d,%d dst %d,%d", dstX - srcX, dstY - srcY, srcX, srcY,
	       dstX, dstY);
	assert(_walkDataLastIndex > 0);
	// A leg counts as vertical when its width is less than twice its height: 30 across and 20 down
	// walks facing down, 40 across and 20 down walks sideways. With equal x values this branch is
	// always taken, so the sideways one always has a real direction.
	if (ABS(dstX - srcX) < 2 * ABS(dstY - srcY)) {
		if (srcY > dstY)
			buildWalkPathAreaUpDirection(srcX, srcY, dstX, dstY);
		else
			buildWalkPathAreaDownDirection(srcX, srcY, dstX, dstY);
	} else {
		if (srcX < dstX)
			buildWalkPathAreaRightDirection(srcX, srcY, dstX, dstY);
		else
			buildWalkPathAreaLeftDirection(srcX, srcY, dstX, dstY);
	}
}

// --- Whole paths ---

void VoskEngine::readAreaCorner(int toArea, int fromArea, int corner, int &x, int &y) const {
	const int n = _roomDataOffsets[kWalkAreasCount];
	if (toArea < 1 || fromArea < 1)
		error("%sWalk route between areas %d and %d is incomplete in action resource %d", resourceFilePrefix(_roomActionsId).c_str(),
		      fromArea, toArea, _roomActionsId);
	const int at = ((toArea - 1) + (fromArea - 1) * n) * 6 + corner * 2;
	if (at < 0 || at + 2 > kRoomActionsTableSize)
		error("%sWalk passage between areas %d and %d lies outside action resource %d", resourceFilePrefix(_roomActionsId).c_str(),
		      fromArea, toArea, _roomActionsId);
	const int o = READ_LE_UINT16(_roomActionsTable + at);
	x = o % kScreenWidth;
	y = o / kScreenWidth;
}

// Takes the corner with the smallest squared distance to the near point, plus that to the other
// point if one is given. The first corner is always accepted, so x and y are always set, and ties
// keep the earlier corner. Note that y comes before x in the arguments.
int VoskEngine::pickAreaCorner(int toArea, int fromArea, int *y, int *x, int nearY, int nearX, const int *otherY,
                               const int *otherX) const {
	int best = -1;
	for (int c = 0; c < 3; c++) {
		int cx, cy;
		readAreaCorner(toArea, fromArea, c, cx, cy);
		int d = (cx - nearX) * (cx - nearX) + (cy - nearY) * (cy - nearY);
		if (otherY)
			d += (cx - *otherX) * (cx - *otherX) + (cy - *otherY) * (cy - *otherY);
		if (best < 0 || d < best) {
			best = d;
			*x = cx;
			*y = cy;
		}
	}
	return best;
}

void VoskEngine::getClosestAreaTrianglePoint(int toArea, int fromArea, int *y, int *x, int nearY, int nearX) const {
	const int best = pickAreaCorner(toArea, fromArea, y, x, nearY, nearX, nullptr, nullptr);
	debugC(9, kDebugVosk, "getClosestAreaTrianglePoint() sqrDist %d pos %d,%d", best, *x, *y);
}

void VoskEngine::getClosestAreaTrianglePoint2(int toArea, int fromArea, int *y, int *x, int nearY, int nearX, int otherY,
                                              int otherX) const {
	const int best = pickAreaCorner(toArea, fromArea, y, x, nearY, nearX, &otherY, &otherX);
	debugC(9, kDebugVosk, "getClosestAreaTrianglePoint2() sqrDist %d pos %d,%d", best, *x, *y);
}

// Builds a path through the areas listed in the room's route table, one leg to each passage and a
// last one to the target. If both ends are the same, the old path stays untouched.
void VoskEngine::buildWalkPath(int srcX, int srcY, int dstX, int dstY) {
	if (srcX == dstX && srcY == dstY) {
		debugC(9, kDebugVosk, "buildWalkPath() end _walkDataLastIndex %d", _walkDataLastIndex);
		return;
	}
	// The last record of the old path becomes the start of the new one, so the first leg has a
	// previous position to measure its movement from.
	_walkData[0] = _walkData[MIN<int>(_walkDataLastIndex, kWalkDataCount - 1)];
	_walkDataLastIndex = 1;
	const int fromArea = walkAreaAt(srcX, srcY);
	const int toArea = walkAreaAt(dstX, dstY);
	debugC(9, kDebugVosk, "srcArea = %d dstArea = %d", fromArea, toArea);
	int current = fromArea, x = srcX, y = srcY;
	const int routes = _roomDataOffsets[kWalkRoutesOffset];
	const int srcStride = _roomDataOffsets[kWalkRoutesSrcStride];
	const int dstStride = _roomDataOffsets[kWalkRoutesDstStride];
	// Follows the route one area at a time; k = 1 is the first area after the start. If either end
	// has no area, or both share one, the loop is skipped and the hero walks straight. An entry of
	// 0 in the route ends in the error of readAreaCorner().
	for (int k = 1; fromArea > 0 && toArea > 0 && toArea != current; k++) {
		const int at = routes + srcStride * fromArea + dstStride * toArea + k;
		if (at < 0 || at >= kRoomActionsTableSize)
			error("%sWalk route from area %d to %d lies outside action resource %d", resourceFilePrefix(_roomActionsId).c_str(),
			      fromArea, toArea, _roomActionsId);
		const int next = _roomActionsTable[at];
		debugC(9, kDebugVosk, "nextArea %d (%d,%d,%d)", next, routes, srcStride, dstStride);
		int cx, cy;
		// Before the last passage the target counts as well, so the corner chosen is a short way
		// round for both halves. For earlier passages only the current position matters.
		if (next != toArea)
			getClosestAreaTrianglePoint(next, current, &cy, &cx, y, x);
		else
			getClosestAreaTrianglePoint2(next, current, &cy, &cx, y, x, dstY, dstX);
		debugC(9, kDebugVosk, "buildWalkPath() transitionArea = %d next %d,%d pos %d,%d offset 0x%X", next, cx, cy, dstX,
		       dstY, routes);
		buildWalkPathArea(x, y, cx, cy);
		x = cx;
		y = cy;
		current = next;
	}
	buildWalkPathArea(x, y, dstX, dstY);
	// The index stood on the next free slot; now it names the last record of the path.
	retreatWalkDataLastIndex();
	debugC(9, kDebugVosk, "buildWalkPath() end _walkDataLastIndex %d", _walkDataLastIndex);
}

// A single straight leg that ignores walk areas, with the same start record and index handling as
// buildWalkPath().
void VoskEngine::buildWalkPathSimple(int srcX, int srcY, int dstX, int dstY) {
	debugC(9, kDebugVosk, "VoskEngine::buildWalkPathSimple(%d, %d, %d, %d)", srcX, srcY, dstX, dstY);
	if (srcX == dstX && srcY == dstY)
		return;
	_walkData[0] = _walkData[MIN<int>(_walkDataLastIndex, kWalkDataCount - 1)];
	_walkDataLastIndex = 1;
	buildWalkPathArea(srcX, srcY, dstX, dstY);
	retreatWalkDataLastIndex();
}

} // End of namespace Vosk
