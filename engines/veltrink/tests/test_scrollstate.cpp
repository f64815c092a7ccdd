// The four plane scroll states: single steps and speeds in fixed point, the frame's
// integration into the published record, and the 18-byte save record.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include "fixtures/builders.h"
#include "veltrink/scrollstate.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

struct Scrolls {
	ScrollInternalState states[4];
	ScrollState record;
	Scrolls() {
		states[1].setFactor(-1);
		states[3].setFactor(-1);
	}
	void frame(bool replace = false, bool engine = false) { integrateScrolls(states, record, replace, engine); }
};

TEST(ScrollState, SingleStepsReplaceAfterACommandAndAddOtherwise) {
	Scrolls s;
	s.states[0].singleStep(8);
	s.frame(true);
	EXPECT_EQ(8, s.record.offsets[0]);
	s.states[0].singleStep(8);
	s.frame(false);
	EXPECT_EQ(16, s.record.offsets[0]);
	s.states[0].singleStep(8);
	s.frame(true);
	EXPECT_EQ(8, s.record.offsets[0]);
	// A step not yet applied is replaced by the next one.
	s.states[0].singleStep(3);
	s.states[0].singleStep(5);
	s.frame(false);
	EXPECT_EQ(13, s.record.offsets[0]);
}

TEST(ScrollState, SpeedsMoveByAFractionOfAPixelAFrame) {
	struct Case {
		int16 speed;
		int16 after[4]; // offsets after frames 1-4
	};
	const Case cases[] = {
		{128, {0, 1, 1, 2}},
		{-256, {-1, -2, -3, -4}},
		{512, {2, 4, 6, 8}},
		{0, {0, 0, 0, 0}},
	};
	for (const Case &c : cases) {
		Scrolls s;
		s.states[2].setDirectionAndSpeed(c.speed);
		for (int f = 0; f < 4; f++) {
			s.frame();
			EXPECT_EQ(c.after[f], s.record.offsets[2]) << c.speed << " frame " << f + 1;
			EXPECT_EQ(c.after[f], s.record.baseOffsets[2]) << c.speed;
		}
	}
}

TEST(ScrollState, VerticalStatesPublishTheNegatedPositionAndUnmovedStatesTheirLastOffset) {
	Scrolls s;
	s.states[1].singleStep(10);
	s.frame(true);
	EXPECT_EQ(-10, s.record.offsets[1]);
	EXPECT_EQ(10, s.record.baseOffsets[1]);
	// The clear keeps the factor.
	s.states[1].clear();
	s.states[1].singleStep(4);
	s.frame(true);
	EXPECT_EQ(-4, s.record.offsets[1]);

	// An offset a transition puts into the next offset is published while nothing moves ...
	Scrolls t;
	t.states[3].setNextOffset(77);
	t.frame();
	EXPECT_EQ(77, t.record.offsets[3]);
	EXPECT_EQ(0, t.record.baseOffsets[3]);
	// ... and replaced by the fresh offset when the engine scrolls or an earlier state moved.
	t.states[3].setNextOffset(77);
	t.frame(false, true);
	EXPECT_EQ(0, t.record.offsets[3]);
	t.states[3].setNextOffset(77);
	t.states[0].singleStep(1);
	t.states[2].setNextOffset(55);
	t.frame(false);
	EXPECT_EQ(1, t.record.offsets[0]);
	EXPECT_EQ(0, t.record.offsets[2]);
	EXPECT_EQ(0, t.record.offsets[3]);
	// Every state integrates in every frame, whether an earlier one moved or not.
	t.states[0].singleStep(1);
	t.states[2].singleStep(2);
	t.frame(false);
	EXPECT_EQ(2, t.record.offsets[0]);
	EXPECT_EQ(2, t.record.offsets[2]);
	// A later state's move leaves the earlier ones on their previous offsets.
	Scrolls u;
	u.states[0].setNextOffset(9);
	u.states[2].singleStep(2);
	u.frame(false);
	EXPECT_EQ(9, u.record.offsets[0]);
	EXPECT_EQ(2, u.record.offsets[2]);
}

TEST(ScrollState, TheSaveRecordRoundTripsThroughTheLoadedCopy) {
	ScrollInternalState a;
	a.setFactor(-1);
	a.singleStep(3);
	a.recalc(true);
	a.singleStep(2);
	a.setDirectionAndSpeed(-5);
	a.setNextOffset(-3);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	a.saveState(&out);
	Bytes b(out.getData(), out.getData() + out.size());
	EXPECT_EQ(bytesOf({0x00, 0x02, 0x00, 0x00, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0xFF, 0xFF,
	                   0xFF, 0xFD}),
	          b);
	ScrollInternalState c;
	Common::MemoryReadStream in(b.data(), b.size());
	c.loadState(&in);
	EXPECT_EQ(0, c.getUnmodifiedOffset()); // not live before postLoadProcess
	c.postLoadProcess();
	EXPECT_EQ(3, c.getUnmodifiedOffset());
	EXPECT_EQ(-3, c.getRealOffset(false));
	EXPECT_EQ(-3, c.getRealOffset(true));
	// The loaded step and speed go on: 3 + 2 - 5/256.
	c.recalc(false);
	EXPECT_EQ(4, c.getUnmodifiedOffset());
}

} // End of anonymous namespace
