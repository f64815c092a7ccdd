// Full-screen delta animations (KJRPDLTA): the header, the frame tables of the speed variants,
// the palette and the strip data, loaded as a scene resource of a second-generation game and
// played to the end (bounded) into the background. The first byte chooses the speed variant,
// the clip rectangle and the playback range.

#include "fuzz.h"

#include "fixtures/delta_writer.h"
#include "fixtures/script_writer.h"
#include "tovan/tovan.h"

using namespace TovanFixtures;

namespace {

Bytes animation(uint16 frames) {
	DeltaBuilder b(frames);
	for (uint t = 0; t < 3; t++) {
		for (uint i = 0; i < frames; i++) {
			DeltaStripData strip;
			strip.segment((int16)i, 3).run(2, (byte)(16 + i)).literal(Bytes{ 7 });
			b.frame(t, i, deltaFrame({ { (uint16)(i * 3), strip.bytes() }, { 399, DeltaStripData().segment(630, 20).run(20, 1).bytes() } }));
		}
	}
	return b.build();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	seeds.add("four-frames", chosen(0, animation(4)));
	seeds.add("half-speed", chosen(0x15, animation(9)));
	seeds.add("clipped", chosen(0x2A, animation(2)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	TovanTest::ScriptWorld world(2);
	Tovan::TovanEngine &engine = world.engine();
	engine._backgroundSurface.create(640, 400);
	engine._backgroundSurface.clear(0);
	installSceneResources(engine, { Bytes(c.rest, c.rest + c.restSize) });
	engine._deltaSpeedSetting = (int16)(c.value & 3);
	if (engine.loadDeltaAnimResource(1, 0, c.value & 4)) {
		if (c.value & 8) {
			Tovan::TovanEngine::DeltaAnimState &a = engine._deltaAnim;
			a.clipLeft = 600;
			a.clipTop = 2;
			a.clipRight = 700;
			a.clipBottom = 420;
		}
		const uint16 first = (c.value >> 4) & 3, last = c.value >> 6;
		if (engine.startDeltaPlayback(first, last, 1 + (c.value & 1), c.value & 0x10)) {
			for (int i = 0; i < 1200 && engine.tickDeltaPlayback(); i++) {
			}
		}
	}
	keep(*(const byte *)engine._backgroundSurface.getBasePtr(639, 399));
	Common::setQuietWarnings(true);
}
