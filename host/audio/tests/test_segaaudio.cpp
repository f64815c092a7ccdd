#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/segaaudio.h"
#include "common/array.h"
#include "common/memstream.h"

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
	Audio::MixerImpl mixer{kRate};
	CountingDriver driver;
	SegaAudioInterface sai{&mixer, &driver};
	Chip() {
		driver.sai = &sai;
		EXPECT_TRUE(sai.init());
	}
	// Frames of left and right samples.
	Common::Array<int16> mix(int frames) {
		Common::Array<int16> out;
		out.resize(frames * 2, 0);
		mixer.mixCallback((byte *)out.data(), frames * 4);
		return out;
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

} // End of anonymous namespace
