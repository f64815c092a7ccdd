#include <functional>
#include <gtest/gtest.h>

#include "common/compression/deflate.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "tormvale/resources.h"
#include "tormvale/font.h"
#include "tormvale/animation.h"
#include "tormvale/archive.h"
#include "tormvale/resource_manager.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

class TormvaleKroArchive : public Testing::HostFixture {
protected:
	// Writes the archive as name in the game folder and opens it.
	void openArchive(KroArchive &archive, const Bytes &file, const char *name = "TEST.KRO") {
		ASSERT_TRUE(host().writeGameFile(name, file.data(), file.size()));
		archive.open(name);
	}
	Bytes loadEntry(KroArchive &archive, uint32 index) {
		Bytes data;
		archive.load(index, data);
		return data;
	}
};

} // End of anonymous namespace

TEST_F(TormvaleKroArchive, StoredAndDeflatedEntriesReadBack) {
	Bytes big;
	for (int i = 0; i < 3000; i++)
		big.push_back((byte)(i * 7 % 13));
	KroArchive archive;
	openArchive(archive, KroBuilder().add(bytesOf("plain")).add(big, true).add(Bytes()).withUnusedWords(0xDEADBEEF).build());
	ASSERT_EQ(3u, archive.getEntryCount());
	EXPECT_EQ(bytesOf("plain"), loadEntry(archive, 0));
	EXPECT_EQ(big, loadEntry(archive, 1));
	EXPECT_EQ(3000u, archive.getSize(1));
	EXPECT_TRUE(loadEntry(archive, 2).empty());
	// Entries are read on demand from the open file, in any order.
	EXPECT_EQ(bytesOf("plain"), loadEntry(archive, 0));
}

TEST_F(TormvaleKroArchive, DamagedArchivesStopCleanly) {
	const Bytes ok = bytesOf("abcdefgh");
	Bytes truncated = KroBuilder().add(ok).add(ok).build();
	truncated.resize(truncated.size() - 3);
	Bytes countTooBig = KroBuilder().add(ok).build();
	WRITE_LE_UINT32(countTooBig.data() + 4, 0x10000000);
	const struct {
		const char *name;
		Bytes file;
		uint32 index;
		const char *message;
	} cases[] = {
		{ "unknown compression", KroBuilder().add(ok).withCompressionType(2).build(), 0,
		  "KroArchive::load(0) Unknown compression type 2" },
		{ "inflates to fewer bytes", KroBuilder().add(ok, true).withSize(9).build(), 0,
		  "KroArchive::load(0) Error decompressing type 4" },
		{ "inflates to more bytes", KroBuilder().add(ok, true).withSize(7).build(), 0,
		  "KroArchive::load(0) Error decompressing type 4" },
		{ "size far beyond what deflate gives", KroBuilder().add(ok, true).withSize(0x7FFFFFFF).build(), 0,
		  "KroArchive::load(0) Error decompressing type 4" },
		{ "stored bytes beyond the end", truncated, 1, "beyond the end" },
		{ "entry number beyond the table", KroBuilder().add(ok).build(), 1, "KroArchive::load(1) No such entry" },
	};
	for (const auto &c : cases) {
		KroArchive archive;
		openArchive(archive, c.file);
		EXPECT_TRUE(Testing::expectFatalError([&] { loadEntry(archive, c.index); }, c.message)) << c.name;
	}
	KroArchive archive;
	EXPECT_TRUE(Testing::expectFatalError([&] { openArchive(archive, countTooBig); }, "is damaged")) << "entry count";
	EXPECT_TRUE(Testing::expectFatalError([&] { archive.open("MISSING.KRO"); },
	                                      "KroArchive::open() Could not open MISSING.KRO"));
}

TEST_F(TormvaleKroArchive, AForgedUnpackedSizeCostsOnlyWhatTheDataGive) {
	// 1000 bytes packed into a few; the directory claims as much as deflate could give them.
	const Bytes plain(1000, 'a');
	Bytes packed;
	ASSERT_TRUE(Common::deflateBuffer(packed, plain.data(), plain.size(), Common::kDeflateRaw));
	const uint32 claimed = 1032 * packed.size();
	ASSERT_GT(claimed, 8 * plain.size());
	KroArchive archive;
	openArchive(archive, KroBuilder().add(plain, true).withSize(claimed).build());
	Bytes data;
	EXPECT_TRUE(Testing::expectFatalError([&] { archive.load(0, data); }, "KroArchive::load(0) Error decompressing type 4"));
	// The buffer grew with what was inflated, never to the claimed size.
	EXPECT_LE(data.size(), plain.size());
	EXPECT_LT(data.capacity(), 2 * plain.size() + 1);
}

TEST(TormvaleDescrambler, RunningXor) {
	byte buf[] = { 0x01, 0x02, 0xFF, 0x00 };
	decryptBuffer(buf, sizeof(buf), 0x5A);
	// 5A^01 = 5B, 5B^02 = 59, 59^FF = A6, A6^00 = A6.
	const byte expected[] = { 0x5B, 0x59, 0xA6, 0xA6 };
	EXPECT_EQ(0, memcmp(expected, buf, sizeof(buf)));
}

TEST_F(TormvaleKroArchive, LanguageDirectoryIsDescrambled) {
	const Common::Array<PakSpec> paks = { { "F_GZQTXT", 0 }, { "ESPEECH", 17 }, { "X", 1000000 } };
	ASSERT_TRUE(writeFile(host().gameDir() + "/E_KLANG.BIN", scrambledDirectoryFile(paks, kDirectoryScrambleStart)));
	KroArchive archive;
	archive.loadDirectory("E_KLANG.BIN", 0, true);
	ASSERT_EQ(3u, archive.getPakDirectory().size());
	// A full 8-byte name field gives an 8-character name.
	EXPECT_EQ("F_GZQTXT", archive.getPakDirectory()[0].name);
	EXPECT_EQ(17, archive.getPakBaseIndex("ESPEECH"));
	EXPECT_EQ(1000000, archive.getPakBaseIndex("X"));

	// A directory scrambled from another start value does not read as this one.
	ASSERT_TRUE(writeFile(host().gameDir() + "/OTHER.BIN", scrambledDirectoryFile(paks, kDirectoryScrambleStart ^ 0x40)));
	KroArchive other;
	EXPECT_TRUE(Testing::expectFatalError([&] { other.loadDirectory("OTHER.BIN", 0, true); }, "is damaged"));

	// The plain form has no size prefix and reads from the start.
	ASSERT_TRUE(writeFile(host().gameDir() + "/PLAIN.BIN", pakDirectoryBlock(paks)));
	KroArchive plain;
	plain.loadDirectory("PLAIN.BIN", 0, false);
	EXPECT_EQ(17, plain.getPakBaseIndex("ESPEECH"));
}

TEST_F(TormvaleKroArchive, DamagedDirectoriesStopCleanly) {
	Bytes block = pakDirectoryBlock({ { "AB", 1 } });
	WRITE_LE_UINT32(block.data(), 0x20000000); // the count claims far more entries than follow
	Bytes shortFile = scrambledDirectoryFile({ { "AB", 1 } }, kDirectoryScrambleStart);
	WRITE_LE_UINT32(shortFile.data(), 0x7FFFFFF0); // the block claims more bytes than the file holds
	ASSERT_TRUE(writeFile(host().gameDir() + "/COUNT.BIN", block));
	ASSERT_TRUE(writeFile(host().gameDir() + "/SIZE.BIN", shortFile));
	KroArchive a;
	EXPECT_TRUE(Testing::expectFatalError([&] { a.loadDirectory("COUNT.BIN", 0, false); }, "is damaged"));
	EXPECT_TRUE(Testing::expectFatalError([&] { a.loadDirectory("SIZE.BIN", 0, true); }, "is damaged"));
	EXPECT_TRUE(Testing::expectFatalError([&] { a.loadDirectory("NONE.BIN", 0, true); },
	                                      "PakDirectory::load() Could not open NONE.BIN"));
}

namespace {

class TormvaleGameArchives : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
		loader.reset(new TormvaleResourceLoader('E'));
	}
	Common::ScopedPtr<TormvaleResourceLoader> loader;
};

} // End of anonymous namespace

TEST_F(TormvaleGameArchives, PakSlotsGiveEntryNumbers) {
	const struct {
		const char *pak;
		int16 slot;
		int16 type;
		uint32 entry;
	} cases[] = {
		{ "SA02", 0, 1, 0 }, { "SA03", 5, 1, 184 }, { "SM12", 3, 1, 1295 }, { "SOBJECT", 0, 2, 1306 }, { "S_CURSOR", 1, 17, 1316 },
		{ "S_DEBUG", 0, 8, 1316 }, { "S_FONT", 2, 7, 1319 },
		{ "MUS02", 0, 13, 0 }, { "SOUNDTST", 2, 12, 307 }, { "WUS03", 2, 12, 316 }, { "WUS12", 1, 18, 351 },
		{ "ETEST", 1, 3, 3 }, { "E_SPEECH", 0, 16, 4 },
	};
	for (const auto &c : cases) {
		Bytes data;
		loader->load(c.pak, c.slot, c.type, data);
		ASSERT_EQ(4u, data.size()) << c.pak;
		EXPECT_EQ(c.entry, READ_LE_UINT32(data.data())) << c.pak << " slot " << c.slot;
	}
}

TEST_F(TormvaleGameArchives, BadAddressesStopCleanly) {
	Bytes data;
	const struct {
		const char *pak;
		int16 slot;
		int16 type;
		const char *message;
	} cases[] = {
		{ "sa03", 0, 1, "KroArchive::getPakBaseIndex() PakName sa03 not found" },
		{ "MUS02", 0, 1, "KroArchive::getPakBaseIndex() PakName MUS02 not found" },
		{ "S_PANEL", 14, 11, "S_PANEL slot 14 lies beyond the archive's 1334 entries" },
		{ "SA02", -1, 1, "SA02 slot -1 lies beyond" },
		{ "SA02", 0, 5, "TormvaleResourceLoader::getArchiveForType() Unknown resource type 5" },
		{ "SA02", 0, 15, "Unknown resource type 15" },
		{ "SA02", 0, 20, "Unknown resource type 20" },
	};
	for (const auto &c : cases)
		EXPECT_TRUE(Testing::expectFatalError([&] { loader->load(c.pak, c.slot, c.type, data); }, c.message)) << c.pak;
}

// The language archive's paks are where its directory file says: a pak the directory lacks, or
// one it sets past the archive's end (a damaged directory's names and numbers), is told naming
// the directory beside the archive.
TEST_F(TormvaleGameArchives, ALanguagePakTheDirectoryMisplacesNamesTheDirectory) {
	Common::Array<PakSpec> paks = fixtureLanguagePaks();
	for (PakSpec &p : paks) {
		if (p.name == "ETEST")
			p.baseIndex = 100000;
		if (p.name == "E_SPEECH")
			p.name = "E_SPEEKH";
	}
	ASSERT_TRUE(writeFile(host().gameDir() + "/E_KLANG.BIN", scrambledDirectoryFile(paks, kDirectoryScrambleStart)));
	loader.reset(new TormvaleResourceLoader('E'));
	Bytes data;
	const struct {
		const char *pak;
		int16 type;
		const char *message;
	} cases[] = {
		{ "E_SPEECH", 16, "PakName E_SPEECH not found in E_KLANG.BIN" },
		{ "ETEST", 3, "ETEST slot 1 lies beyond the archive's 65 entries (E_KLANG.BIN starts its pak at 100000)" },
	};
	for (const auto &c : cases)
		EXPECT_TRUE(Testing::expectFatalError([&] { loader->load(c.pak, 1, c.type, data); }, c.message)) << c.pak;
	// The built-in tables of the other archives are the program's own: their message stays.
	EXPECT_TRUE(Testing::expectFatalError([&] { loader->load("sa03", 0, 1, data); },
	                                      "KroArchive::getPakBaseIndex() PakName sa03 not found"));
}

// Each entry here holds its own four-byte number: read as a typed resource, every one is
// damaged, and the error names the archive, the pak and the slot beside what is wrong.
TEST_F(TormvaleGameArchives, DamagedResourcesNameTheirArchivePakAndSlot) {
	ResourceManager res(loader.get());
	const struct {
		const char *name;
		std::function<int16(Common::String &)> tryLoad;
		const char *origin, *message;
	} cases[] = {
		{ "animation", [&](Common::String &why) { return res.tryLoad<AnimationResource>("SA02", 3, 4, why); },
		  "KSVGA.KRO: SA02 slot 3: ", "AnimationResource::load()" },
		{ "script", [&](Common::String &why) { return res.tryLoad<ScriptResource>("SM02", 1, 10, why); },
		  "KSVGA.KRO: SM02 slot 1: ", "ScriptResource::load()" },
		{ "font", [&](Common::String &why) { return res.tryLoad<FontResource>("SA02", 5, 7, why); },
		  "KSVGA.KRO: SA02 slot 5: ", "FontResource::load()" },
		{ "palette", [&](Common::String &why) { return res.tryLoad<PaletteResource>("SA02", 1, 6, why); },
		  "KSVGA.KRO: SA02 slot 1: ", "768 bytes" },
		{ "no such pak", [&](Common::String &why) { return res.tryLoad<TextResource>("E_T99", 0, 3, why); },
		  "E_KLANG.KRO: E_T99 slot 0: ", "PakName E_T99 not found" },
		{ "past the archive", [&](Common::String &why) { return res.tryLoad<AnimationResource>("S_PANEL", 14, 11, why); },
		  "KSVGA.KRO: S_PANEL slot 14: ", "lies beyond" },
		{ "before the pak", [&](Common::String &why) { return res.tryLoad<AnimationResource>("SA03", -1, 4, why); },
		  "KSVGA.KRO: SA03 slot -1: ", "lies beyond" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Common::String why;
		EXPECT_EQ(-1, c.tryLoad(why));
		EXPECT_TRUE(why.hasPrefix(c.origin)) << why.c_str();
		EXPECT_TRUE(why.contains(c.message)) << why.c_str();
		EXPECT_EQ(ResourceManager::kSlotCount, res.getFreeSlotCount());
		// Loaded for play, the same stops the game with the same words.
		EXPECT_TRUE(Testing::expectFatalError([&] { res.load<AnimationResource>("SA02", 3, 4); },
		                                      "KSVGA.KRO: SA02 slot 3: AnimationResource::load()"));
	}
}

// A background is seen through the game area and scrolls past it, but deflate lets a megabyte of
// an archive claim a gigabyte of picture. Pictures of up to 16 M pixels load, at either side's
// widest; one pixel row more is refused from the entry's size, before any of it is unpacked, and
// the error names the archive, the pak and the slot.
TEST_F(TormvaleGameArchives, APictureLargerThanAnySceneIsRefusedBeforeItIsUnpacked) {
	const struct {
		uint16 width, height;
		bool loads;
	} cases[] = {
		{ 4096, 4096, true }, { 32767, 512, true }, { 4097, 4096, false }, { 32767, 513, false },
	};
	KroBuilder ksvga;
	for (uint32 i = 0; i < ARRAYSIZE(cases); i++)
		ksvga.set(i, pictureBytes(cases[i].width, cases[i].height, Bytes((uint32)cases[i].width * cases[i].height, 7)), true);
	ASSERT_TRUE(writeFile(host().gameDir() + "/KSVGA.KRO", ksvga.build()));
	loader.reset(new TormvaleResourceLoader('E'));
	ResourceManager res(loader.get());
	for (uint32 i = 0; i < ARRAYSIZE(cases); i++) {
		const auto &c = cases[i];
		SCOPED_TRACE(Common::String::format("%u x %u", c.width, c.height).c_str());
		Common::String why;
		const int16 slot = res.tryLoad<PictureResource>("SA02", (int16)i, 1, why);
		if (c.loads) {
			ASSERT_GE(slot, 0) << why.c_str();
			EXPECT_EQ(c.width, res.get<PictureResource>(slot)->getSurface()->w);
			EXPECT_EQ(c.height, res.get<PictureResource>(slot)->getSurface()->h);
			res.unload(slot);
			res.purge(true);
			continue;
		}
		EXPECT_EQ(-1, slot);
		EXPECT_TRUE(why.hasPrefix(Common::String::format("KSVGA.KRO: SA02 slot %u: ", i))) << why.c_str();
		EXPECT_TRUE(why.contains("more than such a resource can be")) << why.c_str();
		// Read raw, the same entry is whole: the limit is the picture's, not the archive's.
		Bytes data;
		loader->load("SA02", (int16)i, 1, data);
		EXPECT_EQ(4u + (uint32)c.width * c.height, data.size());
		// Read from memory, the picture itself refuses the size.
		PictureResource direct;
		Common::MemoryReadStream stream(data.data(), data.size());
		EXPECT_TRUE(Testing::expectFatalError([&] { direct.load(stream); }, "has more pixels than a picture can have"));
	}
}

TEST_F(TormvaleGameArchives, ArchivesServeTheirTypes) {
	const int16 ksvga[] = { 0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 14, 17 };
	const int16 ksound[] = { 12, 13, 18 };
	const int16 language[] = { 3, 16, 19 };
	KroArchive *a = loader->getArchiveForType(0);
	for (int16 t : ksvga)
		EXPECT_EQ(a, loader->getArchiveForType(t)) << t;
	KroArchive *b = loader->getArchiveForType(12);
	for (int16 t : ksound)
		EXPECT_EQ(b, loader->getArchiveForType(t)) << t;
	KroArchive *c = loader->getArchiveForType(3);
	for (int16 t : language)
		EXPECT_EQ(c, loader->getArchiveForType(t)) << t;
	EXPECT_NE(a, b);
	EXPECT_NE(b, c);
	EXPECT_FALSE(a->hasResourceType(-1));
}

TEST(TormvaleLoader, MissingLanguageFilesStop) {
	Testing::TestHost host;
	ASSERT_TRUE(writeTormvaleGame(host.gameDir(), 'E'));
	EXPECT_TRUE(Testing::expectFatalError([] { TormvaleResourceLoader l('D'); },
	                                      "KroArchive::open() Could not open D_KLANG.KRO"));
}
