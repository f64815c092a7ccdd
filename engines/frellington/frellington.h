#ifndef FRELLINGTON_FRELLINGTON_H
#define FRELLINGTON_FRELLINGTON_H

// The engine object: the game's whole life (start-up, the main loop, the end), the input state
// that decides where a click goes, the waits every sequence uses, the random source and the
// cursor. All shared state of the game lives here; the game logic reaches it through _engine.

#include "common/array.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/str.h"
#include "engines/engine.h"

#include "frellington/room_objects.h"
#include "frellington/savegame_header.h"

struct ADGameDescription;

namespace Common {
class OutSaveFile;
class SeekableReadStream;
}

namespace Frellington {

class GFTFont;
class GameLogic;
class GxlArchive;
class MusicManager;
class QJIntro;
class QJSurface;
class Screen;
class SoundManager;

// A demo edition consists of its intro alone.
static const uint32 kDemoEditionFlag = 0x40000000;

// Where input goes.
enum GameState {
	kStateRoom = 0,
	kStateMap = 1,
	kStateDialog = 2,
	kStateUnusedTicket = 3,
	kStateMenu = 4,
	kStateExtremeCloseUp = 5,
	kStateBusy = 7
};

// Special object numbers of the verb line.
enum {
	kObjectNone = -1,
	kObjectBexel = -2,
	kObjectFennick = -3
};

// One point of a walk path, with the direction of the line it belongs to.
struct WalkPoint {
	int32 _x = 0, _y = 0, _direction = 0;
};
static const int kMaxWalkPoints = 300;

// A timer that paces room animations.
struct AnimationTimer {
	uint32 _nextUpdateTicks = 0; // host time at which it fires next; 0: at the next update
	uint32 _delay = 0;
	int32 _counter = 0;          // firings after the first
	bool _expired = false;       // fired in the most recent update
};

static const int kInventoryObjectFirst = 28;
static const int kInventoryObjectCount = 50;
static const int kRoomMaskSize = 6000;
static const int kMaxSaveSlot = 99;

class FrellingtonEngine : public Engine {
public:
	FrellingtonEngine(OSystem *syst, const ADGameDescription *gameDesc);
	~FrellingtonEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	Common::Error loadGameState(int slot) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveOrLoadNow(Common::U32String *msg, const char *what) const;

	bool isDemo() const;

	// --- Start-up and the main loop ---
	// The steps of run between the intro and the main loop: fonts, archives, logic, the
	// starting values, both inventories, the first room.
	void startGame();
	// One pass of the main loop.
	void mainLoopPass();
	bool gameEnded() const;
	void releaseAll();

	// --- Input, waits, random numbers ---
	void updateEvents();
	void waitMillis(uint32 millis);
	// Milliseconds from the game's clock (getUnpausedMillis) to the time at, 0 once it has come;
	// taken from their difference, so a time on the far side of the clock's wrap is still ahead.
	uint32 millisUntil(uint32 at) const;
	void waitSeconds(uint32 seconds);
	// One more of a count for as long as it lives.
	class ScopedCount {
	public:
		explicit ScopedCount(int &count) : _count(count) { _count++; }
		~ScopedCount() { _count--; }
		ScopedCount(const ScopedCount &) = delete;
		ScopedCount &operator=(const ScopedCount &) = delete;

	private:
		int &_count;
	};
	// Held while a scene waits for time to pass (waitMillis): the host's menu can open there,
	// but no game is loaded, since the scene goes on when the wait ends.
	class SceneWait : public ScopedCount {
	public:
		explicit SceneWait(FrellingtonEngine &vm) : ScopedCount(vm._sceneWaits) {}
	};
	// Held while a scene plays: a room event, a verb's action, a dialog's reply, the game menu's
	// opening of the planning dialog. The host's menu can open at its waits, but no game is saved
	// or loaded there: a save holds neither the rest of the scene nor its place in it, and a scene
	// that marks itself as played before it ends would come back marked and never play again.
	// The player's own walk is not a scene.
	class ScenePlays : public ScopedCount {
	public:
		explicit ScenePlays(FrellingtonEngine &vm) : ScopedCount(vm._scenesPlaying) {}
	};
	int32 getRandom(int32 max);
	void initMouseCursor();
	bool isPointAtBexel(int32 x, int32 y) const;
	bool isPointAtFennick(int32 x, int32 y) const;
	void updateMouseMove();
	void handleMouseClick();
	void handleMouseLeftClick();
	void handleMouseRightClick();
	void handleClickOutsideRoom(const char *caller);

	// --- Saved-game header ---
	void writeSavegameHeader(Common::OutSaveFile *out, SavegameHeader &header);
	static bool readSavegameHeader(Common::SeekableReadStream *in, SavegameHeader &header, bool skipThumbnail);

	// --- Pictures (drawn from an archive in one call) ---
	void drawImageToSurfaceIntern(GxlArchive *archive, const char *name, Graphics::Surface *surface, int x, int y, bool transparent);
	void drawImageToScreenIntern(GxlArchive *archive, const char *name, int x, int y, bool transparent);
	void drawImageToSurface(GxlArchive *archive, const char *name, Graphics::Surface *surface, int x, int y);
	void drawImageToScreen(GxlArchive *archive, const char *name, int x, int y);
	void drawRoomImageToBackground(const char *name, int x, int y);
	void drawRoomImageToBackgroundTransparent(const char *name, int x, int y);
	void drawRoomImageToScreen(const char *name, int x, int y);
	void drawRoomImageToSurface(const char *name, Graphics::Surface *surface, int x, int y);

	// --- Texts ---
	Common::String loadString(const char *baseName, int index, int unused = 0);
	void displayText(const char *baseName, int index, int unused1, int x, int y, int unused2 = 0);
	void drawCurrentText(int x, int y, Graphics::Surface *surface);
	void drawCurrentTextToSurface(Graphics::Surface *surface, int x, int y);
	void displayTextLines(const char *baseName, int firstIndex, int x, int y, int count);

	// --- Palettes and effects ---
	void loadPalette(GxlArchive *archive, const char *name);
	void paletteFadeIn(int first, int count, int step);
	void paletteFadeOut(int first, int count, int step);
	void paletteFadeColor(int entry, int red, int green, int blue, int step);
	void handleMapPalette();
	void drawSpiralEffect(const Graphics::Surface *surface, int x, int y, int blockWidth, int blockHeight);
	void drawRandomEffect(const Graphics::Surface *surface, int x, int y, int blockWidth, int blockHeight);

	// --- Sound and music ---
	void playSound(const char *name, int wait);
	void changeMusic();
	void stopMusic();

	// --- Rooms, scrolling, the walk mask and room animations ---
	void openRoomLibrary(int roomNumber);
	void openAlternateRoomLibrary(const char *name);
	void gxCloseLib(GxlArchive *archive);
	void loadRoomBackground();
	void refreshRoomBackground(int roomNumber);
	void changeRoom(int roomNumber);
	void handleRoomEvent();
	void loadRoomMask(int roomNumber);
	void fillRoomMaskArea(int x1, int y1, int x2, int y2, bool blocked);
	bool walkIsPixelWalkable(int x, int y) const;
	void loadScrollSprite();
	void scrollRoom();
	void changeRoomScrolling();
	void loadAnimationSprite(int index, const char *filename);
	void loadAnimationSpriteRange(int startIndex, const char *prefix, int count);
	void drawAnimationSprite(int index, int x, int y);
	void drawAnimationSpriteTransparent(int index, int x, int y);
	void startRoomAnimations();
	void stopRoomAnimations();
	void updateRoomAnimations();
	void setAnimationTimer(uint index, uint32 delay, int counter);
	void updateAnimationTimers();
	bool isAnimationTimerExpired(uint index) const;
	int getAnimationTimerCounter(uint index) const;

	// --- Room objects and static room objects ---
	void initRoomObjects();
	RoomObject *getRoomObject(int objectId);
	Common::String getRoomObjectName(int objectId);
	int getObjectRoom(int objectId) const;
	int getObjectDirection(int objectId) const;
	void moveObjectToRoom(int objectId, int roomNumber);
	void moveObjectToNowhere(int objectId);
	int findRoomObjectIdAtPoint(int x, int y);
	void initStaticRoomObjects();
	void loadStaticRoomObjects(int roomNumber);
	void unloadStaticRoomObjects();
	void setStaticRoomObjectPosition(int roomNumber, int firstIndex, int lastIndex, int x, int y);
	void drawStaticRoomObjects(int roomNumber, int actorX, int actorY, int yOffset, int halfWidth, QJSurface *actorSurface);

	// --- The two actors ---
	void loadMainActorSprites();
	void unloadMainActorSprites();
	int getActorScaleFromY(int y);
	int drawActors(int direction, int bexelSpriteKind, int fennickSpriteKind, int frame, int bexelX, int bexelY, int fennickX,
	               int fennickY);
	void refreshActors();
	void setBexelPosition(int x, int y);
	void setFennickPosition(int x, int y);
	void selectActorBexel() { _currentActorNum = 1; }
	void selectActorFennick() { _currentActorNum = 0; }
	void toggleActor() { _currentActorNum = isActorBexel() ? 0 : 1; }
	void drawActorReachObject(int objectId, int frame);
	void pickupObject(int objectId, uint8 &stateFlags, uint8 flagMask, int inventoryObjectId);
	void playAnimation(const char *prefix, int startIndex, int count, int x, int y, int redrawFirstFrame, uint delayMs);
	void playAnimationLoops(const char *prefix, int startIndex, int count, int x, int y, int redrawFirstFrame, uint delayMs,
	                        int loopCount);

	// --- Walking ---
	bool walkIsLineWalkable(int x1, int y1, int x2, int y2) const;
	static int walkCalcDirection(int dx, int dy);
	int walkAddWalkLine(int useFennickPoints, int x1, int y1, int x2, int y2, int count);
	static void walkGetNextPoint(int x1, int y1, int x2, int y2, int &outX, int &outY);
	static bool walkTestPoint(int x1, int y1, int x2, int y2, int destX, int destY);
	bool walkAdjustDestPoint(int &x, int &y) const;
	bool walkCalcOtherActorDest(int otherIsFennick, int &x, int &y);
	int walkCalcPath(int useFennickPoints, int srcX, int srcY, int destX, int destY, int count);
	bool walkFindPoint(int useFennickPoints, int &srcX, int &srcY, int &nextX, int &nextY, int destX, int destY, int &count);
	bool walkTo(int x, int y, int direction, int otherX, int otherY);

	// --- The verb bar, verbs, the inventory panel, dialog choices and close-ups ---
	void drawInterface(int verbNumber);
	void drawLoadedInterface(int state);
	void selectVerbNumber(int x);
	void selectVerbNumber2(int x);
	void changeActor();
	void drawVerbLine(int verbNumber, int objectId, const char *objectName);
	void rememberFirstObjectName(int objectId);
	void walkToObject();
	void handleVerb(int button);
	void handleVerbPickUp();
	void handleVerbLookAt();
	void handleVerbUse();
	void handleVerbTalkTo();
	void handleVerbPush();
	void handleVerbPull();
	void handleVerbExtremeCloseupOf();
	void handleVerbGive();
	void handleVerbOpen();
	void handleVerbClose();
	void drawInventory();
	void refreshInventory(bool redrawActors);
	void redrawInventory();
	void setDialogChoices(int choice0, int choice1, int choice2, int choice3, int choice4);
	void startDialog();
	void drawDialogChoices(int highlightCode);
	void handleDialogMouseClick();
	void lookAtUnusedTicket();
	void unusedTicketHandleMouseMove();
	void unusedTicketHandleMouseClick();
	void extremeCloseUpHandleMouseClick();
	void setMouseBounds(int x1, int x2, int y1, int y2);
	void setBexelInventoryItemQuantity(int objectId, int quantity);
	void setFennickInventoryItemQuantity(int objectId, int quantity);
	int getBexelInventoryItemQuantity(int objectId) const;
	int getFennickInventoryItemQuantity(int objectId) const;

	bool isActorBexel() const { return _currentActorNum != 0; }
	bool isActorFennick() const { return _currentActorNum == 0; }

	// --- The town map ---
	void gameMapOpen();
	void gameMapHandleMouseMove(int objectId);
	void gameMapHandleMouseClick();
	void gameMapSelectItem(const char *prefix, int x, int y);
	void gameMapFinish();
	void gameMapPaletteHandlerStart();
	void gameMapPaletteHandlerStop();

	// --- State (members, in the order the game's data model lists them) ---
	const ADGameDescription *_gameDescription;
	bool _soundEnabled;
	bool _musicEnabled;
	bool _introRunning;
	bool _escapePressed;
	bool _useOriginalSaveLoad;
	int32 _loadSaveSlot;
	Common::RandomSource _random;
	Common::ScopedPtr<GameLogic> _logic;
	byte _palette[768];
	Common::ScopedPtr<Screen> _screen;
	Common::ScopedPtr<QJSurface> _backgroundSurface;
	Common::ScopedPtr<QJSurface> _backgroundScrollSurface;
	Common::ScopedPtr<GFTFont> _fontQJ, _fontQJInv, _fontBit5x7;
	Common::ScopedPtr<QJSurface> _animationSprites[20];
	Common::ScopedPtr<GxlArchive> _m00Gxl, _m01Gxl, _m02Gxl, _m03Gxl, _m05Gxl, _r10Gxl;
	Common::ScopedPtr<SoundManager> _sound;
	Common::ScopedPtr<MusicManager> _music;
	Common::String _roomGxlName;
	Common::ScopedPtr<GxlArchive> _roomGxl;
	Common::Array<byte> _roomMask;
	int32 _scrollWidth, _scrollRemaining, _roomChangeCount, _scrollPosition;
	bool _scrollDirection, _roomAnimationsActive, _animationsRedrawActors;
	AnimationTimer _animationTimers[4];
	int32 _mouseX, _mouseY;
	int32 _mouseClickY, _mouseClickX;
	Common::Rect _mouseBounds;
	int32 _mouseClickButtons;
	int32 _keyCode;
	Common::String _currentText;
	int32 _currentTextX, _currentTextY;
	bool _isTextVisible;
	int32 _musicIndex;
	int32 _gameState;
	int32 _currentActorNum;
	int32 _currentRoomNumber;
	int32 _verbNumber, _verbNumber2;
	int32 _objectNumber, _hoverObjectNumber, _firstObjectNumber;
	Common::String _firstObjectName;
	int32 _roomEventNum;
	int32 _bexelX, _bexelY, _bexelSpriteKind, _bexelScale;
	int32 _fennickX, _fennickY, _fennickSpriteKind, _fennickScale;
	int32 _actorDirection, _actorFrame;
	Common::ScopedPtr<QJSurface> _bexelWalkSprites[8][4], _bexelStandSprites[8], _bexelReachLeftSprite, _bexelReachRightSprite;
	Common::ScopedPtr<QJSurface> _fennickWalkSprites[8][4], _fennickStandSprites[8], _fennickReachLeftSprite, _fennickReachRightSprite;
	WalkPoint _bexelWalkPoints[kMaxWalkPoints], _fennickWalkPoints[kMaxWalkPoints];
	Common::ScopedPtr<QJSurface> _inventorySurface;
	int32 _inventoryItemsCount;
	int32 _inventoryItems[kInventoryObjectCount];
	int32 _bexelInventory[kInventoryObjectCount];
	int32 _fennickInventory[kInventoryObjectCount];
	int32 _selectedDialogChoice;
	int32 _dialogChoices[5];
	RoomObject _roomObjects[kRoomObjectCount];
	StaticRoomObject _staticRoomObjects[kStaticRoomObjectCount];
	Common::ScopedPtr<QJSurface> _staticRoomObjectSprites[kMaxStaticRoomObjects];
	int32 _gameMapRoomNumber, _gameMapBexelX, _gameMapFennickX, _currentMapItemNum, _gameMapDestinationRoomNum;
	bool _gameMapFlag;
	bool _isMapPaletteAnimated;
	int32 _mapPaletteCounter;
	uint32 _mapPaletteTicks;
	Common::ScopedPtr<QJIntro> _intro;
	bool _isGameStarted;
	int _sceneWaits = 0;
	int _scenesPlaying = 0;
	// The room entered next reads its walk mask and static objects for Fennick although Bexel is
	// out of it: a loaded game's room where Fennick alone is.
	bool _roomForFennickAlone = false;
};

} // End of namespace Frellington

#endif
