// The sound state block of an environment: the decoder's position at the start of the buffer
// being heard, the play position and clock, the cues still to come and the source, so that a
// restored scene plays its sound on from where it was heard. Only the block-mode titles keep
// one.

#include "common/endian.h"

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

namespace {

// Byte offsets into the block, with words and longs stored little-endian and unaligned. The four
// cue slots are three parallel arrays, and the buffer part takes 17 bytes, ending at offset 81.
// Pack and unpack share these offsets, so a change makes blocks already saved unreadable.
enum {
	kStateBytesProduced = 0,
	kStateEnded = 4,
	kStateSilence = 5,
	kStateDataRemaining = 7,
	kStateRepeat = 11,
	kStatePlayPosition = 13,
	kStateClock = 17,
	kStateCueIds = 21,
	kStateCuePositions = 29,
	kStateCueTimes = 45,
	kStateCueCount = 61,
	kStateStopped = 63,
	kStateRateCode = 64,
	kStateBuffer = 65, // the buffer-state part: read and loop positions, length, offset, source
	kStateCueSlots = 4
};

} // End of anonymous namespace

// The address is worked out anew on each call from an offset, so it stays right if the scene
// block's storage moves. Don't keep the pointer across a resize.
byte *NibraEngine::soundStateBlock() {
	if (_soundStateOffset < 0 || (uint32)_soundStateOffset + kSoundStateSize > _sceneBlock.size())
		return nullptr;
	return _sceneBlock.data() + _soundStateOffset;
}

// A null block, or one that does not lie wholly inside the scene block, gives -1, which
// soundStateBlock turns into null.
void NibraEngine::soundInitRuntimeState(byte *block) {
	if (block && block >= _sceneBlock.data() && block + kSoundStateSize <= _sceneBlock.data() + _sceneBlock.size())
		_soundStateOffset = (int32)(block - _sceneBlock.data());
	else
		_soundStateOffset = -1;
}

uint16 NibraEngine::soundGetStateSize() const {
	return _gulvernMode ? 190 : kSoundStateSize;
}

// Keeps the decoder's state as it stands before a buffer is filled, so that a pack can later go
// back to the first sample of that buffer even though decoding has run ahead.
void NibraEngine::soundSaveBufferState(uint16 index) {
	_soundSavedBufferIndex = index & 1;
	SoundSnapshot &s = _soundBufferSnapshots[index & 1];
	const SoundStreamer &d = *_soundStreamer;
	s.bytesProduced = d.soundBytesProduced();
	s.readPos = d.soundReadPos();
	s.loopPos = d.soundLoopPos();
	s.dataRemaining = d.soundDataRemaining();
	s.silenceRemaining = d.soundSilenceRemaining();
	s.repeatCount = d.soundRepeatCount();
	s.ended = d.soundEnded();
}

// Refreshes just the two positions; the snapshot's other fields keep their earlier values.
void NibraEngine::soundSaveStreamPositions(uint16 index) {
	SoundSnapshot &s = _soundBufferSnapshots[index & 1];
	s.readPos = _soundStreamer->soundReadPos();
	s.loopPos = _soundStreamer->soundLoopPos();
}

void NibraEngine::soundSaveActiveBufferState(uint16 index) {
	byte *block = soundStateBlock();
	if (!block)
		return;
	_soundSavedBufferIndex = index & 1;
	// The positions come from the snapshot, while length, offset and source are the engine's
	// present values, which a snapshot does not hold.
	const SoundSnapshot &s = _soundBufferSnapshots[index & 1];
	byte *b = block + kStateBuffer;
	WRITE_LE_UINT32(b, s.readPos);
	WRITE_LE_UINT32(b + 4, s.loopPos);
	WRITE_LE_UINT32(b + 8, _soundLength);
	WRITE_LE_UINT32(b + 12, _soundDataOffset);
	b[16] = _soundFromMemory ? 1 : 0;
}

void NibraEngine::soundRestoreBufferState() {
	const byte *block = soundStateBlock();
	if (!block)
		return;
	const byte *b = block + kStateBuffer;
	_soundRestoredReadPos = READ_LE_UINT32(b);
	_soundRestoredLoopPos = READ_LE_UINT32(b + 4);
	_soundLength = READ_LE_UINT32(b + 8);
	_soundDataOffset = READ_LE_UINT32(b + 12);
	_soundFromMemory = b[16] != 0;
	SoundStreamer &s = *_soundStreamer;
	// A first, partial restore: silence, remaining data and repeat count are zero here, and
	// soundUnpackState sets them by a second call once this one has succeeded.
	s.soundRestorePosition(s.soundBytesProduced(), s.soundEnded(), 0, 0, 0, _soundRestoredReadPos,
	                       _soundRestoredLoopPos, _soundLength);
	// The block holds no sample bytes. A sound in memory is fetched again and its window covers it
	// from 0; for a file the window is emptied, so the next read loads it afresh.
	if (_soundFromMemory) {
		animFileRestoreSoundStorage(_soundRestoredReadPos);
		s.soundWindowStart = 0;
		s.soundWindowEnd = s.soundWindow.size();
	} else {
		s.clearWindow();
	}
}

void NibraEngine::soundPackCueEntries(byte *block, uint32 playPosition) {
	uint16 count = 0;
	// The block holds four cues; later due cues are not kept.
	for (uint i = 0; i < _soundCues.size() && count < kStateCueSlots; i++) {
		const SoundCue &c = _soundCues[i];
		if ((uint32)c.position >= playPosition)
			break;
		WRITE_LE_UINT16(block + kStateCueIds + 2 * count, c.id);
		WRITE_LE_UINT32(block + kStateCuePositions + 4 * count, (uint32)c.position);
		WRITE_LE_UINT32(block + kStateCueTimes + 4 * count, (uint32)c.time);
		count++;
	}
	// Written even when it is 0, so that cues left in the slots by an earlier pack are not read
	// back.
	WRITE_LE_UINT16(block + kStateCueCount, count);
}

void NibraEngine::soundPackState() {
	byte *block = soundStateBlock();
	if (!block || !_blockSound || (_engineVersion == 3 && _musicPaused))
		return;
	SoundStreamer &d = *_soundStreamer;
	if (d.soundStopped()) {
		// The other fields keep old contents, which does no harm: soundUnpackState looks at this
		// flag first and returns.
		block[kStateStopped] = 1;
		return;
	}
	_soundSampleRate = soundCurrentRate();
	const uint32 clock = soundClockNow();
	// The clock counts hundredths of a second: 11025 Hz at 250 gives sample 27562. The product
	// needs 64 bits, as 22050 times 200000 already exceeds 32.
	const uint32 p = (uint32)((uint64)_soundSampleRate * clock / 100);
	// The next buffer to refill is the older one, normally the one being heard. With 32000 bytes
	// produced, the newer buffer starts at 16000: a play position of 10000 keeps the older, while
	// 20000 switches to the newer.
	uint16 i = _soundNextBuffer & 1;
	if ((int32)(d.soundBytesProduced() - soundBufferLength()) < (int32)p)
		i = (uint16)(1 - i);
	soundSaveActiveBufferState(i);
	block[kStateStopped] = 0;
	const SoundSnapshot &s = _soundBufferSnapshots[i];
	WRITE_LE_UINT32(block + kStateBytesProduced, s.bytesProduced);
	block[kStateEnded] = s.ended ? 1 : 0;
	WRITE_LE_UINT16(block + kStateSilence, s.silenceRemaining);
	WRITE_LE_UINT32(block + kStateDataRemaining, (uint32)s.dataRemaining);
	WRITE_LE_UINT16(block + kStateRepeat, s.repeatCount);
	WRITE_LE_UINT32(block + kStatePlayPosition, p);
	WRITE_LE_UINT32(block + kStateClock, clock);
	soundPackCueEntries(block, p);
	block[kStateRateCode] = d.soundRateCode();
}

void NibraEngine::soundUnpackState() {
	const byte *block = soundStateBlock();
	if (!block || !_blockSound)
		return;
	if (_engineVersion == 3) {
		if (_musicPaused)
			return;
		soundPrepareQueuePlayback();
	} else {
		soundStopPlayback();
	}
	SoundStreamer &d = *_soundStreamer;
	// Nothing else in the block is valid in this case, so the decoder is just left stopped with no
	// cues.
	if (block[kStateStopped] != 0) {
		d.setStopped(true);
		_soundCues.clear();
		if (_gulvernMode && _midiDriver) {
			_midiDriver->setIncreaseVocCounter(0);
			_midiDriver->vocSrResetBlockNo();
		}
		return;
	}
	d.setStopped(false);
	if (_gulvernMode)
		d.soundChunkSize = 16000;
	// Cleared before the restore, so that the test after it sees only a fault raised by the
	// restore.
	d.setFault(false);
	soundRestoreBufferState();
	if (d.soundFault()) {
		soundUnpackFailed();
		return;
	}
	const uint32 produced = READ_LE_UINT32(block + kStateBytesProduced);
	const uint32 p = READ_LE_UINT32(block + kStatePlayPosition);
	const uint32 clock = READ_LE_UINT32(block + kStateClock);
	// The full restore, to the state at the start of the saved buffer and not yet at the play
	// position.
	d.soundRestorePosition(produced, block[kStateEnded] != 0, READ_LE_UINT16(block + kStateSilence),
	                       (int32)READ_LE_UINT32(block + kStateDataRemaining), READ_LE_UINT16(block + kStateRepeat),
	                       _soundRestoredReadPos, _soundRestoredLoopPos, _soundLength);
	d.setRateCode(block[kStateRateCode]);
	_soundCues.clear();

	// Catch up to the play position in buffer 0, which the next fill overwrites.
	const uint16 k = (uint16)MIN<uint32>((uint16)(p - produced), 16000);
	d.soundFillPcmBuffer(0, k);
	if (d.soundFault()) {
		soundUnpackFailed();
		return;
	}
	// The markers met again on the way were heard before the pack: the packed cues hold the
	// ones still to come.
	_soundCues.clear();
	// Limited to the four slots, so a damaged count cannot read beyond the arrays.
	const uint16 count = MIN<uint16>(READ_LE_UINT16(block + kStateCueCount), kStateCueSlots);
	for (int c = 0; c < count; c++) {
		SoundCue cue;
		cue.id = READ_LE_UINT16(block + kStateCueIds + 2 * c);
		cue.position = (int32)READ_LE_UINT32(block + kStateCuePositions + 4 * c);
		cue.time = (int32)READ_LE_UINT32(block + kStateCueTimes + 4 * c);
		_soundCues.push_back(cue);
	}
	_currentSoundCue = 0xFFFF;
	// Decoding goes on from the play position, so buffer 0 now begins with the sample due next.
	// The order matters, since buffer 1 must continue where buffer 0 ends.
	d.soundFillPcmBuffer(0, soundBufferLength());
	d.soundFillPcmBuffer(1, soundBufferLength());
	if (d.soundFault() || !waveOutStartPlayback()) {
		soundUnpackFailed();
		return;
	}
	_soundNextBuffer = 0;
	// The clock goes on from the saved time with the block count at zero, and the driver's counter
	// is set to the same time, so that both agree with the resumed sound.
	_soundClockBase = clock;
	_soundBlocksPlayed = 0;
	if (_midiDriver) {
		_midiDriver->setVocCounter(clock);
		_midiDriver->setIncreaseVocCounter(1);
		_midiDriver->vocSrResetCounters();
	}
	if (_engineVersion == 3)
		_soundTimingActive = true;
}

// In the gulvern title a failed restore is reported as cue 0, the end of the sound, so the request
// queue can move on.
void NibraEngine::soundUnpackFailed() {
	if (_gulvernMode)
		_currentSoundCue = 0;
}

} // End of namespace Nibra
