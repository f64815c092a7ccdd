// The partner's balloons over the current screen.

#include <gtest/gtest.h>

#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"

using namespace Zub;
using namespace ZubFixtures;

namespace {

// Fills the screen with one colour, as if another screen had drawn it.
void paintScreen(ZUBEngine &e, byte colour) {
	Graphics::ManagedSurface s((int16)e.screenWidth(), (int16)e.screenHeight());
	s.clear(colour);
	copyToScreen(s);
}

// The number of 4-pixel glyph cells drawn in a colour along a row from x.
int glyphsAt(const Backends::RGBFrame &f, int x, int y, uint32 colour) {
	int n = 0;
	while (f.pixel(x + 4 * n, y) == colour && f.pixel(x + 4 * n + 3, y) != colour)
		n++;
	return n;
}

TEST(ZubBalloons, LeadingDigitChoosesTheBalloonAndIsNotShown) {
	struct Case {
		ZubEdition edition;
		const char *text;
		uint balloon; // the balloon asked for
		int x, y;     // where it lands
		int glyphs;
	};
	const Case cases[] = {
		// DOS: x 33, area 80; balloon 24 is 54 high.
		{ kEditionFirstDosCD, "3abc", 24, 33, 13, 3 },
		{ kEditionFirstDosCD, "abcd", 23, 33, 13, 4 },
		// Mac voice: x 100, area 155.
		{ kEditionFirstMacCD, "3abc", 24, 100, 50, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ZubRig rig(c.edition);
		FixtureEngine &e = rig.engine();
		paintScreen(e, 77);
		e.drawKDBalloonOverCurrentScreen(c.text);
		EXPECT_EQ(Common::StringArray({ Common::String::format("fit %u", c.balloon) }), e.logged("fit"));
		const Backends::RGBFrame &f = rig.host().lastFrame();
		const uint32 balloon = paletteColour(0, (byte)(100 + c.balloon));
		EXPECT_EQ(paletteColour(0, 77), f.pixel(c.x - 1, c.y + 5));
		EXPECT_EQ(paletteColour(0, 99), f.pixel(c.x, c.y + 5)); // the balloon's left edge: not mirrored
		EXPECT_EQ(balloon, f.pixel(c.x + 149, c.y));
		EXPECT_EQ(paletteColour(0, 77), f.pixel(c.x + 150, c.y));
		EXPECT_EQ(paletteColour(0, 77), f.pixel(c.x + 10, c.y - 1));
		// The text in the palette's black (Mac) or colour 0 (DOS), inside the insets.
		const bool mac = e.isMacintosh();
		const int tx = c.x + e.scaleX(6) + (mac ? 5 : 0), ty = c.y + e.scaleY(5) + (mac ? 5 : 0);
		EXPECT_EQ(c.glyphs, glyphsAt(f, tx, ty, paletteColour(0, mac ? 255 : 0)));
	}
}

TEST(ZubBalloons, EmptyTextRedrawsTheScreenWithTheFittedDefaultBalloon) {
	ZubRig rig(kEditionFirstDosCD);
	FixtureEngine &e = rig.engine();
	e.fittedBalloon = 30; // the fitting picks a larger balloon
	paintScreen(e, 77);
	const uint32 frames = rig.host().frameCount();
	e.drawKDBalloonOverCurrentScreen("");
	EXPECT_EQ(Common::StringArray({ "fit 23" }), e.logged("fit"));
	EXPECT_EQ(frames + 1, rig.host().frameCount());
	const Backends::RGBFrame &f = rig.host().lastFrame();
	EXPECT_EQ(paletteColour(0, 130), f.pixel(100, 10)); // 60 high: y = 10
	EXPECT_EQ(paletteColour(0, 77), f.pixel(100, 9));
	EXPECT_EQ(paletteColour(0, 77), f.pixel(5, 150));
}

TEST(ZubBalloons, WithoutTheBalloonTheDosTextIsColour15AtTheDefaultPlace) {
	ZubGame game = ZubGame::standard(kEditionFirstDosCD);
	game.art.balloons.clear();
	ZubRig rig(kEditionFirstDosCD, game);
	paintScreen(rig.engine(), 77);
	rig.engine().drawKDBalloonOverCurrentScreen("abc");
	// Default y 1, insets left 5 and top 4.
	EXPECT_EQ(3, glyphsAt(rig.host().lastFrame(), 38, 5, paletteColour(0, 15)));
}

TEST(ZubFloppyHint, ShowsNothingAndDoesNotWaitForOffsetsOutsideTheText) {
	const Bytes data = MysteryBuilder(kLayoutFloppy).kd(0, "1Hello").kdRaw(1, 0).kd(2, "").build();
	Mystery m;
	ASSERT_TRUE(m.load(data.data(), data.size()));
	struct Case {
		const char *what;
		uint index;
		int patchOffset; // -1: as built
	};
	const Case cases[] = {
		{ "offset 0", 1, -1 },
		{ "offset equal to the size", 0, (int)data.size() },
		{ "empty text", 2, -1 },
		{ "entry beyond the data", 40000, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(kEditionFirstFloppy);
		Bytes bytes = data;
		if (c.patchOffset >= 0)
			Testing::writeLE16(bytes, READ_LE_UINT32(&bytes[8]) + 2 * c.index, (uint16)c.patchOffset);
		const uint32 frames = rig.host().frameCount(), start = rig.host().millis();
		const byte *kd = bytes.data() + READ_LE_UINT32(&bytes[8]);
		rig.engine().floppyKDHint(c.index, kd, bytes.data(), bytes.size());
		EXPECT_EQ(frames, rig.host().frameCount());
		EXPECT_EQ(start, rig.host().millis());
	}
}

TEST(ZubFloppyHint, FloppyTablePlacementAndWait) {
	struct Case {
		const char *text;
		uint balloon;
		int y;
	};
	const Case cases[] = {
		{ "8abc", 30, 10 },  // 60 high: (80 - 60) / 2
		{ "abc", 23, 13 },   // no digit: balloon 23
		{ "9abc", 10, 20 },  // 40 high
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ZubRig rig(kEditionFirstFloppy);
		FixtureEngine &e = rig.engine();
		const Bytes data = MysteryBuilder(kLayoutFloppy).kd(0, c.text).build();
		paintScreen(e, 77);
		rig.host().events().addClick(rig.host().millis() + 500, 1, 1);
		const uint32 start = rig.host().millis();
		e.floppyKDHint(0, data.data() + READ_LE_UINT32(&data[8]), data.data(), data.size());
		EXPECT_GE(rig.host().millis() - start, 500u);
		EXPECT_EQ(Common::StringArray({ Common::String::format("fit %u", c.balloon) }), e.logged("fit"));
		const Backends::RGBFrame &f = rig.host().lastFrame();
		EXPECT_EQ(paletteColour(0, (byte)(100 + c.balloon)), f.pixel(40, c.y));
		EXPECT_EQ(paletteColour(0, 77), f.pixel(40, c.y - 1));
		EXPECT_EQ(3, glyphsAt(f, 39, c.y + 5, paletteColour(0, 0))); // the insets of the balloon: 6, 5
	}
}

// A key held from the balloon before: its repeats do not close this one (a conversation's
// balloons would pass unread); the next press or click does.
TEST(ZubFloppyHint, TheRepeatsOfAKeyHeldDoNotCloseTheBalloon) {
	ZubRig rig(kEditionFirstFloppy);
	FixtureEngine &e = rig.engine();
	const Bytes data = MysteryBuilder(kLayoutFloppy).kd(0, "abc").build();
	paintScreen(e, 77);
	const uint32 start = rig.host().millis();
	ASSERT_TRUE(rig.host().loadEventScript(Common::String::format("%u keyrepeat 13\n%u keyrepeat 'a'\n%u key 'b'\n",
	                                                              start + 50, start + 100, start + 400)));
	e.floppyKDHint(0, data.data() + READ_LE_UINT32(&data[8]), data.data(), data.size());
	EXPECT_GE(rig.host().millis() - start, 400u);
}

TEST(ZubFloppyHint, TallBalloonSitsAtTheTopAndIsNeverMirrored) {
	ZubGame game = ZubGame::standard(kEditionFirstFloppy);
	ZubRig rig(kEditionFirstFloppy, game);
	FixtureEngine &e = rig.engine();
	e.fittedBalloon = 128 + 48; // 78 high, with the mirror bit
	const Bytes data = MysteryBuilder(kLayoutFloppy).kd(0, "abc").build();
	paintScreen(e, 77);
	rig.host().events().addKey(rig.host().millis() + 20, Common::KEYCODE_a);
	e.floppyKDHint(0, data.data() + READ_LE_UINT32(&data[8]), data.data(), data.size());
	const Backends::RGBFrame &f = rig.host().lastFrame();
	EXPECT_EQ(paletteColour(0, 148), f.pixel(40, 1));
	EXPECT_EQ(paletteColour(0, 77), f.pixel(40, 0));
	EXPECT_EQ(paletteColour(0, 99), f.pixel(33, 10));
}

} // End of anonymous namespace

// '@' stands for the player's name; a text of the case file naming the player more often than
// any balloon could show keeps what it expands to near its own length, and is told, naming
// its file.
TEST(ZubText, ThePlayersNameStandsForEachAtSignUpToItsLimit) {
	ZubRig rig(kEditionFirstFloppy);
	FixtureEngine &e = rig.engine();
	const Common::String name(64, 'N');
	const uint limit = ZUBEngine::kMaxNamesInText;
	struct Case {
		const char *what;
		Common::String text;
		uint names;  // the names the text shows
		bool told;
	};
	Common::String manyWords;
	for (uint i = 0; i < 200000; i++)
		manyWords += "@ ";
	const Case cases[] = {
		{ "one name in a sentence", "Hi @, see @.", 2, false },
		{ "the limit", Common::String(limit, '@'), limit, false },
		{ "one past the limit", Common::String(limit + 1, '@'), limit, true },
		{ "a text of 400,000 characters", manyWords, limit, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		const Common::String out = e.parseString(c.text, name, 0, "MYSTERY.DAT");
		uint ats = 0;
		for (uint i = 0; i < c.text.size(); i++)
			ats += c.text[i] == '@' ? 1 : 0;
		EXPECT_EQ(c.text.size() - ats + c.names * name.size(), out.size());
		EXPECT_EQ(c.told ? 1u : 0u, warnings.messages.size());
		if (c.told && !warnings.messages.empty()) {
			EXPECT_TRUE(warnings.messages[0].hasPrefix("MYSTERY.DAT: ")) << warnings.messages[0].c_str();
		}
	}
	EXPECT_EQ("Hi Ann, see Ann.", e.parseString("Hi @, see @.", "Ann", 0));
}
