#ifndef FRELLINGTON_LOGIC_H
#define FRELLINGTON_LOGIC_H

// The game-specific half of the engine: the story variables, the entry points the engine calls,
// and behind each entry point one handler per room, found in the room table by the number of the
// room the actors are in. A room with no handler for an entry point gives the default answer:
// message 0 for a verb, no dialog, nothing at all otherwise.

#include "common/ptr.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/types.h"

namespace Frellington {

class FrellingtonEngine;
class GxlArchive;
class QJSurface;

class GameLogic;

// The handlers of one room, one per entry point; null where the room does nothing.
typedef int (GameLogic::*VerbHandler)();
typedef void (GameLogic::*RoomHandler)();
typedef bool (GameLogic::*DialogSelectHandler)(int &textX, int &textY, int &reply1, int &reply2, int &reply3);

// A room event n (1 to 5) goes to numbered[n - 1] when the room has that one; any other event,
// or one without its own handler, goes to other (null: the event is ignored).
struct RoomEventHandlers {
	RoomHandler numbered[5];
	RoomHandler other;
};

struct RoomHandlers {
	VerbHandler pickUp, use;
	RoomHandler talkTo;
	VerbHandler push, pull, open, close, give;
	DialogSelectHandler dialogSelect;
	RoomHandler refreshBackground, updateAnimations;
	RoomEventHandlers events;
};

// Rooms 0 to 39 have rows in the room table; rooms above behave as rooms without handlers.
static const int kLogicRoomCount = 40;
// The cells of the sewer maze (room 24).
static const int kMazeCellCount = 77;

class GameLogic {
public:
	explicit GameLogic(FrellingtonEngine *engine);
	~GameLogic();

	// Sets the story variables to their values at the start of a game.
	void initVariables();
	// The room table the entry points dispatch through (kLogicRoomCount rows); the game's own
	// unless replaced, which the tests do to see each entry point reach its room's handler.
	void setRoomHandlers(const RoomHandlers *table) { _roomHandlers = table; }
	// The game's room table.
	static const RoomHandlers *gameRoomHandlers();

	// The saved-game payload: 1135 bytes, read or written by the serializer's direction.
	void synchronize(Common::Serializer &s);
	// Writes slot file "qj%02d.sav"; a null description gives "Unnamed savegame %2d".
	bool saveSavegame(int slot, const Common::String *description, Common::String *why = nullptr);
	// Reads a slot, or the restart state "qj.rst"; false (the game as it was) when the slot
	// is missing, cannot be read whole or is damaged, with why, when given, set to a message for
	// the player naming the file. The caller enters the loaded room.
	bool loadSavegame(int slot, bool restart, Common::String *why = nullptr);
	// Why a payload cannot be loaded into this game, as the end of a sentence ("it ..."): a field
	// that the load would use to open a file or index a table holds a value the game does not
	// have, or the game could not go on from what it holds. Empty when it can.
	static Common::String damagedPayloadField(const byte *payload);
	void toggleMusicEnabled();
	void toggleSoundEnabled();

	// The game menu ("m04"): music, sound, load, save, restart, quit and the story's start.
	void menuDrawSoundEnabled();
	void menuDrawMusicEnabled();
	void menuSaveLoadMenu(bool isLoad);
	void closeSaveLoadMenu();
	void menuQuitGame();
	void closeQuitMenu();
	void menuExit();
	void handleGameMenu();
	void showEnding();
	// Draws the changed state of a room into its background.
	void refreshRoomBackground(int roomNumber);
	void handleRoomEvent(int eventNum);
	void updateRoomAnimations();
	// Verbs: a message number of the verb's message file, or -1 when the room showed everything.
	int handleVerbPickUp();
	int handleVerbUse();
	int handleVerbPush();
	int handleVerbPull();
	int handleVerbOpen();
	int handleVerbClose();
	int handleVerbGive();
	void handleVerbTalkTo();
	void handleVerbExtremeCloseupOf();
	// A chosen dialog line: up to three replies (-1 none) and their position; true when the
	// choices are to be drawn again.
	bool handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void handleDialogReply(int reply, int textX, int textY);
	// Marks one of the ten things of the Merrifest checklist (status 1 to 10) as done.
	void setMerrifestStatus(int status);
	// Room 0, the basement.
	void r0_refreshRoomBackground();
	int r0_handleVerbPickUp();
	int r0_handleVerbUse();
	int r0_handleVerbOpen();
	bool r0_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r0_handleRoomEvent1();
	void r0_handleRoomEvent2();
	void r0_handleRoomEvent3();
	// Replaces the chosen idea line (-1: every empty line) by an idea not offered yet.
	void r0_updateMerrifestDialogChoices(int chosen);
	// Room 1, the laboratory.
	void r1_refreshRoomBackground();
	void r1_initRoomAnimations();
	void r1_updateRoomAnimations();
	void r1_uninitRoomAnimations();
	int r1_handleVerbPickUp();
	int r1_handleVerbUse();
	void r1_handleVerbTalkTo();
	int r1_handleVerbPush();
	int r1_handleVerbPull();
	int r1_handleVerbOpen();
	int r1_handleVerbClose();
	bool r1_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r1_pullScreen();
	void r1_openSafe();
	void r1_closeSafe();
	void r1_pullLever();
	void r1_checkDrWimble();
	void r1_useDayOldDonutWithMachine();
	void r1_drWimbleLeaves();
	// One step of the machine sequence; reset starts it again.
	void r1_handleRoomEvent(bool reset);
	// Room 2, the donut shop.
	void r2_refreshRoomBackground();
	int r2_handleVerbPickUp();
	int r2_handleVerbUse();
	void r2_handleVerbTalkTo();
	int r2_handleVerbGive();
	bool r2_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r2_giveCandyBarToBikerGang();
	// The waitress sells a donut (one dollar) or the box of donuts (ten dollars).
	void r2_handleDialogSelect369();
	void r2_handleDialogSelect385();
	// Room 3, the studio building, and room 23, its control room.
	void r3_refreshRoomBackground();
	int r3_handleVerbPickUp();
	int r3_handleVerbUse();
	void r3_handleVerbTalkTo();
	bool r3_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// Room 4, the office with the toy castle.
	void r4_refreshRoomBackground();
	void r4_initRoomAnimations();
	void r4_updateRoomAnimations();
	void r4_uninitRoomAnimations();
	int r4_handleVerbPickUp();
	int r4_handleVerbUse();
	void r4_handleVerbTalkTo();
	int r4_handleVerbOpen();
	bool r4_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r4_useDrumstickWithCastleDoor();
	void r4_useCheesePizzaWithCastle();
	void r4_useChainWithObject(bool drumstickSide, bool shadeSide);
	// The mouse shot out of the tube: a message number (59, 61 not set up yet; 60 shot).
	int r4_useTubeWithShade();
	// The ad is done: the boss's remarks and the checklist's first line.
	void r4_handleRoomEvent();
	// Room 5, the bedroom.
	void r5_refreshRoomBackground();
	int r5_handleVerbPickUp();
	int r5_handleVerbUse();
	int r5_handleVerbPush();
	int r5_handleVerbOpen();
	bool r5_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// Liora's entrance.
	void r5_handleRoomEvent();
	// Moves a figure, drawn with the room pictures name + frame number, from foot point (x1, y1)
	// to (x2, y2) over the background, speed pixels a step.
	void r5_handleLiora(const char *name, int firstFrame, int frameCount, int x1, int y1, int x2, int y2, int width, int height,
	                    int speed, bool restoreBackground);
	// Room 6, the house with the dog and the rope.
	void r6_refreshRoomBackground();
	void r6_initRoomAnimations();
	void r6_updateRoomAnimations();
	void r6_uninitRoomAnimations();
	int r6_handleVerbPickUp();
	int r6_handleVerbUse();
	int r6_handleVerbPull();
	int r6_handleVerbOpen();
	int r6_handleVerbGive();
	bool r6_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r6_giveLuckySausageToDog();
	void r6_useRopeWithBeam();
	void r6_useHockeyStickWithRope();
	void r6_useSeat();
	void r6_pullRope();
	// The rest of the window scene, the descent, the knock at the door and the man going back in.
	void r6_handleRoomEvent1();
	void r6_handleRoomEvent2();
	void r6_handleRoomEvent3();
	void r6_handleRoomEvent4();
	// The seated dog blocks the lawn in front of him.
	void r6_blockDogArea();
	// Room 7, the street before the studio building, with room 15, its reception, and room 16,
	// the costume room.
	void r7_refreshRoomBackground();
	void r7_initRoomAnimations();
	void r7_updateRoomAnimations();
	void r7_uninitRoomAnimations();
	int r7_handleVerbPickUp();
	int r7_handleVerbUse();
	void r7_handleVerbTalkTo();
	int r7_handleVerbPush();
	int r7_handleVerbOpen();
	bool r15_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r16_refreshRoomBackground();
	void r7_openCloseFrontDoor(bool open);
	// The doors and windows that lead to another room: -1 when the object is one, else 0.
	int r7_useOrOpenPassage();
	void r7_goToRoom(int room, int bexelX, int bexelY, int fennickX, int fennickY);
	// Room 8, the mansion hall, with room 21, its corridor, and room 22, the study.
	void r8_refreshRoomBackground();
	void r8_initRoomAnimations();
	void r8_updateRoomAnimations();
	void r8_uninitRoomAnimations();
	int r8_handleVerbPickUp();
	int r8_handleVerbUse();
	int r8_handleVerbOpen();
	int r8_handleVerbClose();
	bool r8_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r22_refreshRoomBackground();
	void r8_openCloseDoor(bool open);
	void r8_openCloseCabinetDoor1(bool open);
	void r8_openCloseCabinetDoor2(bool open);
	// The owner walks in; turns the actors away; drinks the sinus potion; leaves for good.
	void r8_handleRoomEvent1();
	void r8_handleRoomEvent2();
	void r8_handleRoomEvent3();
	void r8_handleRoomEvent4();
	// The owner's lines, all at one place.
	void r8_reply(const char *file, int first, int count);
	// Back to the town map; the next visit brings the owner in again.
	void r8_leave();
	void r8_spitEnding(int firstLine, int lineCount, int &reply1, int &reply2);
	// Room 9, the video store.
	void r9_refreshRoomBackground();
	void r9_initRoomAnimations();
	void r9_updateRoomAnimations();
	void r9_uninitRoomAnimations();
	int r9_handleVerbPickUp();
	int r9_handleVerbUse();
	void r9_handleVerbTalkTo();
	int r9_handleVerbPush();
	int r9_handleVerbGive();
	bool r9_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r9_giveCoatOrTopHatToMan();
	// Offers Halvard's first menu of variant 0, 1 or 2 and remembers which.
	void r9_setHalvardMenu(int variant);
	// Room 10, the corner shop.
	void r10_refreshRoomBackground();
	int r10_handleVerbPickUp();
	int r10_handleVerbUse();
	void r10_handleVerbTalkTo();
	int r10_handleVerbPush();
	int r10_handleVerbOpen();
	int r10_handleVerbGive();
	bool r10_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r10_refreshObject(byte bit);
	void r10_salesgirlSays(int line);
	void r10_handleVerbPickUpGum();
	void r10_handleVerbPickUpJawbreakers();
	void r10_handleVerbPickUpTicket();
	void r10_handleVerbPickUpCandyBar();
	void r10_buyItem();
	void r10_handleVerbGiveWinningTicketToSalesgirl();
	// Room 11, the square with the fountain.
	void r11_refreshRoomBackground();
	void r11_initRoomAnimations();
	void r11_updateRoomAnimations();
	void r11_uninitRoomAnimations();
	int r11_handleVerbPickUp();
	int r11_handleVerbUse();
	int r11_handleVerbPush();
	void r11_usePlungersWithLampPost();
	void r11_useExtensionCordWithOutlet();
	void r11_usePlonkitWithExtensionCord();
	// Takes the placed kit back.
	void r11_useCar2();
	// Fennick slides down the lamp post.
	void r11_useCar1();
	void r11_pickUpExtensionCord();
	void r11_usePlonkitWithFountain();
	// Room 12, the waiting hall.
	void r12_refreshRoomBackground();
	int r12_handleVerbPickUp();
	int r12_handleVerbUse();
	void r12_handleVerbTalkTo();
	int r12_handleVerbGive();
	bool r12_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r12_talkToLawyer();
	void r12_givePotatoChipToOsmer();
	void r12_osmerTalks();
	// Room 13, the restaurant, and room 18, its kitchen.
	void r13_refreshRoomBackground();
	int r13_handleVerbPickUp();
	int r13_handleVerbUse();
	void r13_handleVerbTalkTo();
	int r13_handleVerbGive();
	bool r13_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r13_handleDialogSelect183(int &reply1, int &reply2);
	void r13_giveTicketToRomeToPazo();
	// The film crew talks.
	void r13_handleRoomEvent();
	void r18_refreshRoomBackground();
	void r18_initRoomAnimations();
	void r18_updateRoomAnimations();
	void r18_uninitRoomAnimations();
	// Rooms 14 and 19, the warehouse district, and room 20, the locker room.
	void r14_refreshRoomBackground();
	int r14_handleVerbPickUp();
	int r14_handleVerbUse();
	void r19_refreshRoomBackground();
	void r19_handleVerbTalkTo();
	bool r19_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// The robot walks off into the warehouse.
	void r19_handleRoomEvent();
	void r20_refreshRoomBackground();
	// The robot explodes.
	void r20_handleRoomEvent();
	// The actors' places the explosion puts back, which the payload does not hold: in a game whose
	// robot has walked off, where that walk ended.
	void r19_keepPlacesOfRobotWalk();
	// The changed billboards of both street views, the one of the current view drawn at x.
	void r14_drawBillboards(int x);
	// The robot stands in the streets: the laboratory sent it and it has not exploded yet.
	bool r14_isRobotPhase() const;
	void r19_setPruettMenu();
	void r19_setManMenu();
	// Room 17, the guards.
	void r17_refreshRoomBackground();
	int r17_handleVerbUse();
	void r17_handleVerbTalkTo();
	bool r17_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// The guards greet, beam the actors away, beam them back.
	void r17_handleRoomEvent1();
	void r17_handleRoomEvent2();
	void r17_handleRoomEvent3();

	void r38_atrap();
	// The Merrifest sequence that the town map plays instead of opening.
	void handleMerrifest();
	// One quarter of the Merrifest screen, spiralled in at (x, y).
	void showMerrifestQuarter(const char *picture, int x, int y);
	// The turning spiral with the hypnosis lines that ends the Merrifest.
	void handleHypnosisCutscene();

	// The scale in percent (20 to 100) of an actor standing with its feet at y in the current room.
	int getActorScaleFromY(int y);

	// Room 24, the sewer maze.
	void r24_refreshRoomBackground();
	int r24_handleVerbUse();
	// The table step through opening i of the current cell (the side rooms use 2 to 5): the new
	// cell and arrival code, or the code of a maze exit.
	void r24_useMazeHole(int opening);
	// The link of a cell's opening: -1 none, below -1 a maze exit, else cell * 10 + arrival.
	static int r24_mazeLink(int cell, int opening);
	// The current cell; one out of range (a damaged saved game) starts again at the first.
	int r24_mazeCell();
	// Climbing up through a ceiling hole, before the table step.
	void r24_climbLadder(int ladderX, int standX, int startY, int endY, int hole);
	// Arriving through a ceiling hole: both actors climb down the ladder.
	void r24_handleRoomEvent(int ladderX, int standX, int startY, int endY, int landFrame, int hole);
	void r24_handleRoomEvent1();
	void r24_handleRoomEvent2();
	void r24_showClimbFrame(const QJSurface &work);
	// Rooms 25 to 27, the maze's side rooms.
	void r25_refreshRoomBackground();
	int r25_handleVerbUse();
	// Places the wall hole that the side rooms show after leaving the maze from position.
	void r25_updateMazeRoomHole(int position);
	// The wall hole drawn, taken again from the hole objects' rooms (a loaded game's): the hole
	// whose object lies in its side room, or none.
	void r25_holeFromObjects();
	// Room 28, the lizard hall.
	void r28_refreshRoomBackground();
	int r28_handleVerbUse();
	bool r28_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r28_handleRoomEvent1();
	void r28_handleRoomEvent2();
	void r28_lizardSpeaks(int message);
	// Room 29, the laboratory.
	void r29_refreshRoomBackground();
	void r29_initRoomAnimations();
	void r29_updateRoomAnimations();
	void r29_uninitRoomAnimations();
	int r29_handleVerbPickUp();
	int r29_handleVerbUse();
	void r29_handleRoomEvent();
	// Room 30, the stage.
	void r30_refreshRoomBackground();
	int r30_handleVerbPickUp();
	int r30_handleVerbUse();
	bool r30_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r30_handleRoomEvent1();
	void r30_handleRoomEvent2();
	void r30_runHarlanCutscene();
	// Lines of "zwt" from text, then the Harlan pictures first to last at (x, y).
	void r30_playHarlanStep(int text, int lines, int first, int last, int x, int y);
	void r30_talkToOsmer();
	// Room 31, the quiz show.
	void r31_refreshRoomBackground();
	int r31_handleVerbUse();
	bool r31_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// The opening, the board, the rules, a turn (run until the player must choose or the final
	// stage begins) and the prize.
	void r31_handleRoomEvent1();
	void r31_handleRoomEvent2();
	void r31_handleRoomEvent3();
	void r31_handleRoomEvent4();
	void r31_handleRoomEvent5();
	void r31_useBuzzer();
	void r31_drawMBuzzer();
	void r31_drawDBuzzer();
	void r31_drawContestantBuzzer(int who);
	// The talk animation of the player (0, none), Pennet (1), Sabry (2) or the host (3).
	void r31_playTalkAnim(int who);
	void r31_hostSays(const char *file, int message);
	void r31_displayCategories();
	// The first question of a category not read yet, 5 when all are.
	int r31_firstUnaskedRow(int category) const;
	void r31_runGlamdown();
	void r31_drawCurrentPlayerScore();
	// The three answers of a question in a random order, between "again" and "no answer".
	void r31_buildQuestionDialogChoices(int category, int row);
	void r31_correctAnswerSelected();
	void r31_wrongAnswerSelected();
	// Room 32, the office floor, and room 33, the office.
	void r32_refreshRoomBackground();
	void r32_initRoomAnimations();
	void r32_updateRoomAnimations();
	void r32_uninitRoomAnimations();
	int r32_handleVerbPickUp();
	int r32_handleVerbUse();
	int r32_handleVerbOpen();
	void r32_handleVerbTalkTo();
	bool r32_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// The janitor takes the old donuts.
	void r32_handleRoomEvent();
	void r32_pickUpMemo();
	void r33_refreshRoomBackground();
	// Room 34, the locker room.
	void r34_refreshRoomBackground();
	void r34_initRoomAnimations();
	void r34_updateRoomAnimations();
	void r34_uninitRoomAnimations();
	int r34_handleVerbPickUp();
	int r34_handleVerbUse();
	int r34_handleVerbOpen();
	int r34_handleVerbClose();
	void r34_handleVerbTalkTo();
	bool r34_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	// Room 35, the jail.
	void r35_refreshRoomBackground();
	int r35_handleVerbUse();
	void r35_handleVerbTalkTo();
	bool r35_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3);
	void r35_talkToLiora();
	void r35_useSetOfKeysWithJailCells();
	// Liora's talking animation with one line of hers.
	void r35_lioraSays(int message);
	// The choices after her plan: the keys only once room 38 has been seen.
	void r35_setPlanChoices();
	bool r35_isCarried(int object);
	// Room 36, the sleeping guard.
	void r36_refreshRoomBackground();
	void r36_initRoomAnimations();
	void r36_updateRoomAnimations();
	void r36_uninitRoomAnimations();
	int r36_handleVerbPickUp();
	int r36_handleVerbUse();
	void r36_handleRoomEvent();
	// Room 37, the ladder shaft with the safe.
	void r37_refreshRoomBackground();
	int r37_handleVerbPickUp();
	int r37_handleVerbUse();
	int r37_handleVerbPush();
	int r37_handleVerbPull();
	// One turn of the dial: a pull turns it up, a push down.
	void r37_pushPullSafeLock(bool pull);
	void r37_pullHandle();
	// The climbs: in from room 17, down to the safe, back up, and out to room 17.
	void r37_climbEnterLadderDown();
	void r37_climbLadderDown();
	void r37_climbLadderUp();
	void r37_climbExitLadderUp();
	// Room 38, the villains' room (its first trap, r38_atrap, is the use of Bexel there).
	void r38_refreshRoomBackground();
	void r38_initRoomAnimations();
	void r38_updateRoomAnimations();
	void r38_uninitRoomAnimations();
	int r38_handleVerbUse();
	int r38_handleVerbPull();
	void r38_useLiora();
	void r38_pullRag();
	// Room 39, the hinged door.
	void r39_refreshRoomBackground();
	int r39_handleVerbUse();
	int r39_handleVerbOpen();
	void r39_useSquirtGunWithHinges();
	void r39_useExit39();
	void r39_useExit();

	// The story variables; the saved ones are in the saved-game payload, the others keep their
	// values through a load.
	byte _r0_flags;
	int32 _r0_merrifestIdeasCount;      // idea lines picked in the planning dialog
	byte _r0_merrifestIdeaUsed[15];     // 1 once idea i (dialog line 37 + i) was offered
	int32 _r0_merrifestBadIdeasCount;   // ideas 37 to 46 picked; the dialog ends at 10
	byte _r1_flags1, _r1_flags2;
	bool _r1_eventActive;               // the laboratory's machine sequence runs
	int32 _r1_eventCounter;             // its step, -1 to 9
	byte _r2_flags;
	byte _r2_geeksRandom, _r2_tableRandom;
	byte _r4_flags, _r5_flags, _r6_flags, _r7_flags, _r8_flags, _r9_flags;
	byte _r9_dialogVariant;
	byte _r10_flags;
	int32 _r10_selectedItemToBuy;       // -1 none
	byte _r11_flags, _r12_flags;
	int32 _r12_talkObjectNumber;
	byte _r13_flags;
	byte _r17_dialogCount;
	bool _r17_eventFlag;
	byte _r19_flags;
	int32 _r19_fennickX, _r19_bexelX;
	byte _r28_flags;
	int32 _r24_mazeRoomNumber, _r24_mazePosition;
	int32 _r25_holeIndex;
	byte _r29_flags, _r30_flags, _r31_flags;
	byte _r31_questionAsked[25];
	int32 _r31_categoryIndex;
	bool _r31_playerChoosing;
	int32 _r31_correctChoice, _r31_currentPlayer, _r31_questionIndex, _r31_questionsCount;
	int32 _r31_scores[3];
	byte _r32_flags, _r34_flags, _r35_flags, _r36_flags, _r37_flags;
	int32 _r37_safeTurnCount, _r37_safeTurnDirection, _r37_safeCombinationStep, _r37_safeDialPosition;
	byte _r38_flags, _r39_flags;
	bool _isTicketScratched;
	byte _merrifestListFlags1, _merrifestListFlags2;
	int32 _menuGameState;
	Common::ScopedPtr<QJSurface> _menuSurface, _menuOffSurface, _menuOnSurface;
	bool _isQuitMenuOpen;
	int32 _saveLoadMenuMode; // 0 none, 1 save slots, 2 load slots
	// The game menu's Save runs the host's save dialog, and the menu comes back after it.
	bool _menuSavesThroughHost = false;
	FrellingtonEngine *_engine;

private:
	// The row of the current room, or null above the last room.
	const RoomHandlers *currentRoomHandlers() const;
	const RoomHandlers *roomHandlers(int roomNumber) const;
	int dispatchVerb(VerbHandler RoomHandlers::*entry);
	void showExtremeCloseUp(GxlArchive *archive, const char *picture, int x, int y, bool clearScreen);
	void drawMerrifestChecklist();
	// The room 1 machine sequence as the main loop's room events start it.
	void r1_handleRoomEventFromLoop();
	// The boss hands over his business cards, once.
	void r4_giveBusinessCards();
	// The dollars the active actor carries.
	int r2_activeActorDollars() const;
	// The gang's speaker talks, then says reply N.
	void r2_bikerTalks(int reply);

	const RoomHandlers *_roomHandlers;
};

} // End of namespace Frellington

#endif
