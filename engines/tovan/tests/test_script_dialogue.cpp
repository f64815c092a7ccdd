// Dialogue, text and speech opcodes: text boxes, speech acts, dialogue choices, overlay texts and
// the second generation's timed talk, with the waits that the game view ends on later ticks.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "fixtures/script_writer.h"
#include "fixtures/view_fixtures.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using Tovan::GameObject;
using Tovan::View1;
using Tovan::Script::ScriptExecutor;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;
using TovanTest::StringBlock;

namespace {

// A dialogue font whose glyphs are all w pixels wide and 5 high, so a text of n characters is
// n * (w + 1) pixels wide.
void setFont(Tovan::TovanEngine &engine, uint16 w) {
	// Rebuilds the dialogue part of the glyph table from index 0. The count doubles as the write
	// index, so it has to be reset first. Characters that are not in the list have no glyph here,
	// so test texts should keep to these letters, digits and marks.
	Tovan::Text &t = engine._text;
	const char *codes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?";
	t._dialogueGlyphCount = 0;
	for (const char *c = codes; *c; c++) {
		Tovan::GlyphData &g = t._glyphs[t._dialogueGlyphCount++];
		g.code = (byte)*c;
		g.sprite.width = w;
		g.sprite.height = 5;
		g.sprite.pixels = Common::Array<byte>(w * 5, 3);
	}
	t._dialogueFontHeight = 5;
}

// A speaker standing in scene 1 with a one-frame blob in slots 1 to 20; the talking slots 18
// and 19 stay empty when told so.
GameObject *addSpeaker(ScriptWorld &w, uint16 id, bool slot18 = true, bool slot19 = true) {
	// Slots are numbered from 1 but the array from 0, so slot 18 is blobs[17] and slot 19 is
	// blobs[18]. An emptied slot still exists with no bytes in it; a test that needs the slot gone
	// altogether has to shrink the array itself.
	GameObject *o = w.addObject(id, 1, Common::Point(100, 100));
	o->orientation = 9;
	const Common::Array<byte> blob = TovanTest::makeFrameBlob(TovanTest::TextSprite(2, 2, 5));
	for (uint i = 0; i < 20; i++)
		o->blobs[i] = blob;
	if (!slot18)
		o->blobs[17].clear();
	if (!slot19)
		o->blobs[18].clear();
	return o;
}

void runScene(ScriptWorld &w, const ScriptWriter &s) {
	// run(false) returns when the pass has ended or when an opcode blocks it, so callers check the
	// wait flags afterwards. Scene strings, font and view have to be set up before this call,
	// because the opcodes use them while it runs.
	w.setSceneScript(s.bytes());
	w.se().run(false);
}

// Variable 100 is set by the instruction right behind the box, so it tells whether the script got
// past the wait: 0 while the box is open, 1 once it is closed.
TEST(ScriptDialogue, TextBoxesWaitForThePlayer) {
	// "abc" is 3 * 7 = 21 pixels wide, the wider of the two lines.
	const struct Case {
		const char *name;
		byte opcode;
		int16 x;
		int16 expectedX;
		bool disabledCursor;
	} cases[] = {
		{"left edge at x", 0x0A, 30, 30, false},
		{"right edge at x", 0x30, 300, (int16)(300 - 21 - 18), false},
		{"a disabled cursor becomes Walk", 0x0A, 30, 30, true},
	};
	for (const Case &c : cases) {
		// Runs 0 to 3 give version 1, 1, 2, 2 and view yes, no, yes, no, which covers the four
		// combinations.
		for (int run = 0; run < 4; run++) {
			// Both generations (their value operands differ in width), with and without a view.
			const int version = 1 + run / 2;
			const bool withView = run % 2 == 0;
			ScriptWorld w(version);
			setFont(w.engine(), 6);
			View1 *view = withView ? &w.addView() : nullptr;
			StringBlock strings;
			// A string ahead of the wanted ones makes the offset of "abc" differ from 0. A handler
			// that ignored its offset operand would show "skip" and fail the line checks below.
			strings.add("skip");
			const uint16 at = strings.add("abc");
			strings.add("de");
			w.setSceneStrings(strings.bytes());
			// Must be set before the pass starts: the opcode has to turn a disabled cursor into
			// Walk, or the player could not click the box away.
			if (c.disabledCursor)
				w.se()._mouseMode = Tovan::Script::Disabled;
			ScriptWriter s(version == 2);
			s.emit(c.opcode, s.ops().lit((uint16)c.x).lit(40).w(at).w(2));
			s.setVar(100, 1);
			runScene(w, s);

			const std::string what =
			    std::string(c.name) + (withView ? "" : " (no view)") + (version == 2 ? " (second generation)" : "");
			EXPECT_EQ(0, w.se()._errorCode) << what;
			EXPECT_TRUE(w.se()._uiWait) << what;
			EXPECT_TRUE(w.se().isWaitingForCallback()) << what;
			EXPECT_EQ(0u, w.se().getVariableValue(100)) << what << ": the script waits behind the box";
			if (c.disabledCursor) {
				EXPECT_EQ(Tovan::Script::Walk, w.se()._mouseMode) << what;
			}
			// With a view, the click both closes the box and resumes the script within the same
			// call, so no further run is needed before variable 100 is checked. Without a view
			// there is nothing to click, and the next run alone carries the script past the wait.
			if (view) {
				EXPECT_EQ(1, view->_textBoxShown) << what;
				ASSERT_EQ(2u, view->_textLines.size()) << what;
				EXPECT_EQ("abc", view->_textLines[0]) << what;
				EXPECT_EQ("de", view->_textLines[1]) << what;
				EXPECT_EQ(Common::Point(c.expectedX, 40), view->_textBoxPosition) << what;
				EXPECT_EQ(nullptr, view->_speechAct.speaker) << what;
				// The player's click on the scene closes the box and lets the script go on.
				view->msgMouseDown(Tovan::MouseDownMessage(Tovan::MouseMessage::Left, Common::Point(5, 5)));
				EXPECT_EQ(0, view->_textBoxShown) << what;
			} else {
				w.se().run(false);
			}
			EXPECT_EQ(1u, w.se().getVariableValue(100)) << what;
			EXPECT_FALSE(w.se().isExecuting()) << what;
		}
	}
}

// Operands are checked before anything is shown. The speaker is given as 1024 plus the object
// number, which must be 1 to 512: 1024 gives number 0 and 1537 gives 513, both error 2, while 1030
// gives the valid number 6, for which no object exists, error 25.
TEST(ScriptDialogue, SpeechActsCheckTheirSpeaker) {
	enum Setup { kSpeaker, kNoObject, kNoData, kNoSlot19, kEmptySlot18 };
	const struct Case {
		const char *name;
		uint32 speaker;
		uint16 side;
		Setup setup;
		uint16 error;
	} cases[] = {
		{"portrait left of the box", 1024 + 5, 0, kSpeaker, 0},
		{"portrait right of the box", 1024 + 5, 1, kSpeaker, 0},
		{"side above 1", 1024 + 5, 2, kSpeaker, 5},
		{"number 0", 1024, 0, kSpeaker, 2},
		{"number above 512", 1024 + 513, 0, kSpeaker, 2},
		{"no such object", 1024 + 6, 0, kSpeaker, 25},
		{"object without data", 1024 + 5, 0, kNoData, 2},
		{"talking slot 19 absent", 1024 + 5, 0, kNoSlot19, 6},
		{"talking slot 18 empty", 1024 + 5, 0, kEmptySlot18, 6},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		setFont(w.engine(), 4);
		View1 &view = w.addView();
		GameObject *speaker = addSpeaker(w, 5, c.setup != kEmptySlot18, true);
		if (c.setup == kNoData)
			speaker->dataOffset = 0;
		// Cuts the array after slot 18, so slot 19 lies beyond its end. This differs from the
		// empty slot 18 case, where the entry is there but holds no data; both must end in error 6
		// and not in a read past the array.
		if (c.setup == kNoSlot19)
			speaker->blobs.resize(18);
		// The speech act refers to a character, not directly to a game object, which is why the
		// check below goes through speaker->object.
		w.se().getOrCreateCharacter(5);
		StringBlock strings;
		const uint16 at = strings.add("hallo");
		w.setSceneStrings(strings.bytes());
		ScriptWriter s(false);
		// Variable 99 is written ahead of the speech opcode. Finding 7 in it proves that the pass
		// reached the opcode, so an error comes from there and not from a pass that never started.
		s.setVar(99, 7);
		s.emit(0x0D, s.ops().lit(c.speaker).lit(120).lit(50).lit(c.side).w(at).w(1));
		s.setVar(100, 1);
		// Set by hand so that the opcode has a frame wait to end. As no pass is in progress yet,
		// the flag does not hold back the new one, which the value in variable 99 confirms.
		w.se()._frameWaitActive = true;
		runScene(w, s);

		EXPECT_EQ(c.error, w.se()._errorCode) << c.name;
		EXPECT_EQ(7u, w.se().getVariableValue(99)) << c.name;
		if (c.error) {
			EXPECT_EQ(0, view._speechActShown) << c.name << ": nothing shown";
			EXPECT_FALSE(w.se()._uiWait) << c.name;
			EXPECT_FALSE(w.se().isExecuting()) << c.name << ": the error ends the pass";
			EXPECT_EQ(0u, w.se().getVariableValue(100)) << c.name;
			continue;
		}
		EXPECT_EQ(1, view._speechActShown) << c.name;
		EXPECT_EQ(5, w.se()._speaker) << c.name;
		// These two checks are ASSERTs because the lines after them dereference the speaker and
		// index the first line; a plain EXPECT would go on and crash.
		ASSERT_NE(nullptr, view._speechAct.speaker) << c.name;
		EXPECT_EQ(speaker, view._speechAct.speaker->object) << c.name;
		EXPECT_EQ(c.side, view._speechAct.rightSide) << c.name;
		ASSERT_EQ(1u, view._speechAct.lines.size()) << c.name;
		EXPECT_EQ("hallo", view._speechAct.lines[0]) << c.name;
		EXPECT_FALSE(w.se()._frameWaitActive) << c.name << ": a pending frame wait ends";
		EXPECT_EQ(0, view._speechAct.timed) << c.name << ": the act waits for the player";
		// The view's tick does not end it; a click does.
		for (int i = 0; i < 5; i++)
			view.tick();
		EXPECT_EQ(0u, w.se().getVariableValue(100)) << c.name;
		view.msgMouseDown(Tovan::MouseDownMessage(Tovan::MouseMessage::Left, Common::Point(5, 5)));
		EXPECT_EQ(0, view._speechActShown) << c.name;
		EXPECT_EQ(1u, w.se().getVariableValue(100)) << c.name;
	}
}

// The running object decides the form: with an id it is "o" and three hex digits, and the scene is
// ignored; with id 0 the scene's own script is running and the name is "s" and two hex digits. The
// offset follows as four hex digits. Scene 0x12 therefore becomes s12, not s18, and the path has
// no extension.
TEST(ScriptDialogue, DialogueSpeechFileNames) {
	const struct Case {
		uint16 object, scene, offset;
		const char *path;
	} cases[] = {
		{0x2A, 1, 0x0130, "SPEECH/o02a_0130"},
		{0, 5, 0x0130, "SPEECH/s05_0130"},
		{0x1FF, 1, 0xBEEF, "SPEECH/o1ff_beef"},
		{0, 0x12, 0, "SPEECH/s12_0000"},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		Tovan::Scenes::instance().currentScene = c.scene;
		w.se()._executingObjectId = c.object;
		EXPECT_EQ(c.path, w.se().dialogueSpeechPath(c.offset)) << c.path;
	}
}

// Opcode 0x15 clears the list, 0x16 adds an id with its text and 0x17 shows the box and waits. The
// answer is the id given to 0x16, not the position in the list: key 2 picks the second entry and
// yields 9.
TEST(ScriptDialogue, ChoicesAnswerThroughTheDialogueResult) {
	// Two choices with ids 7 and 9 (one line each) shown at (10, 10) with 5-pixel glyphs and a
	// 2-pixel gap: the first line's top is 10 + 9 = 19, the second's 26. The script stores the
	// answer in v100.
	const struct Case {
		const char *name;
		bool click;
		int16 y;
		char key;
		uint32 result;
	} cases[] = {
		{"click on the first line", true, 20, 0, 7},
		{"click on the second line", true, 27, 0, 9},
		{"digit key 2", false, 0, '2', 9},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		setFont(w.engine(), 4);
		View1 &view = w.addView();
		StringBlock strings;
		const uint16 yes = strings.add("ja");
		const uint16 no = strings.add("nein");
		w.setSceneStrings(strings.bytes());
		ScriptWriter s(false);
		s.emit(0x15);
		s.emit(0x16, s.ops().lit(7).w(yes).w(1));
		s.emit(0x16, s.ops().lit(9).w(no).w(1));
		s.emit(0x17, s.ops().lit(10).lit(10).lit(0));
		s.setVarFrom(100, s.ops().special(0x0D));
		// A leftover answer from an earlier dialogue. Clearing the list has to reset it to 0, or a
		// script could read the old answer as a new one.
		w.se()._dialogueResult = 5;
		runScene(w, s);

		EXPECT_EQ(0, w.se()._errorCode) << c.name;
		EXPECT_EQ(0u, w.se()._dialogueResult) << c.name << ": cleared with the list";
		EXPECT_EQ(1, view._dialogueChoiceShown) << c.name;
		EXPECT_EQ(2, view._choiceCount) << c.name;
		EXPECT_TRUE(w.se()._uiWait) << c.name;
		if (c.click) {
			view.msgMouseDown(Tovan::MouseDownMessage(Tovan::MouseMessage::Left, Common::Point(20, c.y)));
		} else {
			// Both the key code and the character are filled in, as a real key press would carry
			// them.
			Common::KeyState ks;
			ks.keycode = (Common::KeyCode)c.key;
			ks.ascii = (uint16)c.key;
			view.msgKeypress(Tovan::KeypressMessage(ks));
		}
		EXPECT_EQ(0, view._dialogueChoiceShown) << c.name;
		EXPECT_EQ(0, view._speechActShown) << c.name;
		EXPECT_EQ(c.result, w.se().getVariableValue(100)) << c.name;
		EXPECT_FALSE(w.se().isExecuting()) << c.name;
	}

	// The seventeenth choice is refused and the list keeps sixteen.
	ScriptWorld w(1);
	// The ids run from 1 to 17, so the last kept entry shows what happened to the surplus one: 16
	// means the seventeenth was dropped, 17 would mean it had overwritten its predecessor. The id
	// list and the text list are parallel and must stay the same length.
	StringBlock strings;
	const uint16 at = strings.add("x");
	w.setSceneStrings(strings.bytes());
	ScriptWriter s(false);
	s.emit(0x15);
	for (uint16 i = 1; i <= 17; i++)
		s.emit(0x16, s.ops().lit(i).w(at).w(1));
	runScene(w, s);
	EXPECT_EQ(14, w.se()._errorCode);
	EXPECT_EQ(16u, w.se()._dialogueChoiceIds.size());
	EXPECT_EQ(16u, w.se()._dialogueChoices.size());
	EXPECT_EQ(16, w.se()._dialogueChoiceIds[15]);
}

TEST(ScriptDialogue, ChoicesWithNothingToPickDoNotWait) {
	// No choice after the list was cleared: the box could never be ended, so the script goes
	// on at once and reads no answer.
	ScriptWorld w(1);
	setFont(w.engine(), 4);
	View1 &view = w.addView();
	ScriptWriter s(false);
	s.emit(0x15);
	s.emit(0x17, s.ops().lit(10).lit(10).lit(0));
	s.setVarFrom(100, s.ops().special(0x0D));
	// Starts at 5 so that the 0 expected at the end proves the script went on and read an empty
	// answer, which an untouched variable could not show.
	w.se().setVariableValue(100, 5);
	runScene(w, s);
	EXPECT_EQ(0, view._dialogueChoiceShown);
	EXPECT_EQ(0, view._speechActShown);
	EXPECT_FALSE(w.se()._uiWait);
	EXPECT_FALSE(w.se().isExecuting());
	EXPECT_EQ(0u, w.se().getVariableValue(100));
}

// Opcode 0x18 ends one script without setting an error. An error would stop the whole pass, and
// the object's variable 102 would then stay 0.
TEST(ScriptDialogue, DismissPanelEndsOnlyTheRunningScript) {
	ScriptWorld w(1);
	ScriptWriter scene(false), object(false);
	scene.setVar(100, 1);
	scene.emit(0x18);
	scene.setVar(101, 1);
	object.setVar(102, 1);
	w.addObject(3, 1, Common::Point(0, 0), object.bytes());
	runScene(w, scene);
	EXPECT_EQ(0, w.se()._errorCode);
	EXPECT_EQ(1u, w.se().getVariableValue(100));
	EXPECT_EQ(0u, w.se().getVariableValue(101));
	EXPECT_EQ(1u, w.se().getVariableValue(102)) << "the pass goes on with the next script";
}

TEST(ScriptDialogue, ScriptsRunForAnInventoryPanel) {
	// The view runs a script for a pending inventory panel with its panel-script marker set.
	// dismissAllPanels closes that panel; a text box only ends the marker; without the marker
	// neither touches the panel.
	const struct Case {
		const char *name;
		byte opcode;
		byte marker;
		uint16 panelAfter, requestAfter;
		byte markerAfter, choiceFlagAfter;
		bool handEmptied;
	} cases[] = {
		{"dismissAllPanels", 0x36, 1, View1::kPanelNone, 0, 0, 0, true},
		{"dismissAllPanels without the marker", 0x36, 0, View1::kPanelInventory, 1, 0, 1, false},
		{"a text box", 0x0A, 1, View1::kPanelInventory, 1, 0, 1, false},
		{"a text box without the marker", 0x0A, 0, View1::kPanelInventory, 1, 0, 1, false},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		View1 &view = w.addView();
		GameObject *item = w.addObject(9, 1025, Common::Point(0, 0));
		// The state of an open inventory panel with an item in hand, written straight into the
		// view. Every field starts at a value other than its cleared one, apart from the marker in
		// the cases without it, so the checks can tell a reset from a field left alone.
		view._panelState = View1::kPanelInventory;
		view._pendingPanelRequest = 1;
		view._awaitingPanelRelease = c.marker;
		view._dialogueChoiceShown = 1;
		view._activeInventoryItem = item;
		view._clickedButtonIndex = 3;
		StringBlock strings;
		const uint16 at = strings.add("x");
		w.setSceneStrings(strings.bytes());
		ScriptWriter s(false);
		if (c.opcode == 0x0A)
			s.emit(0x0A, s.ops().lit(10).lit(10).w(at).w(1));
		else
			s.emit(0x36);
		runScene(w, s);
		EXPECT_EQ(0, w.se()._errorCode) << c.name;
		EXPECT_EQ(c.panelAfter, view._panelState) << c.name;
		EXPECT_EQ(c.requestAfter, view._pendingPanelRequest) << c.name;
		EXPECT_EQ(c.markerAfter, view._awaitingPanelRelease) << c.name;
		EXPECT_EQ(c.choiceFlagAfter, view._dialogueChoiceShown) << c.name;
		EXPECT_EQ(c.handEmptied ? nullptr : item, view._activeInventoryItem) << c.name;
		EXPECT_EQ(c.handEmptied ? 0 : 3, view._clickedButtonIndex) << c.name;
	}
}

// An entry needs the overlay mode on, type 1, at most 40 characters and fewer than ten entries
// already shown. Each failing case breaks one of these rules and expects its own error number; an
// empty text is passed over with a warning and no error.
TEST(ScriptDialogue, OverlayTexts) {
	const Common::String forty(40, 'a');
	enum Mode { kNoFont, kFont, kFontEnded };
	const struct Case {
		const char *name;
		Mode mode;
		int alreadyShown;
		uint16 type;
		Common::String text;
		uint16 error;
		bool added;
	} cases[] = {
		{"40 characters", kFont, 0, 1, forty, 0, true},
		{"41 characters", kFont, 0, 1, forty + "a", 36, false},
		{"before the font", kNoFont, 0, 1, "abc", 33, false},
		{"after the overlay mode ended", kFontEnded, 0, 1, "abc", 33, false},
		{"entry type 2", kFont, 0, 2, "abc", 35, false},
		{"ten shown already", kFont, 10, 1, "abc", 34, false},
		{"nine shown already", kFont, 9, 1, "abc", 0, true},
		{"empty text", kFont, 0, 1, "", 0, false},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		View1 &view = w.addView();
		for (int i = 0; i < c.alreadyShown; i++)
			view._overlayTexts.push_back(View1::OverlayTextEntry());
		StringBlock strings;
		const uint16 at = strings.add(c.text);
		w.setSceneStrings(strings.bytes());
		ScriptWriter s(false);
		// Opcode 0x38 turns the overlay mode on and 0x39 ends it. The font resource cannot be
		// loaded in this setup, yet the mode still counts as on: the cases with a font expect the
		// load warning and can add their entry all the same.
		if (c.mode != kNoFont)
			s.emit(0x38, s.ops().b(4));
		if (c.mode == kFontEnded)
			s.emit(0x39);
		s.emit(0x3A, s.ops().lit(300).lit(20).lit(0x102).w(at).w(c.type));
		runScene(w, s);

		EXPECT_EQ(c.error, w.se()._errorCode) << c.name;
		// With nine entries shown the tenth is added, giving 10; with ten shown the list stays at
		// 10.
		EXPECT_EQ((uint)c.alreadyShown + (c.added ? 1 : 0), view._overlayTexts.size()) << c.name;
		if (c.added) {
			const View1::OverlayTextEntry &e = view._overlayTexts.back();
			EXPECT_EQ(300, e.x) << c.name;
			EXPECT_EQ(20, e.y) << c.name;
			EXPECT_EQ(2, e.alignment) << c.name << ": the low byte";
			EXPECT_EQ(c.text, e.text) << c.name;
		}
		if (c.mode != kNoFont) {
			EXPECT_TRUE(w.hasWarning("failed to load overlay font resource 4")) << c.name;
		}
		if (c.text.empty()) {
			EXPECT_TRUE(w.hasWarning("Empty overlay text entry at offset 0")) << c.name;
		}
	}

	// clearOverlayText removes them all.
	{
		ScriptWorld w(1);
		View1 &view = w.addView();
		view._overlayTexts.resize(3);
		ScriptWriter s(false);
		s.emit(0x3B);
		runScene(w, s);
		EXPECT_TRUE(view._overlayTexts.empty());
	}

	// Without a view the entry is passed over whole: its operand bytes are not run as opcodes.
	ScriptWorld w(1);
	ScriptWriter s(false);
	s.emit(0x38, s.ops().b(4));
	// Three 3-byte literals and two words make 13 operand bytes, and the handler must read them
	// all even with no view to show the text. Bytes left unread would bring up the resync warning
	// checked below.
	s.emit(0x3A, s.ops().lit(0x0101).lit(0x0101).lit(0x0101).w(0x0101).w(0x0101));
	s.setVar(100, 1);
	runScene(w, s);
	EXPECT_EQ(0, w.se()._errorCode);
	EXPECT_EQ(1u, w.se().getVariableValue(100));
	EXPECT_FALSE(w.hasWarning("resyncing"));
}

// A second-generation talkTo of the active actor: x, y, the voice field (13 bytes), two lines
// of 2 and 3 characters and the talk time.
void emitTalk(ScriptWriter &s, const Common::String &voiceField, uint16 offset, uint16 talkTime) {
	// The first operand, 0, stands for the active actor. The voice field has a fixed width:
	// shorter names are padded with zero bytes and longer ones cut at 13, so the operands behind
	// it stay in place.
	TovanTest::Operands o = s.ops();
	o.lit(0).lit(60).lit(30);
	for (uint i = 0; i < 13; i++)
		o.b(i < voiceField.size() ? (byte)voiceField[i] : 0);
	o.w(offset).w(2).lit(talkTime).w(0xAAAA); // a trailing word the handler passes over
	s.emit(0x6D, o);
}

// With talk time 0 the wait is computed: "ab" and "cde" have 5 characters, so 18 + 5 = 23 frames.
// A talk time of 7 is used as it is. A voice that cannot be found brings a warning and falls back
// to the same 23 frames, so the script never hangs on a missing file.
TEST(ScriptDialogue, TalkToWaitsForItsTalkTime) {
	const struct Case {
		const char *name;
		Common::String voice;
		uint16 talkTime;
		uint16 frames;
		const char *warning;
	} cases[] = {
		{"talk time 0: 18 frames and one per character", "", 0, 23, nullptr},
		{"a talk time of its own", "", 7, 7, nullptr},
		{"a missing voice (count-prefixed name)", "\x05v0001junk", 0, 23, "talkTo: missing voice v0001 (looked"},
		{"a name without a count prefix", "v0002.wav", 0, 23, "talkTo: missing voice v0002.wav"},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		GameObject *hero = addSpeaker(w, 1);
		hero->position = Common::Point(40, 40);
		StringBlock strings;
		strings.add("xy");
		const uint16 at = strings.add("ab");
		strings.add("cde");
		w.setSceneStrings(strings.bytes());
		ScriptWriter s(true);
		emitTalk(s, c.voice, at, c.talkTime);
		s.setVar(100, 1);
		runScene(w, s);

		EXPECT_EQ(0, w.se()._errorCode) << c.name;
		EXPECT_EQ(1, w.se()._speaker) << c.name;
		EXPECT_TRUE(w.se().isFrameWaitActive()) << c.name;
		EXPECT_EQ(c.frames, w.se().getFrameWaitCounter()) << c.name;
		EXPECT_FALSE(w.se()._uiWait) << c.name;
		EXPECT_EQ(Tovan::Script::Disabled, w.se()._mouseMode) << c.name;
		if (c.warning) {
			EXPECT_TRUE(w.hasWarning(c.warning)) << c.name;
		} else {
			EXPECT_FALSE(w.hasWarning("talkTo")) << c.name << ": no voice is looked for";
		}
		EXPECT_EQ(0u, w.se().getVariableValue(100)) << c.name;
	}

	const struct Error {
		const char *name;
		uint32 actor;
		bool slots;
		uint16 error;
	} errors[] = {
		{"no active actor", 0, true, 2},
		{"an active actor that does not exist", 7, true, 25},
		{"an actor without talking slots", 1, false, 6},
	};
	// The actor is looked up before the wait begins, so a failed talk leaves no frame wait behind.
	// Variable 100 stays 0 because the error ends the pass.
	for (const Error &e : errors) {
		ScriptWorld w(2);
		addSpeaker(w, 1, e.slots, e.slots);
		Tovan::Scenes::instance().activeActorId = e.actor;
		ScriptWriter s(true);
		emitTalk(s, "", 0, 0);
		s.setVar(100, 1);
		runScene(w, s);
		EXPECT_EQ(e.error, w.se()._errorCode) << e.name;
		EXPECT_FALSE(w.se().isFrameWaitActive()) << e.name;
		EXPECT_EQ(0u, w.se().getVariableValue(100)) << e.name;
	}
}

TEST(ScriptDialogue, TalkToEndsItsSpeechActWithItsTime) {
	// With the view the talk shows the actor's speech act; no click is needed: the act closes
	// and the script goes on once the talk time has run out on the view's ticks.
	StringBlock strings;
	const uint16 at = strings.add("ab");
	strings.add("cde");
	{
		ScriptWorld w(2);
		View1 &view = w.addView();
		addSpeaker(w, 1);
		w.se().getOrCreateCharacter(1);
		w.setSceneStrings(strings.bytes());
		ScriptWriter s(true);
		emitTalk(s, "", at, 3);
		s.setVar(100, 1);
		runScene(w, s);
		EXPECT_EQ(1, view._speechActShown);
		EXPECT_EQ(1, view._speechAct.timed);
		ASSERT_EQ(2u, view._speechAct.lines.size());
		// A click while the cursor is disabled does nothing.
		view.msgMouseDown(Tovan::MouseDownMessage(Tovan::MouseMessage::Left, Common::Point(5, 5)));
		EXPECT_EQ(1, view._speechActShown);
		// The order inside the loop matters: the executor's tick lowers the counter, then the
		// view's tick sees 0, closes the act and resumes the script. The counter goes 3, 2, 1, 0,
		// so it takes three rounds. The limit of 20 keeps a broken wait from looping forever.
		int ticks = 0;
		while (w.se().getVariableValue(100) == 0 && ticks < 20) {
			w.se().tick();
			view.tick();
			ticks++;
		}
		EXPECT_EQ(1u, w.se().getVariableValue(100));
		EXPECT_EQ(3, ticks) << "the third tick counts the last frame down and ends the wait";
		EXPECT_EQ(0, view._speechActShown);
		EXPECT_FALSE(w.se().isExecuting());
		EXPECT_EQ(0, w.se()._errorCode);
	}

	// Speech switched off: only the portrait speaks.
	ScriptWorld quiet(2);
	View1 &quietView = quiet.addView();
	addSpeaker(quiet, 1);
	quiet.setSceneStrings(strings.bytes());
	// Has to be off before the pass, since the act's lines are settled when it is opened. The act
	// is still shown, but without text.
	quiet.se()._speechEnabled = false;
	ScriptWriter untimed(true);
	emitTalk(untimed, "", at, 0);
	runScene(quiet, untimed);
	EXPECT_EQ(1, quietView._speechActShown);
	EXPECT_TRUE(quietView._speechAct.lines.empty());
	EXPECT_EQ(18 + 5, quiet.se().getFrameWaitCounter()) << "the talk time still counts the characters";
}

// A mono 8-bit PCM WAV file of a few samples.
Common::Array<byte> tinyWav() {
	// Builds a 44-byte header and 8 samples, 52 bytes in all. The RIFF size leaves out its own
	// first 8 bytes, hence 36 + 8 = 44. At one channel and one byte per sample, the byte rate
	// equals the sample rate of 8000.
	Common::Array<byte> b;
	auto text = [&b](const char *t) { b.insert(b.end(), t, t + 4); };
	auto u32 = [&b](uint32 v) { Testing::appendLE32(b, v); };
	auto u16 = [&b](uint16 v) { Testing::appendLE16(b, v); };
	text("RIFF");
	u32(36 + 8);
	text("WAVE");
	text("fmt ");
	u32(16);
	u16(1);
	u16(1);
	u32(8000);
	u32(8000);
	u16(1);
	u16(8);
	text("data");
	u32(8);
	// Unsigned 8-bit samples have their zero level at 0x80, so the file is silent.
	for (int i = 0; i < 8; i++)
		b.push_back(0x80);
	return b;
}

// The extension is dropped from the name before the search and is not part of the result, so
// "effect.ogg" finds effect.wav. The speech flag picks the folder tried first, and the other one
// is the fallback: "voice" asked for as an effect is still found under SPEECH. An unknown or empty
// name gives an empty path.
TEST(ScriptDialogue, AudioFilesAreLookedUpInBothFolders) {
	const struct Case {
		const char *name;
		bool speech;
		const char *expected;
	} cases[] = {
		{"both", true, "SPEECH/both"},
		{"both", false, "SOUNDFX/both"},
		{"both.WAV", true, "SPEECH/both"},
		{"effect.ogg", true, "SOUNDFX/effect"},
		{"voice", false, "SPEECH/voice"},
		{"none", true, ""},
		{"", true, ""},
	};
	ScriptWorld w(2);
	Testing::TestHost &host = *w.host();
	const Common::Array<byte> wav = tinyWav();
	for (const char *file : {"SPEECH/both.wav", "SOUNDFX/both.wav", "SOUNDFX/effect.wav", "SPEECH/voice.wav"})
		ASSERT_TRUE(host.writeGameFile(file, wav.data(), wav.size()));
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, w.se().resolveAudioFilePath(c.name, c.speech)) << c.name << (c.speech ? " as speech" : "");

	// A voice that exists is no missing voice: it plays as speech, and the talk waits for the
	// voice instead of a talk time.
	addSpeaker(w, 1);
	// Uses the same world, so the voice.wav written above is there to be found. The talk then
	// waits on the sound and leaves the frame wait off.
	ScriptWriter s(true);
	emitTalk(s, "voice", 0, 0);
	runScene(w, s);
	EXPECT_EQ(0, w.se()._errorCode);
	EXPECT_FALSE(w.hasWarning("talkTo"));
	EXPECT_TRUE(w.engine().isSpeechPlaying());
	EXPECT_TRUE(w.se()._soundWait);
	EXPECT_FALSE(w.se().isFrameWaitActive());
}

// A position is a byte offset, but translations are listed by ordinal, so the decoder has to know
// how many strings come before the position: "zwei" is the second string and maps to "two".
TEST(ScriptDialogue, ScriptStringsAreUnscrambledAndTranslated) {
	const Common::Array<byte> key = {0x5A, 0x13, 0x77};
	StringBlock strings(key);
	strings.add("eins");
	const uint16 second = strings.add("zwei");
	strings.add("drei");

	const struct Case {
		const char *name;
		int position, count;
		bool translations;
		int sceneKey, objectKey;
		Common::StringArray expected;
	} cases[] = {
		{"two from the second", second, 2, false, 3, 0, {"zwei", "drei"}},
		{"a block that ends first", second, 9, false, 3, 0, {"zwei", "drei"}},
		{"beyond the block", 200, 1, false, 3, 0, {}},
		{"the scene's translation by ordinal", second, 2, true, 3, 0, {"two", "three"}},
		{"the object's entry wins over the scene's", second, 2, true, 3, 8, {"TWO", "drei"}},
		{"an object without an entry keeps its text", second, 1, true, 0, 9, {"zwei"}},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		w.engine()._stringKey = key;
		if (c.translations) {
			w.engine()._sceneTranslations[3].strings = {"one", "two", "three"};
			// The empty third entry is deliberate: with object 8 "zwei" becomes "TWO", while
			// "drei" keeps its own text and does not fall back to the scene's "three".
			w.engine()._objectTranslations[8].strings = {"ONE", "TWO", ""};
		}
		// A new stream for each case, so no case depends on where the previous one stopped
		// reading.
		Common::MemoryReadStream stream(strings.bytes().data(), strings.bytes().size());
		EXPECT_EQ(c.expected, w.engine().decodeStrings(&stream, c.position, c.count, c.sceneKey, c.objectKey))
		    << c.name;
	}
}

} // End of anonymous namespace
