// The system calls the byte code reaches through CALL FUNC: one handler per call number, each
// taking its arguments from the calling context's stack and leaving its result in eax.

#include "vemra/vemra.h"

#include <stdio.h>

#include "common/textconsole.h"

namespace Vemra {

namespace {

// Sizes the handler table and is also the dispatcher's upper bound. Raising it without adding
// handlers compiles, but leaves null member pointers at the end of the table that the bound check
// would let through.
const uint32 kCallCount = 62;
const uint32 kStringMax = 256;

} // End of anonymous namespace

// The position in this table is the call number in the byte code, so entries may not be reordered
// or dropped; a number with no work of its own holds its place with sysNothing. Counting from 0,
// sysCopyString is 46, sysGetSwitch 47 and sysScrollParameters 61.
const VemraEngine::SystemCall VemraEngine::kSystemCalls[kCallCount] = {
	&VemraEngine::sysPause, &VemraEngine::sysHasNoGfx, &VemraEngine::sysBaseGfxSprite, &VemraEngine::sysPointerOver,
	&VemraEngine::sysPressedOver, &VemraEngine::sysInputButtons, &VemraEngine::sysInputKeys,
	&VemraEngine::sysInputDirection, &VemraEngine::sysPriorityIs, &VemraEngine::sysRunScriptTable,
	&VemraEngine::sysCoversEmpty, &VemraEngine::sysCoversType, &VemraEngine::sysCoversGroupMember,
	&VemraEngine::sysKeyIn, &VemraEngine::sysLoadModule, &VemraEngine::sysShowScreen, &VemraEngine::sysPlayMidi,
	&VemraEngine::sysPlaySound, &VemraEngine::sysPlayMovie, &VemraEngine::sysCreateGfx,
	&VemraEngine::sysCreateFixedGfx, &VemraEngine::sysTextEntry, &VemraEngine::sysTextEntryAt,
	&VemraEngine::sysSubtitles, &VemraEngine::sysSubtitlesAt, &VemraEngine::sysSetPriority,
	&VemraEngine::sysRemoveSubtitles, &VemraEngine::sysRemoveStatic, &VemraEngine::sysRenewStatic,
	&VemraEngine::sysRenewStaticFromGroup, &VemraEngine::sysRemoveGfx, &VemraEngine::sysCursorSprite,
	&VemraEngine::sysArrowCursor, &VemraEngine::sysPriorityFromRow, &VemraEngine::sysStorePriority,
	&VemraEngine::sysPathToTypeFixed, &VemraEngine::sysPathToType, &VemraEngine::sysPathToGroup,
	&VemraEngine::sysPathDirIs, &VemraEngine::sysPathDir2Is, &VemraEngine::sysPathDirOriented,
	&VemraEngine::sysPathDir2Oriented, &VemraEngine::sysPathAct, &VemraEngine::sysPathCreateType,
	&VemraEngine::sysPathCreateGroup, &VemraEngine::sysFlagsOrDirection, &VemraEngine::sysCopyString,
	&VemraEngine::sysGetSwitch, &VemraEngine::sysSetSwitch, &VemraEngine::sysSaveFiles, &VemraEngine::sysTypeFilter,
	&VemraEngine::sysNoTypeFilter, &VemraEngine::sysNothing, &VemraEngine::sysSetKeySlot, &VemraEngine::sysRandom,
	&VemraEngine::sysPlayVideo, &VemraEngine::sysCreateProcess, &VemraEngine::sysCodeWord, &VemraEngine::sysNothing,
	&VemraEngine::sysNothing, &VemraEngine::sysScrollTrack, &VemraEngine::sysScrollParameters
};

// Plain entry point for the VM, which knows the engine as a void pointer. The cast checks nothing,
// so the pointer handed over must be the VemraEngine itself.
void VemraEngine::callbackVMCallDispatcher(void *engine, VM::Context *context, uint32 call) {
	static_cast<VemraEngine *>(engine)->vmCallDispatcher(*context, call);
}

void VemraEngine::vmCallDispatcher(VM::Context &c, uint32 call) {
	// Data of version 18 and below numbers its calls without sysGetSwitch, so numbers past 46 move
	// up by one: 46 stays sysCopyString, 47 becomes 48, sysSetSwitch. This comes before the bound
	// check, so for such data 61 becomes 62 and is refused.
	if (engineVersion <= 18 && call > 46)
		call++;
	if (call >= kCallCount) {
		// How many arguments an unknown call takes is not known here, so none are popped; the
		// script gets 0.
		warnOnce(kFaultCall, "Call Dispatcher %d", (int)call);
		c.eax.setVal(0);
		return;
	}
	const SystemCall handler = kSystemCalls[call];
	(this->*handler)(c);
}

// Returns null for an index outside the module's tables, with one warning, so callers test the
// result before using it.
const Actions *VemraEngine::scriptTable(uint32 index) {
	if (index < scriptActions.size())
		return &scriptActions[index];
	warnOnce(kFaultScriptTable, "Script action table %u of %u", index, scriptActions.size());
	return nullptr;
}

// Same contract as scriptTable. A list that exists may still be empty, which callers wanting its
// first point check separately.
const Common::Array<SubtitlePoint> *VemraEngine::subtitleList(uint32 index) {
	if (index < subtitlePoints.size())
		return &subtitlePoints[index];
	warnOnce(kFaultSubtitleList, "Subtitle point list %u of %u", index, subtitlePoints.size());
	return nullptr;
}

// Pixel position of the current cell's origin: with cells 20 wide and 16 high, cell (3, 2) gives
// (60, 32). The cell size is made signed before the product so that a negative cell coordinate
// stays negative.
Common::Point VemraEngine::pixelCell() const {
	return Common::Point((int16)(curCell.x * (int32)cellWidth), (int16)(curCell.y * (int32)cellHeight));
}

// Calls that test the acting object answer 0 when a script runs without one.

void VemraEngine::sysPause(VM::Context &c) {
	pauseRequested = 1;
	c.eax.setVal(1);
}

// A linkedGfx of -1 means that no picture is linked. An answer of 0 can therefore mean either a
// linked picture or no acting object.
void VemraEngine::sysHasNoGfx(VM::Context &c) {
	c.eax.setVal(curObject && curObject->linkedGfx == -1 ? 1 : 0);
}

void VemraEngine::sysBaseGfxSprite(VM::Context &c) {
	// The argument is popped before the object is tested, here and in the handlers below: an early
	// exit that left it on the stack would shift what the script pops next.
	const uint32 v = c.pop32();
	const Object *g = curObject ? objectAt(curObject->baseGfx) : nullptr;
	c.eax.setVal(g && (uint32)g->spriteId == v ? 1 : 0);
}

// Wants bit 0x10 set and bit 0x80 clear: inputFlags 0x10 or 0x30 answers 1, 0x90 answers 0.
void VemraEngine::sysPointerOver(VM::Context &c) {
	c.eax.setVal(curObject && (curObject->inputFlags & 0x90) == 0x10 ? 1 : 0);
}

// The same test as sysPointerOver with bit 0x20 in place of 0x10; bit 0x80 again rules the answer
// out.
void VemraEngine::sysPressedOver(VM::Context &c) {
	c.eax.setVal(curObject && (curObject->inputFlags & 0xA0) == 0x20 ? 1 : 0);
}

// Compares bits 0x80, 0x20 and 0x10 for an exact match, so an argument with a bit outside 0xB0 set
// cannot match. sysInputKeys does the same with the other bits, 0x4F.
void VemraEngine::sysInputButtons(VM::Context &c) {
	const uint32 v = c.pop32();
	c.eax.setVal(curObject && v == (uint32)(curObject->inputFlags & 0xB0) ? 1 : 0);
}

void VemraEngine::sysInputKeys(VM::Context &c) {
	const uint32 v = c.pop32();
	c.eax.setVal(curObject && v == (uint32)(curObject->inputFlags & 0x4F) ? 1 : 0);
}

void VemraEngine::sysInputDirection(VM::Context &c) {
	const uint32 v = c.pop32();
	const uint8 t = curObject ? curObject->inputFlags : 0;
	// Bit 0x40 must be set in the object's input, bit 8 must agree on both sides, and the low
	// three bits are compared as directions. With no object t is 0, so the first test fails. For v
	// 0x0A and t 0x4A, bit 8 agrees and direction 2 is tested against 2.
	const bool ok = (t & 0x40) && !((t ^ v) & 8) && testOrientedDirection((uint8)(v & 7), (uint8)(t & 7));
	c.eax.setVal(ok ? 1 : 0);
}

void VemraEngine::sysPriorityIs(VM::Context &c) {
	const uint32 v = c.pop32();
	c.eax.setVal(curObject && v == curObject->priority ? 1 : 0);
}

void VemraEngine::sysRunScriptTable(VM::Context &c) {
	const Actions *table = scriptTable(c.pop32());
	c.eax.setVal(table ? (uint32)savedDoActions(*table) : 0);
}

void VemraEngine::sysCoversEmpty(VM::Context &c) {
	c.eax.setVal(curObject && curObject->underCell.typeId == kEmptyType ? 1 : 0);
}

void VemraEngine::sysCoversType(VM::Context &c) {
	const uint32 v = c.pop32();
	c.eax.setVal(curObject && v == curObject->underCell.typeId ? 1 : 0);
}

void VemraEngine::sysCoversGroupMember(VM::Context &c) {
	const uint32 v = c.pop32();
	if (!curObject || v >= objectGroups.size()) {
		c.eax.setVal(0);
		return;
	}
	const uint8 t = curObject->underCell.typeId;
	const Common::Array<byte> &bits = objectGroups[v].memberBits;
	// One bit per type, eight types to a byte. The answer is the masked bit, not 1: type 19 looks
	// at byte 2, bit 3, and a member answers 8. A type past the end of the bits is no member.
	c.eax.setVal((t >> 3) < bits.size() ? (uint32)(bits[t >> 3] & (1 << (t & 7))) : 0);
}

// Tells whether the last key is one of the characters in the string, case included; an empty
// string answers 0. The cast to uint8 lets characters above 127 match lastKey, as plain char may
// be signed.
void VemraEngine::sysKeyIn(VM::Context &c) {
	const Common::String s = c.getString(c.popReg(), kStringMax);
	bool found = false;
	for (uint i = 0; i < s.size() && !found; i++)
		found = (uint8)s[i] == lastKey;
	c.eax.setVal(found ? 1 : 0);
}

// True means refused, and the caller must then leave without doing the work. Callers pop their
// arguments first, so a refusal leaves the stack balanced.
bool VemraEngine::refusedWhileBuilding(const char *what) {
	// The creation scripts of a screen's placements run inside the module loader, which a
	// load cannot enter again (it would build the screen again, and again).
	if (!runningScreenInit)
		return false;
	warning("%s asked for by a creation script while a game screen is built: refused", what);
	return true;
}

void VemraEngine::sysLoadModule(VM::Context &c) {
	const uint32 v = c.pop32();
	if (refusedWhileBuilding("A module load")) {
		c.eax.setVal(0);
		return;
	}
	// A failed load stops play but still asks for a reload and answers 1, so the script cannot
	// tell failure from eax.
	if (!loadModule(v))
		playStopped = true;
	setNeedReload();
	c.eax.setVal(1);
}

void VemraEngine::sysShowScreen(VM::Context &c) {
	const uint32 v = c.pop32();
	if (refusedWhileBuilding("A game screen switch"))
		return;
	// A switch that is refused changes nothing under the step: the script goes on and the step
	// is not repeated, which would take the same input into the same script again, and again.
	if (!canSwitchToGameScreen((int32)v, false))
		return;
	switchToGameScreen((int32)v, false);
	setNeedReload();
}

// An answer of 1 does not prove that a track plays: playMidiTrack also returns true while a screen
// is being built and while music is off.
void VemraEngine::sysPlayMidi(VM::Context &c) {
	c.eax.setVal(playMidiTrack(c.pop32()) ? 1 : 0);
}

// The switch and the screen building silence the effect without the script noticing; the answer is
// 1 in every case.
void VemraEngine::sysPlaySound(VM::Context &c) {
	const uint32 v = c.pop32();
	if (!runningScreenInit && soundEnabled)
		playSound(v);
	c.eax.setVal(1);
}

void VemraEngine::sysPlayMovie(VM::Context &c) {
	c.eax.setVal(playMovie(c.pop32()) ? 1 : 0);
}

// Places the picture at the current cell. The flag is raised before the object is created;
// sysCreateFixedGfx leaves it alone.
void VemraEngine::sysCreateGfx(VM::Context &c) {
	const uint32 v = c.pop32();
	gfxSetByScript = 1;
	createGfxObject((int32)v, pixelCell(), false);
	c.eax.setVal(1);
}

// One number names both a point list and a script table: the pictures are placed first, then the
// table's actions run and give the answer. A missing list does not stop the table from running.
void VemraEngine::sysCreateFixedGfx(VM::Context &c) {
	const uint32 v = c.pop32();
	if (const Common::Array<SubtitlePoint> *points = subtitleList(v))
		for (uint32 i = 0; i < points->size() && !vm.budgetSpent(); i++)
			createGfxObject((*points)[i].sprite, (*points)[i].pos, true);
	const Actions *table = scriptTable(v);
	c.eax.setVal(table ? (uint32)savedDoActions(*table) : 0);
}

void VemraEngine::sysTextEntry(VM::Context &c) {
	const VM::ValAddr a = c.popReg();
	const uint32 font = c.pop32();
	const Common::Point pen = pixelCell();
	c.eax.setVal(txtInputBegin(c, a.getMemType(), a.getOffset(), font, pen.x, pen.y) ? 1 : 0);
}

// Like sysTextEntry, but font and position come from the first point of a list, whose sprite field
// serves as the font number. Further points are ignored.
void VemraEngine::sysTextEntryAt(VM::Context &c) {
	const VM::ValAddr a = c.popReg();
	const Common::Array<SubtitlePoint> *points = subtitleList(c.pop32());
	if (!points || points->empty()) {
		c.eax.setVal(0);
		return;
	}
	const SubtitlePoint &p = (*points)[0];
	c.eax.setVal(txtInputBegin(c, a.getMemType(), a.getOffset(), p.sprite, p.pos.x, p.pos.y) ? 1 : 0);
}

void VemraEngine::sysSubtitles(VM::Context &c) {
	const VM::ValAddr a = c.popReg();
	const uint32 font = c.pop32();
	const Common::Point pen = pixelCell();
	addSubtitles(c, a.getMemType(), a.getOffset(), (int32)font, pen.x, pen.y);
	c.eax.setVal(1);
}

// Takes font and place from the list's first point, as sysTextEntryAt does, but answers 1 even
// when there is no point and nothing is added.
void VemraEngine::sysSubtitlesAt(VM::Context &c) {
	const VM::ValAddr a = c.popReg();
	const Common::Array<SubtitlePoint> *points = subtitleList(c.pop32());
	if (points && !points->empty()) {
		const SubtitlePoint &p = (*points)[0];
		addSubtitles(c, a.getMemType(), a.getOffset(), p.sprite, p.pos.x, p.pos.y);
	}
	c.eax.setVal(1);
}

void VemraEngine::sysSetPriority(VM::Context &c) {
	// Cut to a byte before the comparison, so 256 counts as 0.
	const uint8 v = (uint8)c.pop32();
	if (curObject && v != curObject->priority) {
		curObject->priority = v;
		// The pictures carry a priority of their own and must follow the object's. Either link may
		// name nothing, hence the null tests; the area to redraw is taken from the linked picture.
		if (Object *b = objectAt(curObject->baseGfx))
			b->priority = v;
		if (Object *l = objectAt(curObject->linkedGfx)) {
			l->priority = v;
			addDirtRectOnObject(*l);
		}
	}
	c.eax.setVal(1);
}

void VemraEngine::sysRemoveSubtitles(VM::Context &c) {
	if (curObject)
		removeSubtitles(*curObject);
	c.eax.setVal(1);
}

void VemraEngine::sysRemoveStatic(VM::Context &c) {
	removeStaticGfxCurObj();
	c.eax.setVal(1);
}

void VemraEngine::sysRenewStatic(VM::Context &c) {
	runRenewStaticGfxCurObj((uint8)c.pop32(), false);
	c.eax.setVal(1);
}

void VemraEngine::sysRenewStaticFromGroup(VM::Context &c) {
	runRenewStaticGfxCurObj((uint8)c.pop32(), true);
	c.eax.setVal(1);
}

void VemraEngine::sysRemoveGfx(VM::Context &) {
	if (!curObject)
		return;
	// The picture is looked up before the links are cleared, since the lookup needs linkedGfx.
	// Both links are cleared before the removal, so the object no longer names a record that is
	// going away.
	Object *g = objectAt(curObject->linkedGfx);
	if (!g)
		return;
	curObject->baseGfx = curObject->linkedGfx = -1;
	removeObjectMarkDirty(*g);
}

void VemraEngine::sysCursorSprite(VM::Context &c) {
	setCursor((int32)c.pop32(), true);
	c.eax.setVal(1);
}

void VemraEngine::sysArrowCursor(VM::Context &c) {
	setCursor(0, false);
	c.eax.setVal(1);
}

void VemraEngine::sysPriorityFromRow(VM::Context &c) {
	if (curObject)
		curObject->priority = (uint8)(gridHeight - (uint32)curObject->cell.y);
	c.eax.setVal(1);
}

// Without an acting object the target byte keeps its old value, though the answer is still 1.
void VemraEngine::sysStorePriority(VM::Context &c) {
	const VM::ValAddr a = c.popReg();
	if (curObject)
		c.setMem8(a, curObject->priority);
	c.eax.setVal(1);
}

void VemraEngine::sysPathToTypeFixed(VM::Context &c) {
	static const uint8 kArgs[9][3] = { { 14, 255, 255 }, { 14, 254, 255 }, { 14, 254, 254 },
	                                   { 130, 255, 255 }, { 130, 254, 255 }, { 130, 254, 254 },
	                                   { 131, 255, 255 }, { 131, 254, 255 }, { 131, 254, 254 } };
	const uint32 v = c.pop32();
	// Selectors 3 to 11 pick rows 0 to 8: 7 picks row 4, { 130, 254, 255 }. Others answer 0
	// without a search.
	c.eax.setVal(v >= 3 && v <= 11 ? pathFindToType(kArgs[v - 3][0], kArgs[v - 3][1], kArgs[v - 3][2]) : 0);
}

// Turns a selector and the script's byte into the three search arguments shared by the type and
// group searches. Selectors 1 and 2 use event 0; 3 to 11 run through three events with three modes
// each. For v 8 and w 20, (8 - 3) / 3 is 1, giving 130, and (8 - 3) % 3 is 2, giving w: { 130, 20,
// 20 }. On false args is not filled, and callers must not read it.
bool VemraEngine::pathSelector(uint32 v, uint8 w, uint8 args[3]) {
	if (v < 1 || v > 11)
		return false;
	args[1] = w;
	if (v <= 2) {
		args[0] = 0;
		args[2] = v == 1 ? 255 : 254;
		return true;
	}
	static const uint8 kEvents[3] = { 14, 130, 131 };
	args[0] = kEvents[(v - 3) / 3];
	const uint32 mode = (v - 3) % 3;
	args[2] = mode == 0 ? 255 : mode == 1 ? 254 : w;
	return true;
}

void VemraEngine::sysPathToType(VM::Context &c) {
	const uint32 v = c.pop32();
	const uint8 w = (uint8)c.pop32();
	uint8 args[3];
	c.eax.setVal(pathSelector(v, w, args) ? pathFindToType(args[0], args[1], args[2]) : 0);
}

void VemraEngine::sysPathToGroup(VM::Context &c) {
	const uint32 v = c.pop32();
	const uint8 w = (uint8)c.pop32();
	uint8 args[3];
	c.eax.setVal(pathSelector(v, w, args) ? pathFindToGroup(args[0], args[1], args[2]) : 0);
}

void VemraEngine::sysPathDirIs(VM::Context &c) {
	const int32 v = (int32)c.pop32();
	// The direction counts only while pathDirReady is set; otherwise the answer is 0 whatever
	// pathDir holds. The other direction tests keep the same rule.
	c.eax.setVal(pathDirReady && (int32)pathDir == v ? 1 : 0);
}

void VemraEngine::sysPathDir2Is(VM::Context &c) {
	const int32 v = (int32)c.pop32();
	c.eax.setVal(pathDirReady && (int32)pathDir2 == v ? 1 : 0);
}

void VemraEngine::sysPathDirOriented(VM::Context &c) {
	const uint32 v = c.pop32();
	c.eax.setVal(pathDirReady && testOrientedDirection((uint8)v, (uint8)pathDir) ? 1 : 0);
}

void VemraEngine::sysPathDir2Oriented(VM::Context &c) {
	const uint32 v = c.pop32();
	c.eax.setVal(pathDirReady && testOrientedDirection((uint8)v, (uint8)pathDir2) ? 1 : 0);
}

// Acts on the path found earlier, and does nothing but answer 1 when none is ready. 0 drops the
// path and sets the last click to 255, 1 creates the empty type at the target, and 2 runs a
// current-object action towards it.
void VemraEngine::sysPathAct(VM::Context &c) {
	const uint32 v = c.pop32();
	if (pathDirReady) {
		ActEntry e;
		e.direction = curDirection;
		if (v == 0) {
			pathDirReady = 0;
			systemProc.lastClickEvent = systemProc.lastClickType = 255;
		} else if (v == 1) {
			e.typeId = kEmptyType;
			createActiveObject(e, pathTarget);
		} else if (v == 2) {
			// The entry holds an offset, not a cell: from (5, 4) to (7, 3) it is (2, -1). It must
			// fit a signed byte.
			e.x = (int8)(pathTarget.x - pathStart.x);
			e.y = (int8)(pathTarget.y - pathStart.y);
			processActionCurObject(e);
		}
	}
	c.eax.setVal(1);
}

void VemraEngine::sysPathCreateType(VM::Context &c) {
	const uint32 v = c.pop32();
	if (pathDirReady) {
		ActEntry e;
		e.typeId = (uint8)v;
		e.direction = curDirection;
		createActiveObject(e, pathTarget);
	}
	c.eax.setVal(1);
}

void VemraEngine::sysPathCreateGroup(VM::Context &c) {
	const uint32 v = c.pop32();
	if (pathDirReady) {
		ActEntry e;
		e.typeId = (uint8)v;
		// This flag is the sole difference from sysPathCreateType; the number travels in the same
		// typeId field.
		e.flags = 1;
		e.direction = curDirection;
		createActiveObject(e, pathTarget);
	}
	c.eax.setVal(1);
}

void VemraEngine::sysFlagsOrDirection(VM::Context &c) {
	const uint32 v = c.pop32();
	// The direction sits above the low four flag bits: flags 0x03 with direction 2 make 0x23, so
	// an argument of 0x20 answers 1. Flag bits from 0x10 up share those places.
	c.eax.setVal(curObject && ((curObject->flags | (curObject->direction << 4)) & v) ? 1 : 0);
}

// The source address is popped first, then the destination. The string is read whole before the
// first write, so overlapping areas do no harm, and the loop runs one past its length to write the
// ending 0: "AB" writes three bytes.
void VemraEngine::sysCopyString(VM::Context &c) {
	const VM::ValAddr a = c.popReg();
	const VM::ValAddr b = c.popReg();
	const Common::String s = c.getString(a, kStringMax);
	for (uint32 i = 0; i <= s.size(); i++)
		c.setMem8(b.getMemType(), b.getOffset() + i, i < s.size() ? (uint8)s[i] : 0);
}

// Switch n here is set by numbers 2n (off) and 2n + 1 (on) in sysSetSwitch: movies are 3 here, 6
// and 7 there. An unknown number leaves eax as it was.
void VemraEngine::sysGetSwitch(VM::Context &c) {
	switch (c.pop32()) {
	case 0:
		c.eax.setVal(inputEnabled ? 1 : 0);
		break;
	case 1:
		c.eax.setVal(soundEnabled ? 1 : 0);
		break;
	case 2:
		// Music is read from its target level, so it counts as off as soon as the fade out begins.
		c.eax.setVal(musicTarget ? 1 : 0);
		break;
	case 3:
		c.eax.setVal(moviesEnabled ? 1 : 0);
		break;
	case 4:
		c.eax.setVal(optionFlag ? 1 : 0);
		break;
	default:
		break;
	}
}

void VemraEngine::sysSetSwitch(VM::Context &c) {
	switch (c.pop32()) {
	case 0:
		inputEnabled = false;
		break;
	case 1:
		inputEnabled = true;
		break;
	case 2:
		soundEnabled = false;
		// New effects stop at once through soundEnabled, while those already playing fade as
		// changeVolume moves the level towards this target. Music is switched by its target alone.
		sfxTarget = 0;
		break;
	case 3:
		soundEnabled = true;
		sfxTarget = sfxOnLevel;
		break;
	case 4:
		musicTarget = 0;
		break;
	case 5:
		musicTarget = musicOnLevel;
		break;
	case 6:
		moviesEnabled = false;
		break;
	case 7:
		moviesEnabled = true;
		break;
	case 8:
		optionFlag = false;
		break;
	case 9:
		optionFlag = true;
		break;
	default:
		break;
	}
	c.eax.setVal(1);
}

void VemraEngine::sysSaveFiles(VM::Context &c) {
	const uint32 v = c.pop32();
	const uint32 slot = c.pop32();
	switch (v) {
	case 0:
		c.eax.setVal(deleteSaveFile(slot) ? 1 : 0);
		break;
	case 1:
		c.eax.setVal(writeSaveFile(slot) ? 1 : 0);
		break;
	case 2:
		// The refusal is tested first, so no load begins while a screen is being built. Deleting
		// and writing are not held back.
		c.eax.setVal(!refusedWhileBuilding("A saved game's load") && loadSaveFile(slot) ? 1 : 0);
		break;
	default:
		break;
	}
}

void VemraEngine::sysTypeFilter(VM::Context &c) {
	const uint32 v = c.pop32();
	// The filter covers every type a byte can name; a group's bits beyond its own are clear.
	if (v < objectGroups.size()) {
		const Common::Array<byte> &bits = objectGroups[v].memberBits;
		// Cleared first because a group may have fewer bytes than the filter; otherwise the
		// previous filter's bits would remain past its end. The copy is cut to the filter's size.
		memset(typeFilterBits, 0, sizeof(typeFilterBits));
		memcpy(typeFilterBits, bits.data(), MIN<uint32>(bits.size(), sizeof(typeFilterBits)));
		typeFilter = typeFilterBits;
	} else {
		// A group that does not exist leaves the present filter as it is.
		warnOnce(kFaultTypeFilterGroup, "Type filter from group %u of %u", v, objectGroups.size());
	}
	c.eax.setVal(1);
}

void VemraEngine::sysNoTypeFilter(VM::Context &c) {
	// The null pointer is what turns filtering off; the bits stay behind until the next filter
	// overwrites them.
	typeFilter = nullptr;
	c.eax.setVal(1);
}

void VemraEngine::sysNothing(VM::Context &c) {
	// The argument is still taken off the stack, or the script's later pops would be one value
	// out.
	c.pop32();
	c.eax.setVal(1);
}

void VemraEngine::sysSetKeySlot(VM::Context &c) {
	const uint32 v = c.pop32();
	// Both arguments are popped and the byte is read before the slot is checked, so a slot past 11
	// stores nothing but still returns the byte.
	const uint8 b = c.getMem8(c.popReg());
	if (v < 12)
		systemProc.keySlots[v] = b;
	else
		warnOnce(kFaultKeySlot, "Key slot %u of 12", v);
	c.eax.setVal(b);
}

void VemraEngine::sysRandom(VM::Context &c) {
	c.eax.setVal(rndRange16(c.pop32()) & 0xFFFF);
}

void VemraEngine::sysPlayVideo(VM::Context &c) {
	const Common::String s = c.getString(c.popReg(), kStringMax);
	char name[256] = { 0 };
	int x = 0, y = 0, w = 0, h = 0;
	// The name alone is enough, and numbers left out stay 0: "a.avi 10 20" plays at (10, 20) with
	// size (0, 0). The width of 255 leaves room for the ending 0 in name. A name cannot contain
	// spaces.
	if (sscanf(s.c_str(), "%255s %d %d %d %d", name, &x, &y, &w, &h) >= 1) {
		stopMedia();
		playVideo(name, Common::Point((int16)x, (int16)y), Common::Point((int16)w, (int16)h));
		// stopMedia silences the music but leaves currentMidiTrack set, which is how the track is
		// known and started again after the video. -1 means there is no track to bring back.
		if ((int32)currentMidiTrack != -1)
			playMidiTrack(currentMidiTrack);
	}
	c.eax.setVal(1);
}

void VemraEngine::sysCreateProcess(VM::Context &c) {
	const Common::String process = c.getString(c.popReg(), kStringMax);
	// No process is started: the request is logged once and the script is told that it worked.
	warnOnce(kFaultCreateProcess, "Create process: %s", process.c_str());
	c.eax.setVal(1);
}

void VemraEngine::sysCodeWord(VM::Context &c) {
	const Common::String s = c.getString(c.popReg(), kStringMax);
	const bool found = keyHistory.contains(s);
	if (found)
		keyHistory.clear();
	c.eax.setVal(found ? 1 : 0);
}

void VemraEngine::sysScrollTrack(VM::Context &c) {
	// Any value but 0 makes the view follow the current object, by index; 0 stores -1 for none.
	scrollTrackObject = c.pop32() ? (int16)curObjIndex : (int16)-1;
	c.eax.setVal(1);
}

void VemraEngine::sysScrollParameters(VM::Context &c) {
	const uint32 v = c.pop32();
	const Common::String s = c.getString(c.popReg(), kStringMax);
	// Numbers missing from the string become 0 rather than keeping the old settings. Selector 0
	// reads four margins, each cut to a byte, so 300 becomes 44; any other selector reads three
	// speed values and ignores a fourth.
	int n[4] = { 0, 0, 0, 0 };
	sscanf(s.c_str(), "%d %d %d %d", &n[0], &n[1], &n[2], &n[3]);
	if (v == 0) {
		scrollMarginLeft = (uint8)n[0];
		scrollMarginRight = (uint8)n[1];
		scrollMarginTop = (uint8)n[2];
		scrollMarginBottom = (uint8)n[3];
	} else {
		scrollSpeed = (int16)n[0];
		scrollSlowDistance = (int16)n[1];
		scrollSpeedStep = (int16)n[2];
	}
	c.eax.setVal(1);
}

} // End of namespace Vemra
