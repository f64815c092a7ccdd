// A frame of the tovan demo game (tick, draw and present), beside the copy of a 32-bit frame of
// its size; and the share of a core its sound (FM music and samples) takes to mix. The frames
// that save or load the game, open the save panel or enter another scene are timed apart, each
// beside the least its own work needs: a save beside writing a file of a save's size through the
// save-file manager, a load beside reading one, an opening of the panel beside listing the saves
// and reading the headers the panel shows, a scene change beside the copy of a frame.
#include "bench.h"
#include "demo_frames.h"

#include "common/ptr.h"
#include "common/savefile.h"
#include "engines/savecontainer.h"
#include "fixtures/demo_game.h"
#include "tovan/detection.h"
#include "tovan/tovan.h"
#include "tovan/metaengine.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

// The save-file manager of the test host, counting the files it writes and reads whole, and the
// listings of its folder.
class CountingSaves : public Common::DefaultSaveFileManager {
public:
	explicit CountingSaves(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {
		setSyncWrites(false);
	}
	Common::OutSaveFile *openForSaving(const Common::String &name, bool compress) override {
		++saved;
		return Common::DefaultSaveFileManager::openForSaving(name, compress);
	}
	Common::InSaveFile *openForLoading(const Common::String &name) override {
		++loaded;
		return Common::DefaultSaveFileManager::openForLoading(name);
	}
	Common::StringArray listSavefiles(const Common::String &pattern) override {
		++listed;
		return Common::DefaultSaveFileManager::listSavefiles(pattern);
	}
	uint32 saved = 0, loaded = 0, listed = 0;
};

enum FrameKind { kPlainFrame, kSaveFrame, kLoadFrame, kListFrame, kSceneFrame };

// What the frame just presented did, from what changed since the one before.
struct FrameWatch {
	CountingSaves *saves = nullptr;
	const Tovan::TovanEngine *engine = nullptr;
	uint32 saved = 0, loaded = 0, listed = 0, scene = 0;
	// Whether a frame of this run was seen: the first one timed has nothing to compare with
	// (the frames before it, which enter the first scene and save it, are not timed).
	bool seen = false;

	static int kindOf(void *refCon) {
		FrameWatch &w = *(FrameWatch *)refCon;
		const uint32 scene = w.engine ? w.engine->currentSceneNumber() : 0;
		// A load changes the scene too, and entering a scene may save the game on its own. A
		// frame that lists the saves and writes none opens the save panel (the header of each
		// save listed is read, but no save whole); a save may list the folder too, looking for
		// a free name for its temporary file.
		int kind = kPlainFrame;
		if (!w.seen)
			w.seen = true;
		else if (w.saves && w.saves->loaded != w.loaded)
			kind = kLoadFrame;
		else if (w.saves && w.saves->listed != w.listed && w.saves->saved == w.saved)
			kind = kListFrame;
		else if (scene != w.scene)
			kind = kSceneFrame;
		else if (w.saves && w.saves->saved != w.saved)
			kind = kSaveFrame;
		if (w.saves) {
			w.saved = w.saves->saved;
			w.loaded = w.saves->loaded;
			w.listed = w.saves->listed;
		}
		w.scene = scene;
		return kind;
	}
};

FrameWatch g_watch;

Engine *startTovanDemo(Testing::TestHost &host) {
	Common::String events;
	if (!TovanFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
		return nullptr;
	CountingSaves *saves = new CountingSaves(host.saveDir());
	host.system().setSaveFileManager(saves);
	g_watch = FrameWatch();
	g_watch.saves = saves;
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Tovan::TovanMetaEngine meta;
	Engine *engine = host.createEngine(meta, Tovan::tovanGameDescription());
	g_watch.engine = (const Tovan::TovanEngine *)engine;
	return engine;
}

void demoFramesOf(benchmark::State &state, int kind) {
	Bench::playDemo(state, Bench::DemoFrame, startTovanDemo, 30, &FrameWatch::kindOf, &g_watch, kind);
}

void BM_TovanDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4", 2);
	demoFramesOf(state, kPlainFrame);
}
BENCHMARK(BM_TovanDemoFrame)->UseManualTime();

// The demo saves, loads, opens the save panel and changes scenes a few times a run: a few runs
// of it give enough of each.
void BM_TovanDemoSave(benchmark::State &state) {
	Bench::floorIs(state, "BM_WriteSaveFile", 2);
	demoFramesOf(state, kSaveFrame);
}
BENCHMARK(BM_TovanDemoSave)->UseManualTime()->Iterations(8);

void BM_TovanDemoLoad(benchmark::State &state) {
	Bench::floorIs(state, "BM_ReadSaveFile", 2);
	demoFramesOf(state, kLoadFrame);
}
BENCHMARK(BM_TovanDemoLoad)->UseManualTime()->Iterations(8);

void BM_TovanDemoSavePanel(benchmark::State &state) {
	Bench::floorIs(state, "BM_ListSaveHeaders", 2);
	demoFramesOf(state, kListFrame);
}
BENCHMARK(BM_TovanDemoSavePanel)->UseManualTime()->Iterations(8);

void BM_TovanDemoSceneChange(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4");
	demoFramesOf(state, kSceneFrame);
}
BENCHMARK(BM_TovanDemoSceneChange)->UseManualTime()->Iterations(8);

// The demo's sound, mixed while it plays: seconds of mixing per second of sound.
void BM_TovanDemoSound(benchmark::State &state) {
	Bench::playDemo(state, Bench::DemoSound, startTovanDemo);
}
BENCHMARK(BM_TovanDemoSound)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

// The bytes of a saved game of the demo (its header with the 32 KB thumbnail, and the payload):
// its saves take 55 to 87 KB, the one the player makes the most.
const uint32 kSaveBytes = 88 * 1024;

Common::String benchFolder() {
	char path[] = "/tmp/tavrino-bench-XXXXXX";
	const char *made = mkdtemp(path);
	return made ? Common::String(made) : Common::String("/tmp");
}

void BM_WriteSaveFile(benchmark::State &state) {
	const Common::String folder = benchFolder();
	Common::DefaultSaveFileManager saves(folder);
	saves.setSyncWrites(false);
	Common::Array<byte> bytes(kSaveBytes, 0x5A);
	for (auto _ : state) {
		Common::ScopedPtr<Common::OutSaveFile> out(saves.openForSaving("bench.sav", false));
		out->write(bytes.data(), (uint32)bytes.size());
		out->finalize();
	}
	saves.removeSavefile("bench.sav");
	rmdir(folder.c_str());
}
BENCHMARK(BM_WriteSaveFile);

void BM_ReadSaveFile(benchmark::State &state) {
	const Common::String folder = benchFolder();
	Common::DefaultSaveFileManager saves(folder);
	saves.setSyncWrites(false);
	{
		Common::Array<byte> bytes(kSaveBytes, 0x5A);
		Common::ScopedPtr<Common::OutSaveFile> out(saves.openForSaving("bench.sav", false));
		out->write(bytes.data(), (uint32)bytes.size());
		out->finalize();
	}
	for (auto _ : state) {
		Common::ScopedPtr<Common::InSaveFile> in(saves.openForLoading("bench.sav"));
		benchmark::DoNotOptimize(in.get());
	}
	saves.removeSavefile("bench.sav");
	rmdir(folder.c_str());
}
BENCHMARK(BM_ReadSaveFile);

// The saves the demo's panel lists when it opens the second time: the autosave and the player's
// save, each its header with the thumbnail and the payload, listed and their headers read as the
// panel does.
void BM_ListSaveHeaders(benchmark::State &state) {
	const Common::String folder = benchFolder();
	Common::DefaultSaveFileManager saves(folder);
	saves.setSyncWrites(false);
	const struct {
		const char *name, *description;
		uint32 bytes;
	} kSaves[] = {{"tovan.000", "Autosave", 56 * 1024}, {"tovan.001", "Save 2", kSaveBytes}};
	const uint32 kThumbnailBytes = 32 * 1024;
	for (const auto &save : kSaves) {
		ExtendedSavegameHeader header;
		header.engineId = "tovan";
		header.description = save.description;
		header.thumbnailData.resize(kThumbnailBytes, 0x5A);
		Common::Array<byte> payload(save.bytes - kThumbnailBytes, 0x5A);
		Common::ScopedPtr<Common::OutSaveFile> out(saves.openForSaving(save.name, false));
		SaveContainer::writeHeader(*out, header);
		out->write(payload.data(), (uint32)payload.size());
		out->finalize();
	}
	for (auto _ : state) {
		const Common::StringArray names = saves.listSavefiles("tovan.###");
		for (const Common::String &name : names) {
			ExtendedSavegameHeader header;
			benchmark::DoNotOptimize(SaveContainer::findHeaderFields(saves, name, header));
			benchmark::DoNotOptimize(header.description.c_str());
		}
	}
	for (const auto &save : kSaves)
		saves.removeSavefile(save.name);
	rmdir(folder.c_str());
}
BENCHMARK(BM_ListSaveHeaders);

} // End of anonymous namespace
