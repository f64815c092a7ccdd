// The game's own songs on the OPL driver: the song is played on a recording chip and its timer
// run for a bounded time, with the controllers and bends the songs use.

#include "fuzz.h"

#include "fixtures/audio_fixtures.h"
#include "tovan/music.h"

using TovanTest::OplSongBuilder;

namespace {

const std::initializer_list<byte> kInstrument = {0x21, 0x31, 0x4A, 0x85, 0xF2, 0xF3, 0x54, 0x55, 0x01, 0x02, 0x0E};

// The timer runs at 120 Hz: about ten seconds of song.
const int kTicks = 1200;

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	seeds.add("note", OplSongBuilder().instrument(1, kInstrument).event(0, {0xC0, 0x01}).event(0, {0x90, 69, 100}).event(20, {69, 0}).build(true, 50));
	OplSongBuilder chords;
	chords.instrument(0, kInstrument).instrument(3, kInstrument);
	for (byte i = 0; i < 10; i++)
		chords.event(i, {0x90, (byte)(40 + i), 127});
	chords.event(5, {0xB0, 104, 100}).event(5, {0xB0, 105, 64}).event(3, {0xB0, 7, 90}).event(2, {0x80, 40, 0});
	chords.event(1, {0xC1, 0x03}).event(1, {0x91, 50, 70}).event(200, {0xE0, 0x00, 0x40});
	seeds.add("chords", chords.build(true, 10));
	seeds.add("no-end", OplSongBuilder().instrument(0, kInstrument).event(0, {0x90, 60, 100}).event(1, {60, 0}).build(false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Tovan::Music music;
	music.initWithChip(new TovanTest::RecordingOpl());
	const Common::Array<byte> song(data, (uint32)size);
	if (!music.playSongData(song))
		return;
	for (int i = 0; i < kTicks && music.isSongPlaying(); i++)
		music.onTimer();
	keep(music.debugState().voices[0].note);
}
