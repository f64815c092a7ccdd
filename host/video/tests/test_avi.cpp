#include <gtest/gtest.h>
#include <iostream>

#ifdef TAVRINO_TEST_HAS_CODEC_LIBRARY
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}
#include "testing/codec_encoder.h"
// The library's four-character-code macros use the opposite byte order: the host's apply.
#undef MKTAG
#undef MKBETAG
#endif

#include "video/avi_decoder.h"
#include "video/tests/video_writers.h"
#include "audio/mixer.h"
#include "common/endian.h"
#include "common/random.h"
#include "common/stream.h"
#include "testing/testing.h"

using namespace VideoTest;

namespace {

const int kW = 7; // rows padded to 8 bytes in the file
const int kH = 3;
const int kFrames = 5;

Bytes makePalette(int seed) {
	Bytes p(768);
	for (int i = 0; i < 768; i++)
		p[i] = (byte)(i * 13 + seed * 57);
	return p;
}

struct Clip {
	Common::Array<AviFrame> frames;
	Common::Array<Bytes> pictures; // what each frame shows
	Common::Array<Bytes> palettes; // the palette while it shows
	Common::Array<int> paletteChanged; // 1: the palette changed with this frame
};

// Five frames at 10 a second; the palette changes before frame 2 and frame 3 is an empty chunk
// (frame 2 again).
Clip makeClip(int frameCount = kFrames) {
	Clip c;
	Bytes pal0 = makePalette(1), pal2 = makePalette(2);
	for (int f = 0; f < frameCount; f++) {
		AviFrame fr;
		fr.pixels.resize(kW * kH);
		for (int i = 0; i < kW * kH; i++)
			fr.pixels[i] = (byte)(i * 3 + f * 41);
		if (f == 2)
			fr.newPalette = pal2;
		if (f == 3) {
			fr.empty = true;
			c.pictures.push_back(c.pictures.back());
		} else {
			c.pictures.push_back(fr.pixels);
		}
		c.frames.push_back(fr);
		c.palettes.push_back(f >= 2 ? pal2 : pal0);
		c.paletteChanged.push_back(f == 0 || f == 2);
	}
	return c;
}

AviOptions clipOptions() {
	AviOptions o;
	o.width = kW;
	o.height = kH;
	o.palette = makePalette(1);
	return o;
}

Bytes pixelsOf(const Graphics::Surface *s) {
	Bytes out;
	for (int y = 0; y < s->h; y++) {
		const byte *row = (const byte *)s->getBasePtr(0, y);
		out.insert(out.end(), row, row + s->w * s->format.bytesPerPixel);
	}
	return out;
}

TEST(AVIDecoder, DecodesEveryFrameAndPaletteChangeWithOrWithoutAnIndex) {
	struct Case {
		const char *name;
		bool index;
		bool audio;
		bool audioFirst;
	};
	const Case cases[] = {
		{"indexed", true, false, false},
		{"scanned", false, false, false},
		{"indexed, audio stream after the video", true, true, false},
		{"scanned, audio stream first", false, true, true},
	};
	Clip clip = makeClip();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		AviOptions o = clipOptions();
		o.writeIndex = c.index;
		o.audioFirst = c.audioFirst;
		if (c.audio)
			o.audioRate = 11025;
		Video::AVIDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, clip.frames, Bytes(c.audio ? 5512 : 0, 0x80)))));
		EXPECT_EQ(d.getWidth(), kW);
		EXPECT_EQ(d.getHeight(), kH);
		EXPECT_TRUE(d.getPixelFormat().isCLUT8());
		EXPECT_EQ(d.getFrameCount(), kFrames);
		EXPECT_EQ(d.getCurFrameDelay(), 100u);
		EXPECT_EQ(d.getDuration(), 500u);
		for (int f = 0; f < kFrames; f++) {
			SCOPED_TRACE(f);
			const Graphics::Surface *s = d.decodeNextFrame();
			ASSERT_NE(s, nullptr);
			EXPECT_EQ(d.getCurFrame(), f);
			EXPECT_EQ(pixelsOf(s), clip.pictures[f]);
			EXPECT_EQ(d.hasDirtyPalette(), clip.paletteChanged[f] != 0);
			EXPECT_EQ(Bytes(d.getPalette(), d.getPalette() + 768), clip.palettes[f]);
		}
		EXPECT_EQ(d.decodeNextFrame(), nullptr);
		EXPECT_TRUE(d.endOfVideo());
	}
}

// Expected pictures are palette indices for paletted layouts and 0xRRGGBB otherwise.
TEST(AVIDecoder, DecodesUncompressedRunLengthAndLibraryCodecLayouts) {
	struct Case {
		const char *name;
		uint16 width, height, bits;
		uint32 compression;
		bool topDown;
		Common::Array<Bytes> chunks;
		Common::Array<Common::Array<uint32> > pictures; // top row first
	};
	const Case cases[] = {
		{"8-bit stored top row first", 3, 2, 8, 0, true,
		 {{1, 2, 3, 0, 4, 5, 6, 0}},
		 {{1, 2, 3, 4, 5, 6}}},
		{"16-bit 5-5-5, bottom row first", 3, 2, 16, 0, false,
		 {{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0, 0, 0xFF, 0x7F, 0x00, 0x00, 0x21, 0x04, 0, 0}},
		 {{0xFFFFFF, 0x000000, 0x080808, 0x0000FF, 0x00FF00, 0xFF0000}}},
		{"24-bit BGR", 2, 2, 24, 0, false,
		 {{0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0, 0, 0xAA, 0xBB, 0xCC, 0x00, 0x00, 0xFF, 0, 0}},
		 {{0xCCBBAA, 0xFF0000, 0x030201, 0x302010}}},
		{"32-bit BGRX", 2, 1, 32, 0, false,
		 {{0x01, 0x02, 0x03, 0xFF, 0x40, 0x50, 0x60, 0x00}},
		 {{0x030201, 0x605040}}},
		{"RLE8 runs, literals, moves, then a delta frame", 4, 3, 8, 1, false,
		 {{4, 5, 0, 0, 0, 3, 1, 2, 3, 0, 1, 9, 0, 0, 0, 2, 2, 0, 2, 7, 0, 1},
		  {0, 2, 1, 1, 1, 200, 0, 1}},
		 {{0, 0, 7, 7, 1, 2, 3, 9, 5, 5, 5, 5}, {0, 0, 7, 7, 1, 200, 3, 9, 5, 5, 5, 5}}},
		{"MS Video-1 16-bit fill blocks (decoder library)", 8, 4, 16, MKTAG('M', 'A', 'R', 'C'), false,
		 {{0x1F, 0x80, 0x00, 0xFC}},
		 {Common::Array<uint32>()}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.compression == MKTAG('M', 'A', 'R', 'C') && !Common::isHostModuleAvailable("avcodec")) {
			std::cout << "Skipped \"" << c.name << "\": needs the host module \"avcodec\", left out of this build\n";
			continue;
		}
		AviOptions o;
		o.width = c.width;
		o.height = c.height;
		o.bitCount = c.bits;
		o.compression = c.compression;
		o.topDown = c.topDown;
		o.palette = makePalette(3);
		Common::Array<AviFrame> frames;
		for (const Bytes &chunk : c.chunks) {
			AviFrame f;
			f.raw = chunk;
			frames.push_back(f);
		}
		Common::Array<Common::Array<uint32> > pictures = c.pictures;
		if (c.compression == MKTAG('M', 'A', 'R', 'C')) {
			// Two 4 x 4 blocks filled with 5-5-5 colours 0x001F (blue) and 0x7C00 (red).
			pictures[0].clear();
			for (int y = 0; y < 4; y++)
				for (int x = 0; x < 8; x++)
					pictures[0].push_back(x < 4 ? 0x0000FF : 0xFF0000);
		}
		Video::AVIDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, frames, Bytes()))));
		bool paletted = c.bits == 8;
		EXPECT_EQ(d.getPixelFormat().isCLUT8(), paletted);
		for (uint32 f = 0; f < pictures.size(); f++) {
			SCOPED_TRACE(f);
			const Graphics::Surface *s = d.decodeNextFrame();
			ASSERT_NE(s, nullptr);
			ASSERT_EQ(s->w, c.width);
			ASSERT_EQ(s->h, c.height);
			EXPECT_EQ(s->format, d.getPixelFormat());
			Common::Array<uint32> got;
			for (int y = 0; y < s->h; y++) {
				for (int x = 0; x < s->w; x++) {
					uint32 v = s->getPixel(x, y);
					if (!paletted) {
						byte r, g, b;
						s->format.colorToRGB(v, r, g, b);
						v = ((uint32)r << 16) | ((uint32)g << 8) | b;
					}
					got.push_back(v);
				}
			}
			EXPECT_EQ(got, pictures[f]);
		}
	}
}

TEST(AVIDecoder, FramesFallDueByTheClockAndPauseRewindAndStopHoldIt) {
	Testing::TestHost host;
	Clip clip = makeClip();
	Video::AVIDecoder d;
	ASSERT_TRUE(d.loadStream(makeStream(writeAvi(clipOptions(), clip.frames, Bytes()))));
	EXPECT_FALSE(d.isPlaying());
	host.advanceTime(1234);
	d.start();
	EXPECT_TRUE(d.isPlaying());
	for (int f = 0; f < kFrames; f++) {
		SCOPED_TRACE(f);
		if (f > 0) {
			host.advanceTime(99);
			EXPECT_FALSE(d.needsUpdate());
			EXPECT_EQ(d.getTimeToNextFrame(), 1u);
			host.advanceTime(1);
		}
		EXPECT_EQ(d.getTime(), (uint32)f * 100);
		EXPECT_TRUE(d.needsUpdate());
		ASSERT_NE(d.decodeNextFrame(), nullptr);
		if (f == 2) {
			d.pauseVideo(true);
			host.advanceTime(5000);
			EXPECT_EQ(d.getTime(), 200u);
			EXPECT_FALSE(d.needsUpdate());
			d.pauseVideo(false);
		}
	}
	EXPECT_TRUE(d.endOfVideo());
	EXPECT_FALSE(d.needsUpdate());

	ASSERT_TRUE(d.rewind());
	EXPECT_EQ(d.getTime(), 0u);
	EXPECT_EQ(d.getCurFrame(), -1);
	EXPECT_TRUE(d.needsUpdate());
	const Graphics::Surface *s = d.decodeNextFrame();
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(pixelsOf(s), clip.pictures[0]);
	EXPECT_TRUE(d.hasDirtyPalette());
	EXPECT_EQ(Bytes(d.getPalette(), d.getPalette() + 768), clip.palettes[0]);

	d.stop();
	EXPECT_FALSE(d.isPlaying());
	EXPECT_EQ(d.getCurFrame(), -1);
	EXPECT_FALSE(d.needsUpdate());
}

// Sound blocks the sound decoder refuses (IMA blocks of 6 bytes cannot hold a channel's four
// header bytes and a word of samples) leave the film silent, told once and naming the file.
TEST(AVIDecoder, SoundBlocksTheDecoderRefusesAreToldOnceNamingTheFile) {
	Testing::TestHost host;
	AviOptions o = clipOptions();
	o.audioRate = 11025;
	o.audioBits = 4;
	o.audioFormat = 0x11;
	o.audioBlockAlign = 6;
	o.audioSamplesPerBlock = 5;
	const Bytes audio(6 * 11025 / 5, 0);
	Common::forgetFileWarnings();
	WarningCatcher warnings;
	Common::SeekableReadStream *file = makeStream(writeAvi(o, makeClip(10).frames, audio));
	file->setStreamName("blocks.avi");
	Video::AVIDecoder d(Audio::Mixer::kSFXSoundType);
	ASSERT_TRUE(d.loadStream(file));
	d.start();
	for (int step = 0; step < 100 && !d.endOfVideo(); step++) {
		while (d.needsUpdate())
			ASSERT_NE(d.decodeNextFrame(), nullptr);
		host.advanceTime(10);
	}
	ASSERT_EQ(warnings.messages().size(), 1u);
	EXPECT_TRUE(warnings.messages()[0].hasPrefix("blocks.avi: makeADPCMStream: ")) << warnings.messages()[0].c_str();
}

// The sound plays on the mixer with the decoder's sound type, and the picture follows the
// sound's elapsed time: when the mixer holds the sound, the picture waits too. Three seconds of
// sound are queued bit by bit while the pictures play.
TEST(AVIDecoder, SoundPlaysOnTheMixerAndDrivesTheClock) {
	struct Case {
		const char *name;
		uint32 rate;
		uint16 channels, bits;
		Bytes sampleBytes; // one sample frame (or sound block), repeated
		int16 expected;    // what the mixer then outputs
		uint16 format, samplesPerBlock;
	};
	// An IMA ADPCM block of predictor 1000, step index 0 and zero nibbles holds 65 samples of
	// 1000.
	Bytes imaBlock(36, 0);
	imaBlock[0] = 1000 & 0xFF;
	imaBlock[1] = 1000 >> 8;
	const Case cases[] = {
		{"8-bit unsigned mono", 11025, 1, 8, {0xC0}, 0x4000, 1, 0},
		{"16-bit stereo", 22050, 2, 16, {0x34, 0x12, 0x34, 0x12}, 0x1234, 1, 0},
		{"IMA ADPCM mono", 11025, 1, 4, imaBlock, 1000, 0x11, 65},
	};
	const int frames = 30;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		host.system().setKeepSamples(true);
		AviOptions o = clipOptions();
		o.audioRate = c.rate;
		o.audioChannels = c.channels;
		o.audioBits = c.bits;
		o.audioFormat = c.format;
		if (c.samplesPerBlock) {
			o.audioBlockAlign = c.sampleBytes.size();
			o.audioSamplesPerBlock = c.samplesPerBlock;
		}
		Bytes audio;
		for (uint32 i = 0; i < c.rate * 3 / MAX<uint32>(1, c.samplesPerBlock) + 1; i++)
			audio.insert(audio.end(), c.sampleBytes.begin(), c.sampleBytes.end());
		Video::AVIDecoder d(Audio::Mixer::kSFXSoundType);
		ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, makeClip(frames).frames, audio))));
		d.start();
		ASSERT_EQ(host.playedSounds().size(), 1u);
		EXPECT_EQ(host.playedSounds()[0].type, (int)Audio::Mixer::kSFXSoundType);
		EXPECT_EQ(host.playedSounds()[0].streamRate, (int)c.rate);
		EXPECT_EQ(host.playedSounds()[0].stereo, c.channels == 2);

		host.advanceTime(250);
		EXPECT_NEAR((int)d.getTime(), 250, 2);
		host.mixer()->pauseAll(true);
		host.advanceTime(300);
		EXPECT_NEAR((int)d.getTime(), 250, 2);
		host.mixer()->pauseAll(false);
		d.pauseVideo(true);
		host.advanceTime(300);
		EXPECT_NEAR((int)d.getTime(), 250, 2);
		EXPECT_FALSE(d.needsUpdate());
		d.pauseVideo(false);

		// Play to the end in 10 ms steps, as a game loop would.
		uint32 lastFrameAt = 0;
		for (int step = 0; step < 600 && !d.endOfVideo(); step++) {
			while (d.needsUpdate()) {
				ASSERT_NE(d.decodeNextFrame(), nullptr);
				if (d.getCurFrame() == frames - 1)
					lastFrameAt = d.getTime();
			}
			host.advanceTime(10);
		}
		EXPECT_TRUE(d.endOfVideo());
		EXPECT_EQ(d.getCurFrame(), frames - 1);
		EXPECT_NEAR((int)lastFrameAt, (frames - 1) * 100, 12);
		EXPECT_GE((int)d.getTime(), 2990) << "the sound played out in full";
		EXPECT_EQ(host.system().peakSample(), c.expected);
		const Common::Array<int16> &out = host.system().samples();
		ASSERT_GT(out.size(), 1000u);
		EXPECT_EQ(out[out.size() / 3], c.expected);

		// Rewinding while playing starts the sound again from its beginning.
		ASSERT_TRUE(d.rewind());
		EXPECT_EQ(host.playedSounds().size(), 2u);
		EXPECT_EQ(d.getTime(), 0u);
		EXPECT_FALSE(d.endOfVideo());
		host.advanceTime(150);
		EXPECT_NEAR((int)d.getTime(), 150, 2);
		ASSERT_TRUE(d.needsUpdate());
		ASSERT_NE(d.decodeNextFrame(), nullptr);
		EXPECT_EQ(d.getCurFrame(), 0);
	}
}

TEST(AVIDecoder, RefusesFilesItCannotPlay) {
	Clip clip = makeClip();
	const Bytes good = writeAvi(clipOptions(), clip.frames, Bytes());
	struct Case {
		const char *name;
		Bytes file;
	};
	Common::Array<Case> cases;
	auto patched = [&](const char *name, const char *find, const char *replace) {
		Bytes f = good;
		for (uint32 i = 0; i + 4 <= f.size(); i++) {
			if (memcmp(&f[i], find, 4) == 0) {
				memcpy(&f[i], replace, 4);
				break;
			}
		}
		cases.push_back({name, f});
	};
	patched("not RIFF", "RIFF", "RIFX");
	patched("not AVI", "AVI ", "WAVE");
	patched("no video stream", "vids", "txts");
	patched("no data list", "movi", "junk");
	{
		AviOptions o = clipOptions();
		o.compression = MKTAG('Z', 'Z', 'Z', 'Z');
		cases.push_back({"unknown codec", writeAvi(o, clip.frames, Bytes())});
		o = clipOptions();
		o.bitCount = 4;
		cases.push_back({"4-bit pictures", writeAvi(o, clip.frames, Bytes())});
		o = clipOptions();
		o.width = 0;
		cases.push_back({"zero width", writeAvi(o, Common::Array<AviFrame>(), Bytes())});
	}
	cases.push_back({"shorter than a header", Bytes(good.begin(), good.begin() + 10)});
	WarningCatcher quiet;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Video::AVIDecoder d;
		EXPECT_FALSE(d.loadStream(makeStream(c.file)));
		EXPECT_FALSE(d.isVideoLoaded());
		EXPECT_EQ(d.decodeNextFrame(), nullptr);
		EXPECT_TRUE(d.endOfVideo());
	}
	Video::AVIDecoder d;
	EXPECT_FALSE(d.loadStream(nullptr));
}

TEST(AVIDecoder, CutOrDamagedFilesPlayTheirWholeChunksAndNothingElse) {
	Clip clip = makeClip();
	AviOptions o = clipOptions();
	o.audioRate = 11025;
	const Bytes good = writeAvi(o, clip.frames, Bytes(5512, 0x90));
	WarningCatcher quiet;
	for (uint32 cut = 0; cut < good.size(); cut += 7) {
		SCOPED_TRACE(cut);
		Video::AVIDecoder d;
		if (!d.loadStream(makeStream(Bytes(good.begin(), good.begin() + cut))))
			continue;
		int f = 0;
		while (const Graphics::Surface *s = d.decodeNextFrame()) {
			ASSERT_LT(f, kFrames);
			EXPECT_EQ(pixelsOf(s), clip.pictures[f]);
			f++;
		}
		EXPECT_TRUE(d.endOfVideo());
	}
	Common::RandomSource rnd("avi");
	rnd.setSeed(99);
	for (int round = 0; round < 300; round++) {
		Bytes file = good;
		int changes = 1 + rnd.getRandomNumber(5);
		for (int i = 0; i < changes; i++)
			file[rnd.getRandomNumber(file.size() - 1)] = (byte)rnd.getRandomNumber(255);
		Video::AVIDecoder d;
		if (!d.loadStream(makeStream(file)))
			continue;
		for (int f = 0; f < 10 && d.decodeNextFrame(); f++) {
		}
	}
}

TEST(AVIDecoder, ConvertsFramesToTheOutputFormatItAccepts) {
	Clip clip = makeClip();
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	{
		SCOPED_TRACE("paletted to 16-bit through the palette");
		Video::AVIDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(writeAvi(clipOptions(), clip.frames, Bytes()))));
		ASSERT_TRUE(d.setOutputPixelFormat(rgb565));
		EXPECT_EQ(d.getPixelFormat(), rgb565);
		for (int f = 0; f < 3; f++) {
			const Graphics::Surface *s = d.decodeNextFrame();
			ASSERT_NE(s, nullptr);
			ASSERT_EQ(s->format, rgb565);
			for (int i = 0; i < kW * kH; i++) {
				const byte *c = &clip.palettes[f][clip.pictures[f][i] * 3];
				EXPECT_EQ(s->getPixel(i % kW, i / kW), rgb565.RGBToColor(c[0], c[1], c[2])) << f << " " << i;
			}
		}
	}
	{
		// Blue, green, red bytes of three pixels, the row padded to 12 bytes.
		AviOptions o;
		o.width = 3;
		o.height = 1;
		o.bitCount = 24;
		AviFrame fr;
		fr.raw = {0x30, 0x20, 0x10, 0x40, 0x80, 0xF0, 0x7F, 0xFE, 0x01, 0, 0, 0};
		const uint32 rgb[3] = {0x102030, 0xF08040, 0x01FE7F};
		const struct {
			const char *name;
			Graphics::PixelFormat format;
		} formats[] = {
			{"true colour to alpha, red, green, blue", Graphics::PixelFormat::createFormatARGB32()},
			{"true colour to red, green, blue, alpha", Graphics::PixelFormat::createFormatRGBA32()},
			{"true colour to blue, green, red, alpha", Graphics::PixelFormat::createFormatBGRA32()},
			{"true colour to alpha, blue, green, red", Graphics::PixelFormat::createFormatABGR32()},
			{"true colour to 32 bits without alpha", Graphics::PixelFormat(4, 8, 8, 8, 0, 0, 8, 16, 0)},
			{"true colour to 16 bits", rgb565},
		};
		for (const auto &c : formats) {
			SCOPED_TRACE(c.name);
			Video::AVIDecoder d;
			ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, {fr}, Bytes()))));
			ASSERT_TRUE(d.setOutputPixelFormat(c.format));
			const Graphics::Surface *s = d.decodeNextFrame();
			ASSERT_NE(s, nullptr);
			ASSERT_EQ(s->format, c.format);
			for (int x = 0; x < 3; x++)
				EXPECT_EQ(s->getPixel(x, 0), c.format.RGBToColor((byte)(rgb[x] >> 16), (byte)(rgb[x] >> 8), (byte)rgb[x])) << x;
		}
	}
	{
		SCOPED_TRACE("true colour to CLUT8 only with a dithering palette");
		AviOptions o;
		o.width = 2;
		o.height = 1;
		o.bitCount = 24;
		AviFrame fr;
		fr.raw = {0x00, 0x00, 0xF0, 0x10, 0xF8, 0x10, 0, 0}; // red-ish, green-ish
		Video::AVIDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, {fr}, Bytes()))));
		EXPECT_FALSE(d.setOutputPixelFormat(Graphics::PixelFormat::createFormatCLUT8()));
		EXPECT_FALSE(d.getPixelFormat().isCLUT8());
		byte pal[768] = {0};
		pal[5 * 3] = 255;           // 5: red
		pal[9 * 3 + 1] = 255;       // 9: green
		d.setDitheringPalette(pal);
		ASSERT_TRUE(d.setOutputPixelFormat(Graphics::PixelFormat::createFormatCLUT8()));
		const Graphics::Surface *s = d.decodeNextFrame();
		ASSERT_NE(s, nullptr);
		ASSERT_TRUE(s->format.isCLUT8());
		EXPECT_EQ(s->getPixel(0, 0), 5u);
		EXPECT_EQ(s->getPixel(1, 0), 9u);
	}
}

#ifdef TAVRINO_TEST_HAS_CODEC_LIBRARY
// Picture i of a clip: one grey level, 15 luma steps apart from the next.
int clipLuma(int i) {
	return 40 + 15 * i;
}

// The pictures of a clip encoded with the library's encoder for `id` with two B-frames between
// the others, one frame per packet in the order the encoder gives them (decoding order), each
// marked a key frame as the encoder marks it; reordered tells whether any packet comes before
// a picture it follows. Empty when the library has no such encoder.
Common::Array<AviFrame> encodeDelayedClip(AVCodecID id, int count, int width, int height, bool &reordered) {
	Common::Array<AviFrame> frames;
	reordered = false;
	Testing::VideoEncoding e;
	e.codec = id;
	e.width = width;
	e.height = height;
	e.rate = 10;
	e.gopSize = 30;
	e.bFrames = 2;
	e.options = [id](AVCodecContext &ctx) {
		if (id == AV_CODEC_ID_MPEG4) {
			ctx.flags |= AV_CODEC_FLAG_QSCALE;
			ctx.global_quality = FF_QP2LAMBDA * 2;
		} else {
			av_opt_set(ctx.priv_data, "qp", "10", 0);
			av_opt_set(ctx.priv_data, "x264-params", "b-adapt=0:bframes=2:log=-1", 0);
		}
	};
	Testing::encodeVideo(e, count, [&](AVFrame &f, int i) {
		for (int y = 0; y < height; y++)
			memset(f.data[0] + y * f.linesize[0], clipLuma(i), width);
		for (int p = 1; p <= 2; p++)
			for (int y = 0; y < height / 2; y++)
				memset(f.data[p] + y * f.linesize[p], 128, width / 2);
	}, [&](const AVPacket &pkt) {
		AviFrame f;
		f.raw.assign(pkt.data, pkt.data + pkt.size);
		f.key = (pkt.flags & AV_PKT_FLAG_KEY) != 0;
		reordered = reordered || pkt.pts != pkt.dts;
		frames.push_back(f);
	});
	return frames;
}

// The picture of the clip a frame shows: the one whose grey (studio-range luma in RGB) is
// nearest to the frame's centre pixel.
int pictureShown(const Graphics::Surface *s, int count) {
	byte r, g, b;
	s->format.colorToRGB(s->getPixel(s->w / 2, s->h / 2), r, g, b);
	int best = -1, bestDistance = 1000;
	for (int i = 0; i < count; i++) {
		const int grey = (int)((clipLuma(i) - 16) * 255.0 / 219.0 + 0.5);
		const int distance = ABS(grey - (int)g);
		if (distance < bestDistance) {
			best = i;
			bestDistance = distance;
		}
	}
	return best;
}

TEST(AVIDecoder, CodecsWithADecodingDelayShowEveryPictureOnItsOwnFrame) {
	TAVRINO_REQUIRE_HOST_MODULE("avcodec");
	// Pictures reordered for B-frames come out of the codec a frame or two after their chunks
	// went in; each must still be shown on its own frame, the last ones included, and again so
	// after a rewind.
	struct Case {
		const char *name;
		AVCodecID id;
		uint32 compression; // as the writer takes it (read little-endian)
	};
	const Case cases[] = {
		{"MPEG-4 part 2 with B-frames", AV_CODEC_ID_MPEG4, MKTAG('D', 'I', 'V', 'X')},
		{"H.264 with B-frames", AV_CODEC_ID_H264, MKTAG('4', '6', '2', 'H')},
	};
	const int kCount = 12, kWidth = 32, kHeight = 32;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool reordered;
		const Common::Array<AviFrame> frames = encodeDelayedClip(c.id, kCount, kWidth, kHeight, reordered);
		if (frames.empty()) {
			std::cout << "Skipped \"" << c.name << "\": the codec library has no encoder for it\n";
			continue;
		}
		ASSERT_EQ((uint)kCount, frames.size());
		ASSERT_TRUE(reordered) << "the clip has no B-frames";
		AviOptions o;
		o.width = kWidth;
		o.height = kHeight;
		o.bitCount = 24;
		o.compression = c.compression;
		for (bool index : {true, false}) {
			SCOPED_TRACE(index ? "indexed" : "scanned");
			o.writeIndex = index;
			WarningCatcher warnings;
			Video::AVIDecoder d;
			ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, frames, Bytes()))));
			ASSERT_EQ(kCount, d.getFrameCount());
			for (int pass = 0; pass < 2; pass++) {
				SCOPED_TRACE(pass ? "after a rewind" : "first play");
				for (int f = 0; f < kCount; f++) {
					const Graphics::Surface *s = d.decodeNextFrame();
					ASSERT_NE(nullptr, s) << "frame " << f;
					EXPECT_EQ(f, d.getCurFrame());
					EXPECT_EQ(f, pictureShown(s, kCount)) << "frame " << f;
				}
				EXPECT_EQ(nullptr, d.decodeNextFrame());
				EXPECT_TRUE(d.endOfVideo());
				ASSERT_TRUE(d.rewind());
			}
			for (const Common::String &w : warnings.messages())
				ADD_FAILURE() << w.c_str();
		}
	}
}
#else
TEST(AVIDecoder, CodecsWithADecodingDelayShowEveryPictureOnItsOwnFrame) {
	// The clips are written with the codec library's encoders.
	TAVRINO_REQUIRE_HOST_MODULE("avcodec");
}
#endif

} // End of anonymous namespace

namespace {

// A memory stream that counts the bytes read from it.
class CountingStream : public Common::SeekableReadStream {
public:
	CountingStream(const Bytes &data, uint32 &count) : _data(data), _count(count) {}
	bool eos() const override { return _eos; }
	uint32 read(void *dataPtr, uint32 dataSize) override {
		const uint32 n = (uint32)MIN<uint64>(dataSize, _data.size() - _pos);
		memcpy(dataPtr, _data.data() + _pos, n);
		_pos += n;
		_count += n;
		_eos = n < dataSize;
		return n;
	}
	int64 pos() const override { return (int64)_pos; }
	int64 size() const override { return (int64)_data.size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		const int64 to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? (int64)_pos + offset : (int64)_data.size() + offset;
		if (to < 0 || to > (int64)_data.size())
			return false;
		_pos = (size_t)to;
		_eos = false;
		return true;
	}

private:
	Bytes _data;
	uint32 &_count;
	size_t _pos = 0;
	bool _eos = false;
};

// The sound is queued a second or so ahead of the clock, by what a second of its format is,
// whatever bytes a second its header declares.
TEST(AVIDecoder, SoundIsQueuedBySecondsOfItsFormatNotByTheHeadersFigure) {
	// An IMA ADPCM block of 36 bytes holds 65 samples.
	Bytes imaBlock(36, 0);
	struct Case {
		const char *name;
		uint16 format, bits, blockAlign, samplesPerBlock;
		Bytes block;
		uint32 declared;
		uint32 bytesPerSecond; // of the format, at 11025 Hz mono
	} cases[] = {
		{"PCM, declared right", 1, 8, 0, 0, {0x80}, 0, 11025},
		{"PCM, declared 0xFFFFFFFF", 1, 8, 0, 0, {0x80}, 0xFFFFFFFF, 11025},
		{"PCM, declared 1", 1, 8, 0, 0, {0x80}, 1, 11025},
		{"IMA ADPCM, declared 0xFFFFFFFF", 0x11, 4, 36, 65, imaBlock, 0xFFFFFFFF, 11025 * 36 / 65},
	};
	const int frames = 100; // ten seconds
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		AviOptions o = clipOptions();
		o.audioRate = 11025;
		o.audioBits = c.bits;
		o.audioFormat = c.format;
		o.audioBlockAlign = c.blockAlign;
		o.audioSamplesPerBlock = c.samplesPerBlock;
		o.audioBytesPerSecond = c.declared;
		Bytes audio;
		for (uint32 i = 0; audio.size() < c.bytesPerSecond * 10; i++)
			audio.insert(audio.end(), c.block.begin(), c.block.end());
		const Bytes file = writeAvi(o, makeClip(frames).frames, audio);
		uint32 read = 0;
		Video::AVIDecoder d(Audio::Mixer::kSFXSoundType);
		ASSERT_TRUE(d.loadStream(new CountingStream(file, read)));
		read = 0;
		d.start();
		EXPECT_FALSE(d.needsUpdate() && d.decodeNextFrame() == nullptr);
		// A second ahead, plus the chunk that reaches past it; not the whole sound.
		EXPECT_GE(read, c.bytesPerSecond);
		EXPECT_LE(read, c.bytesPerSecond * 3 / 2);
		// The queue keeps ahead of the clock as it plays.
		for (int step = 0; step < 200; step++) {
			while (d.needsUpdate())
				ASSERT_NE(d.decodeNextFrame(), nullptr);
			host.advanceTime(10);
		}
		EXPECT_GE(read, c.bytesPerSecond * 3);
		EXPECT_LE(read, c.bytesPerSecond * 7 / 2 + file.size() / frames * 30);
	}
}

} // End of anonymous namespace

namespace {

// After the program stood still (a suspended machine, a debugger, a disk that hung), a video whose
// clock runs on its own shows its next frame and goes on at its pace: it does not race through the
// frames the stall covered, one a pass of the game's loop. A wake a little late still catches up
// the frames it missed, and so does a game held up while the sound went on (a sound it plays
// beside the video goes on then); a video with sound stays with its sound, whose stall is never
// mixed.
TEST(AVIDecoder, AfterTheProgramStoodStillTheFramesGoOnAtTheirPace) {
	struct Case {
		const char *name;
		int stallAfter;  // the frame decoded just before the stall; -1: right after start()
		uint32 stall;    // ms
		bool held;       // only the game is held up: the clock and the sound go on
		uint32 soundMs;  // 0: no sound
		bool caughtUp;   // the stall's frames are caught up, the clock keeping its time
	};
	const Case cases[] = {
		{"no sound, 1 s before the first frame", -1, 1000, false, 0, false},
		{"no sound, 1 s", 5, 1000, false, 0, false},
		{"no sound, 60 s", 5, 60000, false, 0, false},
		{"no sound, 1 h", 5, 3600000, false, 0, false},
		{"no sound, 400 ms: caught up", 5, 400, false, 0, true},
		{"no sound, the game held up 1.5 s: caught up", 5, 1500, true, 0, true},
		{"its sound ended, 1 h", 15, 3600000, false, 1000, false},
		{"its sound playing, 1 h", 5, 3600000, false, 3000, false},
	};
	const int frames = 30; // 100 ms each
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		AviOptions o = clipOptions();
		if (c.soundMs) {
			o.audioRate = 11025;
			o.audioBits = 8;
		}
		const Bytes audio(c.soundMs * 11025 / 1000, 0x80);
		Video::AVIDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(writeAvi(o, makeClip(frames).frames, audio))));
		d.start();
		auto hold = [&] {
			if (c.held)
				host.advanceTime(c.stall);
			else
				host.system().stall(c.stall);
		};
		if (c.stallAfter < 0)
			hold();
		// A game's loop: at most one frame a pass, a pass every 10 ms of play.
		Common::Array<uint32> shownAt; // play time (stall left out) at which each frame was decoded
		for (int pass = 0; pass < 1000 && !d.endOfVideo(); pass++) {
			if (d.needsUpdate()) {
				ASSERT_NE(d.decodeNextFrame(), nullptr);
				shownAt.push_back(host.system().playMillis());
				if (d.getCurFrame() == c.stallAfter)
					hold();
			}
			host.advanceTime(10);
		}
		ASSERT_EQ(shownAt.size(), (size_t)frames);
		if (c.caughtUp) {
			// The frames due in the stall come one a pass, and the clock has kept its time.
			const uint32 held = c.held ? c.stall : 0;
			EXPECT_EQ(shownAt[c.stallAfter + 1], shownAt[c.stallAfter] + held + 10);
			EXPECT_EQ(shownAt.back(), (frames - 1) * 100 + held - c.stall);
			continue;
		}
		if (c.soundMs > (uint32)frames * 100) {
			// The picture with the sound: as if there had been no stall.
			for (int f = 0; f < frames; f++)
				EXPECT_NEAR((int)shownAt[f], f * 100, 12) << "frame " << f;
			continue;
		}
		// At most one frame at once after the wake, then each at its pace.
		if (c.stallAfter >= 0) {
			EXPECT_LE(shownAt[c.stallAfter + 1] - shownAt[c.stallAfter], 100u);
		}
		for (int f = c.stallAfter + 2; f < frames; f++)
			EXPECT_NEAR((int)(shownAt[f] - shownAt[f - 1]), 100, 10) << "frame " << f;
	}
}

} // End of anonymous namespace
