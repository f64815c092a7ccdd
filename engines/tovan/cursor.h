#ifndef TOVAN_CURSOR_H
#define TOVAN_CURSOR_H

// Cursor modes and scene hotspots.
//
// The current mode lives in the interpreter (scripts read it to know what the player did); the
// engine changes it only through setCursorMode, which also keeps the mouse's visual centre in
// place and refreshes the cursor image. A scene's hotspots are colours of an 8-bit map; the
// hotspot under a point becomes the interaction id 2048 + its number, or 2048 + the number a
// script override gives it. The host's hotspot overlay is fed from a snapshot that is rebuilt
// only when something it shows changed.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"
#include "graphics/hotspot.h"
#include "tovan/scriptexecutor/script_executor.h"

namespace Graphics {
class ManagedSurface;
}

namespace Tovan {

class TovanEngine;

// --- Modes ---
void setCursorMode(TovanEngine &engine, Script::MouseMode mode);
// Talk -> Look -> Use -> Walk; UseInventory -> Walk; any other mode -> Talk.
Script::MouseMode nextMouseMode(Script::MouseMode mode);
void nextCursorMode(TovanEngine &engine);
void setBottomHudVisible(TovanEngine &engine, bool visible);

// Where the mouse goes when the cursor image changes from one with half size oldHalf to one
// with half size newHalf: the image's centre stays put, clamped so that the new image stays
// on screen (x within [newHalf.x, widthLast - newHalf.x], y within [newHalf.y, limitY - newHalf.y]).
Common::Point recentredMouse(const Common::Point &mouse, const Common::Point &oldHalf, const Common::Point &newHalf,
                             int widthLast, int limitY);
// Half the size of interface image mode (1-based), (0, 0) when it does not exist.
Common::Point cursorImageHalfSize(const TovanEngine &engine, int mode);

// --- Hotspots ---
// The interaction id of the hotspot whose colour is under p, 0 for none. ids holds each
// hotspot's map colour (low byte), overrides (indexed by hotspot number) the number a hotspot
// reports instead of its own, 0xFFFF for itself.
uint16 hotspotIdAtPoint(const Graphics::ManagedSurface &map, const Common::Array<uint16> &ids, uint16 count,
                        const Common::Array<uint16> &overrides, const Common::Point &p, int16 width, int16 height);
uint16 getHotspotAtPoint(const TovanEngine &engine, const Common::Point &p);

// --- Names ---
// The first data version names hotspots and objects from two tables of the game's texts, in
// the game's DOS code page. They are read from the data file kNameTableFile, found through the
// search manager (all numbers little-endian):
//   "TVNT", uint16 hotspot record count (at most 500), uint16 object record count (at most 227);
//   hotspot records of 12 bytes {uint16 scene, uint16 hotspot, int32 type, uint32 name};
//   object records of 8 bytes {uint16 object id, uint16 0, uint32 name};
//   name: the offset in the file of a text ending with a 0 byte (or the file).
// Hotspot records 0..400 and object records 0..162 belong to the full game, the rest to the
// demo. Without the file every name is empty and every hotspot ordinary (type 1).
struct NameTables {
	struct HotspotName {
		uint16 scene = 0, hotspot = 0;
		int32 type = 1;
		Common::String name;
	};
	struct ObjectName {
		uint16 id = 0;
		Common::String name;
	};
	static const uint kHotspotRecords = 500, kFullGameHotspots = 401;
	static const uint kObjectRecords = 227, kFullGameObjects = 163;
	Common::Array<HotspotName> hotspots;
	Common::Array<ObjectName> objects;

	// Replaces the tables with the file's; false (and empty tables) when it is missing or not one.
	bool load(Common::SeekableReadStream &file);
};
extern const char *const kNameTableFile;

Common::String lookupObjectHotspotName(uint16 objectId);
Common::String lookupSceneHotspotName(uint16 scene, uint16 hotspot);
int32 lookupSceneHotspotType(uint16 scene, uint16 hotspot);
Common::String lookupInteractionDisplayName(uint16 interactionId);

// --- Overlay snapshot ---
struct HotspotOverlaySnapshot {
	struct SceneHotspotEntry {
		uint16 id = 0;
		Common::Point position;
	};
	struct SceneObjectEntry {
		uint16 objectId = 0;
		Common::Point position;
		uint16 orientation = 0;
	};
	int32 scene = -1;
	int16 hotspotCount = 0;
	Common::Array<uint16> colours;
	Common::Array<uint16> overrides;
	Common::Array<SceneHotspotEntry> hotspots;
	Common::Array<SceneObjectEntry> objects;
	bool mapMode = false;
};

void rebuildHotspotSnapshot(const TovanEngine &engine, HotspotOverlaySnapshot &snapshot);
// Rebuilds the snapshot when it no longer matches and answers whether it did.
bool hotspotDirty(const TovanEngine &engine, HotspotOverlaySnapshot &snapshot);
void getHotspotPositions(const TovanEngine &engine, const HotspotOverlaySnapshot &snapshot,
                         Common::Array<Graphics::HotspotInfo> &out);

} // namespace Tovan

#endif
