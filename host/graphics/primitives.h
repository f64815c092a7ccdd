#ifndef GRAPHICS_PRIMITIVES_H
#define GRAPHICS_PRIMITIVES_H

#include "common/types.h"
#include "common/rect.h"

namespace Graphics {

// Called once for every pixel a primitive covers; data is the caller's. The primitives do no
// clipping themselves: the plot function decides what to do with positions outside its target.
typedef void (*PlotProc)(int x, int y, uint32 color, void *data);

// Bresenham line between two inclusive end points; every pixel is plotted exactly once.
void drawLine(int x0, int y0, int x1, int y1, uint32 color, PlotProc plot, void *data);
// Inclusive horizontal and vertical runs (end points in either order).
void drawHLine(int x0, int x1, int y, uint32 color, PlotProc plot, void *data);
void drawVLine(int x, int y0, int y1, uint32 color, PlotProc plot, void *data);
// Line drawn with a rectangular pen of penX x penY pixels. At every point (x, y) of the thin
// line the pen covers x - (penX - 1) / 2 .. x + penX / 2 and y - (penY - 1) / 2 .. y + penY / 2,
// so odd pens are centred and even pens lean right and down. Pen sizes below 1 count as 1.
// Pixels covered by several pen positions are plotted once per position.
void drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color, PlotProc plot, void *data);
// Every pixel of r (right/bottom exclusive).
void drawFilledRect(const Common::Rect &r, uint32 color, PlotProc plot, void *data);
// Rectangle with corners rounded by quarter circles of radius `radius` (clamped to half the
// smaller side); the outline or, when filled, the whole area, each pixel once.
void drawRoundRect(const Common::Rect &r, int radius, uint32 color, bool filled, PlotProc plot, void *data);
// Ellipse inscribed in the inclusive box (x0, y0)-(x1, y1), outline or filled, each pixel once.
void drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled, PlotProc plot, void *data);

} // End of namespace Graphics

#endif
