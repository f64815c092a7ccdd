/*
 * Builds Macintosh sound resources byte by byte and checks what the decoder makes of them.
 * Well-formed ones must give the expected rate, channels and samples. Damaged ones are made by
 * cutting or altering a good resource at fixed offsets, so those offsets depend on the exact
 * layout that format1() writes. Random ones need only be read to an end.
 */
#include "audio/decoders/mac_snd.h"
#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

typedef std::vector<byte> Bytes;

void be16(Bytes &b, uint16 v) { b.push_back((byte)(v >> 8)); b.push_back((byte)v); }
void be32(Bytes &b, uint32 v) { be16(b, (uint16)(v >> 16)); be16(b, (uint16)v); }

// A sampled sound header at the end of the command list, then the samples.
void standardHeader(Bytes &b, uint32 length, uint32 rateFixed, const Bytes &samples) {
	be32(b, 0); be32(b, length); be32(b, rateFixed); be32(b, 0); be32(b, 0);
	b.push_back(0x00); b.push_back(0x3C);
	b.insert(b.end(), samples.begin(), samples.end());
}

Bytes format1(const Bytes &samples) {
	Bytes b;
	// These 10 bytes, the command count (2) and one command (8) put the sound header at 20, the
	// offset the command gives. The header takes 22 bytes, so samples begin at 42.
	be16(b, 1); be16(b, 1); be16(b, 5); be32(b, 0xA0);
	be16(b, 1); be16(b, 0x8051); be16(b, 0); be32(b, 20);
	standardHeader(b, (uint32)samples.size(), 0x2B7745D1, samples); // 11127.27 Hz
	return b;
}

Bytes format2(const Bytes &samples) {
	Bytes b;
	// With no list of data types the part before the count is 4 bytes, so the header is at 4 + 2 +
	// 8 = 14.
	be16(b, 2); be16(b, 0);
	be16(b, 1); be16(b, 0x8051); be16(b, 0); be32(b, 14);
	standardHeader(b, (uint32)samples.size(), 22050u << 16, samples);
	return b;
}

Bytes extended16Stereo() {
	Bytes b;
	be16(b, 2); be16(b, 0);
	be16(b, 1); be16(b, 0x8050); be16(b, 0); be32(b, 14);
	// In an extended header the second field holds the channels, here 2, and the length comes
	// later as a count of frames.
	be32(b, 0); be32(b, 2); be32(b, 44100u << 16); be32(b, 0); be32(b, 0);
	b.push_back(0xFF); b.push_back(0x3C);
	be32(b, 2);                       // frames
	for (int i = 0; i < 10; ++i) b.push_back(0); // AIFF rate
	be32(b, 0); be32(b, 0); be32(b, 0); // marker, instrument, recording
	be16(b, 16);                      // bits
	be16(b, 0); be32(b, 0); be32(b, 0); be32(b, 0);
	be16(b, 0x1000); be16(b, 0xF000); be16(b, 0x0001); be16(b, 0x7FFF);
	return b;
}

Audio::SeekableAudioStream *open(const Bytes &b, const char *name = "") {
	// One byte more than needed, so that an empty resource still has a real allocation. The stream
	// is told to dispose of the copy.
	byte *copy = (byte *)malloc(b.size() + 1);
	if (!b.empty())
		memcpy(copy, b.data(), b.size());
	Common::MemoryReadStream *stream = new Common::MemoryReadStream(copy, (uint32)b.size(), DisposeAfterUse::YES);
	stream->setStreamName(name);
	return Audio::makeSndStream(stream, DisposeAfterUse::YES);
}

TEST(MacSnd, ParsesSampledSounds) {
	struct Case {
		const char *name;
		Bytes resource;
		int rate;
		bool stereo;
		std::vector<int16> want;
	};
	const Bytes samples = {0x80, 0x90, 0xA0, 0x70};
	// Unsigned bytes around 0x80 become signed 16-bit samples: (0x90 - 0x80) * 256 = 4096, and
	// 0x70 gives -4096.
	const std::vector<int16> pcm = {0, 4096, 8192, -4096};
	const Case cases[] = {
		{"format 1", format1(samples), 11127, false, pcm},
		{"format 2", format2(samples), 22050, false, pcm},
		{"extended 16-bit stereo", extended16Stereo(), 44100, true, {0x1000, -4096, 1, 0x7FFF}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::ScopedPtr<Audio::SeekableAudioStream> s(open(c.resource));
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->getRate(), c.rate);
		EXPECT_EQ(s->isStereo(), c.stereo);
		std::vector<int16> got(16);
		// Cuts the buffer to the samples read, so a wrong count fails the comparison too.
		got.resize(s->readBuffer(got.data(), 16));
		EXPECT_EQ(got, c.want);
		EXPECT_TRUE(s->endOfData());
	}
}

TEST(MacSnd, RefusesDamagedResources) {
	const Bytes good = format1({0x80, 0x90, 0xA0, 0x70});
	std::vector<Bytes> bad;
	for (size_t len = 0; len < good.size(); ++len)
		bad.push_back(Bytes(good.begin(), good.begin() + len));
	Bytes b = good; b[1] = 3; bad.push_back(b);          // unknown format
	b = good; b[5] = 1; bad.push_back(b);                // not a sampled-sound resource
	b = good; b[11] = 0; bad.push_back(b);               // no commands
	b = good; b[13] = 0x01; bad.push_back(b);            // a command that is not a sound
	b = good; b[19] = 0xF0; bad.push_back(b);            // header offset outside the resource
	b = good; b[40] = 0xFE; bad.push_back(b);            // compressed
	b = good; b[27] = 0xFF; bad.push_back(b);            // more samples than present
	b = good; b[28] = b[29] = b[30] = b[31] = 0; bad.push_back(b); // rate 0
	// A sound header over the commands: the first names itself, and the second, never run,
	// holds a rate; 6 samples follow.
	b.clear();
	be16(b, 2); be16(b, 0); be16(b, 2);
	// Offset 6 is this command's own place. Read as a header from there, its offset field is also
	// the length, 6, and the next command's 0x5622 and 0 form the rate, 22050 in 16.16 fixed
	// point.
	be16(b, 0x8051); be16(b, 0); be32(b, 6);
	be16(b, 0x5622); be16(b, 0); be32(b, 0);
	be32(b, 0); b.push_back(0x00); b.push_back(0x3C);
	b.insert(b.end(), 6, 0x80);
	bad.push_back(b);
	uint32 seed = 7;
	for (int n = 0; n < 50; ++n) {
		Bytes r(good.size() + (n % 9));
		for (byte &x : r) {
			seed = seed * 1103515245u + 12345u;
			x = (byte)(seed >> 24);
		}
		// A valid format number, 1 or 2 in turn, takes the random bytes past the first check.
		r[0] = 0; r[1] = (byte)(1 + n % 2);
		bad.push_back(r);
	}
	// Each refusal is told, naming the resource.
	Common::setQuietWarnings(true);
	for (size_t i = 0; i < bad.size(); ++i) {
		// All inputs share one name, so what was told about the last one is forgotten before the
		// next.
		Common::forgetFileWarnings();
		Common::WarningRecorder told;
		Common::ScopedPtr<Audio::SeekableAudioStream> s(open(bad[i], "snd 128"));
		// The 46 cut resources and the 9 made by hand must be refused. The random ones after them
		// may load, and are then read through below.
		if (i < good.size() + 9) {
			EXPECT_EQ(s, nullptr) << "input " << i;
			EXPECT_TRUE(told.last().hasPrefix("snd 128: makeSndStream: no sound: ")) << "input " << i << ": " << told.last().c_str();
		}
		if (s) {
			int16 buf[64];
			while (s->readBuffer(buf, 64) > 0) {
			}
		}
	}
	Common::setQuietWarnings(false);
	EXPECT_EQ(Audio::makeSndStream(nullptr, DisposeAfterUse::YES), nullptr);
}

} // End of anonymous namespace
