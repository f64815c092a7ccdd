#include "audio/segaaudio.h"

#include "audio/audiostream.h"

#include <math.h>
#include <string.h>

namespace {

// The FM chip's arithmetic, all in integers. Attenuation counts 1/256 of a halving in the
// operators' log-sine domain and 0.09375 dB (4 of those) in the envelope's; an operator's output
// is a signed 14-bit value, the channel's sum too.
const double kPi = 3.14159265358979323846;
const int kEnvMax = 1023;
const int kSustainMax = 992; // sustain level 15: 93 dB
const int kOutMax = 8191;
const double kFMScale = 3.0 / (4.0 * 255.0);
enum { kAttack, kDecay, kSustain, kRelease, kOff };

// Phase steps carry 6 bits below the chip's 20-bit phase; the sine is read from its top 10 bits.
const int kPhaseFraction = 6;
const uint32 kPhaseMask = (1u << (20 + kPhaseFraction)) - 1;
const uint32 kIncMask = (1u << (17 + kPhaseFraction)) - 1;

// Detune in steps of the 20-bit phase a chip sample, by DT1 1-3 and key code.
const uint8 kDetune[3][32] = {
	{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
	{1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
	{2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// Envelope steps of a rate's eight-clock pattern: rates below 48 move by one on the clocks they
// take, those above by 1 to 8 on every clock.
const uint8 kEnvSteps[4][8] = {
	{0, 1, 0, 1, 0, 1, 0, 1},
	{0, 1, 0, 1, 1, 1, 0, 1},
	{0, 1, 1, 1, 0, 1, 1, 1},
	{0, 1, 1, 1, 1, 1, 1, 1},
};
const uint8 kFastEnvSteps[16][8] = {
	{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
	{2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
	{4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
	{8, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8},
};

// The LFO's step a chip sample for its eight rates (3.98 to 72.2 Hz at 53267 samples a second).
#define LFO_STEP(hz) ((uint32)((hz) * 4294967296.0 / 53267.0 + 0.5))
const uint32 kLfoSteps[8] = {LFO_STEP(3.98), LFO_STEP(5.56), LFO_STEP(6.02), LFO_STEP(6.37),
                             LFO_STEP(6.88), LFO_STEP(9.63), LFO_STEP(48.1), LFO_STEP(72.2)};
#undef LFO_STEP
// The vibrato's peak in cents by PMS; the tremolo's depth of 126 envelope steps (11.8 dB) shifted
// right by AMS 1-3 (1.4, 5.9 and 11.8 dB).
const double kPmCents[8] = {0, 3.4, 6.7, 10, 14, 20, 40, 80};
const uint8 kAmShift[4] = {8, 3, 1, 0};
// The vibrato's triangle runs -kPmSteps to kPmSteps over a cycle.
const int kPmSteps = 32;

// The chip's tables: the log-sine of half a cycle (the attenuation of sin((i + 0.5) / 1024 of a
// cycle), the quarter's 256 values and their mirror), the exponent of one halving in 256 steps
// (on 14 bits), and the vibrato's frequency factors (2^16 = 1) by PMS and triangle step.
struct FMTables {
	uint16 logSin[512];
	uint16 exp[256];
	int32 pm[8][2 * kPmSteps + 1];
	FMTables() {
		for (int i = 0; i < 256; i++) {
			double s = sin((i + 0.5) * kPi / 512.0);
			logSin[i] = logSin[511 - i] = (uint16)(-log(s) / log(2.0) * 256.0 + 0.5);
			exp[i] = (uint16)((uint16)(pow(2.0, (255 - i) / 256.0) * 1024.0 + 0.5) << 2);
		}
		for (int p = 0; p < 8; p++)
			for (int v = -kPmSteps; v <= kPmSteps; v++)
				pm[p][v + kPmSteps] = (int32)((pow(2.0, kPmCents[p] * v / kPmSteps / 1200.0) - 1.0) * 65536.0 +
				                             (v < 0 ? -0.5 : 0.5));
	}
};

const FMTables &tables() {
	static const FMTables t;
	return t;
}
const FMTables &g_tables = tables();

// The key code of a frequency: the block and the top bit of the number, and a second bit from the
// three below it.
uint8 keyCodeOf(uint16 fnum, uint8 block) {
	int f11 = (fnum >> 10) & 1;
	int low = (fnum >> 7) & 7;
	int n3 = f11 ? low != 0 : low == 7;
	return (uint8)((block << 2) | (f11 << 1) | n3);
}

// An operator's output for a 10-bit phase and an attenuation in log-sine steps (at most 0xDFF:
// from 13 halvings on it is silent).
inline int32 operatorOutput(uint32 phase, int atten) {
	int a = g_tables.logSin[phase & 0x1FF] + atten;
	if (a > 0xDFF)
		a = 0xDFF;
	int32 out = g_tables.exp[a & 0xFF] >> (a >> 8);
	int32 sign = -(int32)((phase >> 9) & 1);
	return (out ^ sign) - sign;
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
	  _timerACount(0), _timerBCount(0), _ch3Mode(0), _ch3Latch(0), _lfoOn(false), _lfoRate(0), _lfoPhase(0),
	  _egCounter(0), _egDivider(0), _chipFrac(0), _fracScale(0), _fmActive(0), _sfxMask(0), _musicVolume(255),
	  _sfxVolume(255) {
	memset(_fm, 0, sizeof(_fm));
	for (FMChannel &ch : _fm) {
		ch.left = ch.right = true;
		for (Operator &op : ch.ops) {
			op.envPhase = kOff;
			op.env = op.atten = kEnvMax;
		}
	}
	memset(_ch3Fnum, 0, sizeof(_ch3Fnum));
	memset(_ch3Block, 0, sizeof(_ch3Block));
	memset(_chipPrev, 0, sizeof(_chipPrev));
	memset(_chipCur, 0, sizeof(_chipCur));
	memset(_fmGain, 0, sizeof(_fmGain));
	memset(_regs, 0, sizeof(_regs));
	memset(_pcmMemory, 0xFF, sizeof(_pcmMemory));
	for (PCMChannel &ch : _pcm) {
		ch.playing = false;
		ch.pos = 0;
		ch.loop = 0;
		ch.step = 0;
		ch.carry = 0;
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
	_fracScale = (4096u << 16) / (uint32)_rate;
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

int SegaAudioInterface::gainFor(int maskBit) const {
	return (_sfxMask >> maskBit) & 1 ? _sfxVolume : _musicVolume;
}

// ---- FM chip ----

void SegaAudioInterface::writeReg(uint8 part, uint8 reg, uint8 value) {
	Common::StackLock lock(_mutex);
	part &= 1;
	_regs[part][reg] = value;
	if (part == 0 && reg < 0x30) {
		switch (reg) {
		case 0x22:
			// Bit 3 runs the LFO, bits 0-2 its rate; stopped, it rests at the start of its cycle.
			_lfoOn = (value & 8) != 0;
			_lfoRate = value & 7;
			if (!_lfoOn)
				_lfoPhase = 0;
			break;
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
			// Bit 0 runs timer A, bit 1 timer B; starting a timer loads its counter. Bits 6-7
			// give channel 3's operators S1-S3 frequencies of their own.
			if ((value & 1) && !(_timerControl & 1))
				_timerACount = 0;
			if ((value & 2) && !(_timerControl & 2))
				_timerBCount = 0;
			_timerControl = value;
			if ((value >> 6) != _ch3Mode) {
				_ch3Mode = value >> 6;
				updateIncrements(_fm[2], _fm[2].pmLevel);
			}
			break;
		case 0x28:
			keyOnOff(value);
			break;
		default:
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
		updateIncrements(ch, ch.pmLevel);
		break;
	case 0xA4:
		ch.fnumLatch = value & 0x3F;
		break;
	case 0xA8:
		// Channel 3's own frequencies, in part 0: 0xA9 for S1, 0xAA for S2, 0xA8 for S3.
		if (part == 0) {
			static const int kSupplementToOp[3] = {2, 0, 1};
			int op = kSupplementToOp[chInPart];
			_ch3Fnum[op] = ((_ch3Latch & 7) << 8) | value;
			_ch3Block[op] = (_ch3Latch >> 3) & 7;
			updateIncrements(_fm[2], _fm[2].pmLevel);
		}
		break;
	case 0xAC:
		if (part == 0)
			_ch3Latch = value & 0x3F;
		break;
	case 0xB0:
		ch.feedback = (value >> 3) & 7;
		ch.algorithm = value & 7;
		break;
	case 0xB4:
		ch.left = (value & 0x80) != 0;
		ch.right = (value & 0x40) != 0;
		ch.ams = (value >> 4) & 3;
		if ((value & 7) != ch.pms) {
			ch.pms = value & 7;
			updateIncrements(ch, ch.pmLevel);
		}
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
		updateIncrements(ch, ch.pmLevel);
		break;
	case 0x40:
		o.tl = value & 0x7F;
		o.atten = o.env + (o.tl << 3);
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
		return;
	}
	setEnvPhase(o, o.envPhase);
}

// A phase of the envelope and its rate: 2 x the register's rate (the release's 4 bits as
// 2 x rate + 1) plus the key scaling, the key code shifted by 3 - KS, at most 63; 0 stays 0.
void SegaAudioInterface::setEnvPhase(Operator &o, uint8 phase) {
	o.envPhase = phase;
	int rate;
	switch (phase) {
	case kAttack:
		rate = o.ar;
		break;
	case kDecay:
		rate = o.dr;
		break;
	case kSustain:
		rate = o.sr;
		break;
	case kRelease:
		rate = o.rr * 2 + 1;
		break;
	default:
		rate = 0;
		break;
	}
	int r = rate ? 2 * rate + (o.keyCode >> (3 - o.ks)) : 0;
	o.egRate = (uint8)(r > 63 ? 63 : r);
}

// The phase steps of a channel's operators: the frequency number, moved by the vibrato's step
// (a factor in 2^16 of one) and shifted by the block, plus the detune by the key code, times the
// multiple (0 a half).
void SegaAudioInterface::updateIncrements(FMChannel &ch, int pmLevel) {
	ch.pmLevel = pmLevel;
	const bool special = &ch == &_fm[2] && _ch3Mode != 0;
	const int32 pm = tables().pm[ch.pms][pmLevel + kPmSteps];
	for (int i = 0; i < 4; i++) {
		Operator &o = ch.ops[i];
		uint16 fnum = special && i < 3 ? _ch3Fnum[i] : ch.fnum;
		uint8 block = special && i < 3 ? _ch3Block[i] : ch.block;
		uint8 keyCode = keyCodeOf(fnum, block);
		if (keyCode != o.keyCode) {
			o.keyCode = keyCode;
			setEnvPhase(o, o.envPhase);
		}
		int32 f = ((int32)fnum << kPhaseFraction) + (((int32)fnum * pm) >> (16 - kPhaseFraction));
		int32 inc = (f << block) >> 1;
		if (o.dt & 3) {
			int32 d = (int32)kDetune[(o.dt & 3) - 1][o.keyCode] << kPhaseFraction;
			inc += (o.dt & 4) ? -d : d;
		}
		uint32 u = (uint32)inc & kIncMask;
		o.inc = o.mul ? u * o.mul : u >> 1;
	}
}

void SegaAudioInterface::keyOnOff(uint8 value) {
	int code = value & 7;
	if ((code & 3) == 3)
		return;
	const int c = (code & 4) ? 3 + (code & 3) : code;
	FMChannel &ch = _fm[c];
	if (value & 0xF0)
		_fmActive |= 1 << c;
	for (int op = 0; op < 4; op++) {
		Operator &o = ch.ops[op];
		bool on = (value >> (4 + op)) & 1;
		if (on && !o.keyOn) {
			o.phase = 0;
			setEnvPhase(o, kAttack);
			// The two fastest attack rates reach full level at once.
			if (o.egRate >= 62) {
				o.env = 0;
				o.atten = o.tl << 3;
				setEnvPhase(o, kDecay);
			}
		} else if (!on && o.keyOn && o.envPhase < kRelease) {
			setEnvPhase(o, kRelease);
		}
		o.keyOn = on;
	}
}

// One envelope clock (every third chip sample) for every operator. Rate 4n + k takes every
// 2^(11 - n)th clock below 48 and moves by its pattern's step.
void SegaAudioInterface::stepEnvelopes() {
	_egCounter++;
	if (!_fmActive)
		return;
	// The clock serves the rates of shifts up to its count's trailing zeros.
	int zeros = 0;
	while (zeros < 11 && !((_egCounter >> zeros) & 1))
		zeros++;
	// The channels with an operator sounding, up to the last of them.
	for (int c = 0; (_fmActive >> c) != 0; c++) {
		if (!((_fmActive >> c) & 1))
			continue;
		FMChannel &ch = _fm[c];
		if (ch.ops[0].envPhase == kOff && ch.ops[1].envPhase == kOff && ch.ops[2].envPhase == kOff &&
		    ch.ops[3].envPhase == kOff) {
			_fmActive &= ~(1 << c);
			continue;
		}
		for (Operator &o : ch.ops) {
			// The first decay ends where it finds the attenuation at the sustain level.
			if (o.envPhase == kDecay && o.env >= (o.sl == 15 ? kSustainMax : o.sl * 32))
				setEnvPhase(o, kSustain);
			const int r = o.egRate;
			if (r < 2 || o.envPhase == kOff)
				continue;
			int step;
			if (r < 48) {
				int shift = 11 - (r >> 2);
				if (shift > zeros)
					continue;
				step = kEnvSteps[r & 3][(_egCounter >> shift) & 7];
			} else {
				step = kFastEnvSteps[r - 48][_egCounter & 7];
			}
			if (!step)
				continue;
			int env;
			if (o.envPhase == kAttack) {
				// The attack falls by a sixteenth of the way to full level times the step.
				env = r >= 62 ? 0 : o.env + ((~(int32)o.env * step) >> 4);
				if (env <= 0) {
					env = 0;
					setEnvPhase(o, kDecay);
				}
			} else {
				env = o.env + step;
				if (env >= kEnvMax) {
					env = kEnvMax;
					if (o.envPhase == kRelease)
						setEnvPhase(o, kOff);
				}
			}
			o.env = (uint16)env;
			o.atten = (uint16)(env + (o.tl << 3));
		}
	}
}

int32 SegaAudioInterface::fmChannelSample(FMChannel &ch, int amLevel) {
	Operator *o = ch.ops;
	const int am = amLevel >> kAmShift[ch.ams];
	// Each operator's phase steps on; its attenuation is the envelope, the total level in 0.75 dB
	// steps and, with its AM bit, the tremolo.
	uint32 phase[4];
	int atten[4];
	for (int i = 0; i < 4; i++) {
		phase[i] = o[i].phase >> (10 + kPhaseFraction);
		o[i].phase = (o[i].phase + o[i].inc) & kPhaseMask;
		int a = o[i].atten + (o[i].am ? am : 0);
		atten[i] = (a > kEnvMax ? kEnvMax : a) << 2;
	}
	// A modulator moves the next operator's 10-bit phase by half its output; S1's feedback by its
	// last two outputs shifted by 10 - FB.
	int32 fb = ch.feedback ? (ch.fb[0] + ch.fb[1]) >> (10 - ch.feedback) : 0;
	int32 s1 = operatorOutput((phase[0] + fb) & 1023, atten[0]);
	ch.fb[1] = ch.fb[0];
	ch.fb[0] = s1;
#define OP(i, mod) operatorOutput((phase[i] + ((mod) >> 1)) & 1023, atten[i])
	int32 s2, s3, sum;
	switch (ch.algorithm) {
	case 0:
		s2 = OP(1, s1);
		s3 = OP(2, s2);
		sum = OP(3, s3);
		break;
	case 1:
		s2 = OP(1, 0);
		s3 = OP(2, s1 + s2);
		sum = OP(3, s3);
		break;
	case 2:
		s2 = OP(1, 0);
		s3 = OP(2, s2);
		sum = OP(3, s1 + s3);
		break;
	case 3:
		s2 = OP(1, s1);
		s3 = OP(2, 0);
		sum = OP(3, s2 + s3);
		break;
	case 4:
		s2 = OP(1, s1);
		s3 = OP(2, 0);
		sum = s2 + OP(3, s3);
		break;
	case 5:
		sum = OP(1, s1) + OP(2, s1) + OP(3, s1);
		break;
	case 6:
		sum = OP(1, s1) + OP(2, 0) + OP(3, 0);
		break;
	default:
		sum = s1 + OP(1, 0) + OP(2, 0) + OP(3, 0);
		break;
	}
#undef OP
	return sum > kOutMax ? kOutMax : (sum < -kOutMax ? -kOutMax : sum);
}

void SegaAudioInterface::runTimers() {
	if (_timerControl & 1) {
		if (++_timerACount >= 1024u - _timerA) {
			_timerACount = 0;
			if (_driver)
				_driver->timerCallbackA();
		}
	}
	if (_timerControl & 2) {
		if (++_timerBCount >= 16u * (256 - _timerB)) {
			_timerBCount = 0;
			if (_driver)
				_driver->timerCallbackB();
		}
	}
}

// One sample at the chip's own rate into _chipCur.
void SegaAudioInterface::renderChipSample() {
	runTimers();
	if (++_egDivider == 3) {
		_egDivider = 0;
		stepEnvelopes();
	}
	// The LFO's 128 steps: the tremolo a triangle of 0 to 126 envelope steps, the vibrato one of
	// -32 to 32 (a quarter cycle rising from 0).
	int amLevel = 0, pmLevel = 0;
	if (_lfoOn) {
		_lfoPhase += kLfoSteps[_lfoRate];
		int step = _lfoPhase >> 25;
		amLevel = step < 64 ? 2 * step : 2 * (127 - step);
		int q = step & 63;
		pmLevel = q < 32 ? q : 64 - q;
		if (step >= 64)
			pmLevel = -pmLevel;
	}
	int32 left = 0, right = 0;
	// The channels with an operator sounding, up to the last of them: a chip with none sounding
	// (a second chip kept for its timers or its sample channels) costs its timers and clocks.
	for (int c = 0; (_fmActive >> c) != 0; c++) {
		if (!((_fmActive >> c) & 1))
			continue;
		FMChannel &ch = _fm[c];
		int level = ch.pms ? pmLevel : 0;
		if (level != ch.pmLevel)
			updateIncrements(ch, level);
		int32 s = fmChannelSample(ch, amLevel) * _fmGain[c];
		if (ch.left)
			left += s;
		if (ch.right)
			right += s;
	}
	_chipPrev[0] = _chipCur[0];
	_chipPrev[1] = _chipCur[1];
	_chipCur[0] = left;
	_chipCur[1] = right;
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
	ch.carry = 0;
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
	ch.carry = 0;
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

// The chip moves a channel on by step / 2048 samples 32,552 times a second: per output frame
// step x 32,552 / rate 2048ths, the remainder carried to the next frame so that no rate plays a
// sound slow or flat.
uint32 SegaAudioInterface::pcmAdvance(PCMChannel &ch) const {
	const uint64 t = (uint64)ch.step * kPCMRate + ch.carry;
	ch.carry = (uint32)(t % (uint32)_rate);
	return (uint32)(t / (uint32)_rate);
}

int SegaAudioInterface::pcmSample(PCMChannel &ch) {
	uint8 b;
	if (ch.stream) {
		// pos counts samples of the stream x 2048; the byte under it was read into the buffer area.
		uint32 index = ch.pos >> 11;
		b = _pcmMemory[(ch.bufferStart + index % ch.bufferSize) & 0xFFFF];
		uint32 next = ch.pos + pcmAdvance(ch);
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
		ch.pos = (ch.pos + pcmAdvance(ch)) & ((kPCMMemorySize << 11) - 1);
	}
	// Sign and magnitude: bit 7 set is positive.
	return (b & 0x80) ? (b & 0x7F) : -(b & 0x7F);
}

void SegaAudioInterface::generate(int16 *buffer, int frames) {
	for (int c = 0; c < kFMChannels; c++)
		_fmGain[c] = gainFor(c);
	// With no channel sounding, both timers stopped and its last two samples silent, the FM
	// chip's samples stay 0 until a register is written, which nothing does while these frames
	// are made: its clocks are stepped on in one go.
	const bool fmIdle = !_fmActive && !(_timerControl & 3) && !_chipPrev[0] && !_chipPrev[1] && !_chipCur[0] &&
	                    !_chipCur[1];
	uint32 idleSamples = 0;
	for (int f = 0; f < frames; f++) {
		// The FM chip at its own rate, read between its last two samples: _chipFrac counts
		// output rates of the chip's, kFMRate an output frame.
		_chipFrac += kFMRate;
		while (_chipFrac >= (uint32)_rate) {
			_chipFrac -= _rate;
			if (fmIdle)
				idleSamples++;
			else
				renderChipSample();
		}
		int32 frac = (int32)((_chipFrac * _fracScale) >> 16);
		int32 l = _chipPrev[0] + (int32)(((int64)(_chipCur[0] - _chipPrev[0]) * frac) >> 12);
		int32 r = _chipPrev[1] + (int32)(((int64)(_chipCur[1] - _chipPrev[1]) * frac) >> 12);
		// The samples carry the volume (255 full) on 14 bits: a full carrier at full volume
		// gives three quarters of the 16-bit range, and six of them may clip.
		double left = l * kFMScale, right = r * kFMScale;
		for (int c = 0; c < kPCMChannels; c++) {
			PCMChannel &ch = _pcm[c];
			if (!ch.playing)
				continue;
			double s = pcmSample(ch) * (ch.volume / 255.0) * 32.0 * (gainFor(kMaskPCMShift + c) / 255.0);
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
	if (idleSamples)
		stepIdleClocks(idleSamples);
}

// What renderChipSample does to the clocks of a chip with no channel sounding and no timer
// running, for n samples.
void SegaAudioInterface::stepIdleClocks(uint32 n) {
	const uint32 ticks = _egDivider + n;
	_egDivider = (uint8)(ticks % 3);
	_egCounter += ticks / 3;
	if (_lfoOn)
		_lfoPhase += n * kLfoSteps[_lfoRate];
}
