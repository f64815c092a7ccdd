#ifndef LOMVAR_RECTS_H
#define LOMVAR_RECTS_H

// The geometry records of every screen: rectangles by their four edges and controls by an id,
// a position and a size. Pictures larger than the screen keep the controls' artwork beyond the
// first 640x480 pixels; a piece is copied from a picture only when its whole source rectangle
// lies inside the picture (pieceFitsInside).

#include "common/rect.h"
#include "graphics/surface.h"

namespace Lomvar {

// Left and top inclusive, right and bottom exclusive.
struct StaticRect {
	int16 left;
	int16 top;
	int16 right;
	int16 bottom;

	operator Common::Rect() const { return Common::Rect(left, top, right, bottom); }
	bool contains(const Common::Point &p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
	int16 width() const { return (int16)(right - left); }
	int16 height() const { return (int16)(bottom - top); }
};

// The same record, used for hit tests only.
struct StaticHitRect {
	int16 left;
	int16 top;
	int16 right;
	int16 bottom;

	bool contains(const Common::Point &p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
};

struct ButtonControlRecord {
	int32 id;
	int32 x;
	int32 y;
	int32 width;
	int32 height;

	Common::Rect rect() const { return Common::Rect((int16)x, (int16)y, (int16)(x + width), (int16)(y + height)); }
};

// Whether the width x height piece at (x, y) lies wholly inside the picture.
inline bool pieceFitsInside(const Graphics::Surface &picture, int x, int y, int width, int height) {
	return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= picture.w && y + height <= picture.h;
}

// The movie picture of the map's replay, and where its frame comes from in the map picture.
const StaticRect kMapSubmodeMciControlHitRect = { 120, 56, 520, 256 };
const StaticRect kMapSubmodeMovieBackdropRect = { 120, 56, 540, 342 };
const int kMapSubmodeMovieBackdropSourceX = 0;
const int kMapSubmodeMovieBackdropSourceY = 528;

// The title's buttons, 1 to 4 (entry 0 is a placeholder).
extern const ButtonControlRecord kTitleButtonTable[5];

// The main scene screen's choice buttons, 1 to 9 (entry 0 is a placeholder), and the value each
// ordinary button writes: 2 to the power n - 1; the move choice writes 255 whichever button has it.
extern const ButtonControlRecord kSceneChoiceButtonTable[10];
extern const byte kSceneChoiceValueByButtonIndex[10];

// The map's places, 1 to 18 (entry 0 is a placeholder), and the secondary state word that opens
// each (0: always open).
extern const ButtonControlRecord kMapButtonTable[19];
extern const int32 kMapButtonSecondaryStateIndexTable[19];

} // End of namespace Lomvar

#endif
