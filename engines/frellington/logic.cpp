/*
 * Sends the player's verbs, dialog choices, room events, animation updates and background redraws
 * to the handlers of a room, found in a table of member function pointers with one row per room.
 * Most calls look up the engine's current room at the moment they are made, and an empty entry
 * counts as nothing to do. The object also keeps the story state of the rooms, which
 * initVariables() sets to its starting values. The rest serves many rooms at once: showing dialog
 * replies with the speaker's animation, ticking off the Merrifest checklist, showing close-ups and
 * scaling actors by their height on the screen.
 */
#include "frellington/logic.h"

#include "frellington/frellington.h"
#include "frellington/screen.h"

#include "common/debug.h"

#include <string.h>

namespace Frellington {

// The members set in this list are not touched by initVariables(), so a later call of it leaves
// them as they are. The handler table can be fetched this early because gameRoomHandlers() uses no
// member of the object.
GameLogic::GameLogic(FrellingtonEngine *engine)
	: _isTicketScratched(false), _menuGameState(0), _isQuitMenuOpen(false), _saveLoadMenuMode(0), _engine(engine),
	  _roomHandlers(gameRoomHandlers()) {
	initVariables();
}

// Gives the rooms' state its starting values. A new state member needs a line here too, or it
// holds an undefined value after construction. Not everything starts at 0: the event counter of
// room 1 and the current player of room 31 start at 1, the maze room at 2 and the selected item of
// room 10 at -1.
void GameLogic::initVariables() {
	_r0_flags = 0;
	_r0_merrifestIdeasCount = 0;
	// sizeof gives the size of the whole array only as long as the member is an array; with a
	// pointer this would clear just the first few bytes.
	memset(_r0_merrifestIdeaUsed, 0, sizeof(_r0_merrifestIdeaUsed));
	_r0_merrifestBadIdeasCount = 0;
	_r1_flags1 = _r1_flags2 = 0;
	_r1_eventActive = false;
	_r1_eventCounter = 1;
	_r2_flags = _r2_geeksRandom = _r2_tableRandom = 0;
	_r4_flags = _r5_flags = _r6_flags = _r7_flags = _r8_flags = _r9_flags = 0;
	_r9_dialogVariant = 0;
	_r10_flags = 0;
	_r10_selectedItemToBuy = -1;
	_r11_flags = _r12_flags = 0;
	_r12_talkObjectNumber = 0;
	_r13_flags = 0;
	_r17_dialogCount = 0;
	_r17_eventFlag = false;
	_r19_flags = 0;
	_r19_fennickX = _r19_bexelX = 0;
	_r28_flags = 0;
	_r24_mazeRoomNumber = 2;
	_r24_mazePosition = 0;
	_r25_holeIndex = 0;
	_r29_flags = _r30_flags = _r31_flags = 0;
	memset(_r31_questionAsked, 0, sizeof(_r31_questionAsked));
	_r31_categoryIndex = 0;
	_r31_playerChoosing = false;
	_r31_correctChoice = 0;
	_r31_currentPlayer = 1;
	_r31_questionIndex = _r31_questionsCount = 0;
	_r31_scores[0] = _r31_scores[1] = _r31_scores[2] = 0;
	_r32_flags = _r34_flags = _r35_flags = _r36_flags = _r37_flags = 0;
	_r37_safeTurnCount = _r37_safeTurnDirection = _r37_safeCombinationStep = _r37_safeDialPosition = 0;
	_r38_flags = _r39_flags = 0;
	_merrifestListFlags1 = _merrifestListFlags2 = 0;
}

GameLogic::~GameLogic() {
}

} // End of namespace Frellington

namespace Frellington {

// A row's place in the table is its room number, so rows can't be left out or reordered; that is
// why rooms 25 to 27 repeat the same row. The fields go by position: pick up, use, talk to, push,
// pull, open, close, give, dialog, background, animations, then the five numbered events and the
// one for all others. Most verb fields have the same type, so a missing nullptr can shift handlers
// to the wrong verb. Some handlers serve several rooms: a change to r7_handleVerbUse reaches rooms
// 7, 15 and 16, and one to r8_handleVerbUse rooms 8, 21 and 22.
const RoomHandlers *GameLogic::gameRoomHandlers() {
	// One row per room, in room order. Rooms whose logic the game does not have yet answer as
	// rooms without handlers.
	static const RoomHandlers kRooms[kLogicRoomCount] = {
		// 0, the basement: event 1 opens the game menu, 2 starts the planning dialog, any
		// other ends it.
		{ &GameLogic::r0_handleVerbPickUp, &GameLogic::r0_handleVerbUse, nullptr, nullptr, nullptr, &GameLogic::r0_handleVerbOpen,
		  nullptr, nullptr, &GameLogic::r0_handleDialogSelect, &GameLogic::r0_refreshRoomBackground, nullptr,
		  { { &GameLogic::r0_handleRoomEvent1, &GameLogic::r0_handleRoomEvent2, nullptr, nullptr, nullptr },
		    &GameLogic::r0_handleRoomEvent3 } },
		// 1, the laboratory: every event runs the machine sequence.
		{ &GameLogic::r1_handleVerbPickUp, &GameLogic::r1_handleVerbUse, &GameLogic::r1_handleVerbTalkTo, &GameLogic::r1_handleVerbPush,
		  &GameLogic::r1_handleVerbPull, &GameLogic::r1_handleVerbOpen, &GameLogic::r1_handleVerbClose, nullptr,
		  &GameLogic::r1_handleDialogSelect, &GameLogic::r1_refreshRoomBackground, &GameLogic::r1_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r1_handleRoomEventFromLoop } },
		// 2, the donut shop.
		{ &GameLogic::r2_handleVerbPickUp, &GameLogic::r2_handleVerbUse, &GameLogic::r2_handleVerbTalkTo, nullptr, nullptr, nullptr,
		  nullptr, &GameLogic::r2_handleVerbGive, &GameLogic::r2_handleDialogSelect, &GameLogic::r2_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 3, the studio building: its dialog lines are answered only in the control room.
		{ &GameLogic::r3_handleVerbPickUp, &GameLogic::r3_handleVerbUse, &GameLogic::r3_handleVerbTalkTo, nullptr, nullptr, nullptr,
		  nullptr, nullptr, nullptr, &GameLogic::r3_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 4, the office: every event is the end of the mouse shot.
		{ &GameLogic::r4_handleVerbPickUp, &GameLogic::r4_handleVerbUse, &GameLogic::r4_handleVerbTalkTo, nullptr, nullptr,
		  &GameLogic::r4_handleVerbOpen, nullptr, nullptr, &GameLogic::r4_handleDialogSelect, &GameLogic::r4_refreshRoomBackground,
		  &GameLogic::r4_updateRoomAnimations, { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r4_handleRoomEvent } },
		// 5, the bedroom: every event is Liora's entrance.
		{ &GameLogic::r5_handleVerbPickUp, &GameLogic::r5_handleVerbUse, nullptr, &GameLogic::r5_handleVerbPush, nullptr,
		  &GameLogic::r5_handleVerbOpen, nullptr, nullptr, &GameLogic::r5_handleDialogSelect, &GameLogic::r5_refreshRoomBackground,
		  nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r5_handleRoomEvent } },
		// 6, the house with the dog: events 1 to 4.
		{ &GameLogic::r6_handleVerbPickUp, &GameLogic::r6_handleVerbUse, nullptr, nullptr, &GameLogic::r6_handleVerbPull,
		  &GameLogic::r6_handleVerbOpen, nullptr, &GameLogic::r6_handleVerbGive, &GameLogic::r6_handleDialogSelect,
		  &GameLogic::r6_refreshRoomBackground, &GameLogic::r6_updateRoomAnimations,
		  { { &GameLogic::r6_handleRoomEvent1, &GameLogic::r6_handleRoomEvent2, &GameLogic::r6_handleRoomEvent3,
		      &GameLogic::r6_handleRoomEvent4, nullptr },
		    nullptr } },
		// 7, the street before the studio building.
		{ &GameLogic::r7_handleVerbPickUp, &GameLogic::r7_handleVerbUse, &GameLogic::r7_handleVerbTalkTo, &GameLogic::r7_handleVerbPush,
		  nullptr, &GameLogic::r7_handleVerbOpen, nullptr, nullptr, nullptr, &GameLogic::r7_refreshRoomBackground,
		  &GameLogic::r7_updateRoomAnimations, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 8, the mansion hall: events 1 to 4.
		{ &GameLogic::r8_handleVerbPickUp, &GameLogic::r8_handleVerbUse, nullptr, nullptr, nullptr, &GameLogic::r8_handleVerbOpen,
		  &GameLogic::r8_handleVerbClose, nullptr, &GameLogic::r8_handleDialogSelect, &GameLogic::r8_refreshRoomBackground,
		  &GameLogic::r8_updateRoomAnimations,
		  { { &GameLogic::r8_handleRoomEvent1, &GameLogic::r8_handleRoomEvent2, &GameLogic::r8_handleRoomEvent3,
		      &GameLogic::r8_handleRoomEvent4, nullptr },
		    nullptr } },
		// 9, the video store.
		{ &GameLogic::r9_handleVerbPickUp, &GameLogic::r9_handleVerbUse, &GameLogic::r9_handleVerbTalkTo, &GameLogic::r9_handleVerbPush,
		  nullptr, nullptr, nullptr, &GameLogic::r9_handleVerbGive, &GameLogic::r9_handleDialogSelect,
		  &GameLogic::r9_refreshRoomBackground, &GameLogic::r9_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 10, the corner shop.
		{ &GameLogic::r10_handleVerbPickUp, &GameLogic::r10_handleVerbUse, &GameLogic::r10_handleVerbTalkTo,
		  &GameLogic::r10_handleVerbPush, nullptr, &GameLogic::r10_handleVerbOpen, nullptr, &GameLogic::r10_handleVerbGive,
		  &GameLogic::r10_handleDialogSelect, &GameLogic::r10_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 11, the square with the fountain.
		{ &GameLogic::r11_handleVerbPickUp, &GameLogic::r11_handleVerbUse, nullptr, &GameLogic::r11_handleVerbPush, nullptr, nullptr,
		  nullptr, nullptr, nullptr, &GameLogic::r11_refreshRoomBackground, &GameLogic::r11_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 12, the waiting hall.
		{ &GameLogic::r12_handleVerbPickUp, &GameLogic::r12_handleVerbUse, &GameLogic::r12_handleVerbTalkTo, nullptr, nullptr,
		  nullptr, nullptr, &GameLogic::r12_handleVerbGive, &GameLogic::r12_handleDialogSelect, &GameLogic::r12_refreshRoomBackground,
		  nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 13, the restaurant: every event is the film crew's.
		{ &GameLogic::r13_handleVerbPickUp, &GameLogic::r13_handleVerbUse, &GameLogic::r13_handleVerbTalkTo, nullptr, nullptr,
		  nullptr, nullptr, &GameLogic::r13_handleVerbGive, &GameLogic::r13_handleDialogSelect, &GameLogic::r13_refreshRoomBackground,
		  nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r13_handleRoomEvent } },
		// 14, the warehouse district by the loading dock.
		{ &GameLogic::r14_handleVerbPickUp, &GameLogic::r14_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  nullptr, &GameLogic::r14_refreshRoomBackground, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 15, the reception: the street's verbs and a dialog of its own.
		{ &GameLogic::r7_handleVerbPickUp, &GameLogic::r7_handleVerbUse, &GameLogic::r7_handleVerbTalkTo, &GameLogic::r7_handleVerbPush,
		  nullptr, &GameLogic::r7_handleVerbOpen, nullptr, nullptr, &GameLogic::r15_handleDialogSelect, nullptr, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 16, the costume room: the street's verbs but talk, and a background of its own.
		{ &GameLogic::r7_handleVerbPickUp, &GameLogic::r7_handleVerbUse, nullptr, &GameLogic::r7_handleVerbPush, nullptr,
		  &GameLogic::r7_handleVerbOpen, nullptr, nullptr, nullptr, &GameLogic::r16_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 17, the guards: events 1 to 3.
		{ nullptr, &GameLogic::r17_handleVerbUse, &GameLogic::r17_handleVerbTalkTo, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r17_handleDialogSelect, &GameLogic::r17_refreshRoomBackground, nullptr,
		  { { &GameLogic::r17_handleRoomEvent1, &GameLogic::r17_handleRoomEvent2, &GameLogic::r17_handleRoomEvent3, nullptr, nullptr },
		    nullptr } },
		// 18, the restaurant's kitchen: the restaurant's pick-up and use.
		{ &GameLogic::r13_handleVerbPickUp, &GameLogic::r13_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  nullptr, &GameLogic::r18_refreshRoomBackground, &GameLogic::r18_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 19, the warehouse district by the store: every event is the robot's walk.
		{ &GameLogic::r14_handleVerbPickUp, &GameLogic::r14_handleVerbUse, &GameLogic::r19_handleVerbTalkTo, nullptr, nullptr,
		  nullptr, nullptr, nullptr, &GameLogic::r19_handleDialogSelect, &GameLogic::r19_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r19_handleRoomEvent } },
		// 20, the locker room: every event is the explosion.
		{ &GameLogic::r14_handleVerbPickUp, &GameLogic::r14_handleVerbUse, &GameLogic::r19_handleVerbTalkTo, nullptr, nullptr,
		  nullptr, nullptr, nullptr, &GameLogic::r19_handleDialogSelect, &GameLogic::r20_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r20_handleRoomEvent } },
		// 21, the mansion's corridor: the hall's pick-up and use.
		{ &GameLogic::r8_handleVerbPickUp, &GameLogic::r8_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  nullptr, nullptr, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 22, the study: the hall's verbs and a background of its own.
		{ &GameLogic::r8_handleVerbPickUp, &GameLogic::r8_handleVerbUse, nullptr, nullptr, nullptr, &GameLogic::r8_handleVerbOpen,
		  &GameLogic::r8_handleVerbClose, nullptr, nullptr, &GameLogic::r22_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 23, the studio's control room: the studio building's handlers and its dialog.
		{ &GameLogic::r3_handleVerbPickUp, &GameLogic::r3_handleVerbUse, &GameLogic::r3_handleVerbTalkTo, nullptr, nullptr, nullptr,
		  nullptr, nullptr, &GameLogic::r3_handleDialogSelect, nullptr, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 24, the sewer maze: event 1 climbs down the left ladder, any other the right one.
		{ nullptr, &GameLogic::r24_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r24_refreshRoomBackground, nullptr,
		  { { &GameLogic::r24_handleRoomEvent1, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r24_handleRoomEvent2 } },
		// 25 to 27, the maze's side rooms.
		{ nullptr, &GameLogic::r25_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r25_refreshRoomBackground, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		{ nullptr, &GameLogic::r25_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r25_refreshRoomBackground, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		{ nullptr, &GameLogic::r25_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r25_refreshRoomBackground, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 28, the lizard hall: event 1 the lizard's speech, any other its leaving.
		{ nullptr, &GameLogic::r28_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r28_handleDialogSelect, &GameLogic::r28_refreshRoomBackground, nullptr,
		  { { &GameLogic::r28_handleRoomEvent1, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r28_handleRoomEvent2 } },
		// 29, the laboratory: every event is the doctor's remark.
		{ &GameLogic::r29_handleVerbPickUp, &GameLogic::r29_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  nullptr, &GameLogic::r29_refreshRoomBackground, &GameLogic::r29_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r29_handleRoomEvent } },
		// 30, the stage: event 1 goes on stage, 2 leaves after Osmer's dialog.
		{ &GameLogic::r30_handleVerbPickUp, &GameLogic::r30_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r30_handleDialogSelect, &GameLogic::r30_refreshRoomBackground, nullptr,
		  { { &GameLogic::r30_handleRoomEvent1, &GameLogic::r30_handleRoomEvent2, nullptr, nullptr, nullptr }, nullptr } },
		// 31, the quiz show: events 1 to 5.
		{ nullptr, &GameLogic::r31_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r31_handleDialogSelect, &GameLogic::r31_refreshRoomBackground, nullptr,
		  { { &GameLogic::r31_handleRoomEvent1, &GameLogic::r31_handleRoomEvent2, &GameLogic::r31_handleRoomEvent3,
		      &GameLogic::r31_handleRoomEvent4, &GameLogic::r31_handleRoomEvent5 },
		    nullptr } },
		// 32, the office floor: every event is the janitor taking the donuts.
		{ &GameLogic::r32_handleVerbPickUp, &GameLogic::r32_handleVerbUse, &GameLogic::r32_handleVerbTalkTo, nullptr, nullptr,
		  &GameLogic::r32_handleVerbOpen, nullptr, nullptr, &GameLogic::r32_handleDialogSelect, &GameLogic::r32_refreshRoomBackground,
		  &GameLogic::r32_updateRoomAnimations, { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r32_handleRoomEvent } },
		// 33, the office: the office floor's pick-up.
		{ &GameLogic::r32_handleVerbPickUp, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r33_refreshRoomBackground, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 34, the locker room.
		{ &GameLogic::r34_handleVerbPickUp, &GameLogic::r34_handleVerbUse, &GameLogic::r34_handleVerbTalkTo, nullptr, nullptr,
		  &GameLogic::r34_handleVerbOpen, &GameLogic::r34_handleVerbClose, nullptr, &GameLogic::r34_handleDialogSelect,
		  &GameLogic::r34_refreshRoomBackground, &GameLogic::r34_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 35, the jail: every event is Liora's talk.
		{ nullptr, &GameLogic::r35_handleVerbUse, &GameLogic::r35_handleVerbTalkTo, nullptr, nullptr, nullptr, nullptr, nullptr,
		  &GameLogic::r35_handleDialogSelect, &GameLogic::r35_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r35_talkToLiora } },
		// 36, the sleeping guard: every event is his line.
		{ &GameLogic::r36_handleVerbPickUp, &GameLogic::r36_handleVerbUse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		  nullptr, &GameLogic::r36_refreshRoomBackground, &GameLogic::r36_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r36_handleRoomEvent } },
		// 37, the ladder shaft: every event is the climb in from room 17.
		{ &GameLogic::r37_handleVerbPickUp, &GameLogic::r37_handleVerbUse, nullptr, &GameLogic::r37_handleVerbPush,
		  &GameLogic::r37_handleVerbPull, nullptr, nullptr, nullptr, nullptr, &GameLogic::r37_refreshRoomBackground, nullptr,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, &GameLogic::r37_climbEnterLadderDown } },
		// 38, the villains' room.
		{ nullptr, &GameLogic::r38_handleVerbUse, nullptr, nullptr, &GameLogic::r38_handleVerbPull, nullptr, nullptr, nullptr,
		  nullptr, &GameLogic::r38_refreshRoomBackground, &GameLogic::r38_updateRoomAnimations,
		  { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
		// 39, the hinged door.
		{ nullptr, &GameLogic::r39_handleVerbUse, nullptr, nullptr, nullptr, &GameLogic::r39_handleVerbOpen, nullptr, nullptr,
		  nullptr, &GameLogic::r39_refreshRoomBackground, nullptr, { { nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr } },
	};
	// The table is a static local, so the pointer kept by the constructor stays valid until the
	// program ends.
	return kRooms;
}

// Returns the row of a room, or null without a table or for a number outside it. The callers here
// test for null first, so an unknown room behaves like one without handlers.
const RoomHandlers *GameLogic::roomHandlers(int roomNumber) const {
	if (!_roomHandlers || roomNumber < 0 || roomNumber >= kLogicRoomCount)
		return nullptr;
	return &_roomHandlers[roomNumber];
}

// The room is read afresh on each call. A handler that changes the room therefore finishes as the
// old room's handler, and the next call goes to the new one.
const RoomHandlers *GameLogic::currentRoomHandlers() const {
	return roomHandlers(_engine->_currentRoomNumber);
}

// The argument names a column of the table, not a function: room->*entry reads that column from
// the current row, and this->* then calls what it holds. For push, room 5 ends up in
// r5_handleVerbPush(), while room 2 has no entry and gives 0. A handler may return 0 as well, so
// the caller can't tell the two apart.
int GameLogic::dispatchVerb(VerbHandler RoomHandlers::*entry) {
	const RoomHandlers *room = currentRoomHandlers();
	if (!room || !(room->*entry))
		return 0;
	// The outer brackets are needed because a call binds tighter than ->*.
	return (this->*(room->*entry))();
}

// Takes the room as an argument instead of using the current one, so a caller can name another
// room. Rooms such as 15 and 21 have no entry here, and nothing is drawn for them.
void GameLogic::refreshRoomBackground(int roomNumber) {
	const RoomHandlers *room = roomHandlers(roomNumber);
	if (room && room->refreshBackground)
		(this->*room->refreshBackground)();
}

// A numbered handler wins over the general one, which takes whatever is left. In room 0, event 2
// runs r0_handleRoomEvent2() and event 3 finds an empty slot and falls back to
// r0_handleRoomEvent3(). In room 6, event 5 has neither and does nothing.
void GameLogic::handleRoomEvent(int eventNum) {
	const RoomHandlers *room = currentRoomHandlers();
	if (!room)
		return;
	RoomHandler handler = room->events.other;
	// The range test comes first because eventNum - 1 indexes an array of five. Numbers such as 0
	// or 6 go to the general handler, if the room has one.
	if (eventNum >= 1 && eventNum <= 5 && room->events.numbered[eventNum - 1])
		handler = room->events.numbered[eventNum - 1];
	if (handler)
		(this->*handler)();
}

void GameLogic::updateRoomAnimations() {
	const RoomHandlers *room = currentRoomHandlers();
	if (room && room->updateAnimations)
		(this->*room->updateAnimations)();
}

// This and the six verb methods after it differ only in the column they pass to dispatchVerb(),
// whose result they hand back.
int GameLogic::handleVerbPickUp() {
	return dispatchVerb(&RoomHandlers::pickUp);
}

int GameLogic::handleVerbUse() {
	return dispatchVerb(&RoomHandlers::use);
}

int GameLogic::handleVerbPush() {
	return dispatchVerb(&RoomHandlers::push);
}

int GameLogic::handleVerbPull() {
	return dispatchVerb(&RoomHandlers::pull);
}

int GameLogic::handleVerbOpen() {
	return dispatchVerb(&RoomHandlers::open);
}

int GameLogic::handleVerbClose() {
	return dispatchVerb(&RoomHandlers::close);
}

int GameLogic::handleVerbGive() {
	return dispatchVerb(&RoomHandlers::give);
}

// Talk handlers return nothing and so have another type than the other verbs. They can't go
// through dispatchVerb(), and the caller doesn't learn whether the room had one.
void GameLogic::handleVerbTalkTo() {
	const RoomHandlers *room = currentRoomHandlers();
	if (room && room->talkTo)
		(this->*room->talkTo)();
}

// The room's handler fills in where the text goes and up to three replies. The return value is the
// handler's own, or false when the room has no dialog.
bool GameLogic::handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	// All five results are set before the lookup, so they are defined even when no handler runs,
	// and a handler needs to write only those it uses.
	textX = textY = reply1 = reply2 = reply3 = -1;
	const RoomHandlers *room = currentRoomHandlers();
	if (!room || !room->dialogSelect)
		return false;
	return (this->*room->dialogSelect)(textX, textY, reply1, reply2, reply3);
}

namespace {

// The speaker's talking animation of a reply: rooms and reply ranges (inclusive).
struct ReplyAnimation {
	// A row applies when the current room matches and the reply lies between the two limits; the
	// other fields are handed on to playAnimationLoops() as they stand.
	int room, firstReply, lastReply;
	const char *name;
	int firstFrame, count, x, y, redrawFirstFrame;
};

// The largest 32-bit int, used as an upper limit that leaves a range open at the top.
const int kAnyReply = 0x7FFF;

// The ranges of one room don't overlap, so the order of its rows doesn't matter. Some replies have
// no row, such as those above 153 in room 6 or above 241 in room 12, and these are shown without
// an animation. A new row must keep clear of the others in its room, since only the first match is
// played.
const ReplyAnimation kReplyAnimations[] = {
	{ 2, 0, 299, "btalk", 0, 2, 95, 72, 0 },
	{ 2, 300, kAnyReply, "wait", 0, 2, 237, 69, 0 },
	{ 4, 0, kAnyReply, "btalk", 1, -2, 146, 45, 0 },
	{ 6, 0, 153, "marva", 4, 2, 143, 55, 0 },
	{ 8, 0, kAnyReply, "mtalk", 0, 2, 195, 69, 0 },
	{ 9, 0, 191, "talk", 0, 2, 92, 60, 0 },
	{ 9, 192, kAnyReply, "mtalk", 0, 2, 215, 60, 0 },
	{ 10, 0, kAnyReply, "talk", 0, 8, 153, 30, 1 },
	{ 12, 0, 235, "lawyer", 6, -2, 55, 84, 0 },
	{ 12, 236, 237, "man1", 0, 2, 108, 83, 0 },
	{ 12, 238, 239, "man3", 0, 2, 168, 84, 0 },
	{ 12, 240, 241, "man4", 0, 2, 190, 84, 0 },
	{ 13, 0, 400, "ptalk", 0, 2, 72, 60, 0 },
	{ 13, 401, kAnyReply, "ctalk", 0, 2, 85, 73, 0 },
	{ 17, 0, kAnyReply, "g1talk", 0, 2, 54, 81, 0 },
	{ 19, 0, kAnyReply, "prue", 1, -2, 273, 84, 0 },
	{ 20, 0, kAnyReply, "mtalk", 0, 2, 184, 68, 0 },
	{ 23, 0, kAnyReply, "talk", 0, 2, 75, 63, 0 },
	{ 28, 0, kAnyReply, "reptalk", 0, 6, 26, 51, 1 },
	{ 30, 0, kAnyReply, "ctalk", 0, 2, 183, 107, 0 },
	{ 32, 0, kAnyReply, "jtalk", 0, 2, 262, 84, 0 },
	{ 34, 0, kAnyReply, "talk", 0, 2, 203, 73, 0 },
	{ 35, 0, kAnyReply, "lior", 0, 2, 179, 68, 0 },
};

// Replies above the last of "c04r" are in "c04r2", counted from 0.
const int kLastFirstReplyFileMessage = 536;

} // End of anonymous namespace

// Shows a reply, plays the speaker's animation and then takes the text down. Reply 536 is the last
// one read from "c04r"; 537 becomes message 0 of "c04r2" and 600 becomes message 63.
void GameLogic::handleDialogReply(int reply, int textX, int textY) {
	debugC(5, 1, "handleDialogReply(%d, %d, %d)", reply, textX, textY);
	if (reply <= kLastFirstReplyFileMessage)
		_engine->displayText("c04r", reply, 0, textX, textY, 0);
	else
		_engine->displayText("c04r2", reply - (kLastFirstReplyFileMessage + 1), 0, textX, textY, 0);
	for (const ReplyAnimation &anim : kReplyAnimations) {
		// The table is searched with the full reply number, not with the one counted anew for the
		// second text file.
		if (anim.room == _engine->_currentRoomNumber && reply >= anim.firstReply && reply <= anim.lastReply) {
			_engine->playAnimationLoops(anim.name, anim.firstFrame, anim.count, anim.x, anim.y, anim.redrawFirstFrame, 100, 4);
			break;
		}
	}
	// The text stays up two seconds longer; without an animation this is all the time the player
	// gets to read it. The flag is cleared before the actors are refreshed, so that the refresh
	// already finds the text gone.
	_engine->waitSeconds(2);
	_engine->_isTextVisible = false;
	_engine->refreshActors();
}

namespace {

// The ten things of the Merrifest checklist, by status 1 to 10: the bit that marks each done
// and the line crossing it out on the checklist picture.
struct ChecklistItem {
	// The ten marks don't fit into one byte, so this chooses which of the two flag members holds
	// the bit.
	bool secondFlags; // in _merrifestListFlags2, else in _merrifestListFlags1
	byte bit;
	const char *line;
	int x, y;
};

// Rows are in the order of the status numbers, not of the bits: status 1 is 0x08 and status 6 is
// 0x02. Eight items fill all the bits of _merrifestListFlags1, and statuses 4 and 5 take 0x01 and
// 0x02 of _merrifestListFlags2. Moving a row changes which item a status number ticks off.
const ChecklistItem kChecklist[10] = {
	{ false, 0x08, "adline.pcx", 72, 22 },
	{ false, 0x40, "locline.pcx", 72, 42 },
	{ false, 0x80, "volline.pcx", 74, 59 },
	{ true, 0x01, "timeline.pcx", 66, 76 },
	{ true, 0x02, "totline.pcx", 73, 94 },
	{ false, 0x02, "vidline.pcx", 80, 111 },
	{ false, 0x04, "ingline.pcx", 72, 129 },
	{ false, 0x10, "musline.pcx", 78, 148 },
	{ false, 0x01, "magline.pcx", 61, 164 },
	{ false, 0x20, "comline.pcx", 68, 180 },
};

// Shares its byte with the bits of statuses 4 and 5 and so must differ from both. With everything
// done the two members hold 0xFF and 0x07.
const byte kChecklistAllDone = 0x04; // in _merrifestListFlags2

} // End of anonymous namespace

// Ticks off one item; statuses outside 1 to 10 are ignored, and setting one again changes nothing.
// The conditional expression selects the member itself, so the |= writes straight into the chosen
// flags.
void GameLogic::setMerrifestStatus(int status) {
	debugC(5, 1, "setMerrifestStatus(%d)", status);
	if (status < 1 || status > 10)
		return;
	const ChecklistItem &item = kChecklist[status - 1];
	(item.secondFlags ? _merrifestListFlags2 : _merrifestListFlags1) |= item.bit;
	// The whole list is checked again after each item, so the items may be done in any order and
	// the last one sets the extra bit. Nothing here clears that bit; initVariables() does.
	bool allDone = true;
	for (const ChecklistItem &each : kChecklist)
		if (!((each.secondFlags ? _merrifestListFlags2 : _merrifestListFlags1) & each.bit))
			allDone = false;
	if (allDone)
		_merrifestListFlags2 |= kChecklistAllDone;
}

// Draws a line through each finished item at its place on list.pcx, so that picture has to be on
// the screen already, as showExtremeCloseUp() sees to.
void GameLogic::drawMerrifestChecklist() {
	for (const ChecklistItem &item : kChecklist)
		if ((item.secondFlags ? _merrifestListFlags2 : _merrifestListFlags1) & item.bit)
			_engine->drawImageToScreen(_engine->_m05Gxl.get(), item.line, item.x, item.y);
}

// Fades the room out, draws the picture and fades it in. A null picture stands for the checklist,
// and the archive, position and clearScreen are then ignored.
void GameLogic::showExtremeCloseUp(GxlArchive *archive, const char *picture, int x, int y, bool clearScreen) {
	// The room's animations are stopped first so that none goes on drawing over the close-up.
	_engine->stopRoomAnimations();
	_engine->_gameState = kStateExtremeCloseUp;
	// All drawing lies between this fade and the one at the end, so the player doesn't see the
	// picture being put together.
	_engine->paletteFadeOut(0, 256, 16);
	const bool checklist = !picture;
	if (checklist)
		_engine->drawImageToScreen(_engine->_m05Gxl.get(), "list.pcx", 0, 0);
	_engine->playSound("sv14.snd", 0);
	if (checklist) {
		drawMerrifestChecklist();
	} else {
		// Needed for a picture that doesn't cover the screen, such as the boards drawn at 51, 18:
		// the room would otherwise show around it.
		if (clearScreen)
			_engine->_screen->clear(0);
		_engine->drawImageToScreen(archive, picture, x, y);
	}
	_engine->paletteFadeIn(0, 256, 16);
}

// Chooses the close-up by object number. Several objects can share one picture, for example 163,
// 233 and 271. Most pictures come from the archive _m05Gxl, but the sign of object 241 comes from
// the current room's archive and so depends on which room is loaded.
void GameLogic::handleVerbExtremeCloseupOf() {
	const int object = _engine->_objectNumber;
	debugC(5, 1, "handleVerbExtremeCloseupOf() - %d", object);
	GxlArchive *m05 = _engine->_m05Gxl.get();
	switch (object) {
	case 47:
		showExtremeCloseUp(nullptr, nullptr, 0, 0, false);
		break;
	case 241:
		showExtremeCloseUp(_engine->_roomGxl.get(), "sign.pcx", 0, 0, false);
		break;
	case 299:
		showExtremeCloseUp(m05, "oldmap.pcx", 0, 0, false);
		break;
	case 61:
	case 349:
		showExtremeCloseUp(m05, "memo.pcx", 0, 0, false);
		break;
	case 37:
	case 292:
		showExtremeCloseUp(m05, "sewermap.pcx", 0, 0, false);
		break;
	case 163:
	case 233:
	case 271:
		showExtremeCloseUp(m05, "fboard.pcx", 51, 18, true);
		break;
	case 164:
	case 234:
	case 272:
		showExtremeCloseUp(m05, "pboard.pcx", 51, 18, true);
		break;
	default:
		// An object without a close-up gets just a message; the game state and the screen's
		// palette are left alone.
		_engine->displayText("c00", 3, 0, -1, -1, 0);
		break;
	}
}

// The event table holds handlers without arguments, while r1_handleRoomEvent() takes a flag; this
// gives the table a form it can call, with the flag set to false.
void GameLogic::r1_handleRoomEventFromLoop() {
	r1_handleRoomEvent(false);
}

// Works out an actor's size from y, the height on the screen, with a formula for each room: the
// further down, the larger. In room 0, y = 100 gives 90. In room 2 the size grows by 2 for each
// line and reaches 100 at y = 115. The y must belong to the engine's current room, as that selects
// the formula.
int GameLogic::getActorScaleFromY(int y) {
	int scale;
	switch (_engine->_currentRoomNumber) {
	case 0: scale = y - 10; break;
	case 1: scale = y - 27; break;
	case 2: scale = 2 * y - 130; break;
	case 3: scale = 2 * y - 124; break;
	case 4: scale = 2 * y - 84; break;
	case 5: scale = y; break;
	// The division drops the remainder: y = 100 gives 100 + 33 - 91 = 42.
	case 6: scale = y + y / 3 - 91; break;
	case 7: scale = y - 41; break;
	case 8: scale = y - 20; break;
	case 9: scale = 2 * y - 115; break;
	case 11: scale = y - 60; break;
	case 12: scale = 2 * y - 155; break;
	case 13: scale = 2 * y - 116; break;
	case 14: scale = y - 30; break;
	case 15: scale = 2 * y - 115; break;
	case 16: scale = 2 * y - 100; break;
	// The multiplication comes first, so y = 101 gives 303 / 2 = 151 and a size of 51; writing 3 /
	// 2 * y would lose the half.
	case 17: scale = 3 * y / 2 - 100; break;
	case 18: scale = y - 15; break;
	case 19: scale = y - 30; break;
	// Room 20 has the steepest formula: from y = 88 to y = 114 an actor grows from 22 to 100.
	case 20: scale = 3 * y - 242; break;
	case 22: scale = y - 20; break;
	case 25: scale = y - 30; break;
	case 26: scale = 3 * y / 2 - 95; break;
	case 27: scale = 3 * y / 2 - 100; break;
	case 28: scale = y - 25; break;
	case 29: scale = y - 20; break;
	// The flattest formula, with one step for two lines: y = 100 gives 73, and 100 is reached at y
	// = 154.
	case 30: scale = y / 2 + 23; break;
	case 32:
	case 33: scale = 3 * y / 2 - 97; break;
	case 34: scale = 2 * y - 127; break;
	case 35: scale = 3 * y / 2 - 98; break;
	// The one formula in floating point; the cast cuts off the fraction, so y = 101 gives 58.4 and
	// then 58.
	case 36: scale = (int)(1.4 * y - 83.0); break;
	case 37: scale = 2 * y - 41; break;
	case 38: scale = y - 31; break;
	default: scale = 100; break; // rooms 10, 21, 23, 24, 31, 39 and the maps
	}
	// The formulas may leave the range, even below zero: room 6 at y = 60 gives -11, which becomes
	// 20, and room 0 at y = 150 gives 140, which becomes 100. Actors thus neither vanish at the
	// back nor grow past full size in front.
	return CLIP(scale, 20, 100);
}

} // End of namespace Frellington
