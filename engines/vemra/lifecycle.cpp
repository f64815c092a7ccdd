// Objects on cells: putting types on cells and taking them off with their scripts, and the
// per-step update pass over the object pool.

#include "common/textconsole.h"
#include "vemra/vemra.h"

namespace Vemra {

namespace {

// Orientation index of a direction: 1 right, 2 down, 3 left, 0 otherwise.
uint8 orientationIndex(uint8 direction) {
	switch (direction) {
	case 2:
		return 1;
	case 4:
		return 2;
	case 8:
		return 3;
	default:
		return 0;
	}
}

} // End of anonymous namespace

void VemraEngine::freeObjects() {
	objects.free();
	// Every pointer into the pool goes with it.
	curObject = pausedObject = inputFocusObject = txtSavedObject = nullptr;
	curObjIndex = txtSavedIndex = -1;
	curStorage = txtSavedStorage = nullptr;
	curStorageSize = txtSavedStorageSize = 0;
	textInputActive = false;
}

// Takes the lowest free slot before growing the pool, so a new object can land before or after the
// running one; createActiveObject handles the difference. Returns null when the pool is full.
Object *VemraEngine::getFreeObject() {
	Object *o = nullptr;
	for (uint32 i = 0; i < objects.size(); i++) {
		if (!(objects[i].flags & kObjInUse)) {
			o = &objects[i];
			break;
		}
	}
	if (!o) {
		// Objects name each other by a 16-bit index: a pool as full as that takes no more,
		// whatever a script keeps making.
		if (objects.size() >= kMaxObjects) {
			if (!toldObjectsFull) {
				toldObjectsFull = true;
				warning("The run file %s makes more than %u objects at once; no more are made", getRunFile().c_str(), kMaxObjects);
			}
			return nullptr;
		}
		o = &objects.emplace_back();
		o->index = (int16)(objects.size() - 1);
	}
	// An object's index must equal its place in the pool, and the reset on the next line would
	// lose it.
	const int16 index = o->index;
	*o = Object();
	o->index = index;
	o->flags = kObjInUse;
	o->priority = 0;
	o->cell = Common::Point(0, 0);
	return o;
}

// Gives null for -1, the index that stands for no object. It does not look at kObjInUse, so a
// freed slot still comes back.
Object *VemraEngine::objectAt(int32 index) {
	if (index < 0 || (uint32)index >= objects.size())
		return nullptr;
	return &objects[index];
}

// Only the flags go. The index and underCell stay readable until getFreeObject resets the slot,
// and removeObjectAtCoords still uses both after this call.
void VemraEngine::removeObject(Object &o) {
	o.flags = 0;
}

void VemraEngine::removeObjectMarkDirty(Object &o) {
	if (o.flags & kObjDrawn)
		addDirtRectOnObject(o);
	removeObject(o);
}

void VemraEngine::removeObjectByIDMarkDirty(int32 index) {
	if (Object *o = objectAt(index))
		removeObjectMarkDirty(*o);
}

// Puts a type on a cell, or a random member of a group when bit 0 of the flags is set. What stood
// there is taken off first, with its removal script; if that script asks for a reload, the method
// stops, since the cell and type it holds may be gone. A type with actType 0 only changes the
// cell, any other also gets an object from the pool.
void VemraEngine::createActiveObject(ActEntry e, Common::Point cell) {
	ObjState *c = cellAt(cell);
	if (!c)
		return;
	uint8 t = e.typeId;
	if (e.flags & 1) {
		if (t >= objectGroups.size())
			return;
		const Unknown1 &g = objectGroups[t];
		if (g.memberList.empty())
			return;
		t = g.memberList[(uint8)rndRange16(g.memberList.size()) % g.memberList.size()];
		// The directions are indexed by type number, not by place in the member list, and use the
		// high four bits: 0x25 gives 2.
		if (!g.memberDirections.empty()) {
			const uint8 d0 = e.direction;
			e.direction = t < g.memberDirections.size() ? g.memberDirections[t] >> 4 : 0;
			preprocessData(d0 + 8u, e);
		}
	} else if (t == kEmptyType) {
		removeObjectAtCoords(cell, true);
		if (!needReload)
			*c = ObjState(kEmptyType, e.flags, e.direction);
		return;
	}
	preprocessDataB1(e.direction, e);
	e.flags = 0;
	rnd();
	// 254 names the empty cell, never a type, also in a module of more types (a group's member
	// 254 then makes nothing, as in every other module): a cell of an object of it would read
	// empty, and the next thing put there would not take it away.
	if (t >= objectTypes.size() || t == kEmptyType)
		return;
	ObjectAction &type = objectTypes[t];
	Object *o = nullptr;
	if (type.actType != 0) {
		// Graphics standing on the cell without an owner stay here; only an action object is taken
		// off.
		removeObjectAtCoords(cell, false);
		if (needReload)
			return;
		o = getFreeObject();
		if (!o)
			return;
		o->flags = kObjInUse | kObjAction;
		o->direction = e.direction;
		o->typeId = t;
		o->inputFlags = 0;
		o->priority = type.priority;
		o->cell = cell;
		o->baseGfx = o->linkedGfx = -1;
		// Copied after the removal and before the cell is overwritten, so it holds what the new
		// object covers and removal can put that back.
		o->underCell = *c;
		// The running pass would still reach a higher index, so the mark makes it skip the object
		// once. Object 5 made by object 3 waits for the next pass; object 1 already lies behind
		// the current one.
		if (curObject && o->index > curObject->index)
			o->underCell.flags |= 1;
		o->storage.resize(type.storageSize, 0);
		if (type.actType == 3 && !inputFocusObject)
			inputFocusObject = o;
	} else {
		removeObjectAtCoords(cell, true);
		if (needReload)
			return;
	}
	*c = ObjState(t, 0, e.direction);
	// Runs last, so the script finds its cell and object in place. A type without an object passes
	// null and index -1.
	executeScript(type.script1, &type, o, o ? o->index : -1, o ? &o->storage : nullptr, cell, e.direction);
}

void VemraEngine::removeObjectAtCoords(Common::Point cell, bool withGraphics) {
	ObjState *c = cellAt(cell);
	if (!c || c->typeId == kEmptyType)
		return;
	if (c->typeId >= objectTypes.size())
		return;
	ObjectAction *type = &objectTypes[c->typeId];
	Object *found = nullptr;
	ObjState covered;
	bool counted = false;
	for (uint32 i = 0; i < objects.size(); i++) {
		Object &o = objects[i];
		if (!(o.flags & kObjInUse) || o.cell != cell)
			continue;
		if (o.flags & kObjAction) {
			removeObjectByIDMarkDirty(o.linkedGfx);
			if (o.baseGfx != o.linkedGfx)
				removeObjectByIDMarkDirty(o.baseGfx);
			removeSubtitles(o);
			removeObject(o);
			// Follows removeObject, so the search for the next focus meets a slot whose flags are
			// already cleared.
			cycleNextInputObj(&o);
			found = &o;
			covered = o.underCell;
			// At most two objects go: with graphics the loop stops at the second match, without
			// them at the first action object.
			if (!withGraphics || counted)
				break;
			counted = true;
		} else if (withGraphics && o.ownerIndex == -1 && !(o.flags & kObjPixelPlaced)) {
			removeObjectMarkDirty(o);
			if (counted)
				break;
			counted = true;
		}
	}
	if (found) {
		*c = ObjState(covered.typeId, 0, covered.direction);
	}
	executeScript(type->script2, type, nullptr, -1, nullptr, cell, c->direction);
}

void VemraEngine::executeScript(int32 address, ObjectAction *type, Object *object, int32 index,
                                Common::Array<byte> *storage, Common::Point cell, uint8 direction) {
	if (address == -1)
		return;
	// The caller's context is kept here and put back at the end, so a script started in the middle
	// of updateObjects does not change which object that pass is working on.
	const uint8 savedDirection = curDirection;
	byte *const savedStorage = curStorage;
	const uint32 savedStorageSize = curStorageSize;
	const Common::Point savedPrev = prevCell, savedCur = curCell;
	const int32 savedIndex = curObjIndex;
	Object *const savedObject = curObject;
	ObjectAction *const savedType = curObjType;
	curDirection = direction;
	curStorage = storage && !storage->empty() ? storage->data() : nullptr;
	curStorageSize = storage ? storage->size() : 0;
	prevCell = curCell = cell;
	curObjIndex = index;
	curObject = object;
	curObjType = type;
	doScript((uint32)address);
	if (needReload) {
		// The script loaded a module or switched screens: the object and type it ran for may
		// be gone, and the evaluation ends at once.
		curObject = nullptr;
		curObjType = nullptr;
		curObjIndex = -1;
		curStorage = nullptr;
		curStorageSize = 0;
		return;
	}
	curDirection = savedDirection;
	curStorage = savedStorage;
	curStorageSize = savedStorageSize;
	prevCell = savedPrev;
	curCell = savedCur;
	curObjIndex = savedIndex;
	curObject = savedObject;
	curObjType = savedType;
}

// The base graphic is moved to the object's cell before its rectangle is marked, so the new place
// is redrawn. With baseGfx -1 the object is left without a graphic.
void VemraEngine::switchToBaseGfx(Object &o) {
	o.linkedGfx = o.baseGfx;
	Object *g = objectAt(o.baseGfx);
	if (!g)
		return;
	g->flags |= kObjDrawn;
	g->cell = o.cell;
	updateGfxObjectPosition(*g);
	addDirtRectOnObject(*g);
}

// Advances animations and runs action tables in pool order, and returns false as soon as a reload
// is pending. While pausedObject is set, a pass starts at that object instead of at 0.
bool VemraEngine::updateObjects() {
	if (objects.empty())
		return true;
	uint32 start = pausedObject ? (uint32)pausedObject->index : 0;
	for (uint32 i = start; i < objects.size(); i++) {
		Object &o = objects[i];
		if (o.isActionObject()) {
			// One bit per type: type 10 is bit 2 of byte 1. Types with a clear bit sit out the
			// pass.
			if (typeFilter && !(typeFilter[o.typeId >> 3] & (1 << (o.typeId & 7))))
				continue;
			if (o.underCell.flags & 1) {
				o.underCell.flags &= ~1;
				continue;
			}
			// An animating object runs no action tables until its graphic ends; without a graphic
			// it counts as ended at once.
			if (o.flags & kObjAnimating) {
				Object *g = objectAt(o.linkedGfx);
				const bool ended = g ? updateGfxFrames(*g, true, o.linkedGfx != o.baseGfx) : true;
				if (!ended) {
					if (&o == pausedObject)
						break;
					continue;
				}
				switchToBaseGfx(o);
				o.flags &= ~kObjAnimating;
			} else if (Object *g = objectAt(o.linkedGfx)) {
				if (updateGfxFrames(*g, false, true))
					switchToBaseGfx(o);
			}
			if (o.typeId >= objectTypes.size())
				continue;
			ObjectAction &type = objectTypes[o.typeId];
			curObject = &o;
			curObjIndex = o.index;
			curObjType = &type;
			curStorage = o.storage.empty() ? nullptr : o.storage.data();
			curStorageSize = o.storage.size();
			pathDirReady = 0;
			bool endPass = false, nextRecord = false;
			for (uint32 t = 0; t < type.actions.size() && !endPass && !nextRecord; t++) {
				const Actions &table = type.actions[t];
				curDirection = o.direction;
				const uint8 c = orientationIndex(o.direction);
				bool paused = false;
				for (uint32 j = 0; j < 8; j++) {
					if (!(type.mask & (1 << j)))
						continue;
					// Values 0 to 3 are quarter turns counted from the object's own direction, 4
					// to 7 their mirrored forms. With direction 4, c is 2, so j 1 gives 3 and j 6
					// gives 4.
					const uint8 d = (uint8)(((j + c) & 3) + (j > 3 ? 4 : 0));
					inputOrientation = d;
					pauseRequested = 0;
					actOrientation = d;
					const int32 e = doActions(table, false);
					if (needReload)
						return false;
					if (e == 0)
						continue;
					if (e == 1) {
						if (pauseRequested) {
							paused = true;
							break;
						}
					} else if (!pausedObject && curObject) {
						cycleNextInputObj(curObject);
					}
					// A decision by a resumed object ends the whole pass; otherwise it ends only
					// this object's turn.
					if (pausedObject) {
						pausedObject = nullptr;
						endPass = true;
					} else {
						nextRecord = true;
					}
					break;
				}
				if (endPass || nextRecord)
					break;
				// No orientation decided. With this flag the later tables are not tried, and a
				// requested pause is recorded so that the next pass starts here.
				if (table.flags & kActStopUndecided) {
					if (paused) {
						pausedObject = &o;
						endPass = true;
					} else if (pausedObject) {
						pausedObject = nullptr;
						endPass = true;
					} else {
						nextRecord = true;
					}
				}
			}
			if (endPass)
				break;
		} else if (!typeFilter && o.isGraphicObject() && o.ownerIndex == -1) {
			// Graphics without an owner loop on their own, unless kObjAnimating makes them end and
			// be removed.
			updateGfxFrames(o, false, true);
		}
	}
	curObject = nullptr;
	curObjIndex = -1;
	return true;
}

// Steps one frame and returns true only when the animation has ended. With 3 frames, starting at
// 0, the third call ends it. A looping graphic wraps to frame 0 and goes on; reportEnd or
// kObjAnimating turns the wrap into an end.
bool VemraEngine::updateGfxFrames(Object &o, bool reportEnd, bool removeAtEnd) {
	const bool oneShot = (o.flags & kObjAnimating) != 0;
	if (o.frameCount <= 1) {
		if (reportEnd || oneShot) {
			addDirtRectOnObject(o);
			if (removeAtEnd)
				removeObject(o);
			return true;
		}
		return false;
	}
	// The old place is marked before image and position change, the new one afterwards.
	addDirtRectOnObject(o);
	o.frame++;
	if (o.frame >= o.frameCount) {
		o.frame = 0;
		o.imagePos = frameAt(o.spriteId, o.seqId, 0);
		if (reportEnd || oneShot) {
			addDirtRectOnObject(o);
			if (removeAtEnd)
				removeObject(o);
			return true;
		}
	} else {
		o.imagePos = frameAt(o.spriteId, o.seqId, o.frame);
	}
	if (!(o.flags & kObjPixelPlaced))
		updateGfxObjectPosition(o);
	addDirtRectOnObject(o);
	return false;
}

ImagePos *VemraEngine::frameAt(int32 sprite, int32 sequence, int32 frame) {
	if (sprite < 0 || sequence < 0 || frame < 0)
		return nullptr;
	FrameList *list = frameList((uint32)sprite, (uint32)sequence);
	if (!list || (uint32)frame >= list->size())
		return nullptr;
	return &(*list)[frame];
}

void VemraEngine::updateGfxObjectPosition(Object &o) {
	const ImagePos *ip = o.imagePos;
	if (!ip)
		return;
	const int32 w = ip->image ? ip->image->surface.w : 0;
	const int32 h = ip->image ? ip->image->surface.h : 0;
	const int32 cw = (int32)cellWidth, ch = (int32)cellHeight;
	int32 px = o.cell.x * cw, py = o.cell.y * ch;
	const Object *owner = objectAt(o.ownerIndex);
	if (owner && (owner->flags & kObjAnimating) && o.frameCount > 0) {
		// The graphic slides from its own cell to its owner's, and frame + 1 makes the last frame
		// land on the target. One 32-pixel cell over 4 frames gives 8, 16, 24 and 32.
		const int32 k = o.frame + 1;
		px += ((owner->cell.x - o.cell.x) * cw * k) / o.frameCount;
		py += ((owner->cell.y - o.cell.y) * ch * k) / o.frameCount;
	}
	// A mirrored image measures its offset from the far edge of the cell: with a 32-pixel cell, a
	// 40-pixel image and offset 0, it starts at px - 8 instead of px.
	o.pixelPos.x = (int16)((o.flags & kObjMirrorX) ? px + ip->x + cw - w : px - ip->x);
	o.pixelPos.y = (int16)((o.flags & kObjMirrorY) ? py + ip->y + ch - h : py - ip->y);
}

} // End of namespace Vemra
