// The demo game: written by its fixture, found by the detection and played headless from its own
// event script, each generation through what it shows and plays.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/ptr.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/mixer.h"
#include "common/host-module.h"
#include "common/savefile.h"
#include "common/system.h"
#include "fixtures/amiga_demo.h"
#include "fixtures/demo_game.h"
#include "testing/testing.h"
#include "tovan/cursor.h"
#include "tovan/debugger/breakpoints.h"
#include "tovan/debugger/debugger.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using namespace Tovan;

namespace {

// Keeps the frame shown at each of the given times of game time (the first frame presented at
// or after it); the run's other frames are not kept.
class FrameTaker {
public:
	FrameTaker(Testing::TestHost &host, const Common::Array<uint32> &times) : _times(times) {
		host.system().setKeepAllFrames(false);
		host.system().setFrameHook(&FrameTaker::hook, this);
	}
	// The frame taken at times[i] (an empty frame when the run ended before).
	const Backends::RGBFrame &at(uint i) const {
		static const Backends::RGBFrame none;
		return i < _frames.size() ? _frames[i] : none;
	}

private:
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		FrameTaker *t = static_cast<FrameTaker *>(refCon);
		while (t->_frames.size() < t->_times.size() && system.elapsedMillis() >= t->_times[t->_frames.size()])
			t->_frames.push_back(system.lastFrame());
	}
	Common::Array<uint32> _times;
	Common::Array<Backends::RGBFrame> _frames;
};

// The loudest sample of the mixed output between two times (milliseconds of game time).
int loudest(const Common::Array<int16> &samples, uint32 fromMs, uint32 toMs) {
	const uint32 rate = g_system->getMixer()->getOutputRate();
	int peak = 0;
	for (uint32 i = fromMs * rate / 1000 * 2; i < toMs * rate / 1000 * 2 && i < samples.size(); i++)
		peak = MAX(peak, abs(samples[i]));
	return peak;
}

// The sounds of a type that started between two times.
int soundsStarted(const Common::Array<Testing::PlayedSound> &played, int type, uint32 fromMs, uint32 toMs) {
	int n = 0;
	for (const Testing::PlayedSound &s : played)
		n += s.type == type && s.atMillis >= fromMs && s.atMillis < toMs;
	return n;
}

// Times of the second generation's run (milliseconds of game time): the hero's greeting, the
// door in flames, the charred opening, the garden.
const uint32 kV2GreetingAt = 1000, kV2FireAt = 7000, kV2BurntAt = 8000, kV2GardenAt = 12000;

// The demo's text is drawn from an outline face, and in the host's built-in font where the build
// has no outline fonts: golden frames that hold text are compared only where the face is.
::testing::AssertionResult matchesTextGolden(const Backends::RGBFrame &frame, const char *path) {
	if (!Common::isHostModuleAvailable("freetype"))
		return ::testing::AssertionSuccess() << "no outline fonts: " << path << " not compared";
	return Testing::compareToGolden(frame, path);
}

bool writeText(const Common::String &path, const Common::String &text) {
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool written = fwrite(text.c_str(), 1, text.size(), f) == text.size();
	return fclose(f) == 0 && written;
}

bool writeFirstDemoWithSettings(const Common::String &gameDir, Common::String &events) {
	TovanFixtures::applyDemoSettings();
	return TovanFixtures::writeDemoGame(gameDir, events);
}

// The warnings of a build without the General MIDI synthesizer, whose MIDI files cannot play.
bool withoutSynthesizer(const Common::String &warning) {
	return !Common::isHostModuleAvailable("fluidsynth") &&
	       (warning.contains("General MIDI synthesizer") || warning.contains("failed to open MIDI driver") ||
	        warning.hasPrefix("playSong: failed to play"));
}

// A demo written on a fresh host, found by the detection and played from its own event script
// to its end (the quit it ends with), with the frames shown at the times given and the mixed
// sound kept. Warnings fail the test: the demos play without a single one.
struct DemoRun {
	Testing::TestHost host;
	Common::ScopedPtr<FrameTaker> frames;
	Common::ScopedPtr<Engine> engine;

	TovanEngine &tovan() { return *static_cast<TovanEngine *>(engine.get()); }
	Script::ScriptExecutor &se() { return *tovan()._scriptExecutor; }
};

void playDemo(DemoRun &run, bool (*write)(const Common::String &, Common::String &), const Common::Array<uint32> &times) {
	Testing::TestHost &host = run.host;
	Common::String events, message;
	ASSERT_TRUE(write(host.gameDir(), events));
	const DetectedGames found = TovanMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_FALSE(found.empty());
	EXPECT_EQ("tovan", found[0].gameId);
	ASSERT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	run.frames.reset(new FrameTaker(host, times));
	host.system().setKeepSamples(true);
	TovanMetaEngine meta;
	run.engine.reset(host.createEngine(meta, tovanGameDescription()));
	ASSERT_TRUE(run.engine);
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host.runEngine(run.engine.get(), 0).getCode());
	for (const Common::String &w : warnings.messages) {
		if (!withoutSynthesizer(w))
			ADD_FAILURE() << "warning: " << w.c_str();
	}
	ASSERT_EQ(0, run.se()._errorCode);
}

// The first generation, as a player follows it: walk to the key and take it (a chime), talk to
// the guard (two spoken lines, in English from the translation package), save in the save
// panel, open the door (a creak) into the garden (its own song), load the save (back in the
// street, the street's song again) and go through the door once more.
TEST(TovanDemo, TheFirstGenerationPlaysThroughItsSaveAndLoad) {
	// The guard speaking, the save panel after the save, the garden, the street after the load,
	// and the garden at the end.
	enum { kTalk, kSaved, kGarden, kLoaded, kEnd };
	DemoRun run;
	playDemo(run, &writeFirstDemoWithSettings, {5000, 10600, 13000, 17000, 21000});
	if (HasFatalFailure())
		return;
	const FrameTaker &frames = *run.frames;
	Script::ScriptExecutor &se = run.se();
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoKeyTaken));
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoAnswer)) << "the player asked who the guard is";
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoGardenReached))
	    << "the load took the count back to before the first visit, then the garden was entered again";
	EXPECT_EQ(2u, Scenes::instance().currentScene);
	EXPECT_EQ(2, se._activeMusicSlot) << "the garden's song";
	EXPECT_EQ(1025, GameObjects::getObjectByIndex(2)->sceneIndex) << "the key is in the hero's pocket";
	EXPECT_EQ(Common::String("Guard"), lookupInteractionDisplayName(1024 + 4)) << "names through the translation";
	Common::ScopedPtr<Common::InSaveFile> saved(
	    g_system->getSavefileManager()->openForLoading(run.engine->getSaveStateName(TovanFixtures::kDemoSaveSlot)));
	EXPECT_TRUE(saved) << "the save panel wrote the save";

	// Heard: the chime, the guard's two lines as speech, the door's creak twice; the street's
	// song is the only sound of the first seconds.
	const Common::Array<Testing::PlayedSound> &played = run.host.playedSounds();
	EXPECT_EQ(1, soundsStarted(played, Audio::Mixer::kSFXSoundType, 2900, 3600)) << "the chime";
	EXPECT_EQ(1, soundsStarted(played, Audio::Mixer::kSpeechSoundType, 4400, 5600)) << "the greeting";
	EXPECT_EQ(1, soundsStarted(played, Audio::Mixer::kSpeechSoundType, 6800, 8000)) << "the answer";
	EXPECT_EQ(1, soundsStarted(played, Audio::Mixer::kSFXSoundType, 12100, 12800)) << "the creak";
	EXPECT_EQ(1, soundsStarted(played, Audio::Mixer::kSFXSoundType, 18100, 18800)) << "the creak after the load";
	const Common::Array<int16> &mix = run.host.system().samples();
	EXPECT_GT(loudest(mix, 4600, 5400), 4000) << "the greeting is heard";
	if (Common::isHostModuleAvailable("adplug")) {
		EXPECT_GT(loudest(mix, 1500, 2800), 300) << "the street's song";
		EXPECT_GT(loudest(mix, 13500, 14500), 300) << "the garden's song";
		EXPECT_GT(loudest(mix, 19000, 20000), 300) << "the garden's song after the load";
	}

	// Seen: the guard's English line beside his face, the save panel listing the new save, the
	// garden, the street again after the load, and the garden at the end.
	EXPECT_TRUE(matchesTextGolden(frames.at(kTalk), "engines/tovan/tests/golden/demo_talk.png"));
	EXPECT_TRUE(matchesTextGolden(frames.at(kSaved), "engines/tovan/tests/golden/demo_saved.png"));
	EXPECT_EQ(0xFFF351u, frames.at(kGarden).pixel(250, 40)) << "the garden's sun";
	EXPECT_EQ(frames.at(kLoaded).pixel(300, 100), frames.at(kTalk).pixel(300, 100)) << "the street's wall";
	EXPECT_TRUE(Testing::compareToGolden(frames.at(kEnd), "engines/tovan/tests/golden/demo_end.png"));
}

// The second generation: the hero greets the player with his voice over the street's MIDI
// song, walks, and uses the door: it burns down in a delta animation (a crackle on its first
// frame, a crash on its ninth) and he goes through into the garden, which has its own song.
TEST(TovanDemo, TheSecondGenerationPlaysThroughItsDeltaAnimation) {
	enum { kGreeting, kFire, kBurnt, kGarden };
	DemoRun run;
	playDemo(run, &TovanFixtures::writeSecondGenerationDemo, {kV2GreetingAt, kV2FireAt, kV2BurntAt, kV2GardenAt});
	if (HasFatalFailure())
		return;
	const FrameTaker &frames = *run.frames;
	Script::ScriptExecutor &se = run.se();
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoDoorBurnt)) << "the animation played to its end";
	EXPECT_EQ(1u, se.getVariableValue(TovanFixtures::kDemoGardenReached));
	EXPECT_EQ(2u, Scenes::instance().currentScene);
	EXPECT_FALSE(run.tovan()._deltaAnim.loaded) << "the change to the garden dropped the street's animation";

	// Heard: three spoken lines, the fire's two sounds on their frames (three ticks of 55 ms a
	// frame: the crash 8 frames after the crackle), and the songs when a synthesizer is built in.
	const Common::Array<Testing::PlayedSound> &played = run.host.playedSounds();
	EXPECT_EQ(3, soundsStarted(played, Audio::Mixer::kSpeechSoundType, 0, 14000));
	uint32 crackle = 0, crash = 0;
	for (const Testing::PlayedSound &s : played) {
		if (s.type == Audio::Mixer::kSFXSoundType)
			(crackle ? crash : crackle) = s.atMillis;
	}
	ASSERT_TRUE(crackle && crash) << "both frame sounds";
	EXPECT_NEAR(8 * 3 * 55, (int)(crash - crackle), 60);
	const Common::Array<int16> &mix = run.host.system().samples();
	EXPECT_GT(loudest(mix, crackle + 100, crackle + 600), 3000) << "the crackle is heard";
	if (Common::isHostModuleAvailable("fluidsynth")) {
		EXPECT_GT(loudest(mix, kV2GreetingAt + 1500, kV2GreetingAt + 2500), 300) << "the street's song";
	}

	// Seen: the hero speaking, the door in flames, the charred opening, the garden.
	EXPECT_TRUE(Testing::compareToGolden(frames.at(kFire), "engines/tovan/tests/golden/demo_v2_fire.png"));
	const uint32 charred = frames.at(kBurnt).pixel(570, 330);
	EXPECT_EQ(frames.at(kFire).pixel(0, 0), frames.at(kBurnt).pixel(0, 0)) << "still the street";
	EXPECT_EQ(0x201810u, charred) << "the door burnt away";
	EXPECT_TRUE(matchesTextGolden(frames.at(kGreeting), "engines/tovan/tests/golden/demo_v2_greeting.png"));
	EXPECT_EQ(0xFFF351u, frames.at(kGarden).pixel(500, 80)) << "the garden's sun";
}

// The second generation's demo as a player turns its pointer with the right button, once round
// every mode the button reaches (Talk, Look, Use and Walk): each has its picture, no warning.
bool writeSecondDemoTurningThePointer(const Common::String &gameDir, Common::String &events) {
	if (!TovanFixtures::writeSecondGenerationDemo(gameDir, events))
		return false;
	for (int i = 0; i < 4; i++)
		events += Common::String::format("%d rclick 320 200\n", 12100 + 200 * i);
	return true;
}

TEST(TovanDemo, TheSecondGenerationsPointerHasAPictureForEveryModeItTurnsTo) {
	DemoRun run;
	playDemo(run, &writeSecondDemoTurningThePointer, {});
	if (HasFatalFailure())
		return;
	EXPECT_EQ(Script::Use, run.se()._mouseMode) << "once round, back where it was";
}

// The demo through the tavrino program as a player runs it, with its settings; under the
// sanitizers the run checks for leaks at exit, so a game that leaves memory behind fails here.
TEST(TovanDemo, ThePlayerProgramRunsTheDemoAndExitsClean) {
	Testing::TestHost host;
	Common::String events;
	EXPECT_FALSE(TovanFixtures::writeDemoGame(host.gameDir() + "/missing/folder", events)) << "a write failure";
	ASSERT_TRUE(TovanFixtures::writeDemoGame(host.gameDir(), events));
	const Common::String eventFile = host.rootDir() + "/demo.events", config = host.rootDir() + "/demo.ini";
	ASSERT_TRUE(writeText(eventFile, events));
	ASSERT_TRUE(writeText(config, "[tavrino]\n" + TovanFixtures::demoSettingLines()));
	const Common::String plugins = host.rootDir() + "/plugins";
	const Common::String copy = "mkdir -p " + plugins + " && cp " + Testing::pluginDir() + "/tovan.so " + plugins + "/";
	ASSERT_EQ(0, system(copy.c_str()));
	const Common::String out = host.rootDir() + "/run.txt";
	const Common::String cmd = Testing::userFoldersIn(host.rootDir()) +
	                           "ASAN_OPTIONS=detect_leaks=1 " + Testing::programCommand(Testing::pluginDir() + "/../bin/tavrino") + " --plugin-dir " +
	                           plugins + " --path " + host.gameDir() + " --config " + config + " --savepath " +
	                           host.saveDir() + " --headless --events " + eventFile + " >" + out + " 2>&1";
	const int raw = system(cmd.c_str());
	const Common::String text = Testing::readTextFile(out);
	ASSERT_TRUE(WIFEXITED(raw)) << text.c_str();
	EXPECT_EQ(0, WEXITSTATUS(raw)) << text.c_str();
	EXPECT_FALSE(text.contains("LeakSanitizer")) << text.c_str();
	EXPECT_FALSE(text.contains("ERROR: AddressSanitizer")) << text.c_str();
	EXPECT_FALSE(text.contains("Warning:")) << text.c_str();
}

// Two headless runs of the demo with the same events show the same frames, whatever the game
// leaves to chance.
TEST(TovanDemo, TwoRunsShowTheSameFrames) {
	TovanMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, tovanGameDescription(), &writeFirstDemoWithSettings, 5000);
}

// What a run shows and plays: a hash of each frame presented and one of the mixed sound.
struct RunPrint {
	Common::Array<uint32> frames;
	uint32 sound = 0;
};

// Plays a demo on a fresh host to its end, or until the player returns to the launcher at
// leaveAt (milliseconds of game time; 0: not), with what the player did to the debugger first.
void playAndPrint(RunPrint &print, bool (*write)(const Common::String &, Common::String &), uint32 leaveAt,
                  void (*debuggerUse)() = nullptr) {
	Testing::TestHost host;
	Common::String events, message;
	ASSERT_TRUE(write(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	if (leaveAt)
		host.events().addReturnToLauncher(leaveAt);
	host.system().setKeepSamples(true);
	TovanMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
	ASSERT_TRUE(engine);
	if (debuggerUse)
		debuggerUse();
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	engine.reset();
	for (const Backends::RGBFrame &f : host.frames())
		print.frames.push_back(Testing::frameHash(f));
	uint32 h = 2166136261u;
	for (int16 s : host.system().samples())
		h = (h ^ (uint16)s) * 16777619u;
	print.sound = h;
}

// The script debugger as a player leaves it: the scripts paused, a breakpoint at the start of
// every script, or the path overlay drawn over the game (a build without the tool windows has
// no overlays).
void pauseTheScripts() {
	_scriptDebugPaused = true;
}

void breakAtEveryScriptsStart() {
	toggleBreakpoint(0);
}

void drawThePaths() {
#ifdef TAVRINO_HAVE_IMGUI
	debugSwitch(kSwitchPathOverlay) = true;
#endif
}

// One process, several games: the demo left through the host's menu at some moment, then
// started again. The later run shows each frame and plays each sound a fresh one does: nothing
// of the run before (its debugger, sounds, cursor, tables) is carried over.
TEST(TovanDemo, ARunAfterARunLeftAtAnyMomentShowsAndPlaysWhatAFreshOneDoes) {
	const struct {
		const char *moment;
		bool (*write)(const Common::String &, Common::String &);
		uint32 leaveAt;
		void (*debuggerUse)();
	} cases[] = {
		{ "the chime playing", &writeFirstDemoWithSettings, 3200, nullptr },
		{ "the guard speaking", &writeFirstDemoWithSettings, 5000, nullptr },
		{ "in the save panel", &writeFirstDemoWithSettings, 10300, nullptr },
		{ "through the door", &writeFirstDemoWithSettings, 12300, nullptr },
		{ "its scripts paused in the debugger", &writeFirstDemoWithSettings, 2000, &pauseTheScripts },
		{ "a breakpoint set", &writeFirstDemoWithSettings, 2000, &breakAtEveryScriptsStart },
		{ "the path overlay shown", &writeFirstDemoWithSettings, 2000, &drawThePaths },
		{ "the second generation's door burning", &TovanFixtures::writeSecondGenerationDemo, kV2FireAt + 300, nullptr },
		{ "the second generation's scripts paused", &TovanFixtures::writeSecondGenerationDemo, 2000, &pauseTheScripts },
	};
	RunPrint fresh[2];
	playAndPrint(fresh[0], &writeFirstDemoWithSettings, 0);
	playAndPrint(fresh[1], &TovanFixtures::writeSecondGenerationDemo, 0);
	ASSERT_GT(fresh[0].frames.size(), 100u);
	ASSERT_GT(fresh[1].frames.size(), 100u);
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("left at %u ms, %s", c.leaveAt, c.moment).c_str());
		RunPrint left, again;
		playAndPrint(left, c.write, c.leaveAt, c.debuggerUse);
		playAndPrint(again, c.write, 0);
		const RunPrint &expected = fresh[c.write == &writeFirstDemoWithSettings ? 0 : 1];
		EXPECT_LT(left.frames.size(), expected.frames.size()) << "the first run was left before its end";
		EXPECT_EQ(expected.frames.size(), again.frames.size()) << "frames presented";
		uint32 firstDifferent = 0;
		while (firstDifferent < expected.frames.size() && firstDifferent < again.frames.size() &&
		       expected.frames[firstDifferent] == again.frames[firstDifferent])
			firstDifferent++;
		EXPECT_EQ(expected.frames.size(), firstDifferent) << "the first frame that differs";
		EXPECT_EQ(expected.sound, again.sound);
	}
}

// The first generation's demo with its resource file padded past what is read into memory, so
// that it is read from the file as the game goes, as the second generation's always is.
bool writeFirstDemoReadAsItGoes(const Common::String &gameDir, Common::String &events) {
	if (!writeFirstDemoWithSettings(gameDir, events))
		return false;
	return truncate((gameDir + "/RESOURCE.TQZ").c_str(), 65 * 1024 * 1024) == 0;
}

// What happens to a data file the game holds open while it plays.
enum FileChange { kCutToAQuarter, kRemoved, kReplacedByAFolder, kReplacedByADanglingLink };

struct FileChangeAt {
	Common::String path;
	FileChange change;
	uint32 atMillis;
	bool done;
	// The size the file had before the game started (a padded file: its data).
	int64 dataSize;
};

void changeTheFile(Backends::HeadlessSystem &system, void *refCon) {
	FileChangeAt &c = *static_cast<FileChangeAt *>(refCon);
	if (c.done || system.elapsedMillis() < c.atMillis)
		return;
	c.done = true;
	const char *path = c.path.c_str();
	switch (c.change) {
	case kCutToAQuarter:
		EXPECT_EQ(0, truncate(path, c.dataSize / 4));
		break;
	case kRemoved:
		EXPECT_EQ(0, unlink(path));
		break;
	case kReplacedByAFolder:
		EXPECT_EQ(0, unlink(path));
		EXPECT_EQ(0, mkdir(path, 0755));
		break;
	case kReplacedByADanglingLink:
		EXPECT_EQ(0, unlink(path));
		EXPECT_EQ(0, symlink("no-such-file", path));
		break;
	}
}

// The resource file of each generation and the planar volume that holds the later scenes,
// changed once the game has read its start and before it reaches a later scene. Held open, a
// file removed or replaced plays on from what was opened; a file cut shorter no longer holds
// what the game reads from it later, and the game ends there with an error naming the file,
// not with an empty scene or a skipped animation it cannot go on from.
TEST(TovanDemo, AHeldDataFileChangedWhileTheGamePlaysPlaysOnOrIsToldNamingIt) {
	const struct {
		const char *edition;
		bool (*write)(const Common::String &, Common::String &);
		TovanEdition description;
		const char *file;
		int64 dataSize; // 0: the file's size as written
		FileChange change;
	} cases[] = {
		{ "first", &writeFirstDemoReadAsItGoes, kEditionFull, "RESOURCE.TQZ", 109551, kCutToAQuarter },
		{ "first", &writeFirstDemoReadAsItGoes, kEditionFull, "RESOURCE.TQZ", 109551, kRemoved },
		{ "second", &TovanFixtures::writeSecondGenerationDemo, kEditionFull, "RESOURCE.TQZ", 0, kCutToAQuarter },
		{ "second", &TovanFixtures::writeSecondGenerationDemo, kEditionFull, "RESOURCE.TQZ", 0, kReplacedByAFolder },
		{ "planar", &TovanFixtures::writeAmigaDemoGame, kEditionAmiga, "DataB", 0, kCutToAQuarter },
		{ "planar", &TovanFixtures::writeAmigaDemoGame, kEditionAmiga, "DataB", 0, kReplacedByADanglingLink },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("the %s edition's %s, change %d", c.edition, c.file, (int)c.change).c_str());
		Testing::TestHost host;
		Common::String events;
		ASSERT_TRUE(c.write(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		FileChangeAt change = { host.gameDir() + "/" + c.file, c.change, 500, false, c.dataSize };
		if (!change.dataSize) {
			struct stat st;
			ASSERT_EQ(0, stat(change.path.c_str(), &st));
			change.dataSize = st.st_size;
		}
		host.system().setFrameHook(&changeTheFile, &change);
		TovanMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription(c.description)));
		ASSERT_TRUE(engine);
		Testing::WarningLog warnings;
		Common::String fatal;
		try {
			EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		} catch (const Common::FatalError &e) {
			fatal = e.what();
		}
		EXPECT_TRUE(change.done) << "the file was changed while the game played";
		if (c.change == kCutToAQuarter) {
			EXPECT_TRUE(fatal.contains(c.file)) << "the error: " << fatal.c_str();
		} else {
			EXPECT_EQ("", fatal);
			for (const Common::String &w : warnings.messages)
				ADD_FAILURE() << "warning: " << w.c_str();
			EXPECT_EQ(0, static_cast<TovanEngine *>(engine.get())->_scriptExecutor->_errorCode);
		}
	}
}

// The modern interface (enhancement bit 256) switched in the host's options while the game
// plays, at the moment given.
struct InterfaceSwitch {
	uint32 atMillis;
	int enhancements;
	bool done;
};

void switchTheInterface(Backends::HeadlessSystem &system, void *refCon) {
	InterfaceSwitch &s = *static_cast<InterfaceSwitch *>(refCon);
	if (!s.done && system.elapsedMillis() >= s.atMillis) {
		s.done = true;
		ConfMan.setInt("enhancements", s.enhancements);
	}
}

// The hashes of the frames of the first generation's demo, started with the enhancements given
// and, when a switch is given, switched to other ones in play.
void playWithEnhancements(Common::Array<uint32> &frames, int enhancements, InterfaceSwitch *change) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeFirstDemoWithSettings(host.gameDir(), events));
	ConfMan.setInt("enhancements", enhancements);
	ASSERT_TRUE(host.loadEventScript(events));
	if (change)
		host.system().setFrameHook(&switchTheInterface, change);
	TovanMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
	ASSERT_TRUE(engine);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	for (const Backends::RGBFrame &f : host.frames())
		frames.push_back(Testing::frameHash(f));
}

// The modern interface gives the screen its height, which the host takes once, at start: turned
// on in play, its verb bar would lie below the screen the game has, where the player cannot
// reach it, and the verbs would be gone. The game keeps the interface it started with, its
// frames those of a run without the switch, and takes the new one when it is started again.
TEST(TovanDemo, TheInterfaceSwitchedInPlayIsTakenAtTheNextStart) {
	const int kClassic = 127, kModern = 127 | 256;
	const struct {
		int startedWith, switchedTo;
		uint32 atMillis;
	} cases[] = {
		{ kClassic, kModern, 1000 },  // before the key is taken
		{ kClassic, kModern, 10300 }, // in the save panel
		{ kModern, kClassic, 1000 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("started with %d, switched to %d at %u ms", c.startedWith, c.switchedTo,
		                                    c.atMillis)
		                 .c_str());
		Common::Array<uint32> unswitched, switched;
		playWithEnhancements(unswitched, c.startedWith, nullptr);
		InterfaceSwitch change = { c.atMillis, c.switchedTo, false };
		playWithEnhancements(switched, c.startedWith, &change);
		EXPECT_TRUE(change.done);
		ASSERT_GT(unswitched.size(), 100u);
		EXPECT_EQ(unswitched.size(), switched.size()) << "frames presented";
		uint32 same = 0;
		while (same < unswitched.size() && same < switched.size() && unswitched[same] == switched[same])
			same++;
		EXPECT_EQ(unswitched.size(), same) << "the first frame that differs";
	}
}

// Each of the player's volumes governs its own sounds in the first generation's demo: the songs
// (played on the sound chip), the chime (an effect) and the guard's greeting (speech); set to 0,
// it silences those and leaves the others as they are.
TEST(TovanDemo, EachVolumeSettingGovernsItsOwnSounds) {
	if (!Common::isHostModuleAvailable("adplug"))
		GTEST_SKIP() << "the songs need the host module 'adplug'";
	const struct {
		const char *key;
		bool song, chime, greeting; // heard
	} cases[] = {
		{ "sfx_volume", true, false, true },
		{ "music_volume", false, true, true },
		{ "speech_volume", true, true, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		DemoRun run;
		ConfMan.setInt(c.key, 0);
		playDemo(run, &writeFirstDemoWithSettings, {});
		if (HasFatalFailure())
			return;
		const Common::Array<int16> &mix = run.host.system().samples();
		EXPECT_EQ(c.song, loudest(mix, 1500, 2800) > 300) << "the street's song";
		EXPECT_EQ(c.song, loudest(mix, 13500, 14500) > 300) << "the garden's song";
		EXPECT_EQ(c.chime, loudest(mix, 2900, 3600) > 4000) << "the chime";
		EXPECT_EQ(c.greeting, loudest(mix, 4600, 5400) > 4000) << "the greeting";
	}
}

} // End of anonymous namespace
