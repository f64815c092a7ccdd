/*
 * Checks the byte layout that actorPack writes and actorUnpack reads, for engine versions 1 to 3.
 * The tests pin the record's size, the offsets of its fields, a round trip through both calls and
 * the refusal of short input. The offset and round-trip tests share one filled actor, whose
 * negative and multi-byte values make a wrong sign or byte order show. No engine or game files are
 * set up, as the calls work on plain buffers.
 */
#include <gtest/gtest.h>

#include "fixtures/game_writer.h"
#include "nibra/types.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

// An actor whose every field holds a different value.
Actor busyActor() {
	Actor a;
	a.pc = 0x01020304;
	a.returnStack = 0x05060708;
	a.entryPc = 0x090A0B0C;
	// Positions carry 12 fraction bits, so -4096 is one pixel to the left of 0.
	a.x = -4096;
	a.y = 0x7FFF1234;
	a.selector = 0x11000155;
	a.moveDx = -1;
	a.moveDy = 0x00012000;
	a.triggerPc = 0x00ABCDEF;
	a.localValue2 = 0x1122;
	a.localValue3 = 0x3344;
	a.scene = 7;
	a.visible = 2;
	a.active = 1;
	a.parent = 3;
	a.tail = 4;
	a.child = 5;
	a.sibling = 6;
	a.next = 8;
	a.prev = 9;
	a.move = -30;
	a.waitMove = 1;
	a.moveDoneSignal = 0x0140;
	a.trigger = 0x0141;
	a.triggerFlags = 5;
	a.wait = -2;
	a.waitOverrun = 12;
	a.dirty = 1;
	a.drawnRect.left = -5;
	a.drawnRect.top = 6;
	a.drawnRect.right = 300;
	a.drawnRect.bottom = 199;
	// Needs more than 16 bits, which tells the two-byte area of version 1 from the four-byte one
	// of versions 2 and 3.
	a.drawnRect.area = 0x12345;
	a.drawnVisible = 1;
	a.drawnSelector = 0xDEADBEEF;
	a.underPointer = 1;
	return a;
}

TEST(NibraActorRecord, PackedSizesAndAFreshActorPacksAsZeros) {
	// Indexed by version; entry 0 only fills the place, since the loop starts at 1.
	const uint32 sizes[] = { 0, 84, 86, 87 };
	for (byte v = 1; v <= 3; v++) {
		EXPECT_EQ(actorPackedSize(v), sizes[v]);
		// The 0xEE filling exposes a byte that was left unwritten inside the record, and the four
		// extra bytes expose a write behind it.
		Bytes out(sizes[v] + 4, 0xEE);
		ASSERT_TRUE(actorPack(Actor(), v, out.data()));
		for (uint32 i = 0; i < sizes[v]; i++)
			EXPECT_EQ(out[i], 0) << "version " << (int)v << " byte " << i;
		for (uint32 i = sizes[v]; i < out.size(); i++)
			EXPECT_EQ(out[i], 0xEE) << "written past the record, version " << (int)v;
	}
}

TEST(NibraActorRecord, FieldsLieAtTheirOffsetsLittleEndian) {
	const Actor a = busyActor();
	// A run of expected bytes from one offset, which may span several neighbouring fields.
	struct Field {
		uint32 offset;
		std::initializer_list<int> bytes;
	};
	// These offsets hold in all three versions, because the forms first differ after byte 77,
	// where the area starts.
	const Field common[] = {
		{ 0, { 0x04, 0x03, 0x02, 0x01 } },   // pc
		{ 12, { 0x00, 0xF0, 0xFF, 0xFF } },  // x = -1.0
		{ 20, { 0x55, 0x01, 0x00, 0x11 } },  // selector
		{ 36, { 0x22, 0x11, 0x44, 0x33 } },  // local values
		{ 40, { 7, 0, 2, 1 } },              // scene, visible, active
		{ 56, { 0xE2, 0xFF, 1 } },           // move, waitMove
		{ 59, { 0x40, 0x01, 0x41, 0x01, 5 } },
		{ 64, { 0xFE, 0xFF, 12, 0, 1 } },    // wait, overrun, dirty
		{ 69, { 0xFB, 0xFF, 6, 0, 0x2C, 0x01, 0xC7, 0 } },
	};
	for (byte v = 1; v <= 3; v++) {
		Bytes out(actorPackedSize(v));
		ASSERT_TRUE(actorPack(a, v, out.data()));
		for (const Field &f : common) {
			uint32 i = f.offset;
			for (int b : f.bytes)
				EXPECT_EQ(out[i++], b) << "version " << (int)v << " offset " << f.offset;
		}
		// With a two-byte area, drawnVisible lies at 79 and drawnSelector at 80 to 83. The
		// four-byte area moves both up by two, to 81 and 82 to 85.
		if (v == 1) {
			EXPECT_EQ(out[77], 0x45);
			EXPECT_EQ(out[78], 0x23);
			EXPECT_EQ(out[79], 1);
			EXPECT_EQ(out[80], 0xEF);
			EXPECT_EQ(out[83], 0xDE);
		} else {
			EXPECT_EQ(out[77], 0x45);
			EXPECT_EQ(out[79], 0x01);
			EXPECT_EQ(out[80], 0x00);
			EXPECT_EQ(out[81], 1);
			EXPECT_EQ(out[82], 0xEF);
			EXPECT_EQ(out[85], 0xDE);
		}
		if (v == 3) {
			EXPECT_EQ(out[86], 1);
		}
	}
}

TEST(NibraActorRecord, UnpackThenPackGivesTheSameBytes) {
	for (byte v = 1; v <= 3; v++) {
		const uint32 size = actorPackedSize(v);
		Bytes first(size), second(size);
		ASSERT_TRUE(actorPack(busyActor(), v, first.data()));
		Actor back;
		back.underPointer = 1; // must be reset where the form does not hold it
		ASSERT_TRUE(actorUnpack(back, v, first.data(), size));
		ASSERT_TRUE(actorPack(back, v, second.data()));
		EXPECT_EQ(first, second) << "version " << (int)v;
		// Equal bytes alone would not reveal a field that both calls misplace in the same way, so
		// some values are also compared with the originals.
		EXPECT_EQ(back.x, -4096);
		EXPECT_EQ(back.move, -30);
		EXPECT_EQ(back.wait, -2);
		EXPECT_EQ(back.visible, 2);
		EXPECT_EQ(back.drawnRect.left, -5);
		// Version 1 keeps the low 16 bits: 0x12345 comes back as 0x2345.
		EXPECT_EQ(back.drawnRect.area, v == 1 ? 0x2345u : 0x12345u);
		EXPECT_EQ(back.underPointer, v == 3 ? 1 : 0);
	}
}

TEST(NibraActorRecord, ShortInputIsRefused) {
	for (byte v = 1; v <= 3; v++) {
		// One byte too few, and none of them 0, so a partly filled actor would show a pc other
		// than 0.
		Bytes in(actorPackedSize(v) - 1, 0x11);
		Actor a;
		EXPECT_FALSE(actorUnpack(a, v, in.data(), in.size()));
		EXPECT_EQ(a.pc, 0u);
	}
}

} // End of anonymous namespace
