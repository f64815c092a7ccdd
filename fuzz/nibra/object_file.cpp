// The object file of a scene: the first byte picks the runtime version (1 to 3) and how many
// reads follow; the rest is NIBRA.OBJ, which is loaded with the scene's other files from the
// fixture builders. Then ranges named by the file's own last bytes are read through the paged
// cache, in every way the scripts and the sprite loader read it, and the scene is unloaded.

#include "fuzz.h"

#include <cstdlib>

#include "common/ptr.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace NibraFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ObjectFileWriter w;
	w.code = patternBytes(6000);
	for (uint8 version = 1; version <= 3; version++)
		seeds.add("version-" + std::to_string(version), chosen(version, w.bytes()));
	ObjectFileWriter animated;
	animated.animationFile = true;
	animated.variableCount = 0x7FFF;
	animated.code = bytesOf({ 0x21, 0, 0x0D });
	seeds.add("animated", chosen(0x12, animated.bytes()));
	ObjectFileWriter big;
	big.objectDataSize = 0xFFFFFFFF;
	big.keyBitCount = 0xFFFF;
	big.highestScene = 0xFFFF;
	big.stringCount = 0xFFFF;
	seeds.add("huge-header", chosen(0x23, big.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte version = 1 + c.value % 3;
	Testing::TestHost host;
	SceneFiles files;
	if (!writeScene(host, "VIX/ENGLISH", files) || !host.writeGameFile("VIX/ENGLISH/NIBRA.OBJ", c.rest, c.restSize))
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
		Nibra::ObjFile *f = e->objFile();
		const uint reads = c.value >> 2;
		for (uint i = 0; i < reads && c.restSize >= 8 * (i + 1); i++) {
			const byte *p = c.rest + c.restSize - 8 * (i + 1);
			const uint32 offset = READ_LE_UINT32(p) % (f->fileSize + 16);
			const uint32 length = READ_LE_UINT32(p + 4) % 140000;
			if (const byte *t = e->objFileReadTiled(offset, length, f))
				sum += t[0];
			if (const byte *t = e->frameLoaderReadFrameData(offset, length, f))
				sum += t[0];
			Common::Array<byte> out(MIN<uint32>(length, 70000) + 1);
			e->objFileReadField(out.data(), offset, out.size() - 1, f);
			sum += out[0];
		}
		sum += e->sceneBlockSize() + e->objectBlockCount();
	}
	e->assetsUnload();
	if (e->xmsBlockCount() != 0 || e->xmsAccountedBytes() != 0)
		abort();
	Fuzz::keep(sum);
}
