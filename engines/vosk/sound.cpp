// Sound effects and speech from the sound file, and the host's sound settings.

#include "vosk/vosk.h"

#include "audio/audiocd.h"
#include "audio/decoders/raw.h"
#include "audio/audiostream.h"
#include "audio/decoders/voc.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/substream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const uint8 kTalkDelays[7] = { 0, 27, 22, 17, 12, 7, 0 };

int VoskEngine::getTalkMode() const {
	if (!(_gameFeatures & kFeatureSpeech) || ConfMan.getBool("mute") || ConfMan.getBool("speech_mute"))
		return 2;
	return MIN<int>(_gameState.talkMode, 2);
}

void VoskEngine::playSample(int entry, uint32 offset, Audio::Mixer::SoundType type, Audio::SoundHandle *handle) {
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(Common::Path(_soundFileName, '/'))) {
		Common::fileWarning(_soundFileName, "cannot be opened to play sound entry %d", entry);
		return;
	}
	// A sound that cannot be played is told once, naming the file and the sound; the game goes
	// on without it.
	if (offset >= (uint64)file->size()) {
		Common::fileWarning(*file, "sound entry %d at offset %u lies past the end of the file", entry, offset);
		return;
	}
	static const char kVocSignature[] = "Creative Voice File\x1a";
	char signature[sizeof(kVocSignature) - 1];
	if (!file->seek(offset) || file->read(signature, sizeof(signature)) != sizeof(signature) ||
	    memcmp(signature, kVocSignature, sizeof(signature)) != 0) {
		Common::fileWarning(*file, "sound entry %d at offset %u is not a VOC sound", entry, offset);
		return;
	}
	// The sample starts at the offset: the stream sees the file from there on, up to its end or,
	// since the table's offsets are 32-bit, to 4 GiB.
	const uint32 end = (uint32)MIN<int64>(file->size(), 0xFFFFFFFF);
	Common::SeekableReadStream *sample = new Common::SeekableSubReadStream(file.release(), offset, end, DisposeAfterUse::YES);
	Audio::SeekableAudioStream *stream = Audio::makeVOCStream(sample, Audio::FLAG_UNSIGNED, DisposeAfterUse::YES);
	if (stream)
		_mixer->playStream(type, handle, stream, -1, Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES);
}

void VoskEngine::playSound(int num, int type) {
	if (type == 1) {
		if (ConfMan.getBool("mute") || ConfMan.getBool("sfx_mute"))
			return;
		const int index = num - 1;
		if (!isCDVersion() && index >= (int)_soundTable.size())
			return;
		if (_mixer->isSoundHandleActive(_sfxHandle))
			return;
		// An id the sound table does not hold is told once for the table's file, not at every play.
		if (index < 0 || index >= (int)_soundTable.size()) {
			Common::fileWarning(_tableFile, "playSound: invalid sound id %d (its sound table holds %u entries)", num,
			                    _soundTable.size());
			return;
		}
		playSample(index, _soundTable[index], Audio::Mixer::kSFXSoundType, &_sfxHandle);
	} else if (type == 0) {
		if (getTalkMode() == 2) {
			stopDialogueSpeech();
			return;
		}
		if (num == 0) {
			if (_mixer->isSoundHandleActive(_speechHandle))
				_mixer->stopHandle(_speechHandle);
			return;
		}
		if (_mixer->isSoundHandleActive(_speechHandle)) {
			debugC(9, kDebugVosk, "stopping previous handle");
			_mixer->stopHandle(_speechHandle);
		}
		if (!(_gameFeatures & kFeatureSpeech))
			return;
		const int index = num + 100;
		if (index < 0 || index >= (int)_soundTable.size()) {
			Common::fileWarning(_tableFile, "playSound: invalid speech id %d (its sound table holds %u entries)",
			                    num - 1, _soundTable.size());
			return;
		}
		playSample(index, _soundTable[index], Audio::Mixer::kSpeechSoundType, &_speechHandle);
	}
}

void VoskEngine::stopSound() {
	_mixer->stopHandle(_sfxHandle);
	_mixer->stopHandle(_speechHandle);
}

void VoskEngine::stopDialogueSpeech() {
	if (_mixer->isSoundHandleActive(_speechHandle))
		_mixer->stopHandle(_speechHandle);
}

void VoskEngine::syncSoundSettings() {
	Engine::syncSoundSettings();
	const bool mute = ConfMan.getBool("mute");
	const bool musicMute = mute || ConfMan.getBool("music_mute");
	const bool sfxMute = mute || ConfMan.getBool("sfx_mute");
	const bool speechMute = mute || ConfMan.getBool("speech_mute") || !(_gameFeatures & kFeatureSpeech);
	_mixer->muteSoundType(Audio::Mixer::kMusicSoundType, musicMute);
	_mixer->muteSoundType(Audio::Mixer::kSFXSoundType, sfxMute);
	_mixer->muteSoundType(Audio::Mixer::kSpeechSoundType, speechMute);
	if (AudioCDManager *cd = _system->getAudioCDManager())
		cd->setVolume(musicMute ? 0 : 255);
	_gameState.sfxOn = sfxMute ? 0 : 1;
	_gameState.talkMode = speechMute ? 2 : (ConfMan.getBool("subtitles") ? 1 : 0);
	if (speechMute && (_gameState.talkSpeed == 0 || _gameState.talkSpeed > 5))
		_gameState.talkSpeed = 3;
	if (sfxMute)
		_mixer->stopHandle(_sfxHandle);
	if (speechMute) {
		stopDialogueSpeech();
		// A line waiting for its speech now shows as a timed text line.
		if (_gameState.dialogueRunning && _dialogueLineDuration < 0) {
			const int speed = CLIP<int>(_gameState.talkSpeed, 1, 5);
			_dialogueLineDuration = _dialogueTextsTable[CLIP(_dialoguePlaybackStart, 0, MAX_DIALOGUE_TEXTS - 1)].count *
			                        kTalkDelays[speed] * 2;
			_dialogueLineElapsed = 0;
			memcpy(_screenVGA + _dialogueDirtyRectOffset, _screenTextLayer, _dialogueDirtyRectSize);
		}
	}
}

void VoskEngine::pauseEngineIntern(bool pause) {
	Engine::pauseEngineIntern(pause);
	_musicLastMillis = _system->getMillis();
}

} // End of namespace Vosk
