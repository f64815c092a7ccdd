/*
 * Sets up a complete headless host for a test, runs engines on it and compares what they show and
 * play. TestHost makes a temporary folder, installs a system whose mixer is wrapped by a recorder,
 * and resets the process-wide managers; its destructor undoes this in an order that matters. A
 * frame hook, called as frames are presented, is how a run gets stopped at a frame limit. The two
 * run comparisons build on this by reducing frames to hashes and sounds to text lines that outlive
 * the host. The remaining helpers change process state for a scope or wrap files, pipes, dialogs
 * and the console.
 */
#include "testing/testing.h"

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "backends/backends.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/fs.h"
#include "common/keymapper.h"
#include "common/savefile.h"
#include "graphics/cursorman.h"
#include "gui/debugger.h"
#include "gui/dialogs.h"
#include "gui/widget.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "engines/plugin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Testing {

// Passes every call to the system's mixer and records each sound started.
class RecordingMixer : public Audio::Mixer {
public:
	// Both pointers are borrowed: nothing here deletes the inner mixer or the clock.
	RecordingMixer(Audio::Mixer *inner, const Backends::HeadlessSystem *clock) : _inner(inner), _clock(clock) {}

	Common::Array<PlayedSound> played;

	bool isReady() const override { return _inner->isReady(); }
	Common::Mutex &mutex() override { return _inner->mutex(); }
	void playStream(SoundType type, Audio::SoundHandle *handle, Audio::AudioStream *stream, int id, byte volume, int8 balance,
	                DisposeAfterUse::Flag autofreeStream, bool permanent, bool reverseStereo) override {
		// The record is filled before the call is passed on. The inner mixer may dispose of the
		// stream once it has it, so the rate and the stereo flag have to be read first. A call
		// with no stream is recorded too, with rate 0.
		PlayedSound s;
		s.type = type;
		s.id = id;
		s.channelVolume = volume;
		s.balance = balance;
		s.typeVolume = _inner->getVolumeForSoundType(type);
		s.typeMuted = _inner->isSoundTypeMuted(type);
		s.atMillis = _clock->elapsedMillis();
		s.streamRate = stream ? stream->getRate() : 0;
		s.stereo = stream ? stream->isStereo() : false;
		played.push_back(s);
		_inner->playStream(type, handle, stream, id, volume, balance, autofreeStream, permanent, reverseStereo);
	}
	void stopAll() override { _inner->stopAll(); }
	void stopID(int id) override { _inner->stopID(id); }
	void stopHandle(Audio::SoundHandle handle) override { _inner->stopHandle(handle); }
	void pauseAll(bool paused) override { _inner->pauseAll(paused); }
	void pauseID(int id, bool paused) override { _inner->pauseID(id, paused); }
	void pauseHandle(Audio::SoundHandle handle, bool paused) override { _inner->pauseHandle(handle, paused); }
	bool isSoundIDActive(int id) override { return _inner->isSoundIDActive(id); }
	int getSoundID(Audio::SoundHandle handle) override { return _inner->getSoundID(handle); }
	bool isSoundHandleActive(Audio::SoundHandle handle) override { return _inner->isSoundHandleActive(handle); }
	bool hasActiveChannelOfType(SoundType type) override { return _inner->hasActiveChannelOfType(type); }
	void setChannelVolume(Audio::SoundHandle handle, byte volume) override { _inner->setChannelVolume(handle, volume); }
	byte getChannelVolume(Audio::SoundHandle handle) override { return _inner->getChannelVolume(handle); }
	void setChannelBalance(Audio::SoundHandle handle, int8 balance) override { _inner->setChannelBalance(handle, balance); }
	int8 getChannelBalance(Audio::SoundHandle handle) override { return _inner->getChannelBalance(handle); }
	Audio::Timestamp getElapsedTime(Audio::SoundHandle handle) override { return _inner->getElapsedTime(handle); }
	void muteSoundType(SoundType type, bool mute) override { _inner->muteSoundType(type, mute); }
	bool isSoundTypeMuted(SoundType type) const override { return _inner->isSoundTypeMuted(type); }
	void setVolumeForSoundType(SoundType type, int volume) override { _inner->setVolumeForSoundType(type, volume); }
	int getVolumeForSoundType(SoundType type) const override { return _inner->getVolumeForSoundType(type); }
	uint getOutputRate() const override { return _inner->getOutputRate(); }
	bool getOutputFrames(uint64 &frames) const override { return _inner->getOutputFrames(frames); }

private:
	Audio::Mixer *_inner;
	const Backends::HeadlessSystem *_clock;
};

namespace {

// The headless system with the recording mixer in front of its own.
class TestSystem : public Backends::HeadlessSystem {
public:
	explicit TestSystem(const Common::String &saveFolder) : Backends::HeadlessSystem(saveFolder), _recorder(nullptr) {}
	// Until setRecorder is called this is the system's own mixer; afterwards whoever asks the
	// system gets the recorder, which forwards to that mixer.
	Audio::Mixer *getMixer() override { return _recorder ? (Audio::Mixer *)_recorder : Backends::HeadlessSystem::getMixer(); }
	void setRecorder(RecordingMixer *r) { _recorder = r; }

private:
	RecordingMixer *_recorder;
};

// Called by nftw for each entry. A failed remove returns a non-zero value, which ends the walk and
// leaves the remaining entries in place.
int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
	return ::remove(path);
}

// Makes each parent in turn, then the folder itself. For "/tmp/a/b" it tries "/tmp", "/tmp/a" and
// "/tmp/a/b"; the leading slash is skipped because nothing precedes it. Results for the parents
// are ignored, as a parent that could not be made also makes the last mkdir fail.
bool makeDirs(const Common::String &path) {
	Common::String partial;
	for (uint32 i = 0; i < path.size(); i++) {
		if (path[i] == '/' && !partial.empty())
			mkdir(partial.c_str(), 0755);
		partial += path[i];
	}
	return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

} // End of anonymous namespace

// The debug level is saved in the initializer list, before an engine can change it. The folders
// and the configuration file come first, because the system and ConfMan are given their paths; the
// system is fully equipped before it is installed.
TestHost::TestHost(const Common::String &target)
	: _target(target), _system(nullptr), _maxFrames(0), _quitRequestFrame(0), _savedDebugLevel(gDebugLevel) {
	// mkdtemp replaces the X characters in place, so this must be a writable array. The result
	// points into it and is copied to _root before the array goes out of scope.
	char templ[] = "/tmp/tavrino-test-XXXXXX";
	const char *root = mkdtemp(templ);
	if (!root)
		throw Common::FatalError("cannot create a temporary folder");
	_root = root;
	_gameDir = _root + "/game";
	_saveDir = _root + "/saves";
	_configFile = _root + "/tavrino.ini";
	mkdir(_gameDir.c_str(), 0755);
	mkdir(_saveDir.c_str(), 0755);
	if (FILE *f = fopen(_configFile.c_str(), "wb")) {
		fputs("[tavrino]\n", f);
		fclose(f);
	}

	// Kept under its own type as well, since setRecorder is not part of HeadlessSystem.
	TestSystem *sys = new TestSystem(_saveDir);
	_system = sys;
	// The folder is deleted after the test: its saves need not reach the disk.
	Common::DefaultSaveFileManager *saves = new Common::DefaultSaveFileManager(_saveDir);
	saves->setSyncWrites(false);
	_system->setSaveFileManager(saves);
	// The qualified call goes past the override in TestSystem, so the recorder wraps the real
	// mixer and can never end up forwarding to itself.
	_recorder.reset(new RecordingMixer(_system->Backends::HeadlessSystem::getMixer(), _system));
	// TAVRINO_CLOCK_START=N starts every test's clock at N, to play the tests across the wrap of
	// getMillis (event times, host.millis() and the sounds' times still count from the start).
	if (const char *start = getenv("TAVRINO_CLOCK_START"))
		_system->setClockStart((uint32)strtoul(start, nullptr, 0));
	// Done before the system is installed, so code that asks the installed system for its mixer
	// gets the recorder from the start.
	sys->setRecorder(_recorder.get());
#ifdef TAVRINO_TESTING_KEEPS_LAST_FRAME_ONLY
	_system->setKeepAllFrames(false);
#else
	// A fuzz target built without the fuzzer (fuzz/support/replay.cpp) shares this harness with
	// the tests, and asks for the fuzz build's host through the environment.
	_system->setKeepAllFrames(!getenv("TAVRINO_TESTING_KEEPS_LAST_FRAME_ONLY"));
#endif
	// The hook holds a plain pointer to this object; the destructor takes it off again.
	_system->setFrameHook(frameHook, this);
	Backends::installSystem(_system);

	// ConfMan is shared by the whole process, so settings of an earlier test are dropped before
	// this host's domain is made.
	ConfMan.clear();
	ConfMan.loadConfigFile(_configFile);
	ConfMan.addGameDomain(_target);
	ConfMan.setActiveDomain(_target);
	ConfMan.set("path", _gameDir, _target);
	ConfMan.set("savepath", _saveDir, _target);
	// Every host starts with the same seed, on which comparing the frames of two runs depends.
	ConfMan.setInt("random_seed", (int)Backends::HeadlessSystem::kDefaultRandomSeed, Common::ConfigManager::kTransientDomain);

	SearchMan.clear();
	SearchMan.setGameFolder(Common::FSNode(Common::Path(_gameDir)));

	// The quit state outlives an engine; a request left from an earlier test would otherwise still
	// stand. No meta engine is known yet, so the launch context gets null until createEngine fills
	// it in.
	Engine::resetQuitState();
	Engine::setLaunchContext(_target, nullptr);
}

// Takes down what the constructor set up. Anything that needs the system, such as the event
// manager's key maps, is dealt with before it is uninstalled, and the folder is deleted last.
TestHost::~TestHost() {
	Engine::resetQuitState();
	Engine::setLaunchContext(Common::String(), nullptr);
	// Only the global pointer is cleared. The engine belongs to the caller of createEngine, who
	// should have deleted it by now, while its system still existed.
	g_engine = nullptr;
	_system->setFrameHook(nullptr, nullptr);
	if (Common::EventManager *em = _system->getEventManager()) {
		if (Common::Keymapper *keymapper = em->getKeymapper())
			keymapper->cleanupGameKeymaps();
	}
	// The system holds a pointer to the recorder, so it has to go before the recorder is deleted
	// below.
	Backends::uninstallSystem(true);
	_system = nullptr;
	_recorder.reset();
	ConfMan.clear();
	SearchMan.clear();
	DebugMan.removeAllDebugChannels();
	gDebugLevel = _savedDebugLevel;
	// FTW_DEPTH visits the contents before their folder, as remove needs an empty one. FTW_PHYS
	// does not follow symbolic links, so a link a test made is removed and its target left alone.
	nftw(_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// The path always has a slash, the one added after the game folder. For "sub/data.bin" the part
// before the last slash is the game folder's "sub", which is made first. A failure to make it
// shows up when the file is opened.
bool TestHost::writeGameFile(const Common::String &name, const void *data, uint32 size) {
	Common::String path = _gameDir + "/" + name;
	uint32 slash = path.findLastOf('/');
	makeDirs(path.substr(0, slash));
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	// An empty file skips fwrite, so data may be null when size is 0.
	bool ok = size == 0 || fwrite(data, 1, size, f) == size;
	// fclose stands first so that the file is closed even after a short write. Its result counts
	// as well, because buffered data may only fail to reach the disk here.
	return fclose(f) == 0 && ok;
}

bool TestHost::writeGameFile(const Common::String &name, const Common::String &text) {
	return writeGameFile(name, text.c_str(), text.size());
}

uint32 TestHost::millis() {
	return _system->elapsedMillis();
}

void TestHost::advanceTime(uint32 ms) {
	_system->advanceTime(ms);
}

bool TestHost::loadEventScript(const Common::String &text, Common::String *errorMessage) {
	return _system->eventScript().parse(text, errorMessage);
}

// Writes one line of the script language: (10, 200, 100) becomes "f10 click 200 100". The result
// of the parse is not passed on, here or in the two methods below.
void TestHost::clickAfterFrame(int32 frame, int x, int y) {
	loadEventScript(Common::String::format("f%d click %d %d\n", frame, x, y));
}

void TestHost::keyAfterFrame(int32 frame, int keycode) {
	loadEventScript(Common::String::format("f%d key %d\n", frame, keycode));
}

void TestHost::quitAfterFrame(int32 frame) {
	loadEventScript(Common::String::format("f%d quit\n", frame));
}

// Frame 1 is element 0, so 0 is as invalid as a number past the end. The bound is the number of
// frames kept, which is smaller than the number presented when the system keeps only the last.
const Backends::RGBFrame &TestHost::frame(uint32 n) const {
	const Common::Array<Backends::RGBFrame> &all = _system->frames();
	if (n == 0 || n > all.size())
		throw Common::FatalError(Common::String::format("frame %u was not presented (%u frames)", n, all.size()));
	return all[n - 1];
}

Common::Array<byte> TestHost::palette() const {
	Common::Array<byte> pal(768, 0);
	_system->getPaletteManager()->grabPalette(pal.data(), 0, 256);
	return pal;
}

const Common::Array<PlayedSound> &TestHost::playedSounds() const {
	return _recorder->played;
}

Audio::Mixer *TestHost::mixer() {
	return _recorder.get();
}

// Asks the engine to quit once: a non-zero _quitRequestFrame blocks further requests, so it keeps
// the frame of the first one while the engine winds down. The limit is compared with the host's
// total frame count, not with frames since runEngine began. A limit of 0 means none.
void TestHost::frameHook(Backends::HeadlessSystem &system, void *refCon) {
	TestHost *host = (TestHost *)refCon;
	if (host->_maxFrames && system.frameCount() >= host->_maxFrames && !host->_quitRequestFrame) {
		host->_quitRequestFrame = system.frameCount();
		Engine::quitGame();
	}
}

// Debug channels, key maps and the launch context are in place before createInstance, so the
// engine's constructor can already rely on them.
Engine *TestHost::createEngine(const MetaEngine &meta, const ADGameDescription *desc) {
	DebugMan.addDebugChannels(meta.getDebugChannels());
	Common::Keymapper *keymapper = _system->getEventManager() ? _system->getEventManager()->getKeymapper() : nullptr;
	Common::KeymapArray keymaps = meta.initKeymaps(_target.c_str());
	for (Common::Keymap *k : keymaps) {
		// Each map is owned here until the keymapper takes it; without a keymapper it is deleted
		// at the end of the turn.
		Common::ScopedPtr<Common::Keymap> map(k);
		if (keymapper)
			keymapper->addGameKeymap(map.release());
	}
	Engine::setLaunchContext(_target, const_cast<MetaEngine *>(&meta));
	Engine *engine = nullptr;
	Common::Error e = meta.createInstance(_system, &engine, desc);
	// Takes ownership at once, so an engine that comes along with an error is deleted on the early
	// return.
	Common::ScopedPtr<Engine> made(engine);
	// EXPECT is used because the ASSERT macros return without a value and do not compile in a
	// function that returns a pointer.
	EXPECT_EQ(e.getCode(), Common::kNoError) << e.getDesc().c_str();
	if (e.getCode() != Common::kNoError)
		return nullptr;
	return made.release();
}

// Clears an earlier quit request, which could otherwise end this run at once. _quitRequestFrame
// keeps its value afterwards for framesAtQuitRequest, while the limit is lifted so that later
// frames cannot trigger a request.
Common::Error TestHost::runEngine(Engine *engine, uint32 maxFrames) {
	Engine::resetQuitState();
	_maxFrames = maxFrames;
	_quitRequestFrame = 0;
	Common::Error result = engine->run();
	_maxFrames = 0;
	return result;
}

void HostFixture::SetUp() {
	_host.reset(new TestHost());
}

void HostFixture::TearDown() {
	_host.reset();
}

Common::String sourcePath(const Common::String &relative) {
	if (relative.hasPrefix("/"))
		return relative;
	const char *src = getenv("TAVRINO_SOURCE_DIR");
	// A variable that is set but empty counts as unset and falls back to the built-in folder;
	// pluginDir follows the same rule.
	return Common::String(src && *src ? src : TAVRINO_SOURCE_DIR_DEFAULT) + "/" + relative;
}

Common::String pluginDir() {
	const char *dir = getenv("TAVRINO_PLUGIN_DIR");
	return dir && *dir ? Common::String(dir) : PluginManager::defaultPluginFolder();
}

void expectTwoRunsShowTheSameFrames(const MetaEngine &meta, const ADGameDescription *desc,
                                    bool (*writeGame)(const Common::String &gameDir, Common::String &events),
                                    uint32 maxFrames) {
	Common::Array<uint32> runs[2];
	for (Common::Array<uint32> &hashes : runs) {
		// Each turn has its own host and so a new folder, clock and configuration. The engine is
		// declared after the host and is therefore destroyed before it.
		TestHost host;
		Common::String events;
		ASSERT_TRUE(writeGame(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, desc));
		ASSERT_TRUE(engine);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), maxFrames).getCode());
		// The frames belong to the host and go with it at the end of the turn; their hashes stay.
		for (const Backends::RGBFrame &f : host.frames())
			hashes.push_back(frameHash(f));
	}
	// Without this, two runs that both stopped at once would compare equal and pass.
	ASSERT_GT(runs[0].size(), 100u);
	EXPECT_EQ(runs[0], runs[1]);
}

namespace {

// What one run on a host shows and plays: the picture of each frame it presents (its pixels as
// seen, the palette left aside) and each sound it starts, timed from the run's start.
struct RunRecord {
	// A total frame count of the host, not a length: a run of 500 frames that begins at frame 700
	// stops at 1200. 0 means no limit.
	uint32 stopAtFrame = 0;
	Common::Array<uint32> pictures;
	Common::Array<Common::String> sounds;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		RunRecord *r = (RunRecord *)refCon;
		r->pictures.push_back(pictureHash(system.lastFrame()));
		if (r->stopAtFrame && system.frameCount() >= r->stopAtFrame)
			Engine::quitGame();
	}
};

// Plays the game once on host from where its clock and frame count stand, with the events of
// the script moved to start there, for at most maxFrames frames.
void playOnce(TestHost &host, const MetaEngine &meta, const ADGameDescription *desc, const Common::String &events,
              uint32 maxFrames, RunRecord &record) {
	// Parsed into a script of its own, so that its times can be moved before the host sees the
	// events.
	Backends::EventScript script;
	ASSERT_TRUE(script.parse(events));
	// Only the events of script.events() are moved and added below; a dialog event would be lost
	// silently.
	ASSERT_TRUE(script.dialogEvents().empty()); // moved as the game's own below
	const uint32 startMillis = host.millis(), startFrame = host.frameCount();
	// Drops events that an earlier run on this host was left before reaching.
	host.events().clear();
	// Works on copies. An afterFrame of 0 or more marks an event tied to a frame, otherwise its
	// time counts. For a start at frame 700 and 8000 ms, "f10" moves to frame 710 and an event at
	// 2500 ms to 10500 ms.
	for (Backends::ScriptEvent e : script.events()) {
		if (e.afterFrame >= 0)
			e.afterFrame += (int32)startFrame;
		else
			e.atMillis += startMillis;
		host.events().add(e);
	}
	// The recorder's list grows over the host's whole life, so the sounds of this run are those
	// from this index on.
	const uint32 soundsBefore = host.playedSounds().size();
	record.stopAtFrame = maxFrames ? startFrame + maxFrames : 0;
	// Replaces the hook that TestHost installed, which is why runEngine below gets 0: its own
	// limit would have no effect. The hook points at record, so it is removed before returning
	// from a finished run.
	host.system().setFrameHook(&RunRecord::hook, &record);
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, desc));
	ASSERT_TRUE(engine);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	// Deleted while the hook is still set, so sounds and frames that come from closing the engine
	// belong to the run as well.
	engine.reset();
	host.system().setFrameHook(nullptr, nullptr);
	// As the host does once a game has ended.
	if (Common::Keymapper *keymapper = host.system().getEventManager()->getKeymapper())
		keymapper->cleanupGameKeymaps();
	for (uint32 i = soundsBefore; i < host.playedSounds().size(); i++) {
		const PlayedSound &s = host.playedSounds()[i];
		// Times are taken from the run's start: a sound at 8250 ms in a run begun at 8000 ms reads
		// "at 250 ms", as it would on a fresh host.
		record.sounds.push_back(Common::String::format("at %u ms: type %d, id %d, volume %d/%d%s, balance %d, %d Hz%s",
		                                               s.atMillis - startMillis, s.type, s.id, s.channelVolume,
		                                               s.typeVolume, s.typeMuted ? " muted" : "", s.balance,
		                                               s.streamRate, s.stereo ? " stereo" : ""));
	}
}

// Expects sound to be as loud as fresh, each tenth of a second (two runs' sound may lie a
// sample apart, as their clocks began at other milliseconds): music a synthesizer mixes shows
// here, not among the sounds started.
void expectTheSameLoudness(const Common::Array<int16> &fresh, const Common::Array<int16> &sound) {
	// Counts 16-bit values, two per sample frame: at 44100 Hz a tenth of a second is 8820. The
	// rate comes from the installed system, so a host must be alive during the call.
	const uint32 window = g_system->getMixer()->getOutputRate() / 10 * 2;
	const uint32 windows = MIN(fresh.size(), sound.size()) / window;
	// Only whole windows that both recordings have are compared, and the later one may lack at
	// most one. With 50 in the fresh run, 49 pass and 48 fail.
	EXPECT_GE(windows + 1, fresh.size() / window);
	for (uint32 w = 0; w < windows; w++) {
		uint64 expected = 0, heard = 0;
		for (uint32 i = w * window; i < (w + 1) * window; i++) {
			// Widened to int before taking the absolute value, as that of -32768 does not fit in
			// 16 bits.
			expected += (uint64)ABS<int>(fresh[i]);
			heard += (uint64)ABS<int>(sound[i]);
		}
		// Allows a twentieth of the expected sum plus 4 per value. For an average of 1000 that
		// accepts 946 to 1054; where the fresh run is silent, an average of up to 4 still passes.
		const uint64 allowed = expected / 20 + window * 4;
		// Both sides use additions because the sums are unsigned: expected - allowed would wrap
		// round in a quiet window.
		if (heard > expected + allowed || heard + allowed < expected) {
			ADD_FAILURE() << "the sound differs from " << w * 100 << " ms of the start: " << heard / window
			              << " on average where a fresh start has " << expected / window;
			// Stops at the first window that differs, since later ones would mostly repeat the
			// same failure.
			return;
		}
	}
}

} // End of anonymous namespace

void expectALaterRunPlaysAsAFreshOne(const MetaEngine &meta, const ADGameDescription *desc,
                                     bool (*writeGame)(const Common::String &gameDir, Common::String &events),
                                     const Common::StringArray &leaveAt, uint32 maxFrames) {
	RunRecord fresh;
	Common::Array<int16> freshSound;
	Common::Point freshMouse;
	{
		// This host lives in a block of its own, since it must be gone before the next one
		// installs its system. The results needed later are copied to the variables outside.
		TestHost host;
		// The hook hashes each picture as it is presented, so the frames themselves need not be
		// kept.
		host.system().setKeepAllFrames(false);
		host.system().setKeepSamples(true);
		freshMouse = host.system().mousePos();
		Common::String events;
		ASSERT_TRUE(writeGame(host.gameDir(), events));
		// An ASSERT inside playOnce only returns from playOnce; this wrapper makes the failure end
		// this function too.
		ASSERT_NO_FATAL_FAILURE(playOnce(host, meta, desc, events, maxFrames, fresh));
		freshSound = host.system().samples();
	}
	ASSERT_GT(fresh.pictures.size(), 100u);

	for (const Common::String &moment : leaveAt) {
		SCOPED_TRACE(("the runs before left at " + moment).c_str());
		TestHost host;
		host.system().setKeepAllFrames(false);
		Common::String events;
		ASSERT_TRUE(writeGame(host.gameDir(), events));
		// The added line returns to the launcher at the given moment, for example "f700 rtl".
		// writeGame has to end its script with a line break, or this would run into its last line.
		const Common::String left = events + moment + " rtl\n";
		for (int run = 0; run < 3; run++) {
			RunRecord earlier;
			ASSERT_NO_FATAL_FAILURE(playOnce(host, meta, desc, left, 0, earlier));
			// Checks that the run ended through the return to the launcher. A game that finished
			// by itself before the moment would not test what being left behind means.
			ASSERT_TRUE(Engine::shouldReturnToLauncher()) << "run " << run << " ended before it was left";
		}
		// The player's mouse stays where the left run's input put it; the new start's input finds
		// it where a fresh host has it, as its script expects.
		host.system().warpMouse(freshMouse.x, freshMouse.y);
		RunRecord later;
		// Switched on only now, so that the samples begin with this run and line up with the fresh
		// ones.
		host.system().setKeepSamples(true);
		ASSERT_NO_FATAL_FAILURE(playOnce(host, meta, desc, events, maxFrames, later));
		expectTheSameLoudness(freshSound, host.system().samples());
		// Counts the equal pictures from the start, which is also the zero-based index of the
		// first one that differs. The sizes are compared separately, to catch extra frames after a
		// complete match.
		uint32 same = 0;
		while (same < later.pictures.size() && same < fresh.pictures.size() && later.pictures[same] == fresh.pictures[same])
			same++;
		EXPECT_EQ(same, fresh.pictures.size()) << "the later run's frame " << same << " differs from a fresh run's";
		EXPECT_EQ(later.pictures.size(), fresh.pictures.size());
		EXPECT_EQ(later.sounds, fresh.sounds);
	}
}

// Undone from the newest change to the oldest, so a variable set twice gets its first value back.
// With X at a, then set to b and c, the saved values are a and b; b is restored first and a last.
ScopedEnvironment::~ScopedEnvironment() {
	for (uint32 i = _saved.size(); i-- > 0;) {
		if (_saved[i].wasSet)
			setenv(_saved[i].name.c_str(), _saved[i].value.c_str(), 1);
		else
			unsetenv(_saved[i].name.c_str());
	}
}

void ScopedEnvironment::set(const char *name, const char *value) {
	const char *old = getenv(name);
	// The old value is copied before setenv runs, which may invalidate the pointer from getenv.
	// wasSet keeps a variable that was empty apart from one that did not exist.
	_saved.push_back(Saved{ name, old ? old : "", old != nullptr });
	if (value)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

PipeWriter::PipeWriter(const Common::String &path, const std::string &text) {
	// Path and text are captured by value because the caller's strings may be gone before a reader
	// comes. this is captured as a pointer, so the object must stay where it is until the thread
	// has been joined.
	_thread = std::thread([this, path, text] {
		// An open to write without waiting succeeds once the pipe has a reader.
		while (!_finished) {
			const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
			if (fd >= 0) {
				// One write, with no retry, on a descriptor that does not block. Text larger than
				// the room in the pipe is written in part and reported as not written.
				_written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
				close(fd);
				return;
			}
			usleep(2000);
		}
	});
}

PipeWriter::~PipeWriter() {
	finish();
}

// The flag is looked at between attempts to open, so a waiting thread stops after its current
// pause. Joining comes before reading _written, which is a plain bool set by the thread. A second
// call, such as the destructor's, finds nothing to join and returns the same answer.
bool PipeWriter::finish() {
	_finished = true;
	if (_thread.joinable())
		_thread.join();
	return _written;
}

Common::String readTextFile(const Common::String &path) {
	Common::String text;
	Common::readNativeFile(path.c_str(), text);
	return text;
}

bool writeFile(const Common::String &path, const void *data, size_t size) {
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool ok = fwrite(data, 1, size, f) == size;
	// As in writeGameFile, the file is closed whatever fwrite returned, and a failed close counts
	// as a failed write.
	return fclose(f) == 0 && ok;
}

// The warning hook has no parameter for an object, so the live log is reached through this
// pointer.
WarningLog *WarningLog::_active = nullptr;

// press is kept as a pointer, not copied, so its text must outlive this object. The destructor
// clears the dialog runner without bringing back an earlier one, so the lives of two such objects
// must not overlap.
HeldDialogs::HeldDialogs(Backends::HeadlessSystem &system, uint32 millis, const char *press)
	: _system(system), _millis(millis), _press(press) {
	g_gui.setDialogRunner(&HeldDialogs::run, this);
}

HeldDialogs::~HeldDialogs() {
	g_gui.setDialogRunner(nullptr, nullptr);
}

void HeldDialogs::run(GUI::Dialog &dialog, void *refCon) {
	HeldDialogs *h = (HeldDialogs *)refCon;
	h->held++;
	// Time passes before the button is pressed, so the dialog is held for the full span either
	// way.
	h->_system.advanceTime(h->_millis);
	GUI::Widget *press = h->_press ? dialog.findWidget(h->_press) : nullptr;
	// The cast gives null both when no widget was found and when the widget is not a button; the
	// dialog is then simply closed below.
	if (GUI::ButtonWidget *button = dynamic_cast<GUI::ButtonWidget *>(press))
		button->click();
	// The click may have closed the dialog already.
	if (dialog.isOpen())
		dialog.close();
}

WarningLog::WarningLog(const char *prefix) : _prefix(prefix ? prefix : "") {
	assert(!_active);
	// Set before the hook is installed, so that the first warning finds its log.
	_active = this;
	Common::setWarningHook(hook);
	Common::setQuietWarnings(true);
}

WarningLog::~WarningLog() {
	Common::setWarningHook(nullptr);
	Common::setQuietWarnings(false);
	_active = nullptr;
}

void WarningLog::hook(const char *kind, const char *message) {
	(void)kind;
	if (_active && Common::String(message).hasPrefix(_active->_prefix))
		_active->messages.push_back(message);
}

Common::String findMediaLibrary(const Common::String &text) {
	static const char *const kNames[] = {"libavcodec.so", "libavutil.so", "libavformat.so", "libswscale.so",
	                                     "libfluidsynth.so", "libespeak-ng.so", "libFLAC.so", "libmpg123.so",
	                                     "libSDL2", "libfreetype.so", "libadplug",
	                                     // The host modules, which hold their libraries where those are static.
	                                     "libtavrino_avcodec.so", "libtavrino_fluidsynth.so", "libtavrino_espeak.so",
	                                     "libtavrino_flac.so", "libtavrino_mpg123.so", "libtavrino_sdl.so",
	                                     "libtavrino_freetype.so", "libtavrino_adplug.so"};
	// The order of the table decides, not the order in the text: if the text names libmpg123.so
	// first and libavcodec.so later, the answer is libavcodec.so. Some names stop before ".so"
	// because a version can come between, as in libSDL2-2.0.so.0.
	for (const char *name : kNames) {
		if (text.contains(name))
			return name;
	}
	return Common::String();
}

Common::String programCommand(const Common::String &path) {
	const Common::String runner = TAVRINO_TEST_PROGRAM_RUNNER;
	return runner.empty() ? path : runner + " " + path;
}

Common::String userFoldersIn(const Common::String &root) {
	return "XDG_CONFIG_HOME=" + root + "/config XDG_DATA_HOME=" + root + "/data ";
}

ConsoleReply typeConsoleLine(GUI::Debugger &console, const char *line) {
	// Emptied first, so that printed holds the answer to this line alone.
	console.clearTranscript();
	ConsoleReply r;
	r.staysOpen = console.executeCommand(line);
	r.printed = console.getTranscript();
	return r;
}

} // End of namespace Testing
