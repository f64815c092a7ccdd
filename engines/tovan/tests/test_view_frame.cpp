// The game view's scene frame: objects in depth order, scaled, shaded and depth-masked, and the
// speech box with its portrait.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "common/textconsole.h"
#include "fixtures/view_fixtures.h"
#include "tovan/characters.h"

using namespace Tovan;
using TovanTest::screenBytes;
using TovanTest::surfaceText;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

// A w x h block of the colour the letter stands for (a = 10, b = 11, ...).
TextSprite block(char c, int w, int h) {
	return TextSprite((uint16)w, (uint16)h, (byte)(c - 'a' + 10));
}

// Stripes of colours 100..103 as the scene picture.
void stripedBackground(ViewWorld &w) {
	Graphics::ManagedSurface &bg = w.engine()._backgroundSurface;
	for (int y = 0; y < bg.h; y++)
		for (int x = 0; x < bg.w; x++)
			bg.setPixel(x, y, (byte)(100 + (x / 8) % 4));
}

} // End of anonymous namespace

TEST(ViewFrame, ObjectsInDepthOrderScaledShadedAndMasked) {
	ViewWorld w(1);
	stripedBackground(w);
	TovanEngine &e = w.engine();
	// Perspective: 100 percent at y 100, +1 percent per pixel below.
	e._walkBaseSpeedPct = 100;
	e._walkDepthThresholdY = 100;
	e._walkDepthScaleFactor = 100;
	// Shade table of the first generation: colours 192..255, level k of colour c is 20 + k.
	e._shadeTable.resize(64 * 32);
	for (uint i = 0; i < e._shadeTable.size(); i++)
		e._shadeTable[i] = (byte)(20 + i % 32);
	TovanTest::makeSurface(e._shadowMask, 320, 200, 0);
	e._shadowMask.setPixel(220, 120, 5);
	// A depth band in front of the shaded object's columns 218 and 219.
	for (int y = 0; y < 200; y++) {
		e._depthMap.setPixel(218, y, 120);
		e._depthMap.setPixel(219, y, 200);
	}

	// Object 3 stands lower (in front) and is listed first: drawing follows y, not ids.
	GameObject *front = w.addObject(3, 64, 125, block('b', 10, 10));
	GameObject *back = w.addObject(2, 60, 120, block('a', 10, 10));
	GameObject *scaled = w.addObject(4, 150, 150, block('c', 4, 4));
	scaled->hasScaling = true; // 150 percent at y 150
	GameObject *shaded = w.addObject(5, 220, 120, TextSprite(4, 1, 200));
	shaded->hasShading = true;
	GameObject *elsewhere = w.addObject(6, 30, 30, block('d', 4, 4));
	elsewhere->sceneIndex = 2;
	(void)front;
	(void)back;
	w.makeView().draw();

	Graphics::Screen &s = w.screen();
	// Overlap of the two blocks shows the front one; the back one shows where it is alone.
	EXPECT_EQ(11u, s.getPixel(62, 117));
	EXPECT_EQ(10u, s.getPixel(56, 112));
	// Feet at (60, 120): the block spans x 55..64, y 110..119.
	EXPECT_EQ(10u, s.getPixel(55, 110));
	EXPECT_EQ(100u + (54 / 8) % 4, s.getPixel(54, 110));
	// 4 x 4 at 150 percent: placed as 6 x 6 (top-left (150 - 3, 150 - 6)), and the
	// accumulator repeats source columns and rows 0, 0, 1, 1, 2, 3, 3: 7 x 7 pixels.
	for (int y = 144; y <= 150; y++)
		for (int x = 147; x <= 153; x++)
			EXPECT_EQ(12u, s.getPixel(x, y)) << x << "," << y;
	EXPECT_NE(12u, s.getPixel(154, 144));
	EXPECT_NE(12u, s.getPixel(147, 151));
	EXPECT_NE(12u, s.getPixel(146, 144));
	// Colour 200 with shade 5: table entry (200 - 192) x 32 + 5; hidden behind depth 120
	// (equal to the threshold) and 200.
	EXPECT_EQ(25u, s.getPixel(221, 119));
	EXPECT_EQ(25u, s.getPixel(220, 119));
	EXPECT_EQ(100u + (218 / 8) % 4, s.getPixel(218, 119));
	EXPECT_EQ(100u + (219 / 8) % 4, s.getPixel(219, 119));
	// An object of another scene is not drawn.
	EXPECT_EQ(100u + (30 / 8) % 4, s.getPixel(29, 27));

	EXPECT_TRUE(Testing::compareToGolden(TovanTest::surfaceFrame(s, e._palette.data()),
	                                     "engines/tovan/tests/golden/view_scene_objects.png"));
	// The drawing is recorded for the restore of the next updating pass.
	EXPECT_EQ(55, back->lastDrawRect.x);
	EXPECT_EQ(110, back->lastDrawRect.y);
	EXPECT_EQ(10, back->lastDrawRect.width);
}

TEST(ViewFrame, EqualFootLinesKeepTheQuicksortOrder) {
	// Three objects on one foot line, all covering (100, 95): the partition swaps the first and
	// the last, so object 2, not object 4, ends up in front.
	ViewWorld w(1);
	w.addObject(2, 100, 100, block('a', 6, 6));
	w.addObject(3, 100, 100, block('b', 6, 6));
	w.addObject(4, 100, 100, block('c', 6, 6));
	View1 &v = w.makeView();
	v.draw();
	EXPECT_EQ(10u, w.screen().getPixel(100, 95));
	ASSERT_EQ(3, v._sortedObjectCount);
	EXPECT_EQ(4, v._sortedObjectIds[1]);
	EXPECT_EQ(3, v._sortedObjectIds[2]);
	EXPECT_EQ(2, v._sortedObjectIds[3]);
}

TEST(ViewFrame, DrawingStopsAtTheFirstBrokenObject) {
	struct Case {
		const char *name;
		int breakage; // 0 slot not loaded, 1 empty blob, 2 blob without frames
		uint16 error;
	} cases[] = {{"slot not loaded", 0, 10}, {"loaded slot with an empty blob", 1, 8}, {"no frames", 2, 11}};
	for (const Case &c : cases) {
		ViewWorld w(1);
		w.addObject(2, 50, 50, block('a', 4, 4));
		GameObject *broken = w.addObject(3, 80, 60, block('b', 4, 4));
		w.addObject(4, 110, 70, block('c', 4, 4));
		if (c.breakage == 0) {
			broken->orientation = 9;
		} else if (c.breakage == 1) {
			broken->blobs[0].clear();
			broken->walkSpeeds.resize(1, 0x0100); // a walk speed with a high byte marks the slot loaded
		} else {
			broken->blobs[0].resize(14);
			broken->blobs[0][10] = 1; // one step, then a frame count of 0
		}
		w.makeView().draw();
		EXPECT_EQ(c.error, w.interp()._errorCode) << c.name;
		EXPECT_EQ(10u, w.screen().getPixel(50, 49)) << c.name << ": objects behind are drawn";
		EXPECT_EQ(0u, w.screen().getPixel(110, 69)) << c.name << ": objects in front are not";
	}
}

TEST(ViewFrame, HitTestFindsTheFrontCharacterPixel) {
	ViewWorld w(1);
	w.addObject(2, 100, 100, TextSprite({"aa.a", "aaaa"}));
	w.addObject(3, 100, 101, TextSprite({"bb", "bb"}));
	w.addObject(4, 200, 100, block('c', 4, 4)); // no character: never hit
	View1 &v = w.makeView();
	for (uint16 id : {2, 3}) {
		Character *c = new Character();
		c->object = GameObjects::getObjectByIndex(id);
		v._characters.push_back(Common::ScopedPtr<Character>(c));
	}
	v.rebuildCharacterLookupTable();
	struct Case {
		Common::Point p;
		uint16 expected;
	} cases[] = {
		{Common::Point(100, 100), 1024 + 3}, // both cover it: the lower foot wins
		{Common::Point(98, 98), 1024 + 2},
		{Common::Point(100, 98), 0}, // transparent pixel of object 2
		{Common::Point(201, 98), 0},
		{Common::Point(120, 120), 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, v.getHitObjectID(c.p)) << c.p.x << "," << c.p.y;
	// The depth map in front of the character's foot line hides it.
	w.engine()._depthMap.setPixel(98, 98, 100);
	EXPECT_EQ(0, v.getHitObjectID(Common::Point(98, 98)));
}

TEST(ViewFrame, SpeechActLayoutAndBox) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite({"77", "77", "77"}));
	TovanEngine &e = w.engine();
	// Frame pictures: edge 31, dark bevel 30, light bevel 32.
	e._uiImages[31].sprite = Sprite();
	e._uiImages[31].sprite.width = 2;
	e._uiImages[31].sprite.height = 2;
	e._uiImages[31].sprite.pixels = Common::Array<byte>{40, 41, 41, 40};
	e._uiImages[30].sprite.width = e._uiImages[30].sprite.height = 1;
	e._uiImages[30].sprite.pixels = Common::Array<byte>{42};
	e._uiImages[32].sprite.width = e._uiImages[32].sprite.height = 1;
	e._uiImages[32].sprite.pixels = Common::Array<byte>{43};
	e._darkRemapTable.resize(256);
	for (int i = 0; i < 256; i++)
		e._darkRemapTable[i] = (byte)(i / 2);
	TovanTest::makeSurface(e._backgroundSurface, 320, 200, 90);

	// Speaker 2 has a character with a 20 x 10 talking portrait.
	GameObject *speaker = w.addObject(2, 300, 190, block('a', 2, 2));
	speaker->blobs[17] = TovanTest::makeFrameBlob(block('e', 20, 10));
	View1 &v = w.makeView();
	Character *c = new Character();
	c->object = speaker;
	v._characters.push_back(Common::ScopedPtr<Character>(c));
	v.rebuildCharacterLookupTable();
	v._background.copyFrom(e._backgroundSurface);

	const Common::Array<Common::String> lines{"ab", "abab"};
	struct Case {
		const char *name;
		uint16 speakerId;
		bool rightSide;
		Common::Point text, portrait;
	} cases[] = {
		// Box: widest line 12 + 18 = 30 wide, 2 x (3 + 2) + 16 = 26 high.
		{"no character: the box stands at the position", 9, false, Common::Point(40, 30), Common::Point(40, 30)},
		{"portrait left", 2, false, Common::Point(78, 30), Common::Point(40, 30)},
		{"portrait right", 2, true, Common::Point(-28, 30), Common::Point(6, 30)},
	};
	for (const Case &k : cases) {
		v.showSpeechAct(k.speakerId, lines, Common::Point(40, 30), k.rightSide);
		EXPECT_EQ(k.text, v._textBoxPosition) << k.name;
		EXPECT_EQ(k.portrait, v._speechAct.portraitPosition) << k.name;
		EXPECT_EQ(1, v._speechActShown);
		EXPECT_EQ(6, v._speechAct.talkCounter) << "characters of all lines";
	}

	v.showSpeechAct(2, lines, Common::Point(40, 30), false);
	v.draw();
	EXPECT_TRUE(Testing::compareToGolden(TovanTest::surfaceFrame(w.screen(), e._palette.data()),
	                                     "engines/tovan/tests/golden/view_speech_act.png"));
	// Text at the inset, the portrait inside its own box.
	EXPECT_EQ(7u, w.screen().getPixel(78 + 9, 30 + 9));
	EXPECT_EQ(14u, w.screen().getPixel(40 + 7, 30 + 7));
	// The inside of the text box is the darkened scene.
	EXPECT_EQ(45u, w.screen().getPixel(78 + 8, 30 + 15));
	// The text log received the box and its lines.
	bool logged = false;
	for (uint i = 0; i < e._stringBoxLines.size(); i++)
		logged = logged || e._stringBoxLines[i].contains("text at (87,39): ab");
	EXPECT_TRUE(logged);

	// Dismissing ends the speech act.
	v.dismissDialoguePanel();
	EXPECT_EQ(0, v._speechActShown);
}

TEST(ViewFrame, SpeakersPortraitIsTheTalkingOrTheQuietOneAndStopsWhereItsBlobDoes) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite({"77", "77", "77"}));
	TovanEngine &e = w.engine();
	e._darkRemapTable.resize(256);
	for (int i = 0; i < 256; i++)
		e._darkRemapTable[i] = (byte)(i / 2);
	TovanTest::makeSurface(e._backgroundSurface, 320, 200, 90);
	// A 20 x 10 talking portrait (colour 14) whose blob lacks the last row's pixels, and a 24 x 4
	// quiet one (colour 15).
	GameObject *speaker = w.addObject(2, 300, 190, block('a', 2, 2));
	speaker->blobs[17] = TovanTest::makeFrameBlob(block('e', 20, 10));
	speaker->blobs[17].resize(speaker->blobs[17].size() - 20);
	speaker->blobs[18] = TovanTest::makeFrameBlob(block('f', 24, 4));
	View1 &v = w.makeView();
	Character *c = new Character();
	c->object = speaker;
	v._characters.push_back(Common::ScopedPtr<Character>(c));
	v.rebuildCharacterLookupTable();
	v._background.copyFrom(e._backgroundSurface);
	v.showSpeechAct(2, Common::Array<Common::String>{"ab"}, Common::Point(40, 30), false);
	// The portrait stands at its box's inset, (47, 37); inside the box the scene is darkened.
	struct Case {
		const char *name;
		int16 talkCounter;
		Common::Point at;
		uint32 expected;
	} cases[] = {
		{"talking: its first row", 5, Common::Point(47, 37), 14},
		{"talking: the row above the cut", 5, Common::Point(66, 45), 14},
		{"talking: the row past the blob is transparent", 5, Common::Point(47, 46), 45},
		{"quiet: its first column", 0, Common::Point(47, 37), 15},
		{"quiet: its last column", 0, Common::Point(70, 40), 15},
		{"quiet: below it", 0, Common::Point(47, 41), 45},
	};
	for (const Case &k : cases) {
		v._speechAct.talking = 1;
		v._speechAct.talkCounter = k.talkCounter;
		v.draw();
		EXPECT_EQ(k.expected, w.screen().getPixel(k.at.x, k.at.y)) << k.name;
	}
}

TEST(ViewFrame, OverlayTextsAlignAndClampAtTheLeftEdge) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite({"7", "7"}));
	View1 &v = w.makeView();
	struct Case {
		int16 x;
		byte alignment;
		int expectedLeft;
	} cases[] = {{50, 0, 50}, {50, 1, 46}, {50, 2, 48}, {2, 1, 0}};
	for (const Case &c : cases) {
		v._overlayTexts.clear();
		View1::OverlayTextEntry e;
		e.x = c.x;
		e.y = 10;
		e.alignment = c.alignment;
		e.text = "ab"; // 2 + 2 pixels
		v.addOverlayTextEntry(e);
		w.screen().clear(0);
		v.draw();
		EXPECT_EQ(7u, w.screen().getPixel(c.expectedLeft, 10)) << c.x << " align " << (int)c.alignment;
		if (c.expectedLeft > 0) {
			EXPECT_EQ(0u, w.screen().getPixel(c.expectedLeft - 1, 10)) << c.x << " align " << (int)c.alignment;
		}
	}
	// Clearing an empty list asks for no redraw.
	v.clearOverlayTextEntries();
	v._needsRedraw = false;
	v.clearOverlayTextEntries();
	EXPECT_FALSE(v._needsRedraw);
}

TEST(ViewFrame, DamagedDataStaysBounded) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite(2, 3, 7));
	// A frame record that claims more pixels than its blob holds is skipped, not read past.
	GameObject *cut = w.addObject(2, 50, 50, block('a', 4, 4));
	cut->blobs[0].resize(cut->blobs[0].size() - 3);
	GameObject *front = w.addObject(3, 80, 60, block('b', 4, 4));
	View1 &v = w.makeView();
	v.draw();
	EXPECT_EQ(0u, w.screen().getPixel(50, 49));
	EXPECT_EQ(11u, w.screen().getPixel(80, 59)) << "objects in front are still drawn";
	EXPECT_EQ(0, w.interp()._errorCode);

	// The scene's perspective words at their edges draw the objects at a size they can have.
	w.engine()._walkDepthThresholdY = 65535;
	w.engine()._walkDepthScaleFactor = 65535;
	w.engine()._walkBaseSpeedPct = 0;
	front->hasScaling = true;
	v.draw();
	w.engine()._walkDepthThresholdY = 0;
	w.engine()._walkBaseSpeedPct = 65535;
	v.draw();
	w.engine()._walkDepthThresholdY = 100;
	w.engine()._walkDepthScaleFactor = 0;
	w.engine()._walkBaseSpeedPct = 100;

	// A text box shown for many frames keeps the text log within its limit.
	v._textLines = Common::Array<Common::String>{"ab", "ba"};
	v._textBoxShown = 1;
	for (uint i = 0; i < View1::kTextLogLimit; i++)
		v.draw();
	EXPECT_EQ(View1::kTextLogLimit, w.engine()._stringBoxLines.size());
	EXPECT_TRUE(w.engine()._stringBoxLines.back().contains("TextBox text at"));
}

// A line the font cannot show all of stays on screen for many frames: each character it lacks
// is told once for that line, naming the file the line came from (the player's translation
// package for its texts), however often the line is drawn, from the memo or anew.
TEST(ViewFrame, ACharacterTheFontLacksIsToldOncePerLine) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite(2, 3, 7));
	View1 &v = w.makeView();
	TovanEngine &e = w.engine();
	e._translationFile = "tovan-translation-en.dat";
	e._sceneTranslations[1].strings.push_back("ab?ab ba");
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	// The package's line (a part of its string), two lines of the game's with the same missing
	// character, one lacking two, and spaces, which are never told.
	v._textLines = Common::Array<Common::String>{"ab?ab", "a!b", "b!a", "a#b%", "a b"};
	v._textBoxShown = 1;
	v._textBoxPosition = Common::Point(10, 20);
	for (int i = 0; i < 40; i++)
		v.draw();
	// Drawn anew elsewhere, and as hover tips drawn one by one.
	v._textBoxPosition = Common::Point(12, 30);
	for (int i = 0; i < 10; i++)
		v.draw();
	v._textBoxShown = 0;
	for (int i = 0; i < 10; i++)
		v.renderString((uint16)(40 + i), 50, "a!b");
	const char *const expected[] = {
		"tovan-translation-en.dat: the font has no glyph for character 0x3f of the line \"ab?ab\"",
		"the font has no glyph for character 0x21 of the line \"a!b\"",
		"the font has no glyph for character 0x21 of the line \"b!a\"",
		"the font has no glyph for character 0x23 of the line \"a#b%\"",
		"the font has no glyph for character 0x25 of the line \"a#b%\"",
	};
	ASSERT_EQ(ARRAYSIZE(expected), log.messages.size());
	for (uint i = 0; i < ARRAYSIZE(expected); i++)
		EXPECT_EQ(Common::String(expected[i]), log.messages[i]);
}

// Each line is drawn from an index of its font kept between lines: a glyph written in place
// (every write counted, as the font's writers count theirs) is drawn as written, by its new code
// and width, with the font's count as it now is, and a character the font lacks advances by the
// font's widest glyph as it now is.
TEST(ViewFrame, TextShowsTheFontsGlyphsAsLastWritten) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite(2, 3, 7));
	View1 &v = w.makeView();
	Text &t = w.engine()._text;
	t._glyphs[1].sprite.pixels.assign(6, 8);
	t.glyphsWritten();
	const struct Case {
		const char *name;
		void (*change)(Text &);
		const char *row; // each of the three rows "abx" shows
	} cases[] = {
		{"as set", [](Text &) {}, "77.88......."},
		// b is gone (advancing by the widest glyph, 2) and x drawn.
		{"a code changed in place", [](Text &u) { u._glyphs[1].code = 'x'; u.glyphsWritten(); }, "77...88....."},
		{"a width changed in place",
		 [](Text &u) {
			 Sprite &x = u._glyphs[1].sprite;
			 x.width = 4;
			 x.pixels.assign(12, 8);
			 u.glyphsWritten();
		 },
		 "77.....8888."},
		// x is past the count: gone, and the widest glyph is a's again.
		{"the count lowered", [](Text &u) { u._dialogueGlyphCount = 1; }, "77.........."},
	};
	for (const Case &c : cases) {
		c.change(t);
		Graphics::ManagedSurface s;
		TovanTest::makeSurface(s, 12, 3);
		v.renderStringWithFontTo(0, 0, "abx", t.dialogueFont(), t._dialogueGlyphCount, s);
		const Common::String row(c.row);
		EXPECT_EQ(row + "\n" + row + "\n" + row, surfaceText(s)) << c.name;
	}
}

// A damaged string block can hand the box one line of tens of thousands of characters the font
// lacks: each is still told once, in the order the line has them, frame after frame.
TEST(ViewFrame, ALongLineTheFontLacksIsToldOnceForEachCharacter) {
	ViewWorld w(1);
	w.setDialogueFont("ab", TextSprite(2, 3, 7));
	View1 &v = w.makeView();
	Common::String line;
	for (uint i = 0; i < 20000; i++)
		line += i % 2 ? 'a' : (char)(0x80 + (i / 2) % 100);
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	v._textLines = Common::Array<Common::String>{line};
	v._textBoxShown = 1;
	for (int i = 0; i < 10; i++)
		v.draw();
	v._textBoxPosition = Common::Point(4, 6);
	v.draw();
	ASSERT_EQ(100u, log.messages.size());
	for (uint i = 0; i < log.messages.size(); i++)
		EXPECT_TRUE(log.messages[i].hasPrefix(Common::String::format("the font has no glyph for character 0x%02x of the line",
		                                                             0x80 + i)))
		    << i;
}

// Each frame that shows the text box logs the box and its lines as they stand in that frame.
TEST(ViewFrame, TheTextBoxLogsWhatEachFrameShows) {
	ViewWorld w(1);
	w.setDialogueFont("abc", TextSprite(2, 3, 7));
	View1 &v = w.makeView();
	v._textLines = Common::Array<Common::String>{"ab", "ba"};
	v._textBoxPosition = Common::Point(10, 20);
	v._textBoxShown = 1;
	const struct Case {
		const char *name;
		void (*change)(View1 &);
	} cases[] = {
		{"nothing changed", [](View1 &) {}},
		{"a line changed", [](View1 &view) { view._textLines[1] = "cab"; }},
		{"a line more", [](View1 &view) { view._textLines.push_back("c"); }},
		{"a line less", [](View1 &view) { view._textLines.pop_back(); }},
		{"the box moved", [](View1 &view) { view._textBoxPosition = Common::Point(12, 20); }},
		{"the same lines again after a change", [](View1 &view) { view._textLines[1] = "ba"; }},
	};
	Common::StringArray &log = w.engine()._stringBoxLines;
	auto lastDraw = [&]() {
		log.clear();
		v.draw();
		return log;
	};
	v.draw();
	for (const Case &c : cases) {
		c.change(v);
		const Common::StringArray logged = lastDraw();
		v._stringBoxLog = View1::StringBoxLog();
		const Common::StringArray anew = lastDraw();
		ASSERT_EQ(v._textLines.size() + 1, anew.size()) << c.name;
		EXPECT_TRUE(logged == anew) << c.name << ": " << logged.back().c_str() << " / " << anew.back().c_str();
	}
}

// A text box of more lines than the screen holds, up to the most a script can give: the box
// reaches past the screen's bottom however tall it is, only the lines that start on the screen
// are drawn, and none of the later ones comes back onto it.
TEST(ViewFrame, ATextBoxTallerThanTheScreenDrawsOnlyTheLinesOnIt) {
	ViewWorld w(1);
	// 'a' draws colour 7, 'b' colour 8; lines are 3 + 2 = 5 pixels apart.
	w.setDialogueFont("ab", TextSprite(2, 3, 7));
	TovanEngine &e = w.engine();
	e._text._glyphs[1].sprite.pixels = Common::Array<byte>(6, 8);
	e._text.glyphsWritten();
	e._darkRemapTable.resize(256);
	for (int i = 0; i < 256; i++)
		e._darkRemapTable[i] = (byte)(i / 2);
	TovanTest::makeSurface(e._backgroundSurface, 320, 200, 90);
	View1 &v = w.makeView();
	v._background.copyFrom(e._backgroundSurface);
	v._textBoxPosition = Common::Point(10, 20);
	v._textBoxShown = 1;
	const int lineHeight = e.dialogLineHeight();
	ASSERT_EQ(5, lineHeight);
	const uint onScreen = 200 / lineHeight;
	// The box is taller than 32,767 rows from 6,554 lines on; its lines start past 65,535 rows
	// from 13,104 on.
	for (uint count : {7000u, 14000u, 65535u}) {
		Common::Array<Common::String> lines(count, "b");
		for (uint i = 0; i < onScreen; i++)
			lines[i] = "a";
		v._textLines = lines;
		Common::StringArray &log = e._stringBoxLines;
		log.clear();
		v.draw();
		Graphics::Screen &s = w.screen();
		uint textLines = 0;
		for (const Common::String &l : log)
			textLines += l.contains("TextBox text at") ? 1 : 0;
		EXPECT_GT(textLines, 0u) << count;
		EXPECT_LE(textLines, onScreen) << count << " lines: only those on the screen are drawn";
		uint later = 0;
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				later += s.getPixel(x, y) == 8 ? 1 : 0;
		EXPECT_EQ(0u, later) << count << " lines: pixels of lines below the screen";
		EXPECT_EQ(7u, s.getPixel(10 + e.dialogTextInset(), 20 + e.dialogTextInset())) << count;
		EXPECT_EQ(45u, s.getPixel(10 + e.dialogTextInset() + 4, s.h - 1)) << count << " lines: the box reaches the bottom";
	}
}

// A frame that follows another puts the background back only where something was drawn; each
// must still show exactly what a frame drawn over a cleared screen shows.
TEST(ViewFrame, EachFrameShowsWhatAFrameOverAClearedScreenShows) {
	ViewWorld w(1);
	stripedBackground(w);
	GameObject *o = w.addObject(2, 60, 120, block('a', 10, 10));
	w.addObject(3, 250, 60, block('b', 6, 6));
	View1 &v = w.makeView();
	v._background.copyFrom(w.engine()._backgroundSurface);
	Graphics::Screen &s = w.screen();

	struct Case {
		const char *name;
		void (*change)(ViewWorld &, GameObject *);
	} cases[] = {
		{"nothing changed", [](ViewWorld &, GameObject *) {}},
		{"the object moved", [](ViewWorld &, GameObject *obj) { obj->position = Common::Point(200, 150); }},
		{"the object moved over the other one", [](ViewWorld &, GameObject *obj) { obj->position = Common::Point(252, 64); }},
		{"a box drawn on the screen and presented",
		 [](ViewWorld &world, GameObject *) {
			 world.screen().fillRect(Common::Rect(5, 5, 40, 30), 3);
			 world.screen().update();
		 }},
		{"pixels drawn one by one",
		 [](ViewWorld &world, GameObject *) {
			 for (int i = 0; i < 12; i++)
				 world.screen().setPixel(100 + i * 7, 20 + i, 4);
		 }},
		{"the background changed in place",
		 [](ViewWorld &world, GameObject *) {
			 Graphics::ManagedSurface &bg = world.view()._background.edit();
			 for (int x = 90; x < 140; x++)
				 *(byte *)bg.getBasePtr(x, 50) = 1;
		 }},
		{"the background replaced", [](ViewWorld &world, GameObject *) { TovanTest::makeSurface(world.view()._background.edit(), 320, 200, 9); }},
		{"the object left the scene", [](ViewWorld &, GameObject *obj) { obj->sceneIndex = 2; }},
	};
	v.draw();
	s.update();
	for (const Case &k : cases) {
		k.change(w, o);
		v.draw();
		const Common::Array<byte> drawn = screenBytes(s);
		s.update();
		s.fillRect(Common::Rect(0, 0, s.w, s.h), 0);
		v.draw();
		EXPECT_TRUE(drawn == screenBytes(s)) << k.name;
		s.update();
	}
}
