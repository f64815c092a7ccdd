/*
 * Exercises the engine's animation player from the bottom up: opening a file and its stream table,
 * reading packets into a ring buffer, pacing them against the sound, and drawing or skipping
 * pictures. Each test builds a small stream with AvWriter, and most of them open it through the
 * fixture and step it with maintainRTF(). Later tests go through prepareAV(), playAV() and
 * startAnimation(), which allocate the ring themselves. Several tests set or read engine members
 * such as _rtf directly, so they depend on the exact block layout and byte counts.
 */
#include <string.h>

#include <gtest/gtest.h>

#include "common/textconsole.h"
#include "common/file.h"
#include "common/keyboard.h"

#include "fixtures/av_writer.h"
#include "fixtures/fake_stream.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// A picture of one colour.
Bytes solid(int width, int height, byte colour) {
	// The lambda captures nothing and gets the colour through its pointer argument. That pointer
	// refers to this function's own parameter, so it is valid only during the call.
	return rl7Rows(width, height, [](int, int, void *c) { return *(byte *)c; }, &colour);
}

// Makes neighbouring entries differ in all three components, so a palette that lands one colour
// off shows up in a pixel check. The casts let long tables wrap around, which is harmless where
// only the number of entries counts.
Bytes greys(int entries) {
	Bytes rgb;
	for (int i = 0; i < entries; i++) {
		rgb.push_back((byte)(0x40 + i));
		rgb.push_back((byte)(0x10 + i));
		rgb.push_back((byte)(0x80 - i));
	}
	return rgb;
}

// Members are initialised in the order they are declared: the rig has to come first, because the
// two references are bound to objects it supplies.
class QuonAV : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp = rig.startPlatform(true);
	QuonEngine &e = rig.engine();

	// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
	// A refused file therefore comes back as null, for the caller to check.
	RTFResource *open(const AvWriter &w, const char *name = "anim.av") {
		Bytes file = w.write();
		EXPECT_TRUE(rig.host().writeGameFile(name, file.data(), file.size()));
		return e.openRTF(name);
	}
	// Steps the reader until it hands a packet out or ends; the packet, or null at the end.
	RTFPacket *next(int maxSteps = 1000) {
		// Null has two meanings here: the stream ended, or the step limit ran out. Only the second
		// also records a failure, so a reader that makes no progress fails the test instead of
		// hanging it.
		RTFPacket *out = nullptr;
		for (int i = 0; i < maxSteps; i++) {
			if (!e.maintainRTF(false, &out))
				return nullptr;
			if (out)
				return out;
		}
		ADD_FAILURE() << "no packet within " << maxSteps << " steps";
		return nullptr;
	}
	// Rows of the front layer are 384 pixels apart, the width of the extended screen that the
	// fixture starts.
	byte front(int x, int y) const { return xp.surface(0).picture.pixels[y * 384 + x]; }
};

TEST_F(QuonAV, OpenReadsTheStreamTableOrRefusesTheFile) {
	AvWriter w;
	w.stream().trigger().stream().sound(10);
	RTFResource *r = open(w);
	ASSERT_NE(r, nullptr);
	ASSERT_EQ(r->count, 2);
	EXPECT_EQ(r->offsets[0], w.streamOffset(0));
	EXPECT_EQ(r->offsets[1], w.streamOffset(1));
	e.closeRTF(r);

	struct Case {
		const char *label;
		uint32 magic;
		uint32 tableSize;
	};
	// Sizes are in bytes, four to a table entry: 6 leaves half an entry over, and 0x8000 entries
	// are one more than the 32767 a signed 16-bit count can hold.
	const Case bad[] = {
		{ "wrong magic", avTag('M', 'A', 'P', '!'), 4 },
		{ "size not whole words", kAVMap, 6 },
		{ "more streams than a 16-bit count", kAVMap, 0x8000 * 4 },
	};
	for (const Case &c : bad) {
		Bytes file;
		Testing::appendBE32(file, c.magic);
		Testing::appendBE32(file, c.tableSize);
		file.push_back(Bytes(8, 0));
		ASSERT_TRUE(rig.host().writeGameFile("bad.av", file.data(), file.size()));
		// Every case reuses the name bad.av, and a file's warning is told only once, so without
		// this the later cases would log nothing.
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(e.openRTF("bad.av"), nullptr) << c.label;
		// Told, naming the file.
		EXPECT_EQ(log.messages.size(), 1u) << c.label;
		if (!log.messages.empty()) {
			EXPECT_TRUE(log.messages[0].hasPrefix("bad.av: ")) << log.messages[0].c_str();
		}
	}
}

TEST_F(QuonAV, OnlyStreamsOfTheTableStart) {
	AvWriter w;
	w.stream().trigger().stream().trigger();
	RTFResource *r = open(w);
	Bytes ring(4096);
	const struct {
		int16 stream;
		bool starts;
	} cases[] = { { -1, false }, { 2, false }, { 1, true }, { 0, true } };
	// Indices -1 and 2 lie just outside the two-entry table. The last case starts stream 0 with no
	// killRTF() after stream 1, so playRTF() has to accept a new start over an old one.
	for (const auto &c : cases)
		EXPECT_EQ(e.playRTF(r, c.stream, ring.data(), ring.size()), c.starts) << c.stream;
}

// Below 614400 bytes the marks are half and three quarters of the ring, rounded up: 614399 gives
// 307200 and 460800. From 614400 on they lie 307200 and 102400 bytes before the end, so 1024000
// gives 716800 and 921600.
TEST_F(QuonAV, ReadAheadMarksDependOnTheRingSize) {
	AvWriter w;
	w.stream();
	RTFResource *r = open(w);
	const struct {
		uint32 ring, low, high;
	} cases[] = {
		{ 614399, 307200, 460800 },
		{ 614400, 307200, 512000 },
		{ 1024000, 716800, 921600 },
		{ 4096, 2048, 3072 },
	};
	// One buffer of the largest size serves all cases; playRTF() is told the smaller sizes and
	// works from those.
	Bytes ring(1024000);
	for (const auto &c : cases) {
		ASSERT_TRUE(e.playRTF(r, 0, ring.data(), c.ring));
		EXPECT_EQ(e._rtf.lowMark, c.low) << c.ring;
		EXPECT_EQ(e._rtf.highMark, c.high) << c.ring;
	}
}

TEST_F(QuonAV, StreamOfOnlyTheEndMarkEndsOnTheSecondStep) {
	AvWriter w;
	w.stream();
	RTFResource *r = open(w);
	Bytes ring(4096);
	ASSERT_TRUE(e.playRTF(r, 0, ring.data(), ring.size()));
	RTFPacket *out = nullptr;
	// The step that meets the end mark still answers true, although isRTFPlaying() is already
	// false after it. Only the next step drops the file and answers false, so a caller's loop runs
	// once more than the stream has content.
	EXPECT_TRUE(e.maintainRTF(false, &out));
	EXPECT_FALSE(e.isRTFPlaying());
	EXPECT_FALSE(e.maintainRTF(false, &out));
	EXPECT_EQ(e._rtf.file, nullptr);
	EXPECT_FALSE(e.maintainRTF(false, &out));
	EXPECT_FALSE(e.killRTF());
}

TEST_F(QuonAV, OddPacketsArePaddedAndHandedOutInOrder) {
	AvWriter w;
	w.stream().packet(avTag('A', 'B', 'C', 'D'), Bytes({ 1, 2, 3 })).trigger();
	RTFResource *r = open(w);
	Bytes ring(4096);
	ASSERT_TRUE(e.playRTF(r, 0, ring.data(), ring.size()));
	RTFPacket *p = next();
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->type, avTag('A', 'B', 'C', 'D'));
	ASSERT_EQ(p->size, 3u);
	EXPECT_EQ(p->data[0], 1);
	EXPECT_EQ(p->data[2], 3);
	EXPECT_EQ(p->queuedSound, 50); // the whole stream is read by now
	p = next();
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->type, (uint32)kAVTrigger);
	uint32 pos = 0;
	EXPECT_TRUE(e.killRTF(&pos));
	// The data take 3 bytes and one of padding behind an 8-byte header, and the trigger is a bare
	// header: 12 + 8 puts the position 20 bytes past the stream's start, not counting the end
	// mark.
	EXPECT_EQ(pos, w.streamOffset(0) + (3 + 1 + 8) + 8);
	EXPECT_EQ(next(), nullptr);
}

// A tenth of a second is 2205 bytes, so 4410 count as 2. Anything shorter still counts as 1, which
// keeps a tiny sound from having no duration.
TEST_F(QuonAV, SoundPacketsCountWholeTenths) {
	const struct {
		uint32 bytes;
		uint16 tenths;
	} cases[] = { { 1, 1 }, { 2204, 1 }, { 2205, 1 }, { 4410, 2 }, { 22050, 10 } };
	Bytes ring(65536);
	for (const auto &c : cases) {
		AvWriter w;
		w.stream().sound(c.bytes).trigger();
		RTFResource *r = open(w);
		ASSERT_TRUE(e.playRTF(r, 0, ring.data(), ring.size()));
		RTFPacket *out;
		// Steps until the sound and the trigger are queued together, since the checks below read
		// both ends of the queue. The ring has to hold the largest sound, 22050 bytes, for that to
		// happen.
		for (int i = 0; i < 20 && e._rtf.queueCount < 2; i++)
			e.maintainRTF(false, &out);
		ASSERT_EQ(e._rtf.queueCount, 2) << c.bytes;
		EXPECT_EQ(e._rtf.queueHead->duration, c.tenths) << c.bytes;
		EXPECT_EQ(e._rtf.queueTail->timestamp, c.tenths) << c.bytes; // the trigger's time
		// The next case writes anim.av anew, so this one's resource is closed first.
		e.closeRTF(r);
	}
}

TEST_F(QuonAV, RingWrapsToItsBaseAndReclaimsTheSkippedEnd) {
	AvWriter w;
	w.stream();
	// The stream is never stepped in this test. Playing it only sets up the ring, so that blocks
	// can be allocated and freed by hand.
	RTFResource *r = open(w);
	Bytes ring(1000);
	ASSERT_TRUE(e.playRTF(r, 0, ring.data(), ring.size()));
	RTFPacket *small = e.allocPacket(1);
	EXPECT_EQ(small->blockSize, 32u); // 28 reserved, raised to whole words
	e.freePacket(small);
	ASSERT_EQ(e._rtf.freeBytes, 1000u);

	// Each block takes 272 + 28 = 300 bytes, so a, b and c start at 0, 300 and 600 and leave 100
	// bytes at the end.
	RTFPacket *a = e.allocPacket(272), *b = e.allocPacket(272), *c = e.allocPacket(272);
	ASSERT_TRUE(a && b && c);
	EXPECT_EQ(c->block, ring.data() + 600);
	EXPECT_EQ(e._rtf.freeBytes, 100u);
	e.freePacket(a);
	RTFPacket *d = e.allocPacket(172); // 200 bytes: only the start has room
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->block, ring.data());
	EXPECT_EQ(d->data, ring.data() + 28);
	// The 100 bytes behind c are too few for d's 200 and are set aside, not counted as free. What
	// counts is the rest of a's old place: 300 - 200 = 100.
	EXPECT_EQ(e._rtf.skippedTail, 100u);
	EXPECT_EQ(e._rtf.freeBytes, 100u);
	EXPECT_EQ(e.allocPacket(100), nullptr); // 128 bytes do not fit the 100 between d and b
	e.freePacket(b);
	EXPECT_EQ(e._rtf.freeBytes, 400u);
	e.freePacket(c); // the block before the skipped end
	// Freeing c returns its own 300 bytes and the 100 set aside behind it, taking the count from
	// 400 to 800.
	EXPECT_EQ(e._rtf.skippedTail, 0u);
	EXPECT_EQ(e._rtf.freeBytes, 800u);
	e.freePacket(d);
	EXPECT_EQ(e._rtf.freeBytes, 1000u);
	// With no block left, writing restarts at the base, so the next packet finds the whole ring in
	// one piece.
	EXPECT_EQ(e._rtf.writePos, ring.data());
}

// A frame of 2000 bytes cannot fit a ring of 1000 even when it is empty, so waiting for room would
// never end. The stream stops with one warning, and the trigger behind the frame is never handed
// out.
TEST_F(QuonAV, PacketLargerThanTheRingEndsTheStream) {
	AvWriter w;
	w.stream().trigger().frame(kAVFrame, Bytes(2000, 0x85)).trigger();
	RTFResource *r = open(w);
	Bytes ring(1000);
	ASSERT_TRUE(e.playRTF(r, 0, ring.data(), ring.size()));
	Common::forgetFileWarnings();
	Testing::WarningLog log("anim.av: QuonEngine::readPacket()");
	int handed = 0, steps = 0;
	RTFPacket *out;
	while (e.maintainRTF(false, &out) && steps++ < 100)
		handed += out != nullptr;
	EXPECT_LT(steps, 100);
	EXPECT_EQ(handed, 1); // the trigger before it
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].contains("does not fit"));
}

TEST(QuonAVSound, PicturesWaitForTheSoundBeforeThemAndTheOutputHoldsFifty) {
	// Declared before the rig and so destroyed after it: the output outlives the engine that plays
	// into it.
	FakeSoundOutput fake;
	QuonRig rig(kEditionFestrelPC);
	rig.startPlatform(true);
	QuonEngine &e = rig.engine();
	AvWriter w;
	w.stream();
	for (int i = 0; i < 60; i++)
		w.sound(2205, (byte)i);
	w.frame(kAVFrame, solid(4, 1, 9));
	Bytes file = w.write();
	ASSERT_TRUE(rig.host().writeGameFile("a.av", file.data(), file.size()));
	RTFResource *r = e.openRTF("a.av");
	Bytes ring(1024000);
	ASSERT_TRUE(e.playRTF(r, 0, ring.data(), ring.size()));
	RTFPacket *out = nullptr;
	// Nothing finishes playing during these steps. The output takes 50 of the 60 sounds, ten stay
	// queued, and the picture behind them must not come out.
	for (int i = 0; i < 200; i++) {
		ASSERT_TRUE(e.maintainRTF(false, &out));
		ASSERT_EQ(out, nullptr);
	}
	EXPECT_FALSE(e._rtf.reading);
	EXPECT_EQ(fake.stream()->numQueuedStreams(), 50u);
	EXPECT_EQ(e._rtf.soundBuffers, 50);
	EXPECT_TRUE(e.isRTFPlaying());
	int frameAfter = -1;
	for (int done = 1; done <= 60 && frameAfter < 0; done++) {
		fake.stream()->play(1);
		ASSERT_TRUE(e.maintainRTF(true, &out));
		EXPECT_LE(fake.stream()->numQueuedStreams(), 50u);
		// Extra steps without a finished sound give the picture the chance to appear too early,
		// which frameAfter would then show.
		for (int k = 0; k < 3 && !out; k++)
			e.maintainRTF(false, &out);
		if (out && out->type == kAVFrame)
			frameAfter = done;
	}
	EXPECT_EQ(fake.stream()->totalQueued(), 60u);
	EXPECT_EQ(frameAfter, 60);
	e.closeRTF(r);
}

TEST_F(QuonAV, FrameSkippingKeepsPicturesInStepWithTheSound) {
	struct Case {
		const char *label;
		uint32 type;
		int16 queued, late, level, account;
		bool drawn;
		int16 levelAfter, accountAfter;
	};
	// Sound and lateness are in tenths. A dropped picture adds its duration of 3 to the account,
	// so 1 becomes 4, while a drawn one clears it. In the case with account 1 and level 2 the
	// picture is dropped because the account has not reached the level. A background picture
	// touches neither value.
	const Case cases[] = {
		{ "a second queued: dropped", kAVFrame, 10, 0, 0, 0, false, 0, 3 },
		{ "a second queued, never skipped", kAVKeyFrame, 10, 0, 2, 5, true, 2, 0 },
		{ "1.1 s queued: drawn, level 4", kAVFrame, 11, 0, 0, 0, true, 4, 0 },
		{ "late by two tenths", kAVFrameTransparent, 21, 2, 0, 0, false, 0, 3 },
		{ "level 3, 2.1 s queued: lowered", kAVFrame, 21, 0, 3, 3, true, 2, 0 },
		{ "level 1, plenty, on time: level 0", kAVFrame, 21, 0, 1, 1, true, 0, 0 },
		{ "account above the level raises it", kAVFrame, 16, 1, 0, 4, true, 3, 0 },
		{ "account below the level", kAVFrame, 30, 0, 2, 1, false, 2, 4 },
		{ "background: no rule", kAVBackground, 0, 9, 2, 1, true, 2, 1 },
	};
	Bytes data = solid(4, 1, 9);
	for (const Case &c : cases) {
		// Both layers are cleared for each case, or colour 9 left by an earlier one would pass for
		// a drawn picture.
		memset(xp.surface(0).picture.pixels, 0, 384 * 240);
		memset(xp.surface(1).picture.pixels, 0, 384 * 240);
		for (XPPicDesc &d : e._avPics) {
			d = XPPicDesc();
			d.width = 4;
			d.height = 1;
			d.flags = XPPicDesc::kFlagRle;
		}
		e._avSkipLevel = c.level;
		e._avSkipAccount = c.account;
		RTFPacket p;
		p.type = c.type;
		p.data = data.data();
		p.size = data.size();
		p.queuedSound = c.queued;
		p.lateness = c.late;
		p.duration = 3;
		e.processPacket(&p);
		int layer = c.type == kAVBackground ? 1 : 0;
		EXPECT_EQ(xp.surface(layer).picture.pixels[3] == 9, c.drawn) << c.label;
		EXPECT_EQ(e._avSkipLevel, c.levelAfter) << c.label;
		EXPECT_EQ(e._avSkipAccount, c.accountAfter) << c.label;
	}
}

// The count taken is the smallest of the count word, the entries present and the 128 that fit the
// 384-byte buffer. The word is signed, so 0xFFFB gives none.
TEST_F(QuonAV, PalettePacketsAreBoundedByTheBufferAndTheirData) {
	const struct {
		int countWord;
		int entries; // in the data
		uint16 taken;
	} cases[] = { { 3, 3, 3 }, { 200, 200, 128 }, { 50, 10, 10 }, { 0xFFFB, 4, 0 } }; // the last a count of -5
	byte buffer[384];
	e._avPalette0 = buffer;
	for (const auto &c : cases) {
		AvWriter w;
		w.palette(kAVPalette, 1, greys(c.entries), c.countWord);
		Bytes file = w.write();
		// The packet's data lies behind the table and its own header.
		RTFPacket p;
		p.type = kAVPalette;
		p.data = file.data() + 12 + 8;
		p.size = 4 + 3 * c.entries;
		e.processPLTE(&p);
		EXPECT_EQ(e._avPics[0].paletteCount, c.taken) << c.countWord;
		EXPECT_EQ(e._avPics[0].paletteStart, 1);
	}
	// The buffer is a local array, so the engine must not keep a pointer to it past this test.
	e._avPalette0 = nullptr;
}

TEST_F(QuonAV, StepByStepPlayShowsFramesAsTheirSoundPlays) {
	AvWriter w;
	w.stream().palette(kAVPalette, 1, greys(3)).frame(kAVKeyFrame, solid(64, 48, 1)).sound(11025, 0x90);
	w.frame(kAVFrame, solid(64, 48, 2)).sound(11025, 0x70).frame(kAVKeyFrame, solid(64, 48, 3));
	RTFResource *r = open(w);
	uint32 start = rig.host().millis();
	ASSERT_TRUE(e.prepareAV(r, 0, 64, 48, 16, 16));
	uint32 shownAt[4] = {};
	bool more = true;
	while (more && rig.host().millis() - start < 5000) {
		uint32 v;
		int16 type = xp.getEvent(kXPEventNone, v, nullptr);
		more = e.maintainAV(type == kXPEventSoundDone);
		byte c = front(20, 20);
		// Keeps the first time each colour is seen, with 0 meaning not yet. The bound on c
		// protects the four-entry array from other colours.
		if (c < 4 && !shownAt[c])
			shownAt[c] = rig.host().millis() - start;
	}
	EXPECT_FALSE(more);
	EXPECT_EQ(e._avRing, nullptr);
	ASSERT_NE(shownAt[1], 0u);
	EXPECT_LT(shownAt[1], 200u);
	// Picture 2 lies behind 11025 bytes of sound, half a second, and picture 3 behind twice that.
	// The lower bound for picture 3 leaves 50 ms of slack.
	EXPECT_GE(shownAt[2], 500u);
	EXPECT_GE(shownAt[3], 950u);
	EXPECT_LT(shownAt[3], 1500u);
	// Colour 3 of the palette packet reached the host screen.
	EXPECT_EQ(rig.host().lastFrame().pixel(20, 20), 0x42127Eu);
}

TEST_F(QuonAV, PlayAVStopsOnAButtonPressedWhileItPlays) {
	AvWriter w;
	w.stream().frame(kAVKeyFrame, solid(8, 8, 1)).sound(22050).trigger().frame(kAVKeyFrame, solid(8, 8, 2));
	w.sound(22050).frame(kAVKeyFrame, solid(8, 8, 3));
	RTFResource *r = open(w);

	// Queued before: dropped, the animation plays to its end and its trigger is left.
	xp.postEvent(kXPEventButtonDown, 0, nullptr);
	EXPECT_TRUE(e.playAV(r, 0, 8, 8, 0, 0));
	EXPECT_EQ(front(4, 4), 3);
	uint32 v;
	EXPECT_EQ(xp.getEvent(kXPEventTrigger, v, nullptr), kXPEventTrigger);
	EXPECT_EQ(xp.getEvent(kXPEventButtonDown, v, nullptr), kXPEventNone);

	// Pressed while it plays: it stops before the last frame.
	uint32 frames = rig.host().frameCount();
	rig.host().keyAfterFrame(frames + 20, Common::KEYCODE_ESCAPE);
	// The first run left picture 3 here; clearing it means that the 1 found below was drawn by the
	// second run.
	memset(xp.surface(0).picture.pixels, 0, 384 * 240);
	EXPECT_FALSE(e.playAV(r, 0, 8, 8, 0, 0));
	EXPECT_EQ(front(4, 4), 1);
	EXPECT_EQ(e._avRing, nullptr);
	// False also stands for a stream that is not in the table, not just for a play broken off by a
	// button.
	EXPECT_EQ(e.playAV(r, 5, 8, 8, 0, 0), false);
}

// A full-screen frame waits on the front layer until the next picture is drawn there; the
// animation's end frees the ring it lies in, so the layer keeps it drawn: a smaller picture
// drawn afterwards lands on the frame, not on what the freed ring holds.
TEST_F(QuonAV, FullScreenFrameOutlivesTheRingItCameIn) {
	const int16 w = 384, h = 240; // the extended screen
	AvWriter a;
	a.stream().frame(kAVKeyFrame, solid(w, h, 5)).sound(2205);
	RTFResource *r = open(a);
	memset(xp.surface(0).picture.pixels, 0, 384 * 240);
	EXPECT_TRUE(e.playAV(r, 0, w, h, 0, 0));
	EXPECT_EQ(e._avRing, nullptr);
	Bytes pixels(8 * 8, 7);
	XPPicDesc small;
	small.pixels = pixels.data();
	small.width = small.height = 8;
	xp.displayPic(small, 40, 40, 0);
	// The first point lies outside the small picture at 40 to 47 and the second inside it. Both
	// are converted in place, because front() takes screen coordinates.
	int16 x = 2, y = 2, sx = 42, sy = 42;
	xp.virtualToScreen(x, y);
	xp.virtualToScreen(sx, sy);
	EXPECT_EQ(front(x, y), 5);
	EXPECT_EQ(front(sx, sy), 7);
}

TEST_F(QuonAV, RingSizeFollowsTheSettingAndTheMemoryThereIs) {
	AvWriter w;
	w.stream().trigger();
	RTFResource *r = open(w);
	struct Case {
		uint32 setting; // 0: none
		uint32 limit;
		uint32 ring;
	};
	// A size set by setAVBufferSize() serves one play, after which 1024000 is asked for again.
	// Smaller limits lead to a ring whole steps of 51200 below that: under a limit of 400000,
	// 409600 is too much and 358400 fits. The smallest accepted is 307200, and one byte less is a
	// fatal error.
	const Case cases[] = {
		{ 500000, 0xFFFFFFFF, 500000 },
		{ 0, 0xFFFFFFFF, 1024000 }, // the setting counted once
		{ 0, 400000, 358400 },
		{ 0, 307200, 307200 },
	};
	for (const Case &c : cases) {
		if (c.setting)
			e.setAVBufferSize(c.setting);
		xp.setTryAllocLimit(c.limit);
		ASSERT_TRUE(e.prepareAV(r, 0, 8, 8, 0, 0));
		EXPECT_EQ(e._rtf.ringSize, c.ring) << c.limit;
		e.stopAV();
	}
	xp.setTryAllocLimit(307199);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.prepareAV(r, 0, 8, 8, 0, 0); }, "QuonEngine::initAV(): Not enough memory"));
	// The fatal error broke off prepareAV() midway, so its state is cleared before the sound-only
	// part starts.
	e.cleanUpAV();

	// Sound-only play asks for 81920 bytes and falls back to half of that when even one byte is
	// lacking.
	const struct {
		uint32 limit, buffer;
	} anim[] = { { 81920, 81920 }, { 81919, 40960 } };
	for (const auto &c : anim) {
		xp.setTryAllocLimit(c.limit);
		ASSERT_TRUE(e.startAnimation(r, 0));
		EXPECT_EQ(e._rtf.ringSize, c.buffer);
		e.stopAnimation();
	}
	EXPECT_FALSE(e.startAnimation(r, 3));
	EXPECT_EQ(e._animBuffer, nullptr);
}

TEST_F(QuonAV, SoundOnlyPlayReportsTriggersAndIgnoresPictures) {
	AvWriter w;
	w.stream().sound(4410).trigger().frame(kAVFrame, solid(4, 1, 9)).sound(4410).trigger();
	RTFResource *r = open(w);
	int16 before = xp.setInactivityTimer(40);
	(void)before;
	ASSERT_TRUE(e.startAnimation(r, 0));
	// The call returns the setting it replaces, so 0 shows that startAnimation() had already
	// cleared the 40 set above.
	EXPECT_EQ(xp.setInactivityTimer(0), 0); // switched off while it plays
	int triggers = 0;
	bool more = true;
	for (int i = 0; more && i < 2000; i++) {
		uint32 v;
		int16 type = xp.getEvent(kXPEventNone, v, nullptr);
		triggers += type == kXPEventTrigger;
		more = e.maintainAudioPlay(type == kXPEventSoundDone);
	}
	uint32 v;
	// A trigger posted in the last steps can still be waiting when the loop ends, so the queue is
	// emptied before counting.
	while (xp.getEvent(kXPEventTrigger, v, nullptr) == kXPEventTrigger)
		triggers++;
	EXPECT_FALSE(more);
	EXPECT_EQ(triggers, 2);
	EXPECT_EQ(front(3, 0), 0);
	EXPECT_EQ(e._animBuffer, nullptr);
}

} // End of anonymous namespace
