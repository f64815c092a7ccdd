// The level table of the games that read it from a file.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/level_writer.h"
#include "selvarium/selvarium.h"

using namespace SelvariumTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<LevelRow> rows;
	rows.push_back(LevelRow{ "CD", "menu", "Menu" });
	rows.push_back(LevelRow{ "HD", "one", "Level_One" });
	rows.push_back(LevelRow{ "CD", "two", "Level_Two" });
	seeds.add("three", writeLevelIni(rows));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	host.writeGameFile("kandrels.wbm", data, (uint32)size);
	// This matches the seed's row for "two", so that level has a script to find, while nothing is
	// written here for "menu" or "one". Both files are stored before the engine is created.
	host.writeGameFile("two/script.lst", "[warp]:a.vr\n");
	GameBuilder game(host);
	Common::ScopedPtr<Selvarium::SelvariumEngine> engine(game.engine("kandrelmoor"));
	if (!engine)
		return;
	// The script is fetched through the level itself, but the label is looked up again by the
	// level's script name.
	for (const Selvarium::SelvariumEngine::Level &level : engine->levels())
		keep(engine->getLevelScript(level).size() + engine->getLevelLabel(level.script).size());
}
