// The asteroid game over its archive: the input's first byte picks the level and scene
// (low and high four bits, each taken modulo 10) and the steering; the rest is the archive.
// The game is set up as its side show sets it up, a minute of frames is flown under the
// steering with launches, catches, hits and drawing, and everything is put away again.

#include "fuzz.h"
#include "plausible.h"

#include "common/endian.h"

#include "testing/testing.h"

#include "fixtures/quon_fixture.h"
#include "fixtures/tolver_level.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/events.h"
#include "quon/xplib/xplib.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

void Fuzz::writeSeeds(Seeds &seeds) {
	TolverArchive a;
	seeds.add("level-0", chosen(0x00, a.library()));
	a.satellites = 8;
	a.satKinds = 3;
	a.satLanes = 3;
	a.asteroids = 2;
	a.astDelay = 2;
	a.astPoint = { 64, 40 };
	seeds.add("level-3-scene-5-asteroids", chosen(0x53, a.library()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const QBytes input(c.rest, c.restSize);
	QuonRig rig(Quon::kEditionFestrelPC);
	Quon::XpLib &xp = rig.startPlatform(true);
	Festrel::FestrelEngine &e = rig.festrel();
	if (!rig.host().writeGameFile("tolver.qnb", input.data(), input.size()))
		return;
	const int16 level = (int16)((c.value & 15) % 10), scene = (int16)((c.value >> 4) % 10);
	e.allocResourceIndex();
	e.initVRam(Festrel::FestrelEngine::kStoreSize);
	byte record[6];
	const int16 saved[3] = { 0, level, scene };
	for (int i = 0; i < 3; i++)
		WRITE_UINT16(record + 2 * i, (uint16)saved[i]);
	e.vSave(record, 6, "TolverBE");
	// Groups whose directories lie beyond the input are left alone.
	Quon::QUONLib *&lib = e._games[Festrel::FestrelEngine::kTolver].lib;
	if (!e.openQUONLib(&lib, &e._games[Festrel::FestrelEngine::kTolver].callbacks, "tolver.qnb"))
		return;
	bool plausible = true;
	for (uint g : { 0u, (uint)(2 * level + 1), (uint)(2 * scene + 2) })
		plausible = plausible && plausibleGroup(e, lib, g, input.size());
	e.closeQUONLib(&lib);
	if (!plausible)
		return;
	xp.postEvent(Quon::kXPEventTimer, 0, nullptr);
	if (e.initTolver()) {
		bool intro = true, complete = false;
		for (int frame = 0; frame < 720; frame++) {
			const int32 steer = ((frame / 40) & 1) ? 1 : -1;
			e.drawFlyingObjects();
			if (e.tolverPlayStep(frame < 5 ? 0 : steer, intro, complete))
				break;
			if (frame % 7 == 0)
				e.updateTolverSound();
		}
		keep((uint32)e._tolverCaught);
	}
	e.cleanUpTolver();
	e.freeResourceIndex();
}
