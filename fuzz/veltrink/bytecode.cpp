// A script file: the first two bytes give the function to run, the rest is the byte-code,
// run once and post-processed on the project's own opcode property table.

#include "fuzz.h"

#include "common/ptr.h"

#include "fixtures/builders.h"
#include "fixtures/bytecode.h"
#include "fixtures/script_services.h"
#include "veltrink/memmap.h"
#include "veltrink/script.h"

using namespace VeltrinkFixtures;

namespace {

// Seeds are assembled byte-code behind a big-endian function number; a run takes those two bytes
// off again and copies the rest into a fresh script state. The engine runs that state,
// post-processes it and runs it again without a reset, so the second pass starts from what the
// first one left. The queue's word count and the engine's result make up the kept value.
Fuzz::Bytes withFunction(uint16 function, const Bytes &code) {
	Fuzz::Bytes b;
	Testing::appendBE16(b, function);
	Testing::appendAll(b, code);
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	Assembler list;
	// Here op(30, ...) names labels that later lines place, while the last line refers back to
	// main, so references have to work in both directions.
	list.label("main").op(30, "v1").op(10).w(40);
	list.label("v1").op(30, "v2").op(56).w(1).op(10).w(41);
	list.label("v2").op(30, "tail").op(56).w(2).op(32).op(5).w(12).op(32).op(74).w(3).op(31).op(15).w(16);
	list.label("tail").op(43).ref("main");
	seeds.add("verbs", withFunction(0, list.build()));
	Assembler sw;
	sw.label("main").op(62).w(0x0A07).op(30, "second").op(52).w(3).op(10).w(1);
	sw.label("second").op(63).w(0x0B07).op(30, "x").op(12).ref("sub").label("x").op(31).op(61).w(0x0102);
	sw.label("sub").op(18).op(1).w(2).w(3).w(5);
	seeds.add("switches", withFunction(0, sw.build()));
	Assembler sys;
	sys.label("main").op(32).op(65).w(1).b(0).w(3).op(32).op(11).b(0).w(60).ref("main").b(0).op(31).op(58);
	seeds.add("system", withFunction(0, sys.build()));
	// Functions in conditional runs in functions, nested until the run's bound stops them.
	const byte nested[] = { 0x20, 0x34, 0x41, 0x3e, 0x20, 0x34, 0x41, 0x45, 0x20, 0x34, 0x41, 0x3e, 0x20, 0x34, 0x41,
	                        0x45, 0x00, 0x1e, 0x00, 0x15, 0x0d, 0x00, 0x00, 0x00, 0x03, 0x1f, 0x0f, 0x00, 0x10, 0x6b,
	                        0x00, 0x1e, 0x00, 0x15, 0x0d, 0x00, 0x00, 0x00, 0x03, 0x1f, 0x0f, 0x00, 0x10, 0x6b, 0x00,
	                        0x00, 0x02, 0x00, 0x00, 0xc9 };
	seeds.add("nested_runs", withFunction(0, VeltrinkFixtures::Bytes(nested, sizeof(nested))));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// Two bytes of function number and at least one of code, so dataSize below is never 0.
	if (size < 3)
		return;
	// Built for the first input only, and static because scd is made from its storage on every
	// run.
	static VeltrinkFixtures::Bytes resident;
	if (resident.empty()) {
		Veltrink::MemMapping::initMapping(0);
		ResidentBuilder builder;
		placeOpcodeProperties(builder);
		resident = builder.build();
	}
	Veltrink::MemMapping::initMapping(0);
	Veltrink::ResourcePointer scd((const uint8 *)resident.data(), resident.size(), 0xD400, 0xD400);
	Veltrink::CmdQueue queue;
	RecordingServices services;
	Veltrink::ScriptEngine engine(&queue, &services, scd);
	Veltrink::GameState state;
	state.script.dataSize = (uint32)(size - 2);
	// The buffer is exactly as long as the code: an input of 5 bytes gives 3, with nothing spare
	// behind the last one.
	state.script.data.reset(new uint8[state.script.dataSize]);
	memcpy(state.script.data.get(), data + 2, state.script.dataSize);
	state.script.function = (uint16)(data[0] << 8 | data[1]);
	engine.run(state.script);
	if (engine.postProcess(state.script))
		engine.processInput();
	engine.run(state.script);
	Fuzz::keep(queue.wordCount() + engine.result());
}
