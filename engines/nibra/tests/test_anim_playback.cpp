#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/system.h"
#include "engines/engine.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "nibra/sound_stream.h"

using namespace Nibra;
using NibraFixtures::AnimEntry;
using NibraFixtures::AnimStream;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;

namespace {

struct PlayRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;

	bool load(const Bytes &anmFile, byte version = 3, const char *title = "vix") {
		NibraFixtures::SceneFiles files;
		files.object.animationFile = true;
		files.object.stringCount = 19;
		files.spriteCount = 4;
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files) ||
		    !host.writeGameFile(dir + "/ANMFILE.DAT", anmFile.data(), anmFile.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, title, version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	// A 25-frame-a-second animation started and ticked to its tick 10, due at 40 hundredths.
	bool loadPendingTick10();
	// The same, the sound counter at 38 and running on with the driver's timer.
	bool loadPendingTick10CounterRunning() {
		if (!loadPendingTick10())
			return false;
		engine->midiDriver()->setIncreaseVocCounter(1);
		engine->midiDriver()->setVocCounter(38);
		return true;
	}
	~PlayRig() {
		if (engine)
			engine->assetsUnload();
	}
};

// A gulvern-format animation of a w x h picture: frames of byte runs, the given changed-block
// table, and sound chunks.
Bytes gulvernFile(uint16 w, uint16 h, uint16 fps, const Bytes &rects, uint16 rectArgument, uint frames = 6) {
	Common::Array<AnimEntry> anims(1);
	AnimEntry &a = anims[0];
	a.width = w;
	a.height = h;
	a.framesPerSecond = fps;
	a.soundLength = 0;
	a.stream.gulvern = true;
	for (uint f = 0; f < frames; f++) {
		Bytes picture(w * h, (byte)(10 + f));
		picture[0] = 0xFF; // a transparent corner
		a.stream.rects(rects, rectArgument);
		a.stream.frame(NibraFixtures::encodeByteRun(picture, w, h));
	}
	a.stream.end();
	return NibraFixtures::animationFile(true, anims);
}

bool PlayRig::loadPendingTick10() {
	if (!load(gulvernFile(8, 8, 25, Bytes(), 0, 20)))
		return false;
	engine->animFileLoadFrame(0, 0, 0);
	for (int t = 0; t < 10; t++)
		engine->animFileTickCommands();
	return engine->animFrameIsPending();
}

TEST(NibraAnimPlayback, FramePeriods) {
	struct Case {
		uint16 fps;
		int16 period, drawingPeriod;
	};
	for (const Case &c : { Case{ 25, 4, 2 }, Case{ 30, 3, 1 }, Case{ 100, 1, 0 }, Case{ 200, 0, 0 } }) {
		PlayRig rig;
		ASSERT_TRUE(rig.load(gulvernFile(8, 8, c.fps, Bytes(), 0, 20)));
		NibraEngine &e = *rig.engine;
		e.animFileLoadFrame(0, 0, 0);
		EXPECT_FALSE(e.animFrameIsPending()) << "the first tick is not timed";
		for (int t = 0; t < 10; t++)
			e.animFileTickCommands();
		ASSERT_TRUE(e.animFrameIsPending());
		// Tick 10 is due at 10 x 100 / fps hundredths.
		const uint32 due = 1000 / c.fps;
		MidiPlyrDriver *d = e.midiDriver();
		d->setVocCounter(due + c.period);
		EXPECT_EQ(e.animFrameVocCounterDelta(), c.period) << c.fps;
		EXPECT_TRUE(e.animFrameShouldDraw(2)) << c.fps;
		d->setVocCounter(due + c.period + 1);
		EXPECT_FALSE(e.animFrameShouldDraw(2)) << c.fps;
		d->setVocCounter(due + c.drawingPeriod);
		EXPECT_TRUE(e.animFrameShouldDraw(1)) << c.fps;
		d->setVocCounter(due + c.drawingPeriod + 1);
		EXPECT_FALSE(e.animFrameShouldDraw(1)) << c.fps;
	}
}

// The wait for the sound counter passes at once over the milliseconds in which nothing can come,
// yet ends in the millisecond in which it gets there and takes each event in its millisecond:
// as a wait that takes in the events every millisecond (the reference, run on a twin engine).
TEST(NibraAnimPlayback, TheWaitForTheSoundCounterEndsAsAPollEveryMillisecondWould) {
	const struct Case {
		const char *what;
		const char *script;
		bool quitFirst; // the game asked to quit before the wait
	} cases[] = {
		{ "nothing to take in", "", false },
		{ "a key while waiting", "123 key 97\n", false },
		{ "a key after the wait", "900 key 97\n", false },
		{ "a quit while waiting", "131 quit\n", false },
		{ "a quit asked for before", "", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		uint32 waited[2];
		bool keys[2], quits[2];
		for (int way = 0; way < 2; way++) {
			PlayRig rig;
			ASSERT_TRUE(rig.load(gulvernFile(8, 8, 25, Bytes(), 0, 20)));
			NibraEngine &e = *rig.engine;
			Engine::resetQuitState();
			ASSERT_TRUE(rig.host.loadEventScript(c.script));
			e.animFileLoadFrame(0, 0, 0);
			for (int t = 0; t < 10; t++)
				e.animFileTickCommands();
			ASSERT_TRUE(e.animFrameIsPending());
			// Tick 10 is due at 40 hundredths: the counter has 36 to go.
			e.midiDriver()->setVocCounter(1);
			EXPECT_FALSE(e.processEvents());
			if (c.quitFirst)
				Engine::quitGame();
			const uint32 start = rig.host.millis();
			if (way == 0) {
				e.animFrameWaitForVocCounter();
			} else {
				for (bool again = false;; again = true) {
					if (e.animFrameVocCounterDelta() >= (int16)-(e.animPresentTime() + 3))
						break;
					g_system->delayMillis(1);
					if (again ? e.processEventsAgain() : e.processEvents())
						break;
				}
			}
			waited[way] = rig.host.millis() - start;
			keys[way] = e.inputQueueHasItems();
			quits[way] = Engine::shouldQuit();
			Engine::resetQuitState();
		}
		EXPECT_EQ(waited[1], waited[0]);
		EXPECT_EQ(keys[1], keys[0]);
		EXPECT_EQ(quits[1], quits[0]);
		if (!c.quitFirst) {
			EXPECT_GT(waited[1], 100u) << "the counter was waited for";
		}
	}
}

// The frame's wait for the music driver's time counter likewise: it ends in the millisecond in
// which the counter moves, or in which it takes in a quit, and takes each event in its
// millisecond, as a wait that takes in the events every millisecond (the reference) does.
TEST(NibraAnimPlayback, TheFramesWaitForTheTimeCounterEndsAsAPollEveryMillisecondWould) {
	const struct Case {
		const char *what;
		const char *script;
		bool quitFirst;
	} cases[] = {
		{ "nothing to take in", "", false },
		{ "a key while waiting", "4 key 97\n", false },
		{ "a key after the wait", "900 key 97\n", false },
		{ "a quit while waiting", "5 quit\n", false },
		{ "a quit asked for before", "", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		uint32 waited[2];
		bool keys[2], quits[2];
		for (int way = 0; way < 2; way++) {
			PlayRig rig;
			ASSERT_TRUE(rig.load(gulvernFile(8, 8, 25, Bytes(), 0, 20)));
			NibraEngine &e = *rig.engine;
			Engine::resetQuitState();
			ASSERT_TRUE(rig.host.loadEventScript(c.script));
			ASSERT_NE(nullptr, e.midiDriver());
			ASSERT_EQ(0, e.midiGetCounterAdjustment());
			EXPECT_FALSE(e.processEvents());
			if (c.quitFirst)
				Engine::quitGame();
			const uint32 start = rig.host.millis();
			if (way == 0) {
				e.timerTick();
			} else {
				const uint32 previous = e.midiLastTime();
				for (bool again = false;; again = true) {
					if (e.midiDriver()->getTimeCounter() > previous)
						break;
					if (again ? e.processEventsAgain() : e.processEvents())
						break;
					g_system->delayMillis(1);
				}
			}
			waited[way] = rig.host.millis() - start;
			keys[way] = e.inputQueueHasItems();
			quits[way] = Engine::shouldQuit();
			Engine::resetQuitState();
		}
		EXPECT_EQ(waited[1], waited[0]);
		EXPECT_EQ(keys[1], keys[0]);
		EXPECT_EQ(quits[1], quits[0]);
	}
}

TEST(NibraAnimPlayback, ALaggingFrameIsSkippedAndItsTimesShrink) {
	PlayRig rig;
	ASSERT_TRUE(rig.loadPendingTick10());
	NibraEngine &e = *rig.engine;
	e.midiDriver()->setVocCounter(250);
	e.setAnimMeasuredTimes(3, 1);
	EXPECT_EQ(e.animFrameVocCounterDelta(), 210);
	EXPECT_FALSE(e.animFrameShouldDraw(2));
	EXPECT_EQ(e.animDrawTime(), 2);
	EXPECT_EQ(e.animPresentTime(), 0);
	EXPECT_FALSE(e.animFrameShouldDraw(1));
	EXPECT_EQ(e.animPresentTime(), 0) << "not below 0";
	// Pictures ahead of the sound by less than a period are drawn.
	e.midiDriver()->setVocCounter(38);
	EXPECT_TRUE(e.animFrameShouldDraw(2));
	EXPECT_TRUE(e.animFrameShouldDraw(1));
	// Periods: 25 fps is 4 hundredths (2 when drawing starts).
	e.midiDriver()->setVocCounter(43);
	e.setAnimMeasuredTimes(0, 0);
	EXPECT_TRUE(e.animFrameShouldDraw(2));
	EXPECT_FALSE(e.animFrameShouldDraw(1));
}

// The whole program held while a frame of the animation is presented (a machine suspended and
// woken, a drive spinning up), the sound counter then as far ahead as the stall (where a timer
// making up every tick of it would put it; the music driver itself goes on from the wake): the
// presentation is not taken to last minutes (by which the frames after it would be skipped or
// held back for minutes), and the wait for the sound before the next frame, which the sound is
// now far ahead of, ends at once.
TEST(NibraAnimPlayback, AStallWhileAFrameIsPresentedHoldsNoLaterFrameBack) {
	for (uint32 stall : { 1000u, 400000u, 3600000u }) {
		SCOPED_TRACE(stall);
		PlayRig rig;
		ASSERT_TRUE(rig.loadPendingTick10CounterRunning());
		NibraEngine &e = *rig.engine;
		MidiPlyrDriver *d = e.midiDriver();
		e.animFrameRecordVocCounter(3);
		rig.host.system().stall(stall);
		d->setVocCounter(38 + stall / 10);
		e.animFrameRecordVocCounter(4);
		EXPECT_GE(e.animPresentTime(), 0);
		EXPECT_LE(e.animPresentTime(), 30) << "at most 300 ms of it";
		const uint32 start = rig.host.millis();
		e.animFrameWaitForVocCounter();
		EXPECT_EQ(rig.host.millis(), start);
	}
}

TEST(NibraAnimPlayback, TheSoundCounterStartsOnTheSecondTickAndStopsWhileHeld) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 8, 25, Bytes(), 0, 20)));
	NibraEngine &e = *rig.engine;
	MidiPlyrDriver *d = e.midiDriver();
	d->setIncreaseVocCounter(0);
	d->setVocCounter(77);
	e.animFileLoadFrame(0, 0, 0);
	EXPECT_EQ(e.stringTable()[14], 1);
	EXPECT_EQ(d->getVocCounter(), 77u);
	e.animFileTickCommands();
	EXPECT_EQ(d->getVocCounter(), 0u);
	rig.host.advanceTime(100);
	const uint32 running = d->getVocCounter();
	EXPECT_GE(running, 9u);
	e.animFrameSetReady(true);
	rig.host.advanceTime(100);
	EXPECT_EQ(d->getVocCounter(), running);
	const uint32 cursor = e.animCursor();
	e.animFileTickCommands();
	EXPECT_EQ(e.animCursor(), cursor);
	e.animFrameSetReady(false);
	rig.host.advanceTime(50);
	EXPECT_GT(d->getVocCounter(), running);
}

// The music switch pauses the sound output with the music; it resumes it only while no held
// animation shows.
TEST(NibraAnimPlayback, TheMusicSwitchKeepsAHeldAnimationsSoundPaused) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 8, 25, Bytes(), 0, 20)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 0);
	e.animFrameSetReady(true);
	e.musicSetEnabled(1);
	EXPECT_TRUE(e.soundPaused());
	e.musicSetEnabled(0);
	EXPECT_EQ(e.musicPaused(), 0);
	EXPECT_TRUE(e.soundPaused()) << "the held animation keeps its sound paused";
	e.animFrameSetReady(false);
	e.musicSetEnabled(1);
	e.musicSetEnabled(0);
	EXPECT_FALSE(e.soundPaused());
}

TEST(NibraAnimPlayback, TheWaitHoldsAnEarlyFrame) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 8, 10, Bytes(), 0, 20)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 0);
	for (int t = 0; t < 5; t++)
		e.animFileTickCommands();
	// Tick 5 at 10 fps is due at 50; the counter was reset at tick 1 and runs.
	e.midiDriver()->setVocCounter(10);
	e.setAnimMeasuredTimes(0, 2);
	e.animFrameWaitForVocCounter();
	EXPECT_GE(e.animFrameVocCounterDelta(), -5);
	EXPECT_LE(e.animFrameVocCounterDelta(), -4);
}

TEST(NibraAnimPlayback, BlitInsideTheDirtyAreasOnly) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 1);
	uint16 w = 0, h = 0;
	ASSERT_TRUE(e.animFrameGetDimensions(w, h));
	EXPECT_EQ(w, 8);
	EXPECT_EQ(h, 4);
	byte *screen = e.workFrame();
	ASSERT_TRUE(screen);
	while (e.dirtyCount())
		e.renderFlushDirty();
	memset(screen, 0x33, 320 * 200);
	EXPECT_TRUE(e.animFrameBlitAt(316, 10)) << "an empty dirty list draws nothing";
	EXPECT_EQ(screen[10 * 320 + 317], 0x33);
	NibraRect r;
	r.left = 310;
	r.top = 0;
	r.right = 320;
	r.bottom = 12;
	e.renderAddDirtyRect(r);
	EXPECT_TRUE(e.animFrameBlitAt(316, 10));
	EXPECT_EQ(screen[10 * 320 + 316], 0x33) << "the transparent corner";
	EXPECT_EQ(screen[10 * 320 + 317], 10);
	EXPECT_EQ(screen[11 * 320 + 319], 10) << "cut at the screen's right edge";
	EXPECT_EQ(screen[12 * 320 + 317], 0x33) << "outside the dirty rectangle";
	EXPECT_EQ(screen[11 * 320 + 315], 0x33);
	EXPECT_TRUE(e.animFrameCoversPoint(316, 10, 318, 11));
	EXPECT_FALSE(e.animFrameCoversPoint(316, 10, 316, 10)) << "transparent";
	EXPECT_FALSE(e.animFrameCoversPoint(316, 10, 318, 12)) << "outside every dirty rectangle";
}

TEST(NibraAnimPlayback, ChangedBlocks) {
	// Entries: cell numbers top-left, bottom-right in a grid of 4 x 4 cells.
	Bytes table;
	for (uint16 i = 0; i < 40; i++) {
		Testing::appendLE16(table, i);
		Testing::appendLE16(table, i + 81);
	}
	struct Case {
		const char *what;
		uint16 argument;
		uint16 firstGroup;
		uint16 cached;
	};
	const Case cases[] = {
		{ "all first group", 200 * 4, 30, 0 },
		{ "split at 10", 10 * 4, 10, 20 },
		{ "all second group", 0, 0, 30 },
	};
	for (const Case &c : cases) {
		PlayRig rig;
		ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, table, c.argument)));
		NibraEngine &e = *rig.engine;
		e.animFileLoadFrame(0, 0, 1);
		EXPECT_EQ(e.animRectTableBytes(), 160) << c.what;
		while (e.dirtyCount())
			e.renderFlushDirty();
		e.animFrameInvalidateRects(100, 50, 0);
		EXPECT_EQ(e.animCachedRectCount(), c.cached) << c.what;
		EXPECT_EQ(e.dirtyCount() > 0, c.firstGroup > 0) << c.what;
		if (c.cached) {
			// Entry 29: cells 29 and 110 of 80 a row.
			const NibraRect &last = e.animCachedRect(c.cached - 1);
			EXPECT_EQ(last.left, 29 * 4 + 100) << c.what;
			EXPECT_EQ(last.top, 50) << c.what;
			EXPECT_EQ(last.right, (110 % 80 + 1) * 4 + 100) << c.what;
			EXPECT_EQ(last.bottom, 2 * 4 + 50) << c.what;
			EXPECT_EQ(last.area, (uint32)(last.right - last.left) * (last.bottom - last.top));
		}
	}
}

TEST(NibraAnimPlayback, ShownOnItsActorAndFreedAtTheEnd) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0, 2)));
	NibraEngine &e = *rig.engine;
	ASSERT_EQ(e.actorInit(3, 0, 1, 1, 20, 0, 0, 0, 0), 1);
	Actor *a = e.actorGetPtr(e.sceneGetHandle(3));
	ASSERT_TRUE(a);
	e.animFileLoadFrame(0, 20, 3);
	EXPECT_EQ(a->selector, 0x00FFFFFFu);
	e.animFileTickCommands();
	e.animFileTickCommands();
	EXPECT_FALSE(e.animFrameIsActive());
	EXPECT_TRUE(e.keyBitTest(20));
	EXPECT_EQ(a->selector, 0x00FFFFFFu) << "the picture stays on the actor";
	EXPECT_FALSE(e.animPixels().empty());
	e.animFrameShutdown(true);
	EXPECT_EQ(a->selector, 0u);
	EXPECT_TRUE(e.animPixels().empty());
	uint16 w, h;
	EXPECT_FALSE(e.animFrameGetDimensions(w, h)) << "no actor id";
}

TEST(NibraAnimPlayback, TheMouseHitsTheAnimationPictureOfItsActor) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0, 2)));
	NibraEngine &e = *rig.engine;
	// Actor 3 at (100, 50) below actor 2 at (-10, 5): the picture's box is (90, 55) to (98, 59).
	ASSERT_EQ(e.actorInit(2, 0, 1, 1, 20, -10, 5, 0, 1), 1);
	ASSERT_EQ(e.actorInit(3, 2, 1, 1, 20, 100, 50, 0, 1), 1);
	Actor *a = e.actorGetPtr(e.sceneGetHandle(3));
	e.setMousePosition(90, 55);
	a->selector = 0x00FFFFFF;
	EXPECT_FALSE(e.actorTestMouseHit(a, false)) << "no animation loaded: the picture has no size";
	e.animFileLoadFrame(0, 0, 3);
	ASSERT_EQ(a->selector, 0x00FFFFFFu);
	struct Case {
		int16 x, y;
		bool hit;
	};
	const Case cases[] = {
		{ 90, 55, true }, { 97, 58, true }, { 98, 58, false }, { 97, 59, false }, { 89, 55, false }, { 90, 54, false },
	};
	for (const Case &c : cases) {
		e.setMousePosition(c.x, c.y);
		EXPECT_EQ(e.actorTestMouseHit(a, false), c.hit) << c.x << ", " << c.y;
	}
}

TEST(NibraAnimPlayback, OlderAnimationsAre320By200) {
	Common::Array<AnimEntry> anims(1);
	anims[0].width = 17;
	anims[0].stream.end();
	PlayRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::animationFile(false, anims), 0, "gulvern"));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 2);
	uint16 w = 0, h = 0;
	ASSERT_TRUE(e.animFrameGetDimensions(w, h));
	EXPECT_EQ(w, 320);
	EXPECT_EQ(h, 200);
}

// --- The draw queue ---

TEST(NibraDrawQueue, HoldsTwoHundredCommands) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0)));
	NibraEngine &e = *rig.engine;
	e.renderQueueDrawCommand(1, 1, 0, 0, 0);
	EXPECT_EQ(e.drawCommandCount(), 0) << "sprite 0 is not queued";
	for (int i = 0; i < 200; i++)
		e.renderQueueDrawCommand(1, 1, 2, 1, 0);
	EXPECT_EQ(e.drawCommandCount(), 200);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.renderQueueDrawCommand(1, 1, 2, 1, 0); }, "Too many actor draw commands"));
	e.renderFlushDrawCommands();
	EXPECT_EQ(e.drawCommandCount(), 0);
}

TEST(NibraDrawQueue, OnlyKindZeroMarksItsBox) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 1);
	const SpriteResource *s1 = e.spriteGetPtr(1);
	ASSERT_TRUE(s1);
	const uint16 w = s1->header.width, h = s1->header.height;
	ASSERT_GT(w, 0);
	struct Case {
		const char *what;
		bool pictureFirst;
		byte kind;
		bool marked;
	};
	const Case cases[] = {
		{ "kind 1 alone", false, 1, false },
		{ "kind 0 alone", false, 0, true },
		{ "kind 0 behind the picture", true, 0, true },
		{ "kind 1 behind the picture", true, 1, false },
	};
	for (const Case &c : cases) {
		while (e.dirtyCount())
			e.renderFlushDirty();
		if (c.pictureFirst)
			e.renderQueueDrawCommand(50, 50, 0x00FFFFFF, 2, 0);
		e.renderQueueDrawCommand(10, 20, 1, c.kind, 0);
		e.renderFlushDrawCommands();
		EXPECT_EQ(e.dirtyCount() != 0, c.marked) << c.what;
		bool covered = false;
		for (uint i = 0; i < e.dirtyCount(); i++) {
			const NibraRect &r = e.dirtyRect(i);
			covered |= r.left <= 10 && r.top <= 20 && r.right >= MIN<int>(10 + w, 320) && r.bottom >= MIN<int>(20 + h, 200);
		}
		EXPECT_EQ(covered, c.marked) << c.what;
	}
}

// --- The packed record ---

TEST(NibraAnimState, PackAndUnpackAnActiveAnimation) {
	struct Case {
		const char *what;
		bool gulvern;
	};
	for (const Case &c : { Case{ "gulvern file", true }, Case{ "older file", false } }) {
		Common::Array<AnimEntry> anims(1);
		AnimEntry &a = anims[0];
		a.stream.gulvern = c.gulvern;
		a.soundLength = 30;
		a.framesPerSecond = 20;
		a.width = 8;
		a.height = 4;
		for (byte k = 0; k < 3; k++) {
			a.stream.sound(Bytes(10, (byte)(0x70 + k)));
			a.stream.rects(bytesOf({ k, 0, k, 0 }), 4);
			a.stream.frame(c.gulvern ? NibraFixtures::encodeByteRun(Bytes(32, k), 8, 4) : bytesOf({ 0x00, 9, k, 0x80, 0, 0 }));
		}
		a.stream.end();
		PlayRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::animationFile(c.gulvern, anims))) << c.what;
		NibraEngine &e = *rig.engine;
		ASSERT_EQ(e.actorInit(3, 0, 1, 1, 20, 0, 0, 0, 0), 1);
		e.animFileLoadFrame(0, 21, 3);
		e.animFileTickCommands();
		e.midiDriver()->setVocCounter(123);
		const uint32 cursor = e.animCursor();
		const Bytes storage = e.animStorage();
		ASSERT_EQ(storage.size(), 20u);
		e.animFrameSetReady(true);
		Bytes record(110, 0xAA);
		e.animFilePackState(record.data());
		// The fields where each layout keeps them.
		struct Field {
			uint32 gulvern, older, size, value;
		};
		for (const Field &f : { Field{ 16, 16, 2, 0 }, Field{ 18, 18, 2, 1 }, Field{ 20, 20, 1, 1 }, Field{ 21, 22, 1, 1 },
		                        Field{ 22, 23, 2, 21 }, Field{ 24, 25, 1, 1 }, Field{ 25, 26, 2, 3 },
		                        Field{ 31, 32, 4, 123 }, Field{ 35, 36, 4, 20 } }) {
			const byte *p = record.data() + (c.gulvern ? f.gulvern : f.older);
			const uint32 v = f.size == 1 ? p[0] : f.size == 2 ? READ_LE_UINT16(p) : READ_LE_UINT32(p);
			EXPECT_EQ(v, f.value) << c.what << " at " << (c.gulvern ? f.gulvern : f.older);
		}
		if (!c.gulvern) {
			EXPECT_EQ(record[21], 1) << "the picture is held";
		}
		EXPECT_EQ(record[e.animRecordSize()], 0xAA) << c.what << ": nothing behind the record";
		EXPECT_EQ(e.animRecordSize(), c.gulvern ? 103u : 104u);

		e.animFileUnpackState(record.data());
		EXPECT_TRUE(e.animFrameIsActive()) << c.what;
		EXPECT_EQ(e.animCursor(), cursor) << c.what;
		EXPECT_EQ(e.animStorage(), storage) << c.what;
		EXPECT_EQ(e.animTick(), 1) << c.what;
		EXPECT_EQ(e.animFrameKey(), 21) << c.what;
		EXPECT_EQ(e.animActorId(), 3) << c.what;
		EXPECT_EQ(e.midiDriver()->getVocCounter(), 123u) << c.what;
		EXPECT_EQ(e.animChunkStorageOffset(0), 10u) << c.what;
		EXPECT_EQ(e.animRectTableBytes(), 4) << c.what;
		for (byte p : e.animPixels())
			ASSERT_EQ(p, 0xFF) << c.what << ": the picture waits for the next frame";
		Bytes again(110, 0xAA);
		e.animFilePackState(again.data());
		// The counter has not moved; the picture-held byte is the same.
		EXPECT_EQ(again, record) << c.what;
		EXPECT_TRUE(e.animReady()) << c.what;
		e.animFrameSetReady(false);
		e.animFileTickCommands();
		EXPECT_EQ(e.animStorage().size(), 30u) << c.what << ": the stream goes on from the position";
	}
}

// A record saved by a build that took a presentation across a stall of the program to last as
// long (minutes, or wrapped round below 0) holds measured times far out of what a frame takes:
// loaded, they are held as a measured time is, so that the animation neither waits minutes for
// the sound nor skips the frames after it.
TEST(NibraAnimState, AStalledPresentationsMeasuredTimesInARecordHoldNoFrameBack) {
	for (int16 measured : { (int16)-25536, (int16)-32768, (int16)32320, (int16)100, (int16)-31 }) {
		SCOPED_TRACE(measured);
		PlayRig rig;
		ASSERT_TRUE(rig.loadPendingTick10CounterRunning());
		NibraEngine &e = *rig.engine;
		e.setAnimMeasuredTimes(measured, measured);
		Bytes record(e.animRecordSize());
		e.animFilePackState(record.data());
		e.animFileUnpackState(record.data());
		EXPECT_LE(abs(e.animDrawTime()), 30);
		EXPECT_LE(abs(e.animPresentTime()), 30);
		ASSERT_TRUE(e.animFrameIsPending());
		const uint32 start = rig.host.millis();
		e.animFrameWaitForVocCounter();
		EXPECT_LE(rig.host.millis() - start, 1000u) << "the frame is due within a period, not minutes";
	}
}

TEST(NibraAnimState, ARecordOfAnAnimationTheFileLacksDoesNotPlay) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0)));
	NibraEngine &e = *rig.engine;
	ASSERT_EQ(e.actorInit(3, 0, 1, 1, 20, 0, 0, 0, 0), 1);
	e.animFileLoadFrame(0, 0, 3);
	Bytes record(103);
	e.animFilePackState(record.data());
	WRITE_LE_UINT16(record.data() + 16, 7); // the file holds one animation
	e.animFileUnpackState(record.data());
	EXPECT_FALSE(e.animFrameIsActive());
	e.animFileTickCommands();
	EXPECT_FALSE(e.animFrameIsActive());
}

TEST(NibraAnimState, ARecordWithoutActorRestoresOnlyItsFields) {
	PlayRig rig;
	ASSERT_TRUE(rig.load(gulvernFile(8, 4, 10, Bytes(), 0)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 0);
	Bytes record(103);
	e.animFilePackState(record.data());
	e.animFrameShutdown(true);
	e.animFileUnpackState(record.data());
	EXPECT_TRUE(e.animFrameIsActive());
	EXPECT_TRUE(e.animPixels().empty());
}

TEST(NibraAnimState, RefillingTheSoundSource) {
	Common::Array<AnimEntry> anims(1);
	AnimEntry &a = anims[0];
	a.stream.gulvern = true;
	a.soundLength = 24;
	a.framesPerSecond = 20;
	a.stream.frameMarker(8);
	for (byte k = 0; k < 3; k++)
		a.stream.sound(NibraFixtures::patternBytes(8, k));
	a.stream.end();
	PlayRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::animationFile(true, anims)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 0);
	EXPECT_TRUE(e.animStorage().empty()) << "the chunks follow the first marker";
	// Opening the animation's sound reads it from the file.
	EXPECT_NE(e.soundOpenEntry(0xFFFF), 0);
	EXPECT_FALSE(e.soundFault());
	Bytes whole;
	for (byte k = 0; k < 3; k++)
		for (byte b : NibraFixtures::patternBytes(8, k))
			whole.push_back(b);
	EXPECT_EQ(e.soundStreamer().soundWindow, whole);
	e.animFileRestoreSoundStorage(24);
	EXPECT_FALSE(e.soundFault()) << "a start at the sound's end";
	e.animFileRestoreSoundStorage(25);
	EXPECT_TRUE(e.soundFault()) << "a start past it";

}

TEST(NibraAnimState, ASoundLongerThanTheFileIsRefused) {
	Common::Array<AnimEntry> anims(1);
	anims[0].stream.gulvern = true;
	anims[0].soundLength = 0x7FFFFFF0;
	anims[0].framesPerSecond = 20;
	anims[0].stream.sound(Bytes(8, 0x80));
	anims[0].stream.end();
	PlayRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::animationFile(true, anims)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 0);
	EXPECT_EQ(e.soundOpenEntry(0xFFFF), 0);
	EXPECT_TRUE(e.soundFault());
	EXPECT_TRUE(e.soundStreamer().soundWindow.empty());
}

} // End of anonymous namespace
