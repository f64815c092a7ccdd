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
#include "zandori/fonts.h"
#include "zandori/gamestate.h"
#include "zandori/graphics.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/sound.h"
#include "zandori/walk.h"

struct ADGameDescription;

namespace Zandori {

enum VerbIcon {
	kVerbPickup = 0,
	kVerbTalk = 1,
	kVerbLook = 3,
	kVerbPush = 4,
	kVerbOpen = 6,
	kVerbClose = 7,
	kVerbItem = 8,
	kVerbNinth = 9, // offered by flag bit 2, without an icon or handlers
	kVerbNoAction = 10
};

enum CursorKind {
	kCursorDefault = 0,
	kCursorHotspot = 1,
	kCursorExit = 2,
	kCursorOrmund = 3,
	kCursorHotspotExit = 4
};

// The action performed when the walk to a hot spot ends.
struct QueuedAction {
	VerbIcon verb = kVerbNoAction;
	int32 hotspotIndex = -1;
	bool pending = false;
	bool ready = false;
};

class ZandoriEngine;
typedef void (ZandoriEngine::*HotspotHandler)(HotSpot &hotspot);
typedef void (ZandoriEngine::*ItemHandler)(int item, HotSpot &hotspot);

struct ActionRow {
	int32 extra; // -1: the verb's default row
	VerbIcon verb;
	HotspotHandler handler;
};

struct CombinationRow {
	int32 item;
	int32 extra;
	ItemHandler handler;
};

// Depth of a point of the floor: 10 at the bottom of the screen, larger further up.
int depthForY(int y);
// Positions of the room's sprites ordered by depth, largest first, equal depths in list order.
Common::Array<uint32> sortAnimsByZOrder(const Common::Array<Sprite> &sprites);
Common::Point getPositionInOverlayForIndex(int slot);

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
	// --- Game screen ---
	void gameLoop();
	void checkMouse();
	void checkMouseClick(int x, int y);
	void checkLongMouseClick(int x, int y);
	void checkMouseHover();
	int isHotspotUnder(int x, int y);
	Exit *isExitUnder(int x, int y);
	bool isSpriteUnder(const Sprite *sprite, int x, int y) const;
	bool isOrmundUnder(int x, int y) const;
	VerbIcon isActionUnder(int x, int y);
	Common::Array<VerbIcon> availableActions(const HotSpot *hotspot) const;
	static Common::Point getPositionInBalloonForIndex(int index, int balloonX, int balloonY);
	static Common::Rect getActionArea(int balloonX, int balloonY);
	void showActionBalloon(int balloonX, int balloonY, int frame);
	void walkAndAction(HotSpot *hotspot, VerbIcon verb);
	void doAction(VerbIcon verb, HotSpot *hotspot);
	void executeAction(VerbIcon verb, HotSpot *hotspot);
	void talkTo(HotSpot *hotspot);
	void lookAt(HotSpot *hotspot);
	void exitTriggers(const Exit &exit);
	void useOnOrmund(int item);
	void playSoundIfNeeded();
	HotSpot *currentHotspot();
	HotSpot *roomHotspot(int index);

	// --- Walking ---
	void walkTo(int x, int y);
	void walkLoop(int x, int y, int direction);
	int calculateOrmundsDirection(const HotSpot &hotspot) const;

	// --- Scene ---
	// Composes and shows a frame when the frame clock has one due; true when it drew one.
	bool renderScene(int overlay = 0);
	bool shouldSkipFrame();
	void frameTriggers();
	void updateAnimations();
	void renderOverlay(int overlay);
	void chooseOrmundStateAndDraw();
	void drawIdleFrame();
	void drawOrmund(const ByteBuffer &frame);
	void drawNextFrame(Sprite &sprite);
	void animateTalkingNPC(Sprite &sprite);
	void maybeUpdatePasserByAnim(uint32 frameCount);
	void resetPasserByAnim(int16 x, int16 y, Sprite &sprite);
	void maybeShakeEffect();
	void mouseHoverForMap();
	void waitForSpecialAnimation();

	// --- Extra screens ---
	// Shows a full-screen picture until a left click.
	void loadExtraScreenAndPresent(int index);
	void extraScreenLoop();

	// --- Inventory strip ---
	void showInventoryOverlay();
	void checkMouseOverInventoryOverlay(int x);
	int checkMouseClickInventoryOverlay(int x);
	int getScrollPositionForItem(int item);
	void pickupIconFlash();

	static const ActionRow actionTable[];
	static const CombinationRow combinationTable[];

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
	Graphics::ManagedSurface _extraScreen;
	Common::ScopedPtr<GameStateData> _gameState;
	bool _autosaveAllowed;

	Common::ScopedPtr<GraphicsManager> _graphicsManager;
	uint32 _pathStep = 0;
	PathContext _path;
	int32 _currentHotspot = -1; // position in the room's hot-spot list, -1 none
	int32 _lastPickedItem = -1;
	Common::ScopedPtr<SmallFont> _smallFont;
	Common::ScopedPtr<LargeFont> _largeFont;
	Common::ScopedPtr<DoubleSmallFont> _doubleSmallFont;
	Common::Point _walkTarget;
	QueuedAction _queuedAction;
	Common::String _hoverText;
	ByteBuffer _ormundFrame;
	int32 _keyTapCount = 0;
	int32 _skipCounter = 0;
	bool _ambientSoundsMuted = false;
	bool _inputLocked = false;
	bool _roomJustChanged = false;
	uint8 _talkSkipFrames = 0;
};

extern ZandoriEngine *g_engine;

} // End of namespace Zandori

#endif
