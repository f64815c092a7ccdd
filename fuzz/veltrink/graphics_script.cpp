// A module's graphics scripts: a table of signed 16-bit offsets, then records of opcode, length
// and data; every script of the table is run on recording parts.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/recording_parts.h"
#include "veltrink/gfxengine.h"

using namespace VeltrinkFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	VeltrinkFixtures::Bytes two;
	Testing::appendBE16(two, 4);
	Testing::appendBE16(two, 5);
	two.push_back(0xFF);
	VeltrinkFixtures::Bytes body = bytesOf({0x09, 0x02, 0x00, 0x05, 0x01, 0x03, 0xA1, 0xA2, 0xA3, 0x02, 0x0C, 0xB0, 0, 0, 0, 0, 0, 0,
	                      0, 0, 0, 0, 0, 0x03, 0x01, 0xC3, 0x04, 0x02, 0xC4, 0x00, 0x05, 0x04, 0x00, 0x07, 0xEE,
	                      0xEE, 0x08, 0x02, 0x12, 0x34, 0x00, 0x01, 0xD0, 0xFF});
	two.insert(two.end(), body.begin(), body.end());
	seeds.add("two_scripts", Fuzz::Bytes(two.begin(), two.end()));
	VeltrinkFixtures::Bytes back;
	Testing::appendBE16(back, (uint16)-2);
	back.push_back(0xFF);
	seeds.add("negative_offset", Fuzz::Bytes(back.begin(), back.end()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2)
		return;
	static Testing::TestHost host;
	static Veltrink::VMInfo vmInfo;
	static RecFactory factory;
	static Common::ScopedPtr<Veltrink::ConsoleGraphics> gfx;
	if (!gfx) {
		g_system->initSize(256, 224);
		gfx.reset(new Veltrink::ConsoleGraphics(factory, nullptr, g_system, Common::kPlatformConsoleCD, vmInfo, nullptr,
		                                        false));
	}
	Veltrink::ResourcePointer table(data, (uint32)size, 0x28000, 0x28000);
	// As many scripts as the first offset leaves table entries for.
	int entries = (int)((uint16)((data[0] << 8) | data[1]) / 2);
	if (entries < 1)
		entries = 1;
	if (entries > 16)
		entries = 16;
	for (int i = 0; i < entries; i++) {
		factory.log.clear();
		try {
			gfx->runScript(table, i);
		} catch (const Common::FatalError &) {
			// The script was refused; the next one runs on.
		}
		Fuzz::keep(factory.log.size());
	}
}
