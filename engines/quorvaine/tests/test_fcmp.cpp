/*
 * Checks that compressed startup sounds decode to the right samples, from the bare ADPCM decoder
 * up to opening a sound by its game path. The tests make their input in memory: a sweep is
 * encoded, wrapped in an FCMP header by the fixtures and decoded again, then compared sample by
 * sample with the fixtures' reference decoder. A warm-up mode decides how much of the start is
 * silenced or dropped. One compressed byte holds two samples, and the expected FCMP lengths follow
 * from that.
 */
#include "testing/testing.h"

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/fcmp_writer.h"
#include "fixtures/wav_writer.h"
#include "quorvaine/fcmp.h"
#include "quorvaine/resource_manager.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace QuorvaineFixtures;
using namespace Quorvaine;

namespace {

Common::SeekableReadStream *streamOf(const Bytes &bytes) {
	// At least one byte is allocated because malloc(0) may return null. The stream frees this copy
	// when it is deleted, so the memory must come from malloc, and the caller's bytes may go away
	// before the stream does.
	byte *copy = (byte *)malloc(bytes.size() ? bytes.size() : 1);
	if (bytes.size())
		memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, bytes.size(), DisposeAfterUse::YES);
}

Common::Array<int16> readAll(Audio::AudioStream &stream) {
	Common::Array<int16> samples;
	int16 buffer[256];
	int n;
	while ((n = stream.readBuffer(buffer, 256)) > 0)
		samples.insert(samples.end(), buffer, buffer + n);
	return samples;
}

// A sweep that moves the predictor across most of its range.
Common::Array<int16> sweep(uint32 count) {
	Common::Array<int16> s;
	// The gain climbs from 0.2 to just under 1.2 over 300 samples and then falls back, so the peak
	// stays below 24000 and the cast to int16 cannot overflow.
	for (uint32 i = 0; i < count; i++)
		s.push_back((int16)(sin(i * 0.05) * 20000.0 * ((i % 300) / 300.0 + 0.2)));
	return s;
}

// The reference as the raw stream plays it: 8-bit output is the high byte, unsigned.
Common::Array<int16> asPlayed(const Common::Array<int16> &reference, uint bits) {
	if (bits == 16)
		return reference;
	Common::Array<int16> out;
	// The shift keeps the sign and the low byte is lost: 300 becomes 1 and then 256, while -1
	// stays -1 and becomes -256.
	for (int16 v : reference)
		out.push_back((int16)(((int)(int8)(v >> 8)) * 256));
	return out;
}

TEST(StartupAudio, FcmpDecodesAgainstTheReferenceWithWarmUp) {
	struct Case {
		const char *what;
		uint32 compressedBytes;
		uint bits;
		FcmpWarmupMode mode;
		uint32 expectedSamples;
		uint32 silentSamples;   // zero samples at the start (of the kept output)
		uint32 droppedSamples;  // reference samples removed from the front
	};
	// At 1000 bytes there are 2000 samples. The warm-up is measured in output bytes, so 500
	// dropped bytes are 250 samples at 16 bits but 500 at 8 bits. The 100-byte input gives 400
	// bytes of output, fewer than would be dropped, and is silenced whole instead.
	const Case cases[] = {
		{ "16-bit music keeps 4000 bytes, the first 100 silent", 1000, 16, kFcmpWarmupMusic, 2000, 50, 0 },
		{ "16-bit sound drops the first 500 bytes", 1000, 16, kFcmpWarmupSound, 1750, 0, 250 },
		{ "a 400-byte sound is silent at full length", 100, 16, kFcmpWarmupSound, 200, 200, 0 },
		{ "8-bit music", 1000, 8, kFcmpWarmupMusic, 2000, 100, 0 },
		{ "8-bit sound", 1000, 8, kFcmpWarmupSound, 1500, 0, 500 },
	};
	for (const Case &c : cases) {
		const Bytes adpcm = encodeImaAdpcm(sweep(c.compressedBytes * 2));
		ASSERT_EQ(adpcm.size(), c.compressedBytes);
		const Common::Array<int16> expected = asPlayed(referenceDecodeImaAdpcm(adpcm), c.bits);

		Common::ScopedPtr<Audio::AudioStream> stream(decodeStartupAudioStream(streamOf(writeFcmp(adpcm, 22050, (uint16)c.bits)), c.mode));
		ASSERT_TRUE(stream) << c.what;
		EXPECT_EQ(stream->getRate(), 22050) << c.what;
		EXPECT_FALSE(stream->isStereo()) << c.what;
		const Common::Array<int16> got = readAll(*stream);
		ASSERT_EQ(got.size(), c.expectedSamples) << c.what;
		// Silenced bytes are 0: a zero sample at 16 bits, the lowest unsigned value at 8 bits.
		const int16 silence = c.bits == 8 ? -32768 : 0;
		for (uint32 i = 0; i < got.size(); i++) {
			const int16 want = i < c.silentSamples ? silence : expected[i + c.droppedSamples];
			ASSERT_EQ(got[i], want) << c.what << " sample " << i;
		}
	}
}

TEST(StartupAudio, DecoderOutputBytes) {
	// A first byte of 0 gives two zero samples (step 7 / 8 rounds to 0, the index stays 0).
	const byte zeros[2] = { 0x00, 0x00 };
	byte out16[8];
	decodeFcmpAdpcm(zeros, 2, 16, out16);
	for (byte b : out16)
		EXPECT_EQ(b, 0);
	// Code 7 from the start: 0 + 7/8 + 7 + 3 + 1 = 11, stored as little-endian 16 bits, or
	// as its high byte with the top bit flipped.
	const byte seven = 0x07;
	byte out[4];
	decodeFcmpAdpcm(&seven, 1, 16, out);
	// The low four bits are decoded first; with the high ones first, this sample would come from
	// code 0 and be 0.
	EXPECT_EQ(out[0], 11);
	EXPECT_EQ(out[1], 0);
	byte out8[2];
	decodeFcmpAdpcm(&seven, 1, 8, out8);
	EXPECT_EQ(out8[0], 0x80);
}

TEST(StartupAudio, HeaderCases) {
	const Bytes adpcm = encodeImaAdpcm(sweep(200));
	struct Case {
		const char *what;
		Bytes file;
		int expectedSamples; // -1: null stream
	};
	Bytes headerOnly = writeFcmp(Bytes(), 22050, 16, 0);
	Bytes shortFile = writeFcmp(adpcm, 22050, 16);
	shortFile.resize(10);
	// The encoded data is 100 bytes, or 200 samples, so a header length of 60 yields 120 samples
	// and one of 5000 is cut to the 200 available.
	const Case cases[] = {
		{ "a header without data", headerOnly, -1 },
		{ "a length beyond the data decodes what is there", writeFcmp(adpcm, 22050, 16, 5000), 200 },
		{ "a length of 0 decodes to the end", writeFcmp(adpcm, 22050, 16, 0), 200 },
		{ "a shorter length is honoured", writeFcmp(adpcm, 22050, 16, 60), 120 },
		{ "rate 0", writeFcmp(adpcm, 0, 16), -1 },
		{ "12 bits", writeFcmp(adpcm, 22050, 12), -1 },
		{ "a file shorter than the header is no FCMP", shortFile, -1 },
	};
	for (const Case &c : cases) {
		Common::ScopedPtr<Audio::AudioStream> stream(decodeStartupAudioStream(streamOf(c.file), kFcmpWarmupMusic));
		if (c.expectedSamples < 0) {
			EXPECT_FALSE(stream) << c.what;
			continue;
		}
		ASSERT_TRUE(stream) << c.what;
		EXPECT_EQ(readAll(*stream).size(), (uint32)c.expectedSamples) << c.what;
	}
	EXPECT_FALSE(decodeStartupAudioStream(nullptr, kFcmpWarmupSound));
}

class StartupAudioFiles : public Testing::HostFixture {};

// Both files are named .WAV, so the contents decide how they are read. Equal samples for the plain
// file show that looking at its start loses no bytes. The backslash and the lower-case name also
// have to find their files.
TEST_F(StartupAudioFiles, WavFilesGoToTheWavReaderFromTheirFirstByte) {
	const Common::Array<int16> samples = sweep(300);
	const Bytes wav = writeWav16(samples, 11025);
	ASSERT_TRUE(host().writeGameFile("SOUND/PLAIN.WAV", wav.data(), wav.size()));
	const Bytes fcmp = writeFcmp(encodeImaAdpcm(samples), 11025, 16);
	ASSERT_TRUE(host().writeGameFile("SOUND/PACKED.WAV", fcmp.data(), fcmp.size()));
	ResourceManager resources;

	Common::ScopedPtr<Audio::AudioStream> plain(openStartupAudioStream(resources, "SOUND\\PLAIN.WAV", kFcmpWarmupSound));
	ASSERT_TRUE(plain);
	EXPECT_EQ(plain->getRate(), 11025);
	EXPECT_EQ(readAll(*plain), samples); // no warm-up for WAV files

	Common::ScopedPtr<Audio::AudioStream> packed(openStartupAudioStream(resources, "sound/packed.wav", kFcmpWarmupSound));
	ASSERT_TRUE(packed);
	EXPECT_EQ(readAll(*packed).size(), 300u - 250u);

	EXPECT_FALSE(openStartupAudioStream(resources, "SOUND/MISSING.WAV", kFcmpWarmupSound));
}

} // End of anonymous namespace
