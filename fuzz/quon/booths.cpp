// The booth screens over a booths library: the input's first byte picks the screen (a booth or
// the main entrance) and whether the colours go to the CD-i colour table; the rest is the
// library. The screen's members are taken as its opening takes them, then shown, their colours
// saved, highlighted and put back for every group, the cursor moved over the hot spots, the
// tour's cycles stepped through and the screen closed.

#include "fuzz.h"
#include "plausible.h"

#include "testing/testing.h"

#include "fixtures/booth_level.h"
#include "fixtures/quon_fixture.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

void Fuzz::writeSeeds(Seeds &seeds) {
	const QBytes library = BoothGamePC().library();
	seeds.add("booth", chosen(0, library));
	seeds.add("entrance", chosen(1, library));
	seeds.add("entrance-cdi-colours", chosen(3, library));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const QBytes input(c.rest, c.restSize);
	QuonRig rig(Quon::kEditionFestrelPC);
	rig.startPlatform(true);
	Festrel::FestrelEngine &e = rig.festrel();
	if (!rig.host().writeGameFile("booths.qnb", input.data(), input.size()))
		return;
	e.allocResourceIndex();
	if (!e.openQUONLib(&e._mainLib, &e._pcCallbacks, "booths.qnb"))
		return;
	const int16 id = (c.value & 1) ? Festrel::FestrelEngine::kMainEntrance : (int16)(3 + (c.value >> 2) % 6);
	// The cursor group, the screen's group and the letters group.
	for (uint g : { 0u, id == Festrel::FestrelEngine::kMainEntrance ? 7u : (uint)(id - 2), 8u }) {
		if (!plausibleGroup(e, e._mainLib, g, input.size())) {
			e.closeQUONLib(&e._mainLib);
			return;
		}
	}
	e._currentBooth = id;
	e.getQUONGroup(e._mainLib, 0, 1);
	e._firstOpen = 1;
	keep(e.wordOf(e.memberAddr(e._mainLib, 1)));
	if (e.loadBooth(id)) {
		const byte *picture = e.takeBoothMembers(id);
		if (picture) {
			e.quonPict2Pict(&e._boothPicture, picture);
			e.displayBooth(0);
		}
		e._isCDi = (c.value & 2) != 0;
		e.loadColors();
		for (int16 g = 0; g <= 8; g++) {
			e.setColors(g);
			e.restoreColors(g);
		}
		e._isCDi = false;
		for (int16 y = 0; y < 240; y += 24) {
			for (int16 x = 0; x < 384; x += 32) {
				e._cursorX = x;
				e._cursorY = y;
				e.hoverHotSpot();
			}
		}
		e.startCycle(e._boothCycleSet);
		e._helpStep = 0;
		for (int step = 0; step < 30; step++)
			e.tourPaletteCycleStep();
		e.finishPlayingHelp(2);
		e.unloadBooth();
	}
	e.closeQUONLib(&e._mainLib);
	e.freeResourceIndex();
}
