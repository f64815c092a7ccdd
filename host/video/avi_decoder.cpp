#ifdef TAVRINO_HAVE_CODEC_LIBRARY
// The decoder library's headers come first: they define a four-character-code macro of their
// own (in the opposite byte order), which is dropped here so the host's definition applies.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}
#undef MKTAG
#undef MKBETAG
#endif

#include "video/avi_decoder.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/queue.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/raw.h"

#include <new>

namespace Video {

namespace {

const uint32 kTagRIFF = MKTAG('R', 'I', 'F', 'F');
const uint32 kTagAVI = MKTAG('A', 'V', 'I', ' ');
const uint32 kTagLIST = MKTAG('L', 'I', 'S', 'T');
const uint32 kTagHdrl = MKTAG('h', 'd', 'r', 'l');
const uint32 kTagStrl = MKTAG('s', 't', 'r', 'l');
const uint32 kTagMovi = MKTAG('m', 'o', 'v', 'i');
const uint32 kTagAvih = MKTAG('a', 'v', 'i', 'h');
const uint32 kTagStrh = MKTAG('s', 't', 'r', 'h');
const uint32 kTagStrf = MKTAG('s', 't', 'r', 'f');
const uint32 kTagIdx1 = MKTAG('i', 'd', 'x', '1');
const uint32 kTagVids = MKTAG('v', 'i', 'd', 's');
const uint32 kTagAuds = MKTAG('a', 'u', 'd', 's');

const uint16 kKindUncompressed = MKTAG16('d', 'b');
const uint16 kKindCompressed = MKTAG16('d', 'c');
const uint16 kKindPalette = MKTAG16('p', 'c');
const uint16 kKindWave = MKTAG16('w', 'b');

// The index's mark of a key frame.
const uint32 kIndexKeyFrame = 0x10;

enum {
	kWaveFormatPCM = 1,
	kWaveFormatMSADPCM = 2,
	kWaveFormatIMAADPCM = 0x11
};

// How far ahead of the clock the sound is queued.
const uint32 kAudioLeadMs = 1000;

// The picture description of a video stream (BITMAPINFOHEADER and what follows it).
struct BitmapInfo {
	int32 width = 0;
	int32 height = 0; // negative: rows stored top row first
	uint16 bitCount = 0;
	uint32 compression = 0; // as the four characters read big-endian (MKTAG order)
	byte palette[768];
	Common::Array<byte> extra; // bytes after the 40-byte header (codec set-up data)
	BitmapInfo() { memset(palette, 0, sizeof(palette)); }
};

struct WaveFormat {
	uint16 tag = 0;
	uint16 channels = 0;
	uint32 rate = 0;
	uint32 avgBytesPerSec = 0;
	uint16 blockAlign = 0;
	uint16 bitsPerSample = 0;
};

struct StreamHeader {
	uint32 type = 0;
	uint32 handler = 0;
	uint32 scale = 0;
	uint32 rate = 0;
};

// Reads the two-digit stream number of a chunk tag; -1 when it is not one.
int streamNumberOf(uint32 tag) {
	int a = (int)(tag >> 24) - '0', b = (int)((tag >> 16) & 0xFF) - '0';
	if (a < 0 || a > 9 || b < 0 || b > 9)
		return -1;
	return a * 10 + b;
}

Graphics::PixelFormat xrgbFormat() {
	return Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0);
}

Graphics::PixelFormat rgb555Format() {
	return Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0);
}

} // End of anonymous namespace

// Turns the bytes of one video chunk into a picture. The surface it returns is its own and is
// kept between frames, so delta codecs can build on the previous picture.
class AVICodec {
public:
	virtual ~AVICodec() {}
	// False when the chunk cannot be used (the previous picture stays). key: the chunk holds a
	// key frame.
	virtual bool decode(const byte *data, uint32 size, bool key) = 0;
	virtual const Graphics::Surface *getSurface() const { return &_surface; }
	virtual Graphics::PixelFormat getPixelFormat() const = 0;
	// The palette the stream uses now (768 bytes), for codecs that need it.
	virtual void setPalette(const byte *palette) { (void)palette; }
	// A palette the codec itself produced with its last frame, or null.
	virtual const byte *getOwnPalette() const { return nullptr; }

	// A codec that may give its pictures later than their chunks (a decoding delay, pictures
	// reordered for B-frames) answers true. It then holds each picture it decodes, in
	// presentation order, until showNextPicture puts it on the surface; every chunk it is given
	// makes one waiting picture sooner or later (a chunk it refuses, one that cannot be shown).
	virtual bool delays() const { return false; }
	virtual uint waitingPictures() const { return 0; }
	// False when the picture cannot be shown (the previous picture stays).
	virtual bool showNextPicture() { return false; }
	// No more chunks come: the pictures the codec still holds come out.
	virtual void drain() {}
	// Forgets every chunk given and picture held, to start again from the first chunk.
	virtual void reset() {}

protected:
	Graphics::Surface _surface;
};

namespace {

// Uncompressed DIB rows: 8-bit indices, 16-bit 5-5-5, 24-bit BGR or 32-bit BGRX, each row padded
// to 4 bytes, bottom row first unless the height is negative.
class DIBCodec : public AVICodec {
public:
	DIBCodec(int width, int height, bool topDown, int bits) : _topDown(topDown), _bits(bits) {
		_surface.create((int16)width, (int16)height, getPixelFormat());
	}
	~DIBCodec() override { _surface.free(); }

	Graphics::PixelFormat getPixelFormat() const override {
		switch (_bits) {
		case 8:
			return Graphics::PixelFormat::createFormatCLUT8();
		case 16:
			return rgb555Format();
		default:
			return xrgbFormat();
		}
	}

	bool decode(const byte *data, uint32 size, bool key) override {
		(void)key;
		uint32 stride = (((uint32)_surface.w * _bits + 31) / 32) * 4;
		if (size < stride * (uint32)_surface.h)
			return false;
		for (int y = 0; y < _surface.h; y++) {
			const byte *in = data + stride * (uint32)(_topDown ? y : _surface.h - 1 - y);
			byte *out = (byte *)_surface.getBasePtr(0, y);
			if (_bits == 24 || _bits == 32) {
				// Blue, green, red (and a fourth byte left out) into 0x00RRGGBB values.
				const int step = _bits / 8;
				uint32 *pixels = (uint32 *)out;
				for (int x = 0; x < _surface.w; x++, in += step)
					pixels[x] = (uint32)in[2] << 16 | (uint32)in[1] << 8 | in[0];
				continue;
			}
			for (int x = 0; x < _surface.w; x++) {
				if (_bits == 8)
					out[x] = in[x];
				else
					Graphics::writePixelValue(out + x * 2, 2, READ_LE_UINT16(in + x * 2) & 0x7FFF);
			}
		}
		return true;
	}

private:
	bool _topDown;
	int _bits;
};

// 8-bit run-length DIBs: (count, index) runs, and escapes 0 0 end of line, 0 1 end of picture,
// 0 2 dx dy move, 0 n followed by n literal indices (padded to an even length). Pixels not
// mentioned keep the previous frame's value, so frames can be deltas.
class RLE8Codec : public AVICodec {
public:
	RLE8Codec(int width, int height) {
		_surface.create((int16)width, (int16)height, Graphics::PixelFormat::createFormatCLUT8());
	}
	~RLE8Codec() override { _surface.free(); }

	Graphics::PixelFormat getPixelFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }

	bool decode(const byte *data, uint32 size, bool key) override {
		(void)key;
		int w = _surface.w, h = _surface.h;
		int x = 0, y = h - 1;
		uint32 pos = 0;
		while (pos + 1 < size) {
			byte count = data[pos++];
			byte value = data[pos++];
			if (count > 0) {
				for (int i = 0; i < count; i++, x++)
					put(x, y, value, w, h);
				continue;
			}
			switch (value) {
			case 0:
				x = 0;
				y--;
				break;
			case 1:
				return true;
			case 2:
				if (pos + 1 >= size)
					return true;
				x += data[pos];
				y -= data[pos + 1];
				pos += 2;
				break;
			default:
				for (int i = 0; i < value && pos < size; i++, x++)
					put(x, y, data[pos++], w, h);
				if ((value & 1) && pos < size)
					pos++;
				break;
			}
		}
		return true;
	}

private:
	void put(int x, int y, byte v, int w, int h) {
		if (x >= 0 && x < w && y >= 0 && y < h)
			*((byte *)_surface.getBasePtr(x, y)) = v;
	}
};

#ifdef TAVRINO_HAVE_CODEC_LIBRARY
// The compressed codecs, through the system's decoder library. Paletted output stays CLUT8;
// everything else becomes 32-bit XRGB.
class LibraryCodec : public AVICodec {
public:
	static LibraryCodec *create(AVCodecID id, uint32 tag, const BitmapInfo &info) {
		const AVCodec *codec = avcodec_find_decoder(id);
		if (!codec)
			return nullptr;
		AVCodecContext *ctx = avcodec_alloc_context3(codec);
		if (!ctx)
			return nullptr;
		ctx->width = info.width;
		ctx->height = info.height < 0 ? -info.height : info.height;
		ctx->bits_per_coded_sample = info.bitCount;
		ctx->codec_tag = ((tag >> 24) & 0xFF) | ((tag >> 8) & 0xFF00) | ((tag << 8) & 0xFF0000) | ((tag << 24) & 0xFF000000);
		if (!info.extra.empty()) {
			ctx->extradata = (uint8_t *)av_mallocz(info.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE);
			if (ctx->extradata) {
				memcpy(ctx->extradata, info.extra.data(), info.extra.size());
				ctx->extradata_size = (int)info.extra.size();
			}
		}
		if (avcodec_open2(ctx, codec, nullptr) < 0) {
			avcodec_free_context(&ctx);
			return nullptr;
		}
		return new LibraryCodec(ctx, info);
	}

	~LibraryCodec() override {
		dropWaiting();
		av_packet_free(&_packet);
		avcodec_free_context(&_ctx);
		_surface.free();
	}

	Graphics::PixelFormat getPixelFormat() const override { return _format; }

	void setPalette(const byte *palette) override {
		memcpy(_palette, palette, sizeof(_palette));
		_paletteChanged = true;
	}
	const byte *getOwnPalette() const override { return _hasOwnPalette ? _ownPalette : nullptr; }

	bool decode(const byte *data, uint32 size, bool key) override {
		if (!_packet || av_new_packet(_packet, (int)size) < 0) {
			_waiting.push(nullptr);
			return false;
		}
		memcpy(_packet->data, data, size);
		if (key)
			_packet->flags |= AV_PKT_FLAG_KEY;
		if (_paletteChanged && _paletted) {
			uint8_t *side = av_packet_new_side_data(_packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
			if (side) {
				for (int i = 0; i < 256; i++) {
					uint32 argb = 0xFF000000u | ((uint32)_palette[i * 3] << 16) | ((uint32)_palette[i * 3 + 1] << 8) | _palette[i * 3 + 2];
					memcpy(side + i * 4, &argb, 4); // the library wants native order
				}
			}
			_paletteChanged = false;
		}
		int sent = avcodec_send_packet(_ctx, _packet);
		av_packet_unref(_packet);
		if (sent < 0) {
			_waiting.push(nullptr); // this chunk's picture, which will not come
			return false;
		}
		receivePictures();
		return true;
	}

	// The library may hold pictures back for as long as its codec needs.
	bool delays() const override { return true; }
	uint waitingPictures() const override { return _waiting.size(); }

	bool showNextPicture() override {
		if (_waiting.empty())
			return false;
		AVFrame *frame = _waiting.pop();
		const bool shown = frame && convertFrame(frame);
		av_frame_free(&frame);
		return shown;
	}

	void drain() override {
		if (_drained)
			return;
		_drained = true;
		if (avcodec_send_packet(_ctx, nullptr) == 0)
			receivePictures();
	}

	void reset() override {
		dropWaiting();
		avcodec_flush_buffers(_ctx);
		_drained = false;
		_paletteChanged = true;
	}

private:
	LibraryCodec(AVCodecContext *ctx, const BitmapInfo &info)
		: _ctx(ctx), _paletteChanged(true), _hasOwnPalette(false), _drained(false) {
		_packet = av_packet_alloc();
		_paletted = info.bitCount <= 8;
		_format = _paletted ? Graphics::PixelFormat::createFormatCLUT8() : xrgbFormat();
		memcpy(_palette, info.palette, sizeof(_palette));
		memset(_ownPalette, 0, sizeof(_ownPalette));
		int h = info.height < 0 ? -info.height : info.height;
		_surface.create((int16)info.width, (int16)h, _format);
	}

	// Takes every picture the codec has finished, in the order it gives them.
	void receivePictures() {
		for (;;) {
			AVFrame *frame = av_frame_alloc();
			if (!frame)
				return;
			if (avcodec_receive_frame(_ctx, frame) != 0) {
				av_frame_free(&frame);
				return;
			}
			_waiting.push(frame);
		}
	}

	void dropWaiting() {
		while (!_waiting.empty()) {
			AVFrame *frame = _waiting.pop();
			av_frame_free(&frame);
		}
	}

	bool convertFrame(const AVFrame *frame) {
		const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get((AVPixelFormat)frame->format);
		if (!desc)
			return false;
		int w = MIN<int>(frame->width, _surface.w), h = MIN<int>(frame->height, _surface.h);
		const uint8_t *planes[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
		const int lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};

		if (frame->format == AV_PIX_FMT_PAL8) {
			if (!_paletted)
				return false;
			for (int y = 0; y < h; y++)
				memcpy(_surface.getBasePtr(0, y), frame->data[0] + (ptrdiff_t)y * frame->linesize[0], w);
			for (int i = 0; i < 256; i++) {
				uint32 argb;
				memcpy(&argb, frame->data[1] + i * 4, 4);
				_ownPalette[i * 3] = (byte)(argb >> 16);
				_ownPalette[i * 3 + 1] = (byte)(argb >> 8);
				_ownPalette[i * 3 + 2] = (byte)argb;
			}
			_hasOwnPalette = true;
			return true;
		}

		bool gray = desc->nb_components < 3;
		if (_paletted) {
			// A paletted stream whose codec gave grey levels: show them through a grey ramp.
			if (!gray)
				return false;
			for (int i = 0; i < 256; i++)
				_ownPalette[i * 3] = _ownPalette[i * 3 + 1] = _ownPalette[i * 3 + 2] = (byte)i;
			_hasOwnPalette = true;
		}
		if (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM))
			return false;
		_line[0].resize(w);
		_line[1].resize(w);
		_line[2].resize(w);
		bool rgb = (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
		bool full = frame->color_range == AVCOL_RANGE_JPEG || strncmp(desc->name, "yuvj", 4) == 0;
		int cw = (w + (1 << desc->log2_chroma_w) - 1) >> desc->log2_chroma_w;
		for (int y = 0; y < h; y++) {
			int comps = gray ? 1 : 3;
			for (int c = 0; c < comps; c++) {
				bool chroma = !rgb && c > 0;
				int ly = chroma ? (y >> desc->log2_chroma_h) : y;
				av_read_image_line2(_line[c].data(), planes, lines, desc, 0, ly, c, chroma ? cw : w, 0, 4);
			}
			byte *out = (byte *)_surface.getBasePtr(0, y);
			for (int x = 0; x < w; x++) {
				int r, g, b;
				if (rgb) {
					r = to8(_line[0][x], desc->comp[0].depth);
					g = to8(_line[1][x], desc->comp[1].depth);
					b = to8(_line[2][x], desc->comp[2].depth);
				} else {
					int cx = x >> desc->log2_chroma_w;
					int Y = to8(_line[0][x], desc->comp[0].depth);
					int U = gray ? 128 : to8(_line[1][cx], desc->comp[1].depth);
					int V = gray ? 128 : to8(_line[2][cx], desc->comp[2].depth);
					yuvToRgb(Y, U, V, full, r, g, b);
				}
				if (_paletted)
					out[x] = (byte)r;
				else
					Graphics::writePixelValue(out + x * 4, 4, xrgbFormat().RGBToColor((byte)r, (byte)g, (byte)b));
			}
		}
		return true;
	}

	static int to8(uint32 v, int depth) {
		if (depth >= 8)
			return (int)(v >> (depth - 8));
		return (int)((v << (8 - depth)) | (v >> (2 * depth - 8 > 0 ? 2 * depth - 8 : 0)));
	}

	// BT.601 in fixed point (16 fractional bits).
	static void yuvToRgb(int y, int u, int v, bool full, int &r, int &g, int &b) {
		int c, d = u - 128, e = v - 128;
		int rr, rg, gg, bb;
		if (full) {
			c = y << 16;
			rr = 91881; rg = 22554; gg = 46802; bb = 116130;
		} else {
			c = (y - 16) * 76309;
			rr = 104597; rg = 25675; gg = 53279; bb = 132201;
		}
		r = CLIP((c + rr * e + 32768) >> 16, 0, 255);
		g = CLIP((c - rg * d - gg * e + 32768) >> 16, 0, 255);
		b = CLIP((c + bb * d + 32768) >> 16, 0, 255);
	}

	AVCodecContext *_ctx;
	AVPacket *_packet;
	Common::Queue<AVFrame *> _waiting; // decoded, not yet shown; null for a chunk refused
	bool _paletted;
	Graphics::PixelFormat _format;
	byte _palette[768];
	bool _paletteChanged;
	byte _ownPalette[768];
	bool _hasOwnPalette;
	bool _drained; // told that no more chunks come
	Common::Array<uint32> _line[3];
};

struct CodecTag {
	uint32 tag;
	AVCodecID id;
};

const CodecTag kCodecTags[] = {
	{MKTAG('C', 'R', 'A', 'M'), AV_CODEC_ID_MSVIDEO1},
	{MKTAG('c', 'r', 'a', 'm'), AV_CODEC_ID_MSVIDEO1},
	{MKTAG('M', 'S', 'V', 'C'), AV_CODEC_ID_MSVIDEO1},
	{MKTAG('m', 's', 'v', 'c'), AV_CODEC_ID_MSVIDEO1},
	{MKTAG('W', 'H', 'A', 'M'), AV_CODEC_ID_MSVIDEO1},
	{MKTAG('w', 'h', 'a', 'm'), AV_CODEC_ID_MSVIDEO1},
	{MKTAG('c', 'v', 'i', 'd'), AV_CODEC_ID_CINEPAK},
	{MKTAG('C', 'V', 'I', 'D'), AV_CODEC_ID_CINEPAK},
	{MKTAG('I', 'V', '3', '1'), AV_CODEC_ID_INDEO3},
	{MKTAG('I', 'V', '3', '2'), AV_CODEC_ID_INDEO3},
	{MKTAG('i', 'v', '3', '1'), AV_CODEC_ID_INDEO3},
	{MKTAG('i', 'v', '3', '2'), AV_CODEC_ID_INDEO3},
	{MKTAG('I', 'V', '4', '1'), AV_CODEC_ID_INDEO4},
	{MKTAG('i', 'v', '4', '1'), AV_CODEC_ID_INDEO4},
	{MKTAG('I', 'V', '5', '0'), AV_CODEC_ID_INDEO5},
	{MKTAG('i', 'v', '5', '0'), AV_CODEC_ID_INDEO5},
	{MKTAG('M', 'J', 'P', 'G'), AV_CODEC_ID_MJPEG},
	{MKTAG('m', 'j', 'p', 'g'), AV_CODEC_ID_MJPEG},
	{MKTAG('A', 'V', 'R', 'n'), AV_CODEC_ID_MJPEG},
	{MKTAG('d', 'm', 'b', '1'), AV_CODEC_ID_MJPEG},
	{MKTAG('m', 'r', 'l', 'e'), AV_CODEC_ID_MSRLE},
	{MKTAG('X', 'V', 'I', 'D'), AV_CODEC_ID_MPEG4},
	{MKTAG('x', 'v', 'i', 'd'), AV_CODEC_ID_MPEG4},
	{MKTAG('D', 'I', 'V', 'X'), AV_CODEC_ID_MPEG4},
	{MKTAG('d', 'i', 'v', 'x'), AV_CODEC_ID_MPEG4},
	{MKTAG('D', 'X', '5', '0'), AV_CODEC_ID_MPEG4},
	{MKTAG('F', 'M', 'P', '4'), AV_CODEC_ID_MPEG4},
	{MKTAG('D', 'I', 'V', '3'), AV_CODEC_ID_MSMPEG4V3},
	{MKTAG('M', 'P', '4', '3'), AV_CODEC_ID_MSMPEG4V3},
	{MKTAG('M', 'P', '4', '2'), AV_CODEC_ID_MSMPEG4V2},
	{MKTAG('H', '2', '6', '4'), AV_CODEC_ID_H264},
	{MKTAG('h', '2', '6', '4'), AV_CODEC_ID_H264},
	{MKTAG('X', '2', '6', '4'), AV_CODEC_ID_H264},
	{MKTAG('a', 'v', 'c', '1'), AV_CODEC_ID_H264},
};
#endif

// The codec for a stream; null (with a warning) when the host cannot decode it.
// name is the file's, for the warnings.
AVICodec *createCodec(const BitmapInfo &info, uint32 handler, const Common::String &name) {
	int w = info.width, h = info.height < 0 ? -info.height : info.height;
	bool topDown = info.height < 0;
	uint32 c = info.compression;
	if (c == 0 || c == MKTAG('D', 'I', 'B', ' ') || c == MKTAG('R', 'G', 'B', ' ') || c == MKTAG('r', 'a', 'w', ' ')) {
		if (info.bitCount == 8 || info.bitCount == 16 || info.bitCount == 24 || info.bitCount == 32)
			return new DIBCodec(w, h, topDown, info.bitCount);
		Common::fileWarning(name, "AVIDecoder: %d-bit uncompressed video is not supported", info.bitCount);
		return nullptr;
	}
	if (c == 1 || c == MKTAG('R', 'L', 'E', '8') || c == MKTAG('R', 'L', 'E', ' ')) {
		if (info.bitCount == 8)
			return new RLE8Codec(w, h);
	}
#ifdef TAVRINO_HAVE_CODEC_LIBRARY
	for (uint32 tag : {c, handler}) {
		for (const CodecTag &t : kCodecTags) {
			if (t.tag != tag)
				continue;
			LibraryCodec *codec = LibraryCodec::create(t.id, tag, info);
			if (codec)
				return codec;
		}
	}
#else
	(void)handler;
#endif
	Common::fileWarning(name, "AVIDecoder: no decoder for video codec 0x%08X", c);
	return nullptr;
}

// The bytes of a second of sound in the format: whole frames for PCM; ADPCM blocks of
// blockAlign bytes, each beginning with a header per channel (IMA: 4 bytes and one sample;
// Microsoft: 7 bytes and two samples) followed by 4-bit samples. 0 for blocks too small to hold
// their headers.
uint32 bytesPerSecondOf(const WaveFormat &w) {
	uint64 samplesPerBlock = 1;
	if (w.tag == kWaveFormatIMAADPCM) {
		if (w.blockAlign <= 4u * w.channels)
			return 0;
		samplesPerBlock = (uint64)(w.blockAlign - 4u * w.channels) * 2 / w.channels + 1;
	} else if (w.tag == kWaveFormatMSADPCM) {
		if (w.blockAlign <= 7u * w.channels)
			return 0;
		samplesPerBlock = (uint64)(w.blockAlign - 7u * w.channels) * 2 / w.channels + 2;
	}
	return (uint32)MAX<uint64>(1, (uint64)w.rate * w.blockAlign / samplesPerBlock);
}

// Reads size bytes at offset; false when the file holds fewer.
bool readChunk(Common::SeekableReadStream *stream, uint32 offset, uint32 size, Common::Array<byte> &out) {
	out.resize(size);
	if (!stream->seek(offset))
		return false;
	return size == 0 || stream->read(out.data(), size) == size;
}

} // End of anonymous namespace

// --- Video track ---

class AVIDecoder::AVIVideoTrack : public FixedRateVideoTrack {
public:
	AVIVideoTrack(Common::SeekableReadStream *stream, const Common::Array<ChunkEntry> &chunks, uint32 rateNum,
	              uint32 rateDen, const BitmapInfo &info, AVICodec *codec)
		: _stream(stream), _chunks(chunks), _rateNum(rateNum), _rateDen(rateDen), _codec(codec), _curFrame(-1),
		  _chunkIndex(0), _feedIndex(0), _broken(false) {
		_width = (uint16)info.width;
		_height = (uint16)(info.height < 0 ? -info.height : info.height);
		_frameCount = 0;
		for (const ChunkEntry &e : _chunks)
			if (e.kind != kKindPalette)
				_frameCount++;
		memcpy(_initialPalette, info.palette, sizeof(_initialPalette));
		resetPalette();
	}

	bool endOfTrack() const override { return _broken || _curFrame >= _frameCount - 1; }
	bool isRewindable() const override { return true; }
	bool rewind() override {
		_curFrame = -1;
		_chunkIndex = 0;
		_feedIndex = 0;
		_broken = false;
		_codec->reset();
		resetPalette();
		return true;
	}

	uint16 getWidth() const override { return _width; }
	uint16 getHeight() const override { return _height; }
	Graphics::PixelFormat getPixelFormat() const override { return _codec->getPixelFormat(); }
	int getCurFrame() const override { return _curFrame; }
	int getFrameCount() const override { return _frameCount; }
	void getFrameRate(uint32 &num, uint32 &den) const override {
		num = _rateNum;
		den = _rateDen;
	}
	const byte *getPalette() const override { return _paletted ? _palette : nullptr; }
	bool hasDirtyPalette() const override { return _paletted && _dirtyPalette; }
	void clearDirtyPalette() override { _dirtyPalette = false; }

	const Graphics::Surface *decodeNextFrame() override {
		while (!endOfTrack() && _chunkIndex < _chunks.size()) {
			const ChunkEntry &e = _chunks[_chunkIndex++];
			// A codec with a decoding delay reads its chunks ahead (feedCodec); the palette
			// chunks still change the palette shown when their frames come.
			const bool ahead = _codec->delays() && e.kind != kKindPalette;
			if (!ahead && !readChunk(_stream, e.offset, e.size, _buffer)) {
				Common::fileWarning(*_stream, "AVIDecoder: a chunk reaches past the end of the file; the video ends here");
				_broken = true;
				return nullptr;
			}
			if (e.kind == kKindPalette) {
				readPaletteChange(_buffer, _palette);
				_dirtyPalette = true;
				if (!_codec->delays())
					_codec->setPalette(_palette);
				continue;
			}
			bool shown = true;
			if (ahead && e.size != 0) {
				if (!feedCodec()) {
					Common::fileWarning(*_stream, "AVIDecoder: a chunk reaches past the end of the file; the video ends here");
					_broken = true;
					return nullptr;
				}
				shown = _codec->showNextPicture();
			} else if (!ahead && !_buffer.empty()) {
				shown = _codec->decode(_buffer.data(), _buffer.size(), e.key);
			}
			if (!shown)
				Common::fileWarning(*_stream, "AVIDecoder: frame %d could not be decoded", _curFrame + 1);
			const byte *own = _codec->getOwnPalette();
			if (own && _paletted && memcmp(own, _palette, 768) != 0) {
				memcpy(_palette, own, 768);
				_dirtyPalette = true;
			}
			_curFrame++;
			return _codec->getSurface();
		}
		return nullptr;
	}

private:
	void resetPalette() {
		_paletted = _codec->getPixelFormat().isCLUT8();
		memcpy(_palette, _initialPalette, sizeof(_palette));
		memcpy(_feedPalette, _initialPalette, sizeof(_feedPalette));
		_dirtyPalette = _paletted;
		_codec->setPalette(_palette);
	}

	// First entry, number of entries (0: 256), flags, then RGBX entries.
	static void readPaletteChange(const Common::Array<byte> &chunk, byte *palette) {
		if (chunk.size() < 4)
			return;
		uint32 first = chunk[0];
		uint32 count = chunk[1] ? chunk[1] : 256;
		for (uint32 i = 0; i < count && first + i < 256 && 4 + i * 4 + 3 <= chunk.size(); i++) {
			palette[(first + i) * 3] = chunk[4 + i * 4];
			palette[(first + i) * 3 + 1] = chunk[4 + i * 4 + 1];
			palette[(first + i) * 3 + 2] = chunk[4 + i * 4 + 2];
		}
	}

	// Gives a delaying codec the chunks after those it has had (palette changes included) until
	// it has a picture waiting; once every chunk is given it is drained. False when a chunk
	// cannot be read.
	bool feedCodec() {
		while (_codec->waitingPictures() == 0) {
			if (_feedIndex >= _chunks.size()) {
				_codec->drain();
				return true;
			}
			const ChunkEntry &e = _chunks[_feedIndex++];
			if (e.size == 0)
				continue; // an empty chunk repeats a picture: nothing to decode
			if (!readChunk(_stream, e.offset, e.size, _feedBuffer))
				return false;
			if (e.kind == kKindPalette) {
				readPaletteChange(_feedBuffer, _feedPalette);
				_codec->setPalette(_feedPalette);
				continue;
			}
			_codec->decode(_feedBuffer.data(), _feedBuffer.size(), e.key);
		}
		return true;
	}

	Common::SeekableReadStream *_stream;
	Common::Array<ChunkEntry> _chunks;
	uint32 _rateNum, _rateDen;
	Common::ScopedPtr<AVICodec> _codec;
	uint16 _width, _height;
	int _frameCount;
	int _curFrame;
	uint32 _chunkIndex;  // the next chunk of the frames shown
	uint32 _feedIndex;   // the next chunk a delaying codec is given
	bool _broken;
	bool _paletted;
	byte _initialPalette[768];
	byte _palette[768];     // of the frame shown
	byte _feedPalette[768]; // of the chunk a delaying codec was given last
	bool _dirtyPalette;
	Common::Array<byte> _buffer;
	Common::Array<byte> _feedBuffer;
};

// --- Audio track ---

class AVIDecoder::AVIAudioTrack : public AudioTrack {
public:
	AVIAudioTrack(Audio::Mixer::SoundType type, Common::SeekableReadStream *stream, const Common::Array<ChunkEntry> &chunks,
	              const WaveFormat &wave)
		: AudioTrack(type), _stream(stream), _chunks(chunks), _wave(wave), _queue(nullptr), _chunkIndex(0), _queuedBytes(0) {
		if (_wave.avgBytesPerSec == 0)
			_wave.avgBytesPerSec = MAX<uint32>(1, _wave.rate * _wave.blockAlign);
	}
	~AVIAudioTrack() override { stop(); }

	bool isRewindable() const override { return true; }
	bool rewind() override {
		_chunkIndex = 0;
		_queuedBytes = 0;
		return true;
	}
	void start() override {
		AudioTrack::start();
		if (!isPlaying())
			_queue = nullptr; // the mixer refused it and has deleted it
	}
	void stop() override {
		AudioTrack::stop();
		_queue = nullptr;
	}

	// Queues chunks until the sound reaches untilMs (from the start of the track).
	void feed(uint32 untilMs) {
		while (_queue && _chunkIndex < _chunks.size() &&
		       (uint64)_queuedBytes * 1000 / _wave.avgBytesPerSec < untilMs) {
			const ChunkEntry &e = _chunks[_chunkIndex++];
			Common::Array<byte> data;
			if (!readChunk(_stream, e.offset, e.size, data)) {
				_chunkIndex = _chunks.size();
				break;
			}
			queueChunk(data);
			_queuedBytes += e.size;
		}
		if (_queue && _chunkIndex >= _chunks.size()) {
			// After finish() the mixer deletes the queue once it has played out.
			_queue->finish();
			_queue = nullptr;
		}
	}

protected:
	Audio::AudioStream *getAudioStream() override {
		_queue = Audio::makeQueuingAudioStream((int)_wave.rate, _wave.channels == 2);
		return _queue;
	}

private:
	void queueChunk(const Common::Array<byte> &data) {
		if (data.empty())
			return;
		if (_wave.tag == kWaveFormatPCM) {
			byte flags = (_wave.bitsPerSample == 16) ? (Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN) : Audio::FLAG_UNSIGNED;
			if (_wave.channels == 2)
				flags |= Audio::FLAG_STEREO;
			byte *copy = (byte *)malloc(data.size());
			if (!copy)
				throw std::bad_alloc();
			memcpy(copy, data.data(), data.size());
			_queue->queueBuffer(copy, data.size(), DisposeAfterUse::YES, flags);
			return;
		}
		byte *copy = (byte *)malloc(data.size());
		if (!copy)
			throw std::bad_alloc();
		memcpy(copy, data.data(), data.size());
		Common::SeekableReadStream *mem = new Common::MemoryReadStream(copy, data.size(), DisposeAfterUse::YES);
		// Named after the film, so that a refusal is told once, as the film's.
		mem->setStreamName(_stream->getStreamName());
		Audio::ADPCMType type = (_wave.tag == kWaveFormatMSADPCM) ? Audio::kADPCMMS : Audio::kADPCMMSIma;
		Audio::AudioStream *s = Audio::makeADPCMStream(mem, DisposeAfterUse::YES, data.size(), type, (int)_wave.rate,
		                                               _wave.channels, _wave.blockAlign);
		if (s)
			_queue->queueAudioStream(s, DisposeAfterUse::YES);
	}

	Common::SeekableReadStream *_stream;
	Common::Array<ChunkEntry> _chunks;
	WaveFormat _wave;
	Audio::QueuingAudioStream *_queue; // owned by the mixer while it plays
	uint32 _chunkIndex;
	uint32 _queuedBytes;
};

// --- Decoder ---

AVIDecoder::AVIDecoder(Audio::Mixer::SoundType soundType)
	: _soundType(soundType), _videoTrack(nullptr), _audioTrack(nullptr), _microSecPerFrame(0), _moviStart(0),
	  _moviEnd(0), _streamCount(0), _videoStreamNo(-1), _audioStreamNo(-1) {
}

AVIDecoder::~AVIDecoder() {
	close();
}

void AVIDecoder::close() {
	VideoDecoder::close();
	_videoTrack = nullptr;
	_audioTrack = nullptr;
	_microSecPerFrame = 0;
	_moviStart = _moviEnd = 0;
	_streamCount = 0;
	_videoStreamNo = _audioStreamNo = -1;
	_videoChunks.clear();
	_audioChunks.clear();
}

void AVIDecoder::updateAudioBuffers() {
	if (_audioTrack && isPlaying())
		_audioTrack->feed(getTime() + kAudioLeadMs);
}

// What the header list holds for the streams the decoder plays.
struct AVIDecoder::ParsedStreams {
	StreamHeader videoHeader;
	BitmapInfo video;
	StreamHeader audioHeader;
	WaveFormat audio;
};

bool AVIDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);
	if (stream->size() < 12 || stream->size() > 0xFFFFFFFFLL || !stream->seek(0))
		return false;
	if (stream->readUint32BE() != kTagRIFF)
		return false;
	uint32 riffSize = stream->readUint32LE();
	if (stream->readUint32BE() != kTagAVI)
		return false;
	uint32 fileEnd = (uint32)MIN<int64>(stream->size(), (int64)riffSize + 8);

	ParsedStreams parsed;
	_fileStream.reset(owned.release());
	bool haveIndex = false;
	bool ok = true;
	uint32 pos = 12;
	while (ok && pos + 8 <= fileEnd) {
		stream->seek(pos);
		uint32 tag = stream->readUint32BE();
		uint32 size = stream->readUint32LE();
		uint32 dataStart = pos + 8;
		uint32 end = (uint32)MIN<uint64>((uint64)dataStart + size, fileEnd);
		if (tag == kTagLIST && size >= 4) {
			uint32 type = stream->readUint32BE();
			if (type == kTagHdrl)
				ok = parseHeaderList(end, parsed);
			else if (type == kTagMovi) {
				_moviStart = dataStart;
				_moviEnd = end;
			}
		} else if (tag == kTagIdx1 && _moviStart) {
			haveIndex = readIndex(end - dataStart);
		}
		uint64 next = (uint64)dataStart + size + (size & 1);
		if (next > fileEnd)
			break;
		pos = (uint32)next;
	}

	if (!ok || _videoStreamNo < 0 || _moviStart == 0) {
		close();
		return false;
	}
	if (!haveIndex) {
		scanMovi(_moviStart, _moviEnd);
		// Nothing tells the key frames apart; the stream starts with one.
		for (ChunkEntry &e : _videoChunks) {
			if (e.kind != kKindPalette) {
				e.key = true;
				break;
			}
		}
	}

	// Chunks that reach past the end of the file are dropped, with everything after them.
	int64 size = stream->size();
	for (Common::Array<ChunkEntry> *list : {&_videoChunks, &_audioChunks}) {
		for (uint32 i = 0; i < list->size(); i++) {
			if ((int64)(*list)[i].offset + (*list)[i].size > size) {
				Common::fileWarning(*stream, "AVIDecoder: the file is cut short; playing up to its last whole chunk");
				list->resize(i);
				break;
			}
		}
	}

	const BitmapInfo &info = parsed.video;
	// The size limit keeps a damaged header from asking for a gigantic picture.
	int64 pictureHeight = info.height < 0 ? -(int64)info.height : info.height;
	if (info.width <= 0 || info.width > 0x7FFF || pictureHeight == 0 || pictureHeight > 0x7FFF ||
	    (int64)info.width * pictureHeight > 4096 * 4096) {
		close();
		return false;
	}
	AVICodec *codec = createCodec(info, parsed.videoHeader.handler, stream->getStreamName());
	if (!codec) {
		close();
		return false;
	}
	uint32 num = parsed.videoHeader.rate, den = parsed.videoHeader.scale;
	if (num == 0 || den == 0) {
		num = 1000000;
		den = _microSecPerFrame ? _microSecPerFrame : 66667;
	}
	_videoTrack = new AVIVideoTrack(stream, _videoChunks, num, den, info, codec);
	addTrack(_videoTrack);

	if (_audioStreamNo >= 0) {
		const WaveFormat &w = parsed.audio;
		_audioTrack = new AVIAudioTrack(_soundType, stream, _audioChunks, w);
		addTrack(_audioTrack);
	}
	return true;
}

bool AVIDecoder::parseHeaderList(uint32 end, ParsedStreams &parsed) {
	Common::SeekableReadStream *stream = _fileStream.get();
	uint32 pos = (uint32)stream->pos();
	while (pos + 8 <= end) {
		stream->seek(pos);
		uint32 tag = stream->readUint32BE();
		uint32 size = stream->readUint32LE();
		uint32 dataStart = pos + 8;
		uint32 chunkEnd = (uint32)MIN<uint64>((uint64)dataStart + size, end);
		if (tag == kTagAvih && size >= 4) {
			_microSecPerFrame = stream->readUint32LE();
		} else if (tag == kTagLIST && size >= 4 && stream->readUint32BE() == kTagStrl) {
			if (!parseStreamList(chunkEnd, parsed))
				return false;
		}
		uint64 next = (uint64)dataStart + size + (size & 1);
		if (next > end)
			break;
		pos = (uint32)next;
	}
	return true;
}

bool AVIDecoder::parseStreamList(uint32 end, ParsedStreams &parsed) {
	Common::SeekableReadStream *stream = _fileStream.get();
	int number = _streamCount++;
	StreamHeader header;
	bool haveHeader = false;
	uint32 pos = (uint32)stream->pos();
	while (pos + 8 <= end) {
		stream->seek(pos);
		uint32 tag = stream->readUint32BE();
		uint32 size = stream->readUint32LE();
		uint32 dataStart = pos + 8;
		uint32 avail = (uint32)MIN<uint64>(size, end - dataStart);
		if (tag == kTagStrh && avail >= 28) {
			header.type = stream->readUint32BE();
			header.handler = stream->readUint32BE();
			stream->skip(12); // flags, priority, language, initial frames
			header.scale = stream->readUint32LE();
			header.rate = stream->readUint32LE();
			haveHeader = true;
		} else if (tag == kTagStrf && haveHeader) {
			if (header.type == kTagVids && _videoStreamNo < 0 && avail >= 40) {
				BitmapInfo &info = parsed.video;
				uint32 headerSize = stream->readUint32LE();
				info.width = stream->readSint32LE();
				info.height = stream->readSint32LE();
				stream->skip(2); // planes
				info.bitCount = stream->readUint16LE();
				info.compression = stream->readUint32BE();
				if (info.compression == MKTAG(1, 0, 0, 0))
					info.compression = 1;
				else if (info.compression == MKTAG(2, 0, 0, 0))
					info.compression = 2;
				stream->skip(12); // image size, resolution
				uint32 colorsUsed = stream->readUint32LE();
				stream->skip(4);
				if (headerSize < 40 || headerSize > avail)
					headerSize = 40;
				if (avail > headerSize) {
					info.extra.resize(avail - headerSize);
					stream->seek(dataStart + headerSize);
					stream->read(info.extra.data(), info.extra.size());
				}
				if (info.bitCount <= 8) {
					uint32 colors = colorsUsed ? colorsUsed : (1u << info.bitCount);
					colors = MIN<uint32>(MIN<uint32>(colors, 256), (avail - headerSize) / 4);
					stream->seek(dataStart + headerSize);
					for (uint32 i = 0; i < colors; i++) {
						byte bgrx[4];
						stream->read(bgrx, 4);
						info.palette[i * 3] = bgrx[2];
						info.palette[i * 3 + 1] = bgrx[1];
						info.palette[i * 3 + 2] = bgrx[0];
					}
				}
				parsed.videoHeader = header;
				_videoStreamNo = number;
			} else if (header.type == kTagAuds && _audioStreamNo < 0 && avail >= 16) {
				WaveFormat w;
				w.tag = stream->readUint16LE();
				w.channels = stream->readUint16LE();
				w.rate = stream->readUint32LE();
				w.avgBytesPerSec = stream->readUint32LE();
				w.blockAlign = stream->readUint16LE();
				w.bitsPerSample = stream->readUint16LE();
				bool usable = w.channels >= 1 && w.channels <= 2 && w.rate > 0 && w.rate <= 192000;
				if (w.tag == kWaveFormatPCM)
					usable = usable && (w.bitsPerSample == 8 || w.bitsPerSample == 16);
				else if (w.tag == kWaveFormatIMAADPCM || w.tag == kWaveFormatMSADPCM)
					usable = usable && w.blockAlign > 0;
				else
					usable = false;
				if (w.tag == kWaveFormatPCM && usable)
					w.blockAlign = w.channels * (w.bitsPerSample / 8);
				// How many bytes make a second of sound follows from the format; the header's
				// own figure is not trusted (a wrong one would queue the whole sound at once, or
				// starve it).
				if (usable)
					w.avgBytesPerSec = bytesPerSecondOf(w);
				usable = usable && w.avgBytesPerSec > 0;
				if (usable) {
					parsed.audioHeader = header;
					parsed.audio = w;
					_audioStreamNo = number;
				} else {
					Common::fileWarning(*stream, "AVIDecoder: audio format 0x%04X is not supported; the video plays silent", w.tag);
				}
			}
		}
		uint64 next = (uint64)dataStart + size + (size & 1);
		if (next > end)
			break;
		pos = (uint32)next;
	}
	return true;
}

bool AVIDecoder::readIndex(uint32 size) {
	Common::SeekableReadStream *stream = _fileStream.get();
	uint32 count = size / 16;
	if (count == 0)
		return false;
	int64 indexPos = stream->pos();
	// Offsets count from the 'movi' tag in most files and from the file's start in some; the
	// first entry whose chunk header can be checked tells which.
	bool relative = true;
	bool decided = false;
	Common::Array<byte> entries(count * 16);
	if (stream->read(entries.data(), count * 16) != count * 16)
		count = 0;
	for (uint32 i = 0; i < count && !decided; i++) {
		uint32 tag = READ_BE_UINT32(&entries[i * 16]);
		uint32 off = READ_LE_UINT32(&entries[i * 16 + 8]);
		if (streamNumberOf(tag) < 0)
			continue;
		if (stream->seek((int64)_moviStart + off) && stream->readUint32BE() == tag) {
			relative = true;
			decided = true;
		} else if (stream->seek(off) && stream->readUint32BE() == tag) {
			relative = false;
			decided = true;
		}
	}
	stream->seek(indexPos);
	if (!decided)
		return false;
	for (uint32 i = 0; i < count; i++) {
		uint32 tag = READ_BE_UINT32(&entries[i * 16]);
		int no = streamNumberOf(tag);
		if (no < 0)
			continue;
		ChunkEntry e;
		uint64 header = (uint64)READ_LE_UINT32(&entries[i * 16 + 8]) + (relative ? _moviStart : 0);
		e.offset = (uint32)MIN<uint64>(header + 8, 0xFFFFFFFFu);
		e.size = READ_LE_UINT32(&entries[i * 16 + 12]);
		e.kind = (uint16)(tag & 0xFFFF);
		e.key = (READ_LE_UINT32(&entries[i * 16 + 4]) & kIndexKeyFrame) != 0;
		if (no == _videoStreamNo && (e.kind == kKindUncompressed || e.kind == kKindCompressed || e.kind == kKindPalette))
			_videoChunks.push_back(e);
		else if (no == _audioStreamNo && e.kind == kKindWave)
			_audioChunks.push_back(e);
	}
	return true;
}

void AVIDecoder::scanMovi(uint32 start, uint32 end) {
	Common::SeekableReadStream *stream = _fileStream.get();
	uint32 pos = start + 4; // after the 'movi' tag
	while (pos + 8 <= end) {
		stream->seek(pos);
		uint32 tag = stream->readUint32BE();
		uint32 size = stream->readUint32LE();
		if (tag == kTagLIST) {
			pos += 12; // into a 'rec ' group
			continue;
		}
		int no = streamNumberOf(tag);
		ChunkEntry e;
		e.offset = pos + 8;
		e.size = size;
		e.kind = (uint16)(tag & 0xFFFF);
		e.key = false;
		if (no >= 0 && no == _videoStreamNo && (e.kind == kKindUncompressed || e.kind == kKindCompressed || e.kind == kKindPalette))
			_videoChunks.push_back(e);
		else if (no >= 0 && no == _audioStreamNo && e.kind == kKindWave)
			_audioChunks.push_back(e);
		uint64 next = (uint64)pos + 8 + size + (size & 1);
		if (next > end) {
			if (no >= 0)
				Common::fileWarning(*stream, "AVIDecoder: the data list is cut short");
			break;
		}
		pos = (uint32)next;
	}
}

} // End of namespace Video
