#include <gtest/gtest.h>

#include "common/textconsole.h"

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;
using NibraFixtures::PictureEntry;

namespace {

// A loaded scene of the title vix with the given pictures (sprite n is pictures[n - 1]).
struct CacheRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;

	bool load(const Common::Array<PictureEntry> &pictures, byte version = 2, const Bytes &code = Bytes()) {
		return loadFile(NibraFixtures::pictureFileWith(pictures), pictures.size() + 1, version, code);
	}
	// The same with the picture file's bytes as given.
	bool loadFile(const Bytes &pictureFile, uint16 spriteCount, byte version = 2, const Bytes &code = Bytes()) {
		NibraFixtures::SceneFiles files;
		files.pictureFile = pictureFile;
		files.spriteCount = spriteCount;
		if (!code.empty())
			files.object.code = code;
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	uint16 poolWord(uint32 offset) const { return READ_LE_UINT16(engine->scenePool().data() + offset); }
};

// A 1 x 1 picture of colour 9 whose host form is given as size bytes.
PictureEntry dot(uint16 convertedSize, uint16 hotX = 0, uint16 hotY = 0) {
	PictureEntry p;
	p.width = 1;
	p.height = 1;
	p.hotSpotX = hotX;
	p.hotSpotY = hotY;
	p.convertedSize = convertedSize;
	p.data = bytesOf({ 0x81, 9 });
	return p;
}

// A 255 x 128 picture of one pixel of colour 9 whose rows take up to 65,536 bytes of host form,
// the header giving it size bytes: the largest pool entry when size is 65,522.
PictureEntry roomy(uint16 convertedSize) {
	PictureEntry p = dot(convertedSize);
	p.width = 255;
	p.height = 128;
	return p;
}

TEST(NibraSpriteCache, FirstEntryAndItsEndMark) {
	CacheRig rig;
	Common::Array<PictureEntry> pictures;
	pictures.push_back(dot(4));
	PictureEntry odd;
	odd.width = 4;
	odd.height = 3;
	odd.hotSpotX = 2;
	odd.hotSpotY = 1;
	odd.convertedSize = 21;
	odd.data = bytesOf({ 0x8C, 9 });
	pictures.push_back(odd);
	ASSERT_TRUE(rig.load(pictures));
	NibraEngine &e = *rig.engine;
	EXPECT_EQ(rig.poolWord(0), 0x8000) << "the empty pool starts with its end mark below the newest runtime";

	EXPECT_EQ(e.spriteGetPtr(0), nullptr);
	EXPECT_EQ(e.scenePoolHead(), 0u) << "number 0 loads nothing";

	const SpriteResource *s = e.spriteGetPtr(2);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->cached, 1);
	ASSERT_EQ(s->data.size(), 21u);
	EXPECT_EQ(e.spriteCacheEntry(2).offset, 0u);
	EXPECT_EQ(e.spriteCacheEntry(2).size, 12 + 22) << "the data rounded up to even";
	const uint16 header[6] = { 2, 34, 4, 3, 2, 1 };
	for (uint i = 0; i < 6; i++)
		EXPECT_EQ(rig.poolWord(i * 2), header[i]) << "entry word " << i;
	EXPECT_EQ(memcmp(e.scenePool().data() + 12, s->data.data(), 21), 0) << "the host copy follows the header";
	EXPECT_EQ(rig.poolWord(34), 0x8000) << "the end mark behind the entry";
	EXPECT_EQ(e.scenePoolHead(), 34u);

	EXPECT_EQ(e.spriteGetPtr(2), s);
	EXPECT_EQ(e.scenePoolHead(), 34u) << "a cached sprite is not stored twice";
	EXPECT_EQ(e.spriteGetPtr(3), nullptr) << "past the sprite count";
	EXPECT_EQ(e.scenePoolHead(), 34u);
}

// Fifteen sprites of the largest entry (65,534 bytes) through a pool of 495,616 bytes: seven
// fit, then each new one wraps or evicts from the oldest.
TEST(NibraSpriteCache, EvictionFromTheOldestEntryAndTheWrap) {
	CacheRig rig;
	Common::Array<PictureEntry> pictures;
	for (int i = 0; i < 15; i++)
		pictures.push_back(roomy(65522));
	ASSERT_TRUE(rig.load(pictures));
	NibraEngine &e = *rig.engine;
	ASSERT_EQ(e.scenePoolSize(), 495616u);
	const uint32 E = 65534;

	for (int16 n = 1; n <= 7; n++)
		ASSERT_NE(e.spriteGetPtr(n), nullptr);
	EXPECT_EQ(e.scenePoolHead(), 7 * E);
	EXPECT_EQ(e.scenePoolTail(), 0u);

	// 36,878 bytes behind the head: the entry at 0 goes first, the head moves to 0, then the
	// second entry goes so that more than 65,536 bytes lie in front of the tail.
	e.spriteGetPtr(8);
	EXPECT_EQ(e.spriteCacheEntry(8).offset, 0u);
	EXPECT_FALSE(e.spriteCacheEntry(1).inPool());
	EXPECT_FALSE(e.spriteCacheEntry(2).inPool());
	EXPECT_TRUE(e.spriteResource(1).data.empty()) << "the host copy goes with the entry";
	EXPECT_EQ(e.spriteResource(1).cached, 0);
	EXPECT_TRUE(e.spriteCacheEntry(3).inPool());
	EXPECT_EQ(e.scenePoolTail(), 2 * E);
	EXPECT_EQ(e.scenePoolHead(), E);

	// Sprites 9 to 12 each push one out; sprite 13 pushes out sprite 7, and the tail meets the
	// end mark that the first round left at 7 E.
	for (int16 n = 9; n <= 12; n++)
		e.spriteGetPtr(n);
	EXPECT_EQ(e.scenePoolTail(), 6 * E);
	e.spriteGetPtr(13);
	EXPECT_FALSE(e.spriteCacheEntry(7).inPool());
	EXPECT_EQ(e.scenePoolTail(), 0u) << "the end mark sends the tail back to 0";
	EXPECT_EQ(e.spriteCacheEntry(13).offset, 5 * E);
	EXPECT_TRUE(e.spriteCacheEntry(8).inPool());

	e.spriteGetPtr(14);
	EXPECT_EQ(e.spriteCacheEntry(14).offset, 6 * E);
	e.spriteGetPtr(15);
	EXPECT_EQ(e.spriteCacheEntry(15).offset, 0u);
	EXPECT_FALSE(e.spriteCacheEntry(8).inPool());
	EXPECT_FALSE(e.spriteCacheEntry(9).inPool());
	EXPECT_TRUE(e.spriteCacheEntry(10).inPool());

	// An evicted sprite comes back whole.
	const SpriteResource *again = e.spriteGetPtr(1);
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->cached, 1);
	EXPECT_EQ(again->data.size(), 65522u);
}

TEST(NibraSpriteCache, LookupOffTheScreen) {
	struct Case {
		int16 x, y;
		bool found;
	};
	// A 4 x 3 sprite with its hot spot at (1, 1).
	const Case cases[] = {
		{ -3, 5, false }, { -2, 5, true }, { 321, 5, false }, { 320, 5, true },
		{ 10, -2, false }, { 10, -1, true }, { 10, 201, false }, { 10, 200, true },
	};
	for (const Case &c : cases) {
		CacheRig rig;
		Common::Array<PictureEntry> pictures;
		PictureEntry p;
		p.width = 4;
		p.height = 3;
		p.hotSpotX = 1;
		p.hotSpotY = 1;
		p.convertedSize = 21;
		p.data = bytesOf({ 0x8C, 9 });
		pictures.push_back(p);
		ASSERT_TRUE(rig.load(pictures));
		SpriteResource *s = rig.engine->spriteLookup(1, c.x, c.y);
		EXPECT_EQ(s != nullptr, c.found) << c.x << "," << c.y;
		EXPECT_EQ(rig.engine->spriteCacheEntry(1).inPool(), c.found) << c.x << "," << c.y;
		if (s) {
			EXPECT_EQ(s->header.width, 4);
		}
		EXPECT_EQ(rig.engine->spriteLookup(2, 10, 10), nullptr) << "past the sprite count";
	}
	// A full-screen picture is never off the screen, and a cached sprite is found anywhere.
	CacheRig rig;
	Common::Array<PictureEntry> pictures;
	PictureEntry full;
	full.width = 320;
	full.height = 200;
	full.data = NibraFixtures::encodeFullScreen(Bytes(64000, 3));
	pictures.push_back(full);
	pictures.push_back(dot(4));
	ASSERT_TRUE(rig.load(pictures));
	EXPECT_NE(rig.engine->spriteLookup(1, 1000, -1000), nullptr);
	EXPECT_TRUE(rig.engine->spriteCacheEntry(1).inPool());
	ASSERT_NE(rig.engine->spriteGetPtr(2), nullptr);
	EXPECT_NE(rig.engine->spriteLookup(2, -500, 10), nullptr);
}

TEST(NibraSpriteCache, SpritesThatAreNotPooled) {
	// A picture without data: its resource, empty, on every call; nothing stored.
	{
		CacheRig rig;
		Common::Array<PictureEntry> pictures(1);
		pictures[0].width = 5;
		pictures[0].height = 5;
		pictures[0].hotSpotX = 3;
		ASSERT_TRUE(rig.load(pictures));
		for (int k = 0; k < 2; k++) {
			const SpriteResource *s = rig.engine->spriteGetPtr(1);
			ASSERT_NE(s, nullptr);
			EXPECT_TRUE(s->data.empty());
			EXPECT_EQ(s->cached, 0);
			EXPECT_EQ(s->header.hotSpotX, 3) << "the header is valid";
			EXPECT_EQ(rig.engine->scenePoolHead(), 0u);
		}
	}
	// The newest runtime's 17-bit length: a full-screen picture of 0x10100 stored bytes is
	// drawn from its host copy but is too long for a pool entry.
	struct Case {
		byte version;
		uint32 length;
	};
	const Case cases[] = { { 3, 0x10100 }, { 2, 0x0100 } };
	for (const Case &c : cases) {
		CacheRig rig;
		Common::Array<PictureEntry> pictures(1);
		pictures[0].width = 320;
		pictures[0].height = 200;
		pictures[0].data = Bytes(0x10100, 0x00);
		ASSERT_TRUE(rig.load(pictures, c.version));
		SpriteObjectHeader h;
		rig.engine->frameLoaderLoadFrameHeader(h, 1);
		EXPECT_EQ(h.length, c.length) << "version " << (int)c.version;
		const SpriteResource *s = rig.engine->spriteGetPtr(1);
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->data.size(), c.length);
		EXPECT_EQ(rig.engine->spriteCacheEntry(1).inPool(), c.length <= 65522) << "version " << (int)c.version;
		EXPECT_EQ(s->cached, c.length <= 65522 ? 1 : 0);
		// Pooled or not, the host copy is made once: asked for again (as a background is, every
		// frame), the same copy and the same decoded picture come back.
		const uint32 loads = s->loads;
		const byte *copy = s->data.data();
		for (int k = 0; k < 10; k++) {
			ASSERT_EQ(rig.engine->spriteGetPtr(1), s);
			ASSERT_NE(rig.engine->spriteLookup(1, 0, 0), nullptr);
		}
		EXPECT_EQ(s->loads, loads) << "version " << (int)c.version;
		EXPECT_EQ(s->data.data(), copy) << "version " << (int)c.version;
		EXPECT_EQ(s->data.size(), c.length) << "version " << (int)c.version;
	}
}

// A sprite whose header gives its host form more bytes than its rows can take (a length word a
// row, at most two bytes a pixel) gets the room its rows take: it is pooled like any other, not
// made again on every request, and shows the pixels it holds; the picture file is warned of once.
TEST(NibraSpriteCache, AHostFormRoomierThanItsRowsIsCutToThem) {
	const uint32 W = 24, H = 16, room = H * (2 + 2 * W);
	NibraFixtures::Pixels pixels(W * H, NibraFixtures::kTransparent);
	for (uint32 i = 0; i < W * H; i++)
		if ((i / W + i % W) % 5 != 0)
			pixels[i] = (int)(i % 200);
	struct Case {
		uint16 convertedSize;
		uint32 kept;
		bool warned;
	};
	const Case cases[] = {
		{ (uint16)room, room, false },
		{ (uint16)(room + 1), room, true },
		{ 65522, room, true },
		{ 65535, room, true },
	};
	for (const Case &c : cases) {
		CacheRig rig;
		Common::Array<PictureEntry> pictures(1);
		pictures[0].width = W;
		pictures[0].height = H;
		pictures[0].convertedSize = c.convertedSize;
		pictures[0].data = NibraFixtures::encodeSprite(pixels);
		ASSERT_TRUE(rig.load(pictures));
		NibraEngine &e = *rig.engine;
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		const SpriteResource *s = e.spriteGetPtr(1);
		ASSERT_NE(s, nullptr) << c.convertedSize;
		const uint32 loads = s->loads;
		for (int k = 0; k < 20; k++)
			ASSERT_EQ(e.spriteGetPtr(1), s) << c.convertedSize;
		EXPECT_EQ(s->cached, 1) << c.convertedSize;
		EXPECT_TRUE(e.spriteCacheEntry(1).inPool()) << c.convertedSize;
		EXPECT_EQ(s->loads, loads) << c.convertedSize << ": the host copy is made once";
		EXPECT_EQ(s->data.size(), c.kept) << c.convertedSize;
		NibraFixtures::Pixels back;
		ASSERT_TRUE(NibraFixtures::decodeHostForm(Bytes(s->data.data(), s->data.size()), W, H, back)) << c.convertedSize;
		EXPECT_TRUE(back == pixels) << c.convertedSize;
		EXPECT_EQ(log.messages.size(), c.warned ? 1u : 0u) << c.convertedSize;
		if (!log.messages.empty()) {
			EXPECT_TRUE(log.messages[0].hasPrefix("VIX/ENGLISH/PICFILE.DAT: sprite 1 gives its host form"))
			    << log.messages[0].c_str();
		}
	}
}

// A sprite whose header places its bytes past the end of the picture file, or among its count and
// sprite headers (its own among them), is not drawn, and the file is told of it once, however
// often the sprite is asked for: to be drawn, looked up off the screen or preloaded.
TEST(NibraSpriteCache, ASpriteWhoseBytesLiePastThePictureFileIsTold) {
	Common::Array<PictureEntry> pictures;
	pictures.push_back(dot(4));
	const Bytes good = NibraFixtures::pictureFileWith(pictures);
	const uint32 size = good.size();
	const uint32 at = READ_LE_UINT32(good.data() + 2 + 17); // sprite 1's bytes
	const uint32 headersEnd = 2 + 2 * 17; // the count, and the headers of sprites 0 and 1
	EXPECT_EQ(at, headersEnd) << "sprite 1's bytes come first";
	struct Case {
		const char *what;
		uint32 offset;
		uint16 length;
	};
	const Case cases[] = {
		{ "at the file's end", size, 2 },
		{ "its last byte past the end", size - 1, 2 },
		{ "a length past the end", at, 0xFFFF },
		{ "the largest offset", 0xFFFFFFFF, 2 },
		{ "the file's count", 0, 2 },
		{ "its own header", 2 + 17, 17 },
		{ "the last byte of the headers", headersEnd - 1, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes file = good;
		WRITE_LE_UINT32(file.data() + 2 + 17, c.offset);
		WRITE_LE_UINT16(file.data() + 2 + 17 + 4, c.length);
		CacheRig rig;
		ASSERT_TRUE(rig.loadFile(file, 2));
		NibraEngine &e = *rig.engine;
		Common::forgetFileWarnings();
		{
			Testing::WarningLog log;
			for (int k = 0; k < 5; k++) {
				const SpriteResource *s = e.spriteGetPtr(1);
				ASSERT_NE(s, nullptr);
				EXPECT_TRUE(s->data.empty());
				EXPECT_EQ(s->cached, 0);
				EXPECT_EQ(e.spriteLookup(1, -100, -100), nullptr);
				e.spriteGetConvPtr(1);
			}
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_TRUE(log.messages[0].hasPrefix("VIX/ENGLISH/PICFILE.DAT: sprite 1")) << log.messages[0].c_str();
		}
		// Each way of asking for it tells it when it is the first.
		for (int way = 0; way < 3; way++) {
			Common::forgetFileWarnings();
			Testing::WarningLog once;
			if (way == 0)
				e.spriteGetPtr(1);
			else if (way == 1)
				e.spriteLookup(1, -100, -100);
			else
				e.spriteGetConvPtr(1);
			EXPECT_EQ(once.messages.size(), 1u) << way;
		}
	}
}

// A sprite number at or past the picture file's count names no sprite: nothing is loaded or
// drawn, and the file is told of it once, whichever way the sprite is asked for first.
TEST(NibraSpriteCache, ASpriteThePictureFileDoesNotHoldIsTold) {
	Common::Array<PictureEntry> pictures;
	pictures.push_back(dot(4)); // the file counts 2: sprite 1 and the unused 0
	for (uint16 number : { 2, 3, 0x7FFF }) {
		for (int way = 0; way < 4; way++) {
			SCOPED_TRACE(testing::Message() << "sprite " << number << ", way " << way);
			CacheRig rig;
			ASSERT_TRUE(rig.load(pictures));
			NibraEngine &e = *rig.engine;
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			for (int k = 0; k < 3; k++) {
				if (way == 0)
					EXPECT_EQ(e.spriteGetPtr((int16)number), nullptr);
				else if (way == 1)
					EXPECT_EQ(e.spriteLookup(number, 10, 10), nullptr);
				else if (way == 2)
					EXPECT_EQ(e.spriteLookup(number, -100, -100), nullptr);
				else
					e.spriteGetConvPtr((int16)number);
			}
			EXPECT_EQ(e.scenePoolHead(), 0u) << "nothing is loaded";
			ASSERT_EQ(log.messages.size(), 1u);
			const Common::String told = log.messages[0];
			EXPECT_TRUE(told.hasPrefix(Common::String::format("VIX/ENGLISH/PICFILE.DAT: sprite %u", number)) &&
			            told.contains("not one of the file's 2"))
			    << told.c_str();
		}
	}
	// The sprite it holds is drawn without a word.
	CacheRig rig;
	ASSERT_TRUE(rig.load(pictures));
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	EXPECT_NE(rig.engine->spriteGetPtr(1), nullptr);
	EXPECT_NE(rig.engine->spriteLookup(1, 10, 10), nullptr);
	EXPECT_TRUE(log.messages.empty());
}

// Code after the object file's 20 header bytes up to its offset 2349: two blocks, the second
// 301 bytes.
Bytes twoBlocksOfCode() {
	return NibraFixtures::patternBytes(2329, 7);
}

// A scene of one picture with code as its object file's code.
bool loadCode(CacheRig &rig, const Bytes &code) {
	Common::Array<PictureEntry> pictures;
	pictures.push_back(dot(4));
	return rig.load(pictures, 2, code);
}

// The object file's code read through its 2048-byte blocks in the pool.
TEST(NibraSpriteCache, ScriptBlocks) {
	CacheRig rig;
	const Bytes code = twoBlocksOfCode();
	ASSERT_TRUE(loadCode(rig, code));
	NibraEngine &e = *rig.engine;
	auto codeByte = [&](uint32 address) { return code[address - 20]; };

	EXPECT_EQ(e.scriptReadByte(20), codeByte(20));
	EXPECT_EQ(e.blockCacheEntry(1).offset, 0u);
	EXPECT_EQ(e.blockCacheEntry(1).size, 2060);
	EXPECT_EQ(rig.poolWord(0), 0xFFFF) << "block 1 is stored as item -1";
	EXPECT_EQ(e.scriptReadByte(2348), codeByte(2348));
	EXPECT_EQ(e.blockCacheEntry(2).offset, 2060u);
	EXPECT_EQ(e.blockCacheEntry(2).size, 12 + 302) << "the short last block rounded up to even";
	EXPECT_EQ(e.scriptFault(), 0);

	// Switching back stores block 1 a second time.
	EXPECT_EQ(e.scriptReadByte(21), codeByte(21));
	EXPECT_EQ(e.blockCacheEntry(1).offset, 2060u + 314);
	EXPECT_EQ(e.scenePoolHead(), 2060u + 314 + 2060);

	// A word across the blocks' border takes its high byte from the next block.
	EXPECT_EQ(e.scriptReadWord(2047), codeByte(2047) | codeByte(2048) << 8);
	EXPECT_EQ(e.scriptReadDword(2046),
	          (uint32)(codeByte(2046) | codeByte(2047) << 8 | codeByte(2048) << 16 | codeByte(2049) << 24));
	EXPECT_EQ(e.scriptFault(), 0);

	EXPECT_EQ(e.scriptReadByte(2349), 0) << "past the code";
	EXPECT_EQ(e.scriptFault(), 1);
	EXPECT_EQ(e.spriteGetPtr(-3), nullptr) << "a block past the code";
}

// Reads of code through the blocks, alternating between them so that each one loads the block
// it needs: what a read gives is the code's bytes, or zeros in all it was asked for once any
// of them lies past the code.
TEST(NibraSpriteCache, ScriptReadsGiveTheCodeOrZeros) {
	CacheRig rig;
	const Bytes code = twoBlocksOfCode();
	ASSERT_TRUE(loadCode(rig, code));
	NibraEngine &e = *rig.engine;
	struct Case {
		uint32 address, n;
		bool read;
	};
	const Case cases[] = {
		{ 20, 1, true },     // block 1
		{ 2348, 1, true },   // the last byte of the code, in block 2
		{ 21, 2, true },     // back to block 1
		{ 2047, 1, true },   // the last byte of block 1
		{ 2048, 1, true },   // the first of block 2
		{ 2040, 16, true },  // across the border
		{ 30, 1, true },     // block 1 again, after a read that ended in block 2
		{ 2349, 1, false },  // past the code
		{ 2346, 4, false },  // starting in the code, ending past it
		{ 2000, 400, false } // from block 1 to past the code
	};
	for (const Case &c : cases) {
		Bytes out(c.n, 0xAA);
		EXPECT_EQ(e.scriptReadBytes(c.address, c.n, out.data()), c.read) << c.address;
		// A fault stays noted: the reads that fault come last.
		EXPECT_EQ(e.scriptFault(), !c.read) << c.address;
		for (uint32 i = 0; i < c.n; i++)
			ASSERT_EQ(out[i], c.read ? code[c.address + i - 20] : 0) << c.address << " + " << i;
	}
}

// A read taken straight from the block the pool holds, next to the reads that must walk the
// blocks: the block held before the read (1 or 2, or 1 pushed out of the pool by sprites
// stored over its entry) and the read's place. Every read gives the code's bytes or zeros,
// and leaves held the block its last byte lies in.
TEST(NibraSpriteCache, ScriptReadsFromTheHeldBlockAndAroundIt) {
	const Bytes code = twoBlocksOfCode();
	struct Case {
		const char *what;
		uint32 held;  // address of a read before, which leaves its block held
		bool evicted; // the held block's entry then gone from the pool, sprites over it
		uint32 address, n;
		bool read;
		int16 heldAfter;
	};
	const Case cases[] = {
		{ "inside the held block", 20, false, 100, 4, true, 1 },
		{ "the held block's last byte", 20, false, 2047, 1, true, 1 },
		{ "the held block's last word", 20, false, 2046, 2, true, 1 },
		{ "a word across the held block's end", 20, false, 2047, 2, true, 2 },
		{ "a dword across the held block's end", 20, false, 2045, 4, true, 2 },
		{ "a block not held", 2100, false, 100, 4, true, 1 },
		{ "a block not held, then across its end", 2100, false, 2046, 4, true, 2 },
		{ "the code's last bytes", 2100, false, 2345, 4, true, 2 },
		{ "the code's last byte", 2100, false, 2348, 1, true, 2 },
		{ "the last word, a byte past the code", 2100, false, 2348, 2, false, 2 },
		{ "a byte past the code", 2100, false, 2349, 1, false, 2 },
		{ "nothing, at the code's end", 2100, false, 2349, 0, false, 2 },
		{ "nothing, in the code", 2100, false, 30, 0, true, 2 },
		{ "the held block gone from the pool", 20, true, 100, 4, true, 1 },
		{ "the held block gone, its last byte", 20, true, 2047, 1, true, 1 },
	};
	for (const Case &c : cases) {
		CacheRig rig;
		Common::Array<PictureEntry> pictures;
		for (int i = 0; i < 8; i++)
			pictures.push_back(roomy(65522));
		ASSERT_TRUE(rig.load(pictures, 2, code)) << c.what;
		NibraEngine &e = *rig.engine;
		byte before[1];
		ASSERT_TRUE(e.scriptReadBytes(c.held, 1, before)) << c.what;
		const uint16 b = (uint16)((c.held >> 11) + 1);
		ASSERT_EQ(e.blockResource().number, (int16)b) << c.what;
		if (c.evicted) {
			// Eight of the largest sprites wrap the pool and store the last over the block.
			for (int16 n = 1; n <= 8; n++)
				ASSERT_NE(e.spriteGetPtr(n), nullptr) << c.what;
			ASSERT_FALSE(e.blockCacheEntry(b).inPool()) << c.what;
			ASSERT_LT(e.spriteCacheEntry(8).offset, 2060u) << c.what << ": a sprite where the block lay";
		}
		Bytes out(c.n + 1, 0xAA);
		EXPECT_EQ(e.scriptReadBytes(c.address, c.n, out.data()), c.read) << c.what;
		EXPECT_EQ(e.scriptFault(), !c.read) << c.what;
		for (uint32 i = 0; i < c.n; i++)
			EXPECT_EQ(out[i], c.read ? code[c.address + i - 20] : 0) << c.what << ": byte " << i;
		EXPECT_EQ(out[c.n], 0xAA) << c.what << ": nothing written past the read";
		EXPECT_EQ(e.blockResource().number, c.heldAfter) << c.what;
		EXPECT_TRUE(e.blockCacheEntry((uint16)c.heldAfter).inPool()) << c.what;
		if (c.read && c.n > 0) {
			// The byte and word reads agree with the bytes read.
			EXPECT_EQ(e.scriptReadByte(c.address), code[c.address - 20]) << c.what;
			if (c.n >= 2) {
				EXPECT_EQ(e.scriptReadWord(c.address), READ_LE_UINT16(out.data())) << c.what;
			}
			if (c.n >= 4) {
				EXPECT_EQ(e.scriptReadDword(c.address), READ_LE_UINT32(out.data())) << c.what;
			}
		}
	}
}

TEST(NibraSpriteCache, PreloadOnlyReadsPicturesAndHandsSoundBlocksOn) {
	Common::Array<PictureEntry> pictures;
	pictures.push_back(dot(4));
	// A picture-file entry holding tile 0 of the sound file (32,768 bytes a tile).
	PictureEntry sound;
	sound.width = 0xFFFF;
	sound.data = bytesOf({ 0, 0 });
	for (uint32 i = 0; i < 0x8000; i++)
		sound.data.push_back((byte)(0xA0 + i % 7));
	pictures.push_back(sound);
	byte got[8];
	{
		// Drawn first, the sound entry lies in the pool in its (empty) converted form; the
		// block still comes from the picture file.
		CacheRig rig;
		ASSERT_TRUE(rig.load(pictures));
		ASSERT_NE(rig.engine->spriteGetPtr(2), nullptr);
		ASSERT_TRUE(rig.engine->spriteCacheEntry(2).inPool());
		rig.engine->spriteGetConvPtr(2);
		rig.engine->objFileReadField(got, 0, 8, rig.engine->vocFile());
		EXPECT_EQ(got[5], (byte)(0xA0 + 5 % 7));
	}
	CacheRig rig;
	ASSERT_TRUE(rig.load(pictures));
	NibraEngine &e = *rig.engine;
	ASSERT_NE(e.vocFile(), nullptr);

	e.spriteGetConvPtr(1);
	EXPECT_FALSE(e.spriteCacheEntry(1).inPool());
	EXPECT_EQ(e.scenePoolHead(), 0u);
	EXPECT_TRUE(e.spriteResource(1).data.empty());

	e.spriteGetConvPtr(2);
	EXPECT_EQ(e.scenePoolHead(), 0u);
	e.objFileReadField(got, 0, 8, e.vocFile());
	for (uint i = 0; i < 8; i++)
		EXPECT_EQ(got[i], (byte)(0xA0 + i % 7)) << "the sound file's tile 0 now comes from the picture file, byte " << i;

	const uint32 head = e.scenePoolHead();
	e.spriteGetConvPtr(0);
	e.spriteGetConvPtr(3);
	EXPECT_EQ(e.scenePoolHead(), head);
}

} // End of anonymous namespace
