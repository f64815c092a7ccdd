#include <gtest/gtest.h>

#include "fixtures/game_folder.h"
#include "fixtures/story_rooms.h"
#include "frellington/gxlarchive.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Pictures "prefixN" for N first to last, one colour.
void addFrames(Common::Array<GxlMember> &pictures, const char *prefix, int first, int last, byte colour) {
	for (int i = first; i <= last; i++)
		pictures.push_back(solidPicture(Common::String::format("%s%d", prefix, i), 4, 4, colour));
}

void writeArchive(Testing::TestHost &host, const char *name, const Common::Array<GxlMember> &pictures) {
	const Bytes archive = writeGxl(pictures);
	ASSERT_TRUE(host.writeGameFile(name, archive.data(), archive.size()));
}

// --- The Merrifest and the hypnosis ---

class FrellingtonMerrifest : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		for (const char *name : { "text", "backul", "backlr", "backll", "backur", "spstart" })
			pictures.push_back(solidPicture(name, 8, 8, 30));
		pictures.push_back(solidPicture("backgb", 320, 200, 31));
		addFrames(pictures, "phone", 1, 12, 32);
		addFrames(pictures, "bike", 1, 4, 33);
		addFrames(pictures, "band", 1, 4, 34);
		addFrames(pictures, "board", 1, 13, 35);
		addFrames(pictures, "spiral", 0, 14, 36);
		writeArchive(*host, "e00.GXL", pictures);
		ASSERT_TRUE(writeMessages(*host, "e00", 17));
		ASSERT_TRUE(host->writeGameFile("ss41.snd", Bytes(90, 0x80).data(), 90));
		ASSERT_TRUE(writeMapArchive(*host));
		engine->_m02Gxl.reset(new GxlArchive("m02"));
		writeRoomFiles(13, Common::Array<GxlMember>());
		writeRoomFiles(5, Common::Array<GxlMember>());
		onlyRooms({});
	}
};

TEST_F(FrellingtonMerrifest, TheMapPlaysTheMerrifestOnceWhenEverythingIsReady) {
	for (int status = 1; status <= 10; status++)
		logic().setMerrifestStatus(status);
	ASSERT_EQ(logic()._merrifestListFlags2 & 0x0C, 0x04);
	enterRoom(5);
	engine->_gameState = kStateMap;
	engine->gameMapOpen();
	EXPECT_EQ(logic()._merrifestListFlags2 & 0x0C, 0x08);
	EXPECT_EQ(engine->_currentRoomNumber, 13);
	EXPECT_EQ(engine->_roomGxlName, "r13");
	EXPECT_EQ(engine->_bexelX, 113);
	EXPECT_EQ(engine->_bexelY, 120);
	EXPECT_EQ(engine->_fennickX, 131);
	EXPECT_EQ(engine->_fennickY, 112);
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_FALSE(engine->_isTextVisible);
	// The hypnosis ended on its last line.
	EXPECT_EQ(engine->_currentText, "e00 line 16");
	// The next time the map opens as a map.
	engine->_gameState = kStateMap;
	engine->gameMapOpen();
	EXPECT_EQ(engine->_currentRoomNumber, kRoomMainMap);
	EXPECT_EQ(logic()._merrifestListFlags2 & 0x0C, 0x08);
}

TEST_F(FrellingtonMerrifest, TheHypnosisShowsEachLineOncePerTurnAndTheLastOneSixTimesMore) {
	engine->openAlternateRoomLibrary("e00");
	// Count the turns of the spiral by the line shown above it: a turn of 14 pictures at 200 ms
	// for each of the 17 lines, then six of 15 at 100 ms.
	const uint32 start = host->millis();
	logic().handleHypnosisCutscene();
	const uint32 elapsed = host->millis() - start;
	EXPECT_GE(elapsed, 17u * 14u * 200u + 6u * 15u * 100u);
	EXPECT_LT(elapsed, 17u * 14u * 200u + 6u * 15u * 100u + 2000u);
	EXPECT_EQ(engine->_currentText, "e00 line 16");
}

// --- The ending ---

const byte kOldBackground = 20, kNewPicture = 22, kZoom = 23;

struct SlideCount {
	int frames = 0;
};

void countSlideFrames(Backends::HeadlessSystem &system, void *refCon) {
	SlideCount *count = static_cast<SlideCount *>(refCon);
	Graphics::Surface *screen = system.lockScreen();
	if (screen && *(const byte *)screen->getBasePtr(319, 100) == 0 && *(const byte *)screen->getBasePtr(318, 100) == kNewPicture)
		count->frames++;
	system.unlockScreen();
}

class FrellingtonEnding : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("backg", 320, 200, kOldBackground));
		for (int i = 1; i <= 38; i++)
			pictures.push_back(solidPicture(Common::String::format("tv%02d", i), 10, 10, 21));
		pictures.push_back(solidPicture("tv40", 10, 10, 24));
		pictures.push_back(solidPicture("backgv", 320, 200, kNewPicture));
		pictures.push_back(solidPicture("zoom1", 320, 200, 25));
		pictures.push_back(solidPicture("zoomt", 320, 200, kZoom));
		writeArchive(*host, "e01.GXL", pictures);
		for (const char *sound : { "sv42.snd", "sv34.snd" })
			ASSERT_TRUE(host->writeGameFile(sound, Bytes(90, 0x80).data(), 90));
	}
};

// The ending plays once the game is won, and the host's menu can open at its waits: a game that
// has ended is neither saved (its load would refuse it) nor left for another under the ending.
TEST_F(FrellingtonEnding, NoGameIsSavedOrLoadedOnceTheGameHasEnded) {
	engine->_gameState = kStateRoom;
	logic()._r8_flags |= 0x20;
	ASSERT_TRUE(engine->gameEnded());
	HostMenuWatch watch(*host, *engine, 30000);
	logic().showEnding();
	EXPECT_GT(watch.opened, 0);
	EXPECT_EQ(watch.saveable, 0);
	EXPECT_EQ(watch.loadable, 0);
	Common::U32String why;
	EXPECT_FALSE(engine->canSaveGameStateCurrently(&why));
	EXPECT_EQ("The game has ended: it can no longer be saved.", why.encode());
}

TEST_F(FrellingtonEnding, TheLastPictureSlidesInAndTheZoomsEndTheGame) {
	SlideCount count;
	host->system().setFrameHook(countSlideFrames, &count);
	logic().showEnding();
	host->system().setFrameHook(nullptr, nullptr);
	// One frame per slide step, j = 3 to 318, each with the work surface's last column untouched.
	EXPECT_EQ(count.frames, 316);
	EXPECT_EQ(screen(0, 0), kZoom);
	EXPECT_EQ(screen(319, 199), kZoom);
	EXPECT_EQ(engine->_musicIndex, 1);
	// The palette is faded out at the end.
	const Common::Array<byte> palette = host->palette();
	for (uint i = 0; i < palette.size(); i++)
		ASSERT_EQ(palette[i], 0) << i;
}

TEST_F(FrellingtonEnding, TheMainLoopEndsOnceTheGameIsWon) {
	EXPECT_FALSE(engine->gameEnded());
	logic()._r38_flags = 0x0F;
	EXPECT_FALSE(engine->gameEnded());
	logic()._r8_flags = 0x20;
	EXPECT_TRUE(engine->gameEnded());
}

} // End of anonymous namespace
