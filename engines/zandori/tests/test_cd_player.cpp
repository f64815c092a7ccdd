// The CD player screen on the synthetic world: its panel, buttons and track names from the data
// files, the buttons acting on release, the track bounds, pause and play, and leaving it with a
// right click, after which the room's music plays again.

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/largest_allocation.h"
#include "fixtures/screens_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/cd_player.h"
#include "zandori/chrono.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

TEST(ZandoriTrackNames, FieldsOfThirtyBytes) {
	ByteBuffer block;
	for (const char *n : { "One", "", "A name of exactly thirty bytes" }) {
		ByteBuffer field;
		Testing::appendText(field, n);
		field.resize(30, 0);
		Testing::appendAll(block, field);
	}
	Testing::appendAll(block, ByteBuffer{ 'C', 'u', 't' });
	EXPECT_EQ(Common::StringArray({ "One", "", "A name of exactly thirty bytes" }),
	          parseTrackNames(block.data(), block.size(), 31));
	EXPECT_EQ(Common::StringArray({ "One" }), parseTrackNames(block.data(), block.size(), 1));
	EXPECT_TRUE(parseTrackNames(block.data(), 29, 31).empty());
}

struct ZandoriCDPlayer : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	FakeAudioCDManager *cd = nullptr;
	ScreensDef screens = defaultScreens();

	void SetUp() override {
		WorldDef w = smallWorld();
		w.sounds.push_back(PackEntry{ "11ZZZZZZ.SMP", rawSound(20000) });
		ASSERT_TRUE(writeWorld(host.gameDir(), w));
		ASSERT_TRUE(writeScreens(host.gameDir(), screens));
		cd = new FakeAudioCDManager();
		host.system().setAudioCDManager(cd);
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	ZandoriEventManager &events() { return *z()._events; }
	CDPlayer *make() { return new CDPlayer(z()._events.get(), z()._resourceManager.get(), z()._soundManager.get()); }
	// The mouse button goes down at (x, y) and comes up at (rx, ry).
	void click(CDPlayer &p, int x, int y, int rx, int ry) {
		events()._leftButtonDown = true;
		p.checkMouse(x, y);
		events()._leftButtonDown = false;
		events()._leftClicked = true;
		p.checkMouse(rx, ry);
	}
	void clickButton(CDPlayer &p, int b) {
		const Common::Rect &r = CDPlayer::kButtonRects[b];
		click(p, r.left, r.top, r.left, r.top);
	}
	byte screenAt(int x, int y) { return *(const byte *)z()._screen->getBasePtr(x, y); }
	// The player's screen up for ms, in frames of the game's clock.
	void playFor(uint32 ms) {
		for (uint32 t = 0; t < ms; t += ChronoManager::kFrameMillis) {
			host.advanceTime(MIN(ChronoManager::kFrameMillis, ms - t));
			z()._chrono->updateChrono();
		}
	}
};

TEST_F(ZandoriCDPlayer, LoadsItsPictureControlsAndNames) {
	Common::ScopedPtr<CDPlayer> p(make());
	EXPECT_EQ(extraScreenValue(10), *(const byte *)p->_background.getBasePtr(320, 200));
	EXPECT_EQ(extraScreenPaletteByte(10, 1) * 4, host.palette()[1]);
	ASSERT_EQ(CDPlayer::kPanelBytes, p->_panel.size());
	EXPECT_EQ(kCdPanelValue, p->_panel.back());
	const int sizes[5] = { 37 * 26, 33 * 23, 34 * 28, 38 * 24, 41 * 28 };
	for (int b = 0; b < 5; b++) {
		for (int image = 0; image < 2; image++) {
			ASSERT_EQ((uint32)sizes[b], p->_buttonImages[b][image].size()) << b;
			EXPECT_EQ(cdButtonValue(b, image == 1), p->_buttonImages[b][image].front()) << b;
			EXPECT_EQ(cdButtonValue(b, image == 1), p->_buttonImages[b][image].back()) << b;
		}
	}
	EXPECT_EQ(Common::String("Track 2"), p->_trackNames[0]);
	EXPECT_EQ(Common::String("Track 32"), p->_trackNames[30]);
	EXPECT_EQ(2, p->_selectedTrack);
	EXPECT_EQ(CDPlayer::kNoButton, p->_pressedButton);
}

// JUEGO.EXE cut within the track names: the player opens with the names there are and says so,
// naming the file.
TEST_F(ZandoriCDPlayer, TrackNamesTheProgramFileLacksAreTold) {
	ASSERT_EQ(0, truncate((host.gameDir() + "/JUEGO.EXE").c_str(), 301203 + 100));
	Common::forgetFileWarnings();
	Testing::WarningLog log("JUEGO.EXE");
	Common::ScopedPtr<CDPlayer> p(make());
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("JUEGO.EXE: ends before the end of the track names: 100 of 930 bytes"))
	    << log.messages[0].c_str();
	EXPECT_EQ(Common::String("Track 2"), p->_trackNames[0]);
}

TEST_F(ZandoriCDPlayer, ControlsThatCannotBeReadAreNotDrawn) {
	// A block that holds the panel but not the buttons.
	screens.cdControlsComplete = false;
	WorldDef w = smallWorld();
	ASSERT_TRUE(writeWorld(host.gameDir(), w));
	ASSERT_TRUE(writeScreens(host.gameDir(), screens));
	Common::ScopedPtr<CDPlayer> p(make());
	EXPECT_TRUE(p->_panel.empty());
	p->drawScreen();
	EXPECT_EQ(extraScreenValue(10), screenAt(1, 1));
	EXPECT_EQ(extraScreenValue(10), screenAt(100, 50));
}

// Controls whose pairs are damaged (every count byte 255, no marker) are decoded only as far as
// the panel and the buttons take.
TEST_F(ZandoriCDPlayer, DamagedControlsAreDecodedOnlyAsFarAsTheyAreKept) {
	ASSERT_TRUE(overwriteFile(host.gameDir() + "/ORMUND.7", 2214760, filled(512 * 1024, 0xFF)));
	LargestAllocation largest;
	Common::ScopedPtr<CDPlayer> p(make());
	EXPECT_LT(largest.bytes(), 8u * 1024 * 1024);
	EXPECT_FALSE(p->_panel.empty());
}

TEST_F(ZandoriCDPlayer, TrackButtonsStopAtTheEnds) {
	Common::ScopedPtr<CDPlayer> p(make());
	clickButton(*p, CDPlayer::kPrevious);
	EXPECT_EQ(2, p->_selectedTrack);
	for (int i = 0; i < 40; i++)
		clickButton(*p, CDPlayer::kNext);
	EXPECT_EQ(32, p->_selectedTrack);
	clickButton(*p, CDPlayer::kPrevious);
	EXPECT_EQ(31, p->_selectedTrack);
}

TEST_F(ZandoriCDPlayer, PlayAfterPauseResumesTheSameTrackOnly) {
	Common::ScopedPtr<CDPlayer> p(make());
	clickButton(*p, CDPlayer::kPlay);
	ASSERT_FALSE(cd->plays.empty());
	EXPECT_EQ(2, cd->plays.back().track);
	EXPECT_EQ(-1, cd->plays.back().numLoops);
	EXPECT_EQ(0, cd->plays.back().startFrame);
	playFor(2000);
	clickButton(*p, CDPlayer::kPause);
	EXPECT_FALSE(cd->isPlaying());
	clickButton(*p, CDPlayer::kPlay);
	EXPECT_EQ(2, cd->plays.back().track);
	EXPECT_GE(cd->plays.back().startFrame, 140); // about two seconds in: it went on, not from the start

	host.advanceTime(1000);
	clickButton(*p, CDPlayer::kPause);
	clickButton(*p, CDPlayer::kNext);
	clickButton(*p, CDPlayer::kPlay);
	EXPECT_EQ(3, cd->plays.back().track);
	EXPECT_EQ(0, cd->plays.back().startFrame);
	EXPECT_TRUE(cd->isPlaying());

	clickButton(*p, CDPlayer::kStop);
	EXPECT_FALSE(cd->isPlaying());
}

TEST_F(ZandoriCDPlayer, AButtonShowsPressedWhileHeldAndActsOnRelease) {
	Common::ScopedPtr<CDPlayer> p(make());
	const Common::Rect &next = CDPlayer::kButtonRects[CDPlayer::kNext];
	events()._leftButtonDown = true;
	p->checkMouse(next.left + 3, next.top + 3);
	EXPECT_EQ(CDPlayer::kNext, p->_pressedButton);
	EXPECT_TRUE(z()._soundManager->isPlaying(0));
	EXPECT_EQ(2, p->_selectedTrack);
	p->drawScreen();
	EXPECT_EQ(cdButtonValue(CDPlayer::kNext, true), screenAt(next.left, next.top));
	EXPECT_EQ(cdButtonValue(CDPlayer::kPlay, false), screenAt(92, 44));
	EXPECT_EQ(kCdPanelValue, screenAt(1, 1));
	EXPECT_EQ(255, screenAt(26, 17)); // the track's name, in colour 255
	EXPECT_EQ(kCdPanelValue, screenAt(27, 17));
	// Moving while held does not change the pressed button; releasing far away still acts.
	p->checkMouse(20, 50);
	EXPECT_EQ(CDPlayer::kNext, p->_pressedButton);
	events()._leftButtonDown = false;
	events()._leftClicked = true;
	p->checkMouse(600, 300);
	EXPECT_EQ(3, p->_selectedTrack);
	EXPECT_EQ(CDPlayer::kNoButton, p->_pressedButton);
	EXPECT_FALSE(events()._leftClicked);
	p->drawScreen();
	EXPECT_EQ(cdButtonValue(CDPlayer::kNext, false), screenAt(next.left, next.top));

	// Edges: right and bottom are outside.
	struct Case {
		int x, y, button;
	};
	const Case cases[] = { { 17, 46, 0 }, { 53, 71, 0 }, { 54, 60, 5 }, { 20, 72, 5 }, { 208, 71, 4 }, { 300, 50, 5 } };
	for (const Case &c : cases) {
		events()._leftButtonDown = true;
		p->checkMouse(c.x, c.y);
		EXPECT_EQ(c.button, p->_pressedButton) << c.x << "," << c.y;
		events()._leftButtonDown = false;
		p->_pressedButton = CDPlayer::kNoButton;
	}
}

TEST_F(ZandoriCDPlayer, ARightClickLeavesAndTheRoomMusicPlaysAgain) {
	const int roomTrack = z()._roomManager->_musicTrack;
	ASSERT_NE(0, roomTrack);
	Common::ScopedPtr<CDPlayer> p(make());
	const uint32 f = host.frameCount();
	const Common::Rect &play = CDPlayer::kButtonRects[CDPlayer::kPlay];
	host.loadEventScript(Common::String::format("f%u move %d %d\nf%u ldown %d %d\nf%u lup 500 300\n", f + 1, play.left + 1,
	                                            play.top + 1, f + 2, play.left + 1, play.top + 1, f + 4));
	host.loadEventScript(Common::String::format("f%u rclick 300 300\n", f + 6));
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	p->run();
	EXPECT_EQ(roomTrack, cd->plays.back().track);
	EXPECT_EQ(-1, cd->plays.back().numLoops);
	bool playedTrack2 = false;
	for (const FakeAudioCDManager::PlayCall &c : cd->plays)
		playedTrack2 = playedTrack2 || c.track == 2;
	EXPECT_TRUE(playedTrack2);
	EXPECT_EQ(0, screenAt(320, 200));
	EXPECT_EQ(5 * 4, host.palette()[3 * 5]); // room 0's palette again
	EXPECT_FALSE(events()._rightClicked);
}

TEST_F(ZandoriCDPlayer, UsedOnTheProtagonistItRuns) {
	host.loadEventScript(Common::String::format("f%u rclick 300 300\n", host.frameCount() + 3));
	const uint32 before = cd->plays.size();
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	z().useOnOrmund(95);
	EXPECT_GT(cd->plays.size(), before); // the room's music started again on leaving
}

} // End of anonymous namespace
