// Planar-disk objects made from their "OO" chunks: slots, mirrored slots, walk speeds, script,
// strings, portraits, and sprite chunks.

#include <gtest/gtest.h>

#include "common/textconsole.h"
#include "fixtures/amiga_writer.h"
#include "testing/testing.h"
#include "tovan/amiga_objects.h"
#include "tovan/animation.h"
#include "tovan/game_objects.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

// A 2 x 1 frame whose left pixel is `left` and right pixel `right`.
AmigaSlot walkSlot(byte left, byte right) {
	AmigaSlot s;
	s.width = 2;
	s.height = 1;
	s.frames.push_back(AmigaBytes({left, right}));
	return s;
}

// Slot n's single frame as its two pixels.
AmigaBytes framePixels(const GameObject &o, uint slot) {
	ByteArray blob = o.blobs[slot - 1];
	AnimBlobView view(blob);
	AnimBlobView::FrameInfo f;
	if (!view.getFrameInfo(0, f))
		return AmigaBytes();
	return AmigaBytes(f.pixels, f.pixels + f.width * f.height);
}

TEST(TovanAmigaObjects, EmptyMirroredSlotsAreMadeFromTheirPartners) {
	AmigaObject chunk;
	chunk.slots.resize(21);
	chunk.slots[1] = walkSlot(1, 2);  // slot 2
	chunk.slots[2] = walkSlot(3, 4);  // slot 3
	chunk.slots[3] = walkSlot(5, 6);  // slot 4
	chunk.slots[5] = walkSlot(9, 9);  // slot 6 is in the chunk: not replaced by slot 4
	chunk.slots[9] = walkSlot(7, 8);  // slot 10 gives slot 16
	chunk.script = {0x01, 0x02};
	chunk.strings = {'x'};
	GameObject o;
	const uint placed = convertAmigaObject(o, chunk.bytes());
	EXPECT_EQ(5u + 3u, placed) << "five slots of the chunk, three mirrored";
	struct Case {
		uint slot;
		AmigaBytes pixels;
		bool mirrored;
		uint16 speed;
	} cases[] = {
		{2, {1, 2}, false, 4}, {3, {3, 4}, false, 6}, {4, {5, 6}, false, 4},
		{6, {9, 9}, false, 4}, {7, {4, 3}, true, 6},  {8, {2, 1}, true, 4},
		{16, {8, 7}, true, 0}, {1, {}, false, 2},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.pixels, framePixels(o, c.slot)) << "slot " << c.slot;
		EXPECT_EQ(c.mirrored, o.mirrors[c.slot - 1] != 0) << "slot " << c.slot;
		EXPECT_EQ(c.speed, o.walkSpeeds[c.slot - 1]) << "slot " << c.slot;
	}
	EXPECT_EQ(ByteArray({0x01, 0x02}), o.script);
	EXPECT_EQ(ByteArray({'x'}), o.strings);
	EXPECT_TRUE(o.hasShading);
	EXPECT_TRUE(o.hasScaling);
	EXPECT_EQ(1u, o.dataOffset);
	EXPECT_EQ(11, o.orientation);
	EXPECT_TRUE(o.blobs[17].empty()) << "no portrait";
}

TEST(TovanAmigaObjects, PortraitsAndSprites) {
	AmigaObject chunk;
	chunk.slots.resize(1);
	chunk.slots[0] = walkSlot(1, 1); // one walking slot alone does not make it shaded
	chunk.portrait.resize(240 * 80, 2);
	GameObject person;
	EXPECT_EQ(2u, convertAmigaObject(person, chunk.bytes()));
	EXPECT_FALSE(person.blobs[17].empty());
	EXPECT_EQ(person.blobs[17], person.blobs[18]);
	EXPECT_TRUE(person.hasShading) << "a portrait makes it a person";

	AmigaObject prop;
	prop.slots.resize(1);
	prop.slots[0] = walkSlot(1, 1);
	GameObject thing;
	EXPECT_EQ(1u, convertAmigaObject(thing, prop.bytes()));
	EXPECT_FALSE(thing.hasShading);

	// A sprite chunk: slots 1 and 20.
	const AmigaBytes sprite = planarSprite(16, 16, AmigaBytes(256, 5), false);
	GameObject cursor;
	EXPECT_EQ(1u, convertAmigaObject(cursor, sprite));
	EXPECT_EQ(280u, cursor.blobs[0].size());
	EXPECT_EQ(cursor.blobs[0], cursor.blobs[19]);
	EXPECT_TRUE(cursor.script.empty());
}

// A slot of more frames, or larger ones, than one blob can hold keeps the frames the blob can
// show and a saved game can hold: each frame is named by a step byte 11..255 (245 frames),
// reached by a 16-bit record offset, and the whole blob is saved with a 16-bit size. The frames
// kept each show once a round, and the cut is told naming the member.
TEST(TovanAmigaObjects, ASlotKeepsTheFramesABlobCanHold) {
	struct Case {
		const char *name;
		uint16 width, height;
		uint frames, kept;
	} cases[] = {
		{"three frames of 100 x 100", 100, 100, 3, 3},
		{"four screens of 320 x 200", 320, 200, 4, 1},
		{"twenty frames of 64 x 64", 64, 64, 20, 15},
		{"245 frames of 2 x 2", 2, 2, 245, 245},
		{"256 frames of 1 x 1", 1, 1, 256, 245},
	};
	for (const Case &c : cases) {
		AmigaObject chunk;
		chunk.slots.resize(1);
		AmigaSlot &slot = chunk.slots[0];
		slot.width = c.width;
		slot.height = c.height;
		for (uint k = 0; k < c.frames; k++) // frame k's first pixel tells it: (k % 63) + 1
			slot.frames.push_back(AmigaBytes((uint32)c.width * c.height, (byte)(k % 63 + 1)));
		GameObject o;
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		ASSERT_EQ(1u, convertAmigaObject(o, chunk.bytes(), "DataA: OO_0003")) << c.name;
		ByteArray blob = o.blobs[0];
		EXPECT_LE(blob.size(), 65535u) << c.name;
		EXPECT_TRUE(BackgroundAnimationBlob::framesFit(blob)) << c.name;
		AnimBlobView view(blob);
		ASSERT_EQ(c.kept, view.frameCount()) << c.name;
		// One round of the sequence shows the frames kept one after another.
		Common::Array<uint32> records;
		uint64 at = 0;
		AnimBlobView::FrameInfo f;
		while (view.nextFrame(at, f))
			records.push_back((uint32)(f.pixels - blob.data() - 10));
		ASSERT_EQ(c.kept, records.size()) << c.name;
		int first = -1;
		for (uint k = 0; k < c.kept; k++) {
			const uint32 shown = BackgroundAnimationBlob::advanceAnimFrame(blob, true, 2);
			int frame = -1;
			for (uint r = 0; r < records.size(); r++)
				if (records[r] == shown)
					frame = (int)r;
			ASSERT_GE(frame, 0) << c.name << ", step " << k << " shows no record";
			if (k == 0)
				first = frame;
			ASSERT_EQ((first + (int)k) % (int)c.kept, frame) << c.name << ", step " << k;
		}
		if (c.kept < c.frames) {
			ASSERT_EQ(1u, warnings.messages.size()) << c.name;
			EXPECT_TRUE(warnings.messages[0].hasPrefix("DataA: ")) << warnings.messages[0].c_str();
			EXPECT_NE(nullptr, strstr(warnings.messages[0].c_str(), Common::String::format("first %u", c.kept).c_str()))
			    << warnings.messages[0].c_str();
		} else {
			EXPECT_TRUE(warnings.messages.empty()) << c.name;
		}
	}
}

} // End of anonymous namespace
