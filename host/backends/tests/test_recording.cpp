// Keeping a headless run: the contact sheet's pictures and labels, WAV files and PNG frames.

#include <gtest/gtest.h>

#include <cstdio>

#include "backends/headless/recording.h"
#include "backends/headless/headless-system.h"
#include "common/endian.h"
#include "testing/testing.h"

namespace {

Backends::RGBFrame solidFrame(int w, int h, uint32 rgb) {
	Backends::RGBFrame f;
	f.width = w;
	f.height = h;
	f.pixels.resize((uint32)(w * h), rgb);
	return f;
}

TEST(ContactSheet, TakesOneFrameAtEachMomentAndLabelsIt) {
	Backends::ContactSheet sheet(2000, 160, 2);
	EXPECT_EQ(0, sheet.compose().width) << "nothing taken yet";
	// Frames at 0, 1.5, 2.1, 2.5 and 7.3 s: the first at 0, 2 and 4 s and none between; the
	// long wait to 7.3 s leaves one picture.
	const struct {
		uint32 millis;
		uint32 rgb;
	} frames[] = { { 0, 0xFF0000 }, { 1500, 0x00FF00 }, { 2100, 0x0000FF }, { 2500, 0xFFFFFF }, { 7300, 0x808000 } };
	for (const auto &f : frames)
		sheet.offer(solidFrame(640, 480, f.rgb), f.millis);
	sheet.offer(Backends::RGBFrame(), 9000); // an empty frame is not taken
	ASSERT_EQ(3u, sheet.count());

	const Backends::RGBFrame s = sheet.compose();
	// Two columns of 160 x 120 pictures with their labels, 4 pixels apart.
	const int cellH = 120 + Backends::ContactSheet::kLabelHeight;
	EXPECT_EQ(4 + 2 * (160 + 4), s.width);
	EXPECT_EQ(4 + 2 * (cellH + 4), s.height);
	EXPECT_EQ(0xFF0000u, s.pixel(4, 4));
	EXPECT_EQ(0xFF0000u, s.pixel(163, 123));
	EXPECT_EQ(0x0000FFu, s.pixel(4 + 164 + 80, 60));
	EXPECT_EQ(0x808000u, s.pixel(10, 4 + cellH + 4 + 10));
	// Each label is white text under its picture; the space right of the last picture is empty.
	for (int cell = 0; cell < 3; cell++) {
		const int left = 4 + (cell % 2) * 164, top = 4 + (cell / 2) * (cellH + 4) + 120;
		int white = 0;
		for (int y = top; y < top + Backends::ContactSheet::kLabelHeight; y++)
			for (int x = left; x < left + 160; x++)
				white += s.pixel(x, y) == 0xFFFFFF;
		EXPECT_GT(white, 10) << "label " << cell;
	}
	EXPECT_EQ(s.pixel(4 + 164 + 80, 4 + cellH + 4 + 60), s.pixel(1, 1)) << "no fourth picture";

	// Pictures shrink by a whole factor, averaging: a 320 x 200 frame of two-colour columns.
	Backends::ContactSheet half(1000, 160, 6);
	Backends::RGBFrame stripes = solidFrame(320, 200, 0);
	for (int y = 0; y < 200; y++)
		stripes.pixels[(uint32)(y * 320 + 1)] = 0xC8C8C8;
	half.offer(stripes, 0);
	const Backends::RGBFrame h = half.compose();
	EXPECT_EQ(4 + 160 + 4, h.width);
	EXPECT_EQ(0x646464u, h.pixel(4, 4)) << "the mean of black and 200";
}

TEST(Recording, WavAndPngFilesHoldWhatWasGiven) {
	Testing::TestHost host;
	const Common::String wav = host.rootDir() + "/a.wav";
	const Common::Array<int16> samples = { 0, 1, -1, 32767, -32768, 0x1234 };
	ASSERT_TRUE(Backends::writeWavFile(wav, samples, 22050, 2));
	byte b[64] = {};
	FILE *f = fopen(wav.c_str(), "rb");
	ASSERT_TRUE(f);
	const size_t n = fread(b, 1, sizeof(b), f);
	fclose(f);
	ASSERT_EQ(44u + 12u, n);
	EXPECT_EQ(0, memcmp(b, "RIFF", 4));
	EXPECT_EQ(36u + 12u, READ_LE_UINT32(b + 4));
	EXPECT_EQ(1, READ_LE_UINT16(b + 20)) << "PCM";
	EXPECT_EQ(2, READ_LE_UINT16(b + 22));
	EXPECT_EQ(22050u, READ_LE_UINT32(b + 24));
	EXPECT_EQ(22050u * 4, READ_LE_UINT32(b + 28));
	EXPECT_EQ(4, READ_LE_UINT16(b + 32));
	EXPECT_EQ(16, READ_LE_UINT16(b + 34));
	EXPECT_EQ(0, memcmp(b + 36, "data", 4));
	EXPECT_EQ(12u, READ_LE_UINT32(b + 40));
	for (uint i = 0; i < samples.size(); i++)
		EXPECT_EQ(samples[i], (int16)READ_LE_UINT16(b + 44 + 2 * i));
	EXPECT_FALSE(Backends::writeWavFile(host.rootDir() + "/no/dir/a.wav", samples, 22050, 2));
	EXPECT_FALSE(Backends::writeWavFile(wav, samples, 22050, 0));

	const Common::String png = host.rootDir() + "/a.png";
	const Backends::RGBFrame frame = solidFrame(3, 2, 0x123456);
	ASSERT_TRUE(Backends::writeRGBFramePNG(frame, png));
	Backends::RGBFrame back;
	ASSERT_TRUE(Testing::readRGBPng(png, back));
	EXPECT_EQ(frame.pixels, back.pixels);
	EXPECT_FALSE(Backends::writeRGBFramePNG(Backends::RGBFrame(), host.rootDir() + "/empty.png"));
	EXPECT_EQ(nullptr, fopen((host.rootDir() + "/empty.png").c_str(), "rb"));
}

// A run that never ends must not hold its sound in memory: it goes to the file as it comes.
TEST(Recording, TheSoundCaptureWritesAsTheRunGoes) {
	Testing::TestHost host;
	const Common::String wav = host.rootDir() + "/run.wav";
	auto fileSize = [&]() {
		FILE *f = fopen(wav.c_str(), "rb");
		if (!f)
			return -1L;
		fseek(f, 0, SEEK_END);
		const long n = ftell(f);
		fclose(f);
		return n;
	};
	const uint32 rate = Backends::HeadlessSystem::kOutputRate;
	Backends::WavFileWriter capture;
	ASSERT_TRUE(capture.open(wav, rate, 2));
	host.system().setSoundCapture(&capture);
	g_system->delayMillis(1000);
	const long afterOneSecond = fileSize();
	g_system->delayMillis(1000);
	EXPECT_TRUE(host.system().samples().empty());
	// At most a buffer's worth waits in the writer; the rest is in the file already.
	const long perSecond = (long)rate * 4;
	EXPECT_GE(afterOneSecond, 44 + perSecond - 8192);
	EXPECT_GE(fileSize(), 44 + 2 * perSecond - 8192);
	host.system().setSoundCapture(nullptr);
	ASSERT_TRUE(capture.close());
	byte header[44];
	FILE *f = fopen(wav.c_str(), "rb");
	ASSERT_TRUE(f);
	ASSERT_EQ(44u, fread(header, 1, 44, f));
	fclose(f);
	EXPECT_EQ((uint32)(fileSize() - 44), READ_LE_UINT32(header + 40));
	EXPECT_EQ((uint32)(fileSize() - 8), READ_LE_UINT32(header + 4));
	EXPECT_EQ(rate, READ_LE_UINT32(header + 24));
	EXPECT_FALSE(capture.open(host.rootDir() + "/no/dir/a.wav", 22050, 2));
}

} // End of anonymous namespace
