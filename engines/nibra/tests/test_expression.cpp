/*
 * Runs expressions and string table instructions through the engine's interpreter, on scenes
 * written and loaded by a rig. The bytes sit at offset 20, and a program counter passed by
 * reference shows how far evaluation went. Faults such as a division by zero return 0 and raise
 * scriptFault(), while an unknown opcode or a bad string table target ends in a fatal error.
 */
#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::ScriptAssembler;

namespace {

// Loads a scene whose code area holds the expression at offset 20 and evaluates it.
struct ExprRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;

	bool load(const Bytes &code, byte version = 2) {
		NibraFixtures::SceneFiles files;
		files.object.code = code;
		files.object.stringCount = 5;
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		if (!engine->assetsLoad(0x4000, work.data()))
			return false;
		// Actors: slot 1 (scene 1) at (10, -3) below slot 2 (scene 2) at (100, 50).
		Actor &a = engine->actors()[1];
		a.scene = 1;
		// Positions are fixed point with 12 fraction bits, so 10 is stored as 40960. The parent's
		// place is added for absolute values: x is 10 + 100 = 110 and y is -3 + 50 = 47.
		a.x = 10 << 12;
		// Multiplied because shifting a negative value left is undefined before C++20.
		a.y = -3 * 4096;
		a.parent = 2;
		// Wider than 16 bits: an expression reads back just the low word, 0x55.
		a.selector = 0x10055;
		Actor &p = engine->actors()[2];
		p.scene = 2;
		p.x = 100 << 12;
		p.y = 50 << 12;
		engine->handleTableRef()[1] = 1;
		engine->handleTableRef()[2] = 2;
		for (uint i = 0; i < engine->stringTable().size(); i++)
			engine->stringTableRef()[i] = (uint16)(1000 + i);
		return true;
	}
	~ExprRig() {
		// Runs before the members are destroyed, so the work buffer given to assetsLoad() still
		// exists during unloading.
		if (engine)
			engine->assetsUnload();
	}
};

TEST(NibraExpression, Values) {
	struct Case {
		const char *what;
		Bytes code;
		int16 result;
		uint32 length; // bytes consumed
	};
	// Opcode 1 pushes the little-endian word after it and 0x0D ends the expression: in the first
	// row 7 and 3 are pushed, 9 subtracts, and all 8 bytes are consumed. Results are 16 bits wide,
	// so 256 * 256 gives 0 and -32768 / -1 gives -32768 again. The indexed read takes entry 1 + 3,
	// which the rig filled with 1004.
	const Case cases[] = {
		{ "7 - 3", NibraFixtures::bytesOf({ 1, 7, 0, 1, 3, 0, 9, 0x0D }), 4, 8 },
		{ "two left: the first pushed", NibraFixtures::bytesOf({ 1, 5, 0, 3, 6, 0, 0x0D }), 5, 7 },
		{ "empty stack", NibraFixtures::bytesOf({ 0x0D }), 0, 1 },
		{ "string entry", NibraFixtures::bytesOf({ 2, 3, 0, 0x0D }), 1003, 4 },
		{ "string entry at the table's size", NibraFixtures::bytesOf({ 2, 6, 0, 0x0D }), 0, 4 },
		{ "-7 / 2", NibraFixtures::bytesOf({ 0x15, 0xF9, 0xFF, 1, 2, 0, 0x0B, 0x0D }), -3, 8 },
		{ "-7 rem 2", NibraFixtures::bytesOf({ 0x15, 0xF9, 0xFF, 1, 2, 0, 0x0E, 0x0D }), -1, 8 },
		{ "-32768 / -1", NibraFixtures::bytesOf({ 1, 0, 0x80, 1, 0xFF, 0xFF, 0x0B, 0x0D }), -32768, 8 },
		{ "product wraps", NibraFixtures::bytesOf({ 1, 0, 1, 1, 0, 1, 0x0A, 0x0D }), 0, 8 },
		{ "indexed read", NibraFixtures::bytesOf({ 1, 1, 0, 1, 3, 0, 0x0C, 0x0D }), 1004, 8 },
		{ "underflow empties the stack", NibraFixtures::bytesOf({ 1, 9, 0, 8, 1, 2, 0, 0x0D }), 2, 8 },
		{ "actor x", NibraFixtures::bytesOf({ 0x10, 1, 0, 0x0D }), 10, 4 },
		{ "running actor y", NibraFixtures::bytesOf({ 0x11, 0, 0, 0x0D }), -3, 4 },
		{ "absolute x", NibraFixtures::bytesOf({ 0x12, 1, 0, 0x0D }), 110, 4 },
		{ "absolute y", NibraFixtures::bytesOf({ 0x13, 0, 0, 0x0D }), 47, 4 },
		{ "selector", NibraFixtures::bytesOf({ 0x14, 1, 0, 0x0D }), 0x55, 4 },
		{ "random scale of 1", NibraFixtures::bytesOf({ 1, 1, 0, 0x16, 0x0D }), 0, 5 },
		{ "random scale of 0", NibraFixtures::bytesOf({ 1, 0, 0, 0x16, 0x0D }), 0, 5 },
	};
	for (const Case &c : cases) {
		ExprRig rig;
		ASSERT_TRUE(rig.load(c.code)) << c.what;
		uint32 pc = 20;
		// Operand 0 of an actor opcode means the running actor, here the 1 passed as second
		// argument.
		EXPECT_EQ(rig.engine->scriptEvalExpr(pc, 1), c.result) << c.what;
		EXPECT_EQ(pc, 20 + c.length) << c.what;
		EXPECT_FALSE(rig.engine->scriptFault()) << c.what;
	}
}

TEST(NibraExpression, RandomScaleStaysBelowTheTop) {
	ExprRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::bytesOf({ 1, 10, 0, 0x16, 0x0D })));
	bool seen[10] = {};
	// If the ten values are equally likely, the chance that 400 draws miss one is about 10 *
	// 0.9^400, far below one in a billion.
	for (int i = 0; i < 400; i++) {
		uint32 pc = 20;
		const int16 v = rig.engine->scriptEvalExpr(pc, 1);
		// Has to stop the test on failure, since a value outside 0 to 9 would index past seen.
		ASSERT_GE(v, 0);
		ASSERT_LT(v, 10);
		seen[v] = true;
	}
	for (int v = 0; v < 10; v++)
		EXPECT_TRUE(seen[v]) << v;
}

TEST(NibraExpression, FaultsAndUndefinedOpcodes) {
	struct Case {
		const char *what;
		Bytes code;
		byte version;
	};
	const Case faults[] = {
		{ "division by zero", NibraFixtures::bytesOf({ 1, 1, 0, 1, 0, 0, 0x0B, 0x0D }), 2 },
		{ "remainder by zero", NibraFixtures::bytesOf({ 1, 1, 0, 1, 0, 0, 0x0E, 0x0D }), 2 },
		{ "missing actor", NibraFixtures::bytesOf({ 0x10, 4, 0, 0x0D }), 2 },
		{ "no end before the code area ends", NibraFixtures::bytesOf({ 1, 1, 0 }), 2 },
	};
	for (const Case &c : faults) {
		ExprRig rig;
		ASSERT_TRUE(rig.load(c.code, c.version)) << c.what;
		uint32 pc = 20;
		EXPECT_EQ(rig.engine->scriptEvalExpr(pc, 1), 0) << c.what;
		EXPECT_TRUE(rig.engine->scriptFault()) << c.what;
	}
	const Case fatal[] = {
		{ "0x17 below the newest runtime", NibraFixtures::bytesOf({ 0x17, 0x0D }), 2 },
		{ "0x22 in the newest runtime", NibraFixtures::bytesOf({ 0x22, 0x0D }), 3 },
		{ "0x04", NibraFixtures::bytesOf({ 1, 1, 0, 0x04, 0x0D }), 3 },
	};
	for (const Case &c : fatal) {
		ExprRig rig;
		ASSERT_TRUE(rig.load(c.code, c.version)) << c.what;
		uint32 pc = 20;
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->scriptEvalExpr(pc, 1); }, "Unknown expression opcode 0x"))
			<< c.what;
	}
	ExprRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::bytesOf({ 0x01, 110, 0, 0x1E, 0x20, 0x0D }), 3));
	uint32 pc = 20;
	EXPECT_EQ(rig.engine->scriptEvalExpr(pc, 1), 320);
}

TEST(NibraExpression, StackHoldsSixtyFourValues) {
	Bytes code;
	for (int i = 0; i < 70; i++) {
		code.push_back(1);
		Testing::appendLE16(code, i + 1);
	}
	// 63 additions fold 64 values into one, 1 + ... + 64 = 2080. Had all 70 stayed, seven values
	// would be left and the result would be the first pushed, 1.
	for (int i = 0; i < 63; i++)
		code.push_back(8);
	code.push_back(0x0D);
	ExprRig rig;
	ASSERT_TRUE(rig.load(code));
	uint32 pc = 20;
	EXPECT_EQ(rig.engine->scriptEvalExpr(pc, 1), 64 * 65 / 2) << "values beyond the 64th are dropped";
	// Dropped pushes still consume their operands: 70 * 3 + 63 + 1 = 274 bytes.
	EXPECT_EQ(pc, 20 + code.size());
}

TEST(NibraExpression, StringTableInstructions) {
	ScriptAssembler a;
	a.b(0x76).w(4).b(1).w(77).b(0x0D)   // entry 4 = 77
	    .b(0x77).w(2).b(2).w(4).b(0x0D) // entry 2 + entry 1 (1) = 3: entry 3 = entry 4
	    .yield();
	// Carried across both steps: the first instruction is 7 bytes long, so the second step starts
	// at 27.
	uint32 pc = 20;
	{
		ExprRig rig;
		ASSERT_TRUE(rig.load(a.bytes()));
		NibraEngine &e = *rig.engine;
		// Replaces the rig's 1001, so that the target 2 + 1 stays inside the table.
		e.stringTableRef()[1] = 1;
		e.setCurrentActor(1);
		EXPECT_EQ(e.scriptStep(e.actorGetPtr(1), pc), 0);
		EXPECT_EQ(e.stringTable()[4], 77);
		EXPECT_EQ(e.scriptStep(e.actorGetPtr(1), pc), 0);
		EXPECT_EQ(e.stringTable()[3], 77);
	}
	// The target is 5 + 1 = 6, just past the table. An expression that reads entry 6 yields 0, but
	// storing there is fatal.
	ExprRig bad;
	ASSERT_TRUE(bad.load(ScriptAssembler().b(0x77).w(5).b(1).w(1).b(0x0D).bytes()));
	bad.engine->stringTableRef()[1] = 1;
	pc = 20;
	EXPECT_TRUE(Testing::expectFatalError([&] { bad.engine->scriptStep(bad.engine->actorGetPtr(1), pc); },
	                                      "Script opcode 0x77 references invalid string table entry 6"));
}

} // End of anonymous namespace
