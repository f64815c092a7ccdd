#ifndef QUORVAINE_MEDIA_MEDIA_MANAGER_H
#define QUORVAINE_MEDIA_MEDIA_MANAGER_H

#include "audio/mixer.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class Art;
class EntityManager;
class ResourceManager;
class Text;
struct AudioCommand;

// Debug channel mask of the movie code and the room hand-over.
enum MediaDebugChannel {
	kMediaDebugStartup = 1,
	kMediaDebugMovies = 0x80
};

// Owner of what reaches the player's eyes and ears outside the room logic: the screen, the
// shared art and text tables, one looping music track, a ring of eight sound effects, a single
// sound, a speech line and four numbered sound slots whose file bytes stay in memory. It maps the
// configuration's levels to mixer volumes and keeps the movie-to-room palette hand-over.
class MediaManager {
public:
	static const uint32 kSoundRingSize = 8;
	static const uint32 kLoadedSoundSlots = 4;

	explicit MediaManager(ResourceManager &resources);
	~MediaManager();

	// The room runtime's one entity manager, created with the media manager over its resource
	// manager and destroyed with it.
	EntityManager *getRuntimeEntities() const { return _runtimeEntities.get(); }
	Graphics::Screen *getScreen() const { return _screen.get(); }
	int32 getDisplayWidth() const { return _displayWidth; }
	int32 getDisplayHeight() const { return _displayHeight; }
	Art *getArt() const { return _art.get(); }
	Text *getText() const { return _text.get(); }
	const Common::String &getMusicPath() const { return _currentMusicPath; }

	// A new screen of the graphics mode the caller has just set.
	void resetScreen(int width, int height);
	// Each keeps the old object when the new one fails to load.
	bool loadArt();
	bool loadText();
	bool loadQuickTipsResources(bool alternatePanel);
	void drawWaitFrame() const;

	// Whether the text tables look for a response file of the game's own layout (off for the
	// demo and the European release, whose response files differ).
	void setNativeResponseSearch(bool enabled) { _nativeResponseSearch = enabled; }

	// Sound-effect volume from fxLevel, music volume from musicLevel; a music level of 0
	// pauses the playing track and any other level resumes it.
	void applyMixerLevels(int fxLevel, int musicLevel);
	// Level 0..9 (clamped) to mixer volume (level * 256 + 4) / 9: 0, 28, 57, ..., 256.
	static int mapLevelToMixerVolume(int level);
	// Gamma level 0..9 (clamped) to brightness 1.0 .. 1.9.
	static float mapGammaLevelToBrightnessScale(int level);

	bool playMusic(const Common::String &path);
	void pauseMusic(bool paused);
	void stopMusic();
	bool isMusicPlaying() const;

	bool playSound(const Common::String &path);
	bool playSingleSound(const Common::String &path);
	void stopSingleSound();
	bool isSingleSoundPlaying() const;
	bool playSpeech(const Common::String &path);
	void stopSpeech();
	bool isSpeechPlaying() const;

	bool loadSound(int slot, const Common::String &path);
	bool playLoadedSound(int slot);
	bool deleteLoadedSound(int slot);
	bool validateLoadedSoundSlot(int slot) const { return slot >= 0 && slot < (int)kLoadedSoundSlots; }

	// Every sound but the music.
	void stopSound();
	void stopSoundHandle(Audio::SoundHandle &handle);
	bool executeAudioCommand(const AudioCommand &command);

	// Movie palette hand-over: a request made before a movie survives exactly one
	// finishMoviePlayback, which turns it into a pending room fade.
	void requestRoomFadeAfterMovie() { _roomFadeAfterMovieRequested = true; }
	void finishMoviePlayback() {
		_roomPaletteFadePending = _roomFadeAfterMovieRequested;
		_roomFadeAfterMovieRequested = false;
	}
	bool isRoomPaletteFadePending() const { return _roomPaletteFadePending; }
	void clearRoomPaletteFade() { _roomPaletteFadePending = false; }
	void resetMoviePaletteState() {
		_roomFadeAfterMovieRequested = false;
		_roomPaletteFadePending = false;
	}

	// Ring slot used by the last playSound (-1 before the first).
	int32 getLastSoundSlot() const { return _lastSoundSlot; }
	const Common::String &getLoadedSoundPath(int slot) const;

private:
	bool playOnHandle(Audio::SoundHandle &handle, Audio::Mixer::SoundType type, const Common::String &path,
	                  const char *failureMessage);

	ResourceManager &_resources;
	// The screen, the art and the texts are null until first made. The entity manager is
	// declared after them, so that it goes first.
	Common::ScopedPtr<Graphics::Screen> _screen;
	Common::ScopedPtr<Art> _art;
	Common::ScopedPtr<Text> _text;
	Common::ScopedPtr<EntityManager> _runtimeEntities;
	int32 _displayWidth;
	int32 _displayHeight;
	bool _roomFadeAfterMovieRequested;
	bool _roomPaletteFadePending;
	bool _nativeResponseSearch;
	Audio::SoundHandle _musicHandle;
	Audio::SoundHandle _singleSoundHandle;
	Audio::SoundHandle _speechHandle;
	Common::String _currentMusicPath;
	int32 _lastSoundSlot;
	Common::String _soundPaths[kSoundRingSize];
	Audio::SoundHandle _soundHandles[kSoundRingSize];
	Common::String _loadedSoundPaths[kLoadedSoundSlots];
	Common::Array<byte> _loadedSoundData[kLoadedSoundSlots];
	Audio::SoundHandle _loadedSoundHandles[kLoadedSoundSlots];
};

} // End of namespace Quorvaine

#endif
