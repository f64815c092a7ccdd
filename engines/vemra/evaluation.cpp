// Action evaluation: one action table against the grid around the acting object (relative) or
// at grid coordinates (absolute), in one of eight orientation variants.

#include "vemra/vemra.h"

#include "common/textconsole.h"

namespace Vemra {

namespace {

// The slots share this one pool, each as a range that starts where the one before it ends; a full
// pool takes no more cells.
const uint32 kCandidateCount = 512;
const int kSlotCount = 3;

// The direction bits 1, 2, 4, 8 are quarter turns in order, and the top bit wraps to the bottom: 8
// turned by one place is 16 | 1, cut to 1.
uint8 rotateBits(uint8 d, int places) {
	d &= 0x0F;
	return (uint8)(((d << places) | (d >> (4 - places))) & 0x0F);
}

uint8 swapBits(uint8 d, int a, int b) {
	const uint8 ba = (d >> a) & 1, bb = (d >> b) & 1;
	d &= (uint8)~((1 << a) | (1 << b));
	return (uint8)(d | (ba << b) | (bb << a));
}

int popCount4(uint8 m) {
	int n = 0;
	for (int i = 0; i < 4; i++)
		n += (m >> i) & 1;
	return n;
}

// One bit per type: type 19 is bit 3 of byte 2. A type past the end of the bitmap is no member.
bool memberOf(const Unknown1 &g, uint8 type) {
	const uint32 byteIndex = type >> 3;
	return byteIndex < g.memberBits.size() && (g.memberBits[byteIndex] & (1 << (type & 7)));
}

} // End of anonymous namespace

// Offset and direction must turn together, or an entry would look at one neighbour and test the
// sides of another. Variant 1 takes (0, -1) with direction 1 to (1, 0) with direction 2. Variants
// 1 to 3 are quarter turns and 4 to 7 mirrorings; 10, 12 and 16 are the same turns asked for by
// testCell as 8 plus a direction bit.
void VemraEngine::preprocessData(uint32 o, ActEntry &e) {
	const int8 x = e.x, y = e.y;
	const uint8 d = e.direction;
	switch (o) {
	case 1:
	case 10:
		e.x = (int8)-y;
		e.y = x;
		e.direction = rotateBits(d, 1);
		break;
	case 2:
	case 12:
		e.x = (int8)-x;
		e.y = (int8)-y;
		e.direction = rotateBits(d, 2);
		break;
	case 3:
	case 16:
		e.x = y;
		e.y = (int8)-x;
		e.direction = rotateBits(d, 3);
		break;
	case 4:
		e.x = (int8)-x;
		e.direction = swapBits(d, 1, 3);
		break;
	case 5:
		e.x = (int8)-y;
		e.y = (int8)-x;
		e.direction = swapBits(swapBits(d, 0, 1), 2, 3);
		break;
	case 6:
		e.y = (int8)-y;
		e.direction = swapBits(d, 0, 2);
		break;
	case 7:
		e.x = y;
		e.y = x;
		e.direction = swapBits(swapBits(d, 0, 3), 1, 2);
		break;
	default:
		break;
	}
}

// Picks one of the set bits of m, k counting down over them: for m = 10 and k = 1, bit 1 is passed
// and bit 3 gives direction 8. With fewer than two bits there is no choice, and no random number
// is drawn.
void VemraEngine::preprocessDataB1(uint8 m, ActEntry &e) {
	const int n = popCount4(m);
	if (n < 2)
		return;
	int k = (int)rndRange16((uint32)n);
	for (int bit = 0; bit < 4; bit++) {
		if (!(m & (1 << bit)))
			continue;
		if (k-- == 0) {
			e.direction = (uint8)(1 << bit);
			return;
		}
	}
}

Common::Point VemraEngine::entryCell(const ActEntry &e, bool absolute) const {
	// Grid coordinates: a negative one names no cell.
	if (absolute)
		return Common::Point(e.x, e.y);
	// The remainders below would divide by zero; cellAt turns this point into null.
	if (gridWidth == 0 || gridHeight == 0)
		return Common::Point(-1, -1);
	// A wrapping sum: offsets reach at most one grid size back.
	const int32 x = ((int32)e.x + curCell.x + (int32)gridWidth) % (int32)gridWidth;
	const int32 y = ((int32)e.y + curCell.y + (int32)gridHeight) % (int32)gridHeight;
	// The remainder keeps the sign of a sum that is still negative: in a grid 10 wide, offset -25
	// from column 0 gives -15, remainder -5, column 5.
	return Common::Point((int16)(x < 0 ? x + (int32)gridWidth : x), (int16)(y < 0 ? y + (int32)gridHeight : y));
}

ObjState *VemraEngine::cellAt(Common::Point p) {
	// Both the engine's grid size and the size of the array itself bound the cell, so callers need
	// only test for null.
	if (p.x < 0 || p.y < 0 || (uint32)p.x >= gridWidth || (uint32)p.y >= gridHeight || p.x >= grid.width ||
	    p.y >= grid.height)
		return nullptr;
	return &grid.at((uint16)p.x, (uint16)p.y);
}

// The entry is a copy, as its direction may be replaced below. A cell off the grid gives false,
// which doActions still takes as a match when the entry expects false.
bool VemraEngine::testCell(ActEntry e, bool absolute) {
	const ObjState *c = cellAt(entryCell(e, absolute));
	if (!c)
		return false;
	// Flag 1 makes typeId a group index instead of a type. In both forms the cell must also share
	// at least one direction bit with the entry.
	if (!(e.flags & 1))
		return c->typeId == e.typeId && (c->direction & e.direction) != 0;
	if (e.typeId >= objectGroups.size() || c->typeId == kEmptyType)
		return false;
	const Unknown1 &g = objectGroups[e.typeId];
	if (!memberOf(g, c->typeId))
		return false;
	// The member's own sides, the upper four bits of its byte, replace the entry's direction,
	// which now says how far to turn them. Sides 1 with direction 4 go through variant 12 and
	// become 4; direction 1 gives variant 9, which turns nothing.
	if (!g.memberDirections.empty()) {
		const uint8 d = e.direction;
		e.direction = c->typeId < g.memberDirections.size() ? g.memberDirections[c->typeId] >> 4 : 0;
		preprocessData(d + 8u, e);
	}
	return (c->direction & e.direction) != 0;
}

// Runs conditions, move, action script and actions in that order. 0 means the table was refused or
// a reload interrupted it; a table that ran gives at least 1.
int32 VemraEngine::doActions(const Actions &table, bool absolute) {
	Common::Point candidates[kCandidateCount];
	struct Slot {
		uint32 start, end;
	} slots[kSlotCount] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
	// Consecutive groups of type 4 take slots 0, 1, 2; a group of another type ends the run, and
	// the next run starts again at slot 0.
	int s = -1;
	// Slots beyond the third have no room: their groups collect nothing.
	int slotsUsed = 0;

	// An absolute table has no acting object, so whatever the caller had is overwritten here;
	// savedDoActions puts it back for nested tables. Orientation 0 leaves the entries unturned.
	if (absolute) {
		curObject = nullptr;
		curObjIndex = -1;
		curObjType = nullptr;
		prevCell = Common::Point(0, 0);
		curDirection = 1;
		actOrientation = 0;
		curStorage = nullptr;
		curStorageSize = 0;
	} else if (curObject) {
		prevCell = curObject->cell;
	}
	// Equal cells mean that nothing has moved yet. Relative offsets count from curCell, so it must
	// be set before the first test.
	curCell = prevCell;

	if ((table.flags & kActConditionScript) && table.conditionScript != -1) {
		if (!doScript((uint32)table.conditionScript) || needReload)
			return 0;
	}

	if (table.flags & kActConditions) {
		for (const ActTypeEntry &group : table.conditions) {
			bool decided = false;
			bool allSatisfied = false;
			if (group.type == 4) {
				s++;
				if (s < kSlotCount) {
					const uint32 startAt = s == 0 ? 0 : slots[s - 1].end;
					slots[s].start = slots[s].end = startAt;
					slotsUsed = s + 1;
				}
			} else {
				s = -1;
			}
			for (uint32 i = 0; i < group.entries.size() && !decided; i++) {
				ActEntry e = group.entries[i];
				preprocessData(actOrientation, e);
				const bool result = testCell(e, absolute);
				// Flag 2 holds the wanted result: without it the entry matches when the cell test
				// fails.
				const bool expected = (e.flags & 2) != 0;
				if (result != expected) {
					// A group of type 4 that reaches its end without a candidate refuses the whole
					// table. Other groups without a match just let the next group run.
					const bool last = i + 1 == group.entries.size();
					if (last && s >= 0 && (s >= kSlotCount || slots[s].start == slots[s].end))
						return 0;
					continue;
				}
				// On a match, 0 settles this group, 4 refuses the table, 8 accepts it without
				// looking at later groups, and 12 collects the cell and goes on.
				switch (e.flags & 12) {
				case 0:
					decided = true;
					break;
				case 4:
					return 0;
				case 8:
					decided = allSatisfied = true;
					break;
				default:
					if (s >= 0 && s < kSlotCount && slots[s].end < kCandidateCount)
						candidates[slots[s].end++] = Common::Point(e.x, e.y);
					break;
				}
			}
			if (allSatisfied)
				break;
		}
	}

	curObjChanged = 0;
	if (table.flags & kActMove) {
		ActEntry m = table.moveEntry;
		preprocessData(actOrientation, m);
		preprocessDataB1(m.direction, m);
		// The result is dropped, but the draw still advances the generator; without it the later
		// random choices would change.
		rnd();
		m.flags = table.moveEntry.flags;
		if (curObject)
			processActionCurObject(m);
		if (needReload)
			return 0;
	}

	gfxSetByScript = 0;
	if (table.flags & kActActionScript) {
		// A script that changes only the priority leaves the picture as it was, yet the drawing
		// order differs, so the area must be marked for redraw.
		const uint8 p = curObject ? curObject->priority : 0;
		if (table.actionScript != -1)
			doScript((uint32)table.actionScript);
		if (needReload)
			return 0;
		if (!gfxSetByScript && !curObjChanged && curObject && curObject->priority != p && curObject->linkedGfx != -1 &&
		    (uint32)curObject->linkedGfx < objects.size())
			addDirtRectOnObject(objects[curObject->linkedGfx]);
	}
	// Done once after both move and script, so that the picture follows the final cell and
	// direction.
	if (!gfxSetByScript && curObjChanged && curObject)
		updateLinkedGfxObject(*curObject);

	int32 sum = 0;
	if (table.flags & kActActions) {
		int q = -1;
		for (const ActTypeEntry &group : table.actions) {
			const Common::Array<ActEntry> &entries = group.entries;
			auto process = [&](const ActEntry &e) {
				sum += processData(e, absolute);
				return !needReload;
			};
			if (group.type == 0) {
				// Type 0 runs one whole alternative list. A pick of 3 or more has no list and does
				// nothing.
				const uint32 k = rndRange16(table.altCount);
				if (k < 3)
					for (const ActEntry &e : table.alternatives[k])
						if (!process(e))
							return 0;
			} else if (group.type == 1) {
				// Type 1 runs a random number of entries from the start of the list, type 2 a
				// single random one, and type 3 tosses for each entry separately.
				const uint32 n = (uint16)rndRange16(entries.size());
				for (uint32 i = 0; i < n && i < entries.size(); i++)
					if (!process(entries[i]))
						return 0;
			} else if (group.type == 2) {
				const uint32 i = rndRange16(entries.size());
				if (i < entries.size() && !process(entries[i]))
					return 0;
			} else if (group.type == 3) {
				for (const ActEntry &e : entries)
					if (rndRange16(2) != 0 && !process(e))
						return 0;
			} else {
				// The remaining groups pair with the candidate slots in order, the first with slot
				// 0. The random number is drawn before the slot is checked, so an empty slot uses
				// up a draw as well.
				q++;
				const uint32 r = rnd() >> 16;
				if (q >= slotsUsed || q >= kSlotCount || slots[q].start == slots[q].end)
					continue;
				// Scales the 16-bit r to the slot: for a slot from 4 to 9 and r = 32768, 5 * 32768
				// >> 16 is 2, so candidate 6. As r stays below 65536, the end is not reached.
				const uint32 chosen = slots[q].start + (((slots[q].end - slots[q].start) * r) >> 16);
				const Common::Point c = candidates[chosen];
				for (const ActEntry &e : entries) {
					if (e.x == c.x && e.y == c.y) {
						if (!process(e))
							return 0;
						break;
					}
				}
			}
		}
	}
	return sum + 1;
}

// Gives 1 only for a relative entry aimed at the acting object's own cell; doActions adds these
// up.
int32 VemraEngine::processData(const ActEntry &entry, bool absolute) {
	ActEntry e = entry;
	preprocessData(actOrientation, e);
	const Common::Point cell = entryCell(e, absolute);
	createActiveObject(e, cell);
	if (absolute)
		return 0;
	return !needReload && e.x == 0 && e.y == 0 ? 1 : 0;
}

void VemraEngine::processActionCurObject(const ActEntry &m) {
	if (!curObject)
		return;
	if (m.x != 0 || m.y != 0) {
		const Common::Point to = entryCell(m, false);
		ObjState *from = cellAt(prevCell);
		if (!cellAt(to))
			return;
		curCell = to;
		// The cell left behind gets back what the object had been standing on.
		if (from)
			*from = ObjState(curObject->underCell.typeId, 0, curObject->underCell.direction);
		// Removal can run into a reload or clear curObject, hence the test before the object is
		// written to again.
		removeObjectAtCoords(curCell, false);
		if (!curObject || needReload)
			return;
		curObject->cell = curCell;
		ObjState *c = cellAt(curCell);
		// The new cell's content is saved before the object overwrites it. The flags stay with the
		// object, since bit 2 there tells removeSubtitles that it has a text.
		curObject->underCell = ObjState(c->typeId, curObject->underCell.flags, c->direction);
		*c = ObjState(curObject->typeId, 0, curObject->direction);
		curObjChanged = 1;
	}
	if (m.direction != curDirection) {
		curDirection = m.direction;
		curObject->direction = m.direction;
		// testCell reads directions from the grid, not from the object, so both copies must change
		// together.
		if (ObjState *c = cellAt(curCell)) {
			c->flags = 0;
			c->direction = curDirection;
		}
		curObjChanged = 1;
	}
}

bool VemraEngine::doScript(uint32 address) {
	return vm.doScript(address, curStorage, curStorage ? curStorageSize : 0) != 0;
}

} // End of namespace Vemra
