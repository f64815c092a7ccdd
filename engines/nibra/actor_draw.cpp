// Drawing the actor tree: every actor below the main actor placed at the sum of its own and
// its ancestors' pixel positions, its sprite drawn straight into the work frame, and the areas
// that changed since the last draw marked dirty. Limb lists and the animation picture come
// with the limb and animation code; until then they draw nothing.

#include "nibra/nibra.h"

namespace Nibra {

namespace {

const uint32 kAnimationSelector = 0x00FFFFFF;
const uint32 kLimbListSelector = 0x01000000;

} // End of anonymous namespace

bool NibraEngine::actorDraw(uint16 h, int16 x, int16 y, uint depth) {
	Actor *a = actorGetPtr(h);
	if (!a)
		return true;
	if (!animFrameShouldDraw(1)) {
		if (_hasAnimationFile)
			animFrameInvalidateRects(x, y, 0);
		return false;
	}
	if (!_hasAnimationFile && !a->visible) {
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
	for (uint16 h = head; h != 0 && guard <= kActorSlots; guard++) {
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
	const int16 ax = (int16)((a->x >> 12) + x);
	const int16 ay = (int16)((a->y >> 12) + y);
	const bool vis = visibleIn && a->visible != 0;
	const bool wasVis = a->drawnVisible != 0;
	const uint32 oldSel = a->drawnSelector;
	const NibraRect old = a->drawnRect;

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

	NibraRect now;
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
	const bool changed = oldSel != sel || wasVis != vis || !old.equals(now);
	if (changed) {
		if (sel < kAnimationSelector)
			renderAddDirtyRect(now);
		if (oldSel == kAnimationSelector)
			animFrameInvalidateRects(old.left, old.top, 0);
		else if (oldSel < kLimbListSelector)
			renderAddDirtyRect(old);
	}
	a->drawnVisible = vis;
	a->drawnSelector = sel;
	a->drawnRect = now;

	actorDrawList(a->child, ax, ay, vis, depth + 1);
}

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
	// Limb lists are drawn by the limb code; here a sprite or nothing.
	NibraRect now;
	if (sel != 0 && sel < kAnimationSelector) {
		if (const SpriteResource *s = spriteLookup((uint16)(sel & 0xFFFF), ax, ay)) {
			now.left = (int16)(ax - s->header.hotSpotX);
			now.top = (int16)(ay - s->header.hotSpotY);
			now.right = (int16)(now.left + s->header.width);
			now.bottom = (int16)(now.top + s->header.height);
			now.area = sel;
		}
	}
	const bool changed = oldSel != sel || !old.equals(now) || vis != wasVis;
	if (changed) {
		if (vis && sel != 0 && sel < kAnimationSelector)
			renderQueueDrawCommand(now.left, now.top, now.area, 0, h);
		if (wasVis) {
			if (oldSel == kAnimationSelector)
				renderFlushCachedDirtyRects();
			else if (oldSel < kLimbListSelector)
				renderAddDirtyRect(old);
		}
		a = actorGetPtr(h);
		a->drawnVisible = vis;
		a->drawnRect = now;
		a->drawnSelector = sel;
	} else if (vis && sel != 0 && sel < kAnimationSelector) {
		renderQueueDrawCommand(now.left, now.top, now.area, 1, h);
	}
}

void NibraEngine::actorEvalFrameSelection(uint16 h, int16 x, int16 y, uint depth) {
	Actor *a = actorGetPtr(h);
	if (!a || depth > kActorSlots)
		return;
	const uint32 s = a->drawnSelector;
	if (s != kAnimationSelector && s < kLimbListSelector)
		renderAddDirtyRect(a->drawnRect);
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
