#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "tormvale/resource_manager.h"
#include "tormvale/resources.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// A resource that keeps the bytes it was made from.
class BytesResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override {
		bytes.resize(source.size());
		if (source.size())
			source.read(bytes.data(), source.size());
	}
	Bytes bytes;
};

// Gives "<pak>:<slot>:<type>" as the bytes of every resource, or the bytes set for one, and
// counts the reads.
class FakeLoader : public ResourceLoader {
public:
	void load(const Common::String &pakName, int16 pakSlot, int16 type, Common::Array<byte> &data,
	          uint32 = BaseResource::kMaxBytes) override {
		reads++;
		const Common::String key = Common::String::format("%s:%d:%d", pakName.c_str(), pakSlot, type);
		data = special.contains(key) ? special[key] : bytesOf(key.c_str());
	}
	int reads = 0;
	Common::HashMap<Common::String, Bytes> special;
};

// A resource whose bytes name more than they hold: it reads none of them.
class PartResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &) override { setNotReadWhole(); }
};

// Another kind read from the same bytes: only their number.
class LengthResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override { length = source.size(); }
	int64 length = -1;
};

const Bytes &bytesIn(ResourceManager &res, int16 slot) {
	return res.get<BytesResource>(slot)->bytes;
}

} // End of anonymous namespace

TEST(TormvaleResourceManager, HoldersShareOneSlot) {
	FakeLoader loader;
	ResourceManager res(&loader);
	const int16 a = res.load<BytesResource>("S_PANEL", 3, 11);
	EXPECT_EQ(a, res.load<BytesResource>("S_PANEL", 3, 11));
	EXPECT_EQ(1, loader.reads);
	EXPECT_EQ(2, res.getRefCount(a));
	EXPECT_EQ(bytesOf("S_PANEL:3:11"), bytesIn(res, a));

	res.unload(a);
	res.unload(a);
	EXPECT_EQ(0, res.getRefCount(a));
	res.unload(a); // already 0: stays 0
	EXPECT_EQ(0, res.getRefCount(a));
	// Cached: found again without a read.
	EXPECT_EQ(a, res.load<BytesResource>("S_PANEL", 3, 11));
	EXPECT_EQ(1, loader.reads);

	// The same pak and slot with another type, or another case of the name, is another slot.
	const int16 b = res.load<BytesResource>("S_PANEL", 3, 2);
	const int16 c = res.load<BytesResource>("s_panel", 3, 11);
	EXPECT_NE(a, b);
	EXPECT_NE(a, c);
	EXPECT_NE(b, c);
	EXPECT_EQ(97, res.getFreeSlotCount());

	Common::String pak;
	int16 pakSlot = 0, type = 0;
	res.getSlotInfo(b, pak, pakSlot, &type);
	EXPECT_EQ("S_PANEL", pak);
	EXPECT_EQ(3, pakSlot);
	EXPECT_EQ(2, type);
	EXPECT_EQ(-1, res.find("S_PANEL", 4, 11));
}

// The same pak, slot and type read as two kinds are two slots, each shared by its own kind's
// holders; a slot is never handed out as the other kind.
TEST(TormvaleResourceManager, AResourceReadAsOneKindIsNeverUsedAsAnother) {
	FakeLoader loader;
	ResourceManager res(&loader);
	const int16 bytes = res.load<BytesResource>("E_SPEECH", 2, 16);
	res.unload(bytes); // cached, not held
	const int16 length = res.load<LengthResource>("E_SPEECH", 2, 16);
	EXPECT_NE(bytes, length);
	EXPECT_EQ(2, loader.reads);
	EXPECT_EQ((int64)strlen("E_SPEECH:2:16"), res.get<LengthResource>(length)->length);
	EXPECT_EQ(length, res.load<LengthResource>("E_SPEECH", 2, 16));
	EXPECT_EQ(bytes, res.load<BytesResource>("E_SPEECH", 2, 16));
	EXPECT_EQ(2, loader.reads);
	EXPECT_EQ(bytesOf("E_SPEECH:2:16"), bytesIn(res, bytes));
	EXPECT_TRUE(Testing::expectFatalError([&] { res.get<LengthResource>(bytes); }, "E_SPEECH slot 2"));
}

TEST(TormvaleResourceManager, PurgeFreesCachedOrAllSlots) {
	FakeLoader loader;
	ResourceManager res(&loader);
	const int16 held = res.load<BytesResource>("SA02", 0, 1);
	const int16 cached = res.load<BytesResource>("SA02", 1, 1);
	res.unload(cached);
	res.purge(false);
	EXPECT_EQ(-1, res.getSlotType(cached));
	EXPECT_EQ(1, res.getSlotType(held));
	EXPECT_EQ(99, res.getFreeSlotCount());
	EXPECT_EQ(cached, res.load<BytesResource>("SA02", 2, 1)); // the lowest free slot again
	res.purge(true);
	EXPECT_EQ(-1, res.getSlotType(held));
	EXPECT_EQ(-1, res.getSlotType(cached));
	EXPECT_EQ(100, res.getFreeSlotCount());
}

TEST(TormvaleResourceManager, FullTable) {
	FakeLoader loader;
	ResourceManager res(&loader);
	for (int16 i = 0; i < 100; i++)
		ASSERT_EQ(i, res.load<BytesResource>("SA02", i, 1));
	EXPECT_EQ(0, res.getFreeSlotCount());
	// With every slot held there is no room, and the game stops.
	EXPECT_TRUE(Testing::expectFatalError([&] { res.load<BytesResource>("SA03", 0, 1); },
	                                      "ResourceManager::add() No free slot for SA03 slot 0"));
	// Once some are cached, adding purges them and takes the lowest.
	res.unload(40);
	res.unload(7);
	EXPECT_EQ(7, res.load<BytesResource>("SA03", 1, 1));
	EXPECT_EQ(-1, res.getSlotType(40));
	EXPECT_EQ(1, res.getFreeSlotCount());
	EXPECT_EQ(bytesOf("SA03:1:1"), bytesIn(res, 7));
}

TEST(TormvaleResourceManager, BadRequestsStop) {
	FakeLoader loader;
	loader.special["SA02:0:1"] = bytesOf("dummy");
	loader.special["SA02:1:1"] = bytesOf("dummy!");
	loader.special["SA02:2:1"] = bytesOf("dumm");
	ResourceManager res(&loader);
	EXPECT_TRUE(Testing::expectFatalError(
		[&] { res.load<BytesResource>("SA02", 0, 1); },
		"ResourceManager::load() SA02 slot 0 is an unused 'dummy' placeholder in the game data"));
	EXPECT_EQ(bytesOf("dummy!"), bytesIn(res, res.load<BytesResource>("SA02", 1, 1)));
	EXPECT_EQ(bytesOf("dumm"), bytesIn(res, res.load<BytesResource>("SA02", 2, 1)));
	// A resource that stops the game while it is decoded or is a placeholder holds no slot: asking
	// for it again reads it again instead of handing out an empty slot.
	EXPECT_EQ(ResourceManager::kSlotCount - 2, res.getFreeSlotCount());
	EXPECT_EQ(-1, res.find("SA02", 0, 1));
	EXPECT_TRUE(Testing::expectFatalError([&] { res.load<PaletteResource>("SA02", 3, 6); }, "768 bytes"));
	EXPECT_EQ(-1, res.find("SA02", 3, 6));
	EXPECT_TRUE(Testing::expectFatalError([&] { res.load<PaletteResource>("SA02", 3, 6); }, "768 bytes"));
	for (int16 bad : { -1, 100, 32767 })
		EXPECT_TRUE(Testing::expectFatalError([&] { res.unload(bad); },
		                                      Common::String::format("Invalid slotIndex %d", bad).c_str()));
}

TEST(TormvaleResourceManager, DumpStaysInItsFolder) {
	Testing::TestHost host;
	FakeLoader loader;
	ResourceManager res(&loader);
	const Common::String dumpDir = host.rootDir() + "/dumps";
	ASSERT_TRUE(Common::FSNode(Common::Path(dumpDir)).createDirectory());
	ConfMan.set("dumppath", dumpDir);
	res.dump("S_PANEL", 12, 11);
	res.dump("../up", 1, 1);
	res.dump("a/b", 2, 1);
	Common::File f;
	ASSERT_TRUE(f.open(Common::FSNode(Common::Path(dumpDir + "/S_PANEL12.0"))));
	EXPECT_EQ(13, f.size()); // "S_PANEL:12:11"
	EXPECT_TRUE(Common::FSNode(Common::Path(dumpDir + "/___up1.0")).exists());
	EXPECT_TRUE(Common::FSNode(Common::Path(dumpDir + "/a_b2.0")).exists());
	EXPECT_FALSE(Common::FSNode(Common::Path(host.rootDir() + "/up1.0")).exists());
	EXPECT_EQ("___up-3.0", resourceDumpName("../up", -3));
}

TEST(TormvaleResourceManager, GameArchivesThroughTheManager) {
	Testing::TestHost host;
	Bytes big;
	for (int i = 0; i < 500; i++)
		big.push_back((byte)(i % 3));
	KroBuilder ksvga;
	ksvga.fillTo(184).add(big, true).add(bytesOf("stored")).fillTo(1330);
	ASSERT_TRUE(writeTormvaleGame(host.gameDir()));
	ASSERT_TRUE(writeFile(host.gameDir() + "/KSVGA.KRO", ksvga.build()));
	TormvaleResourceLoader loader('E');
	ResourceManager res(&loader);
	EXPECT_EQ(big, bytesIn(res, res.load<BytesResource>("SA03", 5, 1)));
	EXPECT_EQ(bytesOf("stored"), bytesIn(res, res.load<BytesResource>("SA03", 6, 1)));
	const int16 text = res.load<BytesResource>("E_TZQTXT", 3, 3);
	EXPECT_EQ(3u, READ_LE_UINT32(bytesIn(res, text).data()));
}

TEST(TormvaleResourceManager, AResourceReadInPartIsNamedInAWarning) {
	FakeLoader loader;
	ResourceManager res(&loader);
	Testing::WarningLog log;
	res.load<BytesResource>("SA02", 1, 4);
	EXPECT_TRUE(log.messages.empty());
	// What was read is kept, and play goes on with it.
	const int16 slot = res.load<PartResource>("S_CURSOR", 0, 14);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("S_CURSOR slot 0: ResourceManager::load()")) << log.messages[0].c_str();
	EXPECT_NE(nullptr, res.get<PartResource>(slot));
	EXPECT_EQ(slot, res.load<PartResource>("S_CURSOR", 0, 14));
	EXPECT_EQ(1u, log.messages.size());
}
