/*
 * Checks the serializer by running the same field calls in both directions. A Serializer given
 * only an output stream writes its fields, and one given only an input stream reads them back
 * through the same references. The record tests pass one struct through a shared field list and
 * compare against a byte table written out by hand, so an error that saving and loading have in
 * common still shows. The other tests use small streams of their own for short input, version
 * ranges and buffers that are too small.
 */
#include "common/serializer.h"
#include "common/memstream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Common;

namespace {

struct Record {
	bool flag = false;
	uint8 b = 0;
	int8 sb = 0;
	uint16 u16le = 0, u16be = 0;
	int16 s16le = 0, s16be = 0;
	uint32 u32le = 0, u32be = 0;
	int32 s32le = 0, s32be = 0;
	float f = 0;
	String name, second;
	byte magic[4] = {0, 0, 0, 0};
	int wide16 = 0;   // an int stored in 16 bits, sign-extended on loading
};

// The one field list for both directions, so its order is the stored layout. Adding, moving or
// resizing a call here means changing kExpected in the same place.
void sync(Serializer &s, Record &r) {
	s.syncAsByte(r.flag);
	s.syncAsByte(r.b);
	s.syncAsSByte(r.sb);
	s.syncAsUint16LE(r.u16le);
	s.syncAsUint16BE(r.u16be);
	s.syncAsSint16LE(r.s16le);
	s.syncAsSint16BE(r.s16be);
	s.syncAsUint32LE(r.u32le);
	s.syncAsUint32BE(r.u32be);
	s.syncAsSint32LE(r.s32le);
	s.syncAsSint32BE(r.s32be);
	s.syncAsFloatLE(r.f);
	s.syncString(r.name);
	s.skip(2);
	s.syncBytes(r.magic, 4);
	// The target is a plain int, so the sign has to be extended on loading: bytes 85 FF must come
	// back as -123, not 65413.
	s.syncAsSint16LE(r.wide16);
	s.syncString(r.second);
}

// Takes the record by non-const reference because the sync calls may also load into it. The bytes
// are copied out while the stream still exists.
std::vector<byte> save(Record &r, Serializer::Version version = 0) {
	MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Serializer s(nullptr, &out);
	s.setVersion(version);
	sync(s, r);
	EXPECT_FALSE(s.err());
	// The serializer's own count has to cover the skipped gap and the string terminators as well
	// as the values.
	EXPECT_EQ((uint32)out.size(), s.bytesSynced());
	return std::vector<byte>(out.getData(), out.getData() + out.size());
}

// 44 bytes in the order of sync(). The 16 and 32-bit values differ in every byte where order
// matters, so swapped ends cannot pass.
const std::vector<byte> kExpected = {
	0x01,                         // flag
	0xAB,                         // byte
	0xFE,                         // -2
	0x34, 0x12,                   // 0x1234 LE
	0x12, 0x34,                   // 0x1234 BE
	0xFF, 0xFF,                   // -1 LE
	0x80, 0x00,                   // -32768 BE
	0x78, 0x56, 0x34, 0x12,       // 0x12345678 LE
	0x12, 0x34, 0x56, 0x78,       // 0x12345678 BE
	0xFE, 0xFF, 0xFF, 0xFF,       // -2 LE
	0x80, 0x00, 0x00, 0x00,       // INT32_MIN BE
	0x00, 0x00, 0xC0, 0x3F,       // 1.5f
	'A', 'b', 'c', 0x00,          // "Abc" and its terminator
	0x00, 0x00,                   // skipped gap written as zeros
	'Q', 'S', 'A', 'V',
	0x85, 0xFF,                   // -123 in 16 bits
	0x00,                         // empty string: only the terminator
};

Record sample() {
	Record r;
	r.flag = true;
	r.b = 0xAB;
	r.sb = -2;
	r.u16le = r.u16be = 0x1234;
	r.s16le = -1;
	r.s16be = -32768;
	r.u32le = r.u32be = 0x12345678;
	r.s32le = -2;
	r.s32be = INT32_MIN;
	r.f = 1.5f;
	r.name = "Abc";
	memcpy(r.magic, "QSAV", 4);
	r.wide16 = -123;
	return r;
}

} // namespace

TEST(Serializer, SavesExactLayoutAndLoadsItBack) {
	Record r = sample();
	EXPECT_EQ(kExpected, save(r));

	MemoryReadStream in(kExpected.data(), (uint32)kExpected.size());
	Serializer s(&in, nullptr);
	EXPECT_TRUE(s.isLoading());
	EXPECT_FALSE(s.isSaving());
	Record back;
	// Filled beforehand, so an empty stored string must clear the old value and not merely leave
	// it alone.
	back.second = "overwritten";
	sync(s, back);
	EXPECT_FALSE(s.err());
	EXPECT_EQ((uint32)kExpected.size(), s.bytesSynced());
	// Saving the loaded record again compares its fields in one step.
	EXPECT_EQ(save(back), kExpected);
	EXPECT_EQ(-123, back.wide16);
	EXPECT_EQ(INT32_MIN, back.s32be);
	EXPECT_EQ(String(""), back.second);
}

TEST(Serializer, AnyNonZeroByteLoadsAsTrue) {
	const byte data[] = { 0x00, 0x02, 0xFF };
	MemoryReadStream in(data, sizeof(data));
	Serializer s(&in, nullptr);
	bool a = true, b = false, c = false;
	s.syncAsByte(a);
	s.syncAsByte(b);
	s.syncAsByte(c);
	EXPECT_FALSE(a);
	EXPECT_TRUE(b);
	EXPECT_TRUE(c);
}

// A stream cut at any point gives zeros for what is missing and reports the error.
TEST(Serializer, ShortStreamGivesZerosAndError) {
	for (size_t cut = 0; cut < kExpected.size(); ++cut) {
		SCOPED_TRACE(testing::Message() << "cut at " << cut);
		MemoryReadStream in(kExpected.data(), (uint32)cut);
		Serializer s(&in, nullptr);
		Record back = sample();
		back.second = "x";
		sync(s, back);
		EXPECT_TRUE(s.err());
		std::vector<byte> again = save(back);
		// Guards the comparison below, which reads that many bytes from the second vector.
		ASSERT_GE(again.size(), cut);
		// Everything before the cut survives, fields cut short keep the bytes that came and read
		// zeros for the rest, so saving again reproduces the bytes up to the cut.
		EXPECT_TRUE(std::equal(kExpected.begin(), kExpected.begin() + cut, again.begin()));
	}
	const byte partial[] = { 0x34 };
	MemoryReadStream in(partial, sizeof(partial));
	Serializer s(&in, nullptr);
	// All bits set, so the three missing bytes must really be cleared: the result is 0x00000034,
	// not 0xFFFFFF34.
	uint32 v = 0xFFFFFFFF;
	s.syncAsUint32LE(v);
	EXPECT_EQ(0x34u, v);
	EXPECT_TRUE(s.err());
	String str("x");
	s.syncString(str);
	EXPECT_EQ(String(""), str);
}

TEST(Serializer, StringReadingStopsAtTheFirstZeroOrTheEnd) {
	const byte data[] = { 'h', 'i', 0, 'y', 'o' };
	MemoryReadStream in(data, sizeof(data));
	Serializer s(&in, nullptr);
	String a, b;
	s.syncString(a);
	EXPECT_FALSE(s.err());
	// Two letters and the terminator, which is consumed so that the next string starts at 'y'.
	EXPECT_EQ(3u, s.bytesSynced());
	s.syncString(b);
	EXPECT_EQ(String("hi"), a);
	EXPECT_EQ(String("yo"), b);
	EXPECT_TRUE(s.err());   // no terminator before the end
}

TEST(Serializer, VersionRangesSkipFields) {
	// Both ends of a range are inclusive: version 3 still has d, version 4 does not.
	struct Case { Serializer::Version version; std::vector<byte> bytes; };
	// Field a in all versions, b from 2 on, c up to 1, d only in 2..3.
	const Case cases[] = {
		{ 0, { 0x0A, 0x0C } },
		{ 1, { 0x0A, 0x0C } },
		{ 2, { 0x0A, 0x0B, 0x0D } },
		{ 3, { 0x0A, 0x0B, 0x0D } },
		{ 4, { 0x0A, 0x0B } },
		{ 0xFFFFFFFF, { 0x0A, 0x0B } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version);
		MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Serializer w(nullptr, &out);
		w.setVersion(c.version);
		byte a = 0x0A, b = 0x0B, cc = 0x0C, d = 0x0D;
		w.syncAsByte(a);
		w.syncAsByte(b, 2);
		w.syncAsByte(cc, 0, 1);
		w.syncAsByte(d, 2, 3);
		EXPECT_EQ(c.bytes, std::vector<byte>(out.getData(), out.getData() + out.size()));

		MemoryReadStream in(c.bytes.data(), (uint32)c.bytes.size());
		Serializer r(&in, nullptr);
		r.setVersion(c.version);
		// A marker that is never written, so a skipped field shows as untouched. Skipping must not
		// consume input either: at version 2, d has to read the third byte although c lies between
		// b and d in the calls.
		byte ra = 0x55, rb = 0x55, rc = 0x55, rd = 0x55;
		r.syncAsByte(ra);
		r.syncAsByte(rb, 2);
		r.syncAsByte(rc, 0, 1);
		r.syncAsByte(rd, 2, 3);
		EXPECT_FALSE(r.err());
		EXPECT_EQ(0x0A, ra);
		EXPECT_EQ(c.version >= 2 ? 0x0B : 0x55, rb);
		EXPECT_EQ(c.version <= 1 ? 0x0C : 0x55, rc);
		EXPECT_EQ(c.version >= 2 && c.version <= 3 ? 0x0D : 0x55, rd);
	}
}

TEST(Serializer, SyncVersionWritesLittleEndianAndRefusesNewer) {
	MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Serializer w(nullptr, &out);
	EXPECT_TRUE(w.syncVersion(2));
	EXPECT_EQ(2u, w.getVersion());
	ASSERT_EQ(4, out.size());
	EXPECT_EQ(std::vector<byte>({ 2, 0, 0, 0 }), std::vector<byte>(out.getData(), out.getData() + 4));

	// The stored number is kept even when refused. The short case yields 2, which is within the
	// limit, so only the missing bytes can cause its refusal.
	struct Case { std::vector<byte> stored; bool accepted; uint32 version; };
	const Case cases[] = {
		{ { 1, 0, 0, 0 }, true, 1 },
		{ { 2, 0, 0, 0 }, true, 2 },
		{ { 3, 0, 0, 0 }, false, 3 },
		{ { 2, 0 }, false, 2 },   // short
	};
	for (const Case &c : cases) {
		MemoryReadStream in(c.stored.data(), (uint32)c.stored.size());
		Serializer r(&in, nullptr);
		EXPECT_EQ(c.accepted, r.syncVersion(2));
		EXPECT_EQ(c.version, r.getVersion());
	}
}

TEST(Serializer, MatchBytesAndFixedWriteBufferErrors) {
	const byte data[] = { 'Q', 'S', 'A', 'V', 'Q', 'S', 'A', 'X' };
	MemoryReadStream in(data, sizeof(data));
	Serializer r(&in, nullptr);
	EXPECT_TRUE(r.matchBytes("QSAV", 4));
	// Compares the second group of four, as the first call moved past its bytes. A mismatch shows
	// only in the return value and is no stream error.
	EXPECT_FALSE(r.matchBytes("QSAV", 4));
	EXPECT_FALSE(r.err());

	// A save into a buffer that is too small shows as the serializer's error.
	byte small[3];
	// Three bytes of room for a four-byte value.
	MemoryWriteStream out(small, sizeof(small));
	Serializer w(nullptr, &out);
	uint32 v = 0;
	w.syncAsUint32LE(v);
	EXPECT_TRUE(w.err());
}
