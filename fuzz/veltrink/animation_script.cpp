// Animation lists, link lists and animation scripts: the input is a module block at 0x30000
// whose first two words give the lengths of the animation list at offset 4 and of the link list
// after it; the slots are set up, linked and run for 24 frames.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/animator_rig.h"

using namespace VeltrinkFixtures;

namespace {

Fuzz::Bytes withHeader(const AnimModule &m, uint16 listLength, uint16 linkLength) {
	Fuzz::Bytes b(m.bytes().begin(), m.bytes().end());
	Testing::writeBE16(b, 0, listLength);
	Testing::writeBE16(b, 2, linkLength);
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// A parent and a child: frames with delays, speeds, a loop, a palette event and a jump.
	AnimModule m(0x180);
	m.frameTable(0x60, {0x80, 0x90, 0xA0});
	m.script(0x100, {{0xA7, 0x81, 0, 0}, {0, 0, 0, 2}, {0x86, 0x80, 0, 1}, {1, 1, 2, 5}, {0x82, 3, 0, 1},
	                 {0x88, 0, 0, 0x20}, {0x97, 0, 0, 2}, {0x81, 1, 0, 0}});
	m.script(0x140, {{2, 0, 0, 1}, {0x87, 0, 0xFF, 0xFF}, {0x83, 1, 4, 0}, {0x99, 0, 0, 1}, {0x80, 0, 0, 0}});
	const uint16 list = m.records(4, {{1, 0, 10, 20, 0x60, 0x100}, {2, 0, -4, 8, 0x60, 0x140}});
	const uint16 link = m.links(4 + list, {{1, 2}});
	seeds.add("parent_and_child", withHeader(m, list, link));

	AnimModule w(0x100);
	w.frameTable(0x40, {0x60});
	w.script(0x80, {{0xA2, 0, 0, 0}, {0xA9, 0, 0, 0}, {0x8A, 0, 0, 0x10}, {0x94, 1, 0, 0}, {0xAC, 0, 0, 0},
	                {0, 0, 0, 0}, {0x81, 0, 0, 0}});
	const uint16 one = w.records(4, {{0, 1, 0, 0, 0x40, 0x80}});
	seeds.add("waits", withHeader(w, one, 0));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 4)
		return;
	static Testing::TestHost host;
	static Veltrink::VMInfo vmInfo;
	static Veltrink::GfxState state(vmInfo);
	static Log log;
	static RecPalette palette(log);
	static RecTransitions transitions(log);
	static RecSoundEngine sound(log);
	static Common::ScopedPtr<Veltrink::Animator_SCD> animator;
	if (!animator)
		animator.reset(new Veltrink::Animator_SCD(nullptr, state, &palette, &transitions, &sound, false));
	animator->clearAnimations(0);
	animator->clearDrawCommands();
	for (int v = 0; v < Veltrink::GfxState::kVarCount; v++)
		state.setVar((uint8)v, 0);
	vmInfo.droppedFrames = 0;

	const uint16 listLength = (uint16)((data[0] << 8) | data[1]);
	const uint16 linkLength = (uint16)((data[2] << 8) | data[3]);
	Veltrink::ResourcePointer module(data, (uint32)size, 0x30000, 0x30000);
	try {
		animator->initAnimations(module + 4, listLength, true);
		animator->linkAnimations(module + 4 + listLength, linkLength);
		for (int frame = 0; frame < 24; frame++) {
			vmInfo.droppedFrames = (uint16)(frame % 3);
			log.clear();
			animator->updateAnimations();
		}
	} catch (const Common::FatalError &) {
		// Data the animator refuses ends the run.
	}
	Fuzz::keep(animator->slot(1).posX);
}
