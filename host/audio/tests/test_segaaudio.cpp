#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/segaaudio.h"
#include "common/array.h"
#include "common/memstream.h"

#include <math.h>
#include <utility>
#include <stdlib.h>

namespace {

const int kRate = 44100;

class CountingDriver : public SegaAudioPluginDriver {
public:
	SegaAudioInterface *sai = nullptr;
	int a = 0, b = 0;
	void timerCallbackA() override {
		a++;
		// The driver writes registers from its tick, under the lock the interface already holds.
		if (sai)
			sai->writeReg(0, 0x22, 0);
	}
	void timerCallbackB() override { b++; }
};

struct Chip {
	explicit Chip(uint rate = kRate) : mixer(rate), sai(&mixer, &driver) {
		driver.sai = &sai;
		EXPECT_TRUE(sai.init());
	}
	Audio::MixerImpl mixer;
	CountingDriver driver;
	SegaAudioInterface sai;
	// Frames of left and right samples.
	Common::Array<int16> mix(int frames) {
		Common::Array<int16> out;
		out.resize(frames * 2, 0);
		mixer.mixCallback((byte *)out.data(), frames * 4);
		return out;
	}
	// An operator's register (0x30-0x80) of channel c, slot S1-S4 as 0-3.
	void opReg(int c, int op, uint8 reg, uint8 value) {
		static const int kSlotOffset[4] = {0, 8, 4, 12};
		sai.writeReg(c / 3, reg + c % 3 + kSlotOffset[op], value);
	}
	void frequency(int c, uint16 fnum, int block) {
		uint8 part = c / 3, off = c % 3;
		sai.writeReg(part, 0xA4 + off, (block << 3) | (fnum >> 8));
		sai.writeReg(part, 0xA0 + off, fnum & 0xFF);
	}
	// Channel c (0-5) as one sine carrier: algorithm 7, only S4 audible at full level, fast
	// attack, no decay, the fastest release.
	void tone(int c, uint16 fnum, int block) {
		uint8 part = c / 3, off = c % 3;
		sai.writeReg(part, 0xB0 + off, 0x07);
		sai.writeReg(part, 0xB4 + off, 0xC0);
		for (int slot = 0; slot < 4; slot++) {
			uint8 r = off + slot * 4;
			sai.writeReg(part, 0x30 + r, 0x01);
			sai.writeReg(part, 0x40 + r, slot == 3 ? 0 : 127);
			sai.writeReg(part, 0x50 + r, 0x1F);
			sai.writeReg(part, 0x60 + r, 0);
			sai.writeReg(part, 0x70 + r, 0);
			sai.writeReg(part, 0x80 + r, 0x0F);
		}
		sai.writeReg(part, 0xA4 + off, (block << 3) | (fnum >> 8));
		sai.writeReg(part, 0xA0 + off, fnum & 0xFF);
	}
};

int peak(const Common::Array<int16> &s, int channel) {
	int p = 0;
	for (uint i = channel; i < s.size(); i += 2)
		p = MAX<int>(p, abs(s[i]));
	return p;
}

int zeroCrossings(const Common::Array<int16> &s) {
	int n = 0;
	for (uint i = 2; i < s.size(); i += 2)
		if ((s[i - 2] < 0) != (s[i] < 0))
			n++;
	return n;
}

// The chip's figures: its sample rate (master clock 7.67 MHz / 144) and the frequency of a
// phase step of one (the 20-bit phase counter turns once in 2^20 steps).
const double kChipRate = 7670453.0 / 144.0;
const double kHzPerStep = kChipRate / 1048576.0;

// The frequency of number fnum in block b with detune steps d and multiple mul (0 a half).
double chipFrequency(int fnum, int block, int detuneSteps, int mul) {
	double steps = (fnum << block) / 2 + detuneSteps;
	return steps * (mul ? mul : 0.5) * kHzPerStep;
}

// Times (seconds) of the left channel's rising zero crossings, between samples.
Common::Array<double> risingCrossings(const Common::Array<int16> &s) {
	Common::Array<double> t;
	for (uint i = 2; i < s.size(); i += 2) {
		int a = s[i - 2], b = s[i];
		if (a < 0 && b >= 0)
			t.push_back((i / 2 - 1 + (double)-a / (b - a)) / kRate);
	}
	return t;
}

// The mean frequency over the whole run.
double frequencyOf(const Common::Array<int16> &s) {
	Common::Array<double> t = risingCrossings(s);
	if (t.size() < 2)
		return 0;
	return (t.size() - 1) / (t.back() - t.front());
}

// The left channel's level in each run of `window` frames: the peak.
Common::Array<double> levels(const Common::Array<int16> &s, int window) {
	Common::Array<double> out;
	for (uint f = 0; f + window <= s.size() / 2; f += window) {
		int p = 0;
		for (int i = 0; i < window; i++)
			p = MAX<int>(p, abs(s[2 * (f + i)]));
		out.push_back(p);
	}
	return out;
}

double dB(double ratio) {
	return 20.0 * log10(ratio);
}

TEST(SegaAudioInterface, WithoutAMixerTheChipsDoNotStart) {
	SegaAudioInterface sai(nullptr, nullptr);
	EXPECT_FALSE(sai.init());
}

TEST(SegaAudioInterface, TimersCallTheDriverAtTheChipsRates) {
	// Timer A 0 overflows every 1024 chip samples (53267 a second: 52 times); timer B 233 every
	// 16 x 23 samples (144 times).
	Chip chip;
	chip.mix(kRate);
	EXPECT_EQ(0, chip.driver.a);
	chip.sai.writeReg(0, 0x26, 233);
	chip.sai.writeReg(0, 0x27, 0x3F);
	chip.mix(kRate);
	EXPECT_EQ(52, chip.driver.a);
	EXPECT_EQ(144, chip.driver.b);
	// Timer A 768 runs four times as often.
	chip.sai.writeReg(0, 0x24, 768 >> 2);
	chip.sai.writeReg(0, 0x25, 0);
	chip.driver.a = 0;
	chip.mix(kRate);
	EXPECT_EQ(208, chip.driver.a);
}

TEST(SegaAudioInterface, AKeyedCarrierSoundsAtItsFrequencyAndTheReleaseSilencesIt) {
	struct Case {
		int channel;
		uint8 keyCode; // 0x28's channel code
	};
	// Channels 0-2 take codes 0-2, channels 3-5 codes 4-6.
	const Case cases[] = {{0, 0}, {2, 2}, {3, 4}, {5, 6}};
	for (const Case &c : cases) {
		Chip chip;
		// Number 644 in block 4: 644 x 16 x 53267 / 2^21 = 261.7 Hz, 52 zero crossings in 0.1 s.
		chip.tone(c.channel, 644, 4);
		EXPECT_EQ(0, peak(chip.mix(441), 0)) << c.channel;
		chip.sai.writeReg(0, 0x28, 0xF0 | c.keyCode);
		Common::Array<int16> s = chip.mix(kRate / 10);
		EXPECT_GT(peak(s, 0), 3000) << c.channel;
		EXPECT_NEAR(52, zeroCrossings(s), 2) << c.channel;
		chip.sai.writeReg(0, 0x28, c.keyCode);
		chip.mix(1000);
		EXPECT_EQ(0, peak(chip.mix(441), 0)) << c.channel;
	}
	// Code 3 names no channel.
	Chip chip;
	chip.tone(0, 644, 4);
	chip.sai.writeReg(0, 0x28, 0xF3);
	EXPECT_EQ(0, peak(chip.mix(441), 0));
	// An octave up, twice the crossings; left only with 0xB4 = 0x80.
	chip.tone(1, 644, 5);
	chip.sai.writeReg(0, 0xB5, 0x80);
	chip.sai.writeReg(0, 0x28, 0xF1);
	Common::Array<int16> s = chip.mix(kRate / 10);
	EXPECT_NEAR(105, zeroCrossings(s), 2);
	EXPECT_EQ(0, peak(s, 1));
}

TEST(SegaAudioInterface, MaskedChannelsFollowTheEffectVolume) {
	struct Case {
		int mask, music, sfx;
		bool audible;
	};
	const Case cases[] = {
		{0x1E00, 255, 0, true},  {0x1E00, 0, 255, false}, {0x1E10, 0, 255, true},
		{0x1E10, 255, 0, false}, {0x1E20, 0, 255, false},
	};
	for (const Case &c : cases) {
		Chip chip;
		chip.sai.setSoundEffectChanMask(c.mask);
		chip.sai.setMusicVolume(c.music);
		chip.sai.setSoundEffectVolume(c.sfx);
		chip.tone(4, 644, 4);
		chip.sai.writeReg(0, 0x28, 0xF5);
		EXPECT_EQ(c.audible, peak(chip.mix(2000), 0) > 1000) << std::hex << c.mask << " " << c.music << " " << c.sfx;
	}
}

TEST(SegaAudioInterface, PCMChannelsPlaySignAndMagnitudeSamplesToTheirEndOrLoop) {
	Chip chip;
	// 200 samples of +64 at 0x0100, the silent 0x80 at 0x01C8 and the end mark after it.
	Common::Array<uint8> sound;
	sound.resize(202, 0x80 | 64);
	sound[200] = 0x80;
	sound[201] = 0xFF;
	chip.sai.loadPCMData(0x0100, sound.data(), sound.size());
	// A step of 0x800 plays 32552 samples a second: 200 of them last 271 output frames.
	chip.sai.playPCMChannel(0, 1, 0x01C8, 0x800, 0x0F, 255);
	EXPECT_TRUE(chip.sai.isPCMChannelPlaying(0));
	Common::Array<int16> s = chip.mix(200);
	EXPECT_GT(s[20], 0);
	EXPECT_EQ(0, s[21]); // pan 0x0F: left only
	chip.mix(200);
	EXPECT_FALSE(chip.sai.isPCMChannelPlaying(0));

	// Bit 7 clear is negative; a loop back into the sound plays on until stopped.
	sound[0] = 0x40;
	for (uint i = 1; i < 200; i++)
		sound[i] = 0x40;
	chip.sai.loadPCMData(0x0100, sound.data(), sound.size());
	chip.sai.playPCMChannel(7, 1, 0x0100, 0x800, 0xF0, 255);
	s = chip.mix(kRate / 10);
	EXPECT_LT(s[2 * 4000 + 1], 0);
	EXPECT_EQ(0, s[2 * 4000]);
	EXPECT_TRUE(chip.sai.isPCMChannelPlaying(7));
	chip.sai.stopPCMChannel(7);
	EXPECT_FALSE(chip.sai.isPCMChannelPlaying(7));
	EXPECT_EQ(0, peak(chip.mix(100), 1));
}

// A PCM channel plays its samples at its step's rate (step / 2048 of the chip's 32,552 a second)
// whatever the sound card mixes at: 3,000 samples and a silent one before the end mark last
// 3,001 / (32,552 x step / 2048) seconds. The step scaled to the output rate lost its fraction
// each output frame: at 192,000 Hz a sound at step 0x40 played 8% slow (and as much flat).
TEST(SegaAudioInterface, PCMChannelsKeepTheirSpeedAtEveryOutputRate) {
	Common::Array<uint8> sound;
	sound.resize(3002, 0x80 | 64);
	sound[3000] = 0x80;
	sound[3001] = 0xFF;
	for (uint rate : {8000u, 22050u, 44100u, 48000u, 96000u, 192000u, 768000u}) {
		for (uint16 step : {(uint16)0x800, (uint16)0x100, (uint16)0x40}) {
			SCOPED_TRACE(testing::Message() << rate << " Hz, step " << step);
			Chip chip(rate);
			chip.sai.loadPCMData(0x0100, sound.data(), sound.size());
			// Looping to the silent sample, which ends the sound at the mark.
			chip.sai.playPCMChannel(0, 1, 0x0100 + 3000, step, 0xFF, 255);
			const double expected = 3001.0 / (SegaAudioInterface::kPCMRate * step / 2048.0) * rate;
			const uint block = rate / 1000;
			uint frames = 0;
			while (chip.sai.isPCMChannelPlaying(0) && frames < 2 * expected) {
				chip.mix((int)block);
				frames += block;
			}
			EXPECT_FALSE(chip.sai.isPCMChannelPlaying(0));
			EXPECT_NEAR(frames, expected, expected / 200 + block) << "output frames played";
		}
	}
}

TEST(SegaAudioInterface, APCMStreamPlaysUntilItsEndMark) {
	Chip chip;
	static const uint8 kStream[] = {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xFF, 0xC0};
	Common::SharedPtr<Common::ReadStream> stream(new Common::MemoryReadStream(kStream, sizeof(kStream)));
	// Step 1024: half a sample a chip sample, so the ten samples last 20 chip samples, 27 frames.
	chip.sai.playPCMStream(stream, 2 * 32, 8192, 2, 1024, 0xFF, 255);
	EXPECT_TRUE(chip.sai.isPCMChannelPlaying(2));
	Common::Array<int16> s = chip.mix(20);
	EXPECT_GT(s[0], 0);
	EXPECT_GT(s[2 * 19], 0);
	chip.mix(20);
	EXPECT_FALSE(chip.sai.isPCMChannelPlaying(2));
}

// The frequency over runs of `periods` periods of the carrier, in cents from the whole run's
// mean, at the middle of each run.
void centsOverTime(const Common::Array<int16> &s, int periods, Common::Array<double> &at,
                   Common::Array<double> &cents) {
	Common::Array<double> t = risingCrossings(s);
	double mean = (t.size() - 1) / (t.back() - t.front());
	for (uint i = periods; i < t.size(); i++) {
		at.push_back((t[i] + t[i - periods]) / 2);
		cents.push_back(1200.0 * log2(periods / (t[i] - t[i - periods]) / mean));
	}
}

TEST(SegaAudioInterface, TheLFOsVibratoHasTheChipsRatesAndDepths) {
	struct Case {
		int lfo;        // 0x22 bits 0-2
		int pms;        // 0xB4 bits 0-2
		double hz;      // the LFO's published frequency
		double cents;   // the vibrato's published peak
		double seconds; // of sound measured
	};
	const Case cases[] = {
		{0, 7, 3.98, 80, 1.1}, {0, 1, 3.98, 3.4, 1.1}, {1, 2, 5.56, 6.7, 0.8}, {2, 3, 6.02, 10, 0.8},
		{3, 6, 6.37, 40, 0.8}, {4, 4, 6.88, 14, 0.8},  {5, 5, 9.63, 20, 0.5},  {6, 6, 48.1, 40, 0.3},
		{7, 7, 72.2, 80, 0.3},
	};
	// About 3251 Hz, a sine on S4.
	const double carrier = chipFrequency(1000, 7, 0, 1);
	for (const Case &c : cases) {
		Chip chip;
		chip.tone(0, 1000, 7);
		chip.sai.writeReg(0, 0x22, 0x08 | c.lfo);
		chip.sai.writeReg(0, 0xB4, 0xC0 | c.pms);
		chip.sai.writeReg(0, 0x28, 0xF0);
		// Runs of a hundredth of the LFO's cycle.
		Common::Array<double> at, cents;
		centsOverTime(chip.mix((int)(kRate * c.seconds)), MAX(1, (int)(carrier / c.hz / 100)), at, cents);
		// The rate: rises through the mean, with a hysteresis of half the depth.
		Common::Array<uint> rises;
		bool low = false;
		for (uint i = 0; i < cents.size(); i++) {
			if (cents[i] < -c.cents / 2)
				low = true;
			else if (low && cents[i] > c.cents / 2) {
				low = false;
				rises.push_back(i);
			}
		}
		ASSERT_GE(rises.size(), 3u) << c.lfo;
		double hz = (rises.size() - 1) / (at[rises.back()] - at[rises.front()]);
		EXPECT_NEAR(c.hz, hz, c.hz * 0.02) << c.lfo << " " << c.pms;
		// The depth: a triangle's mean distance from its middle is half its peak, over whole cycles.
		double sum = 0;
		for (uint i = rises.front(); i < rises.back(); i++)
			sum += fabs(cents[i]);
		EXPECT_NEAR(c.cents, 2 * sum / (rises.back() - rises.front()), c.cents * 0.05 + 0.1) << c.lfo << " " << c.pms;
	}
	// Without PMS, or with the LFO stopped, the pitch holds.
	for (int lfoOn = 0; lfoOn < 2; lfoOn++) {
		Chip chip;
		chip.tone(0, 1000, 7);
		chip.sai.writeReg(0, 0x22, lfoOn ? 0x0F : 0x07);
		chip.sai.writeReg(0, 0xB4, lfoOn ? 0xC0 : 0xC7);
		chip.sai.writeReg(0, 0x28, 0xF0);
		Common::Array<double> at, cents;
		centsOverTime(chip.mix(kRate / 5), 8, at, cents);
		for (double v : cents)
			ASSERT_LT(fabs(v), 1.0) << lfoOn;
	}
}

TEST(SegaAudioInterface, TheLFOsTremoloHasTheChipsDepthsOnOperatorsWithTheirAMBit) {
	struct Case {
		int ams;   // 0xB4 bits 4-5
		bool amOn; // 0x60 bit 7 of the carrier
		double dB; // published depth, peak to peak
	};
	const Case cases[] = {{3, true, 11.8}, {2, true, 5.9}, {1, true, 1.4}, {0, true, 0}, {3, false, 0}};
	for (const Case &c : cases) {
		Chip chip;
		chip.tone(0, 1000, 7);
		chip.opReg(0, 3, 0x60, c.amOn ? 0x80 : 0);
		chip.sai.writeReg(0, 0x22, 0x08 | 3); // 6.37 Hz
		chip.sai.writeReg(0, 0xB4, 0xC0 | (c.ams << 4));
		chip.sai.writeReg(0, 0x28, 0xF0);
		chip.mix(441);
		// The level over windows of 2 ms, across more than two cycles.
		Common::Array<double> l = levels(chip.mix(kRate * 2 / 5), 88);
		double lo = 1e9, hi = 0;
		for (double v : l) {
			lo = MIN(lo, v);
			hi = MAX(hi, v);
		}
		ASSERT_GT(lo, 0) << c.ams;
		EXPECT_NEAR(c.dB, dB(hi / lo), 0.25) << c.ams << " " << c.amOn;
	}
}

TEST(SegaAudioInterface, DetuneMovesAnOperatorsPitchByTheChipsTableForItsKeyCode) {
	struct Case {
		uint16 fnum;
		int block;
		int dt1, mul;
		int steps; // the published detune for the key code, in phase steps
	};
	// The key code is the block x 4, F11 and a bit that is F11 and any of F10-F8, or all of
	// F10-F8 without F11: number 1200 in block 5 has key code 23, 1000 in block 5 21, 1100 in
	// block 4 18 and 600 in block 2 8.
	const Case cases[] = {
		{1200, 5, 3, 1, 14}, {1200, 5, 7, 1, -14}, {1200, 5, 1, 1, 5}, {1200, 5, 2, 2, 10},
		{1200, 5, 4, 1, 0},  {1000, 5, 3, 4, 12},  {1100, 4, 3, 4, 9}, {1100, 4, 6, 4, -6},
		{600, 2, 3, 8, 4},   {600, 2, 5, 8, -1},   {600, 2, 0, 0, 0},
	};
	for (const Case &c : cases) {
		Chip chip;
		chip.tone(0, c.fnum, c.block);
		chip.opReg(0, 3, 0x30, (c.dt1 << 4) | c.mul);
		chip.sai.writeReg(0, 0x28, 0xF0);
		chip.mix(441);
		double hz = frequencyOf(chip.mix(kRate / 2));
		double expected = chipFrequency(c.fnum, c.block, c.steps, c.mul);
		EXPECT_NEAR(expected, hz, 0.02) << c.fnum << " dt " << c.dt1 << " mul " << c.mul;
	}
}

TEST(SegaAudioInterface, ChannelThreesSpecialModeGivesS1ToS3FrequenciesOfTheirOwn) {
	// 0xA9/0xAD for S1, 0xAA/0xAE for S2, 0xA8/0xAC for S3; S4 keeps 0xA2/0xA6.
	struct Freq {
		uint8 low;
		uint16 fnum;
		int block;
	};
	const Freq freqs[4] = {{0xA9, 700, 5}, {0xAA, 900, 5}, {0xA8, 1100, 5}, {0xA2, 650, 6}};
	for (int mode = 0; mode < 2; mode++) {
		for (int op = 0; op < 4; op++) {
			Chip chip;
			chip.tone(2, 650, 6);
			for (int i = 0; i < 4; i++)
				chip.opReg(2, i, 0x40, i == op ? 0 : 127);
			chip.sai.writeReg(0, 0x27, mode ? 0x40 : 0);
			for (const Freq &f : freqs) {
				chip.sai.writeReg(0, f.low + 4, (f.block << 3) | (f.fnum >> 8));
				chip.sai.writeReg(0, f.low, f.fnum & 0xFF);
			}
			chip.sai.writeReg(0, 0x28, 0xF2);
			chip.mix(441);
			double hz = frequencyOf(chip.mix(kRate / 4));
			const Freq &f = mode ? freqs[op] : freqs[3];
			EXPECT_NEAR(chipFrequency(f.fnum, f.block, 0, 1), hz, 0.05) << "mode " << mode << " S" << op + 1;
		}
	}
}

TEST(SegaAudioInterface, EnvelopesAttackAndDecayInTheChipsTimesWithKeyScaling) {
	// The envelope moves every third chip sample; rate 4n + k (twice the register's rate plus the
	// key code shifted right by 3 - KS) takes 4 + k steps of 0.09375 dB in every eight of its
	// clocks, one clock in 2^(11 - n). A decay of 96 dB thus takes 230.7 ms at rate 40 and
	// 263.6 ms at rate 39; an attack, whose every step takes (attenuation + 1) / 16 off, comes
	// within 3 dB of full level after 50 steps: 11.26 ms at rate 40, 22.53 ms at rate 36 and
	// 9.01 ms at rate 41.
	struct Case {
		bool attack;
		int rate, ks;
		uint16 fnum;
		int block, mul;
		double ms; // attack: to -3 dB; decay: from -6 dB to -42 dB, 36 / 96 of the whole
	};
	const Case cases[] = {
		{true, 20, 0, 1000, 1, 10, 11.26},            // key code 5, of which KS 0 adds none: rate 40
		{true, 18, 0, 1000, 1, 10, 22.53},            // rate 36
		{true, 10, 3, 1000, 5, 1, 9.01},              // key code 21, all of it with KS 3: rate 41
		{false, 20, 0, 1000, 1, 10, 230.69 * 36 / 96}, // rate 40
		{false, 13, 3, 1000, 3, 2, 263.64 * 36 / 96},  // key code 13: rate 39
	};
	for (const Case &c : cases) {
		Chip chip;
		chip.tone(0, c.fnum, c.block);
		chip.opReg(0, 3, 0x30, c.mul);
		chip.opReg(0, 3, 0x50, (c.ks << 6) | (c.attack ? c.rate : 31));
		chip.opReg(0, 3, 0x60, c.attack ? 0 : c.rate);
		chip.opReg(0, 3, 0x80, 0xFF);
		chip.sai.writeReg(0, 0x28, 0xF0);
		Common::Array<int16> s = chip.mix(kRate / 2);
		// The sine's amplitude at each frame from the sample and its slope, averaged over a period.
		const double w = 2 * M_PI * chipFrequency(c.fnum, c.block, 0, c.mul) / kRate;
		const int period = (int)(2 * M_PI / w);
		Common::Array<double> a, smooth;
		for (uint f = 1; f + 1 < s.size() / 2; f++) {
			double slope = (s[2 * (f + 1)] - s[2 * (f - 1)]) / (2 * sin(w));
			a.push_back(sqrt((double)s[2 * f] * s[2 * f] + slope * slope));
		}
		double sum = 0, full = 0;
		for (uint f = 0; f < a.size(); f++) {
			sum += a[f] - (f >= (uint)period ? a[f - period] : 0);
			smooth.push_back(sum / period);
			full = MAX(full, smooth.back());
		}
		ASSERT_GT(full, 3000);
		// The time (ms from the key on) the level first reaches the given dB below full; the
		// average lags half a period.
		auto reach = [&](double below, bool rising) {
			for (uint f = period; f < smooth.size(); f++) {
				double d = dB(smooth[f] / full);
				if (rising ? d >= below : d <= below)
					return (f + 1 - period / 2.0) * 1000.0 / kRate;
			}
			return -1.0;
		};
		double ms = c.attack ? reach(-3, true) : reach(-42, false) - reach(-6, false);
		EXPECT_NEAR(c.ms, ms, c.ms * 0.04) << (c.attack ? "attack " : "decay ") << c.rate;
	}
}

TEST(SegaAudioInterface, TotalAndSustainLevelsAttenuateInTheChipsSteps) {
	// The total level in steps of 0.75 dB; the sustain level, where the first decay ends, in
	// steps of 3 dB (15: 93 dB).
	struct Case {
		int tl, sl;
		double dB;
	};
	const Case cases[] = {{8, 0, -6}, {16, 0, -12}, {40, 0, -30}, {0, 2, -6}, {0, 5, -15}, {4, 3, -12}};
	for (const Case &c : cases) {
		double level[2];
		for (int i = 0; i < 2; i++) {
			Chip chip;
			chip.tone(0, 1000, 4);
			if (i) {
				chip.opReg(0, 3, 0x40, c.tl);
				chip.opReg(0, 3, 0x60, 31); // the fastest first decay, no second one
				chip.opReg(0, 3, 0x80, (c.sl << 4) | 0x0F);
			}
			chip.sai.writeReg(0, 0x28, 0xF0);
			chip.mix(kRate / 20);
			level[i] = peak(chip.mix(kRate / 20), 0);
		}
		EXPECT_NEAR(c.dB, dB(level[1] / level[0]), 0.2) << "TL " << c.tl << " SL " << c.sl;
	}
}

// ---- The operator network ----

// Channel 0 keyed with all four operators at the given total levels (127 silences one) and
// multiples, one algorithm and feedback, the fastest attack and no decay; the samples after
// the attack.
Common::Array<int16> network(int algorithm, int feedback, const int (&tl)[4], const int (&mul)[4], int frames) {
	Chip chip;
	chip.tone(0, 644, 4);
	chip.sai.writeReg(0, 0xB0, (uint8)((feedback << 3) | algorithm));
	for (int op = 0; op < 4; op++) {
		chip.opReg(0, op, 0x30, (uint8)mul[op]);
		chip.opReg(0, op, 0x40, (uint8)tl[op]);
	}
	chip.sai.writeReg(0, 0x28, 0xF0);
	chip.mix(441);
	return chip.mix(frames);
}

// The magnitude of the left channel's component at hz, through a Hann window.
double component(const Common::Array<int16> &s, double hz) {
	const uint n = s.size() / 2;
	double re = 0, im = 0;
	for (uint i = 0; i < n; i++) {
		const double w = 0.5 - 0.5 * cos(2 * M_PI * i / (n - 1));
		const double a = 2 * M_PI * hz * i / kRate;
		re += w * s[2 * i] * cos(a);
		im += w * s[2 * i] * sin(a);
	}
	return sqrt(re * re + im * im);
}

// The chip's eight algorithms as its published diagrams draw them: which of S1-S4 (0-3) are
// carriers, and which operator's output each modulator feeds into the phase of.
struct Algorithm {
	bool carrier[4];
	Common::Array<std::pair<int, int> > feeds; // (modulator, modulated)
};
Algorithm algorithm(int a) {
	typedef std::pair<int, int> F;
	switch (a) {
	case 0: return {{false, false, false, true}, {F(0, 1), F(1, 2), F(2, 3)}};
	case 1: return {{false, false, false, true}, {F(0, 2), F(1, 2), F(2, 3)}};
	case 2: return {{false, false, false, true}, {F(0, 3), F(1, 2), F(2, 3)}};
	case 3: return {{false, false, false, true}, {F(0, 1), F(1, 3), F(2, 3)}};
	case 4: return {{false, true, false, true}, {F(0, 1), F(2, 3)}};
	case 5: return {{false, true, true, true}, {F(0, 1), F(0, 2), F(0, 3)}};
	case 6: return {{false, true, true, true}, {F(0, 1)}};
	default: return {{true, true, true, true}, {}};
	}
}

// Whether operator op, among those sounding (bit i of on for Si+1), reaches the output: it is a
// carrier, or feeds one that reaches it.
bool reachesTheOutput(const Algorithm &a, int on, int op) {
	if (!((on >> op) & 1))
		return false;
	if (a.carrier[op])
		return true;
	for (const std::pair<int, int> &f : a.feeds)
		if (f.first == op && reachesTheOutput(a, on, f.second))
			return true;
	return false;
}

TEST(SegaAudioInterface, EachAlgorithmsCarriersAndWhatEachModulatorFeeds) {
	// For every set of sounding operators (the others at total level 127, silent): the channel
	// sounds when a carrier is among them, and silencing one of them changes the sound exactly
	// when it reaches the output, itself or through the operators it feeds. The multiples differ,
	// so that each modulation shows in the samples.
	const int mul[4] = {3, 2, 5, 1};
	for (int a = 0; a < 8; a++) {
		const Algorithm alg = algorithm(a);
		Common::Array<int16> sound[16];
		for (int on = 0; on < 16; on++) {
			int tl[4];
			for (int op = 0; op < 4; op++)
				tl[op] = (on >> op) & 1 ? 0 : 127;
			sound[on] = network(a, 0, tl, mul, 1000);
		}
		for (int on = 1; on < 16; on++) {
			bool carrier = false;
			for (int op = 0; op < 4; op++)
				carrier = carrier || (((on >> op) & 1) && alg.carrier[op]);
			EXPECT_EQ(carrier, peak(sound[on], 0) > 500) << "algorithm " << a << ", sounding 0x" << std::hex << on;
			for (int op = 0; op < 4; op++) {
				if (!((on >> op) & 1))
					continue;
				const bool changes = sound[on] != sound[on & ~(1 << op)];
				EXPECT_EQ(reachesTheOutput(alg, on, op), changes)
				    << "algorithm " << a << ", sounding 0x" << std::hex << on << ", S" << op + 1 << " silenced";
			}
		}
	}
}

TEST(SegaAudioInterface, AModulatorMovesThePhaseByHalfItsOutput) {
	// S1 at 4 times S2's frequency modulates S2 (algorithm 4, S3 and S4 silent): S2 sounds
	// sin(wt + b sin 4wt), whose components at w and 5w are J0(b) and J1(b). The modulator's
	// output is the 14-bit sine attenuated by its total level in 0.75 dB steps, and half of it
	// is added to the 10-bit phase: b = 2 pi x 8192 x 2^(-TL / 8) / 2 / 1024.
	const int mul[4] = {4, 1, 1, 1};
	const double f = chipFrequency(644, 4, 0, 1);
	for (int tl : {32, 40, 48}) {
		const int tls[4] = {tl, 0, 127, 127};
		const Common::Array<int16> s = network(4, 0, tls, mul, kRate / 2);
		const double b = 2 * M_PI * 8192 * pow(2.0, -tl / 8.0) / 2 / 1024;
		const double expected = jn(1, b) / jn(0, b);
		EXPECT_NEAR(expected, component(s, 5 * f) / component(s, f), 0.1 * expected) << "TL " << tl;
	}
}

TEST(SegaAudioInterface, FeedbackLevelsModulateS1ByItsOwnOutput) {
	// S1 alone (algorithm 7) with feedback FB sounds y = sin(wt + b y), b = pi x 2^(FB - 5)
	// (pi/16 to 4 pi): the mean of its last two outputs, shifted right by 10 - FB, is added to its
	// 10-bit phase. Its harmonic n has the amplitude 2 Jn(n b) / (n b) (the series of Kepler's
	// equation), so the second harmonic stands to the first as J2(2b) / (2 J1(b)).
	const int mul[4] = {1, 1, 1, 1};
	const int tls[4] = {0, 127, 127, 127};
	const double f = chipFrequency(644, 4, 0, 1);
	for (int fb = 0; fb <= 3; fb++) {
		const Common::Array<int16> s = network(7, fb, tls, mul, kRate / 2);
		const double ratio = component(s, 2 * f) / component(s, f);
		if (fb == 0) {
			EXPECT_LT(ratio, 0.01);
			continue;
		}
		const double b = M_PI * pow(2.0, fb - 5);
		const double expected = jn(2, 2 * b) / (2 * jn(1, b));
		EXPECT_NEAR(expected, ratio, 0.1 * expected) << "FB " << fb;
	}
}

} // End of anonymous namespace

TEST(SegaAudioInterface, AChipLeftSilentKeepsItsLFOAndEnvelopeClocks) {
	// A chip with nothing sounding and no timer running makes no samples of its own; its LFO and
	// envelope clocks still run, so a note keyed after the silence sounds as on a chip whose
	// running timer B has it compute every sample (whose count the note does not hear).
	struct Case {
		int idleFrames[3]; // the silence, in mixes of these sizes
	};
	const Case cases[] = {{{1, 0, 0}}, {{4410, 0, 0}}, {{12345, 7, 3001}}};
	for (const Case &c : cases) {
		Chip quiet, timed;
		timed.sai.writeReg(0, 0x26, 200);
		timed.sai.writeReg(0, 0x27, 0x02);
		for (Chip *chip : {&quiet, &timed}) {
			// A vibrato and a tremolo at 6.37 Hz, and an attack, decay and sustain slow enough to
			// take the envelope clock's every step.
			chip->tone(0, 1000, 5);
			chip->sai.writeReg(0, 0x22, 0x08 | 3);
			chip->sai.writeReg(0, 0xB4, 0xC0 | (3 << 4) | 7);
			chip->opReg(0, 3, 0x50, 12);
			chip->opReg(0, 3, 0x60, 0x80 | 9);
			chip->opReg(0, 3, 0x70, 6);
			chip->opReg(0, 3, 0x80, 0x4F);
			for (int frames : c.idleFrames) {
				if (frames) {
					EXPECT_EQ(0, peak(chip->mix(frames), 0));
				}
			}
			chip->sai.writeReg(0, 0x28, 0xF0);
		}
		Common::Array<int16> a = quiet.mix(kRate / 2), b = timed.mix(kRate / 2);
		EXPECT_GT(peak(a, 0), 1000) << c.idleFrames[0];
		int first = -1;
		for (uint i = 0; i < a.size() && first < 0; i++)
			if (a[i] != b[i])
				first = (int)i;
		EXPECT_EQ(-1, first) << c.idleFrames[0];
		EXPECT_GT(timed.driver.b, 0);
	}
}
