// The header of a save file as the host's save list and the game's slot screens read it.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/builders.h"
#include "veltrink/saveload.h"

using namespace VeltrinkFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	SaveFileSpec spec;
	seeds.add("plain", saveFile(spec));
	spec.description = "";
	spec.playTime = 90061;
	seeds.add("empty-description", saveFile(spec));
	spec.thumbnail = false;
	seeds.add("no-thumbnail", saveFile(spec));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::ScopedPtr<Common::SeekableReadStream> stream(Fuzz::memoryStream(data, size));
	Veltrink::SaveLoadManager::SaveHeader header;
	const bool ok = Veltrink::SaveLoadManager::readSaveHeader(stream.get(), header);
	uint32 sum = ok ? 1 : 0;
	sum += header.description.size() + header.playTime + header.saveCounter;
	if (header.thumbnail)
		sum += header.thumbnail->w;
	Fuzz::keep(sum);
}
