// The disc animation player over an animation file: the input is the file, played on the
// animation stage in the mode the choice byte picks (value % 5) with 0 to 3 held-picture
// streams (bits 3-4), until the stream ends.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/cdi_game.h"
#include "fixtures/rla_stage.h"
#include "quon/quon.h"

using namespace QuonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	const QuonFixtures::Bytes plain = rlaFile({ rlaPalette(40), rlaPicture(3), rlaPicture(4) }, 2);
	seeds.add("plain", chosen(0x00, plain));
	seeds.add("held", chosen(0x09, rlaFile({ rlaPicture(7), rlaPalette(20), rlaPicture(3), rlaPicture(4) }, 1)));
	seeds.add("demo", chosen(0x03, rlaFile({ rlaPalette(10), rlaPicture(3), rlaPalette(20), rlaPicture(4) }, 1)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const QuonFixtures::Bytes input(c.rest, c.rest + c.restSize);
	inCDiGame([&](Quon::QuonEngine &e, Testing::TestHost &host) {
		RlaStage stage(e);
		if (!host.writeGameFile("fuzz.rtf", input.data(), input.size()) || e.dsInit(1, 0, 1) != 0)
			return;
		const uint32 labels[4] = { kRlaStart, kRlaStart | 1, kRlaStart | 2, kRlaStart };
		const uint16 numbers[4] = { 1, 2, 3, 4 };
		const int16 mode = (int16)(c.value % 5);
		const int16 streams = (int16)((c.value >> 3) & 3);
		if (e.initRla("fuzz.rtf", kRlaFirstRecord, 0, streams, labels, numbers, mode) == 0) {
			Fuzz::keep((uint32)e.doRla(kRlaStart, nullptr));
			e.termRla();
		}
		e.releaseRlaMemory(false);
		e.dsTerm();
	});
}
