/*
 * Opens the input as an engine data file and reads one byte of its table. A seed is the engine
 * data header followed directly by a zip archive.
 */
#include "fuzz.h"

#include "common/archive.h"
#include "common/engine-data.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/tests/format_writers.h"

using namespace FormatWriters;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::writeEngineDataHeader(out, "testgame", 2, 3);
	const Bytes zip = writeZip({ { "table.dat", sampleNoise(64, 14), true } });
	out.write(zip.data(), (uint32)zip.size());
	// The bytes are copied out because the stream frees its buffer when it goes.
	seeds.add("data", Bytes(out.getData(), out.getData() + out.size()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::String message;
	Common::ScopedPtr<Common::Archive> archive(Common::openEngineData(memoryStream(data, size), "testgame", 2, 1, message));
	if (!archive)
		return;
	Common::ScopedPtr<Common::SeekableReadStream> table(archive->createReadStreamForMember("table.dat"));
	// The member may be absent or empty, and neither has a first byte.
	if (table && table->size())
		keep(table->readByte());
}
