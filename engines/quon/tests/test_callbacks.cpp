#include <gtest/gtest.h>

#include "common/endian.h"

#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

Bytes words(std::initializer_list<uint16> values) {
	Bytes out;
	for (uint16 v : values)
		putBE16(out, v);
	return out;
}

// A picture: flags, 4 spare bytes, x, y, width, height, 4 spare bytes, the pixel field, a word,
// then the pixels.
Bytes picture(uint16 flags, int16 x, int16 y, uint16 w, uint16 h) {
	Bytes out = words({ flags, 0x1111, 0x2222, (uint16)x, (uint16)y, w, h, 0x3333, 0x4444 });
	putBE32(out, 0xFFFFFFFF);
	putBE16(out, 0xBEEF);
	for (uint i = 0; i < (uint)w * h; i++)
		out.push_back((byte)(i + 1));
	return out;
}

class QuonCallbacks : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
	QuonEngine &engine = rig.engine();
	QUONLib *lib = nullptr;

	void SetUp() override {
		rig.startPlatform();
		ASSERT_TRUE(engine.allocResourceIndex());
	}
	void TearDown() override { engine.closeQUONLib(&lib); }
};

TEST_F(QuonCallbacks, FestrelTablesSwapWhatTheArchiveHolds) {
	EXPECT_EQ(engine._pcCallbacks.typeLoad, QuonEngine::_defaultTypeLoadCallbacks);
	EXPECT_EQ(engine._pcCallbacks.groupSlotCount, 0u);
	EXPECT_EQ(QuonEngine::_defaultTypeLoadCallbacks[0], &noOpCb);
	EXPECT_EQ(QuonEngine::_defaultTypeFreeCallbacks[8], &freeSpriteCleanUpCb);

	Bytes pic = picture(0x0002, -5, 7, 3, 2);
	Bytes small = words({ 0x0102, 0x0304, 0x0506 });
	Bytes big(70000);
	for (uint i = 0; i < big.size(); i++)
		big[i] = (byte)i;
	Bytes cmap = words({ 0xAAAA, 10, 12 });
	cmap.push_back(Bytes(9, 0x40));
	Bytes cycleSet = words({ 1, 0, 0, 0 });
	putBE32(cycleSet, 0x00050000); // member 5: the cycle spec
	for (int i = 0; i < 3; i++)
		putBE32(cycleSet, 0xFFFFFFFF);
	Bytes spec = words({ 20, 25 });
	spec.push_back(6);
	spec.push_back(0);
	Bytes four = words({ 1, 2, 3, 4, 5 });

	QnbWriter w;
	w.group().member(pic, 8).member(small, 2).member(big, 2, QnbWriter::kStored).member(cmap, 10).member(cycleSet, 11)
		.member(spec, 12).member(four, 14).member(Bytes(4, 0x12), 20);
	Bytes archive = w.write();
	ASSERT_TRUE(rig.host().writeGameFile("booths.qnb", archive.data(), archive.size()));
	ASSERT_TRUE(engine.openQUONLib(&lib, &engine._pcCallbacks, "booths.qnb"));
	ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));

	struct Field {
		const char *label;
		int member;
		uint32 offset;
		const Bytes &source;
		bool swapped;
	};
	const Field fields[] = {
		{ "picture flags", 0, 0, pic, true },   { "picture x", 0, 6, pic, true },     { "picture y", 0, 8, pic, true },
		{ "picture w", 0, 10, pic, true },      { "picture h", 0, 12, pic, true },    { "picture word 22", 0, 22, pic, true },
		{ "picture spare", 0, 2, pic, false },  { "picture spare 14", 0, 14, pic, false },
		{ "small words", 1, 4, small, true },   { "big table", 2, 2, big, false },    { "cmap first", 3, 2, cmap, true },
		{ "cmap last", 3, 4, cmap, true },      { "cmap spare", 3, 0, cmap, false },  { "cycle kind", 4, 0, cycleSet, true },
		{ "spec first", 5, 0, spec, true },     { "spec last", 5, 2, spec, true },    { "four words", 6, 6, four, true },
		{ "fifth word", 6, 8, four, false },
	};
	for (const Field &f : fields) {
		const byte *data = engine.memberAddr(lib, (int16)f.member);
		ASSERT_NE(data, nullptr) << f.label;
		uint16 archiveValue = READ_BE_UINT16(&f.source[f.offset]);
		uint16 raw = READ_UINT16(data + f.offset);
		if (f.swapped)
			EXPECT_EQ(raw, archiveValue) << f.label;
		else
			EXPECT_EQ(memcmp(data + f.offset, &f.source[f.offset], 2), 0) << f.label;
	}
	const byte *p = engine.memberAddr(lib, 0);
	EXPECT_EQ((int16)READ_UINT16(p + 6), -5);
	// The pixels of a plain picture are the bytes behind its header.
	EXPECT_EQ(engine.getResolvedPtr(p, 18), p + 24);
	// The cycle set's first reference names the spec; the others are null.
	const byte *set = engine.memberAddr(lib, 4);
	EXPECT_EQ(engine.getResolvedPtr(set, 8), engine.memberAddr(lib, 5));
	EXPECT_EQ(READ_UINT32(set + 12), 0u);
	// A type the tables leave to noOpCb is as stored.
	EXPECT_EQ(memcmp(engine.memberAddr(lib, 7), Bytes(4, 0x12).data(), 4), 0);
}

TEST_F(QuonCallbacks, PictureWithItsOwnPixelsKeepsItsField) {
	Bytes pic = picture(0x0010, 0, 0, 1, 1);
	QnbWriter w;
	w.group().member(pic, 8);
	Bytes archive = w.write();
	ASSERT_TRUE(rig.host().writeGameFile("booths.qnb", archive.data(), archive.size()));
	ASSERT_TRUE(engine.openQUONLib(&lib, &engine._pcCallbacks, "booths.qnb"));
	byte *p = engine.getQUONMember(lib, 0);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(READ_UINT16(p), 0x0010);
	EXPECT_EQ(READ_BE_UINT32(p + 18), 0xFFFFFFFFu);
}

} // End of anonymous namespace
