// The start-up readers: the table file "VOSK.TBL" with its resource, sound and string tables, the
// scrambled main texts, the plain main texts of the floppy edition and its verb names. The first
// byte chooses which file or resource the rest of the input replaces in the fixture edition.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/vosk_fixture.h"

using namespace VoskFixtures;

namespace {

enum Target {
	kTableFile = 0,
	kScrambledTexts = 1,
	kFloppyTexts = 2,
	kFloppyVerbs = 3,
	kTargetCount = 4
};

VoskFixture edition(int version) {
	VoskFixture f(6);
	f.startupResources(version).resource(500, VoskFixtures::Bytes(40, 3), 2).string(1, 0, "every").string(2, 1, "seven").sound(tinyVoc());
	return f;
}

int versionOf(int target) {
	return target >= kFloppyTexts ? 3 : 4;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("table", chosen(kTableFile, edition(4).tableFile()));
	seeds.add("scrambled-texts", chosen(kScrambledTexts, scrambledMainTexts(MainTexts())));
	seeds.add("floppy-texts", chosen(kFloppyTexts, floppyMainTexts(MainTexts(), 3)));
	seeds.add("floppy-verbs", chosen(kFloppyVerbs, floppyVerbNames(MainTexts().verbNames)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const int target = c.value % kTargetCount;
	const VoskFixtures::Bytes input(c.rest, c.rest + c.restSize);
	VoskFixture f = edition(versionOf(target));
	if (target == kScrambledTexts || target == kFloppyTexts)
		f.replace(323, input);
	else if (target == kFloppyVerbs)
		f.replace(1240, input);

	Testing::TestHost host;
	if (!f.write(host))
		return;
	if (target == kTableFile)
		host.writeGameFile("VOSK.TBL", input.data(), input.size());
	const Vosk::VoskGameDescription desc = VoskFixture::description(versionOf(target), 0);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	engine->startUp();
	keep(engine->getString(1) ? 1 : 0);
	keep(engine->loadResource(500).size());
	keep((uint8)engine->_globalDialogueTexts[249][0] + (uint8)engine->_verbsName[8][0]);
}
