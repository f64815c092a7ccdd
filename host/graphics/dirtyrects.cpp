#include "graphics/dirtyrects.h"

namespace Graphics {

void DirtyRectList::add(const Common::Rect &rIn) {
	if (rIn.isEmpty())
		return;
	Common::Rect r = rIn;
	bool merged = true;
	while (merged) {
		merged = false;
		for (Common::List<Common::Rect>::iterator it = _rects.begin(); it != _rects.end(); ++it) {
			if (it->contains(r))
				return;
			// Sharing an edge counts too (the union of two adjacent areas is copied as one);
			// meeting only at a corner does not.
			bool xOverlap = it->left < r.right && r.left < it->right, xTouch = it->left <= r.right && r.left <= it->right;
			bool yOverlap = it->top < r.bottom && r.top < it->bottom, yTouch = it->top <= r.bottom && r.top <= it->bottom;
			bool touch = (xOverlap && yTouch) || (yOverlap && xTouch);
			if (touch) {
				r.extend(*it);
				_rects.erase(it);
				merged = true;
				break;
			}
		}
	}
	_rects.push_back(r);
}

} // End of namespace Graphics
