extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
// The library's four-character-code macros use the opposite byte order: the host's apply.
#undef MKTAG
#undef MKBETAG

#include "video/4xm_decoder.h"

#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"

#include <new>

namespace Video {

namespace {

// Four-character codes as they read from the file with readUint32BE.
const uint32 kTagRIFF = MKTAG('R', 'I', 'F', 'F');
const uint32 kTag4XMV = MKTAG('4', 'X', 'M', 'V');
const uint32 kTagLIST = MKTAG('L', 'I', 'S', 'T');
const uint32 kTagHEAD = MKTAG('H', 'E', 'A', 'D');
const uint32 kTagMOVI = MKTAG('M', 'O', 'V', 'I');
const uint32 kTagFRAM = MKTAG('F', 'R', 'A', 'M');
const uint32 kTagSTD = MKTAG('s', 't', 'd', '_');
const uint32 kTagVTRK = MKTAG('v', 't', 'r', 'k');
const uint32 kTagSTRK = MKTAG('s', 't', 'r', 'k');
const uint32 kTagSND = MKTAG('s', 'n', 'd', '_');

// indexMovie keeps chunks by this test and readNextPacket picks the ones to decode by it again, so
// a tag added here reaches the codec without another change.
bool isPictureTag(uint32 tag) {
	return tag == MKTAG('i', 'f', 'r', 'm') || tag == MKTAG('p', 'f', 'r', 'm') || tag == MKTAG('c', 'f', 'r', 'm') ||
	       tag == MKTAG('i', 'f', 'r', '2') || tag == MKTAG('p', 'f', 'r', '2') || tag == MKTAG('c', 'f', 'r', '2');
}

// Nesting deeper than this is not a 4X movie.
const int kMaxDepth = 8;

} // End of anonymous namespace

// --- Pictures ---

class FourXMDecoder::FourXMVideoTrack : public FixedRateVideoTrack {
public:
	// Nothing is allocated here: open() has to succeed before the track is given to the decoder.
	// frameCount is the number of indexed frames, not a figure from the header.
	FourXMVideoTrack(uint32 width, uint32 height, uint32 frameCount, float fps)
		: _width(width), _height(height), _frameCount(frameCount) {
		// The rate to a thousandth of a frame per second.
		_rateNum = (uint32)(fps * 1000.0f + 0.5f);
		// 12.5 frames per second becomes 12500 / 1000. parseHeader lets no rate of 0.001 or less
		// through, so the numerator is at least 1.
		_rateDen = 1000;
	}
	// Works after an open() that stopped halfway too: the library's free functions accept pointers
	// that are still null, and freeing the context also frees its extradata.
	~FourXMVideoTrack() override {
		avcodec_free_context(&_ctx);
		av_frame_free(&_frame);
		av_packet_free(&_packet);
		_surface.free();
	}

	bool open(uint32 version) {
		const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_4XM);
		if (!codec)
			return false;
		_ctx = avcodec_alloc_context3(codec);
		_frame = av_frame_alloc();
		_packet = av_packet_alloc();
		if (!_ctx || !_frame || !_packet)
			return false;
		// The picture size comes from the container's header, so it must be in the context before
		// avcodec_open2.
		_ctx->width = (int)_width;
		_ctx->height = (int)_height;
		// Frame threading would hold pictures back, while decodeChunk expects a chunk's picture
		// right after sending it and never drains the codec.
		_ctx->thread_count = 1;
		// The codec takes the track's version word as its extra data (4 bytes, LE).
		_ctx->extradata = (uint8_t *)av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE);
		if (!_ctx->extradata)
			return false;
		WRITE_LE_UINT32(_ctx->extradata, version);
		// Only the version word counts as data. The zeroed padding behind it is there because
		// libavcodec may read past the end of extradata.
		_ctx->extradata_size = 4;
		if (avcodec_open2(_ctx, codec, nullptr) < 0)
			return false;
		// The codec settles its pixel format while it opens. copyFrame copies pixels unconverted,
		// so the surface needs the very same bit layout: in RGB565 red sits at bit 11 and blue at
		// bit 0, in BGR565 the other way round. Any other format is refused, since the copy
		// assumes 2 bytes a pixel.
		switch (_ctx->pix_fmt) {
		case AV_PIX_FMT_RGB565:
			_format = Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0);
			break;
		case AV_PIX_FMT_BGR565:
			_format = Graphics::PixelFormat(2, 5, 6, 5, 0, 0, 5, 11, 0);
			break;
		case AV_PIX_FMT_RGB555:
			_format = Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0);
			break;
		case AV_PIX_FMT_BGR555:
			_format = Graphics::PixelFormat(2, 5, 5, 5, 0, 0, 5, 10, 0);
			break;
		default:
			return false;
		}
		_surface.create((int16)_width, (int16)_height, _format);
		clearSurface();
		return true;
	}

	// _curFrame is the index of the last frame shown, -1 before the first. With 3 frames the track
	// ends once it reaches 2.
	bool endOfTrack() const override { return _curFrame >= (int)_frameCount - 1; }
	bool isRewindable() const override { return true; }
	// Flushing makes the codec drop its reference pictures, so the first frame does not build on
	// the last ones. The position in the chunk index belongs to FourXMDecoder::rewind, which
	// resets it.
	bool rewind() override {
		if (_ctx)
			avcodec_flush_buffers(_ctx);
		clearSurface();
		_curFrame = -1;
		_frameReady = false;
		return true;
	}
	uint16 getWidth() const override { return (uint16)_width; }
	uint16 getHeight() const override { return (uint16)_height; }
	Graphics::PixelFormat getPixelFormat() const override { return _format; }
	int getCurFrame() const override { return _curFrame; }
	int getFrameCount() const override { return (int)_frameCount; }
	void getFrameRate(uint32 &rateNum, uint32 &rateDen) const override {
		rateNum = _rateNum;
		rateDen = _rateDen;
	}
	// No decoding happens here: readNextPacket has already drawn into _surface and set the flag
	// through frameDone. The surface stays the track's own, and the next decodeChunk may overwrite
	// it. A second call without a new packet gives null and does not advance the frame count.
	const Graphics::Surface *decodeNextFrame() override {
		if (!_frameReady)
			return nullptr;
		_frameReady = false;
		_curFrame++;
		return &_surface;
	}

	// Decodes one picture chunk (its 8-byte header included, as the codec wants it).
	void decodeChunk(const byte *data, uint32 size) {
		// The packet gets its own buffer with the padding the library asks for, which the caller's
		// data lacks.
		if (av_new_packet(_packet, (int)size) < 0)
			return;
		memcpy(_packet->data, data, size);
		if (avcodec_send_packet(_ctx, _packet) == 0) {
			// A chunk may complete no picture at all, for instance when it carries only part of
			// one. The loop then ends at once and the surface keeps the previous picture.
			while (avcodec_receive_frame(_ctx, _frame) == 0) {
				copyFrame();
				av_frame_unref(_frame);
			}
		}
		av_packet_unref(_packet);
	}
	// The frame's chunks have been handed over: it can be shown.
	void frameDone() { _frameReady = true; }

private:
	void clearSurface() {
		if (_surface.pixels)
			memset(_surface.pixels, 0, (size_t)_surface.pitch * _surface.h);
	}
	void copyFrame() {
		// The smaller of both sizes bounds the copy, so a frame of another size than the header's
		// cannot run over the surface. Rows are copied one at a time because the two pitches may
		// differ.
		int w = MIN<int>(_surface.w, _frame->width), h = MIN<int>(_surface.h, _frame->height);
		if (_frame->format != _ctx->pix_fmt || w <= 0)
			return;
		for (int y = 0; y < h; y++)
			memcpy(_surface.getBasePtr(0, y), _frame->data[0] + (ptrdiff_t)y * _frame->linesize[0], (size_t)w * 2);
	}

	uint32 _width, _height, _frameCount;
	uint32 _rateNum, _rateDen;
	Graphics::PixelFormat _format;
	Graphics::Surface _surface;
	int _curFrame = -1;
	bool _frameReady = false;
	AVCodecContext *_ctx = nullptr;
	AVFrame *_frame = nullptr;
	AVPacket *_packet = nullptr;
};

// --- Sound ---

class FourXMDecoder::FourXMAudioTrack : public QueuedAudioTrack {
public:
	FourXMAudioTrack(Audio::Mixer::SoundType type, uint32 rate, uint32 channels, uint32 bits, bool adpcm)
		: QueuedAudioTrack(type, rate, channels == 2), _rate(rate), _channels(channels), _bits(bits), _adpcm(adpcm) {}
	~FourXMAudioTrack() override {
		avcodec_free_context(&_ctx);
		av_frame_free(&_frame);
		av_packet_free(&_packet);
	}

	// PCM needs only the queue and a known sample size. For ADPCM the header's bit count is not
	// looked at, as queueFrame takes 16-bit output from the codec.
	bool open() {
		if (!queue())
			return false;
		if (!_adpcm)
			return _bits == 8 || _bits == 16;
		const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_4XM);
		if (!codec)
			return false;
		_ctx = avcodec_alloc_context3(codec);
		_frame = av_frame_alloc();
		_packet = av_packet_alloc();
		if (!_ctx || !_frame || !_packet)
			return false;
		_ctx->sample_rate = (int)_rate;
		// The decoder needs the channel layout before it opens; the count is 1 or 2, checked by
		// loadStream.
		av_channel_layout_default(&_ctx->ch_layout, (int)_channels);
		return avcodec_open2(_ctx, codec, nullptr) >= 0;
	}

	bool rewind() override {
		if (_ctx)
			avcodec_flush_buffers(_ctx);
		return QueuedAudioTrack::rewind();
	}

	// The sound data of one chunk.
	void queueChunk(const byte *data, uint32 size) {
		if (!queue() || size == 0)
			return;
		if (!_adpcm) {
			// The queue plays the data later and disposes of it itself, whereas the caller reuses
			// its buffer for the next chunk, hence a copy of its own.
			byte *copy = (byte *)malloc(size);
			if (!copy)
				throw std::bad_alloc();
			memcpy(copy, data, size);
			byte flags = (_bits == 16) ? (Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN) : Audio::FLAG_UNSIGNED;
			if (_channels == 2)
				flags |= Audio::FLAG_STEREO;
			queue()->queueBuffer(copy, size, DisposeAfterUse::YES, flags);
			return;
		}
		if (av_new_packet(_packet, (int)size) < 0)
			return;
		memcpy(_packet->data, data, size);
		if (avcodec_send_packet(_ctx, _packet) == 0) {
			while (avcodec_receive_frame(_ctx, _frame) == 0) {
				queueFrame();
				av_frame_unref(_frame);
			}
		}
		av_packet_unref(_packet);
	}

private:
	// Interleaves a decoded frame into 16-bit little-endian samples for the queue.
	void queueFrame() {
		int n = _frame->nb_samples;
		// If the codec gives fewer channels than the header promised, only those are filled; the
		// others stay silent through the memset below.
		int ch = MIN<int>((int)_channels, _frame->ch_layout.nb_channels);
		if (n <= 0 || ch <= 0)
			return;
		bool planar = av_sample_fmt_is_planar((AVSampleFormat)_frame->format) != 0;
		if (_frame->format != AV_SAMPLE_FMT_S16 && _frame->format != AV_SAMPLE_FMT_S16P)
			return;
		uint32 bytes = (uint32)n * _channels * 2;
		byte *out = (byte *)malloc(bytes);
		if (!out)
			throw std::bad_alloc();
		memset(out, 0, bytes);
		for (int i = 0; i < n; i++) {
			for (int c = 0; c < ch; c++) {
				// Planar frames keep each channel in a plane of its own, packed ones alternate the
				// channels in plane 0. In stereo, sample 3 of channel 1 goes to byte (3 * 2 + 1) *
				// 2 = 14 of the output.
				const int16 *src = planar ? (const int16 *)_frame->extended_data[c] + i
				                          : (const int16 *)_frame->extended_data[0] + i * ch + c;
				WRITE_LE_UINT16(out + (i * _channels + c) * 2, (uint16)*src);
			}
		}
		byte flags = Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN;
		if (_channels == 2)
			flags |= Audio::FLAG_STEREO;
		queue()->queueBuffer(out, bytes, DisposeAfterUse::YES, flags);
	}

	uint32 _rate, _channels, _bits;
	bool _adpcm;
	AVCodecContext *_ctx = nullptr;
	AVFrame *_frame = nullptr;
	AVPacket *_packet = nullptr;
};

// --- Decoder ---

FourXMDecoder::FourXMDecoder(Audio::Mixer::SoundType soundType)
	: _soundType(soundType), _fps(15.0f), _audioTrackNumber(-1), _audioFormat(0), _audioChannels(0), _audioRate(0),
	  _audioBits(0), _nextVideoFrame(0), _nextAudioFrame(0), _videoTrack(nullptr), _audioTrack(nullptr) {
}

FourXMDecoder::~FourXMDecoder() {
	close();
}

// Tells only that the library has the decoder; a particular movie can still fail in open().
bool FourXMDecoder::isVideoAvailable() {
	return avcodec_find_decoder(AV_CODEC_ID_4XM) != nullptr;
}

// The track pointers only borrow what addTrack handed to the base, so they are cleared with it.
// The track number must return to -1 because parseHeader takes a sound track only while it is
// negative, and the rate to 15 because a header may lack the chunk that sets it.
void FourXMDecoder::close() {
	VideoDecoder::close();
	_videoTrack = nullptr;
	_audioTrack = nullptr;
	_frames.clear();
	_nextVideoFrame = _nextAudioFrame = 0;
	_audioTrackNumber = -1;
	_fps = 15.0f;
}

// Walks the nested lists depth first with a stack of its own instead of recursion. A chunk that
// overruns its list or nesting that is too deep fails the whole header. With several video tracks
// the last one wins, with several sound tracks the first.
bool FourXMDecoder::parseHeader(uint32 start, uint32 end, uint32 &videoVersion, uint32 &width, uint32 &height) {
	// Walk the header list and the lists inside it.
	struct Range {
		uint32 pos, end;
	};
	Common::Array<Range> stack;
	stack.push_back(Range{start, end});
	bool video = false;
	while (!stack.empty()) {
		Range &r = stack.back();
		if (r.pos + 8 > r.end) {
			stack.pop_back();
			continue;
		}
		if (!_fileStream->seek(r.pos))
			return false;
		uint32 tag = _fileStream->readUint32BE();
		uint32 size = _fileStream->readUint32LE();
		// Comparing with the space left, rather than adding size to the position, keeps a huge
		// size from wrapping around.
		if (_fileStream->eos() || size > r.end - r.pos - 8)
			return false;
		uint32 data = r.pos + 8;
		// Step past the chunk before a nested list is pushed: push_back may move the array and
		// leave r dangling, and the walk must resume behind the list. No padding byte is skipped,
		// so a chunk at 100 with 5 bytes of data is followed by one at 113.
		r.pos = data + size;
		if (tag == kTagLIST) {
			if (size < 4 || stack.size() >= (uint)kMaxDepth)
				return false;
			// The list's first 4 bytes are its type, which is not examined.
			stack.push_back(Range{data + 4, data + size});
			continue;
		}
		byte buf[44];
		// Only the start of a chunk is read. The furthest field used ends at byte 40, so the
		// buffer covers them all.
		uint32 n = MIN<uint32>(size, sizeof(buf));
		memset(buf, 0, sizeof(buf));
		if (_fileStream->read(buf, n) != n)
			return false;
		if (tag == kTagSTD && size >= 8) {
			uint32 bits = READ_LE_UINT32(buf + 4);
			float fps;
			memcpy(&fps, &bits, 4);
			// A rate that is no rate (out of range, or not a number) plays at the default 15.
			_fps = (fps > 0.001f && fps < 1000.0f) ? fps : 15.0f;
		} else if (tag == kTagVTRK && size >= 36) {
			videoVersion = READ_LE_UINT32(buf + 8);
			width = READ_LE_UINT32(buf + 28);
			height = READ_LE_UINT32(buf + 32);
			video = true;
		} else if (tag == kTagSTRK && size >= 40 && _audioTrackNumber < 0) {
			// updateAudioBuffers compares this number with the one at the head of each sound
			// chunk.
			_audioTrackNumber = (int32)READ_LE_UINT32(buf);
			_audioFormat = READ_LE_UINT32(buf + 4);
			_audioChannels = READ_LE_UINT32(buf + 28);
			_audioRate = READ_LE_UINT32(buf + 32);
			_audioBits = READ_LE_UINT32(buf + 36);
		}
	}
	return video;
}

// Notes where each frame's chunks lie without loading them. Frames are appended, so several movie
// lists play one after the other.
void FourXMDecoder::indexMovie(uint32 start, uint32 end) {
	uint32 pos = start;
	while (pos + 8 <= end) {
		if (!_fileStream->seek(pos))
			return;
		uint32 tag = _fileStream->readUint32BE();
		uint32 size = _fileStream->readUint32LE();
		if (_fileStream->eos())
			return;
		uint32 data = pos + 8;
		if (size > end - data)
			size = end - data; // a cut file: keep what is there
		pos = data + size;
		// The order of the tests matters: the list type is read from the stream only when the
		// chunk is a list with room for one.
		if (tag != kTagLIST || size < 4 || _fileStream->readUint32BE() != kTagFRAM)
			continue;
		ChunkList frame;
		uint32 p = data + 4, fend = data + size;
		while (p + 8 <= fend) {
			if (!_fileStream->seek(p))
				break;
			uint32 ctag = _fileStream->readUint32BE();
			uint32 csize = _fileStream->readUint32LE();
			// A chunk that overruns its frame ends that frame; the chunks before it are kept.
			if (_fileStream->eos() || csize > fend - p - 8)
				break;
			if (isPictureTag(ctag) || ctag == kTagSND)
				frame.push_back(Chunk{ctag, p, csize});
			p += 8 + csize;
		}
		// Added even when it holds no chunks, so that later frames keep their time; such a frame
		// shows the previous picture again.
		_frames.push_back(frame);
	}
}

bool FourXMDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	// From here on the decoder owns the stream, also when loading fails.
	_fileStream.reset(stream);
	if (stream->readUint32BE() != kTagRIFF) {
		close();
		return false;
	}
	uint32 riffSize = stream->readUint32LE();
	if (stream->readUint32BE() != kTag4XMV || stream->eos()) {
		close();
		return false;
	}
	int64 fileSize = stream->size();
	// The smaller of the real size and the one the header claims. The sum is made in 64 bits
	// because riffSize + 8 could overflow 32.
	uint32 end = (uint32)MIN<int64>(fileSize, (int64)riffSize + 8);

	uint32 version = 0, width = 0, height = 0;
	bool header = false;
	uint32 pos = 12;
	while (pos + 12 <= end) {
		if (!stream->seek(pos))
			break;
		uint32 tag = stream->readUint32BE();
		uint32 size = stream->readUint32LE();
		uint32 type = stream->readUint32BE();
		if (stream->eos())
			break;
		uint32 data = pos + 8;
		uint32 listEnd = (size > end - data) ? end : data + size;
		if (tag == kTagLIST && type == kTagHEAD && !header) {
			if (!parseHeader(data + 4, listEnd, version, width, height)) {
				Common::fileWarning(*stream, "FourXMDecoder: a damaged header or one without a video track");
				close();
				return false;
			}
			header = true;
		} else if (tag == kTagLIST && type == kTagMOVI) {
			indexMovie(data + 4, listEnd);
		}
		pos = listEnd;
	}
	// The size limit also keeps the dimensions within the 16-bit types the surface and the track
	// getters use.
	if (!header || width == 0 || height == 0 || width > 4096 || height > 4096 || _frames.empty()) {
		close();
		return false;
	}

	// Built only after the whole file is walked, since it needs both the header's values and the
	// number of indexed frames.
	Common::ScopedPtr<FourXMVideoTrack> video(new FourXMVideoTrack(width, height, _frames.size(), _fps));
	if (!video->open(version)) {
		Common::fileWarning(*stream, "FourXMDecoder: the pictures cannot be decoded on this system");
		close();
		return false;
	}
	_videoTrack = video.get();
	addTrack(video.release());

	if (_audioTrackNumber >= 0 && _audioRate > 0 && _audioRate < 200000 && (_audioChannels == 1 || _audioChannels == 2)) {
		// Any format word other than 0 is taken as the ADPCM variant.
		Common::ScopedPtr<FourXMAudioTrack> audio(new FourXMAudioTrack(_soundType, _audioRate, _audioChannels, _audioBits, _audioFormat != 0));
		if (audio->open()) {
			_audioTrack = audio.get();
			addTrack(audio.release());
		} else {
			Common::fileWarning(*stream, "FourXMDecoder: the sound track cannot be decoded; the movie plays without it");
		}
	}
	return true;
}

bool FourXMDecoder::rewind() {
	if (!isRewindable())
		return false;
	// Back to the start before the base restarts the sound (which reads ahead from here).
	_nextVideoFrame = 0;
	_nextAudioFrame = 0;
	return VideoDecoder::rewind();
}

void FourXMDecoder::readNextPacket() {
	if (!_videoTrack || _nextVideoFrame >= _frames.size())
		return;
	Common::Array<byte> buf;
	for (const Chunk &c : _frames[_nextVideoFrame]) {
		if (!isPictureTag(c.tag))
			continue;
		buf.resize(c.size + 8);
		// The offset points at the chunk's header, which the codec wants along with the data,
		// hence 8 bytes more than the size.
		if (!_fileStream->seek(c.offset) || _fileStream->read(buf.data(), c.size + 8) != c.size + 8)
			continue;
		_videoTrack->decodeChunk(buf.data(), c.size + 8);
	}
	// Marked ready even if no chunk could be read or decoded; otherwise decodeNextFrame would give
	// null and the frame count would fall behind _nextVideoFrame.
	_videoTrack->frameDone();
	_nextVideoFrame++;
	// The sound must not fall behind the pictures.
	updateAudioBuffers();
}

void FourXMDecoder::updateAudioBuffers() {
	if (!_audioTrack)
		return;
	// About a second of frames ahead of the pictures.
	uint32 ahead = (uint32)MAX<float>(1.0f, _fps);
	Common::Array<byte> buf;
	// At 15 frames per second, after the first picture (_nextVideoFrame 1), frames 0 to 15 are
	// queued. Calling again without a new picture queues nothing more.
	while (_nextAudioFrame < _frames.size() && _nextAudioFrame < _nextVideoFrame + ahead) {
		for (const Chunk &c : _frames[_nextAudioFrame]) {
			if (c.tag != kTagSND || c.size < 8)
				continue;
			buf.resize(c.size);
			// Unlike for pictures, the chunk header is skipped here.
			if (!_fileStream->seek(c.offset + 8) || _fileStream->read(buf.data(), c.size) != c.size)
				continue;
			if ((int32)READ_LE_UINT32(buf.data()) != _audioTrackNumber)
				continue;
			// Track number and a size field, then the samples.
			_audioTrack->queueChunk(buf.data() + 8, c.size - 8);
		}
		_nextAudioFrame++;
		// Reached once per run through the movie, as the loop is not entered again until a rewind
		// sets the index back to 0.
		if (_nextAudioFrame == _frames.size())
			_audioTrack->finish();
	}
}

} // End of namespace Video
