/*
 * Plays a fixture game under the headless system, with one of its files or a saved game taken from
 * the input. gameFiles builds the game once and caches it, and play copies the cached files into a
 * new TestHost for each run, so changes made by an earlier input do not carry over. While the
 * engine runs, frameHook works on the Run that play handed it: it loads or captures a save at
 * saveFrame and asks for the quit at the frame limit. Seeds are numbered from the same cache, so a
 * choice byte means the same file there and in a fuzz run.
 */
#include "engine_target.h"

#include "backends/headless/headless-system.h"
#include "common/error.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace Fuzz {

namespace {

// The state frameHook gets through refCon. Its pointers only borrow: save and capture must outlive
// play, and engine is valid only until play returns.
struct Run {
	const EngineGame *game = nullptr;
	Engine *engine = nullptr;
	const byte *save = nullptr;  // the fuzzed save, or null
	size_t saveSize = 0;
	bool saveDone = false;
	Bytes *capture = nullptr;    // when set, the engine's save at saveFrame goes here
};

// Leaves out untouched when the engine refuses to save, so a capture that fails stays empty and
// gives no seed.
bool savePayload(Engine &engine, Bytes &out) {
	Common::MemoryWriteStreamDynamic s(DisposeAfterUse::YES);
	if (engine.saveGameStream(&s).getCode() != Common::kNoError)
		return false;
	out.assign(s.getData(), s.getData() + s.size());
	return true;
}

void loadFuzzedSave(Run &r) {
	Bytes before;
	// Without a payload from before the load there is nothing to compare with, so the load is
	// skipped.
	if (!savePayload(*r.engine, before))
		return;
	Common::MemoryReadStream in(r.save, (uint32)r.saveSize);
	const Common::ErrorCode code = r.engine->loadGameStream(&in).getCode();
	if (code == Common::kNoError)
		return;
	if (code != r.game->loadFailure) {
		fprintf(stderr, "a damaged save gave error %d, not %d\n", (int)code, (int)r.game->loadFailure);
		abort();
	}
	Bytes after;
	// The payloads are compared byte for byte, so an engine played here must write the same bytes
	// whenever its state is the same.
	if (!savePayload(*r.engine, after) || after != before) {
		fprintf(stderr, "a save that failed to load changed the running game\n");
		abort();
	}
}

void frameHook(Backends::HeadlessSystem &system, void *refCon) {
	Run &r = *(Run *)refCon;
	if (r.game->saveFrame && !r.saveDone && system.frameCount() >= r.game->saveFrame) {
		// Set before the load, so that a frame shown during the load would not start it a second
		// time.
		r.saveDone = true;
		if (r.save)
			loadFuzzedSave(r);
		if (r.capture)
			savePayload(*r.engine, *r.capture);
	}
	if (system.frameCount() >= r.game->frames)
		Engine::quitGame();
}

bool readFile(const std::string &path, Bytes &out) {
	std::ifstream in(path, std::ios::binary);
	out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return !in.bad();
}

// The fixture game's files and event script, written once and kept in memory: writing the
// game afresh (drawing its pictures) would take as long as playing it.
struct GameFiles {
	std::vector<std::pair<std::string, Bytes> > files;
	Common::String events;
};

const GameFiles &gameFiles(const EngineGame &game) {
	// The cache holds one game and knows it by its address, so the EngineGame must stay alive and
	// unchanged between inputs.
	static GameFiles cache;
	static const EngineGame *cached = nullptr;
	if (cached == &game)
		return cache;
	Testing::TestHost host;
	cache = GameFiles();
	if (!game.writeGame(host, cache.events)) {
		fprintf(stderr, "the fixture game cannot be written\n");
		abort();
	}
	for (const Common::String &name : listGameFiles(host.gameDir())) {
		Bytes bytes;
		if (!readFile(std::string((host.gameDir() + "/" + name).c_str()), bytes))
			abort();
		cache.files.push_back(std::make_pair(std::string(name.c_str()), bytes));
	}
	if (cache.files.empty())
		abort();
	cached = &game;
	return cache;
}

// Writes the game, replaces the chosen file (unless a save is fuzzed) and runs the engine.
void play(const EngineGame &game, Run &run, const Choice *replace) {
	const GameFiles &files = gameFiles(game);
	Testing::TestHost host;
	// The modulo maps every choice byte to a file: with 5 files, byte 7 replaces file 2. With no
	// replacement the index is one past the last file, so the loop never matches it and never
	// reads the null replace.
	const size_t chosenFile = replace ? replace->value % files.files.size() : files.files.size();
	for (size_t i = 0; i < files.files.size(); i++) {
		const Bytes &bytes = files.files[i].second;
		const bool ok = i == chosenFile ? host.writeGameFile(files.files[i].first.c_str(), replace->rest, (uint32)replace->restSize)
		                                : host.writeGameFile(files.files[i].first.c_str(), bytes.data(), (uint32)bytes.size());
		if (!ok)
			abort();
	}
	if (!host.loadEventScript(files.events))
		abort();
	// Declared after host, so the engine is deleted while the host it was made with still exists.
	Common::ScopedPtr<Engine> engine(game.createEngine(host));
	if (!engine)
		return;
	run.engine = engine.get();
	host.system().setFrameHook(frameHook, &run);
	// The quit state is shared by all engines, and the previous run ended by setting it.
	Engine::resetQuitState();
	engine->run();
	host.system().setFrameHook(nullptr, nullptr);
}

} // End of anonymous namespace

Common::StringArray listGameFiles(const Common::String &gameDir) {
	namespace fs = std::filesystem;
	std::vector<std::string> names;
	const fs::path root(gameDir.c_str());
	for (const fs::directory_entry &e : fs::recursive_directory_iterator(root))
		if (e.is_regular_file())
			names.push_back(fs::relative(e.path(), root).generic_string());
	// Directory iteration has no fixed order; sorting ties a choice byte to the same file on every
	// machine.
	std::sort(names.begin(), names.end());
	Common::StringArray out;
	for (const std::string &n : names)
		out.push_back(Common::String(n.c_str()));
	return out;
}

void prepareEngineGame(const EngineGame &game) {
	gameFiles(game);
}

void writeEngineSeeds(const EngineGame &game, Seeds &seeds) {
	const GameFiles &files = gameFiles(game);
	// Stops before kSaveChoice, since a choice byte from there up would be taken as a saved game.
	for (size_t i = 0; i < files.files.size() && i < kSaveChoice; i++) {
		std::string name = files.files[i].first;
		std::replace(name.begin(), name.end(), '/', '_');
		seeds.add(name, chosen((uint8)i, files.files[i].second));
	}
	if (game.saveFrame) {
		Bytes save;
		Run run;
		run.game = &game;
		run.capture = &save;
		play(game, run, nullptr);
		if (!save.empty())
			seeds.add("saved-game", chosen(kSaveChoice, save));
	}
}

void runEngineInput(const EngineGame &game, const byte *data, size_t size) {
	// An empty input gives choice 0 and no rest, so it plays the game with its first file empty.
	const Choice c = choose(data, size);
	Run run;
	run.game = &game;
	if (c.value >= kSaveChoice) {
		if (!game.saveFrame)
			return;
		run.save = c.rest;
		run.saveSize = c.restSize;
		play(game, run, nullptr);
	} else {
		play(game, run, &c);
	}
}

} // End of namespace Fuzz
