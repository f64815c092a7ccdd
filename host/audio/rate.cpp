#include "audio/rate.h"
#include "audio/audiostream.h"
#include "common/textconsole.h"

namespace Audio {

namespace {

const int kBufferSamples = 2048; // even, so stereo frames never straddle a refill

inline void addFrame(int32 *&obuf, int l, int r, int gainLeft, int gainRight) {
	obuf[0] += (l * gainLeft) >> 8;
	obuf[1] += (r * gainRight) >> 8;
	obuf += 2;
}

// Same rate in and out: samples are passed through, scaled. It reads only as many input
// samples as the output asks for, so nothing stays buffered between calls in the usual case.
template<bool stereo, bool reverse>
class CopyRateConverter : public RateConverter {
public:
	CopyRateConverter() : _bufPos(0), _bufLen(0) {}

	uint flow(AudioStream &input, int32 *obuf, uint numFrames, int gainLeft, int gainRight) override {
		const int channels = stereo ? 2 : 1;
		uint produced = 0;
		while (produced < numFrames) {
			if (_bufPos >= _bufLen) {
				uint want = MIN<uint>(numFrames - produced, kBufferSamples / channels);
				_bufLen = input.readBuffer(_buf, (int)want * channels);
				if (stereo)
					_bufLen &= ~1;
				_bufPos = 0;
				if (_bufLen <= 0) {
					_bufLen = 0;
					break;
				}
			}
			uint frames = MIN<uint>(numFrames - produced, (uint)(_bufLen - _bufPos) / channels);
			const int16 *src = _buf + _bufPos;
			for (uint i = 0; i < frames; ++i) {
				if (stereo) {
					int l = src[2 * i], r = src[2 * i + 1];
					if (reverse)
						addFrame(obuf, r, l, gainLeft, gainRight);
					else
						addFrame(obuf, l, r, gainLeft, gainRight);
				} else {
					addFrame(obuf, src[i], src[i], gainLeft, gainRight);
				}
			}
			_bufPos += frames * channels;
			produced += frames;
		}
		return produced;
	}

	bool drained() const override { return _bufPos >= _bufLen; }

private:
	int16 _buf[kBufferSamples];
	int _bufPos, _bufLen;
};

// Any other pair of rates: each output frame is interpolated linearly between the two input
// frames around its position (16.16 fixed point). The first output frame is the first input
// frame; once the input has ended for good its last frame is held for the remaining fraction,
// so n input frames give about n * outRate / inRate output frames.
template<bool stereo, bool reverse>
class LinearRateConverter : public RateConverter {
public:
	LinearRateConverter(int inRate, int outRate)
		: _step(MAX<uint32>(1, (uint32)(((uint64)inRate << 16) / (uint64)outRate))), _frac(2 << 16), _prevL(0), _prevR(0), _curL(0), _curR(0),
		  _bufPos(0), _bufLen(0), _ended(false) {}

	uint flow(AudioStream &input, int32 *obuf, uint numFrames, int gainLeft, int gainRight) override {
		uint produced = 0;
		while (produced < numFrames) {
			while (_frac >= (1 << 16)) {
				int l, r;
				// The input frames the output asked for needs, from this one on: no more are read,
				// so that a stream is taken as the sound card plays it (a game that waits for its
				// queue to empty hears its sound end, at every rate).
				const uint64 wanted = ((uint64)_frac + (uint64)_step * (numFrames - produced - 1)) >> 16;
				if (!nextFrame(input, l, r, wanted))
					return produced;
				_prevL = _curL;
				_prevR = _curR;
				_curL = l;
				_curR = r;
				_frac -= 1 << 16;
			}
			int l = _prevL + (int)(((int64)(_curL - _prevL) * (int32)_frac) >> 16);
			int r = _prevR + (int)(((int64)(_curR - _prevR) * (int32)_frac) >> 16);
			addFrame(obuf, l, r, gainLeft, gainRight);
			_frac += _step;
			++produced;
		}
		return produced;
	}

	// Drained once the input is over and the next output frame would need another input frame.
	bool drained() const override { return _ended && _bufPos >= _bufLen && _frac >= (1 << 16); }

private:
	bool nextFrame(AudioStream &input, int &l, int &r, uint64 wanted) {
		const int channels = stereo ? 2 : 1;
		if (_bufPos >= _bufLen) {
			if (_ended)
				return false;
			_bufLen = input.readBuffer(_buf, (int)MIN<uint64>(MAX<uint64>(1, wanted), kBufferSamples / channels) * channels);
			if (stereo)
				_bufLen &= ~1;
			_bufPos = 0;
			if (_bufLen <= 0) {
				_bufLen = 0;
				if (!input.endOfStream())
					return false; // an underrun: try again at the next call
				// The input is over: hold its last frame once more so the final fraction
				// plays out.
				_ended = true;
				l = _curL;
				r = _curR;
				return true;
			}
		}
		if (stereo) {
			l = _buf[_bufPos];
			r = _buf[_bufPos + 1];
			if (reverse) {
				int t = l;
				l = r;
				r = t;
			}
		} else {
			l = r = _buf[_bufPos];
		}
		_bufPos += channels;
		return true;
	}

	const uint32 _step;
	uint32 _frac;
	int _prevL, _prevR, _curL, _curR;
	int16 _buf[kBufferSamples];
	int _bufPos, _bufLen;
	bool _ended;
};

template<bool stereo, bool reverse>
RateConverter *makeConverter(int inRate, int outRate) {
	if (inRate == outRate)
		return new CopyRateConverter<stereo, reverse>();
	return new LinearRateConverter<stereo, reverse>(inRate, outRate);
}

} // End of anonymous namespace

RateConverter *makeRateConverter(int inRate, int outRate, bool stereo, bool reverseStereo) {
	// A stream made at the output rate (a synthesizer's, an emulated chip's) plays at any rate
	// the sound card mixes at.
	if (inRate != outRate && !checkStreamRate(inRate, "makeRateConverter"))
		return nullptr;
	if (outRate < 1 || outRate > kMaxOutputRate) {
		warning("makeRateConverter: refusing to mix at %d Hz, a rate no sound card plays (1 to %d Hz)", outRate,
		        kMaxOutputRate);
		return nullptr;
	}
	// The interpolation's 16.16 step plus the fraction it carries must fit 32 bits.
	if ((int64)inRate > (int64)outRate * kMaxRateRatio) {
		warning("makeRateConverter: refusing to convert %d Hz to %d Hz, more than %d input frames for each output frame",
		        inRate, outRate, kMaxRateRatio);
		return nullptr;
	}
	if (!stereo)
		return makeConverter<false, false>(inRate, outRate);
	if (reverseStereo)
		return makeConverter<true, true>(inRate, outRate);
	return makeConverter<true, false>(inRate, outRate);
}

} // End of namespace Audio
