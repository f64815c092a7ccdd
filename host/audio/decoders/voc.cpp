#include "audio/decoders/voc.h"
#include "audio/decoders/raw.h"
#include "audio/audiostream.h"
#include "common/array.h"
#include "common/endian.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <climits>

namespace Audio {

int getSampleRateFromVOCRate(int vocSR) {
	// The rate byte cannot express the two common rates exactly; files written for them use
	// these bytes.
	if (vocSR == 0xa5 || vocSR == 0xa6)
		return 11025;
	if (vocSR == 0xd2 || vocSR == 0xd3)
		return 22050;
	if (vocSR >= 256)
		return 0;
	return 1000000 / (256 - vocSR);
}

namespace {

const char kVOCSignature[] = "Creative Voice File\x1A";
const uint32 kVOCSignatureSize = 20;

// One stretch of the file's sound: frames of sample bytes at dataStart, or frames of silence.
struct Segment {
	bool silence;
	uint32 dataStart;
	int frames;
};

// A run of segments played `passes` times over: a repeat of the file is one section, whatever
// its count, so that what is kept grows with the file's blocks and not with the repeats.
struct Section {
	uint first, end; // segments [first, end)
	uint32 passes;
	int64 framesPerPass;
};

// The sound blocks of a VOC file, played in order. Only the segment being played has a stream
// (raw samples over a window of the file, or silence); seeking finds the section, the pass and
// the segment holding the time.
class VocStream : public SeekableAudioStream {
public:
	VocStream(Common::SeekableReadStream *file, DisposeAfterUse::Flag dispose, int rate, byte rawFlags,
	          Common::Array<Segment> &segments, Common::Array<Section> &sections)
		: _file(file, dispose), _rate(rate), _rawFlags(rawFlags), _totalFrames(0) {
		_segments.swap(segments);
		_sections.swap(sections);
		for (const Section &sec : _sections)
			_totalFrames += (int)(sec.framesPerPass * sec.passes);
		open(0, 0, _sections.empty() ? 0 : _sections[0].first);
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		int total = 0;
		while (total < numSamples && _playing) {
			total += _playing->readBuffer(buffer + total, numSamples - total);
			if (_playing->endOfData())
				next();
			else if (total < numSamples)
				break;
		}
		return total;
	}
	bool isStereo() const override { return (_rawFlags & FLAG_STEREO) != 0; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return !_playing; }

	bool seek(const Timestamp &where) override {
		int64 frame = where.convertToFramerate(_rate).totalNumberOfFrames();
		if (frame < 0 || frame > _totalFrames) {
			open(_sections.size(), 0, 0);
			return false;
		}
		uint s = 0;
		for (; s < _sections.size(); s++) {
			const int64 length = _sections[s].framesPerPass * _sections[s].passes;
			if (frame < length)
				break;
			frame -= length;
		}
		if (s >= _sections.size()) {
			open(s, 0, 0);
			return true;
		}
		const Section &sec = _sections[s];
		const uint32 pass = (uint32)(frame / sec.framesPerPass);
		frame -= (int64)pass * sec.framesPerPass;
		uint i = sec.first;
		while (i + 1 < sec.end && frame >= _segments[i].frames)
			frame -= _segments[i++].frames;
		open(s, pass, i);
		return !_playing || _playing->seek(Timestamp(0, (int)frame, _rate));
	}
	Timestamp getLength() const override { return Timestamp(0, _totalFrames, _rate); }

private:
	// The segment after the one playing: the next of its section, the section's first again
	// for another pass, or the next section's first.
	void next() {
		if (_section >= _sections.size())
			return open(_section, 0, 0);
		const Section &sec = _sections[_section];
		if (_segment + 1 < sec.end)
			return open(_section, _pass, _segment + 1);
		if (_pass + 1 < sec.passes)
			return open(_section, _pass + 1, sec.first);
		const uint s = _section + 1;
		open(s, 0, s < _sections.size() ? _sections[s].first : 0);
	}

	// Makes segment index of the section's pass the one playing, from its start (a section past
	// the last: the end).
	void open(uint section, uint32 pass, uint index) {
		_section = section;
		_pass = pass;
		_segment = index;
		_playing.reset();
		if (section >= _sections.size())
			return;
		const Segment &seg = _segments[index];
		if (seg.silence) {
			_playing.reset(makeSilentAudioStream(_rate, isStereo(), Timestamp(0, seg.frames, _rate)));
		} else {
			const uint32 frameBytes = ((_rawFlags & FLAG_16BITS) ? 2 : 1) * (isStereo() ? 2 : 1);
			_playing.reset(makeRawStream(
				new Common::SeekableSubReadStream(_file.get(), seg.dataStart, seg.dataStart + seg.frames * frameBytes),
				_rate, _rawFlags, DisposeAfterUse::YES));
		}
	}

	Common::DisposablePtr<Common::SeekableReadStream> _file;
	const int _rate;
	const byte _rawFlags;
	Common::Array<Segment> _segments;
	Common::Array<Section> _sections;
	uint _section = 0, _segment = 0;
	uint32 _pass = 0;
	int _totalFrames;
	Common::ScopedPtr<SeekableAudioStream> _playing;
};

} // End of anonymous namespace

SeekableAudioStream *makeVOCStream(Common::SeekableReadStream *stream, byte flags, DisposeAfterUse::Flag disposeAfterUse) {
	if (!stream)
		return nullptr;
	Common::DisposablePtr<Common::SeekableReadStream> owner(stream, disposeAfterUse);

	byte header[26];
	if (stream->read(header, 26) != 26 || memcmp(header, kVOCSignature, kVOCSignatureSize) != 0) {
		Common::fileWarning(*stream, "makeVOCStream: not a VOC file");
		return nullptr;
	}
	const uint16 headerSize = READ_LE_UINT16(header + 20);
	if (headerSize < 26 || !stream->seek(headerSize)) {
		Common::fileWarning(*stream, "makeVOCStream: bad header size %u", headerSize);
		return nullptr;
	}

	const int64 fileSize = stream->size();
	Common::Array<Segment> segments;
	// An open repeat (block 6): the first segment it covers and the extra passes.
	int repeatFrom = -1;
	uint repeatCount = 0;
	int rate = 0;              // format of the stream, from its first sound block
	byte rawFlags = 0;
	int frameBytes = 1;
	// A type 8 block sets rate and channels for the next type 1 block.
	int extRate = 0;
	bool extStereo = false;
	// Each segment is kept once; sections say how often each run of them plays. The stream
	// counts its frames in an int: what would pass that is dropped (repeats can make a small
	// file play for longer).
	Common::Array<Section> sections;
	int64 totalFrames = 0;
	bool full = false;
	auto tooLong = [&]() {
		if (!full)
			Common::fileWarning(*stream, "makeVOCStream: the sound is too long; the rest is dropped");
		full = true;
	};
	// Plays segments [first, end) once more: the last section grows when it ends at first.
	auto playOnce = [&](uint first, uint end, int64 frames) {
		if (!sections.empty() && sections.back().passes == 1 && sections.back().end == first) {
			sections.back().end = end;
			sections.back().framesPerPass += frames;
		} else {
			sections.push_back(Section{first, end, 1, frames});
		}
	};
	auto add = [&](const Segment &seg) {
		if (full)
			return;
		if (totalFrames + seg.frames > INT_MAX)
			return tooLong();
		totalFrames += seg.frames;
		segments.push_back(seg);
		playOnce(segments.size() - 1, segments.size(), seg.frames);
	};
	// The segments from `from` on, played `extra` more times, as far as the length allows.
	auto repeat = [&](uint from, uint32 extra) {
		const uint end = segments.size();
		int64 perPass = 0;
		for (uint i = from; i < end; i++)
			perPass += segments[i].frames;
		if (perPass == 0 || extra == 0 || full)
			return;
		const uint32 whole = (uint32)MIN<int64>(extra, (INT_MAX - totalFrames) / perPass);
		if (whole > 0) {
			sections.push_back(Section{from, end, whole, perPass});
			totalFrames += perPass * whole;
		}
		if (whole == extra)
			return;
		// The pass that does not fit whole: the segments that still fit.
		uint fit = from;
		int64 frames = 0;
		while (fit < end && totalFrames + frames + segments[fit].frames <= INT_MAX)
			frames += segments[fit++].frames;
		if (fit > from) {
			playOnce(from, fit, frames);
			totalFrames += frames;
		}
		tooLong();
	};

	while (!full) {
		const int64 blockPos = stream->pos();
		byte bh[4];
		if (stream->read(bh, 1) != 1 || bh[0] == 0)
			break; // terminator (or the file simply ends)
		if (stream->read(bh + 1, 3) != 3) {
			Common::fileWarning(*stream, "makeVOCStream: truncated block header");
			break;
		}
		const byte type = bh[0];
		uint32 size = READ_LE_UINT24(bh + 1);
		const int64 payload = blockPos + 4;
		if (payload + size > fileSize) {
			Common::fileWarning(*stream, "makeVOCStream: block of type %d is cut short", type);
			size = (uint32)(fileSize - payload);
		}

		int blockRate = 0;
		byte blockFlags = 0;
		uint32 dataStart = 0, dataSize = 0;
		bool sound = false;
		int silenceFrames = 0;

		switch (type) {
		case 1: { // sound data: rate byte, codec, samples
			byte b[2];
			if (size < 2 || stream->read(b, 2) != 2)
				break;
			int codec = b[1];
			if (codec != 0 && codec != 4) {
				Common::fileWarning(*stream, "makeVOCStream: unsupported codec %d", codec);
				break;
			}
			blockRate = extRate ? extRate : getSampleRateFromVOCRate(b[0]);
			blockFlags = codec == 4 ? (FLAG_16BITS | FLAG_LITTLE_ENDIAN) : (flags & FLAG_UNSIGNED);
			if (extRate && extStereo)
				blockFlags |= FLAG_STEREO;
			extRate = 0;
			extStereo = false;
			dataStart = (uint32)payload + 2;
			dataSize = size - 2;
			sound = true;
			break;
		}
		case 2: // continuation of the previous sound block's data
			if (rate == 0)
				break;
			blockRate = rate;
			blockFlags = rawFlags;
			dataStart = (uint32)payload;
			dataSize = size;
			sound = true;
			break;
		case 3: { // silence: length - 1 in samples, rate byte
			byte b[3];
			if (size < 3 || stream->read(b, 3) != 3)
				break;
			int srate = getSampleRateFromVOCRate(b[2]);
			int frames = READ_LE_UINT16(b) + 1;
			if (rate == 0) {
				// Silence before any sound: it sets the stream's rate.
				rate = srate;
				rawFlags = flags & FLAG_UNSIGNED;
			}
			silenceFrames = srate > 0 ? (int)MIN<int64>((int64)frames * rate / srate, INT_MAX) : 0;
			break;
		}
		case 8: { // extended: time constant, pack, mode
			byte b[4];
			if (size < 4 || stream->read(b, 4) != 4)
				break;
			extStereo = b[3] == 1;
			const uint32 tc = READ_LE_UINT16(b);
			// The time constant is 65536 - 256000000 / (channels * rate), rounded.
			const uint32 d = (extStereo ? 2 : 1) * (65536 - tc);
			extRate = (int)((256000000 + d / 2) / d);
			break;
		}
		case 9: { // sound data with rate, bits, channels and codec
			byte b[12];
			if (size < 12 || stream->read(b, 12) != 12)
				break;
			blockRate = (int)READ_LE_UINT32(b);
			const int bits = b[4];
			const int channels = b[5];
			const int codec = READ_LE_UINT16(b + 6);
			if (!((codec == 0 && bits == 8) || (codec == 4 && bits == 16)) || channels < 1 || channels > 2) {
				Common::fileWarning(*stream, "makeVOCStream: unsupported codec %d (%d bits, %d channels)", codec, bits, channels);
				break;
			}
			blockFlags = bits == 16 ? (FLAG_16BITS | FLAG_LITTLE_ENDIAN) : (flags & FLAG_UNSIGNED);
			if (channels == 2)
				blockFlags |= FLAG_STEREO;
			dataStart = (uint32)payload + 12;
			dataSize = size - 12;
			sound = true;
			break;
		}
		case 6: { // repeat start: the blocks up to the next type 7 play count + 1 times
			byte b[2];
			if (size < 2 || stream->read(b, 2) != 2)
				break;
			const uint16 count = READ_LE_UINT16(b);
			repeatFrom = (int)segments.size();
			// 0xFFFF asks for endless repetition, which a stream of fixed length cannot hold:
			// the section then plays once and looping is left to the caller.
			repeatCount = count == 0xFFFF ? 0 : count;
			break;
		}
		case 7: // repeat end
			if (repeatFrom >= 0)
				repeat((uint)repeatFrom, repeatCount);
			repeatFrom = -1;
			break;
		default: // 4 marker, 5 text: nothing to play
			break;
		}

		if (sound && blockRate > 0) {
			if (segments.empty() || rate == 0) {
				rate = blockRate;
				rawFlags = blockFlags;
			} else if (blockRate != rate || blockFlags != rawFlags) {
				Common::fileWarning(*stream, "makeVOCStream: a block changes the sound format; the rest is dropped");
				break;
			}
			frameBytes = ((rawFlags & FLAG_16BITS) ? 2 : 1) * ((rawFlags & FLAG_STEREO) ? 2 : 1);
			const int frames = (int)(dataSize / frameBytes);
			if (frames > 0)
				add(Segment{false, dataStart, frames});
		} else if (silenceFrames > 0) {
			add(Segment{true, 0, silenceFrames});
		}

		if (!stream->seek(payload + size))
			break;
	}

	if (segments.empty() || rate <= 0) {
		Common::fileWarning(*stream, "makeVOCStream: no sound data");
		return nullptr;
	}
	// The samples are opened a block at a time as they play: a rate no device plays is refused
	// here, not met as silence later.
	if (!checkStreamRate(rate, "makeVOCStream", stream->getStreamName()))
		return nullptr;
	owner.disownPtr();
	return new VocStream(stream, disposeAfterUse, rate, rawFlags, segments, sections);
}

} // End of namespace Audio
