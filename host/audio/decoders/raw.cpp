/*
 * Turns raw PCM, from memory or from a stream, into native 16-bit samples. The makeRawStream()
 * overload for memory wraps the buffer in a memory stream and calls the other one, which checks
 * the rate and turns the flags into one RawStream instantiation. That object reads chunks from its
 * source and converts them as they are asked for. It does not seek before reading, so the source's
 * position must keep matching _pos and nothing else may move it.
 */
#include "audio/decoders/raw.h"
#include "audio/audiostream.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/stream.h"

namespace Audio {

namespace {

// Raw samples read from a seekable stream in chunks and converted to native int16. The sample
// format is a template parameter so the inner conversion loop has no branches.
template<bool is16Bit, bool isUnsigned, bool isLE>
class RawStream : public SeekableAudioStream {
public:
	RawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose, int rate, bool stereo)
		: _stream(stream, dispose), _rate(rate), _stereo(stereo), _pos(0), _failed(false) {
		_dataStart = stream->pos();
		const uint32 frameBytes = (stereo ? 2 : 1) * (is16Bit ? 2 : 1);
		int64 bytes = stream->size() - _dataStart;
		if (bytes < 0)
			bytes = 0;
		// The division drops a partial frame at the end: 1003 bytes of 16-bit stereo, at 4 bytes a
		// frame, are 250 frames.
		_frames = (uint32)(bytes / frameBytes);
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		const int channels = _stereo ? 2 : 1;
		uint32 left = (_frames - _pos) * channels;
		if (_failed || numSamples <= 0 || left == 0)
			return 0;
		uint32 want = MIN<uint32>((uint32)numSamples, left);
		want -= want % channels;
		uint32 done = 0;
		while (done < want) {
			// A request for 5000 samples is read as 2048, 2048 and 904.
			uint32 chunk = MIN<uint32>(want - done, kChunkSamples);
			uint32 bytes = chunk * kSampleBytes;
			uint32 got = _stream->read(_chunk, bytes);
			uint32 samples = got / kSampleBytes;
			convert(_chunk, buffer + done, samples);
			done += samples;
			if (got < bytes) {
				// The data ended early (a short or failing source): stop for good.
				_failed = true;
				break;
			}
		}
		// A source that ends early may leave half a stereo frame; it is taken off so that _pos
		// still counts whole frames.
		done -= done % channels;
		_pos += done / channels;
		return (int)done;
	}

	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _failed || _pos >= _frames; }

	bool seek(const Timestamp &where) override {
		int frame = where.convertToFramerate(_rate).totalNumberOfFrames();
		if (frame < 0 || (uint32)frame > _frames) {
			// A seek out of range also ends the stream, so it plays nothing more until a seek
			// succeeds. The place just after the last frame is allowed.
			_pos = _frames;
			return false;
		}
		const uint32 frameBytes = (_stereo ? 2 : 1) * kSampleBytes;
		if (!_stream->seek(_dataStart + (int64)frame * frameBytes)) {
			_failed = true;
			return false;
		}
		_pos = (uint32)frame;
		// A seek that works also revives a stream stopped by a short read.
		_failed = false;
		return true;
	}

	Timestamp getLength() const override { return Timestamp(0, (int)_frames, _rate); }

private:
	static const uint32 kSampleBytes = is16Bit ? 2 : 1;
	static const uint32 kChunkSamples = 2048;

	// Flipping the top bit moves unsigned silence to 0: 0x8000 becomes 0 and 0x0000 becomes
	// -32768. An 8-bit sample then goes into the high byte, so unsigned 0xFF becomes 0x7F00, or
	// 32512.
	static void convert(const byte *src, int16 *dst, uint32 n) {
		for (uint32 i = 0; i < n; ++i) {
			if (is16Bit) {
				uint16 v = isLE ? READ_LE_UINT16(src + 2 * i) : READ_BE_UINT16(src + 2 * i);
				if (isUnsigned)
					v ^= 0x8000;
				dst[i] = (int16)v;
			} else {
				byte v = src[i];
				if (isUnsigned)
					v ^= 0x80;
				dst[i] = (int16)(uint16)(v << 8);
			}
		}
	}

	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	const int _rate;
	const bool _stereo;
	int64 _dataStart;
	uint32 _frames;
	uint32 _pos;
	bool _failed;
	// Sized for 16-bit samples; 8-bit data fills at most half of it.
	byte _chunk[kChunkSamples * 2];
};

template<bool is16Bit, bool isUnsigned>
SeekableAudioStream *makeRawEndian(Common::SeekableReadStream *s, DisposeAfterUse::Flag d, int rate, byte flags) {
	const bool stereo = (flags & FLAG_STEREO) != 0;
	if (flags & FLAG_LITTLE_ENDIAN)
		return new RawStream<is16Bit, isUnsigned, true>(s, d, rate, stereo);
	return new RawStream<is16Bit, isUnsigned, false>(s, d, rate, stereo);
}

} // End of anonymous namespace

SeekableAudioStream *makeRawStream(Common::SeekableReadStream *stream, int rate, byte flags, DisposeAfterUse::Flag disposeAfterUse) {
	if (!stream)
		return nullptr;
	if (!checkStreamRate(rate, "makeRawStream", stream->getStreamName())) {
		// Deletes the stream on leaving this block if it was handed over; otherwise the caller
		// keeps it.
		Common::DisposablePtr<Common::SeekableReadStream> refused(stream, disposeAfterUse);
		return nullptr;
	}
	const bool is16 = (flags & FLAG_16BITS) != 0;
	const bool isUnsigned = (flags & FLAG_UNSIGNED) != 0;
	if (is16)
		return isUnsigned ? makeRawEndian<true, true>(stream, disposeAfterUse, rate, flags)
		                  : makeRawEndian<true, false>(stream, disposeAfterUse, rate, flags);
	// Byte order means nothing for 8-bit data.
	return isUnsigned ? makeRawEndian<false, true>(stream, disposeAfterUse, rate, flags & ~FLAG_LITTLE_ENDIAN)
	                  : makeRawEndian<false, false>(stream, disposeAfterUse, rate, flags & ~FLAG_LITTLE_ENDIAN);
}

SeekableAudioStream *makeRawStream(const byte *buffer, uint32 size, int rate, byte flags, DisposeAfterUse::Flag disposeAfterUse,
                                   const char *fileName) {
	const Common::String name(fileName ? fileName : "");
	// Checked before the buffer is wrapped, so a refused buffer has to be freed here by hand.
	if (!checkStreamRate(rate, "makeRawStream", name)) {
		if (disposeAfterUse == DisposeAfterUse::YES)
			free(const_cast<byte *>(buffer));
		return nullptr;
	}
	// Ownership is a chain: the raw stream always owns this wrapper, and the wrapper frees the
	// buffer only if disposeAfterUse says so.
	Common::MemoryReadStream *data = new Common::MemoryReadStream(buffer, size, disposeAfterUse);
	data->setStreamName(name);
	return makeRawStream(data, rate, flags, DisposeAfterUse::YES);
}

} // End of namespace Audio
