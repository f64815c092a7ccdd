/*
 * Renders the speaker's output straight from readBuffer, with no mixer, and measures pitch, length
 * and peak level from the samples.
 */
#include "audio/pcspk.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Zero counts as positive, so a square wave gives two crossings a period.
int zeroCrossings(const std::vector<int16> &buf) {
	int n = 0;
	for (size_t i = 1; i < buf.size(); ++i)
		if ((buf[i - 1] < 0) != (buf[i] < 0))
			++n;
	return n;
}

TEST(PCSpeaker, FrequencyShowsInZeroCrossings) {
	const float freqs[] = {100.0f, 440.0f, 903.92578125f, 5000.0f};
	for (float f : freqs) {
		SCOPED_TRACE(f);
		Audio::PCSpeaker spk(44100);
		spk.play(Audio::PCSpeaker::kWaveFormSquare, f, -1);
		std::vector<int16> buf(44100);
		spk.readBuffer(buf.data(), (int)buf.size());
		// The buffer holds one second, so 440 Hz gives about 880 crossings; the tolerance covers
		// partial periods at the ends.
		EXPECT_NEAR(zeroCrossings(buf), 2 * f, 2);
		EXPECT_TRUE(spk.isPlaying());
	}
}

TEST(PCSpeaker, LengthVolumeAndStop) {
	Audio::PCSpeaker spk(44100);
	EXPECT_FALSE(spk.isPlaying());
	spk.setVolume(20);
	spk.play(Audio::PCSpeaker::kWaveFormSquare, 903.92578125f, 333000);
	std::vector<int16> buf(44100);
	spk.readBuffer(buf.data(), (int)buf.size());
	int sounding = 0, peak = 0;
	for (int16 s : buf) {
		sounding += s != 0;
		peak = std::max(peak, std::abs((int)s));
	}
	// 333000 microseconds make 14685 whole samples; LL keeps the product, about 1.47e10, from
	// overflowing an int.
	EXPECT_EQ(sounding, (int)(333000LL * 44100 / 1000000));
	EXPECT_EQ(peak, 20 * 64);
	EXPECT_FALSE(spk.isPlaying());

	spk.play(Audio::PCSpeaker::kWaveFormSquare, 440, -1);
	spk.stop(10000); // 441 samples later
	spk.readBuffer(buf.data(), 1000);
	EXPECT_NE(buf[440], 0);
	EXPECT_EQ(buf[441], 0);
	EXPECT_FALSE(spk.isPlaying());
	// Without a host mixer there is nothing to play on.
	EXPECT_FALSE(spk.init());
}

} // End of anonymous namespace
