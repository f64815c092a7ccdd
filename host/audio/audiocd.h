#ifndef AUDIO_AUDIOCD_H
#define AUDIO_AUDIOCD_H

#include "audio/mixer.h"
#include "common/array.h"
#include "common/str.h"
#include "common/system.h"

namespace Audio {
class SeekableAudioStream;
}

// CD audio. The host has no real drive: tracks are audio files in the game folder (found
// through the search manager) named "track<n>" or "track<nn>" with one of the audio file
// extensions the host decodes (.wav, .mp3, .flac).
class AudioCDManager {
public:
	struct Status {
		bool playing;
		int track;
		int start;     // CD frames (1/75 s)
		int duration;  // CD frames; 0 = to the end of the track
		int numLoops;
		int volume;    // 0..255
		int balance;   // -127..127
		uint32 position; // milliseconds played of the current pass
	};

	virtual ~AudioCDManager() {}

	// True when CD audio can be played (here: the host mixer is ready).
	virtual bool open() = 0;
	virtual void close() = 0;
	// Plays the track from startFrame for duration frames (0: to its end). numLoops: the number
	// of passes; negative (or 0) loops for ever. onlyEmulate changes nothing: every track is
	// emulated. Returns whether the track started (false when no file holds it).
	virtual bool play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate = false,
	                  Audio::Mixer::SoundType soundType = Audio::Mixer::kMusicSoundType) = 0;
	virtual void stop() = 0;
	virtual bool isPlaying() const = 0;
	virtual void setVolume(byte volume) = 0;
	virtual void setBalance(int8 balance) = 0;
	// Called regularly by engines that poll; keeps the status current.
	virtual void update() = 0;
	virtual Status getStatus() const = 0;
	virtual bool existExtractedCDAudioFiles(uint track) = 0;
	virtual bool isDataAndCDAudioReadFromSameCD() { return false; }
};

// Plays track files on a mixer.
class DefaultAudioCDManager : public AudioCDManager {
public:
	explicit DefaultAudioCDManager(Audio::Mixer *mixer);
	~DefaultAudioCDManager() override;

	bool open() override;
	void close() override;
	bool play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate = false,
	          Audio::Mixer::SoundType soundType = Audio::Mixer::kMusicSoundType) override;
	void stop() override;
	bool isPlaying() const override;
	void setVolume(byte volume) override;
	void setBalance(int8 balance) override;
	void update() override;
	Status getStatus() const override;
	bool existExtractedCDAudioFiles(uint track) override;

protected:
	// The decoded track, or null.
	virtual Audio::SeekableAudioStream *openTrack(int track);

	Audio::Mixer *_mixer;
	Audio::SoundHandle _handle;
	Status _status;
};

// A CD manager for tests: it plays nothing, records the calls and reports what the test sets;
// a track it plays moves on with the host clock from the call that started it.
class FakeAudioCDManager : public AudioCDManager {
public:
	struct PlayCall {
		int track, numLoops, startFrame, duration;
		bool onlyEmulate;
		Audio::Mixer::SoundType soundType;
	};
	FakeAudioCDManager() : openResult(true), playResult(true), playing(false), volume(255), balance(0), updates(0) {}

	bool open() override { return openResult; }
	void close() override { playing = false; }
	bool play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate = false,
	          Audio::Mixer::SoundType soundType = Audio::Mixer::kMusicSoundType) override {
		plays.push_back(PlayCall{track, numLoops, startFrame, duration, onlyEmulate, soundType});
		playing = playResult;
		playMillis = g_system ? g_system->getMillis() : 0;
		return playResult;
	}
	void stop() override { playing = false; ++stops; }
	bool isPlaying() const override { return playing; }
	void setVolume(byte v) override { volume = v; }
	void setBalance(int8 b) override { balance = b; }
	void update() override { ++updates; }
	Status getStatus() const override {
		Status s = Status();
		s.playing = playing;
		if (!plays.empty()) {
			s.track = plays.back().track;
			s.numLoops = plays.back().numLoops;
			s.start = plays.back().startFrame;
			s.duration = plays.back().duration;
		}
		s.volume = volume;
		s.balance = balance;
		s.position = playing && g_system ? g_system->getMillis() - playMillis : 0;
		return s;
	}
	bool existExtractedCDAudioFiles(uint track) override { return track < 100; }

	bool openResult;
	bool playResult;
	bool playing;
	byte volume;
	int8 balance;
	int updates;
	int stops = 0;
	uint32 playMillis = 0;
	Common::Array<PlayCall> plays;
};

#endif
