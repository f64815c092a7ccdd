// Limb lists: an actor's picture put together from the sprites of a list in script memory,
// each at its offset from the actor, a keyed limb showing one sprite while its key bit is set
// and another while it is clear; drawn straight into the frame or through the draw queue, and
// on a change of key bits only the limb that changed marks its boxes.

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::bytesOf;
using NibraFixtures::ScriptAssembler;

namespace {

const uint16 kKey = 50;

// An engine of the given version with the scene's files written and loaded (none when they
// cannot be); work is its scene work buffer.
Common::ScopedPtr<NibraEngine> limbScene(Testing::TestHost &host, const NibraFixtures::SceneFiles &files, byte version,
                                         Common::Array<byte> &work) {
	if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
		return Common::ScopedPtr<NibraEngine>();
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", version);
	e->gameConfigInit();
	e->iniReadGameConfig();
	work.resize(kSceneWorkBufferLarge);
	if (!e->iniSelectGameDataPath(2) || !e->assetsLoad(0x4000, work.data()))
		return Common::ScopedPtr<NibraEngine>();
	return e;
}

TEST(NibraLimbs, AKeyedLimbFollowsItsKeyBit) {
	struct Case {
		const char *what;
		byte version;
	};
	const Case cases[] = {
		{ "direct drawing", 2 },
		{ "queued drawing, newest runtime", 3 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		// Sprites 1 and 2: 4 x 3 pixels of colour 9 and 4 x 4 of colour 12, hot spot (2, 1).
		// (Direct drawing keeps a box's area, not its sprite: a sprite of another size shows
		// the change there too.)
		Common::Array<NibraFixtures::PictureEntry> pictures(2);
		for (uint i = 0; i < 2; i++) {
			pictures[i].width = 4;
			pictures[i].height = (uint16)(3 + i);
			pictures[i].convertedSize = 40;
			pictures[i].hotSpotX = 2;
			pictures[i].hotSpotY = 1;
			pictures[i].data = i == 0 ? bytesOf({ 0x8C, 9 }) : bytesOf({ 0x90, 12 });
		}
		ScriptAssembler a;
		a.yield();
		const uint32 list = a.here();
		a.w(9)                                  // the list's words, this one included
		    .w(1).w(0).w(0)                     // sprite 1 at the actor
		    .w(0x8002).w(10).w(0).w(kKey).w(1)  // 10 pixels right: sprite 2 while the key is set, else 1
		    .yield();
		NibraFixtures::SceneFiles files;
		files.object.code = a.bytes();
		files.object.keyBitCount = 64;
		files.pictureFile = NibraFixtures::pictureFileWith(pictures);
		Common::Array<byte> work;
		Common::ScopedPtr<NibraEngine> e = limbScene(host, files, c.version, work);
		ASSERT_TRUE(e) << c.what;
		e->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		e->actorInit(2, 1, 1, 1, 20, 100, 50, 0, 1);
		e->actorGetPtr(e->sceneGetHandle(2))->selector = 0x01000000 | list;
		auto clear = [&]() {
			e->renderFlushDirty();
			e->renderFlushDirty();
		};
		auto listed = [&](int16 l, int16 t) {
			for (uint i = 0; i < e->dirtyCount(); i++)
				if (e->dirtyRect(i).left == l && e->dirtyRect(i).top == t)
					return true;
			return false;
		};
		auto pixel = [&](int x, int y) { return e->workFrame()[y * 320 + x]; };
		clear();
		e->actorDraw(e->sceneGetHandle(1), 0, 0);
		EXPECT_EQ(pixel(98, 49), 9) << c.what << ": limb 0, its hot spot at the actor";
		EXPECT_EQ(pixel(108, 49), 9) << c.what << ": limb 1 shows its other sprite";
		EXPECT_EQ(pixel(111, 51), 9) << c.what;
		EXPECT_EQ(pixel(112, 49), 0) << c.what;
		EXPECT_TRUE(listed(98, 49)) << c.what;
		EXPECT_TRUE(listed(108, 49)) << c.what;
		const NibraRect box = e->limbRect(1);
		EXPECT_EQ(box.left, 108);
		EXPECT_EQ(box.bottom, 52);

		e->keyBitSet(kKey);
		clear();
		e->actorDraw(e->sceneGetHandle(1), 0, 0);
		EXPECT_EQ(pixel(108, 49), 12) << c.what << ": the key bit is set";
		EXPECT_EQ(pixel(108, 52), 12) << c.what;
		EXPECT_EQ(pixel(98, 49), 9) << c.what;
		EXPECT_TRUE(listed(108, 49)) << c.what << ": the limb that changed";
		EXPECT_FALSE(listed(98, 49)) << c.what << ": limb 0 stayed as it was";
		const Actor *actor = e->actorGetPtr(e->sceneGetHandle(2));
		EXPECT_EQ(actor->drawnRect.right, 2) << c.what << ": the key mask records limb 1's key";

		clear();
		e->actorDraw(e->sceneGetHandle(1), 0, 0);
		EXPECT_EQ(e->dirtyCount(), 0) << c.what << ": nothing changed";
		e->assetsUnload();
	}
}

// The actor tree at its largest: the main actor and 119 more sharing a limb list of as many
// limbs as its word count can number. A frame draws no more than its screens of pixels, told
// once, naming the object file; a scene's worth of limbs is drawn whole.
TEST(NibraLimbs, AFramesBlitsAreBounded) {
	struct Case {
		const char *what;
		uint32 limbs;
		uint16 width, height;
		bool told;
	};
	const Case cases[] = {
		{ "10922 full-screen limbs an actor", 10922, 320, 200, true },
		{ "10 limbs of 40 x 40 an actor", 10, 40, 40, false },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		Common::Array<NibraFixtures::PictureEntry> pictures(1);
		pictures[0].width = c.width;
		pictures[0].height = c.height;
		pictures[0].convertedSize = 65000;
		// One run of colour 9 over every pixel: 63, then 63 more a byte.
		NibraFixtures::Bytes run = bytesOf({ 0xBF, 9 });
		for (uint32 n = 63; n < (uint32)c.width * c.height; n += 63)
			run.push_back(0xFF);
		pictures[0].data = run;
		ScriptAssembler a;
		a.yield();
		const uint32 list = a.here();
		a.w((uint16)(1 + 3 * c.limbs));
		for (uint32 i = 0; i < c.limbs; i++)
			a.w(1).w((uint16)(i % 8 * 35)).w((uint16)(i % 4 * 40));
		a.yield();
		NibraFixtures::SceneFiles files;
		files.object.code = a.bytes();
		files.object.highestScene = 120;
		files.pictureFile = NibraFixtures::pictureFileWith(pictures);
		Common::Array<byte> work;
		Common::ScopedPtr<NibraEngine> e = limbScene(host, files, 2, work);
		ASSERT_TRUE(e) << c.what;
		e->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		for (uint16 k = 2; k <= 120; k++) {
			e->actorInit(k, 1, 1, 1, 20, 0, 0, 0, 1);
			ASSERT_TRUE(e->actorGetPtr(e->sceneGetHandle(k))) << k;
			e->actorGetPtr(e->sceneGetHandle(k))->selector = 0x01000000 | list;
		}
		const uint64 budget = (uint64)NibraEngine::kBlitScreensPerFrame * 320 * 200;
		for (int frame = 0; frame < 2; frame++) {
			Testing::WarningLog log;
			e->actorDraw(e->sceneGetHandle(1), 0, 0);
			EXPECT_EQ(e->workFrame()[5 * 320 + 5], 9) << c.what << ": the first limbs are drawn";
			EXPECT_LE(e->framePixelsBlitted(), budget) << c.what;
			if (!c.told) {
				EXPECT_EQ(e->framePixelsBlitted(), 119ull * c.limbs * c.width * c.height) << c.what << ": every limb drawn";
			}
			const bool told = log.messages.size() == 1 && log.messages[0].contains("NIBRA.OBJ");
			EXPECT_EQ(told, c.told && frame == 0) << c.what << ", frame " << frame << ": told once";
		}
		e->assetsUnload();
	}
}

} // End of anonymous namespace
