#ifndef TESTING_BYTE_WRITER_H
#define TESTING_BYTE_WRITER_H

// Byte appenders for the fixture writers: integers in either byte order, appended to a byte
// container or written over bytes it already holds, and raw bytes, texts and other arrays
// appended. Any container with push_back, size and operator[] will do (Common::Array<byte>,
// std::vector<byte>). An integer argument keeps only its low 16, 24 or 32 bits, whatever its
// type; the bytes never depend on the machine's own byte order.

#include <gtest/gtest.h>

#include "common/str.h"
#include "common/types.h"

#include <string.h>

namespace Testing {

namespace ByteWriterDetail {

template<class Container>
void appendLE(Container &out, uint32 v, uint n) {
	for (uint i = 0; i < n; i++)
		out.push_back((byte)(v >> (8 * i)));
}

template<class Container>
void appendBE(Container &out, uint32 v, uint n) {
	for (uint i = n; i-- > 0;)
		out.push_back((byte)(v >> (8 * i)));
}

// Whether n bytes from at lie inside out; a write outside it fails the running test.
template<class Container>
bool fits(const Container &out, uint32 at, uint n) {
	const size_t size = out.size();
	if (at <= size && size - at >= n)
		return true;
	ADD_FAILURE() << "a " << n << "-byte write at " << at << " is past the end of " << size << " bytes";
	return false;
}

template<class Container>
void writeLE(Container &out, uint32 at, uint32 v, uint n) {
	if (fits(out, at, n))
		for (uint i = 0; i < n; i++)
			out[at + i] = (byte)(v >> (8 * i));
}

template<class Container>
void writeBE(Container &out, uint32 at, uint32 v, uint n) {
	if (fits(out, at, n))
		for (uint i = 0; i < n; i++)
			out[at + i] = (byte)(v >> (8 * (n - 1 - i)));
}

} // End of namespace ByteWriterDetail

// --- appended at the end ---

template<class Container> void appendLE16(Container &out, uint32 v) { ByteWriterDetail::appendLE(out, v, 2); }
template<class Container> void appendLE24(Container &out, uint32 v) { ByteWriterDetail::appendLE(out, v, 3); }
template<class Container> void appendLE32(Container &out, uint32 v) { ByteWriterDetail::appendLE(out, v, 4); }
template<class Container> void appendBE16(Container &out, uint32 v) { ByteWriterDetail::appendBE(out, v, 2); }
template<class Container> void appendBE24(Container &out, uint32 v) { ByteWriterDetail::appendBE(out, v, 3); }
template<class Container> void appendBE32(Container &out, uint32 v) { ByteWriterDetail::appendBE(out, v, 4); }

// --- written over bytes already there (the bytes at..at+width-1 must exist) ---

template<class Container> void writeLE16(Container &out, uint32 at, uint32 v) { ByteWriterDetail::writeLE(out, at, v, 2); }
template<class Container> void writeLE32(Container &out, uint32 at, uint32 v) { ByteWriterDetail::writeLE(out, at, v, 4); }
template<class Container> void writeBE16(Container &out, uint32 at, uint32 v) { ByteWriterDetail::writeBE(out, at, v, 2); }
template<class Container> void writeBE32(Container &out, uint32 at, uint32 v) { ByteWriterDetail::writeBE(out, at, v, 4); }

// --- raw bytes, texts and arrays ---

template<class Container>
void appendBytes(Container &out, const byte *bytes, size_t n) {
	for (size_t i = 0; i < n; i++)
		out.push_back(bytes[i]);
}

// Every element of another byte array (any container that can be walked with a range for).
template<class Container, class Source>
void appendAll(Container &out, const Source &more) {
	for (byte b : more)
		out.push_back(b);
}

// The text's characters, without its terminating zero.
template<class Container>
void appendText(Container &out, const char *text) {
	appendBytes(out, (const byte *)text, strlen(text));
}

template<class Container>
void appendText(Container &out, const Common::String &text) {
	appendBytes(out, (const byte *)text.c_str(), text.size());
}

// The text's characters and its terminating zero.
template<class Container>
void appendTextZ(Container &out, const char *text) {
	appendBytes(out, (const byte *)text, strlen(text) + 1);
}

template<class Container>
void appendTextZ(Container &out, const Common::String &text) {
	appendBytes(out, (const byte *)text.c_str(), text.size() + 1);
}

// A four-character tag: the first four characters, whatever follows them.
template<class Container>
void appendTag(Container &out, const char *tag) {
	appendBytes(out, (const byte *)tag, 4);
}

// A field of exactly width bytes: the text's first characters, zeros after them.
template<class Container>
void appendField(Container &out, const char *text, uint32 width) {
	const size_t n = strlen(text);
	for (uint32 i = 0; i < width; i++)
		out.push_back(i < n ? (byte)text[i] : 0);
}

template<class Container>
void appendField(Container &out, const Common::String &text, uint32 width) {
	for (uint32 i = 0; i < width; i++)
		out.push_back(i < text.size() ? (byte)text[i] : 0);
}

} // End of namespace Testing

#endif
