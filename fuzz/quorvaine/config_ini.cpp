/*
 * Stores the input under the config file's name in the test game, then has a script load it
 * through the resource manager. The file must be written before loadConfig runs, and the effects
 * volume is read only after a successful load.
 */
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/config_ini_writer.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ConfigIniWriter w;
	w.set("FXVOL", "7").set("MUSICVOL", "2").set("GAMMA", "1").set("QUICKTIPS", "0").set("GORE", "1");
	w.set("VOICE", "SOUND\\VOICE\\").set("SAVE", ".\\SAVES\\").set("TOWN", "QUORVAN.SCR").set("CDROM", "D:");
	w.line("; a comment");
	seeds.add("config", w.text(true));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	host.writeGameFile(ConfigIniWriter::kFileName, data, (uint32)size);
	Quorvaine::ResourceManager resources;
	Quorvaine::Script script;
	if (script.loadConfig(resources))
		keep(script.getFxVolumeLevel());
}
