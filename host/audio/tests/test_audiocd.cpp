/*
 * Checks how sound files are found by base name and how CD tracks are played from them. A
 * temporary folder is filled with small generated WAV and FLAC files and added to the search
 * manager, then removed again when the test ends. The CD test has no real clock: it pulls frames
 * out of a mixer by hand, so the frames mixed are the time passed, and it asks the manager for its
 * state just before and just after a track should end.
 */
#include "audio/audiocd.h"
#include "audio/audiostream.h"
#include "audio/decoders/audiofile.h"
#include "audio/mixer.h"
#include "common/archive.h"
#include "common/path.h"

#include "testing/testing.h"

#ifdef TAVRINO_TEST_HAS_FLAC_ENCODER
#include <FLAC/stream_encoder.h>
#endif
#include <gtest/gtest.h>
#include <iostream>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<byte> Bytes;

// Both writers put the low byte first, as RIFF wants: le32 of 1000 gives E8 03 00 00.
void le16(Bytes &b, uint16 v) { b.push_back((byte)v); b.push_back((byte)(v >> 8)); }
void le32(Bytes &b, uint32 v) { le16(b, (uint16)v); le16(b, (uint16)(v >> 16)); }

Bytes wav(uint16 tag, uint16 channels, uint32 rate, uint16 bits, uint16 blockAlign, const Bytes &extra, const Bytes &data) {
	Bytes fmt;
	le16(fmt, tag); le16(fmt, channels); le32(fmt, rate); le32(fmt, rate * blockAlign); le16(fmt, blockAlign); le16(fmt, bits);
	// The extra bytes count in the format chunk's size: 16 for plain PCM, which has none, and 20
	// for the ADPCM file with its four.
	fmt.insert(fmt.end(), extra.begin(), extra.end());
	Bytes out = {'R', 'I', 'F', 'F'};
	// The RIFF size covers what follows it: the WAVE tag (4), two chunk headers (8 each) and the
	// two bodies.
	le32(out, (uint32)(4 + 8 + fmt.size() + 8 + data.size()));
	out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
	le32(out, (uint32)fmt.size());
	out.insert(out.end(), fmt.begin(), fmt.end());
	out.insert(out.end(), {'d', 'a', 't', 'a'});
	le32(out, (uint32)data.size());
	out.insert(out.end(), data.begin(), data.end());
	return out;
}

// One second of an 8-bit square wave at 11025 Hz.
Bytes pcmTrack() {
	// 8-bit WAV samples are unsigned with silence at 0x80, so 0x40 and 0xC0 lie 64 below and above
	// it. The level flips every 25 samples, about 220 periods a second.
	Bytes data(11025);
	for (size_t i = 0; i < data.size(); ++i)
		data[i] = (i / 25) % 2 ? 0xC0 : 0x40;
	return wav(1, 1, 11025, 8, 1, {}, data);
}

// A FLAC track needs both the encoder (for the test) and the host's FLAC module.
bool canPlayFlac() {
#ifdef TAVRINO_TEST_HAS_FLAC_ENCODER
	return Common::isHostModuleAvailable("flac");
#else
	return false;
#endif
}

#ifdef TAVRINO_TEST_HAS_FLAC_ENCODER
Bytes flacTrack(int seconds) {
	// Static because the encoder takes a plain function pointer: a lambda that captures a local
	// would not convert to one. It is cleared for each call and handed back as a copy.
	static Bytes out;
	out.clear();
	FLAC__StreamEncoder *enc = FLAC__stream_encoder_new();
	FLAC__stream_encoder_set_channels(enc, 1);
	FLAC__stream_encoder_set_bits_per_sample(enc, 16);
	FLAC__stream_encoder_set_sample_rate(enc, 11025);
	// With no seek callback the encoder cannot go back to fill in the length, so the header leaves
	// it unknown.
	FLAC__stream_encoder_init_stream(enc,
		[](const FLAC__StreamEncoder *, const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t, void *) {
			out.insert(out.end(), buffer, buffer + bytes);
			return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
		}, nullptr, nullptr, nullptr, nullptr);
	std::vector<FLAC__int32> pcm(11025 * seconds);
	for (size_t i = 0; i < pcm.size(); ++i)
		pcm[i] = (i / 25) % 2 ? 8000 : -8000;
	const FLAC__int32 *chans[1] = {pcm.data()};
	FLAC__stream_encoder_process(enc, chans, (uint32_t)pcm.size());
	// Finishing pushes the last, partly filled block through the callback; before it the output
	// lacks the end of the track.
	FLAC__stream_encoder_finish(enc);
	FLAC__stream_encoder_delete(enc);
	return out;
}
#endif

struct TempGameFolder {
	TempGameFolder() {
		// An array and not a pointer to a literal, since mkdtemp writes the chosen name over the
		// X's.
		char tmpl[] = "/tmp/tavrino-cd-XXXXXX";
		dir = mkdtemp(tmpl);
		write("track2.wav", pcmTrack());
#ifdef TAVRINO_TEST_HAS_FLAC_ENCODER
		if (canPlayFlac())
			write("track03.flac", flacTrack(1));
#endif
		// IMA ADPCM: one block with the header sample 1000 and four bytes of nibbles.
		write("voice.wav", wav(0x11, 1, 22050, 4, 8, {0x02, 0x00, 0x09, 0x00}, {0xE8, 0x03, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}));
		// Ends two bytes into the four-byte RIFF size.
		write("broken.wav", Bytes{'R', 'I', 'F', 'F', 1, 2});
		SearchMan.addDirectory("cdtest", Common::Path(dir.c_str()));
	}
	~TempGameFolder() {
		SearchMan.remove("cdtest");
		// rmdir removes only an empty directory, so each file that write() noted goes first.
		for (const std::string &f : files)
			unlink(f.c_str());
		rmdir(dir.c_str());
	}
	void write(const char *name, const Bytes &b) {
		std::string path = dir + "/" + name;
		FILE *f = fopen(path.c_str(), "wb");
		fwrite(b.data(), 1, b.size(), f);
		fclose(f);
		files.push_back(path);
	}
	std::string dir;
	std::vector<std::string> files;
};

// Lets time pass and drops the sound. A frame is two 16-bit samples, hence 4 bytes.
void mix(Audio::MixerImpl &m, uint frames) {
	std::vector<int16> out(frames * 2);
	m.mixCallback((byte *)out.data(), frames * 4);
}

TEST(AudioFiles, OpenByBaseNameTriesTheKnownExtensions) {
	TempGameFolder folder;
	struct Case {
		const char *base;
		bool found;
		int rate;
		int frames;
	};
	// The voice has 9 frames: the header sample and two nibbles from each of the 4 data bytes.
	const Case cases[] = {
		{"track2", true, 11025, 11025}, {"track03", true, 11025, 11025}, {"voice", true, 22050, 9},
		{"broken", false, 0, 0}, {"missing", false, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.base);
		if (!strcmp(c.base, "track03") && !canPlayFlac()) {
			std::cout << "Skipped \"" << c.base << "\": this build has no FLAC encoder or no host module \"flac\"\n";
			continue;
		}
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::SeekableAudioStream::openStreamFile(Common::Path(c.base)));
		EXPECT_EQ(s != nullptr, c.found);
		if (s) {
			EXPECT_EQ(s->getRate(), c.rate);
			EXPECT_EQ(s->getLength().totalNumberOfFrames(), c.frames);
		}
	}
	Common::ScopedPtr<Audio::SeekableAudioStream> ima(Audio::SeekableAudioStream::openStreamFile(Common::Path("voice")));
	ASSERT_NE(ima, nullptr);
	int16 buf[16];
	ASSERT_EQ(ima->readBuffer(buf, 16), 9);
	EXPECT_EQ(buf[0], 1000);
	EXPECT_EQ(buf[8], 1019);
	// Frame 4 leaves 5 of the 9. Each ADPCM sample builds on the one before, so 1015 comes out
	// only if the decoder's state is right there too: 1000, 1011, 1013, 1014, 1015.
	ASSERT_TRUE(ima->seek(Audio::Timestamp(0, 4, 22050)));
	ASSERT_EQ(ima->readBuffer(buf, 16), 5);
	EXPECT_EQ(buf[0], 1015);
}

TEST(AudioCD, PlaysTrackFilesWithStartDurationAndLoops) {
	TempGameFolder folder;
	// The mixer runs at the tracks' own rate, so one mixed frame is one track frame.
	Audio::MixerImpl mixer(11025);
	mixer.setReady(true);
	DefaultAudioCDManager cd(&mixer);
	ASSERT_TRUE(cd.open());
	EXPECT_TRUE(cd.existExtractedCDAudioFiles(2));
	EXPECT_EQ(cd.existExtractedCDAudioFiles(3), canPlayFlac());
	EXPECT_FALSE(cd.existExtractedCDAudioFiles(4));
	EXPECT_FALSE(cd.play(4, 1, 0, 0));
	EXPECT_FALSE(cd.isPlaying());

	struct Case {
		const char *name;
		int track, loops, start, duration;
		// The end must fall between these two counts, which leaves some room for rounding and
		// buffering.
		uint stillPlayingAfter; // frames
		uint endedAfter;        // frames (0: never ends by itself)
	};
	// Start and duration are in CD frames, 75 a second: a duration of 15 is 0.2 seconds, or 2205
	// mixer frames, between 2100 and 2300. Two passes are 22050.
	const Case cases[] = {
		{"whole wav track", 2, 1, 0, 0, 10900, 11200},
		{"whole flac track", 3, 1, 0, 0, 10900, 11200},
		{"a fifth of a second", 2, 1, 37, 15, 2100, 2300},
		{"two passes", 2, 2, 0, 0, 21900, 22200},
		{"for ever", 2, -1, 0, 0, 60000, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.track == 3 && !canPlayFlac()) {
			std::cout << "Skipped \"" << c.name << "\": this build has no FLAC encoder or no host module \"flac\"\n";
			continue;
		}
		ASSERT_TRUE(cd.play(c.track, c.loops, c.start, c.duration, false, Audio::Mixer::kMusicSoundType));
		EXPECT_TRUE(cd.isPlaying());
		mix(mixer, c.stillPlayingAfter);
		cd.update();
		EXPECT_TRUE(cd.isPlaying());
		AudioCDManager::Status st = cd.getStatus();
		EXPECT_TRUE(st.playing);
		EXPECT_EQ(st.track, c.track);
		if (c.endedAfter) {
			// Only the difference is mixed, as the first part has already been played: 300 frames
			// for a whole track.
			mix(mixer, c.endedAfter - c.stillPlayingAfter);
			cd.update();
			EXPECT_FALSE(cd.isPlaying());
			EXPECT_FALSE(cd.getStatus().playing);
		} else {
			cd.stop();
			EXPECT_FALSE(cd.isPlaying());
		}
	}
	// The position counts the time played.
	ASSERT_TRUE(cd.play(2, 1, 0, 0));
	// 5512 frames at 11025 Hz are 499.95 ms, and the position is in milliseconds.
	mix(mixer, 5512);
	EXPECT_NEAR((int)cd.getStatus().position, 500, 2);
	cd.setVolume(100);
	Common::Array<Audio::MixerImpl::ChannelInfo> chans = mixer.listActiveChannels();
	// Exactly one channel also shows that the plays before it left none behind.
	ASSERT_EQ(chans.size(), 1u);
	EXPECT_EQ(chans[0].volume, 100);
	EXPECT_EQ(chans[0].type, Audio::Mixer::kMusicSoundType);
	cd.stop();
	// A start beyond the end of the track does not play.
	EXPECT_FALSE(cd.play(2, 1, 75 * 5, 0));
}

} // End of anonymous namespace
