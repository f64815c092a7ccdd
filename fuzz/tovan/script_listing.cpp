// The script debugger's listing over any script bytes: lines, depths and operand texts, and the
// stream's position kept.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/script_writer.h"
#include "tovan/debugger/listing.h"

#include <cstdlib>

// Lists arbitrary bytes as a script and aborts when the listing breaks one of its promises. Each
// line must have a non-negative indent and an offset inside the input, and neither listing nor
// formatting may move the stream.
void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	TovanTest::ScriptWriter w(false);
	w.setVar(3, 1066);
	w.emit(0x05, w.ops().b(1).var(3).lit(1066));
	w.emit(0x06, w.ops().b(2).special(0x01).lit(1029).lit(2));
	w.raw(0);
	w.emit(0x0D, w.ops().object(1).lit(0).lit(0).lit(1).w(0).w(1));
	w.elseOp();
	w.emit(0x48, w.ops().object(2).b(1).w(9));
	w.endIf();
	w.endIf();
	seeds.add("blocks", w.bytes());
	TovanTest::ScriptWriter v2(true);
	v2.emit(0x50, v2.ops().b(1).b(2).b(0x0a));
	v2.emit(0x0A, v2.ops().lit(1).lit(2).w(0).w(1));
	seeds.add("second-generation", v2.bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream script(data, (uint32)size);
	// The start can be anywhere from 0 to size, the end included: 10 bytes beginning with 25 start
	// at 25 % 11 = 3.
	const int64 start = size ? (int64)(data[0] % (size + 1)) : 0;
	script.seek(start);
	const Common::Array<Tovan::DecompiledLine> lines = Tovan::buildScriptListing(&script);
	if (script.pos() != start)
		abort();
	for (const Tovan::DecompiledLine &l : lines) {
		if (l.indent < 0 || l.offset >= size)
			abort();
		(void)Tovan::formatInstructionOperands(&script, (uint8)data[l.offset], (int64)l.offset + 2,
		                                       l.offset + 1 < size ? data[l.offset + 1] : 0);
	}
	if (script.pos() != start)
		abort();
}
