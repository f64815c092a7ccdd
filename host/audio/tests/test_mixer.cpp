#include "audio/mixer.h"
#include "audio/rate.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Samples = std::vector<int16>;
using Audio::Mixer;
using Audio::MixerImpl;
using Audio::SoundHandle;

const uint kRate = 22050;

// Plays given samples (or one value for ever, when frames < 0) and records its deletion, so
// tests can see whether the mixer disposed of it.
class TestStream : public Audio::AudioStream {
public:
	TestStream(const Samples &data, int rate, bool stereo, bool *deleted = nullptr)
		: _data(data), _rate(rate), _stereo(stereo), _deleted(deleted) {}
	static TestStream *constant(int16 value, bool *deleted = nullptr) {
		TestStream *s = new TestStream(Samples{value}, kRate, false, deleted);
		s->_endless = true;
		return s;
	}
	~TestStream() override {
		if (_deleted)
			*_deleted = true;
	}
	int readBuffer(int16 *buffer, const int numSamples) override {
		int n = 0;
		if (_endless) {
			for (; n < numSamples; ++n)
				buffer[n] = _data[0];
			return n;
		}
		for (; n < numSamples && _pos < _data.size(); ++n)
			buffer[n] = _data[_pos++];
		return n;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return !_endless && _pos >= _data.size(); }

private:
	Samples _data;
	size_t _pos = 0;
	int _rate;
	bool _stereo;
	bool *_deleted;
	bool _endless = false;
};

Samples mix(MixerImpl &m, uint frames) {
	Samples out(frames * 2, 0x5555);
	m.mixCallback((byte *)out.data(), frames * 4);
	return out;
}

Samples left(const Samples &s) {
	Samples l;
	for (size_t i = 0; i < s.size(); i += 2)
		l.push_back(s[i]);
	return l;
}

class MixerTest : public ::testing::Test {
protected:
	void SetUp() override { Common::setQuietWarnings(true); }
	void TearDown() override { Common::setQuietWarnings(false); }
	MixerImpl mixer{kRate};
};

TEST_F(MixerTest, LoudnessFollowsTypeVolumeChannelVolumeBalanceAndMute) {
	struct Case {
		const char *name;
		Mixer::SoundType settingType; // the type whose volume or mute the case sets
		int typeVolume;
		bool mute;
		byte channelVolume;
		int8 balance;
		int16 expLeft, expRight;
	};
	const Mixer::SoundType sfx = Mixer::kSFXSoundType;
	const Case cases[] = {
		{"full volume passes samples unchanged", sfx, 256, false, 255, 0, 10000, 10000},
		{"channel volume 128 halves", sfx, 256, false, 128, 0, 5000, 5000},
		{"type volume 128 halves", sfx, 128, false, 255, 0, 5000, 5000},
		{"both halves quarter", sfx, 128, false, 128, 0, 2500, 2500},
		{"type volume 0 is silent", sfx, 0, false, 255, 0, 0, 0},
		{"type volume above 256 is clamped", sfx, 1000, false, 255, 0, 10000, 10000},
		{"muted type is silent", sfx, 256, true, 255, 0, 0, 0},
		{"music settings leave effects alone", Mixer::kMusicSoundType, 0, true, 255, 0, 10000, 10000},
		{"balance 127 is right only", sfx, 256, false, 255, 127, 0, 10000},
		{"balance -127 is left only", sfx, 256, false, 255, -127, 10000, 0},
		{"balance 64 lowers the left side", sfx, 256, false, 255, 64, 4921, 10000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MixerImpl m(kRate);
		m.setVolumeForSoundType(c.settingType, c.typeVolume);
		m.muteSoundType(c.settingType, c.mute);
		EXPECT_EQ(m.isSoundTypeMuted(c.settingType), c.mute);
		EXPECT_EQ(m.getVolumeForSoundType(c.settingType), CLIP(c.typeVolume, 0, 256));
		SoundHandle h;
		m.playStream(sfx, &h, TestStream::constant(10000), -1, c.channelVolume, c.balance);
		Samples out = mix(m, 4);
		EXPECT_EQ(out, (Samples{c.expLeft, c.expRight, c.expLeft, c.expRight, c.expLeft, c.expRight, c.expLeft, c.expRight}));
		EXPECT_TRUE(m.isSoundHandleActive(h)); // silent sounds keep playing
	}

	// Changes on a running sound apply from the next mix.
	SoundHandle h;
	mixer.playStream(sfx, &h, TestStream::constant(-10000));
	mixer.setChannelVolume(h, 128);
	mixer.setChannelBalance(h, -127);
	EXPECT_EQ(mixer.getChannelVolume(h), 128);
	EXPECT_EQ(mixer.getChannelBalance(h), -127);
	EXPECT_EQ(mix(mixer, 1), (Samples{-5000, 0}));
}

TEST_F(MixerTest, SoundsAreSummedAndSaturated) {
	mixer.playStream(Mixer::kMusicSoundType, nullptr, TestStream::constant(30000), -1, 255, 127);
	mixer.playStream(Mixer::kSFXSoundType, nullptr, TestStream::constant(30000), -1, 255, -127);
	mixer.playStream(Mixer::kSpeechSoundType, nullptr, TestStream::constant(20000));
	// Left: 30000 + 20000, right: 30000 + 20000, both clipped; a fourth sound pulls the sum down.
	EXPECT_EQ(mix(mixer, 1), (Samples{32767, 32767}));
	mixer.playStream(Mixer::kPlainSoundType, nullptr, TestStream::constant(-32768));
	mixer.playStream(Mixer::kPlainSoundType, nullptr, TestStream::constant(-32768));
	mixer.playStream(Mixer::kPlainSoundType, nullptr, TestStream::constant(-32768));
	EXPECT_EQ(mix(mixer, 1), (Samples{-32768, -32768}));
	// No sound: silence (the buffer's old contents are overwritten).
	mixer.stopAll();
	EXPECT_EQ(mix(mixer, 2), Samples(4, 0));
}

TEST_F(MixerTest, ElapsedTimeCountsOnlyMixedFrames) {
	SoundHandle h, other;
	mixer.playStream(Mixer::kSpeechSoundType, &h, TestStream::constant(1000), 42, 200);
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 0u);

	mix(mixer, 2205);
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 100u);
	EXPECT_EQ(mixer.getElapsedTime(h), Audio::Timestamp(0, 2205, kRate));

	// Paused by handle: silent, still active, time stands still; a sound started meanwhile runs.
	mixer.pauseHandle(h, true);
	mixer.playStream(Mixer::kSFXSoundType, &other, TestStream::constant(0));
	EXPECT_EQ(mix(mixer, 2205), Samples(4410, 0));
	EXPECT_TRUE(mixer.isSoundHandleActive(h));
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 100u);
	EXPECT_EQ(mixer.getSoundElapsedTime(other), 100u);

	// Pause flags are not counted: one resume undoes two pauses.
	mixer.pauseHandle(h, true);
	mixer.pauseHandle(h, false);
	// pauseAll holds everything without touching the sounds' own flags.
	mixer.pauseAll(true);
	mix(mixer, 2205);
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 100u);
	EXPECT_EQ(mixer.getSoundElapsedTime(other), 100u);
	mixer.pauseAll(false);

	// A muted type is mixed silently: time goes on.
	mixer.muteSoundType(Mixer::kSpeechSoundType, true);
	EXPECT_EQ(mix(mixer, 4410), Samples(8820, 0));
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 300u);

	// The recording view tells each sound's settings and mixed frames.
	std::vector<MixerImpl::ChannelInfo> infos;
	for (const MixerImpl::ChannelInfo &i : mixer.listActiveChannels())
		infos.push_back(i);
	ASSERT_EQ(infos.size(), 2u);
	EXPECT_EQ(infos[0].handle, h);
	EXPECT_EQ(infos[0].type, Mixer::kSpeechSoundType);
	EXPECT_EQ(infos[0].id, 42);
	EXPECT_EQ(infos[0].volume, 200);
	EXPECT_FALSE(infos[0].paused);
	EXPECT_EQ(infos[0].framesMixed, 6615u);
	EXPECT_EQ(infos[1].handle, other);
	EXPECT_EQ(infos[1].framesMixed, 6615u);
}

TEST_F(MixerTest, SoundsEndWithTheirStreamAndAreFreedWhenOwned) {
	struct Case {
		const char *name;
		DisposeAfterUse::Flag autofree;
		bool stopEarly;
	};
	const Case cases[] = {
		{"owned, played out", DisposeAfterUse::YES, false},
		{"not owned, played out", DisposeAfterUse::NO, false},
		{"owned, stopped", DisposeAfterUse::YES, true},
		{"not owned, stopped", DisposeAfterUse::NO, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MixerImpl m(kRate);
		bool deleted = false;
		TestStream *s = new TestStream(Samples(100, 7), kRate, false, &deleted);
		Common::ScopedPtr<TestStream> kept(c.autofree == DisposeAfterUse::NO ? s : nullptr);
		SoundHandle h;
		m.playStream(Mixer::kSFXSoundType, &h, s, -1, 255, 0, c.autofree);
		if (c.stopEarly) {
			mix(m, 50);
			m.stopHandle(h);
		} else {
			Samples out = mix(m, 100); // exactly the stream's length
			EXPECT_EQ(out, Samples(200, 7));
		}
		EXPECT_FALSE(m.isSoundHandleActive(h));
		EXPECT_EQ(m.getSoundElapsedTime(h), 0u);
		EXPECT_TRUE(m.listActiveChannels().empty());
		EXPECT_EQ(deleted, c.autofree == DisposeAfterUse::YES);
	}

	// A stream ending mid-buffer leaves silence after its last sample.
	mixer.playStream(Mixer::kSFXSoundType, nullptr, new TestStream(Samples{5, 6}, kRate, true));
	EXPECT_EQ(mix(mixer, 3), (Samples{5, 6, 0, 0, 0, 0}));
}

TEST_F(MixerTest, StreamsAtOtherRatesAreConverted) {
	struct Case {
		const char *name;
		int rate;
		bool stereo;
		bool reverse;
		Samples input;
		Samples expected; // interleaved output, then silence
	};
	const Case cases[] = {
		{"11025 Hz mono doubles by interpolation", 11025, false, false, {0, 1000, 2000, 3000},
		 {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500, 3000, 3000, 3000, 3000, 0, 0}},
		{"44100 Hz stereo halves", 44100, true, false, {0, 0, 100, -100, 200, -200, 300, -300},
		 {0, 0, 200, -200, 0, 0}},
		{"same rate, stereo reversed", 22050, true, true, {100, 200, 300, 400}, {200, 100, 400, 300, 0, 0}},
		{"other rate, stereo reversed", 11025, true, true, {100, 200}, {200, 100, 200, 100, 0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MixerImpl m(kRate);
		SoundHandle h;
		m.playStream(Mixer::kMusicSoundType, &h, new TestStream(c.input, c.rate, c.stereo), -1, 255, 0,
		             DisposeAfterUse::YES, false, c.reverse);
		EXPECT_EQ(mix(m, (uint)c.expected.size() / 2), c.expected);
		EXPECT_FALSE(m.isSoundHandleActive(h));
	}

	// Elapsed time is output time: one second at 11025 Hz plays for one second.
	SoundHandle h;
	mixer.playStream(Mixer::kMusicSoundType, &h, new TestStream(Samples(11025, 1), 11025, false));
	mix(mixer, 11025);
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 500u);
	mix(mixer, 11024);
	EXPECT_TRUE(mixer.isSoundHandleActive(h));
	mix(mixer, 2);
	EXPECT_FALSE(mixer.isSoundHandleActive(h));
}

// The converter takes streams from 1 to 192,000 Hz, output rates from 1 to 768,000 Hz (what sound
// cards mix at) and at most 65,535 input frames for each output frame; past that it refuses (its
// 16.16 step would no longer fit 32 bits).
TEST_F(MixerTest, RateConverterRefusesRatesOutOfRange) {
	struct Case {
		int inRate, outRate;
		bool made;
	};
	const Case cases[] = {
		{22050, 22050, true}, {1, 192000, true}, {192000, 3, true}, {131070, 2, true},
		{131072, 2, false}, {192000, 2, false}, {192000, 1, false}, {192001, 192000, false},
		{22050, 384000, true}, {1, 768000, true}, {22050, 768001, false}, {384000, 384000, true},
		{384000, 768000, false}, {768001, 768001, false}, {0, 22050, false}, {22050, 0, false},
		{-8000, 22050, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.inRate << " Hz to " << c.outRate << " Hz");
		for (bool stereo : {false, true}) {
			Common::ScopedPtr<Audio::RateConverter> conv(Audio::makeRateConverter(c.inRate, c.outRate, stereo));
			EXPECT_EQ(c.made, conv.get() != nullptr);
		}
	}

	// At the widest ratio each output frame is the input frame 65,535 further on.
	Samples input(65535 * 2 + 1);
	for (size_t i = 0; i < input.size(); ++i)
		input[i] = (int16)(i % 30000);
	Common::ScopedPtr<Audio::RateConverter> conv(Audio::makeRateConverter(131070, 2, false));
	ASSERT_TRUE(conv);
	TestStream stream(input, 131070, false);
	std::vector<int32> out(6, 0);
	EXPECT_EQ(3u, conv->flow(stream, out.data(), 3, 256, 256));
	EXPECT_EQ((std::vector<int32>{0, 0, 65535 % 30000, 65535 % 30000, 131070 % 30000, 131070 % 30000}), out);
}

// A sound card mixes at its own rate: a second of a 441 Hz tone at 22,050 Hz lasts a second at
// each, as loud and at the same pitch (441 rising zero crossings).
TEST_F(MixerTest, SoundsKeepTheirLengthPitchAndLoudnessAtEveryOutputRate) {
	Samples tone(22050);
	for (size_t i = 0; i < tone.size(); ++i)
		tone[i] = (int16)lround(8000 * sin(2 * M_PI * 441 * (double)i / 22050));
	for (uint rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 192000u, 384000u, 768000u}) {
		SCOPED_TRACE(testing::Message() << rate << " Hz");
		MixerImpl m(rate);
		SoundHandle h;
		m.playStream(Mixer::kSFXSoundType, &h, new TestStream(tone, 22050, false));
		ASSERT_FALSE(h.isIdle()) << "the sound plays";
		Samples out;
		uint frames = 0;
		while (m.isSoundHandleActive(h) && frames < 3 * rate) {
			const Samples block = left(mix(m, 1000));
			out.insert(out.end(), block.begin(), block.end());
			frames += 1000;
		}
		EXPECT_FALSE(m.isSoundHandleActive(h)) << "the sound ends";
		size_t length = out.size();
		while (length > 0 && out[length - 1] == 0)
			--length;
		EXPECT_NEAR((double)length, (double)rate, rate / 100.0) << "its length, one second";
		int peak = 0, rising = 0;
		for (size_t i = 0; i < length; ++i) {
			peak = std::max(peak, std::abs((int)out[i]));
			rising += i > 0 && out[i - 1] < 0 && out[i] >= 0;
		}
		EXPECT_NEAR(peak, 8000, 100);
		EXPECT_NEAR(rising, 441, 2);
	}
}

// A queue's sounds are taken from it as the sound card plays them, at every output rate and
// whatever the queue's own: a game that waits for each to end hears it end (a converter that
// read ahead a block of its input told a sound at 11,025 Hz over 0.19 seconds early).
TEST_F(MixerTest, QueuedSoundsEndWhenTheyHaveBeenPlayed) {
	for (int in : {11025, 22050}) {
		for (uint rate : {8000u, 11025u, 22050u, 44100u, 48000u, 192000u}) {
			SCOPED_TRACE(testing::Message() << in << " Hz at " << rate << " Hz");
			MixerImpl m(rate);
			Audio::QueuingAudioStream *queue = Audio::makeQueuingAudioStream(in, false);
			ASSERT_TRUE(queue);
			SoundHandle h;
			m.playStream(Mixer::kSFXSoundType, &h, queue, -1, 255, 0, DisposeAfterUse::NO);
			// A tenth, two tenths and three tenths of a second.
			for (uint32 tenths = 1; tenths <= 3; ++tenths) {
				const uint32 bytes = (uint32)in / 10 * tenths;
				byte *b = (byte *)malloc(bytes);
				memset(b, 0x90, bytes);
				queue->queueBuffer(b, bytes, DisposeAfterUse::YES, Audio::FLAG_UNSIGNED);
			}
			std::vector<uint32> ended;
			uint64 rendered = 0;
			for (uint32 ms = 1; ms <= 700; ++ms) {
				// The output of each millisecond, as a headless run renders it.
				const uint64 due = (uint64)ms * rate / 1000;
				mix(m, (uint)(due - rendered));
				rendered = due;
				while (ended.size() < 3 - queue->numQueuedStreams())
					ended.push_back(ms);
			}
			ASSERT_EQ(3u, ended.size());
			EXPECT_NEAR(ended[0], 100, 2);
			EXPECT_NEAR(ended[1], 300, 2);
			EXPECT_NEAR(ended[2], 600, 2);
			m.stopAll();
			delete queue;
		}
	}
}

// A sound at 1 or 2 Hz (what a damaged header can give) moves on and ends at every output rate:
// at 96,000 Hz and more its step was 0, and it held its first frame, and a channel, for ever.
TEST_F(MixerTest, SoundsAtTheLowestRatesEndAtEveryOutputRate) {
	for (int in : {1, 2}) {
		for (uint rate : {8000u, 22050u, 96000u, 192000u, 768000u}) {
			SCOPED_TRACE(testing::Message() << in << " Hz at " << rate << " Hz");
			MixerImpl m(rate);
			SoundHandle h;
			m.playStream(Mixer::kSFXSoundType, &h, new TestStream(Samples{1000, 2000, 3000, 4000}, in, false));
			ASSERT_FALSE(h.isIdle());
			// Four frames: four seconds at in Hz; the 16.16 step makes it somewhat longer or shorter.
			const uint64 bound = 2 * 4 * (uint64)rate / (uint)in + 2 * 65536;
			uint64 frames = 0;
			int last = 0;
			while (m.isSoundHandleActive(h) && frames < bound) {
				const Samples block = left(mix(m, 4096));
				for (int16 v : block)
					last = v ? v : last;
				frames += 4096;
			}
			EXPECT_FALSE(m.isSoundHandleActive(h)) << "ended within " << bound << " frames";
			EXPECT_EQ(4000, last) << "its last frame was reached";
		}
	}
}

TEST_F(MixerTest, StopAndPauseByIdAllAndPermanence) {
	SoundHandle perm, a, b;
	mixer.playStream(Mixer::kMusicSoundType, &perm, TestStream::constant(1), 5, 255, 0, DisposeAfterUse::YES, true);
	mixer.playStream(Mixer::kSFXSoundType, &a, TestStream::constant(1), 5);
	mixer.playStream(Mixer::kSFXSoundType, &b, TestStream::constant(1), 7);
	EXPECT_EQ(mixer.getSoundID(a), 5);
	EXPECT_TRUE(mixer.hasActiveChannelOfType(Mixer::kSFXSoundType));
	EXPECT_FALSE(mixer.hasActiveChannelOfType(Mixer::kSpeechSoundType));

	mixer.pauseID(5, true);
	mix(mixer, 10);
	EXPECT_EQ(mixer.getElapsedTime(perm).totalNumberOfFrames(), 0);
	EXPECT_EQ(mixer.getElapsedTime(a).totalNumberOfFrames(), 0);
	EXPECT_EQ(mixer.getElapsedTime(b).totalNumberOfFrames(), 10);
	mixer.pauseID(5, false);

	mixer.stopAll();
	EXPECT_TRUE(mixer.isSoundHandleActive(perm));
	EXPECT_FALSE(mixer.isSoundHandleActive(a));
	EXPECT_FALSE(mixer.isSoundHandleActive(b));
	EXPECT_TRUE(mixer.isSoundIDActive(5));
	EXPECT_FALSE(mixer.isSoundIDActive(7));
	mixer.stopID(5);
	EXPECT_FALSE(mixer.isSoundHandleActive(perm));
	EXPECT_FALSE(mixer.isSoundIDActive(5));
	EXPECT_EQ(mixer.getSoundID(perm), -1);
}

TEST_F(MixerTest, HandlesNeverNameALaterSound) {
	SoundHandle idle;
	EXPECT_TRUE(idle.isIdle());
	EXPECT_FALSE(mixer.isSoundHandleActive(idle));
	EXPECT_EQ(mixer.getSoundID(idle), -1);
	mixer.stopHandle(idle); // harmless

	SoundHandle first, second;
	mixer.playStream(Mixer::kSFXSoundType, &first, TestStream::constant(1), 1);
	mixer.stopHandle(first);
	mixer.playStream(Mixer::kSFXSoundType, &second, TestStream::constant(1), 2); // reuses the channel
	EXPECT_NE(first, second);
	EXPECT_FALSE(mixer.isSoundHandleActive(first));
	mixer.setChannelVolume(first, 0); // must not reach the new sound
	mixer.stopHandle(first);
	EXPECT_TRUE(mixer.isSoundHandleActive(second));
	EXPECT_EQ(mixer.getChannelVolume(second), 255);

	// A null stream or a full mixer: the handle comes back idle, an owned stream is deleted.
	SoundHandle h = second;
	mixer.playStream(Mixer::kSFXSoundType, &h, nullptr);
	EXPECT_TRUE(h.isIdle());
	for (int i = 1; i < MixerImpl::kNumChannels; ++i)
		mixer.playStream(Mixer::kSFXSoundType, nullptr, TestStream::constant(0));
	bool deleted = false;
	mixer.playStream(Mixer::kSFXSoundType, &h, TestStream::constant(0, &deleted));
	EXPECT_TRUE(h.isIdle());
	EXPECT_TRUE(deleted);
	EXPECT_EQ(mixer.listActiveChannels().size(), (uint)MixerImpl::kNumChannels);
}

TEST_F(MixerTest, QueueThatRunsDryKeepsItsChannelUntilFinished) {
	Audio::QueuingAudioStream *q = Audio::makeQueuingAudioStream(kRate, false);
	SoundHandle h;
	mixer.playStream(Mixer::kSFXSoundType, &h, q);
	EXPECT_EQ(mix(mixer, 4), Samples(8, 0));
	EXPECT_TRUE(mixer.isSoundHandleActive(h));
	EXPECT_EQ(mixer.getElapsedTime(h).totalNumberOfFrames(), 0);

	byte *buf = (byte *)malloc(3);
	buf[0] = 0x90;
	buf[1] = 0x80;
	buf[2] = 0x70;
	q->queueBuffer(buf, 3, DisposeAfterUse::YES, Audio::FLAG_UNSIGNED);
	EXPECT_EQ(left(mix(mixer, 4)), (Samples{0x1000, 0, -0x1000, 0}));
	EXPECT_EQ(mixer.getElapsedTime(h).totalNumberOfFrames(), 3);
	EXPECT_TRUE(mixer.isSoundHandleActive(h));

	q->finish();
	mix(mixer, 1);
	EXPECT_FALSE(mixer.isSoundHandleActive(h));
}

// A sound device plays 1 to 192,000 frames a second. A rate outside that (a damaged header's
// 0x7FFFFFFF would make the converter read some 48,000 input frames for each one it plays) is
// refused, with a warning, wherever a stream is made, queued or played; the rates at the ends of
// the range play.
TEST_F(MixerTest, RatesNoSoundDevicePlaysAreRefusedWithAWarning) {
	struct Case {
		int rate;
		bool plays;
	};
	const Case cases[] = {{1, true}, {192000, true}, {192001, false}, {0x7FFFFFFF, false}, {0, false}, {-44100, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rate);
		Testing::WarningLog log;
		MixerImpl m(kRate);
		bool deleted = false;
		SoundHandle h;
		m.playStream(Mixer::kMusicSoundType, &h, new TestStream(Samples(4, 9), c.rate, false, &deleted));
		EXPECT_EQ(!h.isIdle(), c.plays);
		EXPECT_EQ(deleted, !c.plays);

		byte *raw = (byte *)malloc(4);
		memset(raw, 0x80, 4);
		Common::ScopedPtr<Audio::SeekableAudioStream> made(
		    Audio::makeRawStream(raw, 4, c.rate, Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
		EXPECT_EQ(made != nullptr, c.plays);
		Common::ScopedPtr<Audio::QueuingAudioStream> queue(Audio::makeQueuingAudioStream(c.rate, true));
		EXPECT_EQ(queue != nullptr, c.plays);
		// One warning from each of the three that refused, naming the rate.
		EXPECT_EQ(log.messages.size(), c.plays ? 0u : 3u);
		for (const Common::String &w : log.messages)
			EXPECT_TRUE(w.contains(Common::String::format("%d Hz", c.rate))) << w.c_str();
	}
}

TEST_F(MixerTest, EngineCallsAndTheAudioThreadShareTheMixerSafely) {
	// The audio thread mixes while this thread starts, queries and stops sounds; AddressSanitizer
	// reports a stream freed while still in use.
	std::atomic<bool> stop(false);
	std::thread audio([&] {
		Samples buf(512);
		while (!stop)
			mixer.mixCallback((byte *)buf.data(), 1024);
	});
	std::vector<SoundHandle> handles;
	for (int i = 0; i < 400; ++i) {
		SoundHandle h;
		mixer.playStream(Mixer::kSFXSoundType, &h, new TestStream(Samples(64 + i, 1), 11025, false), i % 3);
		handles.push_back(h);
		if (i % 4 == 0)
			mixer.stopHandle(handles[i / 2]);
		if (i % 7 == 0)
			mixer.stopID(i % 3);
		mixer.isSoundHandleActive(handles[i / 3]);
		mixer.getSoundElapsedTime(handles[i / 5]);
	}
	stop = true;
	audio.join();
	mixer.stopAll();
	EXPECT_TRUE(mixer.listActiveChannels().empty());
}

// A stream that runs a call of the test's while the mixer reads it (on the mixing thread, with
// the mixer's own lock held), as a music driver runs its player's timer from its reads.
class CallingStream : public Audio::AudioStream {
public:
	explicit CallingStream(std::function<void()> call) : _call(std::move(call)) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		_call();
		for (int n = 0; n < numSamples; ++n)
			buffer[n] = 0;
		return numSamples;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return (int)kRate; }
	bool endOfData() const override { return false; }

private:
	std::function<void()> _call;
};

TEST_F(MixerTest, SoundTypeSettingsAnswerWhileAStreamIsRead) {
	// A music player holds its lock while it asks the mixer for the music volume; its driver's
	// reads take the same lock on the audio thread while the mixer mixes. The settings must
	// answer without waiting for the mix, or the two threads wait for each other for ever.
	struct Case {
		const char *what;
		std::function<void(MixerImpl &)> call;
	};
	const Case cases[] = {
		{ "volume read", [](MixerImpl &m) { EXPECT_EQ(m.getVolumeForSoundType(Mixer::kMusicSoundType), 100); } },
		{ "mute read", [](MixerImpl &m) { EXPECT_TRUE(m.isSoundTypeMuted(Mixer::kSpeechSoundType)); } },
		{ "volume set", [](MixerImpl &m) { m.setVolumeForSoundType(Mixer::kSFXSoundType, 7); } },
		{ "mute set", [](MixerImpl &m) { m.muteSoundType(Mixer::kSFXSoundType, false); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		MixerImpl m(kRate);
		m.setVolumeForSoundType(Mixer::kMusicSoundType, 100);
		m.muteSoundType(Mixer::kSpeechSoundType, true);
		std::mutex lock;
		std::condition_variable changed;
		bool answered = false, waitedInVain = false;
		std::thread asker;
		SoundHandle h;
		m.playStream(Mixer::kMusicSoundType, &h, new CallingStream([&] {
			if (asker.joinable())
				return;
			asker = std::thread([&] {
				c.call(m);
				std::lock_guard<std::mutex> g(lock);
				answered = true;
				changed.notify_all();
			});
			std::unique_lock<std::mutex> g(lock);
			waitedInVain = !changed.wait_for(g, std::chrono::seconds(20), [&] { return answered; });
		}));
		mix(m, 64);
		asker.join();
		EXPECT_FALSE(waitedInVain) << "the setting waited for the mix";
	}
}

} // End of anonymous namespace
