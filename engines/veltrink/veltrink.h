#ifndef VELTRINK_VELTRINK_H
#define VELTRINK_VELTRINK_H

// The engine object: makes and owns the parts of the game core and the presentation, runs the
// game in frames paced like the console's video, and drives the module state machine that
// boots the game and plays the title, the intro and the ending through scene modules.

#include "common/error.h"
#include "common/ptr.h"
#include "engines/engine.h"
#include "graphics/pixelformat.h"

#include "veltrink/action_sequence.h"
#include "veltrink/detection.h"
#include "veltrink/fantranslations.h"
#include "veltrink/input.h"
#include "veltrink/presentation.h"
#include "veltrink/records.h"
#include "veltrink/resource.h"
#include "veltrink/saveload.h"
#include "veltrink/script.h"
#include "veltrink/ui.h"

namespace Veltrink {

// Units of the frame period: 1/16384 ms.
const uint32 kFrameUnitsPerMs = 16384;
// 273340 / 16384 ms, about 59.94 frames a second.
const uint32 kFramePeriod = 273340;
// One second in frame units.
const uint32 kUnitsPerSecond = 16384000;

class VeltrinkEngine : public Engine {
public:
	VeltrinkEngine(OSystem *system, const GameDescription &description);
	~VeltrinkEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	void syncSoundSettings() override;
	void applyGameSettings() override;
	void pauseEngineIntern(bool pause) override;
	// The host's save and load only store requests, carried out at the end of the next frame.
	Common::Error loadGameState(int slot) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;

	// The maker of the presentation and the sound engine; none makes start-up fail with the
	// sound engine's code. Not owned.
	// The presentation and sound the engine makes its fronts from (the console's own by default).
	void setPresentationProvider(PresentationProvider *provider) { _presentation = provider; }

	// Start-up: makes the parts in their fixed order; the host's error code of the first that
	// cannot be made (11 data, 4 sound, 3 graphics, 17 other).
	Common::Error startUp();
	// The frame loop's two accumulators, in frame units.
	struct FrameClock {
		FrameClock() : frameTime(0), playTime(0) {}
		uint32 frameTime;
		uint32 playTime;
	};

	// One run of the game, from the boot logo to a restart or quit.
	bool start();
	// One frame of the game: the state machines, the presentation, the wait for the deadline.
	void runFrame(GameState &state, FrameClock &clock);
	// Silences and resets the presentation between two runs.
	void reset();
	void updateMainState(GameState &state);
	void updateModuleState(GameState &state);
	// Main state 2: the script runs, its verbs are offered, the player's choice is read.
	void updateScriptState(GameState &state);
	// Waits for the end of the frame and records how late it ended; returns the clock read.
	uint32 delayUntil(uint32 targetMillis);
	void playBootLogoAnimation(GameState &state);
	// The title's options: the light gun's aim correction from its last position, and its use.
	void calibrateLightGun(GameState &state);
	void enableLightGun(bool on);
	// A game loaded in play is in none of what the game left was doing: no shooting sequence,
	// no restart counting down.
	void leaveTheGameUnderWay();

	SoundEngine *sound() const { return _snd.get(); }
	GraphicsEngine *gfx() const { return _gfx.get(); }
	FIO *fio() const { return _fio.get(); }
	SceneModule *module() const { return _module.get(); }
	const ResourcePointer &subcode() const { return _scd; }
	SaveLoadManager *saveLoad() const { return _saveLoad.get(); }
	CmdQueue *cmdQueue() const { return _cmdQueue.get(); }
	MemAccessHandler *memHandler() const { return _memHandler.get(); }
	InputHandler *input() const { return _input.get(); }
	ScriptEngine *scriptEngine() const { return _scriptEngine.get(); }
	UI *ui() const { return _ui.get(); }
	// A byte of the save file that only saving and loading touch.
	bool spareSaveByte() const { return _spareSaveByte; }
	void setSpareSaveByte(bool value) { _spareSaveByte = value; }
	ActionSequenceHandler *actionSequence() const { return _actionSeq.get(); }
	FanTranslationHandler *translator() const { return _translator.get(); }
	bool lightGunEnabled() const { return _lightGunEnabled; }
	const VMInfo &vmInfo() const { return _vmInfo; }
	const GameDescription &gameDescription() const { return _gameDescription; }
	const Graphics::PixelFormat &pixelFormat() const { return _pixelFormat; }
	uint16 restartCountdown() const { return _restartCountdown; }
	// The state of the game that runs, none outside a run.
	GameState *gameState() const { return _state; }

	// The pixel format of the first 4-byte format without alpha in the host's list, else the
	// last 2-byte one before it; false when there is neither.
	static bool choosePixelFormat(const Common::List<Graphics::PixelFormat> &formats, Graphics::PixelFormat &format);

	// Replaces the current data module with the one of that file.
	// Loads module index; a number that names no module stops the game, its message beginning
	// with askedBy (the file whose data named it, and ": ").
	void loadModule(int index, const Common::String &askedBy = Common::String());

private:
	// The resident block; a failure names its file and what is wrong with it.
	Common::Error initResource();
	bool initSound();
	bool initGfx();

	uint32 _framePeriod;
	uint16 _restartCountdown;
	bool _settingsChanged;
	Common::ScopedPtr<SaveLoadManager> _saveLoad;
	GameDescription _gameDescription;
	Common::ScopedPtr<FIO> _fio;
	Common::ScopedPtr<SceneModule> _module;
	ResourcePointer _scd;
	Common::ScopedPtr<GraphicsEngine> _gfx;
	VMInfo _vmInfo;
	Common::ScopedPtr<SoundEngine> _snd;
	Common::ScopedPtr<CmdQueue> _cmdQueue;
	Common::ScopedPtr<MemAccessHandler> _memHandler;
	Common::ScopedPtr<ActionSequenceHandler> _actionSeq;
	Common::ScopedPtr<InputHandler> _input;
	Common::ScopedPtr<FanTranslationHandler> _translator;
	Common::ScopedPtr<UI> _ui;
	Common::ScopedPtr<ScriptServices> _scriptServices;
	Common::ScopedPtr<ScriptEngine> _scriptEngine;
	GameState *_state;
	// While the save named at start loads, before the first frame: loadGameState loads at once
	// and answers why it refused, for the host to tell.
	bool _loadingAtStart;
	bool _lightGunEnabled;
	bool _spareSaveByte;

	// The console's own presentation, used unless another is set.
	Common::ScopedPtr<PresentationProvider> _consolePresentation;
	PresentationProvider *_presentation;
	Graphics::PixelFormat _pixelFormat;
};

} // End of namespace Veltrink

#endif
