#ifndef TESTING_TESTING_H
#define TESTING_TESTING_H

// The engine test harness: a complete headless host per test, made in one line.
//
//   Testing::TestHost host;                       // g_system, folders, ConfMan, SearchMan
//   host.writeGameFile("data.bin", bytes, size);
//   host.events().addClick(0, 200, 100);          // or host.clickAfterFrame(10, 200, 100)
//   Common::Error e = host.runEngine(engine, 120);
//   EXPECT_TRUE(Testing::compareToGolden(host.lastFrame(), "host/engines/tests/golden/x.png"));
//
// Destroying the host restores everything it changed: g_system, ConfMan, SearchMan, the debug
// channels and level, the quit state and g_engine.

#include "common/host-module.h"

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/array.h"
#include "common/error.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/textconsole.h"

#include <atomic>
#include <string>
#include <thread>

class Engine;
class MetaEngine;
namespace GUI {
class Dialog;
class Debugger;
}
struct ADGameDescription;

namespace Testing {

class RecordingMixer;

// One playStream call that the engine made.
struct PlayedSound {
	int type;          // Audio::Mixer::SoundType
	int id;
	int channelVolume; // 0..255
	int balance;
	int typeVolume;    // the type's volume (0..256) when the sound started
	bool typeMuted;
	uint32 atMillis;   // host clock when it started
	int streamRate;
	bool stereo;
};

class TestHost {
public:
	// target: the configuration domain made active (and the engine's target name).
	explicit TestHost(const Common::String &target = "testgame");
	~TestHost();
	TestHost(const TestHost &) = delete;
	TestHost &operator=(const TestHost &) = delete;

	Backends::HeadlessSystem &system() { return *_system; }
	const Common::String &target() const { return _target; }

	// --- Folders ---
	const Common::String &rootDir() const { return _root; }
	const Common::String &gameDir() const { return _gameDir; }
	const Common::String &saveDir() const { return _saveDir; }
	const Common::String &configFile() const { return _configFile; }
	// Writes a file below the game folder (subfolders are made); false when it fails.
	bool writeGameFile(const Common::String &name, const void *data, uint32 size);
	bool writeGameFile(const Common::String &name, const Common::String &text);

	// --- Clock ---
	uint32 millis();
	void advanceTime(uint32 ms);

	// --- Events ---
	Backends::EventScript &events() { return _system->eventScript(); }
	bool loadEventScript(const Common::String &text, Common::String *errorMessage = nullptr);
	void clickAfterFrame(int32 frame, int x, int y);
	void keyAfterFrame(int32 frame, int keycode);
	void quitAfterFrame(int32 frame);

	// --- Frames and palette ---
	uint32 frameCount() const { return _system->frameCount(); }
	const Backends::RGBFrame &lastFrame() const { return _system->lastFrame(); }
	// Every frame presented (kept from the start; in the fuzz build, none but the last);
	// frame(n) is the n-th, counted from 1.
	const Common::Array<Backends::RGBFrame> &frames() const { return _system->frames(); }
	const Backends::RGBFrame &frame(uint32 n) const;
	// The current screen palette, 768 bytes.
	Common::Array<byte> palette() const;

	// --- Sound ---
	const Common::Array<PlayedSound> &playedSounds() const;
	Audio::Mixer *mixer();

	// --- Running ---
	// Makes the engine of a meta engine the way the tavrino program does: the meta engine's
	// debug channels are registered, its key maps installed and createInstance called with the
	// host's target. Returns null (and fails the test) when createInstance fails. The caller
	// deletes the engine.
	Engine *createEngine(const MetaEngine &meta, const struct ADGameDescription *desc);
	// Makes engine's run() return after maxFrames presented frames (by asking it to quit at
	// that frame) or when it quits by itself; returns run's result. Does not delete the engine.
	Common::Error runEngine(Engine *engine, uint32 maxFrames);
	// Frames presented when runEngine asked the engine to quit (0: it quit by itself).
	uint32 framesAtQuitRequest() const { return _quitRequestFrame; }

private:
	static void frameHook(Backends::HeadlessSystem &system, void *refCon);

	Common::String _target;
	Common::String _root, _gameDir, _saveDir, _configFile;
	Backends::HeadlessSystem *_system;
	Common::ScopedPtr<RecordingMixer> _recorder; // used by _system: goes after it
	uint32 _maxFrames;
	uint32 _quitRequestFrame;
	int _savedDebugLevel;
};

// A fixture that gives every test a fresh TestHost in host().
class HostFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
	TestHost &host() { return *_host; }

private:
	Common::ScopedPtr<TestHost> _host;
};

// Succeeds when f() raises a fatal error (error()); msgContains, when given, must occur in its
// message.
template<class F>
::testing::AssertionResult expectFatalError(F f, const char *msgContains = nullptr) {
	try {
		f();
	} catch (const Common::FatalError &e) {
		if (msgContains && !strstr(e.what(), msgContains))
			return ::testing::AssertionFailure() << "fatal error \"" << e.what() << "\" lacks \"" << msgContains << "\"";
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "no fatal error was raised";
}

// Compares a frame with a golden PNG (a path relative to the source tree, or absolute). On a
// difference it reports how many pixels differ, their bounding box and the first few pixels
// with expected and actual colours. With TAVRINO_UPDATE_GOLDEN=1 it writes the frame as the
// golden PNG instead and succeeds.
::testing::AssertionResult compareToGolden(const Backends::RGBFrame &frame, const Common::String &goldenPath);

// A hash of a frame's size, pixels and palette, for telling frames apart.
uint32 frameHash(const Backends::RGBFrame &frame);
// The same of its size and pixels only: the picture as seen, whatever palette the host holds.
uint32 pictureHash(const Backends::RGBFrame &frame);

// Writes a game with writeGame (its files and its event script), plays it on a fresh host for at
// most maxFrames frames, twice, and expects both runs to show the same frames, more than a
// hundred of them.
void expectTwoRunsShowTheSameFrames(const MetaEngine &meta, const struct ADGameDescription *desc,
                                    bool (*writeGame)(const Common::String &gameDir, Common::String &events),
                                    uint32 maxFrames);

// Plays a game written by writeGame (its files and its event script) on one host several times
// in a row, each run left through a return to the launcher at a moment of its play, then once
// more for maxFrames frames. For each moment of leaveAt (a time of the event script: "2500" for
// milliseconds, "f700" for frames), expects that last run to show the pictures, start the sounds
// and mix the sound a run on a fresh host shows: nothing a run leaves behind in the
// process (a static table, a cache, a sound still playing, a pointer or cursor palette, a setting
// held in memory) reaches the next.
void expectALaterRunPlaysAsAFreshOne(const MetaEngine &meta, const struct ADGameDescription *desc,
                                     bool (*writeGame)(const Common::String &gameDir, Common::String &events),
                                     const Common::StringArray &leaveAt, uint32 maxFrames);

// PNG helpers of the harness (24-bit RGB).
bool writeRGBPng(const Common::String &path, const Backends::RGBFrame &frame);
bool readRGBPng(const Common::String &path, Backends::RGBFrame &frame);

// Collects the warnings given while it lives (only those starting with `prefix`, when one is
// given) and keeps them off stderr. One may be alive at a time.
class WarningLog {
public:
	explicit WarningLog(const char *prefix = nullptr);
	~WarningLog();
	WarningLog(const WarningLog &) = delete;
	WarningLog &operator=(const WarningLog &) = delete;

	Common::StringArray messages;

private:
	static void hook(const char *kind, const char *message);
	Common::String _prefix;
	static WarningLog *_active;
};

// While it lives, every host dialog that opens (the main menu, say) is held open for `millis`
// of the host's clock, as a player who reads it would, and closed again unchanged; a dialog
// that has the button named `press` ("GlobalMenu.Load") is left by that button instead.
class HeldDialogs {
public:
	HeldDialogs(Backends::HeadlessSystem &system, uint32 millis, const char *press = nullptr);
	~HeldDialogs();
	HeldDialogs(const HeldDialogs &) = delete;
	HeldDialogs &operator=(const HeldDialogs &) = delete;

	// The dialogs held so far.
	uint32 held = 0;

private:
	static void run(GUI::Dialog &dialog, void *refCon);
	Backends::HeadlessSystem &_system;
	uint32 _millis;
	const char *_press;
};

// An absolute path for a path relative to the source tree ($TAVRINO_SOURCE_DIR, or the tree
// the harness was built from).
Common::String sourcePath(const Common::String &relative);

// The folder the plug-ins were built into: $TAVRINO_PLUGIN_DIR (ctest sets it), else the
// plug-in folder beside the test program's own folder, so a test program started by hand
// from build/<config>/bin finds them too.
Common::String pluginDir();

// The shell command that runs the program at path: the path itself, or in a cross build the
// emulator that runs the target's programs followed by the path.
Common::String programCommand(const Common::String &path);

// The assignments that start a shell command line of a program run by a test (ending in a space):
// the player's settings and saves folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME) inside root, so
// that a run given no --config or --savepath neither reads what the account's own files hold nor
// leaves anything there for a later run, nor meets a run of another test beside it.
Common::String userFoldersIn(const Common::String &root);

// Skips the running test, saying why, when the host module NAME (the library behind a service,
// see common/host-module.h) is not in this build.
#define TAVRINO_REQUIRE_HOST_MODULE(name)                                                          \
	do {                                                                                           \
		if (!Common::isHostModuleAvailable(name))                                                  \
			GTEST_SKIP() << "needs the host module \"" << (name) << "\", left out of this build"; \
	} while (0)

// The first of the optional media libraries (codecs, synthesizers, speech, fonts, SDL2), or of the
// host modules that hold them, whose file name appears in text, such as /proc/self/maps or the
// dynamic loader's log; empty when none.
Common::String findMediaLibrary(const Common::String &text);

// Environment variables set for a scope: set() gives one a value (null: unset) and the variables
// set get their old values back when the scope ends.
class ScopedEnvironment {
public:
	ScopedEnvironment() = default;
	ScopedEnvironment(const ScopedEnvironment &) = delete;
	ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
	~ScopedEnvironment();
	void set(const char *name, const char *value);

private:
	struct Saved {
		Common::String name, value;
		bool wasSet;
	};
	Common::Array<Saved> _saved;
};

// The whole contents of a file (a program's captured output, say); empty when it cannot be read.
Common::String readTextFile(const Common::String &path);
// Writes size bytes to the file at path (made or emptied); false when it cannot be written
// whole. The second form writes a container of bytes as the file name in folder dir.
bool writeFile(const Common::String &path, const void *data, size_t size);
template<class Bytes>
bool writeFile(const Common::String &dir, const char *name, const Bytes &bytes) {
	return writeFile(dir + "/" + name, bytes.data(), bytes.size());
}

// Writes text into the named pipe at path, from a thread of its own, once a reader has opened
// the pipe, however late that is (a program under a slow emulator on a loaded machine takes its
// time to start). finish() is called once the reader is done, or has ended without reading:
// it stops the waiting and tells whether the text was written. No clock decides it.
class PipeWriter {
public:
	PipeWriter(const Common::String &path, const std::string &text);
	PipeWriter(const PipeWriter &) = delete;
	PipeWriter &operator=(const PipeWriter &) = delete;
	~PipeWriter();
	bool finish();

private:
	std::atomic<bool> _finished{ false };
	bool _written = false;
	std::thread _thread;
};

// One line typed into an engine's debug console: whether the console stays open and what it
// printed in answer.
struct ConsoleReply {
	bool staysOpen;
	Common::String printed;
};
ConsoleReply typeConsoleLine(GUI::Debugger &console, const char *line);

} // End of namespace Testing

#endif
