// Keeping a headless run: the contact sheet's pictures and labels, WAV files and PNG frames.

#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A sheet is one picture of at most 32767 pixels a side. Two columns of 160 x 120 pictures with
// their labels and gaps leave room for 240 rows, 480 pictures: a run of 1,200 frames a second
// apart keeps every other picture at 480 s and again at 959 s, the rest 4 s apart, from the
// first frame to the last moment.
TEST(ContactSheet, ALongRunIsCoveredOnOneSheet) {
	Backends::ContactSheet sheet(1000, 160, 2);
	for (uint32 second = 0; second < 1200; second++)
		sheet.offer(solidFrame(160, 120, second), second * 1000);
	ASSERT_EQ(300u, sheet.count());
	const Backends::RGBFrame s = sheet.compose();
	const int cellH = 120 + Backends::ContactSheet::kLabelHeight;
	EXPECT_EQ(4 + 2 * (160 + 4), s.width);
	EXPECT_EQ(4 + 150 * (cellH + 4), s.height);
	for (int cell = 0; cell < 300; cell++)
		ASSERT_EQ((uint32)cell * 4, s.pixel(4 + (cell % 2) * 164 + 80, 4 + (cell / 2) * (cellH + 4) + 60)) << cell;
	Testing::TestHost host;
	EXPECT_TRUE(sheet.writePNG(host.rootDir() + "/long.png"));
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

// A picture or sound file that cannot be written in full is not left in part; a path naming a
// device the writing fails on (here through a link to a full disk's device) is told, and
// neither the link nor the device is removed.
TEST(Recording, AFailedWriteLeavesNoPartAndRemovesNothingElse) {
	Testing::TestHost host;
	Backends::RGBFrame noise = solidFrame(64, 64, 0);
	uint32 seed = 1;
	for (uint32 &p : noise.pixels)
		p = (seed = seed * 1103515245u + 12345u) >> 8;
	const Common::Array<int16> samples(20000, 0x1234);
	auto writeWav = [&](const Common::String &path) {
		Backends::WavFileWriter out;
		if (!out.open(path, 22050, 2))
			return false;
		out.append(samples.data(), samples.size());
		return out.close();
	};

	const Common::String link = host.rootDir() + "/full";
	ASSERT_EQ(0, symlink("/dev/full", link.c_str()));
	EXPECT_FALSE(Backends::writeRGBFramePNG(noise, link));
	EXPECT_FALSE(writeWav(link));
	struct stat st;
	EXPECT_EQ(0, lstat(link.c_str(), &st));
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(0, stat("/dev/full", &st));
	EXPECT_TRUE(S_ISCHR(st.st_mode));

	// A disk that fills part way through: files may grow to 4 KB only.
	const Common::String png = host.rootDir() + "/part.png", wav = host.rootDir() + "/part.wav";
	struct rlimit old;
	ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
	struct rlimit small = old;
	small.rlim_cur = 4096;
	void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
	const bool pngWritten = Backends::writeRGBFramePNG(noise, png);
	const bool wavWritten = writeWav(wav);
	setrlimit(RLIMIT_FSIZE, &old);
	signal(SIGXFSZ, oldHandler);
	EXPECT_FALSE(pngWritten);
	EXPECT_FALSE(wavWritten);
	EXPECT_NE(0, stat(png.c_str(), &st)) << "a part of the picture was left";
	EXPECT_NE(0, stat(wav.c_str(), &st)) << "a part of the sound was left";
	// With room, both are written.
	EXPECT_TRUE(Backends::writeRGBFramePNG(noise, png));
	EXPECT_TRUE(writeWav(wav));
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
	const uint32 rate = host.system().outputRate();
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
