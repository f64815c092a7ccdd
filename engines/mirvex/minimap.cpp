// The maps of the maze: the mini map in the dashboard, the record of the cells the player has
// seen, and the full-screen automap with its zoom. Both maps are drawn heading up: the player
// always faces the top of the screen.

#include "mirvex/mirvex.h"

#include <math.h>

namespace Mirvex {

namespace {

// Object types the maps tell apart.
enum {
	kThingQueen = 17,
	kThingDrone = 18,
	kThingSoldier = 19,
	kThingSnoop = 20,
	// The same value as kThingSnoop, the highest robot type: drawAutomap takes types 1 to 20 as
	// robots and hides them when they are far away.
	kThingLastRobot = 20,
	kThingForklift = 32,
	kThingCryo = 33,
	kThingTeleporter = 36,
	// From this type up, hasFoodAt does not count an entry of the food grid as food.
	kThingFirstStatic = 48
};

// Robots further than this many cells from the player are left off the automap.
const int kAutomapNear = 6;
const float kZoomStep = 1.25f, kZoomMin = 0.25f, kZoomMax = 4.0f;

bool onMap(int x, int y) {
	return x >= 0 && x < kMapSize && y >= 0 && y < kMapSize;
}

bool isPassableFeature(int type) {
	return type == kFeatureDoor || type == kFeatureStairsUp || type == kFeatureStairsDown || type == kFeatureElevator ||
	       type == kFeatureTunnel || type == kFeatureAirlock;
}

// Screen positions this far out are off every screen; nothing is placed further.
const int64 kFarOff = 1 << 20;

// The heading-up transform of a map point (X, Y) relative to the player.
void headingUp(int64 X, int64 Y, int32 sn, int32 cs, int cx, int cy, int &outX, int &outY) {
	// The sine and cosine are fixed point with 8 fraction bits, hence the shift. With sn = 256 and
	// cs = 0 the point (10, 20) lands at (cx + 10, cy - 20), so +Y is up; with sn = 0 and cs = 256
	// it lands at (cx - 20, cy - 10), so +X is up.
	outX = (int)CLIP<int64>(cx + ((X * sn - Y * cs) >> 8), -kFarOff, kFarOff);
	outY = (int)CLIP<int64>(cy - ((Y * sn + X * cs) >> 8), -kFarOff, kFarOff);
}

// How far a fine position (1/256 cell) lies past the start of cell `cellPos`. Saved games and
// level files give fine positions that may disagree with their cells: kept within kFarOff, which
// is off every screen, so the maps' arithmetic cannot overflow.
int64 fineOffset(int32 fine, int cellPos) {
	// The subtraction is done in 64 bits, since a damaged pair could overflow 32. Fine position
	// 800 in cell 3 gives 800 - 768 = 32.
	return CLIP<int64>((int64)fine - 256 * (int64)cellPos, -kFarOff, kFarOff);
}

// The player's place inside its cell, 0 to 255.
int inCell(int32 fine, int cellPos) {
	// A fine position outside its cell is pulled to the nearest edge: 700 with cell 3 gives -68,
	// which becomes 0.
	return (int)CLIP<int64>(fineOffset(fine, cellPos), 0, 255);
}

// The length of (nx, ny), truncated (single precision, as the marks are placed by it).
int vectorLength(int nx, int ny) {
	return (int)sqrtf((float)((int64)nx * nx + (int64)ny * ny));
}

} // End of anonymous namespace

// --- Shared drawing ---

void MirvexEngine::drawClippedLine(const Common::Rect &rect, int x1, int y1, int x2, int y2, uint32 colour) {
	// The endpoints are this method's own copies, so clipping them leaves the caller's values
	// alone. Nothing is drawn when no part of the line lies in the rectangle.
	if (clipLineToRect(x1, y1, x2, y2, rect))
		_renderer->drawLine(x1, y1, x2, y2, colour);
}

void MirvexEngine::drawClippedPolygon(const Common::Rect &rect, const int (*points)[2], int n, uint32 colour) {
	// The modulo joins the last point to the first. Each edge is clipped by itself, so a shape cut
	// by the border stays open there.
	for (int i = 0; i < n; i++)
		drawClippedLine(rect, points[i][0], points[i][1], points[(i + 1) % n][0], points[(i + 1) % n][1], colour);
}

// --- Grid queries ---

bool MirvexEngine::hasRobotAt(int x, int y) const {
	// Any entry counts, whatever its type; the same grid also holds things such as kThingCryo and
	// kThingForklift, which drawAutomap tells apart.
	return onMap(x, y) && _map.robots[x][y] != 0;
}

bool MirvexEngine::hasFoodAt(int x, int y) const {
	if (!onMap(x, y))
		return false;
	const int n = _map.food[x][y];
	if (n < 1)
		return false;
	// Entries are one-based indexes into things, so entry 1 is things[0]. The size test must come
	// first to guard the lookup; an entry past the end of the list still counts as food.
	return n > (int)_map.things.size() || _map.things[n - 1].type < kThingFirstStatic;
}

int MirvexEngine::automapWallFeature(int x, int y, int slot) const {
	// drawAutomap asks for cells of the whole map, so cells outside the feature grid have to be
	// answered here with 0, meaning a plain wall.
	if (x < 0 || y < 0 || x >= kFeatureGrid || y >= kFeatureGrid || slot < 0 || slot >= kFeatureSlots)
		return 0;
	const int type = _map.features[x][y][slot].type;
	return isPassableFeature(type) ? type : 0;
}

// --- Mini map ---

void MirvexEngine::drawMiniMapMarker(int x, int y, int size, uint32 colour, bool circle, const Common::Rect *clip) {
	const Common::Rect &c = clip ? *clip : _miniMapRect;
	// The centre must lie at least one pixel inside the clip's edges, or the whole mark is
	// dropped. With a clip from 10 to 50, centres 11 to 48 pass.
	if (!(c.left < x && x < c.right - 1 && c.top < y && y < c.bottom - 1))
		return;
	if (circle) {
		_renderer->drawEllipse(x, y, size, size, colour);
		return;
	}
	// The right and bottom edges are exclusive, hence the + 1: size 2 at x = 100 spans 98 to 102,
	// five pixels. The box is cut to stay one pixel inside the clip.
	const Common::Rect box = makeNonInvertedRect(MAX<int>(c.left + 1, x - size), MAX<int>(c.top + 1, y - size),
	                                             MIN<int>(c.right - 1, x + size + 1), MIN<int>(c.bottom - 1, y + size + 1));
	if (!box.isEmpty())
		_renderer->drawRect(box, colour);
}

void MirvexEngine::drawMiniMap(uint32 colour) {
	noteCall(Common::String::format("drawMiniMap %u", colour));
	const int px = _player.cellX, py = _player.cellY;
	// The map test protects the wall lookups below, which index the grid by the player's cell.
	if (gameMode != kModeMaze || !onMap(px, py) || !_renderer)
		return;
	Common::Rect clip = _miniMapRect;
	clip.grow(-1);
	const bool circle = isMacRenderMode();
	// In both looks (cx, cy) is the player's screen point, s the side of a cell in pixels, and
	// (ox, oy) the cell's low corner relative to the player before turning.
	const int inX = inCell(_player.x, px), inY = inCell(_player.y, py);
	int s, ox, oy, cx, cy;
	if (!circle) {
		const int w = _dashboardRect.width();
		// Three quarters of the dashboard width, made even so that half a cell is exact: width 100
		// gives 50 + 25 = 75, then 74. A player in mid-cell (inX = 128) then has ox = -37.
		s = (w >> 1) + ((w >> 1) >> 1);
		if (s & 1)
			s--;
		ox = (-inX * s) >> 8;
		oy = (-inY * s) >> 8;
		cx = (_miniMapRect.left + _miniMapRect.right) / 2;
		cy = (_miniMapRect.top + _miniMapRect.bottom) / 2;
	} else {
		s = 64;
		// The same formula with s = 64: multiplying by 64 and dividing by 256 is a shift by 2.
		ox = -inX >> 2;
		oy = -inY >> 2;
		cx = _compassRect.left + 35;
		cy = _compassRect.top + 35;
	}
	const int h = s >> 1;
	const int32 sn = _sin[_player.viewAngle], cs = _cos[_player.viewAngle];
	int p[4][2], c[2];
	const int corner[4][2] = { { 0, 0 }, { s, 0 }, { s, s }, { 0, s } };
	for (int i = 0; i < 4; i++)
		headingUp(ox + corner[i][0], oy + corner[i][1], sn, cs, cx, cy, p[i][0], p[i][1]);
	headingUp(ox + h, oy + h, sn, cs, cx, cy, c[0], c[1]);
	// The screen step of one cell toward x + 1 is (ex, -ey), toward y + 1 (-ey, -ex).
	const int ex = p[1][0] - p[0][0], ey = p[0][1] - p[1][1];

	// The sides of the player's cell, each run on by a cell at both ends.
	drawClippedLine(clip, p[0][0] - ex, p[0][1] + ey, p[1][0] + ex, p[1][1] - ey, colour);
	// Here and in the fourth line the run-on follows the y axis of the map, whose screen step is
	// (-ey, -ex); the first and third lines follow the x axis.
	drawClippedLine(clip, p[1][0] + ey, p[1][1] + ex, p[2][0] - ey, p[2][1] - ex, colour);
	drawClippedLine(clip, p[2][0] + ex, p[2][1] - ey, p[3][0] - ex, p[3][1] + ey, colour);
	drawClippedLine(clip, p[3][0] - ey, p[3][1] - ex, p[0][0] + ey, p[0][1] + ex, colour);

	const int egg = circle ? 3 : 1, robot = circle ? 5 : 2;
	if (hasFoodAt(px, py))
		drawMiniMapMarker(c[0], c[1], egg, colour, circle, &clip);
	// The neighbours that no wall separates from the player's cell. The far sides are only looked
	// at up to 29, so a player in row or column 30 sees no marks in 31.
	const struct {
		// x and y name the neighbour's cell; dx and dy are the screen step from the centre of the
		// player's cell to the centre of that one. Each range test stands before its wall lookup,
		// so the grid is not read outside its bounds.
		bool open;
		int x, y, dx, dy;
	} neighbours[4] = {
		{ py > 0 && !(_map.walls[px][py] & kWallYMinus), px, py - 1, ey, ex },
		{ px > 0 && !(_map.walls[px][py] & kWallXMinus), px - 1, py, -ex, ey },
		{ py <= 29 && !(_map.walls[px][py + 1] & kWallYMinus), px, py + 1, -ey, -ex },
		{ px <= 29 && !(_map.walls[px + 1][py] & kWallXMinus), px + 1, py, ex, -ey },
	};
	for (const auto &n : neighbours) {
		if (!n.open)
			continue;
		if (hasFoodAt(n.x, n.y))
			drawMiniMapMarker(c[0] + n.dx, c[1] + n.dy, egg, colour, circle, &clip);
		if (hasRobotAt(n.x, n.y))
			drawMiniMapMarker(c[0] + n.dx, c[1] + n.dy, robot, colour, circle, &clip);
	}
	// The player's own mark, at the point about which the map turns; in the Macintosh look this
	// method draws none.
	if (!circle) {
		_renderer->drawEllipse(cx, cy, _layoutU >> 1, _layoutV >> 2, colour);
		_renderer->fillEllipse(cx, cy, _layoutU >> 2, _layoutV >> 2, colour);
	}
}

// --- Visited cells ---

void MirvexEngine::markVisited() {
	// Marks the player's cell and up to eight around it. Cells are only ever set here, never
	// cleared, and drawAutomap shows just the cells set to 1.
	noteCall("markVisited");
	const int px = _player.cellX, py = _player.cellY;
	if (level < 1 || level > kLevelCount || !onMap(px, py))
		return;
	byte (&seen)[kMapSize][kMapSize] = _visited[level - 1];
	seen[px][py] = 1;
	const bool features = px < kFeatureGrid && py < kFeatureGrid;
	// Doors and airlocks hide what lies behind them, open or closed.
	auto blocked = [&](int slot) {
		if (!features)
			return false;
		const int type = _map.features[px][py][slot].type;
		return type == kFeatureDoor || type == kFeatureAirlock;
	};
	// A cell stores only the walls on its low sides, so the wall toward y + 1 is the YMinus wall
	// of the next cell. The feature, in contrast, is read from the player's own cell, in the slot
	// for that side.
	const bool n = py <= 30 && !(_map.walls[px][py + 1] & kWallYMinus) && !blocked(kSlotYPlus);
	const bool s = py >= 1 && !(_map.walls[px][py] & kWallYMinus) && !blocked(kSlotYMinus);
	const bool e = px <= 30 && !(_map.walls[px + 1][py] & kWallXMinus) && !blocked(kSlotXPlus);
	const bool w = px >= 1 && !(_map.walls[px][py] & kWallXMinus) && !blocked(kSlotXMinus);
	if (n)
		seen[px][py + 1] = 1;
	if (s)
		seen[px][py - 1] = 1;
	if (e)
		seen[px + 1][py] = 1;
	if (w)
		seen[px - 1][py] = 1;
	// A diagonal cell needs both sides next to it open; the walls between the neighbours and the
	// diagonal cell are not looked at. The range tests within n, s, e and w also keep these
	// indexes on the map.
	if (n && e)
		seen[px + 1][py + 1] = 1;
	if (n && w)
		seen[px - 1][py + 1] = 1;
	if (s && e)
		seen[px + 1][py - 1] = 1;
	if (s && w)
		seen[px - 1][py - 1] = 1;
}

// --- Automap ---

void MirvexEngine::changeAutomapZoom(bool in) {
	noteCall(Common::String::format("changeAutomapZoom %d", in ? 1 : 0));
	// From 1.0, six steps in give about 3.81 and the seventh is held at 4.0. Stepping out from
	// there gives 3.2, so a step that was cut short is not undone exactly.
	const float z = in ? _automapZoom * kZoomStep : _automapZoom / kZoomStep;
	_automapZoom = CLIP(z, kZoomMin, kZoomMax);
}

MirvexEngine::AutomapGrid MirvexEngine::automapGrid(int w, int h, float zoom) {
	AutomapGrid g;
	// Zoom 1 fits twelve cells along the shorter side. The cell is rounded, and kept from 4 pixels
	// up to the shorter side.
	g.baseCell = MIN(w, h) / 12;
	g.cell = CLIP((int)(g.baseCell * zoom + 0.5f), 4, MAX(4, MIN(w, h)));
	// Half the screen diagonal, in cells, so that the corners are covered at any heading; the 2
	// makes up for truncation and the player's place inside its cell. For 640 x 400 at zoom 1 the
	// cell is 33 and the radius 754 / 66 = 11, plus 2, is 13. The cap of 31 still reaches from
	// index 0 to index 31.
	g.radius = MIN(31, (int)(sqrtf((float)w * w + (float)h * h) / (float)(2 * g.cell)) + 2);
	return g;
}

void MirvexEngine::automapCellCorner(int dx, int dy, int ox, int oy, int cell, int32 sn, int32 cs, int cx, int cy, int &outX,
                                     int &outY) const {
	// dx and dy count cells from the player's cell; the far corners of a cell are asked for with
	// dx + 1 or dy + 1. Neighbouring cells thus get identical pixels for a shared corner.
	headingUp(ox + dx * cell, oy + dy * cell, sn, cs, cx, cy, outX, outY);
}

void MirvexEngine::automapDrawWall(const Common::Rect &clip, int x1, int y1, int x2, int y2, uint32 colour) {
	if (!clipLineToRect(x1, y1, x2, y2, clip))
		return;
	_renderer->drawLine(x1, y1, x2, y2, colour);
	// A second line one pixel beside it, toward the wall's normal.
	const int nx = y2 - y1, ny = x1 - x2;
	// The length is truncated and so are the divisions below, so only walls close to an axis are
	// doubled: normal (100, 10) has length 100 and gives the step (1, 0), while (10, 10) has
	// length 14 and gives (0, 0), leaving a single line.
	const int d = vectorLength(nx, ny);
	if (d <= 0)
		return;
	const int sx = nx / d, sy = ny / d;
	if (sx || sy)
		drawClippedLine(clip, x1 + sx, y1 + sy, x2 + sx, y2 + sy, colour);
}

void MirvexEngine::automapDrawWallWithFeature(const Common::Rect &clip, int x1, int y1, int x2, int y2, int feature, int cell,
                                              uint32 colour) {
	// automapDrawWall clips its own copies, so the ends used below are still those of the whole
	// wall and the feature keeps its place when the wall is cut by the border.
	automapDrawWall(clip, x1, y1, x2, y2, colour);
	if (!isPassableFeature(feature))
		return;
	const int nx = y2 - y1, ny = x1 - x2;
	const int k = MAX(2, cell / 8);
	const int d = vectorLength(nx, ny);
	// A wall whose ends fall on the same pixel has no direction, and the divisions below would be
	// by zero.
	if (d <= 0)
		return;
	// A vector of about k pixels across the wall. With cell 33, k is 4; a level wall from x = 0 to
	// 40 has normal (0, -40) and gives (0, -4).
	const int qx = nx * k / d, qy = ny * k / d;
	if (feature == kFeatureStairsUp || feature == kFeatureStairsDown) {
		// Four short strokes along the wall, two on each side.
		const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
		// A quarter of the wall to each side of the middle, so a stroke is half as long as the
		// wall. Up and down stairs look the same.
		const int hx = (x2 - x1) / 4, hy = (y2 - y1) / 4;
		for (int j = -2; j <= 2; j++) {
			if (j == 0)
				continue;
			const int sx = mx + j * qx, sy = my + j * qy;
			automapDrawWall(clip, sx - hx, sy - hy, sx + hx, sy + hy, colour);
		}
		return;
	}
	// Doors, elevators, tunnels and airlocks: two ticks across the wall.
	const int ticks[2][2] = { { x1 + (x2 - x1) / 4, y1 + (y2 - y1) / 4 }, { x1 + 3 * (x2 - x1) / 4, y1 + 3 * (y2 - y1) / 4 } };
	// The ticks stand at one and three quarters of the wall, at 10 and 30 for a wall from 0 to 40,
	// and reach the same distance to both sides.
	for (const auto &t : ticks)
		automapDrawWall(clip, t[0] - qx, t[1] - qy, t[0] + qx, t[1] + qy, colour);
}

namespace {

// Tests a marker's centre, edges included on the left and top only. A marker with its centre
// outside is dropped whole; otherwise its lines are clipped one by one.
bool markerInside(const Common::Rect &clip, int x, int y) {
	return clip.left <= x && x < clip.right && clip.top <= y && y < clip.bottom;
}

} // End of anonymous namespace

void MirvexEngine::drawAutomapCryoMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 2);
	const int diamond[4][2] = { { x, y - r }, { x + r, y }, { x, y + r }, { x - r, y } };
	drawClippedPolygon(clip, diamond, 4, colour);
	const int d = MAX(r / 3, 1);
	// The ellipse is not clipped, so the dot is drawn only when it fits completely; the diamond
	// may still be cut at the border.
	if (x - d >= clip.left && x + d < clip.right && y - d >= clip.top && y + d < clip.bottom)
		_renderer->fillEllipse(x, y, d, d, colour);
}

void MirvexEngine::drawAutomapTeleportMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 3);
	// Half the length of the octagon's level and upright sides: r = 6 gives 12 / 5 = 2, so the top
	// side runs from x - 2 to x + 2.
	const int k = MAX(2 * r / 5, 1);
	const int octagon[8][2] = { { x - k, y - r }, { x + k, y - r }, { x + r, y - k }, { x + r, y + k },
	                            { x + k, y + r }, { x - k, y + r }, { x - r, y + k }, { x - r, y - k } };
	drawClippedPolygon(clip, octagon, 8, colour);
	drawClippedLine(clip, x - r, y, x + r, y, colour);
}

void MirvexEngine::drawAutomapForkliftMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 3);
	drawClippedLine(clip, x - r, y - r, x - r, y + r, colour);
	drawClippedLine(clip, x + r, y - r, x + r, y + r, colour);
	drawClippedLine(clip, x - r, y + r, x + r, y + r, colour);
	drawClippedLine(clip, x - r, y, x + r, y, colour);
}

void MirvexEngine::drawAutomapQueenMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 2);
	// Top, bottom and left sides only: the open right side tells this mark from a plain box.
	// Markers do not turn with the map.
	drawClippedLine(clip, x - r, y - r, x + r, y - r, colour);
	drawClippedLine(clip, x - r, y + r, x + r, y + r, colour);
	drawClippedLine(clip, x - r, y - r, x - r, y + r, colour);
}

void MirvexEngine::drawAutomapSnoopMarker(int x, int y, int size, int hx, int hy, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 2);
	const int diamond[4][2] = { { x, y - r }, { x + r, y }, { x, y + r }, { x - r, y } };
	drawClippedPolygon(clip, diamond, 4, colour);
	// (hx, hy) is a screen offset that the caller has already turned to the current view.
	drawClippedLine(clip, x, y, x + hx, y + hy, colour);
}

void MirvexEngine::drawAutomapDroneMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 2);
	drawClippedLine(clip, x - r, y - r, x + r, y + r, colour);
	drawClippedLine(clip, x - r, y + r, x + r, y - r, colour);
}

void MirvexEngine::drawAutomapRobotMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 2);
	drawClippedLine(clip, x - r, y, x + r, y, colour);
	drawClippedLine(clip, x, y - r, x, y + r, colour);
}

void MirvexEngine::drawAutomapObjectMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip) {
	if (!markerInside(clip, x, y))
		return;
	const int r = MAX(size, 1);
	const Common::Rect box = makeNonInvertedRect(MAX<int>(clip.left, x - r), MAX<int>(clip.top, y - r), MIN<int>(clip.right, x + r + 1),
	                                             MIN<int>(clip.bottom, y + r + 1));
	if (!box.isEmpty())
		_renderer->fillRect(box, colour);
}

void MirvexEngine::drawAutomap() {
	noteCall("drawAutomap");
	if (level < 1 || level > kLevelCount || !_renderer)
		return;
	const Common::Rect area = makeNonInvertedRect(0, _menuBarHeight, _canvasWidth, _canvasHeight);
	if (area.isEmpty())
		return;
	const bool circle = isMacRenderMode();
	uint32 background = 15;
	if (isMacColorMode())
		background = packRGB(160, 208, 255);
	else if (circle)
		background = packRGB(255, 255, 255);
	_renderer->fillRect(area, background);
	_renderer->drawRect(area, 0);

	const AutomapGrid grid = automapGrid(area.width(), area.height(), _automapZoom);
	// Below 96 pixels on the shorter side (95 / 12 = 7) only the background and frame appear. This
	// also keeps baseCell from being zero in the division inside size.
	if (grid.baseCell <= 7)
		return;
	const int baseCell = grid.baseCell, cell = grid.cell, radius = grid.radius;
	const int px = _player.cellX, py = _player.cellY;
	const int inX = inCell(_player.x, px), inY = inCell(_player.y, py);
	const int ox = (-inX * cell) >> 8, oy = (-inY * cell) >> 8;
	const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
	const int32 sn = _sin[_player.viewAngle], cs = _cos[_player.viewAngle];

	// Marker sizes follow the cell size, from the minimum up to twice the look's base.
	auto size = [&](int dosBase, int macBase, int minimum) {
		const int base = circle ? macBase : dosBase;
		// With base 3 and baseCell 33, cell 33 gives 3, cell 132 gives 12, held at 6, and cell 8
		// gives 0, raised to the minimum.
		return CLIP(base * cell / baseCell, minimum, 2 * base);
	};
	const int robotSize = size(3, 5, 2), eggSize = size(2, 3, 1), cryoSize = size(5, 7, 3), teleportSize = size(4, 6, 3),
	          forkliftSize = size(4, 6, 3), queenSize = size(3, 5, 2), snoopSize = size(3, 4, 2), objectSize = size(2, 2, 1);
	const byte (&seen)[kMapSize][kMapSize] = _visited[level - 1];

	for (int dy = -radius; dy <= radius; dy++) {
		for (int dx = -radius; dx <= radius; dx++) {
			const int x = px + dx, y = py + dy;
			if (!onMap(x, y) || seen[x][y] != 1)
				continue;
			int c[4][2];
			// Corners in the order low, x + 1, both, y + 1; the wall calls below pick their ends
			// by these indexes.
			const int corner[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
			for (int i = 0; i < 4; i++)
				automapCellCorner(dx + corner[i][0], dy + corner[i][1], ox, oy, cell, sn, cs, cx, cy, c[i][0], c[i][1]);
			const byte walls = _map.walls[x][y];
			if (walls & kWallYMinus)
				automapDrawWallWithFeature(area, c[0][0], c[0][1], c[1][0], c[1][1], automapWallFeature(x, y, kSlotYMinus), cell, 0);
			if (walls & kWallXMinus)
				automapDrawWallWithFeature(area, c[0][0], c[0][1], c[3][0], c[3][1], automapWallFeature(x, y, kSlotXMinus), cell, 0);
			// The high sides are the low walls of the next cells, guarded at the map's edge. A
			// wall between two seen cells is drawn from both; as its ends come in the same order
			// each time, the doubled line falls on the same side.
			if (y < kMapSize - 1 && (_map.walls[x][y + 1] & kWallYMinus))
				automapDrawWallWithFeature(area, c[3][0], c[3][1], c[2][0], c[2][1], automapWallFeature(x, y, kSlotYPlus), cell, 0);
			if (x < kMapSize - 1 && (_map.walls[x + 1][y] & kWallXMinus))
				automapDrawWallWithFeature(area, c[1][0], c[1][1], c[2][0], c[2][1], automapWallFeature(x, y, kSlotXPlus), cell, 0);

			const int mx = (c[0][0] + c[2][0]) >> 1, my = (c[0][1] + c[2][1]) >> 1;
			const bool near = ABS(dx) <= kAutomapNear && ABS(dy) <= kAutomapNear;
			const int n = _map.robots[x][y];
			// Zero is an empty cell and kPlayerMark the player, neither of them an index. The
			// range test has to precede the one-based lookup, and things no longer alive are
			// skipped.
			if (n != 0 && n != kPlayerMark && n <= (int)_map.things.size() && _map.things[n - 1].alive) {
				const Thing &t = _map.things[n - 1];
				const bool robot = t.type >= 1 && t.type <= kThingLastRobot;
				// Robots show only within the square of kAutomapNear cells around the player;
				// other things show in any seen cell within the radius.
				if (!robot || near) {
					switch (t.type) {
					case kThingCryo:
						drawAutomapCryoMarker(mx, my, cryoSize, 0, area);
						break;
					case kThingTeleporter:
						drawAutomapTeleportMarker(mx, my, teleportSize, 0, area);
						break;
					case kThingForklift:
						drawAutomapForkliftMarker(mx, my, forkliftSize, 0, area);
						break;
					case kThingQueen:
						drawAutomapQueenMarker(mx, my, queenSize, 0, area);
						break;
					case kThingSnoop: {
						// Drawn where it stands inside its cell, with a stroke along its heading.
						int sx, sy;
						// The offset is taken from the player's cell, not the thing's own, and
						// scaled from 256 units to cell pixels; ox and oy then allow for the
						// player's place in its cell. With cell 33, an offset of 384 (a cell and a
						// half) becomes 49 pixels.
						headingUp(ox + ((fineOffset(t.loc.x, px) * (int64)cell) >> 8), oy + ((fineOffset(t.loc.y, py) * (int64)cell) >> 8),
						          sn, cs, cx, cy, sx, sy);
						const uint8 b = objWorldAng(t.loc.heading);
						const int l = MAX(4 * snoopSize / 3, 2);
						// The heading's direction vector goes through the same turn as headingUp,
						// without the centre. With snoopSize 3, l is 4, and a turned component of
						// 128 gives 128 * 4 / 64 = 8 pixels.
						const int hx = (((_cos[b] * sn - _sin[b] * cs) >> 8) * l) / 64;
						const int hy = (-((_sin[b] * sn + _cos[b] * cs) >> 8) * l) / 64;
						drawAutomapSnoopMarker(sx, sy, snoopSize, hx, hy, 0, area);
						break;
					}
					case kThingDrone:
					case kThingSoldier:
						drawAutomapDroneMarker(mx, my, robotSize, 0, area);
						break;
					default:
						if (robot)
							drawAutomapRobotMarker(mx, my, robotSize, 0, area);
						else
							drawAutomapObjectMarker(mx, my, objectSize, 0, area);
						break;
					}
				}
			}
			// Drawn after the things, so it lies on top of one in the same cell. Any non-zero
			// entry is marked here, without the type test of hasFoodAt.
			if (near && _map.food[x][y] != 0)
				drawMiniMapMarker(mx, my, eggSize, 0, circle, &area);
		}
	}
	// The player's mark comes last, over walls and markers, and grows with the zoom: cell 33 gives
	// an outline of radii 8 and 4 around a filled circle of radius 4.
	_renderer->drawEllipse(cx, cy, cell >> 2, cell >> 3, 0);
	_renderer->fillEllipse(cx, cy, cell >> 3, cell >> 3, 0);
}

// The centre check of the main loop: nothing of it is drawn by the HUD; a hook until the world
// code has it.
void MirvexEngine::checkCentre() {
	noteCall("checkCentre");
}

} // End of namespace Mirvex
