// A scene script: the first byte picks the runtime version (1 to 3); the rest is the code area
// of NIBRA.OBJ behind its header. The main actor's script runs for up to 64 frames of up to
// 256 instructions each; faults and unknown instructions stop the engine through error().

#include "fuzz.h"

#include "common/ptr.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace NibraFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ScriptAssembler a;
	a.label("top").waitKeySet(8).keyBit(100, 1).callIf(0, 0, "sub").b(0x72).w(3).b(0x23).w(1).w(0xFFFF)
	    .b(0x13).b(4).b(13).b(2).ref("top").b(2).ref("end").label("end").b(0x76).w(2).b(1).w(7).b(0x0D).yield()
	    .jumpIf(0, 0, "top").label("sub").b(0x75).b(1).w(120).w(1).ret();
	seeds.add("flow", chosen(2, a.bytes()));
	seeds.add("flow-v3", chosen(3, a.bytes()));
	ScriptAssembler e;
	e.b(0x76).w(1).b(0x10).w(0).b(0x12).w(1).b(0x08).b(0x16).b(0x0D).b(0x48).w(8).ref("x").label("x").yield();
	seeds.add("expressions", chosen(3, e.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte version = 1 + c.value % 3;
	Testing::TestHost host;
	SceneFiles files;
	files.object.keyBitCount = 256;
	files.object.variableCount = 8;
	files.object.stringCount = 16;
	files.object.code = NibraFixtures::Bytes(c.rest, (uint32)c.restSize);
	if (!writeScene(host, "VIX/ENGLISH", files))
		return;
	Common::ScopedPtr<Nibra::NibraEngine> e = makeEngine(host, "vix", version);
	if (!e)
		return;
	e->gameConfigInit();
	e->iniReadGameConfig();
	e->iniSelectGameDataPath(2);
	Common::Array<byte> work(Nibra::kSceneWorkBufferLarge);
	if (!e->assetsLoad(0x4000, work.data()))
		return;
	Nibra::Actor *actor = e->actorGetPtr(1);
	actor->scene = 1;
	actor->active = 1;
	actor->pc = 20;
	e->handleTableRef()[1] = 1;
	e->setCurrentActor(1);
	uint32 sum = 0;
	for (int frame = 0; frame < 64; frame++) {
		e->beginFrameRequests();
		e->keyBitPut(8, frame & 1);
		for (int step = 0; step < 256; step++)
			if (e->scriptStep(actor, actor->pc))
				break;
		sum += actor->pc;
	}
	Fuzz::keep(sum);
}
