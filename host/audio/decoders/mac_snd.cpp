#include "audio/decoders/mac_snd.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <stdlib.h>
#include <string.h>

namespace Audio {
namespace {

// Decoded 16-bit samples held in memory (the resource's big-endian data converted on load).
class PCM16Stream : public SeekableAudioStream {
public:
	PCM16Stream(int16 *samples, uint32 frames, int rate, bool stereo)
		: _samples(samples), _frames(frames), _rate(rate), _stereo(stereo), _pos(0) {}
	~PCM16Stream() override { free(_samples); }
	int readBuffer(int16 *buffer, const int numSamples) override {
		const uint32 ch = _stereo ? 2 : 1;
		uint32 n = (uint32)(numSamples < 0 ? 0 : numSamples);
		n -= n % ch;
		uint32 left = (_frames - _pos) * ch;
		if (n > left)
			n = left;
		memcpy(buffer, _samples + _pos * ch, n * sizeof(int16));
		_pos += n / ch;
		return (int)n;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _pos >= _frames; }
	bool seek(const Timestamp &where) override {
		int frame = where.convertToFramerate(_rate).totalNumberOfFrames();
		if (frame < 0 || (uint32)frame > _frames)
			return false;
		_pos = (uint32)frame;
		return true;
	}
	Timestamp getLength() const override { return Timestamp(0, (int)_frames, _rate); }

private:
	int16 *_samples;
	uint32 _frames;
	int _rate;
	bool _stereo;
	uint32 _pos;
};

const uint16 kSoundCmd = 80;
const uint16 kBufferCmd = 81;
const uint16 kSampledSynth = 5;

// The sound of a 'snd ' resource, or null with the reason in problem.
SeekableAudioStream *parseSnd(Common::SeekableReadStream *stream, const char *&problem) {
	auto refuse = [&problem](const char *why) -> SeekableAudioStream * {
		problem = why;
		return nullptr;
	};
	const int64 size = stream->size();
	const int64 base = stream->pos();
	uint16 format = stream->readUint16BE();
	if (format == 1) {
		uint16 numFormats = stream->readUint16BE();
		if (numFormats > 1)
			return refuse("more than one synthesizer");
		for (int i = 0; i < numFormats; ++i) {
			uint16 dataType = stream->readUint16BE();
			stream->readUint32BE(); // initialisation options
			if (dataType != kSampledSynth)
				return refuse("not for the sampled-sound synthesizer");
		}
	} else if (format == 2) {
		stream->readUint16BE(); // reference count
	} else {
		return refuse("an unknown format");
	}
	uint16 numCommands = stream->readUint16BE();
	if (stream->err() || numCommands == 0)
		return refuse(stream->err() ? "cut short" : "no commands");
	// The sound header follows the commands: one over them or the resource's own header would
	// read their words as the sound's.
	const int64 commandsEnd = stream->pos() + (int64)numCommands * 8;
	int64 headerOffset = -1;
	for (int i = 0; i < numCommands && headerOffset < 0; ++i) {
		uint16 cmd = stream->readUint16BE();
		stream->readUint16BE(); // param1
		uint32 param2 = stream->readUint32BE();
		if (stream->err())
			return refuse("cut short");
		// The high bit says param2 is an offset within the resource.
		if ((cmd & 0x7FFF) == kSoundCmd || (cmd & 0x7FFF) == kBufferCmd)
			headerOffset = param2;
	}
	if (headerOffset < 0)
		return refuse("no sound command");
	if (base + headerOffset + 22 > size || !stream->seek(base + headerOffset))
		return refuse("a sound header outside the resource");
	if (base + headerOffset < commandsEnd)
		return refuse("a sound header over the commands");

	stream->readUint32BE(); // sample pointer (0 in resources)
	uint32 lengthOrChannels = stream->readUint32BE();
	uint32 rateFixed = stream->readUint32BE();
	stream->readUint32BE(); // loop start
	stream->readUint32BE(); // loop end
	byte encoding = stream->readByte();
	stream->readByte(); // base frequency
	int rate = (int)((rateFixed + 0x8000) >> 16);
	if (rate <= 0 || stream->err())
		return refuse(stream->err() ? "cut short" : "a rate of 0");

	uint32 channels = 1, bits = 8, frames;
	if (encoding == 0x00) {
		frames = lengthOrChannels;
	} else if (encoding == 0xFF) {
		channels = lengthOrChannels;
		frames = stream->readUint32BE();
		stream->skip(10 + 4 + 4 + 4); // AIFF rate, marker and instrument chunks, recording info
		bits = stream->readUint16BE();
		stream->skip(2 + 4 + 4 + 4);
		if (stream->err())
			return refuse("cut short");
		if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
			return refuse("a channel count or sample size not played");
	} else {
		return refuse("compressed samples");
	}
	int64 bytes = (int64)frames * channels * (bits / 8);
	if (frames == 0 || bytes > size - stream->pos())
		return refuse(frames == 0 ? "no samples" : "more samples than the resource holds");

	byte *data = (byte *)malloc((size_t)bytes);
	if (!data || stream->read(data, (uint32)bytes) != (uint32)bytes) {
		free(data);
		return refuse("the samples cannot be read");
	}
	if (bits == 16) {
		// Signed big-endian samples.
		uint32 count = (uint32)(bytes / 2);
		int16 *samples = (int16 *)malloc(count * sizeof(int16));
		if (!samples) {
			free(data);
			return refuse("the samples cannot be read");
		}
		for (uint32 i = 0; i < count; ++i)
			samples[i] = (int16)READ_BE_UINT16(data + 2 * i);
		free(data);
		return new PCM16Stream(samples, frames, rate, channels == 2);
	}
	byte flags = FLAG_UNSIGNED;
	if (channels == 2)
		flags |= FLAG_STEREO;
	return makeRawStream(data, (uint32)bytes, rate, flags, DisposeAfterUse::YES, stream->getStreamName().c_str());
}

} // End of anonymous namespace

SeekableAudioStream *makeSndStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	if (!stream)
		return nullptr;
	// The sound is copied out, so the stream is done with once it is parsed.
	Common::DisposablePtr<Common::SeekableReadStream> owned(stream, disposeAfterUse);
	const char *problem = nullptr;
	SeekableAudioStream *sound = parseSnd(stream, problem);
	if (!sound && problem)
		Common::fileWarning(*stream, "makeSndStream: no sound: %s", problem);
	return sound;
}

} // End of namespace Audio
