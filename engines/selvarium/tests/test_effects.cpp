#include <gtest/gtest.h>

#include <math.h>

#include "common/events.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/effect_writers.h"
#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "selvarium/effects.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// A dialect-2 game (true-colour screen, so levels show unrounded) standing at a flat warp of
// one grey level; a second warp of another level waits.
class EffectsGame {
public:
	// moreFiles writes further game files before the engine starts.
	explicit EffectsGame(int grey, int otherGrey = 0, void (*moreFiles)(GameBuilder &) = nullptr) : _game(_host) {
		_game.text("level1/script.lst", "[warp]:a.vr\n[test]:-1\n[warp]:b.vr\n[test]:-1\n");
		_game.flatPicture("level1/a.vr", grey - 128);
		_game.flatPicture("level1/b.vr", otherGrey - 128);
		if (moreFiles)
			moreFiles(_game);
		_engine.reset(_game.engine("quellmarsh"));
		EXPECT_TRUE(_engine);
		EXPECT_EQ(Common::kNoError, _engine->startUp().getCode());
		_engine->tick(0.0f);
		// Frames of 1/60 s from here on.
		_engine->wait(0.02f);
		// Long effects would keep hundreds of frames: only the red of the centre is kept.
		_host.system().setKeepAllFrames(false);
		_host.system().setFrameHook(record, this);
	}
	~EffectsGame() { _host.system().setFrameHook(nullptr, nullptr); }

	Testing::TestHost &host() { return _host; }
	GameBuilder &game() { return _game; }
	SelvariumEngine &engine() { return *_engine; }
	// Red of the screen centre in each frame shown since the last call.
	Common::Array<int> takeReds() {
		Common::Array<int> r = _reds;
		_reds.clear();
		return r;
	}
	int red(int x, int y) const { return (int)((_engine->screen()->getPixel(x, y) >> 16) & 0xFF); }
	uint32 rgb(int x, int y) const { return _engine->screen()->getPixel(x, y) & 0xFFFFFF; }

private:
	static void record(Backends::HeadlessSystem &system, void *refCon) {
		static_cast<EffectsGame *>(refCon)->_reds.push_back((int)((system.lastFrame().pixel(320, 240) >> 16) & 0xFF));
	}

	Testing::TestHost _host;
	GameBuilder _game;
	Common::ScopedPtr<SelvariumEngine> _engine;
	Common::Array<int> _reds;
};

Common::Event spaceDown() {
	Common::Event e(Common::EVENT_KEYDOWN);
	e.kbd = Common::KeyState(Common::KEYCODE_SPACE, ' ');
	return e;
}

} // End of anonymous namespace

// The fade level moves one step toward its end plus the frame's share of the speed (per 16
// ms) and is added to every channel of the rendered panorama (white here).
TEST(SelvariumEffects, FadeLevels) {
	struct Case {
		const char *what;
		int from, to, speed;
		int frames;      // frames shown
		int step;        // change of the centre's red per frame after the first two
	} cases[] = {
		{ "down at speed 4", 0, -60, 4, 12, -5 },
		{ "up at speed 0 moves one a frame", -20, 0, 0, 20, 1 },
		{ "a negative speed moves like its magnitude", 0, -60, -4, 12, -5 },
	};
	EffectsGame g(255);
	for (const Case &c : cases) {
		g.engine().fade(c.from, c.to, c.speed);
		Common::Array<int> reds = g.takeReds();
		ASSERT_NEAR(c.frames, (int)reds.size(), 2) << c.what;
		EXPECT_EQ(255 + c.from, reds[0]) << c.what << ": the first frame has no time";
		for (uint i = 2; i < reds.size(); i++)
			EXPECT_NEAR(c.step, reds[i] - reds[i - 1], 1) << c.what << ", frame " << i;
	}

	// Equal levels draw nothing; a Space key ends the fade after the frame it was seen in.
	g.engine().fade(-20, -20, 4);
	EXPECT_EQ(0u, g.takeReds().size());
	g.host().system().queueEvent(spaceDown());
	g.engine().fade(0, -255, 1);
	EXPECT_EQ(1u, g.takeReds().size());
}

// The cross-fade's levels: at speed 0 phase 1 shows -255 to -1 (255 frames), phase 2 shows 0
// to -255 (256 frames); a speed adds the frame's share.
TEST(SelvariumEffects, CrossFadeLevels) {
	CrossFadeLevels zero;
	Common::Array<int> phase1, phase2;
	while (!zero.done()) {
		(zero.phase() == 1 ? phase1 : phase2).push_back(zero.level());
		zero.step(0.016f, 0);
	}
	ASSERT_EQ(255u, phase1.size());
	ASSERT_EQ(256u, phase2.size());
	EXPECT_EQ(-255, phase1[0]);
	EXPECT_EQ(-1, phase1[254]);
	EXPECT_EQ(0, phase2[0]);
	EXPECT_EQ(-255, phase2[255]);

	CrossFadeLevels fast;
	fast.step(0.5f, 4);
	EXPECT_EQ(-129, fast.level()) << "125 levels of speed and one of the step";
	fast.step(0.5f, -4);
	EXPECT_EQ(-3, fast.level()) << "a negative speed moves like its magnitude";
	fast.skip();
	EXPECT_TRUE(fast.done());
}

// The new picture is first added over the old one, then the old one is taken away; the
// fade ends on the new picture.
TEST(SelvariumEffects, CrossFadeToTheNewWarp) {
	EffectsGame g(40, 200);
	g.engine().goToWarp("b.vr", false);
	g.engine().tick(0.0f);
	const int next = g.red(320, 240);
	// The screen still shows the old picture while the new warp is entered.
	g.engine().screen()->fillRect(g.engine().screen()->getBounds(), g.engine().screen()->format.RGBToColor(40, 40, 40));
	g.engine().transFade(100);
	Common::Array<int> reds = g.takeReds();
	ASSERT_GE(reds.size(), 5u);
	ASSERT_LE(reds.size(), 7u);
	EXPECT_EQ(40, reds[0]) << "level -255 adds nothing of the new picture";
	EXPECT_EQ(MIN(255, 40 + next), reds[3]) << "level 0 of phase 2 shows both";
	EXPECT_EQ(next, reds.back()) << "the old picture gone";

	// A Space key seen in phase 1 ends phase 2 too.
	g.host().system().queueEvent(spaceDown());
	g.engine().transFade(0);
	EXPECT_EQ(0u, g.takeReds().size());
}

// The light map mixes its colour with a 5-bit opacity: alpha 0x08 is one part in 31, 0xF8
// replaces the pixel, below 0x08 leaves it.
TEST(SelvariumEffects, LightMap) {
	EffectsGame g(128, 0, [](GameBuilder &game) {
		game.bytes("light.raw", lightEffectFile(0, {
			{ 0, 0, 0x08FF0000 }, { 1, 0, 0xF800FF00 }, { 2, 0, 0x070000FF }, { 639, 479, 0xFFFFFFFF },
		}));
		game.bytes("short.raw", lightEffectFile(0, {}, 1228817));
	});
	{
		WarningLog log;
		g.engine().startLight("level1/missing.raw");
		EXPECT_TRUE(log.contains("can't open light effect"));
		EXPECT_TRUE(g.engine().lightMap().empty());
	}
	g.engine().startLight("light.raw");
	ASSERT_EQ(307200u, g.engine().lightMap().size());
	g.engine().renderVR(0.0f);
	const uint32 grey = g.rgb(3, 0);
	EXPECT_EQ(((int)(grey >> 16) * 30 + 255) / 31, g.red(0, 0));
	EXPECT_EQ(0x00FF00u, g.rgb(1, 0));
	EXPECT_EQ(grey, g.rgb(2, 0));
	EXPECT_EQ(0xFFFFFFu, g.rgb(639, 479));

	{
		WarningLog log;
		g.engine().startLight("short.raw");
		g.engine().startLight("short.raw");
		// Told once, naming the file.
		ASSERT_EQ(1u, log.messages().size());
		EXPECT_EQ("short.raw: invalid light effect short.raw", log.messages()[0]);
		EXPECT_EQ(307200u, g.engine().lightMap().size()) << "the previous map stays";
	}
	g.engine().stopLight();
	g.engine().renderVR(0.0f);
	EXPECT_EQ(grey, g.rgb(0, 0));
}

// The lens-flare elements lie along the line from the light source through the screen
// centre: factor 0 at the source, 1 at the centre, 2 mirrored beyond it. Their colours,
// weighted by their alpha, are added to the screen.
TEST(SelvariumEffects, LensFlare) {
	EffectsGame g(0);
	SelvariumEngine &e = g.engine();
	// A 2 x 2 element: opaque white, half-transparent red, transparent white, opaque black.
	Graphics::ManagedSurface &pic = e.spritePicture("flare");
	pic.create(2, 2, Graphics::PixelFormat::createFormatARGB32());
	pic.setPixel(0, 0, 0xFFFFFFFF);
	pic.setPixel(1, 0, 0x80FF0000);
	pic.setPixel(0, 1, 0x00FFFFFF);
	pic.setPixel(1, 1, 0xFF000000);
	e.setLens(0, "flare", 0.0f);
	e.setLens(1, "flare", 1.0f);
	e.setLens(2, "flare", 2.0f);
	e.setLens(3, "unloaded", 1.5f);
	e.setLens(16, "flare", 3.0f);

	struct Case {
		const char *what;
		float sourceX;
		Common::Array<int> xs; // where the elements' top-left corners are (y about 240)
		uint32 red;            // the half-transparent red pixel after all elements there
	} cases[] = {
		{ "straight ahead: all at the centre", 0.0f, { 320 }, 0xFF0000 },
		{ "a quarter to the right", atanf(0.25f), { 400, 320, 240 }, 0x800000 },
		{ "behind the viewer", (float)M_PI, {}, 0 },
	};
	for (const Case &c : cases) {
		e.setLensflare(c.sourceX, (float)M_PI / 2);
		e.renderVR(0.0f);
		int found = 0;
		for (int y = 0; y < 480; y++) {
			for (int x = 0; x < 640; x++) {
				if (g.rgb(x, y) != 0xFFFFFFu)
					continue;
				found++;
				bool expected = false;
				for (int ex : c.xs)
					expected = expected || ABS(ex - x) <= 1;
				EXPECT_TRUE(expected && ABS(y - 240) <= 1) << c.what << ": an element at " << x << "," << y;
				EXPECT_EQ(c.red, g.rgb(x + 1, y)) << c.what << ": red weighted by its alpha";
				EXPECT_EQ(0u, g.rgb(x, y + 1)) << c.what;
			}
		}
		EXPECT_EQ((int)c.xs.size(), found) << c.what;
	}
	EXPECT_TRUE(e.lens(15).name.empty());

	// Off after a reset, and after a new script's state reset.
	e.setLensflare(0.0f, (float)M_PI / 2);
	e.resetLensflare();
	e.renderVR(0.0f);
	EXPECT_EQ(0u, g.rgb(320, 240));
	e.setLensflare(0.0f, (float)M_PI / 2);
	e.resetState();
	EXPECT_FALSE(e.lensflareOn());
}
