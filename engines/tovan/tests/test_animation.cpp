#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/textconsole.h"
#include "fixtures/resource_writer.h"
#include "testing/testing.h"
#include "tovan/animation.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

ByteArray toArray(const Bytes &b) {
	return ByteArray(b.data(), (uint32)b.size());
}

// Three 1x1 frames of colours 1, 2, 3 (so a frame's number is its pixel).
std::vector<Frame> threeFrames() {
	return { solidFrame(1, 1, 1), solidFrame(1, 1, 2), solidFrame(1, 1, 3) };
}

// The 1-based frame whose record starts at offset (0 when none does).
int frameAt(const ByteArray &blob, uint16 offset) {
	AnimBlobView view(blob);
	AnimBlobView::FrameInfo info;
	for (uint k = 0; view.getFrameInfo(k, info); k++) {
		if (info.pixels - blob.data() - 10 == offset)
			return (int)k + 1;
	}
	return 0;
}

TEST(TovanAnimation, SequencerShowsFramesInProgramOrder) {
	struct Case {
		const char *what;
		Bytes sequence;
		std::vector<int> shown; // frames shown by successive advancing evaluations
	};
	const Case cases[] = {
		{ "plain frame steps cycle", { 11, 12, 13 }, { 1, 2, 3, 1, 2, 3 } },
		{ "steps 10 and 11 both select the first record", { 10, 11, 12 }, { 1, 1, 2, 1 } },
		{ "a loop start before a frame repeats it loop-count more times", { 1, 2, 12, 13 }, { 2, 2, 2, 3, 2 } },
		{ "a jump returns to its target", { 11, 12, 3, 1 }, { 1, 2, 1, 2 } },
		{ "a step that is no frame step shows frame 1 and does not advance", { 5, 12 }, { 1, 1, 1 } },
		{ "a frame beyond the frame count shows frame 1", { 19, 12 }, { 1, 2, 1 } },
	};
	for (const Case &c : cases) {
		ByteArray blob = toArray(makeBlob(c.sequence, threeFrames()));
		std::vector<int> shown;
		for (size_t i = 0; i < c.shown.size(); i++)
			shown.push_back(frameAt(blob, BackgroundAnimationBlob::advanceAnimFrame(blob, true, 2)));
		EXPECT_EQ(shown, c.shown) << c.what;
	}
}

TEST(TovanAnimation, RequestsRestartJumpOrOnlyLook) {
	ByteArray blob = toArray(makeBlob({ 11, 12, 13, 11, 12, 13, 11, 12, 13, 11 }, threeFrames()));
	// Jump to step 3, then look without advancing: the position stays.
	EXPECT_EQ(frameAt(blob, BackgroundAnimationBlob::advanceAnimFrame(blob, true, 103)), 3);
	EXPECT_EQ(AnimBlobView(blob).sequencePosition(), 3);
	EXPECT_EQ(frameAt(blob, BackgroundAnimationBlob::advanceAnimFrame(blob, true, 0)), 3);
	EXPECT_EQ(AnimBlobView(blob).sequencePosition(), 3);
	// 164 is beyond N + 1 = 11: position 1.
	BackgroundAnimationBlob::advanceAnimFrame(blob, true, 164);
	EXPECT_EQ(AnimBlobView(blob).sequencePosition(), 1);
	// Without write-back the blob is not changed.
	const ByteArray before = blob;
	BackgroundAnimationBlob::advanceAnimFrame(blob, false, 2);
	EXPECT_EQ(blob, before);
	// Restart from the middle.
	BackgroundAnimationBlob::advanceAnimFrame(blob, true, 105);
	EXPECT_EQ(frameAt(blob, BackgroundAnimationBlob::advanceAnimFrame(blob, true, 1)), 1);
	EXPECT_EQ(BackgroundAnimationBlob::getCurrentPixelFrameNumber(blob), 1);
}

TEST(TovanAnimation, DamagedBlobsAreReadSafely) {
	// Shorter than the header: no frame, nothing changed.
	ByteArray tiny = toArray({ 1, 0, 2, 0, 0, 0 });
	EXPECT_EQ(BackgroundAnimationBlob::advanceAnimFrame(tiny, true, 2), 0);
	EXPECT_EQ(tiny.size(), 6u);
	EXPECT_EQ(BackgroundAnimationBlob::getCurrentPixelFrameNumber(tiny), 1);
	BackgroundAnimationBlob::mirrorAnimBlob(tiny);
	// Only jumps: the sequencer gives up instead of looping for ever.
	ByteArray jumps = toArray(makeBlob({ 3, 1 }, threeFrames()));
	EXPECT_EQ(frameAt(jumps, BackgroundAnimationBlob::advanceAnimFrame(jumps, true, 2)), 1);
	// A frame count larger than the records: the walk stops at the last whole record.
	Bytes lying = makeBlob({ 13 }, threeFrames());
	lying.resize(lying.size() - 11); // cut into the third record
	ByteArray cut = toArray(lying);
	const uint16 at = BackgroundAnimationBlob::advanceAnimFrame(cut, false, 0);
	EXPECT_LE((uint32)at + 10, cut.size());
	// A frame of width 0 ends the frame list for it and every later frame.
	ByteArray zero = toArray(makeBlob({ 11 }, { solidFrame(2, 2, 4), solidFrame(0, 3, 5), solidFrame(1, 1, 6) }));
	AnimBlobView view(zero);
	AnimBlobView::FrameInfo info;
	EXPECT_TRUE(view.getFrameInfo(0, info));
	EXPECT_FALSE(view.getFrameInfo(1, info));
	EXPECT_FALSE(view.getFrameInfo(2, info));
}

// A picture whose size reaches past its resource (a glyph of an overlay font a script loads
// again and again) is read as empty and told once, naming the file.
TEST(TovanAnimation, APictureReachingPastItsResourceIsToldOnceNamingTheFile) {
	const byte bytes[] = { 4, 0, 4, 0, 1, 2, 3 }; // 4 x 4 pixels, 3 of them there
	Common::forgetFileWarnings();
	Testing::WarningLog warnings;
	for (int i = 0; i < 5; i++) {
		Common::MemoryReadStream stream(bytes, sizeof(bytes));
		stream.setStreamName("RESOURCE.TQZ");
		Sprite sprite;
		EXPECT_EQ(0u, sprite.readFrom(stream));
		EXPECT_TRUE(sprite.pixels.empty());
		EXPECT_EQ(0, sprite.width);
	}
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].hasPrefix("RESOURCE.TQZ: ")) << warnings.messages[0].c_str();
}

TEST(TovanAnimation, MirroringReversesRowsAndTwiceRestores) {
	Frame f;
	f.w = 3;
	f.h = 2;
	f.dx = 7;
	f.pixels = { 1, 2, 3, 4, 5, 6 };
	ByteArray blob = toArray(makeBlob({ 11 }, { f, solidFrame(2, 1, 9) }));
	const ByteArray original = blob;
	BackgroundAnimationBlob::mirrorAnimBlob(blob);
	AnimBlobView::FrameInfo info;
	ASSERT_TRUE(AnimBlobView(blob).getFrameInfo(0, info));
	EXPECT_EQ(Bytes(info.pixels, info.pixels + 6), Bytes({ 3, 2, 1, 6, 5, 4 }));
	EXPECT_EQ(info.offsetX, 7);
	BackgroundAnimationBlob::mirrorAnimBlob(blob);
	EXPECT_EQ(blob, original);
}

TEST(TovanAnimation, FrameGeometry) {
	AnimFrame frame;
	frame.sprite.width = 31;
	frame.sprite.height = 40;
	frame.sprite.pixels.resize(31 * 40, 0);
	frame.sprite.pixels[1 * 31 + 2] = 7;
	EXPECT_EQ(frame.getBottomMiddleOffset(100), Common::Point(15, 40));
	EXPECT_EQ(frame.getBottomMiddleOffset(50), Common::Point(7, 20));
	const struct {
		Common::Point p;
		bool hit;
	} hits[] = { { Common::Point(2, 1), true }, { Common::Point(3, 1), false }, { Common::Point(31, 0), false },
	             { Common::Point(-1, 1), false }, { Common::Point(2, 40), false } };
	for (const auto &h : hits)
		EXPECT_EQ(frame.pixelHit(h.p), h.hit) << h.p.x << "," << h.p.y;

	BackgroundAnimation anim;
	anim.decodeFrom(toArray(makeBlob({ 11, 12, 13, 11 }, threeFrames())));
	ASSERT_EQ(anim.decodedFrames.size(), 5u); // the sequence length, N + 1
	EXPECT_EQ(anim.decodedFrames[2].sprite.pixels, ByteArray({ 3 }));
	EXPECT_TRUE(anim.decodedFrames[3].sprite.pixels.empty());
}

// A scene animation whose header claims a longer sequence than its bytes hold is damaged: its
// decoded list does not grow past what the blob holds (a record for each of 65,535 claimed steps,
// for every such animation of a scene, from a few bytes each).
TEST(TovanAnimation, ASequenceLongerThanItsBlobIsNotDecodedPastIt) {
	ByteArray shortest = toArray(makeBlob({}, {}));
	shortest.resize(14);
	ByteArray oneFrame = toArray(makeBlob({ 11, 11 }, { solidFrame(2, 2, 7) }));
	for (ByteArray *blob : { &shortest, &oneFrame }) {
		WRITE_LE_UINT16(blob->data() + 10, 0xFFFE); // 65,535 steps
		BackgroundAnimation anim;
		anim.decodeFrom(*blob);
		EXPECT_LE(anim.decodedFrames.size(), blob->size());
	}
}

// A scene animation of as many frames as its count takes is decoded in one walk over its
// records: looking each frame up from the first would read their heads a number of times
// growing with the square of the count (a scene's loading frozen for seconds).
TEST(TovanAnimation, ManyFramesAreDecodedInOneWalk) {
	const uint kFrames = 20000;
	std::vector<Frame> frames;
	for (uint k = 0; k < kFrames; k++)
		frames.push_back(solidFrame(1, 1, (byte)(k + 1)));
	const ByteArray blob = toArray(makeBlob(Bytes(kFrames, 11), frames));
	AnimBlobView view(blob);
	BackgroundAnimation anim;
	anim.decodeFrom(view, blob.size());
	ASSERT_EQ(anim.decodedFrames.size(), kFrames + 1);
	for (uint k = 0; k < kFrames; k++)
		ASSERT_EQ(anim.decodedFrames[k].sprite.pixels, ByteArray({ (byte)(k + 1) })) << k;
	EXPECT_LE(view.recordsRead(), kFrames + 1);
}

// The sequencer gives a frame record's offset in 16 bits: a record starting past 65,535 (after a
// first frame of 256 x 256) would be shown from the bytes at its offset cut to 16 bits, inside
// the first frame's pixels. Such a blob does not fit, and its sequencer stays on the last record
// that starts in reach.
TEST(TovanAnimation, AFrameRecordStartingPast64KIsNotReached) {
	const struct Case {
		uint16 firstSide;
		bool fits;
		int shown; // the frame a step of frame 2 shows
	} cases[] = {
		{ 255, true, 2 },   // the second record starts at 65,050
		{ 256, false, 1 },  // at 65,561
	};
	for (const Case &c : cases) {
		ByteArray blob = toArray(makeBlob({ 12 }, { solidFrame(c.firstSide, c.firstSide, 1), solidFrame(1, 1, 2) }));
		EXPECT_EQ(BackgroundAnimationBlob::framesFit(blob), c.fits) << c.firstSide;
		EXPECT_EQ(frameAt(blob, BackgroundAnimationBlob::advanceAnimFrame(blob, false, 0)), c.shown) << c.firstSide;
	}
}

TEST(TovanAnimation, OrientationSelectsTheSlotShown) {
	for (uint16 s = 0; s <= 6; s++) {
		const uint16 expected[] = { 0, 21, 17, 22, 23, 24, 0 };
		EXPECT_EQ(TovanEngine::specialAnimSlotToAnimSlot(s), expected[s]) << s;
	}
	Testing::TestHost host;
	TovanEngine engine(g_system, tovanGameDescription());
	GameObject o;
	o.orientation = 12;
	struct Case {
		int version;
		int16 trigger;    // first generation
		int16 special[5]; // second generation
		uint16 expected;
	};
	const Case cases[] = {
		{ 1, 12, { 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF }, 21 },
		{ 1, 0x7FFF, { 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF }, 12 },
		{ 1, -12, { 12, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF }, 12 },
		{ 2, 12, { 0x7FFF, 12, 12, 0x7FFF, 0x7FFF }, 17 },
		{ 2, 12, { 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF }, 12 },
	};
	for (const Case &c : cases) {
		engine._dataVersion = c.version;
		o.overloadAnimTriggerDirection = c.trigger;
		for (int i = 0; i < 5; i++)
			o.specialAnimDirections[i] = c.special[i];
		EXPECT_EQ(engine.resolveAnimSlotIndex(&o), c.expected) << c.version << " " << c.trigger;
	}
	EXPECT_EQ(engine.resolveAnimSlotIndex(nullptr), 0);
}

} // End of anonymous namespace
