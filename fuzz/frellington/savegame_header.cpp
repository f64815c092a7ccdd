// A saved game as the launcher reads it: the identifier at 1135, then the header with its
// thumbnail, date and play time.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/media_writers.h"
#include "frellington/frellington.h"
#include "frellington/savegame_header.h"

using namespace FrellingtonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("with-thumbnail", writeSave("In the basement", 3600));
	seeds.add("bare", writeSave("Bare", 0, false));
	seeds.add("version-2", writeSave("Later", 1, true, 1135, "TAVRINO_BEXELS", 2));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	// The size is checked before the seek and the seek before the identifier, so each step runs
	// only when the one before it succeeded.
	if (size < Frellington::kSavegameMinimumSize || !in.seek(Frellington::kSavegameHeaderOffset) ||
	    !Frellington::readSavegameIdentifier(&in))
		return;
	// The position just after the identifier, where both passes below begin.
	const int64 start = in.pos();
	uint32 sum = 0;
	for (int skip = 0; skip < 2; skip++) {
		// The first pass moves the stream, so the second must go back before it reads the same
		// header with the other flag.
		in.seek(start);
		Frellington::SavegameHeader header;
		if (Frellington::FrellingtonEngine::readSavegameHeader(&in, header, skip != 0)) {
			sum += header.description.size() + header.playTime + header.saveYear;
			// A header can be read successfully and still carry no thumbnail.
			if (header.thumbnail)
				sum += header.thumbnail->w;
		}
	}
	Fuzz::keep(sum);
}
