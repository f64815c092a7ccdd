#ifndef QUON_FESTREL_FESTREL_H
#define QUON_FESTREL_FESTREL_H

// The booth game's engine class: its start-up, the barker that walks from side show to side
// show, the colour and CD-i services the booths and mini-games share, and the state of the
// entrance, the booths and the mini-games.

#include "common/ptr.h"
#include "common/rect.h"
#include "common/stream.h"

#include "quon/quon.h"
#include "quon/xplib/picture.h"
#include "quon/xplib/xplib.h" // the balloon game's palette cycles

namespace Festrel {

class FestrelEngine;

// --- Prax ---
// A mini-game's reference to one sound member.
struct SoundInfo {
	byte *data = nullptr;
	uint32 size = 0;     // PC: bytes
	byte priority = 0;
	byte sequence = 0;
	int32 frames = 0;    // CD-i: length in game frames
	int32 countdown = 0; // CD-i: frames left while it is the current sound
};

// Prax himself or one balloon; positions in 1/256 pixels.
struct PraxEntityState {
	uint16 flags = 0;
	int16 frameCountdown = 0;
	int16 mode = 0;
	int16 frameIndex = 0;
	byte *animation = nullptr;
	int16 input = 0;
	int32 x = 0, y = 0;
	int32 previousX = 0, previousY = 0;
	int16 speed = 0;
	byte *path = nullptr;
	int16 pathStep = 0;
};
// --- End of Prax ---

// The side shows by id. A show takes the id of the show before it and returns the next id;
// 0 ends the game.
class BarkerTable {
public:
	typedef int16 (FestrelEngine::*SideShow)(int16 previousId);

	BarkerTable(int16 firstId, int16 lastId);

	Common::Array<SideShow> entries; // entry of id n at n - firstId; empty when unregistered
	int16 count;
	int16 firstId;
	int16 lastId;
};

class FestrelEngine : public Quon::QuonEngine {
public:
	typedef void (*MainScript)(FestrelEngine &engine, void *refCon);
	typedef BarkerTable::SideShow SideShow;

	// Show ids.
	enum {
		kZimmsBooth = 3,
		kRimbexsBooth = 8,
		kMainEntrance = 9,
		kZimmGame = 10,
		kRimbexGame = 15,
		kWinALetter = 16,
		kDemoPicture = 17,
		kEndDemo = 18,
		kGameOffset = 7 // game id = booth id + 7
	};
	// Engine error codes of the barker.
	enum {
		kErrorNone = 0,
		kErrorNoMemory = 1,
		kErrorBadShowId = 5
	};
	static constexpr int kHotSpots = 8;
	static constexpr int kHotSpotColorSets = 11;
	static constexpr int kColorRanges = 7;
	static constexpr int kDoorRanges = 4;
	static constexpr int kRangeColors = 10;
	static constexpr int kDoorColors = 3;
	static constexpr int16 kStoreSize = 1500;

	FestrelEngine(OSystem *syst, const ADGameDescription *gameDesc);
	// Runs the scenario installed with setMainScript, or else the game.
	void quonMain() override;
	void initCallbacks() override;
	// The game's main routine: start-up, the barker from the main entrance, tear-down.
	void gameMain();

	// The scenario the next FestrelEngine's main runs in place of the game (tests drive the
	// engine through it; null: the game runs).
	static void setMainScript(MainScript script, void *refCon);
	// The screen mode of the viewport setting and game coordinates over 384 x 240 around it;
	// fills _displayMode and the game area.
	bool setUpScreen();

	// True once quonMain started.
	bool mainRan() const { return _mainRan; }

	// --- Barker ---
	BarkerTable *createBarker(int16 firstId, int16 lastId);
	void freeBarker(BarkerTable *table);
	bool registerSideShow(BarkerTable *table, SideShow show, int16 id);
	int16 barker(BarkerTable *table, int16 startId);
	bool checkError() const { return _errorCode != 0; }

	// --- Side shows ---
	int16 zimmsBooth(int16 previousId);
	int16 praxsBooth(int16 previousId);
	int16 quiblysBooth(int16 previousId);
	int16 nuzzsBooth(int16 previousId);
	int16 tolversBooth(int16 previousId);
	int16 rimbexsBooth(int16 previousId);
	int16 mainEntrance(int16 previousId);
	int16 zimmGame(int16 previousId);
	int16 praxGame(int16 previousId);
	int16 quiblyGame(int16 previousId);
	int16 nuzzGame(int16 previousId);
	int16 tolverGame(int16 previousId);
	int16 rimbexGame(int16 previousId);
	int16 winALetter(int16 previousId);
	int16 displayDemoPict(int16 previousId);
	int16 endDemo(int16 previousId);

	// --- Booth colours and shared services ---
	// Bytes of sound data a second, by the index the sound's coding selects.
	static const int32 kSoundMapRates[6];
	void blastColors(byte *const *ranges, int16 index, int16 mode);
	void setColors(int16 group);
	void restoreColors(int16 group);
	void loadColors();
	// Moves a colour map's range by the amount; false (nothing moved) for a missing member or
	// one too short for a map, told unless tell is false.
	bool shiftColorMap(byte *member, int16 amount, bool tell = true);
	void setHelpColors(const void *values, int16 first, int16 count, int16 limit, bool flag);
	void mainEntranceHelpBlink();
	void boothHelpBlink();
	int32 soundMapFrames(const Quon::QUONLib *lib, const byte *member);
	void fadeToBlack(int16 steps);
	static void clampCursor(int16 *x, int16 *y);

	// --- Entrance and booths ---
	// Cycle sets the tour starts in turn (-1: none).
	static const int16 kTourCycleMembers[14];
	// The games' progress records that the entrance's reset deletes.
	static const char *const kGameRecords[6];
	bool loadBooth(int16 id);
	void unloadBooth();
	// What openBooth returns for a screen its library cannot show.
	static const int16 kBoothUnshown = -2;
	// The hot spot chosen, -1 when the host asked to quit, or kBoothUnshown (warned once, naming
	// the library).
	int16 openBooth(int16 id);
	void closeBooth();
	void displayBooth(int16 behind);
	bool playAVOverBooth(int16 anim);
	void playBoothAV();
	void startCycle(const byte *cycleSet);
	void playTour();
	void tourPaletteCycleStep();
	int16 boothEventLoop();
	bool handleButtonPress(int16 hotSpot);
	void hoverHotSpot();
	bool hotSpotActive(int16 hotSpot) const;
	void finishPlayingHelp(int16 hotSpot);
	void resetInactivityState();
	void flushInput();
	// Takes the loaded screen's members into the booth state; its picture, or null.
	byte *takeBoothMembers(int16 id);
	// The 16-bit value of a loaded word member (0 without one).
	int16 wordOf(const byte *member) const;

	// --- CD-i services of the booth game ---
	// The blink rate the cursor colour is set with.
	static constexpr int32 kCursorBlink = 0x8070;
	void screenSaverInt();
	void discReadError();
	bool ccReadController(int16 port, Quon::ControllerRecord *record);
	byte *viewPortPagePic(byte *viewPort);
	void setDsCallbacks(DsCallback callback);
	bool openRtf(Quon::DsFile *file, const Common::String &name, uint16 fileNumber, byte *openBuffer, byte *firstMap,
	             byte *secondMap, Quon::DsBufferSet *set);
	void closeRtf(Quon::DsFile *file);
	bool openHelpRtf(Quon::DsFile *file, const Common::String &name, uint16 fileNumber, byte **bufferA, byte **bufferB,
	                 Quon::DsBufferSet *set, DsCallback callback);
	void closeHelpRtf(Quon::DsFile *file, uint16 fileNumber, byte **bufferA, byte **bufferB);

	// --- CD-i booths ---
	static constexpr int kCycleSpecBytes = 6;
	// The run of _boothNode: once per video field while a screen is open.
	void boothInt();
	// One trigger step of the tour: the next colour cycle of the entrance.
	void castleTrigger();
	// Moves the palette entries of a cycle set's rotations by the amount; false (nothing moved)
	// for a missing set or a member too short for one, told unless tell is false.
	bool shiftCycleSpecs(byte *set, int16 amount, bool tell = true);
	// Moves the cycle sets and the colour map of a CD-i screen just loaded (members of the
	// booths library) to the upper half of the colour table. The members missing or of another
	// kind are told once for the screen, naming the library.
	void shiftScreenColours(const char *screen, const int16 *cycleSets, uint setCount, int16 colourMap);
	// _boothCycleSet into _cycleSetCopy and _cycleSpecCopy.
	void copyCycleSpecs();
	// Puts the screen just loaded on the two view ports (the title first after the start-up,
	// a cross-dissolve between screens).
	void displayBoothCDi();
	// Runs the screen until a click leaves it or the host asks to quit.
	void boothEventLoopCDi();
	// Handles a click on _pressedHotSpot; true: leave the screen.
	bool handleButtonPressCDi();
	// The booth's character animation.
	void doCharacterRla();
	// The disc animation file and first record of a booth (3 to 8), or null.
	struct BoothFile {
		const char *name;
		uint16 first;
	};
	static const BoothFile kBoothFiles[6];
	byte _cycleSetCopy[24] = {};
	byte _cycleSpecCopy[4][kCycleSpecBytes] = {};
	// --- End of CD-i booths ---

	// --- Booth and entrance state ---
	int16 _lettersWon = 0;
	byte _letterToggle = 0;
	int32 _displayMode = 0;
	int32 _screenX = 0, _screenY = 0, _screenWidth = 0, _screenHeight = 0;
	int16 _loadedGroups = 0;
	int16 _memberBase = 0;
	int16 _currentBooth = 0;
	int16 _hotSpotCount = 0;
	int16 _colorSetCount = 0;
	byte *_boothCycleSet = nullptr;
	byte *_doorColorSets[kDoorRanges] = {};
	Common::Rect _hotSpotRects[kHotSpots];
	byte *_hotSpotColorSets[kHotSpotColorSets] = {};
	byte _savedColors[kColorRanges][kRangeColors * 3] = {};
	byte _savedDoorColors[kDoorRanges][kDoorColors * 3] = {};
	byte *_boothColors = nullptr;
	Quon::XPPicDesc _boothPicture;
	byte _firstOpen = 1;
	byte *_helpOnPicture = nullptr;
	byte *_helpOffPicture = nullptr;
	byte _leftShowAnims[3] = { 3, 2, 4 };
	byte _rightShowAnims[3] = { 1, 0, 5 };
	int16 _cursorX = 0, _cursorY = 0;
	int16 _hotSpot = -1;
	uint32 _blinkTimer = 0;
	int16 _blinkPhase = 0;
	int16 _blinkArrows = 0, _blinkTour = 0, _blinkReset = 0, _blinkExit = 0, _attractBlink = 0, _blinkDoor = 0;
	int16 _helpStep = 0;
	int16 _helpPlaying = 0;
	int16 _idleAnimPlaying = 0;
	int16 _idleAnimAllowed = 1;
	int16 _demoWins[6] = {};

	// --- CD-i booth state ---
	int16 _awardRunning = 0;
	int32 _screenSaverLimit = 0;
	Quon::IntNode _screenSaverNode;
	int16 _previousShow = 0;
	int16 _pressedHotSpot = 0;
	byte *_boothFade = nullptr;
	byte *_boothOverlay = nullptr;
	byte *_boothPictCDi = nullptr;
	uint32 _savedPackedColors[kColorRanges][kRangeColors] = {};
	uint32 _savedDoorPackedColors[kDoorRanges][kDoorColors] = {};
	int16 _blinkFields = 0;
	int16 _idleFields = 0;
	int16 _attractFields = 0;
	int16 _buttonDown = 0;
	int16 _cursorMoves = 1;
	int16 _onHotSpot = 0;
	int16 _idleRlaCount = 0;
	int16 _attractPhase = 0;
	int16 _idleRlaPlaying = 0;
	int16 _entranceUsed = 0;
	int16 _tourPlaying = 0;
	int16 _showTitle = 0;
	int16 _fmvAvailable = 0;
	int16 _screenSaverOn = 0;
	int32 _cursorColor = 0;
	uint32 _idleFieldCount = 0;
	uint32 _rlaRecords[3] = {};
	uint16 _rlaCounts[3] = {};
	Quon::ControllerRecord _controller;
	Quon::IntNode _boothNode;

	// --- Per-game areas: Prax, Tolver, Zimm, Quibly, Rimbex, Nuzz ---
	enum { kPrax, kTolver, kZimm, kQuibly, kRimbex, kNuzz, kGames };
	struct GameArea {
		Quon::QUONLib *lib = nullptr;
		Quon::QUONCallbacks callbacks;
	};
	GameArea _games[kGames];
	Quon::IntNode _zimmNode;
	Quon::IntNode _nuzzNode;
	// The labels of the quiz show's answer animations: right and wrong answers.
	uint32 _rimbexRightAnims[3] = { 0, 1, 2 };
	uint32 _rimbexWrongAnims[3] = { 0, 1, 2 };

	// The engine's error code (barker, record store, archive).
	int32 _errorCode = 0;
	// The booths library, and on the CD-i the mini-game library.
	Quon::QUONLib *_boothsLib = nullptr;
	Quon::QUONLib *_gamesLib = nullptr;

	// The per-game type tables (load, free) and their sizes.
	static Quon::QUONCallback _praxTypeLoadCallbacks[28], _praxTypeFreeCallbacks[28];
	static Quon::QUONCallback _tolverTypeLoadCallbacks[28], _tolverTypeFreeCallbacks[28];
	static Quon::QUONCallback _zimmTypeLoadCallbacks[27], _zimmTypeFreeCallbacks[27];
	static Quon::QUONCallback _quiblyTypeLoadCallbacks[28], _quiblyTypeFreeCallbacks[28];
	static Quon::QUONCallback _rimbexTypeLoadCallbacks[26], _rimbexTypeFreeCallbacks[26];
	static Quon::QUONCallback _nuzzTypeLoadCallbacks[27], _nuzzTypeFreeCallbacks[27];

private:
	// One side show of the entrance or a booth: the screen, then the next id.
	int16 boothShow(int16 id, int16 previousId);
	// The letters group of the entrance now.
	int16 lettersGroup() const;
	// One step of the blinking on the blink timer.
	void blinkTimerStep();
	// The exit animation, or the goodbye picture when a click broke it off; true (leave).
	bool leaveByExit();
	// Deletes the games' progress, plays the reset animation and takes the entrance back to
	// no letters; _hotSpot -1 when the entrance cannot be reloaded.
	void resetGame();
	// A loaded picture member whose header and pixels are all there, else null.
	byte *heldPicture(byte *member) const;
	// A held picture of plain rows, which hit tests and work pictures read pixel by pixel.
	byte *heldPlainPicture(byte *member) const;
	// Whether a point list (a count, then an x and a y word a point) holds its count; a count past
	// its member's end is cut to the points the member holds, told as routine's.
	bool holdPathPoints(byte *points, const char *routine) const;
	// The most paths a lane can have (their numbers and a lane's cursor are bytes) and the most
	// lanes a level can have (lane numbers are signed words), in the balloon and asteroid games.
	static constexpr uint kMostPathsPerLane = 256;
	static constexpr uint kMostLanes = 0x7FFF;
	// Whether every lane table holds paths references, each to a point list held as
	// holdPathPoints holds it (with pointsNeeded, a reference naming none is a table not held).
	// Lanes may share a table: each table is walked once, so that the work is that of the tables,
	// not of lanes times paths. distinct, when given, receives the tables once each, in the order
	// of laneTableOrder.
	bool holdLaneTables(const Common::Array<const byte *> &laneTables, uint paths, bool pointsNeeded, const char *routine,
	                    Common::Array<const byte *> *distinct = nullptr) const;
	static bool laneTableOrder(const byte *a, const byte *b) { return (uintptr_t)a < (uintptr_t)b; }
	// A loaded colour map that holds the entries up to its last one, else null.
	byte *heldColorMap(byte *member) const;
	// The PC cursor group's member 0 is a picture with 16 x 16 pixels.
	bool cursorPictureHeld() const;
	bool startUpCDi();
	bool startUpPC();
	void tearDown(BarkerTable *table);
	// The next show after a mini-game: its booth.
	static int16 boothOf(int16 gameId) { return gameId - kGameOffset; }
	// A booth's game that could not start leaves the player at its booth: the player is told,
	// once for each file, which file keeps it from starting (nothing when the host asked to quit).
	void tellGameNotStarted(const Common::String &file);
	// A booth its library cannot show leaves the player at the entrance, told the same way.
	void tellBoothNotShown(const Common::String &file);
	// Shows "<what>: the file <file> is damaged or incomplete." unless told lists the file.
	void tellDamagedFile(Common::Array<Common::String> &told, const Common::String &file, const char *what);
	// The file a booth's game plays from: its own library on the PC, else the disc library it
	// shares.
	Common::String gameFileName(const Quon::QUONLib *lib, const char *pcFile) const;
	Common::Array<Common::String> _gamesNotStarted;
	Common::Array<Common::String> _boothsNotShown;
	// Waits for an event of a type (false when the host asked to quit first).
	bool waitEvent(int16 type);
	// The hot-spot and door colour ranges and the save area that a colour group uses.
	struct ColorGroup;
	int pickColorGroup(int16 group, ColorGroup *out) const;
	// The colours a loaded colour range holds (its count, cut to its member's bytes), or -1
	// when there is no range.
	int16 colorsHeld(const byte *range) const;
	// Whether the n colours from entry first are all in the disc's palette of 256; a range of
	// the booths' library that is not is told, naming it, and changes no colour.
	bool inPalette(int16 first, int16 n) const;
	int16 savedCount(const byte *range, int limit, const char *routine) const;
	void restoreRange(byte *range, int limit, const byte *savedRgb, const uint32 *savedPacked, int16 offset);
	void saveRange(byte *range, int limit, byte *savedRgb, uint32 *savedPacked, int16 offset);
	// One stage of a help blink: the flag and the colour groups it blinks.
	struct BlinkStage {
		int16 *flag;
		const int16 *groups;
		int count;
	};
	// Odd steps switch stage (step - 1) / 2 on, even ones off; the last one ends the timer.
	void helpBlinkStep(const BlinkStage *stages, int count);
	void blinkOn(int16 *flag, const int16 *groups, int count);
	void blinkOff(int16 *flag, const int16 *groups, int count);

	// CD-i booths: a blinking group in the order the booth interrupt blinks them.
	struct BoothBlinkGroup {
		int16 FestrelEngine::*flag;
		int16 groups[2];
		int count;
	};
	static const BoothBlinkGroup kBoothBlinkOrder[5];
	// The hover scan passes a hot spot over while it blinks or its help plays.
	bool hoverPassedOver(int16 hotSpot) const;
	// Sets (on) or restores the colour groups.
	void showGroups(bool on, const int16 *groups, int count);
	// Restores the hovered hot spot unless it is the help while it plays or blinks.
	void restoreHovered();
	// The CD-i start-up's view ports (both pages of each filled with 0, then set up).
	void setUpViewPortsCDi();
	// Opens a disc animation with the held-picture streams given (labels, picture numbers).
	void prepareRla(const char *name, uint16 first, uint32 mapLabel, int16 mode, int16 streams = 0,
	                const uint32 *labels = nullptr, const uint16 *numbers = nullptr);
	// Plays the prepared animation from the label with the trigger callback installed, then
	// closes it; whether a press broke it off.
	int16 playRla(uint32 start, Quon::ControllerRecord *record, DsCallback trigger = nullptr);
	// The flip of view port 0 (and view port 1 with both).
	void flipViewPortsCDi(bool both);
	// The last prepareRla opened its animation.
	bool _rlaPrepared = false;
	// The booth interrupt paused (the view ports are drawn by the caller) or running.
	void pauseBoothInt(bool paused);
	// Restores the colour groups unless the pressed hot spot is that group.
	void restoreUnlessPressed(const int16 *groups, int count);
	bool handleEntrancePressCDi();
	bool handleBoothPressCDi();
	// The entrance's overlay back into view port 0 after a full-screen animation.
	void redrawOverlayCDi();
	// The plane fade from the overlay to the picture behind it, in steps fields.
	void dissolveToPictureCDi(int16 steps);

	Common::Array<Common::ScopedPtr<BarkerTable>> _barkerTables;
	bool _mainRan;

public:
	// --- Prax ---
	enum {
		kPraxActive = 1,
		kPraxWrapped = 4
	};
	bool initPrax();
	void cleanUpPrax();
	bool initPraxLevel(int16 level, int16 scene);
	void termPraxLevel(int16 level, int16 scene);
	int16 playPrax();
	bool spawnBalloon();
	int16 calcBalloonSpawnDelay();
	int16 selectBalloonRow();
	void setPraxAnimMode(PraxEntityState *entity, int16 mode);
	void renderPraxScene();
	void getPraxSoundInfo(Quon::QUONLib *lib, int16 member, SoundInfo *info);
	void playPraxSound(SoundInfo *first, SoundInfo *loop);
	void maintainPraxSound();
	void updatePraxSound();
	void swapPraxAnimEntry();
	void swapPraxAnimDesc();
	void swapPraxLevelDesc();
	// Puts the three load callbacks into the game's PC type table and the CD-i game archive's.
	void fillPraxCallbacks();
	// The next pose of an entity by the pose rules (complete: after the win).
	static int16 praxPoseRule(int16 mode, int16 input, bool wrapped, int32 x, bool complete);
	// The box of a hit rectangle member placed at the entity.
	static Common::Rect praxBox(const PraxEntityState &entity, const byte *rect);
	// The member number in this edition's archive of a group-0 member of the PC archive.
	int16 praxMember(int16 pcMember) const;
	byte *praxRef(const byte *base, int offset) const;
	int16 praxKinds() const;
	int16 praxTotal() const;
	int16 praxLaneOf(int16 x) const;
	byte *praxFramePicture(const PraxEntityState &entity) const;
	// Whether the entity's animation holds its current entry whole.
	bool praxAnimEntryHeld(const PraxEntityState &e) const;
	int16 praxFrameDuration(const PraxEntityState &entity) const;
	void praxToHelpPose();
	// The member a load callback works on (CD-i: unpacked first), or null with a warning.
	Quon::QUONMemberEntry *praxLoadedMember(const char *routine);
	// Launches a balloon and sets the countdown to the next launch.
	void praxLaunch();

	byte *_praxRects[4] = {};
	byte *_praxBackdrop = nullptr;
	byte *_praxOverlay = nullptr;
	byte *_praxAnims[10] = {};
	byte *_praxHelpObjects = nullptr;
	byte *_praxHelpSequence = nullptr;
	bool _praxGroupLoaded = false;
	byte *_praxLevelDesc = nullptr;
	byte *_praxThresholds = nullptr;
	byte *_praxPaths = nullptr;
	byte *_praxColors = nullptr;
	uint32 _praxColorsSize = 0;
	byte *_praxCycle = nullptr;
	byte *_praxBalloonAnims = nullptr;
	// Entry 0 is Prax, then the balloons, then null.
	Common::Array<PraxEntityState *> _praxEntities;
	Common::Array<PraxEntityState> _praxBalloons;
	// Per lane a cursor byte and a permutation of the path numbers.
	Common::Array<byte> _praxRows;
	SoundInfo _praxWalkRight, _praxWalkLeft, _praxTurn, _praxPop;
	SoundInfo *_praxCurrent = nullptr, *_praxLoop = nullptr, *_praxPending = nullptr, *_praxPendingLoop = nullptr;
	PraxEntityState _prax;
	// Pops of the unfinished level, level and scene as stored in "PraxBC".
	int16 _praxSaved[3] = {};
	int16 _praxPopped = 0;
	int16 _praxSpawnCountdown = 0;
	int16 _praxSearchStart = 0;
	// Help screen state.
	byte *_praxFlashObject = nullptr;
	byte *_praxHoverObject = nullptr;
	uint32 _praxFlashTimer = 0;
	int16 _praxHelpStep = -1;
	int16 _praxShowHelp = 1;
	int16 _praxHelpOpen = 0;
	Quon::DsFile _praxHelpFile;
	Quon::DsBufferSet _praxHelpSet;
	byte *_praxHelpBuffers[2] = {};
	int16 _praxFlashPeriod = 0;
	int16 _praxFlashCounter = 0;
	int32 _praxIdleLimit = 0;
	int32 _praxIdleCount = 0;
	Quon::ControllerRecord _praxController;
	Quon::XPCycleState _praxCycles[4];
	// The help screen (0: leave the game, 1: play, -1: the host asked to quit on the PC).
	int16 helpPrax();

	// --- Tolver ---
	// The car, one satellite or one asteroid. Positions, speeds and accelerations carry 8
	// fraction bits.
	struct TolverEntityState {
		enum { kActive = 1, kWrapped = 4 };
		enum { kCarFlying = 0, kCarCatching = 1, kCarHit = 2, kSatellite = 3, kCaught = 4, kAsteroid = 5 };
		uint16 flags = 0;
		int16 frameCountdown = 0;
		int16 mode = 0;
		int16 kind = 0;
		int16 frameIndex = 0;
		const byte *animation = nullptr; // 6-byte entries: picture reference, duration
		int32 input = 0;
		int32 x = 0, y = 0;
		int32 previousX = 0, previousY = 0;
		int32 xSpeed = 0, ySpeed = 0;
		int32 xAccel = 0, yAccel = 0;
		const byte *path = nullptr; // count, then x and y per point (host-order words)
		int16 pathStep = 0;
		bool active() const { return flags & kActive; }
	};
	// The level descriptor's words, by index.
	enum {
		kTolverSatellites, kTolverSatDelay, kTolverSatRange, kTolverSatLanes, kTolverSatPaths,
		kTolverSatExclusion, kTolverSatKinds, kTolverAstDelay, kTolverAstRange, kTolverAstLanes,
		kTolverAstPaths, kTolverAsteroids, kTolverLevelWords
	};
	static constexpr int kTolverMaxSatellites = 6;
	int16 tolverLevelWord(int index) const;
	// Builds the entity list, lane sequences and kinds for the loaded level tables.
	bool setUpTolverEntities();
	void freeTolverEntities();
	bool spawnSatellite();
	bool spawnAsteroid();
	// Launches the next idle entity of a mode from the search start along its lane's next path.
	// The point lists of the satellites' or the asteroids' lanes: those of each lane table, once
	// for each table, and the table of each lane (lanes may share one).
	struct LanePaths {
		Common::Array<Common::Array<const byte *>> tables;
		Common::Array<uint16> laneTable;
		// The point list of a lane's path, null when the level has no such lane or path.
		const byte *path(int16 lane, int16 path) const {
			if (lane < 0 || (uint)lane >= laneTable.size() || laneTable[lane] >= tables.size())
				return nullptr;
			const Common::Array<const byte *> &paths = tables[laneTable[lane]];
			return path >= 0 && (uint)path < paths.size() ? paths[path] : nullptr;
		}
		void clear() {
			tables.clear();
			laneTable.clear();
		}
	};
	bool launchTolverEntity(int16 mode, int16 &search, int16 lane, Common::Array<byte> &sequences, int16 paths,
	                        const LanePaths &table);
	int16 getRandomSatelliteWait();
	int16 getRandomAsteroidWait();
	int16 getRandomAsteroidRow();
	int16 getAsteroidRow();
	bool confirmAsteroidHitTest();
	void setTolverAnimMode(TolverEntityState *entity, int16 mode);
	void setSatelliteAnimMode(TolverEntityState *entity, int16 mode, int16 kind);
	void setAsteroidAnimMode(TolverEntityState *entity, int16 mode, int16 kind);
	// The car's climbing speed during the intro by its height; false once the intro is over.
	bool tolverIntroStep();
	void animateTolverEntities();
	// Moves every active entity; true when the car has flown off after the win.
	bool moveTolverEntities(bool intro, bool complete);
	// The frame's hit tests of the car against satellites and asteroids.
	void tolverHitTests();
	// True when the level is won and the fly-off starts.
	bool tolverWinTest();
	// One frame of play after the input was read (input: the vertical controller value);
	// true once the car has flown off.
	bool tolverPlayStep(int32 input, bool &intro, bool &complete);
	void playTolverSound(SoundInfo *first, SoundInfo *loop);
	void updateTolverSound();
	// The "TolverBE" record at clean-up: catches, level and scene of the next visit.
	void saveTolverRecord();
	void loadTolverRecord();
	TolverEntityState *tolverCar() const { return _tolverEntities.empty() ? nullptr : _tolverEntities[_tolverCarIndex].get(); }
	int16 _tolverLevelWords[kTolverLevelWords] = {};
	bool _tolverLevelLoaded = false;
	Common::Array<uint16> _tolverSatThresholds, _tolverAstThresholds;
	LanePaths _tolverSatPaths, _tolverAstPaths;
	Common::Array<const byte *> _tolverSatAnims, _tolverAstAnims;
	const byte *_tolverCarAnims[3] = {};
	Common::Array<Common::ScopedPtr<TolverEntityState>> _tolverEntities;
	int16 _tolverFirstAsteroid = 0, _tolverCarIndex = 0, _tolverEntityCount = 0;
	Common::Array<byte> _tolverSatSequences, _tolverAstSequences;
	int16 _tolverSatCountdown = 0, _tolverAstCountdown = 0;
	int16 _tolverSatSearch = 0, _tolverAstSearch = 0, _tolverReturnSearch = 0;
	int16 _tolverCaught = 0;
	int16 _tolverSaved[3] = {}; // caught, level, scene
	SoundInfo _tolverHitSound, _tolverClimbSound, _tolverFallSound, _tolverStartSound, _tolverWinSound;
	Common::Array<SoundInfo> _tolverCatchSounds;
	SoundInfo *_tolverCurrent = nullptr, *_tolverLoop = nullptr, *_tolverPending = nullptr, *_tolverPendingLoop = nullptr;
	// Hit boxes (x, y, width, height) of the car and by kind.
	Common::Rect _tolverCarBox;
	Common::Array<Common::Rect> _tolverSatBoxes, _tolverAstBoxes;
	// The side show and its set-up and clean-up; the level and scene groups of a level.
	bool initTolver();
	void cleanUpTolver();
	bool initTolverLevel(int16 level, int16 scene);
	void termTolverLevel(int16 level, int16 scene);
	int16 playTolver();
	void drawFlyingObjects();
	void getTolverSoundInfo(Quon::QUONLib *lib, int16 member, SoundInfo *info, byte priority);
	void maintainTolverSound();
	// A game-group member by its PC number (the CD-i archive numbers those from 16 on one lower).
	int16 tolverMember(int16 pcMember) const;
	// The current picture of an entity's animation, or null.
	byte *tolverPicture(const TolverEntityState &e) const;
	// Reads the loaded level and scene members into the tables above; false when they do not
	// hold what the descriptor counts.
	bool readTolverTables(int16 levelGroup, int16 sceneGroup);
	// Load callbacks of the animation frame lists, help objects and level descriptor.
	void swapTolverFrameArray();
	void swapTolverHelpEntry();
	void swapTolverThresholds();
	void fillTolverCallbacks();
	// The scene a mini-game starts on (used by the balloon game too): PC both planes, the
	// colours, cycles and frame rate; CD-i the view ports, the fade and the first flip.
	struct GameScene {
		byte *backdrop, *colors;
		uint32 colorsSize;
		byte *cycle;
		Quon::XPCycleState *cycles;
		int16 frameRate;
	};
	// Draws the moving objects over the backdrop; gives the CD-i inactivity limit (0 on the PC).
	int32 showGameScene(const GameScene &scene, void (FestrelEngine::*draw)());
	// The load of an animation frame list of the balloon and asteroid games: durations to host
	// order, references resolved, an end entry where the list has none.
	void swapFrameList(const char *routine);
	// The CD-i sound slots of the balloon and asteroid games, once per game frame.
	void maintainSoundSlots(SoundInfo *&current, SoundInfo *&loop, SoundInfo *&pending, SoundInfo *&pendingLoop);
	bool _tolverGroupLoaded = false;
	byte *_tolverBackdrop = nullptr;
	byte *_tolverHelpObjects = nullptr, *_tolverHelpSequence = nullptr;
	byte *_tolverLevelDesc = nullptr;
	byte *_tolverColors = nullptr, *_tolverCycle = nullptr;
	uint32 _tolverColorsSize = 0;
	byte _tolverSoundSequence = 0;
	int16 _tolverShowHelp = 1;
	int16 _tolverHelpOpen = 0;
	Quon::DsFile _tolverHelpFile;
	Quon::DsBufferSet _tolverHelpSet;
	byte *_tolverHelpBuffers[2] = {};
	int16 _tolverFlashPeriod = 0, _tolverFlashCounter = 0;
	int32 _tolverIdleLimit = 0, _tolverIdleCount = 0;
	Quon::ControllerRecord _tolverController;
	Quon::XPCycleState _tolverCycles[4];

	// --- Help screens ---
	// The Tolver game's help screen (0: leave the game, 1: play, -1: the host asked to quit).
	int16 helpTolver();
	// The CD-i help screens: 0 (leave, no help objects, or a quit) or 1 (play).
	int16 helpPraxCDi();
	int16 helpTolverCDi();
	// Shows a help object (null: nothing) in its highlight or its normal colours.
	void hilitePraxHelpObject(byte *object, int16 on);
	void hiliteTolverHelpObject(byte *object, int16 on);
	// One step of the flash sequence that goes with the spoken help.
	void helpAnimStep(bool trigger);
	void advanceHelpAnimation(bool trigger);
	void closeTolverHelpRtf();
	// What the help screens of the two games differ in, and where each keeps its help state.
	struct HelpGame {
		bool prax;
		const char *pcName, *cdiName;
		byte *table, *sequence;
		byte *&hovered, *&flashing;
		uint32 &flashTimer;
		int16 &step, &showHelp, &streamOpen, &flashPeriod, &flashCounter;
		Quon::DsFile *file;
		Quon::DsBufferSet *set;
	};
	HelpGame praxHelpGame();
	HelpGame tolverHelpGame();
	int16 runHelpScreenPC(HelpGame &g);
	int16 runHelpScreenCDi(HelpGame &g);
	void hiliteHelpObject(const HelpGame &g, byte *object, bool on);
	void stepHelpFlash(HelpGame &g, bool trigger);
	// Entry i of a help table (ends at the first null reference), or null.
	// Entry i of a table of references to help objects of entryBytes bytes; null past its end.
	byte *helpTableEntry(const byte *table, int i, uint32 entryBytes) const;
	// The first object of the table whose picture holds the point (open: edges excluded).
	byte *helpObjectAt(const HelpGame &g, int16 x, int16 y, bool open) const;
	// The colour count of an object, cut to the 7 colours its save areas hold.
	int16 helpColorCount(const HelpGame &g, const byte *object, bool warn) const;
	void drawHelpScene(const HelpGame &g);
	byte *helpStart(const HelpGame &g, int16 &x, int16 &y);
	// The Tolver help state the asteroid game does not keep itself.
	byte *_tolverHoverObject = nullptr;
	byte *_tolverFlashObject = nullptr;
	uint32 _tolverFlashTimer = 0;
	int16 _tolverHelpStep = -1;

	// --- Zimm ---
	// The gift-shuffle game's progress: the live board and, on the CD-i, the copy a prepared
	// shuffle is drawn from.
	struct ZimmState {
		static constexpr int kSlots = 24;
		static constexpr int kLevels = 10;
		static constexpr uint32 kRecordSize = 0x86;
		int16 level = 0;
		int16 variantCounters[kLevels] = {};
		int16 newLevel = 0;
		int16 giftPictures[kSlots] = {};
		int16 removed[kSlots] = {};
		int16 remaining = 0;
		int16 firstPickActive = 0;
		int16 secondPickActive = 0;
		int16 firstPick = 0;
		int16 secondPick = 0;
		int16 firstPickPicture = 0;
		int16 secondPickPicture = 0;
		// The "Zimm" record: every field as a big-endian word, in order.
		void write(byte *record) const;
		void read(const byte *record);
	};
	bool initZimm();
	// Reads the records and starts or resumes the level.
	bool startZimmBoard();
	void cleanUpZimm();
	bool loadZimmResources();
	void unloadZimmResources();
	bool initZimmLevel();
	bool resumeZimmLevel();
	bool initZimmDisplay();
	void playZimm();
	void handleEvent(int16 type, uint32 value);
	void drawZimmGifts();
	void drawGift(int16 slot);
	int16 findGift(int16 x, int16 y);
	bool handleGiftSelect(int16 x, int16 y);
	void resolveZimmSelection();
	void checkZimmLevelComplete();
	void giftSwap();
	void startZimmShuffleTimer();
	void zimmHandleActionButton(int16 x, int16 y);
	void zimmUpdateHotSpots(int16 x, int16 y);
	void zimmToggleBlinking(int16 *state, int16 spot);
	void setZimmColors(int16 spot);
	void restoreZimmColors(int16 spot);
	void playSoundMapZimm(int16 sound);
	void waitSoundMapZimm();
	void swapZimmWordArray();
	void swapZimmWords();
	// Puts the two load callbacks into the game's type table.
	static void setUpZimmCallbacks();
	// The level record's word at a PC byte offset.
	int16 zimmWord(int offset) const;
	// A gift, highlight or background picture of the level with its plain pixels (on the disc,
	// with its whole header), else null.
	byte *zimmPicture(int16 member) const;
	// Whether a point lies in hot spot 0 or 1 (edges included).
	bool inZimmHotSpot(int16 spot, int16 x, int16 y) const;
	// The lit or the normal colours of hot spot 0 or 1.
	void putZimmColors(int16 spot, bool lit);
	// Kills a running timer and clears its id; whether one ran.
	bool killZimmTimer(uint32 *id);
	// Starts the level's colour cycle.
	void startZimmCycle();
	// Takes the records' values into range: a state that no game could have left deals afresh.
	bool zimmStateSound() const;

	int16 _zimmVariantOrder[ZimmState::kLevels][3] = {};
	ZimmState _zimmState;
	ZimmState _zimmShown;
	byte *_zimmLevelRecord = nullptr;
	byte *_zimmVariantRecord = nullptr;
	byte *_zimmBackground = nullptr;
	int16 _zimmLevelGroup = 0;
	int16 _zimmVariantGroup = 0;
	int16 _zimmShuffleIndex = 0;
	int16 _zimmRanges[4][2] = {};
	byte _zimmSavedColors[4][15] = {};
	int16 _zimmNextShow = 0;
	int16 _zimmLeave = 0;
	int16 _zimmPointerX = 0, _zimmPointerY = 0;
	int16 _zimmPendingSounds = 0;
	int16 _zimmHelpPlaying = 0;
	int16 _zimmHelpTriggers = 0;
	uint32 _zimmBlinkTimers[2] = {};
	uint32 _zimmShuffleTimer = 0;
	int16 _zimmBlinkStates[2] = {};
	Quon::XPPicDesc _zimmWork;

	// CD-i flavour of the gift-shuffle game.
	static constexpr int kZimmQueue = 10;
	static constexpr int kZimmHelpBlock = 2048;
	void initZimmRtf();
	void initZimmDisplayCDi();
	void giftSwapCDi();
	void playZimmCDi();
	void zimmInt();
	void updateZimmCursor();
	void zimmHandleTimers();
	void zimmHandleTrigger();
	void zimmUpdateHotSpotsCDi();
	void zimmHandleActionButtonCDi();
	void handleGiftSelectCDi();
	void resolveZimmSelectionCDi();
	void checkZimmLevelCompleteCDi();
	void drawZimmHighlight(byte *page, int16 slot);
	void redrawZimmGift(int16 slot);
	Common::Rect zimmHotSpot(int offset) const;
	// The level record's byte offset in this edition for a PC offset.
	int zimmOffset(int pcOffset) const;
	// Two movable slots of different gifts to swap; false when none can move.
	bool chooseZimmSwap(int16 *slotA, int16 *slotB);
	// Drops a prepared shuffle (and restarts the display copy from the live board).
	void cancelZimmSwap();
	// Ends the help stream that plays, if any, and takes back the trigger callback.
	void abortZimmHelp();
	// The member of the game's archive (on the CD-i the booths archive), or null.
	byte *zimmMember(int16 member) const;
	int16 _zimmThirdSecond = 0, _zimmIdleFields = 0;
	int16 _zimmRedrawStep = 0;
	int16 _zimmSwapStep = 0, _zimmSwapping = 0, _zimmSwapA = 0, _zimmSwapB = 0;
	int16 _zimmBlinking[2] = {};
	int16 _zimmBlinkPhase = 0;
	int16 _zimmMatchPending = 0;
	uint32 _zimmSavedPacked[4][5] = {};
	int16 _zimmClickX = 0, _zimmClickY = 0;
	struct ZimmPress {
		int16 x, y;
	};
	ZimmPress _zimmQueue[kZimmQueue] = {};
	int16 _zimmQueueRead = 0, _zimmQueueWrite = 0, _zimmQueueCount = 0;
	int16 _zimmReady = 1;
	int16 _zimmHelpOpen = 0;
	Quon::DsFile _zimmHelpFile;
	Quon::DsBufferSet _zimmHelpSet;
	byte _zimmHelpBuffers[2][kZimmHelpBlock] = {};

	// --- Nuzz ---
	// The basket game's progress, saved as the "Nuzz" record (78 big-endian words).
	struct NuzzState {
		int16 level = 0;
		int16 voiceSetCounter = 0;
		int16 nextVoice[10] = {};
		int16 voiceSetOrder[10] = {};
		int16 newLevel = 0;
		int16 basketVoices[24] = {};
		int16 removed[24] = {};
		int16 remaining = 0;
		int16 firstPickActive = 0;
		int16 secondPickActive = 0;
		int16 firstPick = 0;
		int16 secondPick = 0;
		int16 firstPickVoice = 0;
		int16 secondPickVoice = 0;
	};
	static constexpr int kNuzzStateBytes = 156;
	static constexpr int kNuzzGlobalBytes = 320;
	static constexpr int kNuzzSlots = 24;
	static constexpr int kNuzzSavedColors = 5;
	static void writeNuzzState(const NuzzState &state, byte *out);
	static void readNuzzState(const byte *in, NuzzState &state);
	bool initNuzz();
	void cleanUpNuzz();
	bool loadNuzzBgPic();
	void unloadNuzzBgPic();
	bool loadNuzzLevel();
	void unloadNuzzResources();
	bool initNuzzLevel();
	bool resumeNuzzLevel();
	void drawNuzzLevel();
	void playNuzz();
	void handleNuzzEvent(int16 type, uint32 value);
	void drawBasket(int16 slot, const byte *picture);
	void drawAllBaskets();
	int16 findBasket(int16 x, int16 y);
	bool handleBasketSelect(int16 x, int16 y);
	void resolveNuzzSelection();
	void handleNuzzMatch();
	void nuzzHandleActionButton(int16 x, int16 y);
	void nuzzUpdateHotSpots(int16 x, int16 y);
	void nuzzToggleBlinking(int16 spot, int16 *state);
	void setNuzzColors(int16 spot);
	void restoreNuzzColors(int16 spot);
	void playSoundMapNuzz(int16 sound);
	void waitSoundMapNuzz();
	void stopSoundNuzz();
	void swapNuzzFirstWord();
	void swapNuzzAllWords();
	// A word of the loaded level record (0 without one).
	int16 nuzzWord(int offset) const;
	int16 nuzzBasketCount() const;
	// The picture a slot shows now: open while picked, else closed.
	const byte *nuzzSlotPicture(int16 slot) const;
	bool insideNuzzSpot(int16 spot, int16 x, int16 y) const;
	// Palette ranges: normal 0, lit 0, normal 1, lit 1 (first, last).
	int16 nuzzRangeFirst(int range) const { return _nuzzRanges[range][0]; }
	int16 nuzzRangeCount(int range) const;
	void setNuzzRange(int16 spot, int lit);
	// The four colour ranges of the level and their colours now.
	void saveNuzzRanges();
	int16 _nuzzVoiceOrders[10][16] = {};
	NuzzState _nuzz;
	int16 _nuzzVoiceSet = 0;
	byte *_nuzzLevel = nullptr;
	byte *_nuzzBackground = nullptr;
	byte *_nuzzClosedPic = nullptr;
	byte *_nuzzOpenPic = nullptr;
	byte *_nuzzWaitPic = nullptr;
	int16 _nuzzLevelGroup = 0;
	int16 _nuzzBgGroup = 0;
	int16 _nuzzBasketWidth = 0, _nuzzBasketHeight = 0;
	int16 _nuzzRanges[4][2] = {};
	byte _nuzzSavedColors[4][kNuzzSavedColors * 3] = {};
	int16 _nuzzNextShow = 0;
	int16 _nuzzLeave = 0;
	int16 _nuzzPointerX = 0, _nuzzPointerY = 0;
	int16 _nuzzPendingSounds = 0;
	int16 _nuzzVoicePlaying = 0;
	int16 _nuzzHelpPlaying = 0;
	int16 _nuzzHelpTriggers = 0;
	uint32 _nuzzBlinkTimers[2] = {};
	int16 _nuzzBlinkStates[2] = {};
	byte *_nuzzWorkBuffer = nullptr;
	Quon::XPPicDesc _nuzzWorkPic;
	// The disc edition: voices and help from "nuzz.rtf", the pointer and presses from the
	// per-field interrupt.
	static constexpr int kNuzzClicks = 10;
	static constexpr int kNuzzVoiceLabels = 160;
	// The label of voice k (voice set x 16 + voice) in "nuzz.rtf", or 0 outside the table.
	static uint32 nuzzVoiceLabel(int k);
	void playNuzzRtf(uint32 label);
	void stopNuzzRtf();
	void nuzzInt();
	void updateNuzzCursor();
	void nuzzHandleTimers();
	void nuzzTrigger();
	void nuzzHandleActionButtonCDi();
	void handleBasketSelectCDi(int16 x, int16 y);
	int16 getNuzzSoundFrames(Quon::QUONLib *archive, int16 member);
	void initNuzzCDi();
	void loadNuzzLevelTimesCDi();
	void drawNuzzLevelCDi();
	void setNuzzRangeCDi(int16 spot, int lit, const char *caller);
	// The colours of a range that are saved and written (five at most, with a warning).
	int nuzzRangeCountCDi(int range, const char *caller) const;
	void playNuzzCDi();
	void resolveNuzzSelectionCDi();
	void handleNuzzMatchCDi(bool last);
	void flipNuzzViewPorts();
	// Copies the hidden page's closed baskets back over an area of the shown page.
	void restoreNuzzArea(int16 x, int16 y, int16 width, int16 height);
	// Draws a picture onto the shown page at a slot's position moved by the level's offset.
	void drawOnNuzzSlot(const byte *picture, int16 slot, int xOffset, int yOffset);
	void restoreNuzzSlot(const byte *picture, int16 slot, int xOffset, int yOffset);
	// Plays a sound map of the booths archive and waits for its length and five fields more.
	void playNuzzSoundCDi(int sound);
	void playNuzzVoiceCDi(int16 voice);
	void stopNuzzBlinkingCDi(int16 spot);
	void endNuzzHelpCDi();
	bool nuzzStreamPlays() const { return !_nuzzStreamFailed && _dsPlaying; }
	int16 _nuzzFieldsPer30s = 1800;
	byte *_nuzzLidPic = nullptr;
	int16 _nuzzSoundFrames[4] = {};
	byte _nuzzClipRect[8] = {};
	uint32 _nuzzPackedColors[4][kNuzzSavedColors] = {};
	int16 _nuzzStreamFailed = 0;
	Quon::DsFile _nuzzRtf;
	Quon::DsBufferSet _nuzzBufferSet;
	byte _nuzzRtfBuffers[3][2048] = {};
	struct NuzzClick {
		int16 x = 0, y = 0, button = 0;
	};
	NuzzClick _nuzzClicks[kNuzzClicks];
	int16 _nuzzClickRead = 0, _nuzzClickWrite = 0, _nuzzClickCount = 0;
	int16 _nuzzReady = 0;
	Quon::ControllerRecord _nuzzController;

	// --- Quibly ---
	struct QuiblyRect {
		int16 left = 0, right = 0, top = 0, bottom = 0;
	};
	struct QuiblyState {
		int16 level = 0;
		int16 layoutCounters[10] = {};
		int16 won = 0;
		int16 walls[25][4] = {};
		int16 cell = 0, wallCell = 0;
		int16 leftCell = 0, rightCell = 0, upperCell = 0, lowerCell = 0;
		int16 centreCell = 0;
		int16 x = 0, y = 0;
		int16 walkVelocity[2] = {};
		int16 decidedVelocity[2] = {};
		int16 decidedDirection = 0, currentDirection = 0, facing = 0;
		int16 frameCount = 0;
		byte *frames[6] = {};
	};
	static constexpr uint16 kQuiblyRecordPC = 282;
	static constexpr uint16 kQuiblyRecordCDi = 296;
	static constexpr uint16 kQuiblyGlobalSize = 60;
	static int16 xpDirToQUONDir(uint32 value);
	static int16 readQuiblyField(Common::ReadStream &stream, bool wide);
	static void writeQuiblyField(Common::WriteStream &stream, int16 value, bool wide);
	// The saved record of the state (record size bytes) and back; false when the size is not met.
	bool writeQuiblyState(byte *out, uint16 size) const;
	bool readQuiblyState(const byte *in, uint16 size);
	int16 quiblyLevelWord(int16 offset) const;
	// Loads a record of exactly size bytes; false when there is none of that size.
	bool loadQuiblyRecord(const char *name, byte *dest, uint16 size);
	bool initQuibly();
	int16 playQuibly();
	void cleanUpQuibly();
	bool initQuiblyLevel();
	bool resumeQuiblyLevel();
	bool initQuiblyLevelAssets();
	void initQuiblyLevelGraphics();
	void cleanUpQuiblyLevelGraphics();
	bool loadQuiblyBaseAssets();
	void cleanUpQuiblyBaseAssets();
	void updateQuiblyLocation();
	void setQuiblyNeighbours(int16 cell);
	void clearPictMSb(byte *picture);
	void displayPicClipHack(const byte *picture, int16 x, int16 y, const int16 rect[4], int16 layer);
	int16 helpQuibly();
	void updateQuiblyDirection(int16 input);
	void decideDirection();
	void updateQuiblyTransition();
	void animateTransition(int16 n);
	void setQuiblySpriteDirection(int16 firstMember);
	void updateQuiblyWalls();
	void animateWalls();
	void drawMovingWalls(int16 cell, int16 side, int16 horizontalFrame, int16 verticalFrame);
	void drawAllMovingWalls();
	void setQuiblySound(int16 mode);
	void updateQuiblySound();
	void playWallSound();
	void playSoundMapQuibly(int16 member);
	static void swapQuiblyWordArray();
	static void swapQuiblyHelpEntry();
	// Whether the side of a cell is shared with a state-1 wall of the other cell.
	bool quiblySharedSinker(int16 cell, int16 side, int16 other) const;
	// The cell next to a cell on a side, or -1 at the maze's edge.
	static int16 quiblyNeighbour(int16 cell, int16 side);

	QuiblyState _quibly;
	byte _quiblyOrder[kQuiblyGlobalSize] = {};
	int16 _quiblyBaseId = 0;
	Quon::SSprite _quiblySprite;
	byte *_quiblyBase = nullptr;
	byte *_quiblyMaze = nullptr;
	byte *_quiblyVerticalWalls[4] = {};
	byte *_quiblyHorizontalWalls[5] = {};
	byte *_quiblyLevelRecord = nullptr;
	int16 _quiblyLevelGroup = 0, _quiblyLayout = 0, _quiblyCappedLevel = 0;
	QuiblyRect _quiblyCells[25];
	int16 _quiblyCentres[25][2] = {};
	int16 _quiblyFirstHelp = 1;
	Quon::XPPicDesc _quiblyScratch;
	uint32 _quiblyScratchSize = 0;
	int16 _quiblyTransition = 0, _quiblyFrom = 0, _quiblyTo = 0;
	int16 _quiblyPending[2] = {};
	int16 _quiblyDecided = 0, _quiblyConfirmed = -1, _quiblyRepeat = 0, _quiblyLastInput = 0;
	int16 _quiblyAnimating = 0, _quiblyStep = 0, _quiblySinking = 0, _quiblyRising = 0;
	int16 _quiblySoundMode = 0, _quiblyWallSound = 0;
	// Help screens and the CD-i flavour.
	int16 helpQuiblyCDi();
	int16 playQuiblyCDi();
	void hiliteQuiblyHelpObject(byte *entry, int16 on);
	void flashQuiblyHelpObject(uint32 reason, uint32 status);
	void maintainQuiblySound();
	int16 getQuiblySoundInfo(int16 member);
	// Puts the help entries' loader into the CD-i booths archive's type table.
	void fillQuiblyCallbacks();
	// Brings Quibly to a standstill before help opens.
	void stopQuiblyForHelp();
	// The level's three help entries and their pictures; false (CD-i) when one is missing.
	bool loadQuiblyHelpEntries();
	void forgetQuiblyHelp();
	static int16 quiblyHelpKind(const byte *entry);
	static bool quiblyHelpLit(const byte *entry);
	// The colours of an entry's range that its highlight and save areas hold.
	int16 quiblyHelpColours(const byte *entry) const;
	static Common::Rect quiblyHelpBox(const byte *picture);
	// The first help object whose picture holds the point (edge rules of the flavour), or null.
	byte *quiblyHelpObjectAt(int16 x, int16 y) const;
	void placeQuiblyHelpCursor();
	void hoverQuiblyHelp(byte *found);
	void closeQuiblyHelp();
	// PC: the help screen opened (false without its objects), one event of it, and closed.
	struct QuiblyHelpPC {
		uint32 blinkTimer = 0;
		int16 result = 2;
		bool animating = false;
		bool soundDone = false;
	};
	bool openQuiblyHelp();
	void quiblyHelpEvent(int16 type, uint32 value);
	void killQuiblyBlinkTimer();
	void closeQuiblyHelpPC();
	QuiblyHelpPC _quiblyHelpPC;
	// CD-i: the frame end of a game frame (view port 0 flipped).
	void flipQuiblyFrame();
	// CD-i: the maze on view port 1, the sprite's page on view port 0, the colours faded in.
	void initQuiblyLevelGraphicsCDi(byte *colours);
	byte *_quiblyHelpEntries[3] = {};
	byte *_quiblyHelpPictures[3] = {};
	byte *_quiblyHovered = nullptr, *_quiblyBlinking = nullptr, *_quiblyAnimObject = nullptr;
	int16 _quiblyBlinkStep = -1, _quiblyBlinkCounter = 0;
	Quon::DsFile _quiblyHelpFile;
	Quon::DsBufferSet _quiblyHelpSet;
	byte _quiblyHelpBuffers[2][2048] = {};
	int16 _quiblyHelpOpen = 0;
	Quon::ControllerRecord _quiblyController;
	int16 _quiblyIdleLimit = 0;
	int16 _quiblyWalkLengths[2] = {}, _quiblyWallLengths[10] = {};
	int16 _quiblyWallCountdown = 0, _quiblyWalkCountdown = 0;
	// The clip rectangle of a wall redrawn on the CD-i (x, y, width, height, big-endian).
	byte _quiblyClip[8] = {};

	// --- Rimbex ---
	// One entry of the quiz show's animation queue.
	struct RimbexAnim {
		RimbexAnim() : type(0), index(0), setUp(0), lights(nullptr) {}
		int16 type;
		int16 index;
		int16 setUp;          // type 3: set up the next question before reading it
		const int16 *lights;  // type 6: the light sequence shown while it plays
	};
	static constexpr int kRimbexQuestions = 60;
	static constexpr int kRimbexButtonSize = 74;
	static constexpr uint16 kRimbexStaticSize = 302;
	static constexpr int kRimbexIdleChunks = 10;
	bool initRimbex();
	void cleanUpRimbex();
	int16 playRimbex();
	bool setupNextQuestion(bool setColours);
	void shuffleRimbexQuestions();
	void shuffleRimbexPermutations();
	void setScoreLights(int16 mask);
	void highlightObject(byte *record, int16 on);
	void adjustColors(byte *picture, int8 offset);
	void getRimbexSoundInfo(Quon::QUONLib *lib, int16 member, SoundInfo *info);
	void swapRimbexHelpEntry();
	int16 handleActionButton(int16 *result);
	void queueAnim(int16 type, int16 value);
	bool startNextAnim(int16 *fullMotion);
	bool maintainAnim(int16 kind);
	void maintainIdleSound(int16 chunkEnded);
	void setAnimType(int16 type);
	// The entries of a loaded reference list before its 0 entry, within its member.
	int16 rimbexListLength(int16 member) const;
	// Entry index of a reference list of count entries, or null; also null for an entry whose
	// member holds fewer than bytes from it (told once, naming the library).
	byte *rimbexListEntry(const byte *list, int16 count, int index, uint32 bytes = 0) const;
	// Button index of the button list, or of the help pointers' list, whole in its member, or null.
	byte *rimbexButton(int index) const;
	byte *rimbexHelpButton(int index) const;
	// Score light n with its lit and unlit colours all in its member, or null.
	byte *rimbexScoreLight(int n) const;
	// Loads a record of exactly size bytes; a record of another size counts as missing.
	bool loadRimbexRecord(byte *dest, uint16 size, const char *name);
	// The on/off highlight a button shows when it is not blinking.
	void restoreHoverHighlight(byte *record);
	// The first button of the list under the point, edges excluded.
	byte *rimbexButtonAt(int16 x, int16 y) const;
	static int16 rimbexKind(const byte *record);

	Quon::RTFResource *_rimbexReactions = nullptr, *_rimbexSpeech = nullptr;
	byte *_rimbexColorMap = nullptr, *_rimbexBackdrop = nullptr, *_rimbexBackdropColors = nullptr;
	byte *_rimbexIdleFrames = nullptr;
	int16 _rimbexIdleFrame = 0, _rimbexIdleFrameCount = 0;
	int16 _rimbexAnimType = 0, _rimbexAnimState = 0, _rimbexQueueLength = 0, _rimbexIdleQueued = 0;
	byte *_rimbexButtons = nullptr, *_rimbexHelpPointers = nullptr, *_rimbexScoreLights = nullptr;
	int16 _rimbexButtonCount = 0, _rimbexHelpCount = 0, _rimbexLightCount = 0, _rimbexChosenCount = 0;
	const int16 *_rimbexLightPos = nullptr;
	byte *_rimbexChosenPics = nullptr, *_rimbexChosenCycles = nullptr;
	Quon::XPCycleState _rimbexAnswerCycles[4];
	byte *_rimbexOrder = nullptr, *_rimbexCounters = nullptr, *_rimbexArrangements = nullptr;
	byte *_rimbexLayouts = nullptr, *_rimbexPositions = nullptr;
	int16 _rimbexSavedScore = 0, _rimbexScore = 0, _rimbexQuestionIndex = 0;
	uint32 _rimbexBlinkTimer = 0;
	SoundInfo _rimbexIdleSound;
	byte _rimbexOrderCopy[kRimbexQuestions] = {}, _rimbexCounterCopy[kRimbexQuestions] = {};
	byte _rimbexArrangementCopy[3 * kRimbexQuestions] = {};
	byte _rimbexStatic[kRimbexStaticSize] = {};
	byte *_rimbexHovered = nullptr, *_rimbexHelpButton = nullptr, *_rimbexRepeatButton = nullptr;
	byte *_rimbexBlinking = nullptr;
	int16 _rimbexCueCount = 0, _rimbexQuestion = 0, _rimbexArrangement = 0;
	Quon::XPCycleState _rimbexRunningCycle[4];
	RimbexAnim _rimbexQueue[3];
	int16 _rimbexRightCounter = 0, _rimbexWrongCounter = 0;
	int16 _rimbexFullMotion = 0, _rimbexSpeechStarted = 0;
	// The tables loaded with group 0, which the clean-up needs.
	bool _rimbexTablesLoaded = false;
	const int16 _rimbexLights[6][5] = { { 0x01, 0x00, 0x01, 0x00, 0x01 }, { 0x03, 0x01, 0x03, 0x01, 0x03 },
		                                { 0x07, 0x03, 0x07, 0x03, 0x07 }, { 0x0F, 0x07, 0x0F, 0x07, 0x0F },
		                                { 0x1F, 0x0F, 0x1F, 0x0F, 0x1F }, { 0x3F, 0x1F, 0x3F, 0x1F, 0x3F } };
	const int16 _rimbexWinLights[25] = { 0x09, 0x12, 0x24, 0x09, 0x12, 0x24, 0x09, 0x12, 0x24, 0x09, 0x12, 0x24, 0x09,
		                                 0x12, 0x24, 0x09, 0x12, 0x24, 0x09, 0x12, 0x24, 0x09, 0x12, 0x24, 0x3F };
	const int16 *const _rimbexLightTable[7] = { _rimbexLights[0], _rimbexLights[1], _rimbexLights[2], _rimbexLights[3],
		                                        _rimbexLights[4], _rimbexLights[5], _rimbexWinLights };
	// The CD-i flavour.
	static constexpr int kRimbexMembers = 14;
	// Takes the addresses of the screen group's members (backdrop colours, idle list, colour
	// map, backdrop, chosen pictures and cycles, score lights, the five tables, button and help
	// lists) and the lengths of its lists; false with a warning when one is missing or short.
	bool takeRimbexMembers(const int16 (&members)[kRimbexMembers]);
	bool initRimbexCDi();
	// Opens "rimbex.rtf" over area A (moved on past what it takes) and its buffers in area B.
	void openRimbexDisc(byte *&areaA, uint32 &sizeA, byte *areaB, uint32 sizeB);
	void fillRimbexCallbacks();
	// The reading of the question on screen, due in half a second.
	void setRimbexReading();
	void cleanUpRimbexCDi();
	// The saved records over the quiz tables (or a first shuffle), and the step-back and save.
	void loadRimbexProgress();
	void saveRimbexProgress();
	// Checks the score and lights the lights of the score.
	void showRimbexScore();
	int16 playRimbexCDi();
	void updateRimbexCursor();
	void playAnswerRl(uint32 *labels, int16 count, int16 *index);
	void playRimbexDiscAudio(uint32 label, int16 mode);
	void stopRimbexDiscAudio();
	void setHiliteNow(byte *record, int16 on);
	void setHiliteFlip(byte *record, int16 on);
	void installColorMap(const byte *colours);
	void playRimbexSound(SoundInfo *sound, SoundInfo *loop);
	void loopRimbexSound();
	void maintainRimbexSound();
	void feedRimbexSound(SoundInfo *sound);
	void rimbexInt();
	void playAudioData(uint32 reason, Quon::DsBuffer *buffer);
	void answerRlNext(uint32 reason, Quon::DsBuffer *buffer);
	void answerRlDone(uint32 reason, uint32 status);
	void lightSeqNext(uint32 reason, uint32 status);
	// The highlight a button shows when it does not blink: on while hovered, answers never.
	int16 rimbexHoverHighlight(const byte *record) const;
	// The first button of the list under the point, left and top edges included.
	byte *rimbexButtonAtCDi(int16 x, int16 y) const;
	// Points the first plane's line-control table at run-length pixels.
	void showRimbexPicture(int32 lct, const byte *pixels);
	byte *rimbexIdlePicture(int16 index) const;
	static constexpr int kRimbexIdleMax = 14;
	static constexpr uint16 kRimbexRecord = 0x20CF;

	int16 _rimbexSpeechStep = -1, _rimbexCursorRequest = 0;
	int32 _rimbexAnswerFrames = -1;
	int16 _rimbexNextRight = 0, _rimbexNextWrong = 0;
	uint32 _rimbexSpeechLabel = 0;
	int16 _rimbexInputEnabled = 1;
	int32 _rimbexSpeechCountdown = -1, _rimbexSpeechPlays = 0;
	int32 _rimbexBlinkPeriod = 0, _rimbexBlinkCounter = 0;
	int32 _rimbexInactivityLimit = 0, _rimbexInactivityCounter = 0;
	int16 _rimbexHelpBlinking = 0;
	SoundInfo *_rimbexSoundCurrent = nullptr, *_rimbexSoundLoop = nullptr;
	SoundInfo *_rimbexSoundPending = nullptr, *_rimbexSoundPendingLoop = nullptr;
	int16 _rimbexMixerRunning = 0, _rimbexSpeechMode = 0, _rimbexSpeechFed = -1, _rimbexDiscAvailable = 0;
	Quon::DsFile _rimbexDiscFile;
	Quon::DsBuffer _rimbexDiscBuffers[6];
	Quon::DsBufferSet _rimbexBufferSet;
	Quon::ControllerRecord _rimbexController;
	int16 _rimbexCursorX = 0, _rimbexCursorY = 0;
	Quon::IntNode _rimbexIdleNode;
	const int16 *_rimbexLightEnd = nullptr;
	byte *_rimbexFirstViewPort = nullptr, *_rimbexSecondViewPort = nullptr;
	byte *_rimbexRegistered[kRimbexIdleMax] = {};
	int16 _rimbexRate = 50;

	// --- Letter prize ---
	static constexpr int kLetterClips = 30;
	static constexpr uint32 kLetterBlock = 2048;
	// The full-motion award: lead-in, the letter on both planes, then a clip; true when all
	// three played and none was cut short.
	bool letterFmv(int16 firstEnding, int16 skipLetter);
	bool letterFmvPlayLeadIn(int16 clip, Quon::DsBuffer *picture, Quon::DsBuffer *palette, Quon::DsBufferSet *set);
	bool letterFmvPlayLetter(int16 firstEnding, int16 skipLetter, int16 clip, Quon::DsBuffer *leadInPicture,
	                         Quon::DsBuffer *leadInPalette, Quon::DsBuffer *pictures, Quon::DsBuffer *palettes,
	                         Quon::DsBufferSet *set, int16 *cutShort);
	bool letterFmvPlayClip(int16 clip, Quon::DsBuffer *video, Quon::DsBuffer *audio, Quon::DsBufferSet *set,
	                       int16 *cutShort);
	void letterFmvTerm(int16 keepShown);
	void letterFmvClear();
	// The clip the next full-motion award plays; the stored record moves on to the one after.
	int16 letterFmvClip();
	void letterFmvAnim(uint32 reason, Quon::DsBuffer *buffer);
	void letterFmvClut(uint32 reason, Quon::DsBuffer *buffer);
	void letterFmvVideo(uint32 reason, uint32 events);
	// Loads a record map of the open award file (named fileName) into a buffer of the length
	// its record table gives; false, told, when that length runs past the file's end.
	bool loadLetterMap(const char *fileName, uint32 mapLabel);
	// Seeks and plays one label into the set; false when either fails.
	bool startLetterPlay(uint32 label, Quon::DsBufferSet *set);
	// Pumps while the play runs and no disc error is flagged. In the letter animation a press
	// after its first picture, in a clip one after its first video event aborts the play and
	// sets cutShort; a clip clears the planes once its video has come. False on a quit (the
	// play aborted).
	enum { kLetterPlayPlain, kLetterPlayLetter, kLetterPlayClip };
	bool pumpLetterPlay(int16 mode, int16 *cutShort);
	// A block of the award: allocated, and registered with the compositor when shown.
	struct LetterBlock {
		Common::Array<byte> bytes;
		bool registered = false;
	};
	byte *allocLetterBlock(LetterBlock &block, uint32 size, bool shown);
	void freeLetterBlock(LetterBlock &block);
	// The colour-cycle sets of the award's lead-in pictures.
	void fillLetterCycleSets();

	Quon::DsFile _letterFile;
	LetterBlock _letterDataRecord, _letterMap, _letterLeadInPicture, _letterLeadInPalette;
	LetterBlock _letterPalettes[2], _letterFirstPicture, _letterAnimPictures[3];
	LetterBlock _letterClipVideo[2], _letterClipAudio[2];
	int32 _letterAnimSizes[3] = {};
	// The palette buffer each animation picture buffer belongs to.
	Quon::DsBuffer *_letterPaletteOf[3] = {};
	int16 _letterPhase = 0;
	const int16 *_letterSwitchPoints = nullptr;
	Quon::DsBuffer *_letterPlaneBPictures[2] = {};
	Quon::DsBuffer *_letterPlaneBPalettes[2] = {};
	byte *_letterCycleSetsUsed[2] = {};
	const byte *_letterShownA = nullptr, *_letterShownB = nullptr;
	uint16 _letterPictureCount = 0;
	int32 _letterVideoEvents = 0;
	byte _letterClip = 0xFF;
	byte _letterCycleSets[2][24] = {};
	byte _letterRotations[7][6] = {};
	bool _letterCyclesFilled = false;
	// --- End of letter prize ---

};

// Trampolines of the booth game.
void screenSaverIntCb();
void discReadErrorCb();
void boothIntCb();
void castleTriggerCb(uint32, uint32);
void mainEntranceHelpBlinkCb(uint32, uint32);
void boothHelpBlinkCb(uint32, uint32);
void zimmIntCb();
void zimmHandleTriggerCb(uint32, uint32);
void swapZimmWordArrayCb();
void swapZimmWordsCb();
void nuzzIntCb();
void nuzzTriggerCb(uint32 reason, uint32 status);
void swapNuzzFirstWordCb();
void swapNuzzAllWordsCb();
void resolveAllRefsCb();
void swapRimbexHelpEntryCb();
// --- Letter prize ---
void letterFmvAnimCb(uint32 reason, Quon::DsBuffer *buffer);
void letterFmvClutCb(uint32 reason, Quon::DsBuffer *buffer);
void letterFmvVideoCb(uint32 reason, uint32 events);
// --- End of letter prize ---
// --- Prax ---
void swapPraxAnimEntryCb();
void swapPraxAnimDescCb();
void swapPraxLevelDescCb();
void flashPraxHelpObjectCb(uint32 reason, uint32 status);
void advanceHelpAnimationCb(uint32 reason, uint32 status);
// --- End of Prax ---
// --- Quibly ---
void flashQuiblyHelpObjectCb(uint32 reason, uint32 status);
void initQuiblyHelpEntryCb();
// --- End of Quibly ---

} // End of namespace Festrel

#endif
