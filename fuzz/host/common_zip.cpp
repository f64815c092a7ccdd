/*
 * Opens the input behind its choice byte as a zip archive, lists the members and reads the last
 * byte of up to 64 of them.
 */
#include "fuzz.h"

#include "common/archive.h"
#include "common/ptr.h"
#include "common/tests/format_writers.h"
#include "common/zip-archive.h"

using namespace FormatWriters;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("two", writeZip({ { "a/readme.txt", sampleText(500, 8), true }, { "data.bin", sampleNoise(40, 9), false } }));
	seeds.add("empty-member", writeZip({ { "empty", Bytes(), false } }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	// The low bit of the choice sets the second argument, so both settings get tried.
	Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(memoryStream(c.rest, c.restSize), c.value & 1));
	if (!zip)
		return;
	Common::ArchiveMemberList members;
	zip->listMembers(members);
	int opened = 0;
	for (const Common::ArchiveMemberPtr &m : members) {
		if (++opened > 64)
			break;
		Common::ScopedPtr<Common::SeekableReadStream> s(m->createReadStream());
		if (s && s->size() > 0) {
			s->seek(s->size() - 1);
			keep(s->readByte());
		}
		// The listed path is looked up again, even when the member gave no stream.
		keep(zip->hasFile(m->getPathInArchive()));
	}
}
