// The script engine's block of a save file: the first byte gives the save flags, the rest is
// the block.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/block_check.h"
#include "fixtures/builders.h"
#include "fixtures/bytecode.h"
#include "fixtures/script_services.h"
#include "veltrink/memmap.h"
#include "veltrink/script.h"

using namespace VeltrinkFixtures;

namespace {

// Seeds are blocks that a script engine has saved itself, each behind the flags it was saved with.
// A run makes a new engine over the same kind of resident block, checks and loads the input with
// the flags from its first byte, and reads a few values back.
Bytes residentBlock() {
	Veltrink::MemMapping::initMapping(0);
	ResidentBuilder builder;
	placeOpcodeProperties(builder);
	return builder.build();
}

Fuzz::Bytes block(uint8 flags) {
	// Has to stay alive as long as the engine, since scd is made from its storage.
	const Bytes resident = residentBlock();
	Veltrink::ResourcePointer scd((const uint8 *)resident.data(), resident.size(), 0xD400, 0xD400);
	Veltrink::CmdQueue queue;
	RecordingServices services;
	Veltrink::ScriptEngine engine(&queue, &services, scd);
	// Some values are set before saving, so that the seeds hold more than a new engine's state.
	engine.setFlags(0x0A07, 0x1234);
	engine.setArrayLastEntry(Veltrink::ScriptEngine::kArrayHistory, 0x20);
	Veltrink::GameState state;
	state.script.temp.historyCount = 2;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	engine.saveState(&out, state.script, flags);
	Fuzz::Bytes b(1, flags);
	b.insert(b.end(), out.getData(), out.getData() + out.size());
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("full", block(0));
	seeds.add("in-game", block(Veltrink::kSaveInGame));
	seeds.add("temp", block(Veltrink::kSaveTemp));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	static const VeltrinkFixtures::Bytes resident = residentBlock();
	// The static above sets the mapping only when it is first built; this call does it for every
	// input.
	Veltrink::MemMapping::initMapping(0);
	Veltrink::ResourcePointer scd((const uint8 *)resident.data(), resident.size(), 0xD400, 0xD400);
	Veltrink::CmdQueue queue;
	RecordingServices services;
	Veltrink::ScriptEngine engine(&queue, &services, scd);
	Veltrink::GameState state;
	// Only the low two bits count: a first byte of 0xFE gives flags 2.
	const uint16 flags = data[0] & 3;
	checkThenLoad(data + 1, (uint32)(size - 1), [&](Common::ReadStream *s) { return engine.checkState(s, flags); },
	              [&](Common::SeekableReadStream *s) { engine.loadState(s, state.script, flags); });
	// Starts at 0 so that the sum is defined even if the call below stores nothing.
	uint16 v = 0;
	engine.getArrayLastEntry(Veltrink::ScriptEngine::kArrayHistory, v);
	Fuzz::keep(v + state.script.function + engine.flagStore()[10]);
}
