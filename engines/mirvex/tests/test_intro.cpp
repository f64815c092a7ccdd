// The intro on the fake clock: the story text, the order of the sequences in both editions, the
// skips, the crash flash, the story font and the title pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/debug.h"
#include "common/endian.h"
#include "common/keyboard.h"
#include "testing/testing.h"

#include "fixtures/mac_font.h"
#include "fixtures/mac_resources.h"
#include "fixtures/panel_writer.h"
#include "fixtures/renderer_scenes.h"
#include "fixtures/sequence_rig.h"
#include "mirvex/planet.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

const uint32 kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// The crash flash as runs of shown frames: white or black and how many frames each.
struct FlashRun {
	bool white;
	int frames;
};
Common::Array<FlashRun> flashRuns(const Common::StringArray &log) {
	Common::Array<FlashRun> runs;
	uint32 last = 0;
	for (const Common::String &l : log) {
		if (l.hasPrefix("clear "))
			last = (uint32)strtoul(l.c_str() + 6, nullptr, 10);
		if (l == "copyToScreen" && (last == kWhite || last == kBlack)) {
			const bool white = last == kWhite;
			if (runs.empty() || runs.back().white != white)
				runs.push_back({ white, 0 });
			runs.back().frames++;
		}
	}
	return runs;
}

// The story lines drawn, in order, once each.
Common::StringArray storyLines(const Common::StringArray &log) {
	Common::StringArray lines;
	for (const Common::String &l : log) {
		if (!l.hasPrefix("drawString '"))
			continue;
		const Common::String text(l.c_str() + 12, strrchr(l.c_str(), '\'') - (l.c_str() + 12));
		if (std::find(lines.begin(), lines.end(), text) == lines.end())
			lines.push_back(text);
	}
	return lines;
}

TEST(MirvexIntro, ASkipDuringTheTextGoesStraightToTheCrashFlash) {
	struct Case {
		const char *what;
		MirvexEdition edition;
		bool soundOn;
		Common::Array<int> sounds;
		uint32 millis;
		int runs, framesPerRun; // the flash's phases, about how many frames each (the last may be shorter)
	} cases[] = {
	    { "DOS: 700 ms in 200 ms halves", kEditionDOS, true, { 9 }, 700, 4, 12 },
	    { "DOS with sound off: the same", kEditionDOS, false, { 9 }, 700, 4, 12 },
	    { "Mac with sound off: 2 s in 125 ms halves", kEditionMac, false, {}, 2000, 16, 8 },
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition);
		s.engine()._soundEnabled = c.soundOn;
		s.skipAt(0);
		const uint32 start = s.millis();
		s.engine().playIntro();
		EXPECT_GE(s.millis() - start, c.millis) << c.what;
		EXPECT_LE(s.millis() - start, c.millis + 20) << c.what;
		EXPECT_EQ(c.sounds, soundsOf(s.rig.calls)) << c.what;
		const Common::Array<FlashRun> runs = flashRuns(s.rig.calls);
		ASSERT_EQ((uint)c.runs, runs.size()) << c.what;
		for (uint i = 0; i < runs.size(); i++) {
			EXPECT_EQ(i % 2 == 0, runs[i].white) << c.what << " " << i;
			EXPECT_LE(abs(runs[i].frames - c.framesPerRun), i + 1 == runs.size() ? c.framesPerRun : 1) << c.what << " " << i;
		}
		EXPECT_EQ(0, countCalls(s.take({ "makeStars", "drawLine" }), "drawLine")) << c.what << ": nothing of the story";
		EXPECT_FALSE(s.engine().renderer()->xorMode());
	}
}

// The crash flash and the Macintosh wait for the story's sound take no input, yet a quit or a
// return to the launcher ends them at once; a key pressed in the flash is kept for the game (the
// wait for the sound is followed by the skip's test, which reads every key).
// The host's menu opened during the crash flash pauses the engine: the flash still lasts its
// 700 ms of play once the menu is closed.
TEST(MirvexIntro, TheCrashFlashDoesNotRunOnWhileTheEngineIsPaused) {
	SequenceRig s(kEditionDOS, nullptr);
	MirvexEngine &e = s.engine();
	e._soundEnabled = false;
	s.skipAt(0);
	struct Menu {
		MirvexEngine *engine;
		Testing::TestHost *host;
		uint32 frames;
	} menu = { &e, &s.rig.host(), 0 };
	s.rig.host().system().setFrameHook([](Backends::HeadlessSystem &, void *refCon) {
		Menu &m = *static_cast<Menu *>(refCon);
		// A few frames into the flash, the menu stays open for five seconds.
		if (++m.frames != 5)
			return;
		PauseToken pause = m.engine->pauseEngine();
		m.host->advanceTime(5000);
	}, &menu);
	const uint32 start = s.millis();
	e.playIntro();
	s.rig.host().system().setFrameHook(nullptr, nullptr);
	ASSERT_GE(menu.frames, 5u);
	EXPECT_GE(s.millis() - start, 5000u + 700u);
}

TEST(MirvexIntro, AQuitWhileTheIntroTakesNoInputEndsItAtOnce) {
	const struct {
		const char *what;
		MirvexEdition edition;
		bool launcher;
		uint32 clickAt; // a click that ends the story text; 0: skipped at once to the flash
		uint32 soundMs; // how long each sound plays (0: sound off)
		uint32 quitAt;  // after the start; a key is pressed 200 ms before
	} cases[] = {
	    { "DOS flash, quit", kEditionDOS, false, 0, 0, 400 },
	    { "DOS flash, return to the launcher", kEditionDOS, true, 0, 0, 400 },
	    { "Mac flash with sound off (2 s)", kEditionMac, false, 0, 0, 400 },
	    { "Mac story's sound of 30 s after its text", kEditionMac, false, 3000, 30000, 8000 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		SequenceRig s(c.edition, c.clickAt ? "macintosh" : nullptr);
		MirvexEngine &e = s.engine();
		if (c.clickAt) {
			// The story font: without it the Macintosh text is the DOS one, which stops its sound.
			e._color256.resize(145 * 7);
			MacResourceBuilder res;
			res.raw(MKTAG('N', 'F', 'N', 'T'), 24332, macBlockFont(' ', '~', 5, 9));
			ASSERT_TRUE(res.write(s.rig.host().gameDir(), kMacResourceFileName));
			e.openMacResources();
		}
		e._soundEnabled = c.soundMs != 0;
		s.sound().duration = c.soundMs;
		const uint32 start = s.millis();
		if (c.clickAt)
			s.rig.events().at(start + c.clickAt).button(false, false, 5, 5);
		else
			s.skipAt(0);
		s.rig.events().at(start + c.quitAt - 200).key(Common::KEYCODE_a);
		if (c.launcher)
			s.rig.events().at(start + c.quitAt).returnToLauncher();
		else
			s.rig.events().at(start + c.quitAt).quit();
		e.playIntro();
		EXPECT_GE(s.millis() - start, c.quitAt);
		EXPECT_LE(s.millis() - start, c.quitAt + 40);
		Common::Event ev;
		bool keyKept = false;
		while (g_system->getEventManager()->pollEvent(ev))
			keyKept = keyKept || (ev.type == Common::EVENT_KEYDOWN && ev.kbd.keycode == Common::KEYCODE_a);
		EXPECT_EQ(c.clickAt == 0, keyKept);
	}
}

TEST(MirvexIntro, AKeyStartsTheScrollOutTheSkipActionSkips) {
	struct Case {
		const char *what;
		bool skipAction;
		Common::KeyCode key; // pressed at 1 s when there is no skip then
		Common::Array<int> sounds;
		bool scrolls;
		uint32 until; // the text's end, from the start
	} cases[] = {
	    // The key ends the text; the skip while the first flight plays jumps to the flash.
	    { "key, then skip in the flight", false, Common::KEYCODE_SPACE, { 33, 26, 9 }, true, 3000 },
	    { "the skip action while the text waits", true, Common::KEYCODE_INVALID, { 33, 9 }, false, 1000 },
	    // A modifier alone is no key: the text waits on for the skip.
	    { "Ctrl alone, then the skip", false, Common::KEYCODE_LCTRL, { 33, 9 }, false, 3000 },
	    { "Shift alone, then the skip", false, Common::KEYCODE_RSHIFT, { 33, 9 }, false, 3000 },
	};
	for (const Case &c : cases) {
		SequenceRig s;
		const uint32 start = s.millis();
		if (c.skipAction)
			s.skipAt(start + 1000);
		else
			s.rig.events().at(start + 1000).key(c.key);
		s.skipAt(start + 3000);
		s.engine().playIntro();
		EXPECT_EQ(c.sounds, soundsOf(s.rig.calls)) << c.what;
		// The DOS text: 13 lines of which "****" twice, shown at once; without the skip action it
		// scrolls out 8 pixels a step, the last line (at 322) seen for 42 steps.
		const Common::StringArray lines = storyLines(s.rig.calls);
		ASSERT_EQ(12u, lines.size()) << c.what;
		EXPECT_EQ("Mankind has left the", lines[0]);
		EXPECT_EQ("Press any key to begin", lines[10]);
		EXPECT_EQ(c.scrolls ? 1 + 42 : 1, countCalls(s.rig.calls, "drawString 'the Adventure")) << c.what;
		EXPECT_GE(s.millis() - start, c.until + 700) << c.what;
	}
}

TEST(MirvexIntro, TheWholeDosIntro) {
	SequenceRig s;
	MirvexEngine &e = s.engine();
	ASSERT_TRUE(PanelWriter(false).write(s.rig.host().gameDir(), "logo2.pic"));
	Testing::WarningLog warnings;
	e._viewRect = Common::Rect(100, 0, 640, 480);
	e._viewCenter = Common::Point(1, 1);
	s.rig.events().at(s.millis() + 500).key(Common::KEYCODE_SPACE);
	const uint32 start = s.millis();
	e.playIntro();
	// The text, four flights (the panels before the first two), three tickers with the black
	// hole after the first, the planet and the flash.
	EXPECT_EQ(Common::Array<int>({ 33, 26, 27, 28, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 9 }), soundsOf(s.rig.calls));
	const Common::StringArray order = only(s.rig.calls, { "loadAnimation", "drawString '...", "setXorMode 1" });
	EXPECT_EQ("loadAnimation logo2", order[0]);
	EXPECT_EQ("setXorMode 1", order[1]);
	EXPECT_EQ("loadAnimation logo1", order[2]);
	EXPECT_EQ(Common::StringArray({ "Could not open animation file logo1" }), warnings.messages) << "no title: a black flight";
	const Common::StringArray tickers = storyLines(s.rig.calls);
	EXPECT_NE(tickers.end(), std::find(tickers.begin(), tickers.end(), "...BLACK HOLE COLLISION..."));
	EXPECT_NE(tickers.end(), std::find(tickers.begin(), tickers.end(), "...PREPARE FOR CRASH LANDING..."));
	// About 0.5 s of text, 1 s out, 4 flights of 2.8 s, 3 tickers, 4.9 s of black hole, 1.6 s of
	// planet and the flash.
	EXPECT_GE(s.millis() - start, 22000u);
	EXPECT_LE(s.millis() - start, 24000u);
	EXPECT_EQ(Common::Rect(100, 0, 640, 480), e._viewRect);
	EXPECT_EQ(Common::Point(370, 240), e._viewCenter) << "the restored rectangle's midpoint";
	EXPECT_FALSE(e.renderer()->xorMode());
	const Common::StringArray end = s.take({ "clear", "copyToScreen" });
	EXPECT_EQ(Common::StringArray({ "clear 0", "copyToScreen" }), Common::StringArray(end.end() - 2, end.end()));
}

// The Macintosh edition: the story font from the main resource file scrolls the Macintosh text in
// and out; pictures over the flights; sound 32 looping from the first picture to the planet.
TEST(MirvexIntro, TheMacIntroWithItsFontAndPictures) {
	SequenceRig s(kEditionMac, "macintosh");
	MirvexEngine &e = s.engine();
	e._color256.resize(145 * 7);
	MacResourceBuilder res;
	res.raw(MKTAG('N', 'F', 'N', 'T'), 24332, macBlockFont(' ', '~', 5, 9)).pict(-32748, MacResourceBuilder::solid(40, 30, 0x3366CC));
	ASSERT_TRUE(res.write(s.rig.host().gameDir(), kMacResourceFileName));
	e.openMacResources();
	s.sound().duration = 300;
	s.rig.events().at(s.millis() + 3000).button(false, false, 5, 5);
	const uint32 start = s.millis();
	e.playIntro();
	const Common::StringArray lines = storyLines(s.rig.calls);
	ASSERT_GE(lines.size(), 11u);
	EXPECT_EQ("Mankind has left the", lines[0]);
	EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Click to begin"));
	// In from below 4 pixels a step and out again: the first line, at 126, is on screen for the 89
	// steps in from offset 352, once at rest and for 36 steps out until it is 19 rows above the top.
	EXPECT_EQ(89 + 1 + 36, countCalls(s.rig.calls, "drawString 'Mankind"));
	const Common::Array<int> sounds = soundsOf(s.rig.calls);
	ASSERT_GE(sounds.size(), 4u);
	EXPECT_EQ(33, sounds[0]);
	EXPECT_EQ(32, sounds[1]) << "looping from the first picture";
	EXPECT_EQ(9, sounds.back());
	EXPECT_EQ(4, countCalls(s.rig.calls, "sound 32 loop")) << "from the first picture and after each of the three tickers";
	// The first picture comes from its fallback id, its inner 38 x 28 pixels at the centre.
	const Common::String blue = Common::String::format(" %u", packRGB(0x33, 0x66, 0xCC));
	int bluePixels = 0;
	for (const Common::String &l : s.rig.calls)
		bluePixels += l.hasPrefix("setPixel") && l.hasSuffix(blue);
	EXPECT_EQ(38 * 28, bluePixels);
	EXPECT_GE(s.millis() - start, 3000u + 3 * 2800 + 4900);
	// Palette entries 128 to 255 end as a grey ramp.
	const byte *p = e.renderer()->palette();
	EXPECT_EQ(Common::Array<byte>({ 128, 128, 128, 200, 200, 200, 255, 255, 255 }),
	          Common::Array<byte>({ p[128 * 3], p[128 * 3 + 1], p[128 * 3 + 2], p[200 * 3], p[200 * 3 + 1], p[200 * 3 + 2],
	                                p[255 * 3], p[255 * 3 + 1], p[255 * 3 + 2] }));
}

TEST(MirvexIntro, StoryFontMissingOrBroken) {
	struct Case {
		const char *what;
		uint32 type;
		bool broken;
		const char *warning;
		const char *debugLine;
	} cases[] = {
	    { "a FONT when there is no NFNT", MKTAG('F', 'O', 'N', 'T'), false, nullptr, nullptr },
	    { "broken", MKTAG('N', 'F', 'N', 'T'), true, "resource 'NFNT' 24332: the Commando 12pt font cannot be loaded", nullptr },
	    { "missing: the ids there are", MKTAG('N', 'F', 'N', 'T'), false, nullptr, "  NFNT 7" },
	};
	for (const Case &c : cases) {
		SequenceRig s(kEditionMac, "macintosh");
		MacResourceBuilder res;
		FormatWriters::Bytes font = macBlockFont('A', 'Z', 4, 8);
		if (c.broken)
			font.resize(20);
		res.raw(c.type, c.debugLine ? 7 : 24332, font);
		ASSERT_TRUE(res.write(s.rig.host().gameDir(), kMacResourceFileName));
		s.engine().openMacResources();
		Testing::WarningLog warnings;
		const Common::ScopedPtr<Graphics::Font> f(s.engine().loadStoryFont());
		EXPECT_EQ(!c.broken && !c.debugLine, (bool)f) << c.what;
		// Told by the resource file it came from.
		const Common::String told = c.warning ? Common::String(kMacResourceFileName) + ": " + c.warning : Common::String();
		EXPECT_EQ(c.warning ? Common::StringArray({ told }) : Common::StringArray(), warnings.messages) << c.what;
	}
	// Without a font the Macintosh intro tells the DOS story, shown at once.
	SequenceRig s(kEditionMac, "macintosh");
	s.rig.events().at(s.millis() + 200).key(Common::KEYCODE_SPACE);
	s.skipAt(s.millis() + 1500);
	s.engine().playIntro();
	const Common::StringArray lines = storyLines(s.rig.calls);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ("Mankind has left the", lines[0]);
	EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Press any key to begin"));
}

TEST(MirvexIntro, DrawPict) {
	SequenceRig s(kEditionMac, nullptr, 64, 48);
	MirvexEngine &e = s.engine();
	ImageTest::Picture indexed;
	indexed.w = 4;
	indexed.h = 3;
	indexed.pixels = { 0, 1, 2, 0, 1, 2, 1, 0, 0, 0, 0, 0 };
	indexed.palette = { 10, 20, 30, 40, 50, 60, 70, 80, 90 };
	MacResourceBuilder main, colour;
	main.pict(1, MacResourceBuilder::solid(2, 2, 0xFF0000)).pict(2, indexed).pict(3, MacResourceBuilder::solid(4, 4, 0x00FF00));
	main.raw(MKTAG('P', 'I', 'C', 'T'), 4, FormatWriters::Bytes(12, 0));
	colour.pict(3, MacResourceBuilder::solid(4, 4, 0x0000FF));
	ASSERT_TRUE(main.write(s.rig.host().gameDir(), kMacResourceFileName));
	ASSERT_TRUE(colour.write(s.rig.host().gameDir(), kMacColorResourceFileName));
	e.openMacResources();
	struct Case {
		int id;
		bool result;
		Common::StringArray pixels;
	} cases[] = {
	    { 1, true, {} },                                                 // 2 x 2: only its border, nothing drawn
	    { 2, true, {} },                                                 // filled in below
	    { 3, true, {} },                                                 // the colour file's, blue
	    { 4, false, {} },                                                // undecodable
	    { 5, false, {} },                                                // missing
	};
	// Pixels: the indexed picture's inner row, (1, 1) index 2 and (2, 1) index 1, at (30 + x, 22 + y).
	cases[1].pixels = { Common::String::format("setPixel 31 23 %u", packRGB(70, 80, 90)),
	                    Common::String::format("setPixel 32 23 %u", packRGB(40, 50, 60)) };
	cases[2].pixels = { Common::String::format("setPixel 31 23 %u", packRGB(0, 0, 255)),
	                    Common::String::format("setPixel 32 23 %u", packRGB(0, 0, 255)),
	                    Common::String::format("setPixel 31 24 %u", packRGB(0, 0, 255)),
	                    Common::String::format("setPixel 32 24 %u", packRGB(0, 0, 255)) };
	for (const Case &c : cases) {
		s.rig.calls.clear();
		Testing::WarningLog warnings;
		EXPECT_EQ(c.result, e.drawPict(c.id)) << c.id;
		EXPECT_EQ(c.pixels, only(s.rig.calls, { "setPixel" })) << c.id;
		EXPECT_EQ(c.result ? 1 : 0, countCalls(s.rig.calls, "copyToScreen")) << c.id;
		// The undecodable one is told once, by the resource file it came from.
		if (c.id == 4) {
			ASSERT_EQ(1u, warnings.messages.size());
			EXPECT_TRUE(warnings.messages[0].hasPrefix(Common::String(kMacResourceFileName) + ": resource 'PICT' 4: "))
			    << warnings.messages[0].c_str();
		} else {
			EXPECT_TRUE(warnings.messages.empty()) << c.id;
		}
	}
}

// The frame shown at the n-th screen update.
struct FrameGrab {
	SoftwareRenderer *renderer = nullptr;
	uint32 want = 0, seen = 0;
	Backends::RGBFrame frame;
	static void hook(Backends::HeadlessSystem &, void *refCon) {
		FrameGrab *g = (FrameGrab *)refCon;
		if (++g->seen == g->want)
			g->frame = frameOf(*g->renderer);
	}
};

TEST(MirvexIntro, DosStoryGoldenFrame) {
	// The second frame: the text in its darkening blue, shown at once.
	SequenceRig s(kEditionDOS, nullptr, 320, 240);
	FrameGrab grab;
	grab.renderer = &s.software();
	grab.want = 2;
	s.rig.host().system().setFrameHook(&FrameGrab::hook, &grab);
	s.skipAt(0);
	EXPECT_EQ(1, s.engine().scrollInfo(nullptr));
	s.rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_TRUE(Testing::compareToGolden(grab.frame, "engines/mirvex/tests/golden/intro_story_dos.png"));
}

} // namespace
