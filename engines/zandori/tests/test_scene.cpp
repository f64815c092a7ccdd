// The protagonist's idle timers, frame skipping, passers-by, talking characters, the screen
// shake and ambient sounds, on an engine that has entered the first room.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "engines/advancedDetector.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct Started {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	explicit Started(const WorldDef &world = smallWorld()) {
		EXPECT_TRUE(writeWorld(host.gameDir(), world));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		host.runEngine(engine.get(), 3);
		Engine::resetQuitState();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
};

TEST(ZandoriScene, TheFidgetStartsAfter300IdleFramesFacingSideways) {
	struct Case {
		int direction;
		bool fidgets;
	};
	const Case cases[] = { { kDirRight, true }, { kDirLeft, true }, { kDirDown, false }, { kDirUp, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.direction);
		Started s;
		ZandoriEngine &z = s.z();
		z._ormund._direction = c.direction;
		z._ormund.setState(kOrmundIdle);
		z._ormund.resetIdles();
		for (int i = 0; i < 300; i++)
			z.chooseOrmundStateAndDraw();
		EXPECT_EQ(kOrmundIdle, z._ormund._animState);
		// The frame after 300 idle ones.
		z.chooseOrmundStateAndDraw();
		EXPECT_EQ(c.fidgets ? kOrmundIdleAnim : kOrmundIdle, z._ormund._animState);
		if (c.fidgets) {
			// Eleven pictures, the first drawn as it starts, then idle again.
			for (int i = 0; i < 9; i++)
				z.chooseOrmundStateAndDraw();
			EXPECT_EQ(kOrmundIdleAnim, z._ormund._animState);
			z.chooseOrmundStateAndDraw();
			EXPECT_EQ(kOrmundIdle, z._ormund._animState);
		}
	}
	// Any other state resets the counters.
	Started s;
	ZandoriEngine &z = s.z();
	z._ormund._idleCounter = 250;
	z._ormund.setState(kOrmundTalking);
	z.chooseOrmundStateAndDraw();
	EXPECT_EQ(0u, z._ormund._idleCounter);
	EXPECT_EQ(0u, z._ormund._screenSaverCounter);
}

TEST(ZandoriScene, FrameSkipping) {
	Started s;
	ZandoriEngine &z = s.z();
	z._ormund.setState(kOrmundWalking);
	z._skipCounter = 0;
	EXPECT_TRUE(z.shouldSkipFrame());
	EXPECT_FALSE(z.shouldSkipFrame());
	EXPECT_TRUE(z.shouldSkipFrame());
	// Talking counts only while a dialogue is on screen.
	z._ormund.setState(kOrmundIdle);
	z._talkSkipFrames = 3;
	z._skipCounter = 0;
	EXPECT_FALSE(z.shouldSkipFrame());
	z._ormund.setState(kOrmundTalking);
	EXPECT_FALSE(z.shouldSkipFrame());
	z._dialogManager->_dialogueActive = true;
	EXPECT_TRUE(z.shouldSkipFrame()); // he talks: every second tick
	EXPECT_FALSE(z.shouldSkipFrame());
	z._ormund.setState(kOrmundIdle); // another speaker: one drawn tick in four
	EXPECT_TRUE(z.shouldSkipFrame());
	EXPECT_TRUE(z.shouldSkipFrame());
	EXPECT_TRUE(z.shouldSkipFrame());
	EXPECT_FALSE(z.shouldSkipFrame());
	z._dialogManager->_dialogueActive = false;
	// Alternate timing never skips.
	ConfMan.setBool("alternate_timing", true);
	z._ormund.setState(kOrmundWalking);
	z._skipCounter = 0;
	EXPECT_FALSE(z.shouldSkipFrame());
	EXPECT_FALSE(z.shouldSkipFrame());
}

TEST(ZandoriScene, PassersByStartOnTheirMaskAndEndPastTheirTarget) {
	WorldDef w = smallWorld();
	w.rooms.resize(22);
	// Room 21: sprite 3 walks left until its x is at most -w.
	RoomDef &r = w.rooms[21];
	for (int i = 0; i < 4; i++) {
		SpriteDef sp;
		sp.x = (int16)(100 + i);
		sp.y = 50;
		sp.w = 10;
		sp.h = 10;
		sp.numAnims = 1;
		sp.frames[0] = 1;
		sp.delays[0] = 1;
		sp.zOrder = 255;
		sp.moves[0] = 0x10 | 5; // x - 5 a frame
		sp.pixels = filled(100, 70);
		r.sprites.push_back(sp);
	}
	Started s(w);
	ZandoriEngine &z = s.z();
	z.setScreenAndPrepare(21, kDirDown);
	RoomPasserBys *p = z._roomManager->_passerBys.get();
	ASSERT_TRUE(p);
	p->_anims[0]._frameMask = 3;
	Sprite *walker = z._roomManager->findSpriteByIndex(3);
	ASSERT_TRUE(walker);
	for (uint32 frame : { 1u, 2u, 4u, 5u }) {
		z.maybeUpdatePasserByAnim(frame);
		EXPECT_FALSE(p->_isRunning) << frame;
	}
	z.maybeUpdatePasserByAnim(7);
	EXPECT_TRUE(p->_isRunning);
	EXPECT_EQ(1, walker->_zOrder);
	// It walks by its movement word until it passes its target.
	int frames = 0;
	while (p->_isRunning && frames < 100) {
		z.drawNextFrame(*walker);
		z.maybeUpdatePasserByAnim(8);
		frames++;
	}
	EXPECT_FALSE(p->_isRunning);
	EXPECT_EQ(23, frames); // from 103 to -12 or less, 5 a frame
	EXPECT_EQ(103, walker->_x);
	EXPECT_EQ(255, walker->_zOrder);
}

TEST(ZandoriScene, TalkingCharactersShakeAndAmbientSounds) {
	Started s;
	ZandoriEngine &z = s.z();
	Sprite &sp = z._roomManager->_currentRoomAnims[0];
	sp._isTalking = 1;
	z._compositeBuffer.clear(0);
	z.drawNextFrame(sp);
	// Head A at the sprite's position plus (-3, 4): its first picture, then the second.
	EXPECT_EQ(60u, z._compositeBuffer.getPixel(297, 154));
	EXPECT_EQ(1, z._roomManager->_talkingAnims._curFrameA);
	z.drawNextFrame(sp);
	EXPECT_EQ(61u, z._compositeBuffer.getPixel(297, 154));
	EXPECT_EQ(0, z._roomManager->_talkingAnims._curFrameA);

	z._shake.enable();
	const uint16 x = z._ormund._x;
	z.maybeShakeEffect();
	EXPECT_EQ(2, ABS(z._shake._shakeX));
	EXPECT_EQ(x + z._shake._shakeX / 2, z._ormund._x);
	z._shake.disable();
	EXPECT_EQ(0, z._shake._shakeX);

	// Ambient sounds come from the room's entries 4 to 7; muted, none starts.
	z._ambientSoundsMuted = true;
	z.playSoundIfNeeded();
	EXPECT_TRUE(s.host.playedSounds().empty());
}

TEST(ZandoriScene, TheDebugLayerOutlinesBoxesSpritesHotSpotsAndExits) {
	Started s;
	ZandoriEngine &z = s.z();
	z._screen->clear(0);
	z.paintDebugLayer();
	auto at = [&z](int x, int y) { return *(const byte *)z._screen->getBasePtr(x, y); };
	EXPECT_EQ(13, at(300, 290)); // walk box 0's top edge
	EXPECT_EQ(13, at(350 + 125, 340)); // walk box 1's bottom edge
	EXPECT_EQ(14, at(300, 170));       // the sprite's left edge
	EXPECT_EQ(12, at(120, 230));       // the hot spot's bottom edge
	EXPECT_EQ(200, at(600, 340));      // exit 0's bottom edge
	EXPECT_EQ(201, at(10, 340));       // exit 1, though disabled
	EXPECT_EQ(0, at(320, 100));
}

TEST(ZandoriScene, TheEngineNamesItsGame) {
	Started s;
	EXPECT_EQ(Common::String("zandori"), s.z().getGameId());
	EXPECT_EQ(zandoriGameDescription()->flags, s.z().getFeatures());
}

} // End of anonymous namespace
