// The host's video decoders call the system's codec library through these functions, which open
// it (the host module "avcodec") the first time a codec is asked for. So only a program that plays
// such a film maps the library; without the module no decoder is found and the films that need
// one report that they cannot be played.
//
// Each function has the library's own name and declaration; they are hidden in the host library,
// so they serve only the host's decoders.

#include <errno.h>

#pragma GCC visibility push(hidden)
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}
#pragma GCC visibility pop
// The library's four-character-code macros use the opposite byte order: the host's apply.
#undef MKTAG
#undef MKBETAG

#include "common/host-module.h"

namespace {

template<typename Function>
Function codecFunction(const char *name) {
	return Common::findHostModuleFunction<Function>("avcodec", name);
}

const int kUnavailable = AVERROR(ENOSYS);

} // End of anonymous namespace

// The library's function NAME, looked up once.
#define CODEC_FUNCTION(name) static const auto real = codecFunction<decltype(&::name)>(#name)

extern "C" {

const AVCodec *avcodec_find_decoder(enum AVCodecID id) {
	CODEC_FUNCTION(avcodec_find_decoder);
	return real ? real(id) : nullptr;
}

AVCodecContext *avcodec_alloc_context3(const AVCodec *codec) {
	CODEC_FUNCTION(avcodec_alloc_context3);
	return real ? real(codec) : nullptr;
}

void avcodec_free_context(AVCodecContext **avctx) {
	CODEC_FUNCTION(avcodec_free_context);
	if (real)
		real(avctx);
}

int avcodec_open2(AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options) {
	CODEC_FUNCTION(avcodec_open2);
	return real ? real(avctx, codec, options) : kUnavailable;
}

int avcodec_send_packet(AVCodecContext *avctx, const AVPacket *avpkt) {
	CODEC_FUNCTION(avcodec_send_packet);
	return real ? real(avctx, avpkt) : kUnavailable;
}

int avcodec_receive_frame(AVCodecContext *avctx, AVFrame *frame) {
	CODEC_FUNCTION(avcodec_receive_frame);
	return real ? real(avctx, frame) : kUnavailable;
}

void avcodec_flush_buffers(AVCodecContext *avctx) {
	CODEC_FUNCTION(avcodec_flush_buffers);
	if (real)
		real(avctx);
}

AVCodecParserContext *av_parser_init(int codec_id) {
	CODEC_FUNCTION(av_parser_init);
	return real ? real(codec_id) : nullptr;
}

int av_parser_parse2(AVCodecParserContext *s, AVCodecContext *avctx, uint8_t **poutbuf, int *poutbuf_size,
                     const uint8_t *buf, int buf_size, int64_t pts, int64_t dts, int64_t pos) {
	CODEC_FUNCTION(av_parser_parse2);
	return real ? real(s, avctx, poutbuf, poutbuf_size, buf, buf_size, pts, dts, pos) : kUnavailable;
}

void av_parser_close(AVCodecParserContext *s) {
	CODEC_FUNCTION(av_parser_close);
	if (real)
		real(s);
}

AVPacket *av_packet_alloc(void) {
	CODEC_FUNCTION(av_packet_alloc);
	return real ? real() : nullptr;
}

void av_packet_free(AVPacket **pkt) {
	CODEC_FUNCTION(av_packet_free);
	if (real)
		real(pkt);
}

void av_packet_unref(AVPacket *pkt) {
	CODEC_FUNCTION(av_packet_unref);
	if (real)
		real(pkt);
}

int av_new_packet(AVPacket *pkt, int size) {
	CODEC_FUNCTION(av_new_packet);
	return real ? real(pkt, size) : kUnavailable;
}

uint8_t *av_packet_new_side_data(AVPacket *pkt, enum AVPacketSideDataType type, size_t size) {
	CODEC_FUNCTION(av_packet_new_side_data);
	return real ? real(pkt, type, size) : nullptr;
}

AVFrame *av_frame_alloc(void) {
	CODEC_FUNCTION(av_frame_alloc);
	return real ? real() : nullptr;
}

void av_frame_free(AVFrame **frame) {
	CODEC_FUNCTION(av_frame_free);
	if (real)
		real(frame);
}

void av_frame_unref(AVFrame *frame) {
	CODEC_FUNCTION(av_frame_unref);
	if (real)
		real(frame);
}

void *av_mallocz(size_t size) {
	CODEC_FUNCTION(av_mallocz);
	return real ? real(size) : nullptr;
}

void av_channel_layout_default(AVChannelLayout *ch_layout, int nb_channels) {
	CODEC_FUNCTION(av_channel_layout_default);
	if (real)
		real(ch_layout, nb_channels);
}

int av_sample_fmt_is_planar(enum AVSampleFormat sample_fmt) {
	CODEC_FUNCTION(av_sample_fmt_is_planar);
	return real ? real(sample_fmt) : 0;
}

const AVPixFmtDescriptor *av_pix_fmt_desc_get(enum AVPixelFormat pix_fmt) {
	CODEC_FUNCTION(av_pix_fmt_desc_get);
	return real ? real(pix_fmt) : nullptr;
}

void av_read_image_line2(void *dst, const uint8_t *data[4], const int linesize[4], const AVPixFmtDescriptor *desc,
                         int x, int y, int c, int w, int read_pal_component, int dst_element_size) {
	CODEC_FUNCTION(av_read_image_line2);
	if (real)
		real(dst, data, linesize, desc, x, y, c, w, read_pal_component, dst_element_size);
}

} // extern "C"
