#include "graphics/dirtyrects.h"

namespace Graphics {

namespace {

// Sharing an edge counts too (the union of two adjacent areas is copied as one); meeting only
// at a corner does not.
bool touches(const Common::Rect &a, const Common::Rect &b) {
	const bool xOverlap = a.left < b.right && b.left < a.right, xTouch = a.left <= b.right && b.left <= a.right;
	const bool yOverlap = a.top < b.bottom && b.top < a.bottom, yTouch = a.top <= b.bottom && b.top <= a.bottom;
	return (xOverlap && yTouch) || (yOverlap && xTouch);
}

} // End of anonymous namespace

Common::Rect DirtyRectList::add(const Common::Rect &rIn) {
	if (rIn.isEmpty())
		return Common::Rect();
	// Drawing usually goes on where it last was: the newest area first.
	if (!_rects.empty() && _rects.back().contains(rIn))
		return _rects.back();
	Common::Rect r = rIn;
	// One pass takes every listed rectangle r touches into r, keeping the others in order. The
	// listed rectangles touch none of each other, so only a pass that grew r can have made it
	// touch one it passed by: then the (shorter) list is passed again.
	for (bool grew = true; grew;) {
		grew = false;
		uint32 kept = 0;
		const uint32 n = _rects.size();
		for (uint32 i = 0; i < n; ++i) {
			const Common::Rect o = _rects[i];
			if (!touches(o, r)) {
				if (kept != i)
					_rects[kept] = o;
				++kept;
				continue;
			}
			if (kept == i && o.contains(r))
				return o; // (nothing taken out so far)
			if (!r.contains(o))
				grew = true;
			r.extend(o);
		}
		if (kept != n)
			_rects.resize(kept);
	}
	if (_rects.size() >= kMaxRects) {
		for (const Common::Rect &o : _rects)
			r.extend(o);
		_rects.clear();
	}
	_rects.push_back(r);
	return r;
}

} // End of namespace Graphics
