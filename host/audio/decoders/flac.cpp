/*
 * Plays FLAC data through libFLAC, which pulls its input and pushes its output through callbacks
 * into one stream object. open() must succeed first: it reads the metadata, refuses what cannot be
 * played and, where no believable length is given, decodes everything once to count it. After that
 * readBuffer() empties _pcm and, when it runs dry, lets the decoder take another step, during
 * which writeCb refills it with interleaved 16-bit samples. seek() drops _pcm and has the decoder
 * refill it from the new place. The factory at the end hands out a stream only if it opened.
 */
#include "audio/decoders/flac.h"
#include "common/host-module.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <climits>
#include <string.h>

#include <FLAC/stream_decoder.h>

namespace Audio {
namespace {

class FLACStream : public SeekableAudioStream {
public:
	FLACStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose)
		: _stream(stream, dispose), _start(stream->pos()), _decoder(nullptr), _rate(0), _channels(0), _bits(0),
		  _totalFrames(0), _pos(0), _eos(false) {}
	~FLACStream() override {
		// Members are destroyed after this body, so _stream still exists while the decoder is shut
		// down.
		if (_decoder) {
			FLAC__stream_decoder_finish(_decoder);
			FLAC__stream_decoder_delete(_decoder);
		}
	}

	// False when the stream cannot be played; problem then holds why, unless the refusal was
	// told already.
	bool open(const char *&problem) {
		_decoder = FLAC__stream_decoder_new();
		// The callbacks get this as their data pointer, so the object must stay at one address for
		// as long as the decoder lives.
		if (!_decoder || FLAC__stream_decoder_init_stream(_decoder, readCb, seekCb, tellCb, lengthCb, eofCb, writeCb, metadataCb,
		                                                  errorCb, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
			problem = "the decoder cannot be set up";
			return false;
		}
		// metadataCb runs inside this call and fills in _rate, _channels, _bits and _totalFrames.
		// A rate still 0 afterwards means that no usable stream information came.
		if (!FLAC__stream_decoder_process_until_end_of_metadata(_decoder) || _rate == 0) {
			problem = "not a FLAC stream (no stream information)";
			return false;
		}
		if (_channels > 2) {
			Common::fileWarning(*_stream, "makeFLACStream: refusing a sound of %d channels; the mixer plays mono and stereo sound",
			                    _channels);
			return false;
		}
		if (_channels < 1 || _bits < 4 || _bits > 32) {
			problem = "a channel count or sample size no FLAC stream has";
			return false;
		}
		if (!checkStreamRate(_rate, "makeFLACStream", _stream->getStreamName()))
			return false;
		// A frame takes at least ten bytes and holds at most 65536 samples a channel: a length
		// the file cannot hold comes from a damaged header, and is counted like a missing one.
		if (_totalFrames > (uint64)(_stream->size() - _start) * 65536 / 10 + 65536)
			_totalFrames = 0;
		if (_totalFrames == 0) {
			// The encoder could not note the length (it wrote to a pipe): count the frames.
			_counting = true;
			// The result is not looked at: if decoding breaks off in damaged data, the frames
			// counted up to there still give a length. With _counting set, writeCb adds up block
			// sizes and stores no samples.
			FLAC__stream_decoder_process_until_end_of_stream(_decoder);
			_counting = false;
			// The seek back hands over the first block already (the one holding the sample
			// sought): it is the first sound to play, so nothing may be cleared after it.
			_pcm.clear();
			_pos = 0;
			if (_totalFrames == 0 || !FLAC__stream_decoder_seek_absolute(_decoder, 0)) {
				problem = _totalFrames == 0 ? "no sound in the stream" : "the stream cannot be read again from its start";
				return false;
			}
		}
		return true;
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		int done = 0;
		while (done < numSamples) {
			// _pos counts single samples, not frames, so a stereo pair may be split between two
			// calls without losing its second half.
			if (_pos >= _pcm.size()) {
				_pcm.clear();
				_pos = 0;
				// A step can succeed without delivering sound, so an empty _pcm alone is no sign
				// of the end. Only a failed step or the decoder's end state, with nothing
				// delivered, sets _eos; samples that did arrive are played first.
				if (_eos || !FLAC__stream_decoder_process_single(_decoder) ||
				    FLAC__stream_decoder_get_state(_decoder) == FLAC__STREAM_DECODER_END_OF_STREAM) {
					if (_pcm.empty()) {
						_eos = true;
						break;
					}
				}
				continue;
			}
			const size_t n = MIN<size_t>((size_t)(numSamples - done), _pcm.size() - _pos);
			memcpy(buffer + done, _pcm.data() + _pos, n * sizeof(int16));
			done += (int)n;
			_pos += n;
		}
		return done;
	}
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _eos && _pos >= _pcm.size(); }
	bool seek(const Timestamp &where) override {
		int frame = where.convertToFramerate(_rate).totalNumberOfFrames();
		if (frame < 0 || (_totalFrames && (uint64)frame > _totalFrames))
			return false;
		_pcm.clear();
		_pos = 0;
		_eos = false;
		// libFLAC refuses to seek to the place just after the last sample, so the exact end is
		// handled here: in a sound of 1000 frames, seeking to 1000 gives an ended stream and 1001
		// fails.
		if ((uint64)frame == _totalFrames) {
			_eos = true;
			return true;
		}
		if (!FLAC__stream_decoder_seek_absolute(_decoder, (FLAC__uint64)frame)) {
			// A failed seek leaves libFLAC in an error state in which it decodes nothing more; the
			// flush takes it out of that state.
			FLAC__stream_decoder_flush(_decoder);
			return false;
		}
		return true;
	}
	Timestamp getLength() const override { return Timestamp(0, (int)MIN<uint64>(_totalFrames, INT_MAX), _rate); }

private:
	static FLAC__StreamDecoderReadStatus readCb(const FLAC__StreamDecoder *, FLAC__byte buffer[], size_t *bytes, void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		if (*bytes == 0)
			return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
		uint32 n = s->_stream->read(buffer, (uint32)*bytes);
		*bytes = n;
		// No bytes read counts as the end, whether the data ran out or the source failed.
		return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
	}
	// libFLAC counts from the start of the FLAC data, which need not be the start of the host
	// stream: with _start at 100, offset 20 is host position 120. tellCb and lengthCb take _start
	// off again.
	static FLAC__StreamDecoderSeekStatus seekCb(const FLAC__StreamDecoder *, FLAC__uint64 offset, void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		return s->_stream->seek(s->_start + (int64)offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
		                                                  : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
	}
	static FLAC__StreamDecoderTellStatus tellCb(const FLAC__StreamDecoder *, FLAC__uint64 *offset, void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		*offset = (FLAC__uint64)(s->_stream->pos() - s->_start);
		return FLAC__STREAM_DECODER_TELL_STATUS_OK;
	}
	static FLAC__StreamDecoderLengthStatus lengthCb(const FLAC__StreamDecoder *, FLAC__uint64 *length, void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		*length = (FLAC__uint64)(s->_stream->size() - s->_start);
		return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
	}
	static FLAC__bool eofCb(const FLAC__StreamDecoder *, void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		return s->_stream->pos() >= s->_stream->size();
	}
	static FLAC__StreamDecoderWriteStatus writeCb(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
	                                              const FLAC__int32 *const buffer[], void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		// The interleaving below and isStereo() both rest on the channel count of the stream
		// information, so a frame with another count stops the decoding.
		if (s->_channels == 0 || frame->header.channels != (uint32)s->_channels)
			return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
		if (s->_counting) {
			s->_totalFrames += frame->header.blocksize;
			return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
		}
		const int bits = (int)frame->header.bits_per_sample;
		const int channels = s->_channels;
		const uint32 count = frame->header.blocksize;
		const size_t base = s->_pcm.size();
		s->_pcm.resize(base + (size_t)count * channels);
		int16 *out = s->_pcm.data() + base;
		for (int c = 0; c < channels; ++c) {
			const FLAC__int32 *in = buffer[c];
			int16 *o = out + c;
			// The frame's own sample size sets the scaling. A 24-bit 0x123456 is shifted right by
			// 8 to 0x1234; an 8-bit -128 is multiplied by 256 to -32768. The widening multiplies
			// because shifting a negative number left was undefined before C++20.
			if (bits == 16) {
				for (uint32 i = 0; i < count; ++i)
					o[(size_t)i * channels] = (int16)in[i];
			} else if (bits > 16) {
				for (uint32 i = 0; i < count; ++i)
					o[(size_t)i * channels] = (int16)(in[i] >> (bits - 16));
			} else {
				for (uint32 i = 0; i < count; ++i)
					o[(size_t)i * channels] = (int16)(in[i] * (1 << (16 - bits)));
			}
		}
		return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
	}
	static void metadataCb(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata, void *data) {
		FLACStream *s = static_cast<FLACStream *>(data);
		if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
			s->_rate = (int)metadata->data.stream_info.sample_rate;
			s->_channels = (int)metadata->data.stream_info.channels;
			s->_bits = (int)metadata->data.stream_info.bits_per_sample;
			s->_totalFrames = metadata->data.stream_info.total_samples;
		}
	}
	// libFLAC will not start without an error callback. After damaged data it looks for the next
	// frame by itself, so there is nothing to do here.
	static void errorCb(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {}

	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	int64 _start;
	FLAC__StreamDecoder *_decoder;
	int _rate;
	int _channels;
	int _bits;
	// Length in frames (one sample for each channel); not 0 once open() has succeeded.
	uint64 _totalFrames;
	Common::Array<int16> _pcm;
	uint32 _pos;
	bool _eos;
	bool _counting = false;
};

} // End of anonymous namespace

SeekableAudioStream *makeFLACStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	if (!stream)
		return nullptr;
	Common::ScopedPtr<FLACStream> s(new FLACStream(stream, disposeAfterUse));
	const char *problem = nullptr;
	// The warning uses the stream, so it has to come while s still holds it: returning destroys s
	// and, if owned, the stream.
	if (!s->open(problem)) {
		if (problem)
			Common::fileWarning(*stream, "makeFLACStream: %s", problem);
		return nullptr;
	}
	return s.release();
}

} // End of namespace Audio

TAVRINO_MODULE_ENTRY Audio::SeekableAudioStream *tavrinoMakeFLACStream(Common::SeekableReadStream *stream,
                                                                      DisposeAfterUse::Flag disposeAfterUse) {
	return Audio::makeFLACStream(stream, disposeAfterUse);
}
