// Macintosh files: the first byte chooses how the input is offered (a MacBinary file, an
// AppleDouble companion or a raw resource fork); every resource it lists is then read.

#include "fuzz.h"

#include "common/macresman.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/tests/format_writers.h"

using namespace FormatWriters;

namespace {

// Indexed by the choice value modulo 3, so the order must agree with the numbers passed to
// chosen() in writeSeeds: 0 for MacBinary and AppleSingle, 1 for AppleDouble, 2 for the raw fork.
const char *const kNames[] = { "game", "._game", "game.rsrc" };

// Two types with three resources: a sound without a name and a named one without data cover the
// edge cases. The empty "click" is the one fuzzOne asks for by name.
Bytes resourceFork() {
	return writeResourceFork({ { 0x50494354 /* PICT */, 128, "cover", sampleNoise(30, 10) },
	                           { 0x534E4420 /* snd  */, 1, "", sampleText(50, 11) },
	                           { 0x534E4420, 2, "click", Bytes() } });
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes fork = resourceFork(), dataFork = toBytes("the data fork");
	Common::MemoryWriteStreamDynamic mb(DisposeAfterUse::YES);
	Common::MacResManager::writeMacBinary(mb, dataFork.data(), (uint32)dataFork.size(), fork.data(), (uint32)fork.size(),
	                                      "game", 0x41504C20, 0x3F3F3F3F);
	seeds.add("macbinary", chosen(0, Bytes(mb.getData(), mb.getData() + mb.size())));
	seeds.add("appledouble", chosen(1, writeAppleDouble(fork, 0x41504C20, 0x3F3F3F3F)));
	seeds.add("applesingle", chosen(0, writeAppleDouble(fork, 0x41504C20, 0x3F3F3F3F, &dataFork)));
	seeds.add("raw", chosen(2, fork));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	MemoryArchive files;
	files.put(kNames[c.value % 3], Bytes(c.rest, c.rest + c.restSize));
	// Choices 1 and 2 name a file that sits beside "game", so a plain "game" is put next to it.
	if (c.value % 3)
		files.put("game", toBytes("plain data"));
	Common::MacResManager res;
	if (!res.open("game", files))
		return;
	Common::ScopedPtr<Common::SeekableReadStream> dataFork(res.getDataFork());
	if (dataFork && dataFork->size())
		keep(dataFork->readByte());
	int read = 0;
	for (uint32 type : res.getResTagArray()) {
		for (uint16 id : res.getResIDArray(type)) {
			// The count runs over all types together, so the 257th resource ends the whole run,
			// including the lookups below.
			if (++read > 256)
				return;
			Common::ScopedPtr<Common::SeekableReadStream> r(res.getResource(type, id));
			if (r && r->size()) {
				// Reaching the last byte tests the stream's stated length; an empty resource has
				// no last byte to seek to.
				r->seek(-1, SEEK_END);
				keep(r->readByte());
			}
			keep(res.getResName(type, id).size());
		}
	}
	Common::ScopedPtr<Common::SeekableReadStream> named(res.getResource("click"));
	Common::MemoryReadStream whole(c.rest, (uint32)c.restSize);
	keep(Common::MacResManager::isMacBinary(whole));
}
