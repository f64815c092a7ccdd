/*
 * Orders the current scene's objects by foot line, draws them and the background animations, and
 * finds the character under a point. drawAllCharacters sorts the objects and rebuilds the
 * character lookup, updates the characters, draws the background animations, then draws the
 * objects over them by rising y, and last may run the script. getHitObjectID does the same sort
 * and rebuild, then walks the list backwards. Both work on _sortedObjectIds, whose first used
 * place is 1, and _characterLookup, which is indexed by object id. Unusable animation data sets a
 * script error, and drawAllCharacters starts no object drawing while one stands.
 */
#include "common/debug-channels.h"
#include "common/debug.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"
#include "tovan/view1_services.h"

namespace Tovan {

namespace {


// An id whose object is missing gets key 0 and so sorts as if it stood at y 0.
int16 objectKey(uint16 id) {
	const GameObject *o = GameObjects::instance().getObjectByIndex(id);
	return o ? o->position.y : 0;
}

// A frame record read from a blob at the sequencer's offset; false when the record or its
// pixels would reach past the end of the blob.
bool readFrameRecord(const Common::Array<byte> &blob, uint32 offset, int16 &ox, int16 &oy, uint16 &w, uint16 &h,
                     const byte *&pixels) {
	// Offset 0 stands for no frame. The header takes 10 bytes: the offsets at 0 and 2, the width
	// at 6 and the height at 8; the two bytes at 4 are not read.
	if (offset == 0 || blob.size() < offset + 10)
		return false;
	const byte *p = blob.data() + offset;
	ox = (int16)READ_LE_UINT16(p);
	oy = (int16)READ_LE_UINT16(p + 2);
	w = READ_LE_UINT16(p + 6);
	h = READ_LE_UINT16(p + 8);
	// With offset 20 and a picture of 8 by 4, the blob must hold 20 + 10 + 32 = 62 bytes. By now
	// the header values have been written to the caller's variables, so only the result tells
	// whether they may be used.
	if (blob.size() < offset + 10 + (uint32)w * h)
		return false;
	// The pixels are not copied: the pointer holds only while the blob is neither resized nor
	// freed.
	pixels = p + 10;
	return true;
}

} // End of anonymous namespace

// Fills the list from place 1 up, with keys[i] holding the y of the object _sortedObjectIds[i];
// place 0 stays unused. An object without a dataOffset is left out.
void View1::sortObjectListByY() {
	_sortedObjectCount = 0;
	const uint32 scene = Scenes::instance().currentScene;
	// Object id is at place id - 1 of the table (see GameObjects::getObjectByIndex).
	const ObjectTable &objects = GameObjects::instance().objects;
	// A location read as a negative number is no scene: a scene beyond 0x7FFF has no object, and
	// for the others the location is the scene number itself. Each object's foot line is taken
	// for the sort as it is met; the table's empty places are passed over.
	int16 keys[513];
	if (scene <= 0x7FFF) {
		uint16 count = 0;
		objects.forEachHeld(kMaxGameObjects, [&](uint32 place) {
			const GameObject *o = objects[place].get();
			if (o->sceneIndex == scene && o->dataOffset) {
				_sortedObjectIds[++count] = (uint16)(place + 1);
				keys[count] = o->position.y;
			}
		});
		_sortedObjectCount = count;
	}
	if (_sortedObjectCount > 1)
		sortByKeys(_sortedObjectIds, keys, 1, _sortedObjectCount);
}

// Sorts the places first to last, both included, of a list that is already filled, reading the
// keys anew from the objects. The places must lie within 0 to 512, the extent of the key array.
void View1::buildSortedObjectList(int first, int last) {
	if (first >= last)
		return;
	int16 keys[513];
	for (int i = first; i <= last; i++)
		keys[i] = objectKey(_sortedObjectIds[i]);
	sortByKeys(_sortedObjectIds, keys, first, last);
}

// A quicksort around the middle key that moves ids and keys together, so the two arrays must match
// place for place. Keys 30, 10, 20 have the pivot 10: 30 and 10 change places, then the part 30,
// 20 is sorted by itself, giving 10, 20, 30.
void View1::sortByKeys(uint16 *ids, int16 *keys, int first, int last) {
	if (first >= last)
		return;
	const int16 pivot = keys[(first + last) / 2];
	int i = first, j = last;
	while (j >= i) {
		// Both scans stop at a key equal to the pivot, which keeps them within the range. Objects
		// with the same y may change places because of it, so their order among themselves is not
		// fixed.
		while (keys[i] < pivot)
			i++;
		while (pivot < keys[j])
			j--;
		if (j >= i) {
			const uint16 t = ids[i];
			ids[i] = ids[j];
			ids[j] = t;
			const int16 k = keys[i];
			keys[i] = keys[j];
			keys[j] = k;
			i++;
			j--;
		}
	}
	if (first < j)
		sortByKeys(ids, keys, first, j);
	if (i < last)
		sortByKeys(ids, keys, i, last);
}

void View1::rebuildCharacterLookupTable() {
	// Only the places filled last time can hold a character.
	for (uint16 id : _characterLookupFilled)
		_characterLookup[id] = nullptr;
	_characterLookupFilled.clear();
	for (uint i = 0; i < _characters.size(); i++) {
		Character *c = _characters[i].get();
		if (c && c->object && c->object->index >= 1 && c->object->index <= 512) {
			_characterLookup[c->object->index] = c;
			_characterLookupFilled.push_back(c->object->index);
		}
	}
}

// Answers from the last rebuild of the lookup. The object's index is compared once more, as the
// character may have been given another object since then.
Character *View1::getCharacterByIndex(uint16 id) const {
	if (id == 0 || id > 512)
		return nullptr;
	Character *c = _characterLookup[id];
	return c && c->object && c->object->index == id ? c : nullptr;
}

// Compares addresses, so a null character finds the first empty place, and -1 is given when
// nothing matches.
int View1::getCharacterArrayIndex(const Character *character) const {
	for (uint i = 0; i < _characters.size(); i++)
		if (_characters[i].get() == character)
			return (int)i;
	return -1;
}

void View1::flushPendingCharacterDeletes() {
	_pendingCharacterDeletes.clear();
}

void View1::drawAllCharacters(Graphics::ManagedSurface *surface, bool update) {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();
	engine->_characterAnimSwitched = false;
	sortObjectListByY();
	rebuildCharacterLookupTable();
	const uint16 n = _sortedObjectCount;

	// Callers have checked that o->index equals the id from the list, so it can index the lookup.
	// A character awaiting deletion, or one now tied to another object, counts as none.
	auto characterFor = [this](GameObject *o) -> Character * {
		Character *c = _characterLookup[o->index];
		if (c && (c->pendingDelete || c->object != o))
			return nullptr;
		return c;
	};

	if (update && n > 0) {
		for (int pos = 1; pos <= n; pos++) {
			const uint16 id = _sortedObjectIds[pos];
			GameObject *o = GameObjects::instance().getObjectByIndex(id);
			if (!o || o->index != id)
				continue;
			GameObject::DrawRect &ld = o->lastDrawRect;
			// The dirty rectangle starts as the place of the last drawing, and drawObject later
			// widens it to take in the new one. Left 10 and width 20 give the right edge 31.
			o->dirtyRect[0] = ld.x;
			o->dirtyRect[1] = ld.y;
			o->dirtyRect[2] = (int16)(ld.x + ld.width + 1);
			o->dirtyRect[3] = (int16)(ld.y + ld.height + 1);
			if (surface) {
				const int bw = _background.surface().w, bh = _background.surface().h;
				const int x = ld.x, y = ld.y, w = ld.width, h = ld.height;
				// A rect's right and bottom are exclusive, so they go one further than
				// dirtyRect's: left 10 and width 20 restore the columns 10 to 31.
				Common::Rect r(x, y, x + w + 2, y + h + 2);
				r.clip(Common::Rect(0, 0, bw, bh));
				const bool usable = !(w == 0 && h == 0) && x + w + 2 > 0 && y + h + 2 > 0 && x < bw && y < bh &&
				                    r.isValidRect() && !r.isEmpty();
				if (usable) {
					// Over a view the frame has just put the background back on, this draws
					// nothing new.
					if (_drawMemo.restoresBackgroundOnly())
						surface->blitFrom(_background, r, Common::Point(r.left, r.top));
				} else if (y >= bh || y + h + 1 < 0 || x >= bw || x + w + 1 < 0 || w > 400 || h > 300) {
					o->resetDrawBounds();
				}
			}
			Character *c = characterFor(o);
			// An object with orientation 17 has its character held still except while a pickup is
			// in progress.
			if (c && (o->orientation != 17 || se->_pickupInProgress))
				c->update();
		}
		// Emptied only after the loop, so that whatever the updates put on this list stays there
		// until all of them have run.
		flushPendingCharacterDeletes();
	}

	// These go down before the objects, which are therefore drawn over them. An error set in here
	// also keeps the objects from being drawn below.
	if (surface && _mapModeActive != 1)
		drawBackgroundAnimations(*surface);

	if (surface && !se->hasScriptError() && n > 0) {
		// The mode is handed on to the frame sequencers. With a panel open, or without an update,
		// it is 0, the same mode the hit test uses.
		const uint16 mode = (update && _panelState == kPanelNone) ? 2 : 0;
		// A larger y means a foot line lower on the screen, so nearer objects are drawn later and
		// cover those behind them.
		for (int pos = 1; pos <= n; pos++) {
			const uint16 id = _sortedObjectIds[pos];
			GameObject *o = GameObjects::instance().getObjectByIndex(id);
			if (!o || o->index != id)
				continue;
			bool stop = false;
			drawObject(*surface, o, characterFor(o), mode, stop);
			if (stop)
				break;
		}
	}

	// The flag was cleared at the start of this method, so it tells of a switch made since then.
	// The script runs last because it may change the objects the loops above walk through.
	if (update && engine->_characterAnimSwitched) {
		if (se->isScriptWaitDeferred()) {
			debugC(kDebugScript, "repeatRun deferred: walkWait=%u frameWait=%u soundWait=%d musicWait=%d adlibWait=%d",
			       (uint)se->_walkTarget, (uint)se->getFrameWaitCounter(), se->_soundWait ? 1 : 0,
			       se->_musicWait ? 1 : 0, se->_adlibWait ? 1 : 0);
		} else {
			const Common::Point actor = se->getCharPosition();
			const uint area = se->getAreaAtPoint((uint16)actor.x, (uint16)actor.y);
			debugC(kDebugScript, "repeatRun start: actor=(%d,%d) areaRepeatRun=%u var[122]=%u", actor.x, actor.y, area,
			       (uint)se->getVariableValue(122));
			ViewServices::scriptLog("repeatRun start");
			// The flag is set only for the length of this one run, so that other runs of the
			// interpreter do not take themselves for an area repeat.
			se->_areaRepeatRun = true;
			engine->runScriptExecutor(false);
			se->_areaRepeatRun = false;
			ViewServices::scriptLog("repeatRun end");
		}
	}
}

// Settles the object's position, picks its frame, works out scale, lift and shade, draws, and
// records the area covered. Setting stop ends the caller's loop, so the objects after this one are
// not drawn either; a bad frame record in an object without a character skips that object alone.
void View1::drawObject(Graphics::ManagedSurface &surface, GameObject *o, Character *c, uint16 mode, bool &stop) {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();

	// An attached object takes its place from the other object before anything below reads its
	// position. Its character's targets move along, so that they do not stay behind at the old
	// place.
	if (o->hasBoundsAttachment) {
		GameObject *a = GameObjects::instance().getObjectByIndex(o->boundsAttachmentObjectID);
		if (a) {
			o->position = Common::Point((int16)(a->position.x + o->boundsOffsetX),
			                            (int16)(a->position.y + o->boundsOffsetY));
			o->verticalOffsetScale = (uint16)(a->verticalOffsetScale + o->boundsVerticalOffsetDelta);
			if (c) {
				c->walkTarget = o->position;
				c->finalDest = o->position;
				c->targetVerticalOffset = o->verticalOffsetScale;
			}
		}
	}

	const uint16 slot = engine->resolveAnimSlotIndex(o);
	if (!o->isAnimSlotLoaded(slot)) {
		se->setScriptError(10);
		stop = true;
		return;
	}
	Common::Array<byte> *blob = o->getAnimSlotBlob(slot);
	if (!blob || blob->empty()) {
		se->setScriptError(8);
		stop = true;
		return;
	}
	AnimBlobView bv(*blob);
	if (!bv.isValid() || bv.frameCount() == 0) {
		// Error 11 means there are no frames, even if the blob is invalid as well; 8 means it has
		// frames but is invalid.
		se->setScriptError(bv.frameCount() ? 8 : 11);
		stop = true;
		return;
	}

	// The frame's pixels are read where they lie (a character's frame reaching past the end of
	// its blob is read from a copy, 0 past the end).
	AnimFrame frame;
	PixelView spr;
	if (c) {
		if (!c->currentAnimationFrame(mode, frame, spr.width, spr.height, spr.pixels)) {
			se->setScriptError(8);
			stop = true;
			return;
		}
	} else {
		const uint32 offset = BackgroundAnimationBlob::advanceAnimFrame(*blob, true, mode);
		// A frame that would reach past the end of its blob is not drawn.
		if (!readFrameRecord(*blob, offset, frame.offsetX, frame.offsetY, spr.width, spr.height, spr.pixels))
			return;
	}

	const int x = o->position.x, y = o->position.y;
	const int scale = perspectivePercentAt(y, engine->_walkDepthThresholdY, engine->_walkDepthScaleFactor,
	                                       engine->_walkBaseSpeedPct);
	// At 75 percent a double-size object gets 150, so a picture 40 wide comes out 60 wide when
	// hasScaling is set.
	uint16 scale16 = (uint16)scale;
	if (o->doubleSize)
		scale16 = (uint16)(2 * scale16);
	if (o->index == 1) {
		_protagonistDrawY = (int16)y;
		_protagonistScale = (int16)scale16;
	}

	// v lifts the picture above its foot line. It comes from the walk map, with a blocking value
	// counting as 0, unless the object has its own offset, which replaces it: scale 150 and offset
	// 40 give 60.
	int v = 0;
	const Pathfinding &pf = engine->_pathfinding;
	if (!pf.walkMap.empty()) {
		const uint16 wv = pf.walkabilityAt((int16)y, (int16)x);
		v = Pathfinding::isWalkabilityBlocking(wv) ? 0 : wv;
		if (engine->isV2())
			v *= 2;
	}
	if (o->verticalOffsetScale != 0)
		v = scale16 * o->verticalOffsetScale / 100;

	int s = 0;
	const Graphics::ManagedSurface &shade = engine->_shadowMask;
	if (!shade.empty()) {
		// A foot point outside the mask takes the shade of the nearest edge pixel, so y -5 reads
		// row 0. Without a mask the shade stays 0.
		const int sx = CLIP<int>(x, 0, MIN<int>(engine->screenWidth(), shade.w) - 1);
		const int sy = CLIP<int>(y, 0, MIN<int>(engine->gameHeight(), shade.h) - 1);
		s = MIN<int>((byte)shade.getPixel(sx, sy), 31);
	}

	int ox = frame.offsetX, oy = frame.offsetY;
	if (o->doubleSize) {
		ox *= 2;
		oy *= 2;
	}
	int dw = spr.width, dh = spr.height;
	if (o->hasScaling) {
		dw = spr.width * scale16 / 100;
		dh = spr.height * scale16 / 100;
	} else if (o->doubleSize) {
		dw = 2 * spr.width;
		dh = 2 * spr.height;
	}

	// The position is the middle of the picture's bottom edge. With x 100, y 150 and a picture of
	// 31 by 60, the corner is (85, 90) before lift, offsets and adjustments.
	const int16 x0 = (int16)(x - (uint16)dw / 2 + ox + (int16)o->adjust1);
	const int16 y0 = (int16)(y - dh - v + oy + (int16)o->adjust2);
	const byte d = engine->depthThresholdForY((int16)y);
	const bool full = engine->isV2() && (o->hasScaling || o->hasShading);

	// Scaling comes first because scale16 already includes the doubling. It uses the shade whether
	// or not hasShading is set, while the last branch applies neither shade nor depth test.
	if (o->hasScaling)
		drawSpriteTransparent(s, d, (int16)scale16, x0, y0, spr.width, spr.height, spr.pixels, surface, full);
	else if (o->doubleSize)
		drawSpriteTransparent(o->hasShading ? s : 0, d, 200, x0, y0, spr.width, spr.height, spr.pixels, surface, full);
	else if (o->hasShading)
		drawSpriteScaled(s, d, x0, y0, spr.width, spr.height, spr.pixels, surface, full);
	else
		drawSprite(x0, y0, spr.width, spr.height, spr.pixels, surface, false, false, 0, hasPersistentActionBar());

	// The recorded rectangle leaves out the frame's offsets and the object's adjustments, so it
	// can differ from where the pixels went.
	GameObject::DrawRect &ld = o->lastDrawRect;
	ld.x = (int16)(x - (uint16)dw / 2);
	ld.y = (int16)(y - dh - v);
	ld.width = (uint16)dw;
	ld.height = (uint16)dh;
	int16 *dr = o->dirtyRect;
	dr[0] = MIN<int16>(dr[0], (int16)(ld.x - 1));
	dr[1] = MIN<int16>(dr[1], (int16)(ld.y - 1));
	dr[2] = MAX<int16>(dr[2], (int16)(ld.x + (dw & ~1) + 1));
	dr[3] = MAX<int16>(dr[3], (int16)(ld.y + dh + 1));
	if (dr[1] < 0)
		dr[0] = 0;
	if (dr[3] < 0)
		dr[3] = 0;

	if (c && DebugMan.isDebugChannelEnabled(kDebugGraphics)) {
		const Common::Point p = c->getPosition();
		renderString((uint16)p.x, (uint16)p.y, Common::String::format("%u", (uint)o->orientation));
		if (p.x >= 0 && p.y >= 0 && p.x < engine->screenWidth() && p.y < engine->gameHeight()) {
			// This pixel is written past the memo, which has to be told of it first.
			DrawMemo::otherDrawing();
			surface.setPixel(p.x, p.y, 255);
		}
	}
}

// Blob i belongs with position i, and a blob without a position is placed from (0, 0). An empty or
// invalid blob sets an error and ends the whole pass, while an unusable frame only skips its own
// animation.
void View1::drawBackgroundAnimations(Graphics::ManagedSurface &surface) {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();
	for (uint i = 0; i < engine->_backgroundAnimationBlobs.size(); i++) {
		BackgroundAnimationBlob &anim = engine->_backgroundAnimationBlobs[i];
		Common::Array<byte> &blob = anim.activeBlob();
		if (blob.empty()) {
			se->setScriptError(8);
			return;
		}
		AnimBlobView bv(blob);
		if (!bv.isValid() || bv.frameCount() == 0) {
			se->setScriptError(bv.frameCount() ? 8 : 11);
			return;
		}
		const uint32 p = BackgroundAnimationBlob::advanceAnimFrame(blob, true, 2);
		int16 ox, oy;
		uint16 w, h;
		const byte *pixels;
		if (!readFrameRecord(blob, p, ox, oy, w, h, pixels) || w == 0 || h == 0 || w > 640 || h > 400)
			continue;
		int px = 0, py = 0;
		if (i < engine->_backgroundAnimations.size()) {
			px = engine->_backgroundAnimations[i].x;
			py = engine->_backgroundAnimations[i].y;
		}
		// The second version draws at 200 percent and doubles the frame's offsets but not the
		// position: x 50 with offset 7 gives 58 here and 65 there.
		if (!engine->isV2())
			drawSprite((int16)(px + ox + 1), (int16)(py + oy), w, h, pixels, surface, false, false, 0, false);
		else
			drawSpriteTransparent(0, 0, 200, (int16)(px + 2 * ox + 1), (int16)(py + 2 * oy), w, h, pixels, surface,
			                      false);
	}
}

// Walks from the largest y down, so the character drawn on top is found first. Objects without a
// character are never hit.
uint16 View1::getHitObjectID(const Common::Point &p) {
	TovanEngine *engine = g_engine;
	sortObjectListByY();
	rebuildCharacterLookupTable();
	for (int pos = _sortedObjectCount; pos >= 1; pos--) {
		const uint16 id = _sortedObjectIds[pos];
		Character *c = _characterLookup[id];
		if (!c || c->pendingDelete)
			continue;
		AnimFrame frame;
		if (!c->fillCurrentAnimationFrame(0, frame))
			continue;
		const Sprite &spr = frame.sprite;
		const Common::Point foot = c->getPosition();
		// The point relative to the picture, taken at its own size with the foot at the middle of
		// its bottom edge. Pixel value 0 is see-through and lets the search go on.
		const int lx = p.x - (foot.x - spr.width / 2), ly = p.y - (foot.y - spr.height);
		if (lx < 0 || ly < 0 || lx >= spr.width || ly >= spr.height ||
		    spr.pixels.size() < (uint32)spr.width * spr.height || spr.pixels[ly * spr.width + lx] == 0)
			continue;
		const Graphics::ManagedSurface &depth = engine->_depthMap;
		// Scenery hides the character where the depth value reaches its foot line: a depth of 150
		// hides a foot at 140 but not one at 160. A point outside the map skips this test.
		if (p.x >= 0 && p.y >= 0 && p.x < engine->screenWidth() && p.y < engine->gameHeight() && p.x < depth.w &&
		    p.y < depth.h && (byte)depth.getPixel(p.x, p.y) >= (byte)foot.y)
			continue;
		// Adding 1024 sets objects apart in the result, so object 1 gives 1025, and 0 is left to
		// mean no hit.
		return (uint16)(id + 1024);
	}
	return 0;
}

void View1::drawImageResources(Graphics::ManagedSurface &surface) {
	int x = 0, y = 0, rowHeight = 0;
	for (uint i = 0; i < g_engine->_uiImages.size(); i++) {
		const Sprite &s = g_engine->_uiImages[i].sprite;
		// Three pictures 150 wide make two rows: the third would end at 450, so it starts again at
		// x 0, below the tallest of the first two.
		if (x + s.width > 320) {
			x = 0;
			y += rowHeight;
			rowHeight = 0;
		}
		drawSprite((int16)x, (int16)y, s, surface, false, false, 0, false);
		x += s.width;
		rowHeight = MAX<int>(rowHeight, s.height);
	}
}

} // End of namespace Tovan
