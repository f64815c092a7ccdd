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

namespace Fuzz {

namespace {

struct Run {
	const EngineGame *game = nullptr;
	Engine *engine = nullptr;
	const byte *save = nullptr;  // the fuzzed save, or null
	size_t saveSize = 0;
	bool saveDone = false;
	Bytes *capture = nullptr;    // when set, the engine's save at saveFrame goes here
};

bool savePayload(Engine &engine, Bytes &out) {
	Common::MemoryWriteStreamDynamic s(DisposeAfterUse::YES);
	if (engine.saveGameStream(&s).getCode() != Common::kNoError)
		return false;
	out.assign(s.getData(), s.getData() + s.size());
	return true;
}

void loadFuzzedSave(Run &r) {
	Bytes before;
	if (!savePayload(*r.engine, before))
		return;
	Common::MemoryReadStream in(r.save, (uint32)r.saveSize);
	const Common::ErrorCode code = r.engine->loadGameStream(&in).getCode();
	if (code == Common::kNoError)
		return;
	if (code != Common::kReadingFailed) {
		fprintf(stderr, "a damaged save gave error %d, not %d\n", (int)code, (int)Common::kReadingFailed);
		abort();
	}
	Bytes after;
	if (!savePayload(*r.engine, after) || after != before) {
		fprintf(stderr, "a save that failed to load changed the running game\n");
		abort();
	}
}

void frameHook(Backends::HeadlessSystem &system, void *refCon) {
	Run &r = *(Run *)refCon;
	if (r.game->saveFrame && !r.saveDone && system.frameCount() >= r.game->saveFrame) {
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

bool writeFile(const std::string &path, const byte *data, size_t size) {
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write((const char *)data, (std::streamsize)size);
	return out.good();
}

// Writes the game, replaces the chosen file (unless a save is fuzzed) and runs the engine.
void play(const EngineGame &game, Run &run, const Choice *replace) {
	Testing::TestHost host;
	Common::String events;
	if (!game.writeGame(host, events)) {
		fprintf(stderr, "the fixture game cannot be written\n");
		abort();
	}
	if (replace) {
		const Common::StringArray files = listGameFiles(host.gameDir());
		if (files.empty())
			abort();
		const Common::String &name = files[replace->value % files.size()];
		if (!writeFile(std::string((host.gameDir() + "/" + name).c_str()), replace->rest, replace->restSize))
			abort();
	}
	if (!host.loadEventScript(events))
		abort();
	Common::ScopedPtr<Engine> engine(game.createEngine(host));
	if (!engine)
		return;
	run.engine = engine.get();
	host.system().setKeepAllFrames(false);
	host.system().setFrameHook(frameHook, &run);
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
	std::sort(names.begin(), names.end());
	Common::StringArray out;
	for (const std::string &n : names)
		out.push_back(Common::String(n.c_str()));
	return out;
}

void writeEngineSeeds(const EngineGame &game, Seeds &seeds) {
	{
		// One host at a time: this one is gone before the game runs for the save.
		Testing::TestHost host;
		Common::String events;
		if (!game.writeGame(host, events))
			abort();
		const Common::StringArray files = listGameFiles(host.gameDir());
		for (uint i = 0; i < files.size() && i < kSaveChoice; i++) {
			Bytes bytes;
			if (!readFile(std::string((host.gameDir() + "/" + files[i]).c_str()), bytes))
				abort();
			Common::String name = files[i];
			for (uint j = 0; j < name.size(); j++)
				if (name[j] == '/')
					name.setChar('_', j);
			seeds.add(std::string(name.c_str()), chosen((uint8)i, bytes));
		}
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
