#ifndef TESTING_CODEC_ENCODER_H
#define TESTING_CODEC_ENCODER_H

// Test clips from the system codec library's video encoders. Include this only where the test
// links the codec library: the functions are inline, so the harness library itself does not need
// the codec library and builds without it.

#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Testing {

// How a clip is encoded: YUV 4:2:0 pictures of the given size, `rate` pictures a second, a key
// picture every `gopSize`, at most `bFrames` B-frames between the others, on one thread.
struct VideoEncoding {
	AVCodecID codec = AV_CODEC_ID_NONE;
	int width = 0;
	int height = 0;
	int rate = 25;
	int gopSize = 1;
	int bFrames = 0;
	std::function<void(AVCodecContext &)> options; // the codec's own options, set before it opens
};

// Encodes `count` pictures: paint(frame, i) fills picture i (its pts is i), and take(packet) sees
// each packet in the order the encoder gives them, the held-back ones at the end. False, with no
// packet taken, when the library has no such encoder or it does not open.
inline bool encodeVideo(const VideoEncoding &e, int count, const std::function<void(AVFrame &, int)> &paint,
                        const std::function<void(const AVPacket &)> &take) {
	const AVCodec *codec = avcodec_find_encoder(e.codec);
	if (!codec)
		return false;
	AVCodecContext *ctx = avcodec_alloc_context3(codec);
	ctx->width = e.width;
	ctx->height = e.height;
	ctx->time_base = AVRational{ 1, e.rate };
	ctx->framerate = AVRational{ e.rate, 1 };
	ctx->pix_fmt = AV_PIX_FMT_YUV420P;
	ctx->gop_size = e.gopSize;
	ctx->max_b_frames = e.bFrames;
	ctx->thread_count = 1;
	if (e.options)
		e.options(*ctx);
	if (avcodec_open2(ctx, codec, nullptr) < 0) {
		avcodec_free_context(&ctx);
		return false;
	}
	AVPacket *pkt = av_packet_alloc();
	auto drain = [&]() {
		while (avcodec_receive_packet(ctx, pkt) == 0) {
			take(*pkt);
			av_packet_unref(pkt);
		}
	};
	for (int i = 0; i < count; i++) {
		AVFrame *f = av_frame_alloc();
		f->width = e.width;
		f->height = e.height;
		f->format = AV_PIX_FMT_YUV420P;
		av_frame_get_buffer(f, 0);
		paint(*f, i);
		f->pts = i;
		avcodec_send_frame(ctx, f);
		av_frame_free(&f);
		drain();
	}
	avcodec_send_frame(ctx, nullptr);
	drain();
	av_packet_free(&pkt);
	avcodec_free_context(&ctx);
	return true;
}

} // End of namespace Testing

#endif
