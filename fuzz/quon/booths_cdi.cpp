// The CD-i booth screens over a booths library: the input's first byte picks the screen (a
// booth or the main entrance); the rest is the archive, put into raw CD-i sectors. The screen is
// loaded as its opening loads it (its cycle sets and colours moved up), its members taken, its
// colours faded in, its pictures drawn into a page, its colour groups highlighted and put back,
// its cycle set copied and cycled, and the screen closed.

#include "fuzz.h"
#include "plausible.h"

#include "testing/testing.h"

#include "fixtures/booth_cdi.h"
#include "fixtures/cdi_game.h"
#include "fixtures/qnb_writer.h"
#include "quon/festrel/festrel.h"

using namespace QuonFixtures;
using Festrel::FestrelEngine;

void Fuzz::writeSeeds(Seeds &seeds) {
	const QuonFixtures::Bytes archive = BoothGameCDi().archive();
	seeds.add("zimms-booth", chosen(0, archive));
	seeds.add("entrance", chosen(1, archive));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const QuonFixtures::Bytes input(c.rest, c.rest + c.restSize);
	inCDiGame([&](Quon::QuonEngine &engine, Testing::TestHost &host) {
		FestrelEngine &e = static_cast<FestrelEngine &>(engine);
		const QuonFixtures::Bytes disc = QnbWriter::cdi(input);
		if (!host.writeGameFile("zq10.qnb", disc.data(), disc.size()) || !e.allocResourceIndex())
			return;
		e.initCallbacksCDi();
		if (!e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"))
			return;
		e._memberBase = 256;
		const int16 id = (c.value & 1) ? FestrelEngine::kMainEntrance : (int16)(3 + (c.value >> 1) % 6);
		// The screen's group and the letters group.
		for (uint g : { id == FestrelEngine::kMainEntrance ? 8u : (uint)(id - 1), 9u }) {
			if (!plausibleGroup(e, e._mainLib, g, input.size())) {
				e.closeQUONLib(&e._mainLib);
				e.freeResourceIndex();
				return;
			}
		}
		e._currentBooth = id;
		if (e.loadBooth(id)) {
			byte *picture = e.takeBoothMembers(id);
			byte *page = e.allocPic(384, 240, 0);
			for (byte *colours : { e._boothColors, e._boothFade }) {
				if (colours) {
					e.startFade(colours);
					e._colorChanged = 0; // as the next field's upload leaves it
				}
			}
			for (byte *source : { picture, e._boothOverlay }) {
				if (source)
					e.drawPic(source, page, 0, 0);
			}
			keep(e.getResolvedPtr(page, 18)[384 * 120 + 192]);
			e.freePic(page);
			e.loadColors();
			for (int16 g = 0; g <= 8; g++) {
				e.setColors(g);
				e.restoreColors(g);
			}
			e.copyCycleSpecs();
			e.startCycleCDi(e._cycleSetCopy, 0);
			e.stopCycle();
			e.unloadBooth();
		}
		e.closeQUONLib(&e._mainLib);
		e.freeResourceIndex();
	});
}
