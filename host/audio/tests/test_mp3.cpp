/*
 * Runs the MP3 decoders on input built in memory: silent frames made by hand, a tone encoded with
 * LAME, and bytes that hold no MPEG audio. The bytes go through memStream into makeMP3Stream or
 * makePacketizedMP3Stream, and readAll then drains the result into one vector of samples. Sizes in
 * these tests count single int16 values, so a stereo frame of 1152 sample pairs adds 2304. The
 * first two tests are built only where the encoder is available.
 */
#include "audio/decoders/mp3.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

#ifdef TAVRINO_TEST_HAS_MP3_ENCODER
#include <lame/lame.h>
#endif

namespace {

typedef std::vector<byte> Bytes;

// Gives a stream over its own copy of the bytes, so the vector may be a temporary. The extra byte
// keeps malloc from being asked for zero bytes, which may return null.
Common::SeekableReadStream *memStream(const Bytes &b) {
	byte *copy = (byte *)malloc(b.size() + 1);
	// data() of an empty vector may be null, which memcpy does not accept even for a length of
	// zero.
	if (!b.empty())
		memcpy(copy, b.data(), b.size());
	return new Common::MemoryReadStream(copy, (uint32)b.size(), DisposeAfterUse::YES);
}

// Silent MPEG-1 layer III frames made by hand: 128 kbit/s, 44100 Hz, stereo, 417 bytes each;
// zero side information means no coded data.
Bytes silentFrames(int count) {
	Bytes out;
	for (int i = 0; i < count; ++i) {
		Bytes f(417, 0);
		// The length follows from this header: 144 * 128000 / 44100 = 417.96, cut to 417 because
		// the padding bit is clear.
		f[0] = 0xFF; f[1] = 0xFB; f[2] = 0x90; f[3] = 0x00;
		out.insert(out.end(), f.begin(), f.end());
	}
	return out;
}

// Stops at the first read that gives nothing instead of asking endOfData, so it also returns from
// a packet stream that is merely waiting for more.
std::vector<int16> readAll(Audio::AudioStream *s) {
	std::vector<int16> out;
	int16 buf[1000];
	for (;;) {
		int n = s->readBuffer(buf, 1000);
		out.insert(out.end(), buf, buf + n);
		if (n == 0)
			break;
	}
	return out;
}

#ifdef TAVRINO_TEST_HAS_MP3_ENCODER
// Counts sign changes between neighbours that are stride values apart; zero counts as positive, so
// silence has no crossings.
int zeroCrossings(const std::vector<int16> &v, size_t from, size_t to, int stride) {
	int n = 0;
	for (size_t i = from + stride; i < to; i += stride)
		if ((v[i - stride] < 0) != (v[i] < 0))
			++n;
	return n;
}

TEST(MP3, SilentFramesDecodeAndSeek) {
	TAVRINO_REQUIRE_HOST_MODULE("mpg123");
	Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeMP3Stream(memStream(silentFrames(40)), DisposeAfterUse::YES));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->getRate(), 44100);
	EXPECT_TRUE(s->isStereo());
	std::vector<int16> pcm = readAll(s.get());
	// 40 frames make at most 92160 values; the lower bound of 69120 lets the decoder drop some at
	// the start.
	EXPECT_GT(pcm.size(), 30u * 1152 * 2);
	EXPECT_LE(pcm.size(), 40u * 1152 * 2);
	for (int16 v : pcm)
		ASSERT_EQ(v, 0);
	EXPECT_TRUE(s->endOfData());
	EXPECT_EQ((size_t)s->getLength().totalNumberOfFrames() * 2, pcm.size());
	// The stream stands at its end here, so the seek also has to bring it back. 500 ms is 22050
	// sample pairs, and exactly twice that many values must be missing from the second reading.
	ASSERT_TRUE(s->seek(Audio::Timestamp(500, 44100)));
	EXPECT_EQ(readAll(s.get()).size(), pcm.size() - 22050 * 2);
}

TEST(MP3, EncodedToneKeepsItsPitch) {
	TAVRINO_REQUIRE_HOST_MODULE("mpg123");
	const int rate = 22050, seconds = 1, freq = 441;
	std::vector<int16> pcm(rate * seconds);
	for (size_t i = 0; i < pcm.size(); ++i)
		pcm[i] = (int16)(12000 * sin(2 * M_PI * freq * (double)i / rate));
	lame_global_flags *lame = lame_init();
	lame_set_num_channels(lame, 1);
	lame_set_in_samplerate(lame, rate);
	lame_set_out_samplerate(lame, rate);
	lame_set_mode(lame, MONO);
	lame_set_brate(lame, 64);
	ASSERT_GE(lame_init_params(lame), 0);
	// LAME asks for 1.25 * samples + 7200 bytes in the worst case, about 34763 here; this gives
	// 52292.
	Bytes mp3(pcm.size() * 2 + 8192);
	int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), (int)pcm.size(), mp3.data(), (int)mp3.size());
	ASSERT_GT(n, 0);
	// The encoder holds back its last samples until the flush, which must come before lame_close
	// and write behind the n bytes already there.
	int m = lame_encode_flush(lame, mp3.data() + n, (int)mp3.size() - n);
	lame_close(lame);
	mp3.resize(n + m);

	Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeMP3Stream(memStream(mp3), DisposeAfterUse::YES));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->getRate(), rate);
	EXPECT_FALSE(s->isStereo());
	std::vector<int16> out = readAll(s.get());
	ASSERT_GE(out.size(), pcm.size() / 2);
	// Half a second from the middle: 441 Hz shows as 441 zero crossings.
	size_t mid = out.size() / 4;
	// A sine crosses zero twice a period: 2 * 441 * 0.5 s = 441.
	EXPECT_NEAR(zeroCrossings(out, mid, mid + rate / 2, 1), freq, 4);
}
#endif

TEST(MP3, PacketsDecodeAsTheyArrive) {
	TAVRINO_REQUIRE_HOST_MODULE("mpg123");
	Common::ScopedPtr<Audio::PacketizedAudioStream> s(Audio::makePacketizedMP3Stream(memStream(silentFrames(3))));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->getRate(), 44100);
	EXPECT_TRUE(s->isStereo());
	size_t first = readAll(s.get()).size();
	EXPECT_GT(first, 0u);
	EXPECT_TRUE(s->endOfData());
	EXPECT_FALSE(s->endOfStream()) << "more packets may come";
	// These eight frames and the three at the start make eleven; the bound of nine below leaves
	// room for two that give no sound.
	for (int i = 0; i < 4; ++i)
		s->queuePacket(memStream(silentFrames(2)));
	size_t more = readAll(s.get()).size();
	EXPECT_GE(first + more, 9u * 1152 * 2);
	// An empty queue alone ends only the data. After finish no packet can follow, so once the rest
	// is drained the stream itself must be over.
	s->finish();
	readAll(s.get());
	EXPECT_TRUE(s->endOfStream());
}

// A tag at the start whose size claims far more than the file holds (2^28 - 1 bytes here) sets
// nothing aside for it: the tag is passed over, not read.
TEST(MP3, ATagClaimingMoreThanTheFileCostsNoMoreThanTheFile) {
	TAVRINO_REQUIRE_HOST_MODULE("mpg123");
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap use is measured in the sanitizer build";
	Bytes file = { 'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F };
	const Bytes frames = silentFrames(4);
	file.insert(file.end(), frames.begin(), frames.end());
	Testing::HeapPeak heap;
	{
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeMP3Stream(memStream(file), DisposeAfterUse::YES));
		// Refusing the file and playing it are both accepted; only the memory used is judged.
		if (s)
			readAll(s.get());
	}
	EXPECT_LE(heap.bytes(), 8u << 20);
}

TEST(MP3, RefusesWhatIsNotMpegAudio) {
	TAVRINO_REQUIRE_HOST_MODULE("mpg123");
	std::vector<Bytes> inputs = {Bytes(), Bytes(3, 0xFF), Bytes(5000, 0), Bytes(417, 0x41)};
	Bytes random(3000);
	// A fixed seed gives the same bytes on each run, so a failure can be repeated.
	uint32 seed = 5;
	for (byte &b : random) {
		seed = seed * 1103515245u + 12345u;
		b = (byte)(seed >> 24) & 0xFE; // never a frame sync byte
	}
	inputs.push_back(random);
	Bytes cut = silentFrames(1);
	cut.resize(100);
	for (size_t i = 0; i < inputs.size(); ++i) {
		SCOPED_TRACE(i);
		// A file is told once, naming it.
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		Common::SeekableReadStream *file = memStream(inputs[i]);
		file->setStreamName("voice.mp3");
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeMP3Stream(file, DisposeAfterUse::YES));
		EXPECT_EQ(s, nullptr);
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix("voice.mp3: makeMP3Stream: ")) << log.messages[0].c_str();
		Common::ScopedPtr<Audio::PacketizedAudioStream> p(Audio::makePacketizedMP3Stream(memStream(inputs[i])));
		EXPECT_EQ(p, nullptr);
	}
	EXPECT_EQ(Audio::makePacketizedMP3Stream(memStream(cut)), nullptr);
	EXPECT_EQ(Audio::makePacketizedMP3Stream(nullptr), nullptr);
	EXPECT_EQ(Audio::makeMP3Stream(nullptr, DisposeAfterUse::YES), nullptr);
}

} // End of anonymous namespace
