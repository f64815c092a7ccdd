#ifndef ENGINES_ENGINE_H
#define ENGINES_ENGINE_H

#include "common/array.h"
#include "common/error.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/system.h"

namespace Audio { class Mixer; }
namespace Common {
class EventManager;
class OutSaveFile;
class SaveFileManager;
class SeekableReadStream;
class WriteStream;
}
namespace GUI {
class Debugger;
class Dialog;
}
namespace Graphics {
struct HotspotInfo;
class HotspotOverlay;
}

class Engine;
class MetaEngine;

// Engine features (Engine::hasFeature). The numbers are fixed: engines pass them as plain values.
enum EngineFeature {
	kSupportsSubtitleOptions = 0,
	kSupportsReturnToLauncher = 1,
	kSupportsLoadingDuringRuntime = 2,
	kSupportsSavingDuringRuntime = 3,
	kEngineFeature4 = 4,  // no name of its own; engines answer it as a number
	kEngineFeature5 = 5   // no name of its own; false everywhere
};

// Keeps the engine paused while it is alive. Copies count separately: the engine resumes when
// the last token of all is cleared or destroyed. A default-constructed token holds nothing.
class PauseToken {
public:
	PauseToken() : _engine(nullptr) {}
	PauseToken(const PauseToken &o);
	PauseToken(PauseToken &&o);
	PauseToken &operator=(const PauseToken &o);
	PauseToken &operator=(PauseToken &&o);
	~PauseToken();
	// Ends this token's pause (no-op when it holds none).
	void clear();
	bool isActive() const { return _engine != nullptr; }

private:
	friend class Engine;
	explicit PauseToken(Engine *engine) : _engine(engine) {}
	Engine *_engine;
};

// Base of every engine object. The host creates it through MetaEngine::createInstance, calls
// run() once, then deletes it through the virtual destructor.
class Engine {
public:
	OSystem *_system;
	Audio::Mixer *_mixer;
	Common::EventManager *_eventMan;  // the system's event manager (null without one)

	explicit Engine(OSystem *syst);

	// Virtual slots, in the host's fixed order.
	virtual ~Engine();
	// The engine's whole life; returns 0 after a quit or return-to-launcher request.
	virtual Common::Error run() = 0;
	// Base: false for every feature.
	virtual bool hasFeature(EngineFeature f) const;
	// Base: applies the configuration's volume keys to the mixer's sound types:
	//   "music_volume"  -> sound type 1 (music)
	//   "sfx_volume"    -> sound type 2 (sound effects) and type 0 (plain)
	//   "speech_volume" -> sound type 3 (speech)
	// each clamped to 0..256 (256 = the mixer's full volume); "mute" true mutes all four types,
	// false or absent unmutes them. A key that is absent leaves that type's volume as it is.
	virtual void syncSoundSettings();
	// Base: nothing. Called by the host after its options dialog.
	virtual void applyGameSettings();
	// Base: opens getSaveStateName(slot), checks the host save container and hands the payload
	// to loadGameStream. A missing, truncated or foreign file gives 11 (kReadingFailed), with a
	// detail that names the file and what is wrong with it; otherwise the payload's own result,
	// the file's name put before its detail when it failed. The play time stored in the file is
	// restored.
	virtual Common::Error loadGameState(int slot);
	// The saved game the player named at start: the configuration's "save_slot" when it is set
	// and not negative, else -1. A value that is no number of an int is no slot either (never
	// slot 0): -1, and bad (when given) set.
	static int startSaveSlot(bool *bad = nullptr);
	// Loads startSaveSlot() through loadGameState. A load that fails, or a "save_slot" that is
	// no number, is told to the player (naming the file or the value) and answers false, as does
	// a start with no slot named; the engine then begins its game as it would without a save.
	bool loadGameStateAtStart();
	// Base: 11 (the engine has no loader). The stream is positioned at the payload.
	virtual Common::Error loadGameStream(Common::SeekableReadStream *stream);
	// Base: false, msg (when given) "This game cannot be loaded from this menu". An engine that
	// cannot load now puts the reason in msg.
	virtual bool canLoadGameStateCurrently(Common::U32String *msg = nullptr);
	// Base: writes the host save container (engine id, description, date, time, play time,
	// thumbnail of the current screen) followed by saveGameStream's payload into
	// getSaveStateName(slot). The file is written under a temporary name and moved over the
	// slot only when everything succeeded, so a failed save keeps the old slot. Failure: 12.
	virtual Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave = false);
	// saveGameState for a slot that a list of saves read earlier showed free (a save screen's
	// empty line): when a save has reached its file since (another run of the program saving in
	// the same folder), that save is kept, nothing is written, and the error (12) says so.
	// A file there that is no save the game reads (slotHoldsSave false: damaged, or cut short),
	// which the list showed free for that reason, is written over as any save's slot.
	Common::Error saveGameStateInFreeSlot(int slot, const Common::String &desc);
	// Whether the slot's file is a save the game reads, as its lists of saves judge one. Base:
	// the meta engine describes the slot (querySaveMetaInfos gives it a slot).
	virtual bool slotHoldsSave(int slot);
	// The name a save of the file name is written under before it takes that name: one of this
	// run's own (its process), so that another run saving the same file at the same moment
	// writes another, and neither moves the other's into place; attempt > 0 gives others, for
	// when something lies at that one.
	static Common::String temporarySaveName(const Common::String &name, int attempt = 0);
	// For an engine whose saveGameState writes the slot's file itself: the file opened for saving,
	// one that takes the slot only while nothing lies there when saveGameStateInFreeSlot asked
	// for the save.
	Common::OutSaveFile *openSlotFileForSaving(Common::SaveFileManager &saves, const Common::String &name, bool compress = true);
	// Base: 12 (the engine has no saver).
	virtual Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false);
	// Base: false, msg (when given) "This game cannot be saved from this menu". An engine that
	// cannot save now puts the reason in msg.
	virtual bool canSaveGameStateCurrently(Common::U32String *msg = nullptr);
	// Base: canSaveGameStateCurrently().
	virtual bool canSaveAutosaveCurrently();
	// Base: pauses or resumes the mixer (every sound) and stops or restarts the unpaused clock
	// (getUnpausedMillis). An engine that pauses itself and skips the base for that pause keeps
	// its clock running through it.
	virtual void pauseEngineIntern(bool pause);
	// Base: the meta engine's getAutosaveSlot(), or 0 without a meta engine. This is the slot the
	// host's autosave uses.
	virtual int getAutosaveSlot() const;
	// Base: no hot spots.
	virtual void getHotspotPositions(Common::Array<Graphics::HotspotInfo> &positions);
	// Base: false.
	virtual bool hotspotDirty() const;

	// True after quitGame() or after a quit (10) or return-to-launcher (16) event was polled.
	static bool shouldQuit();
	// Asks every loop to end: shouldQuit() is true from now on.
	static void quitGame();
	// True when the quit request was a return to the launcher.
	static bool shouldReturnToLauncher();
	// Clears the quit request; the host calls it before it runs the next engine.
	static void resetQuitState();
	// Records a polled quit or return-to-launcher event (called by the event manager).
	static void notifyQuitEvent(bool returnToLauncher);

	PauseToken pauseEngine();
	bool isPaused() const { return _pauseLevel > 0; }

	// The engine hands its console to the base, which owns and deletes it (also on replacement).
	void setDebugger(GUI::Debugger *debugger);
	GUI::Debugger *getDebugger() const { return _debugger.get(); }

	// Writes an autosave into getAutosaveSlot() when "autosave_period" is not 0, the slot is not
	// negative and canSaveAutosaveCurrently() agrees. Description "Autosave". A period that is no
	// whole number of seconds is warned of once a run, and the autosaves go on.
	void saveAutosaveIfEnabled();
	// The save file name of a slot: the target followed by ".%03d" ("tovan.007").
	Common::String getSaveStateName(int slot) const;

	// Play time in milliseconds, counting only unpaused time. It stays at 0xFFFFFFFF, the most
	// a save keeps, once a long game passes it (some 49.7 days).
	uint32 getTotalPlayTime() const;
	void setTotalPlayTime(uint32 ms = 0);
	// The host's clock less the time the engine spent paused (a host dialog open), never set
	// back by a load: the clock of every game's timed screens, waits, movies and tunes, which
	// then stand still in a pause and neither end at once nor run on after a load.
	uint32 getUnpausedMillis() const;

	const Common::String &getTarget() const { return _targetName; }
	MetaEngine *getMetaEngine() const { return _metaEngine; }
	Common::EventManager *getEventManager() const;

	// The host's dialogs (gui/dialogs.h, gui/saveload.h). The engine is paused while one runs.
	// The save and load dialogs answer true when a game was saved or loaded; they ask the
	// save/load chooser for the slot, which headless answers with the choice a test scripted
	// (cancel by default). runDialog returns the dialog's result. The main menu also opens when
	// the player presses the host's main-menu key (Ctrl+F5, the global key map's
	// kStandardActionOpenMainMenu) while the running engine polls its events; play goes on
	// behind that poll once the menu closed.
	void openMainMenuDialog();
	bool saveGameDialog();
	bool loadGameDialog();
	int runDialog(GUI::Dialog &dialog);

	// Reports an unsupported game as a warning with the given text.
	static void errorUnsupportedGame(const Common::String &extraMsg);

	// Shows the hot-spot overlay when the player asked for it ("show_hotspots" set for the
	// target): each hotspot getHotspotPositions gives (fetched again whenever hotspotDirty says
	// so) is marked on the screen surface, and the screen is updated when a mark changed. Engines
	// call it once a frame; the marks are taken away again when the setting goes off.
	void drawHotspots();
	// True when bit cls is set in the configuration key "enhancements" (default 7).
	bool enhancementEnabled(int cls) const;

	// Where the host tells the next engine it creates which target and meta engine it belongs
	// to; the constructor takes them over (an empty target falls back to the configuration's
	// active domain).
	static void setLaunchContext(const Common::String &target, MetaEngine *metaEngine);

protected:
	Common::String _targetName;
	MetaEngine *_metaEngine;

private:
	friend class PauseToken;
	void pauseRelease();

	Common::ScopedPtr<GUI::Debugger> _debugger;
	Common::ScopedPtr<Graphics::HotspotOverlay> _hotspotOverlay;
	// The "show_hotspots" setting as last read, for the target named, while the configuration's
	// change count stands: drawHotspots runs every frame.
	bool hotspotsShown();
	bool _hotspotsRead = false;
	bool _hotspotsShown = false;
	uint32 _hotspotsReadAt = 0;
	Common::String _hotspotsTarget;
	int _pauseLevel;
	uint32 _pauseStartTime;
	uint32 _engineStartTime;  // getMillis() at which the play time counted was _playTimeAtStart
	uint32 _playTimeAtStart;  // the play time set last (0 at first, a loaded game's)
	bool _clockStopped;       // the base pauseEngineIntern stopped the unpaused clock
	uint32 _clockStoppedAt;   // getMillis() then
	uint32 _pausedMillis;     // the milliseconds the unpaused clock stood, of stops that ended
	bool _savingIntoFreeSlot = false;  // saveGameStateInFreeSlot's save is under way
};

// The running engine, or null.
extern Engine *g_engine;

#endif
