// The full-motion award of the letter prize over its award file: the input is "winfmv.rtf".
// The last letter of a set is awarded with full-motion video: the lead-in and the letter
// animation are sized from the file's maps and played from it (the clip files hold no clip, the
// letters' file no animation), until the award ends.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/cdi_game.h"
#include "fixtures/letter_level.h"
#include "fixtures/rla_stage.h"
#include "quon/festrel/festrel.h"

using namespace QuonFixtures;
using Festrel::FestrelEngine;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("award", awardFile(12));
	seeds.add("short", awardFile(1));
	seeds.add("mpeg-letter", awardFile(2, 0x40));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const QuonFixtures::Bytes input(data, data + size);
	inCDiGame([&](Quon::QuonEngine &engine, Testing::TestHost &host) {
		FestrelEngine &e = static_cast<FestrelEngine &>(engine);
		RlaStage stage(e);
		if (!host.writeGameFile("winfmv.rtf", input.data(), input.size()) || !e.initInput() || e.dsInit(2, 1, 1) != 0)
			return;
		e._fmvAvailable = 1;
		e._lettersWon = 14;
		Fuzz::keep((uint32)e.winALetter(12));
		e.dsTerm();
	});
}
