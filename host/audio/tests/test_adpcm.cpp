#include "audio/decoders/adpcm.h"
#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int16> decodeAll(Audio::RewindableAudioStream *s) {
	std::vector<int16> out;
	int16 buf[7]; // an odd size, so reads end inside blocks
	for (int guard = 0; guard < 100000; ++guard) {
		int n = s->readBuffer(buf, 7);
		out.insert(out.end(), buf, buf + n);
		if (n < 7)
			break;
	}
	return out;
}

Audio::RewindableAudioStream *make(const std::vector<byte> &data, Audio::ADPCMType type, int channels, uint32 blockAlign) {
	Common::MemoryReadStream *mem = new Common::MemoryReadStream(data.data(), (uint32)data.size());
	return Audio::makeADPCMStream(mem, DisposeAfterUse::YES, (uint32)data.size(), type, 22050, channels, blockAlign);
}

TEST(ADPCM, DecodesKnownVectors) {
	struct Case {
		const char *name;
		Audio::ADPCMType type;
		int channels;
		uint32 blockAlign;
		std::vector<byte> data;
		std::vector<int16> want;
	};
	const Case cases[] = {
		// Nibbles 7, 0, 8, F from a zero predictor at the smallest step.
		{"dvi mono", Audio::kADPCMDVI, 1, 0, {0x70, 0x8F}, {11, 13, 12, -11}},
		// Stereo: high nibble left, low nibble right, each with its own state.
		{"dvi stereo", Audio::kADPCMDVI, 2, 0, {0x70, 0x07}, {11, 0, 13, 11}},
		// 12-bit steps, scaled by 16.
		{"oki", Audio::kADPCMOki, 1, 0, {0x70}, {480, 544}},
		// Header sample 1000 at index 0, then low nibbles first.
		{"ms ima", Audio::kADPCMMSIma, 1, 8, {0xE8, 0x03, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00},
		 {1000, 1011, 1013, 1014, 1015, 1016, 1017, 1018, 1019}},
		// Predictor 0 (coefficients 256, 0), delta 16, sample1 100, sample2 50.
		{"ms", Audio::kADPCMMS, 1, 8, {0x00, 0x10, 0x00, 0x64, 0x00, 0x32, 0x00, 0x10}, {50, 100, 116, 116}},
		// Two blocks: the second starts again from its own header.
		{"ms two blocks", Audio::kADPCMMS, 1, 8,
		 {0x00, 0x10, 0x00, 0x64, 0x00, 0x32, 0x00, 0x10, 0x00, 0x10, 0x00, 0x0A, 0x00, 0x05, 0x00, 0x00},
		 {50, 100, 116, 116, 5, 10, 10, 10}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::ScopedPtr<Audio::RewindableAudioStream> s(make(c.data, c.type, c.channels, c.blockAlign));
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->isStereo(), c.channels == 2);
		EXPECT_EQ(s->getRate(), 22050);
		EXPECT_EQ(decodeAll(s.get()), c.want);
		EXPECT_TRUE(s->endOfData());
		ASSERT_TRUE(s->rewind());
		EXPECT_EQ(decodeAll(s.get()), c.want) << "after rewind";
	}
}

TEST(ADPCM, RefusesBadArgumentsAndSurvivesDamagedData) {
	std::vector<byte> some(100, 0x5A);
	struct Refused {
		const char *name;
		Audio::ADPCMType type;
		int channels;
		uint32 blockAlign;
	} refusals[] = {
		{"ms.wav", Audio::kADPCMMS, 1, 0},
		{"ima.wav", Audio::kADPCMMSIma, 2, 4},
		{"dvi.raw", Audio::kADPCMDVI, 3, 0},
		{"oki.raw", Audio::kADPCMOki, 2, 0},
	};
	// Each refusal is told, naming the file.
	Common::setQuietWarnings(true);
	for (const Refused &r : refusals) {
		SCOPED_TRACE(r.name);
		Common::forgetFileWarnings();
		Common::WarningRecorder told;
		Common::MemoryReadStream *mem = new Common::MemoryReadStream(some.data(), (uint32)some.size());
		mem->setStreamName(r.name);
		EXPECT_EQ(Audio::makeADPCMStream(mem, DisposeAfterUse::YES, (uint32)some.size(), r.type, 22050, r.channels, r.blockAlign), nullptr);
		EXPECT_TRUE(told.last().hasPrefix(Common::String(r.name) + ": makeADPCMStream: ")) << told.last().c_str();
	}
	Common::setQuietWarnings(false);
	EXPECT_EQ(Audio::makeADPCMStream(nullptr, DisposeAfterUse::YES, 10, Audio::kADPCMDVI, 22050, 1, 0), nullptr);

	const Audio::ADPCMType types[] = {Audio::kADPCMOki, Audio::kADPCMMSIma, Audio::kADPCMMS, Audio::kADPCMDVI, Audio::kADPCMApple};
	uint32 seed = 99;
	for (Audio::ADPCMType t : types) {
		for (int channels = 1; channels <= 2; ++channels) {
			if (t == Audio::kADPCMOki && channels == 2)
				continue;
			for (size_t len : {0, 1, 3, 7, 13, 33, 35, 67, 255, 256, 1000}) {
				std::vector<byte> data(len);
				for (byte &b : data) {
					seed = seed * 1103515245u + 12345u;
					b = (byte)(seed >> 24);
				}
				SCOPED_TRACE(testing::Message() << "type " << t << " channels " << channels << " length " << len);
				// A block size larger than the data: the last block is cut short.
				Common::ScopedPtr<Audio::RewindableAudioStream> s(make(data, t, channels, 64));
				ASSERT_NE(s, nullptr);
				std::vector<int16> out = decodeAll(s.get());
				EXPECT_LE(out.size(), len * 2 + 4);
				EXPECT_EQ(out.size() % channels, 0u);
			}
		}
	}
}

} // End of anonymous namespace
