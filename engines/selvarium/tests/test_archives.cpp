#include <gtest/gtest.h>
#include <stdio.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/archive_writers.h"
#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "selvarium/arn.h"
#include "selvarium/bigf.h"
#include "selvarium/pak.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

Bytes unpackBytes(const Bytes &file, Common::String *name = nullptr) {
	Common::MemoryReadStream in(file.data(), file.size());
	Common::ScopedPtr<Common::SeekableReadStream> out(unpack(in, name));
	Bytes result(out->size());
	if (!result.empty())
		out->read(result.data(), result.size());
	return result;
}

Bytes codesOf(std::initializer_list<byte> codes) {
	return Bytes(codes);
}

Bytes literal(const char *text, uint32 len) {
	return Bytes(text, text + len);
}

Bytes repeated(byte value, uint32 count, uint32 size) {
	Bytes b(size, 0);
	for (uint32 i = 0; i < count; i++)
		b[i] = value;
	return b;
}

TEST(SelvariumPak, CodesDecode) {
	const struct {
		const char *what;
		Bytes codes;
		uint32 size;
		Bytes expected;
	} cases[] = {
		{ "literal then a short reference", codesOf({ 0x02, 'a', 'b', 'c', 0xC4, 0x02 }), 8, literal("abcabcab", 8) },
		{ "distance 1 repeats the last byte", codesOf({ 0x00, 'z', 0xC3, 0x00 }), 5, literal("zzzzz", 5) },
		{ "two-byte distance, high byte first", codesOf({ 0x01, 'a', 'b', 0x82, 0x00, 0x01 }), 5, literal("ababa", 5) },
		{ "bytes the codes do not reach are zero", codesOf({ 0x01, 'a', 'b' }), 4, literal("ab\0\0", 4) },
		{ "no codes", Bytes(), 0, Bytes() },
		// 32 bytes out for each byte in is the most any code gives.
		{ "as much as the codes could give", codesOf({ 0x00, 'q', 0xFF, 0x00 }), 4 * 32, repeated('q', 65, 4 * 32) },
	};
	for (const auto &c : cases) {
		Bytes out = unpackBytes(pakFile(c.codes, c.size));
		EXPECT_EQ(c.expected, out) << c.what;
	}
}

TEST(SelvariumPak, PackedBytesComeBackWithTheirName) {
	// Repeats further back than 256 bytes need the two-byte distance.
	Bytes plain;
	for (int i = 0; i < 600; i++)
		plain.push_back((byte)((i * 7919) % 251));
	for (int i = 0; i < 300; i++)
		plain.push_back(plain[i]);
	Common::String name;
	EXPECT_EQ(plain, unpackBytes(packFile(plain, "intro.vr"), &name));
	EXPECT_EQ("intro.vr", name);
	// A name filling the whole field has no NUL.
	EXPECT_EQ(bytesOf("x"), unpackBytes(packFile(bytesOf("x"), "abcdefghijklmnopq"), &name));
	EXPECT_EQ("abcdefghijklmnop", name);
}

// The damages a packed file is refused for, each with the warning that names it.
struct PakDamage {
	const char *what;
	Bytes file;
	const char *message;
};

Common::Array<PakDamage> pakDamages() {
	const Bytes abc = codesOf({ 0x02, 'a', 'b', 'c' });
	Bytes badSignature = pakFile(abc, 3);
	badSignature[0] = 'X';
	return {
		{ "signature", badSignature, "invalid PAKF signature" },
		{ "one byte over the file size", pakFile(abc, 3, "a", 3, 1), "invalid PAKF size" },
		{ "one byte under the file size", pakFile(abc, 3, "a", 3, -1), "invalid PAKF size" },
		{ "shorter than its header", bytesOf("PAKF"), "invalid PAKF size" },
		{ "method", pakFile(abc, 3, "a", 7), "invalid compression method 7" },
		{ "reference before the start", pakFile(codesOf({ 0x00, 'a', 0xC0, 0x01 }), 8), "invalid decompression offset" },
		{ "literal past the size", pakFile(abc, 2), "invalid decompression size" },
		{ "reference past the size", pakFile(codesOf({ 0x02, 'a', 'b', 'c', 0xC4, 0x02 }), 7), "invalid decompression size" },
		// No code gives more than 32 bytes for each of its bytes, so a header promising more
		// is damaged and nothing of that size is allocated.
		{ "more than the codes can give", pakFile(abc, 4 * 32 + 1), "invalid decompression size" },
		{ "a header size of 4 GB", pakFile(abc, 0xFFFFFFFFu), "invalid decompression size" },
	};
}

TEST(SelvariumPak, DamageIsRefusedNamingTheFile) {
	for (const PakDamage &c : pakDamages()) {
		WarningLog warnings;
		Common::MemoryReadStream in(c.file.data(), c.file.size());
		in.setStreamName("hall.pak");
		Common::String name = "kept";
		Common::ScopedPtr<Common::SeekableReadStream> out(unpack(in, &name));
		EXPECT_FALSE(out) << c.what;
		EXPECT_EQ("kept", name) << c.what;
		ASSERT_EQ(1u, warnings.messages().size()) << c.what;
		EXPECT_EQ(Common::String("hall.pak: ") + c.message, warnings.messages()[0]) << c.what;
	}
}

// A damaged package is warned of once, naming it, and the game goes on as without the file: a
// panorama keeps the picture shown before, a sound stays silent however often it is asked for.
// A script, which the game cannot go on without, ends it naming the script.
TEST(SelvariumPak, ADamagedPackageIsWarnedOnceAndTheGameGoesOn) {
	for (const PakDamage &c : pakDamages()) {
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", "[warp]=hall.vr\n[test]=-1\n");
		game.bytes("hall.pak", c.file);
		game.bytes("pick.pak", c.file);
		game.bytes("next.pak", c.file);
		game.pcx("Cursor1.pcx", 8, 8, 255, 255, 255);
		game.pcx("Cursor2.pcx", 8, 8, 255, 255, 255);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		WarningLog warnings;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode()) << c.what;
		for (int i = 0; i < 3; i++)
			engine->playSound("pick.wav", Audio::Mixer::kSFXSoundType, 200, 1, false, 0);
		EXPECT_TRUE(host.playedSounds().empty()) << c.what;
		EXPECT_EQ(2u, warnings.messages().size()) << c.what;
		EXPECT_TRUE(warnings.contains((Common::String("hall.pak: ") + c.message).c_str())) << c.what;
		EXPECT_TRUE(warnings.contains((Common::String("pick.pak: ") + c.message).c_str())) << c.what;

		engine->setNextScript("next.lst");
		EXPECT_TRUE(Testing::expectFatalError([&] { engine->loadNextScript(); }, "the script file next.lst is damaged")) << c.what;
		EXPECT_TRUE(warnings.contains((Common::String("next.pak: ") + c.message).c_str())) << c.what;
	}
}

// The engine's file lookup unpacks ".pak" files, also in place of a missing file.
TEST(SelvariumPak, TheFileLookupUnpacks) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.bytes("textes.pak", packFile(bytesOf("packed text"), "textes.txt"));
	game.bytes("notes.pak", packFile(bytesOf("twin"), "notes.txt"));
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	for (const char *name : { "textes.pak", "notes.txt" }) {
		Common::String member;
		Common::ScopedPtr<Common::SeekableReadStream> s(engine->open(name, &member));
		ASSERT_TRUE(s) << name;
		EXPECT_EQ(Common::String(name).hasPrefix("textes") ? "packed text" : "twin", s->readLine()) << name;
		EXPECT_TRUE(member.hasSuffix(".txt")) << name;
	}
}

// A name is looked for in the installed folders first, then where it is named. Opened again, it
// comes from where it was found as long as it is there; once it is gone from there, the search
// goes on to the next place that has it.
TEST(SelvariumFiles, ANameFoundBeforeIsOpenedWhereItIsNow) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("Install/notes.txt", "installed");
	game.text("notes.txt", "plain");
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	const char *expected[] = { "installed", "installed", "plain", "plain" };
	for (int round = 0; round < 4; round++) {
		if (round == 2) {
			ASSERT_EQ(0, remove((host.gameDir() + "/Install/notes.txt").c_str()));
		}
		Common::ScopedPtr<Common::SeekableReadStream> s(engine->open("notes.txt"));
		ASSERT_TRUE(s) << "round " << round;
		EXPECT_EQ(expected[round], s->readLine()) << "round " << round;
	}
}

// The search passes over the places that the game's files did not have when the engine first
// looked, in any case of their names; a name that none of them had, or that is gone from where it
// was, is looked for in every place again, so files added since are found.
TEST(SelvariumFiles, FilesAddedOrMovedAfterTheFirstLookAreFound) {
	struct Case {
		const char *what;
		std::initializer_list<std::pair<const char *, const char *>> atStart;
		std::initializer_list<const char *> removed;
		std::initializer_list<std::pair<const char *, const char *>> added;
		const char *name;
		const char *expected;
	} cases[] = {
		{ "a name no place had", { { "notes.txt", "plain" } }, {}, { { "later.txt", "added" } }, "later.txt", "added" },
		{ "a name no place had, added in the installed folder", { { "notes.txt", "plain" } }, {},
		  { { "Install/later.txt", "installed" } }, "later.txt", "installed" },
		{ "gone from the one place that had it, added before it", { { "notes.txt", "plain" } }, { "notes.txt" },
		  { { "Install/notes.txt", "installed" } }, "notes.txt", "installed" },
		{ "every place had it", { { "cd1/Install/notes.txt", "disc" }, { "Install/notes.txt", "installed" }, { "notes.txt", "plain" } },
		  {}, {}, "notes.txt", "disc" },
		{ "the installed folder in other case", { { "INSTALL/Notes.TXT", "installed" }, { "notes.txt", "plain" } }, {}, {},
		  "notes.txt", "installed" },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		GameBuilder game(host);
		for (const auto &f : c.atStart)
			game.text(f.first, f.second);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine) << c.what;
		// The first look, at a name of no file.
		EXPECT_FALSE(Common::ScopedPtr<Common::SeekableReadStream>(engine->open("absent.txt"))) << c.what;
		for (const char *f : c.removed)
			ASSERT_EQ(0, remove((host.gameDir() + "/" + f).c_str())) << c.what;
		for (const auto &f : c.added)
			game.text(f.first, f.second);
		Common::ScopedPtr<Common::SeekableReadStream> s(engine->open(c.name));
		ASSERT_TRUE(s) << c.what;
		EXPECT_EQ(c.expected, s->readLine()) << c.what;
	}
	// A packed file added since stands for its name.
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("notes.txt", "plain");
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	EXPECT_FALSE(Common::ScopedPtr<Common::SeekableReadStream>(engine->open("absent.txt")));
	game.bytes("later.pak", packFile(bytesOf("packed"), "later.txt"));
	Common::ScopedPtr<Common::SeekableReadStream> s(engine->open("later.txt"));
	ASSERT_TRUE(s);
	EXPECT_EQ("packed", s->readLine());
}

// Image archive: data files 1, 2 and 4 (3 missing, so 4 is never loaded) and an index.
class SelvariumArn : public ::testing::Test {
protected:
	SelvariumArn() : game(host) {
		game.bytes("BData1.arn", arnPixels(500, 1, 0));
		game.bytes("BData2.arn", arnPixels(100, 1, 5000));
		game.bytes("BData4.arn", arnPixels(100, 1, 9000));
	}

	ARN *load(const Common::Array<ArnEntry> &entries) {
		game.bytes("BDataHeader.vit", arnIndex(entries));
		engine.reset(game.engine("virrowen"));
		return engine ? ARN::create() : nullptr;
	}

	// The first pixel of an entry tells where in which data file it lies.
	static uint16 firstPixel(const ARN::Entry *e) {
		return *(const uint16 *)e->surface.getPixels();
	}

	Testing::TestHost host;
	GameBuilder game;
	Common::ScopedPtr<SelvariumEngine> engine;
};

TEST_F(SelvariumArn, EntriesFollowEachOtherInTheirDataFile) {
	Common::ScopedPtr<ARN> arn(load({
		{ "first", 0, 0, 10, 10, 1, 0 },     // 200 bytes at 0
		{ "second", 5, 5, 25, 25, 1, 0 },    // 800 bytes at 200
		{ "other", 0, 0, 10, 10, 2, 0 },     // file 2 at 0
		{ "again", 0, 0, 2, 1, 1, 0 },       // back in file 1: at 0 again
	}));
	ASSERT_TRUE(arn);
	EXPECT_EQ(2u, arn->dataFileCount());
	const struct {
		const char *name;
		int w, h;
		uint16 first;
	} cases[] = {
		{ "first", 10, 10, 0 }, { "SECOND", 20, 20, 100 }, { "Other", 10, 10, 5000 }, { "again", 2, 1, 0 },
	};
	for (const auto &c : cases) {
		const ARN::Entry *e = arn->get(c.name);
		ASSERT_TRUE(e) << c.name;
		EXPECT_EQ(c.w, e->surface.w) << c.name;
		EXPECT_EQ(c.h, e->surface.h) << c.name;
		EXPECT_EQ(2 * c.w, e->surface.pitch) << c.name;
		EXPECT_EQ(Graphics::PixelFormat::createFormatRGB565(), e->surface.format) << c.name;
		EXPECT_EQ(c.first, firstPixel(e)) << c.name;
	}
	EXPECT_EQ(Common::Rect(5, 5, 25, 25), arn->get("second")->rect);
	EXPECT_FALSE(arn->get("missing"));
}

// Entries that would reach past their data or name a data file that is not loaded are
// refused; the rest of the index still loads. The index is warned of once, naming it.
TEST_F(SelvariumArn, EntriesOutsideTheLoadedDataAreRefused) {
	const struct {
		ArnEntry entry;
		const char *told; // null: refused without a word of its own
	} damaged[] = {
		{ { "unloaded", 0, 0, 10, 10, 4, 0 }, "image unloaded names data file 4, which is not loaded" },
		{ { "nofile", 0, 0, 1, 1, 0, 0 }, "image nofile names data file 0, which is not loaded" },
		{ { "past", 0, 0, 30, 30, 2, 0 }, "image past reaches past the end of data file 2" },
		{ { "wrongsize", 0, 0, 10, 10, 1, 100 }, "image wrongsize: 100 bytes do not fit its rectangle" },
		{ { "upside", 10, 10, 0, 0, 1, 200 }, "image upside: 200 bytes do not fit its rectangle" },
	};
	for (const auto &d : damaged) {
		WarningLog warnings;
		Common::ScopedPtr<ARN> arn(load({ d.entry, { "fine", 0, 0, 10, 10, 1, 0 } }));
		ASSERT_TRUE(arn) << d.entry.name;
		EXPECT_FALSE(arn->get(d.entry.name)) << d.entry.name;
		EXPECT_TRUE(arn->get("fine")) << d.entry.name;
		ASSERT_EQ(1u, warnings.messages().size()) << d.entry.name;
		EXPECT_EQ(Common::String("BDataHeader.vit: ") + d.told, warnings.messages()[0]);
	}

	WarningLog warnings;
	Common::ScopedPtr<ARN> arn(load({
		{ "unloaded", 0, 0, 10, 10, 4, 0 },
		{ "nofile", 0, 0, 1, 1, 0, 0 },
		{ "past", 0, 0, 30, 30, 2, 0 },
		{ "wrongsize", 0, 0, 10, 10, 1, 100 },
		{ "upside", 10, 10, 0, 0, 1, 200 },
		{ "fine", 0, 0, 10, 10, 1, 0 },
		{ "fine", 0, 0, 5, 5, 2, 0 }, // a later entry of that name replaces it
	}));
	ASSERT_TRUE(arn);
	for (const char *name : { "unloaded", "nofile", "past", "wrongsize", "upside" })
		EXPECT_FALSE(arn->get(name)) << name;
	EXPECT_EQ(1u, warnings.messages().size());
	ASSERT_TRUE(arn->get("fine"));
	EXPECT_EQ(5, arn->get("fine")->surface.w);
	EXPECT_EQ(5000, firstPixel(arn->get("fine")));
}

// An index cut inside its header (count and version) names no image, and is told naming it; a
// whole header of no entries is an empty index, and tells nothing.
TEST_F(SelvariumArn, AnIndexCutInsideItsHeaderIsTold) {
	const Common::Array<byte> empty = arnIndex({});
	ASSERT_EQ(8u, empty.size());
	for (uint32 size : { 0u, 7u, 8u }) {
		SCOPED_TRACE(size);
		game.bytes("BDataHeader.vit", Common::Array<byte>(empty.begin(), empty.begin() + size));
		engine.reset(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		WarningLog warnings;
		Common::ScopedPtr<ARN> arn(ARN::create());
		ASSERT_TRUE(arn);
		if (size < 8) {
			EXPECT_TRUE(warnings.contains("BDataHeader.vit: the image index is too short to hold its header"));
		} else {
			EXPECT_TRUE(warnings.messages().empty());
		}
	}
}

TEST(SelvariumArnFiles, NoIndexNoArchive) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.bytes("BData1.arn", arnPixels(4, 1, 0));
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	EXPECT_FALSE(Common::ScopedPtr<ARN>(ARN::create()));
}

TEST(SelvariumBigf, FindsItsDataStart) {
	Testing::TestHost host;
	const struct {
		const char *what;
		Bytes file;
		uint32 dataStart;
	} cases[] = {
		// 7 bytes of magic, "a" and "bc" with 8 bytes each, the closing NUL.
		{ "two entries", bigfFile({ { "a", 4, 0 }, { "bc", 2, 4 } }, bytesOf("dataxy")), 7 + 10 + 11 + 1 },
		{ "no entries", bigfFile({}, bytesOf("d")), 8 },
		// A directory cut off inside a name ends the walk at the end of the file.
		{ "cut off", Bytes((const byte *)"BIGF\r\n\0ab", 9), 9 },
	};
	for (const auto &c : cases) {
		ASSERT_TRUE(host.writeGameFile("sub/archive.big", c.file.data(), c.file.size()));
		BIGF bigf("sub/archive.big");
		EXPECT_EQ(c.dataStart, bigf.dataStart()) << c.what;
		EXPECT_EQ("sub/archive.big", bigf.path());
	}
}

TEST(SelvariumBigf, MissingFileOrWrongMagicIsFatal) {
	Testing::TestHost host;
	Bytes wrong = bigfFile({}, Bytes(), "BIGF\n");
	ASSERT_TRUE(host.writeGameFile("wrong.big", wrong.data(), wrong.size()));
	EXPECT_TRUE(Testing::expectFatalError([&] { BIGF b("wrong.big"); }, "wrong.big: invalid BIGF magic"));
	EXPECT_TRUE(Testing::expectFatalError([&] { BIGF b("none.big"); }, "can't open none.big"));
}

} // End of anonymous namespace
