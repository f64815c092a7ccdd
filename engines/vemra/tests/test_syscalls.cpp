// The system calls: dispatch with the older games' numbering, the tests of the acting object,
// switches, strings, random numbers, key slots, code words, scrolling and the media calls.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/vm_assembler.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// An engine that records the media it is asked to play.
class CallEngine : public VemraEngine {
public:
	CallEngine(OSystem *system) : VemraEngine(system, vemraGameDescription()) {}
	Common::Array<uint32> sounds, tracks;
	Common::String video;
	Common::Point videoPos, videoSize;
	int mediaStops = 0;

	void playSound(uint32 sound) override { sounds.push_back(sound); }
	bool playMidiTrack(uint32 track) override {
		tracks.push_back(track);
		return true;
	}
	bool playVideo(const Common::String &name, Common::Point pos, Common::Point size) override {
		video = name;
		videoPos = pos;
		videoSize = size;
		return true;
	}
	void stopMedia() override { mediaStops++; }
};

const uint32 kMem = 0xC0000000; // memory type 3: main memory

struct Calls {
	Calls() : engine(&host.system()), context(engine.vm) {
		VemraEngine &e = engine;
		e.gridWidth = 8;
		e.gridHeight = 6;
		e.grid.resize(8, 6);
		for (ObjState &c : e.grid.data)
			c = ObjState(kEmptyType, 0, 15);
		e.objectTypes.resize(3);
		e.objectGroups.resize(2);
		actor = e.getFreeObject();
		actor->flags = 0x03;
		actor->cell = Common::Point(2, 4);
		actor->priority = 7;
		e.curObject = actor;
		e.curObjIndex = actor->index;
	}
	// Calls n with the arguments in the order the call pops them; the result is eax.
	uint32 call(uint32 n, std::initializer_list<uint32> args = {}) {
		context.sp = VM::kStackStart;
		const Common::Array<uint32> a(args);
		for (uint32 i = a.size(); i-- > 0;)
			context.push32(a[i]);
		context.eax.setVal(n);
		engine.vmCallDispatcher(context, n);
		return context.eax.getVal();
	}
	void string(uint32 address, const char *s) { engine.vm.writeMemory(address, (const byte *)s, strlen(s) + 1); }
	Testing::TestHost host;
	CallEngine engine;
	VM::Context context;
	Object *actor;
};

TEST(VemraSystemCalls, DispatchAndTheOlderNumbering) {
	Calls c;
	c.engine.rndState = 1103515245u + 12345u; // the state after rnd() from 1
	EXPECT_EQ(25u, c.call(54, { 100 }));
	EXPECT_EQ(0u, c.call(62, { 1 }));
	EXPECT_EQ(0u, c.call(1000));
	// Version 18 numbers the calls from 47 on one lower.
	c.engine.engineVersion = 18;
	c.engine.rndState = 1103515245u + 12345u; // the state after rnd() from 1
	EXPECT_EQ(25u, c.call(53, { 100 }));
	EXPECT_EQ(0u, c.call(61, { 1 }));
	c.engine.inputEnabled = false;
	c.call(47, { 1 }); // call 48: switch 1 turns input on
	EXPECT_TRUE(c.engine.inputEnabled);
	// Through the byte code: CALL FUNC with pushed arguments.
	c.engine.engineVersion = 24;
	c.engine.rndState = 1103515245u + 12345u; // the state after rnd() from 1
	Assembler(0x2000).op(MOV_EAX, 100).op(PUSH).op(CALL_FUNC, 54).op(EXIT).load(c.engine.vm);
	EXPECT_EQ(25u, c.engine.vm.doScript(0x2000, nullptr));
}

// A script can make a faulty call at every step for as long as the game is played: each fault is
// told once, however often it is made, and the call goes on answering as it did.
TEST(VemraSystemCalls, AFaultyCallRepeatedIsToldOnce) {
	const struct {
		const char *told;
		uint32 call;
		std::initializer_list<uint32> args;
		uint32 result;
	} cases[] = {
		{ "Call Dispatcher 1000", 1000, {}, 0 },
		{ "Script action table 99 of 0", 9, { 99 }, 0 },
		{ "Type filter from group 99 of 2", 50, { 99 }, 1 },
		{ "Key slot 99 of 12", 53, { 99, kMem + 0x100 }, 0 },
		{ "Create process: calc", 56, { kMem + 0x200 }, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.told);
		Calls calls;
		calls.string(0x200, "calc");
		Testing::WarningLog log;
		for (int step = 0; step < 50; step++)
			ASSERT_EQ(c.result, calls.call(c.call, c.args));
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_STREQ(c.told, log.messages[0].c_str());
	}
}

TEST(VemraSystemCalls, TestsOfTheActingObject) {
	Calls c;
	VemraEngine &e = c.engine;
	Object *base = e.getFreeObject();
	base->flags = 0x81;
	base->spriteId = 12;
	c.actor->baseGfx = base->index;
	e.objectGroups[1].memberBits = Common::Array<byte>{ 0x00, 0x08 };
	c.actor->underCell = ObjState(11, 0, 1);
	c.actor->direction = 1;
	const struct {
		const char *name;
		uint8 inputFlags;
		uint32 n;
		std::initializer_list<uint32> args;
		uint32 result;
	} cases[] = {
		{ "no graphic shown", 0, 1, {}, 1 },
		{ "lasting graphic of sprite 12", 0, 2, { 12 }, 1 },
		{ "lasting graphic of another sprite", 0, 2, { 13 }, 0 },
		{ "pointer resting over it", 0x10, 3, {}, 1 },
		{ "a click is not resting", 0x90, 3, {}, 0 },
		{ "button pressed over it", 0x20, 4, {}, 1 },
		{ "buttons", 0x90, 5, { 0x90 }, 1 },
		{ "keys", 0x4A, 6, { 0x4A }, 1 },
		{ "direction key right", 0x42, 7, { 2 }, 1 },
		{ "direction key without shift", 0x42, 7, { 10 }, 0 },
		{ "no direction key", 0x02, 7, { 2 }, 0 },
		{ "priority", 0, 8, { 7 }, 1 },
		{ "covers no empty cell", 0, 10, {}, 0 },
		{ "covers type 11", 0, 11, { 11 }, 1 },
		{ "covered type in group 1: the bit itself", 0, 12, { 1 }, 8 },
		{ "covered type not in group 0", 0, 12, { 0 }, 0 },
		{ "group past the table", 0, 12, { 9 }, 0 },
		{ "the up bit of its direction", 0, 45, { 0x10 }, 1 },
		{ "its flags bit 2", 0, 45, { 0x04 }, 0 },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		c.actor->inputFlags = k.inputFlags;
		EXPECT_EQ(k.result, c.call(k.n, k.args));
	}
	// Without an acting object the tests answer 0.
	e.curObject = nullptr;
	EXPECT_EQ(0u, c.call(1));
	EXPECT_EQ(0u, c.call(8, { 7 }));
}

TEST(VemraSystemCalls, PrioritiesGraphicsAndSubtitles) {
	Calls c;
	VemraEngine &e = c.engine;
	Object *g = e.getFreeObject();
	g->flags = 0x81;
	c.actor->baseGfx = c.actor->linkedGfx = g->index;
	EXPECT_EQ(1u, c.call(25, { 7 }));
	EXPECT_TRUE(e.dirtyRects.empty()); // the same priority changes nothing
	EXPECT_EQ(1u, c.call(25, { 0x103 }));
	EXPECT_EQ(3, c.actor->priority);
	EXPECT_EQ(3, g->priority);
	// Priority from the row: the grid's height less the object's y.
	EXPECT_EQ(1u, c.call(33));
	EXPECT_EQ(2, c.actor->priority);
	EXPECT_EQ(1u, c.call(34, { kMem | 0x300 }));
	EXPECT_EQ(2, e.vm.memory().getU8(0x300));
	// Call 30 drops the linked graphic.
	c.call(30);
	EXPECT_EQ(-1, c.actor->linkedGfx);
	EXPECT_EQ(-1, c.actor->baseGfx);
	EXPECT_EQ(0, g->flags);
	// Call 19 gives the actor a graphic at its cell's pixel.
	e.cellWidth = 10;
	e.cellHeight = 20;
	e.curCell = e.prevCell = c.actor->cell;
	e.sprites.resize(1);
	EXPECT_EQ(1u, c.call(19, { 0 }));
	EXPECT_EQ(1, e.gfxSetByScript);
	Object *shown = e.objectAt(c.actor->linkedGfx);
	ASSERT_TRUE(shown);
	EXPECT_EQ(c.actor->baseGfx, c.actor->linkedGfx);
	EXPECT_EQ(c.actor->index, shown->ownerIndex);
	EXPECT_EQ(Common::Point(20, 80), shown->pixelPos);
	// Subtitles: "A", an embedded 32-bit number, then "B"; removed by call 26.
	const byte text[] = { 'A', 15, 0x83, 0, 0x00, 0x05, 0, 0, 'B', 0 };
	e.vm.writeMemory(0x400, text, sizeof(text));
	e.vm.memory().setU32(0x500, (uint32)-42);
	EXPECT_EQ(1u, c.call(23, { kMem | 0x400, 0 }));
	Common::String drawn;
	for (uint32 i = 0; i < e.objects.size(); i++)
		if (e.objects[i].isOverlayObject() && e.objects[i].ownerIndex == c.actor->index)
			drawn += (char)e.objects[i].frame;
	EXPECT_STREQ("A-42B", drawn.c_str());
	EXPECT_EQ(2, c.actor->underCell.flags & 2);
	EXPECT_EQ(1u, c.call(26));
	for (uint32 i = 0; i < e.objects.size(); i++)
		EXPECT_FALSE(e.objects[i].isOverlayObject()) << i;
	EXPECT_STREQ("-2147483648", VemraEngine::vemra_itoa((int32)0x80000000, 10).c_str());
	EXPECT_STREQ("0", VemraEngine::vemra_itoa(0, 10).c_str());
	EXPECT_STREQ("FF", VemraEngine::vemra_itoa(255, 16).c_str());
}

TEST(VemraSystemCalls, SwitchesStringsKeysAndScrolling) {
	Calls c;
	VemraEngine &e = c.engine;
	e.sfxOnLevel = 200;
	e.musicOnLevel = 150;
	EXPECT_EQ(1u, c.call(48, { 3 }));
	EXPECT_TRUE(e.soundEnabled);
	EXPECT_EQ(200, e.sfxTarget);
	EXPECT_EQ(1u, c.call(47, { 1 }));
	c.call(48, { 2 });
	EXPECT_EQ(0, e.sfxTarget);
	EXPECT_EQ(0u, c.call(47, { 1 }));
	c.call(48, { 5 });
	EXPECT_EQ(150, e.musicTarget);
	EXPECT_EQ(1u, c.call(47, { 2 }));
	c.call(48, { 9 });
	EXPECT_TRUE(e.optionFlag);
	EXPECT_EQ(47u, c.call(47, { 5 })); // an unknown switch leaves the call number
	EXPECT_EQ(1u, c.call(48, { 77 }));

	// Strings: a copy with its 0 byte; a key in a string; a code word in the key history.
	c.string(0x600, "hello");
	e.vm.memory().setU8(0x705, 0xEE);
	c.call(46, { kMem | 0x600, kMem | 0x700 });
	EXPECT_STREQ("hello", e.vm.readMemString(0x700, 256).c_str());
	EXPECT_EQ(0, e.vm.memory().getU8(0x705));
	e.lastKey = 'l';
	EXPECT_EQ(1u, c.call(13, { kMem | 0x600 }));
	e.lastKey = 'z';
	EXPECT_EQ(0u, c.call(13, { kMem | 0x600 }));
	c.string(0x800, "abc");
	c.string(0x810, "cab");
	e.keyHistory = "xabc";
	EXPECT_EQ(0u, c.call(57, { kMem | 0x810 }));
	EXPECT_STREQ("xabc", e.keyHistory.c_str());
	EXPECT_EQ(1u, c.call(57, { kMem | 0x800 }));
	EXPECT_TRUE(e.keyHistory.empty());

	// Key slots from VM memory; slots past the twelve are refused.
	e.vm.memory().setU8(0x900, 0x41);
	EXPECT_EQ(0x41u, c.call(53, { 11, kMem | 0x900 }));
	EXPECT_EQ(0x41, e.systemProc.keySlots[11]);
	EXPECT_EQ(0x41u, c.call(53, { 12, kMem | 0x900 }));

	// Random numbers below the bound.
	EXPECT_EQ(0u, c.call(54, { 0 }));
	EXPECT_EQ(0u, c.call(54, { 1 }));
	for (int i = 0; i < 20; i++)
		EXPECT_LT(c.call(54, { 6 }), 6u);

	// Scrolling: follow the actor, then its margins and speeds from strings.
	c.call(60, { 1 });
	EXPECT_EQ(c.actor->index, e.scrollTrackObject);
	c.call(60, { 0 });
	EXPECT_EQ(-1, e.scrollTrackObject);
	c.string(0xA00, "1 2 3");
	c.call(61, { 0, kMem | 0xA00 });
	EXPECT_EQ(1, e.scrollMarginLeft);
	EXPECT_EQ(3, e.scrollMarginTop);
	EXPECT_EQ(0, e.scrollMarginBottom);
	c.string(0xA10, "20 60 -2 9");
	c.call(61, { 1, kMem | 0xA10 });
	EXPECT_EQ(20, e.scrollSpeed);
	EXPECT_EQ(60, e.scrollSlowDistance);
	EXPECT_EQ(-2, e.scrollSpeedStep);

	// A type filter from a group, covering every type; one past the groups changes nothing.
	e.objectGroups[1].memberBits = Common::Array<byte>{ 0x05 };
	EXPECT_EQ(1u, c.call(50, { 1 }));
	ASSERT_TRUE(e.typeFilter);
	EXPECT_EQ(0x05, e.typeFilter[0]);
	EXPECT_EQ(0, e.typeFilter[31]);
	c.call(50, { 9 });
	EXPECT_TRUE(e.typeFilter);
	c.call(51);
	EXPECT_FALSE(e.typeFilter);
}

TEST(VemraSystemCalls, MediaModulesAndPaths) {
	Calls c;
	CallEngine &e = c.engine;
	e.soundEnabled = true;
	EXPECT_EQ(1u, c.call(17, { 4 }));
	e.runningScreenInit = true;
	EXPECT_EQ(1u, c.call(17, { 5 }));
	e.runningScreenInit = false;
	e.soundEnabled = false;
	c.call(17, { 6 });
	ASSERT_EQ(1u, e.sounds.size());
	EXPECT_EQ(4u, e.sounds[0]);
	EXPECT_EQ(1u, c.call(16, { 3 }));

	// A video with only a name plays at (0, 0); the music track comes back after it.
	c.string(0xB00, "intro");
	e.currentMidiTrack = 2;
	EXPECT_EQ(1u, c.call(55, { kMem | 0xB00 }));
	EXPECT_STREQ("intro", e.video.c_str());
	EXPECT_EQ(Common::Point(0, 0), e.videoPos);
	EXPECT_EQ(1, e.mediaStops);
	EXPECT_EQ(2u, e.tracks.back());
	c.string(0xB10, "ending 10 20 300 200");
	c.call(55, { kMem | 0xB10 });
	EXPECT_EQ(Common::Point(10, 20), e.videoPos);
	EXPECT_EQ(Common::Point(300, 200), e.videoSize);
	c.string(0xB20, "");
	EXPECT_EQ(1u, c.call(55, { kMem | 0xB20 }));
	EXPECT_EQ(2, e.mediaStops);

	// A module load and a screen switch end the running script at once.
	e.gameScreens.resize(1);
	EXPECT_EQ(15u, c.call(15, { 0 }));
	EXPECT_TRUE(e.needReload);
	EXPECT_TRUE(e.vm.needReload);
	e.needReload = e.vm.needReload = false;
	Assembler(0x3000).op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 15).op(MOV_EAX, 9).op(EXIT).load(e.vm);
	EXPECT_EQ(0u, e.vm.doScript(0x3000, nullptr));

	// Path results: a ready direction answers; call 42 with 0 clears it, so nothing is made.
	e.needReload = e.vm.needReload = false;
	EXPECT_EQ(0u, c.call(38, { 7 }));
	e.pathDirReady = 1;
	e.pathDir = 7;
	e.pathTarget = Common::Point(3, 3);
	EXPECT_EQ(1u, c.call(38, { 7 }));
	EXPECT_EQ(0u, c.call(38, { 6 }));
	c.call(42, { 0 });
	EXPECT_EQ(0, e.pathDirReady);
	EXPECT_EQ(255, e.systemProc.lastClickEvent);
	c.call(43, { 1 });
	EXPECT_EQ(kEmptyType, e.grid.at(3, 3).typeId);
	e.pathDirReady = 1;
	e.curDirection = 4;
	c.call(43, { 1 });
	EXPECT_EQ(1, e.grid.at(3, 3).typeId);
	EXPECT_EQ(4, e.grid.at(3, 3).direction);
}

} // End of anonymous namespace
