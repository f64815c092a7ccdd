// The demo game, written by its fixture and played headless from its own event script as
// tavrino plays it: the walk, the verb balloon, the card looked at and picked up, the talk, the
// door opened with its sound, the game saved from its menu, the bank's hall with its own music
// and the card tried in the cash machine, the save loaded back; and the same frames in a second run.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "audio/decoders/wave.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/crc.h"
#include "common/host-module.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "zandori/detection.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

const uint8 kDoorSound = 41;

struct Watch {
	ZandoriEngine *engine = nullptr;
	Common::Array<uint32> crcs;
	Common::Point standing; // where he stands just before the first long press
	bool doorSounded = false, doorShownOpen = false, wasInBank = false;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		ZandoriEngine &e = *w->engine;
		if (!e._screen || !e._roomManager || !e._soundManager)
			return;
		const Graphics::Surface &s = e._screen->rawSurface();
		w->crcs.push_back(Common::CRC32::checksum((const byte *)s.getPixels(), s.w * s.h));
		if (system.getMillis() < 6000)
			w->standing = Common::Point((int16)e._ormund._x, (int16)e._ormund._y);
		if (e._soundManager->isSoundIndexPlaying(kDoorSound))
			w->doorSounded = true;
		if (e._roomManager->_currentRoom == DemoGame::kSquare && e._roomManager->hasSticker(93))
			w->doorShownOpen = true;
		if (e._roomManager->_currentRoom == DemoGame::kBank)
			w->wasInBank = true;
	}
};

struct DemoRun {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	FakeAudioCDManager *cd = nullptr;
	Common::ScopedPtr<Engine> engine;
	Watch watch;
	Common::StringArray warnings;

	void play() {
		Common::String events;
		ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		host.system().setKeepAllFrames(false);
		cd = new FakeAudioCDManager();
		host.system().setAudioCDManager(cd);
		ConfMan.setBool("launched_before", true);
		ConfMan.setBool("play_intro", false);
		ConfMan.setBool("original_menus", true);
		const DetectedGames found = ZandoriMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size());
		engine.reset(host.createEngine(meta, found[0].desc));
		ASSERT_TRUE(engine);
		watch.engine = static_cast<ZandoriEngine *>(engine.get());
		host.system().setFrameHook(&Watch::hook, &watch);
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		host.system().setFrameHook(nullptr, nullptr);
		warnings = log.messages;
	}
	ZandoriEngine &z() { return *watch.engine; }
};

TEST(ZandoriDemo, PlaysFromItsEventScript) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the fonts are drawn from outline faces
	DemoRun r;
	r.play();
	ASSERT_TRUE(r.engine);
	EXPECT_TRUE(r.warnings.empty()) << r.warnings.size() << " warnings, the first: " << r.warnings[0].c_str();
	EXPECT_GE(r.host.system().getMillis(), kDemoQuitMillis);
	ZandoriEngine &z = r.z();

	// He walked to the first click before the balloon opened.
	EXPECT_EQ(Common::Point(240, 330), r.watch.standing);
	// What was said, in order: the card's description (LOOK), the talk (the one-shot question
	// and the goodbye), the cash machine's description, and the machine's answer to the card.
	Common::StringArray said;
	for (const SpokenLine &l : z._dialogManager->_spoken)
		said.push_back(l.text);
	const Common::StringArray expected = {
		"A bank card lies on the cobbles. Somebody must  have dropped it.",
		"Good evening. Lovely night for a walk.",
		"Is this bank card yours?",
		"Not mine. Try the cash machine in the bank.",
		"  Good night, then.",
		"A cash machine. It wants a card.",
		"The machine swallows the card, hums, and spits  it back out: NO FUNDS.",
	};
	EXPECT_EQ(expected, said);
	// The card was picked up (its place in the square shows bare cobbles for good) and kept.
	ASSERT_EQ(1u, z._gameState->_inventory.size());
	EXPECT_EQ(DemoGame::kCardItem, z._gameState->_inventory[0]);
	bool bare = false;
	for (const Sticker &s : z._gameState->_roomStickers[DemoGame::kSquare])
		bare = bare || s._stickerIndex == 133;
	EXPECT_TRUE(bare);
	// The door opened with its creak; he went through it into the bank's hall.
	EXPECT_TRUE(r.watch.doorShownOpen);
	EXPECT_TRUE(r.watch.doorSounded);
	EXPECT_TRUE(r.watch.wasInBank);
	// Before that the menu saved the game into slot 3 under the typed name, in capitals.
	bool saved = false;
	for (const SaveStateDescriptor &d : r.meta.listSaves(r.host.target().c_str()))
		saved = saved || (d.getSaveSlot() == 3 && d.getDescription().encode() == "DUSK");
	EXPECT_TRUE(saved);
	// Loading it in the hall took him back to the square as it was then: the card kept, the
	// bank's door shut again.
	EXPECT_EQ(DemoGame::kSquare, z._roomManager->_currentRoom);
	EXPECT_FALSE(z._roomManager->hasSticker(93));
	EXPECT_EQ(1u, z._gameState->_inventory.size());
	// Each room played its own track from the CD, looping; the loaded square its own again.
	ASSERT_GE(r.cd->plays.size(), 3u);
	EXPECT_EQ(DemoGame::kSquareTrack, r.cd->plays.front().track);
	bool hallTune = false;
	for (const auto &p : r.cd->plays)
		hallTune = hallTune || (p.track == DemoGame::kBankTrack && p.numLoops == -1);
	EXPECT_TRUE(hallTune);
	EXPECT_EQ(DemoGame::kSquareTrack, r.cd->plays.back().track);
	EXPECT_EQ(-1, r.cd->plays.back().numLoops);
	// The tracks are WAVE files of several seconds.
	for (int t : { (int)DemoGame::kSquareTrack, (int)DemoGame::kBankTrack }) {
		SCOPED_TRACE(t);
		const ByteBuffer bytes = DemoGame::track(t);
		Common::MemoryReadStream stream(bytes.data(), bytes.size());
		Audio::WAVInfo info;
		ASSERT_TRUE(Audio::loadWAVFromStream(stream, info));
		ASSERT_GT(info.rate, 0);
		EXPECT_GT(info.dataSize / (uint32)info.blockAlign / (uint32)info.rate, 5u);
	}
}

TEST(ZandoriDemo, TwoRunsShowTheSameFrames) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	Common::Array<uint32> first;
	{
		DemoRun a;
		a.play();
		first = a.watch.crcs;
	}
	DemoRun b;
	b.play();
	ASSERT_GT(first.size(), 1000u);
	EXPECT_TRUE(first == b.watch.crcs);
}

} // End of anonymous namespace
