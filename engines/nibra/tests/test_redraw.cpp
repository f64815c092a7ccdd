// Frames drawn again over the same background: a patterned background picture with a sprite
// (one pixel of it transparent) moved, hidden and shown over it, and the background changed,
// frame by frame; and an animation picture drawn over the sprite's places. Each frame holds, in
// the work frame and on the host screen, the background with the sprite and the picture at
// their places and nothing else, however little of it was drawn again.

#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

const int kW = 320, kH = 200;
const int kSpriteW = 6, kSpriteH = 4;
const byte kSpriteColour = 9;
const byte kOtherSpriteColour = 11;
// The sprite's pixel (2, 1) is transparent.
const int kHoleX = 2, kHoleY = 1;

// Two backgrounds of colours 16 to 55, unlike along rows and columns.
byte backgroundA(int x, int y) {
	return (byte)(16 + (x + 3 * y) % 40);
}

byte backgroundB(int x, int y) {
	return (byte)(16 + (7 * x + y) % 40);
}

Bytes backgroundPicture(byte (*colour)(int, int)) {
	Bytes pixels;
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++)
			pixels.push_back(colour(x, y));
	return NibraFixtures::encodeFullScreen(pixels);
}

// The sprite, with clearRows rows of transparent pixels below it when asked.
NibraFixtures::PictureEntry holedSprite(byte colour = kSpriteColour, int clearRows = 0) {
	const int h = kSpriteH + clearRows;
	NibraFixtures::Pixels pixels(kSpriteW * h, NibraFixtures::kTransparent);
	for (int i = 0; i < kSpriteW * kSpriteH; i++)
		pixels[i] = colour;
	pixels[kHoleY * kSpriteW + kHoleX] = NibraFixtures::kTransparent;
	NibraFixtures::PictureEntry e;
	e.width = kSpriteW;
	e.height = (uint16)h;
	e.convertedSize = (uint16)(h * (2 + 2 * kSpriteW));
	e.data = NibraFixtures::encodeSprite(pixels);
	return e;
}

// Colour c shows grey (c mod 64) x 4: the colours used here all differ on the screen.
void realizeGreys(NibraEngine &e) {
	byte palette[768];
	for (int i = 0; i < 768; i++)
		palette[i] = (byte)(i / 3 % 64);
	e.paletteRealize(palette);
}

// The animation picture the tests below draw over and under sprites, and where most draw it.
const int kAnimW = 40, kAnimH = 6;
const int16 kAnimX = 60, kAnimY = 40;

// The animation picture's pixels (kAnimW x kAnimH), colour(ax, ay) each.
template<typename Colour>
Bytes animPicture(Colour colour) {
	Bytes picture;
	for (int y = 0; y < kAnimH; y++)
		for (int x = 0; x < kAnimW; x++)
			picture.push_back(colour(x, y));
	return picture;
}

// A version 3 engine with a scene loaded (into work) of holedSprite() (with clearRows) as sprite 1,
// backgroundA and backgroundB as pictures 2 and 3 and holedSprite(kOtherSpriteColour) as sprite 4, its palette greys, and one animation of a single w x h picture
// loaded; null where the scene could not be written or loaded.
Common::ScopedPtr<NibraEngine> loadAnimationScene(Testing::TestHost &host, Common::Array<byte> &work,
                                                  const Bytes &picture, int w, int h, int clearRows = 0) {
	Common::Array<NibraFixtures::AnimEntry> anims(1);
	NibraFixtures::AnimEntry &anim = anims[0];
	anim.width = w;
	anim.height = h;
	anim.framesPerSecond = 10;
	anim.stream.gulvern = true;
	anim.stream.rects(Bytes(), 0);
	anim.stream.frame(NibraFixtures::encodeByteRun(picture, w, h));
	anim.stream.end();
	const Bytes anmFile = NibraFixtures::animationFile(true, anims);
	Common::Array<NibraFixtures::PictureEntry> pictures(4);
	pictures[0] = holedSprite(kSpriteColour, clearRows);
	pictures[3] = holedSprite(kOtherSpriteColour);
	for (int i = 1; i < 3; i++) {
		pictures[i].width = kW;
		pictures[i].height = kH;
		pictures[i].data = backgroundPicture(i == 1 ? backgroundA : backgroundB);
	}
	NibraFixtures::SceneFiles files;
	files.object.animationFile = true;
	files.object.stringCount = 19;
	files.pictureFile = NibraFixtures::pictureFileWith(pictures);
	if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files) ||
	    !host.writeGameFile("VIX/ENGLISH/ANMFILE.DAT", anmFile.data(), anmFile.size()))
		return Common::ScopedPtr<NibraEngine>();
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeConfiguredEngine(host, "vix", 3);
	work.resize(kSceneWorkBufferLarge);
	if (!e || !e->assetsLoad(0x4000, work.data()))
		return Common::ScopedPtr<NibraEngine>();
	realizeGreys(*e);
	e->animFileLoadFrame(0, 0, 1);
	return e;
}

// Whether the screen shows colour(x, y) everywhere; reports the first few pixels that differ.
template<class Colour>
void expectScreen(Testing::TestHost &host, const char *what, Colour colour) {
	const Common::Array<byte> shown = host.palette();
	const Backends::RGBFrame &f = host.lastFrame();
	int wrong = 0;
	for (int y = 0; y < kH && wrong < 3; y++) {
		for (int x = 0; x < kW && wrong < 3; x++) {
			const byte c = colour(x, y);
			const uint32 rgb = (uint32)shown[3 * c] << 16 | (uint32)shown[3 * c + 1] << 8 | shown[3 * c + 2];
			if (f.pixel(x, y) != rgb) {
				ADD_FAILURE() << what << ": the screen at " << x << ", " << y << " shows " << std::hex << f.pixel(x, y)
				              << ", not " << rgb;
				wrong++;
			}
		}
	}
}

struct Step {
	const char *what;
	int16 x, y;
	bool shown;
	bool backgroundB;
};

TEST(NibraRedraw, EachFrameShowsTheBackgroundAndTheSpriteAtItsPlaceOnly) {
	const Step steps[] = {
		{ "first frame", 10, 20, true, false },
		{ "moved a little, overlapping its last place", 13, 22, true, false },
		{ "unchanged", 13, 22, true, false },
		{ "moved far", 200, 150, true, false },
		{ "partly past the bottom right", 317, 198, true, false },
		{ "partly past the top left", -3, -2, true, false },
		{ "hidden", -3, -2, false, false },
		{ "shown again elsewhere", 100, 100, true, false },
		{ "over the other background", 101, 100, true, true },
		{ "moved over the other background", 120, 90, true, true },
		{ "back to the first background", 101, 100, true, false },
		{ "moved on the first background", 40, 60, true, false },
	};
	// Direct drawing (the newer runtime) and the draw queue (the newest).
	for (byte version : { 2, 3 }) {
		Testing::TestHost host;
		Common::Array<NibraFixtures::PictureEntry> pictures(3);
		pictures[0] = holedSprite();
		for (int i = 1; i <= 2; i++) {
			pictures[i].width = kW;
			pictures[i].height = kH;
			pictures[i].data = backgroundPicture(i == 1 ? backgroundA : backgroundB);
		}
		NibraFixtures::SceneFiles files;
		files.pictureFile = NibraFixtures::pictureFileWith(pictures);
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		ASSERT_TRUE(e);
		Common::Array<byte> work(kSceneWorkBufferLarge);
		ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
		realizeGreys(*e);
		e->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		e->actorInit(2, 1, 1, 1, 20, 0, 0, 1, 1);
		uint16 previous = 0;
		for (const Step &s : steps) {
			Actor *a = e->actorGetPtr(e->sceneGetHandle(2));
			ASSERT_TRUE(a);
			a->x = (int32)s.x * 4096;
			a->y = (int32)s.y * 4096;
			a->visible = s.shown;
			const uint16 frame = s.backgroundB ? 3 : 2;
			e->backgroundTransitionFrames(frame, previous);
			previous = frame;
			e->actorDraw(e->sceneGetHandle(1), 0, 0);
			e->videoPresentFrame();
			const Common::String what = Common::String::format("version %d, %s", version, s.what);
			expectScreen(host, what.c_str(), [&](int x, int y) {
				const int sx = x - s.x, sy = y - s.y;
				if (s.shown && sx >= 0 && sx < kSpriteW && sy >= 0 && sy < kSpriteH && !(sx == kHoleX && sy == kHoleY))
					return kSpriteColour;
				return s.backgroundB ? backgroundB(x, y) : backgroundA(x, y);
			});
		}
		// What the work frame holds, read last (reading it takes all of it as changed).
		const byte *w = e->workFrame();
		ASSERT_TRUE(w);
		EXPECT_EQ(w[60 * kW + 40], kSpriteColour);
		EXPECT_EQ(w[61 * kW + 42], backgroundA(42, 61)) << "the hole";
		EXPECT_EQ(w[100 * kW + 101], backgroundA(101, 100)) << "the sprite's last place but one";
		e->assetsUnload();
	}
}

// Two sprites through the draw queue: one kept still at (100, 100) (with a transparent row
// below it) while the other (another colour) passes it on its rows, over and under it, hides,
// and the background changes, is not painted again (what the frame before left stays, and is
// drawn over), a frame is presented without drawing, or once a frame was presented the other
// is drawn over it outside the queue, a byte is written into its hole through the work frame or
// its host form is dropped (it then draws nothing); drawn in either order. Each frame shows what painting the background and drawing both
// sprites in their order over what was there gives.
TEST(NibraRedraw, ASpriteLeftInPlaceWhileAnotherPassesIt) {
	const int16 kStillX = 100, kStillY = 100;
	const byte kMoverColour = 11;
	struct Frame {
		const char *what;
		int16 x, y; // the other sprite's place
		bool shown, drawn, painted, backgroundB;
		int stray; // once the frame is presented: 1 the other drawn over it outside the queue,
		           // 2 a byte written into its hole, 3 its host form dropped
	};
	const Frame frames[] = {
		{ "first frame", 10, 100, true, true, true, false, 0 },
		{ "the other on its rows, to the left", 20, 101, true, true, true, false, 0 },
		{ "the other on its rows, to the right", 150, 99, true, true, true, false, 0 },
		{ "the other over it", 102, 101, true, true, true, false, 0 },
		{ "the same again", 102, 101, true, true, true, false, 0 },
		{ "the other gone from it", 130, 100, true, true, true, false, 0 },
		{ "the other touching its hole", 98, 98, true, true, true, false, 0 },
		{ "the other hidden", 98, 98, false, true, true, false, 0 },
		{ "nothing drawn", 98, 98, false, false, true, false, 0 },
		{ "drawn again", 98, 98, false, true, true, false, 0 },
		{ "the other over its hole", 100, 101, true, true, true, false, 0 },
		{ "the other gone, the background not painted", 10, 10, true, true, false, false, 0 },
		{ "the background painted again", 10, 10, true, true, true, false, 0 },
		{ "the same again", 10, 10, true, true, true, false, 1 },
		{ "after the other drawn over it outside the queue", 10, 10, true, true, true, false, 0 },
		{ "the other just below it", 100, 104, true, true, true, false, 0 },
		{ "the other gone from below it", 10, 10, true, true, true, false, 2 },
		{ "after a byte written into its hole", 10, 10, true, true, true, false, 0 },
		{ "the other background", 60, 102, true, true, true, true, 0 },
		{ "the other background again", 61, 102, true, true, true, true, 0 },
		{ "back to the first background", 61, 102, true, true, true, false, 3 },
		{ "after its host form was dropped", 61, 102, true, true, true, false, 0 },
	};
	for (bool stillFirst : { true, false }) {
		Testing::TestHost host;
		Common::Array<NibraFixtures::PictureEntry> pictures(4);
		pictures[0] = holedSprite(kSpriteColour, 1);
		pictures[1] = holedSprite(kMoverColour);
		for (int i = 2; i <= 3; i++) {
			pictures[i].width = kW;
			pictures[i].height = kH;
			pictures[i].data = backgroundPicture(i == 2 ? backgroundA : backgroundB);
		}
		NibraFixtures::SceneFiles files;
		files.pictureFile = NibraFixtures::pictureFileWith(pictures);
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeConfiguredEngine(host, "vix", 3);
		ASSERT_TRUE(e);
		Common::Array<byte> work(kSceneWorkBufferLarge);
		ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
		realizeGreys(*e);
		e->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		// Children are drawn in the order they were added.
		const uint16 still = stillFirst ? 2 : 3, mover = stillFirst ? 3 : 2;
		e->actorInit(2, 1, 1, 1, 20, 0, 0, stillFirst ? 1 : 2, 1);
		e->actorInit(3, 1, 1, 1, 20, 0, 0, stillFirst ? 2 : 1, 1);
		// What the screen should show.
		Common::Array<byte> expected(kW * kH, 0);
		auto draw = [&](int16 sx, int16 sy, byte colour) {
			for (int py = 0; py < kSpriteH; py++)
				for (int px = 0; px < kSpriteW; px++)
					if (!(px == kHoleX && py == kHoleY))
						expected[(sy + py) * kW + sx + px] = colour;
		};
		uint16 previous = 0;
		bool dropped = false;
		for (const Frame &f : frames) {
			Actor *s = e->actorGetPtr(e->sceneGetHandle(still));
			Actor *m = e->actorGetPtr(e->sceneGetHandle(mover));
			ASSERT_TRUE(s && m);
			s->x = (int32)kStillX * 4096;
			s->y = (int32)kStillY * 4096;
			m->x = (int32)f.x * 4096;
			m->y = (int32)f.y * 4096;
			m->visible = f.shown;
			const uint16 background = f.backgroundB ? 4 : 3;
			if (f.painted) {
				e->backgroundTransitionFrames(background, previous);
				previous = background;
				for (int y = 0; y < kH; y++)
					for (int x = 0; x < kW; x++)
						expected[y * kW + x] = f.backgroundB ? backgroundB(x, y) : backgroundA(x, y);
			}
			if (f.drawn) {
				e->actorDraw(e->sceneGetHandle(1), 0, 0);
				for (bool first : { true, false }) {
					if (first == stillFirst) {
						if (!dropped)
							draw(kStillX, kStillY, kSpriteColour);
					}
					else if (f.shown)
						draw(f.x, f.y, kMoverColour);
				}
			}
			e->videoPresentFrame();
			const Common::String what = Common::String::format("%s first, %s", stillFirst ? "the still one" : "the other", f.what);
			expectScreen(host, what.c_str(), [&](int x, int y) { return expected[y * kW + x]; });
			if (f.stray == 1) {
				e->spriteBlitClipped(2, kStillX, kStillY + 1);
				draw(kStillX, kStillY + 1, kMoverColour);
			} else if (f.stray == 2) {
				const int hole = (kStillY + kHoleY) * kW + kStillX + kHoleX;
				e->workFrame()[hole] = kMoverColour;
				expected[hole] = kMoverColour;
			} else if (f.stray == 3) {
				SpriteResource *r = e->spriteLookup(1, kStillX, kStillY);
				ASSERT_TRUE(r);
				spriteInvalidateHostCache(*r);
				dropped = true;
			}
		}
		e->assetsUnload();
	}
}

// An animation picture of 40 x 6 pixels in colour 12, its top-left pixel transparent (so its
// first row has a transparent pixel, the others none), drawn at (60, 40) after the sprite, the
// sprite passing under it, partly and wholly; then the picture cleared (all transparent).
TEST(NibraRedraw, AnAnimationPictureOverTheSpritesPlaces) {
	const byte kAnimColour = 12;
	Testing::TestHost host;
	Bytes picture(kAnimW * kAnimH, kAnimColour);
	picture[0] = 0xFF;
	Common::Array<byte> work;
	Common::ScopedPtr<NibraEngine> e = loadAnimationScene(host, work, picture, kAnimW, kAnimH);
	ASSERT_TRUE(e);

	struct Frame {
		const char *what;
		int16 x, y; // the sprite's place
		bool cleared;  // the picture cleared before the frame
	};
	const Frame frames[] = {
		{ "the sprite left of the picture, reaching under it", 57, 41, false },
		{ "the same again", 57, 41, false },
		{ "wholly under it", 70, 42, false },
		{ "under its first row and above it", 80, 38, false },
		{ "under its right edge", 97, 44, false },
		{ "below it", 97, 50, false },
		{ "the picture cleared", 70, 42, true },
	};
	bool cleared = false;
	for (const Frame &f : frames) {
		if (f.cleared && !cleared)
			e->animFrameClear();
		cleared = f.cleared;
		e->backgroundTransitionFrames(2, 2);
		e->spriteBlitClipped(1, f.x, f.y);
		e->animFrameBlitAt(kAnimX, kAnimY);
		e->videoPresentFrame();
		expectScreen(host, f.what, [&](int x, int y) {
			const int ax = x - kAnimX, ay = y - kAnimY, sx = x - f.x, sy = y - f.y;
			if (!cleared && ax >= 0 && ax < kAnimW && ay >= 0 && ay < kAnimH && !(ax == 0 && ay == 0))
				return kAnimColour;
			if (sx >= 0 && sx < kSpriteW && sy >= 0 && sy < kSpriteH && !(sx == kHoleX && sy == kHoleY))
				return kSpriteColour;
			return backgroundA(x, y);
		});
	}
	e->assetsUnload();
}

// A sprite drawn over an animation picture of 40 x 6 pixels at (60, 40), in colours 56 to 63
// unlike along its rows, moved from frame to frame: inside it, across its edges (partly over the
// background beside it), in the same place twice and gone; once with the picture drawn at
// another place and back. Each frame shows the picture whole where the sprite is not.
TEST(NibraRedraw, ASpriteOverAnAnimationPictureMovingOnIt) {
	auto pictureColour = [](int ax, int ay) { return (byte)(56 + (ax * 3 + ay) % 8); };
	Testing::TestHost host;
	Common::Array<byte> work;
	Common::ScopedPtr<NibraEngine> e = loadAnimationScene(host, work, animPicture(pictureColour), kAnimW, kAnimH);
	ASSERT_TRUE(e);

	struct Frame {
		const char *what;
		int16 x, y;     // the sprite's place
		bool shown;     // the sprite drawn
		int16 animX;    // the picture's column
	};
	const Frame frames[] = {
		{ "the picture alone", 0, 0, false, kAnimX },
		{ "the sprite inside it", 70, 41, true, kAnimX },
		{ "moved right inside it", 74, 42, true, kAnimX },
		{ "moved left inside it", 66, 41, true, kAnimX },
		{ "the same place again", 66, 41, true, kAnimX },
		{ "across its left edge", 57, 40, true, kAnimX },
		{ "across its right edge and below it", 97, 44, true, kAnimX },
		{ "inside it again", 80, 42, true, kAnimX },
		{ "gone", 0, 0, false, kAnimX },
		{ "inside it once more", 90, 41, true, kAnimX },
		{ "the picture moved, the sprite over it", 90, 41, true, (int16)(kAnimX + 8) },
		{ "the picture back", 80, 42, true, kAnimX },
		{ "gone again", 0, 0, false, kAnimX },
	};
	for (const Frame &f : frames) {
		e->backgroundTransitionFrames(2, 2);
		e->animFrameBlitAt(f.animX, kAnimY);
		if (f.shown)
			e->spriteBlitClipped(1, f.x, f.y);
		e->videoPresentFrame();
		expectScreen(host, f.what, [&](int x, int y) {
			const int ax = x - f.animX, ay = y - kAnimY, sx = x - f.x, sy = y - f.y;
			if (f.shown && sx >= 0 && sx < kSpriteW && sy >= 0 && sy < kSpriteH && !(sx == kHoleX && sy == kHoleY))
				return kSpriteColour;
			if (ax >= 0 && ax < kAnimW && ay >= 0 && ay < kAnimH)
				return pictureColour(ax, ay);
			return backgroundA(x, y);
		});
	}
	e->assetsUnload();
}

// A sprite left in place through the draw queue with the animation picture (40 x 6, colour 12)
// drawn after it beside it on its rows, and once a frame was presented the picture drawn over
// the sprite outside the queue: each frame shows the background with the sprite and the
// picture beside it.
TEST(NibraRedraw, ASpriteLeftInPlaceWithAnAnimationPictureOnItsRows) {
	const int16 kX = 100, kY = 100, kPictureX = 110, kPictureY = 99;
	const byte kAnimColour = 12;
	Testing::TestHost host;
	Common::Array<byte> work;
	Common::ScopedPtr<NibraEngine> e =
	    loadAnimationScene(host, work, Bytes(kAnimW * kAnimH, kAnimColour), kAnimW, kAnimH);
	ASSERT_TRUE(e);
	for (int frame = 0; frame < 5; frame++) {
		e->backgroundTransitionFrames(2, frame == 0 ? 0 : 2);
		e->renderQueueDrawCommand(kX, kY, 1, 0, 0);
		e->renderQueueDrawCommand(kPictureX, kPictureY, 0x00FFFFFF, 2, 0);
		e->renderFlushDrawCommands();
		e->videoPresentFrame();
		const Common::String what = Common::String::format("frame %d", frame);
		expectScreen(host, what.c_str(), [&](int x, int y) {
			const int sx = x - kX, sy = y - kY, ax = x - kPictureX, ay = y - kPictureY;
			if (sx >= 0 && sx < kSpriteW && sy >= 0 && sy < kSpriteH && !(sx == kHoleX && sy == kHoleY))
				return kSpriteColour;
			if (ax >= 0 && ax < kAnimW && ay >= 0 && ay < kAnimH)
				return kAnimColour;
			return backgroundA(x, y);
		});
		if (frame == 2) {
			EXPECT_TRUE(e->animFrameBlitAt(kX - 10, kY - 2));
		}
	}
	e->assetsUnload();
}

// A sprite left in place through the draw queue frame after frame, with the same sprite drawn
// beside it on some of its rows in one frame and gone in the next: each frame shows the
// background with the sprites where they are drawn, and nothing where the other one was.
TEST(NibraRedraw, ASpriteLeftInPlaceAfterAnotherBesideItIsGone) {
	const struct {
		const char *what;
		int16 x, y;           // the sprite left in place
		int16 otherX, otherY; // the other one, in the second frame only
	} cases[] = {
		{ "the other to its right", 100, 100, 120, 100 },
		{ "the other to its left", 100, 100, 80, 100 },
		{ "the other on its lower rows", 100, 100, 120, 102 },
		{ "the other on its upper rows", 100, 100, 80, 97 },
		{ "past the top edge, the other to its right", 100, -1, 120, -1 },
		{ "past the bottom edge, the other to its left", 100, 197, 80, 197 },
		{ "at the bottom edge, the other to its right", 100, 196, 120, 196 },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		Common::Array<byte> work;
		Common::ScopedPtr<NibraEngine> e =
		    loadAnimationScene(host, work, Bytes(kAnimW * kAnimH, 12), kAnimW, kAnimH);
		ASSERT_TRUE(e);
		for (int frame = 0; frame < 4; frame++) {
			const bool other = frame == 1;
			e->backgroundTransitionFrames(2, frame == 0 ? 0 : 2);
			e->renderQueueDrawCommand(c.x, c.y, 1, 0, 0);
			if (other)
				e->renderQueueDrawCommand(c.otherX, c.otherY, 1, 0, 0);
			e->renderFlushDrawCommands();
			e->videoPresentFrame();
			const Common::String what = Common::String::format("%s, frame %d", c.what, frame);
			expectScreen(host, what.c_str(), [&](int x, int y) {
				auto onSprite = [&](int16 sx, int16 sy) {
					const int dx = x - sx, dy = y - sy;
					return dx >= 0 && dx < kSpriteW && dy >= 0 && dy < kSpriteH && !(dx == kHoleX && dy == kHoleY);
				};
				if (onSprite(c.x, c.y) || (other && onSprite(c.otherX, c.otherY)))
					return kSpriteColour;
				return backgroundA(x, y);
			});
		}
		e->assetsUnload();
	}
}

} // End of anonymous namespace

// A sprite with three rows of transparent pixels below it left in place through the draw queue,
// the animation picture (40 x 6, colour 12) drawn after it on those rows and across its columns:
// the background the sprite's rows owe is put back there, and each frame shows the picture whole.
TEST(NibraRedraw, ASpriteLeftInPlaceWithClearRowsOnAnAnimationPicture) {
	const int16 kX = 100, kY = 100, kPictureX = 90, kPictureY = 104;
	const byte kAnimColour = 12;
	Testing::TestHost host;
	Common::Array<byte> work;
	Common::ScopedPtr<NibraEngine> e =
	    loadAnimationScene(host, work, Bytes(kAnimW * kAnimH, kAnimColour), kAnimW, kAnimH, 3);
	ASSERT_TRUE(e);
	for (int frame = 0; frame < 4; frame++) {
		e->backgroundTransitionFrames(2, frame == 0 ? 0 : 2);
		e->renderQueueDrawCommand(kX, kY, 1, 0, 0);
		e->renderQueueDrawCommand(kPictureX, kPictureY, 0x00FFFFFF, 2, 0);
		e->renderFlushDrawCommands();
		e->videoPresentFrame();
		const Common::String what = Common::String::format("frame %d", frame);
		expectScreen(host, what.c_str(), [&](int x, int y) {
			const int sx = x - kX, sy = y - kY, ax = x - kPictureX, ay = y - kPictureY;
			if (ax >= 0 && ax < kAnimW && ay >= 0 && ay < kAnimH)
				return kAnimColour;
			if (sx >= 0 && sx < kSpriteW && sy >= 0 && sy < kSpriteH && !(sx == kHoleX && sy == kHoleY))
				return kSpriteColour;
			return backgroundA(x, y);
		});
	}
	e->assetsUnload();
}

// The animation picture (40 x 6 at (60, 40), colours unlike along its rows and eight columns
// on) drawn in place frame after frame over the whole frame listed, with something done between
// two frames: each frame after it shows the picture whole over the background.
TEST(NibraRedraw, AnAnimationPictureInPlaceAfterWritesBetweenFrames) {
	auto pictureColour = [](int ax, int ay) { return (byte)(56 + (ax * 3 + ay) % 7); };
	Testing::TestHost host;
	Common::Array<byte> work;
	Common::ScopedPtr<NibraEngine> e = loadAnimationScene(host, work, animPicture(pictureColour), kAnimW, kAnimH);
	ASSERT_TRUE(e);

	enum Between {
		kNothing,
		kWorkFramePixel,
		kSpriteInside,
		kSpriteAcrossItsEdge,
		kDrawnElsewhere,
		kFewerRowsListed,
		// The frame itself lists only columns 70 to 90, after one that listed them with the
		// picture eight columns on.
		kMovedUnderListedColumns,
		// The frame itself over the other background, and the one after it over the first.
		kOtherBackground,
		kFirstBackgroundAgain
	};
	const struct {
		const char *what;
		Between between;
	} steps[] = {
		{ "the first frame", kNothing },
		{ "nothing between", kNothing },
		{ "a pixel written into the work frame", kWorkFramePixel },
		{ "nothing again", kNothing },
		{ "the sprite drawn inside it, not presented", kSpriteInside },
		{ "the sprite drawn across its left edge", kSpriteAcrossItsEdge },
		{ "a frame with the picture eight columns on", kDrawnElsewhere },
		{ "a frame with two of its rows listed", kFewerRowsListed },
		{ "nothing once more", kNothing },
		{ "drawn back under the same columns listed", kMovedUnderListedColumns },
		{ "the whole frame listed again", kNothing },
		{ "the other background", kOtherBackground },
		{ "the first background again", kFirstBackgroundAgain },
	};
	int16 background = 2;
	auto frame = [&](int16 animX, const NibraRect *listed) {
		e->backgroundTransitionFrames(background, background);
		if (listed) {
			e->renderFlushDirty();
			e->renderAddDirtyRect(*listed);
		}
		e->animFrameBlitAt(animX, kAnimY);
		e->videoPresentFrame();
	};
	NibraRect columns;
	columns.left = kAnimX + 10;
	columns.top = 0;
	columns.right = kAnimX + 30;
	columns.bottom = kH;
	columns.area = 20 * kH;
	for (const auto &s : steps) {
		switch (s.between) {
		case kNothing:
			break;
		case kWorkFramePixel:
			e->workFrame()[(kAnimY + 2) * kW + kAnimX + 5] = 3;
			break;
		case kSpriteInside:
			e->spriteBlitClipped(1, kAnimX + 10, kAnimY + 1);
			break;
		case kSpriteAcrossItsEdge:
			e->spriteBlitClipped(1, kAnimX - 3, kAnimY + 1);
			break;
		case kDrawnElsewhere:
			frame((int16)(kAnimX + 8), nullptr);
			break;
		case kMovedUnderListedColumns:
			frame((int16)(kAnimX + 8), &columns);
			break;
		case kOtherBackground:
			background = 3;
			break;
		case kFirstBackgroundAgain:
			background = 2;
			break;
		case kFewerRowsListed: {
			NibraRect rows;
			rows.left = 0;
			rows.top = kAnimY + 2;
			rows.right = kW;
			rows.bottom = kAnimY + 4;
			rows.area = (uint32)kW * 2;
			frame(kAnimX, &rows);
			break;
		}
		}
		frame(kAnimX, s.between == kMovedUnderListedColumns ? &columns : nullptr);
		expectScreen(host, s.what, [&](int x, int y) {
			const int ax = x - kAnimX, ay = y - kAnimY;
			if (ax >= 0 && ax < kAnimW && ay >= 0 && ay < kAnimH)
				return pictureColour(ax, ay);
			return background == 2 ? backgroundA(x, y) : backgroundB(x, y);
		});
	}
	e->assetsUnload();
}

// An animation picture as wide as the screen, or narrower, at the screen's left edge, drawn in
// place frame after frame over the whole frame listed, with one of its pixels transparent and
// something drawn over some of its rows between two frames: each frame after it shows the
// picture whole over the background, and the background through the transparent pixel.
TEST(NibraRedraw, APictureAtTheLeftEdgeInPlaceAfterRowsWrittenBetweenFrames) {
	const byte kClear = 0xFF;
	const int kPictureH = 11;
	// The transparent pixel: in the picture's sixth row, the second of its second four.
	const int kClearX = 100, kClearY = 5;
	const struct {
		int w;
		int16 y;
	} pictures[] = { { kW, 40 }, { kW - 20, 40 }, { kW, -2 } };
	for (const auto &p : pictures) {
		auto pictureColour = [&](int ax, int ay) {
			return ax == kClearX && ay == kClearY ? kClear : (byte)(56 + (ax * 3 + ay) % 7);
		};
		Bytes picture;
		for (int ay = 0; ay < kPictureH; ay++)
			for (int ax = 0; ax < p.w; ax++)
				picture.push_back(pictureColour(ax, ay));
		Testing::TestHost host;
		Common::Array<byte> work;
		Common::ScopedPtr<NibraEngine> e = loadAnimationScene(host, work, picture, p.w, kPictureH);
		ASSERT_TRUE(e);
		enum Between { kNothing, kSpriteOnRow, kOtherBackground, kFirstBackgroundAgain };
		// The sprite's row within the picture for kSpriteOnRow.
		const struct {
			const char *what;
			Between between;
			int row;
		} steps[] = {
			{ "the first frame", kNothing, 0 },
			{ "nothing between", kNothing, 0 },
			{ "the sprite on its first four rows", kSpriteOnRow, 0 },
			{ "nothing again", kNothing, 0 },
			{ "the sprite across its first and second four rows", kSpriteOnRow, 3 },
			{ "the sprite on its second four rows", kSpriteOnRow, 4 },
			{ "the sprite over its last rows", kSpriteOnRow, 8 },
			{ "the sprite on its last row", kSpriteOnRow, 10 },
			{ "the other background", kOtherBackground, 0 },
			{ "nothing once more", kNothing, 0 },
			{ "the first background again", kFirstBackgroundAgain, 0 },
			{ "nothing at the end", kNothing, 0 },
		};
		int16 background = 2;
		for (const auto &s : steps) {
			switch (s.between) {
			case kNothing:
				break;
			case kSpriteOnRow:
				e->spriteBlitClipped(1, 200, (int16)(p.y + s.row));
				break;
			case kOtherBackground:
				background = 3;
				break;
			case kFirstBackgroundAgain:
				background = 2;
				break;
			}
			e->backgroundTransitionFrames(background, background);
			e->animFrameBlitAt(0, p.y);
			e->videoPresentFrame();
			const Common::String what = Common::String::format("%d wide at row %d: %s", p.w, p.y, s.what);
			expectScreen(host, what.c_str(), [&](int x, int y) {
				const int ay = y - p.y;
				if (x < p.w && ay >= 0 && ay < kPictureH && pictureColour(x, ay) != kClear)
					return pictureColour(x, ay);
				return background == 2 ? backgroundA(x, y) : backgroundB(x, y);
			});
		}
		e->assetsUnload();
	}
}

// A sprite drawn through the draw queue over the animation picture (40 x 6 at (60, 40), colours
// unlike along its rows) queued before it, frame after frame: left in place, moved right after a
// frame that left it in place, with the picture changed or moved under it, with another sprite
// drawn after or before it beside it on its rows, over it and gone, across the picture's left
// and bottom edges, with two of the picture's rows listed, not drawn, and frames drawn again
// after one without drawing, without painting the background or without presenting. Each frame shows what painting the background, the
// picture and the sprites in their order gives.
TEST(NibraRedraw, ASpriteLeftInPlaceOverAnAnimationPictureQueuedBeforeIt) {
	auto firstColours = [](int ax, int ay) { return (byte)(56 + (ax * 3 + ay) % 8); };
	auto otherColours = [](int ax, int ay) { return (byte)(56 + (ax + 5 * ay) % 7); };
	const struct Frame {
		const char *what;
		int16 x, y;           // the sprite's place
		bool shown;
		int16 otherX, otherY; // the same sprite drawn after it (before it when otherBefore), when otherX >= 0
		bool otherBefore;
		int16 animX;
		bool otherPicture;    // the picture's pixels in otherColours
		bool twoRowsListed;   // only the picture's rows 2 and 3 listed
		// 1: the background painted and the frame presented with nothing drawn; 2: drawn and
		// presented, the background not painted (the whole frame listed); 3: painted and drawn,
		// not presented.
		int only = 0;
	} frames[] = {
		{ "the first frame", 70, 41, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 70, 41, true, -1, 0, false, kAnimX, false, false },
		{ "moved", 74, 42, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 74, 42, true, -1, 0, false, kAnimX, false, false },
		{ "the same once more", 74, 42, true, -1, 0, false, kAnimX, false, false },
		{ "the picture changed under it", 74, 42, true, -1, 0, false, kAnimX, true, false },
		{ "the same again", 74, 42, true, -1, 0, false, kAnimX, true, false },
		{ "the other beside it on its rows", 74, 42, true, 90, 43, false, kAnimX, true, false },
		{ "the other gone", 74, 42, true, -1, 0, false, kAnimX, true, false },
		{ "the same again", 74, 42, true, -1, 0, false, kAnimX, true, false },
		{ "the other over it", 74, 42, true, 76, 43, false, kAnimX, true, false },
		{ "the other gone from it", 74, 42, true, -1, 0, false, kAnimX, true, false },
		{ "the same again", 74, 42, true, -1, 0, false, kAnimX, true, false },
		{ "the picture back", 74, 42, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 74, 42, true, -1, 0, false, kAnimX, false, false },
		{ "the other drawn before it, over it", 74, 42, true, 76, 43, true, kAnimX, false, false },
		{ "the other gone from under it", 74, 42, true, -1, 0, false, kAnimX, false, false },
		{ "across the picture's left edge", 57, 41, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 57, 41, true, -1, 0, false, kAnimX, false, false },
		{ "the same once more", 57, 41, true, -1, 0, false, kAnimX, false, false },
		{ "across the picture's bottom edge", 80, 44, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 80, 44, true, -1, 0, false, kAnimX, false, false },
		{ "the same once more", 80, 44, true, -1, 0, false, kAnimX, false, false },
		{ "the other drawn before it on its rows below the picture", 80, 44, true, 100, 46, true, kAnimX, false, false },
		{ "the other gone", 80, 44, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 80, 44, true, -1, 0, false, kAnimX, false, false },
		{ "the picture moved under it", 80, 44, true, -1, 0, false, (int16)(kAnimX + 8), false, false },
		{ "the same again", 80, 44, true, -1, 0, false, (int16)(kAnimX + 8), false, false },
		{ "the picture back under it", 80, 43, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 80, 43, true, -1, 0, false, kAnimX, false, false },
		{ "two of the picture's rows listed", 80, 43, true, -1, 0, false, kAnimX, false, true },
		{ "the whole frame listed again", 80, 43, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 80, 43, true, -1, 0, false, kAnimX, false, false },
		{ "not drawn", 80, 43, false, -1, 0, false, kAnimX, false, false },
		{ "drawn again", 80, 43, true, -1, 0, false, kAnimX, false, false },
		{ "the same again", 80, 43, true, -1, 0, false, kAnimX, false, false },
		{ "moved, two of the picture's rows listed", 81, 43, true, -1, 0, false, kAnimX, false, true },
		{ "the whole frame listed again", 81, 43, true, -1, 0, false, kAnimX, false, false },
		{ "nothing drawn", 81, 43, false, -1, 0, false, kAnimX, false, false, 1 },
		{ "drawn again, the background not painted", 81, 43, true, -1, 0, false, kAnimX, false, false, 2 },
		{ "the same again", 81, 43, true, -1, 0, false, kAnimX, false, false },
		{ "moved far, not presented", 120, 100, true, -1, 0, false, kAnimX, false, false, 3 },
		{ "the same again, presented", 120, 100, true, -1, 0, false, kAnimX, false, false },
		{ "the same once more", 120, 100, true, -1, 0, false, kAnimX, false, false },
	};
	// Frames like the one before are drawn again only when nothing else moves: a third sprite
	// moving on below the picture in (almost) every frame makes each one new.
	for (bool moving : { false, true }) {
		Testing::TestHost host;
		Common::Array<byte> work;
		Common::ScopedPtr<NibraEngine> e = loadAnimationScene(host, work, animPicture(firstColours), kAnimW, kAnimH);
		ASSERT_TRUE(e);
		bool otherPicture = false;
		int16 moverX = 200;
		const int16 moverY = 150;
		for (uint i = 0; i < ARRAYSIZE(frames); i++) {
			const Frame &f = frames[i];
			// It stays while only some rows are listed (its last place would not be shown).
			if (!f.twoRowsListed)
				moverX++;
			if (f.otherPicture != otherPicture) {
				Common::Array<byte> &pixels = e->animPixels();
				for (int ay = 0; ay < kAnimH; ay++)
					for (int ax = 0; ax < kAnimW; ax++)
						pixels[ay * kW + ax] = f.otherPicture ? otherColours(ax, ay) : firstColours(ax, ay);
				otherPicture = f.otherPicture;
			}
			NibraRect screen;
			screen.right = kW;
			screen.bottom = kH;
			screen.area = (uint32)kW * kH;
			// Without the background painted, the frame is listed whole as painting it lists it.
			if (f.only != 2)
				e->backgroundTransitionFrames(2, i == 0 ? 0 : 2);
			else
				e->renderAddDirtyRect(screen);
			const Common::String what = Common::String::format("%s, frame %u, %s", moving ? "with another moving" : "alone", i, f.what);
			if (f.only == 1) {
				e->videoPresentFrame();
				expectScreen(host, what.c_str(), [&](int x, int y) { return backgroundA(x, y); });
				continue;
			}
			if (f.twoRowsListed) {
				NibraRect rows;
				rows.right = kW;
				rows.top = kAnimY + 2;
				rows.bottom = kAnimY + 4;
				rows.area = (uint32)kW * 2;
				e->renderFlushDirty();
				e->renderAddDirtyRect(rows);
			}
			e->renderQueueDrawCommand(f.animX, kAnimY, 0x00FFFFFF, 2, 0);
			if (f.otherX >= 0 && f.otherBefore)
				e->renderQueueDrawCommand(f.otherX, f.otherY, 4, 0, 0);
			if (f.shown)
				e->renderQueueDrawCommand(f.x, f.y, 1, 0, 0);
			if (f.otherX >= 0 && !f.otherBefore)
				e->renderQueueDrawCommand(f.otherX, f.otherY, 4, 0, 0);
			if (moving)
				e->renderQueueDrawCommand(moverX, moverY, 4, 0, 0);
			e->renderFlushDrawCommands();
			if (f.only == 3)
				continue;
			e->videoPresentFrame();
			expectScreen(host, what.c_str(), [&](int x, int y) {
				auto onSprite = [&](int16 sx, int16 sy) {
					const int dx = x - sx, dy = y - sy;
					return dx >= 0 && dx < kSpriteW && dy >= 0 && dy < kSpriteH && !(dx == kHoleX && dy == kHoleY);
				};
				const bool still = f.shown && onSprite(f.x, f.y), other = f.otherX >= 0 && onSprite(f.otherX, f.otherY);
				if (moving && onSprite(moverX, moverY))
					return kOtherSpriteColour;
				if (still && (!other || f.otherBefore))
					return kSpriteColour;
				if (other)
					return kOtherSpriteColour;
				const int ax = x - f.animX, ay = y - kAnimY;
				if (ax >= 0 && ax < kAnimW && ay >= 0 && ay < kAnimH)
					return f.otherPicture ? otherColours(ax, ay) : firstColours(ax, ay);
				return backgroundA(x, y);
			});
		}
		e->assetsUnload();
	}
}

// Frames drawn through the draw queue by two engines alike, one of them forgetting before each
// pass what the pass before drew (so drawing all of it again): the screens must agree.
namespace {

struct QueuedDraw {
	int16 x, y;
	uint32 sprite; // 0x00FFFFFF: the animation picture
	byte kind;
};

struct QueuedFrame {
	const char *what;
	Common::Array<QueuedDraw> draws;
	bool otherPicture; // the animation picture's pixels in the other colours
};

// The screens shown after each frame, by an engine drawing the frames as they come (anew: each
// pass drawn whole).
Common::Array<Common::Array<uint32> > queuedScreens(const Common::Array<QueuedFrame> &frames, bool anew) {
	auto firstColours = [](int ax, int ay) { return (byte)(56 + (ax * 3 + ay) % 8); };
	auto otherColours = [](int ax, int ay) { return (byte)(56 + (ax + 5 * ay) % 7); };
	Common::Array<Common::Array<uint32> > screens;
	Testing::TestHost host;
	Common::Array<byte> work;
	Common::ScopedPtr<NibraEngine> e = loadAnimationScene(host, work, animPicture(firstColours), kAnimW, kAnimH);
	if (!e)
		return screens;
	bool otherPicture = false;
	for (uint i = 0; i < frames.size(); i++) {
		const QueuedFrame &f = frames[i];
		if (f.otherPicture != otherPicture) {
			Common::Array<byte> &pixels = e->animPixels();
			for (int ay = 0; ay < kAnimH; ay++)
				for (int ax = 0; ax < kAnimW; ax++)
					pixels[ay * kW + ax] = f.otherPicture ? otherColours(ax, ay) : firstColours(ax, ay);
			otherPicture = f.otherPicture;
		}
		e->backgroundTransitionFrames(2, i == 0 ? 0 : 2);
		for (const QueuedDraw &d : f.draws)
			e->renderQueueDrawCommand(d.x, d.y, d.sprite, d.kind, 0);
		if (anew)
			e->forgetDrawnPictures();
		e->renderFlushDrawCommands();
		e->videoPresentFrame();
		const Backends::RGBFrame &shown = host.lastFrame();
		Common::Array<uint32> screen;
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				screen.push_back(shown.pixel(x, y));
		screens.push_back(screen);
	}
	e->assetsUnload();
	return screens;
}

void expectFramesAsDrawnAnew(const char *what, const Common::Array<QueuedFrame> &frames) {
	const Common::Array<Common::Array<uint32> > kept = queuedScreens(frames, false), anew = queuedScreens(frames, true);
	ASSERT_EQ(kept.size(), frames.size()) << what;
	ASSERT_EQ(anew.size(), frames.size()) << what;
	for (uint i = 0; i < frames.size(); i++) {
		int wrong = 0;
		for (uint at = 0; at < kept[i].size() && wrong < 3; at++)
			if (kept[i][at] != anew[i][at]) {
				ADD_FAILURE() << what << ", frame " << i << ", " << frames[i].what << ": the screen at " << at % kW << ", "
				              << at / kW << " shows " << std::hex << kept[i][at] << ", drawn anew " << anew[i][at];
				wrong++;
			}
	}
}

const uint32 kPicture = 0x00FFFFFF;

} // End of anonymous namespace

TEST(NibraRedraw, QueuedFramesShowWhatDrawingThemAnewShows) {
	const QueuedDraw picture = { kAnimX, kAnimY, kPicture, 2 };
	const QueuedDraw sprite = { 70, 41, 1, 0 };
	// The other on the sprite's rows, across the picture's right edge, and another far off.
	const QueuedDraw beyond = { 98, 42, 4, 0 }, far = { 200, 150, 4, 0 };
	// The other under the picture, on the rows of the one across its right edge.
	const QueuedDraw under = { 74, 41, 4, 0 };
	// The other beside the picture on the sprite's rows.
	const QueuedDraw beside = { 120, 41, 4, 0 };
	const struct {
		const char *what;
		Common::Array<QueuedFrame> frames;
	} cases[] = {
		{ "the picture queued again after a sprite left in place over it",
		  { { "first", { picture, sprite }, false },
		    { "the same", { picture, sprite }, false },
		    { "the picture again after it", { picture, sprite, picture }, false },
		    { "the same", { picture, sprite, picture }, false } } },
		{ "the background put back on its rows past the picture's right edge",
		  { { "first, a third far off", { picture, sprite, beyond, far }, false },
		    { "the third gone", { picture, sprite, beyond }, false },
		    { "the third back", { picture, sprite, beyond, far }, false } } },
		{ "the background put back on its rows by a sprite drawn before the picture",
		  { { "first, a fourth far off", { { 74, 44, 4, 0 }, { 60, 42, kPicture, 2 }, { 98, 45, 4, 0 }, far }, false },
		    { "the fourth gone", { { 74, 44, 4, 0 }, { 60, 42, kPicture, 2 }, { 98, 45, 4, 0 } }, false },
		    { "the fourth back", { under, picture, beyond, far }, false } } },
		{ "the background put back on its rows around a sprite left in place beside the picture",
		  { { "first, a third far off", { beside, picture, sprite, far }, false },
		    { "the third gone", { beside, picture, sprite }, false },
		    { "the third back", { beside, picture, sprite, far }, false } } },
	};
	for (const auto &c : cases)
		expectFramesAsDrawnAnew(c.what, c.frames);
}
