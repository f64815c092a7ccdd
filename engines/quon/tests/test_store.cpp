#include <gtest/gtest.h>

#include <string.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"

#include "fixtures/quon_fixture.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

class QuonStore : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
	QuonEngine &engine = rig.engine();
};

TEST_F(QuonStore, NamesAreStoredWithEvenLengths) {
	ASSERT_TRUE(engine.initVRam(1500));
	struct Case {
		const char *name;
		int nameLength;
		const char *stored;
	};
	const Case cases[] = { { "Zimm", 6, "Zimm " }, { "Nuzzy", 6, "Nuzzy" }, { "", 2, " " } };
	byte data[3] = { 1, 2, 3 };
	for (const Case &c : cases) {
		ASSERT_TRUE(engine.vSave(data, 3, c.name)) << c.name;
		int32 offset = -1;
		ASSERT_TRUE(engine.findRecord(c.stored, offset)) << c.name;
		EXPECT_EQ(READ_UINT16(engine._vramBlock + offset + 2), c.nameLength) << c.name;
		EXPECT_EQ(READ_UINT16(engine._vramBlock + offset), 4 + c.nameLength + 3) << c.name;
		EXPECT_EQ(engine.dataSize(offset), 3) << c.name;
	}
	// "Zimm" and "Zimm " name the same record.
	byte out[3] = {};
	EXPECT_TRUE(engine.vLoad(out, "Zimm "));
	EXPECT_EQ(memcmp(out, data, 3), 0);
	EXPECT_EQ(engine._vramCount, 3);
	EXPECT_FALSE(engine.vLoad(out, "zimm"));
	EXPECT_EQ(engine._vramStatus, QuonEngine::kStoreNotFound);
}

TEST_F(QuonStore, FitsReplacesAndFailures) {
	// Room for exactly one record of 10 data bytes named "Prax" (4 + 6 + 10 = 20) and one of 10.
	ASSERT_TRUE(engine.initVRam(30));
	byte a[10], b[16];
	memset(a, 0xAA, sizeof(a));
	memset(b, 0xBB, sizeof(b));
	ASSERT_TRUE(engine.vSave(a, 10, "Prax"));
	ASSERT_TRUE(engine.vSave(a, 0, "Qu")); // 4 + 4 + 0 = 8: 28 used
	EXPECT_EQ(engine._vramUsed, 28);
	// 16 bytes under "Prax" fit only once the old "Prax" is gone: 28 - 20 + 26 = 34 > 30.
	EXPECT_FALSE(engine.vSave(b, 16, "Prax"));
	EXPECT_EQ(engine._vramStatus, QuonEngine::kStoreNoRoom);
	// The failed save kept the old record.
	byte out[16] = {};
	ASSERT_TRUE(engine.vLoad(out, "Prax"));
	EXPECT_EQ(out[9], 0xAA);
	// 12 bytes fit after the old one is removed: 28 - 20 + 22 = 30, an exact fit.
	ASSERT_TRUE(engine.vSave(b, 12, "Prax"));
	EXPECT_EQ(engine._vramUsed, 30);
	ASSERT_TRUE(engine.vLoad(out, "Prax"));
	EXPECT_EQ(out[11], 0xBB);
	// The records stay packed: "Qu" moved to the front.
	int32 offset = -1;
	ASSERT_TRUE(engine.findRecord("Qu ", offset));
	EXPECT_EQ(offset, 0);
	EXPECT_TRUE(engine.vDelete("Prax")); // the last record: nothing moves
	EXPECT_EQ(engine._vramUsed, 8);
	EXPECT_FALSE(engine.vDelete("Prax"));
	EXPECT_EQ(engine._vramStatus, QuonEngine::kStoreNotFound);
}

// Deleting a record moves every record behind it down over it, byte for byte to the last one.
TEST_F(QuonStore, DeletingMovesTheRecordsBehindDown) {
	ASSERT_TRUE(engine.initVRam(200));
	const char *const names[3] = { "Zimm", "Prax", "Nuzz" };
	byte data[3][7];
	for (int r = 0; r < 3; r++) {
		for (int i = 0; i < 7; i++)
			data[r][i] = (byte)(0x10 * (r + 1) + i);
		ASSERT_TRUE(engine.vSave(data[r], 7, names[r]));
	}
	const int32 record = 4 + 6 + 7;
	struct Step {
		const char *deleted;
		Common::Array<int> left; // indices of the records kept, in their order
	};
	const Step steps[] = { { "Prax", { 0, 2 } }, { "Zimm", { 2 } } };
	for (const Step &s : steps) {
		ASSERT_TRUE(engine.vDelete(s.deleted)) << s.deleted;
		EXPECT_EQ(engine._vramUsed, record * (int32)s.left.size()) << s.deleted;
		EXPECT_EQ(engine._vramCount, (int32)s.left.size()) << s.deleted;
		for (uint k = 0; k < s.left.size(); k++) {
			const int r = s.left[k];
			int32 offset = -1;
			ASSERT_TRUE(engine.findRecord(Common::String(names[r]) + " ", offset)) << s.deleted << " " << names[r];
			EXPECT_EQ(offset, record * (int32)k) << s.deleted << " " << names[r];
			byte out[7] = {};
			ASSERT_TRUE(engine.vLoad(out, names[r]));
			EXPECT_EQ(memcmp(out, data[r], 7), 0) << s.deleted << " " << names[r];
		}
	}
}

TEST_F(QuonStore, NotSetUp) {
	byte data[2] = {};
	EXPECT_FALSE(engine.vSave(data, 2, "Nuzz"));
	EXPECT_EQ(engine._vramStatus, QuonEngine::kStoreNotSetUp);
	EXPECT_FALSE(engine.initVRam(-5));
	EXPECT_EQ(engine._vramStatus, QuonEngine::kStoreNotSetUp);
	EXPECT_TRUE(engine.initCRS(100));
	EXPECT_EQ(engine._vramStatus, QuonEngine::kStoreDone);
	engine.freeVRam();
	EXPECT_FALSE(engine.vSave(data, 2, "Nuzz"));
}

TEST_F(QuonStore, NonVolatileRecordsAsHexText) {
	byte data[2] = { 0x0A, 0xFF };
	ASSERT_TRUE(engine.nvSave(data, "booth", 2));
	EXPECT_EQ(ConfMan.get("nvram_booth", rig.host().target()), "0aff");
	// Written to the configuration file at once.
	Common::File config;
	ASSERT_TRUE(config.open(Common::FSNode(Common::Path(rig.host().configFile()))));
	Common::String text = config.readString(0, config.size());
	EXPECT_TRUE(text.contains("nvram_booth=0aff")) << text.c_str();

	struct Case {
		const char *value; // null: no key
		bool ok;
		const char *warning;
	};
	const Case cases[] = { { "0aff", true, nullptr },     { "0AFF", true, nullptr },
		                   { nullptr, false, nullptr },   { "0af", false, "has the wrong size" },
		                   { "0afg", false, "Invalid data" } };
	for (const Case &c : cases) {
		if (c.value)
			ConfMan.set("nvram_rec", c.value, rig.host().target());
		else
			ConfMan.removeKey("nvram_rec", rig.host().target());
		byte out[2] = { 0x11, 0x22 };
		Testing::WarningLog log("QuonEngine::nvLoad()");
		EXPECT_EQ(engine.nvLoad(out, "rec", 2), c.ok) << (c.value ? c.value : "none");
		if (c.ok) {
			EXPECT_EQ(out[0], 0x0A);
			EXPECT_EQ(out[1], 0xFF);
		} else {
			EXPECT_EQ(out[0], 0x11);
		}
		EXPECT_EQ(log.messages.size(), c.warning ? 1u : 0u);
		if (c.warning && !log.messages.empty()) {
			EXPECT_TRUE(log.messages[0].contains(c.warning));
			EXPECT_TRUE(log.messages[0].contains("\"rec\""));
		}
	}
}

} // End of anonymous namespace
