/*
 * Builds small Standard MIDI Files and plays the input through the SMF parser. chunk() frames a
 * body with its tag and big-endian length, and header() uses it for the leading chunk, which must
 * come before the tracks.
 */
#include "fuzz.h"
#include "midi_target.h"

namespace {

Fuzz::Bytes chunk(const char *tag, const Fuzz::Bytes &body) {
	Fuzz::ByteWriter w;
	w.tag(tag).be32((uint32)body.size()).raw(body);
	return w.bytes();
}

Fuzz::Bytes header(uint16 format, uint16 tracks, uint16 division) {
	Fuzz::ByteWriter w;
	w.be16(format).be16(tracks).be16(division);
	return chunk("MThd", w.bytes());
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// The tempo 0x075300 is 480000 microseconds a quarter note. The second note ends by running
	// status with velocity 0 instead of a note-off, and a system exclusive message follows.
	const Bytes notes = { 0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64,
		                  0x0A, 0x80, 0x3C, 0x00, 0x0A, 0x90, 0x3E, 0x64, 0x0A, 0x3E, 0x00, 0x00, 0xF0, 0x03,
		                  0x7E, 0x7F, 0xF7, 0x00, 0xFF, 0x2F, 0x00 };
	ByteWriter type0;
	type0.raw(header(0, 1, 96)).raw(chunk("MTrk", notes));
	seeds.add("type0", type0.bytes());
	const Bytes tempo = { 0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
	// The delta 0x81 0x14 takes two bytes: 1 * 128 + 20 = 148 ticks.
	const Bytes a = { 0x00, 0x91, 0x30, 0x40, 0x81, 0x14, 0x81, 0x30, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
	ByteWriter type1;
	type1.raw(header(1, 3, 96)).raw(chunk("MTrk", tempo)).raw(chunk("MTrk", a)).raw(chunk("MTrk", notes));
	seeds.add("type1", type1.bytes());
	ByteWriter riff;
	const Bytes inner = type0.bytes();
	// The RIFF size counts the 12 bytes of "RMID", "data" and the data length besides the file
	// itself.
	riff.tag("RIFF").le32((uint32)inner.size() + 12).tag("RMID").tag("data").le32((uint32)inner.size()).raw(inner);
	seeds.add("rmid", riff.bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playMidi(MidiParser::createParser_SMF(), data, size);
}
