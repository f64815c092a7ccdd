// Game parts 10 to 16 on their room pack: the rooms outside the hall, the church square, the
// church, the mosaic, Fennel's room and the flask room.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "fixtures/room_art.h"
#include "fixtures/room_pack_10_16.h"
#include "fixtures/walk_saves.h"
#include "vosk/metaengine.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// The room pack is drawn once per edition kind and written anew for every engine.
const VoskFixture &pack(int version) {
	static VoskFixture *packs[6] = {};
	if (!packs[version]) {
		packs[version] = new VoskFixture();
		packs[version]->startupResources(version, roomPack1016Texts());
		addRoomPack1016(*packs[version], version == 3);
	}
	return *packs[version];
}

// An engine gone through start-up on the room pack, playing its own room scripts (part 33,
// which part 16's cutscene runs, is only recorded).
struct Rig {
	explicit Rig(int version = 4, uint32 features = kFeatureSpeech)
	    : rig(VoskFixture::description(version, features), pack(version)), e(rig.engine()) {
		// Only the last frame is looked at: the host need not keep the others.
		rig.host().system().setKeepAllFrames(false);
		e.realRoomScripts = true;
		e.recordedOnlyParts.push_back(33);
		e.startUp();
		e._gameState.enableLight = 1;
	}
	Testing::TestHost &host() { return rig.host(); }
	// Runs the entry routine of `code` (the dispatcher's choice of family) until a quit `quitIn`
	// ms of the host clock later, then makes the engine ready for more: the room stays loaded
	// and the code is `code` again.
	void enter(int16 code, uint32 quitIn) {
		host().events().addQuit(host().millis() + quitIn);
		e._currentPart = code;
		e.partMainDispatch(code);
		left = e._currentPart;
		host().events().clear();
		resume(code);
	}
	void resume(int16 code) {
		Engine::resetQuitState();
		e._quitRequested = false;
		e._currentPart = code;
		memset(&e._input, 0, sizeof(e._input));
	}
	// Runs an action, then lets a line it only started run to its end.
	void act(void (VoskEngine::*handler)(int), int action) {
		(e.*handler)(action);
		host().events().addQuit(host().millis() + 8000);
		e.waitForEndOfVoskDialogue(false, false);
		left = e._currentPart;
		host().events().clear();
		resume(e._currentPart == 255 ? left : e._currentPart);
	}
	bool has(int object) const {
		for (int i = 0; i < e._inventoryInfo[73]; i++)
			if (e._inventoryInfo[i] == object)
				return true;
		return false;
	}
	void give(int object) {
		e.addObjectToInventory(object, 35 + object);
	}
	uint mark() { return host().playedSounds().size(); }
	Common::Array<int> spokenSince(uint from) {
		Common::Array<int> ids;
		const Common::Array<Testing::PlayedSound> &played = host().playedSounds();
		for (uint i = from; i < played.size(); i++)
			if (played[i].type == Audio::Mixer::kSpeechSoundType)
				ids.push_back(speechIdOfRate((uint32)played[i].streamRate));
		return ids;
	}
	int effectCount(uint from, int id) {
		int n = 0;
		const Common::Array<Testing::PlayedSound> &played = host().playedSounds();
		for (uint i = from; i < played.size(); i++)
			if (played[i].type == Audio::Mixer::kSFXSoundType && effectIdOfRate((uint32)played[i].streamRate) == id)
				n++;
		return n;
	}
	uint8 screenAt(ScreenPoint p) const { return e._screenVGA[p.y * 320 + p.x]; }
	uint8 roomAt(ScreenPoint p) const { return e._roomImage[p.y * 320 + p.x]; }
	// Whether the hero's colours show on the screen, and all of them within his picture's
	// columns x - 15 to x + 14 of his walk record.
	bool heroDrawnAt(int x) const {
		bool inside = false, outside = false;
		for (int y = 0; y < 144; y++)
			for (int c = 0; c < 320; c++) {
				const uint8 p = e._screenVGA[y * 320 + c];
				if (p >= 192 && p <= 207)
					(c >= x - 15 && c <= x + 14 ? inside : outside) = true;
			}
		return inside && !outside;
	}
	VoskRig rig;
	FixtureEngine &e;
	int16 left = 0;
};

struct SayCase {
	int action;
	uint8 stateByte, stateValue; // a state byte set before the action (0/0: none)
	Common::Array<int> spoken;
	int16 code;
	int gained, lost;
};

// Runs each case in a fresh engine entered at `entry`, and checks lines, code and inventory.
void runSayCases(int16 entry, void (VoskEngine::*handler)(int), const Common::Array<SayCase> &cases) {
	for (const SayCase &c : cases) {
		Rig r;
		r.e._objectsState[c.stateByte] = c.stateValue;
		r.enter(entry, 6000);
		if (c.lost)
			r.give(c.lost);
		const uint from = r.mark();
		r.act(handler, c.action);
		EXPECT_EQ(r.spokenSince(from), c.spoken) << c.action;
		EXPECT_EQ(r.left, c.code) << c.action;
		if (c.gained) {
			EXPECT_TRUE(r.has(c.gained)) << c.action;
		}
		if (c.lost) {
			EXPECT_FALSE(r.has(c.lost)) << c.action;
		}
	}
}

// --- Parts 10 and 11 ---

TEST(VoskParts10And11, Part10Actions) {
	runSayCases(100, &VoskEngine::part10ExecuteAction, {
		{ 101, 0, 0, { 626 }, 100, 0, 0 },
		{ 103, 0, 0, { 627 }, 100, 0, 0 },
		{ 104, 0, 0, { 628 }, 100, 17, 0 },
		{ 104, 38, 1, { 629 }, 100, 0, 0 }, // the hamburger taken before
		{ 105, 0, 0, { 630 }, 100, 0, 0 },
		{ 106, 0, 0, { 632 }, 100, 0, 0 },
		{ 107, 0, 0, { 631 }, 100, 0, 0 },
		{ 109, 0, 0, {}, 40, 0, 0 },
		{ 102, 0, 0, {}, 70, 0, 0 },
	});
}

TEST(VoskParts10And11, TheStairsOpenOnTheWayUpAndCloseOnEntry) {
	Rig r;
	r.enter(100, 6000);
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 288); // the walk-in from the map
	EXPECT_EQ(r.e._roomObjectAreasTable[7].shade, 0);
	EXPECT_EQ(r.e._roomObjectAreasTable[11].area, 0);
	r.act(&VoskEngine::part10ExecuteAction, 102);
	EXPECT_EQ(r.left, 70);
	EXPECT_EQ(r.e._roomObjectAreasTable[7].shade, 3);
	EXPECT_EQ(r.e._roomObjectAreasTable[11].area, 3);
	EXPECT_EQ(r.e._roomObjectAreasTable[12].area, 3);
	const WalkData &last = r.e._walkData[r.e._walkDataLastIndex - 1];
	EXPECT_EQ(last.x, 100);
	EXPECT_EQ(last.y, 73);
}

TEST(VoskParts10And11, UnlistedActionsOnlyWarn) {
	Rig r;
	r.enter(100, 6000);
	// Each is told once for the file of the room's action resource, naming it.
	const Common::String tail = Common::String::format(" of action resource %d", r.e._roomActionsId);
	const Common::String file = r.e.resourceFilePrefix(r.e._roomActionsId);
	struct Case {
		void (VoskEngine::*handler)(int);
		int action;
		const char *message;
	};
	const Case cases[] = {
		{ &VoskEngine::part10ExecuteAction, 110, "part10ExecuteAction unhandled action 110" },
		{ &VoskEngine::part11ExecuteAction, 115, "part11ExecuteAction unhandled action 115" },
		{ &VoskEngine::part11ExecuteAction, 100, "part11ExecuteAction unhandled action 100" },
	};
	for (const Case &c : cases) {
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		(r.e.*c.handler)(c.action);
		(r.e.*c.handler)(c.action);
		ASSERT_EQ(log.messages.size(), 1u) << c.message;
		EXPECT_EQ(log.messages[0], file + c.message + tail);
	}
	EXPECT_EQ(r.e._currentPart, 100);
}

TEST(VoskParts10And11, Part11Actions) {
	runSayCases(110, &VoskEngine::part11ExecuteAction, {
		{ 101, 0, 0, { 616 }, 110, 0, 0 },
		{ 102, 0, 0, { 29 }, 110, 0, 0 },
		{ 114, 0, 0, { 29 }, 110, 0, 0 },
		{ 103, 0, 0, { 617 }, 110, 0, 0 },
		{ 103, 40, 1, { 618 }, 110, 0, 0 },
		{ 104, 0, 0, { 619, 620 }, 110, 0, 0 },
		{ 106, 0, 0, { 50 }, 110, 0, 0 },
		{ 109, 0, 0, { 621 }, 110, 0, 0 },
		{ 110, 42, 1, { 622 }, 110, 0, 0 },
		{ 110, 42, 2, { 623 }, 110, 0, 0 },
		{ 111, 0, 0, { 624 }, 110, 0, 0 },
		{ 113, 0, 0, { 625 }, 110, 0, 0 },
		{ 105, 0, 0, {}, 110, 18, 0 },
		{ 107, 0, 0, {}, 110, 0, 7 },
		{ 112, 0, 0, {}, 110, 23, 0 },
	});
}

TEST(VoskParts10And11, Part11ObjectStates) {
	struct Case {
		uint8 slug, note, hole;
		uint8 area13, area10, area7, area8;
	};
	const Case cases[] = {
		{ 0, 0, 0, 4, 0, 0, 0 }, { 1, 0, 0, 3, 0, 0, 0 }, { 0, 1, 1, 4, 7, 6, 6 }, { 0, 0, 2, 4, 0, 6, 8 },
	};
	for (const Case &c : cases) {
		Rig r;
		r.e._objectsState[40] = c.slug;
		r.e._objectsState[41] = c.note;
		r.e._objectsState[42] = c.hole;
		r.enter(110, 3000);
		EXPECT_EQ(r.e._roomObjectAreasTable[13].object, c.area13);
		EXPECT_EQ(r.e._roomObjectAreasTable[10].object, c.area10);
		EXPECT_EQ(r.e._roomObjectAreasTable[11].object, c.area10);
		EXPECT_EQ(r.e._roomObjectAreasTable[7].object, c.area7);
		EXPECT_EQ(r.e._roomObjectAreasTable[8].object, c.area8);
	}
	// The bottle: the hole state and the bottle's own state byte.
	Rig r;
	r.enter(110, 3000);
	r.act(&VoskEngine::part11ExecuteAction, 112);
	EXPECT_EQ(r.e._objectsState[42], 1);
	EXPECT_EQ(r.e._objectsState[0], 1);
	EXPECT_EQ(r.e._roomObjectAreasTable[7].object, 6);
}

TEST(VoskParts10And11, TheScrollsEndWhereTheOtherRoomTakesTheHeroOn) {
	Rig r;
	r.enter(100, 6000);
	const uint8 paletteBefore = r.host().palette()[30];
	r.act(&VoskEngine::part10ExecuteAction, 108);
	ASSERT_EQ(r.left, 110);
	// In part 11's picture, standing, facing left, drawn where his record says.
	EXPECT_EQ(r.e._walkData[0].facing, 4);
	EXPECT_EQ(r.e._walkData[0].frame, 0);
	EXPECT_EQ(r.e._walkData[0].y, 120);
	EXPECT_GE(r.e._walkData[0].x, 260);
	EXPECT_TRUE(r.heroDrawnAt(r.e._walkData[0].x));
	// Part 11 takes him on there without a fade; the scroll back ends at x - 315 of part 10.
	r.e._walkDataLastIndex = r.e._walkDataCurrentIndex = 1;
	r.enter(110, 3000);
	EXPECT_EQ(r.host().palette()[30], paletteBefore);
	r.act(&VoskEngine::part11ExecuteAction, 108);
	ASSERT_EQ(r.left, 102);
	EXPECT_EQ(r.e._walkData[0].facing, 2);
	EXPECT_EQ(r.e._walkData[0].frame, 0);
	EXPECT_TRUE(r.heroDrawnAt(r.e._walkData[0].x));
	EXPECT_LT(r.e._walkData[0].x, 100);
	// Code 102 enters part 10 with neither a walk-in nor a fade.
	const int16 x = r.e._walkData[0].x;
	r.enter(102, 2000);
	EXPECT_EQ(r.e._walkData[0].x, x);
}

// The walks to the yard's and the hall's edges that end in their scrolls (part 10 into part 11
// and back), saved at every tick, each save loaded.
TEST(VoskParts10And11, SavesOnTheWalksToTheScrollsLoadAsTheGamePlayedOn) {
	WalkSaves walks;
	{
		Rig played;
		EXPECT_EQ(walks.play(played.e, played.host(), 100, { 8, 120 }), 110);
		EXPECT_EQ(walks.play(played.e, played.host(), 110, { 312, 120 }), 102);
	}
	walks.expectEveryStepSaved();
	walks.expectEveryWalkingSaveLoadsAsPlayedOn([](int16 code, const WalkSaves::LoadCheck &check) {
		Rig loaded;
		loaded.enter(code, 6000);
		check(loaded.e, loaded.host());
	});
}

TEST(VoskParts10And11, EntriesAndTheirFades) {
	struct Case {
		int version;
		uint32 features;
		int16 code;
		int16 x, y; // where the hero stands after the entry
		int music;
		bool roomFaded; // colours 0-207 faded by the quit (else the palette left as it was)
	};
	const Case cases[] = {
		{ 4, kFeatureSpeech, 100, 288, 84, 1, true },
		{ 4, kFeatureSpeech, 101, 171, 97, 1, true },
		{ 3, kFeatureAdLib, 101, 171, 97, 2, true }, // outside the CD editions the stairs start music 2
		{ 4, kFeatureSpeech, 110, -1, -1, 1, false }, // part 11 never fades
	};
	for (const Case &c : cases) {
		Rig r(c.version, c.features);
		r.e.setVerbPanelColors();
		const Common::Array<byte> before = r.host().palette();
		r.enter(c.code, 6000);
		if (c.x >= 0) {
			const WalkData &w = r.e._walkData[r.e._walkDataLastIndex - 1];
			EXPECT_EQ(w.x, c.x) << c.code;
			EXPECT_EQ(w.y, c.y) << c.code;
		}
		EXPECT_EQ(r.e._gameState.musicNum, c.music) << c.code;
		const Common::Array<byte> after = r.host().palette();
		if (c.roomFaded) {
			for (int i = 0; i < 208 * 3; i++)
				ASSERT_EQ(after[i], 0) << c.code << " " << i;
			bool panels = false;
			for (int i = 208 * 3; i < 768; i++)
				panels |= after[i] != 0;
			EXPECT_TRUE(panels) << c.code; // only the room's colours
		} else {
			EXPECT_TRUE(after == before) << c.code;
		}
	}
}

TEST(VoskParts10And11, ALoadedGameEntersPart11AsSaved) {
	Rig r;
	r.enter(110, 3000);
	r.act(&VoskEngine::part11ExecuteAction, 105); // the slug taken
	r.e.placeVosk(200, 120, 2, 0);
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	ASSERT_EQ(r.e.saveGameStream(&saved).getCode(), Common::kNoError);
	r.e._objectsState[40] = 0;
	Common::MemoryReadStream in(saved.getData(), saved.size());
	ASSERT_EQ(r.e.loadGameStream(&in).getCode(), Common::kNoError);
	ASSERT_TRUE(r.e._gameLoaded);
	r.host().events().addQuit(r.host().millis() + 3000);
	r.e.partMainDispatch(r.e._currentPart);
	EXPECT_FALSE(r.e._gameLoaded);
	EXPECT_EQ(r.e._walkData[0].x, 200); // no walk-in
	EXPECT_EQ(r.e._roomObjectAreasTable[13].object, 3);
	EXPECT_TRUE(r.has(18));
}

// --- Part 12 ---

TEST(VoskPart12, Actions) {
	runSayCases(120, &VoskEngine::part12ExecuteAction, {
		{ 102, 0, 0, { 789 }, 120, 0, 0 },
		{ 103, 0, 0, { 790 }, 120, 0, 0 },
		{ 103, 44, 1, { 791 }, 120, 0, 0 },
		{ 106, 0, 0, { 793 }, 120, 0, 0 },
		{ 107, 0, 0, { 792 }, 120, 0, 0 },
		{ 101, 0, 0, {}, 40, 0, 0 },
		{ 108, 45, 1, {}, 130, 0, 0 },
		{ 105, 44, 1, { 801 }, 120, 0, 0 }, // the lizard gone: only the line
	});
	Rig r;
	r.enter(120, 6000);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part12ExecuteAction(109); }, "part12ExecuteAction unhandled action 109"));
}

TEST(VoskPart12, TheDoorVerbsKnockUntilTheExorcismAndLeadInAfter) {
	for (int open = 0; open < 2; open++) {
		Rig r;
		r.e._objectsState[45] = (uint8)open;
		r.e._objectsState[44] = 1;
		r.enter(120, 6000);
		static const int kBytes[7] = { 169, 175, 177, 179, 181, 185, 187 };
		static const int kOpen[7] = { 108, 106, 2, 11, 107, 35, 35 };
		for (int i = 0; i < 7; i++) {
			EXPECT_EQ(r.e._roomActionsTable[kBytes[i]], open ? kOpen[i] : 104) << i;
			EXPECT_EQ(r.e._roomActionsTable[kBytes[i] + 1], open ? 1 : 3) << i;
		}
		// The open entrance is on the room layer.
		EXPECT_EQ(r.roomAt(kPart12DoorSpot) == frameColor(kDoorFrames, 2), open == 1);
	}
}

TEST(VoskPart12, TheResinAndTheStoneSendTheLizardAway) {
	Rig r;
	r.enter(120, 6000);
	r.give(27);
	const uint from = r.mark();
	r.act(&VoskEngine::part12ExecuteAction, 105);
	EXPECT_EQ(r.spokenSince(from), Common::Array<int>({ 794, 795 }));
	EXPECT_FALSE(r.has(27));
	EXPECT_TRUE(r.has(24));
	EXPECT_EQ(r.e._objectsState[44], 1);
	EXPECT_EQ(r.e._pendingAction.verb, 1);
	// The path behind the church is closed again; the last resin frame is on the screen.
	EXPECT_EQ(r.e._roomObjectAreasTable[9].area, 0);
	EXPECT_EQ(r.e._screenVGA[115 * 320 + 65], frameColor(kResinFrames, 7));
}

TEST(VoskPart12, EnteringByThePathLastsTenLizardFramesWhetherItIsThereOrNot) {
	for (int gone = 0; gone < 2; gone++) {
		Rig r;
		r.e._objectsState[44] = (uint8)gone;
		r.enter(120, 8000);
		EXPECT_EQ(r.e._gameState.roomState, 11) << gone;
		const WalkData &w = r.e._walkData[r.e._walkDataLastIndex - 1];
		EXPECT_EQ(w.x, 238);
		EXPECT_EQ(w.y, 104);
		// Lizard frames only while it is there.
		EXPECT_EQ(r.e._screenVGA[118 * 320 + 155] == frameColor(kLizardFramesB, 10), gone == 0) << gone;
	}
}

TEST(VoskPart12, KnockingOpensTheConversationAndTheDoorClosesAfterIt) {
	Rig r;
	r.e._objectsState[44] = 1;
	r.enter(120, 8000);
	const uint from = r.mark();
	// The one question ends the conversation.
	r.host().events().addClick(r.host().millis() + 2000, 40, 145);
	r.act(&VoskEngine::part12ExecuteAction, 104);
	EXPECT_EQ(r.effectCount(from, 13), 1); // the knock
	EXPECT_EQ(r.effectCount(from, 14), 1); // the door shut
	EXPECT_EQ(r.e._gameState.dialogueData[0], 1); // the priest's conversation was loaded and ended
	EXPECT_TRUE(r.e._dialogueEnded);
	EXPECT_EQ(r.screenAt(kPart12DoorSpot), frameColor(kDoorFrames, 1));
	EXPECT_EQ(r.roomAt(kPart12DoorSpot), frameColor(kDoorFrames, 1));
	EXPECT_EQ(r.e._walkData[0].x, 127);
}

TEST(VoskPart12, TheExorcismRunsOnceAndALoadSkipsIt) {
	{
		Rig r;
		r.e._currentPart = 122;
		r.e.partMainDispatch(122);
		EXPECT_EQ(r.e._currentPart, 40);
		EXPECT_EQ(r.e._objectsState[45], 1);
		for (int i = 0; i < 768; i++)
			ASSERT_EQ(r.host().palette()[i], 0) << i;
	}
	Rig loaded;
	loaded.e._gameLoaded = true;
	loaded.enter(122, 3000);
	EXPECT_EQ(loaded.e._objectsState[45], 0);
	EXPECT_EQ(loaded.left, 255);
}

TEST(VoskPart12, ComingOutOfTheChurchLaterGoesStraightToTheMap) {
	Rig r;
	r.e._objectsState[106] = 1;
	r.e._objectsState[45] = 1;
	const uint from = r.mark();
	r.enter(121, 10000);
	EXPECT_EQ(r.left, 40);
	EXPECT_EQ(r.spokenSince(from), Common::Array<int>({ 799, 800 }));
}

// --- Conversations open when the game was saved ---

TEST(VoskParts12And15, AConversationOpenAtSaveTimeIsReopenedAfterTheLoad) {
	struct Case {
		int16 code;
		int dialogue;
	};
	const Case cases[] = { { 120, 212 }, { 150, 164 } };
	for (const Case &c : cases) {
		Rig r;
		r.e._objectsState[44] = 1;
		r.enter(c.code, 6000);
		// Saved while the conversation is open (its state loaded, its first level shown).
		r.e.loadDialogueData(c.dialogue);
		r.e._gameState.activeDialogue = 1;
		r.e._gameState.dialogueChoiceStart = r.e._gameState.dialogueChoiceCount = 1;
		r.e.placeVosk(60, 110, 2, 0);
		Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
		ASSERT_EQ(r.e.saveGameStream(&saved).getCode(), Common::kNoError);
		r.e._gameState.activeDialogue = 0;
		Common::MemoryReadStream in(saved.getData(), saved.size());
		ASSERT_EQ(r.e.loadGameStream(&in).getCode(), Common::kNoError);
		const uint from = r.mark();
		r.e._dialogueEnded = false;
		// The player asks the one question, which ends the conversation.
		r.host().events().addClick(r.host().millis() + 1500, 40, 145);
		r.enter(r.e._currentPart, 6000);
		EXPECT_TRUE(r.e._dialogueEnded) << c.code;
		EXPECT_EQ(r.e._gameState.activeDialogue, 0) << c.code;
		if (c.code == 120) {
			// Back at the church door without the waits; it closes after the conversation.
			EXPECT_EQ(r.effectCount(from, 13), 1);
			EXPECT_EQ(r.effectCount(from, 14), 1);
			EXPECT_EQ(r.roomAt(kPart12DoorSpot), frameColor(kDoorFrames, 1));
		} else {
			EXPECT_EQ(r.e._walkData[0].x, 60); // no walk-in
		}
	}
}

// --- Part 13 ---

TEST(VoskPart13, ActionsAndEntries) {
	runSayCases(130, &VoskEngine::part13ExecuteAction, {
		{ 102, 0, 0, { 858 }, 130, 0, 0 },
		{ 101, 0, 0, { 859 }, 130, 0, 0 },
		{ 103, 0, 0, { 859 }, 130, 0, 0 },
		{ 104, 0, 0, {}, 121, 0, 0 },
		{ 105, 0, 0, {}, 140, 0, 0 },
	});
	// The platform ends on the floor at (92, 127); the door steps scale the hero from 13 to
	// 22 on the way in and from 22 to 13 on the way out.
	Rig r;
	r.enter(130, 6000);
	EXPECT_EQ(r.e._walkData[0].scaledHeight, 22);
	EXPECT_EQ(r.e._walkData[0].frame, 0);
	EXPECT_EQ(r.e._walkDataLastIndex, 1);
	r.act(&VoskEngine::part13ExecuteAction, 104);
	EXPECT_EQ(r.e._walkData[0].scaledHeight, 13);
	r.enter(131, 6000);
	const WalkData &w = r.e._walkData[r.e._walkDataLastIndex - 1];
	EXPECT_EQ(w.x, 288);
	r.act(&VoskEngine::part13ExecuteAction, 101);
	const WalkData &p = r.e._walkData[r.e._walkDataLastIndex - 1];
	EXPECT_EQ(p.x, 92);
	EXPECT_EQ(p.y, 127);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part13ExecuteAction(106); }, "part13ExecuteAction unhandled action 106"));
}

// --- Part 14 ---

// Clicks the stones of `order` in the mosaic (one every three seconds of the host clock).
void pushStones(Rig &r, const Common::Array<int> &order, uint32 firstAt) {
	uint32 t = firstAt;
	for (int stone : order) {
		const ScreenPoint p = mosaicStoneSpot(stone);
		r.host().events().addMove(t - 100, p.x, p.y);
		r.host().events().addClick(t, p.x, p.y);
		t += 3000;
	}
}

TEST(VoskPart14, TheMosaic) {
	struct Case {
		Common::Array<int> stones;
		uint8 papyrusSeen;
		bool solved;
		int failures; // times the hero says 204/1/863
	};
	const Case cases[] = {
		{ { 2, 5, 1, 8, 3 }, 1, true, 0 },
		{ { 2, 5, 1, 8, 3 }, 0, false, 1 },           // without the papyrus's figures
		{ { 1, 5, 1, 8, 3 }, 1, false, 1 },           // a wrong first stone, told after the fifth
		{ { 2, 5, 1, 8, 4, 2, 5, 1, 8, 3 }, 1, true, 1 }, // a second attempt
		{ {}, 1, false, 0 },                          // back out at once
	};
	for (const Case &c : cases) {
		Rig r;
		r.e._objectsState[2] = c.papyrusSeen;
		r.enter(140, 8000);
		const uint32 start = r.host().millis();
		pushStones(r, c.stones, start + 2000);
		// Then step back (the way back, area 9), which leaves a failed or unfinished attempt.
		r.host().events().addClick(start + 2000 + 3000 * c.stones.size() + 6000, kMosaicWayBackSpot.x, kMosaicWayBackSpot.y);
		r.host().events().addQuit(start + 120000);
		const uint from = r.mark();
		r.e.part14ExecuteAction(103);
		EXPECT_FALSE(r.e._quitRequested);
		EXPECT_EQ(r.e._currentPart, 140);
		EXPECT_EQ(r.e._objectsState[50], c.solved ? 1 : 0) << c.stones.size();
		int failures = 0, solvedLines = 0;
		for (int id : r.spokenSince(from)) {
			failures += id == 863;
			solvedLines += id == 1292;
		}
		EXPECT_EQ(failures, c.failures) << c.stones.size();
		EXPECT_EQ(solvedLines, c.solved ? 1 : 0);
		EXPECT_EQ(r.e._roomObjectAreasTable[3].object, c.solved ? 5 : 0);
		EXPECT_EQ(r.e._roomObjectAreasTable[4].object, c.solved ? 5 : 2);
		EXPECT_EQ(r.e._roomImage[kPart14EntranceSpot.y * 320 + kPart14EntranceSpot.x] == kBlack, c.solved);
		r.host().events().clear();
	}
}

TEST(VoskPart14, TheEscapeActionLeavesTheMosaicClosedAndAQuitKeepsTheQuitCode) {
	Rig r;
	r.e._objectsState[2] = 1;
	r.enter(140, 8000);
	const uint32 start = r.host().millis();
	pushStones(r, { 2, 5 }, start + 2000);
	r.host().events().addCustomAction(start + 9000, kVoskActionEscape);
	r.host().events().addQuit(start + 60000);
	r.e.part14ExecuteAction(103);
	EXPECT_EQ(r.e._currentPart, 140);
	EXPECT_EQ(r.e._objectsState[50], 0);
	// A quit while the last stone of the solution is pushed in does not open the wall.
	r.resume(140);
	pushStones(r, { 2, 5, 1, 8, 3 }, r.host().millis() + 2000);
	r.host().events().addQuit(r.host().millis() + 2000 + 4 * 3000 + 200);
	r.e.part14ExecuteAction(103);
	EXPECT_EQ(r.e._currentPart, 255);
	EXPECT_EQ(r.e._objectsState[50], 0);
}

TEST(VoskPart14, WalksAndExits) {
	struct Case {
		int16 entry;
		int action;
		int16 code;
		bool darkened; // the hero's colours darkened when the action ends
	};
	const Case cases[] = { { 140, 101, 220, true }, { 140, 105, 131, false }, { 142, 106, 670, true } };
	for (const Case &c : cases) {
		Rig r;
		r.e._objectsState[50] = 1;
		r.e._objectsState[71] = 1;
		r.enter(c.entry, 8000);
		memcpy(r.e._currentPalette, r.e._paletteBuffer, 768); // the room as it was before the quit
		int before = 0, after = 0;
		for (int i = 0; i < 48; i++)
			before += r.e._currentPalette[192 * 3 + i];
		r.act(&VoskEngine::part14ExecuteAction, c.action);
		EXPECT_EQ(r.left, c.code) << c.action;
		for (int i = 0; i < 48; i++)
			after += r.e._currentPalette[192 * 3 + i];
		EXPECT_EQ(after < before, c.darkened) << c.action;
		if (c.code == 670) {
			EXPECT_EQ(r.e._objectsState[71], 0);
		}
	}
	// Entries: from the nave the hero walks to (162, 138); from the bell down to (50, 103);
	// from the maze to (164, 126).
	const struct {
		int16 code;
		int16 x, y;
	} entries[] = { { 140, 162, 138 }, { 141, 50, 103 }, { 142, 164, 126 } };
	for (const auto &en : entries) {
		Rig r;
		r.e._objectsState[50] = 1;
		r.enter(en.code, 8000);
		const WalkData &w = r.e._walkData[r.e._walkDataLastIndex - 1];
		EXPECT_EQ(w.x, en.x) << en.code;
		EXPECT_EQ(w.y, en.y) << en.code;
	}
}

TEST(VoskPart14, TheCandlesRevealTheBrother) {
	Rig r;
	r.enter(140, 8000);
	r.give(8);
	const uint from = r.mark();
	r.act(&VoskEngine::part14ExecuteAction, 108);
	EXPECT_FALSE(r.has(8));
	EXPECT_TRUE(r.has(28));
	const Common::Array<int> spoken = r.spokenSince(from);
	const Common::Array<int> expected = { 880, 864, 865, 866, 867, 868, 869, 870, 871, 872, 873, 874, 875, 876, 877, 878, 879 };
	EXPECT_EQ(spoken, expected);
	EXPECT_EQ(r.effectCount(from, 33), 2);
	EXPECT_FALSE(r.e._gameState.roomFlag);
	EXPECT_EQ(r.e._updateRoomBackground, nullptr);
	// The last frame of the scene, and the flame out.
	EXPECT_EQ(r.screenAt(kPart14CandleSpot), frameColor(kCandleFrames, 60));
	EXPECT_EQ(r.e._screenVGA[118 * 320 + 278], kBlack);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part14ExecuteAction(109); }, "part14ExecuteAction unhandled action 109"));
}

// --- Part 15 ---

TEST(VoskPart15, TheCuckooCallsSixteenTimesWithOneSound) {
	Rig r;
	r.enter(150, 6000);
	r.e._objectsState[48] = 0;
	r.e._objectsState[49] = 1; // as a new game sets it
	r.e._gameState.partCounters[3] = 1; // the clock starts
	r.e._gameState.roomState2 = 2;
	r.e._gameState.partCounters[4] = 0;
	const uint from = r.mark();
	r.e.part15WaitForCuckooClock();
	EXPECT_EQ(r.e._gameState.partCounters[4], 16);
	EXPECT_EQ(r.effectCount(from, 54), 1);
	EXPECT_EQ(r.e._objectsState[48], 1);
	EXPECT_EQ(r.e._objectsState[49], 1);
	EXPECT_EQ(r.e._gameState.roomState2, 1);
	// It does not run again in this visit; leaving lets the next visit run it.
	for (int i = 0; i < 400; i++) {
		r.e.part15UpdateBackground();
		r.e.waitForTimer(-1, false);
	}
	EXPECT_EQ(r.e._gameState.partCounters[3], 0);
	r.enter(150, 1000);
	EXPECT_EQ(r.e._objectsState[48], 2);
}

// A talk or hand-over waits for the clock to go back in, but not past a quit.
TEST(VoskPart15, TheWaitForTheCuckooEndsOnQuit) {
	Rig r;
	r.enter(150, 6000);
	r.e._objectsState[48] = 0;
	r.e._objectsState[49] = 1;
	r.e._gameState.partCounters[3] = 1;
	r.e._gameState.roomState2 = 2;
	r.e._gameState.partCounters[4] = 0;
	r.e._quitRequested = true;
	r.e.part15WaitForCuckooClock();
	EXPECT_EQ(r.e._gameState.partCounters[3], 1);
	EXPECT_EQ(r.e._gameState.partCounters[4], 0);
}

TEST(VoskPart15, HandOvers) {
	struct Case {
		int action;
		uint8 accepts, project, money;
		bool removed;
		int16 code;
		int lastLine; // the last line spoken
	};
	const Case cases[] = {
		{ 115, 0, 0, 0, false, 150, 335 }, // refused: the object kept
		{ 116, 0, 0, 0, false, 150, 335 },
		{ 115, 1, 0, 0, true, 150, 338 },
		{ 116, 1, 0, 0, true, 150, 340 },
		{ 115, 1, 0, 1, true, 780, 344 }, // the second of the two
		{ 116, 1, 1, 0, true, 780, 344 },
	};
	for (const Case &c : cases) {
		Rig r;
		r.e._objectsState[37] = c.accepts;
		r.e._objectsState[46] = c.project;
		r.e._objectsState[47] = c.money;
		r.enter(150, 6000);
		const int object = c.action == 115 ? 35 : 25;
		r.give(object);
		const uint from = r.mark();
		r.act(&VoskEngine::part15ExecuteAction, c.action);
		EXPECT_EQ(r.has(object), !c.removed) << c.action;
		EXPECT_EQ(r.left, c.code) << c.action;
		const Common::Array<int> spoken = r.spokenSince(from);
		ASSERT_FALSE(spoken.empty());
		EXPECT_EQ(spoken.back(), c.lastLine) << c.action;
		EXPECT_EQ(spoken[0], 328);
		if (c.removed) {
			EXPECT_EQ(r.e._objectsState[c.action == 115 ? 46 : 47], 1);
		}
	}
}

TEST(VoskPart15, ActionsEntryAndTheConversation) {
	runSayCases(150, &VoskEngine::part15ExecuteAction, {
		{ 102, 0, 0, { 324 }, 150, 0, 0 },
		{ 105, 0, 0, { 325 }, 150, 0, 0 },
		{ 109, 0, 0, { 322, 323 }, 150, 0, 0 },
		{ 111, 0, 0, { 346, 347 }, 150, 0, 0 },
		{ 114, 0, 0, { 350 }, 150, 0, 0 },
		{ 101, 0, 0, {}, 271, 0, 0 },
	});
	Rig r;
	r.enter(150, 6000);
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 34); // the walk-in
	EXPECT_EQ(r.e._gameState.enableLight, 2);
	EXPECT_EQ(r.e._roomObjectAreasTable[2].area, 0);             // the door closed again
	// The cuckoo is out: it finishes and goes back in before Fennel talks.
	r.e._objectsState[48] = 0;
	r.e._objectsState[49] = 1;
	r.e._gameState.partCounters[3] = 1;
	r.e._gameState.roomState2 = 2;
	r.e._gameState.partCounters[4] = 0;
	r.host().events().addClick(r.host().millis() + 6000, 40, 145);
	r.act(&VoskEngine::part15ExecuteAction, 107);
	EXPECT_EQ(r.e._gameState.partCounters[3], 0);
	EXPECT_EQ(r.e._gameState.partCounters[4], 16);
	EXPECT_EQ(r.e._objectsState[48], 1);
	EXPECT_EQ(r.e._gameState.dialogueData[0], 1); // Fennel's conversation was loaded and ended
	EXPECT_TRUE(r.e._dialogueEnded);
	EXPECT_EQ(r.left, 150);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part15ExecuteAction(117); }, "part15ExecuteAction unhandled action 117"));
}

TEST(VoskPart15, TheFloppyFamily) {
	struct Case {
		int16 entry;
		int action;
		uint8 byte111;
		int16 code;
	};
	const Case cases[] = {
		{ 150, 105, 0, 171 }, { 150, 105, 1, 771 }, { 151, 107, 0, 302 }, { 151, 101, 0, 151 },
	};
	for (const Case &c : cases) {
		Rig r(3, kFeatureAdLib);
		r.e._objectsState[111] = c.byte111;
		r.enter(c.entry, 6000);
		EXPECT_EQ(r.e._gameState.enableLight, 1);
		r.act(&VoskEngine::part15FloppyExecuteAction, c.action);
		EXPECT_EQ(r.left, c.code) << c.action;
	}
	// The hand-overs without a conversation.
	{
		Rig r(3, kFeatureAdLib);
		r.e._objectsState[37] = 1;
		r.e._objectsState[47] = 1;
		r.enter(150, 6000);
		r.give(35);
		r.act(&VoskEngine::part15FloppyExecuteAction, 108);
		EXPECT_FALSE(r.has(35));
		EXPECT_EQ(r.e._objectsState[46], 1);
		EXPECT_EQ(r.left, 780);
		EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part15FloppyExecuteAction(110); },
		                                      "part15FloppyExecuteAction unhandled action 110"));
	}
	// Code 151 exists only in the floppy edition.
	Rig cd;
	EXPECT_TRUE(Testing::expectFatalError([&] { cd.e.partMainDispatch(151); }, "partMain() Unhandled part 151"));
}

// --- Part 16 ---

TEST(VoskPart16, TheFlaskAndTheDoor) {
	runSayCases(160, &VoskEngine::part16ExecuteAction, {
		{ 101, 0, 0, { 726, 727, 728 }, 160, 20, 0 },
		{ 101, 52, 1, { 729 }, 160, 0, 0 },
		{ 102, 0, 0, { 730 }, 160, 0, 0 },
		{ 103, 0, 0, {}, 261, 0, 0 },
	});
	Rig r;
	r.enter(160, 6000);
	EXPECT_EQ(r.e._walkData[r.e._walkDataLastIndex - 1].x, 90);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part16ExecuteAction(104); }, "part16ExecuteAction unhandled action 104"));
}

TEST(VoskPart16, ThePhotoCutscene) {
	struct Case {
		uint8 stage, byte76;
		bool camera;
		uint8 interludes; // _objectsState[110] at the start
		bool runs;
	};
	const Case cases[] = {
		{ 2, 1, true, 3, true },
		{ 2, 1, true, 12, true }, // a loaded counter above 9 ends the interludes at once
		{ 2, 1, false, 3, false },
		{ 2, 0, true, 3, false },
		{ 3, 1, true, 3, false },
	};
	for (const Case &c : cases) {
		Rig r;
		r.e._objectsState[65] = c.stage;
		r.e._objectsState[76] = c.byte76;
		r.e._objectsState[110] = c.interludes;
		// Enough objects that the photo lands on the second page.
		for (int o : { 5, 6, 9, 10, 11, 12, 13 })
			r.give(o);
		if (c.camera)
			r.give(36);
		r.e._inventoryInfo[72] = 1;
		r.enter(160, c.runs ? 600000 : 6000);
		EXPECT_EQ(r.left, c.runs ? 261 : 255) << c.interludes;
		EXPECT_EQ(r.e._objectsState[65], c.runs ? 3 : c.stage);
		EXPECT_EQ(r.e._objectsState[53], c.runs ? 1 : 0);
		if (!c.runs)
			continue;
		EXPECT_EQ(r.e._objectsState[110], c.interludes < 9 ? 9 : c.interludes);
		EXPECT_EQ(r.e.roomScripts.back().gamePart, 33);
		EXPECT_EQ(r.e.roomScripts.back().code, 331);
		// The photo is the last slot, its page shown, and the developed colours are the photo's.
		const int count = r.e._inventoryInfo[73];
		EXPECT_EQ(r.e._inventoryInfo[count - 1], 19);
		EXPECT_EQ(r.e._inventoryInfo[35 + 19], count);
		EXPECT_EQ(r.e._inventoryInfo[72], 8);
		const Bytes photo = part16PhotoPalette();
		EXPECT_EQ(memcmp(r.e._paletteBuffer + 3, photo.data() + 3, 621), 0);
	}
}

} // End of anonymous namespace
