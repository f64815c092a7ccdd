// Room loading: the directory, the metadata block, the text block, the patch files and the
// lookups.

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/textconsole.h"

#include "fixtures/room_fixture.h"
#include "zandori/catalogue.h"
#include "zandori/film.h"
#include "zandori/gamestate.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

TEST(ZandoriRoom, LoadsTheRoomOfTheSyntheticWorld) {
	RoomFixture f;
	f.load(0);
	RoomManager &r = *f.rooms;
	EXPECT_EQ(0, r._currentRoom);
	EXPECT_EQ(0, r._previousRoom);

	// Exits: direction byte 7 loads as 2, byte 3 stays 3.
	ASSERT_EQ(2u, r._currentRoomExits.size());
	const Exit &e = r._currentRoomExits[0];
	EXPECT_EQ(0, e._index);
	EXPECT_EQ(1, e._targetRoom);
	EXPECT_EQ(1, e._isEnabled);
	EXPECT_EQ(580, e._x);
	EXPECT_EQ(300, e._y);
	EXPECT_EQ(40, e._w);
	EXPECT_EQ(40, e._h);
	EXPECT_EQ(100, e._targetX);
	EXPECT_EQ(200, e._targetY);
	EXPECT_EQ(2, e._direction);
	EXPECT_EQ(3, r._currentRoomExits[1]._direction);
	EXPECT_EQ(0, r._currentRoomExits[1]._isEnabled);

	ASSERT_EQ(2u, r._currentRoomWalkboxes.size());
	EXPECT_EQ(350, r._currentRoomWalkboxes[1]._x);
	EXPECT_EQ(300, r._currentRoomWalkboxes[1]._y);
	EXPECT_EQ(250, r._currentRoomWalkboxes[1]._w);
	EXPECT_EQ(40, r._currentRoomWalkboxes[1]._h);
	EXPECT_EQ(1, r._currentRoomWalkboxes[1]._flags);
	EXPECT_EQ(1, r._currentRoomWalkboxes[1]._index);

	EXPECT_EQ(300, r._scaleParams._yThreshold);
	EXPECT_EQ(10, r._scaleParams._divisor);
	EXPECT_EQ(0, r._scaleParams._mode);

	// The sprite's hot spot comes first, the static one is renumbered after it.
	ASSERT_EQ(2u, r._currentRoomHotspots.size());
	const HotSpot &sh = r._currentRoomHotspots[0];
	EXPECT_EQ(1, sh._isSprite);
	EXPECT_EQ(0, sh._index);
	EXPECT_EQ(300, sh._x);
	EXPECT_EQ(20, sh._w);
	EXPECT_EQ(300, sh._extra);
	const HotSpot &h = r._currentRoomHotspots[1];
	EXPECT_EQ(0, h._isSprite);
	EXPECT_EQ(1, h._index);
	EXPECT_EQ(0, h._innerIndex);
	EXPECT_EQ(100, h._x);
	EXPECT_EQ(200, h._y);
	EXPECT_EQ(40, h._w);
	EXPECT_EQ(30, h._h);
	EXPECT_EQ(8, h._actionMask);
	EXPECT_EQ(20, h._extra);
	EXPECT_EQ(1, h._isEnabled);

	// Descriptions: the second ends with 0xF8 and the action code 264.
	ASSERT_EQ(2u, r._currentRoomDescriptions.size());
	EXPECT_EQ("A statue.", r._currentRoomDescriptions[0]._text);
	EXPECT_EQ(0, r._currentRoomDescriptions[0]._hasActionTrigger);
	const Description &d = r._currentRoomDescriptions[1];
	EXPECT_EQ(1, d._index);
	EXPECT_EQ(4, d._subIndex);
	EXPECT_EQ(1, d._hasActionTrigger);
	EXPECT_EQ(264, d._actionTrigger);
	EXPECT_EQ(Common::String("A small stone.") + (char)0xF8, d._text);

	EXPECT_EQ(f.world.rooms[0].conversation, r._conversationData);
	EXPECT_EQ(10u, r._conversationDataSize);
	EXPECT_EQ(textBlock(f.world.rooms[0]).size() - 10, r._conversationStart);

	EXPECT_EQ(5, r._musicTrack);
	EXPECT_EQ((Common::Array<byte>{ 1, 2, 3, 4, 5, 6, 7, 8, 9 }), r._roomSfx);
	ASSERT_EQ(kScreenBytes, r._shadowMap.size());
	EXPECT_EQ(1, r._shadowMap[260 * 640 + 10]);
	EXPECT_EQ(255, r._shadowMap[100 * 640 + 10]);
	EXPECT_EQ(2, r._remaps[0][1]);
	EXPECT_EQ(5, r._remaps[3][1]);
	ASSERT_TRUE(r._paletteAnim);
	EXPECT_EQ(200, r._paletteAnim->_startIndex);
	EXPECT_EQ(8, r._paletteAnim->_mode);
	EXPECT_EQ(3, r._paletteAnim->_data[1]);
	EXPECT_FALSE(r._passerBys);

	// The eight background pieces make one screen.
	ASSERT_EQ(kScreenBytes, f.background.size());
	EXPECT_EQ(f.world.rooms[0].background, f.background);
	EXPECT_EQ(4 * 5, f.palette[3 * 5]);

	// Entering room 1 replaces everything.
	f.load(1);
	EXPECT_EQ(1, r._currentRoom);
	EXPECT_EQ(0, r._previousRoom);
	EXPECT_TRUE(r._currentRoomExits.empty());
	EXPECT_TRUE(r._currentRoomHotspots.empty());
	EXPECT_TRUE(r._currentRoomAnims.empty());
	EXPECT_EQ(1u, r._currentRoomWalkboxes.size());
	EXPECT_TRUE(r._shadowMap.empty());
	EXPECT_FALSE(r._paletteAnim);
	EXPECT_EQ(0, r._musicTrack);
}

TEST(ZandoriRoom, RecordedChangesAreMergedOnLoad) {
	RoomFixture f;
	GameStateData &s = *f.state;
	// A replacement of box 1, a box added past the room's boxes, a disabled exit, a changed
	// static hot spot, a hidden sprite and a disabled conversation choice.
	WalkBox replaced;
	replaced._index = 1;
	replaced._x = 360;
	replaced._y = 255;
	replaced._w = 100;
	replaced._h = 45;
	WalkBox added;
	added._index = 7;
	added._x = 10;
	added._y = 350;
	added._w = 30;
	added._h = 20;
	s._roomWalkBoxChanges[0].push_back(WalkBoxChange{ 0, 1, replaced });
	s._roomWalkBoxChanges[0].push_back(WalkBoxChange{ 0, 7, added });
	s._roomExitChanges[0].push_back(ExitChange{ 0, 0, 0 });
	s._roomExitChanges[0].push_back(ExitChange{ 0, 0, 1 }); // the first entry wins
	HotSpot moved;
	moved._innerIndex = 0;
	moved._x = 111;
	moved._y = 222;
	moved._extra = 21;
	moved._index = 9;
	s._roomHotSpotChanges[0].push_back(HotSpotChange{ 0, 0, moved });
	s._roomSpriteChanges[0].push_back(SpriteChange{ 0, 0, 255 });
	ResetEntry patch;
	patch._room = 0;
	patch._offset = 4;
	patch._size = 1;
	patch._data.push_back(250);
	s.addDisabledBranch(patch);

	f.load(0);
	RoomManager &r = *f.rooms;
	ASSERT_EQ(3u, r._currentRoomWalkboxes.size());
	EXPECT_EQ(200, r._currentRoomWalkboxes[0]._x);
	EXPECT_EQ(360, r._currentRoomWalkboxes[1]._x);
	EXPECT_EQ(45, r._currentRoomWalkboxes[1]._h);
	EXPECT_EQ(10, r._currentRoomWalkboxes[2]._x);
	EXPECT_EQ(7, r._currentRoomWalkboxes[2]._index);
	EXPECT_EQ(0, r._currentRoomExits[0]._isEnabled);
	ASSERT_EQ(2u, r._currentRoomHotspots.size());
	EXPECT_EQ(111, r._currentRoomHotspots[1]._x);
	EXPECT_EQ(21, r._currentRoomHotspots[1]._extra);
	EXPECT_EQ(1, r._currentRoomHotspots[1]._index); // renumbered
	EXPECT_EQ(255, r._currentRoomAnims[0]._zOrder);
	EXPECT_EQ(255, r._currentRoomHotspots[0]._zOrder);
	ASSERT_EQ(10u, r._conversationData.size());
	EXPECT_EQ(250, r._conversationData[4]);
	EXPECT_EQ(4, r._conversationData[3]);

	// The added box comes back on every load.
	f.load(1);
	f.load(0);
	EXPECT_EQ(3u, r._currentRoomWalkboxes.size());
	EXPECT_EQ(250, r._conversationData[4]);
}

TEST(ZandoriRoom, PatchRecordsTouchTheirRoomOnly) {
	Common::Array<PatchRecord> records;
	records.push_back(PatchRecord{ 2, 1, { 0xA2 } });
	records.push_back(PatchRecord{ 5, 0, { 0xB0, 0xB1 } });
	records.push_back(PatchRecord{ 5, 6, { 0xB6 } });
	records.push_back(PatchRecord{ 6, 2, { 0xC2 } });
	const ByteBuffer file = patchFile(records);
	struct Case {
		int room;
		int applied;
		ByteBuffer expected;
	};
	const Case cases[] = {
		{ 2, 1, { 0, 0xA2, 0, 0, 0, 0, 0, 0 } },
		{ 4, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ 5, 2, { 0xB0, 0xB1, 0, 0, 0, 0, 0xB6, 0 } },
		{ 6, 1, { 0, 0, 0xC2, 0, 0, 0, 0, 0 } },
		{ 7, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.room);
		ByteBuffer block = filled(8, 0);
		Common::MemoryReadStream s(file.data(), file.size());
		EXPECT_EQ(c.applied, RoomManager::applyPatches(s, c.room, block));
		EXPECT_EQ(c.expected, block);
		if (c.room == 4) {
			// The scan stops at the first record of a later room.
			EXPECT_EQ(5 + 1 + 5, s.pos());
		}
	}
}

TEST(ZandoriRoom, PatchRecordsPassingTheBlockAreRefused) {
	Common::Array<PatchRecord> records;
	records.push_back(PatchRecord{ 3, 6, { 1, 2, 3 } }); // ends at 9, past an 8-byte block
	records.push_back(PatchRecord{ 3, 5, { 7, 8, 9 } }); // ends at 8: fits
	records.push_back(PatchRecord{ 3, 60000, { 1 } });
	ByteBuffer file = patchFile(records);
	// A record cut off by the end of the file is not applied either.
	Testing::appendAll(file, ByteBuffer{ 3, 0, 0, 0, 4, 1, 1 });
	ByteBuffer block = filled(8, 0);
	Common::MemoryReadStream s(file.data(), file.size());
	EXPECT_EQ(1, RoomManager::applyPatches(s, 3, block));
	EXPECT_EQ((ByteBuffer{ 0, 0, 0, 0, 0, 7, 8, 9 }), block);
}

TEST(ZandoriRoom, MetadataPatchesApplyBeforeParsing) {
	WorldDef w = smallWorld();
	w.rooms.resize(6);
	w.rooms[5] = w.rooms[0];
	// Hot spot 0's extra, low byte, in rooms 0 and 5 only.
	w.metadataPatches.push_back(PatchRecord{ 0, kMetaHotSpots + 7, { 77 } });
	w.metadataPatches.push_back(PatchRecord{ 5, kMetaHotSpots + 7, { 55 } });
	w.textPatches.push_back(PatchRecord{ 5, 0x5, { 'a' } });
	RoomFixture f(w);
	f.load(0);
	EXPECT_EQ(77, f.rooms->_currentRoomHotspots[1]._extra);
	EXPECT_EQ("A statue.", f.rooms->_currentRoomDescriptions[0]._text);
	f.load(5);
	EXPECT_EQ(55, f.rooms->_currentRoomHotspots[1]._extra);
	EXPECT_EQ(" statue.", f.rooms->_currentRoomDescriptions[0]._text.substr(1));
	EXPECT_EQ('a', f.rooms->_currentRoomDescriptions[0]._text[0]);
}

// A count of room 0's metadata that the patch file wrote is told naming the patch file; the same
// count damaged in the room file itself names the room file. Likewise for the conversation data
// and its patch file.
TEST(ZandoriRoom, DamageAPatchWroteIsToldNamingThePatchFile) {
	struct Case {
		const char *name;
		uint16 at;
		const char *told;
	};
	const Case cases[] = {
		{ "sprites", kMetaSpriteCount, "sprites pass the end of room 0's metadata" },
		{ "exits", kMetaExitCount, "exits pass the end of room 0's metadata" },
		{ "walk boxes", kMetaWalkBoxCount, "walk boxes pass the end of room 0's metadata" },
		{ "hot spots", kMetaHotSpotCount, "hot spots pass the end of room 0's metadata" },
	};
	for (const Case &c : cases) {
		for (const bool inPatch : { true, false }) {
			SCOPED_TRACE(Common::String::format("%s, %s", c.name, inPatch ? "patched" : "in the room file").c_str());
			WorldDef w = smallWorld();
			// A patch elsewhere in the block: only the bytes a patch wrote are the patch file's.
			w.metadataPatches.push_back(PatchRecord{ 0, kMetaHotSpots + 7, { 77 } });
			if (inPatch)
				w.metadataPatches.push_back(PatchRecord{ 0, c.at, { 230 } });
			RoomFixture f(w);
			if (!inPatch) {
				// Room 0's metadata slot: offset and size at 10 * 8 of its directory.
				Common::String path = f.host.gameDir() + "/ORMUND.1";
				FILE *room = fopen(path.c_str(), "r+b");
				ASSERT_TRUE(room);
				byte entry[4];
				ASSERT_EQ(0, fseek(room, kSlotMetadata * 8, SEEK_SET));
				ASSERT_EQ(1u, fread(entry, 4, 1, room));
				ASSERT_EQ(0, fseek(room, (long)READ_LE_UINT32(entry) + c.at, SEEK_SET));
				ASSERT_EQ(230, fputc(230, room));
				fclose(room);
			}
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			f.load(0);
			const Common::String expected =
			    Common::String::format("%s: ", inPatch ? "ORMUND.8" : "ORMUND.1");
			bool found = false;
			for (const Common::String &m : log.messages) {
				if (m.contains(c.told)) {
					EXPECT_TRUE(m.hasPrefix(expected)) << m.c_str();
					found = true;
				}
			}
			EXPECT_TRUE(found);
		}
	}
	// An exit's target room written by a patch is the patch file's; the exit the patch left, the
	// room file's.
	uint32 start = 0;
	byte was = 0;
	{
		WorldDef w = smallWorld();
		w.metadataPatches.push_back(PatchRecord{ 0, kMetaExits, { 99 } });
		RoomFixture f(w);
		f.load(0);
		EXPECT_STREQ("ORMUND.8", f.rooms->metadataFile(kMetaExits, 2));
		EXPECT_STREQ("ORMUND.1", f.rooms->metadataFile(kMetaExits + kExitRecordSize, 2));
		start = f.rooms->_conversationStart;
		ASSERT_GT(f.rooms->_conversationData.size(), 2u);
		was = f.rooms->_conversationData[1];
	}
	// A byte of the conversation data that ORMUND.B's patch wrote is ORMUND.B's.
	WorldDef texts = smallWorld();
	texts.textPatches.push_back(PatchRecord{ 0, (uint16)(start + 1), { (byte)(was ^ 0x40) } });
	RoomFixture g(texts);
	g.load(0);
	ASSERT_EQ(start, g.rooms->_conversationStart);
	EXPECT_STREQ("ORMUND.B", g.rooms->conversationFile(1));
	EXPECT_STREQ("ORMUND.1", g.rooms->conversationFile(0));
	EXPECT_STREQ("ORMUND.1", g.rooms->conversationFile(2));
}

TEST(ZandoriRoom, MissingPatchFiles) {
	WorldDef w = smallWorld();
	w.writeTextPatches = false;
	{
		RoomFixture f(w);
		f.load(0); // without the conversation patches the room still loads
		EXPECT_EQ(2u, f.rooms->_currentRoomDescriptions.size());
	}
	w.omit.push_back("ORMUND.8");
	RoomFixture f(w);
	EXPECT_TRUE(Testing::expectFatalError([&] { f.load(0); },
	                                      "RoomManager::resetMetadataDefaults(): Couldnt find file ORMUND.8"));
}

TEST(ZandoriRoom, DescriptionParser) {
	struct Case {
		const char *name;
		int room;
		ByteBuffer block;
		Common::Array<Common::String> texts;
		uint32 conversationStart;
	};
	auto desc = [](byte index, const char *text, ByteBuffer end) {
		ByteBuffer b = { 0xFF, index, 0, 0, 0 };
		Testing::appendText(b, text);
		Testing::appendAll(b, end);
		return b;
	};
	ByteBuffer two = desc(0, "-", { 0xFD });
	Testing::appendAll(two, desc(1, "B", { 0xFD }));
	Testing::appendAll(two, ByteBuffer{ 1, 2, 3 });
	ByteBuffer zeros = desc(0, "A", { 0x00 });
	zeros.insert_at(zeros.size() - 1, ByteBuffer{ 'B' });
	Testing::appendAll(zeros, ByteBuffer{ 0xFD });
	const Case cases[] = {
		{ "empty", 0, {}, {}, 1 },
		{ "two entries and conversation data", 0, two, { "-", "B" }, 14 },
		{ "a dash twice in room 3", 3, two, { "-", "-", "B" }, 14 },
		{ "zero bytes are skipped", 0, zeros, { "AB" }, 9 },
		{ "entry cut by the end of the block", 0, desc(0, "AB", {}), { "AB" }, 8 },
		{ "header cut by the end", 0, { 0xFF, 2 }, { "" }, 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RoomFixture f;
		f.rooms->_currentRoom = (uint8)c.room;
		Common::Array<Description> list;
		EXPECT_EQ(c.conversationStart, f.rooms->loadDescriptions(c.block.data(), c.block.size(), list));
		ASSERT_EQ(c.texts.size(), list.size());
		for (uint32 i = 0; i < list.size(); i++)
			EXPECT_EQ(c.texts[i], list[i]._text);
	}
	// 0xF8 0x00 0x00 is no action, and the text keeps the 0xF8.
	RoomFixture f;
	Common::Array<Description> list;
	const ByteBuffer b = desc(4, "X", { 0xF8, 0, 0 });
	f.rooms->loadDescriptions(b.data(), b.size(), list);
	ASSERT_EQ(1u, list.size());
	EXPECT_EQ(0, list[0]._hasActionTrigger);
	EXPECT_EQ(Common::String("X") + (char)0xF8, list[0]._text);
	EXPECT_EQ(4, list[0]._index);
}

TEST(ZandoriRoom, CountsPassingTheMetadataBlockAreRefused) {
	RoomFixture f;
	RoomManager &r = *f.rooms;
	ByteBuffer block = metadataBlock(f.world.rooms[0]);
	// The last hot-spot record would end past the block.
	block[kMetaHotSpotCount] = 2;
	r.loadHotspots(block.data(), block.size());
	EXPECT_TRUE(r._staticHotspots.empty());
	block[kMetaHotSpotCount] = 1;
	r.loadHotspots(block.data(), block.size());
	EXPECT_EQ(1u, r._staticHotspots.size());
	// Counts that fit a block of 1147 bytes with no records.
	ByteBuffer bare = filled(kMetaHotSpotCount + 1, 0);
	r.loadHotspots(bare.data(), bare.size());
	EXPECT_TRUE(r._staticHotspots.empty());
	bare[kMetaExitCount] = 255; // 447 + 255 * 14 passes 1147
	r.loadExits(bare.data(), bare.size());
	EXPECT_TRUE(r._currentRoomExits.empty());
	bare[kMetaExitCount] = 6;
	r.loadExits(bare.data(), bare.size());
	EXPECT_EQ(6u, r._currentRoomExits.size());
	bare[kMetaWalkBoxCount] = 200;
	r.loadWalkboxes(bare.data(), bare.size());
	EXPECT_TRUE(r._currentRoomWalkboxes.empty());
	bare[kMetaSpriteCount] = 1; // 255 sprites as an unsigned byte
	r.loadRoomAnimations(nullptr, 0, bare.data(), bare.size());
	EXPECT_TRUE(r._currentRoomAnims.empty());
}

TEST(ZandoriRoom, ShortOrEmptyMetadataGivesAnEmptyRoom) {
	WorldDef w = smallWorld();
	RoomFixture f(w);
	// Point room 1's metadata slot at a block of 10 bytes.
	Common::File in;
	ASSERT_TRUE(in.open("ORMUND.1"));
	ByteBuffer file;
	file.resize((uint32)in.size());
	in.read(file.data(), file.size());
	in.close();
	const uint32 entry = kRoomDirectorySize + kSlotMetadata * 8;
	file[entry + 4] = 10;
	file[entry + 5] = file[entry + 6] = file[entry + 7] = 0;
	ASSERT_TRUE(f.host.writeGameFile("ORMUND.1", file.data(), file.size()));
	Common::forgetFileWarnings();
	Testing::WarningLog log("ORMUND.1: the metadata block of room 1");
	f.load(1);
	EXPECT_EQ(1u, log.messages.size());
	EXPECT_TRUE(f.rooms->_currentRoomWalkboxes.empty());
	EXPECT_TRUE(f.rooms->_currentRoomHotspots.empty());
}

// A room's sound numbers name the game's sounds, 0 (none) to 96: one past them (the record holding
// another block's bytes) is told, naming the room file, when the room loads, and the room plays
// nothing there; the others are kept.
TEST(ZandoriRoom, SoundNumbersPastTheGamesAreToldAtTheLoadAndPlayNothing) {
	WorldDef w = smallWorld();
	const uint8 stored[9] = { 96, 97, 1, 255, 0, 5, 200, 2, 3 };
	memcpy(w.rooms[1].sfx, stored, sizeof(stored));
	RoomFixture f(w);
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	f.load(1);
	EXPECT_EQ((Common::Array<byte>{ 96, 0, 1, 0, 0, 5, 0, 2, 3 }), f.rooms->_roomSfx);
	// The room file is told of once (its other faults are counted).
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("ORMUND.1: ")) << log.messages[0].c_str();
	EXPECT_TRUE(log.messages[0].contains("sound 1 of room 1 is number 97;")) << log.messages[0].c_str();
}

// The readers of the game's files begin what they warn of with the file's name, and a damaged
// file is told once, however often it is read.
TEST(ZandoriRoom, WarningsAboutDataNameTheirFileOnce) {
	RoomFixture f;
	auto named = [](const ByteBuffer &bytes, const char *name) {
		Common::MemoryReadStream *s = new Common::MemoryReadStream(bytes.data(), bytes.size());
		s->setStreamName(name);
		return s;
	};
	ByteBuffer catalogue = filled(kCatalogueOffset + 50, 0);
	ByteBuffer emptyChunk = filled(kFilmHeaderSize, 0);
	ByteBuffer longRun = filled(4, 0);
	Testing::appendAll(longRun, ByteBuffer{ 0, 0, 0, 0, 10, 1, 2 });
	ByteBuffer patch;
	Testing::appendLE16(patch, 0);
	Testing::appendLE16(patch, 100);
	Testing::appendAll(patch, ByteBuffer{ 5, 1, 2, 3, 4, 5 });
	ByteBuffer directory = filled(kRoomDirectorySize, 0);
	Testing::writeLE32(directory, kSlotPalette * 8, 0);
	Testing::writeLE32(directory, kSlotPalette * 8 + 4, 1000);
	ByteBuffer exits = filled(kMetaExitCount + 1, 0);
	exits[kMetaExitCount] = 200;
	ByteBuffer boxes = filled(kMetaWalkBoxCount + 1, 0);
	boxes[kMetaWalkBoxCount] = 200;
	struct Case {
		const char *what;
		const char *prefix;
		std::function<void()> read;
	};
	const Case cases[] = {
		{ "a catalogue cut short", "JUEGO.EXE: ",
		  [&] { Common::ScopedPtr<Common::SeekableReadStream> s(named(catalogue, "JUEGO.EXE")); readCatalogue(*s); } },
		{ "a film chunk of no blocks", "ESCENAX.SSN: ",
		  [&] {
			  Common::ScopedPtr<Common::SeekableReadStream> s(named(emptyChunk, "ESCENAX.SSN"));
			  ChunkHeader c;
			  readChunk(*s, c);
		  } },
		{ "a film run past its chunk", "ESCENAX.SSN: ",
		  [&] {
			  ByteBuffer picture;
			  decodeCopyBlock(longRun, picture);
		  } },
		{ "a patch past its block", "ORMUND.8: ",
		  [&] {
			  Common::ScopedPtr<Common::SeekableReadStream> s(named(patch, "ORMUND.8"));
			  ByteBuffer block = filled(10, 0);
			  RoomManager::applyPatches(*s, 0, block);
		  } },
		{ "a room palette past the file", "ORMUND.1: ",
		  [&] {
			  Common::ScopedPtr<Common::SeekableReadStream> s(named(directory, "ORMUND.1"));
			  byte palette[768];
			  f.rooms->getPalette(*s, 0, palette);
		  } },
		{ "exits past the metadata", "ORMUND.1: ", [&] { f.rooms->loadExits(exits.data(), exits.size()); } },
		{ "walk boxes past the metadata", "ORMUND.1: ", [&] { f.rooms->loadWalkboxes(boxes.data(), boxes.size()); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		c.read();
		c.read();
		EXPECT_EQ(1u, log.messages.size());
		for (const Common::String &m : log.messages)
			EXPECT_TRUE(m.hasPrefix(c.prefix)) << m.c_str();
	}
	Common::forgetFileWarnings();
}

TEST(ZandoriRoom, Lookups) {
	RoomFixture f;
	f.load(0);
	RoomManager &r = *f.rooms;
	// By index: the sprite's hot spot (inner index 0) is passed over for the static one.
	HotSpot *h = r.findHotspotByIndex(0);
	ASSERT_TRUE(h);
	EXPECT_EQ(0, h->_isSprite);
	EXPECT_EQ(nullptr, r.findHotspotByIndex(1));
	EXPECT_EQ(&r._currentRoomHotspots[0], r.findHotspotByExtra(300));
	EXPECT_EQ(&r._currentRoomHotspots[1], r.findHotspotByExtra(20));
	r._currentRoomHotspots[1]._extra = -1;
	EXPECT_EQ(nullptr, r.findHotspotByExtra(-1));
	EXPECT_EQ(&r._currentRoomAnims[0], r.findSpriteByIndex(0));
	EXPECT_EQ(nullptr, r.findSpriteByIndex(1));
	EXPECT_EQ(&r._currentRoomAnims[0], r.findSpriteByExtra(300));
	EXPECT_EQ(nullptr, r.findSpriteByExtra(301));

	struct Case {
		uint16 extra;
		bool pickable;
	};
	const Case cases[] = { { 0, true }, { 64, true }, { 65, false }, { 74, false }, { 75, true }, { 6, false },
		                   { 7, false }, { 91, false }, { 92, false }, { 112, true }, { 113, false }, { 308, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extra);
		EXPECT_EQ(c.pickable, RoomManager::isPickableByExtra(c.extra));
	}
}

} // End of anonymous namespace
