// The demo game: written by its fixture in both dialects, found by the detection and played
// headless from its own event script.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/config-manager.h"
#include "common/host-module.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/picture_writer.h"
#include "selvarium/detection.h"
#include "selvarium/metaengine.h"
#include "selvarium/selvarium.h"
#include "selvarium/vr.h"
#include "testing/procedural_art.h"

using namespace Selvarium;
using namespace SelvariumFixtures;

namespace {

// Whether two colours differ by at most tolerance in each channel.
bool closeTo(uint32 a, uint32 b, int tolerance) {
	for (int shift = 0; shift <= 16; shift += 8) {
		const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
		if (d < -tolerance || d > tolerance)
			return false;
	}
	return true;
}

// The picture writer's blocks decode to the drawn art: the engine's decoder gives back
// shapes, edges and text within a few colour levels (a dithered 16-bit screen).
TEST(SelvariumDemo, DrawnPicturesSurviveTheBlockCoding) {
	Testing::Canvas canvas(640, 480);
	Common::Array<byte> palette(768, 0);
	Testing::paletteRamp(palette, 1, 16, 0x102040, 0xF0E0C0);
	canvas.shadedRect(Common::Rect(0, 0, 640, 480), 1, 16, true);
	canvas.fillRect(Common::Rect(101, 53, 333, 251), 16);
	canvas.fillEllipse(Common::Rect(400, 300, 600, 460), 3);
	canvas.line(Common::Point(10, 470), Common::Point(630, 300), 16, 2);
	const SelvariumTest::RGBPicture art = SelvariumTest::canvasToRGB(canvas, palette);

	const Common::Array<byte> file = SelvariumTest::flatPictureFile(art);
	Common::MemoryReadStream stream(file.data(), file.size());
	VR vr = VR::loadStatic(Graphics::PixelFormat::createFormatRGB565(), stream);
	ASSERT_TRUE(vr.hasSurface());
	ASSERT_FALSE(vr.isVR());
	const Graphics::ManagedSurface &s = *vr.surface;
	int far = 0;
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++) {
			uint8 r, g, b;
			s.format.colorToRGB(s.getPixel(x, y), r, g, b);
			if (!closeTo(((uint32)r << 16) | ((uint32)g << 8) | b, art.at(x, y), 24))
				far++;
		}
	// Only pixels right at sharp edges may ring further.
	EXPECT_LT(far, 640 * 480 / 100) << far << " pixels are far off";
}

struct DemoRun {
	const char *gameId;
	bool (*write)(const Common::String &, Common::String &);
	// Every frame the demo shows, folded into one checksum: drawing done faster or in parts
	// must leave each frame as it was.
	uint32 frames;
	uint32 checksum;
};

struct FrameChecksum {
	uint32 frames = 0;
	uint32 hash = 2166136261u;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		FrameChecksum *c = (FrameChecksum *)refCon;
		c->hash = (c->hash ^ Testing::frameHash(system.lastFrame())) * 16777619u;
		c->frames++;
	}
};

// Plays the demo to its end, checking every frame; the engine is left for the checks.
SelvariumEngine *playDemo(Testing::TestHost &host, const DemoRun &demo) {
	Common::String events;
	EXPECT_TRUE(demo.write(host.gameDir(), events));
	const DetectedGames found = SelvariumMetaEngineDetection().detectGames(host.gameDir());
	EXPECT_FALSE(found.empty());
	if (found.empty())
		return nullptr;
	EXPECT_EQ(demo.gameId, found[0].gameId);
	Common::String message;
	EXPECT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	// Frames of 640x480 are many: only the last one is kept.
	host.system().setKeepAllFrames(false);
	static SelvariumMetaEngine meta;
	SelvariumEngine *engine = static_cast<SelvariumEngine *>(host.createEngine(meta, findSelvariumGame(demo.gameId)));
	if (engine) {
		FrameChecksum seen;
		host.system().setFrameHook(&FrameChecksum::hook, &seen);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine, 3000).getCode());
		host.system().setFrameHook(nullptr, nullptr);
		EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the event script ends the game itself";
		EXPECT_EQ(demo.frames, seen.frames);
		// A build without the FreeType module (the big-endian one) draws the game's texts and
		// the fixture's pictures without them.
		if (Common::isHostModuleAvailable("freetype")) {
			EXPECT_EQ(demo.checksum, seen.hash) << Common::String::format("0x%08x", seen.hash).c_str();
		}
	}
	return engine;
}

// The last frame is the view of the sky through the telescope.
void expectTheSky(const Testing::TestHost &host) {
	const Backends::RGBFrame &last = host.lastFrame();
	EXPECT_TRUE(closeTo(0x181008, last.pixel(8, 8), 16)) << std::hex << last.pixel(8, 8) << " outside the eyepiece";
	EXPECT_TRUE(closeTo(0xFFFFFF, last.pixel(408, 164), 24)) << std::hex << last.pixel(408, 164) << " the comet's head";
}

// A dialect's demo: begin, look round, take the lens and the tube, join them in the inventory,
// save on the game's own screen of saved games, look at the sky through the telescope, load
// the save (the sky not yet seen) and go on to the sky again. The host's list of saves shows
// the save, its description beginning with label.
void expectSavesLoadsAndGoesOn(const DemoRun &demo, const char *label) {
	Testing::WarningLog warnings;
	Common::Array<byte> save;
	Common::String saveName;
	{
		Testing::TestHost host;
		Common::ScopedPtr<SelvariumEngine> engine(playDemo(host, demo));
		ASSERT_TRUE(engine);
		EXPECT_EQ(1, engine->getVariable(kDemoScopeMade));
		EXPECT_EQ(0, engine->getVariable(kDemoLensHeld)) << "the lens went into the telescope";
		EXPECT_EQ(0, engine->getVariable(kDemoTubeHeld));
		EXPECT_EQ(1, engine->getVariable(kDemoSkyVisits)) << "the load undid the first view of the sky";
		EXPECT_TRUE(engine->testSaveSlot(1));
		ASSERT_TRUE(engine->currentWarp());
		EXPECT_EQ("sky.vr", engine->currentWarp()->vrFile);
		expectTheSky(host);
		const SaveStateList saves = SelvariumMetaEngine().listSaves(host.target().c_str());
		ASSERT_EQ(1u, saves.size());
		EXPECT_EQ(1, saves[0].getSaveSlot());
		const Common::String description = saves[0].getDescription().encode();
		EXPECT_TRUE(description.hasPrefix(label) && description.size() > strlen(label) + 4) << description.c_str();
		EXPECT_TRUE(saves[0].getThumbnail());
		for (const Common::String &w : warnings.messages)
			EXPECT_FALSE(w.contains("failed")) << w.c_str();

		saveName = engine->getSaveStateName(1);
		Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(saveName));
		ASSERT_TRUE(in);
		save.resize((uint32)in->size());
		in->read(save.data(), save.size());
	}

	// The save loaded at start, in a game of its own, goes on where it was, the game's own
	// cursors shown, and nothing is told.
	Testing::TestHost again;
	Common::String events;
	ASSERT_TRUE(demo.write(again.gameDir(), events));
	ASSERT_TRUE(Testing::writeFile(again.saveDir() + "/" + saveName, save.data(), save.size()));
	warnings.messages.clear();
	ConfMan.setInt("save_slot", 1);
	static SelvariumMetaEngine meta;
	Common::ScopedPtr<Engine> loaded(again.createEngine(meta, findSelvariumGame(demo.gameId)));
	ASSERT_TRUE(loaded);
	EXPECT_EQ(Common::kNoError, again.runEngine(loaded.get(), 60).getCode());
	ConfMan.removeKey("save_slot");
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "the save loaded at start tells: " << w.c_str();
}

// Dialect 1 saves with the label its script gives.
TEST(SelvariumDemo, DialectOneSavesLoadsAndGoesOn) {
	expectSavesLoadsAndGoesOn(DemoRun{ "virrowen", &writeDemoGame, 591, 0x098dadbf }, "The Observatory ");
}

// Dialect 2's game has a level table, whose saves carry no label.
TEST(SelvariumDemo, DialectTwoSavesLoadsAndGoesOn) {
	expectSavesLoadsAndGoesOn(DemoRun{ "quellmarsh", &writeDemoGameDialect2, 473, 0x04e81da0 }, "");
}

// The demo through the tavrino program as a player runs it; under the sanitizers the run
// checks for leaks at exit.
TEST(SelvariumDemo, ThePlayerProgramRunsTheDemoAndExitsClean) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeDemoGameDialect2(host.gameDir(), events));
	const Common::String eventFile = host.rootDir() + "/demo.events";
	if (FILE *f = fopen(eventFile.c_str(), "wb")) {
		fwrite(events.c_str(), 1, events.size(), f);
		fclose(f);
	}
	const Common::String plugins = host.rootDir() + "/plugins";
	const Common::String copy = "mkdir -p " + plugins + " && cp " + Testing::pluginDir() + "/selvarium.so " + plugins + "/";
	ASSERT_EQ(0, system(copy.c_str()));
	const Common::String out = host.rootDir() + "/run.txt";
	const Common::String cmd = Testing::userFoldersIn(host.rootDir()) +
	                           "ASAN_OPTIONS=detect_leaks=1 " + Testing::programCommand(Testing::pluginDir() + "/../bin/tavrino") +
	                           " --plugin-dir " + plugins + " --path " + host.gameDir() + " --headless --frames 90 --events " + eventFile +
	                           " --savepath " + host.saveDir() + " >" + out + " 2>&1";
	const int raw = system(cmd.c_str());
	const Common::String text = Testing::readTextFile(out);
	ASSERT_TRUE(WIFEXITED(raw)) << text.c_str();
	EXPECT_EQ(0, WEXITSTATUS(raw)) << text.c_str();
	EXPECT_FALSE(text.contains("LeakSanitizer")) << text.c_str();
	EXPECT_FALSE(text.contains("ERROR: AddressSanitizer")) << text.c_str();
}

// Cuts a file of the game to nothing once the game has shown its first frames.
struct CutDuringPlay {
	Common::String path;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		if (system.frameCount() == 3) {
			ASSERT_EQ(0, truncate(((CutDuringPlay *)refCon)->path.c_str(), 0));
		}
	}
};

// The music, looped while the game plays, cut to nothing after the start: the game plays on to
// the end of its script, the music ended.
TEST(SelvariumDemo, MusicCutDuringPlayEndsAndTheGamePlaysOn) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	host.system().setKeepAllFrames(false);
	static SelvariumMetaEngine meta;
	Common::ScopedPtr<SelvariumEngine> engine(static_cast<SelvariumEngine *>(host.createEngine(meta, findSelvariumGame("virrowen"))));
	ASSERT_TRUE(engine);
	CutDuringPlay cut{ host.gameDir() + "/theme.wav" };
	host.system().setFrameHook(&CutDuringPlay::hook, &cut);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 3000).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the event script ends the game itself";
	EXPECT_EQ(1, engine->getVariable(kDemoScopeMade));
	expectTheSky(host);
}

} // End of anonymous namespace
