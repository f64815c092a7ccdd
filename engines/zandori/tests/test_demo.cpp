// The demo game, written by its fixture and played headless from its own event script as
// tavrino plays it: the walk, the verb balloon, the flower box looked at and the card in it
// picked up, the talk, the door opened with its sound, the game saved from its menu, the bank's
// hall with its own music and the card paying out a banknote from the cash machine, the guitar
// bought with it in the square's shop, the save loaded back; and the same frames in a second run.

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
	// The most banknotes he held at once; the first frame that shows the guitar his.
	int mostMoney = 0;
	bool bought = false;
	Common::Array<byte> inventoryWhenBought;
	Common::Point standingWhenBought;
	int facingWhenBought = -1;
	bool windowEmptyWhenBought = false;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		ZandoriEngine &e = *w->engine;
		if (!e._screen || !e._roomManager || !e._soundManager)
			return;
		const Graphics::Surface &s = e._screen->rawSurface();
		w->crcs.push_back(Common::CRC32::checksum((const byte *)s.getPixels(), s.w * s.h));
		if (system.elapsedMillis() < 6000)
			w->standing = Common::Point((int16)e._ormund._x, (int16)e._ormund._y);
		if (e._soundManager->isSoundIndexPlaying(kDoorSound))
			w->doorSounded = true;
		if (e._roomManager->_currentRoom == DemoGame::kSquare && e._roomManager->hasSticker(93))
			w->doorShownOpen = true;
		if (e._roomManager->_currentRoom == DemoGame::kBank)
			w->wasInBank = true;
		const Common::Array<byte> &inv = e._gameState->_inventory;
		int money = 0;
		for (byte i : inv)
			money += i == DemoGame::kMoneyItem ? 1 : 0;
		w->mostMoney = MAX(w->mostMoney, money);
		// The purchase is over once the guitar is his and the note is gone.
		if (!w->bought && inv.contains(DemoGame::kGuitarItem) && money == 0) {
			w->bought = true;
			w->inventoryWhenBought = inv;
			w->standingWhenBought = Common::Point((int16)e._ormund._x, (int16)e._ormund._y);
			w->facingWhenBought = e._ormund._direction;
			w->windowEmptyWhenBought = e._roomManager->_currentRoom == DemoGame::kSquare &&
			                           e._roomManager->hasSticker(DemoGame::kGuitarSticker);
		}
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
	EXPECT_GE(r.host.system().elapsedMillis(), kDemoQuitMillis);
	ZandoriEngine &z = r.z();

	// He walked to the first click before the balloon opened.
	EXPECT_EQ(Common::Point(240, 330), r.watch.standing);
	// What was said, in order: the flower box's description (LOOK), the talk (the one-shot
	// question and the goodbye), the cash machine's description, and the purchase: he asks, the
	// keeper answers in his own colour, he pays.
	Common::StringArray said;
	for (const SpokenLine &l : z._dialogManager->_spoken)
		said.push_back(l.text);
	const Common::StringArray expected = {
		"Red and yellow flowers. Something glints among  them.",
		"Good evening. Lovely night for a walk.",
		"Is this bank card yours?",
		"Not mine. Try the cash machine in the bank.",
		"  Good night, then.",
		"A cash machine. It wants a card.",
		"The red guitar in the window, please.",
		"One banknote. Mind the strings, they are new.",
		"Here you are. Good night.",
	};
	EXPECT_EQ(expected, said) << said.size() << " lines said, the last: " << (said.empty() ? "" : said.back().c_str());
	Common::Array<int> speakers;
	for (uint32 i = said.size() - 3; i < said.size(); i++)
		speakers.push_back(z._dialogManager->_spoken[i].speaker);
	EXPECT_EQ(Common::Array<int>({ -1, 0, -1 }), speakers);
	// The cash machine paid out one banknote; the shop took it for the guitar, which left the
	// window (its empty stand stuck over it) for his inventory, after the card. He stepped back
	// from the window to the pavement before it, facing the shop.
	EXPECT_EQ(1, r.watch.mostMoney);
	ASSERT_TRUE(r.watch.bought);
	EXPECT_EQ(Common::Array<byte>({ (byte)DemoGame::kCardItem, (byte)DemoGame::kGuitarItem }), r.watch.inventoryWhenBought);
	EXPECT_TRUE(r.watch.windowEmptyWhenBought);
	EXPECT_EQ(Common::Point(224, 283), r.watch.standingWhenBought);
	EXPECT_EQ((int)kDirLeft, r.watch.facingWhenBought) << r.watch.facingWhenBought;
	// The door opened with its creak; he went through it into the bank's hall.
	EXPECT_TRUE(r.watch.doorShownOpen);
	EXPECT_TRUE(r.watch.doorSounded);
	EXPECT_TRUE(r.watch.wasInBank);
	// Before that the menu saved the game into slot 3 under the typed name, in capitals.
	bool saved = false;
	for (const SaveStateDescriptor &d : r.meta.listSaves(r.host.target().c_str()))
		saved = saved || (d.getSaveSlot() == 3 && d.getDescription().encode() == "DUSK");
	EXPECT_TRUE(saved);
	// Loading it took him back to the square as it was then: only the card in his inventory,
	// the bank's door shut again, the guitar back in the shop's window.
	EXPECT_EQ(DemoGame::kSquare, z._roomManager->_currentRoom);
	EXPECT_FALSE(z._roomManager->hasSticker(93));
	EXPECT_FALSE(z._roomManager->hasSticker(DemoGame::kGuitarSticker));
	EXPECT_EQ(Common::Array<byte>({ (byte)DemoGame::kCardItem }), z._gameState->_inventory);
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
