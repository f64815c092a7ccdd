#ifndef GRAPHICS_DIRTYRECTS_H
#define GRAPHICS_DIRTYRECTS_H

#include "common/array.h"
#include "common/rect.h"

namespace Graphics {

// Keeps a list of dirty rectangles: adding a rectangle that overlaps one already in the list or
// shares an edge with it merges the two into their bounding box (repeatedly, so the list never
// holds two such rectangles); rectangles meeting only at a corner stay apart, and a rectangle
// inside one already listed adds nothing. Once more than kMaxRects areas are apart they are
// replaced by their bounding box, so adding costs the same however much was drawn.
class DirtyRectList {
public:
	static const uint32 kMaxRects = 64;

	// Returns the listed rectangle that now covers r (empty for an empty r).
	Common::Rect add(const Common::Rect &r);
	void clear() { _rects.clear(); }
	bool empty() const { return _rects.empty(); }
	const Common::Array<Common::Rect> &rects() const { return _rects; }
	typedef Common::Array<Common::Rect>::const_iterator const_iterator;
	const_iterator begin() const { return _rects.begin(); }
	const_iterator end() const { return _rects.end(); }
	uint32 size() const { return _rects.size(); }

private:
	Common::Array<Common::Rect> _rects;
};

} // End of namespace Graphics

#endif
