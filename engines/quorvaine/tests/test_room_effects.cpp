// Blood effects and damage pop-ups: names and ids, following the target, the two-prune removal,
// the pop-up's rise, life and clamped drawing, and drawing only in combat debug mode.

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"

#include "testing/testing.h"

#include "fixtures/room_arena.h"
#include "quorvaine/room/game_clock.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

GameBuilder gameWithBlood() {
	GameBuilder game = arenaGame();
	game.addFile(kNativeHitEffectResourcePath, makeActorStrip(3, {}, 10, 10));
	return game;
}

TEST(QuorvaineRoomEffects, BloodEffectsFollowTheirTargetAndGoOnTheSecondFinishedPrune) {
	Testing::TestHost host;
	runInsideEngine(host, gameWithBlood(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		arena.addMonster(500, 48);
		Entity &ghoul = arena.monsterEntity();
		CombatEffects &fx = arena.effects;

		EXPECT_TRUE(fx.spawnCombatHitEffect(ghoul, "GHOUL"));
		EXPECT_TRUE(fx.spawnCombatHitEffect(ghoul, "")); // stays where it began
		ASSERT_EQ(fx.getHitEffects().size(), 2u);
		EXPECT_EQ(fx.getHitEffects()[0].entityName, "__combat_blood_0");
		EXPECT_EQ(fx.getHitEffects()[1].entityName, "__combat_blood_1");
		Common::Point anchor;
		float z;
		CombatEffects::resolveHitEffectAnchor(ghoul, anchor, z);
		const Common::Rect r = ghoul.getScreenRect();
		EXPECT_EQ(anchor, Common::Point(r.left + r.width() / 2, r.top + r.height() / 3));
		EXPECT_FLOAT_EQ(z, ghoul.getZ() - 0.01f);

		// The monster moves 30 pixels: only the first effect goes with it.
		const Common::Point before = fx.getHitEffects()[1].anchor;
		applyRoomActorPlacement(arena.scene.setup, ghoul, 470, 304, 48.0f, nullptr);
		EXPECT_TRUE(fx.syncCombatHitEffects());
		EXPECT_EQ(fx.getHitEffects()[0].anchor.x, anchor.x - 30);
		EXPECT_EQ(fx.getHitEffects()[1].anchor, before);
		EXPECT_EQ(arena.entities.findSceneEntityByName("__combat_blood_0")->getX(), anchor.x - 30);
		EXPECT_FALSE(fx.syncCombatHitEffects());

		// Played out, each effect is kept for one prune more and then destroyed.
		int prunesUntilGone = 0;
		for (int i = 0; i < 30 && !fx.getHitEffects().empty(); i++) {
			host.advanceTime(55);
			arena.entities.tickSceneEntities();
			const bool finishedBefore = !fx.getHitEffects().empty() && fx.getHitEffects()[0].finishedSeen;
			const bool removed = fx.pruneCombatHitEffects();
			EXPECT_EQ(removed, finishedBefore);
			prunesUntilGone++;
		}
		EXPECT_TRUE(fx.getHitEffects().empty());
		EXPECT_GE(prunesUntilGone, 3);
		EXPECT_FALSE(arena.entities.findSceneEntityByName("__combat_blood_0"));
		EXPECT_FALSE(arena.entities.findSceneEntityByName("__combat_blood_1"));

		// A reset starts the ids again; a failed spawn uses one up.
		fx.clearHitEffects();
		EXPECT_EQ(fx.getNextHitEffectId(), 0u);
		CombatEffects none(nullptr);
		EXPECT_FALSE(none.spawnCombatHitEffect(ghoul, "GHOUL"));
	});
}

TEST(QuorvaineRoomEffects, FailedSpawnUsesItsId) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow); // no blood strip in this game
		arena.addMonster(500, 48);
		EXPECT_FALSE(arena.effects.spawnCombatHitEffect(arena.monsterEntity(), "GHOUL"));
		EXPECT_EQ(arena.effects.getNextHitEffectId(), 1u);
		EXPECT_TRUE(arena.effects.getHitEffects().empty());
	});
}

TEST(QuorvaineRoomEffects, PopupRiseAndLife) {
	struct RiseCase {
		uint32 age;
		int rise;
	};
	const RiseCase rises[] = { { 0, 0 }, { 375, 9 }, { 749, 17 }, { 750, 18 }, { 5000, 18 } };
	for (const RiseCase &c : rises)
		EXPECT_EQ(CombatEffects::computeDamagePopupRise(c.age), c.rise) << c.age;

	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		arena.addMonster(500, 48);
		CombatEffects &fx = arena.effects;
		fx.spawnCombatDamagePopup(arena.monsterEntity(), "GHOUL", 0); // nothing for no loss
		EXPECT_FALSE(fx.hasDamagePopups());
		fx.spawnCombatDamagePopup(arena.monsterEntity(), "GHOUL", 5);
		ASSERT_TRUE(fx.hasDamagePopups());
		const Common::Rect r = arena.monsterEntity().getScreenRect();
		EXPECT_EQ(fx.getDamagePopups()[0].anchor, Common::Point(r.left + r.width() / 2, r.top - 6));
		const uint32 start = fx.getDamagePopups()[0].startTick;
		// Kept while younger than 750 ticks, dropped by the first prune after.
		while (fx.hasDamagePopups()) {
			host.advanceTime(55);
			const uint32 age = getRuntimeClockTicks() - start;
			EXPECT_EQ(fx.pruneCombatDamagePopups(), age >= 750) << age;
			ASSERT_LT(age, 800u);
		}
	});
}

// Where the pixels of a colour lie on the screen; false when there are none.
bool colourBounds(const Graphics::Screen &screen, uint32 colour, Common::Rect &box) {
	bool any = false;
	for (int y = 0; y < screen.h; y++) {
		for (int x = 0; x < screen.w; x++) {
			if (screen.getPixel(x, y) != colour)
				continue;
			if (!any)
				box = Common::Rect(x, y, x + 1, y + 1);
			box.extend(Common::Rect(x, y, x + 1, y + 1));
			any = true;
		}
	}
	return any;
}

TEST(QuorvaineRoomEffects, PopupsAreDrawnOnlyInDebugModeAndStayOnScreen) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		Graphics::Screen *screen = engine.getScreen();
		ASSERT_TRUE(screen);
		byte palette[768] = {};
		for (int i = 2; i < 256; i++)
			palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = 100; // greys
		palette[3] = palette[4] = palette[5] = 250; // 1: the nearest to white
		palette[9] = palette[10] = palette[11] = 250; // 3: as near, and not taken
		screen->setPalette(palette, 0, 256);
		const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
		ASSERT_TRUE(font);
		const int w = font->getStringWidth("+12");

		// An entity at the right edge and the top of the screen.
		Entity *edge = arena.entities.spawnSceneActorEntity("EDGE", kPlayerStrip, Common::Point(0, 0), 10.0f, 0);
		ASSERT_TRUE(edge);
		edge->setPosition(600, 0, 10.0f);
		arena.effects.spawnCombatDamagePopup(*edge, "EDGE", 12);

		screen->clear(2);
		arena.effects.drawCombatDamagePopups(*screen, false);
		Common::Rect box;
		EXPECT_FALSE(colourBounds(*screen, 1, box));

		screen->clear(2);
		arena.effects.drawCombatDamagePopups(*screen, true);
		ASSERT_TRUE(colourBounds(*screen, 1, box));
		EXPECT_GE(box.left, 640 - w);
		EXPECT_LE(box.right, 640);
		EXPECT_LT(box.top, font->getFontHeight()); // pushed down to row 0
		// The shadow (colour 0, the nearest to black) lies one pixel right and down of the text.
		Common::Rect shadow;
		ASSERT_TRUE(colourBounds(*screen, 0, shadow));
		EXPECT_EQ(shadow.bottom, box.bottom + 1);
	});
}

} // End of anonymous namespace
