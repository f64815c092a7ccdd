// The scene script: the first byte chooses the sequence (1 to 8) and word 1's value, the rest is
// check.bin. The sequence runs on a new game's state, then the dispatcher's pass runs it again
// as the game would.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/lomvar.h"

using namespace LomvarFixtures;

namespace {

Testing::TestHost *g_qexHost;
Lomvar::QEXEngine *g_qex;

Bytes script(const ScriptAssembler &a) {
	return a.bytes();
}

} // End of anonymous namespace

void Fuzz::prepare() {
	g_qexHost = new Testing::TestHost("qex");
	g_qex = new Lomvar::QEXEngine(&g_qexHost->system(), Lomvar::lomvarGameDescription(0));
}

void Fuzz::writeSeeds(Seeds &seeds) {
	auto add = [&](const std::string &name, byte first, const Bytes &bytes) {
		Fuzz::Bytes out(1, first);
		out.insert(out.end(), bytes.begin(), bytes.end());
		seeds.add(name, out);
	};
	add("clock", 0, script(ScriptAssembler(1).sequence(1).assign(3, 5)));
	add("branches", 0x31,
	    script(ScriptAssembler(2)
	               .sequence(1)
	               .cond({ ref(1), 3, op(kOpEq) }, "else")
	               .expr({ ref(0), 1, op(kOpAssign), ref(7), 2, op(kOpAssign) })
	               .label("else")
	               .cond({ secondary(4), 0x10, op(kOpGe) }, "last")
	               .assign(8, 2)
	               .label("last")
	               .expr({ ref(12), 52, op(kOpAssign) })
	               .sequence(2)
	               .expr({ 3, 5, op(kOpSub), 0xC000, op(kOpXor), ref(40), 1, op(kOpAdd), op(kOpOr) })));
	add("bad reference", 0, script(ScriptAssembler(1).sequence(1).expr({ 0x8200, 5, op(kOpAssign) })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	Lomvar::QEXEngine &engine = *g_qex;
	engine.resetGameState();
	engine.stateDword(Lomvar::kStateSequence) = 1 + (data[0] & 7);
	engine.stateDword(Lomvar::kStateMovieRequest) = 0;
	engine.gameState[1] = data[0] >> 4;
	engine.setScriptBytes(Common::Array<byte>(data + 1, data + size));
	engine.executeCurrentScriptSequence();
	uint32 sum = engine.scriptFault;
	// Run what the sequence left behind once more, as the next dispatcher pass would.
	engine.scriptFault = false;
	engine.gameState[1] = 0;
	engine.gameState[12] = 0;
	engine.gameState[5] = 0;
	engine.gameState[2] = 0;
	engine.executeCurrentScriptSequence();
	for (uint32 w : engine.gameState)
		sum += w;
	Fuzz::keep(sum);
}
