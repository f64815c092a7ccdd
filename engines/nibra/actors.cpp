// The actor tree: allocation by actor id, the two lists of dependants of every actor, freeing
// a subtree, one frame of an actor's script with its trigger, wait and movement, and the walk
// of the tree.

#include "common/textconsole.h"
#include "nibra/nibra.h"

namespace Nibra {

namespace {

// No chain of links in a table of 121 records is longer than this; a longer one is a cycle.
const uint kLinkLimit = kActorSlots + 1;
// The steps the scripts may take before they stop for the frame: far more than a scene's
// scripts take in a frame, so that only a script caught in a loop that never stops reaches it
// (it would hang the engine, with no event taken in). The bound is the frame's, shared by the
// actors' scripts one after another, so that a hundred actors cannot take a hundred times as
// long. Steps can be costly (a preload reads whole pictures, a palette or a data block is read
// from its file), so the work they do counts too, each kWorkBytesPerStep bytes of it as one
// step: a loop of preloads ends as soon as a loop of cheap steps, in a fraction of a second.
const uint32 kScriptStepsPerFrame = 1u << 20;

} // End of anonymous namespace

Actor *NibraEngine::rootActor() {
	return _actors.empty() ? nullptr : &_actors[0];
}

void NibraEngine::actorSetFrame(int16 frame) {
	if (Actor *root = rootActor())
		root->selector = (uint32)(int32)frame;
}

uint16 NibraEngine::actorGetFrame() {
	Actor *root = rootActor();
	return root ? (uint16)root->selector : 0;
}

void NibraEngine::actorSetPos(uint16 kind, int16 value) {
	Actor *root = rootActor();
	if (!root)
		return;
	if (kind == 1) {
		root->x = value;
		root->y = 0;
	} else if (kind == 2) {
		root->y = (root->y + value) & 0xFF;
	}
}

uint16 NibraEngine::actorAlloc(uint16 id) {
	Actor *root = rootActor();
	const uint16 slot = root ? root->next : 0;
	if (slot == 0 || slot >= _actors.size() || id >= _handleTable.size())
		return 0;
	// An id that still has an actor keeps it: a second one would leave the first without
	// an entry, and freeing the first would free the second's slot.
	if (_handleTable[id] != 0)
		return 0;
	root->next = _actors[slot].next;
	_handleTable[id] = slot;
	_actors[slot].scene = id;
	return slot;
}

void NibraEngine::actorFreeSlot(uint16 id) {
	if (id >= _handleTable.size() || _handleTable[id] == 0)
		return;
	const uint16 slot = _handleTable[id];
	Actor *root = rootActor();
	if (!root || slot >= _actors.size())
		return;
	_actors[slot].next = root->next;
	_actors[slot].scene = 0;
	root->next = slot;
	_handleTable[id] = 0;
}

void NibraEngine::actorInsertChild(uint16 h, uint16 p) {
	Actor *a = actorGetPtr(h);
	Actor *parent = actorGetPtr(p);
	if (!a || !parent)
		return;
	if (parent->tail != 0 && parent->tail < _actors.size()) {
		_actors[parent->tail].next = h;
		a->prev = parent->tail;
	} else {
		parent->child = h;
		a->prev = 0;
	}
	a->next = 0;
	parent->tail = h;
}

void NibraEngine::actorInsertSibling(uint16 h, uint16 p) {
	Actor *a = actorGetPtr(h);
	Actor *parent = actorGetPtr(p);
	if (!a || !parent)
		return;
	if (parent->sibling != 0 && parent->sibling < _actors.size())
		_actors[parent->sibling].prev = h;
	a->next = parent->sibling;
	a->prev = 0;
	parent->sibling = h;
}

void NibraEngine::actorUnlink(uint16 h) {
	Actor *a = actorGetPtr(h);
	if (!a)
		return;
	Actor *parent = actorGetPtr(a->parent);
	if (!parent)
		return;
	const uint16 n = a->next;
	const uint16 p = a->prev;
	if (n != 0) {
		if (Actor *next = actorGetPtr(n))
			next->prev = p;
	} else if (parent->tail == h) {
		parent->tail = p;
	}
	if (p != 0) {
		if (Actor *prev = actorGetPtr(p))
			prev->next = n;
	} else if (parent->sibling == h) {
		parent->sibling = n;
	} else {
		parent->child = n;
	}
}

byte NibraEngine::actorInit(uint16 id, uint16 parentId, byte visible, byte active, uint32 pc, int16 x, int16 y,
                            int16 selector, byte asChild) {
	const uint16 h = actorAlloc(id);
	Actor *a = actorGetPtr(h);
	if (h == 0 || !a)
		return 8;
	a->scene = id;
	a->visible = visible;
	a->active = active;
	a->pc = pc;
	a->returnStack = 0;
	a->entryPc = pc;
	a->x = (int32)x * 4096;
	a->y = (int32)y * 4096;
	a->selector = (uint32)(int32)selector;
	a->tail = a->child = a->sibling = 0;
	a->move = 0;
	a->trigger = 0;
	a->wait = 0;
	a->waitOverrun = 0;
	a->dirty = 1;
	a->drawnRect = NibraRect();
	a->drawnSelector = 0;
	a->drawnVisible = 0;
	if (parentId == 0) {
		a->parent = a->next = a->prev = 0;
		return 1;
	}
	const uint16 p = sceneGetHandle(parentId);
	a->parent = p;
	if (asChild)
		actorInsertChild(h, p);
	else
		actorInsertSibling(h, p);
	return 1;
}

void NibraEngine::actorFreeTree(uint16 h, uint depth) {
	Actor *a = actorGetPtr(h);
	if (!a || depth > kLinkLimit)
		return;
	actorFreePcChain(a);
	for (uint16 list : { a->sibling, a->child }) {
		uint16 m = list;
		for (uint guard = 0; m != 0 && guard < kLinkLimit; guard++) {
			Actor *member = actorGetPtr(m);
			if (!member)
				break;
			const uint16 nx = member->next;
			actorFreeTree(m, depth + 1);
			m = nx;
		}
	}
	actorFreeSlot(_actors[h].scene);
}

void NibraEngine::actorFreeTreePc(uint16 h) {
	actorFreeTree(h, 0);
}

void NibraEngine::actorClearDirtyTree(uint16 h, uint depth) {
	Actor *a = actorGetPtr(h);
	if (!a || depth > kLinkLimit)
		return;
	a->dirty = 0;
	for (uint16 list : { a->sibling, a->child }) {
		uint16 m = list;
		for (uint guard = 0; m != 0 && guard < kLinkLimit; guard++) {
			Actor *member = actorGetPtr(m);
			if (!member)
				break;
			const uint16 nx = member->next;
			actorClearDirtyTree(m, depth + 1);
			m = nx;
		}
	}
}

void NibraEngine::actorSetAllVisible() {
	for (uint32 h = 0; h + 1 < _actors.size(); h++)
		_actors[h].dirty = 1;
}

byte NibraEngine::actorRunScript(uint16 h, bool &descend) {
	descend = false;
	Actor *a = actorGetPtr(h);
	if (!a)
		return 0;
	_currentActor = h;
	_actorDeletedSelf = 0;
	const bool locals = _stringTable.size() > 3;
	if (locals) {
		_stringTable[2] = a->localValue2;
		_stringTable[3] = a->localValue3;
	}
	if (a->trigger != 0 && keyBitTest(a->trigger)) {
		if (a->triggerFlags & 1)
			actorSetPc(a, a->pc);
		if (a->triggerFlags & 4)
			keyBitClear(a->trigger);
		if (a->triggerFlags & 2)
			a->trigger = 0;
		a->wait = 0;
		a->waitOverrun = 0;
		a->pc = a->triggerPc;
	}
	bool waiting = false;
	const int16 t = (int16)_frameTicks[0];
	if (a->wait != 0) {
		if (a->wait > t) {
			a->wait = (int16)(a->wait - t);
			waiting = true;
		} else {
			a->waitOverrun = (int16)(a->waitOverrun + (t - a->wait));
			a->wait = 0;
		}
	}
	if (a->move != 0) {
		const int16 sum = (int16)(_frameTicks[0] + _frameTicks[1] + _frameTicks[2] + _frameTicks[3]);
		int32 step = (sum + 2) / 4;
		if (step > 20)
			step = 20;
		if (a->move < step)
			a->move = (int16)step;
		const int32 dx = (int32)((int64)step * a->moveDx / a->move);
		const int32 dy = (int32)((int64)step * a->moveDy / a->move);
		a->x = clampPosition((int64)a->x + dx);
		a->y = clampPosition((int64)a->y + dy);
		a->moveDx -= dx;
		a->moveDy -= dy;
		a->move = (int16)MAX<int32>(a->move - step, 0);
		if (a->move != 0 && a->waitMove) {
			descend = true;
			return 0;
		}
		if (a->move == 0 && a->moveDoneSignal != 0)
			keyBitSet(a->moveDoneSignal);
	}
	if (waiting) {
		if (locals) {
			a->localValue2 = _stringTable[2];
			a->localValue3 = _stringTable[3];
		}
		descend = true;
		return 0;
	}
	uint32 p = a->pc;
	const uint32 start = p;
	int result;
	uint64 steps = 0;
	const uint64 workStart = scriptWork();
	do {
		if (_frameScriptSteps + ++steps + (scriptWork() - workStart) / kWorkBytesPerStep > kScriptStepsPerFrame)
			scriptError("Script at PC 0x%08X ran %u steps without stopping for the frame", start, kScriptStepsPerFrame);
		result = scriptStep(a, p);
	} while (result == 0);
	_frameScriptSteps += steps + (scriptWork() - workStart) / kWorkBytesPerStep;
	// The record stays addressable even when its script freed it.
	a = actorGetPtr(h);
	if (a) {
		if (locals && _stringTable.size() > 3) {
			a->localValue2 = _stringTable[2];
			a->localValue3 = _stringTable[3];
		}
		a->pc = p;
	}
	descend = _actorDeletedSelf != 1;
	return _actorDeletedSelf;
}

byte NibraEngine::actorTickTree(uint16 h, uint depth) {
	if (depth == 0)
		_frameScriptSteps = 0;
	if (_pendingScene != 0 || depth > kLinkLimit)
		return 0;
	Actor *a = actorGetPtr(h);
	if (!a)
		return 0;
	if (!a->active) {
		actorClearDirtyTree(h);
		return 0;
	}
	bool descend;
	const byte freed = actorRunScript(h, descend);
	a = actorGetPtr(h);
	if (freed || !descend || !a)
		return freed;
	for (int list = 0; list < 2; list++) {
		// The sibling list may change while its members run: each list head is read when
		// its turn comes.
		a = actorGetPtr(h);
		uint16 m = a ? (list == 0 ? a->sibling : a->child) : 0;
		for (uint guard = 0; m != 0 && guard < kLinkLimit; guard++) {
			Actor *member = actorGetPtr(m);
			if (!member)
				break;
			const uint16 nx = member->next;
			if (actorTickTree(m, depth + 1)) {
				m = nx;
			} else {
				member = actorGetPtr(m);
				m = member ? member->next : 0;
			}
		}
	}
	return 0;
}

void NibraEngine::mouseSetActor(Actor *actor) {
	_mouseActorId = actor ? actor->scene : 0;
}

Actor *NibraEngine::mouseGetActor() {
	if (_mouseActorId == 0)
		return nullptr;
	const uint16 h = sceneGetHandle(_mouseActorId);
	if (h == 0) {
		// The actor is gone.
		_mouseActorId = 0;
		return nullptr;
	}
	return actorGetPtr(h);
}

// The cursor record: the mouse actor and its sprite as found in this frame. Nothing draws a
// cursor from it; the host's own pointer is shown.
void NibraEngine::mouseUpdateCursor() {
	_cursorFlags |= kCursorUpdating;
	_cursorActor = mouseGetActor();
	if (_cursorActor && _cursorActor->selector != 0) {
		_cursorSprite = spriteGetPtr((int16)(_cursorActor->selector & 0xFFFF));
		if (_cursorSprite) {
			_cursorSpriteNumber = (uint16)_cursorSprite->number;
			if (_cursorActor->visible == 0)
				_cursorFlags |= kCursorHiddenActor;
		}
	} else {
		_cursorSprite = nullptr;
	}
	_cursorFlags &= ~kCursorUpdating;
}

bool NibraEngine::actorAbsolutePosition(const Actor &actor, int16 &x, int16 &y) const {
	// The fractions are summed before the shift, as 32-bit values that wrap.
	uint32 sx = (uint32)actor.x, sy = (uint32)actor.y;
	bool whole = true;
	uint16 p = actor.parent;
	for (uint steps = 0; p != 0; steps++) {
		if (p >= _actors.size() || steps >= kLinkLimit) {
			whole = false;
			break;
		}
		sx += (uint32)_actors[p].x;
		sy += (uint32)_actors[p].y;
		p = _actors[p].parent;
	}
	x = (int16)((int32)sx >> 12);
	y = (int16)((int32)sy >> 12);
	return whole;
}

bool NibraEngine::actorTestMouseHit(Actor *actor, bool useFlag) {
	if (!actor)
		return false;
	if (useFlag)
		return actor->underPointer != 0;
	const uint32 s = actor->selector;
	// Nothing shown, or a limb list: never under the pointer.
	if (s == 0 || s >= kLimbListSelector)
		return false;
	int16 px, py;
	if (!actorAbsolutePosition(*actor, px, py))
		return false;
	int16 left = px, top = py;
	uint16 width = 0, height = 0;
	if (s == kAnimationSelector) {
		if (!animFrameGetDimensions(width, height))
			return false;
	} else {
		const SpriteResource *sprite = spriteLookup((uint16)(s & 0xFFFF), px, py);
		if (!sprite)
			return false;
		left = (int16)(px - sprite->header.hotSpotX);
		top = (int16)(py - sprite->header.hotSpotY);
		width = sprite->header.width;
		height = sprite->header.height;
	}
	const int16 right = (int16)(left + width), bottom = (int16)(top + height);
	return left <= _mouseX && _mouseX < right && top <= _mouseY && _mouseY < bottom;
}

void NibraEngine::actorClearFirstAnimFrameSelector() {
	for (uint32 h = 1; h <= kActorSlots && h < _actors.size(); h++) {
		Actor &a = _actors[h];
		if (a.scene != 0 && a.selector == 0x00FFFFFF) {
			a.selector = 0;
			return;
		}
	}
}

} // End of namespace Nibra
