// A walk mask: read whole or refused, then looked up and changed at the room's edges.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/media_writers.h"
#include "frellington/roommask.h"

using namespace FrellingtonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("open", writeMask(true));
	seeds.add("passage", writeMaskRect(20, 100, 300, 140));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream s(data, (uint32)size);
	Common::Array<byte> mask;
	if (!Frellington::readRoomMask(s, mask))
		return;
	uint32 sum = 0;
	for (int y = -1; y <= 150; y += 7)
		for (int x = -1; x <= 320; x += 5)
			sum += Frellington::isMaskPixelSet(mask, x, y);
	Frellington::fillMaskArea(mask, -5, 140, 330, 200, true);
	Fuzz::keep(sum + Frellington::isMaskPixelSet(mask, 319, 149));
}
