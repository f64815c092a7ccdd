// The object model (objects, grid cells, the pool, the grid arrays) and the action tables with
// their parser and dump.

#include <gtest/gtest.h>

#include "common/fs.h"
#include "testing/testing.h"

#include "fixtures/action_table_writer.h"
#include "fixtures/vm_assembler.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// Pointers to records are held across growth, so the pool must add blocks and never reallocate old
// ones. The second template argument is a shift: 1 << 6 gives 64 records a block, and the mask 63
// picks the slot within it.
TEST(VemraObjects, PoolGrowsInBlocksWithoutMovingRecords) {
	Pool<Object, 6> pool;
	EXPECT_EQ(64u, pool.blockSize);
	EXPECT_EQ(63u, pool.blockMask);
	pool.alloc(0);
	EXPECT_EQ(0u, pool.blockCount());
	// The argument is a total, not an addition: after room for 64, asking for 65 adds one block
	// and makes 2.
	pool.alloc(64);
	EXPECT_EQ(1u, pool.blockCount());
	pool.alloc(65);
	EXPECT_EQ(2u, pool.blockCount());
	// Drops the two blocks reserved above; with them still there the count expected in the loop, 1
	// for the first 64 records, would not hold.
	pool.free();

	Common::Array<Object *> addresses;
	// 64 * 20 + 1 is 1281 records: twenty full blocks and a single record that opens the 21st.
	for (int i = 0; i < 64 * 20 + 1; i++) {
		Object &o = pool.emplace_back();
		o.index = (int16)i;
		// Gives the records contents that differ from a new object's, so that a slot handed out
		// again after free() without being rebuilt would show in the last check.
		o.storage.resize(3, (byte)i);
		addresses.push_back(&o);
		// Record 63 still fits in block 1; record 64 gives 64 / 64 + 1 = 2.
		EXPECT_EQ((uint32)i / 64 + 1, pool.blockCount()) << i;
	}
	EXPECT_EQ(21u, pool.blockCount());
	for (uint i = 0; i < addresses.size(); i++) {
		ASSERT_EQ(addresses[i], &pool[i]) << i;
		EXPECT_EQ((int16)i, pool[i].index);
	}
	EXPECT_EQ(addresses[0], &pool.front());
	EXPECT_EQ(addresses.back(), &pool.back());

	pool.free();
	EXPECT_EQ(0u, pool.size());
	EXPECT_TRUE(pool.empty());
	EXPECT_EQ(0u, pool.blockCount());
	Object &fresh = pool.emplace_back();
	EXPECT_EQ(1u, pool.blockCount());
	EXPECT_EQ(-1, fresh.spriteId);
	EXPECT_TRUE(fresh.storage.empty());
}

TEST(VemraObjects, DefaultsKindsAndGrid) {
	const Object o;
	EXPECT_EQ(0, o.flags);
	EXPECT_EQ(-1, o.seqId);
	EXPECT_EQ(-1, o.frame);
	EXPECT_EQ(-1, o.frameCount);
	EXPECT_EQ(-1, o.ownerIndex);
	EXPECT_EQ(-1, o.baseGfx);
	EXPECT_EQ(-1, o.linkedGfx);
	EXPECT_EQ(nullptr, o.imagePos);

	// In these rows both low bits set mean an action object, bit 0 alone a graphic one. Static
	// needs bit 7 without bit 6 and one of those two kinds: 0x81 is static, 0xC1 and the bare 0x80
	// are not. Overlay needs bits 5, 6 and 7 on a graphic object, so 0xA1 and 0xE3 both fail.
	const struct {
		uint8 flags;
		bool action, graphic, overlay, isStatic;
	} cases[] = {
		{ 0x00, false, false, false, false },
		{ 0x03, true, false, false, false },
		{ 0x07, true, false, false, false },
		{ 0x83, true, false, false, true },
		{ 0x81, false, true, false, true },
		{ 0xC1, false, true, false, false },
		{ 0xE1, false, true, true, false },
		{ 0xA1, false, true, false, true },
		{ 0xE3, true, false, false, false },
		{ 0x80, false, false, false, false },
	};
	for (const auto &c : cases) {
		Object x;
		x.flags = c.flags;
		SCOPED_TRACE(c.flags);
		EXPECT_EQ(c.action, x.isActionObject());
		EXPECT_EQ(c.graphic, x.isGraphicObject());
		EXPECT_EQ(c.overlay, x.isOverlayObject());
		EXPECT_EQ(c.isStatic, x.isStaticObject());
	}

	Array2D<ObjState> grid;
	grid.resize(10, 4);
	EXPECT_EQ(40u, grid.data.size());
	EXPECT_EQ(Common::Point(10, 4), grid.sizes());
	// Cells are stored row by row: x 3, y 2 in a grid 10 wide is 2 * 10 + 3 = 23.
	grid.data[23] = ObjState(7, 0, 15);
	EXPECT_EQ(7, grid.at(3, 2).typeId);
	EXPECT_EQ(7, grid.at(Common::Point(3, 2)).typeId);
	EXPECT_EQ(0, grid.at(0, 0).typeId);
	Array2D<uint8> big;
	big.resize(Common::Point(300, 300));
	// 90000 cells are more than a 16-bit index can reach. The cast below wraps 65541 to 5 before
	// the call, so the flat accessor returns cell 5.
	big.data[5] = 9;
	EXPECT_EQ(9, big.at((uint16)(65536 + 5)));
	grid.clear();
	EXPECT_EQ(Common::Point(0, 0), grid.sizes());
	EXPECT_TRUE(grid.data.empty());

	const ObjectAction type;
	// -1 stands for "no script"; the dump test below relies on it, leaving script1 or script2
	// unset to keep it out of the listing.
	EXPECT_EQ(-1, type.script1);
	EXPECT_EQ(-1, type.script2);
}

// The offsets are signed, so a table byte of 0xFF has to come back as -1.
void expectEntry(const ActEntry &e, uint8 typeId, uint8 flags, uint8 direction, int8 x, int8 y) {
	EXPECT_EQ(typeId, e.typeId);
	EXPECT_EQ(flags, e.flags);
	EXPECT_EQ(direction, e.direction);
	EXPECT_EQ(x, e.x);
	EXPECT_EQ(y, e.y);
}

// Callers often pass a temporary array that is gone by the time they look at the result, so the
// parsed lists must own their entries and not point into the bytes.
Actions parsed(const Common::Array<byte> &bytes) {
	Actions a;
	a.conditionScript = 0x500; // parse leaves the script addresses alone
	a.parse(bytes.data(), bytes.size());
	EXPECT_EQ(0x500, a.conditionScript);
	return a;
}

TEST(VemraActions, ParsesHeadsEntriesAndGroups) {
	{
		// Four bytes are a complete head: flags, the packed byte, then the x and y of the move.
		// With no flag set no group is looked for.
		const Actions a = parsed(Common::Array<byte>{ 0, 0, 0, 0 });
		EXPECT_EQ(0, a.flags);
		EXPECT_EQ(0, a.altCount);
		EXPECT_TRUE(a.conditions.empty());
		EXPECT_TRUE(a.actions.empty());
		expectEntry(a.moveEntry, 0, 0, 0, 0, 0);
	}
	{
		// Byte 1 of 0x83: three alternatives, moving left; the entry 05 4E FF 01.
		const Actions a = parsed(Common::Array<byte>{ 0x02 | 0x04, 0x83, 0xFF, 0x02, 1, 0, 1, 9, 0x05, 0x4E, 0xFF, 0x01 });
		// 0x83 splits into 0x83 & 3 = 3 alternatives and the high nibble 8 as direction. An entry
		// packs its second byte differently: 0x4E is direction 4 in the high nibble and flags 14
		// in the whole low one.
		EXPECT_EQ(3, a.altCount);
		expectEntry(a.moveEntry, 0, 0, 8, -1, 2);
		ASSERT_EQ(1u, a.conditions.size());
		EXPECT_EQ(9, a.conditions[0].type);
		ASSERT_EQ(1u, a.conditions[0].entries.size());
		expectEntry(a.conditions[0].entries[0], 5, 14, 4, -1, 1);
	}
	{
		// Bits 2 and 3 of byte 1 are ignored.
		const Actions a = parsed(Common::Array<byte>{ 0, 0x8E, 0, 0 });
		EXPECT_EQ(2, a.altCount);
		EXPECT_EQ(8, a.moveEntry.direction);
	}
	{
		// Flags 0x12: a condition group without its last bit is followed by a second one,
		// then the action groups; both script placeholders are skipped.
		const Common::Array<byte> bytes = ActionTableWriter(0x1B, 0)
		    .script()
		    .group(4, { { 1, 2, 1, 0, -1 } }, false)
		    .group(0x20, { { 2, 0, 2, 1, 0 }, { 3, 1, 4, 0, 1 } }, true)
		    .script()
		    .group(2, { { 7, 0, 15, 0, 0 } }, false)
		    .group(3, { { 8, 0, 1, 1, 1 } }, true)
		    .group(3, { { 99, 0, 1, 1, 1 } }, true) // after the last group: not read
		    .bytes();
		// 0x1B is 0x12 plus bits 0x01 and 0x08, which go with the two placeholders. If one were
		// not skipped, the groups after it would be read from the wrong position. An entry of type
		// 99 marks data that must stay unread.
		const Actions a = parsed(bytes);
		ASSERT_EQ(2u, a.conditions.size());
		EXPECT_EQ(4, a.conditions[0].type);
		EXPECT_EQ(0x20, a.conditions[1].type);
		ASSERT_EQ(2u, a.conditions[1].entries.size());
		expectEntry(a.conditions[1].entries[1], 3, 1, 4, 0, 1);
		ASSERT_EQ(2u, a.actions.size());
		expectEntry(a.actions[0].entries[0], 7, 0, 15, 0, 0);
		expectEntry(a.actions[1].entries[0], 8, 0, 1, 1, 1);
	}
	{
		// A type-0 group with two alternatives: the second has its own count; the group ends
		// the list whatever its last-group byte says.
		const Common::Array<byte> bytes = ActionTableWriter(0x10, 2)
		    .group(0, { { 1, 0, 1, 0, 1 } }, false)
		    .alternativeCount(2)
		    .entries({ { 2, 0, 2, 1, 0 }, { 3, 0, 4, -1, 0 } })
		    .group(3, { { 99, 0, 1, 1, 1 } }, true)
		    .bytes();
		// The first alternative takes its count from the group's own head. The entries go to the
		// alternatives lists, which leaves the group itself empty, and the third list stays unused
		// as the head announces only two.
		const Actions a = parsed(bytes);
		ASSERT_EQ(1u, a.actions.size());
		EXPECT_EQ(0, a.actions[0].type);
		EXPECT_TRUE(a.actions[0].entries.empty());
		ASSERT_EQ(1u, a.alternatives[0].size());
		expectEntry(a.alternatives[0][0], 1, 0, 1, 0, 1);
		ASSERT_EQ(2u, a.alternatives[1].size());
		expectEntry(a.alternatives[1][1], 3, 0, 4, -1, 0);
		EXPECT_TRUE(a.alternatives[2].empty());
	}
	{
		// With no alternatives a type-0 group reads nothing and ends the list.
		const Actions a = parsed(ActionTableWriter(0x10, 0).group(0, { { 1, 0, 1, 0, 1 } }, false)
		                             .group(3, { { 5, 0, 1, 0, 0 } }, true).bytes());
		// The one action is the type-0 group itself; the entry bytes behind its head are neither
		// stored nor taken for another group.
		ASSERT_EQ(1u, a.actions.size());
		EXPECT_TRUE(a.alternatives[0].empty());
	}
	{
		// Parsing again starts from empty lists.
		Actions a;
		const Common::Array<byte> bytes = ActionTableWriter(0x02, 0)
		    .group(1, { { 4, 0, 1, 0, 0 } }, true)
		    .group(3, { { 5, 0, 1, 0, 0 } }, true)
		    .bytes();
		a.parse(bytes.data(), bytes.size());
		// Without clearing first, this second pass would leave two conditions.
		a.parse(bytes.data(), bytes.size());
		EXPECT_EQ(1u, a.conditions.size());
		EXPECT_EQ(0u, a.actions.size()); // flags 0x02: no action groups
	}
	{
		// Data that ends without the last group's byte, or inside a group, stops there.
		Common::Array<byte> bytes = ActionTableWriter(0x12, 0).group(1, { { 1, 0, 1, 0, 0 }, { 2, 0, 1, 0, 0 } }, false).bytes();
		// An entry is four bytes, so this cuts the second one in half: it is dropped while the
		// complete first one is kept.
		bytes.resize(bytes.size() - 2);
		const Actions a = parsed(bytes);
		ASSERT_EQ(1u, a.conditions.size());
		EXPECT_EQ(1u, a.conditions[0].entries.size());
		// Here even the head is cut short: the flags ask for both kinds of group, but no data
		// follows.
		const Actions b = parsed(Common::Array<byte>{ 0x12 });
		EXPECT_TRUE(b.conditions.empty());
	}
}

// The dump disassembles out of the engine's own VM, so the scripts have to be loaded there before
// dumpActions() runs.
TEST(VemraActions, DumpListsEveryScript) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	e.vm.setDumpDir(Common::Path(host.rootDir()));
	e.currentModule = 3;
	Assembler a(0x100);
	a.op(MOV_EAX, 1).op(EXIT);
	a.load(e.vm);
	Assembler b(0x200);
	b.op(INC).op(EXIT);
	b.load(e.vm);

	ObjectAction t0;
	t0.actType = 1;
	t0.mask = 0xFF;
	t0.priority = 0x10;
	t0.storageSize = 4;
	t0.script1 = 0x100;
	Actions table;
	// This table's flags stay 0 and its script is still listed: tables inside an object type go by
	// the address being set, unlike those in scriptActions further down.
	table.actionScript = 0x200;
	t0.actions.push_back(table);
	// A table without scripts still gets its "subscript 1" heading, with nothing below it.
	t0.actions.push_back(Actions());
	e.objectTypes.push_back(t0);
	ObjectAction t1;
	t1.script2 = 0x200;
	e.objectTypes.push_back(t1);
	Actions byFlags;
	byFlags.flags = kActConditionScript;
	byFlags.conditionScript = 0x100;
	byFlags.actionScript = 0x200; // not listed: its flag bit is clear
	e.scriptActions.push_back(byFlags);
	// Leaves no trace in the file, not even a "SubAct 1" heading.
	Actions unflagged;
	unflagged.conditionScript = 0x100; // listed by the flag bits only
	unflagged.actionScript = 0x200;
	e.scriptActions.push_back(unflagged);

	Testing::WarningLog log;
	e.dumpActions();
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_STREQ("Actions saved into actions_3.txt", log.messages[0].c_str());

	// The file is looked for in a "dumps" folder below the folder set above, and the 3 in its name
	// is currentModule.
	Common::FSNode node(Common::Path(host.rootDir() + "/dumps/actions_3.txt"));
	Common::ScopedPtr<Common::SeekableReadStream> in(node.createReadStream());
	ASSERT_TRUE(in);
	Common::String text;
	while (in->pos() < in->size())
		text += (char)in->readByte();
	const char *hashes = "\n\n#############################################\n\n";
	// Mask and priority are printed in hexadecimal, 0xFF as ff and 0x10 as 10. MOV EAX takes five
	// bytes, which puts its EXIT at 105, while the one-byte INC puts the other at 201.
	const Common::String expected = Common::String("Act 0 : actType 1 mask ff priority 10 storage size 4\n") +
	                                "Script1 : \n00000100: MOV EAX, 1\n00000105: EXIT\n\n" +
	                                "subscript 0 : \naction : \n00000200: INC EAX\n00000201: EXIT\n\n" +
	                                "subscript 1 : \n" + hashes +
	                                "Act 1 : actType 0 mask 0 priority 0 storage size 0\n" +
	                                "Script2 : \n00000200: INC EAX\n00000201: EXIT\n\n" + hashes +
	                                "SubAct 0 condition : \n00000100: MOV EAX, 1\n00000105: EXIT\n\n";
	EXPECT_STREQ(expected.c_str(), text.c_str());

	// A plain file occupies the path of the dump folder, so the folder cannot be made. This is
	// fatal here, whereas the VM's opLog() carries on and returns its text.
	host.writeGameFile("blocker", "x");
	e.vm.setDumpDir(Common::Path(host.gameDir() + "/blocker"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.dumpActions(); }, "Cannot create actions dump file"));
}

} // End of anonymous namespace
