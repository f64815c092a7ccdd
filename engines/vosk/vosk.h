#ifndef VOSK_VOSK_H
#define VOSK_VOSK_H

// The engine object. Every routine of the engine and every room script is a member function of
// VoskEngine, and all game state lives in its fields.

#include "common/array.h"
#include "common/error.h"
#include "common/file.h"
#include "common/game-clock.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"
#include "audio/mixer.h"
#include "audio/pcspk.h"
#include "engines/engine.h"
#include "graphics/managed_surface.h"

#include "vosk/detection.h"
#include "vosk/graphics.h"

namespace Common {
class Serializer;
struct Event;
struct KeyState;
}

namespace Graphics {
class Screen;
struct Surface;
}

namespace OPL {
class OPL;
}

namespace Vosk {

enum VoskDebugChannel {
	kDebugVosk = 1
};

// One entry of the edition's resource table.
struct ResourceRecord {
	int32 id;
	int32 offset;
	int32 size;
	int32 source; // 0: the main data file, 2: the table file
};

// One entry of the table file's string list.
struct StringEntry {
	int id;
	Common::String text;
	StringEntry(int entryId, const char *str) : id(entryId), text(str) {}
};

// One drawn step of the hero.
struct WalkData {
	int16 x;
	int16 y;
	uint8 facing;  // 1 back, 2 right, 3 front, 4 left
	uint8 frame;   // 0 standing
	uint8 clipStartX;
	int16 clipWidth;
	int16 scaledHeight;
	uint8 movedRight;
	int16 dxPos;
	uint8 movedDown;
	int16 dyPos;
	uint8 scale;   // 1-50, 50 full size

	void setPos(int px, int py, uint8 f, uint8 fr) {
		x = px;
		y = py;
		facing = f;
		frame = fr;
	}
	void setDefaultScale() {
		clipStartX = 1;
		clipWidth = 30;
		scaledHeight = 50;
		movedRight = 1;
		dxPos = 0;
		movedDown = 1;
		dyPos = 0;
		scale = 50;
	}
	void setScale(int height, int s) {
		scaledHeight = height;
		scale = s;
	}
	// The next walk frame: 1 to 6 for facings 1 and 3, 1 to 8 for 2 and 4.
	static void setNextFrame(uint8 facing, uint8 &frame);
};

// One dialogue line: texts num to num + count - 1 of _globalDialogueTexts and its speech sample.
struct DialogueText {
	int32 num;
	int32 count;
	int32 speech;
	DialogueText() : num(0), count(0), speech(0) {}
	DialogueText(int n, int c, int s) : num(n), count(c), speech(s) {}
};

const int MAX_DIALOGUE_TEXTS = 6;

// The record that a value of the room mask selects.
struct RoomAreaRecord {
	uint8 area;
	uint8 object;
	uint8 frontY;
	uint8 lightY;
	uint8 shade;
};

// The verb sentence being built.
struct PendingAction {
	uint8 verb;
	uint8 firstObject;
	uint8 firstObjectKind;
	uint8 preposition;
	uint8 secondObject;
	uint8 secondObjectKind;
};

// The input flags that the timer sets and the room input consumes.
struct InputState {
	int16 skipLine;
	int16 mouseX;
	int16 mouseY;
	int16 leftClick;
	int16 escape;
	int16 pause;
	int16 options;
	int16 rightDown;
	int16 rightUp;
	int16 verbPickUp;
	int16 verbPickDown;
	int16 confirmHeld;
};

// The conversation state data of the game state, and the bytes of one of its choice records.
const int kDialogueDataSize = 583;
const int kDialogueChoiceSize = 6;
// The five choice records of a group.
const int kDialogueChoiceGroupSize = 5 * kDialogueChoiceSize;

// A conversation's state block, copied into the conversation state data, is the first
// questionsOffset + 205 bytes of its dialogue resource.
inline int dialogueStateSize(int questionsOffset) {
	return questionsOffset + 205;
}

// Where the choice records of a group at a level begin in the conversation state data (level
// and group from 1, the levels stride bytes apart).
inline int dialogueGroupOffset(int level, int group, int stride) {
	return (group - 1) * kDialogueChoiceGroupSize + (level - 1) * stride;
}

// The game state record, cleared as a whole by restart().
struct GameState {
	uint8 enableLight;
	int8 lightLevel;
	int16 partCounters[5];
	bool heroWalking;
	bool dialogueRunning;
	bool idleAnimShown;
	bool roomFlag;
	uint8 roomState;
	uint8 roomState2;
	uint8 activeDialogue;
	uint8 dialogueData[kDialogueDataSize];
	uint8 dialogueChoiceStart;
	uint8 dialogueChoiceCount;
	uint8 meanwhileCounter;
	bool reservedFlag;
	uint8 sfxOn;
	uint8 talkSpeed;
	uint8 talkMode;
	uint8 musicNum;
	uint8 musicSegment;
};

// The walkable box of a room, and the smallest y for a point clamped at its left or right side.
struct RoomWalkBounds {
	int32 x1, y1, x2, y2;
	int32 leftY, rightY;
};

// The click correction of a room.
struct RoomClickFix {
	int32 maxStartY;
	int32 minX; // -1: none
	int32 maxX; // -1: none
	uint8 searchUp;
	uint8 enabled;
	int32 lowestY;
};

// The words of RoomDataOffsets.
enum RoomDataOffsetWord {
	kWalkRoutesOffset = 0,
	kWalkAreasCount = 1,
	kWalkRoutesSrcStride = 2,
	kWalkRoutesDstStride = 3,
	kObjectWalkToOffset = 4,
	kObjectFacingOffset = 5,
	kObjectVerbsOffset = 6,
	kPairActions1Offset = 7,
	kPairActions2Offset = 8,
	kSecondObjectIndexOffset = 9,
	kFirstObjectIndexOffset = 10,
	kPairActionsRowSize = 11,
	kDlgQuestionsOffset = 12,
	kDlgQuestionsSize = 13,
	kDlgRepliesOffset = 14,
	kDlgRepliesSize = 15,
	kDlgDialogueStride = 16,
	kDlgRepliesTableOffset = 17,
	kDlgQuestionSoundsOffset = 18,
	kDlgReplySoundsOffset = 19,
	kDlgReplySoundsSize = 20
};

// A maze node record.
struct MazeNode;
class MidiPlayer;

const int kScreenWidth = 320;
const int kScreenHeight = 200;
const int kRoomHeight = 144;
const int kRoomSize = kScreenWidth * kRoomHeight; // 46080
const int kWalkDataCount = 101;
// Action codes 1 to 100 are the game's own, 101 to 199 the room's; 0 is none.
const int kActionCodeCount = 200;
const int kObjectsStateCount = 112;
const int kInventoryInfoSize = 74;
const int kInventoryImagesCount = 36;
const int kVoskFramesSize = 13500;
const int kVoskHeadFramesSize = 3696;
const int kAnimDataSize = 65535;
const int kRoomActionsTableSize = 8192;
const int kRoomDataOffsetsCount = 21;
// A conversation's dialogue words: the room data offsets from kDlgQuestionsOffset on.
const int kConversationWordsCount = kRoomDataOffsetsCount - kDlgQuestionsOffset;

// Per-line delays of the five talk speeds (entries 1 to 5).
extern const uint8 kTalkDelays[7];

// How an animation block is laid over the screen.
enum AnimBlend {
	kAnimBlendCopy = 0,
	kAnimBlendLit = 1,
	kAnimBlendMasked = 2,
	kAnimBlendBehindHero = 3,
	kAnimBlendBehindHeroAndText = 4
};

// Text tables: count of rows and the width of a row.
const int kGlobalDialogueTextCount = 300, kGlobalDialogueTextWidth = 51;
const int kDialogueQuestionCount = 30, kDialogueQuestionWidth = 41;
const int kDialogueReplyCount = 100, kDialogueReplyWidth = 51;
const int kVerbPrepositionCount = 3, kVerbPrepositionWidth = 7;
const int kRoomObjectNameCount = 20, kObjectNameWidth = 31;
const int kGlobalObjectNameCount = 37;
const int kVerbNameCount = 9, kVerbNameWidth = 12;
const int MAX_DIALOGUE_QUESTIONS = kDialogueQuestionCount;
const int MAX_DIALOGUE_REPLIES = kDialogueReplyCount;

// The byte added to every stored character and length byte of the scrambled main texts.
const uint8 kTextOffset = 0x40;

// The hero's two palettes: 16 colours of 6-bit RGB.
extern const uint8 PAL_VOSK_1[48];
extern const uint8 PAL_VOSK_2[48];
// The starting pictures of the 36 inventory objects.
extern const uint8 INVENTORY_IMG_INIT[kInventoryImagesCount];

// The options menus' texts.
const int kOptionsTextCount = 31;

// The numbers of the game's own save and load page in one of its two looks (the floppy
// edition's and the others'). Rows and columns are screen coordinates.
struct SaveLoadLayout {
	const VoskFont *font;
	int32 thirdColor;
	int32 top;    // the screen row of the work buffer's row 0
	int32 height; // rows of the page
	int32 panelX, panelWidth;
	int32 titleY, captionFirstRow, captionLastRow;
	int32 listFirstRow, listRowCount;
	int32 textX, firstLineY, lineHeight;
	int32 frameX, frameWidth;
	int32 selectedColor, normalColor, frameLightColor, frameDarkColor, backgroundColor, titleColor, messageColor;
	int32 textRight, textMargin; // a name ends before textRight less textMargin
	int32 cursorRows, cursorOffsetY, cursorOffsetX, cursorLength;
	int32 eraseHeight, eraseOffsetX;
	bool apostropheAsPercent;
	int32 titleCenterX; // 0 or more: titles are centred on it; -1: they start at their x
	int32 saveTitleX, editTitleX, loadTitleX, emptyMessageX;
};

void initSaveLoadLayout(SaveLoadLayout &layout, const VoskFont *floppyFont, const VoskFont *otherFont, bool centerTitles,
                        bool floppy);
// The character a key types into a save's name (code page 437), 8, 13 or 27 for backspace,
// return and escape, 0 for none.
uint8 translateNameKey(const Common::KeyState &key);
// As much of a name as fits before the layout's right limit.
Common::String fitSaveName(const SaveLoadLayout &layout, const Common::String &name);

class VoskEngine;
extern VoskEngine *g_engine;

class VoskEngine : public Engine {
public:
	typedef void (VoskEngine::*PartRoutine)();
	typedef void (VoskEngine::*ActionCallback)(int action);
	typedef void (VoskEngine::*DialogueCallback)(int phase);
	typedef void (VoskEngine::*BackgroundCallback)();

	// The most of the clock's time a loop that runs every tick it missed (the music scheduler,
	// the name editor's caret) catches up in one go: after a stall (the machine suspended, a disk
	// that hung) the game goes on from there instead of running an hour of ticks at once.
	static const uint32 kCatchUpMillis = 2000;
	// The most a leap of the clock between two readings counts in the game's timed waits.
	static const uint32 kLongestClockStep = 1000;

	// How a row of the dispatch table treats the floppy edition (version 3).
	enum PartVariant {
		kVariantAll,        // one routine for every edition
		kVariantFloppyInV3, // version 3 runs the floppy routine
		kVariantFloppyOnly  // version 3 only; a fatal error elsewhere
	};
	// A row of the dispatch table. A null routine marks a room script that the engine does not
	// hold; runRoomScript() is asked to run it.
	struct PartRoute {
		int16 first;
		int16 last;
		int8 gamePart;
		uint8 variant;
		PartRoutine routine;
		PartRoutine floppyRoutine;
	};

	VoskEngine(OSystem *system, const VoskGameDescription *desc);
	~VoskEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	void syncSoundSettings() override;
	void pauseEngineIntern(bool pause) override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	// Everything run() does before the dispatcher: the screen, the data files, the tables, the
	// main texts and the launcher's save slot.
	void startUp();

	// Queries.
	void restart();
	bool isCDVersion() const { return (_gameFeatures & kFeatureAdLib) == 0; }
	bool isFullFloppyVersion() const { return _gameVersion == 2 || _gameVersion == 3; }
	int getPart() const { return _currentPart / 10; }
	int getRandomNumber(uint32 max) { return _rnd.getRandomNumber(max); }
	uint32 getFeatures() const { return _gameDescription->desc.flags; }
	Common::String getGameId() const { return _gameDescription->desc.gameId; }
	bool copyOptionsMenuThumbnail(Graphics::Surface &thumb);

	// Saved games. syncGame writes or reads the payload; a payload that is short or holds values
	// the game cannot use is refused with 11 and leaves the game as it was, a failed write gives
	// 12.
	Common::Error syncGame(Common::Serializer &s);
	void syncGameFields(Common::Serializer &s);
	// What is wrong with the state just read, or empty when the game can go on with it. The
	// game saves only a state this accepts.
	Common::String checkLoadedGame() const;
	// Why the choices that a loaded open conversation resumes at cannot be offered (its dialogue
	// words given), or empty.
	Common::String checkResumedConversation(const int32 *words) const;

	// The debug console's access.
	void debugSetFastMode(int factor);
	int debugGetFastMode() const;
	// Whether a room code has a part to play it (255 ends the game).
	bool debugCanChangePart(int code) const;
	void debugChangePart(int code);
	bool debugAddObjectToInventory(int object);
	// Whether running the code cannot end the engine: a global code, no part action handler,
	// a part that warns about codes it does not list, or partHandlesAction.
	bool debugCanExecuteAction(int code) const;
	void debugExecuteAction(int code);
	// Whether the action handler of the running part's room script lists the code (false for a
	// part whose codes are not known).
	virtual bool partHandlesAction(int code) const;

	// The dispatcher.
	void partMain();
	void partMainSetExecuteAction(int slot, ActionCallback callback);
	void executeAction(int code);
	void partMainMoveScreenUp(int rows);
	void partMainMeanwhile(int id);
	// The dispatch row of a room code for this edition, or null when no row owns it.
	const PartRoute *findPartRoute(int16 code) const;
	// Runs the routine that owns the room code (a fatal error when none does).
	void partMainDispatch(int16 code);
	// Whether the room code is played by a stand-in routine rather than a room script: a blank
	// room whose exit goes back to where the hero came from, a blank page of a cutscene, the
	// logo, the opening or the credits. None of them keeps anything a saved game could resume.
	bool isStandInRoom(int16 code) const;
	// Whether the room code is one under which a room's entry routine plays a scene for another
	// room that runs it (the secretary leaving, the laundry women, Pembrook walking out): the
	// routine returns with the code unchanged, so that the dispatcher would play the scene again
	// and again.
	static bool isSceneCode(int16 code);
	// The first resource a room script's set-up loads (its room data and action table) that the
	// table file does not hold, or -1 when it holds them all.
	virtual int missingRoomResource(int gamePart) const;
	// Whether the meanwhile rule considers the room code that a routine left.
	static bool meanwhileApplies(int16 code);
	void partMainCheckMeanwhile();
	void partMainLogo();
	// Runs a room script of game parts 0 to 68 that the engine does not hold itself.
	virtual void runRoomScript(int gamePart, bool floppy);

	// The table file and the resources.
	void readTableFile();
	const ResourceRecord *findData(int id) const;
	// The record of a resource, or null when the table file does not hold it.
	const ResourceRecord *lookUpData(int id) const;
	// The name of the file that holds the resource ("VOSK.TBL or DATA" for a resource of the
	// data file, whose place the table gives), and "FILE: ", for the messages about its bytes.
	Common::String resourceFileName(int id) const;
	Common::String resourceFilePrefix(int id) const { return resourceFileName(id) + ": "; }
	// Reads resource id into a buffer of capacity bytes and answers its size. A resource that
	// does not fit the buffer is a fatal error.
	int loadData(int id, uint8 *dst, int capacity);
	// Reads resource id into a new buffer of its size.
	Common::Array<uint8> loadResource(int id);
	void loadActionData(int id);
	void loadAnimData(const int *ids, int offset);
	const char *getString(int id) const;
	void loadMainTexts();
	void loadVoskFrames();
	void loadVoskBeachFrames();
	void loadInventoryResources();
	static void decodeRoomString(const uint8 *src, char *dst, int count);

	// Room data.
	void loadRoomData(int paletteId, int imageId, int areasId, int maskId, int textId);
	// The decoders of room resource id; a fault is told naming its file and the resource.
	void decodeRoomAreas(int id, const uint8 *src, int count);
	void decodeRoomMask(const uint8 *src, int size);
	void decodeRoomText(int id, const uint8 *src, int size);
	void decodeRoomStrings(int id, const uint8 *src, int size, bool dialogueOnly);
	void playRoomSound(int soundId, int floppySoundId);

	// Sound effects and speech.
	void playSound(int num, int type);
	void stopSound();
	void stopDialogueSpeech();
	int getTalkMode() const;

	// Screen and palette.
	void flushScreenToBackend();
	void fillScreenRows(int y, int h, uint8 color);
	void copyLayerToScreen(const Graphics::ManagedSurface &layer);
	static void copyArea(uint8 *dst, int dstOffset, int dstPitch, const uint8 *src, int srcPitch, int w, int h,
	                     bool transparent);
	void drawAnimRect(int screenOffset, int animOffset, int w, int h, bool toRoomImage, AnimBlend blend);
	void animateLitAnimFrames(int base, int first, int last, int frameSize, int w, int h, int screenOffset, int delay,
	                          int soundFrame, int soundId);
	const uint8 *getAnimFrame(int base, int table, int frame) const;
	// "FILE: " of the resources in the animation buffer, for the faults found in their frames.
	Common::String animDataPrefix() const { return resourceFilePrefix(_animDataId); }
	// Decodes one run-length frame into a 320-wide buffer of dstSize bytes; false, with the
	// runs decoded so far written, when the frame ends early or would run past the buffer.
	// With zeroTransparent the pixels of colour 0 leave the buffer as it is.
	bool decodeAnimFrame(const uint8 *src, int srcSize, uint8 *dst, int dstSize, bool keepText,
	                     bool zeroTransparent = false);
	void scrollPalette(int first, int last);
	static void darkenPalette(uint8 *palette, int first, int last, int amount);
	void setupDefaultPalette();
	void updatePalette(int count);
	void setPaletteRange(int first, int last);
	void setPaletteColor(uint8 index, uint8 r, uint8 g, uint8 b);
	void setInventoryPanelColors();
	void setVerbPanelColors();
	void fadeIn(int count);
	void fadeOut(int count);

	// Helpers of the walk builders, the step drawing, the inventory panel and the interpreter.
	void setWalkHorizontalFields(WalkData &r, int m, bool movingRight, bool upLeg);
	WalkData &nextWalkRecord();
	const WalkData &previousWalkRecord() const;
	void appendCopyOfPreviousWalkRecord(uint8 facing, uint8 frame);
	uint8 beginWalkLeg(uint8 facing, uint8 opposite, uint8 turnFacing, uint8 turnFrame);
	void appendStandingRecordIfNeeded(int n, uint8 prev, uint8 facing, int dstX, int dstY);
	void buildWalkPathAreaVertical(int srcX, int srcY, int dstX, int dstY, bool up);
	void buildWalkPathAreaHorizontal(int srcX, int srcY, int dstX, int dstY, bool right);
	void readAreaCorner(int toArea, int fromArea, int corner, int &x, int &y) const;
	// The passage corner nearest to one point, or to two (the least sum of squared distances).
	int pickAreaCorner(int toArea, int fromArea, int *y, int *x, int nearY, int nearX, const int *otherY,
	                   const int *otherX) const;
	uint8 roomPixel(uint16 o) const;
	const RoomAreaRecord &areaRecordAt(uint16 o) const;
	void drawNextWalkStep(int facing);
	uint8 &inventoryFirstVisible();
	uint8 &inventoryCount();
	void drawInventoryCell(int slot, int x);
	void dimInventoryArrows(int firstRow);
	void lightInventoryArrows(int firstRow);
	uint8 actionByte(int offset) const;
	int roomObjectActionPair(int object, int verb, int *walkMode) const;
	bool objectTakesPreposition(int verb, int object, int kind) const;
	uint8 sentenceColor(int index) const;
	const char *objectName(int object, int kind) const;
	Common::String actionSentence(bool withFirstObject);
	void selectVerb(int verb);
	bool walkRecordWalkable(int index) const;

	bool checkDialogueStart(const char *who);
	void showDialogueLine(const DialogueText &line, int count, int x, int y, int rowHeight, bool cleanFromRoom);
	void restoreDialogueRect();
	bool dialogueLineOver() const;
	void followSpeechAndSkip(bool waitLoop);
	void waitForEndOfDialogue(bool cutscene, bool animateTalking, bool updateBackground, int x, int y, int r, int g, int b);
	void startNextDialogueLine(bool cutscene, int x, int y, int r, int g, int b);
	// Plays entry (an index of the sound table) from its offset in the sound file.
	void playSample(int entry, uint32 offset, Audio::Mixer::SoundType type, Audio::SoundHandle *handle);
	// Decodes one list of room texts into rows first..last (each `width` bytes) and answers the
	// bytes it used, its end marker included.
	int decodeRoomTextList(int id, const uint8 *src, int size, char *rows, int width, int first, int last, const char *name);

	// Timer and cursor.
	void waitForTimer(int units = -1, bool updateScreen = true, uint32 deadline = 0);
	// Takes the host's pending events into the input state, as a wait does; a quit ends the game.
	void pumpEvents();
	// The game menu key (F5, the key map's main-menu action) opens the host's main menu where
	// the key map is on, as Ctrl+F5 does; true when the event was that key. Its repeats while
	// held open nothing again.
	bool openMainMenuOnKey(const Common::Event &event);
	// Counts the calls of waitForTimer (the dispatcher tells a routine that never waited).
	uint32 _timerWaits = 0;
	int ticksSince(uint32 start) const;
	// The milliseconds the game's timed waits count: the engine's unpaused clock, which stands
	// still while the host's menu is open, except that a leap of it between two readings (the
	// machine suspended and woken, the program held by a debugger or a slow disk) counts as
	// kLongestClockStep, so that a hold of a cutscene goes on where it was at the wake instead of
	// ending at once. The ticks of a slow machine count in full.
	uint32 gameMillis();
	Common::GameClock _gameClock{kLongestClockStep};
	void showCursor();
	void hideCursor();
	void setCursor(int frame);

	// The frame loop.
	bool compareGameTick(int phase, int period) const;
	bool compareGameTick(int phase) const;
	void enterPartLoop();
	void runPartLoop();
	// One frame of the room loop without its wait; false when a saved game has been loaded.
	bool runPartLoopSteps();
	void leavePartLoop();
	bool restoreRoomAfterLoad(bool redrawHero, bool fade);
	bool takeResumeDialogue(uint8 id);
	void finishResumedDialogue();
	void handleVoskIdleAnimation();
	void updateVoskIdleAnimation(bool idleFrame);
	void handlePause();
	bool isCursorKey(int action) const;
	void setKeymapperEnabled(bool enabled);
	bool moveCursorWithKeyboard(int action);

	// Walk paths.
	static int walkWidth(int scale);
	static int clampWalkScale(int scale) { return CLIP(scale, 1, 50); }
	int scaleAt(int x, int y) const;
	void lookupScale(int x, int y, uint8 &scale, uint8 &width, uint8 &verticalStep) const;
	int lookupScale(int column, int row, int scale) const;
	int walkAreaAt(int x, int y) const;
	void advanceWalkDataLastIndex();
	void retreatWalkDataLastIndex();
	// A path longer than the records hold (a far walk, or a saved hero place far off the
	// screen) is cut, and told once.
	bool _toldWalkPathTooLong = false;
	bool _toldWalkPathAtFirst = false;
	// A step that cannot be drawn (a facing or a scale the room's data gives wrong) is told once a
	// room: the hero takes such steps at every frame of every walk there.
	bool _toldStepFacing = false;
	bool _toldStepNotFitting = false;
	int getVerticalStepsCount(int x1, int y1, int x2, int y2) const;
	int getHorizontalStepsCount(int x1, int y1, int x2, int y2) const;
	void buildWalkPath(int srcX, int srcY, int dstX, int dstY);
	void buildWalkPathSimple(int srcX, int srcY, int dstX, int dstY);
	void buildWalkPathArea(int srcX, int srcY, int dstX, int dstY);
	void buildWalkPathAreaUpDirection(int srcX, int srcY, int dstX, int dstY);
	void buildWalkPathAreaDownDirection(int srcX, int srcY, int dstX, int dstY);
	void buildWalkPathAreaRightDirection(int srcX, int srcY, int dstX, int dstY);
	void buildWalkPathAreaLeftDirection(int srcX, int srcY, int dstX, int dstY);
	void getClosestAreaTrianglePoint(int toArea, int fromArea, int *y, int *x, int nearY, int nearX) const;
	void getClosestAreaTrianglePoint2(int toArea, int fromArea, int *y, int *x, int nearY, int nearX, int otherY,
	                                  int otherX) const;

	// The hero's steps.
	void moveVosk(int facing, int frame);
	void handleRoomVoskWalk();
	bool waitForVoskMove(void (VoskEngine::*callback)(), bool allowSkip, bool skipNow, int facing);
	void setRoomWalkBounds(int x1, int y1, int x2, int y2, int leftY, int rightY);
	void setRoomClickFix(int maxStartY, int minX, int maxX, bool searchUp, int lowestY);
	void fixWalkPosition(int *x, int *y);
	bool isWalkable(int x, int y) const;

	// The inventory.
	void addObjectToInventory(int object, int position);
	// addObjectToInventory without its sound; false when the object could not be added.
	bool placeObjectInInventory(int object, int position);
	void removeObjectFromInventory(int position);
	void removeInventoryEntry(int position);
	// Adds an object to the next slot without redrawing or a sound, the page holding it made
	// the first shown; false when there is no room or the position is no object's.
	bool addInventoryEntry(int object, int position);
	void packInventory();
	int getObjectFromInventory(int x) const;
	void drawInventory(int first, int mode);
	void scrollInventory();
	void handleRoomInventoryScroll();
	void pageFloppyInventory(bool forward);

	// The verb and object interpreter.
	void handleRoomInput();
	void clearAction(bool redraw);
	// Runs an action code at once: the cursor hidden meanwhile, the sentence cleared afterwards.
	void runActionCode(int code);
	void formatActionSentence(uint8 colorIndex);
	void drawActionSentence(const char *text, uint8 color);
	void drawVerbsPanel();
	void redrawVerb(int verb, bool highlighted);
	int getVerbUnderCursor(int x) const;
	int getDefaultVerbAt(int x, int y) const;
	void beginRightButtonVerbPick();
	void updateRightButtonVerbPick();
	void endRightButtonVerbPick();
	void formatRightButtonSentence();
	void updateHoverVerbHighlight();
	// The action code of inventory object 1 to 36 for verb 1 to 10.
	static int inventoryActionCode(int object, int verb);
	void handleOptionsMenu();

	// The options menus.
	void loadOptionsMenuTexts();
	void loadFloppyOptionsMenuTexts();
	// Reads `count` strings of a text resource into texts first, first + 1, ...; the strings from
	// number `split` on (counted from 0) go `skip` texts further.
	void readOptionsMenuTexts(int id, int count, int first, int split, int skip);
	void drawOptionsMenuText(int text, int x, int y, int color);
	void handleCDOptionsMenu();
	void drawOptionsMenuFrame(const Common::Array<uint8> &panel);
	void highlightOptionsMenuItem(int item, bool on);
	void drawControlsRowBox(int row, bool framed);
	void handleOptionsMenu_paintQuit();
	bool handleOptionsMenu_handleActionQuit(int action);
	void handleOptionsMenu_paintCtrl();
	bool handleOptionsMenu_handleActionCtrl(int action);
	void handleFloppyOptionsMenu();
	void floppyMenuFadeOut();
	void floppyOptionsDrawText(int text, int x, int y, int color);
	void floppyOptionsFillRow(const Common::Array<uint8> &panel, int sourceRow, int screenRow);
	void floppyOptionsDrawPanel(const Common::Array<uint8> &panel);
	void floppyOptionsDrawMainPage(const Common::Array<uint8> &panel);
	void floppyOptionsClearCaptionBar(const Common::Array<uint8> &panel);
	void floppyOptionsPresent(int item);
	void floppyOptionsPaintControl(const Common::Array<uint8> &panel, int row);
	void floppyOptionsQuitPage(const Common::Array<uint8> &panel);
	void floppyOptionsControlPage(const Common::Array<uint8> &panel);
	// Helpers of the menus and the save page: a row of a menu panel (0-based) into the work
	// buffer; the next host event (a quit or return to the launcher is taken here: false when
	// no event is left); whether a menu goes on; work-buffer rows shown on the host screen.
	void copyPanelRow(const Common::Array<uint8> &panel, int width, int sourceRow, int x, int bufferRow);
	bool pollMenuEvent(Common::Event &event);
	// The next custom engine action of the pending events, the others passed over.
	bool pollMenuAction(int &action);
	// Moves a selection one step back or forward within lowest..highest; false for another action.
	bool stepMenuSelection(int action, int &selection, int lowest, int highest, int backAction, int forwardAction);
	bool menuRunning() const;
	void presentMenuRows(const uint8 *buffer, int screenRow, int rows);
	void clearMenuInput();
	void menuDarkenStep(int level, int lastByte);
	void toggleConfigKey(const char *key);
	void applyMenuSoundSettings();
	// The host's save or load dialog, or the game's own page with "original_menus".
	bool runSaveOrLoad(bool saving);
	// A tone on the menu's PC speaker when it is ready.
	virtual void playMenuBeep(float frequency, int32 micros, uint8 volume);

	// The game's own save and load page.
	bool originalSaveLoadPage(bool saving);
	void saveLoadDrawTitle(const SaveLoadLayout &layout, int text, int x, int y, int color);
	void saveLoadFillRows(const SaveLoadLayout &layout, const Common::Array<uint8> &panel, int sourceRow, int first, int last);
	void saveLoadPresent(const SaveLoadLayout &layout);
	void saveLoadDrawList(const SaveLoadLayout &layout, const Common::Array<uint8> &panel,
	                      const Common::Array<Common::String> &names, int first, int selected);
	bool saveLoadChoose(const SaveLoadLayout &layout, const Common::Array<uint8> &panel,
	                    const Common::Array<Common::String> &names, int &first, int &selected);
	bool saveLoadEditName(const SaveLoadLayout &layout, const Common::Array<uint8> &panel, Common::String &name, int line);
	void saveLoadFillCursor(const SaveLoadLayout &layout, int x, int y, int color1, int color2);

	// Dialogue lines.
	void ADD_DIALOGUE_TEXT(int num, int count, int speech);
	void SET_DIALOGUE_TEXT(int start, int count);
	void queueDialogueLines(const Common::Array<DialogueText> &lines);
	void voskSay(const Common::Array<DialogueText> &lines);
	void voskSay(int num, int count, int speech);
	void voskSayAndWait(const Common::Array<DialogueText> &lines);
	void voskSayAndWait(int num, int count, int speech);
	void startVoskDialogue();
	void waitForEndOfVoskDialogue(bool animateTalking, bool updateBackground);
	void handleRoomDialogue();
	void animateVoskTalking(int frame);
	void fixVoskDialogueTextPosition(int num, int count, int *x, int *y) const;
	void startCutsceneDialogue(int x, int y, int r, int g, int b);
	void cutsceneSayStart(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines);
	void cutsceneSayStart(int x, int y, int r, int g, int b, int num, int count, int speech);
	void cutsceneSay(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines);
	void cutsceneSay(int x, int y, int r, int g, int b, int num, int count, int speech);
	void cutsceneSayStartWithCallback(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines,
	                                  DialogueCallback callback);
	void cutsceneSayStartWithCallback(int x, int y, int r, int g, int b, int num, int count, int speech,
	                                  DialogueCallback callback);
	void cutsceneSayWithCallback(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines,
	                             DialogueCallback callback);
	void cutsceneSayWithCallback(int x, int y, int r, int g, int b, int num, int count, int speech, DialogueCallback callback);
	void waitForEndOfCutsceneDialogue(int x, int y, int r, int g, int b);
	void fixDialogueTextPosition(int num, int count, int *x, int *y) const;
	int prepareDialoguePlayback(const DialogueText &line);
	bool isDialogueSpeechPlaying() const;
	void cancelDialogue();

	// Conversations with characters.
	void loadDialogueData(int id);
	void handleDialogue(int x, int y, int r, int g, int b, bool redrawPanels, uint8 id);
	int dialogueChoiceOffset(int choice) const;
	// The record of choice 1-5 of the current group, or null when it lies outside the state data.
	uint8 *dialogueChoiceRecord(int choice);
	const uint8 *dialogueChoiceRecord(int choice) const;
	Common::String dialogueChoiceText(int n, const char *prefix) const;
	void drawDialogueChoices();
	void drawFloppyDialogueChoice(int n, int color);
	int selectDialogue();
	void recolorDialogueChoice(int n, bool highlighted);
	void dialogueAskQuestion();
	void dialogueReplyToQuestion(int x, int y, int r, int g, int b, int reply);
	// A service of game part 9's room script that its conversation calls.
	void part9SecretarySearchesFile();

	// Music: the cue that plays, its songs and the pauses between them.
	void playMusic(int cue, bool force);
	void startMusic(int resource);
	void updateMusic();
	// One clock tick of the scheduler.
	void updateMusicTick();
	void advanceMusicSegment();
	// Whether the scheduler can be at the segment of the cue: a cue from 0 to 12 at one of its
	// segments, or no music yet at segment 0.
	bool isMusicCueState(int cue, int segment) const;
	// The FM chip of the music player; null gives the host's default chip.
	virtual OPL::OPL *createMusicChip();

	// Services of the room scripts of the later game parts (stand-ins, see parts/).
	void part69();
	void part70();
	void part71();
	void part72();
	void part73Cutscene();
	void part74ShipCutscene();
	void part75();
	void part76();
	void part77();
	void part78();
	void part79();
	void part80();
	void part81();
	void part85();
	void part79AnimateVoskHead(int frame);
	void part85AnimateVoskHead(int frame);
	void part90();
	void part95();
	void partCredits();
	void partYsolde();
	void partMaze();
	// The dispatcher's rows for the cutscenes 740 and 800, which keep the room code.
	void partShipCutsceneRoom();
	void partCutscene80Room();
	// The placeholder room of the stand-ins: a blank room whose exit leaves for exitCode.
	void runPlaceholderRoom(int16 exitCode);
	// Shows a blank screen for units time units (a stand-in's page); false after a quit.
	bool showStandInPage(int units);

	// Global actions.
	void partMainExecuteAction(int action);
	void partMainUpdateObjectState(int part);
	void partMainLookAtNewspaper();
	void partMainLookAtPhoto();
	void partMainLookAtPapyrus(bool firstReading);
	void partMainLookAtPapyrusAgain();
	void partMainUpdateFiguresOnPaper(int delay);
	void partMainWaitForClick();
	// The global actions with a handler of their own.
	void partMainSayAboutNothing();
	void partMainSayOneOf16();
	void partMainSayOneOf20();
	void partMainSayOneOf26();
	void partMainSayOneOf1();
	void partMainAction46();
	void partMainAction48();
	void partMainAction50();
	void partMainAction51();
	void partMainAction58();
	void partMainAction61();
	void partMainAction62();
	void partMainAction63();
	void partMainAction64();
	// A document shown full screen: the screen and palette kept, the document's picture and
	// palette loaded; afterwards they come back.
	Common::Array<uint8> beginDocument(int pictureId, int paletteId);
	void endDocument(const Common::Array<uint8> &saved);
	// The hero's lines placed at a point of a document, waited for.
	void sayOverDocument(int x, int y, const Common::Array<DialogueText> &lines);

	// The room scripts: shared pieces of the part families (parts/room_script.cpp).
	// Whether an unlisted action code of the game part only warns (else it is a fatal error).
	static bool partWarnsOnUnhandledAction(int gamePart);
	// The dialogue words of the conversation that the entry routine of the game part (its floppy
	// routine for `floppy`) reopens after a load under the number `id`, or null when it reopens
	// none by that number.
	static const int32 *resumedConversationWords(int gamePart, bool floppy, uint8 id);
	// Reports an action code that the handler `handler` does not list.
	void partUnhandledAction(const char *handler, int action, bool warnOnly);
	// Warns of an action code the game only warns of, told once for the room's action resource's
	// file (a code clicked again, or another one of the same file, is not told again).
	void warnOfUnhandledAction(const char *what, int action);
	// Places the hero standing at (x, y) and draws him there.
	void placeVosk(int x, int y, int facing, int frame);
	// The standard walk-in: from (x0, y0) along a path to (x1, y1), waited for.
	void walkVoskIn(int x0, int y0, int facing, int x1, int y1);
	// The standard end of an entry routine: no fade after a load, the whole palette for 255
	// (unless the part keeps the panels even then), else the room's colours.
	void fadeOutLeavingPart(bool wholePaletteOnQuit = true);
	// The standard loop of a part: runPartLoop while the room code lies in first..last.
	void runPartLoopWhile(int first, int last);
	// Decodes frame n of the frame table at `table` (words counted from `base`) onto the screen;
	// keepText keeps the pixels of the dialogue text colours.
	void decodeAnimTableFrame(int table, int base, int n, bool keepText = false);
	// Draws `count` pictures of w x h onto the screen, from animOffset on by `step` bytes, one on
	// each frame of tick phase 0, the background routine running on every frame.
	void playAnimRects(int screenOffset, int animOffset, int step, int w, int h, int count,
	                   BackgroundCallback background);
	// Copies a w x h block of the animation buffer (rows of w bytes) into the room image layer.
	void copyAnimToRoom(int roomOffset, int animOffset, int w, int h);
	// The area record of mask value n.
	RoomAreaRecord &roomArea(int n) { return _roomObjectAreasTable[n & 0xFF]; }

	// Game part 4: the map.
	void part4();
	void part4ExecuteAction(int action);
	// Game parts 5 and 6: the two scrolling rooms of the photographer.
	void part5();
	void part5ExecuteAction(int action);
	void part5ApplyPaperState(int object);
	void part5TakePaper();
	void part5ScrollRight();
	void part5WalkVoskToScene();
	void part5UpdateBackground();
	void part6();
	void part6ExecuteAction(int action);
	void part6SetPhotographerState(int object);
	void part6UpdateBackground();
	void part6AnimatePhotographer(int frame);
	void part6TalkToPhotographer();
	void part6HandlePhotographerDialogue();
	void part6UpdatePhotographerDialogue(int phase);
	void part6DecodePhotographerTalkingFrame(int frame);
	void part6TakeCamera();
	void part6GiveAnythingToPhotographer();
	void part6GiveRocketToPhotographer();
	void part6ScrollLeft();
	void part6DrawBackgroundOverPhotographer();
	void part5And6DrawPaperFrame(int frame);
	void part5And6SavePhotographerBackground();
	void part5And6DrawPhotographer();
	void part5And6DrawTripod(bool onScreen);
	void part5And6DrawCamera(int frame);
	// Palette cycling and street sounds of both rooms.
	void part5And6CyclePalette();
	void part5And6PlayStreetSound();
	// A scroll between two rooms side by side (parts 5 and 6, parts 10 and 11): the picture
	// moves by 8 columns a step while the hero walks, the other room's picture (or the piece of
	// it that scrolls into view) entering from the animation buffer (rows of pieceWidth bytes).
	struct RoomScroll {
		const char *name;   // the routine named by its fatal errors
		bool right;         // the hero walks right, the picture moves left
		int heightsId;      // the hero's y for every x from minX on, one byte each
		int maskId;         // the foreground mask over the hero (0: none)
		int pieceWidth;
		int steps;          // steps of 8 columns
		int walkSteps;      // the steps the hero walks
		int startX;         // the hero's x at the start; minX the least x he may reach
		int minX;
		int heroLeft;       // his picture's first column, left of x
		int endDx;          // added to x for the other room's coordinates at the end
		int16 endCode;
		bool resetTicks;    // the tick counter starts at 8
		BackgroundCallback background; // null: none
	};
	void scrollRooms(const RoomScroll &scroll);

	// Game parts 0 to 2 and 7 to 9.
	// Game part 0: the starting room.
	void part0();
	void part0ExecuteAction(int action);
	void part0ApplyObjectState(int object);
	void part0EntryAnimation();
	void part0WalkInFromCloset();
	void part0EnterFromBelow();
	// Game part 1: the room of three scenes.
	void part1();
	void part1ExecuteAction(int action);
	void part1CloseWindow();
	void part1PigeonsCutscene();
	void part1Explosion();
	void part1DrawVosk();
	void part1DrawRoof();
	void part1DrawVosksEyes(int frame);
	void part1DrawPigeons(int frame);
	// Game part 2: the trunk and the dynamite.
	void part2();
	void part2ExecuteAction(int action);
	void part2ApplyObjectState(int object);
	void part2SearchTrunk();
	void part2Search();
	void part2SearchRefused();
	void part2PullAtWall(int base, int frameSize, int w, int h, int screenOffset, int sound);
	void part2LightUpDynamite();
	void part2WalkWhileFuseBurns(int x0, int y0, int x1, int y1);
	void part2UpdateFuse();
	void part2DrawFuseSpark(int frame);
	// Game part 7: the hall with two doors.
	void part7();
	void part7ExecuteAction(int action);
	void part7DrawDoorState(int door);
	void part7OpenCloseDoor(int door, bool open);
	void part7DrawScaledVosk(int step, int facing, int frame, int dyPos);
	void part7EnterFromOutside();
	void part7ExitToOutside();
	// Parts 7 and 8: a door swung open or shut (two pictures) and its state byte set; when it
	// already is as asked the hero says so and false is answered.
	bool part7And8SwingDoor(uint8 &state, bool open, int screenOffset, int base, int step, int w, int h);
	// Game part 8: the dean's office.
	void part8();
	void part8LoadRoom();
	void part8ExecuteAction(int action);
	void part8ApplyObjectState(int object);
	void part8DrawDoor(bool open);
	void part8DrawDean();
	void part8DrawDeanTalkingFrame(int frame);
	void part8UpdateDeanDialogue(int phase);
	void part8DrawSecretaryTalkingFrame(int frame);
	void part8UpdateSecretaryDialogue(int phase);
	void part8TakeNewspaper();
	void part8TakeBook();
	void part8TalkToDean();
	void part8HandleDeanDialogue();
	void part8GiveBottleToDean();
	void part8LeaveOffice();
	void part8DeanDrinksBottle();
	void part8DeanPassesOut();
	void part8HandleIntercomDialogue();
	void part8DeanCallsSecretary();
	// Game part 9: the secretary's office, and the scene of her leaving.
	void part9();
	void part9SecretaryLeaves();
	void part9ExecuteAction(int action);
	void part9ApplyObjectState(int object);
	void part9DrawSecretaryFrame(int frame, bool alsoRoom);
	void part9AnimateDoor(bool open);
	void part9DrawOpenClosetFrame(int frame);
	void part9OpenCloset(bool open);
	void part9TakeCostumeFromCloset();
	void part9OpenFileCabinet();
	void part9DrawSecretaryTalkingFrame(int frame);
	void part9UpdateSecretaryDialogue(int phase);
	void part9UpdateBackground();
	void part9TalkToSecretary();
	// Shared by the parts above: the hero drawn on one step of a climb at (x, y), scaled to
	// 3 * step + 23 rows; and a walk from where he stands to (x1, y1), waited for.
	void drawClimbingVosk(int x, int y, int step, int facing, int frame, int dyPos);
	void walkVoskFromHere(int x0, int y0, int x1, int y1, bool standAtEnd);
	// The same path, the walk left to the caller.
	void startWalkFromHere(int x0, int y0, int x1, int y1, bool standAtEnd);
	// The hero drawn at (x, y) from behind, stepping through a door (a step of dxPos, dyPos).
	void stepVoskThroughDoor(int x, int y, int dxPos, int dyPos);

	// Game parts 10 to 16.
	// Shared by the room scripts of these parts: the eight scale fields of a step record; one
	// step drawn by hand on _walkData[0] (standing, or with the next walk frame), then a wait;
	// `count` such steps in place with the height changing by heightStep from firstHeight, the
	// first or the last standing; and a walk along a path, waited for (fromCurrent: the hero
	// starts from where he stands; standAtEnd: the last record is standing).
	struct StepScale {
		uint8 clipStartX;
		int16 clipWidth;
		int16 scaledHeight;
		uint8 movedRight;
		int16 dxPos;
		uint8 movedDown;
		int16 dyPos;
		uint8 scale;
		void applyTo(WalkData &r) const;
	};
	void stepVosk(int x, int y, int facing, const StepScale &scale, bool standing, int waitUnits);
	void stepVoskInPlace(int x, int y, int facing, StepScale scale, int heightStep, int count, bool standFirst,
	                     int waitUnits);
	void walkVoskPath(int x0, int y0, int x1, int y1, bool fromCurrent, bool standAtEnd);
	// The same path made ready without waiting for it.
	void setUpVoskPath(int x0, int y0, int x1, int y1, bool fromCurrent, bool standAtEnd);
	// The walk area of the area record under (x, y), and setting it.
	uint8 &walkAreaUnder(int x, int y);
	// The walk step of a scripted walk on the walk phases (the facing taken from the records
	// for -1): the hero stops once the path has been drawn.
	void walkStepOnTick(int facing);
	// Frame n of the frame table at `table` (words counted from `base`) decoded into a 320-wide
	// buffer of dstSize bytes; with zeroTransparent its pixels of colour 0 leave the buffer as it is.
	void decodeTableFrameTo(uint8 *dst, int dstSize, int table, int base, int n, bool keepText,
	                        bool zeroTransparent = false);
	// Game parts 10 and 11: the two scrolling rooms outside the hall.
	void part10();
	void part10ExecuteAction(int action);
	void part10TakeHamburger();
	void part10ScrollLeft();
	void part10And11DrawObjectState(int object);
	// The animations both rooms load after the other's picture.
	void part10And11LoadAnimations();
	void part11();
	void part11ExecuteAction(int action);
	void part11ApplyObjectState(int object);
	void part11TakeSlug();
	void part11TakeBottle();
	void part11UseButterflyNetWithHole();
	// The three pictures at the hole from animOffset on.
	void part11DrawHoleFrames(int animOffset);
	void part11ScrollRight();
	// Game part 12: the church square, the priest and the exorcism.
	void part12();
	void part12ExecuteAction(int action);
	void part12ApplyObjectState(int object);
	void part12UpdateBackground();
	void part12UpdatePriestDialogue(int phase);
	void part12HandlePriestDialogue();
	void part12GoToPath();
	void part12TryEnterChurch();
	void part12UseResinWithStone();
	void part12EnterChurch();
	void part12ExorcismCutscene();
	void part12EnterFromPath();
	void part12EnterFromChurch();
	void part12DisablePathBehindChurch();
	void part12PaintOverLizard();
	void part12DrawIdlePriest();
	void part12DrawEntrance();
	void part12DrawPriestTalkingFrame(int frame);
	// Frame n of the door table onto the screen (keeping the text), or onto the screen and the
	// room layer.
	void part12DrawDoorFrame(int n, bool toRoom);
	// A frame of one of the lizard's tables onto the screen.
	void part12DrawLizardFrame(bool tableA, int n);
	// The scripted walks with the lizard: the walk step each frame, `last` lizard frames of
	// table A or B on the (2, 32) phases while the lizard is there.
	void part12WalkWithLizard(bool tableA, int last);
	// Game part 13: inside the church.
	void part13();
	void part13ExecuteAction(int action);
	void part13ApplyObjectState(int object);
	void part13GoToPlatform();
	void part13ExitChurch();
	void part13EnterFromRight();
	void part13EnterFromBelow();
	// Game part 14: the church mosaic puzzle, the candles and the way to the maze.
	void part14();
	void part14ExecuteAction(int action);
	void part14ApplyObjectState(int object);
	void part14LoadRoom();
	void part14LoadAnimation();
	void part14GoToChurchBell();
	void part14LookAtPuzzle();
	void part14ShowPuzzle();
	void part14LoadChurchMosaicData();
	uint8 mosaicSentenceColor(int index) const;
	void part14PushStone(int screenOffset, int width, int lastRow, int pictureOffset);
	void part14GoBackToChurch();
	void part14EnterMaze();
	void part14UseMatchesOnCandles();
	void part14UpdateCandleFlicker();
	void part14CandleFlicker(int state);
	void part14BrotherReveal(int first, int last);
	void part14DrawEntrance();
	void part14EnterFromChurch();
	void part14EnterFromChurchBell();
	void part14EnterFromMaze();
	// Colours 192-207 darkened by 5 (0 where the room's value is below 6), or restored.
	void part14DarkenHeroColors(bool darken);
	// The hover sentence of the mosaic for a kind (1 nothing, 2 a stone, 3 the way back).
	void part14DrawMosaicSentence(int kind, int colorIndex);
	// Game part 15: Fennel's room, the cuckoo clock and the floppy variant.
	void part15();
	void part15ExecuteAction(int action);
	void part15ApplyObjectState(int object);
	void part15WalkIn();
	void part15LeaveRoom();
	void part15TalkToFennel();
	void part15HandleFennelDialogue();
	void part15UpdateFennelDialogue(int phase);
	void part15GiveProjectToFennel();
	void part15GiveMoneyToFennel();
	// The two hand-overs of the CD family: the project (true) or the money.
	void part15GiveToFennel(bool project);
	void part15UpdateBackground();
	void part15AnimateFennelIdle();
	void part15UpdateCuckooClock();
	void part15WaitForCuckooClock();
	void part15DrawCuckooFrame(int frame);
	void part15DrawVoskAndFennelScene(int frame);
	void part15DrawFennelTalking(int frame);
	void part15DrawFennelIdleFrame(int frame);
	void part15Floppy();
	void part15FloppyExecuteAction(int action);
	void part15FloppyApplyObjectState(int object);
	void part15FloppyEnterFromStreet();
	void part15FloppyEnterFromStairs();
	void part15FloppyLeaveToStreet();
	void part15FloppyGoUpstairs();
	void part15FloppyGiveProjectToFennel();
	void part15FloppyGiveMoneyToFennel();
	void part15FloppyGiveToFennel(bool project);
	void part15FloppyHandOver();
	void part15FloppyUpdateBackground();
	void part15FloppyDrawFigure(int kind, int frame);
	// The walks of both families through a door: a straight path from (x0, y0) to (x1, y1) over
	// the area under (areaX, areaY), which is walkable while the path is built (and stays so
	// with keepArea); fromCurrent: the hero starts from where he stands.
	void part15WalkThroughDoor(int x0, int y0, int x1, int y1, int areaX, int areaY, bool fromCurrent, bool keepArea);
	// Fennel's lines: in the CD family with his talking face, in the floppy one at his place.
	void part15FennelSays(const Common::Array<DialogueText> &lines);
	// The end of a hand-over that Fennel accepted: the state byte set, and the closing lines
	// (the last of the two objects sends the game on to 780).
	void part15EndHandOver(bool project);
	// Game part 16: the flask room and the photo cutscene.
	void part16();
	void part16ExecuteAction(int action);
	void part16ApplyObjectState(int object);
	void part16LoadRoom();
	void part16LoadAnimation();
	void part16EnterScene();
	void part16TakeFlask();
	void part16PhotoCutscene();
	void part16DisplayPhoto();
	void part16DrawTalkingFrame(int frame);
	void part16UpdateYsoldePembrookDialogue(int phase);
	void part16UpdateYsoldeDialogue(int phase);
	// Frames first to last of the scene table, each followed by a wait.
	void part16PlaySceneFrames(int first, int last, int waitUnits);

	// Game parts 17 to 26.
	// The corridor rooms' shared pieces (parts/corridor.h, parts/part_corridor.cpp).
	struct CorridorWalk;
	struct CorridorDoorFrame;
	struct CorridorDoor;
	struct CorridorRoom;
	struct PartAction;
	// Runs the row of `action` (the hero says its lines with voskSay); an action that no row
	// lists is the fatal "<handler> unhandled action %d".
	void runPartAction(const PartAction *rows, uint count, int action, const char *handler);
	void runCorridorRoom(const CorridorRoom &room);
	// The walk of `w`, waited for with `waiter` (null: waitForVoskMove, no callback, not skippable).
	void corridorWalk(const CorridorWalk &w, PartRoutine waiter = nullptr);
	void corridorOpenDoor(const CorridorDoor &door);
	void corridorCloseDoor(const CorridorDoor &door);
	void corridorMoveDoor(const CorridorDoor &door, bool open);
	// The door's block into the room image and its default verb, by its state byte.
	void corridorDrawDoorState(const CorridorDoor &door);
	void corridorDrawDoorBlock(const CorridorDoor &door, bool open);
	// Walks through the open door and answers true (the caller sets the next code when
	// setCode is false); nothing happens and false while it is closed.
	bool corridorWalkThroughDoor(const CorridorDoor &door, bool setCode, PartRoutine waiter = nullptr);
	void corridorWalkOutOfDoor(const CorridorDoor &door, PartRoutine waiter = nullptr);
	// A frame drawn onto the screen behind the hero and the texts and into the room image, the
	// cursor hidden meanwhile.
	void corridorDrawBehindHero(int screenOffset, int animOffset, int w, int h);
	// Game part 17: the college front, Dorrin and Tobble, and the winding path.
	void part17();
	void part17ExecuteAction(int action);
	void part17ApplyObjectState(int object);
	void part17UpdateBackground();
	void part17WalkIn(bool skip);
	void part17LeaveThroughPath(bool skip);
	void part17WalkFromMap(bool skip);
	void part17WalkFromCollege();
	void part17TalkToDorrinAndTobble();
	void part17DorrinDialogueAndTail();
	void part17HandleDorrinDialogue();
	void part17UpdateTobbleDialogue(int phase);
	void part17UpdateDorrinDialogue(int phase);
	void part17SwapFolders();
	void part17SetYScaleRamp();
	void part17ClearEntryAreas();
	void part17DisableArea(int area);
	void part17ChangePathZIndex(int frontY);
	void part17PaintFirstFrameOfDorrinAndTobble();
	void part17DorrinToTobbleAnimFrame(int n);
	void part17TobbleTalkingAnimFrame(int n);
	void part17DorrinToVosk(int n);
	// Actions 101 and 105: the walks of this part (game part 77 walks them with skip set).
	void part17WalkInToCollege();
	void part17LeaveForTheMap();
	// Dorrin's head at the animation offset onto the screen, keeping the screen's text colours
	// (or colours 0 and 240), and into the room image.
	void part17DrawDorrinHead(int animOffset, bool keepBlack);
	// After the talk and the swap: the hero walks from Dorrin to (143, 123).
	void part17WalkAwayFromDorrin();
	void part17BuildPathThroughArea(int x, int y, int x0, int y0, int x1, int y1);
	// A leg of the path from a placed step: from (x, y) to (toX, toY) while the area under (x, y)
	// is walk area 4; answers whether it (or a leg before it, `skipped`) was skipped.
	bool part17WalkPlacedLeg(int x, int y, int facing, const int16 *scale, int toX, int toY,
	                         BackgroundCallback callback, bool skipped);
	// Game parts 18 and 19: action k (0 to 2) of the three lines spoken from the stalls.
	bool part18And19SayFromStall(int k, int text, int speech);
	// Game part 18: the men's room.
	void part18();
	void part18LoadRoom();
	void part18LoadAnimation();
	void part18SetUpRoom();
	void part18ExecuteAction(int action);
	void part18UseSlugOnGrating();
	void part18UseBottleOnTap();
	void part18ApplyObjectState(int object);
	void part18WalkIn();
	// Game part 19: the ladies' room and the slug scene.
	void part19();
	void part19ExecuteAction(int action);
	void part19LookAtSink();
	void part19UsePapyrusOnDryer();
	void part19SlugCutscene();
	void part19UpdateWomenDialogue(int phase);
	void part19UpdateBackground();
	void part19ApplyObjectState(int object);
	void part19WalkIn();
	void part19EnterAndLeave();
	void part19DrawTalkingFrame(int n);
	// Game part 20 (version 3): a stretch of corridor.
	void part20Floppy();
	void part20FloppyExecuteAction(int action);
	void part20FloppyEnterFromLeft();
	void part20FloppyEnterFromRight();
	// Game part 21: the physics corridor, Ysolde, the note and the sandwiches.
	void part21();
	void part21ExecuteAction(int action);
	void part21LeaveLeft();
	void part21LeaveRight();
	void part21EnterPhysicsClass();
	void part21OpenPhysicsDoor();
	void part21ClosePhysicsDoor();
	void part21TalkToYsolde();
	void part21HandleYsoldeDialogue();
	void part21UseNoteWithSandwiches();
	void part21YsoldeTakesNote();
	void part21ApplyObjectState(int object);
	void part21EnterFromLeft();
	void part21EnterFromRight();
	void part21EnterFromPhysicsClass();
	void part21WaitForVoskWalkWithAnimation();
	void part21UpdateBackground();
	void part21DrawYsoldeFrameComposited(int n);
	void part21SetYsoldeBackgroundFrame(int n);
	void part21DrawYsolde();
	void part21DrawClosedDoor();
	void part21DrawOpenDoor();
	void part21UpdateYsoldeCompositedDialogue(int phase);
	void part21UpdateYsoldeBackgroundDialogue(int phase);
	void part21UpdateYsoldeNoteDialogue(int phase);
	void part21Floppy();
	void part21FloppyExecuteAction(int action);
	void part21FloppyLeaveLeft();
	void part21FloppyLeaveRight();
	void part21FloppyEnterPhysicsClass();
	void part21FloppyOpenPhysicsDoor();
	void part21FloppyClosePhysicsDoor();
	void part21FloppyTalkToYsolde();
	void part21FloppyHandleYsoldeDialogue();
	void part21FloppyUseNoteWithSandwiches();
	void part21FloppyYsoldeTakesNote();
	void part21FloppyApplyObjectState(int object);
	void part21FloppyEnterFromLeft();
	void part21FloppyEnterFromRight();
	void part21FloppyEnterFromPhysicsClass();
	void part21FloppyUpdateBackground();
	void part21FloppyDrawYsoldeFrameComposited(int n);
	void part21FloppyUpdateYsoldeDialogue(int phase);
	void part21FloppyUpdateYsoldeNoteDialogue(int phase);
	void part21FloppyDrawYsoldeHead(int n);
	void part21FloppyDrawYsoldeNoteHead(int n);
	// Pieces both families share: Ysolde's idle cycle drawn with the family's frames, a way out
	// (her scene first when the note lies there), the lines of her scene, and its end.
	void part21IdleCycle(void (VoskEngine::*drawFrame)(int));
	void part21Leave(bool floppy, bool left);
	void part21SayNoteLines(const int *where, const Common::Array<DialogueText> &lines, DialogueCallback talk,
	                        BackgroundCallback background);
	void part21FinishNoteScene(bool floppy);
	// Game part 22: the church bell room.
	void part22();
	void part22ExecuteAction(int action);
	void part22Enter();
	void part22Leave();
	void part22LookAtBell();
	void part22ScrollStep(int n);
	void part22VoskStep(int facing, int step);
	void part22ApplyObjectState(int object);
	// Game part 23: the ladies' room door and Brannt.
	void part23();
	void part23ExecuteAction(int action);
	void part23ApplyObjectState(int object);
	void part23WalkFromLeft();
	void part23WalkFromRight();
	void part23WalkFromDoor();
	void part23EnterLadiesRoom();
	void part23OpenDoor();
	void part23CloseDoor();
	void part23UpdateBackground();
	void part23DrawDoor(int k);
	void part23DrawBrannt();
	void part23DrawBranntFrame(int k);
	void part23Floppy();
	void part23FloppyExecuteAction(int action);
	void part23FloppyApplyObjectState(int object);
	void part23FloppyEnterFromLeft();
	void part23FloppyEnterFromRight();
	void part23FloppyEnterFromLadiesRoom();
	void part23FloppyEnterLadiesRoom();
	void part23FloppyOpenDoor();
	void part23FloppyCloseDoor();
	// The door slams when the women have sent the hero out.
	void part23SlamDoorIfSentOut(const CorridorDoor &door, int lineSpeech);
	// Game part 24: the chemistry classroom door, the way to the library, Tillie and Corwen.
	void part24();
	void part24ExecuteAction(int action);
	void part24ApplyObjectState(int object);
	void part24EnterChemistryClass();
	void part24GoToLibrary();
	void part24EnterFromLeft();
	void part24EnterFromRight();
	void part24EnterFromChemistryClass();
	void part24OpenDoor();
	void part24CloseDoor();
	void part24UpdateBackground();
	void part24DrawTillieTalkingFrame(int k);
	void part24DrawCorwenTalkingFrame(int k);
	void part24DrawClosedDoor();
	void part24DrawOpenDoor();
	void part24Floppy();
	void part24FloppyExecuteAction(int action);
	void part24FloppyApplyObjectState(int object);
	void part24FloppyEnterChemistryClass();
	void part24FloppyEnterFromLeft();
	void part24FloppyEnterFromRight();
	void part24FloppyEnterFromChemistryClass();
	void part24FloppyOpenDoor();
	void part24FloppyCloseDoor();
	// Game part 25: the men's room door.
	void part25();
	void part25ExecuteAction(int action);
	// Action 102: one of three remarks.
	void part25TalkToSomeone();
	void part25ApplyObjectState(int object);
	void part25EnterFromLeft();
	void part25EnterFromRight();
	void part25EnterFromMensToilet();
	void part25EnterMensToilet();
	void part25OpenDoor();
	void part25CloseDoor();
	void part25DrawClosedDoor();
	void part25DrawOpenDoor();
	void part25Floppy();
	void part25FloppyExecuteAction(int action);
	void part25FloppyApplyObjectState(int object);
	void part25FloppyEnterFromLeft();
	void part25FloppyEnterFromRight();
	void part25FloppyEnterFromMensToilet();
	void part25FloppyEnterMensToilet();
	void part25FloppyOpenDoor();
	void part25FloppyCloseDoor();
	// Game part 26: the laboratory door and Miss Trevane.
	void part26();
	void part26ExecuteAction(int action);
	void part26ApplyObjectState(int object);
	void part26OpenDoor();
	void part26CloseDoor();
	void part26EnterLab();
	void part26EnterFromRight();
	void part26EnterFromLaboratory();
	void part26UpdateBackground();
	void part26DrawMissTrevaneFrame(int k);
	void part26DrawClosedDoor();
	void part26DrawOpenDoor();
	void part26Floppy();
	void part26FloppyExecuteAction(int action);
	// Action 105 of the floppy family: one of three remarks.
	void part26FloppyTalkToMissTrevane();
	void part26FloppyApplyObjectState(int object);
	void part26FloppyOpenDoor();
	void part26FloppyCloseDoor();
	void part26FloppyEnterLab();
	void part26FloppyEnterFromRight();
	void part26FloppyEnterFromLaboratory();
	// Back from the laboratory straight from the photo scene: the hero's lines, then the panels.
	void part26ReturnFromPhotoScene(bool floppy);

	// Game parts 27 to 32.
	// Shared walks: the hero placed at (x0, y0) with the default scale but for its first two
	// fields, then walked to (x1, y1) along a simple path or one through the walk areas; a path
	// from (x0, y0) appended to the current one; and the wait for a path just built.
	void walkVoskFrom(int x0, int y0, int facing, int clipStartX, int clipWidth, int x1, int y1, bool simple);
	void walkVoskAlong(int x0, int y0, int x1, int y1, bool simple);
	void waitForVoskWalk();
	// The same without setting the last record's frame.
	void waitForVoskPath();
	// The facing of records 1 to _walkDataLastIndex of the path just built.
	void setWalkFacings(int facing);
	// Ten steps on a stair at (x, y), the hero shrinking from 50 to 23 rows going down or
	// growing coming up, each drawn and followed by a wait of 15.
	void stepVoskOnStairs(int x, int y, int facing, bool down, int dyPos);
	// Up the stairs at (x, y), then a walk to (x1, y1) over the stair's area, given walk area
	// `area` while the path is built.
	void climbStairsAndWalkIn(int x, int y, int dyPos, int area, int x1, int y1, bool simple);
	// Decodes onto the screen the run-length frame whose 16-bit word lies at wordAt of a buffer,
	// the frame's data at the word's value plus base.
	void decodeFrameByWord(const uint8 *buffer, int bufferSize, int wordAt, int base, bool keepText);
	// A frame of a figure drawn behind the hero and the text, also into the room layer, with the
	// cursor hidden meanwhile; refreshTextUnder: a text shown over it is erased to the new frame.
	void drawFigureFrame(int screenOffset, int animOffset, int w, int h, bool refreshTextUnder);
	// The default verb of room object `object` in the action data.
	uint8 &roomObjectDefaultVerb(int object);
	// The area record that the room mask selects at (x, y).
	RoomAreaRecord &roomAreaUnder(int x, int y);
	// Game part 27: the lockers.
	void part27();
	void part27ExecuteAction(int action);
	void part27ExamineLockers(int seenSpeech, int firstSpeech);
	// The areas and the default verb that the locker's and the row's states give.
	void part27ApplyLockerAreas(int object, int doorArea, int rowArea);
	void part27ApplyObjectState(int object);
	void part27DrawClosedLocker();
	void part27DrawOpenLocker();
	void part27DrawLockerFrame(int frame);
	void part27DrawReachingFrames();
	void part27OpenDorrinLocker();
	void part27CloseLocker();
	void part27OpenLocker();
	void part27UseFlaskOnLocker();
	void part27EnterFromLeft();
	void part27EnterFromLibrary();
	void part27Floppy();
	void part27FloppyExecuteAction(int action);
	void part27FloppyApplyObjectState(int object);
	void part27FloppyDrawLockerFrame(int frame);
	void part27FloppyOpenDorrinLocker();
	void part27FloppyCloseDorrinLocker();
	void part27FloppyReachIntoLocker();
	void part27FloppyTakeBottle();
	void part27FloppyUseFlaskOnLocker();
	void part27FloppyEnterFromLeft();
	// Game part 28: Aveline's desk, the folder and the grades.
	void part28();
	// The loop of both editions, and what leaving the part does to the folder's state.
	void part28RunLoop();
	void part28ExecuteAction(int action);
	void part28ApplyObjectState(int object);
	void part28UpdateBackground();
	void part28UpdateAvelineDialogue(int phase);
	void part28TalkToAveline();
	void part28TakeFolder();
	void part28EnterFromRight();
	void part28EnterAndCheckGrades();
	// The room shown again for the grades and the hero walked in from the right edge at y.
	void part28ShowRoomForGrades(void (VoskEngine::*applyObjectState)(int), int y, int x1, int y1);
	void part28DrawAveline();
	void part28DrawAvelineTalkingFrame(int frame);
	void part28DrawFolder(int picture);
	void part28Floppy();
	void part28FloppyExecuteAction(int action);
	void part28FloppyApplyObjectState(int object);
	void part28FloppyUpdateBackground();
	void part28FloppyUpdateAvelineDialogue(int phase);
	void part28FloppyTalkToAveline();
	void part28FloppyTakeFolder();
	void part28FloppyEnterFromRight();
	void part28FloppyEnterAndCheckGrades();
	void part28FloppyDrawAveline();
	void part28FloppyDrawAvelineFrame(int frame);
	// Game part 30: the stairway and the meeting with Mirela.
	void part30();
	// The room, its action data and the handler of either edition, drawn with the panels' colours.
	void part30LoadRoom(const int32 *offsets, ActionCallback handler);
	void part30ExecuteAction(int action);
	// The actions of both editions (the floppy one without speech and with its own stairs).
	void part30Actions(int action, bool floppy);
	void part30ApplyObjectState(int object);
	void part30GoUpstairs();
	void part30GoDownstairs();
	void part30WalkInFromLeft();
	void part30WalkInFromUpstairs();
	void part30WalkInFromOutside();
	void part30WalkInFromRight();
	void part30MirelaCutscene();
	void part30MirelaAndVoskBumpIntoEachOther();
	void part30VoskCrossesArms();
	void part30MirelaLeaves();
	void part30SetMirelaFrame(int frame);
	void part30UpdateMirelaDialogue(int phase);
	void part30HandleMirelaDialogue();
	// The hero's record placed for the scene's picture (not drawn).
	void part30PlaceVoskForScene(int x, int y, int facing);
	// The panels back and the meeting done.
	void part30EndMirelaCutscene();
	void part30Floppy();
	void part30FloppyExecuteAction(int action);
	void part30FloppyApplyObjectState(int object);
	void part30FloppyGoUpstairs();
	void part30FloppyGoDownstairs();
	void part30FloppyWalkInFromLeft();
	void part30FloppyWalkInFromUpstairs();
	void part30FloppyWalkInFromOutside();
	void part30FloppyWalkInFromRight();
	void part30FloppyMirelaCutscene();
	void part30FloppyMirelaAndVoskBumpIntoEachOther();
	void part30FloppyVoskCrossesArms();
	void part30FloppyMirelaLeaves();
	void part30FloppyDrawCutsceneFrame(int frame, bool keepText);
	void part30FloppyUpdateMirelaDialogue(int phase);
	void part30FloppyHandleMirelaDialogue();
	// Game part 31: the upper landing, the locked door and Rimwald.
	void part31();
	void part31ExecuteAction(int action);
	void part31ApplyObjectState(int object);
	void part31UpdateBackground();
	void part31SetRimwaldFrame(int frame);
	void part31DrawRimwaldFrame(int frame);
	void part31EnterAstronomyLab();
	void part31OpenDoor();
	void part31UseKeysWithDoor();
	// Door frames in turn, each but the last two followed by `delay`, the last but one by
	// lastDelay (0: none); a sound before the last frame.
	void part31DrawDoorSequence(const uint8 *frames, int count, int delay, int lastDelay, int soundId,
	                            void (VoskEngine::*drawFrame)(int));
	void part31DrawDoorFrame(int frame);
	void part31GoDownstairs();
	void part31EnterFromLeft();
	void part31EnterFromAstronomyLab();
	void part31EnterFromDownstairs();
	void part31EnterFromRight();
	void part31DrawOpenDoor();
	void part31Floppy();
	void part31FloppyExecuteAction(int action);
	void part31FloppyApplyObjectState(int object);
	void part31FloppyEnterAstronomyLab();
	void part31FloppyOpenDoor();
	void part31FloppyUseKeysWithDoor();
	void part31FloppyGoDownstairs();
	void part31FloppyEnterFromLeft();
	void part31FloppyEnterFromAstronomyLab();
	void part31FloppyEnterFromDownstairs();
	void part31FloppyEnterFromRight();
	void part31FloppyDrawDoorFrame(int frame);
	// Game part 32: the astronomy laboratory and the telescope.
	void part32();
	void part32ExecuteAction(int action);
	void part32WalkIn();
	void part32WalkToControls();
	void part32UseControls();
	void part32Controls();
	int part32ControlKeyAtCursor() const;
	void part32SelectDeclination();
	void part32SelectAscension();
	// The loop of the selected field (1 declination, 2 ascension) until the panel closes; a
	// field selected from within it becomes the field the loop serves.
	void part32RunField(int field);
	// A key pressed with a field selected; false when a digit is refused.
	bool part32DeclinationKey(int key);
	bool part32AscensionKey(int key);
	void part32EnterCoordinates();
	int part32AnimateDeclination();
	int part32AnimateAscension();
	void part32ControlsIdle(int colour);
	void part32ExitControls();
	void part32PlayClickSound();
	void part32CopyControlColor(int to, int from);
	void part32DrawDigit(int position, int digitIndex, int key);
	void part32EraseDigit(int position, int digitIndex);
	void part32Scene();
	void part32LoadTowerScene();
	void part32LoadGirlScene();
	void part32DrawTowerConversationFrame(int frame);
	void part32UpdateSpeakerADialogue(int phase);
	void part32UpdateSpeakerBDialogue(int phase);
	void part32SaySpeakerA(const Common::Array<DialogueText> &lines);
	void part32SaySpeakerB(const Common::Array<DialogueText> &lines);
	void part32SceneTowerConversation();
	// The tower's view in frame `frame`, with one line said over it.
	void part32SceneTowerView(int frame, const DialogueText &line);
	void part32SceneTowerEmpty();
	void part32SceneNothing();
	void part32SceneGirl();

	// Game parts 33 to 68.
	// The work layer of a scroll (the room mask): the room image moved `shift` columns left
	// (right: the view moves right) or right, and the piece of the neighbouring room kept at the
	// start of the animation buffer (rows of pieceWidth) entering from the other side.
	void composeScrollLayer(bool right, int shift, int pieceWidth);
	// The end of a standard walk: the path from (x0, y0) to (x1, y1), its last record standing,
	// followed to its end (the background routine, when given, running on every frame).
	void walkVoskAlongPath(int x0, int y0, int x1, int y1, BackgroundCallback background = nullptr);
	// Builds the path from (x0, y0) to (x1, y1) with the area under (ax, ay) opened as walk area
	// `area` for the time of the build (closed again afterwards).
	void buildWalkPathThrough(int ax, int ay, uint8 area, int x0, int y0, int x1, int y1);
	// Copies conversation replies reply..reply + count - 1 (numbered from 1) into the dialogue
	// text rows from `text` on; false, with nothing copied, when they do not fit.
	bool copyDialogueReplies(int reply, int count, int text);
	// Decodes run-length frame n of the frame table at base + table onto a 320-wide buffer (the
	// screen or the room image layer), keeping the pixels of the dialogue text colours.
	void drawAnimTableFrame(uint8 *dst, int base, int table, int n);
	// Sets the eight scaling fields of a walk record.
	static void setWalkScaleFields(WalkData &r, int clipStartX, int clipWidth, int scaledHeight, int movedRight,
	                               int dxPos, int movedDown, int dyPos, int scale);
	// The area record under a point of the room.
	RoomAreaRecord &roomAreaAt(int x, int y) { return roomArea(_roomMask[y * kScreenWidth + x]); }
	// Game part 33: the library and Pembrook.
	void part33();
	void part33ExecuteAction(int action);
	void part33ApplyObjectState(int object);
	void part33UpdateBackground();
	void part33TakeAstronomyBooks();
	void part33TalkToPembrook();
	void part33ShowPhotoToPembrook();
	void part33GiveNoteToPembrook();
	void part33SayPembrook(const Common::Array<DialogueText> &lines);
	void part33HandlePembrookDialogue();
	void part33UpdatePembrookBodyDialogue(int phase);
	void part33UpdatePembrookHeadDialogue(int phase);
	void part33UpdatePembrookHeadDialogueWithStanding(int phase);
	void part33DrawPembrookBodyFrame(int frame);
	void part33DrawPembrookHeadFrame(int head);
	void part33DrawPembrookFrame();
	void part33DrawPembrookDesk(int picture);
	void part33DrawBooks(int picture);
	// One step up or down the stairs at his height on that step.
	void part33StepOnStairs(uint8 facing, int height);
	void part33WalkIn();
	void part33WalkOut();
	void part33PembrookWalksOut();
	void part33LoadRoom();
	void part33LoadAnimation();
	void part33LoadExtraTexts();
	// Game part 34: the old lady and Mirela; with the routines it shares with part 35.
	void part34();
	void part34ExecuteAction(int action);
	void part34ApplyObjectState(int object);
	void part34UpdateBackground();
	void part34TakeResin();
	void part34TalkToOldLady();
	void part34OldLadyConversation();
	void part34GiveLizardToOldLady();
	void part34MirelaConversation();
	void part34LoadMirelaScene(bool setNow);
	void part34DrawMirelaWalkingIn(bool withWaits);
	void part34ReloadParkAfterMirela();
	void part34ScrollRight();
	void part34OldLadyIdleAnimationFrame(int frame);
	void part34DrawMirelaFrame(int frame);
	void part34UpdateLadyDialogue(int phase);
	void part34UpdateMirelaDialogue(int phase);
	void part34WaitForVoskDialogue();
	void part34WaitForLadyDialogue();
	void part34WaitForMirelaDialogue();
	void part34WaitForSpeaker(DialogueCallback talk, int x, int y, int r, int g, int b);
	void part34QueueReplyText(int reply, int count, int speech, int &text);
	// The old lady's frames (and the hero's, for Mirela's scene) played one after another.
	void part34PlayLadyFrames(const Common::Array<int> &frames, int delay);
	void part34PlayMirelaFrames(int first, int last, int delay);
	// Says the lines queued from text 250 on at a speaker's place and waits for them.
	void part34SayQueued(int lines, int x, int y, int r, int g, int b);
	void part34SetConversationOffsets(const int32 *words);
	void part34And35DrawOldLadyFrame(uint8 *dst, int frame);
	void part34And35PickUpAnimation(int screenOffset, int base);
	void part34And35UpdateAmbientSound();
	// The scroll between parts 34 and 35: the picture moves by 8 columns a step.
	void part34And35Scroll(bool right);
	// Game parts 35, 36 and 37: the resin, the pen and the paper bin.
	void part35();
	void part35ExecuteAction(int action);
	void part35ApplyObjectState(int object);
	void part35TakeResin();
	void part35ScrollLeft();
	void part35ExitToMap();
	void part36();
	void part36ExecuteAction(int action);
	void part36ApplyObjectState(int object);
	void part36TakePen();
	void part36DrawPen(int state);
	void part36WalkIn();
	void part37();
	void part37ExecuteAction(int action);
	void part37ApplyObjectState(int object);
	void part37LookAtPaperBinTakePaper();
	void part37WalkIn();
	// Game part 50: before the maze.
	void part50();
	void part50ExecuteAction(int action);
	void part50EnterMaze();
	void part50EnterFromDoor();
	void part50EnterFromHill();
	void part50UpdateBackground();
	// Game part 68: the undertaker at the cemetery gate.
	void part68();
	void part68ExecuteAction(int action);
	void part68ApplyObjectState(int object);
	void part68LoadRoom();
	void part68DrawUndertaker(int frame);
	void part68DrawAmbient(int frame);
	void part68DrawVase(int state);
	void part68DrawPose(int frame);
	void part68DrawHandOver(int frame);
	void part68UpdateOwlsEyes();
	void part68PlayAmbientSound();
	void part68UpdateBackground();
	void part68UpdateBackgroundTalk();
	void part68SayKazimReplies(int phase);
	void part68SayKazim(const Common::Array<DialogueText> &lines);
	void part68SayKazimReplies(const int *replies, const int *speech, int count);
	void part68EnterFromRight();
	void part68EnterFromLeft();
	void part68EnterFromCemetery();
	void part68EnterAlong(int x0, int y0, int facing, const int *scale, int x1, int y1);
	void part68TakeVase();
	void part68GiveRecordsToKazim();
	void part68ChooseRandomNames(int code);
	void part68KazimLeaves();
	void part68Conversation();
	void part68TalkToKazim();
	void part68EnterCemetery();
	void part68SetGateWalkTo(int x, int y, int walkMode);

	// --- Fields ---
	const VoskGameDescription *_gameDescription;
	Common::RandomSource _rnd;

	// Music state.
	Common::ScopedPtr<MidiPlayer> _midiPlayer;
	Common::Array<uint8> _musicData;
	// The song resource _musicData holds (0 for none) and the times a song was read from the
	// data file: the floppy edition starts a song over at the next tick, and a song that ends at
	// once or is refused is started again from what was read.
	int _musicDataId;
	uint32 _musicLoads;
	// The scheduler's clock ticks run so far.
	uint32 _musicTicks;
	uint32 _musicLastMillis;
	int32 _musicElapsed;
	int32 _musicTempo;
	uint8 _musicGapCounter;
	uint8 _musicGapLength;
	bool _musicSuspended;
	int32 _musicBeforeInterlude;

	Common::File _dataFile;
	Common::File _tableFile;
	Common::File _soundFile;
	Audio::SoundHandle _sfxHandle;
	Audio::SoundHandle _speechHandle;
	int32 _optionsMenuState;
	Common::Array<Common::String> _optionsMenuTexts;
	Graphics::ManagedSurface _saveThumbnail;
	Common::ScopedPtr<Audio::PCSpeaker> _optionsSpeaker;
	bool _optionsSpeakerReady;

	// Surfaces and their pixels.
	Graphics::ManagedSurface _screenSurface, _roomImageSurface, _roomMaskSurface, _screenTextLayerSurface;
	Graphics::ManagedSurface _workBuffer100Surface, _inventoryPanelBufferSurface, _inventoryImagesBufferSurface;
	Graphics::ManagedSurface _inventoryPanelImageSurface, _verbsPanelImageSurface;
	Graphics::ManagedSurface _voskFramesSurfaces[4], _voskHeadFramesSurface, _animDataSurface;
	uint8 *_screenVGA;
	uint8 *_roomImage;
	uint8 *_roomMask;
	uint8 *_screenTextLayer;
	uint8 *_workBuffer100;
	uint8 *_inventoryPanelBuffer;
	uint8 *_inventoryImagesBuffer;
	uint8 *_inventoryPanelImage;
	int32 _inventoryPanelImageSize;
	uint8 *_verbsPanelImage;
	int32 _verbsPanelImageSize;
	uint8 *_voskFrames[4];
	uint8 *_voskHeadFrames;
	uint8 *_animData;
	int _animDataId; // the first resource of the animation buffer (0: none loaded)

	int32 _screenOffsetY;
	bool _quitRequested;
	bool _gameLoaded;
	uint8 _resumeDialogueId;
	uint8 _dialogueResumed;
	uint8 _walkPendingAfterLoad;
	uint8 _creditsState;

	GameState _gameState;

	uint8 _mazeRoom;
	uint8 _mazeFlag;
	const MazeNode *_mazeNode;
	uint32 _nextTimerTick;
	int32 _fastMode;

	int32 _gameVersion;
	uint32 _gameFeatures;
	uint8 _gameLanguage;
	Common::String _dataFileName;
	Common::String _soundFileName;
	int32 _mouseCursorFrame;
	bool _cursorVisible;
	bool _cursorWanted;

	// Text tables.
	char _globalDialogueTexts[kGlobalDialogueTextCount][kGlobalDialogueTextWidth];
	char _dialogueQuestions[kDialogueQuestionCount][2][kDialogueQuestionWidth];
	char _dialogueReplies[kDialogueReplyCount][kDialogueReplyWidth];
	char _verbPrepositions[kVerbPrepositionCount][kVerbPrepositionWidth];
	char _roomObjectNames[kRoomObjectNameCount][kObjectNameWidth];
	char _globalObjectNames[kGlobalObjectNameCount][kObjectNameWidth];
	char _verbsName[kVerbNameCount][kVerbNameWidth];
	int32 _textColumn;

	// The conversation in progress.
	uint16 _dialogueQuestionSpeech[MAX_DIALOGUE_QUESTIONS];
	uint16 _dialogueReplySpeech[MAX_DIALOGUE_REPLIES];
	uint8 _dialogueInfo[6];
	int32 _dialogueSelected;
	bool _dialogueEnded;

	// Room tables.
	uint8 _roomScaleColumns[320];
	uint8 _roomScaleRows[3][144];
	RoomAreaRecord _roomObjectAreasTable[256];
	uint8 _roomActionsTable[kRoomActionsTableSize];
	int _roomActionsId; // the action resource the table holds (0: none loaded)
	int32 _roomDataOffsets[kRoomDataOffsetsCount];

	// Actions and input.
	ActionCallback _executeActionSlots[2];
	PendingAction _pendingAction;
	uint8 _actionCode;
	uint8 _actionWalkMode;
	InputState _input;
	bool _verbPickActive;
	int32 _hoverVerb;
	int32 _keyboardCursorStep;
	int32 _verbPickMouseX;
	int32 _verbPickMouseY;
	uint8 _inventoryScrollPending;
	int32 _inventoryScrollRow;
	int32 _inventoryScrollEnd;
	int32 _inventoryScrollStep;

	// Walking.
	WalkData _walkData[kWalkDataCount];
	uint8 _walkToObjectFacing;
	uint8 _walkDataLastIndex;
	uint8 _walkDataCurrentIndex;
	uint8 _walkCurrentFrame;
	int32 _walkCurrentPosX;
	int32 _walkCurrentPosY;
	int32 _walkDestPosX;
	int32 _walkDestPosY;
	RoomWalkBounds _roomWalkBounds;
	RoomClickFix _roomClickFix;
	uint8 *_voskFramesTail;

	// Room and part.
	int16 _currentPart;
	bool _saveAllowed;
	bool _loadAllowed;
	// How many action handlers are running: one that runs a scene of its own (a walk, a scroll to
	// the next room, a cutscene) keeps its place in the scene where a saved game cannot.
	int _actionDepth = 0;
	// The player is picking a choice of a conversation, which a saved game reopens.
	bool _choosingInConversation = false;
	// A room's entry routine plays what comes before its frame loop (a walk-in, a scene of the
	// room's own) or after it: from the dispatch to enterPartLoop, and from leavePartLoop on.
	bool _outsideRoomLoop = false;
	int32 _dialogueGapStep;
	DialogueText _dialogueTextsTable[MAX_DIALOGUE_TEXTS];
	int32 _dialogueTextsBuildCount;
	int32 _dialoguePlaybackStart;
	int32 _dialoguePlaybackCount;
	int32 _dialogueLineDuration;
	int32 _dialogueLineElapsed;
	int32 _dialogueDirtyRectOffset;
	int32 _dialogueDirtyRectSize;
	uint8 _objectsState[kObjectsStateCount];
	uint8 _inventoryImages[kInventoryImagesCount];
	uint8 _inventoryInfo[kInventoryInfoSize];
	int32 _roomActionsRowSizeOverride;
	DialogueCallback _updateDialogue;
	BackgroundCallback _updateRoomBackground;
	int32 _progressCounter;
	int32 _gameTicks;

	// Palettes and fonts.
	uint8 _currentPalette[768];
	uint8 _paletteBuffer[768];
	uint8 _voskPalette[48];
	uint8 _dialogueTextColors[2];
	uint8 _floppySentenceColors[3];
	Font _font;
	FloppyDialogueFont _floppyDialogueFont;
	FloppySentenceFont _floppySentenceFont;
	const VoskFont *_dialogueFont;
	const VoskFont *_sentenceFont;

	// The table file's tables.
	Common::Array<ResourceRecord> _resourceTable;
	Common::Array<uint32> _soundTable;
	Common::Array<StringEntry> _stringEntries;
	Common::ScopedPtr<Graphics::Screen> _screen;

	// Room-script fields that restart resets.
	bool _part7EntranceSeen;

	// Game part 32: the telescope's control panel (not saved).
	uint8 _telescopeDigitGlyphs[420] = {};
	uint8 _telescopeDeclination[2] = {};
	uint8 _telescopeAscension[3] = {};
	int32 _telescopeDeclinationPos = 0;
	int32 _telescopeAscensionPos = 0;
	int32 _telescopeDeclinationRow = 0;
	int32 _telescopeBlinkState = 0;
	int32 _telescopeScene = 0;
	bool _telescopeDone = false;
	int32 _telescopeField = 0; // the field whose loop runs: 0 none, 1 declination, 2 ascension

	// Game parts 14 and 16: what the cursor is over in the mosaic and the kind whose sentence
	// is shown; which of Pembrook's talking frames part 16 uses.
	int32 _mosaicHoverKind;
	int32 _mosaicHoverKindShown;
	int32 _part16TalkFrameSet;

	// The code the dispatcher ran before the current one, and the last code outside the maze
	// (the stand-ins' placeholder rooms leave for them).
	int16 _previousPart;
	int16 _partBeforeMaze;
	int16 _part79ReturnPart;

	// Room-script fields of game parts 33 to 68, reset by restart().
	uint8 _part34OldLadyIdleFrame;
	uint8 _part68ChoiceCounter;
	uint8 _part68LastChoiceCode;
	bool _part68KazimVisible;
	uint8 _ambientAnimState;

	// Game parts 18 and 19: which of the two women the talk callback animates.
	int32 _part19SpeakingWoman = 0;
	// Game part 17: 1 while Dorrin is turned to the hero, 0 while he faces Tobble.
	int32 _part17DorrinFacesVosk = 0;
	// Game part 21: while set, the background draws the hero's talking frames at the sandwiches.
	bool _part21VoskTalkFrames = false;
	bool _part21FloppyVoskTalkFrames = false;
};

} // End of namespace Vosk

#endif
