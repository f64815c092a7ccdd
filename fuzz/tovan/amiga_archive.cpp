// The planar-disk volume archive over a builder-made set, one of its files (the directory, a
// volume, "Info" or "PREF") replaced by the input: opening, every member, the scene table and
// the planar cursor sprites.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/stream.h"
#include "testing/testing.h"

#include "fixtures/amiga_writer.h"
#include "tovan/amiga_archive.h"

using namespace TovanFixtures;

namespace {

// The position in this list is the choice a seed carries in writeSeeds, so the order must match
// there, and kFileCount must equal the length. A choice of 7 gives 7 % 5 = 2, "DataB".
const char *const kFiles[] = {"Mdir", "DataA", "DataB", "Info", "PREF"};
const uint kFileCount = 5;

AmigaDiskWriter fixtureSet() {
	AmigaInfoFile info;
	info.startScene = 4;
	for (uint16 i = 0; i < 5; i++)
		info.cursors[i] = (uint16)(19 + i);
	AmigaBytes pixels(6 * 5);
	for (uint i = 0; i < pixels.size(); i++)
		pixels[i] = (byte)(i % 32);
	AmigaDiskWriter disk;
	disk.counts(4, 2, 3)
	    .sceneTable(AmigaBytes(40, 0x11), true)
	    .chunk("OO", 19, planarSprite(6, 5, pixels, true))
	    .chunk("OO", 20, planarSprite(6, 5, pixels, false), true)
	    .chunk("MM", 4, AmigaBytes(100, 0x22), true)
	    .chunk("FF", 0, AmigaBytes(30, 0x33), false, 1)
	    .info(info)
	    .pref("* PREF\n* Menu: 1\n");
	return disk;
}

} // End of anonymous namespace

// The directory and both volumes come from the same set that fuzzOne writes, so these seeds,
// unchanged, put back a file equal to the one they replace. The "info" and "pref" seeds differ
// from the set's own files.
void Fuzz::writeSeeds(Seeds &seeds) {
	const AmigaDiskWriter disk = fixtureSet();
	seeds.add("mdir", chosen(0, disk.mdir()));
	seeds.add("volume-a", chosen(1, disk.volume(0)));
	seeds.add("volume-b", chosen(2, disk.volume(1)));
	seeds.add("info", chosen(3, AmigaInfoFile().bytes()));
	seeds.add("pref", chosen(4, Common::String("* PREF\n* Menu: 3\n")));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Testing::TestHost host;
	if (!fixtureSet().write(host))
		return;
	// Has to follow the writing of the set: the other way round, the fixture's file would
	// overwrite the input.
	host.writeGameFile(kFiles[c.value % kFileCount], c.rest, (uint32)c.restSize);
	Tovan::TovanAmigaArchive archive;
	if (!archive.open())
		return;
	Common::ArchiveMemberList members;
	archive.listMembers(members);
	for (const Common::ArchiveMemberPtr &m : members) {
		// A member that is listed may still give no stream, and is then passed over while the rest
		// are read.
		Common::ScopedPtr<Common::SeekableReadStream> s(archive.createReadStreamForMember(Common::Path(m->getName())));
		if (!s)
			continue;
		Common::Array<byte> bytes((uint32)s->size());
		if (!bytes.empty())
			s->read(bytes.data(), bytes.size());
		uint16 w = 0, h = 0;
		Common::Array<byte> pixels;
		// Every member is tried as a sprite, whatever it holds, so the decoder also meets data
		// that was never one. Empty members are passed to it too, with a size of zero.
		if (Tovan::TovanAmigaArchive::decodePlanarSprite(bytes.data(), bytes.size(), w, h, pixels))
			keep(w + h + (pixels.empty() ? 0 : pixels.back()));
	}
	Common::ScopedPtr<Common::SeekableReadStream> table(archive.createSceneTableStream());
	// The set may yield no scene table, which counts as size 0.
	keep(table ? (uint32)table->size() : 0);
	keep(archive.getInfo().startScene + archive.getSceneCount());
}
