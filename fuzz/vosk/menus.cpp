// The options menus' readers: the input stands for one of the menu text resources (the first
// byte chooses which, and the edition), read as the menu reads its texts on opening; then the
// panel rows and the overlay drawn from the input, as the menus build their pictures.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/menu_writers.h"
#include "fixtures/vosk_fixture.h"

using namespace VoskFixtures;

namespace {

const int kTextIds[] = { 1225, 1226, 1227, 1228, 1229, 1230, 1232, 1285, 1287 };
const int kChoiceCount = ARRAYSIZE(kTextIds) + 2;

struct Edition {
	int version;
	uint32 features;
};
const Edition kEditions[] = { { 4, Vosk::kFeatureSpeech }, { 5, Vosk::kFeatureEndSequence }, { 3, Vosk::kFeatureAdLib } };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("texts", chosen(1, menuTextResource({ "one", "", "three", "4", "5", "6", "7", "8", "9", "10", "11", "12",
	                                                "13", "14", "15", "16", "17" })));
	seeds.add("title", chosen(2, menuTextResource({ "Controls" })));
	VoskFixtures::Bytes panel;
	for (int row = 1; row <= 9; row++)
		panel.insert(panel.end(), 234, (byte)(100 + row));
	seeds.add("panel", chosen(ARRAYSIZE(kTextIds), panel));
	seeds.add("overlay", chosen(ARRAYSIZE(kTextIds) + 1, VoskFixtures::Bytes(300, 7)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const int target = c.value % kChoiceCount;
	const Edition &edition = kEditions[(c.value / kChoiceCount) % ARRAYSIZE(kEditions)];
	const VoskFixtures::Bytes input(c.rest, c.rest + c.restSize);
	VoskFixture f(6);
	f.startupResources(edition.version);
	addMenuResources(f, edition.version, edition.features);
	if (target < (int)ARRAYSIZE(kTextIds))
		f.replace(kTextIds[target], input);
	else
		f.replace(target == ARRAYSIZE(kTextIds) ? 300 : 301, input);

	Testing::TestHost host;
	if (!f.write(host))
		return;
	const Vosk::VoskGameDescription desc = VoskFixture::description(edition.version, edition.features);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	engine->startUp();
	engine->_currentPart = 61;
	// The menu opens and is left at once.
	host.events().addCustomAction(host.millis() + 1, Vosk::kVoskActionEscape);
	engine->handleOptionsMenu();
	keep((uint32)engine->_optionsMenuTexts.size() + engine->_screenTextLayer[100 * 320 + 160]);
}
