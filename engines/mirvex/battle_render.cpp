// The battle's frame: a flat backdrop (sky in bands, ground, the mountain line and the sun), then
// the ground plane, the pyramids, tanks, projectile and buildings as flat-shaded prisms. Each
// object's rectangle on screen and its depth are kept for the player's shot.

#include "mirvex/mirvex.h"

#include "mirvex/battle_math.h"

#include <math.h>

namespace Mirvex {

namespace {

const uint32 kGroundColour = 0xFF404040, kMountainColour = 0xFF606060, kSunColour = 0xFFFFFF00, kOutlineColour = 0xFF000000;
// Height of the ground relative to the eye, which renderBattle puts at z = 0. Parts that stand on
// the ground are shifted by it. Tanks are drawn without the shift, so their lowest point, at 100,
// floats 260 units above the ground.
const int32 kGroundZ = -160;
// Limits on |dx| + |dy|, not on the true distance: the near one for pyramids and tanks, the far
// one for the buildings and the projectile.
const int32 kNearDistance = 8000, kFarDistance = 20000;
// Colour code of a surface that is not drawn.
const int32 kHiddenSurface = 5;

// Takes the first number of a surface row in the tables below. Codes without a case, 1 among them,
// come out light grey.
uint32 battleColor(int32 code) {
	switch (code) {
	case 0:
		return 0xFFFFFFFF;
	case 2:
		return 0xFF808080;
	case 3:
	case 44:
		return 0xFF505050;
	case 4:
		return 0xFF000000;
	case 42:
		return 0xFF8B6914;
	case 43:
		return 0xFF707070;
	case 45:
		return 0xFFCC0000;
	default:
		return 0xFFC0C0C0;
	}
}

// ARRAYSIZE needs the arrays themselves, so a pointer cannot be passed here; battleDrawTanks fills
// its jaw parts by hand.
#define PART(points, surfaces) { ARRAYSIZE(points), points, ARRAYSIZE(surfaces), surfaces }

const int32 kPyramidPoints[][3] = { { -75, 75, 0 }, { 75, 75, 0 }, { 75, -75, 0 }, { -75, -75, 0 }, { 0, 0, 200 } };
// A surface row holds the colour code, the vertex count and up to six point indices; the count is
// needed because the unused rest is zero, itself a valid index. The vertices run counterclockwise
// seen from outside. The base rests on the ground and is left out.
const int32 kPyramidFaces[][8] = { { 1, 3, 1, 0, 4 }, { 1, 3, 2, 1, 4 }, { 1, 3, 3, 2, 4 }, { 1, 3, 0, 3, 4 } };
const PrismPartDef kPyramid = PART(kPyramidPoints, kPyramidFaces);

const int32 kEntrancePoints[][3] = { { -300, 300, 0 }, { 300, 300, 0 }, { 300, -300, 0 }, { -300, -300, 0 },
                                     { -250, 250, 600 }, { 250, 250, 600 }, { 250, -250, 600 }, { -250, -250, 600 } };
// Kept apart from the other walls because battleDrawBuilding draws the side with the door in
// passes of its own.
const int32 kEntranceDoorFaceSurface[][8] = { { 1, 4, 1, 0, 4, 5 } };
const int32 kEntranceWallSurfaces[][8] = { { 1, 4, 0, 3, 7, 4 }, { 1, 4, 3, 2, 6, 7 }, { 1, 4, 2, 1, 5, 6 } };
const PrismPartDef kEntranceWalls = PART(kEntrancePoints, kEntranceWallSurfaces);
const PrismPartDef kEntranceDoorFace = PART(kEntrancePoints, kEntranceDoorFaceSurface);
// At height 200 the sloping wall is at a y of about 283, but the door's top edge is at 275,
// slightly behind it. A plain depth test would hide that edge, so the door depends on the drawing
// order in battleDrawBuilding.
const int32 kEntranceDoorPoints[][3] = { { -60, 300, 0 }, { 60, 300, 0 }, { 50, 275, 200 }, { -50, 275, 200 } };
const int32 kQuadReversed[][8] = { { 1, 4, 0, 3, 2, 1 } };
const int32 kQuad[][8] = { { 1, 4, 0, 1, 2, 3 } };
const PrismPartDef kEntranceDoor = PART(kEntranceDoorPoints, kQuadReversed);

const int32 kHullPoints[][3] = { { 500, 250, 0 }, { 500, 350, 200 }, { 500, 150, 400 }, { 500, -150, 400 },
                                 { 500, -350, 200 }, { 500, -250, 0 }, { -500, 250, 0 }, { -500, 350, 200 },
                                 { -500, 150, 400 }, { -500, -150, 400 }, { -500, -350, 200 }, { -500, -250, 0 } };
const int32 kHullDoorFaceSurface[][8] = { { 1, 4, 0, 6, 7, 1 } };
// The flat top and the underside have no surface: once shifted they lie at 240 and -160, with the
// eye at 0 between them, so neither faces the player.
const int32 kHullSurfaces[][8] = { { 1, 4, 1, 7, 8, 2 }, { 1, 4, 3, 9, 10, 4 }, { 1, 4, 4, 10, 11, 5 } };
const PrismPartDef kHull = PART(kHullPoints, kHullSurfaces);
const PrismPartDef kHullDoorFace = PART(kHullPoints, kHullDoorFaceSurface);
const int32 kNosePoints[][3] = { { 500, 250, 0 }, { 500, 350, 200 }, { 500, 150, 400 }, { 500, -150, 400 },
                                 { 500, -350, 200 }, { 500, -250, 0 }, { 900, 0, 50 } };
const int32 kNoseSurfaces[][8] = { { 1, 3, 0, 1, 6 }, { 1, 3, 1, 2, 6 }, { 1, 3, 2, 3, 6 },
                                   { 1, 3, 3, 4, 6 }, { 1, 3, 4, 5, 6 }, { 1, 3, 5, 0, 6 } };
const PrismPartDef kNose = PART(kNosePoints, kNoseSurfaces);
const int32 kTailPoints[][3] = { { -500, 250, 0 }, { -500, 350, 200 }, { -500, 150, 400 }, { -500, -150, 400 },
                                 { -500, -350, 200 }, { -500, -250, 0 }, { -900, 0, 400 } };
// Five triangles for six edges: the tip is at height 400 like points 2 and 3, so the sixth would
// be a level top, out of sight from below.
const int32 kTailSurfaces[][8] = { { 1, 3, 0, 6, 1 }, { 1, 3, 1, 6, 2 }, { 1, 3, 3, 6, 4 }, { 1, 3, 4, 6, 5 }, { 1, 3, 5, 6, 0 } };
const PrismPartDef kTail = PART(kTailPoints, kTailSurfaces);
const int32 kFinPoints[][3] = { { -500, 0, 400 }, { -900, 0, 400 }, { -1000, 0, 800 }, { -700, 0, 800 } };
const PrismPartDef kFin = PART(kFinPoints, kQuad);
const int32 kWingOnePoints[][3] = { { -100, -350, 200 }, { -700, -350, 200 }, { -900, -750, 200 }, { -500, -750, 200 } };
const PrismPartDef kWingOne = PART(kWingOnePoints, kQuad);
const int32 kWingTwoPoints[][3] = { { -100, 350, 200 }, { -700, 350, 200 }, { -900, 750, 200 }, { -500, 750, 200 } };
const PrismPartDef kWingTwo = PART(kWingTwoPoints, kQuad);
const int32 kShipDoorPoints[][3] = { { -50, 262, 25 }, { 50, 262, 25 }, { 60, 325, 150 }, { -60, 325, 150 } };
const PrismPartDef kShipDoor = PART(kShipDoorPoints, kQuadReversed);

const int32 kTankBodyPoints[][3] = { { 0, 0, 170 }, { 120, 0, 130 }, { 0, 100, 130 }, { -130, 0, 130 }, { 0, -100, 130 }, { 0, 0, 100 } };
const int32 kTankBodySurfaces[][8] = { { 42, 3, 0, 1, 2 }, { 42, 3, 0, 2, 3 }, { 42, 3, 0, 3, 4 }, { 42, 3, 0, 4, 1 },
                                       { 42, 3, 5, 2, 1 }, { 42, 3, 5, 3, 2 }, { 42, 3, 5, 4, 3 }, { 42, 3, 5, 1, 4 } };
const PrismPartDef kTankBody = PART(kTankBodyPoints, kTankBodySurfaces);
// Both jaws have their hinge at the origin, so that battleDrawTanks can turn them there before
// moving them to the body. Jaw two mirrors jaw one in y, with the vertex orders swapped to match.
const int32 kJawOnePoints[][3] = { { 0, 0, 130 }, { 50, -2, 130 }, { 35, -20, 140 }, { 35, -20, 120 } };
const int32 kJawOneSurfaces[][8] = { { 43, 3, 0, 2, 1 }, { 43, 3, 0, 1, 3 }, { 44, 3, 0, 3, 2 }, { 44, 3, 1, 2, 3 } };
const int32 kJawTwoPoints[][3] = { { 0, 0, 130 }, { 50, 2, 130 }, { 35, 20, 140 }, { 35, 20, 120 } };
const int32 kJawTwoSurfaces[][8] = { { 43, 3, 0, 1, 2 }, { 43, 3, 0, 3, 1 }, { 44, 3, 0, 2, 3 }, { 44, 3, 1, 3, 2 } };
const int32 kMarkOnePoints[][3] = { { 60, 0, 150 }, { 60, 50, 130 }, { 60, 25, 150 } };
const int32 kMarkTwoPoints[][3] = { { 60, 0, 150 }, { 60, -50, 130 }, { 60, -25, 150 } };
// The same triangle in both vertex orders, which gives the mark a front on either side.
const int32 kMarkSurfaces[][8] = { { 45, 3, 0, 1, 2 }, { 45, 3, 0, 2, 1 } };
const PrismPartDef kMarkOne = PART(kMarkOnePoints, kMarkSurfaces);
const PrismPartDef kMarkTwo = PART(kMarkTwoPoints, kMarkSurfaces);

const int32 kProjectilePoints[][3] = { { 80, 0, 80 }, { -80, 20, 80 }, { -80, 0, 100 }, { -80, -20, 80 }, { -80, 0, 60 } };
const int32 kProjectileSurfaces[][8] = { { 4, 4, 1, 4, 3, 2 }, { 1, 3, 0, 1, 2 }, { 1, 3, 0, 2, 3 }, { 1, 3, 0, 3, 4 }, { 1, 3, 0, 4, 1 } };
const PrismPartDef kProjectile = PART(kProjectilePoints, kProjectileSurfaces);

#undef PART

// Sizes the array of turned points for both jaws, so the two tables need the same number of
// points.
const int kJawPointCount = ARRAYSIZE(kJawOnePoints);

// The sectors drawn for each quarter of the view, as offsets from the player's sector.
const int kSectorOrder[4][6][2] = {
	{ { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, 1 }, { -1, 1 }, { 1, 1 } },
	{ { 0, 0 }, { 0, -1 }, { 0, 1 }, { -1, 0 }, { -1, -1 }, { -1, 1 } },
	{ { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, -1 }, { -1, -1 }, { 1, -1 } },
	{ { 0, 0 }, { 0, -1 }, { 0, 1 }, { 1, 0 }, { 1, -1 }, { 1, 1 } },
};

} // End of anonymous namespace

// Uses the focal length of 256 pixels that battleProjectPoint has, with 256 pitch units to the
// circle. The clamp stops short of the quarter turn at 64, where the tangent has no bound. The row
// may lie outside the view: with the centre at 100, pitch 32 gives 100 - 256 = -156.
int32 MirvexEngine::battleHorizonY(const Common::Rect &view, int pitch) {
	const double c = view.top + view.height() / 2.0;
	const double p = CLIP<double>(pitch, -63.5, 63.5);
	return (int32)lround(c - 256.0 * tan(p * 2.0 * M_PI / 256.0));
}

bool MirvexEngine::battleProjectPoint(const Common::Rect &view, int angle, int pitch, int32 sinA, int32 cosA, int32 camX,
                                      int32 camY, int32 x, int32 y, int32 z, int32 &outX, int32 &outY) {
	(void)angle;
	// The tables scale sine and cosine by 128. u is the offset across the view and f the one along
	// it; pitch then turns f and z into v and w, where w is negative in front of the eye.
	const double s = sinA / 128.0, c = cosA / 128.0;
	const double dx = (double)x - camX, dy = (double)y - camY;
	const double u = dx * s - dy * c, f = dx * c + dy * s;
	const double t = pitch * 2.0 * M_PI / 256.0;
	const double v = z * cos(t) + f * sin(t), w = z * sin(t) - f * cos(t);
	// A point behind the eye or within one unit of its plane is refused, which keeps the divisions
	// below away from zero. The outputs are then left untouched.
	if (!(w < -1.0))
		return false;
	const double cx = view.left + view.width() / 2.0, cy = view.top + view.height() / 2.0;
	// At pitch 0, a point with u = 128 and f = 512 lands 256 * 128 / 512 = 64 pixels right of the
	// centre.
	const double sx = cx - 256.0 * u / w, sy = cy + 256.0 * v / w;
	outX = (int32)lround(sx);
	outY = (int32)lround(sy);
	return true;
}

// Starts the box inside out, for projected points to widen. If none projects it stays so, and no
// aim point can pass the tests in battleShoot.
void MirvexEngine::battleResetBounds(const Common::Rect &view, Locate &object) {
	object.boundLeft = view.right;
	object.boundRight = view.left;
	object.boundTop = view.bottom;
	object.boundBottom = view.top;
}

namespace {

// A point of a part turned by an object's facing angle, in the integers of the tables.
void turnPoint(const int32 *sin, const int32 *cos, uint8 heading, const int32 p[3], int32 &x, int32 &y) {
	const uint8 f = objWorldAng(heading);
	// The shift takes out the tables' factor of 128, rounding down for negative values too: (0,
	// 300) with sine 128 and cosine 0 becomes (-300, 0).
	x = shiftRight(p[0] * cos[f] - p[1] * sin[f], 7);
	y = shiftRight(p[0] * sin[f] + p[1] * cos[f], 7);
}

} // End of anonymous namespace

// Widens the box without resetting it, so several parts can be joined after one battleResetBounds.
// Points that do not project are left out, and the box then covers the rest of the object.
void MirvexEngine::battleAccumulateBounds(const Common::Rect &view, const PrismPartDef &part, Locate &object, int32 x, int32 y,
                                          uint8 heading, int32 zOffset, int angle, int pitch, int32 sinA, int32 cosA, int32 camX,
                                          int32 camY) {
	for (int i = 0; i < part.pointCount; i++) {
		int32 px, py;
		turnPoint(_sin, _cos, heading, part.points[i], px, py);
		int32 sx, sy;
		if (!battleProjectPoint(view, angle, pitch, sinA, cosA, camX, camY, px + x, py + y, part.points[i][2] + zOffset, sx, sy))
			continue;
		object.boundLeft = MIN(object.boundLeft, sx);
		object.boundRight = MAX(object.boundRight, sx);
		object.boundTop = MIN(object.boundTop, sy);
		object.boundBottom = MAX(object.boundBottom, sy);
	}
}

void MirvexEngine::draw3DBattlePrism(const PrismPartDef &part, int32 x, int32 y, uint8 heading, int32 zOffset) {
	int32 wx[16], wy[16], wz[16];
	// The arrays hold 16 points; the largest table above, the hull, has 12. An index past the
	// count is dropped, and a surface left with fewer than three vertices is not drawn.
	const int count = MIN<int>(part.pointCount, ARRAYSIZE(wx));
	for (int i = 0; i < count; i++) {
		turnPoint(_sin, _cos, heading, part.points[i], wx[i], wy[i]);
		wx[i] += x;
		wy[i] += y;
		wz[i] = part.points[i][2] + zOffset;
	}
	for (int s = 0; s < part.surfaceCount; s++) {
		const int32 *surface = part.surfaces[s];
		if (surface[1] <= 1)
			continue;
		int32 xs[6], ys[6], zs[6];
		int n = 0;
		for (int v = 0; v < MIN<int32>(surface[1], 6); v++) {
			const int32 index = surface[2 + v];
			if (index < 0 || index >= count)
				continue;
			xs[n] = wx[index];
			ys[n] = wy[index];
			zs[n] = wz[index];
			n++;
		}
		if (n < 3 || surface[0] == kHiddenSurface)
			continue;
		_renderer->setWireframe(true, (int64)(uint64)battleColor(surface[0]));
		_renderer->draw3DPolygon(xs, ys, zs, n, kOutlineColour);
	}
}

// Keeps a pointer, not a copy, so battleShoot changes the tank itself. An object that finds the
// list full is still drawn but cannot be hit.
void MirvexEngine::battleAddToDrawList(Locate &object) {
	if (battleDrawCount < kBattleDrawListSize)
		battleDrawList[battleDrawCount++] = &object;
}

// The position is normalized first because the drawing measures from it. Emptying the draw list
// here, before the objects are drawn, leaves battleShoot with those of this frame.
void MirvexEngine::renderBattle() {
	noteCall("renderBattle");
	normalizeBattlePlayerPosition();
	battleDrawCount = 0;
	battleBackdrop();
	_renderer->begin3D(_player.x, _player.y, 0, _player.viewAngle, _player.pitch, _viewRect);
	// Without depth test or writes, the ground covers the backdrop but cannot hide what is drawn
	// later.
	_renderer->setDepthState(false, false);
	_renderer->setWireframe(true, kGroundColour);
	const int32 ground[4][3] = { { -100000, -100000, kGroundZ }, { 100000, -100000, kGroundZ }, { 100000, 100000, kGroundZ }, { -100000, 100000, kGroundZ } };
	_renderer->draw3DQuad(ground, kGroundColour);
	_renderer->setDepthState(true, true);
	_renderer->setDepthRange(0, 1);
	battleDrawPyramids();
	battleDrawTanks();
	_renderer->end3D();
}

void MirvexEngine::battleBackdrop() {
	const Common::Rect &v = _viewRect;
	const int32 h = battleHorizonY(v, _player.pitch);
	const int32 hc = CLIP<int32>(h, v.top, v.bottom);
	// The bands go from black to a blue of 240. A band starts where the last one ended, as both
	// edges use one formula: 100 rows split at 6, 12, 18 and so on. With the horizon at the top
	// edge they are empty and skipped.
	for (int b = 0; b < 16; b++) {
		const int32 y0 = v.top + (hc - v.top) * b / 16, y1 = v.top + (hc - v.top) * (b + 1) / 16;
		if (y0 < y1)
			_renderer->fillRect(Common::Rect(v.left, (int16)y0, v.right, (int16)y1), 0xFF000000u + 16u * (uint32)b);
	}
	if (hc < v.bottom)
		_renderer->fillRect(Common::Rect(v.left, (int16)hc, v.right, v.bottom), kGroundColour);

	// Pixels for one unit of view angle. The 32 segments below span two units each: a step of 10
	// gives 640 pixels, starting at most 10 left of the view, which covers a width of 590.
	mountainStep = MAX<int32>(1, v.width() / 59) + (isMacRenderMode() ? 0 : 1);
	const int32 s = mountainStep;
	int k = _player.viewAngle;
	int32 x = v.left - s;
	// The line uses the even profile entries. At an odd angle it starts one step further right
	// with the even entry below, so it scrolls one step for a unit of turn.
	if (k & 1) {
		x = v.left;
		k--;
	}
	int32 prevX = x, prevY = h - horizonProfile[k];
	bool wrapped = false;
	int32 sunX = 0;
	for (int i = 0; i < 32; i++) {
		x += 2 * s;
		k -= 2;
		// Angles fall toward the right, and 64 units pass zero at most once, for view angles below
		// 64. The sun stands in the middle of that segment.
		if (k < 0) {
			k += 256;
			wrapped = true;
			sunX = x - s;
		}
		const int32 y = h - horizonProfile[k];
		// Clipping works on copies, so the next segment starts at the unclipped end point.
		int x1 = prevX, y1 = prevY, x2 = x, y2 = y;
		if (clipLineToRect(x1, y1, x2, y2, v))
			_renderer->drawLine(x1, y1, x2, y2, kMountainColour);
		prevX = x;
		prevY = y;
	}
	if (wrapped && sunX >= 0) {
		const int32 r = shiftRight(v.height(), 4);
		_renderer->fillEllipse(sunX, h - _viewCenter.y + r + 5, r, r, kSunColour);
	}
}

void MirvexEngine::battleDrawPyramids() {
	const Common::Rect &view = _viewRect;
	const uint8 va = _player.viewAngle;
	const int32 px = wrapBattleCoord(_player.x), py = wrapBattleCoord(_player.y);
	const int sx = px / 8192, sy = py / 8192;
	for (const auto &offset : kSectorOrder[va / 64]) {
		int cx = sx + offset[0], cy = sy + offset[1];
		int32 rx = px, ry = py;
		// A sector past an edge is the one on the opposite side. Adding 32768 serves both edges
		// because the differences wrap to 16 bits: with the player at 100, a pyramid at 32700
		// gives -168; with the player at 32700, one at 100 gives -65368, which wraps to 168.
		if (cx < 0 || cx > 3) {
			cx = cx < 0 ? 3 : 0;
			rx += 32768;
		}
		if (cy < 0 || cy > 3) {
			cy = cy < 0 ? 3 : 0;
			ry += 32768;
		}
		for (int k = 0; k < kBattleSectorPyramids; k++) {
			Locate &p = battlePyramids[60 * cx + 15 * cy + k];
			const int32 ox = battleNormalizeCoord(p.x - rx), oy = battleNormalizeCoord(p.y - ry);
			if (ABS(ox) + ABS(oy) >= kNearDistance)
				continue;
			// Places the pyramid by the player's own coordinates, which may lie outside the
			// table's range: at x = -100, a pyramid stored at 32500 is drawn at -268.
			const int32 x = battleNormalizeCoord(_player.x + ox), y = battleNormalizeCoord(_player.y + oy);
			battleResetBounds(view, p);
			battleAccumulateBounds(view, kPyramid, p, x, y, p.heading, kGroundZ, va, _player.pitch, _sin[va], _cos[va], _player.x, _player.y);
			// Distance along the view direction, regardless of pitch; battleShoot ranks its
			// targets by it.
			p.depth = shiftRight(ox * _cos[va] + oy * _sin[va], 7);
			draw3DBattlePrism(kPyramid, x, y, p.heading, kGroundZ);
			battleAddToDrawList(p);
		}
	}
}

// The bounds lists name the door but not its face, whose points are those of the walls or hull and
// so already counted. The plain lists name neither, as both follow in the passes below.
void MirvexEngine::battleDrawBuilding(Locate &object, const PrismPartDef *const *bounds, int boundCount, const PrismPartDef *const *plain,
                                      int plainCount, const PrismPartDef &doorFace, const PrismPartDef &door) {
	const Common::Rect &view = _viewRect;
	const uint8 va = _player.viewAngle;
	battleResetBounds(view, object);
	for (int i = 0; i < boundCount; i++)
		battleAccumulateBounds(view, *bounds[i], object, object.x, object.y, object.heading, kGroundZ, va, _player.pitch, _sin[va],
		                       _cos[va], _player.x, _player.y);
	object.depth = shiftRight((object.x - _player.x) * _cos[va] + (object.y - _player.y) * _sin[va], 7);
	for (int i = 0; i < plainCount; i++)
		draw3DBattlePrism(*plain[i], object.x, object.y, object.heading, kGroundZ);
	// The door lies in the plane of its face: both are drawn without depth writes, then the face
	// alone fills the depth buffer, so the door always shows on it.
	_renderer->setDepthState(true, false);
	draw3DBattlePrism(doorFace, object.x, object.y, object.heading, kGroundZ);
	draw3DBattlePrism(door, object.x, object.y, object.heading, kGroundZ);
	_renderer->setColorMask(false);
	_renderer->setDepthState(true, true);
	draw3DBattlePrism(doorFace, object.x, object.y, object.heading, kGroundZ);
	_renderer->setColorMask(true);
	battleAddToDrawList(object);
}

void MirvexEngine::battleDrawTanks() {
	const Common::Rect &view = _viewRect;
	const uint8 va = _player.viewAngle;
	_targetInSights = 0;
	auto depthOf = [&](int32 dx, int32 dy) { return shiftRight(dx * _cos[va] + dy * _sin[va], 7); };
	auto bounds = [&](const PrismPartDef &part, Locate &o, int32 zOffset) {
		battleAccumulateBounds(view, part, o, o.x, o.y, o.heading, zOffset, va, _player.pitch, _sin[va], _cos[va], _player.x, _player.y);
	};

	for (Locate &tank : battleTanks) {
		const int32 dx = tank.x - _player.x, dy = tank.y - _player.y;
		// A tank out of range is skipped whole: its jaws stand still and, not being listed, it
		// cannot be shot.
		if (ABS(dx) + ABS(dy) >= kNearDistance)
			continue;
		const int32 depth = depthOf(dx, dy);
		battleResetBounds(view, tank);
		bounds(kTankBody, tank, 0);
		draw3DBattlePrism(kTankBody, tank.x, tank.y, tank.heading, 0);

		// The angle goes one step past 24 before it turns back: with a step of 4 it runs 20, 24,
		// 28, 24. Its absolute value opens the jaws, so they close at zero and open again on the
		// other half of the swing.
		tank.jawAngle += tank.jawStep;
		if (tank.jawAngle < -24 || tank.jawAngle > 24)
			tank.jawStep = -tank.jawStep;
		const int32 j = ABS(tank.jawAngle);
		const struct {
			const int32 (*points)[3];
			const int32 (*surfaces)[8];
			uint8 angle;
		} jaws[2] = { { kJawOnePoints, kJawOneSurfaces, (uint8)(256 - j) }, { kJawTwoPoints, kJawTwoSurfaces, (uint8)j } };
		for (const auto &jaw : jaws) {
			int32 turned[kJawPointCount][3];
			for (int i = 0; i < kJawPointCount; i++) {
				const int32 *p = jaw.points[i];
				// Turned about the hinge first, then moved 120 forward to the tip of the body; the
				// other order would swing the jaw around the tank's centre.
				turned[i][0] = shiftRight(p[0] * _cos[jaw.angle] - p[1] * _sin[jaw.angle], 7) + 120;
				turned[i][1] = shiftRight(p[0] * _sin[jaw.angle] + p[1] * _cos[jaw.angle], 7);
				turned[i][2] = p[2];
			}
			const PrismPartDef part = { kJawPointCount, turned, 4, jaw.surfaces };
			bounds(part, tank, 0);
			draw3DBattlePrism(part, tank.x, tank.y, tank.heading, 0);
		}
		bounds(kMarkOne, tank, 0);
		bounds(kMarkTwo, tank, 0);
		draw3DBattlePrism(kMarkOne, tank.x, tank.y, tank.heading, 0);
		draw3DBattlePrism(kMarkTwo, tank.x, tank.y, tank.heading, 0);
		tank.depth = depth;
		battleAddToDrawList(tank);
		// Tests the centre column alone, not the height, and needs the finished box of body, jaws
		// and marks.
		if (tank.boundLeft < _viewCenter.x && _viewCenter.x < tank.boundRight)
			_targetInSights = 1;
	}

	const int32 pdx = battleProjectile.x - _player.x, pdy = battleProjectile.y - _player.y;
	if (projectileActive && ABS(pdx) + ABS(pdy) < kFarDistance) {
		battleResetBounds(view, battleProjectile);
		bounds(kProjectile, battleProjectile, kGroundZ);
		battleProjectile.depth = depthOf(pdx, pdy);
		draw3DBattlePrism(kProjectile, battleProjectile.x, battleProjectile.y, battleProjectile.heading, kGroundZ);
		battleAddToDrawList(battleProjectile);
	}

	if (ABS(battleEntrance.x - _player.x) + ABS(battleEntrance.y - _player.y) < kFarDistance) {
		static const PrismPartDef *const entranceBounds[] = { &kEntranceWalls, &kEntranceDoor };
		static const PrismPartDef *const entrancePlain[] = { &kEntranceWalls };
		battleDrawBuilding(battleEntrance, entranceBounds, ARRAYSIZE(entranceBounds), entrancePlain, ARRAYSIZE(entrancePlain),
		                   kEntranceDoorFace, kEntranceDoor);
	}

	// battleInBuildings uses the same orbit test, so the ship blocks the way under the condition
	// that lets it be drawn.
	if (orbit == 0 && ABS(battleShip.x - _player.x) + ABS(battleShip.y - _player.y) < kFarDistance) {
		static const PrismPartDef *const shipBounds[] = { &kHull, &kNose, &kTail, &kFin, &kWingOne, &kWingTwo, &kShipDoor };
		static const PrismPartDef *const shipPlain[] = { &kHull, &kNose, &kTail, &kFin, &kWingOne, &kWingTwo };
		battleDrawBuilding(battleShip, shipBounds, ARRAYSIZE(shipBounds), shipPlain, ARRAYSIZE(shipPlain), kHullDoorFace, kShipDoor);
	}
}

} // End of namespace Mirvex
