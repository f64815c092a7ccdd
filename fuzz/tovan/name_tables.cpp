// The data file of hotspot and object names, read at start-up and looked up for the sentence
// line. The first byte chooses the full game's records or the demo's.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/name_table_writer.h"
#include "tovan/cursor.h"
#include "tovan/detection.h"
#include "tovan/tovan.h"

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	TovanFixtures::NameTableWriter full;
	full.hotspot(1, 1, 1, "T\x81r").hotspot(1, 2, 3, "Fenster").object(31, "Schl\x81ssel").object(2, "");
	seeds.add("full", chosen(0, full.bytes()));
	TovanFixtures::NameTableWriter demo;
	demo.hotspot(1, 1, 1, "Tor").hotspot(2, 1, 2, "Weg", true).object(31, "Stein", true);
	seeds.add("demo", chosen(1, demo.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Testing::TestHost host;
	if (!host.writeGameFile(Tovan::kNameTableFile, c.rest, (uint32)c.restSize))
		return;
	Tovan::TovanEngine engine(g_system, Tovan::tovanGameDescription(c.value & 1 ? Tovan::kEditionDemo : Tovan::kEditionFull));
	engine._dataVersion = 1;
	engine.loadNameTables();
	for (uint16 n = 0; n < 4; n++) {
		keep(Tovan::lookupObjectHotspotName((uint16)(n * 31)).size());
		keep(Tovan::lookupSceneHotspotName(1 + (n & 1), n).size() + (uint32)Tovan::lookupSceneHotspotType(1, n));
		keep(Tovan::lookupInteractionDisplayName(n).size());
	}
}
