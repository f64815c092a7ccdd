#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "common/endian.h"
#include "common/macresman.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "testing/failing_saves.h"
#include "testing/testing.h"

#include "drav/basic.h"

using namespace Drav;
using Testing::expectFatalError;

namespace {

const uint32 kTypeDRAV = 0x44524156, kCreatorGf87 = 0x67663837;

class DravRuntimeFiles : public Testing::HostFixture {
protected:
	// The raw bytes of a save file.
	Common::String saveBytes(const char *name) {
		Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(name));
		EXPECT_TRUE(in) << name;
		Common::String s;
		if (in) {
			byte b;
			while (in->read(&b, 1) == 1)
				s += (char)b;
		}
		return s;
	}

	// A game file of n bytes whose bytes differ from position to position.
	static Common::String pattern(uint32 n) {
		Common::String s;
		for (uint32 i = 0; i < n; i++)
			s += (char)(i * 7 + (i >> 8));
		return s;
	}

	DravBasic basic;
};

Common::U32String u(const char *name) {
	return Common::U32String(name);
}

} // End of anonymous namespace

// A game file goes out as MacBinary with the DEF OPEN codes and its name, and reads back through
// openR as exactly the bytes written; an empty file is a MacBinary file with an empty data fork.
TEST_F(DravRuntimeFiles, WrittenFilesAreMacBinaryAndReadBackByteForByte) {
	const Common::String body = pattern(987);
	for (uint32 size : { 987u, 0u }) {
		basic.defOpen("DRAVgf87");
		basic.openW(2, u("drav-mac-Mine.007"), 1024, 0);
		basic.writeFileStr(2, body.substr(0, size));
		basic.writeFileStr(2, "");
		EXPECT_TRUE(basic.close(2));

		const Common::String raw = saveBytes("drav-mac-Mine.007");
		Common::MemoryReadStream probe((const byte *)raw.c_str(), raw.size());
		ASSERT_TRUE(Common::MacResManager::isMacBinary(probe)) << size;
		const byte *header = (const byte *)raw.c_str();
		EXPECT_EQ(Common::String("drav-mac-Mine.007"), Common::String((const char *)header + 2, header[1]));
		EXPECT_EQ(kTypeDRAV, READ_BE_UINT32(header + 65));
		EXPECT_EQ(kCreatorGf87, READ_BE_UINT32(header + 69));
		EXPECT_EQ(size, READ_BE_UINT32(header + 83));
		EXPECT_EQ(0u, READ_BE_UINT32(header + 87)); // no resource fork

		basic.openR(2, u("drav-mac-Mine.007"), 1024, 0);
		const Common::Array<byte> back = basic.readFile(2, 5000);
		EXPECT_EQ(size, back.size());
		EXPECT_TRUE(size == 0 || memcmp(back.data(), body.c_str(), size) == 0);
		EXPECT_TRUE(basic.readFile(2, 10).empty());
		basic.close(2);
	}
}

// Numbers go out big-endian; the reads stop at the end of the file with fewer bytes.
TEST_F(DravRuntimeFiles, NumbersAndStringsInSequence) {
	basic.defOpen("DRAVgf87");
	basic.openW(2, u("numbers"), 1024, 0);
	basic.writeFileInt(2, -2);
	basic.writeFileDblInt(2, 0x12345678);
	basic.writeFileStr(2, "abc");
	basic.close(2);

	basic.openR(2, u("numbers"), 1024, 0);
	byte first[2];
	EXPECT_EQ(2u, basic.readFile(2, first, 2));
	EXPECT_EQ(0xFF, first[0]);
	EXPECT_EQ(0xFE, first[1]);
	EXPECT_EQ(0x12345678, basic.readFileDblInt(2));
	EXPECT_EQ("", basic.readFileStr(2, 0));
	EXPECT_EQ("", basic.readFileStr(2, -4));
	EXPECT_EQ("ab", basic.readFileStr(2, 2));
	EXPECT_EQ("c", basic.readFileStr(2, 10));
	EXPECT_EQ("", basic.readFileStr(2, 10));
	basic.close(2);

	// Numbers read from bytes the game did not write itself: the high byte comes first.
	const byte raw[] = { 0x12, 0x34, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xFE, 0xDC, 0xBA, 0x98 };
	ASSERT_TRUE(host().writeGameFile("raw numbers", raw, sizeof(raw)));
	basic.openR(1, u("raw numbers"), 1000, 0);
	EXPECT_EQ(0x1234, basic.readFileInt(1));
	EXPECT_EQ(-2, basic.readFileInt(1));
	EXPECT_EQ(0x01020304, basic.readFileDblInt(1));
	EXPECT_EQ((int32)0xFEDCBA98, basic.readFileDblInt(1));
	basic.close(1);
}

// A file that cannot be written, because no save file can be made, its writes fail or it fails
// when finished, fails its close with a warning, and the file of that name keeps its bytes.
TEST_F(DravRuntimeFiles, FailedWriteKeepsTheOldFile) {
	Testing::FailingSaves *saves = new Testing::FailingSaves(host().saveDir());
	host().system().setSaveFileManager(saves);
	const struct {
		Testing::FailingSaves::Fault fault;
		Common::StringArray warnings;
	} cases[] = {
		{ Testing::FailingSaves::kCannotOpen,
		  { "DravBasic::openW: couldn't open Game", "DravBasic::close: couldn't write Game" } },
		{ Testing::FailingSaves::kWritesFail, { "DravBasic::close: couldn't write Game" } },
		{ Testing::FailingSaves::kFailsAtFinish, { "DravBasic::close: couldn't write Game" } },
	};
	for (const auto &c : cases) {
		saves->fault = Testing::FailingSaves::kNoFault;
		basic.defOpen("DRAVgf87");
		basic.openW(2, u("Game"), 1024, 0);
		basic.writeFileStr(2, "old game");
		ASSERT_TRUE(basic.close(2));
		const Common::String old = saveBytes("Game");

		saves->fault = c.fault;
		Testing::WarningLog warnings("DravBasic");
		basic.openW(2, u("Game"), 1024, 0);
		basic.writeFileStr(2, "the new game, longer");
		basic.writeFileInt(2, 7);
		EXPECT_FALSE(basic.close(2)) << c.fault;
		EXPECT_EQ(c.warnings, warnings.messages) << c.fault;
		EXPECT_TRUE(old == saveBytes("Game")) << c.fault;
		basic.openR(2, u("Game"), 1024, 0);
		EXPECT_EQ("old game", basic.readFileStr(2, 100)) << c.fault;
		EXPECT_TRUE(basic.close(2)) << c.fault;
	}
}

// A file of the player's that is there but cannot be read, where the game's folder has one of
// that name: the game's is read, and a warning names the player's and what failed.
TEST_F(DravRuntimeFiles, AnUnreadableFileOfThePlayersIsToldWhenTheGamesIsRead) {
	ASSERT_TRUE(host().writeGameFile("Puzzles", Common::String("the game's own")));
	basic.defOpen("DRAVgf87");
	basic.openW(2, u("Puzzles"), 1024, 0);
	basic.writeFileStr(2, "the player's");
	ASSERT_TRUE(basic.close(2));
	Testing::FailingSaves *saves = new Testing::FailingSaves(host().saveDir());
	host().system().setSaveFileManager(saves);
	for (const auto fault : { Testing::FailingSaves::kNoFault, Testing::FailingSaves::kReadsFail }) {
		SCOPED_TRACE(fault);
		saves->fault = fault;
		Testing::WarningLog warnings("DravBasic");
		basic.openR(2, u("Puzzles"), 1024, 0);
		EXPECT_EQ(fault ? "the game's own" : "the player's", basic.readFileStr(2, 100));
		EXPECT_TRUE(basic.close(2));
		ASSERT_EQ(fault ? 1u : 0u, warnings.messages.size());
		if (fault) {
			EXPECT_TRUE(warnings.messages[0].contains("the player's Puzzles cannot be read")) << warnings.messages[0].c_str();
			EXPECT_TRUE(warnings.messages[0].contains(strerror(EIO))) << warnings.messages[0].c_str();
		}
	}
}

TEST_F(DravRuntimeFiles, DefOpenCodes) {
	const struct {
		const char *text;
		uint32 type, creator;
	} cases[] = {
		{ "DRAVgf87", kTypeDRAV, kCreatorGf87 },
		{ "ABCDE", 0x41424344, 0x45000000 },
		{ "AB", 0x41420000, 0 },
		{ "", 0, 0 },
		{ "DRAVgf87xyz", kTypeDRAV, kCreatorGf87 },
	};
	for (const auto &c : cases) {
		basic.defOpen(c.text);
		EXPECT_EQ(c.type, basic.defOpenType()) << c.text;
		EXPECT_EQ(c.creator, basic.defOpenCreator()) << c.text;
	}
}

// A name the save files do not have is read from the game's data files, plain or MacBinary;
// RECORD places the reads at record length x record + offset.
TEST_F(DravRuntimeFiles, GameDataFilesAndRecords) {
	const Common::String body = pattern(3000);
	ASSERT_TRUE(host().writeGameFile("Drav's Puzzles", body));
	Common::MemoryWriteStreamDynamic wrapped(DisposeAfterUse::YES);
	ASSERT_TRUE(Common::MacResManager::writeMacBinary(wrapped, (const byte *)body.c_str(), body.size(), nullptr, 0,
	                                                  "Wrapped", 0, 0));
	ASSERT_TRUE(host().writeGameFile("Wrapped", wrapped.getData(), (uint32)wrapped.size()));

	for (const char *name : { "Drav's Puzzles", "Wrapped" }) {
		basic.openR(1, u(name), 1000, 0);
		const struct {
			int16 record, offset;
			uint32 position;
		} cases[] = { { 0, 0, 0 }, { 2, 5, 2005 }, { 1, 999, 1999 }, { 2, -5, 1995 }, { 0, 2998, 2998 } };
		for (const auto &c : cases) {
			basic.record(1, c.record, c.offset);
			const Common::Array<byte> got = basic.readFile(1, 4);
			const uint32 expected = MIN<uint32>(4, 3000 - c.position);
			ASSERT_EQ(expected, got.size()) << name << " " << c.position;
			EXPECT_EQ(0, memcmp(got.data(), body.c_str() + c.position, expected)) << name << " " << c.position;
		}
		basic.close(1);
	}
}

// A save file that is not MacBinary is read as it stands.
TEST_F(DravRuntimeFiles, PlainSaveFileIsReadAsItStands) {
	Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving("plain", false));
	ASSERT_TRUE(out);
	out->writeString("plain bytes");
	out->finalize();
	out.reset();
	basic.openR(3, u("plain"), 1, 0);
	EXPECT_EQ("plain bytes", basic.readFileStr(3, 100));
}

// A number is open for one direction only; the other direction, a closed number and a missing
// file end the run with the routine's message.
TEST_F(DravRuntimeFiles, WrongDirectionOrMissingFileIsFatal) {
	ASSERT_TRUE(host().writeGameFile("data", Common::String("0123456789")));
	basic.close(9); // not open: ignored

	basic.openR(1, u("data"), 10, 0);
	EXPECT_TRUE(expectFatalError([&] { basic.writeFileStr(1, "x"); }, "DravBasic::writeFileStr: unknown fileNo 1"));
	EXPECT_TRUE(expectFatalError([&] { basic.writeFileInt(1, 1); }, "DravBasic::writeFileInt: unknown fileNo 1"));
	EXPECT_TRUE(expectFatalError([&] { basic.writeFileDblInt(1, 1); }, "DravBasic::writeFileDblInt: unknown fileNo 1"));

	// Opening the number for output closes the input first.
	basic.defOpen("DRAVgf87");
	basic.openW(1, u("out"), 1024, 0);
	const struct {
		const char *message;
		void (*op)(DravBasic &);
	} reads[] = {
		{ "DravBasic::record: unknown fileNo 1", [](DravBasic &b) { b.record(1, 0, 0); } },
		{ "DravBasic::readFile: unknown fileNo 1", [](DravBasic &b) { b.readFile(1, 1); } },
		{ "DravBasic::readFile: unknown fileNo 1", [](DravBasic &b) { byte x; b.readFile(1, &x, 1); } },
		{ "DravBasic::readFileInt: unknown fileNo 1", [](DravBasic &b) { b.readFileInt(1); } },
		{ "DravBasic::readFileDblInt: unknown fileNo 1", [](DravBasic &b) { b.readFileDblInt(1); } },
		{ "DravBasic::readFileStr: unknown fileNo 1", [](DravBasic &b) { b.readFileStr(1, 1); } },
	};
	for (const auto &r : reads)
		EXPECT_TRUE(expectFatalError([&] { r.op(basic); }, r.message));
	basic.close(1);
	EXPECT_TRUE(expectFatalError([&] { basic.writeFileStr(1, "x"); }, "DravBasic::writeFileStr: unknown fileNo 1"));
	EXPECT_TRUE(expectFatalError([&] { basic.readFileInt(1); }, "DravBasic::readFileInt: unknown fileNo 1"));

	EXPECT_TRUE(expectFatalError([&] { basic.openR(4, u("no such file"), 1, 0); },
	                             "DravBasic::openR: couldn't open no such file"));
}
