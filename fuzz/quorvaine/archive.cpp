// A disc archive pair: the first two bytes give the index's length (big-endian), the index
// follows, the data file is the rest.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/archive_writer.h"
#include "quorvaine/archive.h"

using namespace QuorvaineFixtures;

namespace {

// Only the index's length is stored, in 16 bits; the data file needs none because it runs to the
// end of the input. fuzzOne takes the pair apart in the same order.
Fuzz::Bytes pack(const ArchivePair &pair) {
	Fuzz::ByteWriter w;
	w.be16(pair.index.size()).raw(Fuzz::Bytes(pair.index.begin(), pair.index.end()));
	w.raw(Fuzz::Bytes(pair.data.begin(), pair.data.end()));
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	ArchiveMember text, packed, empty;
	text.name = "1:/GRAPHIC/PAL/WAIT.PAL";
	text.data = bytesOf("stored bytes");
	packed.name = "SOUND\\A1.WAV";
	packed.data = Common::Array<byte>(300, 7);
	packed.data[5] = 1;
	packed.packed = true;
	empty.name = "EMPTY";
	seeds.add("pair", pack(writeArchive({ text, packed, empty })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// The sizes below subtract 2 from an unsigned size, which would wrap on a shorter input.
	if (size < 2)
		return;
	// The stated length is cut to what follows the prefix: a prefix of 0xFFFF on a 10-byte input
	// gives an index of 8 bytes and an empty data file.
	const size_t indexSize = std::min<size_t>((size_t)data[0] << 8 | data[1], size - 2);
	Testing::TestHost host;
	host.writeGameFile("INDEX.001", data + 2, (uint32)indexSize);
	host.writeGameFile("QUORVAN.DAT", data + 2 + indexSize, (uint32)(size - 2 - indexSize));
	Quorvaine::XFileArchive archive;
	if (!archive.open("INDEX.001", "QUORVAN.DAT"))
		return;
	Common::ArchiveMemberList members;
	archive.listMembers(members);
	for (const Common::ArchiveMemberPtr &m : members) {
		Common::ScopedPtr<Common::SeekableReadStream> s(archive.createReadStreamForMember(m->getPathInArchive()));
		// An empty member has no last byte to seek back to, so it is only opened.
		if (s && s->size() > 0) {
			s->seek(-1, SEEK_END);
			keep(s->readByte());
		}
	}
}
