/*
 * Tests the display, colour and cursor code of the CD-i engine by starting a game, calling engine
 * methods and reading back what reached the compositor. A colour travels from setPackedColor()
 * into the engine's table, then into plane A's field program by changeColorsImm() or the field
 * interrupt, and takes effect on screen when latchField() runs. Fades and cycles write to the same
 * table from interrupt nodes, which the tests step by hand with videoSig() or doCycleInt(). Each
 * case starts its own engine, so no engine state passes from one case to the next, while g_factors
 * is global and has to be cleared before use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"
#include "fixtures/cdi_pictures.h"
#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

uint32 fctWord(QuonEngine &engine, int32 fct, int index) {
	return engine._cdiCompositor->getFct(fct)->instructions[index];
}

// The colour table word that holds colour index i, as plane A's field program has it.
uint32 uploadedColour(QuonEngine &engine, int i) {
	// Every 64 colours are preceded by a bank select word, hence the i / 64 + 1. Colour 70 gives
	// offset 72: the select of bank 1 stands at 65, colour 64 at 66 and colour 70 six words on.
	return fctWord(engine, engine._fctA, QuonEngine::kColorTableInstruction + i + i / 64 + 1);
}

// Matches a part of the text, so a test doesn't depend on the prefix or the tail of a message, nor
// on the order in which messages came.
bool hasWarning(const Testing::WarningLog &log, const char *text) {
	for (const Common::String &m : log.messages) {
		if (strstr(m.c_str(), text))
			return true;
	}
	return false;
}

TEST(QuonCDiDisplay, StartUpBuildsTheTablesOfBothStandards) {
	struct Case {
		bool pal;
		int16 header, link, display;
		int32 topRow;
	} const cases[] = { { false, 4, 2, 480, 1 }, { true, 44, 42, 520, 21 } };
	// Both standards run the same checks. The row counts are half the line counts: PAL's 44 header
	// lines give (44 + 1) / 2 = 22 rows and its 520 display lines give 260.
	for (const Case &k : cases) {
		inStartedCDiGame(k.pal, [&](QuonEngine &engine, Testing::TestHost &) {
			CdiCompositor &c = *engine._cdiCompositor;
			EXPECT_EQ(engine._cdiPal, k.pal ? 1 : 0);
			EXPECT_EQ(engine._headerLines, k.header);
			EXPECT_EQ(engine._linkLine, k.link);
			EXPECT_EQ(engine._displayLines, k.display);
			EXPECT_EQ(engine._audioPath, kCdiAudioPath);
			EXPECT_EQ(engine._cdiAudio->attenuation(), 0xFF00FF00u);
			EXPECT_EQ(engine._curIntState->countdownReload, 1);
			EXPECT_EQ(engine._recordRects, 1);
			// An assertion, not an expectation: the colour table words read below reach well past
			// the length of the short program of plane B, and indexing a shorter vector would be
			// undefined.
			ASSERT_EQ(c.getFct(engine._fctA)->instructions.size(), 350u);
			EXPECT_EQ(c.getFct(engine._fctB)->instructions.size(), 16u);
			EXPECT_EQ(c.getLct(engine._headerLct[0])->rowCount, (k.header + 1) / 2);
			EXPECT_EQ(c.getLct(engine._displayLct[1][0])->rowCount, k.display / 2);
			EXPECT_EQ(fctWord(engine, engine._fctA, 4), 0xDB000000u);
			EXPECT_EQ(fctWord(engine, engine._fctB, 4), 0xDC000000u);
			EXPECT_EQ(fctWord(engine, engine._fctA, 8), 0xD8000000u);
			// The colour table: bank selects and every colour black.
			for (int bank = 0; bank < 4; bank++)
				EXPECT_EQ(fctWord(engine, engine._fctA, 20 + 65 * bank), 0xC3000000u | bank);
			// The top byte is 0x80 plus the colour's place within its bank of 64, so colour 0 has
			// 0x80 and colour 255, place 63, has 0xBF. The lower three bytes are the colour, black
			// being 0x101010 and not 0.
			EXPECT_EQ(uploadedColour(engine, 0), 0x80101010u);
			EXPECT_EQ(uploadedColour(engine, 255), 0xBF101010u);
			EXPECT_EQ(engine._hiddenLct[0], engine._displayLct[0][0]);
			EXPECT_EQ(engine._shownLct[0], engine._displayLct[0][1]);
			// Looks at the first word of row 240, at eight words a row. Only the 260 rows of PAL
			// reach that far; the size test keeps the read inside a list that ends with row 239
			// and yields 0 for it.
			uint32 externalVideo = c.getLct(engine._displayLct[0][0])->instructions.size() > 240 * 8
			                           ? c.getLct(engine._displayLct[0][0])->instructions[240 * 8]
			                           : 0;
			EXPECT_EQ(externalVideo, k.pal ? 0xC0041010u : 0u);
			// The order of the interrupt list matters to this check: the fade node is at the head
			// and the cycle node follows it.
			EXPECT_EQ(engine._intList, &engine._fadeNode);
			EXPECT_EQ(engine._fadeNode.next, &engine._cycleNode);
			EXPECT_EQ(c.cursor().x, -100);
			EXPECT_EQ(c.cursor().visible, 0);
			EXPECT_EQ(engine._cursorMode, 0);
			// The top row and the colours in use are known only once a field has latched the
			// programs. The row is half the link line: 2 / 2 = 1 and 42 / 2 = 21.
			c.latchField();
			EXPECT_EQ(c.topRow(), k.topRow);
			EXPECT_EQ(c.latchedColour(5), 0x101010u);
		});
	}
}

TEST(QuonCDiDisplay, PackedColoursAndTheirUpload) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		{
			Testing::WarningLog log("QuonEngine::");
			engine.setPackedColor(256, 0xFFFFFF);
			EXPECT_EQ(engine.getPackedColor(256), 0u);
			ASSERT_EQ(log.messages.size(), 2u);
			EXPECT_TRUE(hasWarning(log, "setPackedColor(): The color index 256 is out of range"));
			EXPECT_TRUE(hasWarning(log, "getPackedColor(): The color index 256 is out of range"));
			// _colorLow at 256 with _colorHigh at 0 is the empty range of changed colours. A
			// refused index must not widen it, or the next upload would write words for nothing.
			EXPECT_EQ(engine._colorLow, 256);
		}
		// Nothing changed: nothing is written.
		engine._cdiCompositor->dcWrfi(engine._videoPath, engine._fctA, 21, 0x12345678);
		// Word 21 belongs to colour 0 and now holds a value no upload would produce, so an upload
		// that ignored the empty range would show by overwriting it.
		engine.changeColorsImm();
		EXPECT_EQ(fctWord(engine, engine._fctA, 21), 0x12345678u);

		// The higher index is set first, so the changed range has to grow downwards as well, to
		// 65, for both colours to be uploaded.
		engine.setPackedColor(70, 0x204080);
		engine.setPackedColor(65, 0xABCDEF);
		EXPECT_EQ(uploadedColour(engine, 70), 0x80101010u | (6u << 24)) << "not before the upload";
		engine.changeColorsImm();
		EXPECT_EQ(uploadedColour(engine, 70), 0x86204080u);
		EXPECT_EQ(uploadedColour(engine, 65), 0x81ABCDEFu);
		EXPECT_EQ(engine.getPackedColor(70), 0x204080u);
		// The upload leaves the range empty again, so a second call without a change in between
		// has nothing to write.
		EXPECT_EQ(engine._colorLow, 256);
		EXPECT_EQ(engine._colorHigh, 0);
		engine._cdiCompositor->latchField();
		EXPECT_EQ(engine._cdiCompositor->latchedColour(70), 0x204080u);
	});
}

// The fade work table entry of colour i.
const byte *fadeEntry(QuonEngine &engine, int i) {
	// Entries are 16 bytes each and the table is found through the view port list, so pics.group()
	// has to run before this is called.
	return engine.getResolvedPtr(engine._viewPortList, 4) + 16 * i;
}

TEST(QuonCDiDisplay, EightStepFadeReachesWhiteExactly) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		pics.group({});
		engine.setPackedColor(10, 0x000000);
		engine.setPackedColor(11, 0xFFFFFF);
		engine.changeColorsImm();
		engine.startFade(pics.fade(8, 0, 10, 11, { 0xFFFFFF, 0x000000 }));
		// Eight steps of 8176 add up to 65408, or 0xFF80, whose high byte is 0xFF. Seven give
		// 57232, or 0xDF90, which is still short of white.
		EXPECT_EQ(READ_BE_UINT16(fadeEntry(engine, 10) + 6), 8176);
		EXPECT_EQ(engine._fadeState & 1, 1);
		for (int field = 1; field <= 8; field++) {
			engine.videoSig();
			// Checking one field before the end shows that the last step lands on the target, not
			// that an earlier one reached it and was held.
			if (field == 7) {
				EXPECT_NE(engine.getPackedColor(10), 0xFFFFFFu);
				EXPECT_NE(engine.getPackedColor(11), 0u);
			}
		}
		EXPECT_EQ(engine.getPackedColor(10), 0xFFFFFFu);
		EXPECT_EQ(engine.getPackedColor(11), 0u);
		EXPECT_EQ(uploadedColour(engine, 10), 0x8AFFFFFFu) << "uploaded by the field interrupt";
		// Bit 0 of _fadeState is set while a fade runs. Clearing it and disabling the node go
		// together at the last step, so later fields leave the colours alone.
		EXPECT_EQ(engine._fadeState & 1, 0);
		EXPECT_TRUE(engine._fadeNode.flags & IntNode::kFlagDisabled);
	});
}

TEST(QuonCDiDisplay, ImmediateFadesAndTheirUpload) {
	struct Case {
		const char *name;
		byte options;
		uint32 expected[3];
		bool atFlip;
	} const cases[] = {
		{ "at the next field", 0, { 0x111111, 0x222222, 0x333333 }, false },
		{ "at the next flip", 2, { 0x111111, 0x222222, 0x333333 }, true },
		{ "one colour", 4, { 0x111111, 0x111111, 0x111111 }, false },
	};
	for (const Case &k : cases) {
		// With a single step startFade() puts the final colours into the engine's table at once.
		// The options decide only when they reach the field program and whether, as with 4, the
		// first colour fills the whole range.
		inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
			CdiPictures pics(engine);
			byte *vp = pics.viewPort({ pics.page(8, 8, 0), pics.page(8, 8, 0) }, 0x21);
			pics.group({ vp });
			QuonEngine::setFlip(vp);
			engine.startFade(pics.fade(1, k.options, 10, 12, { 0x111111, 0x222222, 0x333333 }));
			for (int i = 0; i < 3; i++)
				EXPECT_EQ(engine.getPackedColor(10 + i), k.expected[i]) << k.name;
			engine.videoSig();
			// The mask drops the top byte, which holds the place in the bank. With option 2 the
			// field interrupt must leave the start-up black there, although getPackedColor()
			// already gives the new colour.
			EXPECT_EQ(uploadedColour(engine, 12) & 0xFFFFFF, k.atFlip ? 0x101010u : k.expected[2]) << k.name;
			if (k.atFlip) {
				// flipPage() doesn't upload by itself; it raises _deferredLct, and the following
				// field interrupt both uploads the colours and lowers it again.
				engine.flipPage();
				EXPECT_EQ(engine._deferredLct, 1);
				engine.videoSig();
				EXPECT_EQ(engine._deferredLct, 0);
				EXPECT_EQ(uploadedColour(engine, 12) & 0xFFFFFF, k.expected[2]) << k.name;
			}
		});
	}
}

TEST(QuonCDiDisplay, FadeWithoutAWorkTableIsRefused) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		// No pics.group() call follows here, unlike in the other fade tests, and that leaves the
		// fade without its work table.
		CdiPictures pics(engine);
		// Enables the cycle node beforehand, so that a refusal that left the node disabled can be
		// told from one that put its flags back.
		engine._cycleNode.flags = 0;
		Testing::WarningLog log("QuonEngine::startFade()");
		engine.startFade(pics.fade(8, 0, 10, 10, { 0xFFFFFF }));
		EXPECT_EQ(log.messages.size(), 1u);
		EXPECT_EQ(engine._fadeState, 0);
		EXPECT_TRUE(engine._fadeNode.flags & IntNode::kFlagDisabled);
		EXPECT_FALSE(engine._cycleNode.flags & IntNode::kFlagDisabled) << "the cycle node's flags come back";
	});
}

// Global because the node's callback is a plain function without an argument for its data.
std::vector<uint32> g_factors;
void recordFactor() {
	QuonEngine &engine = *Quon::g_engine;
	// The low six bits of this word are plane A's contribution factor, 0 to 63. The callback runs
	// at every field, so a factor that stands for several fields is recorded once.
	uint32 factor = fctWord(engine, engine._fctA, 4) & 0x3F;
	if (g_factors.empty() || g_factors.back() != factor)
		g_factors.push_back(factor);
}

TEST(QuonCDiDisplay, ContributionFactorFadeStepsOverFrames) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		pics.group({});
		engine.initVPGroup(); // the field interrupt
		// The node lives on the stack and is linked into the engine's interrupt list, so it must
		// be taken out again before this function returns.
		IntNode node;
		node.callback = recordFactor;
		node.flags = IntNode::kFlagEveryField;
		engine.addIntNode(&node);
		g_factors.clear();
		engine.fadeICF(0, 63, 0, 0, 8);
		// fadeICF() returns when the fade is over. The factor rises by 8 from 0 to 56; one more
		// step would make 64, past the six bits, and the end value 63 is written after the last
		// field that ran the recorder.
		EXPECT_EQ(g_factors, (std::vector<uint32>{ 0, 8, 16, 24, 32, 40, 48, 56 }));
		EXPECT_EQ(fctWord(engine, engine._fctA, 4), 0xDB00003Fu);
		{
			Testing::WarningLog log("QuonEngine::fadeICF()");
			// A fade over 0 frames warns and goes straight to its end values, 10 for plane A and 5
			// for plane B.
			engine.fadeICF(63, 10, 0, 5, 0);
			EXPECT_EQ(log.messages.size(), 1u);
		}
		EXPECT_EQ(fctWord(engine, engine._fctA, 4), 0xDB00000Au);
		EXPECT_EQ(fctWord(engine, engine._fctB, 4), 0xDC000005u);
		engine.deleteIntNode(&node);
	});
}

TEST(QuonCDiDisplay, RotationsMoveColoursAndTheFadeWithThem) {
	struct Case {
		byte direction;
		uint32 expected[4];
		uint16 movedIndex; // where the fade entry of colour 5 points after one tick
	} const cases[] = { { 0, { 0x44, 0x11, 0x22, 0x33 }, 6 }, { 1, { 0x22, 0x33, 0x44, 0x11 }, 4 } };
	for (const Case &k : cases) {
		inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
			CdiPictures pics(engine);
			pics.group({});
			for (int i = 0; i < 4; i++)
				engine.setPackedColor(4 + i, 0x11 * (i + 1));
			// The fade is started but no field runs, so its steps never touch the colours; what
			// changes below is the work of the rotation alone.
			engine.startFade(pics.fade(4, 0, 4, 7, { 0, 0, 0, 0 }));
			engine.startCycleCDi(pics.cycleSet({ 1 }, { pics.rotation(4, 7, 3, k.direction) }), 0);
			EXPECT_EQ(engine._cycleFlags, 1);
			engine.doCycleInt();
			for (int i = 0; i < 4; i++)
				EXPECT_EQ(engine.getPackedColor(4 + i), k.expected[i]) << (int)k.direction;
			// The fade entry has to follow its colour. With direction 0 colour 5 moves up to 6 and
			// colour 7 wraps round to 4; with direction 1 colour 5 moves down to 4.
			EXPECT_EQ(READ_BE_UINT16(fadeEntry(engine, 5) + 12), k.movedIndex);
			// The delay holds the next move for three ticks.
			engine.doCycleInt();
			engine.doCycleInt();
			EXPECT_EQ(engine.getPackedColor(4), k.expected[0]);
			// The moves come at the first and the fourth tick, and the two ticks between them
			// leave the colours where they are.
			engine.doCycleInt();
			EXPECT_NE(engine.getPackedColor(4), k.expected[0]);
		});
	}
}

// A colour record's fault met at every field is told once, however many fields meet it.
TEST(QuonCDiDisplay, FaultsOfColourRecordsAreToldOnce) {
	const struct {
		const char *label;
		// A function and not a finished set, since the records can be built only when the case's
		// engine and its pictures exist.
		std::function<byte *(CdiPictures &)> cycleSet;
		const char *warning;
	} cases[] = {
		{ "a rotation past the colours", [](CdiPictures &p) { return p.cycleSet({ 1 }, { p.rotation(250, 300, 0, 0) }); },
		  "doCycleInt(): The color range 250 to 300 is out of range" },
		{ "a script's colour past the colours", [](CdiPictures &p) { return p.cycleSet({ 2 }, { p.script({ { 300, 0, 0x010101 } }) }); },
		  "doCycleInt(): The color index 300 is out of range" },
		{ "a slot without its record", [](CdiPictures &p) { return p.cycleSet({ 0, 1 }, { nullptr, nullptr }); },
		  "doCycleInt(): The cycle slot 1 has no record" },
	};
	for (const auto &k : cases) {
		inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
			CdiPictures pics(engine);
			engine.startCycleCDi(k.cycleSet(pics), 0);
			Testing::WarningLog log("QuonEngine::doCycleInt()");
			// Four ticks meet the same fault and one message may come of it. In the last case slot
			// 0 has no record either, but its type 0 marks it as empty, so only slot 1 is
			// reported.
			for (int field = 0; field < 4; field++)
				engine.doCycleInt();
			ASSERT_EQ(log.messages.size(), 1u) << k.label;
			EXPECT_TRUE(log.messages[0].contains(k.warning)) << k.label << ": " << log.messages[0].c_str();
		});
	}
}

TEST(QuonCDiDisplay, ColourScriptsApplyRecordsByTheirDelays) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		// Each record is a colour index, a delay and a colour. The two with delay 0 are applied in
		// one tick, and the third waits five ticks after it.
		byte *script = pics.script({ { 1, 0, 0x010101 }, { 2, 0, 0x020202 }, { 3, 5, 0x030303 } });
		engine.startCycleCDi(pics.cycleSet({ 0, 2 }, { nullptr, script }), 2);
		EXPECT_EQ(engine._cycleFlags, 3);
		engine.doCycleInt();
		EXPECT_EQ(engine.getPackedColor(1), 0x010101u);
		EXPECT_EQ(engine.getPackedColor(2), 0x020202u);
		EXPECT_EQ(engine.getPackedColor(3), 0x101010u);
		for (int field = 0; field < 4; field++)
			engine.doCycleInt();
		EXPECT_EQ(engine.getPackedColor(3), 0x101010u);
		engine.doCycleInt();
		EXPECT_EQ(engine.getPackedColor(3), 0x030303u) << "5 fields after the first tick";
		// The end mark leads back to the first record, which comes next.
		engine.setPackedColor(1, 0);
		// Colour 1 already held the script's value, so it was cleared first; otherwise a script
		// that stopped at its end would look the same as one that started over.
		engine.doCycleInt();
		EXPECT_EQ(engine.getPackedColor(1), 0x010101u);

		Testing::WarningLog log("QuonEngine::startCycleCDi()");
		engine.startCycleCDi(nullptr, 0);
		EXPECT_EQ(log.messages.size(), 1u);
	});
}

TEST(QuonCDiCursor, HardwareCursorFollowsThePositionInDisplayPixels) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		CdiCompositor &c = *engine._cdiCompositor;
		byte *page = pics.bitmap(384, 240, 0);
		byte *vp = pics.viewPort({ page }, 0);
		byte *arrow = pics.bitmap(16, 16, 0);
		pics.pixels(arrow)[0] = 1;     // the hot spot
		pics.pixels(arrow)[17] = 1;    // one down and right
		EXPECT_TRUE(engine.cursorColor((int32)0xFFFFFFFF, 0));
		EXPECT_EQ(c.cursor().colour, 15u);
		engine.setUpCursor(arrow, vp, 1);
		ASSERT_EQ(engine._cursorMode, 1);
		// The leftmost pixel is the highest bit: pixel 0 gives 0x8000 in row 0, and pixel 17,
		// column 1 of the second 16-pixel row, gives 0x4000.
		EXPECT_EQ(c.cursor().pattern[0], 0x8000);
		EXPECT_EQ(c.cursor().pattern[1], 0x4000);
		EXPECT_TRUE(engine.showCursor());
		EXPECT_TRUE(engine.cursorPos(10, 20));
		// Positions are doubled for the compositor, and y has two more lines added: 2 * 10 = 20
		// and 2 * 20 + 2 = 42.
		EXPECT_EQ(c.cursor().x, 20);
		EXPECT_EQ(c.cursor().y, 42);
		c.latchField();
		c.runField();
		// Samples the pixel right of the hot spot, which the pattern leaves clear, as the colour
		// that the others are compared with.
		uint32 background = c.screen().getPixel(11, 20);
		EXPECT_NE(c.screen().getPixel(10, 20), background);
		EXPECT_EQ(c.screen().getPixel(11, 21), c.screen().getPixel(10, 20));
		EXPECT_EQ(c.screen().getPixel(9, 20), background);
		EXPECT_EQ(c.screen().getPixel(10, 19), background);
		EXPECT_TRUE(engine.hideCursor());
		EXPECT_EQ(c.cursor().visible, 0);

		// A closed video path refuses every call and keeps the position.
		c.closePath(engine._videoPath);
		EXPECT_FALSE(engine.cursorPos(1, 1));
		EXPECT_EQ(engine._cursorX, 10);
		EXPECT_FALSE(engine.showCursor());
		EXPECT_FALSE(engine.initCursor());
	});
}

TEST(QuonCDiCursor, SoftwareCursorSetUp) {
	struct Case {
		int16 width, height;
		int pages;
		bool installed;
		const char *warning;
	} const cases[] = {
		{ 16, 16, 2, true, nullptr },
		{ 17, 16, 2, false, nullptr },
		{ 16, 17, 2, false, nullptr },
		{ 16, 16, 4, false, "The view port has 4 pages" },
	};
	for (const Case &k : cases) {
		inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
			CdiPictures pics(engine);
			byte *p = pics.bitmap(8, 8, 0);
			byte *vp = k.pages == 2 ? pics.viewPort({ p, p }, 1) : pics.viewPort({ p, p, p, p }, 1);
			byte *arrow = pics.bitmap(k.width, k.height, 3);
			Testing::WarningLog log("QuonEngine::");
			// Makes the cursor visible in advance, so that hideCursor() below has a state to
			// change.
			engine.showCursor();
			engine.setUpCursor(arrow, vp, 2);
			EXPECT_EQ(engine._cursorMode, k.installed ? 2 : 0) << k.width << "x" << k.height;
			EXPECT_EQ(log.messages.size(), k.warning ? 1u : 0u);
			if (k.warning) {
				EXPECT_TRUE(hasWarning(log, k.warning));
			}
			if (k.installed) {
				// One save area is kept for each page of the view port: two pages fill places 0
				// and 1 and leave place 2 null.
				EXPECT_NE(engine._cursorSave[1], nullptr);
				EXPECT_EQ(engine._cursorSave[2], nullptr);
				EXPECT_EQ(QuonEngine::pictureWord(arrow, 0) & 1, 1);
				// Hiding in software mode leaves the graphics cursor alone.
				engine._cdiCompositor->gcShow(engine._videoPath);
				// The graphics cursor was switched on directly in the compositor, so a hide that
				// reached it would turn its visible flag to 0.
				EXPECT_TRUE(engine.hideCursor());
				EXPECT_EQ(engine._cursorVisible, 0);
				EXPECT_EQ(engine._cdiCompositor->cursor().visible, 1);
			}
			// Runs for the refused cases too, and must leave mode 0 and no save area whether or
			// not a cursor was installed.
			engine.termCursor();
			EXPECT_EQ(engine._cursorSave[0], nullptr);
			EXPECT_EQ(engine._cursorMode, 0);
		});
	}
}

} // End of anonymous namespace
