// RESOURCE.TQZ of both generations as the engine reads it at start-up (header, directory,
// global assets, fonts, objects and the start scene), then the readers that go back to it while
// the game runs: other scenes' graphics, object data and animations, typed payloads, masks and
// overlay fonts.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/resource_writer.h"
#include "fixtures/save_world.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"

using namespace TovanFixtures;

namespace {

// A first-generation file with fonts, interface images, a map page table, nodes, hotspots
// and typed payloads of objects and scenes.
ResourceWriter richFirstGeneration() {
	ResourceWriter w = saveGameWorld(1);
	w.uiImages[1] = solidFrame(3, 2, 11);
	Glyph a;
	a.pixels.assign(1, 'A');
	w.font1 = { a };
	w.font2 = { a };
	w.mapPages[0] = 0x1234;
	SceneSpec &scene = w.scenes[0];
	scene.nodes[0] = NodeSpec{ 10, 20, { 2, 0, 0, 0 }, 1 };
	scene.nodes[1] = NodeSpec{ 30, 40, { 1, 0, 0, 0 }, 1 };
	scene.nodeCount = 2;
	scene.hotspotCount = 1;
	scene.hotspotIds = { 0x41 };
	scene.resources[1] = animPayload(makeBlob({ 11 }, { solidFrame(2, 2, 1) }));
	scene.resources[2] = maskPayload(Bytes(16, 3), 4, 4);
	w.objects[0].resources[1] = sizedPayload(Bytes{ 1, 2, 3 });
	w.objects[0].resources[2] = animPayload(makeBlob({ 11, 12 }, { solidFrame(2, 1, 4), solidFrame(1, 2, 5) }));
	return w;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	seeds.add("first-generation", richFirstGeneration().build());
	ResourceWriter second = saveGameWorld(2);
	HudButtonSpec button;
	button.blob = makeBlob({ 11 }, { solidFrame(4, 3, 2) });
	second.hudButtons.push_back(button);
	seeds.add("second-generation", second.build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	if (!host.writeGameFile("RESOURCE.TQZ", data, (uint32)size))
		return;
	Tovan::TovanEngine engine(g_system, Tovan::tovanGameDescription());
	engine.readResourceFile();
	for (uint32 scene = 1; scene <= 3; scene++)
		keep(engine.loadSceneGraphics(scene));
	for (uint16 id = 0; id <= 4; id++) {
		if (id)
			keep(engine.loadObjectData(Tovan::GameObjects::getObjectByIndex(id)));
		for (byte type = 1; type <= 3; type++) {
			Tovan::ByteArray payload;
			keep(engine.loadSizedResourcePayload(type, id, payload) + payload.size());
			keep(engine.loadKjrpAnimResource(type, id, payload) + payload.size());
			Graphics::ManagedSurface mask;
			keep(engine.loadMaskFromResource(type, id, mask, 4, 4, type == 3));
			keep(engine.loadOverlayFont(type, id));
			if (id)
				keep(engine.loadAnimationFromSceneData(id, 1, type, type == 2, id));
		}
	}
}
