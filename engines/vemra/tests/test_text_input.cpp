// Text entries: fixed characters drawn as glyphs, fields filled from the keyboard and stored
// into VM memory by their kind, editing keys, and the entry during the game's steps.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "vemra/vemra.h"

using namespace Vemra;

namespace {

// An engine whose sprite 0 is a font of the codes 48 ('0') to 90 ('Z'), glyphs 6 pixels wide.
struct Entry {
	Entry() : engine(&host.system(), vemraGameDescription()), context(engine.vm) {
		VemraEngine &e = engine;
		e.sprites.resize(1);
		e.sprites[0].attributes[1] = 48;
		e.sprites[0].attributes[2] = 90;
		image.surface.w = 6;
		image.surface.h = 8;
		e.sequences.push_back(Common::ScopedPtr<FrameList>(new FrameList(43)));
		for (ImagePos &f : *e.sequences.back())
			f.image = &image;
		e.sprites[0].sequences.push_back(e.sequences.back().get());
		actor = e.getFreeObject();
		actor->flags = 0x03;
		actor->storage.resize(8, 0);
		e.curObject = actor;
		e.curObjIndex = actor->index;
		e.curStorage = actor->storage.data();
		e.curStorageSize = 8;
	}
	void format(const Common::Array<byte> &bytes) { engine.vm.writeMemory(0x1000, bytes.data(), bytes.size()); }
	bool begin() { return engine.txtInputBegin(context, VM::REF_MEMORY, 0x1000, 0, 100, 20); }
	void type(const char *keys) {
		for (const char *k = keys; *k; k++)
			engine.txtInputProcess((uint8)*k);
	}
	// The characters of the entry's glyphs, in pool order.
	Common::String glyphs() {
		Common::String s;
		for (uint32 i = 0; i < engine.objects.size(); i++)
			if (engine.objects[i].isOverlayObject())
				s += (char)(engine.objects[i].frame + 48);
		return s;
	}
	Testing::TestHost host;
	VemraEngine engine;
	VM::Context context;
	Image image;
	Object *actor;
};

TEST(VemraTextInput, AFieldStoresTheTypedNumber) {
	Entry t;
	VemraEngine &e = t.engine;
	// "AB", then a 32-bit number field of at most 4 characters at main memory 0x40.
	t.format({ 65, 66, 15, 3, 4, 0x40, 0 });
	ASSERT_TRUE(t.begin());
	EXPECT_TRUE(e.textInputActive);
	EXPECT_STREQ("AB", t.glyphs().c_str());
	EXPECT_EQ(112, e.txtPenX);
	EXPECT_FALSE(t.begin()); // one entry at a time
	t.type("12x3");
	EXPECT_STREQ("AB123", t.glyphs().c_str()); // x is no digit
	EXPECT_EQ(0u, e.vm.memory().getU32(0x40));
	t.type("\r");
	EXPECT_EQ(123u, e.vm.memory().getU32(0x40));
	// The format's end closes the entry and takes its glyphs away.
	EXPECT_FALSE(e.textInputActive);
	EXPECT_TRUE(t.glyphs().empty());
}

TEST(VemraTextInput, KindsTargetsAndEditingKeys) {
	struct Case {
		const char *name;
		Common::Array<byte> format;
		const char *keys;
		void (*check)(Entry &t);
	};
	const Case cases[] = {
		{ "a string in place, letters upper-cased", { 15, 2, 8, 0x50, 0 }, "ab1\r",
		  [](Entry &t) { EXPECT_STREQ("AB1", t.engine.vm.readMemString(0x50, 16).c_str()); } },
		{ "a string through a pointer", { 15, 1, 8, 0x60, 0 }, "HI\r",
		  [](Entry &t) { EXPECT_STREQ("HI", t.engine.vm.readMemString(0x700, 16).c_str()); } },
		{ "a byte into the object's storage", { 15, 0x10, 3, 2, 0 }, "200\r",
		  [](Entry &t) { EXPECT_EQ(200, t.actor->storage[2]); } },
		{ "a number through a pointer", { 15, 4, 5, 0x60, 0 }, "4096\r",
		  [](Entry &t) { EXPECT_EQ(4096u, t.engine.vm.memory().getU32(0x700)); } },
		{ "a 32-bit target offset", { 15, 0x83, 4, 0x00, 0x20, 0, 0, 0 }, "77\r",
		  [](Entry &t) { EXPECT_EQ(77u, t.engine.vm.memory().getU32(0x2000)); } },
		{ "the fifth character of a 4-character field", { 15, 3, 4, 0x40, 0 }, "12345\r",
		  [](Entry &t) { EXPECT_EQ(1234u, t.engine.vm.memory().getU32(0x40)); } },
		{ "backspace", { 15, 3, 4, 0x40, 0 }, "\b12\b3\r",
		  [](Entry &t) { EXPECT_EQ(13u, t.engine.vm.memory().getU32(0x40)); } },
		{ "escape empties the field", { 15, 3, 4, 0x40, 0 }, "999\x1b" "5\r",
		  [](Entry &t) {
			  EXPECT_EQ(5u, t.engine.vm.memory().getU32(0x40));
			  EXPECT_EQ(106, t.engine.txtPenX); // back at the start, then one glyph
		  } },
		{ "escape on an empty field ends the entry", { 15, 3, 4, 0x40, 0 }, "\x1b",
		  [](Entry &t) {
			  EXPECT_FALSE(t.engine.textInputActive);
			  EXPECT_EQ(0x11u, t.engine.vm.memory().getU32(0x40));
		  } },
		{ "two fields in a row", { 15, 0, 3, 0x44, 'X', 15, 0, 3, 0x45, 0 }, "7\r8\r",
		  [](Entry &t) {
			  EXPECT_EQ(7, t.engine.vm.memory().getU8(0x44));
			  EXPECT_EQ(8, t.engine.vm.memory().getU8(0x45));
			  EXPECT_FALSE(t.engine.textInputActive);
		  } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Entry t;
		t.engine.vm.memory().setU32(0x60, 0xC0000700); // a main-memory pointer to 0x700
		t.engine.vm.memory().setU32(0x40, 0x11);
		t.format(c.format);
		ASSERT_TRUE(t.begin());
		t.type(c.keys);
		c.check(t);
	}
	{
		// With a font of the lower-case letters, typed capitals are lowered.
		Entry t;
		t.engine.sprites[0].attributes[1] = 'a';
		t.engine.sprites[0].attributes[2] = 'z';
		t.format({ 15, 2, 8, 0x50, 0 });
		ASSERT_TRUE(t.begin());
		t.type("AbC1\r");
		EXPECT_STREQ("abc", t.engine.vm.readMemString(0x50, 16).c_str());
	}
	// The format text must lie in main memory.
	Entry t;
	EXPECT_TRUE(Testing::expectFatalError([&] { t.engine.txtInputBegin(t.context, VM::REF_STACK, 0, 0, 0, 0); },
	                                      "Unsupported memtype"));
}

TEST(VemraTextInput, TheStepHandsItsKeyToTheEntry) {
	Entry t;
	VemraEngine &e = t.engine;
	e.inputEnabled = true;
	e.vmQuitAddr = 0x100;
	e.vmFpsAddr = 0x101;
	e.vmKeyDownAddr = 0x102;
	e.vmKeyAddr = 0x103;
	e.vmFrameCounterAddr = 0x104;
	e.vm.memory().setU8(0x101, 1);
	t.format({ 15, 3, 4, 0x40, 0 });
	ASSERT_TRUE(t.begin());
	auto step = [&](uint8 action, uint8 key) {
		return e.update(Common::Point(), Common::Point(), Common::Point(), action, kNoInput, key, true);
	};
	EXPECT_EQ(1, step(kNoInput, '4'));
	EXPECT_EQ(1, step(kActionLeft, '5')); // with a button event the key does not reach it
	EXPECT_EQ(1, step(kNoInput, '2'));
	EXPECT_EQ(1, step(kActionRight, 13)); // Enter always does
	EXPECT_EQ(42u, e.vm.memory().getU32(0x40));
	EXPECT_FALSE(e.textInputActive);
}

} // End of anonymous namespace
