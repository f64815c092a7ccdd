#ifndef MIRVEX_MIRVEX_H
#define MIRVEX_MIRVEX_H

// The engine object of the first-person maze game: the world of the current level, the player,
// the main loop, input helpers and saved games. The HUD, panels, battle, intro and endings are
// reached through the hooks below; until they exist each of them only notes its call.

#include "common/array.h"
#include "common/macresman.h"
#include "common/platform.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/rendermode.h"
#include "common/str-array.h"
#include "engines/engine.h"
#include "graphics/font.h"
#include "graphics/macgui/macwindowmanager.h"
#include "graphics/surface.h"

#include "mirvex/detection.h"
#include "mirvex/messages.h"
#include "mirvex/panel.h"
#include "mirvex/renderer.h"
#include "mirvex/sound.h"

namespace Common {
struct Event;
}

namespace Mirvex {

// Feature types of the wall-feature records.
enum FeatureType {
	kFeatureDoor = 2,
	kFeatureStairsUp = 5,
	kFeatureStairsDown = 6,
	kFeatureElevator = 9,
	kFeatureTunnel = 10,
	kFeatureAirlock = 11
};

// The slots of a cell's wall features.
enum FeatureSlot {
	kSlotYPlus = 0,
	kSlotXPlus = 1,
	kSlotXMinus = 2,
	kSlotYMinus = 3,
	kSlotCell = 4
};

// Bits of the wall bytes.
enum WallBits {
	kWallYMinus = 1,
	kWallXMinus = 2
};

enum GameMode {
	kModeBattle = 1,
	kModeMaze = 2
};

const int kMapSize = 32;
const int kFeatureGrid = 31;
const int kFeatureSlots = 5;
const int kLevelCount = 8;
const byte kPlayerMark = 101;
// The destination level of an airlock that leads out onto the planet's surface.
const byte kSurfaceLevel = 9;

// A battle position: the low 16 bits of v as a signed value.
inline int32 battleNormalizeCoord(int32 v) {
	return (int32)(int16)(uint16)((uint32)v & 0xFFFF);
}
// The same position on the field that repeats every 32768 units: 0 to 32767.
inline int32 wrapBattleCoord(int32 v) {
	const int32 n = battleNormalizeCoord(v);
	return n < 0 ? n + 32768 : n;
}

// A wall feature: the type, then whether it is closed (doors, airlocks), then three bytes of its
// destination (level, cell x, cell y) where it leads somewhere.
struct WallFeature {
	byte type = 0;
	byte closed = 0;
	byte destLevel = 0;
	byte destX = 0;
	byte destY = 0;
};

// The position record of the player and of each object.
struct Locate {
	uint8 heading = 0;
	uint8 viewAngle = 0;
	int8 pitch = 0;
	int32 x = 0; // 1/256 of a cell
	int32 y = 0;
	int32 cellX = 0;
	int32 cellY = 0;
	int32 boundRight = 0, boundLeft = 0, boundBottom = 0, boundTop = 0;
	int32 jawAngle = 0, jawStep = 0, health = 0, kind = 0;
	int32 depth = 0;
};

struct Thing {
	int32 type = 0;
	bool alive = false;
	Locate loc;
};

// An object carried off its level: its type (33 a cryogenic chamber), where it went and its cell.
struct MovedObject {
	byte type = 0;
	byte level = 0;
	byte x = 0;
	byte y = 0;
};

// Everything of one level that play changes and a saved game keeps.
struct LevelMap {
	byte walls[kMapSize][kMapSize];
	WallFeature features[kFeatureGrid][kFeatureGrid][kFeatureSlots];
	byte robots[kMapSize][kMapSize];
	byte food[kMapSize][kMapSize];
	Common::Array<Thing> things;
	Common::Array<MovedObject> moved;
	byte startX = 0, startY = 0, startHeading = 0;
	int32 openAirlocks = 0;

	LevelMap() { clear(); }
	void clear();
};

// A picture surface owned by whoever holds it (its pixels are freed with it).
typedef Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> PictSurface;

// The rectangle from (left, top) with right and bottom raised to left and top when smaller, so it
// is never inverted (possibly empty).
Common::Rect makeNonInvertedRect(int left, int top, int right, int bottom);

// The colour of a QuickDraw colour constant (33 black, 69 yellow, 137 magenta, 205 red,
// 273 cyan, 341 green, 409 blue; any other white) as an opaque render colour.
uint32 macSysColorToARGB(int constant);
// Waits ms milliseconds with the screen kept up to date: mouse moves are dropped, other events
// pushed back afterwards in their order; a quit request ends the wait at once.
void responsiveAnimationDelay(OSystem *system, uint32 ms);

// The bit length of v (1 -> 1, 2..3 -> 2, 256 -> 9); 0 for v <= 0.
int qlog(int32 v);

// The file names of the Macintosh edition's main resource file and colour resource file.
extern const char *const kMacResourceFileName;
extern const char *const kMacColorResourceFileName;

// The world angle that an object with stored heading a faces.
inline uint8 objWorldAng(uint8 a) {
	return (uint8)(a + 32);
}

// The custom engine actions of the key map.
enum MirvexAction {
	kActionNone = 0,
	kActionFire = 1,
	kActionMapIn = 2,
	kActionMapOut = 3,
	kActionDash = 4,
	kActionRotateLeft = 5,
	kActionEscape = 15
};

// The held-movement flags of the main loop.
enum HeldMove {
	kMoveForward = 0,
	kMoveBack = 1,
	kMoveTurnLeft = 2,
	kMoveTurnRight = 3,
	kMoveStrafeLeft = 4,
	kMoveStrafeRight = 5,
	kMoveCount = 6
};

// The level file: "MVXM", a big-endian 16-bit version (1), a byte with the number of levels, then
// each level as a big-endian 32-bit size and the level block (see LevelMap and readLevel).
extern const char *const kLevelFileName;

class MirvexEngine : public Engine {
public:
	MirvexEngine(OSystem *syst, const MirvexGameDescription *desc);
	~MirvexEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;

	// --- Queries ---
	Common::Platform getPlatform() const;
	bool isMacRenderMode() const;
	bool isMacColorMode() const;
	bool isSoundEnabled() const { return _soundEnabled; }

	// --- Input helpers ---
	bool checkSkipRequested();
	bool checkClickRequested();
	bool waitForInput();
	bool waitForMessageInput();
	Common::Point eventMouseToLogical(const Common::Point &p) const;
	void warpMouseLogical(int x, int y);
	void updateMouseCapture(bool recenter);
	bool updateScreenSize();
	Common::Point getAimPoint() const;

	// --- World ---
	void initTrig();
	void setPower(int32 delta0, int32 delta1, int32 delta2);
	bool setDoorState(int x, int y, int side, int closed);
	void startNewGame();
	void loadMap(int newLevel);
	// Reads the level file into the stored levels; false (and the levels unchanged) when it is
	// missing or malformed.
	bool loadLevelFile();
	// One step of the player in the direction it faces (dir 1) or backwards (-1), against the
	// wall bits; what stands in the way opens its panel.
	void stepPlayer(int dir);
	void turnPlayer(int delta);
	// Whether a wall closes side `side` of cell (x, y) (also at the map's edge).
	bool hasWall(int x, int y, int side) const;
	// The wall feature on a side of a cell; null outside the feature grid.
	const WallFeature *featureAt(int x, int y, int side) const;
	// The side the player faces after turning `quarterTurns` quarter turns to the right.
	int facingSide(int quarterTurns) const;
	// The world code after an airlock's panel let the player through `f`: out onto the surface
	// (battle mode) when the airlock leads there, with armour or the forklift and the ship on the
	// planet; death without them. False for an airlock that leads elsewhere.
	bool passAirlock(const WallFeature &f);
	void normalizeBattlePlayerPosition();
	LevelMap &map() { return _map; }

	// --- Picture surfaces and line clipping ---
	// The 'PICT' resource `id` (colour resource file first, then the main one) as an opaque
	// surface in the renderer's pixel format; null when it is missing or does not decode.
	PictSurface loadPictSurface(int id);
	void drawPictAt(const Graphics::Surface *surface, int x, int y);
	// Cuts the segment to the part inside rect (right and bottom exclusive); false when none is.
	bool clipLineToRect(int &x1, int &y1, int &x2, int &y2, const Common::Rect &rect) const;
	// The Macintosh edition's resource files: run opens them on that edition (either may stay
	// closed when its file is missing).
	void openMacResources();
	Common::MacResManager &mainResources() { return _mainResources; }
	Common::MacResManager &colorResources() { return _colorResources; }

	// --- Close-up panel file ---
	// Chooses the lift panel's load from the object type code and loads "lift"; false for a code
	// it has no load for.
	bool loadLiftAnimation(char ch);
	Common::ScopedPtr<Image> loadImage(Common::SeekableReadStreamEndian &stream);
	Common::Rect readRect(Common::SeekableReadStreamEndian &stream);
	// Fills length bytes of buffer from (count, value) pairs of the stream, stopping when full.
	void unpackBytes(Common::ReadStream &stream, byte *buffer, uint32 length);

	// --- Close-up panel loop, drawing and hit test ---
	void updateAnimation();
	void handleAnimationClick(int item);
	int whichSprite(const Common::Point &point);
	void drawAnimation();
	void drawComplexSprite(int index, int ox, int oy);
	void drawAnimationImage(const Image *image, const Image *mask, int x, int y, uint32 paper, PictSurface &cache, uint64 &cacheKey);
	void drawAnimationExitButton(int ox, int oy);
	uint32 resolveAnimColor(int code) const;
	// The panel's top-left corner on the canvas.
	Common::Point panelOrigin() const;
	// Panel sprite `item` (1-based) shows frame `frame` (1-based) / is shown; out of range: nothing.
	void setObjectState(int item, int frame);
	void setObjectOnOff(int item, bool on);
	// A clicked sprite's own action, and the panel's click handler by name.
	virtual void dolSprite(int index);
	virtual void panelHandler(const char *handler, int item);

	// --- Viewport layout and dashboard ---
	void drawDashboardMac();
	void drawMacNoArmorPanel();
	void drawDOSBarGraph(int x, int y, int levels);
	// The bounds of the 'WIND' resource id, or def when it is missing or short.
	Common::Rect loadMacWindowBounds(int id, const Common::Rect &def);

	// --- Messages, popups and text pages ---
	// One line; with hold the player dismisses it and the screen is restored.
	void inform(const Common::String &text, bool hold);
	// A box of centred lines round the view centre; hold as for inform.
	void printMessage(const Common::StringArray &lines, bool hold);
	// The DOS message box frame: white, outlined twice in black.
	void makeMessageRect(Common::Rect &rect);
	// Text page `entry` of the text file: mode 0 plain, 1 centred lines (Macintosh look), 2 typed
	// line by line with a typing sound.
	void doText(int entry, int mode);
	// The DOS look's font.
	const Graphics::Font *dosFont();

	// --- Hooks into the HUD, panels, battle and sequences ---
	virtual void updateDOSPowerBars();
	virtual void updateViewportLayout();
	virtual void battleInit();
	virtual void battleSet();
	virtual void deleteAnimation();
	virtual void terminateGame(bool blowup);
	virtual int playIntro();
	virtual void drawCorridor();
	virtual void drawForkliftOverlay();
	virtual void drawDashboardStep1();
	virtual void drawCrosshair();
	virtual void checkCentre();
	virtual void markVisited();
	virtual void drawAutomap();
	virtual void drawMiniMap(uint32 colour);
	virtual void changeAutomapZoom(bool in);
	virtual void renderBattle();
	virtual void battleThink();
	virtual void battleCommand(int32 x, int32 y);
	virtual void battleShoot();
	virtual bool loadAnimation(const Common::String &name);
	virtual void playAnimation();
	virtual void drawMacMenuBar();
	virtual bool processMacMenuEvent(const Common::Event &event);
	virtual void syncMacMenuChecks();
	virtual void playTunnelAirlockEffect();
	virtual void doShootCircles(int x, int y);
	virtual void doBurnHole(int x, int y, int size);
	virtual void meGetShot();
	virtual void teleportPlayer();

	// --- Mini map, visited cells, automap, crosshair and forklift overlay ---

	// --- Close-up panel actions and the door, airlock, elevator and teleporter panels ---

	// --- Outdoor battle world, simulation and rendering ---

	// --- Intro, planet and star-field sequences, text ticker ---

	// --- Death, endings and Macintosh dialogs ---
	void gameOver(bool kill);
	// Plays the ending; the host is asked to quit the application at its close.
	void gameOver(bool kill, int savedCryos);
	// Moved cryogenic chambers (type 33) whose destination is level 1.
	int countSavedCryos() const;
	void runMacAbout();
	// 1 save first, 2 go on without saving, 0 cancel.
	int runMacSaveQuery();
	// 0 "New Game", 1 "Load Game", 2 "Quit"; -1 after Escape; -2 without a dialog or after a
	// quit request.
	int runMacEndgameDialog(const Common::String &text);
	// Makes the Macintosh window manager and the screen surface it draws into (canvas size,
	// render colours), as the Macintosh render modes have them.
	void createMacWindowManager();
	Graphics::MacWindowManager *macWindowManager() { return _wm.get(); }
	Graphics::ManagedSurface *macScreen() { return _macScreen.get(); }
	// The black-and-white look's panel without armour, drawn with the window manager's
	// primitives; false (nothing done) without a window manager.
	bool buildMacNoArmorPanel(int w, int h);
	// Until the intro's sequences are merged in: the star field, the planet's explosion, the
	// ticker and a centred picture (stand-ins in sequence_standins.cpp that only note the call).
	int explodePlanet();
	int makeStars(const Common::Rect &rect, int clickMode);
	int timeSquare(const Common::String &text, const Graphics::Font *font, bool slow);
	bool drawPict(int id);

	// --- Services ---
	Renderer *renderer() { return _renderer.get(); }
	void setRenderer(Renderer *r) { _renderer.reset(r); }
	Sound *sound() { return _sound.get(); }
	void setSound(Sound *s) { _sound.reset(s); }
	Common::RandomSource &random() { return _random; }
	// While set, every hook call is appended to it by name (with its arguments).
	void setCallLog(Common::StringArray *log) { _callLog = log; }

	// --- Screen and input state ---
	int32 _canvasWidth, _canvasHeight;
	int32 _menuBarHeight;
	Common::RenderMode _renderMode;
	Common::Array<uint16> _color256; // entries of seven values
	bool _mouseCapture, _mouseLook;
	bool _heldMove[kMoveCount];
	bool _muteCollisionSound;
	Common::Rect _viewRect, _clipRect;
	Common::Point _viewCenter;
	// The layout of the screen (see updateViewportLayout).
	int32 _layoutU, _layoutV;
	Common::Rect _dashboardRect, _compassRect, _miniMapRect, _powerRect;
	int32 _powerColumnWidth, _levelPitch;
	int32 _dosPowerLevels[3];
	PictSurface _powerPicture, _noArmorPanel, _compassPicture;
	int32 _powerPictureId;
	bool _animationRunning;

	// --- Game state ---
	int32 level, gameMode, coreIndex;
	int32 coreState[2];
	int32 corePower[3];
	int32 power[3];
	int32 weapons, armor, orbit, unlocked;
	int32 action0, action1;
	int32 _forklift, _carriedType;
	byte _targetInSights;
	byte _crosshair, _manualTargetting, _dashboard, _automap;
	float _automapZoom;
	bool _soundEnabled;
	Locate _player;
	Locate battleProjectile;
	bool projectileActive;

	// --- The loaded close-up panel ---
	Common::String animationName;
	Common::Array<int16> animationColors;
	byte topPattern[8], bottomPattern[8];
	int16 patternSplit;
	bool hasBackground;
	Common::Rect backgroundBounds, backgroundRect;
	Common::ScopedPtr<Image> backgroundMask, backgroundImage;
	PictSurface backgroundCache;
	uint64 backgroundCacheKey;
	Common::Array<Common::ScopedPtr<Sprite>> animPictures;
	Common::Array<Common::ScopedPtr<ComplexSprite>> animSprites;
	int32 liftVariant;
	bool exitArmed, exitInside;
	Common::Rect exitBarRect, exitButtonRect, lastHitBox;
	uint32 lastAnimationTick, lastAnimationClick;
	bool liftRaised;
	PictSurface patternSurface;
	bool patternCacheValid;
	int patternCacheMode;
	int16 patternCacheSplit;
	uint32 patternCacheTop, patternCacheBottom;
	byte patternCacheTopBits[8], patternCacheBottomBits[8];

	// --- Panel openers ---
	int32 panelResult, _panelDoor, elevatorFloor, airlockWall, slideNumber;
	bool airlockBreach, teleDoorOpen, teleportUsed;

	// --- Map ---
	LevelMap _map;                   // the current level
	LevelMap _levels[kLevelCount];   // every level as last left
	byte _visited[kLevelCount][kMapSize][kMapSize];

	// The engine's palette, handed to the renderer when it is made (the EGA colours in 0 to 15).
	byte _palette[256 * 3];

	// --- Tables ---
	int32 _sin[256], _cos[256];

protected:
	void noteCall(const Common::String &call);
	// One frame of the main loop: input, simulation, drawing.
	void handleEvent(const Common::Event &event);
	void drawFrame();
	void createRenderer();
	// What a polled event means to the wait helpers.
	bool isQuitEvent(const Common::Event &event) const;
	void handleScreenChange();
	void preparePanel();
	// One event of the panel loop; true when the panel must be redrawn.
	bool handlePanelEvent(const Common::Event &event);
	int panelColourMode() const;
	bool currentReactorPowered() const;
	// Entry `entry` of the Macintosh colour table, its first or second RGB (white when missing).
	uint32 macColorEntry(int entry, bool second) const;
	// The picture of the frame a panel sprite shows; null when hidden or out of range.
	// One round of a wait: drains the events (a quit or return-to-launcher request quits: false;
	// a screen change recomputes the viewport), updates the screen and sleeps 10 ms.
	bool idleWait();
	// Waits while the typing sound plays; false when the engine is quitting.
	bool waitForTypingSound();
	void closeTextPage(MessageBackground &background);
	void showDosTextPage(const Common::StringArray &lines, int mode, MessageBackground &background);
	// The key of the text file's scrambling: the "text_key" setting, else kDefaultTextKey.
	byte textKey() const;
	const Sprite *framePicture(const ComplexSprite &s, const ComplexSprite::SubObject *&frame) const;
	static uint32 toPixel(const Graphics::PixelFormat &f, uint32 argb);

	// Mini map and overlays:

	// Panel actions:

	// Outdoor battle:

	// Sequences:

	// Death, endings and dialogs:
	struct FullScreenState {
		Common::Rect view, clip;
		Common::Point centre;
	};
	// Saves the view and clip rectangles and the view centre and sets them to the whole canvas.
	FullScreenState enterFullScreen();
	void leaveFullScreen(const FullScreenState &saved);
	// Clears the frame to the colour, presents it and holds it holdMs.
	void showFrame(uint32 colour, uint32 holdMs = 0);
	// White and black frames of 50 ms while the sound plays, else framesWithoutSound of them.
	void flash(bool whiteFirst, int framesWithoutSound);
	void endFlash();
	void closeOpenMacMenu();
	const Graphics::Font *macSystemFont();
	int runMacDialog(const Common::U32String labels[3], const Common::U32String &message);
	Common::ScopedPtr<Graphics::MacWindowManager> _wm;
	Common::ScopedPtr<Graphics::ManagedSurface> _macScreen;

	const MirvexGameDescription *_desc;
	Common::MacResManager _mainResources, _colorResources;
	Common::ScopedPtr<Renderer> _renderer;
	Common::ScopedPtr<Sound> _sound;
	Common::ScopedPtr<Graphics::Font> _dosFont;
	Common::RandomSource _random;
	Common::StringArray *_callLog;
	uint32 _lastBattleThink;
	int32 _battleDX, _battleDY;
	bool _shootPending;
	bool _hasLevels;
};

// The engine that runs (the host's g_engine, as the engine class).
MirvexEngine *mirvexEngine();

} // End of namespace Mirvex

#endif
