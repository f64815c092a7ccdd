#include <gtest/gtest.h>

#include <stdio.h>

#include "common/events.h"
#include "common/keyboard.h"
#include "common/textconsole.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::keyboardMapBytes;

namespace {

class NibraKeyboard : public Testing::HostFixture {
protected:
	void make(byte version) {
		engine = NibraFixtures::makeEngine(host(), "vix", version);
		ASSERT_TRUE(engine);
		engine->keyBitAllocate(140);
		engine->setKeyboardActive(true);
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Key bits first..first+count-1 as a word, bit first lowest.
	uint32 bits(uint16 first, uint16 count) {
		uint32 v = 0;
		for (uint16 i = 0; i < count; i++)
			v |= (uint32)engine->keyBitTest(first + i) << i;
		return v;
	}
	Common::ScopedPtr<NibraEngine> engine;
};

TEST(NibraKeyboardMap, FileVariants) {
	struct Case {
		const char *what;
		Bytes bytes;
		bool loaded;
		std::initializer_list<std::pair<int, int>> entries;
	};
	Bytes noTerminator = NibraFixtures::bytesOf({ 'a', 'b', 'c' });
	Bytes cutPair = keyboardMapBytes("map", { { 'U', 0 } });
	cutPair.push_back('Q');
	const Case cases[] = {
		{ "pairs after the text", keyboardMapBytes("Nibra keyboard map 1.0", { { 'U', 0 }, { ' ', 1 }, { 13, 7 } }), true,
		  { { 'U', 0 }, { ' ', 1 }, { 13, 7 }, { 'A', 0xFF } } },
		{ "a later pair replaces an earlier one", keyboardMapBytes("", { { 'U', 0 }, { 'U', 23 } }), true,
		  { { 'U', 23 } } },
		{ "no pair", keyboardMapBytes("text only", {}), false, { { 'U', 0xFF } } },
		{ "text without its 0 byte", noTerminator, false, {} },
		{ "last pair lacks its contact", cutPair, false, { { 'U', 0xFF } } },
		{ "contact 24", keyboardMapBytes("x", { { 'U', 0 }, { 'V', 24 } }), false, { { 'U', 0xFF } } },
		{ "key 255", keyboardMapBytes("x", { { 255, 19 } }), true, { { 255, 19 } } },
	};
	for (const Case &c : cases) {
		byte map[256];
		EXPECT_EQ(parseKeyboardMap(c.bytes.data(), c.bytes.size(), map), c.loaded) << c.what;
		for (const auto &e : c.entries)
			EXPECT_EQ(map[e.first], e.second) << c.what << ", key " << e.first;
		if (!c.loaded) {
			for (int k = 0; k < 256; k++)
				ASSERT_EQ(map[k], 0xFF) << c.what << ": a rejected map is empty";
		}
	}
}

TEST_F(NibraKeyboard, MapFileIsTakenFromTheRootThenTheDataDirectory) {
	make(2);
	const Bytes data = keyboardMapBytes("data", { { 'U', 2 } });
	ASSERT_TRUE(host().writeGameFile("VIX/ENGLISH/KEYBOARD.DAT", data.data(), data.size()));
	engine->pathSetGameDataDir(Common::Path("VIX/ENGLISH"));
	ASSERT_TRUE(engine->hostKeyboardLoadDatMap());
	EXPECT_EQ(engine->hostKeyMapEntry('U'), 2);
	const Bytes root = keyboardMapBytes("root", { { 'U', 3 } });
	ASSERT_TRUE(host().writeGameFile("KEYBOARD.DAT", root.data(), root.size()));
	ASSERT_TRUE(engine->hostKeyboardLoadDatMap());
	EXPECT_EQ(engine->hostKeyMapEntry('U'), 3);
	// The toy-keyboard device of the newest runtime keeps no map.
	make(3);
	engine->setInputDevice(1);
	EXPECT_TRUE(engine->hostKeyboardLoadDatMap());
	EXPECT_FALSE(engine->hostKeyMapLoaded());
}

// A keyboard map that cannot be used leaves the host keys without contacts, and is told once,
// naming the file, however many scenes load it; a map without pairs and no map at all are not
// told.
TEST_F(NibraKeyboard, AMapThatCannotBeUsedIsToldOnceNamingTheFile) {
	const Bytes good = keyboardMapBytes("ok", { { 'U', 2 } }), pairless = keyboardMapBytes("text only", {}), empty;
	Bytes oversized = keyboardMapBytes("big", { { 'U', 2 } });
	oversized.insert(oversized.begin(), 65537 - oversized.size(), 'x');
	const Bytes noTerminator = NibraFixtures::bytesOf({ 'a', 'b', 'c' });
	Bytes cutPair = keyboardMapBytes("map", { { 'U', 0 } });
	cutPair.push_back('Q');
	const Bytes badContact = keyboardMapBytes("x", { { 'U', 0 }, { 'V', 24 } });
	const struct {
		const char *what;
		const Bytes *bytes; // null: no file
		bool loaded, told;
	} cases[] = {
		{ "a good map", &good, true, false },
		{ "over 64 KiB", &oversized, false, true },
		{ "empty", &empty, false, true },
		{ "text without its 0 byte", &noTerminator, false, true },
		{ "a pair cut short", &cutPair, false, true },
		{ "contact 24", &badContact, false, true },
		{ "no pair", &pairless, false, false },
		{ "no file", nullptr, false, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		make(2);
		Common::forgetFileWarnings();
		const Common::String path = host().gameDir() + "/KEYBOARD.DAT";
		remove(path.c_str());
		if (c.bytes) {
			ASSERT_TRUE(host().writeGameFile("KEYBOARD.DAT", c.bytes->data(), c.bytes->size()));
		}
		Testing::WarningLog log;
		EXPECT_EQ(engine->hostKeyboardLoadDatMap(), c.loaded);
		EXPECT_EQ(engine->hostKeyboardLoadDatMap(), c.loaded) << "a scene loads it again";
		EXPECT_EQ(engine->hostKeyMapLoaded(), c.loaded);
		EXPECT_EQ(engine->hostKeyMapEntry('U'), c.loaded ? 2 : 0xFF);
		if (!c.told) {
			EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
			continue;
		}
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("KEYBOARD.DAT: ")) << log.messages[0].c_str();
	}
}

TEST_F(NibraKeyboard, KeyQueueAndFlags) {
	make(2);
	EXPECT_EQ(engine->lptReadKeyOrNext(), 0xFFFF);
	engine->keyBitCopyRange(56, 8, 0xFF);
	engine->lptKeyToFlags(0xFFFF);
	EXPECT_EQ(bits(56, 8), 0u) << "an empty queue clears the flags";

	struct Case {
		const char *what;
		std::initializer_list<int> keys; // negative: a cursor key's scan code
		uint32 flags;
	};
	const Case cases[] = {
		{ "Up", { -72 }, 0x04 }, { "Down", { -80 }, 0x08 }, { "Left", { -75 }, 0x01 }, { "Right", { -77 }, 0x02 },
		{ "Enter and Escape", { 13, 27 }, 0x30 }, { "letters add nothing", { 'a', 'Z' }, 0 },
		{ "everything at once", { -72, -80, -75, -77, 13, 27, 'x' }, 0x3F },
	};
	for (const Case &c : cases) {
		for (int k : c.keys) {
			if (k < 0)
				engine->inputQueuePushKey(-k);
			else
				engine->inputQueuePushChar(k);
		}
		engine->lptKeyToFlags(0xFFFF);
		EXPECT_EQ(bits(56, 8), c.flags) << c.what;
		EXPECT_FALSE(engine->inputQueueHasItems()) << c.what << ": one call drains the queue";
	}
	engine->inputQueuePushKey(72);
	EXPECT_EQ(engine->inputQueueDequeue(), 0);
	EXPECT_EQ(engine->inputQueueDequeue(), 72);
	engine->inputQueuePushKey(72);
	EXPECT_EQ(engine->lptReadKeyOrNext(), 328);
}

TEST_F(NibraKeyboard, FullQueueDropsTheNewWord) {
	make(2);
	for (int i = 0; i < 19; i++)
		engine->inputQueuePushChar('a' + i);
	engine->inputQueuePushChar('!');
	engine->inputQueuePushKey(72);
	for (int i = 0; i < 19; i++)
		EXPECT_EQ(engine->inputQueueDequeue(), 'a' + i) << i;
	EXPECT_FALSE(engine->inputQueueHasItems());
	// A cursor key that does not fit whole is not queued at all.
	for (int i = 0; i < 18; i++)
		engine->inputQueuePushChar('a');
	engine->inputQueuePushKey(72);
	for (int i = 0; i < 18; i++)
		engine->inputQueueDequeue();
	EXPECT_EQ(engine->inputQueueDequeue(), 0xFFFF);
}

TEST_F(NibraKeyboard, KeyBitsOfTheContacts) {
	make(2);
	struct Step {
		uint32 contacts;
		uint32 expect8;  // bits 8..31
		uint32 expect32; // bits 32..55
		bool bit6, bit7, bit65, bit67, bit68, bit69;
	};
	const Step steps[] = {
		{ 0x000001, 0x000001, 0x000001, true, false, false, false, false, true },  // SUN closes
		{ 0x000005, 0x000005, 0x000004, true, true, false, false, false, true },   // RED, a colour key
		{ 0x002005, 0x002005, 0x002000, false, false, true, false, false, false }, // HANDSET alone
		{ 0x202085, 0x202085, 0x200080, true, false, false, false, false, false }, // CLOUD, POWER
		{ 0x000000, 0, 0, false, false, true, true, true, true },                  // all open
	};
	for (const Step &s : steps) {
		engine->lptKeyboardDispatchEvents(s.contacts);
		EXPECT_EQ(bits(8, 24), s.expect8) << std::hex << s.contacts;
		EXPECT_EQ(bits(32, 24), s.expect32) << std::hex << s.contacts;
		EXPECT_EQ(engine->keyBitTest(6), s.bit6) << std::hex << s.contacts;
		EXPECT_EQ(engine->keyBitTest(7), s.bit7) << std::hex << s.contacts;
		EXPECT_EQ(engine->keyBitTest(65), s.bit65) << std::hex << s.contacts;
		EXPECT_EQ(engine->keyBitTest(67), s.bit67) << std::hex << s.contacts;
		EXPECT_EQ(engine->keyBitTest(68), s.bit68) << std::hex << s.contacts;
		EXPECT_EQ(engine->keyBitTest(69), s.bit69) << std::hex << s.contacts;
	}
	// Bits outside the array are ignored.
	engine->keyBitAllocate(6); // one byte
	engine->keyBitSet(8);
	engine->keyBitCopyRange(8, 24, 0xFFFFFF);
	EXPECT_FALSE(engine->keyBitTest(8));
	engine->keyBitSet(7);
	EXPECT_TRUE(engine->keyBitTest(7));
	EXPECT_FALSE(engine->keyBitTest(0xFFFF));
}

TEST_F(NibraKeyboard, KeyMapContactsAndTheirToggles) {
	make(2);
	engine->setKeyboardContact(0, true, true);
	EXPECT_EQ(engine->lptKeyboardScan(), 0x000001u);
	EXPECT_EQ(engine->lptKeyboardScan(), 0x000001u) << "held";
	engine->setKeyboardContact(0, false, true);
	EXPECT_EQ(engine->lptKeyboardScan(), 0x000001u) << "closed for the scan of its release";
	EXPECT_EQ(engine->lptKeyboardScan(), 0u);
	// Pressed and released between two scans: reported for exactly one scan.
	engine->setKeyboardContact(3, true, true);
	engine->setKeyboardContact(3, false, true);
	EXPECT_EQ(engine->lptKeyboardScan(), 0x000008u);
	EXPECT_EQ(engine->lptKeyboardScan(), 0u);
	// POWER and HANDSET toggle from the key map; releases do nothing.
	for (uint16 contact : { 7, 13 }) {
		engine->setKeyboardContact(contact, true, true);
		engine->setKeyboardContact(contact, false, true);
		EXPECT_EQ(engine->lptKeyboardScan(), 1u << contact);
		EXPECT_EQ(engine->lptKeyboardScan(), 1u << contact);
		engine->setKeyboardContact(contact, true, true);
		EXPECT_EQ(engine->lptKeyboardScan(), 0u);
	}
	engine->setKeyboardContact(24, true, true);
	EXPECT_EQ(engine->lptKeyboardScan(), 0u);
	// Older runtimes merge every source.
	engine->setToyKeyboardState(0x100, 0, 0x200);
	engine->setKeyboardContact(1, true, true);
	EXPECT_EQ(engine->lptKeyboardScan(), 0x302u);
}

TEST_F(NibraKeyboard, HostKeysThroughTheMap) {
	make(2);
	// 'a' is on no action of the key map, so the host key itself arrives.
	const Bytes data = keyboardMapBytes("", { { 'A', 0 }, { 13, 7 }, { 38, 4 } });
	ASSERT_TRUE(host().writeGameFile("KEYBOARD.DAT", data.data(), data.size()));
	ASSERT_TRUE(engine->hostKeyboardLoadDatMap());
	struct Case {
		int keycode;
		uint16 vk;
	};
	const Case cases[] = { { 'u', 'U' }, { 'z', 'Z' }, { '5', '5' }, { 271, 13 }, { 13, 13 }, { 273, 38 },
		                   { 274, 40 }, { 275, 39 }, { 276, 37 }, { 27, 27 }, { 300, 0xFFFF } };
	for (const Case &c : cases)
		EXPECT_EQ(NibraEngine::hostKeyboardVirtualKey(c.keycode), c.vk) << c.keycode;

	ASSERT_TRUE(host().loadEventScript("0 keydown 97\n0 keydown 273\n"));
	engine->processEvents();
	EXPECT_EQ(engine->lptKeyboardScan(), 0x11u);
	EXPECT_EQ(engine->inputQueueDequeue(), 'a');
	EXPECT_EQ(engine->inputQueueDequeue(), 0);
	EXPECT_EQ(engine->inputQueueDequeue(), 72);
	ASSERT_TRUE(host().loadEventScript("0 keyup 97\n"));
	engine->processEvents();
	EXPECT_EQ(engine->lptKeyboardScan(), 0x11u);
	EXPECT_EQ(engine->lptKeyboardScan(), 0x10u);
}

// Characters a keyboard of another script types (past 255) are no key of the game's queue:
// 'ň', 'ŋ', 'ō' and 'Ő' do not read as the Up, Left, Right and Down keys, nor '€' or half an
// emoji as anything; 'é' is queued as the character it is.
TEST_F(NibraKeyboard, CharactersPastTheByteAreNoKeys) {
	make(2);
	ASSERT_TRUE(host().loadEventScript("0 key 0 328\n0 key 0 331\n0 key 0 333\n0 key 0 336\n0 key 0 257\n"
	                                   "0 key 0 8364\n0 key 0 55357\n0 key 0 233\n"));
	engine->processEvents();
	EXPECT_EQ(engine->inputQueueDequeue(), 233);
	EXPECT_FALSE(engine->inputQueueHasItems());
	ASSERT_TRUE(host().loadEventScript("0 key 0 328\n0 key 0 331\n0 key 0 333\n0 key 0 336\n"));
	engine->processEvents();
	engine->lptKeyToFlags(0xFFFF);
	for (int bit = 56; bit < 64; bit++)
		EXPECT_FALSE(engine->keyBitTest(bit)) << bit;
}

TEST_F(NibraKeyboard, KeyMapActionsReachTheirContacts) {
	make(2);
	// Action 1 is SUN (contact 0, key bit 8); action 24 is MUSIC (contact 23).
	ASSERT_TRUE(host().loadEventScript("0 custom 1\n0 custom 24\n"));
	engine->processEvents();
	engine->lptKeyboardDispatchEvents(engine->lptKeyboardScan());
	EXPECT_TRUE(engine->keyBitTest(8));
	EXPECT_TRUE(engine->keyBitTest(31));
	EXPECT_TRUE(engine->keyBitTest(32));
	engine->lptKeyboardDispatchEvents(engine->lptKeyboardScan());
	EXPECT_FALSE(engine->keyBitTest(8));
}

TEST_F(NibraKeyboard, NewestRuntimeDetectsTheDevice) {
	make(3);
	// Two toy presses pick the toy keyboard.
	engine->setToyKeyboardState(0x1, 0x1, 0);
	engine->lptKeyboardScan();
	EXPECT_EQ(engine->inputDevice(), 0);
	engine->setToyKeyboardState(0x4, 0x4, 0);
	engine->lptKeyboardScan();
	EXPECT_EQ(engine->inputDevice(), 1);

	make(3);
	// Seven contacts at once are noise; the on/off key as the first host event picks the PC keyboard.
	EXPECT_EQ(engine->inputDetectDevice(0x7F, 0), 0);
	EXPECT_EQ(engine->inputDetectDevice(0, 0), 0);
	EXPECT_EQ(engine->inputDetectDevice(0, 0x80), 2);
}

TEST_F(NibraKeyboard, PcKeyboardPowerLatchAndEscape) {
	make(3);
	engine->setInputDevice(2);
	engine->setKeyboardContact(7, true, true); // toggled closed through the key map
	EXPECT_EQ(engine->lptKeyboardScan() & 0x80, 0x80u);
	engine->setKeyboardContact(7, true, true); // toggled open: the latch holds
	EXPECT_EQ(engine->lptKeyboardScan() & 0x80, 0x80u);
	EXPECT_EQ(engine->lptKeyboardScan() & 0x80, 0x80u);
	// Escape while the switch is closed is an Escape flag.
	engine->inputQueuePushChar(27);
	engine->lptKeyToFlags(0xFFFF);
	EXPECT_TRUE(engine->keyBitTest(61));
}

TEST_F(NibraKeyboard, RollingCylinderBurst) {
	make(3);
	engine->setInputDevice(2);
	const Bytes data = keyboardMapBytes("", { { ' ', 1 } });
	ASSERT_TRUE(host().writeGameFile("KEYBOARD.DAT", data.data(), data.size()));
	ASSERT_TRUE(engine->hostKeyboardLoadDatMap());
	// A tap on the cylinder key gives a burst of six scans with pulses on the first, third
	// and fifth; the key itself never reaches the result.
	engine->hostKeyboardSetKeyState(' ', true);
	engine->hostKeyboardSetKeyState(' ', false);
	uint32 pulses = 0;
	for (int i = 0; i < 8; i++)
		pulses |= ((engine->lptKeyboardScan() >> 1) & 1) << i;
	EXPECT_EQ(pulses, 0x15u);
}

} // End of anonymous namespace
