/*
 * Starts dialogue lines on an engine with a filled screen and one hero position, then checks how
 * long they last, what they draw and what they leave behind. A line is either timed, with a
 * positive step count, or spoken, with a negative duration that leaves its end to the sample.
 * Starting a line saves the screen rectangle beneath its text, and finishing or cancelling the
 * line puts those pixels back. Choices made through ConfMan reach the engine by syncSoundSettings,
 * so tests that depend on them call it first.
 */
#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// An edition with speech whose sound table holds 110 short samples; sample 105 lasts 4 s.
struct DialogueRig {
	VoskRig rig;
	// Passing 0 for the features gives an edition without speech, where lines run on the step
	// count instead of a sample.
	explicit DialogueRig(uint32 features = kFeatureSpeech) : rig(VoskFixture::description(4, features), fixture()) {
		rig.engine().startUp();
		FixtureEngine &e = rig.engine();
		e._gameState.enableLight = 1;
		// The hero's y of 120 is the anchor that the rectangle arithmetic in the tests starts
		// from.
		e._walkData[0].setPos(160, 120, 3, 0);
		e._walkData[0].setDefaultScale();
		e._walkDataLastIndex = 1;
		e._walkDataCurrentIndex = 1;
		strcpy(e._globalDialogueTexts[201], "First line");
		strcpy(e._globalDialogueTexts[202], "Second");
		strcpy(e._globalDialogueTexts[203], "");
		// The background uses only colours 1 to 200, so a pixel of colour 240 can come only from
		// drawn text, which is how the tests count it. The varying pattern also makes a rectangle
		// restored at the wrong offset show up in a comparison.
		for (int i = 0; i < 320 * 205; i++)
			e._screenVGA[i] = (uint8)(1 + i % 200);
	}
	// Static because the constructor calls it to build the rig, before that member exists.
	static VoskFixture fixture() {
		VoskFixture f;
		f.startupResources(4);
		// 44100 samples at 11025 Hz make the four seconds; the other sounds, at 50 samples, last
		// under 5 ms.
		for (int k = 0; k <= 110; k++)
			f.sound(tinyVoc(k == 105 ? 44100 : 50, 0x80, 11025));
		return f;
	}
	FixtureEngine &e() { return rig.engine(); }
};

TEST(VoskDialogue, TimedLinesLastByTalkSpeed) {
	struct Case {
		uint8 speed;
		int delay;
	};
	// Each speed step takes 5 off the delay: 32 - 5 * 1 = 27 and 32 - 5 * 5 = 7. Speeds 0 and 6
	// lie outside the range and get the delay of speed 3.
	const Case cases[] = { { 1, 27 }, { 3, 17 }, { 5, 7 }, { 0, 17 }, { 6, 17 } };
	for (const Case &c : cases) {
		DialogueRig r(0); // no speech: every line is timed
		FixtureEngine &e = r.e();
		e._gameState.talkSpeed = c.speed;
		e.voskSay(201, 2, 5);
		EXPECT_EQ(e._dialogueLineDuration, 2 * c.delay * 2) << (int)c.speed;
		EXPECT_TRUE(e._gameState.dialogueRunning);
		// The room loop advances it one step every four frames.
		int steps = 0;
		e._gameTicks = 0;
		// The cap of 1000 steps turns a line that never ends into a failed count instead of a
		// hang; the longest case needs 109.
		while (e._gameState.dialogueRunning && steps < 1000) {
			if (e.compareGameTick(19, 32)) {
				e.handleRoomDialogue();
				steps++;
			}
			e.waitForTimer(-1, true);
		}
		// One step beyond the duration ends the line: at speed 5 a count of 2 lasts 2 * 7 * 2 =
		// 28, so the 29th step clears dialogueRunning.
		EXPECT_EQ(steps, 2 * c.delay * 2 + 1) << (int)c.speed;
	}
}

TEST(VoskDialogue, SaveUnderRestoresTheScreen) {
	DialogueRig r;
	FixtureEngine &e = r.e();
	const Bytes before(e._screenVGA, e._screenVGA + 320 * 205);
	e._gameState.talkMode = 2;
	ConfMan.setBool("subtitles", true);
	// This call returns only once both lines are over, so the whole screen must already match the
	// copy taken before it.
	e.cutsceneSay(160, 100, 63, 0, 0, { DialogueText(201, 2, 0), DialogueText(202, 1, 0) });
	EXPECT_FALSE(e._gameState.dialogueRunning);
	EXPECT_EQ(Bytes(e._screenVGA, e._screenVGA + 320 * 205), before);

	// While a line is shown its text covers the rectangle; the hero's rectangle has 10 rows per
	// non-empty text plus one (text 203 is empty and dropped).
	e.voskSay(202, 2, 0);
	EXPECT_EQ(e._dialogueDirtyRectSize, (1 * 10 + 1) * 320);
	// The block sits above the hero, and its one row of text moves the top up by 10: 120 - 50 - 3
	// - 10 = row 57.
	EXPECT_EQ(e._dialogueDirtyRectOffset, (120 - 50 - 3 - 10) * 320);
	int text = 0;
	for (int i = 0; i < e._dialogueDirtyRectSize; i++)
		text += e._screenVGA[e._dialogueDirtyRectOffset + i] == 240;
	EXPECT_GT(text, 0);
	e.cancelDialogue();
	// The offset and size stay readable after the cancel, which lets the test compare exactly the
	// rectangle that was covered.
	EXPECT_EQ(Bytes(e._screenVGA + e._dialogueDirtyRectOffset, e._screenVGA + e._dialogueDirtyRectOffset + e._dialogueDirtyRectSize),
	          Bytes(before.begin() + e._dialogueDirtyRectOffset, before.begin() + e._dialogueDirtyRectOffset + e._dialogueDirtyRectSize));
}

TEST(VoskDialogue, TalkModes) {
	struct Case {
		bool subtitles;
		int speech;
		bool textShown;
		bool spoken;
	};
	const Case cases[] = {
		{ false, 5, false, true }, // speech only: no text, yet the rectangle is saved
		{ true, 5, true, true },
		{ false, 0, true, false }, // no sample: a timed text line
	};
	for (const Case &c : cases) {
		DialogueRig r;
		FixtureEngine &e = r.e();
		ConfMan.setBool("subtitles", c.subtitles);
		// Must follow the setting and precede the line, since the engine takes the subtitle choice
		// over here.
		e.syncSoundSettings();
		const Bytes before(e._screenVGA, e._screenVGA + 320 * 205);
		e.voskSay(201, 1, c.speech);
		EXPECT_EQ(Bytes(e._screenVGA, e._screenVGA + 320 * 205) != before, c.textShown) << c.subtitles << c.speech;
		EXPECT_EQ(e._dialogueLineDuration < 0, c.spoken);
		EXPECT_EQ(e.isDialogueSpeechPlaying(), c.spoken);
		EXPECT_GT(e._dialogueDirtyRectSize, 0);
	}
}

TEST(VoskDialogue, MutingSpeechTurnsASpokenLineIntoATimedOne) {
	DialogueRig r;
	FixtureEngine &e = r.e();
	ConfMan.setBool("subtitles", false);
	e.syncSoundSettings();
	e._gameState.talkSpeed = 2;
	e.voskSay(201, 2, 5);
	EXPECT_EQ(e._dialogueLineDuration, -1);
	// Muting while the line is up must not lose it: the sample stops, the text appears although
	// subtitles are off, and the duration becomes 2 * 22 * 2 = 88 steps.
	ConfMan.setBool("speech_mute", true);
	e.syncSoundSettings();
	EXPECT_FALSE(e.isDialogueSpeechPlaying());
	EXPECT_EQ(e._dialogueLineDuration, 2 * 22 * 2);
	int text = 0;
	for (int i = 0; i < e._dialogueDirtyRectSize; i++)
		text += e._screenVGA[e._dialogueDirtyRectOffset + i] == 240;
	EXPECT_GT(text, 0);
}

TEST(VoskDialogue, TextPlacementAtTheEdges) {
	DialogueRig r;
	FixtureEngine &e = r.e();
	const int w = e._dialogueFont->getStringWidth("First line");
	struct Case {
		int x, y, count;
		int ex, ey;
	};
	// A single line moves up 10 rows, from 100 to 90. Near the right side its left edge is held at
	// 317 - w, near the left side at 1. Two lines anchored at 15 would start at 15 - 20 = -5, so
	// the top is held at 1.
	const Case cases[] = {
		{ 160, 100, 1, (160 + w / 2 - 1 - w) + w / 2, 90 },
		{ 315, 100, 1, 317 - w + w / 2, 90 },
		{ 3, 100, 1, w / 2 + 1, 90 },
		{ 160, 15, 2, 160, 1 },
	};
	for (const Case &c : cases) {
		int x = c.x, y = c.y;
		e.fixDialogueTextPosition(201, c.count, &x, &y);
		// The x of the two-line case is not compared; that case is about the top edge only.
		if (c.count == 1) {
			EXPECT_EQ(x, c.ex) << c.x;
		}
		EXPECT_EQ(y, c.ey) << c.x;
	}
}

// A line anchored below the screen, as a hero placed past the room's foot would anchor his,
// shows with its block ending at the screen's last row.
TEST(VoskDialogue, ALineAnchoredBelowTheScreenEndsAtItsFoot) {
	for (const bool hero : { true, false }) {
		DialogueRig r;
		FixtureEngine &e = r.e();
		e._walkData[0].y = 32767;
		if (hero) {
			e.voskSay(201, 2, 0);
		} else {
			e.queueDialogueLines({ DialogueText(201, 2, 0) });
			e.startCutsceneDialogue(160, 32767, 63, 0, 0);
		}
		EXPECT_TRUE(e._gameState.dialogueRunning) << hero;
		// Two lines take 2 * 10 rows plus one for the hero, and one more in a cutscene. The hero's
		// block therefore starts at row 200 - 21 = 179; without the limit the offset would lie far
		// outside the screen buffer.
		const int rows = hero ? 21 : 22;
		EXPECT_EQ(e._dialogueDirtyRectOffset, (200 - rows) * 320) << hero;
		EXPECT_EQ(e._dialogueDirtyRectSize, rows * 320) << hero;
	}
}

TEST(VoskDialogue, QueueLimitsAndInvalidRecords) {
	DialogueRig r;
	FixtureEngine &e = r.e();
	for (int i = 0; i < MAX_DIALOGUE_TEXTS; i++)
		e.ADD_DIALOGUE_TEXT(201, 1, 0);
	// The queue is exactly full here, so one more line must stop with a fatal error rather than
	// write past its end.
	EXPECT_TRUE(Testing::expectFatalError([&] { e.ADD_DIALOGUE_TEXT(201, 1, 0); }));
	e.SET_DIALOGUE_TEXT(1, 0);
	struct Case {
		DialogueText line;
		const char *warning;
	};
	// A record is refused as a whole for a count of zero, a negative number, or a run that goes
	// too far: 299 with a count of 2 would also need text 300.
	const Case cases[] = {
		{ DialogueText(201, 0, 0), "startVoskDialogue() invalid text record num 201 count 0" },
		{ DialogueText(-1, 1, 0), "startVoskDialogue() invalid text record num -1 count 1" },
		{ DialogueText(299, 2, 0), "startVoskDialogue() invalid text record num 299 count 2" },
	};
	for (const Case &c : cases) {
		Testing::WarningLog warnings;
		e.voskSay(c.line.num, c.line.count, c.line.speech);
		EXPECT_FALSE(e._gameState.dialogueRunning);
		ASSERT_EQ(warnings.messages.size(), 1u);
		EXPECT_EQ(warnings.messages[0], c.warning);
	}
	Testing::WarningLog warnings;
	// The first argument counts from 1 while the playback start counts from 0, hence the 6 in the
	// warning.
	e.SET_DIALOGUE_TEXT(7, 1);
	e.startVoskDialogue();
	EXPECT_EQ(warnings.messages[0], "startVoskDialogue() invalid playback range start 6 count 1");
}

TEST(VoskDialogue, WaitLoopsPlayEveryLineAndCallTheCallback) {
	DialogueRig r(0);
	FixtureEngine &e = r.e();
	e._gameState.talkSpeed = 5;
	e.voskSayAndWait({ DialogueText(201, 1, 0), DialogueText(202, 1, 0), DialogueText(201, 1, 0) });
	EXPECT_FALSE(e._gameState.dialogueRunning);
	// The start index is left on the last of the three lines played, counted from 0.
	EXPECT_EQ(e._dialoguePlaybackStart, 2);
	EXPECT_TRUE(e._saveAllowed);

	e.cutsceneSayWithCallback(100, 100, 10, 20, 30, 201, 1, 0,
	                          static_cast<VoskEngine::DialogueCallback>(&FixtureEngine::fixtureDialogueCallback));
	EXPECT_EQ(e._updateDialogue, nullptr);
	EXPECT_EQ(e.dialoguePhases.back(), 1);
	// At speed 5 a single text lasts 1 * 7 * 2 = 14 steps, and the step that ends it brings the
	// callback to 15 calls, the last one recording phase 1.
	EXPECT_EQ(e.dialoguePhases.size(), (uint)(7 * 2 + 1));
	e.cutsceneSayStartWithCallback(100, 100, 10, 20, 30, 201, 1, 0,
	                               static_cast<VoskEngine::DialogueCallback>(&FixtureEngine::fixtureDialogueCallback));
	// Unlike the waiting call above, this one returns with the line still running, so the callback
	// must remain set.
	EXPECT_NE(e._updateDialogue, nullptr);
}

TEST(VoskDialogue, QuitCancelsAWaitLoop) {
	DialogueRig r;
	FixtureEngine &e = r.e();
	ConfMan.setBool("subtitles", true);
	e.syncSoundSettings();
	const Bytes before(e._screenVGA, e._screenVGA + 320 * 205);
	// The quit arrives 300 ms into the wait; the loop has to notice it, stop the speech and
	// restore the screen before returning.
	r.rig.host().events().addQuit(r.rig.host().millis() + 300);
	e.voskSayAndWait(201, 1, 5);
	EXPECT_FALSE(e._gameState.dialogueRunning);
	EXPECT_FALSE(e.isDialogueSpeechPlaying());
	EXPECT_LT(r.rig.host().millis(), 2000u);
	EXPECT_EQ(Bytes(e._screenVGA + e._dialogueDirtyRectOffset, e._screenVGA + e._dialogueDirtyRectOffset + e._dialogueDirtyRectSize),
	          Bytes(before.begin() + e._dialogueDirtyRectOffset, before.begin() + e._dialogueDirtyRectOffset + e._dialogueDirtyRectSize));
}

} // End of anonymous namespace
