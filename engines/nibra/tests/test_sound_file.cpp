/*
 * Writes a scene with a sound file of chosen bytes to a test host, loads it through the engine,
 * and checks which files are accepted, how entries open and what is told of sounds the file does
 * not hold. The warnings already given are remembered outside the rig, so a test that counts
 * messages forgets them first and then opens its log. Asking twice for the same sound shows that
 * it is told once.
 */
#include <gtest/gtest.h>

#include "common/textconsole.h"

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;

namespace {

// Holds everything a loaded scene needs. The destructor unloads the scene while the work buffer
// and the host still exist; the members are destroyed only after it.
struct SoundRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	// Loads a scene whose sound file is the given bytes; false when the scene does not load.
	bool load(const Bytes &voc, const char *title = "vix") {
		NibraFixtures::SceneFiles files;
		// The title's first letter picks the directory, so the title must not be null.
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files) ||
		    !host.writeGameFile(dir + "/VOCFILE.DAT", voc.data(), voc.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, title);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	~SoundRig() {
		// There is no engine when writing the files failed.
		if (engine)
			engine->assetsUnload();
	}
};

// A compressed file: one entry of a 5-byte header (value, rate code) and a few stream bytes.
Bytes compressedFile(uint32 entryLength) {
	// One directory entry of eight bytes behind the four-byte head puts the sound at 12, and its
	// 25 bytes end the file at 37. Only the directory takes entryLength, the bytes stay the same:
	// 10 fits, 4 is shorter than the header, and 100 runs to 112, past the end.
	Bytes b = bytesOf({ 'C', 'W', 1, 0 });
	Testing::appendLE32(b, entryLength);
	Testing::appendLE32(b, 12);
	Testing::appendLE32(b, 0x11223344);
	b.push_back(0x9C);
	for (int i = 0; i < 20; i++)
		b.push_back(i);
	return b;
}

TEST(NibraSoundFile, Kinds) {
	struct Case {
		const char *what;
		Bytes file;
		const char *title;
		bool loads;
		uint16 entries;
		bool compressed;
	};
	// The second letter tells plain (V) from compressed (W), except for gulvern, which reads both
	// as plain. A count of 0 is a valid file. The directory past the end claims two entries, 16
	// bytes, where only 8 follow.
	const Case cases[] = {
		{ "plain", NibraFixtures::vocFileBytes(3), "vix", true, 3, false },
		{ "compressed", compressedFile(10), "vix", true, 1, true },
		{ "compressed read as plain by gulvern", compressedFile(10), "gulvern", true, 1, false },
		{ "no entries", bytesOf({ 'C', 'V', 0, 0 }), "vix", true, 0, false },
		{ "another kind", bytesOf({ 'C', 'X', 0, 0 }), "vix", false, 0, false },
		{ "directory past the end", bytesOf({ 'C', 'V', 2, 0, 1, 2, 3, 4, 5, 6, 7, 8 }), "vix", false, 0, false },
		{ "shorter than its header", bytesOf({ 'C', 'V' }), "vix", false, 0, false },
	};
	for (const Case &c : cases) {
		SoundRig rig;
		EXPECT_EQ(rig.load(c.file, c.title), c.loads) << c.what;
		if (!c.loads)
			continue;
		EXPECT_EQ(rig.engine->vocEntryCount(), c.entries) << c.what;
		EXPECT_EQ(rig.engine->vocCompressed(), c.compressed) << c.what;
		// The directory lies in the tables block behind the picture and MIDI tables.
		const XmsBlock &t = rig.engine->xmsBlock(rig.engine->tablesHandle());
		EXPECT_EQ(rig.engine->tableOffset(5), (uint32)c.entries * 8) << c.what;
		// The table starts with the file's byte 4, behind the kind and count. With no entries
		// there is nothing to compare.
		for (uint32 i = 0; i < c.entries * 8u; i++)
			ASSERT_EQ(t.data[rig.engine->tableOffset(4) + i], c.file[4 + i]) << c.what << " byte " << i;
	}
}

TEST(NibraSoundFile, OpeningEntries) {
	{
		SoundRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(2, 50)));
		NibraEngine &e = *rig.engine;
		EXPECT_EQ(e.soundOpenEntry(1), 0xA5) << "a plain entry keeps the rate code it had";
		EXPECT_FALSE(e.soundFault());
		EXPECT_EQ(e.soundLength(), 57u);
		// The head of 4 bytes, two directory entries of 8 and the 57 bytes of sound 0 lie before
		// sound 1.
		EXPECT_EQ(e.soundDataOffset(), 4 + 16 + 57u);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(e.soundOpenEntry(2), 0) << "no such entry";
		EXPECT_TRUE(e.soundFault());
		EXPECT_EQ(e.soundOpenEntry(2), 0) << "asked again";
		EXPECT_EQ(log.messages, Common::StringArray({ "VIX/ENGLISH/VOCFILE.DAT: sound 2 is not one of the file's 2; it is not played" })) << "told once";
		EXPECT_EQ(e.soundOpenEntry(0xFFFF), 0) << "no animation sound";
	}
	{
		SoundRig rig;
		ASSERT_TRUE(rig.load(compressedFile(10)));
		EXPECT_EQ(rig.engine->soundOpenEntry(0), 0x9C) << "the compressed entry's own rate code";
	}
	{
		SoundRig rig;
		// The rate code is the fifth byte, so an entry of four has none to give and 0 comes back.
		ASSERT_TRUE(rig.load(compressedFile(4)));
		EXPECT_EQ(rig.engine->soundOpenEntry(0), 0) << "a compressed entry of 4 bytes";
	}
	SoundRig rig;
	ASSERT_TRUE(rig.load(compressedFile(100)));
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	EXPECT_EQ(rig.engine->soundOpenEntry(0), 0) << "runs past the file";
	EXPECT_TRUE(rig.engine->soundFault());
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].hasPrefix("VIX/ENGLISH/VOCFILE.DAT: sound 0 of 100 bytes")) << log.messages[0].c_str();
}

// The sound file with the directory entry of a sound given another offset.
NibraFixtures::Bytes withOffset(NibraFixtures::Bytes file, uint16 sound, uint32 offset) {
	// Skips the head, the entries before this one and the entry's own length: for sound 1 the
	// offset is at byte 16. The sound must be in the directory. The file is a copy, so the
	// caller's bytes stay as they were.
	WRITE_LE_UINT32(file.data() + 4 + 8 * sound + 4, offset);
	return file;
}

// A sound preloaded that the file does not hold (past its end, or among its directory) is told
// as one played is, once, naming the file.
TEST(NibraSoundFile, APreloadedSoundTheFileDoesNotHoldIsTold) {
	struct Case {
		const char *what;
		NibraFixtures::Bytes file;
		uint16 index;
		const char *told;
	};
	// With two sounds the directory ends at 4 + 2 * 8 = 20, and any offset below that is refused:
	// 0 is the head, 12 the start of sound 1's own entry. The number 0xFFFF is told like any other
	// past the directory.
	const Case cases[] = {
		{ "the first past the directory", NibraFixtures::vocFileBytes(2, 50), 2,
		  "VIX/ENGLISH/VOCFILE.DAT: sound 2 is not one of the file's 2; it is not played" },
		{ "the largest number", NibraFixtures::vocFileBytes(2, 50), 0xFFFF,
		  "VIX/ENGLISH/VOCFILE.DAT: sound 65535 is not one of the file's 2; it is not played" },
		{ "its bytes past the file", compressedFile(100), 0, "VIX/ENGLISH/VOCFILE.DAT: sound 0 of 100 bytes" },
		// Sound 1 placed on the file's kind and count, and on its own directory entry.
		{ "its bytes in the file's head", withOffset(NibraFixtures::vocFileBytes(2, 50), 1, 0), 1,
		  "VIX/ENGLISH/VOCFILE.DAT: sound 1 at 0 lies among the file's directory, which ends at 20" },
		{ "its bytes on its own entry", withOffset(NibraFixtures::vocFileBytes(2, 50), 1, 12), 1,
		  "VIX/ENGLISH/VOCFILE.DAT: sound 1 at 12 lies among the file's directory, which ends at 20" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		SoundRig rig;
		ASSERT_TRUE(rig.load(c.file));
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_FALSE(rig.engine->soundLoadEntry(c.index));
		EXPECT_FALSE(rig.engine->soundLoadEntry(c.index)) << "asked again";
		ASSERT_EQ(log.messages.size(), 1u);
		// Only the start of the message is compared; what follows it is left open.
		EXPECT_TRUE(log.messages[0].hasPrefix(c.told)) << log.messages[0].c_str();
	}
}

} // End of anonymous namespace
