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
#include "common/stream.h"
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
	kFeatureAirlock = 11,
	// An object of the station with a close-up panel (a desk, a keypad, the suit rack...) standing
	// against this wall of its cell; the three bytes after the type are its panel (an index into
	// kObjectPanelNames) and its two action values.
	kFeaturePanelObject = 12,
	// In the cell slot of a teleporter booth's cell: where the booth sends the player (level, cell
	// x, cell y of the booth there); level 0 or 100 sends nowhere.
	kFeatureTeleporter = 13
};

// Object types the world knows: the forklift, the loads it can lift (the lift panel's codes are
// their type values as characters) and the teleporter booth.
enum ObjectType {
	kObjectForklift = 32,
	kObjectCryo = 33,
	kObjectBox = 34,
	kObjectCrate = 35,
	kObjectTeleporter = 36,
	kObjectReactorCore = 46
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
// Waits ms milliseconds of the game's clock (the time the engine is paused, the host's menu open,
// is not counted) with the screen kept up to date: mouse moves are dropped, other events pushed
// back afterwards in their order; a quit request ends the wait at once.
void responsiveAnimationDelay(OSystem *system, uint32 ms, const Engine *engine = nullptr);

// The bit length of v (1 -> 1, 2..3 -> 2, 256 -> 9); 0 for v <= 0.
int qlog(int32 v);

// The file names of the Macintosh edition's main resource file and colour resource file.
extern const char *const kMacResourceFileName;
extern const char *const kMacColorResourceFileName;
// The resource (of any type) that holds the Macintosh colour table: up to kColor256Entries
// entries of kColor256Values big-endian 16-bit values, a first RGB in values 0 to 2 and a second
// RGB in values 3 to 5.
extern const char *const kColor256Name;
const int kColor256Entries = 145;
const int kColor256Values = 7;

// The world angle that an object with stored heading a faces.
inline uint8 objWorldAng(uint8 a) {
	return (uint8)(a + 32);
}

// The panels that object features name, by their panel byte.
extern const char *const kObjectPanelNames[];
extern const int kObjectPanelCount;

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
	void pauseEngineIntern(bool pause) override;

	// --- Queries ---
	Common::Platform getPlatform() const;
	bool isMacRenderMode() const;
	bool isMacColorMode() const;
	bool isSoundEnabled() const { return _soundEnabled; }

	// --- Input helpers ---
	bool checkSkipRequested();
	bool checkClickRequested();
	// Whether the host asks to quit, for a loop that takes no input: every other event waiting is
	// put back, in its order, for the input that comes after the loop.
	bool checkQuitRequested();
	bool waitForInput();
	bool waitForMessageInput();
	Common::Point eventMouseToLogical(const Common::Point &p) const;
	void warpMouseLogical(int x, int y);
	void updateMouseCapture(bool recenter);
	bool updateScreenSize();
	Common::Point getAimPoint() const;

	// --- World ---
	void initTrig();
	// Changes the three powers, none below zero; false when life ran out and the player died (the
	// death screen has then started a new game, loaded one or asked to quit: nothing of the game
	// that called may go on).
	bool setPower(int32 delta0, int32 delta1, int32 delta2);
	bool setDoorState(int x, int y, int side, int closed);
	void startNewGame();
	void loadMap(int newLevel);
	// Reads the level file into the levels a new game starts from; false (and those unchanged)
	// when it is missing or malformed.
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
	// Reads the colour table (kColor256Name) from the colour resource file, else the main one;
	// false, and no table, when neither holds a whole entry of it.
	bool loadColor256();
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
	// A clicked sprite's own action (list index `index`), run before the panel's handler.
	void dolSprite(int index);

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
	// Reads the door, airlock and elevator panels and keeps them for play; the first that cannot
	// be read (empty when all can).
	Common::String readPassagePanels();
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
	// A marker centred on (x, y): a circle, or a square clipped inside `clip` (null: the mini-map
	// rectangle); nothing unless the centre lies inside the clip.
	void drawMiniMapMarker(int x, int y, int size, uint32 colour, bool circle, const Common::Rect *clip);
	// Whether the robot grid / an egg of the food grid marks cell (x, y); false off the map.
	bool hasRobotAt(int x, int y) const;
	bool hasFoodAt(int x, int y) const;
	// The passable feature on side `slot` of cell (x, y), else 0.
	int automapWallFeature(int x, int y, int slot) const;
	// A wall of the automap, doubled to two pixels, and one with its door, passage or stairs mark.
	void automapDrawWall(const Common::Rect &clip, int x1, int y1, int x2, int y2, uint32 colour);
	void automapDrawWallWithFeature(const Common::Rect &clip, int x1, int y1, int x2, int y2, int feature, int cell,
	                                uint32 colour);
	// The automap of an area of w x h pixels: the cell size at zoom 1 (no map unless above 7),
	// the cell size at `zoom`, and how many cells round the player's it looks at.
	struct AutomapGrid {
		int baseCell, cell, radius;
	};
	static AutomapGrid automapGrid(int w, int h, float zoom);
	// Corner (dx, dy) of the grid, in cells from the player's cell, on the screen (heading up).
	void automapCellCorner(int dx, int dy, int ox, int oy, int cell, int32 sn, int32 cs, int cx, int cy, int &outX,
	                       int &outY) const;
	void drawAutomapCryoMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapTeleportMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapForkliftMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapQueenMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapDroneMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapRobotMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapObjectMarker(int x, int y, int size, uint32 colour, const Common::Rect &clip);
	void drawAutomapSnoopMarker(int x, int y, int size, int hx, int hy, uint32 colour, const Common::Rect &clip);
	// The five forklift load icons ('ICON' 1 to 5); tried once.
	void loadForkliftIcons();
	// The load icons EMPTY, BOX, CRYO, TELEPORT, REACTOR (null when missing).
	PictSurface _forkliftIcons[5];
	bool _forkliftIconsLoaded = false;

	// --- Close-up panel actions and the door, airlock, elevator and teleporter panels ---
	// The frame panel sprite `item` shows (1-based); 0 outside the list.
	int objectState(int item) const;
	// Drags the sprite of list index `index` (and its link group) until the left button is let go;
	// a key dragged over its lock toggles the lock once per entry.
	void moveObject(int index);
	// The click handlers by panel type; `item` is the 1-based sprite clicked.
	void handleDeskClick(int item);
	void handleVanityClick(int item);
	void handleSlidesClick(int item);
	void handleTeleshowClick(int item);
	void handleKeypadClick(int item);
	void handleSuitClick(int item);
	void handleControlsClick(int item);
	void handleDoorClick(int item);
	void handleAirlockClick(int item);
	void handleElevatorClick(int item);
	void handleTeleportClick(int item);
	// The teleport flash over the panel area: four white and four black frames of 60 ms.
	void flashTeleportBooth();
	// The world's door and airlock openers: runs the panel of the closed door or the airlock on
	// side `side` of cell (x, y); true when the player may pass (the airlock's breach kills).
	bool openPassagePanel(int x, int y, int side);
	// The elevator on side `side` of cell (x, y), while the station's reactor has power: a ride
	// to another floor moves the player to that level, into the cell the feature names, facing
	// the other way. False when no panel was shown.
	bool openElevatorPanel(int x, int y, int side);
	// The teleporter booth in cell (x, y); its cell is kept for teleportPlayer.
	bool openTeleporterPanel(int x, int y);
	// The booth whose panel is open: its cell, -1 each when none.
	int32 _teleBooth[2];

	// --- The forklift and its loads ---
	// The living object of the robot grid at (x, y), null for none (or the player).
	Thing *objectAt(int x, int y);
	// What the player walks into in cell (x, y): the forklift (on foot), a load (driving the
	// empty forklift), a teleporter booth (on foot). False when nothing opened.
	bool touchObject(int x, int y);
	// Driving with a load: the lift panel, and the load set down in the free cell ahead when the
	// fork is lowered. False when no panel was shown.
	bool setDownLoad();

	// --- Objects with close-up panels ---
	// The panel of the object feature f, when it names one: action values copied from it, slide 1,
	// the suit rack showing the armour and weapons (and only while the current reactor has power).
	// False when no panel was shown.
	bool openObjectPanel(const WallFeature &f);

	// --- Outdoor battle world, simulation and rendering ---
	// Tries to move the enemies' projectile to (x, y) and resolves what it hits there.
	// Moves the projectile; false when it killed the player (see setPower).
	bool battleProjCommand(int32 x, int32 y);
	// Leaves battle mode into level `newLevel` at fine position (x, y); the heading is kept.
	void enterMirvexFromBattle(int newLevel, int32 x, int32 y);
	// The number of right shifts that bring v to 0 (its bit length); 0 for v <= 0.
	static int battlePowerLevel(int32 v);
	void battleBackdrop();
	void battleDrawPyramids();
	void battleDrawTanks();
	// The horizon row of the view for a pitch (limited to +-63.5).
	static int32 battleHorizonY(const Common::Rect &view, int pitch);
	// The screen point of a world point for a camera at (camX, camY, 0) with angle and pitch
	// (sinA, cosA: the table values at the angle); false when it is not in front of the viewer.
	static bool battleProjectPoint(const Common::Rect &view, int angle, int pitch, int32 sinA, int32 cosA, int32 camX,
	                               int32 camY, int32 x, int32 y, int32 z, int32 &outX, int32 &outY);
	// Empty (inverted) screen bounds: the view's rectangle turned inside out.
	static void battleResetBounds(const Common::Rect &view, Locate &object);
	// Widens the object's screen bounds by the part drawn at (x, y) with its heading.
	void battleAccumulateBounds(const Common::Rect &view, const PrismPartDef &part, Locate &object, int32 x, int32 y,
	                            uint8 heading, int32 zOffset, int angle, int pitch, int32 sinA, int32 cosA, int32 camX, int32 camY);
	void draw3DBattlePrism(const PrismPartDef &part, int32 x, int32 y, uint8 heading, int32 zOffset);
	// The size of the battle state in a saved game, and its writer and reader (the reader refuses
	// values the game never makes and changes nothing then). With `standing`, the player read with
	// it must also stand where a step can end on the field read (`shipLanded`: the ship on it).
	static const uint32 kBattleStateSize;
	void writeBattleState(Common::WriteStream &out) const;
	bool readBattleState(Common::ReadStream &in, const Locate *standing = nullptr, bool shipLanded = false);

	enum BattleKind {
		kBattleKindPyramid = 2,
		kBattleKindTank = 3
	};
	static const int kBattleTankCount = 16;
	static const int kBattleSectorPyramids = 15;
	static const int kBattlePyramidCount = 4 * 4 * kBattleSectorPyramids;
	// The field's sectors of 8192 x 8192, each pyramid at least this far inside its own; the
	// entrance building's place (the ship stands at (0, 0)).
	static const int32 kBattleSectorSize = 8192;
	static const int32 kBattlePyramidMargin = 150;
	static const int32 kBattleEntranceX = 16000, kBattleEntranceY = 16000;
	static const int kBattleDrawListSize = 100;
	Locate battleTanks[kBattleTankCount];
	// Pyramid k of sector column i, row j: 60 i + 15 j + k.
	Locate battlePyramids[kBattlePyramidCount];
	Locate battleEntrance, battleShip;
	int32 projectileLife = 0;
	int32 separationIndex = 0;
	bool respawnAlongY = false;
	int32 horizonProfile[256] = {};
	int32 mountainStep = 1;
	// The objects drawn in the last frame, in drawing order.
	Locate *battleDrawList[kBattleDrawListSize] = {};
	int32 battleDrawCount = 0;

	// --- Intro, planet and star-field sequences, text ticker ---
	// Each sequence returns 1 when the player skipped (a quit, a return to the launcher or the
	// "Menu / Skip intro" action, asked once a step), else 0; XOR drawing is off on every way out.
	// The ship lifts off: the huge globe turns, shrinks and the stars come out.
	int leavePlanet();
	// leavePlanet over the whole canvas with its sound, the pointer hidden.
	void takeOff();
	// The globe turns, flashes, smears and bursts into a growing shell.
	int explodePlanet();
	// The flight through the stars, then the jump to warp. Only rect's width and height count:
	// the centre is half of them from the canvas origin. With clickMode non-zero the flight
	// lasts until a click (and cannot be skipped); the warp can always be skipped.
	int makeStars(const Common::Rect &rect, int clickMode);
	// The spiralling black hole, in palette entry 128's changing colour.
	int makeBlackHole();
	// The dot globe grows while the stars fall away.
	int makePlanet();
	// The star field of the game world's event, over the whole canvas.
	void fullOfStars();
	// A one-line news ticker across the middle of a black screen; slow halves the speed (and
	// picks another beep in the Macintosh looks).
	int timeSquare(const Common::String &text, const Graphics::Font *font, bool slow);
	// The story text; font is the Macintosh story font or null for the DOS text and font.
	int scrollInfo(const Graphics::Font *font);
	// Picture resource `id` centred on the canvas and shown; false when missing or undecodable.
	bool drawPict(int id);
	// The Macintosh system font (id 0, 12 point, plain) of the window manager; null without one
	// (outside the Macintosh looks), and the callers fall back to the DOS font.
	const Graphics::Font *macSystemFont();
	// The Macintosh story font ('NFNT', else 'FONT' 24332 of the main resource file); null when
	// missing or broken.
	Common::ScopedPtr<Graphics::Font> loadStoryFont();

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
	// Moves whose key went down on the surface since its last frame: a key pressed and let go
	// between two frames still moves the player once.
	bool _pressedMove[kMoveCount];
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
	int32 panelResult, _panelDoor, elevatorFloor, slideNumber;
	// The airlock wall being operated: cell x, cell y, side; -1 each when none.
	int32 airlockWall[3];
	bool airlockBreach, teleDoorOpen, teleportUsed;

	// --- Map ---
	LevelMap _map;                   // the current level
	LevelMap _levels[kLevelCount];   // every level as last left
	// Every level as the level file holds it, read once at start: each new game begins from these,
	// so a file changed or gone since then does not take the next game's levels.
	LevelMap _newGameLevels[kLevelCount];
	// The door, airlock and elevator panels as read at start (their name as loadAnimation is
	// given it, the name of the file they came from and the bytes read): the player's way on does
	// not depend on files read again later in play.
	struct KeptPanel {
		Common::String name, streamName;
		Common::Array<byte> bytes;
	};
	Common::Array<KeptPanel> _passagePanels;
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
	// The segment cut to `rect` and drawn, if anything of it is left.
	void drawClippedLine(const Common::Rect &rect, int x1, int y1, int x2, int y2, uint32 colour);
	// A closed polygon of n points, each side cut to `rect`.
	void drawClippedPolygon(const Common::Rect &rect, const int (*points)[2], int n, uint32 colour);
	// Resource `type` `id` of the colour resource file, else of the main one; null when neither
	// has it. The caller owns the stream.
	Common::SeekableReadStream *findMacResource(uint32 type, int id);
	// What the forklift carries, as an index into its load icons and labels.
	int forkliftLoadIndex() const;

	// Panel actions:
	// Redraws and presents the panel; with ms, then waits ms keeping events (one animation step).
	void showPanelStep(uint32 ms = 0);
	// Sprites `a` and `b` (b 0: none) show frames from `from` to `to`, one step of ms each.
	void runPanelFrames(int a, int b, int from, int to, uint32 ms);
	// The lock sprite under panel point p for the key of the dragged sprite; -1 for none.
	int lockUnder(const Common::Point &p, int dragged, int16 key) const;
	void handleSlideShow(int item, int slides, int firstPage);
	// The controls' sprites 2 and 5 show the current reactor's power.
	void showControlsPower();
	void stepSuitRack(int32 &value, int rack, int display);
	void teleport();
	// Whether the wall in airlockWall is valid, and then its feature.
	WallFeature *airlockFeature();
	// Opens or closes the door sprites `a` and `b` (b 0: none) of frame count n, the Macintosh
	// edition's panels starting a frame further in.
	void movePanelDoor(int a, int b, int n, bool open, uint32 ms);

	// Outdoor battle:
	// A tank that must leave its place is put at random positions until one lies 2000 or more
	// ahead of the player in x or in y (a bounded number of tries).
	void battleRelocateTank(Locate &tank);
	// Whether (x, y) lies in a zone of the ship (only while it is on the planet) or the entrance.
	bool battleInBuildings(int32 x, int32 y) const;
	static bool battleInBuildings(int32 x, int32 y, bool shipLanded, const Locate &ship, const Locate &entrance);
	// Whether (x, y) lies in a tank's zone: that tank's index, else -1.
	int battleTankAt(int32 x, int32 y) const;
	// Whether the field position of (x, y) lies on a pyramid of its sector (of the field's
	// kBattlePyramidCount `pyramids`).
	bool battleOnPyramid(int32 x, int32 y) const;
	static bool battleOnPyramid(int32 x, int32 y, const Locate *pyramids);
	void battleAddToDrawList(Locate &object);
	// Bounds and drawing of one object made of parts; `depthOnly`: the door face is written to the
	// depth buffer alone after it and the door are drawn without depth writes.
	void battleDrawBuilding(Locate &object, const PrismPartDef *const *bounds, int boundCount, const PrismPartDef *const *plain,
	                        int plainCount, const PrismPartDef &doorFace, const PrismPartDef &door);

	// Sequences:
	// Clears the frame to black and shows it.
	void showBlack();
	// Waits in 10 ms sleeps while a sound plays; false when the player skipped meanwhile.
	bool waitWhileSoundPlays();
	// The Macintosh edition's intro.
	void playMacIntro();
	// Whole-screen white and black in turns of `phase` ms, at 60 frames a second, while
	// going(elapsed) holds and the engine is not quitting.
	void crashFlash(uint32 phase, bool (*going)(MirvexEngine &e, uint32 elapsed));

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
	bool _hasLevels; // _newGameLevels were read
	// A game the player can go on with: set by a new game and by a loaded one.
	bool _worldBuilt;
	// The death and ending sequences, during which no game is saved; the death screen's own load
	// is the only one it takes.
	enum Sequence { kSequenceNone, kSequenceDeath, kSequenceDeathLoad, kSequenceEnding };
	Sequence _sequence;
	class SequenceScope;
	bool deathScreenLoad();
};

// The engine that runs (the host's g_engine, as the engine class).
MirvexEngine *mirvexEngine();

} // End of namespace Mirvex

#endif
