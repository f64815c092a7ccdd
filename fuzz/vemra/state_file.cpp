// The state file of the mover game read at the start of a run (its settings record and VM
// ranges), carried along by a module change and written again on the way out.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/mover_game.h"
#include "vemra/vemra.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	Testing::TestHost host;
	const VemraFixtures::Bytes file = VemraFixtures::MoverGame::runFile();
	host.writeGameFile("vemra.exe", file.data(), file.size());
	{
		Vemra::VemraEngine engine(&host.system(), Vemra::vemraGameDescription());
		if (!engine.init("vemra.exe"))
			return;
		engine.vm.memory().setU32(VemraFixtures::MoverGame::clickCounter(), 5);
		engine.loadModule(0);
	}
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading("VEMRA0.SAV"));
	if (!in)
		return;
	VemraFixtures::Bytes b;
	b.resize((uint32)in->size());
	in->read(b.data(), b.size());
	seeds.add("state", b);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	const VemraFixtures::Bytes file = VemraFixtures::MoverGame::runFile();
	if (!host.writeGameFile("vemra.exe", file.data(), file.size()))
		return;
	{
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving("VEMRA0.SAV", true));
		if (!out)
			return;
		out->write(data, (uint32)size);
		out->finalize();
	}
	Vemra::VemraEngine engine(&host.system(), Vemra::vemraGameDescription());
	uint32 sum = engine.init("vemra.exe") ? 1 : 0;
	if (engine.gameLoaded) {
		sum += engine.update(Common::Point(), Common::Point(), Common::Point(), 14, 14, 14, true);
		sum += engine.loadModule(0) ? 1 : 0;
		engine.freshStart = true;
		sum += engine.writeStateFile() ? 1 : 0;
	}
	Fuzz::keep(sum + engine.vm.memory().getU32(VemraFixtures::MoverGame::clickCounter()));
}
