#include "fuzz.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "graphics/pixelformat.h"
#include "graphics/managed_surface.h"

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
	// An animation alone: two frames of two blocks and a loop record.
	VRFileWriter anim(true);
	Common::Array<Common::Array<byte> > frames;
	frames.push_back(animationFrame({ 0, 648 }, { solidBlock(20, 3, -3), solidBlock(-20, 0, 9) }));
	frames.push_back(animationFrame({ 8 }, { solidBlock(90, -7, 0) }, 50));
	anim.addAnimation("water", 2, frames, 1);
	seeds.add("animation", anim.finish());
	// The cube picture with its frequency table damaged: 0xFF bytes over the whole table and
	// its symbols, up to the slack bytes that end the part, so that the table is range after
	// range of symbol 255.
	Common::Array<byte> damaged = cube.finish();
	for (uint i = 8; i + 2 < damaged.size(); i++) {
		const uint32 part1 = READ_LE_UINT32(&damaged[i - 8]);
		if (damaged[i] == 0 && damaged[i + 1] == 255 && READ_LE_UINT32(&damaged[i - 4]) == 0 && part1 > 4 &&
		    i + part1 <= damaged.size()) {
			memset(&damaged[i], 0xFF, part1 - 4);
			break;
		}
	}
	seeds.add("damaged-statistics", damaged);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	Selvarium::VR vr = Selvarium::VR::loadStatic(Graphics::PixelFormat::createFormatRGB565(), in);
	if (vr.hasSurface())
		keep(vr.getSurface().w + vr.getSurface().h);
	// Every animation frame is decoded into a picture of the flat size; a damaged frame is
	// refused (the picture that holds it names its file) and the rest are still decoded.
	// The picture owns its pixels, so a frame refused does not leak it.
	Graphics::ManagedSurface picture(640, 480, Graphics::PixelFormat::createFormatRGB565());
	for (const Selvarium::VR::Animation &anim : vr.animations)
		for (const Selvarium::VR::Animation::Frame &frame : anim.frames) {
			try {
				frame.render(picture.rawSurface());
			} catch (const Selvarium::VRDataError &) {
			}
		}
	keep(*(const uint16 *)picture.rawSurface().getBasePtr(4, 4));
}
