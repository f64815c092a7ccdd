// Graphic objects: the pictures of action objects with their sequence and mirroring chosen
// from the last move, subtitles, nested action tables, the cursor sprite and the scrolling
// that follows an object before each frame is drawn.

#include "vemra/vemra.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"

namespace Vemra {

namespace {

// The mirror flags tell that a sequence for one side is the flipped one of the opposite side; the
// standing flag tells that sequence 0 shows the object without a move.
enum SpriteMoveFlags {
	kSpriteOneShot = 0x01,
	kSpriteMirrorLeft = 0x02,
	kSpriteMirrorVertical = 0x04,
	kSpriteStanding = 0x08
};

// A graphic a script makes costs the scripts' budget one instruction, and one more for each of
// this many objects the pool holds (a free one is looked for among them): a loop that makes
// graphics without end is stopped as soon as a loop of plain instructions, and a text or a
// list of graphics stops where the budget ends.
const uint32 kObjectsPerInstruction = 16;

} // End of anonymous namespace

// A fixed graphic stands alone at its pixel position; any other one becomes the current picture of
// the acting object, if there is one. False means that no free object was left.
bool VemraEngine::createGfxObject(int32 spriteId, Common::Point pos, bool fixed) {
	const Sprite *sprite = spriteId >= 0 && (uint32)spriteId < sprites.size() ? &sprites[spriteId] : nullptr;
	// Charged before the search, so a failed attempt costs as well: with 160 objects in the pool
	// it is 1 + 10.
	vm.spendBudget(1 + objects.size() / kObjectsPerInstruction);
	Object *o = getFreeObject();
	if (!o)
		return false;
	o->flags |= kObjDrawn;
	if (sprite && (sprite->flags() & kSpriteOneShot))
		o->flags |= kObjAnimating;
	o->frameCount = sprite ? sprite->frameCount() : 0;
	o->ownerIndex = fixed ? -1 : (int16)curObjIndex;
	o->pixelPos = pos;
	if (fixed) {
		o->priority = curObject ? curObject->priority : 0;
		o->cell = Common::Point(-1, -1);
	} else if (!curObject) {
		o->priority = curObjType ? curObjType->priority : 0;
	} else {
		Object &c = *curObject;
		if (Object *l = objectAt(c.linkedGfx)) {
			// Marked while the old graphic still has its image and position. If it is also the
			// base graphic it is only hidden, so that it outlasts a one-shot picture shown in its
			// place.
			addDirtRectOnObject(*l);
			l->flags &= ~kObjDrawn;
			if (c.linkedGfx != c.baseGfx)
				removeObject(*l);
		}
		c.linkedGfx = o->index;
		// A lasting graphic becomes the new base and the old base goes. A one-shot graphic takes
		// only linkedGfx and leaves baseGfx alone. The test b != o keeps the new graphic from
		// being removed when the old index names the same object.
		if (!(o->flags & kObjAnimating)) {
			if (Object *b = objectAt(c.baseGfx))
				if (b != o)
					removeObject(*b);
			c.baseGfx = o->index;
		}
		o->priority = c.priority;
		if (curCell != prevCell)
			c.flags |= kObjAnimating;
	}
	gfxObjectCalculateFlip(spriteId, *o, fixed);
	return true;
}

// Chooses sequence and mirroring from curDirection and the rows of prevCell and curCell, so these
// must be current. Sequence 1 belongs to direction 1, 2 to 4 to direction 2, 5 to direction 4 and
// 6 to 8 to the rest. Mirroring left to right makes 8, 7 and 6 out of 2, 3 and 4; mirroring
// vertically makes 5 out of 1, 4 out of 2 and 6 out of 8.
void VemraEngine::gfxObjectCalculateFlip(int32 spriteId, Object &o, bool fixed) {
	o.flags &= ~(kObjMirrorX | kObjMirrorY);
	o.typeId = 0;
	o.frame = 0;
	o.seqId = 0;
	o.spriteId = spriteId;
	const Sprite *sprite = spriteId >= 0 && (uint32)spriteId < sprites.size() ? &sprites[spriteId] : nullptr;
	const uint8 f = sprite ? sprite->flags() : 0;
	const bool down = prevCell.y < curCell.y, up = prevCell.y > curCell.y;
	const bool sameColumn = prevCell.x == curCell.x;
	int32 seq = 0;
	uint8 mirror = 0;
	// With a single sequence there is nothing to choose, and the directions differ only by
	// mirroring.
	if (!sprite || sprite->sequences.size() <= 1) {
		if (curDirection == 8 && (f & kSpriteMirrorLeft))
			mirror = kObjMirrorX;
		else if (curDirection == 4 && (f & kSpriteMirrorVertical))
			mirror = kObjMirrorY;
	} else if (curDirection == 1) {
		seq = !down && !up && (f & kSpriteStanding) ? 0 : 1;
	} else if (curDirection == 2) {
		// The comma expressions set the mirroring and then give the sequence: a move up without a
		// sequence 4 of its own shows 2 upside down.
		if (down)
			seq = 2;
		else if (up)
			seq = (f & kSpriteMirrorVertical) ? (mirror = kObjMirrorY, 2) : 4;
		else
			seq = (f & kSpriteStanding) && sameColumn ? 0 : 3;
	} else if (curDirection == 4) {
		if (!down && !up && (f & kSpriteStanding))
			seq = 0;
		else if (f & kSpriteMirrorVertical)
			seq = 1, mirror = kObjMirrorY;
		else
			seq = 5;
	} else {
		if (down) {
			seq = (f & kSpriteMirrorLeft) ? (mirror = kObjMirrorX, 2) : 8;
		} else if (up) {
			// Vertical mirroring alone uses 8; with both flags there is no sequence 8 to rely on,
			// so 2 is mirrored both ways.
			if (f & kSpriteMirrorVertical) {
				seq = 8;
				mirror = kObjMirrorY;
				if (f & kSpriteMirrorLeft)
					seq = 2, mirror = kObjMirrorX | kObjMirrorY;
			} else if (f & kSpriteMirrorLeft) {
				seq = 4;
				mirror = kObjMirrorX;
			} else {
				seq = 6;
			}
		} else if ((f & kSpriteStanding) && sameColumn) {
			seq = 0;
		} else {
			seq = (f & kSpriteMirrorLeft) ? (mirror = kObjMirrorX, 3) : 7;
		}
	}
	o.seqId = seq;
	o.flags |= mirror;
	o.imagePos = frameAt(spriteId, seq, 0);
	if (fixed) {
		// From here on the image's own offset is subtracted from pixelPos, both in drawing and in
		// marking.
		o.flags |= kObjPixelPlaced;
	} else {
		// The graphic starts at the cell the object came from; its position is worked out from
		// that before the area is marked.
		o.cell = prevCell;
		updateGfxObjectPosition(o);
	}
	addDirtRectOnObject(o);
}

void VemraEngine::updateLinkedGfxObject(Object &a) {
	Object *g = objectAt(a.linkedGfx);
	if (!g)
		return;
	// The old area is marked before the picture changes, and gfxObjectCalculateFlip marks the new
	// one. Without the first call the old picture would stay on the screen.
	addDirtRectOnObject(*g);
	if (prevCell != curCell)
		a.flags |= kObjAnimating;
	gfxObjectCalculateFlip(g->spriteId, *g, false);
}

// The flag saves a search through the pool for objects that have no text. The letters are found by
// their owner index.
void VemraEngine::removeSubtitles(Object &a) {
	if (!(a.underCell.flags & 2))
		return;
	a.underCell.flags &= ~2;
	for (uint32 i = 0; i < objects.size(); i++)
		if (objects[i].isOverlayObject() && objects[i].ownerIndex == a.index)
			removeObjectMarkDirty(objects[i]);
}

// Plain bytes are letters; byte 15 starts an insertion made of a control byte, a length and an
// operand. The pen x moves on through the reference that addSubtitleImage takes. The object's
// earlier text is removed first, so it has one text at a time.
void VemraEngine::addSubtitles(VM::Context &c, uint32 memType, uint32 offset, int32 font, int16 penX, int16 penY) {
	if (!curObject)
		return;
	removeSubtitles(*curObject);
	curObject->underCell.flags |= 2;
	int16 x = penX;
	// A text ends at its 0 byte; one far longer than any line is cut.
	for (uint32 guard = 0; guard < 0x10000 && !vm.budgetSpent(); guard++) {
		const uint8 b = c.getMem8(memType, offset++);
		if (b == 0)
			return;
		if (b != 15) {
			addSubtitleImage(b, font, x, penY);
			continue;
		}
		const uint8 control = c.getMem8(memType, offset++);
		const uint8 length = c.getMem8(memType, offset++);
		// Control 0x93 as an example: 0x10 reads object memory, 0x80 announces a four-byte
		// address, and the low bits 3 print a 32-bit number in decimal.
		const uint8 kind = control & 0x70;
		if (kind == 0x20) {
			const uint8 function = c.getMem8(memType, offset++);
			warnOnce(kFaultSubtitleCode, "CHECKIT and write funcid %d", function);
			continue;
		}
		if (kind != 0x00 && kind != 0x10)
			continue;
		const uint32 source = kind == 0x00 ? VM::REF_MEMORY : VM::REF_OBJMEM;
		uint32 address;
		// Without bit 0x80 the address is a single byte. The offset must advance by exactly what
		// was read, or the following text would be taken from the wrong place.
		if (control & 0x80) {
			address = c.getMem32(memType, offset);
			offset += 4;
		} else {
			address = c.getMem8(memType, offset++);
		}
		Common::String text;
		// Kinds 1 and 4 go through an address stored at the operand; 0, 2 and 3 read the operand's
		// place directly. Other kinds insert nothing.
		switch (control & 7) {
		case 0:
			text = vemra_itoa((int8)c.getMem8(source, address), 10);
			break;
		case 1:
			text = c.getString(VM::ValAddr(c.getMem32(source, address)), length);
			break;
		case 2:
			text = c.getString(source, address, length);
			break;
		case 3:
			text = vemra_itoa((int32)c.getMem32(source, address), 10);
			break;
		case 4:
			text = vemra_itoa((int32)c.getMem32(VM::ValAddr(c.getMem32(source, address))), 10);
			break;
		default:
			break;
		}
		// The length limits strings only; numbers are shown in full.
		if ((control & 7) == 1 || (control & 7) == 2)
			text = Common::String(text.c_str(), MIN<uint32>(text.size(), length));
		for (uint i = 0; i < text.size() && !vm.budgetSpent(); i++)
			addSubtitleImage((uint8)text[i], font, x, penY);
	}
}

Object *VemraEngine::addSubtitleImage(uint8 code, int32 font, int16 &penX, int16 penY) {
	vm.spendBudget(1 + objects.size() / kObjectsPerInstruction);
	Object *o = getFreeObject();
	if (!o)
		return nullptr;
	o->flags |= kObjDrawn | kObjPixelPlaced | kObjSubtitle;
	o->frameCount = 1;
	o->priority = curObject ? curObject->priority : 0;
	o->cell = Common::Point(-1, -1);
	o->ownerIndex = (int16)curObjIndex;
	o->pixelPos = Common::Point(penX, penY);
	o->spriteId = font;
	o->seqId = 0;
	// For a font, the flags value is the code of its first letter: with 32 there, code 65 is frame
	// 33.
	const uint8 first = font >= 0 && (uint32)font < sprites.size() ? sprites[font].flags() : 0;
	o->frame = (int16)(code - first);
	o->imagePos = frameAt(font, 0, o->frame);
	// The pen advances by the image width less the image's x offset. A code without an image takes
	// no room.
	if (o->imagePos && o->imagePos->image)
		penX += (int16)(o->imagePos->image->surface.w - o->imagePos->x);
	addDirtRectOnObject(*o);
	return o;
}

Common::String VemraEngine::vemra_itoa(int32 value, int base) {
	if (base < 2 || base > 36)
		base = 10;
	const bool negative = base == 10 && value < 0;
	// Negated as unsigned, so the smallest value gives 2147483648 without overflow. Bases other
	// than 10 show the bit pattern: -1 in base 16 is FFFFFFFF.
	uint32 v = negative ? 0u - (uint32)value : (uint32)value;
	Common::String digits;
	// The loop runs at least once, so 0 gives one digit.
	do {
		const uint32 d = v % (uint32)base;
		digits = Common::String((char)(d < 10 ? '0' + d : 'A' + d - 10)) + digits;
		v /= (uint32)base;
	} while (v);
	return negative ? "-" + digits : digits;
}

void VemraEngine::removeStaticGfxCurObj() {
	if (!curObject || curObject->underCell.typeId == kEmptyType)
		return;
	for (uint32 i = 0; i < objects.size(); i++) {
		Object &o = objects[i];
		// Only a graphic without an owner on the object's cell counts, and the search stops at the
		// first.
		if (o.isStaticObject() && !o.isActionObject() && o.ownerIndex == -1 && o.cell == curObject->cell) {
			removeObjectMarkDirty(o);
			break;
		}
	}
	// The type is copied first because its script can change or remove curObject, which is why the
	// object is tested again afterwards.
	const uint8 t = curObject->underCell.typeId;
	if (t < objectTypes.size())
		executeScript(objectTypes[t].script2, &objectTypes[t], nullptr, -1, nullptr, curObject->cell,
		              curObject->underCell.direction);
	if (curObject && !needReload)
		curObject->underCell = ObjState(kEmptyType, 0, 15);
}

// Replaces what lies under the acting object. With random set, the number names a group and one of
// its members is drawn.
void VemraEngine::runRenewStaticGfxCurObj(uint8 typeOrGroup, bool random) {
	if (!curObject)
		return;
	// The old content goes first, and its script can end the object or ask for a reload.
	removeStaticGfxCurObj();
	if (!curObject || needReload)
		return;
	uint8 t = typeOrGroup;
	if (random) {
		if (t >= objectGroups.size() || objectGroups[t].memberList.empty())
			return;
		const Common::Array<byte> &list = objectGroups[t].memberList;
		t = list[rndRange16(list.size()) % list.size()];
	}
	// Entered before script1 runs, so the new type is already in place for it.
	curObject->underCell = ObjState(t, 0, 1);
	if (t < objectTypes.size())
		executeScript(objectTypes[t].script1, &objectTypes[t], nullptr, -1, nullptr, curObject->cell, 1);
}

// Runs a table from within another one. doActions in absolute mode resets the acting object, its
// storage, cells and direction, so the outer table could not go on without the values kept here.
int32 VemraEngine::savedDoActions(const Actions &table) {
	Object *const object = curObject;
	const int32 index = curObjIndex;
	ObjectAction *const type = curObjType;
	byte *const storage = curStorage;
	const uint32 storageSize = curStorageSize;
	const Common::Point cur = curCell, prev = prevCell;
	const uint8 direction = curDirection, orientation = actOrientation, gfx = gfxSetByScript;
	const int32 result = doActions(table, true);
	// After a reload the kept pointers may no longer name live objects, so they are cleared
	// instead of restored.
	if (needReload) {
		curObject = nullptr;
		curObjType = nullptr;
		curObjIndex = -1;
		curStorage = nullptr;
		curStorageSize = 0;
		return result;
	}
	curObject = object;
	curObjIndex = index;
	curObjType = type;
	curStorage = storage;
	curStorageSize = storageSize;
	curCell = cur;
	prevCell = prev;
	curDirection = direction;
	actOrientation = orientation;
	gfxSetByScript = gfx;
	return result;
}

void VemraEngine::setCursor(int32 sprite, bool) {
	cursorSprite = systemCursor ? -1 : sprite;
	cursorFrame = 0;
}

bool VemraEngine::updateMouseCursor(Common::Point) {
	const Sprite *sprite = cursorSprite >= 0 && (uint32)cursorSprite < sprites.size() ? &sprites[cursorSprite] : nullptr;
	if (sprite && !systemCursor) {
		const uint32 frames = sprite->frameCount();
		bool send = true;
		// A still cursor is sent only when it differs from the one shown; an animated one moves a
		// frame on and is sent at each call.
		if (frames < 2) {
			cursorFrame = 0;
			send = shownCursor != cursorSprite;
		} else {
			cursorFrame = (cursorFrame + 1) % frames;
		}
		const ImagePos *frame = frameAt(cursorSprite, 0, (int32)cursorFrame);
		if (send && frame && loadImage(frame->image)) {
			const Graphics::Surface &s = frame->image->surface;
			// The image offsets are negated to give the hot spot, and colour 0 is transparent.
			// Disabling the cursor palette makes the cursor use the screen's colours.
			CursorMan.replaceCursor(s.getPixels(), s.w, s.h, -frame->x, -frame->y, 0);
			CursorMan.disableCursorPalette(true);
		}
	} else if (shownCursor != cursorSprite) {
		CursorMan.setDefaultArrowCursor();
	}
	shownCursor = cursorSprite;
	return true;
}

// Scrolls until the tracked object's cell is inside the margins, drawing each step, and then draws
// whatever is still dirty.
bool VemraEngine::scrollAndDraw() {
	const Object *tracked = objectAt(scrollTrackObject);
	if (tracked) {
		// The view stays inside the field whatever a state or save file said.
		scrollX = CLIP<int32>(scrollX, 0, MAX<int32>(0, fieldSize.x - (int32)screenWidth));
		scrollY = CLIP<int32>(scrollY, 0, MAX<int32>(0, fieldSize.y - (int32)screenHeight));
		const int32 cw = (int32)cellWidth, ch = (int32)cellHeight;
		const int32 px = tracked->cell.x * cw, py = tracked->cell.y * ch;
		const int32 left = scrollX + scrollMarginLeft * cw;
		// One cell more than the margin is taken off because px is the left edge of the object's
		// cell. With a screen of 640, cells of 32, margin 2 and scrollX 0 the limit is 544: an
		// object in column 18, at 576, asks for 32 pixels to the right.
		const int32 right = scrollX + (int32)screenWidth - (scrollMarginRight + 1) * cw;
		const int32 top = scrollY + scrollMarginTop * ch;
		const int32 bottom = scrollY + (int32)screenHeight - (scrollMarginBottom + 1) * ch;
		int32 dl = 0, dr = 0, du = 0, dd = 0;
		// Each distance is cut to what is left of the field on that side, so the view stops at the
		// edge even if the object is nearer to it than the margin.
		if (px < left)
			dl = MIN(left - px, scrollX);
		else if (px > right)
			dr = MAX(0, MIN(px - right, (int32)fieldSize.x - (int32)screenWidth - scrollX));
		if (py < top)
			du = MIN(top - py, scrollY);
		else if (py > bottom)
			dd = MAX(0, MIN(py - bottom, (int32)fieldSize.y - (int32)screenHeight - scrollY));
		dl = MAX(dl, 0);
		du = MAX(du, 0);
		int32 *dist[4] = { &dl, &dr, &du, &dd };
		int32 step[4];
		// A step of at least 1 makes each remaining distance shrink, so the loop comes to an end.
		for (int32 &s : step)
			s = MAX<int32>(scrollSpeed, 1);
		while ((dl || dr || du || dd) && !shouldQuit()) {
			int32 move[4];
			for (int k = 0; k < 4; k++)
				move[k] = MIN(*dist[k], step[k]);
			scrollX += move[1] - move[0];
			scrollY += move[3] - move[2];
			// The whole view is marked, since every pixel on the screen moves with the scroll
			// position.
			addDirtyRect(Common::Rect((int16)scrollX, (int16)scrollY, (int16)(scrollX + screenWidth), (int16)(scrollY + screenHeight)));
			eventsSkip(false);
			doDraw();
			for (int k = 0; k < 4; k++) {
				*dist[k] -= move[k];
				// Near the goal the step changes by scrollSpeedStep each time, but not below 1. A
				// distance that has reached 0 is left alone.
				if (*dist[k] && *dist[k] <= scrollSlowDistance)
					step[k] = MAX<int32>(step[k] + scrollSpeedStep, 1);
			}
			// About 15 steps a second.
			_system->delayMillis(66);
		}
	}
	// A step that changed nothing still lets the host show its frame.
	if (dirtyRects.empty())
		_system->updateScreen();
	else
		doDraw();
	return true;
}

} // End of namespace Vemra
