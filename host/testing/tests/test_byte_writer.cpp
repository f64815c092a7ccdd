// The byte appenders the fixture writers share.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "testing/byte_writer.h"

#include "common/array.h"

#include <vector>

namespace {

typedef Common::Array<byte> Bytes;

Bytes bytesOf(std::initializer_list<byte> list) {
	return Bytes(list.begin(), list.size());
}

// Each value's bytes differ in every position, so a swapped or dropped byte shows; the arguments
// wider than the field keep only their low bytes.
TEST(ByteWriter, IntegersAppendedInEitherOrder) {
	struct Case {
		const char *name;
		void (*append)(Bytes &, uint32);
		uint32 value;
		Bytes expected;
	};
	const Case cases[] = {
		{ "LE16", Testing::appendLE16<Bytes>, 0x1234, bytesOf({ 0x34, 0x12 }) },
		{ "BE16", Testing::appendBE16<Bytes>, 0x1234, bytesOf({ 0x12, 0x34 }) },
		{ "LE16 of a wider value", Testing::appendLE16<Bytes>, 0x12345678, bytesOf({ 0x78, 0x56 }) },
		{ "BE16 of a wider value", Testing::appendBE16<Bytes>, 0x12345678, bytesOf({ 0x56, 0x78 }) },
		{ "BE16 of -2", Testing::appendBE16<Bytes>, (uint32)-2, bytesOf({ 0xFF, 0xFE }) },
		{ "LE24", Testing::appendLE24<Bytes>, 0x12345678, bytesOf({ 0x78, 0x56, 0x34 }) },
		{ "BE24", Testing::appendBE24<Bytes>, 0x12345678, bytesOf({ 0x34, 0x56, 0x78 }) },
		{ "LE32", Testing::appendLE32<Bytes>, 0x12345678, bytesOf({ 0x78, 0x56, 0x34, 0x12 }) },
		{ "BE32", Testing::appendBE32<Bytes>, 0x12345678, bytesOf({ 0x12, 0x34, 0x56, 0x78 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes out = bytesOf({ 0xAA });
		c.append(out, c.value);
		Bytes expected = bytesOf({ 0xAA });
		expected.push_back(c.expected);
		EXPECT_EQ(expected, out) << "appended after what is there";
	}
}

TEST(ByteWriter, IntegersWrittenOverTheBytesThere) {
	struct Case {
		const char *name;
		void (*write)(std::vector<byte> &, uint32, uint32);
		uint width;
		std::vector<byte> expected; // the value's bytes
	};
	const Case cases[] = {
		{ "LE16", Testing::writeLE16<std::vector<byte> >, 2, { 0x78, 0x56 } },
		{ "BE16", Testing::writeBE16<std::vector<byte> >, 2, { 0x56, 0x78 } },
		{ "LE32", Testing::writeLE32<std::vector<byte> >, 4, { 0x78, 0x56, 0x34, 0x12 } },
		{ "BE32", Testing::writeBE32<std::vector<byte> >, 4, { 0x12, 0x34, 0x56, 0x78 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// At the start, and at the last offset that still holds the whole value.
		for (uint32 at : { 0u, 6u - c.width }) {
			std::vector<byte> out(6, 0xEE);
			c.write(out, at, 0x12345678);
			std::vector<byte> expected(6, 0xEE);
			std::copy(c.expected.begin(), c.expected.end(), expected.begin() + at);
			EXPECT_EQ(expected, out) << "at " << at;
		}
		// One past the last valid offset, and far past the end: a test failure, nothing written.
		for (uint32 at : { 7u - c.width, 6u, 0xFFFFFFFFu }) {
			std::vector<byte> out(6, 0xEE);
			EXPECT_NONFATAL_FAILURE(c.write(out, at, 0x12345678), "past the end of 6 bytes");
			EXPECT_EQ(std::vector<byte>(6, 0xEE), out) << "at " << at;
		}
	}
}

TEST(ByteWriter, BytesTextsAndArraysAppended) {
	Bytes out;
	const byte raw[] = { 1, 2, 3 };
	Testing::appendBytes(out, raw, 2);
	Testing::appendText(out, "ab");
	Testing::appendTextZ(out, "cd");
	Testing::appendText(out, Common::String("e"));
	Testing::appendTextZ(out, Common::String("f"));
	Testing::appendTag(out, "WAVEfmt ");
	Testing::appendField(out, "ghi", 5);
	Testing::appendField(out, "jklm", 2);
	Testing::appendField(out, Common::String("n"), 2);
	Testing::appendAll(out, std::vector<byte>{ 9, 8 });
	Testing::appendAll(out, bytesOf({ 7 }));
	EXPECT_EQ(bytesOf({ 1, 2, 'a', 'b', 'c', 'd', 0, 'e', 'f', 0, 'W', 'A', 'V', 'E', 'g', 'h', 'i', 0, 0, 'j', 'k', 'n', 0, 9, 8, 7 }), out);
}

} // End of namespace
