// Quillan: the glue attempt, presented objects, greeting, remarks and keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/characters/quillan.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks Quillan's conversations in three tables of independent rows: the glue attempt and
// presented objects, the greeting with its remarks, and the keyword topics. Each row prepares
// flags, inventory, handler state and shared values, plays one talk, then compares the transcript
// and runs its own check. After each table a separate bench repeats part of it in another room,
// because the room changes portraits, topics and answers. The last test pins the saved bytes.
typedef ConversationRow<QuillanDialogueHandler> Row;

class QuillanDialogueTest : public Testing::HostFixture {};

// The keyword lines that get appended to a topic list are read from the game's own table.
GameBuilder quillanGame() {
	TownScriptBuilder town = SampleTown::builder();
	// The flags, objects and characters added here are names the rows below refer to, such as
	// GLUE, which must be able to move into the inventory.
	addTownFlag(town, "ROSA_MIDGAME_PLAYED");
	addTownObject(town, "GLUE", "RAH");
	addTownObject(town, "CASKET_PHOTO", "START");
	addTownObject(town, "CASKET_PHOTOCOPY", "START");
	addTownObject(town, "LEDGER", "LIBRARY");
	addTownObject(town, "LEDGER2", "LIBRARY");
	// These two are needed by the row that queues deaths for them.
	addTownCharacter(town, "BUTCHER");
	addTownCharacter(town, "TOBBLE");
	Common::HashMap<int, Common::String> lines;
	// Each text starts with a slash because it is added to the end of an existing list: R422 with
	// 423 becomes R422/LATE423, and in his hall R422/LATE423/ROOM424. The made-up words make it
	// plain in a transcript which entry was added.
	lines[405] = "/SLASH405";
	lines[423] = "/LATE423";
	lines[424] = "/ROOM424";
	lines[433] = "/LATE433";
	return dialogueGameWithResponses(town, lines);
}

// Skips the introduction, so a row starts with kGreet. The unused parameters are there to fit the
// setup signature of a row.
void met(QuillanDialogueHandler &h, DialogueSharedState &, Script &) {
	h.getState().firstMeeting = false;
}

// Met, and the story-day-5 comment already made.
void metLate(QuillanDialogueHandler &h, DialogueSharedState &, Script &) {
	h.getState().firstMeeting = false;
	// Rows that set DAY_5 need this, or the day-five comment would come between the greeting and
	// the keyword prompt. The DAY_6 row gets by with met alone.
	h.getState().dayFiveCommentPlayed = true;
}

// Leaves out the topic that follows, because it depends on the room: 402 in the table rows and 403
// in MBLM.
const Common::String kIntro = "line 15667 QUILLAN 0 | line 15671 PC 0 | line 15675 QUILLAN 0 | line 15680 PC 0 | "
                              "line 15685 QUILLAN 0 | line 15687 QUILLAN 0 | line 15696 PC 0 | line 15700 QUILLAN 0";
const Common::String kGreet = "line 16337 QUILLAN 0";
// The full version of the slashes talk. Topic 418 before day 5 leaves out the middle line, 15777,
// so it is written out there instead of using this constant.
const Common::String kSlashes = "line 15776 QUILLAN 3 | line 15777 QUILLAN 3 | line 15778 QUILLAN 2";
// Expected right after he hands over the glue, both in the casket exchange and in the keyword
// topics.
const Common::String kRefresh = "queue room= state=1 current=1 restart=0 entrance= music=";
// Stops just before the number chosen at menu 396, so that each row can add its own answer.
const Common::String kCasket = "line 16004 QUILLAN 0 | line 16009 PC 0 | line 16014 QUILLAN 0 | line 16019 PC 0 | "
                               "line 16024 QUILLAN 2 | menu 396 -> ";

// Fields of a row: name, flags, inventory, object presented, setup, keywords, menu answers,
// failing line (-1 for none), error code, transcript, check. The flags and inventory lists are
// separated by commas.
TEST_F(QuillanDialogueTest, GlueAttemptAndPresentedObjects) {
	const Common::String attempt = "line 15949 QUILLAN 2 | line 15954 PC 0 | line 15958 QUILLAN 0";
	const Row rows[] = {
		{ "glue attempt, object ignored", "IF_TRY_TO_TAKE_THE_GLUE,IF_SAW_THE_SLASHES_ON_THE_BODY", "", "NOTE", nullptr, "", "",
		  -1, Common::kNoError, attempt + " | line 15990 PC 0 | line 15994 QUILLAN 0",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &script) {
			  // NOTE was presented, but the glue attempt takes precedence: the blackmail count
			  // stays at 0, where the blackmail row below gets 1.
			  EXPECT_EQ(0, shared.values[kSharedBlackmailEvidenceShown]);
			  // The attempt also bypasses the introduction, which is therefore still to come at a
			  // later talk.
			  EXPECT_TRUE(h.getState().firstMeeting);
			  // The handler leaves the flag set, so it does not end the attempt by itself.
			  EXPECT_TRUE(script.getFlagValue("IF_TRY_TO_TAKE_THE_GLUE"));
		  } },
		{ "glue attempt after the slashes", "IF_TRY_TO_TAKE_THE_GLUE,IF_SAW_THE_SLASHES_ON_THE_BODY", "", "",
		  [](QuillanDialogueHandler &h, DialogueSharedState &, Script &) { h.getState().slashesDiscussed = true; }, "", "",
		  -1, Common::kNoError,
		  attempt + " | line 15963 PC 0 | line 15968 QUILLAN 0 | line 15972 PC 2 | line 15977 QUILLAN 0 | line 15981 PC 2 | "
		  "line 15985 QUILLAN 2", nullptr },
		{ "photo of the two", "", "", "PHOTO_OF_OAKHURST_PEMMARD", nullptr, "", "", -1, Common::kNoError, "line 15941 QUILLAN 0",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &script) {
			  // The shared count goes up while the script flag stays unset, so code that asks
			  // whether the photo was shown to Quillan must look at the count.
			  EXPECT_EQ(1, shared.values[kSharedOakhurstPemmardPhotoShown]);
			  EXPECT_FALSE(script.getFlagValue("SHOWN_PHOTO_OF_OAKHURST_PEMMA"));
		  } },
		{ "casket photocopy buys the glue", "", "CASKET_PHOTOCOPY", "Casket_Photocopy", nullptr, "", "1,1", -1,
		  Common::kNoError,
		  kCasket + "1 | line 16036 QUILLAN 0 | line 16040 PC 2 | line 16045 QUILLAN 2 | line 16055 PC 2 | "
		  "line 16060 QUILLAN 2 | line 16072 QUILLAN 3 | menu 397 -> 1 | line 16082 QUILLAN 2 | " + kRefresh,
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &script) {
			  // Answer 1 at menu 396 and again at menu 397 closes the deal. With glueGiven already
			  // true, as in the next row, he ends with 16067 instead of 16072 and menu 397, so the
			  // glue changes hands once.
			  EXPECT_TRUE(h.getState().glueGiven);
			  EXPECT_TRUE(script.isObjectInInventory("GLUE"));
			  EXPECT_TRUE(script.getFlagValue("JUST_GOT_GLUE"));
			  // The photocopy is the price: it is hidden when the glue is handed over.
			  EXPECT_FALSE(script.findRuntimeObject("", "CASKET_PHOTOCOPY")->visible);
			  // Unlike Pemmard, he does not record this as corpse evidence, neither in the shared
			  // count nor in the script flag.
			  EXPECT_EQ(0, shared.values[kSharedCorpsePhotoShown]);
			  EXPECT_FALSE(script.getFlagValue("SHOWN_PHOTO_OF_CORPSE_AROUN"));
		  } },
		{ "casket photo after the glue", "", "CASKET_PHOTO", "CASKET_PHOTO",
		  [](QuillanDialogueHandler &h, DialogueSharedState &, Script &) { h.getState().glueGiven = true; }, "", "2", -1,
		  Common::kNoError,
		  kCasket + "2 | line 16049 QUILLAN 2 | line 16055 PC 2 | line 16060 QUILLAN 2 | line 16067 QUILLAN 2", nullptr },
		{ "casket photo, declined", "", "CASKET_PHOTO", "CASKET_PHOTO", nullptr, "", "0,2", -1, Common::kNoError,
		  kCasket + "0 | line 16055 PC 2 | line 16060 QUILLAN 2 | line 16072 QUILLAN 3 | menu 397 -> 2 | line 16087 QUILLAN 1",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &, const Script &script) {
			  // Leaving menu 396 with 0 skips the answer lines but not the offer: the talk goes
			  // straight to 16055 and still reaches menu 397, where answer 2 refuses.
			  EXPECT_FALSE(h.getState().glueGiven);
			  EXPECT_FALSE(script.isObjectInInventory("GLUE"));
		  } },
		{ "one ledger", "", "", "LEDGER2", nullptr, "", "", -1, Common::kNoError, "line 15935 QUILLAN 2", nullptr },
		{ "ledgers already shown elsewhere", "HAVE_BOTH_LEDGERS", "", "LEDGER",
		  [](QuillanDialogueHandler &, DialogueSharedState &shared, Script &) { shared.values[kSharedLedgersShown] = 1; }, "",
		  "", -1, Common::kNoError, "line 16263 QUILLAN 2 | portrait QUILLAN_MBLM 0",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &, const Script &) {
			  // The first time, a ledger brings just the remark at 16263 and this mark. The
			  // exchange with menu 398 has to wait for another presentation.
			  EXPECT_TRUE(h.getState().ledgersShownRemarkPlayed);
		  } },
		{ "ledger exchange", "HAVE_BOTH_LEDGERS", "", "LEDGER2",
		  [](QuillanDialogueHandler &h, DialogueSharedState &shared, Script &) {
			  // Both settings are needed to reproduce that later presentation: with the count
			  // alone, as in the row above, the talk would stop at the remark.
			  shared.values[kSharedLedgersShown] = 1;
			  h.getState().ledgersShownRemarkPlayed = true;
		  },
		  "", "2", -1, Common::kNoError,
		  "line 16094 PC 0 | line 16099 QUILLAN 0 | line 16103 PC 0 | line 16108 QUILLAN 0 | menu 398 -> 2 | "
		  "line 16137 QUILLAN 0 | line 16143 PC 2 | line 16147 QUILLAN 0 | line 16152 PC 2 | line 16087 QUILLAN 1", nullptr },
		{ "blackmail", "", "", "note_photocopy", nullptr, "", "2", -1, Common::kNoError,
		  "line 16190 QUILLAN 0 | menu 400 -> 2 | line 16207 QUILLAN 2 | line 16212 QUILLAN 2",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &script) {
			  // As with the photo of the two, the shared count records the evidence and the script
			  // flag stays unset.
			  EXPECT_EQ(1, shared.values[kSharedBlackmailEvidenceShown]);
			  EXPECT_FALSE(script.getFlagValue("SHOWN_EVIDENCE_OF_BLACKMAIL"));
		  } },
		{ "blackmail lines fail: the mark stays", "", "", "CHECKBOOK", nullptr, "", "", 16190, Common::kReadingFailed,
		  "line 16190 QUILLAN 0",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // The first line, 16190, already fails and the count is still 1, so the mark does
			  // not depend on the lines being heard.
			  EXPECT_EQ(1, shared.values[kSharedBlackmailEvidenceShown]);
		  } },
		{ "matches after the midgame", "ROSA_MIDGAME_PLAYED", "", "WED_MATCHES", nullptr, "", "", -1, Common::kNoError,
		  "line 16457 PC 0 | line 16461 QUILLAN 0 | line 16468 QUILLAN 3", nullptr },
		{ "matches before it", "", "", "WED_MATCHES", nullptr, "", "", -1, Common::kNoError,
		  "line 16457 PC 0 | line 16461 QUILLAN 0", nullptr },
		{ "anything else", "", "", "TV_DEED", nullptr, "", "", -1, Common::kNoError, "line 15935 QUILLAN 2", nullptr },
	};
	ASSERT_EQ(0, runDialogueGameOn(host(), quillanGame(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));

		// The same remark in another room: the portrait entry after 16263 is QUILLAN here, but
		// QUILLAN_MBLM in the row of the table.
		DialogueBench hotel(engine, "HTL-RT");
		prepareConversation(hotel, "HAVE_BOTH_LEDGERS", "", "", "", -1);
		hotel.shared.values[kSharedLedgersShown] = 1;
		// A new handler, so that the ledger remark has not been played yet and comes up again.
		QuillanDialogueHandler quillan;
		EXPECT_EQ(Common::kNoError, hotel.talk(quillan, "LEDGER").getCode());
		EXPECT_EQ("line 16263 QUILLAN 2 | portrait QUILLAN 0", joinTranscript(hotel.callbacks));
	}));
}

// A talk runs from the introduction or greeting through whatever remarks are due to the keyword
// prompt, and a failing line cuts it off before the prompt. Several remarks can follow one another
// in one talk. Most rows use met, so that the remark under test stands directly behind kGreet.
TEST_F(QuillanDialogueTest, GreetingAndRemarks) {
	const Row rows[] = {
		{ "introduction", "", "", "", nullptr, "", "", -1, Common::kNoError, kIntro + " | topic 402 | keyword R402 -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // Each row starts with an unused state: this talk clears firstMeeting, yet the
			  // following rows without a setup expect the introduction again.
			  EXPECT_FALSE(h.getState().firstMeeting);
			  EXPECT_TRUE(shared.flags[kSharedFirstIntroductionDone]);
		  } },
		{ "introduction broken off", "", "", "", nullptr, "", "", 15671, Common::kReadingFailed,
		  "line 15667 QUILLAN 0 | line 15671 PC 0",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // The failure at 15671 separates the two marks: firstMeeting is cleared although the
			  // introduction broke off, while the shared mark needs it to be finished.
			  EXPECT_FALSE(h.getState().firstMeeting);
			  EXPECT_FALSE(shared.flags[kSharedFirstIntroductionDone]);
		  } },
		{ "slashes remark after the introduction appends", "IF_SAW_THE_SLASHES_ON_THE_BODY", "", "", nullptr, "", "", -1,
		  Common::kNoError, kIntro + " | topic 402 | " + kSlashes + " | keyword R402/SLASH405 -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // In the same talk as the introduction the list already holds R402, so the remark
			  // adds to it and the prompt reads R402/SLASH405. In the next row the list is empty
			  // and topic 404 is assigned instead.
			  EXPECT_TRUE(h.getState().slashesRemarkPlayed);
			  EXPECT_TRUE(h.getState().slashesDiscussed);
			  EXPECT_TRUE(shared.flags[kSharedQuillanSlashesRemarkHeard]);
		  } },
		{ "slashes remark later assigns", "IF_SAW_THE_SLASHES_ON_THE_BODY", "", "", met, "", "", -1, Common::kNoError,
		  kGreet + " | " + kSlashes + " | topic 404 | keyword R404 -> ", nullptr },
		{ "slashes remark broken off comes again", "IF_SAW_THE_SLASHES_ON_THE_BODY", "", "", met, "", "", 15778,
		  Common::kReadingFailed, kGreet + " | " + kSlashes,
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // The last of the three lines fails and none of the marks is set, so the remark will
			  // be offered again.
			  EXPECT_FALSE(h.getState().slashesRemarkPlayed);
			  EXPECT_FALSE(h.getState().slashesDiscussed);
			  EXPECT_FALSE(shared.flags[kSharedQuillanSlashesRemarkHeard]);
		  } },
		{ "corpse photo shown somewhere re-arms the introduction", "", "", "",
		  [](QuillanDialogueHandler &, DialogueSharedState &shared, Script &) { shared.values[kSharedCorpsePhotoShown] = 1; },
		  "", "", -1, Common::kNoError, kIntro + " | topic 402 | line 16219 QUILLAN 2 | keyword R402 -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_TRUE(h.getState().firstMeeting); } },
		{ "both ledgers, second answer from day 3", "HAVE_BOTH_LEDGERS,DAY_3", "", "", met, "", "2", -1, Common::kNoError,
		  kGreet + " | line 16229 QUILLAN 0 | menu 406 -> 2 | line 16246 QUILLAN 0 | line 16250 QUILLAN 0 | "
		  "line 16254 QUILLAN 3 | keyword  -> ",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // Set along with 16250, the line that appears from DAY_3 on.
			  EXPECT_TRUE(shared.flags[kSharedQuillanSaidFensbyWasOut]);
		  } },
		{ "both ledgers, second answer before day 3", "HAVE_BOTH_LEDGERS,DAY_2", "", "", met, "", "2", -1, Common::kNoError,
		  kGreet + " | line 16229 QUILLAN 0 | menu 406 -> 2 | line 16246 QUILLAN 0 | line 16254 QUILLAN 3 | keyword  -> ",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // With DAY_2 the same answer skips 16250, so he has not said it and the mark must
			  // stay unset.
			  EXPECT_FALSE(shared.flags[kSharedQuillanSaidFensbyWasOut]);
		  } },
		{ "both ledgers, first answer puts them back", "HAVE_BOTH_LEDGERS", "LEDGER,LEDGER2", "", met, "", "1", -1,
		  Common::kNoError, kGreet + " | line 16229 QUILLAN 0 | menu 406 -> 1 | line 16240 QUILLAN 0 | keyword  -> ",
		  [](QuillanDialogueHandler &, const DialogueSharedState &, const Script &script) {
			  // Both ledgers were put into the inventory for this row, so the two checks show that
			  // answer 1 takes both away, whichever one the player might think of first.
			  EXPECT_FALSE(script.isObjectInInventory("LEDGER"));
			  EXPECT_FALSE(script.isObjectInInventory("LEDGER2"));
		  } },
		{ "midgame, day 5 and the television station", "ROSA_MIDGAME_PLAYED,DAY_5,BURNED_TV_STATION", "", "", met, "", "",
		  -1, Common::kNoError,
		  kGreet + " | line 16345 QUILLAN 0 | line 16357 QUILLAN 1 | line 16362 PC 0 | line 16366 QUILLAN 2 | "
		  "line 16371 PC 0 | line 16375 QUILLAN 0 | line 16382 QUILLAN 0 | keyword  -> ", nullptr },
		{ "kidnapping", "SIBBA_KIDNAPED", "", "", met, "", "2", -1, Common::kNoError,
		  kGreet + " | line 16391 QUILLAN 0 | menu 407 -> 2 | line 16407 QUILLAN 0 | line 16412 PC 0 | line 16416 QUILLAN 0 | "
		  "line 16422 PC 0 | line 16426 QUILLAN 0 | line 16436 PC 0 | line 16440 QUILLAN 0 | line 16445 PC 0 | "
		  "line 16449 QUILLAN 1 | keyword  -> ",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // Both marks belong to the end of the talk. Answer 2 takes the way through 16407 and
			  // the player's 16412 before it meets the other answer at 16416.
			  EXPECT_TRUE(shared.flags[kSharedSibbaKidnappingHeard]);
			  EXPECT_TRUE(shared.flags[kSharedQuillanSaidFensbyWasOut]);
		  } },
		{ "kidnapping broken off: told nothing, not offered again", "SIBBA_KIDNAPED", "", "", met, "", "1", 16426,
		  Common::kReadingFailed,
		  kGreet + " | line 16391 QUILLAN 0 | menu 407 -> 1 | line 16402 QUILLAN 0 | line 16416 QUILLAN 0 | "
		  "line 16422 PC 0 | line 16426 QUILLAN 0",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // The reverse of the slashes remark: this mark is set even though the talk fails at
			  // 16426, so the comment does not come again, while the two shared marks stay unset
			  // because he never finished.
			  EXPECT_TRUE(h.getState().sibbaKidnapCommentPlayed);
			  EXPECT_FALSE(shared.flags[kSharedSibbaKidnappingHeard]);
			  EXPECT_FALSE(shared.flags[kSharedQuillanSaidFensbyWasOut]);
		  } },
		{ "deaths and Sibba found dead", "SIBBA_FOUND_DEAD", "", "",
		  [](QuillanDialogueHandler &h, DialogueSharedState &, Script &script) {
			  h.getState().firstMeeting = false;
			  // Two queued deaths and the SIBBA_FOUND_DEAD flag are due at once, and the
			  // transcript shows three remark lines, 16571, 16589 and 16596, in a single talk.
			  script.queueRuntimeNpcDeathOrMonsterfy("BUTCHER", 1);
			  script.queueRuntimeNpcDeathOrMonsterfy("TOBBLE", 2);
		  },
		  "", "", -1, Common::kNoError,
		  kGreet + " | line 16571 QUILLAN 3 | line 16589 QUILLAN 1 | line 16596 QUILLAN 3 | keyword  -> ", nullptr },
	};
	ASSERT_EQ(0, runDialogueGameOn(host(), quillanGame(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));

		// In MBLM the introduction ends with topic 403 in place of 402.
		DialogueBench hall(engine, "MBLM");
		prepareConversation(hall, "", "", "", "", -1);
		QuillanDialogueHandler quillan;
		EXPECT_EQ(Common::kNoError, hall.talk(quillan).getCode());
		EXPECT_EQ(kIntro + " | topic 403 | keyword R403 -> ", joinTranscript(hall.callbacks));
		// The same handler is used again, so the second talk starts with the greeting. Its prompt
		// is empty although the first talk ended on R403: the list is not carried over.
		scriptAnswers(hall, "", "");
		EXPECT_EQ(Common::kNoError, hall.talk(quillan).getCode());
		EXPECT_EQ(kGreet + " | keyword  -> ", joinTranscript(hall.callbacks));
	}));
}

// Keywords are separated by bars, and a list that ends with a bar supplies a last empty word,
// which ends the talk. The farewell rows need no such bar, because 15922 ends the talk by itself.
TEST_F(QuillanDialogueTest, KeywordTopics) {
	// From day 5 means that day or later: the DAY_6 row still gets LATE433. That row also opens
	// menu 428 twice, and the answer decides the next topic, 429 after answer 1 and 432 after
	// answer 2.
	const Row rows[] = {
		{ "the farewell topic typed", "", "", "", met, "bye", "", -1, Common::kNoError,
		  kGreet + " | keyword  -> bye | line 15922 QUILLAN 3", nullptr },
		{ "his own farewell line", "", "", "", met, "#409", "", -1, Common::kNoError,
		  kGreet + " | keyword  -> R409 | line 15922 QUILLAN 3", nullptr },
		{ "topics 411 and 416, then 418 before day 5", "", "", "", met, "#411|#416|#418|", "", -1, Common::kNoError,
		  kGreet + " | keyword  -> R411 | line 15711 QUILLAN 0 | line 15718 PC 0 | line 15722 QUILLAN 0 | topic 412 | "
		  "keyword R412 -> R416 | line 15734 QUILLAN 0 | line 15741 PC 0 | line 15745 QUILLAN 0 | line 15752 PC 0 | "
		  "line 15756 QUILLAN 0 | line 15762 PC 0 | line 15766 QUILLAN 0 | topic 417 | keyword R417 -> R418 | "
		  "line 15776 QUILLAN 3 | line 15778 QUILLAN 2 | topic 422 | keyword R422 -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // Topics 411, 416 and 418 each replace the list, from R412 to R417 to R422. One
			  // shared mark records that a keyword topic was heard.
			  EXPECT_TRUE(shared.flags[kSharedQuillanKeywordTopicHeard]);
			  // Before day 5 topic 418 plays the short version without 15777, and that does not
			  // count as having discussed the slashes.
			  EXPECT_FALSE(h.getState().slashesDiscussed);
		  } },
		{ "topic 419 from day 5", "DAY_5", "", "", metLate, "#419|", "", -1, Common::kNoError,
		  kGreet + " | keyword  -> R419 | " + kSlashes + " | topic 422 | keyword R422/LATE423 -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // From day 5 the full version plays, both slashes marks are set and LATE423 joins
			  // the list.
			  EXPECT_TRUE(h.getState().slashesDiscussed);
			  EXPECT_TRUE(shared.flags[kSharedQuillanSlashesRemarkHeard]);
		  } },
		{ "topic 425, both answers, from day 5", "DAY_6", "", "", met, "#425|#427|", "1,2", -1, Common::kNoError,
		  kGreet + " | keyword  -> R425 | line 15793 QUILLAN 0 | menu 428 -> 1 | line 15806 QUILLAN 1 | line 15812 PC 0 | "
		  "line 15816 QUILLAN 2 | topic 429 | keyword R429 -> R427 | line 15793 QUILLAN 0 | menu 428 -> 2 | "
		  "line 15823 QUILLAN 0 | line 15828 PC 0 | line 15832 QUILLAN 1 | line 15837 PC 0 | line 15842 QUILLAN 2 | "
		  "line 15851 QUILLAN 0 | topic 432 | keyword R432/LATE433 -> ", nullptr },
		{ "late topics are silent before day 5", "DAY_4", "", "", met, "#434|#440|#447|#436|#452|zzz|", "", -1,
		  Common::kNoError,
		  kGreet + " | keyword  -> R434 | keyword  -> R440 | keyword  -> R447 | keyword  -> R436 | keyword  -> R452 | "
		  "keyword  -> zzz | line 15929 QUILLAN 0 | keyword  -> ",
		  [](QuillanDialogueHandler &, const DialogueSharedState &shared, const Script &) {
			  // The five late topics get no answer at all and leave the prompt as it was. The
			  // unknown word zzz is treated differently and brings 15929.
			  EXPECT_FALSE(shared.flags[kSharedQuillanLateTopicHeard]);
		  } },
		{ "topic 435 from day 5 empties the list", "DAY_5", "", "", metLate, "#411|#435|", "", -1, Common::kNoError,
		  kGreet + " | keyword  -> R411 | line 15711 QUILLAN 0 | line 15718 PC 0 | line 15722 QUILLAN 0 | topic 412 | "
		  "keyword R412 -> R435 | line 15861 QUILLAN 3 | line 15868 PC 0 | line 15872 QUILLAN 0 | line 15877 PC 0 | "
		  "line 15882 QUILLAN 0 | keyword  -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &shared, const Script &) {
			  // Topic 435 sets four marks at once, including the two for the slashes, although
			  // kSlashes is not spoken. It also clears the R412 list, so the last prompt is empty.
			  EXPECT_TRUE(shared.flags[kSharedQuillanLateTopicHeard]);
			  EXPECT_TRUE(shared.flags[kSharedQuillanLateTopicFollowUp]);
			  EXPECT_TRUE(shared.flags[kSharedQuillanSlashesRemarkHeard]);
			  EXPECT_TRUE(h.getState().slashesDiscussed);
		  } },
		{ "glue from day 5, asked twice", "DAY_5", "", "", metLate, "#447|#450|#446|", "1", -1, Common::kNoError,
		  kGreet + " | keyword  -> R447 | line 16635 QUILLAN 0 | menu 451 -> 1 | line 16648 QUILLAN 2 | " + kRefresh +
		      " | keyword  -> R450 | line 16653 QUILLAN 2 | keyword  -> R446 | line 16629 QUILLAN 0 | keyword  -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &, const Script &script) {
			  // Topic 447 opens menu 451 and answer 1 hands over the glue. After that 450 brings
			  // just 16653 and 446 brings 16629, with no second menu.
			  EXPECT_TRUE(h.getState().glueGiven);
			  EXPECT_TRUE(script.isObjectInInventory("GLUE"));
		  } },
		{ "glue declined", "DAY_5", "", "", metLate, "#448|", "2", -1, Common::kNoError,
		  kGreet + " | keyword  -> R448 | line 16635 QUILLAN 0 | menu 451 -> 2 | line 16653 QUILLAN 2 | keyword  -> ",
		  [](QuillanDialogueHandler &h, const DialogueSharedState &, const Script &) { EXPECT_FALSE(h.getState().glueGiven); } },
	};
	ASSERT_EQ(0, runDialogueGameOn(host(), quillanGame(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		runConversationRows(bench, rows, ARRAYSIZE(rows));

		// In his own hall the room adds to topic 418 and answers topic 436.
		DialogueBench hall(engine, "mblm");
		// The room name is in lower case here and in upper case in GreetingAndRemarks, and the
		// hall's own topics are reached both ways. Topic 437 would get no answer from the handler
		// outside the hall's rules unless its conditions held, so the room is chosen before the
		// talk starts.
		prepareConversation(hall, "DAY_5", "", "#418|#437|", "", -1);
		QuillanDialogueHandler quillan;
		// Set by hand to the same state as metLate, since this talk does not go through a row and
		// its setup.
		quillan.getState().firstMeeting = false;
		quillan.getState().dayFiveCommentPlayed = true;
		EXPECT_EQ(Common::kNoError, hall.talk(quillan).getCode());
		EXPECT_EQ(kGreet + " | keyword  -> R418 | " + kSlashes + " | topic 422 | keyword R422/LATE423/ROOM424 -> R437 | "
		          "line 15896 QUILLAN 0 | line 15906 PC 0 | line 15910 QUILLAN 2 | topic 438 | keyword R438 -> ",
		          joinTranscript(hall.callbacks));
	}));
}

// Thirteen booleans take one byte each, and firstMeeting is the one that starts as true. The
// keyword list is not part of the save, unlike Pemmard's topic text and slot.
TEST_F(QuillanDialogueTest, SavedStateIsThirteenBytes) {
	QuillanDialogueHandler quillan;
	EXPECT_EQ("01 00 00 00 00 00 00 00 00 00 00 00 00", hexBytes(savedHandlerBytes(quillan)));
	quillan.getState().firstMeeting = false;
	quillan.getState().glueGiven = true;
	quillan.getState().sibbaFoundDeadCommentPlayed = true;
	const Common::Array<byte> bytes = savedHandlerBytes(quillan);
	// The first byte is the cleared firstMeeting, and the fourth and thirteenth are the two
	// booleans set above.
	EXPECT_EQ("00 00 00 01 00 00 00 00 00 00 00 00 01", hexBytes(bytes));
	QuillanDialogueHandler loaded;
	// Loads into a second, untouched handler, so the value checked next can only come from the
	// bytes. ASSERT stops the test here if loading fails, since the later checks would then mean
	// nothing.
	ASSERT_TRUE(loadHandlerBytes(loaded, bytes));
	EXPECT_TRUE(loaded.getState().glueGiven);
	// Resetting a loaded handler must bring back the starting values, with 01 in front: clearing
	// every byte to zero would lose the introduction.
	loaded.resetState();
	EXPECT_EQ("01 00 00 00 00 00 00 00 00 00 00 00 00", hexBytes(savedHandlerBytes(loaded)));
}

} // namespace
