// The PCM files: the input holds "PCMDRMDT.BIN" and "PCMLD_01.BIN" (each after its 16-bit
// big-endian length) and then "PCMLT_01.BIN"; the device starts on them, selects resources
// and plays the resident sounds, the drums and the speech they name.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/sound_files.h"
#include "veltrink/resource.h"
#include "veltrink/sound_device_scd.h"

using namespace VeltrinkFixtures;

namespace {

// The three files travel in one input: two behind a 16-bit length, the last taking whatever
// remains. A run splits them again, writes them with a fixed FM driver file to the host, and
// starts a sound device on them. It then goes through six resources, playing sounds and sending a
// message for each, with updates in between.
void appendPart(Fuzz::Bytes &out, const VeltrinkFixtures::Bytes &part) {
	Testing::appendBE16(out, (uint32)part.size());
	Testing::appendAll(out, part);
}

Fuzz::Bytes input(const PCMFiles &pcm) {
	Fuzz::Bytes out;
	appendPart(out, pcm.samples);
	appendPart(out, pcm.resources);
	out.insert(out.end(), pcm.tables.begin(), pcm.tables.end());
	return out;
}

// Moves data and size past the part only on success; on failure all three arguments stay as they
// were. With 00 03 AA BB CC DD the part is AA BB CC, and DD is left with size 1.
bool takePart(const byte *&data, size_t &size, VeltrinkFixtures::Bytes &part) {
	if (size < 2)
		return false;
	const size_t n = (size_t)((data[0] << 8) | data[1]);
	// The check above keeps size - 2 from wrapping round; n == size - 2 is allowed and leaves
	// nothing over.
	if (size - 2 < n)
		return false;
	part = VeltrinkFixtures::Bytes(data + 2, data + 2 + n);
	data += 2 + n;
	size -= 2 + n;
	return true;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	PCMFiles pcm = standardPCMFiles();
	pcm.setResource(3, 9, 2, 0x70, 0x33, 1, 1);
	pcm.setResourceSamples(1, VeltrinkFixtures::Bytes(40, 0x11));
	pcm.setResource(4, 9, 1, 0x70, 0x33, 1, 1);
	pcm.setResident(20, 5, 1, 0x40, 0x1E, 0x200, 0x65000 - 16);
	pcm.setResident(21, 5, 0, 0x40, 0x1E, 0x200, pcm.addSample(VeltrinkFixtures::Bytes(30, 0x20)));
	seeds.add("instruments_and_speech", input(pcm));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// Host and driver file are kept from input to input; an empty instrument list marks the first
	// run.
	static Testing::TestHost host;
	static FMDriverFile fm;
	if (fm.instruments.empty()) {
		fm.instruments.push_back(fmInstrument(0x07, 0x10));
		fm.setMusic(0, musicTrack(bytesOf({ 0x63, 0x01, 0x00, 0x80, 0xFF })));
		fm.setEffect(0, Common::Array<VeltrinkFixtures::Bytes>(1, bytesOf({ 0xFF })));
	}
	PCMFiles pcm;
	if (!takePart(data, size, pcm.samples) || !takePart(data, size, pcm.resources))
		return;
	pcm.tables = VeltrinkFixtures::Bytes(data, data + size);
	if (!writeSoundFiles(host, fm, pcm))
		return;
	// Declared before the device, which holds on to neither past its own end: it is destroyed
	// first.
	RecordingChipMaker maker;
	Veltrink::FIO fio(nullptr);
	Common::ScopedPtr<Veltrink::SegaSoundDevice> dev(
		static_cast<Veltrink::SegaSoundDevice *>(Veltrink::createConsoleSoundDevice(&fio, &maker)));
	try {
		if (dev->init(host.mixer()) != Veltrink::SoundDevice::kInitOk)
			return;
		// Resource 0 goes with sounds 16 and 17, resource 5 with 26 and 27; the residents the seed
		// sets at 20 and 21 thus come up with resource 2.
		for (int resource = 0; resource < 6; ++resource) {
			dev->pcmInitSound(resource);
			dev->update();
			for (int sound = 16 + resource * 2; sound < 18 + resource * 2; ++sound)
				dev->pcmSendCommand(sound, -1);
			dev->messageHandler().write((uint8)(resource + 1), (uint8)((resource + 7) << 3), 0x7F);
			dev->update();
		}
	} catch (const Common::FatalError &) {
		return; // the files were refused
	}
	Fuzz::keep(dev->pcmGetStatus() + dev->cachedAddresses().size());
}
