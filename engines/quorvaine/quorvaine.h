#ifndef QUORVAINE_QUORVAINE_H
#define QUORVAINE_QUORVAINE_H

#include "common/array.h"
#include "common/error.h"
#include "common/language.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/str.h"
#include "common/types.h"
#include "engines/engine.h"

#include "quorvaine/media/fst_player.h"

struct ADGameDescription;

namespace Common {
class Serializer;
}

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class Art;
class EntityManager;
class Flow;
class MediaManager;
class ResourceManager;
class Script;
class Text;
struct AudioCommand;
struct CommandRecord;

// Debug channel of start-up, display modes, cheats, palettes and the run-time state.
const uint32 kDebugStartup = 1;

// Flag bit of a demo edition in the detected game's flags.
const uint32 kQuorvaineDemoFlag = 0x40000000;

// The room snapshot a save writes: where the player stands in which room, on which disc, with
// which music. Only a valid snapshot can be saved.
struct SaveRoomState {
	bool valid = false;
	Common::String entranceName;
	Common::String roomName;
	int32 x = 0;
	int32 y = 0;
	int32 z = 0;
	int32 facing = -1;
	int32 disc = 0;
	Common::String musicPath;

	// Empties the strings and restores every other field to its default.
	void clear() { *this = SaveRoomState(); }
};

class QuorvaineEngine : public Engine, public MoviePlaybackHost {
public:
	QuorvaineEngine(OSystem *system, const ADGameDescription *description);
	~QuorvaineEngine() override;

	Common::Error run() override;
	// True for returning to the launcher (1), loading (2) and saving (3) while the game runs.
	bool hasFeature(EngineFeature feature) const override;
	// Called when the host's options dialog closes. The music and effect volumes are the game's
	// own settings (its options screen and configuration file), so the game's levels are set
	// again over what the host's volume keys gave them; speech and muting stay the host's.
	void syncSoundSettings() override;
	// The saved-game payload (save_game.cpp): 0 on success, 11 for a failed load, 12 for a
	// failed save. A load first drops what an earlier load left pending. A failed load leaves
	// the running game otherwise exactly as it was: the payload is read into a scratch copy of
	// the script database and the discs are probed apart from the game's own resources, so the
	// current state, the active disc with its texts, the music, the sounds and the live run-time
	// tables change only when the whole load succeeded.
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canLoadGameStateCurrently(Common::U32String *message = nullptr) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	// The host's menu does not save while one of the game's own menus or save screens is open:
	// loaded, the game would come back in the room without it.
	bool canSaveGameStateCurrently(Common::U32String *message = nullptr) override;
	// Whether the game's own menus may save now (they are open themselves).
	bool canSaveFromGameScreens(Common::U32String *message = nullptr) const;

	// ---- services ----
	ResourceManager *getResources() override { return _resources.get(); }
	Script *getScript() const { return _script.get(); }
	MediaManager *getMedia() override { return _media.get(); }
	EntityManager *getRuntimeEntities() const;
	Graphics::Screen *getScreen() override;
	int getDisplayWidth() override;
	int getDisplayHeight() override;
	Art *getArt() const;
	Text *getText() const;
	Common::String getGameId() const;
	Common::Language getLanguage() const;
	bool isDemo() const;
	bool isEuropeanRelease() const;

	// ---- settings ----
	bool isGoreEnabled() override;
	bool shouldShowCdChangePrompts() const;
	int getFxVolumeLevel() const;
	int getMusicVolumeLevel() const;
	int getGammaLevel() const;
	void setFxVolumeLevel(int level);
	void setMusicVolumeLevel(int level);
	void setGammaLevel(int level);
	void applyMixerLevels();
	float getGammaBrightnessScale() const;

	// ---- audio (nothing and false without a media manager) ----
	const Common::String &getMusicPath() const;
	bool isMusicPlaying() override;
	bool playMusic(const Common::String &path);
	void pauseMusic(bool paused) override;
	void stopMusic();
	bool executeAudioCommand(const AudioCommand &command);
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
	void stopSound();

	// ---- discs, display, random numbers ----
	bool activateDisc(int disc);
	void setDisplayMode(int width, int height) override;
	uint getRandomNumber(uint max) { return _random.getRandomNumber(max); }
	Common::RandomSource &getRandomSource() { return _random; }

	// ---- debug switches ----
	bool toggleCombatDebugEnabled() { return _combatDebug = !_combatDebug; }
	bool toggleRoomDebugEnabled() { return _roomDebug = !_roomDebug; }
	bool togglePathfindingDebugEnabled() { return _pathfindingDebug = !_pathfindingDebug; }
	bool toggleTimerDebugEnabled() { return _timerDebug = !_timerDebug; }
	bool isCombatDebugEnabled() const { return _combatDebug; }
	bool isRoomDebugEnabled() const { return _roomDebug; }
	bool isPathfindingDebugEnabled() const { return _pathfindingDebug; }
	bool isTimerDebugEnabled() const { return _timerDebug; }
	bool requestDebugCommand(const CommandRecord &command);
	bool requestDebugRoomChange(const Common::String &name, int disc);

	// ---- save-room state (save_game.cpp) ----
	// Music paths are normalised, a disc outside 1..3 becomes 1, and the state is valid exactly
	// when the room name is not empty.
	void captureCurrentSaveRoomState(const Common::String &entrance, const Common::String &room, int32 spawnX,
	                                 int32 spawnY, int32 spawnZ, int32 facing, int32 disc, const Common::String &music);
	// The same from a filled-in snapshot (its valid flag is recomputed).
	void captureCurrentSaveRoomState(const SaveRoomState &state);
	void clearCurrentSaveRoomState() { _currentSaveRoomState.clear(); }
	bool hasCurrentSaveRoomState() const { return _currentSaveRoomState.valid; }
	const SaveRoomState &getCurrentSaveRoomState() const { return _currentSaveRoomState; }
	bool hasPendingLoadedSaveRoomState() const { return _pendingLoadedSaveRoomState.valid; }
	// A conversation runs its own loop, which a loaded game would only reach once it ended: no
	// game is loaded while one is open.
	void noteConversationOpen(bool open) { _conversationsOpen += open ? 1 : -1; }
	// From the moment a room is left until the next one takes its room state: the script is
	// already past the exit, while the room state held is still the old room's, so no game is
	// saved then.
	void noteRoomExitUnderWay() { _roomExitUnderWay = true; }
	bool isRoomExitUnderWay() const { return _roomExitUnderWay; }
	// The game's own menus and save screens note that they are open.
	void noteGameScreenOpen(bool open) { _gameScreensOpen += open ? 1 : -1; }
	const SaveRoomState &getPendingLoadedSaveRoomState() const { return _pendingLoadedSaveRoomState; }
	void clearPendingLoadedSaveRoomState();
	uint32 getPendingLoadedDisc() const { return _pendingLoadedDisc; }
	bool hasPendingLoadedDialogueStateBlob() const { return !_pendingDialogueBlob.empty(); }
	const Common::Array<byte> &getPendingLoadedDialogueStateBlob() const { return _pendingDialogueBlob; }
	uint32 getPendingLoadedDialogueStateBlobVersion() const { return _pendingDialogueBlobVersion; }
	void clearPendingLoadedDialogueStateBlob();

	// Reads or writes the payload over `s`; the host error code of the outcome.
	// `bytesAvailable`, when loading, is what the stream holds from its position (negative: unknown);
	// counts in the payload that cannot fit in it fail the load.
	Common::Error syncGame(Common::Serializer &s, int64 bytesAvailable = -1);

	// The flow while it runs (null otherwise).
	Flow *getFlow() const { return _flow; }

private:
	// Plays one start-up movie. A quit during the movie is not a failure: it gives 0 and sets
	// `quit`, so that run ends as a quit.
	Common::Error playStartupMovie(const char *name, bool &quit);

	Common::Error saveGame(Common::Serializer &s);
	Common::Error loadGame(Common::Serializer &s, int64 payloadBytes);
	// The disc that holds the loaded room: the stored disc, else the first of 1..3 that does;
	// 0 when no disc holds the room. The discs are probed on `resources`, a resource manager
	// apart from the game's, which is left on the answer; the active disc does not change.
	int resolveLoadedRoomDisc(const SaveRoomState &state, ResourceManager &resources);
	bool probeDiscForRoom(int disc, const SaveRoomState &state, ResourceManager &resources);

	const ADGameDescription *_gameDescription;
	Common::RandomSource _random;
	// Made by run. The media manager reads through the resource manager, so it is declared
	// after it and goes first.
	Common::ScopedPtr<ResourceManager> _resources;
	Common::ScopedPtr<Script> _script;
	Common::ScopedPtr<MediaManager> _media;
	SaveRoomState _currentSaveRoomState;
	SaveRoomState _pendingLoadedSaveRoomState;
	uint32 _pendingLoadedDisc;
	int _conversationsOpen = 0;
	bool _roomExitUnderWay = false;
	int _gameScreensOpen = 0;
	Common::Array<byte> _pendingDialogueBlob;
	uint32 _pendingDialogueBlobVersion;
	Flow *_flow;
	bool _combatDebug;
	bool _roomDebug;
	bool _pathfindingDebug;
	bool _timerDebug;
	Common::String _emptyMusicPath;
};

// Notes one of the game's own menus or save screens open while it lives.
class GameScreenOpen {
public:
	explicit GameScreenOpen(QuorvaineEngine &engine) : _engine(engine) { _engine.noteGameScreenOpen(true); }
	~GameScreenOpen() { _engine.noteGameScreenOpen(false); }
	GameScreenOpen(const GameScreenOpen &) = delete;
	GameScreenOpen &operator=(const GameScreenOpen &) = delete;

private:
	QuorvaineEngine &_engine;
};

// The one live engine object, or null.
extern QuorvaineEngine *g_engine;

} // End of namespace Quorvaine

#endif
