// Transition commands and the transition block of a save: the input's first byte chooses
// whether the rest begins with a save block (bit 0; bit 1: the game's own, shorter form), then
// every byte is a command; a frame (the manager's frame and 224 line interrupts) follows every
// second command and twelve more close the run.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/textconsole.h"
#include "graphics/segarenderer.h"
#include "testing/testing.h"

#include "fixtures/block_check.h"
#include "veltrink/script.h"
#include "veltrink/transition_scd.h"

namespace {

void writeFrames(Veltrink::TransitionManager_SCD &tm, Veltrink::GfxState &state, Graphics::SegaRenderer &r, int n) {
	for (int f = 0; f < n; f++) {
		tm.nextFrame();
		for (int line = 0; line < 224; line++)
			tm.hINTCallback(&r);
		state.nextFrame();
	}
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// Scrolling, a parallax and each kind of raster transition.
	seeds.add("commands", Bytes({0, 1, 2, 3, 7, 13, 14, 16, 17, 18, 19, 23, 15, 254, 24, 26, 29, 8, 12, 5, 6, 253, 252}));
	// A save block from a running sky parallax with a scroll position.
	Veltrink::VMInfo vm;
	Veltrink::GfxState state(vm);
	Veltrink::TransitionManager_SCD tm(state);
	Graphics::SegaRenderer r(nullptr);
	tm.doCommand(2);
	tm.scroll_setSingleStep(0, 21);
	tm.scroll_setDirectionAndSpeed(3, -128);
	writeFrames(tm, state, r, 2);
	tm.doCommand(3);
	writeFrames(tm, state, r, 3);
	Common::MemoryWriteStreamDynamic full(DisposeAfterUse::YES), inGame(DisposeAfterUse::YES);
	tm.saveState(&full, 0);
	tm.saveState(&inGame, Veltrink::kSaveInGame);
	Bytes a(1, 1), b(1, 3);
	a.insert(a.end(), full.getData(), full.getData() + full.size());
	a.push_back(4);
	a.push_back(1);
	b.insert(b.end(), inGame.getData(), inGame.getData() + inGame.size());
	b.push_back(20);
	seeds.add("full_save", a);
	seeds.add("own_save", b);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	static Testing::TestHost host;
	Veltrink::VMInfo vm;
	Veltrink::GfxState state(vm);
	Veltrink::TransitionManager_SCD tm(state);
	Graphics::SegaRenderer r(nullptr);
	size_t at = 1;
	try {
		if (data[0] & 1) {
			const uint16 flags = (data[0] & 2) ? Veltrink::kSaveInGame : 0;
			const uint32 taken = VeltrinkFixtures::checkThenLoad(
				data + 1, (uint32)(size - 1), [&](Common::ReadStream *s) { return tm.checkState(s, flags); },
				[&](Common::ReadStream *s) { tm.loadState(s, flags); });
			if (!taken)
				return;
			tm.postLoadProcess();
			at += taken;
		}
		for (; at < size; at++) {
			tm.doCommand(data[at]);
			if (at & 1)
				writeFrames(tm, state, r, 1);
		}
		writeFrames(tm, state, r, 12);
	} catch (const Common::FatalError &) {
		// Commands and blocks the manager refuses end the run.
	}
	Fuzz::keep(r.readUint16VRAM(0xF800) + (uint16)tm.scroll_getState().offsets[0]);
}
