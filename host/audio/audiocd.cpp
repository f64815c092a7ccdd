/*
 * Plays numbered CD tracks from sound files through the mixer, one at a time. play() stops the
 * current track, opens the new one, cuts it to the requested range, wraps it for looping and hands
 * it to the mixer, keeping the handle. The other calls work on that handle and on _status, which
 * also holds volume and balance between tracks. The playing flag there only records that a track
 * was started, so whether it still sounds is asked of the mixer.
 */
#include "audio/audiocd.h"
#include "audio/audiostream.h"
#include "common/path.h"

DefaultAudioCDManager::DefaultAudioCDManager(Audio::Mixer *mixer) : _mixer(mixer), _status() {
	_status.volume = Audio::Mixer::kMaxChannelVolume;
}

DefaultAudioCDManager::~DefaultAudioCDManager() {
	stop();
}

bool DefaultAudioCDManager::open() {
	return _mixer && _mixer->isReady();
}

void DefaultAudioCDManager::close() {
	stop();
}

// Track 5 is looked for as "track5", then as "track05"; from 10 on both patterns give the same
// name. The caller owns the stream returned.
Audio::SeekableAudioStream *DefaultAudioCDManager::openTrack(int track) {
	static const char *const patterns[] = { "track%d", "track%02d" };
	for (const char *pattern : patterns) {
		Audio::SeekableAudioStream *s =
			Audio::SeekableAudioStream::openStreamFile(Common::Path(Common::String::format(pattern, track)));
		if (s)
			return s;
	}
	return nullptr;
}

// Opens the track and drops it again, so a file that no decoder accepts counts as absent.
bool DefaultAudioCDManager::existExtractedCDAudioFiles(uint track) {
	Common::ScopedPtr<Audio::SeekableAudioStream> s(openTrack((int)track));
	return s != nullptr;
}

bool DefaultAudioCDManager::play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate,
                                 Audio::Mixer::SoundType soundType) {
	(void)onlyEmulate;
	// Comes before the checks, so a refused request still ends the track that was playing.
	stop();
	if (!_mixer || track < 0 || startFrame < 0 || duration < 0)
		return false;
	Common::ScopedPtr<Audio::SeekableAudioStream> s(openTrack(track));
	if (!s)
		return false;
	// Positions are in CD frames, 75 to the second: start 150 with duration 75 plays from second 2
	// to second 3.
	Audio::Timestamp start(0, startFrame, 75);
	Audio::Timestamp end = duration > 0 ? Audio::Timestamp(0, startFrame + duration, 75) : s->getLength();
	// A range running past the track is shortened to its end. A start at or beyond that end then
	// leaves nothing to play and fails the next test.
	if (end > s->getLength())
		end = s->getLength();
	if (!(start < end))
		return false;
	uint loops = numLoops > 0 ? (uint)numLoops : 0;
	// Ownership goes along with release(), so nothing is left to free here when the result is
	// null.
	Audio::AudioStream *looped = Audio::makeLoopingAudioStream(s.release(), start, end, loops);
	if (!looped)
		return false;
	_mixer->playStream(soundType, &_handle, looped, -1, (byte)_status.volume, (int8)_status.balance);
	_status.playing = true;
	_status.track = track;
	_status.start = startFrame;
	_status.duration = duration;
	_status.numLoops = numLoops;
	return true;
}

void DefaultAudioCDManager::stop() {
	if (_mixer && _status.playing)
		_mixer->stopHandle(_handle);
	_status.playing = false;
}

// A track that ran out by itself leaves _status.playing set until update() or stop(), hence the
// question to the mixer.
bool DefaultAudioCDManager::isPlaying() const {
	return _status.playing && _mixer && _mixer->isSoundHandleActive(_handle);
}

void DefaultAudioCDManager::setVolume(byte volume) {
	// Stored even when nothing plays, because the next play() starts with it.
	_status.volume = volume;
	if (_mixer && _status.playing)
		_mixer->setChannelVolume(_handle, volume);
}

void DefaultAudioCDManager::setBalance(int8 balance) {
	_status.balance = balance;
	if (_mixer && _status.playing)
		_mixer->setChannelBalance(_handle, balance);
}

void DefaultAudioCDManager::update() {
	if (_status.playing && !isPlaying())
		_status.playing = false;
}

AudioCDManager::Status DefaultAudioCDManager::getStatus() const {
	Status s = _status;
	s.playing = isPlaying();
	// isPlaying() is true only with a mixer present, so the mixer is not touched when it is null.
	s.position = s.playing ? (uint32)_mixer->getElapsedTime(_handle).msecs() : 0;
	return s;
}
