// Action evaluation (orientations, cell tests, condition modes, moves, action groups), the
// object lifecycle on cells with its scripts, the update pass and the game screens.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/action_table_writer.h"
#include "fixtures/vm_assembler.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// An engine with an empty grid and a few object types; type t's scripts add 1 to the byte at
// 0x9000 + t (creation) or 0x9100 + t (removal) of main memory.
struct World {
	World(uint16 w = 20, uint16 h = 10, uint32 types = 4) : engine(&host.system(), vemraGameDescription()) {
		VemraEngine &e = engine;
		e.gridWidth = w;
		e.gridHeight = h;
		e.grid.resize(w, h);
		for (ObjState &c : e.grid.data)
			c = ObjState(kEmptyType, 0, 15);
		e.cellWidth = e.cellHeight = 16;
		e.objectTypes.resize(types);
		for (uint32 t = 0; t < types; t++) {
			const uint32 create = 0x1000 + t * 0x40, remove = create + 0x20;
			Assembler(create).op(LDB_EDI, 0x9000 + t).op(INC).op(STB_EDI, 0x9000 + t).op(MOV_EAX, 1).op(EXIT).load(e.vm);
			Assembler(remove).op(LDB_EDI, 0x9100 + t).op(INC).op(STB_EDI, 0x9100 + t).op(MOV_EAX, 1).op(EXIT).load(e.vm);
			e.objectTypes[t].script1 = (int32)create;
			e.objectTypes[t].script2 = (int32)remove;
			e.objectTypes[t].actType = 1;
			e.objectTypes[t].priority = (uint8)(t + 1);
			e.objectTypes[t].storageSize = 2;
		}
	}
	uint8 created(uint32 t) { return engine.vm.memory().getU8(0x9000 + t); }
	uint8 removed(uint32 t) { return engine.vm.memory().getU8(0x9100 + t); }
	ObjState &cell(int x, int y) { return engine.grid.at((uint16)x, (uint16)y); }
	Object *place(uint8 type, int x, int y, uint8 direction) {
		ActEntry e;
		e.typeId = type;
		e.direction = direction;
		engine.createActiveObject(e, Common::Point(x, y));
		for (uint32 i = 0; i < engine.objects.size(); i++)
			if (engine.objects[i].isActionObject() && engine.objects[i].cell == Common::Point(x, y))
				return &engine.objects[i];
		return nullptr;
	}
	Testing::TestHost host;
	VemraEngine engine;
};

ActEntry entry(int8 x, int8 y, uint8 direction, uint8 type = 0, uint8 flags = 0) {
	ActEntry e;
	e.x = x;
	e.y = y;
	e.direction = direction;
	e.typeId = type;
	e.flags = flags;
	return e;
}

TEST(VemraEvaluation, OrientationsTurnAndMirrorOffsetsAndDirections) {
	World w;
	// The entry (1, -2) facing up and right (bits 0 and 1).
	const struct {
		uint32 o;
		int8 x, y;
		uint8 direction;
	} cases[] = {
		{ 0, 1, -2, 0x3 }, { 1, 2, 1, 0x6 }, { 10, 2, 1, 0x6 }, { 2, -1, 2, 0xC }, { 12, -1, 2, 0xC },
		{ 3, -2, -1, 0x9 }, { 16, -2, -1, 0x9 }, { 4, -1, -2, 0x9 }, { 5, 2, -1, 0x3 }, { 6, 1, 2, 0x6 },
		{ 7, -2, 1, 0xC }, { 9, 1, -2, 0x3 }, { 8, 1, -2, 0x3 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.o);
		ActEntry e = entry(1, -2, 0x3);
		w.engine.preprocessData(c.o, e);
		EXPECT_EQ(c.x, e.x);
		EXPECT_EQ(c.y, e.y);
		EXPECT_EQ(c.direction, e.direction);
	}
	// Negation is 8-bit: -128 stays -128.
	ActEntry e = entry(-128, 0, 1);
	w.engine.preprocessData(2, e);
	EXPECT_EQ(-128, e.x);
}

TEST(VemraEvaluation, RandomDirectionChoiceDrawsOnlyForSeveralBits) {
	World w;
	for (uint8 m = 0; m < 16; m++) {
		SCOPED_TRACE(m);
		w.engine.rndState = 1;
		ActEntry e = entry(0, 0, 0xE);
		w.engine.preprocessDataB1(m, e);
		const int bits = (m & 1) + ((m >> 1) & 1) + ((m >> 2) & 1) + ((m >> 3) & 1);
		if (bits < 2) {
			EXPECT_EQ(1u, w.engine.rndState); // no number drawn
			EXPECT_EQ(0xE, e.direction);
			continue;
		}
		EXPECT_NE(1u, w.engine.rndState);
		// With the state 1 the first draw gives rndRange16(n) = 0: the lowest set bit.
		EXPECT_EQ(m & -m, e.direction);
	}
	// The generator itself.
	w.engine.rndState = 1;
	EXPECT_EQ(1u, w.engine.rnd());
	EXPECT_EQ(1103515245u + 12345u, w.engine.rndState);
	EXPECT_EQ(25u, w.engine.rndRange16(100));
	EXPECT_EQ(0u, w.engine.rndRange16(0));
	w.engine.rndSeed(0);
	EXPECT_EQ(12345u, w.engine.rndState);
}

// A one-group condition table, the group's type and entries given.
Actions conditionTable(uint8 type, const Common::Array<EntrySpec> &entries) {
	Actions a;
	const Common::Array<byte> b = ActionTableWriter(0x02, 0).group(type, entries, true).bytes();
	a.parse(b.data(), b.size());
	return a;
}

TEST(VemraEvaluation, ConditionModesAndCellTests) {
	enum { kMust = 2 };
	// The acting object stands at (5, 5) facing up; type 1 stands at (6, 5) facing right.
	struct Case {
		const char *name;
		uint8 groupType;
		Common::Array<EntrySpec> entries;
		int32 result;
	};
	const Case cases[] = {
		{ "type and direction match", 0, { { 1, kMust, 2, 1, 0 } }, 1 },
		{ "direction does not match", 0, { { 1, kMust, 1, 1, 0 } }, 1 },            // plain group: satisfied anyway
		{ "mode 4 fails on the expected result", 0, { { 1, kMust | 4, 2, 1, 0 } }, 0 },
		{ "mode 4 when the cell must not match", 0, { { 1, 4, 2, 1, 0 } }, 1 },
		{ "expected failure in mode 4 fails when the cell is empty", 0, { { 1, 4, 15, -1, 0 } }, 0 },
		{ "mode 8 ends the conditions", 0, { { 1, kMust | 8, 2, 1, 0 } }, 1 },
		{ "collecting group with nothing collected", 4, { { 1, kMust | 12, 1, 1, 0 } }, 0 },
		{ "collecting group with a position", 4, { { 1, kMust | 12, 2, 1, 0 }, { 3, kMust | 12, 2, 0, 1 } }, 1 },
		{ "empty cells face everywhere", 0, { { kEmptyType, kMust | 4, 15, 0, -1 } }, 0 },
		{ "wrapping to the left edge", 0, { { 1, kMust | 4, 2, -19, 0 } }, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		World w;
		w.cell(6, 5) = ObjState(1, 0, 2);
		Object *o = w.place(2, 5, 5, 1);
		ASSERT_TRUE(o);
		w.engine.curObject = o;
		w.engine.actOrientation = 0;
		EXPECT_EQ(c.result, w.engine.doActions(conditionTable(c.groupType, c.entries), false));
	}
	{
		// Turned a quarter clockwise, the entry (0, -1) facing up tests (+1, 0) facing right.
		World w;
		w.cell(6, 5) = ObjState(1, 0, 2);
		Object *o = w.place(2, 5, 5, 2);
		w.engine.curObject = o;
		w.engine.actOrientation = 1;
		EXPECT_EQ(0, w.engine.doActions(conditionTable(0, { { 1, kMust | 4, 1, 0, -1 } }), false));
		w.engine.actOrientation = 0;
		EXPECT_EQ(1, w.engine.doActions(conditionTable(0, { { 1, kMust | 4, 1, 0, -1 } }), false));
	}
	{
		// On a 20 x 10 grid the offset (1, -1) from (19, 0) is the cell (0, 9).
		World w;
		w.cell(0, 9) = ObjState(3, 0, 4);
		Object *o = w.place(2, 19, 0, 1);
		w.engine.curObject = o;
		EXPECT_EQ(0, w.engine.doActions(conditionTable(0, { { 3, kMust | 4, 4, 1, -1 } }), false));
	}
	{
		// A group entry: type 1 is a member of group 0; its member directions turn the test.
		World w;
		w.engine.objectGroups.resize(1);
		w.engine.objectGroups[0].memberBits = Common::Array<byte>{ 0x02 };
		w.cell(6, 5) = ObjState(1, 0, 2);
		Object *o = w.place(2, 5, 5, 1);
		w.engine.curObject = o;
		EXPECT_EQ(0, w.engine.doActions(conditionTable(0, { { 0, kMust | 1 | 4, 2, 1, 0 } }), false));
		EXPECT_EQ(1, w.engine.doActions(conditionTable(0, { { 0, kMust | 1 | 4, 1, 1, 0 } }), false));
		// Member direction "right" (0x20 >> 4), then turned by the entry's direction up + 8: a
		// cell facing right passes.
		w.engine.objectGroups[0].memberDirections = Common::Array<byte>{ 0, 0x20 };
		EXPECT_EQ(0, w.engine.doActions(conditionTable(0, { { 0, kMust | 1 | 4, 1, 1, 0 } }), false));
	}
}

TEST(VemraEvaluation, MovesTurnsAndTheirRandomNumbers) {
	{
		World w;
		Object *mover = w.place(0, 5, 5, 1);
		Object *victim = w.place(1, 6, 5, 1);
		ASSERT_TRUE(mover && victim);
		mover->underCell = ObjState(3, 0, 8); // what the mover covers comes back
		w.engine.curObject = mover;
		w.engine.rndState = 1;
		Actions a;
		const Common::Array<byte> b = ActionTableWriter(0x04, 0, 4, 1, 0).bytes();
		a.parse(b.data(), b.size());
		EXPECT_EQ(1, w.engine.doActions(a, false));
		EXPECT_EQ(Common::Point(6, 5), mover->cell);
		EXPECT_EQ(3, w.cell(5, 5).typeId);
		EXPECT_EQ(8, w.cell(5, 5).direction);
		EXPECT_EQ(0, w.cell(6, 5).typeId);
		EXPECT_EQ(4, w.cell(6, 5).direction);
		EXPECT_EQ(4, mover->direction);
		EXPECT_EQ(0, victim->flags);
		EXPECT_EQ(1, w.removed(1));
		EXPECT_EQ(kEmptyType, mover->underCell.typeId);
		EXPECT_EQ(1, w.engine.curObjChanged);
		// A single direction draws only the discarded number.
		EXPECT_EQ(1103515245u + 12345u, w.engine.rndState);
	}
	{
		// Direction 5 (up or down) draws twice and picks one of the two.
		World w;
		Object *mover = w.place(0, 5, 5, 1);
		w.engine.curObject = mover;
		w.engine.rndState = 1;
		Actions a;
		const Common::Array<byte> b = ActionTableWriter(0x04, 0, 5, 0, 0).bytes();
		a.parse(b.data(), b.size());
		w.engine.doActions(a, false);
		uint32 state = 1;
		for (int i = 0; i < 2; i++)
			state = state * 1103515245u + 12345u;
		EXPECT_EQ(state, w.engine.rndState);
		EXPECT_EQ(1, mover->direction); // the first draw from state 1 picks bit 0
		EXPECT_EQ(Common::Point(5, 5), mover->cell);
	}
}

// An action table of one group of the given type creating type 1 at the entries.
Actions actionTable(uint8 type, const Common::Array<EntrySpec> &entries, uint8 altCount = 0) {
	Actions a;
	const Common::Array<byte> b = ActionTableWriter(0x10, altCount).group(type, entries, true).bytes();
	a.parse(b.data(), b.size());
	return a;
}

TEST(VemraEvaluation, ActionGroupsCreateOnCells) {
	const Common::Array<EntrySpec> four = { { 1, 0, 1, 1, 0 }, { 1, 0, 1, 2, 0 }, { 1, 0, 1, 3, 0 }, { 1, 0, 1, 4, 0 } };
	// Type 1 over four entries creates a leading run of 0..3 of them, never all four.
	for (uint32 seed = 0; seed < 40; seed++) {
		World w;
		w.engine.rndState = seed * 7919u;
		EXPECT_EQ(1, w.engine.doActions(actionTable(1, four), true));
		int run = 0;
		while (run < 4 && w.cell(1 + run, 0).typeId == 1)
			run++;
		EXPECT_LT(run, 4) << seed;
		for (int k = run; k < 4; k++)
			EXPECT_EQ(kEmptyType, w.cell(1 + k, 0).typeId) << seed;
	}
	// Type 2 creates exactly one; type 3 draws for every entry.
	for (uint32 seed = 0; seed < 20; seed++) {
		World w;
		w.engine.rndState = seed * 104729u;
		w.engine.doActions(actionTable(2, four), true);
		int n = 0;
		for (int k = 0; k < 4; k++)
			n += w.cell(1 + k, 0).typeId == 1;
		EXPECT_EQ(1, n) << seed;
	}
	// In relative mode an entry on the object's own cell counts: the result is 1 + 1.
	World w;
	Object *o = w.place(2, 5, 5, 1);
	w.engine.curObject = o;
	EXPECT_EQ(2, w.engine.doActions(actionTable(0, { { 1, 0, 1, 0, 0 }, { 1, 0, 1, 1, 0 } }, 1), false));
	EXPECT_EQ(1, w.cell(5, 5).typeId);
	EXPECT_EQ(1, w.cell(6, 5).typeId);
	EXPECT_EQ(1, w.removed(2));
	// A table without flags applies and changes nothing.
	Actions none;
	EXPECT_EQ(1, w.engine.doActions(none, true));
}

TEST(VemraEvaluation, CollectedPositionsChooseTheAction) {
	// The condition collects the empty cells among (1, 0) and (-1, 0); the action creates type 3
	// at the one chosen. Only (-1, 0) is empty.
	World w;
	w.cell(6, 5) = ObjState(1, 0, 15);
	Object *o = w.place(2, 5, 5, 1);
	w.engine.curObject = o;
	Actions a;
	const Common::Array<byte> b = ActionTableWriter(0x12, 0)
	                                  .group(4, { { kEmptyType, 2 | 12, 15, 1, 0 }, { kEmptyType, 2 | 12, 15, -1, 0 } }, true)
	                                  .group(4, { { 3, 0, 1, 1, 0 }, { 3, 0, 1, -1, 0 } }, true)
	                                  .bytes();
	a.parse(b.data(), b.size());
	EXPECT_EQ(1, w.engine.doActions(a, false));
	EXPECT_EQ(3, w.cell(4, 5).typeId);
	EXPECT_EQ(1, w.cell(6, 5).typeId);
}

TEST(VemraLifecycle, CreatingAndRemovingTypesOnCells) {
	World w;
	Object *old = w.place(1, 3, 3, 2);
	ASSERT_TRUE(old);
	EXPECT_EQ(1, w.created(1));
	EXPECT_EQ(2u, old->storage.size());
	EXPECT_EQ(kEmptyType, old->underCell.typeId);
	// A new object on an occupied cell removes the old one (its removal script runs), then
	// covers what the old one covered.
	old->underCell = ObjState(0, 0, 8);
	Object *fresh = w.place(2, 3, 3, 4);
	ASSERT_TRUE(fresh);
	EXPECT_EQ(old, fresh); // the freed record is reused
	EXPECT_EQ(1, w.removed(1));
	EXPECT_EQ(1, w.created(2));
	EXPECT_EQ(0, fresh->underCell.typeId);
	EXPECT_EQ(8, fresh->underCell.direction);
	EXPECT_EQ(2, w.cell(3, 3).typeId);
	EXPECT_EQ(4, w.cell(3, 3).direction);
	EXPECT_EQ(3, fresh->priority);

	// Type 254 removes the object and one free-standing graphic, leaving the entry's flags.
	Object *picture = w.engine.getFreeObject();
	picture->flags |= kObjDrawn;
	picture->cell = Common::Point(3, 3);
	ActEntry empty = entry(0, 0, 6, kEmptyType, 4);
	w.engine.createActiveObject(empty, Common::Point(3, 3));
	EXPECT_EQ(0, fresh->flags);
	EXPECT_EQ(0, picture->flags);
	EXPECT_EQ(1, w.removed(2));
	EXPECT_EQ(kEmptyType, w.cell(3, 3).typeId);
	EXPECT_EQ(4, w.cell(3, 3).flags);
	EXPECT_EQ(6, w.cell(3, 3).direction);

	// Removing from an empty cell runs nothing; a type without objects still runs its script.
	w.engine.removeObjectAtCoords(Common::Point(9, 9), true);
	w.engine.objectTypes[3].actType = 0;
	w.place(3, 8, 8, 1);
	EXPECT_EQ(3, w.cell(8, 8).typeId);
	w.engine.removeObjectAtCoords(Common::Point(8, 8), false);
	EXPECT_EQ(1, w.removed(3));
	// No object was found: the cell keeps its state.
	EXPECT_EQ(3, w.cell(8, 8).typeId);
}

TEST(VemraLifecycle, ObjectsCreatedBehindTheActingOneWaitAPass) {
	World w;
	Object *objs[7];
	for (int i = 0; i < 7; i++)
		objs[i] = w.place(1, i, 0, 1);
	for (Object *o : objs)
		o->underCell.flags = 0;
	w.engine.curObject = objs[3];
	Object *behind = w.place(2, 10, 1, 1);
	ASSERT_TRUE(behind);
	EXPECT_EQ(7, behind->index);
	EXPECT_EQ(1, behind->underCell.flags & 1);
	objs[1]->flags = 0;
	Object *before = w.place(2, 11, 1, 1);
	EXPECT_EQ(1, before->index);
	EXPECT_EQ(0, before->underCell.flags & 1);
}

TEST(VemraLifecycle, FramesAndPixelPositions) {
	World w;
	VemraEngine &e = w.engine;
	// A sprite of one sequence of six frames, images of 16 x 16.
	e.sprites.resize(1);
	e.sequences.push_back(Common::ScopedPtr<FrameList>(new FrameList()));
	FrameList &frames = *e.sequences.back();
	frames.resize(6);
	e.images.push_back(Common::ScopedPtr<Image>(new Image()));
	e.images.back()->surface.w = e.images.back()->surface.h = 16;
	for (ImagePos &f : frames)
		f.image = e.images.back().get();
	e.sprites[0].sequences.push_back(&frames);
	Object *g = e.getFreeObject();
	g->flags |= kObjDrawn;
	g->spriteId = 0;
	g->seqId = 0;
	g->frame = 0;
	g->frameCount = 6;
	g->imagePos = &frames[0];
	for (int i = 1; i <= 5; i++) {
		EXPECT_FALSE(e.updateGfxFrames(*g, false, true));
		EXPECT_EQ(i, g->frame);
		EXPECT_EQ(&frames[i], g->imagePos);
	}
	EXPECT_FALSE(e.updateGfxFrames(*g, false, true));
	EXPECT_EQ(0, g->frame);
	// One-shot: the end is reported and the object freed.
	g->flags |= kObjAnimating;
	for (int i = 1; i <= 5; i++)
		EXPECT_FALSE(e.updateGfxFrames(*g, false, true));
	EXPECT_TRUE(e.updateGfxFrames(*g, false, true));
	EXPECT_EQ(0, g->flags);

	// A graphic of a moving owner slides from its cell towards the owner's: 4 frames over
	// 32-pixel cells place it 8, 16, 24 and 32 pixels on.
	e.cellWidth = 32;
	Object *owner = w.place(1, 3, 2, 1);
	owner->flags |= kObjAnimating;
	Object *slide = e.getFreeObject();
	slide->flags |= kObjDrawn;
	slide->ownerIndex = owner->index;
	slide->cell = Common::Point(2, 2);
	slide->frameCount = 4;
	slide->imagePos = &frames[0];
	for (int k = 0; k < 4; k++) {
		slide->frame = (int16)k;
		e.updateGfxObjectPosition(*slide);
		EXPECT_EQ(64 + 8 * (k + 1), slide->pixelPos.x);
		EXPECT_EQ(32, slide->pixelPos.y);
	}
	// Mirrored: the hotspot counts from the other side.
	frames[0].x = 3;
	slide->frame = 3;
	slide->flags |= kObjMirrorX;
	e.updateGfxObjectPosition(*slide);
	EXPECT_EQ(64 + 32 + 3 + 32 - 16, slide->pixelPos.x);
}

TEST(VemraScreens, ParkingRenumbersAndSwitchingRestores) {
	World w;
	VemraEngine &e = w.engine;
	e.gameScreens.resize(2);
	e.fieldSize = Common::Point(64, 48);
	// Record 0: a free-standing picture; 1: a one-shot picture of the action object 2; 3: its
	// lasting graphic; 4 and 5: its subtitle glyphs; 6: a freed record.
	Object *pics[7];
	for (Object *&p : pics)
		p = e.getFreeObject();
	pics[0]->flags = 0x81;
	pics[1]->flags = 0x85;
	pics[1]->ownerIndex = 2;
	pics[2]->flags = 0x03;
	pics[2]->baseGfx = 3;
	pics[2]->linkedGfx = 1;
	pics[3]->flags = 0x81;
	pics[3]->ownerIndex = 2;
	pics[4]->flags = 0xE1;
	pics[4]->ownerIndex = 2;
	pics[5]->flags = 0xE1;
	pics[5]->ownerIndex = 2;
	pics[6]->flags = 0;
	e.grid.at(1, 1) = ObjState(2, 0, 4);
	e.storeToGameScreen(1);
	EXPECT_TRUE(e.objects.empty());
	const Common::Array<Object> &parked = e.gameScreens[1].objects;
	ASSERT_EQ(5u, parked.size());
	EXPECT_EQ(0x81, parked[0].flags);
	EXPECT_EQ(0x03, parked[1].flags);
	EXPECT_EQ(2, parked[1].baseGfx);
	EXPECT_EQ(2, parked[1].linkedGfx);
	EXPECT_EQ(1, parked[2].ownerIndex);
	EXPECT_EQ(0xE1, parked[3].flags);
	EXPECT_EQ(1, parked[4].ownerIndex);
	for (uint32 i = 0; i < parked.size(); i++)
		EXPECT_EQ((int16)i, parked[i].index);
	EXPECT_EQ(2, e.gameScreens[1].grid.at(1, 1).typeId);

	// An action object showing only a one-shot picture keeps no link to it.
	e.objects.free();
	Object *a = e.getFreeObject();
	a->flags = 0x03;
	Object *once = e.getFreeObject();
	once->flags = 0x85;
	once->ownerIndex = a->index;
	a->linkedGfx = once->index;
	e.storeToGameScreen(0);
	ASSERT_EQ(1u, e.gameScreens[0].objects.size());
	EXPECT_EQ(-1, e.gameScreens[0].objects[0].linkedGfx);

	// Switching with the keep flag while record 0 is in use fails before anything changes.
	e.currentScreen = 0;
	Object *busy = e.getFreeObject();
	busy->flags = 0x81;
	EXPECT_FALSE(e.switchToGameScreen(1, true));
	EXPECT_EQ(0, e.currentScreen);
	EXPECT_EQ(5u, e.gameScreens[1].objects.size());
	EXPECT_EQ(0x81, e.objects[0].flags);
	// Without the keep flag the live screen is parked first; the objects come back with their
	// indexes and links.
	e.objects.free();
	e.currentScreen = -1;
	ASSERT_FALSE(e.switchToGameScreen(1, false)); // no palette: the switch is done, the palette fails
	EXPECT_EQ(1, e.currentScreen);
	ASSERT_EQ(5u, e.objects.size());
	EXPECT_EQ(2, e.objects[1].baseGfx);
	EXPECT_EQ(1, e.objects[2].ownerIndex);
	EXPECT_TRUE(e.gameScreens[1].objects.empty());
	EXPECT_EQ(2, e.grid.at(1, 1).typeId);
	EXPECT_FALSE(e.switchToGameScreen(5, false));
	// A screen that was never built brings empty cells of the module's grid size.
	e.gameScreens.resize(3);
	e.switchToGameScreen(2, false);
	EXPECT_EQ(Common::Point(20, 10), e.grid.sizes());
	EXPECT_EQ(kEmptyType, e.grid.at(19, 9).typeId);
	EXPECT_EQ(15, e.grid.at(19, 9).direction);
}

} // End of anonymous namespace

// 254 names the empty cell. A group's member 254 makes nothing, in a module of more types than
// that as in one of fewer: an object of type 254 would stand on a cell that reads empty, and the
// next thing put there would leave it acting on (its removal script never run).
TEST(VemraLifecycle, AGroupsMember254IsNoTypeInAModuleOfAnyNumberOfTypes) {
	for (uint32 types : { 4u, 255u, 256u }) {
		SCOPED_TRACE(types);
		World w(20, 10, types);
		w.engine.objectGroups.resize(1);
		w.engine.objectGroups[0].memberList = { kEmptyType };
		auto actionObjectsAt = [&](Common::Point cell) {
			int n = 0;
			for (uint32 i = 0; i < w.engine.objects.size(); i++)
				n += w.engine.objects[i].isActionObject() && w.engine.objects[i].cell == cell;
			return n;
		};
		// On an empty cell, and on one where type 1 stands.
		w.engine.createActiveObject(entry(0, 0, 1, 0, 1), Common::Point(3, 3));
		EXPECT_EQ(kEmptyType, w.cell(3, 3).typeId);
		EXPECT_EQ(0, actionObjectsAt(Common::Point(3, 3)));
		ASSERT_TRUE(w.place(1, 5, 5, 1));
		w.engine.createActiveObject(entry(0, 0, 1, 0, 1), Common::Point(5, 5));
		EXPECT_EQ(1, w.cell(5, 5).typeId);
		EXPECT_EQ(1, actionObjectsAt(Common::Point(5, 5)));
		if (types > kEmptyType) {
			EXPECT_EQ(0, w.created(kEmptyType));
		}
		// What is put there next stands alone.
		w.place(2, 3, 3, 1);
		EXPECT_EQ(1, actionObjectsAt(Common::Point(3, 3)));
		EXPECT_EQ(2, w.cell(3, 3).typeId);
	}
}
