#ifndef DRAV_GAME_H
#define DRAV_GAME_H

// The game object: every routine of the game's program is one of its methods.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"
#include "graphics/mactoolbox/cursor.h"
#include "graphics/mactoolbox/toolbox.h"

#include "drav/basic.h"
#include "drav/drav.h"

namespace Drav {

// The geometry of a puzzle's grid of cells, as its record stores it (15 words in this order).
struct GridInfo {
	int16 columns = 0;
	int16 rows = 0;
	int16 textDx = 0;     // letter offset from the cell's left edge
	int16 textDy = 0;     // letter baseline offset from the cell's top edge
	int16 originX = 0;    // where getGridFromMouse counts columns from
	int16 originY = 0;
	int16 cellWidth = 0;  // step from one column to the next
	int16 cellHeight = 0;
	int16 firstTop = 0;   // top y of the first and the last row of boxes
	int16 lastTop = 0;
	int16 firstLeft = 0;  // left x of the first and the last column of boxes
	int16 lastLeft = 0;
	int16 boxHeight = 0;
	int16 boxWidth = 0;
	int16 textSize = 8;   // of the grid letters, in font 251
};

class DravGame {
public:
	// Bounds of the puzzles file's tables.
	enum {
		kMaxPuzzles = 100,   // entries of the position table; the last one ends record 99
		kMaxChapters = 100,
		kMaxPages = 100,
		kMaxZoomPresets = 31,
		kMaxModules = 31,
		kMaxStoryLines = 1300,
		kDemoChapters = 80,
		kPatterns = 81,
		kCursors = 42,
		kMetapuzzleParts = 12,
		kSunMapCells = 81,
		kGridWords = 41
	};

	DravGame(DravVersion version, const Common::String &startFile);

	void run();

	// Readers of puzzleData at puzzleReadPos. A read past the end of the data is a fatal error.
	int16 puzzlesReadByte();
	int16 puzzlesReadShort();
	int32 puzzlesReadLong();
	Common::String puzzlesReadString();
	GridInfo puzzlesReadGridInfo();

	// Unpacks the header of the puzzles file held in puzzleData; story lines go to indexed
	// string table 0. Tables larger than their bounds are a fatal error.
	void readPuzzlesHeader();
	// Loads the record of currentPuzzle from runtime file 1 into puzzleData.
	void fetchPuzzleData();
	void clearGridInfo();
	// The cell under the last event's point; not clamped.
	void getGridFromMouse(int16 &column, int16 &row) const;
	void clampToGrid(int16 &column, int16 &row) const;

	// --- Start-up, main loop, event pump and menu dispatch ---
	// The edition's constants: puzzles file, card game score, demo flag and string bases.
	void chooseEdition();
	// The game's five font families, from the plug-in's images (v1.1 and the demo) or from the
	// program file's own 'FOND' resources (one missing stops the game, naming the program file);
	// the menu bar's font is family 255.
	void installFonts(const char *program);
	void toggleMouseCursor(bool show);
	// With sound on, a square-wave tone at volume 20; with wait, until it has ended.
	void playTone(int16 frequency, int16 milliseconds, bool wait);
	void drawPuzzleButton(const Common::U32String &label);
	int16 getVolRefNum();
	int16 setVolRefNum(int16 v);
	// The main loop: start-up, then event passes and the requests of the state word until it
	// is exactly 32.
	void dravRun();
	// One pass of the event pump: menu clicks and command keys become menu choices, other keys
	// are kept in keyChar, update and disk events are served, host quit requests go to Quit.
	// The event's point is left in local coordinates.
	void getNextEvent(long mask);
	void setStateBits(uint16 bits) { stateBits |= bits; }
	void clearStateBits(uint16 bits) { stateBits &= (uint16)~bits; }
	void onClickMenu();
	void onMenuKey();
	void onMenuSelect();
	// Keeps the key of the event.
	void sub_128_5f9e();
	void onUpdateEvent();
	void onDiskEvent();
	// One event of a wait, its point made local; false after a quit request (passed on to Quit).
	bool takeWaitEvent();
	void waitForMouseUp();
	void waitForClick();
	// Until a null event comes with the button up; then no key is kept.
	void sub_128_61ec();
	// Until an event other than a null event comes, or the button is up.
	void sub_128_6244();
	// Mode 0 saves the whole screen of the current port into the bitmap, 1 puts it back.
	void copyScreen(int16 mode, Common::SharedPtr<Graphics::ManagedSurface> &bitmap);
	// The Toolbox's save dialog; saveDialogName stays empty when it is cancelled.
	void openSaveFileDialog(const Common::U32String &prompt, const Common::U32String &defaultName);
	// The Toolbox's open dialog for files of one type; openDialogName stays empty when cancelled.
	void sub_128_1e4(const Common::String &type);
	// The zone of the story screen under the event's point: -1 previous page, 1 next page, 0 none.
	int16 zoneAt(const Common::Point &pt) const;
	// Pointing at the lower left corner of chapter 16's page starts its puzzle.
	bool inChapter16Corner(const Common::Point &pt) const;
	void setZoneCursor(int16 zone);
	// Grey menu-bar strip.
	void sub_128_1ef8();
	// Arrow cursor hidden, screen zapped.
	void sub_128_1f1e();
	// Redraw of the story screen.
	void sub_128_1f44();
	// The border around the game area on a larger host screen.
	void sub_128_5fea();
	// Mouse down on the story screen, page step, puzzle button press.
	void sub_128_1f76();
	void sub_128_20d0();
	void sub_128_2078();
	// Shows the chapter menuChapter, or starts its puzzle.
	void menuChapterSelect();
	void thothHidePlayfield();
	void thothShowPlayfield();
	int16 puzzleActive = 0;
	Common::String puzzleContext;
	// The Finder family resource that holds the Chicago family of the edition.
	int16 chicagoFamilyResource = 0;

	// --- Drawing, timing and modal routines; story pages and chapter menus ---
	enum {
		kCellRects = 1024, // a word puzzle's board of 32 x 32
		kMessageLines = 13,
		kZoomWords = 13
	};
	// Paints with pattern n in a pen mode, the pen normal before and after.
	void fillRect(int16 pattern, Graphics::MacToolbox::PatternMode mode, int16 top, int16 left, int16 bottom, int16 right);
	// Fills with pattern n; the pen is left alone.
	void fillRect(int16 top, int16 left, int16 bottom, int16 right, int16 pattern);
	void drawTarotCard(int16 slot, int16 card, int16 style);
	// The text centred on x 256, on baseline y.
	void drawTextCenter(const Common::U32String &text, int16 y);
	void zoomRect(int16 top1, int16 left1, int16 bottom1, int16 right1, int16 top2, int16 left2, int16 bottom2,
	              int16 right2, int16 pattern, Graphics::MacToolbox::PatternMode mode, int16 steps);
	void screenZap(int16 kind, int16 pattern, int16 penMode, int16 fixedPattern, int16 direction, int16 size);
	void storyDrawZoom();
	void flashRect(int16 top, int16 left, int16 bottom, int16 right, int16 periodMs);
	void showChoiceModal(uint16 font, int16 lastLine, int16 buttons, bool beep, bool inverse);
	void showBehold(int16 chapter, int16 style, const Common::U32String &caption);
	void menuClickMessage();
	void menuLoadingMessage(int16 percent);
	void cursorWatch();
	void cursorExplodingWatch();
	void cursorExplodingWatchShort();
	void delay(int16 ticks);
	void delayFromMarker(int16 ticks);

	// Story pages and chapter menus.
	void storyRenderPage();
	void menuSetup();
	void storyUnlockChapter();
	// Asks the main loop for the puzzle of the current chapter.
	void sub_128_21c8();
	// Removes the five chapter menus.
	void sub_128_3744();

	int16 storyNextPage = 0;
	int16 storyRenderedPage = 0;
	int16 currentChapter = 0;
	int16 storyTextTop = 0;
	int16 storyCarryOver = 0;
	int16 puzzleButtonShown = 0;
	int16 storyFlags = 0;
	int16 metapuzzleStage = 0;
	int16 pageVisible[kMaxPages + 1] = {};
	int16 puzzleCompletionStatus[kMaxChapters + 1] = {};

	uint32 tickMarker = 0;
	// kind, pattern, pen mode, fixed pattern, direction, size; step y, step x; top, left,
	// bottom, right; step count.
	int16 zoomParams[kZoomWords] = {};
	Common::U32String messageLines[kMessageLines];
	int16 modalChoice = 0;
	int16 modalKey = 0;
	Graphics::MacToolbox::PicHandle rewardPicture;
	Common::Rect cellRects[kCellRects + 1];
	int16 puzzleFlags[kMaxChapters + 1] = {};


	// --- Game file, puzzle dispatch and chapter status ---
	enum {
		kSunMapTiles = 81,
		kTitleLength = 17
	};
	// The title every game file begins with.
	static const char kGameFileTitle[kTitleLength + 1];

	// File menu: they ask the player and set state bits for the main loop.
	void menuNewGame();
	void menuOpenGame();
	void menuSaveGame();
	void menuSaveGameAs();
	void menuQuit();
	void menuPrintStory();
	void printStory();
	// Asks whether to save; the answer stays in modalChoice (3: cancelled).
	void savePrompt();
	void saveGameAs();
	// Checks the file picked in the open dialog; one with another title or damaged is refused
	// with a message and forgotten.
	void writeSaveFile();
	// Reads the game file open as file 2 through, setting fileError unless its title is the
	// game's and every field is there and holds a value the game can be in (the damage told once).
	void checkGameFile();
	void saveGame();
	void autoSaveGame();
	// Tells the player that the game file could not be written.
	void saveFailed();
	void openGame();
	void newGame();

	// The running puzzle's status and packed progress (entry currentPuzzle of table 2): loaded
	// into puzzleState and puzzleContext, a status of 100 as 101, and stored back.
	void puzzleLoadContext();
	// A puzzle's stored progress that cannot be used, told once by the game file it was read
	// from (a plain warning while no game file is open).
	void storedProgressWarning(const char *s, ...) GCC_PRINTF(2, 3);
	void puzzleSaveContext();
	// Rows of 16 bytes in hexadecimal on the tables' debug channel when it is on.
	static void debugHexDump(const Common::String &bytes);

	int16 puzzleState = 0;

	Common::U32String gameFileName;
	int16 gameFileVolume = 0;
	// The game file of the slot the save dialog picked, which goes once the save under the name
	// picked (replacingSaveFile) is whole.
	Common::String replacedSaveFile, replacingSaveFile;
	bool autoSaving = false;
	// The question before quitting is on the screen: a quit request heard inside it asks nothing more.
	bool askingToQuit = false;
	bool fileError = false;

	// Of the story's progress that the game files keep (the pages, flags, status and visibility
	// tables are the story's, with puzzleContext and modalChoice): the sun map's tiles.
	int16 sunMapTileIds[kSunMapTiles + 1] = {};



	// --- Start-up routine of the game program ---
	// Lays out the screen and the ports, plays the title band, loads the pictures, the puzzles
	// file's header and the menus, and leaves the main loop its first request: 16 to open the
	// launcher's game file, else 8 for a new game.
	void sub_129_068();
	// Learns whether the puzzles file is there; one that cannot be opened is a fatal error.
	void sub_129_004();
	// Marks the host menu bar's strip as drawn anew (nothing without a menu bar).
	void markMenuBarDirty();
	// Picture 172, the metapuzzle's wheel.
	Graphics::MacToolbox::PicHandle metapuzzleWheelPicture;

	// --- About box, cinematics, end of game and demo screens ---
	// The state of the game in a box with the about icon; waits for a click.
	void menuAbout();
	// The lines of the about box into messageLines; their count.
	int16 aboutLines();
	// The Sound item's mark follows soundOn.
	void menuToggleSound();
	// The prologue or the finale, the story screen and the menus left as they were.
	void menuPrologue();
	void menuFinale();
	// The end of the game after the metapuzzle: the story closes, the finale is shown, chapter
	// 1 is asked for.
	void metapuzzleComplete();
	// Demo edition: the message after a solved puzzle, the about and the instruction screens.
	void demoPuzzleComplete();
	void menuDemoAbout();
	void menuDemoInstructions();

	// --- Puzzle dispatch ---
	// Runs the puzzle of currentChapter: prepares it, calls its module, stores what the module
	// leaves, opens what a solved chapter unlocks and autosaves, then brings the story back
	// unless the state word asks the main loop for something else.
	void puzzleRun();
	// The zoom shown before a chapter's puzzle.
	void sub_128_41d8();
	// Menu 8: the puzzle's title, the way back and the instruction lines of its module.
	void puzzleSetupMenu();
	// The entry of a puzzle module; null for a number that has no module.
	typedef void (DravGame::*ModuleEntry)();
	static ModuleEntry moduleEntry(int16 module);

	// --- Puzzle modules: the entries the dispatch calls ---
	void jumbleRun();        // modules 1 to 4 and 11
	void wordSearchRun();    // 5
	void jigsawRun();        // 6
	void polyominoRun();     // 7
	void revealRun();        // 8
	void sentenceRun();      // 9
	void mazeRun();          // 10
	void sunMapRun();        // 12
	void cardsRun();         // 13
	void highPriestessRun(); // 14
	void deathRun();         // 15
	void shipsRun();         // 16
	void humbugRun();        // 17
	void justiceRun();       // 18
	void hermitRun();        // 19
	// The key stages of the high priestess's quest, and part 86 of the metapuzzle.
	void thothKey2nd();
	void thothKey3rd();
	void thothKeyLast();
	void straightPathRun();
	// Set by a module when it is solved; ends its loop and selects its success routine.
	bool puzzleSolved = false;
	// The key boxes of the key stages, entries 1 to 7: top, left, bottom, right.
	int16 thothKeyBoxes[8][4] = {};
	// The hermit's stage, 1 to 6.
	int16 hermitStage = 0;

	// --- Card game ---
	enum {
		kCardsDeck = 23,    // cards 0 to 21 and the face-down pile
		kCardsProgress = 50 // bytes of the packed progress
	};
	// The run of one visit, from the stored progress to the exit.
	void cardsReset();
	void sub_139_50e();
	void cardsShuffleDeck();
	// Clears the table and the hands before a deal.
	void sub_139_17fc();
	void cardsDrawTable();
	void cardsDrawScores();
	void cardsStoreState();
	// The player has won the match.
	void sub_139_1d3e();
	// A press on the table: the player's turn, the opponent's and the showdown.
	void cardsOnClick();
	// Kind and top card of the hand of side cardsSide (entry 37 + cardsSide of table 1).
	void sub_139_19da();
	void sub_139_191c();
	// The opponent's choice of a middle card and its decision to yield.
	void sub_139_a22();
	void cardsOpponentYields();
	void cardsRevealHands();
	// The letter of the card at a deck position.
	Common::U32String cardsLetter(int16 position) const;
	// How many letters of combination n (1 to 8) the hand holds.
	int16 cardsMatches(int16 combination, const Common::U32String &hand) const;
	// A progress string of a new match: three zero words and a freshly mixed deck.
	Common::String cardsFreshProgress() const;
	// The stored scores, the deal flag and the deck; a deck that is not the 22 cards once each
	// is replaced by a fresh one, to be shuffled and dealt anew.
	void cardsUnpack(const Common::String &progress);
	// Scores 1 (player) and 2 (opponent), kinds and top cards of the hands, in gridWords.
	int16 &cardsScore(int16 side) { return gridWords[4 + side]; }
	int16 &cardsKind(int16 side) { return gridWords[side]; }
	int16 &cardsTop(int16 side) { return gridWords[2 + side]; }
	int16 cardsDeck[kCardsDeck] = {};
	int16 cardsHandDealt = 0;
	int16 cardsSide = 0;
	int16 cardsDelta = 0;
	int16 cardsDealAgain = 0;
	int16 cardsChoice = 0;
	Common::Rect cardsButton;
	int16 cardsPlayerChoice = 0;
	Common::U32String cardsPlayerPair, cardsOpponentPair;
	int16 cardsBestKind = 0;
	int16 cardsBestTop = 0;
	int16 cardsYield = 0;
	// Lines 1 to 4 of the last result box.
	Common::U32String cardsResultLines[5];

	// --- Chase, humbug and hermit puzzles ---
	enum {
		kHumbugTrailPoints = 2626
	};
	// The chasing eye.
	void deathMoveBlackEye();
	void deathDrawWhiteEye();
	void deathCaught();
	void deathDrawZoom();
	void deathServeState();
	// The black eye, 24 x 16.
	Common::Rect deathEyeRect;
	// The puzzle button shows the white eye and puzzleBitmaps[2] holds what it covers.
	bool deathWhiteEyeShown = false;

	// The humbug's trail.
	void humbugPlayTrail();
	void humbugMoveMouse();
	void humbugSuccess();
	void humbugShowThoth();
	void humbugSetupMenu();
	// Points 1 to 2626 of the trail, entry 0 unused.
	Common::Point humbugTrail[kHumbugTrailPoints + 1];
	int16 humbugPos = 0;
	// The pointer at the figure's last move forward.
	Common::Point humbugLastMouse;

	// --- Jigsaw and justice puzzles ---
	enum {
		kJigsawMaxPieces = kCellRects, // one cell rectangle a piece
		kJigsawGridSide = 32,
		kJigsawPicture = 84,           // slot of pictures the picture is loaded into
		kJusticeBlocks = 25
	};
	// The jigsaw.
	void jigsawOnClick();
	void jigsawDragSelect(int16 &column, int16 &row);
	void jigsawMoveSelected(int16 &column, int16 &row);
	void jigsawDropSelected();
	void jigsawCancelSelect();
	void jigsawCheckIfSolved();
	void jigsawStoreState();
	void jigsawSuccess();
	// Reads the record at the read position into gridInfo, jigsawPieceCount and jigsawPieceAt.
	// False, with a warning, for a grid whose boxes are not its columns x rows cells within the
	// tables, or for pieces that are not each of 1 to N once.
	bool jigsawReadRecord(int16 &picture);
	// Takes the arrangement of the packed progress when it is N words holding each piece once;
	// false, the arrangement unchanged, otherwise.
	bool jigsawUnpack(const Common::String &progress);
	int16 jigsawPieceCount = 0;
	// Cells 1 to N, then the drop's working buffer.
	int16 jigsawPieceAt[3 * kJigsawMaxPieces + 1] = {};
	int16 jigsawCellNumber[kJigsawGridSide + 1][kJigsawGridSide + 1] = {};
	Common::SharedPtr<Graphics::ManagedSurface> jigsawPieceImages[kJigsawMaxPieces + 1];
	// Column and row.
	int16 jigsawAnchor[2] = {};
	// First column, last column, first row, last row.
	int16 jigsawSource[4] = {};
	int16 jigsawTarget[4] = {};
	Common::Rect jigsawSelectionFrame, jigsawMoveFrame;

	// The justice puzzle's block grid.
	void justiceSetup();
	void justiceOnClick();
	void justiceDrawBlock(int16 k);
	void justiceRemoveBlock(int16 k);
	void justiceStoreState();
	void justiceResetGrid();
	void justiceZoom();
	// The blocks an action switches, in order, and the block it first raises for good (0: none).
	// Numbers outside 1 to 25 and a count beyond the action's bytes are left out with a warning.
	void justiceParseAction(const Common::String &action, int16 &raise, Common::Array<int16> &blocks) const;
	int16 justiceBlockOn[kJusticeBlocks + 1] = {};
	int16 justiceCentreFresh = 0;

	// --- Word puzzles ---
	enum {
		kJumbleGrid = 32,     // columns and rows 1 to 31
		kJumblePermutation = 26,
		kJumbleHintTable = 1  // indexed string table of the words' hints
	};
	// Packs the progress into puzzleState and puzzleContext.
	void jumbleStoreState();
	// Packs the progress and writes the game file; the play goes on.
	void jumbleSave();
	// Column and row of the cell of the letter at jumbleCursor.
	Common::Point jumbleGetGridPos() const;
	// Draws cell jumbleCell empty: background and frame (inner frame for a marked letter).
	void sub_130_1c6c();
	void jumbleDrawLetter();
	// The letter in the greyed style of metapuzzle parts 81 to 84.
	void sub_130_1e76();
	void sub_130_1e5c();
	// The hint line of the current puzzle, with jumbleHint on it.
	void jumbleDrawHint();
	void jumbleDrawHintBlacksmith();
	void jumbleDrawHintBoat();
	void jumbleDrawHintSentry();
	void jumbleDrawHintMetapuzzle();
	// No selection; the hint of word 1.
	void sub_130_1426();
	// The hint of the word of the cell at jumblePoint.
	void sub_130_2178();
	// A derangement of 1 to n into jumblePermutation.
	void jumbleShuffle(int16 n);
	// The word scrambled; the word enciphered with a new letter substitution.
	Common::U32String sub_130_25d8(const Common::U32String &word);
	Common::U32String sub_130_2790(const Common::U32String &word);

	// The plays of the kinds and what they share.
	void jumbleRunRearrange();
	void jumbleRunSubstitution();
	void sub_130_1004();
	void jumbleRunWordSquare();
	void jumbleRunHiddenMessage();
	void jumbleOnClick();
	void jumbleOnKey();
	void sub_130_172c();
	void sub_130_19ac();
	void jumbleClickFixedSquare();
	void sub_130_1a16();
	void sub_130_201a();
	void sub_130_20aa();
	void sub_130_20d2();
	void sub_130_1c1a();
	void jumbleSelectSquare();
	void jumbleNextPosition();
	void jumblePreviousPosition();

	int16 jumbleSubpuzzleCount = 0;
	int16 jumbleSubpuzzle = 0;
	int16 jumbleKind = 0;
	int16 jumbleFramePattern = 0, jumbleCellPattern = 0, jumbleShadePattern = 0;
	int16 jumbleTextMode = 1;
	Common::U32String jumbleLetters;
	Common::U32String jumbleAnswer;
	// The other arrangement that solves a word square.
	Common::U32String jumbleAltAnswer;
	int16 jumbleLength = 0;
	// Cell of letter k (from 1), negative for a marked letter.
	Common::Array<int16> jumbleLetterCell;
	// Per column and row: the word and the letter position of the cell's letter (kind 6: the
	// board's value in cells without a letter).
	int16 jumbleCellWord[kJumbleGrid][kJumbleGrid] = {};
	int16 jumbleCellLetter[kJumbleGrid][kJumbleGrid] = {};
	Common::Array<int16> jumbleFinalCells;
	// Cells laid out for the current sub-puzzle.
	int16 jumbleCellCount = 0;
	Common::Point jumblePoint; // column, row
	int16 jumbleCursor = 0;
	int16 jumbleCell = 0;
	Common::U32String jumbleLetter;
	Common::U32String jumbleHint;
	int16 jumbleHintWord = 0;
	int16 jumbleEqualsPos = 0;
	int16 jumblePermutation[kJumblePermutation + 1] = {};
	int16 jumbleSelection = 0;
	int16 jumbleSelectionLetter = 0;
	// The metapuzzle's word of its Option hint; the final cells of part 85 count passes in it.
	int16 metapuzzleRegion = 0;

private:
	// Lays the cells of the sub-puzzle out from gridInfo.
	void jumbleLayOutCells();
	// Reads a letter or final cell number; one off the board is a fatal error.
	int16 jumbleReadCell(bool signedMark);
	bool jumbleOnBoard(int16 cell) const;
	// Word number at a column and row; 0 off the grid.
	int16 jumbleWordAt(const Common::Point &p) const;
	// Letter k of jumbleLetters (a blank past its end).
	Common::U32String jumbleLetterAt(int16 k) const;
	static void jumbleSetChar(Common::U32String &s, uint32 pos, uint32 c);
	// Redraws the cell of letter k with its letter and its own mark.
	void jumbleRedrawLetter(int16 k);
	void jumbleRackSubpuzzle(int16 s);
	void jumbleSuccess();
	void jumbleWaitOnFinalCells();
	bool jumbleSolvedNow() const;
	void jumblePlay();
	// Whether the letter at jumbleCursor is marked; whether the cursor is on a letter.
	bool jumbleMarked() const;
	bool jumbleCursorOnLetter() const { return jumbleCursor >= 1 && jumbleCursor <= jumbleLength; }
	bool jumbleMetapuzzleStyle() const { return currentPuzzle >= 81 && currentPuzzle <= 84; }
	// Sets the style of the hint line; the width of jumbleHint in it.
	int16 jumbleHintWidth(int16 mode);
	struct JumbleHintLine {
		int16 top, left, bottom, right, pattern, mode;
		int16 boxTop, boxLeft, boxBottom, boxRight;
		int16 penX, penY;
	};
	static const JumbleHintLine kJumbleHintLines[4];
	void jumbleDrawHintLine(const JumbleHintLine &line);

public:

	// --- Maze ---
	enum {
		kMazeTable = 32,      // columns and rows 1 to 31 of the cell tables
		kMazeCells = 512,     // cells 1 to 511 of the masks and letters
		kMazeItems = 128,     // items 1 to 127
		kMazeCandidates = 255,
		kMazeSolvedColumn = 25
	};
	// Cell mask bits: the walls of the sides left, top, right, bottom (side s is bit s - 1),
	// the same drawn at set-up (<< 4) and drawn since (<< 8), and the switched-on hot spot.
	enum {
		kMazeWallLeft = 0x1,
		kMazeSetupWalls = 0xF0,
		kMazeDrawnWalls = 0xF00,
		kMazeHotspotOn = 0x1000
	};

	// The record's parameters, kept in the board words.
	int16 &mazeStartColumn() { return gridWords[15]; }
	int16 &mazeStartRow() { return gridWords[16]; }
	int16 &mazeWallPattern() { return gridWords[17]; }
	int16 &mazePictureX() { return gridWords[18]; }
	int16 &mazePictureY() { return gridWords[19]; }
	int16 &mazePictureId() { return gridWords[20]; }
	int16 &mazeRevealWalls() { return gridWords[21]; }
	int16 &mazeClearEachMove() { return gridWords[22]; }
	int16 &mazeEntryCount() { return gridWords[23]; }
	int16 mazeCells() const { return (int16)(gridInfo.columns * gridInfo.rows); }
	// The maze string k of the program's string table, raw and as text.
	Common::String mazeString(int16 k) const;
	Common::U32String mazeText(int16 k) const;
	// The box of a cell; an empty rectangle outside the table of boxes.
	Common::Rect mazeBox(int16 cell) const;
	static bool mazeCellValid(int16 cell) { return cell >= 0 && cell < kMazeCells; }
	static bool mazeInTable(int16 column, int16 row) {
		return column >= 1 && column < kMazeTable && row >= 1 && row < kMazeTable;
	}
	static bool mazeItemValid(int16 item) { return item >= 1 && item < kMazeItems; }

	// Board, walls, movement and run loop. mazeReadRecord reads the record in puzzleData into
	// the grid, the parameters, the boxes, table 1 and the cell tables; a record whose grid or
	// entries do not fit the tables is a fatal error.
	void mazeReadRecord();
	// The record in puzzleData read and drawn, the progress in puzzleContext restored or the hot
	// spots switched on afresh, the menu built and the hot spot of the player's cell run.
	void mazeSetUp();
	// Plays until the player leaves (state bit 1) or reaches column 25, serving save requests.
	void mazePlay();
	void mazeOnClick();
	void mazeFlashWall();
	void mazeMovePlayer();
	void sub_136_ade();
	void mazeDrawPlayer();
	void mazeAddWallLeft();
	void mazeAddWallTop();
	void mazeAddWallRight();
	void mazeAddWallBottom();
	void mazeDrawWallLeft();
	void mazeDrawWallTop();
	void mazeDrawWallRight();
	void mazeDrawWallBottom();
	// The whole wall of a side of mazeCurrentCell, or the inner part of a side of mazeDoorCell;
	// false for a side outside 1 to 4.
	bool mazeAddWall(int16 side);
	bool mazeDrawWall(int16 side);
	// Pen normal, size 5 x 5, in a pattern: the pen of walls and doors.
	void mazeWallPen(int16 pat);
	// The inner part of a side of mazeDoorCell in a pattern; a warning naming the routine for a
	// side outside 1 to 4.
	void mazeDrawDoorSide(int16 side, int16 pat, const char *routine);
	void mazeSetupMenu();
	void sub_136_3a70();

	// Hot-spot scripts.
	void mazeHotspot();
	void mazeRunOperation(int16 op);
	void sub_136_2582(const Common::String &entry);
	void sub_136_1806(const Common::String &entry);
	void mazeSwitchOnRandom(const Common::String &entry);
	// The word at a 1-based position of the operation's argument (missing bytes read as 0).
	int16 mazeArgWord(int16 pos) const;
	void mazePrintMessage();
	void mazePickUpItem();
	void mazeUseItem();
	void mazeDrawLetter();
	void sub_136_137c();
	void sub_136_163c();
	void sub_136_1650();
	void mazeHiddenDoorOpen();
	void mazeHiddenDoorShut();
	void mazeSetTrigger();
	void mazeClearTrigger();
	void mazeDelay();
	void mazeWaitForMouseUp();
	void mazeClearText();
	// The work done so far by the running pass of a hot-spot script: its operations, the tones
	// it started, the menu entries it listed and the ticks of play its effects and delays waited
	// (not those the host's menu held the game paused), each tick being worth many operations. A pass ends once it is spent, and so do the counted
	// effects and the delay of the operation running then; outside a pass nothing is spent.
	uint32 mazePassWork() const;
	bool mazePassSpent() const;

	// Tones and animated effects.
	void mazeLoadTone(int16 pos);
	void mazePlayTone();
	void mazeMovementTrail();
	void mazeWanderingWinds();
	void mazePickUpTone();
	void mazeFireDemon();
	void sub_136_19d2();
	void mazeNoisySprite();
	void mazeYeetObject();
	void mazeThornsGetScroll();
	// Inverts shape 1 (the box) or 2 (its oval) of a cell; other shapes draw nothing.
	void mazeInvertShape(int16 shape, int16 cell);

	// Progress packing.
	void mazeStoreState();
	void mazeLoadState();
	void sub_136_3408();
	void sub_136_342a();
	void sub_136_3a30();
	int16 mazeProgressWord(int16 pos) const;

	int16 mazeCellNumber[kMazeTable][kMazeTable] = {}; // [column][row]
	uint16 mazeCellMask[kMazeCells] = {};
	int16 mazeHotspotEntry[kMazeTable][kMazeTable] = {};
	int16 mazeCellLetter[kMazeCells] = {};
	int16 mazeItemCount[kMazeItems] = {};
	Common::Rect mazePlayerOval; // also in gridWords[24] to [27]
	int16 mazePlayerColumn = 0, mazePlayerRow = 0;
	int16 mazeCurrentCell = 0;
	int16 mazePrevCell = 0;
	int16 mazeMoveDirection = 0;
	int16 mazeDoorOpenSide = 0, mazeDoorShutSide = 0, mazeDoorCell = 0;
	int16 mazeCellBefore = 0;
	int16 mazeMessagePattern = 0;
	Graphics::MacToolbox::PicHandle mazePicture;
	// Scripts.
	Common::String mazeScript;
	Common::String mazeOpLetters;
	int16 mazeScriptPos = 0;
	int16 mazeScriptEnd = 0;
	Common::String mazeOpArgument;
	bool mazeInPass = false;
	uint32 mazePassSteps = 0;     // operations, tones and menu entries
	uint32 mazePassStartPasses = 0; // the Toolbox's pass count when the pass began
	uint32 mazePassIdlePasses = 0;  // passes waited for the player's mouse button
	Common::U32String mazeLastMessage;
	bool mazeClearMessage = false;
	int16 mazeCandidates[kMazeCandidates + 1] = {};
	// The letter, cell and mode that the last letter operation drew.
	int16 mazeLetterCode = 0, mazeLetterCell = 0, mazeLetterMode = 0;
	// Tones and effects.
	int16 mazeTonePitch = 0, mazeToneStep = 0, mazeToneDuration = 0;
	Common::Rect mazeAnimRect, mazeAnimEnd;
	float mazeTrailRect[4] = {}, mazeTrailStep[4] = {}; // top, left, bottom, right
	int16 mazeEffectCell = 0, mazeEffectTarget = 0, mazeEffectShape = 0;
	// Progress.
	uint16 mazeMaskWord = 0;
	int16 mazeMaskBit = 0;
	int16 mazeReadPos = 0;

	// --- Final metapuzzle and its secret code ---
	// The map of 81 tiles under its 12 regions; each region runs its part, puzzle 81 to 92. Option
	// flashes the regions, Shift names the chapter of the tile under the mouse.
	void metapuzzleRun();
	void metapuzzleOnClick();
	// Runs the part currentPuzzle and brings the map back unless the state word asks for more.
	void sub_138_21e();
	void metapuzzleSetupMenu();
	void metapuzzleOnOption();
	void metapuzzleOnShift();
	void metapuzzleWheel();
	// Metapuzzle string k of the program's string table.
	Common::U32String metapuzzleString(int16 k) const;
	int16 metapuzzleHoverChapter = 0;
	// The tile highlighted under Shift on the map, the code strip in a secret code.
	int16 *secretCodeBox() { return gridWords; }

	// Parts 88 to 91: the typed letters go through the part's alphabet.
	void metapuzzleSecretCode();
	void metapuzzleSecretCodeDrawText();
	// Draws the code in the strip.
	void sub_138_9c4();
	// The refusal tone; the code is wiped when a letter was typed.
	void sub_138_a06();
	void metapuzzleSecretCodeReset();
	// The code is solved: the click prompt, the strip flashing until the click.
	void sub_138_a90();
	Common::U32String secretCodeAnswer, secretCodeAlphabet, secretCodeText;
	int16 secretCodeCount = 0;
	int16 secretCodeBreak = 0;

	// --- Toolbox services of the puzzles ---

	// --- Word search ---
	enum {
		kWordSearchGrid = 32,      // columns and rows 1 to 31
		kWordSearchSelection = 100 // cells of one drag
	};
	void wordSearchOnClick();
	void wordSearchBadSelect();
	void wordSearchDrawFooter();
	void wordSearchStoreState();
	void wordSearchSuccess();
	// Lays the cells out from gridInfo into cellRects; false, with a warning, for a grid whose
	// boxes are not its columns x rows cells within the tables.
	bool wordSearchLayOutCells();
	// Marks the cells that the masks of packed progress grey (from the byte after the W flags).
	void wordSearchUnpackMasks(const Common::String &progress);
	int16 wordSearchCellNumber(int16 column, int16 row) const { return (int16)(column + gridInfo.columns * (row - 1)); }
	// Word-search text k of the program's string table.
	Common::U32String wordSearchText(int16 k) const;
	// Per column and row from 1: 1 for a greyed cell; the letter code of the cell.
	int16 wordSearchMarks[kWordSearchGrid][kWordSearchGrid] = {};
	int16 wordSearchLetters[kWordSearchGrid][kWordSearchGrid] = {};
	int16 wordCount = 0, wordsFound = 0;
	// Words from 1: 1 when found.
	Common::Array<int16> wordFound;
	int16 selection[kWordSearchSelection + 1] = {};
	int16 selCount = 0, selColumn = -1, selRow = -1, selStep = 0;
	// The word matched, 0 none, 666 not a straight run.
	int16 selMatch = 0;
	// The letters of the drag, Mac Roman.
	Common::String selLetters;
	// The footer line to draw.
	Common::U32String wordSearchScratch, footerText, menuText;
	int16 maskCount = 0;
	Common::Array<uint16> masks;

	// --- Reveal ---
	enum {
		kRevealPolygons = 16 // one bit of the state word each
	};
	void revealOnClick();
	void revealSelectButton();
	void revealReset();
	void revealSuccess();
	// The rounded rectangle of button i.
	void revealInvertButton(int16 button);
	int16 revealButtonCount = 0, revealGoalCount = 0, revealPattern = 0;
	int16 revealPitch = 0, revealLeft = 0;
	// Per button from 1: the polygon it toggles; polygons from 1.
	Common::Array<int16> buttonPolygon;
	Common::Array<Graphics::MacToolbox::PolyHandle> revealPolygons;
	// Per button from 1: shown pressed.
	Common::Array<int16> revealInverted;
	// The bits of the polygons shown, and of polygons 1 to K.
	uint16 revealState = 0, revealGoal = 0;
	int16 revealButton = 0;
	int16 revealLoadCount = 0;

	// --- Polyomino ---
	enum {
		kPolyominoColumns = 48, // room of the grid tables: columns 0 to 47, rows 0 to 31
		kPolyominoRows = 32,
		kPolyominoMaxPieces = 64
	};
	// A piece of the record: shape, width, height, column, row (where its first cell stands),
	// start column, start row.
	struct PolyominoPiece {
		int16 shape = 0, width = 0, height = 0, column = 0, row = 0, startColumn = 0, startRow = 0;
	};
	// The drawing of a piece as its record gives it: outline points (x, y) and labels (x, y,
	// character code), in pixels from the top-left corner of its first cell.
	struct PolyominoOutline {
		Common::Array<Common::Point> points;
		Common::Array<int16> labels;
		int16 fillPattern = 0;
		int16 labelTextMode = 0;
	};
	void polyominoOnClick();
	void polyominoOnClickFixed();
	void polyominoMove(int16 column, int16 row);
	void polyominoCancelMove();
	void polyominoReset();
	// Every piece placed in order, at its start place or where it stands, without a ghost to
	// remove; then the frame.
	void polyominoLayOut(bool startPlaces);
	void polyominoDrawFrame();
	void polyominoCheckIfSolved();
	void polyominoSuccess();
	void polyominoStoreState();
	// Reads the record at the read position into gridInfo, the pieces, their outlines and the
	// target. False, with a warning, for a grid, a piece or a target that does not fit the tables.
	bool polyominoReadRecord(Common::U32String &title, Common::Array<PolyominoOutline> &outlines);
	// Takes the places of the packed progress when it holds a column and a row inside the grid
	// for every piece; false, the places unchanged, otherwise.
	bool polyominoUnpack(const Common::String &progress);
	// Calls f(column, row, bit) for each cell of the 4 x 4 block of the current piece at a place.
	template<typename F> void polyominoWalk(int16 column, int16 row, F f);
	// The top-left corner of the box of a cell.
	Common::Point polyominoCellCorner(int16 column, int16 row) const;
	void polyominoDraw(int16 picture, int16 x, int16 y);
	int16 polyominoCellNumbers[kPolyominoColumns][kPolyominoRows] = {};
	int16 polyominoGrid[kPolyominoColumns][kPolyominoRows] = {};
	Common::Array<PolyominoPiece> polyominoPieces; // from 1
	// Ghost, solid and erase image of each piece (from 1).
	Common::Array<Graphics::MacToolbox::PicHandle> polyominoPictures[3];
	Common::Array<byte> polyominoTargetCells;
	int16 polyominoCurrentPiece = 0;
	int16 polyominoDrawX = 0, polyominoDrawY = 0, polyominoGhostX = 0, polyominoGhostY = 0;
	int16 polyominoGrabColumn = 0, polyominoGrabRow = 0;
	int16 polyominoEraseGhostOnMove = 0;
	int16 polyominoBackgroundPattern = 0;
	int16 polyominoPieceCount = 0, polyominoFixedPieceCount = 0;
	Common::Rect polyominoFrameRect;
	int16 polyominoTargetFirstRow = 0, polyominoTargetLastRow = 0;
	int16 polyominoTargetFirstColumn = 0, polyominoTargetLastColumn = 0;

	// --- Thoth keys, the thoth record, hermit stages and the last key ---
	enum {
		kThothChapter = 52,
		kThothTargets = 7,
		kLastKeyColumns = 20,
		kLastKeyRows = 14,
		kLastKeyCells = kLastKeyColumns * kLastKeyRows,
		kLastKeySequence = 206, // entries 0 to 205
		kLastKeyStages = 6
	};
	// Thoth text k of the program's string table.
	Common::U32String thothText(int16 k) const;
	// Loads the thoth record into thothRecord; thothKeySection makes it the current record at
	// one of its sections, loading it first outside the high priestess's chapter.
	void thothAdjustPuzzleData();
	void thothKeySection(int32 offset);
	void thothKey1st();
	void sub_140_15fc();
	void thothKey3rdOnClick();
	void sub_140_205e();
	void sub_140_1f68();
	Common::Rect thothRandomSquare();
	Common::Rect thothRandomHRect();
	Common::Rect thothRandomVRect();
	void thothSetupMenu();
	// The end of a pass of keys 2 and 3: the next event, a press handed to the key's handler,
	// the key solved at its fourth step, a save request served.
	void thothKeyEvent(void (DravGame::*onPress)());
	bool thothLeaving() const { return (stateBits & 1) != 0; }
	bool buttonDown() const { return !(event.modifiers & Graphics::MacToolbox::btnState); }

	// The last key and the hermit's stages; hermitStage is the stage played.
	// False, with a warning, for data the grid cannot hold: stage ranges outside 0 to 205, cell
	// numbers outside 1 to 280, drawing orders off the grid, a geometry other than 280 cells.
	bool thothKeyLastSetup();
	void thothKeyLastOnClick();
	void thothBadSelect();
	void hermitNextStage();
	void hermitScreenFlash();
	void hermitScreenZoom();
	void hermitScreenBehold();
	void sub_140_2968();
	void sub_140_2978();
	// The number of the cell at column c (0 to 19), row r (0 to 13), from 1.
	static int16 lastKeyCell(int16 c, int16 r) { return (int16)(kLastKeyColumns * r + c + 1); }
	// Whether a stage's range lies within the sequence and names cells of the grid only.
	bool sequenceInGrid(int16 stage) const;
	// Cells outside 1 to 280 are not drawn.
	void lastKeyFillCell(int16 cell, int16 pat);
	// Restores the grid as the set-up drew it.
	void lastKeyRestoreGrid();

	Common::Array<byte> thothRecord;
	int32 thothRecordPos = 0;
	// Key 3: pattern of side s (0 left, 1 right, 2 top, 3 bottom) at step k; the hint cycle.
	int16 thothSidePatterns[4][4] = {};
	int16 patternCycle[17] = {};
	int16 keyStep = 0, keyHit = 0, flickerPhase = 0, dragSide = 0, pressValid = 0;
	int16 zoomPattern = 0, zoomMode = 0;
	Common::Rect scratchRect;
	int16 columnOrder[kLastKeyColumns] = {};
	int16 rowOrder[kLastKeyRows] = {};
	int16 cellSequence[kLastKeySequence] = {};
	int16 stageStart[kLastKeyStages + 1] = {}, stageEnd[kLastKeyStages + 1] = {};
	int16 sequenceIndex = 0, sequencePattern = 0;
	int16 cellUnderMouse = 0, lastCell = -1;

	// --- High priestess and the enchantments ---
	enum {
		kEnchantments = 99,     // boxes of a first entry, pairs of the thoth record
		kDemoEnchantments = 33,
		kEnchantmentSide = 40
	};
	// The chain of stages: the enchantments, the four keys, the finale.
	void thoth99Enchantments();
	void thothDrawEnchantment();
	void thothMoveEnchantment();
	// A press of the button, tested against the top box.
	void sub_140_c4c();
	void thothScrambleScreen();
	// The puzzle menu's counts of the boxes left.
	void sub_140_e3c();
	// The success effect of the enchantments, ending in the rain.
	void sub_140_f84();
	// The full-screen port, then the rain.
	void sub_140_3296();
	void sub_140_32ac();
	// The end of a run: pen normal, the arrow unless cursor 16 is carried.
	void sub_140_3412();
	// The port that covers the menu-bar strip too.
	void thothSelectFullScreen();
	// The boxes left; the shell packs it into the progress when a save is asked for.
	int16 &enchantmentCount() { return gridInfo.columns; }
	int16 enchantmentCycle = 0;
	int16 currentEnchantment = 0;
	int16 flashCounter = 0;
	int16 scrambleCount = 0;
	int16 topMoveLock = 0;

	// --- Sentence ---
	enum {
		kSentenceButtons = 450 // each button at least a pixel wide in the row of 450
	};
	// Reads the record at the read position into the buttons, table 1, the goal and the title;
	// false, with a warning, for a count of buttons the row cannot hold.
	bool sentenceReadRecord(int16 &picture);
	// The buttons' flags and the sentence from packed progress; empty progress is a fresh start.
	void sentenceUnpack(const Common::String &context);
	void sentenceOnClick();
	// The operation of button i on the sentence; false for a kind the puzzle does not have.
	bool sentenceApply(int16 i);
	void sentenceAddLeft(int16 i);
	void sentenceAddRight(int16 i);
	void sentenceAddLeftRight(int16 i);
	// Every occurrence of text A of button i by its text B; the search goes on after each
	// inserted text, so a B that holds A is not searched again.
	void sentenceReplace(int16 i);
	void sentenceReverse();
	// Starts over: every button back, the start sentence, the box as narrow as the sentence.
	void sentenceUndo();
	void sentenceDrawButton(int16 i);
	void sentenceDrawBuffer();
	// The buttons' flags, MKI$ of the sentence's length and the sentence; empty while the
	// used-up message waits.
	void sentenceStoreState();
	void sentenceSuccess();
	int16 buttonCount = 0;
	int16 buttonPitch = 0;
	int16 buttonsLeft = 0;
	// Buttons 1 to buttonCount.
	int16 buttonActive[kSentenceButtons + 1] = {};
	int16 buttonKind[kSentenceButtons + 1] = {};
	Common::U32String sentenceText, sentenceGoal, sentenceTitle;
	Common::Rect sentenceBand, sentenceBox;
	int16 sentenceBoxWidth = 0;
	int16 sentenceFailed = 0;
	int16 replacePos = 0, replaceLength = 0, packedLength = 0;

	// --- Straight path ---
	enum {
		kPathGrid = 32 // columns and rows 1 to 31
	};
	void straightPathOnClick();
	// The flicker of a failed attempt, then a fresh one: no cell clicked, the line empty.
	void straightPathReset();
	void straightPathDrawText();
	void straightPathClearText();
	void straightPathSuccess();
	// Lays out the cell boxes from gridInfo; false, with a warning, when they do not fit the
	// table of cell rectangles.
	bool straightPathLayOutCells();
	// Reads the record at the read position: the grid, the boxes, the path's cells, texts (table
	// 1) and whole text; false, with a warning, for a grid or a step the tables cannot hold.
	bool straightPathReadRecord();
	// [column][row]: the step number of a path cell (0 off the path) and the letter drawn in it.
	int16 straightPathGrid[kPathGrid][kPathGrid] = {};
	int16 straightPathLetters[kPathGrid][kPathGrid] = {};
	int16 pathLength = 0;
	Common::String pathText;
	// The cell shown inverted as the last click; 0 none.
	int16 pathMark = 0;

	// --- Sun map ---
	enum {
		kSunMapSide = 9,
		kSunMapBlank = 82,    // picture of a tile whose chapter is not earned
		kSunMapFaceDown = 83, // picture of a tile earned since the map was last shown
		kSunMapFaceDownFlag = 8
	};
	void sunMapOnClick();
	void sunMapDragSelect(int16 &column, int16 &row);
	void sunMapMoveSelected(int16 &column, int16 &row);
	void sunMapDropSelected();
	void sunMapUndoMove();
	void sunMapCheckIfSolved();
	void sunMapRevealPiece(int16 &column, int16 &row);
	// A tile order of a damaged game file is mended: tiles out of range or there twice give
	// their cells to the missing tiles, in order.
	void sunMapMendTiles();
	// The flag word of a tile's chapter; 0 for a chapter outside the tables.
	int16 sunMapChapterFlags(int16 tile) const;
	void sunMapDrawCell(int16 cell);
	// The picture shown for each tile.
	int16 sunMapFaces[kSunMapTiles + 1] = {};
	int16 sunMapCellNumber[kSunMapSide + 1][kSunMapSide + 1] = {}; // [column][row]
	// The pressed cell (column, row); after the selection, the pressed minus the released cell.
	int16 sunMapAnchor[2] = {};
	// First column, last column, first row, last row.
	int16 sunMapSource[4] = {};
	int16 sunMapDest[4] = {};
	Common::Rect sunMapSourceFrame, sunMapDestFrame, sunMapRevealFrame;
	// The tiles of a move, from entry 82 on.
	int16 sunMapMoveList[3 * kSunMapTiles + 1] = {};


	// --- Ships ---
	// The flee, the key move and the drawing of the button.
	void sub_128_55ac();
	void sub_128_57a2();
	void sub_128_5a6c();
	// Program string k of the puzzle's texts.
	Common::U32String shipsString(int16 k) const;
	// The button's picture in srcCopy over what was under it: the button is gone.
	void shipsRemoveButton();
	// Six jumps of the button by the current step; the catch margin follows it.
	void shipsJump();
	void shipsSetCatchRect();
	// The button grown by 10 pixels on every side: the mouse in it makes the button flee.
	Common::Rect shipsCatchRect;
	Common::SharedPtr<Graphics::ManagedSurface> shipsImage, shipsBackground;
	int16 shipsDx = 0, shipsDy = 0;
	int16 shipsLastMouseX = 0, shipsLastMouseY = 0;
	Common::U32String shipsKeyText;
	Common::Rect shipsRingRect;


	// --- Shell state ---
	DravVersion version;
	Common::U32String puzzlesFileName;
	bool isDemo = false;
	int32 cardsWinScore = 0;
	// The edition's bases of the groups of strings its routines take from the string table.
	const int32 *stringBases = nullptr;
	// The host Toolbox and the BASIC run-time over it, alive while the game runs.
	Common::ScopedPtr<Graphics::MacToolbox::Toolbox> toolbox;
	Common::ScopedPtr<DravBasic> basic;
	// The game file the launcher asked to open; empty for a new game.
	Common::String startFileName;
	// The drawing ports of the story, of modal boxes, of the menu-bar strip and of the high
	// priestess puzzles, pointing into portRecords.
	Graphics::MacToolbox::GrafPort *storyPort = nullptr, *modalPort = nullptr, *menuBarPort = nullptr,
	                               *thothPort = nullptr;
	Common::SharedPtr<Common::Array<byte>> aboutIcon;
	Graphics::MacToolbox::EventRecord event;
	// The 512 x 342 game area on the host screen.
	int16 areaLeft = 0, areaTop = 0;
	int16 screenWidth = 0, screenHeight = 0;
	Graphics::MacToolbox::SFReply sfReply;
	bool soundOn = false;
	bool bordered = false;
	int32 freeMemory = 0;
	Common::U32String saveDialogName;
	int16 saveDialogVolume = 0;
	Common::U32String openDialogName;
	int16 openDialogVolume = 0;
	bool cursorVisible = false;
	int16 eventTaken = 0;
	// The zone whose cursor is shown; 10 matches none and has the cursor chosen afresh.
	int16 zoneCursor = 0;
	int16 keyChar = 0;
	uint16 stateBits = 0;
	int16 pointerZone = 0;
	int16 menuChapter = 0;
	bool menusLocked = false;
	bool hidePlayfieldOnMenu = false;
	int16 menuId = 0;
	uint16 menuItem = 0;
	int16 optionPicked = 0;
	int16 defaultVolume = 0;
	Common::U32String puzzlesFilePath;
	int16 puzzlesFileVolume = 0;
	int16 startVolume = 0;
	int16 puzzlesResFile = 0;
	// The whole story screen, GET/PUT bitmaps of the puzzles and the 512 x 342 work bitmaps.
	Common::SharedPtr<Graphics::ManagedSurface> storyBackup;
	Common::SharedPtr<Graphics::ManagedSurface> bitmaps[128];
	Common::SharedPtr<Graphics::ManagedSurface> puzzleBitmaps[3]; // [0] is the page strip
	Common::SharedPtr<Graphics::ManagedSurface> rowBitmap, cornerBitmap, modalBackup;
	// Story, modal, menu bar, high priestess.
	Graphics::MacToolbox::GrafPort portRecords[4];
	Common::Rect puzzleButtonRect;
	Common::Array<Common::SharedPtr<Graphics::MacToolbox::Picture>> pictures;
	Common::Rect clipRect;

	// The last event's point in the game window's coordinates (the event pump keeps it).
	Common::Point eventWhere;

	// Puzzles file: the data being read (the header at start-up, later the current record).
	Common::Array<byte> puzzleData;
	int32 puzzleReadPos = 0;
	byte puzzleStringLength = 0;
	int16 currentPuzzle = 0;
	GridInfo gridInfo;
	int16 gridWords[kGridWords] = {};

	// Header of the puzzles file; tables numbered from 1 keep entry 0 unused.
	int32 puzzlePositions[kMaxPuzzles + 1] = {};   // 1-based file positions of the records
	byte demoChapterVisible[kDemoChapters + 1] = {};
	byte patterns[kPatterns][8] = {};
	Graphics::MacToolbox::Cursor cursors[kCursors + 1];
	int16 bitValues[16] = {};
	byte sunMapTarget[kSunMapCells + 1] = {};
	int16 metapuzzleRects[kMetapuzzleParts + 1][4] = {}; // top, left, bottom, right
	int16 chapterCount = 0;
	int16 chapterModule[kMaxChapters + 1] = {};
	int16 chapterZoomPreset[kMaxChapters + 1] = {};
	int16 chapterUnlocks[kMaxChapters + 1] = {};
	Common::U32String chapterTitles[kMaxChapters + 1];
	int16 zoomPresetCount = 0;
	int16 zoomPresets[kMaxZoomPresets + 1][6] = {};
	int16 pageCount = 0;
	// Set once the puzzles file's header (the story's tables) is read.
	bool storyRead = false;
	int16 pageChapter[kMaxPages + 1] = {};
	int16 pageFirstLine[kMaxPages + 1] = {};
	int16 pageLastLine[kMaxPages + 1] = {};
	int16 pageLines[kMaxPages + 1] = {};
	Common::U32String pageSuffix[kMaxPages + 1];
	int16 moduleCount = 0;
	int16 moduleFirstLine[kMaxModules + 1] = {};
	int16 moduleLastLine[kMaxModules + 1] = {};
	int16 storyLineCount = 0;  // lines with a style
	int16 textLineCount = 0;   // all lines of table 0
	int16 lineFace[kMaxStoryLines + 1] = {};
	int16 lineBreak[kMaxStoryLines + 1] = {};

private:
	// Drawing helpers.
	void drawTextAt(const Common::U32String &text, int16 centre, int16 y);
	Graphics::MacToolbox::Pattern pattern(int16 n) const;
	void waitTicks(uint32 start, int16 ticks);
	void showStripMessage(const Common::U32String &text, int16 baseline);
	void setWatchCursors(int16 first, int16 last, int16 ticks);
	// Saves the whole screen of the port into the bitmap, or puts it back.
	void keepScreen(Graphics::MacToolbox::GrafPort *port, bool save, Common::SharedPtr<Graphics::ManagedSurface> &bitmap);
	int16 takeModalEvent(int32 mask);
	// The start of a modal box: modal port, arrow cursor shown, optional beep, screen kept.
	void enterModal(bool beep);
	// The modal box's frame (pattern 0, then grey and black bands of 5) and its inside.
	void frameModalBox(Common::Rect box, int16 insidePattern);
	// A box without buttons: "Click Mouse to Continue", then a click.
	void waitModalClick();
	// The end of a modal box: the screen back, the story port current.
	void leaveModal();
	void textStyle(int16 font, int16 mode);
	// The menu and item of a chapter.
	static void chapterItem(int16 chapter, int16 &menu, int16 &item);

	// The next n bytes of puzzleData; a fatal error naming the routine when they are not there.
	const byte *puzzlesTake(const char *routine, uint32 n);
	// The puzzles file and the record now read, for the messages of a damaged record.
	Common::String puzzleRecordName() const;
	// The picture numbered id that the record now read names; one the game's files lack is told,
	// naming the record and the routine, and answers an empty handle.
	Graphics::MacToolbox::PicHandle recordPicture(const char *routine, int16 id);
	// A count word of the header, refused below zero and above its bound.
	int16 puzzlesReadCount(const char *table, int16 bound);
};

} // End of namespace Drav

#endif
