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
	if (!_hasAnimationFile && !a->visible) {
		if (a->visible != a->drawnVisible) {
			actorEvalFrameSelection(h, (int16)(x + (a->x >> 12)), (int16)(y + (a->y >> 12)));
			a->drawnVisible = a->visible;
		}
		return true;
	}
	actorDrawInternal(h, x, y, true, depth);
	return true;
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

	NibraRect now;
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
		if (oldSel != kAnimationSelector && oldSel < kLimbListSelector)
			renderAddDirtyRect(old);
	}
	a->drawnVisible = vis;
	a->drawnSelector = sel;
	a->drawnRect = now;

	actorDrawList(a->child, ax, ay, vis, depth + 1);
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
