#include <string.h>

#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "fixtures/vr_writer.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// Grey levels that the frames of the test animations paint into the top-left block.
const int kLevels[] = { 40, 120, 200 };

const char *const kEndScript =
	"[bool]=ended\n"
	"[warp]=room.vr\n"
	"[test]=-1\n";

Common::Array<byte> paintFrame(int level) {
	return animationFrame({ 0 }, { solidBlock(level - 128, 0, 0) });
}

// A black flat picture with the animation "water" of one frame per entry of levels (an
// empty frame for 0).
Common::Array<byte> animatedPicture(const Common::Array<int> &levels, int32 loopFrame, bool ascii) {
	VRFileWriter w(ascii);
	w.addPicture(false, 100, uniformBlocks(false, -128, 0, 0));
	Common::Array<Common::Array<byte> > frames;
	for (int level : levels)
		frames.push_back(level ? paintFrame(level) : Common::Array<byte>());
	w.addAnimation("water", frames.size(), frames, loopFrame);
	return w.finish();
}

VR loadPicture(const Common::Array<byte> &bytes) {
	Common::MemoryReadStream in(bytes.data(), bytes.size());
	return VR::loadStatic(Graphics::PixelFormat::createFormatRGB565(), in);
}

// Index in kLevels of the grey level the top-left block shows; -1 for black.
int shownFrame(const VR &vr) {
	uint8 r, g, b;
	vr.getSurface().format.colorToRGB(vr.getSurface().getPixel(3, 3), r, g, b);
	for (int i = 0; i < 3; i++)
		if (ABS((int)g - kLevels[i]) < 12)
			return i;
	return -1;
}

} // End of anonymous namespace

// Each call that completes a frame's time draws the next frame; after the last frame the
// animation loops from its loop frame or ends, setting its variable; a stop ends it after the
// last frame, or at once in files with four-letter tags.
TEST(SelvariumAnimation, LoopsStopsAndEnds) {
	struct Case {
		const char *what;
		int32 loopFrame;
		bool ascii;
		int stopAfter; // stopAnimation after this many frame calls; -1 never
		Common::Array<int> shown; // after playAnimation, then after each call
		bool activeAtEnd;
		int endedAt; // the call (0: playAnimation) after which the variable is set; -1 never
	} cases[] = {
		{ "loop frame 1", 1, false, -1, { 0, 1, 2, 1, 2, 1, 2 }, true, -1 },
		{ "no loop frame plays once", -1, false, -1, { 0, 1, 2, 2, 2 }, false, 2 },
		{ "a loop frame past the last plays once", 3, false, -1, { 0, 1, 2, 2 }, false, 2 },
		{ "a stop ends the run after the last frame", 1, false, 1, { 0, 1, 2, 2, 2 }, false, 2 },
		{ "a stop in a four-letter file ends at once", 1, true, 1, { 0, 1, 1, 1 }, false, 1 },
	};
	for (const Case &c : cases) {
		ScriptEngine se(1);
		se.loadEngineScript(kEndScript);
		VR vr = loadPicture(animatedPicture({ kLevels[0], kLevels[1], kLevels[2] }, c.loopFrame, c.ascii));
		ASSERT_EQ(1u, vr.animations.size());
		VR::Animation &anim = vr.animations[0];
		Graphics::Surface *picture = &vr.surface->rawSurface();

		vr.playAnimation("WATER", "ended", 7, 25.0f);
		for (uint call = 0; call < c.shown.size(); call++) {
			if (call > 0)
				anim.render(picture, 0.04f);
			if ((int)call == c.stopAfter)
				vr.stopAnimation("water");
			EXPECT_EQ(c.shown[call], shownFrame(vr)) << c.what << ", call " << call;
			EXPECT_EQ(c.endedAt >= 0 && (int)call >= c.endedAt ? 7 : 0, se.engine().getVariable("ended"))
				<< c.what << ", call " << call;
		}
		EXPECT_EQ(c.activeAtEnd, anim.active) << c.what;
	}
}

// The frame time: speed frames a second, at most one frame per call.
TEST(SelvariumAnimation, SpeedAndRestart) {
	ScriptEngine se(1);
	se.loadEngineScript(kEndScript);
	VR vr = loadPicture(animatedPicture({ kLevels[0], kLevels[1], kLevels[2] }, 0, false));
	VR::Animation &anim = vr.animations[0];
	Graphics::Surface *picture = &vr.surface->rawSurface();

	vr.playAnimation("water", "ended", 1, 25.0f);
	anim.render(picture, 0.02f);
	EXPECT_EQ(0, shownFrame(vr)) << "half a frame's time";
	anim.render(picture, 0.02f);
	EXPECT_EQ(1, shownFrame(vr));

	// Playing a playing animation changes nothing.
	vr.playAnimation("water", "other", 5, 100.0f);
	EXPECT_EQ(1, shownFrame(vr));
	EXPECT_EQ(25.0f, anim.speed);
	EXPECT_EQ("ended", anim.variable);

	anim.speed = 100.0f;
	anim.render(picture, 0.04f);
	EXPECT_EQ(2, shownFrame(vr)) << "four frames' time draws one";
	EXPECT_EQ(0.0f, anim.elapsed);

	// An unknown name does nothing.
	vr.playAnimation("fire", "ended", 3, 25.0f);
	vr.stopAnimation("fire");
	EXPECT_EQ(0, se.engine().getVariable("ended"));
}

// Speed 0 shows the first frame, stays playing and sets the variable at once; an animation
// without frames ends at once; an empty frame draws nothing.
TEST(SelvariumAnimation, StillAndEmptyAnimations) {
	ScriptEngine se(1);
	se.loadEngineScript(kEndScript);
	VR still = loadPicture(animatedPicture({ kLevels[2], kLevels[0] }, -1, false));
	still.playAnimation("water", "ended", 4, 0.0f);
	EXPECT_EQ(2, shownFrame(still));
	EXPECT_TRUE(still.animations[0].active);
	EXPECT_EQ(4, se.engine().getVariable("ended"));
	still.animations[0].render(&still.surface->rawSurface(), 10.0f);
	EXPECT_EQ(2, shownFrame(still));

	VR none = loadPicture(animatedPicture({}, -1, false));
	none.playAnimation("water", "ended", 9, 25.0f);
	EXPECT_FALSE(none.animations[0].active);
	EXPECT_EQ(9, se.engine().getVariable("ended"));

	VR empty = loadPicture(animatedPicture({ 0, kLevels[1] }, -1, false));
	empty.playAnimation("water", "ended", 2, 25.0f);
	EXPECT_EQ(-1, shownFrame(empty));
	empty.animations[0].render(&empty.surface->rawSurface(), 0.04f);
	EXPECT_EQ(1, shownFrame(empty));
}

// A picture may hold as many animations as its file has room for, and each command that plays
// or stops one names it: it is found in one look, not by going through them all (a test's ten
// thousand commands among 40,000 animations were a frame of seconds). The first of a name, in
// any case, is the one played.
TEST(SelvariumAnimation, AnimationsAreFoundInOneLookEachAmongMany) {
	const uint32 kAnimations = 40000;
	VRFileWriter w(false);
	w.addPicture(false, 100, uniformBlocks(false, -128, 0, 0));
	w.addAnimation("twice", 1, { paintFrame(kLevels[0]) });
	for (uint32 i = 0; i < kAnimations; i++)
		w.addAnimation(Common::String::format("a%u", i), 0, {});
	w.addAnimation("TWICE", 1, { paintFrame(kLevels[1]) });
	VR vr = loadPicture(w.finish());
	ASSERT_EQ(kAnimations + 2, vr.animations.size());
	const uint64 before = nameLookupSteps();
	for (int round = 0; round < 2000; round++) {
		for (const char *name : { "a0", "A39999", "a20000", "nowhere" }) {
			vr.playAnimation(name, "", 0, 1.0f);
			vr.stopAnimation(name);
		}
	}
	EXPECT_LE(nameLookupSteps() - before, 2u * 2000 * 2 * 4) << "no search of every animation at each command";
	vr.playAnimation("Twice", "", 0, 0.0f);
	EXPECT_EQ(0, shownFrame(vr)) << "the first of the name";
	EXPECT_TRUE(vr.findAnimation("a39999") == &vr.animations[kAnimations]);
}

// Frame data whose parts run past its end is refused, never read beyond the buffer.
TEST(SelvariumAnimation, DamagedFramesAreFatal) {
	Common::Array<byte> good = paintFrame(kLevels[0]);
	// One block: part 1's size at 16, part 1 at 24, part 2's size after it.
	const uint32 part1 = 24, part1Size = READ_LE_UINT32(&good[16]);
	struct Case {
		const char *what;
		uint32 keep; // bytes of the good frame kept
		const char *message;
	} cases[] = {
		{ "shorter than its block count", 3, "damaged" },
		{ "the header cut short", 20, "damaged" },
		{ "part 1 past the end", part1 + part1Size, "part 1" },
		{ "part 2 past the end", part1 + part1Size + 6, "part 2" },
	};
	Graphics::Surface surface;
	surface.create(64, 64, Graphics::PixelFormat::createFormatRGB565());
	for (const Case &c : cases) {
		VR::Animation::Frame frame;
		frame.data = Common::Array<byte>(good.begin(), good.begin() + c.keep);
		EXPECT_TRUE(SelvariumTest::expectRaised<VRDataError>([&] { frame.render(surface); }, c.message)) << c.what;
	}
	// More blocks than the data holds positions for.
	VR::Animation::Frame many;
	many.data = { 0xff, 0xff, 0xff, 0x3f, 0, 0, 0, 0 };
	EXPECT_TRUE(SelvariumTest::expectRaised<VRDataError>([&] { many.render(surface); }, "damaged"));
	// The whole frame decodes.
	VR::Animation::Frame whole;
	whole.data = good;
	whole.render(surface);
	uint8 r, g, b;
	surface.format.colorToRGB(surface.getPixel(3, 3), r, g, b);
	EXPECT_NEAR(kLevels[0], g, 12);
	surface.free();
}

// The engine plays its current picture's animations while it renders; until waits for the
// variable that an ending animation sets.
TEST(SelvariumAnimation, UntilWaitsForTheEnd) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", kEndScript);
	game.bytes("room.vr", animatedPicture({ kLevels[0], kLevels[1], kLevels[2] }, -1, false));
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	engine->playAnimation("Water", "ended", 1, 25.0f);
	uint32 start = host.millis();
	engine->until("ended", 1);
	// Two more animation frames at 25 a second: each takes three engine frames of 1/60 s.
	EXPECT_NEAR(100.0, (double)(host.millis() - start), 10.0);
	uint8 r, g, b;
	engine->screen()->format.colorToRGB(engine->screen()->getPixel(3, 3), r, g, b);
	EXPECT_NEAR(kLevels[2], g, 12);
	engine->stopAnimation("water");
}

// A wait that no animation playing in the picture will end (the animation is not in this
// picture, loops back for good, stands still or sets another value or variable) is told, naming
// the script, and ends at once: keys, clicks and the host's loads are shut out while it waits.
// One that an animation will end still waits for it, a looping one stopped included.
TEST(SelvariumAnimation, AWaitNoAnimationWillEndIsToldAndEnds) {
	const struct Case {
		const char *what;
		const char *animation;
		int32 loopFrame;
		float speed;
		const char *variable; // the animation sets
		int32 value;
		bool stopped;          // stopAnimation asked before the wait
		const char *waitedFor; // until's variable (value 1)
		bool waits;
	} cases[] = {
		{ "an animation of another picture", "fire", -1, 25.0f, "ended", 1, false, "ended", false },
		{ "the last frame loops to itself", "water", 2, 25.0f, "ended", 1, false, "ended", false },
		{ "the first frame loops to itself", "water", 0, 25.0f, "ended", 1, false, "ended", false },
		{ "no speed", "water", -1, 0.0f, "ended", 2, false, "ended", false },
		{ "a speed below 0", "water", -1, -25.0f, "ended", 1, false, "ended", false },
		{ "another value", "water", -1, 25.0f, "ended", 2, false, "ended", false },
		{ "another variable", "water", -1, 25.0f, "other", 1, false, "ended", false },
		{ "a variable not declared", "water", -1, 25.0f, "nothing", 1, false, "nothing", false },
		{ "plays once", "water", -1, 25.0f, "ENDED", 1, false, "ended", true },
		{ "the loop frame past the last", "water", 3, 25.0f, "ended", 1, false, "ended", true },
		{ "a loop stopped", "water", 1, 25.0f, "ended", 1, true, "ended", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", "[bool]=ended\n[bool]=other\n[warp]=room.vr\n[test]=-1\n");
		game.bytes("room.vr", animatedPicture({ kLevels[0], kLevels[1], kLevels[2] }, c.loopFrame, false));
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		// Without the check the wait would last until the player quits.
		host.quitAfterFrame((int32)host.frameCount() + 600);
		engine->playAnimation(c.animation, c.variable, c.value, c.speed);
		if (c.stopped)
			engine->stopAnimation(c.animation);
		Testing::WarningLog warnings;
		const uint32 frames = host.frameCount();
		engine->until(c.waitedFor, 1);
		EXPECT_FALSE(engine->shouldQuit());
		bool told = false;
		for (const Common::String &m : warnings.messages)
			told |= m.contains("first.lst") && m.contains("waits for") && m.contains("room.vr");
		if (c.waits) {
			EXPECT_EQ(1, engine->getVariable(c.waitedFor));
			EXPECT_LT(0u, host.frameCount() - frames);
			EXPECT_FALSE(told);
		} else {
			EXPECT_EQ(0u, host.frameCount() - frames);
			EXPECT_TRUE(told);
		}
	}
}

// A warp entered again shows its picture as the file gave it, whatever was done to the picture
// while it was shown before.
TEST(SelvariumAnimation, AWarpEnteredAgainShowsThePictureAsLoaded) {
	const struct {
		const char *name;
		void (*change)(SelvariumEngine &);
	} cases[] = {
		{"nothing", [](SelvariumEngine &) {}},
		{"an animation played", [](SelvariumEngine &e) {
			e.playAnimation("water", "ended", 1, 25.0f);
			e.tick(0.04f);
		}},
		{"an animation played and stopped", [](SelvariumEngine &e) {
			e.playAnimation("water", "ended", 1, 25.0f);
			e.stopAnimation("water");
		}},
		{"waves", [](SelvariumEngine &e) { e.showWaves(); }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", "[bool]=ended\n[warp]=room.vr\n[test]=-1\n[warp]=hall.vr\n[test]=-1\n");
		game.bytes("room.vr", animatedPicture({ 40, 120, 200 }, 0, false));
		game.flatPicture("hall.vr", 60);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		ASSERT_EQ(-1, shownFrame(engine->vr()));
		for (int visit = 0; visit < 2; visit++) {
			c.change(*engine);
			ASSERT_TRUE(engine->goToWarp("hall.vr", false));
			engine->tick(0.0f);
			ASSERT_TRUE(engine->goToWarp("room.vr", false));
			engine->tick(0.0f);
			EXPECT_EQ(-1, shownFrame(engine->vr())) << "visit " << visit;
			EXPECT_FALSE(engine->vr().animations[0].active);
			EXPECT_FALSE(engine->vr().waves);
		}
	}
}

namespace {

// The green level of the pixel at (x, y) of a picture.
int greenAt(const VR &vr, int x, int y) {
	uint8 r, g, b;
	vr.getSurface().format.colorToRGB(vr.getSurface().getPixel(x, y), r, g, b);
	return g;
}

Common::Array<byte> pixelsOf(const VR &vr) {
	return pixelBytes(vr.getSurface());
}

} // End of anonymous namespace

// A picture left after its animations drew into it is shown as the file gave it when its warp is
// entered again, every pixel of it, while the picture shown meanwhile has the animations' blocks
// drawn over the loaded pixels.
TEST(SelvariumAnimation, APictureItsAnimationsDrewIntoIsKeptAsLoaded) {
	// The blocks' top-left pixels: "water" draws three blocks (the first, one of rows that are
	// no multiple of 8 and the last), "fire" one more.
	const Common::Array<uint32> water = { 0, 203 * 640 + 317, 472 * 640 + 632 };
	const Common::Array<uint32> fire = { 100 * 640 + 64 };
	const struct {
		const char *name;
		void (*change)(SelvariumEngine &);
		bool fireShown;
	} cases[] = {
		{"an animation over its frames", [](SelvariumEngine &e) {
			e.playAnimation("water", "ended", 1, 25.0f);
			for (int i = 0; i < 3; i++)
				e.tick(0.04f);
		}, false},
		{"two animations", [](SelvariumEngine &e) {
			e.playAnimation("water", "ended", 1, 25.0f);
			e.tick(0.04f);
			e.playAnimation("fire", "ended", 2, 25.0f);
			e.tick(0.04f);
		}, true},
		{"an animation stopped", [](SelvariumEngine &e) {
			e.playAnimation("water", "ended", 1, 25.0f);
			e.tick(0.04f);
			e.stopAnimation("water");
		}, false},
		{"an animation, then waves", [](SelvariumEngine &e) {
			e.playAnimation("water", "ended", 1, 25.0f);
			e.tick(0.04f);
			e.showWaves();
			e.tick(0.04f);
		}, false},
	};
	// Blocks of many levels, so that a pixel put back in another place shows.
	Common::Array<BlockCoefs> blocks = uniformBlocks(false, 0, 0, 0);
	for (uint i = 0; i < blocks.size(); i++)
		blocks[i].coef[0][0] = (int16)((i * 37) % 160 - 80);
	VRFileWriter w(false);
	w.addPicture(false, 100, blocks);
	Common::Array<Common::Array<byte> > waterFrames, fireFrames;
	for (int level : kLevels)
		waterFrames.push_back(animationFrame(water, Common::Array<BlockCoefs>(water.size(), solidBlock(level - 128, 0, 0))));
	fireFrames.push_back(animationFrame(fire, { solidBlock(kLevels[2] - 128, 0, 0) }));
	w.addAnimation("water", waterFrames.size(), waterFrames, 0);
	w.addAnimation("fire", fireFrames.size(), fireFrames, 0);
	const Common::Array<byte> file = w.finish();

	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", "[bool]=ended\n[warp]=room.vr\n[test]=-1\n[warp]=hall.vr\n[test]=-1\n");
		game.bytes("room.vr", file);
		game.flatPicture("hall.vr", 60);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		const Common::Array<byte> loaded = pixelsOf(engine->vr());
		const Graphics::Surface &first = engine->vr().getSurface();
		const int w0 = first.w, bpp = first.format.bytesPerPixel;
		for (int visit = 0; visit < 2; visit++) {
			SCOPED_TRACE(visit);
			c.change(*engine);
			// The shown picture: the loaded pixels but in the blocks drawn.
			Common::Array<uint32> drawn = water;
			if (c.fireShown)
				drawn.push_back(fire[0]);
			Common::Array<byte> expected = loaded;
			const Common::Array<byte> shown = pixelsOf(engine->vr());
			ASSERT_EQ(loaded.size(), shown.size());
			for (uint32 at : drawn) {
				const int x = at % 640, y = at / 640;
				const int level = greenAt(engine->vr(), x + 3, y + 3);
				EXPECT_TRUE(ABS(level - kLevels[0]) < 12 || ABS(level - kLevels[1]) < 12 || ABS(level - kLevels[2]) < 12)
					<< "block at " << x << "," << y << " shows " << level;
				for (int r = y; r < y + 8; r++)
					memcpy(&expected[((size_t)r * w0 + x) * bpp], &shown[((size_t)r * w0 + x) * bpp], 8 * bpp);
			}
			EXPECT_TRUE(expected == shown) << "the shown picture changed outside the animations' blocks";

			ASSERT_TRUE(engine->goToWarp("hall.vr", false));
			engine->tick(0.0f);
			ASSERT_TRUE(engine->goToWarp("room.vr", false));
			engine->tick(0.0f);
			EXPECT_TRUE(pixelsOf(engine->vr()) == loaded) << "the picture entered again is not as loaded";
			for (const VR::Animation &a : engine->vr().animations) {
				EXPECT_FALSE(a.active) << a.name.c_str();
				EXPECT_EQ(0u, a.currentFrame) << a.name.c_str();
			}
			EXPECT_FALSE(engine->vr().waves);
		}
	}
}
