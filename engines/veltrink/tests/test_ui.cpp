// The user interface's flash light, its save block and its part of the save gate.

#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "fixtures/builders.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/memmap.h"
#include "veltrink/saveload.h"
#include "veltrink/ui.h"
#include "veltrink/util.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

const int32 kOne = 0x10000;

struct UIRig {
	VMInfo vm;
	RecordingGraphics gfx{vm};
	UI ui{&gfx, nullptr, nullptr, nullptr};
};

TEST(VeltrinkFlashLight, MovesOnlyInsideThePicture) {
	struct Case {
		const char *name;
		int32 startX, startY, dx, dy;
		int32 x, y;
	};
	const Case cases[] = {
		{ "right", 0, 0, 2 * kOne, 0, 2 * kOne, 0 },
		{ "down", 0, 0, 0, 2 * kOne, 0, 2 * kOne },
		{ "to the left edge", -69 * kOne, 0, -2 * kOne, 0, -71 * kOne, 0 },
		{ "past the left edge", -70 * kOne, 0, -2 * kOne, 0, -70 * kOne, 0 },
		{ "to just before the right edge", 67 * kOne, 0, 2 * kOne - 1, 0, 69 * kOne - 1, 0 },
		{ "onto the right edge", 67 * kOne, 0, 2 * kOne, 0, 67 * kOne, 0 },
		{ "to the top edge", 0, -37 * kOne, 0, -2 * kOne, 0, -39 * kOne },
		{ "past the top edge", 0, -38 * kOne, 0, -2 * kOne, 0, -38 * kOne },
		{ "onto the bottom edge", 0, 35 * kOne, 0, 2 * kOne, 0, 35 * kOne },
		{ "to just before the bottom edge", 0, 35 * kOne, 0, 2 * kOne - 1, 0, 37 * kOne - 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		UIRig r;
		r.ui.setVerbInterfaceMode(UI::kModeFlashLight);
		// Walk to the start in steps of one pixel.
		for (int32 x = 0; x != c.startX; x += (c.startX > 0 ? kOne : -kOne))
			r.ui.moveFlashLight(c.startX > 0 ? kOne : -kOne, 0);
		for (int32 y = 0; y != c.startY; y += (c.startY > 0 ? kOne : -kOne))
			r.ui.moveFlashLight(0, c.startY > 0 ? kOne : -kOne);
		ASSERT_EQ(c.startX, r.ui.getFlashLightStatus().x);
		ASSERT_EQ(c.startY, r.ui.getFlashLightStatus().y);
		r.ui.moveFlashLight(c.dx, c.dy);
		EXPECT_EQ(c.x, r.ui.getFlashLightStatus().x);
		EXPECT_EQ(c.y, r.ui.getFlashLightStatus().y);
	}
	UIRig r;
	EXPECT_THROW(r.ui.moveFlashLight(kOne, kOne), Common::FatalError);
}

TEST(VeltrinkFlashLight, TremblesOnceAFrameInItsMode) {
	UIRig r;
	r.ui.moveFlashLight();
	EXPECT_TRUE(r.gfx.calls.empty()); // the verbs tab without the light

	r.ui.setVerbInterfaceMode(UI::kModeFlashLight);
	r.ui.moveFlashLight(3 * kOne, 0);
	r.ui.moveFlashLight(0, -5 * kOne);
	Util::rngReset();
	// The first two numbers after a reset: 0x0000 and 0x0101, neither negative.
	r.ui.moveFlashLight();
	ASSERT_EQ(3u, r.gfx.calls.size());
	EXPECT_EQ("transition 0x1", r.gfx.calls[0]);
	EXPECT_EQ("scroll 4 3", r.gfx.calls[1]);
	EXPECT_EQ("scroll 5 -45", r.gfx.calls[2]);
	// Numbers 0xD254 and later: a negative draw adds the pixel.
	for (int i = 0; i < 5; i++)
		Util::rngMakeNumber();
	r.gfx.calls.clear();
	r.ui.moveFlashLight();
	EXPECT_EQ("scroll 4 4", r.gfx.calls[1]);

	// Mode 1 puts the light back at the centre.
	r.ui.setVerbInterfaceMode(UI::kModeFlashLight);
	EXPECT_EQ(0, r.ui.getFlashLightStatus().x);
	EXPECT_EQ(0, r.ui.getFlashLightStatus().y);
}

TEST(VeltrinkFlashLight, ObjectMapInTheResidentBlock) {
	MemMapping::initMapping(0);
	ResidentBuilder resident;
	Bytes map(36 * 20, 0);
	map[36 * 3 + 5] = 7;
	map[36 * 19 + 35] = 9;
	resident.place(MEM_UIDATA_00, map);
	const Bytes bytes = resident.build();
	const ResourcePointer scd((const uint8 *)bytes.data(), bytes.size(), 0xD400, 0xD400);
	VMInfo vm;
	RecordingGraphics gfx(vm);
	UI ui(&gfx, nullptr, &scd, nullptr);
	EXPECT_EQ(7, ui.checkFlashLightPos(5, 3)); // 36 cells a row
	EXPECT_EQ(0, ui.checkFlashLightPos(3, 5));
	EXPECT_EQ(9, ui.checkFlashLightPos(35, 19));
}

TEST(VeltrinkUIBlock, WrittenAndReadByTheFlags) {
	UIRig r;
	r.ui.setVerbInterfaceMode(UI::kModeFlashLight);
	r.ui.setInterpreterMode(2);
	r.ui.setVideoPhoneMode(0);
	r.ui.setInputStringLength(9);
	r.ui.moveFlashLight(-kOne / 2, 0);
	r.ui.moveFlashLight(0, 3 * kOne);

	Common::MemoryWriteStreamDynamic full(DisposeAfterUse::YES);
	r.ui.saveState(&full, 0);
	const Bytes expected = bytesOf({ 0x56, 0x4B, 0x54, 0x52, 0, 1, 0, 2, 0, 0, 0, 9, 0, 0, 0, 0, 0,
	                                 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x03, 0x00, 0x00 });
	ASSERT_EQ(expected.size(), (uint32)full.size());
	EXPECT_EQ(expected, Bytes(full.getData(), full.getData() + full.size()));

	Common::MemoryWriteStreamDynamic temp(DisposeAfterUse::YES);
	r.ui.saveState(&temp, kSaveTemp);
	EXPECT_EQ(8, temp.size());

	UIRig other;
	Common::MemoryReadStream in(full.getData(), (uint32)full.size());
	other.ui.loadState(&in, 0);
	EXPECT_EQ(in.size(), in.pos());
	EXPECT_EQ(1, other.ui.verbInterfaceMode());
	EXPECT_EQ(-kOne / 2, other.ui.getFlashLightStatus().x);
	EXPECT_EQ(3 * kOne, other.ui.getFlashLightStatus().y);
	// A loaded interface waits for its tab to open again: no save there until then.
	EXPECT_FALSE(other.ui.canSaveHere());

	struct Case {
		const char *name;
		Bytes bytes;
		uint16 flags;
	};
	Bytes foreign = expected;
	foreign[3] = 'S';
	const Case bad[] = {
		{ "foreign magic", foreign, 0 },
		{ "cut", Bytes(expected.begin(), expected.begin() + 20), 0 },
		{ "empty", Bytes(), kSaveTemp },
	};
	for (const Case &c : bad) {
		SCOPED_TRACE(c.name);
		UIRig x;
		Common::MemoryReadStream s(c.bytes.data(), c.bytes.size());
		EXPECT_THROW(x.ui.loadState(&s, c.flags), Common::FatalError);
	}
}

// Why the interface refuses a save, first the video phone, then a keyboard, then a tab that does
// not wait for a choice.
TEST(VeltrinkUIBlock, TheRefusedSaveSaysWhy) {
	const struct {
		uint16 mode, videoPhone;
		const char *why;
	} cases[] = {
		{ 0, 1, "video phone" },
		{ 3, 1, "video phone" },
		{ 2, 0, "keyboard" },
		{ 1, 0, "verbs tab waits" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.why);
		UIRig r;
		r.ui.setVerbInterfaceMode(c.mode);
		r.ui.setVideoPhoneMode(c.videoPhone);
		EXPECT_FALSE(r.ui.canSaveHere());
		ASSERT_NE(nullptr, r.ui.whyNoSaveHere());
		EXPECT_TRUE(strstr(r.ui.whyNoSaveHere(), c.why)) << r.ui.whyNoSaveHere();
	}
}

// A UI block of a whole save: the magic, the modes, the typed length 0, verb 0 and row 0, then
// the keyboard transition byte, the light's status and object 0 and its position.
Bytes uiBlock(uint16 mode, uint16 interpreter, uint16 videoPhone, uint8 transition, int32 x, int32 y) {
	Bytes b = bytesOf({ 0x56, 0x4B, 0x54, 0x52 });
	for (uint16 w : { mode, interpreter, videoPhone, (uint16)0 }) {
		b.push_back((byte)(w >> 8));
		b.push_back((byte)w);
	}
	for (byte v : { (byte)0, (byte)0, transition, (byte)0, (byte)0 })
		b.push_back(v);
	for (int32 v : { x, y })
		for (int shift = 24; shift >= 0; shift -= 8)
			b.push_back((byte)((uint32)v >> shift));
	return b;
}

// The block of a temp state: the magic and the two modes.
Bytes tempBlock(uint16 mode, uint16 interpreter) {
	const Bytes whole = uiBlock(mode, interpreter, 0, 0, 0, 0);
	return Bytes(whole.begin(), whole.begin() + 8);
}

// The block is checked against the states the interface can be in when a save is made: from
// the host's menu only with the verbs tab waiting (with or without the light) and no video
// phone; a keyboard only while its text waits for the next prompt (interpreter mode 2); the
// light inside its area.
TEST(VeltrinkUIBlock, OnlyStatesTheGameCanBeSavedInAreTaken) {
	const struct {
		const char *name;
		Bytes bytes;
		uint16 flags;
		bool taken;
	} cases[] = {
		{ "verbs tab", uiBlock(0, 0, 0, 0, 0, 0), 0, true },
		{ "flash light at its corners", uiBlock(1, 0, 0, 1, -71 * kOne, 37 * kOne - 1), 0, true },
		{ "flash light at its other corners", uiBlock(1, 1, 0, 0, 69 * kOne - 1, -39 * kOne), kSaveInGame, true },
		{ "phone keypad from the host's menu", uiBlock(2, 2, 0, 0, 0, 0), 0, false },
		{ "letter keyboard from the host's menu", uiBlock(3, 2, 0, 0, 0, 0), 0, false },
		{ "mode 4", uiBlock(4, 2, 0, 0, 0, 0), kSaveInGame, false },
		{ "mode 65535", uiBlock(0xFFFF, 0, 0, 0, 0, 0), kSaveInGame, false },
		{ "keyboard kept for the next prompt", uiBlock(3, 2, 0, 0, 0, 0), kSaveInGame, true },
		{ "keyboard without a prompt to answer", uiBlock(2, 0, 0, 0, 0, 0), kSaveInGame, false },
		{ "video phone from the host's menu", uiBlock(0, 0, 1, 0, 0, 0), 0, false },
		{ "video phone in the game's own save", uiBlock(0, 0, 1, 0, 0, 0), kSaveInGame, true },
		{ "transition byte 2", uiBlock(0, 0, 0, 2, 0, 0), 0, false },
		{ "light left of its area", uiBlock(1, 0, 0, 0, -71 * kOne - 1, 0), 0, false },
		{ "light right of its area", uiBlock(1, 0, 0, 0, 69 * kOne, 0), 0, false },
		{ "light above its area", uiBlock(1, 0, 0, 0, 0, -39 * kOne - 1), 0, false },
		{ "light below its area", uiBlock(1, 0, 0, 0, 0, 37 * kOne), 0, false },
		{ "light at the largest x", uiBlock(1, 0, 0, 0, 0x7FFFFFFF, 0), 0, false },
		{ "temp state in a keyboard", tempBlock(2, 2), kSaveTemp, true },
		{ "temp state in mode 3 without its prompt", tempBlock(3, 0), kSaveTemp, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		UIRig r;
		Common::MemoryReadStream in(c.bytes.data(), c.bytes.size());
		EXPECT_EQ(c.taken, r.ui.checkState(&in, c.flags));
	}
	// What the interface writes of itself is taken.
	UIRig r;
	r.ui.setVerbInterfaceMode(UI::kModeFlashLight);
	for (int i = 0; i < 100; i++)
		r.ui.moveFlashLight(-kOne, 0);
	for (int i = 0; i < 100; i++)
		r.ui.moveFlashLight(0, kOne);
	for (uint16 flags : { (uint16)0, (uint16)kSaveInGame, (uint16)kSaveTemp }) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		r.ui.saveState(&out, flags);
		Common::MemoryReadStream in(out.getData(), (uint32)out.size());
		EXPECT_TRUE(r.ui.checkState(&in, flags)) << flags;
	}
}

} // End of anonymous namespace

namespace {

Common::String job(std::initializer_list<int> bytes) {
	Common::String s;
	for (int b : bytes)
		s += (char)b;
	return s;
}

// The dialog box over a resident block with one speaker's name, the cursor's frame list and
// its draw commands, and a script text of two pages.
struct DialogRig {
	DialogRig() {
		MemMapping::initMapping(0);
		ResidentBuilder resident;
		resident.placeBE16(MEM_UIDATA_06, 0x40).placeBE16(MEM_UIDATA_06 + 2, 0x20);
		resident.place(MEM_UIDATA_06 + 0x20, bytesOf({ 0x02, 'B', 'o', 0xFF }));
		resident.place(MEM_UIDATA_07, Bytes(16, 0));
		resident.place(MEM_UIDATA_10, bytesOf({ 0, 2, 0, 3, 0, 0 }));
		bytes = resident.build();
		scd = ResourcePointer((uint8 *)bytes.data(), bytes.size(), 0xD400, 0xD400);
		ui.reset(new UI(&gfx, nullptr, &scd, nullptr));
		text = bytesOf({ 'H', 'i', 0xF2, 'y', 'o', 'u', 0xEC, 0xF6, 'T', 0xFA, 'w', 'o', 0xFF });
		ui->setScriptTextResource(text.data(), text.size());
	}
	// Frames until the dialog closes or the limit; the calls it took.
	int run(int dialog, uint16 pressed, int limit) {
		int calls = 0;
		while (calls < limit) {
			calls++;
			if (ui->displayDialog(dialog, 0, pressed))
				return -calls;
		}
		return calls;
	}
	VMInfo vm;
	RecordingGraphics gfx{vm};
	Bytes bytes;
	Bytes text;
	ResourcePointer scd;
	Common::ScopedPtr<UI> ui;
};

TEST(VeltrinkDialog, PagesUnderTheSpeakersNameAndTheCursor) {
	DialogRig r;
	r.gfx.animParams[7][0] = 1;
	// Opening, the name, two lines of the first page, then the cursor waits.
	EXPECT_EQ(12, r.run(2, 0, 12));
	EXPECT_EQ(0, r.gfx.animParams[7][0]);
	EXPECT_EQ(0xFF, r.gfx.vars[11]);
	ASSERT_EQ(3u, r.gfx.printed.size());
	EXPECT_EQ(job({ 0xFC, 0, 0xF9, 1, 0xFB, 0x10, 0, 0xFE, 2, 'B', 'o' }), r.gfx.printed[0]);
	EXPECT_EQ(job({ 0xFC, 1, 0xF9, 1, 0xFE, 1, 0xFB, 24, 9, 'H', 'i' }), r.gfx.printed[1]);
	// The second line is 9 pixels lower; the button code prints the layout's letter.
	EXPECT_EQ(job({ 0xFC, 1, 0xF9, 1, 0xFE, 1, 0xFB, 24, 18, 'y', 'o', 'u', 'A' }), r.gfx.printed[2]);
	const Common::StringArray &c = r.gfx.calls;
	EXPECT_TRUE(c.contains("palette 0x13622"));
	EXPECT_TRUE(c.contains("draw 0xecb6"));
	EXPECT_TRUE(c.contains("transition 0xf"));
	// The cursor ran its frames: the draw commands got the frame's values.
	EXPECT_TRUE(c.contains("draw 0x1387c"));
	const uint8 *commands = r.bytes.data() + (MEM_UIDATA_07 - 0xD400);
	EXPECT_EQ((2u + 20017) * 4, READ_BE_UINT32(commands + 2));
	EXPECT_EQ((2u + 20017) * 4 + 4, READ_BE_UINT32(commands + 12));

	// Select turns the page; the second page ends the text and select closes the box.
	const int calls = r.run(2, 0x20, 20);
	EXPECT_LT(calls, 0);
	ASSERT_EQ(5u, r.gfx.printed.size());
	EXPECT_EQ(job({ 0xFC, 1, 0xF9, 1, 0xFE, 1, 0xFB, 24, 9, 'T', 0xFE, 2, 'w', 'o' }), r.gfx.printed[4]);
	EXPECT_TRUE(c.contains("transition 0xfe"));
	// A new dialog starts from its first step again.
	r.gfx.printed.clear();
	EXPECT_EQ(5, r.run(2, 0, 5));
	EXPECT_EQ(1u, r.gfx.printed.size());
}

TEST(VeltrinkDialog, WithoutSpeakerAndWithWaitingText) {
	DialogRig r;
	// Dialog number 1 has no name line and opens with transition 21; its lines start at x 40.
	r.run(1, 0, 6);
	ASSERT_EQ(1u, r.gfx.printed.size());
	EXPECT_EQ(job({ 0xFC, 1, 0xF9, 1, 0xFE, 1, 0xFB, 40, 0, 'H', 'i' }), r.gfx.printed[0]);
	EXPECT_TRUE(r.gfx.calls.contains("transition 0x15"));
	// While the renderer still prints, nothing moves on; B held makes it print at once.
	r.gfx.textInQueue = true;
	const size_t printed = r.gfx.printed.size();
	EXPECT_FALSE(r.ui->displayDialog(1, 0, 0x100));
	EXPECT_EQ(printed, r.gfx.printed.size());
	EXPECT_EQ("printDelay 0", r.gfx.calls.back());
}

} // End of anonymous namespace
