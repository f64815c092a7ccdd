#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/resource_writers.h"
#include "tormvale/resources.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

template<class T>
void loadFrom(T &resource, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), bytes.size());
	resource.load(stream);
}

// A text resource whose directory names "I0", "I1", ... point at the given offsets into the
// block of item data that follows the sound pak name.
Bytes textResource(const Common::Array<uint32> &offsets, const Bytes &block) {
	Bytes out;
	const uint32 start = 11 * offsets.size() + 9;
	for (uint32 i = 0; i < offsets.size(); i++) {
		Testing::appendField(out, Common::String::format("I%u", i), 7);
		Testing::appendLE32(out, start + offsets[i] + 1);
	}
	Testing::appendField(out, "ESPEECH", 9);
	Testing::appendAll(out, block);
	return out;
}

// The bytes the texts take in memory, each item's data counted once.
uint64 heldBytes(const TextResource &text) {
	uint64 n = 0;
	Common::Array<const TextItem *> seen;
	for (uint i = 0; i < text.getCount(); i++) {
		n += sizeof(Common::String) + text.getName(i).size() + sizeof(uint32);
		const TextItem *item = &text.getText(i);
		if (seen.contains(item))
			continue;
		seen.push_back(item);
		n += sizeof(*item) + item->chunks.capacity() * sizeof(Common::StringArray);
		for (const Common::StringArray &chunk : item->chunks) {
			n += chunk.capacity() * sizeof(Common::String);
			for (const Common::String &line : chunk)
				n += line.size();
		}
	}
	return n;
}

} // End of anonymous namespace

TEST(TormvalePictureResource, PixelsRowByRow) {
	PictureResource pic;
	loadFrom(pic, pictureBytes(3, 2, { 1, 2, 3, 4, 5, 6 }));
	Graphics::Surface *s = pic.getSurface();
	ASSERT_EQ(3, s->w);
	ASSERT_EQ(2, s->h);
	EXPECT_EQ(3, *(byte *)s->getBasePtr(2, 0));
	EXPECT_EQ(4, *(byte *)s->getBasePtr(0, 1));
	EXPECT_EQ(6, *(byte *)s->getBasePtr(2, 1));

	PictureResource empty;
	loadFrom(empty, pictureBytes(0, 300, {}));
	EXPECT_EQ(0, empty.getSurface()->w);

	PictureResource rowShort;
	EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(rowShort, pictureBytes(3, 2, { 1, 2, 3, 4, 5 })); },
	                                      "A 3 x 2 picture does not fit"));
	PictureResource cut;
	EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(cut, pictureBytes(640, 480, { 1, 2 })); },
	                                      "PictureResource::load() A 640 x 480 picture does not fit"));

	// A side past 32767 pixels is refused even when the bytes are there; 32767 is the largest.
	for (uint16 width : { 32768, 65535 }) {
		PictureResource wide;
		EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(wide, pictureBytes(width, 6, Bytes(width * 6u, 5))); },
		                                      "is larger than a picture can be")) << width;
	}
	PictureResource widest;
	loadFrom(widest, pictureBytes(32767, 2, Bytes(32767u * 2, 9)));
	ASSERT_EQ(32767, widest.getSurface()->w);
	EXPECT_EQ(9, *(byte *)widest.getSurface()->getBasePtr(32766, 1));
}

TEST(TormvalePaletteResource, ColoursAsRead) {
	Bytes bytes;
	for (int i = 0; i < 768; i++)
		bytes.push_back((byte)(i * 5));
	PaletteResource pal;
	loadFrom(pal, bytes);
	EXPECT_EQ(0, memcmp(bytes.data(), pal.getPalette(), 768));
	bytes.resize(767);
	PaletteResource shortPal;
	EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(shortPal, bytes); }, "PaletteResource::load()"));
}

TEST(TormvaleScriptResource, TableAndCode) {
	ScriptResource res;
	loadFrom(res, scriptBytes({ { 0x11, 0x22 }, { 0x33 }, { 0x44, 0x55, 0x66, 0x77 } }));
	// First value 3: three scripts, the code from byte 6.
	ASSERT_EQ(3, res.getCount());
	EXPECT_EQ(0x11, res.getScript(0)[0]);
	EXPECT_EQ(0x33, res.getScript(1)[0]);
	EXPECT_EQ(0x44, res.getScript(2)[0]);
	EXPECT_EQ(4u, res.getScriptSize(2));
	EXPECT_EQ(res.getScript(2) + 4, res.getCodeEnd());
	EXPECT_TRUE(Testing::expectFatalError([&] { res.getScript(3); }, "No script 3"));

	// Scripts may share their code: both entries point at the first byte.
	ScriptResource shared;
	loadFrom(shared, Bytes{ 0x02, 0x00, 0x02, 0x00, 0xAB, 0xCD });
	ASSERT_EQ(2, shared.getCount());
	EXPECT_EQ(shared.getScript(0), shared.getScript(1));
	EXPECT_EQ(0xAB, shared.getScript(1)[0]);

	const struct {
		const char *name;
		Bytes bytes;
		const char *message;
	} bad[] = {
		{ "first script beyond the end", Bytes{ 0x10, 0x00 }, "beyond the end" },
		{ "script inside the table", Bytes{ 0x02, 0x00, 0x01, 0x00, 0x00 }, "inside the script table" },
		{ "empty", Bytes(), "runs past the end" },
	};
	for (const auto &c : bad) {
		ScriptResource r;
		EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(r, c.bytes); }, c.message)) << c.name;
	}
}

TEST(TormvaleTextResource, ItemsChunksAndSpeech) {
	TextResource text;
	loadFrom(text, TextBuilder()
	                   .item("M_NEWG", { { "New game" } })
	                   .item("LONGEST", { { "first", "" }, {}, { "third" } }, true, 12)
	                   .soundPak("ESPEECH8")
	                   .junkTableWords(true)
	                   .build());
	ASSERT_EQ(2u, text.getCount());
	EXPECT_EQ("ESPEECH8", text.getSoundPakName());
	EXPECT_EQ("M_NEWG", text.getName(0));
	EXPECT_EQ("New game", text.getText("M_NEWG").getChunkLineString(0, 0));
	// A 7-character name has no zero byte after it.
	const TextItem &item = text.getText("LONGEST");
	EXPECT_EQ(1, text.getIndex("LONGEST"));
	EXPECT_TRUE(item.hasSpeech);
	EXPECT_EQ(12, item.pakSlot);
	ASSERT_EQ(3u, item.chunks.size());
	EXPECT_EQ(2u, item.chunks[0].size());
	EXPECT_EQ("", item.getChunkLineString(0, 1));
	EXPECT_TRUE(item.chunks[1].empty());
	EXPECT_EQ("third", item.getChunkLineString(2, 0));
	EXPECT_EQ("", item.getChunkLineString(5, 0));
	EXPECT_FALSE(text.getText(0).hasSpeech);
	EXPECT_EQ(-1, text.getIndex("m_newg"));
	EXPECT_EQ(-1, text.getIndex("NOTHERE"));
	EXPECT_TRUE(text.getText("NOTHERE").chunks.empty());
}

TEST(TormvaleTextResource, DirectoryValueIsOffsetPlusOne) {
	// Two items: the first's data at 2 x 11 + 9 = 31 and 89 bytes long, so the second's at 120.
	const Bytes b = TextBuilder().item("A", { { Common::String(82u, 'x') } }).item("B", { { "hi" } }, false, 3).build();
	ASSERT_EQ(121u, READ_LE_UINT32(b.data() + 11 + 7));
	TextResource text;
	loadFrom(text, b);
	EXPECT_EQ(3, text.getText(1).pakSlot);
	EXPECT_EQ("hi", text.getText("B").getChunkLineString(0, 0));

	// A first item that starts inside the directory.
	Bytes inside = { 'A', 0, 0, 0, 0, 0, 0, 16, 0, 0, 0 };
	inside.resize(40, 0);
	TextResource bad;
	EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(bad, inside); }, "does not end before"));
}

TEST(TormvaleTextResource, DamagedTextsStopCleanly) {
	Bytes good = TextBuilder().item("A", { { "line" } }).soundPak("P").build();
	Bytes truncated = good;
	truncated.resize(good.size() - 4);
	Bytes beyond = good;
	beyond[7] = 0xF0;
	Bytes hugeTable = good;
	hugeTable[11 + 9 + 3] = 0xFE; // the chunk table claims 127 chunks
	const struct {
		const char *name;
		Bytes bytes;
		const char *message;
	} bad[] = {
		{ "lines cut short", truncated, "runs past the end" },
		{ "item beyond the end", beyond, "beyond the end" },
		{ "chunk table too long", hugeTable, "damaged chunk table" },
		{ "empty", Bytes(), "runs past the end" },
	};
	for (const auto &c : bad) {
		TextResource t;
		EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(t, c.bytes); }, c.message)) << c.name;
	}
}

TEST(TormvaleTextResource, NamesOfOneItemShareItsData) {
	// 500 names of one item of 100 chunks of five lines; the last name has an item of its own.
	Common::Array<Common::StringArray> chunks;
	for (int c = 0; c < 100; c++)
		chunks.push_back({ "first line", "second line", "third", "fourth", Common::String::format("chunk %d", c) });
	const Bytes one = TextBuilder().item("X", chunks, true, 4).build();
	const Bytes item(one.begin() + 11 + 9, one.end());
	Common::Array<uint32> offsets(500, 0);
	offsets.back() = item.size();
	Bytes block = item;
	Testing::appendAll(block, Bytes{ 0, 9, 0, 2, 0, 1, 'z', 0 });
	const Bytes bytes = textResource(offsets, block);

	TextResource text;
	loadFrom(text, bytes);
	EXPECT_TRUE(text.isReadWhole());
	ASSERT_EQ(500u, text.getCount());
	for (uint i = 1; i < 499; i++)
		ASSERT_EQ(&text.getText(0), &text.getText(i)) << i;
	EXPECT_EQ("chunk 99", text.getText(498).getChunkLineString(99, 4));
	EXPECT_EQ("I498", text.getName(498));
	EXPECT_EQ(9, text.getText("I499").pakSlot);
	EXPECT_EQ("z", text.getText("I499").getChunkLineString(0, 0));
	EXPECT_LT(heldBytes(text), 8 * (uint64)bytes.size());
}

TEST(TormvaleTextResource, OverlappingItemsAreReadOnlyAsFarAsTheResourceGoes) {
	// From every even byte of 1, 0, 1, 0, ... an item of 128 chunks begins (speech 1, slot 256,
	// table 256 / 2 words, then chunks of one empty line and of none in turn), some 450 bytes
	// each; 700 names point at one each.
	Bytes block;
	for (int i = 0; i < 1000; i++)
		Testing::appendAll(block, Bytes{ 1, 0 });
	Common::Array<uint32> offsets;
	for (uint32 i = 0; i < 700; i++)
		offsets.push_back(2 * i);
	const Bytes bytes = textResource(offsets, block);

	TextResource text;
	loadFrom(text, bytes);
	EXPECT_FALSE(text.isReadWhole());
	// The names whose data could not be read are dropped with it.
	ASSERT_GT(text.getCount(), 0u);
	EXPECT_LT(text.getCount() * 450u, bytes.size());
	EXPECT_EQ(-1, text.getIndex("I699"));
	EXPECT_EQ(128u, text.getText(0).chunks.size());
	EXPECT_EQ(256, text.getText(text.getCount() - 1).pakSlot);
	EXPECT_LT(heldBytes(text), 16 * (uint64)bytes.size());
}
