// Ports, the pen, lines, shapes, polygons, pixels and CopyBits of the Toolbox.

#include "graphics/mactoolbox/quickdraw_internal.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"
#include "graphics/primitives.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Graphics {
namespace MacToolbox {

namespace {

const Pattern kBlackPat = { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
// Every bit is clear, which lets drawShape erase by drawing it with patCopy.
const Pattern kWhitePat = {};
// A clip that lets everything through.
const Common::Rect kWideOpen(-32767, -32767, 32767, 32767);
// Ten levels, brightest first, shared by the red, green, blue and grey ramps of standardColor. The
// multiples of 0x11 that are also multiples of 0x33 are absent, since the colour cube already
// supplies them.
const byte kRamp[10] = { 0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11 };
// Beyond this width or height an oval is tested in floating point.
const int kExactOvalLimit = 30000;

Common::Rect intersect(const Common::Rect &a, const Common::Rect &b) {
	return a.findIntersectingRect(b);
}

// Whether the centre of pixel (x, y) lies in the ellipse filling an ow x oh box at (left, top).
bool inEllipse(int left, int top, int ow, int oh, int x, int y) {
	if (ow <= 0 || oh <= 0)
		return false;
	// The integer test multiplies four lengths. At 30000 that is 8.1e17, which fits an int64, but
	// a 65534 pixel box would give about 1.8e19 and overflow.
	if (ow > kExactOvalLimit || oh > kExactOvalLimit) {
		double dx = (x + 0.5 - left - ow / 2.0) / (ow / 2.0);
		double dy = (y + 0.5 - top - oh / 2.0) / (oh / 2.0);
		return dx * dx + dy * dy <= 1.0;
	}
	// In half pixels from the centre: X^2 / W^2 + Y^2 / H^2 <= 1.
	int64 X = 2 * (int64)(x - left) + 1 - ow, Y = 2 * (int64)(y - top) + 1 - oh;
	int64 W = ow, H = oh;
	// Multiplying the equation out keeps it exact, with no division. In a 4 x 4 box at (0, 0),
	// pixel (0, 0) has X = Y = -3, and 144 + 144 = 288 exceeds 256, so it is outside. Pixel (1, 0)
	// has X = -1, and 16 + 144 = 160 puts it inside.
	return X * X * H * H + Y * Y * W * W <= W * W * H * H;
}

} // End of anonymous namespace

BitMap::BitMap(ManagedSurface *s) : surface(s) {
	if (s)
		bounds = Common::Rect(s->w, s->h);
}

// The one membership test behind both solid shapes and frameMask, so a frame and a fill of the
// same shape agree on its outer edge.
bool pixelInShape(int shape, const Common::Rect &r, int ovalW, int ovalH, int x, int y) {
	if (!r.contains((int16)x, (int16)y))
		return false;
	const int w = spanX(r), h = spanY(r);
	if (shape == kShapeOval || shape == kShapeArc)
		return inEllipse(r.left, r.top, w, h, x, y);
	if (shape != kShapeRoundRect)
		return true;
	// Clamping keeps opposite corners from overlapping. An oval as large as the rectangle turns
	// the whole shape into an ellipse, and one with a zero side leaves a plain rectangle.
	int ow = MIN(MAX(ovalW, 0), w), oh = MIN(MAX(ovalH, 0), h);
	if (ow == 0 || oh == 0)
		return true;
	// Outside the corner boxes the shape is the rectangle; inside one, the corner oval.
	int cx, cy;
	// Compares pixel centres in half pixels. With left 0, right 10 and ow 4, columns 0 and 1 fall
	// in the left corner boxes and columns 8 and 9 in the right ones, whose oval starts at 6. A
	// pixel must be in a corner range both across and down to be tested against an oval.
	if (2 * (x - r.left) + 1 < ow)
		cx = r.left;
	else if (2 * (r.right - x) - 1 < ow)
		cx = r.right - ow;
	else
		return true;
	if (2 * (y - r.top) + 1 < oh)
		cy = r.top;
	else if (2 * (r.bottom - y) - 1 < oh)
		cy = r.bottom - oh;
	else
		return true;
	return inEllipse(cx, cy, ow, oh, x, y);
}

RGBColor standardColor(byte index) {
	RGBColor c;
	// A 6 x 6 x 6 cube counting down from white, with blue changing fastest: index 35 has steps 0,
	// 5, 5 and gives full red with no green or blue. The cube's last entry, black, would be 215,
	// but the ramps start there instead.
	if (index < 215) {
		c.red = (uint16)((5 - index / 36) * 0x3333);
		c.green = (uint16)((5 - (index / 6) % 6) * 0x3333);
		c.blue = (uint16)((5 - index % 6) * 0x3333);
	} else if (index < 255) {
		// Multiplying by 0x101 repeats the byte in both halves, so 0xEE becomes 0xEEEE. Index 225
		// is the first entry of the second ramp and yields green 0xEEEE; the components a case
		// does not set keep their defaults.
		uint16 v = (uint16)(kRamp[(index - 215) % 10] * 0x101);
		switch ((index - 215) / 10) {
		case 0: c.red = v; break;
		case 1: c.green = v; break;
		case 2: c.blue = v; break;
		default: c.red = c.green = c.blue = v; break;
		}
	}
	return c;
}

void standardPalette(byte rgb[256 * 3]) {
	for (int i = 0; i < 256; i++) {
		const RGBColor c = standardColor((byte)i);
		// Taking the high byte loses nothing, because both halves of every component set by
		// standardColor are equal.
		rgb[3 * i] = (byte)(c.red >> 8);
		rgb[3 * i + 1] = (byte)(c.green >> 8);
		rgb[3 * i + 2] = (byte)(c.blue >> 8);
	}
}

byte nearestStandardIndex(const RGBColor &c) {
	byte best = kQDBlack;
	uint64 bestDist = ~(uint64)0;
	for (int i = 0; i < 256; i++) {
		RGBColor s = standardColor((byte)i);
		// 64 bits are needed: a difference can reach 65535, and its square alone, 4294836225, no
		// longer fits an int.
		int64 dr = (int64)s.red - c.red, dg = (int64)s.green - c.green, db = (int64)s.blue - c.blue;
		uint64 d = (uint64)(dr * dr + dg * dg + db * db);
		// The strict comparison gives a tie to the lowest index.
		if (d < bestDist) {
			bestDist = d;
			best = (byte)i;
		}
	}
	return best;
}

// --- Ports ---

void Toolbox::OpenPort(GrafPort *port) {
	if (!port)
		return;
	*port = GrafPort();
	port->portBits = BitMap(_screenSurface);
	port->portRect = port->portBits.bounds;
	port->clipRect = kWideOpen;
	port->pnPat = kBlackPat;
	// The pointer itself is kept, so the port must stay alive for as long as it is the current
	// one.
	_port = port;
}

// Replaces the bitmap only. The port's rectangle and clip stay as they were and go on limiting
// what is drawn, whatever the size of the new surface.
void Toolbox::SetPortBits(const BitMap &bits) {
	if (_port)
		_port->portBits = bits;
}

void Toolbox::PortSize(int16 width, int16 height) {
	if (!_port)
		return;
	// The top-left corner stays put, and neither the bitmap nor the clip is resized.
	_port->portRect.right = _port->portRect.left + width;
	_port->portRect.bottom = _port->portRect.top + height;
}

// Puts the port's top-left corner at (left, top) of its bitmap's surface.
void Toolbox::MovePortTo(int16 left, int16 top) {
	if (!_port)
		return;
	Common::Rect &b = _port->portBits.bounds;
	// The size has to be read before left and top change, since it is computed from the sides.
	const int16 w = b.width(), h = b.height();
	// The bitmap's bounds slide while portRect keeps its local coordinates. A surface pixel is the
	// local coordinate minus the bounds' corner, so with portRect.left 0 and left 100 the bounds
	// start at -100 and local 0 lands on surface column 100.
	b.left = _port->portRect.left - left;
	b.top = _port->portRect.top - top;
	b.right = b.left + w;
	b.bottom = b.top + h;
}

void Toolbox::ClipRect(const Common::Rect &r) {
	if (!_port)
		return;
	// The clip also takes effect while recording, so portClip reflects it either way.
	_port->clipRect = r;
	if (recording()) {
		byte rgn[10];
		// The leading size word counts itself: 2 bytes for it and 8 for the rectangle.
		WRITE_BE_UINT16(rgn, 10);
		writePictRect(rgn + 2, r);
		recordOp(kOpClip, rgn, sizeof(rgn));
	}
}

void Toolbox::GlobalToLocal(Common::Point &pt) const {
	if (_port) {
		// The inverse of the subtraction made when drawing: with bounds starting at -100, global
		// 130 becomes local 30.
		pt.x += _port->portBits.bounds.left;
		pt.y += _port->portBits.bounds.top;
	}
}

Common::Rect Toolbox::portClip() const {
	// Without a port, a surface or one byte per pixel the clip is empty. Drawing code relies on
	// this to do nothing before it touches the surface.
	if (!_port || !_port->portBits.surface || _port->portBits.surface->format.bytesPerPixel != 1)
		return Common::Rect();
	return intersect(intersect(_port->portRect, _port->clipRect), _port->portBits.bounds);
}

// --- Pen and lines ---

void Toolbox::PenNormal() {
	if (!_port)
		return;
	// The pen's location is left alone.
	_port->pnSize = Common::Point(1, 1);
	_port->pnMode = patCopy;
	_port->pnPat = kBlackPat;
}

// Zero and negative sizes are stored as given; the line and frame code then draws nothing.
void Toolbox::PenSize(int16 width, int16 height) {
	if (_port)
		_port->pnSize = Common::Point(width, height);
}

void Toolbox::PenMode(int16 mode) {
	if (_port)
		_port->pnMode = mode;
}

void Toolbox::PenPat(const Pattern &pat) {
	if (_port)
		_port->pnPat = pat;
}

void Toolbox::MoveTo(int16 h, int16 v) {
	if (_port)
		_port->pnLoc = Common::Point(h, v);
}

void Toolbox::LineTo(int16 h, int16 v) {
	if (!_port)
		return;
	const Common::Point from = _port->pnLoc, to(h, v);
	// The pen moves before any of the branches, so that the next line continues from here even
	// when this one goes to a polygon or a picture.
	_port->pnLoc = to;
	// Checked ahead of recording, so the edges of an open polygon are not recorded as separate
	// lines; polyOp records the polygon as a whole.
	if (_polygon) {
		// Only the first line adds its starting point; later ones add just their end. Three lines
		// therefore give four points.
		if (_polygon->points.empty())
			_polygon->points.push_back(from);
		_polygon->points.push_back(to);
		return;
	}
	if (recording()) {
		recordPenState();
		byte args[8];
		writePictPoint(args, from);
		writePictPoint(args + 4, to);
		recordOp(kOpLine, args, sizeof(args));
		return;
	}
	Mask m;
	lineMask(m, from, to);
	drawMask(m, _port->pnPat, _port->pnMode);
}

// The pixels the pen covers going from one point to the other: its rectangle, hanging below and
// to the right of each point of the line.
void Toolbox::lineMask(Mask &mask, Common::Point from, Common::Point to) const {
	// Reads _port without a check, so callers must have made sure there is one.
	const int pw = _port->pnSize.x, ph = _port->pnSize.y;
	if (pw <= 0 || ph <= 0) {
		mask.init(Common::Rect());
		return;
	}
	Common::Rect box(MIN(from.x, to.x), MIN(from.y, to.y), MAX(from.x, to.x), MAX(from.y, to.y));
	// The sum is made in int and capped, because 32760 + 10 would wrap to a negative number in an
	// int16.
	const int right = MIN(box.right + pw, 32767), bottom = MIN(box.bottom + ph, 32767);
	box.right = (int16)right;
	box.bottom = (int16)bottom;
	mask.init(intersect(box, portClip()));
	if (mask.bounds.isEmpty())
		return;
	// The pen stamped at every point of the line. The line's points step by at most one in x
	// and in y, both ways monotone, so on each row the stamps of the points a pen's height
	// above it join into one span: from the least x of those points to the greatest plus the
	// pen's width. Rows are filled a span at a time, whatever the pen's size.
	const int top = MIN(from.y, to.y), rows = ABS(to.y - from.y) + 1;
	struct Extremes {
		int top;
		Common::Array<int> lo, hi;  // the least and greatest x of the points on each y
	} ext;
	ext.top = top;
	// These starting values lose to any real x, so the first point on a row sets both ends.
	ext.lo.resize((uint32)rows, INT_MAX);
	ext.hi.resize((uint32)rows, INT_MIN);
	// The callback captures nothing, so that it can be passed as a plain function; ext reaches it
	// through the data pointer. The whole line is walked even where it is clipped, as the spans
	// need the points above a visible row.
	drawLine(from.x, from.y, to.x, to.y, 0, [](int x, int y, uint32, void *data) {
		Extremes &e = *(Extremes *)data;
		const uint32 i = (uint32)(y - e.top);
		e.lo[i] = MIN(e.lo[i], x);
		e.hi[i] = MAX(e.hi[i], x);
	}, &ext);
	// Whether x grows with y (a line along one axis counts either way).
	const bool rising = (to.x >= from.x) == (to.y >= from.y) || to.x == from.x || to.y == from.y;
	const Common::Rect &b = mask.bounds;
	// The last stamp reaches ph - 1 rows below the last point, hence the extra rows at the end.
	for (int y = MAX((int)b.top, top); y < MIN((int)b.bottom, top + rows - 1 + ph); y++) {
		// The points whose stamps reach row y: those on rows y - ph + 1 to y.
		const int first = MAX(y - ph + 1, top) - top, last = MIN(y, top + rows - 1) - top;
		// On a rising line the least x is on the topmost contributing row and the greatest on the
		// lowest; on a falling line it is the reverse. From (0, 0) to (3, 3) with a 2 x 2 pen, row
		// 2 takes points 1 and 2, so left is 1, right is 2 + 2 = 4, and pixels 1 to 3 are set.
		const int left = rising ? ext.lo[(uint32)first] : ext.lo[(uint32)last];
		const int right = (rising ? ext.hi[(uint32)last] : ext.hi[(uint32)first]) + pw;
		for (int x = MAX(left, (int)b.left); x < MIN(right, (int)b.right); x++)
			mask.set(x, y);
	}
}

void Toolbox::drawMask(const Mask &mask, const Pattern &pat, int mode) {
	if (!_port || mask.bounds.isEmpty())
		return;
	const Common::Rect area = intersect(mask.bounds, portClip());
	if (area.isEmpty())
		return;
	ManagedSurface *surf = _port->portBits.surface;
	const Common::Rect &b = _port->portBits.bounds;
	for (int y = area.top; y < area.bottom; y++) {
		byte *row = (byte *)surf->getBasePtr(0, y - b.top);
		// The pattern is anchored to local coordinates, not to the shape, so neighbouring shapes
		// join without a seam. Masking with 7 also works for negative coordinates: -1 gives 7.
		const byte patRow = pat.pat[y & 7];
		for (int x = area.left; x < area.right; x++) {
			if (!mask.full && !mask.get(x, y))
				continue;
			// The high bit is the leftmost pixel: at x = 10, x & 7 is 2 and the bit tested is
			// 0x20.
			applyBitMode(row[x - b.left], (patRow & (0x80 >> (x & 7))) != 0, mode);
		}
	}
	// Dirty rectangles are in surface pixels, so the local area is shifted by the bounds' corner.
	Common::Rect dirty = area;
	dirty.translate(-b.left, -b.top);
	surf->addDirtyRect(dirty);
}

// Draws a shape's mask with the verb's pattern and mode.
void Toolbox::drawShape(int verb, const Mask &shape, const Pattern *fillPat) {
	switch (verb) {
	case kVerbFrame:
	case kVerbPaint:
		drawMask(shape, _port->pnPat, _port->pnMode);
		break;
	case kVerbErase:
		drawMask(shape, kWhitePat, patCopy);
		break;
	// All bits of the black pattern are set, so the exclusive-or reaches each pixel of the shape.
	// Neither this nor erasing depends on the pen.
	case kVerbInvert:
		drawMask(shape, kBlackPat, patXor);
		break;
	// Filling lands here, with black standing in for a null pattern.
	default:
		drawMask(shape, fillPat ? *fillPat : kBlackPat, patCopy);
		break;
	}
}

// --- Rectangle arithmetic ---

void Toolbox::SetRect(Common::Rect &r, int16 left, int16 top, int16 right, int16 bottom) {
	r.left = left;
	r.top = top;
	r.right = right;
	r.bottom = bottom;
}

void Toolbox::OffsetRect(Common::Rect &r, int16 dh, int16 dv) {
	r.translate(dh, dv);
}

// Negative insets grow the rectangle; one inset until empty becomes (0, 0, 0, 0).
void Toolbox::InsetRect(Common::Rect &r, int16 dh, int16 dv) {
	r.left += dh;
	r.right -= dh;
	r.top += dv;
	r.bottom -= dv;
	// Insetting a 10 x 10 rectangle by 6 gives left 6 and right 4, so it collapses to zero rather
	// than staying inverted.
	if (r.isEmpty())
		r = Common::Rect();
}

bool Toolbox::PtInRect(const Common::Point &pt, const Common::Rect &r) {
	// The right and bottom edges are outside, so a point at r.right is not in the rectangle.
	return r.contains(pt);
}

// --- Shapes ---

// The outline of a shape: its pixels that the shape inset by the pen does not hold.
void Toolbox::frameMask(Mask &out, int shape, const Common::Rect &r, int ovalW, int ovalH) const {
	const int pw = _port->pnSize.x, ph = _port->pnSize.y;
	out.init(intersect(r, portClip()));
	if (pw <= 0 || ph <= 0 || out.bounds.isEmpty()) {
		out.init(Common::Rect());
		return;
	}
	Common::Rect inner(r.left + pw, r.top + ph, r.right - pw, r.bottom - ph);
	// When the pen leaves no interior, the frame is the solid shape. Otherwise the corner ovals
	// shrink by a pen on each side: a 16 pixel oval with a pen 3 wide has an inner one of 10.
	for (int y = out.bounds.top; y < out.bounds.bottom; y++)
		for (int x = out.bounds.left; x < out.bounds.right; x++)
			out.set(x, y, pixelInShape(shape, r, ovalW, ovalH, x, y) &&
			              (inner.isEmpty() || !pixelInShape(shape, inner, ovalW - 2 * pw, ovalH - 2 * ph, x, y)));
}

// A rectangle's frame, as frameMask gives it: the bands the pen covers along the four sides,
// each drawn whole. They do not overlap, so every mode draws each pixel once, and only the
// frame's own pixels are looked at.
void Toolbox::frameRect(const Common::Rect &r) {
	const int pw = _port->pnSize.x, ph = _port->pnSize.y;
	if (pw <= 0 || ph <= 0)
		return;
	const int innerLeft = r.left + pw, innerTop = r.top + ph, innerRight = r.right - pw, innerBottom = r.bottom - ph;
	auto band = [&](int left, int top, int right, int bottom) {
		Mask m;
		m.initFull(intersect(Common::Rect((int16)left, (int16)top, (int16)right, (int16)bottom), portClip()));
		drawShape(kVerbFrame, m, nullptr);
	};
	// If the bands would meet or cross, as with a pen 2 wide in a rectangle 4 wide, the frame is
	// the whole rectangle. Drawing the bands separately would cover pixels twice, and patXor would
	// undo them.
	if (innerLeft >= innerRight || innerTop >= innerBottom) {
		band(r.left, r.top, r.right, r.bottom);
		return;
	}
	// The top and bottom bands own the corners and the side bands run between them. For (0, 0, 10,
	// 8) and a 2 x 1 pen, rows 0 and 7 are drawn in full, then columns 0 to 1 and 8 to 9 on rows 1
	// to 6.
	band(r.left, r.top, r.right, innerTop);
	band(r.left, innerBottom, r.right, r.bottom);
	band(r.left, innerTop, innerLeft, innerBottom);
	band(innerRight, innerTop, r.right, innerBottom);
}

void Toolbox::shapeOp(int verb, int shape, const Common::Rect &r, int ovalW, int ovalH, const Pattern *fillPat) {
	if (!_port)
		return;
	// Recording comes before the test for an empty rectangle, so empty shapes are recorded too,
	// and nothing is drawn meanwhile.
	if (recording()) {
		if (verb == kVerbFrame || verb == kVerbPaint)
			recordPenState();
		// Filling needs a pattern here, as fillPat is dereferenced; the Fill methods pass one.
		if (verb == kVerbFill)
			recordOp(kOpFillPat, fillPat->pat, 8);
		if (shape == kShapeRoundRect) {
			byte ov[4];
			// Height goes before width, and the size is written ahead of the shape that uses it.
			WRITE_BE_UINT16(ov, (uint16)ovalH);
			WRITE_BE_UINT16(ov + 2, (uint16)ovalW);
			recordOp(kOpOvSize, ov, 4);
		}
		// The opcode is computed from the shape and verb constants, so their numeric values are
		// part of the picture format and cannot be reordered freely.
		recordRect((uint16)(kOpFrameRect + shape * 0x10 + verb), r);
		return;
	}
	if (r.isEmpty())
		return;
	if (verb == kVerbFrame && shape == kShapeRect) {
		frameRect(r);
		return;
	}
	Mask m;
	if (verb == kVerbFrame) {
		frameMask(m, shape, r, ovalW, ovalH);
	} else if (shape == kShapeRect) {
		m.initFull(intersect(r, portClip()));
	} else {
		m.init(intersect(r, portClip()));
		for (int y = m.bounds.top; y < m.bounds.bottom; y++)
			for (int x = m.bounds.left; x < m.bounds.right; x++)
				m.set(x, y, pixelInShape(shape, r, ovalW, ovalH, x, y));
	}
	drawShape(verb, m, fillPat);
}

// The wrappers for rectangles and ovals pass 0 for the corner size, which pixelInShape reads for
// round rectangles only.
void Toolbox::FrameRect(const Common::Rect &r) { shapeOp(kVerbFrame, kShapeRect, r, 0, 0, nullptr); }
void Toolbox::PaintRect(const Common::Rect &r) { shapeOp(kVerbPaint, kShapeRect, r, 0, 0, nullptr); }
void Toolbox::FillRect(const Common::Rect &r, const Pattern &pat) { shapeOp(kVerbFill, kShapeRect, r, 0, 0, &pat); }
void Toolbox::EraseRect(const Common::Rect &r) { shapeOp(kVerbErase, kShapeRect, r, 0, 0, nullptr); }
void Toolbox::InvertRect(const Common::Rect &r) { shapeOp(kVerbInvert, kShapeRect, r, 0, 0, nullptr); }

void Toolbox::FrameRoundRect(const Common::Rect &r, int16 ow, int16 oh) { shapeOp(kVerbFrame, kShapeRoundRect, r, ow, oh, nullptr); }
void Toolbox::PaintRoundRect(const Common::Rect &r, int16 ow, int16 oh) { shapeOp(kVerbPaint, kShapeRoundRect, r, ow, oh, nullptr); }
void Toolbox::FillRoundRect(const Common::Rect &r, int16 ow, int16 oh, const Pattern &pat) {
	shapeOp(kVerbFill, kShapeRoundRect, r, ow, oh, &pat);
}
void Toolbox::EraseRoundRect(const Common::Rect &r, int16 ow, int16 oh) { shapeOp(kVerbErase, kShapeRoundRect, r, ow, oh, nullptr); }
void Toolbox::InvertRoundRect(const Common::Rect &r, int16 ow, int16 oh) { shapeOp(kVerbInvert, kShapeRoundRect, r, ow, oh, nullptr); }

void Toolbox::FrameOval(const Common::Rect &r) { shapeOp(kVerbFrame, kShapeOval, r, 0, 0, nullptr); }
void Toolbox::PaintOval(const Common::Rect &r) { shapeOp(kVerbPaint, kShapeOval, r, 0, 0, nullptr); }
void Toolbox::FillOval(const Common::Rect &r, const Pattern &pat) { shapeOp(kVerbFill, kShapeOval, r, 0, 0, &pat); }
void Toolbox::EraseOval(const Common::Rect &r) { shapeOp(kVerbErase, kShapeOval, r, 0, 0, nullptr); }
void Toolbox::InvertOval(const Common::Rect &r) { shapeOp(kVerbInvert, kShapeOval, r, 0, 0, nullptr); }

void Toolbox::FrameArc(const Common::Rect &r, int16 startAngle, int16 arcAngle) {
	if (!_port)
		return;
	if (recording()) {
		recordPenState();
		byte args[12];
		writePictRect(args, r);
		WRITE_BE_UINT16(args + 8, (uint16)startAngle);
		WRITE_BE_UINT16(args + 10, (uint16)arcAngle);
		recordOp(kOpFrameArc, args, sizeof(args));
		return;
	}
	if (r.isEmpty() || arcAngle == 0)
		return;
	int start = startAngle, arc = arcAngle;
	// A negative arc is turned into the same sweep with its other end as the start: start 30 with
	// arc -90 becomes -60 with arc 90, and then start 300. The int copies let even -32768 be
	// negated.
	if (arc < 0) {
		start += arc;
		arc = -arc;
	}
	start = ((start % 360) + 360) % 360;
	Mask m;
	// Starts from the oval's whole frame and takes away the pixels outside the sweep; an arc of
	// 360 degrees or more keeps them all.
	frameMask(m, kShapeOval, r, 0, 0);
	if (arc < 360) {
		// Angles run clockwise from the top, in the rectangle's proportions (45 degrees points
		// at its corner).
		const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
		const double rx = spanX(r) / 2.0, ry = spanY(r) / 2.0;
		for (int y = m.bounds.top; y < m.bounds.bottom; y++) {
			for (int x = m.bounds.left; x < m.bounds.right; x++) {
				if (!m.get(x, y))
					continue;
				// Passing the horizontal offset first and the upward one second puts 0 at the top
				// and makes angles grow clockwise.
				double a = atan2((x + 0.5 - cx) / rx, -(y + 0.5 - cy) / ry) * 180.0 / M_PI;
				if (a < 0)
					a += 360.0;
				// Measured from the start, a sweep across the top needs no special case. With
				// start 300 and arc 90, an angle of 10 gives -290 + 360 = 70 and stays, while 40
				// gives 100 and is removed.
				double from = a - start;
				if (from < 0)
					from += 360.0;
				if (from >= arc)
					m.set(x, y, false);
			}
		}
	}
	drawShape(kVerbFrame, m, nullptr);
}

// --- Polygons ---

PolyHandle Toolbox::OpenPoly() {
	// From here until ClosePoly, LineTo collects points instead of drawing.
	_polygon = PolyHandle(new Polygon());
	return _polygon;
}

void Toolbox::ClosePoly() {
	if (!_polygon)
		return;
	Common::Rect box;
	for (uint i = 0; i < _polygon->points.size(); i++) {
		const Common::Point &p = _polygon->points[i];
		if (i == 0) {
			// The first point seeds the box; starting from the default rectangle would pull (0, 0)
			// into it.
			box = Common::Rect(p.x, p.y, p.x, p.y);
		} else {
			box.left = MIN(box.left, p.x);
			box.top = MIN(box.top, p.y);
			box.right = MAX(box.right, p.x);
			box.bottom = MAX(box.bottom, p.y);
		}
	}
	// Has to be set before the handle is let go. The box spans the bare points; polyOp adds the
	// pen's size when framing.
	_polygon->polyBBox = box;
	_polygon.reset();
}

// Drawing is limited to polyBBox, so the polygon must have gone through ClosePoly first.
void Toolbox::polyOp(int verb, const PolyHandle &poly, const Pattern *fillPat) {
	if (!_port || !poly || poly->points.empty())
		return;
	const Common::Array<Common::Point> &pts = poly->points;
	if (recording()) {
		if (verb == kVerbFrame || verb == kVerbPaint)
			recordPenState();
		if (verb == kVerbFill)
			recordOp(kOpFillPat, fillPat->pat, 8);
		// Keeps the record's size within 0x7FFF bytes: at most 8189 points, or 10 + 4 * 8189 =
		// 32766 bytes. Points beyond that are left out.
		const uint32 n = MIN<uint32>(pts.size(), (0x7FFF - 10) / 4);
		Common::Array<byte> args(10 + 4 * n);
		// The size word counts itself and the box, so three points give 22.
		WRITE_BE_UINT16(args.data(), (uint16)args.size());
		writePictRect(args.data() + 2, poly->polyBBox);
		for (uint32 i = 0; i < n; i++)
			writePictPoint(args.data() + 10 + 4 * i, pts[i]);
		recordOp((uint16)(kOpFramePoly + verb), args.data(), args.size());
		return;
	}
	Mask m;
	if (verb == kVerbFrame) {
		// The pen along every edge, each pixel drawn once.
		Common::Rect box = poly->polyBBox;
		box.right = (int16)MIN(box.right + MAX((int)_port->pnSize.x, 0), 32767);
		box.bottom = (int16)MIN(box.bottom + MAX((int)_port->pnSize.y, 0), 32767);
		m.init(intersect(box, portClip()));
		// Edges run from point to point with none from the last back to the first, so a frame is
		// closed only if its points are.
		for (uint i = 1; i < pts.size(); i++) {
			Mask edge;
			lineMask(edge, pts[i - 1], pts[i]);
			for (int y = edge.bounds.top; y < edge.bounds.bottom; y++)
				for (int x = edge.bounds.left; x < edge.bounds.right; x++)
					if (edge.get(x, y))
						m.set(x, y);
		}
	} else {
		// Pixel centres inside the closed polygon, by the even-odd rule.
		m.init(intersect(poly->polyBBox, portClip()));
		Common::Array<double> cross;
		for (int y = m.bounds.top; y < m.bounds.bottom; y++) {
			const double yc = y + 0.5;
			cross.clear();
			// Unlike the frame, the interior wraps round to the first point and is closed in any
			// case.
			for (uint i = 0; i < pts.size(); i++) {
				const Common::Point &a = pts[i], &b = pts[(i + 1) % pts.size()];
				// Keeps only edges with ends on opposite sides of the row's centre. This also
				// drops horizontal edges, so the division below never has a zero divisor.
				if ((a.y <= yc) == (b.y <= yc))
					continue;
				// The edge from (0, 0) to (4, 4) on row 1 has yc = 1.5 and is crossed at x = 1.5.
				cross.push_back(a.x + (yc - a.y) * (b.x - a.x) / (double)(b.y - a.y));
			}
			for (int x = m.bounds.left; x < m.bounds.right; x++) {
				int n = 0;
				// Counts crossings to the right of the pixel's centre; an odd number means inside.
				// With crossings at 0 and 4, pixel 0 sees only the one at 4 and is set.
				for (double c : cross)
					if (c > x + 0.5)
						n++;
				m.set(x, y, (n & 1) != 0);
			}
		}
	}
	drawShape(verb, m, fillPat);
}

void Toolbox::FramePoly(const PolyHandle &poly) { polyOp(kVerbFrame, poly, nullptr); }
void Toolbox::PaintPoly(const PolyHandle &poly) { polyOp(kVerbPaint, poly, nullptr); }
void Toolbox::FillPoly(const PolyHandle &poly, const Pattern &pat) { polyOp(kVerbFill, poly, &pat); }
void Toolbox::ErasePoly(const PolyHandle &poly) { polyOp(kVerbErase, poly, nullptr); }
void Toolbox::InvertPoly(const PolyHandle &poly) { polyOp(kVerbInvert, poly, nullptr); }

// --- Pixels ---

void Toolbox::GetCPixel(int16 h, int16 v, RGBColor &color) const {
	// White is the answer whenever no pixel can be read.
	color = standardColor(kQDWhite);
	if (!_port || !_port->portBits.surface || _port->portBits.surface->format.bytesPerPixel != 1)
		return;
	const Common::Rect &b = _port->portBits.bounds;
	// Reading is limited by the bitmap's bounds alone, not by the port's rectangle or clip.
	if (!b.contains(h, v))
		return;
	color = standardColor(*(const byte *)_port->portBits.surface->getBasePtr(h - b.left, v - b.top));
}

void Toolbox::SetCPixel(int16 h, int16 v, const RGBColor &color) {
	// Also covers a missing port or surface, as portClip is then empty, so both can be used below.
	if (!portClip().contains(h, v))
		return;
	const Common::Rect &b = _port->portBits.bounds;
	// The colour is rounded to the nearest standard entry, so GetCPixel may give back a slightly
	// different one.
	_port->portBits.surface->setPixel(h - b.left, v - b.top, nearestStandardIndex(color));
}

// --- CopyBits ---

void Toolbox::CopyBits(const BitMap &src, const BitMap &dst, const Common::Rect &srcRect,
                       const Common::Rect &dstRect, int16 mode, const void *maskRgn) {
	if (maskRgn)
		warning("Toolbox::CopyBits: mask regions are not supported, copying without");
	copyBitsImpl(src, dst, srcRect, dstRect, mode, false);
}

void Toolbox::copyBitsImpl(const BitMap &src, const BitMap &dst, const Common::Rect &srcRect,
                           const Common::Rect &dstRect, int mode, bool skipWhite) {
	if (!src.surface || !dst.surface || srcRect.isEmpty() || dstRect.isEmpty())
		return;
	if (src.surface->format.bytesPerPixel != 1 || dst.surface->format.bytesPerPixel != 1)
		return;
	// Decided by the surface, not the bounds, so a separate BitMap over the port's surface counts
	// as the port.
	const bool intoPort = _port && dst.surface == _port->portBits.surface;
	if (intoPort && recording()) {
		recordBits(src, srcRect, dstRect, mode);
		return;
	}
	// The source's pixels first (those inside its bitmap), so that overlapping copies read the
	// original.
	const Common::Rect inSrc = intersect(srcRect, src.bounds);
	if (inSrc.isEmpty())
		return;
	const int iw = inSrc.width();
	Common::Array<byte> pixels((uint32)iw * (uint32)inSrc.height());
	for (int y = inSrc.top; y < inSrc.bottom; y++) {
		const byte *row = (const byte *)src.surface->getBasePtr(inSrc.left - src.bounds.left, y - src.bounds.top);
		memcpy(pixels.data() + (uint32)((y - inSrc.top) * iw), row, (size_t)iw);
	}
	// The scale comes from the full srcRect, not its clipped part, so a source partly outside its
	// bitmap is cut off rather than stretched.
	const int sw = spanX(srcRect), sh = spanY(srcRect);
	// The target area in the target surface's pixels, clipped to the port when it is the port's.
	Common::Rect clip = intersect(dstRect, dst.bounds);
	if (intoPort) {
		Common::Rect pc = portClip();
		pc.translate(_port->portBits.bounds.left - dst.bounds.left, _port->portBits.bounds.top - dst.bounds.top);
		clip = intersect(clip, pc);
	}
	if (clip.isEmpty())
		return;
	const int dw = spanX(dstRect), dh = spanY(dstRect);
	for (int y = clip.top; y < clip.bottom; y++) {
		// Picks one source row per target row, without blending: 2 rows onto 4 read 0, 0, 1, 1,
		// and 8 onto 4 read 0, 2, 4, 6. The clip lies within dstRect, so the offset is never
		// negative and the division rounds down.
		const int sy = srcRect.top + (int)((int64)(y - dstRect.top) * sh / dh);
		// Target pixels whose source lies outside its bitmap are left as they were.
		if (sy < inSrc.top || sy >= inSrc.bottom)
			continue;
		byte *row = (byte *)dst.surface->getBasePtr(0, y - dst.bounds.top);
		const byte *srcRow = pixels.data() + (uint32)((sy - inSrc.top) * iw);
		for (int x = clip.left; x < clip.right; x++) {
			const int sx = srcRect.left + (int)((int64)(x - dstRect.left) * sw / dw);
			if (sx < inSrc.left || sx >= inSrc.right)
				continue;
			const byte p = srcRow[sx - inSrc.left];
			// White source pixels leave the target untouched whatever the mode.
			if (skipWhite && p == kQDWhite)
				continue;
			applyPixelMode(row[x - dst.bounds.left], p, mode);
		}
	}
	// The whole clipped area is marked, including pixels that were skipped.
	Common::Rect dirty = clip;
	dirty.translate(-dst.bounds.left, -dst.bounds.top);
	dst.surface->addDirtyRect(dirty);
}

} // End of namespace MacToolbox
} // End of namespace Graphics
