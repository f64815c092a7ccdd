#ifndef ZANDORI_ZANDORI_H
#define ZANDORI_ZANDORI_H

// The engine object: owns the managers, surfaces and the game state, starts the game and runs
// the top-level loop over the game state's screen word.

#include "common/error.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "engines/engine.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "zandori/chrono.h"
#include "zandori/dialog.h"
#include "zandori/events.h"
#include "zandori/gamestate.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/sound.h"

struct ADGameDescription;

namespace Zandori {

class ZandoriEngine : public Engine {
public:
	ZandoriEngine(OSystem *syst, const ADGameDescription *gameDesc);
	~ZandoriEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveAutosaveCurrently() override { return _autosaveAllowed; }

	void init();
	void loadAnims();
	void loadInventoryArrows();
	void setScreen(int room);
	void setScreenAndPrepare(int room, int direction);
	// One pass of the game screen.
	void gameLoop();
	// Draws the frame when the frame clock has one due.
	void renderScene();

	uint getRandomNumber(uint max) { return _randomSource.getRandomNumber(max); }
	void changeCursor(int n);
	bool isAlternateTiming() const;
	bool isScreenSaverDisabled() const;
	const ADGameDescription *getGameDescription() const { return _gameDescription; }

	const ADGameDescription *_gameDescription;
	Common::RandomSource _randomSource;
	Common::ScopedPtr<SoundManager> _soundManager;
	ActionPopupState _actionPopup;
	InventoryOverlayState _inventoryOverlay;
	bool _shouldPlayIntro;
	bool _firstRoomLoaded;
	Common::ScopedPtr<Graphics::Screen> _screen;
	Common::ScopedPtr<ResourceManager> _resourceManager;
	Common::ScopedPtr<RoomManager> _roomManager;
	Common::ScopedPtr<ChronoManager> _chrono;
	Common::ScopedPtr<ZandoriEventManager> _events;
	Common::ScopedPtr<DialogManager> _dialogManager;
	OrmundState _ormund;
	ShakeEffectState _shake;
	Graphics::ManagedSurface _compositeBuffer;
	Graphics::ManagedSurface _background;
	Common::ScopedPtr<GameStateData> _gameState;
	bool _autosaveAllowed;
};

extern ZandoriEngine *g_engine;

} // End of namespace Zandori

#endif
