/*
 * Plays one voice of a byte-coded sequence on the FM chip, or packs rhythm notes into a shared
 * message. Each update of a melodic voice adds its speed to a tempo accumulator; on a carry
 * nextTick counts the current note down and, when it runs out, interpret reads bytes until a note
 * or a break ends the step. Between carries only bends, vibrato and volume move. The channels
 * share SndDriverState, whose flags decide whether music or a sound effect may write to ids 4 and
 * 5. initSound has to set the track bounds first, since checkPtr tests reads against them.
 */
#include "veltrink/sound_channel_scd.h"

#include <stdarg.h>

#include "audio/segaaudio.h"
#include "common/endian.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "veltrink/resource.h"
#include "veltrink/sound_device_scd.h"

namespace Veltrink {

// The text is built and the argument list closed before error(), because error() does not return.
void fmDataDamaged(const char *caller, const char *format, ...) {
	va_list args;
	va_start(args, format);
	const Common::String what = Common::String::vformat(format, args);
	va_end(args);
	error("%s: %s(): %s", FIO::_resFileList[SegaSoundDevice::kFileFMDriver], caller, what.c_str());
}

namespace {

// A read of a sequence outside its track: the game's own words, then the file and why.
void invalidMemoryAccess(const char *caller, const char *why, int soundId) {
	error("%s: %s(): Invalid memory access attempt (the sequence of sound %d %s)",
	      FIO::_resFileList[SegaSoundDevice::kFileFMDriver], caller, soundId, why);
}

} // End of anonymous namespace

namespace {

// By algorithm: bit 7 operator 4 is a carrier, bit 6 operator 3, bit 5 operator 2, bit 4 operator 1.
const uint8 kCarrier[8] = { 0x80, 0x80, 0x80, 0x80, 0xA0, 0xE0, 0xE0, 0xF0 };
// By operator 1..4.
const uint8 kOperatorOffset[4] = { 0, 8, 4, 12 };
const uint8 kTotalLevelReg[4] = { 0x40, 0x48, 0x44, 0x4C };
// Register 0xB4 keeps these bits when parameter 0..3 is set.
const uint8 kParameterMask[4] = { 0xC0, 0xF0, 0xCF, 0x3F };
// Pan by position 0..3.
const uint8 kPanPositions[4] = { 0x80, 0xC0, 0x40, 0x00 };

// Twelve entries hold whole cycles of 2, 4, 3 and 3 positions, so panEffect can wrap one index at
// 12 for each pattern without breaking its rhythm. 0x80 is the left speaker, 0x40 the right, 0xC0
// both.
const uint8 kPanPatterns[4][12] = {
	{ 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80 },
	{ 0xC0, 0x40, 0xC0, 0x80, 0xC0, 0x40, 0xC0, 0x80, 0xC0, 0x40, 0xC0, 0x80 },
	{ 0xC0, 0x40, 0x80, 0xC0, 0x40, 0x80, 0xC0, 0x40, 0x80, 0xC0, 0x40, 0x80 },
	{ 0xC0, 0x80, 0x40, 0xC0, 0x80, 0x40, 0xC0, 0x80, 0x40, 0xC0, 0x80, 0x40 }
};

// Frequency numbers of one octave; the octave goes above them as the chip's block, in bits 11 to
// 13.
const uint16 kSemitoneFnum[12] = { 644, 682, 722, 766, 811, 859, 911, 965, 1022, 1083, 1147, 1215 };
// The distance to the next semitone, such as 682 - 644 = 38 for the first. setFrequency adds the
// share of it that the low pitch byte asks for.
const uint8 kSemitoneStep[12] = { 38, 40, 44, 45, 48, 52, 54, 57, 61, 64, 68, 73 };
// Semitones 96 to 127.
const uint16 kHighFrequency[32] = {
	15624, 107, 113, 120, 127, 135, 143, 151, 161, 170, 180, 191, 202, 214, 227, 241,
	255, 270, 286, 303, 322, 341, 361, 383, 405, 429, 455, 482, 511, 541, 573, 607
};
const uint8 kHighStep[32] = {
	6, 7, 7, 7, 8, 8, 8, 10, 9, 10, 11, 11, 12, 13, 14, 14,
	15, 16, 17, 36, 19, 20, 22, 22, 24, 26, 27, 29, 30, 32, 34, 37
};

// k must be 0 to 127. Semitone 57 lies in octave 57 / 12 = 4 and gives 4 * 2048 + 1083 = 9275.
// From 96 on the octave would be 8, which three block bits cannot hold, so a table answers.
uint16 frequencyBase(uint k) {
	return k < 96 ? (uint16)((k / 12) * 2048 + kSemitoneFnum[k % 12]) : kHighFrequency[k - 96];
}

uint8 frequencyStep(uint k) {
	return k < 96 ? kSemitoneStep[k % 12] : kHighStep[k - 96];
}

// One triangle over k 0 to 63: it rises to 32 at k = 32 and falls again, so k = 40 gives 24.
// getVbrModifier adds the sign.
uint8 vibratoWave(uint k) {
	return (uint8)(k <= 32 ? k : 64 - k);
}

// The noise of the special pitch effect: 512 fixed bytes read as big-endian 16-bit values at
// every byte position, with one pad byte after them.
struct PitchSpecialTable {
	uint8 bytes[513];
	PitchSpecialTable() {
		static const uint8 head[16] = { 0x9f, 0x3c, 0xb2, 0x52, 0xaf, 0x45, 0xc7, 0x89,
		                                0x10, 0x7f, 0xe0, 0x9d, 0xdc, 0x1f, 0x61, 0x16 };
		static const uint8 tail[5] = { 0xb7, 0x49, 0xe9, 0x7b, 0x64 };
		for (int i = 0; i < 16; ++i)
			bytes[i] = head[i];
		// Bytes 16 to 507 come from a 16-bit shift register. The xor of bits 0, 2, 3 and 5 goes
		// back in at bit 15 and is also the next output bit, highest bit of a byte first. The
		// start value must not be zero, or the register would yield nothing but zeros.
		uint16 lfsr = 0xACE1;
		for (int i = 16; i < 508; ++i) {
			uint8 b = 0;
			for (int bit = 0; bit < 8; ++bit) {
				const uint16 out = (uint16)((lfsr ^ (lfsr >> 2) ^ (lfsr >> 3) ^ (lfsr >> 5)) & 1);
				lfsr = (uint16)((lfsr >> 1) | (out << 15));
				b = (uint8)((b << 1) | out);
			}
			bytes[i] = b;
		}
		// Fills bytes 508 to 512. Byte 512 serves only as the low half of the value read at
		// position 511.
		for (int i = 0; i < 5; ++i)
			bytes[508 + i] = tail[i];
	}
};

// The table is built on the first call and shared by the channels from then on.
const PitchSpecialTable &pitchSpecialTable() {
	static const PitchSpecialTable table;
	return table;
}

} // End of anonymous namespace

// Both volumes start at 0, which mutes the output; 255 is the value that recalcAndSetChannelVolume
// treats as unscaled.
void SndDriverState::clear() {
	musicVolume = masterVolume = 0;
	stateFlags = volumeUpdateMask = activeMusicChannels = 0;
	message[0] = message[1] = message[2] = 0;
	lastSfxId[0] = lastSfxId[1] = 0;
	restoreVoice[0] = restoreVoice[1] = 0;
	statusEvents = status = 0;
}

// ---------------------------------------------------------------------------------------------
// Set-up and state

RaveloMCDSndChannel::RaveloMCDSndChannel(uint8 number, SegaAudioInterface *sai, SndDriverState &state)
	: _seqStart(nullptr), _seqEnd(nullptr), _id(number > 7 ? number - 4 : number), _number(number),
	  _part(number > 2 ? 1 : 0), _chanInPart(number < 7 ? number % 3 : (number - 1) % 3), _sai(sai),
	  _instrumentData(nullptr), _instrumentDataSize(0), _state(state) {
	// clear() leaves most of these alone, so they get their first value here. Numbers 8 and 9
	// become ids 4 and 5 and land on the same chip channel as numbers 4 and 5: for 8, part 1 and
	// (8 - 1) % 3 = 1, just as 4 % 3 = 1.
	_algorithm = _fmsValue = _amsValue = _regB4 = _needsSilence = _keyOffFirst = 0;
	clear();
	makeFunctions();
}

// The index is the sequence byte minus 0xE0, so the order is part of the data format. nextTick
// relies on 0xE2 being the program change, and noteOn handles 0xF3 itself, which does nothing when
// met through this table.
void RaveloMCDSndChannel::makeFunctions() {
	static const Opcode table[32] = {
		&RaveloMCDSndChannel::op_break_toneOff, &RaveloMCDSndChannel::op_break_keepTone,
		&RaveloMCDSndChannel::op_programChange, &RaveloMCDSndChannel::op_panPos,
		&RaveloMCDSndChannel::op_vibrato, &RaveloMCDSndChannel::op_pitchBendSpecial,
		&RaveloMCDSndChannel::op_setRepeatSectionMarker1, &RaveloMCDSndChannel::op_repeatSection1,
		&RaveloMCDSndChannel::op_setRepeatSectionMarker2, &RaveloMCDSndChannel::op_repeatSection2,
		&RaveloMCDSndChannel::op_setSpeed, &RaveloMCDSndChannel::op_panEffect,
		&RaveloMCDSndChannel::op_transposeCr, &RaveloMCDSndChannel::op_toggleLFO,
		&RaveloMCDSndChannel::op_setVolume, &RaveloMCDSndChannel::op_volumeSlide,
		&RaveloMCDSndChannel::op_portamento, &RaveloMCDSndChannel::op_pitchWheel,
		&RaveloMCDSndChannel::op_transposeFn, &RaveloMCDSndChannel::op_nop,
		&RaveloMCDSndChannel::op_lfoSensivity, &RaveloMCDSndChannel::op_ampModSensitivity,
		&RaveloMCDSndChannel::op_setThemeMarker, &RaveloMCDSndChannel::op_repeatTheme,
		&RaveloMCDSndChannel::op_nop, &RaveloMCDSndChannel::op_vibratoDepthModulation,
		&RaveloMCDSndChannel::op_nop, &RaveloMCDSndChannel::op_envRate,
		&RaveloMCDSndChannel::op_changePitchBendMod, &RaveloMCDSndChannel::op_jump,
		&RaveloMCDSndChannel::op_jumpToSubroutine, &RaveloMCDSndChannel::op_return
	};
	for (int i = 0; i < 32; ++i)
		_opcodes[i] = table[i];
}

// Keeps the pointer without a copy, so the data has to stay in memory as long as setProgram may
// use it.
void RaveloMCDSndChannel::loadInstrumentData(const uint8 *data, uint32 size) {
	_instrumentData = data;
	_instrumentDataSize = size;
}

// Resets the playing state but not the track bounds, the instrument data, _algorithm, _regB4 or a
// pending _needsSilence.
void RaveloMCDSndChannel::clear() {
	_soundId = _prio = _repeat1Count = _repeat2Count = _speed = _tempoAcc = 0;
	_bendSteps = _bendLength = _bendDelay = _bendDelayInit = 0;
	_vbrDelayCount = _vbrPhase = _vbrRate = _vbrModCount = _vbrDelay = _vbrModSteps = _vbrDepth = 0;
	_velocity = _volSlideSteps = _volSlideTarget = 0;
	_panEffectCount = _panEffectSpeed = _pan = _panEffectType = _panEffectState = 0;
	_gateCount = _noteLength = _gate = _prevGate = _stepCount = 0;
	_specialAcc = _specialSpeed = _flags = _program = _tempoStep = 0;
	_fmsDelay = _amsDelay = _fmsDelayCount = _amsDelayCount = 0;
	_keyOffFirst = 0;
	_tl[0] = _tl[1] = _tl[2] = _tl[3] = 0;
	_transposeCr = 0;
	_repeat1Volume = _repeat2Volume = 0;
	_repeat1Pitch = _repeat2Pitch = 0;
	_volSlideStep = _bendStep = _pitchWheelDepth = _vbrModStep = 0;
	_transposeFn = _volume = _pitch = 0;
	_bendTarget = 0;
	_vbrDepthCur = _specialPos = _specialMask = _envRate = _envAtten = 0;
	_subReturn = _themeMarker = _themeReturn = _repeat1Marker = _repeat2Marker = _cursor = nullptr;
	_state.volumeUpdateMask &= (uint16)~channelBit();
}

// Nothing is written to the chip here. The mark makes silenceStep cut the voice on its next
// update; ids above 5 have no key to release.
void RaveloMCDSndChannel::stop() {
	_soundId = 0;
	_prio = 0;
	if (_id <= 5)
		_needsSilence = 1;
}

void RaveloMCDSndChannel::initSound(const uint8 *sequence, const uint8 *end, uint8 soundId, int prio) {
	_soundId = soundId;
	_cursor = _repeat1Marker = _repeat2Marker = _themeMarker = _seqStart = sequence;
	_seqEnd = end;
	// 255 means no instrument yet, so the first program change is not mistaken for a repeat and
	// voiceRestore has nothing to reload.
	_program = 255;
	_speed = 255;
	// 1 + 255 carries at once, and a step count of 1 runs out on that carry, so the very first
	// update reads the sequence.
	_tempoAcc = 1;
	_stepCount = 1;
	_volume = 0x7f00;
	_velocity = 127;
	_flags = 0;
	// A negative priority keeps the one the channel already has.
	if (prio >= 0)
		_prio = (uint8)prio;
	_bendSteps = _bendLength = _vbrDepth = _vbrModSteps = 0;
	_vbrDepthCur = 0;
	_fmsDelay = _amsDelay = _regB4 = _gate = _prevGate = _noteLength = _gateCount = 0;
	_repeat1Count = _repeat2Count = 0;
	_repeat1Volume = _repeat2Volume = 0;
	_repeat1Pitch = _repeat2Pitch = 0;
	_panEffectCount = _volSlideSteps = _specialSpeed = 0;
	_transposeCr = 0;
	_transposeFn = 0;
	_envRate = 0;
	_state.volumeUpdateMask &= (uint16)~channelBit();
	if (_id <= 5)
		_needsSilence = 1;
}

// True when the channel must leave the chip alone: an effect owns its id and the current pass is
// not the one updating effects. Both bits are masked together, so the result equals the owner bit
// only if kUpdatingSfx is clear. Ids other than 4 and 5 are not held back.
bool RaveloMCDSndChannel::blockedBySfx() const {
	const uint16 f = _state.stateFlags;
	if (!(f & SndDriverState::kSfxActive))
		return false;
	if (_id == 4)
		return (f & (SndDriverState::kUpdatingSfx | SndDriverState::kSfxOwnsChan4)) == SndDriverState::kSfxOwnsChan4;
	if (_id == 5)
		return (f & (SndDriverState::kUpdatingSfx | SndDriverState::kSfxOwnsChan5)) == SndDriverState::kSfxOwnsChan5;
	return false;
}

// ---------------------------------------------------------------------------------------------
// Chip access

void RaveloMCDSndChannel::writeReg(uint8 reg, uint8 value) {
	if (blockedBySfx())
		return;
	_sai->writeReg(_part, (uint8)(reg + _chanInPart), value);
}

void RaveloMCDSndChannel::keyOn() {
	if (_id > 5 || blockedBySfx())
		return;
	// The chip's key codes leave out 3: ids 0 to 2 use codes 0 to 2, ids 3 to 5 use 4 to 6. The
	// upper four bits key all four operators, and the register lies in part 0 for both halves of
	// the chip.
	_sai->writeReg(0, 0x28, (uint8)(0xF0 | (_id < 3 ? _id : _id + 1)));
}

void RaveloMCDSndChannel::keyOff() {
	if (_id > 5 || blockedBySfx())
		return;
	_sai->writeReg(0, 0x28, (uint8)(_id < 3 ? _id : _id + 1));
}

void RaveloMCDSndChannel::off() {
	// 0xFF sets the fastest release, so the tone dies at once after the key off. These writes go
	// straight to the chip even while an effect owns the channel, whereas chanOff() goes through
	// writeReg and its check.
	for (uint8 reg = 0x80; reg <= 0x8C; reg += 4)
		_sai->writeReg(_part, (uint8)(reg + _chanInPart), 0xFF);
	keyOff();
}

void RaveloMCDSndChannel::chanOff() {
	for (uint8 reg = 0x80; reg <= 0x8C; reg += 4)
		writeReg(reg, 0xFF);
	keyOff();
}

void RaveloMCDSndChannel::setFrequency(uint16 pitch) {
	if (blockedBySfx())
		return;
	// The high byte is the semitone, the low byte a fraction of it. 0x3080 is semitone 48 and a
	// half: 4 * 2048 + 644 = 8836, plus (128 * 38) >> 8 = 19, makes 8855, written as 0x22 and
	// 0x97.
	pitch &= 0x7FFF;
	const uint k = pitch >> 8;
	const uint16 f = (uint16)(frequencyBase(k) + (((pitch & 0xFF) * frequencyStep(k)) >> 8));
	// The high byte has to go first: the chip holds it back and takes both over when the low byte
	// arrives.
	writeReg(0xA4, (uint8)(f >> 8));
	writeReg(0xA0, (uint8)(f & 0xFF));
}

void RaveloMCDSndChannel::setProgram(uint8 program) {
	if (blockedBySfx())
		return;
	if (!_instrumentData || (uint32)(program << 2) + 4 > _instrumentDataSize)
		fmDataDamaged("setProgram", "it has no instrument %d", program);
	// The data opens with a table of big-endian offsets, four bytes per instrument. Each leads to
	// 25 bytes: one for algorithm and feedback, then six registers for each of the four operators.
	const uint32 offset = READ_BE_UINT32(_instrumentData + (program << 2));
	// The offset is compared first, so that the unsigned subtraction cannot wrap.
	if (offset >= _instrumentDataSize || _instrumentDataSize - offset < 25)
		fmDataDamaged("setProgram", "instrument %d lies at %u, outside its instrument data (%u bytes)", program, offset,
		              _instrumentDataSize);
	const uint8 *in = _instrumentData + offset;
	writeReg(0xB0, in[0]);
	_algorithm = in[0] & 7;
	const uint8 carriers = kCarrier[_algorithm] >> 4;
	for (int k = 0; k < 4; ++k) {
		const uint8 *op = in + 1 + 6 * k;
		const uint8 o = kOperatorOffset[k];
		writeReg((uint8)(0x30 + o), op[0]);
		// Carriers are what is heard, so they stay at full attenuation until setVolume works out
		// their level from _tl. Modulators shape the timbre and get their value at once.
		writeReg((uint8)(0x40 + o), (carriers >> k) & 1 ? 0xFF : op[1]);
		_tl[k] = op[1];
		writeReg((uint8)(0x50 + o), op[2]);
		writeReg((uint8)(0x60 + o), op[3]);
		writeReg((uint8)(0x70 + o), op[4]);
		writeReg((uint8)(0x80 + o), op[5]);
	}
	// A new instrument resets the pan to both speakers and ends a pan effect. When a voice is only
	// being given back after an effect, its own pan stays.
	if (!(_state.stateFlags & SndDriverState::kVoiceRestore)) {
		_pan = 0xC0;
		_panEffectSpeed = 0;
	}
	setParameter(3, _pan);
}

void RaveloMCDSndChannel::programChange(const uint8 *&cursor) {
	checkPtr(cursor, 1, "programChange");
	const uint8 p = *cursor++;
	if (p == _program)
		return;
	// The number is kept even if setProgram returns early because an effect owns the channel;
	// voiceRestore loads that instrument later.
	_program = p;
	_envRate = 0;
	setProgram(p);
}

// The four parameters are fields of the one register 0xB4, so _regB4 keeps a copy to merge them: 0
// clears both sensitivities, 1 replaces the pitch one, 2 the amplitude one, 3 the pan. The value
// must already lie in its field's bits. kStereoOff forces both speakers on.
void RaveloMCDSndChannel::setParameter(uint8 para, uint8 value) {
	if (para >= ARRAYSIZE(kParameterMask))
		error("%s(): Assertion failed: %s", "setParameter", "para < ARRAYSIZE(mask)");
	_regB4 &= kParameterMask[para];
	if (para != 0 && blockedBySfx())
		return;
	_regB4 |= value;
	if (_state.stateFlags & SndDriverState::kStereoOff)
		_regB4 |= 0xC0;
	_sai->writeReg(_part, (uint8)(0xB4 + _chanInPart), _regB4);
}

// The counter is reloaded with the speed, so speed 6 moves the pan on every sixth step. nextTick
// calls this only while the speed is not 0.
void RaveloMCDSndChannel::panEffect() {
	if (--_panEffectCount)
		return;
	_panEffectCount = _panEffectSpeed;
	if (_panEffectType >= 4)
		error("%s(): Assertion failed: %s", "panEffect", "_panEffectType < 4");
	if (_panEffectState >= 12)
		error("%s(): Assertion failed: %s", "panEffect", "_panEffectState < 12");
	_pan = kPanPatterns[_panEffectType][_panEffectState];
	_panEffectState = (uint8)((_panEffectState + 1) % 12);
	setParameter(3, _pan);
}

// Fires once per note: noteOn reloads the count and zeroes the sensitivity, and the stored value
// returns when the delay has run out. A count of 0 stays at 0.
void RaveloMCDSndChannel::applyLFOSensitivity() {
	if (_fmsDelayCount && !--_fmsDelayCount)
		setParameter(1, _fmsValue);
}

void RaveloMCDSndChannel::applyAmpModSensitivity() {
	if (_amsDelayCount && !--_amsDelayCount)
		setParameter(2, _amsValue);
}

// Counts the sounding part of a note and keys it off at the end. From that step on, _envRate is
// added on each call; only the high byte of the sum lowers the level, so a rate of 256 takes off 1
// a step. The cap keeps the sum from wrapping back to loud.
void RaveloMCDSndChannel::checkNoteTimer() {
	if (_gateCount) {
		if (--_gateCount)
			return;
		keyOff();
	}
	if (_envRate) {
		_state.volumeUpdateMask |= channelBit();
		_envAtten = (uint16)MIN<uint32>((uint32)_envAtten + _envRate, 0xFFFF);
	}
}

// ---------------------------------------------------------------------------------------------
// Pitch

void RaveloMCDSndChannel::calcPitchBend(uint16 oldPitch) {
	_bendDelay = _bendDelayInit;
	// Flag 0x10 means portamento: the note starts at the previous pitch and glides to its own.
	// From 0x3000 to 0x3400 in 8 steps, each step is 0x400 / 8 = 128, half a semitone. noteOn
	// calls this only with _bendSteps above 0, which the division needs.
	if (_flags & 0x10) {
		_bendTarget = (int16)MIN<uint16>(_pitch, 0x5FFF);
		_pitch = oldPitch;
		int16 d = (int16)(uint16)(_bendTarget - _pitch);
		if (d == 0)
			d = 1;
		_bendStep = (int16)(d / (int)_bendSteps);
	} else {
		// Without portamento the note starts _pitchWheelDepth below its pitch and moves by
		// _bendStep, which is taken as last set.
		_bendTarget = (int16)_pitch;
		_pitch = (uint16)(_pitch - _pitchWheelDepth);
	}
}

void RaveloMCDSndChannel::applyPitchBend() {
	// The delay counts sequence steps, while the bend itself advances on each update. The last
	// step takes the target as it is, so a remainder lost in the division does not leave the note
	// out of tune.
	if (_bendDelay == 0) {
		if (--_bendSteps == 0)
			_pitch = (uint16)_bendTarget;
		else
			_pitch = (uint16)(_pitch + _bendStep);
		_state.stateFlags |= SndDriverState::kPitchChanged;
	} else if (_tempoStep == 1) {
		--_bendDelay;
	}
}

int16 RaveloMCDSndChannel::getVbrModifier() {
	if (_vbrDepth == 0 || _vbrDelayCount != 0) {
		if (_vbrDepth != 0 && _tempoStep == 1)
			--_vbrDelayCount;
		return 0;
	}
	// A depth modulation lets the vibrato grow from 0, one part per sequence step, and its last
	// step sets the full depth exactly.
	if (_vbrModCount != 0 && _tempoStep == 1) {
		if (--_vbrModCount == 0)
			_vbrDepthCur = (uint16)(_vbrDepth << 8);
		else
			_vbrDepthCur = (uint16)(_vbrDepthCur + _vbrModStep);
	}
	_vbrPhase = (uint8)(_vbrPhase + _vbrRate);
	_state.stateFlags |= SndDriverState::kPitchChanged;
	// Each half of the phase runs through a whole triangle, the second half negated below. At
	// phase 64 the wave is 32; with depth 16 that gives 512, and >> 2 leaves 128, half a semitone.
	// Depths from 128 on skip that division.
	int16 m = (int16)(uint16)(vibratoWave((_vbrPhase >> 1) & 63) * (_vbrDepthCur >> 8));
	if (_vbrDepth < 128)
		m = (int16)(m >> 2);
	if (_vbrPhase >= 128)
		m = (int16)-m;
	return m;
}

void RaveloMCDSndChannel::applyFreqModifiers(int16 vibrato) {
	uint16 s = 0;
	if (_specialSpeed) {
		// An 8-bit accumulator sets the pace: speed 64 carries on every fourth call. Between
		// carries nothing is written, so bends and vibrato also reach the chip only on the
		// carrying calls.
		const uint sum = (uint)_specialAcc + _specialSpeed;
		_specialAcc = (uint8)sum;
		if (sum < 256)
			return;
		s = (uint16)(READ_BE_UINT16(pitchSpecialTable().bytes + _specialPos) & _specialMask);
		_specialPos = (uint16)((_specialPos + 1) & 0x1FF);
	}
	if (s || (_state.stateFlags & SndDriverState::kPitchChanged))
		setFrequency((uint16)(vibrato + s + _pitch));
}

// ---------------------------------------------------------------------------------------------
// Volume

void RaveloMCDSndChannel::applyVolumeSlide() {
	// As with bends, the last step lands on the target exactly, whatever the division left over.
	if (--_volSlideSteps == 0)
		_volume = (uint16)(_volSlideTarget << 8);
	else
		_volume = (uint16)(_volume + _volSlideStep);
	_state.volumeUpdateMask |= channelBit();
}

void RaveloMCDSndChannel::recalcAndSetChannelVolume() {
	// Velocity 100 at volume 0x7000 gives 100 - (127 - 112) = 85, and the level becomes 85 / 2 +
	// 64 = 106. A master volume of 128 then makes it 64 * 106 / 128 = 53. Before this scaling the
	// level does not fall below 64.
	int v = (int)_velocity - (_envAtten >> 8) - (127 - (_volume >> 8)) + _repeat1Volume + _repeat2Volume;
	if (v < 0)
		v = 0;
	int out = v >= 128 ? 127 : v / 2 + 64;
	if (_state.masterVolume != 255)
		out = ((_state.masterVolume / 2) * out) / 128;
	if (_state.musicVolume != 255) {
		const uint16 f = _state.stateFlags;
		// The music volume must not fade an effect, so it is left out when the current pass
		// updates effects and one owns this id.
		const bool playingEffect = (f & SndDriverState::kUpdatingSfx) &&
			((_id == 4 && (f & SndDriverState::kSfxOwnsChan4)) || (_id == 5 && (f & SndDriverState::kSfxOwnsChan5)));
		if (!playingEffect)
			out = ((_state.musicVolume / 2) * out) / 128;
	}
	setVolume((uint8)out);
	_state.volumeUpdateMask &= (uint16)~channelBit();
}

void RaveloMCDSndChannel::setVolume(uint8 level) {
	if (blockedBySfx())
		return;
	const uint8 c = kCarrier[_algorithm];
	// Only carriers set the loudness. Total level is an attenuation, so the level is turned round:
	// an instrument value of 10 at level 106 gives 10 + 127 - 106 = 31, and 127 is the quietest
	// the register can hold.
	for (int op = 3; op >= 0; --op) {
		if (c & (0x10 << op))
			writeReg(kTotalLevelReg[op], (uint8)MIN<int>(_tl[op] + 127 - level, 127));
	}
}

void RaveloMCDSndChannel::volumeStep() {
	// endOfSequence sets flag 0x20 to have one volume pass left out, so that the ended voice is
	// not set again.
	if (_flags & 0x20) {
		_flags &= ~0x20;
		return;
	}
	if (_volSlideSteps)
		applyVolumeSlide();
	// While either volume is not 255, recalculation is requested on each pass, so a fade is heard
	// without a new note.
	if (_state.musicVolume != 255 || _state.masterVolume != 255)
		_state.volumeUpdateMask = 0x33F;
	if (_state.volumeUpdateMask & channelBit())
		recalcAndSetChannelVolume();
}

void RaveloMCDSndChannel::updateVolumeAndFrequency() {
	// The order matters: bend and vibrato raise kPitchChanged, and applyFreqModifiers reads it to
	// decide whether the frequency has to be written.
	_state.stateFlags &= ~SndDriverState::kPitchChanged;
	if (_bendSteps)
		applyPitchBend();
	applyFreqModifiers(getVbrModifier());
	volumeStep();
}

void RaveloMCDSndChannel::voiceRestore() {
	// The array covers channel numbers 4 and 5 only, which update() checks before calling.
	uint8 &restore = _state.restoreVoice[_number - 4];
	if (!restore)
		return;
	// A channel that never loaded an instrument has none to get back.
	if (_program != 255) {
		_state.stateFlags |= SndDriverState::kVoiceRestore;
		setProgram(_program);
		_state.stateFlags &= ~SndDriverState::kVoiceRestore;
	}
	// Full envelope attenuation holds the returning voice down until its next note, where noteOn
	// sets it back to 0.
	_envAtten = 0xFFFF;
	recalcAndSetChannelVolume();
	restore = 0;
}

void RaveloMCDSndChannel::silenceStep() {
	if (!_needsSilence)
		return;
	setParameter(0, 0);
	chanOff();
	_needsSilence = 0;
}

// ---------------------------------------------------------------------------------------------
// Sequence reading

void RaveloMCDSndChannel::checkPtr(const uint8 *p, uint32 n, const char *name) const {
	// The order of the pointers is tested before the subtraction, so the count of bytes left is
	// never negative. A pointer equal to _seqEnd passes only for a length of 0.
	if (!p || !_seqStart || p < _seqStart || p > _seqEnd || (uint32)(_seqEnd - p) < n)
		invalidMemoryAccess(name, "reads outside its track data", _soundId);
}

void RaveloMCDSndChannel::runOpcode(uint8 op, const uint8 *&cursor) {
	if (op >= ARRAYSIZE(_opcodes))
		error("%s(): Invalid opcode %d", "runOpcode", op);
	(this->*_opcodes[op])(cursor);
}

void RaveloMCDSndChannel::interpret(const uint8 *&cursor, bool rhythm, const char *name) {
	// A step reads its bytes up to the next note: one that loops or runs on without a note, over
	// opcodes or over bytes that mean nothing, is stopped.
	int bytesRead = 0;
	for (;;) {
		checkPtr(cursor, 1, name);
		if (++bytesRead > kMaxBytesPerStep) {
			Common::fileWarning(FIO::_resFileList[SegaSoundDevice::kFileFMDriver],
			                    "Sound channel %d: the sequence of sound %d runs on without a note; stopped", _number,
			                    _soundId);
			stop();
			return;
		}
		const uint8 b = *cursor++;
		if (b >= 0xE0) {
			// Cleared before each opcode, so that the test after it sees only what this opcode
			// did.
			_state.stateFlags &= ~SndDriverState::kBreak;
			runOpcode((uint8)(b - 0xE0), cursor);
			if (_state.stateFlags & SndDriverState::kBreak)
				return;
		} else if (rhythm) {
			// Rhythm events are 0x60 to 0xDF; lower bytes are passed over.
			if (b >= 0x60) {
				addToMessage((uint8)(b - 0x60), cursor);
				return;
			}
		} else if (b != 0 && (b & 0x7F) < 0x60) {
			noteOn(b, cursor);
			return;
		}
	}
}

void RaveloMCDSndChannel::nextTick(const uint8 *&cursor) {
	// The step on which a note runs out reads the next one and returns, so gate, pan and delays
	// are not advanced on it.
	if (--_stepCount == 0) {
		interpret(cursor, false, "nextTick");
		return;
	}
	if (_panEffectSpeed)
		panEffect();
	if (_fmsDelay)
		applyLFOSensitivity();
	if (_amsDelay)
		applyAmpModSensitivity();
	// Gates 0 and 127 bypass the timer, so such a note is not keyed off by it and its envelope
	// does not fall.
	if (_gate != 0 && _gate != 127)
		checkNoteTimer();
	// The next instrument of an odd voice goes in one step early, so that it is in place when
	// the next note starts.
	if (_stepCount == 1 && (_id & 1) && cursor && cursor < _seqEnd && *cursor == 0xE2) {
		++cursor;
		programChange(cursor);
	}
	updateVolumeAndFrequency();
}

void RaveloMCDSndChannel::noteOn(uint8 b, const uint8 *&cursor) {
	// Set by a note of length 1 with a timed gate: nextTick reads the next event before
	// checkNoteTimer could run, so the key off is made up for here.
	if (_keyOffFirst) {
		_keyOffFirst = 0;
		keyOff();
	}
	_state.volumeUpdateMask |= channelBit();
	// Bit 7 of the note byte means that the length is left out and the previous one applies again.
	if (b < 0x80) {
		checkPtr(cursor, 1, "noteOn");
		_noteLength = *cursor++;
	}
	_stepCount = _noteLength;
	checkPtr(cursor, 1, "noteOn");
	// A byte from 0x80 on keeps the old gate and carries the velocity in its low seven bits. A
	// smaller one is a new gate, with the velocity in the byte after it.
	const uint8 g = *cursor++;
	const uint8 gate = g >= 0x80 ? _gate : g;
	if (gate != 0 && gate != 127 && _noteLength == 1)
		_keyOffFirst = 1;
	_gate = gate;
	if (g >= 0x80) {
		_velocity = g & 0x7F;
	} else {
		checkPtr(cursor, 1, "noteOn");
		_velocity = *cursor++ & 0x7F;
	}
	if (gate == 0 || gate == 127)
		_gateCount = _noteLength;
	else
		_gateCount = (uint8)MAX<uint>(1, (((uint)gate * _noteLength * 2) >> 8) & 0xFF);

	const uint16 oldPitch = _pitch;
	// The repeat and fine transpositions are in 1/256 semitone. The mask also drops bit 7 of the
	// note byte, so 0xB0 and 0x30 give the same pitch.
	_pitch = (uint16)((((int)b + _transposeCr) * 256 + _repeat1Pitch + _repeat2Pitch + _transposeFn) & 0x7FFF);
	_vbrDelayCount = _vbrDelay;
	_fmsDelayCount = _fmsDelay;
	_amsDelayCount = _amsDelay;
	_vbrModCount = _vbrModSteps;
	if (_vbrModCount)
		_vbrDepthCur = 0;
	_vbrPhase = 0;
	_envAtten = 0;

	checkPtr(cursor, 1, "noteOn");
	// The zero byte has to be skipped here, or a pitch bend 0xF3 behind it would not be seen as
	// part of this note.
	if (*cursor == 0x00)
		++cursor;
	if (cursor < _seqEnd && *cursor == 0xF3) {
		setPitchBend(cursor);
	} else {
		_bendSteps = _bendLength;
		if (_bendSteps)
			calcPitchBend(oldPitch);
	}
	setFrequency(_pitch);
	if (_fmsDelay)
		setParameter(1, 0);
	if (_amsDelay)
		setParameter(2, 0);
	volumeStep();
	// After a gate of 127 the previous tone was left sounding, so this note only changes its pitch
	// and does not strike again. _prevGate is therefore updated last.
	if (_prevGate != 127)
		keyOn();
	_prevGate = _gate;
}

void RaveloMCDSndChannel::addToMessage(uint8 instrument, const uint8 *&cursor) {
	// Ids 6 and 7 fill different bits of the same three bytes, hence the |=, which keeps what the
	// other voice has put there.
	uint8 *msg = _state.message;
	if (_id == 7)
		msg[1] |= (uint8)(instrument << 3);
	else if (_id == 6)
		msg[0] |= instrument;
	checkPtr(cursor, 3, "addToMessage");
	_noteLength = _stepCount = cursor[0];
	_prevGate = cursor[1];
	// Scales to five bits at the usual full values: 127 * 127 >> 9 = 31. For id 6 the level is
	// split, its low three bits into byte 1 and the next two into bits 5 and 6 of byte 2.
	const uint8 level = (uint8)((cursor[2] * (_volume >> 8)) >> 9);
	cursor += 3;
	if (_id == 7) {
		msg[2] |= level;
	} else if (_id == 6) {
		msg[1] |= level & 7;
		msg[2] |= (uint8)((level & 0x18) << 2);
	}
}

void RaveloMCDSndChannel::jump(const uint8 *&cursor) {
	checkPtr(cursor, 4, "jump");
	// The distance counts from the operand's own position, not from behind it: an operand at 100
	// holding -40 leads to 60. The sum is 64-bit so that a huge distance cannot wrap back into the
	// track.
	const int64 target = (int64)(cursor - _seqStart) + READ_BE_INT32(cursor);
	if (target < 0 || target >= (int64)(_seqEnd - _seqStart))
		invalidMemoryAccess("jump", "jumps outside its track data", _soundId);
	cursor = _seqStart + target;
}

// Reads the bend attached to a single note, with the cursor still on 0xF3: delay, step count and
// target semitone. If the count is not 0, three more bytes follow, of which the first is skipped
// and the other two hold the step, low byte first.
void RaveloMCDSndChannel::setPitchBend(const uint8 *&cursor) {
	++cursor;
	checkPtr(cursor, 3, "setPitchBend");
	_bendDelay = cursor[0];
	_bendSteps = cursor[1];
	_bendTarget = (int16)(uint16)((_transposeCr + cursor[2]) << 8);
	cursor += 3;
	if (_bendSteps) {
		checkPtr(cursor, 3, "setPitchBend");
		_bendStep = READ_LE_INT16(cursor + 1);
		cursor += 3;
	}
}

void RaveloMCDSndChannel::finish() {
	uint16 &f = _state.stateFlags;
	if ((f & SndDriverState::kSfxActive) && (_id == 4 || _id == 5)) {
		const uint16 own = _id == 4 ? SndDriverState::kSfxOwnsChan4 : SndDriverState::kSfxOwnsChan5;
		if (f & own) {
			f &= ~own;
			_state.lastSfxId[_id - 4] = 0;
			// voiceRestore picks this up on the next update of music channel 4 or 5 and reloads
			// the instrument the effect replaced.
			_state.restoreVoice[_id - 4] = 1;
			_prio = 0;
			_sai->setSoundEffectChanMask(0x1E00 | ((f & 3) << 4));
		}
	}
	// Once neither channel is owned, the effect state ends as a whole and is reported as event
	// 0x40.
	if (!(f & (SndDriverState::kSfxOwnsChan4 | SndDriverState::kSfxOwnsChan5))) {
		f &= ~SndDriverState::kSfxActive;
		_state.statusEvents |= 0x40;
	}
}

void RaveloMCDSndChannel::endOfSequence() {
	_soundId = 0;
	if (_id <= 5) {
		_flags |= 0x20;
		chanOff();
		keyOff();
		finish();
	}
	// Makes interpret leave its loop, so nothing behind the end is read.
	_state.stateFlags |= SndDriverState::kBreak;
	if (!(_state.stateFlags & SndDriverState::kUpdatingSfx)) {
		_state.activeMusicChannels &= (uint16)~channelBit();
		if (_state.activeMusicChannels == 0)
			_state.statusEvents |= 0x80;
	}
	// The top two bits name the event, the low four count events from 0 to 15, so two equal events
	// in a row still differ. From 0x83, status becomes 0x84.
	_state.status = _state.statusEvents & 0xC0;
	if (_state.status) {
		_state.statusEvents = (uint8)(((_state.statusEvents & 0x0F) + 1) & 0x0F);
		_state.status |= _state.statusEvents;
	}
}

// ---------------------------------------------------------------------------------------------
// Opcodes

void RaveloMCDSndChannel::op_break_toneOff(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_break_toneOff");
	_noteLength = _stepCount = *cursor++;
	// Zeroing _prevGate makes the next note strike anew even if the last one was tied.
	_velocity = _gateCount = _prevGate = _gate = 0;
	keyOff();
	_state.stateFlags |= SndDriverState::kBreak;
}

void RaveloMCDSndChannel::op_break_keepTone(const uint8 *&cursor) {
	checkPtr(cursor, 2, "op_break_keepTone");
	_noteLength = _stepCount = cursor[0];
	// The tone goes on sounding with a new length and gate; a gate of 127 ties it to the next note
	// as well.
	_prevGate = _gate = cursor[1];
	_gateCount = (uint8)MAX<uint>(1, (((uint)_gate * _noteLength * 2) >> 8) & 0xFF);
	cursor += 2;
	_state.stateFlags |= SndDriverState::kBreak;
}

void RaveloMCDSndChannel::op_programChange(const uint8 *&cursor) {
	programChange(cursor);
}

void RaveloMCDSndChannel::op_panPos(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_panPos");
	if (*cursor >= ARRAYSIZE(kPanPositions))
		fmDataDamaged("op_panPos", "Assertion failed: %s (pan position %d in the sequence of sound %d)",
		              "*data < ARRAYSIZE(flags)", *cursor, _soundId);
	_pan = kPanPositions[*cursor++];
	_panEffectSpeed = 0;
	setParameter(3, _pan);
}

void RaveloMCDSndChannel::op_vibrato(const uint8 *&cursor) {
	checkPtr(cursor, 3, "op_vibrato");
	_vbrDelay = cursor[0];
	_vbrRate = cursor[1];
	_vbrDepth = cursor[2];
	// The vibrato starts at full depth. A depth modulation has to follow this opcode, since it is
	// cancelled here and works from the depth just read.
	_vbrDepthCur = (uint16)(_vbrDepth << 8);
	_vbrModSteps = 0;
	cursor += 3;
}

void RaveloMCDSndChannel::op_pitchBendSpecial(const uint8 *&cursor) {
	checkPtr(cursor, 3, "op_pitchBendSpecial");
	// A speed of 0 turns the effect off; otherwise the noise is read from its start again.
	_specialSpeed = cursor[0];
	_specialMask = READ_BE_UINT16(cursor + 1);
	_specialPos = 0;
	_specialAcc = 0;
	cursor += 3;
}

void RaveloMCDSndChannel::op_setRepeatSectionMarker1(const uint8 *&cursor) {
	_repeat1Marker = cursor;
}

void RaveloMCDSndChannel::op_repeatSection1(const uint8 *&cursor) {
	checkPtr(cursor, 3, "op_repeatSection1");
	const uint8 count = cursor[0];
	// A count of 3 plays the section three times: the first two arrivals jump back, the third goes
	// on. A count of 0 repeats without end.
	if (count)
		++_repeat1Count;
	if (count == 0 || count != _repeat1Count) {
		const int8 dv = (int8)cursor[1];
		if (dv) {
			_repeat1Volume = (int16)(_repeat1Volume + dv);
			_state.volumeUpdateMask |= channelBit();
		}
		// Each pass adds to the offset, in units of 8/256 semitone, so 32 raises the section by
		// one semitone per pass. noteOn applies it from the next note on.
		_repeat1Pitch = (uint16)(_repeat1Pitch + (int8)cursor[2] * 8);
		cursor = _repeat1Marker;
	} else {
		_repeat1Count = 0;
		_repeat1Volume = 0;
		_repeat1Pitch = 0;
		cursor += 3;
	}
}

void RaveloMCDSndChannel::op_setRepeatSectionMarker2(const uint8 *&cursor) {
	// Unlike marker 1, this one also resets the count and offsets, because op_repeatSection2 does
	// not do so when it ends.
	_repeat2Marker = cursor;
	_repeat2Count = 0;
	_repeat2Volume = 0;
	_repeat2Pitch = 0;
}

void RaveloMCDSndChannel::op_repeatSection2(const uint8 *&cursor) {
	checkPtr(cursor, 3, "op_repeatSection2");
	const uint8 count = cursor[0];
	if (count)
		++_repeat2Count;
	// Counts as in section 1, so both can be nested with one count and one set of offsets each.
	if (count == 0 || count != _repeat2Count) {
		const int8 dv = (int8)cursor[1];
		if (dv) {
			_repeat2Volume = (int16)(_repeat2Volume + dv);
			_state.volumeUpdateMask |= channelBit();
		}
		_repeat2Pitch = (uint16)(_repeat2Pitch + (int8)cursor[2] * 8);
		cursor = _repeat2Marker;
	} else {
		// The section's offsets stay in force after it.
		cursor += 3;
	}
}

void RaveloMCDSndChannel::op_setSpeed(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_setSpeed");
	_speed = *cursor++;
}

void RaveloMCDSndChannel::op_panEffect(const uint8 *&cursor) {
	checkPtr(cursor, 2, "op_panEffect");
	// Counter and speed start equal, so the first pattern position comes after a full period;
	// until then the fixed pan written below applies.
	_panEffectCount = _panEffectSpeed = cursor[0];
	_panEffectType = cursor[1];
	cursor += 2;
	if (_panEffectType >= 4)
		fmDataDamaged("op_panEffect", "Assertion failed: %s (pan effect %d in the sequence of sound %d)",
		              "_panEffectType < 4", _panEffectType, _soundId);
	setParameter(3, _panEffectType == 3 ? 0x40 : 0x80);
	_panEffectState = 0;
}

void RaveloMCDSndChannel::op_transposeCr(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_transposeCr");
	_transposeCr = (int8)*cursor++;
}

void RaveloMCDSndChannel::op_toggleLFO(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_toggleLFO");
	const uint8 value = *cursor++;
	// Bit 3 switches the LFO on and is set whatever the operand. The register serves the whole
	// chip, so the change reaches the other channels too.
	if (!blockedBySfx())
		_sai->writeReg(0, 0x22, (uint8)(value | 8));
}

void RaveloMCDSndChannel::op_setVolume(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_setVolume");
	// Ends a running slide, which would otherwise overwrite the new value. No recalculation is
	// requested here; the next noteOn does that.
	_volume = (uint16)(*cursor++ << 8);
	_volSlideSteps = 0;
}

void RaveloMCDSndChannel::op_volumeSlide(const uint8 *&cursor) {
	checkPtr(cursor, 2, "op_volumeSlide");
	// At least one step, since the count is the divisor below. From 0x7F00 to a target of 0x3F in
	// 64 steps, each step is -0x4000 / 64 = -256.
	_volSlideSteps = MAX<uint8>(1, cursor[0]);
	_volSlideTarget = cursor[1];
	cursor += 2;
	const int16 d = (int16)(uint16)((_volSlideTarget << 8) - _volume);
	_volSlideStep = (int16)(d / (int)_volSlideSteps);
}

void RaveloMCDSndChannel::op_portamento(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_portamento");
	// The length is the number of updates a glide takes; 0 turns it off, as noteOn then skips
	// calcPitchBend.
	_bendLength = *cursor++;
	_bendDelayInit = 0;
	_flags |= 0x10;
}

void RaveloMCDSndChannel::op_pitchWheel(const uint8 *&cursor) {
	checkPtr(cursor, 3, "op_pitchWheel");
	_bendDelayInit = cursor[0];
	_bendLength = cursor[1];
	_pitchWheelDepth = (int16)(uint16)(cursor[2] << 8);
	cursor += 3;
	_flags &= ~0x10;
}

void RaveloMCDSndChannel::op_transposeFn(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_transposeFn");
	// Units of 4/256, so one is 1/64 of a semitone, up or down.
	_transposeFn = (uint16)((int8)*cursor++ * 4);
}

void RaveloMCDSndChannel::op_nop(const uint8 *&) {
}

void RaveloMCDSndChannel::op_lfoSensivity(const uint8 *&cursor) {
	checkPtr(cursor, 2, "op_lfoSensivity");
	_fmsDelay = cursor[0];
	_fmsValue = cursor[1];
	cursor += 2;
	// With no delay the value applies at once. Otherwise noteOn and applyLFOSensitivity switch it
	// off and on again for each note.
	if (_fmsDelay == 0)
		setParameter(1, _fmsValue);
}

void RaveloMCDSndChannel::op_ampModSensitivity(const uint8 *&cursor) {
	checkPtr(cursor, 2, "op_ampModSensitivity");
	_amsDelay = cursor[0];
	// The shift moves the value to bits 4 and 5, its place in register 0xB4.
	_amsValue = (uint8)(cursor[1] << 4);
	cursor += 2;
	if (_amsDelay == 0)
		setParameter(2, _amsValue);
}

void RaveloMCDSndChannel::op_setThemeMarker(const uint8 *&cursor) {
	_themeMarker = cursor;
	_flags &= ~0xC0;
}

void RaveloMCDSndChannel::op_repeatTheme(const uint8 *&cursor) {
	// The two high flag bits make one opcode do three things. In marker, theme, 0xF7, bridge,
	// 0xF7, the first 0xF7 is passed, the second saves its place and jumps to the marker, and the
	// first, met again, returns behind the second.
	switch (_flags & 0xC0) {
	case 0:
		_flags |= 0x40;
		break;
	case 0x40:
		_flags = (uint8)((_flags & ~0xC0) | 0x80);
		_themeReturn = cursor;
		cursor = _themeMarker;
		break;
	default:
		_flags = (uint8)((_flags & ~0xC0) | 0x40);
		cursor = _themeReturn;
		break;
	}
}

void RaveloMCDSndChannel::op_vibratoDepthModulation(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_vibratoDepthModulation");
	_vbrModSteps = *cursor++;
	// A step count of 0 means no growth and must not reach the division.
	if (_vbrModSteps)
		_vbrModStep = (int16)(uint16)(((uint)_vbrDepth << 8) / _vbrModSteps);
}

void RaveloMCDSndChannel::op_envRate(const uint8 *&cursor) {
	checkPtr(cursor, 1, "op_envRate");
	// A value of 8 becomes 256, one level per step once the key is off.
	_envRate = (uint16)(*cursor++ << 5);
}

void RaveloMCDSndChannel::op_changePitchBendMod(const uint8 *&cursor) {
	checkPtr(cursor, 2, "op_changePitchBendMod");
	// Stored low byte first, unlike the jump distances and the special effect's mask.
	_bendStep = READ_LE_INT16(cursor);
	cursor += 2;
}

void RaveloMCDSndChannel::op_jump(const uint8 *&cursor) {
	jump(cursor);
}

void RaveloMCDSndChannel::op_jumpToSubroutine(const uint8 *&cursor) {
	checkPtr(cursor, 4, "op_jumpToSubroutine");
	// The return place has to be saved before jump() moves the cursor. There is room for one, so a
	// second call before the return replaces it.
	_subReturn = cursor + 4;
	_flags |= 0x04;
	jump(cursor);
}

void RaveloMCDSndChannel::op_return(const uint8 *&cursor) {
	// The same opcode ends the whole sequence when no subroutine is open.
	if (_flags & 0x04) {
		_flags &= ~0x04;
		cursor = _subReturn;
		return;
	}
	endOfSequence();
}

// ---------------------------------------------------------------------------------------------
// The two kinds

bool RaveloMCDSndChannelDef::checkTicker() {
	// A carry out of 8 bits is one sequence step: speed 128 steps on every second update, 255 on
	// nearly all of them.
	const uint sum = (uint)_tempoAcc + _speed;
	_tempoAcc = (uint8)sum;
	return sum > 255;
}

void RaveloMCDSndChannelDef::update() {
	if (_number == 4 || _number == 5)
		voiceRestore();
	// Runs before the busy test, so that a channel that has just been stopped is still silenced.
	silenceStep();
	if (!busy())
		return;
	if (checkTicker()) {
		_tempoStep = 1;
		nextTick(_cursor);
	} else {
		_tempoStep = 0;
		// With _tempoStep at 0, bends, vibrato and volume slides go on smoothly while their delays
		// stand still.
		updateVolumeAndFrequency();
	}
}

bool RaveloMCDSndChannelRtm::checkTicker() {
	const uint sum = (uint)_tempoAcc + _speed;
	_tempoAcc = (uint8)sum;
	if (sum <= 255)
		return false;
	// Counts a step only on a tempo carry and is true when the current event has run out.
	return --_stepCount == 0;
}

void RaveloMCDSndChannelRtm::update() {
	// Reads the next event without testing the tempo itself, so it relies on checkTicker() having
	// found one due.
	interpret(_cursor, true, "update");
}

} // End of namespace Veltrink
