// A module's resource stream: every record kind, the compact resource tables, the records read
// whole (main data, configuration, game state, backgrounds, sprites, images, placement tables)
// and the game screen the load shows; then every image is read from the run file as the first
// drawing would.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/action_table_writer.h"
#include "fixtures/game_writer.h"
#include "vemra/vemra.h"

using namespace VemraFixtures;

namespace {

// A small module is described by element counts and main data, and moduleStream() writes the
// records that go with them. fuzzOne() wraps its input in a run file, loads it as a module, reads
// the images and, if the load succeeded, draws once. The counts, the main data and the records
// describe the same module, so a change to one of them usually needs a change to the others.
Elements fuzzElements() {
	Elements e;
	e.screensA = 2;
	e.gridWidth = 8;
	e.gridHeight = 4;
	e.fieldWidth = 16;
	e.fieldHeight = 8;
	e.types = 3;
	e.groups = 1;
	e.sprites = 3;
	e.sounds = 1;
	e.midiTracks = 1;
	e.scriptTables = 1;
	return e;
}

MainData fuzzMainData() {
	MainData m;
	// These agree with the grid in fuzzElements(): 32 / 4 gives 8 columns and 16 / 4 gives 4 rows.
	m.screenWidth = 32;
	m.screenHeight = 16;
	m.cellWidth = 4;
	m.cellHeight = 4;
	m.movieCount = 2;
	return m;
}

Bytes moduleStream(bool compact) {
	ResourceStreamWriter w;
	writeModuleBasics(w, 0, fuzzMainData(), fuzzElements());
	w.add(kResTypeAttributes, 1, bytesOf({ 1, 1, 2, 3 }));
	w.add(kResTableCount, 1, Bytes(4, 0));
	w.add(kResTable, 1, ActionTableWriter(0x16, 0, 2, 1, 0).group(0, { { 254, 2, 15, 1, 0 } }, true).bytes());
	w.add(kResCreateScript, 1, bytesOf({ 29, 1, 0, 0, 0, 0 }));
	w.add(kResGroupBits, 0, bytesOf({ 0x06 }));
	w.add(kResGroupList, 0, bytesOf({ 2, 1, 2 }));
	w.add(kResSpriteInfo, 0, bytesOf({ 0, 0, 1, 2 }));
	w.add(kResFrameList, 0, frameListRecord({ Common::Point(0, 0), Common::Point(1, 1) }));
	w.add(kResImage, 0, imageRecord(2, 2, bytesOf({ 1, 2, 3, 4 })));
	w.resource(kResImage, 0).param(2, 1).reuse();
	w.add(kResSound, 0, bytesOf({ 4, 0, 0, 0, 128, 130, 126, 128 }));
	w.add(kResRanges0, 0, bytesOf({ 1, 0, 0, 0, 0x40, 0, 0, 0, 8, 0, 0, 0 }));
	w.resource(kResMovie, 1).skipped(Bytes(12, 0x33));
	// The compact table goes in before the placement record, so a reader has to end exactly behind
	// the table to find that record.
	if (compact) {
		w.compactTable(CompactTableWriter()
		                   .id(1).spriteInfo(bytesOf({ 0, 0x80, 1, 1 }))
		                   .sized(0x42, frameListRecord({ Common::Point(0, 0) }))
		                   .image(diskImageRecord(2, 2, 4, 0))
		                   .bytes());
	}
	w.add(kResPlacement, 0, ActionTableWriter(0x10, 1).group(0, { { 1, 0, 2, 1, 1 }, { 2, 0, 1, 3, 2 } }, true).bytes());
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("module", moduleStream(false));
	seeds.add("compact-table", moduleStream(true));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	// The input is stored whole as entry 2, behind a one-byte entry 1. The writer builds the
	// structure around it, so changes to the input reach the module's records and not the
	// directory.
	const VemraFixtures::Bytes file =
	    RunFileWriter().entry(1, bytesOf({ 0 })).entry(2, VemraFixtures::Bytes(data, (uint32)size)).bytes();
	if (!host.writeGameFile("vemra.exe", file.data(), file.size()))
		return;
	// The engine works on the host's system, so the host is declared first and destroyed last.
	Vemra::VemraEngine engine(&host.system(), Vemra::vemraGameDescription());
	if (!engine.gameFile.open(Common::Path("vemra.exe")))
		return;
	const bool loaded = engine.loadInitModule();
	uint32 sum = loaded ? 1 : 0;
	// This runs after a failed load too, on the images made before it stopped. A surface is looked
	// at only once loadImage() has returned true.
	for (const Common::ScopedPtr<Vemra::Image> &image : engine.images)
		sum += engine.loadImage(image.get()) ? image->surface.w : 0;
	if (loaded) {
		// Marks the whole field as changed, so the one drawing has all of it to cover and not just
		// what the load marked.
		engine.addDirtyRect(Common::Rect(0, 0, engine.fieldSize.x, engine.fieldSize.y));
		engine.doDraw();
	}
	Fuzz::keep(sum + engine.dataAddress);
}
