/*
 * Start-up is tested from the outside in: the plugin and its detection first, then whole engine
 * runs through QuonRig, then the cursor packing and the CD-i file check. Most tests build a rig,
 * put options or files in place, call run() and inspect the engine afterwards. State that exists
 * only while the game runs is read in the callback handed to run(). The configuration, the system
 * and the dialog log are reached through globals, so settings go to the rig's own target and the
 * dialog log is cleared before it is counted.
 */
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/ptr.h"
#include "common/system.h"
#include "engines/plugin.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/quon_fixture.h"
#include "quon/cdi/devices.h"
#include "quon/metaengine.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

TEST(QuonPlugin, LoadsAndMakesTheThreeGames) {
	Common::String message;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/quon.so", &message));
	ASSERT_TRUE(plugin) << message.c_str();
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "quon");
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "quon");
	// The plugin goes before the second half, which uses the QuonMetaEngine built into the test
	// itself.
	plugin.reset();

	struct Case {
		const char *id;
		int code;
	};
	// Ids match exactly: the engine's own name "quon" and the capitalised "Festrel" both give code
	// 2 and no engine.
	const Case cases[] = { { "festrel", 0 }, { "dorvel", 0 }, { "sabrik", 0 }, { "quon", 2 }, { "Festrel", 2 } };
	for (const Case &c : cases) {
		Testing::TestHost host;
		// A copy, so that changing the id leaves the description it came from alone.
		ADGameDescription desc = *quonGameDescription(kEditionFestrelPC);
		desc.gameId = c.id;
		QuonMetaEngine meta;
		Engine *engine = nullptr;
		Common::Error e = meta.createInstance(&host.system(), &engine, &desc);
		EXPECT_EQ(e.getCode(), c.code) << c.id;
		EXPECT_EQ(engine != nullptr, c.code == 0) << c.id;
		// Declared after host, so the engine is destroyed first, while the system it was given
		// still exists.
		const Common::ScopedPtr<Engine> owned(engine);
		if (engine) {
			EXPECT_EQ(static_cast<QuonEngine *>(engine)->getGameId(), c.id);
		}
	}
}

TEST(QuonPlugin, DetectsTheSyntheticSets) {
	struct Case {
		bool cdi;
		Common::Platform platform;
	};
	const Case cases[] = { { false, Common::kPlatformWindows }, { true, Common::kPlatformCDi } };
	for (const Case &c : cases) {
		Testing::TestHost host;
		if (c.cdi) {
			writeCDiSet(host);
		} else {
			// Short words serve as contents: the PC set has to be recognised without real game
			// data.
			host.writeGameFile("booths.qnb", "library");
			host.writeGameFile("zq_og.av", "animation");
		}
		QuonMetaEngineDetection detection;
		DetectedGames found = detection.detectGames(host.gameDir());
		// Exactly one match, so a set that fits two entries fails too. It is an ASSERT because
		// found[0] is read next.
		ASSERT_EQ(found.size(), 1u) << c.cdi;
		EXPECT_EQ(found[0].gameId, "festrel");
		EXPECT_EQ(found[0].platform, c.platform);
	}
}

// A stub game ends its run with kNoError, so the warning is the only sign that there is no game
// behind it.
TEST(QuonPlugin, StubGamesReportThemselvesUnsupported) {
	for (QuonEdition edition : { kEditionDorvelPC, kEditionSabrikPC }) {
		QuonRig rig(edition);
		// Has to exist before run() to collect what is logged there.
		Testing::WarningLog log;
		Common::Error e = rig.run();
		EXPECT_EQ(e.getCode(), Common::kNoError);
		bool reported = false;
		for (const Common::String &m : log.messages)
			reported |= m.contains("Not implemented yet");
		EXPECT_TRUE(reported) << edition;
		// The base's start-up still ran.
		EXPECT_EQ(g_system->getWidth(), 320);
	}
}

TEST(QuonMeta, OptionsAndFeatures) {
	QuonMetaEngine meta;
	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	EXPECT_STREQ(options[0].guioFlag, "\xdf\x80");
	EXPECT_STREQ(options[0].option.configOption, "extended_viewport");
	EXPECT_STREQ(options[0].option.label, "Extended game resolution");
	EXPECT_STREQ(options[1].guioFlag, "\xdf\x81");
	EXPECT_STREQ(options[1].option.configOption, "tv_standard_pal");
	EXPECT_STREQ(options[1].option.label, "PAL mode");
	// Passes only if both options are off by default.
	EXPECT_FALSE(options[0].option.defaultState || options[1].option.defaultState);
	// The list has no count; an entry with a null flag ends it.
	EXPECT_EQ(options[2].guioFlag, nullptr);
	for (int f = 0; f < 10; f++)
		EXPECT_FALSE(meta.hasFeature((MetaEngineFeature)f)) << f;

	// The engine answers for its features separately from the meta engine, which denies the first
	// ten values asked above.
	QuonRig rig(kEditionFestrelPC);
	EXPECT_TRUE(rig.engine().hasFeature(kSupportsReturnToLauncher));
	EXPECT_FALSE(rig.engine().hasFeature(kSupportsLoadingDuringRuntime));
	// The host's menu cannot save or load, and it says why.
	Common::U32String whyNotLoad, whyNotSave;
	EXPECT_FALSE(rig.engine().canLoadGameStateCurrently(&whyNotLoad));
	EXPECT_FALSE(rig.engine().canSaveGameStateCurrently(&whyNotSave));
	EXPECT_TRUE(whyNotLoad.encode().contains("saved games")) << whyNotLoad.encode().c_str();
	EXPECT_TRUE(whyNotSave.encode().contains("saved games")) << whyNotSave.encode().c_str();
}

TEST(QuonStartUp, ScreenModeByEditionAndOption) {
	struct Case {
		QuonEdition edition;
		const char *option; // null: no key in the game's domain
		int width, height;
		bool extended;
	};
	// On the PC the option decides, and a missing key counts as "false". The CD-i edition is 384 x
	// 240 even when the option says "false".
	const Case cases[] = {
		{ kEditionFestrelPC, nullptr, 320, 200, false },
		{ kEditionFestrelPC, "false", 320, 200, false },
		{ kEditionFestrelPC, "true", 384, 240, true },
		{ kEditionFestrelCDi, "false", 384, 240, true },
		{ kEditionFestrelCDi, nullptr, 384, 240, true },
	};
	for (const Case &c : cases) {
		QuonRig rig(c.edition);
		// Set before run(), in the game's own domain. With a null option the key stays absent,
		// which is a case of its own.
		if (c.option)
			ConfMan.set("extended_viewport", c.option, rig.host().target());
		if (c.edition == kEditionFestrelCDi)
			writeCDiSet(rig.host());
		int bytesPerPixel = 0;
		bool xpRunning = false;
		// These two are taken during the run, because the platform layer is already stopped when
		// run() returns.
		Common::Error e = rig.run([&](Festrel::FestrelEngine &engine) {
			bytesPerPixel = g_system->getScreenFormat().bytesPerPixel;
			xpRunning = engine._xp->isInitialized();
		});
		const char *label = c.option ? c.option : "none";
		EXPECT_EQ(e.getCode(), Common::kNoError) << label;
		EXPECT_TRUE(rig.festrel().mainRan()) << label;
		EXPECT_EQ(g_system->getWidth(), c.width) << label;
		EXPECT_EQ(g_system->getHeight(), c.height) << label;
		EXPECT_EQ(rig.engine()._extendedViewport, c.extended) << label;
		bool cdi = c.edition == kEditionFestrelCDi;
		EXPECT_EQ(rig.engine()._isCDi, cdi);
		// The PC game draws in one byte per pixel, the CD-i compositor in four.
		EXPECT_EQ(bytesPerPixel, cdi ? 4 : 1) << label;
		// The platform layer runs around the PC game only, and is stopped after it.
		EXPECT_EQ(xpRunning, !cdi) << label;
		EXPECT_FALSE(rig.engine()._xp->isInitialized());
		EXPECT_EQ(rig.engine()._cdiCompositor != nullptr, cdi);
	}
}

TEST(QuonStartUp, CDiScreenPrefersBGRA) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	ASSERT_EQ(rig.run().getCode(), Common::kNoError);
	Graphics::PixelFormat f = rig.engine()._cdiCompositor->format();
	// Eight bits per channel, with blue at shift 24, green at 16, red at 8 and alpha at 0: opaque
	// red is 0x0000FFFF.
	EXPECT_EQ(f, Graphics::PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0));
	// The same object, not an equal one: the compositor draws the pointer that the engine owns and
	// moves.
	EXPECT_EQ(rig.engine()._cdiCompositor->pointer(), rig.engine()._cdiPointer.get());
	// The clips are there: the MPEG player exists, as the stream player's sink, when the host
	// can decode MPEG video.
	EXPECT_TRUE(rig.engine()._mpegClipsPresent);
	EXPECT_EQ(rig.engine()._cdiMpegPlayer != nullptr, Quon::CdiMpegPlayer::isAvailable());
	// Without an MPEG decoder both sides are null, so this holds on every host.
	EXPECT_EQ(rig.engine()._cdiStreamPlayer->mpegSink(), rig.engine()._cdiMpegPlayer.get());
}

TEST(QuonStartUp, PalModeFromItsOption) {
	for (const char *value : { "true", "false" }) {
		QuonRig rig(kEditionFestrelPC);
		ConfMan.set("tv_standard_pal", value, rig.host().target());
		rig.run();
		EXPECT_EQ(rig.engine()._palMode, !strcmp(value, "true"));
	}
}

// The sound settings the player left in the host's options are in force from the start, in
// both editions: a game muted there starts muted, at the volumes chosen.
TEST(QuonStartUp, SoundSettingsHoldFromTheStart) {
	struct Case {
		QuonEdition edition;
		bool mute;
		int sfx, music, speech;
	};
	// Every volume differs within a row, so two mixed-up sound types would show.
	const Case cases[] = {
		{ kEditionFestrelPC, true, 64, 32, 16 },
		{ kEditionFestrelPC, false, 200, 100, 0 },
		{ kEditionFestrelCDi, true, 0, 255, 128 },
		{ kEditionFestrelCDi, false, 96, 48, 24 },
	};
	for (const Case &c : cases) {
		QuonRig rig(c.edition);
		if (c.edition == kEditionFestrelCDi)
			writeCDiSet(rig.host());
		const Common::String &target = rig.host().target();
		ConfMan.setBool("mute", c.mute, target);
		ConfMan.setInt("sfx_volume", c.sfx, target);
		ConfMan.setInt("music_volume", c.music, target);
		ConfMan.setInt("speech_volume", c.speech, target);
		// Without this flag a run that never reached the callback would pass with nothing checked.
		bool checked = false;
		rig.run([&](Festrel::FestrelEngine &) {
			const Audio::Mixer &mixer = *g_system->getMixer();
			EXPECT_EQ(mixer.isSoundTypeMuted(Audio::Mixer::kSFXSoundType), c.mute);
			EXPECT_EQ(mixer.isSoundTypeMuted(Audio::Mixer::kPlainSoundType), c.mute);
			// Muting leaves the volume as it is: the first case is muted and still reports 64.
			EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kSFXSoundType), c.sfx);
			// Plain sounds have no setting of their own and follow the effects, in volume and in
			// mute.
			EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kPlainSoundType), c.sfx);
			EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kMusicSoundType), c.music);
			EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kSpeechSoundType), c.speech);
			checked = true;
		});
		EXPECT_TRUE(checked) << c.edition;
	}
}

TEST(QuonStartUp, DemoOnlyFromItsFlag) {
	// Only 0x40000000 means demo. Its neighbours on both sides catch a shifted mask, and
	// 0x40040000 shows that other flags do not hide it.
	const uint32 flags[] = { 0, 0x00040000, 0x20000000, 0x80000000, 0x40000000, 0x40040000 };
	for (uint32 f : flags) {
		QuonRig rig(kEditionFestrelPC);
		// Changed after the rig is built, so _isDemo has to be worked out during run().
		rig.description().flags = f;
		rig.run();
		EXPECT_EQ(rig.engine()._isDemo, (f & 0x40000000) != 0) << std::hex << f;
		EXPECT_EQ(rig.engine().getFeatures(), f);
	}
}

TEST(QuonStartUp, FailedCDiCheckAndFailedPlatformLayerStopWithAnError) {
	{
		QuonRig rig(kEditionFestrelCDi);
		CDiSetOptions options;
		options.missing = "title.rtf";
		writeCDiSet(rig.host(), options);
		Common::Error e = rig.run();
		EXPECT_NE(e.getCode(), Common::kNoError);
		EXPECT_FALSE(rig.festrel().mainRan());
		// The file check comes before the CD-i devices are made, so a refused set leaves no
		// compositor.
		EXPECT_EQ(rig.engine()._cdiCompositor.get(), nullptr);
	}
	{
		// A platform layer that does not start (here: it was started before) keeps the game out.
		QuonRig rig(kEditionFestrelPC);
		ASSERT_TRUE(rig.engine()._xp->initialize());
		Common::Error e = rig.run();
		EXPECT_NE(e.getCode(), Common::kNoError);
		EXPECT_FALSE(rig.festrel().mainRan());
	}
}

TEST(QuonStartUp, ConstructionArmsNothingAndSetsTheGlobal) {
	QuonRig rig(kEditionFestrelPC);
	QuonEngine &engine = rig.engine();
	EXPECT_EQ(Quon::g_engine, &engine);
	EXPECT_EQ(engine._curIntState, &engine._intState);
	// Both nodes have their callback from construction but stay disabled, so nothing fires until
	// they are armed.
	for (const IntNode *node : { &engine._fadeNode, &engine._cycleNode }) {
		EXPECT_EQ(node->reload, 1);
		EXPECT_EQ(node->flags, IntNode::kFlagDisabled);
		EXPECT_NE(node->callback, nullptr);
	}
	EXPECT_EQ(engine._displaySpecs[0].width, 384);
	EXPECT_EQ(engine._displaySpecs[1].height, 200);
	EXPECT_FALSE(engine._xp->isInitialized());
}

TEST(QuonStartUp, PauseReleasesTheCDiPointer) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	rig.run([](Festrel::FestrelEngine &engine) {
		// Held input lives in three places: the host's buttons, the pointer's buttons and the pad
		// keys. Pausing has to clear them all, or a key let go during the pause would seem held
		// afterwards.
		engine._hostButtons = 3;
		engine._cdiPointer->setButtons(3);
		engine._cdiPointer->setPadKey(CdiPointer::kPadUp, true);
		engine.pauseEngineIntern(true);
		EXPECT_EQ(engine._hostButtons, 0u);
		EXPECT_EQ(engine._cdiPointer->getButtons(), 0u);
		EXPECT_EQ(engine._cdiPointer->padKeys(), 0u);
		// Ends the pause before the run goes on to its shutdown.
		engine.pauseEngineIntern(false);
	});
}

// The 16 x 16 picture packs into 32 bytes, two per row, with the leftmost pixel in the highest
// bit. Pixel i lands in byte i / 8, bit 7 - i % 8: pixel 9 gives byte 1, bit 6, which is 0x40.
TEST(QuonCursor, AnyNonZeroPixelSetsItsBit) {
	byte pixels[256] = {};
	pixels[0] = 1;     // row 0, bit 7 of byte 0
	pixels[7] = 0xFF;  // row 0, bit 0 of byte 0
	pixels[9] = 0x80;  // row 0, bit 6 of byte 1
	pixels[255] = 2;   // row 15, bit 0 of byte 31
	// Left uninitialised, so the zeros expected below have to be written by the packing.
	byte packed[32];
	QuonEngine::packCursorPixels(pixels, packed);
	EXPECT_EQ(packed[0], 0x81);
	EXPECT_EQ(packed[1], 0x40);
	EXPECT_EQ(packed[31], 0x01);
	for (int i = 2; i < 31; i++)
		EXPECT_EQ(packed[i], 0) << i;

	QuonRig rig(kEditionFestrelPC);
	rig.engine().setCursorPixels(pixels);
	// The pointer shows the pointer colour wherever the picture had a pixel.
	for (int i = 0; i < 256; i++)
		EXPECT_EQ(rig.engine()._xp->cursorImage()[i], pixels[i] ? 0x80 : 0) << i;
	// The hot spot is near the middle of the 16 x 16 picture, not at its corner.
	EXPECT_EQ(rig.engine()._xp->cursorHotX(), 7);
	EXPECT_EQ(rig.engine()._xp->cursorHotY(), 7);
}

TEST(QuonCDiCheck, DialogsAndVideoClips) {
	struct Case {
		const char *label;
		CDiSetOptions options;
		bool result;
		bool clips;
		const char *dialog; // start of the error dialog, null: none
		bool warning;
	};
	auto opts = [](bool c1, bool c2, const char *missing, const char *notRaw) {
		CDiSetOptions o;
		o.clip1 = c1;
		o.clip2 = c2;
		o.missing = missing;
		o.notRaw = notRaw;
		return o;
	};
	// Both clips may be absent, and one alone only costs a warning and the clips. A clip that is
	// present but not raw refuses the whole set, as a missing library or stream does.
	const Case cases[] = {
		{ "complete", opts(true, true, nullptr, nullptr), true, true, nullptr, false },
		{ "no clips", opts(false, false, nullptr, nullptr), true, false, nullptr, false },
		{ "one clip", opts(true, false, nullptr, nullptr), true, false, nullptr, true },
		{ "library missing", opts(true, true, "zq20.qnb", nullptr), false, false, "The file zq20.qnb was not found.", false },
		{ "library not raw", opts(true, true, nullptr, "zq10.qnb"), false, false, "zq10.qnb must be a raw CD-i file with 2352 bytes", false },
		{ "stream missing", opts(true, true, "winfmv.rtf", nullptr), false, false, "The file winfmv.rtf was not found.", false },
		{ "clip not raw", opts(true, true, nullptr, "fmvclips2.rtf"), false, false, "fmvclips2.rtf must be a raw CD-i file", false },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		writeCDiSet(rig.host(), c.options);
		// The dialog log is global and outlives the rig, so an earlier case's errors would be
		// counted here.
		g_gui.clearRecords();
		Testing::WarningLog log("QuonEngine::checkCDiFiles()");
		EXPECT_EQ(rig.engine().checkCDiFiles(), c.result) << c.label;
		// The clips flag is checked only for accepted sets; in the refused rows its column has no
		// effect.
		if (c.result) {
			EXPECT_EQ(rig.engine()._mpegClipsPresent, c.clips) << c.label;
		}
		const Common::U32StringArray &errors = g_gui.getErrorLog();
		if (c.dialog) {
			// Exactly one dialog: the check stops at the first bad file. The ASSERT also guards
			// errors[0].
			ASSERT_EQ(errors.size(), 1u) << c.label;
			EXPECT_TRUE(errors[0].encode().hasPrefix(c.dialog)) << c.label << ": " << errors[0].encode().c_str();
		} else {
			EXPECT_TRUE(errors.empty()) << c.label;
		}
		EXPECT_EQ(log.messages.size(), c.warning ? 1u : 0u) << c.label;
	}
}

TEST(QuonCDiCheck, LibraryWithoutSyncIsRefused) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	Bytes lib = rawSectors(Bytes(10, 1));
	// A raw sector opens with a sync pattern whose first byte is 0. Changing it spoils the sync
	// while the file size stays right, so a check by size alone would let it through.
	lib[0] = 1;
	// Replaces the good library that writeCDiSet() has just written.
	rig.host().writeGameFile("zq10.qnb", lib.data(), lib.size());
	g_gui.clearRecords();
	EXPECT_FALSE(rig.engine().checkCDiFiles());
	ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
	EXPECT_TRUE(g_gui.getErrorLog()[0].encode().hasPrefix("zq10.qnb must be"));
}

} // End of anonymous namespace
