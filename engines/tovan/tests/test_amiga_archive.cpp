// The planar-disk edition's volume archive: the directory and its volumes, the members it
// offers (plain and PP20), "Info" and "PREF", names, and the planar cursor sprites.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <functional>

#include "common/endian.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "fixtures/amiga_writer.h"
#include "testing/testing.h"
#include "tovan/amiga_archive.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

// The length comes from strlen, so the text ends at its first NUL and the terminator is not part
// of the bytes.
AmigaBytes bytesOf(const char *s) {
	return AmigaBytes((const byte *)s, (const byte *)s + strlen(s));
}

// Takes ownership of the stream and frees it on return. A null stream gives no bytes, so a missing
// member fails a comparison with expected content instead of crashing.
AmigaBytes readAll(Common::SeekableReadStream *s) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(s);
	AmigaBytes out;
	if (!owned)
		return out;
	out.resize((uint32)owned->size());
	if (!out.empty())
		owned->read(out.data(), out.size());
	return out;
}

AmigaBytes member(const TovanAmigaArchive &a, const char *name) {
	return readAll(a.createReadStreamForMember(Common::Path(name)));
}

// Tests on this fixture write their set into the directory of host(); the plain TEST cases below
// need no set or make their own host.
class TovanAmigaArchiveTest : public Testing::HostFixture {};

// Writes one set that mixes plain and packed chunks, two volumes, an ignored record, Info and
// PREF, then reads each part back through the archive.
TEST_F(TovanAmigaArchiveTest, ASetOpensWithItsMembersPlainAndPacked) {
	const AmigaBytes object = bytesOf("an object chunk of some length, plain");
	const AmigaBytes scene = bytesOf("a scene packed as a PP20 block, long enough to need several counts");
	const AmigaBytes font = bytesOf("font in volume B");
	const AmigaBytes table = bytesOf("the scene table");
	AmigaInfoFile info;
	info.startScene = 40;
	// Fills only the first five cursor entries with 10 to 14, which is why cursorIds[4] is
	// expected to be 14 and cursorIds[5] to be 0.
	for (uint16 i = 0; i < 5; i++)
		info.cursors[i] = (uint16)(10 + i);
	info.colors[0] = 0x0F00;
	info.colors[15] = 0x00F0;
	info.tail0 = 0x1234;
	info.tail1 = 0x5678;
	AmigaDiskWriter disk;
	// The three counts differ so that a mix-up shows: the directory's 99 must give way to volume
	// A's 5, while 12 is the scene count.
	disk.counts(99, 12, 5)
	    .sceneTable(table, true)
	    .chunk("OO", 7, object)
	    .chunk("MM", 40, scene, true)
	    .chunk("FF", 0, font, false, 1)
	    .record("ZZ", 1, 7, 0) // another tag: ignored, its volume never opened
	    .info(info)
	    .pref("; menu\n* PREF\n*  MENUCOLOR:\t1\n* MENUMODE: 3\n* OTHER: 9\n");
	ASSERT_TRUE(disk.write(host()));

	Testing::WarningLog warnings;
	TovanAmigaArchive a;
	ASSERT_TRUE(a.open());
	// Also shows that the record with the unknown tag is passed over without a warning.
	EXPECT_TRUE(warnings.messages.empty());
	Common::ArchiveMemberList list;
	// The five are OO_0007, MM_0040, FF_0000, the scene table and Info; neither the ZZ record nor
	// PREF is listed.
	EXPECT_EQ(5, a.listMembers(list)) << "three resources, the scene table and Info";
	EXPECT_EQ(object, member(a, "OO_0007"));
	EXPECT_EQ(object, member(a, "oo_0007")) << "names are found without regard to case";
	EXPECT_EQ(scene, member(a, "MM_0040")) << "unpacked";
	EXPECT_EQ(font, readAll(a.createReadStreamForResource(kAmigaResFont, 0)));
	EXPECT_EQ(table, readAll(a.createSceneTableStream()));
	EXPECT_EQ(90u, member(a, "Info").size());
	EXPECT_TRUE(a.hasResource(kAmigaResScene, 40));
	// A scene number next to the one held must not be found, so the lookup matches the number and
	// not just the type.
	EXPECT_FALSE(a.hasResource(kAmigaResScene, 41));
	EXPECT_FALSE(a.getMember(Common::Path("OO_0008")));
	EXPECT_TRUE(a.getMember(Common::Path("OO_0007")));
	EXPECT_EQ(5, a.getResourceCount()) << "volume A's count replaces the directory's";
	EXPECT_EQ(12, a.getSceneCount());

	const AmigaInfoData &i = a.getInfo();
	EXPECT_EQ(1, i.loaded);
	EXPECT_EQ(40, i.startScene);
	EXPECT_EQ(14, i.cursorIds[4]);
	EXPECT_EQ(0, i.cursorIds[5]);
	// The test sets neither this colour nor the extra cursor below, so 10 and 23 come from
	// defaults rather than from the values above.
	EXPECT_EQ(10, i.panelColors[0]);
	EXPECT_EQ(23, i.extraCursorId);
	EXPECT_EQ(0x0F00, i.uiColors[0]);
	EXPECT_EQ(0x00F0, i.uiColors[15]);
	EXPECT_EQ(0x1234, i.tailWord0);
	EXPECT_EQ(0x5678, i.tailWord1);
	// The numbers behind the PREF line are 1, 3 and 9. Without Info and PREF the mode is 2, as the
	// tests below expect, so a 3 proves that the file was read.
	EXPECT_EQ(3, i.menuMode) << "the second number after the section line";
	EXPECT_EQ(1, i.menuModeFlag);

	a.close();
	// Closing drops the members and the Info data alike.
	EXPECT_FALSE(a.hasFile(Common::Path("OO_0007")));
	EXPECT_EQ(0, a.getInfo().loaded);
}

// Padding behind the records changes nothing, also where it takes a volume past 4 GiB.
TEST_F(TovanAmigaArchiveTest, VolumesPaddedPastTheirRecordsKeepThem) {
	const AmigaBytes object = bytesOf("an object in volume A");
	const AmigaBytes font = bytesOf("a font in volume B");
	// The low 32 bits of the two large sizes are 0 and 100, so a size cut to 32 bits would make
	// the volume look empty or far too short.
	for (const off_t size : { (off_t)1 << 20, (off_t)1 << 32, ((off_t)1 << 32) + 100 }) {
		SCOPED_TRACE(size);
		AmigaDiskWriter disk;
		disk.sceneTable(bytesOf("the scene table")).chunk("OO", 7, object).chunk("FF", 0, font, false, 1);
		ASSERT_TRUE(disk.write(host()));
		// Here truncate lengthens the file, and the added part reads as zeros. Both volumes are
		// padded, as each holds a chunk that is read back.
		for (const char *volume : { "DataA", "DataB" })
			ASSERT_EQ(0, truncate((host().gameDir() + "/" + volume).c_str(), size)) << volume;
		Testing::WarningLog warnings;
		TovanAmigaArchive a;
		ASSERT_TRUE(a.open());
		EXPECT_TRUE(warnings.messages.empty());
		EXPECT_EQ(object, member(a, "OO_0007"));
		EXPECT_EQ(font, member(a, "FF_0000"));
		EXPECT_EQ(bytesOf("the scene table"), readAll(a.createSceneTableStream()));
	}
}

// A bad record costs only its own resource: opening succeeds, OO_0001 is readable, and each of the
// two bad records gives one warning.
TEST_F(TovanAmigaArchiveTest, BadRecordsAreSkippedAndTheRestStays) {
	const AmigaBytes object = bytesOf("kept");
	AmigaDiskWriter disk;
	disk.chunk("OO", 1, object)
	    .record("OO", 2, 0, 100000)   // past the end of the volume
	    .record("OS", 3, 0, 18)       // points at the OO_0001 chunk: a mismatch
	    .mdirTail(7);                 // a part record is ignored
	ASSERT_TRUE(disk.write(host()));
	Testing::WarningLog warnings;
	TovanAmigaArchive a;
	ASSERT_TRUE(a.open());
	EXPECT_EQ(object, member(a, "OO_0001"));
	EXPECT_FALSE(a.hasFile(Common::Path("OO_0002")));
	EXPECT_FALSE(a.hasFile(Common::Path("OS_0003")));
	// What asks for a record left out learns the volume that does not hold it.
	EXPECT_EQ(Common::String("DataA"), a.damagedVolumeOf(kAmigaResObject, 2));
	EXPECT_EQ(Common::String("DataA"), a.damagedVolumeOf(kAmigaResSound, 3));
	EXPECT_EQ(Common::String(), a.damagedVolumeOf(kAmigaResObject, 1)) << "held whole";
	// A resource held whole and one never listed give the same answer, so hasFile is needed to
	// tell them apart.
	EXPECT_EQ(Common::String(), a.damagedVolumeOf(kAmigaResObject, 9)) << "not listed";
	// Asserted rather than expected, since the next lines index both messages. They come in the
	// order of the records.
	ASSERT_EQ(2u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].contains("OO_0002 offset past end of volume"));
	EXPECT_TRUE(warnings.messages[1].contains("Mdir/Data mismatch for OS_0003"));
	EXPECT_FALSE(a.getInfo().loaded) << "no Info file";
	EXPECT_EQ(2, a.getInfo().menuMode);
}

// A set may come without "Info" (the game takes its defaults then, silently); a file of that
// name that is not one is taken the same way, and told naming it.
TEST_F(TovanAmigaArchiveTest, AnInfoFileThatIsNotOneIsToldAndTheDefaultsTaken) {
	// A valid Info file is the base, and most cases below differ from it in a single point, so a
	// refusal can be put down to that point.
	AmigaInfoFile good;
	good.startScene = 40;
	good.colors[0] = 0x0F00;
	const AmigaBytes info = good.bytes();
	// Appends zeros up to the given size; 65537 is one byte more than 64 KiB.
	const auto padded = [](AmigaBytes b, uint size) {
		b.resize(size, 0);
		return b;
	};
	// Changes one byte in a copy, leaving the base intact for the other cases.
	const auto with = [&info](uint at, byte v) {
		AmigaBytes b = info;
		b[at] = v;
		return b;
	};
	const struct {
		const char *what;
		AmigaBytes bytes;
	} cases[] = {
		{ "zeros", AmigaBytes(info.size(), 0) },
		{ "0xFF bytes", AmigaBytes(info.size(), 0xFF) },
		{ "one byte short", AmigaBytes(info.begin(), info.end() - 1) },
		{ "another magic", with(3, 'X') },
		{ "version 2", with(5, 2) },
		{ "a word after the version that is not 0", with(7, 1) },
		{ "padded with zeros past 64 KiB", padded(info, 65537) },
	};
	for (const auto &c : cases) {
		AmigaDiskWriter disk;
		disk.chunk("OO", 1, bytesOf("kept"));
		ASSERT_TRUE(disk.write(host())) << c.what;
		ASSERT_TRUE(host().writeGameFile("Info", c.bytes.data(), c.bytes.size())) << c.what;
		Testing::WarningLog warnings;
		// Called in each pass because each opening is expected to give its own warning about the
		// same file name.
		Common::forgetFileWarnings();
		TovanAmigaArchive a;
		// A bad Info file does not stop the set from opening.
		ASSERT_TRUE(a.open()) << c.what;
		EXPECT_FALSE(a.getInfo().loaded) << c.what;
		// Several of these files still hold the start scene 40, so a 0 shows that no value is
		// taken over from a refused file.
		EXPECT_EQ(0, a.getInfo().startScene) << c.what;
		EXPECT_EQ(2, a.getInfo().menuMode) << c.what;
		ASSERT_EQ(1u, warnings.messages.size()) << c.what;
		EXPECT_TRUE(warnings.messages[0].hasPrefix("Info: ")) << warnings.messages[0].c_str();
	}
}

TEST_F(TovanAmigaArchiveTest, PayloadSizesThatDoNotFitAreRefused) {
	// A chunk header claiming more bytes than the volume holds, and one claiming none.
	AmigaDiskWriter disk;
	// The header gives tag OO, number 5 and a big-endian size of 0x1000, 4096 bytes, with only two
	// bytes behind it.
	AmigaBytes tooLong = {'O', 'O', 0, 5, 0, 0, 0x10, 0, 1, 2};
	// A complete header for number 6 whose size field is 0.
	AmigaBytes empty = {'O', 'O', 0, 6, 0, 0, 0, 0};
	disk.chunk("OO", 4, bytesOf("abc")); // three bytes: listed, but yields no stream
	// Both records name volume 1, DataB. The second chunk begins where the first one's ten bytes
	// end, so its offset is the size of tooLong.
	disk.record("OO", 5, 1, 0).record("OO", 6, 1, (uint32)tooLong.size());
	ASSERT_TRUE(disk.write(host()));
	AmigaBytes volumeB = tooLong;
	volumeB.insert(volumeB.end(), empty.begin(), empty.end());
	// Written by hand after the set, as these headers claim sizes that do not match their
	// contents.
	ASSERT_TRUE(host().writeGameFile("DataB", volumeB.data(), volumeB.size()));
	Testing::WarningLog warnings;
	TovanAmigaArchive a;
	ASSERT_TRUE(a.open());
	EXPECT_FALSE(a.hasFile(Common::Path("OO_0005")));
	EXPECT_FALSE(a.hasFile(Common::Path("OO_0006")));
	for (uint16 n : { 5, 6 })
		EXPECT_EQ(Common::String("DataB"), a.damagedVolumeOf(kAmigaResObject, n)) << n;
	EXPECT_EQ(2u, warnings.messages.size());
	// The size in a chunk's header is sound here, so the member is listed; the three bytes are
	// refused only when a stream is asked for.
	EXPECT_TRUE(a.hasFile(Common::Path("OO_0004")));
	EXPECT_EQ(nullptr, a.createReadStreamForMember(Common::Path("OO_0004"))) << "3 bytes are too few";
}

// Each case writes a valid set and then damages one file, so a failed opening has a single cause.
TEST(TovanAmigaArchiveOpening, TheSetMustHaveItsDirectoryAndVolumeA) {
	// For the padded directory, an 18-byte header and 4 * 65536 records of 10 bytes make 2621458
	// bytes at most; the case has 2621459.
	struct Case {
		const char *name;
		std::function<void(Testing::TestHost &)> spoil;
	} cases[] = {
		{"no Mdir", [](Testing::TestHost &h) { h.writeGameFile("Mdir", ""); }},
		{"Mdir of 17 bytes", [](Testing::TestHost &h) { h.writeGameFile("Mdir", Common::String("MXDR\0\0\0\0\0\0\0\0\0\0\0\0\0", 17)); }},
		{"Mdir not MXDR", [](Testing::TestHost &h) { h.writeGameFile("Mdir", Common::String("MXDX\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 18)); }},
		{"DataA not MXMF", [](Testing::TestHost &h) { h.writeGameFile("DataA", Common::String("MXMX\0\0\0\0\0\0\0\0\0\4abcd", 18)); }},
		{"scene table of 0 bytes", [](Testing::TestHost &h) { h.writeGameFile("DataA", Common::String("MXMF\0\0\0\0\0\0\0\0\0\0", 14)); }},
		{"scene table past the end", [](Testing::TestHost &h) { h.writeGameFile("DataA", Common::String("MXMF\0\0\0\0\0\0\0\0\0\5abcd", 18)); }},
		// Each of the four kinds of resource numbered 0..65535 once, and a byte more.
		{"Mdir padded past what a directory can list",
		 [](Testing::TestHost &h) { ASSERT_EQ(0, truncate((h.gameDir() + "/Mdir").c_str(), 18 + 4 * 65536 * 10 + 1)); }},
		{"Mdir padded past 4 GiB",
		 [](Testing::TestHost &h) { ASSERT_EQ(0, truncate((h.gameDir() + "/Mdir").c_str(), (off_t)1 << 32)); }},
	};
	for (const Case &c : cases) {
		// A new host for each pass keeps one case's damage out of the next.
		Testing::TestHost h;
		ASSERT_TRUE(AmigaDiskWriter().write(h)) << c.name;
		c.spoil(h);
		Testing::WarningLog warnings;
		TovanAmigaArchive a;
		EXPECT_FALSE(a.open()) << c.name;
		Common::ArchiveMemberList list;
		// A failed opening must not leave members behind from the part read before the failure.
		EXPECT_EQ(0, a.listMembers(list)) << c.name;
	}

	// A record in a volume that cannot be opened stops the opening.
	Testing::TestHost h;
	// Volume 3 is DataD, counting from DataA as 0. The tag is a known one here, unlike the ZZ
	// record above, so its volume has to be opened.
	ASSERT_TRUE(AmigaDiskWriter().record("OO", 1, 3, 0).write(h));
	Testing::WarningLog warnings;
	TovanAmigaArchive a;
	EXPECT_FALSE(a.open());
	// Stops the test before messages[0] is read from an empty list.
	ASSERT_FALSE(warnings.messages.empty());
	EXPECT_TRUE(warnings.messages[0].contains("cannot open volume DataD"));
}

// With no records and no Info file, the scene table from volume A is the only member, under the
// name scene_table.
TEST_F(TovanAmigaArchiveTest, AnEmptyDirectoryStillOffersTheSceneTable) {
	ASSERT_TRUE(AmigaDiskWriter().sceneTable(bytesOf("table")).write(host()));
	TovanAmigaArchive a;
	ASSERT_TRUE(a.open());
	Common::ArchiveMemberList list;
	EXPECT_EQ(1, a.listMembers(list));
	EXPECT_EQ(bytesOf("table"), member(a, "scene_table"));
}

TEST_F(TovanAmigaArchiveTest, VolumesPastZReadTheVolumeZ) {
	// Two chunks of an 8-byte header and 4 bytes of payload each, so the second begins at offset
	// 12.
	AmigaBytes z = {'O', 'O', 0, 25, 0, 0, 0, 4, 'z', 'z', 'z', 'z', 'O', 'O', 0, 26, 0, 0, 0, 4, 'Z', 'Z', 'Z', 'Z'};
	// Volume 25 is the letter Z, and 26 has no letter of its own and must read the same file. The
	// payloads differ in case to show which chunk was read.
	ASSERT_TRUE(AmigaDiskWriter().record("OO", 25, 25, 0).record("OO", 26, 26, 12).write(host()));
	// Creates DataB to DataY as empty files; no record points into them.
	for (char letter = 'B'; letter < 'Z'; letter++)
		ASSERT_TRUE(host().writeGameFile(Common::String::format("Data%c", letter), ""));
	ASSERT_TRUE(host().writeGameFile("DataZ", z.data(), z.size()));
	TovanAmigaArchive a;
	ASSERT_TRUE(a.open());
	EXPECT_EQ(bytesOf("zzzz"), member(a, "OO_0025"));
	EXPECT_EQ(bytesOf("ZZZZ"), member(a, "OO_0026"));
}

// Covers both directions: a number is padded to four digits when a name is made, and parsing
// accepts more digits and ignores what follows them.
TEST(TovanAmigaNames, ResourceNames) {
	EXPECT_EQ(Common::String("OO_0007"), TovanAmigaArchive::makeResourceName(kAmigaResObject, 7));
	EXPECT_EQ(Common::String("FF_0000"), TovanAmigaArchive::makeResourceName(kAmigaResFont, 0));
	// A type that is not one of the known tags still gives a name, with question marks in place of
	// the tag.
	EXPECT_EQ(Common::String("??_0003"), TovanAmigaArchive::makeResourceName(0x4142, 3));
	// The number keeps its low 16 bits, so OS_70000 parses as 70000 - 65536 = 4464. Parsing is
	// strict about case, although the archive finds its members without regard to it.
	struct Case {
		const char *name;
		bool ok;
		AmigaResourceType type;
		uint16 number;
	} cases[] = {
		{"OO_0007", true, kAmigaResObject, 7},
		{"MM_0040", true, kAmigaResScene, 40},
		{"OO_0012x", true, kAmigaResObject, 12},
		{"OS_70000", true, kAmigaResSound, (uint16)70000},
		{"oo_0007", false, kAmigaResNone, 0}, // tag letters must be upper case
		{"OO_12", false, kAmigaResNone, 0},   // too short
		{"OO-0007", false, kAmigaResNone, 0},
		{"XY_0007", false, kAmigaResNone, 0},
		{"SCENE_TABLE", false, kAmigaResNone, 0},
		{"info", false, kAmigaResNone, 0},
	};
	for (const Case &c : cases) {
		AmigaResourceType type = kAmigaResNone;
		uint16 number = 0;
		EXPECT_EQ(c.ok, TovanAmigaArchive::parseResourceName(c.name, type, number)) << c.name;
		// On a failed parse the type and number are not checked, so callers should not rely on
		// them.
		if (c.ok) {
			EXPECT_EQ(c.type, type) << c.name;
			EXPECT_EQ(c.number, number) << c.name;
		}
	}
}

TEST(TovanAmigaPayloads, PlainPackedAndDamaged) {
	const AmigaBytes plain = bytesOf("plain bytes");
	const AmigaBytes packed = packPP20Literals(plain);
	AmigaBytes truncated = packed;
	// Cutting six bytes removes the four-byte PP20 trailer and two bytes before it, while the
	// signature at the front stays. The data must then be refused and not handed back as plain
	// bytes.
	truncated.resize(packed.size() - 6);
	AmigaBytes tooLarge = packed;
	// The trailer begins with the unpacked size in three big-endian bytes. Changing the first to
	// 0x7F turns the true size of 11 into 0x7F000B, or 8323083.
	tooLarge[tooLarge.size() - 4] = 0x7F; // the unpacked size no longer matches the bits
	struct Case {
		const char *name;
		AmigaBytes in;
		bool ok;
		AmigaBytes out;
	} cases[] = {
		{"plain", plain, true, plain},
		{"packed", packed, true, plain},
		{"3 bytes", bytesOf("abc"), false, {}},
		{"4 plain bytes", bytesOf("abcd"), true, bytesOf("abcd")},
		{"packed, cut short", truncated, false, {}},
		{"packed, wrong size", tooLarge, false, {}},
	};
	for (const Case &c : cases) {
		// Starts at 99 so that a refused payload proves the length is set to 0 and not just left
		// alone.
		uint32 length = 99;
		byte *out = TovanAmigaArchive::decompressPayload(c.in.data(), c.in.size(), length);
		EXPECT_EQ(c.ok, out != nullptr) << c.name;
		EXPECT_EQ(c.out.size(), length) << c.name;
		if (out) {
			EXPECT_EQ(c.out, AmigaBytes(out, out + length)) << c.name;
		}
		// The caller owns the returned buffer and releases it with free, which also accepts the
		// null of a refused payload.
		free(out);
	}
}

TEST(TovanAmigaSprites, PlanarCursorSprites) {
	// 9 x 2: colours 0..17 in reading order; the second byte of each row holds one pixel.
	AmigaBytes pixels(18);
	// The values run from 5 to 22, which five planes can hold, as they reach up to 31.
	for (uint i = 0; i < 18; i++)
		pixels[i] = (byte)(i + 5);
	// One pixel, the fourth of the first row, gets colour 0, so the masked sprite has a
	// transparent pixel to decode.
	pixels[3] = 0;
	const AmigaBytes colour = planarSprite(9, 2, pixels, false);
	const AmigaBytes masked = planarSprite(9, 2, pixels, true);
	AmigaBytes noisy = colour; // the unused low bits of each row's second byte set
	// A row of 9 pixels takes two bytes, so a plane of two rows takes four, behind a 32-byte
	// header. The last byte touched is 32 + 16 + 2 + 1 = 51, and 0x7F spares the top bit, the
	// ninth pixel.
	for (uint p = 0; p < 5; p++)
		for (uint y = 0; y < 2; y++)
			noisy[32 + p * 4 + y * 2 + 1] |= 0x7F;
	AmigaBytes sevenPlanes = planarSprite(9, 2, pixels, true);
	sevenPlanes.resize(sevenPlanes.size() + 4, 0);
	// The size field is raised to 60 to match the added plane, so the refusal is due to the number
	// of planes and not to a wrong size.
	WRITE_BE_UINT32(sevenPlanes.data() + 4, 32 + 7 * 4);
	AmigaBytes oneMore = masked;
	oneMore.push_back(0);
	// Likewise set to the true length of 57, which is no whole number of planes.
	WRITE_BE_UINT32(oneMore.data() + 4, 32 + 6 * 4 + 1);
	AmigaBytes badFlag = colour;
	badFlag[23] = 2;
	AmigaBytes noWord = colour;
	noWord[27] = 0;
	AmigaBytes wide = planarSprite(9, 2, pixels, false);
	// Only the width field changes; the plane data stays that of a sprite 9 pixels wide.
	WRITE_BE_UINT16(wide.data() + 28, 321);

	struct Case {
		const char *name;
		AmigaBytes data;
		bool ok;
	} cases[] = {
		{"five colour planes", colour, true},
		{"with a mask plane", masked, true}, // the one pixel of colour 0 is also transparent
		{"unused bits ignored", noisy, true},
		{"seven planes", sevenPlanes, false},
		{"six planes and a byte", oneMore, false},
		{"byte 23 not 1", badFlag, false},
		{"sprite word 0", noWord, false},
		{"width 321", wide, false},
	};
	for (const Case &c : cases) {
		// Starting from values other than zero and a filled array shows that a refused sprite
		// resets the width and empties the output.
		uint16 w = 7, h = 7;
		Common::Array<byte> out(3, 1);
		EXPECT_EQ(c.ok, TovanAmigaArchive::decodePlanarSprite(c.data.data(), c.data.size(), w, h, out)) << c.name;
		if (!c.ok) {
			EXPECT_EQ(0, w) << c.name;
			EXPECT_TRUE(out.empty()) << c.name;
			continue;
		}
		EXPECT_EQ(9, w) << c.name;
		EXPECT_EQ(2, h) << c.name;
		// All accepted variants must give the same pixels, so neither the mask plane nor the
		// unused bits may reach the output.
		EXPECT_EQ(pixels, out) << c.name;
	}
}

} // End of anonymous namespace
