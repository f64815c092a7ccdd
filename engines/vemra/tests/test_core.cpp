// The plug-in, the engine object's defaults, start-up and the step loop.

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/ptr.h"
#include "common/system.h"
#include "engines/plugin.h"
#include "testing/testing.h"

#include "fixtures/game_writer.h"
#include "fixtures/run_file_writer.h"
#include "vemra/metaengine.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

TEST(VemraPlugin, LoadsAndCreatesTheEngine) {
	Common::String message;
	{
		Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/vemra.so", &message));
		ASSERT_TRUE(plugin) << message.c_str();
		EXPECT_STREQ("vemra", plugin->getMetaEngine()->getName());
	}

	Testing::TestHost host;
	VemraMetaEngine meta;
	Engine *created = nullptr;
	EXPECT_EQ(Common::kNoError, meta.createInstance(&host.system(), &created, vemraGameDescription()).getCode());
	Common::ScopedPtr<Engine> engine(created);
	ASSERT_TRUE(dynamic_cast<VemraEngine *>(engine.get()));

	// The host's menu cannot save or load this game, and it says why.
	Common::U32String whyNotSave, whyNotLoad;
	EXPECT_FALSE(engine->canSaveGameStateCurrently(&whyNotSave));
	EXPECT_FALSE(engine->canLoadGameStateCurrently(&whyNotLoad));
	EXPECT_TRUE(whyNotSave.encode().contains("save")) << whyNotSave.encode().c_str();
	EXPECT_TRUE(whyNotLoad.encode().contains("load")) << whyNotLoad.encode().c_str();
}

TEST(VemraEngine, DefaultsAndFrameTime) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	EXPECT_EQ(0xBAD00BADu, e.mainDataVersion);
	EXPECT_EQ(1, e.fps);
	EXPECT_EQ(255, e.cdTrack);
	EXPECT_EQ(256, e.musicVolumeSetting);
	EXPECT_EQ(256, e.sfxVolumeSetting);
	EXPECT_EQ(-1, e.startScreen);
	EXPECT_EQ(-1, e.currentScreen);
	EXPECT_EQ(0xFFFFFFFFu, e.dataAddress);
	EXPECT_EQ(0u, e.vmQuitAddr);
	EXPECT_EQ(4u, e.vmFrameCounterAddr);
	EXPECT_EQ(1u, e.rndState);
	EXPECT_EQ(24u, e.engineVersion);
	EXPECT_EQ(24, e.gameFile.version);
	EXPECT_FALSE(e.inputEnabled);
	EXPECT_STREQ("vemra.exe", e.getRunFile().c_str());

	const struct {
		uint8 fps;
		uint32 frameTime;
	} cases[] = { { 0, 0 }, { 1, 1000 }, { 10, 100 }, { 3, 333 }, { 255, 3 } };
	for (const auto &c : cases) {
		e.setFPS(c.fps);
		EXPECT_EQ(c.frameTime, e.frameTime) << (int)c.fps;
	}
	e.setErrMessage("first");
	e.setErrMessage("second");
	EXPECT_STREQ("first", e.errorMessage.c_str());
}

// An engine whose step stages are scripted by the test.
class StepEngine : public VemraEngine {
public:
	StepEngine(OSystem *system, const VemraGameDescription *d) : VemraEngine(system, d) {}

	Common::Array<uint8> seenCodes;   // action code of each object run
	Common::Array<int> objectResults; // what each object run returns, then true
	int reloadAtRun = -1;             // the object run that loads a module
	int quitAtStep = -1;              // the step whose system variables ask to quit
	int steps = 0;
	int runs = 0;
	int draws = 0;
	int stateWrites = 0;
	Common::Array<uint32> stepTimes;
	Common::Array<uint32> gameStepTimes;  // on the game's clock, which the host's pause stops

protected:
	bool updateVMInputFrameStates() override {
		return steps++ != quitAtStep;
	}
	bool updateObjects() override {
		const int i = runs++;
		if (i == reloadAtRun)
			setNeedReload();
		stepTimes.push_back(g_system->getMillis());
		gameStepTimes.push_back(getUnpausedMillis());
		return i < (int)objectResults.size() ? objectResults[i] != 0 : true;
	}
	void processInput(Common::Point, Common::Point, uint8 actionCode, uint8) override {
		seenCodes.push_back(actionCode);
	}
	bool scrollAndDraw() override {
		draws++;
		return true;
	}
	bool writeStateFile() override {
		stateWrites++;
		return true;
	}
};

TEST(VemraEngine, StepResultsInputAndKeyHistory) {
	Testing::TestHost host;
	StepEngine e(&host.system(), vemraGameDescription());
	// With input disabled nothing reaches the objects or the key history.
	EXPECT_EQ(1, e.update(Common::Point(), Common::Point(), Common::Point(), 130, 2, 'a', true));
	EXPECT_EQ(14, e.seenCodes.back());
	EXPECT_EQ(14, e.lastKey);
	EXPECT_TRUE(e.keyHistory.empty());

	e.inputEnabled = true;
	for (int i = 0; i < 40; i++) {
		e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, (uint8)('A' + i % 26), true);
		EXPECT_EQ((uint32)MIN(i + 1, 32), e.keyHistory.size()) << i;
	}
	EXPECT_EQ(32u, e.keyHistory.size());
	EXPECT_STREQ("IJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", e.keyHistory.c_str());
	e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 0, true);
	EXPECT_EQ(32u, e.keyHistory.size());

	// A module load inside the step asks for the step again; both flags go down at the next.
	e.reloadAtRun = e.runs;
	EXPECT_EQ(2, e.update(Common::Point(), Common::Point(), Common::Point(), 130, 14, 14, true));
	EXPECT_TRUE(e.needReload);
	EXPECT_TRUE(e.vm.needReload);
	EXPECT_EQ(1, e.update(Common::Point(), Common::Point(), Common::Point(), 130, 14, 14, true));
	EXPECT_FALSE(e.needReload);
	EXPECT_FALSE(e.vm.needReload);

	// An object step that fails ends the game; so does the quit byte.
	e.objectResults.resize(e.runs + 1, 1);
	e.objectResults[e.runs] = 0;
	EXPECT_EQ(0, e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 14, true));
	e.quitAtStep = e.steps;
	EXPECT_EQ(0, e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 14, true));

	// With a type filter the step runs again at once until the objects are done.
	const byte filter[1] = { 0 };
	e.typeFilter = filter;
	e.objectResults.resize(e.runs + 3, 1);
	e.objectResults[e.runs + 2] = 0;
	const int runsBefore = e.runs;
	EXPECT_EQ(0, e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 'k', true));
	EXPECT_EQ(runsBefore + 3, e.runs);
	EXPECT_EQ(14, e.lastKey);

	// A filter that no script lifts: the rounds end at their bound with the drawing, which
	// lifts it; when the host asks to quit they end at once.
	{
		Testing::WarningLog log("The type filter");
		e.typeFilter = filter;
		int from = e.runs, draws = e.draws;
		EXPECT_EQ(1, e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 14, true));
		EXPECT_EQ(from + 1 + VemraEngine::kFilteredRounds, e.runs);
		EXPECT_EQ(draws + 1, e.draws);
		EXPECT_EQ(nullptr, e.typeFilter);
		EXPECT_EQ(1u, log.messages.size());
		e.typeFilter = filter;
		Engine::quitGame();
		from = e.runs;
		EXPECT_EQ(1, e.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 14, true));
		Engine::resetQuitState();
		EXPECT_EQ(from + 1, e.runs);
		EXPECT_EQ(1u, log.messages.size());
	}
}

Bytes runFileWithModule() {
	GameWriter g;
	Elements e;
	e.fieldWidth = 16;
	e.fieldHeight = 8;
	writeModuleBasics(g.module(0), 0, MainData(), e);
	return g.bytes();
}

TEST(VemraEngine, RunPacesStepsAndWritesTheStateOnTheWayOut) {
	Testing::TestHost host;
	const Bytes file = runFileWithModule();
	ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
	StepEngine e(&host.system(), vemraGameDescription());
	e.setFPS(10);
	e.objectResults.resize(5, 1);
	e.objectResults[4] = 0; // the fifth step ends the game
	e.reloadAtRun = 1;      // the second step loads a module: repeated at once
	EXPECT_EQ(Common::kNoError, e.run().getCode());
	ASSERT_EQ(5u, e.stepTimes.size());
	EXPECT_EQ(e.stepTimes[1], e.stepTimes[2]);
	for (uint i = 2; i + 1 < e.stepTimes.size(); i++)
		EXPECT_GE(e.stepTimes[i + 1] - e.stepTimes[i], 100u) << i;
	EXPECT_EQ(1, e.stateWrites);
	EXPECT_TRUE(e.soundEnabled && e.musicEnabled && e.inputEnabled && e.moviesEnabled && e.freshStart);
	EXPECT_EQ(255, e.sfxTarget);
	EXPECT_TRUE(e.gameFile.isOpen());
}

// The host's menu opened between two steps, for a moment or an hour, takes none of a step's
// time: after Resume the next step comes when its time on the game's clock is due, as in the
// run without the menu, not at once.
TEST(VemraEngine, TheMenusTimeIsNoneOfAStep) {
	for (uint32 openMs : { 30u, 5000u, 3600000u }) {
		SCOPED_TRACE(openMs);
		Testing::TestHost host;
		const Bytes file = runFileWithModule();
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		const uint32 at = host.millis() + 250;
		ASSERT_TRUE(host.loadEventScript(Common::String::format(
		    "%u key ctrl+286\n%u dialog wait %u\n%u dialog press GlobalMenu.Resume\n", at, at, openMs, at)));
		StepEngine e(&host.system(), vemraGameDescription());
		e.setFPS(10);
		e.objectResults.resize(8, 1);
		e.objectResults[7] = 0;
		EXPECT_EQ(Common::kNoError, e.run().getCode());
		ASSERT_EQ(8u, e.gameStepTimes.size());
		// The menu was up.
		EXPECT_GE(e.stepTimes.back() - e.stepTimes.front(), openMs);
		for (uint i = 0; i + 1 < e.gameStepTimes.size(); i++)
			EXPECT_EQ(100u, e.gameStepTimes[i + 1] - e.gameStepTimes[i]) << i;
	}
}

// The player's mute holds from the start, as the volumes do.
TEST(VemraEngine, TheSoundSettingsHoldFromTheStart) {
	for (const bool mute : { false, true }) {
		SCOPED_TRACE(mute ? "muted" : "not muted");
		Testing::TestHost host;
		const Bytes file = runFileWithModule();
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		ConfMan.setBool("mute", mute);
		ConfMan.setInt("sfx_volume", 128);
		StepEngine e(&host.system(), vemraGameDescription());
		e.objectResults.resize(1, 0); // the first step ends the game
		EXPECT_EQ(Common::kNoError, e.run().getCode());
		EXPECT_EQ(128, e.sfxVolumeSetting);
		for (const Audio::Mixer::SoundType type : { Audio::Mixer::kSFXSoundType, Audio::Mixer::kMusicSoundType })
			EXPECT_EQ(mute, host.mixer()->isSoundTypeMuted(type)) << (int)type;
	}
}

TEST(VemraEngine, RunEndsWithAnErrorThatSaysWhatFailedWhenTheGameCannotStart) {
	// No step may run on empty tables; the host is told what failed.
	auto moduleWith = [](void (*change)(ResourceStreamWriter &w, Elements &e)) {
		GameWriter g;
		Elements e;
		e.fieldWidth = 16;
		e.fieldHeight = 8;
		ResourceStreamWriter &w = g.module(0);
		change(w, e);
		writeModuleBasics(w, 0, MainData(), e);
		return g.bytes();
	};
	enum Setup { kNoFile, kFile, kFileAndNoSaveFolder };
	const Bytes whole = runFileWithModule();
	Bytes zeros;
	zeros.resize(4096, 0);
	const struct {
		const char *name;
		Setup setup;
		Bytes file;
		Common::ErrorCode code;
		const char *message;
	} cases[] = {
		{ "missing run file", kNoFile, Bytes(), Common::kNoGameDataFoundError, "Cannot open the run file vemra.exe" },
		// A run file that is there but damaged is not told as missing.
		{ "a run file of zeros", kFile, zeros, Common::kReadingFailed, "The run file vemra.exe is damaged" },
		{ "a run file cut inside its trailer", kFile, Bytes(whole.data(), whole.size() - 4), Common::kReadingFailed,
		  "The run file vemra.exe is damaged" },
		{ "no module 0", kFile, RunFileWriter().entry(1, bytesOf({ 0 })).bytes(), Common::kNoGameDataFoundError,
		  "The run file vemra.exe holds no module 0" },
		{ "an unwritable save folder", kFileAndNoSaveFolder, runFileWithModule(), Common::kWritingFailed,
		  "Cannot write the state file VEMRA0." },
		{ "an image record that unpacks to 16 MB", kFile,
		  moduleWith([](ResourceStreamWriter &w, Elements &) {
			  w.resource(kResImage, 0).raw(concat(bytesOf({ 0x04 }), longRecord(bytesOf({ 0xFF, 1, 2, 3 }), 0xFFFFFF, 3)));
		  }),
		  Common::kReadingFailed, "Module 0 of the run file vemra.exe: a record cannot be read (resource 0 of type 0x43)" },
		{ "no game screen", kFile, moduleWith([](ResourceStreamWriter &, Elements &e) { e.screensA = 0; }),
		  Common::kReadingFailed, "Module 0 of the run file vemra.exe cannot show its start screen 0" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		if (c.setup != kNoFile) {
			ASSERT_TRUE(host.writeGameFile("vemra.exe", c.file.data(), c.file.size()));
		}
		if (c.setup == kFileAndNoSaveFolder) {
			// A file where the save folder should be.
			ASSERT_EQ(0, rmdir(host.saveDir().c_str()));
			ASSERT_TRUE(Testing::writeFile(host.saveDir(), (const void *)"x", (size_t)1));
		}
		StepEngine e(&host.system(), vemraGameDescription());
		Testing::WarningLog log;
		const Common::Error result = e.run();
		EXPECT_EQ(c.code, result.getCode());
		EXPECT_TRUE(result.getDesc().contains(c.message)) << result.getDesc().c_str();
		EXPECT_EQ(0, e.steps);
		EXPECT_EQ(0, e.stateWrites);
		// The failure is in the log too.
		bool logged = false;
		for (const Common::String &m : log.messages)
			logged = logged || m.contains(c.message);
		EXPECT_TRUE(logged);
	}
}

} // End of anonymous namespace
