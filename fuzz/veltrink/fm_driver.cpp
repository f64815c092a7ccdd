// The FM driver data: the input is the whole driver file after one command byte; the driver
// starts that sound, a music and an effect, and ticks its channels through their sequences on
// a recording chip.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/textconsole.h"

#include "fixtures/sound_files.h"
#include "veltrink/sound_driver_scd.h"

using namespace VeltrinkFixtures;

namespace {

// An input is one command byte and then a driver file, which the seeds build from instruments, a
// music and effects. A run loads the file into a new driver and gives it four commands in turn,
// ticking the timer callback after each; the driver is not reset in between, so a command meets
// whatever the earlier ones left playing. A fatal error during commands or ticks just ends the
// run.
Fuzz::Bytes withCommand(uint8 command, const VeltrinkFixtures::Bytes &file) {
	Fuzz::Bytes out;
	out.push_back(command);
	out.insert(out.end(), file.begin(), file.end());
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	FMDriverFile f;
	f.instruments.push_back(fmInstrument(0x07, 0x10));
	f.instruments.push_back(fmInstrument(0x32, 0x20));
	f.setMusic(0, musicTrack(bytesOf({ 0xE2, 0x00, 0xE4, 0x01, 0x20, 0x80, 0xE6, 0x30, 0x02, 0x40, 0x7F, 0xE7, 0x02, 0x01,
	                                   0x02, 0xF0, 0x02, 0x32, 0x02, 0x00, 0x7F, 0xE0, 0x02, 0xFF }),
	                         bytesOf({ 0x63, 0x01, 0x00, 0x80, 0xFF }), bytesOf({ 0x65, 0x02, 0x00, 0x40, 0xFF })));
	f.setEffect(0, Common::Array<VeltrinkFixtures::Bytes>(1, bytesOf({ 0xE2, 0x01, 0xEB, 0x01, 0x02, 0x24, 0x04, 0x00, 0x7F, 0xF3, 0x00,
	                                                0x02, 0x26, 0x00, 0x10, 0x00, 0xFF })));
	// Effect 49 gets two copies of the same sequence, effect 0 above just one.
	f.setEffect(49, Common::Array<VeltrinkFixtures::Bytes>(2, bytesOf({ 0xF6, 0x30, 0x01, 0x00, 0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x00, 0x05,
	                                                 0xFF, 0x32, 0x01, 0x00, 0x7F, 0xFF })));
	seeds.add("music_and_effects", withCommand(50, f.build()));
	FMDriverFile small;
	small.instruments.push_back(fmInstrument(0x04, 0x00));
	small.setMusic(0, musicTrack(bytesOf({ 0xE2, 0x00, 0xEA, 0x80, 0xF4, 0x01, 0x03, 0xF5, 0x00, 0x01, 0x30, 0x03, 0x20,
	                                       0x7F, 0xFD, 0xFF, 0xFF, 0xFF, 0xF7 })));
	small.setEffect(0, Common::Array<VeltrinkFixtures::Bytes>(1, bytesOf({ 0xFF })));
	seeds.add("looping_music", withCommand(1, small.build()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// A lone command byte is let through and offers the driver a file of length 0.
	if (size < 1)
		return;
	// The driver is given pointers to the maker and the message handler, so both are declared
	// first and destroyed after it.
	RecordingChipMaker maker;
	Veltrink::MessageHandler messages;
	Veltrink::RaveloMCDAudioDriver driver(nullptr, &messages, &maker);
	if (!driver.init() || !driver.loadData(data + 1, (uint32)(size - 1)))
		return;
	try {
		driver.setVolume(255, 200);
		// The input's byte can repeat a fixed command: the first seed gives 63, 50, 1, 50.
		const int commands[] = { 63, data[0], 1, 50 };
		for (int command : commands) {
			driver.doCommand(command, 0);
			// The count bounds the run: a sequence that loops for ever still gets 4 * 24 = 96
			// ticks at most.
			for (int t = 0; t < 24; ++t) {
				// Taken anew for each tick and released at the end of the pass, so doCommand runs
				// without this lock.
				SegaAudioInterface::MutexLock lock = driver.chip()->stackLockMutex();
				driver.timerCallbackA();
			}
			maker.chips[0]->writes.clear();
		}
		Fuzz::keep(driver.getStatus());
	} catch (const Common::FatalError &) {
		// The data was refused.
	}
}
