// The town script, as plain text: the target scrambles it the way the game stores it.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("sample-town", SampleTown::builder().text(true));
	seeds.add("sample-town-lf", SampleTown::builder().text(false, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	Common::Array<byte> file(data, (uint32)size);
	TownScriptBuilder::scramble(file);
	host.writeGameFile("QUORVAN.SCR", file.data(), file.size());
	Quorvaine::ResourceManager resources;
	Quorvaine::Script script;
	if (script.load(resources))
		keep(script.rooms.size() + script.objects.size() + script.commands.size());
}
