#ifndef GRAPHICS_DIRTYRECTS_H
#define GRAPHICS_DIRTYRECTS_H

#include "common/list.h"
#include "common/rect.h"

namespace Graphics {

// Keeps a list of dirty rectangles: adding a rectangle that overlaps one already in the list or
// shares an edge with it merges the two into their bounding box (repeatedly, so the list never
// holds two such rectangles); rectangles meeting only at a corner stay apart, and a rectangle
// inside one already listed adds nothing.
class DirtyRectList {
public:
	void add(const Common::Rect &r);
	void clear() { _rects.clear(); }
	bool empty() const { return _rects.empty(); }
	const Common::List<Common::Rect> &rects() const { return _rects; }
	typedef Common::List<Common::Rect>::const_iterator const_iterator;
	const_iterator begin() const { return _rects.begin(); }
	const_iterator end() const { return _rects.end(); }
	uint32 size() const { return _rects.size(); }

private:
	Common::List<Common::Rect> _rects;
};

} // End of namespace Graphics

#endif
