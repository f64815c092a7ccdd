// Game parts 33 (the library), 34 and 35 (the park), 36, 37, 50 (before the maze) and 68 (the
// cemetery gate) on their room pack.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/memstream.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_art.h"
#include "fixtures/room_pack.h"
#include "fixtures/room_pack_33_68.h"
#include "fixtures/walk_saves.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// An engine gone through start-up on the room pack, playing its own room scripts.
struct PartsRig {
	explicit PartsRig(int version = 4, uint32 features = kFeatureSpeech)
	    : rig(VoskFixture::description(version, features), roomPack33To68(version)), e(rig.engine()) {
		e.realRoomScripts = true;
		e.startUp();
		e._gameState.enableLight = 1;
	}
	// Runs the entry routine of `code` until a quit `millis` later, then makes the engine ready
	// for more: the room stays loaded and the code is `code` again.
	void enter(int16 code, uint32 millis = 6000) {
		quitIn(millis);
		e._currentPart = code;
		e.runRoomScript(code / 10, false);
		resume(code);
	}
	void quitIn(uint32 millis) { rig.host().events().addQuit(rig.host().millis() + millis); }
	void resume(int16 code) {
		Engine::resetQuitState();
		e._quitRequested = false;
		e._currentPart = code;
		memset(&e._input, 0, sizeof(e._input));
	}
	// Runs an action of the running part and lets a line that was only started end.
	void act(void (VoskEngine::*handler)(int), int action) {
		(e.*handler)(action);
		e.waitForEndOfVoskDialogue(false, false);
	}
	bool hasObject(int object) const {
		for (int i = 0; i < e._inventoryInfo[73]; i++)
			if (e._inventoryInfo[i] == object)
				return true;
		return false;
	}
	uint played() { return rig.host().playedSounds().size(); }
	// The speech ids among first..last spoken since `from` sounds were played.
	Common::Array<int> speechSince(uint from, int first, int last) {
		Common::Array<int> ids;
		const Common::Array<Testing::PlayedSound> &sounds = rig.host().playedSounds();
		for (uint i = from; i < sounds.size(); i++)
			if (sounds[i].type == Audio::Mixer::kSpeechSoundType)
				for (int id = first; id <= last; id++)
					if ((uint32)sounds[i].streamRate == partSpeechRate(id))
						ids.push_back(id);
		return ids;
	}
	// Whether sound effect n has been played since `from`.
	bool soundSince(uint from, int n) {
		const Common::Array<Testing::PlayedSound> &sounds = rig.host().playedSounds();
		for (uint i = from; i < sounds.size(); i++)
			if (sounds[i].type == Audio::Mixer::kSFXSoundType && (uint32)sounds[i].streamRate == partSoundRate(n))
				return true;
		return false;
	}
	// Clicks the first choice of a conversation: a few clicks from now on, which skip the
	// lines before the choices and pick once they are shown.
	void pickFirstChoice(uint32 over = 4000) {
		for (uint32 t = 300; t <= over; t += 350)
			rig.host().events().addClick(rig.host().millis() + t, 50, 134 + 11 + 3);
	}
	VoskRig rig;
	FixtureEngine &e;
};

// Saves the game, lets `change` alter the engine, and loads the game back.
template<typename F>
void saveAndLoad(FixtureEngine &e, F change) {
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&saved).getCode(), Common::kNoError);
	change();
	Common::MemoryReadStream in(saved.getData(), saved.size());
	ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
	ASSERT_TRUE(e._gameLoaded);
}

// Saves the game while conversation `id` (dialogue resource `resource`, its words already in the
// room data offsets) is open at its first level, closes it, and loads the game back.
void saveInConversation(FixtureEngine &e, int resource, uint8 id) {
	e.loadDialogueData(resource);
	e._gameState.activeDialogue = id;
	e._gameState.dialogueChoiceStart = e._gameState.dialogueChoiceCount = 1;
	saveAndLoad(e, [&] {
		e._currentPart = 40;
		e._gameState.activeDialogue = 0;
	});
}

void give(FixtureEngine &e, int object) {
	e.addObjectToInventory(object, 35 + object);
}

// --- Game part 33 ---

TEST(VoskPart33, Actions) {
	struct Case {
		int action;
		uint8 byte4, byte74;
		Common::Array<int> speech;
		int16 code;
		bool books; // the books are gained
	};
	const Case cases[] = {
		{ 101, 0, 0, { 396 }, 330, false }, { 102, 0, 0, { 397 }, 330, false }, { 103, 0, 0, { 398 }, 330, false },
		{ 104, 0, 0, { 399 }, 330, false }, { 105, 0, 0, { 400 }, 330, false }, { 106, 0, 0, { 401 }, 330, false },
		{ 107, 0, 0, { 402 }, 330, false }, { 108, 0, 0, { 403 }, 330, false }, { 110, 0, 0, { 404 }, 330, false },
		{ 112, 0, 0, { 407 }, 330, false }, { 113, 0, 0, {}, 241, false },
		{ 109, 0, 0, { 396 }, 330, false },       // not yet allowed
		{ 109, 1, 1, { 413 }, 330, false },       // taken already
		{ 109, 1, 0, { 405, 406 }, 330, true },
	};
	PartsRig r;
	r.enter(330, 3000);
	for (const Case &c : cases) {
		r.resume(330);
		r.e._objectsState[4] = c.byte4;
		r.e._objectsState[74] = c.byte74;
		const uint before = r.played();
		r.act(&VoskEngine::part33ExecuteAction, c.action);
		EXPECT_EQ(r.speechSince(before, 396, 449), c.speech) << c.action;
		EXPECT_EQ(r.e._currentPart, c.code) << c.action;
		EXPECT_EQ(r.hasObject(31), c.books) << c.action;
		EXPECT_EQ(r.e._objectsState[74], c.books ? 1 : c.byte74) << c.action;
	}
	r.resume(330);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part33ExecuteAction(116); }, "part33ExecuteAction unhandled action 116"));
}

TEST(VoskPart33, ThePhotoBuysTheProjectAndPembrookIsGoneOnceTheHeroHasLeft) {
	PartsRig r;
	r.enter(330, 3000);
	const int head = 98 * 320 + 45;
	EXPECT_EQ(r.e._roomImage[head], kSkin);
	give(r.e, 19);
	const uint before = r.played();
	r.act(&VoskEngine::part33ExecuteAction, 114);
	EXPECT_EQ(r.speechSince(before, 396, 449), Common::Array<int>({ 414, 415, 416, 417, 418, 419, 420, 421, 422 }));
	EXPECT_FALSE(r.hasObject(19));
	EXPECT_TRUE(r.hasObject(35));
	EXPECT_EQ(r.e._objectsState[75], 1);
	// Talking to him now: the fixed lines of the extra texts, and the room's texts again after.
	const uint talk = r.played();
	r.act(&VoskEngine::part33ExecuteAction, 111);
	EXPECT_EQ(r.speechSince(talk, 396, 449), Common::Array<int>({ 447, 448, 449 }));
	EXPECT_STREQ(r.e._globalDialogueTexts[201], "The library, line 201.");
	// He is still there while the hero is; leaving the library sends him away.
	r.enter(330, 3000);
	EXPECT_EQ(r.e._objectsState[75], 2);
	r.enter(330, 3000);
	EXPECT_EQ(r.e._roomObjectAreasTable[kPart33PembrookArea].object, 0);
	EXPECT_EQ(r.e._roomImage[head], kTrunk);
	EXPECT_NE(r.e._screenVGA[head], kSkin); // the background draws no head
}

TEST(VoskPart33, TheNoteAndTheConversation) {
	PartsRig r(1);
	r.enter(330, 3000);
	give(r.e, 32);
	const uint before = r.played();
	r.act(&VoskEngine::part33ExecuteAction, 115);
	EXPECT_EQ(r.speechSince(before, 396, 449), Common::Array<int>({ 408, 409, 410 }));
	EXPECT_FALSE(r.hasObject(32));
	EXPECT_EQ(r.e._objectsState[76], 1);
	EXPECT_EQ(r.e._progressCounter, 1);
	// Talking before the photo opens the conversation: the first choice is asked and answered.
	const uint talk = r.played();
	r.pickFirstChoice();
	r.act(&VoskEngine::part33ExecuteAction, 111);
	EXPECT_EQ(r.speechSince(talk, 491, 491), Common::Array<int>({ 491 }));
	EXPECT_EQ(r.e._gameState.activeDialogue, 0);
}

TEST(VoskPart33, AConversationSavedWithPembrookReopensWithoutTheWalkIn) {
	PartsRig r;
	r.enter(330, 3000);
	r.e.placeVosk(150, 130, 4, 0);
	saveInConversation(r.e, 251, 1);
	const uint before = r.played();
	r.pickFirstChoice();
	r.quitIn(6000);
	r.e.runRoomScript(33, false);
	EXPECT_EQ(r.speechSince(before, 491, 491), Common::Array<int>({ 491 }));
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 150);
}

TEST(VoskPart33, TheWalkInClimbsTheStairsAndWalksOnExceptInVersion3) {
	for (int version : { 3, 4 }) {
		PartsRig r(version, version == 3 ? kFeatureAdLib : kFeatureSpeech);
		r.enter(330, 3000);
		if (version == 3) {
			EXPECT_EQ(r.e._walkDataLastIndex, 1);
			EXPECT_EQ(r.e._walkData[0].x, 207);
			EXPECT_EQ(r.e._walkData[0].y, 143);
			EXPECT_EQ(r.e._walkData[0].frame, 0);
			EXPECT_EQ(r.e._walkData[0].scaledHeight, 50);
		} else {
			EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 187);
			EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].y, 138);
		}
	}
}

TEST(VoskPart33, Code331PlaysPembrookLeavingWithoutThePartLoop) {
	PartsRig r;
	r.e._executeActionSlots[1] = nullptr;
	r.e._updateRoomBackground = nullptr;
	r.quitIn(20000);
	r.e._currentPart = 331;
	const uint before = r.played();
	r.e.runRoomScript(33, false);
	EXPECT_EQ(r.e._currentPart, 331);
	EXPECT_EQ(r.e._executeActionSlots[1], nullptr);
	EXPECT_EQ(r.e._updateRoomBackground, nullptr);
	EXPECT_EQ(r.speechSince(before, 396, 449), Common::Array<int>({ 411, 412 }));
	// His last frame is on the screen, at the end of his way out.
	EXPECT_EQ(r.e._screenVGA[80 * 320 + 245], kCoat);
}

// --- Game parts 34 and 35 ---

TEST(VoskPart34And35, Actions) {
	struct Case {
		int part;
		int action;
		bool resinCarried;
		Common::Array<int> speech;
		int16 code;
		bool resinGained;
	};
	const Case cases[] = {
		{ 34, 101, false, { 562 }, 340, false }, { 34, 104, false, { 564 }, 340, false },
		{ 34, 106, false, { 565 }, 340, false }, { 34, 107, false, { 566 }, 340, false },
		{ 34, 103, true, { 567 }, 340, false },  { 34, 103, false, {}, 340, true },
		{ 35, 103, false, { 612 }, 350, false }, { 35, 104, false, { 613 }, 350, false },
		{ 35, 105, false, { 614 }, 350, false }, { 35, 102, true, { 615 }, 350, false },
		{ 35, 102, false, {}, 350, true },
	};
	// One engine at a time: the host's quit state is shared.
	for (int part : { 34, 35 }) {
		PartsRig r;
		const int16 room = (int16)(part * 10);
		r.enter(room, part == 34 ? 1000 : 3000);
		for (const Case &c : cases) {
			if (c.part != part)
				continue;
			r.resume(room);
			if (c.resinCarried && !r.hasObject(27))
				give(r.e, 27);
			if (!c.resinCarried && r.hasObject(27))
				r.e.removeObjectFromInventory(62);
			const uint before = r.played();
			r.act(part == 34 ? &VoskEngine::part34ExecuteAction : &VoskEngine::part35ExecuteAction, c.action);
			EXPECT_EQ(r.speechSince(before, 560, 620), c.speech) << c.part << " " << c.action;
			EXPECT_EQ(r.e._currentPart, c.code) << c.part << " " << c.action;
			if (c.resinGained) {
				EXPECT_TRUE(r.hasObject(27)) << c.part;
			}
		}
		// An action that the park does not list only warns.
		Testing::WarningLog warnings;
		(part == 34 ? r.e.part34ExecuteAction(110) : r.e.part35ExecuteAction(108));
		ASSERT_EQ(warnings.messages.size(), 1u);
		EXPECT_TRUE(warnings.messages[0].contains(part == 34 ? "part34ExecuteAction unhandled action 110" :
		                                                       "part35ExecuteAction unhandled action 108"));
	}
}

TEST(VoskPart34And35, LookingAtTheSpotNamesTheResinFromThenOn) {
	struct Case {
		int part;
		int action;
		int record;
		uint8 before, after;
		int speech;
	};
	const Case cases[] = { { 34, 102, 4, 2, 3, 563 }, { 35, 101, 7, 1, 2, 611 } };
	for (const Case &c : cases) {
		PartsRig r;
		const int16 code = (int16)(c.part * 10);
		r.enter(code, 3000);
		EXPECT_EQ(r.e._roomObjectAreasTable[c.record].object, c.before) << c.part;
		const uint played = r.played();
		r.act(c.part == 34 ? &VoskEngine::part34ExecuteAction : &VoskEngine::part35ExecuteAction, c.action);
		EXPECT_EQ(r.speechSince(played, 560, 620), Common::Array<int>({ c.speech })) << c.part;
		EXPECT_EQ(r.e._objectsState[82], 1);
		EXPECT_EQ(r.e._roomObjectAreasTable[c.record].object, c.after) << c.part;
		r.enter(code, 3000); // the room loaded again
		EXPECT_EQ(r.e._roomObjectAreasTable[c.record].object, c.after) << c.part;
	}
}

TEST(VoskPart34And35, TheOldLadySitsInTheParkOnlyAfterTheMeetingAndUntilTheExchange) {
	struct Case {
		uint8 byte73, byte80;
		bool present;
	};
	const Case cases[] = { { 0, 0, false }, { 1, 0, true }, { 1, 1, false } };
	for (const Case &c : cases) {
		PartsRig r;
		r.e._objectsState[73] = c.byte73;
		r.e._objectsState[80] = c.byte80;
		r.enter(340, 6000);
		const int lady = 100 * 320 + 120;
		EXPECT_EQ(r.e._roomImage[lady] == kCoat, c.present) << (int)c.byte73 << (int)c.byte80;
		EXPECT_EQ(r.e._roomObjectAreasTable[5].object, c.present ? kPart34OldLady : 0);
		// Part 35 keeps her in the piece of part 34 that its scroll shows.
		r.enter(350, 3000);
		EXPECT_EQ(r.e._animData[100 * 160 + 120] == kCoat, c.present);
	}
}

TEST(VoskPart34And35, TheScrollsHandTheHeroOverWithoutFades) {
	PartsRig r;
	r.enter(340, 1000);
	r.e._walkCurrentFrame = 0;
	r.e.part34ExecuteAction(109);
	EXPECT_EQ(r.e._currentPart, 351);
	WalkData hero = r.e._walkData[0];
	// 14 steps from x 240 (6 + 8 + 8 + 9 + 5 + 10 + 9 + 6 + 6 + 8 + 8 + 9 + 5 + 10), 160
	// columns further left in part 35.
	EXPECT_EQ(hero.x, 187);
	EXPECT_EQ(hero.y, 124);
	EXPECT_EQ(hero.facing, 2);
	EXPECT_EQ(hero.frame, 0);
	// Part 35 takes him on there: no walk-in, no fade-in.
	r.resume(351);
	r.e._walkDataLastIndex = 1;
	r.enter(351, 1000);
	EXPECT_EQ(r.e._walkData[0].x, 187);
	EXPECT_EQ(r.e._walkData[0].y, 124);
	r.e._walkCurrentFrame = 0;
	r.e._walkData[0].x = 23;
	r.e.part35ExecuteAction(107);
	EXPECT_EQ(r.e._currentPart, 340);
	hero = r.e._walkData[0];
	EXPECT_EQ(hero.x, 183 - 6 - 8 - 8 - 9);
	EXPECT_EQ(hero.facing, 4);
	EXPECT_EQ(hero.frame, 0);
	EXPECT_EQ(hero.y, 124);
}

// The walks to the park's edges that end in its scrolls (part 35, come from the map, into part
// 34 and back), saved at every tick, each save loaded.
TEST(VoskPart34And35, SavesOnTheWalksToTheScrollsLoadAsTheGamePlayedOn) {
	WalkSaves walks;
	{
		PartsRig played;
		EXPECT_EQ(walks.play(played.e, played.rig.host(), 350, { 5, 120 }), 340);
		EXPECT_EQ(walks.play(played.e, played.rig.host(), 340, { 310, 124 }), 351);
	}
	walks.expectEveryStepSaved();
	walks.expectEveryWalkingSaveLoadsAsPlayedOn([](int16 code, const WalkSaves::LoadCheck &check) {
		PartsRig loaded;
		loaded.enter(code, 6000);
		check(loaded.e, loaded.rig.host());
	});
}

TEST(VoskPart34And35, LeavingPart35FadesByWhereTheHeroGoes) {
	struct Case {
		ScreenPoint click; // (-1: none, the player quits)
		int16 code;
		bool roomFaded, panelsFaded;
	};
	const Case cases[] = {
		{ { 310, 30 }, 40, true, false },   // the way to the map
		{ { 5, 120 }, 340, false, false },  // the scroll to part 34
		{ { -1, -1 }, 255, true, true },
	};
	for (const Case &c : cases) {
		PartsRig r;
		r.e.setInventoryPanelColors();
		r.e.setVerbPanelColors();
		if (c.click.x >= 0)
			r.rig.host().events().addClick(r.rig.host().millis() + 2500, c.click.x, c.click.y);
		r.quitIn(15000);
		r.e._currentPart = 350;
		r.e.runRoomScript(35, false);
		EXPECT_EQ(r.e._currentPart, c.code);
		const Common::Array<byte> pal = r.rig.host().palette();
		bool room = false, panels = false;
		for (int i = 3; i < 208 * 3; i++)
			room |= pal[i] != 0;
		for (int i = 208 * 3; i < 768; i++)
			panels |= pal[i] != 0;
		EXPECT_EQ(!room, c.roomFaded) << c.code;
		EXPECT_EQ(!panels, c.panelsFaded) << c.code;
		if (c.code == 40) {
			// The walk-in came from the map's corner and the walk-out went back to it.
			EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 319);
			EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].y, 33);
		}
	}
}

TEST(VoskPart34, TalkingToTheOldLadyRunsTheConversationOnlyTheFirstTime) {
	PartsRig r;
	r.e._objectsState[73] = 1;
	r.enter(340, 1000);
	const uint first = r.played();
	r.pickFirstChoice(6000);
	r.act(&VoskEngine::part34ExecuteAction, 105);
	EXPECT_EQ(r.speechSince(first, 584, 587), Common::Array<int>({ 584, 585, 586, 587 }));
	EXPECT_EQ(r.speechSince(first, 631, 631), Common::Array<int>({ 631 })); // the answer to the choice
	EXPECT_EQ(r.e._objectsState[81], 1);
	EXPECT_EQ(r.e._part34OldLadyIdleFrame, 4);
	for (int w = 12; w <= 20; w++)
		EXPECT_EQ(r.e._roomDataOffsets[w], 0) << w;
	const uint second = r.played();
	r.act(&VoskEngine::part34ExecuteAction, 105);
	EXPECT_EQ(r.speechSince(second, 584, 631), Common::Array<int>({ 584, 587 }));
	// The panels stayed in view: the verb panel's row was never cleared.
	bool panel = false;
	for (int x = 0; x < 320; x++)
		panel |= r.e._screenVGA[160 * 320 + x] != 0;
	EXPECT_TRUE(panel);
}

TEST(VoskPart34, TheLizardIsRefusedUntilItHasChangedThenMirelaComes) {
	for (uint8 changed : { 0, 1 }) {
		PartsRig r;
		r.e._objectsState[73] = 1;
		r.e._objectsState[1] = changed;
		r.enter(340, 1000);
		give(r.e, 24);
		const uint before = r.played();
		if (changed)
			r.pickFirstChoice(40000);
		r.act(&VoskEngine::part34ExecuteAction, 108);
		if (!changed) {
			EXPECT_EQ(r.speechSince(before, 560, 620), Common::Array<int>({ 568, 569, 570 }));
			EXPECT_TRUE(r.hasObject(24));
			EXPECT_EQ(r.e._objectsState[80], 0);
			continue;
		}
		EXPECT_EQ(r.speechSince(before, 560, 605), Common::Array<int>({ 568, 571, 572, 573, 574, 575, 576, 577, 578, 579,
		                                                              580, 600, 601, 602, 603, 604 }));
		EXPECT_FALSE(r.hasObject(24));
		EXPECT_TRUE(r.hasObject(26));
		EXPECT_EQ(r.e._objectsState[80], 1);
		// The park without her.
		EXPECT_EQ(r.e._roomObjectAreasTable[5].object, 0);
		EXPECT_NE(r.e._roomImage[100 * 320 + 120], kCoat);
	}
}

TEST(VoskPart34, AGameSavedDuringMirelasConversationReopensWithHerThere) {
	PartsRig r;
	r.e._objectsState[80] = 1;
	r.enter(340, 1000);
	r.e._roomDataOffsets[12] = -131; // Mirela's conversation words, as the scene writes them
	r.e._roomDataOffsets[13] = 7;
	r.e._roomDataOffsets[14] = 1120;
	r.e._roomDataOffsets[15] = 16;
	r.e._roomDataOffsets[16] = 30;
	r.e._roomDataOffsets[17] = 60;
	r.e._roomDataOffsets[18] = 2852;
	r.e._roomDataOffsets[19] = 2866;
	r.e._roomDataOffsets[20] = 16;
	r.e.placeVosk(200, 124, 4, 0);
	saveInConversation(r.e, 986, 2);
	const uint before = r.played();
	r.pickFirstChoice(8000);
	r.quitIn(15000);
	r.e.runRoomScript(34, false);
	// No opening lines: the choice is asked and answered, then the hero's two last lines.
	EXPECT_EQ(r.speechSince(before, 600, 604), Common::Array<int>({ 603, 604 }));
	EXPECT_EQ(r.speechSince(before, 651, 651), Common::Array<int>({ 651 }));
	EXPECT_EQ(r.e._screenVGA[100 * 320 + 248], kHair); // Mirela walked off at the end
}

// --- Every exit, as the player clicks it ---

TEST(VoskParts33To68, APlayerReachesEveryExit) {
	struct Case {
		int16 code;
		ScreenPoint click;
		int16 next;
		uint8 byte92; // part 68: the undertaker gone
	};
	const Case cases[] = {
		{ 330, { 207, 135 }, 241, 0 }, { 340, { 310, 120 }, 351, 0 }, { 350, { 310, 30 }, 40, 0 },
		{ 351, { 5, 120 }, 340, 0 },   { 360, { 310, 130 }, 242, 0 }, { 370, { 4, 130 }, 212, 0 },
		{ 501, { 265, 80 }, 663, 0 },  { 501, { 215, 110 }, 700, 0 }, { 680, { 3, 135 }, 700, 1 },
		{ 680, { 316, 135 }, 700, 1 }, { 680, { 210, 80 }, 710, 1 },
	};
	for (const Case &c : cases) {
		PartsRig r;
		r.e._objectsState[92] = c.byte92;
		r.e.placeVosk(150, 124, 2, 0);
		r.rig.host().events().addClick(r.rig.host().millis() + 3500, c.click.x, c.click.y);
		r.quitIn(20000);
		r.e._currentPart = c.code;
		r.e.runRoomScript(c.code / 10, false);
		EXPECT_EQ(r.e._currentPart, c.next) << c.code << " " << c.click.x << "," << c.click.y;
	}
}

// --- Game part 50 ---

TEST(VoskPart50, EntriesWalkTheHeroInFromTheDoorOrTheHill) {
	struct Case {
		int16 code;
		int version;
		uint32 features;
		int x, y, facing;
		bool doorSound;
		int music;
	};
	const Case cases[] = {
		{ 500, 4, kFeatureSpeech, 222, 102, 0, false, 4 }, // the CD editions: music 4
		{ 500, 3, kFeatureAdLib, 222, 102, 0, true, 7 },   // the floppy edition: the door sound
		{ 500, 2, kFeatureAdLib, 222, 102, 0, false, 7 },
		{ 501, 4, kFeatureSpeech, 84, 111, 2, false, 4 },
		{ 501, 3, kFeatureAdLib, 84, 111, 2, false, 0 },
	};
	for (const Case &c : cases) {
		PartsRig r(c.version, c.features);
		r.e._gameState.musicNum = 0;
		const uint before = r.played();
		r.enter(c.code, 4000);
		const WalkData &last = r.e._walkData[r.e._walkDataLastIndex - 1];
		EXPECT_EQ(last.x, c.x) << c.code << " v" << c.version;
		EXPECT_EQ(last.y, c.y) << c.code << " v" << c.version;
		if (c.facing) {
			EXPECT_EQ(last.facing, c.facing) << c.code;
		}
		EXPECT_EQ(last.frame, 0);
		EXPECT_EQ(r.soundSince(before, 68), c.doorSound) << c.code << " v" << c.version;
		EXPECT_EQ(r.e._gameState.musicNum, c.music) << c.code << " v" << c.version;
		EXPECT_EQ(r.e._gameState.enableLight, 2);
		// The door is open only while the path through it is built.
		EXPECT_EQ(r.e._roomObjectAreasTable[2].area, 0);
	}
}

TEST(VoskPart50, TheNightDarkensTheRoomAndTheHeroOnEveryEntry) {
	PartsRig r;
	r.enter(501, 3000);
	const Bytes loaded = roomPackPalette();
	for (int i = 3; i < 192 * 3; i++)
		ASSERT_EQ(r.e._paletteBuffer[i], loaded[i] > 5 ? loaded[i] - 5 : 0) << i;
	for (int i = 0; i < 48; i++)
		ASSERT_EQ(r.e._paletteBuffer[192 * 3 + i], r.e._voskPalette[i] > 5 ? r.e._voskPalette[i] - 5 : 0) << i;
	r.enter(501, 3000);
	EXPECT_EQ(r.e._paletteBuffer[3 * kGrass], loaded[3 * kGrass] > 5 ? loaded[3 * kGrass] - 5 : 0);
}

TEST(VoskPart50, Actions) {
	struct Case {
		int action;
		Common::Array<int> speech;
		int16 code;
		uint8 byte71, byte90;
	};
	const Case cases[] = {
		{ 101, {}, 663, 1, 1 }, // into the maze
		{ 102, { 1083 }, 501, 0, 1 },
		{ 103, {}, 700, 0, 0 },
	};
	PartsRig r;
	r.enter(501, 3000);
	for (const Case &c : cases) {
		r.resume(501);
		r.e._objectsState[71] = 0;
		r.e._objectsState[90] = 1;
		// The hero stands before the door, where the interpreter leaves him.
		r.e.placeVosk(222, 102, 2, 0);
		const uint before = r.played();
		r.act(&VoskEngine::part50ExecuteAction, c.action);
		EXPECT_EQ(r.speechSince(before, 1083, 1083), c.speech) << c.action;
		EXPECT_EQ(r.e._currentPart, c.code) << c.action;
		EXPECT_EQ(r.e._objectsState[71], c.byte71) << c.action;
		EXPECT_EQ(r.e._objectsState[90], c.byte90) << c.action;
		if (c.action == 101) {
			const WalkData &last = r.e._walkData[r.e._walkDataLastIndex - 1];
			EXPECT_EQ(last.x, 264);
			EXPECT_EQ(last.y, 89);
		}
	}
	r.resume(501);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part50ExecuteAction(104); }, "part50ExecuteAction unhandled action 104"));
}

TEST(VoskPart50, ALoadedGameSkipsTheWalkIn) {
	PartsRig r;
	r.enter(501, 3000);
	r.e.placeVosk(150, 80, 3, 0);
	saveAndLoad(r.e, [&] { r.e._currentPart = 40; });
	r.quitIn(2000);
	r.e.runRoomScript(50, false);
	EXPECT_FALSE(r.e._gameLoaded);
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 150);
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].y, 80);
	// Darkened once only, from the palette loaded afresh.
	EXPECT_EQ(r.e._paletteBuffer[3 * kGrass], roomPackPalette()[3 * kGrass] - 5);
}

// --- Game parts 36 and 37 ---

TEST(VoskPart36And37, Actions) {
	struct Case {
		int part;
		int action;
		uint8 state; // the part's state byte before (88 or 89)
		Common::Array<int> speech;
		int16 code;
		int gained;
	};
	const Case cases[] = {
		{ 36, 101, 0, { 655 }, 360, 0 }, { 36, 103, 0, { 656 }, 360, 0 }, { 36, 104, 0, { 657 }, 360, 0 },
		{ 36, 105, 0, { 658 }, 360, 0 }, { 36, 106, 0, { 661 }, 360, 0 }, { 36, 107, 0, { 659 }, 360, 0 },
		{ 36, 108, 0, { 660 }, 360, 0 }, { 36, 109, 0, {}, 242, 0 },      { 36, 102, 0, {}, 360, 30 },
		{ 37, 101, 0, {}, 212, 0 },      { 37, 103, 0, { 664 }, 370, 0 }, { 37, 104, 0, { 665 }, 370, 0 },
		{ 37, 105, 0, { 667 }, 370, 0 }, { 37, 106, 0, { 666 }, 370, 0 }, { 37, 102, 0, { 662 }, 370, 32 },
		{ 37, 102, 1, { 663 }, 370, 0 }, // the bin is empty
	};
	// One engine at a time: the host's quit state is shared.
	for (int part : { 36, 37 }) {
		PartsRig r;
		const int16 room = (int16)(part * 10);
		r.enter(room, 3000);
		for (const Case &c : cases) {
			if (c.part != part)
				continue;
			r.resume(room);
			r.e._objectsState[part == 36 ? 88 : 89] = c.state;
			const uint before = r.played();
			r.act(part == 36 ? &VoskEngine::part36ExecuteAction : &VoskEngine::part37ExecuteAction, c.action);
			EXPECT_EQ(r.speechSince(before, 655, 667), c.speech) << c.part << " " << c.action;
			EXPECT_EQ(r.e._currentPart, c.code) << c.part << " " << c.action;
			if (c.gained) {
				EXPECT_TRUE(r.hasObject(c.gained)) << c.part << " " << c.action;
				EXPECT_EQ(r.e._objectsState[part == 36 ? 88 : 89], 1);
			}
		}
	}
	PartsRig r;
	r.enter(360, 3000);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part36ExecuteAction(110); }, "part36ExecuteAction unhandled action 110"));
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part37ExecuteAction(107); }, "part37ExecuteAction unhandled action 107"));
}

TEST(VoskPart36And37, WalkInsEndAtTheirPointsHalfTheHeroShowingAtTheEdge) {
	struct Case {
		int16 code;
		int x;
		uint8 clipStartX;
		int16 clipWidth;
	};
	const Case cases[] = { { 360, 259, 1, 15 }, { 370, 60, 16, 15 } };
	for (const Case &c : cases) {
		PartsRig r;
		r.enter(c.code, 3000);
		EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, c.x) << c.code;
		EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].y, 143) << c.code;
		EXPECT_EQ(r.e._walkData[0].clipStartX, c.clipStartX) << c.code;
		EXPECT_EQ(r.e._walkData[0].clipWidth, c.clipWidth) << c.code;
	}
}

TEST(VoskPart36And37, ThePenAndThePaperStayTakenAndCountInVersion1) {
	for (int version : { 1, 4 }) {
		PartsRig r(version);
		r.enter(360, 3000);
		const int pen = 98 * 320 + 71;
		const uint8 withPen = r.e._roomImage[pen];
		for (int a : { 6, 7 })
			EXPECT_EQ(r.e._roomObjectAreasTable[a].object, kPart36Pen) << a;
		r.e.part36ExecuteAction(102);
		EXPECT_EQ(r.e._progressCounter, version == 1 ? 1 : 0);
		EXPECT_NE(r.e._roomImage[pen], withPen); // the desk without the pen
		// Every later entry shows the desk without it, and areas 6 and 7 name the desk.
		r.enter(360, 3000);
		EXPECT_EQ(r.e._roomImage[pen], kTrunk);
		for (int a : { 6, 7 })
			EXPECT_EQ(r.e._roomObjectAreasTable[a].object, kPart36Desk) << a;
		r.e._currentPart = 370;
		r.enter(370, 3000);
		r.e.part37ExecuteAction(102);
		EXPECT_EQ(r.e._progressCounter, version == 1 ? 2 : 0);
	}
}

// --- Game part 68 ---

// The gate's walk-to point and its walk mode with verb 1 in the action data.
ScreenPoint gateWalkTo(const FixtureEngine &e, int *walkMode) {
	const int at = e._roomDataOffsets[kObjectWalkToOffset] + 2 * kPart68Gate;
	const int v = e._roomActionsTable[at] | e._roomActionsTable[at + 1] << 8;
	*walkMode = e._roomActionsTable[e._roomDataOffsets[kObjectVerbsOffset] + 20 * kPart68Gate + 3];
	return { v % 320, v / 320 };
}

TEST(VoskPart68, TheUndertakerClosesTheGroundBehindHimUntilHeHasGone) {
	for (uint8 byte92 : { 0, 1 }) {
		PartsRig r;
		r.e._objectsState[92] = byte92;
		r.enter(680, 3000);
		const bool there = byte92 == 0;
		EXPECT_EQ(r.e._roomObjectAreasTable[kPart68BehindArea1].area, there ? 0 : 3);
		EXPECT_EQ(r.e._roomObjectAreasTable[kPart68BehindArea2].area, there ? 0 : 4);
		EXPECT_EQ(r.e._roomObjectAreasTable[5].object, there ? kPart68Undertaker : 0);
		EXPECT_EQ(r.e._roomImage[100 * 320 + 275] == kCoat, there);
		EXPECT_EQ(r.e._part68KazimVisible, there);
		int walkMode;
		const ScreenPoint gate = gateWalkTo(r.e, &walkMode);
		EXPECT_EQ(gate.x, there ? 253 : 193);
		EXPECT_EQ(gate.y, there ? 134 : 115);
		EXPECT_EQ(walkMode, there ? 1 : 3);
		EXPECT_EQ(r.e._gameState.enableLight, 2);
	}
}

TEST(VoskPart68, EntriesFromBothSidesAndFromTheCemetery) {
	struct Case {
		int16 code;
		uint8 byte90;
		int x, y;
	};
	const Case cases[] = { { 680, 0, 259, 143 }, { 680, 1, 60, 143 }, { 681, 0, 253, 138 } };
	for (const Case &c : cases) {
		PartsRig r;
		r.e._objectsState[92] = 1;
		r.e._objectsState[90] = c.byte90;
		r.enter(c.code, 3000);
		EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, c.x) << c.code << " " << (int)c.byte90;
		EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].y, c.y) << c.code << " " << (int)c.byte90;
	}
}

TEST(VoskPart68, Actions) {
	struct Case {
		int action;
		uint8 byte92;
		Common::Array<int> speech;
		int16 code;
		uint8 byte90;
	};
	const Case cases[] = {
		{ 101, 0, {}, 700, 1 },           { 109, 0, {}, 700, 0 },       { 103, 0, { 1007 }, 680, 2 },
		{ 105, 0, { 1018 }, 680, 2 },     { 106, 1, {}, 710, 2 }, // through the gate once he has gone
	};
	PartsRig r;
	r.enter(680, 3000);
	for (const Case &c : cases) {
		r.resume(680);
		r.e._objectsState[90] = 2;
		r.e._objectsState[92] = c.byte92;
		const uint before = r.played();
		r.act(&VoskEngine::part68ExecuteAction, c.action);
		EXPECT_EQ(r.speechSince(before, 1000, 1090), c.speech) << c.action;
		EXPECT_EQ(r.e._currentPart, c.code) << c.action;
		EXPECT_EQ(r.e._objectsState[90], c.byte90) << c.action;
	}
	for (int code : { 107, 110 }) {
		r.resume(680);
		EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part68ExecuteAction(code); },
		                                      Common::String::format("part68ExecuteAction unhandled action %d", code).c_str()));
	}
}

TEST(VoskPart68, TheVaseOnlyOnceTheRecordsHaveBeenGiven) {
	PartsRig r;
	r.enter(680, 3000);
	r.e.placeVosk(175, 130, 1, 0);
	const int vase = 96 * 320 + 183;
	EXPECT_EQ(r.e._roomImage[vase], kWater);
	uint before = r.played();
	r.act(&VoskEngine::part68ExecuteAction, 102);
	EXPECT_EQ(r.speechSince(before, 1000, 1090),
	          Common::Array<int>({ 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017 }));
	EXPECT_FALSE(r.hasObject(34));
	EXPECT_EQ(r.e._objectsState[91], 0);
	// The records, not carried: the scene plays and nothing leaves the inventory.
	give(r.e, 1);
	before = r.played();
	r.act(&VoskEngine::part68ExecuteAction, 108);
	EXPECT_EQ(r.speechSince(before, 1000, 1090),
	          Common::Array<int>({ 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027 }));
	EXPECT_TRUE(r.hasObject(1));
	EXPECT_EQ(r.e._objectsState[93], 1);
	r.act(&VoskEngine::part68ExecuteAction, 102);
	EXPECT_TRUE(r.hasObject(34));
	EXPECT_EQ(r.e._objectsState[91], 1);
	EXPECT_EQ(r.e._roomObjectAreasTable[6].object, 0);
	EXPECT_EQ(r.e._roomImage[vase], kBrick);
}

TEST(VoskPart68, GivingTheRecordsTakesThemFromTheInventory) {
	PartsRig r;
	r.enter(680, 3000);
	give(r.e, 5);
	r.act(&VoskEngine::part68ExecuteAction, 108);
	EXPECT_FALSE(r.hasObject(5));
	EXPECT_EQ(r.e._inventoryInfo[40], 0);
	EXPECT_EQ(r.e._objectsState[93], 1);
}

TEST(VoskPart68, TheConversationThatEndsWithCode100SendsTheUndertakerAway) {
	PartsRig r;
	r.enter(680, 3000);
	r.e.placeVosk(193, 118, 1, 0);
	r.e._updateRoomBackground = &VoskEngine::part68UpdateBackground; // as in the room's loop
	uint before = r.played();
	r.pickFirstChoice(8000);
	// At the gate: the hero asks to go in, and the conversation opens.
	r.act(&VoskEngine::part68ExecuteAction, 106);
	EXPECT_EQ(r.speechSince(before, 1000, 1090),
	          Common::Array<int>({ 1028, 1029, 1051, 1052, 1053, 1054, 1079, 1080, 1081, 1082 }));
	EXPECT_EQ(r.e._objectsState[94], 1);
	EXPECT_EQ(r.e._part68LastChoiceCode, 100);
	EXPECT_EQ(r.e._objectsState[92], 1);
	EXPECT_EQ(r.e._roomObjectAreasTable[5].object, 0);
	EXPECT_EQ(r.e._gameState.activeDialogue, 0);
	EXPECT_EQ(r.e._updateDialogue, nullptr);
	EXPECT_EQ(r.e._updateRoomBackground, &VoskEngine::part68UpdateBackground);
	// The gate leads into the cemetery now.
	r.act(&VoskEngine::part68ExecuteAction, 106);
	EXPECT_EQ(r.e._currentPart, 710);
}

TEST(VoskPart68, QuittingDuringTheConversationLeavesTheUndertakerThere) {
	PartsRig r;
	r.e._objectsState[94] = 1;
	r.enter(680, 3000);
	r.e._updateRoomBackground = &VoskEngine::part68UpdateBackground; // as in the room's loop
	const uint before = r.played();
	r.quitIn(3000);
	r.e.part68ExecuteAction(104);
	EXPECT_EQ(r.speechSince(before, 1000, 1090), Common::Array<int>({ 1030, 1055, 1056, 1057, 1058 }));
	EXPECT_EQ(r.e._objectsState[92], 0);
	EXPECT_EQ(r.e._updateDialogue, nullptr);
	EXPECT_EQ(r.e._updateRoomBackground, &VoskEngine::part68UpdateBackground);
}

TEST(VoskPart68, TheNamesOfferedRotate) {
	PartsRig r;
	r.enter(680, 3000);
	r.e._part68ChoiceCounter = 13;
	r.e.part68ChooseRandomNames(10);
	const uint8 *d = r.e._gameState.dialogueData;
	EXPECT_EQ(Common::Array<int>({ d[33], d[39], d[45], d[51], d[57] }), Common::Array<int>({ 13, 14, 15, 1, 2 }));
	r.e._objectsState[104] = 1;
	r.e._part68ChoiceCounter = 1;
	r.e.part68ChooseRandomNames(10);
	EXPECT_EQ(Common::Array<int>({ d[33], d[39], d[45], d[51], d[56], d[57], d[58], d[59] }),
	          Common::Array<int>({ 1, 2, 3, 4, 0, 20, 55, 100 }));
	r.e._gameState.dialogueData[6] = r.e._gameState.dialogueData[12] = 1;
	r.e.part68ChooseRandomNames(20);
	r.e.part68ChooseRandomNames(30);
	EXPECT_EQ(d[6], 0);
	EXPECT_EQ(d[12], 0);
}

TEST(VoskPart68, TheAmbientSoundOfTheEditions) {
	for (int version : { 3, 4 }) {
		PartsRig r(version, version == 3 ? kFeatureAdLib : kFeatureSpeech);
		r.enter(680, 3000);
		r.e.stopSound();
		const uint before = r.played();
		r.e.part68PlayAmbientSound();
		EXPECT_EQ(r.soundSince(before, 41), version != 3);
		EXPECT_EQ(r.soundSince(before, 69) || r.soundSince(before, 70), version == 3);
	}
}

TEST(VoskPart68, AConversationSavedAtTheGateReopensAfterTheLoad) {
	PartsRig r;
	r.enter(680, 3000);
	r.e.placeVosk(193, 118, 1, 0);
	saveInConversation(r.e, 1110, 1);
	const uint before = r.played();
	r.pickFirstChoice(6000);
	r.quitIn(15000);
	r.e.runRoomScript(68, false);
	// No opening lines: straight to the choices, whose first sends him away.
	EXPECT_EQ(r.speechSince(before, 1000, 1090), Common::Array<int>({ 1079, 1080, 1081, 1082 }));
	EXPECT_EQ(r.e._objectsState[92], 1);
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 193);
}

} // End of anonymous namespace
