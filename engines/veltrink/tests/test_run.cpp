// The plug-in, start-up with its error codes, the frame loop's pacing and the module state
// machine of title, intro and ending, on the recording presentation.

#include <gtest/gtest.h>

#include "audio/mixer.h"

#include <string.h>

#include "common/config-manager.h"
#include "common/ptr.h"
#include "common/system.h"
#include "audio/audiocd.h"
#include "engines/plugin.h"
#include "testing/testing.h"

#include "fixtures/bytecode.h"
#include "fixtures/demo_game.h"
#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "fixtures/sound_files.h"
#include "veltrink/metaengine.h"
#include "veltrink/util.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

GameDescription description(uint8 version = 0) {
	GameDescription d = veltrinkGameDescription()->game;
	d.language = Common::EN_ANY;
	d.platform = Common::kPlatformConsoleCD;
	d.version = version;
	return d;
}

class VeltrinkEngineTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeGameFiles(host()));
	}
	// An engine past start-up on the recording presentation.
	VeltrinkEngine *startedEngine() {
		_engine.reset(new VeltrinkEngine(&host().system(), description()));
		_engine->setPresentationProvider(&provider);
		EXPECT_EQ(Common::kNoError, _engine->startUp().getCode());
		return _engine.get();
	}
	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> _engine;
};

TEST(VeltrinkPlugin, LoadsAndCreatesTheEngine) {
	{
		Common::String message;
		Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/veltrink.so", &message));
		ASSERT_TRUE(plugin) << message.c_str();
		EXPECT_STREQ("veltrink", plugin->getMetaEngine()->getName());
	}

	Testing::TestHost host;
	VeltrinkMetaEngine meta;
	Engine *made = nullptr;
	EXPECT_EQ(Common::kNoError, meta.createInstance(&host.system(), &made, veltrinkGameDescription()).getCode());
	Common::ScopedPtr<Engine> engine(made);
	ASSERT_TRUE(dynamic_cast<VeltrinkEngine *>(engine.get()));
}

TEST(VeltrinkStartUp, ErrorCodesForMissingParts) {
	struct Case {
		const char *name;
		int files;
		bool noProvider, failSound, failSoundInit, failGraphics;
		int platform;
		int code;
		bool anyPlatform;
	};
	const Case cases[] = {
		{ "no resident block", kAllGameFiles & ~kSubcode, false, false, false, false, Common::kPlatformConsoleCD, 11, false },
		{ "no presentation", kAllGameFiles, true, false, false, false, Common::kPlatformConsoleCD, 4, false },
		{ "no sound engine", kAllGameFiles, false, true, false, false, Common::kPlatformConsoleCD, 4, false },
		{ "sound device fails", kAllGameFiles, false, false, true, false, Common::kPlatformConsoleCD, 4, false },
		{ "another platform", kAllGameFiles, false, false, false, false, Common::kPlatformDOS, 4, false },
		{ "no graphics engine", kAllGameFiles, false, false, false, true, Common::kPlatformConsoleCD, 3, false },
		// A presentation for another platform, but no input handler for it.
		{ "no input handler", kAllGameFiles, false, false, false, false, Common::kPlatformDOS, 17, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		ASSERT_TRUE(writeGameFiles(host, c.files));
		RecordingProvider provider;
		provider.failSound = c.failSound;
		provider.failSoundInit = c.failSoundInit;
		provider.failGraphics = c.failGraphics;
		provider.anyPlatform = c.anyPlatform;
		GameDescription d = description();
		d.platform = (int8)c.platform;
		VeltrinkEngine engine(&host.system(), d);
		if (!c.noProvider)
			engine.setPresentationProvider(&provider);
		Testing::WarningLog log;
		EXPECT_EQ(c.code, (int)engine.run().getCode());
		EXPECT_EQ(0u, host.frameCount());
	}
}

// A resident block that is missing, empty or too short for the font it holds: start-up stops
// with a text that names the file and what is wrong with it.
TEST(VeltrinkStartUp, ResidentBlockFailuresNameTheFile) {
	struct Case {
		const char *name;
		bool write;
		uint32 size;
		const char *message;
	};
	const Case cases[] = {
		{ "missing", false, 0, "SUBCODE.BIN is missing, cannot be read or is too large" },
		{ "empty", true, 0, "SUBCODE.BIN is empty" },
		{ "too short for its font", true, 64, "SUBCODE.BIN: " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		ASSERT_TRUE(writeGameFiles(host, kAllGameFiles & ~kSubcode));
		if (c.write) {
			const Bytes bytes(c.size, 0);
			ASSERT_TRUE(Testing::writeFile(host.gameDir() + "/SUBCODE.BIN", c.size ? (const void *)bytes.data() : "", c.size));
		}
		RecordingProvider provider;
		VeltrinkEngine engine(&host.system(), description());
		engine.setPresentationProvider(&provider);
		Testing::WarningLog log;
		if (c.size == 0) {
			const Common::Error e = engine.run();
			EXPECT_EQ(Common::kReadingFailed, e.getCode());
			EXPECT_TRUE(e.getDesc().contains(c.message)) << e.getDesc().c_str();
		} else {
			EXPECT_TRUE(Testing::expectFatalError([&]() { engine.run(); }, c.message));
		}
	}
}

TEST_F(VeltrinkEngineTest, StartUpHandsOverScreenAndFont) {
	ConfMan.setInt("music_volume", 100, host().target());
	ConfMan.setBool("mute", false, host().target());
	VeltrinkEngine *e = startedEngine();
	// The first 4-byte format without alpha of the host's list.
	EXPECT_EQ(4, provider.format.bytesPerPixel);
	EXPECT_EQ(0, provider.format.aBits());
	EXPECT_EQ(320, g_system->getWidth());
	EXPECT_EQ(224, g_system->getHeight());
	// The font's glyphs at 0x14B7C and widths at 0x14EAC of the resident block.
	EXPECT_EQ(0, provider.gfx->fontFirstGlyph);
	EXPECT_EQ(816u, provider.gfx->fontGlyphBytes);
	EXPECT_EQ(102u, provider.gfx->fontWidthCount);
	EXPECT_EQ(100, provider.sound->musicVolume);
	EXPECT_EQ(192, provider.sound->sfxVolume);
	ConfMan.setBool("mute", true, host().target());
	e->syncSoundSettings();
	EXPECT_EQ(0, provider.sound->musicVolume);
	EXPECT_EQ(0, provider.sound->sfxVolume);

	e->pauseEngineIntern(true);
	EXPECT_EQ("pause", provider.sound->calls.back());
	for (int f = 0; f < 8; f++)
		EXPECT_EQ(f >= 1 && f <= 4, e->hasFeature((EngineFeature)f)) << f;
}

// The sound chip applies the music and effect volumes itself: the mixer plays its sound type at
// full volume, so half the effects' volume is heard as half, not a quarter, and the music is not
// scaled by the effects' volume.
TEST_F(VeltrinkEngineTest, TheChipsVolumesAreAppliedOnce) {
	VeltrinkEngine *e = startedEngine();
	struct Case {
		int music, sfx;
	} cases[] = { { 256, 256 }, { 128, 128 }, { 256, 64 }, { 0, 0 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.music << " " << c.sfx);
		ConfMan.setInt("music_volume", c.music, host().target());
		ConfMan.setInt("sfx_volume", c.sfx, host().target());
		ConfMan.setBool("mute", false, host().target());
		e->syncSoundSettings();
		EXPECT_EQ(c.music, provider.sound->musicVolume);
		EXPECT_EQ(c.sfx, provider.sound->sfxVolume);
		EXPECT_EQ(Audio::Mixer::kMaxMixerVolume, g_system->getMixer()->getVolumeForSoundType(Audio::Mixer::kPlainSoundType));
		EXPECT_FALSE(g_system->getMixer()->isSoundTypeMuted(Audio::Mixer::kPlainSoundType));
	}
}

TEST(VeltrinkStartUp, PixelFormatChoice) {
	const Graphics::PixelFormat argb = Graphics::PixelFormat::createFormatARGB32();
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	const Graphics::PixelFormat xrgb(4, 8, 8, 8, 0, 16, 8, 0, 0);
	const Graphics::PixelFormat rgb555(2, 5, 5, 5, 0, 10, 5, 0, 0);
	Graphics::PixelFormat chosen;

	Common::List<Graphics::PixelFormat> list;
	list.push_back(argb);
	list.push_back(rgb565);
	list.push_back(xrgb);
	ASSERT_TRUE(VeltrinkEngine::choosePixelFormat(list, chosen));
	EXPECT_TRUE(chosen == xrgb);

	list.clear();
	list.push_back(rgb565);
	list.push_back(argb);
	list.push_back(rgb555);
	ASSERT_TRUE(VeltrinkEngine::choosePixelFormat(list, chosen));
	EXPECT_TRUE(chosen == rgb555); // the last 2-byte format without alpha

	list.clear();
	list.push_back(argb);
	list.push_back(Graphics::PixelFormat::createFormatCLUT8());
	EXPECT_FALSE(VeltrinkEngine::choosePixelFormat(list, chosen));
}

TEST_F(VeltrinkEngineTest, FramesArePacedLikeTheConsole) {
	host().system().setClockStart(0);  // the frame times below are the clock's own
	provider.bootLogoFrames = 1;
	VeltrinkEngine *e = startedEngine();
	e->reset();
	EXPECT_EQ("reset 0x39", provider.gfx->calls.back());
	GameState state;
	e->playBootLogoAnimation(state);
	VeltrinkEngine::FrameClock clock;
	for (int i = 0; i < 4; i++)
		e->runFrame(state, clock);
	const Common::Array<uint32> &t = provider.gfx->frameMillis;
	ASSERT_EQ(4u, t.size());
	// The logo's frame ended at 16 ms; then 16, 17 and 17 ms a frame.
	EXPECT_EQ(16u, t[0]);
	EXPECT_EQ(16u, t[1] - t[0]);
	EXPECT_EQ(17u, t[2] - t[1]);
	EXPECT_EQ(17u, t[3] - t[2]);

	// A frame that ends 40 ms late drops two frame periods and does not wait.
	const uint32 now = host().millis();
	EXPECT_EQ(now, e->delayUntil(now - 40));
	EXPECT_EQ(2, e->vmInfo().droppedFrames);
	EXPECT_EQ(now, host().millis());
	EXPECT_EQ(now, e->delayUntil(now + 5));
	EXPECT_EQ(0, e->vmInfo().droppedFrames);
	EXPECT_EQ(now + 5, host().millis());

	// A deadline 10 ms before the clock's last wrap (the clock reads a few dozen ms since
	// 0 here) is past: the frame is late and does not wait for the deadline's next turn.
	const uint32 sinceWrap = host().millis();
	ASSERT_LT(sinceWrap, 1000u);
	EXPECT_EQ(sinceWrap, e->delayUntil(0u - 10));
	// Some 60 frames a second.
	EXPECT_NEAR((sinceWrap + 10) * 60 / 1000.0, e->vmInfo().droppedFrames, 1.0);
	EXPECT_EQ(sinceWrap, host().millis());
}

// The host's menu opened in a frame and read for 10 s, or for 5 minutes, makes that frame no
// later on the game's clock, which stood still with the sound: no animation catches up on
// the time afterwards.
TEST_F(VeltrinkEngineTest, TheHostsMenuHeldOpenDropsNoFrames) {
	provider.bootLogoFrames = 1;
	VeltrinkEngine *e = startedEngine();
	e->reset();
	GameState state;
	e->playBootLogoAnimation(state);
	VeltrinkEngine::FrameClock clock;
	for (uint32 held : { 10000u, 300000u }) {
		SCOPED_TRACE(held);
		Common::Event menuKey(Common::EVENT_KEYDOWN);
		menuKey.kbd = Common::KeyState(Common::KEYCODE_F5, 0, Common::KBD_CTRL);
		host().system().queueEvent(menuKey);
		Testing::HeldDialogs menu(host().system(), held);
		const uint32 start = host().millis();
		e->runFrame(state, clock);
		EXPECT_EQ(1u, menu.held);
		EXPECT_GE(host().millis() - start, held);
		EXPECT_EQ(0, e->vmInfo().droppedFrames);
		// The next frame keeps the console's pace.
		const uint32 next = host().millis();
		e->runFrame(state, clock);
		EXPECT_LE(host().millis() - next, 17u);
	}
}

TEST_F(VeltrinkEngineTest, PlayTimeCountsOnlyInTheGameProper) {
	VeltrinkEngine *e = startedEngine();
	const struct {
		int16 moduleState;
		int frames;
		uint32 seconds;
	} cases[] = { { 5, 59, 0 }, { 5, 60, 1 }, { 5, 120, 2 }, { 4, 60, 0 }, { 1, 60, 0 } };
	for (const auto &c : cases) {
		GameState state;
		state.moduleState = c.moduleState;
		VeltrinkEngine::FrameClock clock;
		for (int i = 0; i < c.frames; i++)
			e->runFrame(state, clock);
		EXPECT_EQ(c.seconds, state.playTime) << c.moduleState << " " << c.frames;
	}
}

TEST_F(VeltrinkEngineTest, BootLogoAndTheRunLoop) {
	provider.bootLogoFrames = 8;
	VeltrinkEngine *e = startedEngine();
	(void)e;
	_engine.reset();
	// A run shows the logo's eight frames with its sound after frame 6, then the game's frames.
	Common::ScopedPtr<VeltrinkEngine> engine(new VeltrinkEngine(&host().system(), description()));
	RecordingProvider p;
	p.bootLogoFrames = 8;
	engine->setPresentationProvider(&p);
	EXPECT_EQ(Common::kNoError, host().runEngine(engine.get(), 20).getCode());
	EXPECT_EQ(8, p.gfx->logoCalls);
	EXPECT_EQ(12u, p.gfx->frameMillis.size());
	int logoSound = -1, stopAll = -1;
	for (uint i = 0; i < p.sound->calls.size(); i++) {
		if (p.sound->calls[i] == "fm 63 -1 0")
			logoSound = (int)i;
		if (p.sound->calls[i] == "fm 242 -1 0")
			stopAll = (int)i;
	}
	EXPECT_GE(logoSound, 0);
	EXPECT_LT(stopAll, logoSound);
	// The run began with the reset of the presentation.
	EXPECT_EQ("reset 0x39", p.gfx->calls[0]);
}

TEST(VeltrinkRun, PlaysTheDemoGameOnTheConsolesOwnPresentation) {
	// Without a presentation given, the console's parts and sound device start: the boot logo,
	// the title with its CD track, the opening scene with its own, and the game proper, whose
	// script loads the game's module and opens the keeper's first dialog box.
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host, events));
	ASSERT_TRUE(host.loadEventScript(events));
	FakeAudioCDManager *cd = new FakeAudioCDManager();
	host.system().setAudioCDManager(cd);
	Common::ScopedPtr<VeltrinkEngine> engine(new VeltrinkEngine(&host.system(), description()));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 1800).getCode());
	EXPECT_EQ(1800u, host.frameCount());
	// The title's track is the disc's second, the opening's its third: the host's tracks 1, 2.
	ASSERT_EQ(2u, cd->plays.size());
	EXPECT_EQ(1, cd->plays[0].track);
	EXPECT_EQ(2, cd->plays[1].track);
	ASSERT_NE(nullptr, engine->module());
	EXPECT_EQ(0, engine->module()->fileIndex());
	// The box's letters in white below the room.
	int letters = 0;
	for (int y = 144; y < DemoGame::kHeight; y++)
		for (int x = 0; x < DemoGame::kWidth; x++)
			letters += host.lastFrame().pixel(x, y) == DemoGame::rgbOf(0x0EEE);
	EXPECT_GT(letters, 200);
}

TEST_F(VeltrinkEngineTest, LaunchWithASaveSlotSkipsTheLogoOnlyOnTheFirstRun) {
	ConfMan.setInt("save_slot", 1, host().target());
	VeltrinkEngine *e = startedEngine();
	GameState state;
	e->playBootLogoAnimation(state);
	EXPECT_EQ(0, provider.gfx->logoCalls);

	// The ending finished: the game restarts after 99 frames, and the next logo plays.
	state.moduleState = 6;
	state.moduleStep = 3;
	state.moduleDone = 1;
	VeltrinkEngine::FrameClock clock;
	e->runFrame(state, clock);
	EXPECT_EQ(99, e->restartCountdown());
	for (int i = 0; i < 98; i++)
		e->runFrame(state, clock);
	EXPECT_EQ(1, e->restartCountdown());
	e->playBootLogoAnimation(state);
	EXPECT_EQ(3, provider.gfx->logoCalls);
}

TEST_F(VeltrinkEngineTest, BusyPresentationHoldsTheStateMachines) {
	VeltrinkEngine *e = startedEngine();
	GameState state;
	VeltrinkEngine::FrameClock clock;
	provider.gfx->busyKind0 = true;
	for (int i = 0; i < 3; i++)
		e->runFrame(state, clock);
	EXPECT_EQ(0, state.moduleStep);
	EXPECT_EQ(0, provider.gfx->animationUpdates);
	EXPECT_EQ(3, provider.gfx->textUpdates);
	EXPECT_EQ(3u, provider.gfx->frameMillis.size());
	EXPECT_EQ(0, e->vmInfo().moduleTicks);
	provider.gfx->busyKind0 = false;
	e->runFrame(state, clock);
	EXPECT_EQ(1, state.moduleStep);
	EXPECT_EQ(1, provider.gfx->animationUpdates);
	EXPECT_EQ(1, e->vmInfo().moduleTicks);
}

TEST_F(VeltrinkEngineTest, NewGameGoesThroughTitleIntroAndIntoTheGame) {
	VeltrinkEngine *e = startedEngine();
	RecordingSound &snd = *provider.sound;
	GameState state;

	// Title: waits for the CD, loads "DATA_D2.BIN".
	snd.cdaPlaying = true;
	e->updateModuleState(state);
	e->updateModuleState(state);
	EXPECT_EQ(1, state.moduleStep);
	EXPECT_EQ(nullptr, e->module());
	snd.cdaPlaying = false;
	e->updateModuleState(state);
	ASSERT_NE(nullptr, e->module());
	EXPECT_EQ(FIO::kFileDataD2, e->module()->fileIndex());
	e->updateModuleState(state);
	e->updateModuleState(state);
	EXPECT_EQ(1, state.moduleState);
	EXPECT_EQ(0, state.moduleStep);

	// The title starts its PCM sound and waits until the device is idle.
	e->updateModuleState(state);
	EXPECT_EQ("pcmInitSound 30", snd.calls.back());
	snd.pcm.deviceStatus = 0x01;
	e->updateModuleState(state);
	EXPECT_EQ(1, state.moduleStep);
	snd.pcm.deviceStatus = 0x10; // bits above the low four do not hold it
	e->updateModuleState(state);
	EXPECT_EQ(2, state.moduleStep);
	e->updateModuleState(state);
	EXPECT_EQ(1, state.moduleState);
	// The title ends: the settings are written back and the intro begins.
	state.config.controllerConf = 3;
	state.moduleDone = 1;
	e->updateModuleState(state);
	EXPECT_EQ(2, state.moduleState);
	EXPECT_EQ(1, state.gameMode);
	EXPECT_EQ(3, ConfMan.getInt("controller_conf"));

	// The first intro module loads on a frame count that is a multiple of 32.
	e->updateModuleState(state);
	ASSERT_NE(nullptr, e->module());
	EXPECT_EQ(FIO::kFileDataD1, e->module()->fileIndex());
	host().advanceTime(100);
	e->updateModuleState(state);
	EXPECT_EQ(-1, state.frameProc);
	EXPECT_EQ(2, state.moduleStep);
	state.moduleDone = 1;
	e->updateModuleState(state);
	EXPECT_EQ("reset 0x10", provider.gfx->calls.back());
	EXPECT_EQ(1, state.modIndex);
	EXPECT_EQ(2, state.moduleState);
	// The first module's scene asked for its CD track: it is stopped before the next loads.
	e->updateModuleState(state);
	EXPECT_EQ("cdaPlay 3", snd.calls[snd.calls.size() - 2]);
	EXPECT_EQ("cdaStop", snd.calls.back());
	EXPECT_EQ(FIO::kFileDataD1, e->module()->fileIndex());
	e->updateModuleState(state);
	EXPECT_EQ(FIO::kFileDataD0, e->module()->fileIndex());
	host().advanceTime(100);
	e->updateModuleState(state);
	state.moduleDone = 1;
	e->updateModuleState(state);
	// After the second module the game is entered.
	EXPECT_EQ(7, state.moduleState);
	EXPECT_EQ(0, state.moduleStep);
	const Common::StringArray &calls = provider.gfx->calls;
	ASSERT_GE(calls.size(), 3u);
	EXPECT_EQ("transition 0xff", calls[calls.size() - 3]);
	EXPECT_EQ("var 9 = 1", calls[calls.size() - 2]);
	EXPECT_EQ("reset 0x11", calls[calls.size() - 1]);

	for (int i = 0; i < 4; i++) {
		e->updateModuleState(state);
		EXPECT_EQ(7, state.moduleState);
	}
	e->updateModuleState(state);
	EXPECT_EQ(5, state.moduleState);
	EXPECT_EQ(-1, state.gameMode);
	// The game proper only waits for its end.
	state.moduleDone = 1;
	e->updateModuleState(state);
	EXPECT_EQ(6, state.moduleState);
	EXPECT_EQ(0, state.moduleDone);
}

TEST_F(VeltrinkEngineTest, SkippingTheIntroFadesOutAndEntersTheGame) {
	VeltrinkEngine *e = startedEngine();
	GameState state;
	state.moduleState = 2;
	// The intro's modules load, and start, only on graphics frames that are multiples of 32.
	provider.gfx->setFrameCount(16);
	e->updateModuleState(state);
	EXPECT_EQ(nullptr, e->module());
	provider.gfx->setFrameCount(32);
	e->updateModuleState(state);
	ASSERT_NE(nullptr, e->module());
	host().advanceTime(100);
	provider.gfx->setFrameCount(48);
	e->updateModuleState(state);
	EXPECT_EQ(1, state.moduleStep);
	provider.gfx->setFrameCount(64);
	e->updateModuleState(state);
	ASSERT_EQ(2, state.moduleStep);
	state.moduleDone = -1;
	e->updateModuleState(state);
	EXPECT_EQ(3, state.moduleStep);
	EXPECT_EQ(10, state.countdown);
	EXPECT_EQ("palette 0x14b1c", provider.gfx->calls.back());
	for (int i = 0; i < 8; i++)
		e->updateModuleState(state);
	EXPECT_EQ(2, state.countdown);
	e->updateModuleState(state);
	EXPECT_EQ("draw 0x14b4e", provider.gfx->calls.back());
	e->updateModuleState(state);
	EXPECT_EQ(7, state.moduleState);
	EXPECT_EQ(0, state.moduleDone);
	const Common::StringArray &calls = provider.gfx->calls;
	EXPECT_EQ("reset 0x4", calls[calls.size() - 4]);
	EXPECT_EQ("reset 0x11", calls.back());
}

TEST_F(VeltrinkEngineTest, ContinuingFromTheTitleAndTheEnding) {
	VeltrinkEngine *e = startedEngine();
	GameState state;
	state.moduleState = 1;
	state.moduleStep = 2;
	state.resumeGame = 1;
	state.moduleDone = 1;
	e->updateModuleState(state);
	EXPECT_EQ(7, state.moduleState);

	// The ending waits for slot 31's animation, then loads "DATA_Y16.BIN".
	const Bytes ending = endingModuleY16();
	ASSERT_TRUE(host().writeGameFile("DATA_Y16.BIN", ending.data(), ending.size()));
	state.moduleState = 6;
	state.moduleStep = 0;
	provider.gfx->animParams[31][0] = 1;
	e->updateModuleState(state);
	EXPECT_EQ(0, state.moduleStep);
	provider.gfx->animParams[31][0] = 0;
	e->updateModuleState(state);
	EXPECT_EQ(1, state.moduleStep);
	EXPECT_EQ(-1, state.frameProc);
	EXPECT_EQ(255, provider.gfx->vars[11]);
	e->updateModuleState(state);
	EXPECT_EQ(FIO::kFileDataY16, e->module()->fileIndex());
	EXPECT_EQ(2, state.moduleStep);

	// Module state -1 stops the CD; 3 goes back to loading the title.
	state.moduleState = -1;
	e->updateModuleState(state);
	EXPECT_EQ(0, state.moduleState);
	EXPECT_EQ("cdaStop", provider.sound->calls.back());
	state.moduleState = 3;
	state.moduleDone = 1;
	e->updateModuleState(state);
	EXPECT_EQ(0, state.moduleState);
	EXPECT_EQ(0, state.moduleDone);
	EXPECT_EQ("reset 0x20", provider.gfx->calls.back());
}

TEST_F(VeltrinkEngineTest, MainStatesStartTheGameAndLoadItsFirstScript) {
	VeltrinkEngine *e = startedEngine();
	GameState state;
	state.moduleState = 5;
	VeltrinkEngine::FrameClock clock;
	// Nothing happens before the game proper has begun.
	e->runFrame(state, clock);
	EXPECT_EQ(0, state.mainState);
	state.gameMode = -1;
	e->runFrame(state, clock);
	EXPECT_EQ(1, state.mainState);
	EXPECT_EQ(4, provider.gfx->vars[1] & 4);
	// The batch ran in the same frame: texts reset, two draw-command lists, the animations.
	const Common::StringArray &calls = provider.gfx->calls;
	ASSERT_GE(calls.size(), 4u);
	EXPECT_EQ("resetTextFields", calls[calls.size() - 4]);
	EXPECT_EQ("draw 0xecb6", calls[calls.size() - 3]);
	EXPECT_EQ("draw 0xecc4", calls[calls.size() - 2]);
	EXPECT_EQ("initAnimations 0xed0e 0 0", calls[calls.size() - 1]);
	EXPECT_FALSE(e->cmdQueue()->enabled());

	// State 1 loads script 63, "SP06.BIN", and resets the graphics; the game waits for it.
	for (int i = 0; i < 20 && (state.mainState != 2 || (state.mainStateFlags & 0x80) || e->cmdQueue()->enabled()); i++)
		e->runFrame(state, clock);
	EXPECT_EQ(2, state.mainState);
	EXPECT_EQ(63, state.script.scriptNo);
	ASSERT_TRUE((bool)state.script.data);
	EXPECT_EQ(0x3810u, state.script.dataSize);
	EXPECT_FALSE(e->cmdQueue()->enabled());

	// The scripts ask for the end: state 3 hands over to the ending.
	state.mainState = 3;
	e->runFrame(state, clock);
	EXPECT_EQ(6, state.moduleState);
	EXPECT_EQ(5, state.mainState);
	// A restart request pauses the animations once and starts the countdown.
	state.mainState = 4;
	state.moduleState = 4;
	e->runFrame(state, clock);
	EXPECT_EQ(99, e->restartCountdown());
	const size_t pauses = provider.gfx->calls.size();
	e->runFrame(state, clock);
	e->runFrame(state, clock);
	EXPECT_EQ(97, e->restartCountdown());
	// The queue still pauses: no second pause command was queued.
	EXPECT_EQ(pauses, provider.gfx->calls.size());
}

// Main state 2 runs the script's function, waits for its commands, post-processes it and, when
// it offered no verbs, runs it again.
TEST_F(VeltrinkEngineTest, MainStateTwoRunsTheScriptAndWaitsForItsCommands) {
	VeltrinkEngine *e = startedEngine();
	GameState state;
	state.moduleState = 5;
	state.gameMode = -1;
	VeltrinkEngine::FrameClock clock;
	for (int i = 0; i < 30 && (state.mainState != 2 || state.mainStateFlags != 0 || e->cmdQueue()->enabled()); i++)
		e->runFrame(state, clock);
	ASSERT_EQ(2, state.mainState);
	ASSERT_EQ(0, state.mainStateFlags);

	Assembler wait;
	wait.label("main").op(74).w(3); // wait three frames
	const Bytes code = wait.build();
	state.script.data.reset(new uint8[code.size()]);
	memcpy(state.script.data.get(), code.data(), code.size());
	state.script.dataSize = code.size();
	state.script.function = 0;

	e->runFrame(state, clock);
	EXPECT_EQ(0xC0, state.mainStateFlags);
	// The command's three frames, then the post-processing in the first frame the queue is idle
	// (no verbs offered: all flags clear), then the next run.
	Common::Array<uint16> flags;
	for (int i = 0; i < 8; i++) {
		e->runFrame(state, clock);
		flags.push_back(state.mainStateFlags);
	}
	EXPECT_EQ(2, state.mainState);
	const uint16 expected[] = { 0xC0, 0xC0, 0x00, 0xC0, 0xC0, 0xC0, 0x00, 0xC0 };
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(expected[i], flags[i]) << "frame " << i;
}

// The first script offers two verbs; the player takes the second on the verbs tab with the
// keys, and the next run's statements of that verb are carried out over the following frames.
TEST_F(VeltrinkEngineTest, TheVerbsTabAnswersTheScriptsMenu) {
	const Bytes script = twoVerbScript();
	ASSERT_TRUE(host().writeGameFile("SP06.BIN", script.data(), script.size()));

	VeltrinkEngine *e = startedEngine();
	host().system().setKeepAllFrames(false);
	GameState state;
	state.moduleState = 5;
	state.gameMode = -1;
	VeltrinkEngine::FrameClock clock;
	auto key = [&](Common::EventType type, Common::KeyCode code) {
		Common::Event ev;
		ev.type = type;
		ev.kbd = Common::KeyState(code);
		host().system().queueEvent(ev);
	};
	auto runUntilPrompt = [&]() {
		for (int i = 0; i < 200 && !((state.mainStateFlags & kMainAwaitInput) && e->ui()->verbsStep() == 103); i++)
			e->runFrame(state, clock);
	};
	// The first run plays music 40 and offers the two verbs: the tab opens, its rows printed.
	runUntilPrompt();
	ASSERT_EQ(2, state.mainState);
	ASSERT_EQ(103, e->ui()->verbsStep());
	EXPECT_TRUE(provider.sound->calls.contains("fm 40 1 1"));
	EXPECT_TRUE(provider.gfx->printed.contains(
	    Common::String::format("\xFC%c\xF9\x01\xFE\x04\xFB\x10%cLOOK", 0, 0)));
	EXPECT_TRUE(provider.gfx->calls.contains("transition 0xd"));
	EXPECT_TRUE(e->canSaveGameStateCurrently());

	// Down, then C (select in the first button layout). A key read at the end of a frame is
	// the interface's input in the next.
	auto press = [&](Common::KeyCode code) {
		key(Common::EVENT_KEYDOWN, code);
		e->runFrame(state, clock);
		key(Common::EVENT_KEYUP, code);
		e->runFrame(state, clock);
	};
	press(Common::KEYCODE_DOWN);
	runUntilPrompt();
	EXPECT_EQ(1, e->ui()->hilite());
	press(Common::KEYCODE_c);
	EXPECT_EQ(2, e->ui()->getSelectedVerb());
	provider.sound->calls.clear();
	for (int i = 0; i < 40 && !provider.sound->calls.contains("fm 42 1 1"); i++)
		e->runFrame(state, clock);
	// The tab closed; the second verb's statements ran: its sound, three frames, its effect,
	// then the statement after the verbs.
	EXPECT_TRUE(provider.gfx->calls.contains("transition 0xe"));
	const Common::StringArray &sound = provider.sound->calls;
	ASSERT_TRUE(sound.contains("fm 42 1 1"));
	Common::StringArray order;
	for (const Common::String &c : sound) {
		if (c == "pcm 12 -1" || c == "fm 16 0 2" || c == "fm 42 1 1")
			order.push_back(c);
	}
	EXPECT_TRUE(order == Common::StringArray({ "pcm 12 -1", "fm 16 0 2", "fm 42 1 1" }));
	// The sentence is done and cut back; the next run offers the verbs again and the tab
	// reopens on the verb taken.
	runUntilPrompt();
	EXPECT_EQ(0, e->scriptEngine()->array(ScriptEngine::kArraySentence).pos());
	EXPECT_EQ(2, e->scriptEngine()->array(ScriptEngine::kArrayVerbs).pos());
	EXPECT_EQ(1, e->ui()->hilite());
}

TEST_F(VeltrinkEngineTest, LightGunCalibration) {
	VeltrinkEngine *e = startedEngine();
	GameState state;
	e->enableLightGun(true);
	EXPECT_TRUE(e->lightGunEnabled());
	Common::Event click;
	click.type = Common::EVENT_LBUTTONDOWN;
	click.mouse = Common::Point(200, 150);
	host().system().queueEvent(click);
	e->input()->update(state);
	// The aim correction: the offset from the screen's centre, the height counted in 256 lines.
	e->calibrateLightGun(state);
	EXPECT_EQ(200 - 160, state.config.lightGunBias.x);
	EXPECT_EQ(150 - 112 - 16, state.config.lightGunBias.y);
}

TEST(VeltrinkRecords, Defaults) {
	MemMapping::initMapping(0);
	GameState state;
	EXPECT_EQ(0, state.moduleState);
	EXPECT_EQ(0, state.mainState);
	EXPECT_EQ(0, state.gameMode);
	EXPECT_EQ(0, state.mainStateFlags);
	EXPECT_EQ(-1, state.script.moduleWord);
	EXPECT_EQ(-1, state.script.nextFunction);
	EXPECT_EQ(0x3800u, state.script.textOffset);
	EXPECT_EQ(0, state.config.lightGunBias.x);
	EXPECT_EQ(-16, state.config.lightGunBias.y);
	// The script's main-state word is the game state's own.
	state.script.mainState = 3;
	EXPECT_EQ(3, state.mainState);
}

} // End of anonymous namespace
