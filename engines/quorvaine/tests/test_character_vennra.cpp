// Vennra: the two story events, the evidence and the purse, the reward, her remarks and her
// keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/vennra.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class VennraDialogueTest : public Testing::HostFixture {};

// The order here is the order of names in the flagsAfter column. The first three are story events
// she clears once they have played; the others are marks she sets for evidence. Conditions that
// rows only set, such as HAVE_BOTH_LEDGERS, are left out and do not appear in the expected
// strings.
const char *const kWatchedFlags[] = {
	"KILLED_SIBBA1", "VNR_S_SUICIDE_NOTE", "BRING_SIBBA_TO_SHERIFF", "SHOWN_PHOTO_OF_CORPSE_AROUN",
	"SHOWN_LEDGERS_TO_ANYONE_OTH", "SHOWN_PHOTO_OF_OAKHURST_PEM", "SHOWN_EVIDENCE_OF_BLACKMAIL",
	"SHOWN_EVIDENCE_SHERIFF_OWNS",
};

// The watched flags that are set, comma-separated.
Common::String setFlags(const Script &script) {
	Common::String out;
	for (const char *flag : kWatchedFlags) {
		// The comma goes in front of the second and later names, so one flag gives "KILLED_SIBBA1"
		// and no flag gives an empty string.
		if (script.getFlagValue(flag))
			out += (out.empty() ? "" : ",") + Common::String(flag);
	}
	return out;
}

// The shared facts she writes: booleans 10, 11, 12, 14, 15, then integers 4 to 8.
Common::String sharedFacts(const DialogueSharedState &shared) {
	Common::String out;
	// Index 13 is skipped, so a digit's position is not its index minus 10: "00010" means
	// flags[14].
	for (int f : { 10, 11, 12, 14, 15 })
		out += shared.flags[f] ? "1" : "0";
	out += " ";
	// One digit per value, so "00010" means values[7] is 1. A value above 9 would widen the string
	// and shift the positions after it.
	for (int v = 4; v <= 8; v++)
		out += Common::String::format("%d", shared.values[v]);
	return out;
}

// The photo flag in its short spelling, and the objects she hands out or takes.
TownScriptBuilder vennraTown() {
	TownScriptBuilder town = SampleTown::builder();
	addFlags(town, { "KILLED_SIBBA1", "VNR_S_SUICIDE_NOTE", "BRING_SIBBA_TO_SHERIFF", "HAVE_BOTH_LEDGERS",
	                 "SHOWN_PHOTO_OF_CORPSE_AROUN", "SHOWN_LEDGERS_TO_ANYONE_OTH", "SHOWN_PHOTO_OF_OAKHURST_PEM",
	                 "SHOWN_EVIDENCE_OF_BLACKMAIL", "SHOWN_EVIDENCE_SHERIFF_OWNS", "SHERIFF_IN_DINER" });
	town.add(roomObject("S_PURSE", "RAH"));
	town.add(roomObject("REWARD_MONEY", "BANK"));
	ObjectRecord signout = roomObject("SIGNOUT", "VNREXT");
	// Hidden in both fields from the start, so that finding the sheet visible later proves the
	// suicide scene revealed it.
	signout.visible = signout.runtimeVisible = false;
	town.add(signout);
	return town;
}

// One talk with its starting state and whole expected outcome. Unlike the Talk tables, rows here
// do not build on each other: each gets a handler of its own and the reward from one row is gone
// in the next.
struct VennraRow {
	const char *what;
	std::vector<const char *> flags;
	// The event and evidence table sets this to true and still expects no introduction, which
	// shows that those cases are handled ahead of it.
	bool introPending;
	// Either this or purseCarried is enough to bring up menu 163 in the scene about Sibba's death.
	bool purseHandedOver;
	bool purseCarried;
	const char *presented;
	// Given to the keyword prompts in order. "#166" shows up in the transcript as R166, "!bye" as
	// BYE, and other words as typed. Once the list is used up, the prompt logs an empty answer and
	// the talk ends.
	std::vector<const char *> keywords;
	std::vector<int> menus;
	// The script line made to fail, or -1 for none. The failing line itself still appears in the
	// transcript.
	int failOnLine;
	Common::ErrorCode code;
	Common::String transcript;
	// Compared in full, so a flag set by mistake fails the row just as a missing one does.
	const char *flagsAfter;
	const char *shared;
	bool reward; // the reward money is in the inventory afterwards
};

void runVennraRows(DialogueBench &bench, const VennraRow *rows, uint count) {
	for (uint i = 0; i < count; i++) {
		const VennraRow &r = rows[i];
		// The checks below are non-fatal, so one wrong column does not hide the others or stop the
		// later rows; the trace tells which row a failure belongs to.
		SCOPED_TRACE(r.what);
		startRow(bench, r.flags, r.keywords, r.menus);
		if (r.purseCarried)
			bench.script().addRuntimeObjectToInventory("S_PURSE");
		// Assigned for each row, -1 included, so a failure asked for by one row cannot reach the
		// next.
		bench.callbacks.failOnLine = r.failOnLine;
		VennraDialogueHandler vennra;
		vennra.state.introPending = r.introPending;
		vennra.state.purseHandedOver = r.purseHandedOver;
		EXPECT_EQ(r.code, bench.talk(vennra, r.presented).getCode());
		EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
		EXPECT_STREQ(r.flagsAfter, setFlags(bench.script()).c_str());
		EXPECT_STREQ(r.shared, sharedFacts(bench.shared).c_str());
		EXPECT_EQ(r.reward, bench.script().isObjectInInventory("REWARD_MONEY"));
	}
}

TEST_F(VennraDialogueTest, EventsEvidencePurseAndReward) {
	const VennraRow table[] = {
		{ "killed Sibba: before any object", { "KILLED_SIBBA1" }, true, false, false, "CHECKBOOK", {}, {}, -1,
		  Common::kNoError, "line 15583 VENNRA 2", "", "00000 00000", false },
		{ "killed Sibba, failing line: the event stays", { "KILLED_SIBBA1" }, true, false, false, "", {}, {}, 15583,
		  Common::kReadingFailed, "line 15583 VENNRA 2", "KILLED_SIBBA1", "00000 00000", false },
		{ "suicide note, Sibba alive", { "VNR_S_SUICIDE_NOTE", "SIBBA_FOUND_ALIVE" }, true, false, false, "S_PURSE", {},
		  {}, -1, Common::kNoError, "fst GRAPHIC/FST/C043K.FST", "", "01100 00000", false },
		{ "suicide note", { "VNR_S_SUICIDE_NOTE" }, true, false, false, "", {}, {}, -1, Common::kNoError,
		  "fst GRAPHIC/FST/C043.FST", "", "01100 00000", false },
		{ "the purse", {}, true, false, true, "s_purse", {}, {}, -1, Common::kNoError, "line 15621 VENNRA 3", "",
		  "00000 00000", true },
		{ "the purse, failing line: no reward", {}, true, false, true, "S_PURSE", {}, {}, 15621, Common::kReadingFailed,
		  "line 15621 VENNRA 3", "", "00000 00000", false },
		{ "corpse photocopy", {}, true, false, false, "CASKET_PHOTOCOPY", {}, {}, -1, Common::kNoError,
		  "line 15318 VENNRA 0", "SHOWN_PHOTO_OF_CORPSE_AROUN", "00000 00010", false },
		{ "one ledger is no evidence", {}, true, false, false, "LEDGER", {}, {}, -1, Common::kNoError,
		  "line 15311 VENNRA 0", "", "00000 00000", false },
		{ "both ledgers", { "HAVE_BOTH_LEDGERS" }, true, false, false, "LEDGER2", {}, {}, -1, Common::kNoError,
		  "line 15318 VENNRA 0", "SHOWN_LEDGERS_TO_ANYONE_OTH", "00000 00100", false },
		{ "photo of two (short flag spelling)", {}, true, false, false, "PHOTO_OF_OAKHURST_PEMMARD", {}, {}, -1,
		  Common::kNoError, "line 15326 VENNRA 2", "SHOWN_PHOTO_OF_OAKHURST_PEM", "00000 00001", false },
		{ "blackmail", {}, true, false, false, "checkbook", {}, {}, -1, Common::kNoError, "line 15333 VENNRA 2",
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "00000 10000", false },
		{ "deed photocopy, failing: the marks stay", {}, true, false, false, "TV_DEED_PHOTOCOPY", {}, {}, 15342,
		  Common::kReadingFailed, "line 15342 VENNRA 0", "SHOWN_EVIDENCE_SHERIFF_OWNS", "00000 01000", false },
		{ "anything else", {}, true, false, false, "SHOVEL", {}, {}, -1, Common::kNoError, "line 15311 VENNRA 0", "",
		  "00000 00000", false },
		{ "Sibba brought back: the reward", { "BRING_SIBBA_TO_SHERIFF" }, true, false, false, "", { "#166" }, {}, -1,
		  Common::kNoError, "line 15566 VENNRA 2 | line 15570 PC 0 | line 15575 VENNRA 1", "", "00000 00000", true },
	};
	ASSERT_EQ(0, runDialogueGame(host(), vennraTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runVennraRows(bench, table, ARRAYSIZE(table));

		// The suicide scene shows the sign-out sheet; the purse hand-over hides the purse.
		startRow(bench, { "VNR_S_SUICIDE_NOTE" }, {}, {});
		// One handler goes through both talks; startRow is given only the bench.
		VennraDialogueHandler vennra;
		EXPECT_EQ(Common::kNoError, bench.talk(vennra).getCode());
		EXPECT_TRUE(bench.script().findRuntimeObject("VNREXT", "SIGNOUT")->visible);
		startRow(bench, {}, {}, {});
		bench.script().addRuntimeObjectToInventory("S_PURSE");
		EXPECT_EQ(Common::kNoError, bench.talk(vennra, "S_PURSE").getCode());
		EXPECT_FALSE(bench.script().findRuntimeObject("", "S_PURSE")->visible);
		// This is what later brings up menu 163 although the purse is no longer carried, as the
		// row "purse handed over before" shows.
		EXPECT_TRUE(vennra.state.purseHandedOver);
	}));
}

TEST_F(VennraDialogueTest, GreetingRemarksAndSibbaFoundDead) {
	const Common::String intro = "line 14997 VENNRA 0 | menu 159 -> ";
	// Common to answers 1, 2 and 0. It ends by setting topic 160, so keyword prompts after an
	// introduction read R160, while talks without one start with an empty topic. The greeting
	// follows it: 15352, or 15359 when SIBBA_KIDNAPED is set.
	const Common::String introEnd = "line 15046 VENNRA 2 | line 15050 VENNRA 0 | line 15055 VENNRA 0 | topic 160";
	const Common::String dead = "line 15352 VENNRA 0 | line 15589 VENNRA 3 | menu 162 -> ";
	// The next menu depends on the purse: 163 if it is carried or was handed over before, 164 if
	// neither. In menu 163, answer 1 plays 15621 and gives the reward, even for a purse handed
	// over earlier; answer 2 plays 15626 and gives nothing.
	const Common::String deadAnswer1 = dead + "1 | line 15600 VENNRA 2 | line 15605 PC 0 | line 15609 VENNRA 2";
	// Answer 1 to the introduction sets flags[10], shown as "10000"; answers 2 and 0 do not. The
	// "00010" in the answer 2 row goes with SIBBA_KIDNAPED rather than with the answer, since the
	// keyword table expects it without any introduction. When several remarks are due, they all
	// play in a single talk.
	const VennraRow table[] = {
		{ "introduction, answer 1", {}, true, false, false, "", {}, { 1 }, -1, Common::kNoError,
		  intro + "1 | line 15009 VENNRA 1 | line 15014 PC 0 | line 15018 VENNRA 0 | line 15022 PC 0 | " + introEnd +
		      " | line 15352 VENNRA 0 | keyword R160 -> ",
		  "", "10000 00000", false },
		{ "introduction, answer 2, Sibba kidnapped", { "SIBBA_KIDNAPED" }, true, false, false, "", {}, { 2 }, -1,
		  Common::kNoError,
		  intro + "2 | line 15026 VENNRA 0 | line 15031 PC 0 | line 15035 VENNRA 0 | line 15042 PC 0 | " + introEnd +
		      " | line 15359 VENNRA 0 | keyword R160 -> ",
		  "", "00010 00000", false },
		{ "introduction left", {}, true, false, false, "", {}, { 0 }, -1, Common::kNoError,
		  intro + "0 | " + introEnd + " | line 15352 VENNRA 0 | keyword R160 -> ", "", "00000 00000", false },
		{ "day five, Sibba alive", { "DAY_5", "SIBBA_FOUND_ALIVE" }, false, false, false, "", {}, { 1 }, -1,
		  Common::kNoError,
		  "line 15352 VENNRA 0 | line 15383 VENNRA 0 | menu 161 -> 1 | line 15395 VENNRA 0 | line 15401 PC 0 | "
		  "line 15406 VENNRA 3 | keyword  -> ",
		  "", "00000 00000", false },
		{ "day five, Sibba alive, answer 2", { "DAY_5", "SIBBA_FOUND_ALIVE" }, false, false, false, "", {}, { 2 }, -1,
		  Common::kNoError, "line 15352 VENNRA 0 | line 15383 VENNRA 0 | menu 161 -> 2 | line 15411 VENNRA 0 | keyword  -> ",
		  "", "00000 00000", false },
		{ "all five remarks, in order", { "BURNED_TV_STATION", "PC_ESCAPED_JAIL", "BOLT_OF_CLOTH_TAKEN",
		                                  "BARBER_POLE_STOLEN", "SCRATCHED_PIBBLE" },
		  false, false, false, "", {}, {}, -1, Common::kNoError,
		  "line 15352 VENNRA 0 | line 15429 VENNRA 0 | line 15438 VENNRA 3 | line 15444 PC 0 | line 15450 VENNRA 2 | "
		  "line 15458 VENNRA 0 | line 15506 VENNRA 3 | line 15522 VENNRA 3 | keyword  -> ",
		  "", "00000 00000", false },
		{ "Sibba dead on day five: both comments, no purse to offer", { "DAY_5", "SIBBA_FOUND_DEAD" }, false, false,
		  false, "", {}, { 1, 1 }, -1, Common::kNoError,
		  "line 15352 VENNRA 0 | line 15418 VENNRA 3 | line 15589 VENNRA 3 | menu 162 -> 1 | line 15600 VENNRA 2 | "
		  "line 15605 PC 0 | line 15609 VENNRA 2 | menu 164 -> 1 | keyword  -> ",
		  "", "00000 00000", false },
		{ "Sibba dead, purse carried: handed over", { "SIBBA_FOUND_DEAD" }, false, false, true, "", {}, { 1, 1 }, -1,
		  Common::kNoError, deadAnswer1 + " | menu 163 -> 1 | line 15621 VENNRA 3 | keyword  -> ", "", "00000 00000",
		  true },
		{ "Sibba dead, purse handed over before: the reward again", { "SIBBA_FOUND_DEAD" }, false, true, false, "", {},
		  { 1, 1 }, -1, Common::kNoError, deadAnswer1 + " | menu 163 -> 1 | line 15621 VENNRA 3 | keyword  -> ", "",
		  "00000 00000", true },
		{ "Sibba dead, purse kept", { "SIBBA_FOUND_DEAD" }, false, false, true, "", {}, { 1, 2 }, -1, Common::kNoError,
		  deadAnswer1 + " | menu 163 -> 2 | line 15626 VENNRA 2 | keyword  -> ", "", "00000 00000", false },
		{ "Sibba dead, answer 2", { "SIBBA_FOUND_DEAD" }, false, false, false, "", {}, { 2 }, -1, Common::kNoError,
		  dead + "2 | line 15630 VENNRA 3 | keyword  -> ", "", "00000 00000", false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), vennraTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runVennraRows(bench, table, ARRAYSIZE(table));

		// A remark whose line fails is not told again; the ones after it wait for the next talk.
		VennraDialogueHandler vennra;
		// Without the introduction, the talk goes from the greeting straight to the remarks.
		vennra.state.introPending = false;
		startRow(bench, { "SCRATCHED_PIBBLE", "BARBER_POLE_STOLEN", "BOLT_OF_CLOTH_TAKEN" }, {}, {});
		bench.callbacks.failOnLine = 15444;
		EXPECT_EQ(Common::kReadingFailed, bench.talk(vennra).getCode());
		// The last argument keeps the flags of the previous talk: none is listed here, yet the
		// remaining remark, 15458, still plays. The one that broke off is not taken up again.
		startRow(bench, {}, {}, {}, true);
		EXPECT_EQ(Common::kNoError, bench.talk(vennra).getCode());
		EXPECT_STREQ("line 15352 VENNRA 0 | line 15458 VENNRA 0 | keyword  -> ",
		             joinTranscript(bench.callbacks.transcript).c_str());
		// The layout is introPending, purseHandedOver, then seven remarkMade entries. The three 01
		// bytes are remarkMade[1] to remarkMade[3]: the remark completed, the one broken off and
		// the one told in the second talk.
		EXPECT_EQ("00 00 00 01 01 01 00 00 00", hexBytes(savedHandlerBytes(vennra)));
		vennra.resetState();
		// After a reset only introPending is true, and the told remarks are forgotten.
		EXPECT_EQ("01 00 00 00 00 00 00 00 00", hexBytes(savedHandlerBytes(vennra)));
		// The final byte is 5 on purpose: a nonzero byte other than 1 has to load as true, and at
		// index 8 it belongs to remarkMade[6]. A refused load stops the test here, since the two
		// checks after it would mean nothing.
		ASSERT_TRUE(loadHandlerBytes(vennra, { 0, 1, 0, 0, 0, 0, 0, 0, 5 }));
		EXPECT_TRUE(vennra.state.purseHandedOver);
		EXPECT_TRUE(vennra.state.remarkMade[6]);
	}));
}

// introPending is false in every row, so the first prompt has an empty topic. An answer may set a
// new one: "#173" away from the diner makes the next prompt read R174, and "#172" in the diner
// makes it R175. Answers that set no topic leave the prompt as it was.
TEST_F(VennraDialogueTest, KeywordTopics) {
	const Common::String hello = "line 15352 VENNRA 0 | ";
	// Replaces the other greeting when SIBBA_KIDNAPED is set. flags[14] is set along with it,
	// hence "00010" in each row that starts this way.
	const Common::String kidnapped = "line 15359 VENNRA 0 | ";
	const VennraRow table[] = {
		{ "generic farewell before anything happened to Sibba", {}, false, false, false, "", { "!bye" }, {}, -1,
		  Common::kNoError, hello + "keyword  -> BYE | line 15299 VENNRA 1", "", "00000 00000", false },
		{ "her own farewell, Sibba kidnapped: silent", { "SIBBA_KIDNAPED" }, false, false, false, "", { "#165", "#178" },
		  {}, -1, Common::kNoError, kidnapped + "keyword  -> R165", "", "00010 00000", false },
		{ "farewell once Sibba is found alive: silent", { "SIBBA_FOUND_ALIVE" }, false, false, false, "", { "bye" }, {},
		  -1, Common::kNoError, hello + "keyword  -> bye", "", "00000 00000", false },
		{ "166 before the kidnapping", {}, false, false, false, "", { "#166" }, {}, -1, Common::kNoError,
		  hello + "keyword  -> R166 | line 15065 VENNRA 1 | fst GRAPHIC/FST/C091.FST | keyword  -> ", "", "00000 00000",
		  false },
		{ "166 after it, sheriff in the diner", { "SIBBA_KIDNAPED", "SHERIFF_IN_DINER" }, false, false, false, "",
		  { "#166" }, {}, -1, Common::kNoError,
		  kidnapped + "keyword  -> R166 | line 15075 VENNRA 3 | line 15081 VENNRA 3 | topic 171 | keyword R171 -> ", "",
		  "00010 00000", false },
		{ "166 once Sibba is dead", { "SIBBA_FOUND_DEAD" }, false, false, false, "", { "#166" }, { 0 }, -1,
		  Common::kNoError,
		  hello + "line 15589 VENNRA 3 | menu 162 -> 0 | keyword  -> R166 | line 15075 VENNRA 3 | keyword  -> ", "",
		  "00000 00000", false },
		{ "173 away from the diner", {}, false, false, false, "", { "#173" }, {}, -1, Common::kNoError,
		  hello + "keyword  -> R173 | line 15094 VENNRA 0 | line 15096 VENNRA 0 | topic 174 | keyword R174 -> ", "",
		  "00000 00000", false },
		{ "176 and 190 in the diner: nothing; 172 there", { "SHERIFF_IN_DINER" }, false, false, false, "",
		  { "#176", "#190", "#186", "#172" }, {}, -1, Common::kNoError,
		  hello + "keyword  -> R176 | keyword  -> R190 | keyword  -> R186 | keyword  -> R172 | line 15094 VENNRA 0 | "
		          "line 15096 VENNRA 0 | topic 175 | keyword R175 -> ",
		  "", "00000 00000", false },
		{ "176, 186 and 189 away from the diner", {}, false, false, false, "", { "#176", "#186", "#189" }, {}, -1,
		  Common::kNoError,
		  hello + "keyword  -> R176 | line 15107 VENNRA 0 | line 15111 VENNRA 0 | topic 177 | keyword R177 -> R186 | "
		          "line 15234 VENNRA 0 | topic 187 | keyword R187 -> R189 | line 15246 VENNRA 0 | line 15247 VENNRA 0 | "
		          "topic 191 | keyword R191 -> ",
		  "", "00000 00000", false },
		{ "178, and 182 sets the common topic", {}, false, false, false, "", { "#178", "#182" }, {}, -1,
		  Common::kNoError,
		  hello + "keyword  -> R178 | line 15125 VENNRA 1 | line 15130 PC 0 | line 15134 VENNRA 0 | keyword  -> R182 | "
		          "line 15191 VENNRA 0 | line 15197 PC 0 | line 15201 VENNRA 0 | line 15202 VENNRA 0 | "
		          "line 15203 VENNRA 0 | line 15212 PC 0 | line 15216 VENNRA 0 | line 15221 PC 0 | line 15225 VENNRA 0 | "
		          "topic 184 | keyword R184 -> ",
		  "", "00001 00000", false },
		{ "192 before the kidnapping: silent; 194 nothing; other words: no-match", {}, false, false, false, "",
		  { "#192", "#194", "what?" }, {}, -1, Common::kNoError,
		  hello + "keyword  -> R192 | keyword  -> R194 | keyword  -> what? | line 15305 VENNRA 0 | keyword  -> ", "",
		  "00000 00000", false },
		{ "192 after the kidnapping ends the talk", { "SIBBA_KIDNAPED" }, false, false, false, "", { "#192", "#178" },
		  { 1 }, -1, Common::kNoError,
		  kidnapped + "keyword  -> R192 | line 15262 VENNRA 2 | menu 193 -> 1 | line 15277 VENNRA 3 | "
		              "fst GRAPHIC/FST/C070.FST",
		  "", "00010 00000", false },
		{ "192, menu left", { "SIBBA_KIDNAPED" }, false, false, false, "", { "#192" }, { 0 }, -1, Common::kNoError,
		  kidnapped + "keyword  -> R192 | line 15262 VENNRA 2 | menu 193 -> 0 | line 15283 VENNRA 3 | "
		              "fst GRAPHIC/FST/C070.FST",
		  "", "00010 00000", false },
		{ "a failing topic line ends the talk", {}, false, false, false, "", { "#173", "#178" }, {}, 15096,
		  Common::kReadingFailed, hello + "keyword  -> R173 | line 15094 VENNRA 0 | line 15096 VENNRA 0", "",
		  "00000 00000", false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), vennraTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runVennraRows(bench, table, ARRAYSIZE(table));
	}));
}

} // namespace
