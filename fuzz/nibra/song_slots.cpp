// Songs of the music file loaded into the song buffer's slots and played on the music driver:
// the first byte picks the runtime version and the slot count; the input is MIDIFILE.DAT. Each
// song is loaded into a slot, played on a channel and sequenced for a few driver ticks; then
// the songs are queued on the two song channels and played in turn.

#include "fuzz.h"

#include <cstdlib>

#include "common/ptr.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "nibra/midi_driver.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace NibraFixtures;

namespace {

NibraFixtures::Bytes song(byte version, std::initializer_list<int> events) {
	NibraFixtures::Bytes e;
	if (version == 0)
		e.push_back(0);
	for (int v : events)
		e.push_back((byte)v);
	return songRecord(10000, e);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<NibraFixtures::Bytes> newest, older;
	newest.push_back(song(1, { 0, 0xC0, 10, 0, 0x90, 60, 100, 20, 0x80, 60, 0, 0, 0xB0, 10, 3, 5, 0xFF, 0x2F, 0 }));
	newest.push_back(song(1, { 0, 0xB0, 7, 80, 1, 0xFF, 0x51, 3, 7, 0xA1, 0x20, 0x81, 0x10, 0xFF, 0x2F, 0 }));
	older.push_back(song(0, { 0x90, 64, 90, 10, 0x80, 64, 0, 5, 0xE0, 0, 64, 0, 0xFF, 0x2F, 0 }));
	seeds.add("newest", chosen(2, midiFileWith(newest)));
	seeds.add("newest-lower", chosen(5, midiFileWith(newest, true)));
	seeds.add("older", chosen(0, midiFileWith(older)));
	seeds.add("many-slots", chosen(2 + 3 * 7, midiFileWith(newest)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte version = 1 + c.value % 3;
	const uint16 slots = (uint16)(c.value / 3 % 20);
	Testing::TestHost host;
	SceneFiles files;
	if (!writeScene(host, "VIX/ENGLISH", files) || !host.writeGameFile("VIX/ENGLISH/MIDIFILE.DAT", c.rest, c.restSize))
		return;
	Common::ScopedPtr<Nibra::NibraEngine> e = makeEngine(host, "vix", version);
	if (!e)
		return;
	e->gameConfigInit();
	e->iniReadGameConfig();
	if (!e->iniSelectGameDataPath(2))
		abort();
	Common::Array<byte> work(Nibra::kSceneWorkBufferLarge);
	uint32 sum = 0;
	if (e->assetsLoad(0x4000, work.data())) {
		e->sceneEntryInit(slots);
		const uint16 songs = MIN<uint16>(e->midiEntryCount(), 32);
		for (uint16 s = 0; s < songs; s++) {
			const uint16 slot = slots ? (uint16)(s % slots) : 0;
			sum += e->sceneEntryLoad(s, slot);
			e->midiPlaySongAtFrame((uint16)(s % 7), slot);
			if (Nibra::MidiPlyrDriver *d = e->midiDriver()) {
				for (int t = 0; t < 8; t++)
					d->timeCallback();
				sum += d->musicIsSongPlaying((uint16)(s % 6));
			}
		}
		e->sceneEntryStop();
		// The song channels load the songs at the two ends of the buffer and play them in turn.
		for (uint16 s = 0; s < songs; s++) {
			const uint16 markers[3] = { 10, 11, 12 };
			e->midiAddTrackEntry((uint16)(s % 3), s, 20, 1, (uint16)(s % 4), markers);
		}
		for (int frame = 0; frame < 12; frame++) {
			if (Nibra::MidiPlyrDriver *d = e->midiDriver())
				for (int t = 0; t < 4; t++)
					d->timeCallback();
			e->midiPollChannels(4);
			sum += e->midiChannel(0).entryCount + e->midiChannel(1).loadedLength;
		}
		if (e->midiChannel(0).loadedLength > e->songBuffer().size() || e->midiChannel(1).loadedLength > e->songBuffer().size())
			abort();
		e->midiStopAndFireKeys(0);
		e->midiStopAndFireKeys(1);
	}
	e->assetsUnload();
	Fuzz::keep(sum);
}
