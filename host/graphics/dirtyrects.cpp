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
	// Every merge takes one rectangle out of the list, so the scans cost at most the list's
	// length per rectangle ever added.
	for (uint32 i = 0; i < _rects.size();) {
		if (_rects[i].contains(r))
			return _rects[i];
		if (touches(_rects[i], r)) {
			r.extend(_rects[i]);
			_rects[i] = _rects.back();
			_rects.pop_back();
			i = 0;
			continue;
		}
		++i;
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
