#include <gtest/gtest.h>

#include "testing/testing.h"

#ifndef TAVRINO_TEST_HAS_FLAC_ENCODER
// The files of this test are written by the encoder of the library the reader uses.
TEST(FLACStream, NeedsTheEncoderLibrary) {
	TAVRINO_REQUIRE_HOST_MODULE("flac");
	GTEST_SKIP() << "this build has no FLAC encoder";
}
#else

#include <FLAC/stream_encoder.h>

#include <vector>

#include "audio/audiostream.h"
#include "audio/decoders/flac.h"
#include "audio/timestamp.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"

namespace {

struct Encoded {
	std::vector<byte> bytes;
	size_t pos = 0;
};

FLAC__StreamEncoderWriteStatus writeTo(const FLAC__StreamEncoder *, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                       uint32_t, void *data) {
	Encoded &e = *(Encoded *)data;
	if (e.pos + bytes > e.bytes.size())
		e.bytes.resize(e.pos + bytes);
	memcpy(e.bytes.data() + e.pos, buffer, bytes);
	e.pos += bytes;
	return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder *, FLAC__uint64 offset, void *data) {
	((Encoded *)data)->pos = (size_t)offset;
	return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus tellOf(const FLAC__StreamEncoder *, FLAC__uint64 *offset, void *data) {
	*offset = ((Encoded *)data)->pos;
	return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// 10000 stereo frames of two ramps in blocks of 1024; with seekable, the encoder writes the
// length (and a seek table) back into the header, as a file on disc gets; without, the length
// stays unknown, as in a file written to a pipe.
std::vector<byte> encode(const std::vector<int16> &samples, bool seekable, uint32_t channels = 2) {
	Encoded e;
	FLAC__StreamEncoder *enc = FLAC__stream_encoder_new();
	FLAC__stream_encoder_set_channels(enc, channels);
	FLAC__stream_encoder_set_bits_per_sample(enc, 16);
	FLAC__stream_encoder_set_sample_rate(enc, 22050);
	FLAC__stream_encoder_set_blocksize(enc, 1024);
	FLAC__stream_encoder_init_stream(enc, writeTo, seekable ? seekTo : nullptr, seekable ? tellOf : nullptr, nullptr, &e);
	std::vector<FLAC__int32> pcm(samples.begin(), samples.end());
	FLAC__stream_encoder_process_interleaved(enc, pcm.data(), (uint32_t)(pcm.size() / channels));
	FLAC__stream_encoder_finish(enc);
	FLAC__stream_encoder_delete(enc);
	return e.bytes;
}

std::vector<int16> readAll(Audio::AudioStream &s) {
	std::vector<int16> out;
	int16 buf[700];
	int n;
	while ((n = s.readBuffer(buf, 700)) > 0)
		out.insert(out.end(), buf, buf + n);
	return out;
}

TEST(FLACStream, EverySampleIsReadWithOrWithoutAKnownLength) {
	TAVRINO_REQUIRE_HOST_MODULE("flac");
	std::vector<int16> samples;
	for (int i = 0; i < 10000; i++) {
		samples.push_back((int16)(i * 7 - 30000));
		samples.push_back((int16)(20000 - i * 3));
	}
	enum Header { kLength, kNoLength, kImpossibleLength };
	for (Header header : {kLength, kNoLength, kImpossibleLength}) {
		SCOPED_TRACE(header == kLength ? "length in the header" : header == kNoLength ? "no length in the header"
		                                                                            : "a length the file cannot hold");
		std::vector<byte> file = encode(samples, header != kNoLength);
		ASSERT_FALSE(file.empty());
		if (header == kImpossibleLength) {
			// The stream information's 36-bit sample count, after its rate, channels and sample
			// size, all ones: more than ten bytes of frames can hold the longest block for.
			ASSERT_GT(file.size(), 26u);
			file[21] |= 0x0F;
			file[22] = file[23] = file[24] = file[25] = 0xFF;
		}
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeFLACStream(
			new Common::MemoryReadStream(file.data(), (uint32)file.size()), DisposeAfterUse::YES));
		ASSERT_TRUE(s);
		EXPECT_TRUE(s->isStereo());
		EXPECT_EQ(22050, s->getRate());
		EXPECT_EQ(10000, s->getLength().totalNumberOfFrames());
		EXPECT_EQ(samples, readAll(*s));
		EXPECT_TRUE(s->endOfData());

		// From the middle of the second block, and again from the start.
		ASSERT_TRUE(s->seek(Audio::Timestamp(0, 1500, 22050)));
		EXPECT_EQ(std::vector<int16>(samples.begin() + 3000, samples.end()), readAll(*s));
		ASSERT_TRUE(s->rewind());
		EXPECT_EQ(samples, readAll(*s));
	}
}

TEST(FLACStream, MoreChannelsThanTheMixerPlaysAreRefusedWithAWarning) {
	TAVRINO_REQUIRE_HOST_MODULE("flac");
	for (uint32_t channels : {1u, 3u, 6u}) {
		SCOPED_TRACE(channels);
		const std::vector<int16> samples(channels * 2048, 1000);
		const std::vector<byte> file = encode(samples, true, channels);
		ASSERT_FALSE(file.empty());
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		Common::MemoryReadStream *stream = new Common::MemoryReadStream(file.data(), (uint32)file.size());
		stream->setStreamName("MUSIC.DAT: 2");
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeFLACStream(stream, DisposeAfterUse::YES));
		if (channels == 1) {
			ASSERT_TRUE(s);
			EXPECT_FALSE(s->isStereo());
			EXPECT_EQ(samples, readAll(*s));
			EXPECT_TRUE(log.messages.empty());
			continue;
		}
		EXPECT_FALSE(s);
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains(Common::String::format("%u channels", channels))) << log.messages[0].c_str();
		EXPECT_TRUE(log.messages[0].hasPrefix("MUSIC.DAT: 2: makeFLACStream: ")) << log.messages[0].c_str();
	}
	Common::forgetFileWarnings();
}

// What is not a FLAC sound the host plays is refused, told once and naming the file: bytes
// that are no FLAC stream, and a stream cut after its header (no frames, no length).
TEST(FLACStream, WhatIsNoPlayableFLACIsRefusedWithAWarning) {
	TAVRINO_REQUIRE_HOST_MODULE("flac");
	const std::vector<byte> whole = encode(std::vector<int16>(4096, 1000), false, 1);
	ASSERT_GT(whole.size(), 42u);
	const struct Case {
		const char *name;
		std::vector<byte> bytes;
	} cases[] = {
		{"not FLAC", std::vector<byte>(300, 0x41)},
		{"only the header", std::vector<byte>(whole.begin(), whole.begin() + 42)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		Common::MemoryReadStream *stream = new Common::MemoryReadStream(c.bytes.data(), (uint32)c.bytes.size());
		stream->setStreamName("MUSIC.DAT: 3");
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeFLACStream(stream, DisposeAfterUse::YES));
		EXPECT_FALSE(s);
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix("MUSIC.DAT: 3: makeFLACStream: ")) << log.messages[0].c_str();
	}
	Common::forgetFileWarnings();
}

} // End of anonymous namespace

#endif
