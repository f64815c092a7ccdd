// The byte-code interpreter on code from the assembler, laid out by the project's own opcode
// property table: flags, expressions, function lists, switches, subroutines, the sentence of
// verbs, the requests it queues, and its save block.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/bytecode.h"
#include "fixtures/script_services.h"
#include "veltrink/memmap.h"
#include "veltrink/script.h"
#include "veltrink/util.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// A selector: byte index, bit offset from the byte's top bit, width.
uint16 sel(uint16 byte, uint16 offset, uint16 width) {
	return (uint16)(byte << 7 | offset << 4 | (width - 1));
}

class VeltrinkScript : public ::testing::Test {
protected:
	VeltrinkScript() {
		MemMapping::initMapping(0);
		ResidentBuilder resident;
		placeOpcodeProperties(resident);
		_residentBytes = resident.build();
		_resident = ResourcePointer((const uint8 *)_residentBytes.data(), _residentBytes.size(), 0xD400, 0xD400);
		_engine.reset(new ScriptEngine(&queue, &services, _resident));
	}

	void load(const Assembler &code, const char *function = "main") {
		const Bytes bytes = code.build();
		state.script.data.reset(new uint8[bytes.size()]);
		memcpy(state.script.data.get(), bytes.data(), bytes.size());
		state.script.dataSize = bytes.size();
		state.script.function = (uint16)code.at(function);
	}
	// Runs the current function and post-processes it, the way the main state machine does.
	bool runOnce() {
		queue.reset();
		engine().run(state.script);
		return engine().postProcess(state.script);
	}
	Common::Array<uint16> words() const {
		Common::Array<uint16> w;
		for (uint32 i = 0; i < queue.wordCount(); i++)
			w.push_back(queue.word(i));
		return w;
	}
	uint16 flag(uint16 s) const {
		uint16 v;
		_engine->getFlags(s, v);
		return v;
	}
	ScriptEngine &engine() { return *_engine; }

	RecordingServices services;
	CmdQueue queue;
	GameState state;

private:
	Bytes _residentBytes;
	ResourcePointer _resident;
	Common::ScopedPtr<ScriptEngine> _engine;
};

typedef Common::Array<uint16> Words;

Words wordsOf(std::initializer_list<uint16> w) {
	Words out;
	for (uint16 v : w)
		out.push_back(v);
	return out;
}

TEST_F(VeltrinkScript, OpcodeTableComesFromTheEdition) {
	// The 50-Hz edition's table lies 16 bytes further on: built there, the engine finds it.
	MemMapping::initMapping(1);
	ResidentBuilder resident;
	placeOpcodeProperties(resident, true);
	const Bytes bytes = resident.build();
	ResourcePointer p((const uint8 *)bytes.data(), bytes.size(), 0xD400, 0xD400);
	CmdQueue q;
	RecordingServices s;
	ScriptEngine e(&q, &s, p);
	GameState st;
	// Opcode 2 takes a flag and a word: read from anywhere else the kinds would not fit.
	e.setFlags(sel(1, 0, 8), 4);
	Assembler a;
	a.label("main").op(2).w(sel(1, 0, 8)).w(10);
	const Bytes code = a.build();
	st.script.data.reset(new uint8[code.size()]);
	memcpy(st.script.data.get(), code.data(), code.size());
	st.script.dataSize = code.size();
	e.run(st.script);
	EXPECT_EQ(14, e.result());
	MemMapping::initMapping(0);
	// A resident block too short for the table is refused.
	const Bytes tooShort = BlockBuilder(0xD400, 0x16CDC - 0xD400 + 100).build();
	ResourcePointer shortPtr((const uint8 *)tooShort.data(), tooShort.size(), 0xD400, 0xD400);
	EXPECT_TRUE(Testing::expectFatalError(
		[&]() {
			ScriptEngine refused(&q, &s, shortPtr);
			(void)refused;
		},
		"makeOpcodeTable"));
}

TEST_F(VeltrinkScript, FlagFields) {
	// A 16-bit field at bit offset 7 spans three bytes and touches exactly its 16 bits.
	const uint16 wide = sel(10, 7, 16);
	engine().setFlags(wide, 0xFFFF);
	EXPECT_EQ(0x01, engine().flagStore()[10]);
	EXPECT_EQ(0xFF, engine().flagStore()[11]);
	EXPECT_EQ(0xFE, engine().flagStore()[12]);
	EXPECT_EQ(0xFFFF, flag(wide));
	engine().setFlags(wide, 0xA55A);
	EXPECT_EQ(0xA55A, flag(wide));
	EXPECT_EQ(0x01, engine().flagStore()[10]);
	EXPECT_EQ(0x4A, engine().flagStore()[11]);
	EXPECT_EQ(0xB4, engine().flagStore()[12]);
	engine().setFlags(wide, 0);
	EXPECT_EQ(0, engine().flagStore()[10]);
	EXPECT_EQ(0, engine().flagStore()[11]);
	EXPECT_EQ(0, engine().flagStore()[12]);

	const struct {
		uint16 sel;
		uint32 value;
		uint16 readBack;
	} cases[] = {
		{ sel(0, 0, 1), 0xFFFF, 1 },      // a 1-bit field stores 1
		{ sel(1, 5, 3), 9, 1 },           // the value is masked to the width
		{ sel(2, 3, 8), 0x1AB, 0xAB },
		{ sel(350, 7, 16), 0xBEEF, 0xBEEF }, // the last byte's window reaches the spare byte
		{ sel(349, 0, 16), 0x1234, 0x1234 },
	};
	for (const auto &c : cases) {
		engine().setFlags(c.sel, c.value);
		EXPECT_EQ(c.readBack, flag(c.sel)) << c.sel;
	}
	EXPECT_EQ(0x12, engine().flagStore()[349]);
	// A selector past the store's last field is refused.
	EXPECT_TRUE(Testing::expectFatalError([&]() { engine().setFlags(0xAF80, 1); },
	                                      "setFlags(): Flag selector 0xAF80 is out of range"));
	EXPECT_TRUE(Testing::expectFatalError([&]() { flag(0xFFFF); }, "getFlags(): Flag selector 0xFFFF"));
}

TEST_F(VeltrinkScript, Expressions) {
	engine().setFlags(sel(4, 0, 8), 5);
	struct Case {
		const char *name;
		uint8 opcode;
		uint16 a, b; // word operands (or a flag selector for kind 1)
		uint16 result;
	};
	const Case cases[] = {
		{ "3 < 5", 22, 5, 3, 0xFFFF },
		{ "5 < 3", 22, 3, 5, 0 },
		{ "3 > 5", 40, 5, 3, 0 },
		{ "5 <= 5", 23, 5, 5, 0xFFFF },
		{ "6 >= 5", 42, 5, 6, 0xFFFF },
		{ "0x8000 > 1 unsigned", 40, 1, 0x8000, 0xFFFF },
		{ "add wraps", 1, 0xFFFF, 2, 1 },
		{ "and", 6, 0x0FF0, 0x3C3C, 0x0C30 },
		{ "or", 49, 0x0F00, 0x00F0, 0x0FF0 },
		{ "equals", 17, 7, 7, 0xFFFF },
		{ "flag operand plus word", 2, sel(4, 0, 8), 10, 15 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Assembler a;
		a.label("main").op(c.opcode).w(c.a).w(c.b);
		load(a);
		engine().run(state.script);
		EXPECT_EQ(c.result, engine().result());
	}
	const struct {
		uint16 value, result;
	} truth[] = { { 0, 0xFFFF }, { 1, 0 } };
	for (const auto &t : truth) {
		engine().setFlags(sel(5, 0, 8), t.value);
		Assembler a;
		a.label("main").op(46).w(sel(5, 0, 8));
		load(a);
		engine().run(state.script);
		EXPECT_EQ(t.result, engine().result()) << t.value;
	}
	// A nested operand: (2 + 3) == 5.
	Assembler nested;
	nested.label("main").op(18).op(1).w(2).w(3).w(5);
	load(nested);
	engine().run(state.script);
	EXPECT_EQ(0xFFFF, engine().result());
}

TEST_F(VeltrinkScript, FunctionListsRunEveryElementInOrder) {
	// Two linked elements, then a plain instruction: three bodies.
	Assembler a;
	a.label("main").op(30, "second").op(10).w(1);
	a.label("second").op(33, "third").op(10).w(2);
	a.label("third").op(10).w(3);
	load(a);
	EXPECT_FALSE(runOnce());
	EXPECT_TRUE(words() == wordsOf({ 7, 1, 7, 2, 7, 3 }));

	// Unlinked elements with their bodies one after another, the last marked by its kinds.
	Assembler b;
	b.label("main").op(32).op(10).w(4).op(32).op(15).w(5).op(31).op(70);
	load(b);
	runOnce();
	EXPECT_TRUE(words() == wordsOf({ 7, 4, 28, 5, 10 }));
}

TEST_F(VeltrinkScript, RandomSwitchCountsWeights) {
	// Element 1's body is weighted 3: it is picked for 1, 2 and 3 of the four.
	Assembler a;
	a.label("main").op(62).w(sel(20, 0, 8));
	a.op(30, "second").op(52).w(3).op(10).w(1);
	a.label("second").op(10).w(2);
	load(a);
	Util::rngReset();
	// The numbers 0, 0x0101, 0x0504, 0x0F0A, 0x2314, 0x4623, 0x7E38, 0xD254 over four.
	const uint16 picks[] = { 1, 1, 1, 1, 1, 2, 2, 4 };
	for (uint16 k : picks) {
		runOnce();
		EXPECT_EQ(k, flag(sel(20, 0, 8)));
		EXPECT_TRUE(words() == wordsOf({ 7, (uint16)(k <= 3 ? 1 : 2) })) << k;
	}
}

TEST_F(VeltrinkScript, SequentialSwitchAdvancesUntilTheLast) {
	const uint16 field = sel(21, 0, 8);
	Assembler a;
	a.label("main").op(63).w(field);
	a.op(30, "e2").op(10).w(1);
	a.label("e2").op(30, "e3").op(10).w(2);
	a.label("e3").op(31).op(10).w(3);
	load(a);
	const struct {
		uint16 runs, stored;
	} steps[] = { { 1, 1 }, { 2, 2 }, { 3, 2 }, { 3, 2 } };
	for (const auto &s : steps) {
		runOnce();
		EXPECT_TRUE(words() == wordsOf({ 7, s.runs })) << s.runs;
		EXPECT_EQ(s.stored, flag(field));
	}

	// In a run that has offered verbs it does not advance.
	engine().setFlags(field, 0);
	Assembler b;
	b.label("main").op(30, "switch").op(56).w(9).op(45);
	b.label("switch").op(63).w(field).op(30, "x2").op(10).w(1);
	b.label("x2").op(31).op(10).w(2);
	load(b);
	EXPECT_TRUE(runOnce());
	EXPECT_EQ(0, flag(field));
}

TEST_F(VeltrinkScript, JumpsKeepAHistoryOfThree) {
	Assembler a;
	a.label("f0").op(43).ref("f1");
	a.label("f1").op(43).ref("f2");
	a.label("f2").op(43).ref("f3");
	a.label("f3").op(43).ref("f4");
	a.label("f4").op(21).w(1);
	a.label("back3").op(21).w(3);
	a.label("back4").op(21).w(4);
	load(a, "f0");
	for (int i = 0; i < 4; i++) {
		runOnce();
		EXPECT_EQ(-1, state.script.nextFunction);
	}
	EXPECT_EQ(a.at("f4"), state.script.function);
	EXPECT_EQ(4, services.resets);
	ScriptArray &history = engine().array(ScriptEngine::kArrayHistory);
	ASSERT_EQ(3, history.pos());
	EXPECT_EQ(a.at("f1"), history.read(0));
	EXPECT_EQ(a.at("f3"), history.read(2));
	// The most recently left function, the oldest kept, and one too far back.
	runOnce();
	EXPECT_EQ(a.at("f3"), engine().result());
	state.script.function = (uint16)a.at("back3");
	runOnce();
	EXPECT_EQ(a.at("f1"), engine().result());
	state.script.function = (uint16)a.at("back4");
	runOnce();
	EXPECT_EQ(0xFFFF, engine().result());
}

TEST_F(VeltrinkScript, SubroutinesAndSubScripts) {
	Assembler a;
	a.label("main").op(30, "after").op(12).ref("sub");
	a.label("after").op(31).op(10).w(2);
	a.label("sub").op(30, "sub2").op(60).w(1);
	a.label("sub2").op(30, "sub3").op(43).ref("elsewhere");
	a.label("sub3").op(31).op(10).w(1);
	a.label("elsewhere").op(45);
	load(a);
	queue.reset();
	engine().run(state.script);
	// The subroutine saw its caller; its jump closed the gate for what follows.
	EXPECT_EQ(a.at("main"), engine().result());
	EXPECT_EQ(a.at("main"), state.script.function);
	EXPECT_EQ((int16)a.at("elsewhere"), state.script.nextFunction);
	EXPECT_EQ(0u, queue.wordCount());
	EXPECT_EQ(0, engine().array(ScriptEngine::kArraySubroutines).pos());

	// A sub-script call loads the other script and returns to this one.
	Assembler s;
	s.label("main").op(11).b(0).w(60).ref("target").b(0);
	s.label("target").op(58);
	load(s);
	state.script.scriptNo = 63;
	state.script.nextFunction = -1;
	runOnce();
	EXPECT_TRUE(words() == wordsOf({ 17, 0x0001, 0xA800, 60 }));
	EXPECT_EQ(60, state.script.scriptNo);
	EXPECT_EQ(s.at("target"), state.script.function);
	runOnce();
	EXPECT_TRUE(words() == wordsOf({ 17, 0x0001, 0xA800, 63 }));
	EXPECT_EQ(63, state.script.scriptNo);
	EXPECT_EQ(s.at("main"), state.script.function);
}

TEST_F(VeltrinkScript, TheSentenceGatesTheStatements) {
	// Before the verb blocks a gated statement; verb 1 and verb 2 with bodies; after them one
	// more gated statement.
	Assembler a;
	a.label("main").op(30, "v1").op(10).w(40);
	a.label("v1").op(30, "v2").op(56).w(1).op(10).w(41);
	a.label("v2").op(30, "tail").op(56).w(2).op(32).op(5).w(12).op(32).op(74).w(3).op(31).op(15).w(16);
	a.label("tail").op(10).w(42);
	load(a);
	EXPECT_TRUE(runOnce());
	EXPECT_TRUE(words() == wordsOf({ 7, 40 }));
	ASSERT_NE(nullptr, services.verbs);
	ASSERT_EQ(2, services.verbs->pos());
	EXPECT_EQ(1, services.verbs->read(0));
	EXPECT_EQ(2, services.verbs->read(1));

	// The player picks verb 2 (the second offered).
	services.selected = 2;
	engine().processInput();
	ASSERT_EQ(1, services.sentence->pos());
	EXPECT_EQ(2, services.sentence->read(0));
	EXPECT_EQ(0, services.verbs->pos());
	EXPECT_FALSE(runOnce());
	EXPECT_TRUE(words() == wordsOf({ 12, 12, 16, 3, 28, 16, 7, 42 }));
	// After the action the sentence is cut back to the floor.
	EXPECT_EQ(0, services.sentence->pos());

	// Backing out with the sentence at its floor leaves it.
	services.selected = 0x80;
	engine().processInput();
	EXPECT_EQ(0, services.sentence->pos());
}

TEST_F(VeltrinkScript, RequestsForTheQueue) {
	struct Case {
		const char *name;
		Bytes code;
		Words queued;
	};
	Assembler anim, dialog, wait, module1, module2, module3, save;
	anim.label("main").op(0).b(0).w(5).w(2).b(0);
	dialog.label("main").op(67).w(0x44);
	wait.label("main").op(74).w(3);
	const Case cases[] = {
		{ "animation: the operation before the slot", anim.build(), wordsOf({ 9, 2, 5 }) },
		{ "dialog without a number", dialog.build(), wordsOf({ 8, 0, 0x44 }) },
		{ "wait frames", wait.build(), wordsOf({ 16, 3 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		state.script.data.reset(new uint8[c.code.size()]);
		memcpy(state.script.data.get(), c.code.data(), c.code.size());
		state.script.dataSize = c.code.size();
		state.script.function = 0;
		runOnce();
		EXPECT_TRUE(words() == c.queued);
	}

	// The module switch: the same word does nothing; a new graphics script of the same module;
	// a new module.
	const struct {
		int16 had;
		uint16 wanted;
		Words queued;
	} modules[] = {
		{ 0x0F02, 0x0F02, Words() },
		{ 0x0F02, 0x0F05, wordsOf({ 15, 18, 5 }) },
		{ 0x0F02, 0x1001, wordsOf({ 15, 17, 0x0002, 0x8000, 0x10, 18, 1 }) },
		{ -1, 0x0001, wordsOf({ 15, 17, 0x0002, 0x8000, 0, 18, 1 }) },
	};
	for (const auto &m : modules) {
		Assembler code;
		code.label("main").op(61).w(m.wanted);
		load(code);
		state.script.moduleWord = m.had;
		runOnce();
		EXPECT_TRUE(words() == m.queued) << m.wanted;
		EXPECT_EQ((int16)m.wanted, state.script.moduleWord);
	}
}

TEST_F(VeltrinkScript, SystemOperations) {
	const struct {
		uint16 value;
		int16 mainState;
	} states[] = { { 1, 3 }, { 2, 4 } };
	for (const auto &s : states) {
		Assembler a;
		a.label("main").op(65).w(9).b(0).w(s.value);
		load(a);
		runOnce();
		EXPECT_EQ(s.mainState, state.mainState);
	}

	// Clearing the store from byte 53, bit offset 5, on.
	for (int i = 0; i < 351; i++)
		engine().setFlags(sel((uint16)i, 0, 8), 0xFF);
	engine().setFlags(sel(350, 0, 16), 0xFFFF);
	Assembler clear;
	clear.label("main").op(65).w(12).w(0).w(0);
	load(clear);
	runOnce();
	EXPECT_EQ(0xFF, engine().flagStore()[52]);
	EXPECT_EQ(0xF8, engine().flagStore()[53]);
	EXPECT_EQ(0x00, engine().flagStore()[54]);
	EXPECT_EQ(0x00, engine().flagStore()[351]);

	// Memory words and the verb interface mode go to the services.
	Assembler mem;
	mem.label("main").op(30, "m2").op(65).w(5).b(0).w(0x79E4);
	mem.label("m2").op(30, "m3").op(65).w(6).b(0).b(0).w(0x79F0).w(0x1234);
	mem.label("m3").op(31).op(65).w(10).b(0).w(1);
	load(mem);
	runOnce();
	ASSERT_EQ(3u, services.calls.size());
	EXPECT_EQ("read 0x79e4", services.calls[0]);
	EXPECT_EQ("write 0x79f0 0x1234", services.calls[1]);
	EXPECT_EQ("mode 1", services.calls[2]);
	EXPECT_EQ(0x4321, engine().result());

	// An in-game save request captures the function, the script and its history.
	Assembler hist;
	hist.label("f0").op(43).ref("f1");
	hist.label("f1").op(43).ref("f2");
	hist.label("f2").op(65).w(1).b(0).w(3);
	load(hist, "f0");
	state.script.scriptNo = 66;
	runOnce();
	runOnce();
	runOnce();
	EXPECT_TRUE(words() == wordsOf({ 30, 3 }));
	EXPECT_EQ(hist.at("f2"), state.script.temp.function);
	EXPECT_EQ(66, state.script.temp.scriptNo);
	EXPECT_EQ(2, state.script.temp.historyCount);
	EXPECT_EQ(hist.at("f0"), state.script.temp.history[0]);
	EXPECT_EQ(hist.at("f1"), state.script.temp.history[1]);

	// Its save block: 4 + 5 + 352 + 2 + 1 + 2 + 4 bytes; a temp block is 7 bytes.
	Common::MemoryWriteStreamDynamic inGame(DisposeAfterUse::YES);
	engine().saveState(&inGame, state.script, kSaveInGame);
	EXPECT_EQ(370, inGame.size());
	Common::MemoryWriteStreamDynamic temp(DisposeAfterUse::YES);
	engine().saveState(&temp, state.script, kSaveTemp);
	EXPECT_EQ(7, temp.size());
}

TEST_F(VeltrinkScript, SaveBlocksRoundTrip) {
	engine().setFlags(sel(7, 3, 5), 0x15);
	engine().setArrayLastEntry(ScriptEngine::kArraySubroutines, 0x1234);
	engine().setArrayLastEntry(ScriptEngine::kArrayHistory, 0x0042);
	state.script.scriptNo = 61;
	state.script.moduleWord = 0x0A03;
	state.script.function = 0x0100;
	state.script.nextFunction = 0x0200;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	engine().saveState(&out, state.script, 0);
	EXPECT_EQ(4 + 256 + 352 + 1 + 1 + 1 + 2 + 2 + 2, out.size());

	// A fresh engine takes it all back.
	CmdQueue q;
	RecordingServices s;
	MemMapping::initMapping(0);
	ResidentBuilder resident;
	placeOpcodeProperties(resident);
	const Bytes bytes = resident.build();
	ResourcePointer p((const uint8 *)bytes.data(), bytes.size(), 0xD400, 0xD400);
	ScriptEngine other(&q, &s, p);
	GameState loaded;
	Common::MemoryReadStream in(out.getData(), out.size());
	other.loadState(&in, loaded.script, 0);
	uint16 v;
	other.getFlags(sel(7, 3, 5), v);
	EXPECT_EQ(0x15, v);
	ASSERT_TRUE(other.getArrayLastEntry(ScriptEngine::kArraySubroutines, v));
	EXPECT_EQ(0x1234, v);
	EXPECT_EQ(61, loaded.script.scriptNo);
	EXPECT_EQ(0x0A03, loaded.script.moduleWord);
	EXPECT_EQ(0x0100, loaded.script.function);
	EXPECT_EQ(-1, loaded.script.nextFunction);

	// The check reads the whole block and nothing else.
	Common::MemoryReadStream probe(out.getData(), out.size());
	EXPECT_TRUE(other.checkState(&probe, 0));
	EXPECT_EQ(out.size(), probe.pos());

	// A damaged block is refused by the check and by the load.
	Bytes damaged(out.getData(), out.getData() + out.size());
	damaged[0] ^= 1;
	Bytes badLayout(out.getData(), out.getData() + out.size());
	badLayout[4] = 200; // the first stack's capacity
	Bytes cut(out.getData(), out.getData() + 100);
	// The game's own save with four entries for its history of three.
	Bytes longHistory = bytesOf({ 'V', 'K', 'T', 'R', 4, 0, 1, 0, 2, 0, 3, 0, 4 });
	longHistory.resize(longHistory.size() + 352 + 2 + 1 + 2 + 2 + 2, 0);
	struct Case {
		const char *name;
		const Bytes &block;
		uint16 flags;
	};
	const Case cases[] = {
		{ "magic", damaged, 0 },
		{ "stack layout", badLayout, 0 },
		{ "cut short", cut, 0 },
		{ "history longer than its stack", longHistory, kSaveInGame },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::MemoryReadStream check(c.block.data(), c.block.size());
		EXPECT_FALSE(other.checkState(&check, c.flags));
		Common::MemoryReadStream load(c.block.data(), c.block.size());
		EXPECT_TRUE(Testing::expectFatalError([&]() { other.loadState(&load, loaded.script, c.flags); },
		                                      "loadState(): Save file invalid or corrupt"));
	}
}

TEST_F(VeltrinkScript, ScriptsThatDoNotFitAreRefused) {
	struct Case {
		const char *name;
		Bytes code;
		const char *message;
	};
	// Functions inside conditional runs inside functions, each run going through the lists
	// nested in it again: a run that would not end in the lifetime of the game.
	const char *nestedRunsHex = "2034413e203441452034413e20344145001e00150d000000031f0f00106b001e00150d000000031f0f00106b0000020000c9";
	Bytes nestedRuns;
	for (const char *p = nestedRunsHex; p[0] && p[1]; p += 2)
		nestedRuns.push_back((uint8)strtol(Common::String(p, 2).c_str(), nullptr, 16));
	Assembler badOpcode, cutOperand, selfCall, loop, subModule, jumpResident, jumpPast, returnNowhere;
	badOpcode.label("main").b(75);
	cutOperand.label("main").op(10).b(1);
	selfCall.label("main").op(12).ref("main");
	loop.label("main").op(30, "main").op(45);
	// Sub-script calls and jumps into files that are not scripts, and a return with no call to
	// return to (it would name file 0).
	subModule.label("main").op(11).b(0).w(0).ref("main").b(0);
	jumpResident.label("main").op(44).b(0).w(96).ref("main");
	jumpPast.label("main").op(44).b(0).w(0x0140).ref("main");
	returnNowhere.label("main").op(58);
	const Case cases[] = {
		{ "opcode 75", badOpcode.build(), "SP03.BIN: getOpcode(): Opcode 75 is out of bounds" },
		{ "operand past the end", cutOperand.build(), "SP03.BIN: o_fmMusicStart(): Offset 1 is out of bounds (data size 2)" },
		{ "a subroutine that calls itself", selfCall.build(), "nested too deep" },
		{ "a list that links to itself", loop.build(), "does not end" },
		{ "runs nested in runs", nestedRuns, "SP03.BIN: runOpcode(): The script does not end within 1048576 steps" },
		{ "a sub-script in a data module", subModule.build(),
		  "SP03.BIN: o_runSubScript(): File 0 (DATA_A0.BIN) is not a script file" },
		{ "a jump into the resident block", jumpResident.build(), "SP03.BIN: o_break(): File 96 (SUBCODE.BIN) is not a script file" },
		{ "a jump past the files", jumpPast.build(), "SP03.BIN: o_break(): File 320 is not one of the game's files" },
		{ "a return from no sub-script", returnNowhere.build(),
		  "SP03.BIN: o_returnFromSubScript(): File 0 (DATA_A0.BIN) is not a script file" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		state.script.data.reset(new uint8[c.code.size()]);
		memcpy(state.script.data.get(), c.code.data(), c.code.size());
		state.script.dataSize = c.code.size();
		state.script.scriptNo = FIO::kFileFirstScript + 3;
		state.script.function = 0;
		EXPECT_TRUE(Testing::expectFatalError([&]() { engine().run(state.script); }, c.message));
	}
	// Once the player quits, the function lists run no further.
	state.script.data.reset(new uint8[nestedRuns.size()]);
	memcpy(state.script.data.get(), nestedRuns.data(), nestedRuns.size());
	state.script.dataSize = nestedRuns.size();
	Engine::quitGame();
	EXPECT_NO_THROW(engine().run(state.script));
	Engine::resetQuitState();
	state.script.function = 100;
	EXPECT_TRUE(Testing::expectFatalError([&]() { engine().run(state.script); },
	                                      "getOpcode(): Offset 100 is out of bounds"));
}

TEST(VeltrinkQueue, TheBufferIsBounded) {
	Testing::WarningLog log;
	CmdQueue q;
	EXPECT_FALSE(q.enabled());
	q.start();
	EXPECT_FALSE(q.enabled()); // nothing written
	for (int i = 0; i < 254; i++)
		EXPECT_TRUE(q.writeUInt16(0x1111));
	EXPECT_FALSE(q.writeUInt32(0x22223333)); // two words do not fit before the end word
	EXPECT_TRUE(q.writeUInt16(0x4444));
	EXPECT_FALSE(q.writeUInt16(0x5555));
	EXPECT_EQ(255u, q.wordCount());
	EXPECT_EQ(0x4444, q.word(254));
	EXPECT_EQ(0, q.word(255));
	q.start();
	EXPECT_TRUE(q.enabled());
	EXPECT_EQ(1u, log.messages.size());
	q.reset();
	EXPECT_FALSE(q.enabled());
	EXPECT_EQ(0u, q.wordCount());
	EXPECT_TRUE(q.writeUInt32(0x00010002));
	EXPECT_EQ(1, q.word(0));
	EXPECT_EQ(2, q.word(1));
}

} // End of anonymous namespace
