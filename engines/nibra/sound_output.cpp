// The wave output: two PCM buffers handed in turn to one queuing stream of the host mixer.
// Whenever the stream has played one of them out, the decoder fills it with the next part of
// the sound and it is queued again. Also the read window over the sound file that the decoder
// reads through, the starts, stops, pauses and the wave settings the scripts keep.

#include "audio/audiostream.h"
#include "audio/mixer.h"

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

namespace {

// Lengths are in bytes, and so in samples, since the stream takes 8-bit mono data. Both buffers
// must hold at least the length soundBufferLength gives, or nothing is queued.
const uint16 kBlockBuffer = 16000;
const uint16 kWindowBuffer = 20000;
const uint32 kPlainSlack = 200; // a plain block header may run past the window's chunk
const byte kQueueUnsigned8 = 1;
// Where the sound state block lies in the scene block: behind the newest runtime's sound
// queue, or inside the room the gulvern title keeps for its queue.
const uint32 kSoundStateNewest = 903;

} // End of anonymous namespace

// --- The decoder's source ---

bool SoundStreamer::soundLoadSourceWindow(uint32 want) {
	NibraEngine &e = *_engine;
	// A sound in memory already lies whole in the window, so only the position is checked.
	if (e._soundFromMemory)
		return _soundReadPos <= _soundLength;
	if (!e._vocFile || _soundReadPos > _soundLength)
		return false;
	// The slack is added after the cut to the sound's end, so a plain window may reach into what
	// follows: with 100 bytes left and 500 wanted, n becomes 300, then is limited by the file
	// size.
	uint32 n = MIN(want, _soundLength - _soundReadPos);
	if (!e._soundCompressed)
		n += kPlainSlack;
	const uint32 fileSize = e._vocFile->fileSize;
	// The sum is taken in 64 bits so that a large offset cannot wrap round to a valid file
	// position.
	const uint64 p = (uint64)e._soundDataOffset + _soundReadPos;
	if (p > fileSize)
		return false;
	n = MIN<uint32>(n, fileSize - (uint32)p);
	// A load at the very end succeeds with an empty window; it is the byte read that then raises
	// the fault.
	if (n == 0) {
		soundWindow.clear();
		soundWindowStart = soundWindowEnd = _soundReadPos;
		return true;
	}
	const byte *data = e.objFileReadTiled((uint32)p, n, e._vocFile);
	if (!data)
		return false;
	soundWindow.resize(n);
	memcpy(soundWindow.data(), data, n);
	soundWindowStart = _soundReadPos;
	soundWindowEnd = _soundReadPos + n;
	return true;
}

// Window mode passes straight on. Block mode differs in two ways: it refuses a load at the sound's
// end, and it reads from an even file offset.
bool SoundStreamer::loadWindow(uint32 chunk) {
	NibraEngine &e = *_engine;
	if (!e._blockSound)
		return soundLoadSourceWindow(chunk);
	if (_soundReadPos >= _soundLength)
		return false;
	if (e._soundFromMemory) {
		soundWindowStart = 0;
		soundWindowEnd = soundWindow.size();
		return true;
	}
	if (!e._vocFile)
		return false;
	const uint32 fileSize = e._vocFile->fileSize;
	uint64 p = (uint64)e._soundDataOffset + _soundReadPos;
	// With the data at 1001 and the read position at 0, p is 1001 and pad 1: the read starts at
	// 1000, its first byte is dropped, and the window still begins at source position 0.
	const uint32 pad = (uint32)(p & 1);
	p -= pad;
	uint32 n = MIN<uint32>(chunk + kPlainSlack, _soundLength - _soundReadPos + pad);
	n = p > fileSize ? 0 : MIN<uint32>(n, fileSize - (uint32)p);
	if (n <= pad)
		return false;
	const byte *data = e.objFileReadTiled((uint32)p, n, e._vocFile);
	if (!data)
		return false;
	soundWindow.resize(n - pad);
	memcpy(soundWindow.data(), data + pad, n - pad);
	soundWindowStart = _soundReadPos;
	soundWindowEnd = _soundReadPos + n - pad;
	return true;
}

// The window is loaded before the cursor and the chunk size change, so a failed load leaves both
// as they were and only sets the fault.
void SoundStreamer::soundLoadDataBlock(uint16 chunk) {
	if (!loadWindow(chunk)) {
		_soundFault = true;
		return;
	}
	_soundBlockStart = _soundBytePos = _soundReadPos;
	soundChunkSize = chunk;
}

// Window mode moves the cursor first and then loads; for a sound in memory moving the cursor is
// all there is to do.
void SoundStreamer::soundLoadBlock(uint16 chunk) {
	if (_engine->_blockSound) {
		soundLoadDataBlock(chunk);
		return;
	}
	// The window-mode block start.
	if (_soundReadPos >= _soundLength) {
		_soundFault = true;
		return;
	}
	_soundBlockStart = _soundBytePos = _soundReadPos;
	soundChunkSize = chunk;
	if (!_engine->_soundFromMemory && !soundLoadSourceWindow(chunk))
		_soundFault = true;
}

// Zero is returned on failure but is also a valid sample, so a caller can tell the two apart only
// by the fault flag.
byte SoundStreamer::soundReadSourceByte(uint32 pos) {
	if (pos >= _soundLength) {
		_soundFault = true;
		return 0;
	}
	if (_engine->_soundFromMemory) {
		if (pos >= soundWindow.size()) {
			_soundFault = true;
			return 0;
		}
		return soundWindow[pos];
	}
	if (pos < soundWindowStart || pos >= soundWindowEnd) {
		// loadWindow works at the read position, so that is pointed at the wanted byte for the
		// call and put back even when the load fails.
		const uint32 readPos = _soundReadPos;
		_soundReadPos = pos;
		// The chunk size is 0 until a block has set it. A request for 0 bytes would give a
		// compressed sound an empty window, hence the 6.
		const bool loaded = loadWindow(soundChunkSize ? soundChunkSize : 6);
		_soundReadPos = readPos;
		if (!loaded) {
			_soundFault = true;
			return 0;
		}
	}
	const uint32 i = pos - soundWindowStart;
	// Catches a load that succeeded but brought too little, such as the empty window. The first
	// test comes before the index is trusted, because i wraps when pos lies below the start.
	if (pos < soundWindowStart || i >= soundWindow.size()) {
		_soundFault = true;
		return 0;
	}
	return soundWindow[i];
}

// All or nothing: when the run is not wholly loaded, false is returned with dest untouched and,
// unlike in soundReadSourceByte, no fault set. The tests subtract instead of adding pos and count,
// so a huge count cannot overflow them.
bool SoundStreamer::soundCopySourceRun(byte *dest, uint32 pos, uint32 count) {
	if (count == 0)
		return true;
	if (pos > _soundLength || count > _soundLength - pos)
		return false;
	if (_engine->_soundFromMemory) {
		if (pos > soundWindow.size() || count > soundWindow.size() - pos)
			return false;
		memcpy(dest, soundWindow.data() + pos, count);
		return true;
	}
	// Only inside the window loaded: a byte outside it loads another.
	if (pos < soundWindowStart || pos > soundWindowEnd || count > soundWindowEnd - pos)
		return false;
	const uint32 i = pos - soundWindowStart;
	if (i > soundWindow.size() || count > soundWindow.size() - i)
		return false;
	memcpy(dest, soundWindow.data() + i, count);
	return true;
}

void SoundStreamer::soundPushCue(uint16 marker, uint32 position) {
	_engine->soundPushCue(marker, (int32)position);
}

bool SoundStreamer::soundClockCounters(uint32 &hundredths, uint32 &blocks) {
	MidiPlyrDriver *driver = _engine->midiDriver();
	// On false the two results are left unset, so the caller must not use them.
	if (!driver || _engine->_blockSound)
		return false;
	uint16 n = 0;
	driver->vocSrGetCounters(hundredths, n);
	blocks = n;
	return true;
}

void SoundStreamer::soundSaveBufferState(uint16 index) {
	_engine->soundSaveBufferState(index);
}

// --- Read-ahead into the sound file's tile cache ---

void NibraEngine::soundLoadChunk() {
	const uint32 length = _soundStreamer->soundLength();
	if (_soundFromMemory || length == 0 || !_vocFile)
		return;
	const uint32 margin = _engineVersion == 3 ? 2 : 1;
	// The two bytes read further down are thrown away; the read is made for the tile it brings
	// into the cache. Outside version 3, a read position of 20000 in a sound of 30000 gives 40480,
	// cut to 29999.
	uint32 target = _soundStreamer->soundReadPos() + (_engineVersion == 3 ? 16384 : 20480);
	// Guards the subtraction below: a length of 1 less a margin of 2 would wrap.
	if (length <= margin)
		target = 0;
	else
		target = MIN(target, length - margin);
	const uint64 p = (uint64)_soundDataOffset + target;
	if (p <= _vocFile->fileSize && _vocFile->fileSize - p >= 2) {
		byte two[2];
		objFileReadField(two, (uint32)p, 2, _vocFile);
	}
}

void NibraEngine::soundPreloadChunk() {
	const uint32 length = _soundStreamer->soundLength();
	if (!_gulvernMode || _soundFromMemory || length == 0 || !_vocFile)
		return;
	uint32 target = _soundStreamer->soundReadPos() + 16384;
	if (target >= length)
		target = length < 2 ? 0 : length - 2;
	const uint64 p = (uint64)_soundDataOffset + target;
	if (p <= _vocFile->fileSize && _vocFile->fileSize - p >= 2) {
		byte two[2];
		objFileReadField(two, (uint32)p, 2, _vocFile);
	}
}

// --- Output ---

bool NibraEngine::soundStopped() const {
	return _soundStreamer->soundStopped();
}

bool NibraEngine::soundFault() const {
	return _soundStreamer->soundFault();
}

uint16 NibraEngine::soundBufferLength() const {
	return _blockSound ? kBlockBuffer : kWindowBuffer;
}

// Not a plain getter: the code is stored back into the decoder after the calculation.
uint32 NibraEngine::soundCurrentRate() {
	byte code = _soundStreamer->soundRateCode();
	const uint32 rate = _soundStreamer->soundCalcSampleRate(code);
	_soundStreamer->setRateCode(code);
	return rate;
}

bool NibraEngine::soundInit() {
	vocQueueReset();
	waveOutOpen();
	return soundOpenVocFile();
}

bool NibraEngine::vocQueueInit() {
	vocQueueReset();
	// If neither place fits into the scene block, this stays null; soundInitRuntimeState then
	// records that there is no state block, and packing and unpacking do nothing.
	byte *block = nullptr;
	if (_engineVersion == 3 && kSoundStateNewest + kSoundStateSize <= _sceneBlock.size())
		block = _sceneBlock.data() + kSoundStateNewest;
	else if (_gulvernMode && _layout[1] + 108 + kSoundStateSize <= _sceneBlock.size())
		block = _sceneBlock.data() + _layout[1] + 108;
	soundInitRuntimeState(block);
	soundInitOutput();
	if (!soundOpenVocFile())
		return false;
	if (_engineVersion == 3)
		setMediaMode(2);
	return true;
}

void NibraEngine::soundAllocBuffers(uint16 length) {
	_soundStreamer->allocBuffers(length);
}

void NibraEngine::soundFreePcmBuf() {
	_soundStreamer->freeBuffers();
}

// The length depends on _blockSound, so that must be settled before this runs. waveOutOpen takes
// the larger size, which serves both modes.
void NibraEngine::soundInitOutput() {
	soundAllocBuffers(soundBufferLength());
	_soundStreamer->setStopped(true);
}

void NibraEngine::waveOutOpen() {
	soundAllocBuffers(kWindowBuffer);
	_soundStreamer->setStopped(true);
}

void NibraEngine::soundSetSampleRate(uint32 rate) {
	// A rate equal to the stored one is kept as it is, before any rounding. Otherwise 10989
	// becomes 11025 and 22222 becomes 22050, while 8000 passes unchanged.
	if (rate == _soundSampleRate)
		return;
	if (rate >= 9001 && rate <= 11999)
		rate = 11025;
	else if (rate >= 20001 && rate <= 22999)
		rate = 22050;
	_soundSampleRate = rate;
}

// Stopping the handle makes the mixer free the stream, so the pointer kept here must be dropped
// with it.
void NibraEngine::waveOutReset() {
	if (_mixer)
		_mixer->stopHandle(_soundHandle);
	_soundStream = nullptr;
}

void NibraEngine::waveOutPause() {
	if (_mixer)
		_mixer->pauseHandle(_soundHandle, true);
}

void NibraEngine::waveOutRestart() {
	if (_mixer)
		_mixer->pauseHandle(_soundHandle, false);
}

bool NibraEngine::soundHandleActive() {
	return _mixer && _mixer->isSoundHandleActive(_soundHandle);
}

// Both buffers must be filled beforehand. They are queued 0 then 1, so buffer 0 is the first to
// run out and the first to be refilled.
bool NibraEngine::waveOutStartPlayback() {
	soundSetSampleRate(soundCurrentRate());
	if (!_mixer)
		return false;
	Common::ScopedPtr<Audio::QueuingAudioStream> stream(Audio::makeQueuingAudioStream((int)_soundSampleRate, false));
	if (!stream)
		return false;
	const uint16 length = soundBufferLength();
	for (uint16 i = 0; i < 2; i++) {
		if (_soundStreamer->pcmBuffer(i).size() < length)
			return false;
		// The stream reads the decoder's buffer in place and does not free it, so a buffer must be
		// neither refilled nor released while it is queued.
		stream->queueBuffer(_soundStreamer->pcmData(i), length, DisposeAfterUse::NO, kQueueUnsigned8);
	}
	_soundStream = stream.get();
	// The mixer owns the stream from here and frees it when the sound ends or is stopped.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, stream.release(), -1,
	                   Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES, false, false);
	return true;
}

// Window mode decodes the buffer here, whereas in block mode the caller has already filled it.
// Nothing is queued after a fault.
bool NibraEngine::waveOutSubmitBuffer(uint16 index) {
	if (!_soundStream || index > 1)
		return false;
	if (!_blockSound) {
		_soundStreamer->soundFillPcmBuffer(index, kWindowBuffer);
		if (_soundStreamer->soundFault())
			return false;
	}
	const uint16 length = soundBufferLength();
	if (_soundStreamer->pcmBuffer(index).size() < length)
		return false;
	_soundStream->queueBuffer(_soundStreamer->pcmData(index), length, DisposeAfterUse::NO, kQueueUnsigned8);
	return true;
}

void NibraEngine::soundServiceWaveBuffers() {
	if (!_soundStream || !soundHandleActive())
		return;
	// With two buffers queued, the next one may still be playing, and filling it would overwrite
	// sound being heard. At most one buffer is refilled per call.
	if (_soundStream->numQueuedStreams() > 1)
		return;
	if (_soundStreamer->soundStopped())
		return;
	// Done before the fill, because the decoder can ask for these counters through
	// soundClockCounters while it works.
	if (_midiDriver)
		_midiDriver->vocSrUpdateCounters();
	if (_blockSound) {
		_soundStreamer->soundFillPcmBuffer(_soundNextBuffer, kBlockBuffer);
		if (_soundStreamer->soundFault())
			return;
	}
	// The index changes only after a successful submit, so the two buffers keep taking turns and a
	// failed one is tried again.
	if (!waveOutSubmitBuffer(_soundNextBuffer))
		return;
	_soundNextBuffer = (uint16)(1 - _soundNextBuffer);
	if (_gulvernMode)
		soundPreloadChunk();
	else if (_engineVersion == 3)
		soundLoadChunk();
}

void NibraEngine::soundUnprepareHeader() {
	if (_soundPaused)
		return;
	// An inactive handle means the mixer has finished with the stream and freed it, so the pointer
	// is cleared before anything can use it.
	if (!soundHandleActive()) {
		_soundStream = nullptr;
		return;
	}
	if (!_soundStream)
		return;
	const uint32 queued = _soundStream->numQueuedStreams();
	soundServiceWaveBuffers();
	// A higher count shows that a buffer was queued. For titles that are neither version 3 nor
	// gulvern, this is the only read-ahead that follows a refill.
	if (_soundStream && _soundStream->numQueuedStreams() > queued)
		soundLoadChunk();
}

void NibraEngine::soundPlayEntry(uint16 index) {
	// The old stream must go first, since it would otherwise read the buffers while they are
	// refilled below.
	waveOutReset();
	_currentSoundCue = 0xFFFF;
	_soundTimingSuspended = false;
	_soundBlocksPlayed = 0;
	_soundClockBase = 0;
	SoundStreamer &s = *_soundStreamer;
	s.setBytesProduced(0);
	s.setStopped(false);
	s.setEnded(false);
	if (_engineVersion == 3)
		_soundTimingActive = true;
	s.setFault(false);
	_soundCues.clear();
	if (_midiDriver)
		_midiDriver->vocSrResetCounters();

	const byte code = soundOpenEntry(index);
	// A code of 0 alone is no failure; without a fault it is replaced by 0xA5 below.
	if (code == 0 && s.soundFault()) {
		// Cue 0 is what sceneTickEvent takes as the end of a sound, so a request that cannot play
		// is passed over and does not hold up the queue.
		_currentSoundCue = 0;
		s.setStopped(true);
		return;
	}
	if (_blockSound)
		s.setRateCode(0xA5);
	else
		s.setRateCode(code ? code : 0xA5);
	const uint16 length = soundBufferLength();
	// Both buffers are decoded before the stream exists, so playback starts with a full queue.
	for (uint16 i = 0; i < 2; i++) {
		s.soundFillPcmBuffer(i, length);
		if (s.soundFault()) {
			_currentSoundCue = 0;
			return;
		}
	}
	_soundNextBuffer = 0;
	if (_midiDriver) {
		_midiDriver->setVocCounter(0);
		_midiDriver->setIncreaseVocCounter(1);
	}
	_soundSampleRate = soundCurrentRate();
	if (!waveOutStartPlayback()) {
		_currentSoundCue = 0;
		return;
	}
	_soundPaused = false;
	s.setStopped(false);
	_currentSoundCue = 0xFFFF;
}

void NibraEngine::soundPauseOutput() {
	if (_engineVersion == 3)
		_soundTimingActive = false;
	if (_midiDriver)
		_midiDriver->setIncreaseVocCounter(0);
	_soundPaused = true;
	// When a block-mode decoder has stopped, the output is left running. soundResumeOutput tests
	// the same condition.
	if (!(_blockSound && _soundStreamer->soundStopped()))
		waveOutPause();
}

void NibraEngine::soundResumeOutput() {
	if (_engineVersion == 3)
		_soundTimingActive = true;
	if (_midiDriver)
		_midiDriver->setIncreaseVocCounter(1);
	_soundPaused = false;
	if (!(_blockSound && _soundStreamer->soundStopped()))
		waveOutRestart();
	if (_blockSound)
		_soundTimingSuspended = true;
}

void NibraEngine::soundPauseOrResume(byte pause) {
	if (pause)
		soundPauseOutput();
	else
		soundResumeOutput();
}

// Common to the stops: it silences the output and drops pending cues, but keeps the buffers, the
// open file and the request queue.
void NibraEngine::soundStopAllAndReset() {
	_soundStreamer->setStopped(true);
	waveOutReset();
	_soundCues.clear();
}

void NibraEngine::soundPrepareQueuePlayback() {
	soundStopAllAndReset();
	_soundTimingActive = false;
	// sceneTickEvent reads this 0 as the end of the current sound.
	_currentSoundCue = 0;
	_midiCounterAdjust = 0;
	if (_midiDriver)
		_midiDriver->vocSrResetBlockNo();
}

void NibraEngine::soundStopPlayback() {
	soundStopAllAndReset();
	if (_gulvernMode && _midiDriver)
		_midiDriver->vocSrResetBlockNo();
}

void NibraEngine::soundShutdown() {
	if (_gulvernMode)
		soundStopPlayback();
	else
		soundStopAllAndReset();
	// Only after the stop above, because the mixer reads these buffers in place.
	soundFreePcmBuf();
	SoundStreamer &s = *_soundStreamer;
	s.clearWindow();
	s.soundStart(0, false, s.soundRateCode(), 0);
	s.setFault(false);
	_soundCues.clear();
	soundCloseVocFile();
	_vocEntryCount = 0;
	_soundHeaderValue = 0;
	s.setStopped(true);
	_soundPaused = false;
	_soundTimingActive = false;
	_soundFromMemory = false;
	_soundTimingSuspended = false;
	_soundBlocksPlayed = 0;
	_soundClockBase = 0;
	// Forgets the state block, so a later pack or unpack does nothing until vocQueueInit finds one
	// again.
	soundInitRuntimeState(nullptr);
	if (_midiDriver)
		_midiDriver->setIncreaseVocCounter(0);
}

// --- Wave settings ---

namespace {

// The value is read as signed before it is bounded: 150 gives 100, but 65535 is -1 and gives 0.
byte clampPercent(uint16 percent) {
	const int16 p = (int16)percent;
	return (byte)CLIP<int16>(p, 0, 100);
}

} // End of anonymous namespace

void NibraEngine::setWaveBalancePercent(uint16 percent) {
	_waveBalancePercent = clampPercent(percent);
}

void NibraEngine::setWaveLeftPercent(uint16 percent) {
	// 255 means leave the setting alone. The balance has no such value, so there 255 becomes 100.
	if (percent != 255)
		_waveLeftPercent = clampPercent(percent);
}

void NibraEngine::setWaveRightPercent(uint16 percent) {
	if (percent != 255)
		_waveRightPercent = clampPercent(percent);
}

void NibraEngine::setMixerVolumePercent(uint16 percent) {
	if (percent != 255)
		_mixerVolumePercent = clampPercent(percent);
}

void NibraEngine::setMediaRangePercent(uint16 percent) {
	(void)clampPercent(percent); // taken and bounded; nothing reads it
}

// Modes 1 and 3 switch on and zero the value only the first time; the latch lets a repeat keep it.
// Mode 2 switches off and releases the latch. Other modes change nothing.
void NibraEngine::setMediaMode(byte mode) {
	if (mode == 1 || mode == 3) {
		_mediaModeOn = 1;
		if (_mediaModeLatch != 1) {
			_mediaModeValue = 0;
			_mediaModeLatch = 1;
		}
	} else if (mode == 2) {
		_mediaModeOn = 0;
		_mediaModeValue = 0;
		_mediaModeLatch = 0;
	}
}

void NibraEngine::restoreWaveStateAfterSceneStart() {
	// Remembered first because mode 2 clears it. Going off and on again also releases the latch,
	// so the media value restarts at 0.
	const bool wasOn = _mediaModeOn != 0;
	setWaveBalancePercent(_waveBalancePercent);
	setWaveLeftPercent(_waveLeftPercent);
	setWaveRightPercent(_waveRightPercent);
	setMixerVolumePercent(_mixerVolumePercent);
	setMediaMode(2);
	if (wasOn)
		setMediaMode(1);
}

} // End of namespace Nibra
