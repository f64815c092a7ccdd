// The animator's screen side over module data: the input is a module block at 0x30000 whose
// header words give the offsets of a draw program, a graphics load list and an animation list
// (with its length), the snow level and the plane mode; the animator runs 10 frames, each
// animations then a screen update.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/animator_rig.h"
#include "fixtures/builders.h"

using namespace VeltrinkFixtures;

namespace {

enum { kHeader = 12 };

typedef VeltrinkFixtures::Bytes Plain;

Fuzz::Bytes withHeader(const AnimModule &m, uint16 program, uint16 loadList, uint16 list, uint16 listLength,
                       uint8 snow, uint8 planeMode) {
	Fuzz::Bytes b(m.bytes().begin(), m.bytes().end());
	const uint16 words[4] = {program, loadList, list, listLength};
	for (int i = 0; i < 4; i++)
		Testing::writeBE16(b, 2 * i, words[i]);
	b[8] = snow;
	b[9] = planeMode;
	return b;
}

Plain drawRecord(uint32 source, uint16 destination, int16 offset, uint16 length) {
	Plain b;
	Testing::appendBE32(b, source);
	Testing::appendBE16(b, destination);
	Testing::appendBE16(b, (uint16)offset);
	Testing::appendBE16(b, length);
	return b;
}

Plain packedBlock(const Plain &plain) {
	Plain b;
	Testing::appendBE16(b, (uint32)plain.size());
	for (uint8 c : packLiterals(plain))
		b.push_back(c);
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const uint32 base = AnimModule::kBase;
	// A slot showing a two-piece frame, a tile upload program and a load list of one block.
	AnimModule m(0x300);
	m.frameTable(0x40, {0x50});
	Plain frame;
	Testing::appendBE16(frame, 1);
	for (int v : {0, 0x0500, 0x0010, 0, -8, 0x0400, 0x8011, 16})
		Testing::appendBE16(frame, (uint16)v);
	m.put(0x50, frame);
	m.script(0x80, {{0, 0, 0, 3}, {0xA5, 0, 0, 0}, {0x81, 0, 0, 0}});
	const uint16 list = m.records(0xA0, {{0, 0, 40, 60, 0x40, 0x80}});
	m.put(0x100, packedBlock(bytesOf({0x11, 0x22, 0x33, 0x44, 0x55, 0x66})));
	Plain program = bytesOf({0x40, 0});
	for (const Plain &r : {drawRecord(base + 0x100, 0x0020, 0, 4), drawRecord(base + 0x100, 0x0040, 2, 4)})
		for (uint8 c : r)
			program.push_back(c);
	program.push_back(0xFF);
	program.push_back(0xFF);
	m.put(0x180, program);
	Plain load;
	Testing::appendBE32(load, base + 0x100);
	Testing::appendBE16(load, 2);
	Testing::appendBE16(load, 0x0400);
	Testing::appendBE16(load, 0xFFFF);
	m.put(0x200, load);
	seeds.add("sprites_program_load", withHeader(m, 0x180, 0x200, 0xA0, list, 3, 0));

	// A map upload of type 3 and a dissolve, in the second plane layout with light snow.
	AnimModule d(0x200);
	d.put(0x40, packedBlock(bytesOf({1, 2, 3, 4, 5, 6, 7, 8})));
	Plain three = bytesOf({0x13, 0});
	for (uint8 c : drawRecord(base + 0x40, 0xC000, 0, 4))
		three.push_back(c);
	Testing::appendBE16(three, 0xC080);
	Testing::appendBE16(three, 4);
	Testing::appendBE16(three, 4);
	Testing::appendBE16(three, 0xFFFF);
	d.put(0x80, three);
	d.put(0x100, bytesOf({0xFF, 0xFF}));
	seeds.add("map_and_snow", withHeader(d, 0x80, 0x100, 0x100, 0, 1, 1));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < kHeader)
		return;
	static Testing::TestHost host;
	Common::ScopedPtr<AnimRig> rig(new AnimRig());
	Common::Array<uint8> screen((size_t)rig->an.realScreenWidth() * rig->an.realScreenHeight());
	const Veltrink::ResourcePointer module(data, (uint32)size, 0x30000, 0x30000);
	const uint16 program = READ_BE_UINT16(data), loadList = READ_BE_UINT16(data + 2);
	const uint16 list = READ_BE_UINT16(data + 4), listLength = READ_BE_UINT16(data + 6);
	try {
		rig->state.setVar(12, data[8]);
		if (data[9])
			rig->an.setPlaneMode(data[9]);
		if (program < size)
			rig->an.enqueueDrawCommands(module + program);
		if (loadList < size) {
			rig->an.initData(module + loadList, 0);
			rig->state.setVar(8, 1);
		}
		if (list < size)
			rig->an.initAnimations(module + list, listLength, true);
		for (int f = 0; f < 10; f++) {
			rig->log.clear();
			rig->an.updateAnimations();
			rig->an.updateScreen(screen.data());
			rig->state.nextFrame();
		}
	} catch (const Common::FatalError &) {
		// Data the animator refuses ends the run.
	}
	Fuzz::keep(screen[screen.size() / 2]);
}
