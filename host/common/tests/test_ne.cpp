#include "common/ne-exe.h"
#include "common/memstream.h"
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

// Three segments (code, data, and a data segment without bytes in the file) and resources by
// number and by name; resource sizes are whole 16-byte sectors so they read back unpadded.
Bytes sampleExe(uint16 autoData = 2) {
	std::vector<NESegmentDesc> segments = {
		{sampleNoise(300, 1), 0x0D50},
		{toBytes("the automatic data segment"), 0x0D51},
		{Bytes(), 0x0C51},
	};
	std::vector<NEResourceDesc> resources = {
		{Common::kNERCData, 1, "", toBytes("0123456789abcdef")},
		{Common::kNEBitmap, 7, "", sampleNoise(64, 2)},
		{Common::kNERCData, 0, "SETUP", toBytes("named resource..")},
		{Common::kNERCData, 2, "", toBytes("second rcdata!!!second rcdata!!!")},
	};
	return writeNE(segments, autoData, resources);
}

void expectSample(const Common::NEResources &ne) {
	const Common::Array<Common::NESegment> &segs = ne.getSegments();
	ASSERT_EQ(segs.size(), 3u);
	EXPECT_FALSE(segs[0].isData());
	EXPECT_TRUE(segs[1].isData());
	EXPECT_TRUE(segs[2].isData());
	EXPECT_EQ(segs[0].size, 300u);
	EXPECT_EQ(segs[1].flags, 0x0D51);
	EXPECT_EQ(segs[2].offset, 0u);
	EXPECT_EQ(ne.getAutoDataSegment(), 2);
	EXPECT_EQ(readAll(ne.getSegment(0)), toString(sampleNoise(300, 1)));
	EXPECT_EQ(readAll(ne.getSegment(ne.getAutoDataSegment() - 1)), "the automatic data segment");
	EXPECT_EQ(ne.getSegment(2), nullptr) << "no bytes in the file";
	EXPECT_EQ(ne.getSegment(3), nullptr);

	EXPECT_EQ(ne.getResourceTypes(), (Common::Array<uint16>{Common::kNERCData, Common::kNEBitmap}));
	Common::Array<Common::NEResourceID> ids = ne.getResourceIDList(Common::kNERCData);
	ASSERT_EQ(ids.size(), 3u);
	EXPECT_EQ(ids[0].toString(), "1");
	EXPECT_EQ(ids[1].toString(), "SETUP");
	EXPECT_TRUE(ids[1].isString);
	EXPECT_EQ(readAll(ne.getResource(Common::kNERCData, 1)), "0123456789abcdef");
	EXPECT_EQ(readAll(ne.getResource(Common::kNERCData, 2)), "second rcdata!!!second rcdata!!!");
	EXPECT_EQ(readAll(ne.getResource(Common::kNERCData, "setup")), "named resource..");
	EXPECT_EQ(readAll(ne.getResource(Common::kNEBitmap, 7)), toString(sampleNoise(64, 2)));
	EXPECT_EQ(ne.getResource(Common::kNEBitmap, 1), nullptr);
	EXPECT_EQ(ne.getResource(Common::kNEIcon, 1), nullptr);
}

TEST(NEResources, SegmentsAndResourcesFromAStreamAndFromMemory) {
	Bytes exe = sampleExe();
	Common::NEResources fromMemory;
	ASSERT_TRUE(fromMemory.loadFromMemory(exe.data(), (uint32)exe.size()));
	expectSample(fromMemory);

	Common::NEResources fromStream;
	{
		Common::MemoryReadStream s(exe.data(), (uint32)exe.size());
		s.seek(100); // loading reads from the start whatever the position
		ASSERT_TRUE(fromStream.loadFromEXE(&s));
	}
	// The stream is gone; everything was kept.
	expectSample(fromStream);

	Common::NEResources noAuto;
	Bytes plain = sampleExe(0);
	ASSERT_TRUE(noAuto.loadFromMemory(plain.data(), (uint32)plain.size()));
	EXPECT_EQ(noAuto.getAutoDataSegment(), 0);

	// An executable without resources.
	Bytes bare = writeNE({{toBytes("code"), 0}}, 0, {});
	Common::NEResources b;
	ASSERT_TRUE(b.loadFromMemory(bare.data(), (uint32)bare.size()));
	EXPECT_EQ(readAll(b.getSegment(0)), "code");
	EXPECT_TRUE(b.getResourceTypes().empty());
}

TEST(NEResources, DamagedExecutablesAreRefused) {
	Bytes exe = sampleExe();
	const uint32 ne = 0x40;
	auto with16 = [&](size_t at, uint16 v) { return withFields(exe, {{at, v}}, 2, false); };
	auto with32 = [&](size_t at, uint32 v) { return withFields(exe, {{at, v}}, 4, false); };
	struct Case {
		const char *what;
		Bytes file;
	} cases[] = {
		{"no MZ", with16(0, 0x1234)},
		{"NE header beyond the end", with32(0x3C, (uint32)exe.size() - 10)},
		{"no NE signature", with16(ne, 0x4550)},
		{"segment table beyond the end", with16(ne + 0x22, 0xFFF0)},
		{"too many segments", with16(ne + 0x1C, 0x4000)},
		{"automatic data segment missing", with16(ne + 0x0E, 4)},
		{"segment beyond the end", with16(ne + 0x40, 0xFFFF)},
		{"alignment shift too large", with16(ne + 0x32, 20)},
		{"resource table beyond the end", with16(ne + 0x24, 0xFFF0)},
		{"MZ stub only", Bytes(exe.begin(), exe.begin() + 0x40)},
	};
	for (const Case &c : cases) {
		Common::NEResources r;
		EXPECT_FALSE(r.loadFromMemory(c.file.data(), (uint32)c.file.size())) << c.what;
		EXPECT_TRUE(r.getSegments().empty()) << c.what;
	}
	EXPECT_FALSE(Common::NEResources().loadFromMemory(nullptr, 0));
	EXPECT_FALSE(Common::NEResources().loadFromEXE(static_cast<Common::SeekableReadStream *>(nullptr)));

	// Every cut and spread single-byte changes: loading answers and what loads reads safely.
	std::vector<Bytes> inputs;
	for (size_t n = 0; n < exe.size(); n++)
		inputs.push_back(Bytes(exe.begin(), exe.begin() + n));
	for (size_t i = 0; i < 0x40 + 0x40 + 24 + 80; i++) {
		Bytes b = exe;
		b[0x40 + i % (exe.size() - 0x40)] ^= (byte)(0x3B + i);
		inputs.push_back(b);
	}
	for (const Bytes &in : inputs) {
		Common::NEResources r;
		if (!r.loadFromMemory(in.data(), (uint32)in.size()))
			continue;
		for (uint32 i = 0; i < r.getSegments().size(); i++)
			Common::ScopedPtr<Common::SeekableReadStream> segment(r.getSegment(i));
		for (uint16 t : r.getResourceTypes())
			for (const Common::NEResourceID &id : r.getResourceIDList(t))
				Common::ScopedPtr<Common::SeekableReadStream> res(id.isString ? r.getResource(t, id.name) : r.getResource(t, id.id));
	}
}

// A table, a segment or a resource over the headers or over another table reads one kind of
// record as another: the executable is refused.
TEST(NEResources, PartsNamingTheHeadersOrOtherTablesAreRefused) {
	const Bytes exe = sampleExe();
	const uint32 ne = READ_LE_UINT32(&exe[0x3C]);
	const uint32 segTable = ne + READ_LE_UINT16(&exe[ne + 0x22]);
	const uint32 resTable = ne + READ_LE_UINT16(&exe[ne + 0x24]);
	const uint32 shift = READ_LE_UINT16(&exe[resTable]);
	// The resource table: its alignment, RCDATA's entry and three records (the second named
	// SETUP), the bitmap's entry and record.
	const uint32 rcRecords = resTable + 2 + 8;
	ASSERT_EQ(READ_LE_UINT16(&exe[rcRecords - 8]), 0x8000 | Common::kNERCData);
	ASSERT_EQ(READ_LE_UINT16(&exe[rcRecords + 12 + 6]) & 0x8000, 0) << "the second is named";
	auto with = [&](uint32 at, uint16 v) { return withFields(exe, {{at, v}}, 2, false); };
	const struct {
		const char *what;
		Bytes file;
	} cases[] = {
		{"a segment over the MZ header", with(segTable, 1)},
		{"a segment over the NE header", with(segTable, (uint16)(ne >> 4))},
		{"a segment over the resource table", with(segTable + 8, (uint16)(resTable >> 4))},
		{"a resource over the MZ header", with(rcRecords, 0)},
		{"a resource over the NE header", with(rcRecords + 12, (uint16)(ne >> shift))},
		{"a resource over its own record", with(rcRecords, (uint16)(rcRecords >> shift))},
		{"a resource's name over the type list", with(rcRecords + 12 + 6, 2)},
		{"a resource's name over its own record", with(rcRecords + 12 + 6, (uint16)(2 + 8 + 12))},
		{"the segment table over the NE header", with(ne + 0x22, 0x10)},
		{"the resource table over the segment table", with(ne + 0x24, (uint16)(segTable - ne))},
		// Segments and resources at one another's bytes.
		{"two resources sharing their bytes", with(rcRecords + 2 * 12, READ_LE_UINT16(&exe[rcRecords]))},
		{"a segment over a resource", with(segTable + 8, READ_LE_UINT16(&exe[rcRecords]))},
		{"a resource over a segment", with(rcRecords + 12, READ_LE_UINT16(&exe[segTable]))},
	};
	for (const auto &c : cases) {
		Common::NEResources r;
		EXPECT_FALSE(r.loadFromMemory(c.file.data(), (uint32)c.file.size())) << c.what;
		EXPECT_TRUE(r.getResourceTypes().empty()) << c.what;
	}
}

} // End of anonymous namespace

// An executable of tens of thousands of numbered resources, or of as many named ones as the
// table's 15-bit name offsets reach (each a whole 16-byte sector, read back unpadded), each
// read by its number or name: every one is found, and a lookup costs the same few steps
// however many resources come before it in the table.
TEST(NEResources, ALookupCostsTheSameInAnExecutableOfManyResources) {
	const struct {
		uint32 count;
		bool named;
	} cases[] = { { 30000, false }, { 1500, true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.count);
		std::vector<NEResourceDesc> resources;
		for (uint32 i = 0; i < c.count; i++)
			resources.push_back({Common::kNERCData, (uint16)(i + 1), c.named ? "N" + std::to_string(i) : "", Bytes(16, (byte)i)});
		resources.push_back({Common::kNEBitmap, 1, "", toBytes("other type......")});
		Common::NEResources ne;
		const Bytes exe = writeNE({{sampleNoise(16, 1), 0x0D50}}, 0, resources);
		ASSERT_TRUE(ne.loadFromMemory(exe.data(), (uint32)exe.size()));
		ASSERT_EQ(ne.getResourceIDList(Common::kNERCData).size(), c.count);
		for (uint32 i = 0; i < c.count; i++) {
			const std::string want(16, (char)(byte)i);
			if (c.named)
				ASSERT_EQ(readAll(ne.getResource(Common::kNERCData, Common::String(("n" + std::to_string(i)).c_str()))), want) << i;
			else
				ASSERT_EQ(readAll(ne.getResource(Common::kNERCData, (uint16)(i + 1))), want) << i;
		}
		EXPECT_EQ(readAll(ne.getResource(Common::kNEBitmap, 1)), "other type......");
		EXPECT_EQ(ne.getResource(Common::kNERCData, (uint16)(c.count + 1)), nullptr);
		EXPECT_EQ(ne.getResource(Common::kNERCData, "missing"), nullptr);
		EXPECT_LE(ne.lookupSteps(), 4u * (c.count + 3));
	}
}
