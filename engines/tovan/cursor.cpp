/*
 * Switches the mouse mode, and finds, names and lists the hotspots and objects of the current
 * scene. setCursorMode stores the mode in the script executor and warps the mouse to suit the new
 * cursor image. A point becomes an interaction id through the map colour under it;
 * lookupInteractionDisplayName splits such an id again to search the name tables, which stay empty
 * until loadNameTables has run. For the overlay, hotspotDirty compares a snapshot with the
 * engine's state and rebuilds it on a difference, and getHotspotPositions then turns it into
 * labelled points.
 */
#include "tovan/cursor.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "common/events.h"
#include "common/system.h"
#include "graphics/cursorman.h"
#include "graphics/managed_surface.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/tovan.h"

namespace Tovan {

using Script::MouseMode;

static bool sameWords(const Common::Array<uint16> &a, const Common::Array<uint16> &b) {
	if (a.size() != b.size())
		return false;
	for (uint i = 0; i < a.size(); ++i) {
		if (a[i] != b[i])
			return false;
	}
	return true;
}

// Depends on the order of the MouseMode enum: any value placed between Talk and Walk counts as a
// verb, and setCursorMode then leaves the mouse alone on a change to or from another verb under a
// persistent bar.
static bool isVerbMode(int mode) {
	return mode >= Script::Talk && mode <= Script::Walk;
}

Common::Point cursorImageHalfSize(const TovanEngine &engine, int mode) {
	if (mode < 1 || mode > (int)engine._uiImages.size())
		return Common::Point(0, 0);
	// Image numbers start at 1, so mode 1 reads entry 0. Odd sizes round down: an image 33 wide
	// has a half width of 16.
	const Sprite &s = engine._uiImages[mode - 1].sprite;
	return Common::Point((int16)(s.width / 2), (int16)(s.height / 2));
}

Common::Point recentredMouse(const Common::Point &mouse, const Common::Point &oldHalf, const Common::Point &newHalf,
                             int widthLast, int limitY) {
	// The centre is the mouse plus the half size: at x 100, going from half 10 to half 16 gives
	// 94, since 100 + 10 = 94 + 16.
	int x = mouse.x + oldHalf.x - newHalf.x;
	int y = mouse.y + oldHalf.y - newHalf.y;
	// The lower limit is applied last, so it wins when the image is larger than the room and the
	// two limits cross. With widthLast 319 and a half width of 16, x ends within 16..303.
	if (x > widthLast - newHalf.x)
		x = widthLast - newHalf.x;
	if (x < newHalf.x)
		x = newHalf.x;
	if (y > limitY - newHalf.y)
		y = limitY - newHalf.y;
	if (y < newHalf.y)
		y = newHalf.y;
	return Common::Point((int16)x, (int16)y);
}

void setCursorMode(TovanEngine &engine, MouseMode mode) {
	Script::ScriptExecutor *se = engine._scriptExecutor.get();
	if (!se)
		return;
	// Read before _mouseMode is overwritten: the old image size and the verb test below both need
	// the mode being left.
	const MouseMode old = se->_mouseMode;
	const bool cursorVisible = CursorMan.isVisible();
	const bool haveView = GameViewAccess::find(&engine) != nullptr;
	const bool persistentBar = haveView && GameViewAccess::hasPersistentActionBar(&engine);
	const int barTop = GameViewAccess::actionBarTopY(&engine);
	const Common::Point oldHalf = cursorImageHalfSize(engine, old);
	Common::Point mouse;
	if (g_system && g_system->getEventManager())
		mouse = g_system->getEventManager()->getMousePos();

	se->_mouseMode = mode;

	// Under a persistent action bar the mouse keeps its place while it is over the bar or when one
	// verb replaces another. The mode itself changes in either case.
	const bool stays = persistentBar && (mouse.y >= barTop || (isVerbMode(old) && isVerbMode(mode)));
	if (!stays && g_system) {
		const Common::Point newHalf = cursorImageHalfSize(engine, mode);
		const int limit = persistentBar ? 263 : engine.gameHeightLast();
		Common::Point p = recentredMouse(mouse, oldHalf, newHalf, engine.screenWidthLast(), limit);
		g_system->warpMouse(p.x, p.y);
	}
	engine._cursorModeSet = true;
	if (haveView)
		GameViewAccess::updateCursor(&engine);
	if (cursorVisible)
		engine.Events::redraw();
	debugC(kDebugInput, "Cursor mode set to %i (%s)", (int)mode, Script::mouseModeName(mode));
}

MouseMode nextMouseMode(MouseMode mode) {
	switch (mode) {
	case Script::Talk: return Script::Look;
	case Script::Look: return Script::Use;
	case Script::Use: return Script::Walk;
	case Script::UseInventory: return Script::Walk;
	default: return Script::Talk;
	}
}

void nextCursorMode(TovanEngine &engine) {
	if (engine._scriptExecutor)
		setCursorMode(engine, nextMouseMode(engine._scriptExecutor->_mouseMode));
}

void setBottomHudVisible(TovanEngine &engine, bool visible) {
	if (engine.hasNativeHudAssets()) {
		Script::ScriptExecutor *se = engine._scriptExecutor.get();
		if (!visible) {
			// Only the step from page 1 to page 0 saves the mode, so hiding the bar a second time
			// does not overwrite what the first hide saved.
			if (engine._hudPage == 1 && se) {
				engine._hudSavedCursorMode = se->_mouseMode;
				engine._hudPage = 0;
			}
		} else if (engine._hudPage == 0) {
			// Reached only from page 0, so showing a bar that is already on page 1 leaves the
			// current mode as it is.
			engine._hudPage = 1;
			if (se)
				setCursorMode(engine, (MouseMode)engine._hudSavedCursorMode);
		}
	}
	engine._bottomHudVisible = visible;
}

uint16 hotspotIdAtPoint(const Graphics::ManagedSurface &map, const Common::Array<uint16> &ids, uint16 count,
                        const Common::Array<uint16> &overrides, const Common::Point &p, int16 width, int16 height) {
	if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height || map.w <= 0 || count == 0)
		return 0;
	// The map can be smaller than the game area, so the point has to lie inside both before its
	// pixel is read.
	if (p.x >= map.w || p.y >= map.h)
		return 0;
	const byte c = *(const byte *)map.getBasePtr(p.x, p.y);
	// n is the hotspot's number from 1: its colour is ids[n - 1] but its override is overrides[n].
	// For the third hotspot, overrides[3] = 7 gives 2055, while 0xFFFF or a shorter array gives
	// 2051. The first hotspot with the colour wins.
	for (uint n = 1; n <= count; ++n) {
		if (ids.size() < n)
			return 0;
		if ((ids[n - 1] & 0xFF) == c) {
			if (n < overrides.size() && overrides[n] != 0xFFFF)
				return (uint16)(2048 + overrides[n]);
			return (uint16)(2048 + n);
		}
	}
	return 0;
}

uint16 getHotspotAtPoint(const TovanEngine &engine, const Common::Point &p) {
	return hotspotIdAtPoint(engine._hotspotMap, engine._sceneHotspotIds, engine._sceneHotspotCount,
	                        engine._hotspotOverrides, p, engine.screenWidth(), engine.gameHeight());
}

const char *const kNameTableFile = "TOVNAMES.DAT";

namespace {

// The text at offset, up to its 0 byte; false, and nothing made, when the file does not hold it
// whole (it begins past the end, or the end comes before its 0: a file cut short or a damaged
// offset), or when it is longer than the room left of the names' budget (which it then takes).
bool nameAt(const Common::Array<byte> &file, uint32 offset, uint64 &room, Common::String &name) {
	uint32 end = offset;
	while (end < file.size() && file[end] != 0)
		end++;
	if (end >= file.size())
		return false;
	const uint32 length = end - offset;
	if (length > room)
		return false;
	room -= length;
	name = length ? Common::String((const char *)file.data() + offset, length) : Common::String();
	return true;
}

// The records of the part the running game uses: the demo's or the full game's.
template<class T> void gamePart(const Common::Array<T> &all, uint fullCount, uint &first, uint &end) {
	// With 500 hotspot records and a fullCount of 401, the full game gets 0..400 and the demo
	// 401..499. A table of only 300 records leaves the demo an empty range, as first and end are
	// both 300.
	const bool demo = g_engine && g_engine->isDemo();
	first = demo ? MIN<uint>(fullCount, all.size()) : 0;
	end = demo ? all.size() : MIN<uint>(fullCount, all.size());
}

// The result points into the engine's own table, so it must not be kept across a reload, which
// clears that array.
const NameTables::HotspotName *findHotspot(uint16 scene, uint16 hotspot) {
	if (!g_engine)
		return nullptr;
	const Common::Array<NameTables::HotspotName> &all = g_engine->_nameTables.hotspots;
	uint first, end;
	gamePart(all, NameTables::kFullGameHotspots, first, end);
	for (uint i = first; i < end; i++)
		if (all[i].scene == scene && all[i].hotspot == hotspot)
			return &all[i];
	return nullptr;
}

} // End of anonymous namespace

void TovanEngine::loadNameTables() {
	Common::File file;
	// A missing file is accepted silently and leaves empty tables; only a file that opens but
	// fails to load gives a warning.
	if (!file.open(Common::Path(kNameTableFile))) {
		_nameTables = NameTables();
		return;
	}
	if (!_nameTables.load(file))
		warning("%s is not a table of hotspot and object names", kNameTableFile);
}

bool NameTables::load(Common::SeekableReadStream &stream) {
	// Cleared before the first check, so each early return below leaves empty tables and not those
	// of an earlier load.
	hotspots.clear();
	objects.clear();
	// The table is read whole; its few hundred records and names are far smaller than this, and
	// a larger file (one padded past its names) is not one.
	const int64 kMaxFileSize = 16 * 1024 * 1024;
	if (stream.size() > kMaxFileSize)
		return false;
	// A negative stream size counts as 0 and then fails the 8-byte header check.
	Common::Array<byte> file((uint32)MAX<int64>(0, stream.size()));
	stream.seek(0);
	if (file.size() < 8 || stream.read(file.data(), file.size()) != file.size() || memcmp(file.data(), "TVNT", 4) != 0)
		return false;
	const uint hotspotCount = MIN<uint>(READ_LE_UINT16(file.data() + 4), kHotspotRecords);
	const uint objectCount = MIN<uint>(READ_LE_UINT16(file.data() + 6), kObjectRecords);
	// Checked before any record is read, so the two loops need no bounds test of their own. With
	// 500 and 227 records the file must hold at least 8 + 6000 + 1816 = 7824 bytes.
	if (file.size() < 8 + hotspotCount * 12 + objectCount * 8)
		return false;
	// Records may share a name, but the names they hold together stay within a small multiple of
	// the file: records that all name one long text would hold it hundreds of times. Such a file
	// is not one.
	uint64 room = decodedBytesAllowed((int64)file.size());
	bool whole = true;
	const byte *r = file.data() + 8;
	// One bad name clears whole, which ends this loop and keeps the object loop from starting.
	for (uint i = 0; i < hotspotCount && whole; i++, r += 12) {
		HotspotName h;
		h.scene = READ_LE_UINT16(r);
		h.hotspot = READ_LE_UINT16(r + 2);
		h.type = (int32)READ_LE_UINT32(r + 4);
		whole = nameAt(file, READ_LE_UINT32(r + 8), room, h.name);
		hotspots.push_back(h);
	}
	r = file.data() + 8 + hotspotCount * 12;
	for (uint i = 0; i < objectCount && whole; i++, r += 8) {
		ObjectName o;
		o.id = READ_LE_UINT16(r);
		whole = nameAt(file, READ_LE_UINT32(r + 4), room, o.name);
		objects.push_back(o);
	}
	// All or nothing: the records read before the bad name, and the bad one itself, were already
	// added and are dropped here.
	if (!whole) {
		hotspots.clear();
		objects.clear();
	}
	return whole;
}

Common::String lookupObjectHotspotName(uint16 id) {
	// Object 0 has no name, and for data other than the first version the table is not consulted
	// at all.
	if (id == 0 || !g_engine || !g_engine->isV1())
		return Common::String();
	const Common::Array<NameTables::ObjectName> &all = g_engine->_nameTables.objects;
	uint first, end;
	gamePart(all, NameTables::kFullGameObjects, first, end);
	for (uint i = first; i < end; i++)
		if (all[i].id == id)
			return g_engine->translateHotspotLabel(all[i].name);
	return Common::String();
}

Common::String lookupSceneHotspotName(uint16 scene, uint16 hotspot) {
	const NameTables::HotspotName *h = findHotspot(scene, hotspot);
	// A record is found only when g_engine is set, so it needs no test of its own here.
	return h ? g_engine->translateHotspotLabel(h->name) : Common::String();
}

int32 lookupSceneHotspotType(uint16 scene, uint16 hotspot) {
	const NameTables::HotspotName *h = findHotspot(scene, hotspot);
	return h ? h->type : 1;
}

Common::String lookupInteractionDisplayName(uint16 id) {
	// The larger base is tested first, as ids from 2048 up would also pass the second test. 2051
	// is hotspot 3 of the current scene, 1029 is object 5, and ids below 1024 have no name.
	if (id >= 2048)
		return lookupSceneHotspotName((uint16)Scenes::instance().currentScene, (uint16)(id - 2048));
	if (id >= 1024)
		return lookupObjectHotspotName((uint16)(id - 1024));
	return Common::String();
}

// The objects of the current scene in id order, with the position of their live character.
static void collectSceneObjects(const TovanEngine &engine, Common::Array<HotspotOverlaySnapshot::SceneObjectEntry> &out) {
	TovanEngine *e = const_cast<TovanEngine *>(&engine);
	const uint32 scene = Scenes::instance().currentScene;
	for (uint16 id = 1; id <= 512; ++id) {
		GameObject *obj = GameObjects::getObjectByIndex(id);
		// The signed test drops scene indices with the top bit set, such as 0xFFFF, before the
		// comparison with the current scene.
		if (!obj || obj->dataOffset == 0 || (int16)obj->sceneIndex < 0 || obj->sceneIndex != scene)
			continue;
		HotspotOverlaySnapshot::SceneObjectEntry entry;
		entry.objectId = id;
		Character *c = GameViewAccess::characterFor(e, id);
		// A walking character's position is taken from the character; one waiting to be deleted no
		// longer counts, and the object's own position is used.
		entry.position = (c && !c->pendingDelete) ? c->getPosition() : obj->position;
		entry.orientation = obj->orientation;
		out.push_back(entry);
	}
}

void rebuildHotspotSnapshot(const TovanEngine &engine, HotspotOverlaySnapshot &snap) {
	TovanEngine *e = const_cast<TovanEngine *>(&engine);
	// These copies, up to mapMode, are what hotspotDirty compares. State added to the snapshot
	// needs a matching test there, or a change to it will not cause a rebuild.
	snap.scene = (int32)Scenes::instance().currentScene;
	snap.hotspotCount = (int16)engine._sceneHotspotCount;
	snap.colours = engine._sceneHotspotIds;
	snap.overrides = engine._hotspotOverrides;
	snap.mapMode = GameViewAccess::isMapMode(e);
	snap.hotspots.clear();
	snap.objects.clear();

	const Graphics::ManagedSurface &map = engine._hotspotMap;
	const uint count = MIN<uint>(engine._sceneHotspotCount, engine._sceneHotspotIds.size());
	if (map.w > 0 && map.h > 0 && count > 0) {
		Common::Array<int64> sumX(count, 0), sumY(count, 0);
		Common::Array<uint32> pixels(count, 0);
		Common::Array<Common::Rect> bounds(count);
		for (int y = 0; y < map.h; ++y) {
			const byte *row = (const byte *)map.getBasePtr(0, y);
			for (int x = 0; x < map.w; ++x) {
				if (!row[x])
					continue;
				// The first hotspot with the pixel's colour takes it, as in hotspotIdAtPoint. A
				// later hotspot of the same colour collects no pixels and so gets no entry.
				for (uint n = 0; n < count; ++n) {
					if ((engine._sceneHotspotIds[n] & 0xFF) != row[x])
						continue;
					sumX[n] += x;
					sumY[n] += y;
					// Right and bottom are exclusive, so a single pixel is a 1 x 1 rectangle and
					// the search loops below can stop before them.
					Common::Rect px(x, y, (int16)(x + 1), (int16)(y + 1));
					if (pixels[n] == 0)
						bounds[n] = px;
					else
						bounds[n].extend(px);
					++pixels[n];
					break;
				}
			}
		}
		for (uint n = 0; n < count; ++n) {
			if (!pixels[n])
				continue;
			HotspotOverlaySnapshot::SceneHotspotEntry entry;
			entry.id = (uint16)(n + 1);
			// The id is kept without the 2048 base because the name tables are searched by plain
			// number. An override of 0 gives id 0, which getHotspotPositions leaves out.
			if (n + 1 < engine._hotspotOverrides.size() && engine._hotspotOverrides[n + 1] != 0xFFFF)
				entry.id = engine._hotspotOverrides[n + 1];
			Common::Point c((int16)(sumX[n] / pixels[n]), (int16)(sumY[n] / pixels[n]));
			const byte colour = (byte)(engine._sceneHotspotIds[n] & 0xFF);
			// The average of a bent or split shape can fall outside it. Pixels at x 10, 11, 20 and
			// 21 in one row average to 15, in the gap; the search then picks 11, at squared
			// distance 16, over 20, at 25.
			if (*(const byte *)map.getBasePtr(c.x, c.y) != colour) {
				// Larger than the squared distance between any two pixels of the map, so the first
				// pixel of the colour always replaces it.
				uint64 best = (uint64)map.w * map.w + (uint64)map.h * map.h;
				Common::Point nearest = c;
				for (int y = bounds[n].top; y < bounds[n].bottom; ++y) {
					for (int x = bounds[n].left; x < bounds[n].right; ++x) {
						if (*(const byte *)map.getBasePtr(x, y) != colour)
							continue;
						uint64 d = Common::Point(x, y).sqrDist(c);
						if (d < best) {
							best = d;
							nearest = Common::Point(x, y);
						}
					}
				}
				c = nearest;
			}
			entry.position = c;
			snap.hotspots.push_back(entry);
		}
	}
	collectSceneObjects(engine, snap.objects);
}

bool hotspotDirty(const TovanEngine &engine, HotspotOverlaySnapshot &snap) {
	TovanEngine *e = const_cast<TovanEngine *>(&engine);
	// A new snapshot has scene -1, which differs from every valid scene number, so its first check
	// leads to a rebuild.
	bool dirty = snap.scene != (int32)Scenes::instance().currentScene ||
	             snap.hotspotCount != (int16)engine._sceneHotspotCount || !sameWords(snap.colours, engine._sceneHotspotIds) ||
	             !sameWords(snap.overrides, engine._hotspotOverrides) || snap.mapMode != GameViewAccess::isMapMode(e);
	// Objects are compared only when the cheaper tests found nothing. Map mode skips them because
	// getHotspotPositions lists nothing then, and leaving map mode is itself a difference.
	if (!dirty && !snap.mapMode) {
		Common::Array<HotspotOverlaySnapshot::SceneObjectEntry> now;
		collectSceneObjects(engine, now);
		if (now.size() != snap.objects.size()) {
			dirty = true;
		} else {
			// Comparing index by index works because both lists were collected in rising id order.
			for (uint i = 0; i < now.size() && !dirty; ++i) {
				dirty = now[i].objectId != snap.objects[i].objectId || now[i].position != snap.objects[i].position ||
				        now[i].orientation != snap.objects[i].orientation;
			}
		}
	}
	if (dirty)
		rebuildHotspotSnapshot(engine, snap);
	return dirty;
}

static Common::U32String toUnicode(const Common::String &s) {
	if (s.empty())
		return Common::U32String();
	// Labels are read as code page 850 even after translateHotspotLabel, so a translated label has
	// to be in that code page too.
	return Common::convertToU32String(s.c_str(), s.size(), Common::kDos850);
}

static bool insideGameArea(const TovanEngine &engine, const Common::Point &p) {
	return p.x >= 0 && p.y >= 0 && p.x < engine.screenWidth() && p.y < engine.gameHeight();
}

void getHotspotPositions(const TovanEngine &engine, const HotspotOverlaySnapshot &snap,
                         Common::Array<Graphics::HotspotInfo> &out) {
	if (snap.mapMode)
		return;
	TovanEngine *e = const_cast<TovanEngine *>(&engine);
	// Names and types are looked up for the current scene, not snap.scene, so the snapshot should
	// pass through hotspotDirty first. Entries are appended to out, which is not cleared here.
	const uint16 scene = (uint16)Scenes::instance().currentScene;
	for (uint i = 0; i < snap.hotspots.size(); ++i) {
		const HotspotOverlaySnapshot::SceneHotspotEntry &h = snap.hotspots[i];
		if (h.id == 0 || !insideGameArea(engine, h.position))
			continue;
		out.push_back(Graphics::HotspotInfo(h.position, toUnicode(lookupSceneHotspotName(scene, h.id)),
		                                    lookupSceneHotspotType(scene, h.id)));
	}
	const uint32 actor = Scenes::instance().activeActorId;
	for (uint i = 0; i < snap.objects.size(); ++i) {
		const HotspotOverlaySnapshot::SceneObjectEntry &o = snap.objects[i];
		// The active actor gets no label of its own.
		if (o.objectId == actor || !insideGameArea(engine, o.position))
			continue;
		Character *c = GameViewAccess::characterFor(e, o.objectId);
		// Type 3 needs both an NPC index and a live character; an NPC without one is listed as
		// type 1, like other objects.
		int type = (c && !c->pendingDelete && GameObjects::isNpcIndex(o.objectId)) ? 3 : 1;
		out.push_back(Graphics::HotspotInfo(o.position, toUnicode(lookupObjectHotspotName(o.objectId)), type));
	}
}

} // namespace Tovan
