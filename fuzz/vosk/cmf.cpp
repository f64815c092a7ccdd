// CMF songs: the input is the song, played through the parser and the FM driver on a recording
// chip for up to 20 seconds of timer calls, or until it ends.

#include "fuzz.h"

#include "testing/recording_opl.h"

#include "fixtures/music_writer.h"
#include "vosk/midi.h"

using namespace VoskFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("note", shortSong());
	CmfWriter w;
	w.instrument({ 0x01, 0x02, 0x10, 0x20, 0xF0, 0xF1, 0x33, 0x34, 0, 1, 0x0E });
	w.instrument({ 0x11, 0x12, 0x50, 0x60, 0xA0, 0xA1, 0x43, 0x44, 2, 3, 0x0F });
	w.event(0, { 0xB0, 0x67, 1 }).event(0, { 0xC1, 1 }).event(0, { 0x9C, 40, 90 }).event(0, { 0x91, 60, 100 });
	w.event(0, { 62, 80 }).event(0, { 0xFF, 0x01, 2, 'h', 'i' }).event(10, { 0x91, 60, 0 }).event(5, { 0xE0, 0, 0x40 });
	w.event(10, { 0x81, 62, 0 }).event(0, { 0xB0, 0x67, 0 });
	seeds.add("rhythm", w.build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Bytes song(data, data + size);
	Testing::RecordingOpl *chip = new Testing::RecordingOpl();
	Vosk::MidiPlayer player(nullptr, chip);
	player.playMusic(song.data(), song.size());
	for (int i = 0; i < 5000 && player.isPlaying(); i++) {
		player.updateTimer();
		if (chip->writes.size() > 100000)
			chip->clear();
	}
	keep(player.driver().registerValue(0xB0));
}
