/*
 * Checks how the game's editions are recognised in a folder and how the meta engine creates the
 * engine and describes its saves. The detection tests either inject rows whose hashes come from
 * generated files, or compare the built-in table with literal values. The save tests write files
 * named qj plus two digits and read them back through listSaves and querySaveMetaInfos, which must
 * agree on what counts as "Unknown". A test host has to exist before files are written. The last
 * test measures heap use and is skipped where no allocation counts are available.
 */
#include <gtest/gtest.h>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/advancedDetector.h"
#include "engines/savestate.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/metaengine.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Hashes at most the first 5000 bytes; a shorter file is hashed whole. The limit has to equal the
// number of bytes the detector hashes, or the injected rows would not match files longer than
// that.
Common::String md5Of(const Bytes &b) {
	return computeMD5(b.data(), MIN<uint32>(b.size(), 5000));
}

TEST(FrellingtonDetection, MatchesAFixtureFolderThroughInjectedRows) {
	Testing::TestHost host;
	Common::Array<GxlMember> members;
	members.push_back(pcxMember("backg", solidPcx(8, 8, 3)));
	const Bytes room = writeGxl(members);
	Common::Array<Common::String> lines;
	lines.push_back("Hello");
	const Bytes text = writeTextFile(lines, fixtureTextMask());
	const Bytes demoArchive = writeGxl(Common::Array<GxlMember>());
	ASSERT_TRUE(host.writeGameFile("vnm/R00.GXL", room.data(), room.size()));
	ASSERT_TRUE(host.writeGameFile("vnm/e00.txt", text.data(), text.size()));

	// The rows below hold only the c_str() pointers, so the hashes need names that live as long as
	// the detection object. Calling md5Of inside the initializer would leave the rows pointing at
	// destroyed temporaries.
	const Common::String roomMd5 = md5Of(room), textMd5 = md5Of(text), demoMd5 = md5Of(demoArchive);
	// Both rows share R00.GXL with the same size and hash, so the second file alone decides
	// between them. ZQV.GXL is described here but not yet written, which leaves row 0 as the
	// single match.
	const ADGameDescription rows[] = {
		{ "frellington", "", AD_ENTRY2s("R00.GXL", roomMd5.c_str(), (int64)room.size(), "e00.txt", textMd5.c_str(), (int64)text.size()),
		  Common::EN_ANY, Common::kPlatformWindows, ADGF_CD, "\x07" },
		{ "frellington", "Demo", AD_ENTRY2s("R00.GXL", roomMd5.c_str(), (int64)room.size(), "ZQV.GXL", demoMd5.c_str(), (int64)demoArchive.size()),
		  Common::EN_ANY, Common::kPlatformWindows, ADGF_DEMO | ADGF_CD, "\x07" },
		AD_TABLE_END_MARKER
	};
	FrellingtonMetaEngineDetection detection(rows);
	DetectedGames found = detection.detectGames(host.gameDir());
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].gameId, "frellington");
	EXPECT_EQ(found[0].descIndex, 0);
	EXPECT_EQ(found[0].language, Common::EN_ANY);

	// The demo's second file appears: both rows have two files, both match.
	ASSERT_TRUE(host.writeGameFile("vnm/ZQV.GXL", demoArchive.data(), demoArchive.size()));
	found = detection.detectGames(host.gameDir());
	EXPECT_EQ(found.size(), 2u);

	// A file of the right size but other content does not match.
	Bytes changed = text;
	// One flipped bit keeps the length, so only the hash can turn row 0 down.
	changed[0] ^= 1;
	ASSERT_TRUE(host.writeGameFile("vnm/e00.txt", changed.data(), changed.size()));
	// The demo row has to fail too: R00.GXL is untouched, and with its old archive in place that
	// row would still match.
	ASSERT_TRUE(host.writeGameFile("vnm/ZQV.GXL", "x", 1));
	EXPECT_TRUE(detection.detectGames(host.gameDir()).empty());
}

TEST(FrellingtonDetection, TheGameTableHoldsFourEditions) {
	FrellingtonMetaEngineDetection detection;
	EXPECT_STREQ(detection.getName(), "frellington");
	ASSERT_EQ(detection.getDescriptionCount(), 4u);
	struct Row {
		const char *extra;
		const char *second;
		int64 secondSize;
		Common::Language language;
		uint32 flags;
	};
	// The values are literals, so a change in the table or in the numbering of an enum shows up
	// here. The two demo rows differ from the full ones by the added bit 0x40000000.
	const Row rows[] = {
		{ "", "e00.txt", 1293, Common::EN_ANY, 0x00040000 },
		{ "", "e00.txt", 1447, Common::DE_DEU, 0x00040000 },
		{ "Demo", "ZQVSPIN.GXL", 281089, Common::EN_ANY, 0x40040000 },
		{ "Brandlux Demo", "ZQV.GXL", 87864, Common::EN_ANY, 0x40040000 },
	};
	for (uint i = 0; i < 4; i++) {
		const ADGameDescription *d = detection.getDescription(i);
		EXPECT_STREQ(d->gameId, "frellington");
		EXPECT_STREQ(d->extra, rows[i].extra) << i;
		EXPECT_STREQ(d->filesDescriptions[0].fileName, "R00.GXL") << i;
		// The first file tells full editions from demos: 36272 bytes for rows 0 and 1, 34392 for
		// rows 2 and 3. Within each pair the second file decides.
		EXPECT_EQ(d->filesDescriptions[0].fileSize, i < 2 ? 36272 : 34392) << i;
		EXPECT_STREQ(d->filesDescriptions[1].fileName, rows[i].second) << i;
		EXPECT_EQ(d->filesDescriptions[1].fileSize, rows[i].secondSize) << i;
		// A null name ends the file list, so this also proves that an edition is described by
		// exactly two files.
		EXPECT_EQ(d->filesDescriptions[2].fileName, nullptr) << i;
		EXPECT_EQ(d->language, rows[i].language) << i;
		EXPECT_EQ((int)d->platform, 9) << i;
		EXPECT_EQ(d->flags, rows[i].flags) << i;
		EXPECT_STREQ(d->guiOptions, "\x07") << i;
	}
	const Common::DebugChannelDef *channels = detection.getDebugChannels();
	EXPECT_STREQ(channels[0].name, "logic");
	EXPECT_EQ(channels[1].channel, 2u);
	EXPECT_STREQ(channels[2].description, "Core debug level");
	EXPECT_EQ(channels[3].name, nullptr);
}

TEST(FrellingtonMetaEngine, AnswersFeaturesSlotsAndOptions) {
	FrellingtonMetaEngine meta;
	EXPECT_STREQ(meta.getName(), "frellington");
	// Features are probed by number: 0, 1 and 3 to 6 are offered, while 2, 7 and 8 must be
	// refused.
	for (int f = 0; f <= 8; f++)
		EXPECT_EQ(meta.hasFeature((MetaEngineFeature)f), f == 0 || f == 1 || (f >= 3 && f <= 6)) << f;
	EXPECT_EQ(meta.getMaximumSaveSlot(), 99);
	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	EXPECT_STREQ(options[0].guioFlag, "\xDF\x80");
	EXPECT_STREQ(options[0].option.configOption, "originalsaveload");
	EXPECT_STREQ(options[0].option.label, "Use original save/load screens");
	EXPECT_FALSE(options[0].option.defaultState);
	EXPECT_EQ(options[1].guioFlag, nullptr);

	Testing::TestHost host;
	// Relies on the editions being consecutive, with the demos last: each value from kEditionDemo
	// on must report itself as a demo.
	for (int edition = kEditionFullEnglish; edition <= kEditionBrandluxDemo; edition++) {
		Engine *created = nullptr;
		EXPECT_EQ(meta.createInstance(g_system, &created, frellingtonGameDescription((FrellingtonEdition)edition)).getCode(), Common::kNoError);
		// Takes ownership before the assertion, so the engine is freed even if the cast fails and
		// the test returns early.
		Common::ScopedPtr<Engine> engine(created);
		FrellingtonEngine *fe = dynamic_cast<FrellingtonEngine *>(engine.get());
		ASSERT_NE(fe, nullptr);
		EXPECT_EQ(fe->isDemo(), edition >= kEditionDemo);
	}
}

TEST(FrellingtonMetaEngine, ListsSavesByHeaderSortedBySlot) {
	Testing::TestHost host;
	FrellingtonMetaEngine meta;
	ASSERT_TRUE(writeSaveFile(host, "qj07.sav", writeSave("Seventh", 30)));
	ASSERT_TRUE(writeSaveFile(host, "qj02.sav", writeSave("Second", 0)));
	ASSERT_TRUE(writeSaveFile(host, "qj03.sav", Bytes(1134, 0)));           // too short for the payload
	ASSERT_TRUE(writeSaveFile(host, "qj04.sav", Bytes(1139, 0)));           // too short for the header
	Bytes wrongId = writeSave("Foreign", 5, true, 1135, "TAVRINO_OTHERS");
	wrongId.resize(1140);
	ASSERT_TRUE(writeSaveFile(host, "qj05.sav", wrongId));                 // long enough, wrong identifier
	// The identifier is the usual one, but the version is 2. The header is refused for that, so
	// slot 6 shows "Unknown" and not "Newer".
	ASSERT_TRUE(writeSaveFile(host, "qj06.sav", writeSave("Newer", 5, true, 1135, "TAVRINO_BEXELS", 2)));
	// Without digits the name gives no slot, so seven files make a list of six.
	ASSERT_TRUE(writeSaveFile(host, "qj.sav", writeSave("No slot", 5)));

	const SaveStateList list = meta.listSaves("testgame");
	// A file that holds a payload without a header that reads is "Unknown"; one too short for the
	// payload keeps its slot in the list, named.
	const struct {
		int slot;
		const char *desc;
	} listed[] = { { 2, "Second" }, { 3, "qj03.sav cannot be read" }, { 4, "Unknown" }, { 5, "Unknown" },
	               { 6, "Unknown" }, { 7, "Seventh" } };
	// Stops the test on a wrong count, because the loop below indexes the list without checking.
	ASSERT_EQ(list.size(), ARRAYSIZE(listed));
	for (uint i = 0; i < ARRAYSIZE(listed); i++) {
		EXPECT_EQ(list[i].getSaveSlot(), listed[i].slot);
		EXPECT_EQ(list[i].getDescription().encode(), listed[i].desc);
	}

	// Details: the real save with its header, the foreign one as "Unknown", a missing slot empty.
	const SaveStateDescriptor seventh = meta.querySaveMetaInfos("testgame", 7);
	EXPECT_EQ(seventh.getSaveSlot(), 7);
	EXPECT_EQ(seventh.getDescription(), Common::U32String("Seventh"));
	EXPECT_TRUE((bool)seventh.getThumbnail());
	EXPECT_EQ(seventh.getSaveDate(), Common::U32String("2026-12-29"));
	EXPECT_EQ(seventh.getSaveTime(), Common::U32String("17:45"));
	// The save stores seconds and the descriptor milliseconds: 30 becomes 30000.
	EXPECT_EQ(seventh.getPlayTimeMSecs(), 30000u);
	const SaveStateDescriptor second = meta.querySaveMetaInfos("testgame", 2);
	EXPECT_EQ(second.getPlayTimeMSecs(), 0u);
	EXPECT_TRUE(second.getPlayTime().empty());
	const SaveStateDescriptor foreign = meta.querySaveMetaInfos("testgame", 5);
	EXPECT_EQ(foreign.getSaveSlot(), 5);
	EXPECT_EQ(foreign.getDescription(), Common::U32String("Unknown"));
	EXPECT_EQ(meta.querySaveMetaInfos("testgame", 4).getDescription(), Common::U32String("Unknown"));
	// A slot without a file gives an invalid descriptor, unlike slots 4 and 5, whose files exist
	// but have no readable header.
	EXPECT_FALSE(meta.querySaveMetaInfos("testgame", 9).isValid());
	// Fifty days of play do not fit the host's milliseconds: the details show the most they hold.
	ASSERT_TRUE(writeSaveFile(host, "qj08.sav", writeSave("Long", 50 * 86400)));
	// 50 * 86400 seconds are 4,320,000,000 ms, more than the 4,294,967,295 that 32 bits hold.
	// Without the clamp the value would wrap to 25,032,704 ms, about seven hours.
	EXPECT_EQ(meta.querySaveMetaInfos("testgame", 8).getPlayTimeMSecs(), 0xFFFFFFFFu);
}

// However large a file is, the list and a slot's details read only its start: a save followed by
// much more, and a header whose description never ends.
TEST(FrellingtonMetaEngine, LargeFilesAreDescribedFromTheirStart) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	Testing::TestHost host;
	FrellingtonMetaEngine meta;
	const uint32 kLarge = 48 * 1024 * 1024;
	Bytes large = writeSave("Large", 30);
	large.resize(large.size() + kLarge, 0);
	ASSERT_TRUE(writeSaveFile(host, "qj01.sav", large));
	// The payload, the identifier and the version, then a description of 48 MB.
	large.resize(1135 + 15 + 1);
	// The 15 bytes kept for the identifier are its fourteen characters and a closing zero. The
	// description that follows contains no zero, so a reader looking for its end without a limit
	// would take in all 48 MB.
	large.resize(large.size() + kLarge, 'a');
	ASSERT_TRUE(writeSaveFile(host, "qj02.sav", large));
	large.clear();

	SaveStateList list;
	size_t peak;
	peak = Testing::heapPeakOf([&] { list = meta.listSaves("testgame"); });
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0].getDescription(), Common::U32String("Large"));
	EXPECT_EQ(list[1].getDescription(), Common::U32String("Unknown"));
	// The limit is a sixth of the 48 MB added to each file, so reading either one whole would
	// break it.
	EXPECT_LT(peak, 8u * 1024 * 1024);
	const struct {
		int slot;
		const char *description;
		bool thumbnail;
	} details[] = { { 1, "Large", true }, { 2, "Unknown", false } };
	for (const auto &d : details) {
		SCOPED_TRACE(d.slot);
		SaveStateDescriptor info;
		peak = Testing::heapPeakOf([&] { info = meta.querySaveMetaInfos("testgame", d.slot); });
		EXPECT_EQ(info.getDescription(), Common::U32String(d.description));
		EXPECT_EQ((bool)info.getThumbnail(), d.thumbnail);
		EXPECT_LT(peak, 8u * 1024 * 1024);
	}
}

} // End of anonymous namespace
