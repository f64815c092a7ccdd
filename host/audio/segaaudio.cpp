#include "audio/segaaudio.h"

#include "audio/audiostream.h"

#include <math.h>
#include <string.h>

namespace {

const double kTwoPi = 6.283185307179586;
// Attenuation of 64 units halves the amplitude (0.09375 dB a unit); the envelope runs 0 to 1023.
const double kEnvMax = 1023.0;
// A carrier at full level gives this much of the 16-bit range; six of them may clip.
const double kFMChannelLevel = 6000.0;
// Phase modulation, in cycles, of an operator output of 1.
const double kModulationDepth = 4.0;

// Envelope units an FM chip sample at rate r (0 to 63): none below 4, doubling every 4.
double envelopeStep(int r) {
	if (r < 4)
		return 0.0;
	if (r > 63)
		r = 63;
	return (4 + (r & 3)) * (double)(1 << (r >> 2)) / 32768.0;
}

} // End of anonymous namespace

class SegaAudioInterface::Stream : public Audio::AudioStream {
public:
	explicit Stream(SegaAudioInterface &owner) : _owner(owner) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		Common::StackLock lock(_owner._mutex);
		_owner.generate(buffer, numSamples / 2);
		return numSamples & ~1;
	}
	bool isStereo() const override { return true; }
	int getRate() const override { return _owner._rate; }
	bool endOfData() const override { return false; }

private:
	SegaAudioInterface &_owner;
};

SegaAudioInterface::SegaAudioInterface()
	: SegaAudioInterface(nullptr, nullptr) {
}

SegaAudioInterface::SegaAudioInterface(Audio::Mixer *mixer, SegaAudioPluginDriver *driver)
	: _mixer(mixer), _driver(driver), _running(false), _rate(44100), _timerA(0), _timerB(0), _timerControl(0),
	  _timerACount(0), _timerBCount(0), _sfxMask(0), _musicVolume(255), _sfxVolume(255) {
	memset(_fm, 0, sizeof(_fm));
	for (FMChannel &ch : _fm) {
		ch.left = ch.right = true;
		for (Operator &op : ch.ops) {
			op.envPhase = 4;
			op.env = kEnvMax;
		}
	}
	memset(_regs, 0, sizeof(_regs));
	memset(_pcmMemory, 0xFF, sizeof(_pcmMemory));
	for (PCMChannel &ch : _pcm) {
		ch.playing = false;
		ch.pos = 0;
		ch.loop = 0;
		ch.step = 0;
		ch.pan = ch.volume = 0;
		ch.bufferStart = ch.bufferSize = 0;
	}
}

SegaAudioInterface::~SegaAudioInterface() {
	if (_running && _mixer)
		_mixer->stopHandle(_handle);
}

bool SegaAudioInterface::init() {
	if (_running)
		return true;
	if (!_mixer)
		return false;
	_rate = _mixer->getOutputRate() > 0 ? (int)_mixer->getOutputRate() : 44100;
	_stream.reset(new Stream(*this));
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_handle, _stream.get(), -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
	_running = true;
	return true;
}

SegaAudioInterface::MutexLock SegaAudioInterface::stackLockMutex() {
	return MutexLock(_mutex);
}

void SegaAudioInterface::setSoundEffectChanMask(int mask) {
	Common::StackLock lock(_mutex);
	_sfxMask = mask;
}

void SegaAudioInterface::setMusicVolume(int level) {
	Common::StackLock lock(_mutex);
	_musicVolume = level < 0 ? 0 : (level > 255 ? 255 : level);
}

void SegaAudioInterface::setSoundEffectVolume(int level) {
	Common::StackLock lock(_mutex);
	_sfxVolume = level < 0 ? 0 : (level > 255 ? 255 : level);
}

double SegaAudioInterface::gainFor(int maskBit) const {
	return ((_sfxMask >> maskBit) & 1 ? _sfxVolume : _musicVolume) / 255.0;
}

// ---- FM chip ----

void SegaAudioInterface::writeReg(uint8 part, uint8 reg, uint8 value) {
	Common::StackLock lock(_mutex);
	part &= 1;
	_regs[part][reg] = value;
	if (part == 0 && reg < 0x30) {
		switch (reg) {
		case 0x24:
			_timerA = (_timerA & 3) | (value << 2);
			break;
		case 0x25:
			_timerA = (_timerA & ~3) | (value & 3);
			break;
		case 0x26:
			_timerB = value;
			break;
		case 0x27:
			// Bit 0 runs timer A, bit 1 timer B; starting a timer loads its counter.
			if ((value & 1) && !(_timerControl & 1))
				_timerACount = 0;
			if ((value & 2) && !(_timerControl & 2))
				_timerBCount = 0;
			_timerControl = value;
			break;
		case 0x28:
			keyOnOff(value);
			break;
		default:
			// 0x22, the vibrato and tremolo clock, is kept but not modelled.
			break;
		}
		return;
	}
	if (reg < 0x30)
		return;
	int chInPart = reg & 3;
	if (chInPart == 3)
		return;
	FMChannel &ch = _fm[part * 3 + chInPart];
	if (reg < 0xA0) {
		// Register slots run S1, S3, S2, S4.
		static const int kSlotToOp[4] = {0, 2, 1, 3};
		writeOperatorReg(ch, kSlotToOp[(reg >> 2) & 3], reg & 0xF0, value);
		return;
	}
	switch (reg & 0xFC) {
	case 0xA0:
		ch.fnum = ((ch.fnumLatch & 7) << 8) | value;
		ch.block = (ch.fnumLatch >> 3) & 7;
		break;
	case 0xA4:
		ch.fnumLatch = value & 0x3F;
		break;
	case 0xB0:
		ch.feedback = (value >> 3) & 7;
		ch.algorithm = value & 7;
		break;
	case 0xB4:
		ch.left = (value & 0x80) != 0;
		ch.right = (value & 0x40) != 0;
		break;
	default:
		break;
	}
}

void SegaAudioInterface::writeOperatorReg(FMChannel &ch, int op, uint8 reg, uint8 value) {
	Operator &o = ch.ops[op];
	switch (reg) {
	case 0x30:
		o.dt = (value >> 4) & 7;
		o.mul = value & 15;
		break;
	case 0x40:
		o.tl = value & 0x7F;
		break;
	case 0x50:
		o.ks = value >> 6;
		o.ar = value & 0x1F;
		break;
	case 0x60:
		o.am = value >> 7;
		o.dr = value & 0x1F;
		break;
	case 0x70:
		o.sr = value & 0x1F;
		break;
	case 0x80:
		o.sl = value >> 4;
		o.rr = value & 15;
		break;
	default:
		// 0x90, the envelope's repeat modes, is not modelled.
		break;
	}
}

void SegaAudioInterface::keyOnOff(uint8 value) {
	int code = value & 7;
	if ((code & 3) == 3)
		return;
	FMChannel &ch = _fm[(code & 4) ? 3 + (code & 3) : code];
	for (int op = 0; op < 4; op++) {
		Operator &o = ch.ops[op];
		bool on = (value >> (4 + op)) & 1;
		if (on && !o.keyOn) {
			o.phase = 0;
			o.envPhase = 0;
		} else if (!on && o.keyOn && o.envPhase < 3) {
			o.envPhase = 3;
		}
		o.keyOn = on;
	}
}

void SegaAudioInterface::stepEnvelope(FMChannel &ch, Operator &op, double rateScale) {
	int keyCode = (ch.block << 2) | ((ch.fnum >> 9) & 3);
	int keyScale = keyCode >> (3 - op.ks);
	int rate = 0;
	switch (op.envPhase) {
	case 0:
		rate = op.ar;
		break;
	case 1:
		rate = op.dr;
		break;
	case 2:
		rate = op.sr;
		break;
	case 3:
		rate = op.rr * 2 + 1;
		break;
	default:
		return;
	}
	int r = rate ? 2 * rate + keyScale : 0;
	if (r > 63)
		r = 63;
	double step = envelopeStep(r) * rateScale;
	switch (op.envPhase) {
	case 0:
		if (r >= 62)
			op.env = 0;
		else
			op.env -= (op.env + 16.0) * step / 8.0;
		if (op.env <= 0) {
			op.env = 0;
			op.envPhase = 1;
		}
		break;
	case 1: {
		double sustain = op.sl == 15 ? kEnvMax : op.sl * 32.0;
		op.env += step;
		if (op.env >= sustain) {
			op.env = sustain;
			op.envPhase = 2;
		}
		break;
	}
	default:
		op.env += step;
		if (op.env >= kEnvMax) {
			op.env = kEnvMax;
			if (op.envPhase == 3)
				op.envPhase = 4;
		}
		break;
	}
}

double SegaAudioInterface::operatorSample(FMChannel &ch, Operator &op, double modulation, double rateScale) {
	stepEnvelope(ch, op, rateScale);
	double multiple = op.mul ? op.mul : 0.5;
	double freq = ch.fnum * (double)(1 << ch.block) * kFMRate / 2097152.0 * multiple;
	double attenuation = op.env + op.tl * 8.0;
	double level = attenuation >= kEnvMax ? 0.0 : pow(2.0, -attenuation / 64.0);
	double out = sin(kTwoPi * (op.phase + modulation)) * level;
	op.phase += freq * rateScale / kFMRate;
	op.phase -= floor(op.phase);
	op.out = out;
	return out;
}

double SegaAudioInterface::fmChannelSample(FMChannel &ch, double rateScale) {
	Operator *o = ch.ops;
	double fb = ch.feedback ? (ch.fb[0] + ch.fb[1]) * (double)(1 << ch.feedback) / 128.0 : 0.0;
	double s1 = operatorSample(ch, o[0], fb, rateScale);
	ch.fb[1] = ch.fb[0];
	ch.fb[0] = s1;
	const double m = kModulationDepth;
	double s2, s3, out;
	switch (ch.algorithm) {
	case 0:
		s2 = operatorSample(ch, o[1], s1 * m, rateScale);
		s3 = operatorSample(ch, o[2], s2 * m, rateScale);
		out = operatorSample(ch, o[3], s3 * m, rateScale);
		break;
	case 1:
		s2 = operatorSample(ch, o[1], 0, rateScale);
		s3 = operatorSample(ch, o[2], (s1 + s2) * m, rateScale);
		out = operatorSample(ch, o[3], s3 * m, rateScale);
		break;
	case 2:
		s2 = operatorSample(ch, o[1], 0, rateScale);
		s3 = operatorSample(ch, o[2], s2 * m, rateScale);
		out = operatorSample(ch, o[3], (s1 + s3) * m, rateScale);
		break;
	case 3:
		s2 = operatorSample(ch, o[1], s1 * m, rateScale);
		s3 = operatorSample(ch, o[2], 0, rateScale);
		out = operatorSample(ch, o[3], (s2 + s3) * m, rateScale);
		break;
	case 4:
		s2 = operatorSample(ch, o[1], s1 * m, rateScale);
		s3 = operatorSample(ch, o[2], 0, rateScale);
		out = s2 + operatorSample(ch, o[3], s3 * m, rateScale);
		break;
	case 5:
		out = operatorSample(ch, o[1], s1 * m, rateScale) + operatorSample(ch, o[2], s1 * m, rateScale) +
		      operatorSample(ch, o[3], s1 * m, rateScale);
		break;
	case 6:
		out = operatorSample(ch, o[1], s1 * m, rateScale) + operatorSample(ch, o[2], 0, rateScale) +
		      operatorSample(ch, o[3], 0, rateScale);
		break;
	default:
		out = s1 + operatorSample(ch, o[1], 0, rateScale) + operatorSample(ch, o[2], 0, rateScale) +
		      operatorSample(ch, o[3], 0, rateScale);
		break;
	}
	if (out > 1.0)
		out = 1.0;
	if (out < -1.0)
		out = -1.0;
	return out;
}

void SegaAudioInterface::runTimers(double chipSamples) {
	if (_timerControl & 1) {
		_timerACount += chipSamples;
		double period = 1024 - _timerA;
		while (_timerACount >= period) {
			_timerACount -= period;
			if (_driver)
				_driver->timerCallbackA();
		}
	}
	if (_timerControl & 2) {
		_timerBCount += chipSamples;
		double period = 16.0 * (256 - _timerB);
		while (_timerBCount >= period) {
			_timerBCount -= period;
			if (_driver)
				_driver->timerCallbackB();
		}
	}
}

// ---- PCM chip ----

void SegaAudioInterface::loadPCMData(uint16 address, const uint8 *data, uint16 length) {
	Common::StackLock lock(_mutex);
	if (!data)
		return;
	for (uint32 i = 0; i < length; i++)
		_pcmMemory[(address + i) & 0xFFFF] = data[i];
}

void SegaAudioInterface::playPCMChannel(uint8 channel, uint8 start, uint16 loop, uint16 step, uint8 pan, uint8 volume) {
	Common::StackLock lock(_mutex);
	if (channel >= kPCMChannels)
		return;
	PCMChannel &ch = _pcm[channel];
	ch.stream.reset();
	ch.pos = (uint32)(start << 8) << 11;
	ch.loop = loop;
	ch.step = step;
	ch.pan = pan;
	ch.volume = volume;
	ch.playing = true;
}

void SegaAudioInterface::playPCMStream(const Common::SharedPtr<Common::ReadStream> &stream, uint8 start,
                                       uint16 bufferSize, uint8 channel, uint16 step, uint8 pan, uint8 volume) {
	Common::StackLock lock(_mutex);
	if (channel >= kPCMChannels || !stream || bufferSize == 0)
		return;
	PCMChannel &ch = _pcm[channel];
	ch.stream = stream;
	ch.bufferStart = start << 8;
	ch.bufferSize = bufferSize;
	ch.pos = 0;
	ch.step = step;
	ch.pan = pan;
	ch.volume = volume;
	byte first;
	ch.playing = stream->read(&first, 1) == 1 && first != 0xFF;
	if (ch.playing)
		_pcmMemory[ch.bufferStart] = first;
	else
		ch.stream.reset();
}

void SegaAudioInterface::stopPCMChannel(uint8 channel) {
	Common::StackLock lock(_mutex);
	if (channel >= kPCMChannels)
		return;
	_pcm[channel].playing = false;
	_pcm[channel].stream.reset();
}

bool SegaAudioInterface::isPCMChannelPlaying(uint8 channel) const {
	Common::StackLock lock(const_cast<Common::Mutex &>(_mutex));
	return channel < kPCMChannels && _pcm[channel].playing;
}

int SegaAudioInterface::pcmSample(PCMChannel &ch, double stepScale) {
	uint8 b;
	if (ch.stream) {
		// pos counts samples of the stream x 2048; the byte under it was read into the buffer area.
		uint32 index = ch.pos >> 11;
		b = _pcmMemory[(ch.bufferStart + index % ch.bufferSize) & 0xFFFF];
		uint32 next = ch.pos + (uint32)(ch.step * stepScale);
		for (uint32 i = index + 1; i <= (next >> 11); i++) {
			byte nb;
			if (ch.stream->read(&nb, 1) != 1 || nb == 0xFF) {
				ch.playing = false;
				ch.stream.reset();
				break;
			}
			_pcmMemory[(ch.bufferStart + i % ch.bufferSize) & 0xFFFF] = nb;
		}
		ch.pos = next;
	} else {
		b = _pcmMemory[(ch.pos >> 11) & 0xFFFF];
		if (b == 0xFF) {
			// The end mark: on at the loop address, unless nothing but silence lies from there to
			// the next mark, which ends the sound.
			bool sound = false;
			uint32 a = ch.loop;
			for (uint32 n = 0; n < kPCMMemorySize && _pcmMemory[a & 0xFFFF] != 0xFF; n++, a++) {
				if (_pcmMemory[a & 0xFFFF] & 0x7F) {
					sound = true;
					break;
				}
			}
			if (!sound) {
				ch.playing = false;
				return 0;
			}
			ch.pos = (uint32)ch.loop << 11;
			b = _pcmMemory[ch.loop];
		}
		ch.pos = (ch.pos + (uint32)(ch.step * stepScale)) & ((kPCMMemorySize << 11) - 1);
	}
	// Sign and magnitude: bit 7 set is positive.
	return (b & 0x80) ? (b & 0x7F) : -(b & 0x7F);
}

void SegaAudioInterface::generate(int16 *buffer, int frames) {
	const double fmScale = (double)kFMRate / _rate;
	const double pcmScale = (double)kPCMRate / _rate;
	for (int f = 0; f < frames; f++) {
		runTimers(fmScale);
		double left = 0, right = 0;
		for (int c = 0; c < kFMChannels; c++) {
			FMChannel &ch = _fm[c];
			double s = fmChannelSample(ch, fmScale) * kFMChannelLevel * gainFor(c);
			if (ch.left)
				left += s;
			if (ch.right)
				right += s;
		}
		for (int c = 0; c < kPCMChannels; c++) {
			PCMChannel &ch = _pcm[c];
			if (!ch.playing)
				continue;
			double s = pcmSample(ch, pcmScale) * (ch.volume / 255.0) * 32.0 * gainFor(kMaskPCMShift + c);
			left += s * (ch.pan & 15) / 15.0;
			right += s * (ch.pan >> 4) / 15.0;
		}
		if (left > 32767)
			left = 32767;
		if (left < -32768)
			left = -32768;
		if (right > 32767)
			right = 32767;
		if (right < -32768)
			right = -32768;
		buffer[2 * f] = (int16)left;
		buffer[2 * f + 1] = (int16)right;
	}
}
