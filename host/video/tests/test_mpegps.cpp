#include <gtest/gtest.h>

#ifndef TAVRINO_TEST_HAS_CODEC_LIBRARY
#include "common/host-module.h"
#include "testing/testing.h"

// The decoder and the encoder that writes its clips both come from the codec library.
TEST(MPEGPSDecoder, NeedsTheCodecLibrary) {
	TAVRINO_REQUIRE_HOST_MODULE("avcodec");
}
#else

#include "video/mpegps_decoder.h"
#include "video/tests/mpegps_writer.h"
#include "common/endian.h"
#include "common/stream.h"
#include "testing/testing.h"

using namespace VideoTest;

namespace {

// The colour a studio-range YUV sample stands for (ITU-R BT.601), worked out in floating point.
void expectedRgb(const Yuv &c, int &r, int &g, int &b) {
	double y = 1.164383 * (c.y - 16);
	auto clip = [](double v) { return v < 0 ? 0 : (v > 255 ? 255 : (int)(v + 0.5)); };
	r = clip(y + 1.596027 * (c.v - 128));
	g = clip(y - 0.391762 * (c.u - 128) - 0.812968 * (c.v - 128));
	b = clip(y + 2.017232 * (c.u - 128));
}

void readPixel(const Graphics::Surface *s, int x, int y, int &r, int &g, int &b) {
	const byte *p = (const byte *)s->getBasePtr(x, y);
	uint32 v = Graphics::readPixelValue(p, s->format.bytesPerPixel);
	byte a, rr, gg, bb;
	s->format.colorToARGB(v, a, rr, gg, bb);
	r = rr;
	g = gg;
	b = bb;
}

// Checks that frame shows picture i: every pixel close to the exact conversion (within maxTol
// in each channel, and within meanTol on average).
void expectPicture(const Graphics::Surface *frame, int i, int maxTol, double meanTol = 3.0) {
	ASSERT_NE(nullptr, frame);
	ASSERT_EQ(kW, frame->w);
	ASSERT_EQ(kH, frame->h);
	int worst = 0;
	double sum = 0;
	for (int y = 0; y < kH; y++) {
		for (int x = 0; x < kW; x++) {
			int e[3], a[3];
			expectedRgb(colourAt(i, x, y), e[0], e[1], e[2]);
			readPixel(frame, x, y, a[0], a[1], a[2]);
			for (int c = 0; c < 3; c++) {
				int d = abs(e[c] - a[c]);
				worst = MAX(worst, d);
				sum += d;
			}
		}
	}
	EXPECT_LE(worst, maxTol) << "picture " << i;
	EXPECT_LE(sum / (kW * kH * 3), meanTol) << "picture " << i;
}

TEST(MPEGPSDecoder, TheMpegCodecIsAvailable) {
	EXPECT_TRUE(Video::MPEGPSDecoder::isVideoAvailable());
}

TEST(MPEGPSDecoder, DecodesEveryPictureInOrderAndThenEnds) {
	struct Case {
		const char *name;
		int gop, bFrames;
		uint32 packetSize;
		bool extras;
		bool rgb565;
	};
	const Case cases[] = {
		{"intra pictures in small packets", 1, 0, 100, false, false},
		{"packets that split the headers", 2, 0, 7, false, false},
		{"predicted and bidirectional pictures", 4, 2, 2000, false, false},
		{"other streams, time stamps and stuffing", 5, 1, 150, true, false},
		{"16-bit output", 4, 2, 500, false, true},
	};
	const int kCount = 9;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes es = encodeClip(kCount, c.gop, c.bFrames);
		ASSERT_FALSE(es.empty());
		Video::MPEGPSDecoder decoder(0.0);
		decoder.setPrebufferedPackets(3);
		ASSERT_TRUE(decoder.loadStream(makeStream(wrapProgramStream(es, c.packetSize, c.extras))));
		EXPECT_EQ(kW, decoder.getWidth());
		EXPECT_EQ(kH, decoder.getHeight());
		EXPECT_EQ(4, decoder.getPixelFormat().bytesPerPixel);
		if (c.rgb565) {
			ASSERT_TRUE(decoder.setOutputPixelFormat(Graphics::PixelFormat::createFormatRGB565()));
			EXPECT_EQ(Graphics::PixelFormat::createFormatRGB565(), decoder.getPixelFormat());
		}
		int tol = c.rgb565 ? 16 : 10;
		for (int i = 0; i < kCount; i++) {
			SCOPED_TRACE(testing::Message() << "picture " << i);
			EXPECT_FALSE(decoder.endOfVideo());
			const Graphics::Surface *frame = decoder.decodeNextFrame();
			expectPicture(frame, i, tol);
			EXPECT_EQ(c.rgb565 ? 2 : 4, frame ? frame->format.bytesPerPixel : 0);
			EXPECT_EQ(i, decoder.getCurFrame());
		}
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
		EXPECT_TRUE(decoder.endOfVideo());
		EXPECT_EQ(kCount - 1, decoder.getCurFrame());
	}
}

TEST(MPEGPSDecoder, PicturesFollowTheClockAtTheSequenceRate) {
	Testing::TestHost host;
	Video::MPEGPSDecoder decoder(0.0);
	ASSERT_TRUE(decoder.loadStream(makeStream(wrapProgramStream(encodeClip(4, 4, 0), 1000, false))));
	EXPECT_FALSE(decoder.needsUpdate()); // not started
	decoder.start();
	EXPECT_TRUE(decoder.needsUpdate());
	ASSERT_NE(nullptr, decoder.decodeNextFrame());
	EXPECT_EQ(40u, decoder.getCurFrameDelay()); // 25 pictures a second
	EXPECT_FALSE(decoder.needsUpdate());
	host.advanceTime(39);
	EXPECT_FALSE(decoder.needsUpdate());
	host.advanceTime(1);
	EXPECT_TRUE(decoder.needsUpdate());
	decoder.pauseVideo(true);
	host.advanceTime(100);
	EXPECT_FALSE(decoder.needsUpdate());
	decoder.pauseVideo(false);
	EXPECT_TRUE(decoder.needsUpdate());
	ASSERT_NE(nullptr, decoder.decodeNextFrame());
	EXPECT_EQ(1, decoder.getCurFrame());
}

// A stream that is still being written: size() is what has been written so far, a read past it
// comes back short with end-of-stream set, and the data before the read position is gone (a
// seek back fails and is recorded).
class GrowingStream : public Common::SeekableReadStream {
public:
	GrowingStream(const Bytes &all, uint32 visible, bool *soughtBack) : _all(all), _visible(visible), _soughtBack(soughtBack) {}
	void grow(uint32 n) { _visible = MIN<uint32>(_all.size(), _visible + n); }
	bool complete() const { return _visible == _all.size(); }
	uint32 ahead() const { return _visible - _pos; }

	uint32 read(void *out, uint32 n) override {
		uint32 m = MIN<uint32>(n, _visible - _pos);
		if (m < n)
			_eos = true;
		memcpy(out, _all.data() + _pos, m);
		_pos += m;
		return m;
	}
	bool eos() const override { return _eos; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _visible; }
	bool seek(int64 offset, int whence) override {
		int64 target = whence == SEEK_CUR ? _pos + offset : (whence == SEEK_END ? _visible + offset : offset);
		if (target < _pos) {
			*_soughtBack = true;
			return false;
		}
		if (target > _visible)
			return false;
		_pos = (uint32)target;
		_eos = false;
		return true;
	}

private:
	Bytes _all;
	uint32 _visible;
	uint32 _pos = 0;
	bool _eos = false;
	bool *_soughtBack;
};

TEST(MPEGPSDecoder, ReadsAStreamThatGrowsWhileItPlays) {
	const int kCount = 12;
	Bytes ps = wrapProgramStream(encodeClip(kCount, 6, 2), 97, false);
	struct Case {
		uint32 step;     // bytes added at a time
		uint prebuffer;  // 40 packets reach past the data at hand, so reads come back short
	};
	const Case cases[] = {{61, 3}, {700, 3}, {61, 40}, {700, 40}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "growing by " << c.step << ", " << c.prebuffer << " packets ahead");
		bool soughtBack = false;
		// At first the data ends inside the packet that holds the first picture's slices.
		GrowingStream *stream = new GrowingStream(ps, 200, &soughtBack);
		Video::MPEGPSDecoder decoder(0.0);
		decoder.setPrebufferedPackets(c.prebuffer);
		ASSERT_TRUE(decoder.loadStream(stream));
		// Decode the way a player does: only while plenty lies ahead, or once all is there.
		int next = 0;
		for (;;) {
			bool complete = stream->complete();
			while (next < kCount && (complete || stream->ahead() > 1200)) {
				EXPECT_FALSE(decoder.endOfVideo());
				const Graphics::Surface *frame = decoder.decodeNextFrame();
				if (!frame)
					break;
				SCOPED_TRACE(testing::Message() << "picture " << next);
				expectPicture(frame, next, 10);
				next++;
			}
			if (complete)
				break;
			stream->grow(c.step);
		}
		EXPECT_EQ(kCount, next);
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
		EXPECT_TRUE(decoder.endOfVideo());
		EXPECT_FALSE(soughtBack);
	}
}

TEST(MPEGPSDecoder, RefusesStreamsWithoutAVideoSequence) {
	Bytes es = encodeClip(3, 1, 0);
	// The pictures without their sequence headers (12 bytes each: no quantiser matrices).
	Bytes noHeader;
	for (uint32 i = 0; i < es.size();) {
		if (i + 12 <= es.size() && READ_BE_UINT32(es.data() + i) == 0x000001B3) {
			i += 12;
			continue;
		}
		noHeader.push_back(es[i++]);
	}
	ASSERT_EQ(es.size() - 3 * 12, noHeader.size());
	Bytes soundOnly = wrapProgramStream(Bytes(), 100, false);
	const byte sound[4] = {0xFF, 0xF3, 0x00, 0x01};
	appendPacket(soundOnly, 0xC0, {0x0F}, sound, sizeof(sound));
	Bytes elementary = es; // no program-stream layer at all
	Bytes cut = wrapProgramStream(es, 2000, false);
	cut.resize(20); // the pack header and the start of the first packet

	struct Case {
		const char *name;
		Bytes data;
	};
	const Case cases[] = {
		{"empty", Bytes()},
		{"junk", Bytes(64, 0x5A)},
		{"elementary stream", elementary},
		{"pack header only", wrapProgramStream(Bytes(), 100, false)},
		{"sound only", soundOnly},
		{"no sequence header", wrapProgramStream(noHeader, 100, false)},
		{"cut inside the first packet", cut},
	};
	WarningCatcher quiet;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Video::MPEGPSDecoder decoder(0.0);
		EXPECT_FALSE(decoder.loadStream(makeStream(c.data)));
		EXPECT_FALSE(decoder.isVideoLoaded());
		EXPECT_TRUE(decoder.endOfVideo());
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
	}
	Video::MPEGPSDecoder decoder(0.0);
	EXPECT_FALSE(decoder.loadStream(nullptr));
}

} // End of anonymous namespace
#endif
