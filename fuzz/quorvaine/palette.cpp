/*
 * Puts the input where the start palette belongs and loads it by that path. The palette buffer
 * starts uninitialised, so its bytes are read only when the load succeeds.
 */
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/resource_manager.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("ramp", rampPalette());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	host.writeGameFile("GRAPHIC/PAL/START.PAL", data, (uint32)size);
	Quorvaine::ResourceManager resources;
	byte palette[768];
	if (Quorvaine::Art::loadPaletteResource(resources, "GRAPHIC/PAL/START.PAL", palette))
		keep(palette[0] + palette[767]);
}
