// A game file as the player's save folder holds it: checked as the Open item checks it, then,
// when the check keeps it, read into the game and written back out.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/game_file_writer.h"
#include "fixtures/shell_screen.h"

using DravFixtures::GameFile;

void Fuzz::writeSeeds(Seeds &seeds) {
	GameFile empty;
	seeds.add("empty", empty.bytes());
	seeds.add("varied", GameFile::varied().bytes());
	const std::vector<byte> varied = GameFile::varied().bytes();
	seeds.add("ends-early", std::vector<byte>(varied.begin(), varied.begin() + 200));
	GameFile lastStage = GameFile::varied();
	lastStage.metapuzzleStage = 1;
	lastStage.currentPuzzle = 100;
	lastStage.storyFlags = 15;
	seeds.add("last-stage", lastStage.bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host("drav-mac");
	{
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving("drav-mac-Fuzz.001", false));
		if (!out)
			return;
		out->write(data, size);
		out->finalize();
	}
	DravFixtures::ShellScreen shell;
	Drav::DravGame &game = shell.game;
	game.basic.reset(new Drav::DravBasic());
	game.basic->setToolbox(game.toolbox.get());
	// A refused file's message is answered with the Return key.
	host.events().addKey(host.millis() + 100, 13);
	game.openDialogName = Common::U32String("drav-mac-Fuzz.001");
	game.writeSaveFile();
	if (game.openDialogName.empty())
		return;
	game.openGame();
	game.gameFileName = Common::U32String("drav-mac-Back.002");
	game.saveGame();
	uint32 sum = (uint32)game.storyNextPage + (uint32)game.sunMapTileIds[81];
	for (int16 i = 1; i <= 100; i++)
		sum += game.basic->indexRaw(2, i).size();
	Fuzz::keep(sum);
}
