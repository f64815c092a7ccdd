// Game part 34: the left half of the park, whose right half is part 35. The old lady sits
// here after the meeting of part 30; she talks, takes the changed lizard for object 26 and
// leaves, and Mirela comes for a talk of her own. With the routines that part 35 shares: the
// old lady's frames, the picking up of the resin, the park's sounds and the scroll between
// the two halves.

#include "vosk/parts/room_data.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

// Runs the left half of the park and holds the drawing, talking and scrolling routines it shares
// with part 35. Actions start the old lady's or Mirela's conversation, which queue reply rows,
// start them and wait with a talk callback that animates the speaker. _objectsState[73] and [80]
// decide whether the old lady is present, and [81] whether she has been talked to. Mirela's
// pictures replace the park's in the animation buffer, so the park is loaded again after her talk.
// After a load or a quit request the conversations return early and their callers leave the room
// alone.
const int32 PART_34_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 4, 15, 19, 211, 3087, 103, 179, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

// The conversations' dialogue words (room data offsets 12 to 20): the old lady's (1) and Mirela's
// (2).
const int32 PART_34_LADY_DIALOGUE_WORDS[kConversationWordsCount] = { -162, 3, 433, 10, 30, 30, 1553, 1559, 10 };
// Nine words like the old lady's; part34SetConversationOffsets copies them in for one
// conversation, and kNoDialogueWords clears them again.
const int32 PART_34_MIRELA_DIALOGUE_WORDS[kConversationWordsCount] = { -131, 7, 1120, 16, 30, 60, 2852, 2866, 16 };

namespace {

// The piece of the other half kept at the start of the animation buffer (rows of 160 bytes),
// and where each half's animations begin.
const int kPieceWidth = 160;
// The piece takes 160 columns x 144 rows = 23040 bytes, so the animations start right behind it.
const int kAnimBase = 23040;
// The old lady's and Mirela's frame tables (from kAnimBase), her idle pictures, the hero's
// resin pictures, Mirela's scene palette.
const int kLadyTable = 30376, kMirelaTable = 40622;
const int kIdleBase = 57447, kIdleOffset = 73 * kScreenWidth + 112;
const int kResinBase = 53478, kResinOffset = 16499;
const int kMirelaPaletteAt = 63776;
// Where and in which colour they speak; the hero's lines in the conversations.
const int kLadyX = 121, kLadyY = 68, kLadyOfferY = 58, kLadyR = 63, kLadyG = 23, kLadyB = 0;
const int kMirelaX = 185, kMirelaY = 69, kMirelaR = 63, kMirelaG = 0, kMirelaB = 38;
const int kGreetX = 160, kGreetY = 58, kHeroX = 162, kHeroY = 64;
// The first of the rows that queued replies are copied into.
const int kReplyText = 250;
// Outside the conversations the room has no dialogue words.
const int32 kNoDialogueWords[kConversationWordsCount] = { 0, 0, 0, 0, 0, 0, 0, 0, 0 };
// The hero's step during a scroll for walk frames 0 to 8.
const int kScrollWalkSteps[9] = { 6, 8, 8, 9, 5, 10, 9, 6, 6 };

} // End of anonymous namespace

void VoskEngine::part34() {
	if (isCDVersion())
		playMusic(1, false);
	_gameState.enableLight = 1;
	loadActionData(336);
	// Part 35's right half, for the piece that scrolls into view.
	loadRoomData(935, 934, 937, 936, 933);
	// The piece has to be copied now, because loading this half's room replaces the picture it
	// comes from.
	copyArea(_animData, 0, kPieceWidth, _roomImage + kPieceWidth, kScreenWidth, kPieceWidth, kRoomHeight, false);

	loadRoomData(343, 342, 345, 344, 341);
	static const int kAnims[] = { 337, 338, 339, 340, 0 };
	loadAnimData(kAnims, kAnimBase);
	setVerbPanelColors();
	setInventoryPanelColors();
	partMainSetExecuteAction(1, &VoskEngine::part34ExecuteAction);
	_updateRoomBackground = &VoskEngine::part34UpdateBackground;
	_part34OldLadyIdleFrame = 1;
	memcpy(_roomDataOffsets, PART_34_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	// Done before the room is shown, so that the old lady is already part of the room picture.
	part34ApplyObjectState(255);

	// A resumed talk with Mirela needs her pictures again. The palette is only prepared, since the
	// fade brings it in, and her walk is drawn without waits to reach its last pose.
	if (restoreRoomAfterLoad(true, false)) {
		if (_resumeDialogueId == 2) {
			// Mirela stands where she was.
			part34LoadMirelaScene(false);
			part34DrawMirelaWalkingIn(false);
		}
		fadeIn(768);
	} else {
		// Part 35's scroll has left this picture on the screen and placed the hero.
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	}
	enterPartLoop();
	if (takeResumeDialogue(1)) {
		part34OldLadyConversation();
		// After another load or a quit the object states may no longer fit this room, so nothing
		// is redrawn.
		if (!_gameLoaded && !_quitRequested)
			part34ApplyObjectState(255);
		finishResumedDialogue();
	} else if (takeResumeDialogue(2)) {
		part34MirelaConversation();
		if (!_gameLoaded && !_quitRequested)
			part34ReloadParkAfterMirela();
		finishResumedDialogue();
	}
	runPartLoopWhile(340, 340);
	leavePartLoop();
	// The scroll to part 35 has drawn the next picture already.
	if (_currentPart == 255 && !_gameLoaded)
		fadeOut(768);
}

void VoskEngine::part34ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part34ExecuteAction %d", action);
	// The old lady's idle animation pauses while the action runs.
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = &VoskEngine::part34And35UpdateAmbientSound;
	switch (action) {
	case 101:
		voskSay(201, 2, 562);
		break;
	case 102:
		voskSay(203, 2, 563);
		// Looking at it once switches area 4 from object 2 to object 3.
		_objectsState[82] = 1;
		part34ApplyObjectState(3);
		break;
	case 103:
		part34TakeResin();
		break;
	case 104:
		voskSay(205, 1, 564);
		break;
	case 105:
		part34TalkToOldLady();
		break;
	case 106:
		voskSay(206, 2, 565);
		break;
	case 107:
		voskSay(208, 2, 566);
		break;
	case 108:
		part34GiveLizardToOldLady();
		break;
	case 109:
		part34ScrollRight();
		break;
	default:
		partUnhandledAction("part34ExecuteAction", action, true);
		break;
	}
	_updateRoomBackground = background;
}

void VoskEngine::part34ApplyObjectState(int object) {
	// She is present while object 73 is in state 1 and object 80 still in state 0, the state she
	// keeps until she leaves.
	const bool ladyPresent = _objectsState[80] == 0 && _objectsState[73] == 1;
	if (object == 1 || object == 255) {
		if (ladyPresent)
			part34And35DrawOldLadyFrame(_roomImage, 1);
		else
			roomArea(5).object = 0;
	}
	if (object == 3 || object == 255)
		roomArea(4).object = _objectsState[82] ? 3 : 2;
}

void VoskEngine::part34UpdateBackground() {
	part34And35UpdateAmbientSound();
	if (!compareGameTick(61) || _objectsState[80] != 0 || _objectsState[73] != 1)
		return;
	// One tick in five, on average, moves the idle animation on; the frame number runs from 1 to 6
	// and back to 1.
	if (getRandomNumber(4) == 0) {
		part34OldLadyIdleAnimationFrame(_part34OldLadyIdleFrame);
		_part34OldLadyIdleFrame = _part34OldLadyIdleFrame % 6 + 1;
	}
}

void VoskEngine::part34And35UpdateAmbientSound() {
	// The random number runs from 0 to 14, so a sound starts on about one due tick in fifteen.
	// Version 3 picks from three sounds, the others from four.
	if (!compareGameTick(1) || getRandomNumber(14) != 0)
		return;
	if (_gameVersion == 3) {
		static const int kSounds[] = { 21, 75, 23 };
		playSound(kSounds[getRandomNumber(2)], 1);
	} else {
		static const int kSounds[] = { 21, 22, 23, 18 };
		playSound(kSounds[getRandomNumber(3)], 1);
	}
}

// The target is a parameter because the room picture gets her resting pose while talks and scenes
// draw on the screen.
void VoskEngine::part34And35DrawOldLadyFrame(uint8 *dst, int frame) {
	drawAnimTableFrame(dst, kAnimBase, kLadyTable, frame);
}

void VoskEngine::part34DrawMirelaFrame(int frame) {
	drawAnimTableFrame(_screenVGA, kAnimBase, kMirelaTable, frame);
}

// Six steps use five pictures of 18 x 35 = 630 bytes: steps 3 and 6 both show picture 2. The clip
// keeps the index inside the table.
void VoskEngine::part34OldLadyIdleAnimationFrame(int frame) {
	static const int kIdlePictures[6] = { 0, 1, 2, 3, 4, 2 };
	const int p = kIdlePictures[CLIP(frame, 1, 6) - 1];
	drawAnimRect(kIdleOffset, kIdleBase + 630 * p, 18, 35, true, kAnimBlendBehindHeroAndText);
}

void VoskEngine::part34And35PickUpAnimation(int screenOffset, int base) {
	static const int kResinPictures[10] = { 0, 1, 2, 1, 2, 1, 2, 1, 2, 0 };
	for (int p : kResinPictures) {
		// The picture without its first row, one row lower.
		drawAnimRect(screenOffset + kScreenWidth, base + 1323 * p + 27, 27, 48, false, kAnimBlendCopy);
		waitForTimer(30);
	}
}

void VoskEngine::part34PlayLadyFrames(const Common::Array<int> &frames, int delay) {
	for (int f : frames) {
		part34And35DrawOldLadyFrame(_screenVGA, f);
		waitForTimer(delay);
	}
}

// Both ends are included, and a delay of 0 draws the frames without waiting, which leaves the last
// pose standing.
void VoskEngine::part34PlayMirelaFrames(int first, int last, int delay) {
	for (int f = first; f <= last; f++) {
		part34DrawMirelaFrame(f);
		if (delay)
			waitForTimer(delay);
	}
}

void VoskEngine::part34UpdateLadyDialogue(int phase) {
	// Phase 2 picks one of frames 1 to 5, any other phase rests on frame 1. Mirela does the same
	// with 20 to 25.
	part34And35DrawOldLadyFrame(_screenVGA, phase == 2 ? 1 + getRandomNumber(4) : 1);
}

void VoskEngine::part34UpdateMirelaDialogue(int phase) {
	part34DrawMirelaFrame(phase == 2 ? 20 + getRandomNumber(5) : 20);
}

// Waits for the hero's lines with no background callback at all, so the ambient sounds pause too.
void VoskEngine::part34WaitForVoskDialogue() {
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = nullptr;
	waitForEndOfVoskDialogue(true, true);
	_updateRoomBackground = background;
}

// Waits for a cutscene speaker: talk animates the face while the ambient sounds go on. The
// callback in use before comes back at the end, whichever it was, so the method also works inside
// an action.
void VoskEngine::part34WaitForSpeaker(DialogueCallback talk, int x, int y, int r, int g, int b) {
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = &VoskEngine::part34And35UpdateAmbientSound;
	_updateDialogue = talk;
	waitForEndOfCutsceneDialogue(x, y, r, g, b);
	_updateDialogue = nullptr;
	_updateRoomBackground = background;
}

void VoskEngine::part34WaitForLadyDialogue() {
	part34WaitForSpeaker(&VoskEngine::part34UpdateLadyDialogue, kLadyX, kLadyY, kLadyR, kLadyG, kLadyB);
}

void VoskEngine::part34WaitForMirelaDialogue() {
	part34WaitForSpeaker(&VoskEngine::part34UpdateMirelaDialogue, kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB);
}

// Copies the rows of one reply behind those queued before and moves text on. Replies 2 and 3 with
// one row each thus land on rows 250 and 251. When there is nothing to copy, text doesn't move.
void VoskEngine::part34QueueReplyText(int reply, int count, int speech, int &text) {
	if (!copyDialogueReplies(reply, count, text))
		return;
	ADD_DIALOGUE_TEXT(text, count, speech);
	text += count;
}

// lines counts queued replies, not rows: the old lady's reply 4 has two rows but is started with
// 1.
void VoskEngine::part34SayQueued(int lines, int x, int y, int r, int g, int b) {
	SET_DIALOGUE_TEXT(1, lines);
	startCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::part34SetConversationOffsets(const int32 *words) {
	memcpy(_roomDataOffsets + kDlgQuestionsOffset, words, kConversationWordsCount * sizeof(int32));
}

void VoskEngine::part34TakeResin() {
	if (_inventoryInfo[62] != 0) {
		voskSay(210, 1, 567);
		return;
	}
	part34And35PickUpAnimation(kResinOffset, kResinBase);
	addObjectToInventory(27, 62);
	part34ApplyObjectState(255);
}

void VoskEngine::part34TalkToOldLady() {
	part34OldLadyConversation();
	if (_gameLoaded || _quitRequested)
		return;
	part34ApplyObjectState(255);
	// Step 4 is drawn at once, so that she doesn't keep her last talking picture until the next
	// idle step.
	_part34OldLadyIdleFrame = 4;
	part34OldLadyIdleAnimationFrame(4);
}

// The first talk is greeting, two opening lines, full dialogue and closing line; later talks are
// just the greeting and the closing line. A resumed talk skips what was said before the dialogue.
void VoskEngine::part34OldLadyConversation() {
	part34SetConversationOffsets(PART_34_LADY_DIALOGUE_WORDS);
	loadDialogueData(985);
	const uint8 resumed = _dialogueResumed;
	const bool firstTalk = _objectsState[81] == 0;
	if (firstTalk)
		fillScreenRows(144, 56, 0);
	int text = kReplyText;
	if (resumed != 1) {
		part34QueueReplyText(1, 1, 584, text);
		part34SayQueued(1, kGreetX, kGreetY, 63, 63, 63);
		part34WaitForVoskDialogue();
	}
	if (firstTalk) {
		if (resumed != 1) {
			text = kReplyText;
			part34QueueReplyText(2, 1, 585, text);
			part34QueueReplyText(3, 1, 586, text);
			part34SayQueued(2, kLadyX, kLadyY, kLadyR, kLadyG, kLadyB);
			part34WaitForLadyDialogue();
		}
		_updateDialogue = &VoskEngine::part34UpdateLadyDialogue;
		handleDialogue(kLadyX, kLadyY, kLadyR, kLadyG, kLadyB, false, 1);
		_updateDialogue = nullptr;
		// The words are cleared on this way out too, and object 81 stays 0, so an unfinished first
		// talk still counts as not held.
		if (_gameLoaded || _quitRequested) {
			part34SetConversationOffsets(kNoDialogueWords);
			return;
		}
	}
	text = kReplyText;
	part34QueueReplyText(4, 2, 587, text);
	part34SayQueued(1, kLadyX, kLadyY, kLadyR, kLadyG, kLadyB);
	part34WaitForLadyDialogue();
	if (firstTalk) {
		fillScreenRows(144, 56, 0);
		drawVerbsPanel();
		drawInventory(inventoryFirstVisible(), 0);
		_pendingAction.verb = 1;
		_objectsState[81] = 1;
	}
	part34SetConversationOffsets(kNoDialogueWords);
}

// Offers the lizard. In state 0 of object 1 she refuses and it stays in the inventory; otherwise
// object 59 goes, object 26 comes, she leaves and Mirela's talk follows.
void VoskEngine::part34GiveLizardToOldLady() {
	part34And35DrawOldLadyFrame(_screenVGA, 1);
	voskSay(211, 2, 568);
	part34WaitForVoskDialogue();
	part34PlayLadyFrames({ 12, 13 }, 45);
	if (_objectsState[1] == 0) {
		// She will not have it as it is.
		cutsceneSayStart(kLadyX, kLadyOfferY, kLadyR, kLadyG, kLadyB, { DialogueText(213, 1, 569), DialogueText(216, 1, 570) });
		part34WaitForLadyDialogue();
		// The same two frames in reverse order take the offering gesture back.
		part34PlayLadyFrames({ 14, 13, 12 }, 45);
		part34And35DrawOldLadyFrame(_screenVGA, 17);
		_part34OldLadyIdleFrame = 1;
		return;
	}
	cutsceneSayStart(kLadyX, kLadyOfferY, kLadyR, kLadyG, kLadyB, { DialogueText(217, 1, 571), DialogueText(218, 1, 572) });
	part34WaitForLadyDialogue();
	_part34OldLadyIdleFrame = 1;
	part34PlayLadyFrames({ 6, 15, 7, 17, 9, 10, 9, 10, 9, 10, 1 }, 45);
	removeObjectFromInventory(59);
	cutsceneSayStart(kLadyX, kLadyOfferY, kLadyR, kLadyG, kLadyB,
	                 { DialogueText(219, 2, 573), DialogueText(221, 2, 574), DialogueText(223, 1, 575), DialogueText(224, 2, 576) });
	part34WaitForLadyDialogue();
	part34PlayLadyFrames({ 11, 15, 16, 6, 17, 1 }, 30);
	// The hero's next line must not start while her speech is still playing; a quit request ends
	// the wait.
	while (isDialogueSpeechPlaying() && !_quitRequested)
		waitForTimer(-1, true);
	addObjectToInventory(26, 61);
	voskSay(226, 1, 577);
	part34WaitForVoskDialogue();
	cutsceneSayStart(kLadyX, kLadyOfferY, kLadyR, kLadyG, kLadyB, { DialogueText(227, 2, 578), DialogueText(229, 1, 579) });
	part34WaitForLadyDialogue();
	voskSay(230, 1, 580);
	part34WaitForVoskDialogue();
	// She leaves, and Mirela comes.
	for (int f = 18; f <= 31; f++) {
		part34And35DrawOldLadyFrame(_screenVGA, f);
		waitForTimer(30);
	}
	// Set before Mirela's talk, so a game saved during it, or the reload after it, has the park
	// without the old lady.
	_objectsState[80] = 1;
	part34MirelaConversation();
	if (!_gameLoaded && !_quitRequested)
		part34ReloadParkAfterMirela();
}

// Loads Mirela's pictures over the park's and takes 16 colours, entries 176 to 191, from them.
// With setNow they show at once, otherwise they wait in the palette buffer for a fade.
void VoskEngine::part34LoadMirelaScene(bool setNow) {
	static const int kMirelaAnims[] = { 987, 988, 989, 0 };
	loadAnimData(kMirelaAnims, kAnimBase);
	memcpy(_paletteBuffer + 176 * 3, _animData + kMirelaPaletteAt, 48);
	if (setNow) {
		memcpy(_currentPalette + 176 * 3, _animData + kMirelaPaletteAt, 48);
		setPaletteRange(176, 191);
	}
}

void VoskEngine::part34DrawMirelaWalkingIn(bool withWaits) {
	part34PlayMirelaFrames(1, 19, withWaits ? 30 : 0);
}

void VoskEngine::part34MirelaConversation() {
	// On a resumed talk part34 has already loaded the scene and drawn her in place.
	if (_dialogueResumed != 1)
		part34LoadMirelaScene(true);
	part34SetConversationOffsets(PART_34_MIRELA_DIALOGUE_WORDS);
	loadDialogueData(986);
	const uint8 resumed = _dialogueResumed;
	fillScreenRows(144, 56, 0);
	int text;
	if (resumed != 1) {
		part34DrawMirelaWalkingIn(true);
		text = kReplyText;
		part34QueueReplyText(1, 1, 600, text);
		part34SayQueued(1, kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB);
		part34WaitForMirelaDialogue();
		part34PlayMirelaFrames(26, 29, 5);
		text = kReplyText;
		part34QueueReplyText(2, 1, 601, text);
		part34SayQueued(1, kHeroX, kHeroY, 63, 63, 63);
		// Entry _walkDataLastIndex - 1 is the hero's present one; with an index of 0 there is none
		// to change.
		if (_walkDataLastIndex > 0) {
			// Where the wait's talk animation draws his head.
			WalkData &hero = _walkData[_walkDataLastIndex - 1];
			hero.x = 162;
			hero.y = 117;
			hero.facing = 2;
		}
		part34WaitForVoskDialogue();
		text = kReplyText;
		part34QueueReplyText(3, 1, 602, text);
		part34SayQueued(1, kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB);
		part34WaitForMirelaDialogue();
	}
	_updateDialogue = &VoskEngine::part34UpdateMirelaDialogue;
	handleDialogue(kMirelaX, kMirelaY, kMirelaR, kMirelaG, kMirelaB, false, 2);
	_updateDialogue = nullptr;
	if (_gameLoaded || _quitRequested) {
		part34SetConversationOffsets(kNoDialogueWords);
		return;
	}
	part34DrawMirelaFrame(29);
	text = kReplyText;
	part34QueueReplyText(4, 1, 603, text);
	part34SayQueued(1, kHeroX, kHeroY, 63, 63, 63);
	part34WaitForVoskDialogue();
	part34PlayMirelaFrames(31, 57, 30);
	text = kReplyText;
	part34QueueReplyText(5, 1, 604, text);
	part34SayQueued(1, kHeroX, kHeroY, 63, 63, 63);
	part34WaitForVoskDialogue();
	fillScreenRows(144, 56, 0);
	drawVerbsPanel();
	drawInventory(inventoryFirstVisible(), 0);
	_pendingAction.verb = 1;
	part34SetConversationOffsets(kNoDialogueWords);
}

// Undoes what Mirela's scene replaced. The object state is applied last because loading brings
// back the plain room picture and areas.
void VoskEngine::part34ReloadParkAfterMirela() {
	loadActionData(336);
	loadRoomData(343, 342, 345, 344, 341);
	setVerbPanelColors();
	static const int kAnims[] = { 337, 338, 339, 340, 0 };
	loadAnimData(kAnims, kAnimBase);
	part34ApplyObjectState(255);
}

void VoskEngine::part34ScrollRight() {
	part34And35Scroll(true);
}

// Moves the view 160 columns in 20 steps of 8 while the hero walks for the first 14 steps to the
// right or 4 to the left, and then stands. Steps are taken only on due ticks; in between the loop
// just waits.
void VoskEngine::part34And35Scroll(bool right) {
	const uint8 facing = right ? 2 : 4;
	const uint8 *frames = _voskFrames[facing - 1];
	const int walkingSteps = right ? 14 : 4;
	int x = right ? 240 : 183;
	_gameTicks = 8;
	for (int i = 1; i <= 20;) {
		if (compareGameTick(1, 16)) {
			const int shift = 8 * i;
			composeScrollLayer(right, shift, kPieceWidth);
			if (i <= walkingSteps) {
				x += (right ? 1 : -1) * kScrollWalkSteps[MIN<int>(_walkCurrentFrame, 8)];
				WalkData::setNextFrame(facing, _walkCurrentFrame);
			} else {
				_walkCurrentFrame = 0;
			}
			// The hero, his feet on row 124.
			const uint8 *picture = frames + 1500 * MIN<int>(_walkCurrentFrame, 8);
			// His picture is 30 columns wide, hence the 15. To the left the 160 columns of the
			// piece are taken off as well: at the last shift of 160, x + 160 - 175 is x - 15.
			const int left = right ? x - shift - 15 : x + shift - 175;
			for (int row = 0; row < 50; row++) {
				for (int col = 0; col < 30; col++) {
					const uint8 p = picture[row * 30 + col];
					const int sx = left + col;
					// Colour 0 is transparent, and columns outside the screen are dropped so they
					// don't wrap into a neighbouring row.
					if (p != 0 && sx >= 0 && sx < kScreenWidth)
						_roomMask[(75 + row) * kScreenWidth + sx] = p;
				}
			}
			copyLayerToScreen(_roomMaskSurface);
			i++;
		}
		waitForTimer(-1, true);
	}
	if (right) {
		// While scrolling to the right x counts in this half's columns, so the 160 scrolled ones
		// come off to give his place in part 35.
		_walkData[0].setPos(x - kPieceWidth, 124, 2, 0);
		_currentPart = 351;
	} else {
		_walkData[0].setPos(x, 124, 4, 0);
		_currentPart = 340;
	}
	_walkData[0].setDefaultScale();
}

} // End of namespace Vosk
