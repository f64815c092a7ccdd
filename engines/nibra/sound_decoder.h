#ifndef NIBRA_SOUND_DECODER_H
#define NIBRA_SOUND_DECODER_H

// The sound decoder: turns one sound of the sound file into 8-bit unsigned mono PCM, one
// output buffer at a time. A sound is a stream of voice-file commands (sound data,
// continuation, silence, marker, repeat start and end, end, and a rate change); a plain sound
// stores them as voice-file blocks, a compressed one codes them in a few bits each and its
// samples in groups of up to 32 codes, each a literal byte or a small step from an earlier
// sample.

#include "common/array.h"
#include "common/types.h"

namespace Nibra {

class SoundDecoder {
public:
	// How far the cursor moves over a group header's distance field: the eight bits after the
	// flag are the distance while the cursor moves seven of them (the last one is read again
	// as the start of the first code), or it moves all eight.
	enum DistanceReading {
		kDistanceOverlapping,
		kDistanceEightBits
	};

	struct Cue {
		uint16 marker;   // 0 = the end of the sound
		uint32 position; // PCM bytes produced before it
	};

	SoundDecoder();
	virtual ~SoundDecoder() {}

	// Block mode (16000-byte buffers, filled to the asked count) or window mode (20000).
	void setBlockMode(bool blockMode, bool version3) { _blockMode = blockMode; _version3 = version3; }
	void setDistanceReading(DistanceReading reading) { _distanceReading = reading; }

	// Starts a sound held whole in memory: a compressed sound begins with its 5-byte header
	// (a word, then the rate code) and its command stream follows. False (and the fault set)
	// for a compressed sound of 4 bytes or fewer.
	bool soundOpen(const byte *data, uint32 length, bool compressed);
	// Starts a sound of `length` bytes read through soundReadSourceByte: the read state goes
	// back to its start values and the rate code is the one given; a compressed sound's
	// command stream begins at byte 5. The bytes produced so far are not touched.
	void soundStart(uint32 length, bool compressed, byte rateCode, uint32 headerValue);

	// Fills PCM buffer 0 or 1; nothing for another index or while the output is stopped.
	void soundFillPcmBuffer(uint16 index, uint16 count);
	const Common::Array<byte> &pcmBuffer(uint16 index) const { return _soundPcmBuffer[index & 1]; }
	byte *pcmData(uint16 index) { return _soundPcmBuffer[index & 1].empty() ? nullptr : _soundPcmBuffer[index & 1].data(); }
	void allocBuffers(uint16 length);
	void freeBuffers();

	// The sample rate of a rate code; the code snaps to 0xA5 or 0xD3 with the rate.
	uint32 soundCalcSampleRate(byte &code);

	bool soundFault() const { return _soundFault; }
	bool soundEnded() const { return _soundEnded; }
	byte soundRateCode() const { return _soundRateCode; }
	void setRateCode(byte code) { _soundRateCode = code; }
	bool soundStopped() const { return _soundStopped; }
	void setFault(bool fault) { _soundFault = fault; }
	void setEnded(bool ended) { _soundEnded = ended; }
	uint32 soundLength() const { return _soundLength; }
	uint32 soundLoopPos() const { return _soundLoopPos; }
	int32 soundDataRemaining() const { return _soundDataRemaining; }
	uint16 soundSilenceRemaining() const { return _soundSilenceRemaining; }
	uint16 soundRepeatCount() const { return _soundRepeatCount; }
	// Puts the decoder back at a saved position: the cursor at the read position's start, no
	// group open and an empty history.
	void soundRestorePosition(uint32 bytesProduced, bool ended, uint16 silenceRemaining, int32 dataRemaining,
	                          uint16 repeatCount, uint32 readPos, uint32 loopPos, uint32 length);
	uint32 soundBytesProduced() const { return _soundBytesProduced; }
	void setBytesProduced(uint32 value) { _soundBytesProduced = value; }
	void setStopped(bool stopped) { _soundStopped = stopped; }
	uint32 soundReadPos() const { return _soundReadPos; }
	uint32 soundHeaderValue() const { return _soundHeaderValue; }
	int32 soundDataRemainingAtFill() const { return _soundDataRemainingAtFill; }
	const Common::Array<byte> &soundHistory() const { return _soundHistory; }
	const Common::Array<Cue> &cues() const { return _cues; }
	void clearCues() { _cues.clear(); }

protected:
	// One byte of the current sound at a source position; sets the fault and gives 0 for a
	// byte that cannot be read.
	virtual byte soundReadSourceByte(uint32 pos);
	// Copies count bytes from a source position as soundReadSourceByte would give them, when
	// all of them can be read at once; false (nothing copied) otherwise.
	virtual bool soundCopySourceRun(byte *dest, uint32 pos, uint32 count);
	// Starts a block at the read position: the cursor moves there.
	virtual void soundLoadBlock(uint16 chunk);
	// A marker (or the end, marker 0) reached after `position` PCM bytes.
	virtual void soundPushCue(uint16 marker, uint32 position);
	// The music driver's sound clock (hundredths) and completed-buffer count; false when
	// there is no driver.
	virtual bool soundClockCounters(uint32 &hundredths, uint32 &blocks) { (void)hundredths; (void)blocks; return false; }
	// Taken before a block-mode fill, for the saved sound state.
	virtual void soundSaveBufferState(uint16 index) { (void)index; }

	bool _soundFault = false;
	uint32 _soundLength = 0;
	uint32 _soundReadPos = 0;
	uint32 _soundBytePos = 0;
	uint32 _soundBlockStart = 0;

private:
	uint16 soundParseCommand();
	void soundBeginEvent(bool continuation);
	void soundCopyPcm(byte *dest, uint16 count);
	void soundDecodeBits(byte *dest, uint16 count, bool withHeader);
	void soundResetBitState();
	uint16 soundBitRead(uint16 n);
	uint32 soundBitRead32(uint16 n);
	byte soundReadSampleByte() { return (byte)soundBitRead(8); }
	void soundReadFreqWord(uint16 &out);
	void soundReadParam(uint16 &out);
	void soundReadLoopEntry(uint16 &count, byte &timeConstant);
	void soundSaveLoopPosition();
	void soundSeekToLoop(uint16 chunk);
	void soundAdvancePlayPosition();
	void soundSilence();
	void pushSample(byte *dest, byte sample);

	const byte *_data = nullptr;
	bool _blockMode = false;
	bool _version3 = false;
	DistanceReading _distanceReading = kDistanceOverlapping;
	bool _soundCompressed = false;
	bool _soundStopped = false;
	uint16 _soundBitPos = 0;
	uint32 _soundCmdLength = 0;
	int32 _soundDataRemaining = 0;
	int32 _soundDataRemainingAtFill = 0;
	uint16 _soundSilenceRemaining = 0;
	uint16 _soundRepeatCount = 0;
	uint32 _soundLoopPos = 0;
	uint16 _soundLoopBitPos = 0;
	byte _soundRateCode = 0xA5;
	bool _soundEnded = false;
	bool _soundEventStart = false;
	uint16 _soundGroupFill = 0;
	uint16 _soundDistance = 1;
	byte _soundWidth = 4;
	uint32 _soundHeaderValue = 0;
	uint32 _soundBytesProduced = 0;
	Common::Array<byte> _soundHistory;
	Common::Array<byte> _soundPcmBuffer[2];
	Common::Array<Cue> _cues;
};

} // End of namespace Nibra

#endif
