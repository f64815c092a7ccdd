#ifndef LOMVAR_LOMVAR_H
#define LOMVAR_LOMVAR_H

// The engine of the interactive movie. A byte-coded scene script (check.bin) works on a game
// state of 256 unsigned 32-bit words; the engine turns the words the script leaves behind (a
// control code, a movie, a still, a disc) into screens: numbered movies, timed stills, the main
// scene screen with its choices, the computer, the map and the game-over screen.
//
// The members are grouped by the part of the game that owns them; the parts live in their own
// files: data.cpp (search paths, discs, pictures, fonts), script.cpp (script and state),
// input.cpp (events and waits), movie.cpp (movies, music, sounds), program_file.cpp (texts
// from the game's program file), screens.cpp (logo, title, stills, game over), scene_choice.cpp
// (the main scene screen and the clock), map.cpp (the map screen),
// computer.cpp (the computer screens), save.cpp (saved games),
// translation.cpp (translation packages), system_menu.cpp (the system menu), captions.cpp
// (the record archive and its caption records), timed_captions.cpp (the captions over movies),
// console.cpp (the debug console).

#include "audio/mixer.h"
#include "common/archive.h"
#include "common/keyboard.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/stream.h"
#include "engines/engine.h"
#include "graphics/surface.h"
#include "video/video_decoder.h"

#include "lomvar/detection.h"
#include "lomvar/rects.h"
#include "lomvar/save.h"
#include "lomvar/translation.h"

namespace Graphics {
class Font;
class FontSJIS;
class Screen;
}

namespace Lomvar {

// Which screen the engine is in.
typedef int32 ScreenMode;
enum : int32 {
	kScreenModeNone = 0,
	kScreenModeMainScene = 1,
	kScreenModeMap = 2,
	kScreenModeSystem = 3,
	kScreenModeComputer = 4,
	kScreenModeComputerDetail = 5,
	kScreenModeStill = 6,
	kScreenModeSceneMovieReplay = 7,
	kScreenModeMapMovieReplay = 8,
	kScreenModeGameOver = 9,
	kScreenModeLogo = 10
};

// Byte offsets of the state words the engine itself reads or writes.
enum StateOffset : uint32 {
	kStateControlCode = 0,
	kStateMovieRequest = 4,
	kStateRequiredDisc = 8,
	kStateClock = 12,
	kStatePlainPresentation = 20,
	kStateChoiceSet = 28,
	kStateSequence = 32,
	kStateSelectedChoice = 36,
	kStateMoveOffered = 40,
	kStateStillRequest = 48,
	kStateMovieHistory = 64,      // words 16 to 31
	kStateMovieHistoryCount = 136, // word 34
	kStateSecondaryBase = 152,    // word 38: secondary word 0
	kStateNightFlag = 352         // word 88
};

enum {
	kStateWordCount = 256,
	kScriptStackSize = 256,
	kDiscCount = 5,
	kMovieHistorySize = 15,
	kOpeningMovie = 6,            // played by a new game before any screen of the story
	// Control codes 0 to 6.
	kControlCodeCount = 7,
	// The rows of both editions' scene choice tables: choice sets 1 to 105.
	kSceneChoiceSetCount = 105,
	// The stills the script asks for by id: 52 to 59.
	kFirstStillId = 52,
	kStillCount = 8
};

// The script's truth values.
enum : uint32 {
	kScriptTrue = 0xFFFF,
	kScriptFalse = 0xC000,
	kScriptFailed = 0xFFFFFFFF,
	kExpressionEnd = 0x7FFF
};

typedef Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> SurfacePtr;


class Debugger;
class CinemaViewer;

// Counts a wait while it runs.
class WaitScope {
public:
	explicit WaitScope(int &depth) : _depth(depth) { _depth++; }
	~WaitScope() { _depth--; }
	WaitScope(const WaitScope &) = delete;
	WaitScope &operator=(const WaitScope &) = delete;

private:
	int &_depth;
};

class QEXEngine : public Engine {
public:
	QEXEngine(OSystem *system, const LomvarGameDescription *description);
	~QEXEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveAutosaveCurrently() override;
	Common::Error saveGameState(int slot, const Common::String &description, bool isAutosave = false) override;
	Common::Error loadGameState(int slot) override;
	Common::String slotOutsideTheGame(int slot) const;

	// --- Main loop and dispatcher ---
	void mainLoop();
	bool processGameStateDispatcher(bool runScript);
	// The work one call of the dispatcher may do, counted in script statements: the statements of
	// every sequence it runs, and the screens and files its passes go through, each worth the
	// statements its work would take (a cleared screen 4,800, a change of disc and its reveal
	// 40,000). A call started within another gets no more than what the outer call has left;
	// a loaded game's calls start with a whole share, and a call that saw a game loaded while it
	// polled the events ends there (true: the loaded game's screen is up).
	static const uint32 kMaxDispatchWork = 100000;
	// A statement counts one unit of that work, and one more for each of these bytes of it: a
	// long expression costs what its words do.
	static const uint32 kStatementBytesPerWork = 32;
	static const uint32 kScreenWork = 640 * 480 / 64;
	static const uint32 kDiscChangeWork = 40000;
	bool dispatchGameStateControlCode(uint32 code);
	bool dispatchGameStateNoOp();
	bool dispatchSceneChoiceControls();
	void clearDisplayAndResetState();

	// --- Game data: search paths, discs, pictures and fonts ---
	bool initializeSearchPaths();
	Common::SeekableReadStream *createProgramReadStream(const Common::String &name) const;
	Common::SeekableReadStream *createDiscReadStream(int disc, const Common::String &name) const;
	Common::SeekableReadStream *createActiveDiscReadStream(const Common::String &name) const;
	Common::SeekableReadStream *createMovieReadStream(uint32 movie) const;
	// "mov%04u.avi": the file of a numbered movie in a disc's movie folder.
	static Common::String movieFileName(uint32 movie);
	Common::SeekableReadStream *createDiscImageReadStream(int disc, const Common::String &path, Common::String &foundName,
	                                                      bool anyDisc) const;
	Graphics::Surface *loadImageFromStream(Common::SeekableReadStream *stream, const Common::String &name) const;
	Graphics::Surface *loadProgramBitmap(const Common::String &name) const;
	// The file loadProgramBitmap reads for name: the bitmap itself, else the picture that stands
	// for it, else (neither is there) name.
	Common::String programBitmapFile(const Common::String &name) const;
	// loadProgramBitmap for a screen that cannot be drawn without the picture: one that is
	// missing or does not decode is told to the player once, by its file.
	Graphics::Surface *loadScreenBitmap(const Common::String &name);
	void tellPictureFailure(const Common::String &file);
	// A picture of the program folder the screens cut their parts from, read once and kept in
	// the screen's format, each name in a slot of its own.
	const Graphics::Surface *getUiBitmap(const Common::String &name);
	Graphics::Surface *loadBitmap(const Common::String &name);
	// A disc's picture; one that is missing or does not decode is told once, as a screen's is.
	Graphics::Surface *loadDiscBitmap(const Common::String &path);
	Graphics::Surface *loadDiscBitmapFromAnyDisc(const Common::String &path);
	Graphics::Surface *loadDiscPicture(const Common::String &path, bool anyDisc);
	bool switchActiveMediaDisc(int disc);
	void checkCurrentMediaPathReady();
	// The captions' and the screens' fonts; the game-over screen's is read when it is first shown.
	void loadFonts();
	const Graphics::Font *getGameOverFont();

	// --- Scene script and game state ---
	// Loads the four byte files; on failure the name of the one that failed goes to failedFile.
	bool loadScriptData(Common::String *failedFile = nullptr);
	bool loadByteFile(const Common::String &name, Common::Array<byte> &bytes);
	void resetGameState();
	// Whether the script has a sequence of this id: not 0, its entry of the table within the file.
	bool isScriptSequence(uint32 id) const;
	// Whether the id is an entry of the sequence table (which ends where the code starts) whose
	// start is a statement of the code: a sequence a saved game can go on with. Any other id
	// reads code as a start, or the table as code, and stops the game at its next choice.
	bool isStartableScriptSequence(uint32 id) const;
	uint32 scriptSequenceTableEnd() const;
	void executeCurrentScriptSequence();
	uint32 executeScriptExpression(uint32 &position, int32 &statementFlag);
	bool pushScriptValue(uint32 value);
	uint32 popScriptValue();
	void popScriptOperands(uint32 &left, uint32 &right);
	uint32 dereferenceScriptValue(uint32 value);
	uint32 &scriptOperandDword(uint32 reference);
	uint32 &stateDword(uint32 offset);
	uint32 stateDword(uint32 offset) const;

	// --- Input routing and waits ---
	bool pollEvents() { return pollEvents(true); }
	bool pollEvents(bool handleInput);
	void handleLeftButtonDown(const Common::Point &point);
	void handleKeymapperAction(int action);
	bool handleEscapeAction();
	void handleSkipKey();
	void serviceCursorRefresh(bool drawn);
	// Both end early when a saved game was loaded meanwhile (the host's menu loads while the
	// events are polled); false then, and the caller goes no further with what it was doing.
	bool delayWithEventPolling(uint32 millis) { return delayWithEventPolling(millis, true); }
	bool delayWithEventPolling(uint32 millis, bool handleInput);

	// --- Movies, music and sounds ---
	// Starts a numbered movie; false, with a warning naming it, when it cannot start: the caller
	// then goes on as it would at the movie's end.
	bool playNumberedMovie(uint32 movie, bool noControls);
	bool processPendingMovieRequest();
	void processQueuedMovieSequence();
	void stopActiveMovie();
	void stopActiveMovieAndDispatch();
	// What follows the end of a movie the dispatcher waits for: the queued replay goes on, or the
	// screen it was played over is drawn again and the dispatcher runs.
	void dispatchAfterMovie();
	Common::Point getActiveMoviePosition() const;
	bool shouldDrawMovieControlStrip() const;
	void drawMovieControlStrip(int sourceX, bool update);
	void drawSceneChoiceControlStrip(int sourceX, bool update);
	void drawMapSubmodeMovieBackdrop(bool update);
	void playUiSound();
	void startMenuBackgroundMusic();
	void updateMenuBackgroundMusic();
	void stopMenuBackgroundMusic();
	void startGameOverMusic();
	void stopGameOverMusic();
	void startSceneIdleMovie();
	void stopSceneIdleMovie();

	// --- Texts from the game's program file ---
	bool loadExecutableDataTables();
	// The program file the edition's texts are read from.
	const char *programFileName() const;
	Common::U32String decodeExecutableTextForDisplay(const Common::String &raw) const;

	// --- Logo, title, still and game-over screens ---
	bool blitScreenWithLineReveal(const Graphics::Surface &picture, bool presentAtEnd);
	bool showInitialLogoScreen();
	bool transitionFromLogoToTitle();
	bool showTitleScreen();
	void drawTitleButton(uint index, bool pressed);
	void restoreTitleScreenRegion(const Common::Rect &rect, bool update);
	// Leaves the title for the opening movie; true when it plays. Without it the game goes on at once.
	bool startNewGameFromTitle();
	bool showPendingStillImageScreen();
	// The id of the still on the screen, or 0.
	uint32 shownStillId() const;
	void completePendingStillImageScreen();
	bool dispatchGameOverScreen();
	bool dispatchEndingStillDisplayState();

	// --- Main scene screen and game clock ---
	bool showActiveSceneChoiceControls();
	bool showMainSceneScreen();
	bool drawMainSceneScreen(bool reveal);
	void captureSceneChoiceBacking();
	void restoreSceneChoiceBacking(bool update);
	void freeSceneChoiceBacking();
	void clearSceneChoiceAfterSelection();
	bool isSceneChoiceButtonVisible(int button) const;
	void drawSceneChoiceButtons(int32 set, bool update, int pressed);
	// The buttons of a choice set as a choice leaves them, the chosen one pressed, not taking
	// clicks (nothing for a set without texts).
	void drawLeftChoiceButtons(int32 set, int32 pressed);
	void handleSceneChoiceClick(const Common::Point &point);
	void handleSceneChoiceSelection(int button);
	void handleSceneChoiceKeyboardSelection(int number);
	void applyPendingClockTickDelta();
	void notifyGameClockTicksChanged();
	void drawClockAndChipIndicator(bool update);
	void renderClockAndChipToSurface(Graphics::Surface &target, int hour, int32 ticks);
	void drawAnalogClockAndChip(int hour, int32 ticks, bool update);
	// "11/dd hh:mm" for a day index (clipped to 0..4) and a clock value.
	static Common::String formatGameClock(uint32 dayIndex, int32 ticks);

	// --- Map screen ---
	bool dispatchMapMoveControls();
	bool showMapScreen();
	void drawMapControls(bool update);
	void composeMapControlsToSurface(Graphics::Surface &target, const Graphics::Surface &source);
	bool isMapButtonEnabled(uint index) const;
	void drawMapButtonPressed(uint index, bool update);
	bool handleMapControlClick(const Common::Point &point);
	bool openMapMoveMovie();
	void startMapMoveMovie();
	void stopMapMoveMovie();

	// --- Texts of the translation package, or the game's own ---
	void loadTranslation();
	Common::U32String translateTextForDisplay(TextTranslationType type, int32 index1, int32 index2,
	                                          const Common::U32String &fallback, bool *translated = nullptr) const;
	Common::U32String translateSystemTextForDisplay(const Common::String &name, const Common::U32String &fallback,
	                                                bool *translated = nullptr) const;
	// A system text with a number; the program file's fallback is a text of its code page.
	Common::U32String formatSystemTextForDisplay(const Common::String &name, const Common::String &fallbackFormat,
	                                             int32 value) const;
	// A save slot's text with its game day and clock.
	Common::U32String formatSystemClockTextForDisplay(const Common::String &name, const Common::String &fallbackFormat,
	                                                  int32 slot, int32 dayIndex, int32 minutes) const;

	// --- Saved games ---
	// readSaveState, a sequence to run next that the script can start
	// (isStartableScriptSequence) and choice sets that the program file has labels for: false
	// (state and screen untouched) for a save that cannot be loaded.
	bool readLoadableSave(Common::SeekableReadStream &in, uint32 *state, SavedScreen *screen = nullptr) const;
	// unreadable, when given, gets what failed when a file is in the slot that the system cannot
	// read (a failing disc or share); it stays empty for a free slot or a damaged save.
	bool readSaveSlotHeader(int slot, uint32 &dayIndex, uint32 &minutes, Common::String *unreadable = nullptr) const;
	bool isSaveSlotOccupied(int slot) const;
	// As the save screen judges a slot taken: its file loads.
	bool slotHoldsSave(int slot) override { return isSaveSlotOccupied(slot); }
	void writeContinueState();
	void resetTransientRuntimeStateAfterLoad();
	// Puts a loaded state in place: ends whatever the screen was doing and shows its moment,
	// with what the save holds of the screen.
	void showLoadedState(const uint32 *state, const SavedScreen &shown);
	// Tells the player that a save or load failed, with the host's reason.
	void tellSaveLoadFailure(const Common::Error &result, bool saving);

	// --- Computer screens ---
	// The card being opened while the dispatcher runs: its first page, loaded before the
	// opening animation, is handed to the detail screen when the disc is still the same.
	struct PreparedComputerCard {
		const char *path = nullptr;
		int32 disc = 0;
		SurfacePtr bitmap;
	};
	bool dispatchComputerMainControls();
	bool dispatchComputerDetailControls();
	const Graphics::Surface *getComputerBitmap();
	bool showComputerScreen();
	void drawComputerChoiceGroupControls();
	void drawComputerConditionalChoiceControls(const ButtonControlRecord *records, int first, int count);
	void drawComputerButton(const ButtonControlRecord &source, const ButtonControlRecord &destination);
	void drawComputerButtonPressed(const ButtonControlRecord &control, int sourceX, int sourceY);
	void drawComputerDetailButtonNormal(const ButtonControlRecord &control);
	void drawComputerUnavailableMarker(const ButtonControlRecord &slot);
	Graphics::Surface *loadComputerDetailBitmap(const char *path);
	bool showComputerDetailScreen(uint32 value);
	bool handleComputerClick(const Common::Point &point);
	bool handleComputerKey(const Common::KeyState &key);
	// False when a game was loaded while it ran (the load waits for the main loop).
	bool processXorRectangleBorderAnimation(bool opening, const Common::Rect &from, const Common::Rect &to);
	// Inverts the outline of r; present false leaves it for a later screen update.
	void drawXorRectangleBorder(const Common::Rect &r, bool present = true);

	// --- System menu and confirmation dialog ---
	void enterSystemMenu();
	bool showSystemScreen();
	void drawSystemSubmodeButtons(bool update);
	void drawSystemSubmodeButton(uint index, bool pressed, bool update);
	void applySystemWaveVolume();
	void syncSystemWaveVolumeFromMixer();
	void drawSystemWaveVolumeIndicator(bool update);
	bool handleSystemWaveVolumeClick(const Common::Point &point);
	void drawSystemSaveLoadSlots(bool update);
	bool handleSystemClick(const Common::Point &point);
	bool handleSaveLoadSlotClick(const Common::Point &point);
	void activateSystemExitButton();
	void returnFromSystemMenuToPreviousState();
	// True when the first button (or Return) confirmed; without the dialog's picture, false.
	bool showSystemConfirmationDialog(const Common::U32String &text, bool withNoButton);
	// The volume level's mixer volume (0..256) and configuration volume (0..255).
	static uint32 mixerVolumeForLevel(uint32 level);
	static uint32 configVolumeForLevel(uint32 level);

	// --- The debug console's side in the engine ---
	// A number as the console takes it: decimal, or hexadecimal after "0x" (three characters
	// or more); the whole text must be the number.
	static bool parseCheatNumber(const Common::String &text, uint32 &value);
	void addCheatTime(uint32 minutes);
	// Restarts the game at a script sequence; false (with a warning) for an id outside the table.
	bool jumpToCheatSequence(uint32 id);
	// Redraws the clock after the console changed it, on the screens that show it.
	void redrawCheatClock();

	// --- Timed captions over the movies ---
	// The bytes of a record of all.bin, or null; size is 0 unless it is found.
	const byte *findAllBinRecordData(const Common::String &name, uint32 &size) const;
	void loadTimedCaptionRecord(uint32 movie);
	bool readTimedCaptionLine(Common::String &line);
	void loadNextTimedCaptionText();
	// True when a caption became due (the screen changed).
	bool drawTimedVideoTextOverlay();
	Common::Rect getCaptionBackingRect(const Common::String &bytes, const Common::U32String &text,
	                                   const Common::Rect &rect) const;
	void drawCaptionTextBlock(const Common::String &bytes, const Common::U32String &text, const Common::Rect &rect,
	                          uint32 colour);
	void restoreCaptionBackingRect(const Common::Rect &rect);
	void restoreActiveCaptionBackingRect();

	// --- Accessors for tests and tools ---
	ScreenMode getScreenMode() const { return screenMode; }
	Graphics::Screen *getScreen() const { return screen.get(); }
	int getActiveMediaDisc() const { return activeMediaDisc; }
	bool hasScriptFault() const { return scriptFault; }
	const LomvarGameDescription *getGameDescription() const { return gameDescription; }
	bool isActiveMoviePlaying() const { return activeMovie.get() != nullptr; }
	bool isMenuMusicPlaying() const { return menuMusic.get() != nullptr; }
	bool isIdleMoviePlaying() const { return sceneIdleMovie.get() != nullptr; }
	bool isMovieCursorHidden() const { return movieHidCursor; }

	// The loaded script files, for tests that run the interpreter on their own bytes.
	void setScriptBytes(const Common::Array<byte> &bytes) { scriptBytes = bytes; }

	// The movie gallery, run from the title until it is left; the host's pause reaches its movie.
	void runCinemaViewer();
	// The host's pause (its menu open) holds every movie and music playing; the timed screens,
	// waits and ticks run on getUnpausedMillis(), which stands still in it.
	void pauseEngineIntern(bool pause) override;
	void syncSoundSettings() override;

private:
	friend class Debugger;
	friend class CinemaViewer;
	friend struct QEXEngineTestAccess;

	// Pushes a value produced by an operator; the comparison operators also mark the
	// expression as a condition.
	typedef uint32 (QEXEngine::*ScriptOperator)(uint32 left, uint32 right);
	uint32 opAnd(uint32 left, uint32 right) { return left & right; }
	uint32 opOr(uint32 left, uint32 right) { return left | right; }
	uint32 opEqual(uint32 left, uint32 right) { return left == right ? kScriptTrue : kScriptFalse; }
	uint32 opNotEqual(uint32 left, uint32 right) { return left != right ? kScriptTrue : kScriptFalse; }
	uint32 opLess(uint32 left, uint32 right) { return left < right ? kScriptTrue : kScriptFalse; }
	uint32 opGreater(uint32 left, uint32 right) { return left > right ? kScriptTrue : kScriptFalse; }
	uint32 opLessEqual(uint32 left, uint32 right) { return left <= right ? kScriptTrue : kScriptFalse; }
	uint32 opGreaterEqual(uint32 left, uint32 right) { return left >= right ? kScriptTrue : kScriptFalse; }
	uint32 opXor(uint32 left, uint32 right) { return left ^ right; }
	uint32 opAdd(uint32 left, uint32 right) { return left + right; }
	uint32 opSubtract(uint32 left, uint32 right) { return left - right; }
	struct ScriptOperatorInfo {
		ScriptOperator op; // null: the assignment
		bool condition;
	};
	static const ScriptOperatorInfo kScriptOperators[14];
	uint32 executeScriptAssignment();

	typedef bool (QEXEngine::*ControlCodeHandler)();
	static const ControlCodeHandler kControlCodeHandlers[kControlCodeCount];

	void drawPictureClipped(const Graphics::Surface &picture, const Common::Point &at);
	bool readIntoArray(Common::SeekableReadStream *stream, Common::Array<byte> &bytes) const;
	Common::Path gameFolder() const;
	// The screen's pixel format; before the screen exists, the format the engine asks the host for.
	Graphics::PixelFormat screenFormat() const;
	// Decodes and copies the next frame of a looping decoder; restarts it at its end.
	static void loopDecoder(Video::VideoDecoder &decoder);
	// A host AVI decoder of the sound type that has loaded the stream; null (with the stream
	// freed) when there is no stream or it does not load.
	static Video::VideoDecoder *openAviDecoder(Common::SeekableReadStream *stream, Audio::Mixer::SoundType type);

	// The main scene screen's parts.
	const Graphics::Surface *getMainSceneBitmap();
	int32 sceneChoiceLabelCount(int32 set) const;
	// Where the Move button of a set goes and how many buttons there are, by word 10.
	void layOutSceneChoiceButtons(int32 set);
	void restoreSceneChoiceButtonBacking(int button);
	Common::U32String translateSceneChoiceText(int32 set, int32 label) const;
	void drawSceneChoiceLabel(const Graphics::Font *font, int button, const Common::U32String &text, bool pressed);
	void clearComputerHitLists();
	const Graphics::Font *systemFont() const;
	void drawSystemButtonImage(uint index, uint32 source);
	bool setSystemWaveVolume(int64 level);
	Common::U32String saveSlotRowText(int slot) const;

public:
	// The fields below are the engine's whole state, shared by its parts (see each file).
	const LomvarGameDescription *gameDescription;
	Common::ScopedPtr<Graphics::Screen> screen;
	Common::SearchSet programSearchSet;
	Common::SearchSet discSearchSets[kDiscCount];
	Common::Array<byte> scriptBytes, choiceTableBytes, choiceTimeBytes, allBinBytes;
	Common::Array<byte> captionBytes;
	Common::Array<Common::Array<Common::U32String> > sceneChoiceTexts;
	uint32 programCodePage;
	Common::String moveChoiceLabelRaw;
	Common::U32String moveChoiceLabel;
	Common::Array<Common::String> mapPlaceNamesRaw;
	Common::Array<Common::U32String> mapPlaceNames;
	Common::Array<Common::U32String> gameOverTexts;
	Common::U32String titleExitConfirmText;
	Common::String systemTextsRaw[7];
	bool translationLoaded;
	TextTranslationData translation;
	// The Japanese edition's pictures are the ones the translation packages patch.
	bool translatesEditionPictures() const;
	Common::ScopedPtr<Graphics::FontSJIS> sjisFont;
	Common::ScopedPtr<Graphics::Font> captionFont, gameOverFont, uiFont;
	bool gameOverFontLoaded = false;
	Common::ScopedPtr<Video::VideoDecoder> menuMusic, gameOverMusic, sceneIdleMovie, mapMoveMusic, activeMovie;
	SurfacePtr titleBitmap;
	// The title picture could not be loaded (and that was told).
	bool titlePictureFailed = false;
	bool engineDataLoaded;
	// The movie gallery, made by the title once the game was completed; the one running, while
	// it runs.
	Common::ScopedPtr<CinemaViewer> cinemaViewer;
	CinemaViewer *activeCinemaViewer = nullptr;
	bool titleShowsCinemaButton;
	// The pictures getUiBitmap keeps: the main scene's by day and by night, the map's, the
	// system menu's and the chip's sheets (a slot names a missing picture until it is read).
	struct UiPicture {
		Common::String name;
		SurfacePtr picture;
	};
	enum { kUiPictureSlots = 5 };
	UiPicture uiPictures[kUiPictureSlots];
	Audio::SoundHandle uiSoundHandle;
	uint32 gameState[kStateWordCount];
	uint32 scriptStack[kScriptStackSize];
	int32 scriptStackDepth;
	bool scriptFault;
	// The work done so far (never reset), and where the running dispatcher call's share ends
	// (0 outside the dispatcher).
	uint64 scriptWork, scriptWorkLimit;
	ScreenMode screenMode;
	int32 logoTicks, stillTicks, gameOverTicks;
	int32 stillIndex;
	int32 pendingClockTickDelta;
	int32 idleTicks;
	int32 activeMediaDisc;
	int32 captionReadPos, nextCaptionFrame;
	int32 replayIndex;
	ScreenMode previousScreenMode;
	Common::U32String captionText;
	Common::String captionTextRaw;
	Common::Rect captionBackingRect;
	uint32 lastTickTime;
	uint32 lastScreenUpdateTime;
	Common::Point mousePosition;
	bool dispatchOnMovieEnd;
	// The story movie playing (0: none) and whether its start was kept in the movie history:
	// a save made while it plays asks for it again, so that the load plays it from its start.
	uint32 activeMovieNumber;
	bool activeMovieInHistory;
	// How many saved games were loaded: a wait sees a load happen in it.
	uint32 loadCount;
	// The waits running (a line reveal, a delay): a load asked for in one is put in place when
	// the main loop is back, with the state read at once (pendingLoad).
	int waitDepth;
	bool hasPendingLoad;
	uint32 pendingLoad[kStateWordCount];
	SavedScreen pendingLoadScreen;
	bool movieWithoutControls, movieHidCursor, cursorVisibleBeforeMovie, moviePaused;
	bool sceneChoiceActive;
	bool mapControlsActive;
	bool titleActive, systemOpenedFromTitle;
	uint32 systemSubmode;
	uint32 systemWaveVolume;
	bool saveLoadPanelOverTitle;
	// The scene choice screen's buttons (its own file keeps the rest).
	int32 moveChoiceButtonIndex;
	int32 sceneChoiceButtonCount;
	SurfacePtr sceneChoiceBacking;
	Common::Rect sceneChoiceBackingRect;
	// The buttons a choice leaves on the scene screen until the screen is drawn again: their set
	// (0: none) and the button drawn pressed.
	int32 leftChoiceSet = 0, leftChoicePressed = 0;
	int32 lastLoggedClockTicks;
	// The computer's (its own file keeps the rest).
	SurfacePtr computerBitmap;
	int32 computerChoiceGroup;
	bool computerMainActive, computerDetailActive;
	int32 computerDetailPage;
	bool computerDetailHasPages;
	Common::Array<int32> computerHitValues;
	Common::Array<Common::Rect> computerHitRects;
	Common::Rect computerSelectedCardRect;
	SurfacePtr computerDetailScreenCopy;
	PreparedComputerCard *preparedComputerCard;
	// The page the card's screen opens at while a load shows its moment (0 otherwise).
	int32 loadedComputerPage = 0;
	// While a load shows its moment: the requests of words 1 and 12 waited behind the choices or
	// the map, and the dispatcher's first pass leaves them for its next call.
	bool loadedRequestsWait = false;
	// The player was told that the continue state could not be saved (again on the next failure
	// after a success).
	bool continueSaveFailureTold;
	// The pictures the player was told could not be read (each file once).
	Common::StringArray toldPictureFailures;

	// Where a read or write through an invalid state offset goes, so that it cannot reach a
	// real word (the control code in particular).
	uint32 invalidStateWord;
};

// The computer's outline animation: each edge moved by the fraction of its way, truncated toward
// zero; and the inversion of one pixel's colour (an alpha channel is left alone).
Common::Rect interpolateRect(const Common::Rect &from, const Common::Rect &to, double fraction);
void invertPixel(Graphics::Surface &surface, int x, int y);
// The pages of the computer card of value 1 to 30; 0 for any other value.
int32 computerCardPageCount(uint32 value);
// Where the game-over text's line from start ends: after the last character that keeps it within
// width (at least one), or at its line feed.
uint32 fitGameOverLine(const Graphics::Font &font, const Common::U32String &text, uint32 start, int width);

// Still durations in 50 ms ticks, by still index 0 to 7.
extern const int32 kStillImageDurationTicks[8];

} // End of namespace Lomvar

#endif
