/*
 * Plays the engine's current sample from memory, and audio files, through two mixer handles, one
 * for samples and one for speech. The sample's bytes, rate and start offset are stored first, and
 * playSample later wraps them in a new stream that the mixer disposes of. Starting a sound stops
 * what its own handle is playing, so a sample never cuts off speech or the reverse.
 */
#include "tovan/sound.h"

#include "common/debug.h"
#include "tovan/music.h"
#include "tovan/tovan.h"

namespace Tovan {

TovwAudioStream::TovwAudioStream(const Common::Array<unsigned char> &data, int32 rate, int64 startPos)
	: _data(data), _pos(startPos), _rate(rate) {
	if (_pos < 0)
		_pos = 0;
	// A start past the end becomes the end, so such a stream reports its end of data at once and
	// delivers nothing.
	if (_pos > (int64)_data.size())
		_pos = (int64)_data.size();
}

// Returns fewer samples than asked for when the data runs out, and 0 from then on. A byte of 0xFF
// becomes 127 * 256 = 32512 and 0x00 becomes -32768.
int TovwAudioStream::readBuffer(int16 *buffer, int count) {
	int delivered = 0;
	while (delivered < count && _pos < (int64)_data.size()) {
		// Unsigned bytes centred on 128: 0x80 is silence, 0x00 the lowest value.
		buffer[delivered++] = (int16)(((int)_data[(uint)_pos] - 128) * 256);
		_pos++;
	}
	return delivered;
}

// One byte is one mono sample, so the sample number is also the byte position: 500 ms at 8000 Hz
// is byte 4000.
bool TovwAudioStream::seek(const Audio::Timestamp &where) {
	// 32-bit arithmetic, as the position is later compared with a 32-bit data size.
	const int32 target = (int32)(where.msecs() * (int32)getRate() / 1000);
	if (target < 0 || (int64)target > (int64)_data.size())
		return false;
	_pos = target;
	return true;
}

Audio::Timestamp TovwAudioStream::getLength() const {
	// The byte count over the rate: 16000 bytes at 8000 Hz last two seconds.
	return Audio::Timestamp(0, (int)_data.size(), (uint)getRate());
}

// --- The engine's sample and speech handles ---

void TovanEngine::setCurrentSoundData(const Common::Array<unsigned char> &data, int rate, int offset) {
	stopSample();
	_currentSoundData = data;
	_currentSoundRate = rate > 0 ? rate : 8000;
	_currentSoundOffset = offset < 0 ? 0 : offset;
}

void TovanEngine::clearCurrentSoundData() {
	stopSample();
	// With no bytes left, playSample returns early until new data is set.
	_currentSoundData.clear();
	_currentSoundRate = 8000;
	_currentSoundOffset = 2;
}

void TovanEngine::playSample() {
	if (_currentSoundData.empty() || !_mixer)
		return;
	stopSample();
	const int64 start = MIN<int64>(_currentSoundOffset, (int64)_currentSoundData.size());
	TovwAudioStream *stream = new TovwAudioStream(_currentSoundData, _currentSoundRate, start);
	_mixer->playStream(Audio::Mixer::kSFXSoundType, &_sampleHandle, stream, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::YES, false, false);
}

void TovanEngine::stopSample() {
	if (_mixer && _mixer->isSoundHandleActive(_sampleHandle))
		_mixer->stopHandle(_sampleHandle);
}

void TovanEngine::stopSpeech() {
	if (_mixer && _mixer->isSoundHandleActive(_speechHandle))
		_mixer->stopHandle(_speechHandle);
}

bool TovanEngine::isSamplePlaying() const {
	return _mixer && _mixer->isSoundHandleActive(_sampleHandle);
}

bool TovanEngine::isSpeechPlaying() const {
	return _mixer && _mixer->isSoundHandleActive(_speechHandle);
}

bool TovanEngine::playAudioFile(const Common::Path &basePath, bool asSpeech) {
	// Opened before anything is stopped, so a missing file leaves the current sound playing. The
	// scoped pointer frees the stream if there is no mixer.
	Common::ScopedPtr<Audio::SeekableAudioStream> stream(Audio::SeekableAudioStream::openStreamFile(basePath));
	if (!stream) {
		debugC(kDebugScript, "playDigitalAudioFile: no audio for %s", basePath.toString('/').c_str());
		return false;
	}
	if (!_mixer)
		return false;
	if (asSpeech)
		stopSpeech();
	else
		stopSample();
	// The mixer takes the stream over.
	_mixer->playStream(asSpeech ? Audio::Mixer::kSpeechSoundType : Audio::Mixer::kSFXSoundType,
	                   asSpeech ? &_speechHandle : &_sampleHandle, stream.release(), -1,
	                   Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES, false, false);
	return true;
}

void TovanEngine::initMusic() {
	if (_music)
		_music->init();
}

void TovanEngine::deinitMusic() {
	// Destroys the music object, so a later initMusic does nothing unless a new one has been set.
	_music.reset();
}

} // End of namespace Tovan
