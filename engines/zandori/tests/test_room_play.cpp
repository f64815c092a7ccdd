// Room play on the synthetic world from scripted events on the fake clock: walking box to box,
// the verb balloon, looking at a hot spot, an exit to the next room, and the rules behind them.

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct Play {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	explicit Play(const WorldDef &world = smallWorld()) {
		EXPECT_TRUE(writeWorld(host.gameDir(), world));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	void run(uint32 frames) { EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), frames).getCode()); }
	// The colour a palette index shows in the current frame.
	uint32 colourOf(byte index) const {
		const Common::Array<byte> pal = host.palette();
		return (uint32)pal[3 * index] << 16 | (uint32)pal[3 * index + 1] << 8 | pal[3 * index + 2];
	}
};

TEST(ZandoriRoomPlay, ClicksWalkBoxToBoxAndTheExitEntersTheNextRoom) {
	Play p;
	// A click in the second box, then, once he stands there, a click on the exit.
	p.host.events().addClick(300, 500, 320);
	p.host.events().addClick(7000, 590, 320);
	p.run(1100);
	ZandoriEngine &z = p.z();
	EXPECT_EQ(1, z._roomManager->_currentRoom);
	EXPECT_EQ(0, z._roomManager->_previousRoom);
	// The exit's target (100, 200) lies in no walk box of room 1: he stands at box 0's corner.
	EXPECT_EQ(0, z._ormund._x);
	EXPECT_EQ(250, z._ormund._y);
	EXPECT_EQ(kDirDown, z._ormund._direction); // the exit's direction byte 7 loads as 2
	EXPECT_EQ(kOrmundIdle, z._ormund._animState);
	EXPECT_EQ(100u, z._gameState->_gameState);
	// Room 1's palette (every component 32 * 4) and background (index 7) are on the screen.
	EXPECT_EQ(128, p.host.palette()[0]);
	EXPECT_EQ(0x808080u, p.host.lastFrame().pixel(600, 100));
}

// An exit of the room data that leads to a room the game does not have (one past its rooms 0 to
// 55, one the room file holds nothing for, one whose number is not a byte) leads nowhere: he
// stays in the room he is in, and the room file is named.
TEST(ZandoriRoomPlay, AnExitToARoomTheGameLacksIsNotTaken) {
	for (uint16 target : { 56, 5, 300 }) {
		SCOPED_TRACE(target);
		WorldDef w = smallWorld();
		w.rooms[0].exits[0].targetRoom = target;
		// The room file's directory reaches room 5, whose entries are empty.
		while (w.rooms.size() < 6)
			w.rooms.push_back(w.rooms[1]);
		Play p(w);
		if (target == 5) {
			const byte empty[kRoomDirectorySize] = {};
			FILE *f = fopen((p.host.gameDir() + "/ORMUND.1").c_str(), "r+b");
			ASSERT_TRUE(f);
			EXPECT_EQ(0, fseek(f, 5 * kRoomDirectorySize, SEEK_SET));
			EXPECT_EQ(1u, fwrite(empty, sizeof(empty), 1, f));
			fclose(f);
		}
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		p.host.events().addClick(300, 500, 320);
		p.host.events().addClick(7000, 590, 320);
		p.run(1100);
		ZandoriEngine &z = p.z();
		EXPECT_EQ(0, z._roomManager->_currentRoom);
		EXPECT_EQ(kOrmundIdle, z._ormund._animState);
		bool told = false;
		for (const Common::String &m : log.messages)
			told = told || (m.hasPrefix("ORMUND.1: ") &&
			                m.contains(Common::String::format("exit 0 of room 0 leads to room %d", target)));
		EXPECT_TRUE(told);
	}
}

// Two games in turn in one process (the host's launcher, say), each with an exit to a room the
// game lacks: the second is told of its room file as the first was.
TEST(ZandoriRoomPlay, AGameStartedAfterAnotherTellsItsDamagedFilesAgain) {
	for (int game = 0; game < 2; game++) {
		SCOPED_TRACE(game);
		WorldDef w = smallWorld();
		w.rooms[0].exits[0].targetRoom = 56;
		Play p(w);
		Testing::WarningLog log;
		p.host.events().addClick(300, 500, 320);
		p.host.events().addClick(7000, 590, 320);
		p.run(1100);
		bool told = false;
		for (const Common::String &m : log.messages)
			told = told || (m.hasPrefix("ORMUND.1: ") && m.contains("leads to room 56"));
		EXPECT_TRUE(told);
	}
}

// The room file gone, replaced by a folder or a dangling link, or cut short while the game plays
// (before the room's directory entry, or before the data it names): the exit to the next room
// ends the game with an error naming the file, not with him kept in the square for good.
TEST(ZandoriRoomPlay, TheRoomFileDamagedDuringPlayIsToldAtTheExit) {
	enum Damage { kRemoved, kFolder, kDanglingLink, kCutInTheDirectory, kCutInTheData };
	static const struct {
		Damage damage;
		const char *message;
	} cases[] = {
		{ kRemoved, "Could not open ORMUND.1" },
		{ kFolder, "Could not open ORMUND.1" },
		{ kDanglingLink, "Could not open ORMUND.1" },
		{ kCutInTheDirectory, "ORMUND.1 has no data for room 1" },
		{ kCutInTheData, "ORMUND.1 has no data for room 1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.damage);
		Play p;
		struct Hook {
			Common::String file;
			Damage damage;
			static void at(Backends::HeadlessSystem &system, void *refCon) {
				Hook *h = (Hook *)refCon;
				if (system.frameCount() == 100) {
					const char *path = h->file.c_str();
					struct stat st;
					ASSERT_EQ(0, stat(path, &st));
					if (h->damage == kCutInTheDirectory || h->damage == kCutInTheData) {
						EXPECT_EQ(0, truncate(path, h->damage == kCutInTheDirectory ? kRoomDirectorySize + 8 : st.st_size / 2));
					} else {
						unlink(path);
						if (h->damage == kFolder) {
							EXPECT_EQ(0, mkdir(path, 0755));
						} else if (h->damage == kDanglingLink) {
							EXPECT_EQ(0, symlink("gone/ORMUND.1", path));
						}
					}
				}
				if (system.frameCount() >= 1100)
					Engine::quitGame();
			}
		} hook = { p.host.gameDir() + "/ORMUND.1", c.damage };
		p.host.system().setFrameHook(&Hook::at, &hook);
		p.host.events().addClick(300, 500, 320);
		p.host.events().addClick(7000, 590, 320);
		EXPECT_TRUE(Testing::expectFatalError([&] { p.host.runEngine(p.engine.get(), 0); }, c.message));
		EXPECT_EQ(0, p.z()._roomManager->_currentRoom);
	}
}

TEST(ZandoriRoomPlay, WalkingTakesAtMostSixAndFivePixelsAFrame) {
	Play p;
	p.run(5);
	ZandoriEngine &z = p.z();
	ASSERT_EQ(200, z._ormund._x);
	ASSERT_EQ(290, z._ormund._y);
	z.walkTo(500, 320);
	ASSERT_EQ(2, z._path.stepCount);
	int frames = 0;
	bool sawVertical = false;
	while (z._ormund._animState == kOrmundWalking && frames < 200) {
		const int x = z._ormund._x, y = z._ormund._y;
		z.chooseOrmundStateAndDraw();
		const int dx = z._ormund._x - x, dy = z._ormund._y - y;
		EXPECT_LE(ABS(dx), 6);
		EXPECT_LE(ABS(dy), 5);
		if (z._ormund._animState == kOrmundWalking) {
			// The vertical move comes last: while there is one he faces down.
			if (dy != 0) {
				EXPECT_EQ(kDirDown, z._ormund._direction);
				sawVertical = true;
			} else if (dx != 0) {
				EXPECT_EQ(kDirRight, z._ormund._direction);
			}
		}
		frames++;
	}
	EXPECT_TRUE(sawVertical);
	EXPECT_EQ(kOrmundIdle, z._ormund._animState);
	EXPECT_EQ(500, z._ormund._x);
	EXPECT_EQ(320, z._ormund._y);
	EXPECT_EQ(kDirRight, z._ormund._direction);
	// 300 pixels at 6 a frame, the first step ending on the second box's edge.
	EXPECT_EQ(50, frames);
}

TEST(ZandoriRoomPlay, ALongPressOpensTheBalloonWithTheHotSpotsVerbs) {
	Play p;
	Backends::ScriptEvent down;
	down.atMillis = 300;
	down.type = Common::EVENT_LBUTTONDOWN;
	down.x = 120;
	down.y = 215;
	down.hasMouse = true;
	p.host.events().add(down);
	p.run(80); // held until the end of the run
	ZandoriEngine &z = p.z();
	ASSERT_TRUE(z._actionPopup._isActive);
	EXPECT_EQ(1, z._currentHotspot);
	EXPECT_EQ(130, z._actionPopup._x);
	EXPECT_EQ(86, z._actionPopup._y);
	const Common::Array<VerbIcon> verbs = z.availableActions(z.currentHotspot());
	ASSERT_EQ(2u, verbs.size());
	EXPECT_EQ(kVerbLook, verbs[0]);
	EXPECT_EQ(kVerbPickup, verbs[1]);
	// LOOK's icon in slot 0, PICKUP's in slot 1, the balloon around them.
	const Backends::RGBFrame &f = p.host.lastFrame();
	EXPECT_EQ(p.colourOf(verbIconValue(kVerbLook)), f.pixel(150, 120));
	EXPECT_EQ(p.colourOf(verbIconValue(kVerbPickup)), f.pixel(210, 120));
	const uint32 balloon = f.pixel(370, 186);
	EXPECT_TRUE(balloon == p.colourOf(30) || balloon == p.colourOf(31) || balloon == p.colourOf(32) ||
	            balloon == p.colourOf(33));
	// No third slot: the balloon shows there.
	const uint32 third = f.pixel(270, 120);
	EXPECT_TRUE(third == p.colourOf(30) || third == p.colourOf(31) || third == p.colourOf(32) ||
	            third == p.colourOf(33));
}

TEST(ZandoriRoomPlay, ReleasingOnLookWalksThereAndSaysTheDescription) {
	Play p;
	p.host.loadEventScript("300 ldown 120 215\n800 lup 150 120\n");
	p.run(150);
	ZandoriEngine &z = p.z();
	ASSERT_EQ(1u, z._dialogManager->_spoken.size());
	// The description's end marker and action code are not shown.
	EXPECT_EQ("A small stone.", z._dialogManager->_spoken[0].text);
	EXPECT_EQ(-1, z._dialogManager->_spoken[0].speaker);
	EXPECT_EQ(13, z._dialogManager->_spoken[0].colour);
	EXPECT_FALSE(z._actionPopup._isActive);
	EXPECT_FALSE(z._queuedAction.pending);
	EXPECT_FALSE(z._inputLocked);
	// He turned to the hot spot on his left.
	EXPECT_EQ(kDirLeft, z._ormund._direction);
}

TEST(ZandoriRoomPlay, PickingUpFromTheBalloonTakesTheItem) {
	{
		Play p;
		p.host.loadEventScript("300 ldown 120 215\n800 lup 210 120\n");
		Testing::WarningLog log("No handler");
		p.run(150);
		EXPECT_TRUE(log.messages.empty());
		// Extra 20 is pickable: item 20 is taken and selected, the hot spot goes for good.
		ZandoriEngine &z = p.z();
		ASSERT_EQ(1u, z._gameState->_inventory.size());
		EXPECT_EQ(20, z._gameState->_inventory[0]);
		EXPECT_EQ(20, z._gameState->_selectedItem);
		EXPECT_EQ(0, z._roomManager->_currentRoomHotspots[1]._isEnabled);
		EXPECT_EQ(1u, z._gameState->_roomHotSpotChanges[0].size());
		EXPECT_TRUE(z._dialogManager->_spoken.empty());
	}
	// A release outside every slot forgets the hot spot.
	Play q;
	q.host.loadEventScript("300 ldown 120 215\n800 lup 600 20\n");
	q.run(120);
	EXPECT_EQ(-1, q.z()._currentHotspot);
	EXPECT_EQ(kVerbNoAction, q.z()._queuedAction.verb);
}

TEST(ZandoriRoomPlay, HitEdges) {
	Play p;
	p.run(5);
	ZandoriEngine &z = p.z();
	struct Case {
		int x, y;
		int hotspot;
		bool exit;
	};
	const Case cases[] = {
		{ 100, 200, 1, false }, { 140, 230, 1, false }, { 141, 230, -1, false }, { 140, 231, -1, false },
		{ 580, 300, -1, true }, { 619, 339, -1, true }, { 620, 339, -1, false }, { 619, 340, -1, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x * 1000 + c.y);
		EXPECT_EQ(c.hotspot, z.isHotspotUnder(c.x, c.y));
		EXPECT_EQ(c.exit, z.isExitUnder(c.x, c.y) != nullptr);
	}
	// The sprite's hot spot answers only on its opaque pixels.
	Sprite &s = z._roomManager->_currentRoomAnims[0];
	EXPECT_EQ(0, z.isHotspotUnder(305, 155));
	s._anims[0]._frames[s._anims[0]._curFrame][5 * 20 + 5] = 255;
	EXPECT_EQ(-1, z.isHotspotUnder(305, 155));
	// A disabled hot spot and a disabled exit are never hit.
	z._roomManager->_currentRoomHotspots[1]._isEnabled = 0;
	EXPECT_EQ(-1, z.isHotspotUnder(120, 210));
	z._roomManager->_currentRoomExits[0]._isEnabled = 0;
	EXPECT_EQ(nullptr, z.isExitUnder(590, 320));
}

TEST(ZandoriRoomPlay, ScalingShadowsAndDepth) {
	struct Case {
		int row;
		ScalingParams params;
		int w, h;
	};
	auto params = [](int16 threshold, uint8 divisor, uint8 mode) {
		ScalingParams s;
		s._yThreshold = threshold;
		s._divisor = divisor;
		s._mode = mode;
		return s;
	};
	const Case cases[] = {
		{ 250, params(300, 10, 0), 49, 97 }, { 300, params(300, 10, 0), 51, 102 }, { 350, params(300, 10, 0), 51, 102 },
		{ 0, params(300, 10, 0), 36, 72 },   { 250, params(300, 0, 0), 51, 102 },  { 250, params(300, 10, 255), 4, 8 },
		{ 250, params(300, 10, 254), 51, 102 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row);
		const ScalingResult r = GraphicsManager::calculateScaling(c.row, c.params);
		EXPECT_EQ(c.w, r.scaledWidth);
		EXPECT_EQ(c.h, r.scaledHeight);
	}
	EXPECT_EQ(10, depthForY(399));
	EXPECT_EQ(10, depthForY(398));
	EXPECT_EQ(209, depthForY(0));

	// Standing at row 300 in the shadow (level 1 left of x 200 from row 250): the drawn frame
	// is remapped through table 1, which adds 2 to every index.
	Play p;
	p.run(5);
	ZandoriEngine &z = p.z();
	z._ormund._x = 150;
	z._ormund._y = 300;
	z.drawIdleFrame();
	ASSERT_EQ(51u * 102u, z._ormundFrame.size());
	EXPECT_EQ(protagonistFrameValue(18) + 2, z._ormundFrame[0]); // standing, facing down: frame 18
	z._ormund._x = 300;
	z.drawIdleFrame();
	EXPECT_EQ(protagonistFrameValue(18), z._ormundFrame[0]);
	// At row 250 he is drawn 49x97.
	z._ormund._y = 250;
	z.drawIdleFrame();
	EXPECT_EQ(49, z._ormund._w);
	EXPECT_EQ(97, z._ormund._h);
	EXPECT_EQ(49u * 97u, z._ormundFrame.size());
}

TEST(ZandoriRoomPlay, SpritesAnimateAndSortByDepth) {
	Play p;
	p.run(5);
	ZandoriEngine &z = p.z();
	Sprite &s = z._roomManager->_currentRoomAnims[0];
	Anim &a = s._anims[0];
	a._curFrame = 0;
	a._tick = 0;
	// Two drawn frames a picture.
	z.drawNextFrame(s);
	EXPECT_EQ(0, a._curFrame);
	z.drawNextFrame(s);
	EXPECT_EQ(1, a._curFrame);
	EXPECT_EQ(50u, z._compositeBuffer.getPixel(305, 155));
	z.drawNextFrame(s);
	EXPECT_EQ(51u, z._compositeBuffer.getPixel(305, 155));
	z.drawNextFrame(s);
	EXPECT_EQ(0, a._curFrame); // back to the first picture of its only animation
	// A hidden sprite is not drawn.
	s._zOrder = 255;
	z._compositeBuffer.clear(0);
	z.drawNextFrame(s);
	EXPECT_EQ(0u, z._compositeBuffer.getPixel(305, 155));

	Common::Array<Sprite> sprites(4);
	const uint8 depths[4] = { 5, 200, 5, 255 };
	for (int i = 0; i < 4; i++)
		sprites[i]._zOrder = depths[i];
	EXPECT_EQ((Common::Array<uint32>{ 3, 1, 0, 2 }), sortAnimsByZOrder(sprites));
}

} // End of anonymous namespace
