// Translation packages ("tovan-translation-<code>.dat": header, scene and object directories,
// string lists, hotspot and interface labels) as start-up loads them, and the strings blocks of
// scenes and objects that they translate. An even first byte makes the rest the package, read
// with fixed strings blocks; an odd one makes the rest a strings block, read with a fixed
// package from the position and count the choice gives.

#include "fuzz.h"

#include "common/config-manager.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/script_writer.h"
#include "fixtures/tqz2_writer.h"
#include "tovan/detection.h"
#include "tovan/tovan.h"

namespace {

Common::Array<byte> package() {
	return TovanFixtures::TranslationPackageWriter()
	    .scene(1, { "Une rue", "La porte", "\xf0" })
	    .scene(3, { "x" })
	    .object(31, { "une clef", "" })
	    .hotspotLabel("door", "porte")
	    .uiLabel("Save", "Sauver")
	    .bytes();
}

Common::Array<byte> strings(const Common::Array<byte> &key) {
	TovanTest::StringBlock block(key);
	block.add("Eine Strasse");
	block.add("Die T\x81r");
	block.add("");
	block.add("Schl\x81ssel");
	return block.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	seeds.add("package", chosen(0, package()));
	seeds.add("strings", chosen(0x31, strings(Common::Array<byte>())));
	seeds.add("scrambled-strings", chosen(0x13, strings(Common::Array<byte>{ 0x5A, 0x17 })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const Common::Array<byte> rest(c.rest, (uint32)c.restSize);
	const bool packageIsInput = !(c.value & 1);
	Testing::TestHost host;
	const Common::Array<byte> file = packageIsInput ? rest : package();
	if (!host.writeGameFile("tovan-translation-fr.dat", file.data(), file.size()))
		return;
	Tovan::TovanEngine engine(g_system, Tovan::tovanGameDescription());
	if (c.value & 2)
		engine._stringKey = Common::Array<byte>{ 0x5A, 0x17 };
	ConfMan.set("tovan_translation", "fr");
	engine.loadTranslation();
	keep(engine.translateHotspotLabel("door").size() + engine.translateUiLabel("Save").size());
	const Common::Array<byte> block = packageIsInput ? strings(engine._stringKey) : rest;
	Common::MemoryReadStream s(block.data(), block.size());
	const int position = packageIsInput ? 0 : (c.value >> 2) & 7;
	const int count = 1 + (c.value >> 5);
	for (int sceneKey = 0; sceneKey <= 3; sceneKey += 3) {
		for (const int objectKey : { 0, 31 }) {
			for (const Common::String &text : engine.decodeStrings(&s, position, count, sceneKey, objectKey))
				keep(text.size());
		}
	}
	keep(engine.computeStringIndex(&s, position));
	ConfMan.removeKey("tovan_translation", ConfMan.getActiveDomainName());
}
