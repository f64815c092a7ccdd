// A save file of the mover game loaded while the game runs: the settings record, the VM ranges,
// the screen records with their grids and objects; a file that cannot be used leaves the
// module started afresh, and the game then steps and saves again: a save that loads.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/mover_game.h"
#include "vemra/vemra.h"

namespace {

// The mover game a few steps on, saved in slot 1; the bytes of that file.
VemraFixtures::Bytes savedGame(int steps) {
	Testing::TestHost host;
	const VemraFixtures::Bytes file = VemraFixtures::MoverGame::runFile();
	host.writeGameFile("vemra.exe", file.data(), file.size());
	Vemra::VemraEngine engine(&host.system(), Vemra::vemraGameDescription());
	if (!engine.init("vemra.exe"))
		return VemraFixtures::Bytes();
	for (int i = 0; i < steps; i++)
		engine.update(Common::Point(), Common::Point(100, 4), Common::Point(100, 4), i == 1 ? 130 : 14, 14, 14, true);
	engine.writeSaveFile(1);
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading("VEMRA1.sav"));
	VemraFixtures::Bytes b;
	if (in) {
		b.resize((uint32)in->size());
		in->read(b.data(), b.size());
	}
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("start", savedGame(0));
	seeds.add("moving", savedGame(6));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	const VemraFixtures::Bytes file = VemraFixtures::MoverGame::runFile();
	if (!host.writeGameFile("vemra.exe", file.data(), file.size()))
		return;
	{
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving("VEMRA1.sav", true));
		if (!out)
			return;
		out->write(data, (uint32)size);
		out->finalize();
	}
	Vemra::VemraEngine engine(&host.system(), Vemra::vemraGameDescription());
	if (!engine.init("vemra.exe"))
		return;
	uint32 sum = engine.loadSaveFile(1) ? 1 : 0;
	for (int i = 0; i < 3; i++)
		sum += engine.update(Common::Point(), Common::Point(100, 4), Common::Point(100, 4), 130, 14, 14, true);
	// Whatever the game goes on from, the save it makes of it loads.
	if (engine.writeSaveFile(2) && !engine.shouldQuit() && !engine.loadSaveFile(2))
		abort();
	Fuzz::keep(sum + engine.objects.size());
}
