// The console palette: the ten palette events over module data, the frame update into the host
// palette, presets and colour setters, and the portrait's split at a line.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "veltrink/palette_scd.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

const uint32 kBase = 0x28000;

struct RecPaletteManager : PaletteManager {
	uint8 colours[768] = {};
	int calls = 0;
	void setPalette(const byte *c, uint start, uint num) override {
		memcpy(colours + start * 3, c, num * 3);
		calls++;
	}
	void grabPalette(byte *c, uint start, uint num) const override { memcpy(c, colours + start * 3, num * 3); }
};

// A module block at 0x28000 holding event records and colour data where the test places them.
struct Module {
	Bytes bytes;
	Module() { bytes.resize(0x400, 0); }
	// An event record at off: type, delay, first colour, count, then the list of colour-data offsets.
	void event(uint32 off, uint8 type, uint8 delay, uint8 first, uint8 count, std::initializer_list<uint32> lists) {
		Bytes r = bytesOf({type, delay, first * 2, (uint8)(count - 1)});
		for (uint32 l : lists)
			Testing::appendBE32(r, kBase + l);
		Testing::appendBE16(r, 0xFFFF);
		Testing::appendBE16(r, 0);
		for (uint i = 0; i < r.size(); i++)
			bytes[off + i] = r[i];
	}
	void colours(uint32 off, std::initializer_list<uint16> words) {
		for (uint16 w : words) {
			Testing::writeBE16(bytes, off, w);
			off += 2;
		}
	}
	ResourcePointer at(uint32 off) const { return ResourcePointer(bytes.data(), bytes.size(), kBase + off, kBase); }
};

struct Pal {
	VMInfo vm;
	GfxState state{vm};
	RecPaletteManager pm;
	SCDPalette pal{nullptr, &pm, state};
	// One frame of the queue.
	void frames(int n) {
		for (int i = 0; i < n; i++)
			pal.processEventQueue();
	}
};

TEST(SCDPalette, EventsStepTheWorkingColours) {
	struct Case {
		const char *name;
		uint8 type;
		uint16 start; // working colour 5 before
		std::initializer_list<uint16> data;
		// Colour 5 after 1, 2, 7 and 8 passes.
		uint16 after1, after2, after7, after8;
		bool eighthStep; // the event still runs in the eighth pass
	};
	const Case cases[] = {
		{"set", 1, 0x0123, {0x0E42}, 0x0E42, 0x0E42, 0x0E42, 0x0E42, false},
		{"fade to black", 3, 0x0EEE, {}, 0x0CCC, 0x0AAA, 0x0000, 0x0000, true},
		{"fade to black, mixed", 3, 0x0E42, {}, 0x0C20, 0x0A00, 0x0000, 0x0000, true},
		{"fade to white", 5, 0x0000, {}, 0x0222, 0x0444, 0x0EEE, 0x0EEE, true},
		{"fade from black", 2, 0x0ACE, {0x0E42}, 0x0222, 0x0442, 0x0E42, 0x0E42, true},
		{"fade from white", 4, 0x0000, {0x0E42}, 0x0ECC, 0x0EAA, 0x0E42, 0x0E42, true},
		{"fade to colour", 7, 0x0000, {0x0246}, 0x0222, 0x0244, 0x0246, 0x0246, true},
		{"fade to grey", 8, 0x0000, {0x0E42}, 0x0222, 0x0444, 0x0666, 0x0666, true},
		{"fade to grey, odd sum", 8, 0x0000, {0x0E44}, 0x0222, 0x0444, 0x0666, 0x0666, true},
		{"fade to palette", 9, 0x0EEE, {0x0000}, 0x0CCC, 0x0AAA, 0x0000, 0x0000, true},
		{"clear", 10, 0x0EEE, {}, 0x0000, 0x0000, 0x0000, 0x0000, false},
	};
	for (const Case &c : cases) {
		Pal p;
		Module m;
		m.colours(0x200, c.data);
		m.event(0, c.type, 0, 5, 1, {0x200});
		p.pal.setColor(5, c.start >> 8, c.start >> 4, c.start);
		ASSERT_TRUE(p.pal.enqueueEvent(m.at(0)));
		p.frames(1);
		EXPECT_EQ(c.after1, p.pal.workingColor(5)) << c.name;
		p.frames(1);
		EXPECT_EQ(c.after2, p.pal.workingColor(5)) << c.name;
		p.frames(5);
		EXPECT_EQ(c.after7, p.pal.workingColor(5)) << c.name;
		p.state.setVar(7, 0);
		p.frames(1);
		EXPECT_EQ(c.eighthStep, p.state.getVar(7) == 1) << c.name;
		EXPECT_EQ(c.after8, p.pal.workingColor(5)) << c.name;
		EXPECT_EQ(0, p.pal.workingColor(4)) << c.name;
		EXPECT_EQ(0, p.pal.workingColor(6)) << c.name;
		// Every one of these has ended by now: twelve more fit in the queue.
		for (int i = 0; i < 12; i++)
			EXPECT_TRUE(p.pal.enqueueEvent(m.at(0))) << c.name << " " << i;
		EXPECT_FALSE(p.pal.enqueueEvent(m.at(0))) << c.name;
	}
}

TEST(SCDPalette, DelaysListsCyclesAndTheLoadHold) {
	// Delay 3: a step every fourth frame, the first at once.
	Pal p;
	Module m;
	m.event(0, 3, 3, 0, 1, {});
	p.pal.setColor(0, 7 << 1, 7 << 1, 7 << 1);
	p.pal.enqueueEvent(m.at(0));
	const uint16 expected[] = {0x0CCC, 0x0CCC, 0x0CCC, 0x0CCC, 0x0AAA};
	for (uint16 e : expected) {
		p.frames(1);
		EXPECT_EQ(e, p.pal.workingColor(0));
	}
	// While graphics data load, the queue waits.
	p.state.setVar(8, 1);
	p.frames(8);
	EXPECT_EQ(0x0AAA, p.pal.workingColor(0));

	// A cycle of two lists of two colours runs round; a second cycle queued with bit 7 stops
	// both, itself included.
	Pal q;
	Module n;
	n.colours(0x200, {0x0002, 0x0004});
	n.colours(0x210, {0x0006, 0x0008});
	n.event(0, 6, 0, 64, 2, {0x200, 0x210});
	n.event(0x40, 0x86, 0, 10, 1, {0x200});
	q.pal.enqueueEvent(n.at(0));
	const uint16 cycle[] = {0x0002, 0x0006, 0x0002, 0x0006};
	for (uint16 e : cycle) {
		q.frames(1);
		EXPECT_EQ(e, q.pal.workingColor(64));
	}
	EXPECT_EQ(0x0008, q.pal.workingColor(65));
	EXPECT_EQ(2, q.state.getVar(7)); // the second bank changed
	q.pal.enqueueEvent(n.at(0x40));
	q.frames(3);
	EXPECT_EQ(0x0006, q.pal.workingColor(64));
	EXPECT_EQ(0, q.pal.workingColor(10));

	// Events run oldest first: a set, then a fade of the same colour, then an unrelated one.
	Pal u;
	Module w;
	w.colours(0x200, {0x0EEE});
	w.event(0, 1, 0, 0, 1, {0x200});
	w.event(0x40, 3, 0, 0, 1, {});
	w.event(0x80, 10, 0, 9, 1, {});
	u.pal.enqueueEvent(w.at(0));
	u.pal.enqueueEvent(w.at(0x40));
	u.pal.enqueueEvent(w.at(0x80));
	u.frames(1);
	EXPECT_EQ(0x0CCC, u.pal.workingColor(0));

	// A list of three addresses: one a step, then the event ends.
	Pal r;
	Module o;
	o.colours(0x200, {0x0002});
	o.colours(0x210, {0x0004});
	o.colours(0x220, {0x0006});
	o.event(0, 1, 0, 1, 1, {0x200, 0x210, 0x220});
	r.pal.enqueueEvent(o.at(0));
	r.frames(2);
	EXPECT_EQ(0x0004, r.pal.workingColor(1));
	r.frames(5);
	EXPECT_EQ(0x0006, r.pal.workingColor(1));

	// Type 11 in the queue stops the game.
	Pal s;
	Module bad;
	bad.event(0, 11, 0, 0, 1, {});
	s.pal.enqueueEvent(bad.at(0));
	EXPECT_TRUE(Testing::expectFatalError([&]() { s.frames(1); }, "Invalid opcode 0x0b"));
	// A list address outside the module is refused.
	Pal t;
	Module out;
	out.event(0, 1, 0, 0, 1, {0x10000});
	t.pal.enqueueEvent(out.at(0));
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.frames(1); }));
}

TEST(SCDPalette, UpdateShowsChangedColoursInTheHostPalette) {
	Pal p;
	p.pal.setColor(1, 0xE, 0x4, 0x2); // 0x0E42
	EXPECT_EQ(0, p.pal.displayColor(1));
	p.pal.update();
	EXPECT_EQ(0x0E42, p.pal.displayColor(1));
	// Intensities 1, 2 and 7 become 36, 72 and 255.
	EXPECT_EQ(36, p.pm.colours[3]);
	EXPECT_EQ(72, p.pm.colours[4]);
	EXPECT_EQ(255, p.pm.colours[5]);
	EXPECT_EQ(0, p.state.getVar(7));
	// The white flash: one frame white, the next the working colours.
	p.state.setVar(7, 4);
	p.pal.update();
	EXPECT_EQ(0x0EEE, p.pal.displayColor(1));
	EXPECT_EQ(255, p.pm.colours[3]);
	p.pal.update();
	EXPECT_EQ(0x0E42, p.pal.displayColor(1));
	// Blocked: black at once, no recomputing until 50 frames after the unblock.
	p.pal.block();
	EXPECT_EQ(0, p.pm.colours[5]);
	p.pal.setColor(1, 0xE, 0xE, 0xE);
	p.pal.update();
	EXPECT_EQ(0, p.pm.colours[5]);
	p.pal.unblock();
	for (int i = 0; i < 49; i++)
		p.pal.update();
	EXPECT_EQ(0, p.pm.colours[5]);
	p.pal.update();
	EXPECT_EQ(255, p.pm.colours[5]);
}

TEST(SCDPalette, PresetsDefaultsAndColourSetters) {
	Pal p;
	p.pal.selectPalettes(0xFF00FFFF);
	EXPECT_EQ(0x0EEE, p.pal.workingColor(16));
	EXPECT_EQ(0x0422, p.pal.workingColor(31));
	EXPECT_EQ(0, p.pal.workingColor(0));
	EXPECT_EQ(0, p.pal.workingColor(32));
	EXPECT_TRUE(Testing::expectFatalError([&]() { p.pal.selectPalettes(0x07FFFFFF); }, "p < ARRAYSIZE(_presetColors)"));
	uint8 c1, c2, c3;
	p.pal.getPresetColor(6, 3, c1, c2, c3); // 0x000E
	EXPECT_EQ(0, c1);
	EXPECT_EQ(0, c2);
	EXPECT_EQ(14, c3);
	EXPECT_TRUE(Testing::expectFatalError([&]() { p.pal.getPresetColor(0, 16, c1, c2, c3); }, "index < ARRAYSIZE(_presetColors[0])"));

	// Red 7 raised by 1 intensity (2 in the field) wraps to 0; the others move by their halves.
	p.pal.setColor(2, 0x2, 0x4, 0xE);
	p.pal.adjustColor(2, 2, -2, 2);
	EXPECT_EQ(0x0420, p.pal.workingColor(2));
	EXPECT_TRUE(Testing::expectFatalError([&]() { p.pal.setColor(64, 0, 0, 0); }, "index >= 0 && index < 64"));

	// Defaults: mode 1 puts the eight default colours in; mode 0 clears 16-63 only.
	p.pal.setDefaults(1);
	EXPECT_EQ(0x0E42, p.pal.workingColor(5));
	EXPECT_EQ(0x0EEE, p.pal.workingColor(16));
	p.pal.setDefaults(0);
	EXPECT_EQ(0x0E42, p.pal.workingColor(5));
	EXPECT_EQ(0, p.pal.workingColor(16));
	// Variable 1 bit 1 clears 0-63 as well; bit 2 the portrait's 80-127.
	p.pal.setDefaults(1);
	p.pal.adjustColor(0, 0, 0, 0);
	p.state.setVar(1, 0x06);
	p.pal.setDefaults(0);
	EXPECT_EQ(0, p.pal.workingColor(5));
	EXPECT_EQ(0, p.state.getVar(1));
	EXPECT_EQ(3, p.state.getVar(7));
}

TEST(SCDPalette, ThePortraitSplitTakesLines5To7OnThe137thInterrupt) {
	Pal p;
	Module m;
	// Working 16-63 grey 2, 80-127 grey 6, through two set events.
	Bytes low, high;
	for (int i = 0; i < 48; i++) {
		Testing::appendBE16(low, 0x0222);
		Testing::appendBE16(high, 0x0666);
	}
	for (uint i = 0; i < low.size(); i++) {
		m.bytes[0x200 + i] = low[i];
		m.bytes[0x300 + i] = high[i];
	}
	m.event(0, 1, 0, 16, 48, {0x200});
	m.event(0x40, 1, 0, 80, 48, {0x300});
	p.pal.enqueueEvent(m.at(0));
	p.pal.enqueueEvent(m.at(0x40));
	p.frames(1);
	p.state.setVar(11, 1);
	p.pal.update();
	EXPECT_TRUE(p.pal.isValidHINTHandler());
	Graphics::SegaRenderer sr(nullptr);
	sr.hINT_enable(true);
	for (int i = 0; i < 136; i++)
		p.pal.hINTCallback(&sr);
	EXPECT_EQ(0x0222, p.pal.displayColor(16));
	p.pal.hINTCallback(&sr);
	EXPECT_EQ(0x0666, p.pal.displayColor(16));
	EXPECT_EQ(0x0666, p.pal.displayColor(63));
	// The next frame restores 16-63 from the working colours; 255 switches the split off.
	p.pal.update();
	EXPECT_EQ(0x0222, p.pal.displayColor(16));
	p.state.setVar(11, 255);
	p.pal.update();
	EXPECT_FALSE(p.pal.isValidHINTHandler());
	EXPECT_EQ(0, p.state.getVar(11));
	EXPECT_TRUE(Testing::expectFatalError([&]() { p.pal.setHINTHandler(2); }, "setHINTHandler(): Invalid HINT handler 2"));
}

} // End of anonymous namespace

namespace {

Bytes savedPalette(const SCDPalette &pal) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	pal.saveState(&out);
	return Bytes(out.getData(), out.getData() + out.size());
}

TEST(SCDPalette, TheSaveBlockStoresEachBankOnceAndRoundTrips) {
	struct Case {
		const char *name;
		bool workLow, workHigh, sameLow, frame;
		uint8 mask;
		uint32 size;
	};
	// Colours 3 (low half) and 70 (high half) set in the working memory; frame: shown by an update.
	const Case cases[] = {
		{"empty", false, false, false, false, 0x00, 5},
		{"working only", true, true, false, false, 0x0C, 5 + 256},
		{"shown, equal", true, false, true, true, 0x41, 5 + 128},
		{"shown, then changed", true, false, false, true, 0x11, 5 + 256},
	};
	for (const Case &c : cases) {
		Pal p;
		if (c.workLow)
			p.pal.setColor(3, 0x2, 0x4, 0x6);
		if (c.frame)
			p.pal.update();
		if (c.workLow && !c.sameLow)
			p.pal.setColor(3, 0x8, 0x4, 0x6);
		if (c.workHigh) {
			Module m;
			m.colours(0x200, {0x0ACE});
			m.event(0, 1, 0, 70, 1, {0x200});
			p.pal.enqueueEvent(m.at(0));
			p.frames(1);
		}
		Bytes b = savedPalette(p.pal);
		ASSERT_EQ(c.size, b.size()) << c.name;
		EXPECT_EQ(bytesOf({'V', 'K', 'T', 'R', c.mask}), Bytes(b.begin(), b.begin() + 5)) << c.name;

		Pal q;
		Common::MemoryReadStream in(b.data(), b.size());
		q.pal.loadState(&in);
		EXPECT_EQ(0, q.pal.workingColor(3)) << c.name; // nothing applied before postLoadProcess
		q.pal.postLoadProcess();
		for (int i : {3, 70}) {
			EXPECT_EQ(p.pal.workingColor(i), q.pal.workingColor(i)) << c.name << " " << i;
			EXPECT_EQ(p.pal.displayColor(i), q.pal.displayColor(i)) << c.name << " " << i;
		}
	}
}

TEST(SCDPalette, ALoadLeavesColoursToAQueuedSetOrFadeIn) {
	Pal p;
	p.pal.setColor(3, 0x2, 0x4, 0x6);
	p.pal.setColor(50, 0x4, 0x4, 0x4);
	p.pal.setColor(51, 0x6, 0x6, 0x6);
	p.pal.update();
	Bytes b = savedPalette(p.pal);
	// A queued set or fade-in of colours 50 and 51 keeps the loaded colours from those two; the
	// others come back (the scene's script sets its own colours again, not those of the last
	// dialog box). A queued clear is dropped by the loaded colours unless a set is queued.
	struct Case {
		uint8 type;
		bool rangeApplied;
		bool clearKept;
	};
	const Case cases[] = {{1, false, true}, {2, false, true}, {3, true, false}, {0, true, false}};
	for (const Case &c : cases) {
		Pal q;
		Module m;
		m.event(0x40, 10, 5, 40, 1, {});
		q.pal.enqueueEvent(m.at(0x40));
		if (c.type) {
			m.event(0, c.type, 9, 50, 2, {0x200});
			q.pal.enqueueEvent(m.at(0));
		}
		Common::MemoryReadStream in(b.data(), b.size());
		q.pal.loadState(&in);
		q.pal.postLoadProcess();
		EXPECT_EQ(0x0246, q.pal.workingColor(3)) << (int)c.type;
		EXPECT_EQ(0x0246, q.pal.displayColor(3)) << (int)c.type;
		EXPECT_EQ(c.rangeApplied ? 0x0444 : 0, q.pal.workingColor(50)) << (int)c.type;
		EXPECT_EQ(c.rangeApplied ? 0x0666 : 0, q.pal.workingColor(51)) << (int)c.type;
		// The clear, if kept, still takes colour 40 after its delay.
		q.pal.setColor(40, 2, 2, 2);
		q.frames(7);
		EXPECT_EQ(c.clearKept ? 0 : 0x0222, q.pal.workingColor(40)) << (int)c.type;
	}
	// A wrong magic or a short block stops the game.
	const Bytes bad[] = {bytesOf({'V', 'K', 'T', 'X', 0}), bytesOf({'V', 'K', 'T', 'R', 0x01, 0x00})};
	for (const Bytes &x : bad) {
		Pal q;
		Common::MemoryReadStream in(x.data(), x.size());
		EXPECT_TRUE(Testing::expectFatalError([&]() { q.pal.loadState(&in); }, "loadState(): Save file invalid or corrupt"));
	}
}

} // End of anonymous namespace
