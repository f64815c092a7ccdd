#ifndef FUZZ_SUPPORT_MIDI_TARGET_H
#define FUZZ_SUPPORT_MIDI_TARGET_H

// A MIDI parser over the input: loads it, then plays every track for a bounded number of
// timer ticks into a driver that only counts.

#include "fuzz.h"

#include "audio/mididrv.h"
#include "audio/midiparser.h"
#include "common/ptr.h"

namespace Fuzz {

class CountingMidiDriver : public MidiDriver_BASE {
public:
	void send(uint32 b) override { keep(b); }
	void sysEx(const byte *msg, uint16 length) override { keep(length ? msg[0] + msg[length - 1] : 0); }
	void metaEvent(byte type, const byte *data, uint16 length) override { keep(type + (length ? data[length - 1] : 0)); }
};

inline void playMidi(MidiParser *made, const byte *data, size_t size) {
	Common::ScopedPtr<MidiParser> parser(made);
	CountingMidiDriver driver;
	// The parser reads the song in place, so it gets a copy that ends where the input ends.
	Common::Array<byte> song(data, (uint32)size);
	parser->setMidiDriver(&driver);
	parser->setTimerRate(20000);
	parser->property(MidiParser::mpAutoLoop, 1);
	if (!parser->loadMusic(song.data(), (uint32)song.size()))
		return;
	for (int track = 0; track < parser->getNumTracks() && track < 8; track++) {
		if (!parser->setTrack(track))
			continue;
		for (int tick = 0; tick < 500; tick++)
			parser->onTimer();
	}
	parser->unloadMusic();
}

} // End of namespace Fuzz

#endif
