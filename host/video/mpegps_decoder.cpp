#include "video/mpegps_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}
// The library's end-of-data code is built with its four-character-code macro, which uses the
// opposite byte order to the host's: take the code, then let the host's macro apply.
static const int kCodecEof = AVERROR_EOF;
#undef MKTAG
#undef MKBETAG

#include "common/array.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"

namespace Video {

namespace {

typedef Common::Array<byte> Bytes;

// Picture rates of the sequence header's rate code, as fractions.
bool pictureRate(uint code, uint32 &num, uint32 &den) {
	static const uint32 rates[9][2] = {
		{0, 0}, {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1},
	};
	if (code == 0 || code > 8)
		return false;
	num = rates[code][0];
	den = rates[code][1];
	return true;
}

inline byte clampByte(int v) {
	return (byte)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // End of anonymous namespace

// --- Demultiplexing ---

// Splits the program stream into units (pack headers, system headers, PES packets) and keeps
// the payloads of the video stream in order. Reads only as much as the next unit needs, so a
// unit cut short by the end of the data at hand is completed on a later call.
class MPEGPSDecoder::Demuxer {
public:
	explicit Demuxer(Common::SeekableReadStream *stream) : _stream(stream) {}

	enum Result {
		kVideo,    // a payload of the video stream was queued
		kOther,    // another unit was read and dropped
		kNeedData  // the data at hand ends inside the next unit
	};

	Result readUnit();

	// Reads until count video payloads wait, or the data at hand runs out.
	void fill(uint count) {
		while (_queue.size() < count)
			if (readUnit() == kNeedData)
				break;
	}

	bool popPayload(Bytes &out) {
		if (_queue.empty())
			return false;
		out = _queue.remove_at(0);
		return true;
	}
	const Bytes *peekPayload(uint i) const { return i < _queue.size() ? &_queue[i] : nullptr; }
	uint queued() const { return _queue.size(); }

	// The last read came back short and nothing has been added to the stream since.
	bool atDataEnd() const { return _short && _stream->pos() >= _stream->size(); }
	// The file read, which names the warnings about it.
	const Common::SeekableReadStream &stream() const { return *_stream; }
	// The data starts with the start code of a pack, a system header or a packet.
	bool startsWithSystemCode() {
		return need(4) && _buf[0] == 0 && _buf[1] == 0 && _buf[2] == 1 && _buf[3] >= 0xB9;
	}

private:
	// Makes the buffer hold at least n bytes; false when the data at hand ends first.
	bool need(uint32 n);
	void consume(uint32 n) { _buf.erase(_buf.begin(), _buf.begin() + n); }
	void queueVideo(uint32 total);

	Common::SeekableReadStream *_stream; // the decoder's
	Bytes _buf;
	bool _short = false;
	int _videoId = -1;
	Common::Array<Bytes> _queue;
};

bool MPEGPSDecoder::Demuxer::need(uint32 n) {
	while (_buf.size() < n) {
		uint32 have = _buf.size();
		uint32 want = n - have;
		_buf.resize(n);
		uint32 got = _stream->read(_buf.data() + have, want);
		_buf.resize(have + got);
		if (got < want) {
			_short = true;
			return false;
		}
	}
	_short = false;
	return true;
}

MPEGPSDecoder::Demuxer::Result MPEGPSDecoder::Demuxer::readUnit() {
	// Find the next start code prefix 00 00 01.
	for (;;) {
		if (!need(4))
			return kNeedData;
		if (_buf[0] == 0 && _buf[1] == 0 && _buf[2] == 1)
			break;
		uint32 skip = 1;
		while (skip + 3 <= _buf.size() && !(_buf[skip] == 0 && _buf[skip + 1] == 0 && _buf[skip + 2] == 1))
			skip++;
		consume(skip);
	}
	byte code = _buf[3];
	if (code == 0xBA) {
		// Pack header: 12 bytes in MPEG-1; 14 plus stuffing in MPEG-2 (marker bits 01).
		if (!need(5))
			return kNeedData;
		uint32 total = 12;
		if ((_buf[4] & 0xC0) == 0x40) {
			if (!need(14))
				return kNeedData;
			total = 14 + (_buf[13] & 7);
		}
		if (!need(total))
			return kNeedData;
		consume(total);
		return kOther;
	}
	if (code == 0xB9) { // program end
		consume(4);
		return kOther;
	}
	if (code < 0xBB) {
		// A start code of the elementary streams outside any packet: not ours, resynchronise.
		consume(3);
		return kOther;
	}
	if (!need(6))
		return kNeedData;
	uint32 total = 6 + READ_BE_UINT16(_buf.data() + 4);
	if (!need(total))
		return kNeedData;
	bool video = (code >= 0xE0 && code <= 0xEF) && (_videoId < 0 || code == _videoId);
	uint before = _queue.size();
	if (video)
		queueVideo(total);
	consume(total);
	if (_queue.size() > before) {
		_videoId = code;
		return kVideo;
	}
	return kOther;
}

void MPEGPSDecoder::Demuxer::queueVideo(uint32 total) {
	uint32 p = 6;
	if (total > 6 && (_buf[6] & 0xC0) == 0x80) {
		// MPEG-2 PES header: two flag bytes and the length of the optional fields.
		if (total < 9)
			return;
		p = 9 + _buf[8];
	} else {
		// MPEG-1: stuffing, the buffer size field, then the time stamps.
		while (p < total && _buf[p] == 0xFF)
			p++;
		if (p < total && (_buf[p] & 0xC0) == 0x40)
			p += 2;
		if (p >= total)
			return;
		byte c = _buf[p];
		if ((c & 0xF0) == 0x20)
			p += 5;
		else if ((c & 0xF0) == 0x30)
			p += 10;
		else if (c == 0x0F)
			p += 1;
		else
			return; // not a header we understand: drop the packet
	}
	if (p >= total)
		return;
	_queue.push_back(Bytes(_buf.begin() + p, _buf.begin() + total));
}

// --- Pictures ---

class MPEGPSDecoder::MPEGVideoTrack : public FixedRateVideoTrack {
public:
	MPEGVideoTrack(Demuxer *demuxer, uint16 width, uint16 height, uint32 rateNum, uint32 rateDen)
		: _demuxer(demuxer), _width(width), _height(height), _rateNum(rateNum), _rateDen(rateDen),
		  _format(4, 8, 8, 8, 0, 16, 8, 0, 0) {}
	~MPEGVideoTrack() override {
		closeCodec();
		_surface.free();
	}

	bool openCodec();

	bool endOfTrack() const override { return _ended && _demuxer->atDataEnd() && _demuxer->queued() == 0; }
	uint16 getWidth() const override { return _width; }
	uint16 getHeight() const override { return _height; }
	Graphics::PixelFormat getPixelFormat() const override { return _format; }
	bool setOutputPixelFormat(const Graphics::PixelFormat &format) override {
		if (format.bytesPerPixel < 2 || format.bytesPerPixel > 4)
			return false;
		_format = format;
		return true;
	}
	int getCurFrame() const override { return _curFrame; }
	void getFrameRate(uint32 &rateNum, uint32 &rateDen) const override {
		rateNum = _rateNum;
		rateDen = _rateDen;
	}
	const Graphics::Surface *decodeNextFrame() override;

private:
	void closeCodec() {
		if (_parser)
			av_parser_close(_parser);
		_parser = nullptr;
		avcodec_free_context(&_ctx);
		av_frame_free(&_frame);
		av_packet_free(&_packet);
	}
	// Splits data into whole pictures for the codec (null flushes the parser's last one).
	void parse(const byte *data, uint32 size);
	void convertFrame();

	Demuxer *_demuxer;
	uint16 _width, _height;
	uint32 _rateNum, _rateDen;
	Graphics::PixelFormat _format;
	Graphics::Surface _surface;
	int _curFrame = -1;

	AVCodecContext *_ctx = nullptr;
	AVCodecParserContext *_parser = nullptr;
	AVFrame *_frame = nullptr;
	AVPacket *_packet = nullptr;
	Common::Array<Bytes> _pictures; // parsed, not yet accepted by the codec
	bool _parserFlushed = false;    // the data ended and the parser gave up its last picture
	bool _draining = false;         // the flush packet was sent
	bool _ended = false;            // the codec has given up its last picture
};

bool MPEGPSDecoder::MPEGVideoTrack::openCodec() {
	// The MPEG-2 decoder also reads MPEG-1 streams (it tells them apart by the sequence
	// extension).
	const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
	if (!codec)
		return false;
	_ctx = avcodec_alloc_context3(codec);
	_parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
	_frame = av_frame_alloc();
	_packet = av_packet_alloc();
	if (!_ctx || !_parser || !_frame || !_packet) {
		closeCodec();
		return false;
	}
	_ctx->thread_count = 1;
	if (avcodec_open2(_ctx, codec, nullptr) < 0) {
		closeCodec();
		return false;
	}
	return true;
}

void MPEGPSDecoder::MPEGVideoTrack::parse(const byte *data, uint32 size) {
	bool flush = (data == nullptr);
	do {
		uint8_t *out = nullptr;
		int outSize = 0;
		int used = av_parser_parse2(_parser, _ctx, &out, &outSize, data, (int)size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
		if (used < 0)
			break;
		if (outSize > 0)
			_pictures.push_back(Bytes(out, out + outSize));
		if (!flush) {
			data += used;
			size -= (uint32)used;
		} else if (outSize == 0) {
			break;
		}
		if (!flush && used == 0 && outSize == 0)
			break;
	} while (flush || size > 0);
}

const Graphics::Surface *MPEGPSDecoder::MPEGVideoTrack::decodeNextFrame() {
	if (!_ctx)
		return nullptr;
	if ((_draining || _parserFlushed) && !_demuxer->atDataEnd()) {
		// The stream grew after its data had ended: start the codec afresh on the new data.
		avcodec_flush_buffers(_ctx);
		av_parser_close(_parser);
		_parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
		_draining = false;
		_parserFlushed = false;
		_ended = false;
		if (!_parser) {
			closeCodec();
			return nullptr;
		}
	}
	for (;;) {
		int r = avcodec_receive_frame(_ctx, _frame);
		if (r == 0) {
			convertFrame();
			av_frame_unref(_frame);
			_curFrame++;
			return &_surface;
		}
		if (r == kCodecEof) {
			_ended = true;
			return nullptr;
		}
		if (r != AVERROR(EAGAIN))
			return nullptr;
		// The codec wants input.
		if (!_pictures.empty()) {
			const Bytes &pic = _pictures[0];
			if (av_new_packet(_packet, (int)pic.size()) < 0)
				return nullptr;
			memcpy(_packet->data, pic.data(), pic.size());
			int s = avcodec_send_packet(_ctx, _packet);
			av_packet_unref(_packet);
			if (s == AVERROR(EAGAIN))
				continue; // take its pictures first (cannot happen after EAGAIN above)
			_pictures.remove_at(0); // sent, or refused as broken: either way it is done
			continue;
		}
		if (_draining)
			return nullptr;
		if (_parserFlushed) {
			// Every picture is with the codec: have it give up the ones it holds back.
			avcodec_send_packet(_ctx, nullptr);
			_draining = true;
			continue;
		}
		Bytes payload;
		if (!_demuxer->popPayload(payload)) {
			_demuxer->fill(1);
			if (!_demuxer->popPayload(payload)) {
				if (!_demuxer->atDataEnd())
					return nullptr; // more data may come: wait for it
				// The data has ended: the parser's last picture is complete.
				parse(nullptr, 0);
				_parserFlushed = true;
				continue;
			}
		}
		// The parser reads a little past the end of its input: give it zeroed padding.
		uint32 size = payload.size();
		payload.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
		parse(payload.data(), size);
	}
}

void MPEGPSDecoder::MPEGVideoTrack::convertFrame() {
	if (_surface.w != _width || _surface.h != _height || _surface.format != _format) {
		_surface.free();
		_surface.create(_width, _height, _format);
		memset(_surface.pixels, 0, (size_t)_surface.pitch * _surface.h);
	}
	const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get((AVPixelFormat)_frame->format);
	if (!desc || desc->nb_components < 3 || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || desc->comp[0].depth != 8) {
		Common::fileWarning(_demuxer->stream(), "MPEGPSDecoder: pictures in an unsupported layout");
		return;
	}
	int cw = desc->log2_chroma_w, ch = desc->log2_chroma_h;
	int w = MIN<int>(_width, _frame->width), h = MIN<int>(_height, _frame->height);
	byte bpp = _format.bytesPerPixel;
	for (int y = 0; y < h; y++) {
		const byte *ly = _frame->data[0] + (ptrdiff_t)y * _frame->linesize[0];
		const byte *lu = _frame->data[1] + (ptrdiff_t)(y >> ch) * _frame->linesize[1];
		const byte *lv = _frame->data[2] + (ptrdiff_t)(y >> ch) * _frame->linesize[2];
		byte *out = (byte *)_surface.getBasePtr(0, y);
		for (int x = 0; x < w; x++) {
			// ITU-R BT.601 studio range to full-range RGB, in 8.8 fixed point.
			int c = 298 * (ly[x] - 16);
			int d = lu[x >> cw] - 128;
			int e = lv[x >> cw] - 128;
			byte r = clampByte((c + 409 * e + 128) >> 8);
			byte g = clampByte((c - 100 * d - 208 * e + 128) >> 8);
			byte b = clampByte((c + 516 * d + 128) >> 8);
			Graphics::writePixelValue(out + x * bpp, bpp, _format.RGBToColor(r, g, b));
		}
	}
}

// --- Decoder ---

MPEGPSDecoder::MPEGPSDecoder(double decibel)
	: _decibel(decibel), _prebufferedPackets(1), _videoTrack(nullptr) {
}

MPEGPSDecoder::~MPEGPSDecoder() {
	close();
}

bool MPEGPSDecoder::isVideoAvailable() {
	return avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO) != nullptr;
}

void MPEGPSDecoder::setPrebufferedPackets(uint count) {
	_prebufferedPackets = count ? count : 1;
}

void MPEGPSDecoder::close() {
	VideoDecoder::close(); // deletes the track (which uses the demuxer) and the stream
	_videoTrack = nullptr;
	_demuxer.reset();
}

bool MPEGPSDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	_fileStream.reset(stream);
	if (!isVideoAvailable()) {
		Common::fileWarning(*stream, "MPEGPSDecoder: no MPEG video decoder is available");
		close();
		return false;
	}
	Demuxer *demuxer = new Demuxer(stream);
	_demuxer.reset(demuxer);
	if (!demuxer->startsWithSystemCode()) {
		close();
		return false;
	}
	// Read up to the first sequence header (which may straddle packets).
	uint32 rateNum = 0, rateDen = 0;
	uint16 width = 0, height = 0;
	bool found = false;
	Bytes head;
	uint32 searched = 0;
	for (uint i = 0; !found && head.size() < (1u << 20); i++) {
		while (demuxer->queued() <= i)
			if (demuxer->readUnit() == Demuxer::kNeedData)
				break;
		const Bytes *p = demuxer->peekPayload(i);
		if (!p)
			break;
		head.insert(head.end(), p->begin(), p->end());
		for (; searched + 8 <= head.size(); searched++) {
			const byte *b = head.data() + searched;
			if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xB3) {
				width = (uint16)((b[4] << 4) | (b[5] >> 4));
				height = (uint16)(((b[5] & 0x0F) << 8) | b[6]);
				found = pictureRate(b[7] & 0x0F, rateNum, rateDen) && width && height;
				if (found)
					break;
			}
		}
	}
	if (!found) {
		close();
		return false;
	}
	Common::ScopedPtr<MPEGVideoTrack> track(new MPEGVideoTrack(demuxer, width, height, rateNum, rateDen));
	if (!track->openCodec()) {
		track.reset();
		close();
		return false;
	}
	_videoTrack = track.get();
	addTrack(track.release());
	return true;
}

void MPEGPSDecoder::readNextPacket() {
	if (_demuxer)
		_demuxer->fill(_prebufferedPackets);
}

} // End of namespace Video
