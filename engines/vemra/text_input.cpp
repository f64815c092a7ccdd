// Text entries: a format text of fixed characters, drawn at once as glyphs of a font sprite,
// and input fields the player fills from the keyboard; Enter stores a field's value into VM
// memory as a byte, a 32-bit number or a string, in place or through a pointer.
//
// Field description after the byte 15: the format byte (bits 0..2 the kind: 0 byte, 1 string
// through a pointer, 2 string in place, 3 32-bit number, 4 32-bit number through a pointer;
// bits 4..6 the target memory, 0 main, 1 the opening object's storage; bit 7 a 32-bit target
// offset instead of one byte), the maximum length, the target offset.

#include "vemra/vemra.h"

#include <ctype.h>
#include <stdlib.h>

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

namespace Vemra {

namespace {

enum {
	kTxtEnd = 0,
	kTxtBackspace = 8,
	kTxtEnter = 13,
	kTxtField = 15,
	kTxtEscape = 27
};

} // End of anonymous namespace

uint32 VmTxtFmtAccess::getU32() const {
	if (isObjMem())
		return objMem && objMemSize >= 4 && addr.getOffset() <= objMemSize - 4 ? READ_LE_UINT32(objMem + addr.getOffset()) : 0;
	return vm->memory().getU32(addr.getOffset());
}

void VmTxtFmtAccess::setU8(uint8 v) {
	if (isObjMem()) {
		if (objMem && addr.getOffset() < objMemSize)
			objMem[addr.getOffset()] = v;
		return;
	}
	vm->memory().setU8(addr.getOffset(), v);
}

void VmTxtFmtAccess::setU32(uint32 v) {
	if (isObjMem()) {
		if (objMem && objMemSize >= 4 && addr.getOffset() <= objMemSize - 4)
			WRITE_LE_UINT32(objMem + addr.getOffset(), v);
		return;
	}
	vm->memory().setU32(addr.getOffset(), v);
}

void VmTxtFmtAccess::write(const byte *bytes, uint32 length) {
	if (isObjMem()) {
		// Object memory takes what fits in the storage.
		const uint32 at = addr.getOffset();
		if (objMem && at < objMemSize)
			memcpy(objMem + at, bytes, MIN(length, objMemSize - at));
		return;
	}
	vm->writeMemory(addr.getOffset(), bytes, length);
}

bool VemraEngine::txtInputBegin(VM::Context &, uint32 memType, uint32 offset, uint32 font, int16 penX, int16 penY) {
	if (memType != VM::REF_MEMORY)
		error("Unsupported memtype");
	if (textInputActive)
		return false;
	if (curObject) {
		removeSubtitles(*curObject);
		curObject->underCell.flags |= 2;
	}
	txtFmtAddr = offset;
	txtFontSprite = font;
	txtPenX = penX;
	txtPenY = penY;
	txtSavedObject = curObject;
	txtSavedType = curObjType;
	txtSavedIndex = curObjIndex;
	txtSavedStorage = curStorage;
	txtSavedStorageSize = curStorageSize;
	txtInputProcess(0);
	return true;
}

void VemraEngine::txtInputEnd() {
	textInputActive = false;
	txtFieldOpen = false;
	if (curObject)
		removeSubtitles(*curObject);
}

void VemraEngine::txtGlyph(uint8 c) {
	int16 x = (int16)txtPenX;
	Object *glyph = addSubtitleImage(c, (int32)txtFontSprite, x, (int16)txtPenY);
	txtPenX = x;
	if (txtFieldOpen && txtLength < (int32)sizeof(txtBuffer)) {
		txtBuffer[txtLength] = c;
		txtGlyphs[txtLength] = glyph ? glyph->index : -1;
		txtLength++;
	}
}

void VemraEngine::txtInputProcess(uint8 c) {
	curObject = txtSavedObject;
	curObjType = txtSavedType;
	curObjIndex = txtSavedIndex;
	const Sprite *font = txtFontSprite < sprites.size() ? &sprites[txtFontSprite] : nullptr;
	const uint8 lowest = font ? font->attributes[1] : 0, highest = font ? font->attributes[2] : 255;
	VM::MemAccess &m = vm.memory();
	auto next = [&]() { return m.getU8(txtFmtAddr++); };
	// A format text ends at its 0 byte; one that runs on is cut off after 64 KB.
	for (uint32 guard = 0; guard < 0x10000; guard++) {
		if (c == kTxtEnd) {
			if (textInputActive) {
				txtInputEnd();
				return;
			}
			textInputActive = true;
			txtFieldOpen = false;
			c = next();
			continue;
		}
		if (c == kTxtBackspace && txtFieldOpen) {
			if (txtLength)
				txtInputEraseBack(1);
			return;
		}
		if (c == kTxtEnter && txtFieldOpen) {
			txtBuffer[MIN<int32>(txtLength, sizeof(txtBuffer) - 1)] = 0;
			const int32 number = atoi((const char *)txtBuffer);
			switch (txtFieldFormat & 7) {
			case 0:
				txtTarget.setU8((uint8)number);
				break;
			case 1: {
				VmTxtFmtAccess through = pointerTarget(txtTarget.getU32());
				through.write(txtBuffer, (uint32)txtLength + 1);
				break;
			}
			case 2:
				txtTarget.write(txtBuffer, (uint32)txtLength + 1);
				break;
			case 3:
				txtTarget.setU32((uint32)number);
				break;
			case 4: {
				VmTxtFmtAccess through = pointerTarget(txtTarget.getU32());
				through.setU32((uint32)number);
				break;
			}
			default:
				break;
			}
			txtFieldOpen = false;
			c = next();
			continue;
		}
		if (c == kTxtField) {
			txtFieldFormat = next();
			txtMaxLength = MIN<uint32>(next(), sizeof(txtBuffer) - 1);
			const uint8 where = (txtFieldFormat >> 4) & 7;
			if (where <= 1) {
				uint32 offset;
				if (txtFieldFormat & 0x80) {
					offset = m.getU32(txtFmtAddr);
					txtFmtAddr += 4;
				} else {
					offset = next();
				}
				txtTarget = VmTxtFmtAccess(vm);
				txtTarget.addr.setAddress(where == 1 ? VM::REF_OBJMEM : VM::REF_MEMORY, offset);
				if (where == 1) {
					txtTarget.objMem = txtSavedStorage;
					txtTarget.objMemSize = txtSavedStorageSize;
				}
				const uint8 kind = txtFieldFormat & 7;
				if (kind == 0 || kind == 3 || kind == 4)
					txtDigitsOnly = true;
				else if (kind == 1 || kind == 2)
					txtDigitsOnly = false;
				txtLength = 0;
				txtFieldOpen = true;
				return;
			}
			// No field: the 15 is drawn as a character.
		}
		if (c == kTxtEscape && txtFieldOpen) {
			if (txtLength) {
				txtInputEraseBack((uint32)txtLength);
				return;
			}
			txtInputEnd();
			return;
		}
		if (txtFieldOpen) {
			if ((uint32)txtLength >= txtMaxLength)
				return;
			if (c < lowest)
				c = (uint8)tolower(c);
			if (c > highest)
				c = (uint8)toupper(c);
			if (c < lowest || c > highest || (txtDigitsOnly && !Common::isDigit(c)))
				return;
			txtGlyph(c);
			return;
		}
		txtGlyph(c);
		c = next();
	}
	warnOnce(kFaultTextEntry, "Text entry at %x without its end", txtFmtAddr);
	txtInputEnd();
}

VmTxtFmtAccess VemraEngine::pointerTarget(uint32 pointer) {
	VmTxtFmtAccess through(vm);
	through.addr = VM::ValAddr(pointer);
	// An object-memory pointer names the storage of the object that opened the entry.
	if (through.isObjMem()) {
		through.objMem = txtSavedStorage;
		through.objMemSize = txtSavedStorageSize;
	}
	return through;
}

void VemraEngine::txtInputEraseBack(uint32 count) {
	for (int32 i = txtLength - 1; i >= 0 && count > 0; i--, count--) {
		Object *glyph = objectAt(txtGlyphs[i]);
		if (glyph) {
			if (glyph->imagePos && glyph->imagePos->image)
				txtPenX -= glyph->imagePos->image->surface.w - glyph->imagePos->x;
			removeObjectMarkDirty(*glyph);
		}
		txtLength--;
	}
}

bool VemraEngine::onTxtInputUpdate(uint8 actionCode) {
	for (uint32 i = 0; i < objects.size(); i++) {
		Object &o = objects[i];
		if ((o.flags & 0x87) != 0x81)
			continue;
		if (o.frame + 1 == o.frameCount && o.ownerIndex != -1)
			if (const Object *owner = objectAt(o.ownerIndex))
				o.cell = owner->cell;
		updateGfxFrames(o, false, false);
	}
	if (lastKey == 32 || lastKey == kTxtEnter || (lastKey != kNoInput && actionCode == kNoInput))
		txtInputProcess(lastKey);
	return true;
}

} // End of namespace Vemra
