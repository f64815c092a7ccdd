// The three characters with one fixed scene each: the inquisitor, the librarian (the book for the
// clue) and the lodge chef.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/ptr.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/inquisitor.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays whole conversations with three handlers and compares what they say, show and change with
// tables of expected text. Each test builds the same town, starts a dialogue game and sends its
// rows through runTalks on one handler. A row whose second field is true starts afresh, while
// false goes on from what the row before left behind, so such rows depend on their order. The
// inquisitor remembers whether his scene is still to come; the librarian decides by what the
// player carries, and the chef repeats himself.
class FixedSceneDialogueTest : public Testing::HostFixture {};

TownScriptBuilder scenesTown() {
	TownScriptBuilder town = SampleTown::builder();
	ConversationTown::action(town, "START_INQ_TIM");
	ConversationTown::object(town, "LIBRARY", "CLUE");
	ConversationTown::object(town, "RAH", "CAINBOOK");
	return town;
}

void carry(DialogueBench &b, const char *object) {
	b.script().addRuntimeObjectToInventory(object);
}

// Compares names without regard to case and returns a number rather than a yes or no, so that a
// clue handed out twice would show up as 2.
uint carriedCount(DialogueBench &b, const char *name) {
	Common::Array<ObjectRecord> carried;
	b.script().getVisibleInventoryObjects(carried);
	uint n = 0;
	for (const ObjectRecord &o : carried)
		n += o.id.equalsIgnoreCase(name) ? 1 : 0;
	return n;
}

TEST_F(FixedSceneDialogueTest, Inquisitor) {
	InquisitorDialogueHandler inquisitor;
	const Common::String scene("6375 INQUISITOR 0, 6376 INQUISITOR 0, 6377 INQUISITOR 0, fst GRAPHIC/FST/TORCH2.FST");
	// Fields in order include the row's name, fresh start, script flags, presented object, menu
	// answers and transcript, then optionally the expected error, the line that fails (-1 for
	// none), a setup run before the talk and a check run after it.
	const Talk talks[] = {
		{ "the scene and the timer", true, "", "NOTE", "", "",
		  scene + ", 6392 INQUISITOR 0, apply room= state=0 current=0 restart=0 entrance= music=MUSIC/START_INQ_TIM.WAV"
		          ", queue room= state=0 current=0 restart=0 entrance= music=MUSIC/START_INQ_TIM.WAV" },
		{ "then silence", false, "", "", "", "", "" },
		{ "silent once the pain is solved", true, "PAIN_SOLVED", "", "", "", "" },
		{ "a movie that cannot play", true, "", "", "", "", scene, Common::kReadingFailed, -1,
		  [](DialogueBench &b) { b.callbacks.failOnFst = "GRAPHIC/FST/TORCH2.FST"; } },
		{ "is not offered again", false, "", "", "", "", "" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), scenesTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, inquisitor, talks);
	}));
	// The whole saved state is one byte, 01 while the scene is pending. The second check also
	// sends the cleared value through a save and a load.
	inquisitor.resetState();
	EXPECT_STREQ("01", savedStateBytes(inquisitor).c_str());
	inquisitor.state.scenePending = false;
	EXPECT_STREQ("00", savedStateAfterReload(inquisitor).c_str());
}

// The inventory decides before the presented object does. With the book and no clue the trade runs
// even for a shovel; with both, presenting the book is needed. Otherwise no object brings the
// greeting and menu 250, where answers 1 and 2 add one reply and 0 goes straight to the closing.
TEST_F(FixedSceneDialogueTest, Librarian) {
	Common::ScopedPtr<NpcDialogueHandler> librarian(createLibrarianDialogueHandler());
	const Common::String greeting("7515 LIBRARIAN 0, 7519 PC 0, 7523 LIBRARIAN 2, 7527 PC 0, 7532 LIBRARIAN 0, "
	                              "7543 LIBRARIAN 0");
	const Common::String closing("7567 LIBRARIAN 0, 7572 PC 0, 7576 LIBRARIAN 0, 7585 PC 0, 7589 LIBRARIAN 0");
	const Common::String trade("7601 LIBRARIAN 1, 7607 PC 0, 7611 LIBRARIAN 0, 7618 PC 4, 7622 LIBRARIAN 0");
	// One row starts with the clue already carried, so a count of exactly 1 also proves that the
	// trade did not add another.
	const auto traded = [](DialogueBench &b) {
		EXPECT_EQ(1u, carriedCount(b, "CLUE"));
		EXPECT_EQ(0u, carriedCount(b, "CAINBOOK"));
	};
	const Talk talks[] = {
		{ "the exchange", true, "", "", "", "1", greeting + ", menu 250 -> 1, 7557 LIBRARIAN 0, " + closing },
		{ "the other answer", true, "", "", "", "2", greeting + ", menu 250 -> 2, 7563 LIBRARIAN 4, " + closing },
		{ "no answer still closes", true, "", "", "", "", greeting + ", menu 250 -> 0, " + closing },
		{ "another object", true, "", "SHOVEL", "", "", "7515 LIBRARIAN 0" },
		{ "carrying the book, not the clue: the trade, whatever was presented", true, "", "SHOVEL", "", "", trade,
		  Common::kNoError, -1, [](DialogueBench &b) { carry(b, "CAINBOOK"); }, traded },
		{ "the book presented while carrying the clue: no second clue", true, "", "cainbook", "", "", trade,
		  Common::kNoError, -1,
		  [](DialogueBench &b) {
			  carry(b, "CAINBOOK");
			  carry(b, "CLUE");
		  },
		  traded },
		{ "carrying both, another object", true, "", "SHOVEL", "", "", "7515 LIBRARIAN 0", Common::kNoError, -1,
		  [](DialogueBench &b) {
			  carry(b, "CAINBOOK");
			  carry(b, "CLUE");
		  } },
		{ "a failing trade gives the clue and leaves the book", true, "", "", "", "",
		  "7601 LIBRARIAN 1, 7607 PC 0, 7611 LIBRARIAN 0", Common::kReadingFailed, 7611,
		  [](DialogueBench &b) { carry(b, "CAINBOOK"); },
		  [](DialogueBench &b) {
			  // The failure comes at 7611, the third of five lines. The clue is already in hand by
			  // then and the book is taken later, so a broken trade leaves the player with both.
			  EXPECT_EQ(1u, carriedCount(b, "CLUE"));
			  EXPECT_EQ(1u, carriedCount(b, "CAINBOOK"));
		  } },
	};
	ASSERT_EQ(0, runDialogueGame(host(), scenesTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, *librarian, talks);
	}));
	EXPECT_STREQ("", savedStateBytes(*librarian).c_str());
}

// Nothing is remembered between talks, so the rows marked false expect the full scene again. The
// answer to menu 33 changes one line: 1 gives 6956, 2 gives 6961, and 0 goes directly to the
// closing.
TEST_F(FixedSceneDialogueTest, LodgeChef) {
	Common::ScopedPtr<NpcDialogueHandler> chef(createLodgeChefDialogueHandler());
	const Common::String opening("6928 LODGE_CHEF 2, 6937 LODGE_CHEF 0, 6938 LODGE_CHEF 3, 6939 LODGE_CHEF 0");
	const Common::String closing("6966 PC 0, 6970 LODGE_CHEF 3");
	const Talk talks[] = {
		{ "first answer, any object ignored", true, "", "NOTE", "", "1",
		  opening + ", menu 33 -> 1, 6956 LODGE_CHEF 3, " + closing },
		{ "the same every time", false, "", "", "", "2", opening + ", menu 33 -> 2, 6961 LODGE_CHEF 0, " + closing },
		{ "no answer still closes", false, "", "", "", "", opening + ", menu 33 -> 0, " + closing },
		{ "a failing opening", false, "", "", "", "", "6928 LODGE_CHEF 2", Common::kReadingFailed, 6928 },
	};
	ASSERT_EQ(0, runDialogueGame(host(), scenesTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, *chef, talks);
	}));
	EXPECT_STREQ("", savedStateBytes(*chef).c_str());
}

} // namespace
