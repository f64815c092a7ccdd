// The DATA of the prologue program as the sequences read it: the prologue's four text pages
// drawn, then the finale's treasure groups and letter points read.

#include "fuzz.h"

#include "graphics/managed_surface.h"
#include "testing/testing.h"

#include "drav/basic.h"
#include "drav/prologue.h"
#include "fixtures/prologue_program.h"

using DravFixtures::PrologueContent;

namespace {

const int kConstants[21] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 21, 6, 3, 0, 0 };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const PrologueContent standard = DravFixtures::standardPrologueContent();
	const std::vector<byte> bytes = DravFixtures::prologueScot(standard);
	seeds.add("standard", bytes);
	PrologueContent longGroup = standard;
	longGroup.treasureGroups[3].assign(260, { 10, 20, 30 });
	seeds.add("long-group", DravFixtures::prologueScot(longGroup));
	seeds.add("ends-early", std::vector<byte>(bytes.begin(), bytes.begin() + bytes.size() / 2));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host("drav-mac");
	Graphics::ManagedSurface screen(512, 342);
	Drav::DravPrologue p(Drav::kDravV20, kConstants);
	p.setHostScreen(&screen);
	p.toolbox.reset(new Graphics::MacToolbox::Toolbox());
	p.toolbox->setScreenSurface(&screen);
	p.basic.reset(new Drav::DravBasic());
	p.basic->setToolbox(p.toolbox.get());
	p.basic->loadTables(data, (uint32)size);
	// Set up as far as the sequence, which does not play.
	p.aborted = true;
	p.setup(false, Common::SharedPtr<Graphics::ManagedSurface>());

	uint32 sum = 0;
	p.basic->restore(0);
	for (int page = 0; page < 4; page++)
		p.prologueRenderNextText();
	p.basic->restore(76);
	for (int g = 0; g < 14; g++) {
		const int16 kept = p.finaleReadTreasureGroup();
		sum += (uint32)kept;
		for (int16 i = 1; i <= kept; i++)
			sum += (uint32)(p.spans[i].x1 + p.spans[i].x2 + p.spans[i].y);
	}
	for (int i = 0; i < 56; i++)
		sum += (uint32)p.basic->readDataInt();
	sum += *(const byte *)screen.getBasePtr(40, 59);
	Fuzz::keep(sum);
}
