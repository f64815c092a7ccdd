#include "fuzz.h"

#include "common/memstream.h"
#include "graphics/pixelformat.h"

#include "fixtures/game_builder.h"
#include "fixtures/vr_writer.h"
#include "selvarium/vr.h"

using namespace SelvariumTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	VRFileWriter flat;
	flat.addPicture(false, 100, uniformBlocks(false, 127, 3, -3));
	seeds.add("flat", flat.finish());
	VRFileWriter cube;
	cube.addPicture(true, 60, uniformBlocks(true, 40, 0, 0));
	seeds.add("cube", cube.finish());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	Selvarium::VR vr = Selvarium::VR::loadStatic(Graphics::PixelFormat::createFormatRGB565(), in);
	if (vr.hasSurface())
		keep(vr.getSurface().w + vr.getSurface().h);
}
