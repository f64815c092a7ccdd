#ifndef COMMON_RECT_H
#define COMMON_RECT_H

#include "common/types.h"

namespace Common {

template<typename T>
struct PointBase {
	T x, y;
	PointBase() : x(0), y(0) {}
	PointBase(T x1, T y1) : x(x1), y(y1) {}
	bool operator==(const PointBase &p) const { return x == p.x && y == p.y; }
	bool operator!=(const PointBase &p) const { return !(*this == p); }
	PointBase operator+(const PointBase &d) const { return PointBase(x + d.x, y + d.y); }
	PointBase operator-(const PointBase &d) const { return PointBase(x - d.x, y - d.y); }
	PointBase &operator+=(const PointBase &d) { x += d.x; y += d.y; return *this; }
	PointBase &operator-=(const PointBase &d) { x -= d.x; y -= d.y; return *this; }
	// Squared distance, in 64 bits so it never overflows for 16-bit coordinates.
	uint64 sqrDist(const PointBase &p) const {
		int64 dx = (int64)x - (int64)p.x, dy = (int64)y - (int64)p.y;
		return (uint64)(dx * dx + dy * dy);
	}
};

// Rectangle with left and top inclusive, right and bottom exclusive: a rectangle (0, 0, 10, 5)
// covers x 0..9 and y 0..4, is 10 wide and 5 high. The default rectangle is empty (0, 0, 0, 0).
// Code whose data holds inclusive edges converts with (right + 1, bottom + 1) itself.
template<typename T>
struct RectBase {
	T top, left, bottom, right;
	typedef PointBase<T> PointType;

	RectBase() : top(0), left(0), bottom(0), right(0) {}
	RectBase(T w, T h) : top(0), left(0), bottom(h), right(w) {}
	RectBase(T x1, T y1, T x2, T y2) : top(y1), left(x1), bottom(y2), right(x2) {}
	RectBase(const PointType &topLeft, const PointType &bottomRight)
		: top(topLeft.y), left(topLeft.x), bottom(bottomRight.y), right(bottomRight.x) {}
	RectBase(const PointType &topLeft, T w, T h)
		: top(topLeft.y), left(topLeft.x), bottom(topLeft.y + h), right(topLeft.x + w) {}

	T width() const { return right - left; }
	T height() const { return bottom - top; }
	void setWidth(T w) { right = left + w; }
	void setHeight(T h) { bottom = top + h; }
	PointType origin() const { return PointType(left, top); }

	bool operator==(const RectBase &r) const { return top == r.top && left == r.left && bottom == r.bottom && right == r.right; }
	bool operator!=(const RectBase &r) const { return !(*this == r); }

	bool contains(T x, T y) const { return left <= x && x < right && top <= y && y < bottom; }
	bool contains(const PointType &p) const { return contains(p.x, p.y); }
	bool contains(const RectBase &r) const { return left <= r.left && r.right <= right && top <= r.top && r.bottom <= bottom; }
	// True when the two share at least one pixel.
	bool intersects(const RectBase &r) const { return left < r.right && r.left < right && top < r.bottom && r.top < bottom; }
	RectBase findIntersectingRect(const RectBase &r) const {
		if (!intersects(r))
			return RectBase();
		return RectBase(MAX(r.left, left), MAX(r.top, top), MIN(r.right, right), MIN(r.bottom, bottom));
	}
	// Grows to the union of both; an empty rectangle adds nothing.
	void extend(const RectBase &r) {
		if (r.isEmpty())
			return;
		if (isEmpty()) {
			*this = r;
			return;
		}
		left = MIN(left, r.left);
		right = MAX(right, r.right);
		top = MIN(top, r.top);
		bottom = MAX(bottom, r.bottom);
	}
	// Grows by n on every side (shrinks for negative n).
	void grow(T n) { left -= n; top -= n; right += n; bottom += n; }
	void clip(const RectBase &r) {
		if (top < r.top) top = r.top; else if (top > r.bottom) top = r.bottom;
		if (left < r.left) left = r.left; else if (left > r.right) left = r.right;
		if (bottom > r.bottom) bottom = r.bottom; else if (bottom < r.top) bottom = r.top;
		if (right > r.right) right = r.right; else if (right < r.left) right = r.left;
	}
	void clip(T maxw, T maxh) { clip(RectBase(0, 0, maxw, maxh)); }
	bool isEmpty() const { return left >= right || top >= bottom; }
	bool isValidRect() const { return left <= right && top <= bottom; }
	void translate(T dx, T dy) { left += dx; right += dx; top += dy; bottom += dy; }
	void moveTo(T x, T y) { bottom += y - top; right += x - left; top = y; left = x; }
	void moveTo(const PointType &p) { moveTo(p.x, p.y); }
	static RectBase center(T cx, T cy, T w, T h) {
		T x = cx - w / 2, y = cy - h / 2;
		return RectBase(x, y, x + w, y + h);
	}
	// Clips a blit of src (positioned at dst's origin) against the clipping rectangle; adjusts both.
	// Returns false when nothing is left to draw.
	static bool getBlitRect(PointType &dst, RectBase &src, const RectBase &clipRect) {
		if (dst.x < clipRect.left) { src.left += clipRect.left - dst.x; dst.x = clipRect.left; }
		if (dst.y < clipRect.top) { src.top += clipRect.top - dst.y; dst.y = clipRect.top; }
		int rx = dst.x + src.width();
		if (rx > clipRect.right) src.right -= rx - clipRect.right;
		int ry = dst.y + src.height();
		if (ry > clipRect.bottom) src.bottom -= ry - clipRect.bottom;
		return !src.isEmpty();
	}
};

typedef PointBase<int16> Point;
typedef RectBase<int16> Rect;

} // End of namespace Common

#endif
