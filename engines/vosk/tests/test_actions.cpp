/*
 * Runs the global action codes through partMainExecuteAction on a started engine and checks the
 * dialogue queue, the inventory, the object states and the screen afterwards. The engine reads
 * made-up resources, and the rig fills the inventory arrays directly before an action runs. Clicks
 * and quits are queued ahead on the host's clock, so the actions that wait for input can finish
 * within a test.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// An edition with the documents' pictures and palettes and the changing objects' names.
VoskFixture documentsFixture() {
	VoskFixture f;
	// The fill byte is the id modulo 100, so 324, 328 and 330 become pictures of 24, 28 and 30
	// that can be told apart.
	for (int id : { 324, 328, 330 })
		f.resource(id, 64000, (byte)(id % 100));
	for (int id : { 325, 329, 331 })
		f.resource(id, 768, 30);
	const Bytes frame = rleFrame(10, { { { 5, true, 3, { 77 } } } });
	f.resource(326, frame);
	Bytes offsets;
	for (int i = 0; i < 20; i++) {
		offsets.push_back(1);
		offsets.push_back(0);
	}
	f.resource(327, offsets);
	// Each string carries its own id, so a test can tell which one an action loaded: object 24
	// must end up as "name 397".
	for (int id = 393; id <= 401; id++)
		f.string(id, 0, Common::String::format("name %d", id));
	return f;
}

bool carries(FixtureEngine &e, int object) {
	// Entries from 35 + object hold the object's slot counted from 1, so 0 means not carried.
	// Object 16 is looked up at index 51.
	return e._inventoryInfo[35 + object] != 0;
}

TEST(VoskGlobalActions, SayTheirLines) {
	struct Case {
		int code;
		Common::Array<DialogueText> lines;
		bool unhandled;
	};
	// Codes marked unhandled must give exactly one warning and no line; code 1 gives neither.
	const Case cases[] = {
		{ 3, { DialogueText(15, 1, 15) }, false },
		{ 19, { DialogueText(4, 1, 4) }, false },
		{ 22, { DialogueText(51, 1, 32), DialogueText(52, 1, 33) }, false },
		{ 25, { DialogueText(55, 3, 36) }, false },
		{ 45, { DialogueText(92, 1, 64), DialogueText(93, 3, 65) }, false },
		{ 58, { DialogueText(140, 1, 70), DialogueText(141, 1, 71), DialogueText(142, 1, 72), DialogueText(143, 1, 73) }, false },
		{ 69, { DialogueText(96, 1, 66) }, false },
		{ 47, {}, true },
		{ 49, {}, true },
		{ 70, {}, true },
		{ 1, {}, false },
	};
	for (const Case &c : cases) {
		// Every case gets a new engine, because a line left running or a changed object state
		// would leak into the next one.
		StartedRig r(4, kFeatureSpeech, documentsFixture());
		FixtureEngine &e = r.e();
		e._walkDataLastIndex = 1;
		e._walkData[0].setPos(160, 120, 3, 0);
		e._walkData[0].setDefaultScale();
		Testing::WarningLog warnings("partMainExecuteAction");
		e.partMainExecuteAction(c.code);
		EXPECT_EQ(warnings.messages.size(), c.unhandled ? 1u : 0u) << c.code;
		EXPECT_EQ(e._gameState.dialogueRunning, !c.lines.empty()) << c.code;
		for (uint i = 0; i < c.lines.size(); i++) {
			EXPECT_EQ(e._dialogueTextsTable[i].num, c.lines[i].num) << c.code;
			EXPECT_EQ(e._dialogueTextsTable[i].count, c.lines[i].count) << c.code;
			EXPECT_EQ(e._dialogueTextsTable[i].speech, c.lines[i].speech) << c.code;
		}
		if (!c.lines.empty()) {
			// The playback count is the index of the last line, not the number of lines: the four
			// lines of code 58 give 3.
			EXPECT_EQ(e._dialoguePlaybackCount, (int)c.lines.size() - 1) << c.code;
		}
		if (c.code == 58) {
			EXPECT_EQ(e._objectsState[4], 2);
		}
	}
}

// A started engine whose hero carries the objects given, in that order.
struct CarryingRig {
	StartedRig started;
	explicit CarryingRig(const Common::Array<int> &objects, int version = 4)
		: started(version, version == 3 ? kFeatureAdLib : kFeatureSpeech, documentsFixture()) {
		FixtureEngine &e = started.e();
		memset(e._inventoryInfo, 0, sizeof(e._inventoryInfo));
		for (uint i = 0; i < objects.size(); i++) {
			// The inventory is kept both ways, slot to object and object to slot, and the two must
			// agree. Object 24 given second is stored as 24 at index 1 and as 2 at index 59.
			e._inventoryInfo[i] = (uint8)objects[i];
			e._inventoryInfo[35 + objects[i]] = (uint8)(i + 1);
		}
		e._inventoryInfo[72] = 1;
		// Index 73 holds how many objects are carried, past the object entries, which end at 35 +
		// 36 = 71.
		e._inventoryInfo[73] = (uint8)objects.size();
		e._walkDataLastIndex = 1;
		e._walkData[0].setPos(160, 120, 3, 0);
		e._walkData[0].setDefaultScale();
	}
	FixtureEngine &e() { return started.e(); }
};

TEST(VoskGlobalActions, Action61GivesObject16Once) {
	CarryingRig r({ 1, 2, 4 });
	FixtureEngine &e = r.e();
	e.partMainExecuteAction(61);
	EXPECT_TRUE(carries(e, 16));
	EXPECT_EQ(e._dialogueTextsTable[0].num, 74);
	EXPECT_EQ(e._dialogueTextsTable[0].count, 2);
	e.cancelDialogue();
	e.partMainExecuteAction(61);
	EXPECT_EQ(e._dialogueTextsTable[0].num, 76);
	// Three objects at the start plus object 16 make 4; a second gift would make 5.
	EXPECT_EQ(e._inventoryInfo[73], 4);
}

TEST(VoskGlobalActions, Actions62And63ChangeTheirObjects) {
	CarryingRig r({ 1, 24, 17, 33, 2, 34 });
	FixtureEngine &e = r.e();
	e.partMainExecuteAction(62);
	EXPECT_FALSE(carries(e, 17));
	EXPECT_EQ(e._inventoryInfo[e._inventoryInfo[73] - 1], 24); // the last slot
	EXPECT_EQ(e._inventoryImages[24 - 1], 35);
	EXPECT_STREQ(e._globalObjectNames[24], "name 397");
	EXPECT_EQ(e._objectsState[1], 1);
	e.cancelDialogue();
	e.partMainExecuteAction(63);
	EXPECT_FALSE(carries(e, 33));
	EXPECT_EQ(e._inventoryInfo[e._inventoryInfo[73] - 1], 34);
	EXPECT_EQ(e._inventoryImages[34 - 1], 14);
	// Six objects less 17 and 33 leave four; 24 and 34 stay but move to the last slot.
	EXPECT_EQ(e._inventoryInfo[73], 4);
	for (int s = 1; s <= e._inventoryInfo[73]; s++)
		EXPECT_EQ(e._inventoryInfo[35 + e._inventoryInfo[s - 1]], s);
}

TEST(VoskGlobalActions, NewspaperAfterAction58) {
	for (int version : { 3, 4 }) {
		CarryingRig r({ 1 }, version);
		FixtureEngine &e = r.e();
		for (int t = 140; t <= 160; t++)
			strcpy(e._globalDialogueTexts[t], "text");
		e._objectsState[4] = 2;
		const Bytes before(e._screenVGA, e._screenVGA + 64000);
		// The click comes a minute ahead on the host's clock, to end a wait for the player.
		r.started.rig.host().events().addClick(r.started.rig.host().millis() + 60000, 10, 10);
		e.partMainExecuteAction(38);
		EXPECT_EQ(e._objectsState[4], version == 3 ? 1 : 2) << version;
		EXPECT_EQ(Bytes(e._screenVGA, e._screenVGA + 64000), before) << version; // the screen comes back
		EXPECT_EQ(e._walkData[0].x, 160); // the speaking point is the hero's again
	}
}

TEST(VoskGlobalActions, PapyrusFiguresAndAQuitDuringTheClickWait) {
	CarryingRig r({ 1 });
	FixtureEngine &e = r.e();
	e._objectsState[2] = 1;
	strcpy(e._globalDialogueTexts[100], "figures");
	strcpy(e._globalDialogueTexts[101], "seen");
	r.started.rig.host().events().addQuit(r.started.rig.host().millis() + 20000);
	e.partMainExecuteAction(54);
	EXPECT_TRUE(e._quitRequested);
	// The quit is due 20000 ms after the start, so the action has less than 10 seconds left to
	// return once it arrives.
	EXPECT_LT(r.started.rig.host().millis(), 30000u);
}

TEST(VoskGlobalActions, PapyrusFirstReadingDrawsTheFigures) {
	CarryingRig first({ 1 });
	FixtureEngine &f = first.e();
	first.started.rig.host().events().addClick(first.started.rig.host().millis() + 100, 10, 10);
	f.partMainLookAtPapyrus(true);
	EXPECT_EQ(f._objectsState[2], 1);
	// The bound is 1200000 / 291, or 4123 ms in whole numbers, so the click at 100 ms must not cut
	// the drawing short.
	EXPECT_GE(first.started.rig.host().millis(), 20u * 60 * 1000 / 291);
}

} // End of anonymous namespace
