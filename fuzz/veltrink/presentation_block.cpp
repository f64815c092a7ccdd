// The presentation block of a save, read by the console's own parts: the input's first byte
// holds the save flags (its low four bits), the rest is the block; it is loaded and laid over
// the slots with postLoadProcess.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/block_check.h"
#include "veltrink/console_parts.h"
#include "veltrink/gfxengine.h"

namespace {

struct Front {
	Veltrink::VMInfo vm;
	Veltrink::ConsolePartFactory factory;
	Common::ScopedPtr<Veltrink::ConsoleGraphics> gfx;
	Front() {
		gfx.reset(new Veltrink::ConsoleGraphics(factory, nullptr, g_system, Common::kPlatformConsoleCD, vm, nullptr, false));
	}
};

Testing::TestHost &host() {
	static Testing::TestHost h;
	return h;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	host();
	for (uint16 flags : {0, 1, 2, 4 | 8, 4}) {
		Front f;
		for (uint8 slot : {0, 5, 33}) {
			f.gfx->setAnimParameter(slot, 0, 1);
			f.gfx->setAnimParameter(slot, 3, slot * 3);
			f.gfx->setAnimParameter(slot, 13, slot & 3);
			f.gfx->setAnimParameter(slot, 24, slot == 33 ? 0x80 : 2);
		}
		f.gfx->setVar(6, 9);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		out.writeByte((uint8)flags);
		f.gfx->saveState(&out, flags);
		seeds.add(Common::String::format("flags_%d", flags).c_str(), Bytes(out.getData(), out.getData() + out.size()));
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	host();
	static Front f;
	f.gfx->reset(0x3F);
	for (uint8 slot = 0; slot < 8; slot++)
		f.gfx->setAnimParameter(slot, 0, 1);
	const uint16 flags = data[0] & 0x0F;
	if (VeltrinkFixtures::checkThenLoad(data + 1, (uint32)(size - 1),
	                                    [&](Common::ReadStream *s) { return f.gfx->checkState(s, flags); },
	                                    [&](Common::ReadStream *s) { f.gfx->loadState(s, flags); }))
		f.gfx->postLoadProcess();
	Fuzz::keep((uint32)f.gfx->getAnimParameter(3, 3));
}
