#ifndef ZANDORI_ZANDORI_H
#define ZANDORI_ZANDORI_H

// The engine object: owns the managers, surfaces and the game state, starts the game and runs
// the top-level loop over the game state's screen word.

#include "common/error.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/serializer.h"
#include "engines/engine.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"
#include "graphics/surface.h"

#include "zandori/chrono.h"
#include "zandori/dialog.h"
#include "zandori/events.h"
#include "zandori/fonts.h"
#include "zandori/gamestate.h"
#include "zandori/graphics.h"
#include "zandori/menu.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/sound.h"
#include "zandori/video.h"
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
	bool notDuringTheIntro(Common::U32String *msg, const char *what) const;
	// Why the game cannot be saved or loaded (what) from the host's menu now, or empty. The game
	// is saved and loaded between two passes of the game screen's loop: a talk, a walk to do
	// something, a scripted scene or a puzzle runs on in a loop of its own, which a save cannot
	// hold. The game's own menu saves from its Save button, and loads.
	Common::String busyReason(const char *what) const;
	bool canSaveAutosaveCurrently() override { return _autosaveAllowed; }
	// The host's volumes applied, and shown on the menu's knobs when the menu is open.
	void syncSoundSettings() override;
	// The payload of a save, written or read by one walk over its fields.
	Common::Error syncGame(Common::Serializer &s, Common::SeekableReadStream *in);
	SaveGameData createSaveGameData();
	// Takes over the state read from a save and enters the saved room.
	void loadGame(const SaveGameData &data, Common::ScopedPtr<GameStateData> &state);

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
	// The diagnostic overlay; no game loop draws it.
	void paintDebugLayer();

	// --- Extra screens ---
	// Shows a full-screen picture until a left click.
	void loadExtraScreenAndPresent(int index);
	void extraScreenLoop();
	// The library computer; afterwards he names the book he memorised.
	void computerLoop();

	// --- Inventory strip ---
	void showInventoryOverlay();
	void checkMouseOverInventoryOverlay(int x);
	int checkMouseClickInventoryOverlay(int x);
	int getScrollPositionForItem(int item);
	void pickupIconFlash();

	static const ActionRow actionTable[];
	static const CombinationRow combinationTable[];

	// --- Puzzle handlers ---
	// Text N of the program file's game texts; null, with a warning naming the file, when the
	// file has no such text.
	const TextLines *gameText(int text);
	void sayText(int text, int sprite = 0);
	void playRoomSound(int entry, int channel = -1);
	// Adds the item, flashes its icon in the strip and checks the objects of the second part.
	void addInventoryItem(int item);
	void checkObjectsForPart2();
	void sayRandomIncorrectResponse();
	void openDoor(HotSpot &hotspot, int exitIndex, int stickerIndex, bool firstTexts, bool liveOnly);
	void closeDoor(HotSpot &hotspot, int exitIndex, int stickerIndex, bool firstTexts, bool liveOnly);
	void buyFromStore(HotSpot &hotspot, int stickerIndex);
	void unlockMuseum();
	void checkIngredients();
	void pushSymbol(int symbol);
	void checkAllSymbols();
	// Action codes of conversations and of descriptions the protagonist reads out.
	void dialogActionTrigger(uint16 actionCode, int room, int root);
	void performActionTrigger(uint16 actionCode);
	typedef void (ZandoriEngine::*DialogActionHandler)(uint16 code, byte room, byte root);
	typedef void (ZandoriEngine::*LookActionHandler)(uint16 code);
	void setRoot(int room, int root);
	void toJail();
	void givenItems();
	void advanceQuotesConversation(byte root, byte room);
	void turnLightsOff();
	void actionUnlockMuseumVisit(uint16 code, byte room, byte root);
	void actionSayPair(uint16 code, byte room, byte root);
	void actionRootPlusOne(uint16 code, byte room, byte root);
	void actionRootPlusTwo(uint16 code, byte room, byte root);
	void actionStatueCode(uint16 code, byte room, byte root);
	void actionAddWalkBoxes(uint16 code, byte room, byte root);
	void actionGrantWithdrawal(uint16 code, byte room, byte root);
	void actionToJail(uint16 code, byte room, byte root);
	void actionGiveItems(uint16 code, byte room, byte root);
	void actionRootSetOrWrap(uint16 code, byte room, byte root);
	void actionOtherRooms(uint16 code, byte room, byte root);
	void actionPyramidMapSpot(uint16 code, byte room, byte root);
	void actionCounters(uint16 code, byte room, byte root);
	void actionItemOnce(uint16 code, byte room, byte root);
	void actionScriptedExchange(uint16 code, byte room, byte root);
	void actionQuotes(uint16 code, byte room, byte root);
	void actionLightsOff(uint16 code, byte room, byte root);
	void actionSequences(uint16 code, byte room, byte root);
	void lookSays(uint16 code);
	void lookOpensComputer(uint16 code);
	void lookChangesVerbs(uint16 code);
	void lookShowsSymbols(uint16 code);
	void lookSequences(uint16 code);
	void playOrmundSpecialAnim(int index, bool reverse);
	// An animation strip of the big data file drawn over the scene at (x, y).
	void playSpecialAnim(uint32 offset, bool compressed, int x, int y, int w, int h, int numFrames);
	// The smoke puff over the protagonist (-1) or a room sprite, which it hides or shows.
	void smokeAnimation(int spriteIndex, bool hide);
	void waitForSoundEnd(int channel);
	void waitForActionEnd();
	void chooseCorrectDoor();
	void guardMovement();
	void pickUpBook(int shelf);
	void pickUpAndDisable(HotSpot &hotspot);
	void noOpAction(HotSpot &hotspot);
	void openRoomDoor(HotSpot &hotspot);
	void closeRoomDoor(HotSpot &hotspot);
	void openMcDoor(HotSpot &hotspot);
	void closeMcDoor(HotSpot &hotspot);
	void openKitchenDoor(HotSpot &hotspot);
	void closeKitchenDoor(HotSpot &hotspot);
	void openKitchenDoorFromInside(HotSpot &hotspot);
	void closeShopDoor(HotSpot &hotspot);
	void closeMuseumDoor(HotSpot &hotspot);
	void openLibraryOutdoorsDoor(HotSpot &hotspot);
	void closeLibraryOutdoorsDoor(HotSpot &hotspot);
	void openLibraryIndoorsDoor(HotSpot &hotspot);
	void closeLibraryIndoorsDoor(HotSpot &hotspot);
	void openNewspaperDoor(HotSpot &hotspot);
	void closeNewspaperDoor(HotSpot &hotspot);
	void openNewspaperBossDor(HotSpot &hotspot);
	void closeNewspaperBossDoor(HotSpot &hotspot);
	void closeTravelAgencyDoor(HotSpot &hotspot);
	void openEgyptMuseumDoor(HotSpot &hotspot);
	void closeEgyptMuseumDoor(HotSpot &hotspot);
	void openTunnelDoor(HotSpot &hotspot);
	void closeTunnelDoor(HotSpot &hotspot);
	void openArchitectDoor(HotSpot &hotspot);
	void closeArchitectDoor(HotSpot &hotspot);
	void openShopDoor(HotSpot &hotspot);
	void openTravelAgencyDoor(HotSpot &hotspot);
	void openMuseumDoor(HotSpot &hotspot);
	void openArchitectDoorFromInside(HotSpot &hotspot);
	void closeArchitectDoorFromInside(HotSpot &hotspot);
	void openRoomDrawer(HotSpot &hotspot);
	void closeRoomDrawer(HotSpot &hotspot);
	void openKitchenDrawer(HotSpot &hotspot);
	void openTunnelDrawer(HotSpot &hotspot);
	void openJailFloorTile(HotSpot &hotspot);
	void pickYellowBook(HotSpot &hotspot);
	void pickUpBrick(HotSpot &hotspot);
	void grabKetchup(HotSpot &hotspot);
	void grabMustard(HotSpot &hotspot);
	void grabSpicey(HotSpot &hotspot);
	void pickUpChainsaw(HotSpot &hotspot);
	void pickUpSpellbook(HotSpot &hotspot);
	void pickUpBoot(HotSpot &hotspot);
	void pickupCondoms(HotSpot &hotspot);
	void pickUpPhoto(HotSpot &hotspot);
	void pickUpLetter(HotSpot &hotspot);
	void pickupPyramidMap(HotSpot &hotspot);
	void pickGuitar(HotSpot &hotspot);
	void pickFish(HotSpot &hotspot);
	void pickTeddyBear(HotSpot &hotspot);
	void pickDiscs(HotSpot &hotspot);
	void pickMonkeyBrain(HotSpot &hotspot);
	void pickBooks(HotSpot &hotspot);
	void pickPalette(HotSpot &hotspot);
	void pickCandy(HotSpot &hotspot);
	void pickConch(HotSpot &hotspot);
	void pickHat(HotSpot &hotspot);
	void pickCord(HotSpot &hotspot);
	void pickAmulet(HotSpot &hotspot);
	void openClosedDrawer(HotSpot &hotspot);
	void openIceCreamShopDoor(HotSpot &hotspot);
	void pickupGarbageCan(HotSpot &hotspot);
	void pickupBush(HotSpot &hotspot);
	void pickupFruit(HotSpot &hotspot);
	void openPyramidDoor(HotSpot &hotspot);
	void openLamppost(HotSpot &hotspot);
	void moveCable(HotSpot &hotspot);
	void openPlug(HotSpot &hotspot);
	void openSafe(HotSpot &hotspot);
	void pickUpHairStrand(HotSpot &hotspot);
	void pushSymbol1(HotSpot &hotspot);
	void pushSymbol2(HotSpot &hotspot);
	void pushSymbol3(HotSpot &hotspot);
	void pushSymbol4(HotSpot &hotspot);
	void pickUpStones(HotSpot &hotspot);
	void pickUpMud(HotSpot &hotspot);
	void pickCables(HotSpot &hotspot);
	void pickBooksFromShelf1(HotSpot &hotspot);
	void pickBooksFromShelf2(HotSpot &hotspot);
	void pickBooksFromShelf3(HotSpot &hotspot);
	void pickupSunflower(HotSpot &hotspot);
	void pickUpStone(HotSpot &hotspot);
	void pickUpMatches(HotSpot &hotspot);
	void swimmingPoolCutscene(HotSpot &hotspot);
	void noOpItem(int item, HotSpot &hotspot);
	void useBrickWithShopWindow(int item, HotSpot &hotspot);
	void useBrickWithLibrarian(int item, HotSpot &hotspot);
	void useSecretCodeWithStatue(int item, HotSpot &hotspot);
	void useCardWithATM(int item, HotSpot &hotspot);
	void useSpicySauceWithBurger(int item, HotSpot &hotspot);
	void useCordWithPlug(int item, HotSpot &hotspot);
	void showIdToGuard(int item, HotSpot &hotspot);
	void giveMoneyToGuard(int item, HotSpot &hotspot);
	void giveSecretCodeToLibrarian(int item, HotSpot &hotspot);
	void useKeyWithPortrait(int item, HotSpot &hotspot);
	void usePumpkinWithPond(int item, HotSpot &hotspot);
	void useWaterOnFakeStone(int item, HotSpot &hotspot);
	void useWigWithPot(int item, HotSpot &hotspot);
	void useBrickWithWindow(int item, HotSpot &hotspot);
	void useAmuletWithStatue(int item, HotSpot &hotspot);
	void useDollWithBed(int item, HotSpot &hotspot);
	void usePumpkinWithRiver(int item, HotSpot &hotspot);
	void giveMagazineToGuard(int item, HotSpot &hotspot);
	void giveWaterToGuard(int item, HotSpot &hotspot);
	void giveStoneToSlaves(int item, HotSpot &hotspot);
	void magicFormula(int item, HotSpot &hotspot);

	// --- Puzzles that run their own animations ---
	void animateStatuePaletteFade(bool reverse);
	void teleportToPrincess();
	// The spell book used on the protagonist; castSpell judges the spell chosen.
	void useSpellBook();
	int chooseSpell();
	void castSpell(int spell);

	// --- Scripted room sequences and the ending ---
	void doExtraActions(int room);
	void maybePlayPostIntro();
	void maybeHaveDogPee();
	void initGodsSequences(int room);
	void handleFightRoomFrame();
	void travelToEgypt();
	void pyramidCollapse();
	void endingScene();
	void credits();
	// One pass of a scripted wait: events, a scene frame, the screen, 10 ms. True when a frame
	// was drawn.
	bool sequenceFrame();
	// Passes until the given number of frames were drawn or the game quits.
	void renderDrawnFrames(int frames);

	uint getRandomNumber(uint max) { return _randomSource.getRandomNumber(max); }
	void changeCursor(int n);
	bool isAlternateTiming() const;
	bool isScreenSaverDisabled() const;
	const ADGameDescription *getGameDescription() const { return _gameDescription; }
	uint32 getFeatures() const;
	Common::String getGameId() const;

	const ADGameDescription *_gameDescription;
	Common::RandomSource _randomSource;
	Common::ScopedPtr<VideoManager> _videoManager;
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
	Common::ScopedPtr<MenuManager> _menuManager;
	// The picture of the game screen taken when the menu opens; saved games show it.
	Graphics::Surface _thumbnail;

	Common::ScopedPtr<GraphicsManager> _graphicsManager;
	uint32 _pathStep = 0;
	PathContext _path;
	int32 _currentHotspot = -1; // position in the room's hot-spot list, -1 none
	int32 _lastPickedItem = -1;
	Common::ScopedPtr<SmallFont> _smallFont;
	Common::ScopedPtr<LargeFont> _largeFont;
	Common::ScopedPtr<DoubleSmallFont> _doubleSmallFont;
	Common::Point _walkTarget;
	// True while a pass of the game screen's loop runs past reading its events: the loops of
	// talks, walks to do something, scenes and puzzles run then.
	bool _gameStepRunning = false;
	// True while the loop of a walk to a hot spot the player's click started reads its events.
	bool _pollingInWalkToAct = false;
	// Set by the game screen's click just before it starts a walk to a hot spot.
	bool _walkToActFromClick = false;
	// Counts the games loaded, so that a screen open under a load knows to leave.
	uint32 _loadCount = 0;
	QueuedAction _queuedAction;
	Common::String _hoverText;
	ByteBuffer _ormundFrame;
	int32 _keyTapCount = 0;
	int32 _skipCounter = 0;
	bool _ambientSoundsMuted = false;
	bool _inputLocked = false;
	bool _roomJustChanged = false;
	uint8 _talkSkipFrames = 0;
	// The fight in a god's room and the dog's latch.
	int32 _fightTicks = 0;
	int32 _godSprite = -1;
	bool _godAppeared = false;
	bool _attackArmed = false;
	int32 _attackTicks = 0;
	bool _fightBusy = false;
	bool _sequenceLatch = false;
};

extern ZandoriEngine *g_engine;

} // End of namespace Zandori

#endif
