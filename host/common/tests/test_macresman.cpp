#include "common/macresman.h"
#include "common/crc.h"
#include "common/memstream.h"
#include "testing/heap_peak.h"
#include "format_writers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace FormatWriters;

namespace {

std::string readAll(Common::SeekableReadStream *s) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(s);
	if (!s)
		return "<none>";
	return s->readFixedString((uint32)s->size()).str();
}

const std::vector<MacResource> &sampleResources() {
	static const std::vector<MacResource> res = {
		{MKTAG('P', 'I', 'C', 'T'), 128, "Title", toBytes("picture 128")},
		{MKTAG('W', 'I', 'N', 'D'), 10930, "", toBytes("window")},
		{MKTAG('P', 'I', 'C', 'T'), 129, "", Bytes()},
		{MKTAG('P', 'I', 'C', 'T'), 300, "Map", sampleNoise(700, 1)},
		{MKTAG('i', 'c', 'n', '#'), 1, "Map", toBytes("icon named Map")},
	};
	return res;
}

Bytes macBinary(const Bytes &data, const Bytes &res, const std::string &name = "Drav Save") {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(Common::MacResManager::writeMacBinary(out, data.data(), (uint32)data.size(), res.data(), (uint32)res.size(),
	                                                  name.c_str(), MKTAG('D', 'R', 'A', 'V'), MKTAG('g', 'f', '8', '7')));
	return Bytes(out.getData(), out.getData() + out.size());
}

// The resources of sampleResources() as the manager sees them.
void expectSampleResources(Common::MacResManager &m) {
	ASSERT_TRUE(m.hasResFork());
	EXPECT_EQ(readAll(m.getResource(MKTAG('P', 'I', 'C', 'T'), 128)), "picture 128");
	EXPECT_EQ(readAll(m.getResource(MKTAG('W', 'I', 'N', 'D'), 10930)), "window");
	EXPECT_EQ(readAll(m.getResource(MKTAG('P', 'I', 'C', 'T'), 129)), "");
	EXPECT_EQ(readAll(m.getResource(MKTAG('P', 'I', 'C', 'T'), 300)), toString(sampleNoise(700, 1)));
	EXPECT_EQ(readAll(m.getResource(MKTAG('P', 'I', 'C', 'T'), 130)), "<none>");
	EXPECT_EQ(readAll(m.getResource(MKTAG('I', 'C', 'O', 'N'), 1)), "<none>");
	EXPECT_EQ(readAll(m.getResource(MKTAG('i', 'c', 'n', '#'), "Map")), "icon named Map");
	EXPECT_EQ(readAll(m.getResource(MKTAG('P', 'I', 'C', 'T'), "Map")), toString(sampleNoise(700, 1)));
	EXPECT_EQ(readAll(m.getResource("Title")), "picture 128");
	EXPECT_EQ(readAll(m.getResource("title")), "<none>");
	EXPECT_EQ(m.getResName(MKTAG('P', 'I', 'C', 'T'), 300), "Map");
	EXPECT_EQ(m.getResName(MKTAG('W', 'I', 'N', 'D'), 10930), "");
	EXPECT_EQ(m.getResIDArray(MKTAG('P', 'I', 'C', 'T')), (Common::MacResManager::MacResIDArray{128, 129, 300}));
	EXPECT_TRUE(m.getResIDArray(MKTAG('s', 'n', 'd', ' ')).empty());
	EXPECT_EQ(m.getResTagArray(), (Common::MacResManager::MacResTagArray{MKTAG('P', 'I', 'C', 'T'), MKTAG('W', 'I', 'N', 'D'), MKTAG('i', 'c', 'n', '#')}));
}

// The file forkFile beside the data fork "f", holding a damaged resource fork: the fork is
// refused, and the data fork still opens.
void expectForkRefused(const char *what, const char *forkFile, const Bytes &bytes) {
	MemoryArchive arc;
	arc.put("f", toBytes("d"));
	arc.put(forkFile, bytes);
	Common::MacResManager m;
	EXPECT_TRUE(m.open("f", arc)) << what << ": the data fork still opens";
	EXPECT_FALSE(m.hasResFork()) << what;
	EXPECT_TRUE(m.getResTagArray().empty()) << what;
}

TEST(MacBinary, AWrittenFileReadsBackTheSameBytes) {
	for (const Bytes &data : {sampleText(1000, 2), Bytes(), toBytes("x"), sampleNoise(128, 3)}) {
		Bytes file = macBinary(data, Bytes());
		EXPECT_EQ(file.size() % 128, 0u);
		Common::MemoryReadStream probe(file.data(), (uint32)file.size());
		ASSERT_TRUE(Common::MacResManager::isMacBinary(probe)) << data.size();
		EXPECT_EQ(probe.pos(), 0);
		Common::SeekableReadStream *in = new Common::MemoryReadStream(file.data(), (uint32)file.size());
		EXPECT_EQ(readAll(Common::MacResManager::openDataForkFromMacBinary(in)), toString(data));

		// The header's fixed fields, as other programs read them.
		EXPECT_EQ(file[1], 9);
		EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 11), "Drav Save");
		EXPECT_EQ(READ_BE_UINT32(&file[65]), MKTAG('D', 'R', 'A', 'V'));
		EXPECT_EQ(READ_BE_UINT32(&file[69]), MKTAG('g', 'f', '8', '7'));
		EXPECT_EQ(READ_BE_UINT32(&file[83]), data.size());
		EXPECT_EQ(READ_BE_UINT32(&file[87]), 0u);
		EXPECT_EQ(READ_BE_UINT16(&file[124]), Common::CRC16::checksum(file.data(), 124, 0));
	}
	// A first-generation header: no checksum, nothing after the dates.
	Bytes old = macBinary(toBytes("old data"), Bytes());
	std::fill(old.begin() + 99, old.begin() + 128, 0);
	Common::MemoryReadStream oldProbe(old.data(), (uint32)old.size());
	EXPECT_TRUE(Common::MacResManager::isMacBinary(oldProbe));
	old[110] = 1;
	Common::MemoryReadStream notOld(old.data(), (uint32)old.size());
	EXPECT_FALSE(Common::MacResManager::isMacBinary(notOld));

	// Long names are cut to the 63 bytes a header holds; an empty one is refused.
	Bytes longName = macBinary(toBytes("d"), Bytes(), std::string(80, 'n'));
	EXPECT_EQ(longName[1], 63);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_FALSE(Common::MacResManager::writeMacBinary(out, nullptr, 0, nullptr, 0, "", 0, 0));
}

TEST(MacBinary, PlainAndInconsistentFilesAreNotMacBinary) {
	Bytes good = macBinary(sampleText(300, 4), writeResourceFork(sampleResources()));
	auto changed = [&](size_t at, byte v) {
		Bytes b = good;
		b[at] = v;
		return b;
	};
	Bytes longFork = good; // a data fork longer than the file
	WRITE_BE_UINT32(&longFork[83], 0x10000);
	WRITE_BE_UINT16(&longFork[124], Common::CRC16::checksum(longFork.data(), 124, 0));
	struct Case {
		const char *what;
		Bytes file;
	} cases[] = {
		{"plain text", sampleText(400, 5)},
		{"shorter than a header", Bytes(good.begin(), good.begin() + 127)},
		{"checksum wrong", changed(124, good[124] ^ 1)},
		{"name length 0", changed(1, 0)},
		{"name length 64", changed(1, 64)},
		{"first byte set", changed(0, 1)},
		{"forks beyond the end", longFork},
		{"cut inside the resource fork", Bytes(good.begin(), good.end() - 200)},
		{"zeros", Bytes(256, 0)},
	};
	for (const Case &c : cases) {
		Common::MemoryReadStream s(c.file.data(), (uint32)c.file.size());
		EXPECT_FALSE(Common::MacResManager::isMacBinary(s)) << c.what;
		Common::SeekableReadStream *owned = new Common::MemoryReadStream(c.file.data(), (uint32)c.file.size());
		EXPECT_EQ(Common::MacResManager::openDataForkFromMacBinary(owned), nullptr) << c.what;
	}
}

TEST(MacResManager, EveryFormOfResourceForkIsFound) {
	Bytes fork = writeResourceFork(sampleResources());
	Bytes data = toBytes("data fork bytes");
	struct Case {
		const char *what;
		std::vector<std::pair<std::string, Bytes>> files;
		bool hasData;
		uint32 type;
	} cases[] = {
		{"MacBinary", {{"Game/Mirvex Data", macBinary(data, fork)}}, true, MKTAG('D', 'R', 'A', 'V')},
		{"MacBinary with .bin", {{"Game/Mirvex Data.bin", macBinary(data, fork)}}, true, MKTAG('D', 'R', 'A', 'V')},
		{"AppleDouble ._name", {{"Game/Mirvex Data", data}, {"Game/._Mirvex Data", writeAppleDouble(fork, MKTAG('A', 'P', 'P', 'L'), 0)}}, true, MKTAG('A', 'P', 'P', 'L')},
		{"AppleDouble %name", {{"Game/Mirvex Data", data}, {"Game/%Mirvex Data", writeAppleDouble(fork, MKTAG('A', 'P', 'P', 'L'), 0)}}, true, MKTAG('A', 'P', 'P', 'L')},
		{"AppleSingle", {{"Game/._Mirvex Data", writeAppleDouble(fork, MKTAG('A', 'P', 'P', 'L'), 0, &data)}}, true, MKTAG('A', 'P', 'P', 'L')},
		{"raw .rsrc", {{"Game/Mirvex Data", data}, {"Game/Mirvex Data.rsrc", fork}}, true, 0},
		{"named fork", {{"Game/Mirvex Data", data}, {"Game/Mirvex Data/..namedfork/rsrc", fork}}, true, 0},
		// A copy to a disk without forks puts an AppleDouble file of the Finder's information
		// alone beside every file, beside the fork kept in another form.
		{"raw .rsrc beside an AppleDouble without fork",
		 {{"Game/Mirvex Data", data}, {"Game/._Mirvex Data", writeAppleDouble(Bytes(), MKTAG('A', 'P', 'P', 'L'), 0)}, {"Game/Mirvex Data.rsrc", fork}},
		 true, MKTAG('A', 'P', 'P', 'L')},
		{"named fork beside an AppleDouble without fork",
		 {{"Game/Mirvex Data", data}, {"Game/%Mirvex Data", writeAppleDouble(Bytes(), 0, 0)}, {"Game/Mirvex Data/..namedfork/rsrc", fork}},
		 true, 0},
		{"resource fork only", {{"Game/Mirvex Data.rsrc", fork}}, false, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		MemoryArchive arc;
		for (const auto &f : c.files)
			arc.put(f.first, f.second);
		Common::MacResManager m;
		ASSERT_TRUE(m.open("game/MIRVEX DATA", arc));
		EXPECT_TRUE(m.isOpen());
		EXPECT_TRUE(m.isMacFile());
		EXPECT_EQ(m.hasDataFork(), c.hasData);
		EXPECT_EQ(readAll(m.getDataFork()), c.hasData ? toString(data) : "<none>");
		EXPECT_EQ(m.getFileType(), c.type);
		expectSampleResources(m);
		Common::ScopedPtr<Common::SeekableReadStream> res(m.getResource(MKTAG('P', 'I', 'C', 'T'), 128));
		ASSERT_TRUE(res);
		EXPECT_EQ(res->getStreamName(), "MIRVEX DATA: resource 'PICT' 128");
		m.close();
		EXPECT_FALSE(m.isOpen());
		EXPECT_EQ(m.getResource(MKTAG('P', 'I', 'C', 'T'), 128), nullptr);
	}
}

TEST(MacResManager, PlainAndMissingFiles) {
	MemoryArchive arc;
	arc.put("T.DAT", toBytes("plain data"));
	arc.put("Tdata.bin", macBinary(toBytes("fork data"), Bytes()));
	Common::MacResManager m;
	ASSERT_TRUE(m.open("t.dat", arc));
	EXPECT_FALSE(m.isMacFile());
	EXPECT_FALSE(m.hasResFork());
	EXPECT_EQ(readAll(m.getDataFork()), "plain data");
	EXPECT_TRUE(m.getResTagArray().empty());
	EXPECT_FALSE(m.open("nothing", arc));
	EXPECT_FALSE(m.isOpen());

	EXPECT_EQ(readAll(Common::MacResManager::openFileOrDataFork("T.DAT", arc)), "plain data");
	EXPECT_EQ(readAll(Common::MacResManager::openFileOrDataFork("Tdata", arc)), "fork data");
	EXPECT_EQ(readAll(Common::MacResManager::openFileOrDataFork("Tdata.bin", arc)), "fork data");
	EXPECT_EQ(Common::MacResManager::openFileOrDataFork("none", arc), nullptr);
}

// An empty name in the last byte of the map is a name like any other.
TEST(MacResManager, AnEmptyNameMayEndTheMap) {
	Bytes fork = writeResourceFork({{MKTAG('S', 'T', 'R', ' '), 5, "x", toBytes("text")}});
	const uint32 mapOffset = READ_BE_UINT32(&fork[4]), mapLength = READ_BE_UINT32(&fork[12]);
	ASSERT_EQ(fork.size(), mapOffset + mapLength);
	ASSERT_EQ('x', fork.back()) << "the name list ends the map";
	fork.pop_back();
	fork.back() = 0;
	WRITE_BE_UINT32(&fork[12], mapLength - 1);
	MemoryArchive arc;
	arc.put("f.rsrc", fork);
	Common::MacResManager m;
	ASSERT_TRUE(m.open("f", arc));
	EXPECT_EQ("", m.getResName(MKTAG('S', 'T', 'R', ' '), 5));
	EXPECT_EQ("text", readAll(m.getResource(MKTAG('S', 'T', 'R', ' '), 5)));
}

TEST(MacResManager, DamagedResourceForksAreRefusedWithoutReadingOutside) {
	Bytes fork = writeResourceFork(sampleResources());
	const uint32 mapOffset = READ_BE_UINT32(&fork[4]);
	auto with32 = [&](size_t at, uint32 v) { return withFields(fork, {{at, v}}, 4, true); };
	auto with16 = [&](size_t at, uint16 v) { return withFields(fork, {{at, v}}, 2, true); };
	struct Case {
		const char *what;
		Bytes fork;
	} cases[] = {
		{"map beyond the end", with32(4, (uint32)fork.size())},
		{"data area beyond the end", with32(8, 0x7FFFFFF0)},
		{"type list offset beyond the map", with16(mapOffset + 24, 0xFFF0)},
		{"type count too large", with16(mapOffset + 28, 200)},
		{"reference list beyond the map", with16(mapOffset + 28 + 2 + 6, 0xFFF0)},
		{"name beyond the map", with16(mapOffset + 26, 0xFFF0)},
		{"header only", Bytes(fork.begin(), fork.begin() + 16)},
	};
	for (const Case &c : cases)
		expectForkRefused(c.what, "f.rsrc", c.fork);
	// A resource whose length runs past the data area is refused on its own.
	Bytes longRes = fork;
	WRITE_BE_UINT32(&longRes[256], 0x00FFFFFF);
	MemoryArchive arc;
	arc.put("f.rsrc", longRes);
	Common::MacResManager m;
	ASSERT_TRUE(m.open("f", arc));
	EXPECT_EQ(m.getResource(MKTAG('P', 'I', 'C', 'T'), 128), nullptr);
	EXPECT_EQ(readAll(m.getResource(MKTAG('W', 'I', 'N', 'D'), 10930)), "window");

	// Every cut and many changed bytes of a MacBinary file with resources: answers, never faults.
	Bytes mb = macBinary(toBytes("data"), fork);
	for (size_t n = 0; n <= mb.size(); n += (n < 300 ? 1 : 7)) {
		for (int variant = 0; variant < 2; variant++) {
			Bytes b(mb.begin(), mb.begin() + n);
			if (variant && n > 130)
				b[128 + (n * 31) % (n - 128)] ^= 0x6D;
			MemoryArchive a;
			a.put("g", b);
			Common::MacResManager r;
			r.open("g", a);
			for (uint32 tag : r.getResTagArray())
				for (uint16 id : r.getResIDArray(tag))
					Common::ScopedPtr<Common::SeekableReadStream> res(r.getResource(tag, id));
			Common::ScopedPtr<Common::SeekableReadStream> data(r.getDataFork());
		}
	}
}

// A value that names another part of the fork (a reference list of another type, the type list
// or the map's header, names among the references, a data area over the map) reads one kind of
// record as another: the fork is refused, and the data fork still opens.
TEST(MacResManager, PartsOfTheForkNamingOtherPartsAreRefused) {
	const Bytes fork = writeResourceFork(sampleResources());
	const uint32 mapOffset = READ_BE_UINT32(&fork[4]);
	const uint32 typeList = mapOffset + 28;
	// The type entries: PICT (three resources), WIND, icn#; their reference lists follow the
	// type list, the names follow the reference lists.
	const uint32 typeEntries = typeList + 2, refLists = 2 + 3 * 8;
	ASSERT_EQ(READ_BE_UINT16(&fork[typeEntries + 6]), refLists);
	auto with = [&](std::initializer_list<Field> fields, int width = 2) { return withFields(fork, fields, width, true); };
	const struct {
		const char *what;
		Bytes fork;
	} cases[] = {
		{"two types sharing one reference list", with({{typeEntries + 8 + 4, 0}, {typeEntries + 8 + 6, refLists}})},
		{"a type's references overlapping another's", with({{typeEntries + 8 + 6, refLists + 12}})},
		{"a reference list over the type list", with({{typeEntries + 6, 2}})},
		{"the type list over the map's header", with({{mapOffset + 24, 16}})},
		{"the names over the type list", with({{mapOffset + 26, 28}})},
		{"the names over the reference lists", with({{mapOffset + 26, 28 + refLists}})},
		{"the data area over the map", with({{8, (uint32)fork.size() - 256}}, 4)},
		{"the data area over the fork's header", with({{0, 0}, {8, mapOffset}}, 4)},
		// WIND's reference (after PICT's three) naming PICT 128's data, the first in the area.
		{"two resources sharing one block of data", with({{typeList + refLists + 3 * 12 + 6, 0}})},
		{"a resource's data running over the next", with({{256, 0}, {258, 11 + 8}})},
	};
	for (const auto &c : cases)
		expectForkRefused(c.what, "f.rsrc", c.fork);

	// An AppleDouble file whose entries lie over its entry table or over one another.
	const Bytes doubled = writeAppleDouble(fork, MKTAG('A', 'P', 'P', 'L'), 0);
	ASSERT_EQ(READ_BE_UINT32(&doubled[26]), 9u) << "the Finder's information comes first";
	ASSERT_EQ(READ_BE_UINT32(&doubled[38]), 2u) << "the resource fork second";
	auto withEntry = [&](size_t at, uint32 v) { return withFields(doubled, {{at, v}}, 4, true); };
	const struct {
		const char *what;
		Bytes file;
	} doubles[] = {
		{"the resource fork over the entry table", withEntry(38 + 4, 0)},
		{"the Finder's information over the resource fork", withEntry(26 + 8, 32 + 300)},
		{"the resource fork over the Finder's information", withEntry(38 + 4, READ_BE_UINT32(&doubled[26 + 4]) + 16)},
	};
	for (const auto &c : doubles)
		expectForkRefused(c.what, "._f", c.file);
	// An AppleSingle file whose data fork is its own entry table holds no data fork.
	const Bytes data = toBytes("data fork bytes");
	const Bytes single = writeAppleDouble(fork, MKTAG('A', 'P', 'P', 'L'), 0, &data);
	ASSERT_EQ(READ_BE_UINT32(&single[50]), 1u) << "the data fork comes third";
	Bytes selfData = single;
	WRITE_BE_UINT32(&selfData[50 + 4], 0);
	{
		MemoryArchive arc;
		arc.put("._f", selfData);
		Common::MacResManager m;
		EXPECT_FALSE(m.open("f", arc));
		EXPECT_EQ(readAll(m.getDataFork()), "<none>");
	}
	// The same files as written open with every resource.
	for (const Bytes *file : {&doubled, &single}) {
		MemoryArchive arc;
		arc.put("f", data);
		arc.put("._f", *file);
		Common::MacResManager m;
		ASSERT_TRUE(m.open("f", arc));
		expectSampleResources(m);
		EXPECT_EQ(readAll(m.getDataFork()), toString(data));
	}
}

// A map whose types all point at one list of references describes no more resources than that
// list holds, and resources that all point at one name hold no more names than the map: such
// forks are refused before the resources are counted out, at no more heap than their own bytes.
TEST(MacResManager, ReferencesAndNamesSharedBeyondTheMapAreRefused) {
	const uint32 kTypes = 600, kRefs = 600;
	const uint32 typeList = 28, refList = 2 + kTypes * 8;
	const uint32 mapLength = typeList + refList + kRefs * 12;
	// Each reference has data of its own: "data".
	const uint32 dataLength = kRefs * (4 + 4);
	Bytes fork(16 + dataLength + mapLength, 0);
	WRITE_BE_UINT32(&fork[0], 16);
	WRITE_BE_UINT32(&fork[4], 16 + dataLength);
	WRITE_BE_UINT32(&fork[8], dataLength);
	WRITE_BE_UINT32(&fork[12], mapLength);
	for (uint32 r = 0; r < kRefs; r++) {
		WRITE_BE_UINT32(&fork[16 + r * 8], 4);
		memcpy(&fork[16 + r * 8 + 4], "data", 4);
	}
	byte *map = &fork[16 + dataLength];
	WRITE_BE_UINT16(map + 24, typeList);
	WRITE_BE_UINT16(map + 26, mapLength);
	WRITE_BE_UINT16(map + typeList, kTypes - 1);
	for (uint32 t = 0; t < kTypes; t++) {
		byte *te = map + typeList + 2 + t * 8;
		WRITE_BE_UINT32(te, MKTAG('T', 'Y', (byte)(t >> 8), (byte)t));
		WRITE_BE_UINT16(te + 4, kRefs - 1);
		WRITE_BE_UINT16(te + 6, refList);
	}
	for (uint32 r = 0; r < kRefs; r++) {
		byte *re = map + typeList + refList + r * 12;
		WRITE_BE_UINT16(re, r);
		WRITE_BE_UINT16(re + 2, 0xFFFF);
		WRITE_BE_UINT16(re + 6, r * 8);
	}

	// The same bytes with each type given its own part of the list open as they should.
	Bytes separate = fork;
	for (uint32 t = 0; t < kTypes; t++) {
		byte *te = &separate[16 + dataLength + typeList + 2 + t * 8];
		WRITE_BE_UINT16(te + 4, 0);
		WRITE_BE_UINT16(te + 6, refList + t * 12);
	}
	{
		MemoryArchive arc;
		arc.put("s.rsrc", separate);
		Common::MacResManager m;
		ASSERT_TRUE(m.open("s", arc));
		EXPECT_EQ(m.getResTagArray().size(), kTypes);
		EXPECT_EQ(readAll(m.getResource(MKTAG('T', 'Y', 2, 0x57), 599)), "data");
	}

	// The separate lists with every resource named by one name of 255 bytes, the map's last
	// (over the handle field of a reference, which is not read).
	Bytes oneName = separate;
	WRITE_BE_UINT16(&oneName[16 + dataLength + 26], mapLength - 256);
	oneName[16 + dataLength + mapLength - 256] = 255;
	for (uint32 r = 0; r < kRefs; r++)
		WRITE_BE_UINT16(&oneName[16 + dataLength + typeList + refList + r * 12 + 2], 0);

	const struct {
		const char *what;
		const Bytes &fork;
	} cases[] = {{"one reference list", fork}, {"one name", oneName}};
	for (const auto &c : cases) {
		MemoryArchive arc;
		arc.put("f.rsrc", c.fork);
		Common::MacResManager m;
		const size_t peak = Testing::heapPeakOf([&] { m.open("f", arc); });
		EXPECT_FALSE(m.hasResFork()) << c.what;
		EXPECT_TRUE(m.getResTagArray().empty()) << c.what;
		if (Testing::HeapPeak::available()) {
			EXPECT_LE(peak, 8 * c.fork.size()) << c.what;
		}
	}
}

} // End of anonymous namespace

// A fork with every reference a type can list (65,536 unnamed), or as many named resources as
// the map's 16-bit name offsets reach, each read by its id and its name: every one is found,
// and a lookup costs the same few steps however many resources come before it (a program file
// whose many fonts or pictures are read one by one would otherwise take the square of their
// count).
TEST(MacResManager, ALookupCostsTheSameInAForkOfManyResources) {
	const uint32 kPICT = MKTAG('P', 'I', 'C', 'T'), kSTR = MKTAG('S', 'T', 'R', ' ');
	const struct {
		uint32 count;
		bool named;
	} cases[] = { { 65536, false }, { 5000, true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.count);
		std::vector<MacResource> res;
		res.push_back({ kSTR, 7, c.named ? "first" : "", toBytes("other type") });
		for (uint32 i = 0; i < c.count; i++)
			res.push_back({ kPICT, (uint16)i, c.named ? "p" + std::to_string(i) : "", Bytes(1, (byte)i) });
		MemoryArchive arc;
		arc.put("f.rsrc", writeResourceFork(res));
		Common::MacResManager m;
		ASSERT_TRUE(m.open("f", arc));
		ASSERT_EQ(m.getResIDArray(kPICT).size(), c.count);
		uint64 lookups = 0;
		for (uint32 i = 0; i < c.count; i++) {
			const std::string want(1, (char)(byte)i);
			ASSERT_EQ(readAll(m.getResource(kPICT, (uint16)i)), want) << i;
			lookups++;
			if (c.named) {
				const std::string name = "p" + std::to_string(i);
				ASSERT_EQ(readAll(m.getResource(kPICT, Common::String(name.c_str()))), want) << i;
				ASSERT_EQ(readAll(m.getResource(Common::String(name.c_str()))), want) << i;
				ASSERT_EQ(m.getResName(kPICT, (uint16)i), Common::String(name.c_str())) << i;
				lookups += 3;
			}
		}
		EXPECT_EQ(readAll(m.getResource(kSTR, 7)), "other type");
		EXPECT_EQ(readAll(m.getResource(kSTR, 8)), "<none>");
		EXPECT_EQ(readAll(m.getResource("missing")), "<none>");
		EXPECT_LE(m.lookupSteps(), 4 * (lookups + 3));
	}
}
