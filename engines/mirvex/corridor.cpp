// The corridor view of the maze until the 3-D corridor renderer is there: the cells ahead of the
// player drawn as a stepped perspective of walls, side openings, doors and airlocks, through the
// renderer's 2-D operations (so every back end shows it), with the level named at the top.

#include "mirvex/mirvex.h"

#include "graphics/fontman.h"

namespace Mirvex {

namespace {

const int kViewDepth = 7;
// EGA palette indices.
const uint32 kCeilingColour = 1, kFloorColour = 8, kSideColour = 7, kFrontColour = 3, kEdgeColour = 0,
             kDoorColour = 6, kAirlockColour = 4, kObjectColour = 2, kTextColour = 15;

const int kStepX[4] = { 0, 1, -1, 0 };
const int kStepY[4] = { 1, 0, 0, -1 };
// The side a step goes through for each quarter turn. Angle a looks toward (cos a, sin a): heading 0
// faces x + 1, 64 faces y + 1, and each quarter turn more is one to the left.
const int kSideOfQuadrant[4] = { kSlotXPlus, kSlotYPlus, kSlotXMinus, kSlotYMinus };

} // End of anonymous namespace

int MirvexEngine::facingSide(int quarterTurns) const {
	return kSideOfQuadrant[(((_player.heading + 32) >> 6) + quarterTurns) & 3];
}

bool MirvexEngine::hasWall(int x, int y, int side) const {
	const int nx = x + kStepX[side], ny = y + kStepY[side];
	if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize || nx < 0 || ny < 0 || nx >= kMapSize || ny >= kMapSize)
		return true;
	switch (side) {
	case kSlotYMinus:
		return (_map.walls[x][y] & kWallYMinus) != 0;
	case kSlotYPlus:
		return (_map.walls[nx][ny] & kWallYMinus) != 0;
	case kSlotXMinus:
		return (_map.walls[x][y] & kWallXMinus) != 0;
	default:
		return (_map.walls[nx][ny] & kWallXMinus) != 0;
	}
}

const WallFeature *MirvexEngine::featureAt(int x, int y, int side) const {
	if (x < 0 || y < 0 || x >= kFeatureGrid || y >= kFeatureGrid || side < 0 || side >= kFeatureSlots)
		return nullptr;
	return &_map.features[x][y][side];
}

void MirvexEngine::drawCorridor() {
	noteCall("drawCorridor");
	const Common::Rect v = _viewRect;
	if (v.isEmpty() || !_renderer)
		return;
	const int cx = (v.left + v.right) / 2, cy = (v.top + v.bottom) / 2;
	const int hw = v.width() / 2, hh = v.height() / 2;
	// The cross-section of the corridor `halfCells` half cells ahead of the player, who sees
	// from half a cell behind the middle of its cell.
	auto section = [&](int halfCells) {
		const int z = MAX(halfCells + 1, 1);
		return Common::Rect((int16)(cx - hw / z), (int16)(cy - hh / z), (int16)(cx + hw / z), (int16)(cy + hh / z));
	};
	// A closed door or airlock stands in its wall whether or not the wall's bit is set.
	auto closedAt = [&](int cx0, int cy0, int side) {
		const WallFeature *f = featureAt(cx0, cy0, side);
		return hasWall(cx0, cy0, side) || (f && f->closed && (f->type == kFeatureDoor || f->type == kFeatureAirlock));
	};
	auto colourOf = [](const WallFeature *f, uint32 plain) {
		if (f && f->closed && f->type == kFeatureDoor)
			return kDoorColour;
		if (f && f->closed && f->type == kFeatureAirlock)
			return kAirlockColour;
		if (f && f->type == kFeaturePanelObject)
			return kObjectColour;
		return plain;
	};
	_renderer->fillRect(Common::Rect(v.left, v.top, v.right, (int16)cy), kCeilingColour);
	_renderer->fillRect(Common::Rect(v.left, (int16)cy, v.right, v.bottom), kFloorColour);

	const int forward = facingSide(0), left = facingSide(1), right = facingSide(3);
	int x = _player.cellX, y = _player.cellY;
	for (int k = 0; k < kViewDepth; k++) {
		const Common::Rect nearR = section(2 * k - 1), farR = section(2 * k + 1);
		const int sides[2] = { left, right };
		for (int s = 0; s < 2; s++) {
			// The left side runs from the near section's left edge to the far one's; the right
			// side mirrors it.
			const int x0 = s == 0 ? nearR.left : farR.right, x1 = s == 0 ? farR.left : nearR.right;
			if (x0 >= x1)
				continue;
			if (closedAt(x, y, sides[s])) {
				const uint32 colour = colourOf(featureAt(x, y, sides[s]), kSideColour);
				// Row by row: above and below the far section the wall narrows towards the near
				// edge along its top and bottom lines.
				const int rise = farR.top - nearR.top;
				for (int row = nearR.top; row < nearR.bottom; row++) {
					if (row >= farR.top && row < farR.bottom) {
						// Beside the far section the wall keeps its whole width: one rectangle.
						const int16 end = (int16)MIN<int>(farR.bottom, nearR.bottom);
						_renderer->fillRect(Common::Rect((int16)x0, (int16)row, (int16)x1, end), colour);
						row = end - 1;
						continue;
					}
					const int fromEdge = row < farR.top ? row - nearR.top : nearR.bottom - 1 - row;
					const int len = rise > 0 ? (x1 - x0) * fromEdge / rise : x1 - x0;
					if (len <= 0)
						continue;
					const Common::Rect span(s == 0 ? (int16)x0 : (int16)(x1 - len), (int16)row, s == 0 ? (int16)(x0 + len) : (int16)x1,
					                        (int16)(row + 1));
					_renderer->fillRect(span, colour);
				}
				const int nearX = s == 0 ? x0 : x1 - 1, farX = s == 0 ? x1 : x0;
				_renderer->drawLine(nearX, nearR.top, farX, farR.top, kEdgeColour);
				_renderer->drawLine(nearX, nearR.bottom - 1, farX, farR.bottom - 1, kEdgeColour);
				_renderer->drawLine(farX, farR.top, farX, farR.bottom - 1, kEdgeColour);
			} else {
				// A side passage: the far wall of the cell beside, facing the player.
				const Common::Rect opening((int16)x0, farR.top, (int16)x1, farR.bottom);
				_renderer->fillRect(opening, kFrontColour);
				_renderer->drawRect(Common::Rect(opening.left, opening.top, (int16)(opening.right - 1), (int16)(opening.bottom - 1)),
				                    kEdgeColour);
			}
		}
		if (closedAt(x, y, forward)) {
			const WallFeature *f = featureAt(x, y, forward);
			_renderer->fillRect(farR, kFrontColour);
			_renderer->drawRect(Common::Rect(farR.left, farR.top, (int16)(farR.right - 1), (int16)(farR.bottom - 1)), kEdgeColour);
			const uint32 door = colourOf(f, kFrontColour);
			if (door != kFrontColour) {
				const int w = farR.width() / 4, h = farR.height() * 3 / 4;
				const Common::Rect d((int16)(cx - w), (int16)(farR.bottom - h), (int16)(cx + w), farR.bottom);
				_renderer->fillRect(d, door);
				_renderer->drawRect(Common::Rect(d.left, d.top, (int16)(d.right - 1), (int16)(d.bottom - 1)), kEdgeColour);
				// An object against the wall is named on it.
				if (f && f->type == kFeaturePanelObject && f->destLevel < kObjectPanelCount) {
					Common::String label = kObjectPanelNames[f->destLevel];
					label.toUppercase();
					_renderer->drawString(FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont), label, cx,
					                      (d.top + d.bottom) / 2 - 8, kTextColour, 3);
				}
			}
			break;
		}
		x += kStepX[forward];
		y += kStepY[forward];
	}
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont);
	_renderer->drawString(font, Common::String::format("Level %d", level), cx, v.top + 8, kTextColour, 3);
}

} // End of namespace Mirvex
