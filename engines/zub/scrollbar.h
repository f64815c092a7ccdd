#ifndef ZUB_SCROLLBAR_H
#define ZUB_SCROLLBAR_H

// The vertical scroll bar of the Mac voice editions' text lists: it scrolls a list of items of
// different heights by whole items. `first`, the caller's index of the first visible item, is
// read and written in place.

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"
#include "graphics/managed_surface.h"

namespace Zub {

class LennoScrollBar {
public:
	enum Part {
		none = 0,
		lineUp = 1,
		lineDown = 2,
		pageUp = 3,
		pageDown = 4,
		thumb = 5
	};

	explicit LennoScrollBar(const Common::Rect &r) : rect(r) {}

	int32 layout(const Common::Array<int32> &itemHeights, int32 height, int32 first);
	int32 end(int32 start) const;
	bool contains(const Common::Point &p) const { return rect.contains(p); }
	bool handleEvent(const Common::Event &event, int32 &first);
	bool update(int32 &first);
	void draw(Graphics::ManagedSurface &surface, int32 first) const;
	Common::Rect thumbRect(int32 first) const;
	Part partAt(const Common::Point &p, int32 first) const;
	int32 move(Part part, int32 first) const;

	Common::Rect rect;
	Common::Array<int32> offsets;
	int32 pageHeight = 0;
	int32 lastFirst = 0;
	Part pressed = none;
	int32 dragOffset = 0;
	uint32 repeatAt = 0;

private:
	int32 barWidth() const { return rect.width(); }
	int32 trackLength() const { return rect.height() - 3 * barWidth(); }
	int32 clampFirst(int32 first) const { return CLIP<int32>(first, 0, lastFirst); }
};

// One row of the profile picker.
struct ProfilePickerEntry {
	Common::String description; // the profile's save description: the player's name
	int32 slot = -1;            // the host save slot that holds it
};

} // End of namespace Zub

#endif
