/*
 * Builds XMIDI songs from nested IFF chunks and plays the input through the XMIDI parser.
 */
#include "fuzz.h"
#include "midi_target.h"

namespace {

Fuzz::Bytes chunk(const char *tag, const Fuzz::Bytes &body) {
	Fuzz::ByteWriter w;
	w.tag(tag).be32((uint32)body.size()).raw(body);
	// IFF chunks start at even offsets, so an odd body gets a pad byte that the length does not
	// count.
	if (body.size() & 1)
		w.u8(0);
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// Controllers 116/117 loop the second note twice.
	const Bytes evnt = { 0xC0, 0x05, 0x90, 0x3C, 0x40, 0x0A, 0x14, 0xB0, 0x74, 0x02, 0x90, 0x40, 0x40,
		                 0x05, 0x0A, 0xB0, 0x75, 0x7F, 0x05, 0xFF, 0x2F, 0x00 };
	// In these events a note-on carries its own duration: 0x3C sounds for 0x0A = 10 ticks, and the
	// next byte, 0x14, waits 20.
	ByteWriter dir, form, cat, song;
	dir.tag("XDIR").raw(chunk("INFO", Bytes{ 0x01, 0x00 }));
	form.tag("XMID").raw(chunk("TIMB", Bytes{ 0x01, 0x00, 0x05, 0x00 })).raw(chunk("EVNT", evnt));
	cat.tag("XMID").raw(chunk("FORM", form.bytes()));
	song.raw(chunk("FORM", dir.bytes())).raw(chunk("CAT ", cat.bytes()));
	seeds.add("song", song.bytes());
	seeds.add("single-form", chunk("FORM", form.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playMidi(MidiParser::createParser_XMIDI(), data, size);
}
