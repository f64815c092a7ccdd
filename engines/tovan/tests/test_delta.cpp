// The full-screen delta animation player: the frame-rate variants chosen by the speed setting,
// damaged frame data, the strip decoder with its clip rectangle, playback ranges and ticking,
// frame sounds, and the script opcodes that load and play animations.

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/mixer.h"
#include "fixtures/audio_fixtures.h"
#include "fixtures/delta_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using TovanFixtures::Bytes;
using TovanFixtures::DeltaBuilder;
using TovanFixtures::DeltaStripData;
using TovanFixtures::DeltaStripSpec;
using TovanFixtures::deltaFrame;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// The colour frame i of table t paints.
byte markColour(uint table, uint i) {
	return (byte)(16 * (table + 1) + i);
}

// Frame i of table t paints one pixel at (i, 0) in the table's colour, so the background
// tells which frames of which table were shown.
Bytes markFrame(uint table, uint i) {
	return deltaFrame({{0, DeltaStripData().segment((int16)i, 1).run(1, markColour(table, i)).bytes()}});
}

// An animation of n frames whose three tables hold marking frames (up to 512 each).
Bytes markedAnimation(uint16 n, const char *magic = "KJRPDLTA") {
	DeltaBuilder b(n);
	b.magic(magic);
	for (uint t = 0; t < 3; t++)
		for (uint i = 0; i < n && i < 512; i++)
			b.frame(t, i, markFrame(t, i));
	return b.build();
}

// A second-generation world whose scene resource 1 is the payload and whose background is a
// black 640x400 picture.
void setUp(ScriptWorld &w, const Bytes &payload) {
	w.engine()._backgroundSurface.create(640, 400);
	w.engine()._backgroundSurface.clear(0);
	TovanFixtures::installSceneResources(w.engine(), {payload});
}

byte pixel(ScriptWorld &w, int x, int y) {
	return *(const byte *)w.engine()._backgroundSurface.getBasePtr(x, y);
}

// Pixels 0..n-1 of row 0 show frames 0..n-1 of the table, and pixel n was never painted.
void expectMarkedFrames(const Graphics::ManagedSurface &s, uint table, uint n, const char *name) {
	for (uint x = 0; x < n; x++)
		EXPECT_EQ(markColour(table, x), *(const byte *)s.getBasePtr(x, 0)) << name << " x=" << x;
	EXPECT_EQ(0, *(const byte *)s.getBasePtr(n, 0)) << name << ": nothing past the variant";
}

// Plays the whole loaded animation, one frame a tick.
void playToEnd(Tovan::TovanEngine &e) {
	ASSERT_TRUE(e.startDeltaPlayback(0, 0, 1, false));
	for (int i = 0; i < 600 && e.tickDeltaPlayback(); i++) {
	}
	EXPECT_FALSE(e._deltaAnim.playing);
}

} // End of anonymous namespace

TEST(DeltaPlayer, SpeedSettingChoosesTheFrameTable) {
	const struct Case {
		const char *name;
		int16 setting;
		bool fullSpeed;
		uint16 n;
		const char *magic;
		bool loads;
		uint16 frames;
		uint table;
	} cases[] = {
		{"speed 1 shows every frame", 1, false, 9, "KJRPDLTA", true, 9, 0},
		{"speed 2 shows 9 frames as 4", 2, false, 9, "KJRPDLTA", true, 4, 1},
		{"speed 3 shows about every third", 3, false, 9, "KJRPDLTA", true, 2, 2},
		{"speed 4 shares the third table", 4, false, 9, "KJRPDLTA", true, 2, 2},
		{"setting 0 counts as speed 1", 0, false, 9, "KJRPDLTA", true, 9, 0},
		{"setting 5 counts as speed 1", 5, false, 9, "KJRPDLTA", true, 9, 0},
		{"full speed ignores the setting", 3, true, 9, "KJRPDLTA", true, 9, 0},
		{"the largest count", 1, false, 512, "KJRPDLTA", true, 512, 0},
		{"one frame at speed 2 leaves none", 2, false, 1, "KJRPDLTA", false, 0, 0},
		{"no frames", 1, false, 0, "KJRPDLTA", false, 0, 0},
		{"too many frames", 1, false, 513, "KJRPDLTA", false, 0, 0},
		{"wrong magic", 1, false, 9, "KJRPANIM", false, 0, 0},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		Tovan::TovanEngine &e = w.engine();
		setUp(w, markedAnimation(c.n, c.magic));
		e._deltaSpeedSetting = c.setting;
		e._resourceStream->seek(7);
		EXPECT_EQ(c.loads, e.loadDeltaAnimResource(1, 0, c.fullSpeed)) << c.name;
		EXPECT_EQ(7, e._resourceStream->pos()) << c.name << ": the stream position is kept";
		EXPECT_EQ(c.loads, e._deltaAnim.loaded) << c.name;
		if (!c.loads)
			continue;
		EXPECT_EQ(c.frames, e._deltaAnim.frameCount) << c.name;
		playToEnd(e);
		if (c.frames < 640)
			expectMarkedFrames(e._backgroundSurface, c.table, c.frames, c.name);
	}

	// A missing resource fails without touching the stream.
	ScriptWorld w(2);
	setUp(w, markedAnimation(9));
	EXPECT_FALSE(w.engine().loadDeltaAnimResource(2, 0, false));
	EXPECT_FALSE(w.engine().loadDeltaAnimResource(0, 0, false));
}

TEST(DeltaPlayer, DamagedFramesStayEmptyOrCutShort) {
	const Bytes three = {1, 2, 3};
	const struct Case {
		const char *name;
		bool rawPosition;
		uint32 position;
		std::vector<DeltaStripSpec> strips;
		Bytes frameOverride;  // used when not empty
		// Expected strips: row and data size each.
		std::vector<std::pair<uint16, uint>> expected;
		bool told; // the file is told of a damaged frame (a frame without strips is none)
	} cases[] = {
		{"a whole frame", false, 0, {{3, three}, {9, {4, 5}}}, {}, {{3, 3}, {9, 2}}, false},
		{"a position past the file", true, 0x00FFFFFF, {}, {}, {}, true},
		{"a strip count of 0", false, 0, {}, {0, 0}, {}, false},
		{"a strip count of 401", false, 0, {}, {0x91, 0x01}, {}, true},
		{"a length of 0 ends the strips", false, 0, {{3, three}, {7, {}, true, 0}, {9, three}}, {}, {{3, 3}, {7, 0}, {0, 0}}, true},
		{"a length above 32768 ends the strips", false, 0, {{7, three, true, 32769}, {9, three}}, {}, {{7, 0}, {0, 0}}, true},
		{"data cut by the end of the file", false, 0, {{3, three}, {5, three, true, 100}}, {}, {{3, 3}, {5, 0}}, true},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		Tovan::TovanEngine &e = w.engine();
		DeltaBuilder b(1);
		if (c.rawPosition)
			b.rawPosition(0, 0, c.position);
		else
			b.frame(0, 0, c.frameOverride.empty() ? deltaFrame(c.strips) : c.frameOverride);
		setUp(w, b.build());
		e._resourceStream->setStreamName("RESOURCE.TQZ");
		Common::forgetFileWarnings();
		{
			Testing::WarningLog warnings;
			ASSERT_TRUE(e.loadDeltaAnimResource(1, 0, false)) << c.name << ": damaged frames never fail the load";
			ASSERT_EQ(c.told ? 1u : 0u, warnings.messages.size()) << c.name;
			if (c.told) {
				EXPECT_TRUE(warnings.messages[0].hasPrefix("RESOURCE.TQZ: the delta animation")) << warnings.messages[0].c_str();
			}
		}
		ASSERT_EQ(1u, e._deltaAnim.frames.size()) << c.name;
		const Common::Array<Tovan::TovanEngine::DeltaStrip> &strips = e._deltaAnim.frames[0].strips;
		ASSERT_EQ(c.expected.size(), strips.size()) << c.name;
		for (uint i = 0; i < strips.size(); i++) {
			EXPECT_EQ(c.expected[i].first, strips[i].row) << c.name << " strip " << i;
			EXPECT_EQ(c.expected[i].second, strips[i].data.size()) << c.name << " strip " << i;
		}
		EXPECT_TRUE(e.startDeltaPlayback(1, 1, 1, false)) << c.name;
	}
}

// Frames whose table entries all name one frame read its strips again and again: what the frames
// hold together stays within a small multiple of the file's bytes, the frames past that stay
// empty, and the file is told of it once.
TEST(DeltaPlayer, FramesNamingOneFrameDoNotMultiplyTheFile) {
	const uint32 kFirstFrameAt = 14 + 3 * 4096 + 768; // the frames follow the palette
	DeltaBuilder b(512);
	b.frame(0, 0, deltaFrame({{5, Bytes(32768, 1)}}));
	for (uint i = 1; i < 512; i++)
		b.rawPosition(0, i, kFirstFrameAt);
	ScriptWorld w(2);
	Tovan::TovanEngine &e = w.engine();
	setUp(w, b.build());
	e._resourceStream->setStreamName("RESOURCE.TQZ");
	const uint64 fileBytes = (uint64)e._resourceStream->size();
	Common::forgetFileWarnings();
	Testing::WarningLog warnings;
	ASSERT_TRUE(e.loadDeltaAnimResource(1, 0, false));
	ASSERT_EQ(512u, e._deltaAnim.frames.size());
	ASSERT_EQ(1u, e._deltaAnim.frames[0].strips.size());
	EXPECT_EQ(32768u, e._deltaAnim.frames[0].strips[0].data.size()) << "the frame itself is read";
	uint64 held = 0;
	for (const Tovan::TovanEngine::DeltaFrame &f : e._deltaAnim.frames)
		for (const Tovan::TovanEngine::DeltaStrip &strip : f.strips)
			held += strip.data.size();
	EXPECT_LE(held, 4 * fileBytes);
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].hasPrefix("RESOURCE.TQZ: ")) << warnings.messages[0].c_str();
	EXPECT_TRUE(e.startDeltaPlayback(1, 512, 1, false));
}

TEST(DeltaPlayer, StripsDecodeIntoTheClipRectangle) {
	const struct Case {
		const char *name;
		uint16 row;
		Bytes data;
		uint16 clip[4];  // left, top, right, bottom
		int x0;          // first pixel of the row checked
		Bytes expected;  // pixels from x0 on; empty: the whole background stays black
	} cases[] = {
		{"a run, then literals", 2, DeltaStripData().segment(0, 5).run(3, 7).literal({8, 9}).bytes(), {0, 0, 639, 399},
		 0, {7, 7, 7, 8, 9, 0}},
		{"a skip of -5 after 10 pixels goes on at 5", 2,
		 DeltaStripData().segment(0, 10).run(10, 2).segment(-5, 2).run(2, 3).bytes(), {0, 0, 639, 399}, 0,
		 {2, 2, 2, 2, 2, 3, 3, 2, 2, 2, 0}},
		{"pixels at negative x are not written", 2, DeltaStripData().segment(-2, 4).literal({4, 5, 6, 7}).bytes(),
		 {0, 0, 639, 399}, 0, {6, 7, 0}},
		// Literal length 10 with 4 pixels owed: the fifth literal byte starts the next segment
		// header (skip 1, count 2), followed by a run of 2.
		{"a literal packet is cut to the pixels owed", 2,
		 DeltaStripData().segment(0, 4).raw({10, 5, 5, 5, 5, 1, 0, 2, 0, 0x82, 9}).bytes(), {0, 0, 639, 399}, 0,
		 {5, 5, 5, 5, 0, 9, 9, 0}},
		{"a run is cut to the pixels owed", 2, DeltaStripData().segment(0, 2).run(5, 3).segment(0, 1).run(1, 4).bytes(),
		 {0, 0, 639, 399}, 0, {3, 3, 4, 0}},
		{"a run header without its colour ends the strip", 2,
		 DeltaStripData().segment(0, 3).run(1, 2).runHeaderOnly(2).bytes(), {0, 0, 639, 399}, 0, {2, 0, 0}},
		{"a count of 0 ends the strip", 2,
		 DeltaStripData().segment(0, 1).run(1, 2).segment(0, 0).segment(0, 1).run(1, 3).bytes(), {0, 0, 639, 399}, 0,
		 {2, 0}},
		{"fewer than 4 bytes end the strip", 2, DeltaStripData().segment(0, 1).run(1, 2).raw({1, 0, 1}).bytes(),
		 {0, 0, 639, 399}, 0, {2, 0}},
		{"the clip's sides drop pixels while x advances", 2, DeltaStripData().segment(0, 6).run(6, 5).bytes(),
		 {2, 0, 3, 399}, 0, {0, 0, 5, 5, 0, 0}},
		{"the surface's right edge", 2, DeltaStripData().segment(636, 8).run(8, 6).bytes(), {0, 0, 639, 399}, 632,
		 {0, 0, 0, 0, 6, 6, 6, 6}},
		{"a row above the clip", 4, DeltaStripData().segment(0, 2).run(2, 5).bytes(), {0, 5, 639, 399}, 0, {}},
		{"a row below the clip", 4, DeltaStripData().segment(0, 2).run(2, 5).bytes(), {0, 0, 639, 3}, 0, {}},
		{"a row at the surface height", 400, DeltaStripData().segment(0, 2).run(2, 5).bytes(), {0, 0, 639, 400}, 0, {}},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		Tovan::TovanEngine &e = w.engine();
		setUp(w, DeltaBuilder(1).frame(0, 0, deltaFrame({{c.row, c.data}})).build());
		ASSERT_TRUE(e.loadDeltaAnimResource(1, 0, false)) << c.name;
		Tovan::TovanEngine::DeltaAnimState &d = e._deltaAnim;
		d.clipLeft = c.clip[0];
		d.clipTop = c.clip[1];
		d.clipRight = c.clip[2];
		d.clipBottom = c.clip[3];
		ASSERT_TRUE(e.startDeltaPlayback(1, 1, 1, false)) << c.name;
		if (c.expected.empty()) {
			bool untouched = true;
			for (int y = 0; y < 400; y++)
				for (int x = 0; x < 640; x++)
					untouched = untouched && pixel(w, x, y) == 0;
			EXPECT_TRUE(untouched) << c.name;
			continue;
		}
		for (uint i = 0; i < c.expected.size(); i++)
			EXPECT_EQ(c.expected[i], pixel(w, c.x0 + (int)i, c.row)) << c.name << " x=" << c.x0 + (int)i;
		EXPECT_EQ(0, pixel(w, 0, c.row + 1)) << c.name << ": nothing spills into the next row";
	}
}

TEST(DeltaPlayer, RangesTicksAndPalette) {
	const struct Case {
		const char *name;
		uint16 first, last, ticksPerFrame;
		bool setPalette;
		bool playingAfterStart;
		// The next frame to show after each tick, up to the tick that ends playback.
		std::vector<uint16> afterTicks;
		std::vector<uint> shown;  // frames painted in the end
		bool paletteSet;
	} cases[] = {
		{"0 and 0 play the whole animation", 0, 0, 1, false, true, {2, 3, 4, 5}, {0, 1, 2, 3, 4}, true},
		{"a middle range keeps the palette", 2, 3, 1, false, true, {3}, {1, 2}, false},
		{"the palette flag sets it for a middle range", 2, 3, 1, true, true, {3}, {1, 2}, true},
		{"first beyond last starts and ends at last", 4, 2, 1, false, false, {}, {1}, false},
		{"last beyond the count means the last frame", 4, 99, 1, false, true, {5}, {3, 4}, false},
		{"three ticks a frame", 1, 3, 3, false, true, {1, 1, 2, 2, 2, 3}, {0, 1, 2}, true},
		{"0 ticks a frame count as 1", 1, 2, 0, false, true, {2}, {0, 1}, true},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		Tovan::TovanEngine &e = w.engine();
		setUp(w, markedAnimation(5));
		ASSERT_TRUE(e.loadDeltaAnimResource(1, 0, false)) << c.name;
		e._scenePalette = Graphics::Palette(256);
		e._palette = Graphics::Palette(256);
		ASSERT_TRUE(e.startDeltaPlayback(c.first, c.last, c.ticksPerFrame, c.setPalette)) << c.name;
		EXPECT_EQ(c.playingAfterStart, e._deltaAnim.playing) << c.name;
		std::vector<uint16> seen;
		for (int i = 0; i < 20; i++) {
			const bool goesOn = e.tickDeltaPlayback();
			if (!goesOn && seen.size() == c.afterTicks.size())
				break;
			seen.push_back(e._deltaAnim.currentFrame);
			if (!goesOn)
				break;
		}
		EXPECT_EQ(c.afterTicks, seen) << c.name;
		EXPECT_FALSE(e.tickDeltaPlayback()) << c.name << ": ended";
		for (uint x = 0; x < 6; x++) {
			const bool painted = std::find(c.shown.begin(), c.shown.end(), x) != c.shown.end();
			EXPECT_EQ(painted ? markColour(0, x) : 0, pixel(w, x, 0)) << c.name << " frame " << x;
		}
		// The builder's palette has red = i & 63 in 6-bit colour; 63 widens to 255.
		byte r, g, b;
		e._scenePalette.get(63, r, g, b);
		EXPECT_EQ(c.paletteSet ? 63 : 0, r) << c.name;
		e._palette.get(63, r, g, b);
		EXPECT_EQ(c.paletteSet ? 255 : 0, r) << c.name;
	}

	// Nothing loaded: nothing starts. A failed load keeps the animation that was there.
	ScriptWorld w(2);
	Tovan::TovanEngine &e = w.engine();
	setUp(w, markedAnimation(5));
	EXPECT_FALSE(e.startDeltaPlayback(0, 0, 1, true));
	ASSERT_TRUE(e.loadDeltaAnimResource(1, 0, false));
	e._deltaSpeedSetting = 2;
	TovanFixtures::installSceneResources(e, {markedAnimation(1)});
	EXPECT_FALSE(e.loadDeltaAnimResource(1, 0, false));
	EXPECT_TRUE(e._deltaAnim.loaded);
	EXPECT_EQ(5, e._deltaAnim.frameCount);
	e.clearDeltaAnim();
	EXPECT_FALSE(e._deltaAnim.loaded);
	EXPECT_EQ(639, e._deltaAnim.clipRight);
	EXPECT_EQ(399, e._deltaAnim.clipBottom);
}

TEST(DeltaPlayer, FrameSoundsPlayWhenTheirFramesShow) {
	ScriptWorld w(2);
	Tovan::TovanEngine &e = w.engine();
	Testing::TestHost &host = *w.host();
	const Common::Array<byte> wav = TovanTest::makeWav(8000, 400);
	ASSERT_TRUE(host.writeGameFile("SOUNDFX/boom.wav", wav.data(), wav.size()));
	ASSERT_TRUE(host.writeGameFile("SOUNDFX/tick.wav", wav.data(), wav.size()));
	setUp(w, markedAnimation(5));
	// Sounds attached before the load survive it.
	e._deltaAnim.sfxEvents.push_back({0, false, "boom.wav"});
	e._deltaAnim.sfxEvents.push_back({2, false, ""});
	e._deltaAnim.sfxEvents.push_back({2, true, "tick.WAV"});
	e._deltaAnim.sfxEvents.push_back({3, false, "../boom.wav"});
	e._deltaAnim.sfxEvents.push_back({4, false, "boom"});
	ASSERT_TRUE(e.loadDeltaAnimResource(1, 0, false));
	ASSERT_EQ(5u, e._deltaAnim.sfxEvents.size());

	// Playback of frames 1..4 (0-based 0..3): frame 4's sound never plays.
	ASSERT_TRUE(e.startDeltaPlayback(1, 4, 1, true));
	const uint expectedAfterTicks[] = {1, 2, 2};
	EXPECT_EQ(1u, host.playedSounds().size()) << "frame 0 sounds at the start";
	for (uint i = 0; i < 3; i++) {
		e.tickDeltaPlayback();
		EXPECT_EQ(expectedAfterTicks[i], host.playedSounds().size()) << "tick " << i + 1;
	}
	EXPECT_FALSE(e._deltaAnim.playing);
	for (const Testing::PlayedSound &s : host.playedSounds())
		EXPECT_EQ(Audio::Mixer::kSFXSoundType, s.type);
	EXPECT_TRUE(w.hasWarning("../boom.wav")) << "a name with a folder in it is refused";
}

// A frame's sound is asked for each time the frame shows, the animation played again and again:
// a refused name, or a sound the folder does not hold, is told once; one that plays is not told.
TEST(DeltaPlayer, ARefusedOrMissingFrameSoundIsToldOnce) {
	ScriptWorld w(2);
	Tovan::TovanEngine &e = w.engine();
	const Common::Array<byte> wav = TovanTest::makeWav(8000, 400);
	ASSERT_TRUE(w.host()->writeGameFile("SOUNDFX/tick.wav", wav.data(), wav.size()));
	e._deltaAnim.sfxEvents.push_back({3, false, "../boom.wav"});
	e._deltaAnim.sfxEvents.push_back({3, false, "a:b.wav"});
	e._deltaAnim.sfxEvents.push_back({3, false, "gone.wav"});
	e._deltaAnim.sfxEvents.push_back({3, false, "tick.wav"});
	for (int i = 0; i < 10; i++)
		e.playDeltaFrameSfx(3);
	const struct {
		const char *name;
		int told;
	} sounds[] = { { "../boom.wav", 1 }, { "a:b.wav", 1 }, { "missing gone", 1 }, { "tick", 0 } };
	for (const auto &c : sounds) {
		int told = 0;
		for (const Common::String &line : w.warnings())
			told += line.contains(c.name) ? 1 : 0;
		EXPECT_EQ(c.told, told) << c.name;
	}
}

TEST(DeltaOpcodes, LoadPlayAndWait) {
	enum Kind { kNone, kDeltaWait, kSpeedWait };
	const struct Case {
		const char *name;
		std::vector<byte> opcodes;  // 0x50 load 1, 0x51 play, 0x52 remove, 0x5A, 0x68 of resource 1
		byte resource;
		Kind wait;
		uint frames;  // frames shown at the end (table of the result)
		uint table;
		uint16 error;
		const char *warning;
		bool loadedAfter;
	} cases[] = {
		{"load and play waits for the end", {0x50, 0x51}, 1, kDeltaWait, 4, 1, 0, nullptr, true},
		{"load of a missing resource", {0x50}, 9, kNone, 0, 0, 1, "loadDeltaAnim: failed resource 9", false},
		{"play without an animation does not block", {0x51}, 1, kNone, 0, 0, 0, nullptr, false},
		{"remove drops the animation", {0x50, 0x52}, 1, kNone, 0, 0, 0, nullptr, false},
		{"play from disk uses the speed setting", {0x5A}, 1, kSpeedWait, 4, 1, 0, nullptr, true},
		{"play from disk of a missing resource", {0x5A}, 9, kNone, 0, 0, 0, "playDiskDelta: failed resource 9", false},
		{"the speed check plays every frame", {0x68}, 1, kSpeedWait, 9, 0, 0, nullptr, true},
		{"the speed check of a missing resource", {0x68}, 9, kNone, 0, 0, 0, "checkDeltaSpeed: failed resource 9",
		 false},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		Tovan::TovanEngine &e = w.engine();
		setUp(w, markedAnimation(9));
		e._deltaSpeedSetting = 2;
		e._deltaAnim.sfxEvents.push_back({0, false, "boom.wav"});
		Tovan::View1 &view = w.addView();
		ScriptWriter s(true);
		for (byte op : c.opcodes) {
			TovanTest::Operands o = s.ops();
			switch (op) {
			case 0x50: o.b(c.resource).w(0xAAAA); break;
			case 0x51: o.lit(0).lit(0).lit(1).lit(7); break;
			case 0x52: break;
			case 0x5A: o.b(c.resource).lit(0).lit(0).lit(1).lit(7).lit(1).lit(1); break;
			case 0x68: o.b(c.resource).lit(0).lit(0).lit(1).lit(7).lit(1); break;
			}
			s.emit(op, o);
		}
		s.setVar(100, 1);
		w.setSceneScript(s.bytes());
		w.se().run(false);
		EXPECT_EQ(c.error, w.se()._errorCode) << c.name;
		if (c.warning) {
			EXPECT_TRUE(w.hasWarning(c.warning)) << c.name;
		}
		EXPECT_EQ(c.wait == kDeltaWait, w.se()._deltaWait) << c.name;
		EXPECT_EQ(c.wait == kSpeedWait, w.se()._deltaSpeedWait) << c.name;
		if (c.wait == kNone) {
			// An error code ends the pass; otherwise the script goes on at once.
			EXPECT_EQ(c.error ? 0u : 1u, w.se().getVariableValue(100)) << c.name;
			EXPECT_EQ(c.loadedAfter, e._deltaAnim.loaded) << c.name;
			if (c.opcodes.back() == 0x52) {
				EXPECT_TRUE(e._deltaAnim.sfxEvents.empty()) << c.name;
			}
			continue;
		}
		EXPECT_EQ(0u, w.se().getVariableValue(100)) << c.name << ": held";
		EXPECT_EQ(Tovan::Script::Disabled, w.se()._mouseMode) << c.name;
		EXPECT_EQ(markColour(c.table, 0), *(const byte *)view._background.surface().getBasePtr(0, 0))
		    << c.name << ": the view shows the first frame at once";
		for (int i = 0; i < 20 && (w.se()._deltaWait || w.se()._deltaSpeedWait); i++)
			view.tick();
		EXPECT_FALSE(w.se()._deltaWait || w.se()._deltaSpeedWait) << c.name;
		EXPECT_EQ(1u, w.se().getVariableValue(100)) << c.name << ": the script goes on after the end";
		expectMarkedFrames(view._background, c.table, c.frames, c.name);
	}
}

TEST(DeltaOpcodes, FrameSoundOpcodesReachThePlayer) {
	ScriptWorld w(2);
	Testing::TestHost &host = *w.host();
	const Common::Array<byte> wav = TovanTest::makeWav(8000, 400);
	ASSERT_TRUE(host.writeGameFile("SOUNDFX/boom.wav", wav.data(), wav.size()));
	setUp(w, markedAnimation(3));
	w.engine()._deltaSpeedSetting = 1;
	Tovan::View1 &view = w.addView();
	ScriptWriter s(true);
	TovanTest::Operands o = s.ops();
	o.lit(1);
	s.emit(0x63, o.fileName("boom.flac").lit(0));
	s.emit(0x50, s.ops().b(1));
	// A load resets the range, so the script sets it between the load and the play.
	s.emit(0x61, s.ops().lit(1).lit(0).lit(1).lit(399));
	s.emit(0x51, s.ops().lit(0).lit(0).lit(1).lit(0));
	s.setVar(100, 1);
	w.setSceneScript(s.bytes());
	w.se().run(false);
	EXPECT_TRUE(w.se()._deltaWait);
	EXPECT_TRUE(host.playedSounds().empty()) << "frame 0 has no sound";
	view.tick();
	EXPECT_EQ(1u, host.playedSounds().size()) << "frame 1's sound, its extension stripped";
	for (int i = 0; i < 5 && w.se()._deltaWait; i++)
		view.tick();
	EXPECT_EQ(1u, w.se().getVariableValue(100));
	// The range keeps only x = 1 painted.
	EXPECT_EQ(0, pixel(w, 0, 0));
	EXPECT_EQ(markColour(0, 1), pixel(w, 1, 0));
	EXPECT_EQ(0, pixel(w, 2, 0));
}
