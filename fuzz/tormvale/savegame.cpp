// The saved-game reader: the input is the payload of a saved game, loaded into an engine running
// the saved-game fixture game. A payload that loads is played for a few script passes and saved
// again.

#include "fuzz.h"

#include "audio/mididrv.h"
#include "audio/softsynth/softsynth.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/save_games.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/tormvale.h"

namespace {

MidiDriver *makeDriver() {
	return new MidiDriver_Recording();
}

// One host and game folder for the whole run.
Testing::TestHost &host() {
	static Testing::TestHost *h = nullptr;
	if (!h) {
		MidiDriver::setTestFactory(&makeDriver);
		h = new Testing::TestHost();
		TormvaleFixtures::writeSaveTestGame(h->gameDir());
	}
	return *h;
}

Tormvale::TormvaleEngine *startEngine() {
	static Tormvale::TormvaleMetaEngine meta;
	Tormvale::TormvaleEngine *e = static_cast<Tormvale::TormvaleEngine *>(
	    host().createEngine(meta, Tormvale::tormvaleGameDescription(Tormvale::kEditionEnglish)));
	e->startUp();
	return e;
}

Fuzz::Bytes saveOf(Tormvale::TormvaleEngine &e) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	e.saveGameStream(&out);
	return Fuzz::Bytes(out.getData(), out.getData() + out.size());
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	{
		Common::ScopedPtr<Tormvale::TormvaleEngine> e(startEngine());
		TormvaleFixtures::buildSaveTestScene(*e);
		seeds.add("scene", saveOf(*e));
	}
	{
		// Where the palette tasks stand: a fade in from black over 100 ticks and an alarm every
		// 7 ticks, 20 frames of 2 ticks in.
		Common::ScopedPtr<Tormvale::TormvaleEngine> e(startEngine());
		TormvaleFixtures::buildSaveTestScene(*e);
		e->startPaletteTask(3, 0, 0, 7);
		e->startPaletteTask(7, 0, 1, 100);
		for (int i = 0; i < 20; i++) {
			e->_frameTicks = 2;
			e->updatePaletteTasks();
		}
		seeds.add("palette-tasks", saveOf(*e));
	}
	{
		Common::ScopedPtr<Tormvale::TormvaleEngine> e(startEngine());
		e->clearActors();
		e->clearInventoryItems();
		e->initDialog();
		e->clearScriptPrograms();
		seeds.add("empty", saveOf(*e));
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::ScopedPtr<Tormvale::TormvaleEngine> e(startEngine());
	Common::MemoryReadStream in(data, (uint32)size);
	if (e->loadGameStream(&in).getCode() != Common::kNoError)
		return;
	e->_frameTicks = 3;
	for (int i = 0; i < 3; i++) {
		e->updateActors();
		e->runScripts(0);
	}
	keep((uint32)saveOf(*e).size());
}
