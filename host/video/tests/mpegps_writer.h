#ifndef VIDEO_TESTS_MPEGPS_WRITER_H
#define VIDEO_TESTS_MPEGPS_WRITER_H

// MPEG-1 program streams for the video tests and the decoder's fuzz seeds: clips of known
// colours encoded with the codec library's MPEG-1 encoder, then packed into a program stream.
// Only programs that link the codec library include this.

#include "testing/codec_encoder.h"
// The library's four-character-code macros use the opposite byte order: the host's apply.
#undef MKTAG
#undef MKBETAG

#include "common/util.h"
#include "video/tests/video_writers.h"

namespace VideoTest {

constexpr int kW = 48;
constexpr int kH = 32;
constexpr int kSplit = 16; // the left part of each picture has one colour, the rest another

struct Yuv {
	int y, u, v;
};

// Colours of picture i: chroma of the left part and of the right part; the luma is a ramp
// (so that damaged data shows up as more than a slightly different flat colour).
inline Yuv leftColour(int i) { return Yuv{0, 90 + 9 * i, 180 - 11 * i}; }
inline Yuv rightColour(int i) { return Yuv{0, 170 - 7 * i, 70 + 12 * i}; }
inline int lumaAt(int i, int x, int y) { return 30 + 2 * x + 2 * y + 5 * i; }
inline Yuv colourAt(int i, int x, int y) {
	Yuv c = x < kSplit ? leftColour(i) : rightColour(i);
	c.y = lumaAt(i, x, y);
	return c;
}

// An MPEG-1 video elementary stream of `count` pictures at 25 pictures a second.
inline Bytes encodeClip(int count, int gop, int bFrames) {
	Bytes out;
	const int quality = FF_QP2LAMBDA * 2;
	Testing::VideoEncoding e;
	e.codec = AV_CODEC_ID_MPEG1VIDEO;
	e.width = kW;
	e.height = kH;
	e.rate = 25;
	e.gopSize = gop;
	e.bFrames = bFrames;
	e.options = [](AVCodecContext &ctx) {
		ctx.flags |= AV_CODEC_FLAG_QSCALE;
		ctx.global_quality = quality;
	};
	Testing::encodeVideo(e, count, [](AVFrame &f, int i) {
		Yuv l = leftColour(i), r = rightColour(i);
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				f.data[0][y * f.linesize[0] + x] = (uint8_t)lumaAt(i, x, y);
		for (int y = 0; y < kH / 2; y++) {
			for (int x = 0; x < kW / 2; x++) {
				f.data[1][y * f.linesize[1] + x] = (uint8_t)(x < kSplit / 2 ? l.u : r.u);
				f.data[2][y * f.linesize[2] + x] = (uint8_t)(x < kSplit / 2 ? l.v : r.v);
			}
		}
		f.quality = quality;
	}, [&](const AVPacket &pkt) { out.insert(out.end(), pkt.data, pkt.data + pkt.size); });
	return out;
}

inline void appendPacket(Bytes &ps, byte streamId, const Bytes &header, const byte *payload, uint32 n) {
	const byte start[4] = {0, 0, 1, streamId};
	ps.insert(ps.end(), start, start + 4);
	uint32 len = header.size() + n;
	ps.push_back((byte)(len >> 8));
	ps.push_back((byte)len);
	ps.insert(ps.end(), header.begin(), header.end());
	ps.insert(ps.end(), payload, payload + n);
}

// The program stream as a player rebuilds it: one pack header (clock reference 0, mux rate 0),
// then video packets of at most packetSize payload bytes without time stamps. With extras, the
// video packets alternate between that form and ones with stuffing, a buffer size field and a
// presentation time stamp, and audio and padding packets come in between.
inline Bytes wrapProgramStream(const Bytes &es, uint32 packetSize, bool extras) {
	static const byte packHeader[12] = {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01};
	Bytes ps(packHeader, packHeader + 12);
	uint32 n = 0;
	for (uint32 pos = 0; pos < es.size(); pos += packetSize, n++) {
		uint32 len = MIN<uint32>(packetSize, es.size() - pos);
		if (extras && (n % 2)) {
			appendPacket(ps, 0xE0, {0xFF, 0xFF, 0x40, 0x20, 0x21, 0x00, 0x01, 0x00, 0x01}, es.data() + pos, len);
			const byte sound[5] = {0xFF, 0xF3, 0x00, 0x01, 0xE0}; // looks like start codes to the unwary
			appendPacket(ps, 0xC0, {0x0F}, sound, sizeof(sound));
			const byte padding[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
			appendPacket(ps, 0xBE, {}, padding, sizeof(padding));
			ps.insert(ps.end(), packHeader, packHeader + 12);
		} else {
			appendPacket(ps, 0xE0, {0x0F}, es.data() + pos, len);
		}
	}
	return ps;
}

} // End of namespace VideoTest

#endif
