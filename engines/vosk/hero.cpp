// The hero's steps: drawing one step of a path, walking in the room loop and in scripts, the walk
// bounds and the correction of clicked points.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <assert.h>
#include <string.h>

namespace Vosk {

namespace {

// Moves the hero along a path prepared in _walkData, one record per step. Both the room loop
// (handleRoomVoskWalk) and scripts (waitForVoskMove) advance _walkDataCurrentIndex and have
// moveVosk draw each step; the walk is over once the index passes _walkDataLastIndex. A step is
// composed off screen from the room image and the scaled figure, then copied as one block.
// Separately, fixWalkPosition shifts a clicked point towards walkable ground, by the bounds or the
// click rule set for the room.
const int kStepBufferRow = 50;
const int kStepBufferSize = 3000;

} // End of anonymous namespace

// Offsets outside the room read as colour 0, so a step that reaches over the edge needs no
// clipping while it is composed.
uint8 VoskEngine::roomPixel(uint16 o) const {
	return o < kRoomSize ? _roomImage[o] : 0;
}

const RoomAreaRecord &VoskEngine::areaRecordAt(uint16 o) const {
	return _roomObjectAreasTable[o < kRoomSize ? _roomMask[o] : 0];
}

void VoskEngine::moveVosk(int facing, int frame) {
	if (_gameState.enableLight != 1 && _gameState.enableLight != 2)
		error("moveVosk() light mode %d", _gameState.enableLight);
	debugC(9, kDebugVosk, "moveVoskHelper _walkDataCurrentIndex %d pos %d frame %d", _walkDataCurrentIndex, facing, frame);
	if (facing < 1 || facing > 4) {
		if (!_toldStepFacing)
			warning("moveVosk: invalid facing %d, step not drawn", facing);
		_toldStepFacing = true;
		return;
	}
	if (_walkDataCurrentIndex >= kWalkDataCount || frame < 0 || frame > 8)
		return;
	const WalkData &r = _walkData[_walkDataCurrentIndex];
	// Besides the figure, the block holds the strip he has just left, walkDx columns and dyPos
	// rows, so that a single copy both erases the old position and draws the new one.
	const int walkDx = r.dxPos + 1;
	if (walkDx <= 0)
		debugC(9, kDebugVosk, "moveVosk NEGATIVE dxPos: wd->dxPos %d _walkDxPos %d clipWidth %d wd->x %d wd->y %d _walkData[0] %d,%d idx %d",
		       r.dxPos, walkDx, r.clipWidth, r.x, r.y, _walkData[0].x, _walkData[0].y, _walkDataCurrentIndex);
	const int w = walkWidth(r.scale);
	// r.y is the row of his feet: with y 100 and a height of 48 the block starts at row 53. He is
	// centred on r.x, or starts at column 0 when half his width reaches the left edge.
	uint16 offset = (uint16)((r.y - r.scaledHeight + 1) * kScreenWidth);
	if (w / 2 < r.x)
		offset += r.x - w / 2;
	// After a step to the right or down, the strip left behind lies before the figure, so the
	// block has to start earlier.
	if (r.movedRight)
		offset -= walkDx;
	if (r.movedDown)
		offset -= r.dyPos * kScreenWidth;

	if (_gameState.enableLight == 2) {
		// In light mode 2 the area under his feet gives a signed level that shifts his whole
		// palette: a component of 5 at level -10 is held at 0. The palette is touched only when
		// the level changes.
		const int level = (int8)areaRecordAt((uint16)(CLIP<int>(r.y, 0, kRoomHeight - 1) * kScreenWidth + CLIP<int>(r.x, 0, 319))).lightY;
		if (level != _gameState.lightLevel) {
			for (int i = 0; i < 48; i++)
				_currentPalette[192 * 3 + i] = (uint8)CLIP(_voskPalette[i] + level, 0, 63);
			setPaletteRange(192, 207);
			_gameState.lightLevel = (int8)level;
		}
	}

	// The step is composed in the work buffer, 50 bytes per screen row.
	const int rowWidth = walkDx + r.clipWidth;
	const int rows = (int16)(r.dyPos + r.scaledHeight);
	const int leftRows = r.dyPos > 0 ? r.dyPos : 0;
	// Refuses a step that would not fit the 50 columns and 60 rows of the buffer, or that would
	// read columns outside the scaled figure. The warning is given once, not for each step.
	if (rowWidth <= 0 || rowWidth > kStepBufferRow || rows <= 0 || (leftRows + r.scaledHeight) * kStepBufferRow > kStepBufferSize ||
	    r.scaledHeight < 0 || r.clipStartX < 1 || r.clipStartX - 1 + r.clipWidth > w || r.scaledHeight > clampWalkScale(r.scale) ||
	    (r.movedRight && walkDx <= 0)) {
		if (!_toldStepNotFitting)
			warning("moveVosk: step %d does not fit the step buffer, not drawn", _walkDataCurrentIndex);
		_toldStepNotFitting = true;
		return;
	}
	uint8 *buf = _voskFramesTail;
	int bufRow = 0;
	uint16 o = offset;
	// Rows left behind lie above him when he moved down and below him otherwise, so just one of
	// the two loops, here or after the figure, fills them from the room.
	if (r.movedDown) {
		for (int k = 0; k < r.dyPos; k++, bufRow++, o += kScreenWidth)
			for (int i = 0; i < rowWidth; i++)
				buf[bufRow * kStepBufferRow + i] = roomPixel((uint16)(o + i));
	}
	const uint8 *frames = _voskFrames[facing - 1] + frame * 1500;
	// The frame's pixel for a drawn row and column is its row's offset plus its column's
	// (lookupScale adds the two), each found once.
	int columnAt[kStepBufferRow];
	for (int i = 0; i < r.clipWidth; i++)
		columnAt[i] = lookupScale(r.clipStartX - 1 + i, 0, r.scale);
	const int firstRowAt = lookupScale(0, 0, r.scale);
	for (int j = 0; j < r.scaledHeight; j++, bufRow++, o += kScreenWidth) {
		uint8 *line = buf + bufRow * kStepBufferRow;
		// Both lookups contain the value for row 0, column 0, so it is taken off once before row
		// and column are added.
		const int rowAt = lookupScale(0, j, r.scale) - firstRowAt;
		// After a step to the right the strip left behind is on the left and the figure follows
		// it; otherwise the figure comes first.
		const int heroAt = r.movedRight ? walkDx : 0;
		const int roomAt = r.movedRight ? 0 : r.clipWidth;
		const uint16 roomFrom = r.movedRight ? o : (uint16)(o + r.clipWidth);
		for (int i = 0; i < walkDx; i++)
			line[roomAt + i] = roomPixel((uint16)(roomFrom + i));
		for (int i = 0; i < r.clipWidth; i++) {
			const uint16 q = (uint16)(o + heroAt + i);
			const uint8 p = frames[columnAt[i] + rowAt];
			uint8 out;
			if (p == 0) {
				out = roomPixel(q);
			} else {
				const RoomAreaRecord &area = areaRecordAt(q);
				// An area covers him when its frontY is at or below his feet: with frontY 120 he
				// is hidden at y 110 and in front at y 130. In light mode 1 his colour is lowered
				// by the shade while his feet are no lower than lightY.
				if (area.frontY >= r.y)
					out = roomPixel(q);
				else if (_gameState.enableLight == 1 && r.y <= area.lightY)
					out = p - area.shade;
				else
					out = p;
			}
			line[heroAt + i] = out;
		}
	}
	if (!r.movedDown) {
		for (int k = 0; k < r.dyPos; k++, bufRow++, o += kScreenWidth)
			for (int i = 0; i < rowWidth; i++)
				buf[bufRow * kStepBufferRow + i] = roomPixel((uint16)(o + i));
	}
	uint16 dst = offset;
	for (int k = 0; k < rows; k++, dst += kScreenWidth) {
		// Cuts the copy off at the end of the room, so the panels below it are not overwritten.
		if (dst < kRoomSize)
			memcpy(_screenVGA + dst, buf + k * kStepBufferRow, MIN<int>(rowWidth, kRoomSize - dst));
	}
}

void VoskEngine::handleRoomVoskWalk() {
	if (_walkDataCurrentIndex > _walkDataLastIndex) {
		_gameState.heroWalking = false;
		// Makes the end test fail on the next call, so the pending action runs once per walk. The
		// walk is already marked as over by then, and if the action starts a new one, its first
		// step is drawn in this same call.
		_walkDataLastIndex = _walkDataCurrentIndex;
		if (_actionCode != 0) {
			debugC(9, kDebugVosk, "Executing action code %d", _actionCode);
			runActionCode(_actionCode);
		}
	}
	if (_gameState.heroWalking && _walkDataCurrentIndex < kWalkDataCount) {
		const WalkData &r = _walkData[_walkDataCurrentIndex];
		moveVosk(r.facing, r.frame);
		_walkDataCurrentIndex++;
	}
}

// Blocks until the walk ends, calling the callback on each round. Returns true if the walk was
// skipped and false if it ran to its end.
bool VoskEngine::waitForVoskMove(void (VoskEngine::*callback)(), bool allowSkip, bool skipNow, int facing) {
	_gameTicks = 0;
	while (true) {
		walkStepOnTick(facing);
		if (callback)
			(this->*callback)();
		if (allowSkip && (skipNow || (_input.escape && !_quitRequested))) {
			_input.escape = 0;
			// A skip draws all remaining steps without waiting, so the hero still ends up where
			// the path leads.
			while (_gameState.heroWalking && _walkDataCurrentIndex <= _walkDataLastIndex)
				drawNextWalkStep(facing);
			_input.escape = 0;
			_gameState.heroWalking = false;
			_walkDataLastIndex = _walkDataCurrentIndex;
			return true;
		}
		waitForTimer(-1, true, 0);
		if (!_gameState.heroWalking)
			return false;
	}
}

void VoskEngine::walkStepOnTick(int facing) {
	// Lets a step through only when the game tick is due, so the walking pace does not depend on
	// how often the loop comes round.
	if (!compareGameTick(1, 16))
		return;
	if (_walkDataCurrentIndex > _walkDataLastIndex) {
		_gameState.heroWalking = false;
		_walkDataLastIndex = _walkDataCurrentIndex;
	}
	if (_gameState.heroWalking)
		drawNextWalkStep(facing);
}

void VoskEngine::drawNextWalkStep(int facing) {
	if (_walkDataCurrentIndex >= kWalkDataCount) {
		// Past the end of the table nothing is drawn, but the index must still grow or the loops
		// waiting for the last step would not finish.
		_walkDataCurrentIndex++;
		return;
	}
	const WalkData &r = _walkData[_walkDataCurrentIndex];
	// A facing of 0 or more replaces the one in the path, for instance to let him walk backwards.
	moveVosk(facing >= 0 ? facing : r.facing, r.frame);
	_walkDataCurrentIndex++;
}

void VoskEngine::setRoomWalkBounds(int x1, int y1, int x2, int y2, int leftY, int rightY) {
	assert(x1 <= x2 && y1 <= y2);
	_roomWalkBounds.x1 = x1;
	_roomWalkBounds.y1 = y1;
	_roomWalkBounds.x2 = x2;
	_roomWalkBounds.y2 = y2;
	// A negative leftY or rightY stands for y1, the normal upper bound.
	_roomWalkBounds.leftY = leftY < 0 ? y1 : leftY;
	_roomWalkBounds.rightY = rightY < 0 ? y1 : rightY;
}

void VoskEngine::setRoomClickFix(int maxStartY, int minX, int maxX, bool searchUp, int lowestY) {
	_roomClickFix.maxStartY = maxStartY;
	_roomClickFix.minX = minX;
	_roomClickFix.maxX = maxX;
	_roomClickFix.searchUp = searchUp;
	_roomClickFix.lowestY = lowestY;
	// From now on fixWalkPosition uses this rule in place of the walk bounds, except in parts 50
	// and 81, which are tested first.
	_roomClickFix.enabled = true;
}

bool VoskEngine::isWalkable(int x, int y) const {
	return walkAreaAt(x, y) != 0;
}

void VoskEngine::fixWalkPosition(int *px, int *py) {
	int x = CLIP(*px, 0, kScreenWidth - 1), y = CLIP(*py, 0, kRoomHeight - 1);
	const int part = getPart();
	if (part == 50) {
		x = CLIP(x, 49, 224);
		y = CLIP(y, 22, 119);
		// To the right of x 144 the search goes down and then up; on the left it goes sideways,
		// right first and then left.
		if (x > 144) {
			while (!isWalkable(x, y) && y < 143)
				y++;
			while (!isWalkable(x, y) && y > 0)
				y--;
		} else {
			while (!isWalkable(x, y) && x < 144 && y * kScreenWidth + x <= 45759)
				x++;
			while (!isWalkable(x, y) && x > 0)
				x--;
		}
	} else if (part == 81) {
		y = MIN(y, 143);
		if (x <= 128) {
			while (!isWalkable(x, y) && y <= 142)
				y++;
			while (!isWalkable(x, y) && y > 0)
				y--;
		} else if (y <= 92) {
			// Clicks in the upper right all lead to one fixed point.
			x = 128;
			y = 93;
		} else {
			while (!isWalkable(x, y) && x > 0)
				x--;
		}
	} else if (_roomClickFix.enabled) {
		const RoomClickFix &f = _roomClickFix;
		if (f.maxX >= 0)
			x = MIN(x, f.maxX);
		if (f.minX >= 0)
			x = MAX(x, f.minX);
		y = MIN(y, f.maxStartY);
		while (!isWalkable(x, y) && y < f.lowestY)
			y++;
		// The way up is tried only after the search down has reached lowestY without finding
		// ground.
		if (f.searchUp && y == f.lowestY && !isWalkable(x, y)) {
			while (!isWalkable(x, y) && y > 0)
				y--;
		}
	} else {
		const RoomWalkBounds &b = _roomWalkBounds;
		int minY = b.y1;
		if (x < b.x1) {
			x = b.x1;
			// A click beyond the left or right bound is moved onto it and gets that side's own
			// upper limit.
			minY = b.leftY;
		}
		if (x > b.x2) {
			x = b.x2;
			minY = b.rightY;
		}
		if (part == 22) {
			y = b.y1;
		} else {
			y = CLIP(y, minY, b.y2);
			if (part == 13 && ((x >= 92 && x <= 186) || (x >= 191 && x <= 289)) && y > 127) {
				y = 127;
			} else {
				// Looks downwards first and then back up. If the column has no walkable pixel, the
				// upward search stops at y1.
				while (y < b.y2 && !isWalkable(x, y))
					y++;
				// Part 17 searches upwards only when the way down ended at row 143 without ground.
				if (part != 17 || (y == 143 && !isWalkable(x, 143))) {
					while (y > b.y1 && !isWalkable(x, y))
						y--;
				}
			}
		}
	}
	*px = x;
	*py = y;
}

} // End of namespace Vosk
