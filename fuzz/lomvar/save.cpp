// A saved game: the file is checked and read as a load and as the system menu's slot summary
// read it, then written back and read again, which must give the same words and screen.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/game_files.h"
#include "lomvar/save.h"

using namespace LomvarFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("save", saveFile(Lomvar::kSaveMagic, 1, 1024, 256, 2, 1140));
	seeds.add("bare", saveFile(0, 0, 0, 256, 4, 600));
	seeds.add("version-2", saveFile(Lomvar::kSaveMagic, 2, 1024, 256, 0, 0));
	seeds.add("size-512", saveFile(Lomvar::kSaveMagic, 1, 512, 128, 1, 1));
	seeds.add("cut-short", saveFile(Lomvar::kSaveMagic, 1, 1024, 200, 3, 3));
	Bytes extended = saveFile(Lomvar::kSaveMagic, 1, 1024, 256, 1, 720);
	for (int i = 0; i < 40; i++)
		extended.push_back((byte)i);
	seeds.add("with-trailer", extended);
	// Words the game cannot be in: control code 0xFFFFFFFF, disc index 0x7FFFFFFF.
	Bytes impossible = saveFile(Lomvar::kSaveMagic, 1, 1024, 256, 0x7FFFFFFF, 1140);
	for (int i = 8; i < 12; i++)
		impossible[i] = 0xFF;
	seeds.add("impossible-state", impossible);
	// With the screen's block: the buttons a choice left under its movie (word 1 asks for one);
	// a movie and a still waiting behind the choices; a later page of card 22 (control code 4,
	// word 9) on the computer's third tab, in a block two bytes longer.
	auto withBlock = [](Bytes save, const Bytes &block) {
		save.insert(save.end(), block.begin(), block.end());
		return save;
	};
	seeds.add("screen-buttons", withBlock(saveFile(Lomvar::kSaveMagic, 1, 1024, 256, 1, 720), saveScreenBlock(1, 0, 1, 2, 0)));
	Bytes waiting = saveFile(Lomvar::kSaveMagic, 1, 1024, 256, 1, 720);
	waiting[8 + 48] = 52; // the still of word 12
	seeds.add("screen-waiting", withBlock(waiting, saveScreenBlock(0, 0, 0, 0, 3)));
	Bytes card = saveFile(Lomvar::kSaveMagic, 1, 1024, 256, 2, 1140);
	card[8] = 4;
	card[8 + 36] = 22;
	card[8 + 37] = card[8 + 38] = card[8 + 39] = 0;
	seeds.add("screen-card-page", withBlock(card, saveScreenBlock(2, 3, 0, 0, 0, 2)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	uint32 state[Lomvar::kSaveStateWords] = {};
	Lomvar::SavedScreen screen;
	const bool loaded = Lomvar::readSaveState(in, state, &screen);
	uint32 day = 0, minutes = 0;
	const bool summary = Lomvar::readSaveSlotSummary(in, day, minutes);
	if (loaded != summary || (loaded && (day != state[2] || minutes != state[3])))
		abort();
	if (!loaded)
		return;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	if (!Lomvar::isPossibleSavedScreen(state, screen))
		abort();
	Lomvar::writeSaveState(out, state, screen);
	Common::MemoryReadStream again(out.getData(), (uint32)out.size());
	uint32 back[Lomvar::kSaveStateWords] = {};
	Lomvar::SavedScreen backScreen;
	if (!Lomvar::readSaveState(again, back, &backScreen) || memcmp(state, back, sizeof(state)) != 0 ||
	    backScreen.computerTab != screen.computerTab || backScreen.computerPage != screen.computerPage ||
	    backScreen.leftChoiceSet != screen.leftChoiceSet || backScreen.leftChoicePressed != screen.leftChoicePressed ||
	    backScreen.waitingRequests != screen.waitingRequests)
		abort();
	Fuzz::keep(Lomvar::formatSaveDescription((int32)day, (int32)minutes).size());
}
