// The script machine on byte code: the input is a script program resource (its table of word
// offsets, then the code) that becomes the scene program of a started engine over the fixture
// game. Its init script runs to its end, then every script is started and runs a few frames.
// Stopping with an error is a refusal of the input; the next input starts from cleared programs.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/resources.h"
#include "tormvale/tormvale.h"

using namespace TormvaleFixtures;

namespace {

const int kFrames = 8;

Testing::TestHost *g_testHost = nullptr;
Tormvale::TormvaleMetaEngine *g_meta = nullptr;
Tormvale::TormvaleEngine *g_vm = nullptr;

Bytes sample() {
	Asm init, one, two, three;
	init.setGlobal(1, 5).op(k_op_startScript).k(2).op(k_op_stopScript).k(0);
	one.op(k_op_setScriptContinueFlag).incGlobal(2).op(k_op_clearScriptContinueFlag).sleep(5).loop();
	two.op(k_op_syncScript).k(3).op(k_op_if).op(k_op_lt).op(k_op_getVar).k((int16)0x8005).k(3).op(k_op_jumpRel).w(2)
	    .op(k_op_random).k(4).op(k_op_gotoScene).k(2).k(39);
	three.op(k_op_syncScript).k(2).op(k_op_playMux).str("intro").k(1).k(0).op(k_op_setPalette).str("sa02").k(0)
	    .op(k_op_waitForInput).op(k_op_addActorAtPos).str("ab").k(0).k(1).k(2).k(3);
	return scriptBytes({ init.bytes(), one.bytes(), two.bytes(), three.bytes() });
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("program", sample());
	seeds.add("init-only", scriptBytes({ Asm().op(k_op_stopScript).k(0).bytes() }));
	// An init script that ends the game at every step until it is cut short.
	seeds.add("init-ends-game", scriptBytes({ Asm().op(k_op_startScript).op(k_op_death).op(k_op_if).bytes() }));
}

void Fuzz::prepare() {
	g_testHost = new Testing::TestHost();
	writeTormvaleGame(g_testHost->gameDir());
	g_meta = new Tormvale::TormvaleMetaEngine();
	g_vm = static_cast<Tormvale::TormvaleEngine *>(
	    g_testHost->createEngine(*g_meta, Tormvale::tormvaleGameDescription(Tormvale::kEditionEnglish)));
	g_vm->startUp();
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Tormvale::TormvaleEngine &e = *g_vm;
	e.clearScriptPrograms();
	e.resetGlobalScriptVars();
	e.resetModuleScriptVars();
	e._playMuxPending = false;
	e._scriptContinueFlag = false;
	e._enterSceneScriptIndex = e._leaveSceneScriptIndex = -1;
	e._frameTicks = 3;
	// A game runs, so that a script that ends it stops.
	e._gameStarted = true;
	e._menuActive = false;

	Common::MemoryReadStream stream(data, (uint32)size);
	Tormvale::ScriptResource resource;
	resource.load(stream);
	if (resource.getCount() > Tormvale::ScriptProgram::kScriptCount)
		return;
	Tormvale::ScriptProgram &program = e._scriptPrograms[0];
	program.resource = &resource;
	program.lastScriptIndex = resource.getCount() - 1;

	e.startScript(0, 0);
	e.runInitScript(0);
	for (int16 i = 1; i <= program.lastScriptIndex; i++)
		e.startScript(0, i);
	for (int f = 0; f < kFrames; f++) {
		e.runScripts(0);
		e._playMuxPending = false;
	}
	keep((uint16)e.getGlobalScriptVar(2));
	e.clearScriptPrograms();
}
