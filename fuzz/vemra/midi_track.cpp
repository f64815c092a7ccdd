// A compact MIDI music track played on a recording device for two seconds of the fake clock:
// running status, system-exclusive skips, the delays, the end of the track and its loop.

#include "fuzz.h"

#include "audio/softsynth/softsynth.h"
#include "testing/testing.h"

#include "fixtures/midi_track_writer.h"
#include "vemra/midi.h"

using VemraFixtures::MidiTrackWriter;

namespace {

MidiDriver *makeDriver() {
	return new MidiDriver_Recording();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("notes", MidiTrackWriter()
	                       .header(300, 7)
	                       .event(0x90, 60, 100, 10)
	                       .running(62, 100, 0x103)
	                       .event(0x80, 60, 0, 0, true)
	                       .shortEvent(0xC0, 5, 3)
	                       .sysEx({ 1, 2, 3 }, 2)
	                       .event(0xB0, 7, 90, 1)
	                       .end()
	                       .bytes());
	seeds.add("loop", MidiTrackWriter().event(0x90, 60, 64, 5).end().bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	MidiDriver::setTestFactory(&makeDriver);
	{
		Vemra::MidiMusic music;
		const Common::Array<byte> track(data, (uint32)size);
		if (music.playMusic(&track)) {
			music.setVolume(200);
			host.advanceTime(1000);
			music.setVolume(0);
			host.advanceTime(1000);
		}
		Fuzz::keep(music.pos + music.status);
	}
	MidiDriver::setTestFactory(nullptr);
}
