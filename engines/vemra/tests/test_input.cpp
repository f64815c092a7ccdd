// Input: host key codes and code pages, the translation of host events, the per-step
// distribution to the objects, focus cycling, the VM's input block and the direction test.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "vemra/vemra.h"

using namespace Vemra;

namespace {

// Letters arrive as lower-case host codes and lose 32, so 97 becomes 65. An upper-case 65 is no
// host key and gives 0, as do the other codes without a virtual key.
TEST(VemraInput, HostKeysBecomeVirtualKeys) {
	const KeyCodes k;
	const struct {
		uint16 host;
		uint8 win;
	} cases[] = {
		{ 8, 8 }, { 13, 13 }, { 27, 27 }, { 32, 32 }, { 39, 222 }, { 44, 188 }, { 47, 191 }, { 48, 48 },
		{ 57, 57 }, { 59, 186 }, { 61, 187 }, { 91, 219 }, { 93, 221 }, { 96, 192 }, { 176, 192 },
		{ 97, 65 }, { 122, 90 }, { 127, 46 }, { 256, 96 }, { 265, 105 }, { 266, 110 }, { 267, 111 },
		{ 268, 106 }, { 269, 109 }, { 270, 107 }, { 271, 13 }, { 272, 12 }, { 273, 38 }, { 274, 40 },
		{ 275, 39 }, { 276, 37 }, { 277, 45 }, { 278, 36 }, { 281, 34 }, { 282, 112 }, { 296, 126 },
		{ 297, 127 }, { 299, 129 }, { 300, 144 }, { 301, 20 }, { 302, 145 }, { 303, 161 }, { 308, 164 },
		{ 311, 91 }, { 312, 92 }, { 314, 93 }, { 316, 44 }, { 323, 95 }, { 326, 175 }, { 327, 174 },
		{ 341, 170 }, { 347, 171 }, { 348, 176 }, { 350, 178 }, { 353, 179 }, { 354, 173 },
		{ 0, 0 }, { 65, 0 }, { 313, 0 }, { 356, 0 }, { 357, 0 }, { 1000, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.win, k.getWinCode(c.host)) << c.host;
}

TEST(VemraInput, CodePagesMapCharactersToTheirBytes) {
	KeyCodes k;
	// No code page is set yet, so even a plain letter has no byte and yields 0.
	EXPECT_EQ(0, k.getCPCode('a'));
	k.setCP1252();
	EXPECT_EQ('a', k.getCPCode('a'));
	EXPECT_EQ(' ', k.getCPCode(' '));
	EXPECT_EQ(0, k.getCPCode(31));
	EXPECT_EQ(0x80, k.getCPCode(0x20AC)); // the euro sign
	EXPECT_EQ(0xE9, k.getCPCode(0xE9));
	EXPECT_EQ(0, k.getCPCode(0x0416));
	// Choosing another page replaces the whole mapping: the euro sign moves from 0x80 to 0x88, and
	// 0xE9, found a moment ago, now yields 0.
	k.setCP1251();
	EXPECT_EQ(0xC6, k.getCPCode(0x0416)); // Cyrillic capital zhe
	EXPECT_EQ(0x88, k.getCPCode(0x20AC));
	EXPECT_EQ(0, k.getCPCode(0xE9));
	// A later position wins over an earlier one with the same code point.
	const uint16 table[3] = { 0x100, 0x101, 0x100 };
	// The last argument is the byte of the table's first entry, so position i stands for byte 0xA0
	// + i. Code point 0x100 sits at positions 0 and 2 and ends as 0xA2.
	k.setCPTable(table, 3, 0xA0);
	EXPECT_EQ(0xA2, k.getCPCode(0x100));
	EXPECT_EQ(0xA1, k.getCPCode(0x101));
	// The lookup table is indexed by code point and reaches just past the highest one given,
	// 0x101.
	EXPECT_EQ(0x102u, k.cpTable.size());
}

Common::Event keyDown(Common::KeyCode code, uint16 ascii, uint8 flags = 0) {
	Common::Event e(Common::EVENT_KEYDOWN);
	e.kbd = Common::KeyState(code, ascii, flags);
	return e;
}

Common::Event mouse(Common::EventType type, int x, int y) {
	Common::Event e(type);
	e.mouse = Common::Point(x, y);
	return e;
}

TEST(VemraInput, EventsBecomeTheStepsInputBytes) {
	KeyCodes codes;
	codes.setCP1252();
	SystemProc p(codes);
	// The slot index of the first eight keys is the direction itself: right arrow becomes virtual
	// key 39, found in slot 2, so dirKey is 2. The action keys follow from slot 8 on, and 0 fills
	// the unused last slot.
	const uint8 slots[12] = { 38, 33, 39, 34, 40, 35, 37, 36, 32, 13, 9, 0 };
	memcpy(p.keySlots, slots, 12);
	p.inputFlags = 3;
	// Each case expects kNoInput (14) in the fields its event leaves alone, so nothing may carry
	// over from the case before.
	auto reset = [&] { p.dirKey = p.actionCode = p.keyChar = kNoInput; };
	struct Case {
		const char *name;
		Common::Event event;
		uint8 dirKey, actionCode, keyChar;
	};
	// Shift adds 8 to the right arrow's direction, 2 becoming 10, but left stays 6. Releasing a
	// button acts like a key, left giving the codes of space and right those of return; pressing
	// one gives 129 and no character.
	const Case cases[] = {
		{ "a letter", keyDown(Common::KEYCODE_a, 'a'), 14, 14, 'a' },
		{ "the euro sign", keyDown(Common::KEYCODE_INVALID, 0x20AC), 14, 14, 0x80 },
		{ "a character the code page lacks", keyDown(Common::KEYCODE_INVALID, 0x0416), 14, 14, 14 },
		{ "return, whatever its character", keyDown(Common::KEYCODE_RETURN, 'x'), 14, 131, 13 },
		{ "space: action key 1", keyDown(Common::KEYCODE_SPACE, ' '), 14, 130, 32 },
		{ "tab: action key 3", keyDown(Common::KEYCODE_TAB, 9), 14, 143, 9 },
		{ "escape", keyDown(Common::KEYCODE_ESCAPE, 27), 14, 14, 27 },
		{ "right arrow", keyDown(Common::KEYCODE_RIGHT, 0), 2, 14, 14 },
		{ "shift with right arrow", keyDown(Common::KEYCODE_RIGHT, 0, Common::KBD_SHIFT), 10, 14, 14 },
		{ "shift with left arrow keeps its direction", keyDown(Common::KEYCODE_LEFT, 0, Common::KBD_SHIFT), 6, 14, 14 },
		{ "page up", keyDown(Common::KEYCODE_PAGEUP, 0), 1, 14, 14 },
		{ "a key in no slot", keyDown(Common::KEYCODE_F1, 0), 14, 14, 14 },
		{ "left button up", mouse(Common::EVENT_LBUTTONUP, 10, 20), 14, 130, 32 },
		{ "right button up", mouse(Common::EVENT_RBUTTONUP, 10, 20), 14, 131, 13 },
		{ "a button down", mouse(Common::EVENT_RBUTTONDOWN, 10, 20), 14, 129, 14 },
		{ "key up", Common::Event(Common::EVENT_KEYUP), 14, 14, 14 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		p.processMessage(c.event);
		EXPECT_EQ(c.dirKey, p.dirKey);
		EXPECT_EQ(c.actionCode, p.actionCode);
		EXPECT_EQ(c.keyChar, p.keyChar);
	}
	// The pointer: moves are followed, button events set the action position, keys take the
	// pointer's position as theirs.
	p.processMessage(mouse(Common::EVENT_MOUSEMOVE, 50, 60));
	EXPECT_EQ(Common::Point(50, 60), p.mousePos);
	p.processMessage(mouse(Common::EVENT_LBUTTONDOWN, 7, 8));
	EXPECT_EQ(Common::Point(7, 8), p.actionPos);
	p.processMessage(keyDown(Common::KEYCODE_UP, 0));
	// The result is the last move's position and not (7, 8), because a button event sets actionPos
	// without touching mousePos.
	EXPECT_EQ(Common::Point(50, 60), p.actionPos);
	// Left button down then up before the step: the up wins.
	reset();
	p.processMessage(mouse(Common::EVENT_LBUTTONDOWN, 1, 1));
	p.processMessage(mouse(Common::EVENT_LBUTTONUP, 1, 1));
	EXPECT_EQ(130, p.actionCode);
	EXPECT_EQ(32, p.keyChar);
	// Switched off: keys change nothing, the pointer stops.
	p.inputFlags = 0;
	reset();
	p.processMessage(keyDown(Common::KEYCODE_a, 'a'));
	p.processMessage(mouse(Common::EVENT_MOUSEMOVE, 1, 2));
	p.processMessage(mouse(Common::EVENT_LBUTTONUP, 1, 2));
	EXPECT_EQ(14, p.keyChar);
	EXPECT_EQ(14, p.actionCode);
	EXPECT_EQ(Common::Point(50, 60), p.mousePos);
}

// An engine with four action objects of input modes 1, 2, 2 and 3, each with a 10 x 10
// graphic at its cell of 16 x 16 pixels.
struct InputWorld {
	InputWorld() : engine(&host.system(), vemraGameDescription()) {
		VemraEngine &e = engine;
		e.gridWidth = 10;
		e.gridHeight = 5;
		e.grid.resize(10, 5);
		e.cellWidth = e.cellHeight = 16;
		image.surface.w = image.surface.h = 10;
		frame.image = &image;
		const uint8 modes[4] = { 1, 2, 2, 3 };
		e.objectTypes.resize(4);
		for (int i = 0; i < 4; i++) {
			e.objectTypes[i].actType = modes[i];
			// Objects are handed out in order from index 0, so actor i gets index 2 * i and its
			// graphic 2 * i + 1. The overlap set up below relies on this when it moves objects[5],
			// the graphic of actor 2.
			Object *a = e.getFreeObject();
			a->flags = 0x03;
			a->typeId = (uint8)i;
			a->cell = Common::Point((int16)(i * 2), 1);
			// Equal priorities leave the overlap of the two mode-2 graphics to be decided by
			// object order alone.
			a->priority = 5;
			Object *g = e.getFreeObject();
			g->flags = 0x81;
			g->imagePos = &frame;
			// Two cells of 16 pixels make 32, so each graphic starts at the top left corner of its
			// actor's cell: actor 1 in cell (2, 1) covers x 32 to 41 and y 16 to 25.
			g->pixelPos = Common::Point((int16)(i * 32), 16);
			g->ownerIndex = a->index;
			a->linkedGfx = a->baseGfx = g->index;
			actors[i] = a;
		}
		// The second mode-2 object lies over the first.
		engine.objects[5].pixelPos = Common::Point(32 + 5, 16);
		// Pixel (120, 70) falls into this cell and on no graphic, so a click there must report the
		// cell's own type, 9.
		engine.grid.at(7, 4) = ObjState(9, 0, 1);
	}
	// The host must stay declared before the engine: members are built in declaration order, and
	// the engine's constructor takes host.system().
	Testing::TestHost host;
	VemraEngine engine;
	Image image;
	ImagePos frame;
	Object *actors[4];
};

TEST(VemraInput, TheStepsInputReachesTheObjects) {
	struct Case {
		const char *name;
		Common::Point pointer;
		uint8 actionCode, dirKey;
		// Expected inputFlags per actor: 0x90 for a left click, 0xA0 for a right click, 0x10 for
		// resting, 0x20 for a press, and 0x40 plus dirKey for a direction, so 10 gives 0x4A.
		uint8 inputs[4];
		Common::Point pointerCell;
		uint8 pointerType;
	};
	// The mode-1 actor hears clicks anywhere and direction keys, but not resting or presses; mode
	// 2 needs the pointer on it except for keys; mode 3 hears no keys until it has focus. At (38,
	// 17) both mode-2 graphics are hit, and the reported cell is the owner's, (4, 1), not the (2,
	// 1) under the pixel.
	const Case cases[] = {
		{ "left click on nothing", Common::Point(120, 70), 130, 14, { 0x90, 0, 0, 0 }, Common::Point(7, 4), 9 },
		{ "left click on the first mode-2 object", Common::Point(33, 17), 130, 14, { 0x90, 0x90, 0, 0 }, Common::Point(2, 1), 2 },
		{ "the later of two equal ones wins", Common::Point(38, 17), 130, 14, { 0x90, 0, 0x90, 0 }, Common::Point(4, 1), 2 },
		{ "resting over it", Common::Point(33, 17), 14, 14, { 0, 0x10, 0, 0 }, Common::Point(2, 1), 2 },
		{ "a button pressed over it", Common::Point(33, 17), 129, 14, { 0, 0x20, 0, 0 }, Common::Point(2, 1), 2 },
		{ "a direction key", Common::Point(120, 70), 14, 10, { 0x4A, 0x4A, 0x4A, 0 }, Common::Point(7, 4), 9 },
		{ "right click on the mode-3 object takes focus", Common::Point(97, 20), 131, 14, { 0xA0, 0, 0, 0xA0 }, Common::Point(6, 1), 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new world for each case keeps the focus taken by one click from changing who hears the
		// next input.
		InputWorld w;
		w.engine.processInput(c.pointer, c.pointer, c.actionCode, c.dirKey);
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(c.inputs[i], w.actors[i]->inputFlags) << i;
		EXPECT_EQ(c.pointerCell, w.engine.pointerCell);
		EXPECT_EQ(c.pointerType, w.engine.pointerType);
	}
	{
		// A click records its cell, type and event; a press clears the event.
		InputWorld w;
		// The two positions differ here, which shows that a click is resolved at the second one,
		// the action position, and not at the pointer.
		w.engine.processInput(Common::Point(0, 0), Common::Point(97, 20), 130, 14);
		EXPECT_EQ(130, w.engine.systemProc.lastClickEvent);
		EXPECT_EQ(3, w.engine.systemProc.lastClickType);
		EXPECT_EQ(Common::Point(6, 1), w.engine.clickCell);
		EXPECT_EQ(w.actors[3], w.engine.inputFocusObject);
		w.engine.processInput(Common::Point(0, 0), Common::Point(0, 0), 14, 2);
		EXPECT_EQ(0x42, w.actors[3]->inputFlags); // the focus object hears the keys
		w.engine.processInput(Common::Point(0, 0), Common::Point(0, 0), 129, 14);
		EXPECT_EQ(14, w.engine.systemProc.lastClickEvent);
		// Scrolling moves the action position into the world.
		w.engine.scrollX = 32;
		// Screen x 1 plus scrollX 32 is world x 33, inside actor 1's graphic.
		w.engine.processInput(Common::Point(0, 0), Common::Point(1, 17), 130, 14);
		EXPECT_EQ(0x90, w.actors[1]->inputFlags);
	}
}

TEST(VemraInput, FocusCyclesOverTheModeThreeObjects) {
	InputWorld w;
	VemraEngine &e = w.engine;
	// One mode-3 object: focus stays on it; with a second one after it, focus moves on and
	// wraps back.
	e.inputFocusObject = w.actors[3];
	e.cycleNextInputObj(w.actors[3]);
	EXPECT_EQ(w.actors[3], e.inputFocusObject);
	// Modes belong to the type, so this turns actor 0 into a second candidate. From actor 3, the
	// last, the search has to wrap round to reach it.
	e.objectTypes[0].actType = 3;
	e.cycleNextInputObj(w.actors[3]);
	EXPECT_EQ(w.actors[0], e.inputFocusObject);
	e.cycleNextInputObj(w.actors[0]);
	EXPECT_EQ(w.actors[3], e.inputFocusObject);
	// Another object than the focus object changes nothing.
	e.cycleNextInputObj(w.actors[1]);
	EXPECT_EQ(w.actors[3], e.inputFocusObject);
	// With no mode-3 object left, the focus is cleared, not kept on its former holder.
	e.objectTypes[0].actType = 1;
	e.objectTypes[3].actType = 1;
	e.cycleNextInputObj(w.actors[3]);
	EXPECT_EQ(nullptr, e.inputFocusObject);
}

TEST(VemraInput, TheVMsInputBlock) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	VM::MemAccess &m = e.vm.memory();
	e.vmQuitAddr = 0x100;
	e.vmFpsAddr = 0x101;
	e.vmKeyDownAddr = 0x102;
	e.vmKeyAddr = 0x103;
	e.vmFrameCounterAddr = 0x104;
	e.setFPS(10);
	// The frame rate byte is held within 1 to 50 and written back: 0 becomes 1 and 200 becomes 50.
	// The frame time is 1000 divided by the result, so 50 gives 20. A lastKey of 14 means no key
	// and clears both key bytes.
	const struct {
		uint8 lastKey, fpsByte;
		uint8 keyDown, key, fpsAfter;
		uint32 frameTime;
	} cases[] = { { 'q', 10, 1, 'q', 10, 100 }, { 14, 0, 0, 0, 1, 1000 }, { 'a', 200, 1, 'a', 50, 20 }, { 14, 25, 0, 0, 25, 40 } };
	uint32 counter = 7;
	m.setU32(0x104, counter);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fpsByte);
		e.lastKey = c.lastKey;
		m.setU8(0x101, c.fpsByte);
		EXPECT_TRUE(e.updateVMInputFrameStates());
		EXPECT_EQ(c.keyDown, m.getU8(0x102));
		EXPECT_EQ(c.key, m.getU8(0x103));
		EXPECT_EQ(c.fpsAfter, m.getU8(0x101));
		EXPECT_EQ(c.fpsAfter, e.fps);
		EXPECT_EQ(c.frameTime, e.frameTime);
		EXPECT_EQ(++counter, m.getU32(0x104));
	}
	m.setU8(0x100, 1);
	EXPECT_FALSE(e.updateVMInputFrameStates());
	// A set quit byte ends the step before the frame counter advances.
	EXPECT_EQ(counter, m.getU32(0x104));
}

TEST(VemraInput, DirectionsRelativeToTheOrientation) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	// Directions run from 0 to 7 around the circle. The low two bits of the orientation turn by
	// two steps each, and orientations from 4 on mirror the direction first. Orientation 1 takes 7
	// to 9, which wraps to 1; orientation 5 mirrors 1 to 7, then turns it to 9, again 1.
	const struct {
		uint8 orientation, direction, key;
		bool result;
	} cases[] = {
		{ 0, 2, 2, true }, { 0, 2, 3, false }, { 1, 0, 2, true }, { 1, 7, 1, true }, { 3, 2, 0, true },
		{ 4, 1, 7, true }, { 4, 2, 6, true }, { 5, 1, 1, true }, { 6, 0, 4, true }, { 4, 0, 0, true },
	};
	for (const auto &c : cases) {
		e.inputOrientation = c.orientation;
		// The casts make the message show numbers, as a uint8 would be streamed as a character.
		EXPECT_EQ(c.result, e.testOrientedDirection(c.direction, c.key)) << (int)c.orientation << " " << (int)c.direction;
	}
}

} // End of anonymous namespace
