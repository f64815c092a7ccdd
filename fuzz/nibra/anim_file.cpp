// The animation file of a scene: the choice byte picks the runtime version (bits 0-1), the
// gulvern title (bit 2) and the animation started (bits 3-7); the rest is ANMFILE.DAT. The
// animation is started and ticked until it ends or the data stops the engine; every frame
// stays inside the animation's picture.

#include "fuzz.h"

#include <cstdlib>

#include "common/ptr.h"
#include "common/textconsole.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace NibraFixtures;

namespace {

Bytes olderSeed() {
	Common::Array<AnimEntry> anims(2);
	Bytes blank(64000, 0xFF), next = blank;
	for (uint32 i = 0; i < 3000; i++)
		next[i * 7 % 64000] = (byte)i;
	anims[0].soundLength = 6;
	anims[0].stream.sound(bytesOf({ 0x80, 0x81, 0x82 }));
	anims[0].stream.rects(bytesOf({ 0, 0, 3, 0 }));
	anims[0].stream.frame(encodeRunSkipDump(blank, next));
	anims[0].stream.sound(bytesOf({ 0x83, 0x84, 0x85 }));
	anims[0].stream.frame(Bytes());
	anims[0].stream.end();
	anims[1].stream.end();
	return animationFile(false, anims);
}

Bytes gulvernSeed() {
	Common::Array<AnimEntry> anims(1);
	AnimStream &s = anims[0].stream;
	s.gulvern = true;
	anims[0].width = 8;
	anims[0].height = 4;
	Bytes picture = patternBytes(32, 2);
	s.sound(Bytes(20, 0x80));
	s.rects(bytesOf({ 0, 0, 1, 1, 2, 0, 3, 1 }), 0x8004);
	s.frame(encodeByteRun(picture, 8, 4));
	Bytes delta = bytesOf({ 2, 0, 0xFF, 0xFF, 1, 0, 2, 0xFE, 5, 6, 1, 0, 1, 1, 7, 8 });
	s.frame(gulvernChunk(7, delta));
	s.frameMarker(8);
	s.frameMarker(-8);
	s.end();
	return animationFile(true, anims);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("older", chosen(0x03, olderSeed()));
	seeds.add("older-second", chosen(0x0A, olderSeed()));
	seeds.add("gulvern-file", chosen(0x03, gulvernSeed()));
	seeds.add("gulvern-title", chosen(0x06, gulvernSeed()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte version = 1 + (c.value & 3) % 3;
	const bool gulvern = c.value & 4;
	Testing::TestHost host;
	SceneFiles files;
	files.object.animationFile = true;
	files.object.stringCount = 19;
	const Common::String dir = gulvern ? "GULVERN/ENGLISH" : "VIX/ENGLISH";
	if (!writeScene(host, dir, files) || !host.writeGameFile(dir + "/ANMFILE.DAT", c.rest, c.restSize))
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
		const uint32 pixels = (uint32)e->screenWidth() * e->screenHeight();
		try {
			e->animFileLoadFrame(c.value >> 3, 5, 1);
			for (int tick = 0; tick < 64 && e->animFrameIsActive(); tick++) {
				e->animFileTickCommands();
				if (!e->animPixels().empty() && e->animPixels().size() != pixels)
					abort();
				sum += e->animStorage().size() + e->animRectTableBytes();
			}
		} catch (const Common::FatalError &) {
			// Data the animation file refuses ends the run.
		}
	}
	e->assetsUnload();
	Fuzz::keep(sum);
}
