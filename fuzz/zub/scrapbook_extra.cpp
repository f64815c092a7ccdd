// The restored scrapbook file: the input is "SCRAPBK_EXTRA.ANI" of a DOS CD game with the
// restored content on; the first byte chooses the mystery whose panels are shown, each panel
// answered by a click.

#include "fuzz.h"

#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"

using namespace ZubFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<ExtraPanel> panels(3);
	for (uint i = 0; i < 3; i++) {
		panels[i].picture = (uint16)(i + 1);
		panels[i].balloon = (byte)(i == 2 ? 255 : 150 + i);
		panels[i].first = "first text";
		panels[i].second = i == 1 ? "" : "second";
		panels[i].opening = i == 0 ? 4 : 0xFFFF;
	}
	seeds.add("three-panels", chosen(3, ScrapbookExtraWriter().panels(3, panels).build()));
	seeds.add("two-mysteries", chosen(1, ScrapbookExtraWriter().panels(1, panels).panels(7, { panels[0] }).build()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	ZubGame game = ZubGame::standard(Zub::kEditionFirstDosCD);
	game.file("SCRAPBK_EXTRA.ANI", ZubFixtures::Bytes(c.rest, (uint32)c.restSize));
	ZubRig rig(Zub::kEditionFirstDosCD, game);
	ConfMan.setBool("restored_content", true);
	rig.engine().restoredContentLoaded = true;
	rig.engine().withPlayers(true, false);
	for (uint i = 0; i < 17; i++)
		rig.host().events().addClick(rig.host().millis() + 300 * (i + 1), 1, 1);
	rig.engine().displayScrapbookExtra(c.value % 60);
	keep(rig.engine().log.size());
}
