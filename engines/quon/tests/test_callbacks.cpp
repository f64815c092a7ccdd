#include <gtest/gtest.h>

#include "common/endian.h"

#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "graphics/pixelformat.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "testing/testing.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

Bytes words(std::initializer_list<uint16> values) {
	Bytes out;
	for (uint16 v : values)
		Testing::appendBE16(out, v);
	return out;
}

// A picture: flags, 4 spare bytes, x, y, width, height, 4 spare bytes, the pixel field, a word,
// then the pixels.
Bytes picture(uint16 flags, int16 x, int16 y, uint16 w, uint16 h, uint32 pixelField = 0xFFFFFFFF, bool pixels = true) {
	Bytes out = words({ flags, 0x1111, 0x2222, (uint16)x, (uint16)y, w, h, 0x3333, 0x4444 });
	Testing::appendBE32(out, pixelField);
	Testing::appendBE16(out, 0xBEEF);
	for (uint i = 0; pixels && i < (uint)w * h; i++)
		out.push_back((byte)(i + 1));
	return out;
}

Bytes joined(Bytes first, const Bytes &second) {
	first.push_back(second);
	return first;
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
	Testing::appendBE32(cycleSet, 0x00050000); // member 5: the cycle spec
	for (int i = 0; i < 3; i++)
		Testing::appendBE32(cycleSet, 0xFFFFFFFF);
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

// --- CD-i ---

class QuonCallbacksCDi : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelCDi };
	QuonEngine &engine = rig.engine();
	QUONLib *lib = nullptr;
	CdiCompositor *compositor = nullptr;

	void SetUp() override {
		rig.startPlatform(true);
		engine._isCDi = true;
		compositor = new CdiCompositor(Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24));
		engine._cdiCompositor.reset(compositor);
		ASSERT_TRUE(engine.allocResourceIndex());
		engine.initCallbacksCDi();
	}
	void TearDown() override { engine.closeQUONLib(&lib); }
	void open(const QnbWriter &w, int record = 0) {
		Bytes disc = QnbWriter::cdi(w.write());
		ASSERT_TRUE(rig.host().writeGameFile("zq10.qnb", disc.data(), disc.size()));
		ASSERT_TRUE(engine.openQUONLib(&lib, &engine._cdiCallbacks[record], "zq10.qnb"));
	}
	byte *member(int id) { return engine.memberAddr(lib, (int16)id); }
	int16 field(int id, int offset) { return (int16)READ_UINT16(member(id) + offset); }
	Bytes pixelsOf(int id, uint count) {
		const byte *p = engine.getResolvedPtr(member(id), 18);
		return p ? Bytes(p, count) : Bytes();
	}
};

TEST_F(QuonCallbacksCDi, TablesOfBothRecords) {
	struct Case {
		int record, type;
		QUONCallback load, unload;
	};
	const Case cases[] = {
		{ 0, 2, initDefaultWordsCb, termDefaultCb },     { 0, 8, initPicCb, termPicCb },
		{ 0, 10, initCMapCb, termDefaultCb },            { 0, 11, initCyclCb, termCyclCb },
		{ 0, 12, initDefaultTwoWordsCb, termCyclRotCb }, { 0, 14, initDefaultFourWordsCb, termDefaultCb },
		{ 0, 15, initViewPortCb, termDefaultCb },        { 0, 16, initViewPortListCb, termViewPortListCb },
		{ 0, 19, initSoundMapCb, termSoundMapCb },       { 0, 25, initDefaultWordsCb, termDefaultCb },
		{ 0, 26, initDefaultTwoWordsCb, termDefaultCb }, { 0, 29, initDefaultWordsCb, termDefaultCb },
		{ 0, 31, initDefaultWordsCb, termDefaultCb },    { 0, 4, initDefaultCb, termDefaultCb },
		{ 1, 4, initDefaultLongsCb, termDefaultCb },     { 1, 6, initPtrCb, termDefaultCb },
		{ 1, 8, initPicCb, termPicCb },                  { 1, 15, initDefaultCb, termDefaultCb },
		{ 1, 16, initDefaultCb, termDefaultCb },         { 1, 19, initSoundMapCb, termSoundMapCb },
		{ 1, 30, initDefaultCb, termDefaultCb },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(engine._cdiCallbacks[c.record].typeLoad[c.type], c.load) << c.record << " " << c.type;
		EXPECT_EQ(engine._cdiCallbacks[c.record].typeFree[c.type], c.unload) << c.record << " " << c.type;
	}
	const struct {
		uint32 types, groups;
		QUONCallback groupLoad, groupFree;
	} records[] = { { 32, 2, initVPGroupCb, termVPGroupCb }, { 31, 1, nullptr, nullptr } };
	for (int r = 0; r < 2; r++) {
		const QUONCallbacks &c = engine._cdiCallbacks[r];
		EXPECT_EQ(c.typeTableSize, records[r].types);
		EXPECT_EQ(c.groupSlotCount, records[r].groups);
		EXPECT_EQ(c.groupTableSize, records[r].groups);
		EXPECT_EQ(c.memberTableSize, 1u);
		EXPECT_EQ(c.memberLoad[0], nullptr);
		EXPECT_EQ(c.groupLoad[0], nullptr);
		EXPECT_EQ(c.groupLoad[records[r].groups - 1], r == 0 ? records[r].groupLoad : nullptr);
		EXPECT_EQ(c.groupFree[records[r].groups - 1], r == 0 ? records[r].groupFree : nullptr);
	}
}

TEST_F(QuonCallbacksCDi, PicturesWithOwnSharedAndMirroredPixels) {
	QnbWriter w;
	w.group()
		.member(picture(0x0000, 10, 5, 4, 2), 8)                     // 0: pixels 1..8 behind the header
		.member(picture(0x0050, 0, 0, 3, 3, 0, false), 8)            // 1: own pixels (0x40 without 0x20)
		.member(picture(0x0030, 0, 0, 2, 1, 0x00000002, false), 8)   // 2: member 0's pixels from 2
		.member(picture(0x0070, 1, 1, 4, 2, 0x00000000, false), 8)   // 3: member 0 left to right
		.member(picture(0x00B0, 1, 1, 4, 2, 0x00000000, false), 8)   // 4: top to bottom
		.member(picture(0x00F0, 1, 1, 4, 2, 0x00000000, false), 8);  // 5: both bits: left to right
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	EXPECT_EQ(pixelsOf(0, 8), Bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }));
	EXPECT_EQ(field(1, 0), 0x0050);
	byte *own = engine.getResolvedPtr(member(1), 18);
	ASSERT_NE(own, nullptr);
	EXPECT_GE(compositor->busAddress(own), 4096u);
	EXPECT_EQ(engine.getResolvedPtr(member(2), 18), engine.getResolvedPtr(member(0), 18) + 2);

	const struct {
		int id;
		int16 x, y;
		Bytes pixels;
	} mirrored[] = {
		{ 3, -14, 1, Bytes({ 4, 3, 2, 1, 8, 7, 6, 5 }) },
		{ 4, 1, -7, Bytes({ 5, 6, 7, 8, 1, 2, 3, 4 }) },
		{ 5, -14, 1, Bytes({ 4, 3, 2, 1, 8, 7, 6, 5 }) },
	};
	Common::Array<byte *> mirroredPixels;
	for (const auto &c : mirrored) {
		EXPECT_EQ(field(c.id, 0), 0x0010) << c.id; // from now on one with own pixels
		EXPECT_EQ(field(c.id, 6), c.x) << c.id;
		EXPECT_EQ(field(c.id, 8), c.y) << c.id;
		EXPECT_EQ(pixelsOf(c.id, 8), c.pixels) << c.id;
		mirroredPixels.push_back(engine.getResolvedPtr(member(c.id), 18));
		EXPECT_EQ(compositor->busAddress(mirroredPixels.back()), 0u) << c.id;
	}
	// Freeing releases own and mirrored pixels and unregisters the own ones (ASan sees leaks).
	engine.freeQUONGroup(lib, 0, 1);
	EXPECT_EQ(compositor->busAddress(own), 0u);
	EXPECT_EQ(member(1), nullptr);
}

TEST_F(QuonCallbacksCDi, MirrorKeepsTheSourceOffsetsOnRequest) {
	const struct {
		uint16 sourceFlags;
		bool horizontal;
		int16 x, y;
	} cases[] = {
		{ 0x0000, true, -30, 7 },
		{ 0x0004, true, 3, 7 },
		{ 0x0000, false, 3, -5 - 4 },
		{ 0x0004, false, 3, 7 },
	};
	for (const auto &c : cases) {
		// The source in host order, 20 x 4; the picture in archive order.
		Bytes source(24 + 80, 9);
		WRITE_UINT16(&source[0], c.sourceFlags);
		WRITE_UINT16(&source[6], 10);
		WRITE_UINT16(&source[8], 5);
		WRITE_UINT16(&source[10], 20);
		WRITE_UINT16(&source[12], 4);
		engine.setResolvedPtr(source.data(), 18, source.data() + 24);
		Bytes pic = picture(0x0070, 3, 7, 20, 4, 0, false);
		Bytes pixels(80, 0);
		engine.setResolvedPtr(pic.data(), 18, pixels.data());
		if (c.horizontal)
			engine.mirrorHorizontal(source.data(), pic.data());
		else
			engine.mirrorVertical(source.data(), pic.data());
		EXPECT_EQ((int16)READ_BE_UINT16(&pic[6]), c.x) << c.sourceFlags << c.horizontal;
		EXPECT_EQ((int16)READ_BE_UINT16(&pic[8]), c.y) << c.sourceFlags << c.horizontal;
		EXPECT_EQ(pixels[79], 9);
	}
}

TEST_F(QuonCallbacksCDi, PictureWithoutItsSourceLoadsAsNothing) {
	const struct {
		uint16 flags;
		const char *warning;
	} cases[] = {
		{ 0x0030, "the picture sharing the pixels is not loaded" },
		{ 0x0070, "the source of the mirrored picture is not loaded" },
	};
	for (const auto &c : cases) {
		QnbWriter w;
		w.group().member(picture(c.flags, 0, 0, 2, 2, 0x01000000, false), 8); // group 1 is not loaded
		w.group().member(picture(0, 0, 0, 2, 2), 8);
		open(w);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::initPic()");
		EXPECT_EQ(engine.getQUONMemberCDi(lib, 0), nullptr) << c.flags;
		ASSERT_EQ(log.messages.size(), 1u) << c.flags;
		EXPECT_TRUE(log.messages[0].contains(c.warning)) << c.flags;
		engine.closeQUONLib(&lib);
	}
	// A source smaller than the mirrored picture gives it no pixels of the source's neighbours;
	// so does one whose member ends with its header, its pixels at the member's very end.
	for (bool headerOnly : { false, true }) {
		QnbWriter w;
		w.group().member(picture(0, 0, 0, 2, 2, 0xFFFFFFFF, !headerOnly), 8).member(picture(0x0070, 0, 0, headerOnly ? 2 : 8, 2, 0, false), 8);
		open(w);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::initPic()");
		ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1)) << headerOnly;
		EXPECT_EQ(pixelsOf(1, headerOnly ? 4 : 16), Bytes(headerOnly ? 4 : 16, 0)) << headerOnly;
		EXPECT_EQ(log.messages.size(), 1u) << headerOnly;
		engine.closeQUONLib(&lib);
	}
}

TEST_F(QuonCallbacksCDi, APictureLargerThanTheDisplayMemoryIsRefused) {
	// 4 MiB less the first 4 KiB is the most one buffer of the display can hold: pictures with
	// their own or mirrored pixels past it load as nothing, the library named; one within it loads.
	const struct {
		uint16 flags, w, h;
		bool loads;
	} cases[] = {
		{ 0x0050, 24577, 29540, false }, { 0x0070, 24577, 29540, false }, { 0x0050, 2048, 2048, false },
		{ 0x0070, 2048, 2047, false },    { 0x0050, 2040, 2040, true },    { 0x0070, 1000, 1000, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("%04X %u x %u", c.flags, c.w, c.h).c_str());
		QnbWriter w;
		// The source, larger than a sector, is stored: packed, its codes would have to end each
		// sector.
		w.group()
		    .member(picture(0, 0, 0, 1000, 1000), 8, QnbWriter::kStored)
		    .member(picture(c.flags, 0, 0, c.w, c.h, 0, false), 8);
		open(w);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::initPic()");
		ASSERT_NE(engine.getQUONMemberCDi(lib, 0), nullptr);
		EXPECT_EQ(engine.getQUONMemberCDi(lib, 1) != nullptr, c.loads);
		if (!c.loads) {
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_TRUE(log.messages[0].contains("zq10.qnb")) << log.messages[0].c_str();
		}
		engine.closeQUONLib(&lib);
	}
}

// A picture's width and height are checked against its pixels where it is loaded: one whose
// size holds no pixel, and one whose pixels behind its header are fewer than its size asks for,
// is told once, naming its library, and kept with no pixels (it draws and shows nothing).
TEST_F(QuonCallbacksCDi, PictureSizesAgainstTheirPixels) {
	const struct {
		const char *label;
		Bytes pic;
		bool told; // and kept with no pixels
	} cases[] = {
		{ "own pixels, no rows", picture(0x0050, 0, 0, 3, 0, 0, false), true },
		{ "own pixels, no columns", picture(0x0050, 0, 0, 0, 3, 0, false), true },
		{ "own pixels, a negative width", picture(0x0050, 0, 0, 0xFFFF, 2, 0, false), true },
		{ "own pixels, a negative height", picture(0x0050, 0, 0, 2, 0x8000, 0, false), true },
		{ "shared pixels, no rows", picture(0x0030, 0, 0, 2, 0, 0, false), true },
		{ "mirrored pixels, no columns", picture(0x0070, 0, 0, 0, 2, 0, false), true },
		{ "pixels behind the header, no rows", picture(0x0000, 0, 0, 4, 0), true },
		{ "pixels behind the header, a negative height", picture(0x0000, 0, 0, 1, 0x8000, 0xFFFFFFFF, false), true },
		{ "a bitmap one pixel longer than its member", joined(picture(0x0000, 0, 0, 3, 3, 0xFFFFFFFF, false), Bytes(8, 1)),
		  true },
		{ "run-length rows of less than two bytes", joined(picture(0x0100, 0, 0, 3, 3, 0xFFFFFFFF, false), Bytes(5, 0)),
		  true },
		{ "a bitmap as long as its member", picture(0x0000, 0, 0, 3, 3), false },
		{ "run-length rows of two bytes", joined(picture(0x0100, 0, 0, 3, 3, 0xFFFFFFFF, false), Bytes(6, 0)), false },
		{ "own pixels", picture(0x0050, 0, 0, 2, 2, 0, false), false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		QnbWriter w;
		w.group().member(picture(0, 0, 0, 2, 2), 8).member(c.pic, 8);
		open(w);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		ASSERT_NE(engine.getQUONMemberCDi(lib, 0), nullptr);
		ASSERT_NE(engine.getQUONMemberCDi(lib, 1), nullptr);
		ASSERT_EQ(log.messages.size(), c.told ? 1u : 0u);
		if (c.told) {
			EXPECT_TRUE(log.messages[0].contains("zq10.qnb: QuonEngine::initPic()")) << log.messages[0].c_str();
		}
		EXPECT_EQ(engine.getResolvedPtr(member(1), 18) == nullptr, c.told);
		engine.closeQUONLib(&lib);
	}
}

// Drawing the pictures of a library that holds faults tells them once, naming the library, however
// often they are drawn: a picture of no rows draws nothing, and one sharing pixels whose rows run
// past the member they lie in draws the rows within it.
TEST_F(QuonCallbacksCDi, DrawingFaultsOfALibraryAreToldOnce) {
	// Member 2's colours are drawn as they are (no colour map).
	Bytes shared = picture(0x0030, 0, 0, 4, 4, 0x00010004, false);
	shared[3] = 0xFF;
	QnbWriter w;
	w.group()
		.member(picture(0x0000, 0, 0, 2, 0), 8)                                          // 0: no rows
		.member(joined(picture(0x0000, 0, 0, 4, 2, 0xFFFFFFFF, false), Bytes(8, 7)), 8)   // 1: 4 x 2
		.member(shared, 8)                                                                 // 2: 1's from its second row
		.member(picture(0x0000, 0, 0, 2, 2), 8);
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	// The destination, 16 x 4 in host order, holds its own pixels.
	Bytes page(24, 0), pixels(16 * 4, 0xEE);
	WRITE_UINT16(&page[10], 16);
	WRITE_UINT16(&page[12], 4);
	engine.setResolvedPtr(page.data(), 18, pixels.data());
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	for (int i = 0; i < 3; i++) {
		engine.drawPic(member(0), page.data(), 0, 0);
		engine.drawPic(member(2), page.data(), 0, 0);
		engine.drawPic(member(3), page.data(), 15, 3); // a column and a row outside
		engine.fillPic(member(0), 3);
	}
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].contains("zq10.qnb: QuonEngine::drawPic()")) << log.messages[0].c_str();
	for (int y = 0; y < 4; y++)
		EXPECT_EQ(pixels[y * 16 + 1], y < 1 ? 7 : 0xEE) << "row " << y;
}

// A page sharing the pixels of a picture in a member is drawn, filled, boxed and read only
// within that member, whatever its size claims: the 16 x 4 page below holds the source's four,
// and what would go past them is told.
TEST_F(QuonCallbacksCDi, APageSharingPixelsIsWrittenOnlyWithinTheirMember) {
	Bytes source = picture(0, 0, 0, 4, 2);
	source[3] = 0xFF; // its colours drawn as they are
	QnbWriter w;
	w.group()
		.member(picture(0, 0, 0, 2, 2), 8)                             // 0: four pixels, 1 to 4
		.member(picture(0x0030, 0, 0, 16, 4, 0x00000000, false), 8)    // 1: a page on them
		.member(source, 8);                                            // 2: a 4 x 2 bitmap
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	ASSERT_EQ(engine.getResolvedPtr(member(1), 18), engine.getResolvedPtr(member(0), 18));
	const struct {
		const char *label;
		std::function<void()> write;
		Bytes pixels; // of member 0 afterwards
	} cases[] = {
		{ "a picture drawn", [&] { engine.drawPic(member(2), member(1), 0, 0); }, Bytes({ 1, 2, 3, 4 }) },
		{ "a fill", [&] { engine.fillPic(member(1), 9); }, Bytes(4, 9) },
		{ "a box", [&] {
			 engine._drawInfo.x = engine._drawInfo.y = 0;
			 engine._drawInfo.color = 5;
			 engine.quickBox(member(1), 4, 2);
		 }, Bytes({ 5, 5, 5, 5 }) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		memset(engine.getResolvedPtr(member(0), 18), 0xEE, 4);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		c.write();
		EXPECT_EQ(pixelsOf(0, 4), c.pixels);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].contains("zq10.qnb")) << log.messages[0].c_str();
	}
	EXPECT_EQ(engine.readPix(member(1), 3, 0), 5);
	EXPECT_EQ(engine.readPix(member(1), 4, 0), 0) << "the fifth pixel is not the page's";
}

// The hardware cursor's pattern is read from its picture's pixels no further than their member:
// a 16 x 16 picture of run-length rows (two bytes a row) gives the bytes of its 32 as pixels,
// the rest as clear.
TEST_F(QuonCallbacksCDi, TheHardwareCursorReadsNoPixelsPastItsMember) {
	Bytes rows;
	for (int r = 0; r < 16; r++)
		rows.push_back(Bytes({ 0x81, 0 }));
	QnbWriter w;
	w.group().member(joined(picture(0x0100, 0, 0, 16, 16, 0xFFFFFFFF, false), rows), 8);
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	ASSERT_TRUE(engine.openVPath());
	Bytes viewPort(142, 0);
	engine.setUpCursor(member(0), viewPort.data(), 1);
	ASSERT_EQ(engine._cursorMode, 1);
	for (int r = 0; r < 16; r++)
		EXPECT_EQ(compositor->cursor().pattern[r], r < 2 ? 0xAAAA : 0) << "row " << r;
}

// A picture sharing another's pixels from an offset takes none that lie past the other's: those
// of a member start within it, and its own pixels hold the shared ones whole.
TEST_F(QuonCallbacksCDi, SharedPixelsStayInTheirSource) {
	const struct {
		uint16 sourceFlags; // 0: pixels behind the header (4 of them), 0x0050: its own (9)
		uint16 w, h;
		uint32 offset;
		bool taken;
	} cases[] = {
		{ 0x0000, 2, 1, 2, true },
		{ 0x0000, 2, 2, 4, true }, // at the member's end: no row is drawn of it
		{ 0x0000, 2, 2, 5, false },
		{ 0x0050, 3, 1, 6, true },
		{ 0x0050, 2, 2, 6, false },
		{ 0x0050, 1, 1, 9, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sourceFlags << " " << c.offset << " " << c.w << "x" << c.h);
		QnbWriter w;
		const bool own = c.sourceFlags != 0;
		w.group()
			.member(own ? picture(c.sourceFlags, 0, 0, 3, 3, 0, false) : picture(0, 0, 0, 2, 2), 8)
			.member(picture(0x0030, 0, 0, c.w, c.h, c.offset, false), 8);
		open(w);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::initPic()");
		engine.getQUONGroupCDi(lib, 0, 1);
		if (c.taken) {
			ASSERT_NE(member(1), nullptr);
			EXPECT_EQ(engine.getResolvedPtr(member(1), 18), engine.getResolvedPtr(member(0), 18) + c.offset);
			EXPECT_TRUE(log.messages.empty());
		} else {
			EXPECT_EQ(member(1), nullptr);
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_TRUE(log.messages[0].contains("the shared pixels lie past those of the picture sharing them"));
		}
		engine.closeQUONLib(&lib);
	}
}

TEST_F(QuonCallbacksCDi, TablesAndRecordsComeIntoHostOrder) {
	Bytes cmap = words({ 0xAAAA, 10, 12 });
	cmap.push_back(Bytes(9, 0x40));
	Bytes big(70000, 0x12);
	big[1] = 0x34;
	QnbWriter w;
	w.group()
		.member(words({ 0x0102, 0x0304, 0x0506 }), 2)
		.member(cmap, 10)
		.member(words({ 0x0A0B, 0x0C0D, 0x0E0F }), 12)
		.member(words({ 1, 2, 3, 4, 5 }), 14)
		.member(big, 2)
		.member(words({ 0x1234, 0x5678 }), 7);
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	// Converted fields read in host order; the others keep the archive's bytes.
	const struct {
		int id, offset;
		uint16 value;
		bool converted;
	} cases[] = {
		{ 0, 0, 0x0102, true }, { 0, 4, 0x0506, true },                          // every word
		{ 1, 2, 10, true }, { 1, 4, 12, true }, { 1, 6, 0x4040, false },         // first and last entry
		{ 2, 2, 0x0C0D, true }, { 2, 4, 0x0E0F, false },                         // two leading words
		{ 3, 6, 4, true }, { 3, 8, 5, false },                                   // four
		{ 4, 0, 0x1234, false }, // 35,000 words: more than the 16-bit count, left as stored
		{ 5, 0, 0x1234, false }, // no conversion for other types
	};
	for (const auto &c : cases) {
		const byte *p = member(c.id) + c.offset;
		EXPECT_EQ(c.converted ? READ_UINT16(p) : READ_BE_UINT16(p), c.value) << c.id << "@" << c.offset;
	}
}

TEST_F(QuonCallbacksCDi, SecondLibraryLongsAndReferences) {
	Bytes longs;
	Testing::appendBE32(longs, 0x01020304);
	Testing::appendBE32(longs, 0xA0B0C0D0);
	Bytes refs;
	Testing::appendBE32(refs, 0x00000000); // member 0
	Testing::appendBE32(refs, 0xFFFFFFFF); // none
	Testing::appendBE32(refs, 0x00020000); // member 2, read after this one
	QnbWriter w;
	w.group().member(longs, 4).member(refs, 6).member(words({ 7 }), 9);
	open(w, 1);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	EXPECT_EQ(READ_UINT32(member(0)), 0x01020304u);
	EXPECT_EQ(READ_UINT32(member(0) + 4), 0xA0B0C0D0u);
	EXPECT_EQ(engine.getResolvedPtr(member(1), 0), member(0));
	EXPECT_EQ(READ_UINT32(member(1) + 4), 0u);
	EXPECT_EQ(engine.getResolvedPtr(member(1), 8), member(2));
}

TEST_F(QuonCallbacksCDi, SoundMapsCountTheirGroups) {
	QnbWriter w;
	w.group().member(Bytes(8 + 1280, 0x80), 19).member(Bytes(8 + 200, 0x80), 19).member(Bytes(5, 1), 19);
	open(w);
	Common::forgetFileWarnings();
	Testing::WarningLog log("zq10.qnb: QuonEngine::initSoundMap()");
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	EXPECT_EQ(READ_UINT16(member(0) + 2), 10);
	EXPECT_EQ(READ_UINT32(member(0) + 4), 1280u);
	EXPECT_EQ(READ_UINT16(member(1) + 2), 1);
	EXPECT_EQ(READ_UINT32(member(1) + 4), 200u);
	EXPECT_EQ(log.messages.size(), 1u); // the one shorter than its header
	engine.freeQUONGroup(lib, 0, 1);
	EXPECT_EQ(member(0), nullptr);
}

TEST_F(QuonCallbacksCDi, FreeingCyclesStopsOrClearsTheActiveSet) {
	Bytes set = words({ 1, 1, 0, 0 });
	Testing::appendBE32(set, 0x00010000); // slot 0: member 1
	Testing::appendBE32(set, 0x00020000); // slot 1: member 2
	Testing::appendBE32(set, 0xFFFFFFFF);
	Testing::appendBE32(set, 0xFFFFFFFF);
	Bytes spec = words({ 20, 30 });
	spec.push_back(6);
	spec.push_back(0);
	QnbWriter w;
	w.group().member(set, 11).member(spec, 12).member(spec, 12);
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	byte *active = member(0);
	ASSERT_EQ(engine.getResolvedPtr(active, 12), member(2));
	EXPECT_EQ(READ_UINT16(member(1) + 2), 30);
	engine._cycleSet = active;
	engine._cycleFlags = 1;
	engine._cycleNode.flags = 0;

	ASSERT_TRUE(engine.freeQUONMember(lib, 2));
	EXPECT_EQ(READ_UINT16(active + 2), 0);
	EXPECT_EQ(READ_UINT32(active + 12), 0u);
	EXPECT_EQ(READ_UINT16(active + 0), 1); // slot 0 untouched
	EXPECT_EQ(engine.getResolvedPtr(active, 8), member(1));
	EXPECT_EQ(engine._cycleSet, active);

	ASSERT_TRUE(engine.freeQUONMember(lib, 0));
	EXPECT_EQ(engine._cycleSet, nullptr);
	EXPECT_EQ(engine._cycleFlags & 1, 0);
	EXPECT_TRUE(engine._cycleNode.flags & IntNode::kFlagDisabled);
}

TEST_F(QuonCallbacksCDi, ViewPortsAndTheirList) {
	auto viewPort = [](uint32 lastFunction) {
		Bytes vp(142, 0);
		for (uint32 offset : { 2, 32, 36, 40, 44, 48, 52, 56, 60, 122, 126, 130, 134 })
			WRITE_BE_UINT32(&vp[offset], 0xFFFFFFFF);
		WRITE_BE_UINT32(&vp[138], lastFunction);
		WRITE_BE_UINT32(&vp[2], 0x00020000); // the list
		return vp;
	};
	Bytes list = words({ 2, 0 });
	Testing::appendBE32(list, 0xFFFFFFFF);
	Testing::appendBE32(list, 0x00000000);
	Testing::appendBE32(list, 0x00010000);
	QnbWriter w;
	w.group().member(viewPort(0xFFFFFFFF), 15).member(viewPort(1), 15).member(list, 16);
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	// Both function references 0: the hook of the mode without save-back.
	uint32 hook = READ_UINT32(member(0) + 134);
	ASSERT_TRUE(hook & 0x80000000);
	ASSERT_LT(hook & 0x7FFFFFFF, engine._addRectHooks.size());
	EXPECT_EQ(engine._addRectHooks[hook & 0x7FFFFFFF], &addRectNoSaveBackCb);
	EXPECT_EQ(READ_UINT32(member(1) + 134), 0u);
	EXPECT_TRUE(READ_UINT32(member(1) + 138) & 0x80000000);
	EXPECT_EQ(engine.getResolvedPtr(member(0), 2), member(2));

	EXPECT_EQ(engine._viewPortList, member(2));
	EXPECT_EQ(engine._viewPortEntries, member(2) + 8);
	EXPECT_EQ(engine.getResolvedPtr(member(2), 8), member(0));
	EXPECT_EQ(engine.getResolvedPtr(member(2), 12), member(1));
	EXPECT_EQ(READ_UINT32(member(2) + 4), 0u);

	engine._fadeNode.flags = engine._cycleNode.flags = 0;
	engine._fadeState = 3;
	ASSERT_TRUE(engine.freeQUONMember(lib, 2));
	EXPECT_EQ(engine._viewPortList, nullptr);
	EXPECT_EQ(engine._viewPortEntries, nullptr);
	EXPECT_EQ(engine._fadeState, 0);
	EXPECT_TRUE(engine._fadeNode.flags & IntNode::kFlagDisabled);
	EXPECT_TRUE(engine._cycleNode.flags & IntNode::kFlagDisabled);
}

// Pictures read from the archive are drawn, filled and shown as a cursor with the header their
// load callback left, also where the host's byte order is not the archive's.
TEST_F(QuonCallbacksCDi, LoadedPicturesAreDrawnWithTheirLoadedHeader) {
	Bytes viewPort(142, 0);
	WRITE_BE_UINT16(&viewPort[0], 0x8000);
	WRITE_BE_UINT16(&viewPort[6], 1);
	for (uint32 offset : { 2, 36, 44, 48, 52, 56, 60, 122, 126, 130, 134, 138 })
		WRITE_BE_UINT32(&viewPort[offset], 0xFFFFFFFF);
	WRITE_BE_UINT32(&viewPort[32], 0x00000000); // page 0 is member 0
	WRITE_BE_UINT32(&viewPort[40], 0x00000000);
	WRITE_BE_UINT16(&viewPort[74], 32);
	WRITE_BE_UINT16(&viewPort[76], 8);
	Bytes page = picture(0x0010, 0, 0, 32, 8, 0, false), small = picture(0x0000, 3, 2, 4, 2);
	Bytes runLength = picture(0x0100, 0, 0, 32, 3, 0, false);
	runLength.push_back(words({ 0x8700, 0x8700, 0x8700 }));
	for (Bytes *p : { &page, &small, &runLength })
		(*p)[3] = 255; // no colour mapping
	QnbWriter w;
	w.group()
		.member(page, 8)         // 0: a 32 x 8 page with its own pixels
		.member(small, 8)        // 1: pixels 1..8 behind the header
		.member(viewPort, 15)    // 2: a view port over page 0
		.member(runLength, 8);   // 3: three coded rows
	open(w);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	Testing::WarningLog log("QuonEngine::");
	const byte *pixels = engine.getResolvedPtr(member(0), 18);
	ASSERT_NE(pixels, nullptr);

	engine.fillPic(member(0), 5);
	EXPECT_EQ(Bytes(pixels, 32 * 8), Bytes(32 * 8, 5));

	engine.drawPic(member(1), member(2), 0, 0);
	EXPECT_EQ(Bytes(pixels + 2 * 32, 8), Bytes({ 5, 5, 5, 1, 2, 3, 4, 5 }));
	EXPECT_EQ(Bytes(pixels + 3 * 32, 8), Bytes({ 5, 5, 5, 5, 6, 7, 8, 5 }));
	EXPECT_EQ(engine.readPix(member(2), 4, 3), 6);

	engine.fillPic(member(3), 2);
	EXPECT_EQ(Bytes(engine.getResolvedPtr(member(3), 18), 6), Bytes({ 0x82, 0, 0x82, 0, 0x82, 0 }));
	EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();

	// A 4 x 2 picture fits the software cursor; its clip flag is set in the loaded header.
	engine.setUpCursor(member(1), member(2), 2);
	EXPECT_EQ(engine._cursorMode, 2);
	EXPECT_EQ(field(1, 0), 0x0001);
	engine.termCursor();
}

} // End of anonymous namespace
