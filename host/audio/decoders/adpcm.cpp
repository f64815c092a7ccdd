/*
 * Turns ADPCM bytes of five layouts into interleaved 16-bit samples on demand. makeADPCMStream
 * checks the arguments and builds an ADPCMStream. Its readBuffer serves samples from _buf and,
 * when that runs dry, has decodeMore pick the decoder for the layout. That decoder pulls one
 * block, packet or chunk through readRaw, which keeps reads inside _start.._end. ImaState and
 * OkiState carry the running predictor between nibbles, so decoding goes strictly forward, and
 * seek starts over from the first byte.
 */
#include "audio/decoders/adpcm.h"

#include <string.h>

#include "audio/audiostream.h"
#include "common/endian.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/array.h"

namespace Audio {
namespace {

// Step sizes indexed by ImaState::index, which is held to 0..88 to stay inside the table.
const int16 kImaStepTable[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
	97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
	724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
	4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
	18500, 20350, 22385, 24623, 27086, 29794, 32767
};

// Step sizes for OkiState::decode, whose index is held to 0..48.
const int16 kOkiStepTable[49] = {
	16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157,
	173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166,
	1282, 1411, 1552
};

// Change of step index by the low three bits of a nibble: small codes (0 to 3) move one step down,
// large ones (4 to 7) move 2 to 8 steps up.
const int8 kIndexTable[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };

// Prediction weights in 1/256 units, applied to the last sample (kMSCoef1) and the one before it
// (kMSCoef2). Pair 0 (256, 0) repeats the last sample; pair 1 (512, -256) extends the line through
// both.
const int16 kMSCoef1[7] = { 256, 512, 0, 192, 240, 460, 392 };
const int16 kMSCoef2[7] = { 0, -256, 0, 64, 0, -208, -232 };
// Step scaling in 1/256 units, indexed by the raw nibble before sign extension: from a step of
// 100, nibble 0 gives 230 * 100 >> 8 = 89 and nibble 8 gives 300.
const int16 kMSAdapt[16] = { 230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230 };

inline int clampInt(int v, int lo, int hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

// Decoder state of one channel. Each nibble changes both fields, so nibbles must be fed in order
// with none left out.
struct ImaState {
	int32 last;
	int32 index;
	ImaState() : last(0), index(0) {}
	// Bit 8 is the sign and the lower three bits add fractions of the step. From the initial state
	// (step 7), nibble 7 gives 0 + 1 + 3 + 7 = 11, and the index rises to 8, making the next step
	// 16. Each shift truncates on its own, so folding them into one multiplication would change
	// the output.
	int16 decode(byte nibble) {
		int step = kImaStepTable[index];
		int diff = step >> 3;
		if (nibble & 1) diff += step >> 2;
		if (nibble & 2) diff += step >> 1;
		if (nibble & 4) diff += step;
		if (nibble & 8) diff = -diff;
		last = clampInt(last + diff, -32768, 32767);
		index = clampInt(index + kIndexTable[nibble & 7], 0, 88);
		return (int16)last;
	}
};

// Works like ImaState but in a 12-bit range with its own shorter step table.
struct OkiState {
	int32 last;
	int32 index;
	OkiState() : last(0), index(0) {}
	int16 decode(byte nibble) {
		int step = kOkiStepTable[index];
		int diff = step >> 3;
		if (nibble & 1) diff += step >> 2;
		if (nibble & 2) diff += step >> 1;
		if (nibble & 4) diff += step;
		if (nibble & 8) diff = -diff;
		last = clampInt(last + diff, -2048, 2047);
		index = clampInt(index + kIndexTable[nibble & 7], 0, 48);
		// last stays in 12-bit units for the next prediction; only the returned value is scaled,
		// giving -32768..32752.
		return (int16)(last * 16);
	}
};

// Reads the data a block (or a chunk of headerless data) at a time into decoded samples.
class ADPCMStream : public SeekableAudioStream {
public:
	ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose, uint32 size, ADPCMType type,
	            int rate, int channels, uint32 blockAlign)
		: _stream(stream, dispose), _start(stream->pos()), _end(stream->pos() + size), _type(type), _rate(rate),
		  _channels(channels), _blockAlign(blockAlign), _bufPos(0) {
		// A size larger than the source is cut to what is there, so getLength and endOfData go by
		// real bytes.
		if (_end > _stream->size())
			_end = _stream->size();
		rewind();
	}

	// Copies from _buf and refills it only once it is used up, so a request may span several
	// blocks or stop inside one. The rest of a block stays in _buf for the next call.
	int readBuffer(int16 *buffer, const int numSamples) override {
		int done = 0;
		while (done < numSamples) {
			if (_bufPos >= _buf.size()) {
				_buf.clear();
				_bufPos = 0;
				if (!decodeMore())
					break;
				continue;
			}
			const uint32 n = MIN<uint32>((uint32)(numSamples - done), _buf.size() - _bufPos);
			memcpy(buffer + done, _buf.data() + _bufPos, n * sizeof(int16));
			done += (int)n;
			_bufPos += n;
		}
		return done;
	}
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	// Both tests are needed: the source is usually read ahead of playback, so samples may still
	// wait in _buf after the last byte was taken.
	bool endOfData() const override { return _bufPos >= _buf.size() && _stream->pos() >= _end; }
	// Seeking decodes from the start up to the frame.
	bool seek(const Timestamp &where) override {
		int frame = where.convertToFramerate(_rate).totalNumberOfFrames();
		if (frame < 0 || !rewind())
			return false;
		int16 tmp[512];
		// Counted in samples, so frame 1000 in stereo means reading and dropping 2000. The cost
		// grows with the target time.
		int64 left = (int64)frame * _channels;
		while (left > 0) {
			int n = readBuffer(tmp, (int)(left < 512 ? left : 512));
			if (n <= 0)
				break;
			left -= n;
		}
		return true;
	}
	Timestamp getLength() const override { return Timestamp(0, (int)framesIn(_end - _start), _rate); }
	// Must not fall back on the inherited rewind, which calls seek: seek here calls rewind, and
	// the two would recurse without end. The decoder states are cleared because the Oki and DVI
	// layouts have no headers to reload them from.
	bool rewind() override {
		_buf.clear();
		_bufPos = 0;
		_ima[0] = _ima[1] = ImaState();
		_oki = OkiState();
		return _stream->seek(_start);
	}

private:
	// Frames that bytes of data decode to.
	uint32 framesIn(int64 bytes) const {
		const uint32 ch = (uint32)_channels;
		switch (_type) {
		case kADPCMOki:
		case kADPCMDVI:
			return (uint32)(bytes * 2 / ch);
		// Each block gives its header sample plus 8 per whole 4-byte group and channel: a mono
		// block of 1024 bytes gives 1 + 1020 / 4 * 8 = 2041 frames. The last block may be shorter;
		// one smaller than its header adds nothing.
		case kADPCMMSIma: {
			const uint32 header = 4 * ch;
			uint32 frames = 0;
			while (bytes > 0) {
				uint32 n = bytes > (int64)_blockAlign ? _blockAlign : (uint32)bytes;
				if (n >= header)
					frames += 1 + (n - header) / (4 * ch) * 8;
				bytes -= n;
			}
			return frames;
		}
		// The header holds two samples per channel and each later byte two nibbles: a mono block
		// of 1024 bytes gives 2 + 1017 * 2 = 2036 frames.
		case kADPCMMS: {
			const uint32 header = 7 * ch;
			uint32 frames = 0;
			while (bytes > 0) {
				uint32 n = bytes > (int64)_blockAlign ? _blockAlign : (uint32)bytes;
				if (n >= header)
					frames += 2 + (n - header) * 2 / ch;
				bytes -= n;
			}
			return frames;
		}
		// Counts whole packet sets only, as decodeApple does.
		case kADPCMApple:
			return (uint32)(bytes / (34 * ch) * 64);
		}
		return 0;
	}

	// Reads up to n bytes of the remaining data into _raw; returns how many.
	uint32 readRaw(uint32 n) {
		int64 left = _end - _stream->pos();
		if (left <= 0)
			return 0;
		if ((int64)n > left)
			n = (uint32)left;
		_raw.resize(n);
		uint32 got = _stream->read(_raw.data(), n);
		_raw.resize(got);
		// Pulling _end back makes endOfData turn true; getLength is shorter from then on too.
		if (got < n)
			_end = _stream->pos(); // the source ended early
		return got;
	}

	// Appends to or sizes _buf, which readBuffer has just emptied. False means nothing was decoded
	// and ends the read.
	bool decodeMore() {
		switch (_type) {
		case kADPCMOki: return decodeOki();
		case kADPCMDVI: return decodeDVI();
		case kADPCMMSIma: return decodeMSIma();
		case kADPCMMS: return decodeMS();
		case kADPCMApple: return decodeApple();
		}
		return false;
	}

	bool decodeOki() {
		// With no blocks in this layout the chunk size is free, since _oki carries over from one
		// chunk to the next.
		uint32 n = readRaw(256);
		for (uint32 i = 0; i < n; ++i) {
			_buf.push_back(_oki.decode(_raw[i] >> 4));
			_buf.push_back(_oki.decode(_raw[i] & 0x0F));
		}
		return n > 0;
	}

	bool decodeDVI() {
		uint32 n = readRaw(256);
		for (uint32 i = 0; i < n; ++i) {
			// In stereo a byte is one frame with a state per channel; in mono it is two successive
			// samples of one state.
			if (_channels == 2) {
				_buf.push_back(_ima[0].decode(_raw[i] >> 4));
				_buf.push_back(_ima[1].decode(_raw[i] & 0x0F));
			} else {
				_buf.push_back(_ima[0].decode(_raw[i] >> 4));
				_buf.push_back(_ima[0].decode(_raw[i] & 0x0F));
			}
		}
		return n > 0;
	}

	bool decodeMSIma() {
		// Relies on the source standing at a block start, which holds because reads take whole
		// blocks from _start on.
		uint32 n = readRaw(_blockAlign);
		const uint32 header = 4 * (uint32)_channels;
		if (n < header)
			return false;
		const byte *p = _raw.data();
		for (int c = 0; c < _channels; ++c) {
			_ima[c].last = (int16)READ_LE_UINT16(p + 4 * c);
			// The index comes from the data and may be any byte value; unclamped it could read
			// past the step table.
			_ima[c].index = clampInt(p[4 * c + 2], 0, 88);
		}
		// Groups of 4 bytes per channel; a frame is complete when every channel has its group.
		const uint32 groups = (n - header) / (4 * (uint32)_channels);
		_buf.resize((uint32)_channels * (1 + groups * 8));
		int16 *out = _buf.data();
		// The header's sample is itself the first output of the block, not just a starting value.
		for (int c = 0; c < _channels; ++c)
			*out++ = (int16)_ima[c].last;
		const int step = _channels; // between a channel's samples in the output
		for (uint32 g = 0; g < groups; ++g) {
			for (int c = 0; c < _channels; ++c) {
				const byte *q = p + header + (g * (uint32)_channels + (uint32)c) * 4;
				int16 *o = out + c;
				for (int k = 0; k < 4; ++k) {
					o[(2 * k) * step] = _ima[c].decode(q[k] & 0x0F);
					o[(2 * k + 1) * step] = _ima[c].decode(q[k] >> 4);
				}
			}
			out += 8 * step;
		}
		return true;
	}

	bool decodeMS() {
		uint32 n = readRaw(_blockAlign);
		const uint32 header = 7 * (uint32)_channels;
		if (n < header)
			return false;
		const byte *p = _raw.data();
		int coef1[2], coef2[2], delta[2], s1[2], s2[2];
		for (int c = 0; c < _channels; ++c) {
			// An index outside the seven coefficient pairs falls back to pair 0.
			int idx = p[c] < 7 ? p[c] : 0;
			coef1[c] = kMSCoef1[idx];
			coef2[c] = kMSCoef2[idx];
		}
		p += _channels;
		for (int c = 0; c < _channels; ++c) delta[c] = clampInt((int16)READ_LE_UINT16(p + 2 * c), 16, 0x7FFFF);
		p += 2 * _channels;
		for (int c = 0; c < _channels; ++c) s1[c] = (int16)READ_LE_UINT16(p + 2 * c);
		p += 2 * _channels;
		for (int c = 0; c < _channels; ++c) s2[c] = (int16)READ_LE_UINT16(p + 2 * c);
		_buf.resize(2 * (uint32)_channels + 2 * (n - header));
		int16 *out = _buf.data();
		// s2 is the older of the two header samples, so it is played first.
		for (int c = 0; c < _channels; ++c) *out++ = (int16)s2[c];
		for (int c = 0; c < _channels; ++c) *out++ = (int16)s1[c];
		// Nibbles high first; in stereo the channels alternate nibble by nibble, so the high
		// nibble of every byte is the first channel's.
		const int second = _channels - 1;
		for (uint32 i = header; i < n; ++i) {
			const byte b = _raw[i];
			for (int half = 0; half < 2; ++half) {
				const int c = half ? second : 0;
				const byte nib = half ? (b & 0x0F) : (b >> 4);
				const int signedNib = nib >= 8 ? nib - 16 : nib;
				// With pair 1, s1 = 100 and s2 = 80 predict (51200 - 20480) >> 8 = 120; nibble 14
				// (-2) at a step of 16 then gives 120 - 32 = 88.
				int pred = ((s1[c] * coef1[c]) + (s2[c] * coef2[c])) >> 8;
				pred = clampInt(pred + signedNib * delta[c], -32768, 32767);
				s2[c] = s1[c];
				s1[c] = pred;
				// Damaged data would let the step grow without bound.
				delta[c] = clampInt((kMSAdapt[nib] * delta[c]) >> 8, 16, 0x7FFFF);
				*out++ = (int16)pred;
			}
		}
		return true;
	}

	bool decodeApple() {
		const uint32 packet = 34;
		uint32 n = readRaw(packet * (uint32)_channels);
		if (n < packet * (uint32)_channels)
			return false;
		int16 out[2][64];
		for (int c = 0; c < _channels; ++c) {
			const byte *p = _raw.data() + c * packet;
			uint16 h = READ_BE_UINT16(p);
			// The header packs two values: 0x1234 gives the predictor 0x1200 (4608) and the step
			// index 0x34 (52).
			int32 pred = (int16)(h & 0xFF80);
			// The header sets the predictor of the packet; the index carries on.
			_ima[c].last = pred;
			_ima[c].index = clampInt(h & 0x7F, 0, 88);
			for (int k = 0; k < 32; ++k) {
				out[c][2 * k] = _ima[c].decode(p[2 + k] & 0x0F);
				out[c][2 * k + 1] = _ima[c].decode(p[2 + k] >> 4);
			}
		}
		// Packets hold one channel each, so both must be decoded before their samples can be
		// interleaved.
		for (int s = 0; s < 64; ++s)
			for (int c = 0; c < _channels; ++c)
				_buf.push_back(out[c][s]);
		return true;
	}

	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	int64 _start;
	// End of the data in the source, exclusive; readRaw may lower it.
	int64 _end;
	ADPCMType _type;
	int _rate;
	int _channels;
	uint32 _blockAlign;
	Common::Array<int16> _buf;
	// Next sample of _buf to deliver; equal to its size when a refill is due.
	uint32 _bufPos;
	Common::Array<byte> _raw;
	ImaState _ima[2];
	OkiState _oki;
};

} // End of anonymous namespace

// These checks are what the decoders rely on: channels index two-element arrays, and the block
// size must cover the headers. For IMA blocks it must also fit one group per channel, so at least
// 16 bytes in stereo. Other layouts ignore blockAlign.
RewindableAudioStream *makeADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                       uint32 size, ADPCMType type, int rate, int channels, uint32 blockAlign) {
	if (!stream)
		return nullptr;
	// A refusal is told, naming the file (the rate check tells its own).
	bool ok = checkStreamRate(rate, "makeADPCMStream", stream->getStreamName());
	const char *problem = nullptr;
	if (ok && (channels < 1 || channels > 2 || (type == kADPCMOki && channels != 1)))
		problem = "a channel count this kind of sound does not have";
	else if (ok && type == kADPCMMSIma && (blockAlign < 4u * channels + 4u * channels || blockAlign > 65536))
		problem = "a block size that cannot hold the block headers";
	else if (ok && type == kADPCMMS && (blockAlign < 7u * channels || blockAlign > 65536))
		problem = "a block size that cannot hold the block headers";
	if (problem)
		Common::fileWarning(*stream, "makeADPCMStream: refusing a sound of %d channels in blocks of %u bytes: %s", channels,
		                    blockAlign, problem);
	if (!ok || problem) {
		// Goes out of scope at the return and so deletes a stream handed over with YES, leaving
		// the caller the same ownership rule on failure as on success.
		Common::DisposablePtr<Common::SeekableReadStream> refused(stream, disposeAfterUse);
		return nullptr;
	}
	return new ADPCMStream(stream, disposeAfterUse, size, type, rate, channels, blockAlign);
}

} // End of namespace Audio
