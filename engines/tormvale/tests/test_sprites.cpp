#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "tormvale/animation.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// A row of n pixels of one colour.
Bytes solidRow(uint n, byte colour) {
	return celRow({ { 0, Bytes(n, colour) } }, 0);
}

// "SA02" slot 0: the scene's objects. Frame list 0 shows element 0, whose commands are: element 1
// at (0, 50), a cel command at (0, 20), an unknown command, element 2 at (0, 10). Element 1 draws
// cel 0 (10 x 1 of colour 9), element 2 cel 1 (10 x 1 of colour 8); element 3 is the actor's:
// cel 2 (10 x 3 of colour 7, rows y - 2 to y). Slot 1: two frame lists; slot 2: one empty list; slot 3: an element
// of 25 element commands.
Common::Array<GameEntry> spriteGame() {
	const Common::Array<Bytes> cels = { solidRow(10, 9), solidRow(10, 8) };
	AnimationBuilder objects;
	objects.element(0, { { 0, 1, 0, { { 0, 50 } } }, { 1, 0, 0, { { 0, 20 } } }, { 5, 0, 0, { { 0, 0 } } },
	                     { 0, 2, 0, { { 0, 10 } } } })
	    .element(0, { { 1, 0, 0, { { 0, 0 } } } })
	    .element(0, { { 1, 1, 0, { { 0, 0 } } } })
	    .element(0, { { 1, 2, 0, { { 0, 0 } } } });
	for (const Bytes &c : cels)
		objects.cel(10, 1, { c });
	objects.cel(10, 3, { solidRow(10, 7), solidRow(10, 7), solidRow(10, 7) });
	objects.frameList({ { 0, 1, 0, 0 } });

	AnimationBuilder twoLists;
	twoLists.element(0, { { 0, 0, 0, { { 0, 0 } } } }).frameList({ { 0, 1, 0, 0 } }).frameList({ { 0, 1, 0, 0 } });
	AnimationBuilder emptyList;
	emptyList.element(0, { { 0, 0, 0, { { 0, 0 } } } }).frameList({});
	Common::Array<CommandSpec> many;
	for (int i = 0; i < 25; i++)
		many.push_back({ (byte)(i == 3 ? 7 : 0), 1, 0, { { 0, (int16)i } } });
	AnimationBuilder manyCommands;
	manyCommands.element(0, many).element(0, {}).frameList({ { 0, 1, 0, 0 } });
	return { { "SA02", 0, objects.build() },
	         { "SA02", 1, twoLists.build() },
	         { "SA02", 2, emptyList.build() },
	         { "SA02", 3, manyCommands.build() } };
}

class TormvaleSprites : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E', spriteGame()));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Actor sprite 0 showing element 3 of the objects' animation at (x, y).
	ActorSprite &sprite(int16 x, int16 y, int16 scale = 100) {
		ActorSprite &s = engine->_actorSprites[0];
		s.used = true;
		s.actorIndex = 4;
		s.x = x;
		s.y = y;
		s.scale = scale;
		s.resource = engine->_res->get<AnimationResource>(engine->_backgroundObjectsResourceIndex);
		s.elementIndex = 3;
		engine->buildActorSpriteDrawQueue();
		return s;
	}
	byte at(int x, int y) { return *(const byte *)engine->_screen->getScreen()->getBasePtr(x, y); }
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleSprites, BackgroundObjectsFromTheCommands) {
	TormvaleEngine &e = *engine;
	e.setBackgroundObjects("SA02", 0);
	ASSERT_EQ(3u, e._backgroundObjectDrawQueue.size());
	// Sorted by y: the element at 10, the cel command at 20, the element at 50.
	EXPECT_EQ(10, e._backgroundObjectDrawQueue[0]->y);
	EXPECT_EQ(1, e._backgroundObjectDrawQueue[1]->commandType);
	EXPECT_EQ(50, e._backgroundObjectDrawQueue[2]->y);
	e.drawSprites(0, 0);
	EXPECT_EQ(9, at(0, 50));
	EXPECT_EQ(8, at(0, 10));
	EXPECT_EQ(0, at(0, 20)); // objects of cel commands draw nothing
	e.drawSprites(0, 5); // the camera moves them
	EXPECT_EQ(9, at(0, 45));

	const struct {
		int16 slot;
		uint objects;
	} cases[] = { { 1, 0 }, { 2, 0 }, { 3, 19 } };
	for (const auto &c : cases) {
		e.unloadBackgroundObjects();
		EXPECT_EQ(-1, e._backgroundObjectsResourceIndex);
		e.setBackgroundObjects("SA02", c.slot);
		EXPECT_EQ(c.objects, e._backgroundObjectDrawQueue.size()) << c.slot;
		EXPECT_NE(-1, e._backgroundObjectsResourceIndex);
	}
}

TEST_F(TormvaleSprites, SpritesAndObjectsInYOrder) {
	TormvaleEngine &e = *engine;
	e.setBackgroundObjects("SA02", 0);
	// Row 50 holds the object's cel; the sprite's three rows reach it from y 50 to 52.
	const struct {
		const char *name;
		int16 y;
		byte pixel;
	} cases[] = {
		{ "equal y: the object covers the sprite", 50, 9 },
		{ "lower: the sprite covers the object", 51, 7 },
		{ "lower still", 52, 7 },
	};
	for (const auto &c : cases) {
		e._screen->clear();
		sprite(0, c.y);
		e.drawSprites(0, 0);
		EXPECT_EQ(c.pixel, at(0, 50)) << c.name;
	}
}

TEST_F(TormvaleSprites, SpriteScalesAndTheTalkingActor) {
	TormvaleEngine &e = *engine;
	e.setBackgroundObjects("SA02", 0);
	e.unloadBackgroundObjects(); // keep the resource of slot 0 for the sprite alone
	e.setBackgroundObjects("SA02", 1);
	const int16 anim = e._res->load<AnimationResource>("SA02", 0, 2);
	const struct {
		int16 scale;
		int width;
	} cases[] = { { 0, 0 }, { -3, 0 }, { 70, 7 }, { 99, 9 }, { 100, 10 }, { 250, 10 } };
	for (const auto &c : cases) {
		e._screen->clear();
		ActorSprite &s = sprite(100, 100, c.scale);
		s.resource = e._res->get<AnimationResource>(anim);
		e.drawSprites(0, 0);
		int width = 0;
		while (width < 20 && at(100 + width, 100) == 7)
			width++;
		EXPECT_EQ(c.width, width) << c.scale;
		EXPECT_EQ(100, s.resource->getCel(2)->scale) << c.scale;
	}
	e._screen->clear();
	e._lipSyncActorIndex = 4;
	e.drawSprites(0, 0);
	EXPECT_EQ(0, at(100, 100));
	e._res->unload(anim);
}

TEST_F(TormvaleSprites, KeepingTheFrameBuffer) {
	TormvaleEngine &e = *engine;
	e._screen->fillRect(0, 0, 639, 479, 5);
	EXPECT_FALSE(e.backupScreen());
	e._screen->fillRect(0, 0, 639, 479, 6);
	EXPECT_TRUE(e.backupScreen()); // the first copy stays
	e.restoreScreen(true);
	EXPECT_EQ(5, at(639, 479));
	EXPECT_TRUE(e._screenBackedUp);
	e._screen->fillRect(0, 0, 639, 479, 6);
	e.restoreScreen(false);
	EXPECT_EQ(5, at(0, 0));
	EXPECT_FALSE(e._screenBackedUp);
	e._screen->fillRect(0, 0, 639, 479, 6);
	e.restoreScreen(false);
	EXPECT_EQ(6, at(0, 0));
}
