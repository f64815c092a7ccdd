#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/keyboard.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "gui/message.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/mux_writer.h"
#include "fixtures/save_stub_engine.h"
#include "fixtures/sound_writers.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/mux.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// A video of frames of one colour index (in the ramp palette) at 12 frames a second.
Bytes colourVideo(byte colour, int frames) {
	MuxBuilder mux(8, 2, 0, 0);
	mux.frame().palette(rampPalette()).picture(pictureChunkData(0, keyFrameStreams(Bytes(16, colour)))).end();
	for (int f = 1; f < frames; f++)
		mux.frame().end();
	return mux.build();
}

class TormvaleVideo : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
		ConfMan.setInt("save_slot", -1); // no intro at start-up
	}
	void start() {
		engine.reset(createSaveStubEngine(host(), meta, tormvaleGameDescription(kEditionEnglish)));
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	void writeVideo(const char *name, byte colour, int frames) {
		ASSERT_TRUE(host().writeGameFile(Common::String("video/") + name, colourVideo(colour, frames).data(),
		                                 colourVideo(colour, frames).size()));
	}
	// The colours (ramp indices) of pixel (0, 0) over the frames shown since frame first, each
	// run of equal colours once.
	Common::Array<int> coloursShownSince(uint32 first) {
		Common::Array<int> shown;
		for (uint32 n = first + 1; n <= host().frameCount(); n++) {
			const Backends::RGBFrame &f = host().frame(n);
			const int c = (int)(f.pixel(0, 0) >> 16);
			if (c > 0 && (shown.empty() || shown.back() != c))
				shown.push_back(c);
		}
		return shown;
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<SaveStubEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleVideo, FileNamesAndTheirLanguage) {
	ASSERT_TRUE(host().writeGameFile("video/Seintro.mux", "x"));
	ASSERT_TRUE(host().writeGameFile("video/Scredits.mux", "x"));
	ASSERT_TRUE(host().writeGameFile("video/Secredits.mux", "x"));
	start();
	Testing::WarningLog warnings("playMux");
	// The first letter becomes 'S'; without that file, the language letter follows it.
	EXPECT_EQ("Seintro.mux", engine->findMuxFile("vintro.mux"));
	EXPECT_EQ("Scredits.mux", engine->findMuxFile("vcredits.mux"));
	EXPECT_TRUE(warnings.messages.empty());
	EXPECT_EQ("Stitre.mux", engine->findMuxFile("vtitre.mux"));
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_NE(-1, warnings.messages[0].find("Video 'Stitre.mux' not found"));
	// A script's name opens nothing outside the game's folders.
	for (const char *name : { "../KSVGA.KRO", "v/../../x.mux", "/etc/passwd", "x\\..\\y", "c:x.mux" })
		EXPECT_EQ("", engine->findMuxFile(name)) << name;
}

TEST_F(TormvaleVideo, AScriptVideoAndWhatItSuspends) {
	ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E', { { "SMP02", 1, wavBytes(2000) } }));
	writeVideo("Sclip.mux", 30, 3);
	start();
	engine->_gameStarted = true;
	engine->_menuActive = false;
	// An endless sound is stopped for the video and starts again after it.
	const int16 loop = engine->loadSound("SMP02", 1, false);
	engine->playLoopingSound(loop, 0);
	ASSERT_TRUE(engine->isSoundPlaying(loop));
	const uint played0 = host().playedSounds().size();
	engine->_screen->fillRect(0, 0, 639, 479, 7);
	memcpy(engine->_scenePalette, rampPalette().data(), 768);
	engine->_scenePalette[3 * 7] = 1;
	// Clear before, not after: the video starts on black and its last picture stays.
	engine->playMuxSoon("vclip.mux", true, false);
	EXPECT_TRUE(engine->_playMuxPending);
	const uint32 frames0 = host().frameCount();
	engine->playMux(engine->_muxFilename);
	EXPECT_EQ(3u, host().frameCount() - frames0);
	EXPECT_EQ(0, *(const byte *)engine->_screen->getScreen()->getBasePtr(5, 5));
	EXPECT_FALSE(engine->_muxPlaying);
	EXPECT_FALSE(engine->_muxInterrupted);
	EXPECT_TRUE(engine->isSoundPlaying(loop));
	ASSERT_EQ(played0 + 1, host().playedSounds().size());
	EXPECT_GE(host().playedSounds().back().atMillis, host().millis() - 10);
	// The scene palette is back on the screen.
	EXPECT_EQ(1, host().palette()[3 * 7]);
	EXPECT_TRUE(engine->_gameStarted);

	// With the game ending, the video ends the game: the main menu shows.
	engine->_endSequence = true;
	engine->_muxClearScreenAfter = true;
	engine->playMux("vclip.mux");
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_FALSE(engine->_gameStarted);
	EXPECT_EQ(0, engine->_backgroundFlag);
}

TEST_F(TormvaleVideo, IntroSkipKeysUnlockTheExtraVideo) {
	writeVideo("Sintro.mux", 11, 12);
	writeVideo("Scredits.mux", 12, 12);
	writeVideo("Stitre.mux", 13, 12);
	writeVideo("Sgzq.mux", 14, 6);
	start();
	// Each intro video stopped with its own key, in order: the extra video plays, and a key and
	// a click do not stop it.
	uint32 t = host().millis(), frames0 = host().frameCount();
	host().events().addKey(t + 200, 'g');
	host().events().addKey(t + 500, 'z');
	host().events().addKey(t + 800, 'q');
	host().events().addKey(t + 900, 'x');
	host().events().addClick(t + 950, 5, 5);
	engine->playIntroVideos();
	EXPECT_EQ(Common::Array<int>({ 11, 12, 13, 14 }), coloursShownSince(frames0));
	EXPECT_GE(host().millis() - t, 800u + 5 * 1000 / 12);
	EXPECT_EQ(0, engine->_introKeyMatches);

	// Another key, or a button, on any of them plays nothing more.
	const struct {
		int key; // 0: a click
		int stopped;
	} others[] = { { 'x', 0 }, { 0, 1 }, { 'g', 2 } };
	for (const auto &o : others) {
		t = host().millis();
		frames0 = host().frameCount();
		const char keys[] = { 'g', 'z', 'q' };
		for (int v = 0; v < 3; v++) {
			const uint32 at = t + 200 + 300 * v;
			if (v != o.stopped)
				host().events().addKey(at, keys[v]);
			else if (o.key)
				host().events().addKey(at, o.key);
			else
				host().events().addClick(at, 5, 5);
		}
		engine->playIntroVideos();
		EXPECT_EQ(Common::Array<int>({ 11, 12, 13 }), coloursShownSince(frames0)) << o.key << " " << o.stopped;
		if (o.stopped == 2) {
			EXPECT_EQ(o.key, engine->_muxSkipKey);
		}
	}
	// A click sets the skip key 0.
	host().events().addClick(host().millis() + 100, 5, 5);
	engine->playMux("vintro.mux");
	EXPECT_TRUE(engine->_muxInterrupted);
	EXPECT_EQ(0, engine->_muxSkipKey);
}

TEST_F(TormvaleVideo, ALoadStopsTheVideo) {
	writeVideo("Sintro.mux", 11, 12);
	start();
	engine->_gameJustLoaded = true;
	const uint32 t = host().millis();
	engine->playMux("vintro.mux");
	EXPECT_LT(host().millis() - t, 100u);
	EXPECT_FALSE(engine->_muxInterrupted);
}

TEST_F(TormvaleVideo, ScreensaverWithoutVideos) {
	start();
	// No videos: one pass that shows nothing ends it.
	engine->_screensaverDelay = 6000;
	engine->_lastInputTicks = (int32)engine->getTicks() - 6000;
	engine->checkScreensaver();
	EXPECT_FALSE(engine->_screensaverRunning);
	{
		Testing::WarningLog warnings("playMux");
		engine->_lastInputTicks = (int32)engine->getTicks() - 6001;
		engine->checkScreensaver();
		EXPECT_EQ(3u, warnings.messages.size());
	}
	// Switched off by a delay of 0.
	engine->_screensaverDelay = 0;
	engine->_lastInputTicks = (int32)engine->getTicks() - 100000;
	{
		Testing::WarningLog warnings("playMux");
		engine->checkScreensaver();
		EXPECT_TRUE(warnings.messages.empty());
	}
}

TEST_F(TormvaleVideo, ScreensaverGoesRoundItsList) {
	writeVideo("Sintro.mux", 11, 6);
	writeVideo("Scredits.mux", 12, 6);
	writeVideo("Stitre.mux", 13, 6);
	writeVideo("Sbestoff.mux", 15, 6);
	start();
	// In the menu, the list goes round until a key; the game's last video is left out.
	uint32 frames0 = host().frameCount();
	host().events().addKey(host().millis() + 2200, 'x');
	engine->runScreensaver();
	EXPECT_EQ(Common::Array<int>({ 11, 12, 13, 11, 12, 13 }), coloursShownSince(frames0));
	EXPECT_FALSE(engine->_screensaverRunning);
	// With a game in progress it plays too; its sounds and music are suspended around it.
	engine->_gameStarted = true;
	frames0 = host().frameCount();
	host().events().addKey(host().millis() + 1500, 'x');
	engine->runScreensaver();
	EXPECT_EQ(Common::Array<int>({ 11, 12, 13, 15 }), coloursShownSince(frames0));
}

// The engine's own pause (its main menu open) leaves the sound playing and the game's clock
// running: the menu animates the cursor and times double clicks on it. The host's pause stops
// both.
TEST_F(TormvaleVideo, TheEnginesOwnPauseLeavesTheSoundAndTheClockRunning) {
	start();
	Audio::Mixer *mixer = host().mixer();
	// Ten seconds of silence: while the sound is paused its elapsed time stands still.
	byte *samples = (byte *)malloc(220500);
	memset(samples, 128, 220500);
	Audio::SoundHandle handle;
	mixer->playStream(Audio::Mixer::kSFXSoundType, &handle,
	                  Audio::makeRawStream(samples, 220500, 22050, Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
	auto advances = [&]() {
		const uint32 before = mixer->getSoundElapsedTime(handle);
		host().advanceTime(200);
		return mixer->getSoundElapsedTime(handle) > before;
	};
	engine->_gameStarted = true;
	engine->openMainMenu();
	EXPECT_TRUE(engine->isPaused());
	EXPECT_TRUE(engine->_pausedByGame);
	uint32 ticks = engine->getTicks();
	EXPECT_TRUE(advances());
	EXPECT_EQ(20u, engine->getTicks() - ticks);
	engine->resumeGame();
	EXPECT_FALSE(engine->isPaused());
	EXPECT_FALSE(engine->_pausedByGame);
	EXPECT_FALSE(engine->_menuActive);
	EXPECT_EQ(2, engine->_menuState);
	// The host's pause pauses the mixer.
	{
		PauseToken token = engine->pauseEngine();
		ticks = engine->getTicks();
		EXPECT_FALSE(advances());
		EXPECT_EQ(ticks, engine->getTicks());
	}
	EXPECT_TRUE(advances());
}

// While the host's menu is open the game stands still: a video paced by the clock goes on from
// the frame it showed, and the game's frame after the menu does not take the time it was open
// as frame time, nor as time without input for the screensaver.
TEST_F(TormvaleVideo, TheHostsMenuStopsTheGamesClocks) {
	start();
	Testing::HeldDialogs menu(host().system(), 30000);

	// 24 frames at 12 a second by the clock, the menu open half a second in: the video still
	// takes 23 x 1000 / 12 = 1917 ms of play, and shows its frames after the menu one by one.
	MuxPlayer player(engine.get());
	const Bytes video = colourVideo(30, 24);
	byte *copy = (byte *)malloc(video.size());
	memcpy(copy, video.data(), video.size());
	ASSERT_TRUE(player.open(new Common::MemoryReadStream(copy, video.size(), DisposeAfterUse::YES)));
	uint32 start = host().millis();
	const uint32 frames0 = host().frameCount();
	host().events().addKey(start + 500, Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	EXPECT_TRUE(player.play());
	EXPECT_EQ(1u, menu.held);
	EXPECT_EQ(frames0 + 24, host().frameCount());
	EXPECT_GE(host().millis() - start, 30000u + 1916u);
	EXPECT_LT(host().millis() - start, 30000u + 1960u);
	player.close();

	// The game screen with a screensaver due after 10 s without input: a frame, then one that
	// opens the menu for 30 s.
	engine->resetFrameValues();
	engine->_menuActive = false;
	engine->_screensaverDelay = 1000;
	engine->runFrame();
	host().advanceTime(20);
	host().events().addKey(host().millis(), Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	{
		Testing::WarningLog warnings("playMux");
		engine->runFrame();
		EXPECT_EQ(2u, menu.held);
		EXPECT_GE(engine->_frameTicks, 2);
		EXPECT_LE(engine->_frameTicks, 4);
		EXPECT_EQ(engine->_frameTicks, engine->_animationFrameTicks);
		engine->checkScreensaver();
		EXPECT_TRUE(warnings.messages.empty());
	}
}

TEST_F(TormvaleVideo, PauseScreen) {
	start();
	// The game view: column x, row y has colour (x / 2 + y) % 200 + 1.
	Graphics::Surface *s = engine->_screen->getScreen();
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			*(byte *)s->getBasePtr(x, y) = (byte)((x / 2 + y) % 200 + 1);
	memcpy(engine->_screenPalette, rampPalette().data(), 768);
	const uint32 t = host().millis(), frames0 = host().frameCount();
	host().events().addKey(t + 1500, 'x');
	engine->runPauseScreen();
	// 64 fade steps of 14 ms, then the key.
	EXPECT_GE(host().millis() - t, 1500u);
	ASSERT_GT(host().frameCount(), frames0 + 64);
	const Backends::RGBFrame &shown = host().frame(frames0 + 1);
	// The half-size picture at (162, 170): row i, column x from the game view's (2x, 82 + 2i).
	const Backends::RGBFrame &last = host().frame(host().frameCount() - 1);
	for (int i : { 0, 57, 157 }) {
		for (int x : { 0, 100, 319 }) {
			const byte c = (byte)((x + 82 + 2 * i) % 200 + 1);
			// Grey: (c + 255 - c + c / 2) / 3.
			const uint32 g = (uint32)((c + (255 - c) + c / 2) / 3);
			EXPECT_EQ(g << 16 | g << 8 | g, last.pixel(162 + x, 170 + i)) << i << " " << x;
		}
	}
	// The first picture is nearly white.
	for (int shift : { 0, 8, 16 })
		EXPECT_GE((shown.pixel(162, 170) >> shift) & 0xFF, 0xFEu) << shift;
	// Afterwards the palette is the game's again.
	EXPECT_EQ(rampPalette()[3 * 9 + 1], host().palette()[3 * 9 + 1]);
	EXPECT_FALSE(engine->isPaused());
}

TEST_F(TormvaleVideo, DeathShowsTheMenu) {
	start();
	engine->_gameStarted = true;
	engine->_menuActive = false;
	engine->death();
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_FALSE(engine->_gameStarted);
	EXPECT_EQ(-1, engine->_newModuleNum);
}

TEST_F(TormvaleVideo, AutosaveWritesSlot0AndReportsAFailure) {
	start();
	engine->_gameStarted = true;
	engine->stateValue = 41;
	engine->requestAutoSave("F_MDOOR", 0, "DRLOOK");
	EXPECT_TRUE(engine->_autoSaveRequested);
	engine->_autoSaveRequested = false;
	engine->performAutoSave();
	EXPECT_EQ(1, engine->saves);
	SaveStateDescriptor d = meta.querySaveMetaInfos(host().target().c_str(), 0);
	EXPECT_EQ(0, d.getSaveSlot());
	EXPECT_EQ("A door.", d.getDescription().encode());
	// A name of the game's text past ASCII reaches the host's list as the same letters.
	engine->requestAutoSave("F_MDOOR", 0, "DRHALL");
	engine->performAutoSave();
	EXPECT_EQ("Salle \xC3\xA0 manger", meta.querySaveMetaInfos(host().target().c_str(), 0).getDescription().encode());
	engine->requestAutoSave("F_MDOOR", 0, "DRLOOK");
	engine->performAutoSave();

	// A failed autosave is told to the player; the old one stays.
	engine->failSaves = true;
	GUI::MessageDialog::setHeadlessAnswer(0);
	Testing::WarningLog warnings("TormvaleEngine::performAutoSave");
	engine->requestAutoSave("F_MDOOR", 0, "DRO03");
	engine->performAutoSave();
	EXPECT_EQ(1u, warnings.messages.size());
	EXPECT_NE(Common::U32String(), GUI::MessageDialog::lastMessage());
	d = meta.querySaveMetaInfos(host().target().c_str(), 0);
	EXPECT_EQ("A door.", d.getDescription().encode());
	GUI::MessageDialog::setHeadlessAnswer(-1);
}

TEST_F(TormvaleVideo, TheRunStartsWithTheIntroThenTheMenu) {
	writeVideo("Sintro.mux", 11, 3);
	writeVideo("Scredits.mux", 12, 3);
	writeVideo("Stitre.mux", 13, 3);
	ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
	Common::ScopedPtr<TormvaleEngine> game(
	    static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	ASSERT_EQ(Common::kNoError, host().runEngine(game.get(), 20).getCode());
	EXPECT_EQ(Common::Array<int>({ 11, 12, 13 }), coloursShownSince(0));
	// Nine video frames, then the menu's.
	EXPECT_EQ(20u, host().frameCount());
	EXPECT_TRUE(game->_menuActive);
	EXPECT_FALSE(game->_gameStarted);
	EXPECT_EQ(2, game->_menuState);
}
