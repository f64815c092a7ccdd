// The picture file's sprite headers, the MIDI file's entry table and the sound file's directory
// as a scene loads them into emulated extended memory: the first byte picks the file the input
// stands for (value mod 3: the picture, MIDI or sound file) and the runtime version; the
// scene's other files come from the fixture builders. Every entry of the sound file is opened.

#include "fuzz.h"

#include <cstdlib>

#include "common/ptr.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/sprite_writer.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace NibraFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("pictures", chosen(0, pictureFileBytes(3)));
	seeds.add("pictures-v3", chosen(6, pictureFileBytes(1928)));
	seeds.add("midi", chosen(1, midiFileBytes(4)));
	seeds.add("midi-lower", chosen(7, midiFileBytes(2, true)));
	seeds.add("midi-empty", chosen(4, midiFileBytes(0)));
	Common::Array<PictureEntry> pictures(3);
	pictures[0].width = 320;
	pictures[0].height = 200;
	pictures[0].data = encodeFullScreen(NibraFixtures::Bytes(64000, 7));
	pictures[1].width = 10;
	pictures[1].height = 2;
	pictures[1].convertedSize = 12;
	pictures[1].data = bytesOf({ 0x4F, 0x05, 1, 2, 3, 4, 5 });
	pictures[2].width = 0xFFFF;
	pictures[2].data = bytesOf({ 1, 0, 9, 9 });
	seeds.add("real-pictures", chosen(0, pictureFileWith(pictures)));
	seeds.add("real-pictures-v3", chosen(6, pictureFileWith(pictures)));
	seeds.add("sounds", chosen(2, vocFileBytes(3)));
	seeds.add("sounds-v3", chosen(8, vocFileBytes(1, 4000)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	static const char *const kFiles[3] = { "VIX/ENGLISH/PICFILE.DAT", "VIX/ENGLISH/MIDIFILE.DAT", "VIX/ENGLISH/VOCFILE.DAT" };
	const char *file = kFiles[c.value % 3];
	const byte version = 1 + (c.value / 3) % 3;
	Testing::TestHost host;
	SceneFiles files;
	files.object.code = patternBytes(300);
	if (!writeScene(host, "VIX/ENGLISH", files) ||
	    !host.writeGameFile(file, c.rest, c.restSize))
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
		const Nibra::XmsBlock &t = e->xmsBlock(e->tablesHandle());
		if (e->tableOffset(2) + e->tableOffset(3) > t.size)
			abort();
		sum = e->spriteCount() + e->midiEntryCount() + (t.size ? t.data[t.size - 1] : 0);
		for (int16 n = 1; n < (int16)MIN<uint32>(e->spriteCount(), 64); n++) {
			e->spriteBlitClipped(n, (int16)(n * 7 - 20), (int16)(n * 5 - 10));
			e->backgroundTransitionFrames((uint16)n, 0);
			sum += e->spriteCoversPoint(n, 0, 0, n, n);
		}
		for (uint32 i = 0; i < MIN<uint32>(e->vocEntryCount(), 64); i++)
			sum += e->soundOpenEntry((uint16)i) + e->soundLength();
	}
	e->assetsUnload();
	if (e->xmsBlockCount() != 0)
		abort();
	Fuzz::keep(sum);
}
