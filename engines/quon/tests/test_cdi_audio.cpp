#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "testing/testing.h"

#include "fixtures/sound_groups.h"
#include "quon/cdi/devices.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// Keeps the two straight paths at full level and silences the cross paths, so a decoded
// left sample comes out left and a right one right.
const uint32 kStraight = 0x002D002D;

// The audio device on a mixer that plays at its own rate and that the test pulls by hand.
struct AudioBench {
	Audio::MixerImpl mixer{ (uint)CdiAudio::kOutputRate };
	CdiAudio audio{ &mixer };

	AudioBench() { mixer.setReady(true); }
	// The next frames of the mixer's output, interleaved left, right.
	std::vector<int16> pull(uint32 frames) {
		std::vector<int16> out(frames * 2);
		mixer.mixCallback((byte *)out.data(), frames * 4);
		return out;
	}
	size_t sounds() { return mixer.listActiveChannels().size(); }
};

struct Frames {
	std::vector<int16> s;
	int32 count;
	int16 left(int i) const { return s[2 * i]; }
	int16 right(int i) const { return s[2 * i + 1]; }
};

Frames decode(CdiAudio &audio, byte coding, const Bytes &groups, int32 n) {
	Frames f;
	f.s.assign(CdiAudio::kMaxFrames * 2, 0x5555);
	f.count = audio.decodeGroups(coding, groups.data(), n, f.s.data());
	return f;
}

// A mono group: unit 0 counts 0..7 at range 12, unit 1 holds -7 at range 14 (taken as 12),
// unit 2 adds 4 to the first-order prediction from the samples before it.
SoundGroup monoGroup() {
	SoundGroup g;
	g.unit(0, 0x0C, [](int s) { return s % 8; });
	g.unit(1, 0x0E, -7);
	g.unit(2, 0x1C, 4);
	return g;
}

TEST(QuonCDiAudio, SamplesFollowRangeFilterAndClamp) {
	struct Case {
		const char *label;
		byte param;
		int nibble;
		int16 h1, h2;
		int16 expected;
	} const cases[] = {
		{ "range 0 keeps the whole nibble", 0x00, 1, 0, 0, 4096 },
		{ "range 12", 0x0C, 7, 0, 0, 7 },
		{ "range 13 decodes as 12", 0x0D, 7, 0, 0, 7 },
		{ "range 14 decodes as 12", 0x0E, -8, 0, 0, -8 },
		{ "range 15 decodes as 12", 0x0F, -8, 0, 0, -8 },
		{ "filter 1", 0x1C, 0, 1000, 0, 938 },
		{ "filter 2 rounds", 0x2C, 0, 1000, 500, 1391 },
		{ "filter 3 shifts negative values down", 0x3C, 0, -1000, 0, -1531 },
		{ "filter bits 6-7 ignored", 0xDC, 0, 1000, 0, 938 },
		{ "clamped high", 0x30, 7, 32767, 0, 32767 },
		{ "clamped low", 0x10, -8, -32768, 0, -32768 },
	};
	for (const Case &c : cases) {
		int16 history[2] = { c.h1, c.h2 };
		int16 x = (int16)(uint16)((c.nibble & 15) << 12);
		EXPECT_EQ(CdiAudio::decodeSample(c.param, x, history), c.expected) << c.label;
		EXPECT_EQ(history[0], c.expected) << c.label;
		EXPECT_EQ(history[1], c.h1) << c.label;
	}
}

TEST(QuonCDiAudio, CodingsTakenAndRefused) {
	struct Case {
		byte coding;
		bool supported;
	} const cases[] = { { 0x00, true }, { 0x80, true }, { 0x01, true }, { 0x04, true }, { 0x05, true },
	                    { 0x02, false }, { 0x03, false }, { 0x08, false }, { 0x0C, false }, { 0x10, false },
	                    { 0x40, false } };
	for (const Case &c : cases)
		EXPECT_EQ(CdiAudio::isSupportedCoding(c.coding), c.supported) << (int)c.coding;

	AudioBench b;
	Bytes groups = monoGroup().repeated(19);
	for (int32 n : { -1, 19 }) {
		Frames f = decode(b.audio, 0x00, groups, n);
		EXPECT_EQ(f.count, -1) << n;
		EXPECT_EQ(f.s[0], 0x5555) << n;
	}
	EXPECT_EQ(decode(b.audio, 0x02, groups, 1).count, -1);
	EXPECT_EQ(decode(b.audio, 0x00, groups, 0).count, 0);
}

TEST(QuonCDiAudio, MonoGroupsDecodeUnitAfterUnit) {
	struct Case {
		byte coding;
		int32 frames; // of one group
		// frame index -> left (= right) value
		std::vector<std::pair<int, int16>> expected;
	} const cases[] = {
		{ 0x00, 224, { { 0, 0 }, { 3, 3 }, { 27, 3 }, { 28, -7 }, { 55, -7 }, { 56, -3 }, { 57, 1 }, { 58, 5 }, { 59, 9 }, { 84, 0 } } },
		// Each frame follows the mean of itself and the one before; the first repeats itself.
		{ 0x04, 448, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 1 }, { 4, 1 }, { 5, 2 }, { 55, 3 }, { 56, -2 }, { 57, -7 }, { 112, -5 }, { 113, -3 } } },
	};
	for (const Case &c : cases) {
		AudioBench b;
		b.audio.setAttenuation(kStraight);
		Frames f = decode(b.audio, c.coding, monoGroup().bytes(), 1);
		ASSERT_EQ(f.count, c.frames) << (int)c.coding;
		for (const auto &e : c.expected) {
			EXPECT_EQ(f.left(e.first), e.second) << "coding " << (int)c.coding << " frame " << e.first;
			EXPECT_EQ(f.right(e.first), e.second) << "coding " << (int)c.coding << " frame " << e.first;
		}
		EXPECT_EQ(f.s[2 * c.frames], 0x5555); // nothing written behind the frames
	}
}

TEST(QuonCDiAudio, AUnitWithoutAFilterLeavesItsLastTwoSamplesToTheNext) {
	// Unit 0 counts 0..7 without a filter and ends in 2, 3; unit 1 predicts from both with
	// filter 2: (460 * 3 - 208 * 2 + 128) >> 8 = 4, then (460 * 4 - 208 * 3 + 128) >> 8 = 5.
	SoundGroup g;
	g.unit(0, 0x0C, [](int s) { return s % 8; });
	g.unit(1, 0x2C, 0);
	AudioBench b;
	b.audio.setAttenuation(kStraight);
	Frames f = decode(b.audio, 0x00, g.bytes(), 1);
	ASSERT_EQ(f.count, 224);
	const int16 expected[][2] = { { 26, 2 }, { 27, 3 }, { 28, 4 }, { 29, 5 } };
	for (const auto &e : expected)
		EXPECT_EQ(f.left(e[0]), e[1]) << e[0];
}

TEST(QuonCDiAudio, StereoUnitsAlternateChannelsWithTheirOwnHistory) {
	SoundGroup g;
	g.unit(0, 0x0C, 1).unit(1, 0x0C, -1).unit(2, 0x0C, 2).unit(3, 0x0C, -2);
	// Prediction only: each channel continues from its own last sample.
	g.unit(4, 0x1C, 0).unit(5, 0x1C, 0);
	AudioBench b;
	b.audio.setAttenuation(kStraight);
	Frames f = decode(b.audio, 0x01, g.bytes(), 1);
	ASSERT_EQ(f.count, 112);
	const int16 expected[][3] = { { 0, 1, -1 }, { 27, 1, -1 }, { 28, 2, -2 }, { 56, 2, -2 }, { 84, 0, 0 } };
	for (const auto &e : expected) {
		EXPECT_EQ(f.left(e[0]), e[1]) << e[0];
		EXPECT_EQ(f.right(e[0]), e[2]) << e[0];
	}
}

TEST(QuonCDiAudio, EighteenGroupsFillAtMostOneBuffer) {
	struct Case {
		byte coding;
		int32 frames;
	} const cases[] = { { 0x04, 8064 }, { 0x00, 4032 }, { 0x01, 2016 }, { 0x05, 4032 } };
	AudioBench b;
	Bytes groups = monoGroup().repeated(18);
	for (const Case &c : cases)
		EXPECT_EQ(decode(b.audio, c.coding, groups, 18).count, c.frames) << (int)c.coding;
}

TEST(QuonCDiAudio, AttenuationMatrix) {
	// Left decodes to 8192, right to -16384.
	SoundGroup stereo;
	stereo.unit(0, 0x00, 2).unit(1, 0x00, -4);
	// Mono 28672 then -32768.
	SoundGroup mono;
	mono.unit(0, 0x00, [](int s) { return s == 0 ? 7 : -8; });
	struct Case {
		const char *label;
		uint32 value;
		const SoundGroup &group;
		byte coding;
		int16 left0, right0;
	} const cases[] = {
		{ "0 sums both channels", 0, stereo, 0x01, -8192, -8192 },
		{ "0 doubles and clamps mono", 0, mono, 0x00, 32767, 32767 },
		{ "straight paths only", kStraight, stereo, 0x01, 8192, -16384 },
		{ "cross paths only", 0xFF00FF00, stereo, 0x01, -16384, 8192 },
		{ "6 dB is level 128, truncated toward zero", 0x062D062D, stereo, 0x01, 4112, -8224 },
	};
	for (const Case &c : cases) {
		AudioBench b;
		b.audio.setAttenuation(c.value);
		Frames f = decode(b.audio, c.coding, c.group.bytes(), 1);
		EXPECT_EQ(f.left(0), c.left0) << c.label;
		EXPECT_EQ(f.right(0), c.right0) << c.label;
	}
	AudioBench b;
	b.audio.setAttenuation(0);
	Frames f = decode(b.audio, 0x00, mono.bytes(), 1);
	EXPECT_EQ(f.left(1), -32768);

	const byte levels[][2] = { { 0, 255 }, { 1, 228 }, { 2, 203 }, { 6, 128 }, { 7, 114 }, { 40, 3 }, { 41, 2 },
	                           { 44, 2 }, { 45, 0 }, { 255, 0 } };
	for (const auto &l : levels) {
		b.audio.setAttenuation((uint32)l[0] << 16);
		EXPECT_EQ(b.audio.attenuationLevel(1), l[1]) << (int)l[0];
		EXPECT_EQ(b.audio.attenuationLevel(0), 255);
	}
}

TEST(QuonCDiAudio, DiscSectorsQueueBehindALeadIn) {
	AudioBench b;
	b.audio.setAttenuation(kStraight);
	SoundGroup g;
	for (int u = 0; u < 8; u++)
		g.unit(u, 0x0C, (u & 1) ? -5 : 3);
	Bytes sector = g.repeated(18);

	b.audio.playDiscSector(0x02, sector.data()); // refused coding: dropped
	EXPECT_FALSE(b.audio.discPlaying());
	EXPECT_EQ(b.sounds(), 0u);

	for (int round = 0; round < 2; round++) {
		b.audio.playDiscSector(0x01, sector.data());
		Common::Array<Audio::MixerImpl::ChannelInfo> sounds = b.mixer.listActiveChannels();
		ASSERT_EQ(sounds.size(), 1u);
		EXPECT_EQ(sounds[0].type, Audio::Mixer::kSFXSoundType);
		EXPECT_EQ(sounds[0].id, -1);
		EXPECT_EQ(sounds[0].volume, 255);
		// 120 ms of silence, then 2,016 frames of (3, -5), little-endian on every host.
		std::vector<int16> out = b.pull(4536 + 2016 + 100);
		EXPECT_EQ(out[2 * 4535], 0) << round;
		EXPECT_EQ(out[2 * 4535 + 1], 0) << round;
		EXPECT_EQ(out[2 * 4536], 3) << round;
		EXPECT_EQ(out[2 * 4536 + 1], -5) << round;
		EXPECT_EQ(out[2 * (4536 + 2015) + 1], -5) << round;
		EXPECT_EQ(out[2 * (4536 + 2016)], 0) << round;
		// The stream ran dry but goes on: the next sector gets its lead-in again.
		EXPECT_TRUE(b.audio.discPlaying());
	}
	// Sectors that come in time follow each other without a gap.
	b.audio.playDiscSector(0x01, sector.data());
	b.audio.playDiscSector(0x01, sector.data());
	std::vector<int16> out = b.pull(4536 + 2 * 2016);
	EXPECT_EQ(out[2 * (4536 + 2016)], 3);

	b.audio.stopDisc();
	EXPECT_FALSE(b.audio.discPlaying());
	EXPECT_EQ(b.sounds(), 0u);
}

TEST(QuonCDiAudio, DiscStreamLetGoByTheMixerIsStartedAgain) {
	AudioBench b;
	Bytes sector = monoGroup().repeated(18);
	b.audio.playDiscSector(0x00, sector.data());
	b.mixer.stopAll(); // frees the stream
	b.audio.playDiscSector(0x00, sector.data());
	EXPECT_EQ(b.sounds(), 1u);
}

// --- The sound map ---

struct MapBench : AudioBench {
	byte *data = nullptr;
	DsStatBlock status;
	uint32 now = 1000;

	// A map of the given groups in coding c.
	void create(const Common::Array<SoundGroup> &groups, byte coding) {
		ASSERT_EQ(audio.smCreat(coding, (int32)groups.size(), &data), 1);
		Bytes bytes = joinGroups(groups);
		memcpy(data, bytes.data(), bytes.size());
	}
	// Plays in 10 ms steps, pumping before each pull, until the output is done (or maxMs);
	// the left samples heard.
	std::vector<int16> play(uint32 maxMs = 5000, uint32 stallFrom = 0, uint32 stallMs = 0) {
		std::vector<int16> heard;
		for (uint32 t = 0; t < maxMs && !(status.status & 1); t += 10) {
			if (t < stallFrom || t >= stallFrom + stallMs)
				audio.pump(now);
			std::vector<int16> out = pull(378);
			for (size_t i = 0; i < out.size(); i += 2)
				heard.push_back(out[i]);
			now += 10;
		}
		return heard;
	}
};

// Runs of equal values: (value, length).
std::vector<std::pair<int16, int>> runs(const std::vector<int16> &v) {
	std::vector<std::pair<int16, int>> out;
	for (int16 x : v) {
		if (out.empty() || out.back().first != x)
			out.push_back({ x, 0 });
		out.back().second++;
	}
	return out;
}

SoundGroup constant(int value) {
	SoundGroup g;
	for (int u = 0; u < 8; u++)
		g.unit(u, 0x0C, value);
	return g;
}

TEST(QuonCDiSoundMapDevice, CreateAndClose) {
	MapBench b;
	{
		Testing::WarningLog log("CdiAudio::smCreat()");
		EXPECT_EQ(b.audio.smCreat(4, 0, &b.data), -1);
		EXPECT_EQ(b.audio.smCreat(4, 65536, &b.data), -1);
		ASSERT_EQ(log.messages.size(), 2u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The size of 0 groups is not valid"), nullptr);
		EXPECT_NE(strstr(log.messages[1].c_str(), "The size of 65536 groups is not valid"), nullptr);
	}
	ASSERT_EQ(b.audio.smCreat(0x84, 65535, &b.data), 1);
	SoundmapDesc *d = b.audio.smInfo(1);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(b.audio.smInfo(2), nullptr);
	EXPECT_EQ(d->id, 1);
	EXPECT_EQ(d->data, b.data);
	EXPECT_EQ(d->current, b.data);
	EXPECT_EQ(d->size, 65535u * 128);
	EXPECT_EQ(d->groupCount, 65535);
	EXPECT_EQ(d->coding, 0x84);
	EXPECT_EQ(b.data[0], 0);
	EXPECT_EQ(b.data[65535 * 128 - 1], 0);
	{
		Testing::WarningLog log("CdiAudio::smCreat()");
		EXPECT_EQ(b.audio.smCreat(4, 10, &b.data), -1);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The sound map already exists"), nullptr);
	}
	EXPECT_EQ(b.audio.sdLoop(2, 0, 1, 1), -1);
	EXPECT_EQ(b.audio.smOut(2, &b.status, 0), -1);
	EXPECT_EQ(b.audio.smClose(2), -1);
	EXPECT_EQ(b.audio.smClose(1), 0);
	EXPECT_EQ(b.audio.smInfo(1), nullptr);
	EXPECT_EQ(b.audio.smOut(1, &b.status, 0), -1);
	EXPECT_EQ(b.audio.sdLoop(1, 0, 1, 1), -1);
	EXPECT_EQ(b.audio.smClose(1), -1);
}

TEST(QuonCDiSoundMapDevice, OutputsOnceOrLoopedAndEndsDone) {
	struct Case {
		const char *label;
		uint16 loopStart, loopEnd, loopCount;
		const char *warning;
		std::vector<std::pair<int16, int>> expected; // after the lead-in, if any
		bool leadIn;
	} const cases[] = {
		{ "no loop plays every group once", 0, 0, 0, nullptr, { { 1, 224 }, { 3, 224 }, { 5, 224 } }, false },
		{ "loop range played twice more", 1, 1, 2, nullptr, { { 1, 224 }, { 3, 672 } }, true },
		{ "groups behind the loop end are never played", 0, 1, 1, nullptr, { { 1, 224 }, { 3, 224 }, { 1, 224 }, { 3, 224 } }, true },
		{ "loop end at the group count", 0, 3, 1, "The loop points are outside of the sound map",
		  { { 1, 224 }, { 3, 224 }, { 5, 224 } }, false },
		{ "loop end before the loop start", 2, 1, 1, "The loop points are outside of the sound map",
		  { { 1, 224 }, { 3, 224 }, { 5, 224 } }, false },
	};
	for (const Case &c : cases) {
		MapBench b;
		b.audio.setAttenuation(kStraight);
		b.create({ constant(1), constant(3), constant(5) }, 0x00);
		ASSERT_EQ(b.audio.sdLoop(1, c.loopStart, c.loopEnd, c.loopCount), 0);
		Testing::WarningLog log("CdiAudio::smOut()");
		b.status.status = 0x10;
		ASSERT_EQ(b.audio.smOut(1, &b.status, b.now), 0) << c.label;
		EXPECT_EQ(b.status.status, 0x10) << c.label;
		EXPECT_TRUE(b.audio.mapActive());
		if (c.warning) {
			ASSERT_EQ(log.messages.size(), 1u) << c.label;
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << c.label;
		} else {
			EXPECT_TRUE(log.messages.empty()) << c.label;
		}
		std::vector<std::pair<int16, int>> heard = runs(b.play());
		EXPECT_EQ(b.status.status, 0x11) << c.label;
		EXPECT_FALSE(b.audio.mapActive()) << c.label;
		EXPECT_EQ(b.sounds(), 0u) << c.label;
		ASSERT_GE(heard.size(), 2u) << c.label;
		// The looping output starts with 120 ms of silence; heard ends in silence.
		size_t first = 0;
		if (c.leadIn) {
			EXPECT_EQ(heard[0], std::make_pair((int16)0, 4536)) << c.label;
			first = 1;
		}
		std::vector<std::pair<int16, int>> body(heard.begin() + first, heard.end() - 1);
		EXPECT_EQ(body, c.expected) << c.label;
		EXPECT_EQ(heard.back().first, 0) << c.label;
	}
}

TEST(QuonCDiSoundMapDevice, StalledFeedRestartsItsClockWithALeadIn) {
	MapBench b;
	b.audio.setAttenuation(kStraight);
	b.create({ constant(2), constant(2) }, 0x00);
	ASSERT_EQ(b.audio.sdLoop(1, 0, 1, 65535), 0);
	ASSERT_EQ(b.audio.smOut(1, &b.status, b.now), 0);
	// Played steadily the feed never runs dry; 300 ms without a pump it does, and the next
	// pump starts over with 120 ms of silence.
	std::vector<std::pair<int16, int>> heard = runs(b.play(1000, 500, 300));
	ASSERT_EQ(heard.size(), 4u);
	EXPECT_EQ(heard[0], std::make_pair((int16)0, 4536));
	EXPECT_EQ(heard[1].first, 2);
	EXPECT_EQ(heard[2].first, 0);
	EXPECT_GE(heard[2].second, 4536 + 378 * 10);
	EXPECT_EQ(heard[3].first, 2);
	// The decoding keeps at most about one run ahead of the clock.
	EXPECT_LT(b.audio.smInfo(1)->loopsLeft, 65535);
	EXPECT_GT(b.audio.smInfo(1)->loopsLeft, 65535 - 100);
}

TEST(QuonCDiSoundMapDevice, NewOutputEndsTheOldOne) {
	MapBench b;
	b.create({ constant(1) }, 0x00);
	DsStatBlock first;
	ASSERT_EQ(b.audio.smOut(1, &first, 0), 0);
	EXPECT_EQ(first.status & 1, 0);
	ASSERT_EQ(b.audio.smOut(1, &b.status, 0), 0);
	EXPECT_EQ(first.status & 1, 1);
	EXPECT_EQ(b.status.status & 1, 0);
	EXPECT_EQ(b.sounds(), 1u);
	EXPECT_EQ(b.audio.smOff(), 0);
	EXPECT_EQ(b.status.status & 1, 1);
	EXPECT_EQ(b.sounds(), 0u);

	// A map that cannot be played is refused with a word, the status block untouched.
	b.audio.smInfo(1)->coding = 0x10;
	DsStatBlock third;
	Testing::WarningLog log("CdiAudio::smOut()");
	EXPECT_EQ(b.audio.smOut(1, &third, 0), -1);
	EXPECT_EQ(log.messages.size(), 1u);
	EXPECT_EQ(third.status, 0);
}

TEST(QuonCDiSoundMapDevice, OutputTheMixerLetGoEnds) {
	MapBench b;
	b.create({ constant(1) }, 0x00);
	ASSERT_EQ(b.audio.sdLoop(1, 0, 0, 100), 0);
	ASSERT_EQ(b.audio.smOut(1, &b.status, b.now), 0);
	b.mixer.stopAll(); // the mixer frees the stream
	b.audio.pump(b.now + 500);
	EXPECT_EQ(b.status.status & 1, 1);
	EXPECT_FALSE(b.audio.mapActive());
}

} // End of anonymous namespace
