// Drawing the actor tree: every actor below the main actor placed at the sum of its own and
// its ancestors' pixel positions, its sprite, the animation picture or its limb list (a
// picture put together from sprites, some of them chosen by key bits) drawn straight into the
// work frame or queued, and the areas that changed since the last draw marked dirty.

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// Draws the actor tree depth first and keeps in each actor what was shown last, so that the next
// draw can tell what changed. actorDraw is the entry at depth 0 and hands on to actorDrawInternal,
// which draws the sibling list, then the actor, then the child list. Limb lists go through
// scriptEvalKeyMask, which fills the shared _limbRects for the new state and _oldLimbRects for the
// old one. In queued mode actorQueueDraw takes over the actor's own part, and actorDraw flushes
// the commands at the end.
const uint32 kLimbListAddress = 0x00FFFFFF;
// Stands for a list without limbs. Any other result is the index of the last limb, not a number of
// limbs, so 0 means one limb.
const uint16 kNoLimbs = 0xFFFF;

// Limb counts past the kept boxes count as the last kept one.
uint16 keptLimbs(uint16 count) {
	// The loops run up to and including this index, so the clamp keeps them inside the box arrays.
	// kNoLimbs has to pass untouched, or an empty list would look like a full one.
	return count != kNoLimbs && count >= kLimbRects ? (uint16)(kLimbRects - 1) : count;
}

} // End of anonymous namespace

// Returns a copy with the area worked out from the box. The oldest runtime keeps the low 16 bits,
// so 320 by 210, which is 67200, becomes 1664.
NibraRect NibraEngine::withArea(NibraRect r) const {
	r.area = (uint32)(int32)((int16)(r.right - r.left) * (int16)(r.bottom - r.top));
	if (_engineVersion <= 1)
		r.area &= 0xFFFF;
	return r;
}

// Walks a limb list, fills one box per limb and returns the index of the last limb. Mode 1 tests
// the key bits as they are now and packs the results into state.right and state.bottom; mode 0
// replays the results packed there, so the boxes of the last draw can be rebuilt after the keys
// have changed. The callers keep state as the actor's drawnRect, which carries the results to the
// next draw.
uint16 NibraEngine::scriptEvalKeyMask(uint32 list, uint16 mode, NibraRect &state, NibraRect *rects, int16 x, int16 y) {
	const bool live = mode == 1;
	uint32 mask = 0;
	if (live)
		state.right = state.bottom = 0;
	else
		mask = (uint16)state.right | ((uint32)(uint16)state.bottom << 16);
	// The first word counts itself. A plain limb takes three words and a keyed one five, so a
	// count of 9 leaves 8 words for one of each, and the result is 1.
	int16 words = (int16)(scriptReadWord(list) - 1);
	uint32 address = list + 2;
	int32 i = -1;
	while (words > 0 && !_scriptFault) {
		i++;
		uint16 sprite = scriptReadWord(address);
		const int16 dx = (int16)scriptReadWord(address + 2);
		const int16 dy = (int16)scriptReadWord(address + 4);
		address += 6;
		words = (int16)(words - 3);
		if (sprite & 0x8000) {
			words = (int16)(words - 2);
			// The low 16 bits go to right and the high ones to bottom: keys set for limbs 0 and 17
			// give 0x00020001, kept as right 1 and bottom 2. The index wraps at 32, so limb 32
			// shares the bit of limb 0.
			const uint32 bit = 1u << (i & 31);
			bool set;
			if (live) {
				set = keyBitTest(scriptReadWord(address));
				if (set) {
					mask |= bit;
					state.right = (int16)(mask & 0xFFFF);
					state.bottom = (int16)(mask >> 16);
				}
			} else {
				set = (mask & bit) != 0;
			}
			address += 2;
			// A set key takes the number without its top bit, a clear one the word after the key.
			// That word is stepped over in both cases, so the walk stays aligned on the next limb.
			sprite = set ? (uint16)(sprite & 0x7FFF) : scriptReadWord(address);
			address += 2;
		}
		// Reset before the skips below, so that a limb without a picture does not keep the box of
		// a list evaluated earlier.
		if (i < kLimbRects)
			rects[i] = NibraRect();
		if (sprite == 0)
			continue;
		const int16 px = (int16)(x + dx), py = (int16)(y + dy);
		if (_engineVersion <= 2 && (px > 639 || px < -319 || py > 399 || py < -199))
			continue;
		const SpriteResource *s = _engineVersion == 3 ? spriteLookup(sprite, px, py) : spriteGetPtr((int16)sprite);
		if (!s)
			continue;
		const int16 left = (int16)(px - s->header.hotSpotX), top = (int16)(py - s->header.hotSpotY);
		// Direct drawing blits the limbs as they are found, for a shown actor only.
		if (live && !queuedDrawing() && _limbBlit)
			spriteBlitClipped((int16)sprite, left, top);
		if (i < kLimbRects) {
			NibraRect &r = rects[i];
			r.left = left;
			r.top = top;
			r.right = (int16)(left + s->header.width);
			r.bottom = (int16)(top + s->header.height);
			if (queuedDrawing()) {
				// Queued drawing hands this field to the draw command as the sprite number, so two
				// boxes also differ when only the sprite does.
				r.area = sprite;
			} else {
				r.area = (uint32)s->header.width * s->header.height;
				if (_engineVersion <= 1)
					r.area &= 0xFFFF;
			}
		}
	}
	return i < 0 ? kNoLimbs : (uint16)i;
}

bool NibraEngine::actorDraw(uint16 h, int16 x, int16 y, uint depth) {
	if (depth == 0)
		_framePixelsBlitted = 0;
	Actor *a = actorGetPtr(h);
	if (!a)
		return true;
	if (!animFrameShouldDraw(1)) {
		if (_hasAnimationFile)
			animFrameInvalidateRects(x, y, 0);
		return false;
	}
	if (!_hasAnimationFile && !a->visible) {
		// An actor just hidden has the areas of its subtree marked once; copying the flag keeps
		// this from being repeated in the next frame.
		if (a->visible != a->drawnVisible) {
			actorEvalFrameSelection(h, (int16)(x + (a->x >> 12)), (int16)(y + (a->y >> 12)));
			a->drawnVisible = a->visible;
		}
		return true;
	}
	animFrameRecordVocCounter(1);
	actorDrawInternal(h, x, y, true, depth);
	if (queuedDrawing())
		renderFlushDrawCommands();
	if (_hasAnimationFile || queuedDrawing())
		animFrameRecordVocCounter(2);
	return animFrameShouldDraw(2);
}

void NibraEngine::actorDrawList(uint16 head, int16 x, int16 y, bool visible, uint depth) {
	uint guard = 0;
	// The guard ends a circular chain after kActorSlots + 1 members.
	for (uint16 h = head; h != 0 && guard <= kActorSlots; guard++) {
		// actorDraw stops at a hidden actor by itself, so the visible flag is needed on the other
		// path alone.
		if (_engineVersion == 3 || _hasAnimationFile)
			actorDrawInternal(h, x, y, visible, depth);
		else
			actorDraw(h, x, y, depth);
		Actor *a = actorGetPtr(h);
		h = a ? a->next : 0;
	}
}

void NibraEngine::actorDrawInternal(uint16 h, int16 x, int16 y, bool visibleIn, uint depth) {
	Actor *a = actorGetPtr(h);
	if (!a || depth > kActorSlots)
		return;
	// Positions have 12 fraction bits, and each level drops its fraction before adding: an x of
	// 40960 under a parent at 5 gives 15.
	const int16 ax = (int16)((a->x >> 12) + x);
	const int16 ay = (int16)((a->y >> 12) + y);
	// A hidden ancestor hides the subtree, which is still walked here so that its records and old
	// areas are dealt with.
	const bool vis = visibleIn && a->visible != 0;
	const bool wasVis = a->drawnVisible != 0;
	const uint32 oldSel = a->drawnSelector;
	const NibraRect old = a->drawnRect;

	// In direct drawing this puts the sibling list behind the actor, and the child list, drawn
	// last, in front of it.
	actorDrawList(a->sibling, ax, ay, vis, depth + 1);
	a = actorGetPtr(h);
	const uint32 sel = a->selector;

	if (queuedDrawing()) {
		actorQueueDraw(h, ax, ay, vis, wasVis, oldSel, old);
		a = actorGetPtr(h);
		if (a)
			actorDrawList(a->child, ax, ay, vis, depth + 1);
		return;
	}

	// Selector ranges: 0 shows nothing, values below kAnimationSelector are sprite numbers,
	// kAnimationSelector is the animation picture, and from kLimbListSelector on the low 24 bits
	// are the address of a limb list.
	const bool newLimb = sel >= kLimbListSelector, oldLimb = oldSel >= kLimbListSelector;
	NibraRect now;
	uint16 count = kNoLimbs;
	if (newLimb) {
		_limbState = NibraRect();
		_limbState.left = ax;
		_limbState.top = ay;
		// A hidden actor's limbs are still measured for the comparison below, but the flag keeps
		// them off the work frame.
		_limbBlit = vis;
		count = keptLimbs(scriptEvalKeyMask(sel & kLimbListAddress, 1, _limbState, _limbRects, ax, ay));
		_limbBlit = false;
		a = actorGetPtr(h);
		if (!a)
			return;
		if (count != kNoLimbs)
			now = _limbState;
	}
	if (sel == kAnimationSelector) {
		uint16 w = 0, hgt = 0;
		animFrameGetDimensions(w, hgt);
		now.left = ax;
		now.top = ay;
		now.right = (int16)(ax + w);
		now.bottom = (int16)(ay + hgt);
		now.area = (uint32)w * hgt;
		if (_engineVersion <= 1)
			now.area &= 0xFFFF;
		// The picture is drawn only for an actor that is shown.
		if (vis) {
			animFrameInvalidateRects(ax, ay, 1);
			animFrameBlitAt(ax, ay);
		}
	}
	if (sel != 0 && sel < kAnimationSelector) {
		if (const SpriteResource *s = spriteGetPtr((int16)(sel & 0xFFFF))) {
			const int16 left = (int16)(ax - s->header.hotSpotX);
			const int16 top = (int16)(ay - s->header.hotSpotY);
			now.left = left;
			now.top = top;
			now.right = (int16)(left + s->header.width);
			now.bottom = (int16)(top + s->header.height);
			now.area = (uint32)s->header.width * s->header.height;
			if (_engineVersion <= 1)
				now.area &= 0xFFFF;
			if (vis)
				spriteBlitResource(s, left, top);
		}
	}
	// For a limb list the box holds the position and the packed key results, so a key change alone
	// makes it differ.
	const bool changed = oldSel != sel || wasVis != vis || !old.equals(now);
	uint16 oldCount = kNoLimbs;
	if (oldLimb) {
		NibraRect state = old;
		oldCount = keptLimbs(scriptEvalKeyMask(oldSel & kLimbListAddress, 0, state, _oldLimbRects, old.left, old.top));
	}
	if (changed) {
		if (newLimb && oldLimb && oldSel == sel && old.left == _limbState.left && old.top == _limbState.top &&
		    count != kNoLimbs && oldCount != kNoLimbs) {
			// The same list in the same place: only the limbs that changed mark their boxes.
			for (uint i = 0; i <= MAX(count, oldCount); i++) {
				const bool hasNew = i <= count, hasOld = i <= oldCount;
				if (hasNew && hasOld && _limbRects[i].equals(_oldLimbRects[i]))
					continue;
				if (hasOld)
					renderAddDirtyRect(withArea(_oldLimbRects[i]));
				if (hasNew)
					renderAddDirtyRect(withArea(_limbRects[i]));
			}
		} else {
			// A shown animation picture has marked its area above, and an empty limb list has no
			// boxes to mark.
			if (!newLimb || count == kNoLimbs) {
				if (!newLimb && sel != kAnimationSelector)
					renderAddDirtyRect(now);
			} else {
				for (uint i = 0; i <= count; i++)
					renderAddDirtyRect(withArea(_limbRects[i]));
			}
			if (!oldLimb || oldCount == kNoLimbs) {
				if (oldSel == kAnimationSelector)
					animFrameInvalidateRects(old.left, old.top, 0);
				else if (!oldLimb)
					renderAddDirtyRect(old);
			} else {
				for (uint i = 0; i <= oldCount; i++)
					renderAddDirtyRect(withArea(_oldLimbRects[i]));
			}
		}
	}
	a->drawnVisible = vis;
	a->drawnSelector = sel;
	a->drawnRect = now;

	actorDrawList(a->child, ax, ay, vis, depth + 1);
}

// Compares the actor with its last draw, marks old areas and queues commands. The kind is 0 for
// something new or changed, 1 for something unchanged and 2 for the animation picture.
void NibraEngine::actorQueueDraw(uint16 h, int16 ax, int16 ay, bool vis, bool wasVis, uint32 oldSel,
                                 const NibraRect &old) {
	Actor *a = actorGetPtr(h);
	const uint32 sel = a->selector;
	if (sel == kAnimationSelector) {
		const bool redraw = (vis != wasVis && a->visible && wasVis) || ax != old.left || ay != old.top;
		if (redraw) {
			renderFlushCachedDirtyRects();
			animFrameInvalidateRects(ax, ay, 1);
			a->drawnVisible = vis;
			a->drawnRect = NibraRect();
			a->drawnRect.left = ax;
			a->drawnRect.top = ay;
			renderQueueDrawCommand(ax, ay, kAnimationSelector, 2, h);
		} else if (vis) {
			animFrameInvalidateRects(ax, ay, 0);
			renderQueueDrawCommand(ax, ay, kAnimationSelector, 2, h);
		}
		return;
	}
	const bool newLimb = sel >= kLimbListSelector;
	NibraRect now;
	uint16 count = kNoLimbs;
	if (newLimb) {
		_limbState = NibraRect();
		_limbState.left = ax;
		_limbState.top = ay;
		count = keptLimbs(scriptEvalKeyMask(sel & kLimbListAddress, 1, _limbState, _limbRects, ax, ay));
		now = _limbState;
	} else if (sel != 0 && sel < kAnimationSelector) {
		if (const SpriteResource *s = spriteLookup((uint16)(sel & 0xFFFF), ax, ay)) {
			now.left = (int16)(ax - s->header.hotSpotX);
			now.top = (int16)(ay - s->header.hotSpotY);
			now.right = (int16)(now.left + s->header.width);
			now.bottom = (int16)(now.top + s->header.height);
			now.area = sel;
		}
	}
	a = actorGetPtr(h);
	if (!a)
		return;
	if (newLimb && oldSel == sel && old.left == now.left && old.top == now.top && wasVis && vis) {
		// The same list in the same place: every limb is drawn again, those that changed
		// marking their old boxes.
		NibraRect state = old;
		const uint16 oldCount = keptLimbs(scriptEvalKeyMask(oldSel & kLimbListAddress, 0, state, _oldLimbRects, old.left, old.top));
		if (oldCount != kNoLimbs) {
			// Key results choose sprites but do not alter the length of a list, so the old last
			// index fits the new boxes too.
			for (uint i = 0; i <= oldCount; i++) {
				const NibraRect &c = _limbRects[i], &o = _oldLimbRects[i];
				const bool same = c.equals(o);
				if (!same)
					renderAddDirtyRect(o);
				renderQueueDrawCommand(c.left, c.top, c.area, same ? 1 : 0, h);
			}
		}
		a = actorGetPtr(h);
		if (a)
			a->drawnRect = now;
		return;
	}
	auto queueNew = [&](byte kind) {
		if (newLimb) {
			if (count != kNoLimbs)
				for (uint i = 0; i <= count; i++)
					renderQueueDrawCommand(_limbRects[i].left, _limbRects[i].top, _limbRects[i].area, kind, h);
		} else if (sel != 0 && sel < kAnimationSelector) {
			renderQueueDrawCommand(now.left, now.top, now.area, kind, h);
		}
	};
	const bool changed = oldSel != sel || !old.equals(now) || vis != wasVis;
	if (changed) {
		if (vis)
			queueNew(0);
		// An actor hidden both times marks and queues nothing, but its record is still brought up
		// to date below.
		if (wasVis) {
			if (oldSel == kAnimationSelector) {
				renderFlushCachedDirtyRects();
			} else if (oldSel < kLimbListSelector) {
				renderAddDirtyRect(old);
			} else {
				NibraRect state = old;
				const uint16 oldCount =
					keptLimbs(scriptEvalKeyMask(oldSel & kLimbListAddress, 0, state, _oldLimbRects, old.left, old.top));
				if (oldCount != kNoLimbs)
					for (uint i = 0; i <= oldCount; i++)
						renderAddDirtyRect(_oldLimbRects[i]);
			}
		}
		a = actorGetPtr(h);
		if (!a)
			return;
		a->drawnVisible = vis;
		a->drawnRect = now;
		a->drawnSelector = sel;
	} else if (vis) {
		queueNew(1);
	}
}

// Marks dirty what the last draw recorded for the actor and its subtree, going by the drawn fields
// because the current selector may have changed since.
void NibraEngine::actorEvalFrameSelection(uint16 h, int16 x, int16 y, uint depth) {
	Actor *a = actorGetPtr(h);
	if (!a || depth > kActorSlots)
		return;
	const uint32 s = a->drawnSelector;
	NibraRect r = a->drawnRect;
	if (s == kAnimationSelector) {
		animFrameInvalidateRects(r.left, r.top, 0);
	} else if (s >= kLimbListSelector) {
		const uint16 n = keptLimbs(scriptEvalKeyMask(s & kLimbListAddress, 0, r, _selectionRects, r.left, r.top));
		if (n != kNoLimbs)
			for (uint i = 0; i <= n; i++)
				renderAddDirtyRect(withArea(_selectionRects[i]));
	} else {
		renderAddDirtyRect(r);
	}
	a = actorGetPtr(h);
	if (!a)
		return;
	// With nothing recorded as drawn, an actor whose selector is not 0 counts as changed when it
	// is drawn again.
	a->drawnSelector = 0;
	for (int list = 0; list < 2; list++) {
		uint16 m = list == 0 ? a->sibling : a->child;
		for (uint guard = 0; m != 0 && guard <= kActorSlots; guard++) {
			actorEvalFrameSelection(m, x, y, depth + 1);
			Actor *member = actorGetPtr(m);
			m = member ? member->next : 0;
		}
	}
}

} // End of namespace Nibra
