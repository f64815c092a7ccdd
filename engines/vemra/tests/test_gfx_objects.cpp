// Graphic objects: the sequence and mirroring chosen from the last move, the types under the
// acting object, nested action tables, the cursor sprite and the scrolling that follows an
// object.

#include <gtest/gtest.h>

#include "engines/util.h"
#include "graphics/cursorman.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/action_table_writer.h"
#include "fixtures/vm_assembler.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// An engine with sprite 0 of nine sequences of one 8 x 8 frame each, whose flags the test sets.
struct Sprites {
	Sprites() : engine(&host.system(), vemraGameDescription()) {
		VemraEngine &e = engine;
		e.cellWidth = e.cellHeight = 8;
		e.sprites.resize(2);
		image.surface.w = image.surface.h = 8;
		for (int s = 0; s < 9; s++) {
			e.sequences.push_back(Common::ScopedPtr<FrameList>(new FrameList(1)));
			(*e.sequences.back())[0].image = &image;
			e.sprites[0].sequences.push_back(e.sequences.back().get());
		}
		e.sprites[0].attributes[3] = 1;
		e.sprites[1].sequences.push_back(e.sequences[0].get());
		e.sprites[1].attributes[3] = 1;
	}
	Testing::TestHost host;
	VemraEngine engine;
	Image image;
};

TEST(VemraGfxObjects, SequenceAndMirroringFromTheMove) {
	enum { kUp = -1, kSame = 0, kDown = 1 };
	enum { kStand = 0x08, kMirrorLeft = 0x02, kMirrorVertical = 0x04 };
	const struct {
		uint8 direction;
		int vertical;
		bool sameColumn;
		uint8 spriteFlags;
		int32 seq;
		uint8 mirror; // object flags 0x08, 0x10
	} cases[] = {
		{ 1, kSame, true, 0, 1, 0 }, { 1, kSame, true, kStand, 0, 0 }, { 1, kUp, true, kStand, 1, 0 },
		{ 2, kSame, false, 0, 3, 0 }, { 2, kSame, true, kStand, 0, 0 }, { 2, kSame, false, kStand, 3, 0 },
		{ 2, kDown, false, 0, 2, 0 }, { 2, kUp, false, 0, 4, 0 }, { 2, kUp, false, kMirrorVertical, 2, 0x10 },
		{ 4, kSame, true, 0, 5, 0 }, { 4, kSame, true, kStand, 0, 0 }, { 4, kSame, true, kMirrorVertical, 1, 0x10 },
		{ 4, kDown, true, 0, 5, 0 }, { 4, kDown, true, kMirrorVertical, 1, 0x10 }, { 4, kUp, true, 0, 5, 0 },
		{ 8, kSame, false, 0, 7, 0 }, { 8, kSame, false, kMirrorLeft, 3, 0x08 }, { 8, kSame, true, kStand, 0, 0 },
		{ 8, kDown, false, 0, 8, 0 }, { 8, kDown, false, kMirrorLeft, 2, 0x08 }, { 8, kUp, false, 0, 6, 0 },
		{ 8, kUp, false, kMirrorVertical, 8, 0x10 }, { 8, kUp, false, kMirrorVertical | kMirrorLeft, 2, 0x18 },
		{ 8, kUp, false, kMirrorLeft, 4, 0x08 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << (int)c.direction << " " << c.vertical << " " << c.sameColumn << " " << (int)c.spriteFlags);
		Sprites s;
		VemraEngine &e = s.engine;
		e.sprites[0].attributes[1] = c.spriteFlags;
		e.prevCell = Common::Point(4, 4);
		e.curCell = Common::Point(c.sameColumn ? 4 : (c.direction == 8 ? 3 : 5), (int16)(4 + c.vertical));
		e.curDirection = c.direction;
		Object o;
		o.flags = 0x81 | 0x18;
		e.gfxObjectCalculateFlip(0, o, false);
		EXPECT_EQ(c.seq, o.seqId);
		EXPECT_EQ(c.mirror, o.flags & 0x18);
		EXPECT_EQ((*e.sprites[0].sequences[c.seq]).data(), o.imagePos);
		EXPECT_EQ(e.prevCell, o.cell);
	}
	// A sprite of one sequence mirrors a left-going or a downward object when its flags allow.
	const struct {
		uint8 direction, flags, mirror;
	} single[] = { { 8, 0x02, 0x08 }, { 8, 0, 0 }, { 4, 0x04, 0x10 }, { 2, 0x06, 0 } };
	for (const auto &c : single) {
		Sprites s;
		s.engine.sprites[1].attributes[1] = c.flags;
		s.engine.curDirection = c.direction;
		Object o;
		s.engine.gfxObjectCalculateFlip(1, o, true);
		EXPECT_EQ(0, o.seqId);
		EXPECT_EQ(c.mirror, o.flags & 0x18) << (int)c.direction;
		EXPECT_EQ(0x40, o.flags & 0x40); // a fixed object is placed by pixel
	}
}

TEST(VemraGfxObjects, GraphicsOfTheActingObject) {
	Sprites s;
	VemraEngine &e = s.engine;
	e.sprites[1].attributes[1] = 0x01; // one-shot
	Object *a = e.getFreeObject();
	a->flags = 0x03;
	a->cell = Common::Point(2, 2);
	a->priority = 4;
	e.curObject = a;
	e.curObjIndex = a->index;
	e.curDirection = 2;
	e.prevCell = e.curCell = a->cell;
	// A lasting graphic becomes both links.
	ASSERT_TRUE(e.createGfxObject(0, Common::Point(16, 16), false));
	const int16 lasting = a->linkedGfx;
	EXPECT_EQ(lasting, a->baseGfx);
	EXPECT_EQ(4, e.objectAt(lasting)->priority);
	EXPECT_EQ(0, a->flags & 0x04);
	// A one-shot graphic after a move: shown instead, the lasting one hidden but kept; the
	// actor animates its move.
	e.curCell = Common::Point(3, 2);
	ASSERT_TRUE(e.createGfxObject(1, Common::Point(24, 16), false));
	EXPECT_NE(lasting, a->linkedGfx);
	EXPECT_EQ(lasting, a->baseGfx);
	EXPECT_EQ(0x04, e.objectAt(a->linkedGfx)->flags & 0x04);
	EXPECT_EQ(0x81 & ~0x80, e.objectAt(lasting)->flags & 0x81);
	EXPECT_EQ(0x04, a->flags & 0x04);
	// Back to the lasting graphic when the one-shot ends.
	e.switchToBaseGfx(*a);
	EXPECT_EQ(lasting, a->linkedGfx);
	EXPECT_EQ(0x80, e.objectAt(lasting)->flags & 0x80);
	EXPECT_EQ(a->cell, e.objectAt(lasting)->cell);
}

TEST(VemraGfxObjects, ALoopThatMakesGraphicsIsStoppedAsSoonAsALoopOfPlainInstructions) {
	// A script that shows a text of 100 letters (system call 23), or a list of 100 fixed
	// graphics (system call 20), counts its rounds at 0x900 and jumps back: every round makes a
	// hundred graphics, so the loop is stopped after a few hundred rounds (a loop of plain
	// instructions runs tens of thousands), with the warning that names it.
	for (uint32 call : { 23u, 20u }) {
		SCOPED_TRACE(call == 23 ? "text" : "fixed graphics");
		Sprites s;
		VemraEngine &e = s.engine;
		Object *a = e.getFreeObject();
		a->flags = 0x03;
		e.curObject = a;
		e.curObjIndex = a->index;
		Common::Array<byte> text(101, 'a');
		text[100] = 0;
		e.vm.writeMemory(0x4000, text.data(), text.size());
		e.subtitlePoints.resize(1);
		for (int i = 0; i < 100; i++)
			e.subtitlePoints[0].push_back(SubtitlePoint());
		Assembler loop(0x2000);
		const uint32 top = loop.here();
		if (call == 23)
			loop.op(MOV_EAX, 0).op(PUSH).op(MOV_EAX, 0xC0004000).op(PUSH).op(CALL_FUNC, 23);
		else
			loop.op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 20);
		loop.op(LDD_EDI, 0x900).op(INC).op(STD_EDI, 0x900);
		loop.op(JMP, top - (loop.here() + 1)).op(EXIT);
		loop.load(e.vm);
		Testing::WarningLog log("The script at");
		EXPECT_EQ(0u, e.vm.doScript(0x2000, nullptr));
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("script at 0x2000 was stopped")) << log.messages[0].c_str();
		const uint32 rounds = e.vm.memory().getU32(0x900);
		EXPECT_GT(rounds, 0u);
		EXPECT_LE(rounds, 1000u);
	}
}

TEST(VemraGfxObjects, ATableThatRunsItselfIsStoppedAtTheDepthOfNesting) {
	// Table 0's condition script counts its runs at 0x900 and runs table 0 again (system call
	// 9): the runs nest 64 deep, then the step's scripts end with a warning that names the
	// script, and the next step runs it again from the top.
	Sprites s;
	VemraEngine &e = s.engine;
	e.scriptActions.resize(1);
	e.scriptActions[0].flags = kActConditionScript;
	e.scriptActions[0].conditionScript = 0x2000;
	Assembler script(0x2000);
	script.op(LDD_EDI, 0x900).op(INC).op(STD_EDI, 0x900).op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 9).op(EXIT);
	script.load(e.vm);
	for (int step = 1; step <= 2; step++) {
		SCOPED_TRACE(step);
		Testing::WarningLog log("The script at");
		e.vm.refillBudget();
		EXPECT_EQ(0u, e.vm.doScript(0x2000, nullptr));
		EXPECT_EQ(64u * step, e.vm.memory().getU32(0x900));
		EXPECT_TRUE(e.vm.budgetSpent());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("script at 0x2000 was stopped")) << log.messages[0].c_str();
	}
}

TEST(VemraGfxObjects, TypesUnderTheActingObjectAndNestedTables) {
	Sprites s;
	VemraEngine &e = s.engine;
	e.gridWidth = 6;
	e.gridHeight = 4;
	e.grid.resize(6, 4);
	for (ObjState &c : e.grid.data)
		c = ObjState(kEmptyType, 0, 15);
	e.objectTypes.resize(3);
	for (uint32 t = 0; t < 3; t++) {
		Assembler(0x100 * (t + 1)).op(LDB_EDI, 0x900 + t).op(INC).op(STB_EDI, 0x900 + t).op(EXIT).load(e.vm);
		Assembler(0x100 * (t + 1) + 0x80).op(LDB_EDI, 0x910 + t).op(INC).op(STB_EDI, 0x910 + t).op(EXIT).load(e.vm);
		e.objectTypes[t].script1 = (int32)(0x100 * (t + 1));
		e.objectTypes[t].script2 = (int32)(0x100 * (t + 1) + 0x80);
	}
	e.objectGroups.resize(1);
	e.objectGroups[0].memberList = Common::Array<byte>{ 2 };
	Object *a = e.getFreeObject();
	a->flags = 0x03;
	a->cell = Common::Point(1, 1);
	a->underCell = ObjState(1, 0, 4);
	Object *statue = e.getFreeObject();
	statue->flags = 0x81;
	statue->cell = Common::Point(1, 1);
	e.curObject = a;
	e.runRenewStaticGfxCurObj(0, true); // a random member of group 0: type 2
	EXPECT_EQ(0, statue->flags);
	EXPECT_EQ(1, e.vm.memory().getU8(0x911)); // type 1's removal script
	EXPECT_EQ(1, e.vm.memory().getU8(0x902)); // type 2's creation script
	EXPECT_EQ(2, a->underCell.typeId);
	EXPECT_EQ(1, a->underCell.direction);
	e.removeStaticGfxCurObj();
	EXPECT_EQ(kEmptyType, a->underCell.typeId);
	EXPECT_EQ(15, a->underCell.direction);
	e.removeStaticGfxCurObj(); // nothing under it: no script
	EXPECT_EQ(1, e.vm.memory().getU8(0x912));

	// A nested table runs in absolute mode and gives back the acting object's context.
	e.curCell = Common::Point(1, 1);
	e.prevCell = Common::Point(0, 1);
	e.curDirection = 8;
	e.actOrientation = 3;
	Actions table;
	const Common::Array<byte> b = ActionTableWriter(0x10, 1).group(0, { { 0, 0, 1, 4, 3 } }, true).bytes();
	table.parse(b.data(), b.size());
	EXPECT_EQ(1, e.savedDoActions(table));
	EXPECT_EQ(0, e.grid.at(4, 3).typeId);
	EXPECT_EQ(a, e.curObject);
	EXPECT_EQ(Common::Point(1, 1), e.curCell);
	EXPECT_EQ(Common::Point(0, 1), e.prevCell);
	EXPECT_EQ(8, e.curDirection);
	EXPECT_EQ(3, e.actOrientation);
}

TEST(VemraGfxObjects, TheCursorFollowsItsSprite) {
	Sprites s;
	VemraEngine &e = s.engine;
	s.image.loaded = true;
	s.image.pixels.resize(64, 3);
	s.image.attachPixels();
	(*e.sequences[0])[0].x = -2;
	(*e.sequences[0])[0].y = -3;
	e.setCursor(1, true);
	EXPECT_EQ(1, e.cursorSprite);
	EXPECT_TRUE(e.updateMouseCursor(Common::Point()));
	EXPECT_EQ(1, e.shownCursor);
	const Graphics::CursorManager::Cursor *top = CursorMan.getTopCursor();
	ASSERT_TRUE(top);
	EXPECT_EQ(2, top->hotspotX);
	EXPECT_EQ(3, top->hotspotY);
	EXPECT_EQ(8u, top->w);
	EXPECT_EQ(3, top->data[0]);
	EXPECT_TRUE(CursorMan.isCursorPaletteDisabled());
	// The main data's system cursor forces the arrow.
	e.systemCursor = 1;
	e.setCursor(1, true);
	EXPECT_EQ(-1, e.cursorSprite);
	e.updateMouseCursor(Common::Point());
	EXPECT_EQ(-1, e.shownCursor);
	ASSERT_TRUE(CursorMan.getTopCursor());
	EXPECT_EQ(11u, CursorMan.getTopCursor()->w); // the host's arrow
}

TEST(VemraGfxObjects, ScrollingKeepsTheFollowedObjectInItsMargins) {
	Sprites s;
	VemraEngine &e = s.engine;
	initGraphics(64, 32);
	e.screenWidth = 64;
	e.screenHeight = 32;
	e.screen.reset(new Graphics::Screen(64, 32));
	e.fieldSize = Common::Point(256, 32);
	e.gameScreens.resize(1);
	Object *a = e.getFreeObject();
	a->flags = 0x03;
	a->cell = Common::Point(12, 1); // pixel 96, past the right margin at 64 - 16 = 48
	e.scrollTrackObject = a->index;
	e.scrollMarginRight = 1;
	e.scrollSpeed = 16;
	e.scrollSlowDistance = 20;
	e.scrollSpeedStep = -4;
	const uint32 before = s.host.millis();
	EXPECT_TRUE(e.scrollAndDraw());
	// 48 pixels: steps of 16, 16, then 12 and 4 once within the slow distance.
	EXPECT_EQ(48, e.scrollX);
	EXPECT_EQ(0, e.scrollY);
	EXPECT_GE(s.host.millis() - before, 3u * 66);
	// Never past the field: an object at the far right stops the view at 256 - 64.
	a->cell = Common::Point(31, 1);
	e.scrollAndDraw();
	EXPECT_EQ(192, e.scrollX);
	a->cell = Common::Point(0, 1);
	e.scrollAndDraw();
	EXPECT_EQ(0, e.scrollX);
	// A scroll position from outside the field (a damaged state file) is brought back into it
	// before the view moves, so the move stays within the field.
	e.scrollX = -2000000000;
	e.scrollSpeed = 0;
	a->cell = Common::Point(4, 1);
	e.scrollAndDraw();
	EXPECT_EQ(0, e.scrollX);
	e.scrollX = 1000000;
	e.scrollAndDraw();
	EXPECT_LE(e.scrollX, 192);
	// A step that changed nothing still shows the host a frame.
	e.scrollTrackObject = -1;
	e.dirtyRects.clear();
	const uint32 frames = s.host.frameCount();
	EXPECT_TRUE(e.scrollAndDraw());
	EXPECT_EQ(frames + 1, s.host.frameCount());
}

} // End of anonymous namespace

TEST(VemraGfxObjects, FixedGraphicsStopAtTheObjectsAnIndexCanName) {
	// Fixed graphics stay until their screen goes, so a script that makes them every step piles
	// them up. Objects name each other by a 16-bit index: the pool takes 32,767 records, the
	// graphics asked for beyond them are not made, and that is told once, naming the run file.
	Sprites s;
	VemraEngine &e = s.engine;
	for (uint32 i = 0; i + 2 < 32767; i++) {
		Object &o = e.objects.emplace_back();
		o.index = (int16)i;
		o.flags = kObjInUse;
	}
	e.subtitlePoints.resize(1);
	for (int i = 0; i < 2; i++)
		e.subtitlePoints[0].push_back(SubtitlePoint());
	Assembler script(0x2000);
	script.op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 20).op(EXIT);
	script.load(e.vm);
	Testing::WarningLog log("The run file");
	for (int step = 0; step < 3; step++) {
		e.vm.refillBudget();
		e.vm.doScript(0x2000, nullptr);
	}
	ASSERT_EQ(32767u, e.objects.size());
	for (uint32 i = 32760; i < e.objects.size(); i++) {
		EXPECT_EQ((int16)i, e.objects[i].index);
		EXPECT_EQ(kObjInUse, e.objects[i].flags & kObjInUse);
	}
	EXPECT_EQ(0x80, e.objects[32765].flags & 0x80);
	EXPECT_EQ(0x80, e.objects[32766].flags & 0x80);
	EXPECT_EQ(nullptr, e.getFreeObject());
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("more than 32767 objects")) << log.messages[0].c_str();
	// A freed record is taken again.
	e.removeObject(e.objects[100]);
	Object *again = e.getFreeObject();
	ASSERT_NE(nullptr, again);
	EXPECT_EQ(100, again->index);
}
