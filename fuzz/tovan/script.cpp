// Scene and object scripts through the interpreter, in a small running game of either data
// generation (its start scene, a game view, the hero and a lamp). The input is the scene script
// and, with bit 1 of the first byte, the lamp's script as well; bit 0 chooses the second
// generation. The scripts run the scene's entry pass and then a bounded number of game frames;
// a pass never runs more than the interpreter's opcode limit.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/save_world.h"
#include "fixtures/script_writer.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using TovanTest::ScriptWriter;

namespace {

const int kFrames = 12;

Common::Array<byte> sample(bool v2) {
	ScriptWriter w(v2);
	w.setVar(3, 1066);
	w.emit(0x05, w.ops().b(1).var(3).lit(1066));
	w.emit(0x0B, w.ops().object(4).lit(1).lit(120).lit(140));
	w.emit(0x10, w.ops().object(1).lit(60).lit(150));
	w.emit(0x11, w.ops().object(1));
	w.elseOp();
	w.emit(0x0D, w.ops().object(1).lit(10).lit(10).lit(1).w(0).w(1));
	w.endIf();
	w.frameWait(2);
	w.emit(0x24, w.ops().var(4).lit(1));
	w.emit(0x22, w.ops().object(1).lit(3));
	w.emit(0x1E, w.ops().object(4).lit(1).lit(1));
	w.emit(0x0C, w.ops().lit(2).lit(0).lit(0));
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	seeds.add("first-generation", chosen(0, sample(false)));
	seeds.add("with-object", chosen(2, sample(false)));
	seeds.add("second-generation", chosen(1, sample(true)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	// Made before the world, which reads it until it goes.
	const Common::Array<byte> script(c.rest, (uint32)c.restSize);
	TovanFixtures::SaveWorld world(TovanFixtures::saveGameWorld(c.value & 1 ? 2 : 1));
	Tovan::TovanEngine &engine = world.engine();
	Tovan::Scenes &scenes = Tovan::Scenes::instance();
	engine._scriptExecutor->setScript(nullptr);
	scenes.sceneScript.reset(new Common::MemoryReadStream(script.data(), script.size()));
	engine._scriptExecutor->setScript(scenes.sceneScript.get());
	if (c.value & 2) {
		if (Tovan::GameObject *lamp = Tovan::GameObjects::getObjectByIndex(4))
			lamp->script = script;
	}
	engine._scriptExecutor->run(true);
	for (int i = 0; i < kFrames && !Engine::shouldQuit(); i++) {
		engine.tick();
		world.view().tick();
	}
	keep(engine._scriptExecutor->getVariableValue(4));
	engine._scriptExecutor->setScript(nullptr);
	Engine::resetQuitState();
}
