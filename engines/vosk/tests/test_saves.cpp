// Saved games: the payload's layout byte by byte, the round trip, what a load switches to, and
// payloads the game must refuse.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/system.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/music_writer.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

const uint32 kPayloadSize = 2904;

Bytes savePayload(FixtureEngine &e) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_EQ(Common::kNoError, e.saveGameStream(&out).getCode());
	return Bytes(out.getData(), out.getData() + out.size());
}

Common::Error loadPayload(FixtureEngine &e, const Bytes &payload) {
	Common::MemoryReadStream in(payload.data(), payload.size());
	return e.loadGameStream(&in);
}

// Loads the payload over the game as it stands: the load is refused, naming its reason, and the
// game is as it was, not loaded.
void expectLoadRefused(FixtureEngine &e, const Bytes &payload, const Common::String &reason) {
	const Bytes before = savePayload(e);
	const Common::Error result = loadPayload(e, payload);
	EXPECT_EQ(Common::kReadingFailed, result.getCode());
	EXPECT_TRUE(result.getDesc().contains(reason)) << result.getDesc().c_str();
	EXPECT_FALSE(e._gameLoaded);
	EXPECT_EQ(before, savePayload(e));
}

// Gives every saved field a value of its own (bytes that tell the byte order apart).
void fillSavedFields(FixtureEngine &e) {
	WalkData &w = e._walkData[0];
	w.x = 0x0102;
	w.y = 0x0304;
	w.facing = 5;
	w.frame = 6;
	w.clipStartX = 7;
	w.clipWidth = 0x0809;
	w.scaledHeight = 0x0A0B;
	w.movedRight = 12;
	w.dxPos = -2;
	w.movedDown = 13;
	w.dyPos = 0x0E0F;
	w.scale = 16;
	e._walkData[100].x = -1;
	e._walkData[100].scale = 50;
	e._walkDataCurrentIndex = 3;
	e._walkDataLastIndex = 4;
	e._walkCurrentFrame = 5;
	e._walkToObjectFacing = 2;
	e._pendingAction = { 1, 2, 3, 4, 5, 6 };
	e._currentPart = 340; // its room only warns about the pending action 150
	e._mazeRoom = 9;
	e._part7EntranceSeen = true;
	e._actionCode = 150;
	e._actionWalkMode = 2;
	e._input.mouseX = 300;
	e._input.mouseY = 100;
	e._gameState.enableLight = 2;
	e._gameState.lightLevel = -3;
	const int16 counters[5] = { 1, -1, 0x0203, 4, 5 };
	memcpy(e._gameState.partCounters, counters, sizeof(counters));
	e._gameState.heroWalking = true;
	e._gameState.dialogueRunning = true;
	e._gameState.idleAnimShown = false;
	e._gameState.roomFlag = true;
	e._gameState.roomState = 7;
	e._gameState.roomState2 = 8;
	e._gameState.activeDialogue = 2; // the conversation with Mirela
	e._gameState.dialogueData[0] = 0xAA;
	e._gameState.dialogueData[30] = 1; // her level 2 offers its first choice
	e._gameState.dialogueData[582] = 0xBB;
	e._gameState.dialogueChoiceStart = 2;
	e._gameState.dialogueChoiceCount = 1;
	e._gameState.meanwhileCounter = 4;
	e._gameState.reservedFlag = true;
	e._gameState.sfxOn = 1;
	e._gameState.talkSpeed = 5;
	e._gameState.talkMode = 2;
	e._gameState.musicNum = 7; // a cue of four songs
	e._gameState.musicSegment = 2;
	e._objectsState[0] = 0x11;
	e._objectsState[110] = 9;
	e._objectsState[111] = 0x22;
	memset(e._inventoryInfo, 0, sizeof(e._inventoryInfo));
	e._inventoryInfo[0] = 4;
	e._inventoryInfo[35 + 4] = 1;
	e._inventoryInfo[72] = 1;
	e._inventoryInfo[73] = 1;
}

} // End of anonymous namespace

// Every field lies at its offset in little-endian order, and the reserved bytes are zeros.
TEST(VoskSaves, PayloadLayout) {
	StartedRig r;
	fillSavedFields(r.e());
	const Bytes p = savePayload(r.e());
	ASSERT_EQ(kPayloadSize, p.size());

	struct Field {
		uint32 offset;
		Bytes bytes;
	};
	const Field fields[] = {
		{ 2, { 0x02, 0x01, 0x04, 0x03, 5, 6, 7, 0x09, 0x08, 0x0B, 0x0A, 12, 0xFE, 0xFF, 13, 0x0F, 0x0E, 16 } },
		{ 2002, { 0xFF, 0xFF } },
		{ 2019, { 50 } },
		{ 2040, { 3, 4, 5, 2 } },
		{ 2067, { 1, 2, 3, 4, 5, 6 } },
		{ 2083, { 0x54, 0x01, 9, 1 } },
		{ 2093, { 150, 2 } },
		{ 2097, { 0x2C, 0x01, 100, 0, 2, 0xFD, 1, 0, 0xFF, 0xFF, 0x03, 0x02, 4, 0, 5, 0 } },
		{ 2113, { 1, 1, 0, 1, 7, 8, 2 } },
		{ 2121, { 0xAA } },
		{ 2703, { 0xBB, 2, 1 } },
		{ 2708, { 4, 1, 1, 5, 2 } },
		{ 2716, { 7, 2, 0x11 } },
		{ 2828, { 9, 0x22, 4 } },
		{ 2869, { 1 } },
		{ 2902, { 1, 1 } },
	};
	for (const Field &f : fields) {
		for (uint32 i = 0; i < f.bytes.size(); i++)
			EXPECT_EQ(f.bytes[i], p[f.offset + i]) << "offset " << f.offset + i;
	}

	struct Gap {
		uint32 offset, size;
	};
	Common::Array<Gap> gaps = { { 2020, 20 }, { 2044, 23 }, { 2073, 10 }, { 2087, 6 }, { 2095, 2 },
	                            { 2120, 1 }, { 2706, 2 }, { 2713, 3 } };
	for (uint32 record = 0; record < 101; record++)
		gaps.push_back({ record * 20, 2 });
	for (const Gap &g : gaps) {
		for (uint32 i = 0; i < g.size; i++)
			EXPECT_EQ(0, p[g.offset + i]) << "reserved byte " << g.offset + i;
	}
}

// A payload read back gives the same payload again; a flag byte that is not 0 reads as true.
TEST(VoskSaves, RoundTrip) {
	StartedRig r;
	FixtureEngine &e = r.e();
	fillSavedFields(e);
	// A load applies the host's sound settings to the sound fields; the game saved holds them.
	e.syncSoundSettings();
	Bytes p = savePayload(e);
	p[2114] = 7;

	// A game of zeros but its light mode: room 0, the hero at (0, 0).
	Bytes zeros(kPayloadSize, 0);
	zeros[2101] = 1;
	ASSERT_EQ(Common::kNoError, loadPayload(e, zeros).getCode());
	EXPECT_EQ(0, e._currentPart);
	EXPECT_EQ(0, e._walkData[0].x);
	e._gameLoaded = false;

	ASSERT_EQ(Common::kNoError, loadPayload(e, p).getCode());
	EXPECT_TRUE(e._gameLoaded);
	EXPECT_EQ(340, e._currentPart);
	EXPECT_EQ(-3, e._gameState.lightLevel);
	EXPECT_EQ(-2, e._walkData[0].dxPos);
	EXPECT_EQ(-1, e._gameState.partCounters[1]);
	EXPECT_TRUE(e._gameState.dialogueRunning);
	p[2114] = 1;
	// The load starts the saved cue again, and the music scheduler picks its segment.
	EXPECT_EQ(7, e._gameState.musicNum);
	p[2717] = e._gameState.musicSegment;
	const Bytes again = savePayload(e);
	ASSERT_EQ(p.size(), again.size());
	for (uint32 i = 0; i < p.size(); i++)
		EXPECT_EQ(p[i], again[i]) << "offset " << i;
}

// The loaded room decides the hero's colours and whether the cursor shows (the rooms past 899
// that hide it are stand-ins, which no save resumes).
TEST(VoskSaves, LoadSwitchesToTheRoom) {
	struct Case {
		int16 code;
		const uint8 *palette;
		bool cursorShown;
	};
	const Case cases[] = {
		{ 61, PAL_VOSK_1, true },
		{ 340, PAL_VOSK_1, true },
		{ 500, PAL_VOSK_1, true },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		e._currentPart = c.code;
		e._input.mouseX = 123;
		e._input.mouseY = 45;
		const Bytes p = savePayload(e);
		e._currentPart = 61;
		memcpy(e._voskPalette, c.palette == PAL_VOSK_1 ? PAL_VOSK_2 : PAL_VOSK_1, sizeof(e._voskPalette));
		e.hideCursor();
		ASSERT_EQ(Common::kNoError, loadPayload(e, p).getCode()) << c.code;
		EXPECT_EQ(0, memcmp(e._voskPalette, c.palette, sizeof(e._voskPalette))) << c.code;
		EXPECT_EQ(c.cursorShown, e._cursorVisible) << c.code;
		EXPECT_EQ(c.code, e._currentPart);
		EXPECT_TRUE(e._gameLoaded);
		const Common::Point mouse = r.rig.host().system().mousePos();
		EXPECT_EQ(123, mouse.x) << c.code;
		EXPECT_EQ(45, mouse.y) << c.code;
	}
}

// A payload that is short, or whose values would index past the game's tables, is refused
// with 11 and the running game stays as it was.
TEST(VoskSaves, DamagedPayloadsAreRefused) {
	struct Case {
		const char *what;
		uint32 size;    // the payload cut to this size
		uint32 offset;  // then this byte set to value (offset 0: none)
		uint8 value;
		uint32 offset2; // and this one (0: none)
		uint8 value2;
		uint32 offset3 = 0; // and this one (0: none)
		uint8 value3 = 0;
	};
	const Case cases[] = {
		{ "empty", 0, 0, 0, 0, 0 },
		{ "one byte short", kPayloadSize - 1, 0, 0, 0, 0 },
		{ "last walk index", kPayloadSize, 2041, 102, 0, 0 },
		{ "current walk index", kPayloadSize, 2040, 255, 0, 0 },
		{ "conversation level 0", kPayloadSize, 2119, 1, 2704, 0 },
		{ "conversation group past the state data", kPayloadSize, 2119, 1, 2705, 20 },
		{ "inventory slot object", kPayloadSize, 2830, 37, 0, 0 },
		{ "object's inventory slot", kPayloadSize, 2830 + 36, 200, 0, 0 },
		{ "inventory count", kPayloadSize, 2903, 37, 0, 0 },
		{ "first visible slot", kPayloadSize, 2902, 255, 0, 0 },
		{ "episode counter", kPayloadSize, 2718 + 110, 10, 0, 0 },
		{ "parts since the interlude 6", kPayloadSize, 2708, 6, 0, 0 },
		{ "parts since the interlude 255", kPayloadSize, 2708, 255, 0, 0 },
		{ "light mode 0", kPayloadSize, 2101, 0, 0, 0 },
		{ "light mode 3", kPayloadSize, 2101, 3, 0, 0 },
		{ "light mode 255", kPayloadSize, 2101, 255, 0, 0 },
		{ "music cue 13", kPayloadSize, 2716, 13, 2717, 1 },
		{ "music cue 255", kPayloadSize, 2716, 255, 2717, 1 },
		{ "segment 0 of a cue that plays", kPayloadSize, 2716, 3, 2717, 0 },
		{ "segment 2 of a cue of one song", kPayloadSize, 2716, 9, 2717, 2 },
		{ "segment 5 of cue 7", kPayloadSize, 2716, 7, 2717, 5 },
		{ "room code nobody owns", kPayloadSize, 2083, 30, 2084, 0 },
		{ "room code 990", kPayloadSize, 2083, 0xDE, 2084, 0x03 },
		{ "action code 200", kPayloadSize, 2093, 200, 0, 0 },
		{ "action code 255", kPayloadSize, 2093, 255, 0, 0 },
		{ "action code the room does not list", kPayloadSize, 2093, 109, 0, 0 },
		{ "action code past the last of another room", kPayloadSize, 2083, 150, 2093, 117 },
		{ "action code 200 in the maze", kPayloadSize, 2083, 510 & 0xFF, 2084, 510 >> 8, 2093, 200 },
		// Rooms with no logic of their own: nothing there could resume a saved game.
		{ "the stand-in room 690", kPayloadSize, 2083, 690 & 0xFF, 2084, 690 >> 8 },
		{ "the stand-in room 791", kPayloadSize, 2083, 791 & 0xFF, 2084, 791 >> 8 },
		{ "a room of the maze", kPayloadSize, 2083, 510 & 0xFF, 2084, 510 >> 8 },
		// An open conversation that the saved room's entry does not reopen.
		{ "conversation 2 in the photographer's room", kPayloadSize, 2119, 2, 0, 0 },
		{ "conversation 255", kPayloadSize, 2119, 255, 0, 0 },
		{ "a conversation in a room without one", kPayloadSize, 2083, 0, 2084, 0 },
	};
	// A game in room 61 with a conversation open at level 1, group 1, which offers its first
	// choice.
	const auto goodPayload = [](FixtureEngine &e) {
		const int16 part = e._currentPart;
		e._currentPart = 61;
		e._gameState.activeDialogue = 1;
		e._gameState.dialogueChoiceStart = 1;
		e._gameState.dialogueChoiceCount = 1;
		e._gameState.dialogueData[0] = 1;
		e._gameState.roomState = 1; // a frame of every room's idle cycle
		const Bytes good = savePayload(e);
		e._currentPart = part;
		return good;
	};

	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		const Bytes good = goodPayload(e);
		fillSavedFields(e);
		const Bytes before = savePayload(e);
		Bytes p(good.begin(), good.begin() + c.size);
		if (c.offset)
			p[c.offset] = c.value;
		if (c.offset2)
			p[c.offset2] = c.value2;
		if (c.offset3)
			p[c.offset3] = c.value3;
		const Common::Error result = loadPayload(e, p);
		EXPECT_EQ(Common::kReadingFailed, result.getCode()) << c.what;
		EXPECT_FALSE(e._gameLoaded) << c.what;
		EXPECT_EQ(before, savePayload(e)) << c.what;
	}

	// The same values in range are taken: the photographer's levels are 60 bytes apart in a
	// state block of 340, so level 2 ends with group 9.
	{
		StartedRig r;
		Bytes p = goodPayload(r.e());
		p[2041] = 101;
		p[2040] = 101;
		p[2704] = 2;
		p[2705] = 9;
		p[2121 + 60 + 8 * 30 + 4 * 6] = 1;
		p[2903] = 36;
		p[2718 + 110] = 9;
		p[2708] = 5; // the interlude comes with the next part
		p[2093] = 108;
		p[2101] = 2; // the light mode that shades the hero by the areas' levels
		EXPECT_EQ(Common::kNoError, loadPayload(r.e(), p).getCode());
	}

	// The music scheduler's states: no music yet, the song of cue 12, the last segments of cues 2
	// and 7 (cue 2 has three in the floppy edition, four in the others).
	struct Music {
		int version;
		uint8 cue, segment;
		bool taken;
	};
	const Music music[] = {
		{ 4, 0, 0, true }, { 4, 12, 1, true }, { 4, 2, 4, true }, { 4, 7, 4, true }, { 3, 2, 3, true }, { 3, 2, 4, false },
	};
	for (const Music &t : music) {
		VoskFixture songs;
		addCueSongs(songs);
		StartedRig rig(t.version, t.version == 3 ? kFeatureAdLib : kFeatureSpeech, songs);
		Bytes q = goodPayload(rig.e());
		q[2716] = t.cue;
		q[2717] = t.segment;
		EXPECT_EQ(t.taken ? Common::kNoError : Common::kReadingFailed, loadPayload(rig.e(), q).getCode())
			<< "v" << t.version << " cue " << (int)t.cue << " segment " << (int)t.segment;
	}

	// A global action, a listed code, an unlisted code of a room that only warns about it; the
	// floppy edition's Fennel's room lists fewer codes than the CD edition's.
	struct Pending {
		int version;
		int16 room;
		uint8 action;
		bool taken;
	};
	const Pending pending[] = {
		{ 4, 61, 50, true }, { 4, 61, 101, true }, { 4, 150, 116, true }, { 4, 80, 106, true }, { 4, 500, 0, true },
		{ 4, 150, 110, true }, { 3, 150, 109, true }, { 3, 150, 110, false },
	};
	for (const Pending &t : pending) {
		StartedRig rig(t.version, t.version == 3 ? kFeatureAdLib : kFeatureSpeech);
		Bytes q = goodPayload(rig.e());
		q[2083] = (uint8)(t.room & 0xFF);
		q[2084] = (uint8)(t.room >> 8);
		q[2093] = t.action;
		q[2119] = 0; // no conversation open: not every one of these rooms holds one
		EXPECT_EQ(t.taken ? Common::kNoError : Common::kReadingFailed, loadPayload(rig.e(), q).getCode())
			<< "v" << t.version << " " << t.room << " " << (int)t.action;
	}

	// An open conversation is taken in a room whose entry reopens it by that number: the old lady
	// (1) and Mirela (2) in the park, the dean (1) but not the intercom (2, never saved), Fennel in
	// the CD edition only, Ysolde and Mirela in both editions, the undertaker.
	struct Open {
		int version;
		int16 room;
		uint8 conversation;
		bool taken;
	};
	const Open open[] = {
		{ 4, 340, 1, true }, { 4, 340, 2, true }, { 4, 340, 3, false }, { 4, 80, 1, true }, { 4, 80, 2, false },
		{ 4, 150, 1, true }, { 3, 150, 1, false }, { 4, 210, 1, true }, { 3, 210, 1, true }, { 3, 302, 1, true },
		{ 4, 680, 1, true }, { 4, 500, 1, false }, { 4, 500, 0, true },
	};
	for (const Open &t : open) {
		StartedRig rig(t.version, t.version == 3 ? kFeatureAdLib : kFeatureSpeech);
		Bytes q = goodPayload(rig.e());
		q[2083] = (uint8)(t.room & 0xFF);
		q[2084] = (uint8)(t.room >> 8);
		q[2119] = t.conversation;
		EXPECT_EQ(t.taken ? Common::kNoError : Common::kReadingFailed, loadPayload(rig.e(), q).getCode())
			<< "v" << t.version << " " << t.room << " conversation " << (int)t.conversation;
	}
}

// An open conversation resumes at the five choices of its level and group, each level its
// room's stride of bytes apart in the conversation state: they lie in the state block its
// dialogue resource gives (the questions offset plus 205 bytes), and one of them at the least is
// offered (state 1); a conversation with nothing to choose could not go on.
TEST(VoskSaves, AnOpenConversationResumesOnlyAtChoicesItOffers) {
	struct Case {
		const char *who;
		int version;
		int16 room;
		uint8 conversation;
		int stride; // the room's conversation stride
		uint8 level, group;
		int choice; // the choice (1-5) of the group given the state, 0: none
		uint8 state;
		bool taken;
	};
	const Case cases[] = {
		// A state block of 370 bytes, levels 90 apart.
		{ "the dean", 4, 80, 1, 90, 4, 1, 5, 1, true },
		{ "the dean", 4, 80, 1, 90, 4, 4, 1, 1, false },
		// 250 bytes, levels 60 apart.
		{ "Fennel", 4, 150, 1, 60, 4, 2, 1, 1, true },
		{ "Fennel", 4, 150, 1, 60, 4, 3, 1, 1, false },
		// 43 and 74 bytes, levels 30 apart.
		{ "the old lady", 4, 340, 1, 30, 1, 1, 2, 1, true },
		{ "the old lady", 4, 340, 1, 30, 2, 1, 1, 1, false },
		{ "Mirela in the park", 4, 340, 2, 30, 2, 1, 1, 1, true },
		{ "Mirela in the park", 4, 340, 2, 30, 3, 1, 1, 1, false },
		// The floppy edition's Ysolde: 120 bytes, levels 30 apart.
		{ "Ysolde", 3, 210, 1, 30, 4, 1, 1, 1, true },
		{ "Ysolde", 3, 210, 1, 30, 5, 1, 1, 1, false },
		// The undertaker: only a choice in state 1 is offered.
		{ "the undertaker", 4, 680, 1, 30, 1, 1, 3, 1, true },
		{ "the undertaker", 4, 680, 1, 30, 1, 1, 3, 2, false },
		{ "the undertaker", 4, 680, 1, 30, 1, 1, 0, 0, false },
	};
	for (const Case &c : cases) {
		StartedRig rig(c.version, c.version == 3 ? kFeatureAdLib : kFeatureSpeech);
		FixtureEngine &e = rig.e();
		e._currentPart = c.room;
		e._gameState.roomState = 1; // Ysolde's first idle frame, as her room's entry sets it
		e._gameState.activeDialogue = c.conversation;
		e._gameState.dialogueChoiceStart = c.level;
		e._gameState.dialogueChoiceCount = c.group;
		memset(e._gameState.dialogueData, 0, sizeof(e._gameState.dialogueData));
		if (c.choice)
			e._gameState.dialogueData[(c.level - 1) * c.stride + (c.group - 1) * 30 + (c.choice - 1) * 6] = c.state;
		const Bytes p = savePayload(e);
		e._currentPart = 61;
		e._gameState.activeDialogue = 0;
		const Common::Error result = loadPayload(e, p);
		EXPECT_EQ(c.taken ? Common::kNoError : Common::kReadingFailed, result.getCode())
			<< c.who << " level " << (int)c.level << " group " << (int)c.group << ": " << result.getDesc().c_str();
		EXPECT_EQ(c.taken, e._gameLoaded) << c.who << " level " << (int)c.level << " group " << (int)c.group;
	}
}

// A save naming a room that a stand-in plays (a cutscene's blank page, the logo, the opening,
// the credits), or a code under which a room plays its scene for another room (the secretary
// leaving for the office, the laundry women for the men's room, Pembrook walking out for the
// flask room), is refused before anything of the game changes: nothing there would take the
// game on from it, and a scene's code would play the scene over and over. The game does not
// save in such a room either.
TEST(VoskSaves, ARoomAStandInPlaysIsRefusedAndNotSaved) {
	const int16 codes[] = { 730, 740, 750, 780, 790, 800, 850, 900, 904, 910, 970, 980, 91, 191, 331 };
	for (int16 code : codes) {
		StartedRig r;
		FixtureEngine &e = r.e();
		e._currentPart = 61;
		Bytes p = savePayload(e);
		p[2083] = (uint8)(code & 0xFF);
		p[2084] = (uint8)(code >> 8);
		e._objectsState[5] = 7;
		const Bytes before = savePayload(e);
		const Common::Error result = loadPayload(e, p);
		EXPECT_EQ(Common::kReadingFailed, result.getCode()) << code;
		EXPECT_TRUE(result.getDesc().contains("a room that a saved game cannot resume")) << result.getDesc().c_str();
		EXPECT_FALSE(e._gameLoaded) << code;
		EXPECT_EQ(before, savePayload(e)) << code;
		e._currentPart = code;
		e._saveAllowed = true;
		EXPECT_FALSE(e.canSaveGameStateCurrently()) << code;
	}
}

// A save naming a room whose data the game's files do not hold is refused naming the resource
// the room would have ended the game on, before anything of the game changes; the same save
// loads where the files hold the room. The game does not save in such a room.
TEST(VoskSaves, ARoomWhoseDataTheFilesDoNotHoldIsRefused) {
	struct Case {
		int version;
		int16 code;
		int missing;
	};
	const Case cases[] = { { 4, 150, 171 }, { 4, 320, 1145 }, { 4, 122, 227 }, { 4, 281, 75 }, { 3, 150, 171 }, { 3, 320, 1145 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		const uint32 features = c.version == 3 ? kFeatureAdLib : kFeatureSpeech;
		StartedRig r(c.version, features);
		FixtureEngine &e = r.e();
		e.realRoomScripts = true;
		e._currentPart = c.code;
		e._saveAllowed = true;
		EXPECT_FALSE(e.canSaveGameStateCurrently());
		const Bytes p = savePayload(e);
		e._currentPart = 61;
		e._objectsState[5] = 7;
		const Bytes before = savePayload(e);
		const Common::Error result = loadPayload(e, p);
		EXPECT_EQ(Common::kReadingFailed, result.getCode());
		EXPECT_TRUE(result.getDesc().contains(Common::String::format("room %d needs resource %d", c.code, c.missing)))
			<< result.getDesc().c_str();
		EXPECT_FALSE(e._gameLoaded);
		EXPECT_EQ(before, savePayload(e));
	}

	// Fennel's room data and action table there, its save is taken.
	VoskFixture f;
	for (int id : { 163, 169, 170, 171, 172, 173 })
		f.resource(id, 1, 0);
	StartedRig r(4, kFeatureSpeech, f);
	r.e().realRoomScripts = true;
	r.e()._currentPart = 150;
	r.e()._gameState.roomState = 1; // Fennel idles, as the room's entry starts him
	r.e()._saveAllowed = true;
	EXPECT_TRUE(r.e().canSaveGameStateCurrently());
	const Bytes p = savePayload(r.e());
	r.e()._currentPart = 61;
	EXPECT_EQ(Common::kNoError, loadPayload(r.e(), p).getCode());
	EXPECT_EQ(150, r.e()._currentPart);
}

// A room whose figure idles through frames drawn by the room state goes on from the saved frame:
// Ysolde's cycle is frames 1 to 5 in both editions, Aveline's 1 to 6 (1 to 5 in the floppy
// edition), Fennel's 1 to 7 (the floppy edition's room picks its figure anew at every entry). Any
// other frame lies outside the room's animations; other rooms keep their own use of the byte.
TEST(VoskSaves, AnIdleFigureResumesOnlyAtAFrameOfItsCycle) {
	struct Case {
		int version;
		int16 room;
		uint8 frame;
		bool taken;
	};
	const Case cases[] = {
		{ 4, 210, 1, true }, { 4, 211, 5, true }, { 4, 210, 0, false }, { 4, 212, 6, false }, { 3, 210, 5, true },
		{ 3, 211, 6, false }, { 4, 280, 1, true }, { 4, 281, 6, true }, { 4, 280, 0, false }, { 4, 280, 7, false },
		{ 3, 280, 5, true }, { 3, 281, 6, false }, { 3, 280, 255, false }, { 4, 61, 0, true }, { 4, 61, 200, true },
		{ 4, 150, 1, true }, { 4, 150, 7, true }, { 4, 150, 0, false }, { 4, 150, 8, false }, { 3, 150, 0, true },
	};
	VoskFixture rooms;
	for (int id : { 96, 95, 98, 97, 94, 88, 75, 74, 77, 76, 73, 69, 163, 169, 170, 171, 172, 173 })
		rooms.resource(id, 1, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "v" << c.version << " room " << c.room << " frame " << (int)c.frame);
		StartedRig r(c.version, c.version == 3 ? kFeatureAdLib : kFeatureSpeech, rooms);
		FixtureEngine &e = r.e();
		e._currentPart = c.room;
		e._gameState.roomState = c.frame;
		const Bytes p = savePayload(e);
		e._currentPart = 61;
		e._gameState.roomState = 1;
		const Bytes before = savePayload(e);
		const Common::Error result = loadPayload(e, p);
		if (c.taken) {
			EXPECT_EQ(Common::kNoError, result.getCode()) << result.getDesc().c_str();
			continue;
		}
		EXPECT_EQ(Common::kReadingFailed, result.getCode());
		EXPECT_TRUE(result.getDesc().contains(Common::String::format("room %d has no idle frame %d", c.room, c.frame)))
			<< result.getDesc().c_str();
		EXPECT_EQ(before, savePayload(e));
		e._currentPart = c.room;
		e._gameState.roomState = c.frame;
		e._saveAllowed = true;
		EXPECT_FALSE(e.canSaveGameStateCurrently());
	}
}

// Fennel's cuckoo clock (CD family) comes out through frames 2 to 7, calls, goes back in to frame 1
// and stops at frame 0, once a visit: a save goes on with it where it was, one whose clock runs
// after it has run this visit (it would never stop, and every talk there waits for it) or stands at
// a frame past 7 is refused. The floppy room has no clock and leaves the fields to others.
TEST(VoskSaves, FennelsCuckooClockResumesOnlyAsItCanRun) {
	struct Case {
		int version;
		int16 running; // the clock's counter
		uint8 hasRun;  // 0 not yet, 1 in this visit, 2 in an earlier one
		uint8 frame;
		const char *refusal;
	};
	const Case cases[] = {
		{ 4, 1, 0, 5, nullptr },
		{ 4, 1, 2, 2, nullptr },
		{ 4, 1, 0, 0, nullptr },
		{ 4, 0, 1, 1, nullptr },
		{ 4, 1, 0, 7, nullptr },
		{ 4, 1, 1, 1, "room 150's cuckoo clock runs after it has run" },
		{ 4, 1, 1, 0, "room 150's cuckoo clock runs after it has run" },
		{ 4, 0, 0, 8, "room 150 has no cuckoo frame 8" },
		{ 4, 1, 0, 255, "room 150 has no cuckoo frame 255" },
		{ 3, 1, 1, 9, nullptr },
	};
	VoskFixture fennel;
	for (int id : { 163, 169, 170, 171, 172, 173 })
		fennel.resource(id, 1, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "v" << c.version << " running " << c.running << " has run " << (int)c.hasRun
		                                << " frame " << (int)c.frame);
		StartedRig r(c.version, c.version == 3 ? kFeatureAdLib : kFeatureSpeech, fennel);
		FixtureEngine &e = r.e();
		e._currentPart = 150;
		e._gameState.roomState = 1;
		e._gameState.partCounters[3] = c.running;
		e._objectsState[48] = c.hasRun;
		e._gameState.roomState2 = c.frame;
		const Bytes p = savePayload(e);
		e._currentPart = 61;
		e._gameState.partCounters[3] = 0;
		e._objectsState[48] = 0;
		e._gameState.roomState2 = 0;
		const Bytes before = savePayload(e);
		const Common::Error result = loadPayload(e, p);
		if (!c.refusal) {
			EXPECT_EQ(Common::kNoError, result.getCode()) << result.getDesc().c_str();
			continue;
		}
		EXPECT_EQ(Common::kReadingFailed, result.getCode());
		EXPECT_TRUE(result.getDesc().contains(c.refusal)) << result.getDesc().c_str();
		EXPECT_FALSE(e._gameLoaded);
		EXPECT_EQ(before, savePayload(e));
	}
}

// Rimwald (CD family) turns to his fifth frame with his counter at 0 and holds it while the counter
// goes up to 20, then looks back: a save at that frame with a count outside 0 to 20 is refused
// (he would hold the frame for hours). At his other frames the counter is another room's, as it is
// in the floppy room.
TEST(VoskSaves, RimwaldHoldsHisFrameOnlyForHisCount) {
	struct Case {
		int version;
		uint8 frame;
		int16 count;
		bool taken;
	};
	const Case cases[] = {
		{ 4, 5, 0, true },    { 4, 5, 20, true },   { 4, 5, 21, false }, { 4, 5, 32767, false },
		{ 4, 5, -1, false },  { 4, 4, 32767, true }, { 3, 5, 32767, true },
	};
	VoskFixture rooms;
	for (int id : { 30, 29, 32, 31, 28, 25, 26, 27, 24 })
		rooms.resource(id, 1, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "v" << c.version << " frame " << (int)c.frame << " count " << c.count);
		StartedRig r(c.version, c.version == 3 ? kFeatureAdLib : kFeatureSpeech, rooms);
		FixtureEngine &e = r.e();
		e._currentPart = 310;
		e._gameState.roomState = c.frame;
		e._gameState.partCounters[4] = c.count;
		const Bytes p = savePayload(e);
		e._currentPart = 61;
		e._gameState.roomState = 1;
		e._gameState.partCounters[4] = 0;
		if (c.taken)
			EXPECT_EQ(Common::kNoError, loadPayload(e, p).getCode());
		else
			expectLoadRefused(e, p, Common::String::format("room 310's Rimwald holds his frame for count %d", c.count));
	}
}

// Through the host's save container: a slot written and read back; a write that fails gives 12
// and the slot keeps the game saved before.
TEST(VoskSaves, HostSlotsAndAFailedWrite) {
	StartedRig r;
	FixtureEngine &e = r.e();
	e._currentPart = 61;
	e._objectsState[5] = 1;
	ASSERT_EQ(Common::kNoError, e.saveGameState(1, "first").getCode());

	e._objectsState[5] = 2;
	e.failSaveAfter = 1000;
	EXPECT_EQ(Common::kWritingFailed, e.saveGameState(1, "second").getCode());
	e.failSaveAfter = -1;

	ASSERT_EQ(Common::kNoError, e.loadGameState(1).getCode());
	EXPECT_EQ(1, e._objectsState[5]);
	EXPECT_TRUE(e._gameLoaded);
}

// An action whose scene runs another room's entry and exit in it (as the dean's office runs the
// secretary's room): no save within it, and the room that ran the action saves again after it.
TEST(VoskSaves, TheRoomSavesAgainAfterAnActionPlayedAnotherRoomInIt) {
	StartedRig r;
	FixtureEngine &e = r.e();
	e._currentPart = 61;
	e.enterPartLoop();
	ASSERT_TRUE(e.canSaveGameStateCurrently());
	static Common::Array<int> allowedWithin;
	allowedWithin.clear();
	e.duringAction = [](FixtureEngine &f) {
		f.enterPartLoop();
		allowedWithin.push_back(f.canSaveGameStateCurrently());
		f.leavePartLoop();
		allowedWithin.push_back(f.canSaveGameStateCurrently());
	};
	e.partMainSetExecuteAction(1, static_cast<VoskEngine::ActionCallback>(&FixtureEngine::fixtureExecuteAction));
	e.executeAction(101);
	EXPECT_EQ(allowedWithin, Common::Array<int>({ 0, 0 }));
	EXPECT_TRUE(e.canSaveGameStateCurrently());
}

TEST(VoskSaves, PermissionFlags) {
	struct Case {
		bool saveAllowed, loadAllowed, canSave, canLoad;
	};
	const Case cases[] = {
		{ true, false, true, true },
		{ false, false, false, false },
		{ false, true, false, true },
	};
	StartedRig r;
	r.e()._currentPart = 61;
	for (const Case &c : cases) {
		r.e()._saveAllowed = c.saveAllowed;
		r.e()._loadAllowed = c.loadAllowed;
		EXPECT_EQ(c.canSave, r.e().canSaveGameStateCurrently());
		EXPECT_EQ(c.canLoad, r.e().canLoadGameStateCurrently());
	}
}

// A save named at start that the game refuses (here one made in a stand-in room) is told once,
// naming the save file, and a new game begins.
TEST(VoskSaves, AStartSaveThatIsRefusedIsToldAndANewGameBegins) {
	VoskFixture f(6);
	f.startupResources(4);
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), f);
	FixtureEngine &e = rig.engine();
	const int16 start = e._currentPart;
	e._currentPart = 690;
	ASSERT_EQ(Common::kNoError, e.saveGameState(2, "in the stand-in room").getCode());
	e._currentPart = start;
	ConfMan.setInt("save_slot", 2);
	g_gui.clearRecords();
	ASSERT_EQ(rig.run(5000).getCode(), Common::kNoError);
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	const Common::String told = g_gui.getErrorLog()[0].encode();
	EXPECT_TRUE(told.contains(e.getSaveStateName(2))) << told.c_str();
	EXPECT_TRUE(told.contains("a room that a saved game cannot resume")) << told.c_str();
	ASSERT_EQ(e.roomScripts.size(), 1u);
	EXPECT_EQ(e.roomScripts[0].code, 61);
}
