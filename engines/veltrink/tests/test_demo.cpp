// The demo game, written by its fixture and played headless from its own event script on the
// console presentation: the title's picture, the opening scene, the keeper's room with the
// keeper's words in a dialog box, the verbs tab with the verb picked and the keeper's answer,
// the lamp room; and the same frames in a second run.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "audio/mixer.h"
#include "backends/headless/headless-system.h"
#include "common/hashmap.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// The frames shown at the moments the test looks at, and a hash of every frame. The watch takes
// the test host's place as the system's frame hook, so it also ends the run at its last frame.
struct Watch {
	Common::Array<uint32> moments;
	Common::HashMap<uint32, Backends::RGBFrame> shown;
	bool hashFrames = false;
	Common::Array<uint32> hashes;
	uint32 lastFrame = 0;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		if (w->lastFrame && system.frameCount() == w->lastFrame)
			Engine::quitGame();
		if (w->hashFrames) {
			const Backends::RGBFrame &f = system.lastFrame();
			// A multiplicative hash of the pixel words: every frame is hashed, so it is cheap.
			uint32 h = 2166136261u;
			const uint32 *p = f.pixels.data();
			for (uint32 i = 0, n = f.pixels.size(); i < n; i++)
				h = (h ^ p[i]) * 16777619u;
			w->hashes.push_back(h);
		}
		for (uint32 m : w->moments)
			if (!w->shown.contains(m) && system.elapsedMillis() >= m)
				w->shown[m] = system.lastFrame();
	}
};

// Plays the demo for at most maxFrames frames (0: to the quit of its event script), its CD
// tracks from their files or, with fakeCD, on the host's recording CD manager.
void play(Watch &watch, uint32 maxFrames, Testing::TestHost &host, bool fakeCD = false) {
	watch.lastFrame = maxFrames;
	host.system().setKeepAllFrames(false);
	if (fakeCD)
		host.system().setAudioCDManager(new FakeAudioCDManager());
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host, events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = VeltrinkMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	VeltrinkMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	host.system().setFrameHook(&Watch::hook, &watch);
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
}

// How many pixels of rows [top, bottom) differ from the picture drawn in its colours (palette
// line 1 of the console's colours).
int differences(const Backends::RGBFrame &f, const Testing::Canvas &picture, const Common::Array<uint16> &colours,
                int top = 0, int bottom = DemoGame::kHeight) {
	EXPECT_EQ(DemoGame::kWidth, f.width);
	EXPECT_EQ(DemoGame::kHeight, f.height);
	int n = 0;
	for (int y = top; y < bottom; y++)
		for (int x = 0; x < DemoGame::kWidth; x++)
			n += f.pixel(x, y) != DemoGame::rgbOf(colours[picture.at(x, y) & 15]);
	return n;
}

// The text colours of palette line 0: the letters of a dialog box and of the verb under the
// highlight, white; the other verbs on the tab.
const uint16 kWhite = 0x0EEE, kVerbColour = 0x0EE0;

// The row at which the line of text, in the colour, stands in the frame's rows [top, bottom)
// with its pen at x, every pixel of the band in that colour and no other being the glyphs'
// ink; -1 if none.
int rowOfText(const Backends::RGBFrame &f, int x, const char *text, int top, int bottom, uint16 colour = kWhite) {
	const uint32 ink = DemoGame::rgbOf(colour);
	for (int y0 = top; y0 + 8 <= bottom; y0++) {
		Testing::Canvas expected(DemoGame::kWidth, 8, 0);
		DemoGame::drawText(expected, x, 0, text, 1);
		bool same = true, inked = false;
		for (int y = 0; y < 8 && same; y++)
			for (int px = 0; px < DemoGame::kWidth && same; px++) {
				const bool isInk = f.pixel(px, y0 + y) == ink;
				same = isInk == (expected.at(px, y) == 1);
				inked = inked || isInk;
			}
		if (same && inked)
			return y0;
	}
	return -1;
}

// The lines of a dialog text.
Common::StringArray linesOf(const Common::String &text) {
	Common::StringArray lines;
	for (uint start = 0; start <= text.size();) {
		uint end = start;
		while (end < text.size() && text[end] != '\n')
			end++;
		lines.push_back(Common::String(text.c_str() + start, end - start));
		start = end + 1;
	}
	return lines;
}

// A dialog box under the room: the room above it; below, the speaker's name, then the text's
// three lines, nine lines apart, in the game's font.
void expectBox(const Backends::RGBFrame &box, const Common::String &text) {
	const int boxTop = 144;
	EXPECT_EQ(0, differences(box, DemoGame::roomArt(), DemoGame::roomColours(), 0, boxTop));
	const Common::StringArray lines = linesOf(text);
	ASSERT_EQ(3u, lines.size());
	const int line1 = rowOfText(box, 24, lines[0].c_str(), boxTop, DemoGame::kHeight);
	ASSERT_GE(line1, boxTop) << lines[0].c_str();
	EXPECT_EQ(line1 + 9, rowOfText(box, 24, lines[1].c_str(), line1 + 1, DemoGame::kHeight)) << lines[1].c_str();
	EXPECT_EQ(line1 + 18, rowOfText(box, 24, lines[2].c_str(), line1 + 9, DemoGame::kHeight)) << lines[2].c_str();
}

TEST(VeltrinkDemo, PlaysFromItsEventScript) {
	Testing::TestHost host;
	host.system().setKeepSamples(true);
	Watch watch;
	// The title after its fade; the opening scene; the keeper's first words, printed; the verbs
	// tab with the highlight moved down twice; the keeper's answer to the verb picked, printed;
	// the lamp room before the last box.
	const uint32 title = 19000, harbour = 24500, firstWords = 30500, verbsTab = 36500, answer = 41000,
	             lampRoom = 42600;
	watch.moments = {title, harbour, firstWords, verbsTab, answer, lampRoom};
	play(watch, 0, host);
	if (HasFatalFailure())
		return;
	EXPECT_GE(host.system().elapsedMillis(), kDemoQuitMillis);
	for (uint32 m : watch.moments)
		ASSERT_TRUE(watch.shown.contains(m)) << m;

	// The pictures come out of the tiles and maps the load lists put in video memory, in the
	// colours the palette events faded in.
	EXPECT_EQ(0, differences(watch.shown[title], DemoGame::titleArt(), DemoGame::titleColours()));
	EXPECT_EQ(0, differences(watch.shown[harbour], DemoGame::harbourArt(), DemoGame::harbourColours()));
	EXPECT_EQ(0, differences(watch.shown[lampRoom], DemoGame::lampRoomArt(), DemoGame::lampRoomColours()));

	// The first box; after the tab, the keeper's answer to the verb the events picked.
	const Common::StringArray texts = DemoGame::dialogTexts();
	expectBox(watch.shown[firstWords], texts[0]);
	expectBox(watch.shown[answer], DemoGame::verbAnswers()[DemoGame::kPickedVerb]);

	// The verbs tab slid in over the room's floor: one verb a row, nine lines apart, at the
	// tab's left margin; the verb under the highlight in white, the others in the verb colour.
	const Backends::RGBFrame &tab = watch.shown[verbsTab];
	const int tabTop = 136;
	EXPECT_EQ(0, differences(tab, DemoGame::roomArt(), DemoGame::roomColours(), 0, tabTop));
	const Common::StringArray verbs = DemoGame::verbs();
	ASSERT_EQ(3u, verbs.size());
	const int row1 = rowOfText(tab, 16, verbs[0].c_str(), tabTop, DemoGame::kHeight, kVerbColour);
	ASSERT_GE(row1, tabTop);
	EXPECT_EQ(row1 + 9, rowOfText(tab, 16, verbs[1].c_str(), row1 + 1, DemoGame::kHeight, kVerbColour));
	EXPECT_EQ(row1 + 18, rowOfText(tab, 16, verbs[2].c_str(), row1 + 9, DemoGame::kHeight, kWhite));
	EXPECT_EQ(-1, rowOfText(tab, 16, verbs[2].c_str(), row1 + 9, DemoGame::kHeight, kVerbColour));

	// The loudest sample between two moments of the clock.
	const Common::Array<int16> &samples = host.system().samples();
	const uint32 rate = host.system().mixerImpl()->getOutputRate();
	auto peak = [&](uint32 fromMs, uint32 toMs) {
		int p = 0;
		for (uint64 i = 2 * (uint64)fromMs * rate / 1000; i < 2 * (uint64)toMs * rate / 1000 && i < samples.size(); i++)
			p = MAX<int>(p, ABS<int>(samples[i]));
		return p;
	};
	// The title's CD track; the opening scene's; in the room, the CD stopped, the FM tune.
	EXPECT_GT(peak(18000, 19000), 1000);
	EXPECT_GT(peak(23000, 24000), 1000);
	EXPECT_GT(peak(28000, 30000), 1000);
}

TEST(VeltrinkDemo, TwoRunsShowTheSameFrames) {
	// The boot logo, the title with its options window and the opening scene, the CD tracks on
	// the recording CD manager (two whole runs would outlast a test's time; the test above plays
	// the whole demo with its tracks). Each run ends at its last frame.
	const uint32 frames = 1400;
	Watch runs[2];
	for (Watch &w : runs) {
		w.hashFrames = true;
		Testing::TestHost host;
		play(w, frames, host, true);
		if (HasFatalFailure())
			return;
	}
	ASSERT_EQ(frames, runs[0].hashes.size());
	EXPECT_TRUE(runs[0].hashes == runs[1].hashes);
}

// Left through the host's menu while the title's sound plays and its options window is open,
// the game started again on that host shows the frames of a fresh start.
TEST(VeltrinkDemo, AStartAfterARunLeftForTheLauncherShowsTheFramesOfAFreshOne) {
	VeltrinkMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, &veltrinkGameDescription()->desc, &writeDemoGame, { "f700", "f1210" },
	                                         1400);
}

} // End of anonymous namespace
