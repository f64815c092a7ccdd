// Sibba's conversations: the cemetery scene, her first talk, the photos and the magazine, and the
// police call when the player presses her.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/sibba.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Plays a table of conversations against Sibba's handler and compares the transcripts, then checks
// the police flag, the shared photo facts and the handler's own booleans. Rows marked false
// continue from the row before, which is how a second photo or a repeated click is tested. The
// failing rows pin down what is recorded before a line is spoken and what is recorded after it.
// The saved bytes are checked without a game.
class SibbaDialogueTest : public Testing::HostFixture {};

// The flag stands for the police call: it is set in the rows whose transcript ends with the
// CALL_POLICE action.
void expectPoliceCalled(DialogueBench &b) {
	EXPECT_TRUE(b.script().getFlagValue("DNALFT_PERVERT"));
}

// Also used after failing lines, to show that an error on the way stops the call.
void expectNoPolice(DialogueBench &b) {
	EXPECT_FALSE(b.script().getFlagValue("DNALFT_PERVERT"));
}

TEST_F(SibbaDialogueTest, Conversations) {
	SibbaDialogueHandler sibba;
	const SibbaDialogueHandler::SibbaRoomDialogueState &st = sibba.state;
	// One run of CALL_POLICE leaves both entries, the applied and the queued one.
	const Common::String police("apply room= state=0 current=0 restart=0 entrance= music=MUSIC/CALL_POLICE.WAV, "
	                            "queue room= state=0 current=0 restart=0 entrance= music=MUSIC/CALL_POLICE.WAV");
	// The full reaction ends with a change of portrait, so a reaction cut short by an error lacks
	// that last entry.
	const Common::String reaction("4323 SIBBA 4, 4327 VENNRA 2, portrait SIBBA 0");
	const Talk talks[] = {
		{ "first click", true, "", "", "", "",
		  "4214 PC 1, 4218 SIBBA 1, 4222 PC 1, 4226 SIBBA 1, 4231 PC 0, 4235 SIBBA 1, 4316 SIBBA 0" },
		{ "later clicks", false, "", "", "", "", "4316 SIBBA 0" },
		{ "found alive in the cemetery: the scene, whatever was presented", true, "SIBBA_FOUND_ALIVE IN_CEM10",
		  "INV_MAG", "", "",
		  "4261 PC 4, 4265 SIBBA 3, 4270 PC 2, 4274 SIBBA 3, 4278 PC 0, 4282 SIBBA 3, 4287 PC 0, 4291 SIBBA 3",
		  Common::kNoError, -1, nullptr, expectNoPolice },
		{ "after the scene a plain click is one line", false, "", "", "", "", "4316 SIBBA 0" },
		{ "found alive elsewhere: no first talk", true, "SIBBA_FOUND_ALIVE", "", "", "", "4316 SIBBA 0", Common::kNoError,
		  -1, nullptr, [&](DialogueBench &) { EXPECT_FALSE(st.firstTalkPlayed); } },

		{ "the first photo", true, "", "CASKET_PHOTOCOPY", "", "", reaction, Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  // Each kind of photo has its own shared value, so the casket photocopy must leave
			  // the other value at 0.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedCorpsePhotoShown));
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_FALSE(b.script().getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "a second photo of the other kind calls the police", false, "", "PHOTO_OF_OAKHURST_PEMMARD", "", "",
		  "4323 SIBBA 4, " + police, Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) {
			  expectPoliceCalled(b);
			  // Once the reaction has been played, another photo leads to the police after a
			  // single line, and this photo is not recorded as shown.
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
		  } },
		{ "a failing reaction", true, "", "photo_of_oakhurst_pemmard", "", "", "4323 SIBBA 4, 4327 VENNRA 2",
		  Common::kReadingFailed, 4327, nullptr,
		  [&](DialogueBench &b) {
			  // The photo is recorded before the lines, so it counts as shown despite the error at
			  // 4327.
			  EXPECT_EQ(1, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  // This is set after the whole reaction. Still false here, it lets the next photo
			  // play the reaction again instead of calling the police.
			  EXPECT_FALSE(st.photoReactionPlayed);
		  } },
		{ "is played again for the next photo", false, "", "CASKET_PHOTO", "", "", reaction, Common::kNoError, -1,
		  nullptr, expectNoPolice },
		{ "a failing line before the police call", false, "", "CASKET_PHOTO", "", "", "4323 SIBBA 4",
		  Common::kReadingFailed, 4323, nullptr, expectNoPolice },

		{ "the magazine", true, "", "INV_MAG", "", "", "4334 SIBBA 0, 4338 VENNRA 2, " + police, Common::kNoError, -1,
		  nullptr, expectPoliceCalled },
		{ "a failing magazine reaction", true, "", "INV_MAG", "", "", "4334 SIBBA 0, 4338 VENNRA 2",
		  Common::kReadingFailed, 4338, nullptr, expectNoPolice },
		{ "the deed", true, "", "TV_DEED", "", "", "4310 SIBBA 1" },
		{ "both ledgers", true, "HAVE_BOTH_LEDGERS", "LEDGER", "", "", "4310 SIBBA 1", Common::kNoError, -1, nullptr,
		  [](DialogueBench &b) { EXPECT_EQ(0, sharedValue(b.shared, kSharedLedgersShown)); } },
		{ "the note", true, "", "NOTE", "", "", "4310 SIBBA 1" },
		{ "the photocopy of the photo of two is no photo", true, "", "PHOTO_OF_OAKHURST_PEMMARD_PHOTOCOPY", "", "",
		  "4310 SIBBA 1", Common::kNoError, -1, nullptr,
		  [&](DialogueBench &b) {
			  // The name with _PHOTOCOPY gets the answer for ordinary objects, while
			  // CASKET_PHOTOCOPY above does count as a photo.
			  expectNoPolice(b);
			  EXPECT_EQ(0, sharedValue(b.shared, kSharedOakhurstPemmardPhotoShown));
			  EXPECT_FALSE(st.photoReactionPlayed);
		  } },
	};
	TownScriptBuilder town = SampleTown::builder();
	// The tag supplies the music name CALL_POLICE.WAV expected in the police transcript.
	ConversationTown::action(town, "CALL_POLICE");
	ASSERT_EQ(0, runDialogueGame(host(), town, [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, sibba, talks);
	}));
}

TEST_F(SibbaDialogueTest, SavedStateIsThreeBooleans) {
	SibbaDialogueHandler sibba;
	EXPECT_STREQ("00 00 00", savedStateBytes(sibba).c_str());
	sibba.state.photoReactionPlayed = true;
	sibba.state.firstTalkPlayed = true;
	// photoReactionPlayed is the first byte and firstTalkPlayed the third; the middle field was
	// left false.
	EXPECT_STREQ("01 00 01", savedStateAfterReload(sibba).c_str());
}

} // namespace
