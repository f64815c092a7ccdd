#ifndef GRAPHICS_HOTSPOT_H
#define GRAPHICS_HOTSPOT_H

#include "common/rect.h"
#include "common/str.h"

namespace Graphics {

// One entry of the host's hotspot overlay: where an interactive spot of the game picture is,
// its name and what kind of spot it is.
struct HotspotInfo {
	enum Type {
		kOrdinary = 1,
		kPassage = 2,
		kCharacter = 3 // a character the player can talk to
	};

	Common::Point position; // in game screen coordinates
	Common::U32String name;
	int type;

	HotspotInfo() : type(kOrdinary) {}
	HotspotInfo(const Common::Point &pos, const Common::U32String &n, int t) : position(pos), name(n), type(t) {}
};

} // End of namespace Graphics

#endif
