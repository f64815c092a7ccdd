/*
 * Loads small generated scenes from disk into the engine and compares the tables, block sizes and
 * pool states it builds with figures worked out from the same input. A scene is written first and
 * damaged if the case calls for it, then loaded through a caller's work buffer, inspected and
 * unloaded. Broken input must make the load return false with exactly one warning that names the
 * file and the reason. Unloading is part of what is tested: it follows failed loads too, and must
 * bring the emulated extended memory back to no blocks and no bytes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

// An engine of the title with one scene written in TITLE/ENGLISH, its data directory selected.
Common::ScopedPtr<NibraEngine> sceneEngine(Testing::TestHost &host, const char *title, byte version,
                                           const NibraFixtures::SceneFiles &files) {
	// The first letter alone picks the directory: a title starting with g goes to GULVERN/ENGLISH,
	// and the rest go to VIX/ENGLISH. Tests that damage files afterwards spell out VIX/ENGLISH
	// themselves, so they have to pass the title vix.
	const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
	// The files must be on disk before the engine is made. If writing them fails the result is a
	// null pointer, which a caller can test with ASSERT_TRUE.
	if (!NibraFixtures::writeScene(host, dir, files))
		return Common::ScopedPtr<NibraEngine>();
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeConfiguredEngine(host, title, version);
	return e;
}

TEST(NibraAssets, TablesAndTheSceneBlockLayout) {
	struct Case {
		const char *title;
		byte version;
		uint32 layout[9];
	};
	// Header: 3 + 1 string entries, highest scene 4 (5 handle entries), 32 key bits (5 bytes).
	// Words 4 to 7 follow the pool image: strings 8 bytes, handles 10, 121 actor records.
	const Case cases[] = {
		{ "vix", 1, { 0, 0, 396, 755, 1555, 1563, 1573, 1573 + 121 * 84, 1573 + 121 * 84 + 5 } },
		{ "vix", 2, { 0, 0, 396, 755, 1555, 1563, 1573, 1573 + 121 * 86, 1573 + 121 * 86 + 5 } },
		{ "gulvern", 2, { 0, 396, 689, 1072, 1872, 1880, 1890, 1890 + 121 * 86, 586 } },
		{ "vix", 3, { 0, 396, 1089, 1472, 2272, 2280, 2290, 2290 + 121 * 87, 985 } },
	};
	for (const Case &c : cases) {
		// Declared before the engine, so that it is destroyed after it.
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.object.code = NibraFixtures::patternBytes(5000);
		Common::ScopedPtr<NibraEngine> e = sceneEngine(host, c.title, c.version, files);
		ASSERT_TRUE(e);
		// The load receives only a pointer, no length, so the buffer must be at least as large as
		// the version expects. The large size is enough for all the versions in this table.
		Bytes work(kSceneWorkBufferLarge);
		ASSERT_TRUE(e->assetsLoad(0x4000, work.data())) << c.title << " " << (int)c.version;
		for (uint i = 0; i < 9; i++)
			EXPECT_EQ(e->layoutWord(i), c.layout[i]) << c.title << " v" << (int)c.version << " word " << i;
		// Word 7 is where the 121 actor records end and the 5 key bit bytes begin. The block's
		// size is then rounded up to an even number: for gulvern, 12296 + 5 = 12301 becomes 12302,
		// while the three vix rows are even already.
		const uint32 end = c.layout[7] + 5;
		EXPECT_EQ(e->sceneBlockSize(), end + (end & 1)) << c.title;
		EXPECT_EQ(e->sceneBlock().size(), e->sceneBlockSize());
		EXPECT_EQ(e->stringTable().size(), 4u);
		EXPECT_EQ(e->handleTable().size(), 5u);
		EXPECT_EQ(e->scriptVariables().size(), 3u);
		EXPECT_EQ(e->keyBits().size(), 5u);
		ASSERT_EQ(e->actors().size(), 121u);
		// The actors start out as one free chain, record k pointing to k + 1. Record 120 is the
		// last and holds 0, which serves as the end mark.
		for (uint k = 0; k < 120; k++)
			ASSERT_EQ(e->actors()[k].next, k + 1) << "free chain at " << k;
		EXPECT_EQ(e->actors()[120].next, 0);
		// The pool cells are chained in the same way, but the next index sits in the top byte of
		// the 32-bit cell: cell 0 holds 0x01000000. Cell 199 ends the chain with 0.
		for (uint i = 0; i < 199; i++)
			ASSERT_EQ(e->pcPoolCell(i), (uint32)(i + 1) << 24) << i;
		EXPECT_EQ(e->pcPoolCell(199), 0u);
		// 5020 bytes of code area: blocks ((5020 - 1) >> 11) + 2.
		EXPECT_EQ(e->objectBlockCount(), 4);
		const XmsBlock &env = e->xmsBlock(e->environmentHandle());
		// The environment block has room for five copies of the scene block, rounded up to whole
		// KiB. For vix version 1 that is 11742 * 5 = 58710 bytes, which takes 58 KiB or 59392
		// bytes.
		EXPECT_EQ(env.size, ((e->sceneBlockSize() * 5 + 1023) >> 10) * 1024) << c.title;
		// The first argument of the load is taken off a fixed 512000 bytes, which leaves 495616
		// here.
		EXPECT_EQ(e->scenePoolSize(), 512000u - 0x4000);
		// Before version 3 the pool begins with the bytes 00 80, the little-endian word 0x8000.
		// Version 3 does not put that mark there.
		if (c.version < 3) {
			EXPECT_EQ(e->scenePool()[0], 0x00);
			EXPECT_EQ(e->scenePool()[1], 0x80);
		} else {
			EXPECT_EQ(e->scenePool()[1], 0x00);
		}
		e->assetsUnload();
		// Both the block count and the byte total are checked, since a block released without
		// correcting the total would show only in the second.
		EXPECT_EQ(e->xmsBlockCount(), 0);
		EXPECT_EQ(e->xmsAccountedBytes(), 0u);
		EXPECT_TRUE(e->actors().empty());
		EXPECT_EQ(e->sceneBlockSize(), 0u);
		e->assetsUnload(); // a second unload does nothing
	}
}

TEST(NibraAssets, LookUpTablesAreCopiedIntoExtendedMemory) {
	// Two sprites need 34 bytes of table and 1928 need 32776, just over 32 KiB, so the copy is
	// tried on both sides of that size.
	for (uint16 sprites : { 2, 1928 }) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.spriteCount = sprites;
		files.midiEntries = 3;
		Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", 2, files);
		Bytes work(kSceneWorkBufferSmall);
		ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
		EXPECT_EQ(e->spriteCount(), sprites);
		EXPECT_EQ(e->midiEntryCount(), 3);
		// Sprite entries take 17 bytes, so an odd count gives an odd length, rounded up to keep
		// the next table at an even offset: 3 sprites would take 52 bytes, not 51. The two counts
		// used here come out even without it.
		const uint32 spriteLength = (sprites * 17u + 1) & ~1u;
		EXPECT_EQ(e->tableOffset(0), 0u);
		// The MIDI table follows the sprite table directly, and its length is 3 songs of 6 bytes,
		// or 18.
		EXPECT_EQ(e->tableOffset(1), spriteLength);
		EXPECT_EQ(e->tableOffset(2), spriteLength);
		EXPECT_EQ(e->tableOffset(3), 18u);
		const XmsBlock &t = e->xmsBlock(e->tablesHandle());
		// Adding 1024 and not 1023 means that a total of exactly whole KiB gets one KiB more. Here
		// 34 + 18 bytes take 1 KiB, and 32776 + 18 take 33 KiB.
		EXPECT_EQ(t.size, ((spriteLength + 18 + 1024) >> 10) * 1024);
		// The files are generated again to compare with. The sprite table starts after the 2-byte
		// count, the MIDI table after a 2-byte mark and a 2-byte count, hence the offsets 2 and 4
		// below.
		const Bytes pic = NibraFixtures::pictureFileBytes(sprites);
		for (uint32 i = 0; i < sprites * 17u; i++)
			ASSERT_EQ(t.data[i], pic[2 + i]) << "sprite table byte " << i;
		const Bytes midi = NibraFixtures::midiFileBytes(3);
		for (uint32 i = 0; i < 18; i++)
			EXPECT_EQ(t.data[spriteLength + i], midi[4 + i]) << "MIDI table byte " << i;
		e->assetsUnload();
	}
}

TEST(NibraAssets, HeaderValues) {
	struct Case {
		const char *what;
		uint16 stringCount;
		uint32 objectDataSize;
		bool animation;
		uint16 variables;
		uint32 expectStrings;
		uint16 expectBlocks;
	};
	// The string table and the variables each have one entry more than the header counts, so a
	// count of 0 still gives one. Blocks are ((size - 1) >> 11) + 2: a size of 2048 gives 0 + 2,
	// and 2049 gives 1 + 2.
	const Case cases[] = {
		{ "one string entry, one byte of code", 0, 1, false, 2, 1, 2 },
		{ "exactly one block", 5, 2048, false, 7, 6, 2 },
		{ "one byte into the second block", 5, 2049, false, 0, 6, 3 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.object.stringCount = c.stringCount;
		files.object.objectDataSize = c.objectDataSize;
		files.object.variableCount = c.variables;
		// The file holds all the code its header gives.
		files.object.code.resize(MAX<uint32>(c.objectDataSize, 20) - 20, 0);
		Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", 1, files);
		Bytes work(kSceneWorkBufferSmall);
		ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
		EXPECT_EQ(e->stringTable().size(), c.expectStrings) << c.what;
		EXPECT_EQ(e->objectBlockCount(), c.expectBlocks) << c.what;
		EXPECT_EQ(e->scriptVariables().size(), c.variables + 1u) << c.what;
		EXPECT_EQ(e->objectHeader().variableCount, c.variables) << c.what;
		e->assetsUnload();
	}
}

TEST(NibraAssets, MissingOrBrokenFilesFailTheLoadAndSayWhy) {
	// Each case spoils an otherwise complete scene in one way: a file removed, replaced or
	// lengthened, or a wrong value in the object header. The defaults at the end leave the header
	// and the file lengths as they are.
	struct Case {
		const char *what;
		const char *remove;   // file left out, or null
		const char *replace;  // file replaced by the bytes below, or null
		Bytes bytes;
		const char *message;  // what the warning says
		uint32 codeLength = 0; // the header's code length, 0: the file's
		uint16 highestScene = 4;
		const char *extend = nullptr; // file made extendTo bytes long, what follows its own never written
		uint32 extendTo = 0;
	};
	const Bytes countFFFF = NibraFixtures::bytesOf({ 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	// Builds a 16-byte file: the two mark letters, a count of 0xFFFF and 12 zero bytes. The file
	// is long enough to hold its count, so it is the mark or the table's length that gets it
	// refused.
	auto withMark = [&](char a, char b) {
		Bytes bytes = NibraFixtures::bytesOf({ a, b });
		bytes.push_back(countFFFF);
		return bytes;
	};
	// The tile limits come to 65535 * 2048 = 134215680 bytes for the object and picture files and
	// 65535 * 32768 = 2147450880 for the sound file. The three lengthened files exceed them.
	const Case cases[] = {
		{ "no object file", "NIBRA.OBJ", nullptr, {}, "NIBRA.OBJ cannot be opened" },
		{ "no picture file", "PICFILE.DAT", nullptr, {}, "PICFILE.DAT cannot be opened" },
		{ "no MIDI file", "MIDIFILE.DAT", nullptr, {}, "MIDIFILE.DAT cannot be opened" },
		{ "no sound file", "VOCFILE.DAT", nullptr, {}, "VOCFILE.DAT cannot be opened" },
		{ "object file shorter than its header", nullptr, "NIBRA.OBJ", NibraFixtures::bytesOf({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }),
		  "NIBRA.OBJ holds 10 bytes, fewer than its 20-byte header" },
		{ "code length of 0xFFFFFFFF", nullptr, nullptr, {}, "NIBRA.OBJ gives a code length of 4294967295 bytes",
		  0xFFFFFFFF },
		{ "code length past the end of the file", nullptr, nullptr, {},
		  "NIBRA.OBJ gives a code length of 100000 bytes, more than the file's", 100000 },
		{ "no main scene", nullptr, nullptr, {}, "NIBRA.OBJ gives 0 as its highest scene number", 0, 0 },
		{ "picture file without its count", nullptr, "PICFILE.DAT", NibraFixtures::bytesOf({ 4 }),
		  "PICFILE.DAT holds 1 bytes, too few for its 2-byte sprite count" },
		{ "MIDI file of another kind", nullptr, "MIDIFILE.DAT", NibraFixtures::bytesOf({ 'M', 'T', 1, 0, 0, 0, 0, 0, 0, 0 }),
		  "MIDIFILE.DAT does not begin with \"CM\" or \"Cm\"" },
		{ "MIDI directory past the end", nullptr, "MIDIFILE.DAT", NibraFixtures::bytesOf({ 'C', 'M', 9, 0, 1, 2 }),
		  "MIDIFILE.DAT counts 9 songs, whose 54-byte entry table runs past the file's 6 bytes" },
		{ "MIDI count of 0xFFFF", nullptr, "MIDIFILE.DAT", withMark('C', 'M'),
		  "MIDIFILE.DAT counts 65535 songs, whose 393210-byte entry table runs past the file's 16 bytes" },
		{ "sound file of another kind", nullptr, "VOCFILE.DAT", withMark('C', 'X'),
		  "VOCFILE.DAT does not begin with \"CV\" or \"CW\"" },
		{ "sound count of 0xFFFF", nullptr, "VOCFILE.DAT", withMark('C', 'V'),
		  "VOCFILE.DAT counts 65535 sounds, whose 524280-byte directory runs past the file's 16 bytes" },
		{ "picture headers past the end", nullptr, "PICFILE.DAT", NibraFixtures::bytesOf({ 4, 0, 1, 2, 3 }),
		  "PICFILE.DAT counts 4 sprites, whose 68-byte headers run past the file's 5 bytes" },
		// Files far larger than the paged reader can name tiles for: refused, saying so.
		{ "object file of 1 GiB", nullptr, nullptr, {},
		  "NIBRA.OBJ is 1073741824 bytes, more than its 65535 tiles of 2048 bytes hold", 0, 4, "NIBRA.OBJ", 1u << 30 },
		{ "picture file of 3 GiB", nullptr, nullptr, {},
		  "PICFILE.DAT is 3221225472 bytes, more than its 65535 tiles of 2048 bytes hold", 0, 4, "PICFILE.DAT", 3u << 30 },
		{ "sound file of 4 GiB less a byte", nullptr, nullptr, {},
		  "VOCFILE.DAT is 4294967295 bytes, more than its 65535 tiles of 32768 bytes hold", 0, 4, "VOCFILE.DAT", 0xFFFFFFFFu },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.object.objectDataSize = c.codeLength;
		files.object.highestScene = c.highestScene;
		// This writes the complete scene, so the removal, replacement or lengthening has to come
		// after it and before the load.
		Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", 2, files);
		const Common::String dir = host.gameDir() + "/VIX/ENGLISH/";
		if (c.remove) {
			ASSERT_EQ(remove((dir + c.remove).c_str()), 0);
		}
		if (c.replace) {
			ASSERT_TRUE(host.writeGameFile(Common::String("VIX/ENGLISH/") + c.replace, c.bytes.data(), c.bytes.size()));
		}
		if (c.extend) {
			ASSERT_EQ(truncate((dir + c.extend).c_str(), c.extendTo), 0);
		}
		Bytes work(kSceneWorkBufferSmall);
		// Opened only now, so that the count of one message covers the load and not the setup.
		Testing::WarningLog log;
		EXPECT_FALSE(e->assetsLoad(0x4000, work.data())) << c.what;
		ASSERT_EQ(log.messages.size(), 1u) << c.what;
		// Only the beginning is compared, because some messages go on after the text given in the
		// table.
		EXPECT_TRUE(log.messages[0].hasPrefix(Common::String("Cannot load the scene: ") + c.message))
		    << c.what << ": " << log.messages[0].c_str();
		// A failed load can leave blocks from the files it had already opened, so it needs its
		// unload as well.
		e->assetsUnload();
		EXPECT_EQ(e->xmsBlockCount(), 0) << c.what;
		EXPECT_EQ(e->xmsAccountedBytes(), 0u) << c.what;
	}
}

// A sprite count the picture file cannot hold is refused before anything is sized by it: no
// block of emulated memory for the scene's state or tables, no sprite record.
TEST(NibraAssets, APictureCountPastTheFileSizesNothing) {
	// The file below has 3 bytes after its count. Even 4 sprites need 68, and 0xFFFF would need
	// 1114095.
	const uint16 counts[] = { 4, 0xFFFF };
	for (uint16 count : counts) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", 2, files);
		const Bytes pic = NibraFixtures::bytesOf({ (byte)(count & 0xFF), (byte)(count >> 8), 1, 2, 3 });
		ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/PICFILE.DAT", pic.data(), pic.size()));
		Bytes work(kSceneWorkBufferSmall);
		Testing::WarningLog log;
		EXPECT_FALSE(e->assetsLoad(0x4000, work.data())) << count;
		EXPECT_EQ(e->xmsBlockCount(), 1) << count << ": the object file's page cache alone";
		EXPECT_EQ(e->spriteResourceCount(), 0u) << count;
		ASSERT_EQ(log.messages.size(), 1u) << count;
		EXPECT_TRUE(log.messages[0].hasPrefix(Common::String::format("Cannot load the scene: PICFILE.DAT counts %u sprites", count)))
		    << log.messages[0].c_str();
		e->assetsUnload();
	}
}

// The MIDI entry table goes through the scene's work buffer (65552 bytes, 131088 for the large
// object file) on its way into emulated memory: a song count whose table the file holds but the
// buffer does not is refused before anything is copied, and a table that fills the buffer loads.
TEST(NibraAssets, AMidiTableLargerThanTheWorkBufferIsRefused) {
	struct Case {
		byte version;
		uint32 workSize;
		uint16 songs;
		bool loads;
	};
	const Case cases[] = {
		{ 2, kSceneWorkBufferSmall, 10925, true },  // 65550 bytes
		{ 2, kSceneWorkBufferSmall, 10926, false }, // 65556 bytes
		{ 2, kSceneWorkBufferSmall, 0xFFFF, false },
		{ 3, kSceneWorkBufferLarge, 21848, true },  // 131088 bytes
		{ 3, kSceneWorkBufferLarge, 21849, false },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.midiEntries = c.songs;
		Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", c.version, files);
		ASSERT_TRUE(e);
		Bytes work(c.workSize);
		Testing::WarningLog log;
		// The limit depends on the version, since the load is given no buffer length. Each
		// workSize must therefore be the one that belongs to its version, and the expected message
		// repeats it.
		EXPECT_EQ(e->assetsLoad(0x4000, work.data()), c.loads) << c.songs;
		if (c.loads) {
			EXPECT_TRUE(log.messages.empty()) << c.songs;
			EXPECT_EQ(e->midiEntryCount(), c.songs);
		} else {
			ASSERT_EQ(log.messages.size(), 1u) << c.songs;
			EXPECT_TRUE(log.messages[0].hasPrefix(Common::String::format(
			    "Cannot load the scene: MIDIFILE.DAT counts %u songs, whose %u-byte entry table is more than the "
			    "scene's work buffer of %u bytes holds",
			    (uint)c.songs, (uint)c.songs * 6, c.workSize)))
			    << log.messages[0].c_str();
			// The refused count must not stay behind in the engine, where it would describe a
			// table that was never copied.
			EXPECT_EQ(e->midiEntryCount(), 0) << c.songs;
		}
		e->assetsUnload();
		EXPECT_EQ(e->xmsBlockCount(), 0) << c.songs;
	}
}

TEST(NibraAssets, AnimationFileCountPastItsEnd) {
	// The table of 65535 start offsets does not fit the 16 bytes of the file.
	Testing::TestHost host;
	NibraFixtures::SceneFiles files;
	files.object.animationFile = true;
	Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", 2, files);
	// Mark, count and 12 zero bytes. At 4 bytes an offset, 65535 animations need the 262140 bytes
	// named in the warning.
	const Bytes anm = NibraFixtures::bytesOf({ 'C', 'A', 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/ANMFILE.DAT", anm.data(), anm.size()));
	Bytes work(kSceneWorkBufferSmall);
	Testing::WarningLog log;
	EXPECT_FALSE(e->assetsLoad(0x4000, work.data()));
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_EQ(log.messages[0],
	          "Cannot load the scene: ANMFILE.DAT counts 65535 animations, whose 262140-byte table runs past the file's 16 bytes");
	e->assetsUnload();
}

TEST(NibraAssets, SelectionPoolLivesWithTheScene) {
	Testing::TestHost host;
	NibraFixtures::SceneFiles files;
	Common::ScopedPtr<NibraEngine> e = sceneEngine(host, "vix", 3, files);
	EXPECT_FALSE(e->selPoolReady());
	Bytes work(kSceneWorkBufferLarge);
	ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
	EXPECT_TRUE(e->selPoolReady());
	EXPECT_EQ(e->selPoolCount(), 0);
	// Each of the ten entries holds the index after its own, so entry 9 holds 10. After the unload
	// they must all read 0 again.
	for (uint i = 0; i < 10; i++)
		EXPECT_EQ(e->selPoolEntry(i), i + 1) << i;
	e->assetsUnload();
	EXPECT_FALSE(e->selPoolReady());
	for (uint i = 0; i < 10; i++)
		EXPECT_EQ(e->selPoolEntry(i), 0) << i;
	// A load that fails at once still sets the pool up; its unload frees it again.
	Testing::WarningLog log;
	// The same engine is loaded a second time, now without the object file, so the pool has to be
	// set up before that file is opened.
	ASSERT_EQ(remove((host.gameDir() + "/VIX/ENGLISH/NIBRA.OBJ").c_str()), 0);
	EXPECT_FALSE(e->assetsLoad(0x4000, work.data()));
	EXPECT_TRUE(e->selPoolReady());
	EXPECT_EQ(e->selPoolEntry(9), 10);
	e->assetsUnload();
	EXPECT_FALSE(e->selPoolReady());
}

} // End of anonymous namespace
