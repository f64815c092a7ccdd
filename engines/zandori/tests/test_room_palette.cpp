// Room palettes, backgrounds, shadow maps, remap tables, palette animations and sound settings.

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/memstream.h"
#include "common/textconsole.h"

#include "fixtures/room_fixture.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// A main room file of one room whose directory the test fills.
struct OneRoomFile {
	ByteBuffer file = filled(kRoomDirectorySize, 0);
	void slot(int n, const ByteBuffer &data, int64 offset = -1) {
		const uint32 at = offset < 0 ? file.size() : (uint32)offset;
		for (int i = 0; i < 4; i++) {
			file[n * 8 + i] = (byte)(at >> (8 * i));
			file[n * 8 + 4 + i] = (byte)(data.size() >> (8 * i));
		}
		if (offset < 0)
			Testing::appendAll(file, data);
	}
};

TEST(ZandoriRoomPalette, PaletteComponentsAreMultipliedByFour) {
	RoomFixture f;
	OneRoomFile r;
	ByteBuffer pal;
	for (int i = 0; i < 768; i++)
		pal.push_back((byte)(i % 70));
	r.slot(kSlotPalette, pal);
	Common::MemoryReadStream s(r.file.data(), r.file.size());
	byte out[768];
	ASSERT_TRUE(f.rooms->getPalette(s, 0, out));
	EXPECT_EQ(252, out[63]);
	EXPECT_EQ(0, out[64]);  // 64 * 4 wraps to 0
	EXPECT_EQ(20, out[69]); // 69 * 4 = 276 wraps to 20
	EXPECT_EQ(4, out[1]);
}

TEST(ZandoriRoomPalette, OversizedPaletteIsRefused) {
	RoomFixture f;
	OneRoomFile r;
	r.slot(kSlotPalette, filled(1000, 1));
	Common::MemoryReadStream s(r.file.data(), r.file.size());
	byte out[768];
	memset(out, 7, sizeof(out));
	Testing::WarningLog log;
	EXPECT_FALSE(f.rooms->getPalette(s, 0, out));
	EXPECT_EQ(7, out[0]);
	EXPECT_EQ(7, out[767]);
}

TEST(ZandoriRoomPalette, BackgroundPiecesFollowOneAnother) {
	RoomFixture f;
	OneRoomFile r;
	r.slot(0, rleBlock(filled(1000, 1)));
	r.slot(1, filled(4, 0), 0); // offset 0: skipped
	r.slot(2, rleBlock(filled(500, 2)));
	r.slot(3, filled(10, 1), 5000000); // past the end of the file: skipped
	// The last piece runs past the screen and is cut.
	r.slot(7, rleBlock(filled(kScreenBytes, 3)));
	Common::MemoryReadStream s(r.file.data(), r.file.size());
	ByteBuffer pixels;
	EXPECT_EQ(kScreenBytes, f.rooms->getBackground(s, 0, pixels));
	ASSERT_EQ(kScreenBytes, pixels.size());
	EXPECT_EQ(1, pixels[999]);
	EXPECT_EQ(2, pixels[1000]);
	EXPECT_EQ(2, pixels[1499]);
	EXPECT_EQ(3, pixels[1500]);
	EXPECT_EQ(3, pixels[kScreenBytes - 1]);

	// A directory entry cut off by the end of the file is skipped.
	OneRoomFile shortFile;
	shortFile.file.resize(20);
	Common::MemoryReadStream t(shortFile.file.data(), shortFile.file.size());
	EXPECT_EQ(0u, f.rooms->getBackground(t, 0, pixels));
}

TEST(ZandoriRoomPalette, MusicTrackAndSounds) {
	struct Case {
		byte code;
		uint8 track;
	};
	const Case cases[] = { { 0, 0 }, { 1, 2 }, { 5, 6 }, { 254, 255 }, { 255, 0 } };
	RoomFixture f;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		OneRoomFile r;
		r.slot(kSlotSound, ByteBuffer{ c.code, 9, 8, 7, 6, 5, 4, 3, 2, 1 });
		Common::MemoryReadStream s(r.file.data(), r.file.size());
		EXPECT_EQ(c.track, f.rooms->loadMusicTrackForRoom(s, 0));
		EXPECT_EQ((Common::Array<byte>{ 9, 8, 7, 6, 5, 4, 3, 2, 1 }), f.rooms->loadRoomSfx(s, 0));
	}
}

TEST(ZandoriRoomPalette, ShadowMaps) {
	ByteBuffer index = filled(18, 0);
	ByteBuffer file = index;
	// Room 1's map lies past 64 KiB: the high byte of the offset counts.
	file.resize(0x10020, 0);
	const ByteBuffer map = rleBlock(filled(kScreenBytes, 2));
	Testing::appendAll(file, map);
	file[6] = 0x20;
	file[7] = 0x00;
	file[8] = 0x01;
	// Room 2 decodes to less than a screen: the rest has no shadow.
	const uint32 shortAt = file.size();
	Testing::appendAll(file, rleBlock(filled(100, 3)));
	file[12] = (byte)shortAt;
	file[13] = (byte)(shortAt >> 8);
	file[14] = (byte)(shortAt >> 16);
	// Room 0 points at the end of the file: no map.
	file[0] = (byte)file.size();
	file[1] = (byte)(file.size() >> 8);
	file[2] = (byte)(file.size() >> 16);
	Common::MemoryReadStream s(file.data(), file.size());
	EXPECT_TRUE(RoomManager::loadShadowMap(s, 0).empty());
	EXPECT_EQ(filled(kScreenBytes, 2), RoomManager::loadShadowMap(s, 1));
	const ByteBuffer partial = RoomManager::loadShadowMap(s, 2);
	ASSERT_EQ(kScreenBytes, partial.size());
	EXPECT_EQ(3, partial[99]);
	EXPECT_EQ(255, partial[100]);
	// An index entry past the end of the file.
	EXPECT_TRUE(RoomManager::loadShadowMap(s, 100000).empty());
}

TEST(ZandoriRoomPalette, PaletteAnimationsAndWaterRemap) {
	RoomFixture f;
	EXPECT_EQ(255, f.rooms->_waterPaletteRemap[0]);
	EXPECT_EQ(0, f.rooms->_waterPaletteRemap[255]);
	EXPECT_FALSE(Common::ScopedPtr<PaletteAnim>(f.rooms->getPaletteAnimForRoom(1)));
	// Room 2 fades: the nine colour bytes are multiplied by 4, the tenth is not.
	Common::ScopedPtr<PaletteAnim> fade(f.rooms->getPaletteAnimForRoom(2));
	ASSERT_TRUE(fade);
	EXPECT_EQ(17, fade->_startIndex);
	EXPECT_EQ(1, fade->_mode);
	EXPECT_EQ(40, fade->_data[0]);
	EXPECT_EQ(168, fade->_data[8]);
	EXPECT_EQ(7, fade->_data[9]);
	EXPECT_EQ(0, fade->_tick);
	Common::ScopedPtr<PaletteAnim> rotate(f.rooms->getPaletteAnimForRoom(0));
	ASSERT_TRUE(rotate);
	EXPECT_EQ(3, rotate->_data[1]);
}

// JUEGO.EXE cut at 309400, four bytes into room 38's palette animation: the water remap table and
// the animation are read as far as the file goes, the rest zero, and each is told naming the file.
TEST(ZandoriRoomPaletteFiles, TablesTheProgramFileLacksAreTold) {
	Testing::TestHost host;
	ASSERT_TRUE(writeWorld(host.gameDir(), smallWorld()));
	ASSERT_EQ(0, truncate((host.gameDir() + "/JUEGO.EXE").c_str(), 309400));
	Common::ScopedPtr<GameStateData> state(new GameStateData());
	ResourceManager res;
	Common::forgetFileWarnings();
	Testing::WarningLog log("JUEGO.EXE");
	RoomManager rooms(state, res);
	EXPECT_EQ(0, rooms._waterPaletteRemap[0]);
	Common::forgetFileWarnings();
	Common::ScopedPtr<PaletteAnim> anim(rooms.getPaletteAnimForRoom(38));
	ASSERT_TRUE(anim);
	EXPECT_EQ(0, anim->_data[9]);
	const char *const told[] = { "JUEGO.EXE: ends before the end of the water remap table: 0 of 256 bytes",
		                         "JUEGO.EXE: ends before the end of the room's palette animation: 4 of 12 bytes at "
		                         "offset 309396" };
	ASSERT_EQ(2u, log.messages.size());
	for (int i = 0; i < 2; i++)
		EXPECT_TRUE(log.messages[i].hasPrefix(told[i])) << log.messages[i].c_str();
}

TEST(ZandoriRoomPaletteFiles, MissingProgramFile) {
	WorldDef w = smallWorld();
	w.omit.push_back("JUEGO.EXE");
	Testing::TestHost host;
	ASSERT_TRUE(writeWorld(host.gameDir(), w));
	Common::ScopedPtr<GameStateData> state(new GameStateData());
	ResourceManager res;
	EXPECT_TRUE(Testing::expectFatalError([&] { RoomManager r(state, res); },
	                                      "RoomManager::loadWaterPaletteRemap(): Couldnt find file JUEGO.EXE"));
}

// ORMUND.9 holds 1024 bytes for each room. A room it holds in part or not at all keeps what it
// holds; the colours it lacks cast no shadow (each drawn as itself), and the file is named.
TEST(ZandoriRoomPaletteFiles, RemapTablesTheFileLacksAreTold) {
	struct Case {
		const char *name;
		off_t cut;
		int room;
		uint32 held;
	};
	const Case cases[] = {
		{ "whole", 2048, 1, 1024 },
		{ "room 1 cut off", 1024, 1, 0 },
		{ "room 1 cut in its second table", 1500, 1, 476 },
		{ "a room past the end", 2048, 5, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		WorldDef w = smallWorld();
		for (int k = 0; k < 4; k++)
			for (int i = 0; i < 256; i++)
				w.rooms[1].remaps[k][i] = (byte)(255 - i);
		RoomFixture f(w);
		ASSERT_EQ(0, truncate((f.host.gameDir() + "/ORMUND.9").c_str(), c.cut));
		Common::forgetFileWarnings();
		Testing::WarningLog log("ORMUND.9");
		f.rooms->loadRemaps(c.room);
		for (uint32 b = 0; b < 1024; b++) {
			const int k = b / 256, i = b % 256;
			ASSERT_EQ(b < c.held ? 255 - i : i, f.rooms->_remaps[k][i]) << "table " << k << " colour " << i;
		}
		if (c.held == 1024) {
			EXPECT_TRUE(log.messages.empty());
		} else {
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_EQ(Common::String::format("ORMUND.9: holds %u of the 1024 bytes of room %d's shadow tables; the "
			                                 "rest casts no shadow",
			                                 c.held, c.room),
			          log.messages[0]);
		}
	}
}

TEST(ZandoriRoomPalette, MissingShadowFilesAreFatal) {
	struct Case {
		const char *file;
		const char *message;
	};
	const Case cases[] = {
		{ "ORMUND.5", "RoomManager::loadShadowMap(): Couldnt find file ORMUND.5" },
		{ "ORMUND.9", "RoomManager::loadRemaps(): Couldnt find file ORMUND.9" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		WorldDef w = smallWorld();
		w.omit.push_back(c.file);
		RoomFixture f(w);
		EXPECT_TRUE(Testing::expectFatalError([&] { f.load(0); }, c.message));
	}
}

} // End of anonymous namespace
