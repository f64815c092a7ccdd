#ifndef GRAPHICS_HOTSPOT_H
#define GRAPHICS_HOTSPOT_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"

namespace Graphics {

struct Surface;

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

// The host's hotspot overlay, drawn straight onto the screen surface: a dot with a black ring on
// each hotspot (yellow for an ordinary spot, green for a passage, cyan for a character) and its
// name centred below in the host's GUI font, white with a black shadow. It remembers what lay
// under its marks: before it draws again, or when it is switched off, it puts back every pixel
// that still shows its own drawing (pixels the game has painted over since are left alone).
class HotspotOverlay {
public:
	// The hotspots to show from now on.
	void setPositions(const Common::Array<HotspotInfo> &positions) { _positions = positions; }
	const Common::Array<HotspotInfo> &getPositions() const { return _positions; }

	// Brings the marks on screen up to date (on an 8-bit screen in the palette's nearest
	// colours). Answers whether a pixel changed; nothing is touched while every mark drawn
	// before is still intact and the positions are the ones drawn.
	bool draw(Surface &screen);
	// Takes the marks away again; answers whether a pixel changed.
	bool erase(Surface &screen);
	bool isShown() const { return !_patches.empty(); }

private:
	struct Patch {
		Common::Rect rect;
		Common::Array<uint32> under; // the screen's pixels before the mark
		Common::Array<uint32> drawn; // the mark as drawn
	};

	bool intact(const Surface &screen) const;

	Common::Array<HotspotInfo> _positions;
	Common::Array<HotspotInfo> _drawnPositions;
	Common::Array<Patch> _patches;
	bool _drawnOnce = false;
};

} // End of namespace Graphics

#endif
