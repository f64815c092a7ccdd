/*
 * Chooses the mouse pointer's picture from the engine's state and keeps an animated pointer
 * moving. loadMouseCursors copies the fixed table into _mouseCursors and loads its animations,
 * which has to happen before updateMouseCursor can show a picture from them. updateMouseCursor
 * picks a kind by priority and acts only on a change; for an animated kind it also leaves the
 * frame state that updateMouseCursorAnimation steps on from. Both end in showMouseCursorFrame and
 * setMouseCursor, which unpack a cel and hand it to CursorMan.
 */
#include "graphics/cursorman.h"

#include "tormvale/animation.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The row number is the cursor kind that updateMouseCursor works with, so the order matters. Rows
// 10 to 12 load nothing; kind 12 takes its picture from an inventory item instead.
const struct {
	const char *keyText;
	int16 pakSlot;
	int16 frameListIndex;
} kMouseCursors[TormvaleEngine::kMouseCursorCount] = {
	{ "DEFAULT_CURSOR=", 0, 5 }, { "LOOK_CURSOR=", 0, 5 },   { "MOVE_CURSOR=", 0, 5 },      { "DOOR_CURSOR=", 0, 3 },
	{ "READ_CURSOR=", 0, 1 },    { "ACT_CURSOR=", 0, 5 },    { "TALK_CURSOR=", 0, 2 },      { "DISK_CURSOR=", 0, 0 },
	{ "IDM_CURSOR=", 0, 7 },     { "AUTOMATIC_CURSOR=", 0, 4 }, { nullptr, -1, 0 },         { nullptr, -1, 0 },
	{ nullptr, -1, 0 },          { "MENU_CURSOR=", 0, 6 }
};

} // End of anonymous namespace

void TormvaleEngine::loadMouseCursors() {
	for (int i = 0; i < kMouseCursorCount; i++) {
		MouseCursor &c = _mouseCursors[i];
		c.keyText = kMouseCursors[i].keyText ? kMouseCursors[i].keyText : "";
		c.pakSlot = kMouseCursors[i].pakSlot;
		c.frameListIndex = kMouseCursors[i].frameListIndex;
		c.resourceIndex = c.pakSlot == -1 ? -1 : _res->load<AnimationResource>("S_CURSOR", c.pakSlot, 17);
	}
}

// The -1 written back lets a second call skip the row and keeps updateMouseCursor from fetching an
// unloaded resource.
void TormvaleEngine::unloadMouseCursors() {
	for (MouseCursor &c : _mouseCursors) {
		if (c.resourceIndex != -1)
			_res->unload(c.resourceIndex);
		c.resourceIndex = -1;
	}
}

void TormvaleEngine::resetMouseCursorValues() {
	_cursorAnimKind = -1;
	_cursorShownItem = -1;
}

// The first state that holds wins. With an item held, an opening dialog switches to kind 8 and
// resets _cursorShownItem; once it closes, the item therefore counts as new and is drawn again.
void TormvaleEngine::updateMouseCursor() {
	bool changed = false, animated = false, clearBand = false;
	int16 kind = _currMouseCursor;
	auto changeTo = [&](int16 k) {
		if (_currMouseCursor != k) {
			resetMouseCursorValues();
			_currMouseCursor = k;
			changed = true;
		}
		kind = k;
	};
	if (_cursorOverride) {
		changeTo(_cursorOverrideIndex);
	} else if (_dialogActive) {
		changeTo(8);
		clearBand = true;
	} else if (_screenTextShowing) {
		// Either kind is kept while the text shows, so the choice between them is not made anew on
		// each call.
		if (_currMouseCursor != 4 && _currMouseCursor != 6)
			changeTo(_subtitlesOff && _screenTextHasTalkie ? 6 : 4);
		animated = clearBand = true;
	} else if (_userInputCounter > 0) {
		changeTo(9);
		animated = clearBand = true;
	} else if (_zoneCursorSet) {
		changeTo(_zoneCursor);
		animated = true;
	} else if (_inventoryItemCursor >= 0) {
		// All items share kind 12, so changeTo would miss a swap of one item for another; the item
		// index is compared instead.
		if (_inventoryItemCursor != _cursorShownItem) {
			resetMouseCursorValues();
			_cursorShownItem = _inventoryItemCursor;
			_currMouseCursor = kind = 12;
			changed = true;
		}
	} else {
		changeTo(0);
		animated = true;
	}
	if (!changed)
		return;
	if (animated)
		_cursorAnimKind = kind;
	if (clearBand)
		_screen->fillRect(0, 398, 639, 479, 0);

	if (kind == 12) {
		if (_cursorShownItem >= _inventoryItems.count())
			return;
		const InventoryItem &item = _inventoryItems[_cursorShownItem];
		if (item.resourceIndex == -1)
			return;
		AnimationResource *anim = _res->get<AnimationResource>(item.resourceIndex);
		showMouseCursorFrame(anim, item.frameListIndex + 1, 0);
		return;
	}
	if (kind < 0 || kind >= kMouseCursorCount || _mouseCursors[kind].resourceIndex == -1)
		return;
	const MouseCursor &c = _mouseCursors[kind];
	AnimationResource *anim = _res->get<AnimationResource>(c.resourceIndex);
	if (kind == _cursorAnimKind) {
		const AnimationFrameList *list = anim->getFrameList(c.frameListIndex);
		_cursorAnimResourceIndex = c.resourceIndex;
		_cursorAnimFrameListIndex = c.frameListIndex;
		// Frame 0 is shown at the end of this call, so the animation goes on with frame 1 once
		// frame 0's ticks have passed.
		_cursorAnimFrameIndex = 1;
		_cursorAnimLastTicks = getTicks();
		_cursorAnimFrameTicks = list->frames.empty() ? 0 : list->frames[0].ticks;
		_cursorAnimFrameCount = (int16)list->frames.size();
	}
	showMouseCursorFrame(anim, c.frameListIndex, 0);
}

void TormvaleEngine::showMouseCursorFrame(AnimationResource *anim, int16 frameListIndex, int16 frameIndex) {
	const AnimationFrameList *list = anim->getFrameList(frameListIndex);
	if (frameIndex < 0 || (uint)frameIndex >= list->frames.size())
		return;
	setMouseCursor((int16)list->frames[frameIndex].elementIndex, *anim);
}

void TormvaleEngine::updateMouseCursorAnimation() {
	if (_currMouseCursor != _cursorAnimKind || _cursorAnimFrameCount <= 1 || _cursorAnimResourceIndex == -1)
		return;
	const uint32 now = getTicks();
	if (!Common::timeAfter(now, _cursorAnimLastTicks + (uint32)_cursorAnimFrameTicks))
		return;
	// The index names the next frame to show. With three frames it runs 1, 2, then 3, which wraps
	// to 0 here.
	if (_cursorAnimFrameIndex >= _cursorAnimFrameCount)
		_cursorAnimFrameIndex = 0;
	AnimationResource *anim = _res->get<AnimationResource>(_cursorAnimResourceIndex);
	const AnimationFrameList *list = anim->getFrameList(_cursorAnimFrameListIndex);
	if ((uint)_cursorAnimFrameIndex >= list->frames.size())
		return;
	_cursorAnimLastTicks = now;
	_cursorAnimFrameTicks = list->frames[_cursorAnimFrameIndex].ticks;
	showMouseCursorFrame(anim, _cursorAnimFrameListIndex, _cursorAnimFrameIndex);
	_cursorAnimFrameIndex++;
}

void TormvaleEngine::setMouseCursor(int16 elementIndex, AnimationResource &resource) {
	const AnimationElement *element = resource.getElement(elementIndex);
	if (element->commands.empty() || element->commands[0]->points.empty())
		return;
	const AnimationCommand &command = *element->commands[0];
	const AnimationCel *cel = resource.getCel(command.argAsInt16() & 0x0FFF);
	if (cel->width == 0 || cel->height == 0 || !cel->drawable)
		return;
	const Point &p = command.points[0];
	// The hotspot is the origin that the cel's bottom-left offset is measured from, held inside
	// the picture. A 20 x 16 cel at (-5, 4) gives hx = 5 and hy = 16 - 4 - 1 = 11.
	const int hx = CLIP<int>(-p.x, 0, cel->width - 1);
	const int hy = CLIP<int>(cel->height - p.y - 1, 0, cel->height - 1);
	Common::ScopedPtr<Graphics::Surface> surface(decompressAnimationCel(*cel));
	CursorMan.replaceCursor(surface->getPixels(), surface->w, surface->h, hx, hy, 0, false, nullptr, nullptr, 65536,
	                        65536);
	// ScopedPtr deletes only the Surface object, whose destructor leaves the pixels alone, so they
	// are freed here, after replaceCursor has read them.
	surface->free();
	CursorMan.showMouse(true);
}

} // End of namespace Tormvale
