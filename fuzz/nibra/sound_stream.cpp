// The sound file as a scene plays it: the choice byte picks the runtime version (bits 0-1)
// and the gulvern title (bit 2); the rest is VOCFILE.DAT. Each of its first entries is
// started and its buffers refilled through the paged file, its cues fired; then the input's
// last 82 bytes are unpacked as a saved sound state and the sound restarted from there.

#include "fuzz.h"

#include <cstdlib>

#include "common/ptr.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/voc_writer.h"
#include "nibra/nibra.h"
#include "nibra/sound_stream.h"
#include "testing/testing.h"

using namespace NibraFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<NibraFixtures::Bytes> entries;
	entries.push_back(compressedSpeech(40000, 9000));
	entries.push_back(compressedSpeech(300, 100, 0xD3));
	seeds.add("compressed", chosen(0x03, vocFileOf('W', entries)));
	seeds.add("compressed-window", chosen(0x02, vocFileOf('W', entries)));
	NibraFixtures::Bytes plain;
	NibraFixtures::Bytes samples = patternBytes(30000, 4);
	putPlainData(plain, 0xA5, samples);
	putPlainBlock(plain, 4, bytesOf({ 1, 0 }));
	putPlainBlock(plain, 6, bytesOf({ 1, 0 }));
	putPlainBlock(plain, 2, NibraFixtures::Bytes(samples.data(), 5000));
	putPlainBlock(plain, 7, NibraFixtures::Bytes());
	putPlainBlock(plain, 0, NibraFixtures::Bytes());
	Common::Array<NibraFixtures::Bytes> plainEntries;
	plainEntries.push_back(plain);
	seeds.add("plain-gulvern", chosen(0x06, vocFileOf('V', plainEntries)));
	seeds.add("plain-window", chosen(0x01, vocFileOf('V', plainEntries)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte version = 1 + (c.value & 3) % 3;
	const bool gulvern = c.value & 4;
	Testing::TestHost host;
	SceneFiles files;
	const Common::String dir = gulvern ? "GULVERN/ENGLISH" : "VIX/ENGLISH";
	if (!writeScene(host, dir, files) || !host.writeGameFile(dir + "/VOCFILE.DAT", c.rest, c.restSize))
		return;
	Common::ScopedPtr<Nibra::NibraEngine> e = makeEngine(host, gulvern ? "gulvern" : "vix", gulvern ? 0 : version);
	if (!e)
		return;
	e->gameConfigInit();
	e->iniReadGameConfig();
	if (!e->iniSelectGameDataPath(2))
		abort();
	Common::Array<byte> work(Nibra::kSceneWorkBufferLarge);
	uint32 sum = 0;
	if (e->assetsLoad(0x4000, work.data())) {
		const uint16 entries = MIN<uint16>(e->vocEntryCount(), 3);
		for (uint16 i = 0; i < entries; i++) {
			e->soundPlayEntry(i);
			for (int step = 0; step < 8 && !e->soundStopped(); step++) {
				host.advanceTime(800);
				e->soundAdvanceTick();
				sum += e->currentSoundCue();
			}
			const Common::Array<byte> &b = e->soundStreamer().pcmBuffer(0);
			if (!b.empty() && b.size() != e->soundBufferLength())
				abort();
			if (e->soundCues().size() > e->soundCueCapacity())
				abort();
		}
		if (byte *block = e->soundStateBlock()) {
			if (c.restSize >= Nibra::kSoundStateSize) {
				e->soundPackState();
				memcpy(block, c.rest + c.restSize - Nibra::kSoundStateSize, Nibra::kSoundStateSize);
				e->soundUnpackState();
				e->soundServiceWaveBuffers();
				sum += e->soundCues().size();
				if (e->soundCues().size() > 4 + 2 * e->soundCueCapacity())
					abort();
			}
		}
	}
	e->assetsUnload();
	Fuzz::keep(sum);
}
