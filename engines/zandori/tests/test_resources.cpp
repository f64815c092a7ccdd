// The resources that outlive rooms: cursors, icons, the popup, the protagonist's frames, special
// animations, inventory icons, texts, extra screens, stickers and the room 28 palette.

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/largest_allocation.h"
#include "fixtures/room_fixture.h"
#include "fixtures/world_writer.h"
#include "zandori/resources.h"
#include "zandori/room.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

class ZandoriResources : public ::testing::Test {
protected:
	void write(const WorldDef &w) { ASSERT_TRUE(writeWorld(host.gameDir(), w)); }
	void SetUp() override { write(smallWorld()); }

	Testing::TestHost host;
	ResourceManager res;
};

TEST_F(ZandoriResources, CursorsIconsAndPopup) {
	res.loadCursors();
	res.loadInteractionIcons();
	for (int i = 0; i < kNumCursors; i++)
		EXPECT_EQ(filled(288, cursorValue(i)), res._cursors[i]);
	for (int i = 0; i < kNumVerbIcons; i++)
		EXPECT_EQ(filled(3600, verbIconValue(i)), res._verbIcons[i]);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(filled(247 * 112, (byte)(30 + i)), res._popupBalloon[i]);
}

// A data file cut short (ORMUND.7 cut to 5,000 bytes) still loads, padded, but the reads it
// cuts short say which file and which resource.
TEST_F(ZandoriResources, ShortReadsWarnNamingTheFileAndTheResource) {
	{
		Testing::WarningLog quiet;
		res.loadCursors();
		res.loadInteractionIcons();
		res.loadOrmundAnims();
		EXPECT_TRUE(quiet.messages.empty());
	}
	struct Case {
		const char *file;
		off_t cut;
		void (ResourceManager::*load)();
		const char *message;
	};
	const Case cases[] = {
		{ "ORMUND.7", 5000, &ResourceManager::loadCursors,
		  "ORMUND.7: ends before the end of the pointer pictures: 0 of 288 bytes" },
		// The last pointer picture lacks its last byte.
		{ "ORMUND.7", 3571440 + 287, &ResourceManager::loadCursors,
		  "ORMUND.7: ends before the end of the pointer pictures: 287 of 288 bytes at offset 3571440" },
		{ "ORMUND.7", 5000, &ResourceManager::loadInteractionIcons, "ORMUND.7: ends before the end of the action balloon" },
		{ "ORMUND.7", 5000, &ResourceManager::loadOrmundAnims, "ORMUND.7: ends before the end of the idle frames" },
		{ "ORMUND.4", 5000, &ResourceManager::loadInteractionIcons, "ORMUND.4: ends before the end of the verb icons" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		write(smallWorld());
		const Common::String path = host.gameDir() + "/" + c.file;
		ASSERT_EQ(0, truncate(path.c_str(), c.cut));
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		(res.*c.load)();
		ASSERT_FALSE(log.messages.empty());
		EXPECT_TRUE(log.messages[0].hasPrefix(c.message)) << log.messages[0].c_str();
	}
	// What was cut is padded as before: the last pointer's missing byte is transparent.
	ASSERT_EQ(288u, res._cursors[4].size());
	EXPECT_EQ(cursorValue(4), res._cursors[4][286]);
	EXPECT_EQ(255, res._cursors[4][287]);
}

TEST_F(ZandoriResources, ProtagonistFrames) {
	res.loadOrmundAnims();
	// Standing at 0, 9, 18 and 23, walking after it; talking from 28; acting from 52.
	const int stand[4] = { 0, 9, 18, 23 };
	const int talk[4] = { 28, 36, 44, 48 };
	const uint32 walks[4] = { 8, 8, 4, 4 };
	for (int d = 0; d < 4; d++) {
		SCOPED_TRACE(d);
		ASSERT_EQ(1u, res._standFrames[d].size());
		EXPECT_EQ(protagonistFrameValue(stand[d]), res._standFrames[d][0][0]);
		ASSERT_EQ(walks[d], res._walkFrames[d].size());
		EXPECT_EQ(protagonistFrameValue(stand[d] + 1), res._walkFrames[d][0][0]);
		EXPECT_EQ(protagonistFrameValue(stand[d] + walks[d]), res._walkFrames[d][walks[d] - 1][51 * 102 - 1]);
		ASSERT_EQ(walks[d], res._talkFrames[d].size());
		EXPECT_EQ(protagonistFrameValue(talk[d]), res._talkFrames[d][0][0]);
		ASSERT_EQ(2u, res._actionFrames[d].size());
		EXPECT_EQ(protagonistFrameValue(52 + 2 * d), res._actionFrames[d][0][0]);
		EXPECT_EQ(protagonistFrameValue(53 + 2 * d), res._actionFrames[d][1][0]);
		ASSERT_EQ(9u, res._room55Frames[d].size());
		EXPECT_EQ(room55FrameValue(9 * (d % 2)), res._room55Frames[d][0][0]);
		EXPECT_EQ(room55FrameValue(9 * (d % 2) + 8), res._room55Frames[d][8][130 * 55 - 1]);
	}
	for (int s = 0; s < 2; s++) {
		ASSERT_EQ(11u, res._idleFrames[s].size());
		EXPECT_EQ(idleFrameValue(s, 10), res._idleFrames[s][10][0]);
	}
	// Decoded data too short for every frame is refused.
	EXPECT_FALSE(res.setOrmundFrames(filled(440819, 1)));
	EXPECT_TRUE(res.setOrmundFrames(filled(440820, 1)));
}

// Picture blocks whose pairs are damaged (from the block on, every marker broken and every count
// byte 255, so that each pair stands for 255 pixels) are decoded only as far as their loader keeps
// them: no buffer grows with the damage, which would take 64 MB for each 512 KB of it.
TEST(ZandoriDamagedBlocks, AreDecodedOnlyAsFarAsTheirPicturesReach) {
	struct Case {
		const char *what;
		const char *file;
		uint32 offset; // of the block; ~0u: where the room 0 talking-head record says
		void (*load)(RoomFixture &);
	};
	const Case cases[] = {
		{ "the first idle frames", "ORMUND.7", 67768, [](RoomFixture &f) { f.resources->loadOrmundAnims(); } },
		{ "the second idle frames", "ORMUND.7", 88408, [](RoomFixture &f) { f.resources->loadOrmundAnims(); } },
		{ "the protagonist's frames", "ORMUND.3", 0, [](RoomFixture &f) { f.resources->loadOrmundAnims(); } },
		{ "the talking heads", "ORMUND.2", ~0u, [](RoomFixture &f) { f.rooms->loadRoomTalkingAnimations(0); } },
	};
	const uint32 kDamage = 512 * 1024;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RoomFixture f;
		const Common::String path = f.host.gameDir() + "/" + c.file;
		uint32 offset = c.offset;
		if (offset == ~0u) {
			Common::File two;
			ASSERT_TRUE(two.open(c.file));
			offset = two.readUint32LE();
			ASSERT_NE(0u, offset);
		}
		ASSERT_TRUE(overwriteFile(path, offset, filled(kDamage, 0xFF)));
		LargestAllocation largest;
		c.load(f);
		EXPECT_LT(largest.bytes(), 8u * 1024 * 1024);
	}
}

// A data file grown to 4 GB (a sparse file, kept intact or all zeros) is read no further than its
// pictures reach: no buffer takes the size of the file.
TEST(ZandoriHugeFiles, AreReadNoFurtherThanTheirPicturesReach) {
	struct Case {
		const char *what;
		const char *file;
		bool zeros; // the file's bytes replaced by zeros, so that no block has its marker
		void (*load)(RoomFixture &);
	};
	const Case cases[] = {
		{ "the inventory icons", "ORMUND.4", false, [](RoomFixture &f) { f.resources->loadInventoryItems(); } },
		{ "the idle frames", "ORMUND.7", true, [](RoomFixture &f) { f.resources->loadOrmundAnims(); } },
		{ "the shadow map", "ORMUND.5", true, [](RoomFixture &f) { f.rooms->loadShadowMap(0); } },
	};
	const off_t kHuge = (off_t)4 << 30;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RoomFixture f;
		const Common::String path = f.host.gameDir() + "/" + c.file;
		ASSERT_EQ(0, truncate(path.c_str(), c.zeros ? 0 : kHuge));
		ASSERT_EQ(0, truncate(path.c_str(), kHuge));
		LargestAllocation largest;
		c.load(f);
		EXPECT_LT(largest.bytes(), 8u * 1024 * 1024);
	}
}

TEST_F(ZandoriResources, InventoryIcons) {
	res.loadInventoryItems();
	struct Case {
		uint8 item;
		int object;
	};
	const Case cases[] = { { 0, 0 }, { 10, 10 }, { 11, 11 }, { 15, 11 }, { 14, 14 }, { 58, 14 },
		                   { 59, 15 }, { 100, 56 }, { 112, 68 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.item);
		const InventoryObject o = res.getIconForObject(c.item);
		EXPECT_EQ(c.object, o._index);
		EXPECT_EQ(filled(3600, inventoryIconValue(c.object)), o._icon);
	}
	// An item past the 69 objects has no icon.
	EXPECT_TRUE(res.getIconForObject(113)._icon.empty());
	EXPECT_FALSE(res.setInventoryIcons(filled(69 * 3600 - 1, 0)));
}

TEST_F(ZandoriResources, TextsOfTheProgramFile) {
	res.loadHardcodedText();
	ASSERT_EQ(2u, res._hardcodedTexts.size());
	EXPECT_EQ("Hello", res._hardcodedTexts[0][0]);
	EXPECT_EQ("World", res._hardcodedTexts[1][0]);
	EXPECT_EQ("Goodbye", res._goodbyeText);
}

// A text table of the program file filled with zeros gives no text at all: it is told, naming the
// file and the table.
TEST_F(ZandoriResources, ATextTableThatHoldsNoTextIsTold) {
	struct Case {
		uint32 offset, length;
		TextGroups (*load)(ResourceManager &);
		const char *message;
	};
	const Case cases[] = {
		{ 279004, 12143, [](ResourceManager &r) { r.loadHardcodedText(); return r._hardcodedTexts; },
		  "JUEGO.EXE: holds no text in the game texts" },
		{ 299034, 490, [](ResourceManager &r) { return r.loadComputerText(); },
		  "JUEGO.EXE: holds no text in the library catalogue" },
		{ 302944, 2540, [](ResourceManager &r) { return r.getCredits(); }, "JUEGO.EXE: holds no text in the credits" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		write(smallWorld());
		{
			Testing::WarningLog quiet;
			c.load(res);
			EXPECT_TRUE(quiet.messages.empty());
		}
		ASSERT_TRUE(overwriteFile(host.gameDir() + "/JUEGO.EXE", c.offset, filled(c.length, 0)));
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_TRUE(c.load(res).empty());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix(c.message)) << log.messages[0].c_str();
	}
}

TEST_F(ZandoriResources, SpecialAnimations) {
	// Row 3 is raw: 2 frames of 82x58 read from ORMUND.7 at 53106; reversed, the frames swap.
	SparseFile seven;
	seven.put(53106, filled(82 * 58, 1));
	seven.put(53106 + 82 * 58, filled(82 * 58, 2));
	// Row 4 is compressed in ORMUND.2 and gets a 62480-byte buffer.
	seven.setSize(3571728);
	ASSERT_TRUE(seven.write(host.gameDir() + "/ORMUND.7"));
	SparseFile two;
	// Decoded to a fixed size, the block is every pixel's pairs before the marker.
	ByteBuffer anim = rleEncode(filled(3 * 71 * 110, 5));
	Testing::appendText(anim, "BUDA");
	two.put(20724, anim);
	ASSERT_TRUE(two.write(host.gameDir() + "/ORMUND.2"));

	res.loadOrmundSpecialAnim(3, false);
	ASSERT_TRUE(res._currentSpecialAnim);
	EXPECT_EQ(2u * 82 * 58, res._currentSpecialAnim->_dataSize);
	EXPECT_EQ(1, res._currentSpecialAnim->_data[0]);
	EXPECT_EQ(20, res._currentSpecialAnim->_loopCount);
	EXPECT_EQ(0, res._isSpecialAnimFinished);
	res._isSpecialAnimFinished = 1;
	res.loadOrmundSpecialAnim(3, true);
	EXPECT_EQ(2, res._currentSpecialAnim->_data[0]);
	EXPECT_EQ(1, res._currentSpecialAnim->_data[82 * 58]);
	EXPECT_EQ(0, res._isSpecialAnimFinished);

	res.loadOrmundSpecialAnim(4, false);
	EXPECT_EQ(62480u, res._currentSpecialAnim->_dataSize);
	ASSERT_EQ(62480u, res._currentSpecialAnim->_data.size());
	EXPECT_EQ(5, res._currentSpecialAnim->_data[3 * 71 * 110 - 1]);
	res.clearSpecialAnim();
	EXPECT_FALSE(res._currentSpecialAnim);

	ByteBuffer data;
	uint32 size = 10;
	res.loadOtherSpecialAnim(53106, false, data, size);
	EXPECT_EQ(filled(10, 1), data);
}

TEST_F(ZandoriResources, ExtraScreensAndPalettes) {
	SparseFile seven;
	ByteBuffer blocks;
	for (int i = 0; i < 8; i++)
		Testing::appendAll(blocks, rleBlock(filled(kScreenBytes / 8, (byte)(i + 1))));
	seven.put(411587, blocks);
	ByteBuffer pal;
	for (int i = 0; i < 768; i++)
		pal.push_back((byte)(i & 63));
	seven.put(505521, pal);
	seven.setSize(3571728);
	ASSERT_TRUE(seven.write(host.gameDir() + "/ORMUND.7"));
	for (int screen : { 2, 3 }) {
		SCOPED_TRACE(screen);
		ByteBuffer pixels;
		byte palette[768];
		res.getExtraScreen(screen, pixels, palette);
		EXPECT_EQ(252, palette[63]);
		if (screen == 2) {
			EXPECT_EQ(1, pixels[0]);
			EXPECT_EQ(8, pixels[kScreenBytes - 1]);
		}
	}
	byte palette28[768];
	res.getPaletteForRoom28(palette28);
	EXPECT_EQ(0, palette28[0]);
}

TEST(ZandoriResourceFiles, MissingFilesAreFatal) {
	struct Case {
		const char *file;
		void (ResourceManager::*load)();
		const char *message;
	};
	const Case cases[] = {
		{ "ORMUND.7", &ResourceManager::loadCursors, "ResourceManager::loadCursors(): Couldnt find file ORMUND.7" },
		{ "ORMUND.4", &ResourceManager::loadInteractionIcons,
		  "ResourceManager::loadInteractionIcons(): Couldnt find file ORMUND.4" },
		{ "ORMUND.4", &ResourceManager::loadInventoryItems,
		  "ResourceManager::loadInventoryItems(): Couldnt find file ORMUND.4" },
		{ "JUEGO.EXE", &ResourceManager::loadHardcodedText,
		  "ResourceManager::loadHardcodedText(): Couldnt find file JUEGO.EXE" },
		{ "ORMUND.3", &ResourceManager::loadOrmundAnims, "ResourceManager::loadOrmundAnims(): Could not open ORMUND.3" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Testing::TestHost h;
		WorldDef w = smallWorld();
		w.omit.push_back(c.file);
		ASSERT_TRUE(writeWorld(h.gameDir(), w));
		ResourceManager r;
		EXPECT_TRUE(Testing::expectFatalError([&] { (r.*c.load)(); }, c.message));
	}
	Testing::TestHost h;
	WorldDef w = smallWorld();
	w.omit.push_back("ORMUND.6");
	w.omit.push_back("ORMUND.7");
	ASSERT_TRUE(writeWorld(h.gameDir(), w));
	ResourceManager r;
	Sticker s;
	EXPECT_TRUE(Testing::expectFatalError([&] { r.getSticker(0, s); },
	                                      "ResourceManager::getSticker(): Couldnt find file ORMUND.6"));
	EXPECT_TRUE(Testing::expectFatalError([&] { r.loadOrmundSpecialAnim(0, false); },
	                                      "ResourceManager::loadOrmundSpecialAnim(): Could not open ORMUND.7"));
	byte palette[768];
	memset(palette, 9, sizeof(palette));
	Testing::WarningLog log;
	r.getPaletteForRoom28(palette);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ("Could not open ORMUND.7 for room 28 palette", log.messages[0]);
	EXPECT_EQ(9, palette[0]);
}

} // End of anonymous namespace
