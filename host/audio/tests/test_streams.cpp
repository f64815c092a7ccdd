#include "testing/heap_peak.h"
#include "audio/audiostream.h"
#include "audio/timestamp.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"
#include "audio/decoders/wave.h"
#include "common/endian.h"
#include "common/archive.h"
#include "common/memstream.h"
#include "common/path.h"
#include "common/textconsole.h"

#include <climits>
#include <gtest/gtest.h>
#include <cstdio>
#include <stdlib.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<byte>;
using Samples = std::vector<int16>;

// A malloc'ed copy, for makers that free the buffer they are handed.
byte *mallocCopy(const Bytes &b) {
	byte *p = (byte *)malloc(b.empty() ? 1 : b.size());
	if (!b.empty())
		memcpy(p, b.data(), b.size());
	return p;
}

// Reads a stream to its end in odd-sized reads (so chunk boundaries inside the streams get
// crossed), with a hard limit so a stream that never ends fails the test instead of hanging.
Samples readAll(Audio::AudioStream &s, size_t limit = 100000) {
	Samples out;
	int16 buf[6];
	while (!s.endOfData() && out.size() < limit) {
		int n = s.readBuffer(buf, s.isStereo() ? 6 : 5);
		if (n == 0)
			break;
		out.insert(out.end(), buf, buf + n);
	}
	return out;
}

Common::SeekableReadStream *memStream(const Bytes &b) {
	return new Common::MemoryReadStream(mallocCopy(b), (uint32)b.size(), DisposeAfterUse::YES);
}

class QuietWarnings : public ::testing::Test {
protected:
	void SetUp() override { Common::setQuietWarnings(true); }
	void TearDown() override { Common::setQuietWarnings(false); }
};
using WaveReaderErrors = QuietWarnings;
using VocReaderErrors = QuietWarnings;
using QueuingStreamErrors = QuietWarnings;

// --- Timestamps ---

TEST(Timestamp, ConstructionNormalisesAndReportsMsecsAndFrames) {
	struct Case {
		const char *name;
		Audio::Timestamp t;
		int secs, frames, msecs, total;
	};
	const Case cases[] = {
		{"msecs at 1000", Audio::Timestamp(1500), 1, 500, 1500, 1500},
		{"msecs rounded down to frames", Audio::Timestamp(10, 22050), 0, 220, 9, 220},
		{"frames past a second", Audio::Timestamp(0, 33075, 22050), 1, 11025, 1500, 33075},
		{"negative frames borrow a second", Audio::Timestamp(1, -1, 100), 0, 99, 990, 99},
		{"negative time", Audio::Timestamp(0, -150, 100), -2, 50, -1500, -150},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.t.secs(), c.secs);
		EXPECT_EQ(c.t.numberOfFrames(), c.frames);
		EXPECT_EQ(c.t.msecs(), c.msecs);
		EXPECT_EQ(c.t.totalNumberOfFrames(), c.total);
	}
}

TEST(Timestamp, ConversionRoundsToNearestAndComparisonIsExactAcrossRates) {
	// 1 frame of 3 Hz = 333.33 ms; to 1000 Hz it rounds to 333, 2 frames to 667.
	EXPECT_EQ(Audio::Timestamp(0, 1, 3).convertToFramerate(1000).totalNumberOfFrames(), 333);
	EXPECT_EQ(Audio::Timestamp(0, 2, 3).convertToFramerate(1000).totalNumberOfFrames(), 667);
	EXPECT_EQ(Audio::Timestamp(0, 11025, 22050).convertToFramerate(11025).totalNumberOfFrames(), 5513);
	EXPECT_EQ(Audio::Timestamp(2, 100, 44100).convertToFramerate(44100), Audio::Timestamp(2, 100, 44100));

	// Same moment at different rates compares equal; a frame more is later.
	EXPECT_EQ(Audio::Timestamp(0, 11025, 22050), Audio::Timestamp(0, 500, 1000));
	EXPECT_LT(Audio::Timestamp(0, 1, 3), Audio::Timestamp(0, 334, 1000));
	EXPECT_GT(Audio::Timestamp(0, 1, 3), Audio::Timestamp(0, 333, 1000));
	EXPECT_LT(Audio::Timestamp(0, -1, 22050), Audio::Timestamp(0, 0, 11025));
}

TEST(Timestamp, ArithmeticIsExactAcrossRates) {
	Audio::Timestamp a(0, 1, 3);      // 1/3 s
	Audio::Timestamp b(0, 1, 2);      // 1/2 s
	Audio::Timestamp sum = a + b;     // 5/6 s at 6 Hz
	EXPECT_EQ(sum.framerate(), 6u);
	EXPECT_EQ(sum.totalNumberOfFrames(), 5);
	EXPECT_EQ((b - a).totalNumberOfFrames(), 1);
	EXPECT_EQ((a - b), Audio::Timestamp(0, -1, 6));
	EXPECT_EQ(b.frameDiff(a), 0);       // 1/6 s is less than one frame of 2 Hz
	EXPECT_EQ(a.frameDiff(b), -1);      // floored
	EXPECT_EQ(Audio::Timestamp(2000).msecsDiff(Audio::Timestamp(0, 11025, 22050)), 1500);
	EXPECT_EQ(Audio::Timestamp(0, 22049, 22050).addFrames(2), Audio::Timestamp(1, 1, 22050));
	EXPECT_EQ(Audio::Timestamp(0, 0, 22050).addMsecs(1000).totalNumberOfFrames(), 22050);
	EXPECT_EQ((-Audio::Timestamp(0, 1, 4)).msecs(), -250);
}

// --- Raw streams ---

TEST(RawStream, EveryFormatDecodesToSigned16BitSamples) {
	struct Case {
		const char *name;
		byte flags;
		Bytes data;
		bool stereo;
		Samples expected;
	};
	const Case cases[] = {
		{"signed 8-bit", 0, {0x00, 0x7F, 0x80, 0xFF}, false, {0, 0x7F00, -0x8000, -0x100}},
		{"unsigned 8-bit", Audio::FLAG_UNSIGNED, {0x80, 0xFF, 0x00, 0x7F}, false, {0, 0x7F00, -0x8000, -0x100}},
		{"8-bit ignores the byte-order flag", Audio::FLAG_UNSIGNED | Audio::FLAG_LITTLE_ENDIAN, {0x81}, false, {0x100}},
		{"signed 16-bit big-endian", Audio::FLAG_16BITS, {0x12, 0x34, 0xFF, 0xFE}, false, {0x1234, -2}},
		{"signed 16-bit little-endian", Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN, {0x34, 0x12, 0xFE, 0xFF}, false, {0x1234, -2}},
		{"unsigned 16-bit big-endian", Audio::FLAG_16BITS | Audio::FLAG_UNSIGNED, {0x80, 0x00, 0x00, 0x01}, false, {0, -0x7FFF}},
		{"unsigned 16-bit little-endian", Audio::FLAG_16BITS | Audio::FLAG_UNSIGNED | Audio::FLAG_LITTLE_ENDIAN, {0x01, 0x80, 0xFF, 0xFF}, false, {1, 0x7FFF}},
		{"stereo unsigned 8-bit", Audio::FLAG_UNSIGNED | Audio::FLAG_STEREO, {0x90, 0x70, 0x80, 0x81}, true, {0x1000, -0x1000, 0, 0x100}},
		{"stereo 16-bit LE drops a partial frame", Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN | Audio::FLAG_STEREO,
		 {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, true, {1, 2}},
		{"16-bit drops a trailing odd byte", Audio::FLAG_16BITS, {0x00, 0x05, 0x07}, false, {5}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Both makers: over a buffer and over a stream.
		std::unique_ptr<Audio::SeekableAudioStream> fromBuffer(
			Audio::makeRawStream(mallocCopy(c.data), (uint32)c.data.size(), 8000, c.flags, DisposeAfterUse::YES));
		std::unique_ptr<Audio::SeekableAudioStream> fromStream(Audio::makeRawStream(memStream(c.data), 8000, c.flags));
		for (Audio::SeekableAudioStream *s : {fromBuffer.get(), fromStream.get()}) {
			ASSERT_NE(s, nullptr);
			EXPECT_EQ(s->isStereo(), c.stereo);
			EXPECT_EQ(s->getRate(), 8000);
			EXPECT_EQ(s->getLength().totalNumberOfFrames(), (int)c.expected.size() / (c.stereo ? 2 : 1));
			EXPECT_EQ(readAll(*s), c.expected);
			EXPECT_TRUE(s->endOfData());
			EXPECT_TRUE(s->endOfStream());
		}
	}
}

TEST(RawStream, SeeksByTimeAndRefusesPositionsPastTheEnd) {
	// 10 stereo frames at 10 Hz: frame i holds (i, -i).
	Bytes data;
	for (int i = 0; i < 10; ++i) {
		data.push_back((byte)i);
		data.push_back((byte)-i);
	}
	std::unique_ptr<Audio::SeekableAudioStream> s(
		Audio::makeRawStream(mallocCopy(data), (uint32)data.size(), 10, Audio::FLAG_STEREO));
	EXPECT_EQ(s->getLength(), Audio::Timestamp(1000));

	ASSERT_TRUE(s->seek(Audio::Timestamp(700)));
	EXPECT_EQ(readAll(*s), (Samples{7 << 8, -(7 << 8), 8 << 8, -(8 << 8), 9 << 8, -(9 << 8)}));
	ASSERT_TRUE(s->rewind());
	int16 first[2];
	EXPECT_EQ(s->readBuffer(first, 2), 2);
	EXPECT_EQ(first[0], 0);
	EXPECT_TRUE(s->seek(Audio::Timestamp(1000))); // exactly the end: valid, nothing left
	EXPECT_TRUE(s->endOfData());
	EXPECT_FALSE(s->seek(Audio::Timestamp(1100)));
	EXPECT_TRUE(s->endOfData());
}

// --- WAVE ---

struct WavSpec {
	uint16 tag = 1;
	uint16 channels = 1;
	uint32 rate = 11025;
	uint16 bits = 8;
	Bytes fmtExtra;         // bytes after the 16 standard ones (cbSize included)
	Bytes data;
	bool junkBefore = false; // an odd-sized chunk before "data" (with its pad byte)
	int32 dataSizeDelta = 0; // added to the data chunk's declared size
};

void put32(Bytes &b, uint32 v) { b.resize(b.size() + 4); WRITE_LE_UINT32(&b[b.size() - 4], v); }
void put16(Bytes &b, uint16 v) { b.resize(b.size() + 2); WRITE_LE_UINT16(&b[b.size() - 2], v); }
void putTag(Bytes &b, const char *t) { b.insert(b.end(), t, t + 4); }

Bytes buildWav(const WavSpec &w) {
	Bytes b;
	putTag(b, "RIFF");
	put32(b, 0); // patched below
	putTag(b, "WAVE");
	putTag(b, "fmt ");
	put32(b, 16 + (uint32)w.fmtExtra.size());
	put16(b, w.tag);
	put16(b, w.channels);
	put32(b, w.rate);
	put32(b, w.rate * w.channels * w.bits / 8);
	put16(b, (uint16)(w.channels * w.bits / 8));
	put16(b, w.bits);
	b.insert(b.end(), w.fmtExtra.begin(), w.fmtExtra.end());
	if (w.junkBefore) {
		putTag(b, "LIST");
		put32(b, 3);
		b.insert(b.end(), {'a', 'b', 'c', 0});
	}
	putTag(b, "data");
	put32(b, (uint32)((int32)w.data.size() + w.dataSizeDelta));
	b.insert(b.end(), w.data.begin(), w.data.end());
	WRITE_LE_UINT32(&b[4], (uint32)b.size() - 8);
	return b;
}

TEST(WaveReader, PlaysPCMFilesAtTheirOwnRate) {
	struct Case {
		const char *name;
		WavSpec spec;
		bool stereo;
		Samples expected;
	};
	WavSpec mono8;
	mono8.data = {0x80, 0xC0, 0x40};
	WavSpec stereo16;
	stereo16.channels = 2;
	stereo16.bits = 16;
	stereo16.rate = 22050;
	stereo16.data = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F};
	stereo16.junkBefore = true;
	WavSpec overlong = mono8; // declares more data than the file holds
	overlong.dataSizeDelta = 1000;
	const Case cases[] = {
		{"8-bit mono unsigned", mono8, false, {0, 0x4000, -0x4000}},
		{"16-bit stereo little-endian after a padded chunk", stereo16, true, {1, -1, -0x8000, 0x7FFF}},
		{"data chunk longer than the file", overlong, false, {0, 0x4000, -0x4000}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<Audio::RewindableAudioStream> s(Audio::makeWAVStream(memStream(buildWav(c.spec)), DisposeAfterUse::YES));
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->getRate(), (int)c.spec.rate);
		EXPECT_EQ(s->isStereo(), c.stereo);
		EXPECT_EQ(readAll(*s), c.expected);
		ASSERT_TRUE(s->rewind());
		EXPECT_EQ(readAll(*s), c.expected);
	}
}

TEST_F(WaveReaderErrors, RefusesBrokenAndUnknownFiles) {
	WavSpec good;
	good.data = {0x80, 0x80};
	const Bytes file = buildWav(good);
	const size_t fmtEnd = 12 + 8 + 16;

	WavSpec noChannels = good;
	noChannels.channels = 0;
	WavSpec unknownTag = good;
	unknownTag.tag = 0x7A7A;
	WavSpec bits24 = good;
	bits24.bits = 24;
	WavSpec tooFast = good; // past the 192 kHz any sound device plays
	tooFast.rate = 192001;
	Bytes notWave = file;
	memcpy(&notWave[8], "AVI ", 4);

	struct Case {
		const char *name;
		Bytes bytes;
	};
	const Case cases[] = {
		{"empty", {}},
		{"RIFF header cut", Bytes(file.begin(), file.begin() + 10)},
		{"not WAVE", notWave},
		{"fmt chunk cut", Bytes(file.begin(), file.begin() + fmtEnd - 4)},
		{"no data chunk", Bytes(file.begin(), file.begin() + fmtEnd)},
		{"data chunk header cut", Bytes(file.begin(), file.begin() + fmtEnd + 6)},
		{"zero channels", buildWav(noChannels)},
		{"format tag without a decoder", buildWav(unknownTag)},
		{"24-bit PCM", buildWav(bits24)},
		{"a rate no device plays", buildWav(tooFast)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Audio::makeWAVStream(memStream(c.bytes), DisposeAfterUse::YES), nullptr);
	}
	WavSpec fastest = good;
	fastest.rate = 192000;
	std::unique_ptr<Audio::RewindableAudioStream> played(Audio::makeWAVStream(memStream(buildWav(fastest)), DisposeAfterUse::YES));
	ASSERT_NE(played, nullptr);
	EXPECT_EQ(played->getRate(), 192000);
}

TEST(WaveReader, HeaderInfoServesOtherDecoders) {
	// An IMA ADPCM header: the reader hands over tag, layout and the payload's place, and a
	// registered decoder for the tag is given the stream at the payload.
	WavSpec ima;
	ima.tag = Audio::kWaveFormatMSIMAADPCM;
	ima.bits = 4;
	ima.channels = 2;
	ima.fmtExtra = {2, 0, 0xF9, 0x01}; // cbSize 2, 505 samples per block
	ima.data = Bytes(20, 0x11);
	const Bytes file = buildWav(ima);

	Common::MemoryReadStream s(file.data(), (uint32)file.size());
	Audio::WAVInfo info;
	ASSERT_TRUE(Audio::loadWAVFromStream(s, info));
	EXPECT_EQ(info.formatTag, Audio::kWaveFormatMSIMAADPCM);
	EXPECT_EQ(info.channels, 2);
	EXPECT_EQ(info.rate, 11025);
	EXPECT_EQ(info.bitsPerSample, 4);
	EXPECT_EQ(info.samplesPerBlock, 505);
	EXPECT_EQ(info.dataOffset, file.size() - 20);
	EXPECT_EQ(info.dataSize, 20u);
	EXPECT_EQ(info.rawFlags, 0);
	EXPECT_EQ(s.pos(), (int64)info.dataOffset);

	// The registry, tried with a tag of its own.
	WavSpec custom = ima;
	custom.tag = 0x7A7B;
	const Bytes customFile = buildWav(custom);
	static int64 seenPos;
	static uint32 seenSize;
	Audio::registerWAVCodec(0x7A7B,
		[](Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose, const Audio::WAVInfo &i) -> Audio::RewindableAudioStream * {
			seenPos = stream->pos();
			seenSize = i.dataSize;
			return Audio::makeRawStream(stream, i.rate, Audio::FLAG_STEREO, dispose);
		});
	std::unique_ptr<Audio::RewindableAudioStream> decoded(Audio::makeWAVStream(memStream(customFile), DisposeAfterUse::YES));
	ASSERT_NE(decoded, nullptr);
	EXPECT_EQ(seenPos, (int64)customFile.size() - 20);
	EXPECT_EQ(seenSize, 20u);
	EXPECT_EQ(readAll(*decoded).size(), 20u);
}

// --- VOC ---

Bytes vocHeader() {
	const char signature[] = "Creative Voice File\x1A";
	Bytes b(signature, signature + 20);
	put16(b, 26);
	put16(b, 0x010A);
	put16(b, (uint16)(~0x010A + 0x1234));
	return b;
}

void vocBlock(Bytes &b, byte type, const Bytes &payload) {
	b.push_back(type);
	b.push_back((byte)payload.size());
	b.push_back((byte)(payload.size() >> 8));
	b.push_back((byte)(payload.size() >> 16));
	b.insert(b.end(), payload.begin(), payload.end());
}

TEST(VocReader, PlaysSoundSilenceAndContinuationBlocksInOrder) {
	struct Case {
		const char *name;
		Bytes file;
		int rate;
		bool stereo;
		Samples expected;
	};
	std::vector<Case> cases;
	{
		// Rate byte 0xA6 is 11025 Hz; block 2 continues, block 3 adds 2 frames of silence, a
		// text plays nothing, and blocks 6/7 repeat what lies between them once more.
		Bytes f = vocHeader();
		vocBlock(f, 1, {0xA6, 0x00, 0x80, 0xA0});
		vocBlock(f, 5, {'h', 'i', 0});
		vocBlock(f, 6, {0x01, 0x00});
		vocBlock(f, 2, {0x60});
		vocBlock(f, 3, {0x01, 0x00, 0xA6});
		vocBlock(f, 7, {});
		vocBlock(f, 1, {0xA6, 0x00, 0xFF});
		f.push_back(0);
		f.push_back(0xEE); // bytes after the terminator are ignored
		cases.push_back({"8-bit blocks", f, 11025, false, {0, 0x2000, -0x2000, 0, 0, -0x2000, 0, 0, 0x7F00}});
	}
	{
		// A repeat of count 2 plays a sample and a frame of silence three times in all.
		Bytes f = vocHeader();
		vocBlock(f, 1, {0xA6, 0x00, 0x80});
		vocBlock(f, 6, {0x02, 0x00});
		vocBlock(f, 1, {0xA6, 0x00, 0xA0});
		vocBlock(f, 3, {0x00, 0x00, 0xA6});
		vocBlock(f, 7, {});
		vocBlock(f, 1, {0xA6, 0x00, 0x60});
		cases.push_back({"repeat of two blocks, count 2", f, 11025, false, {0, 0x2000, 0, 0x2000, 0, 0x2000, 0, -0x2000}});
	}
	{
		Bytes f = vocHeader();
		Bytes b9 = {0x44, 0xAC, 0x00, 0x00, 16, 2, 4, 0, 0, 0, 0, 0};
		b9.insert(b9.end(), {0x01, 0x00, 0xFF, 0xFF});
		vocBlock(f, 9, b9);
		f.push_back(0);
		cases.push_back({"block 9 16-bit stereo", f, 44100, true, {1, -1}});
	}
	{
		// Block 8 before block 1: time constant 65536 - 256000000 / (2 * 22050) = 59731.
		Bytes f = vocHeader();
		vocBlock(f, 8, {0x53, 0xE9, 0x00, 0x01});
		vocBlock(f, 1, {0x00, 0x00, 0x81, 0x7F});
		cases.push_back({"block 8 gives stereo (no terminator)", f, 22050, true, {0x100, -0x100}});
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<Audio::SeekableAudioStream> s(Audio::makeVOCStream(memStream(c.file), Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->getRate(), c.rate);
		EXPECT_EQ(s->isStereo(), c.stereo);
		EXPECT_EQ(s->getLength().totalNumberOfFrames(), (int)c.expected.size() / (c.stereo ? 2 : 1));
		EXPECT_EQ(readAll(*s), c.expected);
		// Seeking to the middle and to the last frame plays the rest from there.
		const int channels = c.stereo ? 2 : 1;
		const int frames = (int)c.expected.size() / channels;
		for (int at : {frames / 2, frames - 1}) {
			ASSERT_TRUE(s->seek(Audio::Timestamp(0, at, c.rate)));
			EXPECT_EQ(readAll(*s), Samples(c.expected.begin() + at * channels, c.expected.end()));
		}
	}
}

// A repeat of long silences plays up to the longest length a stream can count and no further.
TEST_F(VocReaderErrors, RepeatsPastTheLongestLengthAreDropped) {
	Bytes f = vocHeader();
	vocBlock(f, 1, {0xA6, 0x00, 0xC0});
	vocBlock(f, 6, {0xFE, 0xFF});
	vocBlock(f, 3, {0xFF, 0xFF, 0xA6});
	vocBlock(f, 7, {});
	vocBlock(f, 1, {0xA6, 0x00, 0x40});
	std::unique_ptr<Audio::SeekableAudioStream> s(Audio::makeVOCStream(memStream(f), Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
	ASSERT_NE(s, nullptr);
	// The sample, then as many whole silences of 65536 frames as fit.
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 1 + (INT_MAX - 1) / 65536 * 65536);
	int16 first[2] = {};
	EXPECT_EQ(s->readBuffer(first, 2), 2);
	EXPECT_EQ(first[0], 0x4000);
	EXPECT_EQ(first[1], 0);
}

TEST_F(VocReaderErrors, ARepeatKeepsItsBlocksOnceWhateverItsCount) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap use is measured in the sanitizer build";
	// 0xFFFE more passes over 100 one-sample blocks: 6.5 million samples from 1.4 KB.
	Bytes f = vocHeader();
	vocBlock(f, 1, {0xA6, 0x00, 0x80});
	vocBlock(f, 6, {0xFE, 0xFF});
	for (int i = 0; i < 100; i++)
		vocBlock(f, 1, {0xA6, 0x00, (byte)(0x80 + i)});
	vocBlock(f, 7, {});
	vocBlock(f, 1, {0xA6, 0x00, 0x7F});
	Testing::HeapPeak heap;
	std::unique_ptr<Audio::SeekableAudioStream> s(Audio::makeVOCStream(memStream(f), Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 1 + 100 * 0xFFFF + 1);
	// The last pass and the block after it.
	ASSERT_TRUE(s->seek(Audio::Timestamp(0, 1 + 100 * 0xFFFE + 98, 11025)));
	EXPECT_EQ(readAll(*s), Samples({0x6200, 0x6300, -0x100}));
	EXPECT_LE(heap.bytes(), 64u * 1024);
}

TEST_F(VocReaderErrors, RefusesWhatIsNotPlayableVoc) {
	Bytes good = vocHeader();
	vocBlock(good, 1, {0xA6, 0x00, 0x80});
	Bytes badSig = good;
	badSig[0] = 'X';
	Bytes textOnly = vocHeader();
	vocBlock(textOnly, 5, {'x', 0});
	textOnly.push_back(0);
	Bytes badCodec = vocHeader();
	vocBlock(badCodec, 1, {0xA6, 0x02, 0x12});
	// Rates past the 192 kHz any sound device plays, from each block that sets one: a rate
	// byte of 0xFF (1 MHz), an extended block's time constant of 0xFFFF (256 MHz) and a
	// block's own rate word.
	Bytes rateByte = vocHeader();
	vocBlock(rateByte, 1, {0xFF, 0x00, 0x80});
	Bytes timeConstant = vocHeader();
	vocBlock(timeConstant, 8, {0xFF, 0xFF, 0x00, 0x00});
	vocBlock(timeConstant, 1, {0xA6, 0x00, 0x80});
	Bytes rateWord = vocHeader();
	vocBlock(rateWord, 9, {0x01, 0xEE, 0x02, 0x00, 8, 1, 0, 0, 0, 0, 0, 0, 0x80}); // 192001 Hz

	struct Case {
		const char *name;
		Bytes bytes;
	};
	const Case cases[] = {
		{"empty", {}},
		{"header cut", Bytes(good.begin(), good.begin() + 25)},
		{"wrong signature", badSig},
		{"no sound blocks", textOnly},
		{"only an unknown codec", badCodec},
		{"a rate byte past any device", rateByte},
		{"a time constant past any device", timeConstant},
		{"a rate word past any device", rateWord},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Audio::makeVOCStream(memStream(c.bytes), Audio::FLAG_UNSIGNED, DisposeAfterUse::YES), nullptr);
	}
	// The refusal names the file.
	Common::forgetFileWarnings();
	Common::WarningRecorder told;
	Common::MemoryReadStream *named = static_cast<Common::MemoryReadStream *>(memStream(rateWord));
	named->setStreamName("fast.voc");
	EXPECT_EQ(Audio::makeVOCStream(named, Audio::FLAG_UNSIGNED, DisposeAfterUse::YES), nullptr);
	EXPECT_TRUE(told.last().hasPrefix("fast.voc: ")) << told.last().c_str();
	// The fastest rate a device plays is kept.
	rateWord[26 + 4] = 0x00;
	rateWord[26 + 5] = 0xEE;
	rateWord[26 + 6] = 0x02; // 192000 Hz
	std::unique_ptr<Audio::SeekableAudioStream> fastest(Audio::makeVOCStream(memStream(rateWord), Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
	ASSERT_NE(fastest, nullptr);
	EXPECT_EQ(fastest->getRate(), 192000);
	// A stream not owned by the maker survives a refusal.
	Common::MemoryReadStream kept(badSig.data(), (uint32)badSig.size());
	EXPECT_EQ(Audio::makeVOCStream(&kept, Audio::FLAG_UNSIGNED, DisposeAfterUse::NO), nullptr);
	EXPECT_EQ(kept.size(), (int64)badSig.size());
}

TEST(VocReader, RateBytes) {
	EXPECT_EQ(Audio::getSampleRateFromVOCRate(0xA6), 11025);
	EXPECT_EQ(Audio::getSampleRateFromVOCRate(0xD3), 22050);
	EXPECT_EQ(Audio::getSampleRateFromVOCRate(0x9C), 10000);
	EXPECT_EQ(Audio::getSampleRateFromVOCRate(0x06), 4000);
}

// --- Opening by base name ---

TEST_F(VocReaderErrors, OpenStreamFileTriesTheKnownExtensionsInTurn) {
	char dirTemplate[] = "/tmp/audio-open-XXXXXX";
	ASSERT_NE(mkdtemp(dirTemplate), nullptr);
	const std::string dir = dirTemplate;
	std::vector<std::string> written;
	auto writeFile = [&](const std::string &name, const Bytes &b) {
		std::string path = dir + "/" + name;
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(f, nullptr);
		fwrite(b.data(), 1, b.size(), f);
		fclose(f);
		written.push_back(path);
	};
	WavSpec wav;
	wav.rate = 8000;
	wav.data = {0x80, 0x80};
	Bytes voc = vocHeader();
	vocBlock(voc, 1, {0xA6, 0x00, 0x80});
	writeFile("music.wav", buildWav(wav));
	writeFile("speech.voc", voc);
	writeFile("both.wav", {'R', 'I', 'F', 'F'}); // broken: the VOC of the same name is used
	writeFile("both.voc", voc);
	SearchMan.addDirectory("audio-test", Common::Path(dir.c_str()));

	struct Case {
		const char *base;
		int rate; // 0: no stream
	};
	const Case cases[] = {{"music", 8000}, {"speech", 11025}, {"both", 11025}, {"missing", 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.base);
		std::unique_ptr<Audio::SeekableAudioStream> s(Audio::SeekableAudioStream::openStreamFile(Common::Path(c.base)));
		EXPECT_EQ(s ? s->getRate() : 0, c.rate);
	}
	SearchMan.remove("audio-test");
	for (const std::string &p : written)
		unlink(p.c_str());
	rmdir(dir.c_str());
}

// --- Looping, windows, silence ---

Audio::SeekableAudioStream *rampStream(int frames, bool stereo = false, int rate = 100) {
	Bytes b;
	for (int i = 0; i < frames * (stereo ? 2 : 1); ++i)
		b.push_back((byte)(i + 1));
	return Audio::makeRawStream(mallocCopy(b), (uint32)b.size(), rate, stereo ? Audio::FLAG_STEREO : 0);
}

Samples ramp(int from, int to) {
	Samples s;
	for (int i = from; i <= to; ++i)
		s.push_back((int16)(i << 8));
	return s;
}

Samples repeat(const Samples &s, int n) {
	Samples out;
	for (int i = 0; i < n; ++i)
		out.insert(out.end(), s.begin(), s.end());
	return out;
}

TEST(LoopingStream, RepeatsWithoutGapsTheGivenNumberOfTimes) {
	struct Case {
		const char *name;
		uint loops;
		size_t limit;
		Samples expected;
	};
	const Case cases[] = {
		{"once is the stream itself", 1, 1000, ramp(1, 3)},
		{"three times", 3, 1000, repeat(ramp(1, 3), 3)},
		{"endless until the reader stops", 0, 30, repeat(ramp(1, 3), 10)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<Audio::AudioStream> s(Audio::makeLoopingAudioStream(rampStream(3), c.loops));
		Samples got = readAll(*s, c.limit);
		got.resize(MIN(got.size(), c.limit));
		EXPECT_EQ(got, c.expected);
		EXPECT_EQ(s->endOfStream(), c.loops != 0);
	}

	// A window of a seekable stream loops: frames 2..4 of 1..6, twice.
	std::unique_ptr<Audio::AudioStream> window(
		Audio::makeLoopingAudioStream(rampStream(6), Audio::Timestamp(0, 1, 100), Audio::Timestamp(0, 4, 100), 2));
	EXPECT_EQ(readAll(*window), repeat(ramp(2, 4), 2));

	// An empty stream looped for ever ends instead of spinning.
	std::unique_ptr<Audio::AudioStream> empty(Audio::makeLoopingAudioStream(rampStream(0), 0));
	EXPECT_TRUE(readAll(*empty).empty());
	EXPECT_TRUE(empty->endOfStream());
}

// The bytes of a file read as it plays, which are gone once `cut` is set, as a file cut to nothing
// or removed under its reader: reads give nothing, seeks still succeed.
class CutFile : public Common::SeekableReadStream {
public:
	explicit CutFile(const Bytes &bytes) : _bytes(bytes) {}
	bool cut = false;
	uint32 read(void *dataPtr, uint32 dataSize) override {
		const uint32 left = cut || _pos >= (int64)_bytes.size() ? 0 : (uint32)(_bytes.size() - _pos);
		const uint32 n = MIN(dataSize, left);
		if (n)
			memcpy(dataPtr, _bytes.data() + _pos, n);
		_pos += n;
		_eos = n < dataSize;
		return n;
	}
	bool eos() const override { return _eos; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return (int64)_bytes.size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		_pos = whence == SEEK_SET ? offset : whence == SEEK_CUR ? _pos + offset : (int64)_bytes.size() + offset;
		_eos = false;
		return true;
	}

private:
	Bytes _bytes;
	int64 _pos = 0;
	bool _eos = false;
};

// A sound looped for ever whose file is cut under it, after a pass or in the middle of one, ends
// once a pass gives nothing: the mixer's next read returns instead of rewinding for ever.
TEST(LoopingStream, ASoundWhoseFileIsCutWhilePlayingEnds) {
	for (size_t cutAfter : { (size_t)3, (size_t)2 }) {
		SCOPED_TRACE(cutAfter);
		CutFile *file = new CutFile(Bytes{ 1, 2, 3 });
		std::unique_ptr<Audio::AudioStream> s(Audio::makeLoopingAudioStream(Audio::makeRawStream(file, 100, 0), 0));
		int16 buffer[8];
		ASSERT_EQ((int)cutAfter, s->readBuffer(buffer, (int)cutAfter));
		file->cut = true;
		EXPECT_EQ(0, s->readBuffer(buffer, 8));
		EXPECT_TRUE(s->endOfStream());
	}
}

TEST(SubSeekableStream, IsAWindowWithItsOwnTimeline) {
	Audio::SubSeekableAudioStream s(rampStream(10, true), Audio::Timestamp(0, 2, 100), Audio::Timestamp(0, 5, 100));
	EXPECT_EQ(s.getLength(), Audio::Timestamp(0, 3, 100));
	EXPECT_EQ(readAll(s), ramp(5, 10)); // frames 2, 3, 4 = samples 5..10
	ASSERT_TRUE(s.seek(Audio::Timestamp(20))); // 2 frames in
	EXPECT_EQ(readAll(s), ramp(9, 10));
	EXPECT_FALSE(s.seek(Audio::Timestamp(40)));
	EXPECT_TRUE(s.endOfData());
}

TEST(SilentStream, EndlessOrOfAGivenLength) {
	std::unique_ptr<Audio::AudioStream> endless(Audio::makeSilentAudioStream(8000, true));
	int16 buf[64];
	memset(buf, 0x55, sizeof(buf));
	EXPECT_EQ(endless->readBuffer(buf, 64), 64);
	EXPECT_EQ(Samples(buf, buf + 64), Samples(64, 0));
	EXPECT_FALSE(endless->endOfStream());

	std::unique_ptr<Audio::SeekableAudioStream> finite(Audio::makeSilentAudioStream(8000, true, Audio::Timestamp(2)));
	EXPECT_EQ(readAll(*finite), Samples(32, 0)); // 16 frames
	EXPECT_TRUE(finite->endOfStream());
}

// --- Queue ---

TEST(QueuingStream, PlaysQueuedDataInOrderAndEndsOnlyAfterFinish) {
	std::unique_ptr<Audio::QueuingAudioStream> q(Audio::makeQueuingAudioStream(100, false));
	ASSERT_NE(q, nullptr);
	EXPECT_TRUE(q->endOfData());
	EXPECT_FALSE(q->endOfStream());

	// One buffer the queue frees, one it leaves to us, one whole stream.
	Bytes kept = {0x10, 0x20};
	q->queueBuffer(mallocCopy({0x01, 0x00, 0x02, 0x00}), 4, DisposeAfterUse::YES, Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN);
	q->queueBuffer(kept.data(), (uint32)kept.size(), DisposeAfterUse::NO, 0);
	q->queueAudioStream(rampStream(2));
	EXPECT_EQ(q->numQueuedStreams(), 3u);

	int16 buf[8];
	EXPECT_EQ(q->readBuffer(buf, 3), 3);
	EXPECT_EQ(Samples(buf, buf + 3), (Samples{1, 2, 0x1000}));
	EXPECT_EQ(q->numQueuedStreams(), 2u); // the first buffer has played out
	EXPECT_EQ(q->readBuffer(buf, 8), 3);
	EXPECT_EQ(Samples(buf, buf + 3), (Samples{0x2000, 0x100, 0x200}));
	EXPECT_EQ(q->numQueuedStreams(), 0u);
	EXPECT_EQ(kept, (Bytes{0x10, 0x20})); // not freed (ASan would report a free of a vector's bytes)

	// Dry but not finished: waiting, not ended; new data plays.
	EXPECT_TRUE(q->endOfData());
	EXPECT_FALSE(q->endOfStream());
	q->queueBuffer(mallocCopy({0x7F}), 1, DisposeAfterUse::YES, 0);
	q->finish();
	EXPECT_FALSE(q->endOfStream()); // one buffer still to play
	EXPECT_EQ(q->readBuffer(buf, 8), 1);
	EXPECT_EQ(buf[0], 0x7F00);
	EXPECT_TRUE(q->endOfStream());
}

TEST_F(QueuingStreamErrors, RefusesMismatchedData) {
	std::unique_ptr<Audio::QueuingAudioStream> q(Audio::makeQueuingAudioStream(22050, true));
	q->queueBuffer(mallocCopy({1, 2}), 2, DisposeAfterUse::YES, 0);   // mono into a stereo queue
	q->queueAudioStream(Audio::makeSilentAudioStream(11025, true));  // wrong rate
	EXPECT_EQ(q->numQueuedStreams(), 0u);
	EXPECT_EQ(Audio::makeQueuingAudioStream(0, false), nullptr);
	// Streams left in the queue are freed with it.
	q->queueAudioStream(Audio::makeSilentAudioStream(22050, true));
	EXPECT_EQ(q->numQueuedStreams(), 1u);
}

} // End of anonymous namespace
