#ifndef VELTRINK_SOUND_CHANNEL_SCD_H
#define VELTRINK_SOUND_CHANNEL_SCD_H

// One channel of the emulated FM sound driver: it reads its byte-code sequence from the
// driver's track data (notes, rests and 32 opcodes) and plays it on one voice of the console FM
// chip, or, for the two rhythm channels, builds the drum message the sound device turns into
// PCM sounds. Channels run inside the driver's tick, under the chip interface's lock.

#include "common/types.h"

class SegaAudioInterface;

namespace Veltrink {

// Stops the engine with "caller(): FMWR_1.BIN is damaged: " and what the rest of the message
// says of the driver's data file.
NORETURN_PRE void fmDataDamaged(const char *caller, const char *format, ...) GCC_PRINTF(2, 3) NORETURN_POST;

// What the driver's channels share.
struct SndDriverState {
	enum {
		kSfxOwnsChan4 = 0x0001,
		kSfxOwnsChan5 = 0x0002,
		kMusicStoppedLowVolume = 0x0008,
		kVoiceRestore = 0x0020,
		kUpdatingSfx = 0x0040,
		kSfxActive = 0x0080,
		kPitchChanged = 0x0400,
		kStereoOff = 0x0800,
		kBreak = 0x1000,
		kStartingSfx = 0x2000,
		kMusicStartHold = 0x4000
	};

	SndDriverState() { clear(); }
	void clear();

	uint8 musicVolume;
	uint8 masterVolume;
	uint16 stateFlags;
	uint16 volumeUpdateMask;
	uint16 activeMusicChannels;
	uint8 message[3];
	uint8 lastSfxId[2];
	uint8 restoreVoice[2];
	uint8 statusEvents;
	uint8 status;
};

class RaveloMCDSndChannel {
public:
	RaveloMCDSndChannel(uint8 number, SegaAudioInterface *sai, SndDriverState &state);
	virtual ~RaveloMCDSndChannel() {}

	virtual bool checkTicker() = 0;
	virtual void update() = 0;
	virtual void noteOn(uint8 b, const uint8 *&cursor);

	// prio -1: the channel keeps its priority.
	void initSound(const uint8 *sequence, const uint8 *end, uint8 soundId, int prio);
	void loadInstrumentData(const uint8 *data, uint32 size);
	void clear();
	void stop();
	void off();
	void chanOff();
	bool busy() const { return _soundId != 0; }
	uint8 getId() const { return _id; }
	uint8 getNumber() const { return _number; }
	uint8 getPrio() const { return _prio; }
	bool blockedBySfx() const;
	// level 0..127: the carrier total levels.
	void setVolume(uint8 level);

	// The most bytes one sequence step may read; a sequence that loops through jumps, or runs
	// over bytes that mean nothing, without a note, a break or its end is stopped there instead
	// of holding the audio side.
	static const int kMaxBytesPerStep = 4096;

protected:
	typedef void (RaveloMCDSndChannel::*Opcode)(const uint8 *&cursor);

	// Voice control.
	void writeReg(uint8 reg, uint8 value);
	void keyOn();
	void keyOff();
	void setFrequency(uint16 pitch);
	void setProgram(uint8 program);
	void programChange(const uint8 *&cursor);
	void setParameter(uint8 para, uint8 value);
	void panEffect();
	void applyLFOSensitivity();
	void applyAmpModSensitivity();
	void checkNoteTimer();
	void calcPitchBend(uint16 oldPitch);
	void applyPitchBend();
	int16 getVbrModifier();
	void applyFreqModifiers(int16 vibrato);
	void applyVolumeSlide();
	void recalcAndSetChannelVolume();
	void updateVolumeAndFrequency();
	void volumeStep();
	void voiceRestore();
	void silenceStep();
	uint16 channelBit() const { return (uint16)(1 << _id); }

	// Sequence reading.
	void nextTick(const uint8 *&cursor);
	void addToMessage(uint8 instrument, const uint8 *&cursor);
	void runOpcode(uint8 op, const uint8 *&cursor);
	// Runs opcodes and skips bytes until a note (a rhythm note for rhythm), a break or the end;
	// name: the reader named when a byte lies outside the sequence.
	void interpret(const uint8 *&cursor, bool rhythm, const char *name);
	void jump(const uint8 *&cursor);
	void setPitchBend(const uint8 *&cursor);
	void checkPtr(const uint8 *p, uint32 n, const char *name) const;
	void endOfSequence();
	void finish();
	void makeFunctions();

	void op_break_toneOff(const uint8 *&cursor);
	void op_break_keepTone(const uint8 *&cursor);
	void op_programChange(const uint8 *&cursor);
	void op_panPos(const uint8 *&cursor);
	void op_vibrato(const uint8 *&cursor);
	void op_pitchBendSpecial(const uint8 *&cursor);
	void op_setRepeatSectionMarker1(const uint8 *&cursor);
	void op_repeatSection1(const uint8 *&cursor);
	void op_setRepeatSectionMarker2(const uint8 *&cursor);
	void op_repeatSection2(const uint8 *&cursor);
	void op_setSpeed(const uint8 *&cursor);
	void op_panEffect(const uint8 *&cursor);
	void op_transposeCr(const uint8 *&cursor);
	void op_toggleLFO(const uint8 *&cursor);
	void op_setVolume(const uint8 *&cursor);
	void op_volumeSlide(const uint8 *&cursor);
	void op_portamento(const uint8 *&cursor);
	void op_pitchWheel(const uint8 *&cursor);
	void op_transposeFn(const uint8 *&cursor);
	void op_nop(const uint8 *&cursor);
	void op_lfoSensivity(const uint8 *&cursor);
	void op_ampModSensitivity(const uint8 *&cursor);
	void op_setThemeMarker(const uint8 *&cursor);
	void op_repeatTheme(const uint8 *&cursor);
	void op_vibratoDepthModulation(const uint8 *&cursor);
	void op_envRate(const uint8 *&cursor);
	void op_changePitchBendMod(const uint8 *&cursor);
	void op_jump(const uint8 *&cursor);
	void op_jumpToSubroutine(const uint8 *&cursor);
	void op_return(const uint8 *&cursor);

	uint8 _soundId;
	uint8 _prio;
	uint8 _repeat1Count;
	uint8 _repeat2Count;
	uint8 _speed;
	uint8 _tempoAcc;
	uint8 _bendSteps;
	uint8 _bendLength;
	uint8 _bendDelay;
	uint8 _bendDelayInit;
	uint8 _vbrDelayCount;
	uint8 _vbrPhase;
	uint8 _vbrRate;
	uint8 _vbrModCount;
	uint8 _vbrDelay;
	uint8 _vbrModSteps;
	uint8 _vbrDepth;
	uint8 _velocity;
	uint8 _volSlideSteps;
	uint8 _volSlideTarget;
	uint8 _panEffectCount;
	uint8 _panEffectSpeed;
	uint8 _pan;
	uint8 _panEffectType;
	uint8 _panEffectState;
	uint8 _gateCount;
	uint8 _noteLength;
	uint8 _gate;
	uint8 _prevGate;
	uint8 _stepCount;
	uint8 _specialAcc;
	uint8 _specialSpeed;
	uint8 _flags;
	uint8 _program;
	uint8 _tempoStep;
	uint8 _algorithm;
	uint8 _fmsValue;
	uint8 _amsValue;
	uint8 _fmsDelay;
	uint8 _amsDelay;
	uint8 _fmsDelayCount;
	uint8 _amsDelayCount;
	uint8 _regB4;
	uint8 _needsSilence;
	uint8 _keyOffFirst;
	uint8 _tl[4];
	int8 _transposeCr;
	int16 _repeat1Volume;
	int16 _repeat2Volume;
	uint16 _repeat1Pitch;
	uint16 _repeat2Pitch;
	int16 _volSlideStep;
	int16 _bendStep;
	int16 _pitchWheelDepth;
	int16 _vbrModStep;
	uint16 _transposeFn;
	uint16 _volume;
	uint16 _pitch;
	int16 _bendTarget;
	uint16 _vbrDepthCur;
	uint16 _specialPos;
	uint16 _specialMask;
	uint16 _envRate;
	uint16 _envAtten;
	const uint8 *_subReturn;
	const uint8 *_themeMarker;
	const uint8 *_themeReturn;
	const uint8 *_repeat1Marker;
	const uint8 *_repeat2Marker;
	const uint8 *_cursor;
	const uint8 *_seqStart;
	const uint8 *_seqEnd;
	uint8 _id;
	uint8 _number;
	uint8 _part;
	uint8 _chanInPart;
	SegaAudioInterface *_sai;
	const uint8 *_instrumentData;
	uint32 _instrumentDataSize;
	SndDriverState &_state;
	Opcode _opcodes[32];
};

// An FM voice.
class RaveloMCDSndChannelDef : public RaveloMCDSndChannel {
public:
	RaveloMCDSndChannelDef(uint8 number, SegaAudioInterface *sai, SndDriverState &state)
		: RaveloMCDSndChannel(number, sai, state) {}
	bool checkTicker() override;
	void update() override;
};

// A rhythm channel: its notes become the driver's drum message.
class RaveloMCDSndChannelRtm : public RaveloMCDSndChannel {
public:
	RaveloMCDSndChannelRtm(uint8 number, SegaAudioInterface *sai, SndDriverState &state)
		: RaveloMCDSndChannel(number, sai, state) {}
	bool checkTicker() override;
	void update() override;
};

} // End of namespace Veltrink

#endif
