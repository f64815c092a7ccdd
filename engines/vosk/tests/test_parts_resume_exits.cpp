// Checks that cross the game parts: a conversation open when the game was saved is taken up
// again by the room's entry after the load, and every exit of the rooms leads where it should.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/music_writer.h"
#include "fixtures/room_pack.h"
#include "fixtures/room_pack_0_9.h"
#include "fixtures/room_pack_10_16.h"
#include "fixtures/room_pack_17_26.h"
#include "fixtures/room_pack_27_32.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// The room packs, as the tests of each range of parts write them; built once per edition.
enum Pack { kPack0To9, kPack10To16, kPack17To26, kPack27To32, kPackCount };

const VoskFixture &packOf(Pack pack, int version) {
	static Common::ScopedPtr<VoskFixture> cache[kPackCount][2];
	const int k = version == 3 ? 1 : 0;
	Common::ScopedPtr<VoskFixture> &f = cache[pack][k];
	if (!f) {
		switch (pack) {
		case kPack0To9:
			f.reset(new VoskFixture());
			f->startupResources(version, roomPack0To9Texts(roomPackTexts()));
			addRoomPack0To9(*f);
			addRoomPack0To9Sounds(*f);
			addCueSongs(*f);
			break;
		case kPack10To16:
			f.reset(new VoskFixture());
			f->startupResources(version, roomPack1016Texts());
			addRoomPack1016(*f, version == 3);
			break;
		case kPack17To26:
			f.reset(new VoskFixture(roomPack17To26(version)));
			break;
		default:
			f.reset(new VoskFixture());
			f->startupResources(version, roomPackTexts());
			addRoomPack(*f);
			addRoomPack27To32(*f, version == 3);
			break;
		}
	}
	return *f;
}

// An engine gone through start-up on a pack, playing its own room scripts; version 3 is the
// floppy edition.
struct Rig {
	Rig(Pack pack, int version)
	    : rig(VoskFixture::description(version, version == 3 ? kFeatureAdLib : kFeatureSpeech), packOf(pack, version)),
	      e(rig.engine()) {
		rig.host().system().setKeepAllFrames(false);
		e.realRoomScripts = true;
		if (pack == kPack10To16)
			e.recordedOnlyParts.push_back(33);
		e.startUp();
		e._gameState.enableLight = 1;
		e.partMainSetExecuteAction(0, &VoskEngine::partMainExecuteAction);
	}
	Testing::TestHost &host() { return rig.host(); }
	void quitIn(uint32 millis) { host().events().addQuit(host().millis() + millis); }
	// Runs the entry routine of `code` until a quit `millis` later, then makes the engine ready
	// for more: the room stays loaded and the code is `code` again.
	void enter(int16 code, uint32 millis) {
		quitIn(millis);
		e._currentPart = code;
		e.runRoomScript(code / 10, e._gameVersion == 3);
		resume(code);
	}
	void resume(int16 code) {
		host().events().clear();
		Engine::resetQuitState();
		e._quitRequested = false;
		e._currentPart = code;
		memset(&e._input, 0, sizeof(e._input));
	}
	uint soundCount() { return host().playedSounds().size(); }
	// The speech played since `from` sounds whose rate `rate` gives, among `ids`.
	Common::Array<int> speechSince(uint from, uint32 (*rate)(int), const Common::Array<int> &ids) {
		Common::Array<int> got;
		const Common::Array<Testing::PlayedSound> &played = host().playedSounds();
		for (uint i = from; i < played.size(); i++)
			if (played[i].type == Audio::Mixer::kSpeechSoundType)
				for (int id : ids)
					if ((uint32)played[i].streamRate == rate(id))
						got.push_back(id);
		return got;
	}
	VoskRig rig;
	FixtureEngine &e;
};

// --- Conversations taken up after a load ---

// The secretary's office and the stairway's meeting with Mirela (both editions): a game saved
// while the conversation asks for a choice comes back with the same conversation, no walk-in
// and none of the scene's opening lines.
TEST(VoskConversationsResumed, SecretaryAndMirela) {
	struct Case {
		Pack pack;
		int version;
		int16 code;
		int conversation;
		ScreenPoint at;      // where the conversation speaks
		byte r, g, b;        // in which colour
		bool picks;          // the player picks the first question after the load
		int heroX, heroY;    // the hero after the load
	};
	const Case cases[] = {
		{ kPack0To9, 4, 90, kSecretaryConversation, { 63, 59 }, 0, 90, 65, true, 150, 124 },
		{ kPack27To32, 4, 300, 34, { 201, 85 }, 63, 0, 38, false, 172, 134 },
		{ kPack27To32, 3, 300, 34, { 219, 69 }, 63, 40, 31, false, 190, 119 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "part " << c.code / 10 << " v" << c.version);
		// One host at a time: the saving engine goes before the loading one is made.
		Common::Array<byte> game;
		{
			Rig r(c.pack, c.version);
			FixtureEngine &e = r.e;
			e._objectsState[73] = 1; // no meeting on the way in: the test opens the conversation itself
			r.enter(c.code, 1);
			e._objectsState[73] = 0;
			// The scene that leads into the conversation: the hero where it puts him.
			e.placeVosk(c.heroX, c.heroY, 2, 0);
			r.quitIn(1500);
			e.loadDialogueData(c.conversation);
			e.handleDialogue(c.at.x, c.at.y, c.r, c.g, c.b, c.code == 90, 1);
			ASSERT_EQ(e._gameState.activeDialogue, 1);
			r.resume(c.code); // the quit only stopped the test's run
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
			game = Common::Array<byte>(out.getData(), out.size());
		}

		Rig loaded(c.pack, c.version);
		FixtureEngine &l = loaded.e;
		Common::MemoryReadStream in(game.data(), game.size());
		ASSERT_EQ(l.loadGameStream(&in).getCode(), Common::kNoError);
		ASSERT_EQ(l._currentPart, c.code);
		l._dialogueTextsTable[0].num = 0;
		const uint lines = loaded.soundCount();
		if (c.picks)
			loaded.host().events().addClick(loaded.host().millis() + 2000, 100, 145);
		loaded.quitIn(c.picks ? 9000 : 2000);
		l.runRoomScript(c.code / 10, c.version == 3);
		EXPECT_EQ(l._resumeDialogueId, 0); // taken up by the entry
		EXPECT_FALSE(l._gameLoaded);
		EXPECT_EQ(l._walkData[0].x, c.heroX);
		EXPECT_EQ(l._walkData[0].y, c.heroY);
		if (c.picks) {
			EXPECT_EQ(loaded.speechSince(lines, part0To9SpeechRate, { kSecretaryQuestionSpeech, kSecretaryReplySpeech }),
			          Common::Array<int>({ kSecretaryQuestionSpeech, kSecretaryReplySpeech }));
			EXPECT_EQ(l._gameState.dialogueData[0], 0); // the question was asked
		} else {
			// Still waiting for the choice: Mirela not yet met, none of her opening lines.
			EXPECT_EQ(l._gameState.activeDialogue, 1);
			EXPECT_EQ(l._objectsState[73], 0);
			EXPECT_EQ(l._dialogueTextsTable[0].num, 0);
		}
	}
}

// --- Every exit, as its action takes the hero out (the corridor doors have their own test) ---

typedef void (VoskEngine::*Handler)(int);

// Per room: the entry code, the exit's action and the state bytes it needs, the room code it
// leaves for; the floppy edition's own families where the room has them.
TEST(VoskParts0To32, EveryExitLeadsToItsRoom) {
	struct Case {
		Pack pack;
		int version;
		int16 code;
		Handler handler;
		int action;
		Common::Array<std::pair<int, int>> before; // state bytes set before the entry
		int16 next;
	};
	const Case cases[] = {
		{ kPack0To9, 4, 0, &VoskEngine::part0ExecuteAction, 104, { { 13, 1 } }, 10 },
		{ kPack0To9, 4, 0, &VoskEngine::part0ExecuteAction, 114, {}, 24 },
		{ kPack0To9, 4, 0, &VoskEngine::part0ExecuteAction, 117, {}, 40 },
		{ kPack0To9, 4, 10, &VoskEngine::part1ExecuteAction, 102, {}, 20 },
		{ kPack0To9, 4, 20, &VoskEngine::part2ExecuteAction, 118, {}, 11 },
		{ kPack0To9, 4, 20, &VoskEngine::part2ExecuteAction, 119, {}, 1 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 101, {}, 120 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 102, {}, 0 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 103, {}, 350 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 104, {}, 100 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 105, {}, 170 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 105, { { 111, 1 } }, 770 },
		{ kPack27To32, 4, 40, &VoskEngine::part4ExecuteAction, 106, {}, 50 },
		{ kPack27To32, 4, 50, &VoskEngine::part5ExecuteAction, 105, {}, 40 },
		{ kPack0To9, 4, 70, &VoskEngine::part7ExecuteAction, 110, {}, 101 },
		{ kPack0To9, 4, 70, &VoskEngine::part7ExecuteAction, 111, { { 26, 1 } }, 80 },
		{ kPack0To9, 4, 70, &VoskEngine::part7ExecuteAction, 112, { { 27, 1 } }, 90 },
		{ kPack0To9, 4, 80, &VoskEngine::part8ExecuteAction, 101, { { 26, 1 } }, 71 },
		{ kPack0To9, 4, 90, &VoskEngine::part9ExecuteAction, 116, { { 27, 1 } }, 72 },
		{ kPack10To16, 4, 100, &VoskEngine::part10ExecuteAction, 102, {}, 70 },
		{ kPack10To16, 4, 100, &VoskEngine::part10ExecuteAction, 109, {}, 40 },
		{ kPack10To16, 4, 120, &VoskEngine::part12ExecuteAction, 101, {}, 40 },
		{ kPack10To16, 4, 120, &VoskEngine::part12ExecuteAction, 108, {}, 130 },
		{ kPack10To16, 4, 130, &VoskEngine::part13ExecuteAction, 104, {}, 121 },
		{ kPack10To16, 4, 130, &VoskEngine::part13ExecuteAction, 105, {}, 140 },
		{ kPack10To16, 4, 140, &VoskEngine::part14ExecuteAction, 101, {}, 220 },
		{ kPack10To16, 4, 140, &VoskEngine::part14ExecuteAction, 105, {}, 131 },
		{ kPack10To16, 4, 140, &VoskEngine::part14ExecuteAction, 106, {}, 670 },
		{ kPack10To16, 4, 150, &VoskEngine::part15ExecuteAction, 101, {}, 271 },
		{ kPack10To16, 3, 150, &VoskEngine::part15FloppyExecuteAction, 105, {}, 171 },
		{ kPack10To16, 3, 150, &VoskEngine::part15FloppyExecuteAction, 105, { { 111, 1 } }, 771 },
		{ kPack10To16, 3, 150, &VoskEngine::part15FloppyExecuteAction, 107, {}, 302 },
		{ kPack10To16, 4, 160, &VoskEngine::part16ExecuteAction, 103, {}, 261 },
		{ kPack17To26, 4, 170, &VoskEngine::part17ExecuteAction, 105, { { 54, 1 } }, 40 },
		{ kPack17To26, 4, 180, &VoskEngine::part18ExecuteAction, 110, {}, 252 },
		{ kPack17To26, 4, 190, &VoskEngine::part19ExecuteAction, 106, {}, 232 },
		{ kPack17To26, 3, 200, &VoskEngine::part20FloppyExecuteAction, 101, {}, 313 },
		{ kPack17To26, 3, 200, &VoskEngine::part20FloppyExecuteAction, 106, {}, 240 },
		{ kPack17To26, 4, 210, &VoskEngine::part21ExecuteAction, 101, {}, 303 },
		{ kPack17To26, 4, 210, &VoskEngine::part21ExecuteAction, 110, {}, 270 },
		{ kPack17To26, 3, 210, &VoskEngine::part21FloppyExecuteAction, 101, {}, 303 },
		{ kPack17To26, 3, 210, &VoskEngine::part21FloppyExecuteAction, 110, {}, 270 },
		{ kPack17To26, 4, 220, &VoskEngine::part22ExecuteAction, 102, {}, 141 },
		{ kPack17To26, 4, 230, &VoskEngine::part23ExecuteAction, 101, {}, 280 },
		{ kPack17To26, 4, 230, &VoskEngine::part23ExecuteAction, 109, {}, 300 },
		{ kPack17To26, 3, 230, &VoskEngine::part23FloppyExecuteAction, 101, {}, 280 },
		{ kPack17To26, 3, 230, &VoskEngine::part23FloppyExecuteAction, 109, {}, 300 },
		{ kPack17To26, 4, 240, &VoskEngine::part24ExecuteAction, 101, {}, 313 },
		{ kPack17To26, 4, 240, &VoskEngine::part24ExecuteAction, 107, {}, 330 },
		{ kPack17To26, 3, 240, &VoskEngine::part24FloppyExecuteAction, 101, {}, 201 },
		{ kPack17To26, 3, 240, &VoskEngine::part24FloppyExecuteAction, 107, {}, 330 },
		{ kPack17To26, 4, 250, &VoskEngine::part25ExecuteAction, 101, {}, 260 },
		{ kPack17To26, 4, 250, &VoskEngine::part25ExecuteAction, 109, {}, 310 },
		{ kPack17To26, 3, 250, &VoskEngine::part25FloppyExecuteAction, 101, {}, 260 },
		{ kPack17To26, 3, 250, &VoskEngine::part25FloppyExecuteAction, 109, {}, 310 },
		{ kPack17To26, 4, 260, &VoskEngine::part26ExecuteAction, 106, {}, 250 },
		{ kPack17To26, 3, 260, &VoskEngine::part26FloppyExecuteAction, 106, {}, 250 },
		{ kPack27To32, 4, 270, &VoskEngine::part27ExecuteAction, 101, {}, 211 },
		{ kPack27To32, 4, 270, &VoskEngine::part27ExecuteAction, 113, {}, 150 },
		{ kPack27To32, 3, 270, &VoskEngine::part27FloppyExecuteAction, 101, {}, 211 },
		{ kPack27To32, 4, 280, &VoskEngine::part28ExecuteAction, 101, {}, 230 },
		{ kPack27To32, 3, 280, &VoskEngine::part28FloppyExecuteAction, 110, {}, 230 },
		{ kPack27To32, 4, 300, &VoskEngine::part30ExecuteAction, 101, { { 73, 1 } }, 231 },
		{ kPack27To32, 4, 300, &VoskEngine::part30ExecuteAction, 106, { { 73, 1 } }, 210 },
		{ kPack27To32, 3, 300, &VoskEngine::part30FloppyExecuteAction, 104, { { 73, 1 } }, 151 },
		{ kPack27To32, 4, 310, &VoskEngine::part31ExecuteAction, 101, {}, 251 },
		{ kPack27To32, 4, 310, &VoskEngine::part31ExecuteAction, 106, {}, 301 },
		{ kPack27To32, 4, 310, &VoskEngine::part31ExecuteAction, 108, {}, 240 },
		{ kPack27To32, 3, 310, &VoskEngine::part31FloppyExecuteAction, 101, {}, 251 },
		{ kPack27To32, 3, 310, &VoskEngine::part31FloppyExecuteAction, 106, {}, 301 },
		{ kPack27To32, 3, 310, &VoskEngine::part31FloppyExecuteAction, 108, {}, 200 },
		{ kPack27To32, 4, 320, &VoskEngine::part32ExecuteAction, 101, {}, 311 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "room " << c.code << " v" << c.version << " action " << c.action);
		Rig r(c.pack, c.version);
		FixtureEngine &e = r.e;
		for (const auto &b : c.before)
			e._objectsState[b.first] = b.second;
		r.enter(c.code, 3000);
		r.quitIn(20000); // bounds a walk that would never end
		(e.*c.handler)(c.action);
		EXPECT_EQ(e._currentPart, c.next);
		EXPECT_FALSE(e._quitRequested); // left by the exit, not stopped by the test's quit
	}
}

// The same through the room loop: the player clicks the way out with the entry's verb and the
// room's action data leads to its exit.
TEST(VoskParts0To32, APlayerClicksTheWayOut) {
	struct Case {
		Pack pack;
		int16 code;
		ScreenPoint click;
		Common::Array<std::pair<int, int>> before; // state bytes set before the entry
		int16 next;
	};
	const Case cases[] = {
		{ kPack0To9, 0, kPart0OpeningSpot, { { 13, 1 } }, 10 }, // the hatch open: onto the roof
		{ kPack0To9, 0, kPart0HoleSpot, {}, 40 },
		{ kPack0To9, 10, kPart1WindowSpot, {}, 20 },
		{ kPack0To9, 71, kPart7StairsSpot, {}, 101 },
		{ kPack0To9, 71, kPart7Door1Spot, { { 26, 1 } }, 80 },
		{ kPack0To9, 71, kPart7Door2Spot, { { 27, 1 } }, 90 },
		{ kPack0To9, 80, kPart8DoorSpot, { { 26, 1 } }, 71 },
		{ kPack0To9, 90, kPart9DoorSpot, { { 27, 1 } }, 72 },
		{ kPack10To16, 120, kPart12DoorSpot, { { 44, 1 }, { 45, 1 } }, 130 }, // after the exorcism
		{ kPack10To16, 140, kPart14EntranceSpot, { { 50, 1 } }, 670 }, // the mosaic solved
		{ kPack27To32, 270, kPart27CorridorSpot, {}, 211 },
		{ kPack27To32, 270, kPart27LibrarySpot, {}, 150 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "room " << c.code << " at " << c.click.x << "," << c.click.y);
		Rig r(c.pack, 4);
		FixtureEngine &e = r.e;
		for (const auto &b : c.before)
			e._objectsState[b.first] = b.second;
		r.host().events().addClick(r.host().millis() + 3500, c.click.x, c.click.y);
		r.quitIn(20000);
		e._currentPart = c.code;
		e.runRoomScript(c.code / 10, false);
		EXPECT_EQ(e._currentPart, c.next);
	}
}

} // End of anonymous namespace
