// Orrick, the sheriff: arrests and arrival checks, the evidence he is shown, his greetings,
// news and remarks, and his keyword topics.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/orrick.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Fixture for the whole suite, adding nothing of its own to HostFixture. The table-driven tests
// run one scripted game each: startRow prepares a row's flags, keywords and menu answers, a new
// handler plays the talk, and the recorded transcript is compared as one string together with the
// flags, shared values and handler state left behind. The preparation has to come before the row's
// own inventory, shared values and handler presets, because later rows expect earlier changes to
// be gone. Two parts differ: one test keeps a single handler through several talks, and the last
// checks saved bytes without running a game.
class OrrickDialogueTest : public Testing::HostFixture {};

// The order here is also the order in which carried() lists names, so expected strings such as
// "LEDGER,LEDGER2" depend on it. A new evidence object belongs in this list, or its disappearance
// from the inventory would go unnoticed.
const char *const kEvidenceObjects[] = { "CHECKBOOK", "CHECKBOOK_PHOTOCOPY", "NOTE", "NOTE_PHOTOCOPY", "TV_DEED",
	                                     "TV_DEED_PHOTOCOPY", "LEDGER", "LEDGER2", "CASKET_PHOTO", "CASKET_PHOTOCOPY",
	                                     "GOOJF_CARD" };

// The actions he queues send the player to rooms named after them, so the transcript shows
// which ran. The photo flag uses its short spelling. The three characters whose deaths he
// remarks on live in the town (a missing record would count as dead).
TownScriptBuilder orrickTown() {
	TownScriptBuilder town = SampleTown::builder();
	// Flags that the rows set or read back, added on top of those in the sample town.
	addFlags(town, { "ARREST_FLAG", "PC_HAS_GOOJF_CARD", "SHERIFF_IN_DINER", "HAVE_BOTH_LEDGERS", "ROSAL_MIDGAME_PLAYED",
	                 "SHOWN_PHOTO_OF_OAKHURST_PEM", "SHOWN_PHOTO_OF_CORPSE_AROUN", "SHOWN_LEDGERS_TO_ANYONE_OTH",
	                 "SHOWN_EVIDENCE_OF_BLACKMAIL", "SHOWN_EVIDENCE_SHERIFF_OWNS", "ORRICK_INTRODUCED", "MOVE_SHERIFF" });
	// Each object starts in a room, not in the inventory, so a row carries just what it adds
	// itself. The arrest test also reads the card's record without a null check, so that record
	// must exist.
	for (const char *object : kEvidenceObjects)
		town.add(roomObject(object, "SHED"));
	for (const char *name : { "TOBBLE", "QUILLAN", "ASHDALE" })
		town.add(roomCharacter(name));
	// Each command leads to a different room so that the transcripts can tell them apart: the
	// expected text is action("CHAIR"), action("POLICE") or action("LEDGERBUST").
	town.command("PC_FRY_DADDY_1", "CHANGE_ROOM", "CHAIR");
	town.command("CALL_POLICE", "CHANGE_ROOM", "POLICE");
	town.command("LEDGER_BUST", "CHANGE_ROOM", "LEDGERBUST");
	return town;
}

// Builds the transcript text of one queued room change. The same description appears twice, first
// applied and then queued: action("CHAIR") gives "apply room=CHAIR state=0 ... music= | queue
// room=CHAIR state=0 ... music=".
Common::String action(const char *room) {
	const Common::String r = Common::String::format("room=%s state=0 current=0 restart=0 entrance= music=", room);
	return "apply " + r + " | queue " + r;
}

// The watched flags that are set, comma-separated.
Common::String flagsSet(const Script &script, std::initializer_list<const char *> watched) {
	// The result follows the order of the watched list, not the order in which flags were set.
	// With A, B and C watched and C and A set, it is "A,C"; with none set it is empty.
	Common::String out;
	for (const char *flag : watched) {
		// The comma goes in front of each name but the first, so there is no trailing one to
		// strip.
		if (script.getFlagValue(flag))
			out += (out.empty() ? "" : ",") + Common::String(flag);
	}
	return out;
}

// The evidence objects the player visibly carries, comma-separated.
Common::String carried(const Script &script) {
	Common::String out;
	for (const char *object : kEvidenceObjects) {
		// The lookup may give null, so the pointer is tested before its visible field is read.
		const ObjectRecord *o = script.findRuntimeObject("", object);
		// Being in the inventory is not enough: an object that Orrick has hidden must drop out of
		// the list as well, which is how rows detect that he took something.
		if (script.isObjectInInventory(object) && o && o->visible)
			out += (out.empty() ? "" : ",") + Common::String(object);
	}
	return out;
}

TEST_F(OrrickDialogueTest, ArrestsAndArrivalChecks) {
	// One talk with its starting conditions and the results expected of it. The rows are filled in
	// by position, so a field added or moved here shifts the meaning of each row below.
	struct Row {
		const char *what;
		const char *room;
		std::vector<const char *> flags;
		// Puts the card object itself in the inventory. This is separate from PC_HAS_GOOJF_CARD,
		// which a row lists among its flags.
		bool cardCarried;
		// Name of the object shown to Orrick when the talk starts. Several rows present one
		// although an arrest or arrival check is due, to prove that the check wins and the object
		// gets no reply.
		const char *presented;
		// Answers given to the menus in the order they open.
		std::vector<int> menus;
		// Id of the line whose playback fails, or -1 for none. The failing line still appears in
		// the transcript, as the last entry.
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		// Watched flags still set after the talk, in the order of the list passed to flagsSet
		// below. The bedroom row therefore reads "SD_TALKED_OF_CARD,BRING_SIBBA_TO_SHERIFF",
		// although the talk set the first and the row set the second.
		const char *flagsAfter;
		int rescueValue; // shared integer 1 afterwards
	};
	const Row table[] = {
		{ "only the first arrest line, then the bust record", "START",
		  { "ARREST_FLAG", "PC_BUSTED_KILLED_QUILLAN", "PC_BUSTED_KILLED_TOBBLE", "KILLED_TOBBLE", "BUSTED_TWICE" },
		  false, "", {}, -1, Common::kNoError, "line 14550 ORRICK 2 | line 14625 ORRICK 2",
		  "PC_BUSTED_KILLED_TOBBLE,KILLED_TOBBLE", 0 },
		{ "Tobble's row clears both its flags", "START", { "ARREST_FLAG", "PC_BUSTED_KILLED_TOBBLE", "KILLED_TOBBLE" },
		  false, "", {}, -1, Common::kNoError, "line 14413 ORRICK 2", "", 0 },
		{ "a failing arrest line keeps its row", "START",
		  { "ARREST_FLAG", "PC_BUSTED_KILLED_DUNMORE", "KILLED_DUNMORE" }, false, "", {}, 14517, Common::kReadingFailed,
		  "line 14517 ORRICK 2", "PC_BUSTED_KILLED_DUNMORE,KILLED_DUNMORE", 0 },
		{ "the chair: only the table's line, and the card stays", "START",
		  { "ARREST_FLAG", "GENERIC_BUST", "PC_HAS_GOOJF_CARD", "PC_FRY_IN_CHAIR", "BUSTED_ONCE" }, true, "", {}, -1,
		  Common::kNoError, "line 14588 ORRICK 2", "PC_HAS_GOOJF_CARD", 0 },
		{ "the card after a killing", "START", { "ARREST_FLAG", "PC_HAS_GOOJF_CARD", "PC_KILLED_ANYONE", "BUSTED_ONCE" },
		  true, "", { 2 }, -1, Common::kNoError,
		  "line 14356 ORRICK 0 | line 14368 ORRICK 0 | line 14372 PC 0 | line 14376 ORRICK 0 | menu 105 -> 2 | "
		  "line 14395 ORRICK 2 | line 14400 PC 0 | line 14404 ORRICK 2",
		  "", 0 },
		{ "the card, answer 1", "START", { "ARREST_FLAG", "PC_HAS_GOOJF_CARD", "PC_KILLED_ANYONE" }, true, "", { 1 }, -1,
		  Common::kNoError,
		  "line 14356 ORRICK 0 | line 14368 ORRICK 0 | line 14372 PC 0 | line 14376 ORRICK 0 | menu 105 -> 1 | "
		  "line 14386 ORRICK 1",
		  "", 0 },
		{ "the card without a killing", "START", { "ARREST_FLAG", "PC_HAS_GOOJF_CARD", "VNRLFT_PERVERT" }, true, "", {},
		  -1, Common::kNoError, "line 13696 ORRICK 2 | line 14356 ORRICK 0", "", 0 },
		{ "an arrest with nothing on record: silent", "START", { "ARREST_FLAG" }, false, "NOTE", {}, -1,
		  Common::kNoError, "", "", 0 },
		{ "the worst bust record decides", "START", { "ARREST_FLAG", "BUSTED_ONCE", "BUSTED_THIRD" }, false, "", {}, -1,
		  Common::kNoError, "line 14632 ORRICK 2", "", 0 },
		{ "first bust", "START", { "ARREST_FLAG", "BUSTED_ONCE" }, false, "", {}, -1, Common::kNoError,
		  "line 14616 ORRICK 0", "", 0 },
		{ "the chair without a line: silent", "START", { "ARREST_FLAG", "PC_FRY_IN_CHAIR", "BUSTED_ONCE" }, false, "",
		  {}, -1, Common::kNoError, "", "", 0 },
		{ "the evidence door", "START", { "CHECK_EVIDENCE_DOOR", "PC_TRIES_TO_TAKE_ROSALINDS_REMAINS" }, false, "", {},
		  -1, Common::kNoError, "line 13190 ORRICK 0", "PC_TRIES_TO_TAKE_ROSALINDS_REMAINS", 0 },
		{ "Rosalind's remains: the flag stays", "START", { "PC_TRIES_TO_TAKE_ROSALINDS_REMAINS" }, false, "TV_DEED", {},
		  -1, Common::kNoError, "line 13539 ORRICK 2", "PC_TRIES_TO_TAKE_ROSALINDS_REMAINS", 0 },
		{ "bedroom, any case, before Sibba or an object", "st_bedrm", { "BRING_SIBBA_TO_SHERIFF" }, false, "TV_DEED", {},
		  -1, Common::kNoError, "line 13530 ORRICK 0", "SD_TALKED_OF_CARD,BRING_SIBBA_TO_SHERIFF", 0 },
		{ "bedroom, card talked of", "ST_BEDRM", { "SD_TALKED_OF_CARD" }, false, "", {}, -1, Common::kNoError,
		  "line 13205 ORRICK 0", "SD_TALKED_OF_CARD", 0 },
		{ "Sibba brought in: the report, the flag stays", "START", { "BRING_SIBBA_TO_SHERIFF" }, false, "NOTE", {}, -1,
		  Common::kNoError, "line 14160 ORRICK 1 | line 14164 PC 0 | line 14169 ORRICK 0 | line 14173 ORRICK 1",
		  "BRING_SIBBA_TO_SHERIFF", 1 },
		{ "Sibba brought in, sheriff in the diner: no report", "START", { "BRING_SIBBA_TO_SHERIFF", "SHERIFF_IN_DINER" },
		  false, "SHOVEL", {}, -1, Common::kNoError, "line 14645 ORRICK 0", "BRING_SIBBA_TO_SHERIFF", 0 },
		{ "Sibba found alive marks the rescue day", "START", { "SIBBA_FOUND_ALIVE", "DAY_3" }, false, "SHOVEL", {}, -1,
		  Common::kNoError, "line 14645 ORRICK 0", "", 1 },
	};
	// The lambda runs inside the started game and captures the table by reference. ASSERT applies
	// to the game's own result, while the checks within use EXPECT, so one failing row does not
	// stop the rest.
	ASSERT_EQ(0, runDialogueGame(host(), orrickTown(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		for (const Row &r : table) {
			// Adds the row's description to a failure message, since the checks below share the
			// same source lines for the whole table.
			SCOPED_TRACE(r.what);
			startRow(bench, r.flags, {}, r.menus);
			Script &script = bench.script();
			if (r.cardCarried)
				script.addRuntimeObjectToInventory("GOOJF_CARD");
			// The room matters in this test, so the talk runs on a second bench placed in the
			// row's room. Both work on the same script: flags set through the first bench are seen
			// by the talk, and its changes are read back through the script reference taken above.
			DialogueBench roomBench(engine, r.room);
			// startRow prepared the first bench only, so the shared state and the menu answers
			// have to be handed over before the talk. Without this the card rows would have no
			// answer for menu 105.
			roomBench.shared = bench.shared;
			roomBench.callbacks.menuAnswers = bench.callbacks.menuAnswers;
			roomBench.callbacks.failOnLine = r.failOnLine;
			OrrickDialogueHandler orrick;
			EXPECT_EQ(r.code, roomBench.talk(orrick, r.presented).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(roomBench.callbacks.transcript).c_str());
			EXPECT_STREQ(r.flagsAfter,
			             flagsSet(script, { "ARREST_FLAG", "PC_BUSTED_KILLED_QUILLAN", "PC_BUSTED_KILLED_TOBBLE",
			                                "KILLED_TOBBLE", "PC_BUSTED_KILLED_DUNMORE", "KILLED_DUNMORE",
			                                "PC_HAS_GOOJF_CARD", "CHECK_EVIDENCE_DOOR",
			                                "PC_TRIES_TO_TAKE_ROSALINDS_REMAINS", "SD_TALKED_OF_CARD",
			                                "BRING_SIBBA_TO_SHERIFF" }).c_str());
			// Shared integer 1 and the handler's rescueDayPending have to agree after the talk.
			// Reading the shared values from the first bench would miss what this talk wrote.
			EXPECT_EQ(r.rescueValue, roomBench.shared.values[1]);
			EXPECT_EQ(r.rescueValue == 1, orrick.state.rescueDayPending);
			if (r.cardCarried) {
				// The card goes back to its room exactly when its flag was cleared.
				EXPECT_EQ(script.getFlagValue("PC_HAS_GOOJF_CARD"), script.findRuntimeObject("", "GOOJF_CARD")->visible);
			}
		}

		// The report is given once, and the rescue day follows the latest report.
		OrrickDialogueHandler orrick;
		// Both talks use the same handler. The first gives the report and stores day 2. In the
		// second the flag is set again, yet only the shovel's line plays, while SIBBA_FOUND_ALIVE
		// with DAY_4 moves the stored day from 2 to 4.
		startRow(bench, { "BRING_SIBBA_TO_SHERIFF", "DAY_2" }, {}, {});
		EXPECT_EQ(Common::kNoError, bench.talk(orrick, "NOTE").getCode());
		EXPECT_EQ(2, orrick.state.rescueDay);
		startRow(bench, { "BRING_SIBBA_TO_SHERIFF", "SIBBA_FOUND_ALIVE", "DAY_4" }, {}, {});
		EXPECT_EQ(Common::kNoError, bench.talk(orrick, "SHOVEL").getCode());
		EXPECT_STREQ("line 14645 ORRICK 0", joinTranscript(bench.callbacks.transcript).c_str());
		EXPECT_EQ(4, orrick.state.rescueDay);
	}));
}

TEST_F(OrrickDialogueTest, PresentedEvidence) {
	const Common::String fry = action("CHAIR");
	// The shared prefixes here and below stop right after the arrow of a menu entry, so that each
	// row appends its own answer and what follows from it.
	const Common::String copyDeal = "line 13241 ORRICK 2 | menu 110 -> ";
	const Common::String copyDealEnd = "line 13259 PC 2 | line 13266 ORRICK 0 | menu 111 -> ";
	// The full ledger conversation of nine lines, the same wherever it takes place; only the
	// action after it differs. The failing row spells out its first five lines instead, because it
	// stops at 13412.
	const Common::String ledgers = "line 13394 ORRICK 0 | line 13399 PC 0 | line 13404 ORRICK 0 | line 13408 PC 2 | "
	                               "line 13412 ORRICK 0 | line 13418 PC 2 | line 13422 ORRICK 0 | line 13428 PC 4 | "
	                               "line 13432 ORRICK 2";
	const Common::String deedTalk = "line 13832 ORRICK 0 | menu 116 -> ";
	// Which bargain Orrick has already accepted before the talk. It is written into the handler's
	// state, and it changes his reaction to the same object: CHECKBOOK opens menu 112 without a
	// deal and menu 114 after the blackmail deal.
	enum Deal { kNoDeal, kBlackmailDeal, kDeedDeal };
	struct Row {
		const char *what;
		Deal deal;
		// Script flags set before the talk. Showing a ledger counts as evidence here only with
		// HAVE_BOTH_LEDGERS set; the row with one ledger and no flag gets the ordinary reply
		// 14645.
		std::vector<const char *> flags;
		bool slashesHeard; // shared boolean 6
		// Objects put in the inventory before the talk. The presented object need not be among
		// them, as several rows show.
		std::vector<const char *> carry;
		const char *presented;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		const char *flagsAfter;
		// One digit, a space, then six digits. "1 000000" means boolean 21 is set, and in "0
		// 001000" the third digit stands for integer 6, the one the ledger talk sets.
		const char *shared;  // shared boolean 21, then integers 4 to 9
		// Four digits in the order named, so "0100" is an accepted blackmail deal alone. The deals
		// preset by the row show up here too.
		const char *deals;   // deedDealAccepted, blackmailDealAccepted, buttonShown, purseShown
		// Listed in the order of kEvidenceObjects. A bare "GOOJF_CARD" therefore says two things:
		// the card was given, and the other evidence was taken in exchange.
		const char *carries; // the evidence objects still visibly carried
	};
	// The rows pair up around what Orrick takes and when. After a deal, answer 2 trades the
	// carried evidence for the card, down to unrelated pieces: checkbook, photocopied note and
	// deed all go. Answer 1 or leaving keeps them. In the failing ledger row the shown flag and
	// integer 6 are already set while both ledgers are still carried, so showing is recorded
	// before the talk and the ledgers are taken after it. The deed itself leads to the chair
	// without a deal, whereas its photocopy can still be bargained over.
	const Row table[] = {
		{ "the button, any case", kNoDeal, {}, false, {}, "tamsks_button", {}, -1, Common::kNoError,
		  "line 13211 ORRICK 0 | line 13216 PC 0 | line 13221 ORRICK 0 | line 13225 PC 0 | line 13229 ORRICK 2", "",
		  "1 000000", "0010", "" },
		{ "the purse", kNoDeal, {}, false, {}, "S_PURSE", {}, -1, Common::kNoError,
		  "line 14283 ORRICK 1 | line 14287 PC 3 | line 14260 ORRICK 3 | line 14273 ORRICK 0 | line 14277 PC 0", "",
		  "0 000001", "0001", "" },
		{ "a photocopied note: the deal", kNoDeal, {}, false, { "NOTE_PHOTOCOPY" }, "NOTE_PHOTOCOPY", { 1, 1 }, -1,
		  Common::kNoError, copyDeal + "1 | line 13251 ORRICK 2 | " + copyDealEnd + "1 | line 13280 ORRICK 0",
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0100", "NOTE_PHOTOCOPY" },
		{ "a photocopied checkbook: the chair", kNoDeal, {}, false, {}, "CHECKBOOK_PHOTOCOPY", { 2, 2 }, -1,
		  Common::kNoError, copyDeal + "2 | line 13255 ORRICK 2 | " + copyDealEnd + "2 | line 13287 ORRICK 2 | " + fry,
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0000", "" },
		{ "a photocopy, last menu left", kNoDeal, {}, false, {}, "NOTE_PHOTOCOPY", { 0, 0 }, -1, Common::kNoError,
		  copyDeal + "0 | " + copyDealEnd + "0", "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0000", "" },
		{ "the checkbook after the deal: evidence for the card", kBlackmailDeal, {}, false,
		  { "CHECKBOOK", "NOTE_PHOTOCOPY", "TV_DEED" }, "CHECKBOOK", { 2 }, -1, Common::kNoError,
		  "line 13356 ORRICK 0 | line 13360 PC 0 | line 13365 ORRICK 2 | menu 114 -> 2 | line 13384 ORRICK 0",
		  "PC_HAS_GOOJF_CARD,SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0100", "GOOJF_CARD" },
		{ "the note after the deal, answer 1: the chair, evidence kept", kBlackmailDeal, {}, false, { "NOTE" }, "NOTE",
		  { 1 }, -1, Common::kNoError,
		  "line 13356 ORRICK 0 | line 13360 PC 0 | line 13365 ORRICK 2 | menu 114 -> 1 | line 13376 ORRICK 2 | " + fry,
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0100", "NOTE" },
		{ "the note after the deal, menu left", kBlackmailDeal, {}, false, { "NOTE" }, "NOTE", { 0 }, -1,
		  Common::kNoError, "line 13356 ORRICK 0 | line 13360 PC 0 | line 13365 ORRICK 2 | menu 114 -> 0",
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0100", "NOTE" },
		{ "the checkbook without a deal", kNoDeal, {}, false, {}, "CHECKBOOK", { 1, 2 }, -1, Common::kNoError,
		  "line 13300 ORRICK 2 | menu 112 -> 1 | line 13251 ORRICK 2 | line 13319 PC 2 | line 13325 ORRICK 0 | "
		  "menu 113 -> 2 | line 13346 ORRICK 2 | " + fry,
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0000", "" },
		{ "the note without a deal, answers 2 and 1", kNoDeal, {}, false, {}, "NOTE", { 2, 1 }, -1, Common::kNoError,
		  "line 13300 ORRICK 2 | menu 112 -> 2 | line 13315 ORRICK 2 | line 13319 PC 2 | line 13325 ORRICK 0 | "
		  "menu 113 -> 1 | line 13338 ORRICK 0 | " + fry,
		  "SHOWN_EVIDENCE_OF_BLACKMAIL", "0 000000", "0000", "" },
		{ "both ledgers away from the diner", kNoDeal, { "HAVE_BOTH_LEDGERS" }, false, { "LEDGER", "LEDGER2" }, "LEDGER",
		  {}, -1, Common::kNoError, ledgers + " | " + action("LEDGERBUST"), "SHOWN_LEDGERS_TO_ANYONE_OTH", "0 001000",
		  "0000", "" },
		{ "both ledgers in the diner", kNoDeal, { "HAVE_BOTH_LEDGERS", "SHERIFF_IN_DINER" }, false,
		  { "LEDGER", "LEDGER2" }, "ledger2", {}, -1, Common::kNoError, ledgers + " | " + action("POLICE"),
		  "SHOWN_LEDGERS_TO_ANYONE_OTH", "0 001000", "0000", "" },
		{ "a failing ledger talk keeps the ledgers", kNoDeal, { "HAVE_BOTH_LEDGERS" }, false, { "LEDGER", "LEDGER2" },
		  "LEDGER", {}, 13412, Common::kReadingFailed,
		  "line 13394 ORRICK 0 | line 13399 PC 0 | line 13404 ORRICK 0 | line 13408 PC 2 | line 13412 ORRICK 0",
		  "SHOWN_LEDGERS_TO_ANYONE_OTH", "0 001000", "0000", "LEDGER,LEDGER2" },
		{ "one ledger is no evidence", kNoDeal, {}, false, { "LEDGER" }, "LEDGER", {}, -1, Common::kNoError,
		  "line 14645 ORRICK 0", "", "0 000000", "0000", "LEDGER" },
		{ "the photo of two (short flag spelling)", kNoDeal, {}, false, {}, "PHOTO_OF_OAKHURST_PEMMARD", {}, -1,
		  Common::kNoError, "line 14709 ORRICK 3 | line 14713 PC 0 | line 14718 ORRICK 0", "SHOWN_PHOTO_OF_OAKHURST_PEM",
		  "0 000010", "0000", "" },
		{ "the corpse photo after the slashes remark: hidden, then the police", kNoDeal, {}, true, { "CASKET_PHOTO" },
		  "CASKET_PHOTO", {}, -1, Common::kNoError,
		  "line 14658 ORRICK 2 | line 14665 PC 0 | line 14672 ORRICK 0 | line 14677 PC 4 | line 14681 ORRICK 1 | "
		  "line 14701 ORRICK 0 | " + action("POLICE"),
		  "SHOWN_PHOTO_OF_CORPSE_AROUN", "0 000100", "0000", "" },
		{ "the corpse photocopy, not carried: nothing hidden", kNoDeal, {}, false, { "CASKET_PHOTO" },
		  "CASKET_PHOTOCOPY", {}, -1, Common::kNoError,
		  "line 14658 ORRICK 2 | line 14689 PC 0 | line 14695 ORRICK 0 | line 14701 ORRICK 0",
		  "SHOWN_PHOTO_OF_CORPSE_AROUN", "0 000100", "0000", "CASKET_PHOTO" },
		{ "the deed after the deal: the card", kDeedDeal, {}, false, { "TV_DEED", "TV_DEED_PHOTOCOPY", "NOTE" },
		  "TV_DEED", { 2 }, -1, Common::kNoError,
		  "line 13958 ORRICK 0 | line 13962 PC 0 | line 13968 ORRICK 0 | menu 115 -> 2 | line 13987 ORRICK 0 | "
		  "line 13992 PC 2 | line 13996 ORRICK 2",
		  "PC_HAS_GOOJF_CARD,SHOWN_EVIDENCE_SHERIFF_OWNS", "0 000000", "1000", "GOOJF_CARD" },
		{ "the deed photocopy after the deal is still bargained over", kDeedDeal, {}, false, { "TV_DEED_PHOTOCOPY" },
		  "TV_DEED_PHOTOCOPY", { 1, 1, 1, 1 }, -1, Common::kNoError,
		  deedTalk + "1 | line 13843 ORRICK 0 | line 13852 ORRICK 0 | menu 117 -> 1 | line 13865 ORRICK 2 | "
		             "menu 118 -> 1 | line 13902 ORRICK 0 | line 13910 PC 0 | line 13915 ORRICK 0 | menu 119 -> 1 | "
		             "line 13925 ORRICK 0",
		  "SHOWN_EVIDENCE_SHERIFF_OWNS", "0 000000", "1000", "TV_DEED_PHOTOCOPY" },
		{ "the deed itself: the chair whatever the last answer", kNoDeal, {}, false, { "TV_DEED" }, "TV_DEED",
		  { 2, 2, 2 }, -1, Common::kNoError,
		  deedTalk + "2 | line 13848 ORRICK 0 | line 13852 ORRICK 0 | menu 117 -> 2 | line 13869 ORRICK 0 | "
		             "menu 118 -> 2 | line 13883 ORRICK 0 | line 13889 PC 0 | line 13893 ORRICK 0 | " + fry,
		  "SHOWN_EVIDENCE_SHERIFF_OWNS", "0 000000", "0000", "TV_DEED" },
		{ "the deed photocopy, deal refused", kNoDeal, {}, false, {}, "TV_DEED_PHOTOCOPY", { 0, 0, 1, 2 }, -1,
		  Common::kNoError,
		  deedTalk + "0 | line 13852 ORRICK 0 | menu 117 -> 0 | menu 118 -> 1 | line 13902 ORRICK 0 | line 13910 PC 0 | "
		             "line 13915 ORRICK 0 | menu 119 -> 2 | line 13931 ORRICK 3 | line 13936 PC 2 | line 13940 ORRICK 2 | " +
		      fry,
		  "SHOWN_EVIDENCE_SHERIFF_OWNS", "0 000000", "0000", "" },
		{ "the deed photocopy, deal menu left", kNoDeal, {}, false, {}, "TV_DEED_PHOTOCOPY", { 0, 0, 1, 0 }, -1,
		  Common::kNoError,
		  deedTalk + "0 | line 13852 ORRICK 0 | menu 117 -> 0 | menu 118 -> 1 | line 13902 ORRICK 0 | line 13910 PC 0 | "
		             "line 13915 ORRICK 0 | menu 119 -> 0",
		  "SHOWN_EVIDENCE_SHERIFF_OWNS", "0 000000", "0000", "" },
		{ "the deed photocopy, other answer: he keeps it", kNoDeal, {}, false, { "TV_DEED_PHOTOCOPY" },
		  "TV_DEED_PHOTOCOPY", { 0, 0, 2 }, -1, Common::kNoError,
		  deedTalk + "0 | line 13852 ORRICK 0 | menu 117 -> 0 | menu 118 -> 2 | line 13947 ORRICK 1",
		  "SHOWN_EVIDENCE_SHERIFF_OWNS", "0 000000", "0000", "" },
		{ "anything else", kNoDeal, {}, false, {}, "SHOVEL", {}, -1, Common::kNoError, "line 14645 ORRICK 0", "",
		  "0 000000", "0000", "" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), orrickTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// Must come before the inventory, shared flag and failure settings below. Rows such as
			// the purse leave integer 9 set, and the next row expects it to be 0 again.
			startRow(bench, r.flags, {}, r.menus);
			Script &script = bench.script();
			for (const char *object : r.carry)
				script.addRuntimeObjectToInventory(object);
			bench.shared.flags[6] = r.slashesHeard;
			bench.callbacks.failOnLine = r.failOnLine;
			OrrickDialogueHandler orrick;
			// The handler is new for each row, so the two assignments give its whole bargaining
			// history. With kNoDeal both are false; no row starts with both accepted.
			orrick.state.blackmailDealAccepted = r.deal == kBlackmailDeal;
			orrick.state.deedDealAccepted = r.deal == kDeedDeal;
			EXPECT_EQ(r.code, bench.talk(orrick, r.presented).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			EXPECT_STREQ(r.flagsAfter,
			             flagsSet(script, { "PC_HAS_GOOJF_CARD", "SHOWN_PHOTO_OF_OAKHURST_PEM", "SHOWN_PHOTO_OF_CORPSE_AROUN",
			                                "SHOWN_LEDGERS_TO_ANYONE_OTH", "SHOWN_EVIDENCE_OF_BLACKMAIL",
			                                "SHOWN_EVIDENCE_SHERIFF_OWNS" }).c_str());
			// Builds the same layout as the row's shared field: boolean 21, a space, then integers
			// 4 to 9 without separators. This stays unambiguous only while each integer is a
			// single digit.
			Common::String shared = bench.shared.flags[21] ? "1 " : "0 ";
			for (int v = 4; v <= 9; v++)
				shared += Common::String::format("%d", bench.shared.values[v]);
			EXPECT_STREQ(r.shared, shared.c_str());
			const OrrickDialogueHandler::OrrickRoomDialogueState &s = orrick.state;
			// The bool fields pass through the variable arguments as int, which is why %d prints
			// them as 0 or 1.
			EXPECT_STREQ(r.deals, Common::String::format("%d%d%d%d", s.deedDealAccepted, s.blackmailDealAccepted,
			                                             s.buttonShown, s.purseShown).c_str());
			EXPECT_STREQ(r.carries, carried(script).c_str());
		}
	}));
}

// How far the player knows Orrick at the start. He has one introduction for the diner and another
// for elsewhere, and each can be outstanding without the other.
enum Meeting {
	kNeverMet,        // both introductions due
	kMetAway,         // introduced away from the diner only
	kMetInDinerOnly,  // introduced in the diner only
	kMetBoth          // both introductions played
};

// Turns a Meeting into the four state fields, keeping each pending flag the opposite of its met
// flag. kMetAway, for example, gives introAwayPending false, metAway true, introInDinerPending
// true and metInDiner false. kNeverMet matches the state of a new handler.
void presetMeeting(OrrickDialogueHandler &orrick, Meeting meeting) {
	OrrickDialogueHandler::OrrickRoomDialogueState &s = orrick.state;
	s.introAwayPending = meeting == kNeverMet || meeting == kMetInDinerOnly;
	s.introInDinerPending = meeting == kNeverMet || meeting == kMetAway;
	s.metAway = meeting == kMetAway || meeting == kMetBoth;
	s.metInDiner = meeting == kMetInDinerOnly || meeting == kMetBoth;
}

TEST_F(OrrickDialogueTest, GreetingsNewsAndRemarks) {
	// Ending of a talk that reaches the keyword prompt and gets no keyword. The gap between the
	// two spaces is where the current topic would appear. Rows ending without this text were cut
	// short, or moved to topic 120 as the first meeting away does.
	const Common::String keyword = " | keyword  -> ";
	const Common::String hello = "line 13523 ORRICK 2";
	const Common::String dinerIntro =
	    "line 13442 ORRICK 1 | line 13446 PC 0 | line 13451 ORRICK 1 | line 13456 VENNRA 0";
	struct Row {
		const char *what;
		Meeting meeting;
		std::vector<const char *> flags;
		// Indexes of shared booleans set to true before the talk.
		std::vector<int> sharedFlags;
		// Pairs of index and value for shared integers, so { 4, 1 } sets integer 4 to 1.
		std::vector<std::pair<int, int>> sharedValues;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		const char *flagsAfter;
		// Five digits without spaces: "01000" means boolean 14 is set, and "00001" means integer 1
		// is 1.
		const char *shared; // booleans 10, 14, 15, 22, then integer 1
	};
	const Row table[] = {
		{ "first meeting in the diner, before any other", kNeverMet, { "SHERIFF_IN_DINER", "SIBBA_KIDNAPED" }, {}, {}, {},
		  -1, Common::kNoError,
		  dinerIntro + " | line 13462 VENNRA 3 | line 13467 ORRICK 1 | line 13472 PC 0 | line 13476 ORRICK 1" + keyword,
		  "ORRICK_INTRODUCED", "01000" },
		{ "first meeting in the diner after the other", kMetAway, { "SHERIFF_IN_DINER" }, {}, {}, {}, -1,
		  Common::kNoError, dinerIntro + " | line 13467 ORRICK 1" + keyword, "ORRICK_INTRODUCED", "00000" },
		{ "later in the diner: news waits, the hanging does not", kMetBoth,
		  { "SHERIFF_IN_DINER", "SCRATCHED_PIBBLE", "VENNRA_HUNG" }, {}, {}, {}, -1, Common::kNoError,
		  "line 13484 ORRICK 0 | line 14577 ORRICK 3" + keyword, "", "00000" },
		{ "first meeting away, after the lodge answer", kMetInDinerOnly, {}, { 0 }, {}, {}, -1, Common::kNoError,
		  "line 12869 ORRICK 1 | line 12874 CRANDLE 1 | line 12878 PC 0 | line 12882 ORRICK 0 | topic 120 | "
		  "keyword R120 -> ",
		  "ORRICK_INTRODUCED,MOVE_SHERIFF", "00000" },
		{ "never met, first meeting away, without the lodge answer", kNeverMet, {}, {}, {}, {}, -1,
		  Common::kNoError,
		  "line 12869 ORRICK 1 | line 12874 CRANDLE 1 | line 12878 PC 0 | line 12882 ORRICK 0 | topic 120 | "
		  "keyword R120 -> ",
		  "ORRICK_INTRODUCED", "00000" },
		{ "met only in the diner, talking there again: no away greeting", kMetInDinerOnly, { "SHERIFF_IN_DINER" }, {}, {},
		  {}, -1, Common::kNoError, "line 13484 ORRICK 0" + keyword, "", "00000" },
		{ "the town news in order", kMetBoth,
		  { "BURNED_TV_STATION", "GOT_REMAINS_FOR_LODGE", "PC_ESCAPED_JAIL", "DINER_BURNED", "SIBBA_FOUND_ALIVE",
		    "BARBER_POLE_STOLEN", "BOLT_OF_CLOTH_TAKEN", "SCRATCHED_PIBBLE" },
		  {}, {}, {}, -1, Common::kNoError,
		  hello + " | line 13707 ORRICK 1 | line 13716 ORRICK 2 | line 13725 ORRICK 0 | line 13732 ORRICK 0 | "
		          "line 13739 ORRICK 0 | line 13756 ORRICK 3 | line 13761 ORRICK 3 | line 13765 ORRICK 3 | "
		          "line 13773 ORRICK 0 | line 13783 ORRICK 0 | line 13814 ORRICK 2 | line 13819 ORRICK 2 | "
		          "line 13825 ORRICK 2" + keyword,
		  "", "00001" },
		{ "the kidnapping news", kMetBoth, { "SIBBA_KIDNAPED" }, {}, {}, { 1, 2 }, -1, Common::kNoError,
		  hello + " | line 14002 ORRICK 3 | menu 123 -> 1 | line 14013 ORRICK 0 | line 14021 ORRICK 0 | "
		          "menu 124 -> 2 | line 14038 ORRICK 1 | line 14055 ORRICK 1" + keyword,
		  "", "01000" },
		{ "the air-raid story heard", kMetBoth, {}, { 20 }, {}, { 2 }, -1, Common::kNoError,
		  hello + " | line 13491 ORRICK 0 | menu 121 -> 2 | line 13509 ORRICK 1 | line 13515 ORRICK 1" + keyword, "",
		  "00000" },
		{ "blackmail shown to Vennra", kMetBoth, { "SCRATCHED_PIBBLE" }, {}, { { 4, 1 } }, {}, -1, Common::kNoError,
		  hello + " | line 13663 ORRICK 2 | line 13707 ORRICK 1" + keyword, "", "00000" },
		{ "blackmail and deed shown to Vennra: the chair, no news", kMetBoth, { "SCRATCHED_PIBBLE" }, {},
		  { { 4, 1 }, { 5, 1 } }, {}, -1, Common::kNoError,
		  hello + " | line 13663 ORRICK 2 | line 13669 ORRICK 2 | line 13674 ORRICK 2 | line 13679 PC 2 | "
		          "line 13683 ORRICK 0 | " + action("CHAIR"),
		  "", "00000" },
		{ "Sibba found dead, answer 1 ends the talk", kMetBoth, { "SIBBA_FOUND_DEAD" }, {}, {}, { 1 }, -1,
		  Common::kNoError, hello + " | line 14227 ORRICK 0 | menu 127 -> 1 | line 14237 ORRICK 0", "", "00000" },
		{ "Sibba found dead, answer 2", kMetBoth, { "SIBBA_FOUND_DEAD" }, {}, {}, { 2, 1 }, -1, Common::kNoError,
		  hello + " | line 14227 ORRICK 0 | menu 127 -> 2 | line 14244 ORRICK 2 | menu 128 -> 1 | line 14254 ORRICK 0 | "
		          "line 14273 ORRICK 0 | line 14277 PC 0" + keyword,
		  "", "00000" },
		{ "Sibba found dead, but the purse was shown elsewhere", kMetBoth, { "SIBBA_FOUND_DEAD" }, {}, { { 9, 1 } }, {},
		  -1, Common::kNoError, hello + keyword, "", "00000" },
		{ "a failing news line ends the talk", kMetBoth, { "SCRATCHED_PIBBLE", "BOLT_OF_CLOTH_TAKEN" }, {}, {}, {},
		  13707, Common::kReadingFailed, hello + " | line 13707 ORRICK 1", "", "00000" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), orrickTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			startRow(bench, r.flags, {}, r.menus);
			// Set after startRow, which would otherwise wipe them, and before the talk that reads
			// them.
			for (int f : r.sharedFlags)
				bench.shared.flags[f] = true;
			for (const auto &v : r.sharedValues)
				bench.shared.values[v.first] = v.second;
			bench.callbacks.failOnLine = r.failOnLine;
			OrrickDialogueHandler orrick;
			// A new handler has both introductions due, so without this nearly every row would
			// play a first meeting instead of the part it is about.
			presetMeeting(orrick, r.meeting);
			EXPECT_EQ(r.code, bench.talk(orrick).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			EXPECT_STREQ(r.flagsAfter, flagsSet(bench.script(), { "ORRICK_INTRODUCED", "MOVE_SHERIFF" }).c_str());
			Common::String shared;
			// The order of this list fixes the digit positions in the row's shared field; integer
			// 1 is appended last.
			for (int f : { 10, 14, 15, 22 })
				shared += bench.shared.flags[f] ? "1" : "0";
			shared += Common::String::format("%d", bench.shared.values[1]);
			EXPECT_STREQ(r.shared, shared.c_str());
		}
	}));
}

TEST_F(OrrickDialogueTest, RemarksAreToldOnceAndDeathsAwayFromTheDiner) {
	ASSERT_EQ(0, runDialogueGame(host(), orrickTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		// One handler serves the whole series, because what is tested is its memory: which remarks
		// it has made and on which day the rescue was marked.
		OrrickDialogueHandler orrick;
		presetMeeting(orrick, kMetBoth);
		// This reference is used across several startRow calls, so they have to refill the script
		// in place and not replace it.
		Script &script = bench.script();
		// One talk in the series. The order of the entries matters, since each relies on what the
		// handler remembers from those before it: day 2 marks the rescue, the same day stays
		// quiet, and day 3 brings the follow-up.
		struct Talk {
			const char *what;
			std::vector<const char *> flags;
			bool dead;     // Tobble, Quillan and Ashdale have died
			bool deed;     // the player carries the deed
			std::vector<int> menus;
			Common::String transcript;
			// Goes from 0 to 1 when the rescue day is marked, stays 1 while the follow-up is
			// waiting, and returns to 0 once it has been told.
			int rescueValue; // shared integer 1 afterwards
			// Shared boolean 22 after the talk. The default lets the other entries leave it out;
			// initializing such a struct from a braced list needs C++14 or later.
			bool followUpTold = false;
		};
		// One Orrick through the talks; each talk sets up the script afresh.
		const Talk talks[] = {
			{ "deaths wait while he is in the diner", { "SHERIFF_IN_DINER", "TOBBLE_ATTACKED" }, true, true, {},
			  "line 13484 ORRICK 0 | keyword  -> ", 0 },
			{ "then all three, in order, and the rescue day is marked", { "TOBBLE_ATTACKED", "SIBBA_FOUND_ALIVE", "DAY_2" },
			  true, true, { 1 },
			  "line 13523 ORRICK 2 | line 14421 ORRICK 3 | line 14328 ORRICK 0 | menu 129 -> 1 | line 14341 ORRICK 1 | "
			  "line 14542 ORRICK 0 | line 14596 ORRICK 3 | keyword  -> ",
			  1 },
			{ "told once; the rescue follow-up waits for another day", { "SIBBA_FOUND_ALIVE", "DAY_2" }, true, false, {},
			  "line 13523 ORRICK 2 | keyword  -> ", 1 },
			{ "the rescue follow-up on a later day, in the diner", { "SHERIFF_IN_DINER", "DAY_3" }, false, false, {},
			  "line 13484 ORRICK 0 | line 14208 ORRICK 0 | line 14214 PC 4 | line 14218 ORRICK 2 | keyword  -> ", 0, true },
			{ "nothing more", { "DAY_4" }, true, false, {}, "line 13523 ORRICK 2 | keyword  -> ", 0 },
		};
		for (const Talk &t : talks) {
			SCOPED_TRACE(t.what);
			startRow(bench, t.flags, {}, t.menus);
			if (t.dead) {
				// The deaths are repeated for each talk that needs them because the script starts
				// afresh. In the third talk the three are dead again but unmentioned, which shows
				// that the handler, not the script, remembers the remarks.
				for (const char *name : { "TOBBLE", "QUILLAN", "ASHDALE" })
					script.queueRuntimeNpcDeathOrMonsterfy(name, 0);
			}
			if (t.deed)
				script.addRuntimeObjectToInventory("TV_DEED");
			// The fresh start also clears shared integer 1, which has to last from talk to talk.
			// It is restored from the handler's state so that both agree before the talk begins.
			bench.shared.values[1] = orrick.state.rescueDayPending ? 1 : 0;
			EXPECT_EQ(Common::kNoError, bench.talk(orrick).getCode());
			EXPECT_STREQ(t.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			EXPECT_EQ(t.rescueValue, bench.shared.values[1]);
			// Checked after each talk: only the fourth sets boolean 22, and the fifth must leave
			// it clear although the handler already counts the follow-up as done.
			EXPECT_EQ(t.followUpTold, bench.shared.flags[22]);
		}
		EXPECT_TRUE(orrick.state.rescueFollowUpDone);

		// Ashdale's death without the deed, on a fresh Orrick.
		OrrickDialogueHandler other;
		presetMeeting(other, kMetBoth);
		startRow(bench, {}, {}, {});
		script.queueRuntimeNpcDeathOrMonsterfy("ASHDALE", 0);
		EXPECT_EQ(Common::kNoError, bench.talk(other).getCode());
		EXPECT_STREQ("line 13523 ORRICK 2 | line 14607 ORRICK 1 | keyword  -> ",
		             joinTranscript(bench.callbacks.transcript).c_str());
	}));
}

TEST_F(OrrickDialogueTest, KeywordTopics) {
	// Greeting that opens each talk away from the diner once both introductions are over; the next
	// constant is its counterpart in the diner. A row has to use the one that matches its inDiner
	// field.
	const char *const away = "line 13523 ORRICK 2 | ";
	const char *const diner = "line 13484 ORRICK 0 | ";
	struct Row {
		const char *what;
		// Adds SHERIFF_IN_DINER. It changes the greeting and also silences some topics: 135 and
		// 141 get no line there.
		bool inDiner;
		std::vector<const char *> flags;
		std::vector<int> sharedFlags;
		// Keywords entered in turn, with an empty answer once they run out. A number after # shows
		// up in the transcript with an R, so "#130" becomes R130, "!bye" becomes BYE, and plain
		// text stays as typed. Keywords after one that ends the talk go unused, such as "#131" in
		// the first row.
		std::vector<const char *> keywords;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		const char *shared; // booleans 10 and 15 afterwards
	};
	const Row table[] = {
		{ "his farewell at once", false, {}, {}, { "#130", "#131" }, {}, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R130 | line 13205 ORRICK 0", "00" },
		{ "131, then the menu left", false, {}, {}, { "#131" }, {}, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R131 | line 12910 ORRICK 0 | topic 132 | keyword R132 -> ", "00" },
		{ "134 away: the lodge, with Crandle", false, {}, {}, { "#134", "#130" }, {}, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R134 | line 12923 ORRICK 0 | line 12928 PC 2 | line 12933 ORRICK 0 | "
		                         "line 12939 CRANDLE 1 | line 12944 ORRICK 2 | line 12948 CRANDLE 3 | line 12953 PC 4 | "
		                         "line 12958 ORRICK 1 | topic 137 | keyword R137 -> R130 | line 13205 ORRICK 0",
		  "10" },
		{ "135 and 141 in the diner: nothing, the list unchanged", true, {}, {}, { "#135", "#141" }, {}, -1,
		  Common::kNoError, Common::String(diner) + "keyword  -> R135 | keyword  -> R141 | keyword  -> ", "00" },
		{ "140 away, with his portrait back", false, {}, {}, { "#140" }, {}, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R140 | line 12991 ORRICK 1 | line 12993 ORRICK 0 | line 12999 CRANDLE 3 | "
		                         "line 13003 ORRICK 0 | line 13009 CRANDLE 1 | portrait ORRICK 0 | topic 142 | "
		                         "keyword R142 -> ",
		  "00" },
		{ "143 and 145", true, {}, {}, { "#143", "#145" }, {}, -1, Common::kNoError,
		  Common::String(diner) + "keyword  -> R143 | line 13019 ORRICK 0 | line 13026 PC 4 | line 13030 ORRICK 0 | "
		                          "topic 144 | keyword R144 -> R145 | line 13042 ORRICK 0 | line 13049 PC 0 | "
		                          "line 13053 ORRICK 0 | line 13054 ORRICK 0 | line 13055 ORRICK 0 | topic 146 | "
		                          "keyword R146 -> ",
		  "00" },
		{ "147 before the midgame scene", false, {}, {}, { "#147" }, {}, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R147 | line 13069 ORRICK 1 | line 13076 PC 0 | line 13080 ORRICK 0 | "
		                         "line 13100 ORRICK 0 | topic 148 | keyword R148 -> ",
		  "00" },
		{ "147 after it (long flag spelling)", false, { "ROSAL_MIDGAME_PLAYED" }, {}, { "#147" }, {}, -1,
		  Common::kNoError,
		  Common::String(away) + "keyword  -> R147 | line 13087 ORRICK 3 | line 13088 ORRICK 0 | line 13089 ORRICK 0 | "
		                         "line 13100 ORRICK 0 | topic 148 | keyword R148 -> ",
		  "00" },
		{ "149 is the common topic", false, {}, {}, { "#149", "#149" }, { 1, 2 }, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R149 | line 13113 ORRICK 1 | menu 150 -> 1 | line 13125 ORRICK 2 | "
		                         "line 13126 ORRICK 2 | line 13127 ORRICK 2 | topic 151 | keyword R151 -> R149 | "
		                         "line 13113 ORRICK 1 | menu 150 -> 2 | line 13136 ORRICK 0 | topic 151 | "
		                         "keyword R151 -> ",
		  "01" },
		{ "152 after somebody's introduction", false, {}, { 10 }, { "#152" }, {}, -1, Common::kNoError,
		  Common::String(away) + "keyword  -> R152 | line 13147 ORRICK 2 | line 13152 PC 2 | line 13156 ORRICK 3 | "
		                         "line 13160 PC 2 | line 13168 ORRICK 2 | topic 153 | keyword R153 -> ",
		  "10" },
		{ "152 before any, 154, 156 and 158", false, {}, {}, { "#152", "#154", "#156", "#158" }, {}, -1,
		  Common::kNoError,
		  Common::String(away) + "keyword  -> R152 | line 13147 ORRICK 2 | line 13152 PC 2 | line 13156 ORRICK 3 | "
		                         "line 13164 PC 2 | line 13168 ORRICK 2 | topic 153 | keyword R153 -> R154 | "
		                         "line 13178 ORRICK 2 | topic 155 | keyword R155 -> R156 | line 13190 ORRICK 0 | "
		                         "line 13191 ORRICK 0 | topic 157 | keyword R157 -> R158 | keyword R157 -> ",
		  "00" },
		{ "anything else, the generic farewell included", false, {}, {}, { "hello", "!bye" }, {}, -1,
		  Common::kNoError,
		  Common::String(away) + "keyword  -> hello | line 14652 ORRICK 0 | keyword  -> BYE | line 14652 ORRICK 0 | "
		                         "keyword  -> ",
		  "00" },
		{ "a failing farewell", false, {}, {}, { "#130" }, {}, 13205, Common::kReadingFailed,
		  Common::String(away) + "keyword  -> R130 | line 13205 ORRICK 0", "00" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), orrickTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			startRow(bench, r.flags, r.keywords, r.menus);
			// Added after startRow, which sets only the row's own flags.
			if (r.inDiner)
				bench.setFlags({ "SHERIFF_IN_DINER" });
			for (int f : r.sharedFlags)
				bench.shared.flags[f] = true;
			bench.callbacks.failOnLine = r.failOnLine;
			OrrickDialogueHandler orrick;
			presetMeeting(orrick, kMetBoth);
			// Leftovers of an earlier talk. The first prompt in each transcript shows no topic, so
			// the talk has to drop this old text and entry before it asks for a keyword.
			orrick.state.topicText = "OLD";
			orrick.state.topicEntry = 99;
			EXPECT_EQ(r.code, bench.talk(orrick).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			// Two digits, boolean 10 and then 15. Topic 134 away from the diner gives "10", topic
			// 149 gives "01".
			EXPECT_STREQ(r.shared, Common::String::format("%d%d", bench.shared.flags[10], bench.shared.flags[15]).c_str());
		}
	}));
}

TEST_F(OrrickDialogueTest, SavedStateLayout) {
	OrrickDialogueHandler orrick;
	// Saved bytes of a new handler: 36 in all. The two leading 01 bytes are the pending
	// introductions, and the final four are topicEntry at -1. A change in field order, width or
	// count breaks this string, and with it the reading of existing saves.
	const char *const fresh = "01 01 00 00 00 00 00 00 00 00 00 00 00 00 "
	                          "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff";
	EXPECT_STREQ(fresh, hexBytes(savedHandlerBytes(orrick)).c_str());

	OrrickDialogueHandler::OrrickRoomDialogueState &s = orrick.state;
	// The values are chosen so that neighbouring fields cannot be mistaken for each other: one
	// true default becomes false, and some but not all of the flags become true.
	s.introAwayPending = false;
	s.metAway = true;
	s.purseShown = true;
	s.rescueFollowUpDone = true;
	// A negative day shows that the field is saved as a signed 32-bit value with the low byte
	// first: -2 becomes fe ff ff ff.
	s.rescueDay = -2;
	// The first and the last remark. Their bytes have fifteen zeros between them and the text
	// follows at once, which pins the array at 17 entries of one byte each.
	s.remarkMade[0] = true;
	s.remarkMade[16] = true;
	// Saved as its characters and a closing zero byte, 48 69 00, with no length in front. Two
	// characters more than the empty text make this save 38 bytes long instead of 36.
	s.topicText = "Hi";
	// Two different bytes reveal the order: 0x1234 is saved as 34 12 00 00.
	s.topicEntry = 0x1234;
	const char *const changed = "00 01 00 01 00 00 00 01 00 01 fe ff ff ff "
	                            "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 48 69 00 34 12 00 00";
	EXPECT_STREQ(changed, hexBytes(savedHandlerBytes(orrick)).c_str());

	OrrickDialogueHandler loaded;
	// Loading into a new handler and saving again has to give the same bytes, so a field that is
	// written but not read back would show up. ASSERT is used because the checks after a failed
	// load would say nothing.
	ASSERT_TRUE(loadHandlerBytes(loaded, savedHandlerBytes(orrick)));
	EXPECT_STREQ(changed, hexBytes(savedHandlerBytes(loaded)).c_str());
	EXPECT_EQ(-2, loaded.state.rescueDay);
	// Reset is tried on a handler full of loaded values, so a field it forgets would differ from
	// the bytes of a new one.
	loaded.resetState();
	EXPECT_STREQ(fresh, hexBytes(savedHandlerBytes(loaded)).c_str());
}

} // namespace
