/*
 * Checks the in-memory read, write, sub-range and byte-order streams against small fixed buffers,
 * mostly through tables of cases. A typical test makes a stream over known bytes, moves or reads
 * it, then compares the value together with pos(), eos() and err(), since a right value with a
 * wrong state is still a failure. Streams are made afresh for table cases because eos and err
 * would carry over from one case to the next. Several tests hand malloc'ed buffers to a stream, so
 * they check ownership as well as content.
 */
#include "common/memstream.h"
#include "common/substream.h"
#include "common/ptr.h"

#include "testing/memory_bound.h"

#include <gtest/gtest.h>
#include <new>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// The byte at offset i holds i + 1, so a value read also tells where it was read: 0x07 can only
// have come from offset 6.
const byte kTen[10] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// Reads past the end of a memory stream: the missing bytes come back as zeros, the stream
// reports eos and err, and the position stops at the end.
TEST(MemoryReadStream, ReadsPastTheEndGiveZerosAndSetEosAndErr) {
	struct Case {
		const char *name;
		uint32 start;
		// Takes the base class, so the typed reads are exercised through the interface that the
		// other seekable streams share.
		std::function<uint64(Common::SeekableReadStream &)> read;
		uint64 expected;
		bool pastEnd;
	};
	const Case cases[] = {
		{"u32le inside", 0, [](Common::SeekableReadStream &s) { return (uint64)s.readUint32LE(); }, 0x04030201, false},
		{"u32be ending exactly at the end", 6, [](Common::SeekableReadStream &s) { return (uint64)s.readUint32BE(); }, 0x0708090A, false},
		{"u32le over the end", 8, [](Common::SeekableReadStream &s) { return (uint64)s.readUint32LE(); }, 0x00000A09, true},
		{"u32be over the end", 8, [](Common::SeekableReadStream &s) { return (uint64)s.readUint32BE(); }, 0x090A0000, true},
		{"u16le at the end", 10, [](Common::SeekableReadStream &s) { return (uint64)s.readUint16LE(); }, 0, true},
		{"byte at the end", 10, [](Common::SeekableReadStream &s) { return (uint64)s.readByte(); }, 0, true},
		{"u64be over the end", 5, [](Common::SeekableReadStream &s) { return s.readUint64BE(); }, 0x060708090A000000ull, true},
		{"u64le ending exactly at the end", 2, [](Common::SeekableReadStream &s) { return s.readUint64LE(); }, 0x0A09080706050403ull, false},
		{"u24be over the end", 8, [](Common::SeekableReadStream &s) { return (uint64)s.readUint24BE(); }, 0x090A00, true},
		{"last byte", 9, [](Common::SeekableReadStream &s) { return (uint64)s.readByte(); }, 0x0A, false},
		{"u16be then u32le over the end", 6, [](Common::SeekableReadStream &s) {
			 // The two reads stand in separate statements because C++ does not fix the order in
			 // which the operands of | are evaluated. The first takes offsets 6 and 7 (0x0708);
			 // the second starts at 8, finds 09 0A and fills up with zeros, giving 0x0A09.
			 uint64 v = s.readUint16BE();
			 return v << 32 | s.readUint32LE();
		 }, 0x0708ull << 32 | 0x0A09, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::MemoryReadStream s(kTen, sizeof(kTen));
		// A start of 10 equals the size and is accepted: standing at the end is a valid position,
		// and only a read from there fails.
		ASSERT_TRUE(s.seek(c.start));
		EXPECT_EQ(c.read(s), c.expected);
		EXPECT_EQ(s.eos(), c.pastEnd);
		EXPECT_EQ(s.err(), c.pastEnd);
		EXPECT_LE(s.pos(), 10);
	}
}

// Typed reads take their bytes straight from the buffer; read(), seek() and pos() must agree
// with them wherever the position is.
TEST(MemoryReadStream, TypedReadsReadAndSeekShareOnePosition) {
	Common::MemoryReadStream s(kTen, sizeof(kTen));
	EXPECT_EQ(s.readUint16LE(), 0x0201u);
	byte b[2];
	EXPECT_EQ(s.read(b, 2), 2u);
	EXPECT_EQ(b[0], 0x03);
	EXPECT_EQ(s.pos(), 4);
	EXPECT_EQ(s.readUint32BE(), 0x05060708u);
	// The position is 8 after 2 + 2 + 4 bytes, so skipping one leaves just the last byte, 0x0A.
	EXPECT_TRUE(s.skip(1));
	EXPECT_EQ(s.readByte(), 0x0A);
	// Taking the last byte does not set eos; the read after it, which finds nothing, does.
	EXPECT_FALSE(s.eos());
	EXPECT_EQ(s.readByte(), 0);
	EXPECT_TRUE(s.eos());
	// Three back from the end of 10 is offset 7, where 08 09 0A read little-endian make 0x0A0908.
	// The seek has to clear the eos left by the failed read.
	ASSERT_TRUE(s.seek(-3, SEEK_END));
	EXPECT_FALSE(s.eos());
	EXPECT_EQ(s.readUint24LE(), 0x0A0908u);
	EXPECT_EQ(s.pos(), 10);
	EXPECT_FALSE(s.eos());
}

TEST(MemoryReadStream, ShortReadReturnsTheCountAndLeavesTheRestOfTheBufferAlone) {
	// The stream sits at the end of a larger buffer so ASan catches any read past its 3 bytes.
	byte *heap = (byte *)malloc(3);
	memcpy(heap, "xyz", 3);
	// The stream becomes the owner of the block, so the test does not free it; the block comes
	// from malloc() because the stream releases it with free().
	Common::MemoryReadStream s(heap, 3, DisposeAfterUse::YES);
	byte out[6];
	// The fill value does not occur in the data, so a byte of out that still holds 0xEE was not
	// written.
	memset(out, 0xEE, sizeof(out));
	EXPECT_EQ(s.read(out, 6), 3u);
	EXPECT_EQ(memcmp(out, "xyz", 3), 0);
	EXPECT_EQ(out[3], 0xEE);
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(s.pos(), 3);
	EXPECT_EQ(s.read(out, 1), 0u);
}

TEST(MemoryReadStream, EmptyStreamOwningNothing) {
	Common::MemoryReadStream s(nullptr, 0, DisposeAfterUse::NO);
	EXPECT_EQ(s.size(), 0);
	EXPECT_FALSE(s.eos());
	EXPECT_EQ(s.readUint32LE(), 0u);
	EXPECT_TRUE(s.eos());
	// With size 0 the one valid position is 0, and seeking there still counts as an accepted seek
	// that clears eos.
	EXPECT_TRUE(s.seek(0, SEEK_END));
	EXPECT_FALSE(s.eos());
}

// Seeks are checked against 0..size(); a refused seek keeps the position, an accepted one
// clears eos. The same rules hold for every seekable stream kind of the host.
TEST(SeekableStreams, SeekBoundsAndEos) {
	struct Case {
		int64 offset;
		int whence;
		bool ok;
		int64 posAfter;
	};
	// Offsets are tried from position 4 of a 12-byte stream. For SEEK_CUR, 8 lands on 12, the end,
	// and is accepted, while 9 would land on 13 and is refused, leaving 4. The last row passes a
	// whence that is none of the three constants, which is refused too.
	const Case cases[] = {
		{0, SEEK_SET, true, 0},
		{12, SEEK_SET, true, 12},
		{13, SEEK_SET, false, 4},
		{-1, SEEK_SET, false, 4},
		{3, SEEK_CUR, true, 7},
		{-4, SEEK_CUR, true, 0},
		{-5, SEEK_CUR, false, 4},
		{8, SEEK_CUR, true, 12},
		{9, SEEK_CUR, false, 4},
		{-12, SEEK_END, true, 0},
		{-1, SEEK_END, true, 11},
		{1, SEEK_END, false, 4},
		{-13, SEEK_END, false, 4},
		{0, 7, false, 4},
	};
	// A 12-byte stream of each kind; the sub-stream is a 12-byte window of a 20-byte parent.
	static const byte kData[20] = {0};
	// Each maker returns a new stream that the caller must delete. The sub-stream's range excludes
	// its end, so 5 to 17 gives 17 - 5 = 12 bytes. The lambdas can use kData without capturing it
	// because it is static.
	const std::vector<std::pair<const char *, std::function<Common::SeekableReadStream *()>>> makers = {
		{"memory", [] { return new Common::MemoryReadStream(kData, 12); }},
		{"sub", [] { return new Common::SeekableSubReadStream(new Common::MemoryReadStream(kData, 20), 5, 17, DisposeAfterUse::YES); }},
		{"endian wrapper", [] { return new Common::SeekableReadStreamEndianWrapper(new Common::MemoryReadStream(kData, 12), true); }},
	};
	for (const auto &m : makers) {
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << m.first << " offset " << c.offset << " whence " << c.whence);
			Common::ScopedPtr<Common::SeekableReadStream> s(m.second());
			ASSERT_EQ(s->size(), 12);
			// Starting away from 0 lets a refused seek be told from one that wrongly went to the
			// start.
			ASSERT_TRUE(s->seek(4));
			EXPECT_EQ(s->seek(c.offset, c.whence), c.ok);
			EXPECT_EQ(s->pos(), c.posAfter);
		}
		SCOPED_TRACE(m.first);
		Common::ScopedPtr<Common::SeekableReadStream> s(m.second());
		// Two bytes are left for a four-byte read, so the position must stop at 12 instead of
		// running on to 14.
		ASSERT_TRUE(s->seek(10));
		EXPECT_EQ(s->readUint32LE(), 0u);
		ASSERT_TRUE(s->eos());
		EXPECT_TRUE(s->err());
		EXPECT_EQ(s->pos(), 12);
		EXPECT_FALSE(s->seek(13));
		EXPECT_TRUE(s->eos());
		EXPECT_EQ(s->pos(), 12);
		// A relative seek counts from the stopped position: 12 - 2 = 10. Had the failed read moved
		// on to 14, this would end at 12.
		EXPECT_TRUE(s->seek(-2, SEEK_CUR));
		EXPECT_FALSE(s->eos());
		EXPECT_EQ(s->pos(), 10);
	}
}

TEST(SeekableStreams, FailedSeekKeepsEos) {
	Common::MemoryReadStream s(kTen, sizeof(kTen));
	// From offset 9 a 16-bit read finds one byte of two, which is enough to set eos.
	s.seek(9);
	s.readUint16LE();
	ASSERT_TRUE(s.eos());
	EXPECT_FALSE(s.seek(100));
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(s.pos(), 10);
}

// Reads lines until eos and returns them. An empty string together with eos means that no line was
// left, as after the final break of "one\ntwo\n"; an empty string without eos is a blank line and
// is kept.
std::vector<std::string> collectLines(const std::string &text, bool handleCR) {
	Common::MemoryReadStream s((const byte *)text.data(), (uint32)text.size());
	std::vector<std::string> lines;
	for (;;) {
		Common::String l = s.readLine(handleCR);
		if (s.eos() && l.empty())
			break;
		lines.push_back(l.c_str());
		// A last line without a line break comes back with its text and eos at once, so it is
		// stored before the loop ends.
		if (s.eos())
			break;
	}
	// An EXPECT is used because gtest's ASSERT macros return without a value, which a function
	// returning a vector cannot do.
	EXPECT_TRUE(s.eos());
	return lines;
}

TEST(ReadLine, LineEndsAndTheLastLine) {
	struct Case {
		std::string text;
		bool handleCR;
		std::vector<std::string> lines;
	};
	// With handleCR, "\r", "\n" and "\r\n" each end one line, so "a\n\r\nb" has two ends and one
	// blank line between them. Without it only "\n" ends a line and "\r" stays in the text. The
	// 5000-character row shows that no fixed buffer limits a line.
	const Case cases[] = {
		{"", true, {}},
		{"one", true, {"one"}},
		{"one\ntwo\n", true, {"one", "two"}},
		{"one\r\ntwo\r\n", true, {"one", "two"}},
		{"one\rtwo\r", true, {"one", "two"}},
		{"a\r\rb", true, {"a", "", "b"}},
		{"a\n\r\nb", true, {"a", "", "b"}},
		{"a\r\n\nb", true, {"a", "", "b"}},
		{"\n", true, {""}},
		{"one\r\ntwo", false, {"one\r", "two"}},
		{"one\rtwo", false, {"one\rtwo"}},
		{std::string(5000, 'x') + "\ny", true, {std::string(5000, 'x'), "y"}},
	};
	for (const Case &c : cases) {
		// The text is cut to 20 characters so that the 5000-character case does not fill the
		// failure message.
		SCOPED_TRACE(testing::Message() << "text \"" << c.text.substr(0, 20) << "\" handleCR " << c.handleCR);
		EXPECT_EQ(collectLines(c.text, c.handleCR), c.lines);
	}
}

// A "\r" may be the first half of "\r\n", which can only be known from the byte after it. Here
// there is none, and finding that out must not leave err set.
TEST(ReadLine, FinalCarriageReturnDoesNotCountAsReadingPastTheEnd) {
	const char text[] = "a\r";
	Common::MemoryReadStream s((const byte *)text, 2);
	EXPECT_EQ(s.readLine(), "a");
	EXPECT_FALSE(s.err());
	EXPECT_EQ(s.pos(), 2);
}

TEST(ReadLine, BufferFormKeepsTheLineEndAndStopsAtTheEnd) {
	const char text[] = "ab\r\ncdefgh";
	Common::MemoryReadStream s((const byte *)text, sizeof(text) - 1);
	// Room for four characters and the terminating zero, so "cdefgh" comes out in two calls,
	// "cdef" and "gh".
	char buf[5];
	ASSERT_NE(s.readLine(buf, sizeof(buf)), nullptr);
	// The "\r\n" arrives as a single "\n", and unlike the String form this one keeps it.
	EXPECT_STREQ(buf, "ab\n");
	ASSERT_NE(s.readLine(buf, sizeof(buf)), nullptr);
	EXPECT_STREQ(buf, "cdef");  // cut at the buffer's size
	ASSERT_NE(s.readLine(buf, sizeof(buf)), nullptr);
	EXPECT_STREQ(buf, "gh");
	// Null comes only when there was nothing left to read; the call that ran into the end but
	// still found "gh" returned the buffer.
	EXPECT_EQ(s.readLine(buf, sizeof(buf)), nullptr);
	EXPECT_TRUE(s.eos());
}

TEST(ReadStream, StringReaders) {
	// The length is given because the text holds a zero byte. Offsets: "abc" at 0, the zero at 3,
	// "def" at 4, the length byte 3 at 7, "xy\r" at 8, "z" at 11 and "tail" at 12.
	const std::string data("abc\0def\x03xy\rz" "tail", 16);
	struct Case {
		const char *name;
		std::function<Common::String(Common::SeekableReadStream &)> read;
		std::string expected;
		int64 posAfter;
	};
	// A terminator is consumed but not returned, so "abc" leaves the position at 4, while a read
	// stopped by its limit of 2 leaves it at 2. The Pascal rows read the length byte at 7 and
	// three characters, ending at 11; the flag turns "\r" into "\n".
	const Case cases[] = {
		{"zero-terminated", [](Common::SeekableReadStream &s) { return s.readString(); }, "abc", 4},
		{"other terminator", [](Common::SeekableReadStream &s) { return s.readString('c'); }, "ab", 3},
		{"limited", [](Common::SeekableReadStream &s) { return s.readString(0, 2); }, "ab", 2},
		{"unterminated to the end", [](Common::SeekableReadStream &s) { s.seek(12); return s.readString(); }, "tail", 16},
		{"fixed keeps zeros", [](Common::SeekableReadStream &s) { return s.readFixedString(6); }, std::string("abc\0de", 6), 6},
		{"fixed cut at the end", [](Common::SeekableReadStream &s) { s.seek(14); return s.readFixedString(6); }, "il", 16},
		{"pascal with CR", [](Common::SeekableReadStream &s) { s.seek(7); return s.readPascalString(true); }, "xy\n", 11},
		{"pascal raw", [](Common::SeekableReadStream &s) { s.seek(7); return s.readPascalString(false); }, "xy\r", 11},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::MemoryReadStream s((const byte *)data.data(), (uint32)data.size());
		EXPECT_EQ(c.read(s).str(), c.expected);
		EXPECT_EQ(s.pos(), c.posAfter);
	}
}

TEST(ReadStream, ReadStreamCopiesUpToTheEnd) {
	Common::MemoryReadStream s(kTen, sizeof(kTen));
	s.seek(7);
	// Five bytes are asked for at offset 7 and three exist, so the new stream holds three and the
	// source reports eos. The caller owns the result, hence the ScopedPtr.
	Common::ScopedPtr<Common::SeekableReadStream> part(s.readStream(5));
	ASSERT_EQ(part->size(), 3);
	EXPECT_EQ(part->readByte(), 0x08);
	EXPECT_TRUE(s.eos());
}

TEST(MemoryWriteStream, OverflowStoresWhatFitsAndSetsErr) {
	byte buf[8];
	memset(buf, 0xAA, sizeof(buf));
	// The stream is told of only half the array; the other four bytes are a guard that must keep
	// 0xAA.
	Common::MemoryWriteStream w(buf, 4);
	w.writeUint16BE(0x0102);
	EXPECT_FALSE(w.err());
	// Little-endian order sends 03 04 05 06, and only 03 and 04 still fit. The part that fits is
	// kept, not dropped with the rest.
	w.writeUint32LE(0x06050403);
	EXPECT_TRUE(w.err());
	EXPECT_EQ(w.pos(), 4);
	const byte expected[8] = {1, 2, 3, 4, 0xAA, 0xAA, 0xAA, 0xAA};
	EXPECT_EQ(memcmp(buf, expected, 8), 0);
	EXPECT_FALSE(w.seek(5));
	EXPECT_TRUE(w.seek(-4, SEEK_END));
	// The earlier overflow does not block a later write that has room.
	EXPECT_EQ(w.write("z", 1), 1u);
	EXPECT_EQ(buf[0], 'z');
}

TEST(MemoryWriteStreamDynamic, GrowsOverwritesAndHandsItsBufferOver) {
	// With DisposeAfterUse::NO the buffer outlives the stream and becomes the caller's to free.
	// The ScopedPtr lets the stream be destroyed before the buffer is read.
	Common::ScopedPtr<Common::MemoryWriteStreamDynamic> w(new Common::MemoryWriteStreamDynamic(DisposeAfterUse::NO));
	std::string big(70000, 'q');
	w->write(big.data(), (uint32)big.size());
	w->writeUint32BE(0x41424344);
	EXPECT_EQ(w->size(), 70004);
	// Writing inside the existing data replaces bytes without growing the stream: the size stays
	// 70004, and a seek to 70005 is refused without setting err.
	ASSERT_TRUE(w->seek(1));
	w->writeByte('!');
	EXPECT_EQ(w->size(), 70004);
	EXPECT_FALSE(w->seek(70005));
	EXPECT_FALSE(w->err());
	// Pointer and size are fetched before reset(), since the stream cannot be asked afterwards.
	byte *data = w->getData();
	uint32 size = (uint32)w->size();
	w.reset();
	// The read stream frees the buffer with free(); ASan reports a mismatch or a leak.
	Common::MemoryReadStream r(data, size, DisposeAfterUse::YES);
	EXPECT_EQ(r.readUint16BE(), ('q' << 8) | '!');
	r.seek(-4, SEEK_END);
	EXPECT_EQ(r.readUint32BE(), 0x41424344u);
}

// Writes of every small size and of larger ones, meeting the end of the buffer as it grows at
// every place, then written over after a seek back and past the end from just before it, leave
// the bytes, the size and the position a plain model of the stream has.
TEST(MemoryWriteStreamDynamic, WritesOfEverySizeLeaveWhatAPlainModelHas) {
	Common::MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
	std::vector<byte> model;
	uint32 at = 0, counter = 0;
	// Writes n bytes to the stream and to the model, keeping at as the model's position. n must
	// not exceed 16, the size of src; the largest used is 9. The source bytes follow a running
	// counter, and as 37 is odd they repeat only after 256 bytes, so misplaced data shows.
	auto write = [&](uint32 n) {
		byte src[16];
		for (uint32 i = 0; i < n; i++)
			src[i] = (byte)(++counter * 37 + 11);
		EXPECT_EQ(w.write(src, n), n);
		// The model grows only when a write ends past its end; a write inside it just replaces
		// bytes, as the stream must do.
		if (model.size() < at + n)
			model.resize(at + n);
		memcpy(model.data() + at, src, n);
		at += n;
	};
	// One round writes 1 + 2 + ... + 9 = 45 bytes, so 300 rounds leave 13500, with writes meeting
	// the buffer's end at varied places.
	for (int round = 0; round < 300; round++)
		for (uint32 n = 1; n <= 9; n++)
			write(n);
	ASSERT_TRUE(w.seek(100));
	at = 100;
	for (uint32 n = 1; n <= 9; n++)
		write(n);
	EXPECT_EQ(w.size(), (int64)model.size());
	// From 13498, the write of 4 replaces two bytes and appends two, and the write of 1 makes the
	// size 13503.
	ASSERT_TRUE(w.seek(-2, SEEK_END));
	at = (uint32)model.size() - 2;
	write(4);
	write(1);
	EXPECT_FALSE(w.err());
	EXPECT_EQ(w.pos(), (int64)at);
	// An ASSERT, because the comparison below reads model.size() bytes from both buffers.
	ASSERT_EQ(w.size(), (int64)model.size());
	EXPECT_EQ(memcmp(w.getData(), model.data(), model.size()), 0);
}

TEST(MemorySeekableReadWriteStream, ReadsBackWhatWasWritten) {
	Common::MemorySeekableReadWriteStream s;
	s.writeUint32LE(0xCAFEBABE);
	s.writeString("hi");
	ASSERT_TRUE(s.seek(0));
	EXPECT_EQ(s.readUint32LE(), 0xCAFEBABEu);
	EXPECT_EQ(s.readFixedString(2), "hi");
	EXPECT_FALSE(s.eos());
	// The zero together with eos shows that writeString stored no terminator after "hi".
	EXPECT_EQ(s.readByte(), 0);
	EXPECT_TRUE(s.eos());
}

TEST(SubStreams, WindowOfTheParent) {
	Common::MemoryReadStream parent(kTen, sizeof(kTen));
	// The window covers offsets 2 to 5 of the parent, the values 03 to 06, with 6 excluded.
	Common::SeekableSubReadStream sub(&parent, 2, 6);
	EXPECT_EQ(sub.size(), 4);
	EXPECT_EQ(sub.readUint16BE(), 0x0304);
	parent.seek(0);  // someone else moves the parent: the sub-stream keeps its own place
	EXPECT_EQ(sub.readUint16BE(), 0x0506);
	EXPECT_FALSE(sub.eos());
	// The parent still has 0x07 at this place; the window's end hides it, so the read fails just
	// as at the end of real data.
	EXPECT_EQ(sub.readByte(), 0);
	EXPECT_TRUE(sub.eos());
	EXPECT_TRUE(sub.err());
	EXPECT_TRUE(sub.seek(-1, SEEK_END));
	EXPECT_EQ(sub.readByte(), 0x06);
}

TEST(SubStreams, WindowReachingPastTheParentsEnd) {
	Common::MemoryReadStream parent(kTen, sizeof(kTen));
	// The window claims 14 - 8 = 6 bytes, but the parent has only two of them.
	Common::SeekableSubReadStream sub(&parent, 8, 14);
	byte out[6];
	memset(out, 0xEE, sizeof(out));
	EXPECT_EQ(sub.read(out, 6), 2u);
	EXPECT_EQ(out[0], 0x09);
	EXPECT_EQ(out[2], 0xEE);
	EXPECT_TRUE(sub.eos());
	// Seeks are checked against the claimed size of 6, so 5 is accepted although nothing can be
	// read there.
	EXPECT_TRUE(sub.seek(5));
	EXPECT_EQ(sub.readByte(), 0);
	EXPECT_TRUE(sub.eos());
}

TEST(SubStreams, PlainSubStreamStopsAtItsLength) {
	Common::MemoryReadStream parent(kTen, sizeof(kTen));
	parent.seek(3);
	Common::SubReadStream sub(&parent, 3);
	// This kind starts where the parent stands, at offset 3, and covers 04 05 06; the fourth byte
	// is missing and reads as zero.
	EXPECT_EQ(sub.readUint32BE(), 0x04050600u);
	EXPECT_TRUE(sub.eos());
	// Reading moved the parent itself by the three bytes consumed.
	EXPECT_EQ(parent.pos(), 6);
}

TEST(EndianWrapper, ReadsInTheChosenOrderAndOwnsItsParent) {
	struct Case {
		bool bigEndian;
		uint16 u16;
		uint32 u32;
		int16 s16;
		int32 s32;
	};
	// The four reads use 2 + 4 + 2 + 4 = 12 bytes, the whole array. The high bytes from offset 6
	// on make the signed reads negative: FF FE is -2 big-endian and, as 0xFEFF, -257
	// little-endian.
	const byte data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA};
	const Case cases[] = {
		{true, 0x0102, 0x03040506, (int16)0xFFFE, (int32)0xFDFCFBFA},
		{false, 0x0201, 0x06050403, (int16)0xFEFF, (int32)0xFAFBFCFD},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bigEndian ? "big-endian" : "little-endian");
		byte *copy = (byte *)malloc(sizeof(data));
		memcpy(copy, data, sizeof(data));
		// Ownership is chained: the wrapper deletes the memory stream, which frees the copy.
		Common::SeekableReadStreamEndianWrapper w(new Common::MemoryReadStream(copy, sizeof(data), DisposeAfterUse::YES), c.bigEndian);
		EXPECT_EQ(w.isBE(), c.bigEndian);
		EXPECT_EQ(w.readUint16(), c.u16);
		EXPECT_EQ(w.readUint32(), c.u32);
		EXPECT_EQ(w.readSint16(), c.s16);
		EXPECT_EQ(w.readSint32(), c.s32);
		EXPECT_FALSE(w.eos());
		EXPECT_EQ(w.readUint16(), 0);
		EXPECT_TRUE(w.eos());
	}
}

TEST(WriteStream, CopiesFromAReadStream) {
	Common::MemoryReadStream src(kTen, sizeof(kTen));
	src.seek(3);
	Common::MemoryWriteStreamDynamic dst(DisposeAfterUse::YES);
	// Without a count the rest of the source is copied, 10 - 3 = 7 bytes. With a count of 5 at
	// offset 8, only the two that remain are copied, making 9 in all.
	EXPECT_EQ(dst.writeStream(&src), 7u);
	EXPECT_EQ(memcmp(dst.getData(), kTen + 3, 7), 0);
	src.seek(8);
	EXPECT_EQ(dst.writeStream(&src, 5), 2u);
	EXPECT_EQ(dst.size(), 9);
}

} // namespace

// Growth that memory cannot give throws, as any allocation does, rather than leave the stream
// to take the writes after it that still fit, with a hole where the lost bytes were.
TEST(MemoryWriteStreamDynamic, GrowthThatMemoryCannotGiveThrows) {
	Testing::expectOutOfMemory(64, [] { return true; }, [] {
		const std::string block(1 << 20, 'b');
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		// The loop asks for 256 blocks of 1 MiB, 256 MiB in total, unless a growth step throws
		// first.
		for (int i = 0; i < 256; i++)
			out.write(block.data(), (uint32)block.size());
	});
}
