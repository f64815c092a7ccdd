// The menu screen's data: the packed pieces of its picture, the sound-button block, the three
// knob blocks and the credits strip of the big data file, and the menu's text groups of the
// program file. The input is laid at each of those places (cut to each one's room); the menu
// is loaded, its knobs are scaled at three levels and its credits page is composed.

#include "fuzz.h"

#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/menu_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/events.h"
#include "zandori/menu.h"

using namespace ZandoriFixtures;

namespace {

Testing::TestHost *host = nullptr;

struct Place {
	uint32 offset, room;
};
const Place kPlaces[] = {
	{ 2405266 + 65536, 29418 }, { 2500220 + 32768, 30288 }, { 3037008, 4000 }, { 2662588, 2158 },
	{ 2664746, 2394 },          { 2667140, 4000 },          { 3527454, 44000 },
};

ByteBuffer cut(const byte *data, size_t size, uint32 room) {
	return ByteBuffer(data, MIN<uint32>((uint32)size, room));
}

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
}

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer knob = filled(66 * 64, 195);
	for (int i = 0; i < 66 * 20; i++)
		knob[i] = 160;
	seeds.add("knob", rleBlock(knob));
	seeds.add("texts", defaultMenuTexts());
	ByteBuffer strip;
	for (int frame = 0; frame < 3; frame++)
		Testing::appendAll(strip, filled(240 * 22, creditsFrameValue(frame)));
	seeds.add("strip", rleBlock(strip));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	SparseFile big;
	putMenuArt(big);
	for (const Place &p : kPlaces)
		big.put(p.offset, cut(data, size, p.room));
	SparseFile program;
	putMenuTexts(program, cut(data, size, 7868), cut(data, size, 230));
	program.setSize(313468);
	if (!big.write(host->gameDir() + "/ORMUND.7") || !program.write(host->gameDir() + "/JUEGO.EXE"))
		return;

	Graphics::Screen screen(640, 400);
	Zandori::ZandoriEventManager events;
	Zandori::MenuManager menu(&screen, &events, nullptr, nullptr);
	menu.loadMenu();
	uint32 sum = menu._menuTexts.size() + menu._itemTexts.size();
	for (int k = 0; k < 3; k++)
		for (int level : { 0, 7, 14 }) {
			Zandori::drawScaledKnob(menu._knobSurfaces[k], menu._knobImages[k], level);
			sum += menu._knobSurfaces[k].w;
		}
	events._leftClicked = true;
	menu.showCredits();
	sum += *(const byte *)menu._compose.getBasePtr(40, 3);
	keep(sum);
}
