#include <gtest/gtest.h>

#include <string.h>

#include "common/endian.h"
#include "common/file.h"

#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// What the test callbacks saw.
struct CallbackLog {
	int typeLoads = 0;
	int typeFrees = 0;
	int memberLoads = 0;
	int groupLoads = 0;
	int groupFrees = 0;
	int stray = 0;
};
CallbackLog g_log;

// Type 1: the member's first field is a reference.
void resolveFirstField() {
	g_log.typeLoads++;
	Quon::g_engine->resolveIt(Quon::g_engine->_curMember->data);
}
void countTypeLoad() {
	g_log.typeLoads++;
}
void countTypeFree() {
	g_log.typeFrees++;
}
void countMemberLoad() {
	g_log.memberLoads++;
}
void countGroupLoad() {
	g_log.groupLoads++;
}
void countGroupFree() {
	g_log.groupFrees++;
}
void stray() {
	g_log.stray++;
}
// CD-i type load: unpack the member from the read window.
void unpackCDi() {
	g_log.typeLoads++;
	QUONMemberEntry &m = *Quon::g_engine->_curMember;
	m.data = Quon::g_engine->decompressCDi(nullptr, m.size, m.flags);
}
void freeCDi() {
	g_log.typeFrees++;
	Quon::g_engine->_xp->freeMem(Quon::g_engine->_curMember->data);
	Quon::g_engine->_curMember->data = nullptr;
}

QUONCallback g_typeLoad[4] = { countTypeLoad, resolveFirstField, unpackCDi, nullptr };
QUONCallback g_typeFree[4] = { countTypeFree, countTypeFree, freeCDi, nullptr };
QUONCallback g_memberLoad[2] = { nullptr, countMemberLoad };
QUONCallback g_memberFree[2] = { nullptr, nullptr };
QUONCallback g_groupLoad[2] = { nullptr, countGroupLoad };
QUONCallback g_groupFree[2] = { nullptr, countGroupFree };

QUONCallbacks callbacks() {
	QUONCallbacks c;
	c.typeLoad = g_typeLoad;
	c.typeFree = g_typeFree;
	c.memberLoad = g_memberLoad;
	c.memberFree = g_memberFree;
	c.groupLoad = g_groupLoad;
	c.groupFree = g_groupFree;
	c.typeTableSize = 4;
	c.memberTableSize = 2;
	c.groupTableSize = 2;
	c.groupSlotCount = 2;
	return c;
}

Bytes reference(uint group, uint member, uint offset, uint32 pad = 8) {
	Bytes b;
	Testing::appendBE32(b, (group << 24) | (member << 16) | offset);
	while (b.size() < pad)
		b.push_back((byte)b.size());
	return b;
}

Bytes pattern(uint32 size, byte seed) {
	Bytes b(size);
	for (uint32 i = 0; i < size; i++)
		b[i] = (byte)(seed + i * 7 + (i / 13));
	return b;
}

// The codes of count fills of 32,768 bytes of 0x5A each (4 bytes a fill), then the end code.
Bytes fills(uint32 count) {
	Bytes b;
	for (uint32 i = 0; i < count; i++) {
		for (byte code : { 0xC0, 0xFF, 0x5A, 0x5A })
			b.push_back(code);
	}
	b.push_back(0xE0);
	return b;
}

// Members of few codes that give far more bytes, a fill of 32,768 for each 4 of them: a member
// is at most 16 MB, one that claims more is refused before anything is allocated, told once
// naming the library.
const struct LargeMemberCase {
	const char *name;
	uint32 fills;
	bool loads;
} kLargeMembers[] = {
	{ "16 MB of fills", 512, true },
	{ "16 MB and one fill more", 513, false },
};

Bytes largeMemberArchive(const LargeMemberCase &c, byte type) {
	QnbWriter w;
	w.group().packedStream(fills(c.fills), 1, type);
	Bytes archive = w.write();
	QnbWriter::setMemberSize(archive, 0, 0, c.fills * 32768);
	return archive;
}

// A group of 8 members of which member 3 refers ahead to member 7 and member 5 back to member 1.
Bytes groupWithReferences() {
	QnbWriter w;
	w.group(1, 1);
	for (int i = 0; i < 8; i++) {
		if (i == 3)
			w.member(reference(0, 7, 4), 1); // refers ahead to member 7
		else if (i == 5)
			w.member(reference(0, 1, 2), 1, QnbWriter::kStored); // back to member 1
		else
			w.member(pattern(40 + i, (byte)i), 0, 0, 1);
	}
	return w.write();
}

class QuonLibrary : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
	QuonEngine &engine = rig.engine();
	QUONCallbacks table = callbacks();
	QUONLib *lib = nullptr;

	void SetUp() override {
		g_log = CallbackLog();
		rig.startPlatform();
		ASSERT_TRUE(engine.allocResourceIndex());
	}
	void TearDown() override { engine.closeQUONLib(&lib); }
	void open(const Bytes &archive, const char *name = "test.qnb") {
		ASSERT_TRUE(rig.host().writeGameFile(name, archive.data(), archive.size()));
		ASSERT_TRUE(engine.openQUONLib(&lib, &table, name));
	}
};

TEST_F(QuonLibrary, GroupWithReferencesBetweenMembers) {
	open(groupWithReferences());
	ASSERT_TRUE(engine.getQUONGroup(lib, 0x0000, 1));
	EXPECT_EQ(g_log.groupLoads, 1);
	EXPECT_EQ(g_log.typeLoads, 8);
	byte *m3 = engine.memberAddr(lib, 3), *m5 = engine.memberAddr(lib, 5), *m7 = engine.memberAddr(lib, 7);
	ASSERT_TRUE(m3 && m5 && m7);
	EXPECT_EQ(engine.getResolvedPtr(m3, 0), m7 + 4);
	EXPECT_EQ(engine.getResolvedPtr(m5, 0), engine.memberAddr(lib, 1) + 2);
	EXPECT_EQ(engine._pendingCount, 0);
	EXPECT_EQ(memcmp(engine.memberAddr(lib, 6), pattern(46, 6).data(), 46), 0);
	EXPECT_EQ(engine.memberSize(lib, 6), 46u);

	// Loaded again: the same data, no new read, but the member's load callback runs again.
	int memberLoads = g_log.memberLoads;
	EXPECT_EQ(engine.getQUONMember(lib, 6), engine.memberAddr(lib, 6));
	EXPECT_EQ(g_log.memberLoads, memberLoads + 1);
	EXPECT_EQ(g_log.typeLoads, 8);

	engine.freeQUONGroup(lib, 0x0000, 1);
	EXPECT_EQ(g_log.groupFrees, 1);
	EXPECT_EQ(engine.memberAddr(lib, 6), nullptr);
	EXPECT_EQ(engine.groupAddr(lib, 0), nullptr);
	// Handles into the freed members name nothing any more.
	Bytes field(4);
	WRITE_UINT32(field.data(), 0x80000000u);
	EXPECT_EQ(engine.getResolvedPtr(field.data(), 0), nullptr);
}

// Freeing a block visits only the handles into it, however many handles name blocks kept: 64
// blocks of one handle each free in 64 steps beside 4,096 handles into a block kept, and read
// null afterwards while the others still name their block; what indexed the freed handles is
// given back. The blocks are members of a group (the PC's free) or pictures (the CD-i's).
TEST_F(QuonLibrary, FreeingVisitsOnlyTheHandlesIntoWhatIsFreed) {
	const uint kBlocks = 64, kKept = 4096;
	QnbWriter w;
	w.group();
	for (uint i = 0; i < kBlocks; i++)
		w.member(pattern(8, (byte)i), 0);
	w.group().member(pattern(16, 9), 0);
	open(w.write());
	byte *kept = engine.getQUONMember(lib, 0x0100);
	ASSERT_NE(kept, nullptr);
	Bytes keptHandles(4 * kKept);
	for (uint i = 0; i < kKept; i++)
		engine.setResolvedPtr(keptHandles.data(), 4 * i, kept + i % 17);

	for (bool pictures : { false, true }) {
		SCOPED_TRACE(pictures ? "pictures" : "members of a group");
		Common::Array<byte *> blocks;
		if (pictures) {
			for (uint i = 0; i < kBlocks; i++)
				blocks.push_back(engine.allocPic(3, 2, 0)); // its pixels are named by a handle
		} else {
			ASSERT_TRUE(engine.getQUONGroup(lib, 0, 0));
			for (uint i = 0; i < kBlocks; i++)
				blocks.push_back(engine.getQUONMember(lib, (int16)i));
		}
		Bytes handles(4 * kBlocks);
		for (uint i = 0; i < kBlocks; i++) {
			ASSERT_NE(blocks[i], nullptr);
			if (!pictures)
				engine.setResolvedPtr(handles.data(), 4 * i, blocks[i] + 8); // one past its end
		}
		engine._forgetSteps = 0;
		if (pictures) {
			for (byte *picture : blocks)
				engine.freePic(picture);
		} else {
			engine.freeQUONGroup(lib, 0, 1);
		}
		EXPECT_EQ(engine._forgetSteps, kBlocks);
		// The index keeps only the addresses still named: the 17 of the block kept.
		EXPECT_EQ(engine._handlesAt.size(), 17u);
		if (!pictures) {
			for (uint i = 0; i < kBlocks; i++)
				EXPECT_EQ(engine.getResolvedPtr(handles.data(), 4 * i), nullptr) << i;
		}
		for (uint i = 0; i < kKept; i++)
			ASSERT_EQ(engine.getResolvedPtr(keptHandles.data(), 4 * i), kept + i % 17) << i;
	}

	// Past the addresses the index holds (65,536 of them, here every byte of 64 pictures of 1,200
	// pixels and their headers) it is given up; a release then walks every handle, and still
	// clears just those into it.
	Common::Array<byte *> pictures;
	Bytes handles;
	for (uint i = 0; i < kBlocks; i++) {
		pictures.push_back(engine.allocPic(40, 30, 0));
		for (uint b = 0; b < 1200; b++) {
			handles.resize(handles.size() + 4);
			engine.setResolvedPtr(handles.data(), (int)handles.size() - 4, pictures[i] + b);
		}
	}
	EXPECT_TRUE(engine._handleIndexDropped);
	engine.freePic(pictures[0]);
	for (uint b = 0; b < 1200; b++)
		ASSERT_EQ(engine.getResolvedPtr(handles.data(), 4 * b), nullptr) << b;
	for (uint b = 1200; b < handles.size() / 4; b++)
		ASSERT_EQ(engine.getResolvedPtr(handles.data(), 4 * b), pictures[b / 1200] + b % 1200) << b;
	for (uint i = 1; i < kBlocks; i++)
		engine.freePic(pictures[i]);
	for (uint i = 0; i < kKept; i++)
		ASSERT_EQ(engine.getResolvedPtr(keptHandles.data(), 4 * i), kept + i % 17) << i;
}

// A group loaded and freed again and again, as a booth is entered again and again over a long
// play: the table of handles holds what is named now, not every handle handed out so far. A
// handle kept from an earlier load names nothing, however often its entry was handed out again,
// and those of the load in hand name their members.
TEST_F(QuonLibrary, AGroupLoadedAndFreedAgainAndAgainKeepsTheTableOfHandles) {
	open(groupWithReferences());
	// A field outside the group set at each load to a member and to a block that stays, as a
	// view port is set up at each visit.
	Bytes kept(8), earlier, stays(16);
	uint32 afterOne = 0, afterTen = 0;
	for (int cycle = 1; cycle <= 1000; cycle++) {
		ASSERT_TRUE(engine.getQUONGroup(lib, 0x0000, 1)) << cycle;
		byte *m3 = engine.memberAddr(lib, 3), *m5 = engine.memberAddr(lib, 5);
		ASSERT_TRUE(m3 && m5) << cycle;
		ASSERT_EQ(engine.getResolvedPtr(m3, 0), engine.memberAddr(lib, 7) + 4) << cycle;
		ASSERT_EQ(engine.getResolvedPtr(m5, 0), engine.memberAddr(lib, 1) + 2) << cycle;
		engine.setResolvedPtr(kept.data(), 0, m5);
		engine.setResolvedPtr(kept.data(), 4, stays.data() + 8);
		ASSERT_EQ(engine.getResolvedPtr(kept.data(), 4), stays.data() + 8) << cycle;
		for (uint i = 0; i < earlier.size() / 4; i++)
			ASSERT_EQ(engine.getResolvedPtr(earlier.data(), 4 * i), nullptr) << cycle;
		if (cycle <= 3) {
			// The handles of the first loads, kept past their group's release.
			for (const byte *m : { m3, m5, kept.data() })
				earlier.insert(earlier.end(), m, m + 4);
		}
		engine.freeQUONGroup(lib, 0x0000, 1);
		ASSERT_EQ(engine.getResolvedPtr(kept.data(), 0), nullptr) << cycle;
		if (cycle == 1)
			afterOne = engine._resolvedPtrs.size();
		if (cycle == 10)
			afterTen = engine._resolvedPtrs.size();
	}
	EXPECT_EQ(afterTen, afterOne);
	// An entry is handed out 512 times, then left null for good: a thousand loads take at most
	// the entries of two.
	EXPECT_LE(engine._resolvedPtrs.size(), 2 * afterOne);
}

TEST_F(QuonLibrary, MissingMemberWarnsAndResolvesToNull) {
	QnbWriter w;
	w.group().member(pattern(8, 1));
	w.group().member(pattern(8, 1)).member(pattern(8, 2)).member(reference(2, 3, 0), 1);
	w.group().member(pattern(8, 3));
	open(w.write());
	Common::forgetFileWarnings();
	Testing::WarningLog log("test.qnb: QuonEngine::resolvePendingFixups()");
	ASSERT_TRUE(engine.getQUONGroup(lib, 0x0100, 1));
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].contains("The member 0x0203 is not loaded")) << log.messages[0].c_str();
	EXPECT_EQ(engine.getResolvedPtr(engine.memberAddr(lib, 0x0102), 0), nullptr);
}

TEST_F(QuonLibrary, NullAndUnresolvedFields) {
	QnbWriter w;
	Bytes nullRef(8, 0xFF);
	w.group().member(reference(0, 1, 0)).member(nullRef, 1);
	open(w.write());
	// A single member load outside a group resolves at its end.
	byte *m1 = engine.getQUONMember(lib, 1);
	ASSERT_NE(m1, nullptr);
	EXPECT_EQ(READ_UINT32(m1), 0u);
	EXPECT_EQ(engine.getResolvedPtr(m1, 0), nullptr);
	// A value with bit 31 that was never a handle, and a reference field never resolved.
	byte fake[4];
	WRITE_UINT32(fake, 0x80001234u);
	EXPECT_EQ(engine.getResolvedPtr(fake, 0), nullptr);
	byte *m0 = engine.getQUONMember(lib, 0);
	EXPECT_EQ(engine.getResolvedPtr(m0, 0), nullptr);
	// setResolvedPtr: a pointer becomes a handle, null becomes 0; equal pointers get two entries.
	byte slot[8];
	uint32 before = engine._resolvedPtrs.size();
	engine.setResolvedPtr(slot, 0, m0);
	engine.setResolvedPtr(slot, 4, m0);
	EXPECT_EQ(engine._resolvedPtrs.size(), before + 2);
	EXPECT_EQ(engine.getResolvedPtr(slot, 4), m0);
	engine.setResolvedPtr(slot, 0, nullptr);
	EXPECT_EQ(READ_UINT32(slot), 0u);
	EXPECT_EQ(engine.memberAddrOffset(lib, 0x00010000), m1);
	EXPECT_EQ(engine.memberAddrOffset(lib, 0x00010008), nullptr); // past the member
	EXPECT_EQ(engine.memberAddrOffset(lib, 0x01000000), nullptr); // no such group
}

TEST_F(QuonLibrary, ReadsStayWithinTheirMember) {
	// A member of 1 byte where a reference, a colour map or a picture is read: nothing past it
	// is read, and the library is named once, for both its short members; the engine's own
	// bytes are read as they are.
	QnbWriter w;
	w.group().member(Bytes(1, 0x80), 0).member(Bytes(8, 0), 0);
	open(w.write(), "short.qnb");
	ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
	const byte *shortMember = engine.memberAddr(lib, 0);
	const byte *whole = engine.memberAddr(lib, 1);
	ASSERT_NE(shortMember, nullptr);
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	EXPECT_EQ(engine.getResolvedPtr(shortMember, 0), nullptr);
	engine.displayColors(shortMember, 0, 0);
	engine.displayPic(shortMember, 0, 0, 0);
	EXPECT_FALSE(engine.readable(whole + 4, 8));
	EXPECT_TRUE(engine.readable(whole + 4, 4));
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].hasPrefix("short.qnb: QuonEngine")) << log.messages[0].c_str();
	byte own[4] = { 0, 0, 0, 0 };
	EXPECT_TRUE(engine.readable(own, 4));
	EXPECT_FALSE(engine.readable(nullptr, 1));
}

// A group with a damaged member loaded and freed again and again, as a booth is entered again
// and again over a long play: the faults told of its bytes are forgotten with them, so that the
// records hold what is loaded now, not an address for every load so far.
TEST_F(QuonLibrary, FaultsToldOfAMemberLoadedAgainAndAgainGoWithIt) {
	QnbWriter w;
	w.group().member(Bytes(1, 0x80), 0).member(Bytes(8, 0), 0);
	open(w.write(), "short.qnb");
	// Another block in hand at each load, so that a load does not always come back to the
	// address of the one before.
	Common::Array<Bytes> held;
	uint32 afterTen = 0;
	for (int cycle = 1; cycle <= 1000; cycle++) {
		ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1)) << cycle;
		const byte *shortMember = engine.memberAddr(lib, 0), *whole = engine.memberAddr(lib, 1);
		ASSERT_TRUE(shortMember && whole) << cycle;
		EXPECT_FALSE(engine.readable(whole + 4, 8)) << cycle;
		engine.displayFault(shortMember, whole, "QuonEngine::drawPic(): The picture has no rows");
		ASSERT_EQ(engine._toldShortMembers.size(), 1u) << cycle;
		ASSERT_EQ(engine._toldDisplayFaults.size(), 1u) << cycle;
		if (cycle % 100 == 0)
			held.push_back(Bytes(16, 0));
		engine.freeQUONGroup(lib, 0, 1);
		EXPECT_TRUE(engine._toldShortMembers.empty()) << cycle;
		EXPECT_TRUE(engine._toldDisplayFaults.empty()) << cycle;
		if (cycle == 10)
			afterTen = engine._toldShortMembers.size() + engine._toldDisplayFaults.size();
	}
	EXPECT_EQ(engine._toldShortMembers.size() + engine._toldDisplayFaults.size(), afterTen);
	// A block of the engine's own, not a member, is named by its address as before.
	Bytes own(8, 0);
	engine.displayFault(own.data(), nullptr, "QuonEngine::fillPic(): The picture has no rows");
	engine.displayFault(own.data(), nullptr, "QuonEngine::fillPic(): The picture has no rows");
	EXPECT_EQ(engine._toldDisplayFaults.size(), 1u);
}

// The references past a full pending list are dropped, told once for the library however many
// there are.
TEST_F(QuonLibrary, PendingListFullDropsTheRest) {
	QnbWriter w;
	Bytes refs;
	for (int i = 0; i < 1010; i++)
		Testing::appendBE32(refs, 0x00010000);
	w.group().member(refs).member(pattern(8, 9), 1);
	open(w.write());
	// Member 0 resolves all its fields to member 1, loaded after it.
	static QUONCallback all[1] = { [] { Quon::g_engine->resolveAllRefs(); } };
	table.typeLoad = all;
	table.typeTableSize = 1;
	QUONLib *other = nullptr;
	ASSERT_TRUE(engine.openQUONLib(&other, &table, "test.qnb"));
	Common::forgetFileWarnings();
	Testing::WarningLog log("test.qnb: QuonEngine::resolveIt()");
	ASSERT_TRUE(engine.getQUONGroup(other, 0, 1));
	EXPECT_EQ(log.messages.size(), 1u);
	byte *m0 = engine.memberAddr(other, 0);
	EXPECT_EQ(engine.getResolvedPtr(m0, 0), engine.memberAddr(other, 1));
	EXPECT_EQ(engine.getResolvedPtr(m0, 999 * 4), engine.memberAddr(other, 1));
	for (int i = 1000; i < 1010; i++)
		EXPECT_EQ(READ_UINT32(m0 + i * 4), 0u) << i;
	engine.closeQUONLib(&other);
}

// A member is allocated only when its library can hold it: a stored one within the file, a
// packed one no larger than its codes fill (not the most a fill opcode could give); member 1
// is a packed run of 1,000 bytes stored in 5.
TEST_F(QuonLibrary, MemberSizesTheFileCannotHold) {
	QnbWriter w;
	w.group().member(pattern(16, 1), 0, QnbWriter::kStored).member(Bytes(1000, 7), 0);
	const Bytes archive = w.write();
	const struct Case {
		const char *name;
		int member;
		uint32 size;
		bool loads;
	} cases[] = {
		{ "stored, as written", 0, 16, true },
		{ "stored past the end of the file", 0, (uint32)archive.size(), false },
		{ "stored, 3 GB", 0, 0xC0000000, false },
		{ "packed, what its codes give", 1, 1000, true },
		{ "packed, one more", 1, 1001, false },
		{ "packed, the most a fill of its 5 bytes could give", 1, 5 * 8192, false },
		{ "packed, 3 GB", 1, 0xC8000000, false },
	};
	for (const Case &c : cases) {
		Bytes damaged = archive;
		WRITE_BE_UINT32(&damaged[32 + 16 * c.member + 4], c.size);
		engine.closeQUONLib(&lib);
		open(damaged, c.name);
		// Told naming the library.
		Testing::WarningLog log((Common::String(c.name) + ": QuonEngine::getQUONMember()").c_str());
		byte *data = engine.getQUONMember(lib, (int16)c.member);
		EXPECT_EQ(data != nullptr, c.loads) << c.name;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.name;
		if (data && c.member == 1) {
			EXPECT_EQ(data[999], 7) << c.name;
		}
	}
}

TEST_F(QuonLibrary, MembersLargerThanAMemberCanBe) {
	for (const LargeMemberCase &c : kLargeMembers) {
		engine.closeQUONLib(&lib);
		open(largeMemberArchive(c, 0), c.name);
		Testing::WarningLog log((Common::String(c.name) + ": QuonEngine::getQUONMember()").c_str());
		byte *data = engine.getQUONMember(lib, 0);
		EXPECT_EQ(data != nullptr, c.loads) << c.name;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.name;
		if (data) {
			EXPECT_EQ(data[c.fills * 32768 - 1], 0x5A) << c.name;
		}
	}
}

// A group whose member list lies past the end of its library has no member, told once naming
// the library: the list of the one group is at 32, 2 members of 16 bytes.
TEST_F(QuonLibrary, MemberListTheFileCannotHold) {
	QnbWriter w;
	w.group().member(pattern(16, 1), 0, QnbWriter::kStored).member(pattern(8, 2), 0, QnbWriter::kStored);
	const Bytes archive = w.write();
	const uint32 size = (uint32)archive.size();
	const struct Case {
		const char *name;
		uint32 directoryOffset;
		bool loads;
	} cases[] = {
		{ "as written", 32, true },
		{ "ending one past the file", size - 31, false },
		{ "at the end of the file", size, false },
		{ "at the largest offset", 0xFFFFFFF0, false },
	};
	for (const Case &c : cases) {
		Bytes damaged = archive;
		WRITE_BE_UINT32(&damaged[16 + 8], c.directoryOffset);
		engine.closeQUONLib(&lib);
		open(damaged, c.name);
		Testing::WarningLog log((Common::String(c.name) + ": QuonEngine::loadGroupDirectory()").c_str());
		EXPECT_EQ(engine.getQUONMember(lib, 0) != nullptr, c.loads) << c.name;
		EXPECT_EQ(engine.getQUONMember(lib, 1) != nullptr, c.loads) << c.name;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.name;
	}
}

// A group's member list is released only when none of its members is loaded, member 0
// included.
TEST_F(QuonLibrary, MemberListStaysWhileAnyMemberIsLoaded) {
	QnbWriter w;
	w.group().member(pattern(12, 1), 0).member(pattern(12, 2), 0).member(pattern(12, 3), 0);
	open(w.write());
	for (int16 loaded : { 0, 1, 2 }) {
		ASSERT_NE(engine.getQUONMember(lib, loaded), nullptr) << loaded;
		for (int16 m = 0; m < 3; m++) {
			if (m != loaded)
				engine.freeQUONMember(lib, m);
		}
		EXPECT_FALSE(engine.attemptFreeIndex(lib, 0)) << loaded;
		ASSERT_NE(lib->groups[0].directory, nullptr) << loaded;
		EXPECT_EQ(memcmp(engine.memberAddr(lib, loaded), pattern(12, (byte)(1 + loaded)).data(), 12), 0) << loaded;
		engine.freeQUONMember(lib, loaded);
	}
	EXPECT_TRUE(engine.attemptFreeIndex(lib, 0));
	EXPECT_EQ(lib->groups[0].directory, nullptr);
}

TEST_F(QuonLibrary, CountBytesOfZeroMean256) {
	QnbWriter w;
	for (int g = 0; g < 256; g++)
		w.group().member(Bytes(1, (byte)g), 0, QnbWriter::kStored);
	w.setGroupCountByte(0);
	Common::Array<QnbMember> &members = w.lastGroup().members;
	for (int i = 1; i < 256; i++)
		members.push_back(members[0]);
	open(w.write());
	EXPECT_EQ(lib->groupCount, 0);
	EXPECT_EQ(lib->groups.size(), 256u);
	ASSERT_TRUE(engine.getQUONGroup(lib, (int16)0xFF00, 1));
	EXPECT_EQ(g_log.typeLoads, 256);
	EXPECT_NE(engine.memberAddr(lib, (int16)0xFFFF), nullptr);
}

TEST_F(QuonLibrary, ReferenceCountedOpenAndClose) {
	QnbWriter w;
	w.group().member(pattern(10, 0));
	open(w.write());
	QUONLib *first = lib;
	ASSERT_TRUE(engine.openQUONLib(&lib, &table, "test.qnb"));
	EXPECT_EQ(lib, first);
	EXPECT_EQ(lib->refCount, 1);
	EXPECT_TRUE(engine.closeQUONLib(&lib));
	EXPECT_EQ(lib, first);
	EXPECT_TRUE(engine.closeQUONLib(&lib));
	EXPECT_EQ(lib, nullptr);
	EXPECT_TRUE(engine.closeQUONLib(&lib));
	EXPECT_EQ(engine.getQUONMember(nullptr, 0), nullptr);
	EXPECT_FALSE(engine.getQUONGroup(nullptr, 0, 1));
}

// A library opened again more often than a 16-bit count holds stays open until the last of its
// closes: the count never wraps below zero and frees a library still held.
TEST_F(QuonLibrary, OpenedPastASixteenBitCountStaysOpenToItsLastClose) {
	QnbWriter w;
	w.group().member(pattern(10, 0));
	open(w.write());
	QUONLib *first = lib;
	const int kOpensAgain = 40000;
	for (int i = 0; i < kOpensAgain; i++)
		ASSERT_TRUE(engine.openQUONLib(&lib, &table, "test.qnb"));
	for (int i = 0; i < kOpensAgain; i++) {
		ASSERT_TRUE(engine.closeQUONLib(&lib));
		ASSERT_EQ(lib, first) << "closed at close " << i + 1;
	}
	EXPECT_TRUE(engine.getQUONGroup(lib, 0, 1));
	EXPECT_NE(engine.getQUONMember(lib, 0), nullptr);
	EXPECT_TRUE(engine.closeQUONLib(&lib));
	EXPECT_EQ(lib, nullptr);
}

TEST_F(QuonLibrary, ReadsContinueWithoutSeeking) {
	QnbWriter w;
	w.group().member(pattern(100, 1), 0, QnbWriter::kStored).member(pattern(50, 2), 0, QnbWriter::kStored);
	open(w.write());
	ASSERT_NE(engine.getQUONMember(lib, 0), nullptr);
	const QUONMemberEntry &m1 = lib->groups[0].members[1];
	// The first member ends where the second begins: its read continues there.
	EXPECT_EQ(engine._cachedFile, lib->file);
	EXPECT_EQ(engine._cachedFilePos, m1.offset);
	ASSERT_NE(engine.getQUONMember(lib, 1), nullptr);
	EXPECT_EQ(engine._cachedFilePos, m1.offset + 50);
}

TEST_F(QuonLibrary, CallbackIndicesOutsideTheirTables) {
	QnbWriter w;
	w.group(9, 9).member(pattern(4, 0), 200, 0, 7, 7);
	open(w.write());
	Testing::WarningLog log;
	ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
	engine.freeQUONGroup(lib, 0, 1);
	EXPECT_EQ(g_log.stray, 0);
	EXPECT_GE(log.messages.size(), 4u);
}

// Each number outside each of its tables is told once for the library's file, naming the table,
// also when the library is opened again: the group's callbacks 9 (tables of 2), the member's 7
// (tables of 2) and its type 200 (tables of 4).
TEST_F(QuonLibrary, EachCallbackOutsideItsTableIsToldOnceNamingItsTable) {
	QnbWriter w;
	w.group(9, 9).member(pattern(4, 0), 200, 0, 7, 7);
	const Bytes archive = w.write();
	Testing::WarningLog log;
	for (int round = 0; round < 2; round++) {
		engine.closeQUONLib(&lib);
		open(archive);
		ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
		engine.freeQUONGroup(lib, 0, 1);
	}
	const char *const told[] = {
		"test.qnb: QuonEngine: callback 9 is not in its table of 2 (group load)",
		"test.qnb: QuonEngine: callback 9 is not in its table of 2 (group free)",
		"test.qnb: QuonEngine: callback 7 is not in its table of 2 (member load)",
		"test.qnb: QuonEngine: callback 7 is not in its table of 2 (member free)",
		"test.qnb: QuonEngine: callback 200 is not in its table of 4 (type load)",
		"test.qnb: QuonEngine: callback 200 is not in its table of 4 (type free)",
	};
	for (const char *message : told) {
		int n = 0;
		for (const Common::String &m : log.messages)
			n += m == message;
		EXPECT_EQ(n, 1) << message;
	}
	// No text twice.
	for (uint i = 0; i < log.messages.size(); i++)
		for (uint j = i + 1; j < log.messages.size(); j++)
			EXPECT_FALSE(log.messages[i] == log.messages[j]) << log.messages[i].c_str();
}

TEST(QuonMemberRect, FromFourFields) {
	byte member[8];
	WRITE_UINT16(member, 10);
	WRITE_UINT16(member + 2, 20);
	WRITE_UINT16(member + 4, 30);
	WRITE_UINT16(member + 6, 40);
	EXPECT_EQ(QuonEngine::memberToRect(member), Common::Rect(10, 20, 40, 60));
}

// --- Unpacking ---

struct DecodeCase {
	const char *label;
	Bytes stream;
	uint32 size;
	Bytes pc;    // expected output; empty: the PC decoder is not asked
	Bytes cdi;   // expected output on CD-i; empty: a warning is expected
};

Bytes fill(uint32 n, byte v) {
	return Bytes(n, v);
}

Bytes pairs(uint32 n, byte a, byte b) {
	Bytes out;
	for (uint32 i = 0; i < n; i++)
		out.push_back(i & 1 ? b : a);
	return out;
}

TEST_F(QuonLibrary, DecoderExamples) {
	Bytes thirty(30, 0);
	Bytes thirtyStream(1, 0x01);
	for (int i = 0; i < 30; i++)
		thirtyStream.push_back((byte)(i + 1));
	thirtyStream.push_back(0xE0);
	Bytes thirtyOut;
	for (int i = 0; i < 30; i++)
		thirtyOut.push_back((byte)(i + 1));
	const DecodeCase cases[] = {
		{ "literal and repeat", Bytes({ 0x1E, 0x41, 0x5F, 0x01, 0xE0 }), 5, fill(5, 0x41), fill(5, 0x41) },
		{ "fill", Bytes({ 0xC0, 0x00, 0x12, 0x34, 0xE0 }), 128, fill(128, 0x34), pairs(128, 0x12, 0x34) },
		{ "end opcode too early is skipped", Bytes({ 0x3E, 0x07, 0xE0, 0x3E, 0x08, 0xE0 }), 2, Bytes({ 7, 8 }), Bytes({ 7, 8 }) },
		{ "0x3F", Bytes({ 0x3F, 0x09, 0x3E, 0x05, 0xE0 }), 2, Bytes(), Bytes({ 9, 5 }) },
		{ "odd short literal", thirtyStream, 30, thirtyOut, Bytes() },
		{ "distance 0", Bytes({ 0x3E, 0x01, 0x5F, 0x00, 0xE0 }), 5, Bytes(), Bytes() },
		{ "long operand 1", Bytes({ 0x21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
		                             25, 26, 27, 28, 29, 30, 0x9F, 0x01, 0xE0 }),
		  34, Bytes(), Bytes() },
	};
	Bytes pcOut;
	for (const DecodeCase &c : cases) {
		if (!c.pc.empty()) {
			Bytes out(c.size, 0);
			engine.decompress(out.data(), c.size, c.stream.data(), c.stream.size());
			EXPECT_EQ(out, c.pc) << c.label;
		}
		// The CD-i decoder on a resident window.
		QUONGroupEntry group;
		group.flags = QUONGroupEntry::kFlagResident;
		engine._curGroup = &group;
		engine._readCursor = c.stream.data();
		engine._readEnd = c.stream.data() + c.stream.size();
		engine._readAvail = c.stream.size();
		Testing::WarningLog log("QuonEngine::decompressCDi()");
		byte *out = engine.decompressCDi(nullptr, c.size, 0);
		Bytes got(out, c.size);
		engine._xp->freeMem(out);
		if (c.cdi.empty()) {
			ASSERT_EQ(log.messages.size(), 1u) << c.label;
			EXPECT_TRUE(log.messages[0].contains("the data does not fit the buffers")) << c.label;
		} else {
			EXPECT_EQ(got, c.cdi) << c.label;
			EXPECT_TRUE(log.messages.empty()) << c.label;
		}
		engine._curGroup = nullptr;
	}
}

TEST_F(QuonLibrary, PackerRoundTrip) {
	Bytes data = pattern(300, 3);
	data.push_back(Bytes(5000, 0x44));
	data.push_back(pattern(7, 1));
	Bytes packed = QnbWriter::pack(data);
	EXPECT_LT(packed.size(), data.size() / 4);
	Bytes out(data.size(), 0);
	engine.decompress(out.data(), out.size(), packed.data(), packed.size());
	EXPECT_EQ(out, data);
}

TEST_F(QuonLibrary, PcDecoderStaysInsideItsBuffers) {
	struct Case {
		const char *label;
		Bytes stream;
		uint32 size;
	};
	const Case cases[] = {
		{ "literal past the output", Bytes({ 0x20, 1, 2, 3 }), 2 },
		{ "literal past the input", Bytes({ 0x20, 1, 2 }), 31 },
		{ "reference before the output", Bytes({ 0x5F, 0x05, 0xE0 }), 4 },
		{ "fill past the output", Bytes({ 0xC0, 0x10, 0, 1 }), 16 },
		{ "no end", Bytes({ 0x3E, 0x01 }), 4 },
	};
	for (const Case &c : cases) {
		Bytes out(c.size + 16, 0xEE);
		Testing::WarningLog log("QuonEngine::decompress()");
		engine.decompress(out.data(), c.size, c.stream.data(), c.stream.size());
		for (uint32 i = c.size; i < out.size(); i++)
			ASSERT_EQ(out[i], 0xEE) << c.label;
		EXPECT_EQ(log.messages.size(), 1u) << c.label;
	}
}

// --- CD-i ---

class QuonLibraryCDi : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelCDi };
	QuonEngine &engine = rig.engine();
	QUONCallbacks table = callbacks();
	QUONLib *lib = nullptr;

	void SetUp() override {
		g_log = CallbackLog();
		rig.startPlatform(true);
		engine._isCDi = true;
		ASSERT_TRUE(engine.allocResourceIndex());
	}
	void TearDown() override { engine.closeQUONLib(&lib); }
	void open(const Bytes &archive) {
		Bytes disc = QnbWriter::cdi(archive);
		ASSERT_TRUE(rig.host().writeGameFile("zq10.qnb", disc.data(), disc.size()));
		ASSERT_TRUE(engine.openQUONLib(&lib, &table, "zq10.qnb"));
	}
};

TEST_F(QuonLibraryCDi, LogicalOffsetsSkipTheSectorHeaders) {
	Bytes logical = pattern(3 * 2324, 5);
	Bytes disc = rawSectors(logical);
	ASSERT_TRUE(rig.host().writeGameFile("raw.bin", disc.data(), disc.size()));
	Common::File *file = engine._xp->openFile("raw.bin", 1);
	struct Case {
		uint32 offset, length;
	};
	const Case cases[] = { { 2324, 1 }, { 2323, 1 }, { 2320, 10 }, { 0, 3 * 2324 }, { 4000, 0 } };
	for (const Case &c : cases) {
		Bytes got(c.length + 1, 0);
		ASSERT_TRUE(engine.libRead(file, c.offset, got.data(), c.length)) << c.offset;
		EXPECT_EQ(memcmp(got.data(), &logical[c.offset], c.length), 0) << c.offset;
	}
	EXPECT_EQ(disc[2352 + 24], logical[2324]);
	engine._xp->closeFile(file);
}

TEST_F(QuonLibraryCDi, StoredMemberAcrossBlocks) {
	// Member 1 (5000 bytes, stored) starts 100 bytes before the end of the first block.
	QnbWriter w;
	uint32 headerAndDirs = 16 + 16 + 2 * 16;
	w.group().member(pattern(2224 - headerAndDirs, 1), 2, QnbWriter::kStored).member(pattern(5000, 2), 2, QnbWriter::kStored);
	open(w.write());
	byte *m0 = engine.getQUONMemberCDi(lib, 0);
	ASSERT_NE(m0, nullptr);
	EXPECT_EQ(m0, engine.memberAddr(lib, 0));
	EXPECT_EQ(lib->groups[0].members[1].offset, 2224u);
	byte *m1 = engine.getQUONMemberCDi(lib, 1);
	ASSERT_NE(m1, nullptr);
	EXPECT_EQ(memcmp(m1, pattern(5000, 2).data(), 5000), 0);
	// 100, 2324, 2324 and 252 bytes: the last block read is the fourth.
	EXPECT_EQ(engine._bufferStart, 3u * 2324);
}

TEST_F(QuonLibraryCDi, ResidentGroupsAndPackedMembers) {
	QnbWriter w;
	w.group(1, 1).member(pattern(50, 1), 2).member(Bytes(600, 3), 2).member(pattern(9, 4), 2, QnbWriter::kStored);
	open(w.write());
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 0));
	EXPECT_TRUE(lib->groups[0].flags & QUONGroupEntry::kFlagResident);
	EXPECT_EQ(engine.memberAddr(lib, 1), nullptr);
	byte *m1 = engine.getQUONMemberCDi(lib, 1);
	ASSERT_NE(m1, nullptr);
	EXPECT_EQ(memcmp(m1, Bytes(600, 3).data(), 600), 0);
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
	EXPECT_EQ(memcmp(engine.memberAddr(lib, 2), pattern(9, 4).data(), 9), 0);
	// Freeing the resident data keeps the members; closing frees each group twice.
	engine.freeQUONGroup(lib, 0, 0);
	EXPECT_FALSE(lib->groups[0].flags & QUONGroupEntry::kFlagResident);
	EXPECT_NE(engine.memberAddr(lib, 1), nullptr);
	int frees = g_log.groupFrees;
	engine.closeQUONLib(&lib);
	EXPECT_EQ(g_log.groupFrees, frees + 2);
	EXPECT_EQ(g_log.typeFrees, 3);
}

// A member whose offset lies before the resident data, at its very end or far behind it is not
// read from it.
TEST_F(QuonLibraryCDi, MemberOutsideTheResidentData) {
	QnbWriter w;
	w.group().member(pattern(20, 1), 2);
	open(w.write());
	ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 0));
	QUONGroupEntry &group = lib->groups[0];
	const uint32 start = group.dataStart(), end = start + group.packedSize;
	for (uint32 offset : { start - 1, end, end + 1000 }) {
		group.members[0].offset = offset;
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::getQUONMemberCDi()");
		EXPECT_EQ(engine.getQUONMemberCDi(lib, 0), nullptr) << offset - start;
		EXPECT_EQ(log.messages.size(), 1u) << offset - start;
	}
}

// On the disc too, a member is allocated only when its library can hold it: a stored one within
// the sectors' user data (one sector of 2,324 bytes here, member 0 starting at 64), a packed
// one no larger than its codes fill; member 1 is a packed run of 1,000 bytes stored in 5.
// Members are read from the sectors or from the resident group data.
TEST_F(QuonLibraryCDi, MemberSizesTheFileCannotHold) {
	QnbWriter w;
	w.group().member(pattern(16, 1), 2, QnbWriter::kStored).member(Bytes(1000, 7), 2);
	const Bytes archive = w.write();
	ASSERT_LT(archive.size(), 2324u);
	const struct Case {
		const char *name;
		int member;
		uint32 size;
		bool resident, loads;
	} cases[] = {
		{ "stored, to the end of the sector", 0, 2324 - 64, false, true },
		{ "stored, past the end of the file", 0, 2324 - 64 + 1, false, false },
		{ "stored, 3 GB", 0, 0xC0000000, false, false },
		{ "stored, 3 GB, resident", 0, 0xC0000000, true, false },
		{ "packed, what its codes give", 1, 1000, true, true },
		{ "packed, what its codes give, streamed", 1, 1000, false, true },
		{ "packed, one more", 1, 1001, true, false },
		{ "packed, one more, streamed", 1, 1001, false, false },
		{ "packed, the most a fill of its 5 bytes could give", 1, 5 * 8192, true, false },
		{ "packed, 3 GB", 1, 0xC8000000, false, false },
	};
	for (const Case &c : cases) {
		Bytes damaged = archive;
		WRITE_BE_UINT32(&damaged[32 + 16 * c.member + 4], c.size);
		engine.closeQUONLib(&lib);
		open(damaged);
		if (c.resident) {
			ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 0)) << c.name;
		}
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::getQUONMemberCDi()");
		byte *data = engine.getQUONMemberCDi(lib, (int16)c.member);
		EXPECT_EQ(data != nullptr, c.loads) << c.name;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.name;
		if (data && c.member == 1) {
			EXPECT_EQ(data[999], 7) << c.name;
		}
	}
}

TEST_F(QuonLibraryCDi, MembersLargerThanAMemberCanBe) {
	for (const LargeMemberCase &c : kLargeMembers) {
		engine.closeQUONLib(&lib);
		open(largeMemberArchive(c, 2));
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::getQUONMemberCDi()");
		byte *data = engine.getQUONMemberCDi(lib, 0);
		EXPECT_EQ(data != nullptr, c.loads) << c.name;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.name;
		if (data) {
			EXPECT_EQ(data[c.fills * 32768 - 1], 0x5A) << c.name;
		}
	}
}

// A group's data is made resident only when the sectors' user data holds it (one sector of
// 2,324 bytes here, the group's data starting at 48), and its member list only when they hold
// that; either refused is told once naming the library.
TEST_F(QuonLibraryCDi, GroupDataTheFileCannotHold) {
	QnbWriter w;
	w.group().member(pattern(20, 1), 2, QnbWriter::kStored);
	const Bytes archive = w.write();
	ASSERT_LT(archive.size(), 2324u);
	const struct Case {
		const char *name;
		uint32 field, value;
		bool loads;
	} cases[] = {
		{ "data to the end of the sector", 4, 2324 - 48, true },
		{ "data one past the end of the file", 4, 2324 - 48 + 1, false },
		{ "data of 3 GB", 4, 0xC0000000, false },
		{ "data of the largest size", 4, 0xFFFFFFFF, false },
		{ "member list ending one past the file", 8, 2324 - 15, false },
		{ "member list at the largest offset", 8, 0xFFFFFFF0, false },
	};
	for (const Case &c : cases) {
		Bytes damaged = archive;
		WRITE_BE_UINT32(&damaged[16 + c.field], c.value);
		engine.closeQUONLib(&lib);
		open(damaged);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::");
		EXPECT_EQ(engine.getQUONGroupCDi(lib, 0, 0), c.loads) << c.name;
		EXPECT_EQ((lib->groups[0].flags & QUONGroupEntry::kFlagResident) != 0, c.loads) << c.name;
		EXPECT_EQ(lib->groups[0].residentData != nullptr, c.loads) << c.name;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.name;
	}
}

TEST_F(QuonLibraryCDi, FunctionReferences) {
	QUONCallback functions[2] = { countGroupFree, stray };
	table.groupFree = functions;
	table.groupSlotCount = 2;
	QnbWriter w;
	w.group().member(pattern(4, 0), 2, QnbWriter::kStored);
	open(w.write());
	ASSERT_NE(engine.getQUONMemberCDi(lib, 0), nullptr);
	struct Case {
		uint32 value;
		bool resolved;
	};
	const Case cases[] = { { 0, true }, { 1, true }, { 2, false }, { 0xFFFFFFFF, false } };
	for (const Case &c : cases) {
		byte field[4];
		WRITE_BE_UINT32(field, c.value);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb: QuonEngine::resolveFunction()");
		engine.resolveFunction(field);
		uint32 v = READ_UINT32(field);
		if (c.resolved) {
			ASSERT_TRUE(v & 0x80000000) << c.value;
			EXPECT_EQ(engine._resolvedFunctions[v & 0x7FFFFFFF], functions[c.value]);
		} else {
			EXPECT_EQ(v, 0u) << c.value;
		}
		EXPECT_EQ(log.messages.size(), c.value == 2 ? 1u : 0u) << c.value;
	}
	// Named again and again, as each load of a member names them: one entry per function.
	for (int i = 0; i < 1000; i++) {
		byte field[4];
		WRITE_BE_UINT32(field, (uint32)(i % 2));
		engine.resolveFunction(field);
		ASSERT_EQ(engine._resolvedFunctions[READ_UINT32(field) & 0x7FFFFFFF], functions[i % 2]) << i;
	}
	EXPECT_EQ(engine._resolvedFunctions.size(), 2u);
}

} // End of anonymous namespace
