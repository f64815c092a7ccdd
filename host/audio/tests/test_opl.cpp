/*
 * Tests the emulated OPL chips through register writes and the samples they then give. Most tests
 * create a chip, call init, key a note on with playTone and judge the next buffers by peak or by
 * zero crossings. Time passes for the chip only as samples are read, so the length of a buffer
 * decides how far an envelope or the timer gets. Buffer sizes count single values, so a stereo
 * chip needs twice as many for the same time.
 */
#include "audio/fmopl.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

// A plain sine-ish tone on channel 0 of the bank (0 or 0x100), keyed on.
void playTone(OPL::OPL *opl, int bank) {
	// Registers ending in 0 and 3 set the two operators of the channel. 0xC0 carries the OPL3
	// output bits for both sides, and 0xB0 comes last because its bit 0x20 starts the note. The
	// pitch number is 0x198 = 408 in block 4: 408 * 49716 / 65536 is about 310 Hz.
	const int regs[][2] = {
		{0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77},
		{0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77},
		{0xC0, 0x30}, {0xA0, 0x98}, {0xB0, 0x31},
	};
	for (const auto &r : regs)
		opl->writeReg(bank | r[0], r[1]);
}

// Offset and stride choose the side in interleaved samples: 0, 2 is left, 1, 2 is right and 0, 1
// takes everything. Widening to int lets -32768 count as 32768.
int peak(const std::vector<int16> &buf, int offset, int stride) {
	int p = 0;
	for (size_t i = offset; i < buf.size(); i += stride)
		p = std::max(p, std::abs((int)buf[i]));
	return p;
}

// The order matters: BothEmulatorsPlayTheSameNote measures the first against the second.
const OPL::Config::DriverId kDrivers[] = {OPL::Config::kFastDriver, OPL::Config::kNukedDriver};

// The cast gives null when create does, or when the chip is not an emulated one, so callers check
// the result before init.
OPL::EmulatedOPL *createEmulated(OPL::Config::DriverId driver, OPL::Config::OplType type) {
	return dynamic_cast<OPL::EmulatedOPL *>(OPL::Config::create(driver, type));
}

// Counts timer calls; opl must be set before the timer starts, since each call writes through it.
struct Counter {
	int calls = 0;
	OPL::OPL *opl = nullptr;
	void onTimer() {
		++calls;
		opl->writeReg(0xA0, 0x98); // the chip's lock is held: writing from here must work
	}
};

TEST(OPL, TypesProduceSoundWhereWritten) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	struct Case {
		OPL::Config::OplType type;
		bool stereo;
		int bank;
		bool left, right; // which sides carry the tone
	};
	// A dual OPL2 has one chip for each side, so the bank decides where the tone is heard. On an
	// OPL3 both banks reach both sides.
	const Case cases[] = {
		{OPL::Config::kOpl2, false, 0, true, true},
		{OPL::Config::kOpl3, true, 0, true, true},
		{OPL::Config::kOpl3, true, 0x100, true, true},
		{OPL::Config::kDualOpl2, true, 0, true, false},
		{OPL::Config::kDualOpl2, true, 0x100, false, true},
	};
	for (OPL::Config::DriverId driver : kDrivers)
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "driver " << (int)driver << " type " << c.type << " bank " << c.bank);
		ASSERT_EQ(OPL::Config::detect(c.type), OPL::Config::kFastDriver);
		Common::ScopedPtr<OPL::EmulatedOPL> opl(createEmulated(driver, c.type));
		ASSERT_NE(opl, nullptr);
		ASSERT_TRUE(opl->init());
		EXPECT_EQ(opl->isStereo(), c.stereo);
		const int ch = c.stereo ? 2 : 1;
		std::vector<int16> buf(4410 * ch);
		// Read before any register is written, so a sound here would come from the chip's starting
		// state.
		opl->readBuffer(buf.data(), (int)buf.size());
		EXPECT_EQ(peak(buf, 0, 1), 0) << "silent before any note";
		playTone(opl.get(), c.bank);
		opl->readBuffer(buf.data(), (int)buf.size());
		if (ch == 1) {
			EXPECT_GT(peak(buf, 0, 1), 1000);
		} else {
			EXPECT_EQ(peak(buf, 0, 2) > 1000, c.left);
			EXPECT_EQ(peak(buf, 1, 2) > 1000, c.right);
		}
	}
}

// The chip stops being clocked once it has fallen silent; whatever is written afterwards must
// sound as before: a note again, and a note whose slow attack stays inaudible for a while.
TEST(OPL, FallsSilentAndWakesOnTheNextWrite) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	for (OPL::Config::DriverId driver : kDrivers)
	for (OPL::Config::OplType type : {OPL::Config::kOpl2, OPL::Config::kOpl3, OPL::Config::kDualOpl2}) {
		SCOPED_TRACE(testing::Message() << "driver " << (int)driver << " type " << type);
		Common::ScopedPtr<OPL::EmulatedOPL> opl(createEmulated(driver, type));
		ASSERT_TRUE(opl && opl->init());
		const int ch = opl->isStereo() ? 2 : 1;
		std::vector<int16> buf(opl->getRate() / 2 * ch);
		playTone(opl.get(), 0);
		opl->readBuffer(buf.data(), (int)buf.size());
		EXPECT_GT(peak(buf, 0, 1), 1000);
		// 0x31 without the key bit 0x20; block and pitch stay, so the note fades at its own pitch.
		opl->writeReg(0xB0, 0x11); // key off: the release runs out
		// The first half second may still hold the fading note. The second read overwrites it, and
		// only that one must be silent.
		opl->readBuffer(buf.data(), (int)buf.size());
		opl->readBuffer(buf.data(), (int)buf.size());
		EXPECT_EQ(peak(buf, 0, 1), 0) << "silent after the release";

		// Only the key register is written again, so the instrument set by playTone must have
		// survived the silence.
		opl->writeReg(0xB0, 0x31);
		opl->readBuffer(buf.data(), (int)buf.size());
		EXPECT_GT(peak(buf, 0, 1), 1000) << "a note after silence";
		opl->writeReg(0xB0, 0x11);
		for (int i = 0; i < 4; i++)
			opl->readBuffer(buf.data(), (int)buf.size());
		EXPECT_EQ(peak(buf, 0, 1), 0);

		// The slowest attack: inaudible for a long while after the key goes down.
		opl->writeReg(0x60, 0x10);
		opl->writeReg(0x63, 0x10);
		opl->writeReg(0xB0, 0x31);
		int first = -1;
		// Up to 40 half seconds, 20 seconds in all; first keeps the index of the first loud one.
		for (int i = 0; i < 40 && first < 0; i++) {
			opl->readBuffer(buf.data(), (int)buf.size());
			if (peak(buf, 0, 1) > 1000)
				first = i;
		}
		// Above 0 rules out both a note that never sounds (-1) and one already loud in the first
		// half second (0).
		EXPECT_GT(first, 0) << "the attack takes longer than half a second, and then sounds";
	}
}

// Both cores play a note alike: the same pitch (zero crossings of its wave) at about the same
// loudness.
TEST(OPL, BothEmulatorsPlayTheSameNote) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	struct Heard {
		int crossings, loudest;
	};
	Heard heard[2];
	for (int i = 0; i < 2; i++) {
		Common::ScopedPtr<OPL::EmulatedOPL> opl(createEmulated(kDrivers[i], OPL::Config::kOpl2));
		ASSERT_TRUE(opl && opl->init());
		playTone(opl.get(), 0);
		std::vector<int16> buf(opl->getRate() / 2);
		opl->readBuffer(buf.data(), (int)buf.size());
		heard[i].crossings = 0;
		// Starts at 1 because each sample is compared with the one before it. An OPL2 is mono, so
		// neighbours belong to the same wave.
		for (size_t k = 1; k < buf.size(); k++)
			heard[i].crossings += (buf[k - 1] < 0) != (buf[k] < 0);
		heard[i].loudest = peak(buf, 0, 1);
	}
	// Without this, two silent cores would agree perfectly and pass.
	EXPECT_GT(heard[1].crossings, 100);
	// The margin is one hundredth in whole numbers: for 310 crossings it is 3. Loudness may differ
	// by a fifth.
	EXPECT_NEAR(heard[0].crossings, heard[1].crossings, heard[1].crossings / 100);
	EXPECT_NEAR(heard[0].loudest, heard[1].loudest, heard[1].loudest / 5);
}

TEST(OPL, TimerCallbackRunsAtItsRate) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	const int freqs[] = {50, 120, 250, 333};
	// Very short and very long reads: with large ones many callbacks fall inside a single
	// readBuffer and must still all be made. At 44100 samples a second, 250 Hz comes round every
	// 176.4 samples, so the fraction has to be carried along.
	const int chunks[] = {1, 1000, 44100};
	for (int freq : freqs) {
		for (int chunk : chunks) {
			SCOPED_TRACE(testing::Message() << freq << " Hz in reads of " << chunk);
			Common::ScopedPtr<OPL::EmulatedOPL> opl(dynamic_cast<OPL::EmulatedOPL *>(OPL::Config::create(OPL::Config::kOpl2)));
			ASSERT_NE(opl, nullptr);
			ASSERT_TRUE(opl->init());
			Counter counter;
			counter.opl = opl.get();
			opl->start(new Common::Functor0Mem<void, Counter>(&counter, &Counter::onTimer), freq);
			// One second of samples, read the way the mixer would.
			std::vector<int16> buf(chunk);
			int left = opl->getRate();
			while (left > 0) {
				// The last read is cut to what remains of the second, so no extra callbacks are
				// counted.
				int n = std::min(left, chunk);
				opl->readBuffer(buf.data(), n);
				left -= n;
			}
			EXPECT_NEAR(counter.calls, freq, 1);
			// The counter is declared after the chip and so is destroyed first; the timer must be
			// stopped before the scope ends.
			opl->stop();
			int before = counter.calls;
			opl->readBuffer(buf.data(), (int)buf.size());
			EXPECT_EQ(counter.calls, before) << "no callbacks after stop";
		}
	}
}

TEST(OPL, PortsAndStatus) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	Common::ScopedPtr<OPL::OPL> opl(OPL::Config::create(OPL::Config::kOpl2));
	ASSERT_TRUE(opl->init());
	// Port 0x388 selects a register and 0x389 writes its value.
	opl->write(0x388, 0x04);
	opl->write(0x389, 0x80); // reset the timer flags
	EXPECT_EQ(opl->readPort(0x388) & 0xE0, 0x00);
	opl->write(0x388, 0x04);
	opl->write(0x389, 0x21); // start timer 1, mask timer 2
	// 0x80 says that some timer has run out and 0x40 that it was timer 1. Both must show at once,
	// though no samples were read in between.
	EXPECT_EQ(opl->readPort(0x388) & 0xE0, 0xC0);
	EXPECT_EQ(opl->readPort(0x389), 0xFF);
	opl.reset();
	EXPECT_EQ(OPL::Config::parse("nuked"), OPL::Config::kNukedDriver);
	EXPECT_EQ(OPL::Config::parse("fast"), OPL::Config::kFastDriver);
	EXPECT_EQ(OPL::Config::parse("auto"), OPL::Config::kFastDriver);
	EXPECT_EQ(OPL::Config::parse("nothing"), -1);
	// An unknown driver number gives null; no other driver is put in its place.
	EXPECT_EQ(OPL::Config::create((OPL::Config::DriverId)7, OPL::Config::kOpl2), nullptr);
}

} // End of anonymous namespace
