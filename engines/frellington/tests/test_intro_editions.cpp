#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/events.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/intro_files.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/metaengine.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// An archive that stops the game when anything opens it.
void poisonArchive(Testing::TestHost &host, const char *name) {
	const Bytes bad = writeGxl(Common::Array<GxlMember>(), -1, 0x0BAD);
	ASSERT_TRUE(host.writeGameFile(Common::String::format("%s.GXL", name), bad.data(), bad.size()));
}

// A demo edition plays its whole intro, in the variant its files choose, and ends. unused: the
// other variant's opening archive; the maker's archive cannot be poisoned, as its presence
// chooses the variant.
void playWholeDemoIntro(FrellingtonEdition edition, IntroFixtureEdition files, const char *unused) {
	Testing::TestHost host;
	// Six minutes of frames: only the last is looked at.
	host.system().setKeepAllFrames(false);
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeIntroFiles(host, files));
	// The other variant's archive would stop the game if the demo opened it.
	if (files == kIntroFilesDemoMaker)
		poisonArchive(host, unused);
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription(edition)));
	ASSERT_TRUE((bool)engine);
	const uint32 start = host.millis();
	EXPECT_EQ(host.runEngine(engine.get(), 1000000).getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u) << edition;
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_FALSE(fe->_isGameStarted);
	EXPECT_FALSE((bool)fe->_intro);
	// The show, the sign, the tour and the closing logo ran: more than six minutes.
	EXPECT_GT(host.millis() - start, 360000u) << edition;
	// The closing logo faded out to a black screen.
	EXPECT_EQ(host.lastFrame().pixel(160, 100), 0u);
}

TEST(FrellingtonIntroEditions, TheMakersDemoPlaysItsWholeIntroAndEnds) {
	playWholeDemoIntro(kEditionDemo, kIntroFilesDemoMaker, "zqv");
}

TEST(FrellingtonIntroEditions, ThePublishersDemoPlaysItsWholeIntroAndEnds) {
	playWholeDemoIntro(kEditionBrandluxDemo, kIntroFilesDemoPublisher, "zqvspin");
}

TEST(FrellingtonIntroEditions, EscapeInTheDemosOpeningEndsTheDemoAfterTheTalkShowsSetUp) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeIntroFiles(host, kIntroFilesDemoMaker));
	// Neither the sign nor the tour is reached.
	poisonArchive(host, "sign");
	poisonArchive(host, "r00");
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription(kEditionDemo)));
	host.keyAfterFrame(5, Common::KEYCODE_ESCAPE);
	EXPECT_EQ(host.runEngine(engine.get(), 1000000).getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u);
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_TRUE(fe->_escapePressed);
	EXPECT_FALSE(fe->_isGameStarted);
	EXPECT_FALSE((bool)fe->_fontQJ);
}

TEST(FrellingtonIntroEditions, EscapeCutsTheFullIntroAtItsNextTestAndTheGameStarts) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeMenuArchive(host));
	ASSERT_TRUE(writeIntroFiles(host, kIntroFilesFull));
	// Escape in the first second of the opening: the title logo's archive is never opened.
	poisonArchive(host, "oan");
	poisonArchive(host, "oa3");
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
	host.keyAfterFrame(2, Common::KEYCODE_ESCAPE);
	host.runEngine(engine.get(), 200);
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_TRUE(fe->_isGameStarted);
	EXPECT_FALSE(fe->_introRunning);
	EXPECT_EQ(fe->_currentRoomNumber, 0);
	EXPECT_EQ(fe->_gameState, kStateMenu);
}

} // End of anonymous namespace
