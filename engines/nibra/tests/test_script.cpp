/*
 * Runs short assembled scripts through the engine's interpreter and checks the opcodes' effects on
 * key bits, variables, actors and requests. The rig loads a scene whose object file holds the code
 * and sets up actor slot 1 at its first address, and the tests then step that actor singly or for
 * a whole frame. A step takes the address by reference and moves it on, and returns 1 when the
 * script is finished for the frame. Fatal script errors are checked by their message, and the last
 * test covers the pool of return addresses that calls rely on.
 */
#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"

using namespace Nibra;
using NibraFixtures::ScriptAssembler;

namespace {

// A loaded scene whose main script is the assembled code; actor slot 1 (scene 1) runs it.
struct ScriptRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Actor *actor = nullptr;

	// The header argument sets counts and flags of the object file; its code is replaced by the
	// assembled script. Files a test adds itself must be written to the host before this call.
	bool load(const ScriptAssembler &code, byte version = 2, NibraFixtures::ObjectFileWriter header = {}) {
		NibraFixtures::SceneFiles files;
		files.object = header;
		files.object.code = code.bytes();
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		if (!engine->assetsLoad(0x4000, work.data()))
			return false;
		actor = engine->actorGetPtr(1);
		actor->scene = 1;
		actor->active = 1;
		// Code starts at address 20 because addresses count from the start of the object file,
		// header included. This is why the expected addresses in the tests begin at 20, or 0x14.
		actor->pc = actor->entryPc = 20;
		// Links scene 1 to actor slot 1 by hand, since the actor was not made by a spawn.
		engine->handleTableRef()[1] = 1;
		engine->setCurrentActor(1);
		return true;
	}
	// Steps the actor's script until it stops for the frame; the number of steps taken.
	int frame() {
		// The count includes the step that ended the frame, so a wait that holds gives 1. The
		// limit of 1000 keeps a script that loops from hanging the test.
		int steps = 0;
		while (steps < 1000) {
			steps++;
			if (engine->scriptStep(actor, actor->pc) == 1)
				break;
		}
		return steps;
	}
	~ScriptRig() {
		if (engine)
			engine->assetsUnload();
	}
};

TEST(NibraScript, OperandKinds) {
	ScriptRig rig;
	ScriptAssembler a;
	// The five words are at 20, 22, 24, 26 and 28. The table has 4 entries, so 30000 to 30003 name
	// entries 0 to 3 and other values stand for themselves.
	a.w(29999).w(30000).w(30003).w(30004).w(65535);
	a.pad(2047).w(0xBEEF).d(0x12345678);
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	ASSERT_EQ(e.stringTable().size(), 4u);
	e.stringTableRef()[0] = 111;
	e.stringTableRef()[3] = 333;
	EXPECT_EQ(e.scriptReadStringIndex(20), 29999u);
	EXPECT_EQ(e.scriptReadStringIndex(22), 111u);
	EXPECT_EQ(e.scriptReadStringIndex(24), 333u);
	EXPECT_EQ(e.scriptReadStringIndex(26), 30004u) << "an entry beyond the table is the raw word";
	EXPECT_EQ(e.scriptReadStringIndex(28), 65535u);
	// A word at page offset 0x7FF takes its high byte from the next page.
	EXPECT_EQ(e.scriptReadWord(2047), 0xBEEF);
	EXPECT_EQ(e.scriptReadDword(2049), 0x12345678u);
	// Address 0 is the first byte of the file header, which can be read like the code.
	EXPECT_EQ(e.scriptReadByte(0), 'N');
	EXPECT_FALSE(e.scriptFault());
	// Beyond the code area a read faults and yields 0.
	EXPECT_EQ(e.scriptReadDword(2051), 0u);
	EXPECT_TRUE(e.scriptFault());
}

// A fault of the script stops the engine naming the opcode, the address and the object file.
TEST(NibraScript, FaultsStopTheEngine) {
	struct Case {
		const char *what;
		ScriptAssembler code;
		byte version;
		const char *message;
	};
	// The reported address is the opcode's, also when an operand is what is missing: 0x14 is the
	// first instruction and 0x15 the one behind a one-byte nop. Opcode 0x48 is refused here
	// because the version is 2; version 3 knows it.
	const Case cases[] = {
		{ "undefined opcode", ScriptAssembler().b(0x27), 2,
		  "NIBRA.OBJ: Unknown script opcode 0x27 at script PC 0x00000014" },
		{ "opcode above 0x7F", ScriptAssembler().nop().b(0x80), 2,
		  "NIBRA.OBJ: Unknown script opcode 0x80 at script PC 0x00000015" },
		{ "newest-runtime jump elsewhere", ScriptAssembler().b(0x48).w(1).d(20), 2, "Unknown script opcode 0x48" },
		{ "operand beyond the code", ScriptAssembler().b(0x05).w(1), 2,
		  "NIBRA.OBJ: Script fault while executing opcode 0x05 at script PC 0x00000014" },
		{ "fetch beyond the code", ScriptAssembler().nop(), 2,
		  "NIBRA.OBJ: Script fault while fetching opcode at script PC 0x00000015" },
		{ "unknown query", ScriptAssembler().b(0x75).b(9).w(100).w(0), 3,
		  "NIBRA.OBJ: Unknown script opcode 0x75 subopcode 0x09 at script PC 0x00000014" },
		{ "older runtimes know query 1 only", ScriptAssembler().b(0x75).b(2).w(100).w(0), 2,
		  "Unknown script opcode 0x75 subopcode 0x02" },
	};
	for (const Case &c : cases) {
		// A fresh rig for each case, as the fatal error leaves the engine in the middle of a step.
		ScriptRig rig;
		ASSERT_TRUE(rig.load(c.code, c.version)) << c.what;
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.frame(); }, c.message)) << c.what;
	}
}

TEST(NibraScript, AnimationFrameOperations) {
	// Operations 4 and 5 do nothing; those above 6 stop the engine.
	struct Case {
		byte operation;
		const char *message; // null: goes on behind the two bytes
	};
	const Case cases[] = {
		{ 4, nullptr },
		{ 5, nullptr },
		{ 7, "Unknown script opcode 0x30 subopcode 0x07 at script PC 0x00000014" },
		{ 0xFF, "Unknown script opcode 0x30 subopcode 0xFF at script PC 0x00000014" },
	};
	// The smallest animation file that can be loaded: one animation whose stream ends at once.
	Common::Array<NibraFixtures::AnimEntry> anims(1);
	anims[0].stream.end();
	const NibraFixtures::Bytes anmFile = NibraFixtures::animationFile(false, anims);
	for (const Case &c : cases) {
		ScriptRig rig;
		NibraFixtures::ObjectFileWriter header;
		header.animationFile = true;
		ASSERT_TRUE(rig.host.writeGameFile("VIX/ENGLISH/ANMFILE.DAT", anmFile.data(), anmFile.size()));
		ASSERT_TRUE(rig.load(ScriptAssembler().b(0x30).b(c.operation).yield(), 3, header)) << (int)c.operation;
		// A local address, so the step's result is seen without changing the actor. Two bytes,
		// opcode and operation, take it from 20 to 22.
		uint32 pc = 20;
		if (c.message) {
			EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->scriptStep(rig.actor, pc); }, c.message));
		} else {
			EXPECT_EQ(rig.engine->scriptStep(rig.actor, pc), 0) << (int)c.operation;
			EXPECT_EQ(pc, 22u) << (int)c.operation;
		}
	}
}

TEST(NibraScript, WaitsJumpsCallsAndReturns) {
	ScriptRig rig;
	ScriptAssembler a;
	a.waitKeySet(100)                  // 20
	    .waitKeySet(0)                  // 23: key 0 never waits
	    .jumpIf(101, 2, "never")        // 26: expected 2 jumps only on key 0
	    .jumpIf(0, 2, "always")         // 34
	    .label("never").rootOff()
	    .label("always").callIf(0, 0, "sub")
	    .label("back").yield()
	    .waitKeyClear(102)
	    .yield()
	    .label("sub").keyBit(103, 1).ret();
	NibraFixtures::ObjectFileWriter header;
	header.keyBitCount = 200;
	ASSERT_TRUE(rig.load(a, 2, header));
	NibraEngine &e = *rig.engine;
	// Actor 0 serves as the witness: rootOff clears its active flag, so a flag still set shows
	// that the instruction was jumped over.
	e.actors()[0].active = 1;
	EXPECT_EQ(rig.frame(), 1);
	EXPECT_EQ(rig.actor->pc, 20u) << "a wait stays on its opcode";
	EXPECT_EQ(rig.frame(), 1);
	// Key 102 is set as well, so that the later waitKeyClear has something to wait for.
	e.keyBitSet(100);
	e.keyBitSet(102);
	const int steps = rig.frame();
	EXPECT_EQ(steps, 8) << "wait, wait, jump, jump, call, key bit, return, yield";
	EXPECT_TRUE(e.keyBitTest(103));
	EXPECT_EQ(e.actors()[0].active, 1) << "the jump over the root switch was taken";
	EXPECT_EQ(rig.actor->returnStack, 0u);
	const uint32 waitAt = rig.actor->pc;
	EXPECT_EQ(rig.frame(), 1);
	EXPECT_EQ(rig.actor->pc, waitAt) << "waits while key 102 is set";
	e.keyBitClear(102);
	// The wait now passes and the yield behind it ends the frame.
	EXPECT_EQ(rig.frame(), 2);
}

TEST(NibraScript, ReturnWithAnEmptyStackGoesToAddressZero) {
	ScriptRig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().ret()));
	uint32 pc = 20;
	// Returning 0 means the script is not stopped: the step succeeds and the next one would fetch
	// from address 0.
	EXPECT_EQ(rig.engine->scriptStep(rig.actor, pc), 0);
	EXPECT_EQ(pc, 0u);
}

TEST(NibraScript, RelativeJumpAndRootSwitch) {
	ScriptRig rig;
	// The first jump is at 20 with its operand at 21, rootOff is at 23, and the second jump is at
	// 24 with its operand at 25.
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x2B).w(0xFFFF).rootOff().b(0x2B).w(2)));
	uint32 pc = 20;
	rig.engine->actors()[0].active = 1;
	EXPECT_EQ(rig.engine->scriptStep(rig.actor, pc), 0);
	EXPECT_EQ(pc, 19u) << "offset -1 lands one byte before the opcode";
	pc = 23;
	EXPECT_EQ(rig.engine->scriptStep(rig.actor, pc), 0);
	EXPECT_EQ(pc, 24u) << "0x00 goes on with the next byte";
	EXPECT_EQ(rig.engine->actors()[0].active, 0);
	EXPECT_EQ(rig.engine->scriptStep(rig.actor, pc), 0);
	// Both results fit an offset counted in words from the operand: 21 - 2 * 1 = 19 and 25 + 2 * 2
	// = 29.
	EXPECT_EQ(pc, 25u + 4);
}

TEST(NibraScript, WaitTicksCatchesUpOverruns) {
	struct Case {
		int16 overrun;
		uint16 n;
		int16 expectWait, expectOverrun;
	};
	// The rows agree with catching up the smallest of the overrun, n - 1 and 5 ticks. Overrun 9
	// and n 3 catch up 2, leaving a wait of 1 and an overrun of 7; overrun 20 and n 10 catch up 5,
	// leaving 5 and 15. A wait other than 0 thus keeps at least one tick.
	const Case cases[] = {
		{ 9, 3, 1, 7 }, { 9, 1, 1, 9 }, { 9, 0, 0, 9 }, { 2, 10, 8, 0 }, { 20, 10, 5, 15 }, { 0, 4, 4, 0 },
	};
	for (const Case &c : cases) {
		ScriptRig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().waitTicks(c.n)));
		rig.actor->waitOverrun = c.overrun;
		EXPECT_EQ(rig.frame(), 1);
		EXPECT_EQ(rig.actor->wait, c.expectWait) << c.overrun << " " << c.n;
		EXPECT_EQ(rig.actor->waitOverrun, c.expectOverrun) << c.overrun << " " << c.n;
		EXPECT_EQ(rig.actor->pc, 23u);
	}
}

TEST(NibraScript, EnvironmentAndSceneRequests) {
	struct Case {
		uint16 n;
		uint16 mask;
		bool flush;
	};
	// 53 acts as slot 3 with the queued sounds played first, while 4 and 15 set their own bits
	// without that. 20 fits no bit of the mask and asks for nothing.
	const Case cases[] = { { 53, 1 << 3, true }, { 4, 1 << 4, false }, { 20, 0, false }, { 15, 1 << 15, false } };
	for (const Case &c : cases) {
		ScriptRig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().b(0x1F).w(c.n)));
		EXPECT_EQ(rig.frame(), 1);
		EXPECT_EQ(rig.engine->environmentSaveMask(), c.mask) << c.n;
		EXPECT_EQ(rig.engine->playQueuedSoundsFirst(), c.flush) << c.n;
	}
	ScriptRig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x20).w(4).b(0x20).w(2).b(0x20).w(3)));
	// Each request ends the frame, so three frames are needed. The pending slot goes from 4 to 2
	// and is not replaced by 3.
	rig.frame();
	rig.frame();
	rig.frame();
	EXPECT_EQ(rig.engine->pendingScene(), 2) << "the smaller slot is kept";
	EXPECT_TRUE(rig.engine->fullFrameRequested());
}

TEST(NibraScript, RandomBranchStaysInsideItsList) {
	// The weights listed add up to 3 while the total is 10, so many draws fall beyond the list.
	// Forty seeds check that such draws still end at one of the two entries.
	for (uint32 seed = 0; seed < 40; seed++) {
		ScriptRig rig;
		ScriptAssembler a;
		// Weights 1 and 2 of a total of 10, called (length 13), then code that must not be
		// taken for entries.
		a.b(0x13).b(10).b(13).b(1).ref("one").b(2).ref("two").b(200).ref("wild").label("after").yield()
		    .label("one").yield().label("two").yield().label("wild").rootOff();
		ASSERT_TRUE(rig.load(a));
		rig.engine->randomSource().setSeed(seed);
		rig.actor->pc = 20;
		rig.frame();
		// The head is 3 bytes and an entry 5, a weight and a 4-byte address. Two entries give the
		// length 3 + 10 = 13; the third, outside the list, makes 18. The yield at "after" is then
		// at 38, "one" at 39 and "two" at 40, and the address ends one beyond the yield reached.
		const uint32 one = 20 + 18 + 1, two = one + 1;
		EXPECT_TRUE(rig.actor->pc == one + 1 || rig.actor->pc == two + 1) << "seed " << seed << " pc " << rig.actor->pc;
		// The pushed address is 20 + 13 = 33, computed from the length byte and not from where the
		// entries seem to end.
		EXPECT_EQ(rig.engine->actorPopPc(rig.actor), 33u) << "returns behind the instruction";
	}
	// Total 1: always the first entry of weight 1 or more.
	ScriptRig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x13).b(1).b(0).b(0).ref("a").b(1).ref("b").label("a").rootOff().label("b").yield()));
	rig.frame();
	EXPECT_EQ(rig.actor->returnStack, 0u) << "length 0 is a jump";
}

TEST(NibraScript, VariablesAndKeyBits) {
	ScriptRig rig;
	NibraFixtures::ObjectFileWriter header;
	header.variableCount = 5;
	header.keyBitCount = 200;
	ScriptAssembler a;
	a.b(0x23).w(1).w(0xFFFE)                  // variable 1 -= 2
	    .b(0x23).w(9).w(5)                     // outside: ignored
	    .b(0x2F).b('m').w(2).w(3).w(4)         // 2 = max(3, 4): equal values take a
	    .b(0x2F).b('=').w(5).w(1)  .w(0)       // 5 = 1
	    .b(0x2F).b('?').w(5).w(3).w(4)         // unknown operation: nothing
	    .b(0x26).w(3).w(7).w(120)              // 3 >= 7: bit 120
	    .b(0x26).w(1).w(0).w(121)              // -2 >= 0: no bit 121
	    .b(0x2E).w(3).w(4).w(122)              // 3 >= 4 (equal): bit 122
	    .b(0x25).w(130).w(130)                 // clears exactly one bit
	    .b(0x2C).w(140).w(120)                 // copy a set bit
	    .b(0x2C).w(141).w(121)                 // copy a clear bit
	    .b(0x50).w(0).w(3).w(150).b(1)         // entry 0 < entry 3
	    .b(0x50).w(0).w(9).w(151).b(2)         // entry 9 is 0: equal
	    .b(0x50).w(0).w(3).w(152).b(4)         // not greater: cleared
	    .b(0x75).b(1).w(160).w(1)              // an actor with scene 1 exists
	    .b(0x75).b(1).w(161).w(3)
	    .b(0x28).w(0).b(0x29).w(0).b(0x32).w(30000).w(1).b(0x33).d(0).b(2).b(1).b(9).b(9).b(9).b(9).b(9)
	    .b(0x7F).yield();
	ASSERT_TRUE(rig.load(a, 2, header));
	NibraEngine &e = *rig.engine;
	e.scriptVariableSet(3, 7);
	e.scriptVariableSet(4, 7);
	// Values other than 0 are put in first, so that a result shows a real write. Variable 2 must
	// change from 99 to 7.
	e.scriptVariableSet(2, 99);
	// 129 and 131 are the neighbours of the one bit to be cleared. 141, 152 and 161 start set
	// because their instructions are expected to clear them, which would not show on a clear bit.
	for (uint16 k : { 129, 130, 131, 141, 152, 161 })
		e.keyBitSet(k);
	// As unsigned words -5 would be 65531 and greater than 4, so this pair tells a signed compare
	// from an unsigned one.
	e.stringTableRef()[0] = (uint16)-5;
	e.stringTableRef()[3] = 4;
	// One step for each of the 22 instructions. An opcode that took the wrong number of operand
	// bytes would shift the rest and change the count or fault.
	EXPECT_EQ(rig.frame(), 22);
	EXPECT_EQ(e.scriptVariableGet(1), (uint16)-2);
	EXPECT_EQ(e.scriptVariableGet(2), 7);
	EXPECT_EQ(e.scriptVariableGet(5), (uint16)-2);
	EXPECT_EQ(e.scriptVariableGet(9), 0);
	EXPECT_TRUE(e.keyBitTest(120));
	EXPECT_FALSE(e.keyBitTest(121));
	EXPECT_TRUE(e.keyBitTest(122));
	EXPECT_TRUE(e.keyBitTest(129));
	EXPECT_FALSE(e.keyBitTest(130));
	EXPECT_TRUE(e.keyBitTest(131));
	EXPECT_TRUE(e.keyBitTest(140));
	EXPECT_FALSE(e.keyBitTest(141));
	EXPECT_TRUE(e.keyBitTest(150)) << "signed compare";
	EXPECT_FALSE(e.keyBitTest(151)) << "-5 is not equal to an absent entry";
	EXPECT_FALSE(e.keyBitTest(152));
	EXPECT_TRUE(e.keyBitTest(160));
	EXPECT_FALSE(e.keyBitTest(161));
}

TEST(NibraScript, NewestRuntimeQueries) {
	ScriptRig rig;
	ScriptAssembler a;
	a.b(0x75).b(2).w(120).w(0).b(0x75).b(14).w(121).w(2).b(0x75).b(14).w(122).w(30).b(0x75).b(13).w(123).w(0)
	    .b(0x48).w(124).ref("clear").rootOff().label("clear").b(0x49).w(125).ref("set").rootOff().label("set").yield();
	// One of the queries looks for this file, so it is written before the engine is made.
	ASSERT_TRUE(rig.host.writeGameFile("VIX/ENGLISH/nibra.htm", "x"));
	NibraFixtures::ObjectFileWriter header;
	header.keyBitCount = 200;
	ASSERT_TRUE(rig.load(a, 3, header));
	NibraEngine &e = *rig.engine;
	e.setInputDevice(2);
	// 123 is set so that a query answering no is seen to clear it. 124 stays clear for the jump of
	// 0x48, and 125 is set for that of 0x49.
	e.keyBitSet(123);
	e.keyBitSet(125);
	e.actors()[0].active = 1;
	rig.frame();
	EXPECT_FALSE(e.keyBitTest(120)) << "device 2 is not the toy keyboard";
	EXPECT_TRUE(e.keyBitTest(121));
	EXPECT_TRUE(e.keyBitTest(122)) << "nibra.htm is there";
	EXPECT_FALSE(e.keyBitTest(123));
	EXPECT_EQ(e.actors()[0].active, 1) << "both jumps taken";
}

TEST(NibraScript, ReturnAddressPool) {
	ScriptRig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	Actor *a = e.actorGetPtr(1);
	Actor *b = e.actorGetPtr(2);
	// Each actor keeps its newest address in its record; the older ones of all actors share
	// the pool's 199 cells.
	ASSERT_TRUE(e.actorSetPc(b, 0x500));
	// One address in the record and 199 in the pool make 200, so only the push with i = 200 is
	// refused.
	for (uint32 i = 0; i < 201; i++) {
		const bool ok = e.actorSetPc(a, 0x1000 + i);
		if (i < 200) {
			ASSERT_TRUE(ok) << i;
		} else {
			EXPECT_FALSE(ok) << "the pool is full: refused";
		}
	}
	// This actor holds one address already; a second would have to move the first into a cell, and
	// there is none.
	EXPECT_FALSE(e.actorSetPc(b, 0x600));
	EXPECT_EQ(e.actorPopPc(b), 0x500u);
	EXPECT_EQ(e.actorPopPc(b), 0u);
	// Addresses come back newest first, from 0x1000 + 199 down. The refused push has left nothing
	// behind.
	for (uint32 i = 200; i-- > 0;)
		ASSERT_EQ(e.actorPopPc(a), 0x1000 + i) << i;
	EXPECT_EQ(e.actorPopPc(a), 0u);
	// All cells are free again: the chain from cell 0 reaches every cell once.
	EXPECT_TRUE(e.actorSetPc(a, 0x2000));
	EXPECT_TRUE(e.actorSetPc(a, 0x2001));
	// The top byte of the return stack word is the cell with the next older address and the low 24
	// bits are the newest address. Cell 0 means that there is no older one.
	const uint32 cell = a->returnStack >> 24;
	ASSERT_GT(cell, 0u);
	// Cells are 4 bytes each. The pool is read here without packing first, so a push writes
	// straight into the scene block.
	const uint32 at = e.layoutWord(3) + cell * 4;
	EXPECT_EQ(READ_LE_UINT32(e.sceneBlock().data() + at), 0x2000u) << "the pool image in the scene block";
	// An address of 2^24 would run into the byte that holds the cell number.
	EXPECT_FALSE(e.actorSetPc(a, 0x1000000)) << "addresses stay below 2^24";
}

} // End of anonymous namespace
