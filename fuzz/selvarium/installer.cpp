// Setup programs read as archives: the whole input is the program; every member it lists is
// read.

#include "fuzz.h"

#include "common/archive.h"
#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/archive_writers.h"
#include "fixtures/installer_writer.h"
#include "selvarium/wise.h"

using namespace SelvariumTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	// Two members belong under the main directory and one under the system directory, so the
	// listing meets both prefixes.
	const Common::Array<InstalledFile> files = {
		{ "%MAINDIR%\\DATA\\INTRO.VR", bytesOf("the intro picture") },
		{ "%SYS%\\SETUP.DLL", bytesOf("not for the game") },
		{ "%MAINDIR%\\SCRIPT.LST", bytesOf("[warp]=a.vr\n") },
	};
	seeds.add("one-language", installerFile(files));
	InstallerOptions o;
	o.languages = 3;
	o.flags = 0x10 | 0x20000;
	o.extraWord13 = true;
	seeds.add("three-languages-extra-streams", installerFile(files, o));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// The memory stream reads straight from the input without copying it, so the input has to
	// outlive the archive; it does, as the archive is freed when this function returns.
	Common::ScopedPtr<Common::Archive> archive(
		Selvarium::createWISEArchive(new Common::MemoryReadStream(data, (uint32)size)));
	if (!archive)
		return;
	Common::ArchiveMemberList members;
	archive->listMembers(members);
	uint32 sum = 0;
	for (const Common::ArchiveMemberPtr &m : members) {
		// Each member's stream is freed before the next is opened. A member that gives no stream
		// adds nothing to the sum.
		Common::ScopedPtr<Common::SeekableReadStream> s(m->createReadStream());
		if (s)
			sum += (uint32)s->size();
	}
	keep(sum);
}
