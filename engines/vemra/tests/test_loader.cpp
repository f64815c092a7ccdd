// The module loader and the records it hands over: main data, elements configuration, initial
// game state, system variables, backgrounds, sprites, images, the data-address layout, the
// compact resource tables and the game screens a module builds.

#include <gtest/gtest.h>

#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/action_table_writer.h"
#include "fixtures/game_writer.h"
#include "fixtures/vm_assembler.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// An engine over a run file written into the test host's game folder.
struct Loaded {
	explicit Loaded(const Bytes &file) : engine(&host.system(), vemraGameDescription()) {
		EXPECT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		opened = engine.gameFile.open(Common::Path("vemra.exe"));
	}
	bool loadModule0() { return opened && engine.loadInitModule(); }

	Testing::TestHost host;
	VemraEngine engine;
	bool opened = false;
};

Elements smallElements() {
	Elements e;
	e.gridWidth = 10;
	e.gridHeight = 6;
	e.fieldWidth = 64;
	e.fieldHeight = 48;
	e.types = 3;
	e.groups = 2;
	e.sprites = 4;
	e.sounds = 2;
	e.midiTracks = 1;
	e.scriptTables = 2;
	return e;
}

TEST(VemraLoader, ModuleZeroBuildsScreenTablesMemoryAndStartScreen) {
	GameWriter g;
	MainData m;
	m.screenWidth = 320;
	m.screenHeight = 200;
	m.fps = 12;
	Elements e = smallElements();
	e.screensA = 2;
	e.screensB = 2;
	ResourceStreamWriter &w = g.module(0);
	w.resourceNoId(kResMainData).data(mainDataRecord(m));
	w.resource(kResElements, 0).data(elementsRecord(e));
	w.resourceNoId(kResSystemVariables).data(systemVariablesRecord(0, 1, 'k', 41));
	// Type 1 marks cells (it makes no object); its creation script lands behind the system
	// variables.
	const Assembler create = Assembler(0).op(MOV_EAX, 0x2A).op(EXIT);
	w.resource(kResTypeAttributes, 1).data(bytesOf({ 0, 1, 5, 3 }));
	w.resource(kResCreateScript, 1).param(3, 0).data(create.code());
	// Backgrounds: screen 1 is the first marked as the start screen; screen 3 is marked too.
	const Bytes pixels(64 * 48, 7);
	for (int s = 0; s < 4; s++)
		w.resource(kResBackground, s).data(backgroundRecord(s == 1 || s == 3 ? -5 : 0, 64, 48, pixels, rampPalette()), true);
	// The placement table of screen 1: type 1 on (2, 3) facing right and on (9, 0) facing up.
	const Bytes placement = ActionTableWriter(0x10, 1).group(0, { { 1, 0, 2, 2, 3 }, { 1, 0, 1, 9, 0 } }, true).bytes();
	w.resource(kResPlacement, 1).data(placement);

	Loaded l(g.bytes());
	ASSERT_TRUE(l.loadModule0());
	VemraEngine &v = l.engine;
	ASSERT_TRUE(v.screen);
	EXPECT_EQ(320, v.screen->w);
	EXPECT_EQ(200, v.screen->h);
	EXPECT_EQ(320, g_system->getWidth());
	EXPECT_EQ(12, v.fps);
	EXPECT_EQ(1000u / 12, v.frameTime);
	EXPECT_EQ(4u, v.gameScreens.size());
	EXPECT_EQ(3u, v.objectTypes.size());
	EXPECT_EQ(2u, v.objectGroups.size());
	EXPECT_EQ(4u, v.sprites.size());
	EXPECT_EQ(3u, v.sprites[3].index);
	EXPECT_EQ(2u, v.sounds.size());
	EXPECT_EQ(1u, v.midiTracks.size());
	EXPECT_EQ(2u, v.scriptActions.size());
	EXPECT_EQ(2u, v.subtitlePoints.size());
	EXPECT_EQ(Common::Point(10, 6), v.grid.sizes());
	EXPECT_EQ(4u, v.gridShift);
	EXPECT_EQ(60u, v.gridCellCount);
	EXPECT_EQ(9u, v.pathMaxX);
	EXPECT_EQ(5u, v.pathMaxY);
	EXPECT_EQ(Common::Point(64, 48), v.fieldSize);

	// The system variables at data address 0, then the script at 8.
	EXPECT_EQ(0u, v.vmQuitAddr);
	EXPECT_EQ(4u, v.vmFrameCounterAddr);
	EXPECT_EQ(12, v.vm.memory().getU8(v.vmFpsAddr));
	EXPECT_EQ('k', v.vm.memory().getU8(v.vmKeyAddr));
	EXPECT_EQ(41u, v.vm.memory().getU32(v.vmFrameCounterAddr));
	EXPECT_EQ(8, v.objectTypes[1].script1);
	EXPECT_EQ(29, v.vm.memory().getU8(8));
	EXPECT_EQ(0x2Au, v.vm.memory().getU32(9));
	EXPECT_EQ(5, v.objectTypes[1].priority);
	EXPECT_EQ(4, v.objectTypes[1].storageSize);

	// Screen 1 is live: its placement filled the grid, the rest of the cells are empty.
	EXPECT_EQ(1, v.startScreen);
	EXPECT_EQ(1, v.currentScreen);
	EXPECT_EQ(1, v.grid.at(2, 3).typeId);
	EXPECT_EQ(2, v.grid.at(2, 3).direction);
	EXPECT_EQ(1, v.grid.at(9, 0).typeId);
	EXPECT_EQ(1, v.grid.at(9, 0).direction);
	EXPECT_EQ(kEmptyType, v.grid.at(0, 0).typeId);
	EXPECT_EQ(15, v.grid.at(0, 0).direction);
	// Its palette is on the screen with the system colours at both ends.
	byte pal[768];
	v.screen->getPalette(pal);
	EXPECT_EQ(100, pal[100 * 3]);
	EXPECT_EQ(155, pal[100 * 3 + 1]);
	EXPECT_EQ(128, pal[1 * 3]);
	EXPECT_EQ(255, pal[255 * 3 + 2]);
	EXPECT_TRUE(v.gameScreens[3].loaded);
	EXPECT_TRUE(v.gameScreens[0].grid.data.empty());
}

TEST(VemraLoader, DataAddressFollowsTheResourcesInFileOrder) {
	// Each resource with its data length and the data address after it.
	struct Step {
		uint8 type;
		uint32 length;
		uint32 after;
	};
	const Step steps[] = {
		{ kResSystemVariables, 8, 8 },    // the block itself: + 8
		{ kResMemory, 5, 16 },            // rounded up to 4
		{ kResTypeAttributes, 4, 16 },    // no change
		{ kResSpriteInfo, 4, 16 },        // no change
		{ kResSequenceLengths, 8, 24 },
		{ kResFrameList, 16, 40 },
		{ kResImage, 4 + 6, 52 },         // in memory: 10 rounded up
		{ kResSound, 4 + 4, 60 },
		{ 0x50, 13, 60 },                 // ignored: no change
		{ 0x77, 3, 64 },                  // unknown: skipped, rounded
	};
	GameWriter g;
	ResourceStreamWriter &w = g.module(0);
	writeModuleBasics(w, 0, MainData(), smallElements());
	// The basics end with their system variables and backgrounds; a new block starts at 0.
	w.resource(kResElements, 0).data(elementsRecord(smallElements()));
	for (const Step &s : steps) {
		Bytes data(s.length, 0);
		if (s.type == kResSystemVariables)
			data = systemVariablesRecord(0, 0, 0, 0);
		else if (s.type == kResTypeAttributes)
			data = bytesOf({ 1, 1, 1, 1 });
		else if (s.type == kResSpriteInfo)
			data = bytesOf({ 0, 0, 1, 2 });
		else if (s.type == kResSound)
			data = bytesOf({ 4, 0, 0, 0, 9, 9, 9, 9 });
		else if (s.type == kResFrameList)
			data = frameListRecord({ Common::Point(1, 2), Common::Point(3, 4) });
		else if (s.type == kResImage)
			data = imageRecord(3, 2, Bytes(6, 5));
		else if (s.type == kResMemory)
			data = bytesOf({ 1, 2, 3, 4, 5 });
		w.resource(s.type, 0);
		if (s.type == kResImage)
			w.param(1, 0).param(2, 1);
		w.data(data);
	}
	w.resource(kResBackground, 0).data(backgroundRecord(-1, 4, 4, Bytes(16, 1), rampPalette()));
	Loaded l(g.bytes());
	ASSERT_TRUE(l.loadModule0());
	EXPECT_EQ(64u, l.engine.dataAddress);
	EXPECT_EQ(0x04030201u, l.engine.vm.memory().getU32(8));
	EXPECT_EQ(5, l.engine.vm.memory().getU8(12));
	ASSERT_EQ(2u, l.engine.sprites[0].sequences.size());
	const FrameList *frames = l.engine.sprites[0].sequences[0];
	ASSERT_TRUE(frames);
	ASSERT_EQ(2u, frames->size());
	EXPECT_EQ(3, (*frames)[1].x);
	ASSERT_TRUE((*frames)[1].image);
	EXPECT_EQ(3, (*frames)[1].image->surface.w);
	EXPECT_EQ(5, *(const byte *)(*frames)[1].image->surface.getBasePtr(2, 1));
	EXPECT_EQ(4u, l.engine.sounds[0].size());
}

// Module 0 with sprite 0 keeping the images of its one frame list, of frames frames, in the run
// file (flag 0x80); the image records follow.
static ResourceStreamWriter &moduleOfASpriteInTheRunFile(GameWriter &g, uint frames) {
	ResourceStreamWriter &w = g.module(0);
	writeModuleBasics(w, 0, MainData(), smallElements());
	w.resource(kResElements, 0).data(elementsRecord(smallElements()));
	w.resource(kResSpriteInfo, 0).data(bytesOf({ 0, 0x80, 1, 3 }));
	w.resource(kResFrameList, 0).data(frameListRecord(Common::Array<Common::Point>(frames, Common::Point(0, 0))));
	return w;
}

TEST(VemraLoader, ImagesThatStayInTheRunFile) {
	// Every image advances the data address by 16 and points at its own record; a record naming
	// its pixels does so whatever the sprite says.
	GameWriter g;
	ResourceStreamWriter &w = moduleOfASpriteInTheRunFile(g, 3);
	const Bytes image = imageRecord(4, 2, Bytes(8, 3));
	w.resource(kResImage, 0).param(2, 0).data(image);                      // stored plain
	w.resource(kResImage, 0).param(2, 1).data(Bytes(image), true);         // compressed
	w.resource(kResImage, 0).param(2, 2).data(diskImageRecord(4, 2, 0x1234, 77));
	w.resource(kResBackground, 0).data(backgroundRecord(-1, 4, 4, Bytes(16, 1), rampPalette()));
	const Bytes file = g.bytes();
	Loaded l(file);
	ASSERT_TRUE(l.loadModule0());
	VemraEngine &v = l.engine;
	// The configuration starts the layout again: the frame list, then three images.
	EXPECT_EQ(24u + 3 * 16, v.dataAddress);
	EXPECT_TRUE(v.spriteImagesOnDisk);
	const FrameList &frames = *v.sprites[0].sequences[0];
	const Image *plain = frames[0].image, *packed = frames[1].image, *named = frames[2].image;
	ASSERT_TRUE(plain && packed && named);
	EXPECT_FALSE(plain->loaded);
	EXPECT_EQ(0u, plain->packedSize);
	// The plain record's stored bytes start with width and height, its pixels behind them.
	ASSERT_GE(plain->offset, 4);
	EXPECT_EQ(4, file[plain->offset - 4]);
	EXPECT_EQ(2, file[plain->offset - 2]);
	EXPECT_GT(packed->packedSize, 0u);
	EXPECT_EQ(0x1234, named->offset);
	EXPECT_EQ(77u, named->packedSize);
	EXPECT_EQ(4, named->surface.w);
	EXPECT_EQ(3u, v.images.size());
	// The packed image unpacks on first use, with its pixels behind width and height.
	ASSERT_TRUE(v.loadImage(frames[1].image));
	EXPECT_EQ(3, *(const byte *)packed->surface.getBasePtr(3, 1));
	// 8 pixels + 20 rounded down to 16.
	EXPECT_EQ(16u, packed->pixels.size());
	// The plain one shows its own pixels, not its width and height.
	ASSERT_TRUE(v.loadImage(frames[0].image));
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(3, *(const byte *)plain->surface.getBasePtr(x, y)) << x << "," << y;
}

TEST(VemraLoader, APlainImageRecordShortOfItsPixelsIsRefused) {
	// A plain record shorter than its pixels would be drawn from the record after it: the
	// module does not load.
	GameWriter cut;
	ResourceStreamWriter &c = moduleOfASpriteInTheRunFile(cut, 1);
	c.resource(kResImage, 0).param(2, 0).data(imageRecord(4, 2, Bytes(5, 3)));
	c.resource(kResBackground, 0).data(backgroundRecord(-1, 4, 4, Bytes(16, 1), rampPalette()));
	Loaded short5(cut.bytes());
	EXPECT_FALSE(short5.loadModule0());
}

TEST(VemraLoader, CommonStreamAndTheModulesOwnConfiguration) {
	GameWriter g;
	// The common stream holds a configuration for module 1, which module 0 ignores.
	Elements e1 = smallElements();
	e1.types = 9;
	g.common().resource(kResElements, 1).data(elementsRecord(e1));
	ResourceStreamWriter &w = g.module(0);
	Elements e0 = smallElements();
	e0.types = 5;
	writeModuleBasics(w, 0, MainData(), e0);
	Elements other = smallElements();
	other.types = 7;
	w.resource(kResElements, 3).data(elementsRecord(other)); // not this module's: ignored
	Loaded l(g.bytes());
	ASSERT_TRUE(l.loadModule0());
	EXPECT_EQ(5u, l.engine.objectTypes.size());
	EXPECT_EQ(0u, l.engine.currentModule);
}

TEST(VemraLoader, ModuleNumbersSkippedBlocksMoviesAndIdlessStarts) {
	GameWriter g;
	MainData m;
	m.movieCount = 3;
	ResourceStreamWriter &w = g.module(254);
	writeModuleBasics(w, 254, m, smallElements());
	w.resource(kResMovie, 2).skipped(Bytes(40, 0x55), 3);
	w.resourceNoId(5).data(bytesOf({ 1, 2, 3 })); // 0x85: a resource of type 5, not a skipped block
	w.resource(kResMemory, 0).data(bytesOf({ 9, 9, 9, 9 }));
	const Bytes file = g.bytes();
	Loaded l(file);
	ASSERT_TRUE(l.opened);
	EXPECT_EQ(0, l.engine.gameFile.findDirByID(1));
	EXPECT_EQ(1, l.engine.gameFile.findDirByID(0)); // module 254
	l.engine.freshStart = true;
	ASSERT_TRUE(l.engine.loadModule(254));
	ASSERT_EQ(3u, l.engine.movieOffsets.size());
	const uint32 at = l.engine.movieOffsets[2];
	ASSERT_LT(at + 40, file.size());
	EXPECT_EQ(0x55, file[at]);
	EXPECT_EQ(0x55, file[at + 39]);
	EXPECT_NE(0x55, file[at - 1]);
	EXPECT_EQ(0u, l.engine.movieOffsets[0]);
}

// A module number past the last names no module of its own: 255 would be the common stream again
// and 256 module 0's stream, read into the tables of the module played (its configuration, of
// another id, not applied). Refused and told, the module played goes on as it was.
TEST(VemraLoader, ModuleNumbersPastTheLastNameNoModule) {
	GameWriter g;
	Elements e0 = smallElements(), e1 = smallElements();
	e0.types = 5;
	e1.types = 9;
	writeModuleBasics(g.module(0), 0, MainData(), e0);
	writeModuleBasics(g.module(1), 1, MainData(), e1);
	Loaded l(g.bytes());
	ASSERT_TRUE(l.loadModule0());
	ASSERT_TRUE(l.engine.loadModule(1));
	ASSERT_EQ(9u, l.engine.objectTypes.size());
	for (uint32 module : { 255u, 256u, 257u, 0xFFFFFFFEu }) {
		SCOPED_TRACE(module);
		Testing::WarningLog log("The run file vemra.exe holds no module");
		EXPECT_FALSE(l.engine.loadModule(module));
		EXPECT_TRUE(l.engine.loadFailure.contains(Common::String::format("vemra.exe holds no module %u", module)))
		    << l.engine.loadFailure.c_str();
		EXPECT_EQ(1u, log.messages.size());
		EXPECT_EQ(1u, l.engine.currentModule);
		EXPECT_EQ(9u, l.engine.objectTypes.size());
		EXPECT_EQ(0, l.engine.currentScreen);
	}
}

// A module whose stream holds only another module's elements configuration (module 0's, or one
// of a module the run file does not have) has no tables of its own: its records would go into
// those of the module played before. The load fails, naming the module and the run file.
TEST(VemraLoader, AModuleWithoutItsOwnConfigurationDoesNotLoad) {
	for (uint32 configId : { 0u, 2u }) {
		SCOPED_TRACE(configId);
		GameWriter g;
		Elements e0 = smallElements(), e1 = smallElements();
		e0.types = 5;
		e1.types = 9;
		writeModuleBasics(g.module(0), 0, MainData(), e0);
		writeModuleBasics(g.module(1), configId, MainData(), e1);
		Loaded l(g.bytes());
		ASSERT_TRUE(l.loadModule0());
		Testing::WarningLog log("Module 1 of the run file vemra.exe holds no elements configuration of its own");
		EXPECT_FALSE(l.engine.loadModule(1));
		EXPECT_EQ(1u, log.messages.size());
		EXPECT_TRUE(l.engine.loadFailure.contains("holds no elements configuration")) << l.engine.loadFailure.c_str();
	}
}

TEST(VemraLoader, CompactTablesAndReuseRecords) {
	GameWriter g;
	ResourceStreamWriter &w = g.module(0);
	writeModuleBasics(w, 0, MainData(), smallElements());
	w.resource(kResElements, 0).data(elementsRecord(smallElements()));
	const Bytes table = CompactTableWriter()
	                        .id(2).spriteInfo(bytesOf({ 0, 0, 2, 1 }))
	                        .sized(0x41, Bytes(8, 0))
	                        .p1(1).sized(0x42, frameListRecord({ Common::Point(5, 6) }))
	                        .id(3).p1(0).reuse()                // sprite 3, list 0: the last frame list
	                        .id(2).p1(1).p2(0).image(diskImageRecord(2, 2, 100, 0))
	                        .raw(bytesOf({ 0x07, 1, 2, 3, 4 })) // four bytes skipped
	                        .bytes();
	w.compactTable(table, bytesOf({ 0xAA, 0xBB }));
	// In the stream: sprite 1's list 0 is sprite 2's list 1, its frame 0 the last image.
	w.resource(kResFrameList, 1).reuse();
	w.resource(kResImage, 1).param(2, 0).reuse();
	w.resource(kResBackground, 0).data(backgroundRecord(-1, 4, 4, Bytes(16, 1), rampPalette()));
	Loaded l(g.bytes());
	ASSERT_TRUE(l.loadModule0());
	VemraEngine &v = l.engine;
	ASSERT_EQ(2u, v.sprites[2].sequences.size());
	FrameList *list = v.sprites[2].sequences[1];
	ASSERT_TRUE(list);
	EXPECT_EQ(5, (*list)[0].x);
	ASSERT_TRUE((*list)[0].image);
	EXPECT_EQ(100, (*list)[0].image->offset);
	EXPECT_EQ(list, v.sprites[3].sequences[0]);
	EXPECT_EQ(list, v.sprites[1].sequences[0]);
	EXPECT_EQ(1u, v.sequences.size());
	EXPECT_EQ(1u, v.images.size());
	// From the second configuration on: 8 + 8 + 16.
	EXPECT_EQ(32u, v.dataAddress);
}

TEST(VemraLoader, BrokenStreamsFailTheLoad) {
	struct Case {
		const char *name;
		void (*write)(ResourceStreamWriter &w);
	};
	const Case cases[] = {
		{ "skipped block with a bad size byte", [](ResourceStreamWriter &w) { w.sizeByte(0xE0); } },
		{ "skipped block with size byte 0", [](ResourceStreamWriter &w) { w.sizeByte(0); } },
		{ "skipped block longer than the file", [](ResourceStreamWriter &w) { w.raw(bytesOf({ 5, 0xEF, 0xFF, 0xFF, 0xFF, 0x0F })); } },
		{ "compact table without its 7", [](ResourceStreamWriter &w) { w.compactTable(CompactTableWriter().bytes(), Bytes(), 8); } },
		{ "compact table with an unknown byte", [](ResourceStreamWriter &w) { w.compactTable(bytesOf({ 0x33 })); } },
		{ "compact table entry cut short", [](ResourceStreamWriter &w) { w.compactTable(bytesOf({ 0x41, 9, 0, 0, 0, 1 })); } },
		{ "type attributes of 3 bytes", [](ResourceStreamWriter &w) { w.add(kResTypeAttributes, 1, bytesOf({ 1, 2, 3 })); } },
		{ "table count of 6 bytes", [](ResourceStreamWriter &w) { w.add(kResTableCount, 1, Bytes(6, 0)); } },
		{ "sprite info of 3 bytes", [](ResourceStreamWriter &w) { w.add(kResSpriteInfo, 1, bytesOf({ 1, 2, 3 })); } },
		{ "object type past the table", [](ResourceStreamWriter &w) { w.add(kResTypeAttributes, 3, bytesOf({ 1, 2, 3, 4 })); } },
		{ "action table past the type's", [](ResourceStreamWriter &w) { w.add(kResTable, 1, bytesOf({ 0, 0, 0, 0 }), 2); } },
		{ "sprite past the table", [](ResourceStreamWriter &w) { w.add(kResSpriteInfo, 4, bytesOf({ 1, 2, 3, 4 })); } },
		{ "frame list past the sprite's", [](ResourceStreamWriter &w) { w.add(kResFrameList, 1, frameListRecord({ Common::Point() }), 1); } },
		{ "image of a missing frame", [](ResourceStreamWriter &w) { w.add(kResImage, 1, imageRecord(1, 1, bytesOf({ 1 }))); } },
		{ "image larger than its record", [](ResourceStreamWriter &w) {
			w.add(kResFrameList, 1, frameListRecord({ Common::Point() }));
			w.add(kResImage, 1, imageRecord(4, 4, Bytes(15, 1)));
		} },
		{ "sound past the table", [](ResourceStreamWriter &w) { w.add(kResSound, 2, bytesOf({ 0, 0, 0, 0 })); } },
		{ "sound longer than its record", [](ResourceStreamWriter &w) { w.add(kResSound, 0, bytesOf({ 8, 0, 0, 0, 1, 2 })); } },
		{ "background past the screens", [](ResourceStreamWriter &w) {
			w.add(kResBackground, 1, backgroundRecord(0, 2, 2, Bytes(4, 1), rampPalette()));
		} },
		{ "background without its palette", [](ResourceStreamWriter &w) {
			w.add(kResBackground, 0, backgroundRecord(0, 2, 2, Bytes(4, 1), Bytes(700, 1)));
		} },
		{ "range list longer than its record", [](ResourceStreamWriter &w) { w.add(kResRanges0, 0, bytesOf({ 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 })); } },
		{ "range list naming more than a file can keep", [](ResourceStreamWriter &w) {
			w.add(kResRanges0 + 2, 0, bytesOf({ 1, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F }));
		} },
		{ "range past the address space", [](ResourceStreamWriter &w) {
			w.add(kResRanges0 + 1, 0, bytesOf({ 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 0x20, 0, 0, 0 }));
		} },
		{ "reuse without an image", [](ResourceStreamWriter &w) { w.resource(kResImage, 0).reuse(); } },
		{ "group list longer than its record", [](ResourceStreamWriter &w) { w.add(kResGroupList, 0, bytesOf({ 3, 1 })); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		GameWriter g;
		ResourceStreamWriter &w = g.module(0);
		writeModuleBasics(w, 0, MainData(), smallElements());
		c.write(w);
		Loaded l(g.bytes());
		EXPECT_FALSE(l.loadModule0());
	}
	// A missing module entry fails at the seek.
	GameWriter g;
	writeModuleBasics(g.module(1), 1, MainData(), smallElements());
	Loaded l(g.bytes());
	EXPECT_FALSE(l.loadModule0());
}

TEST(VemraLoader, ReusingAnotherTypeStops) {
	GameWriter g;
	ResourceStreamWriter &w = g.module(0);
	writeModuleBasics(w, 0, MainData(), smallElements());
	w.resource(kResSound, 1).reuse();
	Loaded l(g.bytes());
	EXPECT_TRUE(Testing::expectFatalError([&] { l.loadModule0(); }, "Reuse of resource not implemented: resource type 51, id 1 0 0 0"));
}

} // End of anonymous namespace
